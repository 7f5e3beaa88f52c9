#pragma once
#include <cstdint>

// The UI key table: keys that elements turn into menu actions, the menu inputs behind them and
// the keys a controller button sends for them.
namespace velkorui {

enum class MenuAction : uint32_t { None = 0, Accept, Apply, Back, Toggle, TabLeft, TabRight };

struct MenuActionRow {
    uint8_t key;          ///< docui key identifier
    MenuAction action;
    uint32_t game_input;  ///< menu input of the input layer
    int32_t sdl_keycode;  ///< sent for a controller button bound to the game input
    uint8_t sent_key;     ///< docui key identifier of that keycode
};

/// The rows: Return, F, F15, Escape, F16, F17.
extern const MenuActionRow menu_action_table[6];

/// The action of a docui key identifier (keypad Enter accepts like Return); None when no row has the key.
MenuAction get_menu_action(uint8_t key);
/// The row's game input; 24 when no row has the action.
uint32_t get_menu_action_input(MenuAction action);
/// The scancodes of F15, F16 and F17, which only carry controller actions.
bool is_menu_only_scancode(uint32_t scancode);

} // namespace velkorui
