// Action-record routines.
#include "game_test_kit.h"

#include <array>
#include <cstring>
#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t rec = 0x80200000;
constexpr uint32_t surface = 0x80200400;
constexpr uint32_t sines = 0x80386000;
constexpr uint32_t touch = 0x8033B270;

// A table index is the unsigned 16-bit angle shifted right by 4, and the cosine is read 1024
// entries, a quarter turn, further on. Angle 0x2000 therefore uses entry 0x200 for the sine and
// 0x600 for the cosine.
void sine_at(Harness& h, uint32_t index, float value) { h.rdram.write_f32(sines + 4 * index, value); }

// The float approach routine's contract: step toward the target, clamped to it.
void approach(uint8_t*, velkor_context* ctx) {
    const float cur = get_f32(ctx, 12);
    const float target = get_f32(ctx, 14);
    uint32_t up_bits = gpr(ctx, reg::a2), down_bits = gpr(ctx, reg::a3);
    float up, down;
    // The two steps arrive in integer registers as raw float bits. Copying the bytes keeps the
    // value, while a cast would turn 0x3EB33333 into a number near a billion instead of 0.35.
    std::memcpy(&up, &up_bits, 4);
    std::memcpy(&down, &down_bits, 4);
    float r;
    if (cur < target) {
        r = cur + up;
        if (target < r) r = target;
    } else {
        // Equal values also take this branch: the step goes below the target and the next line
        // puts it back. A speed of 0.2 moving toward 0 by 0.35 would reach -0.15 and is held at 0.
        r = cur - down;
        if (target > r) r = target;
    }
    set_f32(ctx, 0, r);
}

// Gives the callee ids of all logged calls in call order, so one comparison checks which routines
// ran, how often and in what sequence.
std::vector<uint32_t> callees() {
    std::vector<uint32_t> ids;
    for (const auto& c : call_log()) ids.push_back(static_cast<uint32_t>(c.callee));
    return ids;
}

} // namespace

TEST(Group18_104, TestWrapperMarksTheTouchByteOnlyForAZeroResultWithBit2Clear) {
    struct Case {
        uint32_t result;
        uint32_t word190;
        uint8_t touch_after;
        uint32_t v0;
    };
    // The mask tested is 0x2: 0xFFFFFFFD has every other bit set and still lets the byte be
    // marked. Results 5 and 0x80000000 both return 1, so any nonzero result is turned into 1,
    // whatever its sign, and leaves the touch byte alone.
    const Case cases[] = {{0, 0, 1, 0}, {0, 0x2, 0, 0}, {0, 0xFFFFFFFD, 1, 0}, {5, 0, 0, 1}, {0x80000000, 0, 0, 1}};
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_words(0x80201000 + 0x190, {c.word190});
        Fake<fn::func_8024D998> test([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.result); });
        h.args({0x80200100, 0x80200200, 0x80201000}).sets({reg::v0});
        h.call(func_8024F170, {{touch, 1}});
        ASSERT_EQ(test.calls().size(), 1u);
        EXPECT_EQ(test.calls()[0].a[0], 0x80200100u);
        // The wrapper's third argument becomes the second one of the test routine; its own second
        // argument is dropped.
        EXPECT_EQ(test.calls()[0].a[1], 0x80201000u);
        EXPECT_EQ(h.rdram.byte(touch), c.touch_after) << c.result << " " << c.word190;
        EXPECT_EQ(h.v0(), c.v0);
    }
}

// Called from the interaction table with (record, kind, object): the test routine, which reads its
// second argument as the object touched, gets the object and not the kind (a bit such as
// 0x40000000, whose +0x190 lies outside RDRAM).
TEST(Group18_104, TestWrapperHandsTheTouchedObjectToTheTestRoutine) {
    Harness h;
    constexpr uint32_t record = 0x80200100, object = 0x80201000, kind = 0x40000000;
    Fake<fn::func_8024D998> test([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); });
    h.rdram.write_words(object + 0x190, {0x2});
    h.args({record, kind, object}).sets({reg::v0});
    h.call(func_8024F170, {{touch, 1}});
    ASSERT_EQ(test.calls().size(), 1u);
    EXPECT_EQ(test.calls()[0].a[0], record);
    EXPECT_EQ(test.calls()[0].a[1], object);
}

