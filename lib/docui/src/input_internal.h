#pragma once
#include <docui/element.h>
#include <docui/types.h>

#include <string>
#include <vector>

namespace docui::detail {

/// Pixels the pointer must move while pressed before a drag starts.
inline constexpr float kDragThreshold = 2.0f;
/// One scroll line in dp: scrollbar arrows move one line, a wheel notch three.
inline constexpr float kScrollLine = 16.0f;
inline constexpr float kWheelLines = 3.0f;

/// What a context keeps between input calls.
struct InputState {
    Vector2f mouse;
    bool mouse_inside = false;
    std::vector<ObserverPtr<Element>> hover; // the hovered element first, then its ancestors
    std::vector<ObserverPtr<Element>> active;
    bool buttons[3] = {};
    ObserverPtr<Element> press_target; // the element a left press landed on
    // Dragging.
    ObserverPtr<Element> drag_element;
    bool dragging = false;
    Vector2f press_point;
    // Dragging a scrollbar's slider bar.
    ObserverPtr<Element> scroll_box;
    int scroll_axis = 0;
    float scroll_start_mouse = 0;
    float scroll_start_offset = 0;
    std::vector<ObserverPtr<Element>> overlays;
    // A document was shown, hidden or brought to the front: what lies under the pointer is
    // looked up again at the next update, after the layout.
    bool hover_stale = false;
    std::string cursor;
    bool cursor_sent = false;
};

/// Whether the focus may move to e by the mouse, Tab or navigation: focus and tab-index auto,
/// displayed and visible with its ancestors, not a disabled control.
bool IsTabStop(Element* e);

} // namespace docui::detail
