// Angle, arctangent and approach routines.
#include "engine_tables.h"
#include "game_test_kit.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

using namespace gvda;
using gvda::testing::Harness;
using gvda::testing::table_cosine;
using gvda::testing::table_sine;

namespace {

// Checks stepping toward a target, table-driven arctangents and a point placed by distance and two
// angles. Angles are 16-bit, with 0x4000 a quarter turn and 0x8000 a half turn. The arctangent
// tests build on one another: a ratio picks an entry of the halfword table at this address, the
// two-argument routine turns entries into a signed angle, and a last routine scales that angle by
// the double stored at 0x8038BA90. Tables and constants must be planted in a harness before its
// first call that reads them.
constexpr uint32_t arctangent = 0x8038B000;

// Gives a float's raw bits, both to pass it in an integer register or stack slot and to compare
// results exactly.
uint32_t bits(float f) { return f32_to_bits(f); }

} // namespace

TEST(Group17_104, IntegerApproachStepsAndClampsAtTheTarget) {
    struct Case {
        int32_t current, target, up, down, expected;
    };
    // Upward, 0 + 3 stays at 3 while 9 + 3 = 12 is cut to 10. Downward, 10 - 4 is 6 while 2 - 4 =
    // -2 is raised to 0. In the last case 5 - (-3) = 8 is not below the target, so the downward
    // clamp leaves it alone.
    const Case cases[] = {
        {5, 5, 1, 1, 5},    // equal: the downward branch, clamped back
        {0, 10, 3, 1, 3},   {9, 10, 3, 1, 10}, {10, 0, 3, 4, 6},
        {2, 0, 3, 4, 0},    {-5, -20, 0, 7, -12},
        {5, 5, 7, -3, 8},   // equal takes the downward step, whatever the steps are
    };
    for (const Case& c : cases) {
        Harness h;
        // The casts carry negative values through as two's complement words; the result is cast
        // back to signed before the comparison.
        h.args({static_cast<uint32_t>(c.current), static_cast<uint32_t>(c.target), static_cast<uint32_t>(c.up),
                static_cast<uint32_t>(c.down)})
            .sets({reg::v0});
        h.call(func_8037A860);
        EXPECT_EQ(static_cast<int32_t>(h.v0()), c.expected) << c.current << " toward " << c.target;
    }
}

TEST(Group17_104, FloatApproachStepsAndClampsAtTheTarget) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float current, target, up, down, expected;
    };
    // The steps and results are exact in binary except for 0.9f + 0.25f, which passes 1 and is
    // clamped to it. For equal inputs 2.5 - 100 is clamped back to 2.5, but 2.5 - (-3) gives 5.5
    // and stays.
    const Case cases[] = {
        {2.5f, 2.5f, 100, 100, 2.5f}, {0, 1, 0.25f, 9, 0.25f}, {0.9f, 1, 0.25f, 9, 1},
        {1, -1, 9, 0.5f, 0.5f},       {-0.75f, -1, 9, 0.5f, -1},
        {2.5f, 2.5f, 7, -3, 5.5f},    // equal takes the downward step, whatever the steps are
    };
    for (const Case& c : cases) {
        Harness h;
        // The first two floats travel in f12 and f14, so the first two integer slots are filler
        // and the steps go as raw bits in a2 and a3.
        h.float_args(c.current, c.target).args({0, 0, bits(c.up), bits(c.down)}).sets_float({0, 12});
        h.call(func_8037A8B4);
        EXPECT_EQ(h.f0(), c.expected) << c.current << " toward " << c.target;
        // The routine leaves its result in f12 as well as in the return register f0.
        EXPECT_EQ(get_f32(h.ctx.get(), 12), c.expected);
    }
    // A NaN current takes the downward branch: NaN - down stays NaN, and no clamp applies.
    Harness h;
    h.float_args(nan, 1).args({0, 0, bits(1), bits(1)});
    h.call(func_8037A8B4);
    EXPECT_TRUE(std::isnan(h.f0()));
}

TEST(Group17_104, TableArctangentIndexesByTheRoundedRatio) {
    Harness h;
    h.rdram.plant_table<uint16_t>(arctangent, {0x1234});
    h.rdram.plant_table<uint16_t>(arctangent + 2 * 256, {0xC000}); // zero-extended on return
    h.rdram.plant_table<uint16_t>(arctangent + 2 * 512, {0x0777});
    h.rdram.plant_table<uint16_t>(arctangent + 2 * 1024, {0x2000});
    struct Case {
        float num, den;
        uint32_t expected;
    };
    // The index is num / den * 1024 + 0.5, truncated, and entries are two bytes wide. The last row
    // guards the boundary: rounding up to 256 would return the planted 0xC000 instead of 0.
    const Case cases[] = {
        {1, -0.0f, 0x1234}, // a zero denominator reads entry 0
        {5, 0.0f, 0x1234},
        {1, 4, 0xC000},   // 256.5 truncates to 256
        {1, 2, 0x0777},   // 512.5 truncates to 512
        {3, 3, 0x2000},   // 1024.5 truncates to 1024
        {0.2490f, 1, 0}, // 254.98 + 0.5 truncates to 255, an unplanted entry
    };
    for (const Case& c : cases) {
        h.float_args(c.num, c.den).sets({reg::v0});
        h.call(func_8037A924);
        // The whole 64-bit register is compared, so a sign-extended 0xC000 would fail.
        EXPECT_EQ(h.ctx->gpr[reg::v0], c.expected) << c.num << " / " << c.den;
    }
}

