/*
 * Checks how errors are printed and passed to the host's message callback, and how the program
 * ends with a status. Messages given to the callback collect in a file-level list that a test
 * clears before use. Paths that end the process run as death tests, where the child's stderr is
 * matched against a pattern. The callbacks and the fatal exit hook are process-wide, so their
 * state carries over between tests in the same process.
 */
#include "ostrakern/error_handling.h"
#include "ostrakern/ostrakern.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "own_process.h"

namespace {

std::vector<std::string> received;
void record_message(const char* message) { received.emplace_back(message); }

// Sets the message box as the one error callback and leaves the other groups at their defaults.
void preinit_with_message_box(ostrakern::error_message_callback_t callback) {
    ostrakern::error_handling::callbacks_t errors;
    errors.message_box = callback;
    ostrakern::preinit({}, {}, {}, {}, {}, {}, errors, {});
}

} // namespace

TEST(ReportError, BeforePreinitPrintsAndCallsNothing) {
    // Only a process that never ran the pre-initialisation is before it.
    VELKOR_TEST_IN_OWN_PROCESS();
    received.clear();
    testing::internal::CaptureStderr();
    ostrakern::report_error("Nothing is set up yet");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Nothing is set up yet\n");
    EXPECT_TRUE(received.empty());
}

TEST(ReportError, AfterPreinitPrintsAndCallsTheMessageCallback) {
    received.clear();
    preinit_with_message_box(record_message);
    testing::internal::CaptureStderr();
    ostrakern::report_error("Failed to allocate memory!");
    // The line break belongs to the printed form; the callback below gets the bare text.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to allocate memory!\n");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], "Failed to allocate memory!");
}

TEST(ExitWithStatusDeathTest, PrintsWhereAndExitsWithTheStatus) {
    // This style runs the test program anew for the child instead of going on from a fork, which
    // is more dependable when threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int status : {1, 3}) {
        // The pattern is anchored at both ends, so further output from the child fails the test.
        // Two statuses show that the value is passed through and not fixed.
        const std::string expected = "^Exiting with exit status '" + std::to_string(status) +
                                     "'\\. Function render_thread, at file src/events\\.cpp:212\n$";
        EXPECT_EXIT(ostrakern::exit_with_status("src/events.cpp", 212, "render_thread", status),
                    testing::ExitedWithCode(status), expected);
    }
}

TEST(ExitWithStatusDeathTest, SkipsStaticDestructors) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Makes a run of static destructors visible: its line would follow the exit message and break
    // the pattern's end anchor.
    struct LoudOnExit {
        ~LoudOnExit() { std::fputs("destructor ran\n", stderr); }
    };
    EXPECT_EXIT(
        {
            static LoudOnExit loud;
            (void)loud;
            OSTRAKERN_EXIT_WITH_STATUS(1);
        },
        testing::ExitedWithCode(1), "^Exiting with exit status '1'\\.[^\n]*error_handling_test\\.cpp:[0-9]+\n$");
}

TEST(FatalExitDeathTest, TheHookSeesTheStatusAfterTheMessageAndMayThrow) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A type local to this test, so the catch below can't take some other exception for the
    // hook's.
    struct Unwound {
        int status;
    };
    // A hook that returns lets the process end with the status; one that throws unwinds the caller.
    EXPECT_EXIT(
        {
            ostrakern::set_fatal_exit_hook([](int status) { std::fprintf(stderr, "hook saw %d\n", status); });
            OSTRAKERN_EXIT_WITH_STATUS(3);
        },
        testing::ExitedWithCode(3), "^Exiting with exit status '3'\\.[^\n]*\nhook saw 3\n$");
    // Runs in the test process itself: the throw leaves exit_with_status() before the process can
    // end.
    ostrakern::set_fatal_exit_hook([](int status) { throw Unwound{status}; });
    testing::internal::CaptureStderr();
    int seen = 0;
    try {
        ostrakern::exit_with_status("src/events.cpp", 7, "task", 1);
    } catch (const Unwound& unwound) {
        seen = unwound.status;
    }
    // The hook would otherwise stay installed and throw from a later fatal exit in this process.
    ostrakern::set_fatal_exit_hook(nullptr);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Exiting with exit status '1'. Function task, at file src/events.cpp:7\n");
}
