/*
 * Shows and edits input bindings, either directly for a single player or, in multiplayer, through
 * a view of player cards from which one player's profile is opened. Callbacks change the page's
 * state and call request_update, and the next update event rebuilds header, body and footer from
 * that state. Lighter changes go through update_control_mappings, which refills the existing rows.
 * A binding press starts a scan in velkorinput, and process_event polls for its end before showing
 * the result. selected_player, keyboard_selected and profile_index together decide whose bindings
 * are shown and changed, so they have to be kept in step.
 */
#include "velkorui/controls_page.h"

#include "velkorui/assign_players_modal.h"
#include "velkorui/config_tabs.h"
#include "velkorui/menus.h"
#include "velkorui/modal.h"

#include "menus/menu_layout.h"

#include "velkorinput/controllers.h"
#include "velkorinput/players.h"
#include "velkorinput/profiles.h"
#include "velkorinput/scan.h"

#include <cstdio>
#include <stdexcept>
#include <map>

namespace velkorui {

namespace {

using menu_layout::make_div;

using velkorinput::GameInput;
using velkorinput::InputDevice;
using velkorinput::InputField;

constexpr uint32_t kNavColumn = 2;
constexpr uint32_t kNavRow = 3;
constexpr uint32_t kNavScroll = 4;
constexpr uint32_t kNavGrid = 5;
constexpr uint32_t kCardsPerRow = 4;
// The input type of a player without a device, next to 0 for a controller and 1 for a keyboard.
// The card callbacks stop on it before casting the type to InputDevice.
constexpr int32_t kNoDevice = 2;

// Set and cleared on the UI thread.
ConfigPageControls* g_live_page = nullptr;

} // namespace

// An unseen box reaching 16 dp past its row on each side. Scrolling this box into view instead of
// the row leaves a margin around the focused row, and without pointer events it does not take
// clicks meant for the buttons beneath it.
ScrollBuffer::ScrollBuffer(ResourceId id, Element* parent) : Element(id, parent, 0, "div") {
    set_position(Position::Absolute);
    set_top(-16, Unit::Dp);
    set_right(-16, Unit::Dp);
    set_bottom(-16, Unit::Dp);
    set_left(-16, Unit::Dp);
    set_pointer_events(PointerEvents::None);
}

// Builds one line of the mappings: the input's name, two binding buttons and a button that clears
// or resets. The row changes no bindings itself; it reports presses through on_bind and on_clear,
// and the page answers with update_bindings.
GameInputRow::GameInputRow(ResourceId id, Element* parent, const GameInputContext& context,
                           std::function<void()> on_focus_, std::function<void(GameInput, int)> on_bind,
                           std::function<void(GameInput, bool)> on_clear)
    : Element(id, parent, event_mask(EventType::Focus) | event_mask(EventType::Hover), "div"), input(context.input),
      on_focus(std::move(on_focus_)) {
    // The row is focused when one of its buttons is.
    listen_for_focus_within();
    const ContextId ui = get_current_context();
    set_id("GameInputRow (" + context.name + ")");
    set_display(Display::Flex);
    set_position(Position::Relative);
    set_flex_direction(FlexDirection::Row);
    set_align_items(AlignItems::Center);
    set_justify_content(JustifyContent::SpaceBetween);
    set_width(100, Unit::Percent);
    set_height(64, Unit::Dp);
    set_padding_top(4, Unit::Dp);
    set_padding_right(16, Unit::Dp);
    set_padding_bottom(4, Unit::Dp);
    set_padding_left(20, Unit::Dp);
    set_border_radius(8, Unit::Dp);
    set_background_color(ThemeColor::Transparent);
    // The style is registered by address, so it is a member and lives as long as the row.
    // process_event switches it on and off by name.
    hover_style.set_background_color(ThemeColor::ElevatedSoft);
    add_style(&hover_style, "cont_opt_active");

    Label* name = ui.create_element<Label>(this, context.name, Typography::LabelMedium);
    name->set_flex(2, 1, 300, Unit::Percent);
    name->set_height_auto();

    Element* box = make_div(this);
    box->set_display(Display::Flex);
    box->set_position(Position::Relative);
    box->set_flex(2, 1, 400, Unit::Percent);
    box->set_flex_direction(FlexDirection::Row);
    box->set_align_items(AlignItems::Center);
    box->set_justify_content(JustifyContent::SpaceBetween);
    box->set_width(100, Unit::Percent);
    box->set_height(56, Unit::Dp);
    box->set_padding_right(12, Unit::Dp);
    box->set_padding_left(4, Unit::Dp);
    box->set_gap(4, Unit::Dp);
    for (int slot = 0; slot < 2; ++slot) {
        auto* button = ui.create_element<BindingButton>(box, std::string());
        button->set_id("BindingButton (" + context.name + " Binding " + std::to_string(slot) + ")");
        // The callback captures copies of the input and slot, so each button reports its own pair:
        // slot 0 for the first binding and 1 for the second.
        const GameInput bound = input;
        button->add_pressed_callback([on_bind, bound, slot] { on_bind(bound, slot); });
        if (slot == 0) button->set_nav_selected(true);
        binding_buttons.push_back(button);
    }

    // Inputs that may not be left without a binding get a reset button in place of the trash
    // button. The same flag goes to on_clear, so the icon and the action cannot disagree.
    const bool reset = !context.clearable;
    action_button = ui.create_element<IconButton>(this, std::string(reset ? "icons/Reset.svg" : "icons/Trash.svg"),
                                                  reset ? ButtonStyle::Warning : ButtonStyle::Danger, 56);
    const GameInput cleared = input;
    action_button->add_pressed_callback([on_clear, cleared, reset] { on_clear(cleared, reset); });
    scroll_buffer = ui.create_element<ScrollBuffer>(this);
}

// Expects both buttons to exist, as the constructor makes them. Text is set only for a binding
// that differs from the cached one, so repeated calls are cheap.
void GameInputRow::update_bindings(const std::array<InputField, 2>& bindings) {
    for (size_t slot = 0; slot < 2; ++slot) {
        // Done even when the binding is unchanged, since a scan may end without a new one and the
        // button must still leave its recording look.
        binding_buttons[slot]->set_recording(false);
        if (bindings[slot] != cached_bindings[slot]) {
            binding_buttons[slot]->set_binding(bindings[slot].to_string());
            cached_bindings[slot] = bindings[slot];
        }
    }
}

// Focus and hover both highlight the row and show its help through on_focus, but only focus
// scrolls. Scrolling on hover would move the list under the pointer.
void GameInputRow::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Focus: {
        const bool active = std::get<EventFocus>(event.data).active;
        set_style_enabled("cont_opt_active", active);
        if (!active) break;
        if (on_focus) on_focus();
        scroll_buffer->scroll_into_view(false);
        break;
    }
    case EventType::Hover: {
        const bool active = std::get<EventHover>(event.data).active;
        set_style_enabled("cont_opt_active", active);
        if (active && on_focus) on_focus();
        break;
    }
    default: break;
    }
}

