/*
 * Runs each game thread on a host thread of its own, with the thread's record kept in rdram and
 * pointing to a host-side context. A new host thread waits for its turn, enters the game code
 * through the runtime hook, then queues its context for the cleaner thread, which joins and
 * deletes it. The context pointer in the record decides who passes the turn on: a thread whose
 * record still names its own context does so itself, and one that was cleared by another thread
 * does not.
 */
#include "ostrakern/threads.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "ostrakern/error_handling.h"
#include "ostrakern/mesgqueue.h"
#include "ostrakern/ostrakern.h"
#include "scheduler.h"
#include "state.h"
#include "velkor/platform/blocking_queue.h"
#include "velkor/platform/thread.h"
#include "velkor/recomp.h"

namespace ostrakern {

namespace {

using detail::t_current_thread;
using detail::t_is_game_thread;
using velkor::load_u32;
using velkor::store_u16;
using velkor::store_u32;

std::atomic<bool> g_duplicate_warned{false};

// A host thread cannot join itself, so finished game threads queue their contexts here and this
// one thread joins them.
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

using detail::priority_of;
using detail::read_head;
using detail::write_head;

uint32_t effective(uint32_t thread) { return thread == 0 ? t_current_thread : thread; }

// The host pointer is widened to 64 bits and copied as bytes, so the field needs no particular
// alignment; a null context marks a record whose host thread no longer belongs to it.
void set_thread_context(uint8_t* rdram, uint32_t thread, thread_context* context) {
    const uint64_t value = reinterpret_cast<uintptr_t>(context);
    std::memcpy(velkor::rdram_ptr(rdram, thread + os_thread::host_context), &value, sizeof(value));
}

void game_thread_entry(uint8_t* rdram, uint32_t thread, uint32_t entry, uint32_t arg, thread_context* context) {
    t_current_thread = thread;
    t_is_game_thread = true;
    set_native_thread_name(make_game_thread_name(rdram, thread));
    // Releases create_thread, which blocks until here, so the name above is built while the
    // creator is still waiting.
    context->ready.signal();

    // Termination during the first wait skips both the game code and the handing on of the turn;
    // only the context is still queued for the cleaner.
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
            // Cleared before the turn moves on, so the next thread cannot find a context that is
            // about to be deleted.
            set_thread_context(rdram, thread, nullptr);
            detail::wake_next(rdram);
        }
    }
    // Must stay the last use of context, since the cleaner may delete it as soon as this thread
    // has returned.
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
        // The wait has a time limit so that done() is checked again even when no thread ends.
        if (c.queue.wait_dequeue_timed(context, 10'000'000)) {
            if (context->host_thread.joinable()) {
                context->host_thread.join();
            }
            delete context;
        }
    }
}

} // namespace

namespace detail {

void warn_duplicate_insert(uint8_t* rdram, uint32_t thread) {
    if (!g_duplicate_warned.exchange(true)) {
        std::fprintf(stderr, "ostrakern: thread %d was put in a queue it was in already\n",
                     int32_t(load_u32(rdram, thread + os_thread::id)));
    }
}

void no_threads_left() {
    report_error("No threads left to run!");
    OSTRAKERN_EXIT_WITH_STATUS(1);
}

} // namespace detail

void thread_queue_insert(uint8_t* rdram, uint32_t queue, uint32_t thread) { detail::queue_insert(rdram, queue, thread); }
uint32_t thread_queue_pop(uint8_t* rdram, uint32_t queue) { return detail::queue_pop(rdram, queue); }

// Unlinks a thread from a singly linked queue. With A, B, C queued, removing B sets A's next to C
// and B's next to 0 and returns true; a thread that is not found leaves the queue untouched and
// returns false.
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

void schedule_thread(uint8_t* rdram, uint32_t thread) { detail::schedule(rdram, thread); }
void check_running_queue(uint8_t* rdram) { detail::check_run_queue(rdram); }
void swap_to_thread(uint8_t* rdram, uint32_t thread) { detail::swap_to(rdram, thread); }
void run_next_thread_and_wait(uint8_t* rdram) { detail::run_next_and_wait(rdram); }
void wait_for_turn(uint8_t* rdram, thread_context* context) { detail::wait_turn(rdram, context); }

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
    // Starts 16 bytes below the given address: 0x80200000 becomes 0x801FFFF0.
    store_u32(rdram, thread + os_thread::initial_sp, stack - 16);
    auto* context = new thread_context();
    // The record must name the context before the host thread starts, because game_thread_entry
    // compares the two.
    set_thread_context(rdram, thread, context);
    context->host_thread =
        velkor::platform::start_guarded_thread("Game thread", game_thread_entry, rdram, thread, entry, arg, context);
    context->ready.wait();
}

void start_thread(uint8_t* rdram, uint32_t thread) {
    // A game thread queues the new one and then lets the scheduler decide who runs; on other host
    // threads t_current_thread is 0.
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

// A thread that destroys itself does not return from here: the exception unwinds to
// game_thread_entry, which clears the context and passes the turn on.
void destroy_thread(uint8_t* rdram, uint32_t thread) {
    if (thread == 0 || thread == t_current_thread) {
        throw thread_terminated();
    }
    if (velkor::load_u16(rdram, thread + os_thread::state) != 0) {
        thread_queue_remove(rdram, load_u32(rdram, thread + os_thread::queue), thread);
    }
    if (thread_context* context = get_thread_context(rdram, thread)) {
        // Cleared before the signal, so that the woken thread sees it has lost its record and
        // leaves the turn with the caller.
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
        // Taking the thread out and putting it back lets the insertion place it by its new
        // priority, which is why the priority is stored first.
        if (thread_queue_remove(rdram, queue, thread)) {
            thread_queue_insert(rdram, queue, thread);
        }
    }
    check_running_queue(rdram);
}

int32_t get_thread_priority(uint8_t* rdram, uint32_t thread) { return priority_of(rdram, effective(thread)); }

bool is_game_thread() { return t_is_game_thread; }
void mark_game_thread() { t_is_game_thread = true; }

thread_context* get_thread_context(uint8_t* rdram, uint32_t thread) { return detail::context_of(rdram, thread); }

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
    // Reset first because the loop tests it before anything else, which also allows a start after
    // a join.
    c.stop = false;
    c.thread = velkor::platform::start_guarded_thread("Thread Cleaner", thread_cleaner_loop);
}

void join_thread_cleaner() {
    Cleaner& c = cleaner();
    // Setting the flag does not wake the queue wait, so the join can last until that wait times
    // out.
    c.stop = true;
    if (c.thread.joinable()) {
        c.thread.join();
    }
}

} // namespace ostrakern
