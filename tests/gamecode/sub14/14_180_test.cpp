// Object behaviour routines, fourth group.
#include "object_test_kit.h"

#include <cmath>

using namespace gvda;
using namespace gvda::testing::objects;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Stands in for func_802A0568 by clearing the halfword at offset 0x74 of the object in a0. Tests
// that use it first put 1 there, so reading 0 afterwards shows that the routine was called and was
// handed the right object.
struct Remove {
    Fake<fn::func_802A0568> fake{[](uint8_t* rdram, velkor_context* c) { sh(rdram, gpr(c, reg::a0) + 0x74, 0); }};
};

} // namespace

TEST(Group14_180, DriftingObject) {
    struct Case {
        int32_t action, timer;
        int32_t want_action;
        float want_x, want_y, want_z;
        uint16_t want_active;
        bool sound;
    };
    // The object starts at (100, 50, 30) with 10 at 0x16C. Action 0 moves x by -40 and goes to
    // action 1 once the timer is 118, not at 117. Action 1 moves by (-5, -10, -22) and clears 0x74
    // at timer 51, not at 50. Action 2 leaves the position alone.
    const Case cases[] = {
        {0, 117, 0, 60.0f, 50.0f, 30.0f, 1, true}, {0, 118, 1, 60.0f, 50.0f, 30.0f, 1, true},
        {1, 50, 1, 95.0f, 40.0f, 8.0f, 1, false},  {1, 51, 1, 95.0f, 40.0f, 8.0f, 0, false},
        {2, 0, 2, 100.0f, 50.0f, 30.0f, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.action << " " << c.timer);
        Fake<fn::func_802CA190> sound;
        Harness h;
        setup(h);
        action(h, O, c.action, c.timer);
        h.rdram.write_f32(O + 0xA0, 100.0f);
        h.rdram.write_f32(O + 0xA4, 50.0f);
        h.rdram.write_f32(O + 0xA8, 30.0f);
        h.rdram.write_f32(O + 0x16C, 10.0f);
        put_s16(h, O + 0x74, 1);
        h.call(func_802F62E4, {object_pool});
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0x14C)), c.want_action);
        EXPECT_EQ(h.rdram.f32(O + 0xA0), c.want_x);
        EXPECT_EQ(h.rdram.f32(O + 0xA4), c.want_y);
        EXPECT_EQ(h.rdram.f32(O + 0xA8), c.want_z);
        EXPECT_EQ(h.rdram.half(O + 0x74), c.want_active);
        // ASSERT rather than EXPECT because the next check indexes the first call, and reading
        // calls()[0] from an empty list would be undefined. A failure here leaves the whole test,
        // so later rows do not run.
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x40188001u);
        }
    }
}

TEST(Group14_180, HeightChoiceAndTheFloatingObject) {
    struct Case {
        float water, floor, k;
        float want;
        int32_t want_f4;
    };
    // The rows fix the rule: if water is above floor + k the result is water + k with 0 at 0xF4,
    // otherwise it is floor + k with 1. With floor 100 and k 10 the limit is 110, so water 110.5
    // gives 120.5, while water 110.0, exactly on the limit, gives 110. The negative rows show that
    // the result is not clamped at zero: -5 + -30 = -35.
    const Case cases[] = {{110.5f, 100.0f, 10.0f, 120.5f, 0}, {110.0f, 100.0f, 10.0f, 110.0f, 1}, {-5.0f, 20.0f, -30.0f, -35.0f, 0}, {-5.0f, 30.0f, -30.0f, 0.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.water << " " << c.floor << " " << c.k);
        // The fakes put their answer in f0, where a float result is returned. The struct is
        // captured by reference, which is fine because the row outlives the fake.
        Fake<fn::func_80381BA0> water{[&c](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.water); }};
        Fake<fn::func_80381900> floor{[&c](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.floor); }};
        Fake<fn::func_802F665C> action_0;
        Harness h;
        setup(h);
        h.rdram.write_f32(O + 0xA0, 1.0f);
        h.rdram.write_f32(O + 0xA4, 2.0f);
        h.rdram.write_f32(O + 0xA8, 3.0f);
        h.rdram.write_f32(O + 0xFC, c.k);
        // The result comes back in f0, so the harness is told that this register may change. The
        // position 1, 2, 3 uses three different values so that swapped coordinates would show in
        // the argument checks below.
        h.sets_float({0}).call(func_802F6588, {object_pool});
        EXPECT_EQ(h.f0(), c.want);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0xF4)), c.want_f4);
        ASSERT_EQ(water.calls().size(), 1u);
        EXPECT_EQ(water.calls()[0].f12, 1.0f);
        EXPECT_EQ(water.calls()[0].f14, 3.0f);
        ASSERT_EQ(floor.calls().size(), 1u);
        EXPECT_EQ(floor.calls()[0].f12, 1.0f);
        EXPECT_EQ(floor.calls()[0].f14, 2.0f);
        // The third float argument travels in the integer register a2 once f12 and f14 are taken,
        // so it is compared as raw bits. The water query above takes x and z, whereas this one
        // takes x, y and z.
        EXPECT_EQ(floor.calls()[0].a[2], f32_to_bits(3.0f));

        // Action 7 matches neither outcome, so the 0 or 1 read back must have been written by the
        // routine. The height fakes are still installed and supply the same numbers. Their call
        // counts were checked before this second call so that further queries cannot upset them.
        action(h, O, 7, 0);
        h.call(func_802F6984, {object_pool});
        EXPECT_EQ(h.rdram.f32(O + 0x168), c.want);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0x14C)), c.want_f4);
        EXPECT_EQ(action_0.calls().size(), c.want_f4 == 0 ? 1u : 0u);
        // On the water branch y stays at 2.0 because func_802F665C, which runs for action 0, is a
        // fake that moves nothing. On the floor branch y is set to the chosen height in the same
        // call.
        EXPECT_EQ(h.rdram.f32(O + 0xA4), c.want_f4 == 1 ? c.want : 2.0f);
    }
}

