// Object routines at 0x802A8370-0x802A973C.
#include "object_lists.h"

#include <cmath>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {
// Both addresses lie a whole number of 0x260 strides from 0x8033D488, obj at index 4 and other at
// index 7, so the 0x260-byte range used in RisingBurst ends before other begins.
constexpr uint32_t obj = 0x8033D488 + 0x260 * 4;
constexpr uint32_t other = 0x8033D488 + 0x260 * 7;
// Raw bits let a float travel as an integer argument word, as near and far do in DistanceDecision.
uint32_t bits(float f) { return f32_to_bits(f); }
// Clears the halfword at +0x74 that plant set to 1, so code running after the removal reads 0
// there.
void remove_body(uint8_t* rdram, velkor_context* ctx) { sh(rdram, gpr(ctx, reg::a0) + 0x74, 0); }
// Copies f12 to the three floats at +0x2C, +0x30 and +0x34 of the current object. Those are the 12
// bytes listed in the calls that use it.
void sized(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t o = lw(rdram, current_object);
    for (uint32_t i = 0; i < 3; ++i) {
        swc1(rdram, o + 0x2C + 4 * i, get_f32(ctx, 12));
    }
}
// Needs a constructed Harness and must run before the call. A negative timer keeps its two's
// complement form, so -2 is stored as 0xFFFFFFFE. The three coordinates differ in size and sign,
// so a swapped axis shows up in the checks.
void plant(Harness& h, int32_t timer) {
    h.rdram.write_words(current_object, {obj});
    h.rdram.write_words(reference_object, {other});
    h.rdram.write_words(obj + 0x154, {static_cast<uint32_t>(timer)});
    h.rdram.write_f32(obj + 0xA0, 100.0f);
    h.rdram.write_f32(obj + 0xA4, 200.0f);
    h.rdram.write_f32(obj + 0xA8, -300.0f);
    h.rdram.write(obj + 0x74, {0, 1});
}
// Drops the low four bits of the angle and reads one of 4096 floats: 0xF123 reads entry 0xF12.
// Expected values come from the same table the routine reads, so plant_sine_table has to run
// first.
float sine_at(Harness& h, uint16_t theta) { return h.rdram.f32(0x80386000 + 4 * (theta >> 4)); }
} // namespace

TEST(Group13_146, SizeFactors) {
    {
        Fake<fn::func_8029F430> size(sized);
        Harness h;
        plant(h, 0);
        h.call(func_802A8370, {{obj + 0x2C, 12}});
        ASSERT_EQ(size.calls().size(), 1u);
        EXPECT_EQ(size.calls()[0].f12, 4.0f);
    }
    // Covers the bottom, the inside and the top of the range below 1. For the last draw the sum is
    // 2 - 2^-24, halfway between two floats, and it rounds to 2.0.
    for (float r : {0.0f, 0.25f, 0.99999994f}) {
        Fake<fn::func_80383CB4> random([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, r); });
        Fake<fn::func_8029F430> size(sized);
        Harness h;
        plant(h, 0);
        h.call(func_802A86BC, {{obj + 0x2C, 12}});
        ASSERT_EQ(size.calls().size(), 1u);
        EXPECT_EQ(size.calls()[0].f12, static_cast<float>(static_cast<double>(r) + 1.0)) << r;
    }
    // Pulses: +0x2C from the phase at +0xF6, +0x30 from the one at +0xFA, each advanced by its rate.
    Harness h;
    plant(h, 0);
    plant_sine_table(h);
    // Two phase words are followed by their two rates. 0x0001F123 + 0x300 gives 0x0001F423, and
    // 0x00024567 - 0x100 gives 0x00024467. The upper halves 1 and 2 survive in the stored words
    // but play no part in the sine, which uses the phase from before the advance.
    h.rdram.write_words(obj + 0xF4, {0x0001F123, 0x00024567, 0x00000300, 0xFFFFFF00});
    h.call(func_802A8A38, {{obj + 0x2C, 8}, {obj + 0xF4, 8}});
    EXPECT_EQ(h.rdram.f32(obj + 0x2C), static_cast<float>(static_cast<double>(sine_at(h, 0xF123)) * 0.5 + 2.0));
    EXPECT_EQ(h.rdram.f32(obj + 0x30), static_cast<float>(static_cast<double>(sine_at(h, 0x4567)) * 0.5 + 2.0));
    EXPECT_EQ(h.rdram.word(obj + 0xF4), 0x0001F423u);
    EXPECT_EQ(h.rdram.word(obj + 0xF8), 0x00024467u);
    // The vertical step.
    Harness v;
    plant(v, 0);
    v.rdram.write_f32(obj + 0xB0, -12.5f);
    v.call(func_802A8D98, {{obj + 0xA4, 4}});
    // 200 + (-12.5): the speed at +0xB0 is added once to the height.
    EXPECT_EQ(v.rdram.f32(obj + 0xA4), 187.5f);
}

