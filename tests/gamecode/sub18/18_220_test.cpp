// Command script interpreter: state and control commands.
#include "script_fixture.h"

#include <string>

using namespace gvda;
using namespace script_test;

namespace {

// Opcodes of these tests' handler table.
enum : uint8_t {
    // The numbers matter beyond the handler table: the skip handlers recognise opcodes 15 and 16
    // in the script, so op_15 and op_16 must keep these values.
    op_frame_call = 0, op_frame_jump, op_frame_return, op_wait, op_wait_b, op_jump, op_call, op_return,
    op_loop, op_loop_end, op_open_loop, op_until, op_if_jump, op_if_call, op_14 = 14, op_15, op_16, op_17,
    op_if_skip, op_skip, op_nop, op_callback, op_callback_until, op_set, op_mark = 30,
};

constexpr uint32_t callback_fn = 0x80250000;

// Runs the real command handlers over a planted script, with the address lookup and the comparison
// replaced by fakes that record their calls. The harness is declared first because the runner is
// built from it and members are initialised in declaration order.
struct Fixture {
    Harness h;
    Runner runner{h};
    Fake<fn::func_80277F50> lookup{segment_lookup};
    Fake<fn::func_8037E1A0> cmp{compare};
    Script s;

    Fixture() {
        plant_state(h);
        const std::pair<uint8_t, velkor_func_t*> table[] = {
            {op_frame_call, func_8037E2C4}, {op_frame_jump, func_8037E388}, {op_frame_return, func_8037E404},
            {op_wait, func_8037E47C},       {op_wait_b, func_8037E4FC},     {op_jump, func_8037E580},
            {op_call, func_8037E5B8},       {op_return, func_8037E620},     {op_loop, func_8037E650},
            {op_loop_end, func_8037E6D4},   {op_open_loop, func_8037E780},  {op_until, func_8037E7F8},
            {op_if_jump, func_8037E878},    {op_if_call, func_8037E8E8},    {op_if_skip, func_8037E988},
            {op_skip, func_8037EA18},       {op_nop, func_8037EA70},        {op_callback, func_8037EA98},
            {op_callback_until, func_8037EB04}, {op_set, func_8037EB98},
        };
        for (const auto& [op, f] : table) runner.handle(op, f);
        runner.trace(op_mark);
        // Opcodes 14 to 17 are traced like the mark, so the skip tests can tell from the recorded
        // addresses which command ran first.
        runner.trace(op_15);
        runner.trace(op_16);
        runner.trace(op_14);
        runner.trace(op_17);
        // The last command of every script ends the run: a wait of count 0.
    }
    size_t mark() { return s.add(Cmd(op_mark, 4)); }
    // A wait of count 0 yields at the same command in every run, so control never goes past it
    // into whatever follows, such as a subroutine or a jump target placed later in the script.
    size_t end() { return s.add(Cmd(op_wait, 4).s16(2, 0)); }
    // Plants the script and starts at its first command. Tests that must fill in target words
    // plant it themselves, write the words and call the runner directly, because this would plant
    // the script again.
    uint32_t run() {
        s.plant(h);
        return runner.run(s.at(0));
    }
    // Gives the addresses of the traced commands in the order they ran, so a repeated address
    // means a repeated pass.
    std::vector<uint32_t> marks() const {
        std::vector<uint32_t> at;
        for (const auto& m : runner.seen) at.push_back(m.at);
        return at;
    }
    uint32_t word(uint32_t vram) { return h.rdram.word(vram); }
};

Cmd set_value(int32_t v) { return Cmd(op_set, 4).s16(2, v); }
// The kind is the byte at offset 2 and the operand the word at offset 4. Jumps and calls pass a
// length of 12, which leaves room for a target word at offset 8.
Cmd conditional(uint8_t op, uint8_t kind, uint32_t operand, uint8_t length = 8) {
    return Cmd(op, length).u8(2, kind).word(4, operand);
}

} // namespace

