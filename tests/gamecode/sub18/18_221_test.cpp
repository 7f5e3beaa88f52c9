// Command script: memory, loading, display and scene commands.
#include "script_fixture.h"

#include <functional>
#include <string>

using namespace gvda;
using namespace script_test;
using gvda::testing::call_log;

namespace {

// Word that holds the address of the open sub-pool record, and zero when none is open. The open
// command fills it and the close command sets it back to zero.
constexpr uint32_t subpool = 0x8038B8A0;
constexpr uint32_t at = script_base + 0x40; // the command under test

// Gives the logged callees in call order, so a comparison with a list checks the order of the
// calls as well as which ones were made.
std::vector<uint32_t> callees() {
    std::vector<uint32_t> ids;
    for (const auto& c : call_log()) ids.push_back(static_cast<uint32_t>(c.callee));
    return ids;
}

// Plants the command at `at` and runs the handler; the command pointer must move past it.
void run_command(Harness& h, const Cmd& c, velkor_func_t* f, std::initializer_list<gvda::testing::Range> more = {}) {
    h.rdram.write(at, c.bytes());
    h.rdram.write_words(command_pointer, {at});
    // These are the ranges the handler may change. The command pointer is in the list for every
    // run, because every command has to advance it.
    std::vector<gvda::testing::Range> ranges{{command_pointer, 4}};
    ranges.insert(ranges.end(), more.begin(), more.end());
    // Only the shared log starts empty here. Setup before the run leaves no trace in it, and a
    // second run in the same test doesn't see the calls of the first.
    call_log().clear();
    // At most two extra ranges fit, since the last case passes three in all.
    switch (ranges.size()) { // the harness takes a list
    case 1: h.call(f, {ranges[0]}); break;
    case 2: h.call(f, {ranges[0], ranges[1]}); break;
    default: h.call(f, {ranges[0], ranges[1], ranges[2]}); break;
    }
    // The pointer must move by the full length of the command, so a 12-byte command planted at
    // script_base + 0x40 leaves it at script_base + 0x4C.
    EXPECT_EQ(h.rdram.word(command_pointer), at + c.bytes().size());
}

} // namespace

TEST(Group18_221, LoadAndPoolCommandsPassTheirOperandsToTheirRoutine) {
    // All six routines are faked for every case, so a handler that reached the wrong one of them
    // would show up in the log instead of running real code.
    Fake<fn::func_802783E8> mark;
    Fake<fn::func_80278498> release;
    Fake<fn::func_802786F0> to_address;
    Fake<fn::func_8027868C> to_segment;
    Fake<fn::func_802787D8> compressed;
    Fake<fn::func_802788B4> fixed_area;
    struct Case {
        std::string name;
        Cmd cmd;
        velkor_func_t* handler;
        uint32_t callee;
        // Expected leading arguments. The length also says how many registers are compared, so an
        // empty list checks just which routine was called.
        std::vector<uint32_t> a;
    };
    // The -3 at +2 shows that the halfword is sign-extended: it must arrive in the register as
    // 0xFFFFFFFD, not as 0x0000FFFD.
    const Cmd range = Cmd(0x11, 12).s16(2, -3).word(4, 0x00A0B0C0).word(8, 0x00A1B1C1);
    // In the to-address case the 7 at +2 is a decoy: the expected arguments are the three words
    // from +4 on. The to-segment case also expects a zero as fourth argument, which doesn't come
    // from the command.
    const Case cases[] = {
        {"mark", Cmd(0x10, 4), func_8037EBD4, callee_id(fn::func_802783E8), {}},
        {"release", Cmd(0x10, 8), func_8037EC14, callee_id(fn::func_80278498), {}},
        {"to address", Cmd(0x12, 16).s16(2, 7).word(4, 0x80345670).word(8, 0x0012340).word(12, 0x00123F0),
         func_8037EC54, callee_id(fn::func_802786F0), {0x80345670, 0x0012340, 0x00123F0}},
        {"to segment", range, func_8037ECA4, callee_id(fn::func_8027868C), {0xFFFFFFFD, 0x00A0B0C0, 0x00A1B1C1, 0}},
        {"compressed", Cmd(0x11, 12).s16(2, 0x17).word(4, 0x00A0B0C0).word(8, 0x00A1B1C1), func_8037ECF8,
         callee_id(fn::func_802787D8), {0x17, 0x00A0B0C0, 0x00A1B1C1}},
        {"fixed area", range, func_8037EDF8, callee_id(fn::func_802788B4), {0xFFFFFFFD, 0x00A0B0C0, 0x00A1B1C1}},
    };
    for (const Case& c : cases) {
        Harness h;
        run_command(h, c.cmd, c.handler);
        // This has to stop the test on failure, because the first log entry is read below.
        ASSERT_EQ(call_log().size(), 1u) << c.name;
        EXPECT_EQ(callees(), std::vector<uint32_t>{c.callee}) << c.name;
        EXPECT_EQ(call_args(call_log()[0], c.a.size()), c.a) << c.name;
    }
}

