#pragma once
#include <array>
#include <cstdint>

#include "velkorinput/bindings.h"

// The game's side of input: a poll that snapshots host input, the reader that turns a
// player's profiles into the console's button word and stick, and rumble.
namespace velkorinput {

/// Fills the keyboard state array, its length and the modifier bits.
using KeyboardStateSource = void (*)(const uint8_t** keys, int* count, uint16_t* modifiers);
/// Replaces where the poll reads the keyboard from; null restores SDL's state.
void set_keyboard_state_source(KeyboardStateSource source);

void poll_input();
/// Buttons and stick of one player; always true.
bool get_n64_input(uint32_t player, uint16_t* buttons, float* x, float* y);
void set_rumble(uint32_t player, bool on);
void update_rumble();
/// A port below the number of players has a controller with a rumble accessory.
uint64_t get_connected_device_info(uint32_t port);
/// The smoothed rumble level of a player slot, 0 to 1.
float get_rumble_level(uint32_t player);

float get_input_value(uint32_t player, const std::array<InputField, 2>& bindings);
bool get_input_pressed(uint32_t player, const std::array<InputField, 2>& bindings);
bool controller_button_down(uint32_t player, int32_t button);
float controller_axis_value(uint32_t player, int32_t axis_id);
std::array<float, 2> apply_joystick_deadzone(float x, float y);

void add_mouse_motion(float dx, float dy);
void add_mouse_wheel(int32_t dy);
void add_gyro_aim(int32_t instance_id, float pitch, float yaw);
/// The mouse delta and a controller's gyro aim published by the last poll, and the wheel total.
std::array<float, 2> get_mouse_delta();
std::array<float, 2> get_gyro_aim(int32_t instance_id);
int32_t get_mouse_wheel_total();

/// Clears levels, accumulators and the keyboard source; for tests.
void reset_polling_for_testing();

} // namespace velkorinput
