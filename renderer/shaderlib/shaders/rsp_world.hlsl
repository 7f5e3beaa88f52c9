// RSP world transform for interpolated frames. Stand-in until the framebuffer renderer lands: the interface is final; this body
// blends each vertex's previous and current world positions and transforms its normal.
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
    const float4 position = float4(srcPos[v * 3], srcPos[v * 3 + 1], srcPos[v * 3 + 2], 1.0);
    const float4 velocity = float4(srcVel[v * 3], srcVel[v * 3 + 1], srcVel[v * 3 + 2], 0.0);
    const float4 current = mul(position, worldMats[m]);
    const float4 previous = mul(position - velocity, prevWorldMats[m]);
    dstPos[v] = previous * gConstants.prevFrameWeight + current * gConstants.curFrameWeight;
    dstVel[v] = current - previous;
    const float3 normal = float3(srcNorm[v * 3], srcNorm[v * 3 + 1], srcNorm[v * 3 + 2]) / 127.0;
    dstNorm[v] = float4(normalize(mul(float4(normal, 0.0), invTWorldMats[m]).xyz), 0.0);
}
