#pragma once
#include "velkorui/basic_elements.h"
#include "velkorui/launcher.h"
#include "velkorui/ui_context.h"

#include <cstdint>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The built-in menus as the runtime sees them.
namespace velkorui {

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
/// is replaced and its cancel callback runs. Escape (and the controller's Back) presses cancel;
/// with `back` set it closes the prompt and runs `back` instead, neither button's callback.
void open_choice_prompt(const std::string& header, const std::string& text, const std::string& confirm_label,
                        const std::string& cancel_label, std::function<void()> confirm, std::function<void()> cancel,
                        ButtonStyle confirm_style, ButtonStyle cancel_style, uint8_t focused,
                        std::function<void()> back = nullptr);
/// Shows the one-button prompt; Escape presses its button.
void open_info_prompt(const std::string& header, const std::string& text, const std::string& button_label,
                      std::function<void()> callback, ButtonStyle style);
/// Shows the prompt without buttons; only close_prompt closes it.
void open_notification(const std::string& header, const std::string& text);
/// Closes the open prompt after running its cancel callback.
void close_prompt();
/// Whether a prompt is shown.
bool is_prompt_shown();

void queue_mod_menu_update();
/// Shows the player-assignment modal with fresh cards and buttons; nothing before it exists.
void open_assign_players_modal();
/// Hides it; the input library calls this when a stop or a commit has asked for the close.
void close_assign_players_modal();

/// Refreshes the mod menu's list; `rescan` also scans the mods folder again. Before the mods tab
/// has made its menu, a rescan is made at once, so that the menu made next lists what is there.
void refresh_mod_menu(bool rescan);
/// As refresh_mod_menu(true), and the rebuilt list selects the mod of that id (an installed one).
void refresh_mod_menu_selecting(const std::string& mod_id);
/// Saves and closes a mod's open configuration and destroys its page, so that no page keeps a
/// configuration that closing or rescanning the mods frees. Any open context is kept.
void close_mod_configuration();
/// As close_mod_configuration, then forgets the modal; the UI is going down.
void shut_mod_config_modal_down();

} // namespace velkorui

#include "velkorui/config_tabs.h"
