// Pelbo's moving-action routines.
#include "object_lists.h"

#include <vector>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Base of the record that each test in this file fills and passes as the first argument. Field
// offsets count from here, so a change of base moves all planted fields together but not the
// constant tables, which have addresses of their own.
constexpr uint32_t m = 0x8033B170;
const uint32_t pelbo = object_at(0);
// Block that the tests link from the record's word at +0x68. The code under test reads a signed
// type at +0x00 and a slope at +0x20 from it.
constexpr uint32_t ground = 0x80300000;

} // namespace

// The routine replaces the height at +0x40 with the one at +0x70 (50 becomes 12.5), then builds
// the alignment arguments from the record and leaves the chosen transform's address in the object
// at +0x50.
TEST(Group13_112, StandOnTheGroundAndAlign) {
    // the transform index is the record's u16 at +0x00: 0x8002 picks a transform past 0x8033B2C0, not before it
    for (const uint16_t index : {uint16_t{2}, uint16_t{0x8002}}) {
        Fake<fn::func_80379AA4> align;
        Harness h;
        h.rdram.plant_table<uint16_t>(m, {index});
        h.rdram.write_f32(m + 0x40, 50);
        h.rdram.write_f32(m + 0x70, 12.5f);
        write_s16(h, m + 0x2E, -0x2000);
        h.rdram.write_words(m + 0x88, {pelbo});
        h.args({m}).call(func_80264024, {{m + 0x40, 4}, {pelbo + 0x50, 4}});
        EXPECT_EQ(h.rdram.f32(m + 0x40), 12.5f);
        // The unsigned index counts 64-byte entries: 2 gives 0x8033B340 and 0x8002 gives
        // 0x8053B340. Sign-extending the second index would give 0x8013B340 instead.
        const uint32_t transform = 0x8033B2C0 + 64u * index;
        // The facing 0xE000 is negative as a signed half, so it must arrive widened to 0xFFFFE000.
        // The 40 travels as raw float bits in the fourth integer argument.
        EXPECT_EQ(align.calls()[0].a, (std::array<uint32_t, 4>{transform, m + 0x3C, 0xFFFFE000, f32_to_bits(40)}));
        EXPECT_EQ(h.rdram.word(pelbo + 0x50), transform);
    }
}

