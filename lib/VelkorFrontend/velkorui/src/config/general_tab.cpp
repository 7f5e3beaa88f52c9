#include <algorithm>
#include <stdexcept>

#include "ostrakern/ostrakern.h"
#include "velkorui/config_tabs.h"

namespace velkorui::config {

namespace {

bool g_general_created = false;

const std::vector<velkor::config::ConfigOptionEnumOption> background_input_choices = {
    {0, "Off", "Off"},
    {1, "On", "On"},
};

velkor::config::Config& general() {
    if (!g_general_created) {
        throw std::runtime_error("General config has not been created yet. Call create_general_tab() first.");
    }
    return get_config("general");
}

double general_number(const char* id) { return std::get<double>(general().get_option_value(id)); }

} // namespace

velkor::config::Config& create_general_tab(const GeneralTabOptions& options, const std::string& name) {
    g_general_created = true;
    velkor::config::Config& config = create_config_tab(name, "general", false);
    config.add_bool_option("debug_mode", "Debug Mode", "Enables debugging features.", false, true);
    if (options.has_rumble) {
        config.add_percent_number_option(
            "rumble_strength", "Rumble Strength",
            "Controls the strength of rumble when using a controller that supports it. <b>Setting this to zero will "
            "disable rumble.</b>",
            25.0);
    }
    if (options.has_gyro) {
        config.add_percent_number_option(
            "gyro_sensitivity", "Gyro Sensitivity",
            "Controls the sensitivity of gyro aiming when using items in first person for controllers that support "
            "it.<b>Setting this to zero will disable gyro.</b><br /><br /><b>Note: To recalibrate controller gyro, set "
            "the controller down on a still, flat surface for 5 seconds.</b>",
            25.0);
    }
    if (options.has_mouse) {
        config.add_percent_number_option(
            "mouse_sensitivity", "Mouse Sensitivity",
            "Controls the sensitivity of mouse aiming when using items in first person. <b>Setting this to zero will "
            "disable mouse aiming.</b><br /><br /><b>Note: This option does not allow mouse buttons to activate items. "
            "Mouse aiming is intended to be used with inputs that are mapped to mouse movement, such as gyro on Steam "
            "Deck.</b>",
            ostrakern::is_handheld_device() ? 50.0 : 0.0);
    }
    config.add_percent_number_option("joystick_deadzone", "Joystick Deadzone", "Applies a deadzone to joystick inputs.",
                                     5.0);
    config.add_enum_option("background_input_mode", "Background Input Mode",
                           "Allows the game to read controller input when out of focus.<br/><b>This setting does not "
                           "affect keyboard input.</b>",
                           background_input_choices, 1);
    return config;
}

bool has_rumble_strength() { return general().has_option("rumble_strength"); }
bool has_mouse_sensitivity() { return general().has_option("mouse_sensitivity"); }

// A hand-edited file can hold any number; the consumers get a usable one.
double get_rumble_strength() { return std::clamp(general_number("rumble_strength"), 0.0, 100.0); }
double get_mouse_sensitivity() { return general_number("mouse_sensitivity"); }
double get_joystick_deadzone() { return std::clamp(general_number("joystick_deadzone"), 0.0, 99.0); }

bool get_background_input_mode() {
    return std::get<uint32_t>(general().get_option_value("background_input_mode")) == 1;
}

bool get_debug_mode_enabled() { return std::get<bool>(general().get_option_value("debug_mode")); }

} // namespace velkorui::config
