// Small routines shared by the object behaviours.
#include "game_test_kit.h"
#include "gvda/records.h"

#include <cmath>
#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

// Exercises small object routines one at a time in simulated memory, with the routines they call
// replaced by fakes that record arguments and can write memory or return registers. The Object
// harness plants the pointer through which the routines reach the current object, so a test only
// plants the fields it needs before the call. Results are then read from the same fields, from v0
// or f0 and from the recorded calls. Several fakes change memory on purpose, so that a value read
// too early or not read again would show.
constexpr uint32_t current_pointer = 0x80361160;
constexpr uint32_t cur = 0x80300000;
constexpr Range whole_object{cur, 0x260};

struct Object : Harness {
    Object() { rdram.write_words(current_pointer, {cur}); }
};

} // namespace

TEST(Group12_125, PlacesByTheParent) {
    Fake<fn::func_8029F6E0> place;
    Object h;
    h.rdram.write_words(cur + 0x68, {0x80301000});
    // Floats take f12 and f14 here, so the two zeros only fill a0 and a1 and the third coordinate
    // travels as bits in a2. In the forwarded call the parent pointer comes first, which moves all
    // three coordinates to a1-a3.
    h.float_args(1.5f, -2.0f).args({0, 0, f32_to_bits(321.5f)}).call(func_8029F7D8);
    ASSERT_EQ(place.calls().size(), 1u);
    EXPECT_EQ(place.calls()[0].a, (std::array<uint32_t, 4>{0x80301000, f32_to_bits(1.5f), f32_to_bits(-2.0f),
                                                           f32_to_bits(321.5f)}));
}

// A height below the limit at 0x803377BC counts as no surface. For -20000 the object is placed
// again and the second query's 75 is stored; -10000 equals the limit and is kept, so the
// comparison is strict.
TEST(Group12_125, DropsOntoTheSurfaceBelowOrRetriesBehindTheParent) {
    for (float first_floor : {50.0f, -20000.0f, -10000.0f}) { // at the lowest height: kept
        std::vector<float> heights{first_floor, 75.0f};
        size_t asked = 0;
        Fake<fn::func_8029F620> flag;
        // Heights are handed out in query order, and only two exist, so a third query would read
        // past the vector.
        Fake<fn::func_80381794> floor([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, heights[asked++]); });
        // Moving x to 9 lets the second query prove that it uses the position after the placement
        // and not the one loaded at the start.
        Fake<fn::func_8029F6E0> place([](uint8_t* rdram, velkor_context*) { swc1(rdram, cur + 0xA0, 9.0f); });
        Object h;
        h.rdram.write_f32(0x803377BC, -10000.0f);
        h.rdram.plant_table<float>(cur + 0xA0, {1.0f, 2.0f, 3.0f});
        h.call(func_8029F848, {whole_object});
        const bool retried = first_floor < -10000.0f;
        EXPECT_EQ(h.rdram.f32(cur + 0xA4), retried ? 75.0f : first_floor);
        ASSERT_EQ(floor.calls().size(), retried ? 2u : 1u);
        EXPECT_EQ(floor.calls()[0].f12, 1.0f);
        EXPECT_EQ(floor.calls()[0].f14, 2.0f);
        EXPECT_EQ(floor.calls()[0].a[2], f32_to_bits(3.0f));
        ASSERT_EQ(place.calls().size(), retried ? 1u : 0u);
        if (retried) {
            EXPECT_EQ(place.calls()[0].a[3], f32_to_bits(-70.0f));
            EXPECT_EQ(place.calls()[0].a[1], 0u);
            EXPECT_EQ(floor.calls()[1].f12, 9.0f);
        }
        EXPECT_EQ(flag.calls().size(), 1u);
    }
}

TEST(Group12_125, DistanceToTheNearestObjectOfAScript) {
    for (bool found : {true, false}) {
        // The distance goes out through the pointer in a1 and the object through v0. When nothing
        // is found the fake still writes 131072, yet 999 is expected, so the fallback must depend
        // on the null object and not on the distance.
        Fake<fn::func_8029F9EC> nearest([&](uint8_t* rdram, velkor_context* ctx) {
            swc1(rdram, gpr(ctx, reg::a1), found ? 345.0f : 131072.0f);
            set_gpr(ctx, reg::v0, found ? 0x80301000 : 0);
        });
        Object h;
        h.rdram.write_f32(0x803377C0, 999.0f);
        h.args({0x13001234}).sets_float({0}).call(func_8029F998);
        EXPECT_EQ(h.f0(), found ? 345.0f : 999.0f);
        EXPECT_EQ(nearest.calls()[0].a[0], 0x13001234u);
        // The pointer lies below the initial stack top, that is, in the routine's own stack frame.
        EXPECT_LT(nearest.calls()[0].a[1], gvda::testing::stack_top);
    }
}

