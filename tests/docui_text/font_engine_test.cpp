/*
 * Tests the font engine against two references: advances read directly from FreeType, and pixels
 * drawn by a software render interface. A typical test loads the faces it needs, asks for a handle
 * by family, style, weight and pixel size, then measures text or generates geometry and renders
 * it. Geometry refers to atlas pages, which become textures of a render interface when drawn. For
 * joined and right-to-left text, glyphs are compared by their place in the atlas, so no reference
 * images are needed. Several tests release the engine's textures while their local render target
 * still exists.
 */
#include "software_render_interface.h"
#include "test_fonts.h"

#include <docui/font_engine.h>
#include <docui/text_shaper.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>
#include <temp_folder.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace docui::testing {
namespace {

// FreeType's own unhinted advance sum of ASCII text at size pixels.
float FreeTypeAdvanceSum(const std::string& file, float size, const std::string& text) {
    FT_Library library;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    EXPECT_EQ(FT_New_Face(library, file.c_str(), 0, &face), 0);
    // FreeType takes sizes in 1/64 point, so 20 becomes 1280. At 72 dpi a point is one pixel, and
    // a width of 0 means the same as the height.
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size * 64), 72, 72);
    // Summed in whole 1/64 pixels and divided once at the end, so no rounding builds up along the
    // text.
    long sum = 0;
    for (unsigned char c : text) {
        // Hinting would round advances to the pixel grid. Each byte is taken as one character,
        // which is why the text must be ASCII, and no kerning is added.
        EXPECT_EQ(FT_Load_Char(face, c, FT_LOAD_NO_HINTING), 0);
        sum += face->glyph->advance.x;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return sum / 64.0f;
}

// Takes a code point instead of bytes, so it can measure characters outside ASCII.
float FreeTypeAdvance(const std::string& file, float size, char32_t c) {
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face face;
    EXPECT_EQ(FT_New_Face(library, file.c_str(), 0, &face), 0);
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size * 64), 72, 72);
    // Index 0 is the missing glyph. Without this check its advance could pass for the character's
    // own.
    EXPECT_NE(FT_Get_Char_Index(face, c), 0u);
    FT_Load_Char(face, c, FT_LOAD_NO_HINTING);
    const float advance = face->glyph->advance.x / 64.0f;
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return advance;
}

// Draws one line of text at (x, baseline) into target and returns how many batches it made.
size_t Draw(SoftwareRenderInterface& target, FontFaceHandle face, const std::string& text, Vector2f origin,
            Colourb colour) {
    // Generating and rendering are separate steps; the batch count shows whether there was
    // anything to draw.
    TextGeometry geometry;
    FontEngine::GenerateString(face, text, origin, colour, 0, 0, geometry);
    geometry.Render(target, {0, 0});
    return geometry.batches.size();
}

using FontEngineTest = FontTest;

