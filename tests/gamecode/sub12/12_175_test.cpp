// Menu-segment vector, matrix and point-mass routines.
#include "../sub11/scene_test_support.h"

#include <cmath>
#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using menu_test::plant_vec3;
using menu_test::vec3_at;
using scene_test::b;

namespace {

// The vectors sit 0x100 bytes apart and the matrices 0x1000 apart, so a planted 12-byte vector or
// a 64-byte matrix cannot overlap its neighbour.
constexpr uint32_t va = 0x80300000, vb = 0x80300100;
constexpr uint32_t source = 0x80301000, destination = 0x80302000;

} // namespace

TEST(Group12_175, DotProductAddsYAndXBeforeZ) {
    struct Case {
        // The first row's products are 4, 1e8 and 4. Neighbouring floats near 1e8 are 8 apart, so
        // each 4 is half a step and is lost when added alone. The other rows are plain sums: 4 +
        // 10 + 18 = 32 and -3 - 2 + 0 = -5.
        float ax, ay, az, bx, by, bz;
        float expected;
    };
    // 1e8 + 4 rounds back to 1e8 (a tie to even), so y + x + z stays at 1e8; adding
    // x and z first would give 1e8 + 8.
    const std::vector<Case> cases = {
        {2, 1e4f, 2, 2, 1e4f, 2, 1e8f},
        {1, 2, 3, 4, 5, 6, 32},
        {-1.5f, 0.5f, 0, 2, -4, 7, -5},
    };
    for (const Case& c : cases) {
        Harness h;
        plant_vec3(h.rdram, va, c.ax, c.ay, c.az);
        plant_vec3(h.rdram, vb, c.bx, c.by, c.bz);
        h.args({va, vb}).sets_float({0}).call(func_80194EF8);
        EXPECT_EQ(b(h.f0()), b(c.expected));
    }
}

// The routine has the adjugate of the source written straight into the destination, takes the
// determinant of the source, then divides the sixteen elements in place. A determinant whose
// magnitude is below the threshold goes to the fatal routine instead.
TEST(Group12_175, InverseDividesTheAdjugateByADeterminantAboveTheThreshold) {
    struct Case {
        float det;
        bool fatal;
    };
    // The limit itself passes with either sign and the next values inside it fail, so the
    // comparison is strict and made on the magnitude.
    const std::vector<Case> cases = {{2.0f, false}, {-0.5f, false}, {0.25f, false}, {-0.25f, false},
                                     {0.2499999f, true}, {-0.2499999f, true}, {0.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.det);
        Harness h;
        // The threshold is a double in game memory, so it has to be planted. 0.25 is exact in both
        // precisions, which lets the float cases land exactly on it.
        h.rdram.write_f64(0x801B8A48, 0.25);
        menu_test::Matrix adj{};
        for (int i = 0; i < 16; ++i) {
            // The elements run from -5.5 to 9.5 in steps of 1. None is zero and no two are equal,
            // so a skipped or misplaced division shows up.
            adj[i] = static_cast<float>(i) - 5.5f;
        }
        Fake<fn::func_801950D0> adjugate{[&](uint8_t* rdram, velkor_context* ctx) {
            for (uint32_t i = 0; i < 16; ++i) {
                swc1(rdram, gpr(ctx, reg::a1) + 4 * i, adj[i]);
            }
        }};
        Fake<fn::func_801956B8> determinant{[&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.det); }};
        Fake<fn::func_8018D1F8> fatal;
        h.args({source, destination}).call(func_80194FBC, {{destination, 64}});
        ASSERT_EQ(adjugate.calls().size(), 1u);
        EXPECT_EQ(adjugate.calls()[0].a[0], source);
        EXPECT_EQ(adjugate.calls()[0].a[1], destination);
        ASSERT_EQ(determinant.calls().size(), 1u);
        EXPECT_EQ(determinant.calls()[0].a[0], source);
        ASSERT_EQ(fatal.calls().size(), c.fatal ? 1u : 0u);
        const menu_test::Matrix out = menu_test::matrix_at(h.rdram, destination);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(b(out[i]), b(c.fatal ? adj[i] : adj[i] / c.det)) << i;
        }
        if (c.fatal) {
            EXPECT_EQ(fatal.calls()[0].a[0], 0x801B8990u);
        }
    }
}

