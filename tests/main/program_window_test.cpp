// The built program in a window of a virtual display: what the player sees before a game starts.
#include <gtest/gtest.h>

#include "program_run.h"
#include "screenshot.h"
#include "temp_folder.h"
#include "ui_assets.h"

#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

using namespace std::chrono_literals;

TEST(ProgramWindow, ShowsTheLauncherNotABlackWindowAndQuitsOnSigterm) {
    const char* display = getenv("DISPLAY");
    if (display == nullptr) GTEST_SKIP() << "No display (run through xvfb-run).";
    if (!velkor::test::can_take_screenshots()) GTEST_SKIP() << "xwd or convert is not installed.";
    velkor::test::TempFolder folder("program_window");
    velkor::test::link_ui_assets(folder.path());
    std::ofstream(folder.path() / "portable.txt") << "";
    // A window smaller than the virtual screen, so that all of it is on the screenshot.
    velkor::test::ProgramRun run(PROGRAM_PATH, folder.path(),
                                 {{"--window", "800x600"}, {"SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "VELKOR_NO_MESSAGE_BOX=1"}, 0});
    ASSERT_TRUE(run.wait_for_output("SDL Video Driver: x11\n", 30s)) << run.output();
    // The launcher's label is drawn over a black picture: wait until some of it is lit.
    velkor::test::Screenshot shot;
    size_t lit = 0;
    const auto deadline = std::chrono::steady_clock::now() + 40s;
    while (std::chrono::steady_clock::now() < deadline) {
        shot = velkor::test::take_screenshot(display);
        lit = velkor::test::lit_pixels(shot);
        if (lit > 100) break; // the program's name in small type
        std::this_thread::sleep_for(250ms);
    }
    EXPECT_GT(lit, 100u) << "the window stayed black (" << shot.width << "x" << shot.height << ")\n" << run.output();
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait_exit(20s), 0) << run.output();
    EXPECT_EQ(run.output().find("validation error"), std::string::npos) << run.output();
}
