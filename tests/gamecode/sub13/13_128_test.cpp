// Time-stamp records and their display switch.
#include "game_test_kit.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Two records of 200 bytes. In each, a count sits at +2, the fixed slots at +0x30 and the appended
// stamps at +0x88, 8 bytes a stamp. The eight appended ones end at 0x88 + 64 = 200, exactly at the
// next record.
constexpr uint32_t records_at = 0x8033C390;
constexpr uint32_t current = 0x8032DF18;
constexpr uint32_t display_switch = 0x8032DF10;
// The routine follows this pointer and reads the button halfword at +0x12 of the controller.
constexpr uint32_t controller_pointer = 0x8032D5E4;
constexpr uint32_t controller = 0x80300000;

// A clock that advances by one step per read, across the word boundary.
struct Clock {
    // Starts two steps below a carry: the third read gives 0x0000000200000000, so a stamp that
    // loses its upper word or swaps the halves shows up.
    uint64_t now = 0x00000001FFFFFFFEull;
    void operator()(uint8_t*, velkor_context* ctx) {
        // A 64-bit result comes back in two registers, upper word in v0 and lower in v1.
        set_gpr(ctx, reg::v0, static_cast<uint32_t>(now >> 32));
        set_gpr(ctx, reg::v1, static_cast<uint32_t>(now));
        now += 1;
    }
};

// The upper word lies at the lower address. It is widened before the shift, as shifting a 32-bit
// value by 32 is undefined.
uint64_t stamp(Harness& h, uint32_t at) { return (uint64_t{h.rdram.word(at)} << 32) | h.rdram.word(at + 4); }

// Writes the halfword byte by byte, high byte first.
void set_current(Harness& h, uint16_t r) { h.rdram.write(current, {static_cast<uint8_t>(r >> 8), static_cast<uint8_t>(r)}); }

} // namespace

TEST(Group13_128, SlotZeroSwitchesRecordsAndClearsTheirCount) {
    Clock clock;
    // Passed by reference, so the fake advances this very clock from call to call.
    Fake<fn::osGetTime_velkor> time(std::ref(clock));
    Harness h;
    set_current(h, 0);
    // Both counts start nonzero, to show that only the record switched to is cleared: 5 goes to 0
    // while the other keeps its 3.
    h.rdram.write(records_at + 200 + 2, {0, 5});
    h.rdram.write(records_at + 2, {0, 3});
    h.args({0}).call(func_8027E520, {{current, 2}, {records_at, 400}});
    EXPECT_EQ(h.rdram.half(current), 1u);
    EXPECT_EQ(h.rdram.half(records_at + 200 + 2), 0u);
    EXPECT_EQ(h.rdram.half(records_at + 2), 3u);
    // The stamp goes into the record that has just become current, so the switch comes before the
    // store.
    EXPECT_EQ(stamp(h, records_at + 200 + 0x30), 0x00000001FFFFFFFEull);

    h.args({2}).call(func_8027E520, {{records_at, 400}});
    EXPECT_EQ(h.rdram.half(current), 1u); // no switch for another slot
    EXPECT_EQ(stamp(h, records_at + 200 + 0x40), 0x00000001FFFFFFFFull);

    // The second switch returns to record 0, so the index alternates between 0 and 1.
    h.args({0}).call(func_8027E520, {{current, 2}, {records_at, 400}});
    EXPECT_EQ(h.rdram.half(current), 0u);
    EXPECT_EQ(h.rdram.half(records_at + 2), 0u);
    EXPECT_EQ(stamp(h, records_at + 0x30), 0x0000000200000000ull);
    EXPECT_EQ(time.calls().size(), 3u);
}

// A slot past the fixed slots reads the clock but stores nothing outside them.
TEST(Group13_128, SlotPastTheFixedSlotsStoresNothing) {
    Clock clock;
    Fake<fn::osGetTime_velkor> time(std::ref(clock));
    Harness h;
    set_current(h, 0);
    // Slot 10 is the last fixed one: 0x30 + 8 x 10 = 0x80. Slot 11 would fall on 0x88, the first
    // appended stamp, and 0xFFFFFFFF, taken as -1, on 0x28, before the fixed slots.
    h.args({10}).call(func_8027E520, {{records_at + 0x80, 8}});
    EXPECT_EQ(stamp(h, records_at + 0x80), 0x00000001FFFFFFFEull);
    h.args({11}).call(func_8027E520);
    h.args({0xFFFFFFFF}).call(func_8027E520);
    EXPECT_EQ(time.calls().size(), 3u);
}

TEST(Group13_128, EightAppendedStampsThenNoMore) {
    Clock clock;
    Fake<fn::osGetTime_velkor> time(std::ref(clock));
    Harness h;
    set_current(h, 1);
    const uint32_t r = records_at + 200;
    for (int i = 0; i < 8; ++i) {
        // Each call writes the count and one stamp, so the listed range spans all eight places.
        h.call(func_8027E5CC, {{r + 2, 2}, {r + 0x88, 64}});
        EXPECT_EQ(h.rdram.half(r + 2), static_cast<uint16_t>(i + 1));
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(stamp(h, r + 0x88 + 8 * i), 0x00000001FFFFFFFEull + i);
    }
    // With the count at 8 the routine returns before it reads the clock, so the number of time
    // calls stays at 8.
    h.call(func_8027E5CC); // a ninth changes nothing
    EXPECT_EQ(time.calls().size(), 8u);
}

TEST(Group13_128, ButtonTogglesTheDisplayStyle) {
    struct Case {
        uint16_t buttons;
        uint16_t before;
        uint16_t after;
        bool second_style;
    };
    // Only bit 0x0020 flips the switch. 0xFFDF has all other bits set and must leave it alone. The
    // style is chosen by the value after the flip: 0 becomes 1 and draws the second style in the
    // same call.
    const Case cases[] = {{0x0020, 0, 1, true}, {0x0020, 1, 0, false}, {0xFFDF, 0, 0, false}, {0x0000, 1, 1, true}};
    for (const Case& c : cases) {
        Fake<fn::func_8027EBCC> second;
        Fake<fn::func_8027EEAC> first;
        Harness h;
        h.rdram.write_words(controller_pointer, {controller});
        h.rdram.write(controller + 0x12, {static_cast<uint8_t>(c.buttons >> 8), static_cast<uint8_t>(c.buttons)});
        h.rdram.write(display_switch, {0, static_cast<uint8_t>(c.before)});
        h.call(func_8027F460, {{display_switch, 2}});
        EXPECT_EQ(h.rdram.half(display_switch), c.after);
        EXPECT_EQ(second.calls().size(), c.second_style ? 1u : 0u);
        EXPECT_EQ(first.calls().size(), c.second_style ? 0u : 1u);
    }
}
