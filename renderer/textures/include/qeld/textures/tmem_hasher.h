#pragma once
// Identity of a texture as it lies in TMEM: XXH3-64 of its texel rows, the palette entries
// it uses and a 12-byte parameter trailer, under a hash version.
#include <qeld/textures/tile_descriptor.h>

#include <cstdint>

namespace QELD {

struct TMEMHasher {
    /// The version every texture is hashed with; packs may ask for older ones.
    static constexpr uint32_t CurrentHashVersion = 5;

    /// Hash of the texture drawn with `tile` from the 4096 bytes at `tmem`. Reads TMEM only and
    /// allocates nothing. `tlut` is the other mode's TLUT field (0, 0x8000 RGBA16, 0xC000 IA16).
    static uint64_t hash(const uint8_t* tmem, const TileDescriptor& tile, uint16_t width, uint16_t height,
                         uint32_t tlut, uint32_t version);
};

} // namespace QELD
