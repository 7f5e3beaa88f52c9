/*
 * Builds the settings tab with the id "general" and gives other threads its values without making
 * them read options from the store. create_general_tab adds the options, hooks refresh_copies to
 * loads and option changes, and runs it once to fill the atomics in g_copies. The getters first
 * check through general() that the tab was created, then return the matching atomic. The tab must
 * exist before a getter or has_ function is called, or the call throws.
 */
#include <algorithm>
#include <atomic>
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

// Copies of the values that the input and present threads read: the store is the UI thread's.
// Refreshed after a load and after every change of an option.
struct GeneralCopies {
    // The fields are separate atomics, so a reader on another thread can see one already refreshed
    // and the next one still old. No reader may rely on two of them belonging together.
    std::atomic<double> rumble_strength{0.0};
    std::atomic<double> mouse_sensitivity{0.0};
    std::atomic<double> joystick_deadzone{0.0};
    std::atomic<bool> background_input{false};
    std::atomic<bool> debug_mode{false};
};
GeneralCopies g_copies;

// A value that is not a double gives 0 instead of the exception std::get would throw.
// refresh_copies asks for rumble_strength and mouse_sensitivity even when the tab was created
// without them.
double number_or_zero(const velkor::config::Config& config, const char* id) {
    const velkor::config::ConfigValueVariant value = config.get_option_value(id);
    const double* number = std::get_if<double>(&value);
    return number != nullptr ? *number : 0.0;
}

// A hand-edited file can hold any number; the consumers get a usable one.
void refresh_copies() {
    const velkor::config::Config& config = get_config("general");
    // A stored 150 becomes 100 and a stored -5 becomes 0.
    g_copies.rumble_strength = std::clamp(number_or_zero(config, "rumble_strength"), 0.0, 100.0);
    g_copies.mouse_sensitivity = number_or_zero(config, "mouse_sensitivity");
    // The upper bound is 99, so a stored 100 is handed out as 99.
    g_copies.joystick_deadzone = std::clamp(number_or_zero(config, "joystick_deadzone"), 0.0, 99.0);
    const velkor::config::ConfigValueVariant background = config.get_option_value("background_input_mode");
    // Only the choice value 1, "On", counts as true; a value of another type reads as off.
    g_copies.background_input = std::holds_alternative<uint32_t>(background) && std::get<uint32_t>(background) == 1;
    const velkor::config::ConfigValueVariant debug = config.get_option_value("debug_mode");
    g_copies.debug_mode = std::holds_alternative<bool>(debug) && std::get<bool>(debug);
}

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
        // The default depends on the device: 50 on a handheld, otherwise 0, which leaves mouse
        // aiming off until the player raises it.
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
    config.on_load = &refresh_copies;
    // Goes over the finished schema, so an option must be added above this loop for its changes to
    // reach the copies. The callback ignores its arguments and rereads everything.
    for (const velkor::config::ConfigOption& option : config.get_config_schema().options) {
        config.set_option_change_callback(option.id, [](velkor::config::ConfigValueVariant, velkor::config::ConfigValueVariant,
                                                        velkor::config::OptionChangeContext) { refresh_copies(); });
    }
    // Fills the copies at once; until then they hold the zeros and false they were initialised
    // with.
    refresh_copies();
    return config;
}

bool has_rumble_strength() { return general().has_option("rumble_strength"); }
bool has_mouse_sensitivity() { return general().has_option("mouse_sensitivity"); }

// Any thread.
double get_rumble_strength() {
    // Called only for its check that the tab exists; the returned configuration is not used.
    general();
    return g_copies.rumble_strength;
}
double get_mouse_sensitivity() {
    general();
    return g_copies.mouse_sensitivity;
}
double get_joystick_deadzone() {
    general();
    return g_copies.joystick_deadzone;
}

bool get_background_input_mode() {
    general();
    return g_copies.background_input;
}

bool get_debug_mode_enabled() {
    general();
    return g_copies.debug_mode;
}

} // namespace velkorui::config
