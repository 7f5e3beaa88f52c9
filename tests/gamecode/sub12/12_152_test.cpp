// Object behaviour routines between 0x8030699C and 0x8030AABC.
#include "game_test_kit.h"
#include "object_steps.h"
#include "sub12_support.h"
#include "gvda/records.h"

#include <array>
#include <string>
#include <vector>

using namespace gvda;
using namespace object_steps;
using namespace sub12;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// `cur` is the object under test, `linked` the one its +0x68 points to, and `ref` a second object
// that routines find through the word at 0x80361158.
constexpr uint32_t cur = 0x80300000;
constexpr uint32_t ref = 0x80301000;
constexpr uint32_t linked = 0x80302000;
constexpr uint32_t whole = 0x260;

// Fills +0x88 to +0x1C4 with 0x01000000 plus the offset, so an assertion can tell a field that was
// skipped from one that was written. The link at +0x68 is set apart from the fill.
struct Object : Harness {
    Object() {
        rdram.write_words(0x80361160, {cur});
        rdram.write_words(0x80361158, {ref});
        for (uint32_t off = 0x88; off < 0x1C8; off += 4) {
            rdram.write_words(cur + off, {0x01000000u + off});
        }
        rdram.write_words(cur + 0x68, {linked});
    }
    void word(uint32_t off, uint32_t value) { rdram.write_words(cur + off, {value}); }
    void f32(uint32_t off, float value) { rdram.write_f32(cur + off, value); }
    uint32_t word(uint32_t off) { return rdram.word(cur + off); }
    float f32(uint32_t off) { return rdram.f32(cur + off); }
    // A signed 16-bit selector outside the object, which several set-up routines use as a table
    // index.
    void selector(int16_t s) { rdram.plant_table<int16_t>(0x80361258, {s}); }
    // The last range is the single counter byte that the spinner test reads back.
    void run(velkor_func_t* func) { call(func, {{cur, whole}, {linked, whole}, {0x8033B223, 1}}); }
};

} // namespace

// Three set-up routines that copy table entries, picked by the number at +0x144 and the selector,
// into the object.
TEST(Group12_152, SetUpsFromTheTables) {
    for (int32_t i : {0, 1}) {
        for (int16_t s : {int16_t{0}, int16_t{2}}) {
            Object h;
            // Sets the top bit, so the stored word shows that the reply was kept and not the raw
            // table entry: 0x07000100 becomes 0x87000100.
            Fake<fn::func_80277F50> address{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, gpr(ctx, reg::a0) | 0x80000000u); }};
            h.selector(s);
            h.word(0x144, static_cast<uint32_t>(i));
            h.rdram.write_words(0x80332A70, {0x07000100, 0x07000200});
            h.rdram.write(0x80332A78, {0x11, 0x22, 0xF3, 0x44});
            h.run(func_8030699C);
            EXPECT_EQ(address.calls()[0].a[0], i == 0 ? 0x07000100u : 0x07000200u);
            EXPECT_EQ(h.word(0x218), (i == 0 ? 0x07000100u : 0x07000200u) | 0x80000000u);
            EXPECT_EQ(h.word(0xF8), i != 0 ? 3u : 4u);
            // Selector 2 picks the byte 0xF3, which must arrive as 243: the table is read
            // unsigned.
            EXPECT_EQ(h.word(0xFC), s == 0 ? 0x11u : 0xF3u);
        }
    }
    for (int16_t s : {int16_t{0}, int16_t{2}, int16_t{3}}) {
        Object h;
        h.selector(s);
        // This table has three entries, so selector 3 has none: +0x100 keeps its fill pattern, and
        // +0xF8 takes the second word of the other table.
        h.rdram.write_words(0x80332A7C, {0xA0, 0xA1, 0xA2});
        h.rdram.write_words(0x80338AA4, {0xB4, 0xB8});
        h.run(func_80306CC4);
        EXPECT_EQ(h.word(0xF8), s == 3 ? 0xB8u : 0xB4u);
        EXPECT_EQ(h.word(0x100), s == 3 ? 0x01000100u : 0xA0u + static_cast<uint32_t>(s));
    }
    {
        Object h;
        h.selector(3);
        h.word(0x144, 1);
        h.rdram.plant_table<int16_t>(0x80332AE4, {300, -450});
        // Number 1 with selector 3 ends on the last of the eight halfwords. The negative entries
        // show that the values are sign-extended to 32 bits.
        h.rdram.plant_table<int16_t>(0x80332AE8, {1, 2, 3, 4, 5, 6, 7, -8});
        h.run(func_80307C88);
        EXPECT_EQ(static_cast<int32_t>(h.word(0xF4)), -8);
        EXPECT_EQ(static_cast<int32_t>(h.word(0x108)), -450);
        // The same entry goes into both fields: a working step at +0xFC and the size kept at
        // +0x108.
        EXPECT_EQ(static_cast<int32_t>(h.word(0xFC)), -450);
    }
}

