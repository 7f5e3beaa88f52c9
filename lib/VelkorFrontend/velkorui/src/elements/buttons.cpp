/*
 * Builds the round, icon and pill buttons on one shared base, and a separate button that shows an
 * input binding and can record a new one. The base constructor sets up the shape, focus ring and
 * state colours, then the derived constructors add their icon and text as later children. Events
 * switch the named state styles and light or dim the icon. The binding button also animates
 * itself: while it is focused or recording, each update changes the picture and queues the next
 * one.
 */
#include "velkorui/buttons.h"

#include "velkorui/containers.h"

#include "interactive.h"

#include <cmath>
#include <iterator>

namespace velkorui {

namespace {

constexpr float kBorder = theme::border_width;
constexpr uint32_t kFocusPulsePeriodMs = 750;
// Update is not part of the mask; BindingButton asks for each update with queue_update.
constexpr uint32_t kButtonEvents = event_mask(EventType::Click) | event_mask(EventType::Focus) |
                                   event_mask(EventType::Hover) | event_mask(EventType::Enable);

/// Resting and lit (hover, focus) border and background alphas of a colour family.
struct FamilyAlphas {
    int base_border, base_background, state_border, state_background;
};

int alpha_of(ThemeColor color) { return get_theme_color(color).alpha; }

// With elevated_from_theme, the Elevated family takes its alphas from the theme's own colours, so
// a theme change in those alphas shows the next time the colours are set. Other families use the
// fixed figures below.
FamilyAlphas family_alphas(ThemeColor family, bool basic, bool elevated_from_theme) {
    if (elevated_from_theme && family == ThemeColor::Elevated) {
        const int lit = alpha_of(ThemeColor::Elevated);
        // The basic form is invisible at rest and, when lit, uses the same Elevated alpha for
        // border and background.
        if (basic) return {0, 0, lit, lit};
        return {alpha_of(ThemeColor::ElevatedBorder), alpha_of(ThemeColor::ElevatedSoft),
                alpha_of(ThemeColor::ElevatedBorderHard), lit};
    }
    if (basic) return {0, 0, 77, 77};
    return {204, 13, 255, 77};
}

struct Family {
    ThemeColor color;
    bool basic;
};

// Both tables are indexed by the value of ButtonStyle, so their rows must follow the order of that
// enum; the assertions check only the number of rows.
constexpr Family kIconFamilies[] = {
    {ThemeColor::Primary, false}, {ThemeColor::Secondary, false}, {ThemeColor::Elevated, false},
    {ThemeColor::Success, false}, {ThemeColor::Warning, false},   {ThemeColor::Danger, false},
    {ThemeColor::Elevated, true},
};
static_assert(std::size(kIconFamilies) == static_cast<size_t>(ButtonStyle::Count));

// Differs from the icon table in the third and last rows, which use Text in place of Elevated. A
// pill styled from this table therefore gets the fixed alphas, not those of the theme.
constexpr Family kPillFamilies[] = {
    {ThemeColor::Primary, false}, {ThemeColor::Secondary, false}, {ThemeColor::Text, false},
    {ThemeColor::Success, false}, {ThemeColor::Warning, false},   {ThemeColor::Danger, false},
    {ThemeColor::Text, true},
};
static_assert(std::size(kPillFamilies) == static_cast<size_t>(ButtonStyle::Count));

/// The icon lit (Text) or dim (TextDim); nothing without an icon.
void light_icon(Svg* icon, bool lit) {
    // The null check matters for a pill made without an icon path, which still receives focus,
    // hover and enable events.
    if (icon != nullptr) icon->set_image_color(lit ? ThemeColor::Text : ThemeColor::TextDim);
}

} // namespace

// Runs before the derived constructors create their children, so the focus ring is the first
// child. The elevated flag picks both the colour table and the source of the alphas; ring_radius
// belongs to the ring, not to the button.
RoundButton::RoundButton(ResourceId id, Element* parent, ButtonStyle style, int size, bool elevated,
                         float ring_radius)
    : Element(id, parent, kButtonEvents, "button"), style_(style), size_(size), elevated_(elevated) {
    enable_focus();
    const float e = static_cast<float>(size) - 2 * kBorder;
    set_display(Display::Flex);
    // The focus ring is placed against the button itself, not against some positioned ancestor.
    set_position(Position::Relative);
    set_align_items(AlignItems::Center);
    set_justify_content(JustifyContent::Center);
    set_height(e, Unit::Dp);
    set_min_height(e, Unit::Dp);
    set_max_height(e, Unit::Dp);
    set_border_width(kBorder, Unit::Dp);
    // Half the height gives fully rounded ends, and a circle when the width is the same.
    set_border_radius(e / 2, Unit::Dp);
    // Replaced by set_style at the end of the constructor, except for a style of Count or above,
    // which sets no colours.
    set_border_color(ThemeColor::Transparent);
    set_cursor(Cursor::Pointer);
    set_color(ThemeColor::TextDim);
    set_tab_index(TabIndex::Auto);
    set_opacity(1);
    hover_style_.set_color(ThemeColor::Text);
    focus_style_.set_color(ThemeColor::Text);
    disabled_style_.set_color(ThemeColor::TextDim);
    disabled_style_.set_cursor(Cursor::None);
    disabled_style_.set_opacity(0.5f);
    hover_disabled_style_.set_color(ThemeColor::TextDim);
    get_current_context().create_element<FocusBorder>(this, true)->set_border_radius(ring_radius, Unit::Dp);
    set_style(style);
}

void RoundButton::add_pressed_callback(std::function<void()> callback) {
    pressed_callbacks_.push_back(std::move(callback));
}

void RoundButton::set_style(ButtonStyle style) {
    style_ = style;
    if (style >= ButtonStyle::Count) return;
    const Family family = (elevated_ ? kIconFamilies : kPillFamilies)[static_cast<size_t>(style)];
    set_colors(family.color, family.basic);
}

// Hover and focus share the same lit colours. The two disabled styles get no border or background
// here, so they carry only what the constructor gave them.
void RoundButton::set_colors(ThemeColor family, bool basic) {
    const FamilyAlphas a = family_alphas(family, basic, elevated_);
    set_border_color(family, a.base_border);
    set_background_color(family, a.base_background);
    for (Style* lit : {&hover_style_, &focus_style_}) {
        lit->set_border_color(family, a.state_border);
        lit->set_background_color(family, a.state_background);
    }
    // Registered once: set_style may run many times.
    if (state_styles_added_) return;
    state_styles_added_ = true;
    add_style(&hover_style_, "hover");
    add_style(&focus_style_, "focus");
    add_style(&disabled_style_, "disabled");
    add_style(&hover_disabled_style_, {"hover", "disabled"});
}

void RoundButton::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Click:
        if (is_enabled()) detail::run_callbacks(pressed_callbacks_);
        break;
    case EventType::Focus: {
        const bool active = std::get<EventFocus>(event.data).active;
        set_style_enabled("focus", active);
        light_icon(icon_, active);
        break;
    }
    case EventType::Hover:
        detail::follow_hover(*this, std::get<EventHover>(event.data));
        // Reads back the style state that follow_hover left, so the icon agrees with the button
        // rather than with the raw event.
        light_icon(icon_, is_style_enabled("hover"));
        break;
    case EventType::Enable:
        detail::follow_enable(*this, std::get<EventEnable>(event.data));
        // The icon goes dim whether the button was enabled or disabled, until a later focus or
        // hover event lights it.
        light_icon(icon_, false);
        break;
    default: break;
    }
}

