// Game entry, the first thread start, scheduler pieces and the audio frame thread.
#include "game_test_kit.h"

#include "eventually.h"
#include "ostrakern/mesgqueue.h"
#include "ostrakern/ostrakern.h"
#include "ostrakern/threads.h"
#include "velkor/overlays.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Context;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::IndirectFake;
using gvda::testing::Rdram;

namespace {

// Drives the game's start-up, scheduling and audio frame code on planted memory, with fakes in
// place of most callees, and checks the words and calls left behind. Calls go into a shared log
// that several tests read by position, so call order is part of what is checked. Where the code
// loops on a queue, a fake receive feeds it and ends the loop, by giving -1 or by throwing. The
// last test instead runs the real entry and threads on the OS runtime in a child process, which
// reports through its exit code and stderr.
constexpr uint32_t scheduler_queue = 0x8033AE08;
constexpr uint32_t task_queue = 0x8033AE20;
constexpr uint32_t running_task = 0x8032D568;
constexpr uint32_t current_audio = 0x8032D56C;
constexpr uint32_t current_gfx = 0x8032D570;
constexpr uint32_t pending_audio = 0x8032D574;
constexpr uint32_t pending_gfx = 0x8032D578;
constexpr uint32_t stop_counter = 0x8032D584;
constexpr uint32_t stop_flag = 0x8032D588;
// The five slots are consecutive words, 0x8032D568 to 0x8032D578, hence the size 0x14. The tests
// rely on this layout: one two-word write at current_audio fills both the current audio and the
// current graphics slot.
constexpr uint32_t scheduler_slots = 0x8032D568; // running .. pending graphics
constexpr uint32_t scheduler_slots_size = 0x14;

// A message queue as osRecvMesg_velkor serves it without blocking: each call stores the
// next message at a1 and gives 0, or gives -1 once empty.
struct QueueModel {
    std::deque<uint32_t> messages;
    // The empty case must give -1 and leave a1's target alone, because that result is what ends
    // the drain loop in func_802463EC. The model keeps its messages between calls, so a test can
    // drain twice from one queue.
    void receive(uint8_t* rdram, velkor_context* ctx) {
        if (messages.empty()) {
            set_gpr(ctx, reg::v0, 0xFFFFFFFF);
            return;
        }
        sw(rdram, gpr(ctx, reg::a1), messages.front());
        messages.pop_front();
        set_gpr(ctx, reg::v0, 0);
    }
};

// Thrown by a fake receive to get out of func_80249500, whose message loop does not return by
// itself. It is a type of its own so that EXPECT_THROW cannot mistake another exception for the
// planned end.
struct EndOfTest {};

} // namespace

TEST(Group14_110, EntryClearsItsRangeSetsTheStackAndJumpsToTheFirstCode) {
    Rdram rdram;
    Context ctx;
    // The cleared range runs from 0x8033A580 up to, but not including, 0x80367460. Both edges are
    // planted with a neighbour outside the range: 0x11111111 just below must survive, and so must
    // 0x77777777 just above, while the words between them become 0.
    rdram.write_words(0x8033A57C, {0x11111111, 0x22222222, 0x33333333});
    rdram.write_words(0x80350000, {0x44444444});
    rdram.write_words(0x80367458, {0x55555555, 0x66666666, 0x77777777});
    uint32_t t0 = 0, t2 = 0, sp = 0;
    // The entry jumps through a register, so the target is faked by address rather than by
    // function. The registers are copied inside the fake because they have to be seen at the
    // moment of the jump.
    IndirectFake first(0x80246DF8, [&](uint8_t*, velkor_context* c) {
        t0 = gpr(c, reg::t0);
        t2 = gpr(c, reg::t2);
        sp = gpr(c, reg::sp);
    });
    call_log().clear();
    func_80246000(rdram.data(), ctx.get());

    EXPECT_EQ(rdram.word(0x8033A57C), 0x11111111u);
    EXPECT_EQ(rdram.word(0x8033A580), 0u);
    EXPECT_EQ(rdram.word(0x8033A584), 0u);
    EXPECT_EQ(rdram.word(0x80350000), 0u);
    EXPECT_EQ(rdram.word(0x80367458), 0u);
    EXPECT_EQ(rdram.word(0x8036745C), 0u);
    EXPECT_EQ(rdram.word(0x80367460), 0x77777777u);
    ASSERT_EQ(first.calls().size(), 1u);
    // t0 ends as the address just past the cleared range, and t2 holds the jump target. The
    // start-up chain test at the end runs this same entry with the real first code behind it.
    EXPECT_EQ(t0, 0x80367460u);
    EXPECT_EQ(t2, 0x80246DF8u);
    EXPECT_EQ(sp, 0x80200600u);
}

