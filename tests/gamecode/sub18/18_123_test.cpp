// Wandering object with a sub-state walk cycle, its chasing variant, and a waiting messenger.
#include "game_test_kit.h"
#include "callee_fakes.h"
#include "object_fixture.h"

#include <vector>

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace sub18;

namespace {

// The range spans the whole object, for functions that change several of its fields. Each test
// then checks the fields it cares about one by one.
constexpr gvda::testing::Range whole_obj{obj, 0x260};

// func_802FA5D0's contract: the forward speed +0xB8 moves toward f12 by f14; v0 = 1 once there.
void speed_toward(uint8_t* rdram, velkor_context* ctx) {
    const float target = get_f32(ctx, 12), step = get_f32(ctx, 14);
    float v = lwc1(rdram, obj + 0xB8);
    // The step is clamped at the target from both sides: 19.5 with step 1.5 toward 20 gives 20,
    // not 21, and 6.0 with step 0.75 toward 0 gives 5.25.
    v = v < target ? (v + step > target ? target : v + step) : (v - step < target ? target : v - step);
    swc1(rdram, obj + 0xB8, v);
    // Comparing floats for equality works here because the clamp stores the target itself on
    // arrival and not a rounded sum.
    set_gpr(ctx, reg::v0, v == target ? 1 : 0);
}

// func_802FB01C's contract for a test: against a wall (v0 = 1) the new heading `wall` is written
// through a0; else nothing is written and v0 = 0.
auto wall_turn(uint32_t against, int32_t wall) {
    // Both values are captured by copy, because the lambda is used after wall_turn has returned
    // and its parameters are gone.
    return [against, wall](uint8_t* rdram, velkor_context* ctx) {
        // The word is left alone when there is no obstacle, so a target heading that the caller
        // chose beforehand survives. The walking and hunting tests rely on this.
        if (against != 0) sw(rdram, gpr(ctx, reg::a0), static_cast<uint32_t>(wall));
        set_gpr(ctx, reg::v0, against);
    };
}

} // namespace

TEST(Group18_123, StepSoundBySize) {
    // The bound itself belongs to the smaller size: 1.5 selects 0x50350081, and anything above it
    // 0x50342081.
    for (float scale : {1.5f, 1.51f}) {
        Fake<fn::func_802FA428> sound;
        Harness h;
        plant_objects(h);
        h.rdram.write_f32(obj + 0x2C, scale);
        // Only the low byte of each argument counts. 0xFFFFFF02 is passed on as 2, and 0x1F0 is
        // cut to 0xF0, which is -16 as a signed byte.
        h.args({0xFFFFFF02u, 0x1F0u}).call(func_802FBD5C);
        ASSERT_EQ(sound.calls().size(), 1u);
        EXPECT_EQ(sound.calls()[0].a[0], 2u);
        EXPECT_EQ(sound.calls()[0].a[1], 0xFFFFFFF0u); // the s8 frames
        EXPECT_EQ(sound.calls()[0].a[2], scale > 1.5f ? 0x50342081u : 0x50350081u);
    }
}

TEST(Group18_123, FleeTest) {
    struct Case {
        float d;
        int32_t angle;
        uint32_t v0;
    };
    // Fleeing needs a distance below 300 and an angle less than 0x3000 to either side, both
    // strict. That is why 0x2FFF and -0x2FFF pass while 0x3000 and a distance of 300 do not.
    for (const Case& c : {Case{299.0f, 0x2FFF, 1}, Case{299.0f, 0x3000, 0}, Case{300.0f, 0, 0}, Case{-5.0f, -0x2FFF, 1}}) {
        Fake<fn::func_802A11A8> diff(angle_diff);
        Harness h;
        plant_objects(h);
        h.rdram.write_f32(obj + 0x108, c.d);
        word(h, obj + 0x10C, 0x100);
        // Both angles are shifted by 0x100, so the result has to depend on their difference and
        // not on the heading alone.
        word(h, obj + 0xC8, 0x100 + c.angle);
        word(h, obj + 0x14C, 1);
        h.sets({reg::v0}).call(func_802FBDD4, {whole_obj});
        EXPECT_EQ(h.v0(), c.v0);
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.v0 ? 2 : 1);
        // The angle is checked only in the rows that are near enough, since the distance alone
        // already rules out the row at 300.
        if (c.d < 300.0f) {
            EXPECT_EQ(diff.calls()[0].a[0], 0x100u);
        }
    }
}

