// Text records and number parsing.
#include "object_lists.h"

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

// Drives four text and number routines with planted registers and memory, then compares what they
// leave behind with hand-worked values. The tables set ordinary input beside values on either side
// of a limit. Inside the loops a new Harness is built per case, so memory written for one row
// cannot affect the next. The text-record test also replaces the allocation call with a Fake,
// which can refuse a block by returning 0.
TEST(Group13_167, IntegerPower) {
    struct Case {
        int32_t base, exponent;
        uint32_t result;
    };
    // Results are compared as 32-bit patterns: 2^31 still fits as 0x80000000, 2^32 wraps to 0, and
    // -3 cubed must match the bits of -27.
    const Case cases[] = {{3, 0, 1}, {3, -2, 1}, {2, 31, 0x80000000}, {2, 32, 0}, {-3, 3, static_cast<uint32_t>(-27)},
                          {10, 9, 1000000000}, {7, 1, 7}};
    for (const Case& c : cases) {
        Harness h;
        h.args({static_cast<uint32_t>(c.base), static_cast<uint32_t>(c.exponent)}).sets({reg::v0}).call(func_802D5E00);
        EXPECT_EQ(h.v0(), c.result) << c.base << "^" << c.exponent;
    }
}

TEST(Group13_167, WidthDigits) {
    // The index word, width byte and zero-flag byte lie back to back, so one six-byte range at
    // index_at spans all three outputs.
    constexpr uint32_t format = 0x80320000, index_at = 0x80320100, width_at = 0x80320104, zero_at = 0x80320105;
    struct Case {
        std::string text;
        // Planted because digits add to the width already there: "%05d" starts at 7, the leading 0
        // sets the flag, and the 5 gives 12.
        uint8_t width_before;
        uint8_t width, zero;
        uint32_t index;
    };
    // Index starts at 1 (a '%' before it).
    const Case cases[] = {
        {"%05d", 7, 7 + 5, 1, 3},        // leading zero, one more digit
        {"%4s", 9, 0, 0, 2},             // a byte that is not a digit: width 0
        {"%d", 9, 9, 0, 1},              // no digits: unchanged
        {"%12x", 0, 12, 0, 3},
        {"%123d", 0, 43, 0, 4},          // 10 x 2 x 1 + 10 x 1 x 2 + 3
        {"%999d", 0, static_cast<uint8_t>(10 * 2 * 9 + 10 * 1 * 9 + 9), 0, 4},
        {"%:d", 5, 0, 0, 1},             // just above '9'
        {"%/d", 5, 0, 0, 1},             // just below '0'
    };
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write(format, std::vector<uint8_t>(c.text.begin(), c.text.end()));
        h.rdram.write_words(index_at, {1});
        h.rdram.write(width_at, {c.width_before, 0});
        h.args({format, index_at, width_at, zero_at}).call(func_802D6144, {{index_at, 6}});
        // The width is one byte: "%999d" sums to 180 + 90 + 9 = 279 and is kept as 279 - 256 = 23.
        EXPECT_EQ(h.rdram.byte(width_at), c.width) << c.text;
        EXPECT_EQ(h.rdram.byte(zero_at), c.zero);
        EXPECT_EQ(h.rdram.word(index_at), c.index);
    }
    // Twelve digits still fit.
    Harness h;
    const std::string text = "%000000000007d";
    h.rdram.write(format, std::vector<uint8_t>(text.begin(), text.end()));
    h.rdram.write_words(index_at, {1});
    h.args({format, index_at, width_at, zero_at}).call(func_802D6144, {{index_at, 6}});
    EXPECT_EQ(h.rdram.byte(width_at), 7u);
    EXPECT_EQ(h.rdram.word(index_at), 13u);
    // Thirteen digits do not fit the twelve kept: a bad directive.
    const std::string thirteen = "%0000000000001d";
    // The harness is reused, so what the twelve-digit call left must be replaced: the index stands
    // at 13, and a width of 9 makes the expected 0 a real write.
    h.rdram.write(format, std::vector<uint8_t>(thirteen.begin(), thirteen.end()));
    h.rdram.write_words(index_at, {1});
    h.rdram.write(width_at, {9, 0});
    h.args({format, index_at, width_at, zero_at}).call(func_802D6144, {{index_at, 6}});
    EXPECT_EQ(h.rdram.byte(width_at), 0u);
    EXPECT_EQ(h.rdram.byte(zero_at), 1u);
}

