#pragma once
// Standard output and standard error of a stretch of a test, given back even when an assertion
// or an exception ends the test inside that stretch (a capture left open would swallow the rest
// of the program's output and make the next capture abort).
#include <gtest/gtest.h>

#include <string>

namespace velkor::test {

/// Captures stdout and/or stderr from construction until `out()`/`err()` or destruction.
class OutputCapture {
public:
    explicit OutputCapture(bool out = true, bool err = true) : out_(out), err_(err) {
        if (out_) testing::internal::CaptureStdout();
        if (err_) testing::internal::CaptureStderr();
    }
    ~OutputCapture() {
        out();
        err();
    }
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    /// What stdout got since construction, ending its capture; empty once ended.
    std::string out() {
        if (!out_) return {};
        out_ = false;
        return testing::internal::GetCapturedStdout();
    }
    /// What stderr got since construction, ending its capture; empty once ended.
    std::string err() {
        if (!err_) return {};
        err_ = false;
        return testing::internal::GetCapturedStderr();
    }

private:
    bool out_;
    bool err_;
};

} // namespace velkor::test
