// The RSP vertex passes on the recording backend: what each workload dispatches, and the cursors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_render.h"
#include "qeld/fb/rsp_processor.h"
#include "qeld/shaderlib/shader_library.h"

namespace QELD::test {
namespace {

// Runs the two vertex processors against a fake device and checks what they decide rather than any
// computed vertices. A test fills sources, calls prepare, which works out the vertex range and
// moves the byte cursors in outputs, then records into a fake command list whose dispatches are
// turned into strings. The outputs belong to the fixture, so cursors carry over from one prepare
// to the next within a test. The processors must be prepared before they record, since the
// recorded dispatches follow from the prepared constants.
class RSPProcessorTest : public ::testing::Test {
protected:
    RSPProcessorTest() {
        for (uint32_t i = 0; i < RSPVertexOutputs::Count; i++) {
            buffers[i] = device.createBuffer(vlarn::RenderBufferDescription::DefaultBuffer(64));
            outputs.buffers[i] = buffers[i].get();
        }
    }
    /// The dispatches and barriers recorded, as "dispatch N" and "barriers buffers".
    std::vector<std::string> record(RSPProcessor& processor) {
        FakeCommandList list(&device.log);
        processor.recordCommands(&list, library, outputs);
        return describe(list);
    }
    std::vector<std::string> record(RSPWorldProcessor& processor) {
        FakeCommandList list(&device.log);
        processor.recordCommands(&list, library, outputs);
        return describe(list);
    }
    // Keeps the dispatches alone, each with its x group count. The order of barriers around them
    // is read from device.log in the modify test instead.
    std::vector<std::string> describe(const FakeCommandList& list) {
        std::vector<std::string> out;
        for (const FakeCommand& c : list.commands) {
            if (c.kind == FakeCommand::Kind::Dispatch) out.push_back("dispatch " + std::to_string(c.x));
        }
        return out;
    }

    // Declared before the buffers so that it is destroyed after them, as members go in reverse
    // order.
    FakeDevice device;
    ShaderLibrary library{false, false};
    std::unique_ptr<vlarn::RenderBuffer> buffers[RSPVertexOutputs::Count];
    RSPVertexOutputs outputs;
    RSPVertexSources sources;
};

// Groups hold 64 vertices and the count is rounded up: 64 vertices need one group and 65 need two.
// With 10 of 75 done, 65 remain, hence two again.
TEST_F(RSPProcessorTest, ProcessDispatchesTheVerticesPastTheCursor) {
    struct Case {
        uint32_t cursorVertices, vertexCount;
        uint32_t start, count;
        std::vector<std::string> dispatches;
    } cases[] = {
        {0, 64, 0, 64, {"dispatch 1"}},
        {0, 65, 0, 65, {"dispatch 2"}},
        {10, 75, 10, 65, {"dispatch 2"}},
        // All processed already, or a cursor past the end: nothing, and no wrapped count.
        {65, 65, 65, 0, {}},
        {100, 65, 100, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cursorVertices << " of " << c.vertexCount);
        RSPProcessor processor(&device);
        // Cursors are byte offsets, so each is the vertex count times that output's own stride.
        // They are set again for each case because the previous prepare moved them.
        for (uint32_t i = 0; i < 3; i++) outputs.cursors[i] = uint64_t(c.cursorVertices) * RSPVertexOutputs::Strides[i];
        sources.vertexCount = c.vertexCount;
        processor.prepare(sources, outputs, 0.25f, 0.75f);
        EXPECT_EQ(processor.processConstants().vertexStart, c.start);
        EXPECT_EQ(processor.processConstants().vertexCount, c.count);
        EXPECT_EQ(processor.processConstants().prevFrameWeight, 0.25f);
        EXPECT_EQ(processor.processConstants().curFrameWeight, 0.75f);
        // For 10 of 75 this is (10 + 65) * 16 = 1200 bytes. A cursor past the end stays where it
        // was, at 100 * 16.
        EXPECT_EQ(outputs.cursors[RSPVertexOutputs::ScreenPositions], uint64_t(c.cursorVertices + c.count) * 16);
        EXPECT_EQ(outputs.cursors[RSPVertexOutputs::Texcoords], uint64_t(c.cursorVertices + c.count) * 8);
        EXPECT_EQ(outputs.cursors[RSPVertexOutputs::Colors], uint64_t(c.cursorVertices + c.count) * 16);
        // The world outputs belong to the other processor, so this one must leave their cursors
        // alone.
        EXPECT_EQ(outputs.cursors[RSPVertexOutputs::WorldPositions], 0u);
        EXPECT_EQ(record(processor), c.dispatches);
    }
}

TEST_F(RSPProcessorTest, ModifyRunsAfterProcessOverScreenPositionsOnly) {
    RSPProcessor processor(&device);
    sources.vertexCount = 10;
    // 70 modifications need two groups of 64, which tells this dispatch apart from the single
    // group for 10 vertices.
    sources.screenModificationCount = 70;
    processor.prepare(sources, outputs, 0.0f, 1.0f);
    FakeCommandList list(&device.log);
    // The log is shared with the device and may already hold calls, so only those added by
    // recordCommands are compared.
    const size_t before = device.log.calls().size();
    processor.recordCommands(&list, library, outputs);
    std::vector<std::string> calls = device.log.calls();
    calls.erase(calls.begin(), calls.begin() + long(before));
    // Three outputs to write and back for the process pass, the screen positions alone for modify.
    EXPECT_EQ(calls, (std::vector<std::string>{"barriers 3 0", "dispatch", "barriers 3 0", "barriers 1 0", "dispatch",
                                               "barriers 1 0"}));
    std::vector<std::string> dispatches = describe(list);
    EXPECT_EQ(dispatches, (std::vector<std::string>{"dispatch 1", "dispatch 2"}));

    // With every vertex processed only the modifications run.
    sources.screenModificationCount = 1;
    // The cursors now stand at vertex 10 of 10, so the process pass has nothing left, while the
    // one modification still takes a group.
    processor.prepare(sources, outputs, 0.0f, 1.0f);
    EXPECT_EQ(record(processor), std::vector<std::string>{"dispatch 1"});
}

TEST_F(RSPProcessorTest, WorldPassFollowsItsOwnCursor) {
    RSPWorldProcessor processor(&device);
    sources.vertexCount = 130;
    // Two vertices of 16 bytes are already done, which leaves 128 of 130, exactly two groups.
    outputs.cursors[RSPVertexOutputs::WorldPositions] = 2 * 16;
    processor.prepare(sources, outputs, 0.5f, 0.5f);
    EXPECT_EQ(processor.worldConstants().vertexStart, 2u);
    EXPECT_EQ(processor.worldConstants().vertexCount, 128u);
    // This cursor began at 0 and ends at 128 vertices, not 130: it advances by the count, while
    // the start comes from the world position cursor.
    EXPECT_EQ(outputs.cursors[RSPVertexOutputs::WorldVelocities], 128u * 16);
    EXPECT_EQ(outputs.cursors[RSPVertexOutputs::ScreenPositions], 0u);
    EXPECT_EQ(record(processor), std::vector<std::string>{"dispatch 2"});
    // The first prepare moved the position cursor to 130, so the same sources now give an empty
    // range and no dispatch.
    processor.prepare(sources, outputs, 0.5f, 0.5f);
    EXPECT_TRUE(record(processor).empty());
}

} // namespace
} // namespace QELD::test