TEST(Group18_104, SteeringStepDecaysSteersLimitsAndSetsTheVelocity) {
    struct Case {
        // Planted big-endian at record + 0x02. Bit 0 turns steering on: 0xFFFE sets all the others
        // and must not steer, and the first row has a full magnitude and an angle difference that
        // must be ignored because the bit is clear.
        uint32_t action;
        uint16_t bits;
        // The speed first decays by 0.35 toward 0. With steering on it then gains k * cos(d) *
        // 1.5, where k is magnitude / 32 and d is the intended yaw minus the yaw. Last, a speed
        // over the upper limit loses 1 and one under -16 gains 2, so -20 becomes -19.65 and then
        // -17.65: one step back, not a clamp.
        float speed;
        int16_t yaw;
        int16_t intended_yaw;
        float magnitude;
        // The expected values are written in the routine's own order of operations because they
        // are compared exactly. The row starting at 0.2 also fixes the sequence: decay stops at 0
        // and steering then gives 0.375, while steering first would give 0.575 - 0.35 = 0.225.
        float speed_after;
        // Steering turns the yaw by k * sin(d) * 512. With k = 1 and a planted sine of 0.5 that is
        // 256, so 0x1000 becomes 0x1100.
        int16_t yaw_after;
        float sin_after;
        float cos_after;
    };
    // Planted entries: sin[0] = 0, cos[0] = 1; d = 0x2000: sin 0.5, cos 0.25; yaw 0x1100: sin 0.75, cos -0.5.
    const Case cases[] = {
        {0x0C400201, 0x0000, 40.0f, 0, 0x3000, 32.0f, (40.0f - 0.35f) - 1.0f, 0, 0.0f, 1.0f},
        {0x03000888, 0x0000, 40.0f, 0, 0, 0.0f, 40.0f - 0.35f, 0, 0.0f, 1.0f},
        {0x0C400201, 0xFFFE, -20.0f, 0, 0, 0.0f, (-20.0f + 0.35f) + 2.0f, 0, 0.0f, 1.0f},
        {0x0C400201, 0x0001, 10.0f, 0x1000, 0x3000, 32.0f, (10.0f - 0.35f) + 1.0f * 0.25f * 1.5f, 0x1100, 0.75f,
         -0.5f},
        {0x0C400201, 0x0001, 0.2f, 0x1000, 0x3000, 32.0f, 0.0f + 1.0f * 0.25f * 1.5f, 0x1100, 0.75f, -0.5f},
        // d = 0x3000 (sin 0.5, cos 0x3F06496D), k = 7 / 32: (k * cos) * 1.5 rounds to the sum 0x411D2767,
        // k * (cos * 1.5) to 0x411D2768; the yaw turns by 56 to 0x838 (sin 0.75, cos -0.5).
        {0x0C400201, 0x0001, 10.0f, 0x0800, 0x3800, 7.0f, bits_to_f32(0x411D2767), 0x0838, 0.75f, -0.5f},
        // 48.35f and -16.35f approach to exactly 48.0 and -16.0: at the limits, not past them.
        {0x03000888, 0x0000, bits_to_f32(0x42416666), 0, 0, 0.0f, 48.0f, 0, 0.0f, 1.0f},
        {0x0C400201, 0xFFFE, bits_to_f32(0xC182CCCD), 0, 0, 0.0f, -16.0f, 0, 0.0f, 1.0f},
        // k = 113 / 512, d = 0x2000: the yaw -4096 turns by 56.5 to -4039.5, cut toward zero to -4039 (0xF039).
        {0x0C400201, 0x0001, 10.0f, -4096, 0x1000, 7.0625f, (10.0f - 0.35f) + 0.220703125f * 0.25f * 1.5f, -4039,
         -0.25f, 0.125f},
    };
    for (const Case& c : cases) {
        Harness h;
        sine_at(h, 0, 0.0f);
        sine_at(h, 1024, 1.0f);
        // Entries 0x200 and 0x300 serve the angle difference d, while 0x110, 0x83 and 0xF03 serve
        // the yaw after the turn. Most pairs are not true sines and cosines, so a value taken from
        // the wrong angle shows in the result.
        sine_at(h, 0x200, 0.5f);
        sine_at(h, 0x200 + 1024, 0.25f);
        sine_at(h, 0x110, 0.75f);
        sine_at(h, 0x110 + 1024, -0.5f);
        sine_at(h, 0x300, 0.5f);
        sine_at(h, 0x300 + 1024, bits_to_f32(0x3F06496D));
        sine_at(h, 0x83, 0.75f);
        sine_at(h, 0x83 + 1024, -0.5f);
        sine_at(h, 0xF03, -0.25f);
        sine_at(h, 0xF03 + 1024, 0.125f);
        h.rdram.write(rec + 0x02, {static_cast<uint8_t>(c.bits >> 8), static_cast<uint8_t>(c.bits)});
        // The action word selects the upper limit: 39.65 is over it for 0x0C400201 and loses 1,
        // but is under the limit of 48 for 0x03000888 and stays.
        h.rdram.write_words(rec + 0x0C, {c.action});
        h.rdram.write_f32(rec + 0x20, c.magnitude);
        h.rdram.write(rec + 0x24, {static_cast<uint8_t>(static_cast<uint16_t>(c.intended_yaw) >> 8),
                                   static_cast<uint8_t>(c.intended_yaw)});
        h.rdram.write(rec + 0x2E,
                      {static_cast<uint8_t>(static_cast<uint16_t>(c.yaw) >> 8), static_cast<uint8_t>(c.yaw)});
        h.rdram.write_f32(rec + 0x54, c.speed);
        Fake<fn::func_8026A62C> gate([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); });
        Fake<fn::func_8037A8B4> toward(approach);
        h.args({rec});
        h.call(func_8026A818, {{rec + 0x2E, 2}, {rec + 0x48, 0x18}});
        // The approach routine runs once, for the decay toward 0 alone. The corrections at the
        // limits are not made through it.
        ASSERT_EQ(toward.calls().size(), 1u);
        EXPECT_EQ(toward.calls()[0].f12, c.speed);
        EXPECT_EQ(toward.calls()[0].f14, 0.0f);
        EXPECT_EQ(toward.calls()[0].a[2], 0x3EB33333u); // 0.35f
        EXPECT_EQ(toward.calls()[0].a[3], 0x3EB33333u);
        EXPECT_EQ(h.rdram.f32(rec + 0x54), c.speed_after) << c.speed;
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(rec + 0x2E)), c.yaw_after);
        // Both velocity pairs are computed from the final speed and the turned yaw. Using the yaw
        // from before the turn would read a different table entry in the steering rows and fail
        // here.
        EXPECT_EQ(h.rdram.f32(rec + 0x58), c.speed_after * c.sin_after);
        EXPECT_EQ(h.rdram.f32(rec + 0x48), c.speed_after * c.sin_after);
        EXPECT_EQ(h.rdram.f32(rec + 0x5C), c.speed_after * c.cos_after);
        EXPECT_EQ(h.rdram.f32(rec + 0x50), c.speed_after * c.cos_after);
    }
}

