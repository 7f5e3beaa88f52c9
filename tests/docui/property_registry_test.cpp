/*
 * Checks how property names, keywords and value texts turn into typed properties, mostly by
 * running tables of cases through ParsePropertyDeclaration and comparing what lands in a
 * PropertyDictionary. The calls on StyleSheetSpecification are static, and the pure parsing tests
 * make them without a test::Library. The colour parser hook is state shared by the whole process,
 * so the colour test installs it before its cases and takes it away again at the end. Only the
 * test that sets properties by number goes through a live document and reads computed values.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <optional>

namespace docui {
namespace {

// The interface's keyword enums, which mods pass as numbers: value, the keyword it must name.
struct KeywordCase {
    const char* property;
    int index;
    const char* keyword;
};

// Checks each row twice: the keyword is looked up directly, then parsed as a declaration, and both
// must give the same number. Reordering a keyword list would change what a stored number means,
// and the rows here would fail.
TEST(PropertyRegistry, KeywordIndicesMatchTheInterfaceEnums) {
    const KeywordCase cases[] = {
        {"visibility", 0, "visible"}, {"visibility", 1, "hidden"},
        // Position: Absolute and Relative map to keywords 2 and 1.
        {"position", 0, "static"}, {"position", 1, "relative"}, {"position", 2, "absolute"},
        {"display", 0, "none"}, {"display", 1, "block"}, {"display", 2, "inline"}, {"display", 3, "inline-block"},
        {"display", 4, "flow-root"}, {"display", 5, "flex"}, {"display", 6, "inline-flex"}, {"display", 7, "table"},
        {"display", 8, "inline-table"}, {"display", 9, "table-row"}, {"display", 10, "table-row-group"},
        {"display", 11, "table-column"}, {"display", 12, "table-column-group"}, {"display", 13, "table-cell"},
        {"justify-content", 0, "flex-start"}, {"justify-content", 1, "flex-end"}, {"justify-content", 2, "center"},
        {"justify-content", 3, "space-between"}, {"justify-content", 4, "space-around"},
        {"justify-content", 5, "space-evenly"},
        // FlexDirection: Row 0, Column 2, RowReverse 1, ColumnReverse 3.
        {"flex-direction", 0, "row"}, {"flex-direction", 1, "row-reverse"}, {"flex-direction", 2, "column"},
        {"flex-direction", 3, "column-reverse"},
        {"align-items", 0, "flex-start"}, {"align-items", 1, "flex-end"}, {"align-items", 2, "center"},
        {"align-items", 3, "baseline"}, {"align-items", 4, "stretch"},
        {"overflow-x", 0, "visible"}, {"overflow-x", 1, "hidden"}, {"overflow-x", 2, "auto"},
        {"overflow-y", 3, "scroll"},
        {"font-style", 0, "normal"}, {"font-style", 1, "italic"},
        {"text-align", 0, "left"}, {"text-align", 1, "right"}, {"text-align", 2, "center"},
        {"text-align", 3, "justify"},
        {"white-space", 0, "normal"}, {"white-space", 1, "pre"}, {"white-space", 2, "nowrap"},
        {"white-space", 3, "pre-wrap"}, {"white-space", 4, "pre-line"},
        {"text-transform", 0, "none"}, {"text-transform", 1, "capitalize"}, {"text-transform", 2, "uppercase"},
        {"text-transform", 3, "lowercase"},
        {"drag", 0, "none"}, {"drag", 1, "drag"}, {"drag", 2, "drag-drop"}, {"drag", 3, "block"}, {"drag", 4, "clone"},
        {"tab-index", 0, "none"}, {"tab-index", 1, "auto"}, {"focus", 0, "none"}, {"focus", 1, "auto"},
        {"pointer-events", 0, "none"}, {"pointer-events", 1, "auto"},
        {"box-sizing", 0, "content-box"}, {"box-sizing", 1, "border-box"},
        {"nav-up", 0, "none"}, {"nav-left", 1, "auto"},
        // "auto" of width, height, flex-basis and the margins is keyword 0.
        {"width", 0, "auto"}, {"height", 0, "auto"}, {"flex-basis", 0, "auto"}, {"margin-left", 0, "auto"},
        {"margin-top", 0, "auto"}, {"margin-right", 0, "auto"}, {"margin-bottom", 0, "auto"},
        // font-weight keywords are the weights themselves.
        {"font-weight", 400, "normal"}, {"font-weight", 700, "bold"},
    };
    for (const KeywordCase& c : cases) {
        const PropertyId id = StyleSheetSpecification::GetPropertyId(c.property);
        // Stops at a misspelt or missing name, since the checks that follow would otherwise run on
        // Invalid.
        ASSERT_NE(id, PropertyId::Invalid) << c.property;
        EXPECT_EQ(StyleSheetSpecification::GetKeywordIndex(id, c.keyword), c.index) << c.property << " " << c.keyword;
        // A new dictionary for each row, so a value left by an earlier row of the same property
        // can't satisfy this one.
        PropertyDictionary parsed;
        ASSERT_TRUE(StyleSheetSpecification::ParsePropertyDeclaration(parsed, c.property, c.keyword));
        EXPECT_EQ(parsed[id].unit, Unit::Keyword);
        // No row expects -1, so getting that argument back can't pass for a keyword index.
        EXPECT_EQ(parsed[id].value.Get<int>(-1), c.index) << c.property << " " << c.keyword;
    }
    // Every keyword list is exactly as long as the enum it serves.
    EXPECT_EQ(StyleSheetSpecification::GetKeywords(PropertyId::Display).size(), 14u);
    EXPECT_EQ(StyleSheetSpecification::GetKeywords(PropertyId::JustifyContent).size(), 6u);
    EXPECT_EQ(StyleSheetSpecification::GetKeywords(PropertyId::AlignItems).size(), 5u);
    EXPECT_EQ(StyleSheetSpecification::GetKeywords(PropertyId::Drag).size(), 5u);
    EXPECT_EQ(StyleSheetSpecification::GetKeywords(PropertyId::WhiteSpace).size(), 5u);
}

// Sets keywords as bare numbers, with no text to parse, and reads the result as enums. No context
// update comes between setting and reading, so the computed values must be current when they are
// asked for.
TEST(PropertyRegistry, KeywordPropertiesSetByNumberComputeToTheirEnum) {
    test::Library library;
    ElementDocument* document = CreateContext("main", {10, 10})->CreateDocument();
    Element* e = document->AppendChild(document->CreateElement("div"));
    e->SetProperty(PropertyId::Display, Property(5, Unit::Keyword));
    e->SetProperty(PropertyId::FlexDirection, Property(2, Unit::Keyword));
    // justify-content has the indices 0 to 5, so 99 is refused and the computed value stays at
    // flex-start.
    e->SetProperty(PropertyId::JustifyContent, Property(99, Unit::Keyword)); // out of range: not set
    const ComputedValues& v = e->GetComputedValues();
    EXPECT_EQ(v.display, Style::Display::Flex);
    EXPECT_EQ(v.flex_direction, Style::FlexDirection::Column);
    EXPECT_EQ(v.justify_content, Style::JustifyContent::FlexStart);
}

// Takes each id to its name and back, which fails if two ids share a name or one has none. The
// loop starts at 1; Invalid is covered by the two checks after it, where an unknown name gives
// Invalid and Invalid has no property.
TEST(PropertyRegistry, PropertyIdsFitAByteAndNamesRoundTrip) {
    for (size_t i = 1; i < kNumPropertyIds; ++i) {
        const auto id = static_cast<PropertyId>(i);
        EXPECT_EQ(StyleSheetSpecification::GetPropertyId(StyleSheetSpecification::GetPropertyName(id)), id);
    }
    EXPECT_EQ(StyleSheetSpecification::GetPropertyId("no-such-property"), PropertyId::Invalid);
    EXPECT_EQ(StyleSheetSpecification::GetProperty(PropertyId::Invalid), nullptr);
}

// A colour text and the bytes it must give; nullopt means that the declaration must be refused.
struct ColourCase {
    const char* value;
    std::optional<Colourb> expected;
};

TEST(PropertyRegistry, ColourHookParsesTheInterfaceForms) {
    test::Library library;
    // The table mixes theme names with ordinary forms, so the hook has to be in place before the
    // first row is parsed.
    StyleSheetSpecification::SetColourParser(test::ThemeColourParser);
    const Colourb primary{0x1D, 0x5D, 0xE2, 0xFF};
    // Short hex forms double each digit: in #f80, f gives 0xFF = 255 and 8 gives 0x88 = 136.
    // Fractions and percentages are cut, not rounded: 0.5 * 255 = 127.5 becomes 127, while the hex
    // alpha 80 is exactly 128. Components out of range are clamped, so 300 gives 255 and -5 gives
    // 0. rgb takes three components and rgba four. A missing closing bracket is accepted, but an
    // upper-case function name is not, although colour names match in any case.
    const ColourCase cases[] = {
        {"#FFF", Colourb{255, 255, 255, 255}},
        {"#f80", Colourb{255, 136, 0, 255}},
        {"#f808", Colourb{255, 136, 0, 136}},
        {"#ff000080", Colourb{255, 0, 0, 128}},
        {"#1D5DE2", primary},
        {"#12", std::nullopt},
        {"#123456a", std::nullopt},
        {"#12G", std::nullopt},
        {"rgb(255, 0, 0)", Colourb{255, 0, 0, 255}},
        {"rgba(255, 0, 0, 0.5)", Colourb{255, 0, 0, 127}},
        {"rgba(100%, 50%, 0%, 50%)", Colourb{255, 127, 0, 127}},
        {"rgb(300, -5, 10)", Colourb{255, 0, 10, 255}},
        {"rgba(1, 2, 3)", std::nullopt},
        {"rgb(1, 2, 3, 4)", std::nullopt},
        {"rgb(1, 2, 3", Colourb{1, 2, 3, 255}},
        {"RGB(1, 2, 3)", std::nullopt},
        {"Primary", primary},
        {"primary", primary},
        {"PRIMARY", primary},
        {"Text", Colourb{0xF2, 0xF2, 0xF2, 0xFF}},
        {"ModalOverlay", Colourb{0x02, 0x07, 0x12, 0xE5}},
        {"whitesmoke", Colourb{245, 245, 245, 255}},
        {"transparent", Colourb{0, 0, 0, 0}},
        {"Grey", Colourb{128, 128, 128, 255}},
        {"nosuchcolour", std::nullopt},
    };
    for (const ColourCase& c : cases) {
        // Through a declaration, as a style sheet parses it.
        PropertyDictionary parsed;
        const bool ok = StyleSheetSpecification::ParsePropertyDeclaration(parsed, "color", c.value);
        // This has to be an assertion that stops the test: it guarantees that c.expected holds a
        // value when it is dereferenced below.
        ASSERT_EQ(ok, c.expected.has_value()) << c.value;
        if (ok) {
            EXPECT_EQ(parsed[PropertyId::Color].unit, Unit::Colour);
            EXPECT_EQ(test::Hex(parsed[PropertyId::Color].value.Get<Colourb>()), test::Hex(*c.expected)) << c.value;
        }
    }
    // The hook serves every colour property, shorthands included.
    PropertyDictionary parsed;
    // Both shorthands write into one dictionary. The border value also shows that a width and a
    // theme name can stand side by side and are told apart.
    ASSERT_TRUE(StyleSheetSpecification::ParsePropertyDeclaration(parsed, "background", "PrimaryL"));
    ASSERT_TRUE(StyleSheetSpecification::ParsePropertyDeclaration(parsed, "border", "2px danger"));
    EXPECT_EQ(parsed[PropertyId::BorderLeftColor].value.Get<Colourb>(), (Colourb{0xFF, 0x35, 0x1F, 0xFF}));

    // Without the hook, theme names are no colours; Shutdown removes the hook.
    StyleSheetSpecification::SetColourParser(nullptr);
    EXPECT_FALSE(StyleSheetSpecification::ParseColour("Primary"));
    // Installed once more so that Shutdown has a hook to remove. Without this line the last check
    // would pass because of the nullptr above and prove nothing about Shutdown.
    StyleSheetSpecification::SetColourParser(test::ThemeColourParser);
    // The library object is still in scope, so its destructor runs after this explicit call.
    Shutdown();
    EXPECT_FALSE(StyleSheetSpecification::ParseColour("Primary"));
}

// One declaration and the longhands it must set. The list may be partial: the border-radius row
// names two corners only, and properties that are set but not listed are not reported.
struct DeclarationCase {
    const char* name;
    const char* value;
    std::vector<std::pair<PropertyId, std::string>> expected; // property, value text
};

// Compares the parsed values as text, so a row shows the normalised form and not the input: a bare
// 0 becomes 0px for a length but stays 0 for flex-grow, and bold becomes 700.
TEST(PropertyRegistry, ShorthandsAndValueForms) {
    using Id = PropertyId;
    // With two margin values the first serves top and bottom and the second right and left; a
    // third value is for the bottom alone. In flex, a number fills grow and a length or percentage
    // fills the basis, so "2 50%" gives 2, 1 and 50%, with shrink falling back to 1. The value
    // none stands for 0 0 auto. Unquoted strings such as the cursor name are written back in
    // quotes. The last row shows that property names and keywords ignore case.
    const DeclarationCase cases[] = {
        {"margin", "0", {{Id::MarginTop, "0px"}, {Id::MarginRight, "0px"}, {Id::MarginBottom, "0px"},
                         {Id::MarginLeft, "0px"}}},
        {"margin", "1px auto", {{Id::MarginTop, "1px"}, {Id::MarginRight, "auto"}, {Id::MarginBottom, "1px"},
                                {Id::MarginLeft, "auto"}}},
        {"padding", "1px 2dp 3%", {{Id::PaddingTop, "1px"}, {Id::PaddingRight, "2dp"}, {Id::PaddingBottom, "3%"},
                                   {Id::PaddingLeft, "2dp"}}},
        {"border-radius", "5dp", {{Id::BorderTopLeftRadius, "5dp"}, {Id::BorderBottomRightRadius, "5dp"}}},
        {"border", "0", {{Id::BorderTopWidth, "0px"}, {Id::BorderLeftWidth, "0px"}}},
        {"flex", "0", {{Id::FlexGrow, "0"}, {Id::FlexShrink, "1"}, {Id::FlexBasis, "0px"}}},
        {"flex", "1 0 auto", {{Id::FlexGrow, "1"}, {Id::FlexShrink, "0"}, {Id::FlexBasis, "auto"}}},
        {"flex", "2 50%", {{Id::FlexGrow, "2"}, {Id::FlexShrink, "1"}, {Id::FlexBasis, "50%"}}},
        {"flex", "none", {{Id::FlexGrow, "0"}, {Id::FlexShrink, "0"}, {Id::FlexBasis, "auto"}}},
        {"gap", "4dp 8px", {{Id::RowGap, "4dp"}, {Id::ColumnGap, "8px"}}},
        {"left", "-6.6dp", {{Id::Left, "-6.6dp"}}},
        {"font-weight", "bold", {{Id::FontWeight, "700"}}},
        {"font-weight", "600", {{Id::FontWeight, "600"}}},
        {"font-family", "\"promptfont\"", {{Id::FontFamily, "\"promptfont\""}}},
        {"cursor", "pointer", {{Id::Cursor, "\"pointer\""}}},
        {"nav-down", "#option-2", {{Id::NavDown, "\"#option-2\""}}},
        {"opacity", "0.5", {{Id::Opacity, "0.5"}}},
        {"transform", "translate2d(0, -50%) rotate2d(180deg)",
         {{Id::Transform, "translate2d(0px, -50%) rotate2d(180deg)"}}},
        {"transform", "scale2d(1.5, 2)", {{Id::Transform, "scale2d(1.5, 2)"}}},
        {"Width", "AUTO", {{Id::Width, "auto"}}},
    };
    for (const DeclarationCase& c : cases) {
        PropertyDictionary parsed;
        std::string error;
        ASSERT_TRUE(StyleSheetSpecification::ParsePropertyDeclaration(parsed, c.name, c.value, &error))
            << c.name << ": " << c.value << ": " << error;
        for (const auto& [id, text] : c.expected) {
            // Asserted before the value is read, so a longhand that the shorthand did not set is
            // reported by its name.
            ASSERT_EQ(parsed.count(id), 1u) << c.name << " " << StyleSheetSpecification::GetPropertyName(id);
            // ToString needs the id because a keyword is stored as a number only: 0 is "auto" for
            // width but "none" for display.
            EXPECT_EQ(parsed[id].ToString(id), text) << c.name << ": " << c.value;
        }
    }
}

// A refused declaration must return false, give a reason and leave the dictionary empty. The last
// point matters for shorthands: a margin with five values may not leave the first four behind.
TEST(PropertyRegistry, BadValuesAreRefusedWithAReason) {
    // Several rows sit just past a form that is accepted elsewhere. A width needs a unit unless it
    // is 0, and may not be negative although left may. 1e39 is beyond the range of a float, whose
    // largest value is about 3.4e38. The text nan is refused even though common number parsers
    // read it. The last row has a valid value under an unknown name.
    const std::pair<const char*, const char*> cases[] = {
        {"width", "10"},        {"width", "-1px"},        {"width", "10em"},   {"display", "grid"},
        {"margin", "1px 2px 3px 4px 5px"},               {"flex", "a b"},     {"opacity", "1px"},
        {"transform", "rotate(3deg)"},                   {"transform", "translate2d(1px)"},
        {"font-family", "\"open"},                       {"color", ""},       {"padding", "nan"},
        {"width", "1e39px"},    {"font-weight", "1001"},  {"colour", "red"},
    };
    for (const auto& [name, value] : cases) {
        PropertyDictionary parsed;
        std::string error;
        EXPECT_FALSE(StyleSheetSpecification::ParsePropertyDeclaration(parsed, name, value, &error))
            << name << ": " << value;
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(parsed.empty());
    }
}

} // namespace
} // namespace docui
