// The workload record: empty when built, neutral entries after reset, draw buffers kept, and a
// steady-state reset that allocates nothing. The global allocator of this program counts the
// allocations of the thread that asks for it.
#include <gtest/gtest.h>

#include "counting_allocator.h"

#include <memory>

#include "fake_render.h"
#include "qeld/workload.h"

namespace QELD::test {
namespace {

// The result is in bytes, not entries, so a leftover entry in a list changes the total by that
// entry's size.
size_t totalElements(const DrawData& data) {
    size_t total = 0;
    for (uint32_t i = 0; i < uint32_t(DrawDataList::Count); i++) total += data.byteSize(DrawDataList(i));
    return total;
}

/// Fills a workload as a frame with `vertices` vertices and `drawCalls` draw calls would.
void fill(Workload& workload, size_t vertices, size_t drawCalls) {
    DrawData& data = workload.drawData;
    for (size_t v = 0; v < vertices; v++) {
        data.positions.push_back({float(v), 0.0f, 1.0f});
        data.motion.push_back({});
        data.texcoords.push_back({});
        data.texcoordMotion.push_back({});
        data.colors.push_back({{1, 2, 3, 4}});
        data.transformIndices.push_back(uint16_t(v));
        data.clipPositions.push_back({});
        data.screenPositions.push_back({});
        data.triangleIndices.push_back(uint32_t(v));
    }
    for (size_t d = 0; d < drawCalls; d++) {
        data.drawCalls.push_back({});
        data.tileParams.push_back({});
        data.textures.push_back({});
        data.transforms.push_back(mat4::identity());
    }
    workload.framebufferPairs.resize(3);
    for (FramebufferPair& pair : workload.framebufferPairs) {
        pair.projections.resize(2);
        for (size_t d = 0; d < drawCalls; d++) pair.projections[0].drawCalls.push_back(uint32_t(d));
        pair.projectionCount = 2;
        pair.drawCallCount = uint32_t(drawCalls);
        pair.scissor = FixedRect(0, 0, 1280, 960);
        pair.tileCopies.push_back(1);
    }
    workload.framebufferPairCount = 3;
    workload.messages.push_back({7, "a note long enough to leave the small-string buffer"});
    workload.inspectorRecords["draw calls"].counter = drawCalls;
    workload.colorAddresses.insert(0x100000);
    workload.vertexTest.indices.push_back(3);
    workload.rate = 30;
    workload.workloadId = 9;
    workload.drawRanges[0] = {5, 10};
    // A non-zero count everywhere lets a test tell the counters a call clears from those it leaves
    // alone.
    for (OutputBuffer& output : workload.outputBuffers) output.usedCount = 4;
}

// A new workload holds no draw data at all; the neutral entries come only with reset(), so code
// that relies on entry 0 needs a reset first.
TEST(WorkloadTest, EmptyWhenBuilt) {
    Workload workload;
    EXPECT_EQ(totalElements(workload.drawData), 0u);
    EXPECT_TRUE(workload.framebufferPairs.empty());
    EXPECT_EQ(workload.state, nullptr);
    EXPECT_EQ(workload.aspectCorrection, 1.0f);
    EXPECT_EQ(workload.extendedScale, 1.0f);
    for (const DrawRange& range : workload.drawRanges) EXPECT_EQ(range.count, 0u);
    for (const BufferPair& pair : workload.drawBuffers) EXPECT_EQ(pair.defaultBuffer, nullptr);
}

TEST(WorkloadTest, ResetLeavesTheNeutralEntriesAndOneResetPair) {
    Workload workload;
    // The first reset places the neutral entries, so fill() appends behind them and the second
    // reset has to cut the lists back to one entry, not merely add it.
    workload.reset();
    fill(workload, 100, 10);
    FakeDevice device;
    workload.drawBuffers[11].defaultBuffer = device.createBuffer(vlarn::RenderBufferDescription::DefaultBuffer(64));
    // Only the address is kept, to show at the end that reset() left the same buffer in its slot
    // rather than freeing or replacing it.
    const vlarn::RenderBuffer* kept = workload.drawBuffers[11].defaultBuffer.get();
    workload.begin(reinterpret_cast<State*>(&device));
    EXPECT_EQ(workload.state, reinterpret_cast<State*>(&device));
    workload.reset();

    const DrawData& data = workload.drawData;
    EXPECT_EQ(data.clipRatioSets, (std::vector<int16_t>{1, 1, -1, -1}));
    ASSERT_EQ(data.viewports.size(), 1u);
    EXPECT_EQ(data.viewports[0].scale, (float4{1.0f, 1.0f, 1.0f, 0.0f}));
    EXPECT_EQ(data.viewports[0].translate, float4());
    for (const std::vector<mat4>* list : {&data.transforms, &data.views, &data.projections, &data.projectionTransforms}) {
        ASSERT_EQ(list->size(), 1u);
        EXPECT_EQ(list->front(), mat4::identity());
    }
    ASSERT_EQ(data.groups.size(), 1u);
    // The group is compared as raw memory, so reordering its fields or changing a default breaks
    // this check even when the meaning stays the same.
    const uint8_t groupBytes[20] = {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 2, 2, 2, 2, 0, 0, 2, 2, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(memcmp(&data.groups[0], groupBytes, 20), 0);
    for (const std::vector<uint32_t>* list : {&data.modelViewGroupIndices, &data.projectionGroupIndices,
                                              &data.transformGroupIndices, &data.vertexDrawCalls,
                                              &data.screenOverrides}) {
        EXPECT_EQ(*list, std::vector<uint32_t>{0});
    }
    EXPECT_EQ(data.viewportOrigins, std::vector<uint16_t>{0});
    // Everything else is empty: 4 x 2 + 32 + 4 x 64 + 20 + 5 x 4 + 2 bytes in all.
    EXPECT_EQ(totalElements(data), 8u + 32u + 256u + 20u + 20u + 2u);

    ASSERT_EQ(workload.framebufferPairs.size(), 1u);
    // Room for a second pair is kept, so that adding one after a reset does not move the first.
    EXPECT_GE(workload.framebufferPairs.capacity(), 2u);
    const FramebufferPair& pair = workload.framebufferPairs[0];
    EXPECT_EQ(pair.drawCallCount, 0u);
    EXPECT_EQ(pair.projectionCount, 0u);
    EXPECT_TRUE(pair.allFills);
    EXPECT_TRUE(pair.scissor.isNull());
    EXPECT_TRUE(pair.drawnArea.isNull());
    EXPECT_TRUE(pair.tileCopies.empty());

    EXPECT_EQ(workload.state, nullptr);
    // The count is 0 although the vector holds one pair: the pair is ready for use but not yet
    // counted.
    EXPECT_EQ(workload.framebufferPairCount, 0u);
    EXPECT_EQ(workload.rate, 0u);
    EXPECT_EQ(workload.workloadId, 0u);
    EXPECT_TRUE(workload.messages.empty());
    EXPECT_TRUE(workload.colorAddresses.empty());
    EXPECT_TRUE(workload.vertexTest.indices.empty());
    // The key has to survive with its counter zeroed. It is tested first because operator[] on the
    // next line would insert a missing one and hide the loss.
    ASSERT_EQ(workload.inspectorRecords.count("draw calls"), 1u);
    EXPECT_EQ(workload.inspectorRecords["draw calls"].counter, 0u);
    EXPECT_EQ(workload.drawRanges[0].count, 0u);
    EXPECT_EQ(workload.drawRanges[0].first, 0u);
    for (uint32_t i = 0; i < 6; i++) EXPECT_EQ(workload.outputBuffers[i].usedCount, 0u);
    // The seventh count is the state's.
    EXPECT_EQ(workload.outputBuffers[6].usedCount, 4u);
    EXPECT_EQ(workload.drawBuffers[11].defaultBuffer.get(), kept);
}

TEST(WorkloadTest, UploadCountersClearInTheirHalves) {
    Workload workload;
    for (OutputBuffer& output : workload.outputBuffers) output.usedCount = 4;
    // The checks sit at the edges: the first call clears 2 but not 3, the second clears 5 but not
    // 6, which belongs to neither half.
    workload.clearDrawDataUploads();
    EXPECT_EQ(workload.outputBuffers[2].usedCount, 0u);
    EXPECT_EQ(workload.outputBuffers[3].usedCount, 4u);
    workload.clearInterpolatedUploads();
    EXPECT_EQ(workload.outputBuffers[5].usedCount, 0u);
    EXPECT_EQ(workload.outputBuffers[6].usedCount, 4u);
}

TEST(WorkloadTest, SteadyStateResetAllocatesNothing) {
    auto workload = std::make_unique<Workload>();
    workload->reset();
    // Two rounds of reset and fill let the lists reach their full size, so the measured reset
    // finds storage it can reuse.
    fill(*workload, 10000, 1000);
    workload->reset();
    fill(*workload, 10000, 1000);
    // Only reset() runs while counting is on; the assertions wait until it is off, as they could
    // allocate themselves.
    countingAllocations = true;
    allocationCount = 0;
    workload->reset();
    countingAllocations = false;
    EXPECT_EQ(allocationCount, 0u);
    // The counter sees allocations: a list that grows past its storage counts.
    countingAllocations = true;
    // Asking for one more than the capacity forces exactly one reallocation. The count was 0 and
    // is not cleared in between, so 1 shows that the zero above was really measured.
    workload->drawData.positions.reserve(workload->drawData.positions.capacity() + 1);
    countingAllocations = false;
    EXPECT_EQ(allocationCount, 1u);
}

} // namespace
} // namespace QELD::test
