// Object behaviour routines, second group.
#include "behaviour_test_kit.h"

#include <deque>
#include <map>

using namespace gvda;
using namespace gvda::testing::objects;
using namespace gvda::testing::behaviour;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// func_8029EDCC giving the child object every time.
struct Spawns {
    Fake<fn::func_8029EDCC> fake{[](uint8_t*, velkor_context* c) { returns(c, child); }};
};

} // namespace

// Taken as stored point minus position, the offsets are 810.5 - 10.5 = 800, -130 - 20 = -150 and
// 270 + 30 = 300. The three positions differ, so a swapped axis would fail.
TEST(Group14_174, StartWithAnOffsetHome) {
    Fake<fn::func_8029F464> animation;
    Fake<fn::func_802A05B4> after;
    Harness h;
    setup(h);
    put_position(h, O, 10.5f, 20.0f, -30.0f);
    h.rdram.write_words(O, {0x00000002}); // bit 0x0001 clear: only 0x0010 is added
    h.call(func_802E9764, {object_pool});
    expect_args(animation.calls(), {{0}});
    EXPECT_EQ(after.calls().size(), 1u);
    EXPECT_EQ(h.rdram.f32(O + 0x164), 810.5f);
    EXPECT_EQ(h.rdram.f32(O + 0x168), -130.0f);
    EXPECT_EQ(h.rdram.f32(O + 0x16C), 270.0f);
    EXPECT_EQ(h.rdram.word(O), 0x00000012u);
}

// Step 0 waits for the player and, on moving to step 1, drops bit 0x10 from the flags. Step 1 runs
// func_802EA4EC and asks with 2; an answer of exactly 2 is needed before the message is tried, and
// a non-zero message result then leads to step 2, a second ask call with 0 and func_802A05D4. Step
// 2 runs func_802EA4EC alone, and step 3 does none of this.
TEST(Group14_174, ThreeStepsOfTheTalker) {
    struct Case {
        int32_t step;
        uint32_t near, ask, talk;
        int32_t want_step;
        uint16_t want_flags;
        size_t want_stepper, want_ask, want_talk;
        bool done;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0x0013, 0, 0, 0, false}, {0, 1, 0, 0, 1, 0x0003, 0, 0, 0, false},
        {1, 1, 2, 1, 2, 0x0013, 1, 2, 1, true},  {1, 1, 1, 1, 1, 0x0013, 1, 1, 0, false},
        {1, 1, 2, 0, 1, 0x0013, 1, 1, 1, false}, {2, 1, 2, 1, 2, 0x0013, 1, 0, 0, false},
        {3, 1, 2, 1, 3, 0x0013, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.step << " " << c.ask << " " << c.talk);
        Within within;
        within.by_distance[50] = c.near;
        Fake<fn::func_802EA4EC> stepper;
        Fake<fn::func_80257640> ask{[&c](uint8_t*, velkor_context* ctx) { returns(ctx, gpr(ctx, reg::a0) == 2 ? c.ask : 0); }};
        Fake<fn::func_8028FF04> talk{[&c](uint8_t*, velkor_context* ctx) { returns(ctx, c.talk); }};
        Fake<fn::func_802A05D4> clear;
        Harness h;
        setup(h);
        put_position(h, O, 1.0f, 2.0f, 3.0f);
        h.rdram.write_words(O, {0x00000013});
        h.rdram.write_words(O + 0xF4, {w(c.step)});
        h.call(func_802EA588, {object_pool});
        EXPECT_EQ(s32(h, O + 0xF4), c.want_step);
        // Memory is big-endian, so the low half of the flag word lies two bytes after its start;
        // 0x00000013 reads as 0x0013 here.
        EXPECT_EQ(h.rdram.half(O + 2), c.want_flags);
        if (c.step == 0) {
            ASSERT_EQ(within.fake.calls().size(), 1u);
            // Under the o32 convention the first two float arguments go in f12 and f14, and the
            // third goes as raw bits in the integer register a2. That is why z is compared in
            // another way than x and y.
            EXPECT_EQ(within.fake.calls()[0].f12, 1.0f);
            EXPECT_EQ(within.fake.calls()[0].f14, 2.0f);
            EXPECT_EQ(within.fake.calls()[0].a[2], f32_to_bits(3.0f));
        }
        EXPECT_EQ(stepper.calls().size(), c.want_stepper);
        ASSERT_EQ(ask.calls().size(), c.want_ask);
        if (c.want_ask > 0) {
            EXPECT_EQ(ask.calls()[0].a[0], 2u);
        }
        if (c.want_ask > 1) {
            EXPECT_EQ(ask.calls()[1].a[0], 0u);
        }
        if (c.want_talk > 0) expect_args(talk.calls(), {{162, O, 44}});
        EXPECT_EQ(talk.calls().size(), c.want_talk);
        EXPECT_EQ(clear.calls().size(), c.done ? 1u : 0u);
    }
}

