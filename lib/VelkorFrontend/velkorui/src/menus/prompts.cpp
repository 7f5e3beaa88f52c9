// The prompt overlay: one box with a header, a text and up to two buttons, above every other
// context. Every operation holds the UI lock, as the frame hook that runs the buttons' handlers
// does; the prompt lock guards the stored actions and is taken last, after any context's lock.
// No action runs under either lock.
#include "menus/prompt_overlay.h"
#include "velkorui/menus.h"
#include "velkorui/theme.h"
#include "velkorui/ui.h"
#include "velkorui/ui_docui.h"

#include <docui/element.h>

#include <utility>

#include <cstdint>
#include <mutex>

namespace velkorui {

namespace {

constexpr uint32_t kHorizontal = 3;
constexpr uint32_t kButtonSize = 48;
constexpr float kTextLineSpacing = 1.3f;

enum class Kind { Choice, Info, Notification };

struct PromptState {
    /// Guards the actions, the generation and the observer.
    std::mutex mutex;
    // Changed only by init_prompt_context and forget_prompt_context, under the UI lock.
    ContextId context = kNoContext;
    Label* header_label = nullptr;
    Label* text_label = nullptr;
    Element* button_row = nullptr;
    Button* confirm_button = nullptr;
    Button* cancel_button = nullptr;
    Kind kind = Kind::Notification;
    std::function<void()> confirm_action;
    std::function<void()> cancel_action;
    /// Run by Escape in place of the cancel action when set.
    std::function<void()> back_action;
    /// Counts the opens, so that a handler whose action opened a prompt leaves it shown.
    uint64_t generation = 0;
    std::function<void(const detail::PromptView&)> observer;
};

PromptState& prompt_state() {
    static PromptState state;
    return state;
}

/// The UI lock, with the caller's open context closed for as long as it is held (the frame
/// hook takes the UI lock before any context's).
class UiLock {
public:
    UiLock() : reopen_(try_close_current_context()), ui_(get_ui_lock()) {}
    ~UiLock() { release(); }
    void release() {
        if (ui_.owns_lock()) ui_.unlock();
        if (reopen_ != kNoContext) std::exchange(reopen_, kNoContext).open();
    }

private:
    ContextId reopen_;
    std::unique_lock<std::recursive_mutex> ui_;
};

/// The text that the element's markup came to, without its tags.
std::string node_text(const docui::Element* node) {
    if (const auto* text = dynamic_cast<const docui::ElementText*>(node)) return text->GetText();
    std::string out;
    for (int i = 0; i < node->GetNumChildren(); ++i) out += node_text(node->GetChild(i));
    return out;
}

bool is_displayed(const Element* element) { return element->get_display() != Display::None; }

/// Under the UI lock.
detail::PromptView make_view(PromptState& s) {
    detail::PromptView view;
    if (s.context == kNoContext) return view;
    view.shown = is_context_shown(s.context);
    // Texts reach the elements at the context's next update.
    s.context.open();
    s.context.process_updates();
    view.header = node_text(s.header_label->get_rml_element());
    view.text = node_text(s.text_label->get_rml_element());
    view.buttons_shown = is_displayed(s.button_row);
    view.confirm_shown = is_displayed(s.confirm_button);
    view.cancel_shown = is_displayed(s.cancel_button);
    view.confirm_label = node_text(s.confirm_button->get_label()->get_rml_element());
    view.cancel_label = node_text(s.cancel_button->get_label()->get_rml_element());
    view.confirm_style = s.confirm_button->get_style();
    view.cancel_style = s.cancel_button->get_style();
    s.context.close();
    view.autofocus = s.context.get_autofocus_element();
    view.confirm_button = s.confirm_button;
    view.cancel_button = s.cancel_button;
    view.text_label = s.text_label;
    return view;
}

/// Under the UI lock.
void notify(PromptState& s) {
    std::function<void(const detail::PromptView&)> observer;
    {
        std::lock_guard prompt(s.mutex);
        observer = s.observer;
    }
    if (observer) observer(make_view(s));
}

void show_element(Element* element, bool shown) {
    // show() brings back the display that hide() took away, so only a hidden element gets it.
    if (shown && element->get_display() == Display::None) {
        element->show();
    } else if (!shown) {
        element->hide();
    }
}

struct Request {
    Kind kind;
    std::string header;
    std::string text;
    std::string confirm_label;
    std::string cancel_label;
    std::function<void()> confirm_action;
    std::function<void()> cancel_action;
    ButtonStyle confirm_style;
    ButtonStyle cancel_style;
    uint8_t focused;
    std::function<void()> back_action;
};

void open_prompt(Request request) {
    PromptState& s = prompt_state();
    std::function<void()> displaced;
    UiLock lock;
    if (s.context == kNoContext) return;

    s.context.open();
    s.header_label->set_text_unescaped(request.header);
    s.text_label->set_text_unescaped(request.text);
    const bool choice = request.kind == Kind::Choice;
    show_element(s.button_row, request.kind != Kind::Notification);
    show_element(s.confirm_button, choice);
    show_element(s.cancel_button, request.kind != Kind::Notification);
    if (choice) {
        s.confirm_button->set_text(request.confirm_label);
        s.confirm_button->set_style(request.confirm_style);
    }
    if (request.kind != Kind::Notification) {
        s.cancel_button->set_text(request.cancel_label);
        s.cancel_button->set_style(request.cancel_style);
    }
    {
        std::lock_guard prompt(s.mutex);
        displaced = std::exchange(s.cancel_action, nullptr);
        s.kind = request.kind;
        s.confirm_action = choice ? std::move(request.confirm_action) : nullptr;
        s.cancel_action = request.kind != Kind::Notification ? std::move(request.cancel_action) : nullptr;
        s.back_action = choice ? std::move(request.back_action) : nullptr;
        ++s.generation;
    }
    s.context.close();

    const bool focus_cancel = (choice && request.focused == 1) || request.kind == Kind::Info;
    s.context.set_autofocus_element(focus_cancel ? static_cast<Element*>(s.cancel_button) : s.confirm_button);
    // Over a shown prompt the displaced action is that prompt's cancel; otherwise it is stale.
    const bool was_shown = is_context_shown(s.context);
    if (!was_shown) {
        show_context(s.context);
        displaced = nullptr;
    }
    notify(s);
    lock.release();
    if (displaced) displaced();
}

/// Runs the action taken out at that generation, then hides the prompt unless the action
/// opened another.
void run_then_hide(const std::function<void()>& action, uint64_t generation) {
    PromptState& s = prompt_state();
    if (action) action();
    UiLock lock;
    if (s.context == kNoContext) return;
    {
        std::lock_guard prompt(s.mutex);
        if (s.generation != generation) return;
    }
    if (is_context_shown(s.context)) {
        hide_context(s.context);
        notify(s);
    }
}

/// The confirm and cancel buttons' pressed handler.
void on_button(bool confirm) {
    PromptState& s = prompt_state();
    std::function<void()> action;
    uint64_t generation = 0;
    {
        std::lock_guard prompt(s.mutex);
        action = std::exchange(confirm ? s.confirm_action : s.cancel_action, nullptr);
        generation = s.generation;
    }
    run_then_hide(action, generation);
}

/// Escape or Back: the prompt's own back action, else what its cancel button does. A notice
/// without buttons stays until its caller closes it.
void on_back() {
    PromptState& s = prompt_state();
    std::function<void()> action;
    uint64_t generation = 0;
    {
        std::lock_guard prompt(s.mutex);
        if (s.kind == Kind::Notification) return;
        if (s.back_action) {
            action = std::exchange(s.back_action, nullptr);
            s.confirm_action = s.cancel_action = nullptr;
        } else {
            action = std::exchange(s.cancel_action, nullptr);
        }
        generation = s.generation;
    }
    run_then_hide(action, generation);
}

/// The prompt's root: it hears the menu actions of every key that reaches the prompt.
class PromptRoot : public Element {
public:
    PromptRoot(ResourceId id, Element* parent) : Element(id, parent, event_mask(EventType::MenuAction), "div") {}
    std::string_view get_type_name() const override { return "PromptRoot"; }

