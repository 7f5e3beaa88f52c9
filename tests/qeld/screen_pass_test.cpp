// The video-interface screen pass on the recording backend: where the picture lands in the swap
// chain, which sampler and pipeline each filtering mode takes, when the descriptor set is re-made,
// and the pictures it must skip.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fake_render.h"
#include "qeld/screen_pass.h"
#include "qeld/shaderlib/descriptor_sets.h"
#include "qeld/shaderlib/shader_library.h"

namespace QELD::test {
namespace {

// One row of inputs to computeViewport with the placement expected from it. The viewport is an
// origin and a size while the scissor holds edges, so a viewport of x 160 and width 960 goes with
// a scissor right of 1120.
struct PlacementCase {
    const char* what;
    uint32_t width, height;
    float viWidth, viHeight;
    float scale;
    uint32_t resolution;
    bool useVISize;
    float aspect;
    vlarn::RenderViewport viewport;
    vlarn::RenderRect scissor;
};

TEST(VIScreenPass, ComputeViewportPillarBoxesAndLetterBoxesCentred) {
    // In the first row the picture is 4:3 and the height limits it: 720 * 4 / 3 = 960 wide,
    // leaving (1280 - 960) / 2 = 160 on each side. The odd width leaves (1001 - 640) / 2 = 180.5,
    // which becomes 181, so the origin stays on a whole pixel. In the 8:3 row the width limits
    // instead: 1280 * 3 / 8 = 480 high, with (720 - 480) / 2 = 120 above.
    const PlacementCase cases[] = {
        {"wider: pillar-box", 1280, 720, 320, 240, 1.0f, 1, false, 1.0f, {160, 0, 960, 720}, {160, 0, 1120, 720}},
        {"taller: letterbox", 640, 640, 320, 240, 1.0f, 1, false, 1.0f, {0, 80, 640, 480}, {0, 80, 640, 560}},
        {"same aspect", 640, 480, 320, 240, 1.0f, 1, false, 1.0f, {0, 0, 640, 480}, {0, 0, 640, 480}},
        {"odd width rounds", 1001, 480, 320, 240, 1.0f, 1, false, 1.0f, {181, 0, 640, 480}, {181, 0, 821, 480}},
        // The picture at a resolution scale fills the same rectangle.
        {"scale 2", 1280, 720, 320, 240, 2.0f, 1, false, 1.0f, {160, 0, 960, 720}, {160, 0, 1120, 720}},
        {"scale 4 over 2", 1280, 720, 320, 240, 4.0f, 2, false, 1.0f, {160, 0, 960, 720}, {160, 0, 1120, 720}},
        // The VI's own size: 640 x 240 at aspect factor 0.5 is 4:3 again; 640 x 240 at 1 is 8:3.
        {"VI size, 4:3", 1280, 720, 640, 240, 1.0f, 1, true, 0.5f, {160, 0, 960, 720}, {160, 0, 1120, 720}},
        {"VI size, 8:3", 1280, 720, 640, 240, 1.0f, 1, true, 1.0f, {0, 120, 1280, 480}, {0, 120, 1280, 600}},
    };
    for (const PlacementCase& c : cases) {
        VIState vi;
        vi.width = c.viWidth;
        vi.height = c.viHeight;
        vi.aspectFactor = c.aspect;
        // Both axes take the same scale, so it cancels out of the aspect ratio and the rectangle
        // must not move with it.
        const float scale[2] = {c.scale, c.scale};
        const VIScreenPass::Placement p =
            VIScreenPass::computeViewport(c.width, c.height, vi, scale, c.resolution, c.useVISize);
        EXPECT_TRUE(p.visible) << c.what;
        EXPECT_FLOAT_EQ(p.viewport.x, c.viewport.x) << c.what;
        EXPECT_FLOAT_EQ(p.viewport.y, c.viewport.y) << c.what;
        EXPECT_FLOAT_EQ(p.viewport.width, c.viewport.width) << c.what;
        EXPECT_FLOAT_EQ(p.viewport.height, c.viewport.height) << c.what;
        EXPECT_EQ(p.viewport.minDepth, 0.0f) << c.what;
        EXPECT_EQ(p.viewport.maxDepth, 1.0f) << c.what;
        EXPECT_EQ(p.scissor.left, c.scissor.left) << c.what;
        EXPECT_EQ(p.scissor.top, c.scissor.top) << c.what;
        EXPECT_EQ(p.scissor.right, c.scissor.right) << c.what;
        EXPECT_EQ(p.scissor.bottom, c.scissor.bottom) << c.what;
    }
}

TEST(VIScreenPass, ZeroAreaPictureVIAreaOrSwapChainIsNotVisible) {
    // NaN compares false with everything, so a zero-area test written as "size <= 0" would let it
    // through as visible.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        uint32_t width, height;
        float viWidth, viHeight, scale;
        bool useVISize;
    } cases[] = {
        {"0x0 swap chain", 0, 0, 320, 240, 1.0f, false},
        {"0-high swap chain", 640, 0, 320, 240, 1.0f, false},
        {"empty VI area", 640, 480, 0, 0, 1.0f, false},
        {"empty VI area, VI size", 640, 480, 0, 0, 1.0f, true},
        {"zero picture scale", 640, 480, 320, 240, 0.0f, false},
        {"NaN picture scale", 640, 480, 320, 240, nan, false},
    };
    for (const Case& c : cases) {
        VIState vi;
        vi.width = c.viWidth;
        vi.height = c.viHeight;
        const float scale[2] = {c.scale, c.scale};
        const VIScreenPass::Placement p = VIScreenPass::computeViewport(c.width, c.height, vi, scale, 1, c.useVISize);
        EXPECT_FALSE(p.visible) << c.what;
        // A hidden placement must still hold numbers. An empty area invites 0 / 0 in the aspect
        // ratio, and the NaN from it would spread into the viewport.
        EXPECT_FALSE(std::isnan(p.viewport.x) || std::isnan(p.viewport.width)) << c.what;
    }
}

// Adds nothing to the base class. The tests tell samplers apart by address alone, so each one only
// has to be a distinct object.
class CountingSampler : public vlarn::RenderSampler {};

/// Also records the graphics state the screen pass sets.
class GraphicsCommandList : public FakeCommandList {
public:
    using FakeCommandList::FakeCommandList;
    // This setter and those below keep just the last value given, so a check reads the state left
    // by the latest draw. A list reused for several draws still holds the earlier state if a later
    // draw sets nothing.
    void setPipeline(const vlarn::RenderPipeline* p) override { pipeline = p; }
    void setGraphicsPipelineLayout(const vlarn::RenderPipelineLayout* l) override { layout = l; }
    void setGraphicsDescriptorSet(vlarn::RenderDescriptorSet* s, uint32_t) override { set = s; }
    void setGraphicsPushConstants(uint32_t, const void* data, uint32_t offset, uint32_t size) override {
        // The size must be that of the whole block before it is copied, or memcpy could run past
        // constants. ASSERT_EQ returns from this function on a mismatch, so constants then keeps
        // its former contents.
        ASSERT_EQ(size, sizeof(VideoInterfaceCB));
        memcpy(&constants, static_cast<const uint8_t*>(data) + offset, size);
    }
    // Only the first viewport is kept, and the count is ignored.
    void setViewports(const vlarn::RenderViewport* v, uint32_t) override { viewport = *v; }
    void setScissors(const vlarn::RenderRect* r, uint32_t) override { scissor = *r; }
    // Counting the draws lets a test prove that a skipped picture recorded none, which the last
    // vertex count alone could not show.
    void drawInstanced(uint32_t vertices, uint32_t instances, uint32_t, uint32_t) override {
        draws++;
        lastVertices = vertices;
        lastInstances = instances;
    }