TEST(Group18_221, VideoCommandsPassTheByteOrTheFeatureItSelects) {
    struct Case {
        uint8_t byte;
        uint32_t feature;
    };
    // Zero selects feature 2 and the non-zero bytes select feature 1. The values 0x80 and 0xFF
    // have the top bit set, so a test for a positive signed byte would fail on them.
    for (const Case c : {Case{0, 2}, Case{1, 1}, Case{0xFF, 1}, Case{0x80, 1}}) {
        Fake<fn::osViBlack_velkor> black;
        Fake<fn::osViSetSpecialFeatures_velkor> features;
        Harness h;
        // The 0x5A at +3 must have no effect: a handler that read the whole halfword would see a
        // non-zero value even when the byte at +2 is 0.
        run_command(h, Cmd(0x33, 4).u8(2, c.byte).u8(3, 0x5A), func_8037FE2C);
        ASSERT_EQ(features.calls().size(), 1u);
        EXPECT_EQ(features.calls()[0].a[0], c.feature) << int(c.byte);
        run_command(h, Cmd(0x32, 8).u8(2, c.byte).u8(3, 0x5A), func_8037FDE4);
        ASSERT_EQ(black.calls().size(), 1u);
        // The byte arrives unchanged and zero-extended, so 0xFF is expected as 0xFF and not as
        // 0xFFFFFFFF.
        EXPECT_EQ(black.calls()[0].a[0], c.byte);
    }
}

TEST(Group18_221, ActivateSceneSlotReleasesTheSoundStateThenActivatesTheSlot) {
    Fake<fn::func_8032171C> first;
    Fake<fn::func_8027AE44> activate;
    Harness h;
    // The slot byte 0xF6 would turn into 0xFFFFFFF6 if it were read as signed. The handler passes
    // it on without a limit on the slot number.
    run_command(h, Cmd(0x3B, 4).u8(2, 0xF6).u8(3, 1), func_80380014);
    EXPECT_EQ(callees(), (std::vector<uint32_t>{callee_id(fn::func_8032171C), callee_id(fn::func_8027AE44)}));
    ASSERT_EQ(activate.calls().size(), 1u);
    EXPECT_EQ(activate.calls()[0].a[0], 0xF6u);
}

TEST(Group18_221, SceneSetUpAndTearDownCallTheirRoutinesInOrder) {
    Fake<fn::func_8037B448> node;
    Fake<fn::func_8029D1E8> objects;
    Fake<fn::func_8027AB04> slots;
    Fake<fn::func_802783E8> mark;
    Fake<fn::func_8027AD74> nodes_off;
    Fake<fn::func_80278498> release;
    Harness h;
    run_command(h, Cmd(0x1B, 4), func_8037EE48);
    // The mark comes last, after the other three routines have run.
    EXPECT_EQ(callees(), (std::vector<uint32_t>{callee_id(fn::func_8037B448), callee_id(fn::func_8029D1E8), callee_id(fn::func_8027AB04),
                                                callee_id(fn::func_802783E8)}));
    ASSERT_EQ(node.calls().size(), 1u);
    EXPECT_EQ(call_args(node.calls()[0], 2), (std::vector<uint32_t>{0, 0x8038BD88}));
    // The fakes stay in place for the second command. The log is emptied by run_command, so the
    // list below holds the tear-down calls alone.
    Harness h2;
    run_command(h2, Cmd(0x1C, 4), func_8037EEA8);
    // Tear-down shares func_8029D1E8 and func_8027AB04 with set-up, puts func_8027AD74 between
    // them, and ends with the release where set-up ended with the mark.
    EXPECT_EQ(callees(), (std::vector<uint32_t>{callee_id(fn::func_8029D1E8), callee_id(fn::func_8027AD74), callee_id(fn::func_8027AB04),
                                                callee_id(fn::func_80278498)}));
}

