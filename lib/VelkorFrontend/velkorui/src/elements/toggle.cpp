/*
 * Implements an on/off switch with a sliding knob, and a variant with an icon at each end. State
 * changes go through set_checked(), which stores the state, places the knob or starts its slide,
 * runs the callbacks and then switches the "checked" style on frame, outline and knob. Their looks
 * come from style arrays that apply_colors() fills and set_part_states() switches together. The
 * slide is a chain of Update events: animation_step() queues the next one until the knob reaches
 * target_position().
 */
#include "velkorui/toggle.h"

#include "interactive.h"

#include <algorithm>
#include <cmath>

namespace velkorui {

namespace {

constexpr float kBorder = theme::border_width;
constexpr float kKnobSpeed = 740; // dp per second

// Sizes in dp. knob_inset is the gap between the knob and the end of the frame at which it rests.
struct SizeRow {
    float frame_width, frame_height, knob_size, knob_inset;
};
constexpr SizeRow kSmall{64, 36, 24, 6};
constexpr SizeRow kLarge{144, 72, 56, 8};
const SizeRow& size_row(ToggleSize size) { return size == ToggleSize::Small ? kSmall : kLarge; }

// State sets of the seven state styles: off first, then with "checked".
enum StateSet : size_t { Hover, Focus, Disabled, Checked, CheckedHover, CheckedFocus, CheckedDisabled };

// Styles are registered by address before they have colours; apply_colors() fills them in
// afterwards and calls apply_styles(). The array must therefore stay in place for as long as the
// element uses it.
void register_state_styles(Element& element, std::array<Style, 7>& styles) {
    element.add_style(&styles[Hover], "hover");
    element.add_style(&styles[Focus], "focus");
    element.add_style(&styles[Disabled], "disabled");
    element.add_style(&styles[Checked], "checked");
    element.add_style(&styles[CheckedHover], {"checked", "hover"});
    element.add_style(&styles[CheckedFocus], {"checked", "focus"});
    element.add_style(&styles[CheckedDisabled], {"checked", "disabled"});
}

} // namespace

Toggle::Toggle(ResourceId id, Element* parent, ToggleSize size)
    : Element(id, parent,
              event_mask(EventType::Click) | event_mask(EventType::Focus) | event_mask(EventType::Hover) |
                  event_mask(EventType::Enable),
              "button"),
      size_(size) {
    enable_focus();
    const SizeRow& row = size_row(size);
    set_position(Position::Relative);
    set_width(row.frame_width, Unit::Dp);
    set_height(row.frame_height, Unit::Dp);
    // A radius of half the height gives fully round ends. The focus ring and outline below follow
    // the same rule, with the frame height plus 8 borders and less 2 borders.
    set_border_radius(row.frame_height / 2, Unit::Dp);
    set_opacity(0.9f);
    set_cursor(Cursor::Pointer);
    set_background_color(ThemeColor::Transparent);
    register_state_styles(*this, frame_styles_.states);

    const ContextId context = get_current_context();
    focus_ring_ = context.create_element<FocusBorder>(this, false);
    focus_ring_->set_border_radius((row.frame_height + 8 * kBorder) / 2, Unit::Dp);
    outline_ = context.create_element<PseudoBorder>(this, true, kBorder, 0.0f);
    outline_->set_border_radius((row.frame_height - 2 * kBorder) / 2, Unit::Dp);
    register_state_styles(*outline_, outline_styles_.states);
    knob_ = context.create_element<Element>(this, 0u, std::string("div"));
    knob_->set_position(Position::Absolute);
    knob_->set_top(50, Unit::Percent);
    knob_->set_translate_2D(0, -50, Unit::Percent);
    knob_->set_width(row.knob_size, Unit::Dp);
    knob_->set_height(row.knob_size, Unit::Dp);
    knob_->set_border_radius(row.knob_size / 2, Unit::Dp);
    register_state_styles(*knob_, knob_styles_.states);

    // Virtual calls in a constructor reach Toggle's own sets; IconToggle applies its off set again.
    apply_colors(get_off_colors(), false);
    apply_colors(get_on_colors(), true);
    // Forced, because checked_ may already be false, and the call would then return before the
    // knob is placed.
    set_checked(false, false, true, false);
}

ToggleColors Toggle::get_off_colors() const {
    return {ThemeColor::BW50, ThemeColor::WhiteA5, ThemeColor::TextDim, ThemeColor::TextDim};
}

ToggleColors Toggle::get_on_colors() const {
    return {ThemeColor::Primary, ThemeColor::PrimaryA30, ThemeColor::Primary, ThemeColor::PrimaryD};
}

// Writes one colour set to all three parts. The base of the off set is the elements' own style,
// while the base of the on set is their "checked" style.
void Toggle::apply_colors(const ToggleColors& colors, bool on) {
    Style& frame_base = on ? frame_styles_.states[Checked] : static_cast<Style&>(*this);
    Style& outline_base = on ? outline_styles_.states[Checked] : static_cast<Style&>(*outline_);
    Style& knob_base = on ? knob_styles_.states[Checked] : static_cast<Style&>(*knob_);
    const size_t hover = on ? CheckedHover : Hover;
    const size_t focus = on ? CheckedFocus : Focus;
    const size_t disabled = on ? CheckedDisabled : Disabled;
    frame_base.set_border_color(colors.border);
    outline_base.set_border_color(colors.border);
    knob_base.set_background_color(colors.knob);
    // The knob gets no entry for these states, so it keeps its base colour while frame and outline
    // light up.
    for (size_t lit : {hover, focus}) {
        frame_styles_.states[lit].set_border_color(colors.border);
        frame_styles_.states[lit].set_background_color(colors.hover_background);
        outline_styles_.states[lit].set_border_color(colors.border);
    }
    frame_styles_.states[disabled].set_border_color(colors.border, 128);
    outline_styles_.states[disabled].set_border_color(colors.border, 128);
    knob_styles_.states[disabled].set_background_color(colors.disabled_knob, 128);
    apply_styles();
    outline_->apply_styles();
    knob_->apply_styles();
}

// Left edge of the resting knob. Small: 6 when off and 64 - 24 - 6 = 34 when on. Large: 8 and 144
// - 56 - 8 = 80.
float Toggle::target_position(bool checked) const {
    const SizeRow& row = size_row(size_);
    return checked ? row.frame_width - row.knob_size - row.knob_inset : row.knob_inset;
}

// Without force, an unchanged state returns early and repeats neither slide nor callbacks.
// checked_ is stored before the callbacks run, but the "checked" styles change only after them.
void Toggle::set_checked(bool checked, bool animate, bool force, bool notify) {
    if (!force && checked == checked_) return;
    checked_ = checked;
    if (animate) {
        // Restarts the clock for this slide. With the time of an earlier slide still stored, the
        // first step would count the whole pause and jump to the end.
        last_update_time_ = ui_time_ns();
        queue_update();
    } else {
        knob_position_ = target_position(checked);
    }
    knob_->set_left(knob_position_, Unit::Dp);
    if (notify) detail::run_callbacks(checked_callbacks_, checked);
    set_part_states("checked", checked);
}

void Toggle::add_checked_callback(std::function<void(bool)> callback) {
    checked_callbacks_.push_back(std::move(callback));
}

void Toggle::set_part_states(std::string_view state, bool on) {
    set_style_enabled(state, on);
    outline_->set_style_enabled(state, on);
    knob_->set_style_enabled(state, on);
}

void Toggle::animation_step() {
    const int64_t now = ui_time_ns();
    // Held at 0 or more, since a negative step would drive the knob away from its target.
    const double dt = std::max(0.0, static_cast<double>(now - last_update_time_) / 1e9);
    last_update_time_ = now;
    const float target = target_position(checked_);
    const float reach = static_cast<float>(kKnobSpeed * dt);
    // min and max stop the knob at the target. For a small toggle switched on, a step of 0.02 s
    // adds 14.8 to 6 and gives 20.8; a second one would give 35.6 and is held at 34.
    if (knob_position_ < target) {
        knob_position_ = std::min(target, knob_position_ + reach);
    } else {
        knob_position_ = std::max(target, knob_position_ - reach);
    }
    // No further Update is queued here, which ends the chain. An Update queued by a Focus event
    // while the knob rests also ends here, after writing the same position again.
    if (std::abs(target - knob_position_) < 0.0001f) {
        knob_position_ = target;
        knob_->set_left(knob_position_, Unit::Dp);
        return;
    }
    knob_->set_left(knob_position_, Unit::Dp);
    queue_update();
}

void Toggle::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Click:
        // set_checked() is virtual, so a click on an IconToggle updates its icons too.
        if (is_enabled()) set_checked(!checked_, true, false, true);
        break;
    case EventType::Focus:
        set_part_states("focus", std::get<EventFocus>(event.data).active);
        queue_update();
        break;
    // A disabled toggle does not light up under the pointer, but the pointer leaving still clears
    // the state.
    case EventType::Hover: set_part_states("hover", std::get<EventHover>(event.data).active && is_enabled()); break;
    case EventType::Enable: {
        const bool active = std::get<EventEnable>(event.data).active;
        set_part_states("disabled", !active);
        set_cursor(active ? Cursor::Pointer : Cursor::None);
        set_focusable(active);
        break;
    }
    case EventType::Update: animation_step(); break;
    default: break;
    }
}

