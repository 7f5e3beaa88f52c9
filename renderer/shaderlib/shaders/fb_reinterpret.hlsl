// Framebuffer reinterpretation: re-reads a tile copy drawn as one pixel size and format as
// another. Each destination pixel takes the bits of the source pixels it overlaps (several smaller
// ones, or part of a larger one), and decodes them as the destination format; a colour-index
// destination looks its index up in gInputTLUT (the palette's bytes in console order, two per
// entry; IA16 entries when tlutFormat is 4, else RGBA16), and without a TLUT reads the index as an
// intensity.
#include "fb_pixels.hlsli"
struct FbReinterpretCB {
    uint2 resolution;
    float sampleScale;
    uint srcSiz;
    uint srcFmt;
    uint dstSiz;
    uint dstFmt;
    uint tlutFormat;
    uint ditherPattern;
    uint ditherRandomSeed;
    uint2 ditherOffset;
    uint usesHDR;
};
[[vk::push_constant]] ConstantBuffer<FbReinterpretCB> gConstants;
[[vk::binding(1, 0)]] Texture2D<float4> gInputColor : register(t1);
[[vk::binding(2, 0)]] Texture1D<uint> gInputTLUT : register(t2);
[[vk::binding(3, 0)]] RWTexture2D<float4> gOutput : register(u3);

uint sourceValue(uint2 pixel) {
    const float dither = ditherValue(gConstants.ditherPattern, gConstants.ditherOffset + pixel,
                                     gConstants.ditherRandomSeed);
    return encodePixel(gInputColor.Load(int3(pixel, 0)), gConstants.srcFmt, gConstants.srcSiz, dither,
                       gConstants.usesHDR != 0);
}

[numthreads(8, 8, 1)]
void CSMain(uint2 id : SV_DispatchThreadID) {
    if (any(id >= gConstants.resolution)) {
        return;
    }
    const uint srcBits = pixelBits(gConstants.srcSiz);
    const uint dstBits = pixelBits(gConstants.dstSiz);
    uint value = 0;
    if (dstBits >= srcBits) {
        const uint count = dstBits / srcBits;
        for (uint k = 0; k < count; k++) {
            value = (value << srcBits) | sourceValue(uint2(id.x * count + k, id.y));
        }
    } else {
        const uint count = srcBits / dstBits;
        const uint part = id.x % count;
        const uint whole = sourceValue(uint2(id.x / count, id.y));
        value = (whole >> (srcBits - dstBits * (part + 1))) & ((1u << dstBits) - 1);
    }
    float4 colour;
    if (gConstants.dstFmt == 2 && gConstants.tlutFormat != 0) {
        const uint entry = ((gInputTLUT.Load(int2(value * 2, 0)) & 0xFF) << 8) | (gInputTLUT.Load(int2(value * 2 + 1, 0)) & 0xFF);
        colour = gConstants.tlutFormat == 4 ? fromIA16(entry) : fromRGBA5551(entry);
    } else {
        colour = decodePixel(value, gConstants.dstFmt, gConstants.dstSiz);
    }
    gOutput[id] = colour;
}
