// Object motion, floor response and shared object routines.
#include "game_test_kit.h"
#include "sub12_support.h"
#include "gvda/records.h"

#include <cmath>
#include <numbers>
#include <vector>

using namespace gvda;
using namespace sub12;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Holds the address of the object that the routines without an object argument work on; a test of
// such a routine must point it at cur before the call.
constexpr uint32_t current_pointer = 0x80361160;
constexpr uint32_t cur = 0x80300000;
constexpr uint32_t surf = 0x80301000;
constexpr uint32_t whole = 0x260;


// Game-data doubles of the test's own choosing.
void plant_motion_constants(Harness& h) {
    // The routines load these limits and factors from memory as doubles, so they must be planted
    // before a call. The expected values below depend on them: changing 0.9, for instance, changes
    // each expected vertical speed that is not zero.
    h.rdram.write_f64(0x803383D8, 1.0);
    h.rdram.write_f64(0x803383E0, 2.0);
    h.rdram.write_f64(0x80338420, 50.0);
    h.rdram.write_f64(0x80338428, -50.0);
    h.rdram.write_f64(0x80338430, -2.0);
    // Each band is a pair of limits 8 bytes apart, +0.01 and then -0.01, and the same pair is
    // needed at three addresses.
    for (uint32_t band : {0x80338438u, 0x80338448u, 0x80338458u}) {
        h.rdram.write_f64(band, 0.01);
        h.rdram.write_f64(band + 8, -0.01);
    }
    h.rdram.write_f64(0x80338468, 0.5);
    h.rdram.write_f64(0x80338470, 0.9);
}


// Harness for the motion step with its three callees replaced. The shadow fake records the call
// made when the floor acts on the object, the angle fake returns a fixed heading of 0x1234, and
// the root fake computes a real square root so that the resulting speed can be checked.
struct Motion : Harness {
    Fake<fn::func_802E42E0> shadow;
    Fake<fn::func_8037A9A8> angle{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x1234); }};
    Fake<fn::func_80323A50> root{sqrt_f12};
    Motion() {
        plant_motion_constants(*this);
        rdram.write_words(current_pointer, {cur});
        // The surface normal has unit length (0.36 + 0.64 = 1) and no z part, so the slope pushes
        // along x only.
        rdram.plant_table<float>(surf + 0x1C, {0.6f, 0.8f, 0.0f});
        // A marker heading: finding 0x7777 after a step means the heading was not rewritten, while
        // 0x1234 means it came from the angle fake.
        rdram.write_words(cur + 0xC8, {0x7777});
    }
    // Sets the inputs of the vertical motion. The fall term is t = (1 - k) * -gravity; the step
    // subtracts t from vy and then adds vy to y, so k = 1 switches gravity off.
    void object(float y, float vy, float speed, float gravity, float k) {
        rdram.write_f32(cur + 0xA4, y);
        rdram.write_f32(cur + 0xB0, vy);
        rdram.write_f32(cur + 0xB8, speed);
        rdram.write_f32(cur + 0xE4, gravity);
        rdram.write_f32(cur + 0x174, k);
    }
    // Here h is the floor height, vx and vz are the horizontal step, and w is a second height
    // passed on the stack. Floats travel as raw bits in integer argument registers.
    void step(float h, float vx, float vz, float w) {
        args({surf, f32_to_bits(h), f32_to_bits(vx), f32_to_bits(vz)}).stack_args({f32_to_bits(w)});
        call(func_802E4814, {{cur, whole}});
    }
};

} // namespace

