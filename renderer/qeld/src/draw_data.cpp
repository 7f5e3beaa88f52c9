/*
 * Holds the lists of a frame and describes how they reach the GPU. After reset and filling,
 * countDrawRanges measures the lists, makeDrawDataUploads turns the ranges into upload
 * descriptions, and markDrawRangesUploaded closes the pass, so that a later one sends only what
 * was appended. The list enum, the ranges, the element sizes and the draw buffers share one index,
 * so a change to the list order affects all of them. Output buffers are sized apart from this,
 * from two element counts.
 */
#include "qeld/draw_data.h"

namespace QELD {

namespace {

using vlarn::RenderFormat;
namespace Flag = vlarn::RenderBufferFlag;

// Buffer flags of the output buffers; buffer 4 adds the ray-tracing input flag.
constexpr vlarn::RenderBufferFlags OutputFlags[OutputBufferCount] = {0x205, 0x205, 0x205, 0x204, 0x204, 0x204, 0x206};
// Needed bytes per element of n (buffers 1-6) or m (buffer 7).
constexpr uint64_t OutputBytesPerElement[OutputBufferCount] = {16, 8, 16, 16, 16, 16, 4};

} // namespace

// The first value of a row, not its position, names the range: row 14 describes range 15. Ranges
// without a row, such as 14 and 16, get no upload from this table. The last value is the number of
// formats in the row and has to match the braces before it.
const DrawUploadRow DrawUploadRows[DrawUploadCount] = {
    {0, Flag::FORMATTED, 0, {RenderFormat::R32_FLOAT}, 1},
    {1, Flag::FORMATTED, 0, {RenderFormat::R32_FLOAT}, 1},
    {2, Flag::FORMATTED, 0, {RenderFormat::R32_FLOAT}, 1},
    {3, Flag::FORMATTED, 0, {RenderFormat::R32_FLOAT}, 1},
    {4, Flag::FORMATTED | Flag::STORAGE, 0, {RenderFormat::R8_UINT, RenderFormat::R8_SINT}, 2},
    {5, Flag::FORMATTED | Flag::STORAGE, 0, {RenderFormat::R16_UINT}, 1},
    {6, Flag::FORMATTED | Flag::STORAGE, 0, {RenderFormat::R16_UINT}, 1},
    {7, Flag::FORMATTED | Flag::STORAGE, 0, {RenderFormat::R16_UINT}, 1},
    {8, Flag::FORMATTED | Flag::STORAGE, 0, {RenderFormat::R16_UINT}, 1},
    {9, Flag::FORMATTED | Flag::STORAGE, 0, {RenderFormat::R8_UINT}, 1},
    {10, Flag::FORMATTED | Flag::STORAGE, 0, {RenderFormat::R16_UINT}, 1},
    {11, Flag::INDEX | Flag::STORAGE, Flag::ACCELERATION_STRUCTURE_INPUT, {}, 0},
    {12, Flag::FORMATTED, 0, {RenderFormat::R32_UINT}, 1},
    {13, Flag::STORAGE, 0, {}, 0},
    {15, Flag::STORAGE, 0, {}, 0},
    {18, Flag::STORAGE, 0, {}, 0},
    {21, Flag::STORAGE, 0, {}, 0},
    {22, Flag::STORAGE, 0, {}, 0},
    {23, Flag::STORAGE, 0, {}, 0},
    {24, Flag::STORAGE, 0, {}, 0},
    {26, Flag::VERTEX, 0, {}, 0},
    {27, Flag::VERTEX, 0, {}, 0},
    {28, Flag::VERTEX, 0, {}, 0},
};

// The list macro expands to one clear per list, so a list added to the macro is emptied here
// without further edits.
void DrawData::reset() {
#define QELD_DRAW_DATA_CLEAR(name, type) name.clear();
    QELD_DRAW_DATA_LISTS(QELD_DRAW_DATA_CLEAR)
#undef QELD_DRAW_DATA_CLEAR
    // Neutral entries at index 0, for commands that point at a record before they set their own.
    for (int16_t ratio : {1, 1, -1, -1}) clipRatioSets.push_back(ratio);
    viewports.push_back(ViewportRecord{{1.0f, 1.0f, 1.0f, 0.0f}, {}});
    transforms.push_back(mat4::identity());
    views.push_back(mat4::identity());
    projections.push_back(mat4::identity());
    projectionTransforms.push_back(mat4::identity());
    // The index lists below start with 0 and so point at these first records. The first record a
    // frame adds to such a list therefore has index 1.
    groups.push_back(GroupRecord());
    modelViewGroupIndices.push_back(0);
    projectionGroupIndices.push_back(0);
    transformGroupIndices.push_back(0);
    vertexDrawCalls.push_back(0);
    screenOverrides.push_back(0);
    viewportOrigins.push_back(0);
}

// The macro makes one case per list; Count is not a list and gives 0.
size_t DrawData::byteSize(DrawDataList list) const {
    switch (list) {
#define QELD_DRAW_DATA_BYTES(name, type)                                                                               \
    case DrawDataList::name:                                                                                           \
        return name.size() * sizeof(type);
        QELD_DRAW_DATA_LISTS(QELD_DRAW_DATA_BYTES)
#undef QELD_DRAW_DATA_BYTES
    case DrawDataList::Count:
        break;
    }
    return 0;
}

// The pointer is good only until the list grows or is reset, so fetch it after filling.
const void* DrawData::data(DrawDataList list) const {
    switch (list) {
#define QELD_DRAW_DATA_POINTER(name, type)                                                                             \
    case DrawDataList::name:                                                                                           \
        return name.data();
        QELD_DRAW_DATA_LISTS(QELD_DRAW_DATA_POINTER)
#undef QELD_DRAW_DATA_POINTER
    case DrawDataList::Count:
        break;
    }
    return nullptr;
}

void countDrawRanges(const DrawData& data, DrawRanges& ranges) {
    for (uint32_t i = 0; i < DrawRangeCount; i++) {
        // Counts elements as the GPU buffer sees them, which need not match the entries of the
        // list. Only the count changes; first keeps marking what has already been sent.
        ranges[i].count = data.byteSize(DrawDataList(i)) / DrawRangeElementSizes[i];
    }
}

void makeDrawDataUploads(const DrawData& data, const DrawRanges& ranges, DrawBuffers& buffers, bool raytracing,
                         std::vector<BufferUpload>& uploads) {
    // The vector may come from an earlier frame, as the loop overwrites each field of each row.
    uploads.resize(DrawUploadCount);
    for (uint32_t row = 0; row < DrawUploadCount; row++) {
        const DrawUploadRow& description = DrawUploadRows[row];
        BufferUpload& upload = uploads[row];
        // Points at the start of the list, not at the first new element: the uploader adds the
        // offset of first itself.
        upload.data = data.data(DrawDataList(description.range));
        upload.first = ranges[description.range].first;
        upload.count = ranges[description.range].count;
        upload.stride = DrawRangeElementSizes[description.range];
        // Of all the rows, only the one for range 11 has extra flags for ray tracing.
        upload.usageFlags = description.flags | (raytracing ? description.raytracingFlags : 0);
        upload.formats.assign(description.formats, description.formats + description.formatCount);
        upload.bufferPair = &buffers[description.range];
    }
}

void markDrawRangesUploaded(DrawRanges& ranges) {
    // With first equal to count the uploader finds nothing to copy. Call this only after the
    // copies are recorded, since the uploads made before took their first from these ranges.
    for (DrawRange& range : ranges) range.first = range.count;
}

uint64_t outputBufferNeededSize(uint32_t index, uint64_t n, uint64_t m) {
    // The last buffer grows with m, the others with n: 100 elements need 1600 bytes in buffer
    // index 0 and 400 in index 6.
    return OutputBytesPerElement[index] * (index + 1 == OutputBufferCount ? m : n);
}

vlarn::RenderBufferFlags outputBufferFlags(uint32_t index, bool raytracing) {
    return OutputFlags[index] | (index == 3 && raytracing ? uint32_t(Flag::ACCELERATION_STRUCTURE_INPUT) : 0u);
}

uint32_t sizeOutputBuffers(vlarn::RenderDevice* device, OutputBuffers& buffers, uint64_t n, uint64_t m,
                           bool raytracing) {
    uint32_t recreated = 0;
    for (uint32_t i = 0; i < OutputBufferCount; i++) {
        OutputBuffer& output = buffers[i];
        const uint64_t needed = outputBufferNeededSize(i, n, m);
        // A buffer that is large enough keeps its contents and used count, and buffers never
        // shrink here. If n is 100, index 0 needs 1600 bytes and is made with 2560, so small
        // growth later does not replace it.
        if (output.capacity >= needed) continue;
        const uint64_t capacity = bufferUploadCapacity(needed);
        // The old buffer goes only once the new one is made.
        std::unique_ptr<vlarn::RenderBuffer> made =
            device->createBuffer(vlarn::RenderBufferDescription::DefaultBuffer(capacity, outputBufferFlags(i, raytracing)));
        output.buffer = std::move(made);
        output.capacity = capacity;
        // Nothing has been written to the new buffer yet, so the old count no longer applies.
        output.usedCount = 0;
        recreated++;
    }
    // Anything other than 0 tells the caller that references to the replaced buffers are stale.
    return recreated;
}

} // namespace QELD
