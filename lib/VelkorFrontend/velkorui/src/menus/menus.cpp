#include "velkorui/menus.h"

#include <atomic>
#include <mutex>
#include <stdexcept>

namespace velkorui {

namespace {

// Main-thread state of the launcher; the tab list and the finalize flag are guarded
// by the mutex because settings may be made from other threads.
struct MenuState {
    std::mutex mutex;
    std::vector<launcher_callback_t> init_callbacks;
    std::vector<launcher_callback_t> update_callbacks;
    std::unique_ptr<LauncherMenu> launcher;
    std::vector<std::string> tabs;
    bool finalized = false;
};

MenuState& menu_state() {
    static MenuState state;
    return state;
}

void add_tab(const char* name) {
    std::lock_guard lock(menu_state().mutex);
    menu_state().tabs.emplace_back(name);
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

void queue_mod_menu_update() {}
void close_assign_players_modal() {}

namespace config {

void create_general_tab() { add_tab("general"); }
void create_controls_tab() { add_tab("controls"); }
void create_sound_tab() { add_tab("sound"); }
void create_mods_tab() { add_tab("mods"); }
void create_graphics_tab() { add_tab("graphics"); }

std::vector<std::string> get_created_tabs() {
    std::lock_guard lock(menu_state().mutex);
    return menu_state().tabs;
}

void finalize() {
    std::lock_guard lock(menu_state().mutex);
    if (menu_state().finalized) {
        throw std::runtime_error("Configurations have already been loaded.");
    }
    menu_state().finalized = true;
}

bool has_rumble_strength() { return true; }
double get_rumble_strength() { return 100.0; }
bool has_mouse_sensitivity() { return true; }
double get_mouse_sensitivity() { return 0.0; }
double get_joystick_deadzone() { return 5.0; }
double get_main_volume() { return 100.0; }
void toggle_fullscreen() {}

} // namespace config

} // namespace velkorui
