// Main-segment routines 0x80282C28-0x80297560.
#include "game_test_kit.h"
#include "gvda/records.h"

#include <cmath>

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::IndirectFake;

namespace {

// The word at subject_pointer holds the address of the subject, not the subject itself, so a test
// must write that word before it calls a routine that goes through it. The other three are places
// in game memory 0x1000 bytes apart, which leaves room for the fields a test plants in one without
// touching the next.
constexpr uint32_t subject_pointer = 0x8032DF60;
constexpr uint32_t subject = 0x80310000;
constexpr uint32_t record = 0x80311000;
constexpr uint32_t value = 0x80312000;

uint32_t bits(float f) { return f32_to_bits(f); }

// Plants the sine entry of `angle` and its cosine 1024 entries on.
void plant_angle(Harness& h, uint16_t angle, float s, float c) {
    // The low four bits of the angle are dropped, so sixteen neighbouring angles share one entry:
    // 0x4000 to 0x400F land on entry 1024, with the cosine at 2048. The cosine index does not
    // wrap, so angle 0xFFF0 puts its cosine at entry 5119, past the 4096 entries that sines can
    // use.
    h.rdram.write_f32(records::sine_table + 4 * (angle >> 4), s);
    h.rdram.write_f32(records::sine_table + 4 * ((angle >> 4) + 1024), c);
}

} // namespace

// The routine changes the float in place and returns in v0 whether there is still a way to go: 1
// while the value is short of the target, 0 once it is on it. From 20 toward 10 by 4 gives 16 and
// 1; from 12 the same step would reach 8, so the result is 10 and 0.
TEST(Group17_142, ApproachMovesByTheStepAndLandsOnTheTarget) {
    struct Case {
        float start, target, step;
        float result;
        uint32_t v0;
    };
    const Case cases[] = {
        {0.0f, 10.0f, -3.0f, 3.0f, 1},   // a negative step is used by its size
        {9.0f, 10.0f, -3.0f, 10.0f, 0},  // lands on the target, never past it
        {10.0f, 10.0f, 3.0f, 10.0f, 0},  // already there
        {7.0f, 10.0f, 3.0f, 10.0f, 0},   // exactly one step short
        {20.0f, 10.0f, 4.0f, 16.0f, 1},  // from above
        {12.0f, 10.0f, 4.0f, 10.0f, 0},  // from above, past the target
        {-5.0f, -8.0f, 0.5f, -5.5f, 1},
        {1.0f, 2.0f, 0.0f, 1.0f, 1},     // no step: stays
    };
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_f32(value, c.start);
        // Floats travel to the routine as raw bits in integer registers. The pair passed to call
        // is an address and a byte length, here the one float that the routine updates.
        h.sets({reg::v0}).args({value, bits(c.target), bits(c.step)}).call(func_802899CC, {{value, 4}});
        EXPECT_EQ(h.rdram.f32(value), c.result) << c.start << " -> " << c.target;
        EXPECT_EQ(h.v0(), c.v0) << c.start << " -> " << c.target;
    }
}

