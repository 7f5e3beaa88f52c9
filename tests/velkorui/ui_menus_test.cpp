// The prompt overlay and the configuration modal with the real tabs, on a UI started through its
// hooks on the recording backend. Each test runs in a process of its own: the tab registry,
// its loading and the exit flag last for the process.
#include <gtest/gtest.h>

#include "eventually.h"
#include "velkorinput/bindings.h"
#include "velkorinput/profiles.h"

#include "core/ui_state.h"
#include "menus/prompt_overlay.h"
#include "own_process.h"
#include "temp_folder.h"
#include "ui_render_fake.h"
#include "ui_start_fixture.h"
#include "velkor/game.h"
#include "velkor/runtime.h"
#include "velkorui/buttons.h"
#include "velkorui/config_options_menu.h"
#include "velkorui/config_tabs.h"
#include "velkorui/menus.h"
#include "velkorui/render_hooks.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

namespace velkorui::test {
namespace {

using detail::get_prompt_view;
using detail::PromptView;

// Turns a call's std::runtime_error into its text, so tests can compare whole messages. A call
// that does not throw gives "(no exception)" and shows up as a plain mismatch; an exception of
// another type passes through and fails the test.
std::string message_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no exception)";
}

// Hands the event straight to the element, so the 0, 0 position does not have to lie on it and no
// frame is drawn. The tests rely on the handler having run by the time this returns.
void click(Element* element) { element->dispatch_event({EventType::Click, EventClick{0, 0}}); }

/// The tabs the start-up registers, loaded from a temporary config folder, and the UI started.
class MenusTest : public ::testing::Test {
protected:
    // Stops short of starting the UI: each test calls start_ui itself, which lets the misuse test
    // look at the state before the modal exists. The order of the create calls is the order of the
    // tabs, so "general" has index 0 and is the one selected at start.
    void SetUp() override {
        programconfig::set_program_name("Gorvanda: Velkored");
        register_program_fonts();
        set_message_box_hook(&record_message_box);
        // Set before the tabs are created, so the json files the tests read and delete are the
        // ones in config_.
        velkor::set_config_path(config_.path());
        config::create_general_tab({true, true, true}, "General");
        config::create_controls_tab("Controls");
        config::create_graphics_tab("Graphics");
        config::create_sound_tab("Sound");
        assets_.add_assets(true);
    }
    void TearDown() override {
        // The quitting tests run the deinit hook themselves, and a test may end without a running
        // UI; the hook runs here only while there is a state to take down.
        if (detail::ui_state() != nullptr) run_deinit_hook();
        set_message_box_hook(nullptr);
    }
    // The UI gets pointers to two fixture members. TearDown runs the deinit hook before those
    // members are destroyed, so they outlive the UI that uses them.
    void start_ui() { run_init_hook(&render_interface_, &device_); }
    /// The id of the tab selected in the modal's header.
    static std::string shown_tab() {
        const int index = config::get_modal()->get_tab_set()->get_selected_tab();
        // A negative index means that no tab is selected, and must not reach the tab list.
        return index < 0 ? "(none)" : config::get_tabs()[index].id;
    }
    // Looks the index up by id, so the tests do not depend on the registration order. An unknown
    // id gives -1.
    static int tab_index(const std::string& id) {
        const auto& tabs = config::get_tabs();
        for (size_t i = 0; i < tabs.size(); ++i) {
            if (tabs[i].id == id) return static_cast<int>(i);
        }
        return -1;
    }
    /// Opens the modal at the tab, as the launcher does.
    static void open_at(const std::string& id) {
        // Selected before opening, so the modal comes up on this tab. Both calls need the modal to
        // exist, so start_ui has to come first.
        config::select_tab(id);
        config::open_modal();
    }
    /// Stages a changed aspect ratio on the open graphics tab.
    static void stage_graphics_change() {
        velkor::config::Config& graphics = config::get_config("graphics");
        // The new value is picked from the current one so that it always differs: 0 becomes 1, and
        // anything else, say 2, becomes 0. Setting the value already held would leave nothing to
        // apply.
        const uint32_t now = std::get<uint32_t>(graphics.get_option_value("ar_option"));
        graphics.set_option_value("ar_option", now == 0 ? uint32_t(1) : uint32_t(0));
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(graphics.has_unapplied_changes());
    }
    /// The header icons: Quit, then close.
    static Element* header_icon(size_t index) { return config::get_modal()->get_header()->right->get_children()[index]; }
    // Reads the file afresh on each call, so two results can be compared as before and after. A
    // missing file makes the parse throw, which fails the test.
    nlohmann::json read(const std::string& file) const {
        std::ifstream in(config_.path() / file);
        return nlohmann::json::parse(in);
    }
    bool exists(const std::string& file) const { return fs::exists(config_.path() / file); }
    // Deleting a file that is not there is no error. Tests delete first and check exists
    // afterwards, which proves a new write and not a leftover file.
    void remove(const std::string& file) const { fs::remove(config_.path() / file); }

