/*
 * Provides the basic boxes other elements are built from: a flex container, a scrolling container
 * and borders drawn as separate overlay elements. The focus border watches its parent's focus
 * style from its own update events and pulses while that style is on.
 */
#include "velkorui/containers.h"

namespace velkorui {

namespace {
constexpr float kBorder = theme::border_width;
constexpr uint32_t kFocusPulsePeriodMs = 750;
} // namespace

Container::Container(ResourceId id, Element* parent, FlexDirection direction, JustifyContent justify_content,
                     uint32_t events)
    : Element(id, parent, events, "div") {
    set_display(Display::Flex);
    set_flex_direction(direction);
    set_justify_content(justify_content);
}

ScrollContainer::ScrollContainer(ResourceId id, Element* parent, ScrollDirection direction)
    : Element(id, parent, 0, "div") {
    set_flex(1, 1, 100, Unit::Percent);
    set_width(100, Unit::Percent);
    set_height(100, Unit::Percent);
    // Only the chosen axis is capped and scrolls.
    if (direction == ScrollDirection::Vertical) {
        set_max_height(100, Unit::Percent);
        set_overflow_y(Overflow::Auto);
    } else if (direction == ScrollDirection::Horizontal) {
        set_max_width(100, Unit::Percent);
        set_overflow_x(Overflow::Auto);
    }
}

PseudoBorder::PseudoBorder(ResourceId id, Element* parent, bool inset, float width, float offset)
    : Element(id, parent, 0, "div") {
    // Written as a negation so that zero, negative and NaN widths all fall back to the theme's
    // border width.
    if (!(width > 0)) width = kBorder;
    set_border_width(width, Unit::Dp);
    set_position(Position::Absolute);
    set_pointer_events(PointerEvents::None);
    // An outer border is moved out by its own width plus the gap: width 2 and offset 4 give -6,
    // leaving 4 free. An inset border ignores the offset.
    set_inset(inset ? width : -(width + offset), Unit::Dp);
}

FocusBorder::FocusBorder(ResourceId id, Element* parent, bool wide_offset)
    : PseudoBorder(id, parent, false, 2 * kBorder, (wide_offset ? 4 : 2) * kBorder) {
    set_border_color(ThemeColor::PrimaryL, 0);
}

void FocusBorder::process_event(const Event& event) {
    if (event.type != EventType::Update) return;
    const Element* parent = get_parent();
    if (parent != nullptr && parent->is_style_enabled("focus")) {
        set_border_color(get_pulse_color(kFocusPulsePeriodMs));
    } else {
        set_border_color(ThemeColor::PrimaryL, 0);
    }
    // Queued in both cases: the parent's style is polled, so the next update is needed to notice
    // focus arriving.
    queue_update();
}

} // namespace velkorui
