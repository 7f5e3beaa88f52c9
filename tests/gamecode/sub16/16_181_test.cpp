// Object kinds at 0x802F04A0-0x802F21E0: fragment bursts, rolling balls and rolling pick-ups.
#include "unit16c_support.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using unit16c::Object;
using unit16c::w;
using unit16c::callees;

// Runs the spawner once with its random source, yaw source and child allocator faked, then checks
// that each child's fields came from the right draws in the right order. The spawner must also end
// with its halfword at 0x74 cleared.
TEST(Group16_181, TheBurstThrowsThirtyFragments) {
    Harness h;
    Object o(h, 2);
    const int16_t active = o.s16(0x74);
    std::vector<float> r;
    // Three values per fragment. 37 and 100 share no factor, so these ninety values are all
    // different (0.00, 0.37, 0.74, 0.11, ...), and a draw that lands in the wrong field changes
    // the number found there.
    for (int i = 0; i < 90; ++i) r.push_back(static_cast<float>((i * 37) % 100) / 100.0f);
    size_t next = 0;
    Fake<fn::func_80383CB4> random{[&](uint8_t*, velkor_context* x) {
        // A ninety-first draw fails here and leaves the lambda before it can index past the end of
        // r.
        ASSERT_LT(next, r.size());
        set_f32(x, 0, r[next++]);
    }};
    uint32_t yaws = 0;
    std::vector<size_t> drawn_before_yaw; // the yaw is each fragment's third draw, after its two speeds
    Fake<fn::func_80383BB0> yaw{[&](uint8_t*, velkor_context* x) {
        drawn_before_yaw.push_back(next);
        // Each yaw is different, so a child's yaw tells which call made it. The seventeenth is
        // 0xF000 + 0x1000 = 0x10000, so the word at 0xC8 must hold the full result and not a
        // 16-bit cut.
        sub16::returns_v0(x, 0xF000 + 0x100 * yaws++);
    }};
    std::vector<uint32_t> children;
    Fake<fn::func_8029EDCC> spawn2{[&](uint8_t*, velkor_context* x) {
        // Children sit 0x260 bytes apart from 0x80200000, which matches the second range given to
        // the call below.
        children.push_back(0x80200000 + 0x260 * static_cast<uint32_t>(children.size()));
        sub16::returns_v0(x, children.back());
    }};
    Fake<fn::func_802AAE8C> effect;
    h.call(func_802F04A0, {o.range(), {0x80200000, 0x260 * 30}});
    ASSERT_EQ(effect.calls().size(), 1u);
    EXPECT_EQ(effect.calls()[0].a[0], 0u);
    EXPECT_EQ(effect.calls()[0].a[1], 0u);
    EXPECT_EQ(effect.calls()[0].a[2], f32_to_bits(690.0f));
    ASSERT_EQ(spawn2.calls().size(), 30u);
    EXPECT_EQ(next, 90u);
    for (uint32_t i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(spawn2.calls()[i].a[0], o.at);
        EXPECT_EQ(spawn2.calls()[i].a[1], 138u);
        EXPECT_EQ(spawn2.calls()[i].a[2], 0x13003BECu);
        const uint32_t c = children[i];
        // For fragment 1 the draws are 0.11, 0.48 and 0.85, which give 85.5 at 0xB8, 58.4 at 0xB0
        // and 6.7 at 0xE4. With draws from 0 up to 1, the two speeds span 80 to 130 and 20 to 100.
        EXPECT_EQ(h.rdram.f32(c + 0xB8), r[3 * i] * 50.0f + 80.0f);
        EXPECT_EQ(h.rdram.f32(c + 0xB0), r[3 * i + 1] * 80.0f + 20.0f);
        EXPECT_EQ(h.rdram.word(c + 0xC8), 0xF000u + 0x100u * i);
        EXPECT_EQ(drawn_before_yaw.at(i), 3u * i + 2u);
        EXPECT_EQ(h.rdram.f32(c + 0xF4), 3.0f);
        EXPECT_EQ(h.rdram.f32(c + 0xE4), r[3 * i + 2] * 2.0f + 5.0f);
    }
    EXPECT_EQ(o.s16(0x74), 0);
    // Guards the line above: had the halfword started at zero, finding zero after the call would
    // prove nothing.
    EXPECT_NE(active, 0);
}