TEST(Group18_220, ConditionalJumpPassesKindAndOperandAndJumpsOnlyWhenItHolds) {
    struct Case {
        uint8_t kind;
        int32_t v, x;
        bool jumps;
    };
    // Kind 0xFB checks that the byte reaches the comparison zero-extended: 0xFB, not 0xFFFFFFFB.
    // The pairs of equal values separate the kinds that accept equality, such as 5, from those
    // that do not, such as 4.
    const Case cases[] = {{5, 7, 7, true},  {4, 7, 7, false}, {8, 7, 7, false},  {0xFB, 7, 7, false},
                          {0, 6, 2, true},  {1, 6, 2, false}, {2, -3, -3, true}, {3, -3, -3, false},
                          {6, -1, -2, true}, {7, -2, -1, false}};
    for (const Case& c : cases) {
        Fixture f;
        f.s.add(set_value(c.v));
        const size_t jump = f.s.add(conditional(op_if_jump, c.kind, static_cast<uint32_t>(c.x), 12));
        const size_t skipped = f.mark();
        // Without this end, the path that does not jump would run on into the target mark and both
        // outcomes would record it.
        f.end();
        const size_t target = f.mark();
        f.end();
        f.s.plant(f.h);
        // The target comes later in the script than the jump, so its segment address is written
        // into the jump's last word once the script is in memory.
        sw(f.h.rdram.data(), f.s.at(jump) + 8, f.s.seg(target));
        f.runner.run(f.s.at(0));
        ASSERT_EQ(f.cmp.calls().size(), 1u);
        EXPECT_EQ(f.cmp.calls()[0].a[0], c.kind);
        EXPECT_EQ(f.cmp.calls()[0].a[1], static_cast<uint32_t>(c.x));
        EXPECT_EQ(f.marks(), std::vector<uint32_t>{f.s.at(c.jumps ? target : skipped)}) << int(c.kind);
        // A jump that is not taken must not convert its target at all.
        ASSERT_EQ(f.lookup.calls().size(), c.jumps ? 1u : 0u);
        if (c.jumps) {
            EXPECT_EQ(f.lookup.calls()[0].a[0], f.s.seg(target));
        }
    }
}

TEST(Group18_220, WaitsEndTheirRunsAndTheNextCommandRunsInTheRunOfCompletion) {
    struct Case {
        uint8_t op;
        int32_t count;
        int yields;
        // The halfword expected in run_flag while waiting: 0 after the first kind of wait, -1
        // after the second. It tells the two kinds apart, along with the counter each one uses.
        int16_t waiting_flag;
        uint32_t counter;
    };
    const Case cases[] = {{op_wait, 3, 3, 0, wait_a}, {op_wait, 1, 1, 0, wait_a},
                          {op_wait_b, 3, 3, -1, wait_b}, {op_wait_b, 1, 1, -1, wait_b}};
    for (const Case& c : cases) {
        Fixture f;
        f.s.add(Cmd(c.op, 4).s16(2, c.count));
        const size_t after = f.mark();
        f.end();
        f.s.plant(f.h);
        uint32_t at = f.s.at(0);
        for (int run = 0; run < c.yields; ++run) {
            at = f.runner.run(at);
            EXPECT_EQ(at, f.s.at(0)) << run;
            EXPECT_EQ(static_cast<int16_t>(f.h.rdram.half(run_flag)), c.waiting_flag);
            // The first run loads the count and later runs lower it: a count of 3 reads 3, 2, 1
            // over three yields. The fourth run finishes the wait and goes straight on to the
            // mark.
            EXPECT_EQ(f.h.rdram.half(c.counter), c.count - run);
        }
        EXPECT_TRUE(f.runner.seen.empty());
        at = f.runner.run(at);
        // Runs are numbered from 0, so the run after c.yields yields has the number c.yields.
        EXPECT_EQ(f.runner.seen, (std::vector<Runner::Seen>{{f.s.at(after), c.yields}}));
        // The other counter is never touched.
        EXPECT_EQ(f.h.rdram.half(c.counter == wait_a ? wait_b : wait_a), 0u);
    }
}

TEST(Group18_220, WaitCountIsUnsignedAndZeroHoldsForever) {
    Fixture f;
    f.s.add(Cmd(op_wait, 4).s16(2, -1));
    f.s.plant(f.h);
    f.runner.run(f.s.at(0));
    // A count of -1 is stored as 0xFFFF and lowered to 0xFFFE by the next run, so it is a long
    // wait and not one that is already over.
    EXPECT_EQ(f.h.rdram.half(wait_a), 0xFFFFu);
    f.runner.run(f.s.at(0));
    EXPECT_EQ(f.h.rdram.half(wait_a), 0xFFFEu);

    Fixture z;
    z.s.add(Cmd(op_wait, 4).s16(2, 0));
    z.mark();
    z.s.plant(z.h);
    // Loading 0 leaves the counter at the value it has before a wait starts, so no run gets closer
    // to the end of the wait.
    for (int run = 0; run < 5; ++run) EXPECT_EQ(z.runner.run(z.s.at(0)), z.s.at(0));
    EXPECT_TRUE(z.runner.seen.empty());
    EXPECT_EQ(z.h.rdram.half(wait_a), 0u);
}

