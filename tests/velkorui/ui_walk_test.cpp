// The interface walked as a user walks it: the program's launcher and settings tabs on the
// recording backend at 1280 x 720 (or another window size), driven only by window events through the frame hook (pointer
// moves and clicks at the elements' places, keys, controller buttons). Each test runs in a
// process of its own: the tab registry and the UI's input mode last for the process.
#include <gtest/gtest.h>

#include <docui/context.h>
#include <docui/controls.h>
#include <docui/element_document.h>

#include "core/ui_state.h"
#include "element_probe.h"
#include "eventually.h"
#include "menus/prompt_overlay.h"
#include "mod_test_support.h"
#include "own_process.h"
#include "ui_render_fake.h"
#include "ui_start_fixture.h"
#include "velkor/game.h"
#include "velkor/platform/safe_file.h"
#include "velkor/mods.h"
#include "velkorinput/bindings.h"
#include "velkorinput/controllers.h"
#include "velkorinput/players.h"
#include "velkorinput/profiles.h"
#include "velkorinput/scan.h"
#include "velkor/runtime.h"
#include "velkorui/config_options_menu.h"
#include "velkorui/config_tabs.h"
#include "velkorui/controls_page.h"
#include "velkorui/launcher.h"
#include "velkorui/menus.h"
#include "velkorui/mod_menu.h"
#include "velkorui/ui_docui.h"
#include "window_events.h"

#include "qeld/file_dialog.h"

#include <SDL2/SDL.h>

#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>

namespace velkorui::test {
namespace {

using namespace velkor::mods::test;

/// 1280 x 720 unless a test sets another size.
class WindowFramebuffer : public vlarn::RenderFramebuffer {
public:
    uint32_t getWidth() const override { return width; }
    uint32_t getHeight() const override { return height; }
    uint32_t width = 1280, height = 720;
};

struct Point {
    int x = 0, y = 0;
};

SDL_Event motion(Point p) { return velkorui::test::motion(p.x, p.y); }
SDL_Event mouse_button(Point p, bool down) { return velkorui::test::mouse_button(p.x, p.y, down); }

/// The centre of an element's border box as last laid out, in the window, transforms applied.
Point centre_of_rml(const docui::Element* rml) {
    const docui::Vector2f at = rml->GetAbsoluteOffset(docui::BoxArea::Border);
    const docui::Vector2f size = rml->GetBox().GetSize(docui::BoxArea::Border);
    const docui::Vector2f centre = rml->GetAccumulatedTransform().Apply({at.x + size.x / 2, at.y + size.y / 2});
    return {static_cast<int>(centre.x), static_cast<int>(centre.y)};
}
Point centre_of(const Element* element) { return centre_of_rml(element->get_rml_element()); }

struct Box {
    float left = 0, top = 0, right = 0, bottom = 0;
};
/// The element's border box as last laid out.
Box box_of(const Element* element) {
    const docui::Element* rml = element->get_rml_element();
    const docui::Vector2f at = rml->GetAbsoluteOffset(docui::BoxArea::Border);
    const docui::Vector2f size = rml->GetBox().GetSize(docui::BoxArea::Border);
    return {at.x, at.y, at.x + size.x, at.y + size.y};
}

/// What the user does while a message box is up: queued as the window would queue it.
std::vector<SDL_Event>& input_during_box() {
    static std::vector<SDL_Event> events;
    return events;
}
void record_and_click_during_box(const char* text) {
    record_message_box(text);
    for (const SDL_Event& e : input_during_box()) queue_event(e);
}
/// The same input, stamped as the window stamps it while the box is up, but handed over only
/// after the box returned: the pump was held meanwhile.
void record_and_stamp_input_during_box(const char* text) {
    record_message_box(text);
    for (SDL_Event& e : input_during_box()) e.common.timestamp = SDL_GetTicks();
}

/// What the element shows once its context's pending updates are applied.
std::string text_in(ContextId context, const Element* element) {
    const bool opened = context.open_if_not_open();
    const std::string text = shown_text(context, element);
    if (opened) context.close();
    return text;
}

/// The element docui has focused.
docui::Element* focused_rml() { return detail::ui_state()->rml_context->GetFocusElement(); }

/// The nearest ancestor that scrolls what it holds.
docui::Element* scroller_of(docui::Element* e) {
    for (docui::Element* a = e != nullptr ? e->GetParentNode() : nullptr; a != nullptr; a = a->GetParentNode()) {
        const docui::Style::Overflow overflow = a->GetComputedValues().overflow_y;
        if (overflow == docui::Style::Overflow::Auto || overflow == docui::Style::Overflow::Scroll) return a;
    }
    return nullptr;
}

/// Whether the element's border box lies inside what the boxes that clip it show.
testing::AssertionResult shown_whole(const docui::Element* e) {
    docui::Rectangle visible;
    if (!e->GetClippingRegion(visible)) return testing::AssertionSuccess();
    const docui::Vector2f at = e->GetAbsoluteOffset(docui::BoxArea::Border);
    const docui::Vector2f size = e->GetBox().GetSize(docui::BoxArea::Border);
    constexpr float slack = 0.5f;
    if (at.x >= visible.Left() - slack && at.y >= visible.Top() - slack && at.x + size.x <= visible.Right() + slack &&
        at.y + size.y <= visible.Bottom() + slack) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "the box " << at.y << ".." << at.y + size.y << " lies outside the shown "
                                       << visible.Top() << ".." << visible.Bottom();
}

class ui_walk : public ::testing::Test {
protected:
    void SetUp() override {
        if (!velkor::test::run_here_or_in_own_process()) return;
        before_start();
        programconfig::set_program_name("Gorvanda: Velkored");
        register_program_fonts();
        set_message_box_hook(&record_message_box);
        message_boxes().clear();
        velkor::mods::init_mod_paths();
        {
            std::lock_guard lock(velkor::mods::mod_context_mutex());
            velkor::mods::mod_context().register_game(test_game);
        }
        velkor::GameEntry entry;
        entry.internal_name = "WALKGAME";
        entry.display_name = "Walk Game";
        entry.game_id = "walk";
        entry.mod_game_id = test_game;
        velkor::register_game(entry);
        register_launcher_init_callback([](LauncherMenu* launcher) {
            add_default_game_options(
                launcher->init_game_options_menu("walk", test_game, "Walk Game", {}, GameOptionsMenuLayout::Center));
        });
        velkorinput::load_controls(config_.config() / "controls.json");
        // Player 1's pad: the south button accepts, the back button toggles the menu.
        const int pad = velkorinput::add_profile("walk", "Pad", velkorinput::InputDevice::Controller, true);
        for (size_t i = 0; i < velkorinput::num_game_inputs; ++i) {
            velkorinput::clear_input_bindings(pad, static_cast<velkorinput::GameInput>(i));
        }
        const auto digital = uint32_t(velkorinput::InputType::ControllerDigital);
        velkorinput::set_input_binding(pad, velkorinput::GameInput::ACCEPT_MENU, 0, {digital, SDL_CONTROLLER_BUTTON_A});
        velkorinput::set_input_binding(pad, velkorinput::GameInput::TOGGLE_MENU, 0,
                                       {digital, SDL_CONTROLLER_BUTTON_BACK});
        velkorinput::set_player_profile_index(0, pad, velkorinput::InputDevice::Controller);
        config::create_general_tab({true, true, true}, "General");
        config::create_controls_tab("Controls");
        velkor::config::Config& graphics = config::create_graphics_tab("Graphics");
        // The game's own options follow, as the program adds them: the page is taller than the window.
        const std::vector<velkor::config::ConfigOptionEnumOption> choices = {{0, "Original", "Original"},
                                                                             {1, "High", "High"}};
        for (const char* name : {"Input Lag", "Level of Detail", "Draw Distance", "Hi-res Font", "Copy Frames"}) {
            graphics.add_enum_option(name, name, std::string("About ") + name + ".", choices, 1);
        }
        config::create_sound_tab("Sound");
        config::create_mods_tab("Mods");
        assets_.add_assets(true);
        run_init_hook(&render_interface_, &device_);
        list_ = device_.createCommandQueue(vlarn::RenderCommandListType::DIRECT)->createCommandList();
        frame();
    }
    /// Runs before anything of the program starts, in the test's own process.
    virtual void before_start() {}
    void TearDown() override {
        if (detail::ui_state() != nullptr) run_deinit_hook();
        QELD::setFileDialogOverride(nullptr);
        register_launcher_init_callback(nullptr);
        set_message_box_hook(nullptr);
    }

