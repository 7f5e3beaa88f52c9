#pragma once
// The CPU-side records the display-list state appends to a workload: the pending draw call as
// the `drawCalls` list keeps it, a `textures` record per sampled tile and a `lights` record.
#include <cstdint>
#include <cstring>

#include "qeld/fixed_rect.h"
#include "qeld/interpolation_records.h"
#include "qeld/textures/tile_descriptor.h"

namespace QELD {

/// The `tileParams` record of a tile: its command's fields as the raster shaders read them (corners
/// in quarter texels, shifts as counts, TMEM start and row in bytes), no tile sampled natively.
inline RDPTile rdpTileRecord(const TileDescriptor& tile) {
    RDPTile r{};
    r.fmt = tile.fmt;
    r.siz = tile.siz;
    r.stride = int32_t(tile.line) * 8;
    r.address = int32_t(tile.tmem) * 8;
    r.palette = tile.palette;
    r.masks = tile.masks;
    r.maskt = tile.maskt;
    r.shifts = float(tile.shifts);
    r.shiftt = float(tile.shiftt);
    r.uls = float(tile.uls);
    r.ult = float(tile.ult);
    r.lrs = float(tile.lrs);
    r.lrt = float(tile.lrt);
    r.cms = tile.cms;
    r.cmt = tile.cmt;
    r.nativeSampler = 0;
    return r;
}

/// A record laid over the bytes of a list entry (the rest of the entry zeroed on writing).
template <typename T, size_t N>
T readRecord(const RecordBytes<N>& bytes) {
    static_assert(sizeof(T) <= N);
    T record;
    std::memcpy(&record, bytes.bytes, sizeof(record));
    return record;
}
template <typename T, size_t N>
void writeRecord(RecordBytes<N>& bytes, const T& record) {
    static_assert(sizeof(T) <= N);
    std::memcpy(bytes.bytes, &record, sizeof(record));
    std::memset(bytes.bytes + sizeof(record), 0, N - sizeof(record));
}

/// What a rectangle drew, in quarter pixels: the builder places its quad from this.
struct RectangleRecord {
    /// Cleared by every rectangle and raw triangle.
    uint32_t word = 0;
    FixedRect rect;
    int16_t dsdx = 0;
    int16_t dtdy = 0;
    uint16_t leftOrigin = 0;
    uint16_t rightOrigin = 0;
    /// Before the snap to the scissor.
    FixedRect rawRect;
    uint8_t rectFlags = 0;
};
static_assert(sizeof(RectangleRecord) == 48);

/// A draw call; its head is what frame matching reads.
struct DrawCallRecord {
    DrawCallHead head;
    float4 primColor, primLOD, primDepth, envColor, fogColor, blendColor;
    uint32_t fillColor = 0;
    int32_t convert[6] = {};
    float4 keyCenter, keyScale;
    FixedRect scissor;
    uint16_t scissorLeftOrigin = 0;
    uint16_t scissorRightOrigin = 0;
    uint8_t scissorMode = 0;
    uint8_t textureOn = 0;
    uint8_t textureTile = 0;
    uint8_t textureLevels = 0;
    uint8_t noN = 0;
    uint8_t lightsFlag = 0;
    uint8_t vertexTestMode = 0;
    uint8_t pad = 0;
    uint32_t cullBothMask = 0;
    uint32_t shadingSmoothBit = 0;
    uint32_t changeMask = 0;
    uint32_t objectRenderMode = 0;
    uint32_t vertexTestVertex = 0;
    uint32_t extendedDrawFlags = 0;
    /// Per-draw values cleared after each draw call.
    float drawFloat = 0.0f;
    uint32_t drawWord = 0;
    uint64_t identifier = 0;
    /// Load operations of the workload recorded before this draw call's triangles.
    uint32_t loadOperationCount = 0;
    /// The state's rectangle record; each rectangle is a draw call of its own.
    RectangleRecord rectangle;
    /// Set by the full sync: the draw call is in the workload, its preset, and the first index
    /// of its triangles in the triangle buffer of its projection's kind.
    uint8_t present = 0;
    uint32_t presetIndex = 0;
    uint32_t trianglePosition = 0;
};
static_assert(sizeof(DrawCallRecord) <= sizeof(RecordBytes<404>));
static_assert(offsetof(DrawCallRecord, head) == 0);


/// An `extendedGroups` record: where the group's first draw call went, and its draw calls.
struct ExtendedGroupRecord {
    uint32_t pairIndex = 0;
    uint32_t projectionIndex = 0;
    uint32_t drawCallIndex = 0;
    uint32_t count = 0;
};
static_assert(sizeof(ExtendedGroupRecord) == 16);

/// A `textures` record: the tile as sampled, its wrap and clamp sizes and its texel bounds.
struct TextureRecord {
    /// The TMEM hash filled at the full sync, or the tile copy's id when `fromTileCopy` is set.
    uint64_t hash = 0;
    TileDescriptor tile;
    /// The record is in use (the tile has a line width).
    uint8_t sampled = 0;
    /// The tile may sample more TMEM than the console has (4096 bytes, 2048 for RGBA32 or
    /// palettes): it needs raw TMEM sampling.
    uint8_t overTMEM = 0;
    /// 2^mask, or 0xFFFF with mask 0.
    uint16_t maskS = 0, maskT = 0;
    /// The tile size in texels when clamping (at most the mask), else 0xFFFF.
    uint16_t clampS = 0, clampT = 0;
    /// Texels of one TMEM row.
    uint32_t tmemSize = 0;
    /// The tile's TMEM came from a tile copy, which covers what the draw samples.
    uint8_t fromTileCopy = 0;
    /// The tile reads TMEM that holds a framebuffer's bytes.
    uint8_t samplesFramebuffer = 0;
    /// The tile reads a palette.
    uint8_t tlut = 0;
    uint8_t pad = 0;
    /// Sizes in texels the draw samples; above 4096 when not computed.
    uint16_t sampledWidth = 0xFFFF, sampledHeight = 0xFFFF;
    /// The tile copy's size in texels of the tile.
    uint16_t copyWidth = 0, copyHeight = 0;
    int32_t minS = INT32_MAX, minT = INT32_MAX, maxS = INT32_MIN, maxT = INT32_MIN;
};
static_assert(sizeof(TextureRecord) == 72);
static_assert(offsetof(TextureRecord, tile) == 8);
static_assert(offsetof(TextureRecord, minS) == 56);


/// A `lights` record: direction or position, colour and its copy, point-light factors.
struct LightRecord {
    float position[3] = {};
    uint32_t kc = 0;
    float color[3] = {};
    uint32_t kl = 0;
    float colorCopy[3] = {};
    uint32_t kq = 0;
};
static_assert(sizeof(LightRecord) == 48);


} // namespace QELD
