// The program's wiring of the input layer: settings, interface and runtime hooks.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <filesystem>
#include <vector>

#include "app_callbacks.h"
#include "own_process.h"
#include "velkor/game.h"
#include "velkor/runtime.h"
#include "velkorinput/players.h"
#include "velkorinput/polling.h"
#include "velkorui/config_tabs.h"

namespace fs = std::filesystem;

namespace {

// Holds the high-frequency motor values in the order SDL hands them to the virtual pad, so back()
// is the latest one sent.
std::vector<uint16_t> strengths;

int SDLCALL on_rumble(void*, Uint16, Uint16 high) {
    strengths.push_back(high);
    return 0;
}

TEST(AppInput, RumbleUsesTheSettingOnceTheGeneralTabExists) {
    // The settings tabs, once made, stay for the process.
    VELKOR_TEST_IN_OWN_PROCESS();
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
    gvda::register_input();
    EXPECT_TRUE(velkorinput::is_single_player_mode());
    const ostrakern::input_callbacks callbacks = gvda::get_input_callbacks();
    // Port 0 counts as connected before any pad is attached, while port 1 reports 0.
    EXPECT_EQ(callbacks.get_connected_device_info(0), (uint64_t(1) << 32) | 1);
    EXPECT_EQ(callbacks.get_connected_device_info(1), 0u);

    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.vendor_id = 0x1234;
    desc.product_id = 0x0001;
    desc.name = "Test Pad";
    desc.Rumble = on_rumble;
    ASSERT_GE(SDL_JoystickAttachVirtualEx(&desc), 0);
    // Attaching the pad only queues SDL events; update_gfx handles the queue, so it runs before
    // the poll.
    gvda::update_gfx(nullptr);
    callbacks.poll_input();

    // Before the settings exist there is no rumble option: nothing is sent.
    callbacks.set_rumble(0, true);
    velkorinput::update_rumble();
    EXPECT_TRUE(strengths.empty());

    // The process id in the name keeps runs at the same time from sharing a settings folder.
    const fs::path dir = fs::temp_directory_path() / ("app_input_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    velkor::set_config_path(dir);
    // The rumble request made above is not repeated, so it has to stay in force until the tab
    // exists and the updates below can send it.
    velkorui::config::create_general_tab({true, true, true}, "General");
    for (int i = 0; i < 6; i++) velkorinput::update_rumble();
    ASSERT_FALSE(strengths.empty());
    // The percentage is scaled to SDL's 16-bit range with the fraction dropped: 50 would give
    // 32767.
    EXPECT_EQ(strengths.back(), uint16_t(velkorui::config::get_rumble_strength() * 65535 / 100));
    SDL_Quit();
    fs::remove_all(dir);
}

TEST(AppInput, QuitEventEndsTheProgram) {
    // The program's quit request stays for the rest of the process.
    VELKOR_TEST_IN_OWN_PROCESS();
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    gvda::register_input();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // SDL_PushEvent only queues the quit event; the exit request appears once update_gfx has
    // handled it.
    gvda::update_gfx(nullptr);
    EXPECT_TRUE(velkor::exit_requested());
    SDL_Quit();
}

} // namespace