// The object turns towards a target that moves by a step once the target has been reached and the
// timer has passed the delay.
TEST(Group12_152, StepwiseTurning) {
    struct Case {
        std::string name;
        int16_t sel;
        int32_t delay, timer, countdown;
        uint32_t reached, random;
        int32_t target_after, step_after, countdown_after, delay_after, timer_after;
        std::vector<uint32_t> choices; // base of each random choice asked
    };
    // The timer must exceed the delay, so 5 against 5 waits and 6 moves the target from 1000 to
    // 1050. The countdown drops even while the target isn't reached. With selector 2 the target
    // still moves by the old step of 50; then an expired countdown gives a new step of 70 or -70,
    // and the delay is drawn afresh in any case.
    const Case cases[] = {
        {"no delay", 0, 0, 99, 0, 1, 0, 1000, 50, 0, 0, 99, {}},
        {"not reached", 0, 5, 99, 3, 0, 0, 1000, 50, 2, 5, 99, {}},
        {"waiting", 0, 5, 5, 3, 1, 0, 1000, 50, 2, 5, 5, {}},
        {"moves on", 0, 5, 6, 3, 1, 0, 1050, 50, 2, 5, 0, {}},
        {"random keeps", 2, 5, 6, 1, 1, 1, 1050, 70, 77, 77, 0, {90, 10}},
        {"random reverses", 2, 5, 6, 1, 1, 4, 1050, -70, 77, 77, 0, {30, 10}},
        {"random, countdown running", 2, 5, 6, 3, 1, 1, 1050, 50, 2, 77, 0, {10}},
    };
    for (const Case& c : cases) {
        Object h;
        h.selector(c.sel);
        // Adds 150 to the angle at +0xD4, so the test can check that +0x118 receives the change
        // made by the call and not the new angle.
        Fake<fn::func_802FA748> turn{[&](uint8_t* rdram, velkor_context* ctx) {
            sw(rdram, cur + 0xD4, lw(rdram, cur + 0xD4) + 150);
            set_v0(ctx, c.reached);
        }};
        Fake<fn::func_80383BB0> bits{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.random); }};
        // One fixed reply for every draw, which is why the countdown and the delay both become 77.
        Fake<fn::func_802FA9D8> choose{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, 77); }};
        Fake<fn::func_803839CC> step;
        h.word(0x144, 0);
        h.word(0xD4, 0x100);
        h.word(0xF4, static_cast<uint32_t>(c.delay));
        h.word(0x154, static_cast<uint32_t>(c.timer));
        h.word(0x104, static_cast<uint32_t>(c.countdown));
        h.word(0xF8, 1000);
        h.word(0xFC, 50);
        h.word(0x108, 70);
        h.run(func_80307CF8);
        const std::string& tag = c.name;
        EXPECT_EQ(static_cast<int32_t>(h.word(0xF8)), c.target_after) << tag;
        EXPECT_EQ(static_cast<int32_t>(h.word(0xFC)), c.step_after) << tag;
        EXPECT_EQ(static_cast<int32_t>(h.word(0x104)), c.countdown_after) << tag;
        EXPECT_EQ(static_cast<int32_t>(h.word(0xF4)), c.delay_after) << tag;
        EXPECT_EQ(static_cast<int32_t>(h.word(0x154)), c.timer_after) << tag;
        EXPECT_EQ(h.word(0x118), c.delay != 0 ? 150u : 0u) << tag;
        EXPECT_EQ(turn.calls().size(), c.delay != 0 ? 1u : 0u);
        if (!turn.calls().empty()) {
            // The turn is asked for the old target of 1000, so it has to come before the target
            // moves.
            EXPECT_EQ(turn.calls()[0].a[0], 1000u);
            EXPECT_EQ(turn.calls()[0].a[1], 200u);
        }
        ASSERT_EQ(choose.calls().size(), c.choices.size()) << tag;
        for (size_t k = 0; k < c.choices.size(); ++k) {
            const auto& a = choose.calls()[k].a;
            // The base tells the draws apart: 90 and 30 are for the countdown after keeping or
            // reversing the direction, 10 is for the delay. When both are made, the countdown's
            // comes first.
            EXPECT_EQ(a[0], c.choices[k]) << tag;
            const uint32_t spacing = c.choices[k] == 90 ? 60 : c.choices[k] == 30 ? 30 : 20;
            EXPECT_EQ(a[1], spacing) << tag;
            EXPECT_EQ(a[2], c.choices[k] == 90 ? 4u : 3u) << tag;
        }
        EXPECT_EQ(step.calls().size(), 1u);
    }
    // An object with number 1 doesn't make the step call that number 0 makes in all the cases
    // above.
    Object h;
    Fake<fn::func_803839CC> step;
    h.word(0x144, 1);
    h.word(0xF4, 0);
    h.run(func_80307CF8);
    EXPECT_TRUE(step.calls().empty());
}