TEST(Group18_123, WalkCycle) {
    // idle
    for (int32_t side : {-1, 1}) {
        for (uint32_t done : {0u, 1u}) {
            Fake<fn::func_802FA360> end(returns(done));
            Fake<fn::func_80383D1C> sign(returns(static_cast<uint32_t>(side)));
            Harness h;
            plant_objects(h);
            word(h, obj + 0xC8, 0x1000);
            h.rdram.write_f32(obj + 0xB8, 4.0f);
            h.call(func_802FBE50, {whole_obj});
            EXPECT_EQ(h.rdram.f32(obj + 0xB8), 0.0f);
            EXPECT_EQ(end.calls()[0].a[0], 7u);
            EXPECT_EQ(s32_at(h, obj + 0x14C), done ? 1 : 0);
            // The new target is an eighth of a turn to either side of the heading: 0x1000 + 0x2000
            // = 0x3000, or 0x1000 - 0x2000 = -0x1000. It is chosen once, when animation 7 ends and
            // walking begins.
            EXPECT_EQ(s32_at(h, obj + 0xFC), done ? 0x1000 + side * 0x2000 : 0);
        }
    }
    // speed up, then a pause of random length
    for (uint32_t done : {0u, 1u}) {
        Fake<fn::func_802FA5D0> speed;
        Fake<fn::func_802FA360> end(returns(done));
        // The random value is wider than a half on purpose: the store to +0x1AC keeps 0x2345 of
        // 0x12345.
        Fake<fn::func_802FA964> range(returns(0x12345));
        Harness h;
        plant_objects(h);
        h.rdram.write_f32(obj + 0xF4, 2.0f);
        h.rdram.write_f32(0x803389FC, 0.25f);
        // Starting at 2 shows that the sub-state is counted up, giving 3, and not set to a fixed
        // value. In the real cycle this step runs at sub-state 0 and so leads to 1, the pause.
        word(h, obj + 0x150, 2); // counted on from its value
        h.call(func_802FBECC, {whole_obj});
        EXPECT_EQ(speed.calls()[0].f12, 6.0f);
        // The step comes from the object's own +0xF4 and the planted factor: 2.0 * 0.25 = 0.5.
        EXPECT_EQ(speed.calls()[0].f14, 0.5f);
        EXPECT_EQ(end.calls()[0].a[0], 11u);
        EXPECT_EQ(s32_at(h, obj + 0x150), done ? 3 : 2);
        EXPECT_EQ(s16_at(h, obj + 0x1AC), done ? 0x2345 : 0);
        if (done) {
            EXPECT_EQ(range.calls()[0].a[0], 30u);
            EXPECT_EQ(range.calls()[0].a[1], 100u);
        }
    }
    // pause: counts down, then waits for the end of animation 9
    struct Pause {
        int16_t count;
        uint32_t ended;
        int16_t count_after;
        int32_t sub_after;
    };
    // In the first row the animation would already report its end, but with the count at 3 it is
    // not asked. Both conditions are needed, first a count of 0 and then the end of the animation,
    // before the sub-state moves to 2.
    for (const Pause& p : {Pause{3, 1, 2, 1}, Pause{0, 0, 0, 1}, Pause{0, 1, 0, 2}}) {
        Fake<fn::func_8029F4B4> anim;
        Fake<fn::func_802FBD5C> step;
        Fake<fn::func_8029FF04> end(returns(p.ended));
        Harness h;
        plant_objects(h);
        half(h, obj + 0x1AC, p.count);
        word(h, obj + 0x150, 1);
        h.call(func_802FBF58, {whole_obj});
        EXPECT_EQ(anim.calls()[0].a[0], 9u);
        EXPECT_EQ(step.calls()[0].a[0], 2u);
        EXPECT_EQ(step.calls()[0].a[1], 17u);
        EXPECT_EQ(s16_at(h, obj + 0x1AC), p.count_after);
        EXPECT_EQ(s32_at(h, obj + 0x150), p.sub_after);
        EXPECT_EQ(end.calls().size(), p.count == 0 ? 1u : 0u);
    }
    // slow down, then idle
    for (uint32_t done : {0u, 1u}) {
        Fake<fn::func_802FA5D0> speed;
        Fake<fn::func_802FA360> end(returns(done));
        Harness h;
        plant_objects(h);
        h.rdram.write_f32(obj + 0xF4, 2.0f);
        word(h, obj + 0x14C, 1);
        h.call(func_802FBFDC, {whole_obj});
        EXPECT_EQ(speed.calls()[0].f12, 0.0f);
        EXPECT_EQ(speed.calls()[0].f14, 2.0f);
        EXPECT_EQ(end.calls()[0].a[0], 10u);
        // Once the slow-down ends, the object returns to state 0, the idle state, which picks a
        // new target heading before the next walk.
        EXPECT_EQ(s32_at(h, obj + 0x14C), done ? 0 : 1);
    }
}

