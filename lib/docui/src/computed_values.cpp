/*
 * Turns an element's cascade into typed values: ComputeValues resets the output to defaults, then
 * for each property tries the element's own declaration, the matched sheet property and, if the
 * property is inherited, the parent's computed field. Resolver checks and converts one
 * declaration; a false result means the field was left untouched, so the next source can be tried.
 * Lengths in dp become pixels here, while percentages stay percentages, except for font size. A
 * parent must be computed before its children, and border colours are settled last because they
 * fall back to the final text colour.
 */
#include "style_internal.h"

#include <docui/property_registry.h>

#include <algorithm>
#include <cmath>

namespace docui {

namespace detail {
namespace {
using Id = PropertyId;

// Holds what conversion needs besides the property itself: dp_ratio scales dp lengths, and parent
// (null without one) supplies the base for a relative font size. Inheritance does not go through
// this member; ComputeValues passes the parent to Inherit itself.
struct Resolver {
    float dp_ratio;
    const ComputedValues* parent;

    // A keyword index within [0, count), or -1.
    static int Keyword(const Property& p, int count) {
        if (p.unit != Unit::Keyword) return -1;
        // The -1 fallback makes a value that has no integer form fail the range test below instead
        // of passing as keyword 0.
        const int index = p.value.Get<int>(-1);
        return index >= 0 && index < count ? index : -1;
    }

    static bool Finite(float v) { return std::isfinite(v); }

    // A length in pixels or percent; auto_keyword allows keyword 0 as auto.
    bool Length(const Property& p, Style::Length& out, bool allow_percent = true, bool auto_keyword = false) const {
        const float v = p.value.Get<float>(0);
        // Infinity and NaN are refused before they can reach layout arithmetic. Keywords skip the
        // test because their value is an index, not a measure.
        if (p.unit != Unit::Keyword && !Finite(v)) return false;
        switch (p.unit) {
        case Unit::Px:
        case Unit::Number: out = Style::Length::Px(v); return true;
        // The only place the density ratio enters: 10dp at a ratio of 1.5 becomes 15 pixels. A
        // ratio change therefore needs the values computed again.
        case Unit::Dp: out = Style::Length::Px(v * dp_ratio); return true;
        case Unit::Percent:
            if (!allow_percent) return false;
            out = Style::Length::Percent(v);
            return true;
        case Unit::Keyword:
            if (!auto_keyword || p.value.Get<int>(-1) != 0) return false;
            out = Style::Length::MakeAuto();
            return true;
        default: return false;
        }
    }

    bool Pixels(const Property& p, float& out) const {
        Style::Length length;
        // Percentages are refused here, and auto too through the default argument, so length.value
        // is sure to be a plain pixel count.
        if (!Length(p, length, false)) return false;
        out = length.value;
        return true;
    }

    static bool Number(const Property& p, float& out) {
        // Pixels pass with their figure unchanged, but dp is refused, since a plain number has no
        // density to scale by.
        if (p.unit != Unit::Number && p.unit != Unit::Px) return false;
        const float v = p.value.Get<float>(0);
        if (!Finite(v)) return false;
        out = v;
        return true;
    }

    static bool Colour(const Property& p, Colourb& out) {
        // Both the unit and the stored type are checked because Get would otherwise answer a
        // mismatch with its fallback, opaque black, and hide the failure.
        if (p.unit != Unit::Colour || p.value.GetType() != Variant::Type::Colour) return false;
        out = p.value.Get<Colourb>();
        return true;
    }

    static bool String(const Property& p, std::string& out) {
        if (p.unit != Unit::String) return false;
        out = p.value.Get<std::string>();
        return true;
    }

    // Casts the keyword index straight to E, so the enumerators must stand in the same order as
    // the property's keyword list, counting from 0. The count bounds the index: with 3, indices 0
    // to 2 are accepted and 3 fails.
    template <typename E> static bool Enum(const Property& p, E& out, int count) {
        const int index = Keyword(p, count);
        if (index < 0) return false;
        out = static_cast<E>(index);
        return true;
    }

    // Takes two forms: keyword 0 is none and keyword 1 is auto, while a string is kept as selector
    // text without being looked up here.
    static bool Nav(const Property& p, Style::NavTarget& out) {
        if (p.unit == Unit::Keyword) {
            const int index = Keyword(p, 2);
            if (index < 0) return false;
            out = {index == 0 ? Style::NavTarget::Type::None : Style::NavTarget::Type::Auto, {}};
            return true;
        }
        if (p.unit == Unit::String) {
            out = {Style::NavTarget::Type::Selector, p.value.Get<std::string>()};
            return true;
        }
        return false;
    }

