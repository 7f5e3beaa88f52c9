// The frame hook on the recording backend with synthesised SDL events and an injected clock:
// navigation keys from the controller with repeat, input modes, the menu during play.
#include <gtest/gtest.h>

#include <thread>

#include <docui/context.h>
#include <docui/debugger.h>
#include <docui/element_document.h>
#include <docui/event.h>
#include <docui/input.h>

#include "core/ui_state.h"
#include "own_process.h"
#include "ui_render_fake.h"
#include "ui_start_fixture.h"
#include "velkor/runtime.h"
#include "velkorinput/bindings.h"
#include "velkorinput/players.h"
#include "velkorinput/profiles.h"
#include "velkorui/basic_elements.h"
#include "velkorui/config_tabs.h"
#include "velkorui/menus.h"
#include "window_events.h"

namespace velkorui::test {
namespace {

using velkorinput::GameInput;
using velkorinput::InputDevice;

// Time the frame hook sees once SetUp has installed test_clock. It stands still until a test
// assigns it, so key repeats depend on the values set here and not on how fast the frames run.
// Nothing resets it between tests, so a test that checks timing sets its own start.
int64_t g_now = 0;
int64_t test_clock() { return g_now; }
constexpr int64_t kMs = 10'000; // 100 ns ticks

/// Records the key identifiers of the key downs that reach a document.
class KeyRecorder : public docui::EventListener {
public:
    // An event without a key_identifier is recorded as -1, so it still shows up as an extra entry
    // in the compared lists.
    void ProcessEvent(docui::Event& event) override { keys.push_back(event.GetParameter<int>("key_identifier", -1)); }
    std::vector<int> keys;
};

// The key codes as int, the type in which KeyRecorder stores them, so that whole vectors can be
// compared.
constexpr int kUp = static_cast<int>(docui::Key::Up);
constexpr int kDown = static_cast<int>(docui::Key::Down);
constexpr int kReturn = static_cast<int>(docui::Key::Return);
constexpr int kEscape = static_cast<int>(docui::Key::Escape);

SDL_Event axis(uint8_t which, int16_t value) {
    // Zeroing the event leaves the controller id at 0 for every stick event.
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = which;
    e.caxis.value = value;
    return e;
}
SDL_Event button(uint8_t b, bool down) { return pad_button(b, down); }
SDL_Event click() { return mouse_button(0, 0, true); }

// Each test drives the real hooks through frame() and reads the result from launcher_keys_ or the
// mode queries. SetUp may return before anything is initialised, so each body starts with
// VELKOR_TEST_IN_OWN_PROCESS and TearDown checks for the UI state first.
class ui_framehook : public ::testing::Test {
protected:
    void SetUp() override {
        // The tab registry is loaded once per process.
        if (!velkor::test::run_here_or_in_own_process()) return;
        programconfig::set_program_name("Gorvanda: Velkored");
        register_program_fonts();
        set_message_box_hook(&record_message_box);
        config::create_general_tab({true, true, true}, "General");
        config::finalize();
        // Player 1's controller profile binds only accept, to the south button.
        profile_ = velkorinput::add_profile("framehook", "Pad", InputDevice::Controller, true);
        // With every other binding gone, a key seen after a button press comes either from the
        // accept binding below or from the hook's own navigation, not from default bindings.
        for (size_t i = 0; i < velkorinput::num_game_inputs; ++i) {
            velkorinput::clear_input_bindings(profile_, static_cast<GameInput>(i));
        }
        velkorinput::set_input_binding(profile_, GameInput::ACCEPT_MENU, 0,
                                       {uint32_t(velkorinput::InputType::ControllerDigital), SDL_CONTROLLER_BUTTON_A});
        velkorinput::set_player_profile_index(0, profile_, InputDevice::Controller);
        // Installed before the first frame, so no repeat is ever timed against the real clock.
        detail::set_frame_clock(&test_clock);
        folder_.add_assets(true);
        run_init_hook(&render_interface_, &device_);
        frame(); // shows the launcher
        // Attached after the frame that shows the launcher, so the recorder starts empty. The
        // document keeps a pointer to the listener; being a fixture member, the recorder outlives
        // the deinit hook in TearDown.
        launcher_document()->AddEventListener("keydown", &launcher_keys_, true);
    }
    void TearDown() override {
        // The state is null when SetUp returned early, and then there is nothing to shut down.
        if (detail::ui_state() != nullptr) run_deinit_hook();
        detail::set_frame_clock(nullptr);
        set_message_box_hook(nullptr);
    }
    static docui::ElementDocument* launcher_document() { return get_launcher_context_id().get_document(); }
    /// Queues the events and runs one frame with no swap-chain image.
    static void frame(std::initializer_list<SDL_Event> events = {}) {
        // All events of one call belong to the same frame, in the order given. Tests that need
        // separate frames call this once per event.
        for (const SDL_Event& e : events) queue_event(e);
        draw_hook(nullptr, nullptr);
    }