TEST(Group14_110, FirstCodeCreatesAndStartsThreadOne) {
    Fake<fn::func_803237D0_velkor> empty_replacement;
    Fake<fn::func_802461CC> empty_game;
    Fake<fn::func_80246338> create;
    Fake<fn::osStartThread_velkor> start;
    Harness h;
    h.call(func_80246DF8);
    const auto& log = call_log();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].callee, fn::func_803237D0_velkor);
    EXPECT_EQ(log[1].callee, fn::func_802461CC);
    EXPECT_EQ(log[2].callee, fn::func_80246338);
    // The first four arguments are the thread record, its id, its entry address and its argument.
    // The stack top and the priority do not fit in a0 to a3, so they are read from the caller's
    // stack as the fifth and sixth arguments.
    EXPECT_EQ(log[2].a, (std::array<uint32_t, 4>{0x8033A730, 1, 0x80246CF0, 0}));
    EXPECT_EQ(log[2].stack[0], 0x80200E00u);
    EXPECT_EQ(log[2].stack[1], 100u);
    EXPECT_EQ(log[3].callee, fn::osStartThread_velkor);
    EXPECT_EQ(log[3].a[0], 0x8033A730u);
}

TEST(Group14_110, StopRequestSetsTheCounterAndSilencesTheSound) {
    Fake<fn::func_8032171C> stop_sounds;
    Fake<fn::func_8032174C> mask;
    Fake<fn::func_8024922C> fade;
    Harness h;
    // Both bytes start with values that differ from the expected results, 0x80 against 1 and 1
    // against 0, so a missing store would show. The counter is also set to 1 outright and not
    // stepped up from 0x80.
    h.rdram.write(stop_counter, {0x80});
    h.rdram.write(stop_flag, {0x01});
    h.call(func_8024639C, {{stop_counter, 1}, {stop_flag, 1}});
    EXPECT_EQ(h.rdram.byte(stop_counter), 1u);
    EXPECT_EQ(h.rdram.byte(stop_flag), 0u);
    const auto& log = call_log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].callee, fn::func_8032171C);
    EXPECT_EQ(log[1].callee, fn::func_8032174C);
    EXPECT_EQ(log[1].a[0], 2u);
    EXPECT_EQ(log[1].a[1], 890u);
    EXPECT_EQ(log[2].callee, fn::func_8024922C);
    EXPECT_EQ(log[2].a[0], 90u);
}

