// View utilities.
#include "game_test_kit.h"
#include "sub16_support.h"

#include <cmath>
#include <numbers>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

// Stands for the object whose pointer is kept at 0x8032DF60. Its state word is at offset 0 and its
// position starts at offset 4.
constexpr uint32_t subject = 0x80300000;
constexpr uint32_t eye = 0x8033C6BC;
constexpr uint32_t focus = 0x8033C6B0;

void plant_vec(Harness& h, uint32_t at, float x, float y, float z) {
    h.rdram.write_f32(at, x);
    h.rdram.write_f32(at + 4, y);
    h.rdram.write_f32(at + 8, z);
}

// The 16-bit angle whose sine goes with b and cosine with a.
int16_t angle_of(double a, double b) {
    // A half turn rounds to 32768, which the cast wraps to -32768; a quarter turn is 16384. The
    // wrap matches how the code under test treats angles as 16-bit values.
    return static_cast<int16_t>(std::lround(std::atan2(b, a) * 32768.0 / std::numbers::pi));
}

// Computes real results for func_8037A69C, from the point at a0 to the point at a1. Pitch is taken
// against the horizontal distance and so stays within a quarter turn either way. Yaw is 0 along +z
// and 16384 along +x.
void distance_and_angles(uint8_t* r, velkor_context* c) {
    const uint32_t a = gpr(c, reg::a0), b = gpr(c, reg::a1);
    const double dx = lwc1(r, b) - lwc1(r, a), dy = lwc1(r, b + 4) - lwc1(r, a + 4), dz = lwc1(r, b + 8) - lwc1(r, a + 8);
    const double across = std::sqrt(dx * dx + dz * dz);
    swc1(r, gpr(c, reg::a2), static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz)));
    sh(r, gpr(c, reg::a3), static_cast<uint16_t>(angle_of(across, dy)));
    sh(r, stack_arg(r, c, 0), static_cast<uint16_t>(angle_of(dz, dx)));
}

// Same angles as above but with no distance output, so each result moves one place earlier: pitch
// to a2 and yaw to a3, with nothing on the stack.
void pitch_and_yaw(uint8_t* r, velkor_context* c) {
    const uint32_t a = gpr(c, reg::a0), b = gpr(c, reg::a1);
    const double dx = lwc1(r, b) - lwc1(r, a), dy = lwc1(r, b + 4) - lwc1(r, a + 4), dz = lwc1(r, b + 8) - lwc1(r, a + 8);
    sh(r, gpr(c, reg::a2), static_cast<uint16_t>(angle_of(std::sqrt(dx * dx + dz * dz), dy)));
    sh(r, gpr(c, reg::a3), static_cast<uint16_t>(angle_of(dz, dx)));
}

void square_root(uint8_t*, velkor_context* c) { set_f32(c, 0, std::sqrt(get_f32(c, 12))); }

// These fakes calculate instead of returning fixed values, so a test can plant points and check
// limits on distance and angle, and still read what was passed to each callee.
struct ViewMaths {
    Fake<fn::func_80323A50> root{square_root};
    Fake<fn::func_8037A69C> measure{distance_and_angles};
    Fake<fn::func_8028AB60> angles{pitch_and_yaw};
};

// A point at distance d from the eye (at the origin) along pitch p and yaw y (16-bit units).
void plant_at(Harness& h, uint32_t at, double d, int p, int y) {
    // Inverse of pitch_and_yaw for a start at the origin. At the distances used, float rounding is
    // far smaller than one angle unit, so a planted 6144 or 6145 comes back as exactly that and
    // the window's edges can be tested.
    const double pr = p * std::numbers::pi / 32768.0, yr = y * std::numbers::pi / 32768.0;
    plant_vec(h, at, static_cast<float>(d * std::cos(pr) * std::sin(yr)), static_cast<float>(d * std::sin(pr)),
              static_cast<float>(d * std::cos(pr) * std::cos(yr)));
}

// Passes the point by value: x in a2, y in a3 and z on the stack, after the base and the radius.
// The base is sign-extended, so -7 arrives as 0xFFFFFFF9, and callers compare the result as a
// sign-extended word too.
uint32_t strength(Harness& h, int16_t base, float radius, uint32_t point) {
    h.args({static_cast<uint32_t>(base), f32_to_bits(radius), h.rdram.word(point), h.rdram.word(point + 4)})
        .stack_args({h.rdram.word(point + 8)})
        .sets({reg::v0})
        .call(func_80289D20);
    return h.v0();
}

} // namespace

