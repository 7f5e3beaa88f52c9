// Hovering object that dives at P or swells and fires: states 0 to 3.
#include "state_fakes.h"

#include <string>

using namespace gvda;
using namespace sub18;
using gvda::testing::call_log;
using gvda::testing::Fake;

namespace {

constexpr uint32_t other_obj = 0x80203000;
// Table of signed 16-bit yaw offsets, one for each look-around step. The tests plant three
// entries.
constexpr uint32_t looks_at = 0x803328B8;
// State 0 and state 1 have separate far limits, 9000 and 8000 here. Different values show which
// one a handler reads.
constexpr uint32_t reach0_at = 0x80338A5C;
constexpr uint32_t reach1_at = 0x80338A60;
constexpr uint32_t swell_at = 0x80338A64;
constexpr uint32_t stop_at = 0x80338A68;


// Shared by the tests of all four states. The defaults describe a fully grown object that does not
// yet face P, and the lambdas read these fields at call time, so a test sets them before run().
// They hold this, so a Hover must not be copied.
struct Hover {
    uint32_t grown = 1, facing = 0, random = 0, stopped = 0, gap = 0, pitch = 0x1000, levelled = 0, swell = 0;
    uint32_t switch_to = 0; // a current object the facing turn switches to
    float r = 0.0f;
    Fake<fn::func_802FA544> grow{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, grown); }};
    // The facing yaw +0xD4 turned toward a0 (after switching the current object when asked).
    Fake<fn::func_802FA748> face{[this](uint8_t* r, velkor_context* ctx) {
        if (switch_to != 0) {
            sw(r, current_pointer, switch_to);
        }
        turn_field(0xD4)(r, ctx);
    }};
    // Reports the chosen answer but leaves the yaw at +0xC8 alone, so a change of yaw seen in a
    // test was written by the handler itself.
    Fake<fn::func_8029E5EC> turn{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, facing); }};
    Fake<fn::func_80383BB0> rng{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, random); }};
    Fake<fn::func_802FA5D0> speed{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, stopped); }};
    Fake<fn::func_802A11A8> angle_gap{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, gap); }};
    Fake<fn::func_802FA4C4> pitch_to_p{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, pitch); }};
    Fake<fn::func_802FA6D4> turn_pitch{returns(0)};
    Fake<fn::func_802FA7BC> turn_roll{turn_field(0xD8)};
    Fake<fn::func_80383CB4> random_float{[this](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, r); }};
    Fake<fn::func_802FA618> vertical{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, levelled); }};
    Fake<fn::func_802FAAC8> swelling{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, swell); }};
    Fake<fn::func_802FA25C> clamp{clamp_s16_reached};
    Fake<fn::func_802CA1E0> sound;
    Fake<fn::func_8030CD30> fire;
    Harness h;

    Hover() {
        plant_objects(h);
        h.rdram.write_f32(reach0_at, 9000.0f);
        h.rdram.write_f32(reach1_at, 8000.0f);
        h.rdram.write_f32(swell_at, 0.125f);
        h.rdram.write_f32(stop_at, 0.75f);
        h.rdram.plant_table<int16_t>(looks_at, {0x2000, -0x2000, 0x1000});
        // 500 is below 2000 and so within reach, which means that a test about looking around has
        // to plant another distance.
        floats(h, obj + 0x15C, {500.0f});
        word(h, obj + 0x160, 0x4444);
        // The yaw and the facing yaw differ, 0x100 against 0x300, so a handler that mixes up the
        // two fields gives a wrong number.
        word(h, obj + 0xC8, 0x100);
        word(h, obj + 0xD4, 0x300);
        floats(h, obj + 0xA4, {1000.0f});
        floats(h, peer + 0xA4, {100.0f});
        floats(h, obj + 0xB8, {3.0f});
    }
    void run(velkor_func_t* f) { h.call(f, {{obj, 0x260}}); }
};

} // namespace

