// Save-record selection pages: entry page, mark rows and entry list.
#include "game_test_kit.h"
#include "sub15_kit.h"

#include <map>
#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

// Holds the address of the next free command word. The page tests point it at the list buffer
// before the call, the code under test moves it forward as it appends, and its final value marks
// where the written words end.
constexpr uint32_t head_at = 0x8033B06C;
constexpr uint32_t list = 0x80306000;
// Segment 2 lies at 0x00300000: its tables, and the texts their segmented words name.
constexpr uint32_t segment_2 = 0x80300000;
// Both tables hold segmented addresses, not text. Their own addresses are also named in segmented
// form by the page: names at 0x80310F68 is 0x02010F68 there, and the converter fake turns that
// back.
constexpr uint32_t names = segment_2 + 0x010F68, texts = segment_2 + 0x01192C;
constexpr uint32_t selection = 0x80331490;

// What func_802D77DC was given: the position and the code string up to its 255.
struct Printed {
    int32_t x, y;
    std::vector<uint8_t> codes;
    // Kept only so that Printer can walk the string from it. Equality leaves it out, which lets
    // the expected entries put 0 here and compare position and codes alone.
    uint32_t address;
    bool operator==(const Printed& o) const { return x == o.x && y == o.y && codes == o.codes; }
};

// Reads the string at the moment of the call, because the code under test may build it in memory
// that is reused afterwards. It is handed to the fake through std::ref, so the strings collect in
// the test's own object and not in a copy.
struct Printer {
    std::vector<Printed> printed;
    void operator()(uint8_t* rdram, velkor_context* ctx) {
        Printed p{gpr_s(ctx, reg::a0), gpr_s(ctx, reg::a1), {}, gpr(ctx, reg::a2)};
        // Stops at the 255 terminator, or after 32 codes, so a string without an end gives a
        // failed comparison and not an endless walk.
        for (uint32_t at = p.address; lbu(rdram, at) != 255 && p.codes.size() < 32; ++at) {
            p.codes.push_back(lbu(rdram, at));
        }
        printed.push_back(p);
    }
};

// func_80277F50 with segment 2 at 0x00300000 (the only segment the page names).
void to_kseg0(uint8_t*, velkor_context* ctx) {
    const uint32_t s = gpr(ctx, reg::a0);
    // The OR works as an addition because the planted offsets stay below 0x100000 and so share no
    // bits with the base: 0x02030020 becomes 0x80330020. Any other segment gives 0, so a wrong
    // word leads to a wrong string.
    set_gpr(ctx, reg::v0, s >> 24 == 2 ? segment_2 | (s & 0xFFFFFF) : 0);
}
// Inverse of to_kseg0, used to fill the tables: 0x80330020 lies 0x30020 past the base and becomes
// 0x02030020.
uint32_t segmented(uint32_t kseg0) { return 0x02000000 | (kseg0 - segment_2); }

// func_802D8B34: the number's digits as glyph codes 0..9, ended by 255.
void number_codes(uint8_t* rdram, velkor_context* ctx) {
    const std::string digits = std::to_string(gpr_s(ctx, reg::a0));
    uint32_t at = gpr(ctx, reg::a1);
    // For 15 this writes 1, 5, 255. Zero still gives one digit, since std::to_string(0) is "0".
    for (char d : digits) {
        sb(rdram, at++, static_cast<uint8_t>(d - '0'));
    }
    sb(rdram, at, 255);
}

// Gives each table word a text that carries its own index, so a printed string shows which word
// was read. Name k is A0 A1 A2 k, with three leading codes that a caller may skip; text k is the
// single code k.
void plant_names(Harness& h) {
    for (uint32_t k = 0; k < 26; ++k) {
        const uint32_t text = 0x80330000 + 0x20 * k;
        h.rdram.write_words(names + 4 * k, {segmented(text)});
        h.rdram.write(text, {0xA0, 0xA1, 0xA2, static_cast<uint8_t>(k), 255});
    }
    for (uint32_t k = 0; k < 100; ++k) {
        const uint32_t text = 0x80334000 + 0x10 * k;
        h.rdram.write_words(texts + 4 * k, {segmented(text)});
        h.rdram.write(text, {static_cast<uint8_t>(k), 255});
    }
}

std::vector<uint32_t> written(Harness& h) {
    std::vector<uint32_t> out;
    // Reads from the start of the buffer up to the final head, so surplus commands show up as
    // extra words just as missing ones shorten the result.
    for (uint32_t at = list; at < h.rdram.word(head_at); at += 4) {
        out.push_back(h.rdram.word(at));
    }
    return out;
}

std::vector<uint8_t> name_codes(uint8_t k) { return {0xA0, 0xA1, 0xA2, k}; }

} // namespace

