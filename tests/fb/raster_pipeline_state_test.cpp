// The pipeline state of raster keys, the uber pipelines and their deal over threads, the
// specialiser slots and the multisampling record.
#include <gtest/gtest.h>

#include <vector>

#include "qeld/fb/multisampling.h"
#include "qeld/fb/raster_shader.h"
#include "qeld/fb/raster_shader_uber.h"

namespace QELD {
namespace {

// Other-mode L blender fields of cycle 0 (P, A, M, B) and of cycle 1.
constexpr uint32_t blender0(uint32_t p, uint32_t a, uint32_t m, uint32_t b) {
    // Each argument fills a two-bit field, so it must stay within 0 to 3: a larger one would spill
    // into a field of the other cycle. blender0(0, 0, Memory, 0) is 1 << 22, or 0x00400000.
    return (p << 30) | (a << 26) | (m << 22) | (b << 18);
}
// The same four fields two bits lower, in the gaps blender0 leaves, so the two results can be ORed
// into one word. With M set to Memory this gives 1 << 20 where blender0 gives 1 << 22.
constexpr uint32_t blender1(uint32_t p, uint32_t a, uint32_t m, uint32_t b) {
    return (p << 28) | (a << 24) | (m << 20) | (b << 16);
}
// Memory selects the framebuffer colour in P or M. AlphaZero is the weight zero in A as well as in
// B, which lets a row name memory as an input and still give it no influence.
constexpr uint32_t Memory = 1, AlphaZero = 3;
constexpr uint32_t ForceBlend = 1u << 14, ZCompare = 1u << 4, ZUpdate = 1u << 5, CvgWrap = 1u << 8;
// A value that fills the whole two-bit Z mode field, not a flag: another mode can share one of its
// bits.
constexpr uint32_t ZModeDecal = 3u << 10;
// Goes into the other-mode H word: 0 is one cycle, 1 two cycles, 2 copy and 3 fill, as the case
// names below say.
constexpr uint32_t cycle(uint32_t type) { return type << 20; }

// The arguments are in the field order of RasterPipelineInput. All are bools, so swapping two
// still compiles and quietly changes what a row expects.
RasterPipelineInput state(bool blend, bool cull, bool noClip, bool test, bool write, bool wrap, bool hp = false) {
    return {blend, cull, noClip, test, write, wrap, hp};
}

// Blending depends on which cycles run and whether blending is forced. Unforced, the last cycle
// blends when P is memory, even at weight zero, and not for M alone. Forced, memory must come with
// a weight that isn't zero. In two-cycle mode cycle 0 is read as forced whatever the bit says.
TEST(RasterPipelineState, KeysDecideBlendCullingAndDepth) {
    const RenderFlags cull = RenderFlagBits::culling, noClip = RenderFlagBits::NoN, hp = RenderFlagBits::usesHDR;
    // Turns on every L bit that could ask for blending, depth or wrap (0x00404130), so the copy
    // and fill rows show that the cycle type overrides those bits rather than that they were
    // missing.
    const uint32_t everything = ForceBlend | blender0(0, 0, Memory, 0) | ZCompare | ZUpdate | CvgWrap;
    struct Case {
        const char* name;
        // In order: combiner L and H, other mode L and H, then the flags.
        RenderParams params;
        RasterPipelineInput expected;
    } cases[] = {
        {"copy mode: no blend, culling or depth", {0, 0, everything, cycle(2), cull | noClip},
         state(false, false, true, false, false, true)},
        {"fill mode: no blend, depth kept", {0, 0, everything, cycle(3), cull}, state(false, true, false, true, true, true)},
        {"decal with compare: no depth test", {0, 0, ZCompare | ZUpdate | ZModeDecal, cycle(0), 0},
         state(false, false, false, false, true, false)},
        {"opaque compare without update", {0, 0, ZCompare, cycle(0), hp}, state(false, false, false, true, false, false, true)},
        {"one cycle, forced, M memory", {0, 0, ForceBlend | blender0(0, 0, Memory, 0), cycle(0), 0},
         state(true, false, false, false, false, false)},
        {"one cycle, forced, memory only with zero weights", {0, 0, ForceBlend | blender0(Memory, AlphaZero, Memory, AlphaZero), cycle(0), 0},
         state(false, false, false, false, false, false)},
        {"one cycle, not forced, M memory", {0, 0, blender0(0, 0, Memory, 0), cycle(0), 0},
         state(false, false, false, false, false, false)},
        {"one cycle, not forced, P memory", {0, 0, blender0(Memory, AlphaZero, 0, 0), cycle(0), 0},
         state(true, false, false, false, false, false)},
        {"one cycle reads only cycle 0", {0, 0, ForceBlend | blender1(Memory, 0, 0, 0), cycle(0), 0},
         state(false, false, false, false, false, false)},
        {"two cycles, cycle 1 forced memory", {0, 0, ForceBlend | blender1(0, 0, Memory, 0), cycle(1), 0},
         state(true, false, false, false, false, false)},
        {"two cycles, cycle 0 read in the forced form", {0, 0, blender0(0, 0, Memory, 0), cycle(1), 0},
         state(true, false, false, false, false, false)},
        {"two cycles, cycle 1 not forced, M memory", {0, 0, blender1(0, 0, Memory, 0), cycle(1), 0},
         state(false, false, false, false, false, false)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rasterPipelineInput(c.params), c.expected) << c.name;
    }
}

// Four records that differ in a few fields each. The last argument of rasterPipelineDescription
// chooses between blend factors from a second shader output (SRC1_ALPHA) and from the first
// (SRC_ALPHA).
TEST(RasterPipelineState, DescriptionFollowsTheRecord) {
    const vlarn::RenderMultisampling ms = makeMultisampling(4, true);
    vlarn::RenderGraphicsPipelineDescription plain =
        rasterPipelineDescription(state(false, false, false, false, false, false), ms, true);
    EXPECT_FALSE(plain.renderTargetBlend[0].blendEnabled);
    // ONE and ZERO make the new colour replace the old.
    EXPECT_EQ(plain.renderTargetBlend[0].srcBlend, vlarn::RenderBlend::ONE);
    EXPECT_EQ(plain.renderTargetBlend[0].dstBlend, vlarn::RenderBlend::ZERO);
    EXPECT_EQ(plain.cullMode, vlarn::RenderCullMode::NONE);
    EXPECT_EQ(plain.frontFace, vlarn::RenderFrontFace::CLOCKWISE);
    // The record holds the opposite sense: noClip false means that depth clipping stays on.
    EXPECT_TRUE(plain.depthClipEnabled);
    EXPECT_FALSE(plain.depthEnabled);
    EXPECT_EQ(plain.renderTargetCount, 1u);
    EXPECT_EQ(plain.renderTargetFormat[0], vlarn::RenderFormat::R8G8B8A8_UNORM);
    EXPECT_EQ(plain.depthTargetFormat, vlarn::RenderFormat::D32_FLOAT);
    EXPECT_EQ(plain.primitiveTopology, vlarn::RenderPrimitiveTopology::TRIANGLE_LIST);
    EXPECT_EQ(plain.inputSlotsCount, 3u);
    EXPECT_EQ(plain.multisampling.sampleCount, 4u);
    EXPECT_EQ(plain.specConstantsCount, 0u);

    // Depth test without write, plus blending, culling, no clipping and the HDR format, which
    // changes the target from 8 to 16 bits a channel.
    const auto blend = rasterPipelineDescription(state(true, true, true, true, false, false, true), ms, true);
    EXPECT_TRUE(blend.renderTargetBlend[0].blendEnabled);
    EXPECT_EQ(blend.renderTargetBlend[0].srcBlend, vlarn::RenderBlend::SRC1_ALPHA);
    EXPECT_EQ(blend.renderTargetBlend[0].dstBlend, vlarn::RenderBlend::INV_SRC1_ALPHA);
    // ZERO drops the stored alpha, because this record has no wrap; with wrap the factor is ONE,
    // as in the next two records.
    EXPECT_EQ(blend.renderTargetBlend[0].dstBlendAlpha, vlarn::RenderBlend::ZERO);
    EXPECT_EQ(blend.cullMode, vlarn::RenderCullMode::FRONT);
    EXPECT_FALSE(blend.depthClipEnabled);
    EXPECT_TRUE(blend.depthEnabled);
    EXPECT_FALSE(blend.depthWriteEnabled);
    EXPECT_EQ(blend.depthFunction, vlarn::RenderComparisonFunction::LESS);
    EXPECT_EQ(blend.renderTargetFormat[0], vlarn::RenderFormat::R16G16B16A16_UNORM);

    // Depth write without a test. Vulkan writes no depth while the depth test is disabled, so the
    // test is enabled with ALWAYS, which passes every pixel and still lets the write happen.
    const auto single = rasterPipelineDescription(state(true, false, false, false, true, true), ms, false);
    EXPECT_EQ(single.renderTargetBlend[0].srcBlend, vlarn::RenderBlend::SRC_ALPHA);
    EXPECT_EQ(single.renderTargetBlend[0].dstBlend, vlarn::RenderBlend::INV_SRC_ALPHA);
    EXPECT_EQ(single.renderTargetBlend[0].dstBlendAlpha, vlarn::RenderBlend::ONE) << "coverage accumulates";
    EXPECT_TRUE(single.depthEnabled && single.depthWriteEnabled);
    EXPECT_EQ(single.depthFunction, vlarn::RenderComparisonFunction::ALWAYS);

    // Wrap alone must enable blending to keep the stored alpha in the sum. The colour is
    // unaffected: new x 1 + old x 0 is the new colour.
    const auto wrapOnly = rasterPipelineDescription(state(false, false, false, false, false, true), ms, true);
    EXPECT_TRUE(wrapOnly.renderTargetBlend[0].blendEnabled);
    EXPECT_EQ(wrapOnly.renderTargetBlend[0].srcBlend, vlarn::RenderBlend::ONE);
    EXPECT_EQ(wrapOnly.renderTargetBlend[0].dstBlend, vlarn::RenderBlend::ZERO);
    EXPECT_EQ(wrapOnly.renderTargetBlend[0].dstBlendAlpha, vlarn::RenderBlend::ONE);
}

// The vertex slot depends on shading alone: 0 smooth, 1 flat. The pixel slot starts at 2 for
// smooth and 8 for flat, plus one for more than one sample: flat with 2 samples is 8 + 1 = 9. Zero
// samples count as one.
TEST(RasterPipelineState, SpecializerSlots) {
    const RenderFlags smooth = RenderFlagBits::smoothShade;
    struct Case {
        RenderFlags flags;
        uint32_t samples, vertex, pixel;
    } cases[] = {{smooth, 1, 0, 2}, {smooth, 4, 0, 3}, {0, 1, 1, 8}, {0, 4, 1, 9}, {0, 2, 1, 9}, {smooth, 0, 0, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(rasterVertexSpecializerSlot(c.flags), c.vertex) << c.flags;
        EXPECT_EQ(rasterPixelSpecializerSlot(c.flags, c.samples), c.pixel) << c.flags << " " << c.samples;
    }
}

TEST(UberPipelines, NumbersAndRecords) {
    for (uint32_t i = 0; i < RasterShaderUber::PipelineCount; i++) {
        // Bits 0, 1 and 2 of the number are depth test, depth write and wrap, so 5 means test and
        // wrap without write.
        const bool test = i & 1, write = i & 2, wrap = i & 4;
        EXPECT_EQ(uberPipelineIndex(test, write, wrap), i);
        // The other fields are the same for all the uber pipelines: blending on, culling off, no
        // depth clipping. Only the HDR flag comes from the caller.
        EXPECT_EQ(uberPipelineInput(i, true), state(true, false, true, test, write, wrap, true)) << i;
    }
}

// Record i goes to list i modulo the number of threads: with 3 threads, record 5 goes to list 2.
// There are never more lists than records, so 20 threads get 8 lists and none is empty.
TEST(UberPipelines, RecordsAreDealtRoundRobin) {
    using Lists = std::vector<std::vector<uint32_t>>;
    EXPECT_EQ(uberPipelineWorkLists(1), (Lists{{0, 1, 2, 3, 4, 5, 6, 7}}));
    EXPECT_EQ(uberPipelineWorkLists(0), uberPipelineWorkLists(1)) << "no threads counts as one";
    EXPECT_EQ(uberPipelineWorkLists(3), (Lists{{0, 3, 6}, {1, 4, 7}, {2, 5}}));
    EXPECT_EQ(uberPipelineWorkLists(20), (Lists{{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}}));
}

// Without sample locations the count falls back to 1 whatever was asked, as the row asking for 8
// shows. A count of 0 also becomes 1, and at one sample the locations stay disabled.
TEST(Multisampling, RecordsOfTheSampleCounts) {
    using L = vlarn::RenderMultisamplingLocation;
    struct Case {
        uint32_t asked;
        bool locations;
        uint32_t count;
        bool enabled;
        std::vector<L> positions;
    } cases[] = {
        {8, false, 1, false, {}},
        {1, true, 1, false, {}},
        {0, true, 1, false, {}},
        {2, true, 2, true, {{2, 2}, {6, 6}}},
        {4, true, 4, true, {{3, 1}, {7, 3}, {1, 5}, {5, 7}}},
        {8, true, 8, true, {{4, 2}, {3, 5}, {6, 4}, {2, 1}, {1, 6}, {0, 3}, {5, 7}, {7, 0}}},
        {3, true, 3, true, {{0, 0}, {0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        const vlarn::RenderMultisampling ms = makeMultisampling(c.asked, c.locations);
        EXPECT_EQ(ms.sampleCount, c.count) << c.asked;
        EXPECT_EQ(ms.sampleLocationsEnabled, c.enabled) << c.asked;
        // Runs past the sample count to the end of the array, so a position left set in an unused
        // entry fails too.
        for (uint32_t i = 0; i < vlarn::RenderMultisampling::MaxLocations; i++) {
            const L expected = i < c.positions.size() ? c.positions[i] : L{};
            EXPECT_EQ(ms.sampleLocations[i].x, expected.x) << c.asked << " " << i;
            EXPECT_EQ(ms.sampleLocations[i].y, expected.y) << c.asked << " " << i;
        }
    }
}

} // namespace
} // namespace QELD
