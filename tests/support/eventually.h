#pragma once
// Waiting in tests for what another thread does: on a condition, with a bound that only catches a
// hang (a loaded machine may take long, never that long), so that no test depends on the
// machine's speed. A caller names what never happened:
//   ASSERT_TRUE(velkor::test::eventually([&] { return frames() == 2; })) << "the second frame was never drawn";
#include <chrono>
#include <thread>

namespace velkor::test {

/// How long a test waits for another thread before it calls the wait a hang.
inline constexpr std::chrono::seconds hang_bound{60};

/// Polls `done` until it holds or `hang_bound` passed; true when it held.
template <typename Predicate>
bool eventually(Predicate done) {
    const auto give_up = std::chrono::steady_clock::now() + hang_bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace velkor::test