// With 10 frames only frame 8, two before the count, is set back to 7. Frame 9 stays, so the test
// is for equality and not for "8 or later".
TEST(Group12_125, HoldsTheFrameBeforeTheEnd) {
    for (int16_t frame : {int16_t{8}, int16_t{9}, int16_t{7}, int16_t{0}}) {
        Object h;
        h.rdram.write_words(cur + 0x3C, {0x80301000});
        h.rdram.plant_table<int16_t>(0x80301008, {10});
        h.rdram.plant_table<int16_t>(cur + 0x40, {frame});
        h.call(func_8029FEA4, {{cur + 0x40, 2}});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(cur + 0x40)), frame == 8 ? 7 : frame);
    }
}

TEST(Group12_125, PlayerActionTest) {
    for (uint32_t action : {0x00880456u, 0x00880457u}) {
        Harness h;
        h.rdram.write_words(0x8033B17C, {action});
        h.sets({reg::v0}).call(func_802A0154);
        EXPECT_EQ(h.v0(), action == 0x00880456u ? 1u : 0u);
    }
}

TEST(Group12_125, SpeedAnimationAndModelStores) {
    Fake<fn::func_8029F4B4> animation;
    Object h;
    h.float_args(12.5f).args({0, 3}).call(func_802A0198, {{cur + 0xB0, 4}});
    EXPECT_EQ(h.rdram.f32(cur + 0xB0), 12.5f);
    ASSERT_EQ(animation.calls().size(), 1u);
    EXPECT_EQ(animation.calls()[0].a[0], 3u);

    h.rdram.write_words(0x8032DDC4, {0x80310000});
    // The model number indexes a table of word pointers: 0xCF * 4 = 0x33C bytes from the table
    // base.
    h.rdram.write_words(0x80310000 + 4 * 0xCF, {0x80312345});
    h.args({0xCF}).call(func_802A04C0, {{cur + 0x14, 4}});
    EXPECT_EQ(h.rdram.word(cur + 0x14), 0x80312345u);

    h.call(func_802A05B4, {{cur + 0x9C, 4}});
    EXPECT_EQ(h.rdram.word(cur + 0x9C), 0xFFFFFFFFu);
    h.args({0x80301000}).call(func_802A19AC, {{0x80301002, 2}});
    EXPECT_EQ(h.rdram.half(0x80301002), 0x4u);
}

// Bits found through the mask are cleared and the result is exactly 1, not the masked value:
// 0x8800 with mask 0x800 returns 1 and leaves 0x8000.
TEST(Group12_125, TakingEventBits) {
    struct Case {
        uint32_t events, mask, result, after;
    };
    const Case cases[] = {{0x8800, 0x800, 1, 0x8000}, {0x8800, 0x4000, 0, 0x8800}, {0xC00000, 0xC00000, 1, 0},
                          {0x0, 0xFFFFFFFF, 0, 0}};
    for (const Case& c : cases) {
        Object h;
        h.rdram.write_words(cur + 0x134, {c.events});
        h.args({c.mask}).sets({reg::v0}).call(func_802A0514, {{cur + 0x134, 4}});
        EXPECT_EQ(h.v0(), c.result);
        EXPECT_EQ(h.rdram.word(cur + 0x134), c.after);
    }
}

// The difference is taken on signed halfwords, wraps, and is then made positive: 0x7000 - 0x9000
// gives 0xE000, which is -0x2000, so 0x2000. A difference of -32768 has no positive halfword and
// becomes 32767.
TEST(Group12_125, AngleDifference) {
    struct Case {
        uint32_t a0, a1, expected;
    };
    const Case cases[] = {{0, 0xFFFF8000, 32767}, {100, 100, 0}, {0x7000, 0xFFFF9000, 0x2000},
                          {0x10010, 0x20000, 0x10}, {0xFFFFF000, 0x1000, 0x2000}, {0, 0x8000, 32767}};
    for (const Case& c : cases) {
        Harness h;
        h.args({c.a0, c.a1}).sets({reg::v0}).call(func_802A11A8);
        EXPECT_EQ(h.v0(), c.expected) << std::hex << c.a0 << " " << c.a1;
    }
}

