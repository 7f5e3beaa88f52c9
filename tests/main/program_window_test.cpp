// The built program in a window of a virtual display: what the player sees before a game starts.
#include <gtest/gtest.h>

#include "eventually.h"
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

namespace {

/// The width x height rectangle of shot at (x, y); empty when it does not fit.
velkor::test::Screenshot crop(const velkor::test::Screenshot& shot, uint32_t x, uint32_t y, uint32_t width,
                              uint32_t height) {
    velkor::test::Screenshot out;
    if (shot.rgb.empty() || x + width > shot.width || y + height > shot.height) return out;
    out.width = width;
    out.height = height;
    for (uint32_t row = 0; row < height; ++row) {
        const auto begin = shot.rgb.begin() + (size_t(y + row) * shot.width + x) * 3;
        out.rgb.insert(out.rgb.end(), begin, begin + size_t(width) * 3);
    }
    return out;
}

} // namespace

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
    ASSERT_TRUE(run.wait_for_output("SDL Video Driver: x11\n", velkor::test::hang_bound)) << run.output();
    // The launcher's label is drawn over a black picture: wait until some of it is lit.
    velkor::test::Screenshot shot;
    size_t lit = 0;
    velkor::test::eventually([&] {
        shot = velkor::test::take_screenshot(display);
        lit = velkor::test::lit_pixels(shot);
        return lit > 100; // the program's name in small type
    });
    EXPECT_GT(lit, 100u) << "the window stayed black (" << shot.width << "x" << shot.height << ")\n" << run.output();
    // The launcher with no stored ROM: the name, "Load ROM" and the other four options, the
    // version (the golden shows v0.1.16; a new version needs a new golden). The window sits in
    // the middle of the screen, the pointer over "Controls".
    const velkor::test::Screenshot golden = velkor::test::read_png(VELKOR_GOLDEN_DIR "/launcher_window.png");
    ASSERT_EQ(golden.width, 800u);
    size_t differing = SIZE_MAX;
    velkor::test::eventually([&] {
        const velkor::test::Screenshot window =
            crop(velkor::test::take_screenshot(display), (shot.width - 800) / 2, (shot.height - 600) / 2, 800, 600);
        differing = velkor::test::differing_pixels(window, golden);
        return differing < 2000;
    });
    EXPECT_LT(differing, 2000u) << "the launcher differs from the golden";
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait_exit(velkor::test::hang_bound), 0) << run.output();
    EXPECT_EQ(run.output().find("validation error"), std::string::npos) << run.output();
}
