// Game-thread set-up, sound toggles, sequence-slot resets and two update-mode handlers.
#include "game_test_kit.h"
#include "gvda/records.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::IndirectFake;

namespace {

// A single byte holding the on or off state of the sound that func_80248D78 and func_80248DC0
// switch.
constexpr uint32_t toggle = 0x8032D604;
// Each slot is a 16-bit value, 4 bytes from the next; 0xFFFF means empty.
constexpr uint32_t slots[] = {0x8032D608, 0x8032D60C, 0x8032D610};
// The upper half of this word is the mode; the lower half goes back to 0 when mode four is
// selected.
constexpr uint32_t mode = 0x8033B238;
constexpr uint32_t mode_timer = 0x8033B23C;
constexpr uint32_t mode_routine = 0x8033B240;
constexpr uint32_t camera_flags = 0x8033C848;

std::array<uint32_t, 4> args(const gvda::testing::Call& c) { return c.a; }

} // namespace

TEST(Group12_104, GameThreadSetUpInOrder) {
    Fake<fn::func_80277EE0> segment;
    Fake<fn::osCreateMesgQueue_velkor> queue;
    // Successive requests get different blocks, 0x80100010 and then 0x80105010, so the later calls
    // show which block they were given.
    uint32_t next_block = 0x80100010;
    Fake<fn::func_80278120> take([&](uint8_t*, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, next_block);
        next_block += 0x5000;
    });
    Fake<fn::func_80279028> table;
    Fake<fn::func_8027868C> load;
    Fake<fn::func_802787D8> unpack;
    Harness h;
    // The 0x18 bytes are six words: three addresses 0x25800 apart, the value 1024 and the two
    // block pointers.
    h.call(func_80248964, {{0x8033B050, 0x18}});
    EXPECT_EQ(h.rdram.word(0x8033B05C), 1024u);
    EXPECT_EQ(h.rdram.word(0x8033B050), 0x0038F800u);
    EXPECT_EQ(h.rdram.word(0x8033B054), 0x003B5000u);
    EXPECT_EQ(h.rdram.word(0x8033B058), 0x003DA800u);
    EXPECT_EQ(h.rdram.word(0x8033B060), 0x80100010u);
    EXPECT_EQ(h.rdram.word(0x8033B064), 0x80105010u);
    const auto& log = gvda::testing::call_log();
    struct Expected {
        fn::Id callee;
        uint32_t a0, a1;
    };
    // The rows fix the order as well as the first two arguments. A block has to be taken before
    // its address can go to func_80277EE0 and func_80279028, so each request comes ahead of the
    // two calls that use its result.
    const Expected expected[] = {
        {fn::func_80277EE0, 0, 0x80000000},
        {fn::osCreateMesgQueue_velkor, 0x8033B028, 0x8033B044},
        {fn::osCreateMesgQueue_velkor, 0x8033B010, 0x8033B040},
        {fn::func_80278120, 0x4000, 0},
        {fn::func_80277EE0, 17, 0x80100010},
        {fn::func_80279028, 0x8033B080, 0x004EC000},
        {fn::func_80278120, 2048, 0},
        {fn::func_80277EE0, 24, 0x80105010},
        {fn::func_80279028, 0x8033B090, 0x00579C20},
        {fn::func_8027868C, 16, 0x00108A10},
        {fn::func_802787D8, 2, 0x00108A40},
    };
    ASSERT_EQ(log.size(), std::size(expected));
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].callee, expected[i].callee) << i;
        EXPECT_EQ(log[i].a[0], expected[i].a0) << i;
        EXPECT_EQ(log[i].a[1], expected[i].a1) << i;
    }
    // Both queues are created with room for one message.
    EXPECT_EQ(log[1].a[2], 1u);
    EXPECT_EQ(log[2].a[2], 1u);
    EXPECT_EQ(log[5].a[2], 0x80100010u);
    EXPECT_EQ(log[8].a[2], 0x80105010u);
    // The load ends at 0x00108A40, exactly where the next call's source range begins; that one
    // runs on to 0x00114750.
    EXPECT_EQ(log[9].a[2], 0x00108A40u);
    EXPECT_EQ(log[9].a[3], 0u);
    EXPECT_EQ(log[10].a[2], 0x00114750u);
}