TEST(Group14_180, SetUp) {
    Harness h;
    setup(h);
    // These two floats are planted in the game's data area, so the test passes when the routine
    // loads them from these addresses. The 0.5 expected at 0xE4 has no such seed.
    h.rdram.write_f32(0x80338924, -3.0f);
    h.rdram.write_f32(0x80338928, 1.25f);
    h.call(func_802F7348, {object_pool});
    EXPECT_EQ(h.rdram.f32(O + 0xE4), 0.5f);
    EXPECT_EQ(h.rdram.f32(O + 0x170), -3.0f);
    EXPECT_EQ(h.rdram.f32(O + 0x174), 1.25f);
}

TEST(Group14_180, WakingSpinner) {
    struct Case {
        const char* name;
        int32_t action, timer;
        uint32_t near;
        float f4;
        int32_t spin, roll;
        int32_t want_action;
        bool flies;
    };
    // Action 0 waits for the nearness result, and action 1 ends at timer 11, not at 10. In action
    // 2 the 10 at 0xF4 grows to 14 and the spin goes from 100 to 114, which is added to the roll.
    // A roll of 0x3900 - 114 lands exactly on 0x3900 and stays; one more gives 0x3901 and the
    // object flies off, so the limit is strict.
    const Case cases[] = {
        {"0 far", 0, 0, 0, 0.0f, 0, 0, 0, false},
        {"0 near", 0, 0, 1, 0.0f, 0, 0, 1, false},
        {"1 turning", 1, 10, 0, 0.0f, 0, 0, 1, false},
        {"1 done turning", 1, 11, 0, 0.0f, 0, 0, 2, false},
        {"2 spinning up", 2, 0, 0, 10.0f, 100, 14000, 2, false},
        {"2 at the limit", 2, 0, 0, 10.0f, 100, 0x3900 - 114, 2, false},
        {"2 flies off", 2, 0, 0, 10.0f, 100, 0x3900 - 113, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802E5208> near{[&c](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.near); }};
        Fake<fn::func_802F7398> start;
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802E5114> step;
        Fake<fn::func_802F7418> target{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x7000); }};
        // A negative answer checks that the new angle is kept as a full signed word at 0xD4 and
        // not cut to 16 bits.
        Fake<fn::func_8029E530> turn{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, static_cast<uint32_t>(-0x1234)); }};
        Fake<fn::func_8027F9F0> effect;
        Fake<fn::func_802AAE8C> knock;
        Fake<fn::func_802CA144> sound_2;
        Harness h;
        setup(h);
        action(h, O, c.action, c.timer);
        h.rdram.write_f32(O + 0xA0, 100.0f);
        h.rdram.write_f32(O + 0xA4, 200.0f);
        h.rdram.write_f32(O + 0xA8, 300.0f);
        // Two consecutive words are written: the roll at 0xD0 and the angle 0x4000 at 0xD4, which
        // is the angle used for both the turn and the fly-off direction.
        h.rdram.write_words(O + 0xD0, {static_cast<uint32_t>(c.roll), 0x00004000});
        h.rdram.write_f32(O + 0xF4, c.f4);
        h.rdram.write_words(O + 0x114, {static_cast<uint32_t>(c.spin)});
        h.rdram.write_words(O + 0x160, {0x2345});
        // The planted values are not real sines, so the result shows which entries were read.
        // Flying off adds 500 times the entry for the angle to x, 100 + 500 * 0.5 = 350, and 500
        // times the entry a quarter turn further on to z, 300 + 500 * -0.25 = 175.
        plant_sine(h, 0x4000, 0.5f);
        plant_sine(h, 0x8000, -0.25f);
        put_s16(h, O + 0x74, 1);
        h.call(func_802F74DC, {object_pool});
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0x14C)), c.want_action);
        if (c.action == 0) {
            ASSERT_EQ(near.calls().size(), 1u);
            EXPECT_EQ(near.calls()[0].f12, 100.0f);
            EXPECT_EQ(near.calls()[0].f14, 200.0f);
            EXPECT_EQ(near.calls()[0].a[2], f32_to_bits(300.0f));
            EXPECT_EQ(near.calls()[0].a[3], 1300u);
            // The row's near value serves both as the fake's return value and as the expected call
            // count, so it has to stay 0 or 1.
            EXPECT_EQ(start.calls().size(), c.near);
            // Waking copies the angle at 0x160 into 0xC8 and sets the speed at 0xB8 to 1. When
            // nothing is near, both remain zero.
            EXPECT_EQ(h.rdram.word(O + 0xC8), c.near ? 0x2345u : 0u);
            EXPECT_EQ(h.rdram.f32(O + 0xB8), c.near ? 1.0f : 0.0f);
            ASSERT_EQ(sound.calls().size(), c.near);
            if (c.near) {
                EXPECT_EQ(sound.calls()[0].a[0], 0x30560081u);
            }
        }
        if (c.action == 1) {
            ASSERT_EQ(turn.calls().size(), 1u);
            EXPECT_EQ(turn.calls()[0].a[0], 0x4000u);
            EXPECT_EQ(turn.calls()[0].a[1], 0x7000u);
            EXPECT_EQ(turn.calls()[0].a[2], 1024u);
            EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0xD4)), -0x1234);
        }
        if (c.action == 2) {
            // The sum is made in float and then truncated to an integer, using the already raised
            // 14 and not the 10 that was seeded.
            const int32_t spin = static_cast<int32_t>(14.0f + static_cast<float>(c.spin));
            EXPECT_EQ(h.rdram.f32(O + 0xF4), 14.0f);
            EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0x114)), spin);
            EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0xD0)), c.roll + spin);
            EXPECT_EQ(h.rdram.f32(O + 0xA0), c.flies ? 350.0f : 100.0f);
            EXPECT_EQ(h.rdram.f32(O + 0xA8), c.flies ? 175.0f : 300.0f);
            ASSERT_EQ(effect.calls().size(), c.flies ? 1u : 0u);
            ASSERT_EQ(knock.calls().size(), c.flies ? 1u : 0u);
            ASSERT_EQ(sound_2.calls().size(), c.flies ? 1u : 0u);
            // Flying off ends the object through 0x74, and the action word still reads 2
            // afterwards.
            EXPECT_EQ(h.rdram.half(O + 0x74), c.flies ? 0u : 1u);
            if (c.flies) {
                // The effect gets the position after the jump, x 350 and z 175, so the move has to
                // be done before the effect is spawned.
                EXPECT_EQ(effect.calls()[0].a, (std::array<uint32_t, 4>{2, f32_to_bits(350.0f), f32_to_bits(200.0f), f32_to_bits(175.0f)}));
                EXPECT_EQ(knock.calls()[0].a[0], 0u);
                EXPECT_EQ(knock.calls()[0].a[1], 0u);
                EXPECT_EQ(knock.calls()[0].a[2], f32_to_bits(92.0f));
                EXPECT_EQ(sound_2.calls()[0].a[0], 0x30440081u);
            }
        }
    }
}