// Groups rows under a heading; an empty name gives a group without one. The menu flag lets
// update_control_mappings hide the group in the keyboard view.
GameInputRowsWrapper::GameInputRowsWrapper(ResourceId id, Element* parent, const std::string& name,
                                           bool is_menu_group_)
    : Element(id, parent, 0, "div"), is_menu_group(is_menu_group_) {
    set_display(Display::Block);
    if (name.empty()) return;
    Label* header = get_current_context().create_element<Label>(this, name, Typography::LabelSmall);
    header->set_margin_top(24, Unit::Dp);
    header->set_margin_left(20, Unit::Dp);
    header->set_margin_bottom(8, Unit::Dp);
    header->set_color(ThemeColor::PrimaryL);
}

ConfigPageControls::ConfigPageControls(ResourceId id, Element* parent) : ConfigPage(id, parent, 0) {
    set_id("ConfigPageControls");
    set_as_navigation_container(kNavColumn);
    listen_for_focus_within();
    // Set before the first render, so refresh_controls_page can already reach this page. The mode
    // is read next because the three render calls depend on it.
    g_live_page = this;
    read_player_mode();
    render_header();
    render_body();
    render_footer();
}

ConfigPageControls::~ConfigPageControls() {
    // Another page may have registered itself before this one is destroyed, and its pointer must
    // survive.
    if (g_live_page == this) g_live_page = nullptr;
}

