#pragma once
// What the menu stand-ins were asked to do, for the tests of their callers.
#include "velkorui/basic_elements.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace velkorui::stand_in {

enum class PromptKind { Choice, Info, Notification };

struct PromptCall {
    PromptKind kind;
    std::string header;
    std::string text;
    std::string confirm_label; ///< the button of an info prompt
    std::string cancel_label;
    ButtonStyle confirm_style = ButtonStyle::Primary;
    ButtonStyle cancel_style = ButtonStyle::Primary;
    uint8_t focused = 0;
};

/// The open prompt's callbacks; empty when none is open.
struct OpenPrompt {
    bool open = false;
    std::function<void()> confirm;
    std::function<void()> cancel;
};

struct MenuCalls {
    int launcher_updates = 0;
    int modal_opens = 0;
    std::vector<std::string> selected_tabs;
    std::vector<PromptCall> prompts; ///< every prompt opened, in order
    int prompt_closes = 0;
    OpenPrompt current;
};

/// The record, guarded by menu_calls_mutex (taken after any UI lock, never held across a callback).
std::mutex& menu_calls_mutex();
MenuCalls& menu_calls();

/// Runs the open prompt's confirm (true) or cancel callback and closes it, as its buttons do.
void press_prompt_button(bool confirm);

} // namespace velkorui::stand_in