TEST(Group18_220, CountedLoopRunsItsBodyCountTimesAndDropsBothSlots) {
    for (const int32_t count : {1, 2, 3}) {
        Fixture f;
        f.s.add(Cmd(op_loop, 4).s16(2, count));
        const size_t body = f.mark();
        f.s.add(Cmd(op_loop_end, 4));
        const size_t after = f.mark();
        f.end();
        f.run();
        // The body is expected once per count and the command after the loop once: a count of 2
        // gives body, body, after.
        std::vector<uint32_t> expected(static_cast<size_t>(count), f.s.at(body));
        expected.push_back(f.s.at(after));
        EXPECT_EQ(f.marks(), expected) << count;
        // Dropping the slots only moves the pointer back; the popped words stay in memory, which
        // lets the next line still read the loop start.
        EXPECT_EQ(f.word(stack_pointer), stack_base);
        EXPECT_EQ(f.word(stack_base), f.s.at(body)); // the loop start was pushed first
    }
}

// Calls the handlers one at a time instead of through the runner, because a loop whose count is 0
// would never give control back.
TEST(Group18_220, LoopStartsPushStartAndCountAndLoopEndWithCountZeroNeverEnds) {
    struct Case {
        uint8_t op;
        int32_t count;
        uint32_t pushed;
    };
    // The counted loop sign-extends its halfword, so -2 becomes 0xFFFFFFFE. The open loop ignores
    // its own operand and pushes 0 even when the command holds 0x1234.
    const Case cases[] = {{op_loop, -2, 0xFFFFFFFEu}, {op_loop, 0, 0}, {op_open_loop, 0x1234, 0}};
    for (const Case& c : cases) {
        Fixture f;
        f.s.add(Cmd(c.op, 4).s16(2, c.count));
        const size_t body = f.s.add(Cmd(op_loop_end, 4));
        f.s.plant(f.h);
        f.h.rdram.write_words(command_pointer, {f.s.at(0)});
        f.h.call(c.op == op_loop ? func_8037E650 : func_8037E780, {{stack_base, 8}, {stack_pointer, 4}, {command_pointer, 4}});
        EXPECT_EQ(f.word(stack_base), f.s.at(body));
        EXPECT_EQ(f.word(stack_base + 4), c.pushed);
        // The stack grows upwards, with the start address at offset 0 and the count at offset 4 of
        // each loop's entry.
        EXPECT_EQ(f.word(stack_pointer), stack_base + 8);
        EXPECT_EQ(f.word(command_pointer), f.s.at(body));
        if (c.pushed != 0xFFFFFFFEu) {
            // A zero count: the end goes back to the start every time and keeps both slots.
            for (int i = 0; i < 3; ++i) {
                f.h.rdram.write_words(command_pointer, {f.s.at(body)});
                // With a count of 0 the loop end changes just the command pointer, so the range
                // given here leaves out the count slot. The non-zero case below adds that slot
                // because the count is lowered in place.
                f.h.call(func_8037E6D4, {{command_pointer, 4}});
                EXPECT_EQ(f.word(command_pointer), f.s.at(body));
                EXPECT_EQ(f.word(stack_pointer), stack_base + 8);
                EXPECT_EQ(f.word(stack_base + 4), 0u);
            }
        } else {
            f.h.rdram.write_words(command_pointer, {f.s.at(body)});
            f.h.call(func_8037E6D4, {{command_pointer, 4}, {stack_base + 4, 4}});
            // The count is lowered by one before the loop goes on: -2 becomes -3, or 0xFFFFFFFD.
            EXPECT_EQ(f.word(stack_base + 4), 0xFFFFFFFDu);
        }
    }
}

TEST(Group18_220, OpenLoopRepeatsUntilItsConditionHolds) {
    Fixture f;
    f.s.add(set_value(0));
    f.s.add(Cmd(op_open_loop, 4));
    const size_t body = f.mark();
    const auto bump = static_cast<uint32_t>(callback_fn);
    f.s.add(Cmd(op_callback, 8).s16(2, 1).word(4, bump));
    // The condition stands after the body, so the body runs at least once. V is 1, 2 and 3 at the
    // three checks and the third one ends the loop.
    f.s.add(conditional(op_until, 7, 3)); // V >= 3
    const size_t after = f.mark();
    f.end();
    gvda::testing::IndirectFake add(callback_fn, [](uint8_t*, velkor_context* ctx) {
        // Adds the command's argument, 1, to the current value. The result becomes the new value,
        // which is how the loop counts.
        set_gpr(ctx, reg::v0, gpr(ctx, reg::a1) + gpr(ctx, reg::a0));
    });
    f.run();
    EXPECT_EQ(f.marks(), (std::vector<uint32_t>{f.s.at(body), f.s.at(body), f.s.at(body), f.s.at(after)}));
    EXPECT_EQ(add.calls().size(), 3u);
    EXPECT_EQ(f.word(value_register), 3u);
    // A condition that holds drops the loop's two slots, even though the open loop's count never
    // changed from 0.
    EXPECT_EQ(f.word(stack_pointer), stack_base);
}