TEST(Group17_142, OffsetPositionTurnsTheOffsetByTheSubjectHeading) {
    struct Case {
        int16_t offset, yaw;
        float s, c;
    };
    // The angle is the u16 sum of the stack word's low half and the subject's heading.
    for (const Case& k : {Case{0x4000, 0, 1.0f, 0.0f}, Case{0x1230, -0x7000, 0.3f, 0.7f},
                          Case{-0x8000, -0x7000, -0.6f, 0.45f}}) {
        Harness h;
        // The sum is formed as int and then cut to 16 bits, so turns past a full circle wrap. The
        // third case gives -0x8000 - 0x7000 = -0xF000, which becomes 0x1000, and the second gives
        // 0x1230 - 0x7000, which becomes 0xA230.
        const uint16_t theta = static_cast<uint16_t>(k.offset + k.yaw);
        plant_angle(h, theta, k.s, k.c);
        h.rdram.write_words(subject_pointer, {subject});
        // Near 1.0e8 neighbouring floats are 8 apart, so the small products get rounded as they
        // are added. In the first case 1.0e8 + 7 becomes 1.0e8 + 8, while in z the 3 taken away is
        // lost. The expected values below must therefore keep the same order of operations as the
        // routine.
        h.rdram.write_f32(subject + 4, 1.0e8f);
        h.rdram.write_f32(subject + 8, 0.1f);
        h.rdram.write_f32(subject + 12, -1.0e8f);
        // Game memory is big-endian, so the high byte of the heading goes first: -0x7000 is
        // written as 0x90, 0x00.
        h.rdram.write(subject + 0x12, {static_cast<uint8_t>(k.yaw >> 8), static_cast<uint8_t>(k.yaw)});
        const float side = 3.0f, height = 1.0e-3f, forward = 7.0f;
        // Four arguments go in registers and the fifth on the stack. Its upper half is filled with
        // 0xBEEF to show that the routine uses just the low 16 bits.
        h.args({record, bits(side), bits(height), bits(forward)})
            .stack_args({0xBEEF0000u | static_cast<uint16_t>(k.offset)})
            .call(func_8028CB08, {{record + 0x10, 12}});
        EXPECT_EQ(h.rdram.f32(record + 0x10), 1.0e8f + k.s * forward + k.c * side);
        EXPECT_EQ(h.rdram.f32(record + 0x14), height + 0.1f);
        EXPECT_EQ(h.rdram.f32(record + 0x18), -1.0e8f + k.c * forward - k.s * side);
    }
    // The order of the sums shows: (x + s*forward) + c*side rounds twice, x + (s*forward + c*side) once.
    Harness h;
    // The heading is not written in this part, so the angle is the stack argument's 0x4000 as long
    // as unwritten memory reads as zero.
    plant_angle(h, 0x4000, 1.0f, 1.0f);
    h.rdram.write_words(subject_pointer, {subject});
    h.rdram.write_f32(subject + 4, 1.0f);
    h.rdram.write_f32(subject + 12, 1.0f);
    // 2^-24 is half the gap between 1.0 and the next float up, so adding it to 1.0 is a tie that
    // rounds back to 1.0, twice over in x. Summing the two products first would give 2^-23 and a
    // visible change. In z the addition is lost but the subtraction is not, because floats just
    // below 1.0 lie 2^-24 apart.
    const float tiny = std::ldexp(1.0f, -24);
    h.args({record, bits(tiny), bits(0.0f), bits(tiny)}).stack_args({0x4000}).call(func_8028CB08, {{record + 0x10, 12}});
    EXPECT_EQ(h.rdram.f32(record + 0x10), 1.0f);
    EXPECT_EQ(h.rdram.f32(record + 0x18), 1.0f - tiny);
}

TEST(Group17_142, VectorConversions) {
    Harness h;
    // The extremes show that the halves are read as signed: an unsigned read would turn -32768
    // into 32768.
    h.rdram.plant_table<int16_t>(record, {-32768, 1, 32767, 9}); // a fourth value that must not be read
    h.args({value, record}).call(func_80290938, {{value, 12}});
    EXPECT_EQ(h.rdram.f32(value), -32768.0f);
    EXPECT_EQ(h.rdram.f32(value + 4), 1.0f);
    EXPECT_EQ(h.rdram.f32(value + 8), 32767.0f);

    // Conversion cuts toward zero, so 1.9 gives 1 and -1.9 gives -1, stored as 0xFFFF. 70000.5
    // does not fit a half and is not clamped: 70000 is 0x11170, and 0x1170 is what remains.
    h.rdram.plant_table<float>(record, {1.9f, -1.9f, 70000.5f, 9.0f});
    h.args({value, record}).call(func_80290984, {{value, 6}});
    EXPECT_EQ(h.rdram.half(value), 1u);
    EXPECT_EQ(h.rdram.half(value + 2), 0xFFFFu);
    EXPECT_EQ(h.rdram.half(value + 4), static_cast<uint16_t>(70000)); // the low 16 bits
}