TEST(Group15_162, EntryPage) {
    struct Case {
        const char* name;
        int16_t selected;
        int8_t text;
        uint32_t flags, count;
        std::vector<Printed> printed;
        bool numbers;
    };
    const std::vector<uint8_t> prefix = {1, 2, 3}, marked = {4, 5, 6, 7, 8, 9, 10, 11};
    // The text word is 6 * (selected - 1) + text - 1: entry 15 with text 6 gives 6 * 14 + 5 = 89.
    // The flag tested is bit text - 1, so text 2 looks at 0x02, which 0x7D lacks. Names are
    // printed from their fourth code, hence {2} and not A0 A1 A2 2.
    const std::vector<Case> cases = {
        {"entry 3, text 2 set", 3, 2, 0x02, 4,
         {{62, 121, marked, 0}, {63, 157, prefix, 0}, {100, 157, {3}, 0}, {98, 140, {40}, 0}, {116, 140, {6 * 2 + 1}, 0},
          {117, 157, {2}, 0}},
         true},
        {"entry 3, text 2 clear", 3, 2, 0x7D, 0,
         {{63, 157, prefix, 0}, {100, 157, {3}, 0}, {98, 140, {41}, 0}, {116, 140, {6 * 2 + 1}, 0}, {117, 157, {2}, 0}},
         true},
        {"entry 15", 15, 6, 0x20, 1,
         {{62, 121, marked, 0}, {63, 157, prefix, 0}, {100, 157, {1, 5}, 0}, {98, 140, {40}, 0},
          {116, 140, {6 * 14 + 5}, 0}, {117, 157, {14}, 0}},
         true},
        {"past the last entry", 16, 1, 0x7F, 3, {{94, 157, {15}, 0}}, false},
        {"entry 0 wraps to 255", 0, 1, 0x7F, 3, {{94, 157, {0xA3}, 0}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8027A1C8> flags(gives(c.flags));
        Fake<fn::func_80279F80> count(gives(c.count));
        Fake<fn::func_802D89B8> first_number;
        Fake<fn::func_802D8A80> second_number;
        Fake<fn::func_80277F50> convert(to_kseg0);
        Fake<fn::func_802D8B34> digits(number_codes);
        Printer printer;
        Fake<fn::func_802D77DC> print(std::ref(printer));
        Harness h;
        plant_names(h);
        // Selection 0 less one becomes 255 as an unsigned byte, far beyond the 26 planted names. A
        // word is planted there so the read has a defined result; the leading three zeros are
        // skipped and A3 is printed.
        if (c.selected == 0) { // entry 255 reads the name word 255
            h.rdram.write_words(names + 4 * 255, {segmented(0x8033F000)});
            h.rdram.write(0x8033F000, {0, 0, 0, 0xA3, 255});
        }
        h.rdram.write(0x80331624, {1, 2, 3, 255});
        h.rdram.write(0x8033162C, {4, 5, 6, 7, 8, 9, 10, 11, 255});
        // Two one-code strings four bytes apart: the first (40) is expected when the flag of the
        // chosen text is set, the second (41) when it is clear.
        h.rdram.write(0x80331638, {40, 255, 0, 0, 41, 255});
        half(h, 0x8033BAC4, c.selected);
        // The stored record number counts from one, while the callees get it less one, so the
        // checks below expect 1 for this 2.
        half(h, 0x8032DDF4, 2);
        h.rdram.write(0x80331620, {static_cast<uint8_t>(c.text)});
        // The halfword is 0x1280, but only its low byte may reach the colour words. The 0x12 is
        // there to expose a value that was not cut to eight bits.
        h.rdram.write(0x803613F8, {0x12, 0x80});
        h.rdram.write_words(head_at, {list});
        h.call(func_802DB760, {{head_at, 4}, {list, 0x40}});
        // The same narrowing to a byte that the page makes, so selection 0 is expected to ask for
        // entry 255.
        const uint32_t e = static_cast<uint8_t>(c.selected - 1);
        ASSERT_EQ(flags.calls().size(), 1u);
        EXPECT_EQ(flags.calls()[0].a[0], 1u);
        EXPECT_EQ(flags.calls()[0].a[1], e);
        // Entries past 15, and the wrapped 255, show no numbers at all. The flags are still read
        // for them, which is why that check stands outside this condition.
        ASSERT_EQ(first_number.calls().size(), c.numbers ? 1u : 0u);
        ASSERT_EQ(second_number.calls().size(), c.numbers ? 1u : 0u);
        if (c.numbers) {
            const auto& n1 = first_number.calls()[0];
            EXPECT_EQ(std::vector<uint32_t>(n1.a.begin(), n1.a.end()), (std::vector<uint32_t>{1, 1, e, 178}));
            // The fifth argument no longer fits the four argument registers and is passed on the
            // stack.
            EXPECT_EQ(n1.stack[0], 103u);
            const auto& n2 = second_number.calls()[0];
            EXPECT_EQ(std::vector<uint32_t>(n2.a.begin(), n2.a.end()), (std::vector<uint32_t>{1, e, 118, 103}));
            ASSERT_EQ(count.calls().size(), 1u);
            EXPECT_EQ(count.calls()[0].a[0], 1u);
            EXPECT_EQ(count.calls()[0].a[1], e);
        }
        EXPECT_EQ(printer.printed, c.printed);
        const uint32_t white = 0xFFFFFF80u;
        // The same twelve words are expected in each case, because the print fake appends nothing
        // here. Choices between entries change the printed strings only, not the page's own
        // commands.
        EXPECT_EQ(written(h), (std::vector<uint32_t>{0x06000000u, 0x02011B60u, 0xFB000000u, white, 0x06000000u,
                                                     0x02011BC8u, 0x06000000u, 0x02011CC8u, 0xFB000000u, white,
                                                     0x06000000u, 0x02011D50u}));
    }
}

TEST(Group15_162, MarkRows) {
    struct Case {
        const char* name;
        uint32_t flags, count;
        bool crown;
        std::vector<uint8_t> codes;
    };
    // Flags turn into pairs from the first one up: 250 158 when set, 253 158 when clear, until the
    // count is used up. If the set flags have no gap and number fewer than six, one clear pair
    // follows, so 0x1F ends in 253 158 while 0x05 does not. The crown takes one off the count:
    // 0x41 with count 2 leaves one mark.
    const std::vector<Case> cases = {
        {"all six", 0x3F, 6, false, {250, 158, 250, 158, 250, 158, 250, 158, 250, 158, 250, 158}},
        {"the first one", 0x01, 1, false, {250, 158, 253, 158}},
        {"a gap", 0x05, 2, false, {250, 158, 253, 158, 250, 158}},
        {"the seventh flag is a crown", 0x41, 2, true, {250, 158, 253, 158}},
        {"none", 0x00, 0, false, {253, 158}},
        {"five from the start", 0x1F, 5, false, {250, 158, 250, 158, 250, 158, 250, 158, 250, 158, 253, 158}},
        {"a count past the flags stops at seven", 0x01, 3, false,
         {250, 158, 253, 158, 253, 158, 253, 158, 253, 158, 253, 158, 253, 158}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8027A1C8> flags(gives(c.flags));
        Fake<fn::func_80279F80> count(gives(c.count));
        Printer printer;
        Fake<fn::func_802D77DC> print(std::ref(printer));
        Harness h;
        h.rdram.write(0x803316BC, {77, 255});
        // The upper halves hold junk to prove that both coordinates are cut to signed halfwords:
        // 0xFFFF0014 must act as 20 and 0x00010028 as 40. Record and entry go on to the callees
        // unchanged.
        h.args({0xFFFF0014, 0x00010028, 2, 9}).call(func_802DC570);
        ASSERT_EQ(flags.calls().size(), 1u);
        EXPECT_EQ(flags.calls()[0].a[0], 2u);
        EXPECT_EQ(flags.calls()[0].a[1], 9u);
        ASSERT_EQ(count.calls().size(), 1u);
        EXPECT_EQ(count.calls()[0].a[0], 2u);
        EXPECT_EQ(count.calls()[0].a[1], 9u);
        std::vector<Printed> expected;
        if (c.crown) {
            // The crown is expected ahead of the row, as the comparison also pins the order of the
            // two prints.
            expected.push_back({20 + 89, 40 - 5, {77}, 0});
        }
        expected.push_back({20 + 14, 40 + 13, c.codes, 0});
        EXPECT_EQ(printer.printed, expected);
    }
}

TEST(Group15_162, EntryList) {
    struct Case {
        const char* name;
        int8_t old, moved_to;
        std::vector<int8_t> empty; // entries without flags
        int8_t selection;
    };
    // The wrap comes first (-1 to 15, 16 to 0), and only then is the result compared with the old
    // selection to pick the direction for skipping empty entries. From 3 to an empty 4 the walk
    // goes up past 5 to 6; leaving the range 0 to 14 at either end lands on 15.
    const std::vector<Case> cases = {
        {"up from 0 lands on 15", 0, -1, {}, 15},
        {"down from 15 lands on 0", 15, 16, {}, 0},
        {"an empty entry is skipped upward", 3, 4, {4, 5}, 6},
        {"an empty entry is skipped downward", 3, 2, {2}, 1},
        {"skipping past 14 lands on 15", 13, 14, {14}, 15},
        {"skipping below 0 lands on 15", 1, 0, {0}, 15},
        {"no move", 7, 7, {}, 7},
        {"down from 15 onto an empty 0 steps below 0 to 15", 15, 16, {0}, 15}, // 0 lies below the old 15
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stands in for the input handling by storing the moved selection through the pointer in
        // a1, so values just outside the range can be fed in directly.
        Fake<fn::func_802D862C> move([&](uint8_t* rdram, velkor_context* ctx) {
            sb(rdram, gpr(ctx, reg::a1), static_cast<uint8_t>(c.moved_to));
        });
        std::vector<uint32_t> asked;
        Fake<fn::func_80279F80> count([&](uint8_t*, velkor_context* ctx) {
            EXPECT_EQ(gpr(ctx, reg::a0), 2u); // the record less one
            asked.push_back(gpr(ctx, reg::a1));
            const int8_t entry = static_cast<int8_t>(gpr(ctx, reg::a1));
            set_gpr(ctx, reg::v0, std::find(c.empty.begin(), c.empty.end(), entry) == c.empty.end() ? 2 : 0);
        });
        Fake<fn::func_80277F50> convert(to_kseg0);
        Fake<fn::func_802DC570> marks;
        Fake<fn::func_8027A310> score(gives(123));
        Fake<fn::func_8027A010> total(gives(45));
        Fake<fn::func_802D8B34> digits(number_codes);
        Printer printer;
        Fake<fn::func_802D77DC> print(std::ref(printer));
        Harness h;
        plant_names(h);
        h.rdram.write(0x803316C0, {60, 61, 255, 0, 62, 63, 255});
        h.rdram.write(selection, {static_cast<uint8_t>(c.old)});
        half(h, 0x8032DDF4, 3);
        h.rdram.write(0x803613F8, {0, 0x40});
        h.rdram.write_words(head_at, {list});
        h.args({0x10068, 0xFFFF003C}).call(func_802DC718, {{selection, 1}, {head_at, 4}, {list, 0x20}}); // 104, 60
        ASSERT_EQ(move.calls().size(), 1u);
        const auto& m = move.calls()[0];
        EXPECT_EQ(std::vector<uint32_t>(m.a.begin(), m.a.end()),
                  (std::vector<uint32_t>{1, selection, 0xFFFFFFFFu, 16}));
        EXPECT_EQ(static_cast<int8_t>(h.rdram.byte(selection)), c.selection);
        // Entry 15 is the totals line and has no record entry of its own, so the search for empty
        // entries must stop there without asking for its count.
        for (const uint32_t a : asked) {
            EXPECT_NE(static_cast<int8_t>(a), 15);
        }
        std::vector<Printed> expected;
        // The totals line prints at x + 40 and x + 60, y + 13, with the last name word, 25. Other
        // entries print at x + 34 and x + 54, y - 5, with their own name and a row of marks. Here
        // the names are printed whole, including the three leading codes.
        if (c.selection == 15) {
            ASSERT_EQ(total.calls().size(), 1u);
            EXPECT_EQ(std::vector<uint32_t>(total.calls()[0].a.begin(), total.calls()[0].a.begin() + 3),
                      (std::vector<uint32_t>{2, 15, 24}));
            EXPECT_TRUE(marks.calls().empty());
            expected = {{144, 73, {62, 63}, 0}, {164, 73, {4, 5}, 0}, {95, 90, name_codes(25), 0}};
        } else {
            ASSERT_EQ(marks.calls().size(), 1u);
            const auto& k = marks.calls()[0];
            EXPECT_EQ(std::vector<uint32_t>(k.a.begin(), k.a.end()),
                      (std::vector<uint32_t>{104, 60, 2, static_cast<uint32_t>(c.selection)}));
            ASSERT_EQ(score.calls().size(), 1u);
            EXPECT_EQ(score.calls()[0].a[0], 2u);
            EXPECT_EQ(score.calls()[0].a[1], static_cast<uint32_t>(c.selection));
            expected = {{138, 55, {60, 61}, 0}, {158, 55, {1, 2, 3}, 0},
                        {95, 90, name_codes(static_cast<uint8_t>(c.selection)), 0}};
        }
        EXPECT_EQ(printer.printed, expected);
        // Only the low byte of the halfword 0x0040 appears in the colour word, and the marks row
        // adds nothing because its fake is empty.
        EXPECT_EQ(written(h), (std::vector<uint32_t>{0x06000000u, 0x02011CC8u, 0xFB000000u, 0xFFFFFF40u, 0x06000000u,
                                                     0x02011D50u}));
    }
}
