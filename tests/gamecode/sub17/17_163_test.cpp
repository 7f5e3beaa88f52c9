// Button-sequence toggle, selector, text and bitmap helpers.
#include "../sub18/object_fixture.h"
#include "game_test_kit.h"
#include "../sub18/callee_fakes.h"

#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace sub18;

namespace {

// Checks input, lookup, bitmap, distance and counter routines by planting their globals or
// arguments and comparing the results with worked values. The two button tests share a helper that
// builds the pad record the routines reach through a global pointer. Rows sit on both sides of
// each limit, so a changed comparison or rounding shows up. The button-sequence test keeps one
// Harness for all its rows, since each press continues from the position left by the previous one;
// the other tables start afresh for each row.
constexpr uint32_t pad = 0x80205000;

void buttons(Harness& h, uint16_t held, uint16_t pressed) {
    // The routines find the pad through this pointer, so it has to be planted along with the two
    // button halfwords.
    h.rdram.write_words(0x8032D5E4, {pad});
    half(h, pad + 0x10, held);
    half(h, pad + 0x12, pressed);
}

} // namespace

TEST(Group17_163, ButtonSequenceTogglesTheMode) {
    Harness h;
    // Three entries to match, then -1 as the end marker. The position is a signed byte just before
    // the table and indexes the entry expected next.
    h.rdram.plant_table<int16_t>(0x80330EA8, {4, 4, 2, -1});
    word(h, 0x8033D260, 7);
    struct Press {
        uint16_t held, pressed;
        int8_t position;
        uint32_t mode;
    };
    // Row order matters. Completing 4, 4, 2 turns mode 7 into 255, and completing it again turns
    // 255 into 2. After a completion the position rests on the end marker, so the next press is
    // spent on returning to 0.
    const Press presses[] = {
        {0x20, 0x04, 1, 7},
        {0x20, 0x00, 1, 7},   // nothing pressed: position kept
        {0x20, 0x14, 2, 7},   // only the low four bits count; the second press meets the second entry
        {0x20, 0x02, 3, 255}, // the end: toggled
        {0x20, 0x04, 0, 255}, // the end marker never matches
        {0x20, 0x04, 1, 255},
        {0x20, 0x04, 2, 255},
        {0x20, 0x01, 0, 255}, // wrong button: back to the start
        {0x20, 0x04, 1, 255},
        {0x00, 0x04, 0, 255}, // 0x20 released: back to the start
        {0x20, 0x04, 1, 255},
        {0x20, 0x04, 2, 255},
        {0x20, 0x02, 3, 2},
    };
    for (const Press& p : presses) {
        buttons(h, p.held, p.pressed);
        h.call(func_802CACC8, {{0x80330EA4, 1}, {0x8033D260, 4}});
        EXPECT_EQ(static_cast<int8_t>(h.rdram.byte(0x80330EA4)), p.position);
        EXPECT_EQ(h.rdram.word(0x8033D260), p.mode);
    }
}

TEST(Group17_163, SelectorWrapsOverSixValues) {
    struct Case {
        uint32_t mode;
        uint16_t held, pressed;
        int8_t value, after;
    };
    // A step needs both bits of 0x30 held and a mode other than 0xFE. 0x200 adds one and 0x100
    // subtracts one, so 5 wraps to 0, 0 wraps to 5, and both together cancel out. The range check
    // also runs without a press: 7 becomes 0.
    for (const Case& c : {Case{1, 0x30, 0x200, 2, 3}, Case{1, 0x30, 0x200, 5, 0}, Case{1, 0x30, 0x100, 0, 5}, Case{1, 0x30, 0x100, 4, 3},
                          Case{1, 0x20, 0x200, 2, 2}, Case{1, 0x10, 0x100, 2, 2}, Case{0xFE, 0x30, 0x200, 2, 2},
                          Case{1, 0x30, 0x300, 5, 5}, Case{1, 0x30, 0x000, 7, 0}, Case{1, 0x30, 0x0C01, 2, 2},
                          Case{1, 0x30, 0x00FE, 2, 2}}) { // other buttons move nothing
        Harness h;
        buttons(h, c.held, c.pressed);
        word(h, 0x8033D260, static_cast<int32_t>(c.mode));
        h.rdram.write(0x80330E94, {static_cast<uint8_t>(c.value)});
        h.call(func_802CADC8, {{0x80330E94, 1}});
        EXPECT_EQ(static_cast<int8_t>(h.rdram.byte(0x80330E94)), c.after) << c.held << " " << c.pressed << " " << int(c.value);
    }
}