    // These pointers own nothing: they point into the rig's library and the holder's descriptor
    // set, and are null until a draw sets them.
    const vlarn::RenderPipeline* pipeline = nullptr;
    const vlarn::RenderPipelineLayout* layout = nullptr;
    vlarn::RenderDescriptorSet* set = nullptr;
    VideoInterfaceCB constants;
    vlarn::RenderViewport viewport;
    vlarn::RenderRect scissor;
    uint32_t draws = 0, lastVertices = 0, lastInstances = 0;
};

// Everything one draw needs, set up as a 320 x 240 picture at scale 2 on a 640 x 480 swap chain.
// The member order matters: swapChain and list take the addresses of members declared before them,
// which are built first and destroyed last.
struct ScreenPassRig {
    FakeLog log;
    FakeDevice device;
    FakeWindowSize window;
    FakeSwapChain swapChain{&log, &window, nullptr};
    ShaderLibrary library{false, false};
    FakeTexture source;
    GraphicsCommandList list{&log};
    ScreenPassParams params;

    ScreenPassRig() {
        // Each sampler is a separate object, so comparing pointers shows which one a filtering
        // mode picked.
        library.nearestSamplers.borderBorder = std::make_unique<CountingSampler>();
        library.linearSamplers.borderBorder = std::make_unique<CountingSampler>();
        library.pointSampler = std::make_unique<CountingSampler>();
        library.screenLinearSampler = std::make_unique<CountingSampler>();
        // The list holds the addresses of the library's owning pointers, so the assignment below
        // fills the library itself. Each pipeline gets its own object for the same pointer
        // comparison.
        for (auto* pipeline : {&library.videoInterfaceNearestPipeline, &library.videoInterfaceLinearPipeline,
                               &library.videoInterfacePixelScalingPipeline, &library.videoInterfaceDepthPipeline}) {
            *pipeline = std::make_unique<FakePipeline>();
        }
        for (auto* layout : {&library.videoInterfaceNearestLayout, &library.videoInterfaceLinearLayout,
                             &library.videoInterfacePixelScalingLayout, &library.videoInterfaceDepthLayout}) {
            *layout = std::make_unique<FakePipelineLayout>();
        }
        window.width = 640;
        window.height = 480;
        // The window's size has to be set first, as the swap chain takes its own size from it
        // here.
        swapChain.resize();
        params.device = &device;
        params.swapChain = &swapChain;
        params.shaderLibrary = &library;
        params.texture = &source;
        params.textureWidth = 640;
        params.textureHeight = 480;
        // 320 x 240 at scale 2 gives 640 x 480, exactly the texture size above.
        params.resolutionScale[0] = params.resolutionScale[1] = 2.0f;
        // 320 x 240 visible, gamma on.
        params.vi.status = 0x3 | 0x8;
        params.vi.width = 320;
        // The start is in the high half and the end in the low half: 748 - 108 = 640 across. The x
        // scale of 512 is half a step of 1024, which brings it to 320 visible pixels.
        params.vi.horizontalVideo = (108u << 16) | 748u;
        params.vi.verticalVideo = (37u << 16) | 511u;
        params.vi.xScaleRegister = 512;
        params.vi.yScaleRegister = 1024;
        params.hasSource = true;
    }
};

TEST(VIScreenPass, EachFilteringModeTakesItsSamplerAndPipeline) {
    ScreenPassRig rig;
    ShaderLibrary& l = rig.library;
    // One filtering mode with the objects the draw must choose for it. depth defaults to false, so
    // the plain colour rows leave it out.
    struct Case {
        uint8_t mode;
        const vlarn::RenderSampler* sampler;
        const vlarn::RenderPipeline* pipeline;
        const vlarn::RenderPipelineLayout* layout;
        bool depth = false;
    } cases[] = {
        {0, l.nearestSamplers.borderBorder.get(), l.videoInterfaceNearestPipeline.get(),
         l.videoInterfaceNearestLayout.get()},
        // Both filtering modes through the screen's own bilinear sampler, not the game's.
        {1, l.screenLinearSampler.get(), l.videoInterfaceLinearPipeline.get(), l.videoInterfaceLinearLayout.get()},
        {2, l.screenLinearSampler.get(), l.videoInterfacePixelScalingPipeline.get(),
         l.videoInterfacePixelScalingLayout.get()},
        // A depth picture is point-sampled through its view whatever the mode.
        {1, l.pointSampler.get(), l.videoInterfaceDepthPipeline.get(), l.videoInterfaceDepthLayout.get(), true},
        {2, l.pointSampler.get(), l.videoInterfaceDepthPipeline.get(), l.videoInterfaceDepthLayout.get(), true},
    };
    const FakeTextureView depthView;
    const vlarn::RenderTextureView* view = &depthView;
    for (const Case& c : cases) {
        // A new holder for each case makes the draw build its set from nothing. A shared one could
        // pass with a set carried over from the case before.
        ScreenPassHolder holder;
        rig.params.filtering = c.mode;
        rig.params.depthPicture = c.depth;
        // Colour pictures are bound without a view, and only the depth rows hand one over.
        rig.params.textureView = c.depth ? view : nullptr;
        ASSERT_TRUE(VIScreenPass::draw(&rig.list, rig.params, holder)) << int(c.mode);
        EXPECT_EQ(holder.sampler, c.sampler) << int(c.mode);
        ASSERT_NE(holder.descriptorSet, nullptr);
        // The sampler is immutable, part of the set's description, so it cannot be swapped in an
        // existing set. This is why a change of sampler needs a new set.
        EXPECT_EQ(holder.descriptorSet->description.descriptorRanges[1].immutableSamplers[0], c.sampler)
            << int(c.mode);
        EXPECT_EQ(rig.list.pipeline, c.pipeline) << int(c.mode);
        EXPECT_EQ(rig.list.layout, c.layout) << int(c.mode);
        EXPECT_EQ(rig.list.set, holder.descriptorSet->descriptorSet.get()) << int(c.mode);
        // The cast holds because the rig's device is a FakeDevice, which makes fake sets that
        // remember what was bound.
        auto* set = static_cast<FakeDescriptorSet*>(holder.descriptorSet->descriptorSet.get());
        EXPECT_EQ(set->binding(holder.descriptorSet->gInput).texture, &rig.source);
        EXPECT_EQ(set->binding(holder.descriptorSet->gInput).layout, vlarn::RenderTextureLayout::SHADER_READ);
        EXPECT_EQ(set->binding(holder.descriptorSet->gInput).view, rig.params.textureView);
        // Three vertices and one instance: a single triangle is enough to cover the viewport.
        EXPECT_EQ(rig.list.lastVertices, 3u);
        EXPECT_EQ(rig.list.lastInstances, 1u);
    }
}

TEST(VIScreenPass, LinearAndPixelScalingShareTheSetNearestRemakesIt) {
    ScreenPassRig rig;
    ScreenPassHolder holder;
    rig.params.filtering = 1;
    ASSERT_TRUE(VIScreenPass::draw(&rig.list, rig.params, holder));
    // Kept for comparison only. The nearest draw further down replaces the set, after which this
    // pointer must not be dereferenced.
    const VideoInterfaceDescriptorSet* linearSet = holder.descriptorSet.get();
    rig.params.filtering = 2;
    ASSERT_TRUE(VIScreenPass::draw(&rig.list, rig.params, holder));
    // Modes 1 and 2 use the same sampler, so only the pipeline changes between them.
    EXPECT_EQ(holder.descriptorSet.get(), linearSet);
    EXPECT_EQ(rig.list.pipeline, rig.library.videoInterfacePixelScalingPipeline.get());
    // The count of live sets shows that the second draw did not build one and throw it away.
    EXPECT_EQ(rig.device.live.descriptorSets.load(), 1);
    rig.params.filtering = 0;
    ASSERT_TRUE(VIScreenPass::draw(&rig.list, rig.params, holder));
    EXPECT_EQ(holder.sampler, rig.library.nearestSamplers.borderBorder.get());
    EXPECT_EQ(rig.device.live.descriptorSets.load(), 1); // the old set is gone
}

TEST(VIScreenPass, PushConstantsAndPlacementOfAPicture) {
    ScreenPassRig rig;
    ScreenPassHolder holder;
    rig.params.rowOffset = 2;
    ASSERT_TRUE(VIScreenPass::draw(&rig.list, rig.params, holder));
    const VideoInterfaceCB& cb = rig.list.constants;
    // 320 x 240 at scale 2: the texels of the target; two rows at that scale skipped.
    EXPECT_FLOAT_EQ(cb.videoResolution[0], 640.0f);
    EXPECT_FLOAT_EQ(cb.videoResolution[1], 480.0f);
    EXPECT_FLOAT_EQ(cb.textureResolution[0], 640.0f);
    EXPECT_FLOAT_EQ(cb.textureResolution[1], 480.0f);
    EXPECT_FLOAT_EQ(cb.upperLeft[0], 0.0f);
    EXPECT_FLOAT_EQ(cb.upperLeft[1], 4.0f);
    // The gamma flag in the rig's status register selects this factor.
    EXPECT_FLOAT_EQ(cb.gamma, VI::GammaOnFactor);
    // The picture and the swap chain are both 4:3, so the viewport fills the chain with no bars.
    EXPECT_FLOAT_EQ(rig.list.viewport.width, 640.0f);
    EXPECT_FLOAT_EQ(rig.list.viewport.height, 480.0f);
    EXPECT_EQ(rig.list.scissor.right, 640);

    // A row offset of the whole picture or more skips nothing.
    rig.params.rowOffset = 240;
    // 240 rows is the exact limit: at scale 2 they are 480 texels, the full height of the texture,
    // so nothing would be left to show.
    ASSERT_TRUE(VIScreenPass::draw(&rig.list, rig.params, holder));
    EXPECT_FLOAT_EQ(rig.list.constants.upperLeft[1], 0.0f);
}

TEST(VIScreenPass, PicturesWithNothingToShowRecordNothing) {
    // Each change breaks one thing in an otherwise drawable rig. The lambdas capture nothing, so
    // they convert to plain function pointers.
    struct Case {
        const char* what;
        void (*change)(ScreenPassRig&);
    } cases[] = {
        {"no source", [](ScreenPassRig& r) { r.params.hasSource = false; }},
        {"no shader library", [](ScreenPassRig& r) { r.params.shaderLibrary = nullptr; }},
        {"0x0 swap chain",
         [](ScreenPassRig& r) {
             // The sizes are set on the chain directly, without going through the window and
             // resize.
             r.swapChain.width = 0;
             r.swapChain.height = 0;
         }},
        {"VI shows nothing", [](ScreenPassRig& r) { r.params.vi.width = 0; }},
        {"0-wide texture", [](ScreenPassRig& r) { r.params.textureWidth = 0; }},
        {"no pipeline", [](ScreenPassRig& r) { r.library.videoInterfacePixelScalingPipeline.reset(); }},
    };
    for (const Case& c : cases) {
        // A new rig for each case, since a change such as a reset pipeline would otherwise spoil
        // the cases after it.
        ScreenPassRig rig;
        // Mode 2 draws with the pixel-scaling pipeline, the one the last case removes. With
        // another mode that case would still draw.
        rig.params.filtering = 2;
        c.change(rig);
        ScreenPassHolder holder;
        EXPECT_FALSE(VIScreenPass::draw(&rig.list, rig.params, holder)) << c.what;
        // Returning false is not enough: the list must also be free of draws.
        EXPECT_EQ(rig.list.draws, 0u) << c.what;
    }
}

} // namespace
} // namespace QELD::test
