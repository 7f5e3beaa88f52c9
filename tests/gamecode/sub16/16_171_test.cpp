// Ground decals and the screen-area projection.
#include "unit16c_support.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using unit16c::w;

namespace {

// A non-zero value here, 0x80 as well as 1, moves all three vertex coordinates by 5.
constexpr uint32_t shift_byte = 0x803612B0;

// func_802CD938 / func_802CD988: the texture steps of corner i into two s16.
void steps_of_three(uint8_t* rdram, velkor_context* ctx) {
    const int32_t i = static_cast<int8_t>(gpr(ctx, reg::a0));
    // Columns and rows 0, 1, 2 become -15, 0, 15. Corner 5 has column 2 and row 1 and so steps
    // (15, 0).
    sh(rdram, gpr(ctx, reg::a1), static_cast<uint16_t>((i % 3) * 15 - 15));
    sh(rdram, gpr(ctx, reg::a2), static_cast<uint16_t>((i / 3) * 15 - 15));
}
void steps_of_two(uint8_t* rdram, velkor_context* ctx) {
    const int32_t i = static_cast<int8_t>(gpr(ctx, reg::a0));
    sh(rdram, gpr(ctx, reg::a1), static_cast<uint16_t>((i % 2) * 30 - 15));
    sh(rdram, gpr(ctx, reg::a2), static_cast<uint16_t>((i / 2) * 30 - 15));
}

} // namespace

// The routine asks for the floor at (x, y, z), sizes the decal by the low byte of its kind and
// passes the half-size twice to func_802CEDC0, whose result it returns. Kind 10 halves the integer
// size, so 31 gives 15; kinds 11 and 12 halve the float from their helper, so 91 gives 45.5. The
// other kinds tried here return 0 without building.
TEST(Group16_171, TheDecalIsSizedByItsKind) {
    struct Case {
        uint32_t kind;
        int16_t size;
        float helper;  // what func_802CD388 / func_802CD444 give
        bool built;
        float c;
    };
    const Case cases[] = {
        {10, 31, 0, true, 15.0f},       // the integer halving drops the odd unit
        {10, -31, 0, true, -15.0f},     // toward zero
        {0x10A, 200, 0, true, 100.0f},  // only the low byte is the kind
        {11, 120, 91.0f, true, 45.5f},
        {12, 120, 120.0f, true, 60.0f},
        {12, 120, 0.0f, true, 0.0f},    // above the cut-off: still built, half-size 0
        {9, 120, 0, false, 0},
        {13, 120, 0, false, 0},
        {0x8A, 120, 0, false, 0},       // -118
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.kind << " " << c.size);
        Harness h;
        const float x = 12.5f, y = 310.25f, z = -77.75f, floor = 17.125f;
        std::vector<uint32_t> floor_at;
        Fake<fn::func_802CEF6C> ground{[&](uint8_t* r, velkor_context* x2) {
            floor_at.push_back(gpr(x2, reg::a3));
            // The floor height comes back through the pointer in a3, while v0 carries the status:
            // 0 means that a floor was found.
            swc1(r, gpr(x2, reg::a3), floor);
            sub16::returns_v0(x2, 0);
        }};
        Fake<fn::func_802CD388> shrink{[&](uint8_t*, velkor_context* x2) { set_f32(x2, 0, c.helper); }};
        Fake<fn::func_802CD444> cut{[&](uint8_t*, velkor_context* x2) { set_f32(x2, 0, c.helper); }};
        Fake<fn::func_802CEDC0> build{[](uint8_t*, velkor_context* x2) { sub16::returns_v0(x2, 0x80301230); }};
        // x and y travel in f12 and f14, so a0 and a1 hold filler. The 0x5A above the size and the
        // 0x123456 above the alpha check that the routine cuts them to an s16 and a byte.
        h.float_args(x, y).args({0xAAAA0000, 0xBBBB0000, f32_to_bits(z), static_cast<uint16_t>(c.size) | 0x5A0000u})
            .stack_args({0x123456A7, c.kind})
            .sets({reg::v0})
            .call(func_802CF080);
        ASSERT_EQ(ground.calls().size(), 1u);
        EXPECT_EQ(ground.calls()[0].f12, x);
        EXPECT_EQ(ground.calls()[0].f14, y);
        EXPECT_EQ(ground.calls()[0].a[2], f32_to_bits(z));
        const float d = y - floor;
        const int8_t kind = static_cast<int8_t>(c.kind);
        EXPECT_EQ(shrink.calls().size(), kind == 11 ? 1u : 0u);
        EXPECT_EQ(cut.calls().size(), kind == 12 ? 1u : 0u);
        for (const auto* calls : {&shrink.calls(), &cut.calls()}) {
            if (!calls->empty()) {
                // The helper gets the full size and the height above the floor; the halving is
                // done on its answer.
                EXPECT_EQ((*calls)[0].f12, static_cast<float>(c.size));
                EXPECT_EQ((*calls)[0].f14, d);
            }
        }
        if (!c.built) {
            EXPECT_EQ(build.calls().size(), 0u);
            EXPECT_EQ(h.v0(), 0u);
            continue;
        }
        ASSERT_EQ(build.calls().size(), 1u);
        EXPECT_EQ(f32_to_bits(build.calls()[0].f12), f32_to_bits(c.c));
        EXPECT_EQ(f32_to_bits(build.calls()[0].f14), f32_to_bits(c.c));
        // The drop goes in negated: 310.25 - 17.125 is passed as -293.125.
        EXPECT_EQ(build.calls()[0].a[2], f32_to_bits(-d));
        EXPECT_EQ(build.calls()[0].a[3], 0xA7u);
        EXPECT_EQ(h.v0(), 0x80301230u);
    }
}

