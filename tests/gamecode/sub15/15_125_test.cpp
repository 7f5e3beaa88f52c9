// Surface probe, sequence start and stop, fixed point set-ups and path following of the mode record.
#include "game_test_kit.h"
#include "sub15_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

uint32_t fb(float v) { return f32_to_bits(v); }
uint32_t sx(int32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }
constexpr uint32_t M = 0x80203000, P = 0x80202000, S = 0x80204000, R = 0x80205000;
constexpr uint32_t counter = 0x8033CA5C, option = 0x80361180;
// The second vector lies 12 bytes below the first, so a single 24-byte range starting at
// saved_second covers both.
constexpr uint32_t saved_first = 0x8033C834, saved_second = 0x8033C828;

// The position follows the state word directly, which is why the functions hand P + 4 around as a
// vector.
void subject(Harness& h, float x, float y, float z) {
    h.rdram.write_words(0x8032DF60, {P});
    h.rdram.write_words(P, {0x0C400201, fb(x), fb(y), fb(z)});
}

struct Query {
    float x, y, z;
    uint32_t out;
    uint16_t option;
};

// A surface query that records its point and the option word, then gives `surface` and `height`.
auto surface_query(std::vector<Query>& seen, uint32_t surface, float height) {
    // The lambda keeps a reference to the vector, so the vector must outlive the fake that holds
    // the lambda; the test declares its vectors first for that reason.
    return [&seen, surface, height](uint8_t* rdram, velkor_context* ctx) {
        // The arguments follow the o32 rules: the first two floats arrive in f12 and f14, but the
        // third is passed as bits in a2 and the output pointer in a3. The option word is read at
        // this moment because it changes between the queries.
        seen.push_back({get_f32(ctx, 12), get_f32(ctx, 14), bits_to_f32(gpr(ctx, reg::a2)), gpr(ctx, reg::a3),
                        lhu(rdram, 0x80361180)});
        sw(rdram, gpr(ctx, reg::a3), surface);
        set_f32(ctx, 0, height);
    };
}

// Expects two ranges, each from -0x2000 to 0x2000. The fifth argument no longer fits in a register
// and is looked up on the stack. A failed ASSERT here leaves this helper but not the test that
// called it.
void expect_limiter(const gvda::testing::CallList& calls, uint32_t m) {
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].a[0], m);
    EXPECT_EQ(calls[0].a[1], sx(-0x2000));
    EXPECT_EQ(calls[0].a[2], 0x2000u);
    EXPECT_EQ(calls[0].a[3], sx(-0x2000));
    EXPECT_EQ(calls[0].stack[0], 0x2000u);
}

} // namespace

