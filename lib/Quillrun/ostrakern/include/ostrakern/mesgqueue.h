#pragma once
#include <cstdint>

// The game's message queues (in RDRAM) and the one path by which host threads reach
// them: messages posted to a host-side queue and delivered by a game thread.
namespace ostrakern {

/// Fields of the game's OSMesgQueue record.
namespace os_mesg_queue {
constexpr uint32_t receivers = 0x00;
constexpr uint32_t senders = 0x04;
constexpr uint32_t valid_count = 0x08;
constexpr uint32_t first = 0x0C;
constexpr uint32_t msg_count = 0x10;
constexpr uint32_t msg = 0x14;
} // namespace os_mesg_queue

/// Event kinds whose messages may be kept and retried when their queue is full.
enum class EventKind : uint8_t { Timer = 0, SP = 1, SI = 2, AI = 3, VI = 4, PI = 5, DP = 6 };

constexpr int32_t mesg_block = 1;

bool mesg_queue_push(uint8_t* rdram, uint32_t queue, uint32_t message, bool jam, bool block);
bool mesg_queue_pop(uint8_t* rdram, uint32_t queue, uint32_t out, bool block);

/// 0 on success, -1 when the queue was full and `flags` asked not to block. From a host
/// thread the message is posted instead and the result is 0.
int32_t send_mesg(uint8_t* rdram, uint32_t queue, uint32_t message, int32_t flags);
int32_t jam_mesg(uint8_t* rdram, uint32_t queue, uint32_t message, int32_t flags);
/// 0 on success, -1 when the queue was empty and `flags` asked not to block.
int32_t recv_mesg(uint8_t* rdram, uint32_t queue, uint32_t out, int32_t flags);

/// Posts a message from a host thread; kept for a retry when the kind's retry bit is set.
void enqueue_external_message(uint32_t queue, uint32_t message, bool jam, EventKind kind);
/// Delivers every posted message; those kept for a retry are posted again after them.
void dequeue_external_messages(uint8_t* rdram);
/// Waits for one posted message and delivers it.
void wait_for_external_message(uint8_t* rdram);
/// Waits at most `milliseconds` for one posted message and delivers it.
void wait_for_external_message_timed(uint8_t* rdram, uint32_t milliseconds);

/// Posts the message of every waiter registered for (id, kind) and forgets those waiters.
void send_event_for_id(uint32_t id, uint32_t kind);
/// Registers a waiter: `send_event_for_id(id, kind)` posts `message` to `queue` once.
void add_event_waiter(uint32_t queue, uint32_t message, uint32_t id, uint32_t kind);

} // namespace ostrakern
