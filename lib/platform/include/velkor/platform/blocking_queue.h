#pragma once
#include "velkor/platform/clock.h"
#include "velkor/platform/semaphore.h"

#include <concurrentqueue/concurrentqueue.h>

#include <cstddef>
#include <cstdint>
#include <utility>

namespace velkor::platform {

/// A lock-free multi-producer queue whose consumers can block; blocking and timed
/// waits go through `LightweightSemaphore`, so time-outs use the monotonic clock. A consumer
/// waits for work that comes in its own time (a task, a tick, a message): it blocks at once.
template <typename T>
class BlockingQueue {
public:
    explicit BlockingQueue(size_t initial_capacity = 32)
        : queue_(initial_capacity), items_(0, LightweightSemaphore::no_spin) {}
    BlockingQueue(const BlockingQueue&) = delete;
    BlockingQueue& operator=(const BlockingQueue&) = delete;

    /// Adds an item, allocating when the preallocated room is used up; false only when out of memory.
    bool enqueue(const T& item) { return finish_enqueue(queue_.enqueue(item)); }
    bool enqueue(T&& item) { return finish_enqueue(queue_.enqueue(std::move(item))); }

    /// Takes an item if one is there; never blocks.
    bool try_dequeue(T& out) {
        if (!items_.try_wait()) {
            return false;
        }
        take(out);
        return true;
    }

    /// Blocks until an item is there and takes it.
    void wait_dequeue(T& out) {
        items_.wait();
        take(out);
    }

    /// Waits at most `timeout_ns` nanoseconds for an item; true when one was taken.
    bool wait_dequeue_timed(T& out, uint64_t timeout_ns) {
        if (!items_.wait_for(timeout_ns)) {
            return false;
        }
        take(out);
        return true;
    }

    /// Waits for an item until `clock` reaches `time_ns`; true when one was taken.
    bool wait_dequeue_until(T& out, Clock& clock, uint64_t time_ns) {
        if (!clock.wait_until(items_, time_ns)) {
            return false;
        }
        take(out);
        return true;
    }

    size_t size_approx() const {
        int64_t n = items_.available_approx();
        return n > 0 ? size_t(n) : 0;
    }

private:
    bool finish_enqueue(bool ok) {
        if (ok) {
            items_.signal();
        }
        return ok;
    }

    // The semaphore granted us an item, so one is (or is about to be) visible.
    void take(T& out) {
        while (!queue_.try_dequeue(out)) {
        }
    }

    moodycamel::ConcurrentQueue<T> queue_;
    LightweightSemaphore items_;
};

} // namespace velkor::platform
