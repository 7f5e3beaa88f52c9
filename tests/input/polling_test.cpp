/*
 * Plays a virtual SDL pad and a fake keyboard against the input poll and checks what a game would
 * read back: stick, buttons, rumble and device info. A test first changes the pad, the Keyboard
 * state or a Host setting and then polls, because the changes count from the next poll_input() on.
 * The stick() and buttons() helpers do that poll themselves. Rumble runs the other way:
 * set_rumble() sets a target, update_rumble() moves the level one step, and the pad records what
 * was sent to it.
 */
#include "input_fixture.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

using namespace input_test;

namespace {

class Polling : public InputTest {
protected:
    // The base fixture runs first. Single-player mode is chosen before the pad is attached, so the
    // pad is registered under that mode when pump() handles its arrival.
    void SetUp() override {
        InputTest::SetUp();
        set_single_player_mode(true);
        pad.attach(0x1234, 0x0001);
        pump();
        poll_input();
    }
    // The outputs start at values a centred stick can't give (9, and every button bit set), so a
    // call that writes nothing can't pass for an idle pad.
    std::array<float, 2> stick() {
        poll_input();
        float x = 9, y = 9;
        uint16_t buttons = 0xFFFF;
        EXPECT_TRUE(get_n64_input(0, &buttons, &x, &y));
        return {x, y};
    }
    // The return value isn't checked here: b starts at 0, so a read that fails without writing
    // shows up as no buttons.
    uint16_t buttons() {
        poll_input();
        float x, y;
        uint16_t b = 0;
        get_n64_input(0, &b, &x, &y);
        return b;
    }
    VirtualPad pad;
};

struct DeadzoneCase {
    int16_t raw;
    float x;
};

class Deadzone : public Polling, public testing::WithParamInterface<DeadzoneCase> {};

// A deadzone of 10 cuts off the first tenth and stretches the rest back to the full range: 18022 /
// 32768 is 0.55, and (0.55 - 0.1) / 0.9 gives 0.5. -1638 is just under 0.05, inside the zone, so
// it reads 0.
TEST_P(Deadzone, LeftStickX) {
    Host::deadzone = 10;
    pad.set_axis(SDL_CONTROLLER_AXIS_LEFTX, GetParam().raw);
    EXPECT_NEAR(stick()[0], GetParam().x, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Polling, Deadzone,
                         testing::Values(DeadzoneCase{-32768, -1.0f}, DeadzoneCase{-1638, 0.0f},
                                         DeadzoneCase{18022, 0.5f}, DeadzoneCase{0, 0.0f}),
                         [](const testing::TestParamInfo<DeadzoneCase>& info) {
                             // GoogleTest names can't hold a minus sign, so -1638 becomes
                             // "minus1638". std::abs works on an int here, so -32768 doesn't
                             // overflow.
                             return (info.param.raw < 0 ? "minus" : "plus") + std::to_string(std::abs(info.param.raw));
                         });

TEST_F(Polling, KeyboardAddsAfterTheDeadzone) {
    Host::deadzone = 10;
    pad.set_axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    Keyboard::keys[SDL_SCANCODE_D] = 1; // Right
    // The pad gives -1 after its deadzone and the key adds +1, so the two cancel out.
    EXPECT_NEAR(stick()[0], 0.0f, 1e-6f);
    Keyboard::keys[SDL_SCANCODE_D] = 0;
    Keyboard::keys[SDL_SCANCODE_W] = 1; // Up: the keyboard is never deadzoned
    pad.set_axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    EXPECT_EQ(stick(), (std::array<float, 2>{0, 1}));
}

// An axis id is the SDL axis plus one, with the sign as the direction: left Y is axis 1, so -2
// asks for up and 2 for down. The opposite direction reads 0, not a negative value.
TEST_F(Polling, AxisValuesByDirection) {
    pad.set_axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    poll_input();
    EXPECT_EQ(controller_axis_value(0, -2), 1.0f);
    EXPECT_EQ(controller_axis_value(0, 2), 0.0f);
    pad.set_axis(SDL_CONTROLLER_AXIS_LEFTY, 32767);
    EXPECT_EQ(controller_axis_value(0, 2), 32767.0f / 32768.0f);
    // 0 names no axis, and 7 would be axis 6, one past SDL's last.
    for (int32_t bad : {0, 7, -7, 1000}) EXPECT_EQ(controller_axis_value(0, bad), 0.0f) << bad;
}

TEST_F(Polling, ButtonsFromBothProfiles) {
    pad.set_button(SDL_CONTROLLER_BUTTON_A, true);     // A
    Keyboard::keys[SDL_SCANCODE_RETURN] = 1;           // Start
    pad.set_axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 20000); // R past half
    EXPECT_EQ(buttons(), 0x8000 | 0x1000 | 0x0010);
    // Alt+Return is the fullscreen shortcut, not Start.
    Keyboard::modifiers = KMOD_LALT;
    // Return is still held in the key array; the modifier alone takes 0x1000 out of the mask.
    EXPECT_EQ(buttons(), 0x8000 | 0x0010);
}

// The ids lie just outside their tables where a table is known: 21 is one past SDL's last
// controller button, and 9 would be axis 8 of six. The bad binding is also stored in the profile,
// so poll_input() has to walk over it too.
TEST_F(Polling, BadBindingIdsReadAsReleased) {
    const int keyboard = get_sp_keyboard_profile_index();
    for (InputField bad : {InputField{1, -1}, InputField{1, 100000}, InputField{3, 21}, InputField{3, -1},
                           InputField{4, 9}, InputField{2, 5}, InputField{9, 1}}) {
        set_input_binding(keyboard, GameInput::A, 0, bad);
        // With every key held, a bad id that strayed onto a real key would read as pressed.
        Keyboard::keys.fill(1);
        pad.set_button(SDL_CONTROLLER_BUTTON_A, false);
        poll_input();
        EXPECT_FALSE(get_input_pressed(0, {bad, {}})) << bad.input_type << " " << bad.input_id;
        EXPECT_EQ(get_input_value(0, {bad, {}}), 0.0f);
    }
}

TEST_F(Polling, CapturingInterfaceGivesNothing) {
    pad.set_button(SDL_CONTROLLER_BUTTON_A, true);
    pad.set_axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    Host::capturing = true;
    EXPECT_EQ(buttons(), 0);
    EXPECT_EQ(stick(), (std::array<float, 2>{0, 0}));
}

TEST_F(Polling, RumbleRisesDecaysAndReachesThePad) {
    set_rumble(0, true);
    const float rising[] = {0.17f, 0.34f, 0.51f, 0.68f, 0.85f, 1.0f};
    for (float expected : rising) {
        update_rumble();
        EXPECT_NEAR(get_rumble_level(0), expected, 1e-5f);
    }
    ASSERT_EQ(pad.rumbles.size(), 6u);
    EXPECT_EQ(pad.rumbles.back().low, 0);
    EXPECT_EQ(pad.rumbles.back().high, 65535);
    // The motor gets a smoothed level, l * l * (3 - 2 * l), not the level itself: 0.17 becomes
    // about 0.0769, which is 5037 of 65535 after truncation.
    const float l = 0.17f;
    EXPECT_EQ(pad.rumbles[0].high, uint16_t(100.0 * 65535.0 / 100.0 * (l * l * (3 - 2 * l))));

    set_rumble(0, false);
    update_rumble();
    // Each falling step multiplies by 0.92 and takes off 0.01: 1 becomes 0.91, then 0.91 * 0.92 -
    // 0.01 = 0.8272. The subtraction is what lets the level reach exactly 0.
    EXPECT_NEAR(get_rumble_level(0), 0.91f, 1e-5f);
    update_rumble();
    EXPECT_NEAR(get_rumble_level(0), 0.8272f, 1e-5f);
    int updates = 0;
    while (get_rumble_level(0) > 0 && updates < 200) {
        update_rumble();
        updates++;
    }
    EXPECT_EQ(get_rumble_level(0), 0.0f);
    EXPECT_LT(updates, 200);
    EXPECT_EQ(pad.rumbles.back().high, 0);
}

TEST_F(Polling, RumbleSetOnTheGameThreadWhileTheFramesBringItAlong) {
    // The game's thread switches the motor while the frame's thread moves the level towards it.
    std::thread game([] {
        for (int i = 0; i < 2000; i++) set_rumble(0, i % 2 == 0);
        set_rumble(0, true);
    });
    for (int i = 0; i < 2000; i++) update_rumble();
    game.join();
    // The level may be anywhere from 0 to 1 after the join, but the target is surely on. Six steps
    // of 0.17 climb from 0 to the cap of 1, so the result doesn't depend on how the threads
    // interleaved.
    for (int i = 0; i < 6; i++) update_rumble();
    EXPECT_EQ(get_rumble_level(0), 1.0f);
    EXPECT_EQ(pad.rumbles.back().high, 65535);
}

TEST_F(Polling, RumbleStrengthScalesAndIsClamped) {
    set_rumble(0, true);
    for (int i = 0; i < 6; i++) update_rumble();
    Host::rumble_strength = 0;
    update_rumble();
    EXPECT_EQ(pad.rumbles.back().high, 0);
    Host::rumble_strength = 250; // out of range: full strength, no wrap
    update_rumble();
    EXPECT_EQ(pad.rumbles.back().high, 65535);
    Host::rumble_strength = -5;
    update_rumble();
    EXPECT_EQ(pad.rumbles.back().high, 0);
    Host::has_rumble = false;
    // Without rumble nothing is sent at all, not even a zero.
    const size_t sent = pad.rumbles.size();
    update_rumble();
    EXPECT_EQ(pad.rumbles.size(), sent);
}

TEST_F(Polling, FailingPadIsNotAskedAgain) {
    pad.refuse_rumble = true;
    set_rumble(0, true);
    update_rumble();
    update_rumble();
    // The refused call is itself recorded, so a size of 1 means the second update never tried.
    EXPECT_EQ(pad.rumbles.size(), 1u);
}

TEST_F(Polling, DeadzoneOutOfRangeIsClamped) {
    pad.set_axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    // A zone covering the whole range would leave nothing to divide by when stretching the rest.
    Host::deadzone = 100;
    const float x = stick()[0];
    EXPECT_TRUE(std::isfinite(x));
    Host::deadzone = -20;
    EXPECT_NEAR(stick()[0], 32767.0f / 32768.0f, 1e-6f);
}

TEST_F(Polling, DeviceInfoFollowsThePlayerCount) {
    EXPECT_EQ(get_connected_device_info(0), (uint64_t(1) << 32) | 1);
    EXPECT_EQ(get_connected_device_info(1), 0u);
    set_single_player_mode(false);
    EXPECT_EQ(get_connected_device_info(3), (uint64_t(1) << 32) | 1);
    EXPECT_EQ(get_connected_device_info(4), 0u);
}

} // namespace