TEST(Group18_205, StateZeroDecidesNothingBeforeTheScaleIsReached) {
    Hover s;
    s.grown = 0;
    // Facing and distance would both allow state 1, so the scale alone holds the object back. The
    // speed is cleared even on this early way out.
    s.facing = 1;
    call_log().clear();
    s.run(func_802FE988);
    EXPECT_EQ(callee_order(), std::vector<uint32_t>{callee_id(fn::func_802FA544)});
    EXPECT_EQ(call_args(s.grow.calls()[0], 3), (std::vector<uint32_t>{obj + 0x2C, bits(1.5f), bits(0.02f)}));
    EXPECT_EQ(s.h.rdram.f32(obj + 0xB8), 0.0f);
    EXPECT_EQ(s32_at(s.h, obj + 0x14C), 0);
}

TEST(Group18_205, StateZeroFacesPInReach) {
    struct Case {
        float distance; // reach: 9000 or more, or below 2000
        uint32_t facing;
        bool in_reach;
        int32_t state;
    };
    // The reach has a gap in the middle: 1999 and 9000 are inside, 2000 and 8999 outside. Outside
    // it the object stays in state 0 although the turn would report facing, since neither turn is
    // called.
    const Case cases[] = {{1999.0f, 1, true, 1}, {1999.0f, 0, true, 0}, {9000.0f, 1, true, 1},
                          {2000.0f, 1, false, 0}, {8999.0f, 1, false, 0}};
    for (const Case& c : cases) {
        Hover s;
        s.facing = c.facing;
        s.random = 1;
        floats(s.h, obj + 0x15C, {c.distance});
        word(s.h, obj + 0xF4, 0);
        s.run(func_802FE988);
        EXPECT_EQ(s32_at(s.h, obj + 0x14C), c.state) << c.distance;
        if (c.in_reach) {
            ASSERT_EQ(s.face.calls().size(), 1u);
            // Both turns get the same target and step: the facing yaw at +0xD4 and the body yaw
            // move together in this state.
            EXPECT_EQ(call_args(s.face.calls()[0], 2), (std::vector<uint32_t>{0x4444, 768}));
            EXPECT_EQ(call_args(s.turn.calls()[0], 2), (std::vector<uint32_t>{0x4444, 768}));
        } else {
            EXPECT_EQ(s.face.calls().size(), 0u);
            EXPECT_EQ(s32_at(s.h, obj + 0xF4), 1) << c.distance; // one look-around step
        }
    }
}

TEST(Group18_205, StateZeroLooksAroundTwoOrThreeTimes) {
    struct Case {
        int32_t step;
        uint32_t random;
        bool ends;
        int32_t look_yaw;
        size_t draws;
    };
    // The number of looks is 2 plus bit 0 of the draw. Step 2 therefore ends on draws 0 and 2 and
    // goes on with 1 and 3. Steps 0 and 1 draw as well but cannot end, and from step 3 on the end
    // comes without a draw, before the three-entry table could be read out of bounds.
    const Case cases[] = {{0, 0, false, 0x100 + 0x2000, 1}, {1, 1, false, 0x100 - 0x2000, 1},
                          {2, 0, true, 0x55, 1},           {2, 3, false, 0x100 + 0x1000, 1},
                          {2, 2, true, 0x55, 1},           {2, 1, false, 0x100 + 0x1000, 1}, // bit 0 of the draw only
                          {3, 1, true, 0x55, 0},           {7, 0, true, 0x55, 0}};
    for (const Case& c : cases) {
        Hover s;
        s.random = c.random;
        // 5000 lies between the near and the far limit, so the look-around branch runs.
        floats(s.h, obj + 0x15C, {5000.0f});
        word(s.h, obj + 0xF4, c.step);
        word(s.h, obj + 0xFC, 0x55);
        s.run(func_802FE988);
        EXPECT_EQ(s32_at(s.h, obj + 0x14C), c.ends ? 1 : 0) << c.step << " " << c.random;
        EXPECT_EQ(s32_at(s.h, obj + 0xF4), c.ends ? 0 : c.step + 1);
        // A look is the table offset added to the yaw 0x100, not to the last look yaw. When the
        // looking ends, the planted 0x55 stays and the step goes back to 0 for the next time.
        EXPECT_EQ(s32_at(s.h, obj + 0xFC), c.look_yaw);
        EXPECT_EQ(s.rng.calls().size(), c.draws);
    }
}