    // Declared first and therefore destroyed last: the folder outlasts the other members.
    velkor::test::TempFolder config_{"velkorui_menus"};
    WorkingFolder assets_;
    FakeInterface render_interface_;
    RecordingDevice device_;
};

// Prompts.

TEST_F(MenusTest, EachKindShowsItsButtonsAndFocus) {
    VELKOR_TEST_IN_OWN_PROCESS();
    start_ui();
    // What each kind must show. An info prompt has a single button, and it is the cancel one,
    // which is why its case expects confirm hidden and cancel shown.
    struct Case {
        const char* name;
        std::function<void()> open;
        bool confirm_shown, cancel_shown;
        bool focus_cancel;
    };
    // The last argument of open_choice_prompt picks the focused button: 0 is confirm, 1 is cancel.
    const Case cases[] = {
        {"choice, confirm focused",
         [] { open_choice_prompt("H", "T", "Yes", "No", {}, {}, ButtonStyle::Success, ButtonStyle::Danger, 0); },
         true, true, false},
        {"choice, cancel focused",
         [] { open_choice_prompt("H", "T", "Yes", "No", {}, {}, ButtonStyle::Warning, ButtonStyle::Basic, 1); },
         true, true, true},
        {"info", [] { open_info_prompt("H", "T", "OK", {}, ButtonStyle::Tertiary); }, false, true, true},
        {"notification", [] { open_notification("H", "T"); }, false, false, false},
    };
    for (const Case& c : cases) {
        // No case closes its prompt, so each one opens over the last. The check therefore also
        // covers that nothing of the previous kind stays visible, such as the info button under
        // the notification.
        c.open();
        const PromptView view = get_prompt_view();
        EXPECT_TRUE(view.shown) << c.name;
        EXPECT_EQ(view.header, "H") << c.name;
        EXPECT_EQ(view.text, "T") << c.name;
        // Every kind that has buttons has a cancel button, so cancel_shown also tells whether the
        // button row is expected.
        EXPECT_EQ(view.buttons_shown, c.cancel_shown) << c.name;
        EXPECT_EQ(view.confirm_shown, c.confirm_shown) << c.name;
        EXPECT_EQ(view.cancel_shown, c.cancel_shown) << c.name;
        // For the notification the expected focus is the confirm button, although neither button
        // is shown.
        EXPECT_EQ(view.autofocus, c.focus_cancel ? static_cast<Element*>(view.cancel_button) : view.confirm_button)
            << c.name;
    }
    // Opened again because the loop ended on a notification, which was given no labels or styles
    // to check.
    open_choice_prompt("H", "T", "Yes", "No", {}, {}, ButtonStyle::Warning, ButtonStyle::Basic, 1);
    EXPECT_EQ(get_prompt_view().confirm_label, "Yes");
    EXPECT_EQ(get_prompt_view().cancel_label, "No");
    EXPECT_EQ(get_prompt_view().confirm_style, ButtonStyle::Warning);
    EXPECT_EQ(get_prompt_view().cancel_style, ButtonStyle::Basic);
}

