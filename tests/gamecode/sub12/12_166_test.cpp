// Formatted output: floating-point conversions.
#include "format_support.h"

#include <cmath>
#include <cstdio>
#include <limits>

using namespace gvda;
using namespace format_test;

TEST(Group12_166, FloatConversions) {
    struct Case {
        const char* format;
        double value;
        std::string expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Rounding works on decimal digits with a 5 going up, so 0.125 gives 0.13. In "%.0f" of 0.6 no
    // digit is kept that could be rounded up, so it prints 0, while 9.5 keeps its 9 and becomes
    // 10. "%g" turns to the exponential style at 1e6 for its default precision of 6, and below
    // 1e-4. Inf and NaN are padded with spaces even under the 0 flag.
    const Case cases[] = {
        {"%f", 0.0, "0.000000"},
        {"%e", 0.0, "0.000000e+00"},
        {"%g", 0.0, "0"},
        {"%f", 5e-324, "0.000000"},                // subnormal
        {"%f", -0.0, "-0.000000"},
        {"%e", -0.0, "-0.000000e+00"},
        {"%.2f", 0.125, "0.13"},
        {"%.0f", 0.5, "0"},
        {"%.0f", 0.6, "0"},
        {"%.0f", 9.5, "10"},
        {"%.1f", 9.96, "10.0"},
        {"%g", 100000.0, "100000"},
        {"%g", 1000000.0, "1e+06"},
        {"%g", 0.0001, "0.0001"},
        {"%g", 0.00001, "1e-05"},
        {"%G", 0.00001, "1E-05"},
        {"%#g", 1.5, "1.50000"},
        {"%#g", 1e20, "1.00000e+20"},   // the alternate form keeps the precision in the exponential style too
        {"%g", 1.5, "1.5"},
        {"%e", 1e300, "1.000000e+300"},
        {"%E", 1.5e-300, "1.500000E-300"},
        {"%08.2f", -1.5, "-0001.50"},
        {"%-08.2f|", -1.5, "-1.50   |"},
        {"%+.3e", 12345.678, "+1.235e+04"},
        {"% .1f", 2.25, " 2.3"},
        {"%#.0f", 3.0, "3."},
        {"%#.0e", 3.0, "3.e+00"},
        {"%.0e", 25.0, "3e+01"},   // a dropped 5 rounds up, also on an exact tie
        {"%f", 123456789.0, "123456789.000000"},
        {"%.3f", 1e20, "100000000000000000000.000"},
        {"%f", inf, "Inf"},
        {"%f", -inf, "-Inf"},
        {"%.9E", nan, "NaN"},
        {"%010f", inf, "       Inf"},
        {"%+g", -nan, "-NaN"},
    };
    for (const Case& c : cases) {
        Bench h;
        h.real(c.value);
        EXPECT_EQ(h.run(c.format), c.expected) << c.format << " " << c.value;
    }
}

TEST(Group12_166, AtMostNineteenSignificantDigits) {
    Bench h;
    h.real(1.0 / 3.0);
    const std::string s = h.run("%.30f");
    // "0." and 30 decimals make 32 characters: the full precision is printed even though the
    // digits run out earlier.
    ASSERT_EQ(s.size(), 32u);
    EXPECT_EQ(s.substr(0, 18), "0.3333333333333333");
    // These are decimals 25 to 30. They lie past the last digit produced and are filled with
    // zeros.
    EXPECT_EQ(s.substr(26), "000000");
}

TEST(Group12_166, AgreesWithTheHostWhereTheConventionsMeet) {
    // Values without exact decimal ties and large enough for every precision used.
    const double values[] = {3.14159265358979, 2.718281828459045, 123.456789, 98765.4321, 6.02214076e23,
                             1.602176634e-19, 1.0 / 7.0, 0.1, 7.0, 1234567.0, 8.5e-3, 4.4e15};
    const char* conversions[] = {"f", "e", "g", "E", "G"};
    char expected[512];
    // One bench for every case: each run formats from fresh arguments.
    Bench h;
    for (double v : values) {
        for (const char* c : conversions) {
            for (int precision = 1; precision <= 8; ++precision) {
                // Below this bound "%f" has no significant digit within its precision, and there
                // the host may round up where this formatter prints zero. At precision 3 that
                // leaves out 1.0 / 7.0 only if it were under 0.001, so it stays in.
                if (c[0] == 'f' && v < std::pow(10.0, -precision)) continue; // no kept digit to round
                // Counts the digits before the point plus the decimals. 4.4e15 has 16 digits, so
                // one decimal already makes the sum about 17.6 and the case is skipped.
                if (c[0] == 'f' && std::log10(v) + 1 + precision > 17) continue; // past the double's digits
                const std::string format = "%." + std::to_string(precision) + c;
                std::snprintf(expected, sizeof(expected), format.c_str(), v);
                h.real(v);
                EXPECT_EQ(h.run(format), expected) << format << " " << v;
                // The sign is applied only here because log10 above needs a positive value. The
                // argument is queued anew since the run before used it up.
                h.real(-v);
                std::snprintf(expected, sizeof(expected), format.c_str(), -v);
                EXPECT_EQ(h.run(format), expected) << format << " " << -v;
            }
        }
    }
}

TEST(Group12_166, ExponentAndClass) {
    struct Case {
        // The two halves of a big-endian double: sign, exponent and top fraction bits in the upper
        // word, the remaining fraction bits in the lower.
        uint32_t upper, lower;
        int32_t kind;
        int16_t exponent;
        uint32_t upper_after;
    };
    // The kinds are 1 for infinity, 2 for NaN, 0 for zero or a subnormal and -1 for other numbers.
    // For these last the exponent is the biased field less 1022, and the value is scaled to
    // between 1 and 2 in size. -10 is -1.25 * 2^3 with field 1026, so it reports 4 and leaves
    // -1.25, upper word 0xBFF40000.
    const Case cases[] = {
        {0x7FF00000, 0, 1, 0, 0x7FF00000},            // infinity
        {0xFFF00000, 0, 1, 0, 0xFFF00000},
        {0x7FF80000, 0, 2, 0, 0x7FF80000},            // NaN
        {0x7FF00000, 1, 2, 0, 0x7FF00000},            // NaN by its lowest bit
        {0x7FF00001, 0, 2, 0, 0x7FF00001},            // ... by a bit of each lower halfword
        {0x7FF00000, 0x00010000, 2, 0, 0x7FF00000},
        {0x7FF10000, 0, 2, 0, 0x7FF10000},            // ... and by the upper halfword's fraction bits
        {0x3FF80000, 0, -1, 1, 0x3FF80000},           // 1.5
        {0xC0240000, 0x12345678, -1, 4, 0xBFF40000},  // -10.0...: the sign is kept
        {0x00000000, 0, 0, 0, 0x00000000},
        {0x80000000, 0, 0, 0, 0x80000000},
        {0x000FFFFF, 0xFFFFFFFF, 0, 0, 0x000FFFFF},   // subnormal
    };
    for (const Case& c : cases) {
        Harness h;
        constexpr uint32_t value = 0x80300000, exponent = 0x80300010;
        h.rdram.write_words(value, {c.upper, c.lower});
        // A stale pattern, so an exponent of 0 in the results must have been written by the
        // routine.
        h.rdram.plant_table<int16_t>(exponent, {0x5555});
        h.args({exponent, value}).sets({reg::v0}).call(func_8032A090, {{value, 8}, {exponent, 2}});
        EXPECT_EQ(h.v0(), static_cast<uint32_t>(c.kind)) << std::hex << c.upper;
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(exponent)), c.exponent);
        EXPECT_EQ(h.rdram.word(value), c.upper_after);
        EXPECT_EQ(h.rdram.word(value + 4), c.lower);
    }
}