// In this calling convention the caller reserves a stack word for each of the four register
// arguments. These routines write a0 to the first of those words and leave the second at zero; the
// empty list passed to call names no other memory.
TEST(Group17_142, HomeSlotRoutinesStoreOnlyA0) {
    for (velkor_func_t* f : {func_80282C28, func_80290C08, func_80292400}) {
        Harness h;
        h.args({0x12345678}).call(f, {});
        EXPECT_EQ(h.rdram.word(gvda::testing::stack_top), 0x12345678u);
        EXPECT_EQ(h.rdram.word(gvda::testing::stack_top + 4), 0u);
    }
}

TEST(Group17_142, CameraModeWrappersKeepTheResultHalf) {
    struct Case {
        velkor_func_t* f;
        uint32_t mode;
    };
    for (const Case& c : {Case{func_8029040C, 3}, Case{func_80290440, 1}, Case{func_80290474, 2}}) {
        // The faked result has bits set above the low half, so the check on the stored half also
        // shows that the upper part is dropped and not clamped.
        Fake<fn::func_802903B8> mode([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0xFFFE8123); });
        Harness h;
        h.call(c.f, {{0x8033CA5E, 2}});
        // The count is asserted first because a fatal failure leaves the test before calls()[0]
        // could index an empty list.
        ASSERT_EQ(mode.calls().size(), 1u);
        EXPECT_EQ(mode.calls()[0].a[0], c.mode);
        EXPECT_EQ(h.rdram.half(0x8033CA5E), 0x8123u);
    }
}

TEST(Group17_142, ControllerFlagAndNewAngle) {
    constexpr uint32_t pad = 0x80313000;
    // Bit 8 alone, every bit except 8, and none: the middle value proves that no other button sets
    // the flag. With bit 8 down, 0x2000 is joined to the flags half and the bits already there
    // stay, so 0x0102 becomes 0x2102.
    for (uint16_t buttons : {0x0008, 0xFFF7, 0x0000}) {
        // The new angle is the callee's result cut to 16 bits, so 0x0001C0DE must be stored as
        // 0xC0DE.
        Fake<fn::func_80283578> angle([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x0001C0DE); });
        Harness h;
        h.rdram.write_words(0x8032D5E4, {pad});
        h.rdram.plant_table<uint16_t>(pad + 0x12, {buttons});
        h.rdram.plant_table<uint16_t>(0x8033C84A, {0x0102});
        h.args({record}).call(func_8028517C, {{0x8033C84A, 2}, {record + 0x3A, 2}});
        ASSERT_EQ(angle.calls().size(), 1u);
        EXPECT_EQ(angle.calls()[0].a[0], record);
        EXPECT_EQ(h.rdram.half(0x8033C84A), (buttons & 8) != 0 ? 0x2102u : 0x0102u);
        EXPECT_EQ(h.rdram.half(record + 0x3A), 0xC0DEu);
    }
}

// Starting from all ones shows exactly which flags go: 0xFFFF to 0xF3FF clears the two bits of
// 0x0C00 and keeps the other fourteen. The word at 0x8033C5D0 starts nonzero so that its clearing
// can be seen.
TEST(Group17_142, ClearsCameraFlagsAndTransition) {
    Harness h;
    h.rdram.plant_table<uint16_t>(0x8033C848, {0xFFFF});
    h.rdram.write_words(0x8033C5D0, {77});
    h.call(func_8028D41C, {{0x8033C848, 2}, {0x8033C5D0, 4}});
    EXPECT_EQ(h.rdram.half(0x8033C848), 0xF3FFu);
    EXPECT_EQ(h.rdram.word(0x8033C5D0), 0u);
}

TEST(Group17_142, RecordKindPicksTheTransition) {
    // The values on both sides of 17 are tried to show a test for equality and not for a range.
    for (uint8_t kind : {17, 16, 18}) {
        Fake<fn::func_80286088> ease;
        Fake<fn::func_8028D658> other;
        Harness h;
        h.rdram.write(record, {kind});
        h.args({record}).call(func_8028E334);
        ASSERT_EQ(ease.calls().size(), kind == 17 ? 1u : 0u);
        ASSERT_EQ(other.calls().size(), kind == 17 ? 0u : 1u);
        const Call& c = kind == 17 ? ease.calls()[0] : other.calls()[0];
        EXPECT_EQ(c.a[0], record);
        if (kind == 17) {
            EXPECT_EQ(c.a[1], 4u);
            EXPECT_EQ(c.a[2], 30u);
        }
    }
}

