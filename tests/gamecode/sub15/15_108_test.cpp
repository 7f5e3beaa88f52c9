// Action routines of the standing action group and their movement routines.
#include "game_test_kit.h"
#include "sub15_kit.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

// The routines take this address in a0 and hand it on: expect_steps demands that each logged call
// got r as its first argument. The tests plant obj at r + 0x88, and the routines reach the object
// through that word.
constexpr uint32_t r = 0x80300000;
constexpr uint32_t obj = 0x80310000;

// What one call of a routine did: the callee, and a1 / a2 where they matter.
struct Step {
    // In a1, 0 means "not compared", so a callee that must get 0 there needs a check of its own.
    // In a2, 0 is skipped as well, except for the three action changes listed in expect_steps,
    // where it demands 0.
    fn::Id callee;
    uint32_t a1 = 0;
    uint32_t a2 = 0;
};

// All callees of the standing routines, faked: action changes give v0 = 1, the end-of-animation
// tests give `anim_end`.
struct StandingFakes {
    // The two end-of-animation fakes read this through `this` when they are called, so a test may
    // set it after building the struct. The captured pointer also means that the struct must stay
    // where it was built and must not be copied or moved.
    uint32_t anim_end = 0;
    // The result 1 differs from the 0 a routine gives when it stays in its action, so v0 shows
    // whether the routine passed on what the change returned.
    Fake<fn::func_80252CF4> set_action{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); }};
    Fake<fn::func_80253178> set_action_releasing{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); }};
    Fake<fn::func_80253218> choose{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); }};
    Fake<fn::func_80253300> by_input{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); }};
    Fake<fn::func_802530A0> jump{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); }};
    Fake<fn::func_80255A34> stand;
    Fake<fn::func_802509B8> animation;
    Fake<fn::func_80262BC4> animation_then;
    Fake<fn::func_8025097C> near_end{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, anim_end); }};
    Fake<fn::func_80250940> last{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, anim_end); }};
};

// Compares the shared call log with the wanted calls, in order and without gaps, so an extra, lost
// or swapped call fails. The size is asserted first because the loop indexes the log by the wanted
// steps. The log outlives a single case, so callers clear it before each run.
void expect_steps(const std::vector<Step>& want) {
    const auto& log = gvda::testing::call_log();
    ASSERT_EQ(log.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(log[i].callee, want[i].callee) << i;
        EXPECT_EQ(log[i].a[0], r) << i;
        if (want[i].a1 != 0) {
            EXPECT_EQ(log[i].a[1], want[i].a1) << i;
        }
        // func_80253218 and func_80253300 also return 1 but are not in this list: for them just
        // the callee and a0 are compared, unless the step names arguments.
        const bool changes_action = want[i].callee == fn::func_80252CF4 || want[i].callee == fn::func_80253178 ||
                                    want[i].callee == fn::func_802530A0;
        if (want[i].a2 != 0 || changes_action) {
            EXPECT_EQ(log[i].a[2], want[i].a2) << i; // an action's argument is 0 unless given
        }
    }
}

} // namespace