TEST(Group12_166, TheDigitsFollowTheConversionHandedInA1) {
    // 1234.5678 at precision 2, a2 holding another conversion character: f keeps 6 digits, e 3, g 2.
    struct Case {
        uint8_t conversion, other;
        std::string digits;
    };
    // 'f' keeps the four digits before the point plus two decimals, 1234.57. 'e' keeps one digit
    // plus two, 1.23, and 'g' counts the precision as the total, 12. Obeying the character in a2
    // would give a different digit string in each case.
    const Case cases[] = {{'f', 'e', "123457"}, {'e', 'f', "123"}, {'g', 'f', "12"}};
    for (const Case& c : cases) {
        Bench h;
        constexpr uint32_t record = 0x80380000;
        h.rdram.write_f64(record, 1234.5678);
        h.rdram.write_words(record + 0x24, {2}); // the precision
        std::string digits;
        uint32_t handed = 0, exponent = 0;
        Fake<fn::func_8032A170> layout{[&](uint8_t* rdram, velkor_context* ctx) {
            handed = gpr(ctx, reg::a1);
            // The digits are taken by the count in a3 and not up to a NUL, so the check does not
            // depend on a terminator.
            for (uint32_t k = 0; k < gpr(ctx, reg::a3); ++k) digits.push_back(static_cast<char>(lbu(rdram, gpr(ctx, reg::a2) + k)));
            exponent = stack_arg(rdram, ctx, 0);
        }};
        h.args({record, c.conversion, c.other}).call(func_80329A90, {{record, 0x38}});
        ASSERT_EQ(layout.calls().size(), 1u);
        EXPECT_EQ(handed, c.conversion);
        EXPECT_EQ(digits, c.digits) << c.conversion;
        // The decimal exponent belongs to the value, 1.2345678 * 10^3, and is the same whichever
        // number of digits is kept.
        EXPECT_EQ(exponent, 3u) << c.conversion;
    }
}
