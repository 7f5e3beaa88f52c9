/*
 * Runs the modal in which players take their slots, with one PlayerCard per slot and buttons to
 * keep, retry or confirm. init_assign_players_modal() must come first: it builds the modal in a
 * context of its own and fills g_modal and g_context, which the open and close functions rely on.
 * While the modal is open, on_update() queues itself again each time, polls velkorinput, updates
 * the cards and decides where focus may rest. The assignment itself is held by velkorinput; the
 * buttons send it commands.
 */
#include "velkorui/assign_players_modal.h"

#include "velkorui/menus.h"

#include "menus/menu_layout.h"
#include "velkorui/ui.h"

#include "velkorinput/players.h"

#include <string>

namespace velkorui {

namespace {

using menu_layout::make_div;

constexpr uint32_t kNavColumn = 1;
constexpr uint32_t kNavRow = 3;
constexpr uint32_t kCardsPerRow = 4;
/// From this many players the cards scroll in a bordered list.
constexpr uint32_t kScrollingPlayers = 13;
constexpr uint32_t kButtonSize = 72;

// Set on the UI thread only.
AssignPlayersModal* g_modal = nullptr;
ContextId g_context = kNoContext;

uint32_t input_player_count() { return velkorinput::get_num_players(); }
// Gives the card count to rebuild_cards() and on_update(), which call it without a null test; the
// setter keeps that valid by turning null into input_player_count.
uint32_t (*g_player_count)() = &input_player_count;

/// A container of the button bar.
Element* make_button_group(Element* parent) {
    Element* group = make_div(parent);
    group->set_display(Display::Flex);
    group->set_align_items(AlignItems::Center);
    group->set_width_auto();
    group->set_height_auto();
    group->set_flex_basis_auto();
    group->set_gap(12, Unit::Dp);
    return group;
}

// Starts disabled; refresh_buttons() and on_update() enable each button when its action applies.
Button* make_button(Element* parent, const char* text, ButtonStyle style, const char* name) {
    auto* button = get_current_context().create_element<Button>(parent, std::string(text), style, kButtonSize);
    button->set_id(name);
    button->set_enabled(false);
    return button;
}

} // namespace

void detail::set_assign_players_count_source(uint32_t (*source)()) {
    g_player_count = source != nullptr ? source : &input_player_count;
}

AssignPlayersModal::AssignPlayersModal(ResourceId id, Element* parent)
    : Element(id, parent, event_mask(EventType::MenuAction), "div") {
    g_modal = this;
    const ContextId context = get_current_context();
    set_id("AssignPlayersModal");
    set_display(Display::Flex);
    set_flex_direction(FlexDirection::Column);
    set_background_color(ThemeColor::Transparent);
    set_display(Display::None);
    set_as_navigation_container(kNavColumn);

    Element* backdrop = make_div(this);
    backdrop->set_background_color(ThemeColor::BGOverlay);
    backdrop->set_position(Position::Absolute);
    backdrop->set_inset(0, Unit::Dp);

    Element* centre = make_div(this);
    centre->set_display(Display::Flex);
    centre->set_position(Position::Absolute);
    centre->set_inset(0, Unit::Dp);
    centre->set_align_items(AlignItems::Center);
    centre->set_justify_content(JustifyContent::Center);

    Element* box = make_div(centre);
    box->set_display(Display::Flex);
    box->set_position(Position::Relative);
    box->set_flex(1, 1, 100, Unit::Percent);
    box->set_flex_direction(FlexDirection::Column);
    box->set_width(100, Unit::Percent);
    box->set_gap(20, Unit::Dp);
    box->set_max_width(700, Unit::Dp);
    box->set_height_auto();
    box->set_margin_auto();
    box->set_border_width(1.1f, Unit::Dp);
    box->set_border_radius(16, Unit::Dp);
    box->set_border_color(ThemeColor::Border);
    box->set_background_color(ThemeColor::ModalOverlay);

    // An invisible button of zero size that holds focus while slots are being filled, so that no
    // visible button has it.
    focus_sink = context.create_element<Element>(box, 0u, std::string("button"));
    focus_sink->set_position(Position::Absolute);
    focus_sink->set_width(0, Unit::Dp);
    focus_sink->set_height(0, Unit::Dp);
    focus_sink->set_opacity(0);

    Element* title = make_div(box);
    title->set_display(Display::Block);
    title->set_width(100, Unit::Percent);
    title->set_height_auto();
    title->set_padding_top(16, Unit::Dp);
    title->set_padding_left(20, Unit::Dp);
    title->set_padding_right(20, Unit::Dp);
    context.create_element<Label>(title, std::string("Assign Players"), Typography::Heading3);

    cards_container = make_div(box);
    cards_container->set_width(100, Unit::Percent);
    cards_container->set_padding_left(20, Unit::Dp);
    cards_container->set_padding_right(20, Unit::Dp);
    cards_container->set_padding_top(0, Unit::Dp);
    cards_container->set_padding_bottom(0, Unit::Dp);

    Element* bar = make_div(box);
    bar->set_display(Display::Flex);
    bar->set_position(Position::Relative);
    bar->set_flex_direction(FlexDirection::Row);
    bar->set_as_navigation_container(kNavRow);
    bar->set_align_items(AlignItems::Center);
    bar->set_justify_content(JustifyContent::SpaceBetween);
    bar->set_width(100, Unit::Percent);
    bar->set_height_auto();
    bar->set_padding_top(0, Unit::Dp);
    bar->set_padding_bottom(20, Unit::Dp);
    bar->set_padding_left(20, Unit::Dp);
    bar->set_padding_right(20, Unit::Dp);

    Element* left = make_button_group(bar);
    keep_button = make_button(left, "Keep players", ButtonStyle::Tertiary, "KeepPlayersButton");
    keep_button->add_pressed_callback([] { velkorinput::stop_player_assignment(); });
    Element* right = make_button_group(bar);
    retry_button = make_button(right, "Retry", ButtonStyle::Success, "RetryPlayerAssignmentButton");
    retry_button->add_pressed_callback([this] {
        // Focus leaves this button first, because refresh_buttons() disables it once assignment
        // runs. The sink has to be enabled before focus(), as on_update() may have switched it
        // off.
        set_sink_enabled(true);
        focus_sink->focus();
        velkorinput::start_player_assignment();
        refresh_buttons();
    });
    confirm_button = make_button(right, "Confirm", ButtonStyle::Primary, "ConfirmPlayerAssignmentButton");
    confirm_button->add_pressed_callback([] { velkorinput::commit_player_assignment(); });
}

AssignPlayersModal::~AssignPlayersModal() {
    // Only the modal that the globals refer to clears them; if another has been built since, its
    // entries stay.
    if (g_modal == this) {
        g_modal = nullptr;
        g_context = kNoContext;
    }
}

// Enabled and focusable change together, so a disabled sink is no target for navigation either.
void AssignPlayersModal::set_sink_enabled(bool enabled) {
    focus_sink->set_enabled(enabled);
    if (enabled) {
        focus_sink->enable_focus();
    } else {
        focus_sink->set_focusable(false);
    }
}

// Sets the button bar for the current phase. During assignment Keep is hidden and Retry stays
// disabled until on_update() finds all slots full. Otherwise Confirm is hidden, and Keep is
// enabled only if all players are assigned.
void AssignPlayersModal::refresh_buttons() {
    if (velkorinput::is_assigning_players()) {
        keep_button->set_display(Display::None);
        keep_button->set_enabled(false);
        retry_button->set_enabled(false);
        retry_button->set_text("Retry");
        confirm_button->set_display(Display::Flex);
        return;
    }
    const bool keep = velkorinput::all_players_assigned();
    keep_button->set_display(Display::Flex);
    keep_button->set_enabled(keep);
    retry_button->set_enabled(true);
    retry_button->set_text("Reassign");
    // Comes after the buttons are shown and enabled, and picks Keep only when it can be pressed.
    if (keep) {
        keep_button->focus();
    } else {
        retry_button->focus();
    }
    confirm_button->set_display(Display::None);
}

void AssignPlayersModal::rebuild_cards() {
    const ContextId context = get_current_context();
    // The elements and the pointers to them are dropped together, because on_update() calls the
    // cards through player_cards.
    cards_container->clear_children();
    player_cards.clear();
    const uint32_t n = g_player_count();
    // 12 players fill three rows of four; the 13th starts a fourth, and from then on the list is
    // capped at 528 dp.
    const bool scrolling = n >= kScrollingPlayers;
    cards_container->set_overflow_y(Overflow::Auto);
    cards_container->set_max_height(scrolling ? 528 : 1080, Unit::Dp);
    cards_container->set_padding_top(scrolling ? 20 : 0, Unit::Dp);
    cards_container->set_padding_bottom(scrolling ? 20 : 0, Unit::Dp);
    cards_container->set_border_top_width(scrolling ? 1.1f : 0, Unit::Dp);
    cards_container->set_border_bottom_width(scrolling ? 1.1f : 0, Unit::Dp);
    cards_container->set_border_color(scrolling ? ThemeColor::Border : ThemeColor::Transparent);

    Element* row = nullptr;
    for (uint32_t player = 0; player < n; ++player) {
        // True for players 0, 4, 8 and so on, so row is set before the first card needs it.
        if (player % kCardsPerRow == 0) {
            row = make_div(cards_container);
            row->set_display(Display::Flex);
            row->set_flex_direction(FlexDirection::Row);
            row->set_justify_content(JustifyContent::SpaceBetween);
            row->set_align_items(AlignItems::Center);
            row->set_width(100, Unit::Percent);
            row->set_gap(12, Unit::Dp);
            row->set_as_navigation_container(kNavRow);
            row->set_id("PlayerCardRowWrapper" + std::to_string(player / kCardsPerRow));
        }
        auto* card = context.create_element<PlayerCard>(row, static_cast<int>(player), true);
        if (scrolling) {
            // The negative margin and the top padding cancel out: the content stays in place while
            // the card's box reaches 20 dp higher. PlayerCard::update() scrolls that whole box
            // into view, which leaves room above the frame.
            card->set_margin_top(-20, Unit::Dp);
            card->set_padding_top(20, Unit::Dp);
            card->set_padding_bottom(20, Unit::Dp);
        } else if (player + kCardsPerRow < n) {
            // Only a card with another one below it gets this gap: with 8 players, 0 to 3 do and 4
            // to 7 do not.
            card->set_padding_bottom(20, Unit::Dp);
        }
        player_cards.push_back(card);
    }
    // SpaceBetween would spread out a short last row, as with 6 players, where it holds two cards.
    // The 128 must match the width PlayerCard gives an assignment card.
    menu_layout::fill_last_card_row(row, n, kCardsPerRow, 128);
}

// Ignored while the assignment is open. Afterwards it takes two steps: Back with focus elsewhere
// moves it to Keep, and Back on Keep does what that button does.
void AssignPlayersModal::on_back() {
    if (velkorinput::is_player_assignment_open()) return;
    if (get_current_context().get_focused_element() == keep_button) {
        velkorinput::stop_player_assignment();
    } else {
        keep_button->focus();
    }
}

void AssignPlayersModal::on_update() {
    // Runs before the loop, so a count that changes while the modal is open gets new cards before
    // they are updated.
    if (player_cards.empty() || player_cards.size() != g_player_count()) rebuild_cards();
    for (PlayerCard* card : player_cards) card->update();
    const bool sink_focused = get_current_context().get_focused_element() == focus_sink;
    if (velkorinput::is_assigning_players()) {
        const bool full = velkorinput::is_player_assignment_full();
        // While a slot is free the sink takes focus back at each update, also when a full
        // assignment becomes incomplete again.
        if (!full) {
            if (focus_sink->is_disabled()) set_sink_enabled(true);
            focus_sink->focus();
        } else if (!sink_focused) {
            // Waits until focus has moved to another element, so the sink is not disabled while it
            // holds focus. After that, navigation cannot return to it.
            set_sink_enabled(false);
        }
        confirm_button->set_enabled(full);
        retry_button->set_enabled(full);
    } else if (!sink_focused) {
        set_sink_enabled(false);
    }
    // Keeps the updates coming. Once is_open is false, process_event() returns before reaching
    // this, and the loop ends.
    queue_update();
}

void AssignPlayersModal::process_event(const Event& event) {
    if (!is_open) return;
    switch (event.type) {
    case EventType::MenuAction:
        if (std::get<EventMenuAction>(event.data).action == MenuAction::Back) on_back();
        break;
    case EventType::Update: on_update(); break;
    default: break;
    }
}

AssignPlayersModal* get_assign_players_modal() { return g_modal; }
ContextId get_assign_players_context_id() { return g_context; }

void init_assign_players_modal() {
    const ContextId context = create_context();
    context.open();
    // The constructor stores the modal in g_modal, so the result is not needed here.
    context.create_element<AssignPlayersModal>(context.get_root_element());
    g_context = context;
    context.close();
}

void open_assign_players_modal() {
    if (g_modal == nullptr) return;
    // Sets aside the caller's context, since rebuild_cards() creates its elements in the current
    // one. It is opened again at the end, unless kNoContext says there was none.
    const ContextId reopen = try_close_current_context();
    if (!is_context_shown(g_context)) show_context(g_context);
    g_context.open();
    // Has to be true before the queued Update arrives, or process_event() would drop it and the
    // loop would not start.
    g_modal->is_open = true;
    g_modal->set_display(Display::Block);
    g_modal->rebuild_cards();
    g_modal->refresh_buttons();
    g_modal->queue_update();
    g_context.close();
    if (reopen != kNoContext) reopen.open();
}

void close_assign_players_modal() {
    if (g_modal == nullptr) return;
    if (is_context_shown(g_context)) {
        const ContextId reopen = try_close_current_context();
        g_context.open();
        g_modal->set_display(Display::None);
        g_context.close();
        if (reopen != kNoContext) reopen.open();
        hide_context(g_context);
    }
    // Cleared even when the context was not shown, so the update loop stops in that case too.
    g_modal->is_open = false;
}

} // namespace velkorui
