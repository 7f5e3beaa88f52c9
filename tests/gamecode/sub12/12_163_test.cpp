// Sine, vector normalisation and fixed-point matrices.
#include "game_test_kit.h"
#include "sub12_support.h"
#include "gvda/records.h"

#include <cmath>
#include <limits>
#include <numbers>

using namespace gvda;
using namespace sub12;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {


// Sine constants of the test's own choosing: Taylor terms, a reduction step of pi split
// into a float part and the rest, and two marker results.
constexpr float huge_marker = 123.0f;
// Both markers lie outside -1 to 1, so a result equal to one of them can only be the planted word
// and not a computed sine.
constexpr float nan_marker = -456.0f;
// A test copies this, changes the reduction fields and plants it again, which makes the number of
// steps and what is left over easy to work out by hand.
struct SineConstants {
    double p1 = -1.0 / 6, p2 = 1.0 / 120, p3 = -1.0 / 5040, p4 = 1.0 / 362880;
    // This is the reciprocal of the step c1 + c2. The routine uses it to count steps, so a test
    // that changes the step must change this too.
    double k = 1.0 / std::numbers::pi;
    double c1 = static_cast<float>(std::numbers::pi);
    // The float nearest to pi is slightly too large, so this remainder is about -8.7e-8. Added to
    // c1 it gives the double value of pi again.
    double c2 = std::numbers::pi - static_cast<double>(static_cast<float>(std::numbers::pi));
};

// The routine reads its constants from these fixed addresses, so this must run before the first
// sine call on a harness. The seven coefficients are doubles, the two markers single floats.
void plant_sine(Harness& h, const SineConstants& c = {}) {
    h.rdram.write_f64(0x80339828, c.p1);
    h.rdram.write_f64(0x80339830, c.p2);
    h.rdram.write_f64(0x80339838, c.p3);
    h.rdram.write_f64(0x80339840, c.p4);
    h.rdram.write_f64(0x80339848, c.k);
    h.rdram.write_f64(0x80339850, c.c1);
    h.rdram.write_f64(0x80339858, c.c2);
    h.rdram.write_f32(0x80339860, huge_marker);
    h.rdram.write_f32(0x803399D0, nan_marker);
}

// Passes x in f12 and declares f0 as the one float register that may change, so a call through
// here also checks for side effects.
float sine(Harness& h, float x) {
    h.float_args(x).sets_float({0}).call(func_80325480);
    return h.f0();
}

// Comparing bit patterns tells -0.0 from 0.0, which == treats as equal.
uint32_t bits(float f) { return f32_to_bits(f); }

} // namespace

TEST(Group12_163, SineAgainstADoubleReference) {
    Harness h;
    plant_sine(h);
    for (float x = -20.0f; x <= 20.0f; x += 0.0137f) { // direct calls: no change check per value
        set_f32(h.ctx.get(), 12, x);
        func_80325480(h.rdram.data(), h.ctx.get());
        // The reference takes the same rounded x, so drift in the loop counter does not count as
        // error. The first Taylor term left out is at most about 3.6e-6 at pi/2, which fits within
        // 1e-5.
        EXPECT_NEAR(get_f32(h.ctx.get(), 0), std::sin(static_cast<double>(x)), 1e-5) << x;
    }
    // 4 / pi is about 1.27, so one step is taken away. That leaves about 0.858, whose sine must be
    // negated to give -0.757.
    EXPECT_LT(sine(h, 4.0f), 0.0f); // one odd reduction step
}

TEST(Group12_163, SineEdgeCases) {
    Harness h;
    plant_sine(h);
    // The cubic term is about 1.7e-16, far below the last bit of this float, so the argument
    // itself is the correctly rounded result.
    EXPECT_EQ(bits(sine(h, 1.0e-5f)), bits(1.0e-5f));
    EXPECT_EQ(bits(sine(h, 0.0f)), bits(0.0f));
    EXPECT_EQ(bits(sine(h, -0.0f)), bits(-0.0f));
    EXPECT_EQ(sine(h, 3.0e8f), huge_marker);
    // Negative infinity gives the marker with its sign unchanged, so the argument's sign is not
    // applied on this path.
    EXPECT_EQ(sine(h, -std::numeric_limits<float>::infinity()), huge_marker);
    EXPECT_EQ(sine(h, std::nanf("")), nan_marker);
    // 0.3 and 1.2 stay below the reduction limit and the other values go through it, so the odd
    // symmetry is checked on both paths.
    for (float x : {0.3f, 1.2f, 2.5f, 7.77f, 1000.1f}) {
        EXPECT_EQ(bits(sine(h, -x)), bits(-sine(h, x))) << x;
    }
}

TEST(Group12_163, SineTakesTheReductionFromOnePointFiveOn) {
    // With a step of 0.5 (K = 2), 1.5 reduces by 3 steps to 0, an odd count: -0.0.
    // The largest float below 1.5 stays on the polynomial path.
    Harness h;
    SineConstants c;
    c.k = 2.0;
    c.c1 = 0.5;
    // Without a low part, 1.5 - 3 * 0.5 is exactly zero and only the sign of the result is left to
    // check.
    c.c2 = 0.0;
    plant_sine(h, c);
    EXPECT_EQ(bits(sine(h, 1.5f)), bits(-0.0f));
    const float below = std::nextafter(1.5f, 0.0f);
    // If this value were reduced as well, three steps would leave almost nothing and the result
    // would be near 0 instead of 0.9975.
    EXPECT_NEAR(sine(h, below), std::sin(static_cast<double>(below)), 1e-5);
}

