/*
 * Checks in what order game threads get to run. Each thread body adds a word to a shared log, and
 * the test body compares the whole log once run() has returned. In the scheduling tests a first
 * thread starts an idle thread, then starts, re-prioritises or destroys others, and blocks or ends
 * so that the rest get their turn. The body expected to log last calls finish(), so that nothing
 * is still to come when the log is read. Every test runs in a process of its own.
 */
#include "game_fixture.h"

#include <unistd.h>

using ostrakern_test::GameFixture;
using Log = std::vector<std::string>;

namespace {
class Scheduler : public GameFixture {};
} // namespace

// Starting a thread of the caller's own priority does not switch, so "A" is logged first although
// both starts stand before it. When A blocks, C goes before B because it was started last.
TEST_F(Scheduler, EqualPriorityRunsNewestFirstAndNeverSwitches) {
    VELKOR_TEST_IN_OWN_PROCESS();
    const uint32_t q = make_queue(0, 1);
    const uint32_t a = make_thread(1, 10, [&](uint8_t* r, uint32_t) {
        // Something must stay runnable when the other threads have blocked or ended; with nothing
        // left the process ends with status 1, as the last test here shows.
        ostrakern::start_thread(r, make_idle_thread());
        ostrakern::start_thread(r, make_thread(2, 10, [&](uint8_t*, uint32_t) { log("B"); finish(); }));
        ostrakern::start_thread(r, make_thread(3, 10, [&](uint8_t*, uint32_t) { log("C"); }));
        log("A");
        // Nothing is ever sent to this queue, so the receive takes A out of the running for good
        // and hands over to C and B.
        ostrakern::recv_mesg(r, q, 0, ostrakern::mesg_block);
    });
    ASSERT_TRUE(run(a));
    EXPECT_EQ(logged(), (Log{"A", "C", "B"}));
}

// H has priority 20 and runs inside the start_thread call that starts it, before A can log. A then
// goes back in front of E, which was queued earlier at the same priority 10, and D at 5 comes last
// although it was started first.
TEST_F(Scheduler, HigherPriorityPreemptsAndTheCallerGoesBeforeItsEquals) {
    VELKOR_TEST_IN_OWN_PROCESS();
    const uint32_t q = make_queue(0, 1);
    const uint32_t a = make_thread(1, 10, [&](uint8_t* r, uint32_t) {
        ostrakern::start_thread(r, make_idle_thread());
        ostrakern::start_thread(r, make_thread(2, 5, [&](uint8_t*, uint32_t) { log("D"); finish(); }));
        ostrakern::start_thread(r, make_thread(3, 10, [&](uint8_t*, uint32_t) { log("E"); }));
        ostrakern::start_thread(r, make_thread(4, 20, [&](uint8_t*, uint32_t) { log("H"); }));
        log("A");
        ostrakern::recv_mesg(r, q, 0, ostrakern::mesg_block);
    });
    ASSERT_TRUE(run(a));
    EXPECT_EQ(logged(), (Log{"H", "A", "E", "D"}));
}

// Destroys a thread in three states: waiting in a queue, made but never started, and running. The
// log shows the result by what is absent: none of "blocked returned", "unstarted ran" and "A
// survived" may appear.
TEST_F(Scheduler, DestroyingBlockedUnstartedAndCurrentThreads) {
    VELKOR_TEST_IN_OWN_PROCESS();
    const uint32_t q = make_queue(0, 4);
    uint32_t blocked = 0;
    const uint32_t a = make_thread(1, 10, [&](uint8_t* r, uint32_t) {
        ostrakern::start_thread(r, make_idle_thread());
        // Priority 20 is above A's 10, so start_thread switches at once, and this thread is
        // already waiting in the queue when A gets to destroy it.
        blocked = make_thread(2, 20, [&](uint8_t* r, uint32_t) {
            log("blocked waits");
            ostrakern::recv_mesg(r, q, 0, ostrakern::mesg_block);
            log("blocked returned");
        });
        ostrakern::start_thread(r, blocked);
        ostrakern::destroy_thread(r, blocked);
        // The destroyed thread must be gone from the receivers, or the send below would find a
        // waiting thread that no longer exists.
        EXPECT_TRUE(ostrakern::thread_queue_empty(r, q + ostrakern::os_mesg_queue::receivers));
        EXPECT_EQ(ostrakern::get_thread_context(r, blocked), nullptr);

        const uint32_t unstarted = make_thread(3, 30, [&](uint8_t*, uint32_t) { log("unstarted ran"); });
        ostrakern::destroy_thread(r, unstarted);

        // At priority 5 this one runs only when A is gone, so its "next" proves that the scheduler
        // went on after A destroyed itself.
        ostrakern::start_thread(r, make_thread(4, 5, [&](uint8_t*, uint32_t) { log("next"); finish(); }));
        ostrakern::send_mesg(r, q, 7, 0);
        log("A destroys itself");
        // Thread address 0 stands for the calling thread, here as in the priority calls of the
        // next test.
        ostrakern::destroy_thread(r, 0);
        log("A survived");
    });
    ASSERT_TRUE(run(a));
    EXPECT_EQ(logged(), (Log{"blocked waits", "A destroys itself", "next"}));
    // Message 7 is still in the queue, so no receiver took it.
    EXPECT_EQ(word(q + ostrakern::os_mesg_queue::valid_count), 1u);
}

