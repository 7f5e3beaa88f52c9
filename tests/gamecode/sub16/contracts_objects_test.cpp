// What the other subsystems' callers expect of the object utilities and the segmented
// address routine.
#include "sub16_support.h"

#include <array>
#include <cmath>
#include <vector>

using namespace gvda;
using namespace sub16;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

// Holds the address of the current object, for the routines that are not given one.
constexpr uint32_t current_pointer = 0x80361160;
// Slots 5 and 9 of the object array, 0x260 bytes apiece: 0x8033E068 and 0x8033E9E8.
constexpr uint32_t cur = 0x8033D488 + 5 * 0x260;
constexpr uint32_t other = 0x8033D488 + 9 * 0x260;

// For routines that look the object up through current_pointer. Tests whose routine receives its
// objects as arguments use the plain Harness.
struct Current : Harness {
    Current() { rdram.write_words(current_pointer, {cur}); }
};

} // namespace

// The top byte picks the table entry and the low 24 bits are added to its base: 0x07001234 with
// base 0x00200000 gives 0x00201234, then 0x80201234. The third row has a base with the top bit
// already set, so that bit must be set and not added, or the sum would wrap to 0x010FFFFF.
TEST(Contracts16, SegmentedAddressThroughTheSegmentTable) {
    struct Row {
        uint32_t segmented, base, direct;
    };
    for (const Row& row : {Row{0x07001234, 0x00200000, 0x80201234}, Row{0x10000000, 0x00380000, 0x80380000},
                           Row{0x0EFFFFFF, 0x80100000, 0x810FFFFF}, Row{0x00000010, 0x00000000, 0x80000010}}) {
        Harness h;
        h.rdram.write_words(0x8033B400 + 4 * (row.segmented >> 24), {row.base});
        h.args({row.segmented}).sets({reg::v0}).call(func_80277F50);
        EXPECT_EQ(h.v0(), row.direct) << std::hex << row.segmented;
    }
}

TEST(Contracts16, DistanceBetweenTwoObjects) {
    // The fake returns a real square root of f12, so the routine must hand it the sum of squares:
    // 4 + 9 + 36 = 49.
    Fake<fn::func_80323A50> root([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::sqrt(get_f32(ctx, 12))); });
    Harness h;
    h.rdram.plant_table<float>(cur + 0xA0, {1.0f, 2.0f, 3.0f});
    h.rdram.plant_table<float>(other + 0xA0, {3.0f, 5.0f, 9.0f}); // (2, 3, 6): 7
    h.args({cur, other}).sets_float({0}).call(func_8029E2F8);
    EXPECT_EQ(h.f0(), 7.0f);
}

// The step is positive in both directions and the target is never passed: from 9 towards 10 a full
// step would give 12, so the result is 10. In the last row the distance equals the step and the
// target is met exactly.
TEST(Contracts16, ValueMovesTowardTheTargetByAtMostTheStep) {
    struct Row {
        float value, target, step, result;
    };
    for (const Row& row : {Row{0.0f, 10.0f, 3.0f, 3.0f}, Row{0.0f, -10.0f, 3.0f, -3.0f}, Row{9.0f, 10.0f, 3.0f, 10.0f},
                           Row{-9.0f, -10.0f, 3.0f, -10.0f}, Row{5.0f, 8.0f, 3.0f, 8.0f}}) {
        Harness h;
        // Value and target travel in f12 and f14. The step is the third argument and travels as
        // raw bits in a2, so a0 and a1 are mere fillers.
        h.float_args(row.value, row.target).args({0, 0, f32_to_bits(row.step)}).sets_float({0}).call(func_8029E494);
        EXPECT_EQ(h.f0(), row.result) << row.value << " " << row.target;
    }
}

// The integers are signed: 0xFFFFFF9C is -100 and must become -100.0. An unsigned conversion would
// give a huge positive offset.
TEST(Contracts16, OffsetFromThreeIntegers) {
    Harness h;
    h.args({cur, 0xFFFFFF9C, 50, 7}).call(func_8029E8BC, {{cur + 0x138, 12}});
    EXPECT_EQ(h.rdram.f32(cur + 0x138), -100.0f);
    EXPECT_EQ(h.rdram.f32(cur + 0x13C), 50.0f);
    EXPECT_EQ(h.rdram.f32(cur + 0x140), 7.0f);
}

