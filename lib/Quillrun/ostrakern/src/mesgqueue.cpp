/*
 * Moves 32-bit messages through ring queues that live in RDRAM, and parks or wakes game threads as
 * those rings fill and empty. A send from outside a game thread does not touch the ring: it goes
 * into one host-side queue, which sends, receives and the wait functions later empty into the
 * rings. The rings have no lock of their own and rely on the scheduler letting one game thread run
 * at a time. Waking a thread merely puts it in the run queue; the turn changes hands in a later
 * run-queue check or when the running thread waits.
 */
#include "ostrakern/mesgqueue.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "ostrakern/ostrakern.h"
#include "ostrakern/threads.h"
#include "scheduler.h"
#include "state.h"
#include "velkor/platform/blocking_queue.h"
#include "velkor/recomp.h"

namespace ostrakern {

namespace {

using velkor::load_u32;
using velkor::store_u32;

// A message on its way from a host thread to a ring. `retry` decides what happens if the ring is
// full on delivery: 0 drops the message, 1 keeps it for another attempt.
struct QueuedMessage {
    uint32_t queue;
    uint32_t message;
    uint8_t jam;
    uint8_t retry;
};

using ExternalQueue = velkor::platform::BlockingQueue<QueuedMessage>;

// The queue once it exists; until then nothing was posted. Lets a send or receive look at the
// count without the guarded construction below.
std::atomic<ExternalQueue*> g_external_queue{nullptr};

// Host threads may still post while the process exits, so the queue is never destroyed.
ExternalQueue& external_queue() {
    static ExternalQueue* queue = [] {
        auto* created = new ExternalQueue(192);
        // The release store pairs with the acquire load in `deliver_external_messages`, so a
        // thread that sees the pointer also sees a fully built queue.
        g_external_queue.store(created, std::memory_order_release);
        return created;
    }();
    return *queue;
}

// A one-shot request: when the event with this `id` and `kind` is sent, `message` is posted to
// `queue` and the entry is removed.
struct EventWaiter {
    uint32_t queue;
    uint32_t message;
    uint32_t id;
    uint32_t kind;
};

std::mutex g_waiters_mutex;
// Allocated once and never freed, so a host thread can still use it during static destruction.
std::vector<EventWaiter>& g_waiters = *new std::vector<EventWaiter>();

constexpr uint64_t ns_per_ms = 1'000'000;

bool retry_bit(EventKind kind) {
    const EventRetryFlags& flags = detail::state().retry_flags;
    switch (kind) {
        case EventKind::Timer: return flags.timer;
        case EventKind::SP: return flags.sp;
        case EventKind::SI: return flags.si;
        case EventKind::AI: return flags.ai;
        case EventKind::VI: return flags.vi;
        case EventKind::PI: return flags.pi;
        case EventKind::DP: return flags.dp;
    }
    // Kinds without a flag are not retried.
    return false;
}

uint32_t valid_count(uint8_t* rdram, uint32_t queue) { return load_u32(rdram, queue + os_mesg_queue::valid_count); }
uint32_t msg_count(uint8_t* rdram, uint32_t queue) { return load_u32(rdram, queue + os_mesg_queue::msg_count); }

// `value % count` for a count above 0, without a division where the value is below twice the
// count, as a ring index plus one step always is.
inline uint32_t ring_index(uint32_t value, uint32_t count) {
    if (value < count) {
        return value;
    }
    return value - count < count ? value - count : value % count;
}

// A queue without slots is both full and empty.
bool is_full(uint8_t* rdram, uint32_t queue) { return valid_count(rdram, queue) >= msg_count(rdram, queue); }
bool is_empty(uint8_t* rdram, uint32_t queue) {
    return valid_count(rdram, queue) == 0 || msg_count(rdram, queue) == 0;
}

// Stores into a queue known not to be full and wakes its first receiver.
[[gnu::always_inline]] inline void store_message(uint8_t* rdram, uint32_t queue, uint32_t message, bool jam) {
    // Not being full means count is above valid, hence above 0, which `ring_index` needs.
    const uint32_t count = msg_count(rdram, queue);
    const uint32_t valid = valid_count(rdram, queue);
    uint32_t first = load_u32(rdram, queue + os_mesg_queue::first);
    uint32_t slot;
    if (jam) {
        // Jamming steps the read position back by one, so this message is received next. Adding
        // count before subtracting avoids wrapping below zero: with 8 slots and first 0, 0 + 8 - 1
        // gives slot 7.
        first = ring_index(first + count - 1, count);
        store_u32(rdram, queue + os_mesg_queue::first, first);
        slot = first;
    } else {
        // The slot after the newest message: with 8 slots, first 6 and 3 messages waiting, 9 wraps
        // to slot 1.
        slot = ring_index(first + valid, count);
    }
    store_u32(rdram, load_u32(rdram, queue + os_mesg_queue::msg) + slot * 4, message);
    store_u32(rdram, queue + os_mesg_queue::valid_count, valid + 1);
    const uint32_t receivers = queue + os_mesg_queue::receivers;
    if (detail::read_head(rdram, receivers) != 0) {
        detail::schedule(rdram, detail::queue_pop(rdram, receivers));
    }
}

// Delivers one posted message; false when it must be kept for a retry.
bool deliver(uint8_t* rdram, const QueuedMessage& m) {
    // A message for queue 0 counts as delivered, so it is discarded and not retried.
    if (m.queue == 0) {
        return true;
    }
    if (!is_full(rdram, m.queue)) {
        store_message(rdram, m.queue, m.message, m.jam != 0);
        return true;
    }
    // The ring is full. Reporting true for a message without the retry mark makes the caller
    // forget it.
    return m.retry == 0;
}

void post(const QueuedMessage& m) { external_queue().enqueue(m); }

// Most sends and receives find nothing posted: only a look at the count, without a call.
inline void deliver_external_messages(uint8_t* rdram) {
    const ExternalQueue* queue = g_external_queue.load(std::memory_order_acquire);
    // The count is approximate; a message it misses stays queued for a later call.
    if (queue != nullptr && queue->size_approx() != 0) {
        dequeue_external_messages(rdram);
    }
}

// Delivers one message taken from the queue; a kept one waits up to 1 ms for other
// traffic before it goes back, so an idle thread does not spin on a full queue.
void deliver_taken(uint8_t* rdram, const QueuedMessage& m) {
    if (deliver(rdram, m)) {
        return;
    }
    QueuedMessage other;
    if (external_queue().wait_dequeue_timed(other, ns_per_ms)) {
        // The kept message goes to the back first, then the new arrival gets its try at once, as
        // it may be meant for a queue that has room.
        post(m);
        if (!deliver(rdram, other)) {
            post(other);
        }
        return;
    }
    post(m);
}

// Returns false if the ring is full and the caller won't block. A ring without slots fails even a
// blocking send, since no receive could ever make room.
[[gnu::always_inline]] inline bool push(uint8_t* rdram, uint32_t queue, uint32_t message, bool jam, bool block) {
    if (queue == 0) {
        return true;
    }
    detail::note_queue(queue);
    // Checked again after every wake-up, because another thread may have filled the freed slot
    // before this one got its turn.
    while (is_full(rdram, queue)) {
        if (!block || msg_count(rdram, queue) == 0) {
            return false;
        }
        detail::wait_in_queue(rdram, queue + os_mesg_queue::senders);
    }
    store_message(rdram, queue, message, jam);
    return true;
}

[[gnu::always_inline]] inline bool pop(uint8_t* rdram, uint32_t queue, uint32_t out, bool block) {
    detail::note_queue(queue);
    while (is_empty(rdram, queue)) {
        if (!block) {
            return false;
        }
        detail::wait_in_queue(rdram, queue + os_mesg_queue::receivers);
    }
    const uint32_t count = msg_count(rdram, queue);
    const uint32_t first = load_u32(rdram, queue + os_mesg_queue::first);
    // An `out` of 0 takes the message off the ring without storing it.
    if (out != 0) {
        store_u32(rdram, out, load_u32(rdram, load_u32(rdram, queue + os_mesg_queue::msg) + first * 4));
    }
    store_u32(rdram, queue + os_mesg_queue::first, ring_index(first + 1, count));
    store_u32(rdram, queue + os_mesg_queue::valid_count, valid_count(rdram, queue) - 1);
    // One slot came free, so one waiting sender is made runnable. It stores its message itself,
    // once it has its turn and finds room.
    const uint32_t senders = queue + os_mesg_queue::senders;
    if (detail::read_head(rdram, senders) != 0) {
        detail::schedule(rdram, detail::queue_pop(rdram, senders));
    }
    return true;
}

[[gnu::always_inline]] inline int32_t send_or_jam(uint8_t* rdram, uint32_t queue, uint32_t message, int32_t flags, bool jam) {
    // A thread with no game thread identity can't wait in a ring's queue, so it posts and returns
    // 0 at once. `flags` has no effect on this path, and the message is dropped if the ring is
    // full on delivery.
    if (!detail::t_is_game_thread || detail::t_current_thread == 0) {
        post({queue, message, uint8_t(jam ? 1 : 0), 0});
        return 0;
    }
    // Messages posted earlier go in first, so that this one does not overtake them.
    deliver_external_messages(rdram);
    const bool ok = push(rdram, queue, message, jam, flags == mesg_block);
    // The send may have woken a thread of higher priority; the turn passes to it here, before the
    // caller continues.
    detail::check_run_queue(rdram);
    return ok ? 0 : -1;
}

} // namespace

// Works on the ring alone: unlike `send_mesg`, it neither delivers posted messages first nor
// yields afterwards to a woken thread of higher priority.
bool mesg_queue_push(uint8_t* rdram, uint32_t queue, uint32_t message, bool jam, bool block) {
    return push(rdram, queue, message, jam, block);
}

bool mesg_queue_pop(uint8_t* rdram, uint32_t queue, uint32_t out, bool block) { return pop(rdram, queue, out, block); }

int32_t send_mesg(uint8_t* rdram, uint32_t queue, uint32_t message, int32_t flags) {
    return send_or_jam(rdram, queue, message, flags, false);
}

int32_t jam_mesg(uint8_t* rdram, uint32_t queue, uint32_t message, int32_t flags) {
    return send_or_jam(rdram, queue, message, flags, true);
}

int32_t recv_mesg(uint8_t* rdram, uint32_t queue, uint32_t out, int32_t flags) {
    // Done before looking at the ring, so that even a non-blocking receive finds messages already
    // posted to it.
    deliver_external_messages(rdram);
    const bool ok = pop(rdram, queue, out, flags == mesg_block);
    detail::check_run_queue(rdram);
    return ok ? 0 : -1;
}

// The retry flag is read now and travels with the message; changing the flags later does not
// affect messages already posted.
void enqueue_external_message(uint32_t queue, uint32_t message, bool jam, EventKind kind) {
    post({queue, message, uint8_t(jam ? 1 : 0), uint8_t(retry_bit(kind) ? 1 : 0)});
}

void dequeue_external_messages(uint8_t* rdram) {
    // Kept messages are posted back after the loop. Putting them back inside it would hand the
    // same message out again and again, as no receiver runs meanwhile to empty the full ring.
    std::vector<QueuedMessage> kept;
    QueuedMessage m;
    while (external_queue().try_dequeue(m)) {
        if (!deliver(rdram, m)) {
            kept.push_back(m);
        }
    }
    for (const QueuedMessage& k : kept) {
        post(k);
    }
}

void wait_for_external_message(uint8_t* rdram) {
    QueuedMessage m;
    external_queue().wait_dequeue(m);
    deliver_taken(rdram, m);
}

// Returns without delivering anything if the time runs out. The product is 64 bits wide: 5000 ms
// is 5,000,000,000 ns, more than 32 bits hold.
void wait_for_external_message_timed(uint8_t* rdram, uint32_t milliseconds) {
    QueuedMessage m;
    if (external_queue().wait_dequeue_timed(m, uint64_t(milliseconds) * ns_per_ms)) {
        deliver_taken(rdram, m);
    }
}

// Posts to every waiter matching both values and keeps the others in their order. The retry choice
// follows the SP flag, whatever `kind` is.
void send_event_for_id(uint32_t id, uint32_t kind) {
    std::lock_guard lock(g_waiters_mutex);
    std::vector<EventWaiter> remaining;
    for (const EventWaiter& w : g_waiters) {
        if (w.id == id && w.kind == kind) {
            enqueue_external_message(w.queue, w.message, false, EventKind::SP);
        } else {
            remaining.push_back(w);
        }
    }
    g_waiters.swap(remaining);
}

// An event sent before this call is not remembered. Equal entries are not merged, so each brings
// its own message.
void add_event_waiter(uint32_t queue, uint32_t message, uint32_t id, uint32_t kind) {
    std::lock_guard lock(g_waiters_mutex);
    g_waiters.push_back({queue, message, id, kind});
}

} // namespace ostrakern
