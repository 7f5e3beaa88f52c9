// The framebuffer renderer on the recording backend: the commands a pair's draw calls become, how
// a pair is drawn from them, and the texture descriptors a frame writes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "eventually.h"
#include "fake_render.h"
#include "qeld/fb/debugger_frame.h"
#include "qeld/fb/framebuffer_manager.h"
#include "qeld/fb/framebuffer_renderer.h"
#include "qeld/fb/multisampling.h"
#include "qeld/fb/pair_placement.h"
#include "qeld/fb/raster_shader_cache.h"
#include "qeld/shaderlib/descriptor_sets.h"
#include "qeld/shaderlib/shader_library.h"
#include "qeld/textures/texture_table.h"

namespace QELD::test {
namespace {

/// Also records the graphics calls, as short strings.
class RecordingList : public FakeCommandList {
public:
    // The log goes to the base class. The strings in calls are kept separately, so a test can
    // clear them without touching the base class's records.
    explicit RecordingList(FakeLog* log) : FakeCommandList(log) {}
    void drawInstanced(uint32_t vertexCount, uint32_t, uint32_t first, uint32_t) override {
        add("draw " + std::to_string(vertexCount) + " " + std::to_string(first));
    }
    void drawIndexedInstanced(uint32_t indexCount, uint32_t, uint32_t first, int32_t, uint32_t) override {
        add("drawIndexed " + std::to_string(indexCount) + " " + std::to_string(first));
    }
    void setFramebuffer(const vlarn::RenderFramebuffer* framebuffer) override {
        // The two framebuffers are told apart by address, so depthRead has to be set before
        // drawing; the fixture does that in SetUp.
        add(framebuffer == depthRead ? "framebuffer depthRead" : "framebuffer normal");
    }
    void setGraphicsDescriptorSet(vlarn::RenderDescriptorSet* set, uint32_t index) override {
        // Just set index 3 is recorded, since that is where sets A and B are bound. A set that is
        // neither shows up as "?" and so fails a comparison instead of passing unseen.
        if (index == 3) add(set == setA ? "set3 A" : set == setB ? "set3 B" : "set3 ?");
    }
    void clearColor(uint32_t, const float* color, const vlarn::RenderRect* rects, uint32_t count) override {
        // The four floats are copied because the caller's pointer need not outlive the call.
        lastClearColor.assign(color, color + 4);
        add("clearColor " + rectText(rects, count));
    }
    void clearDepth(bool, bool, float depth, uint32_t, const vlarn::RenderRect* rects, uint32_t count) override {
        lastClearDepth = depth;
        add("clearDepth " + rectText(rects, count));
    }
    // Only the first rectangle is written out, whatever the count.
    void setScissors(const vlarn::RenderRect* rects, uint32_t) override { add("scissor " + rectText(rects, 1)); }
    void setPipeline(const vlarn::RenderPipeline* pipeline) override {
        // The base class must still see the call: the sample count test reads the bound pipeline
        // object from its commands, which these strings do not carry.
        FakeCommandList::setPipeline(pipeline);
        add("pipeline");
    }
    void dispatch(uint32_t x, uint32_t y, uint32_t z) override {
        FakeCommandList::dispatch(x, y, z);
        add("dispatch");
    }

    /// The calls that start with `prefix`.
    std::vector<std::string> with(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& call : calls) {
            // Searching backwards from position 0 can match only at the start. A short prefix
            // takes in longer names too: "draw" also finds "drawIndexed", and "clear" finds both
            // colour and depth clears.
            if (call.rfind(prefix, 0) == 0) out.push_back(call);
        }
        return out;
    }