// The function queries floor and ceiling twice, first with the option word at 1 into a scratch
// slot and then at 0 into the result block. It then adds the surface kinds and the level at the
// same x and z, and puts the option word back.
TEST(Group15_125, SurfaceProbe) {
    struct Case {
        const char* name;
        uint32_t floor, ceiling;
        float floor_h, ceiling_h;
        uint16_t floor_kind, ceiling_kind;
    };
    const float none_floor = -11000.0f, none_ceiling = 20000.0f;
    // In the rows with a miss, the fake returns the same height that is planted at 0x803373B4 or
    // 0x803373B8, and the surface pointer is 0. The kind must then be 0 instead of being read
    // through that pointer.
    for (const Case& c : std::vector<Case>{{"both found", S + 0x100, S + 0x200, 5.0f, 300.0f, 0x0015, 0x8001},
                                           {"none found", 0, 0, none_floor, none_ceiling, 0, 0},
                                           {"floor only", S + 0x100, 0, 5.0f, none_ceiling, 0x0015, 0}}) {
        SCOPED_TRACE(c.name);
        std::vector<Query> floors, ceilings;
        Fake<fn::func_80381900> floor(surface_query(floors, c.floor, c.floor_h));
        Fake<fn::func_80381264> ceiling(surface_query(ceilings, c.ceiling, c.ceiling_h));
        Fake<fn::func_80381BA0> level([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, -77.5f); });
        Harness h;
        subject(h, 12.5f, 100.25f, -40.0f);
        // An arbitrary value that is neither 0 nor 1, so the final check can tell a true restore
        // from a leftover of either pass.
        half(h, option, static_cast<int16_t>(0x5A5A));
        h.rdram.write_words(0x803373B4, {fb(none_floor), fb(none_ceiling)});
        half(h, S + 0x100, static_cast<int16_t>(0x0015));
        half(h, S + 0x200, static_cast<int16_t>(0x8001));
        // Fills the block with known values first. The kind at S + 8 is only a half, so the 0x0303
        // behind it at S + 0x0A must survive the call.
        h.rdram.write_words(S, {1, 2, 0x03030303, 4, 0x05050505, 6, 0, 0, 0, 0, 0, 0, 7});
        h.args({S}).call(func_8028FC9C, {{S, 0x34}});
        ASSERT_EQ(floors.size(), 2u);
        ASSERT_EQ(ceilings.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(floors[i].x, 12.5f);
            // The floor is searched from 10 above the subject, 100.25 + 10, and the ceiling from
            // 10 below it, 100.25 - 10, so a surface level with the subject lies on the searched
            // side in both cases.
            EXPECT_EQ(floors[i].y, 110.25f);
            EXPECT_EQ(floors[i].z, -40.0f);
            EXPECT_EQ(ceilings[i].x, 12.5f);
            EXPECT_EQ(ceilings[i].y, 90.25f);
            EXPECT_EQ(ceilings[i].z, -40.0f);
            EXPECT_EQ(floors[i].option, i == 0 ? 1u : 0u);
            EXPECT_EQ(ceilings[i].option, i == 0 ? 1u : 0u);
        }
        // The passes with option 1 share one scratch slot outside the result block, so the surface
        // pointers they find do not stay in the result.
        EXPECT_EQ(floors[0].out, ceilings[0].out);
        EXPECT_NE(floors[0].out, S);
        EXPECT_EQ(floors[1].out, S);
        EXPECT_EQ(ceilings[1].out, S + 0x0C);
        ASSERT_EQ(level.calls().size(), 1u);
        EXPECT_EQ(level.calls()[0].f12, 12.5f);
        EXPECT_EQ(level.calls()[0].f14, -40.0f);
        EXPECT_EQ(h.rdram.word(S), c.floor);
        EXPECT_EQ(h.rdram.f32(S + 0x04), c.floor_h);
        EXPECT_EQ(h.rdram.half(S + 0x08), c.floor_kind);
        EXPECT_EQ(h.rdram.half(S + 0x0A), 0x0303u);
        EXPECT_EQ(h.rdram.word(S + 0x0C), c.ceiling);
        EXPECT_EQ(h.rdram.half(S + 0x10), c.ceiling_kind);
        EXPECT_EQ(h.rdram.f32(S + 0x14), c.ceiling_h);
        EXPECT_EQ(h.rdram.f32(S + 0x30), -77.5f);
        EXPECT_EQ(h.rdram.half(option), 0x5A5Au);
    }
}

// The two functions mirror each other. The start loads both saved vectors into the record, clears
// the preset and sets the counter to 0x8000; the end stores the record's vectors back and copies
// two further words.
TEST(Group15_125, SequenceStartAndEnd) {
    Fake<fn::func_80378800> copy(copy_three_words);
    Harness h;
    h.rdram.write_words(saved_first, {fb(1), fb(2), fb(3)});
    h.rdram.write_words(saved_second, {fb(4), fb(5), fb(6)});
    h.rdram.write(M + 0x30, {151});
    h.args({M}).call(func_80290104, {{counter, 2}, {M + 0x30, 1}, {M + 4, 24}});
    EXPECT_EQ(h.rdram.half(counter), 0x8000u);
    EXPECT_EQ(h.rdram.byte(M + 0x30), 0u);
    ASSERT_EQ(copy.calls().size(), 2u);
    EXPECT_EQ(copy.calls()[0].a[0], M + 4);
    EXPECT_EQ(copy.calls()[0].a[1], saved_first);
    EXPECT_EQ(copy.calls()[1].a[0], M + 0x10);
    EXPECT_EQ(copy.calls()[1].a[1], saved_second);
    // Reads a middle component, 5, to confirm that the second saved vector really arrived at M +
    // 0x10 and not just that the copy was requested.
    EXPECT_EQ(h.rdram.f32(M + 0x14), 5.0f);

    Harness e;
    e.rdram.write_words(M + 4, {fb(7), fb(8), fb(9), fb(10), fb(11), fb(12)});
    e.rdram.write_words(0x8033C77C, {0x11, 0x22});
    // The two ranges touch: 24 bytes from 0x8033C828 end at 0x8033C840, where the two extra words
    // go.
    e.args({M}).call(func_80290784, {{saved_second, 24}, {0x8033C840, 8}});
    EXPECT_EQ(e.rdram.f32(saved_first), 7.0f);
    EXPECT_EQ(e.rdram.f32(saved_first + 8), 9.0f);
    EXPECT_EQ(e.rdram.f32(saved_second), 10.0f);
    EXPECT_EQ(e.rdram.f32(saved_second + 8), 12.0f);
    EXPECT_EQ(e.rdram.word(0x8033C840), 0x11u);
    EXPECT_EQ(e.rdram.word(0x8033C844), 0x22u);
}