// Each routine tests its input bits in a fixed order and leaves at the first hit. The rows for one
// routine drop the winning bit step by step, and the last ones show the frame without a hit, in
// which the stand, animation and end-of-animation calls follow.
TEST(Group15_108, InputPriorityRoutines) {
    using F = fn::Id;
    const F act = fn::func_80252CF4, rel = fn::func_80253178, stand = fn::func_80255A34, anim = fn::func_802509B8;
    struct Case {
        velkor_func_t* routine;
        uint16_t input;
        // Stored at obj + 0x134. Just func_802630F8 has rows with a value here: 0x08 wins over
        // input 0x0400, while 0xF7, which is all the other bits of the low byte, lets the input
        // decide.
        uint32_t contact;
        uint32_t anim_end;
        std::vector<Step> steps;
        uint32_t v0;
    };
    // An example of the order, for func_80261AD0: 0x200D holds 0x2000, 0x0008, 0x0004 and 0x0001
    // and enters 0x0100088C. Without 0x0004 (0x2009) it is 0x50, without 0x0008 (0x2001) it is
    // 0x447, and with 0x2000 alone it is 0x80000589. The choice between func_80252CF4 and
    // func_80253178 is part of each row and differs between routines for the same action.
    const std::vector<Case> cases = {
        {func_80261AD0, 0xFFFF, 0, 0, {{rel, 0x20226}}, 1},
        {func_80261AD0, 0x200D, 0, 0, {{rel, 0x0100088C}}, 1},
        {func_80261AD0, 0x2009, 0, 0, {{rel, 0x50}}, 1},
        {func_80261AD0, 0x2001, 0, 0, {{act, 0x447}}, 1},
        {func_80261AD0, 0x2000, 0, 0, {{act, 0x80000589}}, 1},
        {func_80261AD0, 0x0002, 0, 0, {{stand}, {anim, 125}}, 0},
        {func_80261BF8, 0x0401, 0, 0, {{act, 0x20226}}, 1},
        {func_80261BF8, 0x2018, 0, 0, {{fn::func_80253218}}, 1},
        {func_80261BF8, 0x2010, 0, 0, {{act, 0x0C000227}}, 1},
        {func_80261BF8, 0x2000, 0, 0, {{act, 0x800380}}, 1},
        {func_80261BF8, 0x0000, 0, 0, {{anim, 126}, {stand}}, 0},
        {func_80262650, 0x0406, 0, 0, {{act, 0x20226}}, 1},
        {func_80262650, 0x000E, 0, 0, {{act, 0x0100088C}}, 1},
        {func_80262650, 0x000A, 0, 0, {{fn::func_802530A0, 0x01000883}}, 1},
        {func_80262650, 0x0008, 0, 0, {{act, 0x50}}, 1},
        {func_80262650, 0x0000, 0, 0, {{stand}, {anim, 150}, {fn::func_8025097C}}, 0},
        // the end of the animation changes the action: v0 is the change's result
        {func_80262650, 0x0000, 0, 1, {{stand}, {anim, 150}, {fn::func_8025097C}, {act, 0x0C400201}}, 1},
        {func_80262890, 0x0404, 0, 0, {{act, 0x20226}}, 1},
        {func_80262890, 0x000C, 0, 0, {{act, 0x0100088C}}, 1},
        {func_80262890, 0x0008, 0, 0, {{act, 0x50}}, 1},
        {func_80262890, 0x0001, 0, 0, {{stand}, {anim, 154}, {fn::func_8025097C}}, 0},
        {func_80262890, 0x0001, 0, 1, {{stand}, {anim, 154}, {fn::func_8025097C}, {act, 0x0C008220}}, 1},
        {func_802630F8, 0x0400, 0x08, 0, {{rel, 0x0C400201}}, 1},
        {func_802630F8, 0x0401, 0xF7, 0, {{rel, 0x20226}}, 1},
        {func_802630F8, 0x2004, 0, 0, {{fn::func_80253300}}, 1},
        {func_802630F8, 0x2000, 0, 0, {{act, 0x80000588}}, 1},
        {func_802630F8, 0x0000, 0, 0, {{fn::func_80262BC4, 64, 0x08000207}}, 0},
        {func_8026350C, 0x040C, 0, 0, {{rel, 0x20226}}, 1},
        {func_8026350C, 0x000C, 0, 0, {{act, 0x0100088C}}, 1},
        {func_8026350C, 0x0008, 0, 0, {{act, 0x840452}}, 1},
        {func_8026350C, 0x0001, 0, 0, {{fn::func_80262BC4, 58, 0x0C00023E}}, 0},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        gvda::testing::call_log().clear();
        StandingFakes fakes;
        fakes.anim_end = c.anim_end;
        Harness h;
        h.rdram.write_words(r + 0x88, {obj});
        h.rdram.write_words(obj + 0x134, {c.contact});
        // The helper takes a signed halfword. The cast keeps the bit pattern, so 0xFFFF is passed
        // as -1 and stored as all ones.
        half(h, r + 0x02, static_cast<int16_t>(c.input));
        h.sets({reg::v0}).args({r}).call(c.routine, {{r + 0x18, 2}});
        expect_steps(c.steps);
        EXPECT_EQ(h.v0(), c.v0);
        // func_8026350C sets this halfword to 1 in each of its rows, also when an input bit makes
        // it leave. The write must therefore come ahead of the exits or be repeated on them.
        if (c.routine == func_8026350C) {
            EXPECT_EQ(h.rdram.half(r + 0x18), 1u);
        }
    }
}

