// Decodes a texture from the 4096 TMEM bytes into RGBA8 with the raster shaders' texel decode.
// `address` and `stride` are in bytes.
struct TextureDecodeCB {
    uint2 Resolution;
    uint fmt;
    uint siz;
    uint address;
    uint stride;
    uint tlut;
    uint palette;
};
[[vk::push_constant]] ConstantBuffer<TextureDecodeCB> gConstants;
[[vk::binding(1, 0)]] Texture1D<uint> TMEM : register(t1);
[[vk::binding(2, 0)]] RWTexture2D<float4> RGBA32 : register(u2);

uint tmemLoadByte(uint source, uint address) {
    return TMEM.Load(int2(address, 0));
}
#include "shaders/tmem_texels.hlsli"

[numthreads(8, 8, 1)]
void CSMain(uint2 id : SV_DispatchThreadID) {
    if (any(id >= gConstants.Resolution)) {
        return;
    }
    TMEMTileLayout texels;
    texels.source = 0;
    texels.fmt = gConstants.fmt;
    texels.siz = gConstants.siz;
    texels.address = gConstants.address;
    texels.stride = gConstants.stride;
    texels.tlut = gConstants.tlut;
    texels.palette = gConstants.palette;
    RGBA32[id] = float4(decodeTMEMTexel(texels, id.x, id.y)) / 255.0;
}
