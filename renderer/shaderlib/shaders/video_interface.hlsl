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
    const float2 position = gConstants.upperLeft + uv * gConstants.videoResolution;
    float2 texel = position;
#ifdef PIXEL_SCALING
    const float2 seam = floor(texel + 0.5);
    const float2 texelsPerPixel = max(fwidth(texel), float2(1e-5, 1e-5));
    texel = seam + clamp((texel - seam) / texelsPerPixel, -0.5, 0.5);
#endif
    // The footprint is that of the unmodified position, so that the sharpened coordinate's steps
    // never widen the (anisotropic) filter.
    const float2 scale = 1.0 / gConstants.textureResolution;
    const float4 colour = gInput.SampleGrad(gSampler, texel * scale, ddx(position) * scale, ddy(position) * scale);
    return float4(pow(max(colour.rgb, 0.0), gConstants.gamma), 1.0);
}