// Single player always counts as one player and starts in the mappings; multiplayer starts with
// the player cards.
void ConfigPageControls::read_player_mode() {
    multiplayer = !velkorinput::is_single_player_mode();
    player_count = multiplayer ? velkorinput::get_num_players() : 1;
    viewing_mappings = !multiplayer;
}

// Only counts, leaving the rebuild to the next update event. Buttons can therefore ask for it from
// their own callbacks without being removed while these run, and several requests before one
// update cost a single rebuild.
void ConfigPageControls::request_update() { update_counter++; }

// Gives 0 for a controller and 1 for a keyboard. In multiplayer the keyboard choice counts only if
// the player can switch; otherwise the type assigned to the player decides, which may also be
// kNoDevice.
int32_t ConfigPageControls::current_input_type() const {
    if (!multiplayer) return keyboard_selected ? 1 : 0;
    if (keyboard_selected && velkorinput::player_can_switch_input_type(static_cast<size_t>(selected_player))) return 1;
    return velkorinput::get_player_input_type(static_cast<uint32_t>(selected_player), false);
}

// Single player needs any connected controller, while a multiplayer player needs the one assigned
// to them. A keyboard view never lacks a controller.
bool ConfigPageControls::controller_missing() const {
    if (current_input_type() != 0) return false;
    if (!multiplayer) return velkorinput::snapshot_connected_controllers().empty();
    return velkorinput::get_player(selected_player, false).controller == nullptr;
}

// Controller and keyboard have separate single-player profiles, so this has to run again whenever
// keyboard_selected changes.
void ConfigPageControls::set_sp_profile() {
    profile_index = keyboard_selected ? velkorinput::get_sp_keyboard_profile_index()
                                      : velkorinput::get_sp_controller_profile_index();
}

// Reuses the header's elements across renders and switches between the two sets by display: the
// assign button for the cards, the profile label and the back button for the mappings.
void ConfigPageControls::render_header() {
    if (player_count < 2 && !multiplayer) {
        remove_header();
        return;
    }
    const ContextId ui = get_current_context();
    ConfigHeaderFooter* bar = add_header();
    bar->set_as_navigation_container(kNavRow);
    if (!viewing_mappings) {
        if (editing_label != nullptr) editing_label->set_display(Display::None);
        if (assign_players_button == nullptr) {
            assign_players_button =
                ui.create_element<Button>(bar->right, std::string("Assign players"), ButtonStyle::Primary, 72u);
            assign_players_button->set_id("AssignPlayersButton");
            assign_players_button->add_pressed_callback([] {
                // An assignment is started only if some player still lacks one; the modal opens in
                // both cases.
                if (!velkorinput::all_players_assigned()) velkorinput::start_player_assignment();
                open_assign_players_modal();
            });
            assign_players_button->set_nav_selected(true);
        }
        if (go_back_button != nullptr) go_back_button->set_display(Display::None);
        assign_players_button->set_display(Display::Flex);
        return;
    }
    const std::string text = "Editing: " + velkorinput::get_profile_name(profile_index);
    if (editing_label == nullptr) {
        editing_label = ui.create_element<Label>(bar->left, text, LabelStyle::Large);
    } else if (text != editing_text) {
        editing_label->set_text(text);
    }
    editing_text = text;
    editing_label->set_display(Display::Block);
    if (go_back_button == nullptr) {
        go_back_button = ui.create_element<Button>(bar->right, std::string("Go back"), ButtonStyle::Tertiary, 72u);
        go_back_button->add_pressed_callback([this] {
            viewing_mappings = false;
            // Makes the rebuilt card view put the focus back on the card whose profile was being
            // edited.
            focus_selected_card = true;
            request_update();
        });
        go_back_button->set_nav_selected(true);
    }
    go_back_button->set_display(Display::Flex);
    if (assign_players_button != nullptr) assign_players_button->set_display(Display::None);
}

