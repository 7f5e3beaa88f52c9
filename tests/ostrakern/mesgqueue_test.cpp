/*
 * Checks message queues held in emulated memory, from the ring arithmetic up to the order in which
 * blocked threads wake. The first three tests push and pop straight from the test's own thread and
 * read the header words back. The others start game threads that log or collect what they receive,
 * and the test looks at the result once one of them has called `finish`. The log proves an order
 * because a started or woken thread of higher priority runs before the thread that caused it goes
 * on.
 */
#include "game_fixture.h"

#include <chrono>
#include <thread>

using ostrakern_test::GameFixture;
using Log = std::vector<std::string>;
namespace mq = ostrakern::os_mesg_queue;

namespace {
class MessageQueues : public GameFixture {
protected:
    // `i` counts from the start of the ring's storage, not from `first`; the storage is reached
    // through the queue's own pointer, four bytes a slot.
    uint32_t slot(uint32_t q, uint32_t i) { return word(word(q + mq::msg) + i * 4); }
};
} // namespace

TEST_F(MessageQueues, JamGoesBeforeTheFirstAndSendAfterTheLast) {
    VELKOR_TEST_IN_OWN_PROCESS();
    const uint32_t q = make_queue(0, 8);
    ASSERT_TRUE(ostrakern::mesg_queue_push(rdram(), q, 11, false, false));
    ASSERT_TRUE(ostrakern::mesg_queue_push(rdram(), q, 22, true, false));
    // Jamming steps `first` back round the ring, (0 + 8 - 1) % 8 = 7, and the message already in
    // slot 0 stays where it is.
    EXPECT_EQ(word(q + mq::first), 7u);
    EXPECT_EQ(slot(q, 7), 22u);
    EXPECT_EQ(slot(q, 0), 11u);
    EXPECT_EQ(word(q + mq::valid_count), 2u);

    const uint32_t out = 0x80300000;
    ASSERT_TRUE(ostrakern::mesg_queue_pop(rdram(), q, out, false));
    EXPECT_EQ(word(out), 22u);
    EXPECT_EQ(word(q + mq::first), 0u);
}

// The ring's indices are those of the game's modulo arithmetic on 32-bit words, also where the
// game left `first` at or past the count and where the sums wrap.
TEST_F(MessageQueues, RingIndicesAreTheModuloOfTheCount) {
    VELKOR_TEST_IN_OWN_PROCESS();
    struct Case {
        uint32_t count, first, valid;
    };
    // Sums wrap at 32 bits before the modulo: first 0xFFFFFFFE with 2 valid sends to slot 0, where
    // a 64-bit sum would give slot 1. In the plain case {8, 5, 3} the send goes to (5 + 3) % 8 =
    // 0.
    const Case cases[] = {{8, 0, 0},          {8, 7, 0}, {8, 5, 3}, {3, 5, 0}, {3, 7, 1},
                          {5, 0xFFFFFFFF, 0}, {5, 0xFFFFFFFE, 2},   {0x80000001, 0x80000000, 1}};
    const uint32_t out = 0x80300000;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << ", first " << c.first << ", valid " << c.valid);
        const uint32_t q = make_queue(0, c.count);
        // Send, jam and receive each start from the same header, so what one leaves there cannot
        // reach the next.
        const auto reset = [&] {
            velkor::store_u32(rdram(), q + mq::first, c.first);
            velkor::store_u32(rdram(), q + mq::valid_count, c.valid);
        };
        // The byte offset wraps as well: index 0xFFFFFFFF is the word just before slot 0, and
        // index 0x80000000 is slot 0 itself.
        const auto at = [&](uint32_t index) { return word(q + mq::msg) + index * 4; };

        reset();
        ASSERT_TRUE(ostrakern::mesg_queue_push(rdram(), q, 0x5E11D, false, false));
        EXPECT_EQ(word(at((c.first + c.valid) % c.count)), 0x5E11Du);
        EXPECT_EQ(word(q + mq::first), c.first);

        reset();
        ASSERT_TRUE(ostrakern::mesg_queue_push(rdram(), q, 0x1A3, true, false));
        const uint32_t jammed = (c.first + c.count - 1) % c.count;
        EXPECT_EQ(word(q + mq::first), jammed);
        EXPECT_EQ(word(at(jammed)), 0x1A3u);

        reset();
        // One message more than the case names, so there is one to take even where `valid` is 0.
        velkor::store_u32(rdram(), q + mq::valid_count, c.valid + 1);
        // A pop reads the slot at `first` unreduced: with count 3 and first 5 the message comes
        // from index 5, and the new `first` is (5 + 1) % 3 = 0.
        velkor::store_u32(rdram(), at(c.first), 0xF1257);
        ASSERT_TRUE(ostrakern::mesg_queue_pop(rdram(), q, out, false));
        EXPECT_EQ(word(out), 0xF1257u);
        EXPECT_EQ(word(q + mq::first), (c.first + 1) % c.count);
        EXPECT_EQ(word(q + mq::valid_count), c.valid);
    }
}

