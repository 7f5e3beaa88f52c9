/*
 * Feeds hand-made SDL events to the event handling and checks where each one ends up: the
 * interface, a binding scan, the player assignment, the profiles or a host hook. handle_event()
 * takes a single event and returns true when the program should exit. poll_events() drains SDL's
 * queue and adds the work done once a frame, so tests about frame behaviour push events and call
 * it instead. Host collects the outcome in static counters and in ui_events, the list of events
 * passed on to the interface.
 */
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

// The threshold is half of 32768, so 13107 leaves the scan open and 19661 ends it. The right
// stick's X is axis 2, stored as 3 or -3 by direction. Controller 3 was never attached: in
// single-player mode a controller scan takes input from any id.
TEST_P(StickScan, RecordsOnlyPastHalfDeflection) {
    set_single_player_mode(true);
    const int profile = get_sp_controller_profile_index();
    // The slot is emptied first, so that an unrecorded motion can be told from a recorded one by
    // comparing with an empty field.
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
        // The user event carries the plain axis number, 2, without the offset or sign that the
        // binding has.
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
    // The press is taken as a cancel and not as the new binding, so the old one has to survive
    // below.
    EXPECT_FALSE(is_scanning_binding());
    EXPECT_EQ(get_input_binding(profile, GameInput::B, 0), before);

    // D-pad buttons cannot become a confirm input; other buttons bind.
    start_binding_scan(0, GameInput::ACCEPT_MENU, 1, InputDevice::Controller);
    handle_event(button_down(1, SDL_CONTROLLER_BUTTON_DPAD_UP));
    // A refused button leaves the scan open, so the next press can still end it.
    EXPECT_TRUE(is_scanning_binding());
    handle_event(button_down(1, SDL_CONTROLLER_BUTTON_Y));
    // Type 3 is a controller button, and Y is SDL's button 3.
    EXPECT_EQ(get_input_binding(profile, GameInput::ACCEPT_MENU, 1), (InputField{3, 3}));
    EXPECT_TRUE(Host::ui_events.empty());
}

// Alt with Return is used up by the toggle. F11 toggles as well but is still passed on, and Return
// alone is only passed on, which makes two interface events by the end.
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

// The last argument marks a repeat. The same event is dropped or passed on depending only on
// whether the interface has the input.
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
    // Both keys go through SDL's queue so that one poll_events() call sees them in the same frame.
    // G ends the scan, and H, though it is an ordinary key, is held back with it.
    SDL_PushEvent(&e);
    SDL_Event other = key_down(SDL_SCANCODE_H);
    SDL_PushEvent(&other);
    poll_events();
    EXPECT_EQ(get_input_binding(get_sp_keyboard_profile_index(), GameInput::A, 0), (InputField{1, SDL_SCANCODE_G}));
    // Only key presses are looked for, since SDL may have queued other events of its own.
    for (const SDL_Event& queued : Host::ui_events) EXPECT_NE(queued.type, uint32_t(SDL_KEYDOWN));
    EXPECT_FALSE(binding_scan_just_ended()); // cleared after the frame
    handle_event(other);
    EXPECT_EQ(Host::ui_events.back().key.keysym.scancode, SDL_SCANCODE_H);
}

TEST_F(Pump, KeysAndClicksPendingWhenAMessageBoxReturnsAreDropped) {
    // Static, because a lambda without captures can't reach an ordinary local variable.
    static uint32_t closed = 0;
    HostHooks hooks = Host::hooks();
    hooks.get_message_box_closed_ticks = [] { return closed; };
    set_host_hooks(hooks);
    // ASSERT_EQ returns from the lambda only, not from the test, and needs it to return void.
    const auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); };
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    // Made while the box was up, still pending when it returned.
    push(click);
    push(key_down(SDL_SCANCODE_RETURN));
    push(exposed);
    // The hook now reports a closing time it hadn't reported before, which makes the next drain
    // drop pending keys and clicks. Window events still pass, so the exposed event is the one that
    // is left.
    closed = 1234;
    poll_events();
    ASSERT_EQ(Host::ui_events.size(), 1u) << "the click or the key acted after the box";
    EXPECT_EQ(Host::ui_events[0].type, uint32_t(SDL_WINDOWEVENT));
    // What comes after reaches the interface.
    push(click);
    poll_events();
    ASSERT_EQ(Host::ui_events.size(), 2u);
    EXPECT_EQ(Host::ui_events[1].type, uint32_t(SDL_MOUSEBUTTONDOWN));
}

