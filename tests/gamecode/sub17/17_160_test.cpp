// Three-variant object: shared helpers.
#include "../sub18/object_fixture.h"
#include "game_test_kit.h"
#include "../sub18/callee_fakes.h"

#include <cstring>
#include <vector>

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace sub18;

namespace {

// Runs the object's shared routines one at a time against emulated memory: fields are planted at
// offsets from obj, the routine is called through the harness, and the fields, registers and
// recorded calls are read back. Where a routine calls others, Fake objects take the place of those
// callees, record their arguments and can supply a result. The pieces build on one another: the
// dart frame routines call the set-up, step, wobble and end helpers that have their own tests, and
// the hover step calls the visibility and pulse helpers. Timer, state, level and heading fields
// inside the object link them.
constexpr gvda::testing::Range whole_obj{obj, 0x260};

// func_802A11A8's contract.
} // namespace

// The routine moves the level at +0x17C toward the target at +0xF4 by at most 20 a call, then
// derives a size from the new level: (base + gain * level / 255) * scale. Gain and base are
// doubles at fixed addresses, and scale is the float at +0xF8. The order matters, because the
// first call must use level 60 and not the 40 it found.
TEST(Group17_160, FadeStepsByTwentyAndSizesTheObject) {
    // From 40 to 255 takes 11 frames, the last step being 15.
    Fake<fn::func_8029F404> scale;
    Harness h;
    plant_objects(h);
    word(h, obj + 0x17C, 40);
    word(h, obj + 0xF4, 255);
    h.rdram.write_f64(0x80337D50, 0.5);
    h.rdram.write_f64(0x80337D58, 0.75);
    h.rdram.write_f32(obj + 0xF8, 2.0f);
    std::vector<int32_t> levels;
    // Twelve calls are one more than the fade needs, so the last one shows that a level already at
    // 255 stays there and still produces a size.
    for (int i = 0; i < 12; ++i) {
        h.call(func_802C3748, {whole_obj});
        levels.push_back(s32_at(h, obj + 0x17C));
    }
    EXPECT_EQ(levels, (std::vector<int32_t>{60, 80, 100, 120, 140, 160, 180, 200, 220, 240, 255, 255}));
    ASSERT_EQ(scale.calls().size(), 12u);
    EXPECT_EQ(scale.calls()[0].a[0], obj);
    // For the first call 60 / 255 is about 0.2353; half of that plus 0.75 is 0.8676, and doubling
    // gives 1.7353. Narrowing to float happens once, at the end, and the value is compared as raw
    // bits because it is passed in an integer register.
    EXPECT_EQ(scale.calls()[0].a[1], bits(static_cast<float>((0.75 + 0.5 * static_cast<double>(60.0f / 255.0f)) * 2.0)));
    EXPECT_EQ(scale.calls()[11].a[1], bits(2.5f));

    // The fade share is a single quotient, widened before the double steps: level 68 gives
    // 0x3F47AE15 (a double quotient gives 0x3F47AE14).
    {
        Fake<fn::func_8029F404> s;
        Harness k;
        plant_objects(k);
        // Level and target are equal, so the step changes nothing and the result rests on the
        // arithmetic alone: 0.7 + 0.3 * 68 / 255 is 0.78 before rounding.
        word(k, obj + 0x17C, 68);
        word(k, obj + 0xF4, 68);
        k.rdram.write_f64(0x80337D50, 0.3);
        k.rdram.write_f64(0x80337D58, 0.7);
        k.rdram.write_f32(obj + 0xF8, 1.0f);
        k.call(func_802C3748, {whole_obj});
        ASSERT_EQ(s.calls().size(), 1u);
        EXPECT_EQ(s.calls()[0].a[1], 0x3F47AE15u);
    }

    // Downwards, stopping on the target; a level on its target stays.
    struct Case {
        int32_t level, target, after;
    };
    // The step is clamped in both directions. From 50 a full step would reach 30, so 40 is stored;
    // from 30 it would reach 50, so 45 is stored. The row from -5 to 0 needs the level to be
    // handled as a signed number.
    for (const Case& c : {Case{255, 40, 235}, Case{50, 40, 40}, Case{40, 40, 40}, Case{-5, 0, 0}, Case{30, 45, 45}}) {
        Fake<fn::func_8029F404> s;
        Harness k;
        plant_objects(k);
        word(k, obj + 0x17C, c.level);
        word(k, obj + 0xF4, c.target);
        k.call(func_802C3748, {whole_obj});
        EXPECT_EQ(s32_at(k, obj + 0x17C), c.after) << c.level << " " << c.target;
    }
    // At level 0 the size is exactly the base value times the base scale.
    Fake<fn::func_8029F404> s;
    Harness k;
    plant_objects(k);
    // The gain is non-zero so that it would show in the size if level 0 contributed anything.
    k.rdram.write_f64(0x80337D50, 0.3);
    k.rdram.write_f64(0x80337D58, 0.1);
    k.rdram.write_f32(obj + 0xF8, 3.0f);
    k.call(func_802C3748, {whole_obj});
    ASSERT_EQ(s.calls().size(), 1u);
    EXPECT_EQ(s.calls()[0].a[1], bits(static_cast<float>(0.1 * 3.0)));
}

