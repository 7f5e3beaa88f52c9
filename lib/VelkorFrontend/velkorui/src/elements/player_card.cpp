/*
 * Builds and drives the card of one player slot, either a small form for player assignment or a
 * full form with a profile list and an edit button. The constructor lays out the elements once;
 * after that update() polls velkorinput and sets icon, colours, scale and the add-keyboard button
 * from what it finds. update_status_icon() has to run first there, because the rotation depends on
 * the icon_state it picks. No method here calls update(), so the owner must do so repeatedly. User
 * choices leave through on_profile_change and on_edit_profile, which may be empty.
 */
#include "velkorui/player_card.h"

#include "velkorinput/controllers.h"
#include "velkorinput/players.h"
#include "velkorinput/profiles.h"

#include <string>
#include <vector>

namespace velkorui {

namespace {
constexpr uint32_t kVerticalGrid = 4;

/// 0 controller, 1 keyboard: the kind whose profiles a settings card offers.
velkorinput::InputDevice profile_kind(int player) {
    return velkorinput::get_player_input_type(static_cast<uint32_t>(player), false) == 0
               ? velkorinput::InputDevice::Controller
               : velkorinput::InputDevice::Keyboard;
}

// Puts the player's own profile first, then the sp profile of the same kind, then the listed ones.
// A controller player's own profile is found through the controller in the player record, a
// keyboard player's through the player index.
std::vector<SelectOption> profile_choices(int player, velkorinput::InputDevice kind) {
    std::vector<SelectOption> choices;
    // A profile that is not there yet (-1: no controls loaded, no model entry) is left out.
    auto add = [&](int profile) {
        if (profile >= 0) choices.push_back({velkorinput::get_profile_name(profile), std::to_string(profile), 2});
    };
    const bool controller = kind == velkorinput::InputDevice::Controller;
    const int own = controller
                        ? velkorinput::get_controller_profile_index(velkorinput::get_player(player, false).controller)
                        : velkorinput::get_mp_keyboard_profile_index(static_cast<size_t>(player));
    add(own);
    add(controller ? velkorinput::get_sp_controller_profile_index() : velkorinput::get_sp_keyboard_profile_index());
    for (int profile : velkorinput::get_profile_indices(kind)) add(profile);
    return choices;
}
} // namespace

PlayerCard::PlayerCard(ResourceId id, Element* parent, int player_index_, bool for_assignment_)
    : Element(id, parent, event_mask(EventType::Focus), "div"), player_index(player_index_),
      for_assignment(for_assignment_) {
    // The frame is a square of this width and the icon is half as wide: 64 in 128, or 128 in 256.
    const float width = for_assignment ? 128 : 256;
    const float icon = for_assignment ? 64 : 128;
    ContextId context = get_current_context();
    set_display(Display::Flex);
    set_flex_direction(FlexDirection::Column);
    set_align_items(AlignItems::FlexStart);
    set_justify_content(JustifyContent::FlexStart);
    set_width(width, Unit::Dp);
    set_height_auto();
    set_gap(8, Unit::Dp);
    // player_index counts from 0 and the labels from 1, so index 0 reads "Player 1" or "P1".
    const std::string number = std::to_string(player_index + 1);
    if (!for_assignment) {
        set_as_navigation_container(kVerticalGrid);
        set_padding_top(64, Unit::Dp);
        set_padding_bottom(64, Unit::Dp);
        context.create_element<Label>(this, "Player " + number, LabelStyle::Normal);
    }

    frame = context.create_element<Element>(this, 0u, std::string("div"));
    frame->set_display(Display::Flex);
    frame->set_position(Position::Relative);
    frame->set_flex_direction(FlexDirection::Column);
    frame->set_align_items(AlignItems::Center);
    frame->set_justify_content(JustifyContent::Center);
    frame->set_width(width, Unit::Dp);
    frame->set_height(width, Unit::Dp);
    frame->set_border_color(ThemeColor::BorderSoft);
    frame->set_border_width(theme::border_width, Unit::Dp);
    frame->set_border_radius(theme::border_radius_small, Unit::Dp);
    frame->set_background_color(ThemeColor::Transparent);
    if (for_assignment) {
        Label* slot = context.create_element<Label>(frame, "P" + number, LabelStyle::Small);
        slot->set_position(Position::Absolute);
        slot->set_top(8, Unit::Dp);
        slot->set_left(8, Unit::Dp);
        slot->set_color(ThemeColor::TextDim);
    }
    status_icon = context.create_element<Svg>(frame, "icons/RecordBorder.svg");
    status_icon->set_width(icon, Unit::Dp);
    status_icon->set_height(icon, Unit::Dp);
    tint_icon(ThemeColor::TextDim, -1);
    // Hidden until update_status_icon() picks a state; for an assignment card that is at the first
    // update().
    status_icon->set_display(Display::None);
    // An assignment card is complete here and gets no edit_button, which is why process_event()
    // tests that pointer before use.
    if (for_assignment) return;

    update_status_icon();
    Label* profile = context.create_element<Label>(this, "Profile", LabelStyle::Normal);
    profile->set_margin_top(8, Unit::Dp);
    // Device kind, choices and validity are read once, at construction; update() does not refresh
    // them.
    const velkorinput::InputDevice kind = profile_kind(player_index);
    const bool valid = velkorinput::is_player_index_valid(static_cast<uint32_t>(player_index), false);
    profile_select_ = context.create_element<Select>(
        this, profile_choices(player_index, kind),
        std::to_string(velkorinput::get_player_profile_index(static_cast<size_t>(player_index), kind)));
    profile_select_->add_change_callback([this](SelectOption& option, int) {
        // Reads back the index that profile_choices() wrote with std::to_string. std::stoi throws
        // on text that is not a number, so option values must stay numeric.
        const int chosen = std::stoi(option.value);
        if (on_profile_change) on_profile_change(player_index, chosen);
    });
    profile_select_->set_width(100, Unit::Percent);
    profile_select_->set_enabled(valid);

    edit_button = context.create_element<Button>(this, "Edit Profile", ButtonStyle::Secondary, 48u);
    edit_button->add_pressed_callback([this] {
        if (on_edit_profile) on_edit_profile(player_index);
    });
    edit_button->set_width(100, Unit::Percent);
    edit_button->set_enabled(valid);
}

// The result is the flag that asks velkorinput for the assignment in progress. A settings card
// passes false even while an assignment is running.
bool PlayerCard::reads_assignment() const { return for_assignment && velkorinput::is_assigning_players(); }

// Setting Display::Block undoes the Display::None left by the constructor or by an empty settings
// slot.
void PlayerCard::set_icon(PlayerCardIcon state, const char* source) {
    icon_state = state;
    status_icon->set_src(source);
    status_icon->set_display(Display::Block);
}

void PlayerCard::tint_icon(ThemeColor color, int alpha) {
    status_icon->set_color(color, alpha);
    status_icon->set_image_color(color, alpha);
}

// A taken slot shows its device before anything else is considered. An empty settings card hides
// the icon, so only an empty assignment slot goes on to choose between spinner and plain border.
void PlayerCard::update_status_icon() {
    const bool in_progress = reads_assignment();
    const auto index = static_cast<uint32_t>(player_index);
    if (velkorinput::is_player_index_valid(index, in_progress)) {
        if (velkorinput::get_player_input_type(index, in_progress) != 0) {
            set_icon(PlayerCardIcon::Keyboard, "icons/Keyboard.svg");
        } else {
            set_icon(PlayerCardIcon::Controller, "icons/Cont.svg");
        }
    } else if (!for_assignment) {
        icon_state = PlayerCardIcon::None;
        status_icon->set_display(Display::None);
    } else if (velkorinput::is_next_player_slot(player_index)) {
        set_icon(PlayerCardIcon::NextSlot, "icons/RecordSpinner.svg");
    } else {
        set_icon(PlayerCardIcon::Waiting, "icons/RecordBorder.svg");
    }
}

void PlayerCard::update() {
    update_status_icon();
    const int64_t now_ms = ui_time_ns() / 1'000'000;
    // Half a turn per second.
    status_icon->set_rotation(icon_state == PlayerCardIcon::NextSlot
                                  ? static_cast<float>(static_cast<double>(now_ms) * 0.001 * 360 * 0.5)
                                  : 0.0f);

    const bool next = velkorinput::is_next_player_slot(player_index);
    if (next) {
        // The null test keeps repeated updates from adding a second button.
        if (velkorinput::is_keyboard_assigned() && add_keyboard_button == nullptr) {
            add_keyboard_button = get_current_context().create_element<PillButton>(
                frame, std::string(), std::string("icons/PlusKeyboard.svg"), ButtonStyle::Tertiary, 32);
            add_keyboard_button->add_pressed_callback([] { velkorinput::add_keyboard_player(); });
            add_keyboard_button->set_position(Position::Absolute);
            add_keyboard_button->set_right(4, Unit::Dp);
            add_keyboard_button->set_bottom(4, Unit::Dp);
        }
        // Scrolls only on the update in which the slot becomes the next one; doing it each time
        // would keep pulling the view back.
        if (!was_next_slot) scroll_into_view(true);
    } else if (add_keyboard_button != nullptr) {
        // The pointer is cleared along with the removal, so a later turn as next slot builds a new
        // button and does not reuse a removed one.
        frame->remove_child(add_keyboard_button->get_resource_id(), true);
        add_keyboard_button = nullptr;
    }
    was_next_slot = next;

    const auto index = static_cast<uint32_t>(player_index);
    // Each branch below sets scale, background and tint, so nothing remains from the state of the
    // previous update.
    if (velkorinput::is_player_index_valid(index, reads_assignment())) {
        frame->set_background_color(ThemeColor::PrimaryA20);
        // The pop of a newly taken slot: 1.15 at once, back to 1 within 250 ms.
        const double s = static_cast<double>(velkorinput::time_since_player_assigned(index) / 1'000'000) / 1000;
        if (s > 0 && s < 0.25) {
            // g falls from 1 to 0 over the quarter second. At s = 0.125 it is 0.5, which gives a
            // scale of 1.075 and an alpha of 27 + 200 = 227; at the end both meet the resting
            // values of 1 and 200.
            const double g = 1 - 4 * s;
            const auto scale = static_cast<float>(1 + 0.15 * g);
            status_icon->set_scale_2D(scale, scale);
            tint_icon(ThemeColor::Text, static_cast<int>(55 * g) + 200);
        } else {
            status_icon->set_scale_2D(1, 1);
            tint_icon(ThemeColor::Text, 200);
        }
    } else if (next) {
        status_icon->set_scale_2D(1.1f, 1.1f);
        frame->set_background_color(ThemeColor::PrimaryL, 51);
        tint_icon(ThemeColor::PrimaryL, -1);
    } else {
        status_icon->set_scale_2D(1, 1);
        frame->set_background_color(ThemeColor::Transparent);
        tint_icon(ThemeColor::TextDim, -1);
    }
}

void PlayerCard::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Update:
        if (focus_edit_pending) {
            focus_edit_pending = false;
            if (edit_button != nullptr) {
                // Must be set before focus(): the Focus case reads it to jump to the card at once,
                // then clears it so that later focus changes scroll normally.
                instant_scroll_pending = true;
                edit_button->focus();
            }
        }
        break;
    case EventType::Focus:
        if (!for_assignment && std::get<EventFocus>(event.data).active) {
            scroll_into_view(!instant_scroll_pending);
            instant_scroll_pending = false;
        }
        break;
    default: break;
    }
}

} // namespace velkorui