TEST(Group12_143, FallBelowTheFloorLandsBouncesAndPushesAlongTheSlope) {
    Motion h;
    h.object(100.0f, -5.0f, 5.0f, -4.0f, 0.0f); // fall term t = 4: vy -9, y 91
    h.step(95.0f, 1.0f, 2.0f, 1000.0f);
    // The move ends at 91, below the floor at 95, so the height is set back to the floor exactly.
    EXPECT_EQ(h.rdram.f32(cur + 0xA4), 95.0f);
    EXPECT_FLOAT_EQ(h.rdram.f32(cur + 0xB0), 4.5f * 0.9f); // bounced: -(-9 * 0.5)
    ASSERT_EQ(h.shadow.calls().size(), 1u);
    EXPECT_EQ(h.shadow.calls()[0].a, (std::array<uint32_t, 4>{cur, f32_to_bits(0.6f), f32_to_bits(0.8f), 0}));
    // vx += 4 * 0.36 * 0.6 * 2 = 1.728; vz unchanged.
    ASSERT_EQ(h.angle.calls().size(), 1u);
    // The angle routine takes the z part first and the x part second. It sees the step after the
    // slope push, so the new heading includes the slide.
    EXPECT_FLOAT_EQ(h.angle.calls()[0].f12, 2.0f);
    EXPECT_NEAR(h.angle.calls()[0].f14, 2.728f, 1e-5);
    EXPECT_EQ(h.rdram.word(cur + 0xC8), 0x1234u);
    // The speed is replaced by half the length of the pushed step; the 5 planted before the call
    // does not enter into it.
    EXPECT_NEAR(h.rdram.f32(cur + 0xB8), 0.5 * std::sqrt(2.728 * 2.728 + 4.0), 1e-5);
}

TEST(Group12_143, HighAboveTheFloorWithNoStepKeepsTheHeading) {
    Motion h;
    h.object(500.0f, 0.0f, 5.0f, 2.0f, 2.0f); // k = 2: the speed drops by g
    // Minus zero counts as no movement too, so the heading stays although the speed is still
    // rewritten to 0.
    h.step(0.0f, 0.0f, -0.0f, 1000.0f);
    EXPECT_EQ(h.rdram.word(cur + 0xC8), 0x7777u);
    EXPECT_TRUE(h.shadow.calls().empty());
    EXPECT_EQ(h.rdram.f32(cur + 0xB8), 0.0f);
    EXPECT_FLOAT_EQ(h.rdram.f32(cur + 0xA4), 498.0f);
    EXPECT_FLOAT_EQ(h.rdram.f32(cur + 0xB0), -2.0f * 0.9f);
}

TEST(Group12_143, FallTermInSingleAndTheVerticalFactorInDouble) {
    // The inputs are raw bits chosen so that one rounding step shows: t is about 4.399 and vy goes
    // from about -0.961 to -5.361. Keep them exact, since nearby values may round alike in single
    // and double.
    Motion h;
    // t = (1.0f - k) * -g in single; in double the speed would end at 0xC09A64F6.
    h.rdram.write_words(cur + 0xE4, {0xC09D2998});
    h.rdram.write_words(cur + 0x174, {0x3DD56914});
    h.rdram.write_words(cur + 0xB0, {0xBF761C61});
    h.rdram.write_f32(cur + 0xA4, 500.0f);
    h.rdram.write_f32(cur + 0xB8, 5.0f);
    h.step(0.0f, 3.0f, 4.0f, 1000.0f);
    EXPECT_EQ(h.rdram.word(cur + 0xA4), 0x43F751CDu);
    EXPECT_EQ(h.rdram.word(cur + 0xB0), 0xC09A64F7u); // single(0.9 * double(speed))
    // The steps 3 and 4 give a length of 5, so half of it is exact and can be compared without
    // tolerance.
    EXPECT_EQ(h.rdram.f32(cur + 0xB8), 2.5f);
}

