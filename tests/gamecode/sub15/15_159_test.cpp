// Screen text queue: formatted numbers and glyph rectangles.
#include "game_test_kit.h"
#include "sub15_kit.h"

#include <string>
#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

// Checks how a format and a number become a queued text entry, and how one character becomes a
// rectangle in a display list. func_802D62D8 takes a 60-byte block from the pool, stores x, y, a
// length at 0x08 and text from 0x0A, and puts the block's address in the slot that count selects.
// It leans on a width reader and a digit writer, replaced here by working fakes that share a text
// index, a width byte, a zero flag and a running length with it through pointers.
constexpr uint32_t pool = 0x80300000;
constexpr uint32_t entry = 0x80302000;
constexpr uint32_t format = 0x80304000;
constexpr uint32_t queue = 0x80361320;
constexpr uint32_t count = 0x80331360;
constexpr uint32_t head_at = 0x8033B06C;
constexpr uint32_t list = 0x80306000;

// func_802D6144: a '0' sets the zero flag, the digits that follow are read
// and their value is added to the width byte; the index is left on the first other character.
void read_width(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t text = gpr(ctx, reg::a0), index_at = gpr(ctx, reg::a1);
    int32_t i = lw_s(rdram, index_at);
    if (lbu(rdram, text + i) == '0') {
        sb(rdram, gpr(ctx, reg::a3), 1);
    }
    uint32_t width = 0;
    // A leading '0' is read again here as a digit of value 0, so "05" sets the flag and still
    // gives width 5.
    for (uint8_t ch; (ch = lbu(rdram, text + i)) >= '0' && ch <= '9'; ++i) {
        width = width * 10 + (ch - '0');
    }
    sb(rdram, gpr(ctx, reg::a2), static_cast<uint8_t>(lbu(rdram, gpr(ctx, reg::a2)) + width));
    sw(rdram, index_at, static_cast<uint32_t>(i));
}

// func_802D5E54, as its callers use it.
void write_digits(uint8_t* rdram, velkor_context* ctx) {
    const int32_t value = gpr_s(ctx, reg::a0);
    const uint32_t base = gpr(ctx, reg::a1), out = gpr(ctx, reg::a2), count_at = gpr(ctx, reg::a3);
    const uint32_t width = stack_arg(rdram, ctx, 0), zero = stack_arg(rdram, ctx, 1);
    std::string digits;
    // Negating in unsigned arithmetic keeps the lowest int32_t value from overflowing.
    uint32_t v = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    // The body runs at least once, so the value 0 still yields one digit.
    do {
        digits.insert(digits.begin(), "0123456789ABCDEF"[v % base]);
        v /= base;
    } while (v != 0);
    if (value < 0) {
        digits.insert(digits.begin(), 'M');
    }
    // The 'M' of a negative number is already in place, so it counts toward the width and the
    // padding goes to its left: -5 in width 4 gives two pad bytes, then "M5".
    while (digits.size() < width) {
        digits.insert(digits.begin(), zero == 1 ? '0' : '\xFF');
    }
    for (size_t k = 0; k < digits.size(); ++k) {
        sb(rdram, out + static_cast<uint32_t>(k), static_cast<uint8_t>(digits[k]));
    }
    // The length is added to the caller's running count, not stored over it, so text before the
    // conversion stays counted.
    sw(rdram, count_at, lw(rdram, count_at) + static_cast<uint32_t>(digits.size()));
}

void plant_format(Harness& h, const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    h.rdram.write(format, std::span<const uint8_t>(bytes));
}

// Reads as many bytes as the entry's length field says, without looking for a terminator.
std::string entry_text(Harness& h) {
    std::string out;
    const uint16_t n = h.rdram.half(entry + 8);
    for (uint16_t k = 0; k < n; ++k) {
        out.push_back(static_cast<char>(h.rdram.byte(entry + 0x0A + k)));
    }
    return out;
}

} // namespace

