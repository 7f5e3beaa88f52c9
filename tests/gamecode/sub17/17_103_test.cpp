// Three-component vector routines.
#include "engine_tables.h"
#include "game_test_kit.h"

#include <bit>
#include <cmath>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::stack_top;

namespace {

// Drives vector routines on guest memory: a test plants float or halfword triples at fixed
// addresses, passes those addresses in argument registers, calls the routine and reads the result
// back. The vectors start 16 bytes apart, so a 12-byte float vector leaves one spare word that a
// test can fill to detect a fourth component being touched. Each call lists the address and byte
// size of the destination the routine writes. Normalising goes through the square root
// func_80323A50, which its tests replace with a recording fake before the call.
constexpr uint32_t va = 0x80200000;
constexpr uint32_t vb = 0x80200010;
constexpr uint32_t vc = 0x80200020;
constexpr uint32_t vd = 0x80200030;

void plant(Harness& h, uint32_t v, float x, float y, float z) {
    h.rdram.write_f32(v, x);
    h.rdram.write_f32(v + 4, y);
    h.rdram.write_f32(v + 8, z);
}
void plant_s16(Harness& h, uint32_t v, int16_t x, int16_t y, int16_t z) {
    h.rdram.plant_table<int16_t>(v, {x, y, z});
}
// The comparison is exact, so expected values must be what single-precision arithmetic yields. A
// NaN matches nothing, and a zero of either sign matches 0.0f.
void expect_vector(Harness& h, uint32_t v, float x, float y, float z) {
    EXPECT_EQ(h.rdram.f32(v), x);
    EXPECT_EQ(h.rdram.f32(v + 4), y);
    EXPECT_EQ(h.rdram.f32(v + 8), z);
}
void expect_s16(Harness& h, uint32_t v, int16_t x, int16_t y, int16_t z) {
    EXPECT_EQ(static_cast<int16_t>(h.rdram.half(v)), x);
    EXPECT_EQ(static_cast<int16_t>(h.rdram.half(v + 2)), y);
    EXPECT_EQ(static_cast<int16_t>(h.rdram.half(v + 4)), z);
}

} // namespace

TEST(Group17_103, SetCopiesTheBitPatternsAndReturnsTheSpillSlot) {
    Harness h;
    h.args({va, 0x3F800000, 0x7FC00001, 0xC0490FDB}).sets({reg::v0});
    h.call(func_80378840, {{va, 12}});
    EXPECT_EQ(h.rdram.word(va), 0x3F800000u);
    EXPECT_EQ(h.rdram.word(va + 4), 0x7FC00001u); // a NaN payload survives: no conversion
    EXPECT_EQ(h.rdram.word(va + 8), 0xC0490FDBu);
    EXPECT_EQ(h.v0(), stack_top);
    // v0 points at the stack slot where the first argument was spilled, so the word there is the
    // destination address; the fourth argument lies 12 bytes further on.
    EXPECT_EQ(h.rdram.word(stack_top), va);
    EXPECT_EQ(h.rdram.word(stack_top + 12), 0xC0490FDBu);
}