TEST(Group18_104, SteeringStepStopsWhenTheFirstTestSaysSo) {
    Harness h;
    h.rdram.write_f32(rec + 0x54, 40.0f);
    // A nonzero answer from this first test ends the step before the decay, so the speed stays at
    // 40 and the approach routine is not reached.
    Fake<fn::func_8026A62C> gate([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); });
    Fake<fn::func_8037A8B4> toward(approach);
    h.args({rec});
    h.call(func_8026A818);
    ASSERT_EQ(gate.calls().size(), 1u);
    EXPECT_EQ(gate.calls()[0].a[0], rec);
    EXPECT_TRUE(toward.calls().empty());
    EXPECT_EQ(h.rdram.f32(rec + 0x54), 40.0f);
}

TEST(Group18_104, PrintsPitchSpeedAndActionNumberOnlyWhenAsked) {
    struct Case {
        uint8_t show;
        uint32_t angle;
        float speed;
        // The angle becomes degrees as angle * 180 / 32768, cut toward zero: 0x2000 gives 8192 *
        // 180 / 32768 = 45. The negative row tells this apart from rounding down, which would
        // print -30 and -4 instead of -29 and -3.
        int32_t degrees;
        int32_t speed_shown;
    };
    const Case cases[] = {
        {0, 0x2000, 12.9f, 0, 0},
        {1, 0x2000, 12.9f, 45, 12},
        {2, 0xFFFFEAAB, -3.7f, -29, -3}, // -0x1555 * 180 / 32768 = -29.99
    };
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write(0x8032D598, {c.show});
        // The printed action number is the low nine bits of this word: 0x0C4003F7 & 0x1FF = 0x1F7.
        // Bit 9 is set here to show that it is masked off.
        h.rdram.write_words(rec + 0x0C, {0x0C4003F7});
        h.rdram.write_words(rec + 0x68, {surface});
        h.rdram.write_f32(rec + 0x54, c.speed);
        // The values at +0x1C and +0x24 are combined as sqrt(3 * 3 + 4 * 4) = 5, which is the
        // second operand of the arctangent; the one at +0x20 is passed as it is.
        h.rdram.write_f32(surface + 0x1C, 3.0f);
        h.rdram.write_f32(surface + 0x20, 0.5f);
        h.rdram.write_f32(surface + 0x24, 4.0f);
        Fake<fn::func_8037A9A8> atan([&](uint8_t*, velkor_context* ctx) {
            // The 16-bit result is sign-extended into the register, so 0xEAAB reaches the routine
            // as -5461 and not as 60075.
            set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(c.angle))));
        });
        Fake<fn::func_802D62D8> print;
        h.args({rec});
        h.call(func_80253720);
        if (c.show == 0) {
            EXPECT_TRUE(atan.calls().empty());
            EXPECT_TRUE(print.calls().empty());
            // With the show byte at 0 not even the angle is computed, and the checks below would
            // index empty call lists.
            continue;
        }
        ASSERT_EQ(atan.calls().size(), 1u);
        EXPECT_EQ(atan.calls()[0].f12, 0.5f);
        EXPECT_EQ(atan.calls()[0].f14, 5.0f);
        ASSERT_EQ(print.calls().size(), 3u);
        const std::array<uint32_t, 4> expected[] = {
            {210, 88, 0x80336420, static_cast<uint32_t>(c.degrees)},
            {210, 72, 0x80336428, static_cast<uint32_t>(c.speed_shown)},
            {210, 56, 0x80336430, 0x1F7},
        };
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(print.calls()[i].a, expected[i]) << "print " << i;
        }
    }
}

