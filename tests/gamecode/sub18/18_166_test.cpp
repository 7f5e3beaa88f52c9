// Object routines 0x80312AF4-0x80313E1C.
#include "game_test_kit.h"
#include "callee_fakes.h"
#include "object_fixture.h"

#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace sub18;

namespace {

// Runs three groups of object routines on planted memory with faked callees: a walker that idles,
// runs and stops, a set of 31 points that spawn objects near the player, and a riser that starts,
// hovers, climbs and bursts. The case tables sit on both sides of a threshold, so they fix whether
// a comparison includes its bound. Walker and riser keep their state at +0x14C, and one routine's
// result is often the next one's input. Values normally read from 0x80338Dxx are planted, so the
// expected results follow from numbers in the test.
constexpr gvda::testing::Range whole_obj{obj, 0x260};

// Call orders are compared as vectors of plain numbers, so the callee's enum value is converted
// here.
uint32_t id(fn::Id f) { return static_cast<uint32_t>(f); }

} // namespace

// The table holds four pairs of signed halfwords, high half first: 0x0001FFFE is the pair 1, -2.
// The first half of a pair goes to a3 and the second to a1, both sign-extended. The halves are all
// different, so swapped or shifted reads would show.
TEST(Group18_166, BurstSpawnsFourFromTheTable) {
    Fake<fn::func_8029EFFC> spawn;
    Harness h;
    plant_objects(h);
    h.rdram.write_words(0x80332D48, {0x0001FFFE, 0x00030004, 0xFFF90008, 0x0009000A});
    h.rdram.write_f32(0x80338D50, 2.5f);
    h.call(func_80312AF4);
    ASSERT_EQ(spawn.calls().size(), 4u);
    const std::array<std::array<uint32_t, 2>, 4> offsets{{{1, sext(-2)}, {3, 4}, {sext(-7), 8}, {9, 10}}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(spawn.calls()[i].a, (std::array<uint32_t, 4>{0, offsets[i][1], 0, offsets[i][0]})) << i;
        EXPECT_EQ(spawn.calls()[i].stack[0], bits(2.5f));
        EXPECT_EQ(spawn.calls()[i].stack[1], obj);
        EXPECT_EQ(spawn.calls()[i].stack[2], 0xA6u);
    }
}

// func_80312B80 picks its branch by the low two bits of +0xEC. With both clear it turns, counts
// down and may start to run; with either set it stops, plays animation 3 and compares timer with
// countdown. Bit 0x10 adds a burst in either row that has it, whether or not the timer has passed
// 60.
TEST(Group18_166, WalkerIdle) {
    struct Case {
        uint32_t ec;
        int32_t timer;
        uint32_t turned;
        int32_t countdown;
        uint32_t anim_end;
        int32_t state;
        int32_t countdown_after;
        float speed;
        size_t sounds;
    };
    // Starting to run needs the whole chain: timer above 60, turn finished, countdown at 0 and
    // animation at its end. The countdown moves only after the turn is finished (5 to 4 in the
    // fifth row, still 5 in the fourth) and stays at 0 when it's out.
    for (const Case& c : {
             Case{0x10, 60, 1, 0, 1, 0, 0, 3.0f, 0},   // not yet 60 frames past
             Case{0x10, 61, 1, 0, 1, 1, 0, 80.0f, 1},  // turned, countdown out, animation end: run
             Case{0x00, 61, 1, 0, 0, 0, 0, 3.0f, 0},   // animation not at its end
             Case{0x00, 61, 0, 5, 1, 0, 5, 3.0f, 0},   // not turned yet
             Case{0x00, 61, 1, 5, 1, 0, 4, 3.0f, 0},   // countdown runs
             Case{0x01, 9, 0, 8, 1, 2, 8, 0.0f, 0},    // in the air: countdown below timer lands
             Case{0x02, 8, 0, 8, 1, 0, 8, 0.0f, 0},    // equal: stays
         }) {
        Fake<fn::func_8029F4B4> anim;
        Fake<fn::func_80312AF4> burst;
        Fake<fn::func_802FA830> turn(returns(c.turned));
        Fake<fn::func_8029FF04> at_end(returns(c.anim_end));
        Fake<fn::func_802CA1E0> sound;
        Harness h;
        plant_objects(h);
        word(h, obj + 0xEC, static_cast<int32_t>(c.ec));
        word(h, obj + 0x154, c.timer);
        word(h, obj + 0x100, c.countdown);
        // The heading field is 32 bits wide but the turn call takes 16, so 0x12345 must arrive as
        // 0x2345.
        word(h, obj + 0xF4, 0x12345);
        // +0x1AC is passed by address to the turn call and must be cleared when a run begins. The
        // 77 makes that clear visible, as it isn't the value expected afterwards.
        half(h, obj + 0x1AC, 77);
        h.rdram.write_f32(obj + 0xB8, 3.0f);
        h.call(func_80312B80, {whole_obj});
        ASSERT_EQ(anim.calls().size(), 1u);
        EXPECT_EQ(anim.calls()[0].a[0], (c.ec & 3) ? 3u : 1u);
        EXPECT_EQ(burst.calls().size(), c.ec == 0x10 ? 1u : 0u);
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state);
        EXPECT_EQ(s32_at(h, obj + 0x100), c.countdown_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.speed);
        ASSERT_EQ(sound.calls().size(), c.sounds);
        if (c.sounds) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x504F0081u);
            EXPECT_EQ(s16_at(h, obj + 0x1AC), 0);
        }
        if ((c.ec & 3) == 0 && c.timer > 60) {
            ASSERT_EQ(turn.calls().size(), 1u);
            EXPECT_EQ(turn.calls()[0].a, (std::array<uint32_t, 4>{obj + 0x1AC, obj + 0xC8, 0x2345, bits(0.02f)}));
            EXPECT_EQ(turn.calls()[0].stack[0], 200u); // rate step, minimum and maximum
            EXPECT_EQ(turn.calls()[0].stack[1], 0u);
            EXPECT_EQ(turn.calls()[0].stack[2], 200u);
        } else {
            EXPECT_TRUE(turn.calls().empty());
        }
    }
}