// The row with 61 frames expects the fragment to stay active, so the end is tested by equality
// with 60 and not by "60 or more". A fragment whose counter skipped 60 would live on.
TEST(Group16_181, AFragmentLivesSixtyFrames) {
    for (int32_t frames : {0, 59, 60, 61}) {
        SCOPED_TRACE(frames);
        Harness h;
        Object o(h, 2);
        o.s32(0x154, frames);
        // Near the top of the signed range, so that adding 4096 gives 0x80000800. The angle has to
        // wrap, and the check compares it as unsigned to avoid signed overflow in the test itself.
        o.s32(0xD0, 0x7FFFF800);
        o.s32(0xD4, -100);
        const int16_t active = o.s16(0x74);
        Fake<fn::func_802E4E90> step;
        h.call(func_802F0714, {o.range()});
        EXPECT_EQ(step.calls().size(), 1u);
        EXPECT_EQ(static_cast<uint32_t>(o.s32(0xD0)), 0x7FFFF800u + 4096u);
        EXPECT_EQ(o.s32(0xD4), 3996);
        EXPECT_EQ(o.s16(0x74), frames == 60 ? 0 : active);
    }
}

TEST(Group16_181, ARandomStartingFrame) {
    // The frame is the draw times 28, cut to a whole number: 0.5 gives 14 and 0.999 gives 27.97,
    // so 27. The last two rows sit on either side of 1/28: 0.0357 gives 0.9996 and stays at 0,
    // while 0.0358 gives 1.0024 and becomes 1.
    for (auto [r, frame] : std::vector<std::pair<float, int16_t>>{{0.0f, 0}, {0.5f, 14}, {0.999f, 27}, {0.0357f, 0}, {0.0358f, 1}}) {
        SCOPED_TRACE(r);
        Harness h;
        Object o(h, 2);
        Fake<fn::func_80383CB4> random{[r = r](uint8_t*, velkor_context* x) { set_f32(x, 0, r); }};
        h.call(func_802F084C, {o.range()});
        EXPECT_EQ(o.s16(0x40), frame);
    }
}

namespace {

// Rig for the goal ball: a current object plus a second one it points to. The harness is declared
// first because both objects are built from it, and members are constructed in declaration order.
struct Goal {
    Harness h;
    Object o{h, 2};
    Object parent{h, 3, false};
    Goal(float speed, int32_t frames) {
        // The code reads its speed limit and the two coordinates it aims at from memory, so they
        // must be planted before the call. The expected values in the test below are worked out
        // from these three numbers.
        h.rdram.write_f64(0x803386D8, 65.0);
        h.rdram.write_f32(0x803386E0, 500.0f);
        h.rdram.write_f32(0x803386E4, -600.0f);
        // The ball reaches its parent through the address at 0x68, and a launch writes the
        // parent's state and speed through it.
        o.s32(0x68, static_cast<int32_t>(parent.at));
        o.f32(0xB8, speed);
        o.s32(0xC8, 0x1111);
        o.s32(0xF8, 0x2345);
        o.s32(0x154, frames);
        o.s32(0x14C, 1);
        o.f32(0xA0, -4000.0f);
        o.f32(0xA8, 1800.0f);
        // A state and speed that the launch does not write, so a parent left alone can be told
        // from one that was launched.
        parent.s32(0x14C, 7);
        parent.f32(0xB0, 1.0f);
    }
};

} // namespace

