/*
 * Turns events on a plain div into callbacks for clicks, left-button presses and, when asked for,
 * drags. process_event takes the payload that belongs to the event type and hands its position to
 * the callbacks stored for that type. Those callbacks run only while the element is enabled; hover
 * and enable events go to the shared helpers whatever the state.
 */
#include "velkorui/clickable.h"

#include "interactive.h"

namespace velkorui {

namespace {
// Bit 0 belongs to no event type; the mask keeps it as the program has always had it.
constexpr uint32_t kClickableEvents = event_mask(EventType::Click) | event_mask(EventType::Hover) |
                                      event_mask(EventType::Enable) | event_mask(EventType::MouseButton);
constexpr uint32_t kNoEventBit = 1;
} // namespace

// Whether drag events are subscribed is settled here, once: a drag callback added to an element
// built without draggable is stored, but this mask asks for no drag events.
Clickable::Clickable(ResourceId id, Element* parent, bool draggable)
    : Element(id, parent, draggable ? kClickableEvents | event_mask(EventType::Drag) : kClickableEvents | kNoEventBit,
              "div") {
    set_cursor(Cursor::Pointer);
    if (draggable) set_drag(Drag::Drag);
}

void Clickable::add_pressed_callback(PositionCallback callback) { pressed_callbacks_.push_back(std::move(callback)); }

void Clickable::add_dragged_callback(DragCallback callback) { dragged_callbacks_.push_back(std::move(callback)); }

void Clickable::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Click:
        if (is_enabled()) {
            const auto& click = std::get<EventClick>(event.data);
            detail::run_callbacks(clicked_callbacks_, click.x, click.y);
        }
        break;
    case EventType::Hover: detail::follow_hover(*this, std::get<EventHover>(event.data)); break;
    case EventType::Enable: detail::follow_enable(*this, std::get<EventEnable>(event.data)); break;
    case EventType::Drag:
        if (is_enabled()) {
            const auto& drag = std::get<EventDrag>(event.data);
            detail::run_callbacks(dragged_callbacks_, drag.x, drag.y, drag.phase);
        }
        break;
    case EventType::MouseButton: {
        const auto& button = std::get<EventMouseButton>(event.data);
        // Only the left button going down counts as a press; its release does not.
        if (is_enabled() && button.button == MouseButton::Left && button.pressed) {
            detail::run_callbacks(pressed_callbacks_, button.x, button.y);
        }
        break;
    }
    default: break;
    }
}

} // namespace velkorui
