// The post-blend noise pixel shaders, drawn over a draw whose other mode asks for noise dither.
// Each channel of a pixel takes a noise value v from 0 to 7 for the frame; the first pass (added
// to the target) gives v - 4 where positive, the second (subtracted) 4 - v where positive, so that
// the two together add v - 4; the single third pass (subtracted) gives v. Steps are 1/255 times
// the frame's dither-noise strength; the alpha is left alone by the pipelines.
#include "raster_common.hlsli"
#include "raster_varyings.hlsli"

float4 PSMain(RasterVaryings input) : SV_Target0 {
    const uint h = noiseHash(uint2(input.position.xy), FrParams.frameCount);
    const float3 v = float3((h >> 16) & 7u, (h >> 19) & 7u, (h >> 22) & 7u);
#if NOISE_PASS == 1
    const float3 steps = max(v - 4.0, 0.0);
#elif NOISE_PASS == 2
    const float3 steps = max(4.0 - v, 0.0);
#else
    const float3 steps = v;
#endif
    return float4(steps * (FrParams.ditherNoiseStrength / 255.0), 0.0);
}
