// Title page of the menu text module: shadowed name, optional number, code string and prompts.
#include "game_test_kit.h"
#include "sub15_kit.h"

#include <string>
#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

// Start and end of the output are tracked through this word: the test sets it to the list address,
// and both the page and, in the second test, the drawing fakes append at it and move it on.
constexpr uint32_t head_at = 0x8033B06C;
constexpr uint32_t list = 0x80306000;
// Unlike the segmented table addresses, the words planted in these tables are direct addresses.
// Converting one of them again would give 0 from the fake below.
constexpr uint32_t table_a = 0x80320000, table_b = 0x80322000;

struct Printed {
    int32_t x, y;
    std::vector<uint8_t> codes;
    bool operator==(const Printed& o) const { return x == o.x && y == o.y && codes == o.codes; }
};

std::vector<uint8_t> codes_at(uint8_t* rdram, uint32_t at) {
    std::vector<uint8_t> out;
    // The limit of 32 codes ends the walk when a string has no 255.
    for (; lbu(rdram, at) != 255 && out.size() < 32; ++at) {
        out.push_back(lbu(rdram, at));
    }
    return out;
}

void to_kseg0(uint8_t*, velkor_context* ctx) {
    const uint32_t s = gpr(ctx, reg::a0);
    // Knows the two table addresses only, so a request for anything else yields 0 and shows up as
    // a wrong title.
    set_gpr(ctx, reg::v0, s == 0x0201192C ? table_a : s == 0x02010F68 ? table_b : 0);
}

void number_codes(uint8_t* rdram, velkor_context* ctx) {
    uint32_t at = gpr(ctx, reg::a1);
    for (char d : std::to_string(gpr_s(ctx, reg::a0))) {
        sb(rdram, at++, static_cast<uint8_t>(d - '0'));
    }
    sb(rdram, at, 255);
}

// The first code tells the table and the second the word, so a title taken from the wrong table
// cannot pass even when the index matches.
std::vector<uint8_t> a_name(uint8_t k) { return {0xA0, k}; }
std::vector<uint8_t> b_name(uint8_t k) { return {0xB0, k}; }

constexpr uint32_t shadow = 0xA7u, white = 0xFFFFFFA7u; // alpha 0x12A7

} // namespace