TEST(Group18_123, Walking) {
    struct Case {
        int32_t turning;
        float distance;
        int32_t sub;
        uint32_t wall;
        int32_t target_after;
        fn::Id step;
    };
    // A wall turn writes its heading (0x5555) over the target, and the turn takes it.
    for (const Case& c : {Case{1, 0.0f, 0, 1, 0x111, fn::func_802FBECC}, Case{0, 1000.0f, 1, 0, 0x4444, fn::func_802FBF58},
                          Case{0, 1000.0f, 1, 1, 0x5555, fn::func_802FBF58}, Case{0, 999.0f, 2, 1, 0x5555, fn::func_802FBFDC},
                          Case{0, 999.0f, 3, 0, 0x111, fn::count}}) {
        // +0x104 selects the path. While it is set, the function separates and turns through
        // func_802FB0CC and stores the result back. When it is clear, the target is chosen in two
        // steps, first the +0x160 heading if the distance is 1000 or more, then a wall heading on
        // top.
        Fake<fn::func_802FB0CC> still_turning(returns(0));
        Fake<fn::func_802FB01C> obstacle(wall_turn(c.wall, 0x5555));
        Fake<fn::func_8029E5EC> turn;
        Fake<fn::func_802FBECC> s0;
        Fake<fn::func_802FBF58> s1;
        Fake<fn::func_802FBFDC> s2;
        Fake<fn::func_802FBDD4> flee;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x104, c.turning);
        word(h, obj + 0xFC, 0x111);
        word(h, obj + 0x160, 0x4444);
        word(h, obj + 0x150, c.sub);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.rdram.write_f32(0x80338A00, 1000.0f);
        h.call(func_802FC03C, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0xFC), c.target_after);
        if (c.turning) {
            // In the turning row the obstacle fake would report a wall, but the target stays
            // 0x111. A turn in progress is finished before a new obstacle can change it.
            EXPECT_EQ(still_turning.calls()[0].a[0], 0x111u);
            EXPECT_EQ(still_turning.calls()[0].a[1], 512u);
            EXPECT_EQ(s32_at(h, obj + 0x104), 0);
            EXPECT_TRUE(turn.calls().empty());
        } else {
            // The function receives the address of the target field itself, so a wall heading
            // lands in +0xFC without a separate store.
            EXPECT_EQ(obstacle.calls()[0].a[0], obj + 0xFC);
            // The obstacle result becomes the turning flag, so after a hit the next frame goes
            // through the separate-and-turn path.
            EXPECT_EQ(s32_at(h, obj + 0x104), static_cast<int32_t>(c.wall));
            EXPECT_EQ(turn.calls()[0].a[0], static_cast<uint32_t>(c.target_after));
            EXPECT_EQ(turn.calls()[0].a[1], 512u);
        }
        EXPECT_EQ(s0.calls().size(), c.step == fn::func_802FBECC ? 1u : 0u);
        EXPECT_EQ(s1.calls().size(), c.step == fn::func_802FBF58 ? 1u : 0u);
        EXPECT_EQ(s2.calls().size(), c.step == fn::func_802FBFDC ? 1u : 0u);
        // The flee test comes last in every row, turning or not, so it can replace the walking
        // state after the step has run. Sub-state 3 has no step, but the test is still made.
        EXPECT_EQ(callee_order().back(), fn::func_802FBDD4);
    }
}

TEST(Group18_123, Fleeing) {
    struct Case {
        int32_t timer;
        float distance;
        uint32_t stopped;
        int32_t state;
        bool runs;
    };
    for (const Case& c : {Case{31, 801.0f, 1, 0, false}, Case{31, 801.0f, 0, 2, false}, Case{30, 801.0f, 1, 2, true},
                          Case{31, 800.0f, 1, 2, true}, Case{40, 2000.0f, 1, 2, true}}) {
        // To stop, the object needs a timer above 30, a distance above 800 and a distance below
        // 1500. Each running row fails one of these: timer 30, distance 800, distance 2000. The
        // slow-down itself takes several frames, and state 0 is entered only when func_802FA5D0
        // reports that the target speed was reached.
        Fake<fn::func_8029F4B4> anim;
        Fake<fn::func_802FBD5C> step;
        Fake<fn::func_802FA5D0> speed(returns(c.stopped));
        Fake<fn::func_8029E5EC> turn;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x154, c.timer);
        word(h, obj + 0x14C, 2);
        word(h, obj + 0x160, 0x1000);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.rdram.write_f32(0x80338A04, 1500.0f);
        h.call(func_802FC16C, {whole_obj});
        EXPECT_EQ(anim.calls()[0].a[0], 1u);
        EXPECT_EQ(step.calls()[0].a[1], 11u);
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state);
        const bool far = c.distance >= 1500.0f;
        // At 1500 or more the stored angle is first turned half round, from 0x1000 to 0x9000, and
        // the usual half turn is added after that. The sum 0x11000 is the same direction as
        // 0x1000, so the object heads back along the angle instead of away from it.
        EXPECT_EQ(s32_at(h, obj + 0x160), far ? 0x9000 : 0x1000);
        ASSERT_EQ(turn.calls().size(), c.runs ? 1u : 0u);
        if (c.runs) {
            // The sum is passed on without being cut to 16 bits, so the expected value is 0x11000
            // and not 0x1000.
            EXPECT_EQ(turn.calls()[0].a[0], far ? 0x11000u : 0x9000u);
            EXPECT_EQ(turn.calls()[0].a[1], 1024u);
            EXPECT_EQ(speed.calls()[0].f12, 17.0f);
        } else {
            EXPECT_EQ(speed.calls()[0].f12, 0.0f);
            EXPECT_EQ(speed.calls()[0].f14, 1.0f);
        }
    }
}

