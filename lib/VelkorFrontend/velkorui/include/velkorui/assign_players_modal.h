#pragma once
#include "velkorui/basic_elements.h"
#include "velkorui/player_card.h"

#include <cstdint>
#include <vector>

// The full-window dialog in which the players of a multiplayer game claim their devices. The
// input library collects and commits; the dialog shows one card per player and keeps the focus
// on an invisible sink while devices are still being claimed. One per process, in a context of
// its own made by init_assign_players_modal (menus.h).
namespace velkorui {

class AssignPlayersModal : public Element {
public:
    AssignPlayersModal(ResourceId id, Element* parent);
    ~AssignPlayersModal() override;

    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "AssignPlayersModal"; }

    /// Empties the cards container and makes one assignment card per player.
    void rebuild_cards();
    /// The buttons for collecting or not collecting.
    void refresh_buttons();

    bool is_open = false;
    Element* cards_container = nullptr;
    Element* focus_sink = nullptr;
    std::vector<PlayerCard*> player_cards;
    Button* keep_button = nullptr;
    Button* retry_button = nullptr;
    Button* confirm_button = nullptr;

private:
    void set_sink_enabled(bool enabled);
    void on_update();
    void on_back();
};

/// The process-wide modal, or null before init_assign_players_modal.
AssignPlayersModal* get_assign_players_modal();
/// Its context, or kNoContext.
ContextId get_assign_players_context_id();

namespace detail {
/// Replaces the player count the modal shows cards for (null: the input library's). For tests.
void set_assign_players_count_source(uint32_t (*source)());
} // namespace detail

} // namespace velkorui
