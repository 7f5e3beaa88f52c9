// Point-pair record routines of the 0x8033CA60 state.
#include "object_fixture.h"

#include <cmath>
#include <vector>

using namespace gvda;
using namespace sub18;
using gvda::testing::Fake;
using gvda::testing::stack_top;

namespace {

// The record holds point A at +0x04 and point B at +0x10, three floats each, and an angle halfword
// at +0x3A.
constexpr uint32_t pair = 0x80203000;
constexpr uint32_t subject = 0x80204000;
constexpr uint32_t subject_pointer = 0x8032DF60;
constexpr uint32_t sines = 0x80386000;

void plant_subject(Harness& h) {
    // The routines reach the subject through this pointer, so both the pointer and the object have
    // to be planted. The position is at +0x04 and a 16-bit angle at +0x12.
    h.rdram.write_words(subject_pointer, {subject});
    floats(h, subject + 0x04, {100.0f, 50.0f, -20.0f});
    half(h, subject + 0x12, 0x4000);
}

float f32_bits(uint32_t b) { return bits_to_f32(b); }

// func_80378840's contract: the vector at a0 = (a1, a2, a3) as bit copies.
void set_vector(uint8_t* rdram, velkor_context* ctx) {
    for (int k = 0; k < 3; ++k) {
        // Register numbers are consecutive, so a1 + k walks a1, a2 and a3. The words are moved
        // without conversion because they already hold float bits.
        sw(rdram, gpr(ctx, reg::a0) + 4 * k, gpr(ctx, reg::a1 + k));
    }
}
// func_80378800's contract: copies the vector at a1 to a0.
void copy_vector(uint8_t* rdram, velkor_context* ctx) {
    for (int k = 0; k < 3; ++k) {
        sw(rdram, gpr(ctx, reg::a0) + 4 * k, lw(rdram, gpr(ctx, reg::a1) + 4 * k));
    }
}
// func_802894B4's contract on the s16 at a0.
void approach_s16(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t at = gpr(ctx, reg::a0);
    const int32_t target = static_cast<int16_t>(gpr(ctx, reg::a1));
    const int32_t n = static_cast<int16_t>(gpr(ctx, reg::a2));
    int32_t value = target;
    // A divisor of 0 skips the division and lands on the target at once.
    if (n != 0) {
        int32_t d = lh(rdram, at) - target;
        // Integer division cuts toward zero, so a gap smaller than the divisor no longer closes:
        // with d = 3 and n = 16, d / n is 0 and the value stays 3 away. The difference is also not
        // wrapped to 16 bits, so the approach does not take the short way past 0x8000.
        d -= d / n;
        value = target + d;
    }
    sh(rdram, at, static_cast<uint16_t>(value));
    // The result is 1 while the value is still off the target and 0 once it has arrived.
    set_gpr(ctx, reg::v0, static_cast<int16_t>(value) != target ? 1 : 0);
}
// func_802893F4's contract on the f32 at a0.
void approach_f32(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t at = gpr(ctx, reg::a0);
    const float target = f32_bits(gpr(ctx, reg::a1));
    float factor = f32_bits(gpr(ctx, reg::a2));
    // The cap keeps a factor above 1 from carrying the value past the target.
    if (factor > 1.0f) {
        factor = 1.0f;
    }
    const float value = lwc1(rdram, at) + factor * (target - lwc1(rdram, at));
    swc1(rdram, at, value);
    set_gpr(ctx, reg::v0, value != target ? 1 : 0);
}

} // namespace

TEST(Group18_105, PairAngleFromItsTwoPoints) {
    Harness h;
    // The upper half of the planted result must not reach memory: the record keeps the low
    // halfword, 0x9ABC.
    Fake<fn::func_802826A0> angle(returns(0xFFFF9ABC));
    h.args({pair});
    h.call(func_80282C3C, {{pair + 0x3A, 2}});
    ASSERT_EQ(angle.calls().size(), 1u);
    EXPECT_EQ(angle.calls()[0].a[0], pair);
    EXPECT_EQ(angle.calls()[0].a[1], pair + 0x04);
    EXPECT_EQ(angle.calls()[0].a[2], pair + 0x10);
    EXPECT_EQ(h.rdram.half(pair + 0x3A), 0x9ABCu);
}