// The right column holds the help text and is hidden with the cards. For the mappings it is
// emptied and description is pointed at a fresh element.
void ConfigPageControls::render_body() {
    if (in_players_view()) {
        body->right->set_display(Display::None);
        render_body_players();
        return;
    }
    body->right->set_display(Display::Flex);
    body->set_as_navigation_container(kNavRow);
    render_control_mappings();
    body->right->clear_children();
    description = get_current_context().create_element<Element>(body->right, 0u, std::string("p"), true);
    description->set_text("");
}

// Lays the cards out in rows of four. With six players, indices 0 to 3 fill the first row, index 4
// starts the second, and two places remain there for fill_last_card_row.
void ConfigPageControls::render_body_players() {
    const ContextId ui = get_current_context();
    body->set_as_navigation_container(kNavRow);
    body->set_max_height(100, Unit::Percent);
    Element* pane = body->left;
    pane->clear_children();
    // These lists point into the pane that was just emptied, so they are cleared with it.
    rows.clear();
    wrappers.clear();
    player_cards.clear();
    pane->set_display(Display::Block);
    pane->set_padding_top(0, Unit::Dp);
    pane->set_padding_bottom(0, Unit::Dp);
    pane->set_padding_right(64, Unit::Dp);
    pane->set_padding_left(64, Unit::Dp);
    pane->set_as_navigation_container(kNavScroll);
    pane->set_position(Position::Relative);
    pane->set_height_auto();
    pane->set_max_height(100, Unit::Percent);
    pane->set_overflow_y(Overflow::Auto);

    Element* row = nullptr;
    for (uint64_t player = 0; player < player_count; ++player) {
        if (player % kCardsPerRow == 0) {
            row = make_div(pane);
            row->set_as_navigation_container(kNavGrid);
            row->set_display(Display::Flex);
            row->set_flex_direction(FlexDirection::Row);
            row->set_justify_content(JustifyContent::Center);
            row->set_align_items(AlignItems::Center);
            row->set_width(100, Unit::Percent);
            row->set_height_auto();
            row->set_gap(64, Unit::Dp);
            row->set_margin_bottom(-64, Unit::Dp);
        }
        auto* card = ui.create_element<PlayerCard>(row, static_cast<int>(player), false);
        // The profile is stored for the type of device the player holds at that moment, which is
        // why the type is read here and not when the card is built.
        card->on_profile_change = [](int chosen_player, int profile) {
            const int32_t type = velkorinput::get_player_input_type(static_cast<uint32_t>(chosen_player), false);
            if (type == kNoDevice) return;
            velkorinput::set_player_profile_index(static_cast<size_t>(chosen_player), profile,
                                                  static_cast<InputDevice>(type));
        };
        card->on_edit_profile = [this](int edited) {
            selected_player = edited;
            // Editing starts with the player's own device; a keyboard choice left from another
            // player must not carry over.
            keyboard_selected = false;
            const int32_t type = velkorinput::get_player_input_type(static_cast<uint32_t>(edited), false);
            // Without a device there is no profile to look up, so the page stays on the cards.
            if (type == kNoDevice) return;
            profile_index =
                velkorinput::get_player_profile_index(static_cast<size_t>(edited), static_cast<InputDevice>(type));
            viewing_mappings = true;
            focus_first_binding = true;
            request_update();
        };
        if (player == 0) card->set_nav_selected(true);
        player_cards.push_back(card);
    }
    menu_layout::fill_last_card_row(row, player_count, kCardsPerRow, 256);
    // Still null when there are no players.
    if (row != nullptr) row->set_margin_bottom(0, Unit::Dp);
    if (focus_selected_card) {
        focus_selected_card = false;
        // The number of cards may have changed since the player was chosen, so the index is
        // checked before use.
        if (selected_player >= 0 && static_cast<size_t>(selected_player) < player_cards.size()) {
            PlayerCard* card = player_cards[static_cast<size_t>(selected_player)];
            // The card is asked to take the focus in its own update instead of being focused
            // during this build.
            card->focus_edit_pending = true;
            card->queue_update();
        }
    }
}

