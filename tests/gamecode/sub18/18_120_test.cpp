// Current-object clamps, approaches, turns and random values.
#include "object_fixture.h"

#include <cmath>
#include <vector>

using namespace gvda;
using namespace sub18;
using gvda::testing::Fake;
using gvda::testing::stack_top;

namespace {

// These two addresses stand for variables owned by the caller of the tested function, which
// receives them as pointers. They lie 16 bytes apart, so a word or float at one does not overlap
// the other.
constexpr uint32_t value_at = 0x80203000; // a caller's variable
constexpr uint32_t rate_at = 0x80203010;

// Stands in for func_802A3674, which the smoothed turn calls on its signed rate. A rate of -1 in
// a0 comes back as 1 in v0, so the clamp that follows works on a size without a sign.
void abs_value(uint8_t*, velkor_context* ctx) {
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(std::abs(gpr_s(ctx, reg::a0))));
}

// Builds a random source that gives the same number on each call. The result goes to f0, where the
// o32 calling convention returns a float, and the fixed r lets the expected values be worked out
// by hand.
auto random_float(float r) {
    return [r](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, r); };
}

} // namespace

// Reaching a bound counts the same as passing it: -10 and 20 give 1 although the stored value
// stays as it was, while -9 and 19, one step inside, give 0.
TEST(Group18_120, ClampOfAnS16StoresTheBoundItReachedOrPassed) {
    struct Case {
        int32_t value, stored;
        uint32_t v0;
    };
    // Bounds -10 and 20, passed with other bits above the low halves.
    const Case cases[] = {{-10, -10, 1}, {-11, -10, 1}, {20, 20, 1}, {300, 20, 1}, {-9, -9, 0}, {19, 19, 0}};
    for (const Case& c : cases) {
        Harness h;
        half(h, value_at, c.value);
        // The low halves 0xFFF6 and 0x0014 are -10 and 20 as s16. A comparison on the whole
        // registers would take 0x1234FFF6 as a huge lower bound and get the rows wrong.
        h.args({value_at, 0x1234FFF6, 0x00FF0014}).sets({reg::v0});
        // The pair is the address and size of the caller's halfword, the memory this call is
        // expected to change.
        h.call(func_802FA25C, {{value_at, 2}});
        EXPECT_EQ(s16_at(h, value_at), c.stored) << c.value;
        EXPECT_EQ(h.v0(), c.v0) << c.value;
    }
}

TEST(Group18_120, ClampOfAFloatStoresTheBoundItReachedOrPassed) {
    struct Case {
        float value, stored;
        uint32_t v0;
    };
    // These values are exact in binary, so the stored floats can be compared for equality without
    // a tolerance.
    const Case cases[] = {{-1.5f, -1.5f, 1}, {-2.0f, -1.5f, 1}, {4.0f, 4.0f, 1}, {9.0f, 4.0f, 1}, {0.0f, 0.0f, 0}};
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_f32(value_at, c.value);
        // The bounds travel as bit patterns in integer registers: under o32, floats that follow a
        // pointer argument are passed in a1 and a2 and not in f12 and f14.
        h.args({value_at, bits(-1.5f), bits(4.0f)}).sets({reg::v0});
        h.call(func_802FA2BC, {{value_at, 4}});
        EXPECT_EQ(h.rdram.f32(value_at), c.stored) << c.value;
        EXPECT_EQ(h.v0(), c.v0) << c.value;
    }
}

// The step is given as a size, and the function picks its sign from the side the value is on. A
// step that would land past the target is cut to the target and reported with 1.
TEST(Group18_120, FloatApproachStepsTowardTheTargetAndStopsOnIt) {
    struct Case {
        float v, t, s;
        float after;
        uint32_t v0;
        float spilled_step;
    };
    // From 9 a step of 3 would give 12, so 10 is stored. From 20 the step becomes -3 and gives 17,
    // still short. A step of 0 does not stall: 2 jumps straight to 10 and counts as arrived.
    const Case cases[] = {
        {0.0f, 10.0f, 3.0f, 3.0f, 0, 3.0f},    {9.0f, 10.0f, 3.0f, 10.0f, 1, 3.0f},
        {20.0f, 10.0f, 3.0f, 17.0f, 0, -3.0f}, {11.0f, 10.0f, 3.0f, 10.0f, 1, -3.0f},
        {2.0f, 10.0f, 0.0f, 10.0f, 1, 0.0f},   {5.0f, 5.0f, 1.0f, 5.0f, 1, 1.0f},
    };
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_f32(value_at, c.v);
        h.args({value_at, bits(c.t), bits(c.s)}).sets({reg::v0});
        h.call(func_802FA544, {{value_at, 4}});
        EXPECT_EQ(h.rdram.f32(value_at), c.after) << c.v << " " << c.t << " " << c.s;
        EXPECT_EQ(h.v0(), c.v0) << c.v << " " << c.t << " " << c.s;
        // Stack offsets 4 and 8 are the o32 home slots of a1 and a2. The target is spilled
        // unchanged, but the step's slot must hold the signed step, as with -3 for a start of 20.
        EXPECT_EQ(h.rdram.word(stack_top + 4), bits(c.t));
        EXPECT_EQ(h.rdram.f32(stack_top + 8), c.spilled_step);
    }
}