// Fixes the width to the same value as the height, which makes the button a circle.
IconButton::IconButton(ResourceId id, Element* parent, std::string svg_path, ButtonStyle style, int size)
    : RoundButton(id, parent, style, size, true, static_cast<float>(size) + 4 * kBorder) {
    const float e = static_cast<float>(size) - 2 * kBorder;
    set_width(e, Unit::Dp);
    set_min_width(e, Unit::Dp);
    set_max_width(e, Unit::Dp);
    // Size 20 gets an icon of 16, 32 gets 24, 72 gets 40, and other sizes, such as 56, get 32.
    const float icon_size = size == 20 ? 16 : size == 72 ? 40 : size == 32 ? 24 : 32;
    icon_ = get_current_context().create_element<Svg>(this, svg_path);
    icon_->set_width(icon_size, Unit::Dp);
    icon_->set_image_color(ThemeColor::TextDim);
}

// The ring radius is the button's own corner radius plus four border widths, so the ring's curve
// follows the rounded ends.
PillButton::PillButton(ResourceId id, Element* parent, std::string text, std::string svg_path, ButtonStyle style,
                       int size)
    : RoundButton(id, parent, style, size, false, (static_cast<float>(size) - 2 * kBorder) / 2 + 4 * kBorder) {
    // The minimum width equals the height, so short content cannot make the pill narrower than a
    // circle; longer text widens it.
    set_min_width(static_cast<float>(size) - 2 * kBorder, Unit::Dp);
    set_width_auto();
    const float padding = size == 32 ? 6 : size == 20 ? 2 : 16;
    set_padding_left(padding, Unit::Dp);
    set_padding_right(padding, Unit::Dp);
    const ContextId context = get_current_context();
    // An empty path makes no icon and an empty text makes no label, so either pointer may stay
    // null.
    if (!svg_path.empty()) {
        icon_ = context.create_element<Svg>(this, svg_path);
        icon_->set_height(size == 20 ? 16 : size == 72 ? 40 : size == 32 ? 12 : 32, Unit::Dp);
        icon_->set_image_color(ThemeColor::TextDim);
    }
    if (!text.empty()) {
        label_ = context.create_element<Label>(this, text, LabelStyle::Large);
        // The gap is needed only between an icon and the text; without an icon it would push the
        // label off centre.
        if (icon_ != nullptr) label_->set_margin_left(8, Unit::Dp);
    }
}