// Both routines pass the spawn a zero that their callers do not give, between the parent and 0x6B,
// so the later arguments move up one place. The new object is then placed with the child first and
// the parent second. The scaled variant also writes its fourth argument to all three scale words.
TEST(Contracts16, ChildSpawnsWithParameterZeroAndTakesTheParentsPlace) {
    constexpr uint32_t child = 0x8033D488 + 20 * 0x260;
    for (bool scaled : {false, true}) {
        Fake<fn::func_8029ED20> spawn([](uint8_t*, velkor_context* ctx) { returns_v0(ctx, child); });
        Fake<fn::func_8029F0E0> place;
        Harness h;
        h.args({other, 0x6B, 0x13004321, f32_to_bits(2.5f)}).sets({reg::v0});
        h.call(scaled ? func_8029EEB8 : func_8029EDCC, {{child + 0x2C, 12}});
        EXPECT_EQ(h.v0(), child);
        ASSERT_EQ(spawn.calls().size(), 1u);
        EXPECT_EQ(spawn.calls()[0].a, (std::array<uint32_t, 4>{other, 0, 0x6B, 0x13004321}));
        ASSERT_EQ(place.calls().size(), 1u);
        EXPECT_EQ(place.calls()[0].a[0], child);
        EXPECT_EQ(place.calls()[0].a[1], other);
        if (scaled) {
            for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(h.rdram.f32(child + 0x2C + 4 * k), 2.5f);
        }
    }
}

TEST(Contracts16, ScaledChildAtAnOffsetThroughTheOffsetSpawn) {
    constexpr uint32_t child = 0x8033D488 + 20 * 0x260;
    Fake<fn::func_8029EF64> spawn([](uint8_t*, velkor_context* ctx) { returns_v0(ctx, child); });
    Harness h;
    // The first four arguments are 16-bit values in 32-bit registers: of 0xFFFF0010 only 0x0010
    // counts. The rest lie on the stack with the scale first. The inner spawn takes no scale, so
    // its own stack arguments start with the parent.
    h.args({0x0001, 0xFFFF0010, 0x20, 0x7FFF}).stack_args({f32_to_bits(2.0f), other, 0x6B, 0x13004321});
    h.sets({reg::v0}).call(func_8029EFFC, {{child + 0x2C, 12}});
    EXPECT_EQ(h.v0(), child);
    ASSERT_EQ(spawn.calls().size(), 1u);
    const Call& call = spawn.calls()[0];
    // Compared as 16-bit values, because the upper half of these registers carries no meaning for
    // the callee.
    EXPECT_EQ(static_cast<int16_t>(call.a[0]), 1);
    EXPECT_EQ(static_cast<int16_t>(call.a[1]), 0x10);
    EXPECT_EQ(static_cast<int16_t>(call.a[2]), 0x20);
    EXPECT_EQ(static_cast<int16_t>(call.a[3]), 0x7FFF);
    EXPECT_EQ(call.stack[0], other);
    EXPECT_EQ(call.stack[1], 0x6Bu);
    EXPECT_EQ(call.stack[2], 0x13004321u);
    for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(h.rdram.f32(child + 0x2C + 4 * k), 2.0f);
}

// Word copies between objects: (routine, two objects or one, source offset, destination offset, words).
TEST(Contracts16, WordCopiesBetweenAndWithinObjects) {
    struct Row {
        const char* name;
        velkor_func_t* routine;
        bool one_object;
        uint32_t from, to, words;
    };
    const Row rows[] = {
        {"position", func_8029F120, false, 0xA0, 0xA0, 3},  {"angles", func_8029F148, false, 0xC4, 0xC4, 6},
        {"drawn position", func_8029F188, true, 0xA0, 0x20, 3},
    };
    for (const Row& row : rows) {
        Harness h;
        // With two objects the copy runs from the second argument to the first. The one-object
        // routine copies within cur, from 0xA0 to 0x20, and does not need the second argument.
        const uint32_t source = row.one_object ? cur : other;
        // Each word gets its own bit pattern, so a skipped or swapped word shows, and the
        // comparison is made on bits and not on float values.
        for (uint32_t k = 0; k < row.words; ++k) h.rdram.write_words(source + row.from + 4 * k, {0x41000000 + k});
        h.args({cur, other}).call(row.routine, {{cur + row.to, 4 * row.words}});
        for (uint32_t k = 0; k < row.words; ++k) {
            EXPECT_EQ(h.rdram.word(cur + row.to + 4 * k), 0x41000000 + k) << row.name << " " << k;
        }
    }
    Harness h;
    // Both fields are copied as whole words: the sign bits of 0xFFFFFF85 and the byte in the upper
    // half of 0x00850000 must survive.
    h.rdram.write_words(other + 0x144, {0xFFFFFF85});
    h.rdram.write_words(other + 0x188, {0x00850000});
    h.args({cur, other}).call(func_802A5228, {{cur + 0x144, 4}, {cur + 0x188, 4}});
    EXPECT_EQ(h.rdram.word(cur + 0x144), 0xFFFFFF85u);
    EXPECT_EQ(h.rdram.word(cur + 0x188), 0x00850000u);
}