TEST(Group14_180, FourChildren) {
    uint32_t next = child;
    // Hands out object slots 0x260 bytes apart, so that each child's fields can be read back from
    // its own address.
    Fake<fn::func_8029E9AC> spawn{[&next](uint8_t*, velkor_context* c) {
        set_gpr(c, reg::v0, next);
        next += 0x260;
    }};
    Harness h;
    setup(h);
    // Nonzero seeds at 0xF4, 0xF8 and 0xFC make the later 1 at 0xF4 and 0 at 0xFC visible as real
    // writes.
    h.rdram.write_words(O + 0xF4, {7, 8, 9});
    h.call(func_802F7FA0, {{O, 8 * 0x260}});
    ASSERT_EQ(spawn.calls().size(), 4u);
    // Each row is x, y, z and yaw in spawn order. The yaws are signed 16-bit angles: -24577 is
    // 0x9FFF read as a signed halfword, and 0x5FFF stays positive.
    const int32_t rows[4][4] = {{400, -350, -2700, 0}, {650, -350, -940, -24577}, {-550, -350, -770, 0x5FFF}, {100, -350, -1700, 0}};
    for (uint32_t k = 0; k < 4; ++k) {
        const auto& s = spawn.calls()[k];
        EXPECT_EQ(s.a, (std::array<uint32_t, 4>{O, 0, 101, 0x130044B8}));
        // The first four arguments are in registers, so position and angles are read from the
        // stack. Yaw sits between two zero angle words, and the integers are widened to 32 bits
        // before the comparison.
        EXPECT_EQ(s.stack_words<6>(), (std::array<uint32_t, 6>{static_cast<uint32_t>(rows[k][0]), static_cast<uint32_t>(rows[k][1]),
                                                             static_cast<uint32_t>(rows[k][2]), 0, static_cast<uint32_t>(rows[k][3]), 0}));
        // Children are numbered from 1, so the child from row 0 has 1 at 0x144.
        EXPECT_EQ(h.rdram.word(child + 0x260 * k + 0x144), k + 1);
    }
    EXPECT_EQ(h.rdram.word(O + 0xF4), 1u);
    EXPECT_EQ(h.rdram.word(O + 0xFC), 0u);
    // One child with the index's low byte and the yaw's low 16 bits.
    next = child;
    // Yaw is the fifth argument and is therefore passed on the stack. Its low half 0x9FFF has the
    // top bit set, so it reaches the spawn call sign-extended as 0xFFFF9FFF; an index of 0x1203 is
    // stored as 3.
    h.args({0x1203, 5, 6, 7}).stack_args({0x00019FFF}).call(func_802F7F1C, {object_pool});
    ASSERT_EQ(spawn.calls().size(), 5u);
    EXPECT_EQ(spawn.calls()[4].stack_words<6>(), (std::array<uint32_t, 6>{5, 6, 7, 0, 0xFFFF9FFF, 0}));
    EXPECT_EQ(h.rdram.word(child + 0x144), 3u);
}

