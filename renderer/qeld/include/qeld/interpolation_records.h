#pragma once
// The records of a workload that frame matching reads, laid over the draw-data lists that carry
// them: the head of a draw call, a tile, the hash at the head of a tile texture, a look-at, and
// the 80-byte scene light added to projections.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "qeld/draw_data.h"
#include "shaders/raster_records.h"

namespace QELD {

/// The transform-group list's entries.
using MatrixGroup = GroupRecord;
/// Indices into `MatrixGroup::settings`.
enum MatrixGroupSetting : uint32_t { Decompose, Pos, Rot, Sca, Skew, Persp, Vert, Tc, Tile, LookAt, Order, Aspect, Edit, MatrixGroupSettingCount };
static_assert(MatrixGroupSettingCount == sizeof(GroupRecord::settings));

/// The first bytes of a `drawCalls` record.
struct DrawCallHead {
    /// Inclusive model-matrix range; empty when first > last.
    uint16_t firstTransform = 0;
    uint16_t lastTransform = 0;
    uint32_t triangleCount = 0;
    uint32_t combinerLow = 0;
    uint32_t combinerHigh = 0;
    uint32_t otherModeLow = 0;
    uint32_t otherModeHigh = 0;
    uint32_t firstTile = 0;
    uint32_t tileCount = 0;
    /// Bit 17 lighting, bit 18 texture generation.
    uint32_t geometryMode = 0;
    /// Position of the first face index in `triangleIndices`.
    uint32_t firstFaceIndex = 0;
};
static_assert(sizeof(DrawCallHead) == 40 && sizeof(DrawCallHead) <= sizeof(RecordBytes<404>));

inline DrawCallHead readDrawCallHead(const RecordBytes<404>& record) {
    DrawCallHead head;
    std::memcpy(&head, record.bytes, sizeof(head));
    return head;
}
inline void writeDrawCallHead(RecordBytes<404>& record, const DrawCallHead& head) {
    std::memcpy(record.bytes, &head, sizeof(head));
}

/// A `tileParams` record: the `RDPTile` the raster shaders read (corners in quarter texels, the
/// masks and shifts as the tile command gives them); the drawing, the tile set and matching all
/// read this one layout.
static_assert(sizeof(RDPTile) == sizeof(RecordBytes<64>));

inline RDPTile readRDPTile(const RecordBytes<64>& record) {
    RDPTile tile;
    std::memcpy(&tile, record.bytes, sizeof(tile));
    return tile;
}
inline void writeRDPTile(RecordBytes<64>& record, const RDPTile& tile) { std::memcpy(record.bytes, &tile, sizeof(tile)); }

/// The wrap size in texels of a tile's mask (0: no wrap).
inline uint32_t tileWrapSize(int32_t mask) { return mask > 0 ? 1u << std::min<int32_t>(mask, 15) : 0u; }

/// The texture hash at the head of a `textures` record.
inline uint64_t readTextureHash(const RecordBytes<72>& record) {
    uint64_t hash;
    std::memcpy(&hash, record.bytes, sizeof(hash));
    return hash;
}
inline void writeTextureHash(RecordBytes<72>& record, uint64_t hash) { std::memcpy(record.bytes, &hash, sizeof(hash)); }

/// A `lookAts` record: two vectors of four floats.
inline void readLookAt(const RecordBytes<32>& record, float (&out)[8]) { std::memcpy(out, record.bytes, sizeof(out)); }
inline void writeLookAt(RecordBytes<32>& record, const float (&in)[8]) { std::memcpy(record.bytes, in, sizeof(in)); }

/// The dominant light of a frame, as the workload adds it to perspective projections.
struct SceneLight {
    float position[3];
    float direction[3];
    float color[3];
    float range;
    float size;
    float one[2];
    float specularColor[3];
    float zero;
    float intensityOne;
    uint32_t kind;
    uint32_t count;
};
static_assert(sizeof(SceneLight) == 80);

} // namespace QELD
