// Segmented leader object and its trailing segments.
#include "game_test_kit.h"
#include "object_fixture.h"

#include <cmath>
#include <vector>

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace sub18;

namespace {

// Drives a segmented leader and one of its trailing segments through their routines on emulated
// memory, with the callees faked. The leader's state word at +0x14C is 1 while walking, 2 while
// straightening, 3 while squashed, 4 while shrinking and 5 while falling, which leads back to 1.
// Walking and being squashed share the count at +0x184, and the timer at +0x154 gates several of
// the states. A test plants fields, makes one call, then checks the fields left behind and the
// arguments the fakes recorded.
constexpr gvda::testing::Range whole_obj{obj, 0x260};
constexpr uint32_t trail = 0x80206000;

// func_802FA544's contract: the f32 at a0 toward a1 by a2; v0 = 1 when there.
void approach_f32(uint8_t* rdram, velkor_context* ctx) {
    // The clamp makes the stored value equal the target exactly, so the float comparison for v0
    // holds: 1.05 toward 1.0 by 0.1 would pass to 0.95, is stored as 1.0 and answers 1. A value
    // already at the target skips both branches and also answers 1.
    const uint32_t at = gpr(ctx, reg::a0);
    const float target = bits_to_f32(gpr(ctx, reg::a1)), step = bits_to_f32(gpr(ctx, reg::a2));
    float v = lwc1(rdram, at);
    if (v < target) {
        v = v + step > target ? target : v + step;
    } else if (v > target) {
        v = v - step < target ? target : v - step;
    }
    swc1(rdram, at, v);
    set_gpr(ctx, reg::v0, v == target ? 1 : 0);
}

// func_802FA5D0's contract: +0xB8 toward f12 by f14; v0 = 1 once there.
void speed_toward(uint8_t* rdram, velkor_context* ctx) {
    const float target = get_f32(ctx, 12), step = get_f32(ctx, 14);
    float v = lwc1(rdram, obj + 0xB8);
    // A speed already at the target takes the second arm, where a positive step undershoots and
    // the clamp gives the target back. 4 toward 12 by 1 gives 5 with v0 = 0.
    v = v < target ? (v + step > target ? target : v + step) : (v - step < target ? target : v - step);
    swc1(rdram, obj + 0xB8, v);
    set_gpr(ctx, reg::v0, v == target ? 1 : 0);
}

// func_8029E5EC's contract: +0xC8 turns toward a0 by at most a1; v0 = 1 once there.
void turn_heading(uint8_t* rdram, velkor_context* ctx) {
    const int32_t heading = static_cast<int32_t>(lw(rdram, obj + 0xC8));
    const int32_t step = static_cast<int32_t>(gpr(ctx, reg::a1));
    // Narrowing the difference to 16 bits picks the shorter way round the circle: 0x7000 to 0x9000
    // is +0x2000, and 0x1000 to -0x3000 is -0x4000. The subtraction is unsigned so that it may
    // wrap.
    const int16_t d = static_cast<int16_t>(gpr(ctx, reg::a0) - static_cast<uint32_t>(heading));
    const int32_t moved = d > step ? step : (d < -step ? -step : d);
    sw(rdram, obj + 0xC8, static_cast<uint32_t>(heading + moved));
    sh(rdram, obj + 0x118, static_cast<uint16_t>(d - moved));
    set_gpr(ctx, reg::v0, d == moved ? 1 : 0);
}

// func_802FB01C's contract for a test: against a wall it writes the heading 0x5555 through a0.
auto wall_turn(uint32_t against) {
    // Captured by value, because the lambda runs after this function has returned.
    return [against](uint8_t* rdram, velkor_context* ctx) {
        if (against != 0) sw(rdram, gpr(ctx, reg::a0), 0x5555);
        set_gpr(ctx, reg::v0, against);
    };
}

// Holds the callees that both walking tests replace. It is built inside the case loop, so that
// calls()[0] belongs to the current case.
struct WalkFakes {
    Fake<fn::func_802FA5D0> speed{speed_toward};
    Fake<fn::func_802FB01C> wall;
    Fake<fn::func_802FA964> random_range;
    Fake<fn::func_80383D1C> side;
    Fake<fn::func_8029E5EC> turn{turn_heading};
    Fake<fn::func_802FA748> yaw;
    Fake<fn::func_802FA6D4> pitch;
    Fake<fn::func_802FB518> hit;
    Fake<fn::func_802FB938> check;
    WalkFakes(uint32_t at_wall, uint32_t was_hit)
        : wall(wall_turn(at_wall)), random_range(returns(45)), side(returns(static_cast<uint32_t>(-1))), hit(returns(was_hit)) {}
};

} // namespace

