/*
 * Checks the services taken from the host system: the application data folder, the program's own
 * path, quit signals and the timer slack. Environment changes are held in scoped objects, and
 * tests that raise signals do so in a separate process, since both would otherwise reach the tests
 * that run after them.
 */
#include "velkor/platform/host.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "own_process.h"
#include "scoped_env.h"
namespace vp = velkor::platform;

using velkor::test::ScopedEnv;

// XDG_DATA_HOME counts only when it holds an absolute path. Unset, empty and relative values all
// fall back to .local/share under HOME.
TEST(AppDataFolder, FollowsXdgDataHomeThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/data/xdg", "/home/u", "/data/xdg/GorvandaVelkored"},
        {nullptr, "/home/u", "/home/u/.local/share/GorvandaVelkored"},
        {"", "/home/u", "/home/u/.local/share/GorvandaVelkored"},
        {"relative/dir", "/home/u", "/home/u/.local/share/GorvandaVelkored"},
    };
    for (const Case& c : cases) {
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(vp::user_app_data_folder("GorvandaVelkored"), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST(ExecutablePath, NamesThisTestProgram) {
    EXPECT_EQ(vp::executable_path().filename(), "platform_tests");
}

TEST(QuitSignals, SigtermBecomesAQuitRequest) {
    // A quit signal, once received, stays received for the process.
    VELKOR_TEST_IN_OWN_PROCESS();
    vp::install_quit_signal_handlers();
    EXPECT_FALSE(vp::quit_signal_received());
    raise(SIGTERM);
    EXPECT_TRUE(vp::quit_signal_received());
}

// Both orders must end in death by the signal itself. The exit with status 1 is reached only if
// the signal did not end the process, and it fails the check.
TEST(QuitSignalsDeathTest, OnceTheyEndTheProcessOneThatCameBeforeEndsItAtOnce) {
    // Asked to quit by SIGINT before a fatal error's box: the box is never shown.
    EXPECT_EXIT(
        {
            vp::install_quit_signal_handlers();
            raise(SIGINT);
            vp::end_process_on_quit_signals();
            std::exit(1);
        },
        testing::KilledBySignal(SIGINT), "");
    // One that comes later ends it when it comes.
    EXPECT_EXIT(
        {
            vp::install_quit_signal_handlers();
            vp::end_process_on_quit_signals();
            raise(SIGTERM);
            std::exit(1);
        },
        testing::KilledBySignal(SIGTERM), "");
}

TEST(TimerResolution, ScopeSetsTheFinestSlackAndRestoresIt) {
    // Restoring is checked against the slack found at the start, whatever it was, and not against
    // a fixed default.
    const long before = vp::current_timer_slack_ns();
    {
        vp::TimerResolutionScope scope;
        EXPECT_EQ(vp::current_timer_slack_ns(), 1);
    }
    EXPECT_EQ(vp::current_timer_slack_ns(), before);
}