// In each row func_802C3884 stores the sine times 1024, truncated, at +0xD0. The scale triple at
// +0x2C, the value at +0xE4 and the phase at +0xFC change only when the level is 255 or a0 is
// exactly 1.
TEST(Group17_160, PulseOnlyWhenOpaqueOrForced) {
    struct Case {
        int32_t level;
        uint32_t a0;
        bool pulses;
    };
    // Level 254 falls one short of opaque. An a0 of 2 shows that the force argument is compared
    // with 1, not merely tested for being non-zero.
    for (const Case& c : {Case{254, 0, false}, Case{255, 0, true}, Case{100, 1, true}, Case{100, 2, false}}) {
        Harness h;
        plant_objects(h);
        sine_at(h, 0x3000, 0.3f, 0.9f);
        // The phase has a non-zero upper half while the sine is planted for 0x3000, so the lookup
        // has to use the low 16 bits.
        word(h, obj + 0xFC, 0x00053000);
        word(h, obj + 0x17C, c.level);
        h.rdram.write_f32(obj + 0xF8, 1.5f);
        // The marker 9.0 differs from what a pulse would write here (1.53, 1.44 and 0.45), so an
        // untouched field can be told from a rewritten one.
        floats(h, obj + 0x2C, {9.0f, 9.0f, 9.0f});
        h.rdram.write_f32(obj + 0xE4, 9.0f);
        h.rdram.write_f64(0x80337D60, 0.1);
        h.rdram.write_f64(0x80337D68, 0.2);
        h.args({c.a0}).call(func_802C3884, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0xD0), 307); // trunc(307.2)
        if (!c.pulses) {
            EXPECT_EQ(h.rdram.f32(obj + 0x2C), 9.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0xE4), 9.0f);
            EXPECT_EQ(s32_at(h, obj + 0xFC), 0x00053000);
            continue;
        }
        // The first and third components give 0.1 * 0.3 + 1.5 = 1.53. The middle one takes the
        // sine with the opposite sign, 1.5 - 0.06 = 1.44, so the object flattens on one axis while
        // it widens on the other two.
        EXPECT_EQ(h.rdram.f32(obj + 0x2C), static_cast<float>(0.1 * static_cast<double>(0.3f) + 1.5));
        EXPECT_EQ(h.rdram.f32(obj + 0x30), static_cast<float>(0.2 * -static_cast<double>(0.3f) + 1.5));
        EXPECT_EQ(h.rdram.f32(obj + 0x34), h.rdram.f32(obj + 0x2C));
        EXPECT_EQ(h.rdram.f32(obj + 0xE4), 0.3f * 1.5f);
        // A pulse advances the phase by 0x400 and keeps the upper half, so 64 pulses make one full
        // turn of 0x10000.
        EXPECT_EQ(s32_at(h, obj + 0xFC), 0x00053400);
    }
    // A negative sine truncates toward zero.
    Harness h;
    plant_objects(h);
    // -0.3 * 1024 is -307.2; rounding down instead of truncating would give -308.
    sine_at(h, 0x8000, -0.3f, 0.0f);
    word(h, obj + 0xFC, 0x8000);
    h.args({0}).call(func_802C3884, {whole_obj});
    EXPECT_EQ(s32_at(h, obj + 0xD0), -307);
}