TEST(Group14_180, SmallRoutines) {
    // The value 2 is included because the routine must compare with exactly 1. Testing for any
    // nonzero answer would wrongly move on to action 4.
    for (uint32_t ended : {0u, 1u, 2u}) {
        Fake<fn::func_8029FF04> end{[ended](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, ended); }};
        Fake<fn::func_8029F464> animation;
        Harness h;
        setup(h);
        action(h, O, 3, 0);
        h.call(func_802F893C, {object_pool});
        EXPECT_EQ(h.rdram.word(O + 0x14C), ended == 1 ? 4u : 3u);
        ASSERT_EQ(animation.calls().size(), ended == 1 ? 1u : 0u);
        if (ended == 1) {
            EXPECT_EQ(animation.calls()[0].a[0], 0u);
        }
    }
    for (int32_t f4 : {0, 1, 2}) {
        // Starts at -1 so that the later check for 0.0 fails if the ground step never runs.
        // Recording the speed inside the fake proves that it was cleared before the step, which
        // the final value at 0xB8 alone could not show.
        float seen = -1.0f; // the speed the ground step moves by
        Fake<fn::func_802E4E90> ground{[&seen](uint8_t* rdram, velkor_context*) { seen = lwc1(rdram, O + 0xB8); }};
        Fake<fn::func_802AB558> number;
        Harness h;
        setup(h);
        h.rdram.write_f32(O + 0xB8, 5.0f);
        h.rdram.write_words(O + 0xF4, {static_cast<uint32_t>(f4)});
        h.rdram.write_words(O + 0x144, {4});
        h.call(func_802F8A34, {object_pool});
        EXPECT_EQ(h.rdram.f32(O + 0xB8), 0.0f);
        EXPECT_EQ(ground.calls().size(), 1u);
        EXPECT_EQ(seen, 0.0f);
        ASSERT_EQ(number.calls().size(), f4 == 1 ? 1u : 0u);
        if (f4 == 1) {
            EXPECT_EQ(number.calls()[0].a[0], 7u);
        }
        // State 1 moves to 2 as the number call is made, and the row for state 2 expects no call,
        // so repeated updates do not make the call again.
        EXPECT_EQ(h.rdram.word(O + 0xF4), f4 == 1 ? 2u : static_cast<uint32_t>(f4));
    }
}