// The box hides the page behind it, and its text (the reset and restore questions among them)
// spaces its lines by 1.3 of its size: descenders keep clear of the next line.
TEST_F(MenusTest, APromptsBoxIsOpaqueAndItsLinesAreSpacedApart) {
    VELKOR_TEST_IN_OWN_PROCESS();
    start_ui();
    // The line break gives the label two lines to measure, and "gjpqy" puts descenders at the end
    // of the first.
    open_info_prompt("Reset", "Every binding goes back to its default: gjpqy.\nThe saved file changes too.", "OK", {},
                     ButtonStyle::Tertiary);
    const PromptView view = get_prompt_view();
    ASSERT_TRUE(view.shown);
    docui::Context* context = detail::ui_state()->rml_context;
    // Size and pixel ratio (1200 / 1080, about 1.11) have to be set before the update, since the
    // computed values and text positions read below come from the layout it makes.
    context->SetDimensions({1600, 1200});
    context->SetDensityIndependentPixelRatio(1200.0f / 1080.0f);
    context->Update();
    docui::Element* label = view.text_label->get_rml_element();
    EXPECT_EQ(label->GetParentNode()->GetComputedValues().background_color.alpha, 255) << "the box lets the page through";
    ASSERT_EQ(label->GetNumChildren(), 1);
    const auto* text = dynamic_cast<const docui::ElementText*>(label->GetChild(0));
    ASSERT_NE(text, nullptr);
    // Exactly two fragments means that neither line wrapped, so the two positions compared below
    // belong to the two written lines.
    ASSERT_EQ(text->GetFragments().size(), 2u);
    const float size = label->GetComputedValues().font_size;
    // The spacing is measured against the computed font size, so the check holds at any pixel
    // ratio: at 20 px the lines must be 26 px apart, give or take half a pixel.
    EXPECT_NEAR(text->GetFragments()[1].position.y - text->GetFragments()[0].position.y, 1.3f * size, 0.5f)
        << "at " << size << " px";
}

TEST_F(MenusTest, ReplacingAPromptRunsOnlyTheShownOnesCancelAndOnlyOnce) {
    VELKOR_TEST_IN_OWN_PROCESS();
    start_ui();
    // first_cancel belongs to prompt A alone; second_cancel and confirmed are shared by B and D,
    // so their expected values add up over both.
    int first_cancel = 0, second_cancel = 0, confirmed = 0;
    // Over a notification nothing runs, and the overlay takes the new buttons at once.
    open_notification("Wait", "");
    open_choice_prompt("A", "", "Yes", "No", {}, [&] { ++first_cancel; }, ButtonStyle::Success,
                       ButtonStyle::Danger, 0);
    EXPECT_TRUE(get_prompt_view().confirm_shown);
    EXPECT_EQ(first_cancel, 0);
    // Over a choice, its cancel runs once.
    open_choice_prompt("B", "", "Yes", "No", [&] { ++confirmed; }, [&] { ++second_cancel; }, ButtonStyle::Success,
                       ButtonStyle::Danger, 0);
    open_notification("C", "");
    // A was displaced by B and B by C. The notification C that replaced B has no action, so
    // closing it adds nothing to either count.
    EXPECT_EQ(first_cancel, 1);
    EXPECT_EQ(second_cancel, 1);
    close_prompt();
    EXPECT_FALSE(get_prompt_view().shown);
    // A confirm press leaves the cancel stored; the next open drops it unrun.
    open_choice_prompt("D", "", "Yes", "No", [&] { ++confirmed; }, [&] { ++second_cancel; }, ButtonStyle::Success,
                       ButtonStyle::Danger, 0);
    click(get_prompt_view().confirm_button);
    EXPECT_EQ(confirmed, 1);
    EXPECT_FALSE(get_prompt_view().shown);
    open_notification("E", "");
    // Still 1 from B: D was confirmed, so its stored cancel must not count as displaced when E
    // opens.
    EXPECT_EQ(second_cancel, 1);
}

