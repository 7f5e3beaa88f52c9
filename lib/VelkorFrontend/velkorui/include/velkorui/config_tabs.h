#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "velkor/config.h"
#include "velkorui/modal.h"
#include "velkorui/ui_context.h"

// The settings tabs and their configurations: the registry that loads them once at
// start, and the general, graphics, sound, controls and mods tabs.
namespace velkorui {

namespace config {

struct ConfigEntry {
    std::string id;
    velkor::config::Config config;
};

struct TabDefinition {
    std::string name;
    std::string id;
    /// Fills the modal's body with the tab's page; may be empty.
    std::function<void(ContextId, Element*)> create;
    /// Whether the tab may be left now; empty: always.
    std::function<bool(TabCloseContext)> can_close;
    /// Run when the tab is left; may be empty.
    std::function<void(TabCloseContext)> close;
};

/// Registers a configuration and its tab; the reference stays valid for the program's life.
velkor::config::Config& create_config_tab(const std::string& name, const std::string& id,
                                          bool requires_confirmation);
/// Registers a tab with a page of its own and no configuration.
void create_custom_tab(const std::string& name, const std::string& id,
                       std::function<void(ContextId, Element*)> create,
                       std::function<bool(TabCloseContext)> can_close, std::function<void(TabCloseContext)> close);
/// The first registered configuration with this id; throws std::runtime_error otherwise.
velkor::config::Config& get_config(const std::string& id);
/// The tab definitions in registration order.
const std::vector<TabDefinition>& get_tabs();
/// Ids of the tabs made so far, in order.
std::vector<std::string> get_created_tabs();
/// Loads every registered configuration in order, then "controls.json"; a second call
/// throws std::runtime_error "Configurations have already been loaded.".
void finalize();
/// Builds the configuration modal in its own context with a tab per definition, the first
/// selected; once, after finalize, by the UI's init hook. Misuse throws std::runtime_error.
void init_modal();
/// The configuration modal's context; throws std::runtime_error before init_modal.
ContextId get_modal_context_id();
/// Opens the configuration modal; throws std::runtime_error before init_modal.
void open_modal();
/// The modal; throws std::runtime_error before init_modal.
TabbedModal* get_modal();
/// Selects the modal's tab with that id; an unknown id keeps the selection. Throws
/// std::runtime_error before init_modal.
void select_tab(const std::string& tab_id);
/// With the modal open on a tab whose configuration has unapplied changes, asks, as leaving the
/// tab does, whether to apply or discard them, and runs `quit` once the user has answered;
/// returns false, asking nothing, when there is nothing to ask. Any thread.
bool ask_before_quitting(std::function<void()> quit);
/// What the window's close asks first: ask_before_quitting, after which the close is made
/// again (a window event and a quit event for the input layer). Any thread.
bool ask_before_closing_the_window();
/// Ends the modal before the UI goes down: when it is open, the shown tab's staged changes
/// are dropped and its close callback runs, so the settings shown are saved. Then the modal
/// is forgotten, and init_modal may build it again.
void shut_modal_down();
bool is_loaded();

// General tab ("general").
struct GeneralTabOptions {
    bool has_rumble = true;
    bool has_gyro = true;
    bool has_mouse = true;
};
velkor::config::Config& create_general_tab(const GeneralTabOptions& options, const std::string& name);
bool has_rumble_strength();
/// Percent, kept within 0 to 100 whatever the file holds.
double get_rumble_strength();
bool has_mouse_sensitivity();
double get_mouse_sensitivity();
/// Percent, kept within 0 to 99 so that the input code never divides by zero.
double get_joystick_deadzone();
bool get_background_input_mode();
bool get_debug_mode_enabled();

// Graphics tab ("graphics", requires confirmation).
velkor::config::Config& create_graphics_tab(const std::string& name);
/// Sends the applied graphics values to the runtime.
void apply_graphics_config();
void update_msaa_availability(bool sample_positions_supported);
void set_detected_refresh_rate(uint32_t rate_hz);
void toggle_fullscreen();
std::string make_framerate_description(uint32_t rate_hz);
velkor::config::ConfigValueVariant get_graphics_option_value(const std::string& option_id,
                                                             velkor::config::OptionChangeContext context);
void update_downsampling_note(uint32_t resolution, velkor::config::OptionChangeContext context);

// Sound, controls and mods tabs.
velkor::config::Config& create_sound_tab(const std::string& name);
/// Percent, never below 0.
double get_main_volume();
void create_controls_tab(const std::string& name);
void create_mods_tab(const std::string& name);

} // namespace config
} // namespace velkorui