TEST(Group16_171, NoFloorBuildsNoDecal) {
    // These are the kinds that would otherwise build a decal, so the status 1 alone accounts for
    // the empty result.
    for (uint32_t kind : {10u, 11u, 12u}) {
        SCOPED_TRACE(kind);
        Harness h;
        Fake<fn::func_802CEF6C> ground{[](uint8_t*, velkor_context* x) { sub16::returns_v0(x, 1); }};
        Fake<fn::func_802CD388> shrink;
        Fake<fn::func_802CD444> cut;
        Fake<fn::func_802CEDC0> build;
        h.float_args(1.0f, 2.0f).args({0, 0, f32_to_bits(3.0f), 40}).stack_args({255, kind}).sets({reg::v0}).call(func_802CF080);
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(shrink.calls().size() + cut.calls().size() + build.calls().size(), 0u);
    }
}

TEST(Group16_171, TheDecalVertexIsRoundedStepsAndShifted) {
    struct Case {
        uint32_t i, grid;
        uint8_t shift;
        int32_t s, t;
        int calls938, calls988;
    };
    const Case cases[] = {
        {5, 0, 0, 15, 0, 1, 0},
        {7, 0x100, 1, 0, 15, 1, 0},     // grid is the low byte; shift set
        {3, 1, 0, 15, 15, 0, 1},
        {0x102, 0x301, 0x80, -15, 15, 0, 1},
        {4, 2, 0, 0, 0, 0, 0},          // no such grid: steps 0, 0
        {4, 0xFF, 1, 0, 0, 0, 0},
        {0x1FE, 1, 0, -15, -45, 0, 1},  // the index is its low byte, signed: -2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.i << " " << c.grid);
        Harness h;
        // Both neighbours are non-zero, so a read at the wrong address would shift the vertex in
        // the cases where the byte is 0.
        h.rdram.write({shift_byte - 1}, {0x33, c.shift, 0x44});
        std::vector<float> rounded;
        Fake<fn::func_802D22C4> round{[&](uint8_t* r, velkor_context* x) {
            rounded.push_back(get_f32(x, 12));
            unit16c::round_half_away(r, x);
        }};
        Fake<fn::func_802CD938> three{steps_of_three};
        Fake<fn::func_802CD988> two{steps_of_two};
        Fake<fn::func_802D2210> vertex;
        // With an integer as first argument, the calling convention passes the floats x and y in
        // a2 and a3 as bit patterns, and z on the stack. The alpha 0xCD91 counts as its low byte
        // 0x91.
        h.args({0x80250000, c.i, f32_to_bits(10.5f), f32_to_bits(-3.5f)})
            .stack_args({f32_to_bits(-700.49f), 0xCD91, c.grid})
            .call(func_802CD9EC);
        ASSERT_EQ(rounded.size(), 3u);
        EXPECT_EQ(rounded, (std::vector<float>{10.5f, -3.5f, -700.49f}));
        ASSERT_EQ(three.calls().size(), static_cast<size_t>(c.calls938));
        ASSERT_EQ(two.calls().size(), static_cast<size_t>(c.calls988));
        for (const auto* calls : {&three.calls(), &two.calls()}) {
            if (!calls->empty()) {
                EXPECT_EQ((*calls)[0].a[0], w(static_cast<int8_t>(c.i)));
                EXPECT_EQ((*calls)[0].a[2], (*calls)[0].a[1] + 2);
            }
        }
        const int32_t k = c.shift != 0 ? 5 : 0;
        ASSERT_EQ(vertex.calls().size(), 1u);
        // Rounding comes before the shift. -3.5 becomes -4 and then 1; adding 5 first would give
        // 1.5, which rounds to 2.
        const std::array<uint32_t, 11> expected = {0x80250000, w(static_cast<int8_t>(c.i)), w(11 + k), w(-4 + k), w(-700 + k),
                                                   w(c.s * 32), w(c.t * 32), 255, 255, 255, 0x91};
        EXPECT_EQ(unit16c::vertex_args(vertex.calls()[0]), expected);
    }
}