TEST_F(MenusTest, ClosingAnInfoPromptRunsItsActionAndHidesIt) {
    VELKOR_TEST_IN_OWN_PROCESS();
    start_ui();
    int runs = 0;
    open_info_prompt("Error", "Bad", "OK", [&] { ++runs; }, ButtonStyle::Tertiary);
    close_prompt();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(get_prompt_view().shown);
    // A direct press and a second close both reach the prompt after it was hidden. The count has
    // to stay at 1, so the action cannot run twice.
    detail::press_prompt_button(false);
    close_prompt();
    EXPECT_EQ(runs, 1) << "a hidden prompt runs nothing";
}

TEST_F(MenusTest, APromptOpenedByAnActionStaysShown) {
    VELKOR_TEST_IN_OWN_PROCESS();
    start_ui();
    // From a button's handler.
    open_choice_prompt("A", "", "Next", "No", [] { open_info_prompt("B", "", "OK", {}, ButtonStyle::Tertiary); }, {},
                       ButtonStyle::Success, ButtonStyle::Danger, 0);
    // The action opens B while A's press is still being handled. Hiding the overlay after the
    // action had run would take B down as well.
    click(get_prompt_view().confirm_button);
    EXPECT_TRUE(get_prompt_view().shown);
    EXPECT_EQ(get_prompt_view().header, "B");
    // From close_prompt.
    open_info_prompt("C", "", "OK", [] { open_notification("D", ""); }, ButtonStyle::Tertiary);
    // The same rule on the other path: close_prompt runs C's action, and the notification that
    // action opens must survive the close.
    close_prompt();
    EXPECT_TRUE(get_prompt_view().shown);
    EXPECT_EQ(get_prompt_view().header, "D");
}

TEST_F(MenusTest, ADisplacedActionMayOpenAndCloseAPromptWithoutWaiting) {
    VELKOR_TEST_IN_OWN_PROCESS();
    start_ui();
    int inner = 0;
    // This cancel calls back into the prompt code twice, to open and to close, while the open that
    // displaced it is still under way. Holding the prompt's lock across the action could block
    // here.
    open_choice_prompt("A", "", "Yes", "No", {}, [&] {
        open_info_prompt("From cancel", "", "OK", [&] { ++inner; }, ButtonStyle::Tertiary);
        close_prompt();
    }, ButtonStyle::Success, ButtonStyle::Danger, 0);
    // Shared with the thread, so the promise still exists if the wait below gives up and the test
    // returns while the thread is running.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    // The open runs on its own thread so that a deadlock ends as a timed-out wait with a message,
    // not as a test that hangs.
    std::thread opener([done] {
        open_notification("B", "");
        done->set_value();
    });
    if (finished.wait_for(velkor::test::hang_bound) != std::future_status::ready) {
        // A thread that is still joinable when destroyed ends the process through std::terminate,
        // and joining a stuck one would hang, so it is let go.
        opener.detach();
        FAIL() << "the open that displaced an action that opens a prompt did not return";
    }
    opener.join();
    // Closing the inner info prompt runs its action, so 1 shows that both nested calls took
    // effect.
    EXPECT_EQ(inner, 1);
    EXPECT_FALSE(get_prompt_view().shown) << "the displaced action's own close came last";
}

TEST_F(MenusTest, ReturnOnTheFocusedButtonRunsItsActionInAFrameWhileAnotherThreadOpensPrompts) {
    VELKOR_TEST_IN_OWN_PROCESS();
    start_ui();
    // Queues the events, then draws once, so they are handled the way a running game would handle
    // them: inside the draw hook.
    const auto frame = [](std::initializer_list<SDL_Event> events) {
        for (const SDL_Event& e : events) queue_event(e);
        draw_hook(nullptr, nullptr);
    };
    frame({});
    int discarded = 0;
    // Focus is on cancel, so Return has to press Discard without any navigation first.
    open_choice_prompt("Apply?", "", "Apply", "Discard", {}, [&] { ++discarded; }, ButtonStyle::Success,
                       ButtonStyle::Danger, 1);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_RETURN;
    key.key.keysym.sym = SDLK_RETURN;
    // Return is sent in two frames, yet the action may run just once over both: a press that finds
    // the prompt hidden must do nothing.
    frame({key});
    frame({key});
    EXPECT_EQ(discarded, 1);
    EXPECT_FALSE(get_prompt_view().shown);

    // Frames take the UI lock before the prompt's; a thread that opens prompts meanwhile takes
    // them in the same order.
    std::atomic<bool> stop{false};
    std::thread other([&] {
        for (int i = 0; i < 200 && !stop; ++i) {
            open_notification("Working", std::to_string(i));
            close_prompt();
        }
    });
    // Both sides make up to 200 rounds at the same time, which gives the two locks many chances to
    // meet. Taken in opposite orders they could block both threads, and the join would not return.
    for (int i = 0; i < 200; ++i) frame({});
    stop = true;
    other.join();
}