TEST(Group13_146, RisingBurst) {
    struct Case {
        int32_t timer;
        uint32_t events;
        float floor;
        bool follows, bursts;
        int removals;
    };
    // A row follows from timer 30 on. It bursts once the timer passes 200, or at timer 5 when
    // event bit 0x8000 is set; 0x7FFF, with the other low bits, does not do it. Removal comes with
    // a burst or with a floor below the new height: 100 is under 203, while 203 itself is not.
    const Case cases[] = {
        {29, 0, 1000.0f, false, false, 0}, {30, 0, 1000.0f, true, false, 0}, {200, 0, 1000.0f, true, false, 0},
        {201, 0, 1000.0f, true, true, 1},  {5, 0x8000, 1000.0f, false, true, 1}, {5, 0x7FFF, 1000.0f, false, false, 0},
        {5, 0, 100.0f, false, false, 1},   {5, 0, 203.0f, false, false, 0},  // floor equal to the new height
    };
    for (const Case& c : cases) {
        // The first draw moves x by 0.75 * 4 - 2 = 1, the second moves z by 0.125 * 4 - 2 = -1.5.
        // Different values show which axis took which draw, and the modulo keeps the index inside
        // the array however many draws are made.
        float draws[] = {0.75f, 0.125f};
        int draw = 0;
        Fake<fn::func_80383CB4> random([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, draws[draw++ % 2]); });
        Fake<fn::func_802A05D4> prepare;
        Fake<fn::func_8029E398> drift;
        // The upper half is set so that the check on +0xC8 shows the whole word being stored, not
        // just a halfword.
        Fake<fn::func_8029E694> angle([](uint8_t*, velkor_context* ctx) { returns(ctx, 0xFFFF8123); });
        // One movement step of the object, here by (8, 1, -4).
        Fake<fn::func_802A2644> step([](uint8_t* rdram, velkor_context*) {
            const float by[] = {8.0f, 1.0f, -4.0f};
            for (uint32_t i = 0; i < 3; ++i) {
                swc1(rdram, obj + 0xA0 + 4 * i, lwc1(rdram, obj + 0xA0 + 4 * i) + by[i]);
            }
        });
        Fake<fn::func_802A05B4> off;
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802A0568> remove(remove_body);
        Fake<fn::func_8029EDCC> spawn([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80350000); });
        Fake<fn::func_80381BA0> floor([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.floor); });
        Harness h;
        plant(h, c.timer);
        plant_sine_table(h);
        // One phase drives both size factors with opposite signs: a table entry of 1 would give
        // 4.5 at +0x2C and 3.5 at +0x30. The phase then grows by 0x400.
        h.rdram.write_words(obj + 0xF4, {0x00004000});
        h.rdram.write_words(obj + 0x134, {c.events});
        h.rdram.write_words(obj + 0xC8, {0x1111});
        h.call(func_802A83A0, {{obj, 0x260}});
        EXPECT_EQ(h.rdram.f32(obj + 0x2C), static_cast<float>(static_cast<double>(sine_at(h, 0x4000)) * 0.5 + 4.0));
        EXPECT_EQ(h.rdram.f32(obj + 0x30), static_cast<float>(static_cast<double>(-sine_at(h, 0x4000)) * 0.5 + 4.0));
        EXPECT_EQ(h.rdram.word(obj + 0xF4), 0x00004400u);
        ASSERT_EQ(prepare.calls().size(), c.follows ? 1u : 0u) << c.timer;
        ASSERT_EQ(drift.calls().size(), c.follows ? 1u : 0u);
        ASSERT_EQ(angle.calls().size(), c.follows ? 1u : 0u);
        ASSERT_EQ(step.calls().size(), c.follows ? 1u : 0u);
        // Exactly one of the two paths runs: either the four following calls or this one.
        ASSERT_EQ(off.calls().size(), c.follows ? 0u : 1u);
        if (c.follows) {
            EXPECT_EQ(drift.calls()[0].f12, 2.0f);
            EXPECT_EQ(drift.calls()[0].f14, 10.0f);
            EXPECT_EQ(angle.calls()[0].a[0], obj);
            EXPECT_EQ(angle.calls()[0].a[1], other);
            EXPECT_EQ(h.rdram.word(obj + 0xC8), 0xFFFF8123u);
            EXPECT_EQ(h.rdram.f32(obj + 0xA4), 201.0f);
        } else {
            EXPECT_EQ(h.rdram.word(obj + 0xC8), 0x1111u);
            // Without following, the height grows by 3, from 200 to 203. With following, only the
            // faked step changes it, by 1 to 201.
            EXPECT_EQ(h.rdram.f32(obj + 0xA4), 203.0f);
        }
        const float moved_x = c.follows ? 8.0f : 0.0f, moved_z = c.follows ? -4.0f : 0.0f;
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), 100.0f + moved_x + (0.75f * 4.0f - 2.0f));
        EXPECT_EQ(h.rdram.f32(obj + 0xA8), -300.0f + moved_z + (0.125f * 4.0f - 2.0f));
        ASSERT_EQ(sound.calls().size(), c.bursts ? 1u : 0u);
        ASSERT_EQ(spawn.calls().size(), c.bursts ? 30u : 0u);
        if (c.bursts) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x300B0081u);
            for (const auto& s : spawn.calls()) {
                EXPECT_EQ(a3(s), (std::array<uint32_t, 3>{obj, 168, 0x130002E4}));
            }
        }
        ASSERT_EQ(remove.calls().size(), static_cast<size_t>(c.removals)) << c.timer;
        ASSERT_EQ(floor.calls().size(), 1u);
        // The query arguments equal the final stored x and z, so the floor is looked up after both
        // the step and the random offset.
        EXPECT_EQ(floor.calls()[0].f12, h.rdram.f32(obj + 0xA0));
        EXPECT_EQ(floor.calls()[0].f14, h.rdram.f32(obj + 0xA8));
        // The events word is cleared in every row, including those where no bit led to a burst.
        EXPECT_EQ(h.rdram.word(obj + 0x134), 0u);
    }
}

