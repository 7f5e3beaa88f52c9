#pragma once
// A texture tile that a recorded draw call samples, as the presets and the frame debugger read it.
#include <cstdint>

#include "qeld/textures/tile_descriptor.h"

namespace QELD {

struct TextureTile {
    /// The TMEM hash, or the tile-copy identifier when tileCopyUsed is set.
    uint64_t tmemHashOrID = 0;
    /// 1 when the tile samples a framebuffer tile copy.
    uint8_t tileCopyUsed = 0;
    TileDescriptor tile;
    uint16_t sampleWidth = 0;
    uint16_t sampleHeight = 0;
    /// The texcoords the draw call reaches; a largest below a smallest means none were recorded.
    int32_t minTexcoordS = 0;
    int32_t minTexcoordT = 0;
    int32_t maxTexcoordS = 0;
    int32_t maxTexcoordT = 0;
};

} // namespace QELD
