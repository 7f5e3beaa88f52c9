// Ground-projected quads: grid offsets, alpha by height, water test and quad building.
#include "game_test_kit.h"
#include "sub15_kit.h"

#include <array>
#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t on_water = 0x803612B4;
// Records are 12 bytes long and are indexed by the kind less 50 as a signed byte, so some kinds
// select memory in front of this address.
constexpr uint32_t kinds = 0x80330EE0;

} // namespace

// The angle is a signed binary angle with 0x8000 as half a turn: 0xFFFFC000 is -16384, and -16384
// / 32768 * 180 gives -90.
TEST(Group15_155, AngleOfADirectionIsScaled) {
    struct Case {
        uint32_t angle;
        float want;
        // Both constants are read from memory as doubles. Replacing them lets the last case tell
        // the order of division and multiplication apart.
        double divisor = 32768.0, factor = 180.0;
    };
    // 1000 / d first, then x 7: 1.0 (0x3F800000); 7000 / d or 1000 x (7 / d) rounds to 0x3F800001
    for (const Case c : {Case{0x4000, 90.0f}, Case{0xFFFFC000, -90.0f}, Case{0x2000, 45.0f}, Case{0, 0.0f},
                         Case{1000, 1.0f, 6999.99958276751, 7.0}}) {
        Fake<fn::func_8037A9A8> atan([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.angle); });
        Harness h;
        h.rdram.write_f64(0x80338060, c.divisor);
        h.rdram.write_f64(0x80338068, c.factor);
        h.sets_float({0}).float_args(3.0f, -4.0f).call(func_802CD328);
        // Comparing the bits rather than the values catches a difference in the last place, such
        // as 0x3F800001 for 1.0, and also the sign of a zero.
        EXPECT_EQ(f32_to_bits(h.f0()), f32_to_bits(c.want)) << c.angle;
        ASSERT_EQ(atan.calls().size(), 1u);
        EXPECT_EQ(atan.calls()[0].f12, 3.0f);
        EXPECT_EQ(atan.calls()[0].f14, -4.0f);
    }
}

// Only the part of alpha above 120 fades: alpha - (alpha - 120) * height / divisor. From a height
// of 300 on the result is 120 outright, although the formula with a divisor of 400 would still
// give 140 for an alpha of 200 there. A negative result becomes 0xFF and is not cut to its low
// byte: 200 - 80 * 100 / 1 is -7800, whose low byte would be 0x88.
TEST(Group15_155, AlphaFadesWithHeight) {
    struct Case {
        uint32_t alpha; // a0, upper bits not part of the byte
        float height;
        double divisor;
        uint32_t want;
    };
    const Case cases[] = {
        {120, 50.0f, 400.0, 120},     // 120 or less is kept
        {100, 250.0f, 400.0, 100},
        {0x1C8, 100.0f, 400.0, 180},  // byte 200: 200 - 80 * 100 / 400
        {200, 0.0f, 400.0, 200},      // on the ground
        {200, -5.0f, 400.0, 200},
        {200, 300.0f, 400.0, 120},    // exactly at the limit
        {200, 1000.0f, 400.0, 120},
        {255, 200.0f, 400.0, 187},    // 187.5 truncated
        {121, 299.0f, 400.0, 120},    // 120.2525
        {200, 100.0f, 1.0, 0xFF},     // negative
        {200, 250.0f, 100.0, 0},      // exactly 0: 200 - 80 * 250 / 100
        {175, 10.0f, 10.576923076923075, 123}, // 175 - 55 · 10 / d: 123.0; with 10 / d first, 122.99999999999999
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.alpha << " at " << c.height);
        Harness h;
        // The height limit and the divisor are separate constants in memory, so the cases can
        // change the divisor while the limit stays at 300.
        h.rdram.write_f64(0x80338088, 300.0);
        h.rdram.write_f64(0x80338090, c.divisor);
        h.sets({reg::v0}).args({c.alpha, f32_to_bits(c.height)}).call(func_802CD48C);
        EXPECT_EQ(h.v0(), c.want);
    }
}

