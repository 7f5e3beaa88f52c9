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
#include "velkor/recomp.h"

namespace ostrakern {

namespace {

const int64_t g_start_time = int64_t(velkor::platform::monotonic_ns());
std::atomic<int64_t> g_time_offset{0};

enum class TimerActionKind : uint8_t { Add, Remove };
struct TimerAction {
    TimerActionKind kind;
    uint32_t timer;
};

// The Timer Thread runs until the process ends, so its queue is never destroyed.
velkor::platform::BlockingQueue<TimerAction>& timer_actions() {
    static auto* queue = new velkor::platform::BlockingQueue<TimerAction>(192);
    return *queue;
}

uint64_t load_u64(uint8_t* rdram, uint32_t address) {
    uint64_t value;
    std::memcpy(&value, velkor::rdram_ptr(rdram, address), sizeof(value));
    return value;
}

void store_u64(uint8_t* rdram, uint32_t address, uint64_t value) {
    std::memcpy(velkor::rdram_ptr(rdram, address), &value, sizeof(value));
}

uint64_t ticks_to_ns(uint64_t ticks) { return ticks * 1000 / 46875 * 1000; }

// The pending timers, keyed by (fire time, address) as copied when each was armed, so a
// record the game changes afterwards cannot break the order; re-arming moves a timer.
class ActiveTimers {
public:
    void add(uint8_t* rdram, uint32_t timer) {
        remove(timer);
        const uint64_t fire = load_u64(rdram, timer + os_timer::fire_time);
        by_time_.emplace(std::make_pair(fire, timer), timer);
        fire_time_of_[timer] = fire;
    }
    void remove(uint32_t timer) {
        auto it = fire_time_of_.find(timer);
        if (it != fire_time_of_.end()) {
            by_time_.erase({it->second, timer});
            fire_time_of_.erase(it);
        }
    }
    bool empty() const { return by_time_.empty(); }
    std::pair<uint64_t, uint32_t> take_first() {
        auto first = by_time_.begin();
        const std::pair<uint64_t, uint32_t> key = first->first;
        by_time_.erase(first);
        fire_time_of_.erase(key.second);
        return key;
    }
    void put_back(uint64_t fire, uint32_t timer) {
        by_time_.emplace(std::make_pair(fire, timer), timer);
        fire_time_of_[timer] = fire;
    }

private:
    std::map<std::pair<uint64_t, uint32_t>, uint32_t> by_time_;
    std::unordered_map<uint32_t, uint64_t> fire_time_of_;
};

void apply(uint8_t* rdram, ActiveTimers& active, const TimerAction& action) {
    if (action.kind == TimerActionKind::Add) {
        active.add(rdram, action.timer);
    } else {
        active.remove(action.timer);
    }
}

void timer_thread_loop(uint8_t* rdram) {
    set_native_thread_name("Timer Thread");
    set_native_thread_priority(3);
    velkor::platform::TimerResolutionScope fine_waits;
    ActiveTimers active;
    TimerAction action;
    for (;;) {
        while (timer_actions().try_dequeue(action)) {
            apply(rdram, active, action);
        }
        while (active.empty()) {
            timer_actions().wait_dequeue(action);
            apply(rdram, active, action);
        }
        const auto [fire, timer] = active.take_first();
        const int64_t due = g_start_time + int64_t(ticks_to_ns(fire));
        const int64_t remaining = due - int64_t(velkor::platform::monotonic_ns());
        if (remaining > 0 && timer_actions().wait_dequeue_timed(action, uint64_t(remaining))) {
            active.put_back(fire, timer);
            apply(rdram, active, action);
            continue;
        }
        enqueue_external_message(velkor::load_u32(rdram, timer + os_timer::queue),
                                 velkor::load_u32(rdram, timer + os_timer::message), false, EventKind::Timer);
        const uint64_t interval = load_u64(rdram, timer + os_timer::interval);
        if (interval != 0) {
            // The next period follows the due time while the timer keeps up, so wake-up
            // latency does not add up; a timer that fell a whole period behind restarts
            // from now instead of firing in a burst.
            const uint64_t now = get_count();
            const uint64_t next = fire + interval > now ? fire + interval : now + interval;
            store_u64(rdram, timer + os_timer::fire_time, next);
            active.put_back(next, timer);
        }
    }
}

} // namespace

int64_t time_since_start() { return int64_t(velkor::platform::monotonic_ns()) - g_start_time; }
int64_t get_start_time() { return g_start_time; }

uint64_t get_count() { return uint64_t(time_since_start()) / 1000 * 46875 / 1000; }
uint64_t get_time() { return get_count() - uint64_t(g_time_offset.load()); }
void set_time(uint64_t time) { g_time_offset.store(int64_t(get_count() - time)); }

int32_t set_timer(uint8_t* rdram, uint32_t timer, uint64_t countdown, uint64_t interval, uint32_t queue,
                  uint32_t message) {
    const uint64_t fire = get_count() + (countdown != 0 ? countdown : interval);
    store_u64(rdram, timer + os_timer::fire_time, fire);
    store_u64(rdram, timer + os_timer::interval, interval);
    velkor::store_u32(rdram, timer + os_timer::queue, queue);
    velkor::store_u32(rdram, timer + os_timer::message, message);
    timer_actions().enqueue({TimerActionKind::Add, timer});
    return 0;
}

void start_timer_thread(uint8_t* rdram) { std::thread(timer_thread_loop, rdram).detach(); }

void sleep_milliseconds(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void sleep_until(int64_t time_point_ns) {
    const int64_t remaining = time_point_ns - int64_t(velkor::platform::monotonic_ns());
    if (remaining > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds((remaining + 999'999) / 1'000'000));
    }
}

double time_scale() { return 1.0; }

} // namespace ostrakern
