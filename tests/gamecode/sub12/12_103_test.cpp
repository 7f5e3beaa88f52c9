// Start-up, thread creation, graphics-task submission and the frame-start display list.
#include "game_test_kit.h"
#include "gvda/records.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// func_80246C10 works on two pointer slots: the running task and one waiting task. A submit fills
// the first while it is zero and otherwise overwrites the second.
constexpr uint32_t current_task = 0x8032D570;
constexpr uint32_t pending_task = 0x8032D578;
constexpr uint32_t scheduler_queue = 0x8033AE08;
constexpr uint32_t task_a = 0x80301000;
constexpr uint32_t task_b = 0x80302000;
constexpr uint32_t dl_head = 0x8033B06C;

} // namespace

TEST(GraphicsTaskSubmission, ANullTaskChangesNothing) {
    Fake<fn::osSendMesg_velkor> send;
    Fake<fn::func_80322F40_velkor> hook;
    Harness h;
    h.args({0}).call(func_80246C10);
    // Both routines that a submit reaches in the tests below are faked here, so an empty log shows
    // that a null task got neither the hook nor a message.
    EXPECT_TRUE(gvda::testing::call_log().empty());
}

TEST(GraphicsTaskSubmission, WithNoCurrentTaskItBecomesCurrentAndWakesTheScheduler) {
    Fake<fn::osSendMesg_velkor> send;
    Fake<fn::func_80322F40_velkor> hook;
    Harness h;
    // The word at +0x48 and the waiting slot start non-zero, so the zeros expected below must be
    // stores by the routine. The current slot is not planted: this path needs it to read zero in a
    // new Harness.
    h.rdram.write_words(task_a + 0x48, {1});
    h.rdram.write_words(pending_task, {task_b});
    h.args({task_a}).call(func_80246C10, {{task_a + 0x48, 4}, {current_task, 4}, {pending_task, 4}});

    EXPECT_EQ(h.rdram.word(task_a + 0x48), 0u);
    EXPECT_EQ(h.rdram.word(current_task), task_a);
    EXPECT_EQ(h.rdram.word(pending_task), 0u);
    const auto& log = gvda::testing::call_log();
    // One log holds the calls of both fakes in order, so the indexes also check that the hook sees
    // the task before the scheduler gets message 103.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].callee, fn::func_80322F40_velkor);
    EXPECT_EQ(log[0].a[0], task_a);
    EXPECT_EQ(log[1].callee, fn::osSendMesg_velkor);
    EXPECT_EQ(log[1].a[0], scheduler_queue);
    EXPECT_EQ(log[1].a[1], 103u);
    EXPECT_EQ(log[1].a[2], 0u); // never blocks, even on a full queue
}

TEST(GraphicsTaskSubmission, WhileATaskIsCurrentOnlyTheNewestWaits) {
    Fake<fn::osSendMesg_velkor> send;
    Fake<fn::func_80322F40_velkor> hook;
    Harness h;
    // Differs from both submitted tasks, so a store to the current slot would show in the
    // comparison below.
    constexpr uint32_t running = 0x80300000;
    h.rdram.write_words(current_task, {running});
    h.args({task_a}).call(func_80246C10, {{task_a + 0x48, 4}, {pending_task, 4}});
    // This submit replaces task_a in the waiting slot; nothing queues behind it. No message goes
    // out for either task, yet the hook runs for both, including the one that was replaced.
    h.args({task_b}).call(func_80246C10, {{task_b + 0x48, 4}, {pending_task, 4}});

    EXPECT_EQ(h.rdram.word(current_task), running);
    EXPECT_EQ(h.rdram.word(pending_task), task_b);
    EXPECT_TRUE(send.calls().empty());
    EXPECT_EQ(hook.calls().size(), 2u);
}

TEST(FrameRdpSetup, SixteenCommandsBetweenTwoPipeSyncs) {
    Harness h;
    constexpr uint32_t buffer = 0x80200000;
    h.rdram.write_words(dl_head, {buffer});
    // Sixteen commands of 8 bytes make 128, which is both the size of the range written and the
    // distance the head moves: 0x80200000 becomes 0x80200080.
    h.call(func_80246E70, {{dl_head, 4}, {buffer, 128}});

    EXPECT_EQ(h.rdram.word(dl_head), buffer + 128);
    EXPECT_EQ(h.rdram.word(buffer), 0xE7000000u);
    EXPECT_EQ(h.rdram.word(buffer + 4), 0u);
    // The last command starts at 15 * 8 = 120.
    EXPECT_EQ(h.rdram.word(buffer + 120), 0xE7000000u);
    EXPECT_EQ(h.rdram.word(buffer + 124), 0u);
    // The third command is the 320 x 240 scissor.
    EXPECT_EQ(h.rdram.word(buffer + 16), 0xED000000u);
    // Scissor corners are in quarter pixels, 12 bits each: 320 * 4 = 0x500 goes above 240 * 4 =
    // 0x3C0, which gives 0x005003C0.
    EXPECT_EQ(h.rdram.word(buffer + 20), 0x005003C0u);
}

TEST(FrameDisplayListStart, CallsTheFiveBuildersInOrder) {
    Fake<fn::func_80277FF0> segments;
    Fake<fn::func_80246E70> rdp;
    Fake<fn::func_802471A4> rsp;
    Fake<fn::func_80247284> patch1;
    Fake<fn::func_802473C8> patch2;
    Harness h;
    h.call(func_80247CCC);
    const auto& log = gvda::testing::call_log();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0].callee, fn::func_80277FF0);
    EXPECT_EQ(log[1].callee, fn::func_80246E70);
    EXPECT_EQ(log[2].callee, fn::func_802471A4);
    EXPECT_EQ(log[3].callee, fn::func_80247284);
    EXPECT_EQ(log[4].callee, fn::func_802473C8);
}

