#pragma once
#include "velkorui/basic_elements.h"
#include "velkorui/buttons.h"
#include "velkorui/containers.h"
#include "velkorui/launcher.h"
#include "velkorui/mod_details_panel.h"
#include "velkorui/modal.h"

#include "velkor/mod_context.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

// The mods tab's page: the current game's mods in load order with thumbnails, the details panel
// of the selected one, drag to reorder, and a footer to install, rescan and open the mods folder.
// Everything runs on the UI thread in the configuration modal's context.
namespace velkorui {

/// One list entry's look: thumbnail, name and short description.
class ModEntryView : public Element {
public:
    ModEntryView(ResourceId id, Element* parent);
    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "ModEntryView"; }
    /// Name and description as text, the thumbnail image name and the enabled look.
    void fill(const velkor::mods::ModDetails& details, const std::string& thumbnail, bool enabled);

    Image* thumbnail = nullptr;
    Element* text_body = nullptr;
    Label* name_label = nullptr;
    Label* description_label = nullptr;
    Style checked_style{kNoResource};
    Style hover_style{kNoResource};
    Style checked_hover_style{kNoResource};
    Style focus_style{kNoResource};
};

class ModEntryButton : public Element {
public:
    ModEntryButton(ResourceId id, Element* parent, int32_t mod_index);
    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "ModEntryButton"; }

    int32_t mod_index;
    ModEntryView* view = nullptr;
    std::function<void(int32_t)> selected_callback;
    std::function<void(int32_t, const EventDrag&)> drag_callback;
};

/// The gap before an entry; it grows to show where a dragged mod would land.
class ModEntrySpacer : public Element {
public:
    ModEntrySpacer(ResourceId id, Element* parent);
    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "ModEntrySpacer"; }
    /// Animates toward the target, or sets it at once when already within reach.
    void set_target_height(float target);
    /// Height and target at once.
    void set_height_now(float height);
    void set_highlight(bool on);

    float height = 0.0f;
    float target_height = 0.0f;
    bool highlighted = false;
    int64_t last_step_ns = 0;
};

class ModMenu : public Element {
public:
    /// Throws std::runtime_error when no mod game id has been stored.
    ModMenu(ResourceId id, Element* parent);
    ~ModMenu() override;
    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "ModMenu"; }

    /// Releases the thumbnails, rescans the folder when asked (not once a game runs) and rebuilds.
    void refresh_mods(bool rescan);
    /// -1 for none; any other index out of the list deselects.
    void mod_selected(int32_t index);
    void mod_toggled(bool enabled);
    /// Opens the selected mod's options in the mod configuration modal; saved when it closes.
    void mod_configure_requested();
    void mod_dragged(int32_t index, const EventDrag& drag);
    void open_install_dialog();
    /// Opens the mods folder in the desktop's file browser.
    void open_mods_folder();
    void request_update(bool rescan);

    Container* body = nullptr;
    Container* list_column = nullptr;
    ScrollContainer* list = nullptr;
    ModDetailsPanel* details_panel = nullptr;
    Container* empty_message = nullptr;
    /// Shown in place of the list while the mods folder cannot be read: the line naming it and
    /// why, and beside it the button that opens it.
    Container* folder_problem = nullptr;
    Label* folder_problem_label = nullptr;
    Button* folder_problem_button = nullptr;
    Container* footer = nullptr;
    Button* install_button = nullptr;
    IconButton* refresh_button = nullptr;
    Button* open_folder_button = nullptr;
    int32_t selected_index = -1;
    std::vector<ModEntryButton*> entry_buttons;
    std::vector<ModEntrySpacer*> entry_spacers;
    std::vector<float> entry_tops;
    ModEntryView* drag_view = nullptr;
    float drag_start_x = 0.0f;
    float drag_start_y = 0.0f;
    float drag_start_left = 0.0f;
    float drag_start_top = 0.0f;
    uint32_t drag_target_index = 0;
    std::vector<velkor::mods::ModDetails> mod_details;
    std::set<std::string> loaded_thumbnails;
    std::string game_mod_id;
    bool update_requested = false;
    bool rescan_requested = false;

private:
    void create_mod_list();
    bool is_selected_valid() const;
    ModEntrySpacer* target_spacer(int32_t dragged, uint32_t target) const;
};

/// Makes the mod menu under parent in the open context; the mods tab's page.
ModMenu* create_mod_menu(Element* parent);
/// The live menu, or null.
ModMenu* get_mod_menu();
/// The modal of a mod's configuration, made by the first menu; null before.
Modal* get_mod_config_modal();

/// "?/mods/<id>/thumb".
std::string mod_thumbnail_name(const std::string& mod_id);

namespace mod_menu_detail {
/// The position whose top is nearest to probe, walking from 0 while the distance strictly
/// shrinks; 0 for no tops.
uint32_t nearest_entry(const std::vector<float>& tops, float probe);
/// The spacer that marks target t while entry a is dragged (and hidden).
size_t drag_spacer_index(uint32_t dragged, uint32_t target);
/// One animation step: at most 1000 dp per second toward target, snapping within 0.01.
float step_spacer_height(float height, float target, double seconds);
/// Starts the opener with the folder as its only argument, no shell; false when it could not start.
/// When it started but then fails (exits with a status other than 0), on_failure runs as UI work.
bool spawn_folder_opener(const char* opener, const std::string& folder, std::function<void()> on_failure);
} // namespace mod_menu_detail

} // namespace velkorui
