// Step routines of action group 2, the wall bounce, the air speed update and the tilt approach.
#include "game_test_kit.h"
#include "sub12_support.h"
#include "gvda/records.h"

#include <algorithm>

using namespace gvda;
using namespace sub12;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Tests airborne and sliding step routines together with the helpers they share, by planting
// player, body, wall, floor and stick values and faking the calls made. The fakes for air and
// ground motion return an outcome code, and the checks follow what the step does with it: change
// action, bounce, stop or carry on. The approach fakes compute real steps, so stored speeds and
// tilts can be compared with worked numbers. Where the order of calls matters, the shared call log
// is read instead of the single fakes.
constexpr uint32_t wall = 0x80301000;
constexpr uint32_t floor_record = 0x80301100;
constexpr uint32_t pad = 0x80302000;
constexpr uint32_t sine = 0x80386000;

// Links the wall, floor and pad records into the player before a test plants its own fields, since
// the routines reach them through these pointers. The fake action change returns one for the life
// of the object, and its calls add up when a test runs two routines on the same Player.
struct Player : PlayerHarness {
    Fake<fn::func_80252CF4> change{returns_one};
    Player() {
        rdram.write_words(player + 0x60, {wall});
        rdram.write_words(player + 0x68, {floor_record});
        rdram.write_words(player + 0x9C, {pad});
    }
    // Reads the latest request and gives 0 for none, which the tables use to say that the action
    // must stay as it is.
    uint32_t changed_to() { return change.calls().empty() ? 0 : change.calls().back().a[1]; }
    // sin and cos of the angles the air step reads, by sine-table entry.
    void plant_sine(uint32_t entry, float value) { rdram.write_f32(sine + 4 * entry, value); }
};

// Moves f12 toward f14 by the rise (a2) or fall (a3) step, not past it.
void approach_f(uint8_t*, velkor_context* ctx) {
    const float cur = get_f32(ctx, 12), target = get_f32(ctx, 14);
    // The two steps arrive as raw float bits in integer registers, because the first two float
    // arguments already take f12 and f14.
    const float up = bits_to_f32(gpr(ctx, reg::a2)), down = bits_to_f32(gpr(ctx, reg::a3));
    // Holding the result to the target avoids overshoot: 0.35 with a step of 0.35 ends at 0.0.
    // When both are equal the second branch is taken and returns the target.
    set_f32(ctx, 0, cur < target ? std::min(cur + up, target) : std::max(cur - down, target));
}

// Integer counterpart with signed values and its result in v0. From 100 toward 0 with a fall step
// of 64 it gives 36; from 0 toward 2 with a rise step of 32 it stops at 2.
void approach_i(uint8_t*, velkor_context* ctx) {
    const int32_t cur = gpr_s(ctx, reg::a0), target = gpr_s(ctx, reg::a1);
    const int32_t up = gpr_s(ctx, reg::a2), down = gpr_s(ctx, reg::a3);
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(cur < target ? std::min(cur + up, target) : std::max(cur - down, target)));
}

} // namespace

