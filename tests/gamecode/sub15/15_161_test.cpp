// Text box lines: line matrices, glyph rows, marker and fade.
#include "game_test_kit.h"
#include "sub15_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

// Checks the parts of a text box separately: a posted request, the step to the next line, a row
// from a fixed table, the marker of a line and a fade counter. Commands go to the address held in
// head_at, while the matrix helpers are faked so that their order and arguments can be read back.
// Several cases set upper bits on purpose, since a line number is the signed low byte of its
// argument.
constexpr uint32_t head_at = 0x8033B06C;
constexpr uint32_t list = 0x80306000;
constexpr uint32_t flags = 0x80300000; // two flag bytes and an s16

uint32_t bits(float f) { return f32_to_bits(f); }

std::vector<uint32_t> written(Harness& h) {
    std::vector<uint32_t> out;
    for (uint32_t at = list; at < h.rdram.word(head_at); at += 4) {
        out.push_back(h.rdram.word(at));
    }
    return out;
}

} // namespace

TEST(Group15_161, PostsTheFirstRequest) {
    // Just -1 means that nothing is pending. Any other value, even 0 or -2, blocks the new request
    // and leaves the byte at 0x80331480 alone.
    for (const int16_t pending : {int16_t{-1}, int16_t{5}, int16_t{0}, int16_t{-2}}) {
        SCOPED_TRACE(pending);
        Harness h;
        half(h, 0x80331484, pending);
        h.rdram.write(0x80331480, {3});
        h.args({0xABCD0012}).call(func_802D8C88, {{0x80331484, 2}, {0x80331480, 1}});
        EXPECT_EQ(h.rdram.half(0x80331484), pending == -1 ? 0x0012u : static_cast<uint16_t>(pending));
        EXPECT_EQ(h.rdram.byte(0x80331480), pending == -1 ? 0u : 3u);
    }
}

TEST(Group15_161, NextLine) {
    struct Case {
        uint32_t line, last;
        bool ends;
        float y;
    };
    for (const Case c : {Case{3, 3, true, 0}, Case{2, 3, false, -30.0f}, Case{0x1FF, 3, false, 18.0f},
                         Case{0x103, 0x203, true, 0}}) {
        SCOPED_TRACE(c.line);
        Fake<fn::func_802D7070> translate;
        Harness h;
        h.rdram.write_words(head_at, {list});
        h.rdram.write(flags, {7, 7, 0x12, 0x34});
        h.args({c.line, c.last, flags, flags + 1}).stack_args({flags + 2});
        h.call(func_802D9388, {{head_at, 4}, {list, 8}, {flags, 4}});
        EXPECT_EQ(written(h), (std::vector<uint32_t>{0xBD000000u, 0}));
        // The two outcomes touch different data: the end sets the first flag, a further line sets
        // the second and clears the s16 counter.
        EXPECT_EQ(h.rdram.byte(flags), c.ends ? 1u : 7u);
        ASSERT_EQ(translate.calls().size(), c.ends ? 0u : 1u);
        EXPECT_EQ(h.rdram.byte(flags + 1), c.ends ? 7u : 1u);
        EXPECT_EQ(h.rdram.half(flags + 2), c.ends ? 0x1234u : 0u);
        if (!c.ends) {
            EXPECT_EQ(translate.calls()[0].a[0], 1u);
            EXPECT_EQ(translate.calls()[0].a[1], bits(0.0f));
            EXPECT_EQ(translate.calls()[0].a[2], bits(c.y));
            EXPECT_EQ(translate.calls()[0].a[3], bits(0.0f));
        }
    }
}

