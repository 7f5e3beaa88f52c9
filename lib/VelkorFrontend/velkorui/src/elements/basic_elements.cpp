/*
 * Builds the plain text, picture and push-button elements of the UI. A label turns its style into
 * a typography, while a button makes its own focus ring and label as children and holds separate
 * style objects for hover, focus and disabled. Setting a button's style rewrites the colours of
 * those objects, and the events it receives switch them on and off by name. Clicks run the
 * registered callbacks only while the button is enabled.
 */
#include "velkorui/basic_elements.h"

#include "velkorui/containers.h"

#include "interactive.h"

#include <iterator>
#include <optional>

namespace velkorui {

namespace {

constexpr float kBorder = theme::border_width;

std::optional<Typography> label_typography(LabelStyle style) {
    switch (style) {
    case LabelStyle::Small: return Typography::Caption;
    case LabelStyle::Normal: return Typography::Body;
    case LabelStyle::Large: return Typography::LabelMedium;
    case LabelStyle::Huge: return Typography::Heading3;
    }
    // Reached by a value that matches no case; the constructor then sets no typography.
    return std::nullopt;
}

struct ButtonFamily {
    ThemeColor color;
    bool basic;
};

// Indexed by the numeric value of ButtonStyle, so the rows must stay in the order of that enum;
// the assertion below checks only their number.
constexpr ButtonFamily kButtonFamilies[] = {
    {ThemeColor::Primary, false}, {ThemeColor::Secondary, false}, {ThemeColor::Elevated, false},
    {ThemeColor::Success, false}, {ThemeColor::Warning, false},   {ThemeColor::Danger, false},
    {ThemeColor::Elevated, true},
};
static_assert(std::size(kButtonFamilies) == static_cast<size_t>(ButtonStyle::Count));

/// Border and background alphas of one state.
struct Alphas {
    int border, background;
    // Integer division rounds down: {204, 13} becomes {51, 3}, and {255, 77} becomes {63, 19}.
    Alphas quarter() const { return {border / 4, background / 4}; }
};

void colour(Style& style, ThemeColor color, Alphas alphas) {
    style.set_border_color(color, alphas.border);
    style.set_background_color(color, alphas.background);
}

} // namespace

Label::Label(ResourceId id, Element* parent, LabelStyle style) : Element(id, parent, 0, "div", true) {
    if (const std::optional<Typography> typography = label_typography(style)) set_typography(*typography);
}

Label::Label(ResourceId id, Element* parent, const std::string& text, LabelStyle style) : Label(id, parent, style) {
    set_text(text);
}

Label::Label(ResourceId id, Element* parent, const std::string& text, Typography typography)
    : Element(id, parent, 0, "div", true) {
    set_typography(typography);
    set_text(text);
}

Svg::Svg(ResourceId id, Element* parent, std::string_view src) : Element(id, parent, 0, "svg") { set_src(src); }

Image::Image(ResourceId id, Element* parent, std::string_view src) : Element(id, parent, 0, "img") { set_src(src); }

Button::Button(ResourceId id, Element* parent, const std::string& text, ButtonStyle style, uint32_t size)
    : Element(id, parent,
              event_mask(EventType::Click) | event_mask(EventType::Focus) | event_mask(EventType::Hover) |
                  event_mask(EventType::Enable),
              "button"),
      style_(style), size_(size) {
    enable_focus();
    set_display(Display::Flex);
    set_position(Position::Relative);
    set_flex_direction(FlexDirection::Row);
    set_align_items(AlignItems::Center);
    set_justify_content(JustifyContent::Center);
    const bool small = size == 32 || size == 48;
    // Sizes 32 and 48 start from 12, others from 24; two border widths are taken off, as they are
    // from the height.
    const float padding = (small ? 12.0f : 24.0f) - 2 * kBorder;
    set_padding_left(padding, Unit::Dp);
    set_padding_right(padding, Unit::Dp);
    const float height = static_cast<float>(size) - 2 * kBorder;
    set_width_auto();
    set_height(height, Unit::Dp);
    set_min_height(height, Unit::Dp);
    set_max_height(height, Unit::Dp);
    set_border_width(kBorder, Unit::Dp);
    set_border_radius(theme::border_radius_medium, Unit::Dp);

    const ContextId context = get_current_context();
    context.create_element<FocusBorder>(this, true)->set_border_radius(4 * kBorder + 12, Unit::Dp);
    // Size 48 gets the Body typography through Normal, 32 gets Caption through Small, and other
    // sizes get LabelMedium through Large.
    const LabelStyle label_style = size == 48 ? LabelStyle::Normal : size == 32 ? LabelStyle::Small : LabelStyle::Large;
    label_ = context.create_element<Label>(this, text, label_style);

    set_cursor(Cursor::Pointer);
    set_color(ThemeColor::Text);
    set_tab_index(TabIndex::Auto);
    hover_style_.set_color(ThemeColor::Text);
    focus_style_.set_color(ThemeColor::Text);
    disabled_style_.set_color(ThemeColor::TextDim, 128);
    hover_disabled_style_.set_color(ThemeColor::Text, 128);
    set_style(style);
}

// Can be called again later to recolour the button. A value of Count or above is stored but leaves
// the colours as they were, since the table has no row for it.
void Button::set_style(ButtonStyle style) {
    style_ = style;
    if (style >= ButtonStyle::Count) return;
    const ButtonFamily family = kButtonFamilies[static_cast<size_t>(style)];
    // For Primary the border and background alphas are 204/13 at rest, 255/77 lit, 51/3 disabled
    // and 63/19 disabled under the pointer. Elevated lights its background to 26 instead, and its
    // basic form goes from 0/0 to 26/26.
    const int hover_background = family.color == ThemeColor::Elevated ? 26 : 77;
    const Alphas resting = family.basic ? Alphas{0, 0} : Alphas{204, 13};
    const Alphas hover{family.basic ? hover_background : 255, hover_background};
    colour(*this, family.color, resting);
    colour(hover_style_, family.color, hover);
    colour(focus_style_, family.color, hover);
    colour(disabled_style_, family.color, resting.quarter());
    colour(hover_disabled_style_, family.color, hover.quarter());
    // The pointers are handed over once. Later calls recolour the same objects; without the flag,
    // each call would add them to the element again.
    if (!state_styles_added_) {
        state_styles_added_ = true;
        add_style(&hover_style_, "hover");
        add_style(&focus_style_, "focus");
        add_style(&disabled_style_, "disabled");
        add_style(&hover_disabled_style_, {"hover", "disabled"});
    }
}

void Button::add_pressed_callback(std::function<void()> callback) { pressed_callbacks_.push_back(std::move(callback)); }

void Button::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Click:
        // A click on a disabled button is dropped here, before the callbacks.
        if (is_enabled()) detail::run_callbacks(pressed_callbacks_);
        break;
    case EventType::Focus: set_style_enabled("focus", std::get<EventFocus>(event.data).active); break;
    case EventType::Hover: detail::follow_hover(*this, std::get<EventHover>(event.data)); break;
    case EventType::Enable: detail::follow_enable(*this, std::get<EventEnable>(event.data)); break;
    default: break;
    }
}

void Button::set_text(std::string_view text) { label_->set_text(text); }

} // namespace velkorui
