/*
 * Turns typed style calls into docui properties, held in a map with one value per property id. The
 * setters convert units, colours and enum values and then write through set_property, so a later
 * call on the same id replaces the earlier one, whichever setter made it. Shorthands such as
 * set_margin write the same ids as the single-side setters, which makes call order matter.
 * Transforms are merged into one list instead, and hide and show work together through
 * remembered_display_.
 */
#include "velkorui/style.h"

#include "velkorui/element.h"

#include <initializer_list>
#include <memory>

namespace velkorui {

namespace {

using Id = docui::PropertyId;

// A value outside the enum ends up as Unknown. With no default case, compilers can warn when a new
// Unit is not handled here.
docui::Unit to_docui_unit(Unit unit) {
    switch (unit) {
    case Unit::Px: return docui::Unit::Px;
    case Unit::Dp: return docui::Unit::Dp;
    case Unit::Percent: return docui::Unit::Percent;
    }
    return docui::Unit::Unknown;
}

// Indexed by the numeric value of NavDirection, so the entries must stay in the order of that
// enum.
constexpr Id kNavProperties[] = {Id::NavUp, Id::NavRight, Id::NavDown, Id::NavLeft};
constexpr Id kMargins[] = {Id::MarginTop, Id::MarginRight, Id::MarginBottom, Id::MarginLeft};
// Used below for width, height, margins and flex basis, which are otherwise stored as lengths.
constexpr int kKeywordAuto = 0; // of the lengths with an auto keyword
constexpr int kNavNone = 0, kNavAuto = 1;
constexpr int kTabIndexNone = 0, kTabIndexAuto = 1;

// An alpha of -1 keeps the theme's own alpha. Other values replace it with their low byte: 128
// stays 128, while 300 becomes 44.
Color theme_color(ThemeColor color, int alpha) {
    Color c = get_theme_color(color);
    if (alpha != -1) c.alpha = static_cast<uint8_t>(alpha & 0xFF);
    return c;
}

} // namespace

Style::Style(ResourceId id) : resource_id_(id) {}

void Style::set_property(docui::PropertyId id, const docui::Property& property) { properties_[id] = property; }

// Erasing an id that is not set does nothing. Removing Display leaves remembered_display_ as it
// was, so show can still bring that display back.
void Style::remove_property(docui::PropertyId id) { properties_.erase(id); }

void Style::set_nav_auto(NavDirection direction) {
    set_keyword(kNavProperties[static_cast<uint32_t>(direction)], kNavAuto);
}

// Stores an explicit "none" for the direction, which differs from removing the property.
void Style::set_nav_none(NavDirection direction) {
    set_keyword(kNavProperties[static_cast<uint32_t>(direction)], kNavNone);
}

// The target must exist, since its id is read here. The id is copied into a "#id" selector, so a
// later change of the target's id is not followed.
void Style::set_nav(NavDirection direction, Element* target) {
    set_nav_manual(direction, "#" + target->get_id());
}

void Style::set_nav_manual(NavDirection direction, const std::string& selector) {
    set_property(kNavProperties[static_cast<uint32_t>(direction)], docui::Property(selector, docui::Unit::String));
}

void Style::set_length(docui::PropertyId id, float value, Unit unit) {
    set_property(id, docui::Property(value, to_docui_unit(unit)));
}

// Keywords are stored as plain integers that docui reads by property, so the number passed must be
// docui's own for that id.
void Style::set_keyword(docui::PropertyId id, int keyword) {
    set_property(id, docui::Property(keyword, docui::Unit::Keyword));
}

void Style::set_colour(docui::PropertyId id, const Color& color) {
    set_property(id, docui::Property(color, docui::Unit::Colour));
}

// An out-of-range value is ignored and the earlier visibility stays. Many enum setters below fall
// back to a default keyword instead.
void Style::set_visibility(Visibility visibility) {
    if (visibility > Visibility::Hidden) return;
    set_keyword(Id::Visibility, static_cast<int>(visibility));
}

void Style::set_position(Position position) {
    // Position is translated by name rather than cast, so the numbering of the Position enum does
    // not matter here. Other values leave the property untouched.
    constexpr int kRelative = 1, kAbsolute = 2;
    if (position == Position::Absolute) set_keyword(Id::Position, kAbsolute);
    else if (position == Position::Relative) set_keyword(Id::Position, kRelative);
}

void Style::set_left(float value, Unit unit) { set_length(Id::Left, value, unit); }
void Style::set_top(float value, Unit unit) { set_length(Id::Top, value, unit); }
void Style::set_right(float value, Unit unit) { set_length(Id::Right, value, unit); }
void Style::set_bottom(float value, Unit unit) { set_length(Id::Bottom, value, unit); }

// Writes four separate properties, so one side can still be changed afterwards with set_left and
// its siblings.
void Style::set_inset(float value, Unit unit) {
    for (Id id : {Id::Top, Id::Left, Id::Right, Id::Bottom}) set_length(id, value, unit);
}

void Style::set_width(float value, Unit unit) { set_length(Id::Width, value, unit); }
void Style::set_height(float value, Unit unit) { set_length(Id::Height, value, unit); }
void Style::set_width_auto() { set_keyword(Id::Width, kKeywordAuto); }
void Style::set_height_auto() { set_keyword(Id::Height, kKeywordAuto); }
void Style::set_min_width(float value, Unit unit) { set_length(Id::MinWidth, value, unit); }
void Style::set_max_width(float value, Unit unit) { set_length(Id::MaxWidth, value, unit); }
void Style::set_min_height(float value, Unit unit) { set_length(Id::MinHeight, value, unit); }
void Style::set_max_height(float value, Unit unit) { set_length(Id::MaxHeight, value, unit); }

void Style::set_padding(float value, Unit unit) {
    for (Id id : {Id::PaddingTop, Id::PaddingRight, Id::PaddingBottom, Id::PaddingLeft}) set_length(id, value, unit);
}

void Style::set_padding_left(float value, Unit unit) { set_length(Id::PaddingLeft, value, unit); }
void Style::set_padding_top(float value, Unit unit) { set_length(Id::PaddingTop, value, unit); }
void Style::set_padding_right(float value, Unit unit) { set_length(Id::PaddingRight, value, unit); }
void Style::set_padding_bottom(float value, Unit unit) { set_length(Id::PaddingBottom, value, unit); }

// A single side set later wins: set_margin(8, Unit::Dp) followed by set_margin_left_auto() leaves
// three sides at 8dp and the left one on auto.
void Style::set_margin(float value, Unit unit) {
    for (Id id : kMargins) set_length(id, value, unit);
}

void Style::set_margin_left(float value, Unit unit) { set_length(Id::MarginLeft, value, unit); }
void Style::set_margin_top(float value, Unit unit) { set_length(Id::MarginTop, value, unit); }
void Style::set_margin_right(float value, Unit unit) { set_length(Id::MarginRight, value, unit); }
void Style::set_margin_bottom(float value, Unit unit) { set_length(Id::MarginBottom, value, unit); }

// Replaces any lengths on the four sides, because the keyword is stored under the same ids.
void Style::set_margin_auto() {
    for (Id id : kMargins) set_keyword(id, kKeywordAuto);
}

void Style::set_margin_left_auto() { set_keyword(Id::MarginLeft, kKeywordAuto); }
void Style::set_margin_top_auto() { set_keyword(Id::MarginTop, kKeywordAuto); }
void Style::set_margin_right_auto() { set_keyword(Id::MarginRight, kKeywordAuto); }
void Style::set_margin_bottom_auto() { set_keyword(Id::MarginBottom, kKeywordAuto); }

void Style::set_border_width(float value, Unit unit) {
    for (Id id : {Id::BorderTopWidth, Id::BorderRightWidth, Id::BorderBottomWidth, Id::BorderLeftWidth})
        set_length(id, value, unit);
}

void Style::set_border_left_width(float value, Unit unit) { set_length(Id::BorderLeftWidth, value, unit); }
void Style::set_border_top_width(float value, Unit unit) { set_length(Id::BorderTopWidth, value, unit); }
void Style::set_border_right_width(float value, Unit unit) { set_length(Id::BorderRightWidth, value, unit); }
void Style::set_border_bottom_width(float value, Unit unit) { set_length(Id::BorderBottomWidth, value, unit); }

// Each corner has its own property; the order of the list has no effect, as all four get the same
// value.
void Style::set_border_radius(float value, Unit unit) {
    for (Id id : {Id::BorderTopLeftRadius, Id::BorderTopRightRadius, Id::BorderBottomRightRadius,
                  Id::BorderBottomLeftRadius})
        set_length(id, value, unit);
}

void Style::set_border_top_left_radius(float value, Unit unit) { set_length(Id::BorderTopLeftRadius, value, unit); }
void Style::set_border_top_right_radius(float value, Unit unit) {
    set_length(Id::BorderTopRightRadius, value, unit);
}
void Style::set_border_bottom_left_radius(float value, Unit unit) {
    set_length(Id::BorderBottomLeftRadius, value, unit);
}
void Style::set_border_bottom_right_radius(float value, Unit unit) {
    set_length(Id::BorderBottomRightRadius, value, unit);
}

void Style::set_background_color(const Color& color) { set_colour(Id::BackgroundColor, color); }
// The theme colour is looked up now and stored as a plain colour, so a theme change afterwards
// does not reach this property until the setter runs again. The same holds for the other
// ThemeColor overloads.
void Style::set_background_color(ThemeColor color, int alpha) { set_background_color(theme_color(color, alpha)); }

void Style::set_border_color(const Color& color) {
    for (Id id : {Id::BorderTopColor, Id::BorderRightColor, Id::BorderBottomColor, Id::BorderLeftColor})
        set_colour(id, color);
}
void Style::set_border_color(ThemeColor color, int alpha) { set_border_color(theme_color(color, alpha)); }
void Style::set_border_left_color(const Color& color) { set_colour(Id::BorderLeftColor, color); }
void Style::set_border_left_color(ThemeColor color, int alpha) { set_border_left_color(theme_color(color, alpha)); }
void Style::set_border_top_color(const Color& color) { set_colour(Id::BorderTopColor, color); }
void Style::set_border_top_color(ThemeColor color, int alpha) { set_border_top_color(theme_color(color, alpha)); }
void Style::set_border_bottom_color(const Color& color) { set_colour(Id::BorderBottomColor, color); }
void Style::set_border_bottom_color(ThemeColor color, int alpha) {
    set_border_bottom_color(theme_color(color, alpha));
}
void Style::set_border_right_color(const Color& color) { set_colour(Id::BorderRightColor, color); }
void Style::set_color(const Color& color) { set_colour(Id::Color, color); }
void Style::set_color(ThemeColor color, int alpha) { set_color(theme_color(color, alpha)); }
void Style::set_image_color(ThemeColor color, int alpha) { set_colour(Id::ImageColor, theme_color(color, alpha)); }

// Stored as a unitless number and not clamped here.
void Style::set_opacity(float opacity) { set_property(Id::Opacity, docui::Property(opacity, docui::Unit::Number)); }

// Cursors are stored as strings, not keywords. A value other than None and Pointer keeps the
// earlier cursor.
void Style::set_cursor(Cursor cursor) {
    if (cursor == Cursor::None) set_property(Id::Cursor, docui::Property("", docui::Unit::String));
    else if (cursor == Cursor::Pointer) set_property(Id::Cursor, docui::Property("pointer", docui::Unit::String));
}

void Style::set_display(Display display) {
    // Relies on Display having docui's keyword numbers up to TableCell, since the value is cast
    // and get_display casts it back. Anything above TableCell is stored as Block.
    set_keyword(Id::Display, static_cast<int>(display > Display::TableCell ? Display::Block : display));
    // None is not remembered, so show after set_display(Display::None) returns to the last visible
    // display.
    if (display != Display::None) remembered_display_ = display;
}

// The enum is cast straight to docui's keyword, so the two numberings must agree. Values past the
// last enumerator become FlexStart, which overwrites the earlier setting rather than keeping it.
void Style::set_justify_content(JustifyContent justify) {
    set_keyword(Id::JustifyContent,
                static_cast<int>(justify > JustifyContent::SpaceEvenly ? JustifyContent::FlexStart : justify));
}

void Style::set_flex_grow(float grow) { set_property(Id::FlexGrow, docui::Property(grow, docui::Unit::Number)); }

void Style::set_flex_shrink(float shrink) {
    set_property(Id::FlexShrink, docui::Property(shrink, docui::Unit::Number));
}

void Style::set_flex_basis(float value, Unit unit) { set_length(Id::FlexBasis, value, unit); }
void Style::set_flex_basis_auto() { set_keyword(Id::FlexBasis, kKeywordAuto); }

// Writes the basis as well, so a basis set before this call is lost; the overload with a basis
// takes it as an argument.
void Style::set_flex(float grow, float shrink) {
    set_flex_grow(grow);
    set_flex_shrink(shrink);
    set_flex_basis_auto();
}

void Style::set_flex(float grow, float shrink, float basis, Unit unit) {
    set_flex_grow(grow);
    set_flex_shrink(shrink);
    set_flex_basis(basis, unit);
}

void Style::set_flex_direction(FlexDirection direction) {
    // The enum's order differs from docui's keyword order, so a cast would swap two directions:
    // Column is 1 in the enum but 2 in docui, and RowReverse is 2 but 1.
    constexpr int kKeywords[] = {0, 2, 1, 3}; // row, column, row-reverse, column-reverse
    if (direction > FlexDirection::ColumnReverse) return;
    set_keyword(Id::FlexDirection, kKeywords[static_cast<uint32_t>(direction)]);
}

void Style::set_align_items(AlignItems align) {
    set_keyword(Id::AlignItems, static_cast<int>(align > AlignItems::Stretch ? AlignItems::FlexStart : align));
}

// Both axes are written, so an axis that should differ must be set after this call.
void Style::set_overflow(Overflow overflow) {
    set_overflow_x(overflow);
    set_overflow_y(overflow);
}

void Style::set_overflow_x(Overflow overflow) {
    // An unknown value turns into Visible, separately for each axis.
    set_keyword(Id::OverflowX, static_cast<int>(overflow > Overflow::Scroll ? Overflow::Visible : overflow));
}

void Style::set_overflow_y(Overflow overflow) {
    set_keyword(Id::OverflowY, static_cast<int>(overflow > Overflow::Scroll ? Overflow::Visible : overflow));
}

// Rows and columns have their own properties; there is no combined gap to remove later.
void Style::set_gap(float value, Unit unit) {
    set_row_gap(value, unit);
    set_column_gap(value, unit);
}

void Style::set_row_gap(float value, Unit unit) { set_length(Id::RowGap, value, unit); }
void Style::set_column_gap(float value, Unit unit) { set_length(Id::ColumnGap, value, unit); }
void Style::set_font_size(float value, Unit unit) { set_length(Id::FontSize, value, unit); }
void Style::set_letter_spacing(float value, Unit unit) { set_length(Id::LetterSpacing, value, unit); }
void Style::set_line_height(float value, Unit unit) { set_length(Id::LineHeight, value, unit); }

void Style::set_font_style(FontStyle style) {
    // Unlike the alignment setters, an unknown style leaves the current one in place.
    if (style > FontStyle::Italic) return;
    set_keyword(Id::FontStyle, static_cast<int>(style));
}

// Only the low 16 bits are kept: 700 stays 700, and 65936 becomes 400. The weight travels as a
// keyword number.
void Style::set_font_weight(uint32_t weight) { set_keyword(Id::FontWeight, static_cast<int>(weight & 0xFFFF)); }

// Copies the view into a string of its own, so the caller's buffer need not outlive the call.
void Style::set_font_family(std::string_view family) {
    set_property(Id::FontFamily, docui::Property(std::string(family), docui::Unit::String));
}

// Overwrites size, letter spacing, line height, weight and style together; the font family stays
// as it is. To vary one of the five, set it after the preset.
void Style::set_typography(Typography typography) {
    const TypographyPreset& preset = get_typography(typography);
    set_font_size(preset.size, Unit::Dp);
    set_letter_spacing(preset.letter_spacing, Unit::Dp);
    set_line_height(preset.line_height, Unit::Dp);
    set_font_weight(preset.weight);
    set_font_style(preset.style);
}

void Style::set_text_align(TextAlign align) {
    set_keyword(Id::TextAlign, static_cast<int>(align > TextAlign::Justify ? TextAlign::Left : align));
}

// Values past PreLine fall back to Normal, so bad input resets the property instead of being
// passed on to docui.
void Style::set_white_space(WhiteSpace white_space) {
    set_keyword(Id::WhiteSpace,
                static_cast<int>(white_space > WhiteSpace::PreLine ? WhiteSpace::Normal : white_space));
}

void Style::set_text_transform(TextTransform transform) {
    set_keyword(Id::TextTransform,
                static_cast<int>(transform > TextTransform::Lowercase ? TextTransform::None : transform));
}

void Style::set_overflow_wrap(OverflowWrap wrap) {
    set_keyword(Id::OverflowWrap, static_cast<int>(wrap > OverflowWrap::Anywhere ? OverflowWrap::Normal : wrap));
}

void Style::set_text_overflow(TextOverflow overflow) {
    set_keyword(Id::TextOverflow, static_cast<int>(overflow > TextOverflow::Ellipsis ? TextOverflow::Clip : overflow));
}

// Here the fallback is None, so an unknown value turns dragging off.
void Style::set_drag(Drag drag) { set_keyword(Id::Drag, static_cast<int>(drag > Drag::Clone ? Drag::None : drag)); }

// Everything other than Auto counts as none.
void Style::set_tab_index(TabIndex tab_index) {
    set_keyword(Id::TabIndex, tab_index == TabIndex::Auto ? kTabIndexAuto : kTabIndexNone);
}

void Style::set_tab_index_auto() { set_keyword(Id::TabIndex, kTabIndexAuto); }
void Style::set_tab_index_none() { set_keyword(Id::TabIndex, kTabIndexNone); }

// Writes docui's Focus property, which is separate from the tab index: changing one leaves the
// other alone.
void Style::set_focusable(bool focusable) {
    constexpr int kFocusNone = 0, kFocusAuto = 1;
    set_keyword(Id::Focus, focusable ? kFocusAuto : kFocusNone);
}

void Style::set_pointer_events(PointerEvents pointer_events) {
    if (pointer_events > PointerEvents::Auto) return;
    set_keyword(Id::PointerEvents, static_cast<int>(pointer_events));
}

// One unit applies to both axes. A second call replaces the offset and does not add to it: (10, 0)
// and then (0, 5) ends at (0, 5).
void Style::set_translate_2D(float x, float y, Unit unit) {
    const docui::Unit u = to_docui_unit(unit);
    add_transform({docui::TransformPrimitive::Type::Translate2d, {x, y}, {u, u}});
}

void Style::set_scale_2D(float x, float y) {
    add_transform({docui::TransformPrimitive::Type::Scale2d, {x, y}, {docui::Unit::Number, docui::Unit::Number}});
}

// A rotation uses only the first value; the second slot is filled with 0.
void Style::set_rotation(float degrees) {
    add_transform({docui::TransformPrimitive::Type::Rotate2d, {degrees, 0}, {docui::Unit::Deg, docui::Unit::Number}});
}

// Keeps one entry per kind of transform when built through the setters. A primitive takes the
// place of the old one of its type, since the order of transforms affects the result: translate A,
// scale S, then translate B gives B, S and not S, B.
void Style::add_transform(const docui::TransformPrimitive& primitive) {
    // Builds a new list instead of editing the old one, because a Transform is held by shared
    // pointer and copies of the property may still point to it.
    auto transform = std::make_shared<docui::Transform>();
    auto it = properties_.find(Id::Transform);
    if (it != properties_.end() && it->second.value.GetType() == docui::Variant::Type::Transform) {
        bool replaced = false;
        // The stored pointer can be null; then nothing is copied and the new primitive is appended
        // below.
        if (docui::TransformPtr old = it->second.value.Get<docui::TransformPtr>()) {
            for (const docui::TransformPrimitive& p : old->primitives) {
                if (p.type == primitive.type) {
                    transform->primitives.push_back(primitive);
                    replaced = true;
                } else {
                    transform->primitives.push_back(p);
                }
            }
        }
        if (!replaced) transform->primitives.push_back(primitive);
    } else {
        // There is no transform value to merge with, so the list starts with this primitive alone.
        transform->primitives.push_back(primitive);
    }
    set_property(Id::Transform, docui::Property(docui::TransformPtr(std::move(transform)), docui::Unit::Transform));
}

// Reads the display back from the stored property, so a value written directly through
// set_property counts too.
Display Style::get_display() const {
    auto it = properties_.find(Id::Display);
    // An unset display is treated as Block. Hiding and then showing such a style therefore leaves
    // an explicit Block behind.
    if (it == properties_.end()) return Display::Block;
    // Two fallbacks tell a failed conversion from a stored value.
    const int value = it->second.value.Get<int>(-1);
    // A failed conversion returns the fallback, so the calls give -1 and 0 and differ; a real
    // number comes back the same from both.
    if (value != it->second.value.Get<int>(0)) return Display::None;
    // Only the low byte is looked at, and a byte above TableCell reads as Block. A stored -1, for
    // example, passes the check above, gives 255 here and ends as Block.
    const auto low = static_cast<uint32_t>(value) & 0xFF;
    return low > static_cast<uint32_t>(Display::TableCell) ? Display::Block : static_cast<Display>(low);
}

void Style::hide() {
    const Display current = get_display();
    // A second hide must stop here, or None would replace the remembered display and show could
    // not make the element visible again.
    if (current == Display::None) return;
    // Takes the display from the property map, which also catches one that never went through
    // set_display. A Flex element hidden here comes back as Flex.
    remembered_display_ = current;
    set_keyword(Id::Display, static_cast<int>(Display::None));
}

// Writes the remembered display even when the style is not hidden, so it can replace a display set
// directly through set_property.
void Style::show() { set_display(remembered_display_); }

} // namespace velkorui
