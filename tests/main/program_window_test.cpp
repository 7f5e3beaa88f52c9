// The built program in a window of a virtual display: what the player sees before a game starts.
#include <gtest/gtest.h>

#include "program_run.h"
#include "temp_folder.h"
#include "ui_assets.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The root window's pixels as packed RGB, through xwd and the image converter; empty when either
// is missing or fails.
std::vector<uint8_t> screenshot_rgb(const std::string& display, uint32_t& width, uint32_t& height) {
    const std::string size_command = "DISPLAY=" + display + " xwd -root -silent | convert xwd:- -format '%w %h' info:";
    width = height = 0;
    if (FILE* pipe = popen(size_command.c_str(), "r")) {
        if (fscanf(pipe, "%u %u", &width, &height) != 2) width = height = 0;
        pclose(pipe);
    }
    std::vector<uint8_t> pixels;
    if (width == 0 || height == 0) return pixels;
    const std::string command = "DISPLAY=" + display + " xwd -root -silent | convert xwd:- -depth 8 rgb:-";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return pixels;
    pixels.resize(size_t(width) * height * 3);
    const size_t got = fread(pixels.data(), 1, pixels.size(), pipe);
    pclose(pipe);
    if (got != pixels.size()) pixels.clear();
    return pixels;
}

size_t lit_pixels(const std::vector<uint8_t>& rgb) {
    size_t lit = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) lit += (rgb[i] | rgb[i + 1] | rgb[i + 2]) > 16 ? 1 : 0;
    return lit;
}

bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

} // namespace

TEST(ProgramWindow, ShowsTheLauncherNotABlackWindowAndQuitsOnSigterm) {
    const char* display = getenv("DISPLAY");
    if (display == nullptr) GTEST_SKIP() << "No display (run through xvfb-run).";
    if (!have("xwd") || !have("convert")) GTEST_SKIP() << "xwd or convert is not installed.";
    velkor::test::TempFolder folder("program_window");
    velkor::test::link_ui_assets(folder.path());
    std::ofstream(folder.path() / "portable.txt") << "";
    velkor::test::ProgramRun run(PROGRAM_PATH, folder.path(),
                                 {{}, {"SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "VELKOR_NO_MESSAGE_BOX=1"}, 0});
    ASSERT_TRUE(run.wait_for_output("SDL Video Driver: x11\n", 30s)) << run.output();
    // The launcher's label is drawn over a black picture: wait until some of it is lit.
    size_t lit = 0;
    uint32_t width = 0, height = 0;
    const auto deadline = std::chrono::steady_clock::now() + 40s;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::vector<uint8_t> rgb = screenshot_rgb(display, width, height);
        lit = lit_pixels(rgb);
        if (lit > 100) break;
        std::this_thread::sleep_for(250ms);
    }
    EXPECT_GT(lit, 100u) << "the window stayed black (" << width << "x" << height << ")\n" << run.output();
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait_exit(20s), 0) << run.output();
    EXPECT_EQ(run.output().find("validation error"), std::string::npos) << run.output();
}
