/*
 * Checks how text becomes lines: case mapping, white space handling, wrapping, alignment, line
 * heights and letter spacing. Most tests share a fixture that loads one face at 20 px and holds a
 * TextStyle, which each test changes before it calls TextShaper. Expected widths are measured with
 * the same face through FontEngine, so no pixel widths of words are written down. The last test
 * takes the longer way, from a style sheet through an element's computed values to a TextStyle,
 * and needs the library initialised.
 */
#include "test_fonts.h"

#include <docui/docui.h>
#include <docui/text_shaper.h>

#include <gtest/gtest.h>

#include <sstream>

namespace docui::testing {
namespace {

using Style::TextTransform;
using Style::WhiteSpace;

TEST(TextTransformTest, CasesAndMalformedUtf8) {
    struct Case {
        TextTransform transform;
        const char* input;
        const char* expected;
    };
    // Mapping is one character to one, so the sharp s stays as it is under Uppercase. Capitalize
    // skips an opening bracket, but neither a hyphen nor a leading digit lets a later letter start
    // a word. The literals with \xFF and \xBD are split before the next letter because b and B
    // would otherwise be read as further hex digits.
    const Case cases[] = {
        {TextTransform::None, "Mixed Case", "Mixed Case"},
        {TextTransform::Uppercase, "press start", "PRESS START"},
        {TextTransform::Uppercase, "h\xC3\xA9llo w\xC3\xB6rld \xC3\x9F \xC3\xBF", "H\xC3\x89LLO W\xC3\x96RLD \xC3\x9F \xC5\xB8"},
        {TextTransform::Uppercase, "\xCF\x83\xCE\xB1\xCF\x82 \xD0\xBF\xD1\x80\xD0\xB8", "\xCE\xA3\xCE\x91\xCE\xA3 \xD0\x9F\xD0\xA0\xD0\x98"},
        {TextTransform::Uppercase, "\xC5\x82\xC4\x85\xC5\xBC", "\xC5\x81\xC4\x84\xC5\xBB"}, // Latin Extended-A
        {TextTransform::Lowercase, "\xC3\x80\xC3\x89 ABC \xEF\xBC\xA1", "\xC3\xA0\xC3\xA9 abc \xEF\xBD\x81"},
        {TextTransform::Capitalize, "hello big-world 3rd (x)", "Hello Big-world 3rd (X)"},
        {TextTransform::Capitalize, "  two\nlines", "  Two\nLines"},
        // Arrows and emoji are kept; bad bytes become U+FFFD one byte at a time.
        {TextTransform::Uppercase, "a\xE2\x86\x90\xF0\x9F\x98\x80", "A\xE2\x86\x90\xF0\x9F\x98\x80"},
        {TextTransform::Uppercase, "a\xFF" "b", "A\xEF\xBF\xBD" "B"},
        {TextTransform::Uppercase, "\xE2\x86", "\xEF\xBF\xBD\xEF\xBF\xBD"},             // truncated
        {TextTransform::Uppercase, "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},             // overlong
        {TextTransform::Uppercase, "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // surrogate
        {TextTransform::Uppercase, "\x80z", "\xEF\xBF\xBDZ"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextShaper::TransformText(c.input, c.transform), c.expected) << c.input;
}

// GoogleTest builds a new fixture for each test, so changes to the style do not leak from one test
// to the next.
class TextLayoutTest : public FontTest {
protected:
    void SetUp() override {
        FontTest::SetUp();
        ASSERT_TRUE(LoadFontFace(kDejaVuSans));
        style.font = FontEngine::GetFaceHandle("DejaVu Sans", Style::FontStyle::Normal, 400, 20);
        // Kept equal to the size of the face above: percentage line heights are taken from it, as
        // 150 % of 20 giving 30.
        style.font_size = 20;
    }
    // Uses the letter spacing the style has at the moment of the call, so a test that changes it
    // also changes what this measures.
    float Width(const std::string& text) const {
        return FontEngine::GetStringWidth(style.font, text, style.letter_spacing);
    }
    static std::vector<std::string> Texts(const TextShaper::Layout& layout) {
        std::vector<std::string> texts;
        for (const auto& line : layout.lines) texts.push_back(line.text);
        return texts;
    }
    TextStyle style;
};

TEST_F(TextLayoutTest, WhiteSpaceModes) {
    struct Case {
        WhiteSpace mode;
        const char* input;
        const char* fits; // the width is that of this text plus 1 px ("" for no limit)
        std::vector<std::string> lines;
    };
    // A CR LF pair counts as one newline, so the second \n after it yields an empty line, and the
    // tab comes out as four spaces. PreWrap drops the spaces at a soft wrap but keeps the one
    // after a newline. A word wider than the limit stays whole on a line of its own.
    const Case cases[] = {
        {WhiteSpace::Normal, "  a \n b\t\tc  ", "", {"a b c"}},
        {WhiteSpace::Pre, "a\n  b  c", "", {"a", "  b  c"}},
        {WhiteSpace::Pre, "a\r\n\nb\tc", "", {"a", "", "b    c"}},
        {WhiteSpace::Pre, "one two three", "one", {"one two three"}},
        {WhiteSpace::Nowrap, "one  two\nthree", "one", {"one two three"}},
        {WhiteSpace::PreLine, "a   b \n  c d", "", {"a b", "c d"}},
        {WhiteSpace::PreLine, "one two\nthree", "one", {"one", "two", "three"}},
        {WhiteSpace::PreWrap, "aaa  bbb\n cc", "aaa", {"aaa", "bbb", " cc"}},
        {WhiteSpace::Normal, "one two three", "one two", {"one two", "three"}},
        {WhiteSpace::Normal, "extraordinarily long", "long", {"extraordinarily", "long"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        style.white_space = c.mode;
        // The spare pixel keeps rounding from pushing out text that just fits; a negative width
        // means no limit.
        const float width = *c.fits ? Width(c.fits) + 1 : -1;
        const auto layout = TextShaper::LayoutText(c.input, style, width);
        EXPECT_EQ(Texts(layout), c.lines);
    }
}

TEST_F(TextLayoutTest, WrapsGreedilyAtSpacesWithin200Pixels) {
    const std::string text =
        "The configuration of the controls is kept for every controller, and each profile can be changed "
        "at any time from the settings page without restarting the game.";
    const auto layout = TextShaper::LayoutText(text, style, 200);
    ASSERT_GE(layout.lines.size(), 4u);
    std::string joined;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        const auto& line = layout.lines[i];
        SCOPED_TRACE(line.text);
        EXPECT_LE(line.width, 200.0f);
        // The space at which a line was broken belongs neither to its text nor to its width.
        EXPECT_NEAR(line.width, Width(line.text), 1e-3f);
        EXPECT_NE(line.text.front(), ' ');
        EXPECT_NE(line.text.back(), ' ');
        if (i + 1 < layout.lines.size()) {
            // The next word would not have fitted.
            const std::string next = layout.lines[i + 1].text.substr(0, layout.lines[i + 1].text.find(' '));
            EXPECT_GT(Width(line.text + " " + next), 200.0f);
        }
        joined += (i ? " " : "") + line.text;
    }
    // One space is put back per break, so equality shows that no word was lost, repeated or moved.
    EXPECT_EQ(joined, text);
}

TEST_F(TextLayoutTest, FitLineForInlineRuns) {
    const std::string text = "  alpha beta gamma";
    // Leading spaces are skipped; the line holds the words that fit.
    auto fit = TextShaper::FitLine(text, 0, style, Width("alpha beta") + 0.5f, true);
    // The offsets index the original text: begin is 2, end is 12 after "beta", and next is 13,
    // past the space, where the following line starts.
    EXPECT_EQ(text.substr(fit.begin, fit.end - fit.begin), "alpha beta");
    EXPECT_EQ(text.substr(fit.next), "gamma");
    EXPECT_FALSE(fit.finished);
    EXPECT_NEAR(fit.width, Width("alpha beta"), 1e-3f);
    // On a line that already holds something, a word that does not fit is not taken.
    fit = TextShaper::FitLine(text, 0, style, Width("alp"), false);
    EXPECT_EQ(fit.end, fit.begin);
    // Nothing was consumed, so the caller can offer the same word again to a new line.
    EXPECT_EQ(fit.next, fit.begin);
    // On an empty line it is taken whole.
    fit = TextShaper::FitLine(text, 0, style, Width("alp"), true);
    // Taking the word although it is too wide guarantees progress; refusing it on an empty line
    // too would never end.
    EXPECT_EQ(text.substr(fit.begin, fit.end - fit.begin), "alpha");
    // Unlimited width: everything, finished.
    fit = TextShaper::FitLine(text, 8, style, -1, true);
    EXPECT_EQ(text.substr(fit.begin, fit.end - fit.begin), "beta gamma");
    EXPECT_TRUE(fit.finished);
}

TEST_F(TextLayoutTest, TextAlign) {
    const std::string text = "aa bb cc dd ee ff gg hh mm";
    // Four words fit with a pixel to spare and a fifth does not, which gives lines of four, four
    // and one.
    const float box = Width("aa bb cc dd") + 1;
    struct Case {
        Style::TextAlign align;
        float factor; // of the free space before the first line
    };
    for (const Case c : {Case{Style::TextAlign::Left, 0}, Case{Style::TextAlign::Right, 1},
                         Case{Style::TextAlign::Center, 0.5f}}) {
        style.text_align = c.align;
        const auto layout = TextShaper::LayoutText(text, style, box);
        ASSERT_EQ(layout.lines.size(), 3u);
        for (const auto& line : layout.lines) {
            // With a box of 100 and a line of 60, for example, x is 0 for left, 20 for center and
            // 40 for right.
            EXPECT_NEAR(line.x, (box - line.width) * c.factor, 1e-3f);
            EXPECT_EQ(line.word_spacing, 0.0f);
        }
    }
    // Justify fills every wrapped line; the last line and one ending at a newline stay left.
    style.text_align = Style::TextAlign::Justify;
    // Normal would turn the newline into a space and join "mm" with "ii jj"; PreLine keeps it as a
    // forced break.
    style.white_space = WhiteSpace::PreLine;
    const auto layout = TextShaper::LayoutText(text + "\nii jj", style, box);
    ASSERT_EQ(Texts(layout), (std::vector<std::string>{"aa bb cc dd", "ee ff gg hh", "mm", "ii jj"}));
    for (int i : {0, 1}) {
        EXPECT_GT(layout.lines[i].word_spacing, 0.0f);
        // Four words have three gaps. The line's width leaves out the added word spacing, so the
        // two together must fill the box.
        EXPECT_NEAR(layout.lines[i].width + 3 * layout.lines[i].word_spacing, box, 1e-3f);
    }
    EXPECT_EQ(layout.lines[2].word_spacing, 0.0f) << "ends at a newline";
    EXPECT_EQ(layout.lines[3].word_spacing, 0.0f) << "last line";
    for (const auto& line : layout.lines) EXPECT_EQ(line.x, 0.0f);

    // An overflowing line starts at the left edge whatever the alignment.
    style.text_align = Style::TextAlign::Center;
    style.white_space = WhiteSpace::Normal;
    // The free space is negative here, and centring by it would put the start of the word left of
    // the box.
    EXPECT_EQ(TextShaper::LayoutText("unbreakable", style, 10).lines[0].x, 0.0f);
}

TEST_F(TextLayoutTest, LineHeightAndBaselines) {
    const FaceMetrics metrics = FontEngine::GetMetrics(style.font);
    struct Case {
        Style::Length line_height;
        float expected;
    };
    // Auto comes to 1.2 times the font size, 24 for 20 px. The 10 px case is lower than the
    // glyphs, and the height is still taken as given.
    for (const Case c : {Case{Style::Length::MakeAuto(), 24}, Case{Style::Length::Px(30), 30},
                         Case{Style::Length::Percent(150), 30}, Case{Style::Length::Px(10), 10}}) {
        style.line_height = c.line_height;
        style.white_space = WhiteSpace::Pre;
        const auto layout = TextShaper::LayoutText("one\ntwo\nthree", style, -1);
        ASSERT_EQ(layout.lines.size(), 3u);
        EXPECT_FLOAT_EQ(layout.height, 3 * c.expected);
        // What the line height leaves over is split evenly above and below the glyphs. With an
        // ascent of 19 and a descent of 5, say, a height of 30 puts the baseline at 22, and a
        // height of 10 puts it at 12.
        const float baseline = (c.expected - metrics.ascent - metrics.descent) / 2 + metrics.ascent;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(layout.lines[i].baseline, i * c.expected + baseline, 1e-3f);
    }
    // Empty text has no lines at all, not one empty line.
    EXPECT_TRUE(TextShaper::LayoutText("", style, 100).lines.empty());
}

TEST_F(TextLayoutTest, TransformAndLetterSpacingTakePartInLayout) {
    style.text_transform = TextTransform::Uppercase;
    style.letter_spacing = 2.8f;
    const auto layout = TextShaper::LayoutText("apply", style, -1);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(layout.lines[0].text, "APPLY");
    // Reset so that Width measures the bare letters; otherwise the spacing would be counted twice.
    // It follows each of the five letters, the last included, which adds 14 px.
    style.letter_spacing = 0;
    EXPECT_NEAR(layout.lines[0].width, Width("APPLY") + 5 * 2.8f, 1e-3f);
}

} // namespace
} // namespace docui::testing

namespace docui::testing {
namespace {

// An element's text style: face by family, weight and style at font-size dp times the
// density ratio; a new ratio gives a face rasterised at the new size.
TEST_F(FontTest, ElementTextStyleFollowsTheCascadeAndTheDensityRatio) {
    ASSERT_TRUE(LoadFontFace(kDejaVuSans));
    ASSERT_TRUE(LoadFontFace(kDejaVuSansBold));
    Initialise();
    Context* context = CreateContext("main", {1920, 1080});
    context->SetDensityIndependentPixelRatio(1.5f);
    ElementDocument* document = context->CreateDocument();
    document->SetStyleSheetContainer(Factory::InstanceStyleSheetString(
        "body { font-family: \"DejaVu Sans\"; font-size: 20dp; letter-spacing: 2dp; }"
        " strong { font-weight: bold; } em { font-style: italic; text-transform: uppercase; }",
        "text style test"));
    document->SetInnerRML("<p>plain <strong id=\"b\">bold <em id=\"i\">both</em></strong></p>");
    document->Show(FocusFlag::None);
    const TextStyle bold = TextStyle::FromComputedValues(document->GetElementById("b")->GetComputedValues());
    const TextStyle both = TextStyle::FromComputedValues(document->GetElementById("i")->GetComputedValues());
    EXPECT_EQ(FontEngine::GetWeight(bold.font), 700);
    EXPECT_FALSE(FontEngine::IsSyntheticItalic(bold.font));
    // 20dp at a ratio of 1.5 is 30 px, and the letter spacing of 2dp becomes 3 px.
    EXPECT_EQ(FontEngine::GetMetrics(bold.font).size, 30.0f);
    EXPECT_FLOAT_EQ(bold.letter_spacing, 3.0f);
    EXPECT_EQ(FontEngine::GetWeight(both.font), 700);
    // The em inherits bold from the strong around it. No italic face is loaded, so the bold one is
    // slanted.
    EXPECT_TRUE(FontEngine::IsSyntheticItalic(both.font));
    EXPECT_EQ(TextShaper::PrepareText("both", both), "BOTH");

    context->SetDensityIndependentPixelRatio(2.0f);
    // Read without an Update after the ratio changed, so the computed values have to reflect the
    // new ratio by themselves.
    const TextStyle resized = TextStyle::FromComputedValues(document->GetElementById("b")->GetComputedValues());
    EXPECT_NE(resized.font, bold.font);
    EXPECT_EQ(FontEngine::GetMetrics(resized.font).size, 40.0f);
    // The size grows from 30 to 40 px, hence 4/3. The pixel of tolerance allows for widths that do
    // not scale exactly.
    EXPECT_NEAR(FontEngine::GetStringWidth(resized.font, "Bold"), 4.0f / 3 * FontEngine::GetStringWidth(bold.font, "Bold"),
                1.0f);
    Shutdown();
}

} // namespace
} // namespace docui::testing