// One call picks the ground, limits the wanted speed t, steps the speed, turns the facing and then
// runs the alignment. A target of 5 is raised to t = 24, while 40 is held to 48 on type 9 and to
// 64 on type 0.
TEST(Group13_112, SpeedOnTheGround) {
    struct Case {
        float target, speed, floor_height;
        int16_t surface, type;
        float slope;
        // Worked rows: speed 10 gains 1.1 - 10 / 58, about 0.928. Speed -2 gains the standstill
        // 1.5 and ends at -0.5. Speed 70 is above t, so it loses 1 to give 69 and is then cut to
        // 64.
        float after;
        // True when the floor height is strictly below the surface value: 0 against 20 switches,
        // 20 against 20 does not. The switch replaces the ground pointer and raises the floor
        // height to the surface.
        bool on_level_surface;
    };
    // Acceleration constants: 1.5 from standstill, 1.1 - s / 58 otherwise; slope limit 0.5.
    const Case cases[] = {
        {5, 10, 0, -100, 0, 0.9f, (1.1f - 10 / 58.0f) + 10, false},   // t = 24 >= s
        {40, 50, 0, -100, 9, 0.9f, 49, false},                        // t = 48 < s on a slope-free ground
        {40, 50, 0, -100, 0, 0.9f, (1.1f - 50 / 58.0f) + 50, false},  // t = 64
        {5, 30, 0, -100, 0, 0.4f, 30, false},                         // steep: no slowing
        {5, -2, 0, -100, 0, 0.9f, -0.5f, false},
        {40, 70, 0, -100, 0, 0.9f, 64, false},                        // slowed, then limited to 64
        {5, 10, 0, 20, 0, 0.9f, (1.1f - 10 / 58.0f) + 10, true},      // below the surface
        {5, 10, 20, 20, 0, 0.9f, (1.1f - 10 / 58.0f) + 10, false},    // at the surface
        {5, 0, 0, -100, 0, 0.9f, 1.5f, false},                        // s = 0 starts
        {5, 24, 0, -100, 0, 0.9f, (1.1f - 24 / 58.0f) + 24, false},   // t = s still accelerates
        {5, 30, 0, -100, 0, 0.5f, 29, false},                         // a slope at the limit slows
    };
    for (const Case& c : cases) {
        // The argument is the heading at +0x24 minus the facing, 0x1000 - 0x0800 = 0x0800. Halving
        // it leaves a gap of 0x0400, which the routine subtracts from the heading to get the
        // facing 0x0C00.
        Fake<fn::func_8037A860> approach([](uint8_t*, velkor_context* ctx) { returns(ctx, gpr(ctx, reg::a0) / 2); });
        uint32_t facing_after = 0; // the alignment reads the new facing
        // The facing is captured inside the fake because a read after the call could not tell
        // whether the store came before the alignment or after it.
        Fake<fn::func_80264B54> after([&](uint8_t* rdram, velkor_context*) { facing_after = lhu(rdram, m + 0x2E); });
        Harness h;
        h.rdram.plant_table<float>(0x80336AB4, {1.5f, 1.1f, 0.5f});
        h.rdram.write_f32(m + 0x20, c.target);
        h.rdram.plant_table<int16_t>(m + 0x24, {0x1000});
        write_s16(h, m + 0x2E, 0x0800);
        h.rdram.write_f32(m + 0x54, c.speed);
        h.rdram.write_words(m + 0x68, {ground});
        h.rdram.write_f32(m + 0x70, c.floor_height);
        write_s16(h, m + 0x76, c.surface);
        write_s16(h, ground, c.type);
        h.rdram.write_f32(ground + 0x20, c.slope);
        // The replacement ground at 0x8032DAF8 needs a slope of its own, since in the row below
        // the surface the record's pointer moves to it during the call.
        h.rdram.write_f32(0x8032DAF8 + 0x20, 0.9f);
        h.args({m}).call(func_80264E18, {{m + 0x2E, 2}, {m + 0x54, 4}, {m + 0x68, 4}, {m + 0x70, 4}, {0x8032DAF8 + 0x28, 4}});
        EXPECT_FLOAT_EQ(h.rdram.f32(m + 0x54), c.after) << c.target << " " << c.speed;
        EXPECT_EQ(approach.calls()[0].a, (std::array<uint32_t, 4>{0x0800, 0, 2048, 2048}));
        EXPECT_EQ(h.rdram.half(m + 0x2E), 0x1000u - 0x0400u);
        EXPECT_EQ(after.calls()[0].a[0], m);
        EXPECT_EQ(facing_after, 0x1000u - 0x0400u);
        if (c.on_level_surface) {
            EXPECT_EQ(h.rdram.word(m + 0x68), 0x8032DAF8u);
            EXPECT_EQ(h.rdram.f32(m + 0x70), 20.0f);
            EXPECT_EQ(h.rdram.f32(0x8032DAF8 + 0x28), 20.0f);
        } else {
            EXPECT_EQ(h.rdram.word(m + 0x68), ground);
        }
    }
}

// The speed step is (k - s / 58) + s in single precision: from 0.4658 it gives 0x3FC764FA, where
// (k + s) - s / 58, k + (s - s / 58) or the sum in double give 0x3FC764F9.
TEST(Group13_112, SpeedStepGroupsAsStated) {
    // Returning 0 makes the facing equal the heading at once, so the speed word is the one result
    // that this test depends on.
    Fake<fn::func_8037A860> approach([](uint8_t*, velkor_context* ctx) { returns(ctx, 0); });
    Fake<fn::func_80264B54> after;
    Harness h;
    h.rdram.plant_table<float>(0x80336AB4, {1.5f, 1.1f, 0.5f});
    h.rdram.write_f32(m + 0x20, 5);
    h.rdram.write_f32(m + 0x54, 0.4658f);
    h.rdram.write_words(m + 0x68, {ground});
    h.rdram.write_f32(m + 0x70, 0);
    write_s16(h, m + 0x76, -100);
    write_s16(h, ground, 0);
    h.args({m}).call(func_80264E18, {{m + 0x2E, 2}, {m + 0x54, 4}});
    // The raw bits are compared because the wrong groupings land just one unit in the last place
    // lower, a gap that EXPECT_FLOAT_EQ would accept.
    EXPECT_EQ(h.rdram.word(m + 0x54), 0x3FC764FAu);
}