// The mark needs a drop strictly greater than the limit, an action that is not excluded, and flag
// 0x40000 still clear. With a drop of 600, a limit of 599.5 marks and 600.0 does not. The action
// 0x0102088C differs from the marked one only in bit 0x00020000, yet it is passed over.
TEST(Group12_111, HighFallMark) {
    struct Case {
        uint32_t action, flags;
        float limit;
        bool marked;
    };
    // reference height 1000, y 400: a drop of 600.
    const Case cases[] = {
        {0x0100088C, 0, 599.5f, true},  {0x0100088C, 0, 600.0f, false}, {0x0102088C, 0, 10.0f, false},
        {0x108008A4, 0, 10.0f, false},  {0x10880899, 0, 10.0f, false},  {0x0100088C, 0x40000, 10.0f, false},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8031EB00> sound;
        Player h;
        h.action(c.action);
        // The low bits 0x3 are there to be preserved: setting the mark must add 0x40000 to the
        // word and not replace it.
        h.rdram.write_words(player + 4, {c.flags | 0x3});
        h.rdram.write_f32(player + 0xBC, 1000.0f);
        h.rdram.write_f32(player + 0x40, 400.0f);
        // The routine reads its limit from this memory word, so the cases can move the limit and
        // keep the drop fixed.
        h.rdram.write_f32(0x80336C00, c.limit);
        h.args({player}).call(func_80269FC0, {{player + 4, 4}});
        ASSERT_EQ(sound.calls().size(), c.marked ? 1u : 0u) << std::hex << c.action << " " << c.limit;
        if (c.marked) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x2410C081u);
            EXPECT_EQ(sound.calls()[0].a[1], body + 0x54);
        }
        // Once the flag is set the sound is not repeated, as the row that starts with 0x40000
        // shows: no sound, and the word stays the same.
        EXPECT_EQ(h.rdram.word(player + 4), c.flags | 0x3 | (c.marked ? 0x40000u : 0u));
    }
}

// The bounce turns the player to the wall angle, raises the speed to at least 24, updates the byte
// at player + 0xB2 and starts action 0x010208B7. Speed 10 becomes 24, while 30 is kept. The byte
// gains 18, or 12 with flag 0x10, and wraps at 256: 250 + 18 = 268 is stored as 12. Flag 0x4
// overrides both additions.
TEST(Group12_111, WallBounceTurnsAwayAndStartsTheBounce) {
    struct Case {
        uint32_t flags;
        float speed, speed_after;
        uint8_t b2, b2_after;
    };
    const Case cases[] = {
        {0x0, 10.0f, 24.0f, 250, 12},   // +18, low 8 bits kept
        {0x10, 24.0f, 24.0f, 5, 17},    // +12
        {0x14, 30.0f, 30.0f, 5, 5},     // flag 0x4: unchanged
    };
    for (const Case& c : cases) {
        // The upper half is filled to check that only the low 16 bits, 0x9234, end up in the
        // facing field.
        Fake<fn::func_8037A9A8> angle([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0xFFFF9234); });
        Fake<fn::func_8031EB00> sound;
        Fake<fn::func_802521A0> follow;
        Fake<fn::func_80253178> release([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); });
        Player h;
        h.rdram.write_words(player + 4, {c.flags});
        h.rdram.write_f32(player + 0x54, c.speed);
        h.rdram.write(player + 0xB2, {c.b2});
        h.rdram.plant_table<float>(wall + 0x1C, {0.25f, 0.5f, -0.75f});
        h.args({player}).sets({reg::v0}).call(func_8026A12C, {{player + 0x2E, 2}, {player + 0x54, 4}, {player + 0xB2, 1}});
        EXPECT_EQ(h.rdram.half(player + 0x2E), 0x9234u);
        EXPECT_EQ(h.rdram.f32(player + 0x54), c.speed_after);
        EXPECT_EQ(h.rdram.byte(player + 0xB2), c.b2_after);
        const auto& log = gvda::testing::call_log();
        // Exactly four calls in a fixed order: angle, sound, follow, release. Checking the count
        // first keeps the indexed reads below within the log.
        ASSERT_EQ(log.size(), 4u);
        EXPECT_EQ(log[0].f12, -0.75f);
        EXPECT_EQ(log[0].f14, 0.25f);
        EXPECT_EQ(log[1].callee, fn::func_8031EB00);
        EXPECT_EQ(log[1].a[0], 0x2414A081u);
        EXPECT_EQ(log[1].a[1], body + 0x54);
        EXPECT_EQ(log[2].callee, fn::func_802521A0);
        EXPECT_EQ(log[2].a[0], player);
        EXPECT_EQ(log[3].callee, fn::func_80253178);
        EXPECT_EQ(log[3].a[0], player);
        EXPECT_EQ(log[3].a[1], 0x010208B7u);
        EXPECT_EQ(log[3].a[2], 1u);
        // The result is the one supplied by the last call, which the fake sets to 1.
        EXPECT_EQ(h.v0(), 1u);
    }
}