TEST(Group17_103, HalfwordSetKeepsTheLowHalvesAndSignExtendsTheArguments) {
    Harness h;
    // The upper halves hold junk that must be dropped: 0x1234FFFF stores 0xFFFF, which reads back
    // as -1, and 0x00017FFF stores 0x7FFF.
    h.args({va, 0x1234FFFF, 0x00017FFF, 0xFFFF8000}).sets({reg::v0});
    h.call(func_8037897C, {{va, 6}});
    expect_s16(h, va, -1, 0x7FFF, -0x8000);
    EXPECT_EQ(h.ctx->gpr[reg::a1], 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(h.ctx->gpr[reg::a2], 0x7FFFull);
    EXPECT_EQ(h.ctx->gpr[reg::a3], 0xFFFFFFFFFFFF8000ull);
    EXPECT_EQ(h.v0(), stack_top);
}

TEST(Group17_103, HalfwordAddAndSubtractWrapAtSixteenBits) {
    struct Case {
        velkor_func_t* func;
        int16_t dest[3];
        int16_t src[3];
        int16_t expected[3];
    };
    // Row one adds and row two subtracts. 0x7FFF + 1 wraps to -0x8000, -0x8000 - 1 wraps to
    // 0x7FFF, and 0 - (-0x8000) is 0x8000, which as a signed halfword is -0x8000 again.
    const Case cases[] = {
        {func_803789C8, {0x7FFF, -5, 100}, {1, -7, -300}, {-0x8000, -12, -200}},
        {func_80378A78, {-0x8000, 10, 0}, {1, 25, -0x8000}, {0x7FFF, -15, -0x8000}},
    };
    for (const Case& c : cases) {
        Harness h;
        plant_s16(h, va, c.dest[0], c.dest[1], c.dest[2]);
        plant_s16(h, vb, c.src[0], c.src[1], c.src[2]);
        h.rdram.plant_table<int16_t>(va + 6, {5}); // a fourth component would change the halfword past dest
        h.rdram.plant_table<int16_t>(vb + 6, {3});
        h.args({va, vb}).sets({reg::v0});
        h.call(c.func, {{va, 6}});
        expect_s16(h, va, c.expected[0], c.expected[1], c.expected[2]);
        // The source must come through unchanged; only the destination is an output.
        expect_s16(h, vb, c.src[0], c.src[1], c.src[2]);
        EXPECT_EQ(h.v0(), stack_top);
    }
}

TEST(Group17_103, FloatAddAndHalfwordConversion) {
    Harness h;
    plant(h, va, 1.5f, -2.0f, 1e30f);
    plant(h, vb, 0.25f, 2.0f, 1e30f);
    h.rdram.write_f32(va + 12, 7.0f); // a fourth component would change the word past dest
    h.rdram.write_f32(vb + 12, 9.0f);
    h.args({va, vb}).sets({reg::v0});
    h.call(func_8037888C, {{va, 12}});
    // Exact equality works because no sum rounds: 1.5 + 0.25 and -2 + 2 are exact, and doubling
    // 1e30f only raises its exponent.
    expect_vector(h, va, 1.75f, 0.0f, 2e30f);
    EXPECT_EQ(h.v0(), stack_top);

    // Both halfword extremes fit in a float's 24-bit significand, so the conversion is exact. The
    // source takes 6 bytes and the result 12.
    plant_s16(h, vc, -0x8000, 0, 0x7FFF);
    h.args({vd, vc}).sets({reg::v0});
    h.call(func_80378AD0, {{vd, 12}});
    expect_vector(h, vd, -32768.0f, 0.0f, 32767.0f);
}

TEST(Group17_103, CrossProductMatchesTheReferenceAndSeesItsOwnOutputWhenAliased) {
    {
        Harness h;
        plant(h, va, 0.3f, -1.7f, 2.25f);
        plant(h, vb, 4.1f, 0.6f, -3.3f);
        h.args({vc, va, vb}).sets({reg::v0});
        h.call(func_80378D38, {{vc, 12}});
        // The doubles start from the same float literals the routine reads, so the tolerance
        // covers only the routine's own rounding. The first component is -1.7 * -3.3 - 2.25 * 0.6,
        // about 4.26.
        const double a[3] = {0.3f, -1.7f, 2.25f};
        const double b[3] = {4.1f, 0.6f, -3.3f};
        EXPECT_NEAR(h.rdram.f32(vc), a[1] * b[2] - a[2] * b[1], 1e-5);
        EXPECT_NEAR(h.rdram.f32(vc + 4), a[2] * b[0] - a[0] * b[2], 1e-5);
        EXPECT_NEAR(h.rdram.f32(vc + 8), a[0] * b[1] - a[1] * b[0], 1e-5);
        EXPECT_EQ(h.v0(), stack_top);
    }
    {
        // (1, 2, 3) x (4, 5, 6) is (-3, 6, -3); written over a, the later components use the
        // new a: (-3, 2, 3) gives 4*3 - 6*(-3) = 30, then (-3, 30, 3) gives 5*(-3) - 4*30.
        Harness h;
        plant(h, va, 1, 2, 3);
        plant(h, vb, 4, 5, 6);
        h.args({vc, va, vb});
        h.call(func_80378D38, {{vc, 12}});
        expect_vector(h, vc, -3, 6, -3);
        h.args({va, va, vb});
        h.call(func_80378D38, {{va, 12}});
        expect_vector(h, va, -3, 30, -135);
    }
}

TEST(Group17_103, TriangleNormalIsNotNormalisedAndRereadsItsInputs) {
    Harness h;
    // The normal is (Q - P) x (R - Q), with P, Q and R in argument order. These points form a
    // right angle with sides 2 and 3, so the result has length 6, not 1.
    plant(h, va, 0, 0, 0);
    plant(h, vb, 2, 0, 0);
    plant(h, vc, 2, 3, 0);
    h.args({vd, va, vb, vc}).sets({reg::v0});
    h.call(func_80378C50, {{vd, 12}});
    expect_vector(h, vd, 0, 0, 6); // (2, 0, 0) x (0, 3, 0)
    EXPECT_EQ(h.v0(), stack_top);

    // Written over P = (1, 2, 3) with Q = (4, 6, 5), R = (7, 1, 9): 4*4 - 2*(-5) = 26;
    // then with P = (26, 2, 3): 2*3 - (4 - 26)*4 = 94; then (4 - 26)*(-5) - (6 - 94)*3.
    plant(h, va, 1, 2, 3);
    plant(h, vb, 4, 6, 5);
    plant(h, vc, 7, 1, 9);
    h.args({va, va, vb, vc});
    h.call(func_80378C50, {{va, 12}});
    // Keeping the old P throughout would give (26, -6, -27), so the last two components show that
    // P is read again after each store.
    expect_vector(h, va, 26, 94, 374);
}

TEST(Group17_103, NormaliseScalesToUnitLengthThroughTheSquareRoot) {
    // The fake takes its operand from f12 and returns the root in f0, as the routine expects, and
    // records the call so that the operand can be checked.
    Fake<fn::func_80323A50> root(
        [](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::sqrt(get_f32(ctx, 12))); });
    struct Case {
        float in[3];
        double out[3];
        // The sum of squares that must reach the square root, such as 1 + 4 + 4 = 9 for (-1, 2,
        // -2).
        float squared;
    };
    const Case cases[] = {
        {{3, 0, 4}, {0.6, 0, 0.8}, 25},
        {{-1, 2, -2}, {-1 / 3.0, 2 / 3.0, -2 / 3.0}, 9},
        {{1e-3f, 0, 0}, {1, 0, 0}, 1e-6f},
    };
    for (const Case& c : cases) {
        Harness h;
        plant(h, va, c.in[0], c.in[1], c.in[2]);
        h.args({va}).sets({reg::v0});
        h.call(func_80378DC0, {{va, 12}});
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(h.rdram.f32(va + 4 * i), c.out[i], 1e-6);
        }
        EXPECT_EQ(h.v0(), stack_top);
        EXPECT_EQ(h.rdram.word(stack_top), va);
        // back() needs at least one recorded call, so this assertion has to come first. The float
        // comparison after it allows a few units in the last place, because 1e-3f squared need not
        // equal 1e-6f exactly.
        ASSERT_FALSE(root.calls().empty());
        EXPECT_FLOAT_EQ(root.calls().back().f12, c.squared);
    }
}