    /// Queues the events and runs one frame of the frame hook, drawn.
    void frame(std::initializer_list<SDL_Event> events = {}) {
        for (const SDL_Event& e : events) queue_event(e);
        draw_hook(list_.get(), &framebuffer_);
        ++frames_drawn_;
    }
    /// A pointer move there, then a press and release in the next frame, as a hand does it.
    void click(Point p) {
        frame({motion(p)});
        frame({mouse_button(p, true), mouse_button(p, false)});
        frame();
    }
    void press_key(SDL_Scancode scancode, SDL_Keycode keycode) {
        frame({key(scancode, keycode)});
        frame();
    }
    static GameOption* launcher_option(const std::string& text) {
        for (GameOption* option : get_launcher_menu()->get_game_options_menu()->get_options()) {
            if (option->get_option_text() == text) return option;
        }
        ADD_FAILURE() << "no launcher option " << text;
        return nullptr;
    }
    static Element* launcher_focus() {
        const ContextId launcher = get_launcher_context_id();
        launcher.open();
        Element* focused = launcher.get_focused_element();
        launcher.close();
        return focused;
    }
    static bool modal_shown() { return is_context_shown(config::get_modal_context_id()); }
    /// The Mods page opened with no program on PATH, so "Open Mods Folder" has no file browser to
    /// open the folder with and shows its notice.
    ModMenu* mods_page_without_a_file_browser() {
        const fs::path no_programs = config_.root() / "no programs";
        fs::create_directories(no_programs);
        setenv("PATH", no_programs.c_str(), 1);
        click(centre_of(launcher_option("Mods")));
        return get_mod_menu();
    }
    /// "Load ROM" picks a file that is no ROM; while its error box is up the user clicks "Mods",
    /// which `during_box` hands over as the window would. Returns where "Mods" lies.
    Point click_mods_during_the_rom_error(message_box_hook_t during_box) {
        const fs::path missing = config_.root() / "no such rom.z64";
        QELD::setFileDialogOverride([missing](QELD::FileDialogKind) { return std::vector<fs::path>{missing}; });
        const Point mods = centre_of(launcher_option("Mods"));
        input_during_box() = {motion(mods), mouse_button(mods, true), mouse_button(mods, false)};
        set_message_box_hook(during_box);
        click(centre_of(launcher_option("Load ROM")));
        for (int i = 0; i < 60000 && message_boxes().empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            frame();
        }
        return mods;
    }
    /// Presses Down until the launcher's focus is on the option, then Return.
    void choose_launcher_option(const std::string& text) {
        for (int i = 0; i < 5 && launcher_focus() != launcher_option(text); ++i) press_key(SDL_SCANCODE_DOWN, SDLK_DOWN);
        ASSERT_EQ(launcher_focus(), launcher_option(text));
        press_key(SDL_SCANCODE_RETURN, SDLK_RETURN);
    }
    /// The page the modal's body shows.
    template <typename Page> static Page* shown_page() {
        const std::vector<Element*>& children = config::get_modal()->get_body()->get_children();
        return children.empty() ? nullptr : dynamic_cast<Page*>(children.front());
    }
    /// From the tab row, Down into the page's list, Down to its last element and Up back to its
    /// first: the focused element is shown whole at every step.
    void walk_the_list_down_and_back(size_t elements) {
        press_key(SDL_SCANCODE_DOWN, SDLK_DOWN);
        docui::Element* first = focused_rml();
        docui::Element* list = scroller_of(first);
        ASSERT_NE(list, nullptr) << "the first element of the page is in no list: " << first->GetId() << " "
                                 << first->GetTagName();
        ASSERT_GT(list->GetScrollHeight(), list->GetClientHeight() + 1) << "the list fits its box";
        EXPECT_TRUE(shown_whole(first));
        std::vector<docui::Element*> walked{first};
        for (int step = 1; step < 100; ++step) {
            press_key(SDL_SCANCODE_DOWN, SDLK_DOWN);
            docui::Element* now = focused_rml();
            if (now == walked.back() || !now->IsAncestorOrSelf(list)) break;
            EXPECT_TRUE(shown_whole(now)) << "Down, step " << step;
            walked.push_back(now);
        }
        ASSERT_EQ(walked.size(), elements) << "the walk took another way";
        if (focused_rml() != walked.back()) {
            press_key(SDL_SCANCODE_UP, SDLK_UP); // from below the list back to its last element
            ASSERT_EQ(focused_rml(), walked.back());
            EXPECT_TRUE(shown_whole(walked.back())) << "back from below the list";
        }
        for (size_t i = walked.size() - 1; i-- > 0;) {
            press_key(SDL_SCANCODE_UP, SDLK_UP);
            ASSERT_EQ(focused_rml(), walked[i]) << "Up, step " << walked.size() - 1 - i;
            EXPECT_TRUE(shown_whole(walked[i])) << "Up, step " << walked.size() - 1 - i;
        }
        // Up out of the list to the tab row, and Up again round to the bottom of the modal.
        press_key(SDL_SCANCODE_UP, SDLK_UP);
        press_key(SDL_SCANCODE_UP, SDLK_UP);
        if (focused_rml()->IsAncestorOrSelf(list)) {
            EXPECT_TRUE(shown_whole(focused_rml())) << "round from the top";
        }
    }
    /// Opens the settings at the graphics tab and edits an option there, not applied.
    velkor::config::Config& stage_a_graphics_change() {
        click(centre_of(launcher_option("Settings")));
        config::select_tab("graphics");
        frame();
        velkor::config::Config& graphics = config::get_config("graphics");
        graphics.set_option_value("ar_option", uint32_t(0));
        return graphics;
    }
    /// The modal header's icons: Quit, then close.
    static Element* close_icon() { return config::get_modal()->get_header()->right->get_children().at(1); }

