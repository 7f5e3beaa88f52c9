// Push constants of the framebuffer change, upload and RDRAM-write passes.
struct FbCommonCB {
    uint2 offset;
    uint2 resolution;
    uint fmt;
    uint siz;
    uint ditherPattern;
    uint ditherRandomSeed;
    uint usesHDR;
};
[[vk::push_constant]] ConstantBuffer<FbCommonCB> gConstants;
