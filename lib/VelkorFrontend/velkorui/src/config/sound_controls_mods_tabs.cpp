/*
 * Creates the sound, controls and mods tabs. Only the sound tab has a configuration behind it
 * here; its volume is copied into an atomic that get_main_volume returns. The other two are custom
 * tabs that build their own content when shown.
 */
#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "velkor/game.h"
#include "velkorinput/profiles.h"
#include "velkorui/config_tabs.h"
#include "velkorui/controls_page.h"
#include "velkorui/menus.h"
#include "velkorui/mod_menu.h"

namespace velkorui::config {

namespace {
bool g_sound_created = false;
// The audio thread's copy, never below 0: a hand-edited file may hold a negative volume, which
// would invert the output. Refreshed after a load and after every change.
std::atomic<double> g_main_volume{0.0};

void refresh_main_volume() {
    const velkor::config::ConfigValueVariant value = get_config("sound").get_option_value("main_volume");
    const double* volume = std::get_if<double>(&value);
    // The 0.0 comes first on purpose: std::max returns its first argument when the comparison
    // fails, so NaN gives 0 as -20 does.
    g_main_volume = std::max(0.0, volume != nullptr ? *volume : 0.0);
}
} // namespace

velkor::config::Config& create_sound_tab(const std::string& name) {
    g_sound_created = true;
    velkor::config::Config& config = create_config_tab(name, "sound", false);
    config.add_percent_number_option("main_volume", "Main Volume", "Controls the main volume of the game.", 100.0);
    config.on_load = &refresh_main_volume;
    config.set_option_change_callback("main_volume", [](velkor::config::ConfigValueVariant,
                                                        velkor::config::ConfigValueVariant,
                                                        velkor::config::OptionChangeContext) { refresh_main_volume(); });
    // Without this call the volume would stay 0 until the first load or change.
    refresh_main_volume();
    return config;
}

double get_main_volume() {
    if (!g_sound_created) {
        throw std::runtime_error("sound config has not been created yet. Call create_sound_tab() first.");
    }
    return g_main_volume;
}

void create_controls_tab(const std::string& name) {
    create_custom_tab(
        name, "controls",
        [](ContextId context, Element* parent) { context.create_element<ConfigPageControls>(parent); }, {},
        [](TabCloseContext) {
        // Bindings are written when the tab closes, not on each change.
        velkorinput::save_controls(velkor::get_config_path() / "controls.json");
    });
}

void create_mods_tab(const std::string& name) {
    create_custom_tab(
        name, "mods", [](ContextId, Element* parent) { create_mod_menu(parent); }, {}, {});
    // Comes after the tab has been created.
    velkorui::refresh_mod_menu(false);
}

} // namespace velkorui::config