TEST(Group18_221, MenuMemorySetUpNeedsItsBlockAndPassesTheMode) {
    struct Case {
        uint32_t block;
        int32_t mode;
    };
    // The first case makes the allocation fail. The last one uses mode -1 to show that the
    // halfword at +2 is sign-extended to 0xFFFFFFFF.
    for (const Case c : {Case{0, 2}, Case{0x80200040, 3}, Case{0x80200040, -1}}) {
        Fake<fn::func_80278120> alloc{[&c](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.block); }};
        Fake<fn::func_8019C450> heap;
        Fake<fn::func_8019C418> region;
        Fake<fn::func_8019C4EC> init;
        Fake<fn::func_8019C684> mode;
        Harness h;
        run_command(h, Cmd(0x06, 4).s16(2, c.mode), func_8037ED48);
        ASSERT_EQ(alloc.calls().size(), 1u);
        EXPECT_EQ(call_args(alloc.calls()[0], 2), (std::vector<uint32_t>{921600, 0}));
        // With a null block the handler stops after the allocation, so the log holds that one
        // call. The command pointer still advances, which run_command has checked by now.
        if (c.block == 0) {
            EXPECT_EQ(call_log().size(), 1u);
            continue;
        }
        EXPECT_EQ(callees(), (std::vector<uint32_t>{callee_id(fn::func_80278120), callee_id(fn::func_8019C450), callee_id(fn::func_8019C418),
                                                    callee_id(fn::func_8019C418), callee_id(fn::func_8019C4EC), callee_id(fn::func_8019C684)}));
        // The block goes on to the next routine with the same size that was asked for, 921600
        // bytes. The two regions that follow have fixed addresses and sizes and don't depend on
        // the block.
        EXPECT_EQ(call_args(heap.calls()[0], 2), (std::vector<uint32_t>{c.block, 921600}));
        ASSERT_EQ(region.calls().size(), 2u);
        EXPECT_EQ(call_args(region.calls()[0], 2), (std::vector<uint32_t>{0x80000400, 153600}));
        EXPECT_EQ(call_args(region.calls()[1], 2), (std::vector<uint32_t>{0x8038F800, 460800}));
        ASSERT_EQ(mode.calls().size(), 1u);
        EXPECT_EQ(mode.calls()[0].a[0], static_cast<uint32_t>(c.mode));
    }
}

TEST(Group18_221, OpenSubPoolTakesAllFreeMemoryOnlyWhenNoneIsOpen) {
    struct Case {
        uint32_t open;    // sub-pool word before
        uint32_t record;  // what the sub-pool routine gives
        uint32_t after;
    };
    // The cases are a successful open, an open whose routine returns zero, which leaves the word
    // at zero, and an open while a sub-pool exists, which must keep the old address 0x80250000.
    for (const Case c : {Case{0, 0x80200010, 0x80200010}, Case{0, 0, 0}, Case{0x80250000, 0x80200010, 0x80250000}}) {
        Fake<fn::func_802783C8> free{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x000FFFF0); }};
        Fake<fn::func_80278A14> open{[&c](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.record); }};
        Harness h;
        h.rdram.write_words(subpool, {c.open});
        run_command(h, Cmd(0x1D, 4), func_8037EF00, {{subpool, 4}});
        EXPECT_EQ(h.rdram.word(subpool), c.after);
        ASSERT_EQ(open.calls().size(), c.open == 0 ? 1u : 0u);
        if (c.open == 0) {
            // The request is the free size less 16 bytes: 0x000FFFF0 becomes 0x000FFFE0. The free
            // size therefore has to be read before the sub-pool is made, as the call order below
            // confirms.
            EXPECT_EQ(call_args(open.calls()[0], 2), (std::vector<uint32_t>{0x000FFFE0, 0}));
            EXPECT_EQ(callees(), (std::vector<uint32_t>{callee_id(fn::func_802783C8), callee_id(fn::func_80278A14)}));
        }
    }
}