TEST(Group18_123, SlidingAndPushed) {
    struct Slide {
        uint32_t status;
        float speed;
        int32_t timer;
        bool slows, dust;
    };
    // The dust test reads the speed after the slow-down: 5.5 slowed by 0.75 is not above 5.
    for (const Slide& s : {Slide{0x1, 6.0f, 8, true, true}, Slide{0x2, 6.0f, 9, true, false}, Slide{0x4, 6.0f, 8, false, false},
                           Slide{0x3, 5.0f, 8, true, false}, Slide{0x1, 5.5f, 8, true, false}}) {
        // This fake really changes +0xB8, because the dust test reads the speed after the
        // slow-down. A fake that only returned a value would let the 5.5 row pass as above 5.
        Fake<fn::func_802FA5D0> speed(speed_toward);
        Fake<fn::func_8029EEB8> dust;
        Harness h;
        plant_objects(h);
        word(h, obj + 0xEC, static_cast<int32_t>(s.status));
        h.rdram.write_f32(obj + 0xB8, s.speed);
        word(h, obj + 0x154, s.timer);
        h.float_args(0.75f).call(func_802FC288, {whole_obj});
        // Status bits 0x1 and 0x2 each cause the slow-down, and 0x4 does not. The row with 0x4
        // raises no dust although its speed stays at 6.0.
        ASSERT_EQ(speed.calls().size(), s.slows ? 1u : 0u);
        if (s.slows) {
            EXPECT_EQ(speed.calls()[0].f12, 0.0f);
            EXPECT_EQ(speed.calls()[0].f14, 0.75f);
        }
        ASSERT_EQ(dust.calls().size(), s.dust ? 1u : 0u);
        if (s.dust) {
            EXPECT_EQ(dust.calls()[0].a, (std::array<uint32_t, 4>{obj, 150, 0x13002528, bits(1.0f)}));
        }
    }
    struct Push {
        float speed;
        uint32_t status;
        int16_t pause;
        uint32_t ended;
        int32_t state, heading;
        int16_t pause_after;
    };
    for (const Push& p : {Push{3.0f, 0x200, 0, 0, 3, 0x7777, 0}, Push{3.0f, 0, 0, 0, 3, 0x100, 0}, Push{0.0f, 0, 2, 1, 3, 0x100, 1},
                          Push{0.0f, 0, 0, 1, 0, 0x100, 0}, Push{0.0f, 0, 0, 0, 3, 0x100, 0}}) {
        // While the object moves, it slides, and status 0x200 replaces its heading with the
        // mirrored one. Once the speed is 0, the pause at +0x1AC runs down first, and only then
        // can the end of animation 6 lead to state 0.
        Fake<fn::func_802A3268> mirror(returns(0x7777));
        Fake<fn::func_802FA32C> anim;
        Fake<fn::func_802FC288> slide;
        Fake<fn::func_8029FEA4> hold;
        Fake<fn::func_802FA360> end(returns(p.ended));
        Harness h;
        plant_objects(h);
        h.rdram.write_f32(obj + 0xB8, p.speed);
        word(h, obj + 0xEC, static_cast<int32_t>(p.status));
        half(h, obj + 0x1AC, p.pause);
        word(h, obj + 0xC8, 0x100);
        word(h, obj + 0x14C, 3);
        h.rdram.write_f32(0x80338A08, 0.4f);
        h.call(func_802FC338, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0x14C), p.state);
        EXPECT_EQ(s32_at(h, obj + 0xC8), p.heading);
        EXPECT_EQ(s16_at(h, obj + 0x1AC), p.pause_after);
        if (p.speed != 0.0f) {
            EXPECT_EQ(anim.calls()[0].a[0], 5u);
            EXPECT_EQ(slide.calls()[0].f12, 0.4f);
        } else {
            // With a pause of 2 the animation fake would already report its end, yet the state
            // stays 3 and the count goes to 1, so the end is not acted on during the pause.
            EXPECT_EQ(hold.calls().size(), p.pause ? 1u : 0u);
            if (!p.pause) {
                EXPECT_EQ(end.calls()[0].a[0], 6u);
            }
        }
    }
}

