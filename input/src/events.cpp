/*
 * Drains SDL's event queue and sends each event where it belongs: to the interface through the
 * host hooks, to the binding scan, to the mouse and gyro accumulators, or to the controller
 * registry. poll_events is the loop and handle_event the dispatcher, whose true result ends the
 * pump. While a scan or a player assignment captures input, most events are kept from the
 * interface, but the player assignment still sees them afterwards. The state that outlives one
 * event, such as a pending window close or the dropped files, sits in a single PumpState.
 */
#include "velkorinput/events.h"

#include <cstdio>
#include <unordered_map>

#include "velkorinput/controllers.h"
#include "velkorinput/host.h"
#include "velkorinput/players.h"
#include "velkorinput/polling.h"
#include "velkorinput/profiles.h"
#include "velkorinput/scan.h"

namespace velkorinput {

namespace {

// exit_requested stays set once a quit is accepted, and later polls then handle no events.
// message_box_closed_seen is the last closing tick already dealt with, and mod_menu_refreshed
// makes the menu update happen once.
struct PumpState {
    bool exit_requested = false;
    uint32_t message_box_closed_seen = 0;
    bool window_close_pending = false;
    bool mod_menu_refreshed = false;
    std::vector<std::filesystem::path> dropped_files;
};

PumpState pump;

constexpr float standard_gravity = 9.80665f;
constexpr float radians_to_degrees = 57.29578f;
constexpr float gyro_relax_factor = 1.41f;

// An unset hook counts as a game that has not started; ui_capturing treats its hook the same way.
bool game_started() {
    const HostHooks& hooks = get_host_hooks();
    return hooks.is_game_started != nullptr && hooks.is_game_started();
}

bool ui_capturing() {
    const HostHooks& hooks = get_host_hooks();
    return hooks.is_ui_capturing_input != nullptr && hooks.is_ui_capturing_input();
}

void queue_ui_event(const SDL_Event& event) {
    const HostHooks& hooks = get_host_hooks();
    if (hooks.queue_ui_event) hooks.queue_ui_event(event);
}

bool alt_held(uint16_t modifiers) { return (modifiers & (KMOD_LALT | KMOD_RALT)) != 0; }

// During a scan these inputs refuse axes and D-pad buttons, so they can only be bound to the other
// buttons or to keys.
bool is_confirm_input(GameInput input) {
    return input == GameInput::TOGGLE_MENU || input == GameInput::ACCEPT_MENU || input == GameInput::APPLY_MENU;
}

// Whether the button is bound to Toggle Menu in the profile whose bindings are scanned.
bool is_toggle_menu_button(uint8_t button) {
    const int32_t player = get_scan_player();
    // A negative player has to be caught before the conversion to size_t would turn it into a huge
    // index.
    if (player < 0) return false;
    const int profile = get_player_profile_index(size_t(player), InputDevice::Controller);
    if (profile < 0) return false;
    for (size_t slot = 0; slot < 2; slot++) {
        const InputField field = get_input_binding(profile, GameInput::TOGGLE_MENU, slot);
        if (field.input_type == uint32_t(InputType::ControllerDigital) && field.input_id == int32_t(button)) return true;
    }
    return false;
}

void handle_controller_added(int32_t device_index) {
    SDL_GameController* controller = SDL_GameControllerOpen(device_index);
    std::printf("Controller added: %d\n", device_index);
    if (controller == nullptr) {
        // Nothing to recognise: an unopened controller has no identity and gets no profile.
        std::fflush(stdout);
        return;
    }
    // The added event carries a device index, while later events carry the instance ID, so the ID
    // is read here and used as the registry key.
    SDL_Joystick* joystick = SDL_GameControllerGetJoystick(controller);
    const int32_t instance_id = SDL_JoystickInstanceID(joystick);
    const char* path = SDL_JoystickPath(joystick);
    std::printf("  Instance ID: %d\n", instance_id);
    std::printf("  Path: %s\n", path != nullptr ? path : "");
    std::fflush(stdout);
    add_connected_controller(instance_id, controller);
    // Motion processing combines both sensors, so neither is switched on unless the controller has
    // the two of them.
    if (SDL_GameControllerHasSensor(controller, SDL_SENSOR_GYRO) &&
        SDL_GameControllerHasSensor(controller, SDL_SENSOR_ACCEL)) {
        SDL_GameControllerSetSensorEnabled(controller, SDL_SENSOR_GYRO, SDL_TRUE);
        SDL_GameControllerSetSensorEnabled(controller, SDL_SENSOR_ACCEL, SDL_TRUE);
    }
    const ControllerGuid guid = get_controller_guid(controller);
    if (find_controller_entry(guid) >= 0) {
        return;
    }
    // In single-player mode a new model only waits in the pending table until
    // register_unknown_controllers runs; otherwise it gets its profile at once.
    if (is_single_player_mode()) {
        add_pending_identity(guid);
    } else {
        set_controller_profile(guid, get_or_create_controller_profile(guid));
    }
}

void handle_sensor(const SDL_ControllerSensorEvent& event) {
    if (event.sensor == SDL_SENSOR_ACCEL) {
        std::shared_ptr<ControllerState> state = get_controller_state(event.which);
        // SDL reports metres per second squared; the division gives multiples of gravity, so
        // 9.80665 becomes 1. The values are kept for the next gyro event, which needs both
        // readings.
        for (size_t i = 0; i < 3; i++) state->accel[i] = event.data[i] / standard_gravity;
    } else if (event.sensor == SDL_SENSOR_GYRO) {
        std::shared_ptr<ControllerState> state = get_controller_state(event.which);
        // Timestamps are in milliseconds, so 1000 followed by 1016 gives 0.016 seconds.
        // Subtracting as double matters because a float holds whole numbers exactly only up to
        // 16777216, less than five hours of milliseconds.
        const float dt = float(double(event.timestamp) - double(state->previous_gyro_timestamp)) * 0.001f;
        state->previous_gyro_timestamp = event.timestamp;
        state->motion.process_motion(event.data[0] * radians_to_degrees, event.data[1] * radians_to_degrees,
                                     event.data[2] * radians_to_degrees, state->accel[0], state->accel[1],
                                     state->accel[2], dt);
        const float pitch = state->motion.calibrated_gyro().x;
        const float yaw = state->motion.get_player_space_gyro(gyro_relax_factor)[1];
        add_gyro_aim(event.which, pitch, yaw);
    }
}

void handle_key_down(const SDL_Event& event) {
    // Held-key repeats are useful only to an interface that is taking input, so they stop here
    // otherwise.
    if (event.key.repeat && !ui_capturing()) {
        return;
    }
    const SDL_Scancode scancode = event.key.keysym.scancode;
    const bool alt_return = is_fullscreen_shortcut(scancode, event.key.keysym.mod);
    if (scancode == SDL_SCANCODE_F11 || alt_return) {
        const HostHooks& hooks = get_host_hooks();
        if (hooks.toggle_fullscreen) hooks.toggle_fullscreen();
    }
    if (is_scanning_binding()) {
        // Escape cancels a scan for either device and so cannot be bound by one. Other keys
        // pressed during a controller scan are swallowed.
        if (scancode == SDL_SCANCODE_ESCAPE) {
            cancel_binding_scan();
        } else if (get_scan_input_type() == InputDevice::Keyboard) {
            finish_binding_scan({uint32_t(InputType::Keyboard), int32_t(scancode)});
        }
    } else if (!alt_return) {
        queue_event_unless_capturing(event);
    }
}

void handle_axis(const SDL_Event& event) {
    if (!scan_accepts_controller(event.caxis.which)) {
        queue_event_unless_capturing(event);
        return;
    }
    if (is_confirm_input(get_scan_game_input())) {
        return;
    }
    const float v = float(event.caxis.value) / 32768.0f;
    // Adding one leaves room for a sign on axis 0. Axis 1 at -20000 gives v of about -0.61 and is
    // stored as -2, the form the default bindings use.
    const int32_t id = int32_t(event.caxis.axis) + 1;
    // The comparison is strict, so a value of 16384, exactly 0.5, is still ignored and the scan
    // goes on waiting.
    if (v > 0.5f || v < -0.5f) {
        SDL_Event user{};
        user.type = SDL_USEREVENT;
        user.user.code = event.caxis.axis;
        // Queued directly, because queue_event_unless_capturing would hold it back while the scan
        // is active.
        queue_ui_event(user);
        finish_binding_scan({uint32_t(InputType::ControllerAnalog), v > 0.5f ? id : -id});
    }
}

void handle_button_down(const SDL_Event& event) {
    if (!is_scanning_binding() || !scan_accepts_controller(event.cbutton.which)) {
        queue_event_unless_capturing(event);
        return;
    }
    const uint8_t button = event.cbutton.button;
    // Tested before anything is stored, so the button that toggles the menu leaves the scan and is
    // not bound to another input.
    if (is_toggle_menu_button(button)) {
        cancel_binding_scan();
        return;
    }
    const bool dpad = button >= SDL_CONTROLLER_BUTTON_DPAD_UP && button <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
    if (dpad && is_confirm_input(get_scan_game_input())) {
        return;
    }
    finish_binding_scan({uint32_t(InputType::ControllerDigital), int32_t(button)});
}

} // namespace

bool is_fullscreen_shortcut(SDL_Scancode scancode, uint16_t modifiers) {
    return scancode == SDL_SCANCODE_RETURN && alt_held(modifiers);
}

// The just-ended flag lasts until poll_events has drained the queue, so events that follow the
// bound press in the same batch do not reach the interface either.
void queue_event_unless_capturing(const SDL_Event& event) {
    if (!is_capturing_input() && !binding_scan_just_ended()) {
        queue_ui_event(event);
    }
}

bool handle_event(const SDL_Event& event) {
    const HostHooks& hooks = get_host_hooks();
    switch (event.type) {
        case SDL_QUIT: {
            // SDL follows the closing of the last window with SDL_QUIT. The flag set by the window
            // event tells that case from other quit requests, and it is cleared here so that it
            // counts for one quit only.
            const bool close_pending = pump.window_close_pending;
            pump.window_close_pending = false;
            if (close_pending && hooks.ask_before_closing_the_window && hooks.ask_before_closing_the_window()) break;
            // Closing the window during a game opens a prompt, and the pump goes on; a quit that
            // did not come from the window skips both questions.
            if (game_started() && close_pending) {
                if (hooks.open_quit_game_prompt) hooks.open_quit_game_prompt();
                if (hooks.activate_mouse_mode) hooks.activate_mouse_mode();
                break;
            }
            if (hooks.quit) hooks.quit();
            return true;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) pump.window_close_pending = true;
            queue_event_unless_capturing(event);
            break;
        case SDL_KEYDOWN: handle_key_down(event); break;
        case SDL_MOUSEMOTION:
            if (!ui_capturing()) add_mouse_motion(float(event.motion.xrel), float(event.motion.yrel));
            queue_event_unless_capturing(event);
            break;
        case SDL_MOUSEWHEEL:
            // A flipped wheel reports the opposite sign, so y of 1 is counted as -1 to keep one
            // direction for all settings.
            add_mouse_wheel(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y);
            queue_event_unless_capturing(event);
            break;
        case SDL_CONTROLLERAXISMOTION: handle_axis(event); break;
        case SDL_CONTROLLERBUTTONDOWN: handle_button_down(event); break;
        // Releases bypass the capture check, so the interface still learns that a button went up
        // when a scan or an assignment took the press.
        case SDL_CONTROLLERBUTTONUP: queue_ui_event(event); break;
        case SDL_CONTROLLERDEVICEADDED: handle_controller_added(event.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED:
            std::printf("Controller removed: %d\n", event.cdevice.which);
            std::fflush(stdout);
            // Unlike in the added event, this field is already the instance ID.
            remove_connected_controller(event.cdevice.which);
            break;
        case SDL_CONTROLLERSENSORUPDATE: handle_sensor(event.csensor); break;
        case SDL_DROPBEGIN: pump.dropped_files.clear(); break;
        case SDL_DROPFILE:
            if (event.drop.file != nullptr) {
                pump.dropped_files.push_back(std::filesystem::u8path(event.drop.file));
                // SDL2 leaves the file name to the receiver, so it is freed once the path has been
                // copied. The list itself survives the drop until the next one begins.
                SDL_free(event.drop.file);
            }
            break;
        case SDL_DROPCOMPLETE:
            if (hooks.drop_files) hooks.drop_files(pump.dropped_files);
            break;
        default: queue_event_unless_capturing(event); break;
    }
    // Reached by events that the scan consumed as well; only an accepted quit returns before it.
    handle_player_assignment_event(event);
    return false;
}

namespace {

// What the user typed or clicked while a message box was up was aimed at the box: once one has
// returned, the keys and the pointer's events still pending in the window go.
void drop_input_made_during_message_box(const HostHooks& hooks) {
    if (hooks.get_message_box_closed_ticks == nullptr) return;
    const uint32_t closed = hooks.get_message_box_closed_ticks();
    if (closed == pump.message_box_closed_seen) return;
    pump.message_box_closed_seen = closed;
    // Flushing removes only what is already in SDL's queue, so input still held by the system is
    // pumped in first. The range covers keyboard, text and mouse events and leaves controller and
    // window events alone.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
}

} // namespace

void poll_events() {
    const HostHooks& hooks = get_host_hooks();
    SDL_Event event;
    while (!pump.exit_requested) {
        // Before each event: handling the last one may have waited for the interface while a
        // box was up.
        drop_input_made_during_message_box(hooks);
        if (!SDL_PollEvent(&event)) break;
        pump.exit_requested = handle_event(event);
        // Aiming needs a running game, a sensitivity other than zero and an interface that is not
        // capturing; it hides the cursor and makes the mouse report relative motion. This is
        // worked out after each event, as handling one can change any of these.
        const bool aiming = hooks.has_mouse_sensitivity != nullptr && hooks.has_mouse_sensitivity() &&
                            hooks.get_mouse_sensitivity != nullptr && hooks.get_mouse_sensitivity() != 0 &&
                            !ui_capturing() && game_started();
        const bool mouse_active = hooks.is_mouse_active != nullptr && hooks.is_mouse_active();
        SDL_ShowCursor(aiming ? SDL_DISABLE : (mouse_active ? SDL_ENABLE : SDL_DISABLE));
        SDL_SetRelativeMouseMode(aiming ? SDL_TRUE : SDL_FALSE);
    }
    // Cleared only after the queue is drained, or the rest of the batch that ended a scan would
    // reach the interface.
    clear_binding_scan_ended();
    if (!pump.mod_menu_refreshed && game_started()) {
        pump.mod_menu_refreshed = true;
        if (hooks.queue_mod_menu_update) hooks.queue_mod_menu_update();
    }
}

bool pump_exit_requested() { return pump.exit_requested; }
const std::vector<std::filesystem::path>& get_dropped_files() { return pump.dropped_files; }

void reset_events_for_testing() { pump = PumpState{}; }

} // namespace velkorinput