TEST_F(MessageQueues, FullAndEmptyQueuesFailWithoutBlocking) {
    VELKOR_TEST_IN_OWN_PROCESS();
    const uint32_t q = make_queue(0, 1);
    const uint32_t out = 0x80300000;
    // A marker that the failed pop must leave in place.
    velkor::store_u32(rdram(), out, 0xAAAA);
    EXPECT_FALSE(ostrakern::mesg_queue_pop(rdram(), q, out, false));
    EXPECT_EQ(word(out), 0xAAAAu);
    EXPECT_TRUE(ostrakern::mesg_queue_push(rdram(), q, 1, false, false));
    EXPECT_FALSE(ostrakern::mesg_queue_push(rdram(), q, 2, false, false));
    EXPECT_TRUE(ostrakern::mesg_queue_push(rdram(), 0, 3, false, true)) << "queue 0 takes anything";

    // A queue without slots is full and empty, and nothing divides by its size.
    const uint32_t none = make_queue(1, 0);
    EXPECT_FALSE(ostrakern::mesg_queue_push(rdram(), none, 1, true, false));
    EXPECT_FALSE(ostrakern::mesg_queue_pop(rdram(), none, out, false));
    EXPECT_FALSE(ostrakern::mesg_queue_push(rdram(), none, 1, false, true));
}

TEST_F(MessageQueues, ABlockedSenderWakesOnlyWhenAReceiverPops) {
    VELKOR_TEST_IN_OWN_PROCESS();
    const uint32_t q = make_queue(0, 1);
    const uint32_t park = make_queue(1, 1);
    const uint32_t out = 0x80300000;
    // `park` is captured by value because it is used after `finish`, when the test's locals may be
    // gone.
    const uint32_t a = make_thread(1, 10, [&, park](uint8_t* r, uint32_t) {
        ostrakern::start_thread(r, make_idle_thread());
        ostrakern::send_mesg(r, q, 1, 0);
        // At priority 20 the sender runs at once, finds the only slot taken and blocks, which
        // gives the turn back to this thread.
        ostrakern::start_thread(r, make_thread(2, 20, [&](uint8_t* r, uint32_t) {
                                    log("sender blocks");
                                    ostrakern::send_mesg(r, q, 2, ostrakern::mesg_block);
                                    log("sender stored");
                                }));
        EXPECT_EQ(ostrakern::send_mesg(r, q, 3, 0), -1);
        log("A pops");
        // Taking message 1 frees the slot and wakes the sender, which stores 2 and logs before
        // this call returns.
        ostrakern::recv_mesg(r, q, out, ostrakern::mesg_block);
        log("A resumed");
        finish();
        ostrakern::recv_mesg(r, park, 0, ostrakern::mesg_block);
    });
    ASSERT_TRUE(run(a));
    EXPECT_EQ(logged(), (Log{"sender blocks", "A pops", "sender stored", "A resumed"}));
    EXPECT_EQ(word(out), 1u);
    EXPECT_EQ(slot(q, word(q + mq::first)), 2u);
}