// Rebuilds the mapping rows from scratch: collects the inputs into the game and menu groups, makes
// the callbacks, creates the rows and then fills in the bindings.
void ConfigPageControls::render_control_mappings() {
    const ContextId ui = get_current_context();
    Element* pane = body->left;
    pane->clear_children();
    player_cards.clear();
    pane->set_display(Display::Block);
    pane->set_padding(0, Unit::Dp);
    pane->set_as_navigation_container(kNavColumn);
    pane->set_position(Position::Relative);
    pane->set_height(100, Unit::Percent);
    pane->set_max_height(100, Unit::Percent);
    pane->set_overflow_y(Overflow::Auto);

    Element* scroll = make_div(pane);
    scroll->set_id("Mappings Scroll Container");
    scroll->set_display(Display::Block);
    scroll->set_width(100, Unit::Percent);
    scroll->set_max_height(100, Unit::Percent);
    scroll->set_overflow_y(Overflow::Scroll);
    scroll->set_as_navigation_container(kNavScroll);
    scroll->set_padding_left(8, Unit::Dp);
    scroll->set_padding_right(8, Unit::Dp);

    // The groups are members and would gain each input a second time on the next render if they
    // were not emptied.
    rows.clear();
    game_group.inputs.clear();
    menu_group.inputs.clear();
    for (size_t i = 0; i < velkorinput::num_game_inputs; ++i) {
        const auto input = static_cast<GameInput>(i);
        if (velkorinput::is_input_excluded(input)) continue;
        // The last field is clearable. It is false for the inputs that open the menu and accept in
        // it, so their rows offer a reset and not a clear that would leave the menu unusable.
        GameInputContext context{velkorinput::get_input_name(input), velkorinput::get_input_description(input), input,
                                 input != GameInput::TOGGLE_MENU && input != GameInput::ACCEPT_MENU};
        (velkorinput::is_menu_input(input) ? menu_group : game_group).inputs.push_back(std::move(context));
    }
    if (!multiplayer) set_sp_profile();

    wrappers.clear();
    // Makes one callback for each row. It captures the input and looks the description up when
    // called, because a reference into the groups would dangle once they are refilled.
    auto on_focus_of = [this](GameInput input) {
        return [this, input] {
            if (description == nullptr) return;
            std::string text;
            for (const GameInputGroup* group : {&game_group, &menu_group}) {
                for (const GameInputContext& context : group->inputs) {
                    if (context.input == input) text = context.description;
                }
            }
            description->set_text(text);
        };
    };
    auto on_bind = [this](GameInput input, int slot) {
        // Without a controller the capture would wait for a press that cannot come: it is not
        // started, and the next update ends the button's recording look (the notice says why).
        awaiting_scan = true;
        if (controller_missing()) {
            // No binding can change on this path, so the modal's footer does not need to be
            // rebuilt either.
            scanned_menu_input = false;
            return;
        }
        velkorinput::start_binding_scan(selected_player, input, slot, static_cast<InputDevice>(current_input_type()));
        scanned_menu_input = velkorinput::is_menu_input(input);
    };
    auto on_clear = [this](GameInput input, bool reset) {
        // A reset needs the device type to know which defaults to restore, while a clear just
        // empties the input's bindings in the profile.
        if (reset) {
            velkorinput::reset_input_bindings(profile_index, static_cast<InputDevice>(current_input_type()), input);
        } else {
            velkorinput::clear_input_bindings(profile_index, input);
        }
        update_control_mappings();
    };
    for (const GameInputGroup* group : {&game_group, &menu_group}) {
        // A group whose inputs are all excluded gets no heading.
        if (group->inputs.empty()) continue;
        auto* wrapper = ui.create_element<GameInputRowsWrapper>(scroll, group->name, group == &menu_group);
        wrappers.push_back(wrapper);
        for (const GameInputContext& context : group->inputs) {
            auto* row = ui.create_element<GameInputRow>(wrapper, context, on_focus_of(context.input), on_bind, on_clear);
            row->set_as_navigation_container(kNavGrid);
            rows.push_back(row);
        }
    }
    // Rows are created with empty buttons, and this gives them their text and hides the menu group
    // where needed.
    update_control_mappings();
    if (focus_first_binding && !rows.empty()) {
        if (!rows.front()->binding_buttons.empty()) rows.front()->binding_buttons.front()->focus();
        focus_first_binding = false;
    }
}

