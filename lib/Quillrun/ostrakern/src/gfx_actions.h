#pragma once
#include <mutex>
#include <variant>

#include "ostrakern/events.h"
#include "ostrakern/os_task.h"
#include "velkor/platform/blocking_queue.h"
#include "velkor/platform/semaphore.h"

// The work the Gfx Thread does for other threads, in the order it was asked for.
namespace ostrakern::detail {

struct SpTaskAction {
    OSTask task;
};
struct ScreenUpdateAction {
    vi_registers registers;
};
struct UpdateConfigAction {};
struct DummyWorkloadAction {
    uint32_t framebuffer;
};
struct PrepareForGameAction {
    velkor::platform::Semaphore* done;
};

using GfxAction =
    std::variant<SpTaskAction, ScreenUpdateAction, UpdateConfigAction, DummyWorkloadAction, PrepareForGameAction>;

/// Actions from any thread to the Gfx Thread. Producers enqueue under the mutex, so the
/// Gfx Thread takes them in the order they were put in.
class GfxActionQueue {
public:
    void enqueue(const GfxAction& action) {
        std::lock_guard lock(mutex_);
        queue_.enqueue(action);
    }
    bool wait_dequeue_timed(GfxAction& out, uint64_t timeout_ns) { return queue_.wait_dequeue_timed(out, timeout_ns); }

private:
    std::mutex mutex_;
    velkor::platform::BlockingQueue<GfxAction> queue_{192};
};

/// The one Gfx action queue; never destroyed, as threads may still post while the process exits.
GfxActionQueue& gfx_actions();

} // namespace ostrakern::detail
