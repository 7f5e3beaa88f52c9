// Level music and level-entry player state.
#include "game_test_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t ps = 0x8033B170;
constexpr uint32_t secondary = 0x8032D610;
constexpr uint32_t dip = 0x8032D614;
constexpr uint32_t floor_surface = 0x80380000;

// Writes the value big-endian, high byte first, as the console stores it: -100 is 0xFF9C and goes
// in as FF 9C. The casts keep the low eight bits, so negative values need no special handling.
void set_s16(Harness& h, uint32_t at, int16_t v) { h.rdram.write(at, {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}); }

} // namespace

// Each row sets up the whole situation in a new Harness, calls func_80249070 once and checks two
// things: the flag byte at dip and the one routine called, if any. The flag is what makes the
// routine act on changes alone. With the same place and z, active 0 gives a call and 1 gives none.
TEST(Group16_108, MusicDipSwitchesOnlyOnChanges) {
    struct Case {
        const char* what;
        int16_t level, area, count;
        uint8_t room, active;
        float z;
        // fn::count is not a callee, so it can mark the rows that expect no call.
        fn::Id call; // fn::count none
        uint8_t active_after;
        // The default lets the rows leave this field out; the last row alone turns the floor off.
        bool floor = true;
    } cases[] = {
        {"enters the place", 6, 2, 69, 6, 0, -100, fn::func_80321E48, 1},
        {"stays there", 6, 2, 69, 6, 1, -100, fn::count, 1},
        {"leaves by z", 6, 2, 69, 6, 1, 0, fn::func_80321F48, 0},
        {"count 70", 6, 2, 70, 6, 1, -100, fn::func_80321F48, 0},
        {"another room", 6, 2, 10, 5, 0, -100, fn::count, 0},
        {"another area", 6, 1, 10, 6, 0, -100, fn::count, 0},
        {"another level", 7, 2, 10, 6, 0, -100, fn::count, 0},
        {"z at the bound leaves", 6, 2, 69, 6, 1, -50, fn::func_80321F48, 0},
        {"a negative count is below 70", 6, 2, -1, 6, 0, -100, fn::func_80321E48, 1},
        {"no floor leaves", 6, 2, 69, 6, 1, -100, fn::func_80321F48, 0, false},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80321E48> lower;
        Fake<fn::func_80321F48> restore;
        Harness h;
        // The routine reaches ps through this pointer word, so it must be set before the fields at
        // ps + offset mean anything to it.
        h.rdram.write_words(0x8032D93C, {ps});
        set_s16(h, 0x8032DDF8, c.level);
        set_s16(h, 0x8033BACA, c.area);
        set_s16(h, ps + 0xAA, c.count);
        // The floor is a pointer and 0 stands for none. The room byte below is written to the
        // surface in either case, so the "no floor" row differs from "stays there" in the null
        // pointer alone.
        h.rdram.write_words(ps + 0x68, {c.floor ? floor_surface : 0u});
        h.rdram.write(floor_surface + 5, {c.room});
        h.rdram.write_f32(ps + 0x44, c.z);
        // The bound is data in memory, so the test has to supply it. z must be strictly below it:
        // -100 counts as inside, while -50, equal to the bound, already leaves.
        h.rdram.write_f32(0x80335B90, -50.0f);
        h.rdram.write(dip, {c.active});
        h.call(func_80249070, {{dip, 1}});
        EXPECT_EQ(h.rdram.byte(dip), c.active_after) << c.what;
        if (c.call == fn::count) {
            // The log must be empty as a whole, which rules out both the lowering and the
            // restoring call.
            EXPECT_TRUE(call_log().empty()) << c.what;
            continue;
        }
        ASSERT_EQ(call_log().size(), 1u) << c.what;
        EXPECT_EQ(call_log()[0].callee, c.call) << c.what;
        // Entering is checked on all four arguments. Leaving is checked on its first argument
        // alone, because the others are not compared here.
        if (c.call == fn::func_80321E48) {
            EXPECT_EQ(call_log()[0].a, (std::array<uint32_t, 4>{24, 0, 255, 1000}));
        } else {
            EXPECT_EQ(call_log()[0].a[0], 500u);
        }
    }
}

