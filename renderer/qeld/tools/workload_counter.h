#pragma once
// The tests' and demos' double of the workload queue: a workload progress fed by hand.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "qeld/shared_queue_resources.h"

namespace QELD {

class WorkloadCounter : public WorkloadProgress {
public:
    void setRendered(uint64_t workloadId) {
        {
            std::lock_guard lock(mutex_);
            if (workloadId > rendered_) rendered_ = workloadId;
        }
        condition_.notify_all();
    }
    uint64_t rendered() {
        std::lock_guard lock(mutex_);
        return rendered_;
    }
    void waitForRendered(uint64_t workloadId, const std::atomic<bool>& running) override {
        std::unique_lock lock(mutex_);
        condition_.wait(lock, [&] { return rendered_ >= workloadId || !running.load(); });
    }
    void wakeWaiters() override {
        // Taking the lock orders the wake after a waiter's check of `running`.
        { std::lock_guard lock(mutex_); }
        condition_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    uint64_t rendered_ = 0;
};

} // namespace QELD