// Each row is multiplied by its own scale, not each column: the rows become (2, 4, 6), (0.5, 1,
// 1.5) and (-1, -2, -3). The fourth value of a row stays 7, and the 48 bytes named as the range
// end before a fourth row.
TEST(Contracts16, TransformRowsTimesTheThreeScales) {
    Harness h;
    for (uint32_t row = 0; row < 3; ++row) h.rdram.plant_table<float>(cur + 0x21C + 16 * row, {1.0f, 2.0f, 3.0f, 7.0f});
    h.rdram.plant_table<float>(cur + 0x2C, {2.0f, 0.5f, -1.0f});
    h.args({cur}).call(func_8029F2EC, {{cur + 0x21C, 48}});
    const float scales[] = {2.0f, 0.5f, -1.0f};
    for (uint32_t row = 0; row < 3; ++row) {
        for (uint32_t c = 0; c < 3; ++c) EXPECT_EQ(h.rdram.f32(cur + 0x21C + 16 * row + 4 * c), (c + 1.0f) * scales[row]);
        EXPECT_EQ(h.rdram.f32(cur + 0x21C + 16 * row + 12), 7.0f);
    }
}

// The first routine takes the object in a0 and the scale as raw bits in a1. The second takes the
// scale in f12 and finds its object through the current pointer. Both run before the checks, so
// one writing to the other's object would show.
TEST(Contracts16, ScaleOfAnObjectOrOfTheCurrentOne) {
    Current h;
    h.args({other, f32_to_bits(1.25f)}).call(func_8029F404, {{other + 0x2C, 12}});
    h.float_args(1.5f).call(func_8029F430, {{cur + 0x2C, 12}});
    for (uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(h.rdram.f32(other + 0x2C + 4 * k), 1.25f);
        EXPECT_EQ(h.rdram.f32(cur + 0x2C + 4 * k), 1.5f);
    }
}

// The start routine receives the address of the entry and not its contents: for n = 3 that is
// 0x80310000 + 12 = 0x8031000C. The entries themselves can therefore stay unplanted.
TEST(Contracts16, AnimationEntryOfTheCurrentObjectsTable) {
    for (uint32_t n : {0u, 3u}) {
        Fake<fn::func_8037C658> start;
        Current h;
        h.rdram.write_words(cur + 0x120, {0x80310000});
        h.args({n}).call(func_8029F464);
        ASSERT_EQ(start.calls().size(), 1u);
        EXPECT_EQ(start.calls()[0].a[0], cur);
        EXPECT_EQ(start.calls()[0].a[1], 0x80310000 + 4 * n);
    }
}

// Both routines start the animation first. One then stores its second argument as the 16-bit frame
// at 0x40, the other calls the hold routine. The fakes count over both calls, so a single hold
// means that setting a frame does not hold it.
TEST(Contracts16, AnimationThenItsFrameOrItsHold) {
    Fake<fn::func_8029F4B4> start;
    Fake<fn::func_8029FEA4> hold;
    Current h;
    h.args({4, 17}).call(func_802A5248, {{cur + 0x40, 2}});
    EXPECT_EQ(h.rdram.half(cur + 0x40), 17u);
    h.args({6}).call(func_802A52C4);
    ASSERT_EQ(start.calls().size(), 2u);
    EXPECT_EQ(start.calls()[0].a[0], 4u);
    EXPECT_EQ(start.calls()[1].a[0], 6u);
    EXPECT_EQ(hold.calls().size(), 1u);
}

TEST(Contracts16, CurrentObjectFlagBitsAndTheInteractionWord) {
    Fake<fn::func_8029F66C> patched;
    // The fakes act on the object that the current pointer names at the moment of the call and
    // leave the results checked below: bit 0x10 in the flags and all ones in the word at 0x9C.
    Fake<fn::func_8029F6BC> hide([](uint8_t* rdram, velkor_context*) {
        const uint32_t o = lw(rdram, current_pointer);
        sh(rdram, o + 0x02, static_cast<uint16_t>(lhu(rdram, o + 0x02) | 0x10));
    });
    Fake<fn::func_802A05B4> out([](uint8_t* rdram, velkor_context*) { sw(rdram, lw(rdram, current_pointer) + 0x9C, 0xFFFFFFFF); });
    Current h;
    h.rdram.plant_table<uint16_t>(cur + 0x02, {0x0100});
    h.call(func_8029F620, {{cur + 0x02, 2}});
    EXPECT_EQ(h.rdram.half(cur + 0x02), 0x0101);
    h.call(func_802A057C, {{cur + 0x02, 2}, {cur + 0x9C, 4}});
    EXPECT_EQ(patched.calls().size(), 1u);
    // The flags gather and are not replaced: 0x0100 gains bit 0 in the first call and 0x10 in the
    // second, giving 0x0111.
    EXPECT_EQ(h.rdram.half(cur + 0x02), 0x0111);
    EXPECT_EQ(h.rdram.word(cur + 0x9C), 0xFFFFFFFFu);
}

