// Object behaviours at 0x80312A54-0x803145D4.
#include "unit16c_support.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using unit16c::Object;
using unit16c::w;
using unit16c::callees;

// func_80312A54 sets +0x30 to 1.5 and calls func_802FB938 whatever the state. States 0 and 1 add
// their own handler before that call, and state 2 adds none.
TEST(Group16_193, TheTallObjectRunsItsTwoStates) {
    for (int32_t state : {0, 1, 2}) {
        SCOPED_TRACE(state);
        Harness h;
        Object o(h, 2);
        o.s32(0x14C, state);
        Fake<fn::func_80312804> s0;
        Fake<fn::func_80312900> s1;
        Fake<fn::func_802FB938> interact;
        h.call(func_80312A54, {o.range()});
        EXPECT_EQ(o.f32(0x30), 1.5f);
        std::vector<fn::Id> expected;
        if (state == 0) {
            expected.push_back(fn::func_80312804);
        }
        if (state == 1) {
            expected.push_back(fn::func_80312900);
        }
        expected.push_back(fn::func_802FB938);
        EXPECT_EQ(callees(), expected);
        EXPECT_EQ(interact.calls()[0].a[0], 0x80332D28u);
        // The state is passed on as the second argument, so it has to arrive unchanged even where
        // no handler exists.
        EXPECT_EQ(interact.calls()[0].a[1], static_cast<uint32_t>(state));
    }
}

// The order matters: func_802FBAB4 and func_802A2320 run before the state handler, func_802FB938
// and func_802A2348 after it. State 3 is one past the table and must run the frame without a
// handler.
TEST(Group16_193, TheThreeStateObjectKeepsNearHome) {
    const fn::Id ids[] = {fn::func_80312B80, fn::func_80312D0C, fn::func_80312EA8};
    for (int32_t state : {0, 1, 2, 3}) {
        SCOPED_TRACE(state);
        Harness h;
        Object o(h, 2);
        o.s32(0x14C, state);
        Fake<fn::func_802FBAB4> home;
        Fake<fn::func_802A2320> collide;
        Fake<fn::func_80312B80> s0;
        Fake<fn::func_80312D0C> s1;
        Fake<fn::func_80312EA8> s2;
        Fake<fn::func_802FB938> interact;
        Fake<fn::func_802A2348> step;
        h.call(func_80313110, {o.range()});
        EXPECT_EQ(static_cast<uint32_t>(o.s32(0x1C4)), 0x5072C081u);
        std::vector<fn::Id> expected = {fn::func_802FBAB4, fn::func_802A2320};
        // Keeps the test itself from reading past the three entries of ids when the state is 3.
        if (state < 3) {
            expected.push_back(ids[state]);
        }
        expected.push_back(fn::func_802FB938);
        expected.push_back(fn::func_802A2348);
        EXPECT_EQ(callees(), expected);
        EXPECT_EQ(home.calls()[0].f12, 1000.0f);
        EXPECT_EQ(interact.calls()[0].a[0], 0x80332D38u);
        EXPECT_EQ(interact.calls()[0].a[1], static_cast<uint32_t>(state));
        // The step is negative here, where the hopper and the walker pass 78, so the sign is part
        // of what is checked.
        EXPECT_EQ(step.calls()[0].a[0], w(-78));
    }
}

namespace {

// Common start for the func_8031427C tests, with a second object as the player, found through the
// word at 0x80361158. The object's +0x160 holds the yaw to steer by, and its +0x104 the pitch.
struct Swimmer {
    Harness h;
    Object o{h, 2};
    Object player{h, 0, false};
    Swimmer(int32_t countdown, float distance) {
        h.rdram.write_words(0x80361158, {player.at});
        // The code reads both limits from memory, so they must be planted: 1500 is the distance
        // handed to func_802FBAB4, and 2000 the one beyond which the swimmer gives up.
        h.rdram.write_f32(0x80338D8C, 1500.0f);
        h.rdram.write_f32(0x80338D90, 2000.0f);
        o.s32(0x100, countdown);
        o.f32(0x15C, distance);
        o.s32(0x14C, 1);
        o.s32(0x160, 0x2000);
        o.s32(0x104, -0x800);
        o.s32(0xC4, 0x100);
        o.s32(0xC8, 0x2100);
        // The 7 is a marker that no phase writes, so finding it afterwards shows that the phase
        // left +0xF0 alone. The 3.0 in +0xF4 serves the same end.
        o.s32(0xF0, 7);
        o.f32(0xF4, 3.0f);
        o.s16(0x1AC, 0x1234);
        o.s16(0x1AE, 0x5678);
        o.f32(0xA0, 10.0f);
        o.f32(0xA4, -120.25f);
        o.f32(0xA8, 30.0f);
        player.s32(0xD4, 0x2000);
    }
};

struct SwimFakes {
    Fake<fn::func_802FBAB4> home;
    Fake<fn::func_802CA1E0> sound;
    // Returns the water height in f0, the register for float results, instead of v0.
    Fake<fn::func_80381BA0> water{[](uint8_t*, velkor_context* x) { set_f32(x, 0, -100.0f); }};
    Fake<fn::func_802FA1F8> launch;
    Fake<fn::func_8029E5EC> turn;
    Fake<fn::func_802FA660> tilt;
    Fake<fn::func_802A11A8> diff;
    Fake<fn::func_8037A9A8> angle;
    // Declared before the fake that reads it. The fake looks it up at call time, so a test may
    // change it after building the struct.
    uint32_t facing = 0;
    Fake<fn::func_802F9890> facing_test{[this](uint8_t*, velkor_context* x) { sub16::returns_v0(x, facing); }};
    Fake<fn::func_802FA544> approach;
};

} // namespace