TEST(Group16_141, CurvePresetsTakeTheirStepsAndSpeed) {
    // Ordered by preset, not by address. Each address gets its own multiple of 0.125, so a preset
    // reading another's speed is noticed: preset 3 must give step 1536 and speed 0.375.
    const uint32_t speeds[] = {0x8033731C, 0x80337328, 0x8033732C, 0x80337324, 0x80337330, 0x80337320};
    const int16_t steps[] = {1536, 1536, 1536, 4096, 1024, 768};
    for (uint32_t preset : {1u, 2u, 3u, 4u, 5u, 6u, 0x103u, 0u, 7u, 0x100u}) {
        Harness h;
        for (uint32_t i = 0; i < 6; ++i) h.rdram.write_f32(speeds[i], 0.125f * static_cast<float>(i + 1));
        h.rdram.write_words(0x8033C668, {0x7777AAAA, 0x3F000000, 0x41000000});
        h.args({preset}).call(func_80288888, {{0x8033C668, 2}, {0x8033C670, 4}});
        // Only the low byte selects: 0x103 acts as preset 3 and 0x100 as preset 0. Presets outside
        // 1 to 6 still write, setting step and speed to zero.
        const uint32_t p = preset & 0xFF;
        const bool known = p >= 1 && p <= 6;
        EXPECT_EQ(h.rdram.half(0x8033C668), known ? static_cast<uint16_t>(steps[p - 1]) : 0u) << preset;
        EXPECT_EQ(h.rdram.f32(0x8033C670), known ? 0.125f * static_cast<float>(p) : 0.0f) << preset;
        // The float between the two outputs was planted as 0x3F000000, which is 0.5, and must
        // survive every preset.
        EXPECT_EQ(h.rdram.f32(0x8033C66C), 0.5f);
    }
}

TEST(Group16_141, SubjectIsNearAPointOnlyBelow100) {
    for (float away : {99.99f, 100.0f, 150.0f}) {
        Fake<fn::func_8028AC28> distance([](uint8_t* r, velkor_context* c) {
            const uint32_t a = gpr(c, reg::a0), b = gpr(c, reg::a1);
            float sum = 0;
            for (uint32_t i = 0; i < 12; i += 4) sum += (lwc1(r, a + i) - lwc1(r, b + i)) * (lwc1(r, a + i) - lwc1(r, b + i));
            set_f32(c, 0, std::sqrt(sum));
        });
        Harness h;
        h.rdram.write_words(0x8032DF60, {subject});
        plant_vec(h, subject + 4, 10.0f, 20.0f, 30.0f);
        // The point differs from the subject only in z, so the distance is the chosen offset
        // itself. The third float goes in a2 under the MIPS calling convention, which is why the
        // first two integer arguments are placeholders.
        h.args({0, 0, f32_to_bits(30.0f + away)}).float_args(10.0f, 20.0f).sets({reg::v0}).call(func_802892D8);
        ASSERT_EQ(distance.calls().size(), 1u);
        EXPECT_EQ(distance.calls()[0].a[0], subject + 4);
        // Exactly 100 already counts as far, so the comparison is strict.
        EXPECT_EQ(h.v0(), away < 100.0f ? 1u : 0u) << away;
    }
}

