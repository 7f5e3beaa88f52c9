#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace QELD {

/// Derived per-draw flags of the raster shader key; bit layout in `RenderFlagBits`.
using RenderFlags = uint32_t;

/// Bit positions and masks of `RenderFlags`.
namespace RenderFlagBits {
constexpr RenderFlags rect = 1u << 0;
constexpr RenderFlags NoN = 1u << 1;
constexpr RenderFlags culling = 1u << 2;
constexpr RenderFlags smoothShade = 1u << 3;
constexpr RenderFlags linearFiltering = 1u << 4;
constexpr RenderFlags blenderAlphaTwice = 1u << 5;
constexpr RenderFlags blenderSecondCycle = 1u << 6;
constexpr RenderFlags dynamicTiles = 1u << 7;
constexpr RenderFlags sampleBeyondTMEM = 1u << 8;
constexpr uint32_t cms0Shift = 9;
constexpr uint32_t cmt0Shift = 11;
constexpr uint32_t cms1Shift = 13;
constexpr uint32_t cmt1Shift = 15;
constexpr RenderFlags usesTexture0 = 1u << 17;
constexpr RenderFlags usesTexture1 = 1u << 18;
constexpr uint32_t nativeSampler0Shift = 19;
constexpr uint32_t nativeSampler1Shift = 23;
constexpr RenderFlags upscale = 1u << 27;
constexpr RenderFlags scaleLOD = 1u << 28;
constexpr RenderFlags usesHDR = 1u << 29;
constexpr uint32_t sampleCountShiftShift = 30;
constexpr RenderFlags clampMirrorMask = 0x3; // cms0, cmt0, cms1, cmt1
constexpr RenderFlags nativeSamplerMask = 0xF;
constexpr RenderFlags sampleCountShiftMask = 0x3;
} // namespace RenderFlagBits

/// The key of a raster shader: the RDP colour-combiner and other-mode words and the
/// derived flags, five words in this order with no padding.
struct RenderParams {
    uint32_t ccL = 0;
    uint32_t ccH = 0;
    uint32_t omL = 0;
    uint32_t omH = 0;
    RenderFlags flags = 0;
};
static_assert(sizeof(RenderParams) == 20);
static_assert(offsetof(RenderParams, ccL) == 0);
static_assert(offsetof(RenderParams, ccH) == 4);
static_assert(offsetof(RenderParams, omL) == 8);
static_assert(offsetof(RenderParams, omH) == 12);
static_assert(offsetof(RenderParams, flags) == 16);

/// The native sampler (1-9, 0 for none) that draws of key `flags` sample their tile `tile` with:
/// the key's own for the first and for every later tile, the tile record's `recordSampler` when
/// the key's tiles are dynamic. Numbers of 10 and above are not native.
constexpr uint32_t tileNativeSampler(RenderFlags flags, uint32_t tile, uint32_t recordSampler) {
    const uint32_t sampler =
        (flags & RenderFlagBits::dynamicTiles) != 0
            ? recordSampler
            : (flags >> (tile == 0 ? RenderFlagBits::nativeSampler0Shift : RenderFlagBits::nativeSampler1Shift)) &
                  RenderFlagBits::nativeSamplerMask;
    return sampler >= 10 ? 0 : sampler;
}

/// SpecIds under which SPIR-V raster modules declare the key's words.
enum RenderParamsSpecId : uint32_t {
    rpOtherModeL = 0,
    rpOtherModeH = 1,
    rpColorCombinerL = 2,
    rpColorCombinerH = 3,
    rpFlagsValue = 4,
    RenderParamsSpecIdCount
};

/// XXH3-64 (seed 0) of the key's 20 bytes; the only identity of a key.
uint64_t hashRenderParams(const RenderParams& params);

/// The shader statements that build the key: "RenderParams rp;rp.omL = NU;..." in the
/// order omL, omH, ccL, ccH, flags, numbers in unsigned decimal.
std::string printRenderParams(const RenderParams& params);

} // namespace QELD