TEST_F(Scheduler, PriorityChangesMoveThreadsAndTheSamePriorityChangesNothing) {
    VELKOR_TEST_IN_OWN_PROCESS();
    const uint32_t q = make_queue(0, 1);
    const uint32_t a = make_thread(1, 10, [&, q](uint8_t* r, uint32_t) {
        ostrakern::start_thread(r, make_idle_thread());
        const uint32_t e = make_thread(2, 10, [&](uint8_t*, uint32_t) { log("E"); });
        ostrakern::start_thread(r, e);
        // E waits at the same priority 10. Setting A to the value it has must not put it back in
        // the queue behind E, so "A kept running" comes before "E".
        ostrakern::set_thread_priority(r, 0, 10);
        log("A kept running");
        // Raising a queued thread above the caller switches to it at once.
        ostrakern::set_thread_priority(r, e, 11);
        log("A again");
        EXPECT_EQ(ostrakern::get_thread_priority(r, 0), 10);
        ostrakern::start_thread(r, make_thread(3, 1, [&](uint8_t*, uint32_t) { log("F"); }));
        // Priority 0 is below F's 1, so this call returns only after F has run, and "A lowered" is
        // logged after "F".
        ostrakern::set_thread_priority(r, 0, 0);
        log("A lowered");
        finish();
        ostrakern::recv_mesg(r, q, 0, ostrakern::mesg_block);
    });
    ASSERT_TRUE(run(a));
    EXPECT_EQ(logged(), (Log{"A kept running", "E", "A again", "F", "A lowered"}));
}

TEST_F(Scheduler, ThreadRecordsAndNames) {
    VELKOR_TEST_IN_OWN_PROCESS();
    // The thread is made but never started, so its state still reads 0 and its empty body plays no
    // part.
    const uint32_t t = make_thread(3, 7, [](uint8_t*, uint32_t) {});
    EXPECT_EQ(word(t + ostrakern::os_thread::priority), 7u);
    EXPECT_EQ(word(t + ostrakern::os_thread::id), 3u);
    EXPECT_EQ(velkor::load_u16(rdram(), t + ostrakern::os_thread::state), 0u);
    // For id 3 this is 0x806FD000 less 16, which is 0x806FCFF0.
    EXPECT_EQ(word(t + ostrakern::os_thread::initial_sp), 0x80700000u - 3 * 0x1000 - 16);
    EXPECT_NE(ostrakern::get_thread_context(rdram(), t), nullptr);
    EXPECT_EQ(ostrakern::make_game_thread_name(rdram(), t), "Game Thread 3");
    EXPECT_THROW(ostrakern::set_native_thread_priority(5), std::runtime_error);
    EXPECT_NO_THROW(ostrakern::set_native_thread_priority(4));
}

TEST_F(Scheduler, AThreadPutTwiceInAQueueWarnsOnceAndStaysOnce) {
    VELKOR_TEST_IN_OWN_PROCESS();
    const uint32_t head = queue_address(0);
    // A zero head word is an empty queue; the list has to be valid before the first insert reads
    // it.
    velkor::store_u32(rdram(), head, 0);
    // The record is filled by hand, without a native thread behind it, because only the list
    // functions are under test. The id is what the warning prints.
    const uint32_t t = thread_address(1);
    velkor::store_u32(rdram(), t + ostrakern::os_thread::priority, 1);
    velkor::store_u32(rdram(), t + ostrakern::os_thread::id, 1);
    testing::internal::CaptureStderr();
    ostrakern::thread_queue_insert(rdram(), head, t);
    ostrakern::thread_queue_insert(rdram(), head, t);
    // The third insert tells a warning given once from one given at each repeat.
    ostrakern::thread_queue_insert(rdram(), head, t);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ostrakern: thread 1 was put in a queue it was in already\n");
    EXPECT_EQ(ostrakern::thread_queue_pop(rdram(), head), t);
    EXPECT_TRUE(ostrakern::thread_queue_empty(rdram(), head));
    EXPECT_EQ(word(t + ostrakern::os_thread::queue), 0u);
}

// No idle thread is started here, so the only thread's blocking receive leaves nothing to run. The
// child's main thread pauses for ever, which means that the exit can come only from the scheduler.
TEST_F(Scheduler, NoThreadLeftToRunEndsTheProcessWithStatusOne) {
    VELKOR_TEST_IN_OWN_PROCESS();
    const uint32_t q = make_queue(0, 1);
    // Threads made before the death test's fork would not exist in the child.
    EXPECT_EXIT(
        {
            ostrakern::start_thread(rdram(), make_thread(1, 10, [&](uint8_t* r, uint32_t) {
                                        ostrakern::recv_mesg(r, q, 0, ostrakern::mesg_block);
                                    }));
            for (;;) pause();
        },
        testing::ExitedWithCode(1), "No threads left to run!");
}