    std::vector<std::string> calls;
    const vlarn::RenderFramebuffer* depthRead = nullptr;
    const vlarn::RenderDescriptorSet* setA = nullptr;
    const vlarn::RenderDescriptorSet* setB = nullptr;
    std::vector<float> lastClearColor;
    // A depth outside 0 to 1 shows that no depth clear has been recorded yet.
    float lastClearDepth = -1.0f;

private:
    void add(const std::string& call) { calls.push_back(call); }
    static std::string rectText(const vlarn::RenderRect* rects, uint32_t count) {
        // A clear without rectangles covers the whole target and must look different from one
        // whose rectangle happens to be as large.
        if (count == 0 || rects == nullptr) return "whole";
        return std::to_string(rects->left) + " " + std::to_string(rects->top) + " " + std::to_string(rects->right) + " " +
               std::to_string(rects->bottom);
    }
};

// Both bits of the two-bit field at bit 20 are set. The renderer turns calls in this mode into
// clears.
constexpr uint32_t FillCycle = 3u << 20;
constexpr uint32_t ZDecal = 0xC00, ZUpdate = 0x20, ZCompare = 0x10;

/// Quarter pixels of a rectangle given in whole pixels.
FixedRect pixels(int32_t l, int32_t t, int32_t r, int32_t b) { return FixedRect(l * 4, t * 4, r * 4, b * 4); }

// An indexed triangle draw whose scissor is the full 320 by 240 screen, so it is never dropped for
// its scissor. Passing 0 triangles gives a call that draws nothing.
PairDrawCall drawCall(uint32_t omL, uint32_t triangles = 1, uint32_t firstFaceIndex = 0) {
    PairDrawCall call;
    call.triangleCount = triangles;
    call.params.omL = omL;
    call.scissor = pixels(0, 0, 320, 240);
    call.firstFaceIndex = firstFaceIndex;
    return call;
}

// A fill takes its area from rect and its colour from fillValue; the scissor is the whole screen,
// so by itself it cuts nothing from a rectangle inside the screen.
PairDrawCall fill(FixedRect rect, uint32_t value) {
    PairDrawCall call;
    call.params.omH = FillCycle;
    call.rect = rect;
    call.scissor = pixels(0, 0, 320, 240);
    call.fillValue = value;
    return call;
}

class FramebufferRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto recording = std::make_unique<RecordingList>(&device.log);
        // The worker owns the list after the move, so a plain pointer is kept for the checks. The
        // swap comes before the renderer is made, so whatever the renderer records from then on
        // lands here.
        list = recording.get();
        worker.commandList = std::move(recording);
        renderer = std::make_unique<FramebufferRenderer>(&worker, &library);
        // 640 by 480 is the 320 by 240 screen at the scale of 2 that pairParams uses.
        color.setupColor(&worker, 640, 480);
        depth.setupDepth(&worker, 640, 480);
        list->depthRead = &depthReadFramebuffer;
        workload.viewports.resize(1);
        ViewportRecord& v = workload.viewports[0].viewport;
        // Scale and translate together describe a viewport over the whole screen: 160 plus or
        // minus 160 across, 120 plus or minus 120 down.
        v.scale = {160.0f, 120.0f, 0.0f, 0.0f};
        v.translate = {160.0f, 120.0f, 0.0f, 0.0f};
        workload.buffers.faceIndices = &indexBuffer;
        // 300 indices of 4 bytes fill the 1200-byte fake buffers exactly.
        workload.buffers.faceIndexCount = 300;
        workload.buffers.testZIndices = &testZBuffer;
        workload.buffers.testZIndexCount = 300;
    }

    /// One pair of one perspective projection over the draw calls given.
    void onePair(const std::vector<PairDrawCall>& calls, uint32_t type = Perspective) {
        workload.drawCalls = calls;
        workload.pairs.resize(1);
        PairInput& pair = workload.pairs[0];
        pair.scissor = pixels(0, 0, 320, 240);
        // Assigning a new projection drops what an earlier call left, so a test can build several
        // workloads in a row. Draw calls are referred to by their position in workload.drawCalls;
        // drawIndex is not set here.
        pair.projections.assign(1, PairProjection());
        pair.projections[0].type = type;
        pair.projections[0].scissor = pair.scissor;
        for (uint32_t i = 0; i < calls.size(); i++) pair.projections[0].drawCalls.push_back(i);
    }

    FramebufferPairParams pairParams(uint32_t pairIndex = 0) {
        FramebufferPairParams p;
        p.targets = {&color, &depth, &framebuffer, &depthReadFramebuffer};
        p.workload = &workload;
        p.pairIndex = pairIndex;
        p.targetWidth = 640;
        p.targetHeight = 480;
        // The target is 640 by 480, so one console pixel is two target pixels both ways.
        p.resolutionScale[0] = p.resolutionScale[1] = 2.0f;
        p.colorSize = 3;
        return p;
    }

    void record(const std::vector<FramebufferPairParams>& pairs) {
        // The reset comes once, before the pairs, so that they add to one frame and pairRecord(n)
        // is the nth pair recorded. Calling record again starts a new frame.
        renderer->resetFrame(&worker, false, 1.0f, vlarn::RenderMultisampling());
        for (const FramebufferPairParams& p : pairs) renderer->recordFramebufferPair(&worker, p);
    }

    /// Records and draws pair 0.
    void draw(const FramebufferPairParams& p) {
        // The order is the renderer's own: record the pair, submit the frame so that its buffers
        // are filled, record the uploads, then draw from the stored commands.
        record({p});
        renderer->submitFrame(&worker, workload.buffers);
        renderer->recordUploads(&worker, {});
        // The sets belong to the pair's record, so their addresses can be read only after
        // recording, and they are read anew for every draw.
        list->setA = renderer->pairRecord(0).setA->descriptorSet.get();
        list->setB = renderer->pairRecord(0).setB->descriptorSet.get();
        // This drops what the uploads recorded, leaving just the calls of drawing the pair. The
        // base class's commands are not cleared.
        list->calls.clear();
        renderer->drawFramebufferPair(&worker, 0);
    }

    // Members are destroyed in reverse order, so the renderer goes before the library, the worker
    // and the device it was given. The device comes first because the worker and the fake buffers
    // hold pointers into it.
    FakeDevice device;
    vlarn::RenderWorker worker{&device, "test", vlarn::RenderCommandListType::DIRECT};
    RecordingList* list = nullptr;
    ShaderLibrary library{false, false};
    std::unique_ptr<FramebufferRenderer> renderer;
    RenderTarget color{0x100000, RenderTarget::Color, vlarn::RenderMultisampling(), false};
    RenderTarget depth{0x200000, RenderTarget::Depth, vlarn::RenderMultisampling(), false};
    FakeFramebuffer framebuffer;
    FakeFramebuffer depthReadFramebuffer;
    FakeBuffer indexBuffer{&device.log, vlarn::RenderBufferDescription::DefaultBuffer(1200), &device.mapFails};
    FakeBuffer testZBuffer{&device.log, vlarn::RenderBufferDescription::DefaultBuffer(1200), &device.mapFails};
    FramebufferWorkloadInput workload;
};

// A default rectangle is null, so the projection covers nothing and must be skipped before its
// draws reach the commands, the render indices or the groups. Two draws that would otherwise be
// recorded make the skip visible.
TEST_F(FramebufferRendererTest, ProjectionWithNullScissorAddsNothing) {
    onePair({drawCall(ZUpdate), drawCall(ZUpdate)});
    workload.pairs[0].projections[0].scissor = FixedRect();
    record({pairParams()});
    EXPECT_TRUE(renderer->commands().empty());
    EXPECT_TRUE(renderer->renderIndices().empty());
    EXPECT_TRUE(renderer->pairRecord(0).groupEntries.empty());
}

// One counter is shared by both pairs through a pointer and goes down with each command. A budget
// of 4 gives the first pair its three draws and leaves one for the second; 9 is more than the six
// draws there are.
TEST_F(FramebufferRendererTest, BudgetOfNGivesNCommandsAcrossPairs) {
    onePair({drawCall(ZUpdate), drawCall(ZUpdate), drawCall(ZUpdate)});
    workload.pairs.push_back(workload.pairs[0]);
    for (uint32_t budget : {0u, 2u, 4u, 6u, 9u}) {
        SCOPED_TRACE(budget);
        // Recording changes the counter, so a copy is passed and the case's own value stays for
        // the comparison.
        uint32_t left = budget;
        FramebufferPairParams first = pairParams(0), second = pairParams(1);
        first.drawCallBudget = second.drawCallBudget = &left;
        record({first, second});
        const size_t expected = std::min<size_t>(budget, 6);
        EXPECT_EQ(renderer->commands().size(), expected);
        EXPECT_EQ(renderer->renderIndices().size(), expected);
        // A pair that got no command may have no groups at all, so that is checked before the
        // first group is read.
        EXPECT_EQ(renderer->pairRecord(0).groups.empty() ? 0 : renderer->pairRecord(0).groups[0].size(),
                  std::min<size_t>(expected, 3));
        EXPECT_EQ(renderer->pairRecord(1).groups.empty() ? 0 : renderer->pairRecord(1).groups[0].size(),
                  expected > 3 ? expected - 3 : 0);
    }
}