// The halfword at secondary holds the playing number, with 0xFFFF for none. Starting a number
// stops the old one when it is a different real number, then starts the new one and stores it. The
// number is cut to 16 bits before the comparison: 0x10005 becomes 5, so an old 5 is not stopped
// but an old 7 is.
TEST(Group16_108, SecondaryMusicSlot) {
    struct Case {
        uint16_t old;
        uint32_t number;
        bool stops_old;
    } cases[] = {{0xFFFF, 5, false}, {7, 5, true}, {5, 5, false}, {7, 0x10005, true}, {5, 0x10005, false}};
    for (const Case& c : cases) {
        Fake<fn::func_803219AC> start;
        Fake<fn::func_80321BAC> stop;
        Harness h;
        set_s16(h, secondary, static_cast<int16_t>(c.old));
        h.args({c.number}).call(func_80249398, {{secondary, 2}});
        // The start call is expected even when the same number is already in the slot, as in the
        // row {5, 5}.
        ASSERT_EQ(start.calls().size(), 1u);
        EXPECT_EQ(start.calls()[0].a[0], 0u);
        EXPECT_EQ(start.calls()[0].a[1], c.number & 0xFFFF);
        EXPECT_EQ(start.calls()[0].a[2], 0u);
        ASSERT_EQ(stop.calls().size(), c.stops_old ? 1u : 0u);
        if (c.stops_old) {
            EXPECT_EQ(stop.calls()[0].a[0], c.old);
        }
        EXPECT_EQ(h.rdram.half(secondary), c.number & 0xFFFF);
    }
    // Clearing the slot: 9 is stopped once, an empty slot stops nothing, and both end at 0xFFFF.
    for (uint16_t old : {uint16_t{0xFFFF}, uint16_t{9}}) {
        Fake<fn::func_80321BAC> stop;
        Harness h;
        set_s16(h, secondary, static_cast<int16_t>(old));
        h.call(func_80249448, {{secondary, 2}});
        EXPECT_EQ(stop.calls().size(), old == 0xFFFF ? 0u : 1u);
        EXPECT_EQ(h.rdram.half(secondary), 0xFFFFu);
    }
}

// The fakes share one log, so the order of the four calls can be compared as well as their
// arguments.
TEST(Group16_108, LeavingTheLevelWithAFade) {
    for (uint32_t white : {1u, 0u}) {
        Fake<fn::func_8024922C> fade_music;
        Fake<fn::func_8027B1A0> fade_screen;
        Fake<fn::func_8024B798> exit_timer;
        Fake<fn::func_8024978C> exit_code;
        Harness h;
        // 0xFFFFFFFD is -3 as a signed word; it has to reach the exit code routine unchanged.
        h.args({0xFFFFFFFD, white}).call(func_802497B8);
        const std::vector<fn::Id> order = {fn::func_8024922C, fn::func_8027B1A0, fn::func_8024B798, fn::func_8024978C};
        ASSERT_EQ(call_log().size(), order.size());
        for (size_t i = 0; i < order.size(); ++i) {
            EXPECT_EQ(call_log()[i].callee, order[i]);
        }
        const uint32_t c = white ? 255 : 0;
        EXPECT_EQ(fade_music.calls()[0].a[0], 190u);
        EXPECT_EQ(fade_screen.calls()[0].a, (std::array<uint32_t, 4>{1, 16, c, c}));
        // The four argument registers are taken by 1, 16 and two colour parts, so the third part
        // is the fifth argument and travels on the stack.
        EXPECT_EQ(fade_screen.calls()[0].stack[0], c);
        EXPECT_EQ(exit_timer.calls()[0].a[0], 30u);
        EXPECT_EQ(exit_timer.calls()[0].a[1], 0u);
        EXPECT_EQ(exit_code.calls()[0].a[0], 0xFFFFFFFDu);
    }
}

// Kind 1 passes the caller's third argument, 0x55, on to the state; the other kinds use a fixed
// argument. The rows with code 0 take kinds from the gaps (5, 15, 24, 31) and from outside the
// range (-1, 0, 38), where no state may be set.
TEST(Group16_108, LevelEntryStates) {
    struct Case {
        int32_t kind;
        uint32_t code, argument; // code 0: no state
    } cases[] = {
        {1, 0x1322, 0x55},    {2, 0x0C400201, 0}, {16, 0x0C400201, 0}, {3, 0x1923, 0},      {4, 0x1337, 0},
        {17, 0x380022C0, 1},  {18, 0x1932, 0},    {19, 0x010208B3, 0}, {20, 0x1924, 0},     {22, 0x1924, 0},
        {21, 0x192A, 0},      {23, 0x10880899, 2}, {32, 0x1926, 0},    {33, 0x1928, 0},     {34, 0x192D, 0},
        {35, 0x1929, 0},      {36, 0x192B, 0},    {37, 0x192C, 0},     {5, 0, 0},           {15, 0, 0},
        {24, 0, 0},           {31, 0, 0},         {0, 0, 0},           {-1, 0, 0},          {38, 0, 0},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80252CF4> set;
        Fake<fn::func_80249A10> flags;
        Harness h;
        h.args({ps, static_cast<uint32_t>(c.kind), 0x55}).call(func_80249AB4);
        ASSERT_EQ(set.calls().size(), c.code != 0 ? 1u : 0u) << c.kind;
        if (c.code != 0) {
            EXPECT_EQ(set.calls()[0].a[0], ps);
            EXPECT_EQ(set.calls()[0].a[1], c.code) << c.kind;
            EXPECT_EQ(set.calls()[0].a[2], c.argument) << c.kind;
        }
        ASSERT_EQ(flags.calls().size(), 1u) << c.kind; // in every case
        EXPECT_EQ(flags.calls()[0].a[0], ps);
    }
}
