#pragma once
// Ends the test program when a test hangs: a thread test that deadlocks fails within two minutes
// (a loaded machine takes long, never that long) instead of at the ctest timeout.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace QELD::test {

class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit = std::chrono::seconds(120))
        : thread_([this, limit] {
              std::unique_lock lock(mutex_);
              if (!condition_.wait_for(lock, limit, [this] { return done_; })) {
                  fprintf(stderr, "watchdog: the test took longer than %lld s\n", (long long)limit.count());
                  std::abort();
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        condition_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    bool done_ = false;
    std::thread thread_;
};

} // namespace QELD::test
