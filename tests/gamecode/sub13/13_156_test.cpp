// Object routines at 0x802C5CA8-0x802C6B6C.
#include "object_lists.h"

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {
constexpr uint32_t obj = 0x8033D488 + 0x260 * 24;
constexpr uint32_t other = 0x8033D488 + 0x260 * 25;
uint32_t bits(float f) { return f32_to_bits(f); }
void remove_body(uint8_t* rdram, velkor_context* ctx) { sh(rdram, gpr(ctx, reg::a0) + 0x74, 0); }
void plant(Harness& h, uint32_t state, int32_t timer = 0) {
    plant_current(h, obj, other, state, timer);
    h.rdram.write(obj + 0x74, {0, 1});
}
} // namespace

// The counter at +0xFC and the flag at +0x88 act separately. The sound follows the counter, while
// the flag chooses between turning by 128 and stopping.
TEST(Group13_156, TurningObject) {
    struct Case {
        int32_t counter;
        int16_t global;
        uint32_t flag;
        int32_t next;
        bool sound;
    };
    // A global of 13 takes the counter from 0 to 1, 5 leaves it at 0, 7 takes 4 back to 0, and 0
    // leaves 4 alone. The sound goes by the counter as it was on entry: the run that raises it to
    // 1 is silent, and the run that clears it from 4 still sounds.
    const Case cases[] = {{0, 13, 0, 1, false}, {0, 5, 0, 0, false}, {1, 13, 0, 1, true}, {4, 0, 0, 4, true},
                          {4, 7, 0, 0, true},   {3, -1, 1, 0, true}, {0, 0, 1, 0, false}};
    for (const Case& c : cases) {
        Fake<fn::func_8031EB00> sound;
        Fake<fn::func_80321F48> stop;
        Fake<fn::func_802C5B54> turn;
        Harness h;
        plant(h, 0);
        h.rdram.write_words(obj + 0xFC, {static_cast<uint32_t>(c.counter)});
        write_s16(h, 0x80361250, c.global);
        h.rdram.write_words(obj + 0x88, {c.flag});
        h.rdram.write_words(obj + 0xC8, {0x1000});
        h.rdram.write_words(obj + 0xD4, {0x2000});
        // 9 is neither the turning rate of 128 nor the stopped rate of 0, so both branches have to
        // write this field.
        h.rdram.write_words(obj + 0x118, {9});
        h.call(func_802C5CA8, {{obj + 0xFC, 4}, {obj + 0x118, 4}, {obj + 0xC8, 4}, {obj + 0xD4, 4}});
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xFC)), c.next) << c.counter << " " << c.global;
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x60098001u);
            EXPECT_EQ(sound.calls()[0].a[1], 0x803331F0u);
        }
        if (c.flag != 0) {
            EXPECT_EQ(h.rdram.word(obj + 0x118), 0u);
            ASSERT_EQ(stop.calls().size(), 1u);
            EXPECT_EQ(stop.calls()[0].a[0], 300u);
            EXPECT_TRUE(turn.calls().empty());
            // A stopped object keeps its heading; otherwise the same 0x80 is added to both +0xC8
            // and +0xD4.
            EXPECT_EQ(h.rdram.word(obj + 0xC8), 0x1000u);
        } else {
            EXPECT_EQ(h.rdram.word(obj + 0x118), 128u);
            EXPECT_EQ(h.rdram.word(obj + 0xC8), 0x1080u);
            EXPECT_EQ(h.rdram.word(obj + 0xD4), 0x2080u);
            EXPECT_EQ(turn.calls().size(), 1u);
            EXPECT_TRUE(stop.calls().empty());
        }
    }
}

TEST(Group13_156, PlacementAndTriggers) {
    {
        Fake<fn::func_8029F6E0> place;
        Fake<fn::func_802A513C> check;
        Harness h;
        plant(h, 0);
        // With these offsets the stored results are 100 - 40 = 60 and 300 - 25 = 275. Read as
        // unsigned, the halfwords would be 65496 and 65511 and give far larger values.
        write_s16(h, 0x8033D2C0, -40);
        write_s16(h, 0x8033D2C2, -25); // both s16
        h.call(func_802C5F48, {{obj + 0x1F8, 8}});
        ASSERT_EQ(place.calls().size(), 1u);
        EXPECT_EQ(place.calls()[0].a, (std::array<uint32_t, 4>{other, bits(0.0f), bits(30.0f), bits(300.0f)}));
        EXPECT_EQ(h.rdram.f32(obj + 0x1F8), 60.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0x1FC), 275.0f);
        ASSERT_EQ(check.calls().size(), 1u);
        EXPECT_EQ(check.calls()[0].a[0], obj);
    }
    struct Near {
        uint32_t state;
        float distance;
        bool fires;
    };
    // The distance must be strictly below 200, and the state must be 0. Firing moves the state to
    // 1, so the service runs once and not on each run spent nearby.
    for (const Near& c : {Near{0, 199.5f, true}, Near{0, 200.0f, false}, Near{1, 10.0f, false}}) {
        Fake<fn::func_803220F0> service;
        Harness h;
        plant(h, c.state);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.call(func_802C5FDC, {{obj + 0x14C, 4}});
        EXPECT_EQ(service.calls().size(), c.fires ? 1u : 0u);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.fires ? c.state + 1 : c.state);
    }
    {
        Harness h;
        plant(h, 0);
        h.call(func_802C6328, {{obj + 0xD8, 4}});
        // The value is stored as the full signed word 0xFFFFC400; a zero-extended halfword would
        // read 0x0000C400.
        EXPECT_EQ(h.rdram.word(obj + 0xD8), static_cast<uint32_t>(-15360));
    }
}