TEST(Group18_105, TripleApproachUsesOneDivisorPerComponent) {
    Harness h;
    h.rdram.plant_table<int16_t>(pair, {100, -100, 50});
    h.rdram.plant_table<int16_t>(pair + 8, {0, 0, 10});
    Fake<fn::func_802894B4> approach(approach_s16);
    // Divisors 4, 0 (at once) and -2, each the low half of its word.
    h.args({pair, pair + 8, 0x12340004, 0xFFFF0000}).stack_args({0x0000FFFE});
    h.call(func_802896F8, {{pair, 6}});
    ASSERT_EQ(approach.calls().size(), 3u);
    for (uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(approach.calls()[k].a[0], pair + 2 * k);
    }
    // The divisors reach the approach routine sign-extended from their low halves: 0x12340004
    // arrives as 4 and 0x0000FFFE as -2. The third one comes from the caller's stack because a0 to
    // a3 are taken.
    EXPECT_EQ(approach.calls()[0].a[2], 4u);
    EXPECT_EQ(approach.calls()[1].a[2], 0u);
    EXPECT_EQ(approach.calls()[2].a[2], 0xFFFFFFFEu);
    EXPECT_EQ(approach.calls()[2].a[1], 10u);
    EXPECT_EQ(s16_at(h, pair), 75);      // 100 - 100 / 4
    EXPECT_EQ(s16_at(h, pair + 2), 0);   // divisor 0: the target
    EXPECT_EQ(s16_at(h, pair + 4), 70);  // d = 40, 40 - 40 / -2 = 60
}

TEST(Group18_105, ForwardingRoutinesPassTheirFixedArguments) {
    Harness h;
    plant_subject(h);
    Fake<fn::func_8028D79C> view;
    h.args({pair});
    h.call(func_8028E41C);
    ASSERT_EQ(view.calls().size(), 1u);
    EXPECT_EQ(view.calls()[0].a[0], pair);
    EXPECT_EQ(view.calls()[0].a[1], 0x8032E050u);

    Fake<fn::func_8028D44C> fixed;
    h.args({pair});
    h.call(func_8028E930, {{pair + 0x64, 1}});
    EXPECT_EQ(h.rdram.byte(pair + 0x64), 1);
    ASSERT_EQ(fixed.calls().size(), 1u);
    // The three coordinates travel as integers, with the negative one sign-extended to a full
    // register word.
    EXPECT_EQ(fixed.calls()[0].a, (std::array<uint32_t, 4>{pair, sext(-2932), 296, 4429}));

    Fake<fn::func_80290ABC> toward;
    h.args({pair}).stack_args({0xFFFFFFFF}); // the routine's own stack word must read 0
    h.rdram.write(gvda::testing::stack_top - 0x200, std::vector<uint8_t>(0x200, 0xEE)); // and is stored before the call
    h.call(func_80292370);
    ASSERT_EQ(toward.calls().size(), 1u);
    // The offset of -15 is passed as float bits in an integer register, and the source is the
    // subject's position, not the start of the object.
    EXPECT_EQ(toward.calls()[0].a, (std::array<uint32_t, 4>{pair + 0x10, subject + 0x04, bits(-15.0f), 0}));
    EXPECT_EQ(toward.calls()[0].stack[0], 0u);

    Fake<fn::func_8029A2F8> pass;
    Fake<fn::func_80290098> last;
    h.args({pair});
    h.call(func_80293E7C);
    EXPECT_EQ(callee_order(), (std::vector<uint32_t>{fn::func_8029A2F8, fn::func_8029A2F8, fn::func_80290098}));
    // The two passes hand over different routine addresses with the same record, and their last
    // arguments differ: 0 for the first and -1 for the second.
    EXPECT_EQ(pass.calls()[0].a, (std::array<uint32_t, 4>{0x80293D90, pair, 0, 0}));
    EXPECT_EQ(pass.calls()[1].a, (std::array<uint32_t, 4>{0x80293DD4, pair, 0, 0xFFFFFFFF}));
    EXPECT_EQ(last.calls()[0].a[0], pair);
}

