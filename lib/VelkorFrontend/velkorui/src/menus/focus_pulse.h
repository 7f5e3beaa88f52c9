#pragma once
#include "velkorui/element.h"
#include "velkorui/theme.h"

namespace velkorui::detail {

/// One step of a focused entry's pulse: while "focus" is on, the focus style takes the pulse
/// colour and another update is queued.
inline void pulse_while_focused(Element& element, Style& focus_style) {
    if (!element.is_style_enabled("focus")) return;
    focus_style.set_color(get_pulse_color(750));
    element.apply_styles();
    element.queue_update();
}

} // namespace velkorui::detail
