#pragma once
// Test doubles of the input layer: virtual game controllers, a keyboard the test
// holds keys on, and host hooks that record what the input layer asks of the interface.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "velkorinput/controllers.h"
#include "velkorinput/events.h"
#include "velkorinput/host.h"
#include "velkorinput/players.h"
#include "velkorinput/polling.h"
#include "velkorinput/profiles.h"
#include "velkorinput/scan.h"

namespace input_test {

struct Rumble {
    uint16_t low;
    uint16_t high;
};

/// A virtual controller with every button and axis; records rumble requests.
struct VirtualPad {
    int device_index = -1;
    SDL_Joystick* joystick = nullptr; // the virtual device's own handle, for setting its state
    std::vector<Rumble> rumbles;
    bool refuse_rumble = false;

    static int SDLCALL on_rumble(void* user, Uint16 low, Uint16 high) {
        auto* pad = static_cast<VirtualPad*>(user);
        pad->rumbles.push_back({low, high});
        return pad->refuse_rumble ? -1 : 0;
    }

    void attach(uint16_t vendor, uint16_t product, const char* name = "Test Pad") {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.vendor_id = vendor;
        desc.product_id = product;
        desc.name = name;
        desc.userdata = this;
        desc.Rumble = on_rumble;
        device_index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(device_index, 0) << SDL_GetError();
        joystick = SDL_JoystickOpen(device_index);
        ASSERT_NE(joystick, nullptr) << SDL_GetError();
    }
    int32_t instance_id() const { return SDL_JoystickInstanceID(joystick); }
    void set_axis(SDL_GameControllerAxis axis, int16_t value) {
        SDL_JoystickSetVirtualAxis(joystick, axis, value);
        SDL_JoystickUpdate();
    }
    void set_button(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
        SDL_JoystickUpdate();
    }
};

/// Keys the poll sees; SDL's own state ignores pushed events.
struct Keyboard {
    static inline std::array<uint8_t, SDL_NUM_SCANCODES> keys{};
    static inline uint16_t modifiers = 0;
    static void source(const uint8_t** out_keys, int* count, uint16_t* out_modifiers) {
        *out_keys = keys.data();
        *count = int(keys.size());
        *out_modifiers = modifiers;
    }
};

/// What the input layer asked of the interface and the runtime.
struct Host {
    static inline std::vector<SDL_Event> ui_events;
    static inline bool capturing = false;
    static inline bool game_started = false;
    static inline int quits = 0;
    static inline int quit_prompts = 0;
    static inline int fullscreen_toggles = 0;
    static inline double deadzone = 0;
    static inline double rumble_strength = 100;
    static inline bool has_rumble = true;

    static velkorinput::HostHooks hooks() {
        velkorinput::HostHooks h;
        h.queue_ui_event = [](const SDL_Event& e) { ui_events.push_back(e); };
        h.is_ui_capturing_input = [] { return capturing; };
        h.open_quit_game_prompt = [] { quit_prompts++; };
        h.toggle_fullscreen = [] { fullscreen_toggles++; };
        h.is_game_started = [] { return game_started; };
        h.quit = [] { quits++; };
        h.has_rumble_strength = [] { return has_rumble; };
        h.get_rumble_strength = [] { return rumble_strength; };
        h.get_joystick_deadzone = [] { return deadzone; };
        return h;
    }
};

using namespace velkorinput;

/// SDL with game controllers, a fresh input layer with the recording host and the test keyboard.
class InputTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
        reset_profiles_for_testing();
        reset_controllers_for_testing();
        reset_players_for_testing();
        reset_polling_for_testing();
        reset_events_for_testing();
        // No scan, and none just ended: a scan a test finished keeps the next key from the interface.
        cancel_binding_scan();
        clear_binding_scan_ended();
        Host::ui_events.clear();
        Host::capturing = false;
        Host::game_started = false;
        Host::quits = Host::quit_prompts = Host::fullscreen_toggles = 0;
        Host::deadzone = 0;
        Host::rumble_strength = 100;
        Host::has_rumble = true;
        Keyboard::keys = {};
        Keyboard::modifiers = 0;
        set_host_hooks(Host::hooks());
        set_keyboard_state_source(Keyboard::source);
        // Single-player profiles with their defaults, as at a first start.
        load_controls("/nonexistent/controls.json");
    }
    void TearDown() override {
        reset_controllers_for_testing();
        SDL_Quit();
    }

    /// Runs the pump once so that pending hot-plug events reach the registry.
    static void pump() { poll_events(); }

    static SDL_Event key_down(SDL_Scancode scancode, uint16_t mod = 0, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = scancode;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat ? 1 : 0;
        return e;
    }
    static SDL_Event axis_motion(int32_t which, uint8_t axis, int16_t value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = which;
        e.caxis.axis = axis;
        e.caxis.value = value;
        return e;
    }
    static SDL_Event button_down(int32_t which, uint8_t button) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERBUTTONDOWN;
        e.cbutton.which = which;
        e.cbutton.button = button;
        return e;
    }
};

} // namespace input_test
