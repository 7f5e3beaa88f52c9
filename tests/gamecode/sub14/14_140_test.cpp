// View vector helpers and view shake.
#include "object_test_kit.h"

#include <cstdlib>

using namespace gvda;
using namespace gvda::testing::objects;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// The vectors are 12 bytes long and 16 bytes apart, so they cannot overlap.
constexpr uint32_t A = 0x80302000, B = 0x80302010, D = 0x80302020;
// phase, phase_step and decay are consecutive halfwords, which is why the tests plant them as one
// row of three and why a 6-byte range from phase covers them. amplitude lies elsewhere and is
// planted separately.
constexpr uint32_t amplitude = 0x8033C6EE, phase = 0x8033C730, phase_step = 0x8033C732, decay = 0x8033C734;

void put_vec(Harness& h, uint32_t at, float x, float y, float z) {
    h.rdram.write_f32(at, x);
    h.rdram.write_f32(at + 4, y);
    h.rdram.write_f32(at + 8, z);
}

// func_8028976C as its contract says: *a0 toward a1 by |a2|; v0 = 1 while short of it.
struct Approach {
    // Takes the magnitude of the step, so callers need not give it a sign. The arithmetic is done
    // in 32 bits and clamped to the target before it is stored, which avoids overshoot and 16-bit
    // wrap. A value already at the target stays there and returns 0.
    Fake<fn::func_8028976C> fake{[](uint8_t* rdram, velkor_context* c) {
        const uint32_t at = gpr(c, reg::a0);
        const int32_t target = static_cast<int16_t>(gpr(c, reg::a1));
        const int32_t step = std::abs(static_cast<int32_t>(static_cast<int16_t>(gpr(c, reg::a2))));
        int32_t v = lh(rdram, at);
        v = v < target ? std::min(v + step, target) : std::max(v - step, target);
        sh(rdram, at, static_cast<uint16_t>(v));
        set_gpr(c, reg::v0, v != target ? 1 : 0);
    }};
};

} // namespace

// The first vectors give round numbers: 1 + 4 · 0.25 = 2, 2 - 4 · 0.25 = 1 and 3 + 8 · 0.25 = 5.
// The later ones are chosen for their rounding, so that an algebraically equal formula shows up.
TEST(Group14_140, Interpolation) {
    Fake<fn::func_80378800> copy{[](uint8_t* rdram, velkor_context* c) {
        for (uint32_t i = 0; i < 12; i += 4) {
            sw(rdram, gpr(c, reg::a0) + i, lw(rdram, gpr(c, reg::a1) + i));
        }
    }};
    Harness h;
    put_vec(h, A, 1.0f, 2.0f, 3.0f);
    put_vec(h, B, 5.0f, -2.0f, 11.0f);
    h.args({D, A, B, f32_to_bits(0.25f)}).call(func_8028A834, {{D, 12}});
    ASSERT_EQ(copy.calls().size(), 1u);
    EXPECT_EQ(copy.calls()[0].a[0], D);
    EXPECT_EQ(h.rdram.f32(D), 2.0f);
    EXPECT_EQ(h.rdram.f32(D + 4), 1.0f);
    EXPECT_EQ(h.rdram.f32(D + 8), 5.0f);
    // from + (to - from) x t, not from x (1 - t) + to x t
    put_vec(h, A, 0.1f, 0.0f, 0.0f);
    put_vec(h, B, 0.7f, 0.0f, 0.0f);
    h.args({D, A, B, f32_to_bits(1.0f)}).call(func_8028A834, {{D, 12}});
    EXPECT_EQ(h.rdram.f32(D), 0.1f + (0.7f - 0.1f) * 1.0f);
    // t = 0.45: from + to x t - from x t and from x (1 - t) + to x t each give one ulp more or less.
    put_vec(h, A, 0.1f, 0.1f, 0.3f);
    put_vec(h, B, 0.7f, 0.9f, 0.7f);
    h.args({D, A, B, f32_to_bits(0.45f)}).call(func_8028A834, {{D, 12}});
    EXPECT_EQ(h.rdram.word(D), 0x3EBD70A3u);
    EXPECT_EQ(h.rdram.word(D + 4), 0x3EEB851Du);
    EXPECT_EQ(h.rdram.word(D + 8), 0x3EF5C28Fu);
}

