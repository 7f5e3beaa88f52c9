// Text, number-text and random routines.
#include "menu_test_support.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using menu_test::FatalTrap;
using menu_test::plant_text;
using menu_test::text_at;

namespace {

constexpr uint32_t text_a = 0x80200000;
constexpr uint32_t text_b = 0x80200100;
constexpr uint32_t out = 0x80201000;
// The decimal writer takes this state from game memory and not from an argument: nonzero means a
// digit counts as already written, so zeros that follow are kept.
constexpr uint32_t digit_written = 0x801A8450;

// Multiplies a0 by ten a1 - 1 times, so 10 with 2 gives 100. With a1 at 1 or below the loop does
// not run and a0 comes back unchanged.
void power_of_ten(uint8_t*, velkor_context* ctx) {
    uint32_t value = gpr(ctx, reg::a0);
    for (int32_t i = 1; i < gpr_s(ctx, reg::a1); ++i) {
        value *= 10;
    }
    set_gpr(ctx, reg::v0, value);
}

} // namespace

// The result is the low 16 bits of the new first word over 65536. In the second case the new state
// is 1, which is odd, so it moves to the second word and 0x00012345 to the first; 0x2345 is 9029.
TEST(Group11_132, RandomRotatesAddsMixesTheClockAndSwapsOnAnOddState) {
    struct Case {
        uint32_t first, second, clock;
        uint32_t first_after, second_after;
        float expected;
    };
    const Case cases[] = {
        {0x00000001, 0x12345678, 0x10, 0x00000004, 0x12345678, 4.0f / 65536.0f},
        {0x80000000, 0x00012345, 0x0D, 0x00012345, 0x00000001, 9029.0f / 65536.0f},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8019B080> clock([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.clock); });
        Harness h;
        h.rdram.write_words(0x801A8434, {c.first, c.second});
        // As a double, the exponent field 0x40F less the bias 0x3FF is 16, giving 2 to the 16th. A
        // 16-bit value over that fits a float exactly, so the result can be compared for equality.
        h.rdram.write_words(0x801B85A8, {0x40F00000, 0}); // 65536.0
        h.sets_float({0}).call(func_8018D6A0, {{0x801A8434, 8}});
        EXPECT_EQ(h.rdram.word(0x801A8434), c.first_after);
        EXPECT_EQ(h.rdram.word(0x801A8438), c.second_after);
        EXPECT_EQ(h.f0(), c.expected);
    }
}

// Both readers get the same text, and the float reader yields the same whole number, so 7.5 gives
// 7.0. A repeated minus does not cancel out: --3 reads as -3.
TEST(Group11_132, ReadingAnIntegerStopsAtTheFirstNonDigit) {
    struct Case {
        const char* text;
        int32_t value;
    };
    const Case cases[] = {{"-12", -12}, {"12a", 12}, {"7.5", 7}, {"--3", -3}, {"305", 305}};
    for (const Case& c : cases) {
        Harness h;
        plant_text(h.rdram, text_a, c.text);
        h.args({text_a}).sets({reg::v0}).call(func_8018D7E8);
        EXPECT_EQ(static_cast<int32_t>(h.v0()), c.value) << c.text;
        h.args({text_a}).sets_float({0}).call(func_8018D948);
        EXPECT_EQ(h.f0(), static_cast<float>(c.value)) << c.text;
    }
}

// A leading blank is not skipped and so is fatal, while 12a in the test above is accepted because
// its digits come first. The report carries the address of the text in a1.
TEST(Group11_132, ATextThatIsNotANumberIsFatal) {
    FatalTrap trap;
    for (const char* text : {"", " 5", "x1"}) {
        Harness h;
        plant_text(h.rdram, text_a, text);
        const auto report = menu_test::fatal_of([&] { h.args({text_a}).call(func_8018D7E8); });
        ASSERT_TRUE(report.has_value()) << text;
        EXPECT_EQ(report->format, 0x801B84B8u);
        EXPECT_EQ(report->a1, text_a);
    }
}