TEST(Group17_104, ArctangentOfTheAxesAndTheDiagonal) {
    Harness h;
    gvda::testing::plant_arctangent_table(h.rdram);
    // This has to follow the table planting, which would otherwise overwrite the marker.
    h.rdram.plant_table<int16_t>(arctangent, {0x0055}); // entry 0 made visible
    struct Case {
        float a, b;
        int32_t expected;
    };
    // The marker shows how each axis is formed: (0, 1) is a quarter turn minus entry 0, (0, -1) a
    // negative quarter turn plus entry 0, and (0, 0) plain entry 0. On the diagonals the ratio is
    // 1, worth 0x2000, so (-2, -2) comes out as -0x6000, or -135 degrees.
    const Case cases[] = {
        // (-1, 0) is 0x8000 - entry 0: -0x8000 with the real table, whose entry 0 is 0.
        {1, 0, 0x0055},            {0, 1, 0x4000 - 0x55},   {-1, 0, 0x8000 - 0x55},
        {0, -1, -0x4000 + 0x55},   {0, 0, 0x0055},          {2, 2, 0x2000},
        {-2, -2, -0x6000},         {-3, 3, 0x6000},          {3, -3, -0x2000},
    };
    for (const Case& c : cases) {
        h.float_args(c.a, c.b).sets({reg::v0});
        h.call(func_8037A9A8);
        EXPECT_EQ(h.ctx->gpr[reg::v0], static_cast<uint64_t>(static_cast<int64_t>(c.expected)))
            << "(" << c.a << ", " << c.b << ")";
    }
}

TEST(Group17_104, ArctangentFollowsTheDoubleReferenceInEveryOctant) {
    Harness h;
    gvda::testing::plant_arctangent_table(h.rdram);
    for (int step = 0; step < 64; ++step) {
        // The 64 directions put eight in each octant, and the 0.37 offset keeps them all off the
        // axes and diagonals, where the routine switches octant.
        const double theta = (step + 0.37) * 2.0 * std::numbers::pi / 64.0;
        const float a = static_cast<float>(5.0 * std::cos(theta));
        const float b = static_cast<float>(5.0 * std::sin(theta));
        h.float_args(a, b);
        h.call(func_8037A9A8);
        const double reference = std::atan2(static_cast<double>(b), static_cast<double>(a)) * 32768.0 / std::numbers::pi;
        const int16_t angle = static_cast<int16_t>(h.v0());
        double diff = angle - reference;
        // Removes whole turns, so that angles on either side of the half turn compare as close: a
        // difference of 65535 becomes -1.
        diff -= 65536.0 * std::round(diff / 65536.0);
        // In angle units 1/2048 radian is 32768 / (2048 * pi), about 5.1, so a limit of 6 leaves
        // less than one unit for other rounding.
        EXPECT_LE(std::abs(diff), 6.0) << "theta step " << step; // half a table step, 1/2048 in tangent
        EXPECT_EQ(h.ctx->gpr[reg::v0], static_cast<uint64_t>(static_cast<int64_t>(angle))); // sign-extended
    }
}

TEST(Group17_104, ArctangentInOtherUnitsScalesByTheGameConstant) {
    Harness h;
    gvda::testing::plant_arctangent_table(h.rdram);
    // The double is stored as two words, the high word first.
    h.rdram.write_words(0x8038BA90, {0x40668000, 0}); // 180.0: degrees
    struct Case {
        float a, b;
        double expected;
    };
    // The result is angle * K / 32768, so 0x2000 gives 45. For (-1, 0) the angle 0x8000 reads as
    // -32768 in signed 16 bits, hence -180 and not 180.
    const Case cases[] = {{1, 1, 45.0}, {0, -1, -90.0}, {-1, 0, -180.0}};
    for (const Case& c : cases) {
        h.float_args(c.a, c.b).sets_float({0});
        h.call(func_8037AB88);
        EXPECT_NEAR(h.f0(), c.expected, 1e-4) << c.a << ", " << c.b;
    }
}

