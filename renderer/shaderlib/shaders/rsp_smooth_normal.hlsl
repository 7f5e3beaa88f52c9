// RSP smooth normals. Stand-in with its final interface; this body adds each triangle's face
// normal to its three vertices.
struct RSPSmoothNormalCB {
    uint indexStart;
    uint indexCount;
};
[[vk::push_constant]] ConstantBuffer<RSPSmoothNormalCB> gConstants;
[[vk::binding(1, 0)]] StructuredBuffer<float4> srcWorldPos : register(t1);
[[vk::binding(2, 0)]] StructuredBuffer<uint> srcCol : register(t2);
[[vk::binding(3, 0)]] StructuredBuffer<uint> srcFaceIndices : register(t3);
[[vk::binding(4, 0)]] RWStructuredBuffer<float4> dstWorldNorm : register(u4);

[numthreads(64, 1, 1)]
void CSMain(uint id : SV_DispatchThreadID) {
    if (id * 3 >= gConstants.indexCount) {
        return;
    }
    const uint first = gConstants.indexStart + id * 3;
    const uint3 v = uint3(srcFaceIndices[first], srcFaceIndices[first + 1], srcFaceIndices[first + 2]);
    const float3 normal = cross(srcWorldPos[v.y].xyz - srcWorldPos[v.x].xyz, srcWorldPos[v.z].xyz - srcWorldPos[v.x].xyz);
    const float weight = (srcCol[v.x] & 0xFF) != 0 ? 1.0 : 0.0;
    dstWorldNorm[v.x] += float4(normal * weight, 0.0);
    dstWorldNorm[v.y] += float4(normal * weight, 0.0);
    dstWorldNorm[v.z] += float4(normal * weight, 0.0);
}