// Without bit 0x10 the routine drops to state 0 and calls nothing. With it, the walker slows
// toward 0 by 3.5, and it leaves state 1 when the slowing has finished and the animation is at its
// end; the second and third rows lack one of these each. heading_to is 0 in rows where no new
// heading is chosen.
TEST(Group18_166, WalkerRunStops) {
    struct Case {
        uint32_t ec;
        uint32_t stopped;
        uint32_t anim_end;
        float distance;
        int32_t state;
        int32_t heading_to;
    };
    for (const Case& c : {
             Case{0x00, 1, 1, 0.0f, 0, 0},
             Case{0x210, 0, 1, 0.0f, 1, 0},
             Case{0x10, 1, 0, 0.0f, 1, 0},
             Case{0x10, 1, 1, 600.0f, 0, 0x1111},  // at the return distance: back to +0x160
             Case{0x10, 1, 1, 599.5f, 0, 0x4242},  // closer: a random turn
         }) {
        Fake<fn::func_80312AF4> burst;
        Fake<fn::func_8029F4B4> anim;
        Fake<fn::func_802A3268> mirror(returns(0x3003));
        Fake<fn::func_802FA5D0> slow(returns(c.stopped));
        Fake<fn::func_8029FFA4> at_end(returns(c.anim_end));
        Fake<fn::func_80383BB0> random(returns(0xFFFF));
        Fake<fn::func_802FAA64> turn(returns(0x4242));
        Fake<fn::func_802FA964> ranged(returns(17));
        Harness h;
        plant_objects(h);
        word(h, obj + 0xEC, static_cast<int32_t>(c.ec));
        word(h, obj + 0x14C, 1);
        // Bit 8 of +0x8C is planted opposite to what each path should leave. The 0x200 row starts
        // at 0x39 and must clear it to 0x31; the rows that stop start at 0x31 and must set it to
        // 0x39.
        word(h, obj + 0x8C, (c.ec & 0x200) ? 0x39 : 0x31);
        word(h, obj + 0xC8, 0x500);
        word(h, obj + 0xD4, 0x2222);
        word(h, obj + 0x160, 0x1111);
        word(h, obj + 0xF4, 9);
        h.rdram.write_f32(obj + 0xB8, 40.0f);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.rdram.write_f32(0x80338D54, 0.25f);
        h.rdram.write_f32(0x80338D58, 3.5f);
        h.rdram.write_f32(0x80338D5C, 600.0f);
        h.call(func_80312D0C, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state);
        if ((c.ec & 0x10) == 0) {
            EXPECT_TRUE(gvda::testing::call_log().empty());
            continue;
        }
        ASSERT_EQ(slow.calls().size(), 1u);
        EXPECT_EQ(slow.calls()[0].f12, 0.0f);
        EXPECT_EQ(slow.calls()[0].f14, 3.5f);
        EXPECT_EQ(anim.calls()[0].a[0], 0u);
        if (c.ec & 0x200) {
            EXPECT_EQ(s32_at(h, obj + 0xC8), 0x3003);
            // The fake slowing call doesn't touch the speed, so 10.0 is purely 40.0 x the planted
            // 0.25, applied when bit 0x200 is met.
            EXPECT_EQ(h.rdram.f32(obj + 0xB8), 10.0f);
            EXPECT_EQ(s32_at(h, obj + 0x8C), 0x31 & ~8);
        }
        if (c.heading_to != 0) {
            EXPECT_EQ(s32_at(h, obj + 0xC8), 0x2222);
            EXPECT_EQ(s32_at(h, obj + 0xF4), c.heading_to);
            // The drawn wait of 0 to 30 goes to +0x100, the countdown that func_80312B80 runs down
            // before the next run.
            EXPECT_EQ(s32_at(h, obj + 0x100), 17);
            ASSERT_EQ(ranged.calls().size(), 1u);
            EXPECT_EQ(ranged.calls()[0].a[0], 0u);
            EXPECT_EQ(ranged.calls()[0].a[1], 30u);
            EXPECT_EQ(s32_at(h, obj + 0x8C), 0x39);
            if (c.heading_to == 0x4242) {
                ASSERT_EQ(turn.calls().size(), 1u);
                // The draw of 0xFFFF must be narrowed to 13 bits before it is used as a turn.
                EXPECT_EQ(turn.calls()[0].a[0], 0x1FFFu);
            }
        } else {
            EXPECT_TRUE(ranged.calls().empty());
        }
    }
}