    ConfigFolder config_;
    WorkingFolder assets_;
    FakeInterface render_interface_;
    RecordingDevice device_;
    WindowFramebuffer framebuffer_;
    /// Frames whose drawing ended, each of which the renderer presents next.
    static inline std::atomic<int> frames_drawn_{0};
    std::unique_ptr<vlarn::RenderCommandList> list_;
};

TEST_F(ui_walk, TheSettingsCloseOnTheirCloseKeyAfterAClickOnAnEmptySpot) {
    VELKOR_TEST_IN_OWN_PROCESS();
    // The keyboard's Escape and the pad's button bound to the menu, each in mouse mode.
    const std::vector<std::pair<const char*, SDL_Event>> closers = {
        {"Escape", key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)},
        {"pad back", pad_button(SDL_CONTROLLER_BUTTON_BACK, true)},
    };
    for (const auto& [name, closer] : closers) {
        click(centre_of(launcher_option("Settings")));
        ASSERT_TRUE(modal_shown()) << name;
        ASSERT_TRUE(is_mouse_active()) << name;
        click({900, 500}); // below the general tab's rows, beside its description
        ASSERT_TRUE(modal_shown()) << name;
        frame({closer});
        frame({pad_button(SDL_CONTROLLER_BUTTON_BACK, false)});
        EXPECT_FALSE(modal_shown()) << name;
        EXPECT_TRUE(is_context_shown(get_launcher_context_id())) << name;
    }
}

TEST_F(ui_walk, AClosedModalLeavesNoHoverLookOnTheOptionThatOpenedItOrOnItsCloseIcon) {
    VELKOR_TEST_IN_OWN_PROCESS();
    for (const char* name : {"Settings", "Controls", "Mods"}) {
        GameOption* option = launcher_option(name);
        click(centre_of(option));
        ASSERT_TRUE(modal_shown()) << name;
        ASSERT_FALSE(close_icon()->is_style_enabled("hover")) << name;
        click(centre_of(close_icon()));
        ASSERT_FALSE(modal_shown()) << name;
        EXPECT_FALSE(option->is_style_enabled("hover")) << name;
        EXPECT_FALSE(close_icon()->is_style_enabled("hover")) << name;
    }
    // The pointer where an option lies when the launcher comes back: that option is hovered.
    GameOption* exit = launcher_option("Exit");
    frame({motion(centre_of(exit))});
    ASSERT_TRUE(exit->is_style_enabled("hover"));
    hide_all_contexts();
    EXPECT_FALSE(exit->is_style_enabled("hover"));
    frame();
    EXPECT_TRUE(exit->is_style_enabled("hover")) << "the launcher is shown again under the pointer";
}

TEST_F(ui_walk, ClicksMadeWhileTheRomErrorBoxIsUpAreDropped) {
    VELKOR_TEST_IN_OWN_PROCESS();
    const Point mods = click_mods_during_the_rom_error(&record_and_click_during_box);
    ASSERT_EQ(message_boxes(), std::vector<std::string>{"Failed to open ROM file."});
    frame();
    frame();
    EXPECT_FALSE(modal_shown()) << "the click on Mods made during the box was replayed";
    // After the box, a click works as ever.
    click(mods);
    EXPECT_TRUE(modal_shown());
}

// Once the chooser has closed, a frame without it is drawn, and so presented, before the box
// about its file shows: the chooser's picture does not stay around the box.
TEST_F(ui_walk, AFrameIsDrawnAfterTheRomChooserClosedBeforeItsBoxShows) {
    VELKOR_TEST_IN_OWN_PROCESS();
    const fs::path not_a_rom = config_.root() / "notes.txt";
    std::ofstream(not_a_rom) << "not a ROM at all";
    std::atomic<int> asked{0};
    std::promise<void> close_chooser;
    std::shared_future<void> closed = close_chooser.get_future().share();
    QELD::setFileDialogOverride([&, closed](QELD::FileDialogKind) {
        if (++asked > 1) return std::vector<fs::path>{}; // the probe below: cancelled
        closed.wait();
        return std::vector<fs::path>{not_a_rom};
    });
    static std::atomic<int> box_after{-1};
    set_message_box_hook([](const char* text) {
        record_message_box(text);
        box_after = frames_drawn_.load();
    });
    click(centre_of(launcher_option("Load ROM")));
    ASSERT_TRUE(velkor::test::eventually([&] { return asked == 1; }));
    const int drawn = frames_drawn_;
    close_chooser.set_value();
    // One chooser at a time: a second one opens once the first one's answer is queued.
    ASSERT_TRUE(velkor::test::eventually([&] {
        if (asked == 1) open_file_dialog([](bool, const fs::path&) {});
        return asked >= 2;
    }));
    for (int i = 0; i < 10 && message_boxes().empty(); ++i) frame();
    ASSERT_EQ(message_boxes(), std::vector<std::string>{"This is not a valid ROM file."});
    EXPECT_GE(box_after, drawn + 1) << "no frame was drawn between the chooser's answer and the box";
}

TEST_F(ui_walk, ExitWithTheRomChooserOpenEndsTheChooser) {
    VELKOR_TEST_IN_OWN_PROCESS();
    // A chooser that stays up until it is ended: it writes its process id, then waits.
    const fs::path bin = config_.root() / "bin";
    const fs::path pid_file = config_.root() / "chooser.pid";
    fs::create_directories(bin);
    {
        std::ofstream script(bin / "zenity");
        script << "#!/bin/sh\necho $$ > '" << pid_file.string() << ".part' && mv '" << pid_file.string() << ".part' '"
               << pid_file.string() << "'\nexec sleep 600\n";
    }
    fs::permissions(bin / "zenity", fs::perms::owner_all);
    setenv("PATH", (bin.string() + ":" + std::getenv("PATH")).c_str(), 1);
    setenv("DISPLAY", ":91", 0);

    click(centre_of(launcher_option("Load ROM")));
    for (int i = 0; i < 60000 && !fs::exists(pid_file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    pid_t chooser = 0;
    std::ifstream(pid_file) >> chooser;
    ASSERT_GT(chooser, 0);
    click(centre_of(launcher_option("Exit")));
    run_deinit_hook(); // where every way of quitting ends
    siginfo_t info{};
    const bool running = waitid(P_PID, id_t(chooser), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
    EXPECT_FALSE(running) << "the chooser is still up after the program quit";
    if (running) kill(chooser, SIGKILL);
}

TEST_F(ui_walk, TheFirstReturnActsOnLoadRomThoughTheWindowOpenedUnderThePointer) {
    VELKOR_TEST_IN_OWN_PROCESS();
    std::atomic<int> asked{0};
    QELD::setFileDialogOverride([&asked](QELD::FileDialogKind) {
        ++asked;
        return std::vector<fs::path>{};
    });
    // The window's first reports of the pointer, which lies over "Controls": until it moves,
    // only the focused option looks selected.
    const Point controls = centre_of(launcher_option("Controls"));
    frame({motion(controls)});
    frame({motion(controls)});
    ASSERT_EQ(launcher_focus(), launcher_option("Load ROM"));
    EXPECT_FALSE(launcher_option("Controls")->is_style_enabled("hover")) << "hovered before the pointer moved";
    // A nudge is a move: the option under it is hovered, and the focus stays.
    frame({motion({controls.x + 3, controls.y + 2})});
    EXPECT_TRUE(launcher_option("Controls")->is_style_enabled("hover"));
    ASSERT_EQ(launcher_focus(), launcher_option("Load ROM"));
    press_key(SDL_SCANCODE_RETURN, SDLK_RETURN);
    for (int i = 0; i < 60000 && asked == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(asked, 1) << "the first Return opened the ROM chooser";
}

TEST_F(ui_walk, TheFocusedBindingOfTheControlsStaysInViewDownToTheLastAndBack) {
    VELKOR_TEST_IN_OWN_PROCESS();
    velkorinput::set_single_player_mode(true); // as the program plays: one list of bindings
    choose_launcher_option("Controls");
    ASSERT_TRUE(modal_shown());
    ASSERT_NE(shown_page<ConfigPageControls>(), nullptr);
    walk_the_list_down_and_back(24); // the 18 game inputs and the 6 of the menus
}

TEST_F(ui_walk, TheFocusedOptionOfTheGraphicsTabStaysInViewDownToTheLastAndBack) {
    VELKOR_TEST_IN_OWN_PROCESS();
    choose_launcher_option("Settings");
    ASSERT_TRUE(modal_shown());
    press_key(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
    press_key(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
    press_key(SDL_SCANCODE_RETURN, SDLK_RETURN);
    frame();
    ASSERT_EQ(config::get_modal()->get_selected_tab_id(), "graphics");
    ASSERT_NE(shown_page<ConfigPageOptionsMenu>(), nullptr);
    walk_the_list_down_and_back(11); // 12 rows, downsampling disabled at the Auto resolution
}

TEST_F(ui_walk, InputMadeWhileTheRomErrorBoxIsUpButHandedOverAfterItIsDropped) {
    VELKOR_TEST_IN_OWN_PROCESS();
    const Point mods = click_mods_during_the_rom_error(&record_and_stamp_input_during_box);
    ASSERT_EQ(message_boxes(), std::vector<std::string>{"Failed to open ROM file."});
    // The pump, held while the box was up, hands the click over now.
    for (const SDL_Event& e : input_during_box()) queue_event(e);
    frame();
    frame();
    EXPECT_FALSE(modal_shown()) << "the click on Mods made during the box acted after it";
    click(mods);
    EXPECT_TRUE(modal_shown()) << "a click after the box works as ever";
}

TEST_F(ui_walk, EscapeGivesTheFocusBackToTheLauncherOptionThatOpenedTheSettings) {
    VELKOR_TEST_IN_OWN_PROCESS();
    for (const char* name : {"Controls", "Settings", "Mods"}) {
        choose_launcher_option(name);
        ASSERT_TRUE(modal_shown()) << name;
        press_key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
        frame();
        ASSERT_FALSE(modal_shown()) << name;
        EXPECT_EQ(launcher_focus(), launcher_option(name)) << name;
    }
}

TEST_F(ui_walk, TheHelpTextOfAnOptionGoesWhenTheFocusMovesToTheTabRow) {
    VELKOR_TEST_IN_OWN_PROCESS();
    choose_launcher_option("Settings");
    auto* page = shown_page<ConfigPageOptionsMenu>();
    ASSERT_NE(page, nullptr);
    const auto help_text = [&] { return text_in(config::get_modal_context_id(), page->get_description_panel()); };
    press_key(SDL_SCANCODE_DOWN, SDLK_DOWN);
    ASSERT_FALSE(help_text().empty()) << "the first option's help";
    press_key(SDL_SCANCODE_UP, SDLK_UP);
    ASSERT_EQ(config::get_modal()->get_tab_set()->get_tabs().at(0)->get_rml_element(), focused_rml());
    EXPECT_EQ(help_text(), "") << "the help of a row the focus left";
}

TEST_F(ui_walk, TheHelpTextOfAMenuInputGoesWhenTheFocusLeavesTheBindings) {
    VELKOR_TEST_IN_OWN_PROCESS();
    velkorinput::set_single_player_mode(true);
    choose_launcher_option("Controls");
    auto* page = shown_page<ConfigPageControls>();
    ASSERT_NE(page, nullptr);
    const auto help_text = [&] { return text_in(config::get_modal_context_id(), page->description); };
    for (int i = 0; i < 24; ++i) press_key(SDL_SCANCODE_DOWN, SDLK_DOWN); // to "Tab Right (Menu)"
    ASSERT_FALSE(help_text().empty()) << "the last menu input's help";
    press_key(SDL_SCANCODE_DOWN, SDLK_DOWN); // to the footer
    EXPECT_EQ(help_text(), "") << "the help of a row the focus left";
}

TEST_F(ui_walk, QuitWithUnappliedGraphicsChangesAsksFirstAndApplyKeepsThem) {
    VELKOR_TEST_IN_OWN_PROCESS();
    velkor::config::Config& graphics = stage_a_graphics_change();
    ASSERT_TRUE(graphics.has_unapplied_changes());
    click(centre_of(config::get_modal()->get_header()->right->get_children().at(0))); // the Quit icon
    const detail::PromptView prompt = detail::get_prompt_view();
    ASSERT_TRUE(prompt.shown) << "quit without a word";
    EXPECT_EQ(prompt.header, "Graphics options have unapplied changes.");
    EXPECT_FALSE(velkor::exit_requested());
    click(centre_of(prompt.confirm_button)); // Apply
    frame();
    EXPECT_TRUE(velkor::exit_requested());
    EXPECT_FALSE(graphics.has_unapplied_changes());
    std::ifstream saved(config_.config() / "graphics.json");
    const nlohmann::json file = nlohmann::json::parse(saved, nullptr, false);
    EXPECT_EQ(file.value("ar_option", ""), "Original") << "the applied change is in the file";
}

TEST_F(ui_walk, ClosingTheWindowWithUnappliedGraphicsChangesAsksFirstAndDiscardDropsThem) {
    VELKOR_TEST_IN_OWN_PROCESS();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    velkor::config::Config& graphics = stage_a_graphics_change();
    // What the input layer asks when the user closes the window.
    ASSERT_TRUE(config::ask_before_closing_the_window()) << "closed without a word";
    frame();
    const detail::PromptView prompt = detail::get_prompt_view();
    ASSERT_TRUE(prompt.shown);
    EXPECT_EQ(prompt.header, "Graphics options have unapplied changes.");
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    click(centre_of(prompt.cancel_button)); // Discard
    EXPECT_FALSE(graphics.has_unapplied_changes());
    EXPECT_EQ(std::get<uint32_t>(graphics.get_temp_option_value("ar_option")), 1u) << "discarded";
    // The close goes on, and now nothing is asked.
    SDL_Event quit{};
    EXPECT_EQ(SDL_PeepEvents(&quit, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT), 1) << "the close did not go on";
    EXPECT_FALSE(config::ask_before_closing_the_window());
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(ui_walk, EscapeClosesTheNoticeAndAfterAClickTheFirstReturnPressesItsButton) {
    VELKOR_TEST_IN_OWN_PROCESS();
    ModMenu* menu = mods_page_without_a_file_browser();
    ASSERT_NE(menu, nullptr);
    for (const auto& [name, answer] : {std::pair{"Escape", key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)},
                                       std::pair{"Return", key(SDL_SCANCODE_RETURN, SDLK_RETURN)}}) {
        click(centre_of(menu->open_folder_button));
        ASSERT_TRUE(detail::get_prompt_view().shown) << name;
        ASSERT_EQ(detail::get_prompt_view().header, "Could not open the mods folder");
        ASSERT_TRUE(is_mouse_active());
        frame({answer});
        frame();
        EXPECT_FALSE(detail::get_prompt_view().shown) << name << " left the notice up";
        EXPECT_TRUE(modal_shown()) << name;
    }
}

// Opened by a click or by Return on the button, answered with Return or Escape: the focus goes
// back to "Open Mods Folder" every time, also when the notice shows at once, before the settings
// noted where their focus had gone.
TEST_F(ui_walk, AfterTheNoticeTheFocusIsBackOnTheButtonThatOpenedIt) {
    VELKOR_TEST_IN_OWN_PROCESS();
    ModMenu* menu = mods_page_without_a_file_browser();
    ASSERT_NE(menu, nullptr);
    docui::Element* button = menu->open_folder_button->get_rml_element();
    const std::pair<const char*, SDL_Event> answers[] = {{"Return", key(SDL_SCANCODE_RETURN, SDLK_RETURN)},
                                                         {"Escape", key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)}};
    for (bool by_key : {false, true}) {
        for (const auto& [name, answer] : answers) {
            const std::string way = std::string(by_key ? "Return on the button, " : "a click, ") + name;
            if (by_key) {
                ASSERT_EQ(focused_rml(), button) << way;
                press_key(SDL_SCANCODE_RETURN, SDLK_RETURN);
            } else {
                // The keys put the focus elsewhere first, where the settings note it.
                for (int i = 0; i < 5 && (focused_rml() == button || focused_rml() == nullptr); ++i)
                    press_key(SDL_SCANCODE_UP, SDLK_UP);
                ASSERT_NE(focused_rml(), button) << way;
                click(centre_of(menu->open_folder_button));
            }
            ASSERT_TRUE(detail::get_prompt_view().shown) << way;
            frame({answer});
            frame();
            ASSERT_FALSE(detail::get_prompt_view().shown) << way;
            EXPECT_EQ(focused_rml(), button) << way << ": the focus is on " << focused_rml()->GetId();
        }
    }
}

// "Install Mods" answered with a package that is no zip: once its error is closed, by Return or
// Escape, the focus is back on "Install Mods", whether a click or Return on it opened the chooser.
TEST_F(ui_walk, AfterTheInstallErrorTheFocusIsBackOnInstallMods) {
    VELKOR_TEST_IN_OWN_PROCESS();
    const fs::path broken = config_.root() / "picked" / "broken.nvm";
    write_file(broken, "not a zip");
    std::atomic<int> asked{0};
    QELD::setFileDialogOverride([broken, &asked](QELD::FileDialogKind) {
        ++asked;
        return std::vector<fs::path>{broken};
    });
    click(centre_of(launcher_option("Mods")));
    ModMenu* menu = get_mod_menu();
    ASSERT_NE(menu, nullptr);
    docui::Element* button = menu->install_button->get_rml_element();
    const std::pair<const char*, SDL_Event> answers[] = {{"Return", key(SDL_SCANCODE_RETURN, SDLK_RETURN)},
                                                         {"Escape", key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)}};
    for (bool by_key : {false, true}) {
        for (const auto& [name, answer] : answers) {
            const std::string way = std::string(by_key ? "Return on the button, " : "a click, ") + name;
            const int round = asked + 1;
            if (by_key) {
                for (int i = 0; i < 6 && focused_rml() != button; ++i) press_key(SDL_SCANCODE_DOWN, SDLK_DOWN);
                ASSERT_EQ(focused_rml(), button) << way;
                press_key(SDL_SCANCODE_RETURN, SDLK_RETURN);
            } else {
                click(centre_of(menu->install_button));
            }
            for (int i = 0; i < 60000 && !(asked == round && detail::get_prompt_view().shown); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                frame();
            }
            ASSERT_EQ(detail::get_prompt_view().header, "Error Installing Mods") << way;
            frame({answer});
            frame();
            ASSERT_FALSE(detail::get_prompt_view().shown) << way;
            EXPECT_TRUE(modal_shown()) << way;
            ASSERT_NE(focused_rml(), nullptr) << way << ": nothing has the focus";
            EXPECT_EQ(focused_rml(), button) << way << ": the focus is on " << focused_rml()->GetId();
        }
    }
}

/// The first text field in the tree below the element, or null.
docui::ElementFormControlInput* text_field_in(docui::Element* e) {
    if (auto* field = dynamic_cast<docui::ElementFormControlInput*>(e)) return field;
    for (int i = 0; i < e->GetNumChildren(); ++i) {
        if (docui::ElementFormControlInput* field = text_field_in(e->GetChild(i))) return field;
    }
    return nullptr;
}

SDL_Event typed(char c) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.text[0] = c;
    return e;
}

class ui_walk_text_field : public ui_walk {
protected:
    /// The configuration of a mod whose one option is the text "Player Name", opened from the Mods
    /// page; returns its field.
    docui::ElementFormControlInput* player_name_field() {
        nlohmann::json manifest = manifest_json("p");
        manifest["display_name"] = "Player";
        manifest["config_schema"] = {
            {"options", {{{"id", "player_name"}, {"name", "Player Name"}, {"type", "String"}, {"default", ""}}}}};
        write_zip(config_.mods() / "p.nvm", {{"mod.json", manifest.dump()}});
        velkor::mods::scan_mods();
        click(centre_of(launcher_option("Mods")));
        ModMenu* menu = get_mod_menu();
        if (menu == nullptr) return nullptr;
        click(centre_of(menu->details_panel->configure_button));
        return text_field_in(get_mod_config_modal()->get_body()->get_rml_element());
    }
    /// Each letter as the window reports it: the key, then the text it types.
    void type(const std::string& letters) {
        for (char c : letters) {
            const auto scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'a'));
            frame({key(scancode, SDLK_a + (c - 'a')), typed(c)});
        }
        frame();
    }
};

// "ab" typed after a click on the field, the pointer moved away below the modal, then "cd": the
// field still has the keyboard and holds all four letters.
TEST_F(ui_walk_text_field, APointerLeavingTheModalKeepsTheKeysInTheField) {
    VELKOR_TEST_IN_OWN_PROCESS();
    docui::ElementFormControlInput* field = player_name_field();
    ASSERT_NE(field, nullptr) << "no text field in the configuration";
    const Point on_field = centre_of_rml(field);
    click(on_field);
    ASSERT_EQ(focused_rml(), field);
    type("ab");
    const Point below = {on_field.x, static_cast<int>(framebuffer_.height) - 8};
    for (int y = on_field.y; y <= below.y; y += 40) frame({motion({on_field.x, y})});
    frame({motion(below)});
    frame();
    EXPECT_EQ(focused_rml(), field) << "the pointer took the field's focus";
    type("cd");
    EXPECT_EQ(field->GetValue(), "abcd");
    EXPECT_EQ(focused_rml(), field) << "the focus is on " << (focused_rml() ? focused_rml()->GetId() : "nothing");
}

// With the focus ring shown elsewhere by a key and the pointer resting on the field, a click on it,
// with no motion before, starts editing.
TEST_F(ui_walk_text_field, AClickWithoutMotionWhileTheFocusRingShowsStartsEditing) {
    VELKOR_TEST_IN_OWN_PROCESS();
    docui::ElementFormControlInput* field = player_name_field();
    ASSERT_NE(field, nullptr) << "no text field in the configuration";
    const Point on_field = centre_of_rml(field);
    frame({motion(on_field)});
    frame();
    // The configuration opens with Back focused; a key that moves nothing shows its ring.
    press_key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
    ASSERT_FALSE(is_mouse_active()) << "the key did not bring the focus ring";
    ASSERT_NE(focused_rml(), nullptr);
    ASSERT_NE(focused_rml(), field);
    frame({mouse_button(on_field, true), mouse_button(on_field, false)});
    frame();
    EXPECT_EQ(focused_rml(), field) << "the focus is on " << (focused_rml() ? focused_rml()->GetId() : "nothing");
    type("ef");
    EXPECT_EQ(field->GetValue(), "ef");
}

TEST_F(ui_walk, EscapeAtTheUnappliedChangesQuestionStaysWithTheChangeAndReturnAnswersAtOnce) {
    VELKOR_TEST_IN_OWN_PROCESS();
    velkor::config::Config& graphics = stage_a_graphics_change();
    Element* quit_icon = config::get_modal()->get_header()->right->get_children().at(0);
    click(centre_of(quit_icon));
    ASSERT_TRUE(detail::get_prompt_view().shown);
    press_key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    EXPECT_FALSE(detail::get_prompt_view().shown) << "Escape is a dead key";
    EXPECT_FALSE(velkor::exit_requested());
    EXPECT_TRUE(modal_shown());
    EXPECT_EQ(config::get_modal()->get_selected_tab_id(), "graphics");
    EXPECT_TRUE(graphics.has_unapplied_changes()) << "the change went";
    // The close icon asks the same; the first Return answers with the focused Discard.
    click(centre_of(close_icon()));
    ASSERT_TRUE(detail::get_prompt_view().shown);
    press_key(SDL_SCANCODE_RETURN, SDLK_RETURN);
    EXPECT_FALSE(detail::get_prompt_view().shown) << "the first Return only showed the focus";
    EXPECT_FALSE(graphics.has_unapplied_changes());
    EXPECT_EQ(std::get<uint32_t>(graphics.get_option_value("ar_option")), 1u) << "not discarded";
    EXPECT_FALSE(modal_shown());
}

TEST_F(ui_walk, ASecondCloseOfTheWindowDuringTheQuestionKeepsItUpAndTheChange) {
    VELKOR_TEST_IN_OWN_PROCESS();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    velkor::config::Config& graphics = stage_a_graphics_change();
    ASSERT_TRUE(config::ask_before_closing_the_window());
    frame();
    ASSERT_TRUE(detail::get_prompt_view().shown);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    EXPECT_TRUE(config::ask_before_closing_the_window()) << "the second close went on";
    frame();
    EXPECT_TRUE(detail::get_prompt_view().shown);
    EXPECT_TRUE(graphics.has_unapplied_changes()) << "the change was dropped without an answer";
    SDL_Event quit{};
    EXPECT_EQ(SDL_PeepEvents(&quit, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT), 0) << "the window closes";
    // Answered, the close goes on.
    frame();
    click(centre_of(detail::get_prompt_view().confirm_button)); // Apply
    EXPECT_FALSE(graphics.has_unapplied_changes());
    EXPECT_EQ(SDL_PeepEvents(&quit, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT), 1);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(ui_walk, EscapeAtTheQuitPromptOfARunningGameStaysInTheGame) {
    VELKOR_TEST_IN_OWN_PROCESS();
    velkor::start_game(test_game, "");
    hide_all_contexts();
    frame();
    open_quit_game_prompt();
    frame();
    ASSERT_TRUE(detail::get_prompt_view().shown);
    press_key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    EXPECT_FALSE(detail::get_prompt_view().shown);
    EXPECT_FALSE(velkor::exit_requested());
    EXPECT_FALSE(modal_shown()) << "the Escape that answered the prompt opened the settings too";
}

TEST_F(ui_walk, ADraggedModStaysSelectedWhenInstallModsIsPressedAfterTheDrag) {
    VELKOR_TEST_IN_OWN_PROCESS();
    for (const auto& [id, name] : {std::pair{"a", "Alpha"}, std::pair{"b", "Beta"}, std::pair{"c", "Gamma"}}) {
        nlohmann::json manifest = manifest_json(id);
        manifest["display_name"] = name;
        write_zip(config_.mods() / (std::string(id) + ".nvm"), {{"mod.json", manifest.dump()}});
    }
    velkor::mods::scan_mods();
    // The chooser picks a new copy of "c": the install asks before it overwrites.
    const fs::path again = config_.root() / "picked" / "c.nvm";
    write_zip(again, {{"mod.json", manifest_json("c").dump()}});
    QELD::setFileDialogOverride([again](QELD::FileDialogKind) { return std::vector<fs::path>{again}; });
    click(centre_of(launcher_option("Mods")));
    ModMenu* menu = get_mod_menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->entry_buttons.size(), 3u);
    // "Alpha" dragged by hand below "Beta".
    const Point from = centre_of(menu->entry_buttons[0]);
    const Point below = centre_of(menu->entry_buttons[1]);
    const int step = (below.y - from.y) / 4;
    frame({motion(from)});
    frame({mouse_button(from, true)});
    for (int i = 1; i <= 5; ++i) frame({motion({from.x, from.y + i * step})});
    frame({mouse_button({from.x, from.y + 5 * step}, false)});
    frame();
    ASSERT_EQ(velkor::mods::get_mod_details(test_game).at(1).mod_id, "a") << "the drag did not reorder";
    ASSERT_EQ(menu->mod_details.at(menu->selected_index).mod_id, "a");
    click(centre_of(menu->install_button));
    for (int i = 0; i < 60000 && !detail::get_prompt_view().shown; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        frame();
    }
    ASSERT_EQ(detail::get_prompt_view().header, "Overwrite Mods?");
    ASSERT_GE(menu->selected_index, 0);
    EXPECT_EQ(menu->mod_details.at(menu->selected_index).mod_id, "a") << "the selection moved to another mod";
    EXPECT_EQ(text_in(config::get_modal_context_id(), menu->details_panel->name_label), "Alpha");
}

/// The text of the element's first text node as laid out, its lines run together.
std::string laid_out_text(const Element* element) {
    std::string text;
    const docui::Element* rml = element->get_rml_element();
    for (int i = 0; i < rml->GetNumChildren(); ++i) {
        if (const auto* node = dynamic_cast<const docui::ElementText*>(rml->GetChild(i))) {
            for (const docui::TextFragment& fragment : node->GetFragments()) text += fragment.text + "|";
        }
    }
    return text;
}

TEST_F(ui_walk, ALongWordAndALongNameStayInsideTheModsPage) {
    VELKOR_TEST_IN_OWN_PROCESS();
    nlohmann::json manifest = manifest_json("long");
    manifest["display_name"] = "A Mod Whose Display Name Runs On Far Beyond Its Entry Box";
    manifest["short_description"] = "Short words.";
    manifest["description"] = "It begins well, then " + std::string(120, 'w') + " and ends.";
    write_zip(config_.mods() / "long.nvm", {{"mod.json", manifest.dump()}});
    write_zip(config_.mods() / "plain.nvm", {{"mod.json", manifest_json("plain").dump()}});
    velkor::mods::scan_mods();
    click(centre_of(launcher_option("Mods")));
    frame();
    ModMenu* menu = get_mod_menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->mod_details.at(menu->selected_index).mod_id, "long");

    // The list keeps its third of the row and the details their two thirds, inside the modal.
    const Box modal = box_of(config::get_modal()->get_modal_element());
    const Box body = box_of(menu->body);
    const Box list = box_of(menu->list_column);
    const Box details = box_of(menu->details_panel);
    const float third = (body.right - body.left) / 3;
    EXPECT_NEAR(list.right - list.left, third, 1.0f);
    EXPECT_NEAR(details.right - details.left, 2 * third, 1.0f);
    for (const Element* inside : {static_cast<const Element*>(menu->details_panel->name_label),
                                  static_cast<const Element*>(menu->details_panel->authors_label),
                                  static_cast<const Element*>(menu->details_panel->description_label),
                                  static_cast<const Element*>(menu->details_panel->configure_button)}) {
        EXPECT_LE(box_of(inside).right, details.right + 0.5f) << "past the panel's edge";
    }
    EXPECT_LE(details.right, modal.right + 0.5f);
    EXPECT_NE(laid_out_text(menu->details_panel->description_label).find(std::string(20, 'w') + "|"),
              std::string::npos)
        << "the long word is not broken: " << laid_out_text(menu->details_panel->description_label);

    // The entry's name takes one line and ends with an ellipsis; its description is in view.
    const ModEntryView* entry = menu->entry_buttons.at(0)->view;
    const std::string name = laid_out_text(entry->name_label);
    EXPECT_EQ(std::count(name.begin(), name.end(), '|'), 1) << name;
    EXPECT_NE(name.find("\u2026|"), std::string::npos) << name;
    EXPECT_LE(box_of(entry->name_label).right, box_of(entry).right + 0.5f);
    EXPECT_LT(box_of(entry->description_label).bottom, box_of(entry->text_body).bottom + 0.5f)
        << "the short description is hidden below the name";
}

TEST_F(ui_walk, AfterAWheelScrollTheControlsRowUnderThePointerIsTheHoveredOne) {
    VELKOR_TEST_IN_OWN_PROCESS();
    velkorinput::set_single_player_mode(true);
    click(centre_of(launcher_option("Controls")));
    auto* page = shown_page<ConfigPageControls>();
    ASSERT_NE(page, nullptr);
    frame();
    const Point at = centre_of(page->rows.at(2));
    frame({motion({at.x + 3, at.y})});
    ASSERT_TRUE(page->rows[2]->is_style_enabled("cont_opt_active"));
    frame({wheel(true)});
    frame();
    const auto under_pointer = [&]() -> GameInputRow* {
        for (GameInputRow* row : page->rows) {
            const Box b = box_of(row);
            if (at.y >= b.top && at.y < b.bottom) return row;
        }
        return nullptr;
    };
    GameInputRow* now = under_pointer();
    ASSERT_NE(now, nullptr);
    ASSERT_NE(now, page->rows[2]) << "the wheel did not scroll the list";
    EXPECT_FALSE(page->rows[2]->is_style_enabled("cont_opt_active")) << "the row that moved away keeps its hover look";
    EXPECT_TRUE(now->is_style_enabled("cont_opt_active"));
}

TEST_F(ui_walk, AModDroppedOnTheLauncherIsListedAtOnceAndSelected) {
    VELKOR_TEST_IN_OWN_PROCESS();
    const auto dropped = [&](const std::string& id, const std::string& version) {
        nlohmann::json manifest = manifest_json(id);
        manifest["display_name"] = id == "walk_test_mod" ? "Walk Test Mod" : "Other Mod";
        manifest["version"] = version;
        const fs::path file = config_.root() / "downloads" / (id + ".nvm");
        write_zip(file, {{"mod.json", manifest.dump()}});
        return file;
    };
    const auto selected = [](const ModMenu* menu) {
        const bool valid = menu->selected_index >= 0 && size_t(menu->selected_index) < menu->mod_details.size();
        return valid ? menu->mod_details[size_t(menu->selected_index)].mod_id : std::string("none");
    };
    ASSERT_TRUE(listing(config_.mods()).empty());
    // As the window hands a drop over: between two frames, the settings not yet open.
    drop_files({dropped("walk_test_mod", "1.0.0")});
    frame();
    frame();
    ModMenu* menu = get_mod_menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->mod_details.size(), 1u) << "the dropped mod is not listed";
    EXPECT_EQ(selected(menu), "walk_test_mod");
    EXPECT_EQ(text_in(config::get_modal_context_id(), menu->details_panel->name_label), "Walk Test Mod");