// The configuration modal.

TEST_F(MenusTest, MisuseThrowsTheFixedTexts) {
    VELKOR_TEST_IN_OWN_PROCESS();
    // SetUp has registered the tabs but nothing has finalized them, and that alone is enough for
    // init_modal to refuse.
    EXPECT_EQ(message_of([] { config::init_modal(); }),
              "Configurations have not been loaded. Call velkorui::config::finalize() first.");
    for (const auto& call : std::vector<std::function<void()>>{[] { config::get_modal_context_id(); },
                                                               [] { config::open_modal(); },
                                                               [] { config::get_modal(); }}) {
        EXPECT_EQ(message_of(call), "Config modal has not been initialized.");
    }
    // The graphics tab is registered by now, but without a modal select_tab throws all the same.
    // Once the modal exists, an unknown id is ignored instead, as the next test shows.
    EXPECT_EQ(message_of([] { config::select_tab("graphics"); }),
              "No tab with ID 'graphics' has been added to the config modal.");
    start_ui();
    // The init hook has already created the modal, so a second call must throw and not replace it.
    EXPECT_EQ(message_of([] { config::init_modal(); }), "Config modal has already been initialized.");
}

TEST_F(MenusTest, TabsFollowTheRegistryAndAnUnknownIdKeepsTheSelection) {
    VELKOR_TEST_IN_OWN_PROCESS();
    start_ui();
    TabbedModal* modal = config::get_modal();
    ASSERT_EQ(modal->get_tab_set()->get_tabs().size(), 4u);
    EXPECT_EQ(shown_tab(), "general");
    config::select_tab("sound");
    EXPECT_EQ(shown_tab(), "sound");
    config::select_tab("nothing");
    EXPECT_EQ(shown_tab(), "sound");
    // The body is the shown configuration's page after the next update.
    config::open_modal();
    const ContextId context = config::get_modal_context_id();
    // The update is made by hand, with no frame drawn, and the context is open only for as long as
    // it takes.
    context.open();
    context.process_updates();
    context.close();
    ASSERT_EQ(modal->get_body()->get_children().size(), 1u);
    auto* page = dynamic_cast<ConfigPageOptionsMenu*>(modal->get_body()->get_children()[0]);
    ASSERT_NE(page, nullptr);
    // Compares addresses: the page must edit the registered configuration itself, not a copy of
    // it.
    EXPECT_EQ(page->get_config(), &config::get_config("sound"));
}