TEST(Group14_180, WalkingAction) {
    struct Case {
        int32_t timer;
        int16_t frame;
        uint32_t reached;
        bool model, step_sound;
    };
    // The model change belongs to timer 0. The step sound is expected on frames 0 and 15, while
    // the neighbouring frames 14 and 16 stay silent. The arrival row uses frame 14 so that its own
    // sound is the one heard.
    const Case cases[] = {{0, 0, 0, true, true}, {1, 15, 0, false, true}, {1, 14, 1, false, false}, {2, 16, 0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.timer << " " << c.frame << " " << c.reached);
        float seen = -1.0f; // the speed the ground step moves by
        Fake<fn::func_802E4E90> ground{[&seen](uint8_t* rdram, velkor_context*) { seen = lwc1(rdram, O + 0xB8); }};
        Fake<fn::func_8029F464> animation;
        Fake<fn::func_8029000C> model;
        Fake<fn::func_8029E530> turn{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x1500); }};
        Fake<fn::func_802E52B8> reached{[&c](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.reached); }};
        Fake<fn::func_802CA1E0> sound;
        Harness h;
        setup(h);
        action(h, O, 3, c.timer);
        put_s16(h, O + 0x40, c.frame);
        h.rdram.write_words(O + 0xC8, {0x1000});
        h.rdram.write_words(O + 0x100, {0x2000});
        h.rdram.write_f32(O + 0x164, 11.0f);
        h.rdram.write_f32(O + 0x16C, 13.0f);
        h.call(func_802F93A8, {object_pool});
        // The ground step sees 10 even in the row that ends with speed 50, so it must run before
        // the arrival branch changes the speed.
        EXPECT_EQ(seen, 10.0f);
        ASSERT_GE(animation.calls().size(), 1u);
        EXPECT_EQ(animation.calls()[0].a[0], 1u);
        EXPECT_EQ(model.calls().size(), c.model ? 1u : 0u);
        ASSERT_EQ(turn.calls().size(), 1u);
        EXPECT_EQ(turn.calls()[0].a[0], 0x1000u);
        EXPECT_EQ(turn.calls()[0].a[1], 0x2000u);
        EXPECT_EQ(turn.calls()[0].a[2], 1280u);
        ASSERT_EQ(reached.calls().size(), 1u);
        // The target's x and z come from 0x164 and 0x16C, while the middle coordinate is the
        // constant 3174.0, shown here by its bits. The fifth argument, 200, is on the stack.
        EXPECT_EQ(reached.calls()[0].a, (std::array<uint32_t, 4>{O, f32_to_bits(11.0f), 0x45466000, f32_to_bits(13.0f)}));
        EXPECT_EQ(reached.calls()[0].stack_words<1>()[0], 200u);
        std::vector<uint32_t> sounds;
        for (const auto& s : sound.calls()) sounds.push_back(s.a[0]);
        std::vector<uint32_t> want;
        if (c.reached) want.push_back(0x306F3081);
        if (c.step_sound) want.push_back(0x306E2081);
        // Comparing the whole list catches a missing sound and an extra one alike.
        EXPECT_EQ(sounds, want);
        EXPECT_EQ(h.rdram.f32(O + 0xB8), c.reached ? 50.0f : 10.0f);
        // Arrival overwrites the angle that the turn has just produced. Without arrival the fake's
        // 0x1500 is what remains at 0xC8.
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0xC8)), c.reached ? -0x3FFF : 0x1500);
        EXPECT_EQ(h.rdram.word(O + 0x14C), c.reached ? 4u : 3u);
        EXPECT_EQ(animation.calls().size(), c.reached ? 2u : 1u);
    }
}

TEST(Group14_180, Trigger) {
    struct Case {
        int32_t f4, f8, armed;
        float distance;
        int16_t toggle;
        bool fires, jingle;
        int32_t want_fc;
    };
    // With 0 at 0xF8 the distance must be strictly below 400: 399 fires and 400 does not. With 5
    // there, even 5000 fires, but without the jingle and without touching 0xFC. Otherwise 0xFC
    // becomes 1 for toggle 0 and -1 for toggle 3; its seed of 9 is neither, so an untouched word
    // is easy to tell.
    const Case cases[] = {
        {0, 0, 0, 100.0f, 0, false, false, 9},   {1, 0, 1, 100.0f, 0, false, false, 9},
        {1, 0, 0, 400.0f, 0, false, false, 9},   {1, 0, 0, 399.0f, 0, true, true, 1},
        {1, 0, 0, 399.0f, 3, true, true, -1},    {1, 5, 0, 5000.0f, 3, true, false, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.f4 << " " << c.f8 << " " << c.armed << " " << c.distance);
        Fake<fn::func_802495E0> pause;
        Fake<fn::func_803221B8> jingle;
        Harness h;
        setup(h);
        h.rdram.write_words(O + 0xF4, {static_cast<uint32_t>(c.f4), static_cast<uint32_t>(c.f8), 9, 0, static_cast<uint32_t>(c.armed)});
        h.rdram.write_f32(O + 0x15C, c.distance);
        put_s16(h, 0x80361258, c.toggle);
        h.call(func_802FD950, {object_pool});
        // Firing sets this word to 1, and a word that is already 1 blocks firing, so it acts as a
        // latch that holds the trigger to one shot. A nonzero armed value therefore means that the
        // trigger has already gone off.
        EXPECT_EQ(h.rdram.word(O + 0x104), c.fires ? 1u : static_cast<uint32_t>(c.armed));
        ASSERT_EQ(pause.calls().size(), c.fires ? 1u : 0u);
        if (c.fires) {
            EXPECT_EQ(pause.calls()[0].a[0], 2u);
        }
        EXPECT_EQ(jingle.calls().size(), c.jingle ? 1u : 0u);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0xFC)), c.want_fc);
    }
}