// The grid is m = 3 - n wide. The column i % m and the row i / m, less 1, give the two steps; for
// m = 2 the second column or row gives 1 instead of 0, so the corners lie at -1 and 1. With n = 0
// and i = -4 the remainder and the quotient are both -1 and end as -2.
TEST(Group16_171, TheGridStepsOfEachKind) {
    struct Case {
        uint32_t i, n;
        int8_t p, q;
    };
    const Case cases[] = {
        {0, 1, -1, -1}, {1, 1, 1, -1}, {2, 1, -1, 1}, {3, 1, 1, 1},            // the 2x2 corners
        {0, 0, -1, -1}, {4, 0, 0, 0},   {5, 0, 1, 0},  {8, 0, 1, 1}, {6, 0, -1, 1}, // the 3x3 grid
        {0xFC, 0, -2, -2},                                                     // -4: toward zero
        {3, 2, -1, 2},                                                         // m = 1
        {0x105, 0x200, 1, 0},                                                  // the low bytes count
        {5, 0xFF, 0, 0},                                                       // n = -1: m = 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.i << " " << c.n);
        Harness h;
        h.rdram.write({0x80260000}, {0x71, 0x72, 0x73, 0x74});
        h.args({c.i, c.n, 0x80260001, 0x80260002}).call(func_802CDB74, {{0x80260001, 2}});
        EXPECT_EQ(static_cast<int8_t>(h.rdram.byte(0x80260001)), c.p);
        EXPECT_EQ(static_cast<int8_t>(h.rdram.byte(0x80260002)), c.q);
    }
}

TEST(Group16_171, GridKindThreeTrapsOnTheDivision) {
    Harness h;
    // n = 3 makes the width 3 - n zero, and the division by it ends in the game's break trap.
    EXPECT_GAME_EXIT(h.args({1, 3, 0x80260000, 0x80260001}).call(func_802CDB74),
                     "Encountered break at original vram 0x802CDB74");
}