TEST_F(MenusTest, ClosingWithUnappliedGraphicsAsksAndApplyOrDiscardCloses) {
    VELKOR_TEST_IN_OWN_PROCESS();
    start_ui();
    // Both answers run in one UI, so the second pass starts from what the first applied. If the
    // option starts at 0, the first pass stages 1 and Apply keeps it; the second stages 0 and
    // Discard leaves it at 1.
    for (const bool apply : {true, false}) {
        SCOPED_TRACE(apply ? "Apply" : "Discard");
        open_at("graphics");
        const nlohmann::json before = read("graphics.json");
        stage_graphics_change();
        // Taken while the change is still staged, because both answers clear it. Later it tells an
        // applied value from a discarded one.
        const auto staged = config::get_config("graphics").get_temp_option_value("ar_option");
        click(header_icon(1));
        const PromptView view = get_prompt_view();
        ASSERT_TRUE(view.shown);
        EXPECT_EQ(view.header, "Graphics options have unapplied changes.");
        EXPECT_EQ(view.text, "Would you like to apply or discard the changes?");
        EXPECT_EQ(view.confirm_label, "Apply");
        EXPECT_EQ(view.cancel_label, "Discard");
        EXPECT_EQ(view.confirm_style, ButtonStyle::Success);
        EXPECT_EQ(view.cancel_style, ButtonStyle::Danger);
        EXPECT_EQ(view.autofocus, view.cancel_button);
        // The close is held back while the question is open; the answer is what closes the modal.
        EXPECT_TRUE(config::get_modal()->is_modal_open());

        click(apply ? view.confirm_button : view.cancel_button);
        EXPECT_FALSE(config::get_modal()->is_modal_open());
        EXPECT_FALSE(get_prompt_view().shown);
        velkor::config::Config& graphics = config::get_config("graphics");
        // Holds for both answers: Apply turns the staged value into the current one, Discard drops
        // it.
        EXPECT_FALSE(graphics.has_unapplied_changes());
        if (apply) {
            EXPECT_EQ(graphics.get_option_value("ar_option"), staged);
            EXPECT_NE(read("graphics.json"), before);
        } else {
            EXPECT_NE(graphics.get_option_value("ar_option"), staged);
            EXPECT_EQ(read("graphics.json"), before);
        }
    }
}

TEST_F(MenusTest, SwitchingAwayFromUnappliedGraphicsKeepsTheTab) {
    VELKOR_TEST_IN_OWN_PROCESS();
    start_ui();
    open_at("graphics");
    stage_graphics_change();
    // With a change staged the switch is refused and the prompt opens in its place, so the
    // selection stays on graphics.
    config::get_modal()->set_selected_tab(tab_index("sound"));
    EXPECT_TRUE(get_prompt_view().shown);
    EXPECT_EQ(shown_tab(), "graphics");
    click(get_prompt_view().cancel_button);
    EXPECT_EQ(shown_tab(), "graphics") << "the user selects the other tab again";
    EXPECT_TRUE(config::get_modal()->is_modal_open());
    // The same call now goes through without asking, since Discard left nothing unapplied.
    config::get_modal()->set_selected_tab(tab_index("sound"));
    EXPECT_EQ(shown_tab(), "sound");
    EXPECT_FALSE(get_prompt_view().shown);
}

TEST_F(MenusTest, LeavingGeneralOrSoundWritesItsFileEveryTime) {
    VELKOR_TEST_IN_OWN_PROCESS();
    start_ui();
    for (const char* id : {"general", "sound"}) {
        const std::string file = std::string(id) + ".json";
        open_at(id);
        // No option is changed here, so the file must be written on leaving even with nothing new
        // to save. The second pass shows that this is not done just once.
        for (int pass = 0; pass < 2; ++pass) {
            remove(file);
            config::get_modal()->set_selected_tab(tab_index("controls"));
            EXPECT_TRUE(exists(file)) << file << " pass " << pass;
            config::get_modal()->set_selected_tab(tab_index(id));
        }
        // Closing the modal is the other way to leave a tab, and it has to write the file too.
        remove(file);
        click(header_icon(1));
        EXPECT_TRUE(exists(file)) << file << " on close";
        EXPECT_FALSE(config::get_modal()->is_modal_open());
    }
}

// Walks the whole tree, counting the element itself as well as its descendants. Types are compared
// by name, so a derived type that reports another name is not counted.
size_t count_of_type(Element* element, std::string_view type) {
    size_t count = element->get_type_name() == type ? 1 : 0;
    for (Element* child : element->get_children()) count += count_of_type(child, type);
    return count;
}

TEST_F(MenusTest, TheControlsTabShowsTheControlsPageAndWritesTheControlsFileWhenLeft) {
    VELKOR_TEST_IN_OWN_PROCESS();
    start_ui();
    open_at("controls");
    const ContextId modal = config::get_modal_context_id();
    const auto pages = [&] {
        draw_hook(nullptr, nullptr); // the body follows the selection at the next update
        modal.open();
        const size_t count = count_of_type(config::get_modal(), "ConfigPageControls");
        modal.close();
        return count;
    };
    EXPECT_EQ(pages(), 1u);
    // Deleted only after the page was counted, so the file found below was written by leaving the
    // tab.
    remove("controls.json");
    config::get_modal()->set_selected_tab(tab_index("sound"));
    // Zero means that the page is gone from the tree, not just hidden, since the count does not
    // look at visibility.
    EXPECT_EQ(pages(), 0u);
    EXPECT_TRUE(exists("controls.json"));
    config::get_modal()->set_selected_tab(tab_index("controls"));
    EXPECT_EQ(pages(), 1u);
}