TEST(Group17_163, CellOfARecord) {
    struct Case {
        int32_t index, x, y;
        uint32_t v0;
    };
    // The result is x / 160 + 10 * ((960 - y) / 120), with both divisions truncating toward zero.
    // For (-161, 1081) that is -1 + 10 * -1 = -11.
    for (const Case& c : {Case{0, 320, 840, 2 + 10}, Case{2, 319, 961, 1 + 0}, Case{-1, -161, 1081, static_cast<uint32_t>(-1 - 10)},
                          Case{1, 159, 0, 0 + 80}, Case{0, 320, 841, 2 + 0}}) { // (960 - 841) / 120 truncates to 0
        Harness h;
        // Records are 16 bytes apart. Index -1 wraps in unsigned arithmetic to the record just
        // before the base.
        const uint32_t r = 0x803612C4 + static_cast<uint32_t>(16 * c.index);
        word(h, r, c.x);
        word(h, r + 4, c.y);
        // The upper 24 bits are set to show that the index is taken from the low byte, and read as
        // signed.
        h.sets({reg::v0}).args({0xFFFFFF00u | static_cast<uint8_t>(c.index)}).call(func_802CF77C);
        EXPECT_EQ(h.v0(), c.v0) << c.index;
    }
}

TEST(Group17_163, BitmapExpansion) {
    constexpr uint32_t source = 0x80206000, block = 0x80207000;
    {
        Fake<fn::func_80278F2C> alloc(returns(block));
        Harness h;
        // 0x8001 lights pixels 0 and 15, and 0xF00F lights 16 to 19 and 28 to 31. The two 0xAA
        // bytes lie beyond 16 x 2 pixels and must not be expanded.
        h.rdram.write(source, {0x80, 0x01, 0xF0, 0x0F, 0xAA, 0xAA});
        h.rdram.write(block + 32, {0x77});
        // The width carries set upper bits, yet 32 bytes are requested, so just its low half
        // counts: 16 * 2.
        h.sets({reg::v0}).args({source, 0xFFFF0010u, 2}).call(func_802D7480, {{block, 32}});
        ASSERT_EQ(alloc.calls().size(), 1u);
        EXPECT_EQ(alloc.calls()[0].a[0], 32u);
        EXPECT_EQ(h.v0(), block);
        std::vector<uint8_t> expected(32, 0);
        expected[0] = 0xFF;
        expected[15] = 0xFF;
        for (int i = 16; i < 20; ++i) expected[i] = 0xFF;
        for (int i = 28; i < 32; ++i) expected[i] = 0xFF;
        EXPECT_EQ(h.rdram.read(block, 32), expected);
        EXPECT_EQ(h.rdram.byte(block + 32), 0x77u); // only width x height bytes
    }
    {
        // Each word is read from its top bit down: 0x0001 lights only its last pixel.
        Fake<fn::func_80278F2C> alloc(returns(block));
        Harness h;
        h.rdram.write(source, {0x00, 0x01});
        h.args({source, 16, 1}).call(func_802D7480, {{block, 16}});
        std::vector<uint8_t> expected(16, 0);
        expected[15] = 0xFF;
        EXPECT_EQ(h.rdram.read(block, 16), expected);
    }
    {
        // A size that is not a multiple of 16 writes whole words only: 20 pixels, one word.
        Fake<fn::func_80278F2C> alloc(returns(block));
        Harness h;
        h.rdram.write(source, {0xFF, 0xFF, 0xFF, 0xFF});
        h.args({source, 5, 4}).call(func_802D7480, {{block, 16}});
        EXPECT_EQ(h.rdram.byte(block + 15), 0xFFu);
        // All source bits are set, so a zero here means the second word was never expanded.
        EXPECT_EQ(h.rdram.byte(block + 16), 0x00u);
    }
    {
        Fake<fn::func_80278F2C> alloc(returns(0));
        Harness h;
        // When the allocation fails the routine returns 0, and no writable range is listed.
        h.sets({reg::v0}).args({source, 16, 16}).call(func_802D7480);
        EXPECT_EQ(h.v0(), 0u);
    }
}

