// Render target to RDRAM pixels in console byte order, one buffer element per pixel (one byte per
// two 4-bit pixels). FORMAT5 writes a depth target in the 16-bit depth encoding; MS reads sample 0
// of a multisampled depth target. 16-bit colour from a high-precision target is dithered by
// `ditherPattern` (3: rounded); an 8-bit target's colour was dithered as it was drawn.
#include "fb_common.hlsli"
#include "fb_pixels.hlsli"
[[vk::binding(1, 0)]] RWBuffer<uint> gOutput : register(u1);
#ifdef MS
[[vk::binding(0, 1)]] Texture2DMS<float4> gInput : register(t0, space1);
#else
[[vk::binding(0, 1)]] Texture2D<float4> gInput : register(t0, space1);
#endif

float4 loadPixel(uint2 id) {
    const int2 pixel = int2(gConstants.offset + id);
#ifdef MS
    return gInput.Load(pixel, 0);
#else
    return gInput.Load(int3(pixel, 0));
#endif
}

[numthreads(8, 8, 1)]
void CSMain(uint2 id : SV_DispatchThreadID) {
    if (any(id >= gConstants.resolution)) {
        return;
    }
    const uint index = id.y * gConstants.resolution.x + id.x;
#ifdef FORMAT5
    gOutput[index] = swap16(encodeDepth(loadPixel(id).r));
#else
    const uint siz = gConstants.siz;
    const uint fmt = gConstants.fmt;
    const bool highPrecision = gConstants.usesHDR != 0;
    if (siz == 0) {
        // Each even pixel writes the byte it shares with the next one.
        const uint rowBytes = gConstants.resolution.x >> 1;
        if ((id.x & 1) != 0 || (id.x >> 1) >= rowBytes) {
            return;
        }
        const uint high = encodePixel(loadPixel(id), fmt, 0, 0.5, highPrecision);
        const uint low = encodePixel(loadPixel(id + uint2(1, 0)), fmt, 0, 0.5, highPrecision);
        gOutput[id.y * rowBytes + (id.x >> 1)] = (high << 4) | low;
        return;
    }
    const float dither = ditherValue(gConstants.ditherPattern, gConstants.offset + id, gConstants.ditherRandomSeed);
    const uint value = encodePixel(loadPixel(id), fmt, siz, dither, highPrecision);
    gOutput[index] = siz == 3 ? swap32(value) : siz == 2 ? swap16(value) : value;
#endif
}
