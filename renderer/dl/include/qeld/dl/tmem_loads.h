#pragma once
// The three TMEM copy routines, as pure functions of TMEM, RDRAM, the tile and the texture
// image: the display-list walk computes the same ranges from the same fields, and the full sync
// replays them byte for byte.
#include <cstdint>

#include "qeld/textures/tile_descriptor.h"

namespace QELD {

/// Console RAM as the loads read it: the console byte at a is the host byte at base + (a ^ 3).
struct RDRAMView {
    const uint8_t* base = nullptr;
    /// Readable bytes; loads skip the bytes at or past it.
    uint64_t size = 0;
};

/// A 32-bit RGBA tile, split over the two TMEM halves.
inline bool isSplitTile(const TileDescriptor& tile) { return tile.fmt == 0 && tile.siz == 3; }
/// Bytes of one texture-image row.
inline uint32_t imageStride(const ImageDescriptor& image) { return (uint32_t(image.width) << image.siz) >> 1; }

/// The RDRAM bytes a load reads: [start, end), in 64 bits so that nothing wraps.
struct LoadRange {
    uint64_t start = 0;
    uint64_t end = 0;
};
/// G_LOADTILE's range; `tile` holds the command's coordinates (10.2).
LoadRange tileLoadRange(const TileDescriptor& tile, const ImageDescriptor& image);
/// G_LOADBLOCK's range (whole-texel uls and ult, lrs in texels).
LoadRange blockLoadRange(const TileDescriptor& tile, const ImageDescriptor& image);
/// G_LOADTLUT's range.
LoadRange tlutLoadRange(const TileDescriptor& tile, const ImageDescriptor& image);

/// Copies a rectangle of the image into the 4096 bytes at `tmem` (odd rows with their word halves
/// exchanged; leading rows the wrap would overwrite are skipped). Each copy returns the TMEM
/// bytes it wrote.
uint64_t copyTileLoad(uint8_t* tmem, const RDRAMView& rdram, const TileDescriptor& tile, const ImageDescriptor& image);
/// Copies a run of 64-bit words, the tile's lrt slot holding dxt.
uint64_t copyBlockLoad(uint8_t* tmem, const RDRAMView& rdram, const TileDescriptor& tile,
                       const ImageDescriptor& image);
/// Copies palette entries, each 16-bit entry written four times (twice per half when split).
uint64_t copyTLUTLoad(uint8_t* tmem, const RDRAMView& rdram, const TileDescriptor& tile,
                      const ImageDescriptor& image);
/// Replays one recorded load into `tmem` with its own tile and image copies.
uint64_t replayLoad(uint8_t* tmem, const RDRAMView& rdram, const LoadOperation& load);
/// The TMEM bytes that replaying a load of this kind writes over `rdramSize` bytes of RDRAM,
/// computed without copying.
uint64_t loadCopyBytes(LoadOperationType type, const TileDescriptor& tile, const ImageDescriptor& image,
                       uint64_t rdramSize);

} // namespace QELD
