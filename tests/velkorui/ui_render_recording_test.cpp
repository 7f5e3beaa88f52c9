// The UI render interface on the recording backend: the calls of a frame in order, the
// offscreen targets, scissors, the texture table and what is destroyed when.
#include <gtest/gtest.h>

#include <docui/render_interface.h>

#include <algorithm>
#include <vector>

#include "ui_render_fake.h"
#include "ui_render_quad.h"
#include "velkorui/rml_render_interface.h"

namespace velkorui::test {
namespace {

class UiRenderRecordingTest : public ::testing::Test {
protected:
    void SetUp() override { device.sampleCounts = vlarn::RenderSampleCount::COUNT_1 | vlarn::RenderSampleCount::COUNT_8; }

    // Initialisation waits for this call instead of running in SetUp, so a test can first change
    // what the interface or the device reports, as the shader format test does.
    void make(vlarn::RenderSampleCounts counts) {
        device.sampleCounts = counts;
        ui.init(&renderInterface, &device);
        // The queue is a temporary that is gone after this line; the list stays usable because it
        // points only to the device's log and counters.
        list = device.createCommandQueue(vlarn::RenderCommandListType::DIRECT)->createCommandList();
    }
    docui::RenderInterface& rml() { return *ui.get_rml_interface(); }
    // The index count can be varied to make one draw recognisable in the log: 3 draws the first
    // triangle of the quad and gives "drawIndexed 3".
    void draw(const Quad& quad, docui::TextureHandle texture = 0, int indices = 6) {
        rml().RenderGeometry(quad.vertices, 4, quad.indices, indices, texture, {0, 0});
    }
    /// The calls logged from `from` on, without the mapping of buffers.
    std::vector<std::string> callsFrom(size_t from) {
        std::vector<std::string> calls = device.log.calls();
        std::vector<std::string> kept;
        // The start position refers to the unfiltered log, so callers take it from
        // device.log.calls().size() and not from a filtered list.
        for (size_t i = from; i < calls.size(); i++) {
            if (calls[i] != "map" && calls[i] != "unmap") kept.push_back(calls[i]);
        }
        return kept;
    }
    size_t count(const std::string& prefix) {
        size_t n = 0;
        // Matches at the start of an entry only. "create tex" therefore counts all textures,
        // "pipeline straight" also counts "pipeline straight x8", and "draw 3" does not count
        // "drawIndexed 3".
        for (const std::string& call : device.log.calls()) n += call.rfind(prefix, 0) == 0;
        return n;
    }