    WorkingFolder folder_;
    FakeInterface render_interface_;
    RecordingDevice device_;
    int profile_ = -1;
    KeyRecorder launcher_keys_;
    // Set by the test that posts work, before the frame that runs the work compares against it.
    std::thread::id frame_thread_;
};

TEST_F(ui_framehook, NothingShownAndNoGameShowsTheLauncher) {
    VELKOR_TEST_IN_OWN_PROCESS();
    EXPECT_TRUE(is_context_shown(get_launcher_context_id()));
    int updates = 0;
    register_launcher_update_callback([&](LauncherMenu* menu) {
        EXPECT_EQ(menu, get_launcher_menu());
        ++updates;
    });
    frame();
    // The callback refers to the local counter, so it is removed before the counter goes out of
    // scope.
    register_launcher_update_callback(nullptr);
    EXPECT_EQ(updates, 1);
}

TEST_F(ui_framehook, WorkPostedFromAnyThreadRunsInTheNextFrameBeforeItsEvents) {
    VELKOR_TEST_IN_OWN_PROCESS();
    std::vector<std::string> seen;
    std::thread poster([&] {
        post_ui_work([&] {
            seen.push_back("work on the frame's thread: " +
                           std::string(std::this_thread::get_id() == frame_thread_ ? "yes" : "no"));
            seen.push_back("keys before it: " + std::to_string(launcher_keys_.keys.size()));
        });
    });
    // Joining first guarantees that the work is queued before the frame. The list still being
    // empty then shows that posting did not run it on the posting thread.
    poster.join();
    EXPECT_TRUE(seen.empty());
    frame_thread_ = std::this_thread::get_id();
    // The Down key travels in the same frame as the work. The work counts 0 recorded keys, yet the
    // key is there afterwards, which fixes the order: work first, then events.
    frame({key(SDL_SCANCODE_DOWN, SDLK_DOWN)});
    EXPECT_EQ(seen, (std::vector<std::string>{"work on the frame's thread: yes", "keys before it: 0"}));
    EXPECT_EQ(launcher_keys_.keys, std::vector<int>{kDown});
    frame();
    // A further frame adds no entries, so posted work runs once.
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(ui_framehook, StickPressesOnceRepeatsAfterHalfASecondEvery50MsAndReArmsBelow015) {
    VELKOR_TEST_IN_OWN_PROCESS();
    g_now = 1000 * kMs;
    // About 0.50 and 0.92 of full travel in one frame: two reports of a stick that is already
    // pushed give a single press.
    frame({axis(SDL_CONTROLLER_AXIS_LEFTY, 16500), axis(SDL_CONTROLLER_AXIS_LEFTY, 30000)});
    EXPECT_EQ(launcher_keys_.keys, std::vector<int>{kDown});
    struct Step {
        int64_t at_ms;
        // Total recorded so far, including the first press, not the number added by this step.
        size_t keys;
    };
    // From the press: nothing before 500 ms, then one per frame at most, 50 ms apart.
    for (const Step step : {Step{499, 1}, Step{500, 2}, Step{500, 2}, Step{549, 2}, Step{550, 3}, Step{900, 4},
                            Step{900, 5}}) {
        // Due times advance by 50 ms from the previous due time, not from the frame that served
        // it. After 550 the next are 600 and 650, so two frames at 900 each send one overdue key,
        // giving 4 and then 5.
        g_now = (1000 + step.at_ms) * kMs;
        frame();
        EXPECT_EQ(launcher_keys_.keys.size(), step.keys) << "at " << step.at_ms << " ms";
    }
    // Back to 0.2: still held and repeating; under 0.15 the repeat stops and a new push presses.
    frame({axis(SDL_CONTROLLER_AXIS_LEFTY, 6600)});
    // The sixth key is the repeat due at 700 ms, still sent at 0.2 because the stick has not
    // dropped under 0.15.
    EXPECT_EQ(launcher_keys_.keys.size(), 6u);
    frame({axis(SDL_CONTROLLER_AXIS_LEFTY, 4000)});
    // 4000 is about 0.12 of full travel. A whole second later no key has been added, so the
    // release also discarded the repeats that were overdue.
    g_now += 1000 * kMs;
    frame();
    EXPECT_EQ(launcher_keys_.keys.size(), 6u);
    // SDL's Y axis is positive downwards, so a negative value gives Up.
    frame({axis(SDL_CONTROLLER_AXIS_LEFTY, -20000)});
    EXPECT_EQ(launcher_keys_.keys.back(), kUp);
    EXPECT_EQ(launcher_keys_.keys.size(), 7u);
}

TEST_F(ui_framehook, ControllerButtonsSendTheirKeysAndMarkTheController) {
    VELKOR_TEST_IN_OWN_PROCESS();
    struct Case {
        uint8_t button;
        std::vector<int> keys;
    };
    // The D-pad sends Up although the profile binds only accept. Y sends nothing but must still
    // mark the controller as the active input.
    for (const Case& c : {Case{SDL_CONTROLLER_BUTTON_A, {kReturn}}, Case{SDL_CONTROLLER_BUTTON_DPAD_UP, {kUp}},
                          Case{SDL_CONTROLLER_BUTTON_Y, {}}}) {
        launcher_keys_.keys.clear();
        // Returns to mouse input before each case, so the controller state checked afterwards
        // comes from this button and not from the previous case.
        frame({click()});
        EXPECT_FALSE(is_controller_input_active());
        frame({button(c.button, true), button(c.button, false)});
        EXPECT_EQ(launcher_keys_.keys, c.keys) << "button " << int(c.button);
        EXPECT_TRUE(is_controller_input_active());
        EXPECT_FALSE(is_mouse_active());
    }
}

TEST_F(ui_framehook, WhileCapturingNothingReachesDocuiAndAReleaseStillStopsTheRepeat) {
    VELKOR_TEST_IN_OWN_PROCESS();
    g_now = 0;
    frame({button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true)});
    ASSERT_EQ(launcher_keys_.keys, std::vector<int>{kDown});
    velkorinput::start_player_assignment();
    ASSERT_TRUE(velkorinput::is_capturing_input());
    frame({button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false), key(SDL_SCANCODE_A, SDLK_a),
           button(SDL_CONTROLLER_BUTTON_DPAD_UP, true)});
    // Two seconds after the press, well past the 500 ms repeat delay. The list still holds just
    // the first Down: the release ended its repeat, and the D-pad Up pressed during capture sent
    // nothing.
    g_now = 2000 * kMs;
    frame();
    EXPECT_EQ(launcher_keys_.keys, std::vector<int>{kDown});
    velkorinput::stop_player_assignment();
}

TEST_F(ui_framehook, KeyAndClickInOneFrameStayInKeyboardMode) {
    VELKOR_TEST_IN_OWN_PROCESS();
    frame({click()});
    ASSERT_TRUE(is_mouse_active());
    // The click comes later in the queue, yet the key decides the mode for the frame. The click
    // alone in the next frame does switch it.
    frame({key(SDL_SCANCODE_A, SDLK_a), click()});
    EXPECT_FALSE(is_mouse_active());
    frame({click()});
    EXPECT_TRUE(is_mouse_active());
}

TEST_F(ui_framehook, MouseModeNeeds100PixelsOfMotionAndNoControllerLast) {
    VELKOR_TEST_IN_OWN_PROCESS();
    frame({key(SDL_SCANCODE_A, SDLK_a)});
    // The first report only says where the pointer lies, however far from the corner.
    frame({motion(600, 300)});
    EXPECT_FALSE(is_mouse_active());
    // About 671 pixels from the first report at (600, 300), so the mouse takes over and (0, 0)
    // becomes the position that later motion is measured from.
    frame({motion(0, 0)});
    EXPECT_TRUE(is_mouse_active());
    frame({key(SDL_SCANCODE_A, SDLK_a)});
    frame({motion(99, 0)});
    EXPECT_FALSE(is_mouse_active());
    // Still 99 pixels from (0, 0), although 140 from the previous report. Distance counts in a
    // straight line from the reference point, not between reports or along the path.
    frame({motion(0, 99)});
    EXPECT_FALSE(is_mouse_active());
    // Exactly 100 pixels from (0, 0), since 60² + 80² = 100², so the limit itself is enough.
    frame({motion(60, 80)});
    EXPECT_TRUE(is_mouse_active());

    frame({button(SDL_CONTROLLER_BUTTON_Y, true)});
    EXPECT_FALSE(is_mouse_active());
    // 500 pixels from (60, 80), but the last input was the controller, so motion of any length is
    // ignored until a click.
    frame({motion(360, 480)});
    EXPECT_FALSE(is_mouse_active());
    frame({click()});
    EXPECT_TRUE(is_mouse_active());
}

TEST_F(ui_framehook, F8TogglesTheDebuggerOnlyInDebugMode) {
    VELKOR_TEST_IN_OWN_PROCESS();
    frame({key(SDL_SCANCODE_F8, SDLK_F8)});
    EXPECT_FALSE(docui::Debugger::IsVisible());
    // Changed while the UI is running; the next F8 already obeys it.
    config::get_config("general").set_option_value("debug_mode", true);
    frame({key(SDL_SCANCODE_F8, SDLK_F8)});
    EXPECT_TRUE(docui::Debugger::IsVisible());
    frame({key(SDL_SCANCODE_F8, SDLK_F8)});
    EXPECT_FALSE(docui::Debugger::IsVisible());
}

TEST_F(ui_framehook, MouseActiveFollowsTheModeOnTheWindowElement) {
    VELKOR_TEST_IN_OWN_PROCESS();
    const ContextId launcher = get_launcher_context_id();
    launcher.open();
    Element* window = launcher.create_element<Label>(launcher.get_root_element(), "x", LabelStyle::Normal);
    // The hook finds the element by its id, so a plain label can stand for the window.
    window->get_rml_element()->SetId("window");
    launcher.close();
    frame({click()});
    EXPECT_TRUE(window->get_rml_element()->HasAttribute("mouse-active"));
    frame({key(SDL_SCANCODE_A, SDLK_a)});
    EXPECT_FALSE(window->get_rml_element()->HasAttribute("mouse-active"));
}

TEST_F(ui_framehook, KeyInputFocusesTheAutofocusElementAndTheMouseModeDropsIt) {
    VELKOR_TEST_IN_OWN_PROCESS();
    const ContextId launcher = get_launcher_context_id();
    launcher.open();
    // A label above the buttons keeps them from under the pointer at (0, 0) in the empty window.
    launcher.create_element<Label>(launcher.get_root_element(), "Above", LabelStyle::Normal);
    Button* first = launcher.create_element<Button>(launcher.get_root_element(), "One", ButtonStyle::Primary, 0);
    Button* second = launcher.create_element<Button>(launcher.get_root_element(), "Two", ButtonStyle::Primary, 0);
    // Set on the second button, so that focusing merely the first focusable element would fail the
    // test.
    second->get_rml_element()->SetAttribute("autofocus", true);
    launcher.close();
    (void)first;
    frame({key(SDL_SCANCODE_A, SDLK_a)});
    EXPECT_EQ(launcher_document()->GetFocusLeafNode(), second->get_rml_element());
    frame({click()});
    EXPECT_NE(launcher_document()->GetFocusLeafNode(), second->get_rml_element());
    // Focused again by key input, the element keeps the focus while the mode stays.
    frame({key(SDL_SCANCODE_A, SDLK_a)});
    // About 14 pixels from the corner, too little to leave keyboard mode, so the focus must stay.
    frame({motion(10, 10)});
    EXPECT_EQ(launcher_document()->GetFocusLeafNode(), second->get_rml_element());
}

// A started game stays started for the process: this test comes last.
TEST_F(ui_framehook, EscapeDuringPlayOpensTheModalAndOnlyThenReachesDocui) {
    VELKOR_TEST_IN_OWN_PROCESS();
    // Before a game, Escape is only the launcher's Toggle key.
    frame({key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)});
    EXPECT_FALSE(is_context_shown(config::get_modal_context_id()));
    EXPECT_EQ(launcher_keys_.keys, std::vector<int>{kEscape});

    // With the launcher hidden, nothing is shown when play starts, so the next Escape has no
    // document to go to and opens the modal instead.
    hide_all_contexts();
    velkor::start_game("gvda", "");
    const ContextId modal = config::get_modal_context_id();
    KeyRecorder modal_keys;
    modal.get_document()->AddEventListener("keydown", &modal_keys, true);
    frame({key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)});
    EXPECT_TRUE(config::get_modal()->is_modal_open());
    EXPECT_TRUE(is_context_shown(modal));
    // The Escape that opens the modal is consumed by the hook. Were it passed on, the modal would
    // receive it at once as a key of its own.
    EXPECT_TRUE(modal_keys.keys.empty());

    frame({key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)});
    EXPECT_EQ(modal_keys.keys, std::vector<int>{kEscape});
    // The recorder is a local variable, so the document must let go of it before the test returns;
    // TearDown destroys the UI only later.
    modal.get_document()->RemoveEventListener("keydown", &modal_keys, true);
}

} // namespace
} // namespace velkorui::test
