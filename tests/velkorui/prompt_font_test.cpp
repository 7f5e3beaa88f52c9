// The built prompt font, read with FreeType: a drawn glyph for every code point of every binding's
// display text, and key caps whose legends are at the text's size and centred in them.
#include "velkorinput/bindings.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <string>
#include <vector>

namespace {

using velkorinput::InputField;
using velkorinput::InputType;

/// The code points of a UTF-8 text (valid input only).
std::set<char32_t> code_points(const std::string& text) {
    std::set<char32_t> out;
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        char32_t cp = length == 1 ? byte : byte & (0x7F >> length);
        for (int k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.insert(cp);
        i += length;
    }
    return out;
}

/// Every code point a binding's display text can hold, from the display texts themselves.
std::set<char32_t> binding_code_points() {
    std::set<char32_t> all;
    const auto add = [&](uint32_t type, int32_t id) {
        const std::string text = InputField{type, id}.to_string();
        if (text == "UNKNOWN") return;
        const std::set<char32_t> cps = code_points(text);
        all.insert(cps.begin(), cps.end());
    };
    for (int32_t scancode = 0; scancode < 512; ++scancode) add(uint32_t(InputType::Keyboard), scancode);
    for (int32_t button = -1; button < 64; ++button) add(uint32_t(InputType::ControllerDigital), button);
    for (int32_t axis = -8; axis <= 8; ++axis) add(uint32_t(InputType::ControllerAnalog), axis);
    return all;
}

TEST(PromptFontTest, EveryBindingGlyphIsDrawnInTheFont) {
    const std::set<char32_t> wanted = binding_code_points();
    ASSERT_GT(wanted.size(), 100u) << "the key-name and button tables";
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, VELKOR_PROMPT_FONT, 0, &face), 0) << VELKOR_PROMPT_FONT;
    EXPECT_STREQ(face->family_name, "promptfont");
    std::set<FT_UInt> glyphs;
    for (char32_t cp : wanted) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<uint32_t>(cp));
        const FT_UInt index = FT_Get_Char_Index(face, cp);
        ASSERT_NE(index, 0u) << "the missing-glyph box";
        ASSERT_EQ(FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE), 0);
        ASSERT_EQ(face->glyph->format, FT_GLYPH_FORMAT_OUTLINE);
        EXPECT_GT(face->glyph->outline.n_contours, 0) << "an empty glyph";
        glyphs.insert(index);
    }
    EXPECT_EQ(glyphs.size(), wanted.size()) << "code points share a glyph";
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

/// A bounding box in font units.
struct Box {
    long x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    long width() const { return x1 - x0; }
    long height() const { return y1 - y0; }
    double centre_x() const { return (x0 + x1) / 2.0; }
    double centre_y() const { return (y0 + y1) / 2.0; }
    bool contains(const Box& b) const { return b.x0 >= x0 && b.x1 <= x1 && b.y0 >= y0 && b.y1 <= y1; }
};

