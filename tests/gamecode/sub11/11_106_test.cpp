// Slot score page.
#include "menu_test_support.h"

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t dl_head = 0x8033B06C;
// Zero shows the slot's own score in each row, and a non-zero value shows the best score with the
// slot that holds it.
constexpr uint32_t score_view = 0x801A7D50;

// Puts a fake's result into v0, the register in which the calling routine looks for it.
void returns(velkor_context* ctx, uint32_t v) { set_gpr(ctx, reg::v0, v); }

} // namespace

// The glyph count is the signed count less one when bit 0x40 is set, with nothing drawn below
// zero. Count 3 with flags 0x41 gives 2 glyphs, and count 0 with 0x40 gives none instead of -1.
TEST(Group11_106, MarksAreOneGlyphPerCountAndOneLessForTheExtraFlag) {
    struct Case {
        uint32_t flags;
        uint32_t count; // as the signed byte query returns it
        size_t glyphs;
    };
    const Case cases[] = {{0x00, 3, 3},          {0x41, 3, 2}, {0x00, 0, 0}, {0x40, 0, 0}, {0x00, 0xFFFFFFFF, 0},
                          {0x00, 0xFF, 0}, // the count is a signed byte: 0xFF is -1
                          {0x3F, 6, 6}};   // the item bits alone take no glyph off
    for (const Case& c : cases) {
        Fake<fn::func_8027A1C8> flags([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.flags); });
        Fake<fn::func_80279F80> count([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.count); });
        std::vector<uint8_t> drawn;
        Fake<fn::func_802D7E88> draw([&](uint8_t* rdram, velkor_context* ctx) {
            // Reads the text while it is being drawn, up to and including its end code. The limit
            // of 200 bytes keeps a text without an end code from looping on and makes the
            // comparison fail instead.
            for (uint32_t at = gpr(ctx, reg::a2);; ++at) {
                drawn.push_back(lbu(rdram, at));
                if (drawn.back() == 255 || drawn.size() > 200) {
                    break;
                }
            }
        });
        Harness h;
        h.args({0x102, 4, 171, 83}).call(func_80175D2C);
        // The slot argument 0x102 must arrive as 2, here in the flag query.
        EXPECT_EQ(flags.calls().at(0).a[0], 2u);
        EXPECT_EQ(flags.calls().at(0).a[1], 4u);
        // Parentheses matter here: they make c.glyphs copies of the glyph 250. With no glyphs the
        // expected text is the end code alone, and the draw call still has to happen.
        std::vector<uint8_t> expected(c.glyphs, 250);
        expected.push_back(255);
        EXPECT_EQ(drawn, expected);
        EXPECT_EQ(draw.calls().at(0).a[0], 171u);
        EXPECT_EQ(draw.calls().at(0).a[1], 83u);
    }
}

namespace {

// The digits routine of the main segment: decimal digits closed by 255 (ASCII here).
void write_digits(uint8_t* rdram, velkor_context* ctx) {
    const std::string t = std::to_string(gpr(ctx, reg::a0));
    const uint32_t at = gpr(ctx, reg::a1);
    for (size_t i = 0; i < t.size(); ++i) {
        sb(rdram, at + static_cast<uint32_t>(i), static_cast<uint8_t>(t[i]));
    }
    sb(rdram, at + static_cast<uint32_t>(t.size()), 255);
}

// One drawn text with its place, comparable as a whole, so a test can check what was drawn, where
// and in which order with a single comparison.
struct Drawn {
    uint32_t x, y;
    std::string text;
    bool operator==(const Drawn&) const = default;
};
// Lets a failed comparison print place and text, such as 238,83:pf, instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Drawn& d) { return out << d.x << "," << d.y << ":" << d.text; }

// Records each text drawn by the row-text routine.
struct TextLog {
    // Declared ahead of the fake, so it exists before the fake's lambda can run and is destroyed
    // after it. The lambda holds this, so a TextLog has to stay where it was built.
    std::vector<Drawn> drawn;
    Fake<fn::func_802D7E88> draw{[this](uint8_t* rdram, velkor_context* ctx) {
        std::string t;
        // Stops at the end code or after 64 characters, whichever comes first, so a text without
        // an end code cannot run on.
        for (uint32_t at = gpr(ctx, reg::a2); lbu(rdram, at) != 255 && t.size() < 64; ++at) {
            t.push_back(static_cast<char>(lbu(rdram, at)));
        }
        drawn.push_back({gpr(ctx, reg::a0), gpr(ctx, reg::a1), t});
    }};
};

} // namespace