TEST(Group12_104, ChannelFlagTogglesSwitchOnlyOnce) {
    struct Case {
        uint8_t before;
        bool on;
        uint8_t after;
        bool called;
    };
    // The routines act on a change of state, so repeating a switch makes no call. In the last row,
    // switching off leaves a byte of 2 alone: it acts on 1, not on any non-zero value.
    const Case cases[] = {
        {0, true, 1, true}, {1, true, 1, false}, {1, false, 0, true}, {0, false, 0, false}, {2, false, 2, false},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8032174C> set;
        Fake<fn::func_8032180C> clear;
        Harness h;
        h.rdram.write(toggle, {c.before});
        h.call(c.on ? func_80248D78 : func_80248DC0, {{toggle, 1}});
        EXPECT_EQ(h.rdram.byte(toggle), c.after);
        const auto& calls = c.on ? set.calls() : clear.calls();
        ASSERT_EQ(calls.size(), c.called ? 1u : 0u);
        if (c.called) {
            // Switching on and switching off pass the same two arguments; the callee alone decides
            // the direction.
            EXPECT_EQ(calls[0].a[0], 2u);
            EXPECT_EQ(calls[0].a[1], 890u);
        }
        // The opposite routine must stay silent in every row, including those where nothing is
        // switched.
        EXPECT_TRUE((c.on ? clear.calls() : set.calls()).empty());
    }
}

TEST(Group12_104, SequenceRoutinesGetTheSignedLowHalfAndTheSlotsEmpty) {
    Fake<fn::func_80321F9C> fade;
    Fake<fn::func_80320678> stop;
    Harness h;
    const std::initializer_list<gvda::testing::Range> changed = {{0x8032D608, 12}};
    // The upper half 0x1234 is dropped and 0x8001 is sign-extended: 32769 - 65536 = -32767.
    h.args({0x12348001}).call(func_8024922C, changed);
    ASSERT_EQ(fade.calls().size(), 1u);
    EXPECT_EQ(static_cast<int32_t>(fade.calls()[0].a[0]), -32767);
    for (uint32_t s : slots) EXPECT_EQ(h.rdram.half(s), 0xFFFFu);
    // Refilled with 3, because the first routine left the slots at 0xFFFF and the second one's own
    // reset would otherwise go unseen.
    for (uint32_t s : slots) h.rdram.plant_table<uint16_t>(s, {3});
    h.args({0x0001007E}).call(func_8024927C, changed);
    ASSERT_EQ(stop.calls().size(), 1u);
    EXPECT_EQ(args(stop.calls()[0])[0], 0u);
    // Here the low half goes in a1 behind a zero a0, whereas the first routine passed it in a0.
    EXPECT_EQ(args(stop.calls()[0])[1], 0x7Eu);
    for (uint32_t s : slots) EXPECT_EQ(h.rdram.half(s), 0xFFFFu);
}

TEST(Group12_104, ForwardsTheSoundFrame) {
    Fake<fn::func_8031FD84> frame;
    Harness h;
    h.call(func_802494D8);
    EXPECT_EQ(frame.calls().size(), 1u);
}

TEST(Group12_104, SelectsModeFour) {
    Harness h;
    // Both halves start with other values: the upper must turn from 2 to 4 and the lower from 3 to
    // 0. Of the argument 0x0ABC0007 just the low half, 7, is stored.
    h.rdram.write_words(mode, {0x00020003});
    h.args({0xABC0007}).call(func_8024978C, {{mode, 4}, {0x8033B250, 2}});
    EXPECT_EQ(h.rdram.word(mode), 0x00040000u);
    EXPECT_EQ(h.rdram.half(0x8033B250), 7u);
}

