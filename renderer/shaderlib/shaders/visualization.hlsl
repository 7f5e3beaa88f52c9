// Buffer visualisation: shows one of the lighting buffers of the raster common set, chosen by
// RtParams.visualizationMode (1-16 in binding order; 17 the first texture of set 1, 18 the TMEM
// bytes of set 2).
// DESCRIPTOR_INDEXING selects the texture arrays of sets 1 and 2, else the tile textures.
#include "raytracing_params.hlsli"
[[vk::binding(25, 0)]] ConstantBuffer<RaytracingParams> RtParams : register(b25, space0);
[[vk::binding(46, 0)]] RWTexture2D<float4> gShadingPosition : register(u46, space0);
[[vk::binding(47, 0)]] RWTexture2D<float4> gShadingNormal : register(u47, space0);
[[vk::binding(48, 0)]] RWTexture2D<float4> gShadingSpecular : register(u48, space0);
[[vk::binding(49, 0)]] RWTexture2D<float4> gDiffuse : register(u49, space0);
[[vk::binding(50, 0)]] RWTexture2D<int> gInstanceId : register(u50, space0);
[[vk::binding(51, 0)]] RWTexture2D<float4> gDirectLightAccum : register(u51, space0);
[[vk::binding(52, 0)]] RWTexture2D<float4> gIndirectLightAccum : register(u52, space0);
[[vk::binding(53, 0)]] RWTexture2D<float4> gReflection : register(u53, space0);
[[vk::binding(54, 0)]] RWTexture2D<float4> gRefraction : register(u54, space0);
[[vk::binding(55, 0)]] RWTexture2D<float4> gTransparent : register(u55, space0);
[[vk::binding(56, 0)]] RWTexture2D<float2> gFlow : register(u56, space0);
[[vk::binding(57, 0)]] RWTexture2D<float> gReactiveMask : register(u57, space0);
[[vk::binding(58, 0)]] RWTexture2D<float> gLockMask : register(u58, space0);
[[vk::binding(60, 0)]] RWTexture2D<float> gDepth : register(u60, space0);
[[vk::binding(65, 0)]] RWTexture2D<float4> gFilteredDirectLight : register(u65, space0);
[[vk::binding(66, 0)]] RWTexture2D<float4> gFilteredIndirectLight : register(u66, space0);
#ifdef DESCRIPTOR_INDEXING
[[vk::binding(0, 1)]] Texture2D<float4> gTextures[8192] : register(t0, space1);
[[vk::binding(0, 2)]] Texture2D<uint> gTMEM[8192] : register(t0, space2);
#else
[[vk::binding(0, 1)]] Texture2D<float4> gTileTexture0 : register(t0, space1);
[[vk::binding(0, 2)]] ByteAddressBuffer gTMEMPool : register(t0, space2);
#endif

float4 PSMain(float2 uv : TEXCOORD0) : SV_Target {
    const uint2 pixel = uint2(uv * RtParams.resolution.xy);
    switch (RtParams.visualizationMode) {
    case 1: return float4(gShadingPosition[pixel].rgb, 1.0);
    case 2: return float4(gShadingNormal[pixel].rgb * 0.5 + 0.5, 1.0);
    case 3: return float4(gShadingSpecular[pixel].rgb, 1.0);
    case 4: return float4(gDiffuse[pixel].rgb, 1.0);
    case 5: {
        const uint id = uint(gInstanceId[pixel]);
        return float4(float3((id * 0x9E3779B9u) >> uint3(8, 16, 24) & 0xFF) / 255.0, 1.0);
    }
    case 6: return float4(gDirectLightAccum[pixel].rgb, 1.0);
    case 7: return float4(gIndirectLightAccum[pixel].rgb, 1.0);
    case 8: return float4(gReflection[pixel].rgb, 1.0);
    case 9: return float4(gRefraction[pixel].rgb, 1.0);
    case 10: return gTransparent[pixel];
    case 11: return float4(abs(gFlow[pixel]), 0.0, 1.0);
    case 12: return float4(gReactiveMask[pixel].rrr, 1.0);
    case 13: return float4(gLockMask[pixel].rrr, 1.0);
    case 14: return float4(gDepth[pixel].rrr, 1.0);
    case 15: return float4(gFilteredDirectLight[pixel].rgb, 1.0);
    case 16: return float4(gFilteredIndirectLight[pixel].rgb, 1.0);
#ifdef DESCRIPTOR_INDEXING
    case 17: return gTextures[0].Load(int3(pixel, 0));
    case 18: return float4(float(gTMEM[0].Load(int3(pixel, 0)) & 0xFF).rrr / 255.0, 1.0);
#else
    case 17: return gTileTexture0.Load(int3(pixel, 0));
    case 18: return float4(float((gTMEMPool.Load((pixel.x / 4) * 4) >> ((pixel.x % 4) * 8)) & 0xFF).rrr / 255.0, 1.0);
#endif
    default: return float4(0.0, 0.0, 0.0, 0.0);
    }
}
