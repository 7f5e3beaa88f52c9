#include "velkorui/menus.h"

#include "menus/menu_stand_ins.h"
#include "velkorui/ui_context.h"

#include <mutex>


namespace velkorui {

namespace {

// Main-thread state of the launcher.
struct MenuState {
    std::vector<launcher_callback_t> init_callbacks;
    std::vector<launcher_callback_t> update_callbacks;
    std::unique_ptr<LauncherMenu> launcher;
};

MenuState& menu_state() {
    static MenuState state;
    return state;
}


} // namespace

GameOptionsMenu* LauncherMenu::init_game_options_menu(const std::string& mod_game_id) {
    menus_.push_back(std::make_unique<GameOptionsMenu>(mod_game_id));
    return menus_.back().get();
}

void register_launcher_init_callback(launcher_callback_t callback) {
    menu_state().init_callbacks.push_back(std::move(callback));
}

void register_launcher_update_callback(launcher_callback_t callback) {
    menu_state().update_callbacks.push_back(std::move(callback));
}

void update_launcher() {
    MenuState& s = menu_state();
    if (!s.launcher) {
        s.launcher = std::make_unique<LauncherMenu>();
        for (const launcher_callback_t& callback : s.init_callbacks) {
            callback(*s.launcher);
        }
    }
    for (const launcher_callback_t& callback : s.update_callbacks) {
        callback(*s.launcher);
    }
}

void close_assign_players_modal() {}

} // namespace velkorui