// Just past the limit of 2000 the state drops to 0 and nothing but the home test runs. The
// countdown stays at 25, so the distance check has to come before the decrement.
TEST(Group16_193, TheSwimmerGivesUpFarFromThePlayer) {
    for (float distance : {2000.5f, 1e9f}) {
        Swimmer s(25, distance);
        SwimFakes f;
        s.h.call(func_8031427C, {s.o.range()});
        EXPECT_EQ(callees(), std::vector<fn::Id>{fn::func_802FBAB4});
        EXPECT_EQ(f.home.calls()[0].f12, 1500.0f);
        EXPECT_EQ(s.o.s32(0x14C), 0);
        EXPECT_EQ(s.o.s32(0x100), 25);
    }
}

// Follows the countdown in +0x100 through its phases, apart from the launch at 20, which has a
// test of its own. The distance is exactly 2000, which still counts as near enough.
TEST(Group16_193, TheDashRunsItsPhases) {
    struct Case {
        int32_t countdown;
        std::vector<fn::Id> calls;  // after the home test
        int32_t flag_after, state_after;
    };
    // The phase depends on the value after the decrement. 30, 22 and 16 become 29, 21 and 15 and
    // steer; 15 and 2 become 14 and 1 and set +0xF0 to 1; 1 becomes 0, plays the sound and ends
    // the state. A countdown already negative goes on falling and does nothing else.
    const std::vector<Case> cases = {
        {30, {fn::func_8029E5EC, fn::func_802FA660}, 7, 1},
        {22, {fn::func_8029E5EC, fn::func_802FA660}, 7, 1},
        {16, {fn::func_8029E5EC, fn::func_802FA660}, 7, 1},
        {15, {}, 1, 1},
        {2, {}, 1, 1},
        {1, {fn::func_802CA1E0}, 7, 0},
        {-5, {}, 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.countdown);
        Swimmer s(c.countdown, 2000.0f);
        SwimFakes f;
        s.h.call(func_8031427C, {s.o.range()});
        std::vector<fn::Id> expected = {fn::func_802FBAB4};
        expected.insert(expected.end(), c.calls.begin(), c.calls.end());
        EXPECT_EQ(callees(), expected);
        EXPECT_EQ(s.o.s32(0x100), c.countdown - 1);
        EXPECT_EQ(s.o.s32(0xF0), c.flag_after);
        EXPECT_EQ(s.o.s32(0x14C), c.state_after);
        if (c.countdown == 1) {
            EXPECT_EQ(f.sound.calls()[0].a[0], 0x50734081u);
        }
        // Steering first stores the targets as halfwords, yaw from +0x160 and pitch from +0x104,
        // then turns toward each at a rate of 400.
        if (!f.turn.calls().empty()) {
            EXPECT_EQ(s.o.s16(0x1AE), 0x2000);
            EXPECT_EQ(s.o.s16(0x1AC), -0x800);
            EXPECT_EQ(f.turn.calls()[0].a[0], 0x2000u);
            EXPECT_EQ(f.turn.calls()[0].a[1], 400u);
            ASSERT_EQ(f.tilt.calls().size(), 1u);
            EXPECT_EQ(f.tilt.calls()[0].a[0], w(-0x800));
            EXPECT_EQ(f.tilt.calls()[0].a[1], 400u);
        }
    }
}

