#pragma once
// For tests of state the program sets up once per process: a test that starts with
// VELKOR_TEST_IN_OWN_PROCESS() runs its body in a fresh process of its own when the test
// program runs other tests too, and reports that run's failures as its own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>

#include "command_run.h"

namespace velkor::test {

/// True when this process runs the current test alone (once); otherwise runs it again in
/// a child process, adds a failure with the child's output when it fails, and returns false.
inline bool run_here_or_in_own_process() {
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    if (unit.test_to_run_count() == 1 && GTEST_FLAG_GET(repeat) == 1) {
        return true;
    }
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0) {
        ADD_FAILURE() << "can't find the test program to run this test in a process of its own";
        return false;
    }
    const testing::TestInfo& test = *unit.current_test_info();
    // Test names hold only letters, digits, '_' and '/', so single quotes are enough.
    const std::string command = "'" + std::string(self, size_t(length)) + "' '--gtest_filter=" +
                                test.test_suite_name() + "." + test.name() +
                                "' --gtest_repeat=1 --gtest_shuffle=0 --gtest_also_run_disabled_tests";
    const CommandRun run = run_command(command);
    if (run.exit_code != 0 || run.output.find("[  PASSED  ] 1 test.") == std::string::npos) {
        ADD_FAILURE() << "did not pass in a process of its own (exit code " << run.exit_code << "):\n"
                      << run.output;
    }
    return false;
}

} // namespace velkor::test

#define VELKOR_TEST_IN_OWN_PROCESS()                                                                            \
    do {                                                                                                        \
        if (!::velkor::test::run_here_or_in_own_process()) return;                                              \
    } while (false)
