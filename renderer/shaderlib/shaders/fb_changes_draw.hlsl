// Draws the pixels that the change images mark: the colour of each marked pixel, or with DEPTH its
// depth. Unmarked pixels are discarded.
struct FbChangesDrawCommonCB {
    uint2 Resolution;
};
[[vk::push_constant]] ConstantBuffer<FbChangesDrawCommonCB> gConstants;
#ifdef DEPTH
[[vk::binding(2, 0)]] Texture2D<float> gDepth : register(t2);
#else
[[vk::binding(1, 0)]] Texture2D<float4> gColor : register(t1);
#endif
[[vk::binding(3, 0)]] Texture2D<uint> gBoolean : register(t3);

#ifdef DEPTH
float4 PSMain(float2 uv : TEXCOORD0, out float depth : SV_Depth) : SV_Target {
#else
float4 PSMain(float2 uv : TEXCOORD0) : SV_Target {
#endif
    const int3 pixel = int3(min(uint2(uv * float2(gConstants.Resolution)), gConstants.Resolution - 1), 0);
    if (gBoolean.Load(pixel) == 0) {
        discard;
    }
#ifdef DEPTH
    depth = gDepth.Load(pixel);
    return float4(0.0, 0.0, 0.0, 0.0);
#else
    return gColor.Load(pixel);
#endif
}
