// RSP vertex depth test (MS: multisampled depth): the faces of a test block are copied into the
// test-Z indices when the block's test vertex lies on or in front of the background depth at its
// target pixel, else replaced by empty triangles. A vertex behind the eye or off the target cannot
// be tested and keeps its faces. `resolutionScale` is the block's projection's: where its x is
// below the pair's (a squeezed 4:3 picture on a wider target), the picture starts `pictureOffset`
// target pixels from the left edge (centred, or anchored to an edge).
struct RSPVertexTestZCB {
    float2 resolutionScale;
    uint vertexIndex;
    uint srcIndexStart;
    uint dstIndexStart;
    uint indexCount;
    float pictureOffset;
};
struct FramebufferParams {
    float2 resolution;
    float2 resolutionScale;
    float horizontalMisalignment;
};
[[vk::push_constant]] ConstantBuffer<RSPVertexTestZCB> gConstants;
[[vk::binding(1, 0)]] StructuredBuffer<float4> screenPos : register(t1);
[[vk::binding(2, 0)]] StructuredBuffer<uint> srcFaceIndices : register(t2);
[[vk::binding(3, 0)]] RWStructuredBuffer<uint> dstFaceIndices : register(u3);
[[vk::binding(0, 1)]] ConstantBuffer<FramebufferParams> FbParams : register(b0, space1);
#ifdef MS
[[vk::binding(2, 1)]] Texture2DMS<float> gBackgroundDepth : register(t2, space1);
#else
[[vk::binding(2, 1)]] Texture2D<float> gBackgroundDepth : register(t2, space1);
#endif

[numthreads(1, 1, 1)]
void CSMain() {
    // Screen positions are in console pixels, w the clip w.
    const float4 position = screenPos[gConstants.vertexIndex];
    const float2 size = FbParams.resolution * FbParams.resolutionScale;
    const float2 target = floor(position.xy * gConstants.resolutionScale + float2(gConstants.pictureOffset, 0.0));
    bool visible = true;
    if (position.w > 0.0 && all(target >= 0.0) && all(target < size)) {
        const int2 pixel = int2(target);
#ifdef MS
        const float depth = gBackgroundDepth.Load(pixel, 0);
#else
        const float depth = gBackgroundDepth.Load(int3(pixel, 0));
#endif
        visible = position.z <= depth;
    }
    for (uint i = 0; i < gConstants.indexCount; i++) {
        dstFaceIndices[gConstants.dstIndexStart + i] = visible ? srcFaceIndices[gConstants.srcIndexStart + i] : 0;
    }
}