// Follows the speed through its stages: approach zero by 0.35, add the input's share, then correct
// by 1.0 above the upper cap or by 2.0 below -16. From 40 that gives 39.65 and then 38.65; from
// -20 it gives -19.65 and then -17.65. Both limits are strict, so a speed that lands exactly on 32
// or -16 is left alone.
TEST(Group12_111, AirSpeedUpdate) {
    struct Case {
        uint32_t action;
        uint16_t input;
        float speed, speed_after;
        float vx, vz;
    };
    // Facing yaw 0 (sin 0, cos 1); input yaw 0x4000: cos(T) = 0, sin(T) = 1; magnitude 32 gives G = 1.
    const Case cases[] = {
        {0x03000888, 0, 50.0f, 50.0f - 0.35f - 1.0f, 0.0f, 50.0f - 0.35f - 1.0f},
        {0x01000880, 0, 32.35f, 32.35f - 0.35f, 0.0f, 32.35f - 0.35f},  // cap 32 not exceeded
        {0x01000880, 0, 40.0f, 40.0f - 0.35f - 1.0f, 0.0f, 40.0f - 0.35f - 1.0f},
        {0x01000880, 0, -20.0f, -20.0f + 0.35f + 2.0f, 0.0f, -20.0f + 0.35f + 2.0f},
        {0x01000880, 0, -16.35f, -16.0f, 0.0f, -16.0f},                  // -16.0 is not below -16.0
        {0x01000880, 1, 10.0f, 10.0f - 0.35f, 10.0f, 10.0f - 0.35f},     // sideways input: S = 10
    };
    for (const Case& c : cases) {
        // A zero from this routine lets the update go on; the opposite case has its own test
        // further down.
        Fake<fn::func_8026A62C> own(returns_zero);
        Fake<fn::func_8037A8B4> approach(approach_f);
        Player h;
        h.plant_sine(0, 0.0f);       // sin(0)
        h.plant_sine(1024, 1.0f);    // cos(0), sin(0x4000)
        h.plant_sine(2048, 0.0f);    // cos(0x4000)
        h.action(c.action);
        h.input(c.input);
        h.rdram.write_f32(player + 0x54, c.speed);
        h.rdram.write_f32(player + 0x20, 32.0f);
        h.rdram.plant_table<int16_t>(player + 0x24, {0x4000});
        h.args({player}).call(func_8026AA48, {{player + 0x48, 0x18}});
        ASSERT_EQ(approach.calls().size(), 1u);
        EXPECT_EQ(approach.calls()[0].f12, c.speed);
        EXPECT_EQ(approach.calls()[0].f14, 0.0f);
        EXPECT_EQ(approach.calls()[0].a[2], f32_to_bits(0.35f));
        EXPECT_EQ(approach.calls()[0].a[3], f32_to_bits(0.35f));
        EXPECT_EQ(h.rdram.f32(player + 0x54), c.speed_after) << c.speed;
        // The horizontal velocity is stored twice, at 0x58 and 0x5C and again at 0x48 and 0x50.
        // With facing 0 the forward speed goes into z, and the sideways input of the last row goes
        // into x as 10.
        EXPECT_EQ(h.rdram.f32(player + 0x58), c.vx);
        EXPECT_EQ(h.rdram.f32(player + 0x5C), c.vz);
        EXPECT_EQ(h.rdram.f32(player + 0x48), c.vx);
        EXPECT_EQ(h.rdram.f32(player + 0x50), c.vz);
    }
}

