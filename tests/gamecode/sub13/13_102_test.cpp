// Thread start and task scheduler.
#include "game_test_kit.h"

#include "eventually.h"

#include <vector>

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// The words at running and pending1 hold the address of a task record, or 0 for none. The tests
// plant them directly to put the scheduler's handlers into a chosen state.
constexpr uint32_t running = 0x8032D568;
constexpr uint32_t pending1 = 0x8032D570;
constexpr uint32_t task_a = 0x80301000;

// Ends the scheduler's endless loop from its receive.
struct LoopEnd {};

// The log holds the calls of all fakes together, so comparing this list checks the order between
// different callees, which the calls() of a single fake cannot show.
std::vector<fn::Id> callees() {
    std::vector<fn::Id> ids;
    for (const Call& call : gvda::testing::call_log()) {
        ids.push_back(call.callee);
    }
    return ids;
}

// Fills the fields these tests use: the kind at +0, then the queue to notify at +0x40, the message
// for it at +0x44 and the state at +0x48. A queue of 0 means that nobody is notified.
void write_task(Harness& h, uint32_t task, uint32_t kind, uint32_t queue, uint32_t message, uint32_t state) {
    h.rdram.write_words(task, {kind});
    h.rdram.write_words(task + 0x40, {queue, message, state});
}

} // namespace

TEST(Group13_102, QueueSetUpInTheStatedOrder) {
    Fake<fn::osCreateMesgQueue_velkor> create;
    Fake<fn::osSetEventMesg_velkor> bind;
    Fake<fn::osViSetEvent_velkor> retrace;
    Harness h;
    h.call(func_802461FC);
    using A = std::array<uint32_t, 3>;
    // Each entry is a callee with its first three arguments: queue, buffer and count for a
    // creation, event, queue and message for osSetEventMesg. Each queue is created before an event
    // is bound to it. The 16 words from 0x8033AEC8 end at 0x8033AF08, where the other 16-message
    // buffer starts. Messages 100, 101, 102 and 104 are bound to 0x8033AE08; 103 is bound to no
    // event here.
    const std::vector<std::pair<fn::Id, A>> expected = {
        {fn::osCreateMesgQueue_velkor, {0x8033AF60, 0x8033AE38, 1}},
        {fn::osCreateMesgQueue_velkor, {0x8033AF78, 0x8033AEC0, 1}},
        {fn::osSetEventMesg_velkor, {5, 0x8033AF78, 0}},
        {fn::osCreateMesgQueue_velkor, {0x8033AE20, 0x8033AF08, 16}},
        {fn::osCreateMesgQueue_velkor, {0x8033AE08, 0x8033AEC8, 16}},
        {fn::osViSetEvent_velkor, {0x8033AE08, 102, 1}},
        {fn::osSetEventMesg_velkor, {4, 0x8033AE08, 100}},
        {fn::osSetEventMesg_velkor, {9, 0x8033AE08, 101}},
        {fn::osSetEventMesg_velkor, {14, 0x8033AE08, 104}},
    };
    const auto& log = gvda::testing::call_log();
    // Stops the test on a length mismatch, because the loop below indexes the log by the expected
    // list.
    ASSERT_EQ(log.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(log[i].callee, expected[i].first) << "call " << i;
        EXPECT_EQ((A{log[i].a[0], log[i].a[1], log[i].a[2]}), expected[i].second) << "call " << i;
    }
}