TEST(Contracts16, StateIsSetAsSeenAndRestarted) {
    // The fake clears the two words after the state, so the 30 planted at 0x154 has to be gone if
    // the restart was called for the right object.
    Fake<fn::func_8029FD8C> restart([](uint8_t* rdram, velkor_context*) {
        const uint32_t o = lw(rdram, current_pointer);
        sw(rdram, o + 0x150, 0);
        sw(rdram, o + 0x154, 0);
    });
    Current h;
    h.rdram.write_words(cur + 0x14C, {2, 5, 30});
    // The new state goes to two places, 0x14C and 0x18C. The second copy lies outside the block of
    // three words and so needs a range of its own.
    h.args({7}).call(func_8029FDB4, {{cur + 0x14C, 12}, {cur + 0x18C, 4}});
    EXPECT_EQ(h.rdram.word(cur + 0x14C), 7u);
    EXPECT_EQ(h.rdram.word(cur + 0x18C), 7u);
    EXPECT_EQ(restart.calls().size(), 1u);
    EXPECT_EQ(h.rdram.word(cur + 0x154), 0u);
}

// The range runs from first up to but not including first + count: 10 with 3 holds 10, 11 and 12,
// so 13 is out. A count of 0 holds nothing, not even first itself. The frame is a signed halfword,
// so a stored 0xFFFF must match -1.
TEST(Contracts16, AnimationFrameTests) {
    struct Row {
        int16_t frame;
        int32_t asked, first, count;
        bool equals, within;
    };
    for (const Row& row : {Row{12, 12, 10, 3, true, true}, Row{13, 12, 10, 3, false, false}, Row{9, 9, 10, 3, true, false},
                           Row{-1, -1, -1, 1, true, true}, Row{10, 0, 10, 0, false, false}}) {
        Current h;
        h.rdram.plant_table<int16_t>(cur + 0x40, {row.frame});
        h.args({static_cast<uint32_t>(row.asked)}).sets({reg::v0}).call(func_802A0008);
        EXPECT_EQ(h.v0(), row.equals ? 1u : 0u) << row.frame;
        h.args({static_cast<uint32_t>(row.first), static_cast<uint32_t>(row.count)}).sets({reg::v0}).call(func_802A0050);
        EXPECT_EQ(h.v0(), row.within ? 1u : 0u) << row.frame << " in " << row.first << "+" << row.count;
    }
}

// Segment 0x13 starts at 0x00400000, so 0x13000A14 is stored as 0x80400A14. Code that compares
// this field must resolve its own segmented address first.
TEST(Contracts16, BehaviourAddressIsStoredResolved) {
    Harness h;
    h.rdram.write_words(0x8033B400 + 4 * 0x13, {0x00400000});
    h.args({other, 0x13000A14}).call(func_802A14C4, {{other + 0x20C, 4}});
    EXPECT_EQ(h.rdram.word(other + 0x20C), 0x80400A14u);
}

// When the check allows it, the value at 0xE4 is added to the vertical velocity before the move: 2
// - 4 = -2, then 20 - 2 = 18. Moving first would give 22. When the check refuses, the position and
// the vertical velocity both stay as they were.
TEST(Contracts16, VelocityStepAfterThePassingCheck) {
    for (uint32_t allowed : {0u, 1u}) {
        Fake<fn::func_802A24D0> check([&](uint8_t*, velkor_context* ctx) { returns_v0(ctx, allowed); });
        Current h;
        h.rdram.plant_table<float>(cur + 0xA0, {10.0f, 20.0f, 30.0f, 1.0f, 2.0f, 3.0f});
        h.rdram.write_f32(cur + 0xE4, -4.0f);
        h.call(func_802A25B4, {{cur + 0xA0, 24}});
        const std::array<float, 4> expected =
            allowed != 0 ? std::array<float, 4>{11.0f, 18.0f, 33.0f, -2.0f} : std::array<float, 4>{10.0f, 20.0f, 30.0f, 2.0f};
        EXPECT_EQ(h.rdram.f32(cur + 0xA0), expected[0]) << allowed;
        EXPECT_EQ(h.rdram.f32(cur + 0xA4), expected[1]);
        EXPECT_EQ(h.rdram.f32(cur + 0xA8), expected[2]);
        EXPECT_EQ(h.rdram.f32(cur + 0xB0), expected[3]);
    }
}