// Three plane turns are made in a fixed order: y and z by the first angle, x and z by the second,
// x and y by the third. Each call gets the addresses of two components of the same vector, so a
// later turn works on what an earlier one left there. The fake rotates nothing; the test checks
// the angles, addresses and order.
TEST(Group12_175, RotationTurnsThreePlanesByTheGlobalAngles) {
    Harness h;
    h.rdram.write_f32(0x801BADF0, 10.0f);
    h.rdram.write_f32(0x801BADF4, -20.0f);
    h.rdram.write_f32(0x801BADF8, 30.5f);
    Fake<fn::func_801949C0> turn;
    h.args({va}).call(func_80198228);
    ASSERT_EQ(turn.calls().size(), 3u);
    const float angles[] = {10.0f, -20.0f, 30.5f};
    const uint32_t us[] = {va + 4, va, va};
    const uint32_t vs[] = {va + 8, va + 8, va + 4};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b(turn.calls()[i].f12), b(angles[i]));
        EXPECT_EQ(turn.calls()[i].a[1], us[i]);
        EXPECT_EQ(turn.calls()[i].a[2], vs[i]);
    }
}

// The record keeps the previous position at 0x30, the current one at 0x3C, the last step at 0x78
// and flags at 0x1BC. The step is current minus previous, and the previous position then becomes
// the current one. A free point also gets a downward pull on y and moves by the step.
TEST(Group12_175, PositionStepRecordsTheStepAndMovesUnlessHeld) {
    struct Case {
        float px, py, pz, cx, cy, cz;
        uint32_t flags;
    };
    const std::vector<Case> cases = {
        {1, 2, 3, 1, 2, 3, 0},            // at rest: the pull alone
        {1, 2, 3, 1, 2, 3, 0x40},          // held: step 0, position kept
        {0, 0, 0, 0.5f, -1, 2, 0x01},      // held by the other bit
        {0, 0, 0, 0.5f, -1, 2, 0xFFBE},    // every other bit: moves
        {-3, 7, 0.25f, 1, 1.1f, -2, 0x02},
    };
    const double k = 0.1; // its product in double differs from the single one
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        Harness h;
        const uint32_t r = 0x80310000;
        h.rdram.write_f64(0x801B86F8, k);
        plant_vec3(h.rdram, r + 0x30, c.px, c.py, c.pz);
        plant_vec3(h.rdram, r + 0x3C, c.cx, c.cy, c.cz);
        // The nines are stale values: a held point at rest must still have its step overwritten
        // with zeros.
        plant_vec3(h.rdram, r + 0x78, 9, 9, 9);
        h.rdram.write_words(r + 0x1BC, {c.flags});
        h.args({r}).call(func_80191A34, {{r + 0x30, 24}, {r + 0x78, 12}});
        const float sx = c.cx - c.px, sy = c.cy - c.py, sz = c.cz - c.pz;
        EXPECT_EQ(vec3_at(h.rdram, r + 0x30), (std::array<float, 3>{c.cx, c.cy, c.cz}));
        // 0x41 joins the two holding bits, 0x40 and 0x01; either is enough. A held point records
        // its raw step, without the pull.
        if ((c.flags & 0x41) != 0) {
            EXPECT_EQ(vec3_at(h.rdram, r + 0x78), (std::array<float, 3>{sx, sy, sz}));
            EXPECT_EQ(vec3_at(h.rdram, r + 0x3C), (std::array<float, 3>{c.cx, c.cy, c.cz}));
            continue;
        }
        // The pull is added in double and rounded once. For the point at rest, sy is 0, so the
        // step is -0.4 and y goes from 2 to about 1.6.
        const float pulled = static_cast<float>(-4.0 * k + static_cast<double>(sy));
        EXPECT_EQ(b(h.rdram.f32(r + 0x7C)), b(pulled));
        EXPECT_EQ(vec3_at(h.rdram, r + 0x78), (std::array<float, 3>{sx, pulled, sz}));
        EXPECT_EQ(vec3_at(h.rdram, r + 0x3C), (std::array<float, 3>{c.cx + sx, c.cy + pulled, c.cz + sz}));
    }
}

