// Home-point state machines (0x802EB288-0x802EBCE0).
#include "object_lists.h"

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {
// Records lie 0x260 bytes apart, so slot 32 starts at 0x8033D488 + 0x4C00 = 0x80342088 and slot 33
// directly follows it.
constexpr uint32_t obj = 0x8033D488 + 0x260 * 32;
constexpr uint32_t ref = 0x8033D488 + 0x260 * 33;
uint32_t bits(float f) { return f32_to_bits(f); }
// Seeds the fields that the routines below read. The bytes {0, 1} make the big-endian halfword 1
// at +0x74, which a test can then see drop to 0. The home point gets x at +0x164 and z at +0x16C
// but nothing at +0x168, because the checks below expect the height to come from the object's own
// position, 2.0.
void plant(Harness& h, uint32_t state, int32_t timer = 0) {
    plant_current(h, obj, ref, state, timer);
    h.rdram.write(obj + 0x74, {0, 1});
    h.rdram.plant_table<float>(obj + 0xA0, {1.0f, 2.0f, 3.0f});
    h.rdram.write_f32(obj + 0x164, 11.0f);
    h.rdram.write_f32(obj + 0x16C, 33.0f);
}
} // namespace

TEST(Group13_172, RunningState) {
    struct Case {
        int32_t timer, parameter;
        uint32_t near;
        float speed;
        int32_t next_timer;
        uint32_t state;
        bool turns;
    };
    // At timer 9 the object still turns and moves at 3.0; from 10 on it runs at 20.0, or at 30.0
    // with parameter 1. The timer restarts once it passes a limit, 30 for parameter 0 and 35 for
    // parameter 1: 35 stays 35, while 36 becomes 0. The last row leaves the radius and so falls
    // back to state 0.
    const Case cases[] = {
        {9, 0, 1, 3.0f, 9, 1, true},     {10, 1, 1, 30.0f, 10, 1, false}, {35, 1, 1, 30.0f, 35, 1, false},
        {36, 1, 1, 30.0f, 0, 1, false},  {30, 0, 1, 20.0f, 30, 1, false}, {31, 0, 1, 20.0f, 0, 1, false},
        {31, 0, 0, 20.0f, 0, 0, false},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8029E714> turn;
        Fake<fn::func_802E5208> within([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.near); });
        Fake<fn::func_8029F464> animate;
        Harness h;
        plant(h, 1, c.timer);
        h.rdram.write_words(obj + 0x144, {static_cast<uint32_t>(c.parameter)});
        // The pairs are a start address and a byte length. Twelve bytes from +0x14C take in both
        // the state there and the timer at +0x154.
        h.call(func_802EB288, {{obj + 0xB8, 4}, {obj + 0x14C, 12}});
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.speed);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0x154)), c.next_timer) << c.timer;
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.state);
        // ASSERT, because a wrong count has to end the test before calls()[0] indexes an empty
        // list.
        ASSERT_EQ(turn.calls().size(), c.turns ? 1u : 0u);
        if (c.turns) {
            EXPECT_EQ(turn.calls()[0].a, (std::array<uint32_t, 4>{obj, ref, 16, 4096}));
        }
        ASSERT_EQ(within.calls().size(), 1u);
        // With two leading floats the MIPS calling convention uses f12 and f14 and passes the
        // third argument in a2, so z is compared as raw bits. Home supplies x and z, the object
        // its own y.
        EXPECT_EQ(within.calls()[0].f12, 11.0f);
        EXPECT_EQ(within.calls()[0].f14, 2.0f);
        EXPECT_EQ(within.calls()[0].a[2], bits(33.0f));
        EXPECT_EQ(within.calls()[0].a[3], 1000u);
        ASSERT_EQ(animate.calls().size(), c.near == 0 ? 1u : 0u);
        if (c.near == 0) {
            EXPECT_EQ(animate.calls()[0].a[0], 0u);
        }
    }
}

TEST(Group13_172, TurnAbout) {
    struct Case {
        int32_t timer;
        uint32_t flags, heading, state;
    };
    // Timer 0 clears flag bit 0x8 and adds a half turn: 0x100 + 0x8000 = 0x8100. Timer 7 leaves
    // both alone. Timer 15 sets the bit again, takes the heading from +0xD4 and goes back to state
    // 0.
    const Case cases[] = {{0, 0x0F7, 0x8100, 3}, {7, 0x0FF, 0x100, 3}, {15, 0x0FF, 0x5555, 0}};
    for (const Case& c : cases) {
        Harness h;
        plant(h, 3, c.timer);
        // The timer 15 case starts with bit 0x8 clear, as timer 0 would have left it, so that
        // setting it again shows.
        h.rdram.write_words(obj + 0x8C, {c.timer == 15 ? 0xF7u : 0xFFu});
        h.rdram.write_words(obj + 0xC8, {0x100});
        h.rdram.write_words(obj + 0xD4, {0x5555});
        h.call(func_802EB510, {{obj + 0x8C, 4}, {obj + 0xC8, 4}, {obj + 0xB8, 4}, {obj + 0x14C, 4}});
        EXPECT_EQ(h.rdram.word(obj + 0x8C), c.flags) << c.timer;
        EXPECT_EQ(h.rdram.word(obj + 0xC8), c.heading);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), 5.0f);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.state);
    }
}

