#pragma once
#include "velkorui/basic_elements.h"
#include "velkorui/buttons.h"
#include "velkorui/config_page.h"
#include "velkorui/player_card.h"
#include "velkorui/toggle.h"

#include "velkorinput/bindings.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The controls tab's page: the game and menu inputs with two bindings each, rebinding through the
// input library's scans, clearing and resetting; a device toggle in single-player mode; in
// multiplayer mode one card per player first, then one player's mappings. Reads and edits only
// the input library's state; writes no file. Made in the open context.
namespace velkorui {

struct GameInputContext {
    std::string name;
    std::string description;
    velkorinput::GameInput input;
    /// False for the inputs that are reset to their defaults instead of cleared.
    bool clearable;
};

struct GameInputGroup {
    std::string name;
    std::vector<GameInputContext> inputs;
};

/// An invisible box 16 dp beyond its row on every side, scrolled into view with the row.
class ScrollBuffer : public Element {
public:
    ScrollBuffer(ResourceId id, Element* parent);
    std::string_view get_type_name() const override { return "ScrollBuffer"; }
};

class GameInputRow : public Element {
public:
    GameInputRow(ResourceId id, Element* parent, const GameInputContext& context, std::function<void()> on_focus,
                 std::function<void(velkorinput::GameInput, int)> on_bind,
                 std::function<void(velkorinput::GameInput, bool)> on_clear);
    /// Ends the recording look and shows each binding that differs from the one last shown.
    void update_bindings(const std::array<velkorinput::InputField, 2>& bindings);

    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "GameInputRow"; }

    velkorinput::GameInput input;
    ScrollBuffer* scroll_buffer = nullptr;
    std::array<velkorinput::InputField, 2> cached_bindings{};
    std::vector<BindingButton*> binding_buttons;
    IconButton* action_button = nullptr;
    Style hover_style{kNoResource};
    std::function<void()> on_focus;
};

class GameInputRowsWrapper : public Element {
public:
    GameInputRowsWrapper(ResourceId id, Element* parent, const std::string& name, bool is_menu_group);
    std::string_view get_type_name() const override { return "GameInputRowsWrapper"; }

    bool is_menu_group;
};

class ConfigPageControls : public ConfigPage {
public:
    ConfigPageControls(ResourceId id, Element* parent);
    ~ConfigPageControls() override;

    /// The next update renders the page again.
    void request_update();
    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "ConfigPageControls"; }

    /// 1 keyboard, 0 controller, 2 no device: the kind whose bindings are shown and edited.
    int32_t current_input_type() const;
    /// The controller view is shown, but no controller could be pressed for a binding: none is
    /// connected (single-player mode) or the player has none.
    bool controller_missing() const;
    /// Rebuilds the settings modal's footer prompts in the modal's context.
    void rebuild_modal_footer();

    uint32_t update_counter = 0;
    uint32_t seen_counter = 0;
    int32_t selected_player = 0;
    int32_t profile_index = -1;
    uint64_t player_count = 1;
    bool multiplayer = false;
    bool viewing_mappings = true;
    bool keyboard_selected = false;
    bool awaiting_scan = false;
    bool scanned_menu_input = false;
    bool focus_first_binding = false;
    bool focus_selected_card = false;
    GameInputGroup game_group;
    GameInputGroup menu_group{"Menu Inputs", {}};
    std::vector<PlayerCard*> player_cards;
    std::vector<GameInputRowsWrapper*> wrappers;
    std::vector<GameInputRow*> rows;
    IconToggle* device_toggle = nullptr;
    /// "No controller connected", beside the device toggle while controller_missing().
    Label* no_controller_label = nullptr;
    Element* description = nullptr;
    Label* editing_label = nullptr;
    std::string editing_text;
    Button* go_back_button = nullptr;
    Button* assign_players_button = nullptr;
    Button* reset_button = nullptr;

private:
    void read_player_mode();
    void render_header();
    void render_body();
    void render_body_players();
    void render_control_mappings();
    void render_footer();
    void update_control_mappings();
    void set_sp_profile();
    bool in_players_view() const { return multiplayer && !viewing_mappings; }
};

/// The live controls page, or null.
ConfigPageControls* get_controls_page();
/// Asks the live page, if any, to render again; the input library calls it after the player
/// assignment closes.
void refresh_controls_page();

} // namespace velkorui
