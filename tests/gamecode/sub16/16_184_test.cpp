// Console library routines at the end of the main segment.
#include "game_test_kit.h"

#include <cmath>
#include <numbers>
#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// The test's own cosine constants: 1/pi, pi split in two, and the Taylor terms of sine.
void plant_cosine_constants(Harness& h) {
    const double high = 3.1415926218032837;
    const std::pair<uint32_t, double> doubles[] = {
        {0x803397F8, 1.0 / std::numbers::pi}, {0x80339800, high}, {0x80339808, std::numbers::pi - high},
        {0x803397D8, -1.0 / 6},               {0x803397E0, 1.0 / 120},
        {0x803397E8, -1.0 / 5040},            {0x803397F0, 1.0 / 362880},
    };
    for (const auto& [at, value] : doubles) {
        h.rdram.write_f64(at, value);
    }
    h.rdram.write_f32(0x803399D0, 0.25f); // NaN result
    h.rdram.write_f32(0x80339810, 0.5f);  // result for |x| >= 2^28
}

float cosine(Harness& h, float x) {
    h.float_args(x).sets_float({0}).call(func_80325310);
    return h.f0();
}

} // namespace

TEST(Group16_184, CosineAgreesWithADoubleReference) {
    Harness h;
    plant_cosine_constants(h);
    for (float x = -100.0f; x <= 100.0f; x += 0.37f) {
        EXPECT_NEAR(cosine(h, x), std::cos(static_cast<double>(x)), 2e-5) << x;
    }
    for (float x : {0.0f, 1.5707964f, 3.1415927f, 1.0e6f, 1.3e8f}) {
        EXPECT_NEAR(cosine(h, x), std::cos(static_cast<double>(x)), 2e-5) << x;
    }
}

TEST(Group16_184, CosineIsEvenAndGivesTheStoredWordsOutsideItsRange) {
    Harness h;
    plant_cosine_constants(h);
    for (float x : {0.3f, 2.0f, 10.5f, 12345.6f}) {
        const float positive = cosine(h, x);
        EXPECT_EQ(f32_to_bits(cosine(h, -x)), f32_to_bits(positive)) << x;
    }
    EXPECT_EQ(cosine(h, std::nanf("")), 0.25f);
    EXPECT_EQ(cosine(h, -std::numeric_limits<float>::infinity()), 0.5f);
    EXPECT_EQ(cosine(h, 268435456.0f), 0.5f); // 2^28
    EXPECT_EQ(cosine(h, -268435456.0f), 0.5f);
    EXPECT_NE(cosine(h, 134217728.0f), 0.5f); // 2^27 is still reduced
    EXPECT_NE(cosine(h, 201326592.0f), 0.5f); // 1.5 * 2^27: e = 309, the last reduced
}

// Where the written grouping's double rounds to another single than a regrouped one: x = 10039595
// with the period's two parts taken away one after the other gives 0x3EF424A6 (their sum taken away
// at once: 0x3EF424A5); x = 0.3 with a first term of -0.16666669217129579, r + r · s · p gives
// 0x3F7490F4 (r + r · (s · p): 0x3F7490F3).
TEST(Group16_184, CosineInTheWrittenGrouping) {
    Harness h;
    plant_cosine_constants(h);
    EXPECT_EQ(f32_to_bits(cosine(h, 10039595.0f)), 0x3EF424A6u);
    h.rdram.write_f64(0x803397D8, -0.16666669217129579);
    EXPECT_EQ(f32_to_bits(cosine(h, 0.3f)), 0x3F7490F4u);
}