TEST_F(MessageQueues, TheLaterOfTwoEqualReceiversIsWokenFirst) {
    VELKOR_TEST_IN_OWN_PROCESS();
    const uint32_t q = make_queue(0, 2);
    const uint32_t park = make_queue(1, 1);
    const uint32_t a = make_thread(1, 10, [&, park](uint8_t* r, uint32_t) {
        ostrakern::start_thread(r, make_idle_thread());
        // Both receivers block on the empty queue at the same priority, 2 before 3.
        for (uint32_t id : {2u, 3u}) {
            ostrakern::start_thread(r, make_thread(id, 20, [&, id](uint8_t* r, uint32_t) {
                                        const uint32_t out = 0x80300000 + id * 4;
                                        ostrakern::recv_mesg(r, q, out, ostrakern::mesg_block);
                                        log("receiver " + std::to_string(id) + " got " + std::to_string(word(out)));
                                    }));
        }
        // Receiver 3 outranks this thread, so it takes 100 and logs it before the second send.
        ostrakern::send_mesg(r, q, 100, 0);
        ostrakern::send_mesg(r, q, 200, 0);
        finish();
        ostrakern::recv_mesg(r, park, 0, ostrakern::mesg_block);
    });
    ASSERT_TRUE(run(a));
    EXPECT_EQ(logged(), (Log{"receiver 3 got 100", "receiver 2 got 200"}));
}

TEST_F(MessageQueues, HostMessagesToAFullQueueAreKeptOrLostByTheirKind) {
    VELKOR_TEST_IN_OWN_PROCESS();
    const uint32_t q = make_queue(0, 1);
    const uint32_t other = make_queue(1, 4);
    const uint32_t out = 0x80300000;
    ASSERT_TRUE(ostrakern::mesg_queue_push(rdram(), q, 1, false, false));
    // Posted from this host thread: sending never blocks and always succeeds.
    EXPECT_EQ(ostrakern::send_mesg(rdram(), q, 99, ostrakern::mesg_block), 0);
    // Both meet a full queue: the VI message is dropped, the Timer message is kept until a slot is
    // free.
    ostrakern::enqueue_external_message(q, 4, false, ostrakern::EventKind::VI);
    ostrakern::enqueue_external_message(q, 5, false, ostrakern::EventKind::Timer);
    const uint32_t a = make_thread(1, 10, [&](uint8_t* r, uint32_t) {
        std::vector<uint32_t> got;
        for (int i = 0; i < 2; i++) {
            ostrakern::recv_mesg(r, q, out, 0);
            got.push_back(word(out));
        }
        // The 99 is gone too, although its send returned 0.
        EXPECT_EQ(got, (std::vector<uint32_t>{1, 5}));
        EXPECT_EQ(ostrakern::recv_mesg(r, q, out, 0), -1);
        EXPECT_EQ(ostrakern::recv_mesg(r, other, out, 0), -1);
        finish();
        // No idle thread was started here, so this thread takes that part, and after `finish` it
        // touches only `r`.
        ostrakern::idle_loop(r);
    });
    ASSERT_TRUE(run(a));
}

TEST_F(MessageQueues, TheIdleLoopDeliversAndSwitchesToTheWokenReceiver) {
    VELKOR_TEST_IN_OWN_PROCESS();
    const uint32_t q = make_queue(0, 2);
    const uint32_t out = 0x80300000;
    // `q` and `out` are captured by value for the last receive, which parks the thread after
    // `finish`.
    const uint32_t a = make_thread(1, 10, [&, q, out](uint8_t* r, uint32_t) {
        ostrakern::start_thread(r, make_idle_thread());
        log("waiting");
        ostrakern::recv_mesg(r, q, out, ostrakern::mesg_block);
        log("got " + std::to_string(word(out)));
        finish();
        ostrakern::recv_mesg(r, q, out, ostrakern::mesg_block);
    });
    // `run` would not do here: it waits for `finish`, which depends on the message posted below.
    ostrakern::start_thread(rdram(), a);
    ASSERT_TRUE(velkor::test::eventually([&] { return !logged().empty(); })) << "the receiver never started";
    ostrakern::enqueue_external_message(q, 42, false, ostrakern::EventKind::SP);
    ASSERT_TRUE(wait_finished());
    EXPECT_EQ(logged(), (Log{"waiting", "got 42"}));
}