TEST(Group17_163, GlyphOfACharacter) {
    struct Case {
        uint8_t c;
        uint32_t glyph;
    };
    // Letters of either case map to 10 to 35 and the full stop to 36. Of the digits tried, 3, 4
    // and 6 map to themselves and the others to 158. '@', '[', '`' and '{' border the letter
    // ranges, and 0xC1 is 'A' with the top bit set, which must not be stripped.
    for (const Case& c : {Case{'A', 10}, Case{'Z', 35}, Case{'a', 10}, Case{'z', 35}, Case{'.', 36}, Case{'3', 3}, Case{'4', 4},
                          Case{'6', 6}, Case{'0', 158}, Case{'5', 158}, Case{'9', 158}, Case{' ', 158}, Case{'@', 158},
                          Case{'[', 158}, Case{'`', 158}, Case{'{', 158}, Case{0xC1, 158}}) {
        Harness h;
        h.sets({reg::v0}).args({0xFFFFFF00u | c.c}).call(func_802DA964);
        EXPECT_EQ(h.v0(), c.glyph) << static_cast<int>(c.c);
    }
}

TEST(Group17_163, CircleTests) {
    struct Fixed {
        int32_t x, z;
        uint32_t v0;
    };
    // radius 3000 round (3380, -520), boundary excluded
    for (const Fixed& c : {Fixed{3380, -520, 1}, Fixed{6380, -520, 0}, Fixed{6379, -520, 1}, Fixed{3380, 2480, 0}, Fixed{3380, -3519, 1},
                           Fixed{-40000, 0, 0}}) {
        Harness h;
        h.sets({reg::v0}).args({static_cast<uint32_t>(c.x), 0x12345, static_cast<uint32_t>(c.z)}).call(func_802DECD4);
        EXPECT_EQ(h.v0(), c.v0) << c.x << " " << c.z;
    }
    struct Point {
        uint32_t index;
        int32_t x, z, r;
        uint32_t v0;
    };
    // Slots 1 and 2 at (100, 7).
    for (const Point& c : {Point{2, 103, 11, 5, 1}, Point{2, 104, 11, 5, 0}, Point{2, 100, 7, 0, 1}, Point{1, 97, 3, 5, 1},
                           Point{1, 96, 3, 5, 0}}) {
        Harness h;
        constexpr uint32_t slots = 0x80207000;
        word(h, 0x80361400, static_cast<int32_t>(slots));
        word(h, slots + 56 * 2 + 4, 100);
        word(h, slots + 56 * 2 + 12, 7);
        word(h, slots + 56 * 1 + 4, 100);
        word(h, slots + 56 * 1 + 12, 7);
        // A large value between the two coordinates shows that it does not enter the distance.
        word(h, slots + 56 * 2 + 8, 999);
        h.sets({reg::v0}).args({c.index, static_cast<uint32_t>(c.x), static_cast<uint32_t>(c.z), static_cast<uint32_t>(c.r)});
        h.call(func_802DFD50);
        EXPECT_EQ(h.v0(), c.v0) << c.x << " " << c.z << " " << c.r;
    }
}

TEST(Group17_163, Counters) {
    struct Case {
        int16_t before, after;
        uint8_t mode;
    };
    // The step shrinks as the counter rises: 5 up to 180, 3 up to 190, 2 up to 195, then 1.
    // Reaching 200 from 199 leaves the mode alone; a call that starts at 200 sets it to 4.
    for (const Case& c : {Case{0, 5, 9}, Case{180, 185, 9}, Case{181, 184, 9}, Case{190, 193, 9}, Case{191, 193, 9},
                          Case{195, 197, 9}, Case{196, 197, 9}, Case{199, 200, 9}, Case{200, 200, 4}, Case{198, 199, 9},
                          Case{-1, 4, 9}}) { // read signed: -1 steps by 5
        Harness h;
        half(h, 0x803325F4, c.before);
        h.rdram.write(0x803325F0, {9});
        h.call(func_802E3430, {{0x803325F4, 2}, {0x803325F0, 1}});
        EXPECT_EQ(s16_at(h, 0x803325F4), c.after) << c.before;
        EXPECT_EQ(h.rdram.byte(0x803325F0), c.mode) << c.before;
    }
    // A signed counter: -100 plus 20 is not past 300.
    for (auto [before, ends] : {std::pair<int16_t, bool>{280, false}, std::pair<int16_t, bool>{281, true},
                                std::pair<int16_t, bool>{-100, false}}) {
        Harness h;
        half(h, 0x803325F4, before);
        h.rdram.write(0x803325F0, {9});
        word(h, 0x803325FC, 44);
        h.call(func_802E34E4, {{0x803325F4, 2}, {0x803325F0, 1}, {0x803325FC, 4}});
        // The new count is stored even on the call that ends the run; the mode byte and the word
        // at 0x803325FC are what get cleared.
        EXPECT_EQ(s16_at(h, 0x803325F4), before + 20);
        EXPECT_EQ(h.rdram.byte(0x803325F0), ends ? 0u : 9u);
        EXPECT_EQ(h.rdram.word(0x803325FC), ends ? 0u : 44u);
    }
}