// The ground class scales the given step of 0.25: by 3 for class 21, by 2 for 20, by 4 for 19 and
// by 2 for class 2. The return value is 1 once the eased speed is 0, including when it was 0
// already.
TEST(Group13_112, SlowDownByGroundClass) {
    struct Case {
        int32_t ground_class;
        float speed, step;
        uint32_t stopped;
    };
    const Case cases[] = {{21, 10, 0.75f, 0}, {20, 10, 0.5f, 0}, {19, 10, 1.0f, 0}, {2, 0.5f, 0.5f, 1}, {2, 0, 0.5f, 1}};
    for (const Case& c : cases) {
        Fake<fn::func_8025177C> ground_class([&](uint8_t*, velkor_context* ctx) { returns(ctx, static_cast<uint32_t>(c.ground_class)); });
        Fake<fn::func_8037A8B4> approach([](uint8_t*, velkor_context* ctx) {
            // The first two float arguments come in f12 and f14, but the third comes as bits in
            // a2, and the result goes back in f0. The target in f14 is not used here; it is
            // checked to be 0 below.
            const float from = get_f32(ctx, 12), step = bits_to_f32(gpr(ctx, reg::a2));
            set_f32(ctx, 0, from - step > 0 ? from - step : 0.0f);
        });
        Fake<fn::func_80264B54> after;
        Harness h;
        h.rdram.plant_table<float>(0x80336AC0, {4, 2});
        h.rdram.write_f32(m + 0x54, c.speed);
        h.sets({reg::v0}).args({m, f32_to_bits(0.25f)}).call(func_80265080, {{m + 0x54, 4}});
        EXPECT_EQ(h.v0(), c.stopped);
        EXPECT_EQ(approach.calls()[0].f12, c.speed);
        EXPECT_EQ(approach.calls()[0].f14, 0.0f);
        EXPECT_EQ(approach.calls()[0].a[2], f32_to_bits(c.step));
        // The follow-up routine must run exactly once per call, also in the rows that report a
        // stop.
        EXPECT_EQ(after.calls().size(), 1u);
    }
}

TEST(Group13_112, ActionAfterAStop) {
    struct Case {
        uint16_t state;
        float speed, slope;
        uint32_t action;
        uint16_t facing;
    };
    const Case cases[] = {{1, 30, 0.9f, 0x0C400209, 0xBEEF}, {0, 16, 0.5f, 0x04000445, 0x1111}, {0, 16, 0.49f, 0x0400044A, 0x1111},
                          {0, 15.9f, 0.9f, 0x0400044A, 0x1111}};
    for (const Case& c : cases) {
        Fake<fn::func_8024C6C0> drop;
        Fake<fn::func_80252CF4> set_action([](uint8_t*, velkor_context* ctx) { returns(ctx, 1); });
        Harness h;
        h.rdram.plant_table<uint16_t>(m + 0x18, {c.state});
        // Just the low half, 0xBEEF, becomes the facing, and only when the state is nonzero. The
        // other rows keep 0x1111.
        h.rdram.write_words(m + 0x1C, {0x1234BEEF});
        write_s16(h, m + 0x2E, 0x1111);
        h.rdram.write_f32(m + 0x54, c.speed);
        h.rdram.write_words(m + 0x68, {ground});
        h.rdram.write_f32(ground + 0x20, c.slope);
        h.rdram.write_f32(0x80336AD4, 0.5f);
        h.sets({reg::v0}).args({m}).call(func_80265620, {{m + 0x2E, 2}});
        EXPECT_EQ(h.v0(), 1u);
        EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_8024C6C0, fn::func_80252CF4}));
        EXPECT_EQ(a3(set_action.calls()[0]), (std::array<uint32_t, 3>{m, c.action, 0}));
        EXPECT_EQ(h.rdram.half(m + 0x2E), c.facing);
    }
}