TEST(Group11_132, TheHexadecimalWriterAlwaysWritesEightDigits) {
    Harness h;
    // The digits come from this table in game memory, so its letters set the case of the output:
    // lower here, upper in the conversion test below.
    plant_text(h.rdram, 0x801A843C, "0123456789abcdef");
    // Nine bytes hold the eight digits and the terminator; the returned address is that of the
    // terminator.
    h.args({out, 0x0123ABCD}).sets({reg::v0}).call(func_8018D988, {{out, 9}});
    EXPECT_EQ(text_at(h.rdram, out), "0123abcd");
    EXPECT_EQ(h.v0(), out + 8);
}

TEST(Group11_132, TheDecimalWriterDropsLeadingZerosUntilADigitWasWritten) {
    struct Case {
        int32_t value;
        int32_t place;
        uint32_t flag;
        std::string text;
    };
    // The place is the power of ten of the first digit. From 1000 with the flag set, 305 keeps its
    // zero as 0305. A value too large for its place gives nines, so 123 from place 10 is 99. Place
    // 0 writes nothing.
    const Case cases[] = {
        {0, 1000000000, 0, "0"},  {0, 10, 1, "0"},       {-305, 1000000000, 0, "-305"},
        {305, 1000, 1, "0305"},   {123, 10, 0, "99"},    {7, 0, 0, ""},
    };
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_words(digit_written, {c.flag});
        h.args({out, static_cast<uint32_t>(c.value), static_cast<uint32_t>(c.place)})
            .sets({reg::v0})
            .call(func_8018D9E8, {{out, 16}, {digit_written, 4}});
        const std::string written = text_at(h.rdram, out);
        EXPECT_EQ(written, c.text) << c.value << " at place " << c.place;
        EXPECT_EQ(h.v0(), out + static_cast<uint32_t>(written.size()));
    }
}

TEST(Group11_132, TheConversionWriterFollowsItsConversionText) {
    struct Case {
        const char* conversion;
        uint32_t value;
        std::string text;
        // Kept apart from the text because the two can differ: the letter q moves on 10 bytes
        // although the planted text has only two.
        uint32_t advance;
    };
    const Case cases[] = {
        {"d", static_cast<uint32_t>(-42), "-42", 3},
        {"x", 0xBEEF, "0000BEEF", 8},
        {"1.2f", f32_to_bits(3.14159f), "3.14", 4},
        {"1.2f", f32_to_bits(2.0f), "2.0", 3},
        {"1.1f", f32_to_bits(0.5f), "0.05", 4}, // one fraction digit written at place 10
        {"1.2f", f32_to_bits(0.29f), "0.29", 4}, // 0.29f x 100 is 29.0 in single (28.99999917 in double)
        {"f", f32_to_bits(1.5f), "1.500000", 8},
        {"q", 0, "??", 10},                       // the unknown-letter text, 10 bytes on
        {"5", 0, "", 0},                          // a digit at the end stops the walk
    };
    for (const Case& c : cases) {
        Fake<fn::func_8018DAE4> powers(power_of_ten);
        Harness h;
        plant_text(h.rdram, 0x801A843C, "0123456789ABCDEF");
        plant_text(h.rdram, 0x801B84D4, "??");
        plant_text(h.rdram, text_a, c.conversion);
        h.args({out, 0, c.value}).stack_args({text_a}).sets({reg::v0}).call(func_8018DB38,
                                                                           {{out, 32}, {digit_written, 4}});
        EXPECT_EQ(text_at(h.rdram, out), c.text) << c.conversion;
        EXPECT_EQ(h.v0(), out + c.advance) << c.conversion;
    }
}