// Out of reach the object brakes to 0.0 by 0.75 a run, and it returns to state 0 only when the
// speed callee reports arrival. It does not turn toward P on the way.
TEST(Group18_205, StateOneStopsAndLooksAgainWhenPIsOutOfReach) {
    for (const uint32_t stopped : {0u, 1u}) {
        Hover s;
        s.stopped = stopped;
        // One below state 1's limit of 8000 and far above the near limit.
        floats(s.h, obj + 0x15C, {7999.0f});
        word(s.h, obj + 0x14C, 1);
        s.run(func_802FEB00);
        ASSERT_EQ(s.speed.calls().size(), 1u);
        EXPECT_EQ(s.speed.calls()[0].f12, 0.0f);
        EXPECT_EQ(s.speed.calls()[0].f14, 0.75f);
        EXPECT_EQ(s32_at(s.h, obj + 0x14C), stopped ? 0 : 1);
        EXPECT_EQ(s.face.calls().size(), 0u);
    }
}

TEST(Group18_205, StateOneChoosesTheDiveOrTheSwell) {
    struct Case {
        std::string name;
        uint32_t gap;
        float height, distance; // O's height; P's is 100
        int32_t parameter;
        uint32_t random;
        int32_t state;
    };
    // A decision needs a gap below 8192, and then either a height difference above 400 or a
    // distance below 400. 500.5 - 100 = 400.5 passes, 500.0 - 100 = 400 does not, and 399 passes
    // where 400 fails. After that, state 3 needs a nonzero parameter and an odd draw, and
    // everything else dives.
    const Case cases[] = {
        {"not facing", 8192, 1000.0f, 500.0f, 1, 1, 1},
        {"facing, high", 8191, 500.5f, 500.0f, 0, 1, 2},
        {"facing, 400 above", 8191, 500.0f, 500.0f, 1, 1, 1},
        {"facing, near", 0, 100.0f, 399.0f, 1, 0, 2},
        {"facing, at 400", 0, 100.0f, 400.0f, 1, 1, 1},
        {"fires", 0, 1000.0f, 500.0f, 1, 3, 3},
        {"parameter 0 dives", 0, 1000.0f, 500.0f, 0, 3, 2},
        {"even draw dives", 0, 1000.0f, 500.0f, 2, 2, 2},
        {"in reach far out", 0, 1000.0f, 8000.0f, 1, 3, 3},
    };
    for (const Case& c : cases) {
        Hover s;
        s.gap = c.gap;
        s.random = c.random;
        word(s.h, obj + 0x14C, 1);
        floats(s.h, obj + 0xA4, {c.height});
        floats(s.h, obj + 0x15C, {c.distance});
        word(s.h, obj + 0x144, c.parameter);
        s.pitch = 0x00014000; // only the low 16 bits are the angle
        // The two values are no real sine and cosine pair. Being different, they show which one
        // feeds the forward speed and which the vertical one.
        sine_at(s.h, 0x4000, 0.5f, 0.25f);
        call_log().clear();
        s.run(func_802FEB00);
        const auto order = callee_order();
        // Only the first four calls are fixed. What follows depends on the case, so the rest of
        // the order is left open.
        EXPECT_EQ(std::vector<uint32_t>(order.begin(), order.begin() + 4),
                  (std::vector<uint32_t>{callee_id(fn::func_802FA5D0), callee_id(fn::func_802FA748), callee_id(fn::func_8029E5EC),
                                         callee_id(fn::func_802A11A8)}));
        EXPECT_EQ(s32_at(s.h, obj + 0x14C), c.state) << c.name;
        EXPECT_EQ(s.speed.calls()[0].f12, 10.0f);
        EXPECT_EQ(s.speed.calls()[0].f14, 0.5f);
        EXPECT_EQ(call_args(s.face.calls()[0], 2), (std::vector<uint32_t>{0x4444, 1024}));
        EXPECT_EQ(call_args(s.turn.calls()[0], 2), (std::vector<uint32_t>{0x4444, 512}));
        // The facing yaw has turned from 0x300 by 1024 when the gap is measured.
        EXPECT_EQ(call_args(s.angle_gap.calls()[0], 2), (std::vector<uint32_t>{0x4444, 0x700}));
        // The draw is skipped when there is nothing to decide: no decision was reached, or
        // parameter 0 dives in any case. An extra draw would shift a shared random sequence.
        EXPECT_EQ(s.rng.calls().size(), c.state == 1 || c.parameter == 0 ? 0u : 1u) << c.name;
        if (c.state == 3) {
            EXPECT_EQ(s.h.rdram.f32(obj + 0x10C), 0.125f);
            EXPECT_EQ(s.pitch_to_p.calls().size(), 0u);
        }
        if (c.state == 2) {
            ASSERT_EQ(s.pitch_to_p.calls().size(), 1u);
            EXPECT_EQ(s.pitch_to_p.calls()[0].f12, -200.0f);
            EXPECT_EQ(s.pitch_to_p.calls()[0].a[1], 0u);
            // The full word is stored for the dive to use as its pitch target, although the table
            // lookup used just the low half.
            EXPECT_EQ(s.h.rdram.word(obj + 0x104), 0x00014000u);
            EXPECT_EQ(s.h.rdram.f32(obj + 0xB8), 25.0f * 0.25f);
            EXPECT_EQ(s.h.rdram.f32(obj + 0xB0), -25.0f * 0.5f);
            // The vertical speed is -25 x 0.5 = -12.5 and the acceleration -12.5 / -30, about
            // 0.417. The dive adds it on each falling run, so the fall is used up after about 30
            // runs.
            EXPECT_EQ(s.h.rdram.f32(obj + 0x100), (-25.0f * 0.5f) / -30.0f);
        }
    }
}

