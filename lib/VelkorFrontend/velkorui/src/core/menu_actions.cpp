/*
 * Translates docui keys to menu actions, and menu actions to game input numbers, through one
 * shared six-row table. Both lookups scan it from the top and take the first match, so a key or an
 * action that stood in two rows would resolve to the earlier one.
 */
#include "velkorui/menu_actions.h"

#include <docui/input.h>

namespace velkorui {

namespace {
constexpr uint8_t key(docui::Key k) { return static_cast<uint8_t>(k); }
} // namespace

const MenuActionRow menu_action_table[6] = {
    {key(docui::Key::Return), MenuAction::Accept, 19, 0x0D, key(docui::Key::Return)},
    {key(docui::Key::F), MenuAction::Apply, 21, 0x66, key(docui::Key::F)},
    {key(docui::Key::F15), MenuAction::Back, 20, 0x4000006A, key(docui::Key::F15)},
    {key(docui::Key::Escape), MenuAction::Toggle, 18, 0x1B, key(docui::Key::Escape)},
    {key(docui::Key::F16), MenuAction::TabLeft, 22, 0x4000006B, key(docui::Key::F16)},
    {key(docui::Key::F17), MenuAction::TabRight, 23, 0x4000006C, key(docui::Key::F17)},
};
// Pins docui's key numbers at compile time, so a docui that renumbers these keys breaks the build
// instead of quietly changing the table's values.
static_assert(key(docui::Key::Return) == 72 && key(docui::Key::F) == 17 && key(docui::Key::F15) == 121 &&
              key(docui::Key::Escape) == 81 && key(docui::Key::F16) == 122 && key(docui::Key::F17) == 123);

MenuAction get_menu_action(uint8_t k) {
    // docui clicks on keypad Enter as on Return, so it accepts too.
    if (k == key(docui::Key::NumpadEnter)) return MenuAction::Accept;
    for (const MenuActionRow& row : menu_action_table) {
        if (row.key == k) return row.action;
    }
    return MenuAction::None;
}

uint32_t get_menu_action_input(MenuAction action) {
    // Lies just past the table's inputs, 18 to 23, so it cannot be mistaken for a row's value.
    constexpr uint32_t kNoInput = 24;
    for (const MenuActionRow& row : menu_action_table) {
        if (row.action == action) return row.game_input;
    }
    return kNoInput;
}

// Both ends count: 106, 107 and 108 are the low bytes 0x6A, 0x6B and 0x6C in the table's F15, F16
// and F17 rows.
bool is_menu_only_scancode(uint32_t scancode) { return scancode >= 106 && scancode <= 108; }

} // namespace velkorui