// func_802C39D4 treats the object as visible when d1 is above 5480 or d2 is below 27480. When
// visible it returns 1 only for a level above 180, and level 40 starts a fade in. When not visible
// it returns 0, and level 255 gets the fade-out target 40.
TEST(Group17_160, VisibilityByWhereTheOtherLooks) {
    struct Case {
        int32_t toward, heading, other_angle; // d1 = |heading - toward|, d2 = |other - heading|
        int32_t level;
        uint32_t v0;
        int32_t target_after;
        bool sound;
    };
    // The rows sit on and just beside the limits. Neither 5480 nor 27480 itself counts as visible,
    // so both comparisons are strict; the third row puts both angles on their limits at once.
    const Case cases[] = {
        {0, 5481, 5481 + 27480, 100, 0, 7, false},    // d1 over 5480: visible, level 100 not above 180
        {0, 5481, 5481 + 27480, 181, 1, 7, false},    // d1 just over 5480 alone: visible and above 180
        {0, 5480, 5480 + 27480, 181, 0, 255, false},  // neither: not visible; 181 is not 255
        {0, 5480, 5480 + 27479, 181, 1, 7, false},    // d2 under 27480: visible and above 180
        {0, 0, 30000, 255, 0, 40, false},             // hidden at full level: fade out
        {0, 6000, 0, 40, 0, 255, true},               // seen at level 40: fade in with a sound
        {0, 6000, 0, 180, 0, 7, false},
        {0, 6000, 0, 255, 1, 7, false},               // seen at full level: no fade out
    };
    for (const Case& c : cases) {
        Fake<fn::func_802A11A8> diff(angle_diff);
        Fake<fn::func_802CA1E0> sound;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x160, c.toward);
        word(h, obj + 0xC8, c.heading);
        word(h, peer + 0xD4, c.other_angle);
        word(h, obj + 0x17C, c.level);
        // This gives 255 only for the third row, where that target must survive. The other rows
        // start from 7, including the sound row, so its final 255 can come only from the routine.
        word(h, obj + 0xF4, c.target_after == 255 && !c.sound ? 255 : 7);
        h.rdram.write_f32(obj + 0xB0, 3.0f);
        h.sets({reg::v0}).call(func_802C39D4, {whole_obj});
        EXPECT_EQ(h.v0(), c.v0) << c.heading << " " << c.level;
        EXPECT_EQ(s32_at(h, obj + 0xF4), c.target_after) << c.heading << " " << c.level;
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), 0.0f);
        // Both differences are taken even when the first already decides the answer. The argument
        // order is checked too: the +0x160 angle then the heading, followed by the heading then
        // the other's angle.
        ASSERT_EQ(diff.calls().size(), 2u);
        EXPECT_EQ(diff.calls()[0].a[0], static_cast<uint32_t>(c.toward));
        EXPECT_EQ(diff.calls()[0].a[1], static_cast<uint32_t>(c.heading));
        EXPECT_EQ(diff.calls()[1].a[0], static_cast<uint32_t>(c.heading));
        EXPECT_EQ(diff.calls()[1].a[1], static_cast<uint32_t>(c.other_angle));
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x50480081u);
        }
    }
}

// Set-up saves the heading as a float at +0x104, clears bit 0x08 of +0x8C and picks the dart angle
// for +0x100. With follow set the angle is the peer's +0xC8. Otherwise the cosine of heading minus
// +0x160 decides: negative keeps the heading, zero or positive turns it by 0x8000.
TEST(Group17_160, DartSetUp) {
    struct Case {
        uint32_t follow;
        int32_t heading, toward;
        float c;
        int32_t dart;
    };
    // When turned, 0x11000 + 0x8000 is 0x19000, and its low 16 bits read as signed give 0x9000, or
    // -28672. The unturned row keeps 0x11000 whole, so the narrowing belongs to the turn alone.
    for (const Case& c : {Case{1, 0x1234, 0, 0.0f, 0x7777}, Case{0, 0x11000, 0x1000, -0.01f, 0x11000},
                          Case{0, 0x11000, 0x1000, 0.0f, static_cast<int16_t>(0x9000)},
                          Case{0, 0x2000, 0x1000, 0.5f, static_cast<int16_t>(0xA000)}}) {
        Fake<fn::func_802A05B4> hide;
        Harness h;
        plant_objects(h);
        word(h, obj + 0xC8, c.heading);
        word(h, obj + 0x160, c.toward);
        word(h, peer + 0xC8, 0x7777);
        word(h, obj + 0x8C, 0x0F);
        // The cosine is looked up at the 16-bit difference of the two angles. 0x11000 is cut to
        // 0x1000, and taking away 0x1000 leaves index 0.
        sine_at(h, static_cast<uint16_t>(static_cast<int16_t>(c.heading) - static_cast<int16_t>(c.toward)), 0.0f, c.c);
        h.args({c.follow}).call(func_802C3B08, {whole_obj});
        ASSERT_EQ(hide.calls().size(), 1u);
        EXPECT_EQ(h.rdram.word(obj + 0x8C), 0x07u);
        EXPECT_EQ(h.rdram.f32(obj + 0x104), static_cast<float>(c.heading));
        EXPECT_EQ(s32_at(h, obj + 0x100), c.dart) << c.heading << " " << c.c;
    }
}