// Closing the last window makes SDL send a window close and then SDL_QUIT. The test sends the pair
// in that order: while the hook says the interface will ask, the quit that follows has to be
// swallowed, both in the launcher and during a game.
TEST_F(Pump, AWindowCloseTheInterfaceAsksAboutFirstNeitherQuitsNorPrompts) {
    static bool asks = true;
    HostHooks hooks = Host::hooks();
    hooks.ask_before_closing_the_window = [] { return asks; };
    set_host_hooks(hooks);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    for (const bool started : {false, true}) {
        Host::game_started = started;
        handle_event(close);
        EXPECT_FALSE(handle_event(quit)) << started;
        EXPECT_EQ(Host::quits + Host::quit_prompts, 0) << started;
    }
    // Once the interface has nothing to ask, the close is the plain one.
    asks = false;
    // The loop ended with a game started; left that way, the close would prompt instead of
    // quitting.
    Host::game_started = false;
    handle_event(close);
    EXPECT_TRUE(handle_event(quit));
    EXPECT_EQ(Host::quits, 1);
}

TEST_F(Pump, WindowCloseDuringAGameAsksFirst) {
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_Event quit{};
    quit.type = SDL_QUIT;

    Host::game_started = true;
    handle_event(close);
    // The close before it turns this quit into a prompt, and is used up by doing so: the same quit
    // sent again exits.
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

    // Emptied so that the check after the drain sees only what that drain let through.
    Host::ui_events.clear();
    SDL_PushEvent(&quit);
    SDL_Event later = key_down(SDL_SCANCODE_X);
    SDL_PushEvent(&later);
    poll_events();
    // poll_events() has no quit result that is read here; the exit shows through this flag.
    EXPECT_TRUE(pump_exit_requested());
    EXPECT_TRUE(Host::ui_events.empty()); // draining stops at the quit
}

TEST_F(Pump, HotPlugPrintsAndRegisters) {
    VirtualPad pad;
    pad.attach(0x1234, 0x0001);
    testing::internal::CaptureStdout();
    poll_events();
    const int32_t id = pad.instance_id();
    // Looked up while the pad is attached but checked only after the capture ends, since a failure
    // reported earlier would be printed into the captured text.
    SDL_GameController* controller = get_controller_by_instance_id(id);
    SDL_JoystickDetachVirtual(pad.device_index);
    poll_events();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(controller, nullptr);
    // SDL names an added controller by device index and a removed one by instance id, so the two
    // messages show different numbers. The path depends on the platform, so the match stops before
    // it.
    EXPECT_NE(out.find("Controller added: " + std::to_string(pad.device_index) + "\n  Instance ID: " +
                       std::to_string(id) + "\n  Path: "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Controller removed: " + std::to_string(id) + "\n"), std::string::npos) << out;
    EXPECT_EQ(get_controller_by_instance_id(id), nullptr);
}

// Motion counts only while the interface leaves the mouse alone, so the delta is 3 and not 6. The
// wheel counts even then, and a flipped wheel is negated: 2 - 5 = -3.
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
    // The delta covers one poll only, so a poll without new motion reads zero.
    EXPECT_EQ(get_mouse_delta(), (std::array<float, 2>{0, 0}));
}

} // namespace