TEST(Group15_161, FixedRowInTheShownRange) {
    struct Case {
        const char* name;
        uint32_t row, line;
        int16_t counter;
        uint32_t column;
        bool draws;
        float lead; // no_move: no leading move
        uint8_t blank = 6; // the blank's width (a u8)
        uint32_t first = 2, span = 3;
    };
    // A marker value is needed because 0.0 is a real expectation: a move by nothing is still a
    // call.
    constexpr float no_move = -1.0e9f;
    // A row is drawn when first <= line <= first + span, both ends included. The leading move is
    // (column - 1) x blank width: column 3 gives 2 x 6.0 and column 0 gives -6.0. It is left out
    // when the counter is 0 and the column is 1; with another counter, column 1 still makes a move
    // of 0.0. The counter 0x0100 shows that all 16 bits are tested.
    const Case cases[] = {
        {"the first shown line", 0, 2, 5, 3, true, 2 * 6.0f},
        {"the last shown line", 0, 5, 5, 1, true, 0.0f},
        {"before the range", 0, 1, 5, 1, false, no_move},
        {"after the range", 0, 6, 5, 1, false, no_move},
        {"column 1 of a fresh line", 1, 3, 0, 1, true, no_move},
        {"column 2 of a fresh line", 1, 3, 0, 2, true, 6.0f},
        {"a blank wider than 127", 1, 3, 0, 3, true, 2 * 200.0f, 200},
        {"column 1 after a counter of 0x0100", 1, 3, 0x0100, 1, true, 0.0f},
        {"column 0 moves back", 1, 3, 0, 0x100, true, -6.0f},
        {"signed bytes: -2 <= 1 <= -2 + 3", 0, 0x101, 5, 1, true, 0.0f, 6, 0xFE, 0x103},
        {"signed bytes: 1 is past -2 + 2", 0, 1, 5, 1, false, no_move, 6, 0xFE, 0x102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802D75DC> mesh;
        Fake<fn::func_802D7070> translate;
        Harness h;
        h.rdram.write(0x803314C0, {1, 30, 0, 0, 0, 2, 31, 32, 0, 0});
        h.rdram.write(0x80331370 + 30, {4, 5, 9});
        // This address is 0x80331370 + 158, so the blank's width is an entry of the same width
        // table as the glyphs.
        h.rdram.write(0x8033140E, {c.blank});
        half(h, flags, c.counter);
        call_log().clear();
        h.args({c.row, c.line, flags, c.span}).stack_args({c.column, c.first}).call(func_802D9634);
        if (!c.draws) {
            EXPECT_TRUE(call_log().empty());
            continue;
        }
        const std::vector<uint8_t> codes = c.row == 0 ? std::vector<uint8_t>{30} : std::vector<uint8_t>{31, 32};
        const size_t lead = c.lead != no_move ? 1 : 0;
        ASSERT_EQ(call_log().size(), lead + 2 * codes.size());
        if (lead) {
            EXPECT_EQ(call_log()[0].callee, fn::func_802D7070);
            EXPECT_EQ(call_log()[0].a[0], 2u);
            EXPECT_EQ(call_log()[0].a[1], bits(c.lead));
        }
        for (size_t j = 0; j < codes.size(); ++j) {
            SCOPED_TRACE(j);
            EXPECT_EQ(call_log()[lead + 2 * j].callee, fn::func_802D75DC);
            EXPECT_EQ(call_log()[lead + 2 * j].a[0], codes[j]);
            const auto& move = call_log()[lead + 2 * j + 1];
            EXPECT_EQ(move.a[0], 2u);
            EXPECT_EQ(move.a[1], bits(static_cast<float>(h.rdram.byte(0x80331370 + codes[j]))));
            EXPECT_EQ(move.a[2], 0u);
            EXPECT_EQ(move.a[3], 0u);
        }
    }
}

TEST(Group15_161, LineMarker) {
    struct Case {
        uint32_t flag_word;
        uint8_t state;
        uint32_t line;
        bool draws;
        uint32_t colour;
        float y;
    };
    for (const Case c : {Case{0xF7, 0, 2, true, 0xFFFFFFFFu, -27.0f}, Case{0, 1, 0xFF, true, 0x000000FFu, 21.0f},
                         Case{0x08, 0, 2, false, 0, 0}, Case{0, 0x80, 2, true, 0x000000FFu, -27.0f}}) {
        SCOPED_TRACE(c.flag_word);
        Fake<fn::func_802D7070> translate;
        Fake<fn::func_802D7280> scale;
        Fake<fn::func_802D7174> rotate;
        Harness h;
        h.rdram.write_words(0x8032D5D4, {c.flag_word});
        h.rdram.write(0x80331480, {c.state});
        h.rdram.write_words(head_at, {list});
        call_log().clear();
        h.args({c.line}).call(func_802D9DFC, {{head_at, 4}, {list, 24}});
        if (!c.draws) {
            EXPECT_TRUE(call_log().empty());
            EXPECT_TRUE(written(h).empty());
            continue;
        }
        // The shared log fixes the order translate, scale, rotate; matrix steps do not commute, so
        // a swap would place the marker differently.
        ASSERT_EQ(call_log().size(), 3u);
        const auto& t = call_log()[0];
        EXPECT_EQ(t.callee, fn::func_802D7070);
        EXPECT_EQ(std::vector<uint32_t>(t.a.begin(), t.a.end()),
                  (std::vector<uint32_t>{1, bits(118.0f), bits(c.y), bits(0.0f)}));
        const auto& s = call_log()[1];
        EXPECT_EQ(s.callee, fn::func_802D7280);
        EXPECT_EQ(std::vector<uint32_t>(s.a.begin(), s.a.end()),
                  (std::vector<uint32_t>{2, bits(0.8f), bits(0.8f), bits(1.0f)}));
        const auto& r = call_log()[2];
        EXPECT_EQ(r.callee, fn::func_802D7174);
        EXPECT_EQ(std::vector<uint32_t>(r.a.begin(), r.a.end()),
                  (std::vector<uint32_t>{2, bits(-90.0f), bits(0.0f), bits(0.0f)}));
        EXPECT_EQ(r.stack[0], bits(1.0f));
        EXPECT_EQ(written(h), (std::vector<uint32_t>{0xFB000000u, c.colour, 0x06000000u, 0x02011DC0u, 0xBD000000u, 0}));
    }
}

TEST(Group15_161, FadeSteps) {
    // The value is tested before the step: below 250 it grows by 25, from 250 on it becomes 255.
    // So 249 passes through 274 and comes back to 255 one call later, while a fade from 0 reaches
    // 250 after ten calls and 255 with the eleventh.
    for (const auto& [before, after] : {std::pair{0, 25}, std::pair{225, 250}, std::pair{249, 274},
                                        std::pair{250, 255}, std::pair{274, 255}, std::pair{255, 255}}) {
        SCOPED_TRACE(before);
        Harness h;
        h.rdram.write_words(head_at, {list});
        half(h, 0x8033160C, static_cast<int16_t>(before));
        h.call(func_802DA8E4, {{head_at, 4}, {list, 8}, {0x8033160C, 2}});
        EXPECT_EQ(h.rdram.half(0x8033160C), static_cast<uint16_t>(after));
        EXPECT_EQ(written(h), (std::vector<uint32_t>{0x06000000u, 0x02011BC8u}));
    }
}
