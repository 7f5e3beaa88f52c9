/*
 * Checks how colour text is read in style sheets and properties, and how the velkor-color element
 * colours its content. The style sheet test gives each value its own rule over a shared baseline
 * colour, so a refused value shows up as the baseline. The markup test builds elements from inner
 * markup, then changes their attributes and reads the computed colour again.
 */
#include "ui_fixture.h"

#include <docui/factory.h>
#include <docui/property_registry.h>

#include <optional>

namespace velkorui::test {
namespace {

using ColorMarkupTest = UiFixture;

// Equal to #09080706 in the sheet below, and the two must stay in step. No case expects this
// colour, so seeing it means that the value was refused.
constexpr Color kBaseline{9, 8, 7, 6};

TEST_F(ColorMarkupTest, StyleSheetColoursGoThroughTheThemeParser) {
    const Color primary = get_theme_color(ThemeColor::Primary);
    // Short hex doubles each digit, so #f80c is ff, 88, 00, cc: 255, 136, 0, 204. Fractions are
    // cut, not rounded: 0.5 of 255 is 127.5 and gives 127. Out-of-range channels are clamped, so
    // 300 becomes 255 and -5 becomes 0. rgb takes exactly three values and rgba four. The function
    // name must be lower case, while colour names match in any case.
    const struct {
        const char* value;
        std::optional<Color> expected; // nullopt: refused, the baseline rule stays
    } cases[] = {
        {"#FFF", Color{255, 255, 255, 255}},
        {"#f80", Color{255, 136, 0, 255}},
        {"#f80c", Color{255, 136, 0, 204}},
        {"#ff000080", Color{255, 0, 0, 128}},
        {"#12", std::nullopt},
        {"#123456a", std::nullopt},
        {"#12G", std::nullopt},
        {"rgb(255, 0, 0)", Color{255, 0, 0, 255}},
        {"rgba(255, 0, 0, 0.5)", Color{255, 0, 0, 127}},
        {"rgba(100%, 50%, 0%, 50%)", Color{255, 127, 0, 127}},
        {"rgb(300, -5, 10)", Color{255, 0, 10, 255}},
        {"rgba(1, 2, 3)", std::nullopt},
        {"rgb(1, 2, 3, 4)", std::nullopt},
        {"RGB(1, 2, 3)", std::nullopt},
        {"Primary", primary},
        {"primary", primary},
        {"PRIMARY", primary},
        {"Text", get_theme_color(ThemeColor::Text)},
        {"ElevatedBorderHard", get_theme_color(ThemeColor::ElevatedBorderHard)},
        {"whitesmoke", Color{245, 245, 245, 255}},
        {"Teal", Color{0, 128, 128, 255}},
        {"transparent", Color{0, 0, 0, 0}},
        {"nocolour", std::nullopt},
    };
    std::string sheet = ".case { background-color: #09080706; }\n";
    // Each value gets an id rule, which outranks the class rule. If the value is refused, that
    // declaration is dropped and the class colour shows through.
    for (size_t i = 0; i < std::size(cases); ++i) {
        sheet += "#c" + std::to_string(i) + " { background-color: " + cases[i].value + "; }\n";
    }
    const ContextId a = make_shown_context();
    docui::ElementDocument* document = a.get_document();
    document->SetStyleSheetContainer(docui::Factory::InstanceStyleSheetString(sheet, "colours"));
    for (size_t i = 0; i < std::size(cases); ++i) {
        docui::Element* e = document->AppendChild(document->CreateElement("div"));
        e->SetId("c" + std::to_string(i));
        // The class brings in the baseline rule; without it a refused value would leave no
        // background to recognise.
        e->SetAttribute("class", std::string("case"));
        EXPECT_EQ(e->GetComputedValues().background_color, cases[i].expected.value_or(kBaseline)) << cases[i].value;
    }
}

TEST_F(ColorMarkupTest, AnRgbValueWithoutItsClosingParenthesisReadsToTheEnd) {
    const ContextId a = make_shown_context();
    docui::Element* e = a.get_document()->AppendChild(a.get_document()->CreateElement("div"));
    // Set directly on the element, so the text reaches the parser exactly as written, with no
    // style sheet syntax around it.
    ASSERT_TRUE(e->SetProperty("color", "rgb(1, 2, 3"));
    EXPECT_EQ(e->GetComputedValues().color, (Color{1, 2, 3, 255}));
}

TEST_F(ColorMarkupTest, VelkorColorGivesItsTextTheThemeColourOfItsAttribute) {
    const ContextId a = make_shown_context();
    docui::Element* text = a.get_document()->AppendChild(a.get_document()->CreateElement("div"));
    text->SetInnerRML("<velkor-color primary>a</velkor-color><velkor-color secondary>b</velkor-color>"
                      "<velkor-color warning>c</velkor-color><velkor-color danger>d</velkor-color>"
                      "<velkor-color success>e</velkor-color><velkor-color Danger>f</velkor-color>");
    const ThemeColor expected[] = {ThemeColor::Primary, ThemeColor::Secondary, ThemeColor::Warning,
                                   ThemeColor::Danger, ThemeColor::Success};
    ASSERT_EQ(text->GetNumChildren(), 6);
    // Stops after five because the sixth element, with its capital D, must get no colour and is
    // checked separately.
    for (int i = 0; i < 5; ++i) {
        docui::Element* colour = text->GetChild(i);
        // The tag has to produce the ElementColor class, not a generic element that merely has the
        // right name.
        ASSERT_NE(dynamic_cast<ElementColor*>(colour), nullptr);
        EXPECT_EQ(colour->GetComputedValues().color, get_theme_color(expected[i])) << i;
        EXPECT_EQ(colour->GetComputedValues().display, docui::Style::Display::Inline);
    }
    docui::Element* other = text->GetChild(5);
    EXPECT_EQ(other->GetLocalProperty(docui::PropertyId::Color), nullptr) << "attribute names are exact";

    docui::Element* first = text->GetChild(0);
    // The element still has its primary attribute. Adding danger changes the colour at once, so
    // the newly set attribute takes effect over the older one.
    first->SetAttribute("danger", std::string());
    EXPECT_EQ(first->GetComputedValues().color, get_theme_color(ThemeColor::Danger));
    // A name in the wrong case is no theme colour, and it must leave the danger colour alone
    // instead of resetting it.
    first->SetAttribute("Success", std::string());
    EXPECT_EQ(first->GetComputedValues().color, get_theme_color(ThemeColor::Danger));
}

} // namespace
} // namespace velkorui::test