TEST(Group13_156, SignalsParent) {
    constexpr uint32_t parent = 0x8033D488 + 0x260 * 26;
    // The signal depends on what the other object stands on, but the copy of the parent's word at
    // +0xD8 does not: it is expected in both passes. The bit 0x100000 is ORed in, so the planted
    // 0x3 must remain beside it.
    for (uint32_t standing : {obj, parent}) {
        Harness h;
        plant(h, 0);
        h.rdram.write_words(obj + 0x68, {parent});
        h.rdram.write_words(other + 0x214, {standing});
        h.rdram.write_words(parent + 0x134, {0x3});
        h.rdram.write_words(parent + 0xD8, {0x4321});
        h.call(func_802C6050, {{parent + 0x134, 4}, {obj + 0xD8, 4}});
        EXPECT_EQ(h.rdram.word(parent + 0x134), standing == obj ? 0x100003u : 0x3u);
        EXPECT_EQ(h.rdram.word(obj + 0xD8), 0x4321u);
    }
}

TEST(Group13_156, HeightWindow) {
    struct Case {
        float other_y;
        int32_t timer;
        uint32_t action;
        bool fires;
    };
    // y 100, range 50: the window is (90, 180).
    const Case cases[] = {{90.5f, 11, 0, true},   {90.0f, 11, 0, false}, {179.5f, 11, 0, true}, {180.0f, 11, 0, false},
                          {120.0f, 10, 0, false}, {120.0f, 11, 0x100000, false}, {120.0f, 11, 0xFFEFFFFF, true}};
    for (const Case& c : cases) {
        Fake<fn::func_802A3818> service;
        Harness h;
        plant(h, 0, c.timer);
        h.rdram.write_f32(obj + 0xA4, 100.0f);
        h.rdram.write_f32(obj + 0x1FC, 50.0f);
        h.rdram.write_f32(other + 0xA4, c.other_y);
        h.rdram.write_words(0x8033B17C, {c.action});
        h.call(func_802C63E8);
        ASSERT_EQ(service.calls().size(), c.fires ? 1u : 0u) << c.other_y << " " << c.timer;
        if (c.fires) {
            EXPECT_EQ(service.calls()[0].f12, 70.0f);
        }
    }
}

TEST(Group13_156, ScatteredChild) {
    constexpr uint32_t child = 0x8033D488 + 0x260 * 104;
    // A spawn that returns 0 must skip both set-up calls, which would otherwise work on address 0.
    // Removal goes by the timer alone and happens at 2 whether or not a child was made.
    for (uint32_t made : {child, 0u}) {
        for (int32_t timer : {1, 2}) {
            Fake<fn::func_8029EE24> spawn([&](uint8_t*, velkor_context* ctx) { returns(ctx, made); });
            Fake<fn::func_802A2FC0> scatter;
            Fake<fn::func_802A2F5C> speed;
            Fake<fn::func_802A0568> remove(remove_body);
            Harness h;
            plant(h, 0, timer);
            h.call(func_802C64A4, {{obj + 0x74, 2}});
            ASSERT_EQ(spawn.calls().size(), 1u);
            EXPECT_EQ(spawn.calls()[0].a, (std::array<uint32_t, 4>{0, bits(1.0f), obj, 143}));
            // The first four argument words fill a0 to a3, so the fifth is found on the stack.
            EXPECT_EQ(spawn.calls()[0].stack[0], 0x13002AD0u);
            ASSERT_EQ(scatter.calls().size(), made != 0 ? 1u : 0u);
            ASSERT_EQ(speed.calls().size(), made != 0 ? 1u : 0u);
            if (made != 0) {
                EXPECT_EQ(scatter.calls()[0].a[0], child);
                EXPECT_EQ(scatter.calls()[0].a[1], bits(90.0f));
                EXPECT_EQ(a3(speed.calls()[0]), (std::array<uint32_t, 3>{child, bits(1.0f), 0}));
            }
            EXPECT_EQ(remove.calls().size(), timer > 1 ? 1u : 0u);
        }
    }
}

