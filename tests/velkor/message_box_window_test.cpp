// The error box program in a window on a virtual display of its own: what it shows and which
// keys close it, as a user meets it with the pointer elsewhere.
#include "command_run.h"
#include "eventually.h"
#include "program_run.h"
#include "screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#ifndef MESSAGE_BOX_PROGRAM
#error "MESSAGE_BOX_PROGRAM names the box program"
#endif

namespace {

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

/// The window of that name, once it is shown; 0 when none is.
std::string window_named(const std::string& name) {
    const velkor::test::CommandRun found = velkor::test::run_command("xdotool search --onlyvisible --name '^" + name + "$'");
    std::istringstream lines(found.output);
    std::string id;
    lines >> id;
    return found.exit_code == 0 ? id : std::string();
}

Geometry geometry_of(const std::string& window) {
    const velkor::test::CommandRun shell = velkor::test::run_command("xdotool getwindowgeometry --shell " + window);
    std::map<std::string, int> values;
    std::istringstream lines(shell.output);
    for (std::string line; std::getline(lines, line);) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    }
    return {values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
}

/// The height, in pixels, of the letters of a line of capitals: the most frequent length of the
/// vertical runs of ink (pixels far from the box's own most frequent colour) inside the window.
/// Runs shorter than 8 pixels, the strokes that a column meets across round letters, do not count.
int cap_height(const velkor::test::Screenshot& shot, const Geometry& g) {
    const auto luma = [&](int x, int y) {
        const uint8_t* p = &shot.rgb[(size_t(y) * shot.width + x) * 3];
        return (p[0] * 3 + p[1] * 6 + p[2]) / 10;
    };
    std::map<int, int> shades;
    for (int y = g.y; y < g.y + g.height; ++y)
        for (int x = g.x; x < g.x + g.width; ++x) ++shades[luma(x, y) / 16];
    int background = 0, most = 0;
    for (const auto& [shade, count] : shades)
        if (count > most) most = count, background = shade * 16 + 8;
    std::map<int, int> runs;
    for (int x = g.x; x < g.x + g.width; ++x) {
        int run = 0;
        for (int y = g.y; y <= g.y + g.height; ++y) {
            const bool ink = y < g.y + g.height && std::abs(luma(x, y) - background) > 80;
            if (ink) {
                ++run;
            } else {
                if (run >= 8) ++runs[run];
                run = 0;
            }
        }
    }
    int height = 0;
    most = 0;
    for (const auto& [length, count] : runs)
        if (count > most) most = count, height = length;
    return height;
}

// Shown while the pointer lies elsewhere (nothing was clicked), the box has the keyboard: Return
// closes it, and so does Escape. Its letters are of the interface's body size for the display
// (20 dp, a dp being the display's height over 1080): a capital is at least 0.6 of that high.
TEST(MessageBoxWindow, TheBoxTakesTheKeyboardAndShowsItsTextAtTheBodySize) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr) GTEST_SKIP() << "No display (run through xvfb-run).";
    if (!velkor::test::can_take_screenshots()) GTEST_SKIP() << "xwd or convert is not installed.";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed.";
    for (const char* answer : {"Return", "Escape"}) {
        SCOPED_TRACE(answer);
        const std::string title = std::string("Box Test ") + answer;
        velkor::test::RunOptions options;
        options.args = {title, "HHHHH HHHHH HHHHH"};
        // The tests' own processes run headless; the box is shown where the program shows it.
        // In an address-checking build the box keeps its memory checks but not the leak check at
        // exit: the X libraries SDL loads itself are unloaded by then, and what they still hold
        // can no longer be told from the box's own (its exit status would be the leak check's).
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        options.env = {"SDL_VIDEODRIVER=x11",
                       std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") + ":detect_leaks=0"};
        velkor::test::ProgramRun box(MESSAGE_BOX_PROGRAM, ".", options);
        std::string window;
        ASSERT_TRUE(velkor::test::eventually([&] { return !(window = window_named(title)).empty(); }))
            << "no box\n" << box.output();
        ASSERT_EQ(velkor::test::run_command("xdotool mousemove 0 0").exit_code, 0);
        const Geometry g = geometry_of(window);
        ASSERT_GT(g.width, 0);
        // The window is shown before its first frame is drawn: the letters are measured once
        // there are any.
        velkor::test::Screenshot shot;
        ASSERT_TRUE(velkor::test::eventually([&] {
            shot = velkor::test::take_screenshot(display);
            return !shot.rgb.empty() && g.x + g.width <= int(shot.width) && g.y + g.height <= int(shot.height) &&
                   cap_height(shot, g) > 0;
        })) << "the box at " << g.x << "," << g.y << " (" << g.width << " x " << g.height << ") never showed letters";
        const float body = 20.0f * shot.height / 1080.0f;
        EXPECT_GE(cap_height(shot, g), 0.6f * body) << "the box is " << g.width << " x " << g.height;
        ASSERT_EQ(velkor::test::run_command(std::string("xdotool key ") + answer).exit_code, 0);
        EXPECT_EQ(box.wait_exit(velkor::test::hang_bound), 0) << answer << " did not close the box\n" << box.output();
    }
}

} // namespace