// The points differ by 3 in x, 5 in y and 4 in z, so the horizontal distance is 5. Pitch is taken
// from (5, 5) and yaw from (4, 3); the fake tells them apart by the first float.
TEST(Group14_140, PitchYawAndHorizontalDistance) {
    Fake<fn::func_8037A9A8> angle{[](uint8_t*, velkor_context* c) {
        set_gpr(c, reg::v0, get_f32(c, 12) == 5.0f ? 0x1111 : static_cast<uint32_t>(-0x2222));
    }};
    Harness h;
    put_vec(h, A, 1.0f, 100.0f, 2.0f);
    put_vec(h, B, 4.0f, 105.0f, 6.0f);
    h.args({A, B, D, D + 2}).call(func_8028AB60, {{D, 4}});
    ASSERT_EQ(angle.calls().size(), 2u);
    EXPECT_EQ(angle.calls()[0].f12, 5.0f);
    EXPECT_EQ(angle.calls()[0].f14, 5.0f);
    EXPECT_EQ(angle.calls()[1].f12, 4.0f);
    EXPECT_EQ(angle.calls()[1].f14, 3.0f);
    EXPECT_EQ(h.rdram.half(D), 0x1111u);
    // The yaw is stored as a halfword: -0x2222 keeps its low 16 bits, 0xDDDE.
    EXPECT_EQ(h.rdram.half(D + 2), 0xDDDEu);

    // The height now differs by 150, but the distance must remain 5 because y is left out.
    put_vec(h, B, 4.0f, -50.0f, 6.0f);
    h.args({A, B}).sets_float({0}).call(func_8028ACCC);
    EXPECT_EQ(h.f0(), 5.0f);
}

// A request replaces the running shake only when it is strictly greater than the current amplitude
// of 100, compared as signed values: 100 and -5 are refused, and then decay and step stay as well.
// The phase is kept even when a request is taken, so the new shake continues from 0x1234.
TEST(Group14_140, ShakeRequest) {
    struct Case {
        int16_t request;
        bool taken;
    };
    for (const Case& c : {Case{100, false}, Case{101, true}, Case{-5, false}, Case{0x7FFF, true}}) {
        SCOPED_TRACE(c.request);
        Harness h;
        put_s16(h, amplitude, 100);
        put_s16_rows<3>(h, phase, {{0x1234, 0x0400, 7}});
        h.args({static_cast<uint32_t>(c.request), 3, 0x8000}).call(func_8028B00C, {{amplitude, 2}, {phase, 6}});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(amplitude)), c.taken ? c.request : 100);
        EXPECT_EQ(h.rdram.half(decay), c.taken ? 3u : 7u);
        EXPECT_EQ(h.rdram.half(phase_step), c.taken ? 0x8000u : 0x0400u);
        EXPECT_EQ(h.rdram.half(phase), 0x1234u);
    }
}

// Strength is judged by its low 16 bits as a signed value. 0x10000 narrows to 0 and starts
// nothing, while 0xFFFF becomes -1 and does start a shake, with the amplitude passed on
// sign-extended.
TEST(Group14_140, ShakeAtAPoint) {
    for (uint32_t weakened : {0u, 5u, 0x10000u, 0xFFFFu}) {
        SCOPED_TRACE(weakened);
        Fake<fn::func_8037A69C> measure;
        Fake<fn::func_80289D20> strength{[weakened](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, weakened); }};
        Fake<fn::func_8028AEF0> start;
        Harness h;
        h.args({128, 8, 0x4000, f32_to_bits(4000.0f)})
            .stack_args({f32_to_bits(1.5f), f32_to_bits(-2.5f), f32_to_bits(3.5f)})
            .call(func_8028B068);
        ASSERT_EQ(measure.calls().size(), 1u);
        const auto& m = measure.calls()[0];
        EXPECT_EQ(m.a[0], 0x8033C6BCu);
        // The point's coordinates arrive as three separate stack arguments, but the measuring
        // routine takes an address, so they must be readable there as one contiguous vector.
        EXPECT_EQ(lwc1(h.rdram.data(), m.a[1]), 1.5f);
        EXPECT_EQ(lwc1(h.rdram.data(), m.a[1] + 4), -2.5f);
        EXPECT_EQ(lwc1(h.rdram.data(), m.a[1] + 8), 3.5f);
        ASSERT_EQ(strength.calls().size(), 1u);
        const auto& s = strength.calls()[0];
        EXPECT_EQ(s.a, (std::array<uint32_t, 4>{128, f32_to_bits(4000.0f), f32_to_bits(1.5f), f32_to_bits(-2.5f)}));
        EXPECT_EQ(s.stack_words<1>()[0], f32_to_bits(3.5f));
        const int16_t value = static_cast<int16_t>(weakened);
        ASSERT_EQ(start.calls().size(), value != 0 ? 1u : 0u);
        if (value != 0) {
            EXPECT_EQ(static_cast<int32_t>(start.calls()[0].a[0]), value);
            EXPECT_EQ(start.calls()[0].a[1], 8u);
            EXPECT_EQ(start.calls()[0].a[2], 0x4000u);
        }
    }
}