TEST_F(FramebufferRendererTest, FullScissorFillClearsTheWholeWideTargetANarrowerOneIsSqueezed) {
    // A 16:9 target of 853 x 480 for the 320-pixel picture: aspect scale 0.75 around the centre.
    onePair({fill(pixels(0, 0, 320, 240), 0x11223344), fill(pixels(40, 20, 280, 200), 0x55667788)},
            Rectangles);
    FramebufferPairParams p = pairParams();
    p.targetWidth = 853;
    p.resolutionScale[0] = 853.0f / 320.0f;
    p.outputAspect = 16.0f / 9.0f;
    // The fixture's colour target is 640 wide, so it is set up again at the width this pair draws
    // to.
    color.setupColor(&worker, 853, 480);
    draw(p);
    ASSERT_EQ(renderer->commands().size(), 2u);
    // The fill over the whole scissor leaves no bars. The other is placed around the centre at
    // 426.5 with 853 / 320 * 0.75, about 1.999 target pixels per console pixel: 40 is 120 left of
    // the middle, so 426.5 - 239.9 rounds to 187, and 280 gives 666.4, which rounds to 666.
    // Downwards the scale is 2, so 20 and 200 become 40 and 400.
    EXPECT_EQ(list->with("clear"), (std::vector<std::string>{"clearColor whole", "clearColor 187 40 666 400"}));
    EXPECT_EQ(list->lastClearColor, (std::vector<float>{0x55 / 255.0f, 0x66 / 255.0f, 0x77 / 255.0f, 0x88 / 255.0f}));
}