// The answer is twice the wall angle minus the heading plus half a turn, kept to 16 bits and
// sign-extended: 0x2000 - 0x0800 + 0x8000 = 0x9800, returned as 0xFFFF9800. In the last row 0x8000
// + 0x8000 wraps to 0. The second row shows that the upper half of the word at 0x1B4 does not
// count.
TEST(Contracts16, HeadingMirroredAboutTheRecordedWallAngle) {
    struct Row {
        uint32_t word_1b4;
        int16_t heading;
        uint32_t v0;
    };
    for (const Row& row : {Row{0x00001000, 0x0800, 0xFFFF9800}, Row{0x12341000, 0x0800, 0xFFFF9800},
                           Row{0x00000000, 0x0000, 0xFFFF8000}, Row{0x00004000, 0x0000, 0}}) {
        Current h;
        h.rdram.write_words(cur + 0x1B4, {row.word_1b4});
        h.rdram.plant_table<int16_t>(cur + 0xCA, {row.heading});
        h.sets({reg::v0}).call(func_802A3268);
        EXPECT_EQ(h.v0(), row.v0) << std::hex << row.word_1b4 << " " << row.heading;
    }
}

// Zero counts as positive, so the answer is 1 or -1 and a caller may multiply by it without losing
// the value.
TEST(Contracts16, SignOfAnInteger) {
    for (const auto& [value, sign] : {std::pair<uint32_t, uint32_t>{0xFFFFFFFF, 0xFFFFFFFF}, {0x80000000, 0xFFFFFFFF},
                                      {0, 1}, {5, 1}}) {
        Harness h;
        h.args({value}).sets({reg::v0}).call(func_802A3604);
        EXPECT_EQ(h.v0(), sign) << value;
    }
}

TEST(Contracts16, LiftStepsFromTheGameTable) {
    Current h;
    // The bytes are signed: 5, -3, 16 and -128. The height carries over from one step to the next,
    // 100, 105, 102, 118, -10, so the steps must run in order.
    h.rdram.write(0x80330000, {0x05, 0xFD, 0x10, 0x80});
    h.rdram.write_f32(cur + 0xA4, 100.0f);
    const float after[] = {105.0f, 102.0f, 118.0f, -10.0f};
    for (uint32_t step = 0; step < 4; ++step) {
        h.args({step}).sets({reg::v0}).call(func_802A3DD4, {{cur + 0xA4, 4}});
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(h.rdram.f32(cur + 0xA4), after[step]) << step;
    }
    // Outside steps 0 to 3 the routine answers 1 and leaves the height alone. The second value is
    // -1 as a signed number and must be refused too, not used to read ahead of the table.
    for (uint32_t step : {4u, 0xFFFFFFFFu}) {
        h.args({step}).sets({reg::v0}).call(func_802A3DD4);
        EXPECT_EQ(h.v0(), 1u);
        EXPECT_EQ(h.rdram.f32(cur + 0xA4), -10.0f);
    }
}

// Only the first entry of the contact list is looked at. It is marked when the count is not zero
// and the entry is not the object named at 0x80361158. The bits are added to those already there:
// 0x100 becomes 0x80C101.
TEST(Contracts16, FirstContactOtherThanThePlayerIsMarked) {
    struct Row {
        int16_t contacts;
        bool player_touched;
        uint32_t v0;
    };
    for (const Row& row : {Row{1, false, 1}, Row{1, true, 0}, Row{0, false, 0}}) {
        Harness h;
        h.rdram.write_words(0x80361158, {row.player_touched ? other : 0x80300000});
        h.rdram.plant_table<int16_t>(cur + 0x76, {row.contacts});
        // The entry is planted even for the row with no contacts, so a routine that ignored the
        // count would mark a stale object.
        h.rdram.write_words(cur + 0x78, {other});
        h.rdram.write_words(other + 0x134, {0x00000100});
        h.args({cur}).sets({reg::v0}).call(func_802A513C, {{other + 0x134, 4}});
        EXPECT_EQ(h.v0(), row.v0);
        EXPECT_EQ(h.rdram.word(other + 0x134), row.v0 != 0 ? 0x00000100u | 0x80C001u : 0x00000100u);
    }
}