TEST_F(FontEngineTest, MissingOrBrokenFontFileIsRefusedAndTextDrawsNothing) {
    velkor::test::TempFolder folder("docui_fonts");
    // The temporary stream is closed at the end of its statement, so the file is complete before
    // its path is returned.
    const auto write = [&](const std::string& name, const std::string& bytes) {
        const std::string path = (folder.path() / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    };
    std::string truncated;
    {
        std::ifstream in(kDejaVuSans, std::ios::binary);
        // The first 2000 bytes keep a valid start of the file but cut it off long before the end.
        truncated.resize(2000);
        in.read(truncated.data(), 2000);
    }
    const std::string cases[] = {
        (folder.path() / "missing.ttf").string(),
        write("empty.ttf", ""),
        write("junk.ttf", std::string(4096, '\x5A')),
        write("truncated.ttf", truncated),
        folder.path().string(), // a directory
        "",
    };
    for (const std::string& path : cases) EXPECT_FALSE(LoadFontFace(path)) << path;

    // No face has been loaded at this point, so the lookup has nothing to fall back on and returns
    // 0, the handle for no face.
    const FontFaceHandle face = FontEngine::GetFaceHandle("DejaVu Sans", Style::FontStyle::Normal, 400, 20);
    EXPECT_EQ(face, 0u);
    // The letter spacing of 2 must not give a width to text that has no face.
    EXPECT_EQ(FontEngine::GetStringWidth(face, "Hello", 2), 0.0f);
    SoftwareRenderInterface target(64, 32);
    target.Clear({10, 20, 30, 255});
    // This is a copy of the pixels, so it can be compared after both ways of drawing, the direct
    // one and the one through TextShaper, have run.
    const auto before = target.GetPixels();
    EXPECT_EQ(Draw(target, face, "Hello", {2, 20}, {255, 255, 255, 255}), 0u);
    TextStyle style;
    style.font = face;
    const auto layout = TextShaper::LayoutText("Hello world", style, 30);
    TextGeometry geometry;
    TextShaper::GenerateGeometry(layout, style, {0, 0}, geometry);
    geometry.Render(target, {0, 0});
    EXPECT_EQ(target.GetPixels(), before);
    // Not even an empty atlas page may be uploaded for text without a face.
    EXPECT_EQ(target.GetNumTextures(), 0);
}

TEST_F(FontEngineTest, FacesAreChosenByFamilyNearestWeightAndStyle) {
    ASSERT_TRUE(LoadFontFace(kDejaVuSans));
    ASSERT_TRUE(LoadFontFace(kDejaVuSansBold));
    ASSERT_TRUE(LoadFontFace(kDejaVuSansMono));
    struct Case {
        const char* family;
        Style::FontStyle style;
        int weight;
        const char* expected_family;
        int expected_weight;
        bool synthetic_italic;
    };
    const auto N = Style::FontStyle::Normal, I = Style::FontStyle::Italic;
    // The family is matched first and the nearest weight within it second, so Mono at 700 stays
    // Mono at 400. For DejaVu Sans, 600 is 100 from bold and 200 from regular and gives 700, while
    // 550 is 150 from both. With no italic file loaded, the upright face is slanted. An unknown or
    // empty family gives DejaVu Sans, still by nearest weight.
    const Case cases[] = {
        {"DejaVu Sans", N, 400, "DejaVu Sans", 400, false},
        {"DejaVu Sans", N, 700, "DejaVu Sans", 700, false},
        {"dejavu sans", N, 600, "DejaVu Sans", 700, false},
        {"DejaVu Sans", N, 100, "DejaVu Sans", 400, false},
        {"DejaVu Sans", N, 550, "DejaVu Sans", 700, false}, // equally near: heavier for bold
        {"DejaVu Sans", N, 450, "DejaVu Sans", 400, false}, // nearer to regular
        {"DejaVu Sans Mono", N, 700, "DejaVu Sans Mono", 400, false},
        {"DejaVu Sans", I, 400, "DejaVu Sans", 400, true},
        {"DejaVu Sans", I, 700, "DejaVu Sans", 700, true},
        {"No Such Family", N, 400, "DejaVu Sans", 400, false},
        {"", N, 700, "DejaVu Sans", 700, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family) + " " + std::to_string(c.weight));
        const FontFaceHandle face = FontEngine::GetFaceHandle(c.family, c.style, c.weight, 20);
        ASSERT_NE(face, 0u);
        EXPECT_EQ(FontEngine::GetFamily(face), c.expected_family);
        EXPECT_EQ(FontEngine::GetWeight(face), c.expected_weight);
        EXPECT_EQ(FontEngine::IsSyntheticItalic(face), c.synthetic_italic);
        // The handle reports the style asked for, even when the slant is synthetic.
        EXPECT_EQ(FontEngine::GetStyle(face), c.style);
    }
    EXPECT_EQ(FontEngine::GetFaceHandle("DejaVu Sans", N, 400, 0), 0u);
    EXPECT_EQ(FontEngine::GetFaceHandle("DejaVu Sans", N, 400, -3), 0u);
    // NaN compares false with everything, so a plain check for size <= 0 would let it through.
    EXPECT_EQ(FontEngine::GetFaceHandle("DejaVu Sans", N, 400, NAN), 0u);
}

