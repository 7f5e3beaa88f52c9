/*
 * Sets up the environment of each case and asks whether a message box may be shown. A null field
 * means that the variable is removed.
 */
#include "velkor/message_box.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(MessageBoxes, AreSkippedWhereNobodyCouldAnswerThem) {
    struct Case {
        const char* no_box;
        const char* driver;
        const char* display;
        bool allowed;
    } cases[] = {
        {"1", "x11", ":0", false},
        {nullptr, "offscreen", ":0", false},
        {nullptr, "dummy", ":0", false},
        {nullptr, "x11", nullptr, false},
        {"0", "x11", ":0", true},
        {nullptr, "x11", ":0", true},
        {"", nullptr, ":0", true},
    };
    for (const Case& c : cases) {
        // Each variable is either overwritten or removed in each round, so no case inherits a
        // value from the one before.
        c.no_box ? setenv("VELKOR_NO_MESSAGE_BOX", c.no_box, 1) : unsetenv("VELKOR_NO_MESSAGE_BOX");
        c.driver ? setenv("SDL_VIDEODRIVER", c.driver, 1) : unsetenv("SDL_VIDEODRIVER");
        c.display ? setenv("DISPLAY", c.display, 1) : unsetenv("DISPLAY");
        // Without this a Wayland session could stand in for the missing DISPLAY.
        unsetenv("WAYLAND_DISPLAY");
        EXPECT_EQ(velkor::message_boxes_allowed(), c.allowed)
            << (c.no_box ? c.no_box : "-") << " " << (c.driver ? c.driver : "-") << " "
            << (c.display ? c.display : "-");
    }
}