// Start-up calls, the two threads, then one handler per message 100-104 and the empty
// function after every message, handled or not.
TEST(Group13_102, SchedulerStartsThreadsAndDispatchesMessages) {
    // 99 and 105 lie just outside the handled range and 0xFFFFFFFF far from it, so a dispatcher
    // that indexes without a range check would show up.
    const std::vector<uint32_t> script = {99, 100, 101, 102, 103, 104, 105, 0xFFFFFFFF};
    size_t next = 0;
    Fake<fn::osRecvMesg_velkor> receive([&](uint8_t* rdram, velkor_context* ctx) {
        // The loop under test has no exit of its own, so the receive after the last scripted
        // message throws. That call is still in the log, which is why the expected list ends with
        // one more receive.
        if (next == script.size()) {
            throw LoopEnd{};
        }
        // Delivers the message the way the real call does, through the pointer in a1, with 0 in v0
        // for success.
        sw(rdram, gpr(ctx, reg::a1), script[next++]);
        set_gpr(ctx, reg::v0, 0);
    });
    Fake<fn::func_802461FC> queues;
    Fake<fn::func_802462E0> pool;
    Fake<fn::func_80278974> engine;
    Fake<fn::func_80246338> create;
    Fake<fn::osStartThread_velkor> start;
    Fake<fn::func_802467FC> m100;
    Fake<fn::func_8024694C> m101;
    Fake<fn::func_8024669C> m102;
    Fake<fn::func_802465EC> m103;
    Fake<fn::func_8024639C> m104;
    Fake<fn::func_802461DC> after;
    Harness h;
    h.args({0x12345678});
    EXPECT_THROW(h.call(func_802469B8), LoopEnd);

    // Each thread is started before the next one is created, so the create and start pair appears
    // twice.
    const std::vector<fn::Id> startup = {fn::func_802461FC, fn::func_802462E0, fn::func_80278974, fn::func_80246338,
                                         fn::osStartThread_velkor, fn::func_80246338, fn::osStartThread_velkor};
    std::vector<fn::Id> expected = startup;
    const fn::Id handlers[] = {fn::func_802467FC, fn::func_8024694C, fn::func_8024669C, fn::func_802465EC,
                               fn::func_8024639C};
    for (uint32_t m : script) {
        expected.push_back(fn::osRecvMesg_velkor);
        // The subtraction is unsigned, so a single comparison covers both ends: 99 - 100 wraps to
        // 0xFFFFFFFF and fails the test, 104 gives 4 and passes, 105 gives 5 and fails.
        if (m - 100 < 5) {
            expected.push_back(handlers[m - 100]);
        }
        expected.push_back(fn::func_802461DC);
    }
    expected.push_back(fn::osRecvMesg_velkor);
    EXPECT_EQ(callees(), expected);

    ASSERT_EQ(create.calls().size(), 2u);
    // The arguments are the thread record, its id, its entry address and the entry's argument; the
    // stack pointer and the priority follow on the stack. Thread 4 gets priority 20 and thread 5
    // gets 10, which decides their order in the runtime test below.
    EXPECT_EQ(create.calls()[0].a, (std::array<uint32_t, 4>{0x8033AC40, 4, 0x80249500, 0}));
    EXPECT_EQ(create.calls()[0].stack[0], 0x80204E00u);
    EXPECT_EQ(create.calls()[0].stack[1], 20u);
    EXPECT_EQ(create.calls()[1].a, (std::array<uint32_t, 4>{0x8033AA90, 5, 0x80248AF0, 0}));
    EXPECT_EQ(create.calls()[1].stack[0], 0x80206E00u);
    EXPECT_EQ(create.calls()[1].stack[1], 10u);
    EXPECT_EQ(start.calls()[0].a[0], 0x8033AC40u);
    EXPECT_EQ(start.calls()[1].a[0], 0x8033AA90u);
    const Call& first = receive.calls()[0];
    EXPECT_EQ(first.a[0], 0x8033AE08u);
    EXPECT_EQ(first.a[2], 1u); // blocks
    EXPECT_GE(first.a[1], first.sp); // a word of its own frame
    EXPECT_LT(first.a[1], gvda::testing::stack_top);
}