TEST(Group18_120, SpeedApproachesWorkOnTheirOwnFields) {
    struct Case {
        velkor_func_t* func;
        uint32_t field, untouched;
    };
    const Case cases[] = {{func_802FA5D0, 0xB8, 0xB0}, {func_802FA618, 0xB0, 0xB8}};
    for (const Case& c : cases) {
        for (const float start : {2.0f, 7.5f}) {
            Harness h;
            plant_objects(h);
            h.rdram.write_f32(obj + c.field, start);
            // The neighbouring speed gets a value of its own, so that reading the wrong field
            // shows: starting from 1, the step would give 5, which neither start expects.
            h.rdram.write_f32(obj + c.untouched, 1.0f);
            h.float_args(8.0f, 4.0f).sets({reg::v0});
            h.call(c.func, {{obj + c.field, 4}});
            EXPECT_EQ(h.rdram.f32(obj + c.field), start == 2.0f ? 6.0f : 8.0f) << c.field;
            EXPECT_EQ(h.v0(), start == 2.0f ? 0u : 1u);
        }
    }
}

// The four functions share one behaviour on four angle words: narrow the target and step to s16,
// hand them to func_8029E530 with the current word, store the turned angle as a word and return
// whether it arrived.
TEST(Group18_120, AngleTurnsStoreTheWordAndReportArrival) {
    struct Turn {
        velkor_func_t* func;
        uint32_t field;
    };
    const Turn turns[] = {{func_802FA660, 0xC4}, {func_802FA6D4, 0xD0}, {func_802FA748, 0xD4}, {func_802FA7BC, 0xD8}};
    struct Case {
        uint32_t start, a0, a1;
        uint32_t after, v0;
    };
    // The first row adds 0x400 to 0x1000 and stays short of 0x1800. In the second the step's low
    // half is 0x1000, enough to arrive. In the third 0xFF00 means -0x100, so the turn goes down
    // through zero and the stored word is sign-extended.
    const Case cases[] = {
        {0x00001000, 0xABCD1800, 0x00000400, 0x00001400, 0},
        {0x00001000, 0x00001800, 0xFFFF1000, 0x00001800, 1},
        {0x00000000, 0x0000FF00, 0x00000200, 0xFFFFFF00, 1},
    };
    for (const Turn& t : turns) {
        for (const Case& c : cases) {
            Harness h;
            plant_objects(h);
            h.rdram.write_words(obj + t.field, {c.start});
            Fake<fn::func_8029E530> turn(turn_angle);
            h.args({c.a0, c.a1}).sets({reg::v0});
            h.call(t.func, {{obj + t.field, 4}});
            ASSERT_EQ(turn.calls().size(), 1u);
            // The current angle is passed as the whole word, while target and step must arrive
            // sign-extended from their low halves, so 0xABCD1800 is seen as 0x1800.
            EXPECT_EQ(turn.calls()[0].a[0], c.start);
            EXPECT_EQ(turn.calls()[0].a[1], sext(static_cast<int16_t>(c.a0)));
            EXPECT_EQ(turn.calls()[0].a[2], sext(static_cast<int16_t>(c.a1)));
            EXPECT_EQ(h.rdram.word(obj + t.field), c.after) << std::hex << t.field << " " << c.a0;
            EXPECT_EQ(h.v0(), c.v0);
        }
    }
}

