#pragma once
#include "velkorui/basic_elements.h"
#include "velkorui/buttons.h"
#include "velkorui/inputs.h"

#include <functional>

// A player of a multiplayer set-up: the controls page's card (device, profile choice, "Edit
// Profile") or the player-assignment modal's smaller card that shows the slot's state while
// players are assigned. Reads the input library's player and profile state. Made in the open context.
namespace velkorui {

enum class PlayerCardIcon : uint32_t { None = 0, Keyboard = 1, Controller = 2, Waiting = 3, NextSlot = 4 };

class PlayerCard : public Element {
public:
    PlayerCard(ResourceId id, Element* parent, int player_index, bool for_assignment);
    /// The assignment display of this frame: icon, spin, pop after assignment, add-keyboard button.
    void update();
    /// Sets icon_state and the icon from the input state.
    void update_status_icon();

    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "PlayerCard"; }

    Element* frame = nullptr;
    Svg* status_icon = nullptr;
    PillButton* add_keyboard_button = nullptr;
    Button* edit_button = nullptr;
    int player_index;
    bool for_assignment;
    PlayerCardIcon icon_state = PlayerCardIcon::None;
    bool was_next_slot = false;
    /// Set by the owner: the edit button takes the focus at the next Update event.
    bool focus_edit_pending = false;
    bool instant_scroll_pending = false;
    std::function<void(int player, int profile)> on_profile_change;
    std::function<void(int player)> on_edit_profile;

    /// The settings card's profile choice, or null.
    Select* get_profile_select() const { return profile_select_; }

private:
    /// Looks at the in-progress assignment only on an assignment card while players are assigned.
    bool reads_assignment() const;
    void set_icon(PlayerCardIcon state, const char* source);
    void tint_icon(ThemeColor color, int alpha);

    Select* profile_select_ = nullptr;
};

} // namespace velkorui