TEST(Group14_110, TaskQueueDrain) {
    constexpr uint32_t gfx_a = 0x80300000, gfx_b = 0x80300100, audio_a = 0x80300200, other = 0x80300300;
    constexpr uint32_t busy_audio = 0x80300400, busy_gfx = 0x80300500;
    // One drain of the task queue: the messages waiting, the two current slots before the call,
    // and the four slots expected after it. The type word at the start of a task picks the slot
    // pair: 1 is graphics, 2 is audio, and 3 stands for a type that fits neither.
    struct Scenario {
        const char* name;
        std::initializer_list<uint32_t> messages;
        uint32_t current_audio, current_gfx; // before
        uint32_t want_current_audio, want_pending_audio, want_current_gfx, want_pending_gfx;
    };
    // The first and fourth rows together fix when a pending task moves up. With a free slot gfx_b
    // ends as current and gfx_a is in no slot, so the move waits until the queue is empty and a
    // later message replaces an earlier pending one. With busy_gfx current, gfx_b stays pending
    // instead.
    const Scenario scenarios[] = {
        {"two graphics tasks: the later becomes current", {gfx_a, gfx_b}, 0, 0, 0, 0, gfx_b, 0},
        {"audio task waits while one is current", {audio_a}, busy_audio, 0, busy_audio, audio_a, 0, 0},
        {"both kinds taken into empty slots", {audio_a, gfx_a}, 0, 0, audio_a, 0, gfx_a, 0},
        {"graphics waits behind a current one", {gfx_a, gfx_b}, 0, busy_gfx, 0, 0, busy_gfx, gfx_b},
        {"a task of another type is dropped", {other}, 0, 0, 0, 0, 0, 0},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        QueueModel queue{{s.messages.begin(), s.messages.end()}};
        Fake<fn::osRecvMesg_velkor> recv([&](uint8_t* r, velkor_context* c) { queue.receive(r, c); });
        Harness h;
        for (uint32_t task : {gfx_a, gfx_b, audio_a, other}) {
            // The word at +0x48 starts nonzero so that its reset to 0 is visible. The drain resets
            // it for the dropped type as well, which is why the expectation below goes through the
            // messages and not through the filled slots.
            h.rdram.write_words(task + 0x48, {0xEEEE});
        }
        h.rdram.write_words(gfx_a, {1});
        h.rdram.write_words(gfx_b, {1});
        h.rdram.write_words(audio_a, {2});
        h.rdram.write_words(other, {3});
        h.rdram.write_words(current_audio, {s.current_audio, s.current_gfx});
        h.call(func_802463EC, {{scheduler_slots, scheduler_slots_size},
                               {gfx_a + 0x48, 4}, {gfx_b + 0x48, 4}, {audio_a + 0x48, 4}, {other + 0x48, 4}});
        EXPECT_EQ(h.rdram.word(current_audio), s.want_current_audio);
        EXPECT_EQ(h.rdram.word(pending_audio), s.want_pending_audio);
        EXPECT_EQ(h.rdram.word(current_gfx), s.want_current_gfx);
        EXPECT_EQ(h.rdram.word(pending_gfx), s.want_pending_gfx);
        for (uint32_t task : s.messages) {
            EXPECT_EQ(h.rdram.word(task + 0x48), 0u);
        }
        // One receive per message plus a last one that gives -1. Two graphics tasks therefore make
        // three calls, and a drain that stopped after the first message would fail here.
        ASSERT_EQ(recv.calls().size(), s.messages.size() + 1);
        for (const auto& call : recv.calls()) {
            EXPECT_EQ(call.a[0], task_queue);
            EXPECT_EQ(call.a[2], 0u); // never blocks
        }
    }
}

TEST(Group14_110, PendingAudioTaskIsTakenByALaterDrain) {
    constexpr uint32_t audio_a = 0x80300200, busy = 0x80300400;
    QueueModel queue{{audio_a}};
    Fake<fn::osRecvMesg_velkor> recv([&](uint8_t* r, velkor_context* c) { queue.receive(r, c); });
    Harness h;
    h.rdram.write_words(audio_a, {2});
    h.rdram.write_words(current_audio, {busy});
    // The first drain finds busy in the current slot and leaves audio_a pending. The second finds
    // no message, yet still moves audio_a up, so the move must not depend on something having been
    // received.
    h.call(func_802463EC, {{scheduler_slots, scheduler_slots_size}, {audio_a + 0x48, 4}});
    EXPECT_EQ(h.rdram.word(pending_audio), audio_a);
    h.rdram.write_words(current_audio, {0}); // the running audio task ended
    // The list of ranges no longer names the task's +0x48 word, since this drain takes no message
    // and has no state to reset.
    h.call(func_802463EC, {{scheduler_slots, scheduler_slots_size}});
    EXPECT_EQ(h.rdram.word(current_audio), audio_a);
    EXPECT_EQ(h.rdram.word(pending_audio), 0u);
}