TEST(Group18_123, KindAEachFrame) {
    struct Case {
        int32_t state;
        float scale;
        std::vector<uint32_t> order;
        uint32_t table_state;
        uint32_t table;
        bool defeat;
    };
    const Case cases[] = {
        {0, 2.0f, {fn::func_802FBE50, fn::func_802FBDD4}, 0, 0x80332858, false},
        {1, 2.0f, {fn::func_802FC03C}, 1, 0x80332858, false},
        {2, 0.5f, {fn::func_802FC16C}, 4, 0x80332850, false},
        {3, 0.5f, {fn::func_802FC338}, 4, 0x80332850, false},
        {4, 0.5f, {}, 4, 0x80332850, true},
        {4, 1.0f, {}, 4, 0x80332850, true}, // at the bound: the small table
    };
    for (const Case& c : cases) {
        Fake<fn::func_802A2320> move;
        Fake<fn::func_802FAD34> countdown;
        Fake<fn::func_802FBE50> s0;
        Fake<fn::func_802FBDD4> flee;
        Fake<fn::func_802FC03C> s1;
        Fake<fn::func_802FC16C> s2;
        Fake<fn::func_802FC338> s3;
        Fake<fn::func_802FB518> respond;
        Fake<fn::func_802FB128> defeat;
        Fake<fn::func_802A2348> physics;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x14C, c.state);
        h.rdram.write_f32(obj + 0x2C, c.scale);
        h.rdram.write_f32(0x80338A10, 1.0f);
        h.call(func_802FC510, {whole_obj});
        std::vector<uint32_t> expected = {fn::func_802A2320, fn::func_802FAD34};
        expected.insert(expected.end(), c.order.begin(), c.order.end());
        // The response runs after the state step, and the defeat of state 4 comes between it and
        // the physics step. The exact comparison of the list also catches a callee that runs
        // twice.
        expected.push_back(fn::func_802FB518);
        if (c.defeat) expected.push_back(fn::func_802FB128);
        expected.push_back(fn::func_802A2348);
        EXPECT_EQ(callee_order(), expected) << c.state;
        EXPECT_EQ(countdown.calls()[0].a, (std::array<uint32_t, 4>{obj + 0x110, 20, 50, 4}));
        EXPECT_EQ(respond.calls()[0].a[0], 0x80332840u);
        EXPECT_EQ(respond.calls()[0].a[1], c.table_state);
        EXPECT_EQ(respond.calls()[0].a[2], c.table);
        EXPECT_EQ(physics.calls()[0].a[0], static_cast<uint32_t>(-78));
    }
}