// Pins down the order of the float operations, because regrouping the factors changes the last
// bits. The comparisons are exact, so an expression that is equal on paper but rounds differently
// fails.
TEST(Group12_111, AirSpeedUpdateFloatOrder) {
    Fake<fn::func_8026A62C> own(returns_zero);
    Fake<fn::func_8037A8B4> approach(approach_f);
    Player h;
    // Facing 0x2000, input yaw 0x3000: T = 0x1000 (entry 256); facing + 0x4000 is entry 1536.
    const float sin_t = 0.38268343f, cos_t = 0.9238795f, sin_f = 0.7071068f, cos_f = 0.70710677f;
    // Entry 1536 is both the cosine of the facing and the sine of the facing plus 0x4000, so the
    // two must be the same value. The sine and cosine of the facing differ slightly in the last
    // digits, which exposes a read of the wrong entry.
    const float sin_b = cos_f, cos_b = -0.7071068f;
    h.plant_sine(256, sin_t);
    h.plant_sine(1280, cos_t);
    h.plant_sine(512, sin_f);
    h.plant_sine(1536, cos_f);
    h.plant_sine(2560, cos_b);
    h.input(1);
    h.rdram.plant_table<int16_t>(player + 0x2E, {0x2000});
    h.rdram.plant_table<int16_t>(player + 0x24, {0x3000});
    // Emptying the speed first leaves the input term alone in the result, so no earlier value
    // hides its rounding.
    h.rdram.write_f32(player + 0x54, 0.35f); // 0.0 after the approach
    // 5.9 has no exact float form, so products with it round and the grouping matters. A magnitude
    // of 32 would give a factor of exactly 1 and hide the order.
    h.rdram.write_f32(player + 0x20, 5.9f);
    h.args({player}).call(func_8026AA48, {{player + 0x48, 0x18}});
    const float g = 5.9f * (1.0f / 32.0f);
    const float speed = (cos_t * g) * 1.5f;
    const float side = (g * sin_t) * 10.0f;
    // Guards the chosen numbers themselves: if both groupings gave the same bits, the checks that
    // follow could not tell one order from the other.
    EXPECT_NE(side, g * (sin_t * 10.0f)); // the order shows in the bits
    EXPECT_NE(speed, cos_t * (g * 1.5f));
    EXPECT_EQ(h.rdram.f32(player + 0x54), speed);
    // The product and the sum are separate steps, as a fused multiply-add would round once instead
    // of twice and could change the last bit.
    float vx = speed * sin_f;
    vx += side * sin_b;
    float vz = speed * cos_f;
    vz += side * cos_b;
    EXPECT_EQ(h.rdram.f32(player + 0x48), vx);
    EXPECT_EQ(h.rdram.f32(player + 0x50), vz);
}

// When the first routine reports that it has dealt with the move, the update stops there. A speed
// of 50 would otherwise have reached the approach call, which must not happen.
TEST(Group12_111, AirSpeedUpdateLeavesItToTheFloorRoutine) {
    Fake<fn::func_8026A62C> own(returns_one);
    Fake<fn::func_8037A8B4> approach(approach_f);
    Player h;
    h.rdram.write_f32(player + 0x54, 50.0f);
    h.args({player}).call(func_8026AA48);
    EXPECT_EQ(own.calls().size(), 1u);
    EXPECT_TRUE(approach.calls().empty());
}