TEST(Group18_220, CallsReturnToTheCommandAfterThemAndNest) {
    Fixture f;
    const size_t call = f.s.add(Cmd(op_call, 8));
    const size_t back = f.mark();
    f.s.add(set_value(5));
    const size_t cond_call = f.s.add(conditional(op_if_call, 2, 5, 12)); // V == 5: calls
    const size_t back2 = f.mark();
    // This call is given a real target below, so taking it by mistake would show up as an extra
    // inner mark before the last one.
    f.s.add(conditional(op_if_call, 2, 6, 12)); // V == 6: advances
    const size_t last = f.mark();
    f.end();
    const size_t sub = f.mark();
    // A call inside a called subroutine puts a second return address above the first, and each
    // return takes the topmost one.
    const size_t nested = f.s.add(Cmd(op_call, 8));
    f.s.add(Cmd(op_return, 4));
    const size_t inner = f.mark();
    f.s.add(Cmd(op_return, 4));
    f.s.plant(f.h);
    uint8_t* r = f.h.rdram.data();
    sw(r, f.s.at(call) + 4, f.s.seg(sub));
    sw(r, f.s.at(nested) + 4, f.s.seg(inner));
    sw(r, f.s.at(cond_call) + 8, f.s.seg(sub));
    // Command indices are consecutive, so cond_call + 2 is the second conditional call, after the
    // first one and its mark. Conditional calls keep their target at offset 8, plain calls at
    // offset 4.
    sw(r, f.s.at(cond_call + 2) + 8, f.s.seg(inner));
    f.runner.run(f.s.at(0));
    EXPECT_EQ(f.marks(), (std::vector<uint32_t>{f.s.at(sub), f.s.at(inner), f.s.at(back), f.s.at(sub), f.s.at(inner),
                                                f.s.at(back2), f.s.at(last)}));
    EXPECT_EQ(f.word(stack_pointer), stack_base);
}

TEST(Group18_220, JumpGoesToTheConvertedTarget) {
    Fixture f;
    const size_t jump = f.s.add(Cmd(op_jump, 8));
    // This mark must stay unseen; it would be recorded if the jump fell through.
    f.mark();
    f.end();
    const size_t target = f.mark();
    f.end();
    f.s.plant(f.h);
    sw(f.h.rdram.data(), f.s.at(jump) + 4, f.s.seg(target));
    f.runner.run(f.s.at(0));
    EXPECT_EQ(f.marks(), std::vector<uint32_t>{f.s.at(target)});
    ASSERT_EQ(f.lookup.calls().size(), 1u);
    EXPECT_EQ(f.lookup.calls()[0].a[0], f.s.seg(target));
}

// A conditional skip that fails passes a run of 15s and 16s and then one more command; the plain
// skip passes a run of 16s alone and then one more. After a plain skip, 16, 16, 15 leads to the
// mark, because the 15 is the one command and not part of the run.
TEST(Group18_220, ConditionalSkipAndSkipPassOverTheirRunsAndOneCommand) {
    struct Case {
        std::string name;
        bool conditional;
        uint8_t kind; // condition of the conditional skip: V = 4 against 4
        std::vector<uint8_t> after; // opcodes of the commands after the skip
        size_t first_seen;          // index into `after`
    };
    const Case cases[] = {
        {"holds", true, 2, {op_15, op_16, op_17, op_mark}, 0},
        {"fails", true, 3, {op_15, op_16, op_17, op_mark}, 3},
        {"fails, 16 first", true, 3, {op_16, op_15, op_15, op_14, op_mark}, 4},
        {"fails, no run", true, 3, {op_14, op_mark}, 1},
        {"skip", false, 0, {op_16, op_16, op_15, op_mark}, 3},
        {"skip over 16 only", false, 0, {op_16, op_17, op_mark}, 2},
        {"skip, no run", false, 0, {op_15, op_mark}, 1},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.s.add(set_value(4));
        f.s.add(c.conditional ? conditional(op_if_skip, c.kind, 4) : Cmd(op_skip, 4));
        std::vector<size_t> m;
        // Lengths alternate between 4 and 8, so a walk that took a fixed step instead of each
        // command's own length would land inside a command.
        for (size_t i = 0; i < c.after.size(); ++i) m.push_back(f.s.add(Cmd(c.after[i], i % 2 ? 8 : 4)));
        f.end();
        f.run();
        ASSERT_FALSE(f.runner.seen.empty()) << c.name;
        // Only the first recorded command is compared, since the traced commands after it run as
        // well.
        EXPECT_EQ(f.runner.seen[0].at, f.s.at(m[c.first_seen])) << c.name;
    }
}

