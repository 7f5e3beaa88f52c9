#pragma once
#include <cstdint>

#include "velkorinput/bindings.h"

// The binding scan: what the controls page is waiting to bind while it waits for the
// next key, button or stick movement. Main thread only.
namespace velkorinput {

void start_binding_scan(int32_t player, GameInput input, int32_t slot, InputDevice device);
/// Stores the binding in the scanning player's profile of the scanned device and ends the scan.
void finish_binding_scan(InputField field);
void cancel_binding_scan();
bool is_scanning_binding();
/// The device listened to; `InputDevice::None` when idle.
InputDevice get_scan_input_type();
/// The input being bound; `GameInput::COUNT` when idle.
GameInput get_scan_game_input();
int32_t get_scan_player();
/// Whether a controller with this joystick instance id may supply the binding.
bool scan_accepts_controller(int32_t instance_id);
bool binding_scan_just_ended();
void clear_binding_scan_ended();

} // namespace velkorinput
