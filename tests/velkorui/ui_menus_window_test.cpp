// The menus in a window on lavapipe under the validation layer: ui_menus_host on a virtual display
// of its own steps through the states of the settings modal, the controls tab and the mod menu,
// and each is screenshot while the host holds it. VELKORUI_UPDATE_GOLDENS=1 writes the mod menu's
// goldens instead of comparing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "eventually.h"
#include "mod_test_support.h"
#include "program_run.h"
#include "screenshot.h"
#include "temp_folder.h"

namespace velkorui::test {
namespace {

using velkor::test::Screenshot;
namespace fs = std::filesystem;

struct HostRun {
    bool skipped = false;
    std::string reason;
    std::vector<Screenshot> shots;
    int exit_code = -1;
    std::string output;
};

/// VELKORUI_KEEP_SHOTS=DIR keeps each screenshot as DIR/<state>.ppm for a look.
void write_ppm(const fs::path& path, const Screenshot& shot) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << shot.width << " " << shot.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(shot.rgb.data()), static_cast<std::streamsize>(shot.rgb.size()));
}

/// Runs the host in the program's folder (its "assets") through `states`, screenshots each announced state, and lets it go on.
HostRun run_host(const std::string& series, const std::vector<std::string>& states,
                 const std::vector<std::string>& extra_arguments = {}) {
    HostRun result;
    if (!std::filesystem::exists("/usr/bin/xvfb-run")) {
        result.skipped = true;
        result.reason = "xvfb-run is not installed";
        return result;
    }
    if (!velkor::test::can_take_screenshots()) {
        result.skipped = true;
        result.reason = "xwd or convert is not installed";
        return result;
    }
    velkor::test::TempFolder config("velkorui_host_config");
    velkor::test::TempFolder go("velkorui_host_go");
    std::vector<std::string> arguments = {"-a", "-s", "-ac -screen 0 1280x720x24", UI_MENUS_HOST_PATH, "--states",
                                          series, "--config", config.path().string(), "--go", go.path().string()};
    arguments.insert(arguments.end(), extra_arguments.begin(), extra_arguments.end());
    velkor::test::ProgramRun run("/usr/bin/xvfb-run", fs::path(VELKOR_PROGRAM_ASSETS_DIR).parent_path(),
                                 {arguments, {"SDL_VIDEODRIVER=x11"}, 0});
    for (const std::string& state : states) {
        const std::string announced = "ui_menus_host: showing " + state + " on ";
        if (!run.wait_for_output(announced, std::chrono::seconds(90))) break;
        run.wait_for_output("\n", velkor::test::hang_bound);
        const std::string& out = run.output();
        const size_t from = out.find(announced) + announced.size();
        const std::string display = out.substr(from, out.find('\n', from) - from);
        result.shots.push_back(velkor::test::take_screenshot(display));
        if (const char* keep = std::getenv("VELKORUI_KEEP_SHOTS")) write_ppm(fs::path(keep) / (state + ".ppm"), result.shots.back());
        std::ofstream(go.path() / state).put('\n');
    }
    result.exit_code = run.wait_exit(std::chrono::seconds(60));
    result.output = run.output();
    if (result.exit_code == 3) {
        result.skipped = true;
        result.reason = "no display for the host's window: " + result.output;
    }
    return result;
}

/// Pixels of the rectangle [x0, x1) x [y0, y1) with a channel above 100: text on the dark panels.
size_t bright_pixels_in(const Screenshot& shot, uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1) {
    size_t bright = 0;
    for (uint32_t y = y0; y < y1; ++y) {
        for (uint32_t x = x0; x < x1; ++x) {
            const uint8_t* p = &shot.rgb[(size_t(y) * shot.width + x) * 3];
            bright += std::max({p[0], p[1], p[2]}) > 100;
        }
    }
    return bright;
}

