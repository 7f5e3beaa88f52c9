#pragma once
// The hand-over path of the game threads: thread queues, the run queue and the turn. Inline,
// so that a message send or receive runs it without calls into another file.
#include <cstdint>
#include <cstring>

#include "ostrakern/threads.h"
#include "velkor/recomp.h"

namespace ostrakern::detail {

inline thread_local uint32_t t_current_thread = 0;
inline thread_local bool t_is_game_thread = false;

// Head of the run queue; like the queues in RDRAM, only the running game thread touches it.
inline uint32_t g_run_queue_head = 0;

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

inline void wait_turn(uint8_t* rdram, thread_context* context) {
    if (context == nullptr) {
        throw thread_terminated();
    }
    context->run.wait();
    if (context_of(rdram, t_current_thread) != context) {
        throw thread_terminated();
    }
}

// Gives the run queue's first thread its turn; the caller must already be queued or ending.
inline void wake_next(uint8_t* rdram) {
    if (g_run_queue_head == 0) {
        no_threads_left();
    }
    thread_context* context = context_of(rdram, queue_pop(rdram, run_queue));
    if (context == nullptr) {
        no_threads_left();
    }
    context->run.signal();
}

inline void swap_to(uint8_t* rdram, uint32_t thread) {
    thread_context* own = context_of(rdram, t_current_thread);
    if (thread_context* other = context_of(rdram, thread)) {
        other->run.signal();
    }
    wait_turn(rdram, own);
}

inline void check_run_queue(uint8_t* rdram) {
    const uint32_t current = t_current_thread;
    const uint32_t first = g_run_queue_head;
    if (first == 0 || current == 0) {
        return;
    }
    if (priority_of(rdram, first) > priority_of(rdram, current)) {
        queue_pop(rdram, run_queue);
        schedule(rdram, current);
        swap_to(rdram, first);
    }
}

inline void run_next_and_wait(uint8_t* rdram) {
    thread_context* own = context_of(rdram, t_current_thread);
    wake_next(rdram);
    wait_turn(rdram, own);
}

} // namespace ostrakern::detail
