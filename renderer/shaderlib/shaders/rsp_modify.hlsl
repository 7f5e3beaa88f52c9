// RSP vertex modification. Stand-in with its final interface; this body writes each
// modification's screen position (words: vertex index, then x, y, z as floats).
struct RSPModifyCB {
    uint modifyCount;
};
[[vk::push_constant]] ConstantBuffer<RSPModifyCB> gConstants;
[[vk::binding(1, 0)]] Buffer<uint> srcModifyPos : register(t1);
[[vk::binding(2, 0)]] RWStructuredBuffer<float4> screenPos : register(u2);

[numthreads(64, 1, 1)]
void CSMain(uint id : SV_DispatchThreadID) {
    if (id >= gConstants.modifyCount) {
        return;
    }
    const uint vertex = srcModifyPos[id * 4];
    const float3 position = asfloat(uint3(srcModifyPos[id * 4 + 1], srcModifyPos[id * 4 + 2], srcModifyPos[id * 4 + 3]));
    screenPos[vertex] = float4(position, screenPos[vertex].w);
}
