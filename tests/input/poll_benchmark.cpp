// One poll and four game-input reads with four controllers connected.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <vector>

#include "velkorinput/events.h"
#include "velkorinput/players.h"
#include "velkorinput/polling.h"
#include "velkorinput/profiles.h"

// The library may call a benchmark function several times while it settles on an iteration count.
// Without the flag, each call would attach four more controllers.
static void set_up_once() {
    static bool done = false;
    if (done) return;
    done = true;
    // The last argument of 0 keeps a video driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_Init(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
    velkorinput::load_controls("/nonexistent/controls.json");
    velkorinput::set_single_player_mode(true);
    for (int i = 0; i < 4; i++) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        // Vendor ids 0x1000 to 0x1003 make the pads four different models.
        desc.vendor_id = uint16_t(0x1000 + i);
        desc.product_id = 1;
        desc.name = "Bench Pad";
        SDL_JoystickAttachVirtualEx(&desc);
    }
    // Handles the pending hot-plug events here, so that connecting the pads is not part of the
    // measured time.
    velkorinput::poll_events();
}

static void BM_PollAndFourReads(benchmark::State& state) {
    set_up_once();
    for (auto _ : state) {
        velkorinput::poll_input();
        for (uint32_t port = 0; port < 4; port++) {
            uint16_t buttons;
            float x, y;
            velkorinput::get_n64_input(port, &buttons, &x, &y);
            benchmark::DoNotOptimize(buttons);
        }
    }
}
BENCHMARK(BM_PollAndFourReads);
BENCHMARK_MAIN();