// The fill value is read by the target's pixel size. As 32 bits, 0xFF000080 is one byte each of
// red, green, blue and alpha. As 16 bits, 0xF801 has five full red bits and the alpha bit. For
// depth, 0xFFFC without its two low bits is 0x3FFF, the largest 14-bit value, so 1.0.
TEST_F(FramebufferRendererTest, FillColourByTargetAndHighlight) {
    struct Case {
        bool colorTarget;
        uint8_t colorSize;
        uint32_t highlight;
        uint32_t value;
        std::vector<float> color;
    } cases[] = {
        {true, 3, 0, 0xFF000080, {1.0f, 0.0f, 0.0f, 128 / 255.0f}},
        {true, 2, 0, 0xF801, {1.0f, 0.0f, 0.0f, 1.0f}},
        {true, 2, 0x00FF00FF, 0xF801, {0.0f, 1.0f, 0.0f, 1.0f}},
        {false, 2, 0, 0xFFFC, {1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        onePair({fill(pixels(0, 0, 320, 240), c.value)}, Rectangles);
        FramebufferPairParams p = pairParams();
        p.colorSize = c.colorSize;
        // Without a colour target the pair has only depth to clear, so the same kind of fill
        // becomes a depth clear.
        if (!c.colorTarget) p.targets.colorTarget = nullptr;
        p.drawCallBudget = nullptr;
        // The highlight is set after onePair, which replaces the draw calls.
        workload.drawCalls[0].highlightColor = c.highlight;
        draw(p);
        if (c.colorTarget) {
            EXPECT_EQ(list->lastClearColor, c.color);
        } else {
            EXPECT_EQ(list->with("clear"), std::vector<std::string>{"clearDepth whole"});
            EXPECT_NEAR(list->lastClearDepth, c.color[0], 1e-6f);
        }
    }
}

// The debugger's settings on a frame of two pairs (draws 0-2, then 3-4): each recorded draw
// carries its highlight into its render indices, and no draw past the cut-off gets a command.
TEST_F(FramebufferRendererTest, DebuggerHighlightsReachTheRenderIndicesAndNothingFollowsTheCutOff) {
    onePair({drawCall(ZUpdate), drawCall(ZUpdate), drawCall(ZUpdate)});
    // The second pair starts as a copy of the first and then gets draws 3 and 4, so the numbering
    // runs on through the frame.
    workload.pairs.push_back(workload.pairs[0]);
    workload.pairs[1].projections[0].drawCalls = {3, 4};
    workload.drawCalls.push_back(drawCall(ZUpdate));
    workload.drawCalls.push_back(fill(pixels(0, 0, 320, 240), 0x12345678));
    // The cut-off and the highlights go by drawIndex, which onePair does not fill in.
    for (uint32_t i = 0; i < workload.drawCalls.size(); i++) workload.drawCalls[i].drawIndex = i;
    // A list shorter than the frame: draw 4 has no highlight.
    const std::vector<uint32_t> highlights = {0, 0xFF00FF80, 0, 0x40404080};
    // applyDebuggerView changes the workload it is given, so each case starts again from this
    // copy; otherwise the cut-off of one case would carry into the next.
    const FramebufferWorkloadInput recorded = workload;
    struct Case {
        int32_t viewDrawCall;
        size_t commands;
    } cases[] = {{-1, 5}, {0, 1}, {2, 3}, {3, 4}, {5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewDrawCall);
        Workload frame;
        frame.drawCallHighlights = highlights;
        frame.debuggerView.viewDrawCall = c.viewDrawCall;
        workload = recorded;
        applyDebuggerView(frame, workload);
        record({pairParams(0), pairParams(1)});
        ASSERT_EQ(renderer->commands().size(), c.commands);
        ASSERT_EQ(renderer->renderIndices().size(), c.commands);
        for (uint32_t n = 0; n < c.commands; n++) {
            const RenderIndices& indices = renderer->renderIndices()[n];
            // No draw is skipped before the cut-off, so a command's position equals its draw
            // number, and the highlight can be looked up by it.
            EXPECT_EQ(indices.instanceIndex, n);
            EXPECT_EQ(indices.highlightColor, n < highlights.size() ? highlights[n] : 0u);
        }
    }
    // The highlight replaces the fill's own colour.
    Workload frame;
    // Only draw 4, the fill, is highlighted, with opaque green. Its own value 0x12345678 must not
    // show in the clear colour.
    frame.drawCallHighlights = {0, 0, 0, 0, 0x00FF00FF};
    workload = recorded;
    applyDebuggerView(frame, workload);
    record({pairParams(0), pairParams(1)});
    ASSERT_EQ(renderer->commands().size(), 5u);
    EXPECT_EQ(renderer->commands()[4].type, DrawCommandType::Clear);
    EXPECT_EQ(std::vector<float>(renderer->commands()[4].clearColor, renderer->commands()[4].clearColor + 4),
              (std::vector<float>{0.0f, 1.0f, 0.0f, 1.0f}));
}

// The image the present shows for the debugger: the chosen pair's colour or depth image.
TEST(DebuggerTargetView, FollowsTheViewedPairAndIgnoresOneOutsideTheWorkload) {
    Workload frame;
    frame.framebufferPairs.resize(2);
    frame.framebufferPairs[0].colorAddress = 0x100000;
    frame.framebufferPairs[0].depthAddress = 0x200000;
    frame.framebufferPairs[1].colorAddress = 0x300000;
    frame.framebufferPairs[1].depthAddress = 0x400000;
    // The count is kept apart from the vector's size, so both have to be set.
    frame.framebufferPairCount = 2;
    struct Case {
        int32_t pair;
        bool depth;
        bool active;
        // The active cases are 0 and 1. Index 2 equals the pair count and so is the first one
        // outside, and -1 means nothing is viewed.
        uint32_t address;
    } cases[] = {{-1, false, false, 0}, {0, false, true, 0x100000}, {1, true, true, 0x400000}, {2, false, false, 0}};
    // The depth target the pairs drew into goes with a depth view only.
    RenderTarget drawn(0, RenderTarget::Depth, vlarn::RenderMultisampling(), false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pair);
        frame.debuggerView.viewFramebuffer = c.pair;
        frame.debuggerView.viewDepth = c.depth;
        const DebuggerTargetView view = debuggerTargetView(frame, &drawn);
        EXPECT_EQ(view.active, c.active);
        // For an inactive view the other fields carry no meaning and are not compared.
        if (!c.active) continue;
        EXPECT_EQ(view.address, c.address);
        EXPECT_EQ(view.depth, c.depth);
        // A colour view must leave drawnDepth null even though a depth target was passed in.
        EXPECT_EQ(view.drawnDepth, c.depth ? &drawn : nullptr);
    }
}

TEST_F(FramebufferRendererTest, DecalThenDepthWriteSwitchesToDepthReadWithSetAAndBackWithSetB) {
    // The first and last draws write depth and need the normal framebuffer with set B. The two
    // decal draws only read it, so they use the depth-read framebuffer with set A, where the
    // shader can sample the depth.
    onePair({drawCall(ZUpdate | ZCompare), drawCall(ZDecal | ZCompare), drawCall(ZDecal), drawCall(ZUpdate)});
    // The sets are bound through the uber shader's layout, which a device of layouts makes.
    struct LayoutDevice : FakeDevice {
        std::unique_ptr<vlarn::RenderPipelineLayout> createPipelineLayout(
            const vlarn::RenderPipelineLayoutDescription&) override {
            return std::make_unique<FakePipelineLayout>();
        }
    } layouts;
    RasterShaderCache cache(1, 1);
    ::testing::internal::CaptureStderr();
    cache.setup(&layouts, vlarn::RenderShaderFormat::SPIRV, &library, makeMultisampling(1, false));
    // The pipelines must be finished before drawing, since the uber shader is what the pair is
    // forced to use.
    cache.uberShader()->waitForPipelines();
    ::testing::internal::GetCapturedStderr();
    FramebufferPairParams p = pairParams();
    p.rasterShaderCache = &cache;
    p.forceUberShaders = true;
    draw(p);
    // Scissor and pipeline calls are left out, so the comparison is about the order of
    // framebuffer, set and draw alone.
    std::vector<std::string> switches;
    for (const std::string& call : list->calls) {
        if (call.rfind("framebuffer", 0) == 0 || call.rfind("set3", 0) == 0 || call.rfind("drawIndexed", 0) == 0) {
            switches.push_back(call);
        }
    }
    // State changes only where it differs from the draw before: the second decal draw follows the
    // first directly, and the framebuffer is always switched before its set is bound.
    EXPECT_EQ(switches, (std::vector<std::string>{"framebuffer normal", "set3 B", "drawIndexed 3 0",
                                                  "framebuffer depthRead", "set3 A", "drawIndexed 3 0",
                                                  "drawIndexed 3 0", "framebuffer normal", "set3 B",
                                                  "drawIndexed 3 0"}));
}

TEST_F(FramebufferRendererTest, WithoutTheUberShadersLayoutNoDescriptorSetIsBound) {
    // No raster shaders (a rig with the built-in shaders only): the fills still clear.
    onePair({fill(pixels(0, 0, 320, 240), 0x11223344), fill(pixels(0, 0, 16, 16), 0x55667788)}, Rectangles);
    draw(pairParams());
    EXPECT_EQ(list->with("clear").size(), 2u);
    EXPECT_TRUE(list->with("set3").empty());
    // Triangle draws with depth reads are tried too, since they are the ones that would ask for
    // sets A and B. Without a layout to bind them through, the binding must be skipped.
    onePair({drawCall(ZUpdate | ZCompare), drawCall(ZDecal | ZCompare)});
    draw(pairParams());
    EXPECT_TRUE(list->with("set3").empty());
}

TEST_F(FramebufferRendererTest, VertexTestZBlockAccumulatesIndexCountAndDrawsFromItsIndices) {
    // The block opens with a call of kind 1, which names the vertex to test, and closes with one
    // of kind 2. The two draws between them belong to the block; the last one does not.
    PairDrawCall start = drawCall(ZUpdate, 0, 30);
    start.kind = 1;
    start.testZVertex = 5;
    PairDrawCall end = drawCall(ZUpdate);
    end.kind = 2;
    onePair({start, drawCall(ZUpdate, 2, 60), drawCall(ZUpdate, 1, 90), end, drawCall(ZUpdate, 1, 120)});
    draw(pairParams());
    const std::vector<DrawCommand>& commands = renderer->commands();
    ASSERT_EQ(commands.size(), 5u);
    EXPECT_EQ(commands[0].type, DrawCommandType::VertexTestZ);
    EXPECT_EQ(commands[0].testZ.vertexIndex, 5u);
    // The source starts three indices after the opening call's own first index, 30 + 3 = 33. The
    // count is gathered from the draws inside: two triangles and one make 3 * 3 = 9 indices.
    EXPECT_EQ(commands[0].testZ.srcIndexStart, 33u);
    EXPECT_EQ(commands[0].testZ.dstIndexStart, 0u);
    EXPECT_EQ(commands[0].testZ.indexCount, 9u);
    // Inside the block a draw reads from the tested indices, so its own firstFaceIndex (60 and 90)
    // is replaced by its place there: 0, then 6 after the first draw's two triangles.
    EXPECT_EQ(commands[1].firstIndex, 0u);
    EXPECT_EQ(commands[2].firstIndex, 6u);
    EXPECT_TRUE(commands[1].flags & DrawCommand::UseTestZIndices);
    // The closing call leaves a command that draws nothing, which keeps commands and draw calls in
    // step. After it the draw goes back to its own face index, 120.
    EXPECT_EQ(commands[3].type, DrawCommandType::None);
    EXPECT_EQ(commands[4].firstIndex, 120u);
    EXPECT_FALSE(commands[4].flags & DrawCommand::UseTestZIndices);
    // One dispatch serves the whole block, however many draws it holds.
    EXPECT_EQ(list->with("dispatch").size(), 1u);
    EXPECT_EQ(list->with("drawIndexed"), (std::vector<std::string>{"drawIndexed 6 0", "drawIndexed 3 6",
                                                                  "drawIndexed 3 120"}));
}

TEST_F(FramebufferRendererTest, VertexTestZPictureOffsetFollowsTheProjectionsOriginAndWeight) {
    // A 320-pixel game on a 1280-pixel target, 2 target pixels per console pixel down: the 4:3
    // picture is 640 wide with 320 to spare on each side, unless the projection spans the target.
    PairDrawCall start = drawCall(ZUpdate);
    start.kind = 1;
    onePair({start});
    FramebufferPairParams params = pairParams();
    params.nativeWidth = 320;
    params.targetWidth = 1280;
    params.resolutionScale[0] = 4.0f;
    // The spare width is 1280 - 640 = 640 and the origin, out of 1024, picks the share of it on
    // the left: 512 gives 320. The weight blends from the centred offset 320 to that value, so
    // origin 1024 at weight 0.5 gives 320 + 0.5 * (640 - 320) = 480. With NoOrigin the picture
    // spans the target, so there is no offset and the scale is the full 4.
    const struct {
        uint16_t origin;
        float weight, offset, scale;
    } cases[] = {{0, 1.0f, 0.0f, 2.0f},      {512, 1.0f, 320.0f, 2.0f},    {1024, 1.0f, 640.0f, 2.0f},
                 {0, 0.0f, 320.0f, 2.0f},    {1024, 0.5f, 480.0f, 2.0f},   {NoOrigin, 1.0f, 0.0f, 4.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.origin) + " at weight " + std::to_string(c.weight));
        workload.viewports[0].origin = c.origin;
        params.originWeight = c.weight;
        draw(params);
        ASSERT_EQ(renderer->commands().size(), 1u);
        EXPECT_NEAR(renderer->commands()[0].testZ.pictureOffset, c.offset, 1e-3);
        EXPECT_FLOAT_EQ(renderer->commands()[0].testZ.resolutionScale[0], c.scale);
    }
}