TEST(ThreadCreation, ClearsTheLinksAndForwardsAllSixArguments) {
    Fake<fn::osCreateThread_velkor> create;
    Harness h;
    constexpr uint32_t thread = 0x8033A730;
    // Three different non-zero patterns show which words are cleared: the first and third must
    // become zero while the middle one survives.
    h.rdram.write_words(thread, {0xAAAAAAAA, 0xBBBBBBBB, 0xCCCCCCCC});
    // Four arguments travel in a0 to a3 and the last two on the stack, so the routine has to copy
    // the stack pair into its own outgoing area for the callee to see them.
    h.args({thread, 1, 0x80246CF0, 0}).stack_args({0x80200E00, 100});
    h.call(func_80246338, {{thread, 4}, {thread + 8, 4}});

    EXPECT_EQ(h.rdram.word(thread), 0u);
    EXPECT_EQ(h.rdram.word(thread + 4), 0xBBBBBBBBu);
    EXPECT_EQ(h.rdram.word(thread + 8), 0u);
    ASSERT_EQ(create.calls().size(), 1u);
    const auto& call = create.calls()[0];
    EXPECT_EQ(call.a, (std::array<uint32_t, 4>{thread, 1, 0x80246CF0, 0}));
    EXPECT_EQ(call.stack[0], 0x80200E00u);
    EXPECT_EQ(call.stack[1], 100u);
}

TEST(SchedulerSetup, LaysOutTheMainPoolAndKeepsTheBlockPool) {
    Fake<fn::func_80278074> pool;
    // The made-up pointer in v0 lets the last check prove that the routine stores what this call
    // returned.
    Fake<fn::func_80278B98> blocks([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x80123450); });
    Harness h;
    h.call(func_802462E0, {{0x8033B494, 4}});
    ASSERT_EQ(pool.calls().size(), 1u);
    EXPECT_EQ(pool.calls()[0].a[0], 0x8005C000u);
    EXPECT_EQ(pool.calls()[0].a[1], 0x801C1000u);
    ASSERT_EQ(blocks.calls().size(), 1u);
    EXPECT_EQ(blocks.calls()[0].a[0], 0x4000u);
    EXPECT_EQ(blocks.calls()[0].a[1], 0u);
    EXPECT_EQ(h.rdram.word(0x8033B494), 0x80123450u);
}

TEST(Group12_103, AudioTaskStopWithNoAudioTaskOnlyClearsTheEnableByte) {
    gvda::testing::IndirectFake yield(0x8F000010);
    Harness h;
    // The three bytes after the enable byte are non-zero so that a store wider than one byte would
    // be noticed.
    h.rdram.write(0x8032D57C, {1, 0x11, 0x22, 0x33});
    h.call(func_80246CB8, {{0x8032D57C, 1}});
    EXPECT_EQ(h.rdram.byte(0x8032D57C), 0u);
    EXPECT_EQ(h.rdram.byte(0x8032D57D), 0x11u);
    EXPECT_TRUE(yield.calls().empty());
}

TEST(Group12_103, AudioTaskStopWaitsUntilTheSchedulerClearsTheCurrentAudioTask) {
    int rounds = 0;
    gvda::testing::IndirectFake yield(0x8F000010, [&](uint8_t* rdram, velkor_context*) {
        // The routine must read the task word again after each yield. This fake clears it in round
        // three, which is what ends the loop and makes the expected count 3.
        if (++rounds == 3) {
            sw(rdram, 0x8032D56C, 0); // the scheduler thread ends the task
        }
    });
    Harness h;
    h.rdram.write(0x8032D57C, {1});
    h.rdram.write_words(0x8032D56C, {0x80301000});
    // The task word is listed because the fake itself changes it during the call.
    h.call(func_80246CB8, {{0x8032D57C, 1}, {0x8032D56C, 4}});
    EXPECT_EQ(yield.calls().size(), 3u);
    EXPECT_EQ(h.rdram.byte(0x8032D57C), 0u);
}

TEST(Group12_103, StartupRemnantSetsTheClockThenFormatsWithNothing) {
    Fake<fn::osSetTime_velkor> clock;
    Fake<fn::func_803224F0> format;
    Harness h;
    // The routine's frame is 0x30 bytes, so its locals can be planted before it runs. The sp check
    // below confirms that these addresses were the right ones.
    const uint32_t frame = gvda::testing::stack_top - 0x30;
    h.rdram.write_words(frame + 0x10, {0x44444444, 0x55555555}); // the empty routine's stack arguments
    h.rdram.write_words(frame + 0x20, {0x11111111, 0x22222222, 0x33333333}); // never written by the routine
    h.call(func_80246170);
    const auto& log = gvda::testing::call_log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].callee, fn::osSetTime_velkor);
    EXPECT_EQ(log[0].sp, frame);
    EXPECT_EQ(log[0].a[0], 0x11111111u); // upper word first
    EXPECT_EQ(log[0].a[1], 0x22222222u);
    EXPECT_EQ(log[1].callee, fn::func_803224F0);
    EXPECT_EQ(log[1].a[0], 0u);
    EXPECT_EQ(log[1].a[1], 0u);
    // What the empty routine was given stays for the formatter: a2 = a3 = 0, stack words 0.
    EXPECT_EQ(log[1].a[2], 0u);
    EXPECT_EQ(log[1].a[3], 0u);
    EXPECT_EQ(log[1].stack[0], 0u);
    EXPECT_EQ(log[1].stack[1], 0u);
    EXPECT_EQ(log[1].sp, log[0].sp); // one frame for the whole routine
}