TEST(Group18_123, Hunting) {
    struct Case {
        int32_t turning;
        uint32_t prey;
        float prey_distance, distance;
        uint32_t obstacle;
        int32_t countdown;
        uint32_t at_speed;
        int32_t heading;
        int32_t target_after, countdown_after;
        uint32_t turned_to;
        bool leaps;
    };
    // the prey or wander target 0x2000, toward other 0x6000 (away 0xE000)
    const Case cases[] = {
        {0, 0x80205000, 500.0f, 900.0f, 0, 3, 1, 0x2100, 0x2000, 3, 0x2000, true},
        {0, 0x80205000, 600.0f, 900.0f, 0, 3, 1, 0x2100, 0x2000, 3, 0x2000, false},  // too far to leap
        {0, 0x80205000, 500.0f, 900.0f, 0, 3, 0, 0x2100, 0x2000, 3, 0x2000, false},  // not yet at speed
        {0, 0x80205000, 500.0f, 100.0f, 0, 3, 1, 0x2C00, 0x2000, 3, 0xE000, false},  // prey toward other: turns away
        {0, 0, 0.0f, 100.0f, 0, 3, 1, 0, 0x111, 2, 0xE000, false},                     // no prey: counts down, leaves D
        {0, 0, 0.0f, 100.0f, 0, 0, 1, 0, 0x3000, 0, 0xE000, false},                    // new random target
        {0, 0, 0.0f, 100.0f, 1, 3, 1, 0, 0x5555, 3, 0xE000, false},                    // wall: its heading kept
        {0, 0, 0.0f, 900.0f, 1, 3, 1, 0, 0x5555, 3, 0x5555, false},                    // far: turns to the wall heading
        {1, 0, 0.0f, 100.0f, 0, 3, 1, 0, 0x111, 3, 0, false},                          // still turning
        {0, 0, 0.0f, 6000.0f, 0, 3, 1, 0, 0x6000, 2, 0x6000, false},                   // far: after the other object
    };
    for (const Case& c : cases) {
        Fake<fn::func_8029F4B4> anim;
        Fake<fn::func_802FBD5C> step;
        Fake<fn::func_802FB0CC> still_turning(returns(1));
        const float pd = c.prey_distance;
        const uint32_t p = c.prey;
        // The distance comes back through the pointer in a1 and the object in v0. When nothing is
        // found the fake writes no distance, so the code must go by v0 and not by the distance
        // word.
        Fake<fn::func_8029F9EC> find([p, pd](uint8_t* rdram, velkor_context* ctx) {
            if (p != 0) swc1(rdram, gpr(ctx, reg::a1), pd);
            set_gpr(ctx, reg::v0, p);
        });
        Fake<fn::func_8029E694> toward(returns(0x2000));
        Fake<fn::func_802FB01C> obstacle(wall_turn(c.obstacle, 0x5555));
        Fake<fn::func_802FAA64> wander(returns(0x3000));
        Fake<fn::func_802A11A8> diff(angle_diff);
        Fake<fn::func_8029E5EC> turn;
        Fake<fn::func_802FA5D0> speed(speed_toward);
        Harness h;
        plant_objects(h);
        word(h, obj + 0x104, c.turning);
        word(h, obj + 0xFC, 0x111);
        // The wander countdown runs only when there is no prey and no wall. At 3 it goes to 2, and
        // at 0 it stays there while a new target is taken from func_802FAA64.
        word(h, obj + 0x100, c.countdown);
        word(h, obj + 0x160, 0x6000);
        word(h, obj + 0xC8, c.heading);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        // Starting at 19.5, the speed reaches 20 in this frame and a leap is possible. Starting at
        // 10.0 it falls short, which is the one thing that separates the third row from the first.
        h.rdram.write_f32(obj + 0xB8, c.at_speed ? 19.5f : 10.0f); // reaches 20 or not
        h.rdram.write_f32(0x80338A14, 131072.0f);
        h.rdram.write_f32(0x80338A18, 5000.0f);
        h.rdram.write_f32(0x80338A1C, 1.5f);
        h.call(func_802FC670, {whole_obj});
        EXPECT_EQ(anim.calls()[0].a[0], 3u);
        if (c.turning) {
            EXPECT_EQ(still_turning.calls()[0].a[1], 1536u);
            // While a turn is in progress no prey is looked for, so neither the target nor the
            // countdown can change in that frame.
            EXPECT_TRUE(find.calls().empty());
        } else {
            EXPECT_EQ(find.calls()[0].a[0], 0x13001F3Cu);
            if (c.prey != 0) {
                ASSERT_EQ(toward.calls().size(), 1u); // the angle from this object to the prey
                EXPECT_EQ(toward.calls()[0].a[0], obj);
                EXPECT_EQ(toward.calls()[0].a[1], c.prey);
            }
            EXPECT_EQ(s32_at(h, obj + 0x100), c.countdown_after);
            ASSERT_EQ(turn.calls().size(), 1u);
            EXPECT_EQ(turn.calls()[0].a[0], c.turned_to);
            EXPECT_EQ(turn.calls()[0].a[1], 1536u);
        }
        EXPECT_EQ(s32_at(h, obj + 0xFC), c.leaps ? 0x2000 : c.target_after);
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.leaps ? 1 : 0);
        if (c.leaps) {
            EXPECT_EQ(s32_at(h, obj + 0xC8), 0x2000);
            // The speed is raised to 20 first and then multiplied by the planted 1.5, giving 30.
            // Boosting the starting speed of 19.5 would give 29.25.
            EXPECT_EQ(h.rdram.f32(obj + 0xB8), 30.0f); // the speed reached, times the boost
            EXPECT_EQ(h.rdram.f32(obj + 0xB0), 25.0f);
            EXPECT_EQ(s16_at(h, obj + 0x1AC), 20);
        }
    }
}

