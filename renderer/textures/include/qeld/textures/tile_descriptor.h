#pragma once
// The RDP's tile descriptor, image record and deferred texture load, as the display lists set
// them and the texture code and dumps read them.
#include <cstddef>
#include <cstdint>

#include <nlohmann/json.hpp>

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

/// The texture image or the colour image.
struct ImageDescriptor {
    uint32_t address = 0;
    uint8_t fmt = 0;
    uint8_t siz = 0;
    uint16_t width = 0;   // in texels
    bool operator==(const ImageDescriptor&) const = default;
};
static_assert(sizeof(ImageDescriptor) == 8);
static_assert(offsetof(ImageDescriptor, fmt) == 4);
static_assert(offsetof(ImageDescriptor, width) == 6);

enum class LoadOperationType : uint32_t { Tile = 0, Block = 1, TLUT = 2 };

/// One texture load, recorded while a list is walked and replayed at full sync.
struct LoadOperation {
    LoadOperationType type = LoadOperationType::Tile;
    TileDescriptor tile;
    ImageDescriptor textureImage;
    uint8_t tileIndex = 0;
    uint16_t uls = 0;
    uint16_t ult = 0;
    uint16_t lrs = 0;
    uint16_t lrt = 0;   // dxt for a block load
};
static_assert(sizeof(LoadOperation) == 48);
static_assert(offsetof(LoadOperation, tile) == 4);
static_assert(offsetof(LoadOperation, textureImage) == 28);
static_assert(offsetof(LoadOperation, tileIndex) == 36);
static_assert(offsetof(LoadOperation, uls) == 38);
static_assert(offsetof(LoadOperation, lrt) == 44);

/// Objects with the members in declaration order, each an unsigned number; `pad` is left out.
void to_json(nlohmann::ordered_json& value, const TileDescriptor& tile);
void to_json(nlohmann::ordered_json& value, const ImageDescriptor& image);

/// Size of the RDP's texture memory in bytes.
constexpr uint32_t kTMEMSize = 4096;

} // namespace QELD
