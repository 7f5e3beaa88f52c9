// Task submission and the audio task's completion on the console OS runtime: real message
// queues on a game thread; the other groups' routines are fakes that record their calls.
#include "sub16_support.h"

#include "eventually.h"
#include "ostrakern/mesgqueue.h"
#include "ostrakern/ostrakern.h"
#include "ostrakern/threads.h"
#include "velkor/os_replacements.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "own_process.h"

using namespace gvda;
using gvda::testing::Fake;

namespace {

constexpr uint32_t task_queue = 0x8033AE20, task_messages = 0x8033AF08;
constexpr uint32_t done_queue = 0x80211000, done_messages = 0x80211040, parked_queue = 0x80211100;
constexpr uint32_t audio_task = 0x80212000, graphics_task = 0x80212100;
// running names the task now on the processor; audio_word and graphics_word name the current task
// of each kind. A zero word means there is none. audio_on is a single byte.
constexpr uint32_t running = 0x8032D568, audio_word = 0x8032D56C, graphics_word = 0x8032D570, audio_on = 0x8032D57C;
constexpr uint32_t idle_thread = 0x80210000, idle_entry = 0x80210100;
constexpr uint32_t game_thread = 0x80210400, game_entry = 0x80210500;

// What the game threads reach lives until the process ends: they outlive the test.
struct Console {
    std::vector<uint8_t> memory = std::vector<uint8_t>(gvda::testing::rdram_size);
    std::mutex mutex;
    std::condition_variable done_cv;
    bool done = false;
    // Both start at -1, the result of a failed receive, so a 0 at the end shows that a message was
    // taken.
    int32_t posted = -1, received = -1;
    uint32_t task_seen = 0, done_message = 0;
};
Console& console() {
    // Never deleted, so the parked threads keep valid memory while the process exits.
    static Console* instance = new Console();
    return *instance;
}

// Runs a game or runtime routine in a new context on the given stack, with the arguments in a0
// onwards. The calls follow one another, so they can share one stack pointer.
uint32_t call_game(velkor_func_t* func, uint8_t* rdram, uint32_t sp, std::initializer_list<uint32_t> args) {
    velkor_context ctx;
    velkor::init_context(&ctx);
    ctx.gpr[reg::sp] = velkor::sign_extend(sp);
    int r = reg::a0;
    for (uint32_t a : args) {
        ctx.gpr[r++] = velkor::sign_extend(a);
    }
    func(rdram, &ctx);
    return static_cast<uint32_t>(ctx.gpr[reg::v0]);
}

// The game thread: creates the queues, hands the audio task over, takes it from the task
// queue as the scheduler would, then completes it as the scheduler's message 100 does.
void game_body(uint8_t* rdram, uint32_t sp) {
    // The task queue must exist before func_80246BB4 runs, because that routine sends the task to
    // it.
    call_game(osCreateMesgQueue_velkor, rdram, sp, {task_queue, task_messages, 16});
    call_game(osCreateMesgQueue_velkor, rdram, sp, {done_queue, done_messages, 4});
    call_game(osCreateMesgQueue_velkor, rdram, sp, {parked_queue, parked_queue + 0x40, 1});
    call_game(func_80246BB4, rdram, sp, {audio_task});
    // Flag 0 means the receive does not wait: if nothing was sent it fails at once, and the test
    // reports that instead of hanging.
    const int32_t posted = ostrakern::recv_mesg(rdram, task_queue, sp - 8, 0);
    // Read straight away, since sp - 8 lies in the stack area that the next call's frame may
    // overwrite.
    const uint32_t task_seen = velkor::load_u32(rdram, sp - 8);

    // Recreates the moment of completion: the audio task is running while the graphics task waits.
    // func_802467FC takes no arguments and finds its work through these words.
    velkor::store_u32(rdram, running, audio_task);
    velkor::store_u32(rdram, audio_word, audio_task);
    velkor::store_u32(rdram, graphics_word, graphics_task);
    call_game(func_802467FC, rdram, sp, {});
    const int32_t received = ostrakern::recv_mesg(rdram, done_queue, sp - 8, 0);
    {
        // The results are copied under the mutex and done is set last. The block ends before the
        // thread parks, so the test can take the mutex.
        std::lock_guard lock(console().mutex);
        console().posted = posted;
        console().task_seen = task_seen;
        console().received = received;
        console().done_message = velkor::load_u32(rdram, sp - 8);
        console().done = true;
    }
    console().done_cv.notify_all();
    ostrakern::recv_mesg(rdram, parked_queue, sp - 16, ostrakern::mesg_block);
}

// The idle thread starts the game thread at a higher priority, then drops its own to 0 and idles
// while the game thread is blocked.
void run_entry(uint8_t* rdram, uint32_t entry, uint32_t sp, uint32_t) {
    switch (entry) {
    case idle_entry:
        ostrakern::create_thread(rdram, game_thread, 5, game_entry, 0, 0x80202E00 - 16, 10);
        ostrakern::start_thread(rdram, game_thread);
        ostrakern::set_thread_priority(rdram, 0, 0);
        ostrakern::idle_loop(rdram);
        break;
    case game_entry:
        game_body(rdram, sp);
        break;
    default:
        ADD_FAILURE() << "unexpected thread entry " << entry;
    }
}

} // namespace