// The steps build on each other: the text one call leaves at out is the input of the next, so
// their order matters.
TEST(Group11_132, CopyAppendLengthAndUpperCase) {
    Harness h;
    plant_text(h.rdram, text_a, "Node-7b");
    plant_text(h.rdram, out, "ab");
    h.args({out, text_a}).sets({reg::v0}).call(func_8018DF6C, {{out, 16}});
    EXPECT_EQ(text_at(h.rdram, out), "abNode-7b");
    EXPECT_EQ(h.v0(), out + 9);
    plant_text(h.rdram, text_b, "");
    h.args({out, text_b}).sets({reg::v0}).call(func_8018DF6C, {{out, 16}});
    EXPECT_EQ(h.v0(), out + 9); // an empty source still returns the terminator
    h.args({out}).sets({reg::v0}).call(func_8018DF18);
    EXPECT_EQ(h.v0(), 9u);
    h.args({out}).call(func_8018DE1C, {{out, 16}});
    EXPECT_EQ(text_at(h.rdram, out), "ABNODE-7B");
    plant_text(h.rdram, out + 0x20, "`az{");
    h.args({out + 0x20}).call(func_8018DE1C, {{out + 0x20, 4}});
    EXPECT_EQ(text_at(h.rdram, out + 0x20), "`AZ{"); // only 'a'..'z' change
    h.args({out + 0x40, text_a}).call(func_8018DDD8, {{out + 0x40, 8}});
    EXPECT_EQ(text_at(h.rdram, out + 0x40), "Node-7b");
}

// Zero means equal, and a difference gives 1 in both directions, so the result carries no
// ordering. Case counts: nodE differs from node.
TEST(Group11_132, EqualityTreatsAProperPrefixAsDifferent) {
    struct Case {
        const char* a;
        const char* b;
        uint32_t result;
    };
    const Case cases[] = {{"AB", "ABC", 1}, {"ABC", "AB", 1}, {"", "", 0}, {"node", "node", 0}, {"nodE", "node", 1}};
    for (const Case& c : cases) {
        Harness h;
        plant_text(h.rdram, text_a, c.a);
        plant_text(h.rdram, text_b, c.b);
        h.args({text_a, text_b}).sets({reg::v0}).call(func_8018DFF0);
        EXPECT_EQ(h.v0(), c.result) << c.a << " / " << c.b;
    }
}

// In aab the second a breaks the match begun by the first, and the search goes on at b with the
// pattern restarted, so ab is not found. In xab no match is under way when a arrives. An empty
// pattern counts as found.
TEST(Group11_132, ThePatternSearchDoesNotRecheckTheCharacterThatBrokeAMatch) {
    struct Case {
        const char* text;
        const char* pattern;
        uint32_t found;
    };
    const Case cases[] = {{"xab", "ab", 1}, {"aab", "ab", 0}, {"ab", "", 1}, {"", "a", 0}, {"body", "bod", 1}};
    for (const Case& c : cases) {
        Harness h;
        plant_text(h.rdram, text_a, c.text);
        plant_text(h.rdram, text_b, c.pattern);
        h.args({text_a, text_b}).sets({reg::v0}).call(func_8018E098);
        EXPECT_EQ(h.v0(), c.found) << c.text << " / " << c.pattern;
    }
}

TEST(Group11_132, DuplicateCopiesIntoABlockOneByteLongerThanTheText) {
    constexpr uint32_t block = 0x80250000;
    Fake<fn::func_8019BD58> allocate([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, block); });
    Harness h;
    plant_text(h.rdram, text_a, "light");
    h.args({text_a}).sets({reg::v0}).call(func_8018DE9C, {{block, 6}});
    EXPECT_EQ(h.v0(), block);
    EXPECT_EQ(allocate.calls().at(0).a[0], 6u);
    EXPECT_EQ(text_at(h.rdram, block), "light");

    FatalTrap trap;
    // This newer fake answers in place of the one above, and its null block leads to the fatal
    // report instead of a copy.
    Fake<fn::func_8019BD58> none([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); });
    EXPECT_FATAL(h.args({text_a}).call(func_8018DE9C), 0x801B84E0);
}
