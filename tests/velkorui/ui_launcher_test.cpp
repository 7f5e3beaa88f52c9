// The launcher and the game-mode menu on the recording backend, with the real mod system and ROM
// check in a temporary config folder.
#include <gtest/gtest.h>

#include <docui/element_document.h>
#include <xxhash.h>

#include "core/ui_state.h"
#include "eventually.h"
#include "mod_test_support.h"
#include "own_process.h"
#include "qeld/file_dialog.h"
#include "ui_render_fake.h"
#include "ui_start_fixture.h"
#include "velkor/game.h"
#include "velkor/mods.h"
#include "velkor/rom.h"
#include "velkor/platform/safe_file.h"
#include "velkor/runtime.h"
#include "velkorui/config_tabs.h"
#include "velkorui/launcher.h"
#include "velkorui/menus.h"
#include "window_events.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>

namespace velkorui::test {
namespace {

using namespace velkor::mods::test;

/// A big-endian image: the header word, the internal name at 0x20, noise.
std::string make_rom(const std::string& name) {
    // The image is 64 KiB and depends on the name alone. The name must fit the 20 bytes from 0x20
    // to 0x33, because the copy below does not cut it and a longer one would run into the noise.
    std::string rom(64 * 1024, '\0');
    // The fixed seed gives the same noise on each call, so the images for "LAUNCHERGAME" and
    // "ANOTHERGAME" differ only inside the name field, which is enough to change the hash.
    std::mt19937 rng(7);
    for (char& c : rom) c = static_cast<char>(rng());
    const char header[] = {'\x80', '\x37', '\x12', '\x40'};
    std::copy(std::begin(header), std::end(header), rom.begin());
    // The name field is padded with spaces: "LAUNCHERGAME" takes 12 bytes and leaves 8 blanks.
    std::fill(rom.begin() + 0x20, rom.begin() + 0x34, ' ');
    std::copy(name.begin(), name.end(), rom.begin() + 0x20);
    return rom;
}

// Builds a mod archive in memory from the shared test manifest. An empty display_name leaves the
// manifest's own value in place. The thumbnail need not decode, since the tests look only at image
// names.
std::string mod_package(const std::string& id, bool custom_gamemode, const std::string& display_name = "") {
    nlohmann::json manifest = manifest_json(id);
    manifest["custom_gamemode"] = custom_gamemode;
    if (!display_name.empty()) manifest["display_name"] = display_name;
    return zip_text({{"mod.json", manifest.dump()}, {"thumb.png", "not really a png"}});
}

// Passed to init_game_options_menu as the game's thumbnail. The mode tests expect its image name,
// "?/game/<game id>/thumb", and do not look at the bytes.
const uint8_t kGameThumbnail[] = {1, 2, 3, 4};

/// The text under a docui element, as drawn.
std::string text_of(const docui::Element* element) {
    // Walks the tree depth first and joins the text nodes in document order, so a label split over
    // several nodes still compares as one string. An element without text gives "".
    if (element->IsTextNode()) return static_cast<const docui::ElementText*>(element)->GetText();
    std::string text;
    for (int i = 0; i < element->GetNumChildren(); ++i) text += text_of(element->GetChild(i));
    return text;
}

// Sets up one game per test and leaves the UI off, so that a test can swap callbacks, create tabs
// or write mods before it calls start_ui(). Clicks are sent straight to elements, while keys go
// through the event queue and a drawn frame.
class ui_launcher : public ::testing::Test {
protected:
    // Counts the fixtures built in this process, from 1. Together with the test's name it keeps
    // game ids distinct even when a test is repeated in the same process.
    static int next_game_number() {
        static int games = 0;
        return ++games;
    }