// The result is the counter widened with its sign, so -0x8000 reads as 0xFFFF8000. An answer of 2
// from func_80257640 replaces it with 0x7FFF; the answers 0, 1 and 3 let it through.
TEST(Group15_125, SequenceFrame) {
    struct Case {
        int16_t frame;
        uint32_t answer, v0;
    };
    for (const Case& c : std::vector<Case>{{-0x8000, 0, 0xFFFF8000u}, {12, 1, 12}, {12, 2, 0x7FFF}, {-3, 3, sx(-3)}}) {
        Fake<fn::func_80257640> ask(gives(c.answer));
        Harness h;
        half(h, counter, c.frame);
        h.sets({reg::v0}).args({M}).call(func_802903B8);
        EXPECT_EQ(h.v0(), c.v0);
        ASSERT_EQ(ask.calls().size(), 1u);
        EXPECT_EQ(ask.calls()[0].a[0], M);
    }
}

// Covers set-ups that write constants or schedule other functions. The callees are faked without
// any effect, so the first two blocks check arguments and not the resulting vectors.
TEST(Group15_125, FixedSetUps) {
    {
        Fake<fn::func_80378840> set;
        Fake<fn::func_8029053C> limit;
        Harness h;
        h.args({M}).call(func_80290E00);
        ASSERT_EQ(set.calls().size(), 2u);
        EXPECT_EQ(set.calls()[0].a, (std::array<uint32_t, 4>{M + 4, fb(85), fb(826), fb(250)}));
        EXPECT_EQ(set.calls()[1].a, (std::array<uint32_t, 4>{M + 0x10, fb(-51), fb(988), fb(-202)}));
        expect_limiter(limit.calls(), M);
    }
    {
        Fake<fn::func_8029A2F8> run;
        Fake<fn::func_8029053C> limit;
        Harness h;
        h.args({M}).call(func_80290F1C);
        ASSERT_EQ(run.calls().size(), 2u);
        // A schedule entry consists of a function address, the record, and a first and last frame.
        // The first entry covers frame 0 alone; the second starts at 0 with -1 as its last frame.
        EXPECT_EQ(run.calls()[0].a, (std::array<uint32_t, 4>{0x80290E74, M, 0, 0}));
        EXPECT_EQ(run.calls()[1].a, (std::array<uint32_t, 4>{0x80290EB0, M, 0, 0xFFFFFFFF}));
        expect_limiter(limit.calls(), M);
    }
    {
        Fake<fn::func_802900E0> restart;
        Harness h;
        h.args({M}).call(func_802911C8, {{0x8033CAB0, 4}});
        EXPECT_EQ(restart.calls().size(), 1u);
        // This value is used again by func_80291354, which adds it to a height, as the last block
        // of the path test shows.
        EXPECT_EQ(h.rdram.f32(0x8033CAB0), 150.0f);
    }
}

