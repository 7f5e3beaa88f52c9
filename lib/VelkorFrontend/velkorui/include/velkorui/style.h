#pragma once
#include "velkorui/theme.h"
#include "velkorui/ui_context.h"

#include <docui/property.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace velkorui {

class Element;

/// Unit of every length set by code; other values give docui's unknown unit (not set).
enum class Unit : uint32_t { Px = 0, Dp = 1, Percent = 2 };

// Keyword enums: each value is its keyword's index in docui's list unless noted. Mods pass these
// numbers, so the values are fixed.
enum class Visibility : uint32_t { Visible, Hidden };
/// Not keyword indices: Absolute is keyword 2, Relative keyword 1.
enum class Position : uint32_t { Absolute, Relative };
enum class Display : uint32_t { None, Block, Inline, InlineBlock, FlowRoot, Flex, InlineFlex, Table, InlineTable,
                                TableRow, TableRowGroup, TableColumn, TableColumnGroup, TableCell };
enum class JustifyContent : uint32_t { FlexStart, FlexEnd, Center, SpaceBetween, SpaceAround, SpaceEvenly };
/// Not keyword indices: Column is keyword 2, RowReverse keyword 1.
enum class FlexDirection : uint32_t { Row, Column, RowReverse, ColumnReverse };
enum class AlignItems : uint32_t { FlexStart, FlexEnd, Center, Baseline, Stretch };
enum class Overflow : uint32_t { Visible, Hidden, Auto, Scroll };
enum class TextAlign : uint32_t { Left, Right, Center, Justify };
enum class WhiteSpace : uint32_t { Normal, Pre, Nowrap, PreWrap, PreLine };
enum class TextTransform : uint32_t { None, Capitalize, Uppercase, Lowercase };
enum class OverflowWrap : uint32_t { Normal, BreakWord, Anywhere };
enum class TextOverflow : uint32_t { Clip, Ellipsis };
enum class Drag : uint32_t { None, Drag, DragDrop, Block, Clone };
enum class TabIndex : uint32_t { None, Auto };
/// The cursor strings "" and "pointer".
enum class Cursor : uint32_t { None, Pointer };
enum class PointerEvents : uint32_t { None, Auto };
enum class NavDirection : uint32_t { Up, Right, Down, Left };

/// The property store under every element: docui properties by id, one typed setter per
/// property the program sets. An Element writes each one through to its docui element.
class Style {
public:
    using PropertyMap = std::map<docui::PropertyId, docui::Property>;

    explicit Style(ResourceId id);
    virtual ~Style() = default;
    Style(const Style&) = delete;
    Style& operator=(const Style&) = delete;

    /// Inserts the property, or replaces the stored one of the same id.
    virtual void set_property(docui::PropertyId id, const docui::Property& property);
    /// Erases the property of that id, if any.
    virtual void remove_property(docui::PropertyId id);
    virtual void set_nav_auto(NavDirection direction);
    virtual void set_nav_none(NavDirection direction);
    /// "#" followed by the target's id.
    virtual void set_nav(NavDirection direction, Element* target);
    virtual void set_nav_manual(NavDirection direction, const std::string& selector);
    virtual bool is_element() const { return false; }

    const PropertyMap& get_properties() const { return properties_; }
    ResourceId get_resource_id() const { return resource_id_; }
    void set_resource_id(ResourceId id) { resource_id_ = id; }

