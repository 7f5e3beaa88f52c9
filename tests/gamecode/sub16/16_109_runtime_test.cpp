// One frame of the game loop on the console OS runtime: real message queues and the real
// controller read on a game thread; the other groups' routines are fakes that record their
// calls and wait on the queues their callers hand them.
#include "sub16_support.h"

#include "eventually.h"

#include "ostrakern/controller.h"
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

constexpr uint32_t pad_queue = 0x8033AF78, graphics_done_queue = 0x8033B028, retrace_queue = 0x8033B010;
constexpr uint32_t pad_messages = 0x80211000, graphics_messages = 0x80211040, retrace_messages = 0x80211080;
constexpr uint32_t parked_queue = 0x80211100;
constexpr uint32_t read_enabled = 0x8033B078, segment_table = 0x8033B400;
constexpr uint32_t pad_message = 0x5A, graphics_message = 0x64, retrace_message = 1;
constexpr uint32_t idle_thread = 0x80210000, idle_entry = 0x80210100;
constexpr uint32_t game_thread = 0x80210400, game_entry = 0x80210500;
// Sixteen bytes stay free above the starting stack pointer, the room the MIPS o32 convention gives
// a callee for saving its register arguments.
constexpr uint32_t game_sp = 0x80202E00 - 16;

// What the game threads reach lives until the process ends: they outlive the test.
struct Console {
    std::vector<uint8_t> memory = std::vector<uint8_t>(gvda::testing::rdram_size);
    std::mutex mutex;
    std::condition_variable done_cv;
    bool done = false;
    // The game thread fills this without the mutex. That works because it sets done under the
    // mutex afterwards, and the test reads the list after it has seen done under the same mutex.
    std::vector<uint32_t> received; // (queue, message) pairs, in the order the fakes took them
};
Console& console() {
    // Allocated and never deleted: a static object would be destroyed at exit while the parked
    // threads can still reach its memory.
    static Console* instance = new Console();
    return *instance;
}

// Calls a runtime routine as game code would, with a new context and the arguments in a0 onwards.
// It fills registers only, so it can pass four arguments at most. Addresses are sign-extended
// because the 64-bit registers hold 32-bit values that way.
void call_os(velkor_func_t* func, uint8_t* rdram, std::initializer_list<uint32_t> args) {
    velkor_context ctx;
    velkor::init_context(&ctx);
    ctx.gpr[reg::sp] = velkor::sign_extend(game_sp - 0x100);
    int r = reg::a0;
    for (uint32_t a : args) ctx.gpr[r++] = velkor::sign_extend(a);
    func(rdram, &ctx);
}

// A blocking receive through the callee slot, so the recorder sees it.
void wait_on(uint8_t* rdram, uint32_t queue) {
    // The message lands at game_sp - 0x200, above the stack pointer given to the receive (game_sp
    // - 0x300). The stack grows down, so the receive's frame cannot overlap it.
    constexpr uint32_t out = game_sp - 0x200;
    velkor_context ctx;
    velkor::init_context(&ctx);
    ctx.gpr[reg::sp] = velkor::sign_extend(game_sp - 0x300);
    ctx.gpr[reg::a0] = velkor::sign_extend(queue);
    ctx.gpr[reg::a1] = velkor::sign_extend(out);
    ctx.gpr[reg::a2] = ostrakern::mesg_block;
    callee_slots[fn::osRecvMesg_velkor](rdram, &ctx);
    // Recorded after the receive has returned, so the list shows messages that really arrived, not
    // waits that were merely begun.
    console().received.push_back(queue);
    console().received.push_back(velkor::load_u32(rdram, out));
}

// The serial interface's answer to a started controller read.
void si_answers(uint8_t* rdram, uint32_t queue) { ostrakern::send_mesg(rdram, queue, pad_message, 0); }

// The queues must exist before anything is sent to them or waits on them. The graphics and retrace
// queues get their messages in advance, but the pad queue stays empty: its message can come from
// the controller read alone, which is what the test is after.
void game_body(uint8_t* rdram, uint32_t sp) {
    call_os(osCreateMesgQueue_velkor, rdram, {pad_queue, pad_messages, 1});
    call_os(osCreateMesgQueue_velkor, rdram, {graphics_done_queue, graphics_messages, 1});
    call_os(osCreateMesgQueue_velkor, rdram, {retrace_queue, retrace_messages, 2});
    // Nothing sends to this queue, so a blocking receive on it parks the thread for good.
    call_os(osCreateMesgQueue_velkor, rdram, {parked_queue, parked_queue + 0x40, 1});
    // The scheduler's answers for the frame: the graphics task done, one retrace.
    ostrakern::send_mesg(rdram, graphics_done_queue, graphics_message, 0);
    ostrakern::send_mesg(rdram, retrace_queue, retrace_message, 0);
    velkor_context ctx;
    velkor::init_context(&ctx);
    ctx.gpr[reg::sp] = velkor::sign_extend(sp);
    ctx.gpr[reg::a0] = 0;
    func_80248AF0(rdram, &ctx); // parks inside the second frame's first call
}

