// The histogram's mean luminance (black bin left out), adapted towards from the previous value
// over timeDelta with time constant tau, into texel (0, 0) of LuminanceOutput.
struct HistogramAverageCB {
    uint pixelCount;
    float minLuminance;
    float luminanceRange;
    float timeDelta;
    float tau;
};
[[vk::push_constant]] ConstantBuffer<HistogramAverageCB> gConstants;
[[vk::binding(1, 0)]] ByteAddressBuffer LuminanceHistogram : register(t1);
[[vk::binding(2, 0)]] RWTexture2D<float> LuminanceOutput : register(u2);
groupshared float HistogramShared[64];

[numthreads(8, 8, 1)]
void CSMain(uint groupIndex : SV_GroupIndex) {
    const uint count = LuminanceHistogram.Load(groupIndex * 4);
    HistogramShared[groupIndex] = float(count) * float(groupIndex);
    GroupMemoryBarrierWithGroupSync();
    for (uint stride = 32; stride > 0; stride >>= 1) {
        if (groupIndex < stride) {
            HistogramShared[groupIndex] += HistogramShared[groupIndex + stride];
        }
        GroupMemoryBarrierWithGroupSync();
    }
    if (groupIndex == 0) {
        const float lit = max(float(gConstants.pixelCount) - float(count), 1.0);
        const float meanBin = HistogramShared[0] / lit - 1.0;
        const float luminance = exp2(meanBin / 62.0 * gConstants.luminanceRange + gConstants.minLuminance);
        const float previous = LuminanceOutput[uint2(0, 0)];
        const float rate = 1.0 - exp(-gConstants.timeDelta * gConstants.tau);
        LuminanceOutput[uint2(0, 0)] = previous + (luminance - previous) * rate;
    }
}
