#pragma once
// What the prompt overlay shows, read from its elements, for tests of it and its callers.
#include "velkorui/basic_elements.h"

#include <functional>
#include <string>

namespace velkorui::detail {

struct PromptView {
    bool shown = false;
    /// The header's and the text's words as shown, without markup.
    std::string header;
    std::string text;
    bool buttons_shown = false;
    bool confirm_shown = false;
    bool cancel_shown = false;
    std::string confirm_label;
    std::string cancel_label;
    ButtonStyle confirm_style = ButtonStyle::Primary;
    ButtonStyle cancel_style = ButtonStyle::Primary;
    /// The element focused when the overlay takes the focus.
    Element* autofocus = nullptr;
    Button* confirm_button = nullptr;
    Button* cancel_button = nullptr;
    Label* text_label = nullptr;
};

/// An empty view before init_prompt_context.
PromptView get_prompt_view();
/// Runs what a press of the confirm (true) or cancel button runs; nothing while it is hidden.
void press_prompt_button(bool confirm);
/// Called with the view after each open and each close of a shown prompt; empty: none.
void set_prompt_observer(std::function<void(const PromptView&)> observer);
/// Forgets the overlay once its context is gone, so that init_prompt_context builds it again.
void forget_prompt_context();

} // namespace velkorui::detail
