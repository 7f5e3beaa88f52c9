// Glyph strings: matrix-placed rows and screen rectangles.
#include "game_test_kit.h"
#include "sub15_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

// Checks two ways to lay out a row of glyphs. func_802D7B84 appends rectangles at screen positions
// to a display list, so its result is what lies between list and the address left in head_at.
// func_802D76C8 draws a mesh and then moves the matrix, so its result is the order of calls in the
// shared log, which has to be cleared first.
constexpr uint32_t head_at = 0x8033B06C;
constexpr uint32_t list = 0x80306000;
constexpr uint32_t text = 0x80300000;
constexpr uint32_t font_1 = 0x80320000, font_2 = 0x80321000;

// func_80277F50 for the two font tables of this test.
void to_kseg0(uint8_t*, velkor_context* ctx) {
    const uint32_t segmented = gpr(ctx, reg::a0);
    set_gpr(ctx, reg::v0, segmented == 0x0700ABD0 ? font_1 : segmented == 0x02007700 ? font_2 : 0);
}

std::vector<uint32_t> written(Harness& h) {
    std::vector<uint32_t> out;
    // If the routine leaves the head where it was, the loop yields an empty list, as the rows
    // without glyphs expect.
    for (uint32_t at = list; at < h.rdram.word(head_at); at += 4) {
        out.push_back(h.rdram.word(at));
    }
    return out;
}

std::vector<uint32_t> glyph(uint32_t texture_command, uint32_t texture, uint32_t word0, uint32_t word1) {
    std::vector<uint32_t> out = {0xE7000000u, 0};
    // The first parameter acts as a plain yes or no; its value does not enter the command.
    if (texture_command) {
        out.insert(out.end(), {0xFD100000u, texture});
    }
    out.insert(out.end(), {0x06000000u, 0x02011B98u, word0, word1, 0xB3000000u, 0, 0xB2000000u, 0x04000400u});
    return out;
}

} // namespace

TEST(Group15_160, ScreenStrings) {
    struct Case {
        const char* name;
        uint32_t kind, x, y;
        std::vector<uint8_t> codes;
        std::vector<uint32_t> words;
    };
    std::vector<uint32_t> kind_1 = glyph(1, 0x80400005, 0xE40901D0u, 0x00050190u);
    const std::vector<uint32_t> second = glyph(1, 0x80400007, 0xE40F01D0u, 0x000B0190u);
    kind_1.insert(kind_1.end(), second.begin(), second.end());
    std::vector<uint32_t> kind_2 = glyph(1, 0x80410005, 0xE40901D0u, 0x00050190u);
    const std::vector<uint32_t> second_2 = glyph(1, 0x80410007, 0xE40E01D0u, 0x000A0190u);
    kind_2.insert(kind_2.end(), second_2.begin(), second_2.end());
    std::vector<uint32_t> kind_3 = glyph(0, 0, 0xE40901D0u, 0x00050190u);
    const std::vector<uint32_t> second_3 = glyph(0, 0, 0xE40C01D0u, 0x00080190u);
    kind_3.insert(kind_3.end(), second_3.begin(), second_3.end());
    // Code 158 moves 8 to the right and draws nothing; 255 ends the string. From x = 20, kind 1
    // puts its second glyph at 20 + 16 + 8 = 44 and kind 2 at 20 + 12 + 8 = 40. Cells are 16 wide,
    // in quarter pixels: 20 x 4 = 0x050 and 36 x 4 = 0x090. An x of 0xFFFC is -4, whose -16
    // becomes 0xFF0 in the 12-bit field.
    const Case cases[] = {
        {"kind 1 advances by 16", 1, 0x00010014, 0xFFFF0064, {5, 158, 7, 255}, kind_1},
        {"kind 2 advances by 12", 2, 20, 100, {5, 158, 7, 255}, kind_2},
        {"another kind has no texture and advances by 12", 0x103, 20, 100, {5, 7, 255}, kind_3},
        {"a negative x wraps in the field", 1, 0xFFFC, 100, {5, 255}, glyph(1, 0x80400005, 0xE40301D0u, 0x00FF0190u)},
        {"an empty string", 1, 20, 100, {255, 5}, {}},
        {"only blanks", 1, 20, 100, {158, 158, 255}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_80277F50> convert(to_kseg0);
        Harness h;
        // The two fonts give different textures for the same code, so reading the wrong table
        // shows in the words.
        for (uint32_t code = 0; code < 8; ++code) {
            h.rdram.write_words(font_1 + 4 * code, {0x80400000 + code});
            h.rdram.write_words(font_2 + 4 * code, {0x80410000 + code});
        }
        h.rdram.write(text, std::span<const uint8_t>(c.codes));
        h.rdram.write_words(head_at, {list});
        h.args({c.kind, c.x, c.y, text}).call(func_802D7B84, {{head_at, 4}, {list, 0x100}});
        // Both font addresses are converted up front, even for an empty string or a kind without
        // texture.
        ASSERT_EQ(convert.calls().size(), 2u);
        EXPECT_EQ(convert.calls()[0].a[0], 0x0700ABD0u);
        EXPECT_EQ(convert.calls()[1].a[0], 0x02007700u);
        EXPECT_EQ(written(h), c.words);
    }
}

TEST(Group15_160, FixedRowsThroughTheMatrix) {
    // row 1 holds no glyph, or (for 0x101, the signed byte 1) the two glyphs 51 and 52
    for (const uint32_t row : {0u, 1u, 0x101u}) {
        SCOPED_TRACE(row);
        Fake<fn::func_802D75DC> mesh;
        Fake<fn::func_802D7070> translate;
        Harness h;
        // A row takes five bytes: a count, then four glyph codes. Row 0 has count 3, so 43 is not
        // drawn.
        h.rdram.write(0x803314A4, {3, 40, 41, 42, 43, static_cast<uint8_t>(row == 0x101 ? 2 : 0), 51, 52, 53, 54});
        h.rdram.write(0x80331370 + 40, {7, 9, 250});
        h.rdram.write(0x80331370 + 51, {130, 3});
        call_log().clear();
        h.args({row}).call(func_802D76C8);
        if (row == 1) {
            EXPECT_TRUE(call_log().empty());
            continue;
        }
        const uint32_t first = row == 0 ? 40 : 51;
        // Widths are unsigned bytes: 250 must move by 250.0, not by -6.0.
        const std::vector<float> widths = row == 0 ? std::vector<float>{7.0f, 9.0f, 250.0f} : std::vector<float>{130.0f, 3.0f};
        ASSERT_EQ(call_log().size(), 2 * widths.size());
        for (uint32_t j = 0; j < widths.size(); ++j) {
            SCOPED_TRACE(j);
            EXPECT_EQ(call_log()[2 * j].callee, fn::func_802D75DC);
            EXPECT_EQ(call_log()[2 * j].a[0], first + j);
            const auto& move = call_log()[2 * j + 1];
            EXPECT_EQ(move.callee, fn::func_802D7070);
            EXPECT_EQ(move.a[0], 2u);
            EXPECT_EQ(move.a[1], f32_to_bits(widths[j]));
            EXPECT_EQ(move.a[2], 0u);
            EXPECT_EQ(move.a[3], 0u);
        }
    }
}