TEST(Group11_106, NumbersInEachView) {
    struct Case {
        uint8_t view;
        uint32_t flags;
        std::vector<Drawn> drawn;
    };
    // The offsets count from the row's x of 213. View 0 starts 25 to the right at 238, puts the
    // number 16 further on and adds the star at 283 for flag 0x40. The other views start at 231,
    // and there the same flag adds no star.
    const std::vector<Case> cases = {
        {0, 0x00, {{238, 83, "pf"}, {254, 83, "42"}}},
        {0, 0x40, {{238, 83, "pf"}, {254, 83, "42"}, {283, 83, "*"}}},
        {1, 0x40, {{231, 83, "pf"}, {247, 83, "119"}, {273, 83, "slot2"}}},
        {2, 0x00, {{231, 83, "pf"}, {247, 83, "119"}, {273, 83, "slot2"}}}, // any non-zero toggle
    };
    for (const Case& c : cases) {
        Fake<fn::func_8027A1C8> row_flags([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.flags); });
        Fake<fn::func_8027A310> score([](uint8_t*, velkor_context* ctx) { returns(ctx, 42); });
        // The best score packs two values into one word: the low half 0x77 is the score 119, and
        // the high half 2 picks the text "slot2".
        Fake<fn::func_80279E80> best([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x00020077); });
        Fake<fn::func_802D8B34> digits(write_digits);
        TextLog log;
        Harness h;
        h.rdram.write(score_view, {c.view});
        h.rdram.write(0x801A7EEC, {'p', 'f', 255});
        h.rdram.write(0x801A7EF0, {'*', 255});
        // The slot texts lie 8 bytes apart. Each is five characters long, so its end code goes to
        // offset 5.
        for (uint32_t i = 0; i < 5; ++i) {
            menu_test::plant_text(h.rdram, 0x801A7EF4 + 8 * i, "slot" + std::to_string(i));
            h.rdram.write(0x801A7EF4 + 8 * i + 5, {255});
        }
        h.args({1, 4, 213, 83}).call(func_80175B90);
        EXPECT_EQ(log.drawn, c.drawn) << int(c.view) << "/" << c.flags;
        if (c.view != 0) {
            // A row in the best view asks twice, and the first query carries the row number 4 as
            // its first argument.
            EXPECT_EQ(best.calls().size(), 2u);
            EXPECT_EQ(best.calls()[0].a[0], 4u);
        } else {
            EXPECT_EQ(score.calls().at(0).a[0], 1u);
            EXPECT_EQ(score.calls().at(0).a[1], 4u);
        }
    }
}

TEST(Group11_106, TheFinalRowShowsItsTotal) {
    Fake<fn::func_8027A010> total([](uint8_t*, velkor_context* ctx) { returns(ctx, 7); });
    Fake<fn::func_802D8B34> digits(write_digits);
    TextLog log;
    Harness h;
    h.rdram.write(0x801A7EE8, {'#', 255});
    h.args({3, 171, 215}).call(func_80175B14);
    // The number follows 16 to the right of its leading text, 171 + 16 = 187.
    EXPECT_EQ(log.drawn, (std::vector<Drawn>{{171, 215, "#"}, {187, 215, "7"}}));
    EXPECT_EQ(total.calls().at(0).a[0], 3u);
    // The total asks the count routine with 15 and 24, while the slot label asks it with 0 and 24.
    EXPECT_EQ(total.calls().at(0).a[1], 15u);
    EXPECT_EQ(total.calls().at(0).a[2], 24u);
}