// The target heading at +0x10C is settled first, and the heading turns toward it in the same call.
// A running countdown keeps the old target even at distance 5000. Without one, distance or a low
// count aims at the other object, and otherwise the random wait decides.
TEST(Group18_141, WalkingTurns) {
    struct Case {
        int32_t countdown, remaining, random_wait;
        float distance;
        uint32_t at_wall;
        int32_t target_after, countdown_after, wait_after;
    };
    // heading 0x1000, toward other 0x3000, old target 0x2000; chase beyond 2000
    const Case cases[] = {
        {3, 4, 0, 5000.0f, 0, 0x2000, 2, 0},        // counting down after a wall
        {0, 4, 0, 2000.0f, 1, 0x5555, 45, 0},       // far: toward other, then a wall turn over it
        {0, 4, 5, 100.0f, 0, 0x2000, 0, 4},         // a random wait counts down
        {0, 4, 5, 2000.0f, 0, 0x3000, 0, 4},        // at 2000 it chases
        {0, 4, 0, 100.0f, 0, 0x1000 - 0x4000, 0, 45}, // a new random turn
        {0, 3, 9, 100.0f, 0, 0x3000, 0, 9},         // three left: always toward other
    };
    for (const Case& c : cases) {
        WalkFakes f(c.at_wall, 0);
        Harness h;
        plant_objects(h);
        half(h, obj + 0x1AE, 2);
        word(h, obj + 0x110, c.countdown);
        word(h, obj + 0x184, c.remaining);
        word(h, obj + 0x108, c.random_wait);
        word(h, obj + 0x10C, 0x2000);
        word(h, obj + 0x160, 0x3000);
        word(h, obj + 0xC8, 0x1000);
        word(h, obj + 0x154, 10);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.rdram.write_f32(obj + 0xB8, 4.0f);
        h.rdram.write_f32(0x80338ABC, 0.5f);
        h.rdram.write_f32(0x80338AC0, 2000.0f);
        // The speed limit is looked up by the count at +0x184: 4 reads 0x80332944 and 3 reads
        // 0x80332940. Planting just the entry in use makes the 12.0 in f12 prove the index too.
        h.rdram.write_f32(0x80332934 + 4 * static_cast<uint32_t>(c.remaining), 12.0f);
        h.call(func_80301940, {whole_obj});
        EXPECT_EQ(h.rdram.f32(obj + 0xFC), 2.0f); // from the speed before its step
        EXPECT_EQ(f.speed.calls()[0].f12, 12.0f);
        EXPECT_EQ(f.speed.calls()[0].f14, 1.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), 5.0f);
        EXPECT_EQ(s32_at(h, obj + 0x10C), c.target_after);
        EXPECT_EQ(s32_at(h, obj + 0x110), c.countdown_after);
        // The faked range returns 45 for both waits, so the field where 45 lands tells them apart:
        // +0x110 after a wall, +0x108 after a random turn.
        EXPECT_EQ(s32_at(h, obj + 0x108), c.wait_after);
        for (const Call& r : f.random_range.calls()) { // the wall wait 30..59, the random wait 30..79
            EXPECT_EQ(r.a[0], 30u);
            EXPECT_EQ(r.a[1], c.at_wall ? 30u : 50u);
        }
        // Turn rate 5 x 30 = 150 from the stepped speed; the yaw follows the turned heading
        // twice as fast; the pitch straightens by 800.
        EXPECT_EQ(f.turn.calls()[0].a[0], static_cast<uint32_t>(c.target_after));
        EXPECT_EQ(f.turn.calls()[0].a[1], 150u);
        const uint32_t turned = c.target_after < 0 ? 0x1000u - 150u : 0x1000u + 150u;
        EXPECT_EQ(s32_at(h, obj + 0xC8), static_cast<int32_t>(turned));
        EXPECT_EQ(f.yaw.calls()[0].a[0], turned);
        EXPECT_EQ(f.yaw.calls()[0].a[1], 300u);
        EXPECT_EQ(f.pitch.calls()[0].a[0], 0u);
        EXPECT_EQ(f.pitch.calls()[0].a[1], 800u);
        EXPECT_EQ(f.check.calls()[0].a[0], 0x80332920u);
        EXPECT_TRUE(f.hit.calls().empty());
    }
}