TEST_F(FramebufferRendererTest, VertexTestZPassFollowsTheDepthTargetsSampleCount) {
    // Two separate fake pipelines replace the library's, so that the test can tell by address
    // which one was bound.
    library.rspVertexTestZPipeline = std::make_unique<FakePipeline>();
    library.rspVertexTestZMSPipeline = std::make_unique<FakePipeline>();
    PairDrawCall start = drawCall(ZUpdate);
    start.kind = 1;
    onePair({start});
    for (uint32_t samples : {1u, 4u}) {
        SCOPED_TRACE(samples);
        // Only the sample count field is changed, without setting the depth target up again, since
        // the choice of pipeline reads just that.
        depth.multisampling.sampleCount = samples;
        draw(pairParams());
        const vlarn::RenderPipeline* expected =
            samples < 2 ? library.rspVertexTestZPipeline.get() : library.rspVertexTestZMSPipeline.get();
        const FakeCommand* pipeline = nullptr;
        // draw() does not clear this list, so it still holds the first case's commands in the
        // second. Keeping the last pipeline found picks the one from the newest draw.
        for (const FakeCommand& c : list->commands) {
            if (c.kind == FakeCommand::Kind::SetPipeline && c.object != nullptr) pipeline = &c;
        }
        ASSERT_NE(pipeline, nullptr);
        EXPECT_EQ(pipeline->object, expected);
    }
}

// There are three ways to draw nothing: a scissor whose left and right are both 100, a call with
// no triangles, and a fill rectangle of no width.
TEST_F(FramebufferRendererTest, EmptyScissorsAndZeroTrianglesDrawNothing) {
    PairDrawCall emptyScissor = drawCall(ZUpdate);
    emptyScissor.scissor = pixels(100, 50, 100, 80);
    onePair({emptyScissor, drawCall(ZUpdate, 0), fill(pixels(10, 10, 10, 20), 0xFFFFFFFF)});
    draw(pairParams());
    EXPECT_TRUE(list->with("draw").empty());
    EXPECT_TRUE(list->with("clear").empty());

    onePair({drawCall(ZUpdate, 4)});
    FramebufferPairParams p = pairParams();
    // With real triangles in place, the flag alone must keep the draws away.
    p.suppressGeometry = true;
    draw(p);
    EXPECT_TRUE(list->with("draw").empty());
}

TEST_F(FramebufferRendererTest, ProjectionDrawsTakeConsolePixelsOntoTheTarget) {
    struct Case {
        float resolutionScaleX;
        uint32_t targetWidth;
        bool fullViewport;
        float squeeze;
    };
    // 4:3 and a 16:9 target of the same height; a whole-screen viewport is stretched, a quarter
    // viewport keeps the 4:3 picture squeezed into the middle.
    const Case cases[] = {{2.0f, 640, true, 1.0f},
                          {2.0f, 640, false, 1.0f},
                          {8.0f / 3.0f, 853, true, 1.0f},
                          {8.0f / 3.0f, 853, false, 0.75f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targetWidth + c.fullViewport);
        ViewportRecord& v = workload.viewports[0].viewport;
        v.scale = {c.fullViewport ? 160.0f : 80.0f, c.fullViewport ? 120.0f : 60.0f, 0.0f, 0.0f};
        // Translate equal to scale puts the viewport's corner at the screen's origin: 80 plus or
        // minus 80 covers columns 0 to 160, a quarter of the screen.
        v.translate = v.scale;
        onePair({drawCall(ZUpdate)});
        FramebufferPairParams p = pairParams();
        p.resolutionScale[0] = c.resolutionScaleX;
        p.targetWidth = c.targetWidth;
        record({p});
        ASSERT_EQ(renderer->commands().size(), 1u);
        const DrawCommand& command = renderer->commands()[0];
        // The width comes from the scale, 8/3 * 320 = 853.33, not from the rounded target width of
        // 853, as the expected half pixel does.
        const float w = c.resolutionScaleX * 320.0f, h = 480.0f;
        auto placed = [&](float x, float y) {
            // The command's scale and offset take console pixels to clip space, which runs from -1
            // to 1 with y pointing up.
            return std::pair(x * command.screenScale[0] + command.screenOffset[0],
                             y * command.screenScale[1] + command.screenOffset[1]);
        };
        // The console screen's corners, moved by half a target pixel.
        const auto [left, top] = placed(0.0f, 0.0f);
        const auto [right, bottom] = placed(320.0f, 240.0f);
        // Clip space is 2 units wide, so half a target pixel is 1 / w. In the squeezed case the
        // picture covers -0.75 to 0.75, which is 4:3 divided by 16:9.
        EXPECT_NEAR(left, -c.squeeze + 1.0f / w, 1e-6f);
        EXPECT_NEAR(right, c.squeeze + 1.0f / w, 1e-6f);
        EXPECT_NEAR(top, 1.0f - 1.0f / h, 1e-6f);
        EXPECT_NEAR(bottom, -1.0f - 1.0f / h, 1e-6f);
    }
}