TEST(Contracts16, FreeNodeJoinsTheListBeforeItsSentinel) {
    constexpr uint32_t head = 0x80360000, holder = 0x80361000, a = 0x80362000, b = 0x80363000, tail = 0x80364000;
    for (bool empty : {false, true}) {
        Fake<fn::func_8037C0BC> init;
        Fake<fn::func_8037C044> attach;
        Harness h;
        // The free nodes form a single chain through 0x60: holder, a, b. A zero in the holder
        // means that no node is left.
        h.rdram.write_words(holder + 0x60, {empty ? 0u : a});
        h.rdram.write_words(a + 0x60, {b});
        // The list is a ring linked both ways, next at 0x60 and previous at 0x64, with the head as
        // its sentinel. At the start it holds the tail alone, so each of the two points to the
        // other twice.
        h.rdram.write_words(head + 0x60, {tail, tail});
        h.rdram.write_words(tail + 0x60, {head, head});
        h.args({head, holder}).sets({reg::v0}).call(func_802C98A4, {{holder + 0x60, 4}, {a + 0x60, 8}, {head + 0x60, 8},
                                                                   {tail + 0x60, 8}});
        // With no free node the answer is 0, and the routine must stop before it prepares a node
        // or changes a link.
        if (empty) {
            EXPECT_EQ(h.v0(), 0u);
            EXPECT_TRUE(init.calls().empty());
            continue;
        }
        EXPECT_EQ(h.v0(), a);
        // The first free node is taken and the holder moves on to b. Node a then goes between the
        // tail and the head, which takes four links: tail to a, a on to the head, a back to the
        // tail and the head back to a. Missing one would break the walk in one direction.
        EXPECT_EQ(h.rdram.word(holder + 0x60), b);
        EXPECT_EQ(h.rdram.word(tail + 0x60), a);
        EXPECT_EQ(h.rdram.word(a + 0x60), head);
        EXPECT_EQ(h.rdram.word(a + 0x64), tail);
        EXPECT_EQ(h.rdram.word(head + 0x64), a);
        ASSERT_EQ(init.calls().size(), 1u);
        EXPECT_EQ(init.calls()[0].a[0], a);
        ASSERT_EQ(attach.calls().size(), 1u);
        EXPECT_EQ(attach.calls()[0].a[0], 0x8038BD88u);
        EXPECT_EQ(attach.calls()[0].a[1], a);
    }
}

// The object heads along yaw 0x4000 (+x) at speed 10.
TEST(Contracts16, StraightLineMoveAlongTheHeading) {
    // The velocity has to be worked out before the position is moved, because the planted
    // horizontal velocity is 0: x goes from 1 to 11 only with the new value. The vertical velocity
    // of 4 is used as it stands, so y goes from 2 to 6.
    Current h;
    plant_sine_table(h);
    h.rdram.plant_table<int16_t>(cur + 0xCA, {0x4000});
    h.rdram.write_f32(cur + 0xB8, 10.0f);
    h.rdram.plant_table<float>(cur + 0xA0, {1.0f, 2.0f, 3.0f, 0.0f, 4.0f, 0.0f});
    h.args({cur}).call(func_802E5160, {{cur + 0xA0, 24}});
    // Values that pass through the sine table get a tolerance. The height does not depend on the
    // table and is compared exactly.
    EXPECT_NEAR(h.rdram.f32(cur + 0xAC), 10.0f, 1e-5f);
    EXPECT_NEAR(h.rdram.f32(cur + 0xB4), 0.0f, 1e-5f);
    EXPECT_NEAR(h.rdram.f32(cur + 0xA0), 11.0f, 1e-5f);
    EXPECT_EQ(h.rdram.f32(cur + 0xA4), 6.0f);
    EXPECT_NEAR(h.rdram.f32(cur + 0xA8), 3.0f, 1e-5f);
}

// The object passes itself as the parent, so the child can take its place, and then clears the
// whole halfword at 0x74, not just one of its two bits.
TEST(Contracts16, CurrentObjectGivesWayToItsChild) {
    Fake<fn::func_8029EDCC> spawn;
    Current h;
    h.rdram.plant_table<int16_t>(cur + 0x74, {0x0101});
    h.call(func_802E5EA4, {{cur + 0x74, 2}});
    ASSERT_EQ(spawn.calls().size(), 1u);
    EXPECT_EQ(spawn.calls()[0].a[0], cur);
    EXPECT_EQ(spawn.calls()[0].a[1], 149u);
    EXPECT_EQ(spawn.calls()[0].a[2], 0x13000A14u);
    EXPECT_EQ(h.rdram.half(cur + 0x74), 0u);
}