TEST(Group14_110, AudioTaskRunsAndIsReportedDone) {
    constexpr uint32_t audio_task = 0x80300200;
    Fake<fn::osSendMesg_velkor> send([](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, 0); });
    Harness h;
    h.rdram.write_words(current_audio, {audio_task});
    // Starting the task records it as running and marks it with 1 at +0x48, the word the drain had
    // set to 0. The done message, 100, goes to the scheduler's own queue with a blocking flag of
    // 0, so the sender does not wait there.
    h.call(func_80246648, {{running_task, 4}, {audio_task + 0x48, 4}});
    EXPECT_EQ(h.rdram.word(running_task), audio_task);
    EXPECT_EQ(h.rdram.word(audio_task + 0x48), 1u);
    ASSERT_EQ(send.calls().size(), 1u);
    EXPECT_EQ(send.calls()[0].a[0], scheduler_queue);
    EXPECT_EQ(send.calls()[0].a[1], 100u);
    EXPECT_EQ(send.calls()[0].a[2], 0u);
}

TEST(Group14_110, AudioThreadSetsUpThenBuildsAFramePerRetraceUntilStopped) {
    constexpr uint32_t frame_task = 0x80310000;
    // Stop counter seen after each retrace message; the signed byte 0x80 is below 25.
    const uint8_t counters[] = {0, 24, 25, 0x80, 30};
    // One result per expected build. The second is 0, meaning no task, so that frame must skip the
    // post but still take its closing stamp.
    const uint32_t built[] = {frame_task, 0, frame_task};
    size_t retraces = 0, frames = 0;
    Fake<fn::func_8031950C> audio_init;
    Fake<fn::func_8032112C> audio_init_2;
    Fake<fn::func_80378800> copy;
    Fake<fn::osCreateMesgQueue_velkor> create;
    Fake<fn::func_80246B14> client;
    Fake<fn::func_8027E490> stamp;
    Fake<fn::func_8031E7B8> build([&](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, built[frames++]); });
    Fake<fn::func_80246BB4> post;
    Fake<fn::osRecvMesg_velkor> recv([&](uint8_t* r, velkor_context* c) {
        // The counter changes inside the receive, so the thread has to read it after the message
        // arrives and not before. Once the five values are used up, the sixth receive throws,
        // which makes six recorded receives in total.
        if (retraces == std::size(counters)) {
            throw EndOfTest{};
        }
        sb(r, stop_counter, counters[retraces++]);
        set_gpr(c, reg::v0, 0);
    });
    Harness h;
    EXPECT_THROW(h.args({0}).call(func_80249500), EndOfTest);

    const auto& log = call_log();
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(log[0].callee, fn::func_8031950C);
    EXPECT_EQ(log[1].callee, fn::func_8032112C);
    EXPECT_EQ(log[2].callee, fn::func_80378800);
    EXPECT_EQ(log[2].a[0], 0x8033B130u);
    EXPECT_EQ(log[2].a[1], 0x80385FD0u);
    EXPECT_EQ(log[3].callee, fn::osCreateMesgQueue_velkor);
    EXPECT_EQ(log[3].a[0], 0x8033B140u);
    EXPECT_EQ(log[3].a[1], 0x8033B158u);
    EXPECT_EQ(log[3].a[2], 1u);
    EXPECT_EQ(log[4].callee, fn::func_80246B14);
    EXPECT_EQ(log[4].a, (std::array<uint32_t, 4>{1, 0x8033B160, 0x8033B140, 512}));

    ASSERT_EQ(recv.calls().size(), std::size(counters) + 1);
    for (const auto& call : recv.calls()) {
        EXPECT_EQ(call.a[0], 0x8033B140u);
        // The message address has to lie in the thread's own stack frame, between its sp and the
        // stack top, and stay the same for the whole loop.
        EXPECT_EQ(call.a[1], recv.calls()[0].a[1]); // one local word of the frame
        EXPECT_GE(call.a[1], call.sp);
        EXPECT_LT(call.a[1], gvda::testing::stack_top);
        EXPECT_EQ(call.a[2], 1u); // blocks
    }
    // Frames at counters 0, 24 and 0x80; none at 25 and 30.
    EXPECT_EQ(build.calls().size(), 3u);
    // Two stamps for each of the three frames. The two retraces with the counter at 25 and 30 add
    // none, so the stamps sit inside the stop check.
    EXPECT_EQ(stamp.calls().size(), 6u);
    ASSERT_EQ(post.calls().size(), 2u);
    EXPECT_EQ(post.calls()[0].a[0], frame_task);
    EXPECT_EQ(post.calls()[1].a[0], frame_task);
    // Each frame: stamp, build, (post), stamp.
    std::vector<fn::Id> frame_calls;
    // The first five log entries are the set-up calls checked above. Receives are left out so that
    // the remaining list shows the frames alone, the middle one without a post.
    for (size_t i = 5; i < log.size(); ++i) {
        if (log[i].callee != fn::osRecvMesg_velkor) {
            frame_calls.push_back(log[i].callee);
        }
    }
    const std::vector<fn::Id> want = {fn::func_8027E490, fn::func_8031E7B8, fn::func_80246BB4, fn::func_8027E490,
                                      fn::func_8027E490, fn::func_8031E7B8, fn::func_8027E490,
                                      fn::func_8027E490, fn::func_8031E7B8, fn::func_80246BB4, fn::func_8027E490};
    EXPECT_EQ(frame_calls, want);
}