TEST(Group12_143, FloorPushIsComputedInItsOrder) {
    Motion h;
    // This normal is not of unit length: its squares add up to about 0.957, so the division by d
    // changes the result. The x and z parts differ in size and sign, which separates the two
    // components.
    h.rdram.write_words(surf + 0x1C, {0x3F010625, 0x3F4042AF, 0xBEBE7598});
    h.object(100.0f, 0.0f, 0.0f, 2.5f, 0.0f); // t = -2.5: y 102.5, on the floor band
    h.step(100.0f, 1.0f, 2.0f, 1000.0f);
    ASSERT_EQ(h.shadow.calls().size(), 1u);
    ASSERT_EQ(h.angle.calls().size(), 1u);
    // v + (t * ((s * n) / d)) * 2.0; (t * s * n) / d, s * (n / d), or d summed as
    // ny ny + (nx nx + nz nz) give other bits in both components.
    EXPECT_EQ(f32_to_bits(h.angle.calls()[0].f14), 0xBD0ACD40u);
    EXPECT_EQ(f32_to_bits(h.angle.calls()[0].f12), 0x4030D671u);
}

TEST(Group12_143, VerticalSpeedLimitsBandsAndTheSecondHeight) {
    struct Case {
        float y, vy, speed, w;
        // The expected height shows the order of steps. The clamp to 75 comes before the move (500
        // + 75 = 575), while the dead band and the reversal come after it: 0.005 still moves the
        // object to 500.005 before vy becomes 0.
        float y_after, vy_after; // before the per-step factor
    };
    // The reversal needs an entry speed above 12.5 and a new height above w - 30. With w = 520 the
    // limit is 490, so 510 reverses vy; with w = 540 it is 510, and equality leaves vy alone.
    const Case cases[] = {
        {500.0f, 80.0f, 5.0f, 2000.0f, 575.0f, 75.0f},     // clamped above
        {500.0f, -90.0f, 5.0f, 2000.0f, 425.0f, -75.0f},   // clamped below
        {500.0f, 0.005f, 5.0f, 2000.0f, 500.005f, 0.0f},   // inside the dead band
        {500.0f, 10.0f, 20.0f, 520.0f, 510.0f, -10.0f},    // fast and near the second height
        {500.0f, 10.0f, 12.5f, 520.0f, 510.0f, 10.0f},     // not faster than 12.5
        {500.0f, 10.0f, 20.0f, 540.0f, 510.0f, 10.0f},     // 540 - 30 is not below 510
    };
    for (const Case& c : cases) {
        Motion h;
        // Zero gravity and k = 1 make the fall term 0, so vy changes only through the limits under
        // test and the final 0.9.
        h.object(c.y, c.vy, c.speed, 0.0f, 1.0f);
        h.step(0.0f, 3.0f, 4.0f, c.w);
        EXPECT_FLOAT_EQ(h.rdram.f32(cur + 0xA4), c.y_after) << c.vy;
        EXPECT_FLOAT_EQ(h.rdram.f32(cur + 0xB0), static_cast<float>(0.9 * c.vy_after)) << c.vy;
        EXPECT_FLOAT_EQ(h.rdram.f32(cur + 0xB8), 2.5f);
    }
}

TEST(Group12_143, LandingFastStopsAndTheFloorBandIsThirtySevenHigh) {
    struct Case {
        float y, vy, h;
        bool pushed;
        float vy_after;
    };
    // The band's upper edge is excluded: 136.9 is inside and 137.0 is outside a floor at 100. With
    // no fall term the push is zero, so only the shadow call tells whether the floor was taken
    // into account.
    const Case cases[] = {
        {100.0f, -1.0f, 100.0f, true, 0.0f},   // lands at -1: above the bounce limit, stops
        {136.9f, 0.0f, 100.0f, true, 0.0f},    // 36 above
        {137.0f, 0.0f, 100.0f, false, 0.0f},   // 37 above
    };
    for (const Case& c : cases) {
        Motion h;
        h.object(c.y, c.vy, 0.0f, 0.0f, 1.0f);
        h.step(c.h, 1.0f, 1.0f, 1000.0f);
        EXPECT_EQ(h.shadow.calls().size(), c.pushed ? 1u : 0u) << c.y;
        EXPECT_EQ(h.rdram.f32(cur + 0xB0), c.vy_after) << c.y;
    }
}

