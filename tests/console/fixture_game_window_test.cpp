// The fixture game in a window of a virtual display: the renderer presents its frames to a
// real swap chain on the software Vulkan driver.
#include <gtest/gtest.h>

#include "fixture_rom.h"
#include "program_run.h"
#include "temp_folder.h"
#include "ui_assets.h"

using namespace std::chrono_literals;

TEST(FixtureGameWindow, RunsItsFramesThroughTheRendererAndQuits) {
    if (getenv("DISPLAY") == nullptr) GTEST_SKIP() << "No display (run through xvfb-run).";
    velkor::test::TempFolder folder("fixture_game_window");
    velkor::test::link_ui_assets(folder.path());
    velkor::test::write_rom(folder.path() / "fixture.z64");
    velkor::test::ProgramRun run(FIXTURE_GAME_PATH, folder.path(),
                                 {{folder.path().string(), (folder.path() / "fixture.z64").string()},
                                  {"XDG_DATA_HOME=" + folder.path().string(), "SDL_VIDEODRIVER=x11"},
                                  0});
    EXPECT_EQ(run.wait_exit(60s), 0) << run.output();
    EXPECT_NE(run.output().find("VI messages: 120\n"), std::string::npos) << run.output();
    velkor::test::expect_device_lines(run.output());
    EXPECT_EQ(run.output().find("failed with error code"), std::string::npos) << run.output();
}