TEST(Contracts16, ForwardVelocityFromTheHeadingThenTheMove) {
    Current h;
    plant_sine_table(h);
    // Heading 0 points along +z, so the whole speed of 8 goes into the velocity at 0xB4. The z
    // position reaches 8 in the same call, which needs the velocity to be set before the move.
    h.rdram.plant_table<int16_t>(cur + 0xCA, {0});
    h.rdram.write_f32(cur + 0xB8, 8.0f);
    h.rdram.plant_table<float>(cur + 0xA0, {0.0f, 0.0f, 0.0f});
    h.call(func_802A120C, {{cur + 0xA0, 24}});
    EXPECT_NEAR(h.rdram.f32(cur + 0xAC), 0.0f, 1e-5f);
    EXPECT_NEAR(h.rdram.f32(cur + 0xB4), 8.0f, 1e-5f);
    EXPECT_NEAR(h.rdram.f32(cur + 0xA8), 8.0f, 1e-5f);
}

// Descriptor: kind word, u8 down offset 6, s8 values -3, 4, 5, s16 sizes 100, 200, 30, 40.
TEST(Contracts16, InteractionSizesFromTheDescriptorScaledAndItsValuesOnce) {
    constexpr uint32_t descriptor = 0x80320000;
    // Bit 0x40000000 of the word at 0x8C records that the descriptor's values were taken. The
    // first call sets it and stores them; a later call must leave them alone, which shows here as
    // zeros, but still works out the sizes again.
    for (bool first : {true, false}) {
        Fake<fn::func_802A05D4> once;
        Harness h;
        h.rdram.write_words(descriptor, {0x00000802, 0x06FD0405, 0x006400C8, 0x001E0028});
        h.rdram.write_words(other + 0x8C, {first ? 0x00000001u : 0x40000001u});
        h.rdram.plant_table<float>(other + 0x2C, {2.0f, 0.5f, 1.0f});
        h.args({other, descriptor}).call(func_802A34A4, {{other + 0x8C, 4}, {other + 0x130, 4}, {other + 0x180, 8},
                                                         {other + 0x198, 4}, {other + 0x1F8, 20}});
        EXPECT_EQ(h.rdram.word(other + 0x8C), 0x40000001u);
        EXPECT_EQ(once.calls().size(), first ? 1u : 0u);
        EXPECT_EQ(h.rdram.word(other + 0x130), first ? 0x802u : 0u);
        // The byte 0xFD is signed and fills the whole word as -3.
        EXPECT_EQ(h.rdram.word(other + 0x180), first ? 0xFFFFFFFDu : 0u);
        EXPECT_EQ(h.rdram.word(other + 0x184), first ? 4u : 0u);
        EXPECT_EQ(h.rdram.word(other + 0x198), first ? 5u : 0u);
        // Widths follow the x scale of 2 and heights the y scale of 0.5: 100 becomes 200, 200
        // becomes 100, 30 becomes 60 and 40 becomes 20. The down offset is a height too, so 6
        // becomes 3.
        EXPECT_EQ(h.rdram.f32(other + 0x1F8), 200.0f);
        EXPECT_EQ(h.rdram.f32(other + 0x1FC), 100.0f);
        EXPECT_EQ(h.rdram.f32(other + 0x200), 60.0f);
        EXPECT_EQ(h.rdram.f32(other + 0x204), 20.0f);
        EXPECT_EQ(h.rdram.f32(other + 0x208), 3.0f);
    }
}

// Two cylinders of radius 50 and height 100 (A standing 20 below its y); B's place varies.
TEST(Contracts16, CylinderOverlapIsRecordedInBothContactLists) {
    struct Row {
        float bx, by;
        bool overlap;
    };
    // The radii add up to 100, and a distance of exactly 100 no longer overlaps. A reaches from
    // -20 to 80: B at 79 starts below A's top and at 81 above it, while B at -119 ends at -19,
    // just over A's foot, and at -121 ends at -21, below it.
    for (const Row& row : {Row{60.0f, 0.0f, true}, Row{100.0f, 0.0f, false}, Row{0.0f, 79.0f, true},
                           Row{0.0f, 81.0f, false}, Row{0.0f, -119.0f, true}, Row{0.0f, -121.0f, false}}) {
        Fake<fn::func_80323A50> root([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::sqrt(get_f32(ctx, 12))); });
        Harness h;
        for (uint32_t o : {cur, other}) {
            h.rdram.plant_table<float>(o + 0x1F8, {50.0f, 100.0f});
            h.rdram.write_words(o + 0x76 - 2, {0x00000000});
        }
        h.rdram.write_f32(cur + 0x208, 20.0f);
        h.rdram.write_f32(other + 0x208, 0.0f);
        h.rdram.plant_table<float>(cur + 0xA0, {0.0f, 0.0f, 0.0f});
        h.rdram.plant_table<float>(other + 0xA0, {row.bx, row.by, 0.0f});
        // cur already has one contact, so the new one must go into the second place, at 0x7C, and
        // raise the count to 2. The list of other is empty and takes cur in its first place.
        h.rdram.plant_table<int16_t>(cur + 0x76, {1});
        h.rdram.write_words(cur + 0x78, {0x80300000});
        h.rdram.write_words(cur + 0x130, {0x10});
        h.rdram.write_words(other + 0x130, {0x20});
        h.args({cur, other}).sets({reg::v0}).call(func_802C8FE4, {{cur + 0x70, 0x20}, {other + 0x70, 0x20}});
        EXPECT_EQ(h.v0(), row.overlap ? 1u : 0u) << row.bx << " " << row.by;
        EXPECT_EQ(h.rdram.half(cur + 0x76), row.overlap ? 2u : 1u);
        EXPECT_EQ(h.rdram.half(other + 0x76), row.overlap ? 1u : 0u);
        if (row.overlap) {
            EXPECT_EQ(h.rdram.word(cur + 0x78 + 4), other);
            EXPECT_EQ(h.rdram.word(other + 0x78), cur);
        }
    }
}

