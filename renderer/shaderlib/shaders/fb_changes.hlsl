// Framebuffer change output: converts the RDRAM pixels of a framebuffer (console byte order, one
// element per pixel, two 4-bit pixels per byte) into colour, depth and a change mark per pixel.
// With CUR_INPUT the pixels are compared with the previous upload: only differing pixels are
// marked, and counted in gOutputCount.
#include "fb_common.hlsli"
#include "fb_pixels.hlsli"
[[vk::binding(1, 0)]] Buffer<uint> gNewInput : register(t1);
#ifdef CUR_INPUT
[[vk::binding(2, 0)]] Buffer<uint> gCurInput : register(t2);
[[vk::binding(3, 0)]] RWStructuredBuffer<uint> gOutputCount : register(u3);
#endif
[[vk::binding(0, 1)]] RWTexture2D<float4> gOutputChangeColor : register(u0, space1);
[[vk::binding(1, 1)]] RWTexture2D<float> gOutputChangeDepth : register(u1, space1);
[[vk::binding(2, 1)]] RWTexture2D<uint> gOutputChangeBoolean : register(u2, space1);

// The pixel from its buffer element: byte-swapped 16 and 32-bit values, a nibble of 4-bit bytes.
uint pixelValue(uint element, uint index, uint siz) {
    if (siz == 0) {
        return (index & 1) == 0 ? (element >> 4) & 15 : element & 15;
    }
    if (siz == 1) {
        return element & 0xFF;
    }
    return siz == 2 ? swap16(element) : swap32(element);
}

[numthreads(8, 8, 1)]
void CSMain(uint2 id : SV_DispatchThreadID) {
    if (any(id >= gConstants.resolution)) {
        return;
    }
    const uint siz = gConstants.siz;
    const uint index = (gConstants.offset.y + id.y) * gConstants.resolution.x + gConstants.offset.x + id.x;
    const uint element = siz == 0 ? index >> 1 : index;
    const uint value = pixelValue(gNewInput[element], index, siz);
    bool changed = true;
#ifdef CUR_INPUT
    changed = value != pixelValue(gCurInput[element], index, siz);
    if (changed) {
        InterlockedAdd(gOutputCount[0], 1);
    }
#endif
    const uint2 pixel = gConstants.offset + id;
    gOutputChangeColor[pixel] = decodePixel(value, gConstants.fmt, siz);
    gOutputChangeDepth[pixel] = (gConstants.fmt == 5 && siz == 2) ? decodeDepth(value) : 1.0;
    gOutputChangeBoolean[pixel] = changed ? 1 : 0;
}