TEST(Group12_163, SineTakesAwayBothPartsOfTheStep) {
    // A low part large enough to matter: 2.0 reduces by 4 steps of 0.5 + 0.01 to -0.04.
    Harness h;
    SineConstants c;
    c.k = 2.0;
    c.c1 = 0.5;
    c.c2 = 0.01;
    plant_sine(h, c);
    // Four steps are an even count, so the sign stays. Leaving out c2 would give 0 instead of
    // about -0.04, far outside this tolerance.
    EXPECT_NEAR(sine(h, 2.0f), std::sin(-0.04), 1e-7);
}

TEST(Group12_163, NormalisesInPlace) {
    // Replaces the square root routine with the host's, taking f12 and returning in f0, and
    // records the argument for the checks below.
    Fake<fn::func_80323A50> root([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::sqrt(get_f32(ctx, 12))); });
    constexpr uint32_t x = 0x80300000, y = 0x80300010, z = 0x80300020;
    Harness h;
    h.rdram.write_f32(x, 3.0f);
    h.rdram.write_f32(y, 0.0f);
    h.rdram.write_f32(z, 4.0f);
    h.args({x, y, z}).call(func_803296C0, {{x, 4}, {y, 4}, {z, 4}});
    ASSERT_EQ(root.calls().size(), 1u);
    // 3 * 3 + 0 * 0 + 4 * 4: the root is asked once, for the squared length.
    EXPECT_EQ(root.calls()[0].f12, 25.0f);
    EXPECT_EQ(h.rdram.f32(x), 0.6f);
    EXPECT_EQ(h.rdram.f32(y), 0.0f);
    EXPECT_EQ(h.rdram.f32(z), 0.8f);
    // All three squares are added: (1, 2, 2) has length 3.
    h.rdram.write_f32(x, 1.0f);
    h.rdram.write_f32(y, 2.0f);
    h.rdram.write_f32(z, 2.0f);
    h.args({x, y, z}).call(func_803296C0, {{x, 4}, {y, 4}, {z, 4}});
    EXPECT_EQ(root.calls().back().f12, 9.0f);
    EXPECT_EQ(h.rdram.f32(y), 2.0f * (1.0f / 3.0f));
    // y still holds 2/3 from the previous call and must be cleared too, or the vector would not
    // have zero length.
    h.rdram.write_f32(y, 0.0f);

    h.rdram.write_f32(x, 0.0f);
    h.rdram.write_f32(z, 0.0f);
    h.args({x, y, z}).call(func_803296C0, {{x, 4}, {y, 4}, {z, 4}});
    // A zero vector gets no special treatment: dividing by its length makes even the zero
    // components NaN. NaN equals nothing, hence isnan.
    EXPECT_TRUE(std::isnan(h.rdram.f32(x)));
    EXPECT_TRUE(std::isnan(h.rdram.f32(y)));
    EXPECT_TRUE(std::isnan(h.rdram.f32(z)));
}

TEST(Group12_163, FloatMatrixToFixedPoint) {
    constexpr uint32_t src = 0x80300000, dst = 0x80300100;
    Harness h;
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1.5f, -0.5f, 0, 1};
    for (int k = 0; k < 16; ++k) h.rdram.write_f32(src + 4 * k, m[k]);
    h.args({src, dst}).call(func_80329450, {{dst, 64}});
    // The first 32 bytes hold the integer halves, two elements to a word, and the last 32 the
    // fractions. -0.5 is 0xFFFF8000 in 16.16, so its integer half is -1 and its fraction 0x8000;
    // 1.5 splits into 0x0001 and 0x8000.
    const uint32_t integer[8] = {0x00010000, 0, 0x00000001, 0, 0, 0x00010000, 0x0001FFFF, 0x00000001};
    const uint32_t fraction[8] = {0, 0, 0, 0, 0, 0, 0x80008000, 0};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(h.rdram.word(dst + 4 * k), integer[k]) << k;
        EXPECT_EQ(h.rdram.word(dst + 32 + 4 * k), fraction[k]) << k;
    }
}

TEST(Group12_163, FixedPointTranslation) {
    Fake<fn::func_80329550> identity([](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t m = gpr(ctx, reg::a0);
        // Elements 0, 5, 10 and 15 are the diagonal of a 4 by 4 matrix stored row by row.
        for (uint32_t k = 0; k < 16; ++k) swc1(rdram, m + 4 * k, k % 5 == 0 ? 1.0f : 0.0f);
    });
    constexpr uint32_t dst = 0x80300100;
    Harness h;
    // The first argument is an integer, so the floats after it travel in general registers as raw
    // bits.
    h.args({dst, bits(10.0f), bits(20.0f), bits(30.0f)}).call(func_80325688, {{dst, 64}});
    ASSERT_EQ(identity.calls().size(), 1u);
    const uint32_t matrix = identity.calls()[0].a[0];
    EXPECT_LT(matrix, gvda::testing::stack_top); // on the routine's own frame
    EXPECT_GE(matrix + 64, identity.calls()[0].sp);
    // The translation fills the last row: 10 is 0x000A, 20 is 0x0014 and 30 is 0x001E, followed by
    // the 1 in the corner.
    const uint32_t integer[8] = {0x00010000, 0, 0x00000001, 0, 0, 0x00010000, 0x000A0014, 0x001E0001};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(h.rdram.word(dst + 4 * k), integer[k]) << k;
        EXPECT_EQ(h.rdram.word(dst + 32 + 4 * k), 0u) << k;
    }
}
