#pragma once
#include <docui/property.h>
#include <docui/types.h>

#include <string>

namespace docui {

/// Keyword enums: each value is the keyword's index in its property's keyword list. Mods pass
/// these numbers, so the order is fixed.
namespace Style {
enum class Display : uint8_t { None, Block, Inline, InlineBlock, FlowRoot, Flex, InlineFlex, Table, InlineTable,
                               TableRow, TableRowGroup, TableColumn, TableColumnGroup, TableCell };
enum class Position : uint8_t { Static, Relative, Absolute };
enum class Visibility : uint8_t { Visible, Hidden };
enum class BoxSizing : uint8_t { ContentBox, BorderBox };
enum class PointerEvents : uint8_t { None, Auto };
enum class Overflow : uint8_t { Visible, Hidden, Auto, Scroll };
enum class FlexDirection : uint8_t { Row, RowReverse, Column, ColumnReverse };
enum class JustifyContent : uint8_t { FlexStart, FlexEnd, Center, SpaceBetween, SpaceAround, SpaceEvenly };
enum class AlignItems : uint8_t { FlexStart, FlexEnd, Center, Baseline, Stretch };
enum class FontStyle : uint8_t { Normal, Italic };
enum class TextAlign : uint8_t { Left, Right, Center, Justify };
enum class WhiteSpace : uint8_t { Normal, Pre, Nowrap, PreWrap, PreLine };
enum class TextTransform : uint8_t { None, Capitalize, Uppercase, Lowercase };
/// break-word and anywhere break a word that fits no line; only anywhere lets the breaks narrow
/// the min-content width.
enum class OverflowWrap : uint8_t { Normal, BreakWord, Anywhere };
/// Ellipsis ends a line that overflows a box that clips it with "…".
enum class TextOverflow : uint8_t { Clip, Ellipsis };
enum class Drag : uint8_t { None, Drag, DragDrop, Block, Clone };
enum class TabIndex : uint8_t { None, Auto };
enum class Focus : uint8_t { None, Auto };

/// A computed length. Lengths are in pixels (dp already multiplied by the dp ratio); percentages
/// are resolved by layout against their reference length.
struct Length {
    enum class Type : uint8_t {
        Auto,       ///< "auto"; for line-height: normal (1.2 times the font size)
        None,       ///< no limit (max-width, max-height)
        Pixels,
        Percentage
    };
    Type type = Type::Pixels;
    float value = 0;

    static constexpr Length Px(float v) { return {Type::Pixels, v}; }
    static constexpr Length Percent(float v) { return {Type::Percentage, v}; }
    static constexpr Length MakeAuto() { return {Type::Auto, 0}; }
    static constexpr Length MakeNone() { return {Type::None, 0}; }
    /// Pixels for a reference length of base (percentages), or fallback for auto and none.
    float Resolve(float base, float fallback = 0) const {
        switch (type) {
        case Type::Pixels: return value;
        case Type::Percentage: return base * value / 100.0f;
        default: return fallback;
        }
    }
    friend bool operator==(const Length&, const Length&) = default;
};

/// nav-up/right/down/left: none, auto, or a target ("#id" or a selector).
struct NavTarget {
    enum class Type : uint8_t { None, Auto, Selector };
    Type type = Type::None;
    std::string selector;
    friend bool operator==(const NavTarget&, const NavTarget&) = default;
};
} // namespace Style

/// The values of every property for one element after the cascade, inheritance and defaults.
struct ComputedValues {
    Style::Display display = Style::Display::Inline;
    Style::Position position = Style::Position::Static;
    Style::Visibility visibility = Style::Visibility::Visible;
    Style::Length left = Style::Length::MakeAuto(), top = Style::Length::MakeAuto(),
                  right = Style::Length::MakeAuto(), bottom = Style::Length::MakeAuto();
    Style::Length width = Style::Length::MakeAuto(), height = Style::Length::MakeAuto();
    /// auto (the default): 0, except for flex items (the automatic minimum of the layout).
    Style::Length min_width = Style::Length::MakeAuto(), max_width = Style::Length::MakeNone(),
                  min_height = Style::Length::MakeAuto(), max_height = Style::Length::MakeNone();
    Style::Length margin_top, margin_right, margin_bottom, margin_left;
    Style::Length padding_top, padding_right, padding_bottom, padding_left;
    float border_top_width = 0, border_right_width = 0, border_bottom_width = 0, border_left_width = 0;
    /// Border colours default to the element's own colour.
    Colourb border_top_color, border_right_color, border_bottom_color, border_left_color;
    Style::Length border_top_left_radius, border_top_right_radius, border_bottom_right_radius,
        border_bottom_left_radius;
    Style::BoxSizing box_sizing = Style::BoxSizing::ContentBox;
    Colourb background_color{0, 0, 0, 0};
    Colourb color{0, 0, 0, 255};
    Colourb image_color{255, 255, 255, 255};
    float opacity = 1;
    std::string cursor;
    Style::PointerEvents pointer_events = Style::PointerEvents::Auto;
    Style::Overflow overflow_x = Style::Overflow::Visible, overflow_y = Style::Overflow::Visible;
    Style::FlexDirection flex_direction = Style::FlexDirection::Row;
    Style::JustifyContent justify_content = Style::JustifyContent::FlexStart;
    Style::AlignItems align_items = Style::AlignItems::Stretch;
    float flex_grow = 0, flex_shrink = 1;
    Style::Length flex_basis = Style::Length::MakeAuto();
    Style::Length row_gap, column_gap;
    std::string font_family;
    float font_size = 16;
    int font_weight = 400;
    Style::FontStyle font_style = Style::FontStyle::Normal;
    float letter_spacing = 0;
    Style::Length line_height = Style::Length::MakeAuto();
    Style::TextAlign text_align = Style::TextAlign::Left;
    Style::WhiteSpace white_space = Style::WhiteSpace::Normal;
    Style::TextTransform text_transform = Style::TextTransform::None;
    Style::OverflowWrap overflow_wrap = Style::OverflowWrap::Normal;
    Style::TextOverflow text_overflow = Style::TextOverflow::Clip;
    Style::Drag drag = Style::Drag::None;
    Style::TabIndex tab_index = Style::TabIndex::None;
    Style::Focus focus = Style::Focus::Auto;
    Style::NavTarget nav_up, nav_right, nav_down, nav_left;
    /// Null for none. Translations in dp are converted to px.
    TransformPtr transform;
};

} // namespace docui