// Inside the limits the alpha is a * (1 - (v - n) / (f - n)), truncated; outside them it is 0. For
// a = 255, v = 133, n = 100 and f = 400 the factor is 1 - 33 / 300 = 0.89, and 226.95 is stored as
// 226.
TEST(Group16_171, TheFadeRunsFromNearToFar) {
    struct Case {
        uint32_t a, v, n, f;
        uint8_t alpha;
    };
    const Case cases[] = {
        {200, 100, 100, 400, 200},           // at the near limit: full
        {200, 400, 100, 400, 0},             // at the far limit: 0
        {200, 99, 100, 400, 0},              // just outside either limit
        {200, 401, 100, 400, 0},
        {255, 133, 100, 400, 226},           // 255 * 0.89
        {0x1FF, 250, 100, 400, 127},         // the alpha is a byte
        {3, 1, 0, 3, 1},                     // in double 3 * (1 - 1/3f) stays below 2
        {90, 0xFFFF, 0xFFF6, 10, 49},        // s16: v = -1, n = -10, f = 10 -> 90 * (1 - 9/20)
        {90, 0x10005, 0, 10, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a << " " << c.v << " " << c.n << " " << c.f);
        Harness h;
        // The alpha byte starts as 0x22, so the cases that expect 0 prove that a store took place.
        h.rdram.write({0x80270000 + 0x2B}, {0x11, 0x22, 0x33});
        h.args({0x80270000, c.a, c.v, c.n}).stack_args({c.f}).call(func_802CE3EC, {{0x8027002C, 1}});
        EXPECT_EQ(h.rdram.byte(0x8027002C), c.alpha);
    }
}

TEST(Group16_171, TheScreenAreaProjection) {
    for (bool room : {true, false}) {
        SCOPED_TRACE(room);
        Harness h;
        // Entries are 16 bytes long. The argument 0x302 counts as its low byte 2 and selects the
        // entry at offset 32, so the values of this first entry must not show up in the call.
        h.rdram.write_words(0x803612C4, {1, 2, 3, 4});
        h.rdram.write_words(0x803612C4 + 32, {w(-37), 1000, 5, 6});
        // The pool hands out blocks downwards from the given end, as many as the second argument
        // says; a request beyond that gets 0.
        unit16c::FramePool pool(0x80380000, room ? 1 : 0);
        // the projection gives no result: its v0 is not the block's (the real one calls on and clobbers it)
        Fake<fn::func_80324D74> ortho{[](uint8_t*, velkor_context* x) {
            gvda::set_gpr(x, reg::v0, static_cast<uint32_t>(gvda::testing::Context::sentinel(reg::v0)));
        }};
        h.args({0x302}).sets({reg::v0}).call(func_802CFC68);
        EXPECT_EQ(pool.sizes, std::vector<uint32_t>{64});
        if (!room) {
            EXPECT_EQ(h.v0(), 0u);
            EXPECT_EQ(ortho.calls().size(), 0u);
            continue;
        }
        EXPECT_EQ(h.v0(), 0x80380000u - 64);
        ASSERT_EQ(ortho.calls().size(), 1u);
        const auto& c = ortho.calls()[0];
        // The area is 320 by 240 units, taken from the entry's two words: -37 to -37 + 320 = 283
        // across, and 1000 - 240 = 760 to 1000 the other way.
        EXPECT_EQ(c.a, (std::array<uint32_t, 4>{0x80380000u - 64, f32_to_bits(-37.0f), f32_to_bits(283.0f), f32_to_bits(760.0f)}));
        EXPECT_EQ(c.stack_words<4>(), (std::array<uint32_t, 4>{f32_to_bits(1000.0f), f32_to_bits(0.0f), f32_to_bits(3.0f), f32_to_bits(1.0f)}));
    }
}