    drop_files({dropped("other_mod", "1.0.0")});
    frame();
    frame();
    menu = get_mod_menu();
    ASSERT_EQ(menu->mod_details.size(), 2u);
    EXPECT_EQ(selected(menu), "other_mod");

    // A new version of the first: the question names the installed mod, and once overwritten it
    // is selected where it stands in the list.
    drop_files({dropped("walk_test_mod", "1.1.0")});
    const detail::PromptView prompt = detail::get_prompt_view();
    ASSERT_EQ(prompt.header, "Overwrite Mods?");
    EXPECT_EQ(prompt.text, "Walk Test Mod (1.0.0 -> 1.1.0)");
    frame(); // laid out
    click(centre_of(prompt.confirm_button));
    frame();
    menu = get_mod_menu();
    ASSERT_EQ(menu->mod_details.size(), 2u);
    ASSERT_NE(menu->mod_details.front().mod_id, "walk_test_mod") << "the case shows no selection of a later entry";
    EXPECT_EQ(selected(menu), "walk_test_mod");
    EXPECT_EQ(text_in(config::get_modal_context_id(), menu->details_panel->version_label), "1.1.0");
}

TEST_F(ui_walk, WithNoControllerConnectedTheControllerViewSaysSoAndCapturesNothing) {
    VELKOR_TEST_IN_OWN_PROCESS();
    velkorinput::set_single_player_mode(true);
    ASSERT_TRUE(velkorinput::snapshot_connected_controllers().empty());
    click(centre_of(launcher_option("Controls")));
    auto* page = shown_page<ConfigPageControls>();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->current_input_type(), 0) << "the page opens on the controller view";
    frame();
    ASSERT_NE(page->no_controller_label, nullptr);
    EXPECT_EQ(text_in(config::get_modal_context_id(), page->no_controller_label), "No controller connected");
    EXPECT_NE(page->no_controller_label->get_display(), Display::None);
    BindingButton* binding = page->rows.at(0)->binding_buttons.at(0);
    click(centre_of(binding));
    EXPECT_FALSE(velkorinput::is_scanning_binding()) << "a capture waits for a controller that is not there";
    EXPECT_FALSE(binding->is_recording());
    // The keyboard view needs no controller: no notice, and a click captures a key.
    click(centre_of(page->device_toggle));
    ASSERT_EQ(page->current_input_type(), 1);
    EXPECT_EQ(page->no_controller_label->get_display(), Display::None);
    click(centre_of(binding));
    EXPECT_TRUE(velkorinput::is_scanning_binding());
    velkorinput::cancel_binding_scan();
}

