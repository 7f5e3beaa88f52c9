/*
 * Exercises the configuration tabs from their JSON files through to the settings that consumers
 * read. A typical test writes files into a temporary folder, creates the tabs, calls finalize() to
 * load them, and then compares the getters, the saved files and the record held by the renderer.
 * Files have to be written before finalize(), which may run only once per process. Changes to the
 * graphics tab are staged until save_config(), while those to the general and sound tabs take
 * effect at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "ostrakern/renderer_context.h"
#include "own_process.h"
#include "temp_folder.h"
#include "velkor/game.h"
#include "velkorui/menus.h"

namespace fs = std::filesystem;
using velkor::config::ConfigValueVariant;
using velkor::config::OptionChangeContext;
namespace cfg = velkorui::config;

namespace {

// The tab registry lasts for the process, so each test runs in a process of its own.
class ConfigTabs : public testing::Test {
protected:
    // The path has to be set before finalize() loads the tabs, so that they read and write in this
    // test's own folder.
    void SetUp() override { velkor::set_config_path(dir); }

    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a later load can open it. Existing content is replaced.
    void write(const std::string& file, const std::string& text) { std::ofstream(dir / file) << text; }
    // A missing or malformed file makes parse throw, which fails the calling test instead of
    // yielding an empty object.
    nlohmann::json read(const std::string& file) {
        std::ifstream in(dir / file);
        return nlohmann::json::parse(in);
    }
    // Creates the tabs without loading them, which leaves finalize() to the test. The order of the
    // calls is the order that get_created_tabs() reports, and the three flags switch on the
    // optional general options.
    static void make_all_tabs() {
        cfg::create_general_tab({true, true, true}, "General");
        cfg::create_controls_tab("Controls");
        cfg::create_graphics_tab("Graphics");
        cfg::create_sound_tab("Sound");
        cfg::create_mods_tab("Mods");
    }

    // Has to be declared before dir: members are initialised in declaration order, and dir is
    // bound to this object's path.
    velkor::test::TempFolder folder{"config_tabs"};
    const fs::path& dir = folder.path();
};

// Turns the outcome of a call into text, so that a missing exception shows up as a readable
// mismatch. Only std::runtime_error is caught; another exception type escapes and fails the test.
std::string message_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no exception)";
}

} // namespace

TEST_F(ConfigTabs, FreshStartWritesEveryDefaultAndSendsTheGraphicsRecordOnce) {
    VELKOR_TEST_IN_OWN_PROCESS();
    make_all_tabs();
    EXPECT_EQ(cfg::get_created_tabs(), (std::vector<std::string>{"general", "controls", "graphics", "sound", "mods"}));
    // The folder holds no files at this point, so the values checked below are the defaults, and
    // the files read back were written by this call.
    cfg::finalize();

    EXPECT_EQ(cfg::get_rumble_strength(), 25.0);
    EXPECT_EQ(cfg::get_mouse_sensitivity(), 0.0);
    EXPECT_EQ(cfg::get_joystick_deadzone(), 5.0);
    EXPECT_TRUE(cfg::get_background_input_mode());
    EXPECT_FALSE(cfg::get_debug_mode_enabled());
    EXPECT_EQ(cfg::get_main_volume(), 100.0);

    // Whole documents are compared, so an extra or missing key fails as well, while key order does
    // not matter.
    EXPECT_EQ(read("general.json"),
              nlohmann::json::parse(R"({"debug_mode":false,"rumble_strength":25.0,"gyro_sensitivity":25.0,
                                        "mouse_sensitivity":0.0,"joystick_deadzone":5.0,
                                        "background_input_mode":"On"})"));
    EXPECT_EQ(read("sound.json"), nlohmann::json::parse(R"({"main_volume":100.0})"));
    EXPECT_EQ(read("graphics.json"),
              nlohmann::json::parse(R"({"developer_mode":false,"res_option":"Auto","ds_option":0,"ar_option":"Expand",
                                        "wm_option":"Windowed","rr_option":"Display","rr_manual_value":60.0,
                                        "msaa_option":"MSAA2X","hr_option":"Clamp16x9","api_option":"Auto",
                                        "hpfb_option":"Off"})"));
    // The record carries the same settings as numbers: the file's "Auto" resolution arrives as 2,
    // "Expand" as 1, and the rate 60.0 as the integer 60.
    const ostrakern::renderer::GraphicsConfig sent = ostrakern::renderer::get_graphics_config();
    EXPECT_EQ(sent.res_option, 2);
    EXPECT_EQ(sent.ds_option, 0);
    EXPECT_EQ(sent.ar_option, 1);
    EXPECT_EQ(sent.wm_option, 0);
    EXPECT_EQ(sent.rr_option, 1);
    EXPECT_EQ(sent.rr_manual_value, 60);
    EXPECT_EQ(sent.msaa_option, 1);
    EXPECT_EQ(sent.hr_option, 1);
    EXPECT_EQ(sent.api_option, 0);
    EXPECT_EQ(sent.hpfb_option, 2);
    // At Auto resolution downsampling is off and says why, from the first start on.
    velkor::config::Config& graphics = cfg::get_config("graphics");
    const size_t downsampling = graphics.get_config_schema().options_by_id.at("ds_option");
    EXPECT_TRUE(graphics.is_option_disabled(downsampling));
    EXPECT_EQ(graphics.get_option_note(downsampling), "Downsampling is not available at auto resolution");

    // A second call throws instead of loading again, which is one reason why a process can serve
    // only one test.
    EXPECT_EQ(message_of(cfg::finalize), "Configurations have already been loaded.");
}

TEST_F(ConfigTabs, GettersBeforeTheirTabIsMadeSayWhichCallIsMissing) {
    VELKOR_TEST_IN_OWN_PROCESS();
    const std::string general = "General config has not been created yet. Call create_general_tab() first.";
    const std::string graphics = "Graphics config has not been created yet. Call create_graphics_tab() first.";
    const std::string sound = "sound config has not been created yet. Call create_sound_tab() first.";
    // No tab exists in this process, so each call has to throw. The texts are compared exactly,
    // including the lower-case "sound" that sets its message apart from the other two.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[] { cfg::get_rumble_strength(); }, general},
        {[] { cfg::has_mouse_sensitivity(); }, general},
        {[] { cfg::get_joystick_deadzone(); }, general},
        {[] { cfg::apply_graphics_config(); }, graphics},
        {[] { cfg::toggle_fullscreen(); }, graphics},
        {[] { cfg::set_detected_refresh_rate(144); }, graphics},
        {[] { cfg::get_main_volume(); }, sound},
        {[] { cfg::get_config("nope"); }, "Could not find config with ID 'nope'."},
    };
    for (const auto& [call, text] : cases) {
        EXPECT_EQ(message_of(call), text);
    }
}

TEST_F(ConfigTabs, HandEditedNumbersReachTheConsumersWithinRange) {
    VELKOR_TEST_IN_OWN_PROCESS();
    // Two of these values lie outside their ranges: 250 is read back as 100 and a deadzone of 100
    // as 99, the highest value there. The sensitivity of 30 is in range and passes unchanged, and
    // the volume of -5 below becomes 0.
    write("general.json", R"({"rumble_strength": 250, "joystick_deadzone": 100, "mouse_sensitivity": 30})");
    write("sound.json", R"({"main_volume": -5})");
    make_all_tabs();
    cfg::finalize();
    EXPECT_EQ(cfg::get_rumble_strength(), 100.0);
    EXPECT_EQ(cfg::get_joystick_deadzone(), 99.0);
    EXPECT_EQ(cfg::get_mouse_sensitivity(), 30.0);
    EXPECT_EQ(cfg::get_main_volume(), 0.0);
}

TEST_F(ConfigTabs, OptionalGeneralOptionsFollowTheirFlags) {
    VELKOR_TEST_IN_OWN_PROCESS();
    velkor::config::Config& general = cfg::create_general_tab({false, false, false}, "General");
    // With the tab created, a left-out option is answered with false. Before the tab exists the
    // same kind of question throws, as the getter test shows.
    EXPECT_FALSE(cfg::has_rumble_strength());
    EXPECT_FALSE(cfg::has_mouse_sensitivity());
    std::vector<std::string> ids;
    // The schema is complete as soon as the tab is created, so no finalize() is needed to list it.
    // The ids left are those that do not depend on a flag.
    for (const auto& option : general.get_config_schema().options) ids.push_back(option.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"debug_mode", "joystick_deadzone", "background_input_mode"}));
}

TEST_F(ConfigTabs, DownsamplingIsStoredAsANumberAndItsNoteFollowsStagedValues) {
    VELKOR_TEST_IN_OWN_PROCESS();
    // The factor 2 is stored as a plain number, unlike the resolution, which is stored by name.
    // The rate 59.5 reaches the renderer as 59, since the fraction is dropped.
    write("graphics.json", R"({"res_option": "Original", "ds_option": 2, "rr_manual_value": 59.5})");
    make_all_tabs();
    cfg::finalize();
    velkor::config::Config& graphics = cfg::get_config("graphics");
    EXPECT_EQ(graphics.get_option_value("ds_option"), ConfigValueVariant(uint32_t(2)));
    EXPECT_EQ(ostrakern::renderer::get_graphics_config().ds_option, 2);
    EXPECT_EQ(ostrakern::renderer::get_graphics_config().rr_manual_value, 59);
    const size_t ds = graphics.get_config_schema().options_by_id.at("ds_option");
    // The note multiplies the base height by the factor: 240 times 2 gives 480p here, and 240
    // times 4 gives the 960p below.
    EXPECT_EQ(graphics.get_option_note(ds), "Rendered in 480p and scaled to 240p");

    graphics.set_option_value("ds_option", uint32_t(4));
    EXPECT_EQ(graphics.get_option_note(ds), "Rendered in 960p and scaled to 240p");
    EXPECT_EQ(ostrakern::renderer::get_graphics_config().ds_option, 2) << "staged values are not sent";

    // Auto resolution disables downsampling but does not reset its value. The staged 4 survives,
    // which is why it is in force again once a fixed resolution is chosen.
    graphics.set_option_value("res_option", uint32_t(2));
    EXPECT_TRUE(graphics.is_option_disabled(ds));
    EXPECT_EQ(graphics.get_option_note(ds), "Downsampling is not available at auto resolution");

    graphics.set_option_value("res_option", uint32_t(1));
    // Saving commits the staged values, writes the file and sends the record to the renderer. The
    // note now reads 4K because 480 times 4 is 1920 lines.
    ASSERT_TRUE(graphics.save_config());
    EXPECT_EQ(graphics.get_option_note(ds), "Rendered in 4K and scaled to 480p");
    EXPECT_EQ(read("graphics.json")["ds_option"], 4);
    EXPECT_EQ(ostrakern::renderer::get_graphics_config().ds_option, 4);
    EXPECT_EQ(ostrakern::renderer::get_graphics_config().res_option, 1);
}

TEST_F(ConfigTabs, DownsamplingThatIsMissingOrNoChoiceReadsAsOff) {
    VELKOR_TEST_IN_OWN_PROCESS();
    velkor::config::Config& graphics = cfg::create_graphics_tab("Graphics");
    // The fragments bring their own trailing comma, so the text stays valid JSON and the empty one
    // simply leaves the key out. The others are a number that is no choice, a string and a
    // negative number.
    for (const char* stored : {"", R"("ds_option": 3,)", R"("ds_option": "4x",)", R"("ds_option": -2,)"}) {
        write("graphics.json", std::string("{") + stored + R"("res_option": "Original"})");
        ASSERT_TRUE(graphics.load_config()) << stored;
        EXPECT_EQ(graphics.get_option_value("ds_option"), ConfigValueVariant(uint32_t(0))) << stored;
        // A bad neighbour does not spoil the rest of the file. The default resolution is Auto,
        // which is 2, so a 0 here can only have come from the stored "Original".
        EXPECT_EQ(graphics.get_option_value("res_option"), ConfigValueVariant(uint32_t(0))) << stored;
    }
}

TEST_F(ConfigTabs, ManualRateRowShowsOnlyForManual) {
    VELKOR_TEST_IN_OWN_PROCESS();
    make_all_tabs();
    cfg::finalize();
    velkor::config::Config& graphics = cfg::get_config("graphics");
    const size_t manual = graphics.get_config_schema().options_by_id.at("rr_manual_value");
    EXPECT_TRUE(graphics.is_option_hidden(manual));
    // The value 2 selects the manual rate. It is only staged, yet the row appears, so visibility
    // follows staged values just as the downsampling note does.
    graphics.set_option_value("rr_option", uint32_t(2));
    EXPECT_FALSE(graphics.is_option_hidden(manual));
    graphics.set_option_value("rr_option", uint32_t(0));
    EXPECT_TRUE(graphics.is_option_hidden(manual));
}

TEST_F(ConfigTabs, FullscreenToggleAppliesAtOnceWithoutWritingTheFile) {
    VELKOR_TEST_IN_OWN_PROCESS();
    write("graphics.json", R"({"wm_option": "Fullscreen"})");
    make_all_tabs();
    cfg::finalize();
    // Unlike a normal graphics change, the toggle skips staging: the renderer has the windowed
    // value 0 right after the call, with no save in between.
    cfg::toggle_fullscreen();
    EXPECT_EQ(ostrakern::renderer::get_graphics_config().wm_option, 0);
    // The file is read again from disk, so this shows that the toggle left the stored choice
    // alone.
    EXPECT_EQ(read("graphics.json")["wm_option"], "Fullscreen");
    cfg::toggle_fullscreen();
    EXPECT_EQ(ostrakern::renderer::get_graphics_config().wm_option, 1);
    EXPECT_FALSE(cfg::get_config("graphics").has_unapplied_changes());
}

TEST_F(ConfigTabs, MultisamplingFollowsTheDeviceAndKeepsTheStoredValue) {
    VELKOR_TEST_IN_OWN_PROCESS();
    make_all_tabs();
    cfg::finalize();
    velkor::config::Config& graphics = cfg::get_config("graphics");
    const size_t msaa = graphics.get_config_schema().options_by_id.at("msaa_option");
    // This build's renderer reports no multisampling.
    cfg::update_msaa_availability(true);
    EXPECT_FALSE(graphics.is_enum_option_value_disabled(msaa, 0));
    EXPECT_TRUE(graphics.is_enum_option_value_disabled(msaa, 1));
    EXPECT_TRUE(graphics.is_enum_option_value_disabled(msaa, 2));
    // One choice is still available, so the option as a whole stays enabled. Only the call with
    // false below disables it entirely and adds a note.
    EXPECT_FALSE(graphics.is_option_disabled(msaa));
    cfg::update_msaa_availability(false);
    EXPECT_TRUE(graphics.is_option_disabled(msaa));
    EXPECT_EQ(graphics.get_option_note(msaa), "Not available (missing sample positions support)");
    // The stored choice 1 is itself disabled by now, yet it is kept and not replaced by an
    // available one.
    EXPECT_EQ(graphics.get_option_value("msaa_option"), ConfigValueVariant(uint32_t(1)));
}

TEST_F(ConfigTabs, DetectedRefreshRateRewritesBothFramerateTexts) {
    VELKOR_TEST_IN_OWN_PROCESS();
    make_all_tabs();
    // Needs the graphics tab to exist but not to be loaded, so finalize() is left out.
    cfg::set_detected_refresh_rate(144);
    velkor::config::Config& graphics = cfg::get_config("graphics");
    const std::string text = cfg::make_framerate_description(144);
    // The expected text comes from the same function that builds descriptions, so its beginning
    // and end are pinned here against literal strings.
    EXPECT_TRUE(text.starts_with("Sets the game's output framerate. This option does not affect gameplay."));
    EXPECT_TRUE(text.ends_with("Detected display refresh rate: 144hz</velkor-color>"));
    EXPECT_EQ(graphics.get_option_by_id("rr_option").description, text);
    EXPECT_EQ(graphics.get_option_by_id("rr_manual_value").description, text);
}

TEST_F(ConfigTabs, LeavingATabSavesWhatNeedsNoConfirmation) {
    VELKOR_TEST_IN_OWN_PROCESS();
    make_all_tabs();
    cfg::finalize();
    // finalize() has just written these files. With them removed, a file that exists at the end
    // must have been written by closing its tab.
    fs::remove(dir / "general.json");
    fs::remove(dir / "controls.json");
    fs::remove(dir / "graphics.json");
    // Leaves an unapplied change behind, which makes the graphics tab refuse to close.
    cfg::get_config("graphics").set_option_value("ar_option", uint32_t(0));
    for (const cfg::TabDefinition& tab : cfg::get_tabs()) {
        // Both callbacks are optional. A tab without can_close counts as ready to close, and close
        // is called only after that consent, so the staged graphics change never reaches the disk.
        const bool can_close = !tab.can_close || tab.can_close(velkorui::TabCloseContext::TabSwitch);
        EXPECT_EQ(can_close, tab.id != "graphics") << tab.id;
        if (can_close && tab.close) tab.close(velkorui::TabCloseContext::TabSwitch);
    }
    EXPECT_TRUE(fs::exists(dir / "general.json"));
    EXPECT_TRUE(fs::exists(dir / "controls.json"));
    EXPECT_FALSE(fs::exists(dir / "graphics.json"));
}

TEST_F(ConfigTabs, HandEditedManualRatesReachTheRendererWithinRange) {
    VELKOR_TEST_IN_OWN_PROCESS();
    // The number is far beyond what a 32-bit integer can hold. It has to be limited to 240 before
    // the conversion, because converting an out-of-range double to an integer is undefined.
    write("graphics.json", R"({"rr_manual_value": 1e20})");
    make_all_tabs();
    cfg::finalize();
    EXPECT_EQ(ostrakern::renderer::get_graphics_config().rr_manual_value, 240);
    // The same for values that reach the store otherwise, sent when the tab is applied.
    velkor::config::Config& graphics = cfg::get_config("graphics");
    // The limits are 20 and 240, and fractions are cut off, so 75.9 is sent as 75. NaN compares
    // false with everything and would slip through a plain pair of comparisons; it has to end up
    // as 20.
    const std::pair<double, int32_t> cases[] = {{-1e20, 20}, {0.0, 20}, {75.9, 75}, {std::nan(""), 20}};
    for (const auto& [value, sent] : cases) {
        graphics.set_option_value("rr_manual_value", value);
        // Setting the value only stages it; the renderer receives the record through this save.
        graphics.save_config();
        EXPECT_EQ(ostrakern::renderer::get_graphics_config().rr_manual_value, sent) << value;
    }
}

TEST_F(ConfigTabs, OtherThreadsReadTheSettingsWhileTheUiChangesThem) {
    VELKOR_TEST_IN_OWN_PROCESS();
    make_all_tabs();
    cfg::finalize();
    velkor::config::Config& sound = cfg::get_config("sound");
    velkor::config::Config& general = cfg::get_config("general");
    std::atomic<bool> wrong{false};
    // The audio thread reads the volume once per buffer, the input thread the rumble strength.
    std::thread audio([&] {
        for (int i = 0; i < 1'000'000; ++i) {
            const double volume = cfg::get_main_volume();
            const double rumble = cfg::get_rumble_strength();
            // The reader cannot know which write it will meet, so it checks only the range that
            // the writer keeps to. The defaults of 100 and 25 lie within it too.
            if (volume < 0.0 || volume > 100.0 || rumble < 0.0 || rumble > 100.0) wrong = true;
        }
    });
    for (int i = 0; i < 20'000; ++i) {
        // The remainder runs from 0 to 100 and starts over, so 100 gives full volume and 101 gives
        // 0.
        sound.set_option_value("main_volume", double(i % 101));
        general.set_option_value("rumble_strength", double(i % 101));
    }
    // The thread holds references to locals and has to end before they do. Joining first also
    // means that the flag is final when it is checked.
    audio.join();
    EXPECT_FALSE(wrong);
    // With the reader gone, exact values can be checked. Neither tab stages its changes, so the
    // getters return them without a save.
    sound.set_option_value("main_volume", 42.0);
    general.set_option_value("rumble_strength", 7.0);
    general.set_option_value("debug_mode", true);
    EXPECT_EQ(cfg::get_main_volume(), 42.0) << "a change is read at once";
    EXPECT_EQ(cfg::get_rumble_strength(), 7.0);
    EXPECT_TRUE(cfg::get_debug_mode_enabled());
}