TEST(Group16_181, TheGoalBallRollsAndIsLaunchedAtTheFixedPoint) {
    struct Case {
        float speed;
        uint32_t near;
        int32_t frames;
    };
    // The rows bracket both limits: speeds 65.0 and 65.5 around the cap, and frames 199, 200 and
    // 201 around the end of life. The last row is near the fixed point just after frame 200, so it
    // launches without respawning.
    const Case cases[] = {{65.0f, 0, 10}, {65.5f, 0, 10}, {30.0f, 1, 10}, {30.0f, 0, 199}, {30.0f, 0, 200}, {30.0f, 1, 201}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.speed << " " << c.near << " " << c.frames);
        Goal g(c.speed, c.frames);
        const int16_t active = g.o.s16(0x74);
        // the step moves the ball by (+25, -50): the launch aims from the moved position
        Fake<fn::func_802E5114> step{[&](uint8_t* r, velkor_context* x) {
            swc1(r, g.o.at + 0xA0, lwc1(r, g.o.at + 0xA0) + 25.0f);
            swc1(r, g.o.at + 0xA8, lwc1(r, g.o.at + 0xA8) - 50.0f);
            sub16::returns_v0(x, 1);
        }};
        Fake<fn::func_8029E530> turn{[](uint8_t*, velkor_context* x) { sub16::returns_v0(x, 0x1511); }};
        Fake<fn::func_802E52B8> within{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.near); }};
        Fake<fn::func_802AAE8C> effect;
        // The angle comes back sign-extended, so the stored yaw must read as -0x4000. It also
        // differs from the 0x1511 of the turn, which shows that the launch yaw replaces the turned
        // one.
        Fake<fn::func_8037A9A8> angle{[](uint8_t*, velkor_context* x) { sub16::returns_v0(x, 0xFFFFC000); }};
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802EAF84> respawner;
        g.h.call(func_802F0DF0, {g.o.range(), g.parent.range()});
        EXPECT_EQ(step.calls().size(), 1u);
        ASSERT_EQ(turn.calls().size(), 1u);
        EXPECT_EQ(turn.calls()[0].a[0], 0x1111u);
        EXPECT_EQ(turn.calls()[0].a[1], 0x2345u);
        EXPECT_EQ(turn.calls()[0].a[2], 1024u);
        ASSERT_EQ(within.calls().size(), 1u);
        // The first four arguments travel in registers, so the distance of 300 arrives as the
        // fifth, in the first stack slot.
        EXPECT_EQ(within.calls()[0].a, (std::array<uint32_t, 4>{g.o.at, f32_to_bits(-4230.0f), f32_to_bits(-1344.0f), f32_to_bits(1813.0f)}));
        EXPECT_EQ(within.calls()[0].stack[0], 300u);
        ASSERT_EQ(effect.calls().size(), c.near);
        ASSERT_EQ(angle.calls().size(), c.near);
        ASSERT_EQ(sound.calls().size(), c.near);
        if (c.near != 0) {
            EXPECT_EQ(effect.calls()[0].a[2], f32_to_bits(70.0f));
            // The step has moved the ball to x -3975 and z 1750. The first angle argument is the z
            // difference, 500 - 1750 = -1250, and the second is the x difference, -600 + 3975 =
            // 3375. Aiming from the unmoved position would give -1300 and 3400.
            EXPECT_EQ(angle.calls()[0].f12, 500.0f - 1750.0f);
            EXPECT_EQ(angle.calls()[0].f14, -600.0f + 3975.0f);
            EXPECT_EQ(g.o.s32(0xC8), -0x4000);
            EXPECT_EQ(g.o.f32(0xB0), 80.0f);
            EXPECT_EQ(g.o.f32(0xB8), 15.0f);
            EXPECT_EQ(g.o.s32(0x14C), 3);
            EXPECT_EQ(g.parent.s32(0x14C), 2);
            EXPECT_EQ(g.parent.f32(0xB0), 100.0f);
            EXPECT_EQ(sound.calls()[0].a[0], 0x5064C081u);
        } else {
            EXPECT_EQ(g.o.s32(0xC8), 0x1511);
            // Passing the limit sets the speed to 70, above the limit itself: 65.5 becomes 70,
            // while exactly 65 is kept.
            EXPECT_EQ(g.o.f32(0xB8), c.speed > 65.0f ? 70.0f : c.speed);
            EXPECT_EQ(g.o.s32(0x14C), 1);
            EXPECT_EQ(g.parent.s32(0x14C), 7);
        }
        // The replacement is requested on frame 200 alone, the same frame on which the ball is
        // switched off, so one ball leaves one respawner.
        ASSERT_EQ(respawner.calls().size(), c.frames == 200 ? 1u : 0u);
        if (c.frames == 200) {
            EXPECT_EQ(respawner.calls()[0].a[0], 210u);
            EXPECT_EQ(respawner.calls()[0].a[1], 0x13003CE4u);
            EXPECT_EQ(respawner.calls()[0].a[2], 3000u);
        }
        EXPECT_EQ(g.o.s16(0x74), c.frames == 200 ? 0 : active);
    }
}