// A value swings between -8 and 0 at a given rate and is scaled into a height around the base at
// +0x168.
TEST(Group12_152, BobbingBetweenBounds) {
    struct Case {
        int32_t timer;
        float value, rate, factor;
        uint32_t clamped;
        float value_after, rate_after;
        int32_t timer_after;
        bool circle;
    };
    // Motion starts once the timer is above 10. In the third row -1 + 2 passes 0, so the value is
    // clamped, the rate changes sign and the timer returns to 0, which brings another pause. The
    // last row uses -0.0, which compares equal to zero though its bits aren't, and so selects the
    // circle.
    const Case cases[] = {
        {10, -5.0f, 2.0f, 0.5f, 0, -5.0f, 2.0f, 10, false},
        {11, -5.0f, 2.0f, 0.5f, 0, -3.0f, 2.0f, 11, false},
        {11, -1.0f, 2.0f, 0.5f, 1, 0.0f, -2.0f, 0, false}, // past 0: clamped, reversed, timer reset
        {11, -5.0f, 2.0f, -0.0f, 0, -3.0f, 2.0f, 11, true},
    };
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802FA2BC> clamp{[&](uint8_t* rdram, velkor_context* ctx) {
            if (c.clamped) {
                // Acts as the real clamp would at the upper bound, which arrives in a2 as float
                // bits.
                swc1(rdram, gpr(ctx, reg::a0), bits_to_f32(gpr(ctx, reg::a2)));
            }
            set_v0(ctx, c.clamped);
        }};
        Fake<fn::func_802F9904> move;
        Fake<fn::func_802F9820> circle;
        h.word(0x154, static_cast<uint32_t>(c.timer));
        h.f32(0xFC, c.value);
        h.f32(0x100, c.rate);
        h.f32(0xF4, c.factor);
        h.f32(0xF8, 8.0f);
        h.f32(0x168, 100.0f);
        h.f32(0xA4, 1.0f);
        h.run(func_80309354);
        EXPECT_EQ(h.f32(0xFC), c.value_after) << c.value;
        EXPECT_EQ(h.f32(0x100), c.rate_after) << c.value;
        EXPECT_EQ(static_cast<int32_t>(h.word(0x154)), c.timer_after) << c.value;
        if (c.timer > 10) {
            ASSERT_EQ(clamp.calls().size(), 1u);
            EXPECT_EQ(clamp.calls()[0].a[0], cur + 0xFC);
            // The lower bound is the negated +0xF8; the upper bound is 0.
            EXPECT_EQ(clamp.calls()[0].a[1], f32_to_bits(-8.0f));
            EXPECT_EQ(clamp.calls()[0].a[2], 0u);
        }
        ASSERT_EQ(move.calls().size(), 2u);
        EXPECT_EQ(move.calls()[0].a[0], 0u);
        EXPECT_EQ(move.calls()[1].a[0], 1u);
        ASSERT_EQ(circle.calls().size(), c.circle ? 1u : 0u);
        if (c.circle) {
            EXPECT_EQ(circle.calls()[0].f12, c.value_after);
            // On the circle path the height keeps its starting value, and the swing value goes to
            // the circle call instead.
            EXPECT_EQ(h.f32(0xA4), 1.0f);
        } else {
            // The second row gives 100 + (-3 * 0.5) = 98.5, using the value after this run's step.
            EXPECT_EQ(h.f32(0xA4), 100.0f + c.value_after * c.factor);
        }
    }
}

