#pragma once
// Layout helpers shared by the menus. Made in the open context.
#include "velkorui/element.h"

#include <cstdint>
#include <string>

namespace velkorui::menu_layout {

/// A plain div.
inline Element* make_div(Element* parent) {
    return get_current_context().create_element<Element>(parent, 0u, std::string("div"));
}

/// With more than one row of cards, fills the last row up to per_row cells with empty divs of width dp.
inline void fill_last_card_row(Element* row, uint64_t cards, uint64_t per_row, float width) {
    if (row == nullptr || cards <= per_row || cards % per_row == 0) return;
    for (uint64_t i = 0; i < per_row - cards % per_row; ++i) make_div(row)->set_width(width, Unit::Dp);
}

} // namespace velkorui::menu_layout