// The water height is returned unchanged unless it lies below the lowest double, which turns it
// into 0. The mark is set when the height is within the band, both ends included, and nothing
// clears it here: a mark from an earlier call survives a height outside the band.
TEST(Group15_155, WaterHeightInsideTheBandMarksThePoint) {
    struct Case {
        float water;
        float want;
        uint8_t marked;
        float lower = 0.0f;
        uint8_t before = 0;
        // The threshold has to be compared as a double. -9999.9997 rounds to -10000.0 as a single,
        // so a comparison in single precision would find the two equal and return -10000 instead
        // of 0.
        double lowest = -10000.0;
    };
    // band: lower 0.0 (or as given), upper 100.0
    const Case cases[] = {{-11000.0f, 0.0f, 0}, {50.0f, 50.0f, 1}, {100.0f, 100.0f, 1}, {0.0f, 0.0f, 1},
                          {150.0f, 150.0f, 0}, {-5.0f, -5.0f, 0}, {-10000.0f, -10000.0f, 0},
                          {10.0f, 10.0f, 0, 20.0f}, {20.0f, 20.0f, 1, 20.0f},
                          {150.0f, 150.0f, 1, 0.0f, 1},                 // outside the band the mark is kept
                          {-10000.0f, 0.0f, 0, 0.0f, 0, -9999.9997}};   // below the double, not its single
    for (const Case& c : cases) {
        SCOPED_TRACE(c.water);
        Fake<fn::func_80381BA0> level([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.water); });
        Harness h;
        h.rdram.write_f64(0x80338098, c.lowest);
        h.rdram.write(on_water, {c.before});
        constexpr uint32_t point = 0x80300000;
        h.rdram.write_f32(point, 7.0f);
        // The point's own height at +4 is the upper end of the band and the float at +12 the lower
        // end. Only +0 and +8 go on to the water lookup.
        h.rdram.write_f32(point + 4, 100.0f);
        h.rdram.write_f32(point + 8, -9.0f);
        h.rdram.write_f32(point + 12, c.lower);
        h.sets_float({0}).args({point}).call(func_802CD614, {{on_water, 1}});
        EXPECT_EQ(h.f0(), c.want);
        EXPECT_EQ(h.rdram.byte(on_water), c.marked);
        ASSERT_EQ(level.calls().size(), 1u);
        EXPECT_EQ(level.calls()[0].f12, 7.0f);
        EXPECT_EQ(level.calls()[0].f14, -9.0f);
    }
}

// The column is the remainder of the index and the row its quotient, centred on 0. With three
// columns the step is 15: index 5 has remainder 2 and quotient 1, so s is 2 * 15 - 15 = 15 and t
// is 0. With two columns the step is 30. The index is a signed byte and division truncates toward
// zero, so -1 in the two-column grid gives s = -30 - 15 = -45 and t = -15.
TEST(Group15_155, GridOffsets) {
    struct Case {
        velkor_func_t* func;
        uint32_t index;
        int16_t s;
        int16_t t;
    };
    const Case cases[] = {
        {func_802CD938, 0, -15, -15}, {func_802CD938, 1, 0, -15},   {func_802CD938, 2, 15, -15},
        {func_802CD938, 3, -15, 0},   {func_802CD938, 4, 0, 0},     {func_802CD938, 5, 15, 0},
        {func_802CD938, 6, -15, 15},  {func_802CD938, 7, 0, 15},    {func_802CD938, 8, 15, 15},
        {func_802CD938, 0x1FF, -30, -15}, // the byte -1: remainder -1, quotient 0
        {func_802CD988, 0, -15, -15}, {func_802CD988, 1, 15, -15},  {func_802CD988, 2, -15, 15},
        {func_802CD988, 3, 15, 15},   {func_802CD988, 0xFF, -45, -15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.func == func_802CD938 ? "3x3 " : "2x2 ") << c.index);
        Harness h;
        constexpr uint32_t s = 0x80300000, t = 0x80300010;
        h.args({c.index, s, t}).call(c.func, {{s, 2}, {t, 2}});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(s)), c.s);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(t)), c.t);
    }
}