namespace {

// Opening device 57 fails, so the message stops after its first line. Both modes are tried because
// they treat a new controller differently: single-player mode can leave an unknown model pending,
// while multiplayer gives it a profile.
TEST_F(Pump, UnopenedControllerGetsNoIdentityOrProfile) {
    SDL_Event added{};
    added.type = SDL_CONTROLLERDEVICEADDED;
    added.cdevice.which = 57; // no such device
    for (bool single : {true, false}) {
        set_single_player_mode(single);
        testing::internal::CaptureStdout();
        handle_event(added);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Controller added: 57\n");
        EXPECT_EQ(get_pending_identity_count(), 0u);
        EXPECT_TRUE(get_controller_profile_entries().empty());
    }
    // A failed open must not leave a profile behind under a default GUID either.
    EXPECT_EQ(find_profile_index(controller_guid_to_string(ControllerGuid{})), -1);
}

TEST_F(Pump, SensorUpdatesFeedTheGyroAim) {
    auto sensor = [](SDL_SensorType type, uint32_t timestamp, float x, float y, float z) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERSENSORUPDATE;
        e.csensor.which = 77; // not registered: a record is made for it
        e.csensor.sensor = type;
        e.csensor.timestamp = timestamp;
        e.csensor.data[0] = x;
        e.csensor.data[1] = y;
        e.csensor.data[2] = z;
        return e;
    };
    handle_event(sensor(SDL_SENSOR_ACCEL, 0, 0, 9.80665f, 0));
    // This shared record is updated in place, so the gyro events below show up through the same
    // pointer.
    std::shared_ptr<ControllerState> state = get_controller_state(77);
    // SDL reports m/s², and the record keeps multiples of standard gravity: 9.80665 / 9.80665 = 1.
    EXPECT_FLOAT_EQ(state->accel[1], 1.0f);
    // 0.5 rad/s about x: pitch in degrees per second.
    handle_event(sensor(SDL_SENSOR_GYRO, 1000, 0.5f, 0, 0));
    handle_event(sensor(SDL_SENSOR_GYRO, 1010, 0.5f, 0, 0));
    EXPECT_EQ(state->previous_gyro_timestamp, 1010u);
    EXPECT_EQ(get_gyro_aim(77), (std::array<float, 2>{0, 0})); // published only by the poll
    poll_input();
    const std::array<float, 2> aim = get_gyro_aim(77);
    // The rates of the two samples are added, not multiplied by the time between them: 2 * 0.5
    // rad/s is about 57.3 degrees per second.
    EXPECT_NEAR(aim[0], 2 * 0.5f * 57.29578f, 0.5f);
    EXPECT_NEAR(aim[1], 0.0f, 1e-3f);
}

TEST_F(Pump, DroppedFilesReachTheInterfaceTogether) {
    static std::vector<std::filesystem::path> received;
    // The static outlives a test run, so a repeated run would otherwise start with old paths.
    received.clear();
    HostHooks hooks = Host::hooks();
    hooks.drop_files = [](const std::vector<std::filesystem::path>& paths) { received = paths; };
    set_host_hooks(hooks);
    SDL_Event e{};
    e.type = SDL_DROPBEGIN;
    handle_event(e);
    for (const char* name : {"/tmp/a.nvm", "/tmp/\xC3\xA9.zip"}) {
        e.type = SDL_DROPFILE;
        // Whoever handles an SDL_DROPFILE event frees its string with SDL_free, so it has to come
        // from SDL's allocator.
        e.drop.file = SDL_strdup(name);
        handle_event(e);
    }
    // The paths are gathered until SDL_DROPCOMPLETE; nothing is handed over file by file.
    EXPECT_TRUE(received.empty());
    e.type = SDL_DROPCOMPLETE;
    // The event is reused, and its last string now belongs to the handler, so the old pointer must
    // not travel along.
    e.drop.file = nullptr;
    handle_event(e);
    ASSERT_EQ(received.size(), 2u);
    // The bytes are UTF-8 for an accented letter and must arrive unchanged.
    EXPECT_EQ(received[1].string(), std::string("/tmp/\xC3\xA9.zip"));
}

TEST_F(Pump, ModMenuRefreshesOnceTheGameHasStarted) {
    static int updates;
    updates = 0;
    HostHooks hooks = Host::hooks();
    hooks.queue_mod_menu_update = [] { updates++; };
    set_host_hooks(hooks);
    poll_events();
    EXPECT_EQ(updates, 0);
    Host::game_started = true;
    poll_events();
    poll_events();
    // The update follows the change to a started game, not the state, so the second frame adds
    // none.
    EXPECT_EQ(updates, 1);
}

} // namespace

namespace {

TEST_F(Pump, AssigningPlayersKeepsEventsFromTheInterface) {
    start_player_assignment();
    handle_event(key_down(SDL_SCANCODE_F11));
    EXPECT_TRUE(Host::ui_events.empty());
    EXPECT_EQ(get_player_count(true), 1u); // the key joined the keyboard player
    SDL_Event up{};
    up.type = SDL_CONTROLLERBUTTONUP;
    handle_event(up); // button releases always reach the interface
    EXPECT_EQ(Host::ui_events.size(), 1u);
    stop_player_assignment();
    handle_event(key_down(SDL_SCANCODE_X)); // reaches the interface and closes the modal
    handle_event(key_down(SDL_SCANCODE_X));
    // One button release and two key presses; F11 isn't among them.
    EXPECT_EQ(Host::ui_events.size(), 3u);
}

} // namespace