// The step writes its speed argument to +0xB8, a cosine to +0xB0, and the angle chosen at set-up
// from +0x100 to +0xC8. With swing set it also adds the frame's table entry to the angles at +0xD4
// and +0xD8.
TEST(Group17_160, DartStepAndSwing) {
    for (uint32_t swing : {0u, 1u}) {
        Harness h;
        plant_objects(h);
        word(h, obj + 0x154, 3);
        // The index is timer * 2048 + 2048, so frame 3 reads 8192 and frame 0 would read 2048. The
        // 32 dart frames together cover one full turn.
        sine_at(h, 3 * 2048 + 2048, 0.0f, -0.25f);
        word(h, obj + 0x100, 0x4321);
        word(h, obj + 0xD4, 100);
        word(h, obj + 0xD8, 0x10000);
        // Entry 3 is the only negative one, so reading a neighbour would be noticed. 100 - 300
        // gives -200, and 0x10000 - 300 stays a full 32-bit value.
        h.rdram.plant_table<int16_t>(0x8033002C, {1, 2, 3, -300, 5});
        h.args({swing, bits(12.5f)}).call(func_802C3C04, {whole_obj});
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), 12.5f);
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), -0.25f);
        EXPECT_EQ(s32_at(h, obj + 0xC8), 0x4321);
        EXPECT_EQ(s32_at(h, obj + 0xD4), swing ? -200 : 100);
        EXPECT_EQ(s32_at(h, obj + 0xD8), swing ? 0x10000 - 300 : 0x10000);
    }
    // The tail wobble: cosine of (t * 8192 - 0x3E000) plus the angle, truncated.
    Harness h;
    plant_objects(h);
    word(h, obj + 0x154, 33);
    // 33 * 8192 is 270336, and taking away 0x3E000 leaves 0x4000. The cosine -0.5 times 1024 is
    // -512, which added to 100 gives -412.
    sine_at(h, static_cast<uint16_t>(33 * 8192 - 0x3E000), 0.0f, -0.5f);
    word(h, obj + 0xD4, 100);
    h.call(func_802C3CD0, {whole_obj});
    EXPECT_EQ(s32_at(h, obj + 0xD4), -412);
    // The end of a dart.
    h.rdram.write_f32(obj + 0x104, -1234.9f);
    word(h, obj + 0x8C, 0x30);
    word(h, obj + 0x134, 0xC003);
    h.call(func_802C3D50, {whole_obj});
    EXPECT_EQ(s32_at(h, obj + 0xC8), -1234);
    EXPECT_EQ(h.rdram.word(obj + 0x8C), 0x38u);
    EXPECT_EQ(h.rdram.word(obj + 0x134), 0u);
}

