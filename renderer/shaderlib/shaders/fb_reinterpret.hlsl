// Framebuffer reinterpretation: re-reads a colour image as another format and pixel size through
// gInputTLUT. Stand-in until the framebuffer code lands: the interface is final; this body copies the scaled source texel, or its
// palette entry when a TLUT is given.
struct FbReinterpretCB {
    uint2 resolution;
    float sampleScale;
    uint srcSiz;
    uint srcFmt;
    uint dstSiz;
    uint dstFmt;
    uint tlutFormat;
    uint ditherPattern;
    uint ditherRandomSeed;
    uint2 ditherOffset;
    uint usesHDR;
};
[[vk::push_constant]] ConstantBuffer<FbReinterpretCB> gConstants;
[[vk::binding(1, 0)]] Texture2D<float4> gInputColor : register(t1);
[[vk::binding(2, 0)]] Texture1D<uint> gInputTLUT : register(t2);
[[vk::binding(3, 0)]] RWTexture2D<float4> gOutput : register(u3);

[numthreads(8, 8, 1)]
void CSMain(uint2 id : SV_DispatchThreadID) {
    if (any(id >= gConstants.resolution)) {
        return;
    }
    float4 colour = gInputColor.Load(int3(int(float(id.x) / gConstants.sampleScale), id.y, 0));
    if (gConstants.tlutFormat != 0) {
        colour = float4(gInputTLUT.Load(int2(uint(colour.r * 255.0), 0)).xxx / 255.0, 1.0);
    }
    gOutput[id] = colour;
}