TEST_F(ui_walk, TheKeyboardFooterNamesTheApplyKeyWhereAPageHasChangesToApply) {
    VELKOR_TEST_IN_OWN_PROCESS();
    velkorinput::set_single_player_mode(true);
    choose_launcher_option("Settings");
    const auto footer_text = [] {
        std::string text;
        const ContextId modal = config::get_modal_context_id();
        modal.open();
        modal.process_updates();
        for (Element* prompt : config::get_modal()->get_footer()->get_children()) {
            for (Element* label : prompt->get_children()) text += shown_text(modal, label) + " ";
        }
        modal.close();
        return text;
    };
    EXPECT_EQ(footer_text().find("Apply"), std::string::npos) << footer_text();
    config::select_tab("graphics");
    frame();
    EXPECT_NE(footer_text().find("Close: "), std::string::npos) << footer_text();
    EXPECT_NE(footer_text().find("Apply: "), std::string::npos) << footer_text();
    // The key applies the page's staged change.
    velkor::config::Config& graphics = config::get_config("graphics");
    graphics.set_option_value("ar_option", uint32_t(0));
    press_key(SDL_SCANCODE_DOWN, SDLK_DOWN);
    press_key(SDL_SCANCODE_F, SDLK_f);
    EXPECT_FALSE(graphics.has_unapplied_changes());
    config::select_tab("sound");
    frame();
    EXPECT_EQ(footer_text().find("Apply"), std::string::npos) << "the graphics page's prompt stayed: " << footer_text();
}