// Blocks and the loop body limit the life of the fakes and the harness, so one wrapper's recorded
// calls are not mixed with the next one's.
TEST(Group17_142, FixedArgumentWrappers) {
    {
        // A region routine: the view record the region walk hands it goes on to the fixed eye point's set-up.
        Fake<fn::func_8028D44C> f;
        Harness h;
        h.args({record}).call(func_8028EB88);
        ASSERT_EQ(f.calls().size(), 1u);
        EXPECT_EQ(f.calls()[0].a[0], record);
        EXPECT_EQ(f.calls()[0].a[1], 210u);
        EXPECT_EQ(f.calls()[0].a[2], 420u);
        EXPECT_EQ(f.calls()[0].a[3], 3109u);
    }
    {
        Fake<fn::func_8027F8B8> f;
        Harness h;
        h.call(func_80290A90);
        ASSERT_EQ(f.calls().size(), 1u);
        EXPECT_EQ(f.calls()[0].a[0], 2u);
    }
    {
        Fake<fn::func_802D8C88> f;
        Harness h;
        h.call(func_80297560);
        ASSERT_EQ(f.calls().size(), 1u);
        EXPECT_EQ(f.calls()[0].a[0], 20u);
    }
    {
        Fake<fn::func_80294AE8> f;
        Harness h;
        h.args({record}).call(func_80294D88);
        ASSERT_EQ(f.calls().size(), 1u);
        EXPECT_EQ(f.calls()[0].a[0], record);
    }
    for (auto [f, frames] : {std::pair<velkor_func_t*, uint32_t>{func_80293BF4, 15u}, std::pair<velkor_func_t*, uint32_t>{func_80296F70, 30u}}) {
        // The first callee clears a0, as a real one may. The wrapper must therefore keep record
        // somewhere that survives the call and load it again for the second.
        Fake<fn::func_802908E8> first([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::a0, 0); });
        Fake<fn::func_8028603C> second;
        Harness h;
        h.args({record}).call(f);
        // The shared log holds the calls of both fakes in the order they happened, which the
        // separate lists of the two fakes could not show.
        const auto& log = gvda::testing::call_log();
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0].callee, fn::func_802908E8);
        EXPECT_EQ(log[0].a[0], record);
        EXPECT_EQ(log[1].callee, fn::func_8028603C);
        EXPECT_EQ(log[1].a[0], record);
        EXPECT_EQ(log[1].a[1], frames);
    }
}

TEST(Group17_142, SchedulesTwoPiecesThenTurns) {
    // Clearing a1 during the call means that record reaches the second call only if the routine
    // loads it again.
    Fake<fn::func_8029A2F8> schedule([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::a1, 0); });
    Fake<fn::func_8029053C> turn;
    Harness h;
    h.args({record}).call(func_80290D90);
    ASSERT_EQ(schedule.calls().size(), 2u);
    EXPECT_EQ(schedule.calls()[0].a, (std::array<uint32_t, 4>{0x80290C44, record, 0, 0}));
    EXPECT_EQ(schedule.calls()[1].a, (std::array<uint32_t, 4>{0x80290C9C, record, 0, 0xFFFFFFFF}));
    // The stick's angle offsets of the view record, within a quarter turn's half either way.
    ASSERT_EQ(turn.calls().size(), 1u);
    // After record come two pairs of limits, -0x2000 to 0x2000 for each angle. 0xFFFFE000 is
    // -0x2000 as a 32-bit word, and the last limit is the fifth argument, so it is on the stack.
    EXPECT_EQ(turn.calls()[0].a, (std::array<uint32_t, 4>{record, 0xFFFFE000, 0x2000, 0xFFFFE000}));
    EXPECT_EQ(turn.calls()[0].stack[0], 0x2000u);
}