// X is the negated, truncated value of speed x stick / 5, and V is the tilt so far. If V has the
// opposite sign to X, it moves 64 toward X's side without the approach call and is held to 32
// beyond zero: -10 + 64 = 54 becomes 32. Otherwise the approach call moves V toward X, by 32 away
// from zero and by 64 back toward it.
TEST(Group12_111, TiltApproach) {
    struct Case {
        float speed, stick;
        int16_t v;
        int32_t target; // the approach's target, or a sentinel when it is not called
        uint32_t up, down;
        int16_t after;
    };
    // Lies outside the 16-bit range of real targets, so it cannot be mistaken for one.
    constexpr int32_t none = 0x7FFFFFFF;
    const Case cases[] = {
        {0.0f, 1.0f, 100, 0, 64, 64, 36},          // X = 0
        {-100.0f, 1.0f, -10, none, 0, 0, 32},      // X = 20 > 0, V < 0: V + 64 held to 32
        {-100.0f, 1.0f, -100, none, 0, 0, -36},
        {-100.0f, 1.0f, 0, 20, 32, 64, 20},        // V = 0 approaches
        {100.0f, 1.0f, 10, none, 0, 0, -32},       // X = -20 < 0, V > 0
        {100.0f, 1.0f, 100, none, 0, 0, 36},
        {100.0f, 1.0f, -100, -20, 64, 32, -36},
        {-50.0f, 0.21f, 0, 2, 32, 64, 2},          // T = trunc(-2.1) = -2, not -3
        {350000.0f, 1.0f, 0, -4464, 64, 32, -32},  // T = 70000: its low 16 bits 4464
    };
    for (const Case& c : cases) {
        Fake<fn::func_8037A860> approach(approach_i);
        Player h;
        h.rdram.write_f32(player + 0x54, c.speed);
        h.rdram.write_f32(pad + 0x08, c.stick);
        h.rdram.plant_table<int16_t>(player + 0x32, {c.v});
        h.args({player}).call(func_8026B004, {{player + 0x32, 2}});
        if (c.target == none) {
            EXPECT_TRUE(approach.calls().empty());
        } else {
            ASSERT_EQ(approach.calls().size(), 1u) << c.speed << " " << c.v;
            // The tilt is a signed halfword and must arrive sign-extended: -100 is passed as
            // 0xFFFFFF9C, not as 0xFF9C.
            EXPECT_EQ(approach.calls()[0].a[0], static_cast<uint32_t>(static_cast<int32_t>(c.v)));
            EXPECT_EQ(approach.calls()[0].a[1], static_cast<uint32_t>(c.target));
            EXPECT_EQ(approach.calls()[0].a[2], c.up);
            EXPECT_EQ(approach.calls()[0].a[3], c.down);
        }
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(player + 0x32)), c.after) << c.speed << " " << c.v;
    }
}

// Input is looked at before the fall itself. 0xA000 has both 0x2000 and 0x8000 set and leads to
// 0x0188088A, so 0x2000 takes precedence. Without either flag the word at player + 0x1C selects
// the animation: 1 gives 144, 2 gives 83, and both 0 and 3 give 86.
TEST(Group12_111, FallStepExitsAndAnimations) {
    struct Case {
        uint16_t input;
        uint32_t argument;
        uint32_t action;
        uint32_t animation;
    };
    const Case cases[] = {
        {0xA000, 0, 0x0188088A, 0}, {0x8000, 0, 0x008008A9, 0}, {0, 0, 0, 86},
        {0, 1, 0, 144},             {0, 2, 0, 83},             {0, 3, 0, 86},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8026B444> air;
        Player h;
        h.input(c.input);
        h.rdram.write_words(player + 0x1C, {c.argument});
        h.args({player}).sets({reg::v0}).call(func_8026B9AC);
        EXPECT_EQ(h.changed_to(), c.action);
        if (c.action != 0) {
            EXPECT_EQ(h.v0(), 1u);
            // An exit must return before the air step, since moving the player after the action
            // has changed would run the old step's motion under the new action.
            EXPECT_TRUE(air.calls().empty());
            continue;
        }
        EXPECT_EQ(h.v0(), 0u);
        ASSERT_EQ(air.calls().size(), 1u);
        EXPECT_EQ(air.calls()[0].a, (std::array<uint32_t, 4>{player, 0x04000471, c.animation, 1}));
    }
}