// The height at r + 0xC0 picks one of three ways through func_80261CEC, and func_802608B0 can end
// the middle and upper ones early.
TEST(Group15_108, FallEndWhileStanding) {
    struct Case {
        float height;
        uint32_t checked;
        std::vector<Step> steps;
        uint32_t v0;
    };
    // Both limits are tried on the value itself. Below 30 the action changes without the check;
    // 30.0 already runs it. A check that gives 1 ends the routine with that 1. If it gives 0, the
    // animation is 118 above 70 and 119 at exactly 70.0.
    const std::vector<Case> cases = {
        {29.9f, 0, {{fn::func_80252CF4, 0x0C400201}}, 1},
        {30.0f, 1, {{fn::func_802608B0}}, 1},
        {70.5f, 0, {{fn::func_802608B0}, {fn::func_802509B8, 118}, {fn::func_80255A34}}, 0},
        {70.0f, 0, {{fn::func_802608B0}, {fn::func_802509B8, 119}, {fn::func_80255A34}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        gvda::testing::call_log().clear();
        StandingFakes fakes;
        Fake<fn::func_802608B0> check([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.checked); });
        Harness h;
        h.rdram.write_f32(r + 0xC0, c.height);
        h.sets({reg::v0}).args({r}).call(func_80261CEC);
        expect_steps(c.steps);
        EXPECT_EQ(h.v0(), c.v0);
    }
}

// func_8026217C gets the animation in a1 and the follow-up action in a2. It plays the animation
// first and asks func_80250940 afterwards, so the action changes in the same call in which the
// animation ends.
TEST(Group15_108, AnimationThenAction) {
    for (const uint32_t end : {0u, 1u}) {
        gvda::testing::call_log().clear();
        StandingFakes fakes;
        fakes.anim_end = end;
        Harness h;
        h.args({r, 33, 0x0C400201}).call(func_8026217C);
        std::vector<Step> want = {{fn::func_80255A34}, {fn::func_802509B8, 33}, {fn::func_80250940}};
        if (end) {
            // The step leaves a2 at 0, which expect_steps enforces for an action change. The
            // routine received the action in a2, so it has to move it to a1 and clear a2 before
            // the call.
            want.push_back({fn::func_80252CF4, 0x0C400201});
        }
        expect_steps(want);
    }
}

// func_802633B4 takes 1024 off the rate at r + 0x34, not going below 0, and adds what is left to
// the accumulator at r + 0x3A. The accumulator is then added to the yaw the object holds, and goes
// into the facing when the routine leaves.
TEST(Group15_108, TurnOnTheSpotDecays) {
    struct Case {
        int16_t rate, accumulator;
        uint32_t last;
        int16_t rate_after, accumulator_after, object_yaw, facing;
        bool leaves;
    };
    // With rate 3000, 1976 is left, the accumulator becomes 256 + 1976 = 2232 and the object's yaw
    // 4096 + 2232 = 6328. Leaving needs both the last frame and a rate of exactly 0: the facing
    // then becomes 0x0200 + 0x0100 = 0x0300. A rate of -5 is neither changed nor added, and it
    // keeps the routine in its action even on the last frame.
    const Case cases[] = {
        {1000, 0x100, 0, 0, 0x100, 0x1100, 0x0200, false},     // 1000 - 1024 < 0 gives 0
        {3000, 0x100, 0, 1976, 0x100 + 1976, 0x1000 + 0x100 + 1976, 0x0200, false},
        {0, 0x100, 1, 0, 0x100, 0x1100, 0x0300, true},          // rest on the last frame
        {-5, 0x100, 1, -5, 0x100, 0x1100, 0x0200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        gvda::testing::call_log().clear();
        StandingFakes fakes;
        fakes.anim_end = c.last;
        Harness h;
        h.rdram.write_words(r + 0x88, {obj});
        half(h, r + 0x34, c.rate);
        half(h, r + 0x3A, c.accumulator);
        half(h, r + 0x2E, 0x0200);
        half(h, obj + 0x1C, 0x1000);
        h.sets({reg::v0}).args({r}).call(func_802633B4, {{r + 0x18, 2}, {r + 0x2E, 2}, {r + 0x34, 2}, {r + 0x3A, 2}, {obj + 0x1C, 2}});
        EXPECT_EQ(h.v0(), c.leaves ? 1u : 0u); // a change of action returns its result
        EXPECT_EQ(h.rdram.half(r + 0x18), 1u);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(r + 0x34)), c.rate_after);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(r + 0x3A)), c.accumulator_after);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(obj + 0x1C)), c.object_yaw);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(r + 0x2E)), c.facing);
        EXPECT_EQ(fakes.set_action.calls().size(), c.leaves ? 1u : 0u);
        EXPECT_EQ(fakes.animation.calls()[0].a[1], 147u);
    }
    // The shock outranks the drop.
    for (const auto& [input, action] : {std::pair{0x0004, 0x0100088Cu}, std::pair{0x0404, 0x20226u}}) {
        // The second input, 0x0404, holds both bits, so its result shows which one is tested
        // first.
        SCOPED_TRACE(input);
        gvda::testing::call_log().clear();
        StandingFakes fakes;
        Harness h;
        half(h, r + 0x02, static_cast<int16_t>(input));
        h.sets({reg::v0}).args({r}).call(func_802633B4, {{r + 0x18, 2}});
        // The log must hold the action change and nothing else: an input that leaves does so
        // before the stand and animation calls.
        expect_steps({{fn::func_80252CF4, action}});
    }
}

