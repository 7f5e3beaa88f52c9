// The built prompt font, read with FreeType: a drawn glyph for every code point of every binding's
// display text.
#include "velkorinput/bindings.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <set>
#include <string>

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

} // namespace