// Two turns follow each other. The rate first turns toward gain times the remaining angle; then
// its size, clamped between minimum and maximum, is the step that turns the angle. In the first
// row 0.5 * 0x1000 asks for 0x800, the rate goes from 0x100 to 0x180, and the angle moves by 0x180
// to 0x1180.
TEST(Group18_120, SmoothedTurnFollowsTheGainAndClampsItsRate) {
    struct Case {
        int32_t rate, angle, target;
        float gain;
        int32_t minimum, maximum;
        int32_t wanted, rate_after, angle_after;
        uint32_t v0;
    };
    // Rate step 0x80 in every case.
    const Case cases[] = {
        {0x100, 0x1000, 0x2000, 0.5f, 0x40, 0x200, 0x800, 0x180, 0x1180, 0},
        {0x100, 0x1000, 0x2000, 0.5f, 0x40, 0x100, 0x800, 0x180, 0x1100, 0},
        {0x100, 0x1FF0, 0x2000, 0.5f, 0x40, 0x200, 8, 0x80, 0x2000, 1},
        {0x000, 0x1000, 0x0FFD, 0.5f, 0x40, 0x200, -1, -1, 0x0FFD, 1}, // -1.5 truncates to -1
        {0x100, -0x1000, -0x0800, 0.5f, 0x40, 0x200, 0x400, 0x180, -0x0E80, 0}, // the angle's s16 half below 0
    };
    for (const Case& c : cases) {
        Harness h;
        half(h, rate_at, c.rate);
        // For angles of zero or more, the high half 0x7FFF is noise that must be dropped, since
        // the angle is read as s16. The result is written back as a full sign-extended word, which
        // the check on s32_at confirms.
        word(h, value_at, 0x7FFF0000 | c.angle);
        Fake<fn::func_8029E530> turn(turn_angle);
        Fake<fn::func_802A3674> size(abs_value);
        // The real clamp runs inside the fake, so its effect stays in the result while the address
        // it was given is recorded.
        Fake<fn::func_802FA25C> clamp([](uint8_t* rdram, velkor_context* ctx) { func_802FA25C(rdram, ctx); });
        h.args({rate_at, value_at, 0xFFFF0000u | static_cast<uint32_t>(c.target), bits(c.gain)})
            .stack_args({0xABCD0080, 0x12340000 | (static_cast<uint32_t>(c.minimum) & 0xFFFF),
                         0x56780000 | (static_cast<uint32_t>(c.maximum) & 0xFFFF)}) // s16 in the low halves
            .sets({reg::v0});
        h.call(func_802FA830, {{rate_at, 2}, {value_at, 4}});
        ASSERT_EQ(turn.calls().size(), 2u);
        EXPECT_EQ(turn.calls()[0].a[0], sext(c.rate));
        EXPECT_EQ(turn.calls()[0].a[1], sext(c.wanted)) << c.angle;
        EXPECT_EQ(turn.calls()[0].a[2], 0x80u);
        ASSERT_EQ(size.calls().size(), 1u);
        ASSERT_EQ(clamp.calls().size(), 1u); // on a halfword-aligned local of the frame
        EXPECT_EQ(clamp.calls()[0].a[0] % 2, 0u);
        // The local must lie above the 16 bytes that o32 reserves at the bottom of a frame for the
        // callee's arguments, or the clamp could spill its registers over it.
        EXPECT_GE(clamp.calls()[0].a[0], clamp.calls()[0].sp + 0x10);
        EXPECT_LE(clamp.calls()[0].a[0] + 2, stack_top);
        EXPECT_EQ(size.calls()[0].a[0], sext(c.rate_after));
        // The stored rate is the one from before the clamp. In the second row the maximum 0x100
        // limits the angle's move to 0x1100, yet the rate is kept as 0x180.
        EXPECT_EQ(s16_at(h, rate_at), c.rate_after);
        EXPECT_EQ(turn.calls()[1].a[1], static_cast<uint32_t>(c.target));
        EXPECT_EQ(s32_at(h, value_at), c.angle_after) << c.angle;
        EXPECT_EQ(h.v0(), c.v0);
    }
}