TEST(Group14_180, Dispatchers) {
    for (int32_t act : {0, 1, 2, 3}) {
        SCOPED_TRACE(act);
        Fake<fn::func_802FDEA8> a0;
        Fake<fn::func_802FDFC4> a1;
        Fake<fn::func_802FE37C> a2;
        Harness h;
        setup(h);
        action(h, O, act, 0);
        h.call(func_802FE3B0, {object_pool});
        EXPECT_EQ(h.rdram.word(O + 0x1C4), 0x5063C081u);
        // Weights 1, 2 and 3 make the total identify the handler: action 1 expects 2, and a single
        // call to either of the others would give 1 or 3. Action 3 has no handler here and expects
        // 0, yet the word at 0x1C4 is written for it too.
        EXPECT_EQ(a0.calls().size() + 2 * a1.calls().size() + 3 * a2.calls().size(), act == 3 ? 0u : static_cast<size_t>(act + 1));
    }
    for (int32_t act : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(act);
        Fake<fn::func_803023E4> a0;
        Fake<fn::func_8030267C> a1;
        Fake<fn::func_803027AC> a2;
        Fake<fn::func_802FBA40> a3;
        Harness h;
        setup(h);
        action(h, O, act, 0);
        h.call(func_80302910);
        EXPECT_EQ(a0.calls().size(), act == 0 ? 1u : 0u);
        EXPECT_EQ(a1.calls().size(), act == 1 ? 1u : 0u);
        EXPECT_EQ(a2.calls().size(), act == 2 ? 1u : 0u);
        // Action 3 passes 0 in a0, so the handler receives a fixed argument rather than the
        // object. Action 4 is past the last handler and runs none of them.
        ASSERT_EQ(a3.calls().size(), act == 3 ? 1u : 0u);
        if (act == 3) {
            EXPECT_EQ(a3.calls()[0].a[0], 0u);
        }
    }
}

TEST(Group14_180, Follower) {
    struct Case {
        int32_t linked_action, index, linked_1ac;
        bool removed, moves, steps;
    };
    // A linked object in action 2 removes the follower without placing it. Otherwise index 2
    // places it from the table, and index 0 leaves the position alone, with the step and move
    // calls depending on whether the word at 0x1AC is nonzero.
    const Case cases[] = {{2, 1, 0, true, false, false}, {1, 2, 0, false, true, false}, {1, 0, 5, false, false, true}, {1, 0, 0, false, false, false},
                          {1, 2, 5, false, true, false}}; // placed by the table: no step
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.linked_action << " " << c.index << " " << c.linked_1ac);
        Remove remove;
        Fake<fn::func_802A2320> step;
        Fake<fn::func_802A2348> move;
        Harness h;
        setup(h);
        const uint32_t table = 0x8030E000;
        put_s16(h, O + 0x74, 1);
        action(h, parent, c.linked_action, 0);
        h.rdram.write_words(parent + 0xF4, {table});
        // Positions are relative to the object linked at 0x68 of the parent, not to the parent
        // itself. Index 2 finds its offsets at bytes 40, 44 and 48 of the table, so x becomes 100
        // + 1 and y 200 + 2.
        h.rdram.write_words(parent + 0x68, {child});
        h.rdram.write_words(parent + 0x1AC, {static_cast<uint32_t>(c.linked_1ac)});
        h.rdram.write_f32(table + 40, 1.0f);
        h.rdram.write_f32(table + 44, 2.0f);
        h.rdram.write_f32(table + 48, 3.0f);
        h.rdram.write_f32(child + 0xA0, 100.0f);
        h.rdram.write_f32(child + 0xA4, 200.0f);
        h.rdram.write_f32(child + 0xA8, 300.0f);
        h.rdram.write_words(O + 0x144, {static_cast<uint32_t>(c.index)});
        h.call(func_802FFB38, {object_pool});
        EXPECT_EQ(h.rdram.half(O + 0x74), c.removed ? 0u : 1u);
        EXPECT_EQ(h.rdram.f32(O + 0xA0), c.moves ? 101.0f : 0.0f);
        EXPECT_EQ(h.rdram.f32(O + 0xA4), c.moves ? 202.0f : 0.0f);
        EXPECT_EQ(h.rdram.f32(O + 0xA8), c.moves ? 303.0f : 0.0f);
        EXPECT_EQ(step.calls().size(), c.steps ? 1u : 0u);
        ASSERT_EQ(move.calls().size(), c.steps ? 1u : 0u);
        if (c.steps) {
            EXPECT_EQ(move.calls()[0].a[0], 78u);
        }
    }
}