// Each axis gains its random number times 30, drawn in the order x, y, z: 1.0 + 15.0 = 16.0, 2.0 +
// 7.5 = 9.5 and 3.0 + 22.5 = 25.5. Three different numbers make a change in the draw order fail.
TEST(Group14_174, RandomJolt) {
    Randoms randoms({0.5f, 0.25f, 0.75f});
    Harness h;
    setup(h);
    put_position(h, O, 1.0f, 2.0f, 3.0f);
    h.call(func_802EA888, {object_pool});
    EXPECT_EQ(randoms.next, 3u);
    EXPECT_EQ(h.rdram.f32(O + 0xA0), 16.0f);
    EXPECT_EQ(h.rdram.f32(O + 0xA4), 9.5f);
    EXPECT_EQ(h.rdram.f32(O + 0xA8), 25.5f);
}

TEST(Group14_174, BurstStart) {
    Fake<fn::func_802CA144> sound;
    Fake<fn::func_8027F8B8> shake;
    Harness h;
    setup(h);
    // 3 is neither the expected 255 nor zero, so the check below proves that the routine writes
    // the field.
    h.rdram.write_words(O + 0x17C, {3});
    h.call(func_802EAA8C, {object_pool});
    expect_args(sound.calls(), {{0}});
    expect_args(shake.calls(), {{1}});
    EXPECT_EQ(s32(h, O + 0x17C), 255);
}

// At timer 9 the routine asks for the water height at x and z and clears the field at +0x74. Water
// strictly above y (50.5 against 50.0) gives 40 splashes; equal heights give a single puff. At the
// other timers there is no spawn, but the fade from 200 to 186 and the new scale happen in each
// row.
TEST(Group14_174, FadingBurst) {
    struct Case {
        int32_t timer;
        float water;
        size_t want_splashes, want_puffs;
        uint32_t want_scale; // timer / 9.0 + 1.0 in single
    };
    const Case cases[] = {{9, 50.5f, 40, 0, 0x40000000}, {9, 50.0f, 0, 1, 0x40000000}, {8, 99.0f, 0, 0, 0x3FF1C71C},
                          {6, 99.0f, 0, 0, 0x3FD55556}, {10, 99.0f, 0, 0, 0x40071C72}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        Fake<fn::func_80381BA0> water{[&c](uint8_t*, velkor_context* ctx) { returns_f32(ctx, c.water); }};
        Fake<fn::func_8029EDCC> spawn{[](uint8_t*, velkor_context* ctx) { returns(ctx, child); }};
        Fake<fn::func_8029F430> scale;
        Harness h;
        setup(h);
        put_position(h, O, 4.0f, 50.0f, -6.0f);
        action(h, O, 0, c.timer);
        h.rdram.write_words(O + 0x17C, {200});
        put_s16(h, O + 0x74, 5);
        h.call(func_802EAAD0, {object_pool});
        size_t splashes = 0, puffs = 0;
        for (const auto& call : spawn.calls()) {
            EXPECT_EQ(call.a[0], O);
            if (call.a[1] == 164 && call.a[2] == 0x130035B0) ++splashes;
            if (call.a[1] == 150 && call.a[2] == 0x13003558) ++puffs;
        }
        // The sum must cover all spawns, so a call with some other pair of arguments fails here
        // instead of going uncounted.
        EXPECT_EQ(spawn.calls().size(), splashes + puffs);
        EXPECT_EQ(splashes, c.want_splashes);
        EXPECT_EQ(puffs, c.want_puffs);
        if (c.timer == 9) {
            ASSERT_EQ(water.calls().size(), 1u);
            EXPECT_EQ(water.calls()[0].f12, 4.0f);
            EXPECT_EQ(water.calls()[0].f14, -6.0f);
        } else {
            EXPECT_EQ(water.calls().size(), 0u);
        }
        EXPECT_EQ(h.rdram.half(O + 0x74), c.timer == 9 ? 0u : 5u);
        EXPECT_EQ(s32(h, O + 0x17C), 186);
        ASSERT_EQ(scale.calls().size(), 1u);
        // Timer 6: the step in single gives 1.66666675 (0x3FD55556); in double it would round to
        // 1.66666663 (0x3FD55555).
        EXPECT_EQ(f32_to_bits(scale.calls()[0].f12), c.want_scale);
    }
}

