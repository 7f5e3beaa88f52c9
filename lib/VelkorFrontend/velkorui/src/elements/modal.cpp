/*
 * Runs modal dialogs, plain and tabbed, each created in a UI context of its own that opening shows
 * and closing hides. Menu actions are looked up in a map of prompts, which also feeds a footer
 * showing the bindings of the input device in use. Update events, queued again each time, compare
 * that device with the one the footer was drawn for and rebuild it on a change. In the tabbed
 * form, choosing a tab only records an index once the current page agrees, and the next Update
 * replaces the body's contents. A page can refuse both a tab switch and the closing of the modal.
 */
#include "velkorui/modal.h"

#include "velkorui/ui.h"

#include "velkorinput/bindings.h"
#include "velkorinput/players.h"
#include "velkorinput/profiles.h"

#include <iterator>

namespace velkorui {

namespace {

constexpr uint32_t kVertical = 2;
// Lies outside the two real values that get_prompt_device returns, 0 for a controller and 1 for a
// keyboard.
constexpr uint32_t kNoDevice = 2;
// Footer prompts appear in this order, whatever the order they were added in. An action missing
// from this list would still run its callback but would get no prompt.
constexpr MenuAction kFooterOrder[] = {MenuAction::Accept, MenuAction::Back,     MenuAction::Toggle,
                                       MenuAction::TabLeft, MenuAction::TabRight, MenuAction::Apply};

bool (*g_controller_input)() = &is_controller_input_active;

uint32_t key(MenuAction action) { return static_cast<uint32_t>(action); }

/// A fresh context with T made under its root; the caller's open context is kept.
template <typename T> T* create_in_new_context(ModalType type) {
    // T's constructor creates its children in the current context, so the new context has to be
    // the open one while it runs. If the caller had none open, none is left open afterwards.
    const ContextId reopen = try_close_current_context();
    const ContextId context = create_context();
    context.open();
    auto* root = static_cast<Document*>(context.get_root_element());
    T* modal = context.create_element<T>(root, context, type);
    context.close();
    if (reopen != kNoContext) reopen.open();
    return modal;
}

} // namespace

// Single player picks the device from the replaceable controller check; otherwise player 0's
// assigned device counts. The result pairs the device with its profile index, and both are
// compared later to notice a change.
PromptDevice get_prompt_device() {
    if (velkorinput::is_single_player_mode()) {
        if (g_controller_input()) return {0, velkorinput::get_sp_controller_profile_index()};
        return {1, velkorinput::get_sp_keyboard_profile_index()};
    }
    const int32_t kind = velkorinput::get_player_input_type(0, false);
    // Any kind other than 0 or 1 becomes {2, -1}, so the cast below sees only those two values.
    if (kind != 0 && kind != 1) return {kNoDevice, -1};
    return {static_cast<uint32_t>(kind),
            velkorinput::get_player_profile_index(0, static_cast<velkorinput::InputDevice>(kind))};
}

// Replaces the controller check used in single player mode. Null restores the default, so the
// pointer can be called without a test.
void detail::set_controller_input_source(bool (*source)()) {
    g_controller_input = source != nullptr ? source : &is_controller_input_active;
}

ModalOverlay::ModalOverlay(ResourceId id, Element* parent, Modal* modal_)
    : Element(id, parent,
              event_mask(EventType::Click) | event_mask(EventType::Focus) | event_mask(EventType::Hover) |
                  event_mask(EventType::Enable),
              "div"),
      modal(modal_) {
    set_display(Display::Block);
    set_position(Position::Absolute);
    set_inset(0, Unit::Dp);
    set_background_color(ThemeColor::BGOverlay);
}

// The events in the overlay's mask end here without effect: a click on the backdrop does not close
// the modal.
void ModalOverlay::process_event(const Event&) {}

Modal* Modal::create(ModalType type) { return create_in_new_context<Modal>(type); }

// Starts hidden until open_modal. The modal's own context must be current here, which
// create_in_new_context arranges, because all children are made through it, while context_ is kept
// for showing and hiding later.
Modal::Modal(ResourceId id, Document* parent, ContextId context, ModalType type)
    : Element(id, parent, event_mask(EventType::MenuAction), "div"), modal_type_(type), context_(context) {
    set_display(Display::None);
    set_position(Position::Absolute);
    set_inset(0, Unit::Dp);

    const ContextId open = get_current_context();
    overlay_ = open.create_element<ModalOverlay>(this, this);
    Element* centre = open.create_element<Element>(overlay_, 0u, std::string("div"));
    centre->set_display(Display::Flex);
    centre->set_position(Position::Absolute);
    centre->set_inset(0, Unit::Dp);
    // Keeps the frame off the edges of the screen; the 64 dp at the bottom are also the strip in
    // which the footer, 64 dp high, is placed.
    centre->set_padding(64, Unit::Dp);
    centre->set_align_items(AlignItems::Center);
    centre->set_justify_content(JustifyContent::Center);

    modal_element_ = open.create_element<Element>(centre, 0u, std::string("div"));
    modal_element_->set_display(Display::Flex);
    modal_element_->set_position(Position::Relative);
    modal_element_->set_flex_grow(1);
    modal_element_->set_flex_shrink(1);
    modal_element_->set_flex_basis(100, Unit::Percent);
    modal_element_->set_flex_direction(FlexDirection::Column);
    modal_element_->set_width(100, Unit::Percent);
    modal_element_->set_max_width(1920, Unit::Dp);
    modal_element_->set_height(100, Unit::Percent);
    modal_element_->set_margin_auto();
    modal_element_->set_border_width(theme::border_width, Unit::Dp);
    modal_element_->set_border_radius(theme::border_radius_large, Unit::Dp);
    modal_element_->set_border_color(ThemeColor::Border);
    // Opaque: a modal over a page must not show the page's text under its own.
    modal_element_->set_background_color(ThemeColor::ModalOverlay, 255);
    modal_element_->set_as_navigation_container(kVertical);
    modal_element_->set_nav_wrap(true);

    header_ = open.create_element<ConfigHeaderFooter>(modal_element_, true);
    header_->set_padding_top(0, Unit::Dp);
    header_->set_padding_bottom(0, Unit::Dp);
    header_->set_padding_left(8, Unit::Dp);
    header_->set_padding_right(8, Unit::Dp);
    header_->set_border_top_left_radius(theme::border_radius_large, Unit::Dp);
    header_->set_border_top_right_radius(theme::border_radius_large, Unit::Dp);

    body_ = open.create_element<Element>(modal_element_, 0u, std::string("div"));
    body_->set_display(Display::Flex);
    body_->set_position(Position::Relative);
    body_->set_flex_grow(1);
    body_->set_flex_shrink(1);
    body_->set_flex_basis_auto();
    body_->set_flex_direction(FlexDirection::Row);
    body_->set_width(100, Unit::Percent);

    // The virtual close, so that a tabbed modal's tabs may refuse.
    add_footer_prompt(MenuAction::Toggle, [this] { close(); }, "Close");
}

// Adding an action again replaces its callback and label. An empty label keeps the callback
// working but shows no prompt. The first call comes from the Modal constructor and creates the
// footer, so overlay_ must exist by then.
void Modal::add_footer_prompt(MenuAction action, std::function<void()> callback, std::string label) {
    prompts_[key(action)] = {std::move(callback), std::move(label)};
    rebuild_footer_prompts();
}

void Modal::remove_footer_prompt(MenuAction action) {
    // Removing an action that has no prompt costs no rebuild, so callers need not check first.
    if (prompts_.erase(key(action)) != 0) rebuild_footer_prompts();
}

void Modal::set_on_close(std::function<void()> on_close) { on_close_ = std::move(on_close); }

void Modal::open() { open_modal(); }

bool Modal::close() { return close_modal(); }

// The part of opening that both kinds of modal share; it may be called while the context is
// already shown. is_open_ is what lets Update follow device changes.
void Modal::open_modal() {
    if (!is_context_shown(context_)) show_context(context_);
    is_open_ = true;
    set_display(Display::Block);
}

// Closes without asking anyone; a refusal has to happen before this call, as in
// TabbedModal::close. on_close_ runs last, when the modal is already hidden and marked closed, and
// it runs even if the context was not shown.
bool Modal::close_modal() {
    if (is_context_shown(context_)) {
        set_display(Display::None);
        hide_context(context_);
    }
    is_open_ = false;
    if (on_close_) on_close_();
    return true;
}

// Draws the prompts anew for the current device. The footer element is made once and afterwards
// only emptied, so its layout is set a single time.
void Modal::rebuild_footer_prompts() {
    const ContextId open = get_current_context();
    if (footer_ != nullptr) {
        footer_->clear_children();
    } else {
        footer_ = open.create_element<Element>(overlay_, 0u, std::string("div"));
        footer_->set_position(Position::Absolute);
        // Both sides set, so that the auto margins centre it under the modal at every width:
        // its 64 dp of padding match the centring box's, its maximum the modal's plus them.
        footer_->set_left(0, Unit::Dp);
        footer_->set_right(0, Unit::Dp);
        footer_->set_bottom(0, Unit::Dp);
        footer_->set_margin_left_auto();
        footer_->set_margin_right_auto();
        footer_->set_padding_left(64, Unit::Dp);
        footer_->set_padding_right(64, Unit::Dp);
        footer_->set_width(100, Unit::Percent);
        footer_->set_max_width(2048, Unit::Dp);
        footer_->set_height(64, Unit::Dp);
        footer_->set_display(Display::Flex);
        footer_->set_justify_content(JustifyContent::FlexStart);
        footer_->set_align_items(AlignItems::Center);
        footer_->set_gap(32, Unit::Dp);
    }
    const PromptDevice device = get_prompt_device();
    if (device.input_type == kNoDevice) {
        // The same pair that get_prompt_device reports for no device, so the next Update finds no
        // difference and leaves the empty footer alone.
        prompt_input_type_ = kNoDevice;
        prompt_profile_ = -1;
        return;
    }
    // Recorded before the profile check below. If that check returned first, Update would see a
    // difference every time and rebuild without end.
    prompt_input_type_ = device.input_type;
    prompt_profile_ = device.profile;
    // A profile that was never made has no bindings to show (reading one would throw).
    const bool profile_known = device.profile >= 0 && device.profile < velkorinput::get_profile_count();
    if (!profile_known) return;

    for (MenuAction action : kFooterOrder) {
        const auto it = prompts_.find(key(action));
        if (it == prompts_.end() || it->second.label.empty()) continue;
        const uint32_t input = get_menu_action_input(action);
        // An action that maps to no game input has no binding to look up.
        if (input >= velkorinput::num_game_inputs) continue;
        std::vector<velkorinput::InputField> kept;
        // Each input has two binding slots. Empty ones and keyboard keys reserved for menus are
        // dropped, so a menu-only key in slot 0 and an ordinary key in slot 1 leave one glyph.
        for (size_t slot = 0; slot < 2; ++slot) {
            const velkorinput::InputField& field =
                velkorinput::get_input_binding(device.profile, static_cast<velkorinput::GameInput>(input), slot);
            if (field.input_type == static_cast<uint32_t>(velkorinput::InputType::None)) continue;
            if (field.input_type == static_cast<uint32_t>(velkorinput::InputType::Keyboard) &&
                is_menu_only_scancode(static_cast<uint32_t>(field.input_id))) {
                continue;
            }
            kept.push_back(field);
        }
        // A label with no glyph beside it would tell the player nothing, so the whole prompt is
        // left out.
        if (kept.empty()) continue;
        Element* prompt = open.create_element<Element>(footer_, 0u, std::string("span"));
        prompt->set_display(Display::Flex);
        prompt->set_flex_direction(FlexDirection::Row);
        prompt->set_align_items(AlignItems::Center);
        prompt->set_gap(4, Unit::Dp);
        prompt->set_color(ThemeColor::TextA80);
        open.create_element<Label>(prompt, it->second.label + ":", Typography::LabelSmall);
        for (const velkorinput::InputField& field : kept) {
            Label* glyph = open.create_element<Label>(prompt, field.to_string(), Typography::LabelSmall);
            glyph->set_font_family("promptfont");
            glyph->set_font_style(FontStyle::Normal);
            glyph->set_font_weight(400);
        }
    }
}

void Modal::process_event(const Event& event) {
    switch (event.type) {
    case EventType::MenuAction: {
        const auto it = prompts_.find(key(std::get<EventMenuAction>(event.data).action));
        if (it != prompts_.end() && it->second.callback) it->second.callback();
        break;
    }
    case EventType::Update:
        // A closed modal skips the check; a device change made meanwhile is picked up by the first
        // Update after opening.
        if (is_open_) {
            PromptDevice device = get_prompt_device();
            if (device.input_type == kNoDevice) device.profile = -1;
            if (device.input_type != prompt_input_type_ || device.profile != prompt_profile_) rebuild_footer_prompts();
        }
        // Each Update asks for the next one, also while closed, which keeps the device check
        // going.
        queue_update();
        break;
    default: break;
    }
}

TabbedModal* TabbedModal::create(ModalType type) { return create_in_new_context<TabbedModal>(type); }

TabbedModal::TabbedModal(ResourceId id, Document* parent, ContextId context, ModalType type)
    : Modal(id, parent, context, type) {
    // Back moves the focus to the tab bar instead of closing; Toggle, added by the base
    // constructor, closes. tab_set_ stays null until the first tab is added, hence the test.
    add_footer_prompt(MenuAction::Back, [this] {
        if (tab_set_ != nullptr) tab_set_->focus_selected_tab();
    }, "Back");
    add_footer_prompt(MenuAction::TabLeft, [this] { step_tab(-1); }, "Previous Tab");
    add_footer_prompt(MenuAction::TabRight, [this] { step_tab(1); }, "Next Tab");
}

// Any of the callbacks may be empty: a page without can_close never refuses. The page's contents
// are not built here but when the tab is first displayed.
void TabbedModal::add_tab(std::string name, std::string id, std::function<void(ContextId, Element*)> create_contents,
                          std::function<bool(TabCloseContext)> can_close,
                          std::function<void(TabCloseContext)> on_close) {
    TabContext tab;
    tab.name = std::move(name);
    tab.id = std::move(id);
    tab.create_contents = std::move(create_contents);
    tab.can_close = std::move(can_close);
    tab.on_close = std::move(on_close);
    // tabs_ and the tab bar grow together, one entry each, because an index from one is used
    // directly in the other.
    tabs_.push_back(std::move(tab));
    initialize_tab(tabs_.back());
}

void TabbedModal::initialize_tab(TabContext& tab) {
    if (tab_set_ == nullptr) {
        get_header()->set_padding_left(0, Unit::Dp);
        tab_set_ = get_current_context().create_element<TabSet>(get_header()->left);
        tab_set_->set_on_select([this](int index) { switch_tab(index); });
    }
    tab_set_->add_tab(tab.name);
}

// Called when the tab bar's selection changes. With tab 0 open and tab 2 chosen, a refusal by tab
// 0 puts the bar back on 0 and leaves selected_tab_ and the body as they were; otherwise tab 0's
// on_close runs and selected_tab_ becomes 2.
void TabbedModal::switch_tab(int index) {
    if (selected_tab_ >= 0 && selected_tab_ < static_cast<int>(tabs_.size())) {
        TabContext& current = tabs_[selected_tab_];
        if (current.can_close && !current.can_close(TabCloseContext::TabSwitch)) {
            tab_set_->set_selected_tab(selected_tab_, false);
            return;
        }
        if (current.on_close) current.on_close(TabCloseContext::TabSwitch);
    }
    // Only the index changes here. The old page's elements live until the next Update, so a
    // handler running inside that page can still finish.
    selected_tab_ = index;
}

void TabbedModal::step_tab(int step) {
    if (tabs_.empty() || tab_set_ == nullptr) return;
    const int next = tab_set_->find_enabled_tab(tab_set_->get_selected_tab(), step);
    tab_set_->set_selected_tab(next, true);
    // selected_tab_ equals next only if the current page let the switch happen; after a refusal
    // the focus stays where it was.
    if (next >= 0 && selected_tab_ == next) tab_set_->focus_selected_tab();
}

void TabbedModal::set_selected_tab(int index) {
    if (tab_set_ != nullptr) tab_set_->set_selected_tab(index, true);
}

// Returns the first match, so a second tab with the same id cannot be reached by id. An unknown id
// gives -1, which the callers ignore.
int TabbedModal::find_tab(const std::string& id) const {
    for (size_t i = 0; i < tabs_.size(); ++i) {
        if (tabs_[i].id == id) return static_cast<int>(i);
    }
    return -1;
}

void TabbedModal::set_selected_tab_by_id(const std::string& id) {
    if (tab_set_ == nullptr) return;
    if (const int index = find_tab(id); index >= 0) tab_set_->set_selected_tab(index, true);
}

void TabbedModal::set_tab_enabled(const std::string& id, bool enabled) {
    if (tab_set_ == nullptr) return;
    if (const int index = find_tab(id); index >= 0) tab_set_->set_tab_enabled(index, enabled);
}

// The modal is shown first, then the tab bar's selection is taken over as selected_tab_, from
// which the next Update builds the page.
void TabbedModal::open() {
    open_modal();
    if (tab_set_ != nullptr) {
        tab_set_->focus_selected_tab();
        switch_tab(tab_set_->get_selected_tab());
    }
}

// A refusal returns false with the modal still open and no on_close called. Otherwise the page's
// on_close runs before the modal's own.
bool TabbedModal::close() {
    if (selected_tab_ >= 0 && selected_tab_ < static_cast<int>(tabs_.size())) {
        TabContext& current = tabs_[selected_tab_];
        if (current.can_close && !current.can_close(TabCloseContext::ModalClose)) return false;
        if (current.on_close) current.on_close(TabCloseContext::ModalClose);
    }
    return close_modal();
}

// Swaps the page when the selection differs from what is displayed. If the selection goes from 0
// to 1 to 2 between two Updates, only page 2 is built, and later Updates find both indexes equal
// and do nothing.
void TabbedModal::process_event(const Event& event) {
    if (event.type == EventType::Update) {
        if (displayed_tab_ != selected_tab_) {
            // The prompts of a page go with it; the new page adds its own.
            remove_footer_prompt(MenuAction::Apply);
            // Must come before create_contents, which fills the same body element.
            get_body()->clear_children();
            if (selected_tab_ >= 0 && selected_tab_ < static_cast<int>(tabs_.size())) {
                const TabContext& tab = tabs_[selected_tab_];
                if (tab.create_contents) tab.create_contents(get_context(), get_body());
            }
            displayed_tab_ = selected_tab_;
        }
        queue_update();
    }
    // The base class still has to see every event: it runs the prompt callbacks and checks the
    // device.
    Modal::process_event(event);
}

} // namespace velkorui