/// Settings files that cannot be read when the program starts: three of the program's and one
/// of a mod whose long id makes a path wider than the prompt.
class ui_walk_unreadable_settings : public ui_walk {
protected:
    void before_start() override {
        write_file(config_.config() / "general.json", "{ \"rumble_strength\": 80,");
        write_file(config_.config() / "controls.json", "[1, 2");
        write_file(config_.config() / "graphics.json", "{ \"res_option\": ");
        const fs::path mod_config = config_.config() / "mod_config" / (std::string(90, 'm') + ".json");
        write_file(mod_config, "{");
        velkor::keep_unreadable_file(mod_config, "Config file");
    }
};

TEST_F(ui_walk_unreadable_settings, ThePromptAtStartNamesEachResetFileAndWhereItsTextWasKept) {
    VELKOR_TEST_IN_OWN_PROCESS();
    frame();
    const detail::PromptView prompt = detail::get_prompt_view();
    ASSERT_TRUE(prompt.shown) << "the reset files were not told of";
    for (const char* file : {"general.json", "controls.json"}) {
        const fs::path kept = config_.config() / (std::string(file) + ".invalid");
        EXPECT_TRUE(fs::exists(kept)) << kept;
        EXPECT_NE(prompt.text.find((config_.config() / file).string()), std::string::npos) << prompt.text;
        EXPECT_NE(prompt.text.find(kept.string()), std::string::npos) << prompt.text;
    }
    EXPECT_TRUE(prompt.cancel_shown);
    EXPECT_FALSE(prompt.confirm_shown);
    // Told once.
    click(centre_of(prompt.cancel_button));
    frame();
    EXPECT_FALSE(detail::get_prompt_view().shown);
}