namespace {

TEST_F(Polling, MultiplayerReadsEachPlayersOwnController) {
    VirtualPad second;
    second.attach(0x5678, 0x0002);
    pump();
    set_single_player_mode(false);
    start_player_assignment();
    // The order of the presses sets the player numbers: the second pad becomes player 0 and the
    // fixture's pad player 1.
    handle_player_assignment_event(button_down(second.instance_id(), 0));
    handle_player_assignment_event(button_down(pad.instance_id(), 0));
    commit_player_assignment();
    second.set_button(SDL_CONTROLLER_BUTTON_A, true);
    pad.set_axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    poll_input();
    // Left uninitialised on purpose of the check below: player 2 reads as zero only if
    // get_n64_input() writes its outputs without a player.
    uint16_t buttons[3];
    float x[3], y[3];
    for (uint32_t p = 0; p < 3; p++) get_n64_input(p, &buttons[p], &x[p], &y[p]);
    EXPECT_EQ(buttons[0], 0x8000);
    EXPECT_EQ(x[0], 0.0f);
    EXPECT_EQ(buttons[1], 0);
    EXPECT_NEAR(x[1], 1.0f, 1e-4f);
    EXPECT_EQ(buttons[2], 0); // no player, no profile
    EXPECT_EQ(x[2], 0.0f);

    // Rumble goes only to the player's own pad.
    set_rumble(1, true);
    update_rumble();
    // An empty list passes as well; the other pad may be sent zeros or nothing.
    for (const Rumble& r : second.rumbles) EXPECT_EQ(r.high, 0);
    ASSERT_EQ(pad.rumbles.size(), 1u);
    EXPECT_GT(pad.rumbles.back().high, 0);
}

} // namespace