// Each call adjusts speed, animation and step sound first, then decides on a heading if +0xF8 is
// 0, and turns last. The decision has a fixed priority: a wall, then the distance of 500 or more,
// then a countdown that has run out. With +0xEC's low two bits clear, the routine goes to idle
// without a single call.
TEST(Group18_166, WalkerRun) {
    struct Case {
        uint32_t ec;
        int32_t f8;
        float distance;
        // Despite its name, a nonzero value makes the fake report a wall and write 0x4242 as the
        // new heading.
        uint32_t free;
        int32_t countdown;
        uint32_t random;
        int32_t state;
        int32_t heading;
        float fc;
    };
    for (const Case& c : {
             Case{0x00, 0, 0.0f, 0, 0, 0, 0, 9, 2.1f},          // on no ground: idle
             Case{0x01, 1, 900.0f, 0, 0, 0, 2, 9, 2.1f},        // already chasing: only turns
             Case{0x01, 0, 499.5f, 1, 3, 0, 2, 0x4242, 2.1f},   // a wall turn writes its heading
             Case{0x01, 0, 500.0f, 0, 3, 0, 2, 0x6000, 10.0f},  // at the chase distance: toward +0x160
             Case{0x01, 0, 100.0f, 0, 0, 4, 0, 9, 2.1f},        // countdown out, random & 3 == 0: idle
             Case{0x01, 0, 100.0f, 0, 0, 6, 2, 0x5151, 2.1f},   // otherwise a new heading
         }) {
        // func_802FA5D0's contract: the speed +0xB8 moves toward f12 by f14 (4.0 to 3.25 here).
        Fake<fn::func_802FA5D0> approach([](uint8_t* rdram, velkor_context* ctx) {
            const float target = get_f32(ctx, 12), step = get_f32(ctx, 14);
            float v = lwc1(rdram, obj + 0xB8);
            v = v < target ? (v + step > target ? target : v + step) : (v - step < target ? target : v - step);
            swc1(rdram, obj + 0xB8, v);
            set_gpr(ctx, reg::v0, v == target ? 1 : 0);
        });
        Fake<fn::func_8029F514> anim;
        Fake<fn::func_802FA428> step_sound;
        Fake<fn::func_802FA964> ranged(returns(55));
        // func_802FB01C's contract: against a wall it writes the new heading through a0.
        const uint32_t wall = c.free;
        Fake<fn::func_802FB01C> blocked([wall](uint8_t* rdram, velkor_context* ctx) {
            if (wall != 0) sw(rdram, gpr(ctx, reg::a0), 0x4242);
            set_gpr(ctx, reg::v0, wall);
        });
        Fake<fn::func_8029FF04> at_end(returns(1));
        Fake<fn::func_80383BB0> random(returns(c.random));
        Fake<fn::func_802FAA64> turn(returns(0x5151));
        Fake<fn::func_8029E5EC> yaw;
        Harness h;
        plant_objects(h);
        word(h, obj + 0xEC, static_cast<int32_t>(c.ec));
        word(h, obj + 0x14C, 2);
        word(h, obj + 0xF8, c.f8);
        word(h, obj + 0xF4, 9);
        word(h, obj + 0x160, 0x6000);
        word(h, obj + 0x100, c.countdown);
        h.rdram.write_f32(obj + 0xFC, 2.1f); // a low byte that a shifted store would clear
        h.rdram.write_f32(obj + 0xB8, 4.0f);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.rdram.write_f32(0x80338D60, 0.75f);
        h.rdram.write_f32(0x80338D64, 0.5f);
        h.rdram.write_f32(0x80338D68, 500.0f);
        h.call(func_80312EA8, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state);
        EXPECT_EQ(s32_at(h, obj + 0xF4), c.heading);
        EXPECT_EQ(h.rdram.f32(obj + 0xFC), c.fc);
        // A new wait is drawn at the chase distance or when the old one ran out.
        const bool looks = (c.ec & 3) != 0 && c.f8 == 0;
        // A wall turn keeps the old countdown of 3, because it comes before the countdown check.
        // The row that goes idle on a random 4 still draws a new wait, so the draw doesn't depend
        // on the outcome of random & 3.
        const bool draws = looks && (c.distance >= 500.0f || (c.free == 0 && c.countdown == 0));
        EXPECT_EQ(s32_at(h, obj + 0x100), draws ? 55 : c.countdown);
        if ((c.ec & 3) == 0) {
            EXPECT_TRUE(gvda::testing::call_log().empty());
            continue;
        }
        ASSERT_EQ(approach.calls().size(), 1u);
        // The speed heads for the value +0xFC had on entry. This matters in the row at distance
        // 500, where the same call raises +0xFC to 10.0: that new target takes effect from a later
        // call.
        EXPECT_EQ(approach.calls()[0].f12, 2.1f);
        EXPECT_EQ(approach.calls()[0].f14, 0.75f);
        // The speed goes from 4.0 down by 0.75 to 3.25, so the rate is 0.5 x 3.25 = 1.625. Taken
        // before the step it would be 2.0.
        EXPECT_EQ(anim.calls()[0].a[1], bits(0.5f * 3.25f)); // the rate follows the stepped speed
        EXPECT_EQ(step_sound.calls()[0].a, (std::array<uint32_t, 4>{3, 13, 0x504E0081, step_sound.calls()[0].a[3]}));
        // The sound window reads the frame and frame step that the animation choice sets: the choice comes first.
        std::vector<uint32_t> order;
        for (const auto& k : gvda::testing::call_log()) {
            if (k.callee == fn::func_8029F514 || k.callee == fn::func_802FA428) order.push_back(id(k.callee));
        }
        EXPECT_EQ(order, (std::vector<uint32_t>{id(fn::func_8029F514), id(fn::func_802FA428)}));
        ASSERT_EQ(yaw.calls().size(), 1u);
        // The turn receives the heading as it stands after the decision, for example 0x6000 and
        // not the 9 held on entry, so it has to come last.
        EXPECT_EQ(yaw.calls()[0].a[0], static_cast<uint32_t>(c.heading));
        EXPECT_EQ(yaw.calls()[0].a[1], 0x400u);
        EXPECT_EQ(blocked.calls().size(), c.f8 == 0 ? 1u : 0u);
        if (c.f8 == 0) {
            EXPECT_EQ(blocked.calls()[0].a[0], obj + 0xF4);
        }
    }
}

