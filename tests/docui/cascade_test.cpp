/*
 * Checks how style rules, local properties and inheritance combine into an element's computed
 * values. A table of small documents covers one cascade question per row: a sheet and markup are
 * loaded, local declarations are set, and one computed value is compared as text. Separate tests
 * follow changes made after the first styling, the limits of visibility, and matching cost on a
 * very deep tree. A library object is created ahead of the context in each test and outlives the
 * elements used there.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace docui {
namespace {

// Writes a computed length as short text so that table rows can state it. Types without a case of
// their own print as pixels, and %g drops trailing zeros: 20.0 becomes "20px".
std::string Text(const Style::Length& l) {
    char buffer[32];
    switch (l.type) {
    case Style::Length::Type::Auto: return "auto";
    case Style::Length::Type::None: return "none";
    case Style::Length::Type::Percentage: std::snprintf(buffer, sizeof buffer, "%g%%", l.value); return buffer;
    default: std::snprintf(buffer, sizeof buffer, "%gpx", l.value); return buffer;
    }
}

struct CascadeCase {
    const char* name;
    const char* sheet;
    const char* markup; // the element with id "t" is examined
    std::vector<std::pair<const char*, const char*>> local; // declarations set on #t
    // Picks the value under test and turns it into text, which lets colours, lengths and numbers
    // share one table.
    std::function<std::string(const ComputedValues&)> read;
    std::string expected;
};

const auto kColour = [](const ComputedValues& v) { return test::Hex(v.color); };
const auto kWidth = [](const ComputedValues& v) { return Text(v.width); };

// GoogleTest finds this by its name and argument type and prints the row's name in place of its
// raw bytes.
void PrintTo(const CascadeCase& c, std::ostream* out) { *out << c.name; }

class CascadeTest : public ::testing::TestWithParam<CascadeCase> {};

TEST_P(CascadeTest, ComputesTheExpectedValue) {
    const CascadeCase& c = GetParam();
    test::Library library;
    test::LogCapture log;
    Context* context = CreateContext("main", {800, 600});
    // The ratio is 2 for the whole table, so 10dp computes to 20px while px lengths stay as
    // written.
    context->SetDensityIndependentPixelRatio(2.0f);
    ElementDocument* document = context->CreateDocument();
    // The row's name goes in as the sheet's source name.
    document->SetStyleSheetContainer(Factory::InstanceStyleSheetString(c.sheet, c.name));
    document->SetInnerRML(c.markup);
    Element* target = document->GetElementById("t");
    // A row whose markup lacks the id "t" stops here, before the pointer is used.
    ASSERT_NE(target, nullptr);
    for (const auto& [name, value] : c.local) EXPECT_TRUE(target->SetProperty(name, value));
    EXPECT_EQ(c.read(target->GetComputedValues()), c.expected);
    // The library must also stay silent: a sheet or markup that draws a warning fails the row even
    // when the value is right.
    EXPECT_TRUE(log.messages.empty());
}

// Row names become test names, so they must be unique and use letters, digits and underscores.
// Rows expecting "auto" show that a rule did not match or a value did not inherit. A percentage
// width stays a percentage, but a percentage font size is resolved at once against the parent:
// 150% of 10px is 15.
INSTANTIATE_TEST_SUITE_P(
    Cascade, CascadeTest,
    ::testing::Values(
        CascadeCase{"id_beats_class", "#t { color: red; } .c { color: blue; }", R"(<div id="t" class="c"/>)", {},
                    kColour, "#ff0000ff"},
        CascadeCase{"class_beats_type", ".c { color: blue; } div { color: red; }", R"(<div id="t" class="c"/>)",
                    {}, kColour, "#0000ffff"},
        CascadeCase{"later_rule_wins_at_equal_specificity", "div { color: red; } div { color: lime; }",
                    R"(<div id="t"/>)", {}, kColour, "#00ff00ff"},
        CascadeCase{"more_compounds_beat_fewer", "div span { width: 1px; } span { width: 2px; }",
                    R"(<div><span id="t"/></div>)", {}, kWidth, "1px"},
        CascadeCase{"descendant_needs_the_ancestor", "p span { width: 1px; }", R"(<div><span id="t"/></div>)", {},
                    kWidth, "auto"},
        CascadeCase{"child_combinator", "div > span { width: 1px; }", R"(<div><b><span id="t"/></b></div>)", {},
                    kWidth, "auto"},
        CascadeCase{"attribute_selector_on_ancestor", "[mouse-active] span { width: 1px; }",
                    R"(<div mouse-active><span id="t"/></div>)", {}, kWidth, "1px"},
        CascadeCase{"attribute_value_selector", "[type=password] { width: 3px; } [type=text] { width: 4px; }",
                    R"(<input id="t" type="password"/>)", {}, kWidth, "3px"},
        CascadeCase{"input_type_counts_as_a_class", "input.password { width: 3px; } input.text { width: 4px; }",
                    R"(<input id="t" type="password"/>)", {}, kWidth, "3px"},
        CascadeCase{"input_without_type_is_text", "input.password { width: 3px; } input.text { width: 4px; }",
                    R"(<input id="t"/>)", {}, kWidth, "4px"},
        CascadeCase{"local_beats_id_rule", "#t { color: red; }", R"(<div id="t"/>)", {{"color", "blue"}},
                    kColour, "#0000ffff"},
        CascadeCase{"colour_inherits", "div { color: red; }", R"(<div><span id="t">x</span></div>)", {}, kColour,
                    "#ff0000ff"},
        CascadeCase{"own_rule_beats_inheritance", "div { color: red; } span { color: blue; }",
                    R"(<div><span id="t"/></div>)", {}, kColour, "#0000ffff"},
        CascadeCase{"width_does_not_inherit", "div { width: 5px; }", R"(<div><span id="t"/></div>)", {}, kWidth,
                    "auto"},
        CascadeCase{"font_weight_keyword_inherits", "div { font-weight: bold; }", R"(<div><b id="t"/></div>)", {},
                    [](const ComputedValues& v) { return std::to_string(v.font_weight); }, "700"},
        CascadeCase{"dp_scales_by_the_ratio", "", R"(<div id="t"/>)", {{"width", "10dp"}}, kWidth, "20px"},
        CascadeCase{"percent_stays_for_layout", "", R"(<div id="t"/>)", {{"width", "50%"}}, kWidth, "50%"},
        CascadeCase{"percent_font_size_of_the_parent", "div { font-size: 10px; }",
                    R"(<div><span id="t"/></div>)", {{"font-size", "150%"}},
                    [](const ComputedValues& v) { return std::to_string(static_cast<int>(v.font_size)); }, "15"},
        CascadeCase{"border_colour_follows_colour", "div { color: lime; }", R"(<div id="t"/>)", {},
                    [](const ComputedValues& v) { return test::Hex(v.border_left_color); }, "#00ff00ff"},
        CascadeCase{"not_excludes", "div:not(.x) { width: 1px; }", R"(<div id="t" class="x"/>)", {}, kWidth,
                    "auto"},
        CascadeCase{"pseudo_element_rules_never_match", "div:before { width: 1px; }", R"(<div id="t"/>)", {},
                    kWidth, "auto"},
        CascadeCase{"disabled_attribute_sets_the_pseudo_class", "input:disabled { width: 6px; }",
                    R"(<input id="t" disabled/>)", {}, kWidth, "6px"}),
    [](const ::testing::TestParamInfo<CascadeCase>& info) { return std::string(info.param.name); });

TEST(Cascade, LocalPropertyWithUnknownUnitIsNoValue) {
    test::Library library;
    ElementDocument* document = CreateContext("main", {100, 100})->CreateDocument();
    document->SetStyleSheetContainer(Factory::InstanceStyleSheetString("div { width: 7px; }", "t"));
    Element* div = document->AppendChild(document->CreateElement("div"));
    // Passing a typed property skips the text parser, which is how a unit like this can get in. It
    // must not hide the sheet's 7px.
    div->SetProperty(PropertyId::Width, Property(10.0f, Unit::Unknown));
    EXPECT_EQ(div->GetComputedValues().width, Style::Length::Px(7));
    div->SetProperty(PropertyId::Width, Property(10.0f, Unit::Dp));
    // This context keeps the default ratio of 1, so 10dp is 10px.
    EXPECT_EQ(div->GetComputedValues().width, Style::Length::Px(10));
    // Taking the local value away uncovers the sheet's rule again.
    div->RemoveProperty(PropertyId::Width);
    EXPECT_EQ(div->GetComputedValues().width, Style::Length::Px(7));
}

TEST(Cascade, ChangesReachDescendantsAndFollowTheDpRatio) {
    test::Library library;
    Context* context = CreateContext("main", {100, 100});
    ElementDocument* document = context->CreateDocument();
    document->SetStyleSheetContainer(
        Factory::InstanceStyleSheetString(".on span { color: red; } span { font-size: 10dp; }", "t"));
    document->SetInnerRML("<div><p><span>x</span></p></div>");
    Element* div = document->GetChild(0);
    Element* span = div->GetChild(0)->GetChild(0);
    // No rule sets a colour yet, so the span has the initial opaque black.
    EXPECT_EQ(span->GetComputedValues().color, (Colourb{0, 0, 0, 255}));
    // The class changes two levels above the span, so the restyling has to reach descendants whose
    // own attributes are untouched.
    div->SetClass("on", true);
    EXPECT_EQ(span->GetComputedValues().color, (Colourb{255, 0, 0, 255}));
    EXPECT_EQ(span->GetChild(0)->GetComputedValues().color, (Colourb{255, 0, 0, 255})); // the text node
    div->SetClass("on", false);
    EXPECT_EQ(span->GetComputedValues().color, (Colourb{0, 0, 0, 255}));
    // The document has not been shown yet, so the font size stays at 10 until Show, then becomes
    // 10 * 1.5 = 15.
    context->SetDensityIndependentPixelRatio(1.5f);
    EXPECT_FLOAT_EQ(span->GetComputedValues().font_size, 10.0f) << "a hidden document is restyled when shown";
    document->Show(FocusFlag::None);
    EXPECT_FLOAT_EQ(span->GetComputedValues().font_size, 15.0f);
    // Now that the document is shown, a new ratio takes effect without another Show: 10 * 2 = 20.
    context->SetDensityIndependentPixelRatio(2.0f);
    EXPECT_FLOAT_EQ(span->GetComputedValues().font_size, 20.0f);
}

TEST(Cascade, IsVisibleLooksAtTheElementOnly) {
    test::Library library;
    ElementDocument* document = CreateContext("main", {100, 100})->CreateDocument();
    document->SetInnerRML("<div><span>x</span></div>");
    Element* div = document->GetChild(0);
    Element* span = div->GetChild(0);
    div->SetProperty("display", "none");
    // Display does not inherit, so the span still reports itself visible inside a parent that is
    // not displayed.
    EXPECT_FALSE(div->IsVisible());
    EXPECT_TRUE(span->IsVisible());
    // Display goes back to its default so that visibility alone decides the next answers.
    div->RemoveProperty(PropertyId::Display);
    div->SetProperty("visibility", "hidden");
    EXPECT_FALSE(span->IsVisible()); // visibility inherits
    // An inherited value gives way to the element's own, so a child can be visible under a hidden
    // parent.
    span->SetProperty("visibility", "visible");
    EXPECT_TRUE(span->IsVisible());
}

} // namespace
} // namespace docui

namespace docui {
namespace {

TEST(Cascade, LongSelectorsOnDeepTreesFinish) {
    test::Library library;
    ElementDocument* document = CreateContext("main", {100, 100})->CreateDocument();
    Element* e = document;
    // Each div goes inside the last one, a single chain 2000 deep with the span at its bottom.
    for (int i = 0; i < 2000; ++i) e = e->AppendChild(document->CreateElement("div"));
    Element* leaf = e->AppendChild(document->CreateElement("span"));
    std::string descendants = "p", mixed = "p";
    // Even steps add a descendant part and odd ones a child part, so the second selector runs "p
    // div > div div > div" and so on. Mixing them matters because a child part ties its placement
    // to the neighbouring one.
    for (int i = 0; i < 28; ++i) {
        descendants += " div";
        mixed += i % 2 ? " > div" : " div";
    }
    // Neither can match (there is no p), and trying every placement of the parts would never end.
    document->SetStyleSheetContainer(Factory::InstanceStyleSheetString(
        descendants + " span { width: 1px; } " + mixed + " span { width: 2px; } body div > div span { height: 3px; }",
        "t"));
    // Auto means that neither long selector matched.
    EXPECT_EQ(leaf->GetComputedValues().width, Style::Length::MakeAuto());
    // The short third rule does match, which proves that the sheet was loaded and that matching
    // still works at this depth.
    EXPECT_EQ(leaf->GetComputedValues().height, Style::Length::Px(3));
}

} // namespace
} // namespace docui
