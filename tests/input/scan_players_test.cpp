/*
 * Exercises the binding scan and the player assignment, which meet where a multiplayer scan asks
 * which controller belongs to its player. A scan is started for one player, input and slot, and
 * ends by finish or cancel, both of which raise a flag that stays up until it is cleared. An
 * assignment collects players into a working list from the events handed to it, and
 * commit_player_assignment() turns that list into the active players and gives them profiles. The
 * bool passed to the player getters picks the working list (true) or the committed one (false).
 */
#include "input_fixture.h"

#include "velkorinput/scan.h"

using namespace input_test;

namespace {

class ScanAndPlayers : public InputTest {
protected:
    // Returns the registered controller, or null if registration failed. pump() has to run in
    // between, because attaching alone registers nothing. The caller owns the pad and must keep it
    // alive while the controller is in use.
    SDL_GameController* open_pad(VirtualPad& pad, uint16_t vendor, uint16_t product) {
        pad.attach(vendor, product);
        pump();
        return get_controller_by_instance_id(pad.instance_id());
    }
};

TEST_F(ScanAndPlayers, IdleScanAcceptsNothing) {
    EXPECT_EQ(get_scan_game_input(), GameInput::COUNT);
    EXPECT_EQ(get_scan_input_type(), InputDevice::None);
    set_single_player_mode(true);
    EXPECT_FALSE(scan_accepts_controller(0));
    // A keyboard scan never takes a controller, even in single-player mode.
    start_binding_scan(0, GameInput::A, 0, InputDevice::Keyboard);
    EXPECT_FALSE(scan_accepts_controller(0));
    start_binding_scan(0, GameInput::A, 0, InputDevice::Controller);
    // Single-player mode doesn't ask whose controller it is, so even an id that was never attached
    // will do.
    EXPECT_TRUE(scan_accepts_controller(12345));
}

TEST_F(ScanAndPlayers, FinishStoresAndRaisesTheEndedFlag) {
    const int keyboard = get_sp_keyboard_profile_index();
    const InputField slot0 = get_input_binding(keyboard, GameInput::A, 0);
    start_binding_scan(0, GameInput::A, 1, InputDevice::Keyboard);
    EXPECT_TRUE(is_scanning_binding());
    EXPECT_FALSE(binding_scan_just_ended());
    finish_binding_scan({1, 44});
    EXPECT_EQ(get_input_binding(keyboard, GameInput::A, 1), (InputField{1, 44}));
    // Only slot 1 was scanned; its neighbour must stay as it was.
    EXPECT_EQ(get_input_binding(keyboard, GameInput::A, 0), slot0);
    EXPECT_FALSE(is_scanning_binding());
    EXPECT_EQ(get_scan_input_type(), InputDevice::None);
    EXPECT_TRUE(binding_scan_just_ended());
    clear_binding_scan_ended();
    EXPECT_FALSE(binding_scan_just_ended());

    start_binding_scan(0, GameInput::B, 0, InputDevice::Keyboard);
    // Read once the scan is running, so the comparison below covers the cancel alone.
    const InputField before = get_input_binding(keyboard, GameInput::B, 0);
    cancel_binding_scan();
    EXPECT_EQ(get_input_binding(keyboard, GameInput::B, 0), before);
    // A cancel raises the flag too, so code waiting for the end of a scan needn't tell the two
    // apart.
    EXPECT_TRUE(binding_scan_just_ended());
}

TEST_F(ScanAndPlayers, MultiplayerScanTakesOnlyThePlayersOwnController) {
    VirtualPad a, b;
    SDL_GameController* first = open_pad(a, 0x1111, 0x0001);
    SDL_GameController* second = open_pad(b, 0x2222, 0x0002);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    start_player_assignment();
    // The pad attached last presses first, so it becomes player 0; the order of attaching doesn't
    // count.
    handle_player_assignment_event(button_down(b.instance_id(), 0));
    handle_player_assignment_event(button_down(a.instance_id(), 0));
    commit_player_assignment();
    EXPECT_EQ(get_player(0, false).controller, second);
    start_binding_scan(0, GameInput::A, 0, InputDevice::Controller);
    EXPECT_TRUE(scan_accepts_controller(b.instance_id()));
    EXPECT_FALSE(scan_accepts_controller(a.instance_id()));
    // No player 7 was assigned, so there is no controller for this scan to accept.
    start_binding_scan(7, GameInput::A, 0, InputDevice::Controller);
    EXPECT_FALSE(scan_accepts_controller(b.instance_id()));
}

TEST_F(ScanAndPlayers, CollectionKeepsOneSlotPerDeviceAndEscapeEnds) {
    VirtualPad pad;
    SDL_GameController* controller = open_pad(pad, 0x1111, 0x0001);
    start_player_assignment();
    EXPECT_TRUE(is_capturing_input());
    EXPECT_TRUE(is_player_assignment_open());
    EXPECT_TRUE(is_next_player_slot(0));
    handle_player_assignment_event(button_down(pad.instance_id(), 0));
    EXPECT_TRUE(is_player_assignment_full()); // one player is enough
    const int64_t first_time = get_player(0, true).assigned_time;
    handle_player_assignment_event(button_down(pad.instance_id(), 3));
    EXPECT_EQ(get_player_count(true), 1u);
    // A second press from the same pad may renew its time but must not take another slot or move
    // the time back.
    EXPECT_GE(get_player(0, true).assigned_time, first_time);

    handle_player_assignment_event(key_down(SDL_SCANCODE_UP)); // arrows are ignored
    EXPECT_EQ(get_player_count(true), 1u);
    handle_player_assignment_event(key_down(SDL_SCANCODE_Q));
    // Q and W come from one keyboard and add one player between them, which makes two with the
    // pad.
    handle_player_assignment_event(key_down(SDL_SCANCODE_W));
    EXPECT_EQ(get_player_count(true), 2u);
    EXPECT_TRUE(is_keyboard_assigned());
    // 0 stands for a controller, 1 for the keyboard and 2 for an empty slot; an index far out of
    // range reads as empty as well.
    EXPECT_EQ(get_player_input_type(0, true), 0);
    EXPECT_EQ(get_player_input_type(1, true), 1);
    EXPECT_EQ(get_player_input_type(2, true), 2);
    EXPECT_EQ(get_player_input_type(500, true), 2);
    EXPECT_EQ(time_since_player_assigned(300), 0);

    handle_player_assignment_event(key_down(SDL_SCANCODE_ESCAPE));
    // Escape ends the collecting without a commit, yet the working list stays readable, as the
    // last check shows.
    EXPECT_FALSE(is_assigning_players());
    EXPECT_FALSE(all_players_assigned()); // nothing committed
    EXPECT_EQ(get_player(0, true).controller, controller);
}

TEST_F(ScanAndPlayers, CommitGivesProfilesAndUnknownModelsKeepThePrevious) {
    VirtualPad known, unknown;
    SDL_GameController* known_controller = open_pad(known, 0x1111, 0x0001);
    // The first pad was registered before this switch and has a profile. The second arrives after
    // it and is only noted as pending, without one.
    set_single_player_mode(true);
    SDL_GameController* unknown_controller = open_pad(unknown, 0x3333, 0x0003);
    const int known_profile = get_controller_profile_index(known_controller);
    ASSERT_GE(known_profile, 0);
    EXPECT_EQ(get_controller_profile_index(unknown_controller), -1); // pending in single-player mode
    EXPECT_EQ(get_pending_identity_count(), 1u);

    // 42 is just a recognisable earlier value: player 1's pad will have no profile, so the commit
    // must leave this one alone.
    set_player_profile_index(1, 42, InputDevice::Controller);
    start_player_assignment();
    handle_player_assignment_event(button_down(known.instance_id(), 0));
    handle_player_assignment_event(button_down(unknown.instance_id(), 0));
    add_keyboard_player();
    commit_player_assignment();
    EXPECT_TRUE(all_players_assigned());
    EXPECT_EQ(get_player_profile_index(0, InputDevice::Controller), known_profile);
    EXPECT_EQ(get_player_profile_index(1, InputDevice::Controller), 42);
    // The keyboard joined third, so it gets the multiplayer keyboard profile of player index 2.
    EXPECT_EQ(get_player_profile_index(2, InputDevice::Keyboard), find_mp_keyboard_profile_index(2));
    EXPECT_GE(find_mp_keyboard_profile_index(2), 0);

    // After a commit the next event only closes the modal; it does not join a player.
    static int closes;
    closes = 0;
    HostHooks hooks = Host::hooks();
    hooks.close_assign_players_modal = [] { closes++; };
    set_host_hooks(hooks);
    start_player_assignment();
    handle_player_assignment_event(button_down(known.instance_id(), 0));
    EXPECT_EQ(closes, 1);
    // The press that closed the modal was used up by it; the same press sent again is the one that
    // joins.
    EXPECT_EQ(get_player_count(true), 0u);
    handle_player_assignment_event(button_down(known.instance_id(), 0));
    EXPECT_EQ(get_player_count(true), 1u);
    stop_player_assignment();

    // Leaving single-player mode settles what was pending: the count drops to 0 and the unknown
    // pad gets a profile.
    set_single_player_mode(false);
    EXPECT_EQ(get_pending_identity_count(), 0u);
    EXPECT_GE(get_controller_profile_index(unknown_controller), 0);
    EXPECT_EQ(get_num_players(), 4u);
}

} // namespace
