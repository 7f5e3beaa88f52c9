#pragma once
#include "velkorui/element.h"

#include <functional>
#include <vector>

// What the interactive elements share: their callback lists and their hover and enable states.
namespace velkorui::detail {

/// Calls each callback in order with args; empty ones are skipped, since a
/// std::bad_function_call out of an event handler would end the program.
template <typename Callbacks, typename... Args> void run_callbacks(const Callbacks& callbacks, const Args&... args) {
    for (const auto& callback : callbacks) {
        if (callback) callback(args...);
    }
}

/// "hover" while the pointer is over the element and it is enabled.
inline void follow_hover(Element& element, const EventHover& hover) {
    element.set_style_enabled("hover", hover.active && element.is_enabled());
}

/// "disabled" while disabled; pointer cursor and focusable while enabled.
inline void follow_enable(Element& element, const EventEnable& enable) {
    element.set_style_enabled("disabled", !enable.active);
    element.set_cursor(enable.active ? Cursor::Pointer : Cursor::None);
    element.set_focusable(enable.active);
}

} // namespace velkorui::detail
