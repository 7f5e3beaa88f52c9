/*
 * Checks which docui properties the Style setters store, and what the theme's colour and
 * typography lookups return. Most setter checks are table rows: a lambda runs on a new Style made
 * with kNoResource, then one property id is looked up in what was stored. Expected keyword indices
 * are plain numbers in the first table, and a later test ties the enum values to docui's own
 * keyword lists. The theme tests call free functions and need no Style.
 */
#include "velkorui/style.h"

#include <docui/property_registry.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace velkorui {
namespace {

using Id = docui::PropertyId;
using docui::Property;

Property keyword(int index) { return Property(index, docui::Unit::Keyword); }

// Gives null when no transform was stored. The test calls it again after a setter, so it holds
// whether the setter edits the stored transform or replaces it.
docui::TransformPtr transform_of(const Style& style) {
    auto it = style.get_properties().find(Id::Transform);
    return it == style.get_properties().end() ? nullptr : it->second.value.Get<docui::TransformPtr>();
}

// Setters differ on values outside their enum, and the rows pin each choice. Position, visibility,
// cursor, font style, pointer events and flex direction store nothing; tab index and justify
// content fall back to keyword 0, and display to 1, which is block.
TEST(Style, SettersStoreWhatTheyName) {
    struct Case {
        const char* what;
        std::function<void(Style&)> set;
        Id id;
        std::optional<Property> expected; // nullopt: nothing stored
    };
    // A theme alpha of 300 keeps its low 8 bits, 300 - 256 = 44, while leaving the alpha out keeps
    // the theme colour's own 229. Font weight 0x102BC keeps 0x2BC = 700. A second hide() must not
    // save the hidden state as the display to return to, so Flex (5) survives two hides.
    const Case cases[] = {
        {"dp length", [](Style& s) { s.set_left(10, Unit::Dp); }, Id::Left, Property(10.0f, docui::Unit::Dp)},
        {"unknown unit", [](Style& s) { s.set_left(10, Unit(7)); }, Id::Left, Property(10.0f, docui::Unit::Unknown)},
        {"display above 13", [](Style& s) { s.set_display(Display(20)); }, Id::Display, keyword(1)},
        {"display 20 shown again", [](Style& s) { s.set_display(Display(20)); s.hide(); s.show(); }, Id::Display,
         keyword(1)},
        {"hide of a hidden style keeps the display before the first hide",
         [](Style& s) { s.set_display(Display::Flex); s.hide(); s.hide(); s.show(); }, Id::Display, keyword(5)},
        {"hide", [](Style& s) { s.set_display(Display::Flex); s.hide(); }, Id::Display, keyword(0)},
        {"position 5", [](Style& s) { s.set_position(Position(5)); }, Id::Position, std::nullopt},
        {"visibility 2", [](Style& s) { s.set_visibility(Visibility(2)); }, Id::Visibility, std::nullopt},
        {"cursor 2", [](Style& s) { s.set_cursor(Cursor(2)); }, Id::Cursor, std::nullopt},
        {"font style 2", [](Style& s) { s.set_font_style(FontStyle(2)); }, Id::FontStyle, std::nullopt},
        {"pointer events 2", [](Style& s) { s.set_pointer_events(PointerEvents(2)); }, Id::PointerEvents,
         std::nullopt},
        {"flex direction 4", [](Style& s) { s.set_flex_direction(FlexDirection(4)); }, Id::FlexDirection,
         std::nullopt},
        {"tab index 2", [](Style& s) { s.set_tab_index(TabIndex(2)); }, Id::TabIndex, keyword(0)},
        {"justify above 5", [](Style& s) { s.set_justify_content(JustifyContent(9)); }, Id::JustifyContent,
         keyword(0)},
        {"theme alpha 300", [](Style& s) { s.set_background_color(ThemeColor::ModalOverlay, 300); },
         Id::BackgroundColor, Property(Color{0x02, 0x07, 0x12, 44}, docui::Unit::Colour)},
        {"theme alpha -1", [](Style& s) { s.set_background_color(ThemeColor::ModalOverlay); }, Id::BackgroundColor,
         Property(Color{0x02, 0x07, 0x12, 229}, docui::Unit::Colour)},
        {"font weight low 16 bits", [](Style& s) { s.set_font_weight(0x102BC); }, Id::FontWeight, keyword(700)},
        {"cursor pointer", [](Style& s) { s.set_cursor(Cursor::Pointer); }, Id::Cursor,
         Property("pointer", docui::Unit::String)},
        {"margin auto", [](Style& s) { s.set_margin_auto(); }, Id::MarginLeft, keyword(0)},
        {"typography size in dp", [](Style& s) { s.set_typography(Typography::Caption); }, Id::FontSize,
         Property(18.0f, docui::Unit::Dp)},
        {"remove of an id not stored", [](Style& s) { s.remove_property(Id::Width); }, Id::Width, std::nullopt},
    };
    for (const Case& c : cases) {
        // A new Style for each row, so a property stored by one row can't satisfy the lookup of
        // the next.
        Style style(kNoResource);
        c.set(style);
        auto it = style.get_properties().find(c.id);
        if (!c.expected) {
            EXPECT_EQ(it, style.get_properties().end()) << c.what;
        } else {
            // The lines below dereference the iterator, so end() has to stop the test here; later
            // rows then don't run.
            ASSERT_NE(it, style.get_properties().end()) << c.what;
            EXPECT_EQ(it->second, *c.expected) << c.what;
            EXPECT_EQ(it->second.specificity, -1) << c.what;
        }
    }
}

TEST(Style, DisplayOfANewStyleIsBlockAndAStyleNeverHiddenShowsAsBlock) {
    Style style(kNoResource);
    EXPECT_EQ(style.get_display(), Display::Block);
    style.show();
    EXPECT_EQ(style.get_properties().at(Id::Display), keyword(1));
    // Stored past set_display(), as a string. get_display() wants a number, so it reports None
    // here, not Flex.
    style.set_property(Id::Display, Property("flex", docui::Unit::String));
    EXPECT_EQ(style.get_display(), Display::None) << "a value that is no number";
}

// One Transform property holds a list of primitives, and a setter replaces the entry of its own
// kind. Position in the list matters because primitives apply in order: turning before a move
// differs from turning after it.
TEST(Style, TransformPrimitivesAreReplacedInPlaceByKind) {
    using Type = docui::TransformPrimitive::Type;
    Style style(kNoResource);
    style.set_translate_2D(0, -50, Unit::Percent);
    style.set_rotation(180);
    docui::TransformPtr t = transform_of(style);
    ASSERT_EQ(t->primitives.size(), 2u);
    EXPECT_EQ(t->primitives[0].type, Type::Translate2d);
    EXPECT_EQ(t->primitives[0].values[1], -50);
    EXPECT_EQ(t->primitives[0].units[1], docui::Unit::Percent);
    EXPECT_EQ(t->primitives[1].type, Type::Rotate2d);
    EXPECT_EQ(t->primitives[1].values[0], 180);

    // Zero is stored like any other angle. Were the entry removed, the size would be 1; were it
    // appended again, 3.
    style.set_rotation(0);
    t = transform_of(style);
    ASSERT_EQ(t->primitives.size(), 2u);
    EXPECT_EQ(t->primitives[0].type, Type::Translate2d);
    EXPECT_EQ(t->primitives[1].type, Type::Rotate2d);
    EXPECT_EQ(t->primitives[1].values[0], 0);
}

// Ties each enum value to the index docui gives the keyword, looked up by name: Display(5) must
// store docui's index of "flex". If either side is reordered, the rows that moved fail here.
TEST(Style, KeywordEnumsFollowDocuiKeywordLists) {
    struct Case {
        Id id;
        std::function<void(Style&, uint32_t)> set;
        std::vector<const char*> keywords; // in the enum's order
    };
    // Cursor has no row since its setter stores a string. The last rows drive setters that take no
    // enum: v chooses between nav_none and nav_auto, and the two auto setters ignore it and list
    // one keyword.
    const Case cases[] = {
        {Id::Visibility, [](Style& s, uint32_t v) { s.set_visibility(Visibility(v)); }, {"visible", "hidden"}},
        {Id::Position, [](Style& s, uint32_t v) { s.set_position(Position(v)); }, {"absolute", "relative"}},
        {Id::Display, [](Style& s, uint32_t v) { s.set_display(Display(v)); },
         {"none", "block", "inline", "inline-block", "flow-root", "flex", "inline-flex", "table", "inline-table",
          "table-row", "table-row-group", "table-column", "table-column-group", "table-cell"}},
        {Id::JustifyContent, [](Style& s, uint32_t v) { s.set_justify_content(JustifyContent(v)); },
         {"flex-start", "flex-end", "center", "space-between", "space-around", "space-evenly"}},
        {Id::FlexDirection, [](Style& s, uint32_t v) { s.set_flex_direction(FlexDirection(v)); },
         {"row", "column", "row-reverse", "column-reverse"}},
        {Id::AlignItems, [](Style& s, uint32_t v) { s.set_align_items(AlignItems(v)); },
         {"flex-start", "flex-end", "center", "baseline", "stretch"}},
        {Id::OverflowY, [](Style& s, uint32_t v) { s.set_overflow(Overflow(v)); },
         {"visible", "hidden", "auto", "scroll"}},
        {Id::FontStyle, [](Style& s, uint32_t v) { s.set_font_style(FontStyle(v)); }, {"normal", "italic"}},
        {Id::TextAlign, [](Style& s, uint32_t v) { s.set_text_align(TextAlign(v)); },
         {"left", "right", "center", "justify"}},
        {Id::WhiteSpace, [](Style& s, uint32_t v) { s.set_white_space(WhiteSpace(v)); },
         {"normal", "pre", "nowrap", "pre-wrap", "pre-line"}},
        {Id::TextTransform, [](Style& s, uint32_t v) { s.set_text_transform(TextTransform(v)); },
         {"none", "capitalize", "uppercase", "lowercase"}},
        {Id::Drag, [](Style& s, uint32_t v) { s.set_drag(Drag(v)); }, {"none", "drag", "drag-drop", "block", "clone"}},
        {Id::TabIndex, [](Style& s, uint32_t v) { s.set_tab_index(TabIndex(v)); }, {"none", "auto"}},
        {Id::PointerEvents, [](Style& s, uint32_t v) { s.set_pointer_events(PointerEvents(v)); }, {"none", "auto"}},
        {Id::NavUp, [](Style& s, uint32_t v) { v ? s.set_nav_auto(NavDirection::Up) : s.set_nav_none(NavDirection::Up); },
         {"none", "auto"}},
        {Id::Width, [](Style& s, uint32_t) { s.set_width_auto(); }, {"auto"}},
        {Id::FlexBasis, [](Style& s, uint32_t) { s.set_flex_basis_auto(); }, {"auto"}},
    };
    for (const Case& c : cases) {
        const std::string& name = docui::StyleSheetSpecification::GetPropertyName(c.id);
        for (uint32_t v = 0; v < c.keywords.size(); ++v) {
            Style style(kNoResource);
            c.set(style, v);
            const int index = docui::StyleSheetSpecification::GetKeywordIndex(c.id, c.keywords[v]);
            ASSERT_GE(index, 0) << name << " " << c.keywords[v];
            // at() throws if the setter stored nothing, which googletest reports as a failure.
            EXPECT_EQ(style.get_properties().at(c.id), keyword(index)) << name << " " << c.keywords[v];
        }
    }
}

// The period is in milliseconds, the time in nanoseconds. With a period of 750, half way (375 ms)
// gives Secondary and both ends give SecondaryL. 750'999'999 ns is cut to 750 ms, which is phase 0
// again.
TEST(Theme, PulseRunsFromSecondaryLToSecondaryAndBack) {
    // Red is widened before the shift because a byte promotes to int, where 0xFF << 24 doesn't
    // fit.
    auto rgba = [](Color c) { return uint32_t(c.red) << 24 | c.green << 16 | c.blue << 8 | c.alpha; };
    EXPECT_EQ(rgba(get_pulse_color(750, 0)), 0xFFD794FFu);
    EXPECT_EQ(rgba(get_pulse_color(750, 375'000'000)), 0xF79E08FFu);
    EXPECT_EQ(rgba(get_pulse_color(750, 750'000'000)), 0xFFD794FFu);
    EXPECT_EQ(rgba(get_pulse_color(750, 750'999'999)), 0xFFD794FFu) << "whole milliseconds";
}

TEST(Theme, LerpIsExactAtTheEndsAndSaturates) {
    const Color from{0, 100, 200, 255}, to{255, 0, 100, 0};
    EXPECT_EQ(lerp_color(from, to, 0), from);
    EXPECT_EQ(lerp_color(from, to, 1), to);
    // Halves are cut, not rounded: 0 + 255 * 0.5 = 127.5 becomes 127.
    EXPECT_EQ(lerp_color(from, to, 0.5f), (Color{127, 50, 150, 127}));
    // The factor isn't clamped but the channels are: red 0 + 2 * 255 = 510 gives 255, green 100 -
    // 2 * 100 = -100 gives 0.
    EXPECT_EQ(lerp_color(from, to, 2), (Color{255, 0, 0, 0}));
}

// Player8 is read through both the name and the colour lookup, so a row lost from one table alone
// shows up here.
TEST(Theme, TablesHoldTheirRows) {
    EXPECT_STREQ(get_theme_color_name(ThemeColor::Background1), "Background1");
    EXPECT_STREQ(get_theme_color_name(ThemeColor::Player8), "Player8");
    EXPECT_EQ(get_theme_color(ThemeColor::Player8), (Color{0xFF, 0xBA, 0x76, 0xFF}));
    EXPECT_EQ(get_theme_color(ThemeColor::Transparent), (Color{0, 0, 0, 0}));
    EXPECT_EQ(get_typography(Typography::Heading1).letter_spacing, 4.76f);
    EXPECT_EQ(get_typography(Typography::Body).weight, 400u);
}

} // namespace
} // namespace velkorui