// Covers two airborne steps with the same input exits. In the first, the body yaw is turned by
// half a turn, 0x1234 to 0x9234, for air outcomes 0 and 1 but not for 3. The sound is tied to
// frame 6 alone; 5 and 7 stay silent.
TEST(Group12_111, TwoAirborneSteps) {
    struct Case {
        uint32_t outcome;
        int16_t frame;
        bool turned, sound;
    };
    const Case cases[] = {{3, 6, false, true}, {0, 5, true, false}, {1, 7, true, false}};
    for (const Case& c : cases) {
        Fake<fn::func_8025163C> landing;
        Fake<fn::func_8026B444> air([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.outcome); });
        Fake<fn::func_8031EB00> sound;
        Player h;
        h.rdram.plant_table<int16_t>(body + 0x1C, {0x1234});
        h.rdram.plant_table<int16_t>(body + 0x40, {c.frame});
        h.args({player}).sets({reg::v0}).call(func_8026BCC0, {{body + 0x1C, 2}});
        EXPECT_EQ(h.v0(), 0u);
        ASSERT_EQ(landing.calls().size(), 1u);
        EXPECT_EQ(landing.calls()[0].a[1], 0x04008081u);
        EXPECT_EQ(landing.calls()[0].a[2], 0u);
        ASSERT_EQ(air.calls().size(), 1u);
        EXPECT_EQ(air.calls()[0].a, (std::array<uint32_t, 4>{player, 0x04000473, 191, 1}));
        EXPECT_EQ(h.rdram.half(body + 0x1C), c.turned ? 0x9234u : 0x1234u);
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x045A8081u);
            EXPECT_EQ(sound.calls()[0].a[1], body + 0x54);
        }
    }
    // Both steps run on one Player to show that they share the exits for 0x2000 and 0x8000. The
    // change count reaches 2, one per step, and the landing, terrain and air fakes stay unused.
    for (uint16_t input : {uint16_t{0x2000}, uint16_t{0x8000}}) {
        Fake<fn::func_8025163C> landing;
        Fake<fn::func_8026B444> air;
        Fake<fn::func_8025118C> terrain;
        Player h;
        h.input(input);
        h.args({player}).sets({reg::v0}).call(func_8026BCC0);
        EXPECT_EQ(h.changed_to(), input == 0x2000 ? 0x0188088Au : 0x008008A9u);
        EXPECT_EQ(h.v0(), 1u);
        h.args({player}).sets({reg::v0}).call(func_8026BDCC);
        EXPECT_EQ(h.change.calls().size(), 2u);
        EXPECT_EQ(h.v0(), 1u);
        EXPECT_TRUE(air.calls().empty());
        EXPECT_TRUE(landing.calls().empty());
        EXPECT_TRUE(terrain.calls().empty());
    }
    Fake<fn::func_8025118C> terrain;
    Fake<fn::func_8026B444> air;
    Player h;
    h.args({player}).sets({reg::v0}).call(func_8026BDCC);
    EXPECT_EQ(h.v0(), 0u);
    const auto& log = gvda::testing::call_log();
    // With no input flags the second step makes two calls, terrain sound before air step. The log
    // is used because separate fakes would not show which came first.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].callee, fn::func_8025118C);
    EXPECT_EQ(log[0].a[0], player);
    EXPECT_EQ(log[1].a, (std::array<uint32_t, 4>{player, 0x04000470, 203, 1}));
}

