// RSP vertex processing for interpolated frames. Stand-in with its final interface; this body
// transforms each vertex by its blended world and view-projection transforms and passes its
// texture coordinates and colour through.
#include "rsp_records.hlsli"
struct RSPProcessCB {
    uint vertexStart;
    uint vertexCount;
    float prevFrameWeight;
    float curFrameWeight;
};
[[vk::push_constant]] ConstantBuffer<RSPProcessCB> gConstants;
[[vk::binding(1, 0)]] Buffer<float> srcPos : register(t1);
[[vk::binding(2, 0)]] Buffer<float> srcVel : register(t2);
[[vk::binding(3, 0)]] Buffer<float> srcTc : register(t3);
[[vk::binding(4, 0)]] Buffer<float> srcTcVel : register(t4);
[[vk::binding(5, 0)]] Buffer<uint> srcCol : register(t5);
[[vk::binding(6, 0)]] Buffer<int> srcNorm : register(t6);
[[vk::binding(7, 0)]] Buffer<uint> srcViewProjIndices : register(t7);
[[vk::binding(8, 0)]] Buffer<uint> srcWorldIndices : register(t8);
[[vk::binding(9, 0)]] Buffer<uint> srcFogIndices : register(t9);
[[vk::binding(10, 0)]] Buffer<uint> srcLightIndices : register(t10);
[[vk::binding(11, 0)]] Buffer<uint> srcLightCounts : register(t11);
[[vk::binding(12, 0)]] Buffer<uint> srcLookAtIndices : register(t12);
[[vk::binding(13, 0)]] StructuredBuffer<RSPViewport> rspViewportVector : register(t13);
[[vk::binding(14, 0)]] StructuredBuffer<RSPFog> rspFogVector : register(t14);
[[vk::binding(15, 0)]] StructuredBuffer<RSPLight> rspLightVector : register(t15);
[[vk::binding(16, 0)]] StructuredBuffer<RSPLookAt> rspLookAtVector : register(t16);
[[vk::binding(17, 0)]] StructuredBuffer<float4x4> viewProjTransforms : register(t17);
[[vk::binding(18, 0)]] StructuredBuffer<float4x4> worldTransforms : register(t18);
[[vk::binding(19, 0)]] RWStructuredBuffer<float4> dstPos : register(u19);
[[vk::binding(20, 0)]] RWStructuredBuffer<float2> dstTc : register(u20);
[[vk::binding(21, 0)]] RWStructuredBuffer<float4> dstCol : register(u21);

[numthreads(64, 1, 1)]
void CSMain(uint id : SV_DispatchThreadID) {
    if (id >= gConstants.vertexCount) {
        return;
    }
    const uint v = gConstants.vertexStart + id;
    const float w = gConstants.curFrameWeight;
    const float3 position = float3(srcPos[v * 3], srcPos[v * 3 + 1], srcPos[v * 3 + 2]) -
                            float3(srcVel[v * 3], srcVel[v * 3 + 1], srcVel[v * 3 + 2]) * gConstants.prevFrameWeight;
    const float4 world = mul(float4(position, 1.0), worldTransforms[srcWorldIndices[v]]);
    float4 clip = mul(world, viewProjTransforms[srcViewProjIndices[v]]);
    const RSPViewport viewport = rspViewportVector[0];
    clip.xyz = clip.xyz / clip.w * viewport.scale + viewport.translate;
    const RSPFog fog = rspFogVector[srcFogIndices[v]];
    const uint lightCount = srcLightCounts[v];
    float3 light = float3(0.0, 0.0, 0.0);
    for (uint i = 0; i < lightCount; i++) {
        const RSPLight l = rspLightVector[srcLightIndices[v] + i];
        const float3 normal = float3(srcNorm[v * 3], srcNorm[v * 3 + 1], srcNorm[v * 3 + 2]) / 127.0;
        light += l.col * saturate(dot(normal, l.posDir));
    }
    const RSPLookAt lookAt = rspLookAtVector[srcLookAtIndices[v]];
    const uint colour = srcCol[v];
    dstPos[v] = float4(clip.xyz, clip.w * fog.mul + fog.offset);
    dstTc[v] = float2(srcTc[v * 2], srcTc[v * 2 + 1]) - float2(srcTcVel[v * 2], srcTcVel[v * 2 + 1]) * (1.0 - w) +
               float2(dot(lookAt.x, light), dot(lookAt.y, light)) * 0.0;
    dstCol[v] = float4(colour >> 24, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF) / 255.0;
}