TEST(Group12_125, BobbingByTheTimer) {
    for (int32_t timer : {0, 1, 6, 7}) {
        Object h;
        h.rdram.write_words(cur + 0x154, {static_cast<uint32_t>(timer)});
        h.rdram.write_f32(cur + 0xA4, 100.0f);
        h.float_args(4.0f).call(func_802A18DC, {{cur + 0xA4, 4}});
        // Only the timer's lowest bit matters, so an even tick followed by an odd one brings the
        // height back to where it was.
        EXPECT_EQ(h.rdram.f32(cur + 0xA4), timer % 2 ? 96.0f : 104.0f);
    }
}

TEST(Group12_125, MotionStepAndForwards) {
    Fake<fn::func_802A1308> split;
    Fake<fn::func_802A25B4> move;
    Fake<fn::func_802A47A0> near([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); });
    Fake<fn::func_8029F4B4> animation;
    Fake<fn::func_8029FF04> ended([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); });
    Harness h;
    h.call(func_802A2644);
    ASSERT_EQ(gvda::testing::call_log().size(), 2u);
    EXPECT_EQ(gvda::testing::call_log()[0].callee, fn::func_802A1308);
    EXPECT_EQ(gvda::testing::call_log()[1].callee, fn::func_802A25B4);
    h.float_args(400.0f, 300.0f).sets({reg::v0}).call(func_802A48BC);
    EXPECT_EQ(h.v0(), 1u);
    EXPECT_EQ(near.calls()[0].a[2], 4096u);
    EXPECT_EQ(near.calls()[0].f12, 400.0f);
    EXPECT_EQ(near.calls()[0].f14, 300.0f);
    h.args({5}).sets({reg::v0}).call(func_802A5288);
    EXPECT_EQ(h.v0(), 1u);
    EXPECT_EQ(animation.calls()[0].a[0], 5u);
    // The call log starts again with each call, so entry 1 now belongs to func_802A5288, while the
    // calls kept by each fake build up over the whole test.
    EXPECT_EQ(gvda::testing::call_log()[1].callee, fn::func_8029FF04);
}

TEST(Group12_125, AbsoluteValue) {
    for (float x : {-2.5f, 2.5f, -0.0f, 0.0f}) {
        Harness h;
        h.float_args(x).sets_float({0}).call(func_802A3634);
        // Bits are compared because -0.0 equals 0.0 as a float. -0.0 is not below zero, so its
        // sign bit has to survive.
        EXPECT_EQ(f32_to_bits(h.f0()), f32_to_bits(x < 0.0f ? -x : x)) << x;
    }
    Harness h;
    h.float_args(-INFINITY).sets_float({0}).call(func_802A3634);
    EXPECT_EQ(h.f0(), INFINITY);
}

// Here e is timer minus start, and bit 0x10 follows its parity. The result turns to 1 once e / 2
// exceeds the count, so a count of 3 lasts from e = 0 to e = 7.
TEST(Group12_125, Blinking) {
    struct Case {
        int32_t timer, start, count;
        uint32_t result;
        uint16_t flags;
        // Bit 0x10 starts set unless a case says otherwise; only a case that starts with it clear
        // can show that an odd e sets it.
        uint16_t before = 0x0111;
    };
    const Case cases[] = {
        {10, 10, 3, 0, 0x0101}, // e = 0: even, cleared
        {19, 10, 3, 1, 0x0111}, // e = 9: 9 / 2 = 4 > 3
        {17, 10, 3, 0, 0x0111}, // e = 7: 3 is not below 3
        {16, 10, 3, 0, 0x0101},
        {9, 10, 3, 0, 0x0111},  // before the start: unchanged
        {5, -1, 3, 0, 0x0101},  // a negative start is passed (signed): e = 6
        {11, 10, -1, 1, 0x0111}, // e = 1: a count of -1 is below 1 / 2 = 0
        {13, 10, 3, 0, 0x0111, 0x0101}, // an odd e sets the bit
    };
    for (const Case& c : cases) {
        Object h;
        h.rdram.write_words(cur + 0x154, {static_cast<uint32_t>(c.timer)});
        h.rdram.plant_table<uint16_t>(cur + 2, {c.before});
        h.args({static_cast<uint32_t>(c.start), static_cast<uint32_t>(c.count)})
            .sets({reg::v0})
            .call(func_802A36A4, {{cur + 2, 2}});
        EXPECT_EQ(h.v0(), c.result) << c.timer;
        EXPECT_EQ(h.rdram.half(cur + 2), c.flags) << c.timer;
    }
}