// The home point is passed as integers cut toward zero: 10.75 gives 10 and -20.5 gives -20, where
// rounding down would give -21. The new object also inherits the word at +0x188 from the one that
// spawns it.
TEST(Group14_174, RespawnerAtTheHomePoint) {
    Fake<fn::func_8029E9AC> spawn{[](uint8_t*, velkor_context* ctx) { returns(ctx, child); }};
    Harness h;
    setup(h);
    h.rdram.write_f32(O + 0x164, 10.75f);
    h.rdram.write_f32(O + 0x168, -20.5f);
    h.rdram.write_f32(O + 0x16C, 30.25f);
    h.rdram.write_words(O + 0x188, {0xABCD1234});
    // The arguments are not stored in the order they are passed: 188 goes to +0xF4, the third
    // argument to +0xF8 as the float 3000.0, and the second to +0xFC.
    h.args({188, 0x13003174, 3000}).sets({reg::v0}).call(func_802EAF84, {object_pool});
    EXPECT_EQ(h.v0(), child);
    expect_args(spawn.calls(), {{O, 0, 0, 0x13003614, 10, w(-20), 30, 0, 0, 0}});
    EXPECT_EQ(h.rdram.word(child + 0x188), 0xABCD1234u);
    EXPECT_EQ(s32(h, child + 0xF4), 188);
    EXPECT_EQ(h.rdram.f32(child + 0xF8), 3000.0f);
    EXPECT_EQ(h.rdram.word(child + 0xFC), 0x13003174u);
}