// The height above the floor is 500 - 200 = 300. Mode 1 passes both sizes of the record through
// func_802CD388 with that height, while other modes use them as they are. A nonzero result of the
// floor lookup ends the routine with 0 before a size is scaled or a quad built.
TEST(Group15_155, QuadOfATableKind) {
    struct Case {
        uint32_t kind;   // stack byte
        uint8_t mode;
        uint32_t no_floor;
    };
    constexpr uint32_t list = 0x80350000;
    // 200 - 50 is the signed byte -106; mode 2 is not the scaled mode
    for (const Case c : {Case{53, 0, 0}, Case{53, 1, 0}, Case{48, 1, 0}, Case{53, 0, 1}, Case{200, 1, 0}, Case{53, 2, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.kind << " mode " << int{c.mode} << " no floor " << c.no_floor);
        Fake<fn::func_802CEF6C> floor([&](uint8_t* rdram, velkor_context* ctx) {
            swc1(rdram, gpr(ctx, reg::a3), 200.0f);
            set_gpr(ctx, reg::v0, c.no_floor);
        });
        Fake<fn::func_802CD388> scale([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, get_f32(ctx, 12) / 4.0f + 1.0f); });
        Fake<fn::func_802CEDC0> quad([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, list); });
        Harness h;
        // The cast to a signed byte has to match the routine's own index. Kind 53 is 36 bytes into
        // the table; kind 48 is 24 bytes and kind 200, as -106, is 1272 bytes in front of it, with
        // the unsigned product wrapping to give the subtraction.
        const uint32_t r = kinds + 12 * static_cast<uint32_t>(static_cast<int8_t>(c.kind - 50));
        h.rdram.write_f32(r, 40.0f);
        h.rdram.write_f32(r + 4, 20.0f);
        h.rdram.write(r + 8, {0x11, 0x22, 0x33, c.mode});
        // The leading zeros fill the places of a0 and a1, which the two float arguments take up in
        // the calling convention. The upper bits of the stack words are filler, since only their
        // low bytes count.
        h.sets({reg::v0})
            .args({0, 0, f32_to_bits(-3.0f), 0x00000064})
            .float_args(5.0f, 500.0f)
            .stack_args({0xAB00009C, 0xCD000000 | c.kind})
            .call(func_802CF1F0);
        ASSERT_EQ(floor.calls().size(), 1u);
        EXPECT_EQ(floor.calls()[0].f12, 5.0f);
        EXPECT_EQ(floor.calls()[0].f14, 500.0f);
        EXPECT_EQ(floor.calls()[0].a[2], f32_to_bits(-3.0f));
        // The height is returned through a pointer that must lie in the routine's own frame, below
        // the caller's stack top.
        EXPECT_LT(floor.calls()[0].a[3], gvda::testing::stack_top);
        if (c.no_floor != 0) {
            EXPECT_EQ(h.v0(), 0u);
            EXPECT_TRUE(scale.calls().empty());
            EXPECT_TRUE(quad.calls().empty());
            continue;
        }
        EXPECT_EQ(h.v0(), list);
        ASSERT_EQ(quad.calls().size(), 1u);
        if (c.mode == 1) {
            ASSERT_EQ(scale.calls().size(), 2u);
            EXPECT_EQ(scale.calls()[0].f12, 40.0f);
            EXPECT_EQ(scale.calls()[0].f14, 300.0f);
            EXPECT_EQ(scale.calls()[1].f12, 20.0f);
            EXPECT_EQ(scale.calls()[1].f14, 300.0f);
            EXPECT_EQ(quad.calls()[0].f12, 11.0f);
            EXPECT_EQ(quad.calls()[0].f14, 6.0f);
        } else {
            EXPECT_TRUE(scale.calls().empty());
            EXPECT_EQ(quad.calls()[0].f12, 40.0f);
            EXPECT_EQ(quad.calls()[0].f14, 20.0f);
        }
        // The quad gets the floor relative to the object, 200 - 500, so the sign is opposite to
        // the height used for scaling.
        EXPECT_EQ(quad.calls()[0].a[2], f32_to_bits(-300.0f));
        EXPECT_EQ(quad.calls()[0].a[3], 0x9Cu);
    }
}