TEST(Group13_146, TimedShake) {
    struct Case {
        int32_t timer;
        bool sound;
        float dx; // per axis
        bool strong;
    };
    // The sign follows the timer halved toward zero: odd gives plus, even gives minus. 67 / 2 = 33
    // gives +1 and 68 / 2 = 34 gives -3. For -3 the half is -1, which is odd, so the result is +1;
    // testing bit 1 of -3 would give minus. The stronger step appears at 68 and 70 but not yet at
    // 67.
    const Case cases[] = {{0, true, -1.0f, false},  {1, false, -1.0f, false}, {2, false, 1.0f, false},
                          {3, false, 1.0f, false},  {4, false, -1.0f, false}, {67, false, 1.0f, false},
                          {68, false, -3.0f, true}, {70, false, 3.0f, true},  {-2, false, 1.0f, false},
                          {-3, false, 1.0f, false}};
    for (const Case& c : cases) {
        Fake<fn::func_802CA1E0> sound;
        Harness h;
        plant(h, c.timer);
        h.rdram.write_words(obj + 0x14C, {2});
        h.call(func_802A8F40, {{obj + 0xA0, 12}, {obj + 0x14C, 4}});
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x500DF081u);
        }
        // The rise of 5 is the same in every row, whatever the sign or strength of the shake.
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), 205.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), 100.0f + c.dx) << c.timer;
        EXPECT_EQ(h.rdram.f32(obj + 0xA8), -300.0f + c.dx) << c.timer;
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.strong ? 6u : 2u);
    }
}