TEST(Group11_106, ThePageListsFifteenRowsAndTheCaptionOfItsView) {
    // View 3 stands for any non-zero value: it must give the same page as view 1.
    for (const uint8_t view : {0, 1, 3}) {
        Fake<fn::func_80277F50> segmented([](uint8_t*, velkor_context* ctx) {
            // The name table at 0x80390000; each name address becomes itself plus 0x1000.
            const uint32_t a = gpr(ctx, reg::a0);
            returns(ctx, a == 0x02010F68 ? 0x80390000 : a + 0x1000);
        });
        Fake<fn::func_80175D2C> marks;
        Fake<fn::func_80175B90> numbers;
        Fake<fn::func_80175B14> total;
        Fake<fn::func_80173EE4> label;
        Fake<fn::func_802D7B84> big;
        Fake<fn::func_802D7E88> draw;
        Harness h;
        h.rdram.write_words(dl_head, {0x80380000});
        h.rdram.write(score_view, {view});
        h.rdram.write(0x801A7D18, {77}); // the text alpha
        // The 34 bytes run from 0x41 to 0x62 without a repeat, so a caption copied from the wrong
        // text cannot match.
        std::vector<uint8_t> texts(0x801A7F3E - 0x801A7F1C);
        for (size_t i = 0; i < texts.size(); ++i) {
            texts[i] = static_cast<uint8_t>(0x41 + i);
        }
        h.rdram.write(0x801A7F1C, texts);
        // Entries 0 to 14 name the listed rows, and entry 25 names the final one. Each entry
        // points 0x10 past the one before, so the address drawn tells which name was used.
        for (uint32_t i = 0; i < 26; ++i) {
            h.rdram.write_words(0x80390000 + 4 * i, {0x80300000 + 0x10 * i});
        }
        h.args({2}).call(func_80175DFC, {{dl_head, 4}, {0x80380000, 0x100}});
        ASSERT_EQ(marks.calls().size(), 15u);
        for (uint32_t i = 0; i < 15; ++i) {
            // Rows are 12 apart, so row 14 stands at 203 and the final row follows at 35 + 12 * 15
            // = 215.
            const uint32_t y = 35 + 12 * i;
            // The first nine names start 3 further right than the rest.
            EXPECT_EQ(draw.calls()[i].a[0], i <= 8 ? 26u : 23u) << i;
            EXPECT_EQ(draw.calls()[i].a[1], y);
            EXPECT_EQ(draw.calls()[i].a[2], 0x80301000u + 0x10 * i);
            EXPECT_EQ(marks.calls()[i].a, (std::array<uint32_t, 4>{2, i, 171, y}));
            EXPECT_EQ(numbers.calls()[i].a, (std::array<uint32_t, 4>{2, i, 213, y}));
        }
        EXPECT_EQ(draw.calls()[15].a[0], 29u);
        EXPECT_EQ(draw.calls()[15].a[1], 215u);
        EXPECT_EQ(draw.calls()[15].a[2], 0x80301000u + 0x10 * 25);
        EXPECT_EQ(total.calls().at(0).a[1], 171u);
        // The caption's x equals the x at which a row's numbers begin in the same view, so the two
        // line up.
        EXPECT_EQ(draw.calls()[16].a[0], view ? 231u : 238u);
        EXPECT_EQ(draw.calls()[16].a[1], 24u);
        EXPECT_EQ(label.calls().at(0).a[0], 2u);
        EXPECT_EQ(label.calls().at(0).a[1], 124u);
        EXPECT_EQ(big.calls().at(1).a[1], 95u);
        EXPECT_EQ(h.rdram.byte(big.calls().at(1).a[3]), 12u); // the slot letter: 10 + slot
        // Six commands of 8 bytes each, three for either block of texts.
        EXPECT_EQ(h.rdram.word(0x8033B06C), 0x80380000u + 6 * 8);
        std::vector<uint32_t> words;
        for (uint32_t at = 0x80380000; at < 0x80380000 + 6 * 8; at += 4) {
            words.push_back(h.rdram.word(at));
        }
        // Alpha 77 is 0x4D, which gives the colour 0xFFFFFF4D in both blocks.
        EXPECT_EQ(words, (std::vector<uint32_t>{0x06000000, 0x02011B60, 0xFB000000, 0xFFFFFF4D, 0x06000000, 0x02011BC8,
                                                0x06000000, 0x0700BC40, 0xFB000000, 0xFFFFFF4D, 0x06000000,
                                                0x0700BC98}));
        // The header and the caption of the view are the copies of their texts.
        EXPECT_EQ((std::array<uint32_t, 3>{big.calls().at(0).a[0], big.calls()[0].a[1], big.calls()[0].a[2]}),
                  (std::array<uint32_t, 3>{2, 25, 15}));
        EXPECT_EQ(h.rdram.read(big.calls()[0].a[3], 6), h.rdram.read(0x801A7F1C, 6));
        const uint32_t caption = view ? 0x801A7F24 : 0x801A7F30;
        EXPECT_EQ(h.rdram.read(draw.calls()[16].a[2], 9), h.rdram.read(caption, 9));
        // Just the first byte of the letter text is replaced; the byte after it still comes from
        // the source.
        EXPECT_EQ(h.rdram.byte(big.calls()[1].a[3] + 1), h.rdram.byte(0x801A7F3D));
    }
}