TEST(Group17_104, PointFromDistancePitchAndYaw) {
    Harness h;
    gvda::testing::plant_sine_table(h.rdram);
    constexpr uint32_t origin = 0x80200000;
    constexpr uint32_t dest = 0x80200010;
    h.rdram.write_f32(origin, 1.0f);
    h.rdram.write_f32(origin + 4, -2.0f);
    h.rdram.write_f32(origin + 8, 3.5f);
    struct Case {
        float d;
        uint32_t pitch, yaw_word;
    };
    // In the second row the pitch is level and the yaw a quarter turn, so the whole distance goes
    // into x: the point is (11, -2, 3.5). A negative distance is accepted and moves the other way.
    const Case cases[] = {
        {0.0f, 0x1234, 0x5678},
        {10.0f, 0x0000, 0x00004000},
        {7.5f, 0xFFFF2000, 0xABCD1000}, // only the low halves count
        {-3.0f, 0xE000, 0x0000C123},
    };
    for (const Case& c : cases) {
        // The yaw is the fifth argument, so it goes on the stack; the distance travels as raw bits
        // in a2.
        h.args({origin, dest, bits(c.d), c.pitch}).stack_args({c.yaw_word});
        h.call(func_8037A788, {{dest, 12}});
        const double cp = table_cosine(c.pitch), sp = table_sine(c.pitch);
        const double sy = table_sine(c.yaw_word), cy = table_cosine(c.yaw_word);
        EXPECT_NEAR(h.rdram.f32(dest), 1.0 + cp * c.d * sy, 1e-5);
        EXPECT_NEAR(h.rdram.f32(dest + 4), -2.0 + c.d * sp, 1e-5);
        EXPECT_NEAR(h.rdram.f32(dest + 8), 3.5 + cp * c.d * cy, 1e-5);
        // The pitch register is left holding its low half sign-extended: 0xE000 becomes
        // 0xFFFFFFFFFFFFE000, while 0xFFFF2000 becomes 0x2000.
        EXPECT_EQ(h.ctx->gpr[reg::a3], static_cast<uint64_t>(static_cast<int64_t>(static_cast<int16_t>(c.pitch))));
    }
}

// (c(pitch) * d) * s(yaw) and (c(pitch) * d) * c(yaw): other groupings of the products round differently here.
TEST(Group17_104, PointFromAnglesFormsItsProductsInOrder) {
    Harness h;
    gvda::testing::plant_sine_table(h.rdram);
    constexpr uint32_t origin = 0x80200000;
    constexpr uint32_t dest = 0x80200010;
    h.rdram.write_f32(origin, 1.0f);
    h.rdram.write_f32(origin + 4, -2.0f);
    h.rdram.write_f32(origin + 8, 3.5f);
    const float d = 7.3f;
    const uint32_t pitch = 0x1000, yaw = 0x0B77;
    // The double table values are narrowed first, so that the products below round in single
    // precision as the routine's do.
    const float cp = static_cast<float>(table_cosine(pitch));
    const float sy = static_cast<float>(table_sine(yaw)), cy = static_cast<float>(table_cosine(yaw));
    const float x = 1.0f + (cp * d) * sy, z = 3.5f + (cp * d) * cy;
    ASSERT_NE(x, 1.0f + cp * (d * sy)); // the case tells the groupings apart
    ASSERT_NE(x, 1.0f + (cp * sy) * d);
    ASSERT_NE(z, 3.5f + cp * (d * cy));
    ASSERT_NE(z, 3.5f + (cp * cy) * d);
    h.args({origin, dest, bits(d), pitch}).stack_args({yaw});
    h.call(func_8037A788, {{dest, 12}});
    EXPECT_EQ(h.rdram.word(dest), bits(x));
    EXPECT_EQ(h.rdram.word(dest + 4), bits(-2.0f + d * static_cast<float>(table_sine(pitch))));
    EXPECT_EQ(h.rdram.word(dest + 8), bits(z));
}

// The scaled angle is formed in double: (r * K) / 32768.0 with K = pi rounds apart from a single product.
TEST(Group17_104, ArctangentInOtherUnitsComputesInDouble) {
    Harness h;
    gvda::testing::plant_arctangent_table(h.rdram);
    h.rdram.write_words(0x8038BA90, {0x400921FB, 0x54442D18}); // pi: radians
    int apart = 0; // cases where a single product would round differently
    for (const auto& [a, b] :
         {std::pair{1.0f, 5.0f / 1024}, std::pair{1.0f, 3.0f}, std::pair{-2.0f, 0.7f}, std::pair{0.3f, -5.0f}}) {
        // Taking the angle from the two-argument routine cancels the table's error, leaving only
        // the scaling to be compared bit for bit.
        h.float_args(a, b).sets({reg::v0});
        h.call(func_8037A9A8);
        const auto r = static_cast<int16_t>(h.ctx->gpr[reg::v0]);
        h.float_args(a, b).sets_float({0});
        h.call(func_8037AB88);
        EXPECT_EQ(bits(h.f0()), bits(static_cast<float>(r * std::numbers::pi / 32768.0))) << a << ", " << b;
        apart += bits(static_cast<float>(r) * std::numbers::pi_v<float> / 32768.0f) !=
                 bits(static_cast<float>(r * std::numbers::pi / 32768.0));
    }
    // Without at least one such input the bit comparison could not tell double arithmetic from
    // single.
    EXPECT_GT(apart, 0);
}