TEST(Group13_167, QueuedTextRecords) {
    constexpr uint32_t pool = 0x80322000, record = 0x80323000, text = 0x80324000;
    struct Case {
        std::string text;
        int16_t count;
        uint32_t block;
        int32_t x;
        uint16_t length;
        bool queued;
    };
    std::string long_text(60, 'A');
    // x moves back by half of 12 units per character: HELLO gives 100 - 30 = 70. Sixty characters
    // are cut to fifty, which with the ten bytes before them fill the 60-byte record. Count 51
    // takes the last place; at 52 nothing is allocated.
    const Case cases[] = {
        {"HELLO", 3, record, 100 - 30, 5, true},   {"", 0, record, 100, 0, true},
        {"ABC", 51, record, 100 - 18, 3, true},    {"ABC", 52, record, 0, 0, false},
        {"ABC", 4, 0, 0, 0, false},                {long_text, 0, record, 100 - 300, 50, true},
        {"X", 0, record, 100 - 6, 1, true},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80278C58> alloc([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.block); });
        Harness h;
        h.rdram.write_words(0x8033B494, {pool});
        h.rdram.plant_table<int16_t>(0x80331360, {c.count});
        std::vector<uint8_t> bytes(c.text.begin(), c.text.end());
        bytes.push_back(0);
        h.rdram.write(text, bytes);
        h.rdram.write_words(0x80361320 + 4 * static_cast<uint32_t>(c.count), {0x77777777});
        h.args({100, 200, text}).call(func_802D66C0, {{0x80361320, 4 * 53}, {record, 60}, {0x80331360, 2}});
        if (c.count >= 52) {
            EXPECT_TRUE(alloc.calls().empty());
            EXPECT_EQ(h.rdram.half(0x80331360), 52u);
            continue;
        }
        ASSERT_EQ(alloc.calls().size(), 1u);
        EXPECT_EQ(alloc.calls()[0].a[0], pool);
        EXPECT_EQ(alloc.calls()[0].a[1], 60u);
        // The slot at the old count receives the returned address even when it is 0; in that case
        // the count stays as it was.
        EXPECT_EQ(h.rdram.word(0x80361320 + 4 * static_cast<uint32_t>(c.count)), c.block);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x80331360)), c.queued ? c.count + 1 : c.count);
        if (!c.queued) continue;
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(record)), c.x) << c.text;
        EXPECT_EQ(h.rdram.word(record + 4), 200u);
        EXPECT_EQ(h.rdram.half(record + 8), c.length);
        EXPECT_EQ(h.rdram.read(record + 10, c.length), std::vector<uint8_t>(c.text.begin(), c.text.begin() + c.length));
    }
    // An odd 12 x length / 2 rounds toward zero for a negative x.
    Fake<fn::func_80278C58> alloc([](uint8_t*, velkor_context* ctx) { returns(ctx, record); });
    Harness h;
    h.rdram.write(text, {'A', 0});
    h.args({static_cast<uint32_t>(-5), 0, text}).call(func_802D66C0, {{0x80361320, 4}, {record, 60}, {0x80331360, 2}});
    EXPECT_EQ(static_cast<int32_t>(h.rdram.word(record)), -11);
}

TEST(Group13_167, PositionClamp) {
    struct Case {
        int32_t x, y, x_after, y_after;
    };
    // x is held to 10..300 and y to 5..220, so 9 becomes 10 and 221 becomes 220. The -1000 row
    // needs a signed comparison: read as unsigned it would end at the upper limits.
    const Case cases[] = {{0, 0, 10, 5}, {400, 300, 300, 220}, {10, 5, 10, 5}, {300, 220, 300, 220}, {9, 221, 10, 220},
                          {301, 4, 300, 5}, {-1000, -1000, 10, 5}, {150, 100, 150, 100}};
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_words(0x80320000, {static_cast<uint32_t>(c.x), static_cast<uint32_t>(c.y)});
        h.args({0x80320000, 0x80320004}).call(func_802D6ACC, {{0x80320000, 8}});
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(0x80320000)), c.x_after) << c.x;
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(0x80320004)), c.y_after) << c.y;
    }
}