TEST(Group14_180, LinkedBurst) {
    Fake<fn::func_8029F95C> find{[](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, parent); }};
    Harness h;
    setup(h);
    // Clears the link first, so that finding parent there afterwards proves that the routine
    // stored the search result.
    h.rdram.write_words(O + 0x68, {0});
    h.call(func_80301148, {object_pool});
    ASSERT_EQ(find.calls().size(), 1u);
    EXPECT_EQ(find.calls()[0].a[0], 0x1300478Cu);
    EXPECT_EQ(h.rdram.word(O + 0x68), parent);

    for (int32_t flag : {0, 1}) {
        Fake<fn::func_802A37DC> burst;
        Fake<fn::func_8027F9F0> effect;
        Fake<fn::func_802AAE8C> knock;
        Fake<fn::func_802AE0CC> pieces;
        Remove remove;
        Harness g;
        setup(g);
        put_s16(g, O + 0x74, 1);
        g.rdram.write_words(parent + 0x1B0, {static_cast<uint32_t>(flag)});
        g.rdram.write_f32(O + 0xA0, 7.0f);
        g.rdram.write_f32(O + 0xA4, 8.0f);
        g.rdram.write_f32(O + 0xA8, 9.0f);
        g.call(func_80301180, {object_pool});
        EXPECT_EQ(g.rdram.half(O + 0x74), flag ? 0u : 1u);
        // The log is shared by all fakes, so 0 also rules out stray calls when the flag is clear.
        // Five covers one call for each of the five routines, and the size has to be confirmed
        // before entry 4 is read.
        ASSERT_EQ(call_log().size(), flag ? 5u : 0u);
        if (flag) {
            EXPECT_EQ(burst.calls()[0].a[0], 0x300F0081u);
            EXPECT_EQ(effect.calls()[0].a, (std::array<uint32_t, 4>{1, f32_to_bits(7.0f), f32_to_bits(8.0f), f32_to_bits(9.0f)}));
            EXPECT_EQ(knock.calls()[0].a[0], 0u);
            EXPECT_EQ(knock.calls()[0].a[1], 127u);
            EXPECT_EQ(knock.calls()[0].a[2], f32_to_bits(200.0f));
            EXPECT_EQ(pieces.calls()[0].a, (std::array<uint32_t, 4>{30, 138, f32_to_bits(3.0f), 4}));
            // Removal has to come last, after the effects that use the object's position.
            EXPECT_EQ(call_log()[4].callee, fn::func_802A0568);
        }
    }
}

TEST(Group14_180, LaunchSetUp) {
    Fake<fn::func_802CA1E0> sound;
    Harness h;
    setup(h);
    // Both speeds start nonzero so that the zeros expected below must come from the routine. The
    // value for 0x104 is read from the planted constant.
    h.rdram.write_f32(O + 0xB0, 4.0f);
    h.rdram.write_f32(O + 0xB8, 9.0f);
    h.rdram.write_f32(0x80338AC8, 0.125f);
    h.call(func_803020E4, {object_pool});
    ASSERT_EQ(sound.calls().size(), 1u);
    EXPECT_EQ(sound.calls()[0].a[0], 0x50706081u);
    EXPECT_EQ(h.rdram.word(O + 0x14C), 3u);
    EXPECT_EQ(h.rdram.f32(O + 0xB0), 0.0f);
    EXPECT_EQ(h.rdram.f32(O + 0xB8), 0.0f);
    EXPECT_EQ(h.rdram.f32(O + 0x104), 0.125f);
}

TEST(Group14_180, RingMember) {
    struct Case {
        int32_t index, linked_action;
        float linked_scale;
        uint32_t frame;
        float want_s;
    };
    // Ring scale constant 0.5.
    const Case cases[] = {{1, 1, 2.0f, 0, 1.0f}, {5, 1, 6.0f, 1, 2.0f}, {4, 1, 6.0f, 1, 3.0f}, {2, 2, 2.0f, 0, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.index << " " << c.linked_scale);
        Remove remove;
        Fake<fn::func_8029F430> scale;
        Harness h;
        setup(h);
        put_s16(h, O + 0x74, 1);
        h.rdram.write_f32(0x80338B18, 0.5f);
        h.rdram.write_f32(O + 0x30, 9.0f);
        action(h, parent, c.linked_action, 0);
        h.rdram.write_f32(parent + 0x2C, c.linked_scale);
        h.rdram.write_words(parent + 0xD4, {0x100});
        h.rdram.write_f32(parent + 0xF4, 1000.0f);
        h.rdram.write_f32(parent + 0xF8, 2000.0f);
        h.rdram.write_f32(parent + 0xA8, 3000.0f);
        h.rdram.write_words(O + 0x144, {static_cast<uint32_t>(c.index)});
        h.rdram.write_words(0x8032D5D4, {c.frame});
        // The height table holds one signed byte per index; reading 0xFC as unsigned would raise
        // the object by 252 instead of lowering it by 4.
        h.rdram.write(0x8033297C + c.index, {0xFC}); // -4
        // 13107 is a fifth of the 65536-step turn, and 0x100 is the linked object's own angle. The
        // cast wraps as the game's 16-bit angles do: index 5 gives 65535 + 256, which becomes 255.
        const uint16_t a = static_cast<uint16_t>(c.index * 13107 + 0x100);
        const uint16_t b = static_cast<uint16_t>(c.frame * 2048 + c.index * 0x4000);
        plant_sine(h, a, 0.5f);
        // The low four bits of the angle are dropped, giving 4096 float entries per turn. This
        // table address is for the cosine; plant_sine fills the sine entry.
        h.rdram.plant_table<float>(0x80387000 + 4 * (a >> 4), {0.75f});
        h.rdram.plant_table<float>(0x80387000 + 4 * (b >> 4), {0.25f});
        h.call(func_80303744, {object_pool});
        EXPECT_EQ(h.rdram.half(O + 0x74), c.linked_action == 2 ? 0u : 1u);
        ASSERT_EQ(scale.calls().size(), 1u);
        // The scale call gets the uncapped product, so index 5 passes 3 here although 2 is used
        // for its placement and stored at 0x30.
        EXPECT_EQ(scale.calls()[0].f12, 0.5f * c.linked_scale);
        EXPECT_EQ(h.rdram.f32(O + 0x30), c.index == 5 && c.want_s == 2.0f && 0.5f * c.linked_scale > 2.0f ? 2.0f : 9.0f);
        const float s = c.want_s;
        const float cc = s * (0.25f * 2.0f);
        const float r = s * 25.0f;
        // For the first row s is 1, the wobble cc is 0.5 and the radius r is 25, so x = 0.5 +
        // (1000 + 12.5) = 1013, y = 0.5 + 2000 - 4 = 1996.5 and z = 0.5 + (3000 + 18.75) =
        // 3019.25.
        EXPECT_EQ(h.rdram.f32(O + 0xA0), cc + (1000.0f + r * 0.5f));
        EXPECT_EQ(h.rdram.f32(O + 0xA4), cc + 2000.0f + s * -4.0f);
        EXPECT_EQ(h.rdram.f32(O + 0xA8), cc + (3000.0f + r * 0.75f));
        EXPECT_EQ(h.rdram.word(O + 0xD4), 0x100u);
    }
}