TEST(Group18_123, LeapingCatches) {
    struct Case {
        int32_t state, timer;
        uint32_t prey;
        float apart, close;
        float speed;
        bool caught;
        uint32_t anim; // func_802FA32C argument, 0 = none
    };
    // A catch needs a timer above 10, the prey more than 200 from the reference object and less
    // than 50 from this one. The rows at 200, at 50 and at timer 10 each miss by the bound itself.
    // The last row has no prey and no speed, so it falls through to waiting for animation 6.
    for (const Case& c : {Case{1, 11, 0x80205000, 201.0f, 49.0f, 8.0f, true, 0}, Case{1, 11, 0x80205000, 200.0f, 49.0f, 8.0f, false, 5},
                          Case{2, 11, 0x80205000, 201.0f, 50.0f, 8.0f, false, 2}, Case{1, 10, 0x80205000, 900.0f, 1.0f, 8.0f, false, 5},
                          Case{1, 11, 0, 0.0f, 0.0f, 0.0f, false, 0}}) {
        Fake<fn::func_802A05D4> solid;
        const float cl = c.close;
        const uint32_t p = c.prey;
        // This fake writes the distance even when it finds nothing. In the last row 0.0 would
        // count as close enough, so the catch has to depend on the returned pointer.
        Fake<fn::func_8029F9EC> find([p, cl](uint8_t* rdram, velkor_context* ctx) {
            swc1(rdram, gpr(ctx, reg::a1), cl);
            set_gpr(ctx, reg::v0, p);
        });
        Fake<fn::func_8029E2F8> apart(f0_is(c.apart));
        Fake<fn::func_802A04C0> model;
        Fake<fn::func_802A0568> remove;
        Fake<fn::func_802FA32C> anim;
        Fake<fn::func_802FC288> slide;
        Fake<fn::func_802FA360> end(returns(0));
        Fake<fn::func_8029FEA4> hold;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x14C, c.state);
        word(h, obj + 0x154, c.timer);
        h.rdram.write_f32(obj + 0xB8, c.speed);
        h.call(func_802FC914, {whole_obj});
        EXPECT_EQ(solid.calls().size(), c.timer > 10 ? 1u : 0u);
        EXPECT_EQ(find.calls().size(), c.timer > 10 ? 1u : 0u);
        if (c.prey != 0 && c.timer > 10) {
            // The distance measured here is from the prey to the reference object, not to this
            // object. The closeness to this object comes from the search above.
            EXPECT_EQ(apart.calls()[0].a[0], c.prey);
            EXPECT_EQ(apart.calls()[0].a[1], peer);
        }
        if (c.caught) {
            EXPECT_EQ(s32_at(h, obj + 0xF8), 1);
            EXPECT_EQ(s32_at(h, obj + 0x14C), 3);
            EXPECT_EQ(h.rdram.f32(obj + 0xB8), 4.0f);
            EXPECT_EQ(model.calls()[0].a[0], 104u);
            // The object removed is the prey that was found, not the current one, which goes on in
            // state 3 with a speed of 4.0.
            EXPECT_EQ(remove.calls()[0].a[0], c.prey);
        } else {
            EXPECT_TRUE(remove.calls().empty());
            // A catch skips the animation and the slide for that frame. Otherwise a moving object
            // plays animation 5 in state 1 and 2 in state 2, and state 2 also sets +0xF0.
            ASSERT_EQ(anim.calls().size(), c.anim ? 1u : 0u);
            if (c.anim) {
                EXPECT_EQ(anim.calls()[0].a[0], c.anim);
                EXPECT_EQ(slide.calls()[0].f12, 0.5f);
                EXPECT_EQ(s32_at(h, obj + 0xF0), c.state == 2 ? 1 : 0);
            } else {
                EXPECT_EQ(end.calls()[0].a[0], 6u);
            }
        }
    }
}

TEST(Group18_123, KindBEachFrame) {
    // States 1 and 2 share one step, and state 100 has none here. The countdown, the response and
    // the physics step still run for it.
    for (int32_t state : {0, 1, 2, 3, 100}) {
        Fake<fn::func_802A2320> move;
        Fake<fn::func_802FAD34> countdown;
        Fake<fn::func_802FC670> hunt;
        Fake<fn::func_802FC914> leap;
        Fake<fn::func_802FCAF4> hold;
        Fake<fn::func_802FB518> respond;
        Fake<fn::func_802A2348> physics;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x14C, state);
        h.call(func_802FCB1C, {whole_obj});
        EXPECT_EQ(countdown.calls()[0].a, (std::array<uint32_t, 4>{obj + 0x110, 10, 15, 3}));
        EXPECT_EQ(hunt.calls().size(), state == 0 ? 1u : 0u);
        EXPECT_EQ(leap.calls().size(), state == 1 || state == 2 ? 1u : 0u);
        EXPECT_EQ(hold.calls().size(), state == 3 ? 1u : 0u);
        // The current state is passed back as a1, so an interaction with bit 0x2000 leaves this
        // kind in the state it is in. Unlike the other kind, it uses the same reaction table for
        // every row.
        EXPECT_EQ(respond.calls()[0].a[1], static_cast<uint32_t>(state));
        EXPECT_EQ(respond.calls()[0].a[2], 0x80332850u);
        EXPECT_EQ(physics.calls()[0].a[0], static_cast<uint32_t>(-78));
        // The interaction response comes before the physics step.
        const std::vector<uint32_t> order = callee_order();
        ASSERT_GE(order.size(), 2u);
        EXPECT_EQ(order[order.size() - 2], fn::func_802FB518);
        EXPECT_EQ(order.back(), fn::func_802A2348);
    }
    Fake<fn::func_802FA32C> anim;
    // func_802FCAF4 is faked in the loop, so its own body is called here once that fake is gone.
    // It needs no planted object, because all it is checked for is the animation number.
    Harness h;
    h.call(func_802FCAF4);
    EXPECT_EQ(anim.calls()[0].a[0], 0u);
}