// The start-up chain on the console OS runtime: the entry clears its data and runs the first
// code, which starts thread 1; thread 1 starts the scheduler thread 3, which starts threads 4
// and 5; thread 1 ends in the idle loop. The entries of threads 1, 3 and 5 are faked by
// what the start-up reads of them; thread 4's entry is the real one.
namespace start_up {

constexpr uint32_t first_thread = 0x80600000; // the runtime's own first thread
constexpr uint32_t thread_1 = 0x8033A730, thread_3 = 0x8033A8E0, thread_4 = 0x8033AC40, thread_5 = 0x8033AA90;
constexpr uint32_t scheduler_messages = 0x80610000;
constexpr uint32_t thread_5_queue = 0x80620000;

// The thread entries and the final check run on different threads, so the order list is used under
// this mutex. The idle flag is atomic because the test thread polls it without the lock.
std::mutex log_mutex;
std::vector<std::string> order;
std::atomic<bool> idle{false};

void note(const char* what) {
    std::lock_guard lock(log_mutex);
    order.emplace_back(what);
}

// Makes the call as game code would, with stack and priority as outgoing stack arguments five and
// six, then starts the thread. a0 is loaded again before the start because the first call may have
// changed it.
void create(uint8_t* rdram, velkor_context* ctx, uint32_t thread, uint32_t id, uint32_t entry, uint32_t stack,
            uint32_t priority) {
    StackFrame frame(ctx, 0x20);
    set_gpr(ctx, reg::a0, thread);
    set_gpr(ctx, reg::a1, id);
    set_gpr(ctx, reg::a2, entry);
    set_gpr(ctx, reg::a3, 0);
    sw(rdram, frame.outgoing_arg(0), stack);
    sw(rdram, frame.outgoing_arg(1), priority);
    GVDA_CALL(func_80246338);
    set_gpr(ctx, reg::a0, thread);
    GVDA_CALL(osStartThread_velkor);
}

// Waits on a queue with the message going to a slot in this function's own frame. The blocking
// flag of 1 gives up the processor, which is what lets threads of lower priority run.
void block_on(uint8_t* rdram, velkor_context* ctx, uint32_t queue) {
    StackFrame frame(ctx, 0x20);
    set_gpr(ctx, reg::a0, queue);
    set_gpr(ctx, reg::a1, frame.slot(0x18));
    set_gpr(ctx, reg::a2, 1);
    GVDA_CALL(osRecvMesg_velkor);
}

// Thread 1: starts the scheduler thread, drops to priority 0 and idles.
void thread_1_entry(uint8_t* rdram, velkor_context* ctx) {
    note("thread 1");
    if (lbu(rdram, 0x8032D590) == 0) {
        create(rdram, ctx, thread_3, 3, 0x802469B8, 0x80202E00, 100);
    }
    // With a0 as 0 the call acts on the calling thread. Thread 1 starts at priority 100, the same
    // as thread 3, so dropping to 0 puts it behind threads 3, 4 and 5 until they block.
    set_gpr(ctx, reg::a0, 0);
    set_gpr(ctx, reg::a1, 0);
    GVDA_CALL(osSetThreadPri_velkor);
    // The note comes before the flag, because the test thread reads the order list as soon as it
    // sees the flag. The other way round, the list could still lack its last entry.
    note("idle");
    idle = true;
    ostrakern::idle_loop(rdram);
}

// Thread 3: its queue, threads 4 and 5, then its message loop.
void thread_3_entry(uint8_t* rdram, velkor_context* ctx) {
    note("thread 3");
    set_gpr(ctx, reg::a0, 0x8033AE08);
    set_gpr(ctx, reg::a1, scheduler_messages);
    set_gpr(ctx, reg::a2, 8);
    GVDA_CALL(osCreateMesgQueue_velkor);
    create(rdram, ctx, thread_4, 4, 0x80249500, 0x80204E00, 20);
    create(rdram, ctx, thread_5, 5, 0x80248AF0, 0x80206E00, 10);
    // Thread 3 runs at 100, above threads 4 at 20 and 5 at 10, so they get their turn when it
    // blocks here. The higher of the two goes first, which gives the expected order of 4 before 5.
    for (;;) {
        block_on(rdram, ctx, 0x8033AE08);
    }
}

void thread_5_entry(uint8_t* rdram, velkor_context* ctx) {
    note("thread 5");
    set_gpr(ctx, reg::a0, thread_5_queue);
    set_gpr(ctx, reg::a1, thread_5_queue + 0x40);
    set_gpr(ctx, reg::a2, 1);
    GVDA_CALL(osCreateMesgQueue_velkor);
    for (;;) {
        block_on(rdram, ctx, thread_5_queue);
    }
}

// Called by the runtime for a new thread. It gives the thread a context of its own, with sp and
// the argument sign-extended as the 64-bit registers hold 32-bit addresses, and finds the function
// by its registered address.
void run_entry(uint8_t* rdram, uint32_t entry, uint32_t sp, uint32_t argument) {
    velkor_context ctx;
    velkor::init_context(&ctx);
    ctx.gpr[reg::sp] = velkor::sign_extend(sp);
    ctx.gpr[reg::a0] = velkor::sign_extend(argument);
    // Thread 4 runs the real function, which cannot write a note, so its start is noted here.
    if (entry == 0x80249500) {
        note("thread 4");
    }
    get_function(static_cast<int32_t>(entry))(rdram, &ctx);
}

// What the chain left, as a list of mismatches (empty when all is as described).
std::string check(uint8_t* rdram) {
    std::string wrong;
    // Adds a line per mismatch and goes on, so one run of the child process reports them together.
    const auto expect = [&](const char* what, uint32_t got, uint32_t want) {
        if (got != want) {
            char line[160];
            std::snprintf(line, sizeof(line), "%s: 0x%08X, not 0x%08X\n", what, got, want);
            wrong += line;
        }
    };
    expect("first zeroed word", lw(rdram, 0x8033A580), 0);
    expect("word at 0x80350000", lw(rdram, 0x80350000), 0);
    expect("last zeroed word", lw(rdram, 0x8036745C), 0);
    expect("word after the range", lw(rdram, 0x80367460), 0x77777777);
    struct Thread {
        const char* name;
        uint32_t record, id, stack;
        int32_t priority;
    };
    // Thread 1 is created with priority 100 but listed with 0, since it has lowered itself by the
    // time the check runs. The stack values are those passed at creation; the runtime stores them
    // less 16, so 0x80200E00 is expected as 0x80200DF0.
    const Thread threads[] = {{"thread 1", thread_1, 1, 0x80200E00, 0},
                              {"thread 3", thread_3, 3, 0x80202E00, 100},
                              {"thread 4", thread_4, 4, 0x80204E00, 20},
                              {"thread 5", thread_5, 5, 0x80206E00, 10}};
    for (const Thread& t : threads) {
        std::string name = t.name;
        expect((name + " id").c_str(), lw(rdram, t.record + ostrakern::os_thread::id), t.id);
        expect((name + " priority").c_str(), lw(rdram, t.record + ostrakern::os_thread::priority),
               static_cast<uint32_t>(t.priority));
        expect((name + " stack").c_str(), lw(rdram, t.record + ostrakern::os_thread::initial_sp), t.stack - 16);
    }
    // Thread 4 made its frame queue and registered its retrace client.
    expect("audio queue size", lw(rdram, 0x8033B140 + ostrakern::os_mesg_queue::msg_count), 1);
    expect("audio queue messages", lw(rdram, 0x8033B140 + ostrakern::os_mesg_queue::msg), 0x8033B158);
    expect("retrace client queue", lw(rdram, 0x8033B160), 0x8033B140);
    expect("retrace client message", lw(rdram, 0x8033B164), 512);
    expect("retrace client 1", lw(rdram, 0x8032D560), 0x8033B160);
    std::lock_guard lock(log_mutex);
    const std::vector<std::string> want = {"thread 1", "thread 3", "thread 4", "thread 5", "idle"};
    if (order != want) {
        wrong += "start order:";
        for (const auto& o : order) {
            wrong += " " + o;
        }
        wrong += "\n";
    }
    return wrong;
}

} // namespace start_up

