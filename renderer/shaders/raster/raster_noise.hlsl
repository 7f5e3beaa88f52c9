// The post-blend noise pixel shaders (NOISE_PASS 1, 2 or 3), drawn after a draw with the noise
// flag. Not done yet: each adds zero, leaving the target as the draw left it.
#include "raster_common.hlsli"
#include "raster_varyings.hlsli"

float4 PSMain(RasterVaryings input) : SV_Target0 {
    return float4(0.0, 0.0, 0.0, 0.0) * float(NOISE_PASS);
}