TEST(Group13_146, TimedSwing) {
    struct Case {
        int32_t timer;
        bool sound, swings;
        uint32_t state;
    };
    // The swing runs for timers 4 to 19 inclusive, with both ends and their neighbours covered.
    // The state changes only at 25, and -1 is below the window, so nothing happens there.
    const Case cases[] = {{0, true, false, 9},  {3, false, false, 9}, {4, false, true, 9}, {19, false, true, 9},
                          {20, false, false, 9}, {24, false, false, 9}, {25, false, false, 1}, {-1, false, false, 9}};
    for (const Case& c : cases) {
        Fake<fn::func_802CA1E0> sound;
        Harness h;
        plant(h, c.timer);
        plant_sine_table(h);
        // Starts one step of 1024 short of 0xC000, so the advanced phase lands on that entry. Here
        // the sine is read after the advance, unlike the pulses in SizeFactors.
        h.rdram.write_words(obj + 0xF4, {0x0000C000 - 1024});
        h.rdram.write_words(obj + 0xC4, {0x77});
        h.rdram.write_words(obj + 0x14C, {9});
        h.call(func_802A92FC, {{obj + 0xC4, 4}, {obj + 0xF4, 4}, {obj + 0x14C, 4}});
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x500FF081u);
        }
        if (c.swings) {
            EXPECT_EQ(h.rdram.word(obj + 0xF4), 0x0000C000u);
            const float product = sine_at(h, 0xC000) * 8192.0f;
            EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xC4)), static_cast<int32_t>(std::trunc(product)));
        } else {
            EXPECT_EQ(h.rdram.word(obj + 0xF4), 0x0000C000u - 1024);
            EXPECT_EQ(h.rdram.word(obj + 0xC4), 0x77u);
        }
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.state) << c.timer;
    }
    // A negative inexact product truncates toward zero.
    Fake<fn::func_802CA1E0> sound;
    Harness h;
    plant(h, 4);
    h.rdram.write_words(obj + 0xF4, {0x00000000});
    // Phase 0 advances to 1024, which reads entry 64, so this single planted entry is enough and
    // the full table is not needed. Rounding down would give -1 instead of 0.
    h.rdram.write_f32(0x80386000 + 4 * (1024 >> 4), -0.00006f); // × 8192 = -0.49...
    h.call(func_802A92FC, {{obj + 0xC4, 4}, {obj + 0xF4, 4}});
    EXPECT_EQ(h.rdram.word(obj + 0xC4), 0u);
}

