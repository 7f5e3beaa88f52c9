// The raster vertex shader. Specialised modules pass the colour smooth (SMOOTH_SHADE 1) or flat
// (0); the uber module passes both and the pixel shader picks by the key.
#include "raster_common.hlsli"
#include "raster_varyings.hlsli"

struct VertexInput {
    float4 position : POSITION;
    float2 uv : TEXCOORD;
    float4 color : COLOR;
};

RasterVaryings VSMain(VertexInput input) {
    RasterVaryings output;
    output.position = rasterPosition(input.position);
    output.uv = input.uv;
#ifdef SPECIALIZED
    output.color = input.color;
#else
    output.smoothColor = input.color;
    output.flatColor = input.color;
#endif
    return output;
}