    FakeInterface renderInterface;
    // Declared before the UI and the list, hence destroyed after them: the UI's textures and sets
    // still write their destroy entries into this device's log.
    RecordingDevice device;
    RmlRenderInterface_QELD ui;
    std::unique_ptr<vlarn::RenderCommandList> list;
    QELD::test::FakeFramebuffer framebuffer;
};

// Follows one multisampled frame. tex2 holds eight samples and takes the draws, tex1 receives the
// resolve, and set2 offers tex1 to the composite into the caller's framebuffer.
TEST_F(UiRenderRecordingTest, EightSampleFrameIsClearedResolvedAndComposited) {
    make(vlarn::RenderSampleCount::COUNT_1 | vlarn::RenderSampleCount::COUNT_8);
    // Taken after make, so what initialisation logged is not part of the comparison.
    const size_t before = device.log.calls().size();
    ui.start(list.get(), 100, 100);
    const std::vector<std::string> startCalls = callsFrom(before);
    const std::vector<std::string> expectedStart = {
        "create tex1 100x100", "create tex2 100x100 x8", "createFramebuffer", "set2 holds tex1",
        "pipeline straight x8", "bind set1 at 0", "barrier graphics tex2>colour", "setFramebuffer", "clearColor"};
    EXPECT_EQ(startCalls, expectedStart);

    draw(Quad(0, 0, 10, 10));
    draw(Quad(20, 20, 30, 30), 0, 3);
    // The first draw with handle 0 also creates a texture, so the entries of the draws are skipped
    // here and the two draws are checked by count below.
    const size_t beforeEnd = device.log.calls().size();
    ui.end(list.get(), &framebuffer);
    // The resolve needs both textures in their resolve layouts, and the composite can sample tex1
    // only after its change to "read". Straight blending over a cleared layer leaves colours
    // already multiplied by alpha, so the composite uses the premultiplied pipeline to avoid
    // multiplying twice.
    const std::vector<std::string> expectedEnd = {
        "barrier copy tex2>resolve-src tex1>resolve-dst", "resolve", "barrier graphics tex1>read", "setFramebuffer",
        "pipeline premultiplied", "bind set1 at 0", "bind set2 at 1", "viewport 100x100", "scissor 0 0 100 100",
        "draw 3"};
    EXPECT_EQ(callsFrom(beforeEnd), expectedEnd);
    EXPECT_EQ(count("drawIndexed 6"), 1u);
    EXPECT_EQ(count("drawIndexed 3"), 1u);
}

// The device offers one and four samples but not eight. Four is not taken in its place: the UI
// draws straight into the framebuffer the caller has set.
TEST_F(UiRenderRecordingTest, OneSampleDeviceDrawsIntoTheCallersFramebuffer) {
    make(vlarn::RenderSampleCount::COUNT_1 | vlarn::RenderSampleCount::COUNT_4);
    ui.start(list.get(), 100, 100);
    draw(Quad(0, 0, 10, 10));
    ui.end(list.get(), &framebuffer);
    EXPECT_EQ(count("pipeline straight"), 1u);
    EXPECT_EQ(count("drawIndexed 6"), 1u);
    // "pipeline straight x" is listed because the count of "pipeline straight" above would accept
    // a multisampled pipeline too.
    for (const char* absent : {"setFramebuffer", "createFramebuffer", "clearColor", "resolve", "pipeline premultiplied",
                               "draw 3", "pipeline straight x"}) {
        EXPECT_EQ(count(absent), 0u) << absent;
    }
}

TEST_F(UiRenderRecordingTest, TargetsAreMadeAgainOnlyWhenTheSizeChanges) {
    make(vlarn::RenderSampleCount::COUNT_8);
    // The frames draw nothing, so no texture for handle 0 is made and the numbers tex1 to tex4
    // belong to the targets alone.
    for (int frame = 0; frame < 2; frame++) {
        ui.start(list.get(), 100, 100);
        ui.end(list.get(), &framebuffer);
    }
    EXPECT_EQ(count("create tex"), 2u);
    EXPECT_EQ(count("destroy tex"), 0u);
    // A change of width alone is enough: both targets and the framebuffer are made again, and the
    // old pair is destroyed.
    ui.start(list.get(), 200, 100);
    ui.end(list.get(), &framebuffer);
    EXPECT_EQ(count("create tex3 200x100"), 1u);
    EXPECT_EQ(count("create tex4 200x100 x8"), 1u);
    EXPECT_EQ(count("destroy tex1"), 1u);
    EXPECT_EQ(count("destroy tex2"), 1u);
    EXPECT_EQ(count("createFramebuffer"), 2u);
}

TEST_F(UiRenderRecordingTest, ScissorIsTheTargetOrTheClampedRegion) {
    struct Case {
        bool enabled;
        int x, y, width, height;
        const char* expected;
    };
    // Regions are x, y, width, height, while the log shows left, top, right, bottom, clamped to
    // 0..100. For -10, -20, 30, 40 the right edge is -10 + 30 = 20 and the bottom -20 + 40 = 20,
    // with left and top raised to 0. A region wholly outside collapses to an empty one at 100,
    // 100.
    const Case cases[] = {{false, 10, 20, 30, 40, "scissor 0 0 100 100"},
                          {true, 10, 20, 30, 40, "scissor 10 20 40 60"},
                          {true, -10, -20, 30, 40, "scissor 0 0 20 20"},
                          {true, 90, 95, 30, 40, "scissor 90 95 100 100"},
                          {true, 150, 150, 10, 10, "scissor 100 100 100 100"}};
    // One sample matters here: a composite logs "scissor 0 0 100 100" itself and would satisfy the
    // first case whatever the draw did.
    make(vlarn::RenderSampleCount::COUNT_1);
    for (const Case& c : cases) {
        ui.start(list.get(), 100, 100);
        rml().EnableScissorRegion(c.enabled);
        rml().SetScissorRegion(c.x, c.y, c.width, c.height);
        const size_t before = device.log.calls().size();
        draw(Quad(0, 0, 10, 10));
        ui.end(list.get(), &framebuffer);
        const std::vector<std::string> calls = callsFrom(before);
        EXPECT_NE(std::find(calls.begin(), calls.end(), c.expected), calls.end()) << c.expected;
    }
}

// Handles 0 and 1 are reserved, so generated textures start at 2.
TEST_F(UiRenderRecordingTest, HandlesCountFromTwoAcrossADeviceChange) {
    make(vlarn::RenderSampleCount::COUNT_1);
    const uint8_t pixels[16] = {};
    docui::TextureHandle handle = 99;
    ASSERT_TRUE(rml().GenerateTexture(handle, pixels, {2, 2}));
    EXPECT_EQ(handle, 2u);
    // An empty size is a success that yields handle 0 and uses up no number, which is why the next
    // texture below gets 3 and not 4.
    for (docui::Vector2i empty : {docui::Vector2i{0, 4}, docui::Vector2i{4, 0}}) {
        handle = 99;
        EXPECT_TRUE(rml().GenerateTexture(handle, pixels, empty));
        EXPECT_EQ(handle, 0u);
    }
    // The old device is let go before the second one is set; the handle counter carries on, so a
    // handle held from before cannot come to mean a new texture.
    ui.set_device(nullptr, nullptr);
    RecordingDevice second;
    ui.set_device(&renderInterface, &second);
    ASSERT_TRUE(rml().GenerateTexture(handle, pixels, {2, 2}));
    EXPECT_EQ(handle, 3u);
    // The second device is a local and dies before the fixture's UI, so the UI has to give up its
    // objects now.
    ui.reset();
}

// Destruction waits for the next start because the commands recorded in this frame still refer to
// the texture.
TEST_F(UiRenderRecordingTest, ReleasedTextureGoesAtTheNextStartAndHandlesZeroAndOneStay) {
    make(vlarn::RenderSampleCount::COUNT_1);
    const uint8_t pixels[16] = {};
    docui::TextureHandle handle = 0;
    ASSERT_TRUE(rml().GenerateTexture(handle, pixels, {2, 2})); // tex1, set2
    ui.start(list.get(), 100, 100);
    draw(Quad(0, 0, 10, 10), 0); // tex2, set3
    draw(Quad(0, 0, 10, 10), 1); // tex3, set4
    draw(Quad(0, 0, 10, 10), handle);
    rml().ReleaseTexture(0);
    rml().ReleaseTexture(1);
    rml().ReleaseTexture(handle);
    ui.end(list.get(), &framebuffer);
    EXPECT_EQ(count("destroy"), 0u);
    ui.start(list.get(), 100, 100);
    EXPECT_EQ(count("destroy tex1"), 1u);
    EXPECT_EQ(count("destroy set2"), 1u);
    // Exactly two entries, the texture and its set: releasing 0 and 1 destroyed nothing.
    EXPECT_EQ(count("destroy"), 2u);
    draw(Quad(0, 0, 10, 10), 0);
    draw(Quad(0, 0, 10, 10), 1);
    ui.end(list.get(), &framebuffer);
    EXPECT_EQ(count("create tex"), 3u); // 0 and 1 were kept
}

TEST_F(UiRenderRecordingTest, UnknownHandleIsSkippedWithOneWarningPerHandle) {
    make(vlarn::RenderSampleCount::COUNT_1);
    ui.start(list.get(), 100, 100);
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 3; i++) draw(Quad(0, 0, 10, 10), 77);
    draw(Quad(0, 0, 10, 10), 78);
    const std::string output = ::testing::internal::GetCapturedStderr();
    ui.end(list.get(), &framebuffer);
    EXPECT_EQ(count("drawIndexed"), 0u);
    EXPECT_NE(output.find("unknown texture 77"), std::string::npos) << output;
    // First and last occurrence are the same position, so three draws with 77 gave one message.
    EXPECT_EQ(output.find("unknown texture 77"), output.rfind("unknown texture 77")) << output;
    EXPECT_NE(output.find("unknown texture 78"), std::string::npos) << output;
}

// With mapping failing there is no buffer memory to draw from, so the draw is left out of the list
// and nothing is unmapped.
TEST_F(UiRenderRecordingTest, DrawsThatWentToTheFallbackAreSkipped) {
    make(vlarn::RenderSampleCount::COUNT_1);
    device.mapFails = true;
    ui.start(list.get(), 100, 100);
    draw(Quad(0, 0, 10, 10));
    ui.end(list.get(), &framebuffer);
    EXPECT_EQ(count("drawIndexed"), 0u);
    EXPECT_EQ(count("unmap"), 0u);
    device.mapFails = false;
    ui.start(list.get(), 100, 100);
    draw(Quad(0, 0, 10, 10));
    ui.end(list.get(), &framebuffer);
    // The count covers both frames, so the single draw is the second frame's and shows that the UI
    // recovers by itself.
    EXPECT_EQ(count("drawIndexed"), 1u);
}

TEST_F(UiRenderRecordingTest, FrameThatOutgrewItsBuffersMakesNoneWhenRepeated) {
    make(vlarn::RenderSampleCount::COUNT_1);
    std::vector<docui::Vertex> vertices(1000);
    std::vector<uint32_t> indices(3000);
    const auto drawFrame = [&] {
        ui.start(list.get(), 100, 100);
        // Four draws of 3,000 four-byte indices come to 48,000 bytes of indices a frame, which the
        // first buffers do not hold.
        for (int i = 0; i < 4; i++) {
            rml().RenderGeometry(vertices.data(), int(vertices.size()), indices.data(), int(indices.size()), 0, {0, 0});
        }
        ui.end(list.get(), &framebuffer);
    };
    drawFrame();
    const size_t afterFirst = count("createBuffer");
    EXPECT_GT(afterFirst, 3u); // the upload buffers grew
    for (int frame = 0; frame < 3; frame++) drawFrame();
    // The grown sizes are kept from frame to frame; otherwise each repeat would create buffers
    // again.
    EXPECT_EQ(count("createBuffer"), afterFirst);
    // Four frames of four draws: none was lost while the buffers grew.
    EXPECT_EQ(count("drawIndexed 3000"), 16u);
}

TEST_F(UiRenderRecordingTest, ShaderFormatOtherThanSpirvDrawsNothing) {
    // Has to be set before make, since init looks at the shader format.
    renderInterface.capabilities.shaderFormat = vlarn::RenderShaderFormat::DXIL;
    ::testing::internal::CaptureStderr();
    make(vlarn::RenderSampleCount::COUNT_8);
    const std::string output = ::testing::internal::GetCapturedStderr();
    // One newline means one message, given at init.
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    ui.start(list.get(), 100, 100);
    draw(Quad(0, 0, 10, 10));
    ui.end(list.get(), &framebuffer);
    // The whole log is empty, so neither init nor an eight-sample start created targets or
    // buffers.
    EXPECT_TRUE(device.log.calls().empty());
}

} // namespace
} // namespace velkorui::test
