// The configuration modal: one tab per registered tab definition, with Quit and close icons.
#include "config/config_registry.h"
#include "velkor/game.h"
#include "velkor/runtime.h"
#include "velkorinput/profiles.h"
#include "velkorui/buttons.h"
#include "velkorui/config_tabs.h"
#include "velkorui/ui.h"
#include "velkorui/ui_docui.h"

#include <SDL2/SDL_events.h>

#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace velkorui::config {

namespace {

constexpr int kIconSize = 56;

// Made by init_modal on the UI thread; forgotten when the UI goes down.
TabbedModal* g_modal = nullptr;

TabbedModal* built_modal() {
    if (g_modal == nullptr) throw std::runtime_error("Config modal has not been initialized.");
    return g_modal;
}

void quit_now_or_ask_about_the_game() {
    if (velkor::is_game_started()) {
        open_quit_game_prompt();
    } else {
        velkor::quit();
    }
}

void quit_pressed() {
    if (!ask_before_quitting(&quit_now_or_ask_about_the_game)) quit_now_or_ask_about_the_game();
}

} // namespace

bool ask_before_quitting(std::function<void()> quit) {
    // The frame hook changes the modal and the configurations under the UI lock.
    std::lock_guard lock(get_ui_lock());
    // A further close while the question is up waits for its answer, as the first one does.
    if (is_asking_about_unapplied_changes()) return true;
    if (g_modal == nullptr || !g_modal->is_modal_open()) return false;
    const int shown = g_modal->get_selected_tab();
    const std::vector<TabDefinition>& tabs = get_tabs();
    if (shown < 0 || shown >= static_cast<int>(tabs.size())) return false;
    const TabDefinition& tab = tabs[shown];
    velkor::config::Config* config = find_config(tab.id);
    if (config == nullptr || !config->get_requires_confirmation() || !config->has_unapplied_changes()) return false;
    ask_about_unapplied_changes(tab.name, tab.id, std::move(quit));
    return true;
}

bool ask_before_closing_the_window() {
    return ask_before_quitting([] {
        SDL_Event close{};
        close.type = SDL_WINDOWEVENT;
        close.window.event = SDL_WINDOWEVENT_CLOSE;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&close);
        SDL_PushEvent(&quit);
    });
}

void init_modal() {
    if (!is_loaded()) {
        throw std::runtime_error("Configurations have not been loaded. Call velkorui::config::finalize() first.");
    }
    if (g_modal != nullptr) throw std::runtime_error("Config modal has already been initialized.");
    TabbedModal* modal = TabbedModal::create(ModalType::Default);
    const ContextId context = modal->get_context();
    const ContextId reopen = try_close_current_context();
    context.open();
    for (const TabDefinition& tab : get_tabs()) {
        modal->add_tab(tab.name, tab.id, tab.create, tab.can_close, tab.close);
    }
    modal->set_selected_tab(0);
    Container* right = modal->get_header()->right;
    auto* quit = context.create_element<IconButton>(right, "icons/Quit.svg", ButtonStyle::Basic, kIconSize);
    quit->add_pressed_callback(&quit_pressed);
    auto* close = context.create_element<IconButton>(right, "icons/X.svg", ButtonStyle::Basic, kIconSize);
    close->add_pressed_callback([modal] { modal->close(); });
    context.close();
    if (reopen != kNoContext) reopen.open();
    g_modal = modal;
}

ContextId get_modal_context_id() { return built_modal()->get_context(); }

void open_modal() { built_modal()->open(); }

TabbedModal* get_modal() { return built_modal(); }

void select_tab(const std::string& tab_id) {
    if (g_modal == nullptr) {
        throw std::runtime_error("No tab with ID '" + tab_id + "' has been added to the config modal.");
    }
    g_modal->set_selected_tab_by_id(tab_id);
}

void shut_modal_down() {
    TabbedModal* modal = std::exchange(g_modal, nullptr);
    if (modal == nullptr || !modal->is_modal_open()) return;
    const int shown = modal->get_selected_tab();
    const std::vector<TabDefinition>& tabs = get_tabs();
    if (shown < 0 || shown >= static_cast<int>(tabs.size())) return;
    const TabDefinition& tab = tabs[shown];
    // Unapplied changes are dropped as Discard drops them.
    velkor::config::Config* config = find_config(tab.id);
    if (config != nullptr && config->get_requires_confirmation()) config->revert_temp_values();
    if (tab.close) tab.close(TabCloseContext::ModalClose);
    // The bindings too, which their own tab writes only when it is the one left.
    if (tab.id != "controls") velkorinput::save_controls(velkor::get_config_path() / "controls.json");
}

} // namespace velkorui::config