TEST_F(ui_walk_unreadable_settings, TheResetPromptKeepsEachFileOnItsLinesInsideItsBoxWithNoLauncherBehind) {
    VELKOR_TEST_IN_OWN_PROCESS();
    for (const auto& [width, height] : {std::pair{1600u, 1200u}, std::pair{1280u, 720u}, std::pair{800u, 600u}}) {
        framebuffer_.width = width;
        framebuffer_.height = height;
        frame();
        frame();
        const detail::PromptView prompt = detail::get_prompt_view();
        ASSERT_TRUE(prompt.shown);
        EXPECT_FALSE(is_context_shown(get_launcher_context_id())) << width << ": the launcher shows through";
        // Each file begins a line, and no line reaches past the text's box.
        const docui::Element* text = prompt.text_label->get_rml_element();
        const Box inside = box_of(prompt.text_label);
        int entries = 0;
        std::vector<std::string> lines;
        for (int i = 0; i < text->GetNumChildren(); ++i) {
            const auto* node = dynamic_cast<const docui::ElementText*>(text->GetChild(i));
            if (node == nullptr) continue;
            const float left = node->GetAbsoluteOffset(docui::BoxArea::Border).x;
            for (const docui::TextFragment& fragment : node->GetFragments()) {
                lines.push_back(fragment.text);
                if (fragment.text.rfind("\u2022", 0) == 0) ++entries;
                EXPECT_LE(left + fragment.position.x + fragment.width, inside.right + 0.5f)
                    << width << ": " << fragment.text;
            }
        }
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "These files could not be read:") << width;
        EXPECT_EQ(entries, 4) << width << ": the files run together";
        // The box and its button stay in the window; the text scrolls only in a box as tall as the window.
        const Box button = box_of(prompt.cancel_button);
        EXPECT_GE(button.top, 0.0f) << width;
        EXPECT_LE(button.bottom, static_cast<float>(height)) << width;
        const docui::Element* box = text->GetParentNode();
        if (box->GetOffsetHeight() < static_cast<float>(height) - 1) {
            EXPECT_LE(text->GetScrollHeight(), text->GetClientHeight() + 0.5f) << width << ": lines are hidden";
            EXPECT_FLOAT_EQ(text->GetClientWidth(), text->GetOffsetWidth()) << width << ": a scrollbar took room";
        }
    }
    click(centre_of(detail::get_prompt_view().cancel_button));
    frame();
    EXPECT_FALSE(detail::get_prompt_view().shown);
    EXPECT_TRUE(is_context_shown(get_launcher_context_id())) << "the launcher is back";
}

} // namespace
} // namespace velkorui::test
