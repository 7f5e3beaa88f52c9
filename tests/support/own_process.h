#pragma once
// For tests of state the program sets up once per process: a test that starts with
// VELKOR_TEST_IN_OWN_PROCESS() runs its body in a fresh process of its own when the test
// program runs other tests too, and reports that run's failures as its own. A fixture whose
// SetUp already makes such state asks `run_here_or_in_own_process` first and skips its setup
// when it says no.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdint>
#include <string>

#include "command_run.h"

namespace velkor::test {

namespace detail {

/// Counts the tests started since it was added, so that one answer serves a whole test.
class TestStarts : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { count++; }
    uint64_t count = 0;
};

inline TestStarts& test_starts() {
    static TestStarts* starts = [] {
        auto* listener = new TestStarts; // owned by the listener list from here on
        ::testing::UnitTest::GetInstance()->listeners().Append(listener);
        return listener;
    }();
    return *starts;
}

inline bool run_in_child_process() {
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0) {
        ADD_FAILURE() << "can't find the test program to run this test in a process of its own";
        return false;
    }
    const ::testing::TestInfo& test = *unit.current_test_info();
    // Test names hold only letters, digits, '_' and '/', so single quotes are enough. The child runs
    // this one test whatever share of the program a sharded run gave the parent.
    const std::string command = "env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX '" + std::string(self, size_t(length)) +
                                "' '--gtest_filter=" +
                                test.test_suite_name() + "." + test.name() +
                                "' --gtest_repeat=1 --gtest_shuffle=0 --gtest_also_run_disabled_tests";
    const CommandRun run = run_command(command);
    if (run.exit_code != 0 || run.output.find("[  PASSED  ] 1 test.") == std::string::npos) {
        ADD_FAILURE() << "did not pass in a process of its own (exit code " << run.exit_code << "):\n"
                      << run.output;
    }
    return false;
}

} // namespace detail

/// True when this process runs the current test alone (once); otherwise runs it again in
/// a child process, adds a failure with the child's output when it fails, and returns false.
/// Later calls during the same test give the same answer without running it again.
inline bool run_here_or_in_own_process() {
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    if (unit.test_to_run_count() == 1 && GTEST_FLAG_GET(repeat) == 1) {
        return true;
    }
    static uint64_t answered_test = UINT64_MAX;
    detail::TestStarts& starts = detail::test_starts();
    if (answered_test == starts.count) {
        return false;
    }
    answered_test = starts.count;
    return detail::run_in_child_process();
}

} // namespace velkor::test

#define VELKOR_TEST_IN_OWN_PROCESS()                                                                            \
    do {                                                                                                        \
        if (!::velkor::test::run_here_or_in_own_process()) return;                                              \
    } while (false)
