// Samples gInput at the centre of every output texel.
struct TextureCB {
    uint2 TextureSize;
    float2 TexelSize;
};
[[vk::push_constant]] ConstantBuffer<TextureCB> gConstants;
[[vk::binding(1, 0)]] Texture2D<float4> gInput : register(t1);
[[vk::binding(2, 0)]] RWTexture2D<float4> gOutput : register(u2);
[[vk::binding(3, 0)]] SamplerState gSampler : register(s3);

[numthreads(8, 8, 1)]
void CSMain(uint2 id : SV_DispatchThreadID) {
    if (any(id >= gConstants.TextureSize)) {
        return;
    }
    gOutput[id] = gInput.SampleLevel(gSampler, (float2(id) + 0.5) * gConstants.TexelSize, 0.0);
}