IconToggle::IconToggle(ResourceId id, Element* parent, std::string_view icon_off_path, std::string_view icon_on_path,
                       ToggleSize size)
    : Toggle(id, parent, size) {
    apply_colors(get_off_colors(), false);
    const SizeRow& row = size_row(size);
    // Makes each icon share its centre with the resting knob. Small: the icon is 24 - 12 = 12 wide
    // and starts at 12, so its middle is at 18, like that of the 24 wide knob starting at 6. The
    // right side mirrors this.
    const float icon_size = row.knob_size - 2 * row.knob_inset;
    const ContextId context = get_current_context();
    const auto make_icon = [&](std::string_view path) {
        Svg* icon = context.create_element<Svg>(this, path);
        icon->set_position(Position::Absolute);
        icon->set_width(icon_size, Unit::Dp);
        icon->set_height(icon_size, Unit::Dp);
        icon->set_top(50, Unit::Percent);
        icon->set_translate_2D(0, -50, Unit::Percent);
        icon->set_image_color(ThemeColor::White);
        // Lets the pointer reach the toggle beneath the icon.
        icon->set_pointer_events(PointerEvents::None);
        return icon;
    };
    icon_off_ = make_icon(icon_off_path);
    icon_off_->set_left(2 * row.knob_inset, Unit::Dp);
    icon_on_ = make_icon(icon_on_path);
    icon_on_->set_right(2 * row.knob_inset, Unit::Dp);
    show_icons();
}

ToggleColors IconToggle::get_off_colors() const {
    return {ThemeColor::Secondary, ThemeColor::SecondaryA30, ThemeColor::Secondary, ThemeColor::SecondaryD};
}

void IconToggle::set_checked(bool checked, bool animate, bool force, bool notify) {
    // Has to be compared before the base call, which overwrites the stored state.
    const bool changed = checked != is_checked();
    Toggle::set_checked(checked, animate, force, notify);
    if (force || changed) show_icons();
}

void IconToggle::show_icons() {
    // Null while the Toggle constructor sets its first state.
    if (icon_off_ == nullptr || icon_on_ == nullptr) return;
    icon_off_->set_opacity(is_checked() ? 0.5f : 1.0f);
    icon_on_->set_opacity(is_checked() ? 1.0f : 0.5f);
}

} // namespace velkorui