// Follows one audio task through both halves of its life: func_80246BB4 puts it in the task queue,
// and func_802467FC completes it, resumes graphics and tells the task's own queue. Real queues
// show that the messages arrive, not just that a send was called.
TEST(Group16_110, AudioTaskHandOverAndCompletionOnTheConsoleRuntime) {
    // Its game threads stay parked until the process ends.
    VELKOR_TEST_IN_OWN_PROCESS();
    uint8_t* rdram = console().memory.data();
    gvda::set_checked_rdram_size(gvda::testing::rdram_size);
    gvda::testing::call_log().clear();
    ostrakern::runtime_hooks hooks;
    hooks.run_thread_entry = run_entry;
    ostrakern::set_runtime_hooks(hooks);

    // The audio task (kind 2) tells done_queue 0x1234; the graphics task waits yielded (state 2).
    velkor::store_u32(rdram, audio_task, 2);
    // A task keeps the queue to tell at +0x40, the message for it at +0x44 and its state at +0x48.
    // State 1 here is a running task; completion makes it 3.
    velkor::store_u32(rdram, audio_task + 0x40, done_queue);
    velkor::store_u32(rdram, audio_task + 0x44, 0x1234);
    velkor::store_u32(rdram, audio_task + 0x48, 1);
    velkor::store_u32(rdram, graphics_task, 1);
    velkor::store_u32(rdram, graphics_task + 0x48, 2);
    // With this byte at zero func_80246BB4 would queue nothing, and the first receive would fail.
    rdram[gvda::testing::Rdram::offset_of(audio_on)] = 1;

    Fake<fn::func_80322F40_velkor> hook;
    // Records the send and also performs it; the receives in game_body depend on that.
    Fake<fn::osSendMesg_velkor> send([](uint8_t* r, velkor_context* ctx) { osSendMesg_velkor(r, ctx); });
    Fake<fn::func_8027E5CC> audio_stamp;
    Fake<fn::func_8027E520> graphics_stamp;
    // Records the start without running any task.
    Fake<fn::func_8024651C> start;

    ostrakern::create_thread(rdram, idle_thread, 1, idle_entry, 0, 0x80200E00 - 16, 100);
    ostrakern::start_thread(rdram, idle_thread);
    {
        std::unique_lock lock(console().mutex);
        ASSERT_TRUE(console().done_cv.wait_for(lock, velkor::test::hang_bound, [] { return console().done; }));
    }
    std::lock_guard lock(console().mutex);
    EXPECT_EQ(console().posted, 0);
    EXPECT_EQ(console().task_seen, audio_task);
    EXPECT_EQ(console().received, 0);
    EXPECT_EQ(console().done_message, 0x1234u);

    std::vector<fn::Id> order;
    for (const auto& call : gvda::testing::call_log()) order.push_back(call.callee);
    // The first two calls come from the hand-over and the other three from the completion. The
    // graphics stamp is absent because a yielded task resumes without a new one, and the task's
    // queue is told last, after graphics has been started.
    EXPECT_EQ(order, (std::vector<fn::Id>{fn::func_80322F40_velkor, fn::osSendMesg_velkor, fn::func_8027E5CC,
                                          fn::func_8024651C, fn::osSendMesg_velkor}));
    ASSERT_EQ(send.calls().size(), 2u);
    EXPECT_EQ(send.calls()[0].a[0], task_queue);
    EXPECT_EQ(send.calls()[0].a[2], 0u); // never blocks
    EXPECT_EQ(send.calls()[1].a[0], done_queue);
    ASSERT_EQ(start.calls().size(), 1u);
    EXPECT_EQ(start.calls()[0].a[0], 1u); // the yielded graphics task resumes
    EXPECT_EQ(velkor::load_u32(rdram, audio_task + 0x48), 3u);
    EXPECT_EQ(velkor::load_u32(rdram, running), 0u);
    EXPECT_EQ(velkor::load_u32(rdram, audio_word), 0u);
}