TEST(Group18_220, SkipsStopAtACommandOfLengthZeroInTheirRun) {
    for (velkor_func_t* skip : {func_8037E988, func_8037EA18}) {
        Harness h;
        const uint32_t at = 0x80200000;
        // A skip (for the conditional one, its condition fails), then 16 of length 8, then 16 of
        // length 0: the walk passes the first and stops at the second.
        h.rdram.write(at, {op_skip, 8, 0, 0, 0, 0, 0, 0, op_16, 8, 0, 0, 0, 0, 0, 0, op_16, 0, 0, 0});
        h.rdram.write_words(command_pointer, {at});
        // Returns 0, so the conditional handler takes its skipping path and both handlers make the
        // same walk.
        Fake<fn::func_8037E1A0> condition([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); });
        ::testing::internal::CaptureStderr();
        h.call(skip, {{command_pointer, 4}});
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), ""); // no walk ran into its bound
        // The walk goes from 0 to 8 to 16. The command at 16 has length 0, so passing it as the
        // one extra command adds nothing.
        EXPECT_EQ(h.rdram.word(command_pointer), at + 16);
    }
}

TEST(Group18_220, CallbackPassesItsArgumentAndTheValueAndKeepsTheResult) {
    Fixture f;
    f.s.add(set_value(-7));
    f.s.add(Cmd(op_callback, 8).s16(2, -300).word(4, callback_fn));
    const size_t after = f.mark();
    f.end();
    gvda::testing::IndirectFake cb(callback_fn, [](uint8_t*, velkor_context* ctx) {
        set_gpr64(ctx, reg::v0, 0x1234567800000042ull); // only the low 32 bits are kept
    });
    f.run();
    ASSERT_EQ(cb.calls().size(), 1u);
    // The halfword argument is sign-extended into the first register, and the current value goes
    // in the second.
    EXPECT_EQ(cb.calls()[0].a[0], static_cast<uint32_t>(-300));
    EXPECT_EQ(cb.calls()[0].a[1], static_cast<uint32_t>(-7));
    EXPECT_EQ(f.word(value_register), 0x42u);
    EXPECT_EQ(f.marks(), std::vector<uint32_t>{f.s.at(after)});
}

TEST(Group18_220, CallbackUntilTrueRetriesInTheNextRunsUntilTheFunctionReturnsNonZero) {
    Fixture f;
    f.s.add(Cmd(op_callback_until, 8).s16(2, 9).word(4, callback_fn));
    const size_t after = f.mark();
    f.end();
    int calls = 0;
    gvda::testing::IndirectFake cb(callback_fn, [&calls](uint8_t*, velkor_context* ctx) {
        // Returns 0 twice and then 5. Any non-zero result ends the retries, and the result itself
        // is kept in the value register.
        set_gpr(ctx, reg::v0, ++calls == 3 ? 5 : 0);
    });
    f.s.plant(f.h);
    uint32_t at = f.s.at(0);
    for (int run = 0; run < 2; ++run) {
        at = f.runner.run(at);
        // While the function returns 0 the run ends at the same command, so the next run calls it
        // again.
        EXPECT_EQ(at, f.s.at(0));
        EXPECT_EQ(f.h.rdram.half(run_flag), 0u);
        EXPECT_EQ(f.word(value_register), 0u);
    }
    f.runner.run(at);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(f.word(value_register), 5u);
    // The third call succeeds in run 2, and the command after it runs in that same run instead of
    // waiting for another.
    EXPECT_EQ(f.runner.seen, (std::vector<Runner::Seen>{{f.s.at(after), 2}}));
}

TEST(Group18_220, SetValueSignExtendsAndNoOperationAdvances) {
    const int32_t values[] = {-1, 0x7FFF, -32768, 0};
    for (const int32_t v : values) {
        Fixture f;
        f.s.add(set_value(v));
        // A length of 8 shows that the advance follows the command's length byte; a fixed step of
        // 4 would stop in the middle of the command.
        f.s.add(Cmd(op_nop, 8));
        const size_t after = f.mark();
        f.end();
        f.run();
        EXPECT_EQ(f.word(value_register), static_cast<uint32_t>(v));
        EXPECT_EQ(f.marks(), std::vector<uint32_t>{f.s.at(after)});
    }
}