TEST(Group15_159, FormatsNumbers) {
    struct Case {
        const char* format;
        int32_t value;
        std::string text;
        std::vector<std::pair<uint32_t, uint32_t>> conversions; // base, output position
        size_t width_reads;
    };
    // One value serves all conversions of a text, so 26 gives "26/1A". An unknown letter ends the
    // text: "AB%qCD" keeps "AB", though the width has been read by then. An empty format still
    // queues an entry of length 0. Some expected strings are split after \xFF, because the escape
    // would otherwise take the following 7 as another hex digit.
    const Case cases[] = {
        {"%d", -5, "M5", {{10, 0}}, 1},
        {"%03d", 7, "007", {{10, 0}}, 1},
        {"%3d", 7, "\xFF\xFF" "7", {{10, 0}}, 1},
        {"%x", 255, "FF", {{16, 0}}, 1},
        {"AB%qCD", 9, "AB", {}, 1},
        {"x=%d;", 42, "x=42;", {{10, 2}}, 1},
        {"%d/%x", 26, "26/1A", {{10, 0}, {16, 3}}, 2},
        // the width byte lives for the whole text: the second conversion keeps the first's 2
        {"%2d/%d", 7, "\xFF" "7/\xFF" "7", {{10, 0}, {10, 3}}, 2},
        {"", 1, "", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        Fake<fn::func_80278C58> alloc(gives(entry));
        Fake<fn::func_802D6144> width(read_width);
        Fake<fn::func_802D5E54> digits(write_digits);
        Harness h;
        plant_format(h, c.format);
        h.rdram.write_words(0x8033B494, {pool});
        // With two entries queued, the new address belongs in the third slot, at queue + 8.
        half(h, count, 2);
        h.args({static_cast<uint32_t>(-12), 200, format, static_cast<uint32_t>(c.value)});
        h.call(func_802D62D8, {{entry, 60}, {queue + 8, 4}, {count, 2}});
        ASSERT_EQ(alloc.calls().size(), 1u);
        EXPECT_EQ(alloc.calls()[0].a[0], pool);
        EXPECT_EQ(alloc.calls()[0].a[1], 60u);
        EXPECT_EQ(h.rdram.word(queue + 8), entry);
        EXPECT_EQ(h.rdram.half(count), 3u);
        EXPECT_EQ(h.rdram.word(entry), static_cast<uint32_t>(-12));
        EXPECT_EQ(h.rdram.word(entry + 4), 200u);
        EXPECT_EQ(entry_text(h), c.text);
        ASSERT_EQ(digits.calls().size(), c.conversions.size());
        for (size_t k = 0; k < c.conversions.size(); ++k) {
            const auto& call = digits.calls()[k];
            EXPECT_EQ(call.a[0], static_cast<uint32_t>(c.value));
            EXPECT_EQ(call.a[1], c.conversions[k].first);
            EXPECT_EQ(call.a[2], entry + 0x0A + c.conversions[k].second);
            EXPECT_GE(call.a[3], call.sp); // the count lives in the caller's frame
            EXPECT_LT(call.a[3], gvda::testing::stack_top);
        }
        ASSERT_EQ(width.calls().size(), c.width_reads);
        for (const auto& call : width.calls()) {
            EXPECT_EQ(call.a[0], format);
        }
    }
}

TEST(Group15_159, WidthAndZeroReachTheDigits) {
    Fake<fn::func_80278C58> alloc(gives(entry));
    Fake<fn::func_802D6144> width(read_width);
    Fake<fn::func_802D5E54> digits(write_digits);
    Harness h;
    plant_format(h, "%05x");
    h.rdram.write_words(0x8033B494, {pool});
    h.args({1, 2, format, 0xABC}).call(func_802D62D8, {{entry, 60}, {queue, 4}, {count, 2}});
    ASSERT_EQ(width.calls().size(), 1u);
    ASSERT_EQ(digits.calls().size(), 1u);
    // Width and zero flag travel as the fifth and sixth arguments, on the stack; both come from
    // the "05" in the format.
    EXPECT_EQ(digits.calls()[0].stack[0], 5u);
    EXPECT_EQ(digits.calls()[0].stack[1], 1u);
    EXPECT_EQ(entry_text(h), "00ABC");
    EXPECT_EQ(h.rdram.half(count), 1u);
}

TEST(Group15_159, AnExhaustedPoolQueuesNothing) {
    Fake<fn::func_80278C58> alloc(gives(0));
    Fake<fn::func_802D6144> width(read_width);
    Fake<fn::func_802D5E54> digits(write_digits);
    Harness h;
    plant_format(h, "%d");
    h.rdram.write_words(0x8033B494, {pool});
    half(h, count, 1);
    h.rdram.write_words(queue + 4, {0x80401234});
    h.args({1, 2, format, 3}).call(func_802D62D8, {{queue + 4, 4}});
    // The null answer is stored over the slot's old address, but the count stays at 1, so the slot
    // remains outside the queue. The format is not read at all.
    EXPECT_EQ(h.rdram.word(queue + 4), 0u);
    EXPECT_EQ(h.rdram.half(count), 1u);
    EXPECT_TRUE(width.calls().empty());
    EXPECT_TRUE(digits.calls().empty());
}

TEST(Group15_159, CharacterCells) {
    struct Case {
        int32_t x, y, c;
        int32_t clamp_x, clamp_y; // what the clamp is given
        uint32_t word0, word1;
    };
    // The clamp receives x + 12 x c and 224 - y: for (20, 100, 3) that is 56 and 124. The clamped
    // point is the rectangle's first corner and the other lies 15 further on both axes. Corners
    // are packed as 12-bit fields in quarters of a pixel: 56 x 4 = 0x0E0 and 124 x 4 = 0x1F0 in
    // word1, 71 x 4 = 0x11C and 139 x 4 = 0x22C in word0.
    const Case cases[] = {
        {0, 0, 0, 0, 224, 0xE40643ACu, 0x00028370u},   // clamped to 10, 220
        {20, 100, 3, 56, 124, 0xE411C22Cu, 0x000E01F0u},
        {300, 220, 1, 312, 4, 0xE44EC050u, 0x004B0014u}, // clamped to 300, 5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        std::vector<std::pair<int32_t, int32_t>> given;
        // Records the coordinates before changing them in place, so both the routine's input to
        // the clamp and its use of the clamped values can be checked.
        Fake<fn::func_802D6ACC> clamp([&](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t xa = gpr(ctx, reg::a0), ya = gpr(ctx, reg::a1);
            given.emplace_back(lw_s(rdram, xa), lw_s(rdram, ya));
            sw(rdram, xa, static_cast<uint32_t>(std::clamp(lw_s(rdram, xa), 10, 300)));
            sw(rdram, ya, static_cast<uint32_t>(std::clamp(lw_s(rdram, ya), 5, 220)));
        });
        Harness h;
        h.rdram.write_words(head_at, {list});
        h.args({static_cast<uint32_t>(c.x), static_cast<uint32_t>(c.y), static_cast<uint32_t>(c.c)});
        h.call(func_802D6B3C, {{head_at, 4}, {list, 24}});
        ASSERT_EQ(given.size(), 1u);
        EXPECT_EQ(given[0], std::make_pair(c.clamp_x, c.clamp_y));
        // The clamp is given two aligned words of the routine's own frame.
        for (const uint32_t at : {clamp.calls()[0].a[0], clamp.calls()[0].a[1]}) {
            EXPECT_EQ(at % 4, 0u);
            EXPECT_GE(at, clamp.calls()[0].sp);
            EXPECT_LT(at, gvda::testing::stack_top);
        }
        EXPECT_EQ(h.rdram.word(head_at), list + 24);
        const std::vector<uint32_t> words = {h.rdram.word(list),      h.rdram.word(list + 4),
                                             h.rdram.word(list + 8),  h.rdram.word(list + 12),
                                             h.rdram.word(list + 16), h.rdram.word(list + 20)};
        EXPECT_EQ(words, (std::vector<uint32_t>{c.word0, c.word1, 0xB3000000u, 0, 0xB2000000u, 0x10000400u}));
    }
}

// The queue holds 52 addresses and an entry 50 text bytes: a count outside 0-51 takes no block
// and queues nothing, and a longer text is cut at 50 bytes (the bytes after the entry stay).
TEST(Group15_159, QueueAndTextAreBounded) {
    struct Case {
        const char* name;
        int16_t queued;
        std::string format;
        int32_t value;
        bool taken;
        std::string text;
    };
    const std::string a55(55, 'A');
    // Pads count toward the 50 bytes: "%48dXYZ" makes 47 pads, the 7 and "XY", and drops the Z.
    // "%60d" with -5 has 58 pads before "M5", so the kept part is pads alone. In the last row 47
    // letters leave room for "M12" of "M123456".
    const Case cases[] = {
        {"the last slot", 51, "%d", 7, true, "7"},
        {"a full queue", 52, "%d", 7, false, ""},
        {"a negative count", -1, "%d", 7, false, ""},
        {"plain bytes cut", 0, a55, 0, true, std::string(50, 'A')},
        {"digits then plain bytes cut", 0, "%48dXYZ", 7, true, std::string(47, '\xFF') + "7XY"},
        {"a wide conversion cut", 0, "%60d", -5, true, std::string(50, '\xFF')},
        {"a conversion at the end cut", 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTU%d", -123456,
         true, "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUM12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_80278C58> alloc(gives(entry));
        Fake<fn::func_802D6144> width(read_width);
        Fake<fn::func_802D5E54> digits(write_digits);
        Harness h;
        plant_format(h, c.format);
        h.rdram.write_words(0x8033B494, {pool});
        // Guard words directly behind the 60-byte entry, and below behind the 52nd slot, reveal a
        // store past either end. The digits fake knows no limit, so the routine itself has to
        // enforce it.
        h.rdram.write_words(entry + 60, {0x5A5A5A5A, 0x5A5A5A5A});
        h.rdram.write_words(queue + 4 * 52, {0x80401234});
        half(h, count, c.queued);
        // For a count of -1 this wraps to queue - 4; it is used for taken rows alone.
        const uint32_t slot = queue + 4 * static_cast<uint32_t>(c.queued);
        if (c.taken) {
            h.args({1, 2, format, static_cast<uint32_t>(c.value)}).call(func_802D62D8, {{entry, 60}, {slot, 4}, {count, 2}});
        } else {
            h.args({1, 2, format, static_cast<uint32_t>(c.value)}).call(func_802D62D8);
        }
        EXPECT_EQ(alloc.calls().size(), c.taken ? 1u : 0u);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(count)), c.taken ? c.queued + 1 : c.queued);
        EXPECT_EQ(h.rdram.word(queue + 4 * 52), 0x80401234u);
        if (c.taken) {
            EXPECT_EQ(h.rdram.word(slot), entry);
            EXPECT_EQ(entry_text(h), c.text);
        }
        EXPECT_EQ(h.rdram.word(entry + 60), 0x5A5A5A5Au);
        EXPECT_EQ(h.rdram.word(entry + 64), 0x5A5A5A5Au);
    }
}