TEST(Group12_104, ModeTwoHandlerByItsChoice) {
    struct Case {
        int16_t choice;
        uint8_t byte_58c;
        std::vector<fn::Id> calls;
    };
    // Choice 0 makes its one request and changes no memory. The others act and clear the top
    // camera flag, and -1 also resets the half-word in front of the choice.
    const Case cases[] = {
        {0, 0, {fn::func_802DA810}},
        {1, 0, {fn::func_80248CE8, fn::func_80249764}},
        {2, 1, {fn::func_802497B8}},
        {2, 0x80, {fn::func_802497B8}}, // any non-zero byte
        {-1, 0, {fn::func_8024A700, fn::func_802497B8}},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802DA810> request;
        Fake<fn::func_80248CE8> f8ce8;
        Fake<fn::func_80249764> select;
        Fake<fn::func_802497B8> f97b8;
        Fake<fn::func_8024A700> fa700;
        Harness h;
        // The choice is the second half-word, at 0x8033BACE; the 5 before it shows whether the
        // first one was reset.
        h.rdram.plant_table<int16_t>(0x8033BACC, {5, c.choice});
        h.rdram.write(0x8032D58C, {c.byte_58c});
        h.rdram.plant_table<uint16_t>(camera_flags, {0x8421});
        h.sets({reg::v0}).call(func_8024B5D4, {{camera_flags, 2}, {0x8033BACC, 2}});
        EXPECT_EQ(h.v0(), 0u);
        const auto& log = gvda::testing::call_log();
        ASSERT_EQ(log.size(), c.calls.size()) << c.choice;
        for (size_t i = 0; i < log.size(); ++i) EXPECT_EQ(log[i].callee, c.calls[i]) << c.choice << " " << i;
        // 0x8421 without bit 0x8000 is 0x0421, so the remaining flags must survive.
        EXPECT_EQ(h.rdram.half(camera_flags), c.choice == 0 ? 0x8421u : 0x0421u);
        EXPECT_EQ(h.rdram.half(0x8033BACC), c.choice == -1 ? 0u : 5u);
        switch (c.choice) {
        case 0: EXPECT_EQ(log[0].a[0], 1u); break;
        case 1: EXPECT_EQ(log[0].a[0], 1u); EXPECT_EQ(log[1].a[0], 0u); break;
        // 0xFFFFFFF7 is -9 as a signed argument.
        case 2: EXPECT_EQ(log[0].a[0], 0xFFFFFFF7u); EXPECT_EQ(log[0].a[1], 1u); break;
        default:
            EXPECT_EQ(log[0].a, (std::array<uint32_t, 4>{6, 1, 31, 0}));
            EXPECT_EQ(log[1].a[0], 0u);
            EXPECT_EQ(log[1].a[1], 0u);
        }
    }
}

TEST(Group12_104, ModeThreeHandlerRunsItsRoutineAndCountsDown) {
    constexpr uint32_t routine = 0x80401000;
    constexpr uint32_t scene = 0x80300000;
    struct Case {
        uint32_t routine;
        int16_t timer, timer_after;
        bool ends;
    };
    // The timer is counted after the routine has run. A timer of 1 drops to 0 and ends the mode, 5
    // just becomes 4, and 0 ends it without counting. A negative timer such as -3 stays as it is,
    // so the mode goes on. A routine word of 0 calls nothing, and 0xFFFFFFFF selects the camera
    // call instead.
    const Case cases[] = {
        {routine, 1, 0, true}, {0, 5, 4, false}, {0xFFFFFFFF, 0, 0, true}, {routine, -3, -3, false},
        {routine, 9, 0, true}, // the routine sets the timer it is handed to 1
    };
    for (const Case& c : cases) {
        IndirectFake mode_routine_fake(routine, [&](uint8_t* rdram, velkor_context* ctx) {
            // The routine receives the timer's address, not its value, and can therefore end the
            // mode itself: 9 becomes 1 here and is then counted down to 0 in the same call.
            if (c.timer == 9) sh(rdram, gpr(ctx, reg::a0), 1);
        });
        Fake<fn::func_802868F8> camera;
        Fake<fn::func_80249764> select;
        Harness h;
        h.rdram.write_words(0x8032DDCC, {scene});
        // The camera argument is reached through two loads: the word at 0x8032DDCC gives the
        // scene, and the scene's +0x24 gives 0x80301234.
        h.rdram.write_words(scene + 0x24, {0x80301234});
        h.rdram.write_words(mode_routine, {c.routine});
        h.rdram.plant_table<int16_t>(mode_timer, {c.timer});
        h.sets({reg::v0}).call(func_8024B7C0, {{mode_timer, 2}, {mode_routine, 4}});
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(mode_timer)), c.timer_after);
        // Ending the mode clears the routine word and selects with argument 0; otherwise the word
        // stays for the next call.
        EXPECT_EQ(h.rdram.word(mode_routine), c.ends ? 0u : c.routine);
        ASSERT_EQ(select.calls().size(), c.ends ? 1u : 0u);
        if (c.ends) {
            EXPECT_EQ(select.calls()[0].a[0], 0u);
        }
        ASSERT_EQ(mode_routine_fake.calls().size(), c.routine == routine ? 1u : 0u);
        if (c.routine == routine) {
            EXPECT_EQ(mode_routine_fake.calls()[0].a[0], mode_timer);
        }
        ASSERT_EQ(camera.calls().size(), c.routine == 0xFFFFFFFF ? 1u : 0u);
        if (c.routine == 0xFFFFFFFF) {
            EXPECT_EQ(camera.calls()[0].a[0], 0x80301234u);
        }
    }
}