// Both routines call set-up and the first step on frame 0 and go on stepping through frame 31.
// func_802C3D9C ends at 32, while func_802C3E80 wobbles from 32 to 47 and ends at 48. The ending
// frame returns 1 and stores state 1.
TEST(Group17_160, DartsEndAtTheirFrames) {
    struct Case {
        bool follow;
        int32_t timer;
        uint32_t v0;
        bool setup, step, wobble, end;
    };
    const Case cases[] = {
        {false, 0, 0, true, true, false, false}, {false, 31, 0, false, true, false, false},
        {false, 32, 1, false, false, false, true}, {true, 0, 0, true, true, false, false},
        {true, 31, 0, false, true, false, false}, {true, 32, 0, false, false, true, false},
        {true, 47, 0, false, false, true, false}, {true, 48, 1, false, false, false, true},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802C33F4> stop;
        Fake<fn::func_802C3B08> setup;
        Fake<fn::func_802C3C04> step;
        Fake<fn::func_802C3CD0> wobble;
        Fake<fn::func_802A05D4> show;
        Fake<fn::func_802C3D50> end;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x154, c.timer);
        word(h, obj + 0x14C, 4);
        // One entry for each of the 32 step frames. Those next to the two ends are zero, so
        // reading index 1 or 30 by mistake would give speed 0.
        std::vector<int16_t> profile(32, 0);
        profile[0] = 60;
        profile[31] = -30;
        h.rdram.plant_table<int16_t>(0x8033002C, std::span<const int16_t>(profile));
        h.rdram.write_f32(0x80337D70, 4.0f);
        h.rdram.write_f32(0x80337D74, 8.0f);
        h.float_args(0.5f).sets({reg::v0}).call(c.follow ? func_802C3E80 : func_802C3D9C, {whole_obj});
        EXPECT_EQ(h.v0(), c.v0) << c.follow << " " << c.timer;
        ASSERT_EQ(stop.calls().size(), 1u);
        EXPECT_EQ(gvda::testing::call_log()[0].callee, fn::func_802C33F4);
        ASSERT_EQ(setup.calls().size(), c.setup ? 1u : 0u);
        if (c.setup) {
            EXPECT_EQ(setup.calls()[0].a[0], c.follow ? 1u : 0u);
        }
        ASSERT_EQ(step.calls().size(), c.step ? 1u : 0u);
        if (c.step) {
            const float p = c.timer == 0 ? 60.0f : -30.0f;
            EXPECT_EQ(step.calls()[0].a[0], c.follow ? 1u : 0u);
            // The speed is the argument times the entry over a divisor. Frame 0 gives 0.5 * 60 / 4
            // = 7.5, or 3.75 when following with divisor 8; frame 31 gives -3.75 or -1.875, so the
            // sign must be kept.
            EXPECT_EQ(step.calls()[0].a[1], bits(0.5f * (p / (c.follow ? 8.0f : 4.0f))));
        }
        EXPECT_EQ(wobble.calls().size(), c.wobble ? 1u : 0u);
        EXPECT_EQ(show.calls().size(), c.end ? 1u : 0u);
        EXPECT_EQ(end.calls().size(), c.end ? 1u : 0u);
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.end ? 1 : 4);
    }
}