TEST(Group18_205, DiveFallsWithItsAccelerationAndDrawsOneOfThreeRolls) {
    struct Case {
        float r;
        int32_t roll;
    };
    // The draw is scaled by 3 and cut to 0, 1 or 2, then mapped to -4096, 0 or 4096. 0.3333 x 3 =
    // 0.9999 still gives 0, while 0.34 x 3 = 1.02 gives 1.
    for (const Case c : {Case{0.0f, -4096}, Case{0.3333f, -4096}, Case{0.34f, 0}, Case{0.999f, 4096}}) {
        Hover s;
        s.r = c.r;
        // -5.0 + 0.75 = -4.25 is still below zero, so this run stays in the falling half of the
        // handler, which makes no vertical approach.
        floats(s.h, obj + 0xB0, {-5.0f});
        floats(s.h, obj + 0x100, {0.75f});
        word(s.h, obj + 0x104, 0x1800);
        word(s.h, obj + 0x154, 9);
        call_log().clear();
        s.run(func_802FED50);
        EXPECT_EQ(callee_order(), (std::vector<uint32_t>{callee_id(fn::func_8029E5EC), callee_id(fn::func_802FA6D4),
                                                         callee_id(fn::func_80383CB4)}));
        EXPECT_EQ(s.h.rdram.f32(obj + 0xB0), -4.25f);
        // The body yaw chases the facing yaw at +0xD4, not P's direction at +0x160, so the dive
        // keeps the heading it had when it was chosen.
        EXPECT_EQ(call_args(s.turn.calls()[0], 2), (std::vector<uint32_t>{0x300, 2048}));
        EXPECT_EQ(call_args(s.turn_pitch.calls()[0], 2), (std::vector<uint32_t>{0x1800, 1024}));
        EXPECT_EQ(s32_at(s.h, obj + 0x108), c.roll) << c.r;
        EXPECT_EQ(s32_at(s.h, obj + 0x154), 0);
        EXPECT_EQ(s.vertical.calls().size(), 0u);
    }
}