TEST_F(FramebufferRendererTest, ForceUberShadersMakesNoLookup) {
    RasterShaderCache cache(1, 1);
    test::FakePipeline* built = nullptr;
    // The fake builder remembers the pipeline it made, so a command's pipeline can be compared
    // with it by address.
    cache.setBuilderForTesting([&built](const RenderParams& params) {
        auto shader = std::make_shared<RasterShader>(params);
        shader->pipeline = std::make_unique<test::FakePipeline>();
        built = static_cast<test::FakePipeline*>(shader->pipeline.get());
        return shader;
    });
    // The capability is switched on before setup, so that the cache sees it when it decides what
    // it may build.
    device.capabilities.specializedShaders = true;
    ::testing::internal::CaptureStderr();
    cache.setup(&device, vlarn::RenderShaderFormat::SPIRV, &library, makeMultisampling(1, false));
    cache.uberShader()->waitForPipelines();
    ::testing::internal::GetCapturedStderr();
    const PairDrawCall call = drawCall(ZUpdate);
    cache.submit(call.params);
    // Submitting only asks for the shader, and it is built in the background. Recording before it
    // is ready would not find it, and the first comparison would fail, so the test polls the
    // lookup first.
    ASSERT_TRUE(velkor::test::eventually([&] { return cache.lookup(call.params) != nullptr; }))
        << "the specialised shader was never built";
    onePair({call});
    FramebufferPairParams p = pairParams();
    p.rasterShaderCache = &cache;
    record({p});
    // The lookup goes by the draw's parameters, and the pair uses the same call that was
    // submitted, so the specialised pipeline is found.
    EXPECT_EQ(renderer->commands()[0].pipeline, built);
    p.forceUberShaders = true;
    record({p});
    EXPECT_NE(renderer->commands()[0].pipeline, built);
}

TEST_F(FramebufferRendererTest, FrameWithoutDrawCallsStillUploadsItsFrameParams) {
    // No pair is recorded, so the only thing left to upload is what the frame itself needs. The
    // noise strength is the 1.0 that record passes to resetFrame.
    record({});
    renderer->submitFrame(&worker, workload.buffers);
    renderer->recordUploads(&worker, {});
    renderer->waitForUploads();
    EXPECT_GE(device.log.count("copyBufferRegion"), 1u);
    EXPECT_EQ(renderer->frameParams().ditherNoiseStrength, 1.0f);
}

/// A table of `count` slots, each with a texture of its own.
void fillTable(FakeDevice& device, TextureTable& table, uint32_t count) {
    // The count is a total, not an increment: a second call with a larger count adds just the
    // missing slots. The key is 0x1000 plus the slot number, which lets tests address slot 3 as
    // 0x1003.
    while (table.textures.size() < count) {
        auto texture = std::make_unique<Texture>();
        texture->texture = device.createTexture(vlarn::RenderTextureDescription::Texture2D(4, 4, 1,
                                                                                           vlarn::RenderFormat::R8G8B8A8_UNORM));
        texture->width = texture->height = 4;
        table.add(0x1000 + table.textures.size(), 1, std::move(texture));
    }
}

class TextureDescriptorTest : public FramebufferRendererTest {
protected:
    void SetUp() override {
        FramebufferRendererTest::SetUp();
        // The fake device's own capability is overridden, so these tests take the path with one
        // large texture array.
        renderer->setDescriptorIndexingForTesting(true);
    }
    void frame() { frame(table); }
    void frame(const TextureTable& source) {
        // The order matters: the table's slots are taken over first, then the frame is reset, then
        // framebuffer tiles get slots after the table's, and the submission writes the descriptors
        // for both.
        renderer->copyTextureTable(source);
        renderer->resetFrame(&worker, false, 1.0f, vlarn::RenderMultisampling());
        if (!tileSources.empty()) {
            tiles.assign(tileSources.size(), GPUTile{});
            renderer->resolveGPUTiles(tileSources.data(), uint32_t(tileSources.size()), tiles.data(), &manager,
                                      nullptr, 1);
        }
        renderer->submitFrame(&worker, workload.buffers);
        // The upload thread reads the frame's buffers until it is idle; the next frame rewrites them.
        renderer->waitForUploads();
    }
    FakeDescriptorSet::Binding slot(uint32_t index) {
        // Array elements follow the binding gTextures, so slot n is found at gTextures + n.
        return static_cast<FakeDescriptorSet*>(renderer->textureSet()->descriptorSet.get())
            ->binding(renderer->textureSet()->gTextures + index);
    }
    /// A framebuffer tile copy with its own texture.
    GPUTileSource tileCopy(uint64_t id) {
        // The record is placed in the map by hand under its own id. The lookup compares the stored
        // id with the key, so both have to agree.
        TileCopy& copy = manager.tileCopies[id];
        copy.id = id;
        copy.width = copy.allocatedWidth = 64;
        copy.height = copy.allocatedHeight = 32;
        copy.texture = device.createTexture(vlarn::RenderTextureDescription::Texture2D(64, 32, 1,
                                                                                      vlarn::RenderFormat::R8G8B8A8_UNORM));
        GPUTileSource source;
        source.valid = source.framebufferTile = true;
        source.tileCopyId = id;
        // The tile is 32 by 32 while the copy's texture is 64 by 32, so the two axes get different
        // scales.
        source.width = 32;
        source.height = 32;
        source.framebufferCode = 2;
        return source;
    }

    std::unique_ptr<TextureTable> tablePointer = std::make_unique<TextureTable>();
    TextureTable& table = *tablePointer;
    FramebufferManager manager;
    std::vector<GPUTileSource> tileSources;
    std::vector<GPUTile> tiles;
};

// A frame writes only descriptors that differ from what the set already holds: ten at first, none
// when nothing changed, one after a replacement.
TEST_F(TextureDescriptorTest, SteadyFrameWritesNothingAndAChangedSlotExactlyThatSlot) {
    fillTable(device, table, 10);
    frame();
    EXPECT_EQ(renderer->textureDescriptorWrites(), 10u);
    frame();
    EXPECT_EQ(renderer->textureDescriptorWrites(), 0u);

    auto texture = std::make_unique<Texture>();
    texture->texture = device.createTexture(vlarn::RenderTextureDescription::Texture2D(8, 8, 1,
                                                                                       vlarn::RenderFormat::R8G8B8A8_UNORM));
    Texture replacement;
    // The table refers to the replacement without owning it, so the object lives in the test and
    // must stay in place while the table uses it.
    replacement.texture = std::move(texture->texture);
    table.replace(0x1003, &replacement, false, false);
    frame();
    EXPECT_EQ(renderer->textureDescriptorWrites(), 1u);
    EXPECT_EQ(slot(3).texture, replacement.texture.get());
    EXPECT_EQ(slot(3).layout, vlarn::RenderTextureLayout::SHADER_READ);

    // Turning replacements off writes the game's texture back, though the table did not change.
    table.replacementsEnabled = false;
    frame();
    EXPECT_EQ(slot(3).texture, table.textures[3]->texture.get());
    // The table is a member of the fixture and outlives the local replacement, so the pointer is
    // cleared before that object goes away.
    table.replacements[3] = nullptr;
}

