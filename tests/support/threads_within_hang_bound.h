#pragma once
// Runs bodies on threads of their own and waits for all of them, for tests of lock orders: two
// threads that take the same locks in opposite orders deadlock sooner or later, and such a test
// must end rather than hang until the test runner's time-out.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "eventually.h"

namespace velkor::test {

/// Runs each body on a thread of its own and joins them all. When they have not all ended
/// within the hang bound (a deadlock), fails the test naming `what` and ends the process with
/// status 1: deadlocked threads can never be joined.
inline void run_threads_within_hang_bound(const std::vector<std::function<void()>>& bodies, const std::string& what) {
    std::mutex mutex;
    std::condition_variable ended;
    size_t running = bodies.size();
    std::vector<std::thread> threads;
    threads.reserve(bodies.size());
    for (const std::function<void()>& body : bodies) {
        threads.emplace_back([&, body] {
            body();
            std::lock_guard lock(mutex);
            running--;
            ended.notify_all();
        });
    }
    std::unique_lock lock(mutex);
    if (!ended.wait_for(lock, hang_bound, [&] { return running == 0; })) {
        ADD_FAILURE() << what << ": the threads did not end within the hang bound, a deadlock";
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(1);
    }
    lock.unlock();
    for (std::thread& thread : threads) thread.join();
}

} // namespace velkor::test
