// Bicubic (Catmull-Rom) resampling of gInput into gOutput; at equal sizes every output texel is
// its input texel.
struct BicubicCB {
    uint2 InputResolution;
    uint2 OutputResolution;
};
[[vk::push_constant]] ConstantBuffer<BicubicCB> gConstants;
[[vk::binding(1, 0)]] Texture2D<float4> gInput : register(t1);
[[vk::binding(2, 0)]] RWTexture2D<float4> gOutput : register(u2);
[[vk::binding(3, 0)]] SamplerState gSampler : register(s3);

// Weights of the taps at -1, 0, 1 and 2 for a position t in [0, 1) past tap 0.
float4 catmullRomWeights(float t) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    return float4(-0.5 * t3 + t2 - 0.5 * t, 1.5 * t3 - 2.5 * t2 + 1.0, -1.5 * t3 + 2.0 * t2 + 0.5 * t,
                  0.5 * t3 - 0.5 * t2);
}

[numthreads(8, 8, 1)]
void CSMain(uint2 id : SV_DispatchThreadID) {
    if (any(id >= gConstants.OutputResolution)) {
        return;
    }
    const float2 inputSize = float2(gConstants.InputResolution);
    const float2 position = (float2(id) + 0.5) * inputSize / float2(gConstants.OutputResolution) - 0.5;
    const float2 base = floor(position);
    const float2 f = position - base;
    const float4 wx = catmullRomWeights(f.x);
    const float4 wy = catmullRomWeights(f.y);
    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
    for (int j = 0; j < 4; j++) {
        float4 row = float4(0.0, 0.0, 0.0, 0.0);
        for (int i = 0; i < 4; i++) {
            const float2 uv = (base + float2(i - 1, j - 1) + 0.5) / inputSize;
            row += wx[i] * gInput.SampleLevel(gSampler, uv, 0.0);
        }
        sum += wy[j] * row;
    }
    gOutput[id] = sum;
}