// State 0 only sets the speed and moves on to state 1, so rolling starts a frame later. State 2
// neither steps nor rolls, yet scale, offset and interactions are still handled in all three
// states.
TEST(Group16_181, TheRollingBallStartsThenRolls) {
    for (int32_t state : {0, 1, 2}) {
        SCOPED_TRACE(state);
        Harness h;
        Object o(h, 2);
        o.s32(0x14C, state);
        o.f32(0xB8, 3.0f);
        Fake<fn::func_8029F430> scale;
        Fake<fn::func_802F162C> step;
        Fake<fn::func_802F0BD4> roll;
        Fake<fn::func_802CA190> sound;
        Fake<fn::func_802F0B7C> interactions;
        h.call(func_802F1714, {o.range()});
        ASSERT_EQ(scale.calls().size(), 1u);
        EXPECT_EQ(scale.calls()[0].f12, 1.5f);
        EXPECT_EQ(o.f32(0xDC), 270.0f);
        EXPECT_EQ(o.s32(0x14C), state == 0 ? 1 : state);
        EXPECT_EQ(o.f32(0xB8), state == 0 ? 40.0f : 3.0f);
        EXPECT_EQ(step.calls().size(), state == 1 ? 1u : 0u);
        ASSERT_EQ(roll.calls().size(), state == 1 ? 1u : 0u);
        if (state == 1) {
            EXPECT_EQ(roll.calls()[0].f12, 1.5f);
            ASSERT_EQ(sound.calls().size(), 1u);
            EXPECT_EQ(sound.calls()[0].a[0], 0x400A0001u);
        }
        EXPECT_EQ(interactions.calls().size(), 1u);
        // Interactions must come last, after the step has moved the ball.
        EXPECT_EQ(callees().back(), fn::func_802F0B7C);
    }
}

TEST(Group16_181, TheFirstPickUpRollsAndSquashesOnLanding) {
    struct Case {
        uint32_t flags;
        float vy;
        int32_t squash;
        int32_t squash_after;
        float vy_after;
        bool floor, squashes;
    };
    // Only flag bit 0 counts as floor contact: 0x9 has it and 0x6 does not. Contact with a
    // vertical speed other than zero, up or down, clears that speed and restarts the squash at 1,
    // even from 2. Contact at zero speed still makes the floor call but starts no squash.
    const Case cases[] = {
        {0x1, 3.0f, 0, 1, 0.0f, true, true},
        {0x9, -0.5f, 2, 1, 0.0f, true, true},
        {0x1, 0.0f, 0, 0, 0.0f, true, false},
        {0x1, 0.0f, 1, 1, 0.0f, true, true},   // a squash under way goes on
        {0x0, 3.0f, 0, 0, 3.0f, false, false},
        {0x6, 3.0f, 1, 1, 3.0f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.flags << " " << c.vy << " " << c.squash);
        Harness h;
        Object o(h, 2);
        // The face angle advances by 128 times the forward speed: 2.5 * 128 = 320, so 1000 becomes
        // 1320.
        o.f32(0xB8, 2.5f);
        o.s32(0xD4, 1000);
        o.f32(0xB0, c.vy);
        o.s32(0xF4, c.squash);
        Fake<fn::func_802E4E90> step{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.flags); }};
        Fake<fn::func_802F1A10> floor;
        Fake<fn::func_802F1DC0> squash;
        h.call(func_802F1E5C, {o.range()});
        EXPECT_EQ(o.s32(0xD4), 1320);
        EXPECT_EQ(step.calls().size(), 1u);
        EXPECT_EQ(floor.calls().size(), c.floor ? 1u : 0u);
        EXPECT_EQ(o.s32(0xF4), c.squash_after);
        EXPECT_EQ(o.f32(0xB0), c.vy_after);
        EXPECT_EQ(squash.calls().size(), c.squashes ? 1u : 0u);
    }
}

TEST(Group16_181, TheRollingFaceYawTruncates) {
    Harness h;
    Object o(h, 2);
    // A small negative speed separates the two roundings: cutting toward zero gives -1, while
    // rounding down would give -2.
    o.f32(0xB8, -0.01f);
    o.s32(0xD4, 0);
    o.s32(0xF4, 0);
    Fake<fn::func_802E4E90> step{[](uint8_t*, velkor_context* x) { sub16::returns_v0(x, 0); }};
    h.call(func_802F1E5C, {o.range()});
    EXPECT_EQ(o.s32(0xD4), -1);  // -1.28 toward zero
}