TEST(Group18_105, ApproachStepIsTheDistanceOverTheDivisor) {
    struct Case {
        float value, target, step;
    };
    // Divisor 4 at 0x8033CAAC.
    for (const Case& c : {Case{10.0f, 30.0f, 5.0f}, Case{30.0f, 10.0f, 5.0f}, Case{7.0f, 7.0f, 0.0f}}) {
        Harness h;
        h.rdram.write_f32(0x8033CAAC, 4.0f);
        h.rdram.write_f32(pair, c.value);
        Fake<fn::func_802899CC> approach;
        h.args({pair, bits(c.target)});
        h.call(func_8029480C);
        ASSERT_EQ(approach.calls().size(), 1u);
        EXPECT_EQ(approach.calls()[0].a[0], pair);
        EXPECT_EQ(approach.calls()[0].a[1], bits(c.target));
        EXPECT_EQ(approach.calls()[0].a[2], bits(c.step)) << c.value;
    }
}

TEST(Group18_105, ResetAndScalarApproach) {
    Harness h;
    half(h, 0x8033CA50, 7);
    // The second state word is loaded from this constant and not cleared, so it must read back
    // with the same bits.
    h.rdram.write_words(0x80337438, {0x3F000000});
    Fake<fn::func_80288888> state;
    h.call(func_80297784, {{0x8033CA50, 2}, {0x8033CA54, 4}});
    EXPECT_EQ(h.rdram.half(0x8033CA50), 0u);
    EXPECT_EQ(h.rdram.word(0x8033CA54), 0x3F000000u);
    ASSERT_EQ(state.calls().size(), 1u);
    EXPECT_EQ(state.calls()[0].a[0], 4u);

    Fake<fn::func_802899CC> approach;
    h.call(func_80298218);
    ASSERT_EQ(approach.calls().size(), 1u);
    // This is the y of the position vector at 0x8033CA64; the routine moves it toward 75 with a
    // step of 10.
    EXPECT_EQ(approach.calls()[0].a[0], 0x8033CA68u);
    EXPECT_EQ(approach.calls()[0].a[1], bits(75.0f));
    EXPECT_EQ(approach.calls()[0].a[2], bits(10.0f));
}

TEST(Group18_105, PointAEasesTowardTheFollowedPositionAtAPulledHeight) {
    Harness h;
    plant_subject(h);
    h.rdram.plant_table<float>(0x803373D0, {10.0f, 300.0f}); // base height, raised height
    Fake<fn::func_80378840> build(set_vector);
    std::vector<float> target;
    Fake<fn::func_80289610> approach([&](uint8_t* rdram, velkor_context* ctx) {
        for (int k = 0; k < 3; ++k) {
            // The target lives in the routine's own stack frame, so it is read during the call;
            // after the return that memory may have been reused.
            target.push_back(lwc1(rdram, gpr(ctx, reg::a1) + 4 * k));
        }
    });
    h.args({pair});
    h.call(func_80291C3C);
    ASSERT_EQ(approach.calls().size(), 1u);
    EXPECT_EQ(approach.calls()[0].a[0], pair + 0x04);
    EXPECT_EQ(approach.calls()[0].a[1], build.calls()[0].a[0]);
    // x and z are the subject's own. The height starts from the raised value and adds half of the
    // subject's height above the base: 300 + (50 - 10) * 0.5 = 320.
    EXPECT_EQ(target, (std::vector<float>{100.0f, 300.0f + (50.0f - 10.0f) * 0.5f, -20.0f}));
    // The factors are per axis: x in a2, y in a3 and z as the fifth argument on the stack.
    EXPECT_EQ(approach.calls()[0].a[2], bits(0.5f));
    EXPECT_EQ(approach.calls()[0].a[3], bits(0.8f));
    EXPECT_EQ(approach.calls()[0].stack[0], bits(0.5f));
    // The target is a local of the routine's frame: word-aligned (its floats are stored word by word),
    // past the stack word that carries the z factor, and below the caller's stack pointer.
    const uint32_t t = build.calls()[0].a[0];
    EXPECT_EQ(t % 4, 0u);
    EXPECT_GE(t, approach.calls()[0].sp + 0x14);
    EXPECT_LE(t + 12, stack_top);
}