TEST(Group12_175, CouplingMovesBothEndsByTheScaledHeightDifference) {
    struct Case {
        float ay, by;
        uint32_t a_flags, b_flags;
    };
    // 0xFFFFFFFD sets every bit but 2 and 0x102 sets 2 beside another bit, so the cases show that
    // bit 2 alone pins an end's position.
    const std::vector<Case> cases = {{3.0f, 1.0f, 0, 0},          {3.0f, 1.0f, 2, 0},   {-1.0f, 4.0f, 0, 0xFFFFFFFD},
                                     {1.0f, 5.0f, 0xFFFFFFFD, 0x102}, {3.0f, 1.0f, 0, 2}, {2.0f, 2.0f, 0, 0}};
    const double k = 0.3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ay);
        Harness h;
        const uint32_t link = 0x80320000, a = 0x80321000, e = 0x80322000;
        h.rdram.write_f64(0x801B5F90, k);
        h.rdram.write_words(link + 0x1C, {a, e});
        plant_vec3(h.rdram, a + 0x20, -0.0f, c.ay, 5.0f);
        plant_vec3(h.rdram, e + 0x20, -0.0f, c.by, 6.0f);
        plant_vec3(h.rdram, a + 0x38, -0.0f, 10.0f, 1.0f);
        plant_vec3(h.rdram, e + 0x38, -0.0f, 20.0f, 2.0f);
        h.rdram.write_words(a + 0x54, {c.a_flags});
        h.rdram.write_words(e + 0x54, {c.b_flags});
        h.args({link}).call(func_80181FF0, {{a + 0x20, 0x2C}, {e + 0x20, 0x2C}});
        // The subtraction is done in single precision and the scaling in double, with one rounding
        // back to single at the end.
        const float dy = static_cast<float>(static_cast<double>(c.ay - c.by) * k);
        // x: -0.0 - 0.0 stays -0.0, -0.0 + 0.0 is +0.0.
        EXPECT_EQ(b(h.rdram.f32(a + 0x38)), b(-0.0f));
        EXPECT_EQ(b(h.rdram.f32(e + 0x38)), b(0.0f));
        EXPECT_EQ(b(h.rdram.f32(a + 0x3C)), b(10.0f - dy));
        EXPECT_EQ(b(h.rdram.f32(e + 0x3C)), b(20.0f + dy));
        EXPECT_EQ(b(h.rdram.f32(a + 0x40)), b(1.0f));
        // Bit 2 holds back the position only. The vector at 0x38 changes for pinned ends too.
        const bool a_moves = (c.a_flags & 2) == 0, e_moves = (c.b_flags & 2) == 0;
        EXPECT_EQ(b(h.rdram.f32(a + 0x24)), b(a_moves ? c.ay - dy : c.ay));
        EXPECT_EQ(b(h.rdram.f32(e + 0x24)), b(e_moves ? c.by + dy : c.by));
        // A moving end has +0.0 added to x, which turns -0.0 into +0.0. A pinned end skips the
        // addition, so the sign of its zero survives.
        EXPECT_EQ(b(h.rdram.f32(e + 0x20)), b(e_moves ? 0.0f : -0.0f));
        EXPECT_EQ(b(h.rdram.f32(e + 0x28)), b(6.0f));
    }
}

TEST(Group12_175, OrientationRoutineLeavesEverythingAsItWas) {
    for (const int32_t selector : {-1, 0, 5}) {
        for (const uint32_t index : {0u, 2u, 3u}) {
            Harness h;
            const uint32_t words = 0x80330000;
            h.rdram.write_words(words, {1, 2, 3, 4});
            plant_vec3(h.rdram, va, 1.25f, -0.0f, std::nanf(""));
            // Raw bytes are compared because a NaN never equals itself and -0.0 equals +0.0, so a
            // float comparison would fail on the first and miss a change in the second.
            const auto before = h.rdram.read(va, 12);
            h.args({words, va, b(3.0f), index}).stack_args({static_cast<uint32_t>(selector)}).call(func_80195B20, {{va, 12}});
            EXPECT_EQ(h.rdram.read(va, 12), before);
        }
    }
}