namespace {

constexpr uint32_t pool_free = 0x8033B480;
constexpr uint32_t pool_low = 0x8033B48C;
constexpr uint32_t pool_high = 0x8033B490;
constexpr uint32_t pool_stack = 0x8032DD70;
constexpr uint32_t first_frame = 0x80120100; // the frame pointer before any frame

// The main pool and its state stack as the pool services behave, over a ROM image.
struct Pool {
    std::vector<uint8_t> rom = std::vector<uint8_t>(0x3000, 0);
    // Keeps each saved state as a 16-byte record at the low end of the pool itself: free size, low
    // end, high end and the previous record. The low end then moves past the record, so the next
    // load lands 16 bytes higher.
    Fake<fn::func_802783E8> push{[](uint8_t* r, velkor_context* ctx) {
        const uint32_t rec = lw(r, pool_low);
        const uint32_t free = lw(r, pool_free);
        sw(r, rec + 0, free);
        sw(r, rec + 4, rec);
        sw(r, rec + 8, lw(r, pool_high));
        sw(r, rec + 12, lw(r, pool_stack));
        sw(r, pool_stack, rec);
        sw(r, pool_low, rec + 16);
        sw(r, pool_free, free - 16);
        set_gpr(ctx, reg::v0, free - 16);
    }};
    // Restores what the newest record holds. Anything loaded since that push is released with it,
    // because the low end goes back to where the record began.
    Fake<fn::func_80278498> pop{[](uint8_t* r, velkor_context* ctx) {
        const uint32_t rec = lw(r, pool_stack);
        sw(r, pool_free, lw(r, rec));
        sw(r, pool_low, lw(r, rec + 4));
        sw(r, pool_high, lw(r, rec + 8));
        sw(r, pool_stack, lw(r, rec + 12));
        set_gpr(ctx, reg::v0, lw(r, pool_free));
    }};
    Fake<fn::func_8027868C> load{[this](uint8_t* r, velkor_context* ctx) {
        const uint32_t start = gpr(ctx, reg::a1), end = gpr(ctx, reg::a2);
        // Rounds the size up to a multiple of 16: 0x14 bytes take 0x20. Only the bytes from start
        // to end are copied.
        const uint32_t size = (end - start + 15) & ~15u;
        const uint32_t at = lw(r, pool_low);
        sw(r, pool_low, at + size);
        sw(r, pool_free, lw(r, pool_free) - size);
        for (uint32_t i = start; i < end; ++i) sb(r, at + (i - start), rom.at(i));
        // The table holds the address without its top three bits: 0x80200010 is stored as
        // 0x00200010.
        sw(r, segment_table + 4 * gpr(ctx, reg::a0), at & 0x1FFFFFFF);
        set_gpr(ctx, reg::v0, at);
    }};
    void put(uint32_t at, const Script& s, uint32_t base) {
        // Plants the script in a harness of its own at the address it will be loaded to, then
        // copies the bytes into the ROM image. The memory under test therefore stays untouched
        // until the load.
        Harness scratch;
        s.plant(scratch);
        const auto bytes = scratch.rdram.read(base, s.end() - base);
        std::copy(bytes.begin(), bytes.end(), rom.begin() + at);
    }
};

void plant_pool(Harness& h) {
    // The free size equals the distance between the low and high ends, 0x80300000 - 0x80200000.
    h.rdram.write_words(pool_free, {0x100000});
    h.rdram.write_words(pool_low, {0x80200000, 0x80300000});
    h.rdram.write_words(pool_stack, {0x80310000});
    h.rdram.write_words(frame_pointer, {first_frame});
}

// The command is 16 bytes: segment number, ROM start, ROM end and the segment address to continue
// at.
Cmd frame(uint8_t op, int32_t segment, uint32_t start, uint32_t end, uint32_t target) {
    return Cmd(op, 16).s16(2, segment).word(4, start).word(8, end).word(12, target);
}

} // namespace

