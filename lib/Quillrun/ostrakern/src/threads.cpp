#include "ostrakern/threads.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "ostrakern/error_handling.h"
#include "ostrakern/mesgqueue.h"
#include "ostrakern/ostrakern.h"
#include "state.h"
#include "velkor/platform/blocking_queue.h"
#include "velkor/platform/thread.h"
#include "velkor/recomp.h"

namespace ostrakern {

namespace {

using velkor::load_u32;
using velkor::store_u16;
using velkor::store_u32;

thread_local uint32_t t_current_thread = 0;
thread_local bool t_is_game_thread = false;

uint32_t g_run_queue_head = 0;
std::atomic<bool> g_duplicate_warned{false};

struct Cleaner {
    velkor::platform::BlockingQueue<thread_context*> queue{192};
    std::thread thread;
    std::atomic<bool> stop{false};
};

// Game threads may still end while the process exits, so the cleaner is never destroyed.
Cleaner& cleaner() {
    static auto* instance = new Cleaner();
    return *instance;
}

// The head word of a queue: the host word of the run queue or a word in RDRAM.
uint32_t read_head(uint8_t* rdram, uint32_t queue) {
    return queue == run_queue ? g_run_queue_head : load_u32(rdram, queue);
}

void write_head(uint8_t* rdram, uint32_t queue, uint32_t value) {
    if (queue == run_queue) {
        g_run_queue_head = value;
    } else {
        store_u32(rdram, queue, value);
    }
}

int32_t priority_of(uint8_t* rdram, uint32_t thread) {
    return int32_t(load_u32(rdram, thread + os_thread::priority));
}

uint32_t effective(uint32_t thread) { return thread == 0 ? t_current_thread : thread; }

void set_thread_context(uint8_t* rdram, uint32_t thread, thread_context* context) {
    const uint64_t value = reinterpret_cast<uintptr_t>(context);
    std::memcpy(velkor::rdram_ptr(rdram, thread + os_thread::host_context), &value, sizeof(value));
}

// Gives the run queue's first thread its turn; the caller must already be queued or ending.
void wake_next_thread(uint8_t* rdram) {
    if (thread_queue_empty(rdram, run_queue)) {
        report_error("No threads left to run!");
        OSTRAKERN_EXIT_WITH_STATUS(1);
    }
    const uint32_t next = thread_queue_pop(rdram, run_queue);
    thread_context* context = get_thread_context(rdram, next);
    if (context == nullptr) {
        report_error("No threads left to run!");
        OSTRAKERN_EXIT_WITH_STATUS(1);
    }
    context->run.signal();
}

void game_thread_entry(uint8_t* rdram, uint32_t thread, uint32_t entry, uint32_t arg, thread_context* context) {
    t_current_thread = thread;
    t_is_game_thread = true;
    set_native_thread_name(make_game_thread_name(rdram, thread));
    context->ready.signal();

    bool destroyed_before_first_turn = false;
    try {
        wait_for_turn(rdram, context);
    } catch (const thread_terminated&) {
        destroyed_before_first_turn = true;
    }
    if (!destroyed_before_first_turn) {
        if (get_thread_context(rdram, thread) == context) {
            try {
                const runtime_hooks& hooks = get_runtime_hooks();
                if (hooks.run_thread_entry != nullptr) {
                    hooks.run_thread_entry(rdram, entry, load_u32(rdram, thread + os_thread::initial_sp), arg);
                }
            } catch (const thread_terminated&) {
            }
        }
        // Ended or destroyed itself: pass the turn on. A thread destroyed by another
        // leaves it to its destroyer, which is still running.
        if (get_thread_context(rdram, thread) == context) {
            set_thread_context(rdram, thread, nullptr);
            wake_next_thread(rdram);
        }
    }
    cleaner().queue.enqueue(context);
}

void thread_cleaner_loop() {
    set_native_thread_name("Thread Cleaner");
    Cleaner& c = cleaner();
    const auto done = [&c] {
        const runtime_hooks& hooks = get_runtime_hooks();
        return c.stop.load() || (hooks.exit_requested != nullptr && hooks.exit_requested());
    };
    while (!done()) {
        thread_context* context = nullptr;
        if (c.queue.wait_dequeue_timed(context, 10'000'000)) {
            if (context->host_thread.joinable()) {
                context->host_thread.join();
            }
            delete context;
        }
    }
}

} // namespace

void thread_queue_insert(uint8_t* rdram, uint32_t queue, uint32_t thread) {
    for (uint32_t t = read_head(rdram, queue); t != 0; t = load_u32(rdram, t + os_thread::next)) {
        if (t == thread) {
            if (!g_duplicate_warned.exchange(true)) {
                std::fprintf(stderr, "ostrakern: thread %d was put in a queue it was in already\n",
                             int32_t(load_u32(rdram, thread + os_thread::id)));
            }
            return;
        }
    }
    const int32_t priority = priority_of(rdram, thread);
    // Before the first thread of lower or equal priority: the newest of a priority goes first.
    uint32_t previous = 0;
    uint32_t t = read_head(rdram, queue);
    while (t != 0 && priority_of(rdram, t) > priority) {
        previous = t;
        t = load_u32(rdram, t + os_thread::next);
    }
    store_u32(rdram, thread + os_thread::next, t);
    if (previous == 0) {
        write_head(rdram, queue, thread);
    } else {
        store_u32(rdram, previous + os_thread::next, thread);
    }
    store_u32(rdram, thread + os_thread::queue, queue);
}

uint32_t thread_queue_pop(uint8_t* rdram, uint32_t queue) {
    const uint32_t first = read_head(rdram, queue);
    write_head(rdram, queue, load_u32(rdram, first + os_thread::next));
    store_u32(rdram, first + os_thread::queue, 0);
    return first;
}

bool thread_queue_remove(uint8_t* rdram, uint32_t queue, uint32_t thread) {
    if (queue == 0) {
        return false;
    }
    uint32_t previous = 0;
    for (uint32_t t = read_head(rdram, queue); t != 0; previous = t, t = load_u32(rdram, t + os_thread::next)) {
        if (t == thread) {
            const uint32_t next = load_u32(rdram, t + os_thread::next);
            if (previous == 0) {
                write_head(rdram, queue, next);
            } else {
                store_u32(rdram, previous + os_thread::next, next);
            }
            store_u32(rdram, t + os_thread::next, 0);
            return true;
        }
    }
    return false;
}

bool thread_queue_empty(uint8_t* rdram, uint32_t queue) { return read_head(rdram, queue) == 0; }
uint32_t thread_queue_peek(uint8_t* rdram, uint32_t queue) { return read_head(rdram, queue); }

uint32_t current_thread() { return t_current_thread; }

void schedule_thread(uint8_t* rdram, uint32_t thread) {
    thread_queue_insert(rdram, run_queue, thread);
    store_u16(rdram, thread + os_thread::state, 1);
}

void check_running_queue(uint8_t* rdram) {
    const uint32_t current = t_current_thread;
    if (thread_queue_empty(rdram, run_queue) || current == 0) {
        return;
    }
    const uint32_t first = thread_queue_peek(rdram, run_queue);
    if (priority_of(rdram, first) > priority_of(rdram, current)) {
        thread_queue_pop(rdram, run_queue);
        schedule_thread(rdram, current);
        swap_to_thread(rdram, first);
    }
}

void swap_to_thread(uint8_t* rdram, uint32_t thread) {
    thread_context* own = get_thread_context(rdram, t_current_thread);
    thread_context* other = get_thread_context(rdram, thread);
    if (other != nullptr) {
        other->run.signal();
    }
    wait_for_turn(rdram, own);
}

void run_next_thread_and_wait(uint8_t* rdram) {
    thread_context* own = get_thread_context(rdram, t_current_thread);
    wake_next_thread(rdram);
    wait_for_turn(rdram, own);
}

void wait_for_turn(uint8_t* rdram, thread_context* context) {
    if (context == nullptr) {
        throw thread_terminated();
    }
    context->run.wait();
    if (get_thread_context(rdram, t_current_thread) != context) {
        throw thread_terminated();
    }
}

void idle_loop(uint8_t* rdram) {
    for (;;) {
        wait_for_external_message(rdram);
        check_running_queue(rdram);
    }
}

void pump_messages_and_yield(uint8_t* rdram) {
    wait_for_external_message_timed(rdram, 1);
    check_running_queue(rdram);
}

void create_thread(uint8_t* rdram, uint32_t thread, uint32_t id, uint32_t entry, uint32_t arg, uint32_t stack,
                   int32_t priority) {
    store_u32(rdram, thread + os_thread::next, 0);
    store_u32(rdram, thread + os_thread::queue, 0);
    store_u32(rdram, thread + os_thread::priority, uint32_t(priority));
    store_u32(rdram, thread + os_thread::id, id);
    store_u16(rdram, thread + os_thread::state, 0);
    store_u32(rdram, thread + os_thread::initial_sp, stack - 16);
    auto* context = new thread_context();
    set_thread_context(rdram, thread, context);
    context->host_thread =
        velkor::platform::start_guarded_thread("Game thread", game_thread_entry, rdram, thread, entry, arg, context);
    context->ready.wait();
}

void start_thread(uint8_t* rdram, uint32_t thread) {
    if (t_current_thread != 0) {
        schedule_thread(rdram, thread);
        check_running_queue(rdram);
        return;
    }
    // A host thread (the Game Start Thread) starts the game's first thread: it runs at once.
    store_u16(rdram, thread + os_thread::state, 1);
    if (thread_context* context = get_thread_context(rdram, thread)) {
        context->run.signal();
    }
}

void destroy_thread(uint8_t* rdram, uint32_t thread) {
    if (thread == 0 || thread == t_current_thread) {
        throw thread_terminated();
    }
    if (velkor::load_u16(rdram, thread + os_thread::state) != 0) {
        thread_queue_remove(rdram, load_u32(rdram, thread + os_thread::queue), thread);
    }
    if (thread_context* context = get_thread_context(rdram, thread)) {
        set_thread_context(rdram, thread, nullptr);
        context->run.signal();
    }
}

void set_thread_priority(uint8_t* rdram, uint32_t thread, int32_t priority) {
    thread = effective(thread);
    if (priority_of(rdram, thread) == priority) {
        return;
    }
    store_u32(rdram, thread + os_thread::priority, uint32_t(priority));
    if (thread != t_current_thread && velkor::load_u16(rdram, thread + os_thread::state) == 1) {
        const uint32_t queue = load_u32(rdram, thread + os_thread::queue);
        if (thread_queue_remove(rdram, queue, thread)) {
            thread_queue_insert(rdram, queue, thread);
        }
    }
    check_running_queue(rdram);
}

int32_t get_thread_priority(uint8_t* rdram, uint32_t thread) { return priority_of(rdram, effective(thread)); }

bool is_game_thread() { return t_is_game_thread; }
void mark_game_thread() { t_is_game_thread = true; }

thread_context* get_thread_context(uint8_t* rdram, uint32_t thread) {
    if (thread == 0) {
        return nullptr;
    }
    uint64_t value;
    std::memcpy(&value, velkor::rdram_ptr(rdram, thread + os_thread::host_context), sizeof(value));
    return reinterpret_cast<thread_context*>(uintptr_t(value));
}

std::string make_game_thread_name(uint8_t* rdram, uint32_t thread) {
    const uint32_t id = load_u32(rdram, thread + os_thread::id);
    const threads::callbacks_t& callbacks = detail::state().thread_callbacks;
    if (callbacks.get_game_thread_name != nullptr) {
        return callbacks.get_game_thread_name(id, priority_of(rdram, thread));
    }
    return "Game Thread " + std::to_string(id);
}

void set_native_thread_name(const std::string& name) { velkor::platform::set_current_thread_name(name); }

void set_native_thread_priority(int level) {
    if (level < 0 || level > 4) {
        throw std::runtime_error("Invalid thread priority!");
    }
}

void start_thread_cleaner() {
    Cleaner& c = cleaner();
    c.stop = false;
    c.thread = velkor::platform::start_guarded_thread("Thread Cleaner", thread_cleaner_loop);
}

void join_thread_cleaner() {
    Cleaner& c = cleaner();
    c.stop = true;
    if (c.thread.joinable()) {
        c.thread.join();
    }
}

} // namespace ostrakern
