/*
 * Holds the one pending request to rebind an input: starting a scan records player, input, slot
 * and device, and finishing it stores the received field in the player's profile for that device.
 * Finishing and cancelling both return to idle and raise an ended flag, which stays up until it is
 * cleared or another scan starts.
 */
#include "velkorinput/scan.h"

#include <SDL2/SDL.h>

#include "velkorinput/players.h"
#include "velkorinput/profiles.h"

namespace velkorinput {

namespace {

struct ScanState {
    bool scanning = false;
    bool ended = false;
    int32_t player = -1;
    GameInput input = GameInput::COUNT;
    int32_t slot = -1;
    InputDevice device = InputDevice::None;
};

ScanState scan;

void return_to_idle() {
    // The reset comes first because it would wipe the flag set after it.
    scan = ScanState{};
    scan.ended = true;
}

} // namespace

void start_binding_scan(int32_t player, GameInput input, int32_t slot, InputDevice device) {
    scan = ScanState{true, false, player, input, slot, device};
}

void finish_binding_scan(InputField field) {
    // Keeps the unset values out of the casts below, where -1 would become a huge index.
    if (scan.scanning && scan.player >= 0 && scan.input < GameInput::COUNT && scan.slot >= 0) {
        const int profile = get_player_profile_index(size_t(scan.player), scan.device);
        if (profile >= 0) {
            set_input_binding(profile, scan.input, size_t(scan.slot), field);
        }
    }
    // Runs even when nothing was stored, and last, since it erases the player and slot used above.
    return_to_idle();
}

void cancel_binding_scan() { return_to_idle(); }
bool is_scanning_binding() { return scan.scanning; }
InputDevice get_scan_input_type() { return scan.device; }
GameInput get_scan_game_input() { return scan.input; }
int32_t get_scan_player() { return scan.player; }

bool scan_accepts_controller(int32_t instance_id) {
    // Also rejects every controller while idle, when the device is None.
    if (scan.device != InputDevice::Controller) {
        return false;
    }
    if (is_single_player_mode()) {
        return true;
    }
    if (scan.player < 0 || !is_player_index_valid(uint32_t(scan.player), false)) {
        return false;
    }
    SDL_GameController* controller = get_player(scan.player, false).controller;
    if (controller == nullptr) {
        return false;
    }
    SDL_Joystick* joystick = SDL_GameControllerGetJoystick(controller);
    return joystick != nullptr && SDL_JoystickInstanceID(joystick) == instance_id;
}

bool binding_scan_just_ended() { return scan.ended; }
void clear_binding_scan_ended() { scan.ended = false; }

} // namespace velkorinput
