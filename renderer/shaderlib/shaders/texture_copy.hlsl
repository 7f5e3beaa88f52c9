// Copies the source rectangle at uvScroll of size uvScale (texels) onto the viewport; with
// SAMPLES > 1 (the resolve) each texel is the mean of its samples. With DEPTH the red channel of
// a depth source becomes the output depth (the colour target is a dummy), and a multisampled
// source gives its sample 0: depth is never averaged.
#ifndef SAMPLES
#define SAMPLES 1
#endif
struct TextureCopyCB {
    float2 uvScroll;
    float2 uvScale;
};
[[vk::push_constant]] ConstantBuffer<TextureCopyCB> gConstants;
#if SAMPLES > 1
[[vk::binding(1, 0)]] Texture2DMS<float4, SAMPLES> gInput : register(t1);
#else
[[vk::binding(1, 0)]] Texture2D<float4> gInput : register(t1);
#endif

#ifdef DEPTH
struct DepthOutput {
    float4 color : SV_Target0;
    float depth : SV_Depth;
};

DepthOutput PSMain(float2 uv : TEXCOORD0) {
    const int2 texel = int2(floor(gConstants.uvScroll + uv * gConstants.uvScale));
    DepthOutput output;
    output.color = float4(0.0, 0.0, 0.0, 0.0);
#if SAMPLES > 1
    output.depth = gInput.Load(texel, 0).r;
#else
    output.depth = gInput.Load(int3(texel, 0)).r;
#endif
    return output;
}
#else
float4 PSMain(float2 uv : TEXCOORD0) : SV_Target {
    const int2 texel = int2(floor(gConstants.uvScroll + uv * gConstants.uvScale));
#if SAMPLES > 1
    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
    for (int i = 0; i < SAMPLES; i++) {
        sum += gInput.Load(texel, i);
    }
    return sum / float(SAMPLES);
#else
    return gInput.Load(int3(texel, 0));
#endif
}
#endif
