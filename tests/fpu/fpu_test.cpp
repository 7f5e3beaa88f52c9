// The 64-bit conversions and the mode rules the 32-bit ones share (the 32-bit table is in
// the game code's form test).
#include "velkor/fpu/fpu.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <limits>

namespace {

using namespace velkor::fpu;

constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

TEST(FpuConversion, SixtyFourBitFormsRoundLikeTheConsole) {
    struct Case {
        uint32_t mode;
        double value;
        int64_t expected;
    };
    // Modes 0 to 3 are nearest with ties to even, towards zero, up and down. So 2.5 gives 2 and
    // 3.5 gives 4. 2^63 does not fit and gives INT64_MIN, while -2^63 fits and is that very value.
    const Case cases[] = {
        {0, 2.5, 2},
        {0, 3.5, 4},
        {0, -2.5, -2},
        {1, -2.7, -2},
        {2, 2.1, 3},
        {2, -2.9, -2},
        {3, 2.9, 2},
        {3, -2.1, -3},
        {0, 6e9, 6000000000},
        {0, 4503599627370497.0, 4503599627370497},
        {1, 9.3e18, INT64_MIN},
        {0, -9.3e18, INT64_MIN},
        {0, 9223372036854775808.0, INT64_MIN},
        {0, -9223372036854775808.0, INT64_MIN},
        {0, nan_value, INT64_MIN},
        {2, std::numeric_limits<double>::infinity(), INT64_MIN},
    };
    for (const Case& c : cases) {
        ctc1(c.mode);
        EXPECT_EQ(cvt_l(c.value), c.expected) << "mode " << c.mode << ", " << c.value;
    }
    // The mode set by ctc1 persists, and the last case left it at 2.
    ctc1(0);
    EXPECT_EQ(round_l(2.5), 2);
    EXPECT_EQ(round_l(-3.5), -4);
    EXPECT_EQ(trunc_l(-2.7), -2);
    EXPECT_EQ(ceil_l(-0.5), 0);
    EXPECT_EQ(floor_l(-0.5), -1);
    EXPECT_EQ(floor_l(nan_value), INT64_MIN);
    // The conversions must leave the host's own rounding mode untouched.
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

// Range is judged after rounding: 2147483647.4 rounds down and fits, whereas the ceiling of
// 2147483647.5 is 2147483648, one too many.
TEST(FpuConversion, ThirtyTwoBitFormsGiveTheMinimumOutsideTheirRange) {
    EXPECT_EQ(trunc_w(3e10), INT32_MIN);
    EXPECT_EQ(round_w(-2147483648.4), INT32_MIN);
    EXPECT_EQ(round_w(2147483647.4), 2147483647);
    EXPECT_EQ(ceil_w(2147483647.5), INT32_MIN);
    EXPECT_EQ(floor_w(nan_value), INT32_MIN);
}

} // namespace