// The phase advances first, from 0x1000 to 0x1800, and the sine is read at the new phase. The
// value gets the amplitude from before the decay: with amplitude 10 and decay 20 it still moves by
// 5, although the amplitude ends at 0.
TEST(Group14_140, ShakeUpdate) {
    constexpr uint32_t target = 0x80302040;
    struct Case {
        const char* name;
        int16_t amp, dec, value;
        float sine_value;
        int16_t want_value, want_amp;
        uint16_t want_phase;
    };
    const Case cases[] = {
        {"shakes and decays", 100, 10, -7, 0.5f, 43, 90, 0x1800},
        {"the float sum truncates", 10, 3, 5, -0.25f, 2, 7, 0x1800},
        {"a negative sum truncates toward zero", 10, 3, -7, 0.25f, -4, 7, 0x1800},
        {"a negative amplitude", -100, 10, -7, 0.5f, -57, -90, 0x1800},
        {"decayed to rest resets the phase", 10, 20, 0, 0.5f, 5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Approach approach;
        Fake<fn::func_8028B1D0> advance{[](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t at = gpr(ctx, reg::a0);
            sh(rdram, at, static_cast<uint16_t>(lhu(rdram, at) + gpr(ctx, reg::a1)));
        }};
        Harness h;
        put_s16(h, amplitude, c.amp);
        put_s16_rows<3>(h, phase, {{0x1000, 0x0800, c.dec}});
        put_s16(h, target, c.value);
        plant_sine(h, 0x1800, c.sine_value);
        // The ranges name phase with 2 bytes only, as the step and decay rate next to it are
        // inputs that this update leaves unchanged.
        h.args({target}).call(func_8028B438, {{amplitude, 2}, {phase, 2}, {target, 2}});
        ASSERT_EQ(advance.calls().size(), 1u);
        EXPECT_EQ(advance.calls()[0].a[0], phase);
        EXPECT_EQ(advance.calls()[0].a[1], 0x800u);
        ASSERT_EQ(approach.fake.calls().size(), 1u);
        EXPECT_EQ(approach.fake.calls()[0].a[0], amplitude);
        EXPECT_EQ(approach.fake.calls()[0].a[1], 0u);
        EXPECT_EQ(approach.fake.calls()[0].a[2], static_cast<uint32_t>(c.dec));
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(target)), c.want_value);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(amplitude)), c.want_amp);
        EXPECT_EQ(h.rdram.half(phase), c.want_phase);
    }
    // No amplitude is planted in this harness, so there is no shake to update: neither the phase
    // nor the decay routine may be called.
    Fake<fn::func_8028B1D0> advance;
    Approach approach;
    Harness h;
    put_s16(h, target, 9);
    h.args({target}).call(func_8028B438);
    EXPECT_TRUE(call_log().empty());
}