Box box_of(const FT_Outline& outline, int first, int last) {
    Box box{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    for (int i = first; i <= last; ++i) {
        box.x0 = std::min(box.x0, outline.points[i].x);
        box.y0 = std::min(box.y0, outline.points[i].y);
        box.x1 = std::max(box.x1, outline.points[i].x);
        box.y1 = std::max(box.y1, outline.points[i].y);
    }
    return box;
}

/// A key cap read back: the cap's inside (its ring's inner contour) and its legend (the rest).
struct Cap {
    Box inside, legend;
    long advance = 0;
};

class PromptFontCaps : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(FT_Init_FreeType(&library_), 0);
        ASSERT_EQ(FT_New_Face(library_, VELKOR_PROMPT_FONT, 0, &face_), 0) << VELKOR_PROMPT_FONT;
    }
    void TearDown() override {
        if (face_ != nullptr) FT_Done_Face(face_);
        if (library_ != nullptr) FT_Done_FreeType(library_);
    }
    /// The glyph's contours' boxes in font units, largest first, and its advance.
    std::vector<Box> contours(char32_t cp, long* advance = nullptr) const {
        EXPECT_EQ(FT_Load_Char(face_, cp, FT_LOAD_NO_SCALE), 0);
        const FT_Outline& outline = face_->glyph->outline;
        std::vector<Box> boxes;
        for (int c = 0, first = 0; c < outline.n_contours; first = outline.contours[c] + 1, ++c) {
            boxes.push_back(box_of(outline, first, outline.contours[c]));
        }
        std::sort(boxes.begin(), boxes.end(),
                  [](const Box& a, const Box& b) { return a.width() * a.height() > b.width() * b.height(); });
        if (advance != nullptr) *advance = face_->glyph->advance.x;
        return boxes;
    }
    Cap cap(char32_t cp) const {
        Cap cap;
        const std::vector<Box> boxes = contours(cp, &cap.advance);
        EXPECT_GE(boxes.size(), 3u) << "a ring and a legend";
        if (boxes.size() < 3) return cap;
        cap.inside = boxes[1];
        cap.legend = boxes[2];
        for (size_t i = 3; i < boxes.size(); ++i) {
            cap.legend = {std::min(cap.legend.x0, boxes[i].x0), std::min(cap.legend.y0, boxes[i].y0),
                          std::max(cap.legend.x1, boxes[i].x1), std::max(cap.legend.y1, boxes[i].y1)};
        }
        return cap;
    }
    /// The ink of a plain letter.
    Box letter(char32_t cp) const { return contours(cp).front(); }

    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

TEST_F(PromptFontCaps, LegendsAreAtTheTextsSizeAndCentredInTheirCaps) {
    // The capitals' height of the plain letters the texts mix in (F13 to F24).
    const long capitals = letter('F').height();
    struct Case {
        const char* name;
        char32_t cp;
        long legend_height; // 0: any
    };
    const Case cases[] = {{"A", 0xFF21, capitals}, {"W", 0xFF37, capitals}, {"0", 0xFF10, 0},
                          {"F1", 0x2460, capitals}, {"Esc", 0x242F, 0},    {"PrtSc", 0x2430, 0},
                          {"Return", 0x242E, 0},     {"Up", 0x23F6, 0},     {"Space", 0x243A, 0}};
    for (const Case& c : cases) {
        const Cap key = cap(c.cp);
        if (c.legend_height != 0) {
            EXPECT_EQ(key.legend.height(), c.legend_height) << c.name;
        }
        // Text size: the legend is as tall as the capitals or within a stroke of them.
        EXPECT_GE(key.legend.height(), c.cp == 0x243A ? capitals / 3 : capitals * 9 / 10) << c.name;
        EXPECT_TRUE(key.inside.contains(key.legend)) << c.name;
        EXPECT_NEAR(key.legend.centre_x(), key.inside.centre_x(), 2) << c.name;
        EXPECT_NEAR(key.legend.centre_y(), key.inside.centre_y(), 2) << c.name;
        EXPECT_GE(key.advance, key.inside.x1) << c.name;
    }
}

TEST_F(PromptFontCaps, TheShiftCapHoldsItsSideLetterAsTheFooterSpacesThem) {
    // "L" then U+2429, 2.8 dp apart at 20 dp as in the footer's prompts.
    const long spacing = face_->units_per_EM * 28 / 200;
    for (const char32_t side : {U'L', U'R'}) {
        long side_advance = 0;
        const Box ink = contours(side, &side_advance).front();
        const Cap shift = cap(0x2429);
        const long origin = side_advance + spacing; // the cap's origin, from the letter's
        const Box inside{shift.inside.x0 + origin, shift.inside.y0, shift.inside.x1 + origin, shift.inside.y1};
        const Box legend{shift.legend.x0 + origin, shift.legend.y0, shift.legend.x1 + origin, shift.legend.y1};
        EXPECT_TRUE(inside.contains(ink)) << char(side) << " lies outside the Shift cap";
        EXPECT_TRUE(inside.contains(legend)) << char(side);
        const Box both{ink.x0, std::min(ink.y0, legend.y0), legend.x1, std::max(ink.y1, legend.y1)};
        EXPECT_NEAR(both.centre_x(), inside.centre_x(), face_->units_per_EM / 16) << char(side);
        EXPECT_NEAR(both.centre_y(), inside.centre_y(), 2) << char(side);
    }
}

} // namespace