// Touching sets the spin at once; without a touch it falls by 50 a run down to a floor of 400.
TEST(Group12_152, SpinnerSpeedsUpWhenTouched) {
    struct Case {
        uint32_t touched, flag;
        int32_t spin, phase;
        int32_t spin_after, phase_after;
        uint32_t flag_after;
        bool sound;
        uint8_t counter_after;
    };
    // A first touch gives 1000 + 500 = 1500 and plays the sound; an already raised flag keeps it
    // silent. Phases wrap at 65536: 65000 + 1500 becomes 964 and changes the counter from 9 to 13.
    // Landing exactly on 65536 counts as a wrap too. A spin of 420 would drop to 370, so it is
    // held at 400 and the phase starts again from 0, ending at 400 instead of 1400.
    const Case cases[] = {
        {1, 0, 0, 100, 1000 + 500, 100 + 1500, 1, true, 9},
        {1, 3, 0, 65000, 1500, 65000 + 1500 - 65536, 3, false, 13},
        {0, 3, 420, 1000, 400, 400, 0, false, 9},
        {0, 3, 451, 1000, 401, 1401, 0, false, 9},
        {0, 0, 1000, 65536 - 950, 950, 0, 0, false, 13},
    };
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802A34A4> block;
        Fake<fn::func_802A1424> touch{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.touched); }};
        Fake<fn::func_802CA1E0> sound;
        h.rdram.write_f32(0x8033B1C4, 2.5f);
        h.rdram.write(0x8033B223, {9});
        h.word(0xF8, c.flag);
        h.word(0x118, static_cast<uint32_t>(c.spin));
        h.word(0xF4, static_cast<uint32_t>(c.phase));
        h.word(0xD4, 0x10);
        h.run(func_80309B64);
        const std::string tag = std::to_string(c.touched) + "/" + std::to_string(c.spin);
        EXPECT_EQ(block.calls()[0].a[1], 0x80332BF0u);
        EXPECT_EQ(touch.calls()[0].a[0], cur);
        EXPECT_EQ(touch.calls()[0].a[1], ref);
        EXPECT_EQ(static_cast<int32_t>(h.word(0x118)), c.spin_after) << tag;
        EXPECT_EQ(static_cast<int32_t>(h.word(0xF4)), c.phase_after) << tag;
        EXPECT_EQ(h.word(0xF8), c.flag_after) << tag;
        EXPECT_EQ(h.rdram.byte(0x8033B223), c.counter_after) << tag;
        // The angle advances by the new spin, not the old one.
        EXPECT_EQ(static_cast<int32_t>(h.word(0xD4)), 0x10 + c.spin_after) << tag;
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u) << tag;
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x3064C081u);
        }
    }
}

// The limit is strict: at exactly 2000 nothing is spawned, and the state and both values of 7168
// keep their fill patterns.
TEST(Group12_152, RaisesItsChildWhenNear) {
    for (float distance : {1999.9f, 2000.0f}) {
        Object h;
        Fake<fn::func_8029EDCC> spawn;
        Fake<fn::func_8029F694> show;
        h.f32(0x15C, distance);
        h.run(func_80309ED4);
        const bool near = distance < 2000.0f;
        ASSERT_EQ(spawn.calls().size(), near ? 1u : 0u);
        EXPECT_EQ(show.calls().size(), near ? 1u : 0u);
        if (near) {
            EXPECT_EQ(spawn.calls()[0].a[1], 127u);
            EXPECT_EQ(spawn.calls()[0].a[2], 0x13004F28u);
        }
        EXPECT_EQ(h.word(0x14C), near ? 1u : 0x0100014Cu);
        EXPECT_EQ(h.word(0xFC), near ? 7168u : 0x010000FCu);
        EXPECT_EQ(h.word(0xC4), near ? 7168u : 0x010000C4u);
    }
}

// Since the fill pattern isn't zero, each zero below proves a write. The old +0xFC moves to
// +0x100, and the 16-bit angle at +0x1B0 goes sign-extended into both +0xD4 and +0xC8.
TEST(Group12_152, ResetIntoTheFallingState) {
    Object h;
    Fake<fn::func_802A184C> home;
    h.word(0xFC, 0x4444);
    h.rdram.plant_table<int16_t>(cur + 0x1B0, {-0x2000});
    h.run(func_8030A514);
    EXPECT_EQ(home.calls().size(), 1u);
    EXPECT_EQ(h.word(0x100), 0x4444u);
    EXPECT_EQ(h.word(0x104), 0u);
    EXPECT_EQ(h.word(0xD0), 0u);
    EXPECT_EQ(h.word(0xC4), 0u);
    EXPECT_EQ(static_cast<int32_t>(h.word(0xD4)), -0x2000);
    EXPECT_EQ(static_cast<int32_t>(h.word(0xC8)), -0x2000);
    EXPECT_EQ(h.word(0xD8), 0u);
    EXPECT_EQ(h.word(0xF8), 0u);
    EXPECT_EQ(h.word(0xB4), 0u);
    EXPECT_EQ(h.word(0xAC), 0u);
    EXPECT_EQ(h.word(0xB8), 0u);
    EXPECT_EQ(h.f32(0xF4), -800.0f);
    EXPECT_EQ(h.word(0x14C), 3u);
}