// Stands apart from RoundButton, with its own fixed colours. The glyph, the question icon and the
// recording overlay are all created here and stay for the life of the button; later calls only
// show or hide them.
BindingButton::BindingButton(ResourceId id, Element* parent, std::string binding_text)
    : Element(id, parent, kButtonEvents, "button"), binding_text_(std::move(binding_text)) {
    enable_focus();
    set_display(Display::Flex);
    set_position(Position::Relative);
    set_flex(1, 1, 100, Unit::Percent);
    set_align_items(AlignItems::Center);
    set_justify_content(JustifyContent::Center);
    set_width(100, Unit::Percent);
    set_height(56 - 2 * kBorder, Unit::Dp);
    set_padding(8, Unit::Dp);
    set_border_width(kBorder, Unit::Dp);
    set_border_radius(theme::border_radius_small, Unit::Dp);
    set_border_color(ThemeColor::ElevatedSoft);
    set_background_color(ThemeColor::ElevatedSoft);
    set_color(ThemeColor::TextDim);
    set_cursor(Cursor::Pointer);

    hover_style_.set_border_color(ThemeColor::ElevatedBorder);
    hover_style_.set_background_color(ThemeColor::Elevated);
    hover_style_.set_color(ThemeColor::Text);
    focus_style_.set_border_color(ThemeColor::ElevatedBorderHard);
    focus_style_.set_background_color(ThemeColor::Elevated);
    focus_style_.set_color(ThemeColor::TextActive);
    disabled_style_.set_color(ThemeColor::TextDim);
    disabled_style_.set_opacity(0.5f);
    disabled_style_.set_cursor(Cursor::None);
    add_style(&hover_style_, "hover");
    add_style(&focus_style_, "focus");
    add_style(&disabled_style_, "disabled");

    const ContextId context = get_current_context();
    glyph_ = context.create_element<Element>(this, 0u, std::string("div"), true);
    glyph_->set_position(Position::Absolute);
    // Top and left at 50% put the glyph's corner in the middle of the button; the translation then
    // moves it back by half its own size, which centres it. The question icon and the ring holder
    // use the same arrangement.
    glyph_->set_top(50, Unit::Percent);
    glyph_->set_left(50, Unit::Percent);
    glyph_->set_translate_2D(-50, -50, Unit::Percent);
    glyph_->set_font_family("promptfont");
    glyph_->set_font_size(32, Unit::Dp);
    glyph_->set_font_style(FontStyle::Normal);
    glyph_->set_font_weight(400);
    glyph_->set_line_height(32, Unit::Dp);
    glyph_->set_opacity(1);

    unknown_icon_ = context.create_element<Svg>(this, "icons/Question.svg");
    unknown_icon_->set_position(Position::Absolute);
    unknown_icon_->set_width(32, Unit::Dp);
    unknown_icon_->set_height(32, Unit::Dp);
    unknown_icon_->set_top(50, Unit::Percent);
    unknown_icon_->set_left(50, Unit::Percent);
    unknown_icon_->set_translate_2D(-50, -50, Unit::Percent);

    // Must come after the glyph and the question icon exist, since set_binding uses both without a
    // check. The argument is the member itself, and assigning a string to itself leaves it
    // unchanged.
    set_binding(binding_text_);

    recording_overlay_ = context.create_element<Element>(this, 0u, std::string("div"));
    recording_overlay_->set_display(Display::Flex);
    recording_overlay_->set_position(Position::Absolute);
    recording_overlay_->set_inset(0, Unit::Dp);
    recording_overlay_->set_align_items(AlignItems::Center);
    recording_overlay_->set_justify_content(JustifyContent::Center);
    // Hidden by opacity until set_recording shows it.
    recording_overlay_->set_opacity(0);
    recording_dot_ = context.create_element<Element>(recording_overlay_, 0u, std::string("div"));
    recording_dot_->set_width(24, Unit::Dp);
    recording_dot_->set_height(24, Unit::Dp);
    recording_dot_->set_border_radius(12, Unit::Dp);
    recording_dot_->set_background_color(ThemeColor::Danger);
    // A sibling of the dot, not its parent, so the dot's pulsing scale leaves the ring at its full
    // size.
    ring_holder_ = context.create_element<Element>(recording_overlay_, 0u, std::string("div"));
    ring_holder_->set_position(Position::Absolute);
    ring_holder_->set_top(50, Unit::Percent);
    ring_holder_->set_left(50, Unit::Percent);
    ring_holder_->set_width(36, Unit::Dp);
    ring_holder_->set_height(36, Unit::Dp);
    ring_holder_->set_translate_2D(-50, -50, Unit::Percent);
    ring_ = context.create_element<Svg>(ring_holder_, "icons/RecordBorder.svg");
    ring_->set_width(36, Unit::Dp);
    ring_->set_height(36, Unit::Dp);
    ring_->set_image_color(ThemeColor::Danger);
}