TEST(Group16_141, PointMovesTowardTheOtherAxisByAxis) {
    // Moves the float at a0 toward the value in a1 by the fraction in a2. The cap at 1 belongs to
    // this fake: z has factor 2 and lands on its target, -10 + 1 x 20 = 10, instead of passing it.
    Fake<fn::func_802893F4> approach([](uint8_t* r, velkor_context* c) {
        const float f = std::min(bits_to_f32(gpr(c, reg::a2)), 1.0f);
        const float v = lwc1(r, gpr(c, reg::a0));
        swc1(r, gpr(c, reg::a0), v + f * (bits_to_f32(gpr(c, reg::a1)) - v));
    });
    Harness h;
    constexpr uint32_t a = 0x80300000, b = 0x80300010;
    plant_vec(h, a, 0.0f, 10.0f, -10.0f);
    plant_vec(h, b, 100.0f, 20.0f, 10.0f);
    h.args({a, b, f32_to_bits(0.5f), f32_to_bits(0.25f)}).stack_args({f32_to_bits(2.0f)}).call(func_80289610, {{a, 12}});
    ASSERT_EQ(approach.calls().size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(approach.calls()[i].a[0], a + 4 * i);
        EXPECT_EQ(approach.calls()[i].a[1], h.rdram.word(b + 4 * i));
    }
    // The factor arrives uncapped, so limiting it is left to the callee. The other axes give 0 +
    // 0.5 x 100 = 50 and 10 + 0.25 x 10 = 12.5.
    EXPECT_EQ(approach.calls()[2].a[2], f32_to_bits(2.0f));
    EXPECT_EQ(h.rdram.f32(a), 50.0f);
    EXPECT_EQ(h.rdram.f32(a + 4), 12.5f);
    EXPECT_EQ(h.rdram.f32(a + 8), 10.0f);
}

TEST(Group16_141, EffectStrengthFadesPast2000AndHalvesOutsideTheWindow) {
    struct Case {
        int16_t base;
        float radius;
        double distance;
        int pitch, yaw;
        int16_t expected;
        int focus_yaw = 0;
    };
    // The fade divides the distance past 2000 by 2000 for radius 3000 and by 4000 for radius 6000.
    // The angle window includes its limits: pitch from -6144 to 1024 and yaw from -6144 to 6144,
    // relative to the direction of the focus. One unit outside halves the result, and the halving
    // truncates, so 401 gives 200.
    const Case cases[] = {
        {400, 3000, 2500, 0, 0, 300},    // 400 x (1 - 500 / 2000)
        {400, 1000, 900, 0, 0, 400},     // nearer than 2000: full
        {400, 3000, 3000.5, 0, 0, 0},    // beyond the radius
        {400, 6000, 4000, 0, 0, 200},    // 400 x (1 - 2000 / 4000)
        {-7, 6000, 3000, 0, 0, -5},      // -7 x 0.75 = -5.25 truncates toward zero
        {-7, 6000, 3000, 0, 6145, -2},   // then halved toward zero
        {400, 3000, 1000, -6144, 0, 400}, {400, 3000, 1000, -6145, 0, 200},
        {400, 3000, 1000, 1024, 0, 400},  {400, 3000, 1000, 1025, 0, 200},
        {400, 3000, 1000, 0, 6144, 400},  {400, 3000, 1000, 0, 6145, 200},
        {400, 3000, 1000, 0, -6144, 400}, {400, 3000, 1000, 0, -6145, 200},
        {401, 3000, 1000, 0, -8000, 200},
        {400, 3000, 1000, 0, 0x7800, 400, -0x7800}, // 0x7800 - -0x7800 wraps to -0x1000: inside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.base << " " << c.distance << " " << c.pitch << " " << c.yaw);
        ViewMaths m;
        Harness h;
        plant_vec(h, eye, 0, 0, 0);
        plant_at(h, focus, 100, 0, c.focus_yaw);
        plant_at(h, 0x80300000, c.distance, c.pitch, c.yaw);
        EXPECT_EQ(strength(h, c.base, c.radius, 0x80300000), static_cast<uint32_t>(static_cast<int32_t>(c.expected)));
        ASSERT_EQ(m.root.calls().size(), 1u);
        // The square root receives the squared distance. The tolerance is relative because
        // plant_at rounds each coordinate to a float.
        EXPECT_NEAR(m.root.calls()[0].f12, c.distance * c.distance, c.distance * c.distance * 1e-5);
        // The row beyond the radius makes no claim about the angle callees; only results other
        // than zero require them.
        if (c.expected != 0) {
            ASSERT_EQ(m.measure.calls().size(), 1u);
            EXPECT_EQ(m.measure.calls()[0].a[0], eye);
            ASSERT_EQ(m.angles.calls().size(), 1u);
            EXPECT_EQ(m.angles.calls()[0].a[0], eye);
            EXPECT_EQ(m.angles.calls()[0].a[1], focus);
        }
    }
}