// The routine writes 0 when v is below 1.0 and the object's value is below 2.0, and the value
// itself otherwise. Both comparisons are signed, so -3 with -3 gives 0.
TEST(Group12_143, StillValue) {
    struct Case {
        float v, value, expected;
    };
    const Case cases[] = {{0.5f, 1.5f, 0.0f}, {1.5f, 1.5f, 1.5f}, {0.5f, 2.5f, 2.5f}, {-3.0f, -3.0f, 0.0f},
                          {1.0f, 1.5f, 1.5f}, {0.5f, 2.0f, 2.0f}}; // at either limit: not below it
    for (const Case& c : cases) {
        Harness h;
        plant_motion_constants(h);
        h.rdram.write_words(current_pointer, {cur});
        h.rdram.write_f32(cur + 0x170, c.value);
        // A filler of 99 makes the zero result visible as a write.
        h.rdram.write_f32(0x80310000, 99.0f);
        h.args({0x80310000, f32_to_bits(c.v)}).call(func_802E43E4, {{0x80310000, 4}});
        EXPECT_EQ(h.rdram.f32(0x80310000), c.expected);
    }
}

TEST(Group12_143, AbsoluteValueAndHorizontalStep) {
    for (float x : {-3.0f, 3.0f, -0.0f}) {
        Harness h;
        h.float_args(x).sets_float({0}).call(func_802E3F68);
        // Bits are compared because -0.0 equals 0.0 as a number. Minus zero is not below zero, so
        // it must come back with its sign bit still set.
        EXPECT_EQ(f32_to_bits(h.f0()), f32_to_bits(x < 0.0f ? -x : x));
    }
    Harness h;
    plant_sine_table(h);
    h.rdram.write_words(current_pointer, {cur});
    h.rdram.write_words(cur + 0xC8, {0x12000}); // quarter turn from +z toward +x plus a full turn
    h.rdram.plant_table<float>(cur + 0xA0, {1.0f, 2.0f, 3.0f});
    h.rdram.write_f32(cur + 0xB8, 10.0f);
    h.call(func_802E4CEC, {{cur + 0xA0, 12}});
    // A turn is 0x10000 units and only the low half counts, so 0x12000 is 0x2000, an eighth of a
    // turn or pi / 4. Sine and cosine are equal there, so a mix-up of the two would not show.
    EXPECT_NEAR(h.rdram.f32(cur + 0xA0), 1.0f + 10.0f * std::sin(std::numbers::pi / 4), 1e-5);
    EXPECT_EQ(h.rdram.f32(cur + 0xA4), 2.0f);
    EXPECT_NEAR(h.rdram.f32(cur + 0xA8), 3.0f + 10.0f * std::cos(std::numbers::pi / 4), 1e-5);
    // A heading whose sine and cosine differ: 0x1000, entries 256 and 1280.
    h.rdram.write_words(cur + 0xC8, {0x1000});
    h.rdram.plant_table<float>(cur + 0xA0, {1.0f, 2.0f, 3.0f});
    h.call(func_802E4CEC, {{cur + 0xA0, 12}});
    // Reading the table entries back allows an exact comparison, free of the difference between
    // the table and std::sin.
    EXPECT_EQ(h.rdram.f32(cur + 0xA0), 1.0f + 10.0f * h.rdram.f32(0x80386000 + 4 * 256));
    EXPECT_EQ(h.rdram.f32(cur + 0xA8), 3.0f + 10.0f * h.rdram.f32(0x80386000 + 4 * 1280));
}