TEST(Group18_221, CloseSubPoolShrinksItClearsItAndSetsUpSlotDataOnce) {
    struct Case {
        std::vector<int> slots; // slot records with their +0x08 word set
        uint32_t pool;
        size_t setups;
    };
    // Slot 8 is the word after the eight records: it is not a slot.
    const Case cases[] = {{{}, 0x80250000, 0}, {{2, 5}, 0x80250000, 1}, {{7}, 0x80250000, 1}, {{0}, 0, 1}, {{8}, 0x80250000, 0}};
    for (const Case& c : cases) {
        Fake<fn::func_80278B28> shrink;
        Fake<fn::func_80383340> setup;
        Harness h;
        h.rdram.write_words(subpool, {c.pool});
        // The four words are the capacity, the bytes used, the start of the memory and the next
        // free address. They agree with each other: 0x80250010 + 0x0234 = 0x80250244.
        h.rdram.write_words(0x80250000, {0x1000, 0x0234, 0x80250010, 0x80250244});
        // Records are 60 bytes apart and this address is the +0x08 word of slot 0. Slot 8 lands
        // 480 bytes further on, where a scan that ran one record too far would find it.
        for (int s : c.slots) h.rdram.write_words(0x8033B8D8 + 60 * s, {0x80260000u + s});
        // This is the +0x04 word of slot 0. It is set in every case, so the case with no slots
        // proves that it doesn't trigger the set-up.
        h.rdram.write_words(0x8033B8D4, {0x80270000}); // another field of slot 0
        run_command(h, Cmd(0x1E, 4), func_8037EF70, {{subpool, 4}});
        EXPECT_EQ(h.rdram.word(subpool), 0u);
        // Slots 2 and 5 together still give one set-up call, and the set-up depends on the slots
        // alone: slot 0 triggers it even when no sub-pool is open.
        EXPECT_EQ(setup.calls().size(), c.setups);
        if (c.pool == 0) {
            EXPECT_EQ(shrink.calls().size(), 0u); // no record to shrink
            continue;
        }
        ASSERT_EQ(shrink.calls().size(), 1u);
        // The new size is the record's used count, 0x0234, so the unused rest of the 0x1000 bytes
        // is given up.
        EXPECT_EQ(call_args(shrink.calls()[0], 2), (std::vector<uint32_t>{0x80250000, 0x0234}));
        EXPECT_EQ(call_log().front().callee, fn::func_80278B28);
    }
}

TEST(Group18_221, AScriptLoadsPlainAndCompressedBlocksBetweenAPoolMarkAndItsRelease) {
    // These opcodes are local to the test. The runner maps each one to a handler, so they need
    // only be distinct and match the table below.
    enum : uint8_t { mark = 1, load, unpack, fixed, release, open, close, hold };
    Harness h;
    plant_state(h);
    Runner runner(h);
    const std::pair<uint8_t, velkor_func_t*> table[] = {{mark, func_8037EBD4},   {load, func_8037ECA4},
                                                        {unpack, func_8037ECF8}, {fixed, func_8037EDF8},
                                                        {release, func_8037EC14}, {open, func_8037EF00},
                                                        {close, func_8037EF70},  {hold, func_8037E47C}};
    for (const auto& [op, f] : table) runner.handle(op, f);
    Fake<fn::func_802783E8> push;
    Fake<fn::func_80278498> pop;
    Fake<fn::func_8027868C> plain{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x80200010); }};
    Fake<fn::func_802787D8> packed{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x80201000); }};
    Fake<fn::func_802788B4> fixed_area{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x801C1000); }};
    Fake<fn::func_802783C8> free{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x8000); }};
    // This address links the two commands: open stores it in the sub-pool word, and close must
    // read it back from there and hand it to the shrink routine.
    Fake<fn::func_80278A14> sub{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x80202000); }};
    Fake<fn::func_80278B28> shrink;
    Script s;
    s.add(Cmd(mark, 4));
    s.add(Cmd(load, 12).s16(2, 0x0E).word(4, 0x00100000).word(8, 0x00100400));
    s.add(Cmd(unpack, 12).s16(2, 0x07).word(4, 0x00200000).word(8, 0x00200123));
    s.add(Cmd(fixed, 12).s16(2, 0x0A).word(4, 0x00300000).word(8, 0x00300040));
    s.add(Cmd(open, 4));
    s.add(Cmd(close, 4));
    s.add(Cmd(release, 4));
    // The script needs a command that stops the runner. Hold does so and stays the current
    // command, so the run is expected to return its address.
    const size_t last = s.add(Cmd(hold, 4).s16(2, 0));
    s.plant(h);
    call_log().clear();
    EXPECT_EQ(runner.run(s.at(0)), s.at(last));
    // Close comes before release in the script, so the shrink must be logged before the pool state
    // is released.
    EXPECT_EQ(callees(), (std::vector<uint32_t>{callee_id(fn::func_802783E8), callee_id(fn::func_8027868C), callee_id(fn::func_802787D8),
                                                callee_id(fn::func_802788B4), callee_id(fn::func_802783C8), callee_id(fn::func_80278A14),
                                                callee_id(fn::func_80278B28), callee_id(fn::func_80278498)}));
    EXPECT_EQ(call_args(plain.calls()[0], 4), (std::vector<uint32_t>{0x0E, 0x00100000, 0x00100400, 0}));
    EXPECT_EQ(call_args(packed.calls()[0], 3), (std::vector<uint32_t>{0x07, 0x00200000, 0x00200123}));
    EXPECT_EQ(call_args(fixed_area.calls()[0], 3), (std::vector<uint32_t>{0x0A, 0x00300000, 0x00300040}));
    EXPECT_EQ(shrink.calls()[0].a[0], 0x80202000u);
    EXPECT_EQ(h.rdram.word(subpool), 0u);
}
