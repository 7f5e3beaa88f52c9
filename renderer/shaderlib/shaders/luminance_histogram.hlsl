// Counts the pixels of HDRTexture into 64 bins of log2 luminance: bin 0 holds the (near) black
// pixels, bins 1-63 the range from minLuminance over 1 / oneOverLuminanceRange stops.
struct LuminanceHistogramCB {
    uint inputWidth;
    uint inputHeight;
    float minLuminance;
    float oneOverLuminanceRange;
};
[[vk::push_constant]] ConstantBuffer<LuminanceHistogramCB> gConstants;
[[vk::binding(1, 0)]] Texture2D<float4> HDRTexture : register(t1);
[[vk::binding(2, 0)]] RWByteAddressBuffer LuminanceHistogram : register(u2);
groupshared uint HistogramShared[64];

uint binOf(float3 colour) {
    const float luminance = dot(colour, float3(0.2126, 0.7152, 0.0722));
    if (luminance < 0.005) {
        return 0;
    }
    const float t = saturate((log2(luminance) - gConstants.minLuminance) * gConstants.oneOverLuminanceRange);
    return uint(t * 62.0 + 1.0);
}

[numthreads(8, 8, 1)]
void CSMain(uint2 id : SV_DispatchThreadID, uint groupIndex : SV_GroupIndex) {
    HistogramShared[groupIndex] = 0;
    GroupMemoryBarrierWithGroupSync();
    if (id.x < gConstants.inputWidth && id.y < gConstants.inputHeight) {
        uint previous;
        InterlockedAdd(HistogramShared[binOf(HDRTexture.Load(int3(id, 0)).rgb)], 1, previous);
    }
    GroupMemoryBarrierWithGroupSync();
    uint previous;
    LuminanceHistogram.InterlockedAdd(groupIndex * 4, HistogramShared[groupIndex], previous);
}