// One slot more than those in use must fit. The capacities match (slots + 1) * 3 / 2 rounded down:
// 10 slots give 16 and 16 slots give 25. From 10 to 15 the 16 entries still suffice, and at 16
// slots 17 are needed, so the set is remade.
TEST_F(TextureDescriptorTest, TextureSetIsRemadeOnlyBelowSlotsPlusOne) {
    struct Case {
        uint32_t first, second;
        uint32_t firstCapacity, secondCapacity;
        bool remade;
    } cases[] = {
        {0, 0, 1, 1, false},
        {10, 11, 16, 16, false},
        {10, 15, 16, 16, false},
        {10, 16, 16, 25, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " to " << c.second);
        TextureTable fresh;
        // A new renderer for each case starts without a texture set, so the first capacity comes
        // from this case alone.
        renderer = std::make_unique<FramebufferRenderer>(&worker, &library);
        renderer->setDescriptorIndexingForTesting(true);
        fillTable(device, fresh, c.first);
        frame(fresh);
        EXPECT_EQ(renderer->textureSetCapacity(), c.firstCapacity);
        const TextureArrayDescriptorSet* before = renderer->textureSet();
        fillTable(device, fresh, c.second);
        frame(fresh);
        EXPECT_EQ(renderer->textureSetCapacity(), c.secondCapacity);
        EXPECT_EQ(renderer->textureSet() != before, c.remade);
        // A remade set starts empty, so the slots that were already there have to be written again
        // along with the new ones.
        for (uint32_t i = 0; i < c.second; i++) EXPECT_EQ(slot(i).texture, fresh.textures[i]->texture.get()) << i;
    }
}

TEST_F(TextureDescriptorTest, FramebufferTileTakesASlotForOneFrame) {
    fillTable(device, table, 4);
    tileSources = {tileCopy(7)};
    TileCopy& copy = manager.tileCopies[7];
    // These three fields differ from their defaults on one axis each, so a mix-up between the axes
    // would show.
    copy.ulScaleT = false;
    copy.texelShift[0] = 3;
    copy.texelMask[1] = 0x3F;
    frame();
    // The table fills slots 0 to 3, so the tile takes the next one, 4.
    EXPECT_EQ(tiles[0].textureIndex, 4u);
    // The scale is the copy's size over the tile's: 64 / 32 = 2 across and 32 / 32 = 1 down.
    EXPECT_EQ(tiles[0].tcScale[0], 2.0f);
    EXPECT_EQ(tiles[0].tcScale[1], 1.0f);
    // The copy's flags pick per axis whether the corner scales; its shift and mask pass through.
    EXPECT_EQ(tiles[0].ulScale[0], 2.0f);
    EXPECT_EQ(tiles[0].ulScale[1], 1.0f);
    EXPECT_EQ(tiles[0].texelShift[0], 3u);
    EXPECT_EQ(tiles[0].texelShift[1], 0u);
    EXPECT_EQ(tiles[0].texelMask[0], ~0u);
    EXPECT_EQ(tiles[0].texelMask[1], 0x3Fu);
    // The source's code 2 arrives exclusive-or'd with 7 in the low five bits, so as 5.
    EXPECT_EQ(tiles[0].flags & 0x1Fu, 2u ^ 7u);
    EXPECT_EQ(slot(4).texture, manager.tileCopies[7].texture.get());

    // Next frame the cache fills that slot: its texture is written over the copy's.
    tileSources.clear();
    // The fifth texture takes slot 4, which the descriptor set still remembers as the copy's. A
    // renderer that tracked only table changes against table contents could leave the old texture
    // bound.
    fillTable(device, table, 5);
    frame();
    EXPECT_EQ(slot(4).texture, table.textures[4]->texture.get());
}

TEST_F(TextureDescriptorTest, SetRemadeForFramebufferTilesKeepsTheCacheTextures) {
    // The tiles' new slots outgrow the set while the table itself does not change.
    fillTable(device, table, 10);
    frame();
    // The seven tiles take slots 10 to 16, so 17 are in use and 18 are needed. The set of 16 is
    // too small, and the new one has 18 * 3 / 2 = 27 entries.
    for (uint64_t id = 1; id <= 7; id++) tileSources.push_back(tileCopy(id));
    frame();
    EXPECT_EQ(renderer->textureSetCapacity(), 27u);
    // The table's version has not moved, so these ten are written only because the set itself is
    // new.
    for (uint32_t i = 0; i < 10; i++) EXPECT_EQ(slot(i).texture, table.textures[i]->texture.get()) << i;
    EXPECT_EQ(slot(16).texture, manager.tileCopies[7].texture.get());
}

TEST_F(TextureDescriptorTest, FramebufferTileWithoutItsCopyKeepsItsValues) {
    fillTable(device, table, 2);
    GPUTileSource present = tileCopy(3);
    // Copying a valid source means that the id is the one thing wrong with it, so no other check
    // can explain the result.
    GPUTileSource missing = present;
    missing.tileCopyId = 99;
    tileSources = {missing};
    // A copy stored under another id than its key is no match either.
    manager.tileCopies[5].id = 6;
    GPUTileSource misfiled = present;
    misfiled.tileCopyId = 5;
    tileSources.push_back(misfiled);
    tiles.assign(2, GPUTile{});
    // 77 is a value that no slot here would have, so it shows whether the tile was touched.
    tiles[0].textureIndex = tiles[1].textureIndex = 77;
    renderer->copyTextureTable(table);
    renderer->resolveGPUTiles(tileSources.data(), 2, tiles.data(), &manager, nullptr, 1);
    EXPECT_EQ(tiles[0].textureIndex, 77u);
    EXPECT_EQ(tiles[1].textureIndex, 77u);
}