TEST(Group15_163, TitlePage) {
    const std::vector<uint8_t> prefix = {1, 2, 3}, suffix = {40, 41, 42, 43, 44};
    // The part that each page ends with. The title is drawn twice, once in the shadow colour and
    // once in white, so both colour commands must sit between the two list commands around it.
    const std::vector<uint32_t> common = {0x06000000u, 0x02011B60u, 0xFB000000u, white,       0x06000000u,
                                          0x02011BC8u, 0x06000000u, 0x02011CC8u, 0xFB000000u, shadow,
                                          0xFB000000u, white,       0x06000000u, 0x02011D50u};
    // Comes before the common part on pages that show a name or a number of their own; pages such
    // as 18 and 255 leave it out.
    const std::vector<uint32_t> boxed = {0x06000000u, 0x02011CC8u, 0xFB000000u, shadow,
                                         0xFB000000u, white,       0x06000000u, 0x02011D50u};
    struct Case {
        const char* name;
        uint8_t p, s;
        std::vector<Printed> page;   // before the common part
        std::vector<uint8_t> title;  // the name of the common part
        bool boxed, prompt;
        std::vector<uint32_t> counter, flag;
    };
    // Stands for the measured title width. The suffix starts 10 past the name's end, so with the
    // name at 71 it is expected at 81 + 23 = 104.
    const int32_t w = 23;
    // Pages 1 to 15 take word 6 * p + s - 7 of table A, so page 15 with sub 6 gives 89 and page 1
    // with sub 1 gives 0; sub 7 takes word 91 whatever the page. The second flag argument is 1
    // shifted by s - 1, so sub 6 gives 32, while pages 16 and 17 pass 2 and 0.
    const std::vector<Case> cases = {
        {"page 16 takes word 15 of table B", 16, 3,
         {{71, 130, b_name(15)}, {81 + w, 130, suffix}, {69, 132, b_name(15)}, {79 + w, 132, suffix}},
         b_name(15), true, true, {118, 111}, {2, 0}},
        {"page 17 takes word 16 of table B", 17, 7,
         {{71, 130, b_name(16)}, {81 + w, 130, suffix}, {69, 132, b_name(16)}, {79 + w, 132, suffix}},
         b_name(16), true, true, {118, 111}, {2, 0}},
        {"page 18 takes word 90 of table A", 18, 2, {}, a_name(90), false, false, {118, 103}, {1, 2}},
        {"page 255 takes word 90 of table A", 255, 6, {}, a_name(90), false, false, {118, 103}, {1, 32}},
        {"page 15, sub 6", 15, 6,
         {{65, 165, prefix}, {104, 165, {1, 5}}, {63, 167, prefix}, {102, 167, {1, 5}}},
         a_name(6 * 15 + 6 - 7), true, false, {118, 103}, {1, 32}},
        {"page 4, sub 7 takes word 91", 4, 7,
         {{65, 165, prefix}, {104, 165, {4}}, {63, 167, prefix}, {102, 167, {4}}}, a_name(91), true, false,
         {118, 103}, {1, 64}},
        {"page 1, sub 1 takes word 0", 1, 1,
         {{65, 165, prefix}, {104, 165, {1}}, {63, 167, prefix}, {102, 167, {1}}}, a_name(0), true, false,
         {118, 103}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_80277F50> convert(to_kseg0);
        Fake<fn::func_802D8B34> digits(number_codes);
        std::vector<uint32_t> measured;
        Fake<fn::func_802D8934> width([&](uint8_t* rdram, velkor_context* ctx) {
            measured.push_back(gpr(ctx, reg::a0));
            // The width must be taken from the same name that is printed, or the suffix would be
            // placed for another string.
            EXPECT_EQ(codes_at(rdram, gpr(ctx, reg::a0)), c.title);
            set_gpr(ctx, reg::v0, w);
        });
        std::vector<Printed> printed;
        Fake<fn::func_802D77DC> print([&](uint8_t* rdram, velkor_context* ctx) {
            printed.push_back({gpr_s(ctx, reg::a0), gpr_s(ctx, reg::a1), codes_at(rdram, gpr(ctx, reg::a2))});
        });
        std::vector<uint8_t> code;
        Fake<fn::func_802D7B84> screen_text([&](uint8_t* rdram, velkor_context* ctx) {
            code = codes_at(rdram, gpr(ctx, reg::a3));
        });
        Fake<fn::func_802DCD04> prompt;
        Fake<fn::func_802DCF30> counter;
        Fake<fn::func_802DD194> flag;
        Harness h;
        for (uint32_t k = 0; k < 100; ++k) {
            const uint32_t text = 0x80330000 + 8 * k;
            h.rdram.write_words(table_a + 4 * k, {text});
            h.rdram.write(text, {0xA0, static_cast<uint8_t>(k), 255});
        }
        for (uint32_t k = 0; k < 26; ++k) {
            const uint32_t text = 0x80334000 + 8 * k;
            h.rdram.write_words(table_b + 4 * k, {text});
            h.rdram.write(text, {0xB0, static_cast<uint8_t>(k), 255});
        }
        h.rdram.write(0x803316FC, {1, 2, 3, 255});
        h.rdram.write(0x80331704, {90, 91, 92, 93, 94, 255});
        h.rdram.write(0x8033170C, {40, 41, 42, 43, 44, 255});
        h.rdram.write(0x80331714, {7, 255});
        h.rdram.write(0x8032DD80, {c.p});
        h.rdram.write(0x8032DD84, {c.s});
        // The high byte 0x12 must not leak into the colour words; only 0xA7 is expected there.
        h.rdram.write(0x803613F8, {0x12, 0xA7});
        h.rdram.write_words(head_at, {list});
        h.call(func_802DD210, {{head_at, 4}, {list, 0x80}});

        std::vector<Printed> expected = c.page;
        // The shadow copy is drawn first, 2 to the right and 2 lower in y than the white one, so
        // the white text ends up on top.
        expected.push_back({76, 145, c.title});
        expected.push_back({74, 147, c.title});
        EXPECT_EQ(printed, expected);
        std::vector<uint32_t> words = c.boxed ? boxed : std::vector<uint32_t>{};
        // The page's own commands must come first, then the common ones. Together they take 22
        // words, or 0x58 bytes, of the 0x80 given to the call.
        words.insert(words.end(), common.begin(), common.end());
        std::vector<uint32_t> got;
        for (uint32_t at = list; at < h.rdram.word(head_at); at += 4) {
            got.push_back(h.rdram.word(at));
        }
        EXPECT_EQ(got, words);
        EXPECT_EQ(code, (std::vector<uint8_t>{7}));
        ASSERT_EQ(screen_text.calls().size(), 1u);
        EXPECT_EQ(screen_text.calls()[0].a[0], 2u);
        EXPECT_EQ(screen_text.calls()[0].a[1], 55u);
        EXPECT_EQ(screen_text.calls()[0].a[2], 77u);
        // Only pages 16 and 17 append a suffix, so only they need a width, and it is measured once
        // for both copies.
        EXPECT_EQ(measured.size(), c.prompt ? 1u : 0u);
        ASSERT_EQ(prompt.calls().size(), c.prompt ? 1u : 0u);
        if (c.prompt) {
            EXPECT_EQ(prompt.calls()[0].a[0], 1u);
        }
        ASSERT_EQ(counter.calls().size(), 1u);
        EXPECT_EQ(std::vector<uint32_t>(counter.calls()[0].a.begin(), counter.calls()[0].a.begin() + 2), c.counter);
        ASSERT_EQ(flag.calls().size(), 1u);
        EXPECT_EQ(std::vector<uint32_t>(flag.calls()[0].a.begin(), flag.calls()[0].a.begin() + 2), c.flag);
        // The page number is turned into digits once and the same string is printed twice. Pages
        // with a prompt show no number, and pages without the box show neither.
        EXPECT_EQ(digits.calls().size(), c.boxed && !c.prompt ? 1u : 0u);
    }
}

// The drawing callees append their own commands at the head, so the order of the colour and list commands
// against the drawn strings and widgets is pinned, and the callee log pins the order of the other calls.
TEST(Group15_163, CommandsAndCallsInTheirOrder) {
    // Marker words that differ from the 0x06 and 0xFB commands of the page, so each callee's place
    // in the list can be told apart.
    constexpr uint32_t mark_print = 0xBD000000u, mark_screen = 0xE4000000u, mark_prompt = 0xE4000001u,
                       mark_counter = 0xE4000002u;
    // Appends two words and moves the head by 8, as a real drawing callee would. Code that kept an
    // old head across the call would overwrite the marker, and the comparison would fail.
    auto at_head = [](uint8_t* rdram, uint32_t w0, uint32_t w1) {
        const uint32_t head = lw(rdram, head_at);
        sw(rdram, head, w0);
        sw(rdram, head + 4, w1);
        sw(rdram, head_at, head + 8);
    };
    // Packs x into the upper half and y into the lower, so (55, 77) becomes 0x0037004D. The
    // coordinates used here are positive and fit in 16 bits.
    auto xy = [](int32_t x, int32_t y) { return static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y); };
    const int32_t w = 23;
    using W = std::vector<uint32_t>;
    auto printed = [&](int32_t x, int32_t y) { return W{mark_print, xy(x, y)}; };
    auto join = [](std::initializer_list<W> parts) {
        W out;
        for (const W& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const W dl_cc8 = {0x06000000u, 0x02011CC8u}, dl_d50 = {0x06000000u, 0x02011D50u},
            shade = {0xFB000000u, shadow}, bright = {0xFB000000u, white};
    // The white colour has to be set before the screen text, and set again after the shadow copy
    // of the title, since the shadow colour would otherwise still apply to the second print.
    const W common = join({{0x06000000u, 0x02011B60u}, bright, {mark_screen, xy(55, 77)}, {0x06000000u, 0x02011BC8u},
                           dl_cc8, shade, printed(76, 145), bright, printed(74, 147), dl_d50});
    using fn::Id;
    struct Case {
        uint8_t p, s;
        W words;
        std::vector<Id> calls;
    };
    // The counter is drawn after the box on page 16 but before it on page 9. The flag call leaves
    // no marker, so its place is fixed by the call list alone. On page 16 the width is asked for
    // after the first print.
    const std::vector<Case> cases = {
        {16, 3,
         join({dl_cc8, shade, printed(71, 130), printed(81 + w, 130), bright, printed(69, 132), printed(79 + w, 132),
               dl_d50, {mark_prompt, 1}, {mark_counter, xy(118, 111)}, common}),
         {fn::func_80277F50, fn::func_802D77DC, fn::func_802D8934, fn::func_802D77DC, fn::func_802D77DC,
          fn::func_802D77DC, fn::func_802DCD04, fn::func_802DCF30, fn::func_802DD194}},
        {20, 2, join({{mark_counter, xy(118, 103)}, common}),
         {fn::func_80277F50, fn::func_802DCF30, fn::func_802DD194}},
        {9, 4,
         join({{mark_counter, xy(118, 103)}, dl_cc8, shade, printed(65, 165), printed(104, 165), bright,
               printed(63, 167), printed(102, 167), dl_d50, common}),
         {fn::func_802DCF30, fn::func_802DD194, fn::func_80277F50, fn::func_802D8B34, fn::func_802D77DC,
          fn::func_802D77DC, fn::func_802D77DC, fn::func_802D77DC}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.p));
        Fake<fn::func_80277F50> convert(to_kseg0);
        Fake<fn::func_802D8B34> digits(number_codes);
        Fake<fn::func_802D8934> width(gives(w));
        Fake<fn::func_802D77DC> print([&](uint8_t* rdram, velkor_context* ctx) {
            at_head(rdram, mark_print, xy(gpr_s(ctx, reg::a0), gpr_s(ctx, reg::a1)));
        });
        Fake<fn::func_802D7B84> screen_text([&](uint8_t* rdram, velkor_context* ctx) {
            at_head(rdram, mark_screen, xy(gpr_s(ctx, reg::a1), gpr_s(ctx, reg::a2)));
        });
        Fake<fn::func_802DCD04> prompt(
            [&](uint8_t* rdram, velkor_context* ctx) { at_head(rdram, mark_prompt, gpr(ctx, reg::a0)); });
        Fake<fn::func_802DCF30> counter([&](uint8_t* rdram, velkor_context* ctx) {
            at_head(rdram, mark_counter, xy(gpr_s(ctx, reg::a0), gpr_s(ctx, reg::a1)));
        });
        Fake<fn::func_802DD194> flag;
        Harness h;
        for (uint32_t k = 0; k < 100; ++k) {
            // Only the tables and their texts are planted. The prefix and suffix strings can be
            // left out because the print fake records positions and does not read codes.
            h.rdram.write_words(table_a + 4 * k, {0x80330000 + 8 * k});
            h.rdram.write(0x80330000 + 8 * k, {0xA0, static_cast<uint8_t>(k), 255});
        }
        for (uint32_t k = 0; k < 26; ++k) {
            h.rdram.write_words(table_b + 4 * k, {0x80334000 + 8 * k});
            h.rdram.write(0x80334000 + 8 * k, {0xB0, static_cast<uint8_t>(k), 255});
        }
        h.rdram.write(0x8032DD80, {c.p});
        h.rdram.write(0x8032DD84, {c.s});
        h.rdram.write(0x803613F8, {0x12, 0xA7});
        h.rdram.write_words(head_at, {list});
        // The markers make the list longer than in the test above: page 16 writes 40 words, or
        // 0xA0 bytes.
        h.call(func_802DD210, {{head_at, 4}, {list, 0x100}});
        W got;
        for (uint32_t at = list; at < h.rdram.word(head_at); at += 4) got.push_back(h.rdram.word(at));
        EXPECT_EQ(got, c.words);
        std::vector<Id> called;
        for (const auto& call : gvda::testing::call_log()) {
            // The screen text is dropped from the log here, since its marker already fixes its
            // place between the list commands.
            if (call.callee != fn::func_802D7B84) called.push_back(call.callee);
        }
        // The common part's two prints come last; the screen text is asserted through its mark.
        std::vector<Id> expected = c.calls;
        expected.push_back(fn::func_802D77DC);
        expected.push_back(fn::func_802D77DC);
        EXPECT_EQ(called, expected);
    }
}