TEST(Group18_104, ChoiceWritesTheSlotAndTurnsRoundUnlessItIs2) {
    struct Case {
        uint32_t gate;
        int16_t choice;
        // Zero leads to action 0x0C400201 with argument 0. A nonzero result is handed on as the
        // argument of action 0x20001305, after one extra call to func_803220B4.
        uint32_t next; // func_802572B0's result
        std::vector<uint32_t> calls;
        // Turning round adds 0x8000, half of the 16-bit circle: 0x1234 becomes 0x9234, which is
        // negative as an int16_t.
        int16_t yaw_after;
        uint32_t action;
        uint32_t argument;
    };
    // A gate of 0 or a choice of 0 ends the routine after the gate call. Choices 1 and 2 write the
    // slot and 3 does not; choice 2 then leaves without turning, while 1 and 3 turn and start an
    // action.
    const Case cases[] = {
        {0, 1, 0, {fn::func_8025097C}, 0x1234, 0, 0},
        {1, 0, 0, {fn::func_8025097C}, 0x1234, 0, 0},
        {1, 2, 0, {fn::func_8025097C, fn::func_80279840, fn::func_802497B8}, 0x1234, 0, 0},
        {1, 1, 0,
         {fn::func_8025097C, fn::func_80279840, fn::func_802A4728, fn::func_802572B0, fn::func_80252CF4},
         static_cast<int16_t>(0x9234), 0x0C400201, 0},
        {1, 1, 0x77,
         {fn::func_8025097C, fn::func_80279840, fn::func_802A4728, fn::func_802572B0, fn::func_803220B4,
          fn::func_80252CF4},
         static_cast<int16_t>(0x9234), 0x20001305, 0x77},
        {1, 3, 0, {fn::func_8025097C, fn::func_802A4728, fn::func_802572B0, fn::func_80252CF4},
         static_cast<int16_t>(0x9234), 0x0C400201, 0},
    };
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write(0x8033BAD0, {static_cast<uint8_t>(c.choice >> 8), static_cast<uint8_t>(c.choice)});
        // This halfword counts from 1 while the slot routine counts from 0, so the planted 3 must
        // arrive there as 2.
        h.rdram.write(0x8032DDF4, {0x00, 0x03});
        h.rdram.write(rec + 0x2E, {0x12, 0x34});
        // The whole log is compared below, so it has to start empty for each case.
        call_log().clear();
        Fake<fn::func_8025097C> gate([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.gate); });
        Fake<fn::func_80279840> slot;
        Fake<fn::func_802497B8> leave;
        Fake<fn::func_802A4728> clear([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); });
        Fake<fn::func_802572B0> pick([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.next); });
        Fake<fn::func_803220B4> before;
        Fake<fn::func_80252CF4> act([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); });
        h.args({rec});
        h.call(func_8025733C, {{rec + 0x2E, 2}});
        EXPECT_EQ(callees(), c.calls) << c.gate << " " << c.choice << " " << c.next;
        EXPECT_EQ(gate.calls()[0].a[0], rec);
        // Not every row reaches this routine. The exact call list above already proves whether it
        // ran, so the guard just avoids indexing an empty list.
        if (!slot.calls().empty()) {
            EXPECT_EQ(slot.calls()[0].a[0], 2u);
        }
        if (!leave.calls().empty()) {
            // This is -2 as a 32-bit word.
            EXPECT_EQ(leave.calls()[0].a[0], 0xFFFFFFFEu);
            EXPECT_EQ(leave.calls()[0].a[1], 0u);
        }
        if (!pick.calls().empty()) {
            EXPECT_EQ(pick.calls()[0].a[0], rec);
        }
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(rec + 0x2E)), c.yaw_after);
        if (!act.calls().empty()) {
            EXPECT_EQ(act.calls()[0].a[0], rec);
            EXPECT_EQ(act.calls()[0].a[1], c.action);
            EXPECT_EQ(act.calls()[0].a[2], c.argument);
        }
    }
}