namespace {

// The subject at (1000, 200, -500) facing 0x4000 (sin 1, cos 0), with the sine table's entries for
// the angles 0 and 0x4000.
void subject_at_quarter_turn(Harness& h) {
    // The two angles share a table entry: the cosine of 0 and the sine of 0x4000 are both entry
    // 1024. The second call writes it again with the same 1.0, and the values given here have to
    // agree for that reason.
    plant_angle(h, 0x0000, 0.0f, 1.0f);
    plant_angle(h, 0x4000, 1.0f, 0.0f);
    h.rdram.write_words(subject_pointer, {subject});
    h.rdram.write_f32(subject + 4, 1000.0f);
    h.rdram.write_f32(subject + 8, 200.0f);
    h.rdram.write_f32(subject + 12, -500.0f);
    // The middle half lands at subject + 0x12, where the heading is read.
    h.rdram.plant_table<int16_t>(subject + 0x10, {0, 0x4000, 0});
}

} // namespace

// Run with the callees it has: the two pieces place the focus and the eye, and the stick's offsets
// (the stick at rest, the offsets left far out) come back within the limits +-0x2000.
TEST(Group17_142, SchedulesTwoPiecesThenTurnsWithItsCallees) {
    constexpr uint32_t stick = 0x80313000;
    struct Case {
        int16_t pitch, yaw, want_pitch, want_yaw;
    };
    // The first case starts outside both limits and is held at them. In the second, pitch 0x0100
    // is well inside, so the pull toward zero with the stick at rest is visible: 256 comes back as
    // 192, or 0x00C0.
    for (const Case& c : {Case{0x3000, -0x3000, 0x2000, -0x2000}, Case{0x0100, 0x3000, 0x00C0, 0x2000}}) {
        SCOPED_TRACE(c.pitch);
        // The scheduler reaches the pieces by their game addresses.
        IndirectFake fixed(0x80290C44, [](uint8_t* r, velkor_context* x) { func_80290C44(r, x); });
        IndirectFake below(0x80290C9C, [](uint8_t* r, velkor_context* x) { func_80290C9C(r, x); });
        Harness h;
        subject_at_quarter_turn(h);
        h.rdram.write_f32(0x803373C0, 0.5f); // the focus drop per unit of height, the test's
        h.rdram.write_words(0x8032D5E8, {stick});
        // Memory holds yaw first at 0x8033C594 and pitch after it at 0x8033C596, the reverse of
        // the order in Case.
        h.rdram.plant_table<int16_t>(0x8033C594, {c.yaw, c.pitch});
        // The 24 bytes from record + 4 are the focus and the eye, three floats each. The second
        // range runs to 0x8033C597 and so takes in both stick offsets.
        h.args({record}).call(func_80290D90, {{record + 4, 24}, {0x8033C588, 0x10}});
        EXPECT_EQ(h.rdram.f32(record + 0x04), 1000.0f); // the subject's place, 100 down (the cap)
        EXPECT_EQ(h.rdram.f32(record + 0x08), 100.0f);
        EXPECT_EQ(h.rdram.f32(record + 0x0C), -500.0f);
        EXPECT_EQ(h.rdram.f32(record + 0x10), 165.0f);
        EXPECT_EQ(h.rdram.f32(record + 0x14), 4725.0f);
        EXPECT_EQ(h.rdram.f32(record + 0x18), 324.0f);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x8033C596)), c.want_pitch);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x8033C594)), c.want_yaw);
    }
}