// The difference is cut to s16, so it goes the short way round: 0x7000 minus -0x7000 is 0xE000,
// read as -0x2000, and the bank moves down by the step to -0x800. With a difference of -0x100 one
// step is enough, and the result is 1.
TEST(Group18_120, BankTurnsTheThirdAngleTowardTheClampedHeadingDifference) {
    struct Case {
        int32_t heading, reference;
        int32_t bank_after;
        uint32_t v0;
    };
    // Limit 0x1000, step 0x800, the bank word starting at 0.
    const Case cases[] = {{0x3000, 0x1000, 0x800, 0}, {0x1000, 0x1100, -0x100, 1}, {0x7000, -0x7000, -0x800, 0}};
    for (const Case& c : cases) {
        Harness h;
        plant_objects(h);
        word(h, obj + 0xC8, c.heading);
        word(h, obj + 0xD8, 0);
        Fake<fn::func_8029E530> turn(turn_angle);
        // The clamp runs as it is; its halfword is a local of the frame, halfword-aligned, holding d.
        int32_t seen = 0x7777;
        Fake<fn::func_802FA25C> clamp([&](uint8_t* rdram, velkor_context* ctx) {
            // The halfword is read before the real clamp overwrites it, so the raw difference can
            // be checked. The start value 0x7777 matches no row's difference.
            seen = lh(rdram, gpr(ctx, reg::a0));
            func_802FA25C(rdram, ctx);
        });
        h.args({sext(c.reference), 0x1000, 0x800}).sets({reg::v0});
        h.call(func_802FA900, {{obj + 0xD8, 4}});
        ASSERT_EQ(clamp.calls().size(), 1u);
        EXPECT_EQ(seen, static_cast<int16_t>(c.heading - c.reference));
        EXPECT_EQ(clamp.calls()[0].a[0] % 2, 0u);
        EXPECT_GE(clamp.calls()[0].a[0], clamp.calls()[0].sp + 0x10);
        EXPECT_LE(clamp.calls()[0].a[0] + 2, stack_top);
        ASSERT_EQ(turn.calls().size(), 1u);
        EXPECT_EQ(s32_at(h, obj + 0xD8), c.bank_after) << c.heading;
        EXPECT_EQ(h.v0(), c.v0);
    }
}

TEST(Group18_120, RandomValueTruncatesTheProductAndCutsTo16Bits) {
    struct Case {
        int32_t base, range;
        float r;
        uint32_t v0;
    };
    // 30 * 0.75 is 22.5 and is cut to 22, giving 32. With -30 the product is cut toward zero to
    // -22, giving -12 where rounding down would give -13. 0x7FFF + 1 leaves the s16 range and
    // returns as 0xFFFF8000.
    const Case cases[] = {{10, 30, 0.75f, 32}, {10, -30, 0.75f, sext(-12)}, {0x7FFF, 2, 0.5f, 0xFFFF8000}};
    for (const Case& c : cases) {
        Harness h;
        Fake<fn::func_80383CB4> random(random_float(c.r));
        h.args({0xAAAA0000u | (static_cast<uint32_t>(c.base) & 0xFFFF), static_cast<uint32_t>(c.range)}).sets({reg::v0});
        h.call(func_802FA964);
        EXPECT_EQ(h.v0(), c.v0) << c.base << " " << c.range;
    }
}

TEST(Group18_120, RandomStepUsesTheSignedRemainder) {
    struct Case {
        int32_t base, k, n;
        uint32_t r;
        uint32_t v0;
    };
    // The formula is base + k * (r % n): 13 % 7 is 6, so 5 + 20 * 6 = 125. For -5 the remainder is
    // 3 and the result 65; an unsigned division would leave 13 and give 265. The third row's sum
    // 0x8100 is sign-extended from 16 bits.
    const Case cases[] = {{5, 20, 7, 13, 125}, {5, 20, -5, 13, 65}, {0x7F00, 0x100, 3, 5, 0xFFFF8100}, {5, 20, 7, 0, 5}};
    for (const Case& c : cases) {
        Harness h;
        Fake<fn::func_80383BB0> random(returns(c.r));
        h.args({sext(c.base), sext(c.k), sext(c.n)}).sets({reg::v0});
        h.call(func_802FA9D8);
        EXPECT_EQ(h.v0(), c.v0) << c.n << " " << c.r;
    }
}

// A divisor of 0 has no remainder to return, so the call must end at the game's own break, and the
// expected message pins the address at which it stops.
TEST(Group18_120, RandomStepByZeroStopsAtTheGamesBreak) {
    Harness h;
    Fake<fn::func_80383BB0> random(returns(13));
    h.args({5, 20, 0});
    EXPECT_GAME_EXIT(h.call(func_802FA9D8), "Encountered break at original vram 0x802FAA10");
}