TEST(Group18_123, Messenger) {
    struct Wait {
        int16_t count;
        uint32_t near;
        int16_t count_after;
        int32_t state;
    };
    // In the first row the other object is already near, but at 60 the count only drops to 59 and
    // the state stays 0. Nearness has an effect once the count is 0, and then it leads to state 2.
    for (const Wait& w : {Wait{60, 1, 59, 0}, Wait{0, 0, 0, 0}, Wait{0, 1, 0, 2}}) {
        Fake<fn::func_802FBE50> idle;
        Fake<fn::func_802A48BC> near(returns(w.near));
        Fake<fn::func_8029F4B4> anim;
        Harness h;
        plant_objects(h);
        half(h, obj + 0x1B0, w.count);
        // The idle step is faked and does not clear the speed as the real one does, so the 0.0
        // expected below has to come from func_802FCCC8 itself.
        h.rdram.write_f32(obj + 0xB8, 3.0f);
        h.call(func_802FCCC8, {whole_obj});
        EXPECT_EQ(idle.calls().size(), 1u);
        EXPECT_EQ(s16_at(h, obj + 0x1B0), w.count_after);
        EXPECT_EQ(s32_at(h, obj + 0x14C), w.state);
        if (w.count == 0) {
            EXPECT_EQ(near.calls()[0].f12, 400.0f);
            EXPECT_EQ(near.calls()[0].f14, 400.0f);
        }
        if (w.state == 2) {
            EXPECT_EQ(h.rdram.f32(obj + 0xB8), 0.0f);
            EXPECT_EQ(anim.calls()[0].a[0], 7u);
        }
    }
    for (uint32_t r : {1u, 2u, 0u}) {
        Fake<fn::func_802F97BC> message(returns(r));
        Fake<fn::func_8029F95C> find(returns(third));
        // The fake sets the top bit, so a converted address (0x87001230) can be told from the raw
        // segmented word (0x07001230) in the fields checked below.
        Fake<fn::func_80277F50> seg([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) | 0x80000000u); });
        Harness h;
        plant_objects(h);
        half(h, obj + 0x1AE, 2);
        // Index 2 at +0x1AE selects the record 32 bytes into the table, so the records are 16
        // bytes apart. The message number is a signed half at the start, and -7 must arrive in a0
        // as 0xFFFFFFF9. The segmented address follows 4 bytes in.
        h.rdram.plant_table<int16_t>(0x80332860 + 32, {-7});
        word(h, 0x80332864 + 32, 0x07001230);
        // The value 9 shows that this global word is cleared by answer 1 and left alone by the
        // other two.
        word(h, 0x80361258, 9);
        word(h, obj + 0x14C, 2);
        word(h, obj + 0x104, 5);
        word(h, obj + 0x8C, 0x1);
        h.call(func_802FCD64, {whole_obj, {0x80361258, 4}});
        EXPECT_EQ(message.calls()[0].a[0], static_cast<uint32_t>(-7));
        if (r == 1) {
            EXPECT_EQ(h.rdram.word(0x80361258), 0u);
            EXPECT_EQ(s32_at(h, obj + 0x14C), 3);
            EXPECT_EQ(find.calls()[0].a[0], 0x130045D0u);
            EXPECT_EQ(h.rdram.word(obj + 0x68), third);
            EXPECT_EQ(h.rdram.word(obj + 0x100), 0x87001230u);
            EXPECT_EQ(h.rdram.word(obj + 0xFC), 0x87001230u);
            EXPECT_EQ(h.rdram.word(obj + 0x104), 0u);
            // Bit 0x80 is added to the flags, and the 0x1 planted before must survive, so the
            // expected value is 0x81.
            EXPECT_EQ(h.rdram.word(obj + 0x8C), 0x81u);
        } else {
            EXPECT_EQ(s32_at(h, obj + 0x14C), r == 2 ? 0 : 2);
            // Answer 2 goes back to state 0 with a count of 60, so the waiting step above has to
            // count down again before it tests for nearness. Answer 0 changes neither field, and
            // the question is put again in the next frame.
            EXPECT_EQ(s16_at(h, obj + 0x1B0), r == 2 ? 60 : 0);
            EXPECT_EQ(h.rdram.word(0x80361258), 9u);
        }
    }
}