TEST(Group18_220, FrameCallLoadsTheSegmentEntersAFrameAndFrameReturnRestoresPoolAndStack) {
    Fixture f;
    Pool pool;
    plant_pool(f.h);
    // In ROM at 0x1000, loaded as segment 0x15: [mark][frame return].
    constexpr uint32_t loaded = 0x80200010; // after the pool's state record
    Script body(loaded);
    const size_t in_frame = body.add(Cmd(op_mark, 4));
    body.add(Cmd(op_frame_return, 4));
    pool.put(0x1000, body, loaded);
    f.s.add(frame(op_frame_call, 0x15, 0x1000, 0x1008, 0x15000000));
    const size_t after = f.mark();
    f.end();
    f.s.plant(f.h);

    f.h.rdram.write_words(command_pointer, {f.s.at(0)});
    // The ranges cover what the call changes. The first 0x20 bytes are the 16-byte record plus 8
    // loaded bytes rounded up to 16, and 0x54 is 4 x 0x15, the segment's table entry.
    f.h.call(func_8037E2C4, {{0x80200000, 0x20}, {pool_free, 0x14}, {pool_stack, 4}, {segment_table + 0x54, 4},
                             {stack_base, 8}, {stack_pointer, 8}, {command_pointer, 4}});
    EXPECT_EQ(f.h.rdram.word(command_pointer), loaded);
    // A frame saves the return address and then the old frame pointer. The new frame pointer is
    // the stack position just above them, which is how the return finds both.
    EXPECT_EQ(f.word(stack_base), f.s.at(after));
    EXPECT_EQ(f.word(stack_base + 4), first_frame);
    EXPECT_EQ(f.word(stack_pointer), stack_base + 8);
    EXPECT_EQ(f.word(frame_pointer), stack_base + 8);
    ASSERT_EQ(pool.push.calls().size(), 1u);
    ASSERT_EQ(pool.load.calls().size(), 1u);
    EXPECT_EQ((std::vector<uint32_t>(pool.load.calls()[0].a.begin(), pool.load.calls()[0].a.end())),
              (std::vector<uint32_t>{0x15, 0x1000, 0x1008, 0}));
    EXPECT_EQ(pool.pop.calls().size(), 0u);
    // The lookup has to follow the load, because the target lies in the segment whose table entry
    // the load has just written.
    const std::vector<uint32_t> order = {static_cast<uint32_t>(fn::func_802783E8), static_cast<uint32_t>(fn::func_8027868C),
                                         static_cast<uint32_t>(fn::func_80277F50)};
    std::vector<uint32_t> seen;
    for (const auto& c : gvda::testing::call_log()) seen.push_back(static_cast<uint32_t>(c.callee));
    EXPECT_EQ(std::vector<uint32_t>(seen.end() - 3, seen.end()), order);

    // Starts inside the loaded segment, so the frame return is tested from the state left by the
    // direct call above.
    f.runner.run(loaded);
    EXPECT_EQ(f.marks(), (std::vector<uint32_t>{body.at(in_frame), f.s.at(after)}));
    EXPECT_EQ(pool.pop.calls().size(), 1u);
    EXPECT_EQ(f.word(pool_free), 0x100000u);
    EXPECT_EQ(f.word(pool_low), 0x80200000u);
    EXPECT_EQ(f.word(pool_stack), 0x80310000u);
    EXPECT_EQ(f.word(stack_pointer), stack_base);
    EXPECT_EQ(f.word(frame_pointer), first_frame);
}

TEST(Group18_220, FrameJumpReplacesTheFramesSegmentKeepsItsFrameAndTakesTheTargetBeforeLoading) {
    Fixture f;
    Pool pool;
    plant_pool(f.h);
    constexpr uint32_t loaded = 0x80200010;
    // First frame: [mark][frame jump to ROM 0x2000 as segment 0x15, target its start].
    Script one(loaded);
    const size_t first_mark = one.add(Cmd(op_mark, 4));
    one.add(frame(op_frame_jump, 0x15, 0x2000, 0x2014, 0x15000000));
    pool.put(0x1000, one, loaded);
    // Second frame, loaded over the first: [mark][frame return], and at the place of the jump's
    // target word a word that points past the mark.
    Script two(loaded);
    const size_t second_mark = two.add(Cmd(op_mark, 4));
    two.add(Cmd(op_frame_return, 4));
    pool.put(0x2000, two, loaded);
    // These bytes form the big-endian word 0x15000004, at the offset of the old jump's target: 4
    // for the mark plus 12. A target read after the load would skip the second mark.
    pool.rom[0x2000 + 16] = 0x15;
    pool.rom[0x2000 + 19] = 0x04;
    f.s.add(frame(op_frame_call, 0x15, 0x1000, 0x1014, 0x15000000));
    const size_t after = f.mark();
    f.end();
    f.run();
    EXPECT_EQ(f.marks(), (std::vector<uint32_t>{one.at(first_mark), two.at(second_mark), f.s.at(after)}));
    ASSERT_EQ(pool.push.calls().size(), 2u);
    // One pop belongs to the jump, which releases the first segment before loading the second, and
    // the other to the frame return. The frame's return address is used once, although two
    // segments ran.
    ASSERT_EQ(pool.pop.calls().size(), 2u);
    ASSERT_EQ(pool.load.calls().size(), 2u);
    EXPECT_EQ(pool.load.calls()[1].a[1], 0x2000u);
    EXPECT_EQ(pool.load.calls()[1].a[2], 0x2014u);
    EXPECT_EQ(pool.load.calls()[1].a[3], 0u);
    EXPECT_EQ(f.word(pool_low), 0x80200000u);
    EXPECT_EQ(f.word(stack_pointer), stack_base);
    EXPECT_EQ(f.word(frame_pointer), first_frame);
}

