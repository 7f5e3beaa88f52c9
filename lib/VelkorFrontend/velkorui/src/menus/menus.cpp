#include "velkorui/menus.h"

#include "menus/menu_stand_ins.h"

#include <mutex>
#include <string>

namespace velkorui {

namespace {

// Set by the launcher on the UI thread before any menu reads it.
std::string& game_mod_id() {
    static std::string id;
    return id;
}

} // namespace

void update_game_mod_id(const std::string& mod_game_id) { game_mod_id() = mod_game_id; }

std::string get_game_mod_id() { return game_mod_id(); }

void queue_mod_menu_update() {}

// Recording stand-in until the mod menu is built.
void refresh_mod_menu(bool rescan) {
    std::lock_guard lock(stand_in::menu_calls_mutex());
    stand_in::menu_calls().mod_menu_refreshes.push_back(rescan);
}

} // namespace velkorui