// A countdown of 21 drops to 20, the one value that launches. The pitch comes from the depth below
// the water: the deeper the swimmer, the less is taken off +0x1AC.
TEST(Group16_193, TheDashLaunchesAtTwenty) {
    // water -100, y -120.25: k = trunc(20.25 * 20) = 405; 0x1234 - (10000 - 405) = -4939
    Swimmer s(21, 100.0f);
    SwimFakes f;
    s.h.call(func_8031427C, {s.o.range()});
    ASSERT_EQ(f.water.calls().size(), 1u);
    // The water height is asked for at the swimmer's own x and z, 10 and 30; y is not passed.
    EXPECT_EQ(f.water.calls()[0].f12, 10.0f);
    EXPECT_EQ(f.water.calls()[0].f14, 30.0f);
    EXPECT_EQ(s.o.s16(0x1AC), 0x1234 - (10000 - 405));
    EXPECT_EQ(s.o.s32(0xC4), 0x1234 - (10000 - 405));
    EXPECT_EQ(s.o.f32(0xF4), 40.0f);
    ASSERT_EQ(f.launch.calls().size(), 1u);
    // The launch gets the same 40 that was just stored in +0xF4, so the stored speed and the real
    // one agree.
    EXPECT_EQ(f.launch.calls()[0].f12, 40.0f);
    EXPECT_EQ(s.o.s32(0xF0), 0);
    EXPECT_EQ(s.o.s32(0x100), 20);
}

// Two edges at once: a product between -1 and 0, and a pitch that leaves the 16-bit range. -32512
// - 10000 is -42512, which wraps to 23024.
TEST(Group16_193, TheLaunchPitchWrapsInSixteenBits) {
    // y just above the water: (w - y) * 20 = -0.8 truncates to 0, not -1
    Swimmer s(21, 100.0f);
    s.o.s16(0x1AC, -0x7F00);
    s.o.f32(0xA4, -99.96f);
    SwimFakes f;
    s.h.call(func_8031427C, {s.o.range()});
    // Guards the test's own premise. If float rounding made the product zero or more, the case
    // would no longer show which way it is truncated.
    ASSERT_LT((-100.0f + 99.96f) * 20.0f, 0.0f);
    const int16_t expected = static_cast<int16_t>(-0x7F00 - 10000);
    EXPECT_EQ(s.o.s16(0x1AC), expected);
    // The full word must hold the wrapped value too, so it has to be copied after the cut to 16
    // bits and not from the wider sum.
    EXPECT_EQ(s.o.s32(0xC4), expected);
}

// With the countdown at 0 the swimmer picks a yaw target. If func_802A11A8 returns more than
// 0x2FFF, it takes +0x160 as it is; otherwise it goes to one side by 0x4000 less the angle.
TEST(Group16_193, TheIdleSwimmerLinesUpOnThePlayer) {
    struct Case {
        uint32_t behind;  // func_802A11A8's result
        int32_t yaw;      // +0xC8 (toward = 0x2000)
        int16_t angle;    // func_8037A9A8's result
        int16_t target;
    };
    // For angle 0x1000 the offset is 0x4000 - 0x1000 = 0x3000, added or taken away by the sign of
    // yaw less toward. Angle 0x5000 makes the offset -0x1000, and a difference of zero counts as
    // positive, so the target is 0x1000.
    const Case cases[] = {
        {0x3000, 0x2100, 0x1000, 0x2000},                               // behind it: straight along +0x160
        {0x2FFF, 0x2100, 0x1000, static_cast<int16_t>(0x2000 + 0x3000)},  // yaw - toward positive
        {0x0000, 0x1F00, 0x1000, static_cast<int16_t>(0x2000 - 0x3000)},  // negative: the other side
        {0x0000, 0x2000, 0x5000, static_cast<int16_t>(0x2000 - 0x1000)},
        {0x0000, 0xB000, 0x1000, static_cast<int16_t>(0x2000 - 0x3000)},  // yaw - toward = 0x9000: negative in 16 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.behind << " " << c.yaw << " " << c.angle);
        Swimmer s(0, 1234.5f);
        s.o.s32(0xC8, c.yaw);
        SwimFakes f;
        Fake<fn::func_802A11A8> diff{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.behind); }};
        // Widened through int32_t so that the register holds a sign-extended halfword, as a
        // function returning a 16-bit value would leave it.
        Fake<fn::func_8037A9A8> angle{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, static_cast<uint32_t>(static_cast<int32_t>(c.angle))); }};
        s.h.call(func_8031427C, {s.o.range()});
        ASSERT_EQ(diff.calls().size(), 1u);
        EXPECT_EQ(diff.calls()[0].a[0], 0x2000u);  // the player's facing yaw
        EXPECT_EQ(diff.calls()[0].a[1], 0x2000u);
        ASSERT_EQ(angle.calls().size(), c.behind > 0x2FFF ? 0u : 1u);
        if (!angle.calls().empty()) {
            EXPECT_EQ(angle.calls()[0].f12, 800.0f);
            // The second argument is the distance less 800: 1234.5 - 800 = 434.5.
            EXPECT_EQ(angle.calls()[0].f14, 434.5f);
        }
        EXPECT_EQ(s.o.s16(0x1AE), c.target);
        EXPECT_EQ(s.o.s16(0x1AC), -0x800);
        ASSERT_EQ(f.facing_test.calls().size(), 1u);
        EXPECT_EQ(f.facing_test.calls()[0].f12, 500.0f);
        EXPECT_EQ(f.facing_test.calls()[0].a[1], 3000u);
    }
}

