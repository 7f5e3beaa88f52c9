#pragma once
// The RDP's tile descriptor as the texture code reads it.
#include <cstddef>
#include <cstdint>

namespace QELD {

struct TileDescriptor {
    uint8_t fmt = 0;      // 0 RGBA, 1 YUV, 2 CI, 3 IA, 4 I
    uint8_t siz = 0;      // 0 4-bit, 1 8-bit, 2 16-bit, 3 32-bit
    uint16_t line = 0;    // TMEM row length in 64-bit words
    uint16_t tmem = 0;    // TMEM start address in 64-bit words
    uint8_t palette = 0;  // palette number of 4-bit textures
    uint8_t cms = 0;
    uint8_t cmt = 0;
    uint8_t masks = 0;
    uint8_t maskt = 0;
    uint8_t shifts = 0;
    uint8_t shiftt = 0;
    uint8_t pad = 0;
    uint16_t uls = 0;
    uint16_t ult = 0;
    uint16_t lrs = 0;
    uint16_t lrt = 0;
};
static_assert(sizeof(TileDescriptor) == 22);
static_assert(offsetof(TileDescriptor, line) == 2);
static_assert(offsetof(TileDescriptor, tmem) == 4);
static_assert(offsetof(TileDescriptor, palette) == 6);
static_assert(offsetof(TileDescriptor, uls) == 14);
static_assert(offsetof(TileDescriptor, lrt) == 20);

/// Size of the RDP's texture memory in bytes.
constexpr uint32_t kTMEMSize = 4096;

} // namespace QELD
