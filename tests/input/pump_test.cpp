#include "input_fixture.h"

#include "velkorinput/scan.h"

#include <cstdlib>
#include <string>

using namespace input_test;

namespace {

class Pump : public InputTest {};

struct StickCase {
    int16_t value;
    InputField recorded; // all zero: the scan goes on
};

class StickScan : public InputTest, public testing::WithParamInterface<StickCase> {};

TEST_P(StickScan, RecordsOnlyPastHalfDeflection) {
    set_single_player_mode(true);
    const int profile = get_sp_controller_profile_index();
    set_input_binding(profile, GameInput::L, 0, {});
    start_binding_scan(0, GameInput::L, 0, InputDevice::Controller);
    EXPECT_FALSE(handle_event(axis_motion(3, SDL_CONTROLLER_AXIS_RIGHTX, GetParam().value)));
    EXPECT_EQ(get_input_binding(profile, GameInput::L, 0), GetParam().recorded);
    const bool recorded = GetParam().recorded.input_type != 0;
    EXPECT_EQ(is_scanning_binding(), !recorded);
    // Only the user event of a recorded axis reaches the interface, never the motion itself.
    ASSERT_EQ(Host::ui_events.size(), recorded ? 1u : 0u);
    if (recorded) {
        EXPECT_EQ(Host::ui_events[0].type, uint32_t(SDL_USEREVENT));
        EXPECT_EQ(Host::ui_events[0].user.code, SDL_CONTROLLER_AXIS_RIGHTX);
    }
}

INSTANTIATE_TEST_SUITE_P(Pump, StickScan,
                         testing::Values(StickCase{13107, {}},          // 0.4
                                         StickCase{-13107, {}},         // -0.4
                                         StickCase{19661, {4, 3}},      // 0.6: right stick X + 1
                                         StickCase{-19661, {4, -3}}),   // -0.6
                         [](const testing::TestParamInfo<StickCase>& info) {
                             return (info.param.value < 0 ? "minus" : "plus") + std::to_string(std::abs(info.param.value));
                         });

TEST_F(Pump, ToggleMenuOnTheScanningControllerCancels) {
    set_single_player_mode(true);
    const int profile = get_sp_controller_profile_index();
    const InputField before = get_input_binding(profile, GameInput::B, 0);
    start_binding_scan(0, GameInput::B, 0, InputDevice::Controller);
    handle_event(button_down(1, SDL_CONTROLLER_BUTTON_BACK)); // Toggle Menu's default
    EXPECT_FALSE(is_scanning_binding());
    EXPECT_EQ(get_input_binding(profile, GameInput::B, 0), before);

    // D-pad buttons cannot become a confirm input; other buttons bind.
    start_binding_scan(0, GameInput::ACCEPT_MENU, 1, InputDevice::Controller);
    handle_event(button_down(1, SDL_CONTROLLER_BUTTON_DPAD_UP));
    EXPECT_TRUE(is_scanning_binding());
    handle_event(button_down(1, SDL_CONTROLLER_BUTTON_Y));
    EXPECT_EQ(get_input_binding(profile, GameInput::ACCEPT_MENU, 1), (InputField{3, 3}));
    EXPECT_TRUE(Host::ui_events.empty());
}

TEST_F(Pump, FullscreenShortcuts) {
    handle_event(key_down(SDL_SCANCODE_RETURN, KMOD_LALT));
    EXPECT_EQ(Host::fullscreen_toggles, 1);
    EXPECT_TRUE(Host::ui_events.empty());
    handle_event(key_down(SDL_SCANCODE_RETURN, KMOD_RALT));
    EXPECT_EQ(Host::fullscreen_toggles, 2);
    EXPECT_TRUE(Host::ui_events.empty());
    handle_event(key_down(SDL_SCANCODE_F11));
    EXPECT_EQ(Host::fullscreen_toggles, 3);
    ASSERT_EQ(Host::ui_events.size(), 1u);
    EXPECT_EQ(Host::ui_events[0].key.keysym.scancode, SDL_SCANCODE_F11);
    handle_event(key_down(SDL_SCANCODE_RETURN));
    EXPECT_EQ(Host::fullscreen_toggles, 3);
    EXPECT_EQ(Host::ui_events.size(), 2u);
}

TEST_F(Pump, KeyRepeatsReachTheInterfaceOnlyWhileItCaptures) {
    handle_event(key_down(SDL_SCANCODE_X, 0, true));
    EXPECT_TRUE(Host::ui_events.empty());
    Host::capturing = true;
    handle_event(key_down(SDL_SCANCODE_X, 0, true));
    EXPECT_EQ(Host::ui_events.size(), 1u);
}

TEST_F(Pump, KeyThatEndsAScanDoesNotReachTheInterfaceThatFrame) {
    start_binding_scan(0, GameInput::A, 0, InputDevice::Keyboard);
    SDL_Event e = key_down(SDL_SCANCODE_G);
    SDL_PushEvent(&e);
    SDL_Event other = key_down(SDL_SCANCODE_H);
    SDL_PushEvent(&other);
    poll_events();
    EXPECT_EQ(get_input_binding(get_sp_keyboard_profile_index(), GameInput::A, 0), (InputField{1, SDL_SCANCODE_G}));
    for (const SDL_Event& queued : Host::ui_events) EXPECT_NE(queued.type, uint32_t(SDL_KEYDOWN));
    EXPECT_FALSE(binding_scan_just_ended()); // cleared after the frame
    handle_event(other);
    EXPECT_EQ(Host::ui_events.back().key.keysym.scancode, SDL_SCANCODE_H);
}

TEST_F(Pump, WindowCloseDuringAGameAsksFirst) {
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_Event quit{};
    quit.type = SDL_QUIT;

    Host::game_started = true;
    handle_event(close);
    EXPECT_FALSE(handle_event(quit));
    EXPECT_EQ(Host::quit_prompts, 1);
    EXPECT_EQ(Host::quits, 0);
    // A quit without a window close (a signal, say) exits, and so does one in the launcher.
    EXPECT_TRUE(handle_event(quit));
    EXPECT_EQ(Host::quits, 1);
    Host::game_started = false;
    handle_event(close);
    EXPECT_TRUE(handle_event(quit));
    EXPECT_EQ(Host::quits, 2);

    Host::ui_events.clear();
    SDL_PushEvent(&quit);
    SDL_Event later = key_down(SDL_SCANCODE_X);
    SDL_PushEvent(&later);
    poll_events();
    EXPECT_TRUE(pump_exit_requested());
    EXPECT_TRUE(Host::ui_events.empty()); // draining stops at the quit
}

TEST_F(Pump, HotPlugPrintsAndRegisters) {
    VirtualPad pad;
    pad.attach(0x1234, 0x0001);
    testing::internal::CaptureStdout();
    poll_events();
    const int32_t id = pad.instance_id();
    SDL_GameController* controller = get_controller_by_instance_id(id);
    SDL_JoystickDetachVirtual(pad.device_index);
    poll_events();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(controller, nullptr);
    EXPECT_NE(out.find("Controller added: " + std::to_string(pad.device_index) + "\n  Instance ID: " +
                       std::to_string(id) + "\n  Path: "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Controller removed: " + std::to_string(id) + "\n"), std::string::npos) << out;
    EXPECT_EQ(get_controller_by_instance_id(id), nullptr);
}

TEST_F(Pump, MouseAndWheelAccumulateForThePoll) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.xrel = 3;
    motion.motion.yrel = -2;
    handle_event(motion);
    Host::capturing = true;
    handle_event(motion); // the interface has the mouse
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    handle_event(wheel);
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    wheel.wheel.y = 5;
    handle_event(wheel);
    poll_input();
    EXPECT_EQ(get_mouse_delta(), (std::array<float, 2>{3, -2}));
    EXPECT_EQ(get_mouse_wheel_total(), -3);
    poll_input();
    EXPECT_EQ(get_mouse_delta(), (std::array<float, 2>{0, 0}));
}

} // namespace