TEST(Group18_205, ClimbTurnsBackAndEndsLevelWithTheRollAtZero) {
    struct Case {
        std::string name;
        float p_height; // O's height is 1000
        int32_t roll, roll_target; // +0xD8 and +0x108 before; the roll turns by 300
        uint32_t levelled;
        int32_t state, roll_target_after, yaw;
        float vertical_target;
    };
    // The yaw loses a quarter of the roll that the roll turn leaves, truncated toward zero.
    const Case cases[] = {
        {"P above", 800.5f, 0, 4096, 1, 2, 4096, 0x100 - 75, 20.0f},
        {"levelling", 800.0f, 0, 4096, 0, 2, 4096, 0x100 - 75, 0.0f},
        {"level, roll back at 0", 800.0f, 200, 0, 1, 1, 0, 0x100, 0.0f},
        {"level, still rolled", 100.0f, 307, 0, 1, 2, 0, 0x100 - 1, 0.0f},
        {"rolled the other way", 100.0f, -307, 0, 1, 2, 0, 0x100 + 1, 0.0f},
    };
    for (const Case& c : cases) {
        Hover s;
        s.levelled = c.levelled;
        word(s.h, obj + 0x14C, 2);
        // A vertical speed that is no longer negative selects the climbing half of the same
        // handler that the dive test runs.
        floats(s.h, obj + 0xB0, {0.0f});
        floats(s.h, peer + 0xA4, {c.p_height});
        word(s.h, obj + 0xD8, c.roll);
        word(s.h, obj + 0x108, c.roll_target);
        call_log().clear();
        s.run(func_802FED50);
        const auto order = callee_order();
        EXPECT_EQ(std::vector<uint32_t>(order.begin(), order.begin() + 3),
                  (std::vector<uint32_t>{callee_id(fn::func_802FA6D4), callee_id(fn::func_802FA7BC), callee_id(fn::func_802FA748)}));
        EXPECT_EQ(s32_at(s.h, obj + 0x14C), c.state) << c.name;
        EXPECT_EQ(s32_at(s.h, obj + 0x108), c.roll_target_after) << c.name;
        EXPECT_EQ(s32_at(s.h, obj + 0xC8), c.yaw) << c.name;
        EXPECT_EQ(call_args(s.turn_pitch.calls()[0], 2), (std::vector<uint32_t>{0, 256}));
        EXPECT_EQ(call_args(s.turn_roll.calls()[0], 2), (std::vector<uint32_t>{static_cast<uint32_t>(c.roll_target), 300}));
        // The facing yaw is turned toward the yaw already changed by the roll, so the roll turn
        // has to come first.
        EXPECT_EQ(call_args(s.face.calls()[0], 2), (std::vector<uint32_t>{static_cast<uint32_t>(c.yaw), 2048}));
        ASSERT_EQ(s.vertical.calls().size(), 1u);
        EXPECT_EQ(s.vertical.calls()[0].f12, c.vertical_target) << c.name;
        EXPECT_EQ(s.vertical.calls()[0].f14, 0.5f);
    }
}