// func_802C3F8C returns 0 while the object rises and 1 on the frame it ends, reached at timer 31
// or when status bit 0x200 is set. Ending stores phase 2, starts the effect and adds one to the
// owner's count at +0x1AC, unless there is no owner or the script test succeeds.
TEST(Group17_160, RiseAfterBeingStruck) {
    struct Case {
        int32_t timer;
        uint32_t status;
        uint32_t owner;
        uint32_t runs_script;
        uint32_t v0;
        int32_t phase, target, owner_count;
    };
    // Phase 6 and target 77 are planted values, so finding them afterwards means the field was
    // left alone. Timer 5 changes the target to 0, the value the fade routine then works toward.
    const Case cases[] = {
        {0, 0, third, 0, 0, 1, 77, 9},
        {5, 0, third, 0, 0, 6, 0, 9},
        {30, 0, third, 0, 0, 6, 77, 9},
        {31, 0, third, 0, 1, 2, 77, 10},
        {31, 0, third, 1, 1, 2, 77, 9},   // the owner runs that script: not counted
        {31, 0, 0, 0, 1, 2, 77, 9},
        {12, 0x200, third, 0, 1, 2, 77, 10}, // a wall ends it early
    };
    for (const Case& c : cases) {
        Fake<fn::func_802A37AC> effect;
        Fake<fn::func_802A14FC> script(returns(c.runs_script));
        Harness h;
        plant_objects(h);
        word(h, obj + 0x154, c.timer);
        word(h, obj + 0xEC, static_cast<int32_t>(c.status));
        word(h, obj + 0x108, static_cast<int32_t>(c.owner));
        word(h, third + 0x1AC, 9);
        word(h, obj + 0x88, 6);
        word(h, obj + 0xF4, 77);
        word(h, obj + 0x8C, 0x18);
        word(h, peer + 0xC8, 0x2345);
        word(h, obj + 0xD4, 1);
        word(h, obj + 0xD8, 2);
        // The owner's count lies outside the object, so its four bytes are listed as a second
        // range.
        h.sets({reg::v0}).call(func_802C3F8C, {whole_obj, {third + 0x1AC, 4}});
        EXPECT_EQ(h.v0(), c.v0) << c.timer;
        EXPECT_EQ(s32_at(h, obj + 0x88), c.phase) << c.timer;
        EXPECT_EQ(s32_at(h, obj + 0xF4), c.target);
        EXPECT_EQ(s32_at(h, third + 0x1AC), c.owner_count) << c.timer;
        EXPECT_EQ(effect.calls().size(), c.v0);
        if (c.owner != 0 && c.v0 == 1) {
            ASSERT_EQ(script.calls().size(), 1u);
            EXPECT_EQ(script.calls()[0].a[0], 0x130027E4u);
        }
        if (c.v0 == 0) {
            EXPECT_EQ(h.rdram.f32(obj + 0xB0), 5.0f);
            EXPECT_EQ(s32_at(h, obj + 0xD4), 0x801);
            EXPECT_EQ(s32_at(h, obj + 0xD8), 0x802);
        }
        // The first frame does extra work: speed 40, the heading copied from the peer, and bit
        // 0x08 of +0x8C cleared, as in the dart set-up.
        if (c.timer == 0) {
            EXPECT_EQ(h.rdram.f32(obj + 0xB8), 40.0f);
            EXPECT_EQ(s32_at(h, obj + 0xC8), 0x2345);
            EXPECT_EQ(h.rdram.word(obj + 0x8C), 0x10u);
        }
    }
}

// func_802C4158 answers the word at +0x134 and then clears it, so one hit is not answered twice.
// Without bit 0x8000 the word is ignored and kept. 0xC002 returns 1, while 0xC003 and 0x8002
// return -1, so both bit 0x4000 and the low value 2 matter.
TEST(Group17_160, InteractionResponse) {
    struct Case {
        uint32_t bits;
        uint32_t v0;
        uint32_t sound; // 0 = none
        bool hidden;
        uint32_t after;
    };
    for (const Case& c : {Case{0x7FFF, 0, 0, false, 0x7FFF}, Case{0xC002, 1, 0x500B0081, true, 0}, Case{0xC003, 0xFFFFFFFF, 0x500A0081, false, 0},
                          Case{0x8002, 0xFFFFFFFF, 0x500A0081, false, 0}}) {
        Fake<fn::func_802A05B4> hide;
        Fake<fn::func_802CA1E0> sound;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x134, static_cast<int32_t>(c.bits));
        h.sets({reg::v0}).call(func_802C4158, {whole_obj});
        EXPECT_EQ(h.v0(), c.v0) << std::hex << c.bits;
        EXPECT_EQ(h.rdram.word(obj + 0x134), c.after);
        EXPECT_EQ(hide.calls().size(), c.hidden ? 1u : 0u);
        ASSERT_EQ(sound.calls().size(), c.sound != 0 ? 1u : 0u);
        if (c.sound != 0) {
            EXPECT_EQ(sound.calls()[0].a[0], c.sound);
        }
    }
    // func_802C4118 matches its argument against the low part of the word. 0x103 shares its low
    // byte with 3 yet returns 0, so the argument is not cut to a byte first.
    for (auto [low, a0, v0] : {std::tuple{3u, 3u, 1u}, std::tuple{3u, 2u, 0u}, std::tuple{3u, 0x103u, 0u}}) {
        Harness h;
        plant_objects(h);
        word(h, obj + 0x134, static_cast<int32_t>(0xC000 | low));
        h.sets({reg::v0}).args({a0}).call(func_802C4118);
        EXPECT_EQ(h.v0(), v0);
    }
}