// The routine measures, limits the pitch, places with the limited pitch, and returns how many
// limits were applied. The upper limit comes first: with crossed limits 0x1000 is cut to 0x0800,
// and that is below 0x2000, so the lower limit replaces it too and the count is 2.
TEST(Group17_142, PitchLimitCountsAndReplaces) {
    struct Case {
        int16_t pitch, upper, lower;
        int16_t placed;
        uint32_t count;
    };
    const Case cases[] = {
        {0x3000, 0x3B00, -0x3B00, 0x3000, 0},
        {0x3B00, 0x3B00, -0x3B00, 0x3B00, 0},   // on the limit: kept
        {0x3B01, 0x3B00, -0x3B00, 0x3B00, 1},
        {-0x3B01, 0x3B00, -0x3B00, -0x3B00, 1},
        {-0x3B00, 0x3B00, -0x3B00, -0x3B00, 0},
        {0x1000, 0x0800, 0x2000, 0x2000, 2},    // crossed limits: both apply in order
    };
    for (const Case& c : cases) {
        const int16_t pitch = c.pitch;
        // The fake stands for a callee with three outputs by address: a float through a2, the
        // pitch half through a3 and another half through the fifth argument. The float and the
        // last half must reach the placing call unchanged, while the pitch goes through the
        // limits.
        Fake<fn::func_8037A69C> measure([pitch](uint8_t* rdram, velkor_context* ctx) {
            swc1(rdram, gpr(ctx, reg::a2), 1234.5f);
            sh(rdram, gpr(ctx, reg::a3), static_cast<uint16_t>(pitch));
            sh(rdram, stack_arg(rdram, ctx, 0), 0x9ABC);
            set_gpr(ctx, reg::a1, 0); // the callee may leave anything in a0-a3
            set_gpr(ctx, reg::a0, 0);
        });
        Fake<fn::func_8037A788> place;
        Harness h;
        h.sets({reg::v0})
            .args({record, value, static_cast<uint32_t>(c.upper), static_cast<uint32_t>(static_cast<int32_t>(c.lower))})
            .call(func_80289214);
        ASSERT_EQ(measure.calls().size(), 1u);
        EXPECT_EQ(measure.calls()[0].a[0], record);
        EXPECT_EQ(measure.calls()[0].a[1], value);
        ASSERT_EQ(place.calls().size(), 1u);
        const Call& p = place.calls()[0];
        EXPECT_EQ(p.a[0], record);
        EXPECT_EQ(p.a[1], value);
        EXPECT_EQ(p.a[2], bits(1234.5f));
        // Just the low half of the pitch and of the stack word is compared, so the upper bits of
        // either are left open.
        EXPECT_EQ(static_cast<int16_t>(p.a[3]), c.placed);
        EXPECT_EQ(static_cast<uint16_t>(p.stack[0]), 0x9ABCu);
        EXPECT_EQ(h.v0(), c.count) << c.pitch;
        // The four arguments stay in their home slots.
        EXPECT_EQ(h.rdram.word(gvda::testing::stack_top), record);
        EXPECT_EQ(h.rdram.word(gvda::testing::stack_top + 4), value);
    }
}

TEST(Group17_142, AnchorFromTheViewOffset) {
    // The vector is checked inside the fake because it lies in the caller's stack frame, and its
    // contents can be relied on only while that routine is still running. An address below
    // stack_top shows that a copy is passed and not 0x8032F1FC itself.
    Fake<fn::func_8028CBF0> place([](uint8_t* rdram, velkor_context* ctx) {
        // The offset vector is a copy of the three words at 0x8032F1FC.
        const uint32_t v = gpr(ctx, reg::a2);
        EXPECT_EQ(lw(rdram, v), 0x11111111u);
        EXPECT_EQ(lw(rdram, v + 4), 0x22222222u);
        EXPECT_EQ(lw(rdram, v + 8), 0x33333333u);
        EXPECT_LT(v, gvda::testing::stack_top);
    });
    Fake<fn::func_80378800> copy;
    Harness h;
    h.rdram.write_words(0x8032F1FC, {0x11111111, 0x22222222, 0x33333333});
    h.rdram.write_words(subject_pointer, {subject});
    h.args({record}).call(func_80294E24);
    ASSERT_EQ(place.calls().size(), 1u);
    EXPECT_EQ(place.calls()[0].a[0], 0x8033CAD0u);
    EXPECT_EQ(place.calls()[0].a[1], subject + 4);
    EXPECT_EQ(place.calls()[0].a[3], subject + 16);
    ASSERT_EQ(copy.calls().size(), 1u);
    EXPECT_EQ(copy.calls()[0].a[0], 0x8033CA64u);
    EXPECT_EQ(copy.calls()[0].a[1], record + 4);
}