TEST(Group16_184, IdentityAndTranslationMatrices) {
    constexpr uint32_t m = 0x80200000;
    Harness h;
    for (uint32_t i = 0; i < 16; ++i) {
        h.rdram.write_f32(m + 4 * i, 7.0f);
    }
    h.args({m}).call(func_80329550, {{m, 64}});
    for (uint32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(h.rdram.f32(m + 4 * i), i % 5 == 0 ? 1.0f : 0.0f) << i;
    }
    for (uint32_t i = 0; i < 16; ++i) {
        h.rdram.write_f32(m + 4 * i, 7.0f);
    }
    h.args({m, f32_to_bits(1.5f), f32_to_bits(-2.0f), f32_to_bits(3.25f)}).call(func_80325640, {{m, 64}});
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1.5f, -2.0f, 3.25f, 1};
    for (uint32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(h.rdram.f32(m + 4 * i), expected[i]) << i;
    }
}

TEST(Group16_184, ByteCopyRunsForwardAndReturnsTheDestination) {
    constexpr uint32_t at = 0x80200001;
    struct Case {
        uint32_t dest, source, count;
        std::vector<uint8_t> after; // the bytes from `at` on
    } cases[] = {
        {at + 8, at, 5, {'a', 'b', 'c', 'd', 'e', 0, 0, 0, 'a', 'b', 'c', 'd', 'e'}},
        {at + 1, at, 4, {'a', 'a', 'a', 'a', 'a'}}, // overlapping: a forward byte copy
        {at, at + 1, 4, {'b', 'c', 'd', 'e', 'e'}},
        {at + 8, at, 0, {'a', 'b', 'c', 'd', 'e', 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write(at, {'a', 'b', 'c', 'd', 'e'});
        h.args({c.dest, c.source, c.count}).sets({reg::v0}).call(func_803273F0, {{c.dest, c.count}});
        EXPECT_EQ(h.v0(), c.dest);
        EXPECT_EQ(h.rdram.read(at, c.after.size()), c.after) << c.count;
    }
}

TEST(Group16_184, CharacterSearch) {
    constexpr uint32_t text = 0x80200003;
    struct Case {
        uint32_t byte, expected;
    } cases[] = {
        {'l', text + 2}, {'o', text + 4}, {'z', 0}, {0, text + 6},
        {0x1E9, text + 5}, // compared as an unsigned byte
        {'q', 0},          // after the terminator: not found
    };
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write(text, {'h', 'e', 'l', 'l', 'o', 0xE9, 0, 'q', 0});
        h.args({text, c.byte}).sets({reg::v0}).call(func_80327444);
        EXPECT_EQ(h.v0(), c.expected) << c.byte;
    }
}

namespace {

constexpr uint32_t file = 0x80200000;
constexpr uint32_t samples = 0x80300000;

// Two banks (the second one's word is 0); bank 0 at +0x20: two instruments, the second 0.
void plant_bank_file(Harness& h, uint16_t revision, uint8_t bank_flag) {
    h.rdram.write(file, {static_cast<uint8_t>(revision >> 8), static_cast<uint8_t>(revision), 0, 2});
    h.rdram.write_words(file + 4, {0x20, 0});
    h.rdram.write(file + 0x20, {0, 2, bank_flag, 0});
    h.rdram.write_words(file + 0x28, {0x60, 0x70, 0});
}

} // namespace

TEST(Group16_184, BankFileRelocationPatchesBanksAndHandsOnEachInstrument) {
    Fake<fn::func_80325AE0> instrument;
    Harness h;
    plant_bank_file(h, 0x4231, 0);
    h.args({file, samples}).call(func_80325BD4, {{file, 0x40}});
    EXPECT_EQ(h.rdram.word(file + 4), file + 0x20);
    EXPECT_EQ(h.rdram.word(file + 8), 0u);
    EXPECT_EQ(h.rdram.byte(file + 0x22), 1u);
    EXPECT_EQ(h.rdram.word(file + 0x28), file + 0x60);
    EXPECT_EQ(h.rdram.word(file + 0x2C), file + 0x70);
    EXPECT_EQ(h.rdram.word(file + 0x30), 0u);
    ASSERT_EQ(instrument.calls().size(), 2u);
    EXPECT_EQ(instrument.calls()[0].a[0], file + 0x60); // the percussion first
    EXPECT_EQ(instrument.calls()[1].a[0], file + 0x70);
    for (const auto& call : instrument.calls()) {
        EXPECT_EQ(call.a[1], file);
        EXPECT_EQ(call.a[3], samples);
    }
}

// Two banks of two instruments each: every bank and instrument word is taken at its own
// 4-byte slot, and the instruments are handed on bank by bank in list order.
TEST(Group16_184, BankFileRelocationWalksEveryBankAndInstrumentWord) {
    Fake<fn::func_80325AE0> instrument;
    Harness h;
    h.rdram.write(file, {0x42, 0x31, 0, 2});
    h.rdram.write_words(file + 4, {0x20, 0x40});
    h.rdram.write(file + 0x20, {0, 2, 0, 0});
    h.rdram.write_words(file + 0x28, {0x60, 0x70, 0x80});
    h.rdram.write(file + 0x40, {0, 2, 0, 0});
    h.rdram.write_words(file + 0x48, {0, 0x90, 0xA0});
    h.args({file, samples}).call(func_80325BD4, {{file, 0x54}});
    EXPECT_EQ(h.rdram.word(file + 8), file + 0x40);
    EXPECT_EQ(h.rdram.byte(file + 0x42), 1u);
    EXPECT_EQ(h.rdram.word(file + 0x30), file + 0x80);
    EXPECT_EQ(h.rdram.word(file + 0x48), 0u); // no percussion: nothing handed on for it
    EXPECT_EQ(h.rdram.word(file + 0x4C), file + 0x90);
    EXPECT_EQ(h.rdram.word(file + 0x50), file + 0xA0);
    std::vector<uint32_t> handed;
    for (const auto& call : instrument.calls()) {
        handed.push_back(call.a[0] - file);
    }
    EXPECT_EQ(handed, (std::vector<uint32_t>{0x60, 0x70, 0x80, 0x90, 0xA0}));
}

// 258 banks and 257 instruments: both counts are halfwords, so the last bank and its last instrument
// lie past what a count byte would reach.
TEST(Group16_184, BankFileCountsAreHalfwords) {
    Fake<fn::func_80325AE0> instrument;
    Harness h;
    h.rdram.write(file, {0x42, 0x31, 0x01, 0x02});
    h.rdram.write_words(file + 4 + 4 * 257, {0x500});
    h.rdram.write(file + 0x500, {0x01, 0x01, 0, 0});
    h.rdram.write_words(file + 0x50C + 4 * 256, {0xA00});
    h.args({file, samples}).call(func_80325BD4, {{file, 0x910}});
    EXPECT_EQ(h.rdram.word(file + 4 + 4 * 257), file + 0x500);
    EXPECT_EQ(h.rdram.byte(file + 0x502), 1u);
    ASSERT_EQ(instrument.calls().size(), 1u);
    EXPECT_EQ(instrument.calls()[0].a[0], file + 0xA00);
}

TEST(Group16_184, BankFileOfAnotherRevisionOrAFlaggedBankIsLeftAlone) {
    {
        Fake<fn::func_80325AE0> instrument;
        Harness h;
        plant_bank_file(h, 0x4230, 0);
        h.args({file, samples}).call(func_80325BD4);
        EXPECT_TRUE(instrument.calls().empty());
    }
    {
        Fake<fn::func_80325AE0> instrument;
        Harness h;
        plant_bank_file(h, 0x4231, 1);
        h.args({file, samples}).call(func_80325BD4, {{file + 4, 4}});
        EXPECT_EQ(h.rdram.word(file + 4), file + 0x20); // the bank word itself has no flag
        EXPECT_EQ(h.rdram.word(file + 0x28), 0x60u);
        EXPECT_TRUE(instrument.calls().empty());
    }
}
