// Scans the output image out to the window: the viewport shows videoResolution texels from
// upperLeft, filtered by the bound sampler, each channel raised to `gamma`. PIXEL_SCALING keeps
// texel edges sharp at any scale, blending only across the one window pixel a texel edge falls in.
struct VideoInterfaceCB {
    float2 upperLeft;
    float2 videoResolution;
    float2 textureResolution;
    float gamma;
};
[[vk::push_constant]] ConstantBuffer<VideoInterfaceCB> gConstants;
[[vk::binding(1, 0)]] Texture2D<float4> gInput : register(t1);
[[vk::binding(2, 0)]] SamplerState gSampler : register(s2);

float4 PSMain(float2 uv : TEXCOORD0) : SV_Target {
    float2 texel = gConstants.upperLeft + uv * gConstants.videoResolution;
#ifdef PIXEL_SCALING
    const float2 seam = floor(texel + 0.5);
    const float2 texelsPerPixel = max(fwidth(texel), float2(1e-5, 1e-5));
    texel = seam + clamp((texel - seam) / texelsPerPixel, -0.5, 0.5);
#endif
    // Only the texels the picture covers (the last perhaps in part), within the texture, which may
    // end before the picture does: its outermost ones are shown whole, not blended with what lies
    // past them.
    const float2 first = floor(gConstants.upperLeft) + 0.5;
    const float2 end = ceil(gConstants.upperLeft + gConstants.videoResolution);
    const float2 last = min(end, gConstants.textureResolution) - 0.5;
    texel = clamp(texel, first, max(first, last));
    const float4 colour = gInput.SampleLevel(gSampler, texel / gConstants.textureResolution, 0.0);
    return float4(pow(max(colour.rgb, 0.0), gConstants.gamma), 1.0);
}