TEST(Group13_102, TaskPostNeverBlocks) {
    Fake<fn::func_80322F40_velkor> hook;
    Fake<fn::osSendMesg_velkor> send;
    Harness h;
    h.args({task_a}).call(func_80246B74);
    ASSERT_EQ(send.calls().size(), 1u);
    EXPECT_EQ(hook.calls().size(), 1u);
    // The hook has to come before the send, so it must be the first call in the log.
    EXPECT_EQ(gvda::testing::call_log()[0].callee, fn::func_80322F40_velkor);
    // The last argument 0 is the non-blocking flag: a full task queue makes the send fail instead
    // of stopping the caller.
    EXPECT_EQ((std::array<uint32_t, 3>{send.calls()[0].a[0], send.calls()[0].a[1], send.calls()[0].a[2]}),
              (std::array<uint32_t, 3>{0x8033AE20, task_a, 0}));
}

TEST(Group13_102, YieldIsAskedOfAGraphicsTaskOnly) {
    // Both tasks are running with state 1. Kind 1 moves to state 2 and one yield is requested;
    // kind 2 keeps state 1 and no yield is made.
    for (uint32_t kind : {1u, 2u}) {
        Fake<fn::osSpTaskYield_velkor> yield;
        Harness h;
        write_task(h, task_a, kind, 0, 0, 1);
        h.rdram.write_words(running, {task_a});
        h.call(func_8024659C, {{task_a + 0x48, 4}});
        EXPECT_EQ(h.rdram.word(task_a + 0x48), kind == 1 ? 2u : 1u);
        EXPECT_EQ(yield.calls().size(), kind == 1 ? 1u : 0u);
    }
}

TEST(Group13_102, StartTaskMessageNeedsAnIdleSignalProcessorAndAQueuedTask) {
    struct Case {
        uint32_t running_task, pending, state;
        bool starts;
    };
    // In order: idle with a fresh task queued, which starts; another task already running; nothing
    // pending; a pending task whose state is 1 instead of 0. Each of the last three breaks one
    // condition alone.
    const Case cases[] = {{0, task_a, 0, true}, {0x80302000, task_a, 0, false}, {0, 0, 0, false}, {0, task_a, 1, false}};
    for (const Case& c : cases) {
        Fake<fn::func_8027E520> stamp;
        Fake<fn::func_8024651C> start;
        Harness h;
        write_task(h, task_a, 1, 0, 0, c.state);
        h.rdram.write_words(running, {c.running_task});
        h.rdram.write_words(pending1, {c.pending});
        h.call(func_802465EC);
        // A refused start must make no call whatever, so neither the stamp nor the start may
        // appear.
        if (!c.starts) {
            EXPECT_TRUE(gvda::testing::call_log().empty());
            continue;
        }
        // The stamp with 0 comes before the start with kind 1.
        EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_8027E520, fn::func_8024651C}));
        EXPECT_EQ(stamp.calls()[0].a[0], 0u);
        EXPECT_EQ(start.calls()[0].a[0], 1u);
    }
}

TEST(Group13_102, TaskDoneNotifiesItsQueueAndClearsThePendingSlot) {
    // The second pass has no queue to notify. The state change to 4, the cleared slot and the
    // stamp with 2 are still required, so they are checked before the branch on queue.
    for (uint32_t queue : {0x80303000u, 0u}) {
        Fake<fn::osSendMesg_velkor> send;
        Fake<fn::func_8027E520> stamp;
        Harness h;
        write_task(h, task_a, 1, queue, 0x55, 1);
        h.rdram.write_words(pending1, {task_a});
        h.call(func_8024694C, {{task_a + 0x48, 4}, {pending1, 4}});
        EXPECT_EQ(h.rdram.word(task_a + 0x48), 4u);
        EXPECT_EQ(h.rdram.word(pending1), 0u);
        ASSERT_EQ(stamp.calls().size(), 1u);
        EXPECT_EQ(stamp.calls()[0].a[0], 2u);
        if (queue == 0) {
            EXPECT_TRUE(send.calls().empty());
            continue;
        }
        ASSERT_EQ(send.calls().size(), 1u);
        // The notification goes out ahead of the stamp.
        EXPECT_EQ(gvda::testing::call_log()[0].callee, fn::osSendMesg_velkor);
        EXPECT_EQ((std::array<uint32_t, 3>{send.calls()[0].a[0], send.calls()[0].a[1], send.calls()[0].a[2]}),
                  (std::array<uint32_t, 3>{queue, 0x55, 0}));
    }
}