TEST(Group17_142, OrbitUsesTheSecondDistance) {
    int n = 0;
    Fake<fn::func_8028AC28> distance([&n](uint8_t*, velkor_context* ctx) {
        // The first call returns 5.0 and the second 0.25. The orbit receives 200.25, which is 200
        // plus the second result, so the first has no part in it. These values add without
        // rounding, which lets the bits be compared exactly.
        set_f32(ctx, 0, n++ == 0 ? 5.0f : 0.25f);
        set_gpr(ctx, reg::a1, 0x00BADBAD); // the argument registers are not kept across a call
    });
    Fake<fn::func_80294428> orbit;
    Harness h;
    h.rdram.write_words(subject_pointer, {subject});
    h.args({record}).call(func_802959CC);
    ASSERT_EQ(distance.calls().size(), 2u);
    EXPECT_EQ(distance.calls()[0].a[0], 0x8033CAD0u);
    EXPECT_EQ(distance.calls()[0].a[1], subject + 4);
    EXPECT_EQ(distance.calls()[1].a[0], 0x8033CBA8u);
    EXPECT_EQ(distance.calls()[1].a[1], subject + 4);
    ASSERT_EQ(orbit.calls().size(), 1u);
    EXPECT_EQ(orbit.calls()[0].a, (std::array<uint32_t, 4>{record, bits(200.25f), 4096, 768}));
    EXPECT_EQ(orbit.calls()[0].stack[0], 0u);
}

// The eye (+0x10) 100 up and 190 along the subject's heading's frame, the focus (+0x04) 70 up and
// -20 along it, both from the subject's position by the angles (0, heading, 0).
TEST(Group17_142, TwoOffsetsFromTheSubjectHeading) {
    Fake<fn::func_8037897C> set;
    Fake<fn::func_8028CD94> offset;
    Harness h;
    h.rdram.write_words(subject_pointer, {subject});
    h.rdram.plant_table<int16_t>(subject + 0x12, {-0x1234});
    h.args({record}).call(func_802960B0);
    ASSERT_EQ(set.calls().size(), 1u);
    // The address of the local angles is not fixed, so it is taken from the first call. The test
    // then asks that it lie below stack_top and that both offset calls receive the same one.
    const uint32_t local = set.calls()[0].a[0];
    EXPECT_LT(local, gvda::testing::stack_top);
    EXPECT_EQ(set.calls()[0].a[1], 0u);
    EXPECT_EQ(set.calls()[0].a[2], static_cast<uint32_t>(-0x1234)); // the halfword widened signed
    EXPECT_EQ(set.calls()[0].a[3], 0u);
    ASSERT_EQ(offset.calls().size(), 2u);
    EXPECT_EQ(offset.calls()[0].a, (std::array<uint32_t, 4>{record + 0x10, subject + 4, local, bits(0.0f)}));
    // The offset is three floats, but only its first fits in a3 and the other two go on the stack.
    // The eye's offset is thus (0, 100, 190) and the focus's (0, 70, -20).
    EXPECT_EQ(offset.calls()[0].stack_words<2>(), (std::array<uint32_t, 2>{bits(100.0f), bits(190.0f)}));
    EXPECT_EQ(offset.calls()[1].a, (std::array<uint32_t, 4>{record + 0x04, subject + 4, local, bits(0.0f)}));
    EXPECT_EQ(offset.calls()[1].stack_words<2>(), (std::array<uint32_t, 2>{bits(70.0f), bits(-20.0f)}));
}

// Run with the callees it has: the eye and the focus where the transform puts them.
TEST(Group17_142, TwoOffsetsFromTheSubjectHeadingWithItsCallees) {
    Harness h;
    subject_at_quarter_turn(h);
    h.args({record}).call(func_802960B0, {{record + 4, 24}});
    // With sine 1 and cosine 0 the distance along the heading falls wholly on x and with its sign
    // turned: 190 takes the eye to 810 and -20 takes the focus to 1020. Height is simply added,
    // 200 + 100 and 200 + 70, and z stays at -500 because the planted cosine is exactly zero.
    EXPECT_EQ(h.rdram.f32(record + 0x10), 1000.0f - 190.0f);
    EXPECT_EQ(h.rdram.f32(record + 0x14), 300.0f);
    EXPECT_EQ(h.rdram.f32(record + 0x18), -500.0f);
    EXPECT_EQ(h.rdram.f32(record + 0x04), 1000.0f + 20.0f);
    EXPECT_EQ(h.rdram.f32(record + 0x08), 270.0f);
    EXPECT_EQ(h.rdram.f32(record + 0x0C), -500.0f);
}
