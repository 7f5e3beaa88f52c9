// RSP vertex depth test against the background depth (MS: multisampled depth). Stand-in with its
// final interface; this body keeps the faces when the vertex lies in front of the depth.
struct RSPVertexTestZCB {
    float2 resolutionScale;
    uint vertexIndex;
    uint srcIndexStart;
    uint dstIndexStart;
    uint indexCount;
};
[[vk::push_constant]] ConstantBuffer<RSPVertexTestZCB> gConstants;
[[vk::binding(1, 0)]] StructuredBuffer<float4> screenPos : register(t1);
[[vk::binding(2, 0)]] StructuredBuffer<uint> srcFaceIndices : register(t2);
[[vk::binding(3, 0)]] RWStructuredBuffer<uint> dstFaceIndices : register(u3);
#ifdef MS
[[vk::binding(2, 1)]] Texture2DMS<float> gBackgroundDepth : register(t2, space1);
#else
[[vk::binding(2, 1)]] Texture2D<float> gBackgroundDepth : register(t2, space1);
#endif

[numthreads(1, 1, 1)]
void CSMain() {
    const float4 position = screenPos[gConstants.vertexIndex];
    const int2 pixel = int2(position.xy * gConstants.resolutionScale);
#ifdef MS
    const float depth = gBackgroundDepth.Load(pixel, 0);
#else
    const float depth = gBackgroundDepth.Load(int3(pixel, 0));
#endif
    const bool visible = position.z <= depth;
    for (uint i = 0; i < gConstants.indexCount; i++) {
        dstFaceIndices[gConstants.dstIndexStart + i] = visible ? srcFaceIndices[gConstants.srcIndexStart + i] : 0;
    }
}
