// Box filter: each output texel is the mean of the ResolutionScale block of input texels it covers,
// the blocks starting Misalignment texels before the output texel's scaled position; a block that
// reaches past the input repeats its outermost texels.
struct BoxFilterCB {
    int2 Resolution; // the input's size in texels
    int2 ResolutionScale;
    int2 Misalignment;
};
[[vk::push_constant]] ConstantBuffer<BoxFilterCB> gConstants;
[[vk::binding(1, 0)]] Texture2D<float4> gInput : register(t1);
[[vk::binding(2, 0)]] RWTexture2D<float4> gOutput : register(u2);

[numthreads(8, 8, 1)]
void CSMain(uint2 id : SV_DispatchThreadID) {
    // The groups cover the output rounded up to whole groups: the threads past it write nothing.
    uint2 outputSize;
    gOutput.GetDimensions(outputSize.x, outputSize.y);
    if (any(id >= outputSize)) {
        return;
    }
    const int2 scale = max(gConstants.ResolutionScale, int2(1, 1));
    const int2 base = int2(id) * scale - gConstants.Misalignment;
    const int2 last = max(gConstants.Resolution - 1, int2(0, 0));
    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
    for (int y = 0; y < scale.y; y++) {
        for (int x = 0; x < scale.x; x++) {
            sum += gInput.Load(int3(clamp(base + int2(x, y), int2(0, 0), last), 0));
        }
    }
    gOutput[id] = sum / float(scale.x * scale.y);
}