TEST(Group13_172, StepSound) {
    struct Case {
        uint32_t state;
        int16_t frame;
        bool sound;
    };
    // The frames that sound depend on the state: 0 and 12 in state 0, 5 in state 1, 0 in state 3.
    // State 2 stays silent even on frame 0.
    const Case cases[] = {{0, 0, true}, {0, 12, true}, {0, 5, false}, {1, 5, true}, {3, 0, true},
                          {1, 12, false}, {2, 0, false}, {3, 6, false}};
    for (const Case& c : cases) {
        for (uint32_t parameter : {0u, 2u}) {
            Fake<fn::func_802CA1E0> sound;
            Harness h;
            plant(h, c.state);
            write_s16(h, obj + 0x40, c.frame);
            h.rdram.write_words(obj + 0x144, {parameter});
            h.call(func_802EB630);
            ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u) << c.state << " " << c.frame;
            if (c.sound) {
                EXPECT_EQ(sound.calls()[0].a[0], parameter != 0 ? 0x50366081u : 0x501B3081u);
            }
        }
    }
}

namespace {
// Replaces the routines the two state machines call, so that callees() can be compared with the
// expected order while the machine itself is the code being run.
struct MachineFakes {
    Fake<fn::func_802EB1C0> setup;
    Fake<fn::func_802E53F4> wait;
    Fake<fn::func_8029F464> animate;
    Fake<fn::func_802EB744> after;
    Fake<fn::func_802EB288> run;
    Fake<fn::func_802EB3F0> two;
    Fake<fn::func_802EB510> three;
    Fake<fn::func_802EB8B0> end_first;
    Fake<fn::func_802EBC88> end_second;
    Fake<fn::func_802E5360> near;
    // The value is captured by copy: the parameter is gone once the constructor returns, but the
    // lambda runs later, during the call.
    explicit MachineFakes(uint32_t found) : wait([found](uint8_t*, velkor_context* ctx) { returns(ctx, found); }) {}
};
} // namespace

TEST(Group13_172, FirstMachine) {
    struct Case {
        uint32_t state, found;
        std::vector<fn::Id> calls;
        uint32_t next;
    };
    // The set-up routine comes first whatever the state, and func_802E5360 last. States 0 to 3
    // also run func_802EB744, but 100 does not. State 4 has no handler here, so it passes through
    // unchanged.
    const Case cases[] = {
        {0, 1, {fn::func_802EB1C0, fn::func_802E53F4, fn::func_8029F464, fn::func_802EB744, fn::func_802E5360}, 1},
        {0, 0, {fn::func_802EB1C0, fn::func_802E53F4, fn::func_802EB744, fn::func_802E5360}, 0},
        {1, 0, {fn::func_802EB1C0, fn::func_802EB288, fn::func_802EB744, fn::func_802E5360}, 1},
        {2, 0, {fn::func_802EB1C0, fn::func_802EB3F0, fn::func_802EB744, fn::func_802E5360}, 2},
        {3, 0, {fn::func_802EB1C0, fn::func_802EB510, fn::func_802EB744, fn::func_802E5360}, 3},
        {100, 0, {fn::func_802EB1C0, fn::func_802EB8B0, fn::func_802E5360}, 100},
        {101, 0, {fn::func_802EB1C0, fn::func_802E5360}, 101},
        {4, 0, {fn::func_802EB1C0, fn::func_802E5360}, 4},
    };
    for (const Case& c : cases) {
        MachineFakes f(c.found);
        Harness h;
        plant(h, c.state);
        h.call(func_802EB9D0, {{obj + 0xF8, 12}, {obj + 0xB8, 4}, {obj + 0x14C, 4}, {obj + 0x74, 2}});
        EXPECT_EQ(callees(), c.calls) << c.state;
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.next);
        // The position at +0xA0 is copied to +0xF8, where it stays available after later movement.
        EXPECT_EQ(h.rdram.f32(obj + 0xF8), 1.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xFC), 2.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0x100), 3.0f);
        EXPECT_EQ(h.rdram.half(obj + 0x74), c.state == 101 ? 0u : 1u);
        if (c.state == 0) {
            EXPECT_EQ(h.rdram.f32(obj + 0xB8), 5.0f);
            // Here the first argument is an integer, so the floats travel as bits in a1 to a3 and
            // the fifth argument, the radius, goes on the stack.
            EXPECT_EQ(f.wait.calls()[0].a, (std::array<uint32_t, 4>{obj, bits(11.0f), bits(2.0f), bits(33.0f)}));
            EXPECT_EQ(f.wait.calls()[0].stack[0], 800u);
        }
        EXPECT_EQ(f.near.calls()[0].a[1], 3000u);
    }
}