TEST(Group16_141, EffectStrengthIsMeasuredFromTheEye) {
    ViewMaths m;
    Harness h;
    plant_vec(h, eye, 1000, -500, 2000);
    plant_vec(h, focus, 1000, -500, 2100);
    plant_vec(h, 0x80300000, 1000, -500, 4500); // 2500 straight ahead
    EXPECT_EQ(strength(h, 400, 3000, 0x80300000), 300u);
    // A distance equal to the radius counts as out of reach and gives 0.
    EXPECT_EQ(strength(h, 400, 2500, 0x80300000), 0u);
    // the squared distance summed left to right: 0x465CF8D7 (y² + z² first: 0x465CF8D8)
    plant_vec(h, eye, 0, 0, 0);
    plant_vec(h, 0x80300000, 99.8f, -58.1f, 28.4f);
    strength(h, 400, 3000, 0x80300000);
    // The calls before this one used the same fakes, so the last recorded root is the one wanted.
    // Float addition is not associative, and this point is one where another grouping changes the
    // last bit.
    EXPECT_EQ(f32_to_bits(m.root.calls().back().f12), 0x465CF8D7u);
}

TEST(Group16_141, TheStrongestEffectOfTheFrameIsKept) {
    struct Case {
        float kept;
        int16_t base;
        bool replaced;
    };
    // Each call's strength is 300, from base 400 at distance 2500 and radius 3000, except in the
    // last row. A kept 299 is replaced, but an equal 300 is not. With base 0 the strength is 0,
    // which does not replace even a kept -1.
    for (const Case& c : {Case{0.0f, 400, true}, Case{299.0f, 400, true}, Case{300.0f, 400, false},
                          Case{500.0f, 400, false}, Case{-1.0f, 0, false}}) {
        ViewMaths m;
        Harness h;
        plant_vec(h, eye, 0, 0, 0);
        plant_vec(h, focus, 0, 0, 100);
        h.rdram.write_f32(0x8033C5B0, c.kept);
        h.rdram.write_words(0x8033C5B4, {0x11112222, 0x33334444});
        // The second and third arguments carry different high halves to show that only the low
        // halves are stored: 5 at 0x8033C5B8 and 7 at 0x8033C5B6.
        h.args({static_cast<uint32_t>(c.base), 0xFFFF0005, 0x00060007, f32_to_bits(3000.0f)})
            .stack_args({f32_to_bits(0.0f), f32_to_bits(0.0f), f32_to_bits(2500.0f)})
            .call(func_8029A41C, {{0x8033C5B0, 4}, {0x8033C5B6, 4}});
        SCOPED_TRACE(c.kept);
        EXPECT_EQ(h.rdram.f32(0x8033C5B0), c.replaced ? 300.0f : c.kept);
        EXPECT_EQ(h.rdram.half(0x8033C5B8), c.replaced ? 5u : 0x3333u);
        EXPECT_EQ(h.rdram.half(0x8033C5B6), c.replaced ? 7u : 0x2222u);
    }
}

TEST(Group16_141, TheStrongestEffectPassesItsBaseRadiusAndPointOn) {
    Harness h;
    Fake<fn::func_80289D20> strength{[](uint8_t*, velkor_context* x) { sub16::returns_v0(x, 0); }};
    h.args({0x00000190, 0xFFFF0005, 0x00060007, f32_to_bits(3000.0f)})
        .stack_args({f32_to_bits(1.5f), f32_to_bits(-2.5f), f32_to_bits(3.5f)})
        .call(func_8029A41C);
    ASSERT_EQ(strength.calls().size(), 1u);
    const auto& c = strength.calls()[0];
    // The arguments shift on the way through: the radius moves from a3 to a1, x and y go from the
    // stack to a2 and a3, and z becomes the callee's only stack argument. Returning 0 keeps this
    // call from storing anything, so no ranges are given.
    EXPECT_EQ(c.a, (std::array<uint32_t, 4>{0x00000190, f32_to_bits(3000.0f), f32_to_bits(1.5f), f32_to_bits(-2.5f)}));
    EXPECT_EQ(c.stack[0], f32_to_bits(3.5f));
}