// Before frame 60 the walking routine makes the plain check; from 60 on it asks the hit callee
// instead. A hit moves state 1 to 2, but a state that is already 3 stays 3 while the resets still
// happen.
TEST(Group18_141, WalkingInteractionFromFrameSixty) {
    struct Case {
        int32_t timer, state;
        uint32_t hit;
        int32_t state_after;
        bool reset;
    };
    for (const Case& c : {Case{59, 1, 1, 1, false}, Case{60, 1, 1, 2, true}, Case{60, 3, 1, 3, true}, Case{61, 1, 0, 1, false}}) {
        WalkFakes f(0, c.hit);
        Harness h;
        plant_objects(h);
        half(h, obj + 0x1AE, 3);
        word(h, obj + 0x184, 3);
        word(h, obj + 0x154, c.timer);
        word(h, obj + 0x14C, c.state);
        word(h, obj + 0x110, 5);
        h.rdram.write_f32(obj + 0xB8, 1.0f);
        h.rdram.write_f32(0x80338ABC, 3.0f);
        h.call(func_80301940, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state_after);
        if (c.timer >= 60) {
            ASSERT_EQ(f.hit.calls().size(), 1u);
            EXPECT_EQ(f.hit.calls()[0].a[0], 0x80332920u);
            EXPECT_EQ(f.hit.calls()[0].a[2], 0x80332930u);
            EXPECT_TRUE(f.check.calls().empty());
        } else {
            EXPECT_TRUE(f.hit.calls().empty());
            EXPECT_EQ(f.check.calls().size(), 1u);
        }
        // Without a hit the countdown takes its usual step from 5 to 4. A hit leaves it at 0, so
        // no wait from an earlier wall carries over.
        EXPECT_EQ(s32_at(h, obj + 0x110), c.reset ? 0 : 4);
        EXPECT_EQ(h.rdram.f32(obj + 0xFC), c.reset ? 0.0f : 3.0f);
    }
}

// Step 0 starts the music and goes on with the work of step 1 in the same call, so the first row
// both plays and asks. Being higher than the other object skips the exchange, but equal heights
// still ask.
TEST(Group18_141, StartUpExchange) {
    struct Case {
        int16_t step;
        float y, other_y;
        uint32_t done;
        int16_t step_after;
        bool music, asked;
    };
    for (const Case& c : {Case{0, 0.0f, 10.0f, 0, 1, true, true}, Case{1, 0.0f, 10.0f, 1, 2, false, true}, Case{0, 11.0f, 10.0f, 0, 2, true, false},
                          Case{1, 10.0f, 10.0f, 0, 1, false, true}}) {
        Fake<fn::func_80320E3C> music;
        Fake<fn::func_802A4BE4> exchange(returns(c.done));
        Fake<fn::func_802FA5D0> speed;
        Harness h;
        plant_objects(h);
        half(h, obj + 0x1AE, c.step);
        h.rdram.write_f32(obj + 0xA4, c.y);
        h.rdram.write_f32(peer + 0xA4, c.other_y);
        h.call(func_80301940, {whole_obj});
        EXPECT_EQ(s16_at(h, obj + 0x1AE), c.step_after);
        ASSERT_EQ(music.calls().size(), c.music ? 1u : 0u);
        if (c.music) {
            // The fourth register is compared with itself, so the test makes no claim about it.
            EXPECT_EQ(music.calls()[0].a, (std::array<uint32_t, 4>{0, 60, 40, music.calls()[0].a[3]}));
        }
        ASSERT_EQ(exchange.calls().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(exchange.calls()[0].a, (std::array<uint32_t, 4>{2, 0, 162, 150}));
        }
        EXPECT_TRUE(speed.calls().empty());
    }
}

