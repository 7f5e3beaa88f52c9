/*
 * Turns keyboard, controller, mouse and gyro input into N64 buttons and stick values, aim deltas
 * and rumble. Each poll_input call refreshes the keyboard pointer and the list of open
 * controllers, and publishes the aim motion gathered since the previous call; the getters then
 * evaluate profile bindings against these. In single player all open controllers count, otherwise
 * only the one committed to the player. The registry lock covers the controller list and the SDL
 * calls on its handles, a second lock covers aim motion, and the wheel and rumble values are
 * atomics.
 */
#include "velkorinput/polling.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

#include "velkorinput/controllers.h"
#include "velkorinput/host.h"
#include "velkorinput/players.h"
#include "velkorinput/profiles.h"

namespace velkorinput {

namespace {

// The shared pointer keeps the state alive for as long as this entry exists, even if its other
// owners let go of it.
struct OpenController {
    SDL_GameController* controller;
    std::shared_ptr<ControllerState> state;
};

struct InputState {
    KeyboardStateSource keyboard_source = nullptr;
    // Points into memory owned by SDL or by the keyboard source; the key table is not copied.
    const uint8_t* keys = nullptr;
    int key_count = 0;
    uint16_t modifiers = 0;
    std::vector<OpenController> open; // registry lock
    std::array<float, 2> mouse_accumulating{}; // aim lock
    std::array<float, 2> mouse_published{};    // aim lock
    std::atomic<int32_t> wheel_total{0};
    std::array<std::atomic<uint8_t>, max_players> rumble_on{}; // set on the game's thread
    std::array<std::atomic<float>, max_players> rumble_level{}; // moved each frame on the VI thread
};

InputState input;

// Built on first use, so it does not depend on the order in which static objects are initialised.
std::mutex& aim_mutex() {
    static std::mutex mutex;
    return mutex;
}

// Indexed by GameInput, so both must keep the same order. The first four entries carry no bit, and
// the button loop in get_n64_input starts after them.
constexpr uint16_t button_bits[18] = {0,      0,      0,      0,      0x8000, 0x4000, 0x2000, 0x0020, 0x0010,
                                      0x1000, 0x0008, 0x0004, 0x0002, 0x0001, 0x0800, 0x0400, 0x0200, 0x0100};

// A missing hook counts as not capturing.
bool ui_capturing() {
    const HostHooks& hooks = get_host_hooks();
    return hooks.is_ui_capturing_input != nullptr && hooks.is_ui_capturing_input();
}

// Scancodes outside the table, and a table that has not been read yet, count as released.
bool key_down(int32_t scancode) {
    if (scancode < 0 || scancode >= input.key_count || input.keys == nullptr || !input.keys[scancode]) {
        return false;
    }
    // Alt+Return toggles fullscreen; it is not the game's Start.
    return !(scancode == SDL_SCANCODE_RETURN && (input.modifiers & (KMOD_LALT | KMOD_RALT)) != 0);
}

// Axis ids are 1-based so that the sign can select a direction even for SDL axis 0. Id -2 reads
// axis 1 negated: a raw -16384 becomes 0.5, while a positive raw value is clamped to 0.
float one_axis(SDL_GameController* controller, int32_t axis_id) {
    const int axis = std::abs(axis_id) - 1;
    float v = float(SDL_GameControllerGetAxis(controller, SDL_GameControllerAxis(axis))) * (1.0f / 32768.0f);
    if (axis_id < 0) v = -v;
    return std::clamp(v, 0.0f, 1.0f);
}

SDL_GameController* committed_controller(uint32_t player) {
    if (!is_player_index_valid(player, false)) {
        return nullptr;
    }
    return get_player(int32_t(player), false).controller;
}

// An installed source replaces SDL completely, for the keys as well as the modifiers.
void read_keyboard() {
    if (input.keyboard_source != nullptr) {
        input.keyboard_source(&input.keys, &input.key_count, &input.modifiers);
        return;
    }
    input.keys = SDL_GetKeyboardState(&input.key_count);
    input.modifiers = uint16_t(SDL_GetModState());
}

} // namespace

void set_keyboard_state_source(KeyboardStateSource source) { input.keyboard_source = source; }

void poll_input() {
    read_keyboard();
    std::vector<ConnectedController> records = snapshot_connected_controllers();
    {
        // The inner scope releases this lock before the aim lock is taken, so poll_input does not
        // hold both at once.
        std::lock_guard lock(registry_mutex());
        input.open.clear();
        for (const ConnectedController& record : records) {
            // A controller without an open handle is left out of the list, but its gyro motion is
            // still published below.
            if (record.state->controller != nullptr) {
                input.open.push_back({record.state->controller, record.state});
            }
        }
    }
    std::lock_guard lock(aim_mutex());
    for (const ConnectedController& record : records) {
        // Publishing and clearing under one lock hands out each movement once: additions of 3 and
        // 4 publish 7, and the next poll publishes 0 if nothing moved.
        record.state->gyro_aim_published = record.state->gyro_aim_accumulating;
        record.state->gyro_aim_accumulating = {};
    }
    input.mouse_published = input.mouse_accumulating;
    input.mouse_accumulating = {};
}

bool controller_button_down(uint32_t player, int32_t button) {
    // Ids 0 to 20 span SDL's game controller buttons; others count as released.
    if (button < 0 || button > 20) {
        return false;
    }
    std::lock_guard lock(registry_mutex());
    if (is_single_player_mode()) {
        // In single player the player argument is ignored, and a press on one of the open
        // controllers is enough.
        for (const OpenController& open : input.open) {
            if (SDL_GameControllerGetButton(open.controller, SDL_GameControllerButton(button))) return true;
        }
        return false;
    }
    SDL_GameController* controller = committed_controller(player);
    return controller != nullptr && SDL_GameControllerGetButton(controller, SDL_GameControllerButton(button));
}

float controller_axis_value(uint32_t player, int32_t axis_id) {
    // Ids 1 to 6 and their negatives cover SDL's six axes. 0 has no sign and so names no
    // direction.
    if (axis_id == 0 || axis_id > 6 || axis_id < -6) {
        return 0.0f;
    }
    std::lock_guard lock(registry_mutex());
    if (is_single_player_mode()) {
        // The strongest deflection wins and values are not added: 0.2 on one controller and 0.7 on
        // another give 0.7.
        float best = 0.0f;
        for (const OpenController& open : input.open) {
            best = std::max(best, one_axis(open.controller, axis_id));
        }
        return best;
    }
    SDL_GameController* controller = committed_controller(player);
    return controller != nullptr ? one_axis(controller, axis_id) : 0.0f;
}

// Adds both slots and caps the total, so 0.6 and 0.7 give 1. Unknown input types add nothing.
float get_input_value(uint32_t player, const std::array<InputField, 2>& bindings) {
    float sum = 0.0f;
    for (const InputField field : bindings) {
        switch (InputType(field.input_type)) {
            case InputType::Keyboard: sum += key_down(field.input_id) ? 1.0f : 0.0f; break;
            case InputType::ControllerDigital: sum += controller_button_down(player, field.input_id) ? 1.0f : 0.0f; break;
            case InputType::ControllerAnalog: sum += controller_axis_value(player, field.input_id); break;
            default: break;
        }
    }
    return std::clamp(sum, 0.0f, 1.0f);
}

// Each slot must pass on its own. Two analog bindings at 0.3 are not a press here, although
// get_input_value would return 0.6 for them.
bool get_input_pressed(uint32_t player, const std::array<InputField, 2>& bindings) {
    for (const InputField field : bindings) {
        switch (InputType(field.input_type)) {
            case InputType::Keyboard:
                if (key_down(field.input_id)) return true;
                break;
            case InputType::ControllerDigital:
                if (controller_button_down(player, field.input_id)) return true;
                break;
            case InputType::ControllerAnalog:
                if (controller_axis_value(player, field.input_id) >= 0.5f) return true;
                break;
            default: break;
        }
    }
    return false;
}

std::array<float, 2> apply_joystick_deadzone(float x, float y) {
    const HostHooks& hooks = get_host_hooks();
    double percent = hooks.get_joystick_deadzone != nullptr ? hooks.get_joystick_deadzone() : 0.0;
    // Written as a negation so that NaN becomes 0 as well as negative values.
    if (!(percent >= 0.0)) percent = 0.0;
    // A full deadzone would divide by zero; keep it just short of the whole range.
    const float dz = float(std::min(percent, 99.0) / 100.0);
    // Rescales what lies outside the deadzone so the output starts at 0 and still reaches 1. At 10
    // percent, 0.55 gives (0.55 - 0.1) / 0.9 = 0.5 and 0.05 gives 0. Each axis is treated on its
    // own.
    auto apply = [dz](float v) {
        if (std::fabs(v) < dz) return 0.0f;
        return v > 0 ? (v - dz) / (1 - dz) : (v + dz) / (1 - dz);
    };
    return {apply(x), apply(y)};
}

// Returns true in every case. While the UI captures input, the outputs are written as zero, so
// nothing stays held, and null output pointers are skipped.
bool get_n64_input(uint32_t player, uint16_t* buttons, float* x, float* y) {
    uint16_t out_buttons = 0;
    float out_x = 0.0f;
    float out_y = 0.0f;
    if (!ui_capturing()) {
        int controller_profile;
        int keyboard_profile;
        if (is_single_player_mode()) {
            controller_profile = get_sp_controller_profile_index();
            keyboard_profile = get_sp_keyboard_profile_index();
        } else {
            controller_profile = get_player_profile_index(player, InputDevice::Controller);
            keyboard_profile = get_player_profile_index(player, InputDevice::Keyboard);
        }
        auto value = [player](int profile, GameInput in) {
            return get_input_value(player, {get_input_binding(profile, in, 0), get_input_binding(profile, in, 1)});
        };
        // Both profiles feed the same bit mask, so a button counts when either device presses it.
        // A negative index means that no profile is selected.
        for (int profile : {controller_profile, keyboard_profile}) {
            if (profile < 0) continue;
            for (size_t i = 4; i < 18; i++) {
                const GameInput in = GameInput(i);
                if (get_input_pressed(player, {get_input_binding(profile, in, 0), get_input_binding(profile, in, 1)})) {
                    out_buttons |= button_bits[i];
                }
            }
        }
        if (controller_profile >= 0) {
            // Opposite directions cancel each other, since each axis is the positive value minus
            // the negative one.
            out_x = value(controller_profile, GameInput::X_AXIS_POS) - value(controller_profile, GameInput::X_AXIS_NEG);
            out_y = value(controller_profile, GameInput::Y_AXIS_POS) - value(controller_profile, GameInput::Y_AXIS_NEG);
        }
        // Applied before the keyboard is added, so the deadzone acts on the controller profile's
        // share alone.
        const std::array<float, 2> dead = apply_joystick_deadzone(out_x, out_y);
        out_x = dead[0];
        out_y = dead[1];
        if (keyboard_profile >= 0) {
            out_x += value(keyboard_profile, GameInput::X_AXIS_POS) - value(keyboard_profile, GameInput::X_AXIS_NEG);
            out_y += value(keyboard_profile, GameInput::Y_AXIS_POS) - value(keyboard_profile, GameInput::Y_AXIS_NEG);
        }
        // Stick and keys may add up to more than full deflection: 0.5 and 1 give 1.5, which is cut
        // to 1.
        out_x = std::clamp(out_x, -1.0f, 1.0f);
        out_y = std::clamp(out_y, -1.0f, 1.0f);
    }
    if (buttons) *buttons = out_buttons;
    if (x) *x = out_x;
    if (y) *y = out_y;
    return true;
}

// Only records the wish; update_rumble drives the motors. Relaxed order is enough because no other
// data is published through this flag.
void set_rumble(uint32_t player, bool on) {
    if (player < max_players) {
        input.rumble_on[player].store(on ? 1 : 0, std::memory_order_relaxed);
    }
}

float get_rumble_level(uint32_t player) {
    return player < max_players ? input.rumble_level[player].load(std::memory_order_relaxed) : 0.0f;
}

void update_rumble() {
    const HostHooks& hooks = get_host_hooks();
    // Returning here also freezes the levels, since they move only in the loop below.
    if (hooks.has_rumble_strength == nullptr || !hooks.has_rumble_strength()) {
        return;
    }
    double strength_percent = hooks.get_rumble_strength != nullptr ? hooks.get_rumble_strength() : 0.0;
    // NaN is tested first because clamp would pass it through.
    strength_percent = std::isnan(strength_percent) ? 0.0 : std::clamp(strength_percent, 0.0, 100.0);
    const bool single = is_single_player_mode();
    const uint32_t players = single ? 1 : std::min<uint32_t>(get_player_count(false), max_players);
    for (uint32_t i = 0; i < players; i++) {
        const float was = input.rumble_level[i].load(std::memory_order_relaxed);
        // Ramps the level instead of switching it. From 0 it reaches 1 in six calls; from 1 it
        // falls to 0.91, then to 0.8272. The subtracted 0.01 lets it arrive at exactly 0, which
        // multiplying alone would not do.
        const float level = input.rumble_on[i].load(std::memory_order_relaxed) != 0 ? std::min(was + 0.17f, 1.0f)
                                                                                  : std::max(was * 0.92f - 0.01f, 0.0f);
        input.rumble_level[i].store(level, std::memory_order_relaxed);
        // Smoothstep curve: 0 and 1 stay put, 0.5 gives 0.5 and 0.25 gives about 0.156, so the
        // ramp starts and ends gently.
        const float s = level * level * (3.0f - 2.0f * level);
        // Full strength at level 1 gives 65535; 50 percent at level 0.5 gives 16383.
        const Uint16 strength = Uint16(strength_percent * 65535.0 / 100.0 * s);
        std::lock_guard lock(registry_mutex());
        auto rumble = [strength](SDL_GameController* controller, ControllerState& state) {
            if (state.rumble_failed) return;
            // Only the high-frequency motor is used. The duration is in milliseconds, about 16
            // minutes, but each call replaces the effect before it, so a strength of 0 stops the
            // motor.
            if (SDL_JoystickRumble(SDL_GameControllerGetJoystick(controller), 0, strength, 1000000) != 0) {
                state.rumble_failed = 1;
            }
        };
        if (single) {
            for (const OpenController& open : input.open) rumble(open.controller, *open.state);
        } else if (SDL_GameController* controller = committed_controller(i)) {
            // Looking the handle up in the open list finds its state, and skips a committed
            // controller that the last poll did not find open.
            for (const OpenController& open : input.open) {
                if (open.controller == controller) rumble(controller, *open.state);
            }
        }
    }
}

// Ports below the player count get the same value, with 1 in both halves; other ports get 0. A
// port counts whether or not a device is assigned to it.
uint64_t get_connected_device_info(uint32_t port) {
    return port < get_num_players() ? (uint64_t(1) << 32) | 1 : 0;
}

void add_mouse_motion(float dx, float dy) {
    std::lock_guard lock(aim_mutex());
    input.mouse_accumulating[0] += dx;
    input.mouse_accumulating[1] += dy;
}

// A running total that poll_input does not clear, unlike mouse motion.
void add_mouse_wheel(int32_t dy) { input.wheel_total.fetch_add(dy, std::memory_order_relaxed); }

void add_gyro_aim(int32_t instance_id, float pitch, float yaw) {
    // Fetched before the aim lock is taken; the shared pointer keeps the state alive through the
    // update.
    std::shared_ptr<ControllerState> state = get_controller_state(instance_id);
    std::lock_guard lock(aim_mutex());
    state->gyro_aim_accumulating[0] += pitch;
    state->gyro_aim_accumulating[1] += yaw;
}

// Repeated calls return the same delta until the next poll_input.
std::array<float, 2> get_mouse_delta() {
    std::lock_guard lock(aim_mutex());
    return input.mouse_published;
}

std::array<float, 2> get_gyro_aim(int32_t instance_id) {
    std::shared_ptr<ControllerState> state = get_controller_state(instance_id);
    std::lock_guard lock(aim_mutex());
    return state->gyro_aim_published;
}

int32_t get_mouse_wheel_total() { return input.wheel_total.load(std::memory_order_relaxed); }

// Takes the two locks one after the other, as poll_input does.
void reset_polling_for_testing() {
    {
        std::lock_guard lock(registry_mutex());
        input.open.clear();
    }
    std::lock_guard lock(aim_mutex());
    input.keyboard_source = nullptr;
    input.keys = nullptr;
    input.key_count = 0;
    input.modifiers = 0;
    input.mouse_accumulating = {};
    input.mouse_published = {};
    input.wheel_total = 0;
    for (uint32_t i = 0; i < max_players; i++) {
        input.rumble_on[i].store(0, std::memory_order_relaxed);
        input.rumble_level[i].store(0.0f, std::memory_order_relaxed);
    }
}

} // namespace velkorinput