TEST(Group16_141, AngleStepWrapsAndTheHalfTurnGivesAQuarterTurn) {
    struct Case {
        int16_t angle;
        uint32_t step;
        int16_t after;
    };
    // A step whose low half is 0x8000 is not added. It sets the angle to -16384 if it was zero or
    // positive and to 16384 if negative, whatever its size. Other steps use their low half and
    // wrap: 100 + 0xFF38 (-200) = -100, and 0x10005 adds 5.
    const Case cases[] = {{0, 0x8000, -16384},       {-1, 0x8000, 16384},    {12345, 0xFFFF8000, -16384},
                          {0x7FFF, 1, -32768},        {100, 0xFFFFFF38, -100}, {-32768, 0x00018000, 16384},
                          {1000, 0x00010000 + 5, 1005}};
    for (const Case& c : cases) {
        Harness h;
        // The angle fills the upper half of the word and 0xBEEF its neighbour, which lies outside
        // the two bytes listed for the call.
        h.rdram.write_words(0x80300000, {static_cast<uint32_t>(static_cast<uint16_t>(c.angle)) << 16 | 0xBEEF});
        h.args({0x80300000, c.step}).call(func_8028B1D0, {{0x80300000, 2}});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x80300000)), c.after) << c.angle << " " << c.step;
    }
}

TEST(Group16_141, SequenceChoiceFollowsTheSubjectsState) {
    struct Case {
        uint32_t state, v0;
    };
    // The state selects the low byte of the first or of the second argument, or 0. State 0x11320
    // yields 0, so the full word is compared and not its low half.
    for (const Case& c : {Case{0x1320, 0x34}, Case{0x1321, 0x56}, Case{0x1322, 0}, Case{0x11320, 0}}) {
        Harness h;
        h.rdram.write_words(0x8032DF60, {subject});
        h.rdram.write_words(subject, {c.state});
        h.args({0x1234, 0xFF56}).sets({reg::v0}).call(func_8028C26C);
        EXPECT_EQ(h.v0(), c.v0) << c.state;
    }
}

TEST(Group16_141, ModeFourSwitchClearsTheFlagOnlyOnAChange) {
    constexpr uint32_t view = 0x80300000;
    for (uint8_t mode : {uint8_t{3}, uint8_t{4}}) {
        Harness h;
        h.rdram.write({view}, {mode, 9});
        // Bit 0 is set in both halves of the word. A switch into mode 4 clears it in the lower
        // half alone, at 0x8033C84A; when the mode is already 4 the bit stays.
        h.rdram.write_words(0x8033C848, {0x8001FFFF});
        h.args({view}).call(func_8028D658, {{view, 1}, {0x8033C84A, 2}});
        EXPECT_EQ(h.rdram.byte(view), 4u);
        EXPECT_EQ(h.rdram.byte(view + 1), 9u);
        EXPECT_EQ(h.rdram.half(0x8033C84A), mode == 4 ? 0xFFFFu : 0xFFFEu);
        EXPECT_EQ(h.rdram.half(0x8033C848), 0x8001u);
    }
}

namespace {

constexpr uint32_t record = 0x80310000;
constexpr uint32_t in_use = 0x80320000;

// Holds the memory and fakes for the adjustment, so that several frames can run on the same
// counter. The measure fake supplies only a distance and a yaw, and the yaw is later expected
// among the placement arguments.
struct AreaKit {
    Harness h;
    Fake<fn::func_8037A69C> measure{[](uint8_t* r, velkor_context* c) {
        sh(r, stack_arg(r, c, 0), 0x1234);
        swc1(r, gpr(c, reg::a2), 1.0f);
    }};
    Fake<fn::func_8037A788> place;
    Fake<fn::func_802806A4> limits;

    // The level halfword is set apart from the code word because the code selects the table bit
    // while the level decides whether the limits are applied.
    AreaKit(int32_t code, uint8_t table_byte, uint32_t index, int16_t level) {
        h.rdram.write_words(0x8032DF38, {static_cast<uint32_t>(code)});
        h.rdram.write({static_cast<uint32_t>(0x8032F870 + index)}, {table_byte});
        h.rdram.write({0x8032DDF8}, {static_cast<uint8_t>(level >> 8), static_cast<uint8_t>(level)});
        h.rdram.write_words(0x8032DF60, {subject});
        plant_vec(h, subject + 4, 5.0f, 300.0f, 7.0f);
        h.rdram.write_words(0x8033CBD0, {in_use});
        h.rdram.write_f32(in_use + 0x28, 11.0f);
        h.rdram.write_f32(in_use + 0x2C, 13.0f);
        h.rdram.write_f32(in_use + 0x68, 101.0f);
    }
    void frame(bool flag) {
        // The two values are complements in their top bit: 0x8000FFFF has it set and 0x7FFFFFFF
        // has everything else set. Only that bit therefore decides whether the frame counts as
        // flagged.
        h.rdram.write_words(0x8033C848, {flag ? 0x8000FFFFu : 0x7FFFFFFFu});
        h.args({record}).call(func_802879EC, {{0x8033C598, 1}, {record + 0x1C, 0x20}});
    }
};

} // namespace