TEST_F(MenusTest, ABindingChangedOnTheControlsTabIsInTheFileAfterQuitting) {
    VELKOR_TEST_IN_OWN_PROCESS();
    start_ui();
    open_at("controls");
    draw_hook(nullptr, nullptr);
    const int profile = velkorinput::get_sp_keyboard_profile_index();
    // A negative index would mean there is no keyboard profile to bind, and the calls below could
    // not use it.
    ASSERT_GE(profile, 0);
    const velkorinput::InputField rebound{uint32_t(velkorinput::InputType::Keyboard), SDL_SCANCODE_J};
    velkorinput::set_input_binding(profile, velkorinput::GameInput::A, 0, rebound);
    // Quits with the controls tab still selected and the modal open, so the save has to come from
    // the deinit hook.
    run_deinit_hook();
    // What the file holds comes back after the binding is changed in memory again.
    velkorinput::clear_input_bindings(profile, velkorinput::GameInput::A);
    // The binding was cleared just before, so finding it again proves that it came from the file.
    // The profile index is asked for anew after the load.
    ASSERT_TRUE(velkorinput::load_controls(config_.path() / "controls.json"));
    EXPECT_EQ(velkorinput::get_input_binding(velkorinput::get_sp_keyboard_profile_index(), velkorinput::GameInput::A, 0),
              rebound);
}

TEST_F(MenusTest, QuittingWithTheModalOpenSavesTheShownTabAndDropsStagedGraphics) {
    VELKOR_TEST_IN_OWN_PROCESS();
    start_ui();
    open_at("general");
    config::get_config("general").set_option_value("rumble_strength", 70.0);
    // The shown tab is general, yet the controls file must be back after quitting: it is saved
    // whichever tab is open.
    remove("controls.json");
    run_deinit_hook();
    EXPECT_EQ(read("general.json")["rumble_strength"], 70.0);
    EXPECT_TRUE(exists("controls.json"));

    // The UI starts a second time in the same process. The tabs registered in SetUp are still
    // there, so they are not created again.
    start_ui();
    open_at("graphics");
    const nlohmann::json before = read("graphics.json");
    stage_graphics_change();
    run_deinit_hook();
    // The configuration is still reachable after the UI is gone. Quitting asks nothing here: the
    // staged change is dropped and the file stays as it was.
    EXPECT_FALSE(config::get_config("graphics").has_unapplied_changes());
    EXPECT_EQ(read("graphics.json"), before);
}

TEST_F(MenusTest, TheQuitIconQuitsAtOnceBeforeAGameStarts) {
    VELKOR_TEST_IN_OWN_PROCESS();
    start_ui();
    config::open_modal();
    // The flag has to be clear beforehand, or the check after the click would prove nothing.
    ASSERT_FALSE(velkor::exit_requested());
    click(header_icon(0));
    EXPECT_TRUE(velkor::exit_requested());
    EXPECT_FALSE(get_prompt_view().shown);
}

TEST_F(MenusTest, TheQuitIconAsksOnceAGameStarted) {
    VELKOR_TEST_IN_OWN_PROCESS();
    start_ui();
    config::open_modal();
    // Starting a game is the one difference from the test above, and it turns the same click from
    // an immediate exit into a question.
    velkor::start_game("gvda", "");
    click(header_icon(0));
    // The click alone must not request the exit; at this point the prompt has been opened but not
    // answered.
    EXPECT_FALSE(velkor::exit_requested());
    EXPECT_EQ(get_prompt_view().header, "Are you sure you want to quit?");
}

} // namespace
} // namespace velkorui::test