TEST(Group13_102, TaskDoneWithoutAPendingTaskDoesNothing) {
    Fake<fn::osSendMesg_velkor> send;
    Fake<fn::func_8027E520> stamp;
    Harness h;
    // No task is planted, so the test rests on pending1 reading 0 in a fresh harness.
    h.call(func_8024694C);
    EXPECT_TRUE(gvda::testing::call_log().empty());
}

TEST(Group13_102, InputSequencesFlipTheirFlags) {
    constexpr uint32_t input = 0x80300000;
    constexpr uint32_t counter1 = 0x8032D5BC;
    constexpr uint32_t counter2 = 0x8032D5C0;
    constexpr uint32_t flag1 = 0x8032D594;
    constexpr uint32_t flag2 = 0x8032D598;
    const std::initializer_list<gvda::testing::Range> changes = {{counter1, 2}, {counter2, 2}, {flag1, 1}, {flag2, 1}};
    Harness h;
    // The function finds its input through this pointer and reads the halfword at +0x12 of the
    // record.
    h.rdram.write_words(0x8032D5EC, {input});
    // Two sequences of eight halfwords, 16 bytes apart. They start with the same value, so one
    // input can advance both counters, and the checks below must follow the two side by side.
    h.rdram.plant_table<uint16_t>(0x8032D59C, {1, 2, 3, 4, 5, 6, 7, 8});
    h.rdram.plant_table<uint16_t>(0x8032D5AC, {1, 1, 1, 1, 1, 1, 1, 1});
    // One call handles one input. The ranges in changes limit what it may write to the two
    // counters and the two flags.
    const auto press = [&](uint16_t value) {
        h.rdram.plant_table<uint16_t>(input + 0x12, {value});
        h.call(func_80246050, changes);
    };
    for (uint16_t v = 1; v <= 7; ++v) {
        press(v);
    }
    EXPECT_EQ(h.rdram.half(counter1), 7u);
    EXPECT_EQ(h.rdram.half(counter2), 0u); // 1 matched once, then 2 reset it
    press(0); // no input: both counters stay
    EXPECT_EQ(h.rdram.half(counter1), 7u);
    press(8);
    // The eighth match flips the flag and puts the counter back to 0, ready for another round.
    EXPECT_EQ(h.rdram.byte(flag1), 1u);
    EXPECT_EQ(h.rdram.half(counter1), 0u);

    for (int i = 0; i < 7; ++i) {
        // Counter 1 alternates over these presses: 1, 0, 1, 0, 1, 0, 1. Counter 2 climbs steadily
        // to 7.
        press(1);
    }
    EXPECT_EQ(h.rdram.half(counter2), 7u);
    EXPECT_EQ(h.rdram.half(counter1), 1u); // 1 matched, then 1 differs from 2: reset, not retried
    press(1);
    EXPECT_EQ(h.rdram.byte(flag2), 1u);
    EXPECT_EQ(h.rdram.half(counter2), 0u);
    press(9); // a different input after seven matches resets the counter
    EXPECT_EQ(h.rdram.half(counter1), 0u);
    EXPECT_EQ(h.rdram.byte(flag1), 1u);
    for (int i = 0; i < 8; ++i) {
        press(1);
    }
    EXPECT_EQ(h.rdram.byte(flag2), 0u); // a second completion flips the flag back
}

// ---------------------------------------------------------------------------
// The scheduler as game thread 3 on the console OS runtime: real queues, events and
// thread hand-over; threads 4 and 5 are host bodies, and the handlers of other groups
// are fakes that record their calls.

