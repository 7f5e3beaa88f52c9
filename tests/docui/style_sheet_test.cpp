/*
 * Tests how style sheets are parsed, combined and applied. Sheets are built from strings or a
 * stream, then their rule lists and logged warnings are checked; where the cascade matters, the
 * sheet is set on a document and elements are asked for their computed values. The fixture
 * supplies the library, a context and a document, and Add grows the element tree. A LogCapture has
 * to exist before the sheet is parsed, because it records messages only while it lives.
 */
#include "base_sheet.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace docui {
namespace {

using test::Library;
using test::LogCapture;

class StyleSheetTest : public ::testing::Test {
protected:
    StyleSheetTest() {
        // Installed before a test parses its sheet, so that theme names such as "text" and
        // "primaryl" resolve to colours.
        StyleSheetSpecification::SetColourParser(test::ThemeColourParser);
        context = CreateContext("main", {1920, 1080});
        document = context->CreateDocument();
    }

    // Ownership of the new element moves to the parent; the returned pointer is for setting state
    // and reading values while the element stays in the tree.
    Element* Add(Element* parent, const std::string& tag, const std::string& classes = {}) {
        ElementPtr e = document->CreateElement(tag);
        if (!classes.empty()) e->SetClassNames(classes);
        return parent->AppendChild(std::move(e));
    }

    // As a member it is constructed before the constructor body runs, so the library is
    // initialised by the time CreateContext is called.
    Library library;
    Context* context = nullptr;
    ElementDocument* document = nullptr;
};

TEST_F(StyleSheetTest, BaseSheetParsesIntoItsFixedRules) {
    LogCapture log;
    auto sheet = Factory::InstanceStyleSheetString(test::kBaseSheet, "velkorui base styles");
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.messages.empty()) << log.messages.front();
    // The body rule, then one rule per selector of each selector list.
    ASSERT_EQ(sheet->GetRules().size(), 37u);
    // These positions pin the order of the rules as well as their text; index 36 is the last of
    // the 37.
    EXPECT_EQ(sheet->GetRules()[0].selector, "body");
    EXPECT_EQ(sheet->GetRules()[1].selector, "*");
    EXPECT_EQ(sheet->GetRules()[23].selector, "scrollbarvertical sliderbar:hover:not(:active)");
    EXPECT_EQ(sheet->GetRules()[36].selector, "scrollbarhorizontal sliderbar");

    document->SetStyleSheetContainer(sheet);
    Element* radio = Add(document, "input", "radio");
    const ComputedValues& v = radio->GetComputedValues();
    EXPECT_EQ(v.tab_index, Style::TabIndex::Auto);
    EXPECT_EQ(v.focus, Style::Focus::Auto);
    EXPECT_EQ(v.nav_left.type, Style::NavTarget::Type::Auto);
    EXPECT_EQ(v.box_sizing, Style::BoxSizing::BorderBox);
    EXPECT_EQ(v.flex_grow, 0);
    EXPECT_EQ(v.flex_shrink, 1);
    EXPECT_EQ(v.flex_basis, Style::Length::Px(0));
    EXPECT_EQ(v.width, Style::Length::Px(0));
    EXPECT_EQ(v.color, (Colourb{0xF2, 0xF2, 0xF2, 0xFF})); // inherited from the body's theme colour
    EXPECT_EQ(v.font_size, 20);
    EXPECT_EQ(v.font_family, "Primary Sans");

    // The same tag with another class gets no tab index, so the Auto above depends on the radio
    // class.
    Element* plain_input = Add(document, "input", "text");
    EXPECT_EQ(plain_input->GetComputedValues().tab_index, Style::TabIndex::None);
    EXPECT_EQ(Add(document, "em")->GetComputedValues().font_style, Style::FontStyle::Italic);
    EXPECT_EQ(Add(document, "strong")->GetComputedValues().font_weight, 700);
    EXPECT_EQ(Add(document, "p")->GetComputedValues().display, Style::Display::Block);
}

TEST_F(StyleSheetTest, SliderBarHoverRuleNeedsHoverWithoutActive) {
    document->SetStyleSheetContainer(Factory::InstanceStyleSheetString(test::kBaseSheet, "base"));
    // The track sits between the two names of the "scrollbarvertical sliderbar" selectors, so they
    // have to match a descendant that is not a direct child.
    Element* bar = Add(Add(Add(document, "scrollbarvertical"), "slidertrack"), "sliderbar");
    struct Case {
        bool hover, active;
        float opacity;
    };
    // Hover together with active gives 0.3, not 0.2, because the hover rule excludes :active.
    // Active alone gives the same 0.3.
    for (const Case c : {Case{false, false, 0.1f}, Case{true, false, 0.2f}, Case{true, true, 0.3f},
                         Case{false, true, 0.3f}}) {
        // Pseudo-classes stay on the element between passes, so both are set each time, also to
        // false.
        bar->SetPseudoClass("hover", c.hover);
        bar->SetPseudoClass("active", c.active);
        EXPECT_FLOAT_EQ(bar->GetComputedValues().opacity, c.opacity) << "hover " << c.hover << " active " << c.active;
    }
    EXPECT_EQ(bar->GetComputedValues().width, Style::Length::Px(12));
    EXPECT_EQ(bar->GetComputedValues().border_top_left_radius, Style::Length::Px(5));
    EXPECT_EQ(bar->GetComputedValues().background_color, (Colourb{0xA7, 0xBF, 0xF1, 0xFF}));
}