TEST(Group18_105, BothPointsFollowAroundTheStatePoints) {
    Harness h;
    plant_subject(h);
    floats(h, pair + 0x04, {1.0f, 2.0f, 3.0f, 40.0f, 8.0f, 60.0f}); // A, then B
    floats(h, 0x8033CB84, {0.0f, 25.0f, 0.0f});                     // state point 1
    floats(h, 0x8033CBA8, {0.0f, 12.0f, 0.0f});                     // state point 2
    half(h, 0x8033CBC2, 0x0100);
    h.rdram.write_f32(0x80337410, 0.25f);
    h.rdram.write_f32(0x80337414, 0.75f);
    // This is the sine of the second pitch answer below, 0x2000. It turns the fixed length of 100
    // into a rise of 50 over state point 1.
    h.rdram.write_f32(sines + 4 * (0x2000 >> 4), 0.5f);

    Fake<fn::func_8028A834> blend([](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t out = gpr(ctx, reg::a0);
        swc1(rdram, out, 5.0f);
        swc1(rdram, out + 4, 4.0f);
        swc1(rdram, out + 8, 6.0f);
    });
    // func_8037A69C's contract, with planted answers: distance 90, pitch 0x0800, yaw 0x0500.
    std::vector<float> measured_to; // the second point as each measure sees it
    Fake<fn::func_8037A69C> measure([&](uint8_t* rdram, velkor_context* ctx) {
        for (int k = 0; k < 3; ++k) {
            // Each measure appends three floats, so the first call fills elements 0 to 2 and the
            // second fills 3 to 5.
            measured_to.push_back(lwc1(rdram, gpr(ctx, reg::a1) + 4 * k));
        }
        swc1(rdram, gpr(ctx, reg::a2), 90.0f);
        sh(rdram, gpr(ctx, reg::a3), 0x0800);
        // The fifth argument is a pointer on the stack at sp + 16, through which the yaw is
        // returned.
        sh(rdram, lw(rdram, gpr(ctx, reg::sp) + 16), 0x0500);
    });
    int angle_calls = 0;
    Fake<fn::func_8028AA28> angle([&](uint8_t*, velkor_context* ctx) {
        // The two answers differ from each other and from the measured pitch of 0x0800, so each
        // later use shows which source it came from.
        set_gpr(ctx, reg::v0, ++angle_calls == 1 ? 0x0600 : 0x2000);
    });
    // func_8037A788 writes its destination: planted (d, pitch, yaw) as the point.
    Fake<fn::func_8037A788> place([](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t out = gpr(ctx, reg::a1);
        // Storing distance, pitch and yaw as x, y and z makes the arguments of a placement
        // readable from the point it produced.
        swc1(rdram, out, bits_to_f32(gpr(ctx, reg::a2)));
        swc1(rdram, out + 4, static_cast<float>(static_cast<int16_t>(gpr(ctx, reg::a3))));
        // The yaw is the fifth argument, a word at sp + 0x10. Its low half is at sp + 0x12 because
        // the memory is big-endian.
        swc1(rdram, out + 8, static_cast<float>(lh(rdram, gpr(ctx, reg::sp) + 0x12)));
    });
    std::vector<float> a_target;
    Fake<fn::func_80289610> ease([&](uint8_t* rdram, velkor_context* ctx) {
        for (int k = 0; k < 3; ++k) {
            a_target.push_back(lwc1(rdram, gpr(ctx, reg::a1) + 4 * k));
        }
    });
    Fake<fn::func_80378800> copy(copy_vector);
    // These two fakes do the real arithmetic because the second placement depends on the yaw and
    // distance they leave behind.
    Fake<fn::func_802894B4> turn(approach_s16);
    Fake<fn::func_802893F4> follow(approach_f32);
    h.args({pair});
    // Point B is the one part of the record that changes here. Point A is moved through
    // func_80289610, whose fake just records its arguments.
    h.call(func_80295BF0, {{pair + 0x10, 12}});

    const std::vector<uint32_t> order{fn::func_8028A834, fn::func_8037A69C, fn::func_8028AA28, fn::func_8037A788,
                                      fn::func_80289610, fn::func_80378800, fn::func_8037A69C, fn::func_802894B4,
                                      fn::func_802893F4, fn::func_8037A788, fn::func_8028AA28, fn::func_802893F4};
    EXPECT_EQ(callee_order(), order);
    EXPECT_EQ(blend.calls()[0].a[1], 0x8033CBA8u);
    EXPECT_EQ(blend.calls()[0].a[2], subject + 0x04);
    EXPECT_EQ(blend.calls()[0].a[3], bits(0.7f));
    EXPECT_EQ(measure.calls()[0].a[0], pair + 0x10);
    EXPECT_EQ(measure.calls()[1].a[0], 0x8033CB84u);
    // The pitches: point B to state point 2, then state point 2 to state point 1.
    ASSERT_EQ(angle.calls().size(), 2u);
    EXPECT_EQ(angle.calls()[0].a[0], pair + 0x10);
    EXPECT_EQ(angle.calls()[0].a[1], 0x8033CBA8u);
    EXPECT_EQ(angle.calls()[1].a[0], 0x8033CBA8u);
    EXPECT_EQ(angle.calls()[1].a[1], 0x8033CB84u);
    // The second measure sees L2 = point B copied, its y replaced by state point 1's.
    ASSERT_EQ(measured_to.size(), 6u);
    EXPECT_EQ(std::vector<float>(measured_to.begin() + 3, measured_to.end()), (std::vector<float>{40.0f, 25.0f, 60.0f}));
    // The first placement uses the measured distance and yaw but the pitch of func_8028AA28.
    EXPECT_EQ(place.calls()[0].a[0], pair + 0x10);
    EXPECT_EQ(place.calls()[0].a[2], bits(90.0f));
    EXPECT_EQ(place.calls()[0].a[3], 0x0600u);
    // L1.y = 4 + 0.25 * (12 - 4) = 6.
    EXPECT_EQ(a_target, (std::vector<float>{5.0f, 6.0f, 6.0f}));
    EXPECT_EQ(ease.calls()[0].a[0], pair + 0x04);
    EXPECT_EQ(ease.calls()[0].a[2], bits(0.2f));
    EXPECT_EQ(ease.calls()[0].a[3], bits(0.2f));
    EXPECT_EQ(ease.calls()[0].stack[0], bits(0.75f));
    EXPECT_EQ(copy.calls()[0].a[1], pair + 0x10);
    // Yaw 0x0500 toward 0x0100 by 16: d = 0x400 - 0x40 = 0x3C0; distance 90 + 0.05 * 90 = 94.5.
    EXPECT_EQ(turn.calls()[0].a[1], 0x0100u);
    EXPECT_EQ(turn.calls()[0].a[2], 16u);
    // The distance is eased toward 180 by a twentieth of the gap, so the planted 90 becomes 94.5
    // before the second placement uses it.
    EXPECT_EQ(follow.calls()[0].a[1], bits(180.0f));
    EXPECT_EQ(follow.calls()[0].a[2], bits(0.05f));
    EXPECT_EQ(place.calls()[1].a[0], 0x8033CB84u);
    EXPECT_EQ(place.calls()[1].a[2], bits(90.0f + 0.05f * (180.0f - 90.0f)));
    EXPECT_EQ(place.calls()[1].a[3], 0x0800u);
    // Second placement: L2 = (94.5, 0x800, 0x4C0); then y = 25 + 100 * sin(0x2000) = 75.
    EXPECT_EQ(follow.calls()[1].a[0], pair + 0x14);
    EXPECT_EQ(follow.calls()[1].a[1], bits(75.0f));
    // Point B takes its x and z straight from the second placement, 94.5 and 0x4C0 = 1216. Its y
    // does not take the placed 0x800 but eases from 8 toward 75: 8 + 0.05 * 67 = 11.35.
    EXPECT_EQ(h.rdram.f32(pair + 0x10), 90.0f + 0.05f * (180.0f - 90.0f));
    EXPECT_EQ(h.rdram.f32(pair + 0x14), 8.0f + 0.05f * (75.0f - 8.0f));
    EXPECT_EQ(h.rdram.f32(pair + 0x18), static_cast<float>(0x0100 + 0x03C0));
}