    void SetUp() override {
        programconfig::set_program_name("Gorvanda: Velkored");
        register_program_fonts();
        // Messages are collected in a list instead of being shown. The list lives outside the
        // fixture, so it is emptied before the test starts.
        set_message_box_hook(&record_message_box);
        message_boxes().clear();
        velkor::mods::init_mod_paths();
        // A game of each run of a test: the valid-ROM set only grows.
        good_rom_ = make_rom("LAUNCHERGAME");
        velkor::GameEntry entry;
        // The hash covers the whole image, so a file with a proper header but another name is
        // still the wrong game.
        entry.rom_hash = XXH3_64bits(good_rom_.data(), good_rom_.size());
        entry.internal_name = "LAUNCHERGAME";
        entry.display_name = "Launcher Game";
        // The game id is new for each test, but the mod game id is the shared test_game, which is
        // what get_game_mod_id() is compared with.
        entry.game_id = game_id_;
        entry.mod_game_id = test_game;
        velkor::register_game(entry);
        // The callback runs when the UI starts, so a test that wants another menu must replace it
        // before start_ui(). It captures this and therefore has to be unregistered in TearDown.
        register_launcher_init_callback([this](LauncherMenu* launcher) {
            add_default_game_options(launcher->init_game_options_menu(game_id_, test_game, "Launcher Game",
                                                                      kGameThumbnail,
                                                                      GameOptionsMenuLayout::Center));
        });
        assets_.add_assets(true);
    }
    void TearDown() override {
        // A test may end before start_ui(), and then there is no UI state to take down. The hook
        // runs here, and not after the members are gone, because the UI was given pointers to
        // render_interface_ and device_.
        if (detail::ui_state() != nullptr) run_deinit_hook();
        // The override and the callbacks may capture locals of the finished test or the fixture
        // itself, so none of them may stay registered for the next test.
        QELD::setFileDialogOverride(nullptr);
        register_launcher_init_callback(nullptr);
        register_launcher_update_callback(nullptr);
        set_message_box_hook(nullptr);
    }
    // Draws one frame after the init hook, so the launcher is laid out on return. That frame
    // counts as an update: a test that then calls frame() once sees two update callbacks.
    void start_ui() {
        run_init_hook(&render_interface_, &device_);
        frame();
    }
    // Queues the events first, so the draw that follows handles them and their effect can be
    // checked as soon as this returns.
    static void frame(std::initializer_list<SDL_Event> events = {}) {
        for (const SDL_Event& e : events) queue_event(e);
        draw_hook(nullptr, nullptr);
    }
    static LauncherMenu* launcher() { return get_launcher_menu(); }
    static GameOptionsMenu* options() { return launcher()->get_game_options_menu(); }
    // at() throws on a missing index, so a menu that is too short fails the test instead of
    // reading past the list.
    static GameOption* option(size_t i) { return options()->get_options().at(i); }
    /// Runs the event in the launcher's context, as docui would.
    static void send(Element* element, const Event& event) {
        // The context is open only around the dispatch. Handlers run inside this call, so direct
        // effects, such as a started game, show at once; a file dialog's answer needs further
        // frames, see until().
        const ContextId context = get_launcher_context_id();
        context.open();
        element->dispatch_event(event);
        context.close();
    }
    // The position does not matter, because the event goes to the element itself and no hit test
    // picks the target.
    static void click(Element* element) { send(element, {EventType::Click, EventClick{0, 0}}); }
    static Element* focused() {
        const ContextId context = get_launcher_context_id();
        context.open();
        Element* element = context.get_focused_element();
        context.close();
        return element;
    }
    /// Frames until the dialog's answer has run; false when it never does.
    static bool until(const std::function<bool()>& done) {
        // The condition is tested before each frame, so no further frame is drawn once it holds.
        // Drawing is part of the wait: the file chooser works on its own thread, and its answer
        // takes effect in a later frame.
        return velkor::test::eventually([&] {
            if (done()) return true;
            frame();
            return false;
        });
    }
    void scan() const {
        // Keeps what the scan prints out of the test log. GoogleTest allows one stdout capture at
        // a time, so scan() must not be called while a test captures stdout itself.
        testing::internal::CaptureStdout();
        velkor::mods::scan_mods();
        testing::internal::GetCapturedStdout();
    }

