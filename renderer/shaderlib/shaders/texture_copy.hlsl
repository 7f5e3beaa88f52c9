// Copies the source rectangle at uvScroll of size uvScale (texels) onto the viewport; with
// SAMPLES > 1 (the resolve) each texel is the mean of its samples.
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