TEST(Group13_172, Companions) {
    Fake<fn::func_802EBB74> spawn;
    Fake<fn::func_802A05B4> off;
    Harness h;
    plant(h, 0);
    h.rdram.write(obj + 2, {0x12, 0x01});
    h.call(func_802EBC00, {{obj + 2, 2}, {obj + 0x14C, 4}});
    ASSERT_EQ(spawn.calls().size(), 3u);
    // The first arguments lie 614 either side of 3840: 4454 and 3226.
    EXPECT_EQ(spawn.calls()[0].a, (std::array<uint32_t, 4>{4454, 307, static_cast<uint32_t>(-5426), 0}));
    EXPECT_EQ(spawn.calls()[1].a, (std::array<uint32_t, 4>{3840, 307, static_cast<uint32_t>(-6041), 0}));
    EXPECT_EQ(spawn.calls()[2].a, (std::array<uint32_t, 4>{3226, 307, static_cast<uint32_t>(-5426), 0}));
    // Bit 0x10 is added to the halfword: 0x1201 becomes 0x1211. State 5 of the second machine
    // clears the same bit.
    EXPECT_EQ(h.rdram.half(obj + 2), 0x1211u);
    EXPECT_EQ(off.calls().size(), 1u);
    EXPECT_EQ(h.rdram.word(obj + 0x14C), 4u);
}

TEST(Group13_172, SecondMachine) {
    struct Case {
        uint32_t state;
        int32_t timer, signals;
        int16_t status;
        std::vector<fn::Id> calls;
        uint32_t next;
    };
    // State 4 needs signals 3 and a timer above 90 to move on; with signals 3 func_803220F0 runs
    // even at 90. In state 5, status 9 and 0x0B both lead to state 0, so bits 0x1 and 0x8 count
    // together and bit 0x2 is ignored. Status 1 alone brings the sound and the shake.
    const Case cases[] = {
        {0, 0, 0, 0, {fn::func_802EB1C0, fn::func_802E53F4, fn::func_802EB744}, 0},
        {4, 90, 3, 0, {fn::func_802EB1C0, fn::func_803220F0}, 4},
        {4, 91, 3, 0, {fn::func_802EB1C0, fn::func_803220F0}, 5},
        {4, 91, 2, 0, {fn::func_802EB1C0}, 4},
        {5, 0, 0, 9, {fn::func_802EB1C0, fn::func_802E4E90, fn::func_802A05D4}, 0},
        {5, 0, 0, 0x0B, {fn::func_802EB1C0, fn::func_802E4E90, fn::func_802A05D4}, 0},
        {5, 0, 0, 1, {fn::func_802EB1C0, fn::func_802E4E90, fn::func_802CA1E0, fn::func_8027F9F0, fn::func_802A37AC, fn::func_802A05D4}, 5},
        {5, 0, 0, 8, {fn::func_802EB1C0, fn::func_802E4E90, fn::func_802A05D4}, 5},
        {100, 0, 0, 0, {fn::func_802EB1C0, fn::func_802EBC88}, 100},
        {101, 0, 0, 0, {fn::func_802EB1C0}, 101},
    };
    for (const Case& c : cases) {
        MachineFakes f(0);
        Fake<fn::func_803220F0> service;
        // The motion step moves the object (here by (0.5, -1, 0.25)) and returns its status.
        Fake<fn::func_802E4E90> motion([&](uint8_t* rdram, velkor_context* ctx) {
            const float by[] = {0.5f, -1.0f, 0.25f};
            for (uint32_t i = 0; i < 3; ++i) {
                swc1(rdram, obj + 0xA0 + 4 * i, lwc1(rdram, obj + 0xA0 + 4 * i) + by[i]);
            }
            returns(ctx, static_cast<uint32_t>(c.status));
        });
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_8027F9F0> shake;
        Fake<fn::func_802A37AC> gone;
        Fake<fn::func_802A05D4> on;
        Harness h;
        plant(h, c.state, c.timer);
        // Signals sit at +0x104, just past the twelve bytes at +0xF8 that receive the position
        // copy.
        h.rdram.write_words(obj + 0x104, {static_cast<uint32_t>(c.signals)});
        h.rdram.write(obj + 2, {0x12, 0x31});
        h.call(func_802EBCE0, {{obj + 0xA0, 12}, {obj + 0xF8, 12}, {obj + 0xB8, 4}, {obj + 0x14C, 4}, {obj + 0x74, 2}, {obj + 2, 2}});
        EXPECT_EQ(callees(), c.calls) << c.state << " " << c.status;
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.next) << c.state << " " << c.timer;
        EXPECT_EQ(h.rdram.half(obj + 2), c.state == 5 ? 0x1221u : 0x1231u);
        if (c.state == 0) {
            EXPECT_EQ(f.wait.calls()[0].stack[0], 1000u);
        }
        if (!sound.calls().empty()) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x500CA081u);
            // The planted (1, 2, 3) plus the motion gives (1.5, 1, 3.25), so the shake must read
            // the position after the motion step.
            EXPECT_EQ(shake.calls()[0].a, (std::array<uint32_t, 4>{1, bits(1.5f), bits(1.0f), bits(3.25f)}));
        }
        EXPECT_EQ(h.rdram.half(obj + 0x74), c.state == 101 ? 0u : 1u);
    }
}