TEST(Group18_104, NodeCallbackCopiesTheAngleTripleAndResetsItForOtherWords) {
    struct Case {
        uint32_t reason;
        uint32_t word;
        bool reset;
    };
    // Four exact words keep the entry's triple. 0x00840453 lies between two of them and still
    // resets, so neither a range nor a mask would do. The last two rows show that reasons other
    // than 1 do nothing, even with a word that would reset.
    const Case cases[] = {
        {1, 0x00840452, false}, {1, 0x00840454, false}, {1, 0x04000440, false},
        {1, 0x20810446, false}, {1, 0x00840453, true},  {0, 0x00840453, false},
        {2, 0x00000000, false},
    };
    for (const Case& c : cases) {
        Harness h;
        const uint32_t node = 0x80200800;
        const uint32_t target = 0x80200900;
        // Entries are 40 bytes long and the index comes from node + 0x18, so index 3 is 120 bytes
        // into the table.
        const uint32_t entry = 0x8033B3B0 + 40 * 3;
        h.rdram.write_words(node + 0x08, {target});
        h.rdram.write_words(node + 0x18, {3});
        h.rdram.write_words(entry, {c.word});
        h.rdram.write(entry + 0x0C, {0x11, 0x11, 0x22, 0x22, 0x33, 0x33});
        h.rdram.write(0x80385FDC, {0xA0, 0x01, 0xB0, 0x02, 0xC0, 0x03});
        h.rdram.write(target + 0x18, {0, 0, 0, 0, 0, 0});
        Fake<fn::func_8037893C> copy([](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t dst = gpr(ctx, reg::a0), src = gpr(ctx, reg::a1);
            for (int i = 0; i < 3; ++i) sh(rdram, dst + 2 * i, lhu(rdram, src + 2 * i));
            // Leaves a nonzero value in v0, so the callback has to set its own result of 0 after
            // the copy instead of passing this one through.
            set_gpr(ctx, reg::v0, gpr(ctx, reg::sp));
        });
        h.args({c.reason, node, 0x1234}).sets({reg::v0});
        h.call(func_80277294, {{entry + 0x0C, 6}, {target + 0x18, 6}});
        EXPECT_EQ(h.v0(), 0u);
        if (c.reason != 1) {
            EXPECT_TRUE(copy.calls().empty());
            EXPECT_EQ(h.rdram.half(target + 0x18), 0u);
            continue;
        }
        ASSERT_EQ(copy.calls().size(), c.reset ? 1u : 0u) << std::hex << c.word;
        if (c.reset) {
            EXPECT_EQ(copy.calls()[0].a[0], entry + 12);
            EXPECT_EQ(copy.calls()[0].a[1], 0x80385FDCu);
        }
        // The target receives the triple rotated: y, z, x at +0x18, +0x1A and +0x1C. On a reset
        // the entry is overwritten before it is read, so the target shows the default values in
        // the same call, beginning with 0xB002.
        const uint16_t x = c.reset ? 0xA001 : 0x1111, y = c.reset ? 0xB002 : 0x2222, z = c.reset ? 0xC003 : 0x3333;
        EXPECT_EQ(h.rdram.half(target + 0x18), y);
        EXPECT_EQ(h.rdram.half(target + 0x1A), z);
        EXPECT_EQ(h.rdram.half(target + 0x1C), x);
    }
}