// +0xF4 is a bit mask with one bit per point. A point spawns when its squared distance lies
// strictly inside the band and its bit is clear, and the bit is set afterwards so that it doesn't
// spawn twice.
TEST(Group18_166, PointsSpawnOnceInsideTheOpenBand) {
    // point i at (i, 0, 0); player at the origin so d = i*i; band (4, 25) open.
    struct Case {
        uint32_t mask_before;
        uint32_t spawn_ok;
        std::vector<uint32_t> spawned;
        uint32_t mask_after;
    };
    // With d = i x i, points 3 and 4 give 9 and 16 and fall inside, while points 2 and 5 hit the
    // bounds 4 and 25 exactly and stay out. Bits 3 and 4 make 0x18. When the spawn returns 0 both
    // points are tried but the mask stays 0, so a later call can try them again. 0x7FFFFFFF has
    // all 31 bits set and blocks every point.
    for (const Case& c : {Case{0, 1, {3, 4}, 0x18},
                          Case{0x08, 1, {4}, 0x18},
                          Case{0, 0, {3, 4}, 0},
                          Case{0x7FFFFFFF, 1, {}, 0x7FFFFFFF}}) {
        Fake<fn::func_8029EF64> spawn(returns(c.spawn_ok));
        Harness h;
        plant_objects(h);
        for (uint32_t i = 0; i < 31; ++i) {
            half(h, 0x80332D58 + 6 * i, static_cast<int32_t>(i));
            half(h, 0x80332D58 + 6 * i + 2, 0);
            half(h, 0x80332D58 + 6 * i + 4, 0);
        }
        h.rdram.write_f32(0x80338D6C, 4.0f);
        h.rdram.write_f32(0x80338D70, 25.0f);
        floats(h, peer + 0xA0, {0.0f, 0.0f, 0.0f});
        word(h, obj + 0xF4, static_cast<int32_t>(c.mask_before));
        h.call(func_80313354, {whole_obj});
        ASSERT_EQ(spawn.calls().size(), c.spawned.size());
        for (size_t k = 0; k < c.spawned.size(); ++k) {
            EXPECT_EQ(spawn.calls()[k].a[0], 0u);
            EXPECT_EQ(spawn.calls()[k].a[1], c.spawned[k]);
            EXPECT_EQ(spawn.calls()[k].stack[0], obj);
            EXPECT_EQ(spawn.calls()[k].stack[1], 0x3Fu);
            EXPECT_EQ(spawn.calls()[k].stack[2], 0x13005504u);
        }
        EXPECT_EQ(h.rdram.word(obj + 0xF4), c.mask_after);
    }
    // The last of the 31 points, alone in the band, is spawned too.
    Fake<fn::func_8029EF64> spawn(returns(1));
    Harness h;
    plant_objects(h);
    for (uint32_t i = 0; i < 31; ++i) {
        // Point 30 gives 3 x 3 = 9, inside the band, and the others 100 x 100 = 10000, far
        // outside. Its bit is 1 << 30 = 0x40000000, which a loop ending one point early would
        // leave clear.
        half(h, 0x80332D58 + 6 * i, i == 30 ? 3 : 100);
    }
    h.rdram.write_f32(0x80338D6C, 4.0f);
    h.rdram.write_f32(0x80338D70, 25.0f);
    floats(h, peer + 0xA0, {0.0f, 0.0f, 0.0f});
    h.call(func_80313354, {whole_obj});
    ASSERT_EQ(spawn.calls().size(), 1u);
    EXPECT_EQ(spawn.calls()[0].a[1], 3u);
    EXPECT_EQ(h.rdram.word(obj + 0xF4), 0x40000000u);
}