// Brings the existing rows in line with the current profile without recreating them. Single player
// resolves its player and profile here, so callers need only change keyboard_selected first; in
// multiplayer they must set profile_index themselves.
void ConfigPageControls::update_control_mappings() {
    if (!multiplayer) {
        selected_player = 0;
        set_sp_profile();
    } else if (!viewing_mappings) {
        // The cards are showing, so there are no rows to fill.
        return;
    }
    const bool keyboard_view = current_input_type() == 1;
    for (GameInputRowsWrapper* wrapper : wrappers) {
        wrapper->set_margin_top(0, Unit::Dp);
        wrapper->set_margin_bottom(0, Unit::Dp);
        if (wrapper->is_menu_group) wrapper->set_display(keyboard_view ? Display::None : Display::Block);
    }
    // Finds the outermost visible groups, so that the 8 dp of space goes above the first and below
    // the last. In the keyboard view the game group can be both and then gets the two margins.
    GameInputRowsWrapper* first = nullptr;
    GameInputRowsWrapper* last = nullptr;
    for (GameInputRowsWrapper* wrapper : wrappers) {
        if (wrapper->get_display() == Display::None) continue;
        if (first == nullptr) first = wrapper;
        last = wrapper;
    }
    if (first != nullptr) first->set_margin_top(8, Unit::Dp);
    if (last != nullptr) last->set_margin_bottom(8, Unit::Dp);

    // Both slots of each input are read from the profile first, and the rows then pick theirs by
    // input.
    std::map<GameInput, std::array<InputField, 2>> bindings;
    for (const GameInputGroup* group : {&game_group, &menu_group}) {
        for (const GameInputContext& context : group->inputs) {
            bindings[context.input] = {velkorinput::get_input_binding(profile_index, context.input, 0),
                                       velkorinput::get_input_binding(profile_index, context.input, 1)};
        }
    }
    for (GameInputRow* row : rows) {
        const auto it = bindings.find(row->input);
        if (it == bindings.end()) {
            std::fprintf(stderr, "[WARN] The controls page has no bindings for the input %s; its row is left as it is\n",
                         velkorinput::get_input_enum_name(row->input).c_str());
            continue;
        }
        row->update_bindings(it->second);
    }
}