// func_8026409C copies the halfword at r + 0x24 to the facing at r + 0x2E, then sets the speed and
// changes the action. Its own arguments move down one register on the way: the action comes in a2
// and goes out in a1, the argument comes in a3 and goes out in a2. The speed travels as float bits
// in a1.
TEST(Group15_108, FacingSpeedAndAction) {
    Fake<fn::func_80251708> speed;
    Fake<fn::func_80252CF4> set_action([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); });
    Harness h;
    half(h, r + 0x24, -0x1234);
    h.sets({reg::v0}).args({r, f32_to_bits(12.0f), 0x0400, 9}).call(func_8026409C, {{r + 0x2E, 2}});
    EXPECT_EQ(h.v0(), 1u);
    EXPECT_EQ(static_cast<int16_t>(h.rdram.half(r + 0x2E)), -0x1234);
    EXPECT_EQ(speed.calls()[0].a[0], r);
    EXPECT_EQ(bits_to_f32(speed.calls()[0].a[1]), 12.0f);
    EXPECT_EQ(set_action.calls()[0].a[0], r);
    EXPECT_EQ(set_action.calls()[0].a[1], 0x0400u);
    EXPECT_EQ(set_action.calls()[0].a[2], 9u);
}

// func_802640FC grabs when all its conditions hold: a low speed, at least one wall, a floor, a
// height of more than 160 above that floor, and a facing less than a quarter turn from the wall's
// angle. Each failing row breaks one condition of the first row and leaves the others as they are.
TEST(Group15_108, LedgeGrab) {
    struct Case {
        const char* name;
        float speed;
        uint32_t walls;
        bool floor;
        float y;
        int16_t facing;
        bool grabs;
        uint32_t angle = 0xC000;
        // The wall's angle plus half a turn, in 16 bits: 0xC000 + 0x8000 wraps to 0x4000, and
        // 0x7000 + 0x8000 is 0xF000.
        uint16_t facing_after = 0x4000;
    };
    // The last wall's normal points along -x: its angle is 0xC000, the facing must be near it.
    const Case cases[] = {
        {"grabs", 5.0f, 2, true, 360.5f, -0x4000, true},
        {"too fast", 10.0f, 2, true, 360.5f, -0x4000, false},
        {"no wall", 5.0f, 0, true, 360.5f, -0x4000, false},
        {"no floor", 5.0f, 2, false, 360.5f, -0x4000, false},
        {"exactly 160 above", 5.0f, 2, true, 360.0f, -0x4000, false},
        {"a quarter turn off", 5.0f, 2, true, 360.5f, 0, false},
        {"just inside the quarter", 5.0f, 2, true, 360.5f, -0x0001, true},
        {"just inside the other side", 5.0f, 2, true, 360.5f, -0x7FFF, true},
        {"a quarter turn the other way", 5.0f, 2, true, 360.5f, -0x8000, false},
        // 0x7000 - -0x7000 wraps to -0x2000
        {"the difference wraps", 5.0f, 2, true, 360.5f, -0x7000, true, 0x7000, 0xF000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr uint32_t wall_a = 0x80320000, wall_b = 0x80320100;
        gvda::testing::call_log().clear();
        Fake<fn::func_80380E8C> query([&](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t q = gpr(ctx, reg::a0);
            EXPECT_EQ(lwc1(rdram, q + 0x00), 1.0f);
            EXPECT_EQ(lwc1(rdram, q + 0x04), c.y);
            EXPECT_EQ(lwc1(rdram, q + 0x08), 3.0f);
            EXPECT_EQ(lwc1(rdram, q + 0x0C), -10.0f);
            EXPECT_EQ(lwc1(rdram, q + 0x10), 10.0f);
            // The query answers in the record it was given: a new x, the wall count at +0x16 and
            // the wall addresses from +0x18 on. The 7.0 differs from R's own 1.0, so the final
            // position shows which of the two was used. Both addresses are written even when the
            // count is 0, so the routine has to go by the count.
            swc1(rdram, q, 7.0f);
            sh(rdram, q + 0x16, static_cast<uint16_t>(c.walls));
            sw(rdram, q + 0x18, wall_a);
            sw(rdram, q + 0x1C, wall_b);
            set_gpr(ctx, reg::v0, c.walls);
        });
        Fake<fn::func_80381900> floor([&](uint8_t* rdram, velkor_context* ctx) {
            // The floor query has two results: the floor's address, stored through a3 and 0 for no
            // floor, and its height in f0.
            sw(rdram, gpr(ctx, reg::a3), c.floor ? 0x80321000 : 0);
            set_f32(ctx, 0, 200.0f);
        });
        Fake<fn::func_8037A9A8> angle([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.angle); });
        Fake<fn::func_80252CF4> set_action;
        Fake<fn::func_802509B8> animation;
        Harness h;
        // Just wall_b, the last wall, gets a normal. A routine that took the first wall would miss
        // these values in the angle call and in the new position.
        h.rdram.plant_table<float>(wall_b + 0x1C, {-1.0f, 0.0f, 0.25f});
        h.rdram.plant_table<float>(r + 0x3C, {1.0f, c.y, 3.0f});
        h.rdram.write_f32(r + 0x54, c.speed);
        half(h, r + 0x2E, c.facing);
        half(h, r + 0x2C, 0x0777);
        h.args({r}).call(func_802640FC, {{r + 0x3C, 12}, {r + 0x2C, 4}});
        if (!c.grabs) {
            EXPECT_TRUE(set_action.calls().empty());
            // On a refusal the position must still be R's own, although the query has already
            // written 7.0 into its record.
            EXPECT_EQ(h.rdram.f32(r + 0x3C), 1.0f);
            continue;
        }
        ASSERT_EQ(floor.calls().size(), 1u);
        // The floor is looked up at R's own x of 1.0, not at the 7.0 from the wall query. The
        // first two floats go in f12 and f14, the third goes as bits in a2.
        EXPECT_EQ(floor.calls()[0].f12, 1.0f);
        EXPECT_EQ(floor.calls()[0].f14, c.y);
        EXPECT_EQ(floor.calls()[0].a[2], f32_to_bits(3.0f));
        EXPECT_EQ(angle.calls()[0].f12, 0.25f);
        EXPECT_EQ(angle.calls()[0].f14, -1.0f);
        // The new place lies 20 units against the wall's normal, counted from the query's x: 7 -
        // 20 · -1.0 = 27. For z it is 3 - 20 · 0.25 = -2.
        EXPECT_EQ(h.rdram.f32(r + 0x3C), 27.0f); // 7 + 20
        EXPECT_EQ(h.rdram.f32(r + 0x44), 3.0f - 5.0f);
        EXPECT_EQ(h.rdram.half(r + 0x2C), 0u);
        EXPECT_EQ(h.rdram.half(r + 0x2E), c.facing_after);
        EXPECT_EQ(set_action.calls()[0].a[0], r);
        EXPECT_EQ(set_action.calls()[0].a[1], 0x54Eu);
        EXPECT_EQ(set_action.calls()[0].a[2], 0u);
        EXPECT_EQ(animation.calls()[0].a[0], r);
        EXPECT_EQ(animation.calls()[0].a[1], 28u);
    }
}