TEST(Group14_174, FallerStartAndStep) {
    {
        Fake<fn::func_8029F464> animation;
        Fake<fn::func_802A34A4> sizes;
        Harness h;
        setup(h);
        put_position(h, O, 7.0f, 8.0f, 9.0f);
        // The start routine saves x and z but not y. This -1.0 must survive, although the object's
        // y is 8.0.
        h.rdram.write_f32(O + 0x168, -1.0f);
        h.rdram.write_words(O + 0x144, {6});
        // The test plants its own values at these two addresses, so the checks on +0x170 and
        // +0x174 prove that the routine loads them from there.
        h.rdram.write_f32(0x80338580, 0.75f);
        h.rdram.write_f32(0x80338584, -2.5f);
        h.call(func_802EB05C, {object_pool});
        expect_args(animation.calls(), {{0}});
        expect_args(sizes.calls(), {{O, 0x80332674}});
        EXPECT_EQ(h.rdram.f32(O + 0x164), 7.0f);
        EXPECT_EQ(h.rdram.f32(O + 0x168), -1.0f);
        EXPECT_EQ(h.rdram.f32(O + 0x16C), 9.0f);
        EXPECT_EQ(s32(h, O + 0x144), 0);
        EXPECT_EQ(h.rdram.f32(O + 0xE4), 4.0f);
        EXPECT_EQ(h.rdram.f32(O + 0x170), 0.75f);
        EXPECT_EQ(h.rdram.f32(O + 0x174), -2.5f);
    }
    struct Case {
        uint32_t f4;
        float limit;
        int32_t want_action;
    };
    // y is 50.0.
    const Case cases[] = {{0x10, 50.5f, 100}, {0x10, 50.0f, 3}, {0xEF, 99.0f, 3}, {0x11, 99.0f, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        Fake<fn::func_802E4E90> move{[](uint8_t*, velkor_context* ctx) { returns(ctx, 0xFFFF8009); }};
        Fake<fn::func_802EB5C4> after;
        Fake<fn::func_802EB630> sounds;
        Fake<fn::func_802E5A80> floor_kind;
        Harness h;
        setup(h);
        put_position(h, O, 0.0f, 50.0f, 0.0f);
        h.rdram.write_words(O + 0xF4, {c.f4});
        action(h, O, 3, 0);
        h.rdram.write_words(0x80361450, {0x80302000});
        h.rdram.write_f32(0x80338590, c.limit);
        h.call(func_802EB744, {object_pool});
        expect_args(after.calls(), {{0xFFFF8009}});
        EXPECT_EQ(sounds.calls().size(), 1u);
        expect_args(floor_kind.calls(), {{0xFFFF8009, 0x80302000}});
        EXPECT_EQ(s32(h, O + 0x14C), c.want_action);
    }
}

// Spawns come at timers 0, 50, 150, 200, 250 and 300. 100 is left out, so this is not a plain
// multiple of 50. At exactly 300 the timer first returns to 0. The child receives the counter as
// it was before the increase, and the parent's counter wraps after 10000: 9999 becomes 10000, and
// 10000 becomes 0.
TEST(Group14_174, RingEmitter) {
    struct Case {
        int32_t timer, counter;
        int32_t want_timer;
        bool spawns;
        int32_t want_counter;
    };
    const Case cases[] = {
        {300, 7, 0, true, 8},     {0, 7, 0, true, 8},       {50, 9999, 50, true, 10000}, {150, 10000, 150, true, 0},
        {200, 1, 200, true, 2},   {250, 1, 250, true, 2},   {49, 1, 49, false, 1},      {100, 1, 100, false, 1},
        {301, 1, 301, false, 1},  {299, 1, 299, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        Spawns spawns;
        Harness h;
        setup(h);
        action(h, O, 0, c.timer);
        h.rdram.write_words(parent + 0xF4, {w(c.counter)});
        // This pattern differs from the counters in the table, so a child field that was never
        // written cannot pass the check below.
        h.rdram.write_words(child + 0x110, {0xEEEEEEEE});
        h.call(func_802EC818, {object_pool});
        EXPECT_EQ(s32(h, O + 0x154), c.want_timer);
        if (c.spawns) {
            expect_args(spawns.fake.calls(), {{O, 104, 0x13003750}});
            EXPECT_EQ(s32(h, child + 0x110), c.counter);
        } else {
            EXPECT_EQ(spawns.fake.calls().size(), 0u);
        }
        EXPECT_EQ(s32(h, parent + 0xF4), c.want_counter);
    }
}

// Action 2 and the negative action -1 must reach neither routine, so an action outside the handled
// range does not fall back to one of them.
TEST(Group14_174, ActionDispatchers) {
    for (int32_t a : {0, 1, 2, -1}) {
        SCOPED_TRACE(a);
        Fake<fn::func_802ED10C> zero;
        Fake<fn::func_802ED28C> one;
        Harness h;
        setup(h);
        action(h, O, a, 0);
        h.call(func_802ED39C, {object_pool});
        EXPECT_EQ(zero.calls().size(), a == 0 ? 1u : 0u);
        EXPECT_EQ(one.calls().size(), a == 1 ? 1u : 0u);
    }
}

// Action 0 leaves at timers above 100. Action 1 leaves at exactly 15 (16 is too late), action 2 at
// 60 and action 3 at 90, which returns to action 1. Leaving 2 or 3 turns the heading by half a
// turn, written as a plain subtraction: 0x1000 - 0x8000 = -0x7000. Crossing a limit puts x back by
// 10.0 and stops the object; standing exactly on the limit does not count.
TEST(Group14_174, Shuttle) {
    struct Case {
        int32_t action, timer;
        float x;
        int32_t want_action;
        float want_x, want_speed;
        int32_t want_heading;
        bool sound;
    };
    // Limits: above 500.0 back to 490.0; above 800.0 back to 790.0; below -300.0 back to -290.0.
    const Case cases[] = {
        {0, 100, 0.0f, 0, 0.0f, 7.0f, 0x1000, false},       {0, 101, 0.0f, 1, 0.0f, 30.0f, 0x1000, false},
        {1, 3, 500.5f, 1, 490.0f, 0.0f, 0x1000, false},     {1, 3, 500.0f, 1, 500.0f, 7.0f, 0x1000, false},
        {1, 15, 0.0f, 2, 0.0f, 10.0f, 0x1000, true},        {1, 16, 0.0f, 1, 0.0f, 7.0f, 0x1000, false},
        {2, 3, 800.5f, 2, 790.0f, 0.0f, 0x1000, false},     {2, 3, 800.0f, 2, 800.0f, 7.0f, 0x1000, false},
        {2, 60, 0.0f, 3, 0.0f, 10.0f, 0x1000 - 0x8000, true}, {3, 3, -300.5f, 3, -290.0f, 0.0f, 0x1000, false},
        {3, 3, -300.0f, 3, -300.0f, 7.0f, 0x1000, false},   {3, 90, 0.0f, 1, 0.0f, 25.0f, 0x1000 - 0x8000, false},
        {3, 89, 0.0f, 3, 0.0f, 7.0f, 0x1000, false},        {4, 90, 900.0f, 4, 900.0f, 7.0f, 0x1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.action << " " << c.timer << " " << c.x);
        Fake<fn::func_802CA1E0> sound;
        Harness h;
        setup(h);
        action(h, O, c.action, c.timer);
        // The six floats are three pairs, each a limit followed by the position to return to, for
        // actions 1, 2 and 3 in that order.
        h.rdram.plant_table<float>(0x80338624, {500.0f, 490.0f, 800.0f, 790.0f, -300.0f, -290.0f});
        h.rdram.write_f32(O + 0xA0, c.x);
        h.rdram.write_f32(O + 0xB8, 7.0f);
        h.rdram.write_words(O + 0xC8, {0x1000});
        h.call(func_802EDB2C, {object_pool});
        EXPECT_EQ(s32(h, O + 0x14C), c.want_action);
        EXPECT_EQ(h.rdram.f32(O + 0xA0), c.want_x);
        EXPECT_EQ(h.rdram.f32(O + 0xB8), c.want_speed);
        EXPECT_EQ(s32(h, O + 0xC8), c.want_heading);
        if (c.sound) {
            expect_args(sound.calls(), {{0x50130081}});
        } else {
            EXPECT_EQ(sound.calls().size(), 0u);
        }
    }
}

// Bit 0x8000 must be set for the others to count: 0x6000 alone has no effect and is kept. With it,
// 0x2000 turns the heading to 0x1234 + 0x8000 = 0x9234 and sets vertical speed 30.0, and 0x4000
// selects action 5. Both can act in one call, as 0xE000 shows, and the word is cleared afterwards.
TEST(Group14_174, HopperInteractionsAndSizeRecords) {
    struct Case {
        uint32_t bits;
        int32_t want_heading, want_action;
        float want_vy;
        uint32_t want_bits;
    };
    const Case cases[] = {
        {0x0000A000, 0x9234, 2, 30.0f, 0}, {0x0000C000, 0x0111, 5, -1.0f, 0}, {0x0000E000, 0x9234, 5, 30.0f, 0},
        {0x00006000, 0x0111, 2, -1.0f, 0x6000}, {0x00008000, 0x0111, 2, -1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        Fake<fn::func_802A34A4> sizes;
        Harness h;
        setup(h);
        action(h, O, 2, 0);
        h.rdram.write_words(O + 0x134, {c.bits});
        h.rdram.write_words(O + 0x160, {0x1234});
        h.rdram.write_words(O + 0xC8, {0x0111});
        h.rdram.write_f32(O + 0xB0, -1.0f);
        h.call(func_802EE1A0, {object_pool});
        expect_args(sizes.calls(), {{O, 0x80332694}});
        EXPECT_EQ(s32(h, O + 0xC8), c.want_heading);
        EXPECT_EQ(s32(h, O + 0x14C), c.want_action);
        EXPECT_EQ(h.rdram.f32(O + 0xB0), c.want_vy);
        EXPECT_EQ(h.rdram.word(O + 0x134), c.want_bits);
    }
    // 0x7FFF has all fifteen bits below 0x8000 set and must be kept, so bit 0x8000 alone decides
    // whether the word is cleared.
    for (uint32_t bits : {0x00008001u, 0x00007FFFu}) {
        Fake<fn::func_802A34A4> sizes;
        Harness h;
        setup(h);
        h.rdram.write_words(O + 0x134, {bits});
        h.call(func_802EEA24, {object_pool});
        expect_args(sizes.calls(), {{O, 0x803326B4}});
        EXPECT_EQ(h.rdram.word(O + 0x134), bits == 0x00008001u ? 0u : bits);
    }
}

// The work is done at timer 1 exactly. At 0 and 2 the shared call log must be empty, which also
// covers calls to a fake that has no check of its own.
TEST(Group14_174, HopperEnd) {
    for (int32_t t : {0, 1, 2}) {
        SCOPED_TRACE(t);
        Fake<fn::func_802E5760> reward;
        Fake<fn::func_802CA144> sound;
        Fake<fn::func_802A37AC> knock;
        Harness h;
        setup(h);
        action(h, O, 5, t);
        put_s16(h, O + 0x74, 1);
        h.call(func_802EE778, {object_pool});
        if (t == 1) {
            expect_args(reward.calls(), {{O, 5}});
            expect_args(sound.calls(), {{0x30713081}});
            EXPECT_EQ(knock.calls().size(), 1u);
            EXPECT_EQ(h.rdram.half(O + 0x74), 0u);
        } else {
            EXPECT_TRUE(call_log().empty());
            EXPECT_EQ(h.rdram.half(O + 0x74), 1u);
        }
    }
}

// Actions 0 and 1 add 12 to the opacity. 243 + 12 is exactly 255 and the action stays; 244 + 12 =
// 256 goes over, so the value is held at 255, the action becomes 2 and the parent's field at +0x74
// is cleared. In action 2, func_802A05D4 is called at timer 31 but not at 30.
TEST(Group14_174, Hopper) {
    struct Case {
        int32_t action, timer, opacity;
        int32_t want_action, want_opacity;
        bool parent_gone;
        fn::Id routine;
        bool clears;
    };
    // This id equals none of the four routines compared below, so a row that uses it expects no
    // call to them.
    const fn::Id none = fn::count;
    const Case cases[] = {
        {0, 0, 243, 0, 255, false, none, false},         {1, 0, 244, 2, 255, true, none, false},
        {0, 0, 250, 2, 255, true, none, false},          {2, 30, 9, 2, 9, false, fn::func_802EE46C, false},
        {2, 31, 9, 2, 9, false, fn::func_802EE46C, true}, {3, 0, 9, 3, 9, false, fn::func_802EE598, false},
        {4, 0, 9, 4, 9, false, fn::func_802EE728, false}, {5, 0, 9, 5, 9, false, fn::func_802EE778, false},
        {6, 0, 9, 6, 9, false, none, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.action << " " << c.timer);
        Fake<fn::func_802EE46C> wander;
        Fake<fn::func_802EE598> three;
        Fake<fn::func_802EE728> fade_out;
        Fake<fn::func_802EE778> end;
        Fake<fn::func_802A05D4> clear;
        Harness h;
        setup(h);
        action(h, O, c.action, c.timer);
        h.rdram.write_words(O + 0x17C, {w(c.opacity)});
        put_s16(h, parent + 0x74, 1);
        h.call(func_802EE7E0, {object_pool});
        EXPECT_EQ(s32(h, O + 0x14C), c.want_action);
        EXPECT_EQ(s32(h, O + 0x17C), c.want_opacity);
        EXPECT_EQ(h.rdram.half(parent + 0x74), c.parent_gone ? 0u : 1u);
        EXPECT_EQ(wander.calls().size(), c.routine == fn::func_802EE46C ? 1u : 0u);
        EXPECT_EQ(three.calls().size(), c.routine == fn::func_802EE598 ? 1u : 0u);
        EXPECT_EQ(fade_out.calls().size(), c.routine == fn::func_802EE728 ? 1u : 0u);
        EXPECT_EQ(end.calls().size(), c.routine == fn::func_802EE778 ? 1u : 0u);
        EXPECT_EQ(clear.calls().size(), c.clears ? 1u : 0u);
    }
}

// Action 0 runs the set-up and moves to action 1, but the step waits for the next call. Of the
// parameters tried, 4 gives no mist while 0, 3 and 5 do. The 4 in the expected mist call is a
// fixed argument and does not come from the parameter.
TEST(Group14_174, MistAndRange) {
    struct Case {
        int32_t action, parameter;
        int32_t want_action;
        size_t setup_calls, step_calls;
        bool mist;
    };
    const Case cases[] = {{0, 3, 1, 1, 0, true}, {1, 4, 1, 0, 1, false}, {2, 5, 2, 0, 0, true}, {1, 0, 1, 0, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        Fake<fn::func_802EECB8> set_up;
        Fake<fn::func_802EEB64> step;
        Fake<fn::func_8027F9F0> mist;
        Within within;
        within.by_distance[4000] = 1;
        Harness h;
        setup(h);
        action(h, O, c.action, 0);
        h.rdram.write_words(O + 0x144, {w(c.parameter)});
        put_position(h, O, 1.5f, 2.5f, 3.5f);
        h.rdram.write_words(O, {0x00000010});
        h.call(func_802EEDF0, {object_pool});
        EXPECT_EQ(s32(h, O + 0x14C), c.want_action);
        EXPECT_EQ(set_up.calls().size(), c.setup_calls);
        EXPECT_EQ(step.calls().size(), c.step_calls);
        if (c.mist) {
            expect_args(mist.calls(), {{4, f32_to_bits(1.5f), f32_to_bits(2.5f), f32_to_bits(3.5f)}});
        } else {
            EXPECT_EQ(mist.calls().size(), 0u);
        }
        ASSERT_EQ(within.fake.calls().size(), 1u);
        EXPECT_EQ(within.fake.calls()[0].a[3], 4000u);
        EXPECT_EQ(h.rdram.word(O), 0u); // in range: bit 0x10 cleared
    }
}

TEST(Group14_174, SpawnerOutOfReach) {
    struct Case {
        const char* name;
        int32_t timer, mask;
        uint32_t near, within;
        float player_y, f8;
        std::vector<float> randoms;
        int32_t want_timer;
        bool spawns;
    };
    // y is 50.0; +0xF4 is 1500.75 (1500 as the radius).
    const Case cases[] = {
        {"player near", 4, 3, 1, 1, 0.0f, 1.5f, {}, 4, false},
        {"player above", 4, 3, 0, 1, 50.5f, 1.5f, {}, 4, false},
        {"frame masked", 5, 3, 0, 1, 50.0f, 1.5f, {}, 5, false},
        {"out of radius", 4, 3, 0, 0, 50.0f, 1.5f, {}, 4, false},
        {"spawns", 4, 3, 0, 1, 50.0f, 1.5f, {0.5f}, 4, true},
        {"chance missed", 4, 3, 0, 1, 50.0f, 1.5f, {0.7f}, 4, false},
        {"negative chance rounds toward zero", 4, 3, 0, 1, 50.0f, -1.5f, {0.5f}, 4, true},
        {"negative chance missed", 4, 3, 0, 1, 50.0f, -1.5f, {0.7f}, 4, false},
        {"timer 256 starts again", 256, 3, 0, 1, 50.0f, 1.5f, {0.5f}, 0, true},
        {"timer 255", 255, 0, 0, 1, 50.0f, 1.5f, {0.5f}, 255, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Within within;
        within.by_distance[1000] = c.near;
        within.by_distance[1500] = c.within;
        Randoms randoms(c.randoms);
        Spawns spawns;
        Harness h;
        setup(h);
        action(h, O, 0, c.timer);
        put_position(h, O, 0.0f, 50.0f, 0.0f);
        h.rdram.write_f32(player + 0x24, c.player_y);
        h.rdram.write_f32(O + 0xF4, 1500.75f);
        h.rdram.write_f32(O + 0xF8, c.f8);
        h.rdram.write_words(O + 0xFC, {w(c.mask)});
        h.rdram.write_words(O + 0x144, {0x31});
        h.call(func_802EEF9C, {object_pool});
        EXPECT_EQ(s32(h, O + 0x154), c.want_timer);
        // All listed numbers must be used up and no more. Rows with an empty list thus prove that
        // the random number is drawn after the other tests have passed.
        EXPECT_EQ(randoms.next, c.randoms.size());
        if (c.spawns) {
            expect_args(spawns.fake.calls(), {{O, 180, 0x13003A58}});
            EXPECT_EQ(s32(h, child + 0x144), 0x31);
        } else {
            EXPECT_EQ(spawns.fake.calls().size(), 0u);
        }
    }
}

TEST(Group14_174, SmallRoutines) {
    {
        Harness h;
        setup(h);
        // The two words change places on the way: -5 from +0xD0 must arrive at +0xF8, and the word
        // from +0xD4 at +0xF4.
        h.rdram.write_words(O + 0xD0, {w(-5), 0x12345678});
        h.call(func_802EF63C, {object_pool});
        EXPECT_EQ(h.rdram.word(O + 0xF4), 0x12345678u);
        EXPECT_EQ(s32(h, O + 0xF8), -5);
    }
    struct Lowered {
        int32_t parameter;
        float want_y;
        int32_t want_timer, want_action;
    };
    // Parameter 1 lowers y by 256 and adds 50 to the timer, 7 + 50 = 57. Parameter 2 lowers y by
    // 512 and selects action 1. Parameters 0 and 3 change none of the three fields.
    for (const Lowered& c : {Lowered{1, 744.5f, 57, 0}, Lowered{2, 488.5f, 7, 1}, Lowered{3, 1000.5f, 7, 0},
                             Lowered{0, 1000.5f, 7, 0}}) {
        SCOPED_TRACE(c.parameter);
        Harness h;
        setup(h);
        action(h, O, 0, 7);
        h.rdram.write_words(O + 0x144, {w(c.parameter)});
        h.rdram.write_f32(O + 0xA4, 1000.5f);
        h.call(func_802EFCD0, {object_pool});
        EXPECT_EQ(h.rdram.f32(O + 0xA4), c.want_y);
        EXPECT_EQ(s32(h, O + 0x154), c.want_timer);
        EXPECT_EQ(s32(h, O + 0x14C), c.want_action);
    }
}

// The speed for the current action is set and added to y even in the frame that changes the
// action: at timer 100 action 0 still moves up, 10.0 + 2.5 = 12.5, and the other direction starts
// with the next call. Action 2 sets no speed but still moves by the one it has, 10.0 + 7.0 = 17.0.
TEST(Group14_174, BobbingEveryHundredFrames) {
    struct Case {
        int32_t action, timer;
        int32_t want_action;
        float want_vy, want_y;
    };
    // Speeds: up 2.5, down -1.5; y is 10.0.
    const Case cases[] = {{0, 99, 0, 2.5f, 12.5f}, {0, 100, 1, 2.5f, 12.5f}, {1, 99, 1, -1.5f, 8.5f},
                          {1, 100, 0, -1.5f, 8.5f}, {2, 100, 2, 7.0f, 17.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.action << " " << c.timer);
        Harness h;
        setup(h);
        action(h, O, c.action, c.timer);
        h.rdram.write_f32(0x803386A8, 2.5f);
        h.rdram.write_f32(0x803386AC, -1.5f);
        h.rdram.write_f32(O + 0xA4, 10.0f);
        h.rdram.write_f32(O + 0xB0, 7.0f);
        h.call(func_802EFD8C, {object_pool});
        EXPECT_EQ(s32(h, O + 0x14C), c.want_action);
        EXPECT_EQ(h.rdram.f32(O + 0xB0), c.want_vy);
        EXPECT_EQ(h.rdram.f32(O + 0xA4), c.want_y);
    }
}
