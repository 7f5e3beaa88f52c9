#pragma once
// The draw data of a workload: 52 growable lists the state fills, the 29 of them that the GPU
// reads with their upload ranges and buffers, and the device buffers the GPU writes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "qeld/buffer_uploader.h"
#include "qeld/math_types.h"

namespace QELD {

/// A record whose layout belongs to the code that fills it.
template <size_t N>
struct RecordBytes {
    uint8_t bytes[N];
};

struct float2 {
    float x = 0.0f, y = 0.0f;
};

struct u8x4 {
    uint8_t v[4];
};

/// A viewport: scale and translate.
struct ViewportRecord {
    float4 scale;
    float4 translate;
};
static_assert(sizeof(ViewportRecord) == 32);

/// A transform group: identifier and thirteen settings.
struct GroupRecord {
    uint32_t identifier = 0xFFFFFFFF;
    uint8_t settings[13] = {1, 2, 2, 2, 2, 2, 0, 0, 2, 2, 1, 0, 0};
    uint8_t pad[3] = {};
};
static_assert(sizeof(GroupRecord) == 20);

// The 52 lists, the 29 uploaded ones first in range order: X(name, element type).
#define QELD_DRAW_DATA_LISTS(X)                                                                                       \
    X(positions, float3)                                                                                              \
    X(motion, float3)                                                                                                 \
    X(texcoords, float2)                                                                                              \
    X(texcoordMotion, float2)                                                                                         \
    X(colors, u8x4)                                                                                                   \
    X(projectionIndices, uint16_t)                                                                                    \
    X(transformIndices, uint16_t)                                                                                     \
    X(fogIndices, uint16_t)                                                                                           \
    X(lightIndices, uint16_t)                                                                                         \
    X(lightCounts, uint8_t)                                                                                           \
    X(texGenIndices, uint16_t)                                                                                        \
    X(triangleIndices, uint32_t)                                                                                      \
    X(modelViewGroupIndices, uint32_t)                                                                                \
    X(drawCallParams, RecordBytes<144>)                                                                               \
    X(drawCallBounds, RecordBytes<108>)                                                                               \
    X(groups, GroupRecord)                                                                                            \
    X(projectionTransforms, mat4)                                                                                     \
    X(tileParams, RecordBytes<64>)                                                                                    \
    X(transforms, mat4)                                                                                               \
    X(previousTileParams, RecordBytes<64>)                                                                            \
    X(textures, RecordBytes<72>)                                                                                      \
    X(lookAts, RecordBytes<32>)                                                                                       \
    X(fogs, float2)                                                                                                   \
    X(lights, RecordBytes<48>)                                                                                        \
    X(viewports, ViewportRecord)                                                                                      \
    X(previousLights, RecordBytes<48>)                                                                                \
    X(vertexDrawCalls, uint32_t)                                                                                      \
    X(vertexFlags, uint32_t)                                                                                          \
    X(vertexTestIndices, uint32_t)                                                                                    \
    X(clipPositions, float4)                                                                                          \
    X(screenPositions, float4)                                                                                        \
    X(views, mat4)                                                                                                    \
    X(projections, mat4)                                                                                              \
    X(projectionGroupIndices, uint32_t)                                                                               \
    X(transformGroupIndices, uint32_t)                                                                                \
    X(transformSegmentedAddresses, uint32_t)                                                                          \
    X(transformPhysicalAddresses, uint32_t)                                                                           \
    X(transformVertexCounts, uint32_t)                                                                                \
    X(viewportOrigins, uint16_t)                                                                                      \
    X(clipRatioSets, int16_t)                                                                                         \
    X(screenOverrides, uint32_t)                                                                                      \
    X(drawCalls, RecordBytes<404>)                                                                                    \
    X(loadOperations, RecordBytes<48>)                                                                                \
    X(tileCopies, RecordBytes<32>)                                                                                    \
    X(framebufferUploads, RecordBytes<16>)                                                                            \
    X(extendedGroups, RecordBytes<16>)                                                                                \
    X(lightRecordRanges, uint32_t)                                                                                    \
    X(textureHashes, uint64_t)                                                                                        \
    X(tileTextureIndices, uint32_t)                                                                                   \
    X(pairDrawCallIndices, uint32_t)                                                                                  \
    X(rectangleIndices, uint32_t)                                                                                     \
    X(vertexInputs, RecordBytes<16>)

enum class DrawDataList : uint32_t {
#define QELD_DRAW_DATA_ENUM(name, type) name,
    QELD_DRAW_DATA_LISTS(QELD_DRAW_DATA_ENUM)
#undef QELD_DRAW_DATA_ENUM
        Count
};
static_assert(uint32_t(DrawDataList::Count) == 52);

/// The first `DrawRangeCount` lists have an upload range and a buffer pair each.
constexpr uint32_t DrawRangeCount = 29;

/// Element size of each range: its count is the list's byte length over it.
constexpr uint32_t DrawRangeElementSizes[DrawRangeCount] = {
    4, 4, 4, 4, 1, 2, 2, 2, 2, 1, 2, 4, 4, 144, 108, 20, 64, 64, 64, 64, 72, 32, 8, 48, 32, 48, 4, 4, 4,
};

struct DrawData {
#define QELD_DRAW_DATA_MEMBER(name, type) std::vector<type> name;
    QELD_DRAW_DATA_LISTS(QELD_DRAW_DATA_MEMBER)
#undef QELD_DRAW_DATA_MEMBER