// func_802642B4 takes the action for a fast exit in a1 and the one for a slow exit in a2. Exactly
// 16.0 still counts as slow, so the comparison is strict.
TEST(Group15_108, LeaveFastOrSlow) {
    for (const float speed : {16.5f, 16.0f}) {
        gvda::testing::call_log().clear();
        Fake<fn::func_802552FC> slow_down;
        Fake<fn::func_80253178> releasing([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); });
        Fake<fn::func_80251708> set_speed;
        Fake<fn::func_80252CF4> set_action([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); });
        Harness h;
        h.rdram.write_f32(r + 0x54, speed);
        h.sets({reg::v0}).args({r, 0x111, 0x222}).call(func_802642B4);
        EXPECT_EQ(h.v0(), 1u);
        if (speed > 16.0f) {
            expect_steps({{fn::func_802552FC, 1}, {fn::func_80253178, 0x111}});
        } else {
            expect_steps({{fn::func_80251708}, {fn::func_80252CF4, 0x222}});
            // The step above has a1 = 0, which expect_steps does not compare, so the speed of 0 is
            // checked here.
            EXPECT_EQ(set_speed.calls()[0].a[1], 0u);
        }
    }
}

// func_802651B0 brings the speed 1.0 closer to 0, stores it and gives 1 when it has arrived at 0.
// The calls after that are made at rest as well: all four are expected in both rows.
TEST(Group15_108, SlowingToRest) {
    for (const auto& [speed, after, rest] : std::vector<std::tuple<float, float, uint32_t>>{{0.5f, 0.0f, 1}, {3.0f, 2.0f, 0}}) {
        gvda::testing::call_log().clear();
        Fake<fn::func_8037A8B4> approach([](uint8_t*, velkor_context* ctx) {
            const float v = get_f32(ctx, 12);
            set_f32(ctx, 0, v > 1.0f ? v - 1.0f : 0.0f);
        });
        Fake<fn::func_80251708> set_speed;
        Fake<fn::func_8025570C> push;
        Fake<fn::func_8025580C> ground;
        Harness h;
        h.rdram.write_f32(r + 0x54, speed);
        h.sets({reg::v0}).args({r}).call(func_802651B0, {{r + 0x54, 4}});
        EXPECT_EQ(h.v0(), rest);
        // The speed fake just records, so the value at r + 0x54 has to be stored by the routine
        // itself.
        EXPECT_EQ(h.rdram.f32(r + 0x54), after);
        const auto& log = gvda::testing::call_log();
        ASSERT_EQ(log.size(), 4u);
        EXPECT_EQ(log[0].f12, speed);
        EXPECT_EQ(log[0].f14, 0.0f);
        EXPECT_EQ(log[0].a[2], f32_to_bits(1.0f));
        EXPECT_EQ(log[0].a[3], f32_to_bits(1.0f));
        EXPECT_EQ(bits_to_f32(log[1].a[1]), after);
        EXPECT_EQ(log[1].a[0], r);
        EXPECT_EQ(log[2].callee, fn::func_8025570C);
        EXPECT_EQ(log[2].a[0], r);
        EXPECT_EQ(log[3].callee, fn::func_8025580C);
        EXPECT_EQ(log[3].a[0], r);
    }
}