TEST(Group12_125, EmptyRoutineSpillsItsArguments) {
    Harness h;
    h.args({0x11111111, 0x22222222}).call(func_802A3B28);
    // The caller reserves home slots for the argument registers at its stack pointer, and the
    // routine stores a0 and a1 there although it does nothing else.
    EXPECT_EQ(h.rdram.word(gvda::testing::stack_top), 0x11111111u);
    EXPECT_EQ(h.rdram.word(gvda::testing::stack_top + 4), 0x22222222u);
}

TEST(Group12_125, UpdateMarkAndOverlapHeight) {
    Object h;
    h.rdram.write_words(0x8033D480, {0x11});
    h.rdram.plant_table<uint16_t>(cur + 0x74, {0x0101});
    h.call(func_802A5460, {{0x8033D480, 4}, {cur + 0x74, 2}});
    // Bits 0x0A join the 0x11 already there, and below 0x20 joins 0x0101; the earlier bits must
    // survive.
    EXPECT_EQ(h.rdram.word(0x8033D480), 0x1Bu);
    EXPECT_EQ(h.rdram.half(cur + 0x74), 0x0121u);
    h.rdram.write_words(cur + 0x188, {0x12FE3456});
    h.call(func_802A6C20, {{cur + 0x1FC, 4}});
    // The height is ten times the second byte of the word at +0x188, read as unsigned: 0xFE is
    // 254, giving 2540, where a signed byte would give -20.
    EXPECT_EQ(h.rdram.f32(cur + 0x1FC), 2540.0f);
}

TEST(Group12_125, SpawnsWhileRaised) {
    float seen_y = 0;
    // The height has to be caught during the call, because the routine puts the old value back
    // before it returns.
    Fake<fn::func_802F2B88> spawn([&](uint8_t* rdram, velkor_context*) { seen_y = lwc1(rdram, cur + 0xA4); });
    Object h;
    h.rdram.write_f32(cur + 0xA4, 100.0f);
    h.rdram.plant_table<int16_t>(0x8033D2D0, {-30});
    h.float_args(1.0f, 2.0f).args({0, 0, f32_to_bits(3.0f), f32_to_bits(50.0f)}).call(func_802A5588, {{cur + 0xA4, 4}});
    // 100 + (50 - 30) = 120, with the raise from a3 and the signed halfword adjustment at
    // 0x8033D2D0.
    EXPECT_EQ(seen_y, 120.0f);
    EXPECT_EQ(h.rdram.f32(cur + 0xA4), 100.0f);
    ASSERT_EQ(spawn.calls().size(), 1u);
    EXPECT_EQ(spawn.calls()[0].f12, 1.0f);
    EXPECT_EQ(spawn.calls()[0].f14, 2.0f);
    EXPECT_EQ(spawn.calls()[0].a[2], f32_to_bits(3.0f));

    // The raise is summed before it is added: (a3 + adjustment) then y0.
    h.rdram.write_f32(cur + 0xA4, 3000.75f);
    h.rdram.plant_table<int16_t>(0x8033D2D0, {-95});
    // a3 is about 0.897, so the raised height is near 2906.65, where adjacent floats are about
    // 0.00024 apart and the order of the additions decides the last bit.
    h.float_args(1.0f, 2.0f).args({0, 0, f32_to_bits(3.0f), 0x3F65A818}).call(func_802A5588, {{cur + 0xA4, 4}});
    EXPECT_EQ(f32_to_bits(seen_y), 0x4535AA5Au); // (3000.75 + a3) - 95 gives 0x4535AA5B
    EXPECT_EQ(h.rdram.f32(cur + 0xA4), 3000.75f);
}
