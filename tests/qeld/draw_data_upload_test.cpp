// The draw data's ranges, its 23 uploads through the buffer uploader and the output buffers'
// sizes, on the recording backend.
#include <gtest/gtest.h>

#include "fake_render.h"
#include "qeld/draw_data.h"

namespace QELD::test {
namespace {

using vlarn::RenderFormat;

// The expected table is listed in upload order. Range numbers 14, 16, 17, 19, 20 and 25 have no
// upload, so from the fifteenth row on the row's index and its range differ; that row, at index
// 14, belongs to range 15.
TEST(DrawDataUploadTest, TheTwentyThreeRows) {
    struct Row {
        uint32_t range;
        uint64_t stride;
        uint32_t flags;
        std::vector<RenderFormat> formats;
    };
    const std::vector<RenderFormat> f32 = {RenderFormat::R32_FLOAT};
    const std::vector<RenderFormat> u16 = {RenderFormat::R16_UINT};
    const Row rows[DrawUploadCount] = {
        {0, 4, 0x10, f32},  {1, 4, 0x10, f32},  {2, 4, 0x10, f32},  {3, 4, 0x10, f32},
        {4, 1, 0x14, {RenderFormat::R8_UINT, RenderFormat::R8_SINT}},
        {5, 2, 0x14, u16},  {6, 2, 0x14, u16},  {7, 2, 0x14, u16},  {8, 2, 0x14, u16},
        {9, 1, 0x14, {RenderFormat::R8_UINT}},  {10, 2, 0x14, u16},
        {11, 4, 0x06, {}},  {12, 4, 0x10, {RenderFormat::R32_UINT}},
        {13, 144, 0x04, {}}, {15, 20, 0x04, {}}, {18, 64, 0x04, {}}, {21, 32, 0x04, {}},
        {22, 8, 0x04, {}},  {23, 48, 0x04, {}},  {24, 32, 0x04, {}},
        {26, 4, 0x01, {}},  {27, 4, 0x01, {}},  {28, 4, 0x01, {}},
    };
    DrawData data;
    // Fills in the defaults, which is why range 24 counts one viewport below although the test
    // adds none.
    data.reset();
    data.positions.resize(10);
    data.triangleIndices.resize(30);
    data.groups.resize(3);
    DrawRanges ranges;
    countDrawRanges(data, ranges);
    // Counts are in units of the upload's stride, not in list entries: 10 positions give 30
    // elements of 4 bytes.
    EXPECT_EQ(ranges[0].count, 30u); // three floats per position
    EXPECT_EQ(ranges[11].count, 30u);
    EXPECT_EQ(ranges[15].count, 3u);
    EXPECT_EQ(ranges[24].count, 1u); // the neutral viewport
    DrawBuffers buffers;
    std::vector<BufferUpload> uploads;
    makeDrawDataUploads(data, ranges, buffers, false, uploads);
    ASSERT_EQ(uploads.size(), size_t(DrawUploadCount));
    for (uint32_t i = 0; i < DrawUploadCount; i++) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(uploads[i].stride, rows[i].stride);
        EXPECT_EQ(uploads[i].usageFlags, rows[i].flags);
        EXPECT_EQ(uploads[i].formats, rows[i].formats);
        // An upload holds pointers into the draw data and the buffer set, so both must stay in
        // place until the uploads are done.
        EXPECT_EQ(uploads[i].bufferPair, &buffers[rows[i].range]);
        EXPECT_EQ(uploads[i].data, data.data(DrawDataList(rows[i].range)));
        EXPECT_EQ(uploads[i].count, ranges[rows[i].range].count);
    }
    // The same vector is passed again and its contents are replaced. The flag adds 0x40 to the
    // triangle index upload, turning 0x06 into 0x46, while the next row keeps 0x10.
    makeDrawDataUploads(data, ranges, buffers, true, uploads);
    EXPECT_EQ(uploads[11].usageFlags, 0x46u);
    EXPECT_EQ(uploads[12].usageFlags, 0x10u);
}

// The first four checks show that the flag adds 0x40 to output buffer 3 but not to buffers 0 and
// 6. The rest follows sizeOutputBuffers, whose result is the number of buffers it made in that
// call.
TEST(DrawDataUploadTest, OutputBufferFlagsAndSizes) {
    EXPECT_EQ(outputBufferFlags(3, true), 0x244u);
    EXPECT_EQ(outputBufferFlags(3, false), 0x204u);
    EXPECT_EQ(outputBufferFlags(0, true), 0x205u);
    EXPECT_EQ(outputBufferFlags(6, true), 0x206u);

    FakeDevice device;
    OutputBuffers buffers;
    EXPECT_EQ(sizeOutputBuffers(&device, buffers, 0, 0, false), 0u);
    EXPECT_EQ(device.log.count("createBuffer 256"), 0u);
    // With a second count of 0 the seventh buffer is not needed, so six are made and buffers[6]
    // stays empty.
    EXPECT_EQ(sizeOutputBuffers(&device, buffers, 10, 0, false), 6u);
    EXPECT_EQ(buffers[0].capacity, 256u);
    EXPECT_EQ(buffers[6].buffer, nullptr);
    // Set to non-zero so that the check below can show that making a buffer again resets its used
    // count.
    buffers[0].usedCount = 5;
    buffers[1].usedCount = 5;
    // Half as much again, rounded up to 256: 1600 gives 2560, 800 gives 1280, 200 gives 512.
    EXPECT_EQ(sizeOutputBuffers(&device, buffers, 100, 50, true), 7u);
    EXPECT_EQ(buffers[0].capacity, 2560u);
    EXPECT_EQ(buffers[1].capacity, 1280u);
    EXPECT_EQ(buffers[6].capacity, 512u);
    EXPECT_EQ(buffers[0].usedCount, 0u);
    const auto* fourth = static_cast<const FakeBuffer*>(buffers[3].buffer.get());
    EXPECT_EQ(fourth->desc.flags, 0x244u);
    EXPECT_EQ(fourth->desc.heapType, vlarn::RenderHeapType::DEFAULT);
    // Enough room already: nothing is made again.
    EXPECT_EQ(sizeOutputBuffers(&device, buffers, 100, 50, true), 0u);
    // Smaller counts keep the larger buffers, so sizes never shrink in this sequence.
    EXPECT_EQ(sizeOutputBuffers(&device, buffers, 10, 1, true), 0u);
}

// After a submission the ranges are marked as uploaded, so an unchanged second one has nothing
// left to copy, and an append copies just the range that grew.
TEST(DrawDataUploadTest, ASecondSubmissionCopiesNothing) {
    FakeDevice device;
    vlarn::RenderWorker worker(&device, "Workload Graphics", vlarn::RenderCommandListType::DIRECT);
    DrawData data;
    data.reset();
    data.positions.assign(10, {1.0f, 2.0f, 3.0f});
    data.triangleIndices.assign(30, 7);
    DrawRanges ranges;
    DrawBuffers buffers;
    std::vector<BufferUpload> uploads;
    BufferUploader uploader(&worker);
    // The order matters: count the ranges, build the uploads from them, wait for the uploader,
    // then record. The list is not executed, since the fake backend performs a buffer copy at the
    // moment it is recorded.
    const auto submit = [&] {
        countDrawRanges(data, ranges);
        makeDrawDataUploads(data, ranges, buffers, false, uploads);
        uploader.submitUploads(&worker, uploads);
        uploader.waitUntilIdle();
        worker.commandList->begin();
        uploader.recordBarriersBefore(&worker);
        uploader.recordCopies(&worker);
        uploader.recordBarriersAfter(&worker);
        worker.commandList->end();
        // Moves first up to count in the ranges. Done before the uploads were built, it would
        // leave them nothing to copy.
        markDrawRangesUploaded(ranges);
    };
    submit();
    const size_t firstCopies = device.log.count("copyBufferRegion");
    EXPECT_GT(firstCopies, 0u);
    const auto* positions = static_cast<const FakeBuffer*>(buffers[0].defaultBuffer.get());
    ASSERT_NE(positions, nullptr);
    // 10 positions of three 4-byte floats make 120 bytes.
    EXPECT_EQ(memcmp(positions->storage.data(), data.positions.data(), 120), 0);
    for (const DrawRange& range : ranges) EXPECT_EQ(range.first, range.count);
    submit();
    EXPECT_EQ(device.log.count("copyBufferRegion"), firstCopies);
    // What is appended afterwards is copied alone.
    data.triangleIndices.push_back(9);
    submit();
    // The 31 indices take 124 bytes, which still fit the 256 made for the first 120, so one copy
    // into the existing buffer is enough.
    EXPECT_EQ(device.log.count("copyBufferRegion"), firstCopies + 1);
}

} // namespace
} // namespace QELD::test
