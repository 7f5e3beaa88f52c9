/*
 * Keeps the state of a text field, an option group and a numeric slider in plain members. Text and
 * navigation events update it directly, while values given to the group and slider pass through
 * number_of and end in set_index or set_value. An empty value leaves either control as it was.
 */
#include "control_stand_ins.h"

#include "velkorui/basic_elements.h"

#include <algorithm>
#include <cmath>

namespace velkorui {

namespace {
template <typename T> T number_of(const ElementValue& value, T fallback) {
    return std::visit(
        [&](const auto& v) -> T {
            // The empty alternative has no conversion to a number, so the cast below must not be
            // compiled for it.
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>) {
                return fallback;
            } else {
                // An integer T drops the fraction: 2.7 becomes 2.
                return static_cast<T>(v);
            }
        },
        value);
}
} // namespace

TextInput::TextInput(ResourceId id, Element* parent, bool text_visible)
    : Element(id, parent, event_mask(EventType::Focus) | event_mask(EventType::Text), "input") {
    if (!text_visible) set_attribute("type", "password");
}

void TextInput::process_event(const Event& event) {
    // The event's text replaces the stored text; it is not appended.
    if (event.type == EventType::Text) text_ = std::get<EventText>(event.data).text;
}

void TextInput::set_text(std::string_view text) {
    text_ = text;
    set_input_text(text);
}

Radio::Radio(ResourceId id, Element* parent)
    : Element(id, parent, event_mask(EventType::Focus) | event_mask(EventType::Enable) | event_mask(EventType::Update),
              "div") {}

void Radio::add_option(std::string_view text) {
    get_current_context().create_element<Label>(this, std::string(text), LabelStyle::Small);
}

void Radio::set_input_value(const ElementValue& value) {
    if (!std::holds_alternative<std::monostate>(value)) set_index(number_of<uint32_t>(value, index_));
}

Slider::Slider(ResourceId id, Element* parent, SliderType type)
    : Element(id, parent,
              event_mask(EventType::Focus) | event_mask(EventType::Enable) | event_mask(EventType::Update) |
                  event_mask(EventType::Navigate),
              "div"),
      type_(type) {}

void Slider::set_value(double value) {
    // Snaps to multiples of the step counted from zero, not from the minimum: with step 5, 12 / 5
    // = 2.4 rounds to 2, giving 10. Step 0 means no snapping and must skip the division.
    value_ = step_value_ != 0 ? std::round(value / step_value_) * step_value_ : value;
}

void Slider::process_event(const Event& event) {
    if (event.type != EventType::Navigate) return;
    const NavDirection direction = std::get<EventNavigate>(event.data).direction;
    if (direction == NavDirection::Right) set_value(std::min(value_ + step_value_, max_value_));
    if (direction == NavDirection::Left) set_value(std::max(value_ - step_value_, min_value_));
}

void Slider::set_input_value(const ElementValue& value) {
    // Without this check an empty value would still snap value_ to the current step.
    if (!std::holds_alternative<std::monostate>(value)) set_value(number_of<double>(value, value_));
}

} // namespace velkorui