// The runtime calls this for each new thread, and the entry address picks the body. The idle
// thread starts at priority 1, starts the game thread at 5 and then drops to 0, so it runs when
// the game thread waits.
void run_entry(uint8_t* rdram, uint32_t entry, uint32_t sp, uint32_t) {
    switch (entry) {
    case idle_entry:
        ostrakern::create_thread(rdram, game_thread, 5, game_entry, 0, game_sp, 10);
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

// Runs func_80248AF0 on a real game thread through its set-up and one pass, then stops it at the
// start of the second. Had the loop waited for a message nobody sends, done would stay false and
// the bounded wait below would fail the test.
TEST(Group16_109, OneFrameOnTheConsoleRuntimeWaitsForThePadsThenTheFrameMessages) {
    // Its game threads stay parked until the process ends.
    VELKOR_TEST_IN_OWN_PROCESS();
    uint8_t* rdram = console().memory.data();
    gvda::set_checked_rdram_size(gvda::testing::rdram_size);
    // The fakes write to one shared log, and it must be empty for the full comparison with
    // expected to hold.
    gvda::testing::call_log().clear();
    ostrakern::runtime_hooks hooks;
    hooks.run_thread_entry = run_entry;
    // The hooks and the serial sender have to be in place before the first thread starts, since
    // the threads use them at once.
    ostrakern::set_runtime_hooks(hooks);
    ostrakern::set_si_message_sender(si_answers);
    velkor::store_u32(rdram, segment_table + 4 * 0x10, 0x00180000);
    // This byte makes the loop start a controller read and makes the read_pads fake wait for its
    // answer; the two must agree, or the wait would never end.
    rdram[gvda::testing::Rdram::offset_of(read_enabled)] = 1;

    int stamps = 0;
    Fake<fn::func_80248964> loop_setup;
    Fake<fn::func_80248824> controller_setup;
    Fake<fn::func_802799DC> save_load;
    Fake<fn::func_80246B14> retrace_client;
    Fake<fn::func_803219AC> sequence;
    Fake<fn::func_8027A5B4> sound_mode([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); });
    Fake<fn::func_80248E08> apply_mode;
    Fake<fn::func_80247F08> first_frame;
    Fake<fn::func_80247DB4> hold;
    // The first stamp opens the frame under test and returns. The second belongs to the next
    // frame: it reports done and parks the thread. The inner block releases the mutex before the
    // thread blocks, otherwise the test could never take it and wake up.
    Fake<fn::func_8027E3E0> stamp([&](uint8_t* r, velkor_context*) {
        if (++stamps < 2) return;
        {
            std::lock_guard lock(console().mutex);
            console().done = true;
        }
        console().done_cv.notify_all();
        ostrakern::recv_mesg(r, parked_queue, game_sp - 0x400, ostrakern::mesg_block);
    });
    // Records the call, then runs the real read, whose answer arrives through si_answers.
    Fake<fn::osContStartReadData_velkor> start_read([](uint8_t* r, velkor_context* ctx) { osContStartReadData_velkor(r, ctx); });
    Fake<fn::osRecvMesg_velkor> receive([](uint8_t* r, velkor_context* ctx) { osRecvMesg_velkor(r, ctx); });
    Fake<fn::func_802494D8> sound_frame;
    Fake<fn::func_80247FDC> frame_start;
    Fake<fn::func_80248638> read_pads([](uint8_t* r, velkor_context*) {
        if (lbu(r, read_enabled) != 0) wait_on(r, pad_queue);
    });
    std::vector<uint32_t> scripts;
    Fake<fn::func_803805C8> level_script([&](uint8_t*, velkor_context* ctx) {
        scripts.push_back(gpr(ctx, reg::a0));
        set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) + 0x40);
    });
    // Takes the graphics message before the retrace message, which fixes the order of the last two
    // pairs in received.
    Fake<fn::func_80248090> frame_end([](uint8_t* r, velkor_context*) {
        wait_on(r, graphics_done_queue);
        wait_on(r, retrace_queue);
    });

    ostrakern::create_thread(rdram, idle_thread, 1, idle_entry, 0, 0x80200E00 - 16, 100);
    ostrakern::start_thread(rdram, idle_thread);
    {
        std::unique_lock lock(console().mutex);
        // The predicate covers a done that was set before the wait began, and wake-ups without a
        // cause.
        ASSERT_TRUE(console().done_cv.wait_for(lock, velkor::test::hang_bound, [] { return console().done; }));
    }
    std::lock_guard lock(console().mutex);

    // The three receives are the pads' during func_80248638, then graphics and retrace during
    // func_80248090. func_80247DB4 is absent because the byte that holds the loop is zero in this
    // memory.
    const std::vector<fn::Id> expected = {
        fn::func_80248964, fn::func_80248824, fn::func_802799DC, fn::func_80246B14, fn::func_803219AC,
        fn::func_8027A5B4, fn::func_80248E08, fn::func_80247F08,
        // the frame
        fn::func_8027E3E0, fn::osContStartReadData_velkor, fn::func_802494D8, fn::func_80247FDC,
        fn::func_80248638, fn::osRecvMesg_velkor, fn::func_803805C8, fn::func_80248090, fn::osRecvMesg_velkor,
        fn::osRecvMesg_velkor,
        // the next frame begins
        fn::func_8027E3E0};
    std::vector<fn::Id> seen;
    for (const auto& call : gvda::testing::call_log()) seen.push_back(call.callee);
    EXPECT_EQ(seen, expected);
    ASSERT_EQ(start_read.calls().size(), 1u);
    EXPECT_EQ(start_read.calls()[0].a[0], pad_queue);
    // The pads' answer came through the real controller read before the level script ran.
    EXPECT_EQ(console().received, (std::vector<uint32_t>{pad_queue, pad_message, graphics_done_queue, graphics_message,
                                                         retrace_queue, retrace_message}));
    // The segment entry 0x00180000 becomes the address 0x80180000.
    EXPECT_EQ(scripts, (std::vector<uint32_t>{0x80180000}));
    EXPECT_EQ(apply_mode.calls().at(0).a[0], 1u);
    EXPECT_EQ(hold.calls().size(), 0u);
}
