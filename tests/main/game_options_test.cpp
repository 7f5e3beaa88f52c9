/*
 * Checks how the game's own graphics options travel from graphics.json through init_config to the
 * values that the patched game and the renderer read. Each test stands in a temporary portable
 * folder, may store a graphics.json first, calls init_config once and then compares what the
 * getters return. Storing the file has to come before init_config, since that call reads it; the
 * same call writes the defaults when there is no file.
 */
#include "game_options.h"
#include "hires_font.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "own_process.h"
#include "temp_folder.h"
#include "velkor/game.h"
#include "velkor/patch_symbols.h"
#include "velkorui/menus.h"
#include "velkorui/renderer.h"
#include "velkorui/ui.h"

namespace fs = std::filesystem;

namespace {

// A portable application folder. `init_config` fills the settings registry once per
// process, so each test runs in a process of its own.
class GameOptions : public testing::Test {
protected:
    // portable.txt is opened by a relative name, so the working directory has to change first.
    void SetUp() override {
        previous = fs::current_path();
        fs::current_path(dir);
        std::ofstream("portable.txt") << "";
        velkorui::programconfig::set_program_id("GorvandaVelkored");
        velkor::set_config_path(dir);
    }
    void TearDown() override {
        fs::current_path(previous);
    }
    // The temporary stream closes at the end of the statement, so the text is written out before
    // init_config opens the file.
    void write_graphics(const std::string& text) { std::ofstream(dir / "graphics.json") << text; }
    nlohmann::json read_graphics() {
        std::ifstream in(dir / "graphics.json");
        return nlohmann::json::parse(in);
    }

    velkor::test::TempFolder folder{"game_options"};
    // Refers into folder, so it must stay declared after it.
    const fs::path& dir = folder.path();
    fs::path previous;
};

// file is the JSON text to store, not a path; the other members are the values expected after
// loading it.
struct StoredCase {
    const char* file;
    uint32_t input_lag_reduced;
    uint32_t level_of_detail;
    uint32_t draw_distance_scale;
    bool hires_font;
    bool copy_frames;
};

class GameOptionsFromFile : public GameOptions, public testing::WithParamInterface<StoredCase> {};

} // namespace

TEST_F(GameOptions, AreAddedAfterTheRendererOptionsAndWrittenWithTheirDefaults) {
    VELKOR_TEST_IN_OWN_PROCESS();
    gvda::init_config();
    EXPECT_EQ(velkorui::config::get_created_tabs(),
              (std::vector<std::string>{"general", "controls", "graphics", "sound", "mods"}));
    const auto& options = velkorui::config::get_config("graphics").get_config_schema().options;
    std::vector<std::string> last_five;
    for (size_t i = options.size() - 5; i < options.size(); i++) last_five.push_back(options[i].id);
    EXPECT_EQ(last_five, (std::vector<std::string>{"input_lag", "level_of_detail", "draw_distance", "hires_font",
                                                   "copy_frames_to_ram"}));

    const nlohmann::json written = read_graphics();
    EXPECT_EQ(written["input_lag"], "Reduced");
    EXPECT_EQ(written["level_of_detail"], "High");
    EXPECT_EQ(written["draw_distance"], "High");
    EXPECT_EQ(written["hires_font"], "Original");
    EXPECT_EQ(written["copy_frames_to_ram"], "Off");
    for (const char* file : {"general.json", "sound.json"}) EXPECT_TRUE(fs::exists(dir / file)) << file;

    // The scales are numbers chosen per option, not positions in its list: High is 4 for both, and
    // the cases below show Original as 1 and the highest level of detail as 0.
    EXPECT_EQ(uint32_t(velkor::patches::input_lag_reduced()), 1u);
    EXPECT_EQ(velkor::patches::level_of_detail_scale(), 4u);
    EXPECT_EQ(velkor::patches::draw_distance_scale(), 4u);
    EXPECT_FALSE(gvda::hires_font::is_enabled());
    EXPECT_FALSE(velkorui::renderer::get_developer_mode());
}

TEST_P(GameOptionsFromFile, ReachTheValuesThePatchedGameReads) {
    VELKOR_TEST_IN_OWN_PROCESS();
    const StoredCase& c = GetParam();
    write_graphics(c.file);
    gvda::init_config();
    EXPECT_EQ(uint32_t(velkor::patches::input_lag_reduced()), c.input_lag_reduced);
    EXPECT_EQ(velkor::patches::level_of_detail_scale(), c.level_of_detail);
    EXPECT_EQ(velkor::patches::draw_distance_scale(), c.draw_distance_scale);
    EXPECT_EQ(gvda::hires_font::is_enabled(), c.hires_font);
    EXPECT_EQ(velkorui::renderer::get_developer_mode(), c.copy_frames);
}

// The cases show which texts count. Letter case is ignored, as highest gives 0; an unknown word
// such as sideways and a number in place of a string both keep the default, and so do options
// absent from the text. copy_frames_to_ram is on when set to Original and off by default.
INSTANTIATE_TEST_SUITE_P(
    Stored, GameOptionsFromFile,
    testing::Values(StoredCase{R"({"level_of_detail": "highest"})", 1, 0, 4, false, false},
                    StoredCase{R"({"level_of_detail": "Original", "draw_distance": "Original"})", 1, 1, 1, false,
                               false},
                    StoredCase{R"({"input_lag": "Original"})", 0, 4, 4, false, false},
                    StoredCase{R"({"input_lag": "sideways", "level_of_detail": 2})", 1, 4, 4, false, false},
                    StoredCase{R"({"hires_font": "On", "copy_frames_to_ram": "Original"})", 1, 4, 4, true, true}));

TEST_F(GameOptions, StagedChoicesTakeEffectAtOnceAndRevertThroughTheSameCallback) {
    VELKOR_TEST_IN_OWN_PROCESS();
    write_graphics(R"({"hires_font": "Original", "level_of_detail": "High"})");
    gvda::init_config();
    velkor::config::Config& graphics = velkorui::config::get_config("graphics");
    // Values are positions in the option's list: 0 switches the new font on, and 2 is the level of
    // detail whose scale is 0.
    graphics.set_option_value("hires_font", uint32_t(0));
    graphics.set_option_value("level_of_detail", uint32_t(2));
    EXPECT_TRUE(gvda::hires_font::is_enabled());
    EXPECT_EQ(velkor::patches::level_of_detail_scale(), 0u);
    EXPECT_TRUE(graphics.has_unapplied_changes());
    graphics.revert_temp_values();
    EXPECT_FALSE(gvda::hires_font::is_enabled());
    EXPECT_EQ(velkor::patches::level_of_detail_scale(), 4u);
}

TEST_F(GameOptions, AnUnreadableFileKeepsTheInitialStateAndIsKeptAside) {
    VELKOR_TEST_IN_OWN_PROCESS();
    write_graphics("{ not json");
    testing::internal::CaptureStderr();
    gvda::init_config();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(uint32_t(velkor::patches::input_lag_reduced()), 1u);
    EXPECT_EQ(velkor::patches::level_of_detail_scale(), 4u);
    EXPECT_EQ(velkor::patches::draw_distance_scale(), 4u);
    EXPECT_FALSE(gvda::hires_font::is_enabled());
    // init_config writes a fresh graphics.json with the defaults, and the bytes it could not parse
    // must survive under the .invalid name.
    EXPECT_EQ(read_graphics()["level_of_detail"], "High");
    std::ifstream kept(dir / "graphics.json.invalid");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "{ not json");
}
