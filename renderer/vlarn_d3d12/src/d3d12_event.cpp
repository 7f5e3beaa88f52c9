/*
 * Implements event objects on top of a mutex and a condition variable, passed around as opaque
 * handles. A handle from createEvent may be set and waited on from different threads; closeEvent
 * frees it and must come after the last use by any of them.
 */
#include "vlarn_d3d12/d3d12_event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vlarn::d3d12 {
namespace {

struct Event {
    std::mutex mutex;
    std::condition_variable signalled;
    bool manualReset = false;
    bool state = false; // guarded by mutex
};

} // namespace

HANDLE createEvent(bool manualReset, bool initiallySignalled) {
    auto* event = new Event;
    event->manualReset = manualReset;
    event->state = initiallySignalled;
    return event;
}

bool setEvent(HANDLE handle) {
    if (handle == nullptr) {
        return false;
    }
    auto* event = static_cast<Event*>(handle);
    {
        std::lock_guard lock(event->mutex);
        event->state = true;
    }
    // A manual-reset event stays set, so all waiters may go on; an auto-reset signal lets one
    // waiter through, so waking one is enough.
    if (event->manualReset) {
        event->signalled.notify_all();
    } else {
        event->signalled.notify_one();
    }
    return true;
}

uint32_t waitForEvent(HANDLE handle, uint32_t milliseconds) {
    if (handle == nullptr) {
        return WaitFailed;
    }
    auto* event = static_cast<Event*>(handle);
    std::unique_lock lock(event->mutex);
    const auto isSet = [event] { return event->state; };
    if (milliseconds == WaitInfinite) {
        event->signalled.wait(lock, isSet);
    } else if (!event->signalled.wait_for(lock, std::chrono::milliseconds(milliseconds), isSet)) {
        return WaitTimeout;
    }
    // The lock is still held here, so one signal of an auto-reset event is consumed by exactly one
    // waiter.
    if (!event->manualReset) {
        event->state = false;
    }
    return WaitObject0;
}

void closeEvent(HANDLE handle) {
    delete static_cast<Event*>(handle);
}

} // namespace vlarn::d3d12