    // Applies p to the field of id; false when p does not fit, so that the next source is tried.
    bool Apply(ComputedValues& v, Id id, const Property& p) const {
        using namespace Style;
        switch (id) {
        // The literal counts here and below must grow with their keyword lists. With 14, indices 0
        // to 13 pass; a fifteenth keyword would be refused and the cascade would move on to the
        // next source.
        case Id::Display: return Enum(p, v.display, 14);
        case Id::Position: return Enum(p, v.position, 3);
        case Id::Visibility: return Enum(p, v.visibility, 2);
        case Id::Left: return Length(p, v.left, true, true);
        case Id::Top: return Length(p, v.top, true, true);
        case Id::Right: return Length(p, v.right, true, true);
        case Id::Bottom: return Length(p, v.bottom, true, true);
        case Id::Width: return Length(p, v.width, true, true);
        case Id::Height: return Length(p, v.height, true, true);
        case Id::MinWidth: return Length(p, v.min_width, true, true);
        case Id::MaxWidth: return Length(p, v.max_width);
        case Id::MinHeight: return Length(p, v.min_height, true, true);
        case Id::MaxHeight: return Length(p, v.max_height);
        case Id::MarginTop: return Length(p, v.margin_top, true, true);
        case Id::MarginRight: return Length(p, v.margin_right, true, true);
        case Id::MarginBottom: return Length(p, v.margin_bottom, true, true);
        case Id::MarginLeft: return Length(p, v.margin_left, true, true);
        case Id::PaddingTop: return Length(p, v.padding_top);
        case Id::PaddingRight: return Length(p, v.padding_right);
        case Id::PaddingBottom: return Length(p, v.padding_bottom);
        case Id::PaddingLeft: return Length(p, v.padding_left);
        case Id::BorderTopWidth: return Pixels(p, v.border_top_width);
        case Id::BorderRightWidth: return Pixels(p, v.border_right_width);
        case Id::BorderBottomWidth: return Pixels(p, v.border_bottom_width);
        case Id::BorderLeftWidth: return Pixels(p, v.border_left_width);
        case Id::BorderTopColor: return Colour(p, v.border_top_color);
        case Id::BorderRightColor: return Colour(p, v.border_right_color);
        case Id::BorderBottomColor: return Colour(p, v.border_bottom_color);
        case Id::BorderLeftColor: return Colour(p, v.border_left_color);
        case Id::BorderTopLeftRadius: return Length(p, v.border_top_left_radius);
        case Id::BorderTopRightRadius: return Length(p, v.border_top_right_radius);
        case Id::BorderBottomRightRadius: return Length(p, v.border_bottom_right_radius);
        case Id::BorderBottomLeftRadius: return Length(p, v.border_bottom_left_radius);
        case Id::BoxSizing: return Enum(p, v.box_sizing, 2);
        case Id::BackgroundColor: return Colour(p, v.background_color);
        case Id::Color: return Colour(p, v.color);
        case Id::ImageColor: return Colour(p, v.image_color);
        case Id::Opacity: {
            float o;
            if (!Number(p, o)) return false;
            // Out-of-range opacity is clamped, not refused, so 1.5 counts as 1 and still wins over
            // the sheet's value.
            v.opacity = std::clamp(o, 0.0f, 1.0f);
            return true;
        }
        case Id::Cursor: return String(p, v.cursor);
        case Id::PointerEvents: return Enum(p, v.pointer_events, 2);
        case Id::OverflowX: return Enum(p, v.overflow_x, 4);
        case Id::OverflowY: return Enum(p, v.overflow_y, 4);
        case Id::FlexDirection: return Enum(p, v.flex_direction, 4);
        case Id::JustifyContent: return Enum(p, v.justify_content, 6);
        case Id::AlignItems: return Enum(p, v.align_items, 5);
        case Id::FlexGrow:
        case Id::FlexShrink: {
            float f;
            // A negative factor is refused, unlike an out-of-range opacity, so a lower source or
            // the default applies instead.
            if (!Number(p, f) || f < 0) return false;
            (id == Id::FlexGrow ? v.flex_grow : v.flex_shrink) = f;
            return true;
        }
        case Id::FlexBasis: return Length(p, v.flex_basis, true, true);
        case Id::RowGap: return Length(p, v.row_gap);
        case Id::ColumnGap: return Length(p, v.column_gap);
        case Id::FontFamily: return String(p, v.font_family);
        case Id::FontSize: {
            Style::Length length;
            if (!Length(p, length)) return false;
            // A percentage refers to the parent's size, not the element's own: 150% under a 20
            // pixel parent gives 30. Without a parent the default font size is the base.
            const float parent_size = parent ? parent->font_size : ComputedValues().font_size;
            const float size = length.Resolve(parent_size);
            // Written as a negation so that NaN is refused along with negative sizes.
            if (!(size >= 0)) return false;
            v.font_size = size;
            return true;
        }
        case Id::FontWeight: {
            if (p.unit != Unit::Keyword) return false;
            // The keyword value is the weight itself, not a list index, so Keyword and its count
            // do not apply. The fallback 0 lies outside 1 to 1000 and is refused.
            const int weight = p.value.Get<int>(0);
            if (weight < 1 || weight > 1000) return false;
            v.font_weight = weight;
            return true;
        }
        case Id::FontStyle: return Enum(p, v.font_style, 2);
        case Id::LetterSpacing: return Pixels(p, v.letter_spacing);
        case Id::LineHeight: {
            Style::Length length;
            if (!Length(p, length, false)) return false;
            v.line_height = length;
            return true;
        }
        case Id::TextAlign: return Enum(p, v.text_align, 4);
        case Id::WhiteSpace: return Enum(p, v.white_space, 5);
        case Id::TextTransform: return Enum(p, v.text_transform, 4);
        case Id::OverflowWrap: return Enum(p, v.overflow_wrap, 3);
        case Id::TextOverflow: return Enum(p, v.text_overflow, 2);
        case Id::Drag: return Enum(p, v.drag, 5);
        case Id::TabIndex: return Enum(p, v.tab_index, 2);
        case Id::Focus: return Enum(p, v.focus, 2);
        case Id::NavUp: return Nav(p, v.nav_up);
        case Id::NavRight: return Nav(p, v.nav_right);
        case Id::NavDown: return Nav(p, v.nav_down);
        case Id::NavLeft: return Nav(p, v.nav_left);
        case Id::Transform: {
            if (p.unit != Unit::Transform) return false;
            TransformPtr transform = p.value.Get<TransformPtr>();
            // An empty list is stored as null, the same as no transform, so users of the field
            // need only a null test. It still returns true, which lets a local empty transform
            // override one from the sheet.
            v.transform = transform && !transform->primitives.empty() ? transform : nullptr;
            return true;
        }
        default: return false;
        }
    }

