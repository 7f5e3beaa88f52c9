// RSP smooth normals: each vertex of a block of faces gets the normalised sum of the faces around
// its world position (its own and those of other vertices at the same place, as where a mesh
// repeats a vertex for its texture coordinates), each face weighted by its area. One invocation
// per corner of the block; the first corner naming a vertex writes it, so no two invocations
// write one record and no atomics are needed. A vertex whose faces give no finite direction (no
// area, non-finite positions) keeps its normal. `srcCol` is bound with the set but not read.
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
    const uint faceCount = gConstants.indexCount / 3;
    if (id >= faceCount * 3) {
        return;
    }
    const uint start = gConstants.indexStart;
    const uint vertex = srcFaceIndices[start + id];
    const float3 place = srcWorldPos[vertex].xyz;
    float3 sum = float3(0.0, 0.0, 0.0);
    for (uint f = 0; f < faceCount; f++) {
        const uint corner = f * 3;
        const uint3 v = uint3(srcFaceIndices[start + corner], srcFaceIndices[start + corner + 1],
                              srcFaceIndices[start + corner + 2]);
        // An earlier corner names this vertex: its invocation writes the record.
        if ((v.x == vertex && corner < id) || (v.y == vertex && corner + 1 < id) || (v.z == vertex && corner + 2 < id)) {
            return;
        }
        const float3 a = srcWorldPos[v.x].xyz;
        const float3 b = srcWorldPos[v.y].xyz;
        const float3 c = srcWorldPos[v.z].xyz;
        if (all(a == place) || all(b == place) || all(c == place)) {
            sum += cross(b - a, c - a);
        }
    }
    // A NaN fails both tests, an infinite sum the second.
    const float length2 = dot(sum, sum);
    if (length2 > 0.0 && length2 < 3.0e38) {
        dstWorldNorm[vertex] = float4(sum * rsqrt(length2), 0.0);
    }
}
