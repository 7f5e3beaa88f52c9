#pragma once
// The hand-over path of the game threads: thread queues, the run queue and the turn. Inline,
// so that a message send or receive runs it without calls into another file.
#include <cstdint>
#include <cstring>

#include "ostrakern/threads.h"
#include "velkor/recomp.h"

namespace ostrakern::detail {

// The hand-over path reads its thread-locals many times per hand-over. This library is linked
// into the executable, where the initial-exec model reads each at a fixed offset from the thread
// pointer, without the lookup of the general model.
#define OSTRAKERN_FAST_TLS [[gnu::tls_model("initial-exec")]]

OSTRAKERN_FAST_TLS inline thread_local uint32_t t_current_thread = 0;
OSTRAKERN_FAST_TLS inline thread_local bool t_is_game_thread = false;

// Head of the run queue; like the queues in RDRAM, only the running game thread touches it.
inline uint32_t g_run_queue_head = 0;

// What a thread's hand-over path touched, for when its turn comes back: the thread it handed
// the turn to (most often the one that hands it back) and the last two queues it used.
OSTRAKERN_FAST_TLS inline thread_local uint32_t t_handed_to = 0;
OSTRAKERN_FAST_TLS inline thread_local uint32_t t_recent_queues[2] = {0, 0};

inline void note_queue(uint32_t queue) {
    if (t_recent_queues[0] != queue) {
        t_recent_queues[1] = t_recent_queues[0];
        t_recent_queues[0] = queue;
    }
}

// Cold paths, out of line.
void warn_duplicate_insert(uint8_t* rdram, uint32_t thread);
[[noreturn]] void no_threads_left();

// The head word of a queue: the host word of the run queue or a word in RDRAM.
inline uint32_t read_head(uint8_t* rdram, uint32_t queue) {
    return queue == run_queue ? g_run_queue_head : velkor::load_u32(rdram, queue);
}

inline void write_head(uint8_t* rdram, uint32_t queue, uint32_t value) {
    if (queue == run_queue) {
        g_run_queue_head = value;
    } else {
        velkor::store_u32(rdram, queue, value);
    }
}

inline int32_t priority_of(uint8_t* rdram, uint32_t thread) {
    return int32_t(velkor::load_u32(rdram, thread + os_thread::priority));
}

inline thread_context* context_of(uint8_t* rdram, uint32_t thread) {
    if (thread == 0) {
        return nullptr;
    }
    uint64_t value;
    std::memcpy(&value, velkor::rdram_ptr(rdram, thread + os_thread::host_context), sizeof(value));
    return reinterpret_cast<thread_context*>(uintptr_t(value));
}

inline void queue_insert(uint8_t* rdram, uint32_t queue, uint32_t thread) {
    for (uint32_t t = read_head(rdram, queue); t != 0; t = velkor::load_u32(rdram, t + os_thread::next)) {
        if (t == thread) {
            warn_duplicate_insert(rdram, thread);
            return;
        }
    }
    const int32_t priority = priority_of(rdram, thread);
    // Before the first thread of lower or equal priority: the newest of a priority goes first.
    uint32_t previous = 0;
    uint32_t t = read_head(rdram, queue);
    while (t != 0 && priority_of(rdram, t) > priority) {
        previous = t;
        t = velkor::load_u32(rdram, t + os_thread::next);
    }
    velkor::store_u32(rdram, thread + os_thread::next, t);
    if (previous == 0) {
        write_head(rdram, queue, thread);
    } else {
        velkor::store_u32(rdram, previous + os_thread::next, thread);
    }
    velkor::store_u32(rdram, thread + os_thread::queue, queue);
}

inline uint32_t queue_pop(uint8_t* rdram, uint32_t queue) {
    const uint32_t first = read_head(rdram, queue);
    write_head(rdram, queue, velkor::load_u32(rdram, first + os_thread::next));
    velkor::store_u32(rdram, first + os_thread::queue, 0);
    return first;
}

inline void schedule(uint8_t* rdram, uint32_t thread) {
    queue_insert(rdram, run_queue, thread);
    velkor::store_u16(rdram, thread + os_thread::state, 1);
}

// Asks for a line in the state for writing; a hint only, it never faults.
inline void prefetch_for_write(const void* address) {
#if defined(__x86_64__)
    // The compiler's builtin reads unless the target names this instruction, which every x86-64
    // processor the program supports has.
    asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(address)));
#else
    __builtin_prefetch(address, 1, 3);
#endif
}

inline void prefetch_record(uint8_t* rdram, uint32_t vram) {
    if (vram != 0) {
        prefetch_for_write(velkor::rdram_ptr(rdram, vram));
    }
}

inline void wait_turn(uint8_t* rdram, thread_context* context) {
    if (context == nullptr) {
        throw thread_terminated();
    }
    context->run.wait();
    // The thread that handed the turn back wrote these last, on its own core. Asked for at once,
    // their transfers overlap instead of coming one after another as the code reaches each.
    prefetch_record(rdram, t_current_thread);
    prefetch_record(rdram, t_handed_to);
    prefetch_record(rdram, t_recent_queues[0]);
    prefetch_record(rdram, t_recent_queues[1]);
    prefetch_for_write(&g_run_queue_head);
    if (context_of(rdram, t_current_thread) != context) {
        throw thread_terminated();
    }
}

// Gives the run queue's first thread its turn; the caller must already be queued or ending.
inline void wake_next(uint8_t* rdram) {
    if (g_run_queue_head == 0) {
        no_threads_left();
    }
    const uint32_t next = queue_pop(rdram, run_queue);
    thread_context* context = context_of(rdram, next);
    if (context == nullptr) {
        no_threads_left();
    }
    t_handed_to = next;
    context->run.signal();
}

inline void swap_to(uint8_t* rdram, uint32_t thread) {
    thread_context* own = context_of(rdram, t_current_thread);
    if (thread_context* other = context_of(rdram, thread)) {
        t_handed_to = thread;
        other->run.signal();
    }
    wait_turn(rdram, own);
}

// Puts the running thread back in the run queue and gives the turn to the queue's head. Out of
// line, like `wait_in_queue`: the paths that hand over are few, the ones that do not stay short.
[[gnu::noinline]] inline void yield_to_first(uint8_t* rdram, uint32_t current, uint32_t first) {
    queue_pop(rdram, run_queue);
    schedule(rdram, current);
    swap_to(rdram, first);
}

inline void check_run_queue(uint8_t* rdram) {
    const uint32_t current = t_current_thread;
    const uint32_t first = g_run_queue_head;
    if (first == 0 || current == 0) {
        return;
    }
    if (priority_of(rdram, first) > priority_of(rdram, current)) {
        yield_to_first(rdram, current, first);
    }
}

inline void run_next_and_wait(uint8_t* rdram) {
    thread_context* own = context_of(rdram, t_current_thread);
    wake_next(rdram);
    wait_turn(rdram, own);
}

// Queues the running thread on `queue` (a message queue's senders or receivers) until it is woken.
[[gnu::noinline]] inline void wait_in_queue(uint8_t* rdram, uint32_t queue) {
    queue_insert(rdram, queue, t_current_thread);
    run_next_and_wait(rdram);
}

} // namespace ostrakern::detail