TEST(Group17_103, NormalisingTheZeroVectorGivesNaNs) {
    // A root of 0 makes the reciprocal infinite, and 0 times infinity is NaN in each component:
    // the routine has no special case for zero length.
    Fake<fn::func_80323A50> root([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 0.0f); });
    Harness h;
    plant(h, va, 0, 0, 0);
    h.args({va});
    h.call(func_80378DC0, {{va, 12}});
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::isnan(h.rdram.f32(va + 4 * i)));
    }
}

// The sum (y*y + x*x) + z*z, the single reciprocal and the products inv * x round differently from
// any other grouping, from x / length and from a double reciprocal.
TEST(Group17_103, NormaliseKeepsItsSingleOperationOrder) {
    Fake<fn::func_80323A50> root(
        [](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::sqrt(get_f32(ctx, 12))); });
    Harness h;
    plant(h, va, -9.43f, 6.72f, -1.34f);
    h.args({va});
    h.call(func_80378DC0, {{va, 12}});
    ASSERT_EQ(root.calls().size(), 1u);
    // The operand is about 135.879, its root about 11.657, and -9.43 / 11.657 gives the first
    // component, about -0.809. Comparing bit patterns catches a change in the last bit that a
    // tolerance would hide.
    EXPECT_EQ(std::bit_cast<uint32_t>(root.calls()[0].f12), 0x4307E0FFu);
    EXPECT_EQ(h.rdram.word(va), 0xBF4F1910u);
    EXPECT_EQ(h.rdram.word(va + 4), 0x3F1394FBu);
    EXPECT_EQ(h.rdram.word(va + 8), 0xBDEB6DAAu);
}