// The path function either writes straight into the record or into a temporary whose parts are
// then treated differently. Both callers share the same two progress addresses but use different
// path tables.
TEST(Group15_125, PathFollowing) {
    {
        Fake<fn::func_802882E4> path([](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t out = gpr(ctx, reg::a0);
            swc1(rdram, out, 11.0f);
            swc1(rdram, out + 4, 22.5f);
            swc1(rdram, out + 8, -33.0f);
            set_gpr(ctx, reg::v0, 1);
        });
        Fake<fn::func_802893F4> ease;
        Harness h;
        h.rdram.write_words(0x8032DF24, {R});
        // Only the height at R + 0xA4 enters the result here, as an offset for the path's own
        // height; the neighbouring 1 and 3 must not show up.
        h.rdram.write_words(R + 0xA0, {fb(1), fb(100.25f), fb(3)});
        h.rdram.write_words(M + 0x10, {fb(-1), fb(-2), fb(-3)});
        h.args({M}).call(func_802912B8, {{M + 0x10, 12}});
        ASSERT_EQ(path.calls().size(), 1u);
        EXPECT_EQ(path.calls()[0].a[1], 0x8032F048u);
        EXPECT_EQ(path.calls()[0].a[2], 0x8033CA50u);
        EXPECT_EQ(path.calls()[0].a[3], 0x8033CA54u);
        EXPECT_EQ(h.rdram.f32(M + 0x10), 11.0f);
        // The height stays at -2 because the easing is faked without effect. The function must
        // leave this component to func_802893F4 and write only x and z itself.
        EXPECT_EQ(h.rdram.f32(M + 0x14), -2.0f);
        EXPECT_EQ(h.rdram.f32(M + 0x18), -33.0f);
        ASSERT_EQ(ease.calls().size(), 1u);
        EXPECT_EQ(ease.calls()[0].a[0], M + 0x14);
        // The easing target is the path height plus the stored height: 22.5 + 100.25 = 122.75.
        EXPECT_EQ(ease.calls()[0].a[1], fb(122.75f));
        EXPECT_EQ(ease.calls()[0].a[2], fb(0.07f));
    }
    {
        // Here the output pointer is M + 4 itself, so no temporary or easing comes between the
        // path and the record.
        Fake<fn::func_802882E4> path(gives(1));
        Harness h;
        h.args({M}).call(func_802914CC);
        ASSERT_EQ(path.calls().size(), 1u);
        EXPECT_EQ(path.calls()[0].a, (std::array<uint32_t, 4>{M + 4, 0x8032F178, 0x8033CA50, 0x8033CA54}));
    }
    {
        Fake<fn::func_8029A2F8> run;
        Fake<fn::func_8029053C> limit;
        Harness h;
        h.rdram.write_words(0x8032DF24, {R});
        h.rdram.write_words(R + 0xA0, {fb(1.5f), fb(100.25f), fb(-3.0f)});
        // The value has to be planted by hand, because func_802911C8, which normally writes it, is
        // only scheduled through a fake and does not run.
        h.rdram.write_f32(0x8033CAB0, 150.0f);
        h.args({M}).call(func_80291354, {{M + 4, 12}});
        // The entries divide the frames without a gap: the set-up runs at frame 0, one function
        // covers 0 to 299, and two others take over from 300 with no fixed end.
        ASSERT_EQ(run.calls().size(), 4u);
        EXPECT_EQ(run.calls()[0].a, (std::array<uint32_t, 4>{0x802911C8, M, 0, 0}));
        EXPECT_EQ(run.calls()[1].a, (std::array<uint32_t, 4>{0x80291208, M, 0, 299}));
        EXPECT_EQ(run.calls()[2].a, (std::array<uint32_t, 4>{0x802912B8, M, 300, 0xFFFFFFFF}));
        EXPECT_EQ(run.calls()[3].a, (std::array<uint32_t, 4>{0x8029127C, M, 300, 0xFFFFFFFF}));
        EXPECT_EQ(h.rdram.f32(M + 4), 1.5f);
        // The start height is 100.25 + 150 = 250.25, while x and z are copied unchanged.
        EXPECT_EQ(h.rdram.f32(M + 8), 250.25f);
        EXPECT_EQ(h.rdram.f32(M + 0xC), -3.0f);
        expect_limiter(limit.calls(), M);
    }
}
