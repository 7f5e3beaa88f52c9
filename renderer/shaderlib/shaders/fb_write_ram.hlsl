// Render target to RDRAM words (FORMAT5: the depth-image shader; MS: its multisampled input).
// Stand-in until the framebuffer code lands: the interface is final; this body writes the first channel of every pixel as a word.
#include "fb_common.hlsli"
[[vk::binding(1, 0)]] RWBuffer<uint> gOutput : register(u1);
#ifdef MS
[[vk::binding(0, 1)]] Texture2DMS<float4> gInput : register(t0, space1);
#else
[[vk::binding(0, 1)]] Texture2D<float4> gInput : register(t0, space1);
#endif

[numthreads(8, 8, 1)]
void CSMain(uint2 id : SV_DispatchThreadID) {
    if (any(id >= gConstants.resolution)) {
        return;
    }
    const int2 pixel = int2(gConstants.offset + id);
#ifdef MS
    const float4 value = gInput.Load(pixel, 0);
#else
    const float4 value = gInput.Load(int3(pixel, 0));
#endif
#ifdef FORMAT5
    const uint word = uint(saturate(value.r) * 65535.0);
#else
    const uint word = uint(saturate(value.r) * 255.0);
#endif
    gOutput[id.y * gConstants.resolution.x + id.x] = word;
}