// Flag 0x20 asks for the transform to be built and its rows scaled. With or without it, 0x50 is
// set to the transform at 0x21C and the three scales go from 3 to 1, so that the scale is not
// applied once more on top of the transform.
TEST(Contracts16, DrawnTransformIsRebuiltWhenAskedAndUsedAtUnitScale) {
    for (uint32_t flags : {0x20u, 0u}) {
        Fake<fn::func_802A2930> build;
        // The real func_8029F2EC reads the scales at 0x2C, so it has to run before they are set to
        // 1. The fake only counts the call and does not check that order.
        Fake<fn::func_8029F2EC> scale_rows;
        Current h;
        h.rdram.write_words(cur + 0x8C, {flags});
        h.rdram.plant_table<float>(cur + 0x2C, {3.0f, 3.0f, 3.0f});
        h.args({cur}).call(func_802A2A18, {{cur + 0x2C, 12}, {cur + 0x50, 4}});
        ASSERT_EQ(build.calls().size(), flags != 0 ? 1u : 0u);
        if (flags != 0) {
            EXPECT_EQ((std::array<uint32_t, 3>{build.calls()[0].a[0], build.calls()[0].a[1], build.calls()[0].a[2]}),
                      (std::array<uint32_t, 3>{cur, 6, 18}));
            EXPECT_EQ(scale_rows.calls().size(), 1u);
        }
        EXPECT_EQ(h.rdram.word(cur + 0x50), cur + 0x21C);
        for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(h.rdram.f32(cur + 0x2C + 4 * k), 1.0f);
    }
}

TEST(Contracts16, FloorAlignedTransformWhenThereIsAFloor) {
    constexpr uint32_t floor = 0x80330000;
    for (bool found : {true, false}) {
        std::array<float, 3> point{};
        // The floor is answered through the pointer in a3, and 0 there means none was found. The
        // height comes back separately in f0, so it cannot tell whether there is a floor.
        Fake<fn::func_80381900> find([&](uint8_t* rdram, velkor_context* ctx) {
            sw(rdram, gpr(ctx, reg::a3), found ? floor : 0);
            set_f32(ctx, 0, 0.0f);
        });
        Fake<fn::func_80379918> align([&](uint8_t* rdram, velkor_context* ctx) {
            // The point is copied during the call because a2 may lead to a temporary of the caller
            // that is gone afterwards.
            for (uint32_t k = 0; k < 3; ++k) point[k] = lwc1(rdram, gpr(ctx, reg::a2) + 4 * k);
        });
        Current h;
        h.rdram.plant_table<float>(cur + 0xA0, {10.0f, 20.0f, 30.0f});
        h.rdram.write_words(cur + 0xD4, {0x1234});
        h.call(func_802A4F58, {{cur + 0x50, 4}, {cur + 0x21C, 64}});
        ASSERT_EQ(find.calls().size(), 1u);
        EXPECT_EQ(find.calls()[0].f12, 10.0f);
        EXPECT_EQ(find.calls()[0].f14, 20.0f);
        ASSERT_EQ(align.calls().size(), found ? 1u : 0u);
        if (found) {
            EXPECT_EQ(align.calls()[0].a[0], cur + 0x21C);
            EXPECT_EQ(align.calls()[0].a[3] & 0xFFFF, 0x1234u);
            EXPECT_EQ(point, (std::array<float, 3>{10.0f, 20.0f, 30.0f}));
        }
        // Without a floor the word at 0x50 stays 0, so the object is not pointed at a transform
        // that was never built.
        EXPECT_EQ(h.rdram.word(cur + 0x50), found ? cur + 0x21C : 0u);
    }
}