// State 2 ends when the speed has stopped and the pitch is 0 at the end of the call; one without
// the other is not enough. A positive vy lowers the pitch without the callee: 2.0 takes 100 to 40,
// and 0.01 takes nothing off.
TEST(Group18_141, StraightensAndStops) {
    struct Case {
        float vy;
        int32_t pitch;
        uint32_t stopped;
        int32_t pitch_after, state;
    };
    // The pitch turned to 0 by its step counts in the same frame (300 by at most 400).
    for (const Case& c : {Case{2.0f, 100, 1, 40, 2}, Case{0.0f, 0, 1, 0, 1}, Case{-1.0f, 0, 0, 0, 2}, Case{0.01f, 0, 1, 0, 1},
                          Case{0.0f, 300, 1, 0, 1}, Case{0.0f, 500, 1, 100, 2}}) {
        // func_802FA6D4's contract: +0xD0 turns toward a0 by at most a1.
        Fake<fn::func_802FA6D4> pitch([](uint8_t* rdram, velkor_context* ctx) {
            const int32_t v = static_cast<int32_t>(lw(rdram, obj + 0xD0));
            const int32_t step = static_cast<int32_t>(gpr(ctx, reg::a1));
            const int16_t d = static_cast<int16_t>(gpr(ctx, reg::a0) - static_cast<uint32_t>(v));
            sw(rdram, obj + 0xD0, static_cast<uint32_t>(v + (d > step ? step : (d < -step ? -step : d))));
        });
        Fake<fn::func_802FA5D0> speed(returns(c.stopped));
        Fake<fn::func_802FB938> check;
        Harness h;
        plant_objects(h);
        h.rdram.write_f32(obj + 0xB0, c.vy);
        word(h, obj + 0xD0, c.pitch);
        word(h, obj + 0xD4, 0x7000);
        word(h, obj + 0x14C, 2);
        h.call(func_80301E84, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0xD0), c.pitch_after);
        EXPECT_EQ(pitch.calls().size(), c.vy > 0.0f ? 0u : 1u);
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state);
        EXPECT_EQ(s32_at(h, obj + 0xC8), c.state == 1 ? 0x7000 : 0);
        EXPECT_EQ(speed.calls()[0].f12, 0.0f);
        // The check is given the state after the change, so the transition has to come before it.
        EXPECT_EQ(check.calls()[0].a[1], static_cast<uint32_t>(c.state));
    }
}

// State 3 is left when the height is restored, the timer is past 30 and the exchange is done.
// While the height is still moving the timer is put back to 0, so the delay counts from full
// height.
TEST(Group18_141, SquashedAndCounted) {
    struct Case {
        float rate, height;
        int32_t timer, remaining;
        uint32_t done;
        int32_t remaining_after, state, timer_after;
        uint32_t message;
        bool hidden, sound;
    };
    const Case cases[] = {
        {0.0f, 3.7f, 40, 4, 1, 4, 3, 0, 0, false, false},        // grows 0.2 to 3.9: not yet
        {0.0f, 4.0f, 40, 4, 1, 3, 1, 40, 0x300, false, false},
        {0.0f, 4.0f, 40, 3, 1, 2, 1, 40, 0x200, false, true},
        {0.0f, 4.0f, 40, 2, 1, 1, 4, 40, 0x100, true, false},
        {0.0f, 4.0f, 30, 4, 1, 4, 3, 30, 0, false, false},       // not before frame 31
        {0.0f, 4.0f, 31, 4, 0, 4, 3, 31, 0x300, false, false},
        {0.5f, 4.2f, 40, 4, 1, 4, 3, 0, 0, false, false},        // still squashing: 4.2 - 0.45 = 3.75
    };
    for (const Case& c : cases) {
        // This fake has to act for real, since the routine uses the new height and the answer in
        // v0 within the same call.
        Fake<fn::func_802FA544> approach(approach_f32);
        Fake<fn::func_802A4BE4> exchange(returns(c.done));
        Fake<fn::func_802A05B4> hide;
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802FB938> check;
        Harness h;
        plant_objects(h);
        h.rdram.write_f32(obj + 0x104, c.rate);
        h.rdram.write_f32(obj + 0x30, c.height);
        word(h, obj + 0x154, c.timer);
        word(h, obj + 0x184, c.remaining);
        word(h, obj + 0x14C, 3);
        word(h, obj + 0xD4, 0x6000);
        // The message follows the count before it drops: 4 takes 0x300, 3 takes 0x200 and 2 takes
        // 0x100.
        h.rdram.write_words(0x80332948, {0x100, 0x200, 0x300});
        h.call(func_80301C88, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0x184), c.remaining_after);
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state);
        EXPECT_EQ(s32_at(h, obj + 0x154), c.timer_after);
        ASSERT_EQ(exchange.calls().size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(exchange.calls()[0].a, (std::array<uint32_t, 4>{2, 0, 162, c.message}));
        }
        EXPECT_EQ(hide.calls().size(), c.hidden ? 1u : 0u);
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x502F6081u);
            EXPECT_EQ(h.rdram.f32(obj + 0xB8), 10.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0xB0), 70.0f);
        }
        if (c.state == 1) {
            EXPECT_EQ(s32_at(h, obj + 0xC8), 0x6000);
        }
        EXPECT_EQ(check.calls()[0].a[0], 0x80332920u);
    }
}

