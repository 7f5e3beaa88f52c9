// Dropped-file mod installation and the quit prompt: flows over the mod system's installation and
// the prompt overlay. Mod names, versions and messages reach the prompts escaped.
#include "velkorui/basic_elements.h"
#include "velkorui/config_tabs.h"
#include "velkorui/element.h"
#include "velkorui/menus.h"
#include "velkorui/ui.h"

#include "velkor/mod_install.h"
#include "velkor/mods.h"
#include "velkor/runtime.h"

#include <cstdio>
#include <string>
#include <vector>

namespace velkorui {

namespace {

// Puts a newline between lines and none at the end. Empty lines at the front leave no trace,
// because the text is still empty when the next one arrives: {"", "a"} gives "a".
template <typename Strings> std::string join_lines(const Strings& lines) {
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    return text;
}

void show_install_errors(const std::string& joined) {
    open_info_prompt("Error Installing Mods", escape_rml_text(joined), "OK", nullptr, ButtonStyle::Tertiary);
}

// Errors from the cancellation itself go to stderr only, so the prompt that explains the failed
// installation is not mixed with them.
void cancel_installation(const velkor::mods::ModInstallation& installation) {
    std::vector<std::string> errors;
    velkor::mods::cancel_mod_installation(installation, errors);
    for (const std::string& error : errors) std::fprintf(stderr, "[ERROR] %s\n", error.c_str());
}

/// Moves the staged files into place, shows what could not be moved and rescans the mod menu,
/// which selects the first mod installed.
void finish_installation(const velkor::mods::ModInstallation& installation) {
    std::vector<std::string> errors;
    velkor::mods::finish_mod_installation(installation, errors);
    if (!errors.empty()) show_install_errors(join_lines(errors));
    // The mod menu is refreshed between closing the current context and opening it again;
    // kNoContext means there was nothing to reopen.
    const ContextId reopen = try_close_current_context();
    // front() on an empty vector is undefined, so an installation without entries passes an empty
    // id.
    refresh_mod_menu_selecting(installation.entries.empty() ? std::string() : installation.entries.front().mod_id);
    if (reopen != kNoContext) reopen.open();
}

/// "old (v) -> new (v)", or "name (old -> new)" when the names are equal.
std::string overwrite_line(const velkor::mods::ModInstallEntry& entry) {
    // These placeholders remain when the file name belongs to no known mod id or the id has no
    // details, so the line can still be built.
    std::string old_name = "?";
    velkor::Version old_version{0, 0, 0, {}};
    const std::string old_id = velkor::mods::get_mod_id_from_path(entry.mod_path.filename());
    if (!old_id.empty()) {
        if (const std::optional<velkor::mods::ModDetails> details = velkor::mods::get_details_for_mod(old_id)) {
            old_name = details->display_name;
            old_version = details->version;
        }
    }
    const std::string new_version = entry.version.to_string();
    if (old_name == entry.display_name) {
        return old_name + " (" + old_version.to_string() + " -> " + new_version + ")";
    }
    return old_name + " (" + old_version.to_string() + ") -> " + entry.display_name + " (" + new_version + ")";
}

} // namespace

// Preparation stages the files first, then one of three paths follows: errors cancel the whole
// batch, a batch that replaces nothing is finished at once, and otherwise the user decides.
void drop_files(const std::list<std::filesystem::path>& files) {
    if (velkor::is_game_started()) return;
    config::select_tab("mods");
    hide_all_contexts();
    config::open_modal();
    open_notification("Installing Mods", "Please Wait");

    velkor::mods::ModInstallation installation;
    velkor::mods::prepare_mod_installation(files, installation);
    // Takes down the "Please Wait" notification before an error or overwrite prompt is opened.
    close_prompt();

    // One error is enough to give up the whole batch, including entries that were prepared without
    // trouble.
    if (!installation.error_messages.empty()) {
        show_install_errors(join_lines(installation.error_messages) + "\n" + velkor::mods::nothing_installed_message);
        cancel_installation(installation);
        return;
    }

    std::vector<std::string> lines;
    for (const velkor::mods::ModInstallEntry& entry : installation.entries) {
        if (entry.replaces_existing) lines.push_back(overwrite_line(entry));
    }
    if (lines.empty()) {
        finish_installation(installation);
        return;
    }
    // The handlers run after this function may have returned, so each captures its own copy of the
    // installation. Overwrite leads to finish_installation and Cancel to cancel_installation.
    open_choice_prompt(
        "Overwrite Mods?", escape_rml_text(join_lines(lines)), "Overwrite", "Cancel",
        [installation] {
            // The configuration view and the mods are closed before finish_installation moves new
            // files over those of existing mods, so this order must stay.
            close_mod_configuration();
            velkor::mods::close_mods();
            finish_installation(installation);
        },
        [installation] { cancel_installation(installation); }, ButtonStyle::Success, ButtonStyle::Danger, 1);
}

void open_quit_game_prompt() {
    // Cancel has an empty handler: apart from the prompt itself, nothing changes.
    open_choice_prompt("Are you sure you want to quit?", "Any progress since your last save will be lost.", "Quit",
                       "Cancel", [] { velkor::quit(); }, [] {}, ButtonStyle::Danger, ButtonStyle::Tertiary, 1);
}

} // namespace velkorui