    // Copies the inherited field of id from the parent.
    static void Inherit(ComputedValues& v, Id id, const ComputedValues& from) {
        // A property marked inherited in the registry needs a case here. Without one the field
        // keeps its default, although ComputeValues counts it as done.
        switch (id) {
        case Id::Visibility: v.visibility = from.visibility; break;
        case Id::Color: v.color = from.color; break;
        case Id::Cursor: v.cursor = from.cursor; break;
        case Id::FontFamily: v.font_family = from.font_family; break;
        // Copies the resolved pixels, so a percentage is not applied twice: 200% of 16 gives the
        // parent 32, and the child inherits 32, not 64.
        case Id::FontSize: v.font_size = from.font_size; break;
        case Id::FontWeight: v.font_weight = from.font_weight; break;
        case Id::FontStyle: v.font_style = from.font_style; break;
        case Id::LetterSpacing: v.letter_spacing = from.letter_spacing; break;
        case Id::LineHeight: v.line_height = from.line_height; break;
        case Id::TextAlign: v.text_align = from.text_align; break;
        case Id::WhiteSpace: v.white_space = from.white_space; break;
        case Id::TextTransform: v.text_transform = from.text_transform; break;
        case Id::OverflowWrap: v.overflow_wrap = from.overflow_wrap; break;
        default: break;
        }
    }
};
} // namespace

// The out object must not be the parent, since it is reset before the parent is read. Both parent
// and sheet may be null, which leaves out that source.
void ComputeValues(ComputedValues& out, const ComputedValues* parent, const PropertyDictionary& local,
                   const Property* const sheet[kNumPropertyIds], float dp_ratio) {
    out = ComputedValues();
    const Resolver resolver{dp_ratio, parent};
    bool border_colour_set[4] = {false, false, false, false};
    // Starts at 1 to skip index 0. The ids after it need a registry definition, because the
    // inheritance test dereferences GetProperty's result directly.
    for (size_t i = 1; i < kNumPropertyIds; ++i) {
        const Id id = static_cast<Id>(i);
        bool done = false;
        // An entry of unknown unit counts as absent. One that does not fit falls through as well:
        // a local font weight of 1200 over a sheet weight of 700 computes to 700.
        if (auto it = local.find(id); it != local.end() && it->second.unit != Unit::Unknown)
            done = resolver.Apply(out, id, it->second);
        if (!done && sheet && sheet[i]) done = resolver.Apply(out, id, *sheet[i]);
        if (!done && parent && StyleSheetSpecification::GetProperty(id)->inherited) {
            Resolver::Inherit(out, id, *parent);
            done = true;
        }
        // Relies on the four border colour ids being consecutive in the order top, right, bottom,
        // left, matching the pointer array below; left lands in slot 3.
        if (done && id >= Id::BorderTopColor && id <= Id::BorderLeftColor)
            border_colour_set[i - static_cast<size_t>(Id::BorderTopColor)] = true;
    }
    // Border colours that nothing sets follow the element's own colour.
    Colourb* border_colours[4] = {&out.border_top_color, &out.border_right_color, &out.border_bottom_color,
                                  &out.border_left_color};
    // Runs after the loop because only then is the element's colour final, whether declared,
    // inherited or default. A border colour that was set is kept even if it equals the default.
    for (int i = 0; i < 4; ++i)
        if (!border_colour_set[i]) *border_colours[i] = out.color;
}

} // namespace detail
} // namespace docui