// Empties and refills the bar on each render, so device_toggle, no_controller_label and
// reset_button point at new elements afterwards. The cards have no footer.
void ConfigPageControls::render_footer() {
    if (in_players_view()) {
        remove_footer();
        return;
    }
    const ContextId ui = get_current_context();
    ConfigHeaderFooter* bar = add_footer();
    bar->set_as_navigation_container(kNavRow);
    bar->left->clear_children();
    // Its element was just removed, and a player who cannot switch devices gets no new one.
    device_toggle = nullptr;
    if (!multiplayer || velkorinput::player_can_switch_input_type(static_cast<size_t>(selected_player))) {
        device_toggle = ui.create_element<IconToggle>(bar->left, "icons/Cont.svg", "icons/Keyboard.svg",
                                                      ToggleSize::Small);
        device_toggle->set_checked(keyboard_selected);
        device_toggle->add_checked_callback([this](bool checked) {
            keyboard_selected = checked;
            if (multiplayer) {
                // Runs after keyboard_selected is set, because current_input_type depends on it.
                // The full rebuild then brings the new profile's name into the header; in single
                // player, update_control_mappings finds the profile itself.
                profile_index = velkorinput::get_player_profile_index(static_cast<size_t>(selected_player),
                                                                      static_cast<InputDevice>(current_input_type()));
                request_update();
            }
            update_control_mappings();
        });
    }
    no_controller_label = ui.create_element<Label>(bar->left, "No controller connected", LabelStyle::Normal);
    no_controller_label->set_color(ThemeColor::TextDim);
    no_controller_label->set_margin_left(16, Unit::Dp);
    no_controller_label->set_display(controller_missing() ? Display::Block : Display::None);
    bar->right->clear_children();
    reset_button = ui.create_element<Button>(bar->right, std::string("Reset to defaults"), ButtonStyle::Warning, 72u);
    reset_button->add_pressed_callback([this] {
        // Covers the whole profile, unlike the reset button of a row, which covers one input.
        velkorinput::reset_profile_bindings(profile_index, static_cast<InputDevice>(current_input_type()));
        update_control_mappings();
    });
}

// The prompts belong to the modal's context, which may not be the open one. In that case the
// current context is closed, the modal's is opened for the rebuild, and the earlier one is opened
// again so that the caller finds it as before.
void ConfigPageControls::rebuild_modal_footer() {
    TabbedModal* modal = nullptr;
    try {
        modal = config::get_modal();
    } catch (const std::runtime_error&) {
        return; // no settings modal was built: no footer to rebuild
    }
    const ContextId target = modal->get_context();
    const ContextId current = get_current_context();
    // Already in the right context; closing and reopening it is not needed.
    if (current == target) {
        modal->rebuild_footer_prompts();
        return;
    }
    try_close_current_context();
    target.open();
    modal->rebuild_footer_prompts();
    target.close();
    // There may have been no open context to return to.
    if (current != kNoContext) current.open();
}

// Each update event first finishes a scan that has ended, then carries out a requested rebuild,
// then checks the controller notice and queues the next update.
void ConfigPageControls::process_event(const Event& event) {
    if (event.type == EventType::Focus) {
        // The help goes with the focus: the row it moves to, if any, shows its own.
        if (!std::get<EventFocus>(event.data).active && description != nullptr) description->set_text("");
        return;
    }
    if (event.type != EventType::Update) return;
    // The flag marks a scan this page is waiting for, so its end is handled once and not in each
    // later update.
    if (awaiting_scan && !velkorinput::is_scanning_binding()) {
        awaiting_scan = false;
        update_control_mappings();
        // The modal's footer shows the menu bindings, which may have changed.
        if (scanned_menu_input) rebuild_modal_footer();
    }
    if (update_counter != seen_counter) {
        seen_counter = update_counter;
        // True when the stored mode no longer matches the real one: multiplayer set while the game
        // is in single player, or unset while it is not. The selected player then returns to the
        // first, as the old choice may not exist in the new mode.
        if (multiplayer == velkorinput::is_single_player_mode()) {
            read_player_mode();
            selected_player = 0;
        }
        render_header();
        render_body();
        render_footer();
    }
    // Controllers come and go, and the toggle switches the view.
    if (no_controller_label != nullptr && !in_players_view()) {
        const Display shown = controller_missing() ? Display::Block : Display::None;
        if (no_controller_label->get_display() != shown) no_controller_label->set_display(shown);
    }
    // Keeps the polling alive; without it the end of a scan or a requested rebuild would go
    // unnoticed.
    queue_update();
}

ConfigPageControls* get_controls_page() { return g_live_page; }

// Does nothing when no controls page exists. Otherwise the page is rebuilt at its next update and
// not within this call.
void refresh_controls_page() {
    if (g_live_page != nullptr) g_live_page->request_update();
}

} // namespace velkorui