// All points but the first are moved to 32767 on each axis, far out of both bands used here. For
// point 0 the differences are 1, -3 and 4, so d is 26, between 25.5 and 26.5. Leaving out x, y or
// z would give 25, 17 or 10, and nothing would spawn.
TEST(Group18_166, PointDistanceUsesAllThreeAxes) {
    Fake<fn::func_8029EF64> spawn(returns(1));
    Harness h;
    plant_objects(h);
    for (uint32_t i = 0; i < 31; ++i) {
        for (uint32_t k = 0; k < 3; ++k) half(h, 0x80332D58 + 6 * i + 2 * k, 0x7FFF);
    }
    half(h, 0x80332D58, -1);
    half(h, 0x80332D58 + 2, -2);
    half(h, 0x80332D58 + 4, -3);
    h.rdram.write_f32(0x80338D6C, 25.5f);
    h.rdram.write_f32(0x80338D70, 26.5f);
    floats(h, peer + 0xA0, {-2.0f, 1.0f, -7.0f}); // d = 1 + 9 + 16
    h.call(func_80313354, {whole_obj});
    ASSERT_EQ(spawn.calls().size(), 1u);
    EXPECT_EQ(spawn.calls()[0].a[1], sext(-1));
    EXPECT_EQ(spawn.calls()[0].a[2], sext(-2));
    EXPECT_EQ(spawn.calls()[0].a[3], sext(-3));
    // Summed left to right d is 104.09961 (0x42D03300), just past a near bound of 0x42D032FF, the
    // sum with dy² + dz² taken first.
    word(h, obj + 0xF4, 0);
    // This is the value a different summing order would give. The band excludes its bound, so such
    // a sum would equal the bound and not spawn.
    h.rdram.write_f32(0x80338D6C, 104.09960174560547f);
    h.rdram.write_f32(0x80338D70, 200.0f);
    floats(h, peer + 0xA0, {5.0f, 2.9f, -9.64f}); // dy 4.9 as from 6.9 - 2
    h.call(func_80313354, {whole_obj});
    ASSERT_EQ(spawn.calls().size(), 2u);
    EXPECT_EQ(spawn.calls()[1].a[1], sext(-1));
}