TEST_F(FontEngineTest, ExplicitWeightOverridesTheFace) {
    // The face counts as 400 when loaded without a weight, as the cases of the test above show.
    // Here 300 takes its place, and the request for 400 still finds it as the nearest.
    ASSERT_TRUE(LoadFontFace(kDejaVuSansMono, false, 300));
    const FontFaceHandle face = FontEngine::GetFaceHandle("DejaVu Sans Mono", Style::FontStyle::Normal, 400, 20);
    EXPECT_EQ(FontEngine::GetWeight(face), 300);
}

TEST_F(FontEngineTest, SyntheticItalicLeansToTheRight) {
    ASSERT_TRUE(LoadFontFace(kDejaVuSans));
    // Mean x of the ink in the top and bottom quarters of a drawn "l".
    const auto lean = [](FontFaceHandle face) {
        SoftwareRenderInterface target(80, 80);
        // Cleared to transparent, so any alpha above zero is ink.
        target.Clear({0, 0, 0, 0});
        Draw(target, face, "l", {30, 60}, {255, 255, 255, 255});
        // The start values lie outside the rows, so the first inked row sets both.
        int top = 80, bottom = -1;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x)
                if (target.GetPixel(x, y).alpha > 0) top = std::min(top, y), bottom = std::max(bottom, y);
        // The mean is weighted by alpha, which lets partly covered edge pixels place the stem more
        // finely than whole pixels would. y1 is not included.
        const auto mean_x = [&](int y0, int y1) {
            double sum = 0, weight = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < 80; ++x) sum += x * target.GetPixel(x, y).alpha, weight += target.GetPixel(x, y).alpha;
            return sum / weight;
        };
        // With ink in rows 20 to 59, for example, the quarter is 10 rows, and the means cover rows
        // 20 to 29 and 50 to 59.
        const int quarter = (bottom - top + 1) / 4;
        EXPECT_GT(quarter, 5);
        // Positive when the top of the letter lies to the right of its bottom.
        return mean_x(top, top + quarter) - mean_x(bottom + 1 - quarter, bottom + 1);
    };
    EXPECT_NEAR(lean(FontEngine::GetFaceHandle("DejaVu Sans", Style::FontStyle::Normal, 400, 48)), 0.0, 0.5);
    EXPECT_GT(lean(FontEngine::GetFaceHandle("DejaVu Sans", Style::FontStyle::Italic, 400, 48)), 4.0);
}

TEST_F(FontEngineTest, LineMeasuresAsFreeTypeAdvancesAndLetterSpacingAddsPerGlyph) {
    ASSERT_TRUE(LoadFontFace(kDejaVuSans));
    const FontFaceHandle face = FontEngine::GetFaceHandle("DejaVu Sans", Style::FontStyle::Normal, 400, 20);
    for (const std::string text : {"Settings", "The quick brown fox jumps over the lazy dog", "Wi-Fi 1234567890"}) {
        SCOPED_TRACE(text);
        const float width = FontEngine::GetStringWidth(face, text);
        EXPECT_NEAR(width, FreeTypeAdvanceSum(kDejaVuSans, 20, text), 1.0f);
        // For ASCII text the byte count equals the glyph count: "Settings" gains 8 times 2.8, or
        // 22.4 pixels, the last glyph included.
        EXPECT_NEAR(FontEngine::GetStringWidth(face, text, 2.8f), width + 2.8f * text.size(), 1e-3f);
    }
    // Per glyph, not per byte: "é" is two bytes and one glyph.
    const float accented = FontEngine::GetStringWidth(face, "caf\xC3\xA9");
    EXPECT_NEAR(FontEngine::GetStringWidth(face, "caf\xC3\xA9", 2.8f), accented + 4 * 2.8f, 1e-3f);
}