/// Every state on screen with the UI drawn over most of it, each unlike the one before, and
/// the validation layer silent.
void expect_states(const HostRun& run, size_t count, const std::vector<size_t>& least_changed) {
    ASSERT_EQ(run.exit_code, 0) << run.output;
    ASSERT_EQ(run.shots.size(), count) << run.output;
    EXPECT_NE(run.output.find("ui_menus_host: 0 validation messages"), std::string::npos) << run.output;
    for (size_t i = 0; i < count; ++i) {
        const Screenshot& shot = run.shots[i];
        ASSERT_EQ(shot.width, 1280u) << "state " << i;
        ASSERT_EQ(shot.height, 720u) << "state " << i;
        EXPECT_GT(velkor::test::lit_pixels(shot), shot.width * shot.height / 4) << "state " << i;
        if (i > 0) {
            EXPECT_GT(velkor::test::differing_pixels(run.shots[i - 1], shot), least_changed[i - 1])
                << "state " << i << " against the one before";
        }
    }
}

TEST(UiMenusWindow, SettingsModalAtGeneralThenGraphicsWithAChangeThenTheApplyOrDiscardPrompt) {
    const HostRun run = run_host("settings", {"general", "graphics", "prompt"});
    if (run.skipped) GTEST_SKIP() << run.reason;
    // Other rows and descriptions; the prompt over the page.
    expect_states(run, 3, {20000, 20000});
    if (testing::Test::HasFatalFailure()) return;
    // The description panel, right of the rows, holds the shown option's text.
    for (size_t i : {0u, 1u}) EXPECT_GT(bright_pixels_in(run.shots[i], 640, 1240, 100, 160), 1000u) << "state " << i;
}

TEST(UiMenusWindow, SinglePlayerControlsThenPlayerCardsThenTheAssignmentModal) {
    const HostRun run = run_host("controls", {"single", "cards", "assign"});
    if (run.skipped) GTEST_SKIP() << run.reason;
    // The bindings give way to the cards; the full-window modal covers the page.
    expect_states(run, 3, {20000, 50000});
}

/// Matches golden/<name>.png but for a few pixels of glyph and curve edges (0.2 %); the host's
/// clock holds every focus pulse at one phase.
void expect_golden(const std::string& name, const Screenshot& actual) {
    const std::string golden = std::string(VELKORUI_GOLDEN_DIR) + "/" + name + ".png";
    if (std::getenv("VELKORUI_UPDATE_GOLDENS")) {
        ASSERT_TRUE(velkor::test::write_png(golden, actual)) << golden;
        return;
    }
    const Screenshot expected = velkor::test::read_png(golden);
    ASSERT_EQ(expected.width, actual.width) << golden;
    ASSERT_EQ(expected.height, actual.height) << golden;
    const size_t off = velkor::test::differing_pixels(actual, expected);
    if (off > size_t(actual.width) * actual.height / 500) {
        const std::string written = testing::TempDir() + name + ".actual.png";
        velkor::test::write_png(written, actual);
        ADD_FAILURE() << off << " pixels differ from " << golden << "; see " << written;
    }
}

TEST(UiMenusWindow, ModMenuEmptyThenThreeModsThenTheGameModeMenuMatchTheirGoldens) {
    using namespace velkor::mods::test;
    velkor::test::TempFolder packages("velkorui_host_packages");
    const auto package = [&](const std::string& id, const std::string& name, bool custom_gamemode) {
        nlohmann::json manifest = manifest_json(id);
        manifest["display_name"] = name;
        manifest["short_description"] = "The " + name + " mod.";
        manifest["custom_gamemode"] = custom_gamemode;
        write_zip(packages.path() / (id + ".nvm"), {{"mod.json", manifest.dump()}});
    };
    package("alpha", "Alpha Mode", true);
    package("beta", "Beta", false);
    package("gamma", "Gamma", false);
    const HostRun run = run_host("mods", {"empty", "three", "modes"}, {"--packages", packages.path().string()});
    if (run.skipped) GTEST_SKIP() << run.reason;
    expect_states(run, 3, {20000, 20000});
    if (testing::Test::HasFatalFailure()) return;
    expect_golden("mod_menu_empty", run.shots[0]);
    expect_golden("mod_menu_three", run.shots[1]);
    expect_golden("game_mode_menu", run.shots[2]);
}

} // namespace
} // namespace velkorui::test