namespace {

// A probe of distinct words: point (10, 20, 30), then patterns, opacity 150 at +0x2C.
std::array<uint32_t, 12> probe_words() {
    std::array<uint32_t, 12> w{};
    w[0] = f32_to_bits(10.0f);
    w[1] = f32_to_bits(20.0f);
    w[2] = f32_to_bits(30.0f);
    // Each filler word differs from the others, so a word that is skipped, doubled or shifted in
    // the copy fails the comparison.
    for (uint32_t k = 3; k < 11; ++k) {
        w[k] = 0x10000000 * k + 0x00C0FFEE;
    }
    // Memory is big-endian, so the byte at +0x2C is the top byte of this word: 0x96 is 150. The
    // lower three bytes are filler that must be copied along.
    w[11] = 0x96ABCDEF;
    return w;
}

// The by-value words of a call: `in_registers` of them from a0 + `first`, the rest from the
// stack words on.
std::vector<uint32_t> passed(const gvda::testing::Call& c, int first, int in_registers, size_t count) {
    std::vector<uint32_t> out;
    for (int r = 0; r < in_registers; ++r) {
        out.push_back(c.a[first + r]);
    }
    // The stack index starts at 0 however many words came in registers; anything passed after the
    // probe is therefore at stack[count - in_registers].
    for (size_t k = 0; out.size() < count; ++k) {
        out.push_back(c.stack[k]);
    }
    return out;
}

// Runs func_802CDF3C with its four callees replaced, so a test sees what goes into each and
// decides what comes back. The fakes hold a pointer to this object, so it has to stay where it was
// built.
struct ShadowVertexKit {
    Harness h;
    uint32_t off_plane = 0;
    // The start value is one that no case passes, so a placement call that never happens cannot
    // look like grid 0.
    uint32_t placement_mode = 0xDEAD;
    Fake<fn::func_802CDC40> place{[this](uint8_t* rdram, velkor_context* c) {
        // The index and three probe words use up the registers and the other nine words fill the
        // stack from 0x10 to 0x33. The three result pointers therefore start at 0x34, and the grid
        // word follows them at 0x40.
        const uint32_t sp = gpr(c, reg::sp);
        swc1(rdram, lw(rdram, sp + 0x34), 15.0f);
        swc1(rdram, lw(rdram, sp + 0x38), 77.0f);
        swc1(rdram, lw(rdram, sp + 0x3C), 27.0f);
        placement_mode = lw(rdram, sp + 0x40);
    }};
    Fake<fn::func_802CDE94> test{[this](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, off_plane); }};
    Fake<fn::func_802CDB20> plane{[](uint8_t*, velkor_context* c) { set_f32(c, 0, 24.0f); }};
    Fake<fn::func_802CD9EC> vertex;
    void call(uint32_t grid, uint8_t water) {
        h.rdram.write(0x803612B4, {water});
        const auto w = probe_words();
        // Two words of the probe still fit into a2 and a3 and the other ten go on the stack, which
        // puts the grid word right behind them.
        h.args({0x80300000, 5, w[0], w[1]})
            .stack_args({w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11], grid})
            .call(func_802CDF3C);
    }
};

} // namespace

// The probe travels by value through three calls with a different split between registers and
// stack: three words in registers for the placement, four for the other two. A wrong offset in one
// of these copies would shift the words that follow.
TEST(Group15_155, AShadowVertexPassesItsProbeOnWordForWord) {
    ShadowVertexKit k;
    k.off_plane = 1;
    k.call(0, 0);
    const auto w = probe_words();
    const std::vector<uint32_t> probe(w.begin(), w.end());
    ASSERT_EQ(k.place.calls().size(), 1u);
    EXPECT_EQ(k.place.calls()[0].a[0], 5u);
    EXPECT_EQ(passed(k.place.calls()[0], 1, 3, 12), probe);
    EXPECT_EQ(k.placement_mode, 0u);
    ASSERT_EQ(k.test.calls().size(), 1u);
    const auto& t = k.test.calls()[0];
    EXPECT_EQ(passed(t, 0, 4, 12), probe);
    // Eight probe words are on the stack here, so the placed position starts at index 8. The plane
    // lookup below takes only x and z of it.
    EXPECT_EQ(bits_to_f32(t.stack[8]), 15.0f);
    EXPECT_EQ(bits_to_f32(t.stack[9]), 77.0f);
    EXPECT_EQ(bits_to_f32(t.stack[10]), 27.0f);
    ASSERT_EQ(k.plane.calls().size(), 1u);
    const auto& p = k.plane.calls()[0];
    EXPECT_EQ(passed(p, 0, 4, 12), probe);
    EXPECT_EQ(bits_to_f32(p.stack[8]), 15.0f);
    EXPECT_EQ(bits_to_f32(p.stack[9]), 27.0f);
    // off the plane: the plane's height and alpha 0, relative to the probe's point
    ASSERT_EQ(k.vertex.calls().size(), 1u);
    const auto& v = k.vertex.calls()[0];
    EXPECT_EQ(v.a[0], 0x80300000u);
    EXPECT_EQ(v.a[1], 5u);
    // The vertex is stored relative to the probe's point (10, 20, 30). The placed x of 15 gives 5,
    // the plane's height 24 replaces the placed 77 and gives 4, and z gives 27 - 30 = -3.
    EXPECT_EQ(bits_to_f32(v.a[2]), 5.0f);
    EXPECT_EQ(bits_to_f32(v.a[3]), 4.0f);
    EXPECT_EQ((v.stack_words<3>()), (std::array<uint32_t, 3>{f32_to_bits(-3.0f), 0, 0}));
}