/// The path without descriptor indexing: the TMEM pool and the per-draw tile sets.
class TileSetTest : public TextureDescriptorTest {
protected:
    void SetUp() override {
        // This calls the grandparent's SetUp, because the parent's would turn descriptor indexing
        // on.
        FramebufferRendererTest::SetUp();
        renderer->setDescriptorIndexingForTesting(false);
    }
    /// A slot whose texture lives only as raw TMEM bytes, each byte `value`.
    void addRawSlot(uint32_t size, uint8_t value) {
        auto texture = std::make_unique<Texture>();
        // The texture object has bytes but no device texture, and that marks the slot as raw. Its
        // key starts from 0x9000, so it cannot meet the keys that fillTable gives.
        texture->bytesTMEM.assign(size, value);
        table.add(0x9000 + table.textures.size(), 1, std::move(texture));
    }
    void submit(const std::vector<GPUTile>& gpuTiles) {
        renderer->copyTextureTable(table);
        renderer->resetFrame(&worker, false, 1.0f, vlarn::RenderMultisampling());
        // Pair 0 is always recorded, so a test must call onePair before this, even with no draw
        // calls.
        renderer->recordFramebufferPair(&worker, pairParams());
        FrameTileRecords records;
        records.gpuTiles = gpuTiles.data();
        records.gpuTileCount = uint32_t(gpuTiles.size());
        renderer->submitFrame(&worker, workload.buffers, records);
        renderer->recordUploads(&worker, {});
        renderer->waitForUploads();
    }
};

TEST_F(TileSetTest, RawTMEMSlotsGoToThePoolInRunsOfDirtySlots) {
    // Raw slots 1, 2, 12 and 30; the others have decoded textures and stay out of the pool.
    fillTable(device, table, 1);
    // One slot in the pool is 4096 bytes. The 100-byte texture shows that the rest of its slot is
    // zero, and the 5000-byte one that the surplus is cut off instead of running into slot 3.
    addRawSlot(100, 0xAB);
    addRawSlot(5000, 0xCD);
    fillTable(device, table, 12);
    addRawSlot(8, 0x12);
    fillTable(device, table, 30);
    addRawSlot(8, 0xEF);
    onePair({});
    submit({});
    // No pool buffer yet: everything up to the highest raw slot goes in one upload.
    EXPECT_EQ(renderer->tmemDirtyRuns(), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 31}}));
    const std::vector<uint8_t>& pool = renderer->tmemPool();
    // Slots 0 to 30 make 31, so the pool reaches up to the last raw slot, including the decoded
    // ones between, whose bytes stay zero.
    ASSERT_EQ(pool.size(), 31u * 4096);
    EXPECT_EQ(pool[4096 + 99], 0xAB);
    EXPECT_EQ(pool[4096 + 100], 0);
    EXPECT_EQ(pool[2 * 4096 + 4095], 0xCD);
    EXPECT_EQ(pool[30 * 4096 + 7], 0xEF);
    EXPECT_EQ(pool[3 * 4096], 0) << "a decoded slot is not copied";

    // Runs are half open. Slots 2 and 12 are near enough to be joined into 2 to 13, unchanged
    // slots included, while 1 and 30 stay separate. Slot 3 holds a decoded texture, so its change
    // causes no upload.
    struct Case {
        std::vector<uint32_t> changed;
        std::vector<std::pair<uint32_t, uint32_t>> runs;
    } cases[] = {
        {{1, 30}, {{1, 2}, {30, 31}}},
        {{2, 12}, {{2, 13}}},
        {{3}, {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.changed.size());
        // A change is announced in two places: the slot's version says which one, and changeCount
        // says that there is something to look for. Both have to move together.
        for (uint32_t slot : c.changed) table.versions[slot]++;
        if (!c.changed.empty()) table.changeCount++;
        submit({});
        EXPECT_EQ(renderer->tmemDirtyRuns(), c.runs);
    }
}

// Sets are shared by tile contents, not by draw. Calls a and b use tiles 0 and 1, while c uses 1
// and 2, so three commands need two sets.
TEST_F(TileSetTest, DrawsWithEqualTilesShareASetAndASteadyFrameRebindsNothing) {
    fillTable(device, table, 3);
    std::vector<GPUTile> gpuTiles(3, GPUTile{});
    for (uint32_t i = 0; i < 3; i++) gpuTiles[i].textureIndex = i;
    PairDrawCall a = drawCall(ZUpdate), b = drawCall(ZUpdate), c = drawCall(ZUpdate);
    a.firstTile = b.firstTile = 0;
    a.tileCount = b.tileCount = 2;
    gpuTiles[2].textureIndex = 2;
    c.firstTile = 1;
    c.tileCount = 2;
    onePair({a, b, c});
    submit(gpuTiles);
    EXPECT_EQ(renderer->commandTileSets(), (std::vector<uint32_t>{0, 0, 1}));
    EXPECT_EQ(renderer->tileSetCount(), 2u);
    auto* first = static_cast<FakeDescriptorSet*>(renderer->tileSet(0)->descriptorSet.get());
    EXPECT_EQ(first->binding(renderer->tileSet(0)->gTileTexture0).texture, table.textures[0]->texture.get());
    EXPECT_EQ(first->binding(renderer->tileSet(0)->gTileTexture1).texture, table.textures[1]->texture.get());
    auto* second = static_cast<FakeDescriptorSet*>(renderer->tileSet(1)->descriptorSet.get());
    // The tile texture bindings count from the draw's first tile, so binding 0 of the second set
    // is tile 1.
    EXPECT_EQ(second->binding(renderer->tileSet(1)->gTileTexture0).texture, table.textures[1]->texture.get());
    EXPECT_NE(second->binding(renderer->tileSet(1)->gTileTexture2).texture, nullptr) << "unused tiles get the dummy";
    // Two sets of eight tile textures are written in full, because unused entries must also hold a
    // texture.
    EXPECT_EQ(renderer->tileDescriptorWrites(), 16u);

    // The same tiles lead to the same sets with the same contents, so nothing is written again.
    submit(gpuTiles);
    EXPECT_EQ(renderer->tileDescriptorWrites(), 0u);
}

TEST_F(FramebufferRendererTest, PairConstantsCarryTheScaleAndTheConsolePixelSize) {
    onePair({drawCall(ZUpdate)});
    for (uint8_t size : {uint8_t(2), uint8_t(3)}) {
        SCOPED_TRACE(int(size));
        FramebufferPairParams p = pairParams();
        p.colorSize = size;
        p.horizontalMisalignment = 1.5f;
        record({p});
        FramebufferParams constants;
        vlarn::RenderBuffer* buffer = renderer->pairRecord(0).paramsBuffer.get();
        ASSERT_NE(buffer, nullptr);
        // The constants are copied out while the buffer is mapped, as the pointer is not to be
        // used after unmap.
        memcpy(&constants, buffer->map(), sizeof(constants));
        buffer->unmap();
        // The resolution is in console pixels: 640 and 480 divided by the scale of 2.
        EXPECT_EQ(constants.resolution[0], 320.0f);
        EXPECT_EQ(constants.resolution[1], 240.0f);
        EXPECT_EQ(constants.resolutionScale[0], 2.0f);
        EXPECT_EQ(constants.horizontalMisalignment, 1.5f);
        EXPECT_EQ(constants.colorSize, size) << "the raster draws dither by it";
    }
}

} // namespace
} // namespace QELD::test
