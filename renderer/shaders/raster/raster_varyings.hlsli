// What the raster vertex shader hands the pixel shader.
struct RasterVaryings {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
#ifdef SPECIALIZED
#if SMOOTH_SHADE
    float4 color : COLOR0;
#else
    nointerpolation float4 color : COLOR0;
#endif
#else
    float4 smoothColor : COLOR0;
    nointerpolation float4 flatColor : COLOR1;
#endif
};
