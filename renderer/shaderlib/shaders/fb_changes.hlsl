// Framebuffer change detection (CUR_INPUT: compares the new RDRAM words with the current ones and
// counts the changed pixels) and change output. Stand-in until the framebuffer code lands: the interface is final; this body only
// marks every pixel of the rectangle with its RDRAM word.
#include "fb_common.hlsli"
[[vk::binding(1, 0)]] Buffer<uint> gNewInput : register(t1);
#ifdef CUR_INPUT
[[vk::binding(2, 0)]] Buffer<uint> gCurInput : register(t2);
[[vk::binding(3, 0)]] RWStructuredBuffer<uint> gOutputCount : register(u3);
#endif
[[vk::binding(0, 1)]] RWTexture2D<float4> gOutputChangeColor : register(u0, space1);
[[vk::binding(1, 1)]] RWTexture2D<float> gOutputChangeDepth : register(u1, space1);
[[vk::binding(2, 1)]] RWTexture2D<uint> gOutputChangeBoolean : register(u2, space1);

[numthreads(8, 8, 1)]
void CSMain(uint2 id : SV_DispatchThreadID) {
    if (any(id >= gConstants.resolution)) {
        return;
    }
    const uint index = (gConstants.offset.y + id.y) * gConstants.resolution.x + gConstants.offset.x + id.x;
    const uint word = gNewInput[index];
    bool changed = true;
#ifdef CUR_INPUT
    changed = word != gCurInput[index];
    if (changed) {
        InterlockedAdd(gOutputCount[0], 1);
    }
#endif
    const uint2 pixel = gConstants.offset + id;
    gOutputChangeColor[pixel] = float4(word & 0xFF, (word >> 8) & 0xFF, (word >> 16) & 0xFF, word >> 24) / 255.0;
    gOutputChangeDepth[pixel] = float(word & 0xFFFF) / 65535.0;
    gOutputChangeBoolean[pixel] = changed ? 1 : 0;
}