TEST(Group18_120, RandomSignTurnsTheHeadingEitherWay) {
    struct Case {
        int32_t heading, sign, step;
        uint32_t v0;
    };
    // The sum is cut to s16 after the signed step is added: 0x7FF0 + 0x20 becomes 0xFFFF8010. A
    // step that is itself negative reverses the drawn sign, so 1 with -0x100 lowers 0x1000 to
    // 0xF00.
    const Case cases[] = {{0x7FF0, 1, 0x20, 0xFFFF8010}, {0x10, -1, 0x20, 0xFFFFFFF0}, {0x1000, 1, -0x100, 0xF00}};
    for (const Case& c : cases) {
        Harness h;
        plant_objects(h);
        word(h, obj + 0xC8, c.heading);
        Fake<fn::func_80383D1C> sign(returns(sext(c.sign)));
        h.args({sext(c.step)}).sets({reg::v0});
        h.call(func_802FAA64);
        EXPECT_EQ(h.v0(), c.v0) << c.heading;
    }
}

// The counter at obj+0x154 picks the phase. The rows at 1 and -3 add q to the scale and lower q,
// those from 2 to 10 change nothing, and those at 11 add 0.05 to the scale. At 11 the final scale
// is tested first: 1.05 passes 1.02, so 1.02 is stored and -1 returned.
TEST(Group18_120, SquashPhasesGrowSettleAndStop) {
    struct Case {
        int32_t c;
        float scale, q, h, final_scale;
        float scale_after, q_after;
        int32_t c_after;
        uint32_t v0;
        // In the row at 1 with q 0.5, the lowered q of 0.4 is still above the level, so the
        // counter goes back to 0. The row that sets its own level makes both floats identical to
        // test the equal case.
        float level = 0.2f;
    };
    // Planted: decrement 0.1 at 0x803389B0, repeat level 0.2 at 0x803389B4 (or the row's).
    const Case cases[] = {
        {1, 1.0f, 0.5f, 0.0f, 0.0f, 1.5f, 0.5f - 0.1f, 0, 0},
        {1, 1.0f, 0.25f, 0.0f, 0.0f, 1.25f, 0.25f - 0.1f, 1, 0},
        {-3, 1.0f, 0.25f, 0.0f, 0.0f, 1.25f, 0.25f - 0.1f, -3, 0},
        {5, 1.0f, 0.5f, 9.0f, 9.0f, 1.0f, 0.5f, 5, 0},
        {11, 1.0f, 0.5f, 9.0f, 1.02f, 1.02f, 0.5f, 11, 0xFFFFFFFF},
        {11, 0.5f, 0.3f, 0.6f, 2.0f, 0.5f + 0.05f, 0.0f, 11, 1},
        {11, 0.5f, -0.0f, 0.6f, 2.0f, 0.5f + 0.05f, -0.0f, 11, 0},
        {11, 0.5f, 0.3f, 0.5f, 2.0f, 0.5f + 0.05f, 0.3f, 11, 0},
        {11, 0.5f, 0.3f, 0.5f + 0.05f, 2.0f, 0.5f + 0.05f, 0.3f, 11, 0}, // h equal to the scale: not above it
        {1, 1.0f, 0.3f, 0.0f, 0.0f, 1.3f, 0.3f - 0.1f, 1, 0, 0.3f - 0.1f}, // q reaches the level: no repeat
        {2, 1.0f, 0.5f, 9.0f, 9.0f, 1.0f, 0.5f, 2, 0},
        {10, 1.0f, 0.5f, 9.0f, 9.0f, 1.0f, 0.5f, 10, 0},
    };
    for (const Case& c : cases) {
        Harness h;
        plant_objects(h);
        h.rdram.plant_table<float>(0x803389B0, {0.1f, c.level});
        word(h, obj + 0x154, c.c);
        h.rdram.write_f32(obj + 0x2C, c.scale);
        h.rdram.write_f32(rate_at, c.q);
        h.args({rate_at, bits(c.h), bits(c.final_scale)}).sets({reg::v0});
        h.call(func_802FAAC8, {{obj + 0x2C, 4}, {rate_at, 4}, {obj + 0x154, 4}});
        EXPECT_EQ(h.rdram.f32(obj + 0x2C), c.scale_after) << c.c << " " << c.scale;
        // The words are compared because 0.0 and -0.0 are equal as floats. At 11, q is set to 0
        // when h is above the new scale and 1 is returned; a q already zero, even -0.0, gives 0
        // and stays as it is.
        EXPECT_EQ(h.rdram.word(rate_at), bits(c.q_after)) << c.c << " " << c.q;
        EXPECT_EQ(s32_at(h, obj + 0x154), c.c_after);
        EXPECT_EQ(h.v0(), c.v0) << c.c << " " << c.scale;
    }
}