#include "ostrakern/mesgqueue.h"
#include "ostrakern/ostrakern.h"
#include "ostrakern/threads.h"
#include "velkor/os_replacements.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "own_process.h"

namespace {

// The scheduler and task queue addresses, with the task message buffer, match those that
// func_802461FC sets up in the first test. The idle entry stands for no game code; it is a key
// that run_entry recognises.
constexpr uint32_t scheduler_thread = 0x8033A8E0;
constexpr uint32_t scheduler_queue = 0x8033AE08;
constexpr uint32_t task_queue = 0x8033AE20;
constexpr uint32_t task_messages = 0x8033AF08;
constexpr uint32_t idle_thread = 0x80210000;
constexpr uint32_t idle_entry = 0x80210100;
constexpr uint32_t done_queue = 0x80211000;
constexpr uint32_t parked_queue = 0x80211100;
constexpr uint32_t graphics_task = 0x80212000;
constexpr uint32_t audio_task = 0x80212100;

// What the game threads reach lives until the process ends: they outlive the test.
struct Console {
    std::vector<uint8_t> memory = std::vector<uint8_t>(gvda::testing::rdram_size);
    // Guards done, log and done_message, which game threads write and the test thread reads. Game
    // memory is not under this lock.
    std::mutex mutex;
    std::condition_variable done_cv;
    bool done = false;
    std::vector<std::string> log;
    uint32_t done_message = 0;
};
Console& console() {
    // The object is allocated once and not deleted, so no destructor runs at exit while parked
    // threads may still use its memory or mutex.
    static Console* instance = new Console();
    return *instance;
}
uint8_t* console_rdram() { return console().memory.data(); }

void note(const std::string& what) {
    std::lock_guard lock(console().mutex);
    console().log.push_back(what);
}

// Calls a game function on the calling game thread with a fresh context.
void call_game(velkor_func_t* func, uint8_t* rdram, uint32_t sp, std::initializer_list<uint32_t> args) {
    velkor_context ctx;
    velkor::init_context(&ctx);
    // Game registers are 64 bits wide and hold 32-bit values sign-extended, so 0x80212000 becomes
    // 0xFFFFFFFF80212000.
    ctx.gpr[reg::sp] = velkor::sign_extend(sp);
    int r = reg::a0;
    // Arguments go into consecutive registers from a0, so at most four fit before they run past
    // a3.
    for (uint32_t a : args) {
        ctx.gpr[r++] = velkor::sign_extend(a);
    }
    func(rdram, &ctx);
}

void send(uint8_t* rdram, uint32_t queue, uint32_t message) {
    ostrakern::send_mesg(rdram, queue, message, ostrakern::mesg_block);
}

void make_queue(uint8_t* rdram, uint32_t queue, uint32_t messages, uint32_t count) {
    // Clearing comes first, since the cleared 0x18 bytes also cover the two fields set afterwards.
    // A valid count and first index of 0 make the queue empty.
    for (uint32_t offset = 0; offset < 0x18; offset += 4) {
        velkor::store_u32(rdram, queue + offset, 0);
    }
    velkor::store_u32(rdram, queue + ostrakern::os_mesg_queue::msg_count, count);
    velkor::store_u32(rdram, queue + ostrakern::os_mesg_queue::msg, messages);
}

// Game thread 5: hands two tasks over, sends the scheduler messages, then runs a
// graphics task through messages 103 and 101 and waits for its done message.
void main_thread_body(uint8_t* rdram, uint32_t sp) {
    note("thread 5");
    call_game(func_80246B74, rdram, sp, {graphics_task});
    call_game(func_80246B74, rdram, sp, {audio_task});
    // 103 and 101 are held back, because they need the pending task stored below. The other three
    // handlers are fakes that only leave a note, and 99 and 105 have no handler.
    for (uint32_t m : {99u, 100u, 102u, 104u, 105u}) {
        send(rdram, scheduler_queue, m);
    }
    velkor::store_u32(rdram, 0x8032D570, graphics_task); // as the retrace handler files it
    // 103 makes the task the running one with state 1; 101 then sets state 4, empties the pending
    // slot and sends 0x77 to done_queue.
    send(rdram, scheduler_queue, 103);
    send(rdram, scheduler_queue, 101);
    // The scheduler has usually sent the message before this wait begins. Its send does not block,
    // so done_queue needs its one free slot to keep the message until it is read here.
    ostrakern::recv_mesg(rdram, done_queue, sp - 8, ostrakern::mesg_block);
    {
        std::lock_guard lock(console().mutex);
        console().done_message = velkor::load_u32(rdram, sp - 8);
        console().done = true;
    }
    console().done_cv.notify_all();
    // Nothing sends to parked_queue, so the thread waits here and its body does not return.
    ostrakern::recv_mesg(rdram, parked_queue, sp - 8, ostrakern::mesg_block);
}

void run_entry(uint8_t* rdram, uint32_t entry, uint32_t sp, uint32_t argument) {
    // The runtime passes game addresses as thread entries, and this switch maps each to a host
    // body. Threads 4 and 5 use the entry addresses that the dispatch test expects at creation.
    switch (entry) {
    case 0x802469B8:
        call_game(func_802469B8, rdram, sp, {argument});
        break;
    case 0x80249500:
        note("thread 4");
        ostrakern::recv_mesg(rdram, parked_queue, sp - 8, ostrakern::mesg_block);
        break;
    case 0x80248AF0:
        main_thread_body(rdram, sp);
        break;
    case idle_entry: // game thread 1: starts the scheduler, then idles
        ostrakern::create_thread(rdram, scheduler_thread, 3, 0x802469B8, 0, 0x80202E00 - 16, 100);
        ostrakern::start_thread(rdram, scheduler_thread);
        // Thread 0 means the calling one. It was created with priority 100, equal to the
        // scheduler's, so it must drop to 0 to let the scheduler and then threads 4 and 5 run
        // ahead of it.
        ostrakern::set_thread_priority(rdram, 0, 0);
        ostrakern::idle_loop(rdram);
    default:
        ADD_FAILURE() << "unexpected thread entry " << entry;
    }
}

} // namespace