TEST_F(FontEngineTest, PixelSizeFollowsTheDensityRatioWithItsOwnRaster) {
    ASSERT_TRUE(LoadFontFace(kDejaVuSans));
    const std::string text = "Controls";
    // The density ratio is multiplied into the size by the caller; the engine is given just the
    // resulting pixel size.
    const FontFaceHandle at_1 = FontEngine::GetFaceHandle("DejaVu Sans", Style::FontStyle::Normal, 400, 20 * 1.0f);
    const FontFaceHandle at_1_5 = FontEngine::GetFaceHandle("DejaVu Sans", Style::FontStyle::Normal, 400, 20 * 1.5f);
    // Two sizes of one face need separate handles, since metrics and glyph images belong to a
    // size.
    ASSERT_NE(at_1, at_1_5);
    EXPECT_EQ(FontEngine::GetMetrics(at_1_5).size, 30.0f);
    EXPECT_NEAR(FontEngine::GetStringWidth(at_1_5, text), FreeTypeAdvanceSum(kDejaVuSans, 30, text), 1.0f);

    // Each size draws from glyphs rasterised at that size: the ink is 1.5 times as tall.
    const auto ink_height = [&](FontFaceHandle face) {
        SoftwareRenderInterface target(200, 80);
        target.Clear({0, 0, 0, 0});
        Draw(target, face, "H", {10, 60}, {255, 255, 255, 255});
        int rows = 0;
        for (int y = 0; y < 80; ++y) {
            bool ink = false;
            // Ink counts above half coverage, so faint antialiased rows at the edges do not add to
            // the height.
            for (int x = 0; x < 200 && !ink; ++x) ink = target.GetPixel(x, y).alpha > 128;
            rows += ink;
        }
        // The target is local to this lambda, so textures made in it are released before it goes
        // away.
        FontEngine::ReleaseTextures();
        return rows;
    };
    // One row of tolerance covers the rounding of both heights to whole rows.
    EXPECT_NEAR(ink_height(at_1_5), 1.5 * ink_height(at_1), 1.0);
}

TEST_F(FontEngineTest, GlyphAtlasesAreRgbaTexturesOfTheRenderInterface) {
    ASSERT_TRUE(LoadFontFace(kDejaVuSans));
    const FontFaceHandle face = FontEngine::GetFaceHandle("DejaVu Sans", Style::FontStyle::Normal, 400, 24);
    SoftwareRenderInterface target(200, 80);
    target.Clear({0, 0, 0, 0});
    TextGeometry first, second;
    FontEngine::GenerateString(face, "Atlas", {4, 30}, {255, 255, 255, 255}, 0, 0, first);
    ASSERT_EQ(first.batches.size(), 1u);
    // Each of the five glyphs is a quad with four vertices of its own. They make one batch because
    // they share an atlas page.
    EXPECT_EQ(first.batches[0].vertices.size(), 5u * 4);
    EXPECT_EQ(target.GetNumTextures(), 0) << "uploaded when drawn";
    TextureHandle texture = 0;
    ASSERT_TRUE(FontEngine::GetAtlasTexture(first.batches[0].atlas_page, target, texture));
    ASSERT_EQ(target.GetNumTextures(), 1);
    Vector2i size;
    const auto* pixels = target.GetTexturePixels(texture, &size);
    ASSERT_NE(pixels, nullptr);
    int inked = 0;
    // Four bytes per pixel: i is red and i + 3 is alpha, which holds the coverage.
    for (size_t i = 0; i < pixels->size(); i += 4) {
        // Outline glyphs are white coverage, tinted by the vertex colour.
        EXPECT_EQ((*pixels)[i], 255);
        inked += (*pixels)[i + 3] > 0;
    }
    EXPECT_GT(inked, 50);

    // Glyphs added by later text change the page: text made before still draws, from the new texture.
    FontEngine::GenerateString(face, "Zebra", {4, 70}, {255, 255, 255, 255}, 0, 0, second);
    // The first geometry names an atlas page, not a texture, so it stays usable after the page was
    // changed by the second text.
    first.Render(target, {0, 0});
    second.Render(target, {0, 0});
    // Still one, because the new texture took the place of the old one and was not added beside
    // it.
    EXPECT_EQ(target.GetNumTextures(), 1);
    EXPECT_EQ(target.GetTexturePixels(texture), nullptr) << "the changed page was released and made anew";
    const auto ink_rows = [&](int y0, int y1) {
        int rows = 0;
        for (int y = y0; y < y1; ++y) {
            bool ink = false;
            for (int x = 0; x < 200 && !ink; ++x) ink = target.GetPixel(x, y).alpha > 0;
            rows += ink;
        }
        return rows;
    };
    // The baselines at 30 and 70 keep the two texts in separate halves, so each must have left ink
    // of its own.
    EXPECT_GT(ink_rows(0, 40), 10);
    EXPECT_GT(ink_rows(40, 80), 10);

    // Unchanged pages are not uploaded again.
    ASSERT_TRUE(FontEngine::GetAtlasTexture(first.batches[0].atlas_page, target, texture));
    // Another upload would replace the texture just fetched, as it did above, so finding its
    // pixels afterwards shows that none took place.
    first.Render(target, {0, 0});
    EXPECT_NE(target.GetTexturePixels(texture), nullptr);

    FontEngine::ReleaseTextures();
    EXPECT_EQ(target.GetNumTextures(), 0);
    EXPECT_EQ(FontEngine::GetNumAtlasTextures(), 0);
    // Geometry outlives the release: drawing it again uploads the page anew.
    first.Render(target, {0, 0});
    EXPECT_EQ(target.GetNumTextures(), 1);
}

