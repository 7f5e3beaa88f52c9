// Stand-ins until the launcher, prompt and configuration menus are built:
// each makes its context (the launcher's holds one label with the program name), and the calls
// the runtime makes on them are recorded.
#include "menus/menu_stand_ins.h"

#include "velkorui/basic_elements.h"
#include "velkorui/config_tabs.h"
#include "velkorui/menus.h"
#include "velkorui/ui.h"

#include <mutex>
#include <stdexcept>

namespace velkorui {

namespace {
// Set once by the UI's init hook, on the thread that starts the renderer.
ContextId g_launcher = kNoContext;
ContextId g_prompt = kNoContext;
ContextId g_config_modal = kNoContext;

/// Replaces the open prompt, then runs the cancel callback of the one replaced.
void open_prompt(stand_in::PromptCall call, std::function<void()> confirm, std::function<void()> cancel) {
    std::function<void()> replaced;
    {
        std::lock_guard lock(stand_in::menu_calls_mutex());
        stand_in::MenuCalls& calls = stand_in::menu_calls();
        if (calls.current.open) replaced = std::move(calls.current.cancel);
        calls.prompts.push_back(std::move(call));
        calls.current = {true, std::move(confirm), std::move(cancel)};
    }
    if (replaced) replaced();
}
} // namespace

namespace stand_in {

std::mutex& menu_calls_mutex() {
    static std::mutex mutex;
    return mutex;
}

MenuCalls& menu_calls() {
    static MenuCalls calls;
    return calls;
}

void press_prompt_button(bool confirm) {
    std::function<void()> callback;
    {
        std::lock_guard lock(stand_in::menu_calls_mutex());
        OpenPrompt& current = menu_calls().current;
        if (!current.open) return;
        callback = confirm ? std::move(current.confirm) : std::move(current.cancel);
        current = {};
    }
    if (callback) callback();
}

} // namespace stand_in

void init_launcher_menu() {
    g_launcher = create_context();
    g_launcher.open();
    g_launcher.create_element<Label>(g_launcher.get_root_element(), programconfig::get_program_name(),
                                     LabelStyle::Normal);
    g_launcher.close();
}

ContextId get_launcher_context_id() { return g_launcher; }

// Recording stand-in.
void update_launcher_menu() {
    std::lock_guard lock(stand_in::menu_calls_mutex());
    stand_in::menu_calls().launcher_updates++;
}

void init_prompt_context() { g_prompt = create_context(); }

// Recording stand-ins of the prompt overlay.
void open_choice_prompt(const std::string& header, const std::string& text, const std::string& confirm_label,
                        const std::string& cancel_label, std::function<void()> confirm, std::function<void()> cancel,
                        ButtonStyle confirm_style, ButtonStyle cancel_style, uint8_t focused) {
    open_prompt({stand_in::PromptKind::Choice, header, text, confirm_label, cancel_label, confirm_style, cancel_style,
                 focused},
                std::move(confirm), std::move(cancel));
}

void open_info_prompt(const std::string& header, const std::string& text, const std::string& button_label,
                      std::function<void()> callback, ButtonStyle style) {
    open_prompt({stand_in::PromptKind::Info, header, text, button_label, "", style, style, 0}, std::move(callback),
                nullptr);
}

void open_notification(const std::string& header, const std::string& text) {
    open_prompt({stand_in::PromptKind::Notification, header, text, "", "", ButtonStyle::Primary, ButtonStyle::Primary, 0},
                nullptr, nullptr);
}

void close_prompt() {
    std::function<void()> cancel;
    {
        std::lock_guard lock(stand_in::menu_calls_mutex());
        stand_in::MenuCalls& calls = stand_in::menu_calls();
        calls.prompt_closes++;
        if (calls.current.open) cancel = std::move(calls.current.cancel);
        calls.current = {};
    }
    if (cancel) cancel();
}

namespace config {

void init_modal() { g_config_modal = create_context(); }

ContextId get_modal_context_id() {
    if (g_config_modal == kNoContext) throw std::runtime_error("The configuration modal has not been built");
    return g_config_modal;
}

// Recording stand-in: shows the modal's context.
void open_modal() {
    {
        std::lock_guard lock(stand_in::menu_calls_mutex());
        stand_in::menu_calls().modal_opens++;
    }
    if (!is_context_shown(get_modal_context_id())) show_context(get_modal_context_id());
}

// Recording stand-in.
void select_tab(const std::string& tab_id) {
    std::lock_guard lock(stand_in::menu_calls_mutex());
    stand_in::menu_calls().selected_tabs.push_back(tab_id);
}

} // namespace config

} // namespace velkorui