TEST(Group18_141, ShrinksThenFalls) {
    for (int32_t t : {19, 20, 25}) {
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802FA544> approach(approach_f32);
        Fake<fn::func_802F2B88> effect;
        Fake<fn::func_8029F430> scale;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x154, t);
        word(h, obj + 0x14C, 4);
        // 1.05 is within one step of 1.0, so frame 25 shows the end of the shrink; from 2.0 a step
        // gives 1.9 and state 4 goes on.
        h.rdram.write_f32(obj + 0x2C, t == 25 ? 1.05f : 2.0f);
        h.call(func_80301F70, {whole_obj});
        if (t < 20) {
            EXPECT_TRUE(gvda::testing::call_log().empty());
            EXPECT_EQ(h.rdram.f32(obj + 0x2C), 2.0f);
            // No callee has run before frame 20, so the checks below would index empty call lists.
            continue;
        }
        EXPECT_EQ(sound.calls().size(), t == 20 ? 1u : 0u);
        EXPECT_EQ(approach.calls()[0].a[0], obj + 0x2C);
        EXPECT_EQ(approach.calls()[0].a[1], bits(1.0f));
        EXPECT_EQ(approach.calls()[0].a[2], bits(0.1f));
        ASSERT_EQ(effect.calls().size(), t == 25 ? 1u : 0u);
        if (t == 25) {
            EXPECT_EQ(effect.calls()[0].f12, 0.0f);
            EXPECT_EQ(effect.calls()[0].f14, 2048.0f);
            EXPECT_EQ(effect.calls()[0].a[2], 0u);
        }
        EXPECT_EQ(s32_at(h, obj + 0x14C), t == 25 ? 5 : 4);
        EXPECT_EQ(scale.calls()[0].f12, h.rdram.f32(obj + 0x2C));
    }
    struct Fall {
        int32_t t;
        float y;
        int32_t state;
        bool moved, noted;
    };
    for (const Fall& c : {Fall{59, 0.0f, 5, false, false}, Fall{60, 0.0f, 5, false, true}, Fall{61, -100.0f, 1, true, false},
                          Fall{61, 100.0f, 5, true, false}, Fall{61, 10.0f, 1, true, false},
                          Fall{61, 50.0f, 5, true, false}}) { // at the limit: not below it
        Fake<fn::func_80321BAC> note;
        Fake<fn::func_802F9770> nose(returns(0x2345));
        Fake<fn::func_802A2644> move;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x154, c.t);
        word(h, obj + 0x14C, 5);
        h.rdram.write_f32(obj + 0xA4, c.y);
        // The field and the constant differ so that they can be told apart: y = 10 ends the fall
        // because it is below the 50 in the field, though it is above the constant -50. Frame 60
        // copies the constant into the field.
        h.rdram.write_f32(obj + 0xF4, 50.0f); // the limit of the fall: 100 is above it, -100 below
        h.rdram.write_f32(0x80338AC4, -50.0f);
        h.call(func_80302024, {whole_obj});
        ASSERT_EQ(note.calls().size(), c.noted ? 1u : 0u);
        if (c.noted) {
            EXPECT_EQ(note.calls()[0].a[0], 0x0416u);
            EXPECT_EQ(h.rdram.f32(obj + 0xF4), -50.0f);
        }
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state);
        EXPECT_EQ(move.calls().size(), c.moved ? 1u : 0u);
        EXPECT_EQ(s32_at(h, obj + 0xD0), c.moved && c.state == 5 ? 0x2345 : 0);
    }
}