TEST(Group16_141, AreaAdjustmentActsFromTheThirdFlaggedFrame) {
    // code 0x95 = stage 9, area 5: index 4, bit 1 << (4 x 1 + (0x94 & 3)) = 0x10
    AreaKit k(0x95, 0x10, 4, 9);
    k.frame(true);
    EXPECT_EQ(k.h.rdram.byte(0x8033C598), 1u);
    k.frame(true);
    EXPECT_EQ(k.h.rdram.byte(0x8033C598), 2u);
    EXPECT_TRUE(call_log().empty());
    // The counter stops at 2 and the work starts once a flagged frame finds it there. The height
    // is the mean of the subject's 300 and the 101 at in_use + 0x68, which is 200.5; the other two
    // coordinates are copied from in_use.
    k.frame(true);
    EXPECT_EQ(k.h.rdram.byte(0x8033C598), 2u);
    EXPECT_EQ(k.h.rdram.f32(record + 0x28), 11.0f);
    EXPECT_EQ(k.h.rdram.f32(record + 0x2C), 200.5f);
    EXPECT_EQ(k.h.rdram.f32(record + 0x30), 13.0f);
    ASSERT_EQ(k.measure.calls().size(), 1u);
    EXPECT_EQ(k.measure.calls()[0].a[0], record + 0x28);
    EXPECT_EQ(k.measure.calls()[0].a[1], subject + 4);
    ASSERT_EQ(k.place.calls().size(), 1u);
    EXPECT_EQ(k.place.calls()[0].a, (std::array<uint32_t, 4>{subject + 4, record + 0x1C, f32_to_bits(6000.0f), 4096}));
    EXPECT_EQ(k.place.calls()[0].stack[0] & 0xFFFF, 0x1234u);
    ASSERT_EQ(k.limits.calls().size(), 1u);
    EXPECT_EQ(k.limits.calls()[0].a[0], record + 0x1C);
    EXPECT_EQ(k.limits.calls()[0].a[1], record + 0x28);
    EXPECT_EQ(k.limits.calls()[0].a[2], 0u);
    // One unflagged frame resets the counter to 0, so the wait has to be gone through again.
    k.frame(false);
    EXPECT_EQ(k.h.rdram.byte(0x8033C598), 0u);
}

TEST(Group16_141, AreaAdjustmentNeedsTheAreaBitAndSkipsTheLimitsOnStage13) {
    struct Case {
        int32_t code;
        uint8_t table_byte;
        uint32_t index;
        int16_t level;
        bool acts, limits;
    };
    // The stage is code / 16, the byte index is half the stage, and odd stages use the upper four
    // bits. 0x22 is stage 2, so index 1 and bit 1 << (0x21 & 3) = 0x02. The first row has every
    // bit set except the 0x10 it needs.
    const Case cases[] = {
        {0x95, 0xEF, 4, 9, false, false},
        {0xD1, 0x10, 6, 13, true, false},  // 13 x 16 + 1: index 6, bit 1 << (4 + 0)
        {0x261, 0xFF, 0, 38, false, false}, // index 19 is past the table: no bit
        {0x22, 0x02, 1, 2, true, true},     // 2 x 16 + 2: index 1, bit 1 << (0 + 1)
        {0x241, 0x01, 18, 36, true, true},  // the table's last entry: index 18, bit 1 << 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        AreaKit k(c.code, c.table_byte, c.index, c.level);
        // Starting the counter at 2 lets a single flagged frame reach the area check.
        k.h.rdram.write({0x8033C598}, {2});
        k.frame(true);
        EXPECT_EQ(k.place.calls().size(), c.acts ? 1u : 0u);
        EXPECT_EQ(k.limits.calls().size(), c.limits ? 1u : 0u);
    }
}
