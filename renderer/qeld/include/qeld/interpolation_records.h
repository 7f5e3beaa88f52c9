#pragma once
// The records of a workload that frame matching reads, laid over the draw-data lists that carry
// them: the head of a draw call, a tile, the hash at the head of a tile texture, a look-at, and
// the 80-byte scene light added to projections.
#include <cstdint>
#include <cstring>

#include "qeld/draw_data.h"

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

/// A `tileParams` record; coordinates in quarter texels, wrap sizes in texels (0 = no wrap).
struct TileRecord {
    uint32_t identity[3] = {};
    uint32_t wrapS = 0;
    uint32_t wrapT = 0;
    float identityFloats[2] = {};
    float uls = 0.0f, ult = 0.0f, lrs = 0.0f, lrt = 0.0f;
    uint32_t clampS = 0;
    uint32_t clampT = 0;
    uint32_t pad[3] = {};
};
static_assert(sizeof(TileRecord) == 64);

inline TileRecord readTileRecord(const RecordBytes<64>& record) {
    TileRecord tile;
    std::memcpy(&tile, record.bytes, sizeof(tile));
    return tile;
}
inline void writeTileRecord(RecordBytes<64>& record, const TileRecord& tile) { std::memcpy(record.bytes, &tile, sizeof(tile)); }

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