    void set_visibility(Visibility visibility);
    void set_position(Position position);
    void set_left(float value, Unit unit = Unit::Px);
    void set_top(float value, Unit unit = Unit::Px);
    void set_right(float value, Unit unit = Unit::Px);
    void set_bottom(float value, Unit unit = Unit::Px);
    /// The same length on top, left, right and bottom.
    void set_inset(float value, Unit unit = Unit::Px);
    void set_width(float value, Unit unit = Unit::Px);
    void set_height(float value, Unit unit = Unit::Px);
    void set_width_auto();
    void set_height_auto();
    void set_min_width(float value, Unit unit = Unit::Px);
    void set_max_width(float value, Unit unit = Unit::Px);
    void set_min_height(float value, Unit unit = Unit::Px);
    void set_max_height(float value, Unit unit = Unit::Px);
    void set_padding(float value, Unit unit = Unit::Px);
    void set_padding_left(float value, Unit unit = Unit::Px);
    void set_padding_top(float value, Unit unit = Unit::Px);
    void set_padding_right(float value, Unit unit = Unit::Px);
    void set_padding_bottom(float value, Unit unit = Unit::Px);
    void set_margin(float value, Unit unit = Unit::Px);
    void set_margin_left(float value, Unit unit = Unit::Px);
    void set_margin_top(float value, Unit unit = Unit::Px);
    void set_margin_right(float value, Unit unit = Unit::Px);
    void set_margin_bottom(float value, Unit unit = Unit::Px);
    void set_margin_auto();
    void set_margin_left_auto();
    void set_margin_top_auto();
    void set_margin_right_auto();
    void set_margin_bottom_auto();
    void set_border_width(float value, Unit unit = Unit::Px);
    void set_border_left_width(float value, Unit unit = Unit::Px);
    void set_border_top_width(float value, Unit unit = Unit::Px);
    void set_border_right_width(float value, Unit unit = Unit::Px);
    void set_border_bottom_width(float value, Unit unit = Unit::Px);
    void set_border_radius(float value, Unit unit = Unit::Px);
    void set_border_top_left_radius(float value, Unit unit = Unit::Px);
    void set_border_top_right_radius(float value, Unit unit = Unit::Px);
    void set_border_bottom_left_radius(float value, Unit unit = Unit::Px);
    void set_border_bottom_right_radius(float value, Unit unit = Unit::Px);
    /// Theme overloads: the row's colour with its own alpha at -1, else the low 8 bits of alpha.
    void set_background_color(const Color& color);
    void set_background_color(ThemeColor color, int alpha = -1);
    void set_border_color(const Color& color);
    void set_border_color(ThemeColor color, int alpha = -1);
    void set_border_left_color(const Color& color);
    void set_border_left_color(ThemeColor color, int alpha = -1);
    void set_border_top_color(const Color& color);
    void set_border_top_color(ThemeColor color, int alpha = -1);
    void set_border_bottom_color(const Color& color);
    void set_border_bottom_color(ThemeColor color, int alpha = -1);
    void set_border_right_color(const Color& color);
    void set_color(const Color& color);
    void set_color(ThemeColor color, int alpha = -1);
    void set_image_color(ThemeColor color, int alpha = -1);
    void set_opacity(float opacity);
    void set_cursor(Cursor cursor);
    /// Values above 13 give Block; any value but None becomes the display that show() restores.
    void set_display(Display display);
    void set_justify_content(JustifyContent justify);
    void set_flex_grow(float grow);
    void set_flex_shrink(float shrink);
    void set_flex_basis(float value, Unit unit = Unit::Px);
    void set_flex_basis_auto();
    void set_flex(float grow, float shrink);
    void set_flex(float grow, float shrink, float basis, Unit unit = Unit::Px);
    void set_flex_direction(FlexDirection direction);
    void set_align_items(AlignItems align);
    void set_overflow(Overflow overflow);
    void set_overflow_x(Overflow overflow);
    void set_overflow_y(Overflow overflow);
    void set_gap(float value, Unit unit = Unit::Px);
    void set_row_gap(float value, Unit unit = Unit::Px);
    void set_column_gap(float value, Unit unit = Unit::Px);
    void set_font_size(float value, Unit unit = Unit::Px);
    void set_letter_spacing(float value, Unit unit = Unit::Px);
    void set_line_height(float value, Unit unit = Unit::Px);
    void set_font_style(FontStyle style);
    /// The weight itself as the keyword (low 16 bits): 400 normal, 700 bold.
    void set_font_weight(uint32_t weight);
    void set_font_family(std::string_view family);
    /// Size, letter spacing and line height in dp, weight and style of the preset.
    void set_typography(Typography typography);
    void set_text_align(TextAlign align);
    void set_white_space(WhiteSpace white_space);
    void set_text_transform(TextTransform transform);
    void set_overflow_wrap(OverflowWrap wrap);
    void set_text_overflow(TextOverflow overflow);
    void set_drag(Drag drag);
    /// Auto gives auto, every other value none.
    void set_tab_index(TabIndex tab_index);
    void set_tab_index_auto();
    void set_tab_index_none();
    void set_focusable(bool focusable);
    void set_pointer_events(PointerEvents pointer_events);
    /// Transform setters replace a primitive of the same kind in place, else append one.
    void set_translate_2D(float x, float y, Unit unit = Unit::Px);
    void set_scale_2D(float x, float y);
    void set_rotation(float degrees);

    /// The stored display: Block when none is stored, None when it is no number.
    Display get_display() const;
    /// Remembers the current display and sets none; a style already at none keeps what it remembered.
    void hide();
    void show();

private:
    void set_length(docui::PropertyId id, float value, Unit unit);
    void set_keyword(docui::PropertyId id, int keyword);
    void set_colour(docui::PropertyId id, const Color& color);
    void add_transform(const docui::TransformPrimitive& primitive);

    PropertyMap properties_;
    Display remembered_display_ = Display::Block;
    ResourceId resource_id_;
};

} // namespace velkorui