TEST(Group13_102, SchedulerOnTheConsoleRuntime) {
    // Its game threads stay parked until the process ends.
    VELKOR_TEST_IN_OWN_PROCESS();
    uint8_t* rdram = console_rdram();
    gvda::set_checked_rdram_size(gvda::testing::rdram_size);
    gvda::testing::call_log().clear();
    ostrakern::runtime_hooks hooks;
    // The hook must be in place before the first thread starts, since the runtime reaches the
    // bodies above through it.
    hooks.run_thread_entry = run_entry;
    ostrakern::set_runtime_hooks(hooks);

    // The tasks: kind 1 notifies done_queue with message 0x77; kind 2 notifies nobody.
    velkor::store_u32(rdram, graphics_task, 1);
    velkor::store_u32(rdram, graphics_task + 0x40, done_queue);
    velkor::store_u32(rdram, graphics_task + 0x44, 0x77);
    velkor::store_u32(rdram, graphics_task + 0x48, 0);
    // The remaining fields stay 0 from the zeroed memory, so this task has no queue to notify.
    velkor::store_u32(rdram, audio_task, 2);
    make_queue(rdram, done_queue, done_queue + 0x40, 1);
    make_queue(rdram, parked_queue, parked_queue + 0x40, 1);

    // func_802461FC and the handlers for 101 and 103, func_8024694C and func_802465EC, are not
    // faked here, so they run on the runtime's real queues.
    Fake<fn::func_802462E0> pool([](uint8_t*, velkor_context*) { note("pool"); });
    Fake<fn::func_80278504> engine_copy([](uint8_t*, velkor_context*) { note("engine segment"); });
    Fake<fn::func_80246338> create([](uint8_t* r, velkor_context* ctx) {
        sw(r, gpr(ctx, reg::a0) + 0x00, 0);
        sw(r, gpr(ctx, reg::a0) + 0x08, 0);
        // The registers and stack still hold the caller's arguments, so the real thread creation
        // takes them unchanged.
        osCreateThread_velkor(r, ctx);
    });
    Fake<fn::func_802467FC> m100([](uint8_t*, velkor_context*) { note("100"); });
    Fake<fn::func_8024669C> m102([](uint8_t*, velkor_context*) { note("102"); });
    Fake<fn::func_8024639C> m104([](uint8_t*, velkor_context*) { note("104"); });
    Fake<fn::func_8024651C> start_task([](uint8_t* r, velkor_context* ctx) {
        // Makes the pending kind-a0 task the running one and marks it started.
        note("start " + std::to_string(gpr(ctx, reg::a0)));
        const uint32_t t = lw(r, 0x8032D570);
        sw(r, 0x8032D568, t);
        sw(r, t + 0x48, 1);
    });
    Fake<fn::func_802461DC> after([](uint8_t*, velkor_context*) { note("-"); });

    ostrakern::create_thread(rdram, idle_thread, 1, idle_entry, 0, 0x80200E00 - 16, 100);
    ostrakern::start_thread(rdram, idle_thread);
    {
        std::unique_lock lock(console().mutex);
        // The wait is bounded, so a lost message or a stuck thread fails the test instead of
        // hanging it; the predicate also covers a signal given before the wait starts.
        ASSERT_TRUE(console().done_cv.wait_for(lock, velkor::test::hang_bound, [] { return console().done; }));
    }
    std::vector<std::string> log;
    uint32_t done_message;
    {
        std::lock_guard lock(console().mutex);
        log = console().log;
        done_message = console().done_message;
    }
    // Thread 4 (priority 20) runs before thread 5 (priority 10); every message waits for
    // the scheduler (priority 100), which handles it before the sender goes on.
    const std::vector<std::string> expected = {"pool", "engine segment", "thread 4", "thread 5", "-", "100", "-",
                                               "102",  "-",              "104",      "-",        "-", "start 1",
                                               "-",    "-"};
    // After the start-up notes, the lone "-" is 99; 100, 102 and 104 each give their number and
    // "-"; 105 gives "-"; 103 gives "start 1" and "-"; 101 leaves just "-", because its real
    // handler writes no note.
    EXPECT_EQ(log, expected);
    EXPECT_EQ(done_message, 0x77u);
    EXPECT_EQ(velkor::load_u32(rdram, graphics_task + 0x48), 4u);
    EXPECT_EQ(velkor::load_u32(rdram, 0x8032D570), 0u);
    // Both tasks wait in the task queue, in the order posted.
    EXPECT_EQ(velkor::load_u32(rdram, task_queue + ostrakern::os_mesg_queue::valid_count), 2u);
    const uint32_t first = velkor::load_u32(rdram, task_queue + ostrakern::os_mesg_queue::first);
    EXPECT_EQ(velkor::load_u32(rdram, task_messages + 4 * first), graphics_task);
    // The buffer is a ring of 16 slots, so the second task follows the first modulo 16: with first
    // = 15 it would be in slot 0.
    EXPECT_EQ(velkor::load_u32(rdram, task_messages + 4 * ((first + 1) % 16)), audio_task);
    // These two values come from the real queue set-up and agree with the creation arguments in
    // the first test.
    EXPECT_EQ(velkor::load_u32(rdram, 0x8033AE08 + ostrakern::os_mesg_queue::msg_count), 16u);
    EXPECT_EQ(velkor::load_u32(rdram, 0x8033AF78 + ostrakern::os_mesg_queue::msg), 0x8033AEC0u);
}