TEST(Group18_205, SwellWaitsForPToBeFacedThenFiresAtAClampedPitch) {
    struct Case {
        std::string name;
        uint32_t facing, swell, pitch;
        int32_t state, timer;
        bool fires;
        uint32_t fired_pitch;
    };
    // The swelling callee has three answers: 0 keeps swelling, 1 fires and stays in state 3, and
    // -1 returns to state 0. The pitch is clamped as a signed number to 2048..0x3000, so
    // 0xFFFFF000, which is -4096, ends at 2048. Compared as unsigned it would end at 0x3000.
    const Case cases[] = {
        {"not facing", 0, 1, 0x2800, 3, 0, false, 0},
        {"swelling", 1, 0, 0x2800, 3, 9, false, 0},
        {"over", 1, static_cast<uint32_t>(-1), 0x2800, 0, 9, false, 0},
        {"fires", 1, 1, 0x2800, 3, 9, true, 0x2800},
        {"fires low, clamped", 1, 1, 0x0100, 3, 9, true, 2048},
        {"fires steep, clamped", 1, 1, 0x7000, 3, 9, true, 0x3000},
        {"fires down, clamped", 1, 1, 0xFFFFF000, 3, 9, true, 2048},
    };
    for (const Case& c : cases) {
        Hover s;
        s.facing = c.facing;
        s.swell = c.swell;
        s.pitch = c.pitch;
        word(s.h, obj + 0x14C, 3);
        word(s.h, obj + 0x154, 9);
        // 0x4444 - 0x4000 = 0x444, or 1092, is covered by one step of 2048, so the facing yaw
        // lands on P's direction. From 0x300 the difference of 0x4144 is too large for one step.
        word(s.h, obj + 0xD4, c.facing ? 0x4000 : 0x300); // within 2048 of P's direction, or not
        s.run(func_802FEF18);
        EXPECT_EQ(s.h.rdram.f32(obj + 0xB8), 0.0f);
        EXPECT_EQ(call_args(s.face.calls()[0], 2), (std::vector<uint32_t>{0x4444, 2048}));
        EXPECT_EQ(s32_at(s.h, obj + 0x14C), c.state) << c.name;
        // Not facing P restarts the timer at 0, while the facing cases must leave the planted 9
        // alone.
        EXPECT_EQ(s32_at(s.h, obj + 0x154), c.timer) << c.name;
        // Facing P, the yaw takes the facing yaw that the turn left.
        EXPECT_EQ(s32_at(s.h, obj + 0xC8), c.facing ? 0x4444 : 0x100) << c.name;
        if (c.facing) {
            ASSERT_EQ(s.swelling.calls().size(), 1u);
            EXPECT_EQ(call_args(s.swelling.calls()[0], 3), (std::vector<uint32_t>{obj + 0x10C, bits(1.2f), bits(1.1f)}));
        }
        ASSERT_EQ(s.fire.calls().size(), c.fires ? 1u : 0u) << c.name;
        if (!c.fires) continue;
        EXPECT_EQ(s.pitch_to_p.calls()[0].f12, 0.0f);
        EXPECT_EQ(call_args(s.clamp.calls()[0], 3).at(1), 2048u);
        EXPECT_EQ(call_args(s.clamp.calls()[0], 3).at(2), 0x3000u);
        EXPECT_EQ(s.sound.calls()[0].a[0], 0x50558081u);
        EXPECT_EQ(call_args(s.fire.calls()[0], 4), (std::vector<uint32_t>{0, 38, 20, bits(2.5f)}));
        // The first four arguments are checked in registers, the other four on the stack. The
        // pitch is the last of them and must be the clamped one.
        EXPECT_EQ(s.fire.calls()[0].stack_words<4>(),
                  (std::array<uint32_t, 4>{203, bits(25.0f), bits(20.0f), c.fired_pitch})) << c.name;
    }
}

TEST(Group18_205, HandlersReReadTheCurrentObjectAfterEachCall) {
    Hover s;
    s.facing = 1;
    s.switch_to = other_obj;
    // The answer -1 makes the handler write the state after the switch, so that write shows which
    // object it used.
    s.swell = static_cast<uint32_t>(-1);
    word(s.h, obj + 0x14C, 3);
    word(s.h, other_obj + 0x14C, 3);
    // Within one step of 0x4444, so the new object counts as facing P and the handler goes on to
    // the swelling call.
    word(s.h, other_obj + 0xD4, 0x4000);
    s.h.call(func_802FEF18, {{current_pointer, 4}, {obj, 0x260}, {other_obj, 0x260}});
    EXPECT_EQ(s32_at(s.h, other_obj + 0x14C), 0);
    EXPECT_EQ(s32_at(s.h, other_obj + 0xC8), 0x4444);
    // The old object was in state 3 as well, and a stale pointer would have set it to 0.
    EXPECT_EQ(s32_at(s.h, obj + 0x14C), 3);
    EXPECT_EQ(s.swelling.calls()[0].a[0], other_obj + 0x10C);
}