// The ground outcome selects the follow-up: 1 leaves the ground, 2 sets the speed to zero, and 6
// bounces off the wall. On leaving, a negative speed gives action 0x00000050, while zero or more
// gives 0x04000470. If func_8026A598 returns nonzero, the step requests no action of its own.
TEST(Group12_111, GroundSlideStep) {
    struct Case {
        uint32_t outcome, leaves;
        float speed;
        uint32_t action;
        bool stopped, bounced;
    };
    const Case cases[] = {
        {0, 0, 10.0f, 0, false, false},          {1, 0, 10.0f, 0x04000470, false, false},
        {1, 0, -2.0f, 0x00000050, false, false}, {1, 0, 0.0f, 0x04000470, false, false},
        {1, 1, 10.0f, 0, false, false},          {2, 0, 10.0f, 0, true, false},
        {6, 0, 10.0f, 0, false, true},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8025163C> landing;
        Fake<fn::func_80251708> set_speed;
        Fake<fn::func_80256B24> motion([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.outcome); });
        Fake<fn::func_8026A598> leave([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.leaves); });
        Fake<fn::func_8026A12C> bounce(returns_one);
        Fake<fn::func_802509B8> animation;
        Player h;
        h.rdram.write_f32(player + 0x54, c.speed);
        // The slowdown factor is read from memory, so the expected speed is 0.75 x the planted
        // speed: 7.5 for 10 and -1.5 for -2.
        h.rdram.write_f32(0x80336C38, 0.75f);
        h.rdram.plant_table<int16_t>(player + 0x2C, {0x0777});
        h.rdram.write_words(body + 0x110, {0x12345678});
        h.args({player}).sets({reg::v0}).call(func_8026C880, {{player + 0x2C, 2}, {body + 0x1C, 2}});
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(landing.calls()[0].a[1], 0x04008081u);
        EXPECT_EQ(landing.calls()[0].a[2], 0u);
        ASSERT_EQ(set_speed.calls().size(), c.stopped ? 2u : 1u);
        EXPECT_EQ(set_speed.calls()[0].a[1], f32_to_bits(0.75f * c.speed));
        if (c.stopped) {
            EXPECT_EQ(set_speed.calls()[1].a[1], f32_to_bits(0.0f));
        }
        EXPECT_EQ(motion.calls()[0].a[1], 0u);
        EXPECT_EQ(leave.calls().size(), c.outcome == 1 ? 1u : 0u);
        if (c.outcome == 1) {
            EXPECT_EQ(leave.calls()[0].a[1], 0x00020460u);
        }
        EXPECT_EQ(h.changed_to(), c.action) << c.outcome << " " << c.speed;
        // The angle at player + 0x2C is reset when the step itself changes the action and keeps
        // 0x0777 otherwise, including when func_8026A598 takes over.
        EXPECT_EQ(h.rdram.half(player + 0x2C), c.action != 0 ? 0u : 0x0777u);
        EXPECT_EQ(bounce.calls().size(), c.bounced ? 1u : 0u);
        ASSERT_EQ(animation.calls().size(), 1u);
        EXPECT_EQ(animation.calls()[0].a[1], 77u);
        // The body yaw takes the low half of the word at body + 0x110, so 0x12345678 leaves
        // 0x5678. This holds for all the outcomes, also after an action change.
        EXPECT_EQ(h.rdram.half(body + 0x1C), 0x5678u);
    }
    Fake<fn::func_8025163C> landing;
    Player h;
    h.input(0x2000);
    h.args({player}).sets({reg::v0}).call(func_8026C880);
    EXPECT_EQ(h.changed_to(), 0x0188088Au);
    EXPECT_EQ(h.v0(), 1u);
    // Input 0x2000 leaves before the landing sound, so none of the slide's work is done and v0
    // carries the 1 from the change.
    EXPECT_TRUE(landing.calls().empty());
}