// Only the exact text "UNKNOWN" selects the question icon; other text, even empty text, goes to
// the glyph and is drawn in the prompt font.
void BindingButton::set_binding(const std::string& text) {
    binding_text_ = text;
    const bool unknown = text == "UNKNOWN";
    glyph_->set_text(unknown ? std::string_view() : std::string_view(text));
    glyph_->set_display(unknown ? Display::None : Display::Block);
    unknown_icon_->set_display(unknown ? Display::Block : Display::None);
}

// Works through opacity and leaves the display property to set_binding, so a binding set during
// recording is already the right one to appear when recording ends. Only the start queues an
// update; the update handler keeps the animation going from there.
void BindingButton::set_recording(bool recording) {
    recording_ = recording;
    glyph_->set_opacity(recording ? 0 : 1);
    unknown_icon_->set_opacity(recording ? 0 : 1);
    recording_overlay_->set_opacity(recording ? 1 : 0);
    if (recording) queue_update();
}

void BindingButton::add_pressed_callback(std::function<void()> callback) {
    pressed_callbacks_.push_back(std::move(callback));
}

void BindingButton::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Click:
        if (is_enabled()) {
            detail::run_callbacks(pressed_callbacks_);
            // Runs after the callbacks and flips the flag as they left it, so a callback that
            // calls set_recording itself has its choice reversed here.
            set_recording(!recording_);
        }
        break;
    case EventType::Focus: {
        const bool active = std::get<EventFocus>(event.data).active;
        set_style_enabled("focus", active);
        if (active) queue_update();
        break;
    }
    case EventType::Hover: detail::follow_hover(*this, std::get<EventHover>(event.data)); break;
    case EventType::Enable: detail::follow_enable(*this, std::get<EventEnable>(event.data)); break;
    // Each update queues the next only while recording or focus lasts, so the animation ends by
    // itself one update after both have stopped.
    case EventType::Update: {
        bool again = false;
        if (recording_) {
            again = true;
            const double t = static_cast<double>(ui_time_ns() / 1'000'000);
            // The scale swings around 0.85 by 0.075 with a period of 1500 ms: at t = 375 the sine
            // is about 1 and the scale 0.925, at t = 1125 it is about 0.775.
            const float s = static_cast<float>(std::sin(t / 1500.0 * 2 * 3.14159) * 0.15 * 0.5 - 0.15 + 1);
            recording_dot_->set_scale_2D(s, s);
        }
        if (is_style_enabled("focus")) {
            again = true;
            const Color pulse = get_pulse_color(kFocusPulsePeriodMs);
            // Overwrites the text and border colours the constructor gave the focus style, so
            // those show only until the first update after focus. The style object is edited in
            // place, and apply_styles brings the new colours to the element.
            focus_style_.set_color(pulse);
            focus_style_.set_border_color(pulse);
            apply_styles();
        }
        // One queued update a frame, whether the dot, the pulse or both need it.
        if (again) queue_update();
        break;
    }
    default: break;
    }
}

} // namespace velkorui