// The hover step asks the visibility helper first. If that returns 0 it zeroes its speeds and
// stops before turning. Otherwise it turns, rises if needed, moves, and pulses last, because the
// pulse depends on the speed the move leaves behind.
TEST(Group17_160, HoverTowardTheOther) {
    struct Case {
        uint32_t seen;
        float home_distance;
        uint32_t flag;
        float dy;
        bool home, rise;
        float speed_after;
    };
    // home radius 1000, margin 100
    const Case cases[] = {
        {0, 0.0f, 0, 0.0f, false, false, 0.0f},
        {1, 1000.0f, 0, 200.0f, false, true, 3.0f},
        {1, 1000.5f, 0, 200.0f, true, true, 3.0f},
        {1, 10.0f, 1, 200.0f, false, false, 3.0f},
        {1, 10.0f, 0, 100.0f, false, false, 3.0f},   // on the margin: no rise
        {1, 10.0f, 0, 500.0f, false, false, 3.0f},   // at 500: too far below
        {1, 10.0f, 0, 499.0f, false, true, 0.0f},    // no speed: no pulse
    };
    for (const Case& c : cases) {
        Fake<fn::func_802C39D4> seen(returns(c.seen));
        const float hd = c.home_distance;
        Fake<fn::func_802A15AC> home_distance([hd](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, hd); });
        Fake<fn::func_802A2748> home_angle(returns(0x6000));
        Fake<fn::func_8029E5EC> turn;
        Fake<fn::func_802A0114> flag(returns(c.flag));
        Fake<fn::func_802A1370> rise([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, -10.0f); });
        const float speed = c.speed_after;
        // The hover step reads +0xB8 after this call to decide on the pulse, so the fake has to
        // store a speed there.
        Fake<fn::func_8029FE00> move([speed](uint8_t* rdram, velkor_context*) {
            swc1(rdram, obj + 0xB8, speed);
        });
        Fake<fn::func_802C3884> pulse;
        Harness h;
        plant_objects(h);
        // The four floats fill +0xA4 to +0xB0, so the last 7.0 shows that +0xB0 is cleared when
        // there is no rise.
        floats(h, obj + 0xA4, {300.0f + c.dy, 7.0f, 0.0f, 7.0f});
        h.rdram.write_f32(peer + 0xA4, 300.0f);
        h.rdram.write_f32(obj + 0xE4, 7.0f);
        word(h, obj + 0x160, 0x1111);
        h.rdram.write_f32(obj + 0x10C, 2.5f);
        h.rdram.write_f32(0x80337D78, 1000.0f);
        // The turn step is passed as 0x00050300 but must reach the turn call as 0x300, its low 16
        // bits.
        h.float_args(100.0f).args({0, 0x00050300, bits(0.75f)}).call(func_802C4210, {whole_obj});
        if (c.seen == 0) {
            EXPECT_EQ(s32_at(h, obj + 0x130), 0);
            EXPECT_EQ(h.rdram.f32(obj + 0xB8), 0.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0xB0), 0.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0xE4), 0.0f);
            EXPECT_TRUE(turn.calls().empty());
            continue;
        }
        EXPECT_EQ(s32_at(h, obj + 0x130), 0x8000);
        ASSERT_EQ(turn.calls().size(), 1u);
        EXPECT_EQ(turn.calls()[0].a[0], c.home ? 0x6000u : 0x1111u);
        EXPECT_EQ(turn.calls()[0].a[1], 0x300u);
        EXPECT_EQ(home_angle.calls().size(), c.home ? 1u : 0u);
        ASSERT_EQ(rise.calls().size(), c.rise ? 1u : 0u) << c.dy;
        if (c.rise) {
            EXPECT_EQ(rise.calls()[0].f12, 300.0f + c.dy);
            // The height aimed for is the peer's 300 plus half the margin of 100. The third and
            // fourth float arguments are passed as bits in a2 and a3.
            EXPECT_EQ(rise.calls()[0].f14, 350.0f);
            EXPECT_EQ(rise.calls()[0].a[2], bits(10.0f));
            EXPECT_EQ(rise.calls()[0].a[3], bits(2.0f));
        }
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), c.rise ? -10.0f : 0.0f);
        ASSERT_EQ(move.calls().size(), 1u);
        EXPECT_EQ(move.calls()[0].f12, 7.5f);
        EXPECT_EQ(move.calls()[0].f14, 0.75f);
        ASSERT_EQ(pulse.calls().size(), c.speed_after != 0.0f ? 1u : 0u);
        if (!pulse.calls().empty()) {
            EXPECT_EQ(pulse.calls()[0].a[0], 0u);
        }
    }
}