// The position is moved and truncated first, and the acceleration then points from the new place
// to the target. From 98 at speed 6 it lands on 104, so the pull is -2; it opposes the speed, is
// multiplied by 1.5 to -3, and leaves a speed of 3.
TEST(Group18_120, SpringSettlesOnTheTargetOrAcceleratesTowardIt) {
    struct Case {
        int32_t x;
        float u;
        int32_t x_after;
        float u_after, a_after;
        uint32_t v0;
    };
    // Target 100, settle speed 5, acceleration 2, damping 1.5.
    const Case cases[] = {
        {100, 0.0f, 100, 0.0f, 2.0f, 1},  {100, 0.4f, 100, 0.0f, 2.0f, 1},  {0, 10.7f, 10, 12.7f, 2.0f, 0},
        {120, 10.0f, 130, 7.0f, -3.0f, 0}, {98, 3.5f, 100, 0.0f, 2.0f, 1},   {98, 6.0f, 104, 3.0f, -3.0f, 0},
        {102, -5.0f, 97, -2.0f, 3.0f, 0},  {99, 1.0f, 100, 0.0f, 2.0f, 1},
        {100, 3.0f, 103, 0.0f, -3.0f, 0}, // from the target: (x - X) * (x0 - X) = 0 counts as not crossed
        {90, 0.0f, 90, 2.0f, 2.0f, 0},    // at rest: A * u = 0 is not damped
        {98, 5.0f, 103, 2.0f, -3.0f, 0},  // crossed at exactly the settle speed: not settled
    };
    for (const Case& c : cases) {
        Harness h;
        word(h, value_at, c.x);
        h.rdram.write_f32(rate_at, c.u);
        h.args({value_at, rate_at, 100, bits(5.0f)}).stack_args({bits(2.0f), bits(1.5f)}).sets({reg::v0});
        // The third range is the stack slot of the fifth argument, the acceleration: the function
        // writes the signed and damped value back there, so 2 can end as -3.
        h.call(func_802FAC18, {{value_at, 4}, {rate_at, 4}, {stack_top + 16, 4}});
        EXPECT_EQ(s32_at(h, value_at), c.x_after) << c.x << " " << c.u;
        EXPECT_EQ(h.rdram.f32(rate_at), c.u_after) << c.x << " " << c.u;
        EXPECT_EQ(h.rdram.f32(stack_top + 16), c.a_after) << c.x << " " << c.u;
        EXPECT_EQ(h.v0(), c.v0) << c.x << " " << c.u;
    }
}

// A count of 0 draws a new value and is not lowered in the same call; other counts, even -1, go
// down by one. The flag is 1 when the resulting count is at or below the limit.
TEST(Group18_120, CountdownCountsDownOrRedrawsAndFlagsTheLimit) {
    struct Case {
        int32_t count, limit;
        int32_t after, flag;
        bool drawn;
    };
    // A redraw gives 10 + trunc(20 * 0.5) = 20.
    const Case cases[] = {{5, 4, 4, 1, false}, {5, 3, 4, 0, false}, {-1, 0, -2, 1, false}, {0, 20, 20, 1, true},
                          {0, 19, 20, 0, true}};
    for (const Case& c : cases) {
        Harness h;
        plant_objects(h);
        word(h, value_at, c.count);
        // The flag starts at 7, so that a write of 0 can be told from no write at all.
        word(h, obj + 0xF0, 7);
        Fake<fn::func_80383CB4> random(random_float(0.5f));
        h.args({value_at, 10, 20, sext(c.limit)});
        h.call(func_802FAD34, {{value_at, 4}, {obj + 0xF0, 4}});
        EXPECT_EQ(s32_at(h, value_at), c.after) << c.count;
        EXPECT_EQ(s32_at(h, obj + 0xF0), c.flag) << c.count << " " << c.limit;
        EXPECT_EQ(random.calls().size(), c.drawn ? 1u : 0u);
    }
}