TEST_F(FontEngineTest, GlyphsMissingFromTheFaceComeFromFallbackFaces) {
    ASSERT_TRUE(LoadFontFace(kDejaVuSansMono));
    // Loaded with true as a fallback face, which the lookup below turns to for glyphs that Mono
    // lacks.
    ASSERT_TRUE(LoadFontFace(kDejaVuSans, true));
    const FontFaceHandle mono = FontEngine::GetFaceHandle("DejaVu Sans Mono", Style::FontStyle::Normal, 400, 20);
    struct Case {
        char32_t c;
        const char* family; // "" when no face has it
    };
    const Case cases[] = {
        {U'A', "DejaVu Sans Mono"},
        {U'\u2190', "DejaVu Sans Mono"}, // leftwards arrow
        {U'\u21E6', "DejaVu Sans Mono"}, // leftwards white arrow
        {U'\u2460', "DejaVu Sans"},      // circled digit one
        {U'\u2469', "DejaVu Sans"},      // circled number ten
        {U'\uFF21', ""},                 // fullwidth A: no test face has it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<uint32_t>(c.c));
        const GlyphSource source = FontEngine::GetGlyphSource(mono, c.c);
        // When no face has the character, the source stays with the requested face and glyph index
        // 0. The test on the first character of family picks out that case.
        EXPECT_EQ(FontEngine::GetFamily(source.face), std::string(*c.family ? c.family : "DejaVu Sans Mono"));
        EXPECT_EQ(source.glyph_index == 0, *c.family == 0);
    }
    // The fallback glyph measures and draws as the fallback face's own.
    EXPECT_NEAR(FontEngine::GetAdvance(mono, U'\u2460'), FreeTypeAdvance(kDejaVuSans, 20, U'\u2460'), 0.01f);
    SoftwareRenderInterface target(40, 40);
    target.Clear({0, 0, 0, 0});
    // The UTF-8 bytes of U+2460, one of the characters that come from the fallback face.
    Draw(target, mono, "\xE2\x91\xA0", {5, 30}, {255, 255, 255, 255});
    int inked = 0;
    // Starts at byte 3 and steps by 4 to visit just the alpha values.
    for (size_t i = 3; i < target.GetPixels().size(); i += 4) inked += target.GetPixels()[i] > 0;
    EXPECT_GT(inked, 40);
    FontEngine::ReleaseTextures();
}

// A glyph as drawn: its atlas page and the corner of its place there.
struct DrawnGlyph {
    // Page and texture coordinates tell which glyph was drawn without regard to where it stands in
    // the line, so glyphs from different strings can be compared.
    uint32_t page = 0;
    float u = 0, v = 0;
    // Exact comparison of the floats works because a glyph in the atlas keeps its place there when
    // it is drawn again.
    friend bool operator==(const DrawnGlyph&, const DrawnGlyph&) = default;
    // GoogleTest finds this by argument-dependent lookup and uses it to print glyphs when a
    // comparison fails.
    friend void PrintTo(const DrawnGlyph& g, std::ostream* os) { *os << "page " << g.page << " at " << g.u << "," << g.v; }
};