TEST(Group18_220, FrameJumpDropsWhatTheFramePushed) {
    Fixture f;
    Pool pool;
    plant_pool(f.h);
    f.h.rdram.write_words(frame_pointer, {stack_base + 8});
    // Puts 16 bytes above the frame pointer, as if the frame had an unfinished loop and calls of
    // its own; the jump must throw them away by moving the stack pointer back to the frame.
    f.h.rdram.write_words(stack_pointer, {stack_base + 24});
    f.h.rdram.write_words(0x80310000, {0x100000, 0x80200000, 0x80300000, 0}); // the frame's pool mark
    // Segment -2 indexes the table from below its start: 4 x -2 gives the entry at segment_table -
    // 8 listed in the call.
    f.s.add(frame(op_frame_jump, -2, 0x1000, 0x1004, 0x10000000));
    f.s.plant(f.h);
    f.h.rdram.write_words(command_pointer, {f.s.at(0)});
    f.h.call(func_8037E388, {{0x80200000, 0x20}, {pool_free, 0x14}, {pool_stack, 4}, {segment_table - 8, 4},
                             {stack_pointer, 4}, {command_pointer, 4}, {0x80310000, 16}});
    EXPECT_EQ(f.word(stack_pointer), stack_base + 8);
    EXPECT_EQ(f.word(frame_pointer), stack_base + 8);
    EXPECT_EQ(f.word(command_pointer), script_base);
    ASSERT_EQ(pool.load.calls().size(), 1u);
    EXPECT_EQ(pool.load.calls()[0].a[0], 0xFFFFFFFEu); // the segment number sign-extended
    // The pop comes first so that the new record and segment reuse the old frame's space.
    const std::vector<uint32_t> order = {static_cast<uint32_t>(fn::func_80278498), static_cast<uint32_t>(fn::func_802783E8),
                                         static_cast<uint32_t>(fn::func_8027868C), static_cast<uint32_t>(fn::func_80277F50)};
    std::vector<uint32_t> seen;
    for (const auto& c : gvda::testing::call_log()) seen.push_back(static_cast<uint32_t>(c.callee));
    EXPECT_EQ(std::vector<uint32_t>(seen.end() - 4, seen.end()), order);
}

namespace {

constexpr uint32_t handler_table = 0x8038B8B8;

// The run routine's closing per-frame calls, faked.
struct Finals {
    Fake<fn::func_8027E3E0> a;
    Fake<fn::func_80247CCC> b;
    Fake<fn::func_8027B3B4> c;
    Fake<fn::func_80247D14> d;
    Fake<fn::func_80278F2C> e;
};

// Runs the whole interpreter on a no-operation followed by a second command that makes it exit.
// The length of the first command decides where the second is looked for.
void run_to_exit(uint32_t start, uint32_t nop_length, uint8_t unknown_opcode) {
    Finals finals;
    // The interpreter finds handlers by address through the table, so the real no-operation
    // handler is attached to the address planted there.
    gvda::testing::IndirectFake nop(0x8037EA70, [](uint8_t* r, velkor_context* ctx) { func_8037EA70(r, ctx); });
    Harness h;
    h.rdram.write_words(handler_table + 4 * op_nop, {0x8037EA70});
    h.rdram.write(start, {op_nop, static_cast<uint8_t>(nop_length), 0, 0, unknown_opcode, 4, 0, 0});
    h.args({start}).call(func_803805C8, {{command_pointer, 4}, {run_flag, 4}});
}

} // namespace

TEST(Group18_220, AnUnknownCommandOrAScriptPastItsDataEndsWithAFatalMessage) {
    // Opcode 0x40 has an empty table entry, so the call goes to address 0.
    EXPECT_GAME_EXIT(run_to_exit(script_base, 4, 0x40), "Failed to find function at 0x00000000");
    // The script starts 8 bytes below 0x82000000 and its no-operation is 8 long, so the fetch of
    // the next command is the first access outside memory; the opcode passed here is never
    // reached.
    EXPECT_GAME_EXIT(run_to_exit(0x81FFFFF8, 8, op_nop), "Game memory access outside RDRAM at 0x82000000");
}