// Variant 0 starts at any of the tested distances, here 5000.0, while variant 1 needs less than
// 200: 200.0 is refused and 199.5 accepted. A refusal must call nothing and leave state 0.
TEST(Group18_166, RiserStart) {
    struct Case {
        int32_t variant;
        float distance;
        bool starts;
    };
    for (const Case& c : {Case{0, 5000.0f, true}, Case{1, 200.0f, false}, Case{1, 199.5f, true}}) {
        Fake<fn::func_8029EF64> spawn;
        uint32_t draw = 0x1234;
        // The two draws differ, 0x1234 and then 0x1235, so the checks can tell which field gets
        // which. The counter is declared inside the loop, so it starts again for each case, and
        // before the fake, whose lambda refers to it.
        Fake<fn::func_80383BB0> random([&draw](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, draw++); });
        Fake<fn::func_802FA964> ranged(returns(21));
        Fake<fn::func_8029F694> show;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x144, c.variant);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.call(func_8031381C, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.starts ? 1 : 0);
        if (!c.starts) {
            EXPECT_TRUE(gvda::testing::call_log().empty());
            continue;
        }
        ASSERT_EQ(spawn.calls().size(), 3u);
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(spawn.calls()[i].a, (std::array<uint32_t, 4>{i, 0, 0, 0})); // parameters 0-2 at offset 0
            EXPECT_EQ(spawn.calls()[i].stack[0], obj);
        }
        EXPECT_EQ(spawn.calls()[2].stack[1], 0xBBu);
        EXPECT_EQ(spawn.calls()[2].stack[2], 0x13005598u);
        EXPECT_EQ(s32_at(h, obj + 0x110), 0x1234); // the first draw
        EXPECT_EQ(s32_at(h, obj + 0x108), 0x1235);
        // 0x1234 is 4660, so +0xFC is the first draw again, this time converted to a float.
        EXPECT_EQ(h.rdram.f32(obj + 0xFC), 4660.0f);
        ASSERT_EQ(ranged.calls().size(), 2u);
        EXPECT_EQ(ranged.calls()[0].a[1], 0x5555u);
        EXPECT_EQ(ranged.calls()[0].a[0], 0u);
        EXPECT_EQ(ranged.calls()[1].a[0], 15u);
        EXPECT_EQ(ranged.calls()[1].a[1], 15u);
        EXPECT_EQ(s32_at(h, obj + 0xC8), 21);
        EXPECT_EQ(h.rdram.f32(obj + 0xF8), 21.0f);
        EXPECT_EQ(show.calls().size(), 1u);
    }
}