TEST(Group16_181, TheRollingPickUpsShareTheirFrame) {
    struct Case {
        bool first;
        int32_t state, frames;
    };
    // For the second row the full order is step, sink, solid, blink, pick. State 12 shows that any
    // state but 0 tested here takes the sinking path, and 20 against 21 frames shows that the
    // object turns solid only after frame 20.
    const Case cases[] = {{true, 0, 20}, {true, 3, 21}, {false, 0, 21}, {false, 12, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << " " << c.state << " " << c.frames);
        Harness h;
        Object o(h, 2);
        o.s32(0x14C, c.state);
        o.s32(0x154, c.frames);
        Fake<fn::func_802F1E5C> roll1;
        Fake<fn::func_802F2030> roll2;
        Fake<fn::func_802E4E90> step;
        Fake<fn::func_802F1BB8> sink;
        Fake<fn::func_802A05D4> solid;
        Fake<fn::func_802F19C8> blink;
        Fake<fn::func_802F1954> pick;
        h.call(c.first ? func_802F1F3C : func_802F20AC);
        std::vector<fn::Id> expected;
        if (c.state == 0) {
            expected.push_back(c.first ? fn::func_802F1E5C : fn::func_802F2030);
        } else {
            expected.push_back(fn::func_802E4E90);
            expected.push_back(fn::func_802F1BB8);
        }
        if (c.frames > 20) expected.push_back(fn::func_802A05D4);
        // The two kinds share the frame except for this order: the first blinks before the pick-up
        // test, the second after it.
        if (c.first) {
            expected.push_back(fn::func_802F19C8);
            expected.push_back(fn::func_802F1954);
        } else {
            expected.push_back(fn::func_802F1954);
            expected.push_back(fn::func_802F19C8);
        }
        EXPECT_EQ(callees(), expected);
    }
}

TEST(Group16_181, TheMarkerRecordsItsPlace) {
    Harness h;
    Object o(h, 2);
    h.rdram.write_f32(0x80338800, 4.5f);
    h.rdram.write_f32(0x80338804, 0.75f);
    h.rdram.write_f32(0x80338808, -2.0f);
    // Fractions chosen to show that coordinates are cut toward zero: -12.7 is saved as -12 and
    // -0.5 as 0, where rounding down would give -13 and -1.
    o.f32(0xA0, -12.7f);
    o.f32(0xA4, 300.9f);
    o.f32(0xA8, -0.5f);
    Fake<fn::func_8027A418> save;
    h.call(func_802F2140, {o.range()});
    EXPECT_EQ(o.f32(0xE4), 4.5f);
    EXPECT_EQ(o.f32(0x170), 0.75f);
    EXPECT_EQ(o.f32(0x174), -2.0f);
    EXPECT_EQ(o.s32(0x17C), 255);
    ASSERT_EQ(save.calls().size(), 1u);
    EXPECT_EQ(save.calls()[0].a[0], w(-12));
    EXPECT_EQ(save.calls()[0].a[1], 300u);
    EXPECT_EQ(save.calls()[0].a[2], 0u);
}

TEST(Group16_181, TheCollectedMarkerSetsTheCourseFlag) {
    struct Case {
        int16_t course;
        uint32_t bits;
    };
    // Only 10 and 12 have bits of their own; 8 and the rest share 0x20000. The -10 row makes sure
    // the sign is kept when the number is compared.
    const Case cases[] = {{8, 0x20000}, {10, 0x80000}, {12, 0x40000}, {11, 0x20000}, {0, 0x20000}, {-10, 0x20000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.course);
        Harness h;
        // The halfword is stored high byte first, so -10 goes in as 0xFF, 0xF6.
        h.rdram.write({0x8033BAC6}, {static_cast<uint8_t>(static_cast<uint16_t>(c.course) >> 8), static_cast<uint8_t>(c.course)});
        Fake<fn::func_8027A0F4> clear;
        Fake<fn::func_8027A0A8> set;
        h.call(func_802F21E0);
        ASSERT_EQ(clear.calls().size(), 1u);
        EXPECT_EQ(clear.calls()[0].a[0], 0x10000u);
        ASSERT_EQ(set.calls().size(), 1u);
        EXPECT_EQ(set.calls()[0].a[0], c.bits);
        // The old flag must be cleared before the new one is set, so the list is compared in order
        // and not just counted.
        EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_8027A0F4, fn::func_8027A0A8}));
    }
}
