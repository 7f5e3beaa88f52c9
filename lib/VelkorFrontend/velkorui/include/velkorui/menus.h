#pragma once
#include "velkorui/basic_elements.h"
#include "velkorui/ui_context.h"

#include <cstdint>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The launcher and settings pages as the runtime sees them. The menus are not drawn
// in this build: entries are recorded and the settings read their defaults.
namespace velkorui {

enum class LauncherOption { StartGameOrLoadRom, SetupControls, Settings, Mods, Exit };

class GameOptionsMenu {
public:
    explicit GameOptionsMenu(std::string mod_game_id) : mod_game_id_(std::move(mod_game_id)) {}
    void add_start_game_or_load_rom_option() { options_.push_back(LauncherOption::StartGameOrLoadRom); }
    void add_setup_controls_option() { options_.push_back(LauncherOption::SetupControls); }
    void add_settings_option() { options_.push_back(LauncherOption::Settings); }
    void add_mods_option() { options_.push_back(LauncherOption::Mods); }
    void add_exit_option() { options_.push_back(LauncherOption::Exit); }

    const std::string& mod_game_id() const { return mod_game_id_; }
    const std::vector<LauncherOption>& options() const { return options_; }

private:
    std::string mod_game_id_;
    std::vector<LauncherOption> options_;
};

class LauncherMenu {
public:
    /// Makes the option menu for a mod game id; the menu lives as long as the launcher.
    GameOptionsMenu* init_game_options_menu(const std::string& mod_game_id);
    const std::vector<std::unique_ptr<GameOptionsMenu>>& game_options_menus() const { return menus_; }

private:
    std::vector<std::unique_ptr<GameOptionsMenu>> menus_;
};

using launcher_callback_t = std::function<void(LauncherMenu&)>;
/// Runs once, when the launcher is made.
void register_launcher_init_callback(launcher_callback_t callback);
/// Runs on every launcher update.
void register_launcher_update_callback(launcher_callback_t callback);
/// One launcher update, once per frame on the main thread; the first also makes the launcher.
void update_launcher();

/// Builds each built-in menu in a context of its own; called once by the UI's init hook.
void init_launcher_menu();
void init_prompt_context();
void init_assign_players_modal();
/// The launcher menu's context.
ContextId get_launcher_context_id();
/// The launcher's per-frame update, run by the frame hook while the launcher is shown.
void update_launcher_menu();

// The prompt overlay. Texts are docui markup (callers escape what they pass).
/// Shows the two-button prompt; focused is 0 for confirm, 1 for cancel. A prompt already open
/// is replaced and its cancel callback runs.
void open_choice_prompt(const std::string& header, const std::string& text, const std::string& confirm_label,
                        const std::string& cancel_label, std::function<void()> confirm, std::function<void()> cancel,
                        ButtonStyle confirm_style, ButtonStyle cancel_style, uint8_t focused);
/// Shows the one-button prompt.
void open_info_prompt(const std::string& header, const std::string& text, const std::string& button_label,
                      std::function<void()> callback, ButtonStyle style);
/// Shows the prompt without buttons.
void open_notification(const std::string& header, const std::string& text);
/// Closes the open prompt after running its cancel callback.
void close_prompt();

void queue_mod_menu_update();
/// Shows the player-assignment modal with fresh cards and buttons; nothing before it exists.
void open_assign_players_modal();
/// Hides it; the input library calls this when a stop or a commit has asked for the close.
void close_assign_players_modal();

/// Refreshes the mod menu's list; `rescan` also scans the mods folder again.
void refresh_mod_menu(bool rescan);

} // namespace velkorui

#include "velkorui/config_tabs.h"