// The glyphs of one line of text as they lie from left to right.
std::vector<DrawnGlyph> GlyphsLeftToRight(FontFaceHandle face, const std::string& text) {
    TextGeometry geometry;
    FontEngine::GenerateString(face, text, {0, 40}, {255, 255, 255, 255}, 0, 0, geometry);
    std::vector<std::pair<float, DrawnGlyph>> quads;
    for (const TextGeometryBatch& batch : geometry.batches) {
        // Reads the vertices in groups of four, one group for each glyph; the bound keeps an
        // incomplete group from being read.
        for (size_t i = 0; i + 3 < batch.vertices.size(); i += 4) {
            // The same corner of each quad supplies both the position for sorting and the place in
            // the atlas.
            const Vertex& corner = batch.vertices[i];
            quads.push_back({corner.position.x, {batch.atlas_page, corner.tex_coord.x, corner.tex_coord.y}});
        }
    }
    // Batches are split by atlas page and need not follow the line from left to right, so the
    // quads are put in visual order here. Quads with equal x keep the order in which they were
    // generated.
    std::stable_sort(quads.begin(), quads.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<DrawnGlyph> glyphs;
    for (const auto& quad : quads) glyphs.push_back(quad.second);
    return glyphs;
}

// The glyphs each code point draws alone, one after the other.
std::vector<DrawnGlyph> EachAlone(FontFaceHandle face, const std::u32string& code_points) {
    std::vector<DrawnGlyph> glyphs;
    for (char32_t c : code_points) {
        std::string utf8;
        // Encodes UTF-8 of one to three bytes, enough for code points up to U+FFFF, which covers
        // the strings passed in below.
        if (c < 0x80) {
            utf8 = static_cast<char>(c);
        } else if (c < 0x800) {
            utf8 = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        } else {
            // For U+FE96 this gives the bytes EF BA 96.
            utf8 = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (c & 0x3F))};
        }
        // Each code point is drawn as a line of its own, so it has no neighbours to join with, and
        // the result is the glyph of exactly that form.
        for (const DrawnGlyph& glyph : GlyphsLeftToRight(face, utf8)) glyphs.push_back(glyph);
    }
    return glyphs;
}

// "بيت" (beh, yeh, teh) is drawn joined, right to left: from the left, teh's final form, yeh's
// medial form and beh's initial form (the face's presentation forms U+FE96, U+FEF4, U+FE91). In
// a line with left-to-right text the bidi algorithm orders the runs: a left-to-right line keeps
// its Latin words around the Arabic one, a line that starts in Arabic puts the later Latin word
// or number on its left. The width measured is the width drawn; letter spacing leaves the
// joined letters together.
TEST_F(FontEngineTest, ArabicIsJoinedAndRunsAreOrderedByTheBidiAlgorithm) {
    ASSERT_TRUE(LoadFontFace(kDejaVuSans));
    const FontFaceHandle face = FontEngine::GetFaceHandle("DejaVu Sans", Style::FontStyle::Normal, 400, 24);
    // The expected glyphs are drawn from these presentation forms. If the face lacked one, the
    // comparison would be made against the missing glyph.
    for (char32_t form : {U'\uFE96', U'\uFEF4', U'\uFE91'}) {
        ASSERT_NE(FontEngine::GetGlyphSource(face, form).glyph_index, 0u) << "DejaVu Sans lacks " << uint32_t(form);
    }
    const std::string word = "\xD8\xA8\xD9\x8A\xD8\xAA"; // U+0628 U+064A U+062A
    // Listed in visual order, so the final form of the last letter comes first.
    const std::u32string joined = U"\uFE96\uFEF4\uFE91";
    struct Case {
        std::string text;
        std::u32string left_to_right;
    };
    // Spaces are left out of the expected glyphs because they produce no quads. In the last case
    // the number moves to the left of the word, but its digits keep their order as 12.
    const Case cases[] = {
        {word, joined},
        {"ab " + word + " cd", U"ab" + joined + U"cd"},
        {word + " ab", U"ab" + joined},
        {word + " 12", U"12" + joined},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GlyphsLeftToRight(face, c.text), EachAlone(face, c.left_to_right));
        TextGeometry geometry;
        const float drawn = FontEngine::GenerateString(face, c.text, {0, 40}, {255, 255, 255, 255}, 0, 0, geometry);
        EXPECT_FLOAT_EQ(FontEngine::GetStringWidth(face, c.text), drawn);
    }
    // Letter spacing would pull the joined letters apart: the Arabic word takes none.
    EXPECT_FLOAT_EQ(FontEngine::GetStringWidth(face, word, 3.0f), FontEngine::GetStringWidth(face, word));
    // "ab " has three glyphs that take the spacing, 3 times 3 or 9 pixels, and the Arabic word
    // adds nothing.
    EXPECT_NEAR(FontEngine::GetStringWidth(face, "ab " + word, 3.0f), FontEngine::GetStringWidth(face, "ab " + word) + 9.0f,
                1e-3f);
    FontEngine::ReleaseTextures();
}