TEST(Group13_156, ContactAngle) {
    struct Case {
        uint32_t contacts;
        int32_t result;
        uint32_t stored;
    };
    // Bit 0x200 wins when 0x400 is set too, as 0x600 shows. With 0x400 alone the stored angle is
    // the heading turned by 0x8000, kept as a full word: 0x10100 becomes 0x18100. 0xF9FF has both
    // bits clear, so the result is 0 and the caller's word keeps its planted 0x55555555.
    const Case cases[] = {{0x200, 1, 0x00001234}, {0x600, 1, 0x00001234}, {0x400, -1, 0x00018100}, {0xF9FF, 0, 0x55555555}};
    for (const Case& c : cases) {
        Harness h;
        plant(h, 0);
        h.rdram.write_words(obj + 0xEC, {c.contacts});
        h.rdram.write_words(obj + 0x1B4, {0x1234});
        h.rdram.write_words(obj + 0xC8, {0x10100});
        h.rdram.write_words(0x80320000, {0x55555555});
        h.args({0x80320000}).sets({reg::v0}).call(func_802C6538, {{0x80320000, 4}});
        EXPECT_EQ(static_cast<int32_t>(h.v0()), c.result) << c.contacts;
        EXPECT_EQ(h.rdram.word(0x80320000), c.stored);
    }
}

// State 0 throws once the timer exceeds 30 and the distance lies strictly between 500 and 3000,
// then state 1 waits for +0x88 to become nonzero before returning to 0. State 2 goes back to 0 in
// a single run. Leaving state 1 or 2 clears the flag.
TEST(Group13_156, Launcher) {
    constexpr uint32_t child = 0x8033D488 + 0x260 * 105;
    struct Case {
        uint32_t state;
        int32_t timer;
        float distance;
        uint32_t flag;
        bool throws;
        uint32_t next, next_flag;
    };
    // Far distance 3000.
    const Case cases[] = {{0, 31, 500.5f, 0, true, 1, 0},   {0, 30, 1000.0f, 0, false, 0, 0}, {0, 31, 500.0f, 0, false, 0, 0},
                          {0, 31, 3000.0f, 0, false, 0, 0}, {0, 31, 2999.5f, 0, true, 1, 0},  {1, 0, 0.0f, 1, false, 0, 0},
                          {1, 0, 0.0f, 0, false, 1, 0},     {2, 0, 0.0f, 7, false, 0, 0},
                          {0, 31, 500.5f, 1, true, 1, 0}}; // state 0 throws and leaves +0x88 set for the wait
    for (const Case& c : cases) {
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_8029EDCC> spawn([](uint8_t*, velkor_context* ctx) { returns(ctx, child); });
        Harness h;
        plant(h, c.state, c.timer);
        h.rdram.write_f32(0x80337DC4, 3000.0f);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.rdram.write_words(obj + 0x88, {c.flag});
        // The object hands its value at +0xF4 to the child and then resets its own to 1. The child
        // must get the 6, so the copy has to be taken before the reset.
        h.rdram.write_words(obj + 0xF4, {6});
        h.call(func_802C6B6C, {{obj + 0x14C, 4}, {obj + 0xF4, 4}, {obj + 0x88, 4}, {child + 0xB0, 12}, {child + 0xF4, 4}});
        ASSERT_EQ(spawn.calls().size(), c.throws ? 1u : 0u) << c.timer << " " << c.distance;
        if (c.throws) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x90444081u);
            EXPECT_EQ(a3(spawn.calls()[0]), (std::array<uint32_t, 3>{obj, 101, 0x13002B5C}));
            EXPECT_EQ(h.rdram.word(child + 0xF4), 6u);
            EXPECT_EQ(h.rdram.f32(child + 0xB8), 30.0f);
            EXPECT_EQ(h.rdram.f32(child + 0xB0), 80.0f);
            EXPECT_EQ(h.rdram.word(obj + 0xF4), 1u);
        } else {
            EXPECT_EQ(h.rdram.word(obj + 0xF4), 6u);
        }
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.next);
        // State 0 must leave the flag as planted, even while throwing. A flag already set at that
        // point therefore ends the wait on the next run.
        EXPECT_EQ(h.rdram.word(obj + 0x88), c.state == 0 ? c.flag : c.next_flag);
    }
}
