// RSP world transform for interpolated frames: each vertex at the current-frame weight through its
// world matrix (already blended for that weight), at the previous-frame weight through the previous
// frame's world matrix, their difference as its velocity, and its normal through the inverse
// transpose. A vertex's delta is its current position minus its previous one, so at weight t it lies
// at position - delta * (1 - t).
#include "rsp_records.hlsli"
struct RSPWorldCB {
    uint vertexStart;
    uint vertexCount;
    float prevFrameWeight;
    float curFrameWeight;
};
[[vk::push_constant]] ConstantBuffer<RSPWorldCB> gConstants;
[[vk::binding(1, 0)]] Buffer<float> srcPos : register(t1);
[[vk::binding(2, 0)]] Buffer<float> srcVel : register(t2);
// The colour-or-normal words as signed bytes, four a vertex.
[[vk::binding(3, 0)]] Buffer<int> srcNorm : register(t3);
[[vk::binding(4, 0)]] Buffer<uint> srcIndices : register(t4);
[[vk::binding(5, 0)]] StructuredBuffer<float4x4> worldMats : register(t5);
[[vk::binding(6, 0)]] StructuredBuffer<float4x4> invTWorldMats : register(t6);
[[vk::binding(7, 0)]] StructuredBuffer<float4x4> prevWorldMats : register(t7);
[[vk::binding(8, 0)]] RWStructuredBuffer<float4> dstPos : register(u8);
[[vk::binding(9, 0)]] RWStructuredBuffer<float4> dstNorm : register(u9);
[[vk::binding(10, 0)]] RWStructuredBuffer<float4> dstVel : register(u10);

[numthreads(64, 1, 1)]
void CSMain(uint id : SV_DispatchThreadID) {
    if (id >= gConstants.vertexCount) {
        return;
    }
    const uint v = gConstants.vertexStart + id;
    const uint m = srcIndices[v];
    const float3 position = float3(srcPos[v * 3], srcPos[v * 3 + 1], srcPos[v * 3 + 2]);
    const float3 delta = float3(srcVel[v * 3], srcVel[v * 3 + 1], srcVel[v * 3 + 2]);
    const float4 current = mul(float4(position - delta * (1.0 - gConstants.curFrameWeight), 1.0), worldMats[m]);
    const float4 previous = mul(float4(position - delta * (1.0 - gConstants.prevFrameWeight), 1.0), prevWorldMats[m]);
    dstPos[v] = current;
    dstVel[v] = current - previous;
    const float3 normal = float3(srcNorm[v * 4], srcNorm[v * 4 + 1], srcNorm[v * 4 + 2]);
    const float3 turned = mul(float4(normal, 0.0), invTWorldMats[m]).xyz;
    // A zero normal stays zero rather than becoming NaN.
    const float length2 = dot(turned, turned);
    dstNorm[v] = float4(length2 > 0.0 ? turned * rsqrt(length2) : float3(0.0, 0.0, 0.0), 0.0);
}