    void process_event(const Event& event) override {
        if (event.type != EventType::MenuAction) return;
        switch (std::get<EventMenuAction>(event.data).action) {
        case MenuAction::Back:
        case MenuAction::Toggle: on_back(); break;
        case MenuAction::Accept: accept_unfocused(); break;
        default: break;
        }
    }

private:
    /// Return with no button focused (the prompt opened after a click) presses the prompt's own
    /// choice, the button it would focus, at once; a focused one is pressed by docui itself.
    static void accept_unfocused() {
        PromptState& s = prompt_state();
        const ContextId context = get_current_context();
        const Element* focused = context.get_focused_element();
        if (focused == s.confirm_button || focused == s.cancel_button || !is_displayed(s.button_row)) return;
        Element* chosen = context.get_autofocus_element();
        for (Button* button : {s.confirm_button, s.cancel_button}) {
            if (chosen != button || !is_displayed(button)) continue;
            button->focus();
            on_button(button == s.confirm_button);
            return;
        }
    }
};

} // namespace

void init_prompt_context() {
    PromptState& s = prompt_state();
    UiLock lock;
    s.context = create_context();
    s.context.open();
    Element* root = s.context.create_element<PromptRoot>(s.context.get_root_element());
    root->set_display(Display::Flex);
    root->set_flex_direction(FlexDirection::Column);
    root->set_background_color(ThemeColor::Transparent);

    Element* backdrop = s.context.create_element<Element>(root, 0u, std::string("div"));
    backdrop->set_background_color(ThemeColor::BGOverlay);
    backdrop->set_position(Position::Absolute);
    backdrop->set_inset(0, Unit::Dp);

    Element* centre = s.context.create_element<Element>(root, 0u, std::string("div"));
    centre->set_display(Display::Flex);
    centre->set_position(Position::Absolute);
    centre->set_inset(0, Unit::Dp);
    centre->set_align_items(AlignItems::Center);
    centre->set_justify_content(JustifyContent::Center);

    Element* box = s.context.create_element<Element>(centre, 0u, std::string("div"));
    box->set_display(Display::Flex);
    box->set_position(Position::Relative);
    box->set_flex_grow(1);
    box->set_flex_shrink(1);
    box->set_flex_basis(100, Unit::Percent);
    box->set_flex_direction(FlexDirection::Column);
    box->set_width(100, Unit::Percent);
    box->set_max_width(700, Unit::Dp);
    box->set_height_auto();
    // A text taller than the window scrolls between the header and the buttons.
    box->set_max_height(100, Unit::Percent);
    box->set_margin_auto();
    box->set_border_width(theme::border_width, Unit::Dp);
    box->set_border_radius(theme::border_radius_large, Unit::Dp);
    box->set_border_color(ThemeColor::WhiteA20);
    // Opaque: the page behind must not show through the text.
    box->set_background_color(ThemeColor::ModalOverlay, 255);

    s.header_label = s.context.create_element<Label>(box, LabelStyle::Huge);
    s.header_label->set_margin(24, Unit::Dp);
    s.header_label->set_flex_shrink(0);
    s.text_label = s.context.create_element<Label>(box, LabelStyle::Normal);
    s.text_label->set_margin(24, Unit::Dp);
    s.text_label->set_margin_top(0, Unit::Dp);
    // The body type's line height is its size: descenders would touch the next line.
    s.text_label->set_line_height(get_typography(Typography::Body).size * kTextLineSpacing, Unit::Dp);
    // Each line of the text on a line of its own; a word wider than the box (a long path) breaks
    // inside it.
    s.text_label->set_white_space(WhiteSpace::PreLine);
    s.text_label->set_overflow_wrap(OverflowWrap::BreakWord);
    s.text_label->set_overflow_y(Overflow::Auto);

    s.button_row = s.context.create_element<Element>(box, 0u, std::string("div"));
    s.button_row->set_display(Display::Flex);
    s.button_row->set_flex_direction(FlexDirection::Row);
    s.button_row->set_as_navigation_container(kHorizontal);
    s.button_row->set_justify_content(JustifyContent::SpaceBetween);
    s.button_row->set_align_items(AlignItems::Center);
    s.button_row->set_padding(24, Unit::Dp);
    s.button_row->set_border_top_width(theme::border_width, Unit::Dp);
    s.button_row->set_border_top_color(ThemeColor::BorderSoft);
    s.button_row->set_flex_shrink(0);

    s.confirm_button = s.context.create_element<Button>(s.button_row, "", ButtonStyle::Success, kButtonSize);
    s.confirm_button->set_min_width(185, Unit::Dp);
    s.confirm_button->add_pressed_callback([] { on_button(true); });
    s.cancel_button = s.context.create_element<Button>(s.button_row, "", ButtonStyle::Danger, kButtonSize);
    s.cancel_button->set_min_width(185, Unit::Dp);
    s.cancel_button->add_pressed_callback([] { on_button(false); });
    s.context.close();
}

void open_choice_prompt(const std::string& header, const std::string& text, const std::string& confirm_label,
                        const std::string& cancel_label, std::function<void()> confirm, std::function<void()> cancel,
                        ButtonStyle confirm_style, ButtonStyle cancel_style, uint8_t focused,
                        std::function<void()> back) {
    open_prompt({Kind::Choice, header, text, confirm_label, cancel_label, std::move(confirm), std::move(cancel),
                 confirm_style, cancel_style, focused, std::move(back)});
}

void open_info_prompt(const std::string& header, const std::string& text, const std::string& button_label,
                      std::function<void()> callback, ButtonStyle style) {
    open_prompt({Kind::Info, header, text, "", button_label, nullptr, std::move(callback), style, style, 1, nullptr});
}

void open_notification(const std::string& header, const std::string& text) {
    open_prompt({Kind::Notification, header, text, "", "", nullptr, nullptr, ButtonStyle::Primary,
                 ButtonStyle::Primary, 0, nullptr});
}

void close_prompt() {
    PromptState& s = prompt_state();
    std::function<void()> action;
    uint64_t generation = 0;
    {
        UiLock lock;
        if (s.context == kNoContext || !is_context_shown(s.context)) return;
        std::lock_guard prompt(s.mutex);
        // The action stays stored: the next open drops it unrun.
        action = s.cancel_action;
        generation = s.generation;
    }
    run_then_hide(action, generation);
}

bool is_prompt_shown() {
    UiLock lock;
    const ContextId context = prompt_state().context;
    return context != kNoContext && is_context_shown(context);
}

namespace detail {

PromptView get_prompt_view() {
    UiLock lock;
    return make_view(prompt_state());
}

void press_prompt_button(bool confirm) {
    if (get_prompt_view().shown) on_button(confirm);
}

void set_prompt_observer(std::function<void(const PromptView&)> observer) {
    std::lock_guard prompt(prompt_state().mutex);
    prompt_state().observer = std::move(observer);
}

void forget_prompt_context() {
    PromptState& s = prompt_state();
    UiLock lock;
    s.context = kNoContext;
    s.header_label = s.text_label = nullptr;
    s.button_row = nullptr;
    s.confirm_button = s.cancel_button = nullptr;
    std::lock_guard prompt(s.mutex);
    s.confirm_action = s.cancel_action = nullptr;
}

} // namespace detail

} // namespace velkorui