// States move with separate up and down limits: above 8 enters state 2 and below 5 leaves it,
// above 22 enters state 3 and below 18 leaves it. Between the limits the current state stays.
// Several moves can happen in one call: v = 30 goes from state 1 through 2 to 3. A gauge above 50
// in state 2 gives animation 120 and state 0.
TEST(Group13_112, WalkAndRunAnimationsBySpeed) {
    struct Case {
        float target, speed, gauge;
        uint16_t state;
        uint32_t at_frame;
        uint32_t animation;
        // The rate is 16.16 fixed point, v / 4 except for animation 146, which uses v itself. So
        // 8.5 gives 2.125 * 65536 = 139264, and 4.5 in state 1 gives 294912.
        int32_t rate;
        uint32_t a, b;
        uint16_t state_after;
        uint32_t tilt_target;
    };
    const Case cases[] = {
        {8, 2, 0, 0, 0, 202, 131072, 7, 22, 0, 0},            // v = 8 stays in state 0
        {1, 2, 0, 0, 0, 202, 65536, 7, 22, 0, 0},            // at least 4.0
        {8, 2, 0, 0, 1, 202, 131072, 7, 22, 2, 0},            // frame 23 reached: state 2
        {8.5f, 2, 0, 0, 0, 72, 139264, 10, 49, 2, 0},
        {4.5f, 0, 0, 2, 0, 146, 294912, 14, 72, 1, 0},
        {30, 0, 0, 1, 0, 114, 491520, 9, 45, 3, 0x600},
        {20, 0, 0, 3, 0, 114, 327680, 9, 45, 3, 0x600},
        {17, 0, 0, 3, 0, 72, 278528, 10, 49, 2, 0},
        {10, 0, 50.5f, 2, 0, 120, 163840, 19, 93, 0, 0},
        {10, 0, 0, 7, 0, 72, 163840, 10, 49, 2, 0},           // a state above 3 starts from 0
        // On each limit: the state stays.
        {10, 0, 50, 2, 0, 72, 163840, 10, 49, 2, 0},          // gauge 50
        {8, 0, 0, 1, 0, 146, 524288, 14, 72, 1, 0},           // v = 8 in state 1
        {5, 0, 0, 2, 0, 72, 81920, 10, 49, 2, 0},             // v = 5 in state 2
        {22, 0, 0, 2, 0, 72, 360448, 10, 49, 2, 0},           // v = 22 in state 2
        {18, 0, 0, 3, 0, 114, 294912, 9, 45, 3, 0x600},       // v = 18 in state 3
    };
    for (const Case& c : cases) {
        Fake<fn::func_80250B04> animation;
        Fake<fn::func_80263EE4> steps;
        Fake<fn::func_80250D38> frame([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.at_frame); });
        // The fake offers 0x600 in every row, but it must reach the tilt easing only in rows that
        // end in state 3; the others ease toward 0.
        Fake<fn::func_80263E60> lean([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x600); });
        // The result 0x18100 does not fit in 16 bits, so the routine has to narrow it before
        // storing the word at +0x110 and the half at +0x1A.
        Fake<fn::func_8037A860> approach([](uint8_t*, velkor_context* ctx) { returns(ctx, gpr(ctx, reg::a0) + 0x18000); });
        Harness h;
        h.rdram.write_f32(m + 0x20, c.target);
        h.rdram.write_f32(m + 0x54, c.speed);
        h.rdram.write_f32(m + 0xC0, c.gauge);
        h.rdram.plant_table<uint16_t>(m + 0x1A, {c.state});
        h.rdram.write_words(m + 0x88, {pelbo});
        h.rdram.write_words(pelbo + 0x110, {0x100});
        h.args({m}).call(func_80265700, {{m + 0x1A, 2}, {pelbo + 0x110, 4}, {pelbo + 0x1A, 2}});
        // However many states are passed through, the animation is set once, for the final state.
        ASSERT_EQ(animation.calls().size(), 1u) << c.target;
        EXPECT_EQ(a3(animation.calls()[0]), (std::array<uint32_t, 3>{m, c.animation, static_cast<uint32_t>(c.rate)})) << c.target;
        EXPECT_EQ(a3(steps.calls()[0]), (std::array<uint32_t, 3>{m, c.a, c.b}));
        EXPECT_EQ(h.rdram.half(m + 0x1A), c.state_after);
        EXPECT_EQ(approach.calls()[0].a, (std::array<uint32_t, 4>{0x100, c.tilt_target, 2048, 2048}));
        EXPECT_EQ(h.rdram.word(pelbo + 0x110), 0xFFFF8100u); // (s16)(0x100 + 0x18000) = -0x7F00
        EXPECT_EQ(h.rdram.half(pelbo + 0x1A), 0x8100u);
        // This loop checks the arguments of the frame tests that happen, not their number, and
        // passes when there are none.
        for (const auto& k : frame.calls()) { // the frame test of the slow walk: frame 23
            EXPECT_EQ(k.a[0], m);
            EXPECT_EQ(k.a[1], 23u);
        }
    }
}

// The rate is the target speed itself in 16.16 form, with no division by 4: 1.5 * 65536 = 98304.
TEST(Group13_112, AnimationAtTheTargetSpeed) {
    Fake<fn::func_80250B04> animation;
    Fake<fn::func_80263EE4> steps;
    Harness h;
    h.rdram.write_f32(m + 0x20, 1.5f);
    h.args({m}).call(func_80265D90);
    EXPECT_EQ(a3(animation.calls()[0]), (std::array<uint32_t, 3>{m, 187, 98304}));
    EXPECT_EQ(a3(steps.calls()[0]), (std::array<uint32_t, 3>{m, 26, 79}));
}