// The test against the plane runs only for grid 0 away from water. Without it the placed height
// and the alpha stay. The cases that skip it set off_plane to 1, so consulting the result anyway
// would show as alpha 0. On water the alpha is 200 whatever the probe's opacity byte says.
TEST(Group15_155, AShadowVertexKeepsItsAlphaOnThePlaneAndOnWater) {
    struct Case {
        const char* name;
        uint32_t grid;
        uint8_t water;
        uint32_t off_plane;
        bool tested;
        uint32_t alpha;
    };
    const Case cases[] = {
        {"on the plane", 0, 0, 0, true, 150},
        {"four-vertex grid: no floor test", 1, 0, 1, false, 150},
        {"on water: alpha 200 and no floor test", 0, 1, 1, false, 200},
        {"grid word 2: no floor test", 2, 0, 1, false, 150},
        {"on water 0x80: any bit", 0, 0x80, 1, false, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShadowVertexKit k;
        k.off_plane = c.off_plane;
        k.call(c.grid, c.water);
        EXPECT_EQ(k.placement_mode, c.grid);
        EXPECT_EQ(k.test.calls().size(), c.tested ? 1u : 0u);
        EXPECT_TRUE(k.plane.calls().empty());
        ASSERT_EQ(k.vertex.calls().size(), 1u);
        const auto& v = k.vertex.calls()[0];
        EXPECT_EQ(bits_to_f32(v.a[3]), 57.0f); // the placed height 77 less the probe's 20
        EXPECT_EQ((v.stack_words<3>()), (std::array<uint32_t, 3>{f32_to_bits(-3.0f), c.alpha, c.grid}));
    }
}

namespace {

// Runs func_802CEAE8 with its probe, its allocator and both builders replaced. The allocator hands
// out the entries of blocks in order, the vertex block first and the list block second, and a 0
// stands for a failed allocation.
struct FourVertexShadowKit {
    Harness h;
    uint32_t no_floor = 0;
    std::vector<uint32_t> blocks = {0x80310000, 0x80311000};
    size_t next_block = 0;
    std::vector<uint32_t> asked;
    Fake<fn::func_802CD6C4> probe{[this](uint8_t* rdram, velkor_context* c) {
        const auto w = probe_words();
        for (uint32_t k = 0; k < 12; ++k) {
            sw(rdram, gpr(c, reg::a0) + 4 * k, w[k]);
        }
        set_gpr(c, reg::v0, no_floor);
    }};
    Fake<fn::func_80278F2C> pool{[this](uint8_t*, velkor_context* c) {
        asked.push_back(gpr(c, reg::a0));
        // at() throws on a third request instead of reading past the list.
        set_gpr(c, reg::v0, blocks.at(next_block++));
    }};
    Fake<fn::func_802CDF3C> vertex;
    Fake<fn::func_802CE128> list;
    void call() {
        h.float_args(1.5f, 2.5f).args({0, 0, f32_to_bits(3.5f), 0xFFFF8005}).stack_args({0x123456C8})
            .sets({reg::v0}).call(func_802CEAE8);
    }
};

} // namespace

TEST(Group15_155, TheFourVertexShadowProbesAllocatesAndBuildsItsList) {
    FourVertexShadowKit k;
    k.call();
    EXPECT_EQ(k.h.v0(), 0x80311000u);
    ASSERT_EQ(k.probe.calls().size(), 1u);
    const auto& p = k.probe.calls()[0];
    EXPECT_EQ(p.a[1], f32_to_bits(1.5f));
    EXPECT_EQ(p.a[2], f32_to_bits(2.5f));
    EXPECT_EQ(p.a[3], f32_to_bits(3.5f));
    EXPECT_EQ(p.stack[0], static_cast<uint32_t>(-0x7FFB)); // the scale as s16
    EXPECT_EQ(p.stack[1], 0xC8u);                           // the opacity byte
    // The first block has room for four vertices of 16 bytes, the second is the 40-byte list. The
    // order matters, since the second block is the one returned.
    EXPECT_EQ(k.asked, (std::vector<uint32_t>{64, 40}));
    const auto w = probe_words();
    const std::vector<uint32_t> probe(w.begin(), w.end());
    ASSERT_EQ(k.vertex.calls().size(), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        const auto& v = k.vertex.calls()[i];
        EXPECT_EQ(v.a[0], 0x80310000u);
        EXPECT_EQ(v.a[1], i);
        // Two probe words arrive in a2 and a3 and ten on the stack, so the grid word that follows
        // is stack[10].
        EXPECT_EQ(passed(v, 2, 2, 12), probe) << i;
        EXPECT_EQ(v.stack[10], 1u) << i; // the grid word: four vertices
    }
    ASSERT_EQ(k.list.calls().size(), 1u);
    EXPECT_EQ(k.list.calls()[0].a, (std::array<uint32_t, 4>{0x80311000, 0x80310000, 1, 10}));
    // The list is built last, after all four vertices have been written to the block it refers to.
    EXPECT_EQ(gvda::testing::call_log().back().callee, fn::func_802CE128);
}

// With no fade asked (opacity 0) the probe fill leaves the opacity byte +0x2C alone: each
// vertex gets the opacity given, not what the frame held before.
TEST(Group15_155, TheFourVertexShadowWithoutFadeCarriesTheOpacityGiven) {
    for (const uint32_t opacity : {0x12345600u, 0xC8u}) { // the first is 0 in its low byte
        SCOPED_TRACE(opacity);
        Harness h;
        // The frame of the called routine will lie in these 0x200 bytes, so an opacity byte it
        // leaves unset reads as 0xA5 and not as a harmless 0. The fill has to come before the
        // call.
        for (uint32_t at = gvda::testing::stack_top - 0x200; at < gvda::testing::stack_top; at += 4) {
            h.rdram.write_words(at, {0xA5A5A5A5}); // an earlier frame's words
        }
        Fake<fn::func_802CD6C4> probe([](uint8_t* rdram, velkor_context* c) {
            const auto w = probe_words();
            for (uint32_t k = 0; k < 11; ++k) {
                sw(rdram, gpr(c, reg::a0) + 4 * k, w[k]);
            }
            // The opacity is the sixth argument of the probe call, so it is at sp + 0x14, behind
            // the four register slots and the scale.
            const uint32_t given = lw(rdram, gpr(c, reg::sp) + 0x14) & 0xFF;
            // Mirrors a fill that writes the byte only when a fade is asked: 0xC8 becomes 100, and
            // a low byte of 0 leaves the frame's content untouched.
            if (given != 0) sb(rdram, gpr(c, reg::a0) + 0x2C, static_cast<uint8_t>(given / 2)); // faded
            set_gpr(c, reg::v0, 0);
        });
        Fake<fn::func_80278F2C> pool([n = 0](uint8_t*, velkor_context* c) mutable {
            set_gpr(c, reg::v0, n++ == 0 ? 0x80310000 : 0x80311000);
        });
        Fake<fn::func_802CDF3C> vertex;
        Fake<fn::func_802CE128> list;
        h.float_args(1.5f, 2.5f).args({0, 0, f32_to_bits(3.5f), 5}).stack_args({opacity}).sets({reg::v0}).call(func_802CEAE8);
        ASSERT_EQ(vertex.calls().size(), 4u);
        for (uint32_t i = 0; i < 4; ++i) {
            // stack[9] is the last probe word, whose top byte is the opacity. The expected half is
            // 100 for 0xC8 and 0 for the case without fade.
            EXPECT_EQ(vertex.calls()[i].stack[9] >> 24, (opacity & 0xFF) / 2) << i; // +0x2C
        }
    }
}

// Without a floor nothing is allocated. Otherwise both blocks are requested before either is
// checked, which is why a failed first request still counts two. No vertex is written unless both
// succeeded, and the result is 0 in each of these cases.
TEST(Group15_155, TheFourVertexShadowGivesZeroWithoutAFloorOrMemory) {
    struct Case {
        const char* name;
        uint32_t no_floor;
        std::vector<uint32_t> blocks;
        size_t asked;
    };
    const Case cases[] = {
        {"no floor", 1, {0x80310000, 0x80311000}, 0},
        {"no vertex block", 0, {0, 0x80311000}, 2},
        {"no list block: the vertex block stays taken", 0, {0x80310000, 0}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FourVertexShadowKit k;
        k.no_floor = c.no_floor;
        k.blocks = c.blocks;
        k.call();
        EXPECT_EQ(k.h.v0(), 0u);
        EXPECT_EQ(k.asked.size(), c.asked);
        EXPECT_TRUE(k.vertex.calls().empty());
        EXPECT_TRUE(k.list.calls().empty());
    }
}
