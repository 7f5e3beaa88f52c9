/*
 * Delivers timer messages from one host thread. set_timer turns a countdown into an absolute tick
 * count, writes the record and queues a copy of it; the loop alone owns the set of armed timers,
 * so that set needs no lock. It takes the earliest, waits until it is due or another action
 * arrives, then posts the message and re-arms a periodic timer. Tick counts start at g_start_time
 * and follow a clock that set_clock can swap.
 */
#include "ostrakern/timer.h"

#include <atomic>
#include <cstring>
#include <map>
#include <thread>
#include <unordered_map>
#include <utility>

#include "ostrakern/mesgqueue.h"
#include "ostrakern/threads.h"
#include "velkor/platform/blocking_queue.h"
#include "velkor/platform/clock.h"
#include "velkor/platform/host.h"
#include "velkor/platform/thread.h"
#include "velkor/recomp.h"

namespace ostrakern {

namespace {

const int64_t g_start_time = int64_t(velkor::platform::monotonic_ns());
std::atomic<int64_t> g_time_offset{0};
std::atomic<velkor::platform::Clock*> g_clock{&velkor::platform::monotonic_clock()};

velkor::platform::Clock& clock() { return *g_clock.load(); }

enum class TimerActionKind : uint8_t { Add, Remove };

// A timer as armed: the action carries a copy of the record's fields, so the Timer Thread
// never reads a record that the game may be re-arming at the same moment.
struct ArmedTimer {
    // In ticks on the get_count scale; an interval of 0 means the timer fires once.
    uint64_t fire_time = 0;
    uint64_t interval = 0;
    uint32_t queue = 0;
    uint32_t message = 0;
};

struct TimerAction {
    TimerActionKind kind;
    uint32_t timer;
    ArmedTimer armed;
};

velkor::platform::BlockingQueue<TimerAction>& timer_actions() {
    // The Timer Thread runs until the process ends, so its queue is never destroyed.
    static auto* queue = new velkor::platform::BlockingQueue<TimerAction>(192);
    return *queue;
}

void store_u64(uint8_t* rdram, uint32_t address, uint64_t value) {
    std::memcpy(velkor::rdram_ptr(rdram, address), &value, sizeof(value));
}

// 46875 ticks give 1000 microseconds, hence 1000000 ns; the division drops any part of a
// microsecond, so 1 tick gives 0.
uint64_t ticks_to_ns(uint64_t ticks) { return ticks * 1000 / 46875 * 1000; }

// The pending timers in firing order, keyed by (fire time, address); re-arming a pending
// timer moves it.
class ActiveTimers {
public:
    void add(uint32_t timer, const ArmedTimer& armed) {
        // Without this the previous entry would stay under its old key and the timer would fire
        // twice.
        remove(timer);
        by_time_.emplace(std::make_pair(armed.fire_time, timer), armed);
        fire_time_of_[timer] = armed.fire_time;
    }
    void remove(uint32_t timer) {
        auto it = fire_time_of_.find(timer);
        if (it != fire_time_of_.end()) {
            by_time_.erase({it->second, timer});
            fire_time_of_.erase(it);
        }
    }
    bool empty() const { return by_time_.empty(); }
    // Needs a non-empty set, and copies the entry before erasing it.
    std::pair<uint32_t, ArmedTimer> take_first() {
        auto first = by_time_.begin();
        const std::pair<uint32_t, ArmedTimer> taken{first->first.second, first->second};
        fire_time_of_.erase(taken.first);
        by_time_.erase(first);
        return taken;
    }

private:
    // Both maps hold the same timers: one gives the firing order, the other finds a timer's key
    // from its address.
    std::map<std::pair<uint64_t, uint32_t>, ArmedTimer> by_time_;
    std::unordered_map<uint32_t, uint64_t> fire_time_of_;
};

void apply(ActiveTimers& active, const TimerAction& action) {
    if (action.kind == TimerActionKind::Add) {
        active.add(action.timer, action.armed);
    } else {
        active.remove(action.timer);
    }
}

void timer_thread_loop() {
    set_native_thread_name("Timer Thread");
    set_native_thread_priority(3);
    velkor::platform::TimerResolutionScope fine_waits;
    ActiveTimers active;
    TimerAction action;
    for (;;) {
        while (timer_actions().try_dequeue(action)) {
            apply(active, action);
        }
        while (active.empty()) {
            timer_actions().wait_dequeue(action);
            apply(active, action);
        }
        auto [timer, armed] = active.take_first();
        const int64_t due = g_start_time + int64_t(ticks_to_ns(armed.fire_time));
        const int64_t remaining = due - int64_t(clock().now_ns());
        if (remaining > 0 && timer_actions().wait_dequeue_until(action, clock(), uint64_t(due))) {
            // Put back before the action is applied: if the action re-arms this same timer, the
            // new arming must win.
            active.add(timer, armed);
            apply(active, action);
            continue;
        }
        enqueue_external_message(armed.queue, armed.message, false, EventKind::Timer);
        if (armed.interval != 0) {
            armed.fire_time = next_period_fire_time(armed.fire_time, armed.interval, get_count());
            active.add(timer, armed);
        }
    }
}

} // namespace

uint64_t next_period_fire_time(uint64_t fire_time, uint64_t interval, uint64_t now) {
    constexpr uint64_t max_periods_behind = 8;
    const uint64_t next = fire_time + interval;
    // At fire time 100 and interval 10 the next is 110. With now at 150, 110 + 80 is later, so 110
    // stands and missed periods are caught up; at 200 it is not, so they are dropped and the next
    // is 210.
    return next + max_periods_behind * interval > now ? next : now + interval;
}

int64_t time_since_start() { return int64_t(clock().now_ns()) - g_start_time; }
int64_t get_start_time() { return g_start_time; }

// One second gives 1000000 microseconds and so 46875000 ticks.
uint64_t get_count() { return uint64_t(time_since_start()) / 1000 * 46875 / 1000; }
uint64_t get_time() { return get_count() - uint64_t(g_time_offset.load()); }
// At count 500, set_time(2000) stores -1500, so at count 510 get_time gives 2010; armed timers use
// get_count and are unaffected.
void set_time(uint64_t time) { g_time_offset.store(int64_t(get_count() - time)); }

int32_t set_timer(uint8_t* rdram, uint32_t timer, uint64_t countdown, uint64_t interval, uint32_t queue,
                  uint32_t message) {
    // A countdown of 0 waits one interval first: at count 1000 with interval 200 the timer fires
    // at 1200.
    const ArmedTimer armed{get_count() + (countdown != 0 ? countdown : interval), interval, queue, message};
    store_u64(rdram, timer + os_timer::fire_time, armed.fire_time);
    store_u64(rdram, timer + os_timer::interval, interval);
    velkor::store_u32(rdram, timer + os_timer::queue, queue);
    velkor::store_u32(rdram, timer + os_timer::message, message);
    timer_actions().enqueue({TimerActionKind::Add, timer, armed});
    return 0;
}

void start_timer_thread(uint8_t*) {
    velkor::platform::start_guarded_thread("Timer Thread", timer_thread_loop).detach();
}

void sleep_milliseconds(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void sleep_until(int64_t time_point_ns) {
    if (time_point_ns > int64_t(clock().now_ns())) {
        clock().sleep_until(uint64_t(time_point_ns));
    }
}

void set_clock(velkor::platform::Clock* clock) {
    g_clock.store(clock != nullptr ? clock : &velkor::platform::monotonic_clock());
}

double time_scale() { return 1.0; }

} // namespace ostrakern