    /// Empties every list (keeping its storage) and appends the neutral entries at index 0.
    void reset();
    /// The byte length and data of a list.
    size_t byteSize(DrawDataList list) const;
    const void* data(DrawDataList list) const;
};

namespace detail {
#define QELD_DRAW_DATA_SIZE(name, type) sizeof(type),
constexpr size_t DrawDataElementSizes[] = {QELD_DRAW_DATA_LISTS(QELD_DRAW_DATA_SIZE)};
#undef QELD_DRAW_DATA_SIZE
constexpr bool rangeSizesFit() {
    for (uint32_t i = 0; i < DrawRangeCount; i++) {
        if (DrawDataElementSizes[i] % DrawRangeElementSizes[i] != 0) return false;
    }
    return true;
}
} // namespace detail
static_assert(sizeof(detail::DrawDataElementSizes) / sizeof(size_t) == 52);
static_assert(detail::rangeSizesFit(), "an uploaded list's element is not a whole number of range elements");
static_assert(sizeof(u8x4) == 4 && sizeof(float2) == 8 && sizeof(float3) == 12);
static_assert(sizeof(mat4) == 64);

/// Elements [first, count) of a list are not on the GPU yet.
struct DrawRange {
    uint64_t first = 0;
    uint64_t count = 0;
};
using DrawRanges = std::array<DrawRange, DrawRangeCount>;
/// The GPU copies of the uploaded lists; they outlive resets.
using DrawBuffers = std::array<BufferPair, DrawRangeCount>;

/// A device buffer the GPU writes, with its capacity and the count used in it.
struct OutputBuffer {
    std::unique_ptr<vlarn::RenderBuffer> buffer;
    uint64_t capacity = 0;
    uint64_t usedCount = 0;
};
constexpr uint32_t OutputBufferCount = 7;
using OutputBuffers = std::array<OutputBuffer, OutputBufferCount>;

/// One row of the upload list: the range it sends, its buffer flags and formatted views.
struct DrawUploadRow {
    uint32_t range;
    vlarn::RenderBufferFlags flags;
    /// Added when the device reports ray tracing.
    vlarn::RenderBufferFlags raytracingFlags;
    vlarn::RenderFormat formats[2];
    uint32_t formatCount;
};
constexpr uint32_t DrawUploadCount = 23;
extern const DrawUploadRow DrawUploadRows[DrawUploadCount];

/// Sets each range's count from its list's length.
void countDrawRanges(const DrawData& data, DrawRanges& ranges);
/// Fills `uploads` with the 23 uploads of the draw data, in row order.
void makeDrawDataUploads(const DrawData& data, const DrawRanges& ranges, DrawBuffers& buffers, bool raytracing,
                         std::vector<BufferUpload>& uploads);
/// Marks everything counted as uploaded, so that the next submission copies only what is appended.
void markDrawRangesUploaded(DrawRanges& ranges);

/// Needed bytes and buffer flags of output buffer `index` for `n` vertices and `m` further elements.
uint64_t outputBufferNeededSize(uint32_t index, uint64_t n, uint64_t m);
vlarn::RenderBufferFlags outputBufferFlags(uint32_t index, bool raytracing);
/// Re-creates the output buffers that are too small (in the default heap); returns how many.
uint32_t sizeOutputBuffers(vlarn::RenderDevice* device, OutputBuffers& buffers, uint64_t n, uint64_t m,
                           bool raytracing);

} // namespace QELD