// A segment takes its position and angles from a record in the leader's trail, found through third
// + 0xF8, and its size from the leader. The leader's state and rate then decide whether it is
// hidden and how it animates.
TEST(Group18_141, SegmentsKeepTheirPlaceBehindTheRecord) {
    struct Case {
        float record_y, limit, floor;
        int32_t leader_state;
        float rate;
        float y_after;
    };
    // leader size 2: d = -75; angle a (-0x1000) with sin -0.6 / cos 0.8, b (-0x4000) with sin -1 / cos 0
    const float d = -75.0f;
    // d is -37.5 x 2. Tilting by a shifts the height by d x cos a - d = -60 + 75 = 15, so a record
    // at 100 puts the segment at 115, and the limits are chosen around that.
    const float dy = d * 0.8f - d;
    const float above = 100.0f + dy;
    // Under the limit the segment sinks by 30, from 115 to 85, but not through the floor, so a
    // floor of 500 gives 500. A limit of exactly 115 does not make it sink.
    for (const Case& c : {Case{100.0f, -1000.0f, 0.0f, 1, 0.5f, above}, Case{100.0f, 1000.0f, -500.0f, 1, 0.0f, above - 30.0f},
                          Case{100.0f, 1000.0f, 500.0f, 4, 0.5f, 500.0f}, Case{100.0f, above, 0.0f, 1, 0.5f, above}}) {
        Fake<fn::func_8029F430> scale([](uint8_t* rdram, velkor_context* ctx) {
            for (uint32_t i = 0; i < 3; ++i) swc1(rdram, obj + 0x2C + 4 * i, get_f32(ctx, 12));
        });
        const float fl = c.floor;
        // The floor height reaches +0xE8 through this call, so the routine has to make it before
        // it clamps the height.
        Fake<fn::func_802A0604> floor([fl](uint8_t* rdram, velkor_context*) { swc1(rdram, obj + 0xE8, fl); });
        Fake<fn::func_8029F514> anim;
        Fake<fn::func_8029FE6C> back;
        Fake<fn::func_802A05B4> hide;
        Fake<fn::func_802FB938> check;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x68, third);
        word(h, obj + 0x144, 2);
        word(h, obj + 0x14C, 6);
        word(h, third + 0xF8, trail);
        word(h, third + 0x14C, c.leader_state);
        h.rdram.write_f32(third + 0x2C, 2.0f);
        h.rdram.write_f32(third + 0xF4, c.limit);
        h.rdram.write_f32(third + 0xFC, c.rate);
        const uint32_t record = trail + 40;
        floats(h, record, {10.0f, c.record_y, 30.0f});
        h.rdram.plant_table<int16_t>(record + 0xC, {-0x1000, -0x4000});
        // Angles index the table as unsigned 16-bit values, so -0x1000 is planted at 0xF000 and
        // -0x4000 at 0xC000. The pairs are chosen for easy products and are not the true sines of
        // these angles.
        sine_at(h, 0xF000, -0.6f, 0.8f);
        sine_at(h, 0xC000, -1.0f, 0.0f);
        h.call(func_80301210, {whole_obj, {record + 4, 4}});
        EXPECT_EQ(scale.calls()[0].f12, 2.0f);
        EXPECT_EQ(s32_at(h, obj + 0xD0), -0x1000);
        EXPECT_EQ(s32_at(h, obj + 0xD4), -0x4000);
        // The sideways reach is -75 x -0.6 = 45, which b sends wholly into x: 10 - 45 = -35, with
        // z left at 30.
        const float hh = d * -0.6f;
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), 10.0f + hh * -1.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA8), 30.0f + hh * 0.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), c.y_after);
        // The final height goes back into the record, so the trail keeps a sunk position.
        EXPECT_EQ(h.rdram.f32(record + 4), c.y_after);
        EXPECT_EQ(floor.calls().size(), c.limit > above ? 1u : 0u);
        EXPECT_EQ(anim.calls()[0].a[1], bits(c.rate));
        EXPECT_EQ(back.calls().size(), c.rate == 0.0f ? 1u : 0u);
        EXPECT_EQ(hide.calls().size(), c.leader_state == 4 ? 1u : 0u);
        ASSERT_EQ(check.calls().size(), c.leader_state == 4 ? 0u : 1u);
        if (!check.calls().empty()) {
            EXPECT_EQ(check.calls()[0].a[0], 0x80332910u);
            // The 6 is the segment's own +0x14C, not the leader's state.
            EXPECT_EQ(check.calls()[0].a[1], 6u);
        }
        // The segment stays 37.5 x size from its record when nothing lifts it.
        if (c.limit < 0.0f) {
            const float ex = h.rdram.f32(obj + 0xA0) - 10.0f, ey = h.rdram.f32(obj + 0xA4) - c.record_y;
            EXPECT_NEAR(std::sqrt(ex * ex + (ey - dy) * (ey - dy)), std::fabs(hh), 1e-3);
        }
    }
}
