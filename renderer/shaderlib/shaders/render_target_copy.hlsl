// Render-target copies at the same pixel position. The colour copy writes a depth source into a
// colour target as (d, d, d, 1); with DEPTH the red channel of a colour source becomes the depth
// (the colour target is a dummy). With SAMPLES > 1 every sample copies its own sample. The texture
// coordinates of the full-screen triangle are taken but not used.
#ifndef SAMPLES
#define SAMPLES 1
#endif
struct RenderTargetCopyCB {
    uint usesHDR;
};
[[vk::push_constant]] ConstantBuffer<RenderTargetCopyCB> gConstants;
#if SAMPLES > 1
[[vk::binding(1, 0)]] Texture2DMS<float4, SAMPLES> gInput : register(t1);
#else
[[vk::binding(1, 0)]] Texture2D<float4> gInput : register(t1);
#endif

struct CopyOutput {
    float4 color : SV_Target0;
#ifdef DEPTH
    float depth : SV_Depth;
#endif
};

#if SAMPLES > 1
CopyOutput PSMain(float4 position : SV_Position, float2 uv : TEXCOORD0, uint sampleIndex : SV_SampleIndex) {
    const float4 value = gInput.Load(int2(position.xy), sampleIndex);
#else
CopyOutput PSMain(float4 position : SV_Position, float2 uv : TEXCOORD0) {
    const float4 value = gInput.Load(int3(position.xy, 0));
#endif
    CopyOutput output;
#ifdef DEPTH
    output.color = float4(0.0, 0.0, 0.0, 0.0);
    output.depth = value.r;
#else
    output.color = float4(value.rrr, 1.0);
#endif
    return output;
}
