#pragma once
#include <cstdint>
#include <exception>
#include <string>
#include <thread>

#include "velkor/platform/semaphore.h"

// Game threads: one runs at a time, on a host thread of its own, and hands over by
// priority. The thread records and queue heads live in RDRAM and are shared with the
// game; only the running game thread touches them.
namespace ostrakern {

/// Fields of the game's OSThread record (offsets in the game's view).
namespace os_thread {
constexpr uint32_t next = 0x00;
constexpr uint32_t priority = 0x04;
constexpr uint32_t queue = 0x08;
constexpr uint32_t state = 0x10;
constexpr uint32_t id = 0x14;
constexpr uint32_t host_context = 0x20;
constexpr uint32_t initial_sp = 0x28;
} // namespace os_thread

/// Queue id of the run queue; any other queue id is the game address of a head word.
constexpr uint32_t run_queue = 0xFFFFFFFF;

/// Host side of one game thread.
struct thread_context {
    std::thread host_thread;
    // Signalled to give the thread its turn: a hand-over, or the end of a wait in a queue (the
    // spin adapts to which of them the thread's waits are).
    velkor::platform::LightweightSemaphore run{0, velkor::platform::LightweightSemaphore::hand_over_spin_ns};
    // Signalled once the new host thread has started, which takes far longer than a spin.
    velkor::platform::LightweightSemaphore ready{0, velkor::platform::LightweightSemaphore::no_spin};
};

/// Thrown on a destroyed game thread's host thread to unwind it.
struct thread_terminated : std::exception {};

// Thread queues.
void thread_queue_insert(uint8_t* rdram, uint32_t queue, uint32_t thread);
uint32_t thread_queue_pop(uint8_t* rdram, uint32_t queue);
bool thread_queue_remove(uint8_t* rdram, uint32_t queue, uint32_t thread);
bool thread_queue_empty(uint8_t* rdram, uint32_t queue);
uint32_t thread_queue_peek(uint8_t* rdram, uint32_t queue);

// Scheduling.
uint32_t current_thread();
void schedule_thread(uint8_t* rdram, uint32_t thread);
void check_running_queue(uint8_t* rdram);
void swap_to_thread(uint8_t* rdram, uint32_t thread);
/// Hands over to the run queue's first thread and waits; the caller was queued elsewhere.
void run_next_thread_and_wait(uint8_t* rdram);
void wait_for_turn(uint8_t* rdram, thread_context* context);
/// Replaces the game's idle loop: delivers messages from host threads forever.
[[noreturn]] void idle_loop(uint8_t* rdram);
/// Delivers at most one message from a host thread (waiting up to 1 ms), then yields to a higher priority.
void pump_messages_and_yield(uint8_t* rdram);

// Thread operations of the game.
void create_thread(uint8_t* rdram, uint32_t thread, uint32_t id, uint32_t entry, uint32_t arg, uint32_t stack,
                   int32_t priority);
void start_thread(uint8_t* rdram, uint32_t thread);
void destroy_thread(uint8_t* rdram, uint32_t thread);
void set_thread_priority(uint8_t* rdram, uint32_t thread, int32_t priority);
int32_t get_thread_priority(uint8_t* rdram, uint32_t thread);
bool is_game_thread();
void mark_game_thread();
/// The host context an OSThread refers to; null once it was destroyed or ended.
thread_context* get_thread_context(uint8_t* rdram, uint32_t thread);

// Names and host priorities.
std::string make_game_thread_name(uint8_t* rdram, uint32_t thread);
void set_native_thread_name(const std::string& name);
/// Levels 0 to 4; a larger level throws std::runtime_error "Invalid thread priority!".
void set_native_thread_priority(int level);

// The thread cleaner joins the host threads of ended game threads.
void start_thread_cleaner();
void join_thread_cleaner();

} // namespace ostrakern