TEST(Group14_110, StartUpChainOnTheOsRuntime) {
    // The threadsafe style starts the test binary afresh for the child instead of only forking,
    // which matters here because the body starts threads. The child leaves through _exit while
    // those threads are still blocked, so no destructors run under them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            using namespace start_up;
            static gvda::testing::Rdram memory;
            uint8_t* rdram = memory.data();
            for (uint32_t at = 0x8033A580; at < 0x80367460; at += 0x1000) {
                // Fills one word in each 0x1000 bytes of the range, from its first word on, so
                // that the zeros found later come from the entry's clearing.
                memory.write_words(at, {0xEEEEEEEE});
            }
            memory.write_words(0x8036745C, {0xEEEEEEEE, 0x77777777});
            velkor::overlays::add_loaded_function(0x80246000, func_80246000);
            velkor::overlays::add_loaded_function(0x80246DF8, func_80246DF8);
            velkor::overlays::add_loaded_function(0x80249500, func_80249500);
            velkor::overlays::add_loaded_function(0x80246CF0, thread_1_entry);
            velkor::overlays::add_loaded_function(0x802469B8, thread_3_entry);
            velkor::overlays::add_loaded_function(0x80248AF0, thread_5_entry);
            // The callees of the first code and of thread 4 that other groups write.
            static Fake<fn::func_802461CC> empty;
            static Fake<fn::func_8031950C> audio_init;
            static Fake<fn::func_8032112C> audio_init_2;
            static Fake<fn::func_80378800> copy([](uint8_t* r, velkor_context* c) {
                for (uint32_t i = 0; i < 12; i += 4) {
                    sw(r, gpr(c, reg::a0) + i, lw(r, gpr(c, reg::a1) + i));
                }
            });
            static Fake<fn::func_80246B14> client([](uint8_t* r, velkor_context* c) {
                // Stores the queue and the message in the client record and, for client 1, the
                // record's address at 0x8032D560. The final check reads these three words to see
                // what thread 4 registered.
                sw(r, gpr(c, reg::a1), gpr(c, reg::a2));
                sw(r, gpr(c, reg::a1) + 4, gpr(c, reg::a3));
                if (gpr(c, reg::a0) == 1) {
                    sw(r, 0x8032D560, gpr(c, reg::a1));
                }
            });
            ostrakern::runtime_hooks hooks;
            hooks.run_thread_entry = run_entry;
            ostrakern::set_runtime_hooks(hooks);
            ostrakern::create_thread(rdram, first_thread, 0, 0x80246000, 0, 0x80700000, 100);
            ostrakern::start_thread(rdram, first_thread);
            // Thread 1 reaches the idle loop once every other thread has run.
            velkor::test::eventually([] { return idle.load(); });
            const std::string wrong = idle ? check(rdram) : std::string("thread 1 never reached the idle loop\n");
            std::fprintf(stderr, "%s", wrong.empty() ? "start-up chain as described\n" : wrong.c_str());
            std::fflush(stderr);
            _exit(wrong.empty() ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "start-up chain as described");
}