// A dash needs a nonzero facing result and a pitch less than 3000 from its target on either side:
// 2999 off starts it, 3000 does not. The difference is taken in 16 bits, so 0x10000 - 0x800 counts
// as -0x800 and is exactly on target.
TEST(Group16_193, TheIdleSwimmerStartsADashWhenLinedUp) {
    struct Case {
        uint32_t facing;
        int32_t pitch;  // the pitch target is -0x800
        bool dashes;
    };
    const Case cases[] = {{1, -0x800, true}, {1, -0x800 + 2999, true}, {1, -0x800 + 3000, false}, {1, -0x800 - 2999, true},
                          {1, -0x800 - 3000, false},  {0, -0x800, false}, {1, 0x10000 - 0x800, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.facing << " " << c.pitch);
        Swimmer s(0, 100.0f);
        s.o.s32(0xC4, c.pitch);
        SwimFakes f;
        f.facing = c.facing;
        // More than 0x2FFF, so the target is the plain yaw and the side offset plays no part in
        // these cases.
        Fake<fn::func_802A11A8> diff{[](uint8_t*, velkor_context* x) { sub16::returns_v0(x, 0x4000); }};
        s.h.call(func_8031427C, {s.o.range()});
        // A start sets the countdown to 30, the speed to 0 and the flag to 1, so the next frame
        // enters the dash phases. Without one, +0xF4 goes to func_802FA544 with 20 and 0.5, and
        // the other two keep their values.
        EXPECT_EQ(s.o.s32(0x100), c.dashes ? 30 : 0);
        EXPECT_EQ(s.o.f32(0xF4), c.dashes ? 0.0f : 3.0f);
        EXPECT_EQ(s.o.s32(0xF0), c.dashes ? 1 : 7);
        ASSERT_EQ(f.approach.calls().size(), c.dashes ? 0u : 1u);
        if (!c.dashes) {
            EXPECT_EQ(f.approach.calls()[0].a[0], s.o.at + 0xF4);
            EXPECT_EQ(f.approach.calls()[0].a[1], f32_to_bits(20.0f));
            EXPECT_EQ(f.approach.calls()[0].a[2], f32_to_bits(0.5f));
        }
    }
}

TEST(Group16_193, TheSwimmerUsesTheDistanceAndYawTheHomeKeeperLeaves) {
    // far from home, the keeper replaces +0x160 by the yaw home and +0x15C by its constant
    struct Case {
        float distance, kept_distance;
        bool gives_up;
    };
    // Each case has the two distances on opposite sides of 2000, and the outcome must follow the
    // second. Reading +0x15C before the call to func_802FBAB4 would turn both results around.
    for (const Case& c : {Case{100.0f, 9000.0f, true}, Case{5000.0f, 100.0f, false}}) {
        SCOPED_TRACE(c.distance);
        Swimmer s(0, c.distance);
        SwimFakes f;
        Fake<fn::func_802FBAB4> keeper{[&](uint8_t* r, velkor_context*) {
            swc1(r, s.o.at + 0x15C, c.kept_distance);
            sw(r, s.o.at + 0x160, 0x6000);
        }};
        Fake<fn::func_802A11A8> diff{[](uint8_t*, velkor_context* x) { sub16::returns_v0(x, 0x3000); }};
        s.h.call(func_8031427C, {s.o.range()});
        EXPECT_EQ(s.o.s32(0x14C), c.gives_up ? 0 : 1);
        if (!c.gives_up) {
            ASSERT_EQ(diff.calls().size(), 1u);
            // The yaw seeded in +0x160 was 0x2000, so 0x6000 here, and in the target below, can
            // only have been read after the keeper ran.
            EXPECT_EQ(diff.calls()[0].a[1], 0x6000u);
            EXPECT_EQ(s.o.s16(0x1AE), 0x6000);
        }
    }
}