TEST_F(FontEngineTest, ColourGlyphsAreNotTintedByTheTextColour) {
    ASSERT_TRUE(LoadFontFace(kDejaVuSans));
    ASSERT_TRUE(LoadFontFace(kNotoColorEmoji, true)) << "needs the fonts-noto-color-emoji package";
    const FontFaceHandle face = FontEngine::GetFaceHandle("DejaVu Sans", Style::FontStyle::Normal, 400, 32);
    // The bytes are split out in UTF-8 because the code point needs four of them, one more than
    // EachAlone encodes.
    const char* const lemon = "\xF0\x9F\x8D\x8B"; // U+1F34B, which DejaVu lacks
    EXPECT_TRUE(FontEngine::GetGlyphSource(face, U'\U0001F34B').colour);
    EXPECT_FALSE(FontEngine::GetGlyphSource(face, U'A').colour);

    SoftwareRenderInterface target(160, 60);
    target.Clear({255, 255, 255, 255});
    const Colourb blue{0, 0, 255, 255};
    TextGeometry geometry;
    const float a_width = FontEngine::GenerateString(face, "A", {4, 44}, blue, 0, 0, geometry);
    // Added to the same geometry and in the same blue, so a difference in colour between the two
    // can come only from the kind of glyph.
    FontEngine::GenerateString(face, lemon, {60, 44}, blue, 0, 0, geometry);
    geometry.Render(target, {0, 0});
    int tinted = 0, yellow = 0, emoji_top = 60, emoji_bottom = -1;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 160; ++x) {
            const Colourb p = target.GetPixel(x, y);
            // Columns up to two pixels past the letter's advance belong to the A. The emoji starts
            // at x = 60, well clear of them.
            if (x < 4 + a_width + 2) {
                // Blue over white: red and green fall together, blue stays.
                EXPECT_EQ(p.red, p.green);
                EXPECT_EQ(p.blue, 255);
                // Red below 128 means the blue covers more than half of the pixel.
                tinted += p.red < 128;
            } else if (p != Colourb{255, 255, 255, 255}) {
                // Multiplying by the blue text colour would take red and green to zero, so yellow
                // pixels can appear only if the glyph's own colours are kept.
                yellow += p.red > 180 && p.green > 120 && p.blue < 100;
                emoji_top = std::min(emoji_top, y), emoji_bottom = std::max(emoji_bottom, y);
            }
        }
    }
    EXPECT_GT(tinted, 30);
    EXPECT_GT(yellow, 100);
    // The colour strike is scaled to the size asked for.
    EXPECT_LE(emoji_bottom - emoji_top + 1, 40);
    // The range of 24 to 40 rows lies around the requested size of 32, which leaves room for the
    // empty margin of the glyph but not for an unscaled image.
    EXPECT_GE(emoji_bottom - emoji_top + 1, 24);
    FontEngine::ReleaseTextures();
}

} // namespace
} // namespace docui::testing