TEST(Group18_105, FixedOffsetsKeepPointBSixtyAboveTheFloor) {
    struct Case {
        uint32_t place;
        float floor;
        float b_y;         // after func_8028CBF0
        float b_y_after;
        // The y and z of the offset used for point A: -155 and 444 for place 1, both 0 for place
        // 36. Its x is 65 in either case.
        float near_y, near_z;
    };
    // No-floor marker at 0x80337658: -11000.
    const Case cases[] = {
        {1, 100.0f, 150.0f, 160.0f, -155.0f, 444.0f},   // raised to 60 above the floor
        {1, 100.0f, 170.0f, 170.0f, -155.0f, 444.0f},   // already higher: never lowered
        {36, -11000.0f, 5.0f, 5.0f, 0.0f, 0.0f},        // no floor; mode 36 flattens the near offset
        {36, NAN, 5.0f, 5.0f, 0.0f, 0.0f},              // not comparable: h + 60 is NaN, nothing stored
    };
    for (const Case& c : cases) {
        Harness h;
        plant_subject(h);
        h.rdram.write_words(0x8032DF3C, {c.place});
        h.rdram.write_f32(0x80337658, -11000.0f);
        Fake<fn::func_80378840> build(set_vector);
        Fake<fn::func_80378800> copy(copy_vector);
        // Junk values, so that the check on angles can tell whether the triple was set to (0,
        // 0x4000, 0) before the first placement read it.
        h.rdram.plant_table<uint16_t>(0x8033CA7C, {0x1111, 0x2222, 0x3333});
        std::vector<uint16_t> angles; // the triple as each placement reads it
        Fake<fn::func_8028CBF0> place([&](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t out = gpr(ctx, reg::a0);
            for (uint32_t k = 0; k < 3; ++k) {
                angles.push_back(lhu(rdram, gpr(ctx, reg::a3) + 2 * k));
            }
            swc1(rdram, out, 1.0f);
            swc1(rdram, out + 4, c.b_y);
            swc1(rdram, out + 8, 3.0f);
        });
        // The floor height comes back in float register 0.
        Fake<fn::func_80381900> floor([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.floor); });
        h.args({pair});
        h.call(func_802987B0, {{0x8033CA64, 12}, {0x8033CA7C, 6}, {0x8033CA88, 12}, {0x8033CAAC, 12}, {pair + 4, 24}});
        EXPECT_EQ(h.rdram.f32(0x8033CAAC), 258.0f);
        EXPECT_EQ(h.rdram.f32(0x8033CAB0), -352.0f);
        EXPECT_EQ(h.rdram.f32(0x8033CAB4), 1189.0f);
        EXPECT_EQ(h.rdram.f32(0x8033CA88), 65.0f);
        EXPECT_EQ(h.rdram.f32(0x8033CA8C), c.near_y);
        EXPECT_EQ(h.rdram.f32(0x8033CA90), c.near_z);
        EXPECT_EQ(h.rdram.f32(0x8033CA64), 100.0f);
        EXPECT_EQ(h.rdram.half(0x8033CA7C), 0u);
        EXPECT_EQ(h.rdram.half(0x8033CA7E), 0x4000u);
        EXPECT_EQ(h.rdram.half(0x8033CA80), 0u);
        ASSERT_EQ(place.calls().size(), 2u);
        // Both placements share the position and the angle triple. They differ in destination and
        // offset: the near offset at 0x8033CA88 gives point A and the far one at 0x8033CAAC gives
        // point B.
        EXPECT_EQ(place.calls()[0].a, (std::array<uint32_t, 4>{pair + 0x04, 0x8033CA64, 0x8033CA88, 0x8033CA7C}));
        EXPECT_EQ(place.calls()[1].a, (std::array<uint32_t, 4>{pair + 0x10, 0x8033CA64, 0x8033CAAC, 0x8033CA7C}));
        EXPECT_EQ(angles, (std::vector<uint16_t>{0, 0x4000, 0, 0, 0x4000, 0}));
        ASSERT_EQ(floor.calls().size(), 1u);
        EXPECT_EQ(floor.calls()[0].f12, 1.0f);
        // The floor is looked up from 10 above point B, at the height B has before any raise: 160
        // for the first row. B is then raised to floor + 60 if it lies lower.
        EXPECT_EQ(floor.calls()[0].f14, c.b_y + 10.0f);
        EXPECT_EQ(floor.calls()[0].a[2], bits(3.0f));
        EXPECT_EQ(h.rdram.f32(pair + 0x14), c.b_y_after) << c.floor << " " << c.b_y;
    }
}