TEST_F(StyleSheetTest, BrokenSheetKeepsValidRulesWithOneWarningPerFault) {
    LogCapture log;
    auto sheet = Factory::InstanceStyleSheetString(R"(
div { width: 10px; colour: red; }
p { color: #12G; height: 5px; }
span { color: rgba(1,2,3); }
label { color: blue }
button { width: 20px;
)",
                                                   "broken.rcss");
    // One warning each for div, p, span and button. The label rule adds none, although its last
    // declaration has no semicolon.
    ASSERT_EQ(log.messages.size(), 4u);
    EXPECT_NE(log.messages[0].find("broken.rcss:2: unknown property 'colour'"), std::string::npos) << log.messages[0];
    EXPECT_NE(log.messages[1].find("broken.rcss:3:"), std::string::npos) << log.messages[1];
    EXPECT_NE(log.messages[1].find("#12G"), std::string::npos);
    EXPECT_NE(log.messages[2].find("rgba(1,2,3)"), std::string::npos) << log.messages[2];
    EXPECT_NE(log.messages[3].find("broken.rcss:6: unterminated block"), std::string::npos) << log.messages[3];

    // div and p keep their good declarations; span's rule lost its only one; label is whole.
    ASSERT_EQ(sheet->GetRules().size(), 3u);
    EXPECT_EQ(sheet->GetRules()[0].selector, "div");
    EXPECT_EQ(sheet->GetRules()[0].properties->size(), 1u);
    EXPECT_EQ(sheet->GetRules()[1].selector, "p");
    EXPECT_EQ(sheet->GetRules()[1].properties->count(PropertyId::Height), 1u);
    EXPECT_EQ(sheet->GetRules()[2].selector, "label");
}

TEST_F(StyleSheetTest, MalformedRulesAreSkippedOneWarningEach) {
    struct Case {
        const char* text;
        size_t rules;
    };
    // Each text holds one fault, and the number is how many rules survive it. A bad declaration
    // costs only itself, a bad selector its whole block, and an open comment swallows the rest of
    // the text.
    const Case cases[] = {
        {"} div { width: 1px; }", 1},               // stray closing brace
        {"div ( { width: 1px; } p { height: 1px; }", 1}, // bad selector
        {"div, p: { width: 1px; }", 0},             // one bad selector drops the rule
        {"@media screen { div { width: 1px; } } p { height: 1px; }", 1},
        {"div { width 1px; } p { height: 1px; }", 1}, // no colon: that declaration only
        {"/* open comment div { width: 1px; }", 0},
        {"div { width: -1px; height: 2px; }", 1},   // negative width refused
        {"div:unknown(x) { width: 1px; }", 0},
    };
    for (const Case& c : cases) {
        // A new capture for each case starts the count at zero.
        LogCapture log;
        auto sheet = Factory::InstanceStyleSheetString(c.text, "t");
        EXPECT_EQ(sheet->GetRules().size(), c.rules) << c.text;
        EXPECT_EQ(log.messages.size(), 1u) << c.text;
    }
}

TEST_F(StyleSheetTest, AnInvalidSelectorIsQuotedShortened) {
    // The quoted text is cut at 97 bytes before the dots: "div " takes 4, which leaves 93 of the
    // 5000 letters. In the last case the two-byte character would fill bytes 97 and 98, so the cut
    // moves back to 96.
    const std::string long_selector = "div " + std::string(5000, 'a') + " (";
    // The last selector's literal is split before the b because a hex escape takes in all hex
    // digits that follow it.
    struct Case {
        std::string selector;
        std::string quoted;
    } cases[] = {
        {"div (", "'div ('"},
        {long_selector, "'div " + std::string(93, 'a') + "...'"},
        // Cut before a two-byte character that would straddle the limit.
        {std::string(96, 'a') + "\xC3\xA9" "b (", "'" + std::string(96, 'a') + "...'"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        Factory::InstanceStyleSheetString(c.selector + " { width: 1px; }", "t");
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_NE(log.messages[0].find("invalid selector " + c.quoted + " ("), std::string::npos) << log.messages[0];
    }
}

TEST_F(StyleSheetTest, MergeAppendsAndCombineMakesANewContainer) {
    auto base = Factory::InstanceStyleSheetString("div { width: 1px; }", "a");
    auto other = Factory::InstanceStyleSheetString("div { width: 2px; } p { height: 3px; }", "b");
    auto combined = base->CombineStyleSheetContainer(*other);
    // Combining leaves its source as it was; the new container holds 1 + 2 rules.
    EXPECT_EQ(base->GetRules().size(), 1u);
    ASSERT_EQ(combined->GetRules().size(), 3u);

    document->SetStyleSheetContainer(combined);
    Element* div = Add(document, "div");
    EXPECT_EQ(div->GetComputedValues().width, Style::Length::Px(2)); // the later rule wins

    // Merging changes other in place and puts base's div rule after its own, so the width goes
    // back from 2px to 1px.
    other->MergeStyleSheetContainer(*base);
    // The div already has computed values from the earlier sheet, so setting another one must make
    // them be worked out again.
    document->SetStyleSheetContainer(other);
    EXPECT_EQ(div->GetComputedValues().width, Style::Length::Px(1));

    // Here the list being read is also the one that grows. It must end with two rules, the
    // original and one copy.
    base->MergeStyleSheetContainer(*base);
    EXPECT_EQ(base->GetRules().size(), 2u);
}

TEST_F(StyleSheetTest, StreamCarriesItsSourceUrlIntoMessages) {
    LogCapture log;
    StreamMemory stream("div { nope: 1; }");
    stream.SetSourceURL("assets/velkor.rcss");
    auto sheet = Factory::InstanceStyleSheetStream(stream);
    ASSERT_EQ(log.messages.size(), 1u);
    // rfind with position 0 can match only at the start, so a result of 0 means the message begins
    // with the source URL and line.
    EXPECT_EQ(log.messages[0].rfind("assets/velkor.rcss:1: ", 0), 0u) << log.messages[0];
}

} // namespace
} // namespace docui