    ConfigFolder config_;
    // The current test info exists while a fixture is being built, so it can be read in this
    // initialiser. The result looks like "launcher.ACancelledDialogChangesNothing.1".
    std::string game_id_ = std::string("launcher.") + testing::UnitTest::GetInstance()->current_test_info()->name() +
                           "." + std::to_string(next_game_number());
    std::string good_rom_;
    WorkingFolder assets_;
    FakeInterface render_interface_;
    RecordingDevice device_;
};

TEST_F(ui_launcher, ShowsTheNameTheFiveOptionsAndTheVersion) {
    start_ui();
    ASSERT_NE(launcher(), nullptr);
    EXPECT_TRUE(is_context_shown(get_launcher_context_id()));
    EXPECT_EQ(text_of(launcher()->get_title_label()->get_rml_element()), "Gorvanda: Velkored");
    EXPECT_EQ(text_of(launcher()->get_version_label()->get_rml_element()), launcher_version_text());
    EXPECT_EQ(launcher_version_text(), "v" + velkor::get_project_version().to_string());
    std::vector<std::string> texts;
    for (GameOption* o : options()->get_options()) texts.push_back(o->get_option_text());
    // The other tests address the options by this order: 0 loads or starts, 1 is Controls, 2
    // Settings, 3 Mods and 4 Exit.
    EXPECT_EQ(texts, (std::vector<std::string>{"Load ROM", "Controls", "Settings", "Mods", "Exit"}));
    EXPECT_EQ(options()->get_start_option(), option(0));
    EXPECT_EQ(get_launcher_context_id().get_autofocus_element(), option(0));
    EXPECT_EQ(get_game_mod_id(), test_game);
}

TEST_F(ui_launcher, WithoutAnInitCallbackTheFirstRegisteredGameGetsTheDefaultOptions) {
    register_launcher_init_callback(nullptr);
    start_ui();
    // Games registered by earlier tests stay in the process's registry, so the first entry need
    // not be this test's game. The expected values are therefore read from the registry and not
    // from game_id_.
    const velkor::GameEntry first = velkor::get_registered_games().front();
    ASSERT_NE(options(), nullptr);
    EXPECT_EQ(options()->get_game_id(), first.game_id);
    EXPECT_EQ(options()->get_mod_game_id(), first.mod_game_id);
    EXPECT_EQ(options()->get_options().size(), 5u);
    EXPECT_EQ(get_game_mod_id(), first.mod_game_id);
}

TEST_F(ui_launcher, InitRunsOnceAndTheUpdateCallbackEveryFrameWhileShown) {
    // A started game stays started for the process.
    VELKOR_TEST_IN_OWN_PROCESS();
    int inits = 0;
    std::vector<LauncherMenu*> updates;
    register_launcher_init_callback([&](LauncherMenu* menu) {
        ++inits;
        add_default_game_options(menu->init_game_options_menu(game_id_, test_game, "Launcher Game", {},
                                                              GameOptionsMenuLayout::Left));
    });
    register_launcher_update_callback([&](LauncherMenu* menu) {
        // The launcher's context is open for the callback.
        EXPECT_EQ(get_current_context(), get_launcher_context_id());
        updates.push_back(menu);
    });
    start_ui();
    frame();
    EXPECT_EQ(inits, 1);
    // One update comes from the frame inside start_ui() and one from the frame after it.
    EXPECT_EQ(updates, (std::vector<LauncherMenu*>{launcher(), launcher()}));
    hide_all_contexts();
    velkor::start_game(game_id_, "");
    frame();
    EXPECT_EQ(updates.size(), 2u) << "not while hidden";
}

TEST_F(ui_launcher, ARebuiltOptionsMenuReplacesTheOldOne) {
    start_ui();
    docui::Element* old_rml = options()->get_rml_element();
    // The parent is fetched before the rebuild, because old_rml may not be used once its menu has
    // been replaced.
    docui::Element* area = old_rml->GetParentNode();
    const ContextId context = get_launcher_context_id();
    context.open();
    launcher()->init_game_options_menu(game_id_, test_game, "Launcher Game", {}, GameOptionsMenuLayout::Right);
    context.close();
    EXPECT_EQ(area->GetNumChildren(), 1) << "the old menu is no longer drawn";
    EXPECT_EQ(area->GetChild(0), options()->get_rml_element());
}

TEST_F(ui_launcher, ARejectedRomShowsItsMessageAndAGoodOneTurnsTheOptionToStartGame) {
    start_ui();
    const fs::path picked = config_.root() / "picked file.rom";
    // The same path is returned for each click; the test changes the file's content in between.
    QELD::setFileDialogOverride([&](QELD::FileDialogKind) { return std::vector<fs::path>{picked}; });
    std::string random64(64, '\0');
    std::mt19937 rng(3);
    // Setting the lowest bit leaves no zero byte, and the first byte is then set to 0x12, so the
    // file cannot start with 0x80 as make_rom's images do. Its 64 bytes reach past the name field,
    // so it is refused for its content and not for being empty.
    for (char& c : random64) c = static_cast<char>(rng() | 1);
    random64[0] = 0x12;
    struct Case {
        std::string content;
        std::string message;
    };
    // Each case gets one step further: no bytes at all, bytes without a ROM header, then a
    // well-formed image whose hash belongs to no registered entry of this game.
    const Case cases[] = {
        {"", "This ROM file is empty."},
        {random64, "This is not a valid ROM file."},
        {make_rom("ANOTHERGAME"), "This ROM is not the correct game."},
    };
    GameOption* start = option(0);
    for (const Case& c : cases) {
        write_file(picked, c.content);
        message_boxes().clear();
        click(start);
        ASSERT_TRUE(until([] { return !message_boxes().empty(); })) << c.message;
        EXPECT_EQ(message_boxes(), std::vector<std::string>{c.message});
        EXPECT_EQ(start->get_option_text(), "Load ROM");
        EXPECT_FALSE(velkor::is_rom_valid(game_id_));
    }
    // The right ROM on a full disk: the box names the write's error.
    const fs::path stored = velkor::stored_rom_path(game_id_);
    // Writes to /dev/full fail with "no space left" on Linux. Linking the temporary path to it
    // makes storing fail after the ROM itself has passed the check.
    fs::create_symlink("/dev/full", velkor::path_with_suffix(stored, ".temp"));
    write_file(picked, good_rom_);
    message_boxes().clear();
    click(start);
    ASSERT_TRUE(until([] { return !message_boxes().empty(); }));
    EXPECT_EQ(message_boxes(),
              std::vector<std::string>{"The ROM could not be stored as \"" + stored.string() + "\": the disk is full."});
    // A matching ROM counts as valid only once it has been stored.
    EXPECT_FALSE(velkor::is_rom_valid(game_id_));
    message_boxes().clear();
    // The same file is picked again and the test has not removed the link itself, so success here
    // shows that a failed store does not block the next attempt.
    click(start);
    // Success shows no message box, so the wait watches the option's text instead.
    ASSERT_TRUE(until([&] { return start->get_option_text() == "Start Game"; }));
    EXPECT_TRUE(message_boxes().empty());
    EXPECT_TRUE(velkor::is_rom_valid(game_id_));
    EXPECT_TRUE(fs::exists(velkor::stored_rom_path(game_id_)));
    frame();
    EXPECT_EQ(start, options()->get_start_option()) << "the same option, not a rebuilt menu";
    EXPECT_EQ(text_of(start->get_rml_element()), "Start Game");
    EXPECT_FALSE(velkor::is_game_started());
}

TEST_F(ui_launcher, ACancelledDialogChangesNothing) {
    start_ui();
    // Set on the chooser's thread.
    std::atomic<bool> asked{false};
    // An empty list is how the chooser reports a cancelled dialog.
    QELD::setFileDialogOverride([&](QELD::FileDialogKind) {
        asked = true;
        return std::vector<fs::path>{};
    });
    click(option(0));
    ASSERT_TRUE(until([&] { return asked.load(); }));
    // The flag is set before the chooser has returned its answer. The pause lets the answer arrive
    // and the next frame handle it; without them the checks could pass before the cancellation had
    // been processed.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    frame();
    EXPECT_EQ(option(0)->get_option_text(), "Load ROM");
    EXPECT_TRUE(message_boxes().empty());
}

TEST_F(ui_launcher, ControlsSettingsAndModsOpenTheModalAtTheirTab) {
    // The tabs have to exist before the options are clicked, since each click selects one of them
    // by its id.
    config::create_general_tab({true, true, true}, "General");
    config::create_controls_tab("Controls");
    config::create_mods_tab("Mods");
    start_ui();
    struct Case {
        size_t option;
        std::string tab;
    };
    for (const Case& c : {Case{1, "controls"}, Case{2, "general"}, Case{3, "mods"}}) {
        // Clearing the id makes the check below prove that the click set it again. The launcher is
        // shown anew because the previous round ended with all contexts hidden.
        update_game_mod_id("");
        show_context(get_launcher_context_id());
        click(option(c.option));
        ASSERT_NE(config::get_modal(), nullptr);
        EXPECT_EQ(config::get_modal()->get_selected_tab_id(), c.tab);
        EXPECT_FALSE(is_context_shown(get_launcher_context_id()));
        EXPECT_TRUE(is_context_shown(config::get_modal_context_id()));
        EXPECT_EQ(get_game_mod_id(), test_game);
        hide_all_contexts();
    }
}

TEST_F(ui_launcher, DownPastExitWrapsToTheFirstOption) {
    start_ui();
    frame({key(SDL_SCANCODE_A, SDLK_a)}); // key input focuses the start option
    ASSERT_EQ(focused(), option(0));
    // Four presses lead from option 0 to option 4, Exit; the fifth, after the loop, must wrap
    // round to 0.
    for (size_t i = 1; i < 5; ++i) {
        frame({key(SDL_SCANCODE_DOWN, SDLK_DOWN)});
        ASSERT_EQ(focused(), option(i)) << i;
    }
    frame({key(SDL_SCANCODE_DOWN, SDLK_DOWN)});
    EXPECT_EQ(focused(), option(0));
}

TEST_F(ui_launcher, ADisabledOptionTakesNoClickAndNoFocus) {
    int presses = 0;
    register_launcher_init_callback([&](LauncherMenu* menu) {
        // The default options are left out, so "Counted" is the only entry and has index 0.
        GameOptionsMenu* m =
            menu->init_game_options_menu(game_id_, test_game, "Launcher Game", {}, GameOptionsMenuLayout::Center);
        m->add_option("Counted", [&] { ++presses; });
    });
    start_ui();
    GameOption* counted = option(0);
    click(counted);
    EXPECT_EQ(presses, 1);
    const ContextId context = get_launcher_context_id();
    context.open();
    counted->set_enabled(false);
    context.close();
    // The click is dispatched to the option directly, so it is the option itself that must ignore
    // it while disabled.
    click(counted);
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(counted->is_style_enabled("disabled"));
    context.open();
    EXPECT_FALSE(counted->focus());
    context.close();
}

// Adds a valid ROM, so that the first option starts the game or, with an enabled custom mode,
// opens the mode list.
class ui_launcher_modes : public ui_launcher {
protected:
    void SetUp() override {
        // The base set-up registers the game whose ROM is then marked valid. Both happen before
        // start_ui(), so the option reads "Start Game" from the first frame.
        ui_launcher::SetUp();
        velkor::mark_rom_valid(game_id_);
    }
    /// Mods "alpha" and "beta" with game modes, "gamma" without; beta disabled.
    void write_mods() {
        // The display name holds a tag and an entity, so a label that parsed it as markup would
        // show a different text.
        write_file(config_.mods() / "alpha.nvm", mod_package("alpha", true, "Alpha <b>&amp;</b>"));
        write_file(config_.mods() / "beta.nvm", mod_package("beta", true));
        write_file(config_.mods() / "gamma.nvm", mod_package("gamma", false));
        // The packages must be on disk and scanned before their ids can be enabled.
        scan();
        velkor::mods::enable_mod("alpha", true);
        velkor::mods::enable_mod("beta", false);
        velkor::mods::enable_mod("gamma", true);
    }
    static void set_latest(const std::string& mode) {
        // The mod context is shared state, so its mutex is held while the mode is changed.
        std::lock_guard lock(velkor::mods::mod_context_mutex());
        velkor::mods::mod_context().set_latest_game_mode(mode);
    }
    static GameModeMenu* mode_menu() { return launcher()->get_game_mode_menu(); }
    static std::vector<std::string> listed_modes() {
        std::vector<std::string> modes;
        // The base game is listed too, with the empty mode id.
        for (GameModeOption* o : mode_menu()->get_options()) modes.push_back(o->get_mode_id());
        return modes;
    }
    /// Start Game, then the two updates that build and reveal the list.
    void open_modes() {
        // Needs at least one enabled mod with a custom mode; otherwise this click starts the game
        // at once and there is no list to build.
        click(option(0));
        frame();
        frame();
    }
};

TEST_F(ui_launcher_modes, StartGameWithoutCustomModesStartsTheBaseGameAndHidesEverything) {
    // A started game stays started for the process.
    VELKOR_TEST_IN_OWN_PROCESS();
    write_file(config_.mods() / "gamma.nvm", mod_package("gamma", false));
    scan();
    // The mod is enabled but has no game mode of its own, so it must not bring up the mode list.
    velkor::mods::enable_mod("gamma", true);
    start_ui();
    ASSERT_EQ(option(0)->get_option_text(), "Start Game");
    // A leftover mode is planted so that the empty result below shows that starting the base game
    // resets it.
    set_latest("stale");
    click(option(0));
    EXPECT_TRUE(velkor::is_game_started());
    EXPECT_EQ(velkor::mods::get_latest_game_mode(), "");
    EXPECT_FALSE(is_context_shown(get_launcher_context_id()));
    EXPECT_EQ(mode_menu(), nullptr);
}

TEST_F(ui_launcher_modes, EnabledCustomModesAreListedAndTheLatestIsFocused) {
    write_mods();
    set_latest("alpha");
    start_ui();
    open_modes();
    EXPECT_FALSE(velkor::is_game_started());
    ASSERT_NE(mode_menu(), nullptr);
    EXPECT_EQ(options()->get_display(), Display::None);
    // "beta" is missing because it is disabled, "gamma" because it has no custom mode.
    EXPECT_EQ(listed_modes(), (std::vector<std::string>{"", "alpha"}));
    // The name is text, never markup.
    EXPECT_EQ(text_of(mode_menu()->get_options()[1]->get_name_label()->get_rml_element()), "Alpha <b>&amp;</b>");
    EXPECT_EQ(text_of(mode_menu()->get_options()[0]->get_name_label()->get_rml_element()), "Launcher Game");
    EXPECT_EQ(focused(), mode_menu()->get_options()[1]);
    EXPECT_EQ(mode_menu()->get_image_names(),
              (std::set<std::string>{"?/game/" + game_id_ + "/thumb", "?/mods/alpha/thumb"}));
}

TEST_F(ui_launcher_modes, TheBaseGameIsFocusedWhenTheLatestModeIsGoneOrEmpty) {
    write_mods();
    start_ui();
    // "beta" is installed but disabled, "removed" was never installed, and "" is the base game
    // itself. All three must lead to entry 0.
    for (const std::string latest : {"beta", "removed", ""}) {
        set_latest(latest);
        open_modes();
        EXPECT_EQ(focused(), mode_menu()->get_options()[0]) << latest;
        const ContextId context = get_launcher_context_id();
        context.open();
        // Closing the list brings back the options, so the next round can press Start Game again
        // with another latest mode.
        launcher()->close_game_mode_menu();
        context.close();
    }
}

TEST_F(ui_launcher_modes, GoBackBackAndToggleReturnToTheOptionsAndReleaseTheThumbnails) {
    write_mods();
    start_ui();
    // The ways look up mode_menu() when they run and not when the array is built, since no mode
    // menu exists before the first open_modes().
    const std::function<void()> ways[] = {
        [] { click(mode_menu()->get_back_button()); },
        [] { send(mode_menu(), {EventType::MenuAction, EventMenuAction{MenuAction::Back}}); },
        [] { send(mode_menu(), {EventType::MenuAction, EventMenuAction{MenuAction::Toggle}}); },
    };
    for (size_t i = 0; i < std::size(ways); ++i) {
        open_modes();
        ASSERT_FALSE(mode_menu()->get_image_names().empty());
        ways[i]();
        EXPECT_EQ(mode_menu()->get_display(), Display::None) << i;
        EXPECT_NE(options()->get_display(), Display::None) << i;
        EXPECT_EQ(focused(), options()->get_start_option()) << i;
        // The names must be gone after each way out, so that reopening the list does not pile up
        // thumbnails.
        EXPECT_TRUE(mode_menu()->get_image_names().empty()) << i;
    }
    // Other actions do nothing.
    open_modes();
    send(mode_menu(), {EventType::MenuAction, EventMenuAction{MenuAction::Accept}});
    EXPECT_NE(mode_menu()->get_display(), Display::None);
}

TEST_F(ui_launcher_modes, ReopeningRebuildsFromTheCurrentModState) {
    write_mods();
    start_ui();
    open_modes();
    ASSERT_EQ(listed_modes(), (std::vector<std::string>{"", "alpha"}));
    click(mode_menu()->get_back_button());
    // The mod is enabled while the list is closed, without a rescan; the new entry must come from
    // reading the mod state on opening.
    velkor::mods::enable_mod("beta", true);
    open_modes();
    EXPECT_EQ(listed_modes(), (std::vector<std::string>{"", "alpha", "beta"}));
}

TEST_F(ui_launcher_modes, ChoosingTheBaseGameStartsItWithTheEmptyMode) {
    // A started game stays started for the process.
    VELKOR_TEST_IN_OWN_PROCESS();
    write_mods();
    // With "alpha" as the latest mode, the empty mode below can only come from choosing entry 0.
    set_latest("alpha");
    start_ui();
    open_modes();
    click(mode_menu()->get_options()[0]);
    EXPECT_TRUE(velkor::is_game_started());
    EXPECT_EQ(velkor::mods::get_latest_game_mode(), "");
}

TEST_F(ui_launcher_modes, ChoosingAModStartsTheGameInItsMode) {
    // A started game stays started for the process.
    VELKOR_TEST_IN_OWN_PROCESS();
    write_mods();
    start_ui();
    open_modes();
    // Entry 1 is "alpha", since the base game takes entry 0 and "beta" is disabled.
    click(mode_menu()->get_options()[1]);
    EXPECT_TRUE(velkor::is_game_started());
    EXPECT_EQ(velkor::mods::get_latest_game_mode(), "alpha");
    EXPECT_FALSE(is_context_shown(get_launcher_context_id()));
    // Starting a game must release the thumbnails just as going back does.
    EXPECT_TRUE(mode_menu()->get_image_names().empty());
}

} // namespace
} // namespace velkorui::test