TEST(Group12_143, TurnsTowardAPointUnlessTheReferenceIsNear) {
    for (bool near : {false, true}) {
        // The fakes are independent of the positions, so the test checks which arguments are
        // passed and which result is used, not the angles themselves.
        Fake<fn::func_8037A9A8> angle([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0xFFFF9000); });
        Fake<fn::func_802E5208> within([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, near ? 1 : 0); });
        Fake<fn::func_8029E530> turn([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x1140); });
        Harness h;
        h.rdram.plant_table<float>(cur + 0xA0, {10.0f, 0.0f, 20.0f});
        h.rdram.write_words(cur + 0xC8, {0x1000});
        h.args({cur, f32_to_bits(13.0f), f32_to_bits(5.0f), f32_to_bits(16.0f)}).stack_args({300});
        h.sets({reg::v0}).call(func_802E53F4, {{cur + 0xC8, 4}});
        EXPECT_EQ(h.v0(), near ? 1u : 0u);
        // The difference is point minus position, z first: 16 - 20 = -4 and 13 - 10 = 3. It is
        // computed in the near case as well, since both passes check this call.
        EXPECT_EQ(angle.calls()[0].f12, -4.0f);
        EXPECT_EQ(angle.calls()[0].f14, 3.0f);
        EXPECT_EQ(within.calls()[0].f12, 13.0f);
        EXPECT_EQ(within.calls()[0].f14, 5.0f);
        EXPECT_EQ(within.calls()[0].a[2], f32_to_bits(16.0f));
        EXPECT_EQ(within.calls()[0].a[3], 300u);
        if (near) {
            EXPECT_TRUE(turn.calls().empty());
            EXPECT_EQ(h.rdram.word(cur + 0xC8), 0x1000u);
        } else {
            // The turn gets the current heading, the wanted one and a step of 320, which is 0x140;
            // hence the fake's 0x1140. The fourth argument is compared with itself and so is not
            // checked.
            EXPECT_EQ(turn.calls()[0].a, (std::array<uint32_t, 4>{0x1000, 0xFFFF9000, 320, turn.calls()[0].a[3]}));
            EXPECT_EQ(h.rdram.word(cur + 0xC8), 0x1140u);
        }
    }
}

// The low half of start is a signed frame number. Before it nothing changes; 40 frames later the
// active halfword is cleared and 1 is returned. For a start of 10 the end is 50, for -5 it is 35.
TEST(Group12_143, BlinksForFortyFramesThenVanishes) {
    struct Case {
        int32_t timer;
        uint32_t result;
        uint16_t flags, active;
        uint32_t start = 0x1000A; // 10 in the low half
    };
    // A timer of -5 must count as before the start; an unsigned comparison would put it past the
    // end and clear the active halfword.
    const Case cases[] = {{9, 0, 0x0101, 1}, {10, 0, 0x0101, 1}, {11, 0, 0x0111, 1},
                          {49, 0, 0x0111, 1}, {50, 1, 0x0111, 0}, {-5, 0, 0x0111, 1},
                          {35, 1, 0x0111, 0, 0x2FFFB}}; // a start of -5: gone from 35 on
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_words(cur + 0x154, {static_cast<uint32_t>(c.timer)});
        // Timer 9 starts with bit 0x10 clear and the others with it set. Thus an early change
        // would show either way, and at timer 10 the bit must really be cleared.
        h.rdram.plant_table<uint16_t>(cur + 2, {c.timer == 9 ? uint16_t{0x0101} : uint16_t{0x0111}});
        h.rdram.plant_table<int16_t>(cur + 0x74, {1});
        h.args({cur, c.start}).sets({reg::v0}).call(func_802E5824, {{cur + 2, 2}, {cur + 0x74, 2}});
        EXPECT_EQ(h.v0(), c.result) << c.timer;
        EXPECT_EQ(h.rdram.half(cur + 2), c.flags) << c.timer;
        EXPECT_EQ(h.rdram.half(cur + 0x74), c.active) << c.timer;
    }
}