// Three limits are tested from both sides. Above 3000 the riser is removed and the routine stops
// there; up to frame 59 it asks for the home angle; and it moves on to state 2 when the timer is
// above 110 and the distance below 200, both at once.
TEST(Group18_166, RiserHover) {
    struct Case {
        float distance;
        int32_t timer;
        bool removed;
        int32_t state;
        int32_t pitch;
    };
    for (const Case& c : {
             Case{3000.5f, 0, true, 1, 0},
             Case{3000.0f, 59, false, 1, 0x2000},
             Case{3000.0f, 60, false, 1, 0x2000}, // from frame 60 the home angle is kept
             Case{199.5f, 110, false, 1, 0x2000},
             Case{199.5f, 111, false, 2, 0x2000},
             Case{200.0f, 111, false, 1, 0x2000},
         }) {
        Fake<fn::func_802A0568> remove;
        Fake<fn::func_802FA544> approach(approach_f32);
        Fake<fn::func_802A2748> home(returns(0x7070)); // func_8029E5EC below is asked to turn to it
        Fake<fn::func_802FA964> ranged(returns(51));
        Fake<fn::func_802FA660> pitch;
        Fake<fn::func_8029E5EC> yaw;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x14C, 1);
        word(h, obj + 0x154, c.timer);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.rdram.write_f32(obj + 0xF8, 7.75f);
        h.rdram.write_f32(peer + 0xA4, 321.0f);
        h.rdram.write_f32(0x80338D74, 3000.0f);
        word(h, obj + 0x104, 7);
        h.call(func_803139F0, {whole_obj});
        ASSERT_EQ(remove.calls().size(), c.removed ? 1u : 0u);
        if (c.removed) {
            EXPECT_EQ(remove.calls()[0].a[0], obj);
            continue;
        }
        // The step of 0.5 from 7.75 would reach 8.25, so the result shows that the approach stops
        // at its target of 8.0.
        EXPECT_EQ(h.rdram.f32(obj + 0xF8), 8.0f);
        EXPECT_EQ(approach.calls()[0].a[2], bits(0.5f));
        EXPECT_EQ(home.calls().size(), c.timer < 60 ? 1u : 0u);
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state);
        EXPECT_EQ(h.rdram.f32(obj + 0x168), 321.0f);
        EXPECT_EQ(s32_at(h, obj + 0x100), c.pitch);
        ASSERT_EQ(pitch.calls().size(), 1u);
        EXPECT_EQ(pitch.calls()[0].a[1], 400u);
        ASSERT_EQ(ranged.calls().size(), 2u);
        EXPECT_EQ(ranged.calls()[1].a[0], 400u);
        EXPECT_EQ(ranged.calls()[1].a[1], 800u);
        ASSERT_EQ(yaw.calls().size(), 1u);
        // From frame 60 the home angle isn't asked for again and the turn goes to whatever +0x160
        // holds, here the planted 0.
        EXPECT_EQ(yaw.calls()[0].a[0], c.timer < 60 ? 0x7070u : 0u); // toward +0x160 as kept
        EXPECT_EQ(s32_at(h, obj + 0x104), 51);
        // +0x104 starts at 7, so 51 proves that the new rate is drawn and stored before the turn
        // call uses it.
        EXPECT_EQ(yaw.calls()[0].a[1], 51u); // at the rate just drawn
    }
}

// Nothing happens up to timer 20. On the first active call +0x10C is 0, so the trail is spawned
// and its address saved there; a nonzero +0x10C then keeps these starting steps from running
// again. Each climbing step adds 30 to the height and 30 / 250 = 0.12 to the scale at +0xF4.
TEST(Group18_166, RiserRises) {
    struct Case {
        int32_t timer;
        float y;
        float target;
        uint32_t trail;
        bool bursts;
        float y_after;
        float scale_after;
    };
    for (const Case& c : {
             Case{20, 100.0f, 0.0f, 0, false, 100.0f, 1.0f},             // not yet
             Case{21, 100.0f, 0.0f, 0, false, 130.0f, 30.0f / 250.0f},   // starts: target 350, scale from 0
             Case{22, 319.5f, 350.0f, 5, false, 349.5f, 1.0f + 30.0f / 250.0f}, // just below the target
             Case{22, 350.0f, 350.0f, 5, true, 350.0f, 1.0f},            // reached
         }) {
        Fake<fn::func_8029EFFC> trail(returns(0x80205000));
        Fake<fn::func_802A04C0> hide;
        Fake<fn::func_802A19AC> drop;
        Fake<fn::func_8029EDCC> spawn;
        Fake<fn::func_802A0568> remove;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x14C, 2);
        word(h, obj + 0x154, c.timer);
        word(h, obj + 0x10C, static_cast<int32_t>(c.trail));
        h.rdram.write_f32(obj + 0xA4, c.y);
        h.rdram.write_f32(obj + 0x168, c.target);
        h.rdram.write_f32(obj + 0xF4, 1.0f);
        h.call(func_80313BE4, {whole_obj});
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), c.y_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xF4), c.scale_after);
        if (c.timer <= 20) {
            EXPECT_TRUE(gvda::testing::call_log().empty());
            continue;
        }
        ASSERT_EQ(trail.calls().size(), c.trail == 0 ? 1u : 0u);
        if (c.trail == 0) {
            EXPECT_EQ(trail.calls()[0].a, (std::array<uint32_t, 4>{0, 0, sext(-40), 0}));
            EXPECT_EQ(trail.calls()[0].stack[0], bits(1.5f));
            EXPECT_EQ(trail.calls()[0].stack[1], obj); // the current object as parent
            EXPECT_EQ(trail.calls()[0].stack[2], 150u);
            EXPECT_EQ(h.rdram.word(obj + 0x10C), 0x80205000u);
            ASSERT_EQ(drop.calls().size(), 1u);
            EXPECT_EQ(drop.calls()[0].a[0], obj);
            EXPECT_EQ(hide.calls().size(), 1u);
            EXPECT_EQ(h.rdram.f32(obj + 0x168), 350.0f);
        }
        // The target is compared before the height is stepped: at 350.0 the riser bursts and goes
        // to state 3 with height and scale unchanged, where a step first would have left 380.0.
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.bursts ? 3 : 2);
        ASSERT_EQ(remove.calls().size(), c.bursts ? 1u : 0u);
        if (c.bursts) {
            EXPECT_EQ(h.rdram.f32(obj + 0x128), 100.0f);
            EXPECT_EQ(spawn.calls()[0].a[2], 0x13002528u);
        } else {
            EXPECT_EQ(h.rdram.f32(obj + 0xDC), 30.0f);
        }
    }
}

