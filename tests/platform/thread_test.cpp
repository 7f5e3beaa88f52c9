/*
 * Checks thread names and guarded thread entries through the platform calls, together with two
 * environment variables the test run relies on. The guarded entries that throw run in a death-test
 * child, because such a failure ends the whole process. Results that come back from a worker in
 * the parent are read after its join.
 */
#include "velkor/platform/thread.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

TEST(PlatformThread, LongNamesAreTruncatedToWhatTheHostKeeps) {
    std::string seen;
    std::thread worker([&] {
        // The name has 17 characters, while Linux keeps 15 and a terminating null, so the last two
        // letters are cut.
        velkor::platform::set_current_thread_name("Game Start Thread");
        seen = velkor::platform::get_current_thread_name();
    });
    worker.join();
    EXPECT_EQ(seen, "Game Start Thre");
}

TEST(PlatformThread, TestsRunHeadless) {
    const char* video = std::getenv("SDL_VIDEODRIVER");
    ASSERT_NE(video, nullptr);
    EXPECT_STREQ(video, "offscreen");
    const char* box = std::getenv("VELKOR_NO_MESSAGE_BOX");
    ASSERT_NE(box, nullptr);
}

namespace {

// Not derived from std::exception, so there is no what() text and the report has to fall back on a
// fixed sentence.
struct NotAnException {};

void report_with_prefix(const std::string& message) { std::fprintf(stderr, "reported: %s\n", message.c_str()); }

} // namespace

TEST(PlatformThread, AnExceptionLeavingAGuardedEntryIsReportedAndEndsTheProcessWithOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        std::function<void()> entry;
        // With null the bare message is expected on stderr. The prefixed case shows that a
        // reporter gets the same text without a line break.
        velkor::platform::thread_failure_reporter_t reporter;
        std::string expected;
    } cases[] = {
        {[] { throw std::runtime_error("disk full"); }, nullptr, "^Save Writer failed: disk full\n$"},
        {[] { throw NotAnException{}; }, nullptr, "^Save Writer failed with an unknown error\\.\n$"},
        {[] { throw std::runtime_error("disk full"); }, report_with_prefix,
         "^reported: Save Writer failed: disk full\n$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // If the join returned, the child would exit with 0 and the case would fail, since code 1
        // is required.
        EXPECT_EXIT(
            {
                velkor::platform::set_thread_failure_reporter(c.reporter);
                velkor::platform::start_guarded_thread("Save Writer", c.entry).join();
                std::exit(0);
            },
            testing::ExitedWithCode(1), c.expected);
    }
}

TEST(PlatformThread, AGuardedEntryGetsItsArgumentsAndReturnsNormally) {
    int sum = 0;
    velkor::platform::start_guarded_thread("Adder", [&sum](int a, int b) { sum = a + b; }, 2, 3).join();
    EXPECT_EQ(sum, 5);
}