TEST(Group14_180, RingMemberKeepsItsOrderOfOperations) {
    // x = c + (L.x + r sin a), y = (c + L.y) + s t, z = c + (L.z + r cos a): the other
    // groupings give 0x42FE0FE1, 0x3FBE3AB1 and 0xC278B1CD.
    Remove remove;
    Fake<fn::func_8029F430> scale;
    Harness h;
    setup(h);
    put_s16(h, O + 0x74, 1);
    // The round numbers in the previous test add up exactly in any order. These decimals force
    // rounding, so regrouping a sum changes the last bit of the result.
    h.rdram.write_f32(0x80338B18, 0.53f);
    action(h, parent, 1, 0);
    h.rdram.write_f32(parent + 0x2C, 1.47f);
    h.rdram.write_words(parent + 0xD4, {0x100});
    h.rdram.write_f32(parent + 0xF4, 142.8f);
    h.rdram.write_f32(parent + 0xF8, 4.4f);
    h.rdram.write_f32(parent + 0xA8, -76.4f);
    h.rdram.write_words(O + 0x144, {1});
    h.rdram.write_words(0x8032D5D4, {0});
    h.rdram.write(0x8033297C + 1, {0xFC}); // -4
    const uint16_t a = static_cast<uint16_t>(13107 + 0x100);
    plant_sine(h, a, -0.82f);
    h.rdram.plant_table<float>(0x80387000 + 4 * (a >> 4), {0.72f});
    h.rdram.plant_table<float>(0x80387000 + 4 * (0x4000 >> 4), {0.13f});
    h.call(func_80303744, {object_pool});
    // Compared as bits because the groupings differ by one unit in the last place, which a
    // tolerance would hide.
    EXPECT_EQ(f32_to_bits(h.rdram.f32(O + 0xA0)), 0x42FE0FE2u);
    EXPECT_EQ(f32_to_bits(h.rdram.f32(O + 0xA4)), 0x3FBE3AB2u);
    EXPECT_EQ(f32_to_bits(h.rdram.f32(O + 0xA8)), 0xC278B1CEu);
}

TEST(Group14_180, ProgressGate) {
    struct Case {
        int32_t parameter;
        uint8_t progress;
        bool removed, spawns;
    };
    // Parameter 1 stays while progress is 1 and is removed at 2, and parameter 2 is removed at
    // progress 0. Parameter 0 is not removed but spawns instead.
    for (const Case& c : {Case{1, 1, false, false}, Case{1, 2, true, false}, Case{2, 0, true, false}, Case{0, 0, false, true}}) {
        SCOPED_TRACE(::testing::Message() << c.parameter << " " << int(c.progress));
        Remove remove;
        Fake<fn::func_8029EFFC> spawn;
        Harness h;
        setup(h);
        put_s16(h, O + 0x74, 1);
        h.rdram.write_words(O + 0x144, {static_cast<uint32_t>(c.parameter)});
        h.rdram.write(0x8033B26D, {c.progress});
        h.call(func_80303984, {object_pool});
        EXPECT_EQ(h.rdram.half(O + 0x74), c.removed ? 0u : 1u);
        ASSERT_EQ(spawn.calls().size(), c.spawns ? 1u : 0u);
        if (c.spawns) {
            EXPECT_EQ(spawn.calls()[0].a, (std::array<uint32_t, 4>{1, 0, 0, 0}));
            // The stack arguments mix types: 2.0 goes as float bits, followed by the object's own
            // address and two integers.
            EXPECT_EQ(spawn.calls()[0].stack_words<4>(), (std::array<uint32_t, 4>{f32_to_bits(2.0f), O, 142, 0x13004988}));
        }
    }
}