TEST(Group12_143, SinksAndScattersDebris) {
    struct Case {
        int32_t timer;
        uint32_t result;
        float y;
        bool debris;
    };
    // Up to timer 30 each call lowers the object by 10; at 31 it stays put, is deactivated and 1
    // is returned. Debris comes at 0 and 24 but not at 5 or 30.
    const Case cases[] = {{0, 0, 90.0f, true}, {5, 0, 90.0f, false}, {24, 0, 90.0f, true},
                          {30, 0, 90.0f, false}, {31, 1, 100.0f, false}};
    for (const Case& c : cases) {
        constexpr uint32_t debris = 0x80302000;
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_8029EDCC> spawn([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, debris); });
        float next = 0.0f;
        // Successive draws return 0.25, 0.5, 0.75 and 1.0, so each result reveals which draw it
        // used: x, y and z take the first three and the value at 0xB8 the fourth.
        Fake<fn::func_80383CB4> random([&](uint8_t*, velkor_context* ctx) {
            next += 0.25f;
            set_f32(ctx, 0, next);
        });
        Harness h;
        h.rdram.write_words(current_pointer, {cur});
        h.rdram.write_words(cur + 0x154, {static_cast<uint32_t>(c.timer)});
        h.rdram.write_f32(cur + 0xA4, 100.0f);
        h.rdram.plant_table<int16_t>(cur + 0x74, {1});
        h.rdram.plant_table<float>(debris + 0xA0, {1.0f, 2.0f, 3.0f});
        h.sets({reg::v0}).call(func_802E5B18, {{cur + 0xA4, 4}, {cur + 0x74, 2}, {debris + 0xA0, 0x1C}});
        EXPECT_EQ(h.v0(), c.result) << c.timer;
        EXPECT_EQ(h.rdram.f32(cur + 0xA4), c.y) << c.timer;
        EXPECT_EQ(h.rdram.half(cur + 0x74), c.result ? 0u : 1u);
        ASSERT_EQ(spawn.calls().size(), c.debris ? 1u : 0u) << c.timer;
        if (c.debris) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x5118A081u);
            EXPECT_EQ(spawn.calls()[0].a, (std::array<uint32_t, 4>{cur, 150, 0x13003558, spawn.calls()[0].a[3]}));
            EXPECT_EQ(h.rdram.f32(debris + 0xA0), 6.0f);  // 1 + 0.25 * 20
            EXPECT_EQ(h.rdram.f32(debris + 0xA4), 12.0f); // 2 + 0.5 * 20
            EXPECT_EQ(h.rdram.f32(debris + 0xA8), 18.0f); // 3 + 0.75 * 20
            EXPECT_EQ(h.rdram.f32(debris + 0xB8), 10.0f); // 1.0 * 10
        }
    }
}

TEST(Group12_143, DebrisOffsetsAreSingleProducts) {
    constexpr uint32_t debris = 0x80302000;
    Fake<fn::func_802CA1E0> sound;
    Fake<fn::func_8029EDCC> spawn([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, debris); });
    // Only the first draw, about 0.3935, tests rounding: its product with 20 must be rounded to
    // single before 1.0 is added. The others give exact results.
    const uint32_t draws[] = {0x3EC97D01, f32_to_bits(0.5f), f32_to_bits(0.75f), f32_to_bits(0.125f)};
    size_t drawn = 0;
    Fake<fn::func_80383CB4> random([&](uint8_t*, velkor_context* ctx) { set_fpr_bits(ctx, 0, draws[drawn++]); });
    Harness h;
    h.rdram.write_words(current_pointer, {cur});
    h.rdram.write_words(cur + 0x154, {8});
    h.rdram.plant_table<float>(debris + 0xA0, {1.0f, 2.0f, 3.0f});
    h.call(func_802E5B18, {{cur + 0xA4, 4}, {debris + 0xA0, 0x1C}});
    // The fake takes one array entry per draw, so the count also confirms that one piece of debris
    // uses four draws.
    ASSERT_EQ(drawn, 4u);
    EXPECT_EQ(h.rdram.word(debris + 0xA0), 0x410DEE20u); // 1.0 + r * 20.0 in double gives 0x410DEE21
    EXPECT_EQ(h.rdram.f32(debris + 0xA4), 12.0f);
    EXPECT_EQ(h.rdram.f32(debris + 0xA8), 18.0f);
    EXPECT_EQ(h.rdram.f32(debris + 0xB8), 1.25f);
}