// The roll steps toward plus or minus a limit that depends on the place, and an excess over the
// default limit of 10922 is pulled back by 512: 12000 becomes 11488. At place 225 a distance below
// 800 raises the limit to 14336. At exactly 800 both steps act: 11000 goes to 10960, and the
// pull-back then stops at 10922.
TEST(Group14_140, RollLimit) {
    constexpr uint32_t view = 0x80302100;
    constexpr uint32_t subject = 0x80302200;
    struct Case {
        const char* name;
        uint32_t place;
        uint32_t angle;
        int16_t value, direction;
        float distance;
        int16_t want;
    };
    // Speed 10: step 40.
    const Case cases[] = {
        {"default toward +limit", 1, 0, 0, 1, 0, 40},
        {"default toward -limit", 1, 0, 0, -3, 0, -40},
        {"no direction", 1, 0, 123, 0, 0, 123},
        {"place 353 toward 0", 353, 0, 100, 1, 0, 60},
        {"place 353 from below", 353, 0, -100, -1, 0, -60},
        {"place 353 at minus the default limit", 353, 0, -10922, 0, 0, -10922},
        {"beyond the default limit", 1, 0, 12000, 0, 0, 11488},
        {"below minus the default limit", 1, 0, -12000, 0, 0, -11488},
        {"at the default limit", 1, 0, 10922, 0, 0, 10922},
        {"place 130, angle 0x1000: 6144", 130, 0x12341000, 7000, 1, 0, 6960},
        {"place 130, negative angle", 130, 0xFFFFF000, 7000, 1, 0, 6960},
        {"place 130, angle 0x2000: 0", 130, 0x2000, 30, 1, 0, 0},
        {"place 130, angle 0x7FFF: 12240", 130, 0x7FFF, 12200, 1, 0, 12240},
        {"place 225 near", 225, 0, 14300, 1, 799.0f, 14336},
        {"place 225 near, stepping onto the default limit", 225, 0, 10882, 1, 799.0f, 10922},
        {"place 225 at 800", 225, 0, 11000, 1, 800.0f, 10922},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Approach approach;
        Fake<fn::func_8028AC28> distance{[&c](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.distance); }};
        Harness h;
        h.rdram.write_words(0x8032DF38, {c.place});
        h.rdram.write_words(0x8032DF60, {subject});
        put_vec(h, subject + 4, 50.0f, 60.0f, 70.0f);
        h.rdram.write_f32(view + 0x28, 1.5f);
        h.rdram.write_f32(view + 0x2C, 2.5f);
        h.rdram.write_f32(0x8033B1C4, 10.0f);
        put_s16(h, 0x8033C772, c.value);
        put_s16(h, 0x8033C75C, c.direction);
        // For place 130 the angle counts by the magnitude of its low 16 bits, so 0x12341000 and
        // 0xFFFFF000 (-0x1000) give the same limit.
        h.args({view, c.angle}).sets({reg::v0}).call(func_8028B50C);
        EXPECT_EQ(static_cast<int32_t>(h.v0()), c.want);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x8033C772)), c.value); // the caller stores it
        ASSERT_EQ(distance.calls().size(), c.place == 225 ? 1u : 0u);
        if (c.place == 225) {
            // The measured point takes x and z from the view but y from the subject. Both ends are
            // then at height 60, which makes the distance purely horizontal.
            const uint32_t point = distance.calls()[0].a[0];
            EXPECT_EQ(lwc1(h.rdram.data(), point), 1.5f);
            EXPECT_EQ(lwc1(h.rdram.data(), point + 4), 60.0f);
            EXPECT_EQ(lwc1(h.rdram.data(), point + 8), 2.5f);
            EXPECT_EQ(distance.calls()[0].a[1], subject + 4);
        }
        // Only the first approach is inspected, since a pull-back may follow with its own step.
        // Without a direction there need not be any approach call.
        if (c.direction != 0) {
            ASSERT_GE(approach.fake.calls().size(), 1u);
            EXPECT_EQ(approach.fake.calls()[0].a[2], 40u);
        }
    }
}

// The step is four times the speed, truncated to an integer: 39.96 gives 39, where rounding would
// give 40. Starting from a roll of 0, one step returns 39.
TEST(Group14_140, RollStepTruncatesTheSpeed) {
    Approach approach;
    Harness h;
    h.rdram.write_words(0x8032DF38, {1});
    h.rdram.write_f32(0x8033B1C4, 9.99f); // 39.96
    put_s16(h, 0x8033C75C, 1);
    h.args({0x80302100, 0}).sets({reg::v0}).call(func_8028B50C);
    ASSERT_EQ(approach.fake.calls().size(), 1u);
    EXPECT_EQ(approach.fake.calls()[0].a[1], 10922u);
    EXPECT_EQ(approach.fake.calls()[0].a[2], 39u);
    EXPECT_EQ(h.v0(), 39u);
}

// Both routines run without arguments and pass fixed values to a single call each.
TEST(Group14_140, OneCallWrappers) {
    Fake<fn::func_803219AC> music;
    Fake<fn::func_8031EB00> sound;
    Harness h;
    h.call(func_8028B724);
    ASSERT_EQ(music.calls().size(), 1u);
    EXPECT_EQ(music.calls()[0].a[0], 0u);
    EXPECT_EQ(music.calls()[0].a[1], 1053u);
    EXPECT_EQ(music.calls()[0].a[2], 0u);
    h.call(func_8028B8EC);
    ASSERT_EQ(sound.calls().size(), 1u);
    EXPECT_EQ(sound.calls()[0].a[0], 0x700E0081u);
    EXPECT_EQ(sound.calls()[0].a[1], 0x803331F0u);
}