// Combines a timed fall with a single bounce. The timer is raised first: 30 becomes 31 and, more
// than 500 above the floor, the player falls, while 29 becomes 30 and stays. A landing bounces if
// the state is 0, the player is moving down and the floor normal is at least the limit. The
// vertical speed then flips and halves, -3.0 to 1.5, and the state becomes 1, so the next landing
// ends in 0x00840452.
TEST(Group12_111, GroundBounceStep) {
    struct Case {
        uint16_t timer;
        float height; // above the floor
        uint32_t outcome;
        uint16_t state;
        float vy, limit;
        uint32_t action;
        float vy_after;
        uint16_t state_after;
    };
    const Case cases[] = {
        {30, 600.0f, 0, 0, -3.0f, 0.5f, 0x0100088C, -3.0f, 0},  // 31st frame, high: falls
        {29, 600.0f, 0, 0, -3.0f, 0.5f, 0, -3.0f, 0},           // 30th frame stays
        {30, 500.0f, 0, 0, -3.0f, 0.5f, 0, -3.0f, 0},           // exactly 500 stays
        {5, 10.0f, 1, 0, -3.0f, 0.5f, 0, 1.5f, 1},              // bounces once
        {5, 10.0f, 1, 0, -3.0f, 0.75f, 0, 1.5f, 1},             // limit equal to the normal
        {5, 10.0f, 1, 0, -3.0f, 0.8f, 0x00840452, -3.0f, 0},    // floor too steep
        {5, 10.0f, 1, 1, -3.0f, 0.5f, 0x00840452, -3.0f, 1},    // second landing
        {5, 10.0f, 1, 0, 0.0f, 0.5f, 0x00840452, 0.0f, 0},      // not falling
        {5, 10.0f, 2, 0, 5.0f, 0.5f, 0x010208B0, 0.0f, 0},
        {5, 10.0f, 2, 0, -5.0f, 0.5f, 0x010208B0, -5.0f, 0},
        {5, 10.0f, 6, 0, -5.0f, 0.5f, 0, -5.0f, 0},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8026A818> air;
        Fake<fn::func_80256B24> motion([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.outcome); });
        Fake<fn::func_802514AC> sound;
        Fake<fn::func_8026A12C> bounce(returns_one);
        Fake<fn::func_802509B8> animation;
        Player h;
        // Two adjacent halfwords are planted at once: the bounce state at 0x18 and the timer at
        // 0x1A.
        h.rdram.plant_table<uint16_t>(player + 0x18, {c.state, c.timer});
        h.rdram.write_f32(player + 0x40, 100.0f + c.height);
        h.rdram.write_f32(player + 0x70, 100.0f);
        h.rdram.write_f32(player + 0x4C, c.vy);
        h.rdram.write_f32(floor_record + 0x20, 0.75f);
        h.rdram.write_f32(0x80336C4C, c.limit);
        h.rdram.write_words(player + 8, {0x100});
        h.args({player}).sets({reg::v0}).call(func_8026DE98, {{player + 8, 4}, {player + 0x18, 4}, {player + 0x4C, 4}});
        EXPECT_EQ(h.rdram.half(player + 0x1A), c.timer + 1u);
        EXPECT_EQ(h.changed_to(), c.action) << c.timer << " " << c.outcome;
        if (c.action == 0x0100088C) {
            EXPECT_EQ(h.change.calls()[0].a[2], 1u);
            EXPECT_EQ(h.v0(), 1u);
            EXPECT_TRUE(air.calls().empty());
            continue;
        }
        // Outcomes 1 and 2 may also request an action, but the step drops that result, finishes
        // its animation and returns 0. The early fall is the one exit that returns 1.
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(air.calls().size(), 1u);
        // Hitting a wall, outcome 2, removes upward speed and keeps downward speed: 5.0 becomes
        // 0.0 and -5.0 stays.
        EXPECT_EQ(h.rdram.f32(player + 0x4C), c.vy_after);
        EXPECT_EQ(h.rdram.half(player + 0x18), c.state_after);
        ASSERT_EQ(sound.calls().size(), c.outcome == 1 ? 1u : 0u);
        if (c.outcome == 1) {
            EXPECT_EQ(sound.calls()[0].a[1], 0x04088081u);
        }
        // Outcome 2 adds bit 0x2 to the word, and the planted 0x100 shows that the other bits
        // survive.
        EXPECT_EQ(h.rdram.word(player + 8), c.outcome == 2 ? 0x102u : 0x100u);
        EXPECT_EQ(bounce.calls().size(), c.outcome == 6 ? 1u : 0u);
        ASSERT_EQ(animation.calls().size(), 1u);
        EXPECT_EQ(animation.calls()[0].a[1], 145u);
    }
}