TEST(Group13_146, DistanceDecision) {
    struct Case {
        uint32_t state;
        float d1, d2, near, far, distance;
        uint32_t counter;
        int16_t period;
        uint32_t flag, settles;
        uint32_t result;
        int angle_source; // 0 none, 1 home angle, 2 angle to the other object
    };
    // With the flag clear, d1 above near gives 1 if d2 is at least 200 and otherwise 0. When d1 is
    // not above near, a distance above far gives 2 and the rest give 3. With the flag set, a
    // nonzero answer from the test turns the result into 4, even where the distances alone would
    // give 0, as in the last row.
    const Case cases[] = {
        {4, 0, 0, 10, 20, 0, 0, 3, 1, 1, 4, 0},             // settled: nothing called
        {0, 11, 199.9f, 10, 20, 0, 0, 3, 0, 0, 0, 0},       // near, but the second distance is short
        {0, 11, 200, 10, 20, 0, 0, 3, 0, 0, 1, 1},          // the second distance exactly 200
        {0, 10, 500, 10, 20, 21, 6, 3, 0, 0, 2, 2},         // d1 equal to near: the far test
        {0, 10, 500, 10, 20, 21, 7, 3, 0, 0, 2, 0},         // not a multiple of the period
        {0, 10, 500, 10, 20, 21, 0xFFFFFFFE, -1, 0, 0, 2, 0}, // period -1 is 0xFFFFFFFF unsigned
        {0, 10, 500, 10, 20, 21, 0xFFFFFFFF, -1, 0, 0, 2, 2},
        {0, 10, 500, 10, 20, 20, 6, 3, 0, 0, 3, 0},         // far equal to the distance
        {0, 10, 500, 10, 20, 21, 6, 0, 0, 0, 2, 0},         // a period of 0 takes no turn step
        {0, 5, 500, 10, 20, 0, 6, 3, 1, 0, 3, 0},           // flag set, the test says no
        {0, 5, 500, 10, 20, 0, 6, 3, 1, 7, 4, 0},           // flag set, the test says yes
        {0, 11, 100, 10, 20, 0, 6, 3, 1, 1, 4, 0},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802A15AC> home([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.d1); });
        Fake<fn::func_802A1634> second([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.d2); });
        Fake<fn::func_802A2748> home_angle([](uint8_t*, velkor_context* ctx) { returns(ctx, 0xFFFF9001); });
        Fake<fn::func_8029E694> angle([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x00002345); });
        Fake<fn::func_802C6538> test([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.settles); });
        Harness h;
        plant(h, 0);
        h.rdram.write_words(obj + 0xF8, {c.state});
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.rdram.write_words(obj + 0x160, {0x5555});
        h.rdram.write_words(0x8032D5D4, {c.counter});
        // The period is the low halfword, sign-extended: 0xABCDFFFF counts as -1. The junk in the
        // upper half must not change the result.
        h.args({c.flag, bits(c.near), bits(c.far), static_cast<uint16_t>(c.period) | 0xABCD0000u}).sets({reg::v0})
            .call(func_802A973C, {{obj + 0xF8, 4}, {obj + 0x160, 4}});
        EXPECT_EQ(h.v0(), c.result) << c.d1 << " " << c.distance << " " << c.counter;
        // State 4 returns before the first distance is asked for, so the checks below, which
        // expect that call, do not apply.
        if (c.state == 4) {
            EXPECT_TRUE(gvda::testing::call_log().empty());
            continue;
        }
        ASSERT_EQ(home.calls().size(), 1u);
        // The second distance is requested only after d1 has passed near. Equality does not pass.
        ASSERT_EQ(second.calls().size(), c.near < c.d1 ? 1u : 0u);
        // Indexed by angle_source. 0x5555 is the planted value, so index 0 means the angle was
        // left untouched.
        const uint32_t angles[] = {0x5555, 0xFFFF9001, 0x2345};
        EXPECT_EQ(h.rdram.word(obj + 0x160), angles[c.angle_source]) << c.counter;
        ASSERT_EQ(home_angle.calls().size(), c.angle_source == 1 ? 1u : 0u);
        ASSERT_EQ(angle.calls().size(), c.angle_source == 2 ? 1u : 0u);
        if (c.angle_source == 2) {
            EXPECT_EQ(angle.calls()[0].a[0], obj);
            EXPECT_EQ(angle.calls()[0].a[1], other);
        }
        ASSERT_EQ(test.calls().size(), c.flag != 0 ? 1u : 0u);
        if (c.flag != 0) {
            // The test receives the address of the angle field, not the angle.
            EXPECT_EQ(test.calls()[0].a[0], obj + 0x160);
        }
        // Only result 4 is stored, and that is what makes a later call take the early return of
        // the first row. Results 0 to 3 leave the word at 0.
        EXPECT_EQ(h.rdram.word(obj + 0xF8), c.result == 4 ? 4u : 0u);
    }
}