// The riser grows while the timer is from 121 to 157; 120 and 158 lie just outside. A reaction of
// 0xFFFFFFFF or bit 0x200 of +0xEC makes it burst instead. Both burst rows use timer 130, inside
// that window, so they also show that a burst stops the growth.
TEST(Group18_166, RiserHitOrBurst) {
    struct Case {
        uint32_t reaction;
        uint32_t ec;
        int32_t timer;
        bool bursts;
        bool grows;
    };
    for (const Case& c : {
             Case{3, 0, 120, false, false},
             Case{3, 0, 121, false, true},
             Case{3, 0, 157, false, true},
             Case{3, 0, 158, false, false},
             Case{0xFFFFFFFF, 0, 130, true, false},
             Case{3, 0x200, 130, true, false},
         }) {
        Fake<fn::func_802FB938> react(returns(c.reaction));
        Fake<fn::func_802FA544> approach;
        // The yaw and height calls both take 800 in a1. By zeroing a1 here, the fake makes the
        // height check fail unless the routine loads 800 again after the yaw call.
        Fake<fn::func_8029E5EC> yaw([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::a1, 0); }); // may clobber a1
        Fake<fn::func_802FA4C4> height;
        Fake<fn::func_8029EDCC> spawn;
        Fake<fn::func_802A0568> remove;
        Harness h;
        plant_objects(h);
        word(h, obj + 0xEC, static_cast<int32_t>(c.ec));
        word(h, obj + 0x154, c.timer);
        h.rdram.write_f32(obj + 0xF4, 1.0f);
        h.rdram.write_f32(obj + 0x168, 640.0f);
        half(h, obj + 0x1AC, 9);
        h.call(func_80313E1C, {whole_obj});
        ASSERT_EQ(react.calls().size(), 1u);
        EXPECT_EQ(react.calls()[0].a[0], 0x80332E14u);
        EXPECT_EQ(react.calls()[0].a[1], 0xFFFFFFFFu);
        EXPECT_EQ(h.rdram.f32(obj + 0xF4), c.grows ? 5.5f : 1.0f);
        EXPECT_EQ(s16_at(h, obj + 0x1AC), c.grows ? 3 : 9);
        ASSERT_EQ(remove.calls().size(), c.bursts ? 1u : 0u);
        if (c.bursts) {
            EXPECT_EQ(spawn.calls()[0].a, (std::array<uint32_t, 4>{obj, 0xCD, 0x13003510, spawn.calls()[0].a[3]}));
            // A burst puts the object at the height kept in +0x168 and skips the approach that the
            // other path makes.
            EXPECT_EQ(h.rdram.f32(obj + 0xA4), 640.0f);
            EXPECT_TRUE(approach.calls().empty());
        } else {
            EXPECT_EQ(callee_order(), (std::vector<uint32_t>{id(fn::func_802FB938), id(fn::func_802FA544),
                                                             id(fn::func_8029E5EC), id(fn::func_802FA4C4)}));
            EXPECT_EQ(approach.calls()[0].a[1], bits(20.0f));
            EXPECT_EQ(approach.calls()[0].a[2], bits(1.0f));
            EXPECT_EQ(yaw.calls()[0].a[1], 800u);
            EXPECT_EQ(height.calls()[0].f12, -100.0f);
            EXPECT_EQ(height.calls()[0].a[1], 800u);
        }
    }
}
