// RSP vertex modification: the game's later edits of screen coordinates, in the order it made
// them. Each edit is a pair of words: vertex number x 2 + field, then the value; field 0 sets x and
// y (two signed 16-bit quarter pixels, x in the high half), field 1 sets z (value / 65536).
struct RSPModifyCB {
    uint modifyCount;
};
[[vk::push_constant]] ConstantBuffer<RSPModifyCB> gConstants;
[[vk::binding(1, 0)]] Buffer<uint> srcModifyPos : register(t1);
[[vk::binding(2, 0)]] RWStructuredBuffer<float4> screenPos : register(u2);

float signed16(uint half) {
    return float(int(half << 16) >> 16);
}

// One thread a vertex edit; later edits of the same field overwrite earlier ones, so a thread
// whose edit is followed by another of the same vertex and field leaves it to that one.
[numthreads(64, 1, 1)]
void CSMain(uint id : SV_DispatchThreadID) {
    if (id >= gConstants.modifyCount) {
        return;
    }
    const uint target = srcModifyPos[id * 2];
    for (uint later = id + 1; later < gConstants.modifyCount; later++) {
        if (srcModifyPos[later * 2] == target) {
            return;
        }
    }
    const uint vertex = target >> 1;
    const uint value = srcModifyPos[id * 2 + 1];
    // Component writes: the x-y and the z edit of one vertex may run side by side.
    if ((target & 1) == 0) {
        screenPos[vertex].xy = float2(signed16(value >> 16), signed16(value & 0xFFFF)) / 4.0;
    } else {
        screenPos[vertex].z = float(value) / 65536.0;
    }
}