// Places the object along an arm of the linked one, 300 units for each number, with negative
// numbers on the opposite side.
TEST(Group12_152, FollowerOnTheArm) {
    struct Case {
        int32_t i;
        uint32_t ready;
        float distance;
        bool drops, reacts;
    };
    // Numbers from 0 up check for reactions. Number -4 drops something instead, provided the
    // linked object is ready and the distance is below 150; at exactly 150 nothing happens.
    const Case cases[] = {{0, 0, 0, false, true}, {2, 0, 0, false, true}, {3, 0, 77.0f, false, true},
                          {-4, 1, 149.0f, true, false}, {-4, 1, 150.0f, false, false}, {-4, 0, 10.0f, false, false}};
    for (const Case& c : cases) {
        Object h;
        plant_sine_table(h);
        Fake<fn::func_802A0568> release;
        Fake<fn::func_802F2B88> drop;
        Fake<fn::func_802FB938> react;
        // A nonzero halfword here keeps the follower in place; the block after the loop sets it to
        // 0.
        h.rdram.plant_table<int16_t>(linked + 0x1B2, {1});
        h.rdram.plant_table<float>(linked + 0xA0, {100.0f, 200.0f, 300.0f});
        h.rdram.write_words(linked + 0xD0, {0xFFFF9001, 0x00012345}); // +0xD2 = 0x9001, +0xD6 = 0x2345
        h.rdram.write_words(linked + 0xF0, {c.ready});
        h.rdram.write_words(linked + 0x188, {0xABCD0000});
        h.rdram.write_f32(0x80338C1C, 0.5f);
        h.rdram.write_f32(0x80338C20, 11.0f);
        h.rdram.write_f32(0x80338C24, 22.0f);
        h.word(0x144, static_cast<uint32_t>(c.i));
        h.f32(0x15C, c.distance);
        h.run(func_8030AABC);
        const float d0 = static_cast<float>(c.i) * 300.0f;
        EXPECT_EQ(h.f32(0xA4), 200.0f - 0.5f * (d0 * table_sine(0x9001 >> 4))) << c.i;
        // The halving takes the whole signed word: -28671 / 2 is -14335, or 0xC801 in 16 bits.
        // Halving the bare halfword 0x9001 would give 0x4800 and a quite different angle.
        const int32_t half = static_cast<int32_t>(0xFFFF9001u) / 2;
        // Adding a quarter turn can take the index past 4095, here 3200 + 1024 = 4224, so the
        // table has to reach beyond one full turn.
        const float d = table_sine(((static_cast<uint32_t>(half) & 0xFFFF) >> 4) + 1024) * d0;
        EXPECT_EQ(h.f32(0xA0), 100.0f + d * table_sine(0x2345 >> 4)) << c.i;
        EXPECT_EQ(h.f32(0xA8), 300.0f + d * table_sine((0x2345 >> 4) + 1024)) << c.i;
        ASSERT_EQ(drop.calls().size(), c.drops ? 1u : 0u) << c.i << " " << c.distance;
        if (c.drops) {
            EXPECT_EQ(drop.calls()[0].f12, 11.0f);
            EXPECT_EQ(drop.calls()[0].f14, 22.0f);
            EXPECT_EQ(drop.calls()[0].a[2], 0x450B6000u);
            EXPECT_EQ(h.word(0x188), 0xABCD0000u);
            // The drop uses up the ready word, so the next run doesn't drop again.
            EXPECT_EQ(h.rdram.word(linked + 0xF0), 0u);
        }
        ASSERT_EQ(react.calls().size(), c.reacts ? 1u : 0u);
        if (c.reacts) {
            EXPECT_EQ(react.calls()[0].a[0], 0x80332C00u);
            EXPECT_EQ(react.calls()[0].a[1], h.word(0x14C)); // the object's state
        }
        // Number 3 is the one that reports its distance to the linked object.
        EXPECT_EQ(h.rdram.word(linked + 0x1AC), c.i == 3 ? f32_to_bits(77.0f) : 0u);
        EXPECT_TRUE(release.calls().empty());
    }
    // With the halfword at 0, the follower is released before it is placed, so the height stays at
    // 5.
    Object h;
    Fake<fn::func_802A0568> release;
    h.rdram.plant_table<int16_t>(linked + 0x1B2, {0});
    h.f32(0xA4, 5.0f);
    h.run(func_8030AABC);
    ASSERT_EQ(release.calls().size(), 1u);
    EXPECT_EQ(release.calls()[0].a[0], cur);
    EXPECT_EQ(h.f32(0xA4), 5.0f);
}
