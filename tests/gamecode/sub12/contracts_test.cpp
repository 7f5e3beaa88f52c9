// What the other subsystems' callers expect of this stretch's routines.
#include "game_test_kit.h"
#include "gvda/records.h"

#include <array>
#include <cmath>
#include <vector>

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::CallList;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

constexpr uint32_t current_pointer = 0x80361160;
constexpr uint32_t cur = 0x80300000;
constexpr uint32_t other = 0x80302000;

// Many routines here take no object argument and find their object through the pointer at
// 0x80361160. The constructor aims it at `cur` before the test body runs, so fields planted at cur
// + offset are the ones those routines use.
struct Current : Harness {
    Current() { rdram.write_words(current_pointer, {cur}); }
};

// The unnamed namespace keeps this helper local to the file; the player tests define one with the
// same name and signature, and the two would otherwise clash at link time.
void returns_v0(velkor_context* ctx, uint32_t value) { set_gpr(ctx, reg::v0, value); }

} // namespace

TEST(Contracts12, StepSetsTheCurrentObjectsWord9CToMinusOne) {
    Current h;
    // A start value of 7 differs from the expected result, so a routine that wrote nothing would
    // fail.
    h.rdram.write_words(cur + 0x9C, {7});
    h.call(func_802A05B4, {{cur + 0x9C, 4}});
    EXPECT_EQ(h.rdram.word(cur + 0x9C), 0xFFFFFFFFu);
}

TEST(Contracts12, RandomFractionIsTheGeneratorsValueOver65536) {
    struct Row {
        uint32_t generated;
        float fraction;
    };
    // The values are exact in a float, which is why plain equality is used. 0x4000 is 16384 /
    // 65536 = 0.25, and the largest input, 0xFFFF, stays just below 1, so the fraction never
    // reaches 1 for a sixteen-bit value.
    for (const Row& row : {Row{0, 0.0f}, Row{0x4000, 0.25f}, Row{0xC000, 0.75f}, Row{0xFFFF, 65535.0f / 65536.0f}}) {
        Fake<fn::func_80383BB0> generator([&](uint8_t*, velkor_context* ctx) { returns_v0(ctx, row.generated); });
        Harness h;
        h.sets_float({0}).call(func_80383CB4);
        EXPECT_EQ(h.f0(), row.fraction) << row.generated;
        EXPECT_EQ(generator.calls().size(), 1u);
    }
}

// The log holds calls to both fakes in order, which separate call lists could not show. The action
// and its argument 0x55 have to survive the first call, because MIPS argument registers are not
// preserved across calls.
TEST(Contracts12, ActionChangeCleansUpThenChangesAndReturnsItsResult) {
    constexpr uint32_t state = 0x8033B170;
    Fake<fn::func_8024C894> clean_up;
    Fake<fn::func_80252CF4> change([](uint8_t*, velkor_context* ctx) { returns_v0(ctx, 1); });
    Harness h;
    h.args({state, 0x0C400201, 0x55}).sets({reg::v0}).call(func_80253178);
    EXPECT_EQ(h.v0(), 1u);
    const CallList& log = gvda::testing::call_log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].callee, fn::func_8024C894);
    EXPECT_EQ(log[0].a[0], state);
    EXPECT_EQ(log[1].callee, fn::func_80252CF4);
    EXPECT_EQ(log[1].a[0], state);
    EXPECT_EQ(log[1].a[1], 0x0C400201u);
    EXPECT_EQ(log[1].a[2], 0x55u);
}

TEST(Contracts12, TransformFromValueSlotsUsesTheTranslationAndTheLowAngleHalves) {
    struct Row {
        uint32_t position_slot, angle_slot;
    };
    // Slots count words from the object's +0x88. Slot 6 is +0xA0, slot 15 is +0xC4, slot 18 is
    // +0xD0 and slot 44 is +0x138. The rows vary both slots, so a fixed offset for either would
    // fail.
    for (const Row& row : {Row{44, 15}, Row{6, 18}, Row{44, 18}}) {
        std::array<float, 3> seen_vector{};
        std::array<uint16_t, 3> seen_angles{};
        // The vector and the angles are copied out during the call, because the buffers behind a1
        // and a2 need not outlast it.
        Fake<fn::func_80379440> build([&](uint8_t* rdram, velkor_context* ctx) {
            for (uint32_t k = 0; k < 3; ++k) {
                seen_vector[k] = lwc1(rdram, gpr(ctx, reg::a1) + 4 * k);
                seen_angles[k] = lhu(rdram, gpr(ctx, reg::a2) + 2 * k);
            }
        });
        Harness h;
        h.rdram.plant_table<float>(other + 0x88 + 4 * row.position_slot, {1.5f, -2.25f, 300.0f});
        // Each angle occupies a whole word, but its low half is what counts: 0x00011234 gives
        // 0x1234, 0xFFFF8000 gives 0x8000 and 0x7FFF0001 gives 0x0001.
        h.rdram.write_words(other + 0x88 + 4 * row.angle_slot, {0x00011234, 0xFFFF8000, 0x7FFF0001});
        h.args({other, row.position_slot, row.angle_slot}).call(func_802A2930);
        ASSERT_EQ(build.calls().size(), 1u);
        EXPECT_EQ(build.calls()[0].a[0], other + 0x21C);
        EXPECT_EQ(seen_vector, (std::array<float, 3>{1.5f, -2.25f, 300.0f}));
        EXPECT_EQ(seen_angles, (std::array<uint16_t, 3>{0x1234, 0x8000, 0x0001}));
    }
}

TEST(Contracts12, ChildAtAnOffsetTakesTheParameterAndTheParentsPlace) {
    constexpr uint32_t parent = 0x80304000, child = 0x80306000;
    // The parameter is stored in two forms. 0x12AB gives the word 0x000012AB at +0x144 and its low
    // byte shifted up, 0x00AB0000, at +0x188. 0xFF01 is negative as sixteen bits, so +0x144
    // becomes 0xFFFFFF01 while +0x188 becomes 0x00010000.
    for (uint32_t parameter : {0x000012ABu, 0x0000FF01u}) {
        Fake<fn::func_8029ED20> spawn([](uint8_t*, velkor_context* ctx) { returns_v0(ctx, child); });
        Fake<fn::func_8029F0E0> copy;
        Fake<fn::func_8029E8BC> offset;
        Fake<fn::func_8029EF20> finish;
        Harness h;
        // Four arguments fill a0 to a3, so the parent, the model and the script follow on the
        // stack. 0xFFFFFF9C is -100 as a sixteen-bit offset.
        h.args({parameter, 0xFFFFFF9C, 50, 0x7FFF}).stack_args({parent, 0x6B, 0x13004321});
        h.sets({reg::v0}).call(func_8029EF64, {{child + 0x144, 4}, {child + 0x188, 4}});
        EXPECT_EQ(h.v0(), child);
        const CallList& log = gvda::testing::call_log();
        ASSERT_EQ(log.size(), 4u);
        EXPECT_EQ(log[0].callee, fn::func_8029ED20);
        // The incoming order is not the outgoing one: the parent moves to the front, with a 0
        // between it and the model.
        EXPECT_EQ(log[0].a, (std::array<uint32_t, 4>{parent, 0, 0x6B, 0x13004321}));
        EXPECT_EQ(log[1].callee, fn::func_8029F0E0);
        EXPECT_EQ(log[1].a[0], child);
        EXPECT_EQ(log[1].a[1], parent);
        EXPECT_EQ(log[2].callee, fn::func_8029E8BC);
        EXPECT_EQ(log[2].a[0], child);
        EXPECT_EQ(static_cast<int16_t>(log[2].a[1]), -100);
        EXPECT_EQ(static_cast<int16_t>(log[2].a[2]), 50);
        EXPECT_EQ(static_cast<int16_t>(log[2].a[3]), 0x7FFF);
        EXPECT_EQ(log[3].callee, fn::func_8029EF20);
        EXPECT_EQ(log[3].a[0], child);
        EXPECT_EQ(h.rdram.word(child + 0x144), static_cast<uint32_t>(static_cast<int16_t>(parameter)));
        EXPECT_EQ(h.rdram.word(child + 0x188), (parameter & 0xFF) << 16);
    }
}

TEST(Contracts12, AngleDifferenceIsAbsoluteAndCapped) {
    struct Row {
        uint32_t a, b, difference;
    };
    // Angles wrap at sixteen bits, so 0x7000 and 0x9000 are 0x2000 apart through the half-turn
    // point. Exactly half a turn is -0x8000, which has no positive sixteen-bit counterpart, so it
    // is capped to 0x7FFF in both argument orders.
    for (const Row& row : {Row{0x1000, 0x3000, 0x2000}, Row{0x3000, 0x1000, 0x2000}, Row{0x7000, 0xFFFF9000, 0x2000},
                           Row{0, 0x8000, 0x7FFF}, Row{0x8000, 0, 0x7FFF}, Row{0x1234, 0x1234, 0}}) {
        Harness h;
        h.args({row.a, row.b}).sets({reg::v0}).call(func_802A11A8);
        EXPECT_EQ(h.v0(), row.difference) << row.a << " " << row.b;
    }
}

TEST(Contracts12, DistancePitchAndYawBetweenTwoPoints) {
    constexpr uint32_t from = 0x80310000, to = 0x80310010, distance = 0x80310020, pitch = 0x80310024, yaw = 0x80310028;
    std::vector<float> roots;
    // This fake has to compute real roots, since the results feed later steps: 25 gives the
    // horizontal 5 that the pitch uses, and 169 gives the distance 13.
    Fake<fn::func_80323A50> root([&](uint8_t*, velkor_context* ctx) {
        roots.push_back(get_f32(ctx, 12));
        set_f32(ctx, 0, std::sqrt(get_f32(ctx, 12)));
    });
    std::vector<std::pair<float, float>> angles;
    Fake<fn::func_8037A9A8> angle([&](uint8_t*, velkor_context* ctx) {
        angles.emplace_back(get_f32(ctx, 12), get_f32(ctx, 14));
        // The pair has just been added, so a size of 1 means the first call, whose answer must end
        // up as the pitch. The second answer has its upper half filled, and just 0xA222 may reach
        // the yaw halfword.
        returns_v0(ctx, angles.size() == 1 ? 0x1111 : 0xFFFFA222);
    });
    Harness h;
    h.rdram.plant_table<float>(from, {1.0f, 2.0f, 3.0f});
    h.rdram.plant_table<float>(to, {4.0f, 14.0f, 7.0f}); // (3, 12, 4): horizontal 5, distance 13
    h.args({from, to, distance, pitch}).stack_args({yaw}).call(func_8037A69C, {{distance, 4}, {pitch, 2}, {yaw, 2}});
    EXPECT_EQ(h.rdram.f32(distance), 13.0f);
    ASSERT_EQ(angles.size(), 2u);
    // The order of arguments differs between the two calls: the pitch takes the horizontal length
    // and then the height, the yaw takes dz and then dx.
    EXPECT_EQ(angles[0], std::make_pair(5.0f, 12.0f));
    EXPECT_EQ(angles[1], std::make_pair(4.0f, 3.0f));
    EXPECT_EQ(h.rdram.half(pitch), 0x1111);
    EXPECT_EQ(h.rdram.half(yaw), 0xA222);
}

TEST(Contracts12, AnimationIsHeldTwoFramesBeforeItsEnd) {
    constexpr uint32_t animation = 0x80308000;
    struct Row {
        int16_t frame, count, after;
    };
    // The frame steps back by one exactly when it equals the count minus 2: frame 8 of 10 becomes
    // 7. Frame 9 of 10 stays, so this is a test for equality and not for reaching the limit. With
    // a count of 1 the match is at -1, which becomes -2.
    for (const Row& row : {Row{8, 10, 7}, Row{9, 10, 9}, Row{7, 10, 7}, Row{-1, 1, -2}}) {
        Current h;
        // The count is not in the object itself: its word at +0x3C points to the animation, whose
        // halfword at +8 holds it.
        h.rdram.write_words(cur + 0x3C, {animation});
        h.rdram.plant_table<int16_t>(animation + 8, {row.count});
        h.rdram.plant_table<int16_t>(cur + 0x40, {row.frame});
        h.call(func_8029FEA4, {{cur + 0x40, 2}});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(cur + 0x40)), row.after) << row.frame << " of " << row.count;
    }
}

TEST(Contracts12, OneShotSoundPlaysOnceAtTheCharacterAndSetsItsBit) {
    constexpr uint32_t state = 0x8033B170, character = 0x80300800;
    struct Row {
        uint32_t flags_before, bit;
        bool plays;
    };
    // Each sound is latched by its own bit. With 0x10000 already set, a request under 0x20000
    // still plays, while a second request under 0x10000 is silent. Whether or not it plays, the
    // bit ends up set and the other flags survive, so 0x1 with 0x10000 gives 0x10001.
    for (const Row& row : {Row{0x00000001, 0x10000, true}, Row{0x00010000, 0x20000, true},
                           Row{0x00030000, 0x20000, false}, Row{0x00010000, 0x10000, false}}) {
        Fake<fn::func_8031EB00> sound;
        Harness h;
        h.rdram.write_words(state + 0x04, {row.flags_before});
        h.rdram.write_words(state + 0x88, {character});
        h.args({state, 0x2418C081, row.bit}).call(func_80251120, {{state + 0x04, 4}});
        EXPECT_EQ(h.rdram.word(state + 0x04), row.flags_before | row.bit);
        ASSERT_EQ(sound.calls().size(), row.plays ? 1u : 0u);
        if (row.plays) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x2418C081u);
            // The sound gets the address of a field at +0x54 inside the character, not the
            // character's own address.
            EXPECT_EQ(sound.calls()[0].a[1], character + 0x54);
        }
    }
}

// The lookup has two steps: the word at 0x8032DDC4 gives the table, and the model number picks a
// word in it. Model 0x6B is read from table + 0x1AC. Each planted entry includes its model number,
// so a wrong index gives a wrong value.
TEST(Contracts12, ModelComesFromTheTableThatTheModelPointerNames) {
    constexpr uint32_t table = 0x80320000;
    for (uint32_t model : {0u, 0x6Bu, 0xCFu}) {
        Current h;
        h.rdram.write_words(0x8032DDC4, {table});
        h.rdram.write_words(table + 4 * model, {0x80400000u - 0x10000u + model});
        h.args({model}).call(func_802A04C0, {{cur + 0x14, 4}});
        EXPECT_EQ(h.rdram.word(cur + 0x14), 0x803F0000u + model) << model;
    }
}

TEST(Contracts12, AbsoluteValueOfAFloat) {
    for (float x : {3.5f, -3.5f, 0.0f, -1e30f}) {
        Harness h;
        h.float_args(x).sets_float({0}).call(func_802A3634);
        // Comparing bits is stricter than comparing floats, which would take -0.0 and 0.0 as
        // equal; a result of -0.0 for the zero input fails here.
        EXPECT_EQ(f32_to_bits(h.f0()), f32_to_bits(std::fabs(x))) << x;
    }
}

TEST(Contracts12, VectorCopiesMoveThreeValuesInOrder) {
    constexpr uint32_t dst = 0x80310000, src = 0x80310100;
    {
        Harness h;
        // These are the bits of 1.5, -2.25 and the largest finite float. Reading back bytes shows
        // that the copy alters none of them.
        h.rdram.write_words(src, {0x3FC00000, 0xC0100000, 0x7F7FFFFF});
        h.args({dst, src}).call(func_80378800, {{dst, 12}});
        EXPECT_EQ(h.rdram.read(dst, 12), h.rdram.read(src, 12));
    }
    {
        Harness h;
        h.rdram.plant_table<uint16_t>(src, {0x1234, 0x8000, 0xFFFF});
        // The filler covers the third halfword's place and the two bytes after it. The copy
        // replaces the first part, and the rest must still read 0xAAAA.
        h.rdram.write_words(dst + 4, {0xAAAAAAAA});
        h.args({dst, src}).call(func_8037893C, {{dst, 6}});
        EXPECT_EQ(h.rdram.read(dst, 6), h.rdram.read(src, 6));
        EXPECT_EQ(h.rdram.half(dst + 6), 0xAAAA); // three values only
    }
}

// The child is created from the current object with fixed arguments, and the sound code is then
// stored in the child at +0xF4. The address that the fake returns is what lets the test find that
// field.
TEST(Contracts12, SoundCarrierChildHoldsTheCode) {
    constexpr uint32_t child = 0x80306000;
    Fake<fn::func_8029EDCC> spawn([](uint8_t*, velkor_context* ctx) { returns_v0(ctx, child); });
    Current h;
    h.args({0x30440081}).call(func_802CA144, {{child + 0xF4, 4}});
    ASSERT_EQ(spawn.calls().size(), 1u);
    EXPECT_EQ(spawn.calls()[0].a[0], cur);
    EXPECT_EQ(spawn.calls()[0].a[1], 0u);
    EXPECT_EQ(spawn.calls()[0].a[2], 0x1300229Cu);
    EXPECT_EQ(h.rdram.word(child + 0xF4), 0x30440081u);
}

TEST(Contracts12, TranslationMatrixIsAnIdentityWithTheOffsetInItsLastRow) {
    constexpr uint32_t dst = 0x80310000;
    Fake<fn::func_80329550> identity([](uint8_t* rdram, velkor_context* ctx) {
        // Elements 0, 5, 10 and 15 form the diagonal, the multiples of 5. The fake has to write
        // all sixteen values, since the routine changes just some of them before the conversion.
        for (uint32_t k = 0; k < 16; ++k) swc1(rdram, gpr(ctx, reg::a0) + 4 * k, k % 5 == 0 ? 1.0f : 0.0f);
    });
    std::vector<float> converted;
    // The float matrix is read during the conversion call, where it is complete; the final address
    // goes along in a1. The offsets must be at elements 12 to 14 by then.
    Fake<fn::func_80329450> convert([&](uint8_t* rdram, velkor_context* ctx) {
        for (uint32_t k = 0; k < 16; ++k) converted.push_back(lwc1(rdram, gpr(ctx, reg::a0) + 4 * k));
        EXPECT_EQ(gpr(ctx, reg::a1), dst);
    });
    Harness h;
    h.args({dst, f32_to_bits(1.5f), f32_to_bits(-20.0f), f32_to_bits(300.25f)}).call(func_80325688, {{dst, 64}});
    ASSERT_EQ(identity.calls().size(), 1u);
    ASSERT_EQ(convert.calls().size(), 1u);
    EXPECT_EQ(converted, (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1.5f, -20.0f, 300.25f, 1}));
}

// The order is the point: the speed has to be split before the move that follows it in the same
// step.
TEST(Contracts12, MotionStepSplitsTheSpeedThenMoves) {
    Fake<fn::func_802A1308> split;
    Fake<fn::func_802A25B4> move;
    Current h;
    h.call(func_802A2644);
    const CallList& log = gvda::testing::call_log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].callee, fn::func_802A1308);
    EXPECT_EQ(log[1].callee, fn::func_802A25B4);
}

TEST(Contracts12, TimedRemovalBlinksForFortyFramesThenRemoves) {
    constexpr uint32_t obj = 0x80304000;
    struct Row {
        uint32_t timer;
        uint16_t display_before, display_after;
        uint32_t result;
        bool removed;
    };
    // With a limit of 640, timer 639 does nothing. From 640 an even distance clears display bit
    // 0x10 and an odd one sets it, so 640 shows and 641 hides. 679 is the last blinking frame, 39
    // past the limit. From 680 on the result is 1 and the display bits stay as they were, as 900
    // shows.
    for (const Row& row : {Row{639, 0x0001, 0x0001, 0, false}, Row{640, 0x0011, 0x0001, 0, false},
                           Row{641, 0x0001, 0x0011, 0, false}, Row{679, 0x0001, 0x0011, 0, false},
                           Row{680, 0x0011, 0x0011, 1, true}, Row{900, 0x0001, 0x0001, 1, true}}) {
        Harness h;
        h.rdram.write_words(obj + 0x154, {row.timer});
        h.rdram.plant_table<uint16_t>(obj + 0x02, {row.display_before});
        h.rdram.write_words(obj + 0x74, {0x01010101});
        h.args({obj, 640}).sets({reg::v0}).call(func_802E5824, {{obj + 0x02, 2}, {obj + 0x74, 4}});
        EXPECT_EQ(h.v0(), row.result) << row.timer;
        EXPECT_EQ(h.rdram.half(obj + 0x02), row.display_after) << row.timer;
        // Removal shows as a zero in the upper halfword of the word at +0x74; until then it keeps
        // its 0x0101.
        EXPECT_EQ(h.rdram.half(obj + 0x74), row.removed ? 0 : 0x0101) << row.timer;
    }
}

TEST(Contracts12, FloorQueryGivesTheHeightAndTheSummaryRecord) {
    constexpr uint32_t out = 0x80310000, floor = 0x80312000, summary = 0x8038BE30;
    for (bool found : {true, false}) {
        // The faked search reports through the a3 pointer and through f0. On failure it gives a
        // null floor and the height -11000, and the routine has to hand that height on unchanged.
        Fake<fn::func_80381900> search([&](uint8_t* rdram, velkor_context* ctx) {
            sw(rdram, gpr(ctx, reg::a3), found ? floor : 0);
            set_f32(ctx, 0, found ? 125.5f : -11000.0f);
        });
        Harness h;
        h.rdram.plant_table<float>(floor + 0x1C, {0.0f, 1.0f, -0.0f, -125.5f});
        h.rdram.write_words(summary + 0x10, {1, 2, 3, 4});
        // The out word starts as 0xDEAD, so the 0 expected when no floor is found has to be
        // written and cannot be a leftover.
        h.rdram.write_words(out, {0xDEAD});
        // The first two floats go in f12 and f14, yet they still use up a0 and a1, hence the two
        // zeros. The third coordinate is therefore passed as bits in a2 and the out pointer in a3.
        h.float_args(10.0f, 200.0f).args({0, 0, f32_to_bits(-30.0f), out}).sets_float({0});
        h.call(func_803814B8, {{out, 4}, {summary + 0x10, 16}});
        ASSERT_EQ(search.calls().size(), 1u);
        EXPECT_EQ(search.calls()[0].f12, 10.0f);
        EXPECT_EQ(search.calls()[0].f14, 200.0f);
        EXPECT_EQ(search.calls()[0].a[2], f32_to_bits(-30.0f));
        EXPECT_EQ(h.f0(), found ? 125.5f : -11000.0f);
        EXPECT_EQ(h.rdram.word(out), found ? summary : 0u);
        // the plane (normal, offset) lands at the summary's +0x10 .. +0x1C; nothing when no floor
        const std::vector<uint8_t> untouched{0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4};
        // Comparing bytes also catches a lost sign on the normal's -0.0. The untouched bytes are
        // the words 1 to 4 in the console's big-endian order.
        EXPECT_EQ(h.rdram.read(summary + 0x10, 16), found ? h.rdram.read(floor + 0x1C, 16) : untouched);
    }
}

TEST(Contracts12, MusicFadeHandsOnTheLowHalfAndEmptiesTheThreeSlots) {
    // The second value has junk in its upper half, and its low half 0x8001 is negative when
    // signed. Both sides are cut to sixteen bits, so the test does not fix how the register's
    // upper half is filled.
    for (uint32_t value : {0x0000018Eu, 0x00018001u}) {
        Fake<fn::func_80321F9C> fade;
        Harness h;
        // The slots lie four bytes apart and hold 1, 3 and 5 here. Each must become 0xFFFF; a
        // plain fill over the whole stretch would destroy the 2 between the first two.
        h.rdram.plant_table<uint16_t>(0x8032D608, {1, 2, 3, 4, 5, 6});
        h.args({value}).call(func_8024922C, {{0x8032D608, 2}, {0x8032D60C, 2}, {0x8032D610, 2}});
        ASSERT_EQ(fade.calls().size(), 1u);
        EXPECT_EQ(static_cast<int16_t>(fade.calls()[0].a[0]), static_cast<int16_t>(value));
        for (uint32_t slot : {0x8032D608u, 0x8032D60Cu, 0x8032D610u}) EXPECT_EQ(h.rdram.half(slot), 0xFFFF);
        EXPECT_EQ(h.rdram.half(0x8032D60A), 2); // the halves between stay
    }
}

TEST(Contracts12, PlayerSoundsWithTheirReplacementUnderFlagFour) {
    constexpr uint32_t state = 0x8033B170;
    struct Row {
        velkor_func_t* func;
        uint32_t flags, expected;
    };
    // With flag 4 clear both routines pass the given code on. With it set they differ: one
    // substitutes 0x04299081, the other 0x042B9081, and the given code is dropped.
    for (const Row& row : {Row{func_802514AC, 0x0, 0x04088081}, Row{func_802514AC, 0x4, 0x04299081},
                           Row{func_80251574, 0x0, 0x04088081}, Row{func_80251574, 0x4, 0x042B9081}}) {
        Fake<fn::func_80251310> play;
        Harness h;
        h.rdram.write_words(state + 0x04, {row.flags});
        h.args({state, 0x04088081}).call(row.func);
        ASSERT_EQ(play.calls().size(), 1u);
        EXPECT_EQ(play.calls()[0].a[0], state);
        EXPECT_EQ(play.calls()[0].a[1], row.expected);
        EXPECT_EQ(play.calls()[0].a[2], 1u);
    }
}

TEST(Contracts12, ObjectIsTakenOutOfProcessing) {
    Harness h;
    // The word packs two halfwords. The upper one, 0x0021, must become 0, and the lower 0x0101
    // must stay, so a word-wide store would fail.
    h.rdram.write_words(other + 0x74, {0x00210101});
    h.args({other}).call(func_802CA028, {{other + 0x74, 2}});
    EXPECT_EQ(h.rdram.half(other + 0x74), 0);
    EXPECT_EQ(h.rdram.half(other + 0x76), 0x0101);
}

TEST(Contracts12, AnimationStartThenItsEndTest) {
    // The end test's answer is handed back as the routine's own result, for both 0 and 1. The log
    // proves that the animation is started first and tested afterwards.
    for (uint32_t ended : {0u, 1u}) {
        Fake<fn::func_8029F4B4> start;
        Fake<fn::func_8029FF04> at_end([&](uint8_t*, velkor_context* ctx) { returns_v0(ctx, ended); });
        Current h;
        h.args({5}).sets({reg::v0}).call(func_802A5288);
        EXPECT_EQ(h.v0(), ended);
        const CallList& log = gvda::testing::call_log();
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0].callee, fn::func_8029F4B4);
        EXPECT_EQ(log[0].a[0], 5u);
        EXPECT_EQ(log[1].callee, fn::func_8029FF04);
    }
}

TEST(Contracts12, ThreeSoundChannelsInOrder) {
    Fake<fn::func_80321668> channel;
    Harness h;
    h.call(func_8032171C);
    // The count is asserted before the entries are indexed. The channels are 1, 4 and 6, so a
    // simple loop over neighbouring numbers would not match.
    ASSERT_EQ(channel.calls().size(), 3u);
    EXPECT_EQ(channel.calls()[0].a[0], 1u);
    EXPECT_EQ(channel.calls()[1].a[0], 4u);
    EXPECT_EQ(channel.calls()[2].a[0], 6u);
}

TEST(Contracts12, BlinkFromAStartTimeAndReportPastTheCount) {
    struct Row {
        int32_t timer;
        uint16_t before, after;
        uint32_t result;
    };
    // start 20, count 3: e = timer - 20; odd e hides and reports once e / 2 > 3
    for (const Row& row : {Row{19, 0x0011, 0x0011, 0}, Row{20, 0x0011, 0x0001, 0}, Row{21, 0x0001, 0x0011, 0},
                           Row{27, 0x0001, 0x0011, 0}, Row{29, 0x0001, 0x0011, 1}, Row{28, 0x0011, 0x0001, 0}}) {
        Current h;
        h.rdram.write_words(cur + 0x154, {static_cast<uint32_t>(row.timer)});
        h.rdram.plant_table<uint16_t>(cur + 0x02, {row.before});
        h.args({20, 3}).sets({reg::v0}).call(func_802A36A4, {{cur + 0x02, 2}});
        EXPECT_EQ(h.v0(), row.result) << row.timer;
        EXPECT_EQ(h.rdram.half(cur + 0x02), row.after) << row.timer;
    }
}

TEST(Contracts12, SinkingScattersDebrisEveryEighthFrameThenEnds) {
    constexpr uint32_t debris = 0x80306000;
    // 31 is past the last frame and ends the sinking at once: the height stays 100. 30 still sinks
    // by 10 but is not a multiple of 8. 16 sinks and scatters, and 13 sinks alone.
    for (uint32_t timer : {31u, 30u, 16u, 13u}) {
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_8029EDCC> spawn([](uint8_t*, velkor_context* ctx) { returns_v0(ctx, debris); });
        // A constant 0.5 makes the scatter predictable: each of the debris coordinates gains 10,
        // and the word at +0xB8 becomes 5.
        Fake<fn::func_80383CB4> random([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 0.5f); });
        Current h;
        h.rdram.write_words(cur + 0x154, {timer});
        h.rdram.write_words(cur + 0x74, {0x00010000});
        h.rdram.write_f32(cur + 0xA4, 100.0f);
        h.rdram.plant_table<float>(debris + 0xA0, {1.0f, 2.0f, 3.0f});
        h.sets({reg::v0}).call(func_802E5B18, {{cur + 0x74, 2}, {cur + 0xA4, 4}, {debris + 0xA0, 12}, {debris + 0xB8, 4}});
        // The two cases exclude each other, so a timer past 30 that divides by 8 would still count
        // as an ending without debris.
        const bool ends = timer > 30, scatters = !ends && timer % 8 == 0;
        EXPECT_EQ(h.v0(), ends ? 1u : 0u) << timer;
        EXPECT_EQ(h.rdram.half(cur + 0x74), ends ? 0 : 1) << timer;
        EXPECT_EQ(h.rdram.f32(cur + 0xA4), ends ? 100.0f : 90.0f) << timer;
        ASSERT_EQ(spawn.calls().size(), scatters ? 1u : 0u) << timer;
        ASSERT_EQ(sound.calls().size(), scatters ? 1u : 0u) << timer;
        if (scatters) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x5118A081u);
            EXPECT_EQ(spawn.calls()[0].a[0], cur);
            EXPECT_EQ(spawn.calls()[0].a[1], 150u);
            EXPECT_EQ(spawn.calls()[0].a[2], 0x13003558u);
            EXPECT_EQ(h.rdram.f32(debris + 0xA0), 11.0f);
            EXPECT_EQ(h.rdram.f32(debris + 0xA4), 12.0f);
            EXPECT_EQ(h.rdram.f32(debris + 0xA8), 13.0f);
            EXPECT_EQ(h.rdram.f32(debris + 0xB8), 5.0f);
        }
    }
}

TEST(Contracts12, GameThreadRecordIsClearedThenCreated) {
    constexpr uint32_t thread = 0x80320000;
    std::array<uint32_t, 2> cleared{};
    // The record is read inside the creation call. Checking after the routine returns could not
    // tell whether the words were cleared before or after the thread was created.
    Fake<fn::osCreateThread_velkor> create([&](uint8_t* rdram, velkor_context*) {
        cleared = {lw(rdram, thread), lw(rdram, thread + 8)};
    });
    Harness h;
    h.rdram.write_words(thread, {0x11111111, 0x22222222, 0x33333333});
    // Four arguments use the registers; the last two travel on the stack and must be handed on
    // there in the same order.
    h.args({thread, 5, 0x80246DF8, 0x80330000}).stack_args({0x80360000, 10});
    h.call(func_80246338, {{thread, 4}, {thread + 8, 4}});
    ASSERT_EQ(create.calls().size(), 1u);
    EXPECT_EQ(cleared, (std::array<uint32_t, 2>{0, 0}));
    EXPECT_EQ(create.calls()[0].a, (std::array<uint32_t, 4>{thread, 5, 0x80246DF8, 0x80330000}));
    EXPECT_EQ(create.calls()[0].stack[0], 0x80360000u);
    EXPECT_EQ(create.calls()[0].stack[1], 10u);
    // Just the words at +0 and +8 are cleared. The one between them keeps its value, so the whole
    // record must not be wiped.
    EXPECT_EQ(h.rdram.word(thread + 4), 0x22222222u);
}

TEST(Contracts12, LabelledValueIsPrintedOnlyWhenTheDebugSwitchesAllow) {
    struct Row {
        uint8_t hidden;
        uint32_t mode;
        bool prints;
    };
    // The byte must be 0 and the mode must be one that prints: 1 and 3 do, 2 does not. A hidden
    // byte of 1 wins over mode 1.
    for (const Row& row : {Row{0, 1, true}, Row{0, 3, true}, Row{0, 2, false}, Row{1, 1, false}}) {
        Fake<fn::func_802CA460> print;
        Harness h;
        h.rdram.write(0x80330E98, {row.hidden});
        h.rdram.write_words(0x8033D260, {row.mode});
        h.args({0x80338000, 0xFFFFFFF6}).call(func_802CA618);
        ASSERT_EQ(print.calls().size(), row.prints ? 1u : 0u);
        if (row.prints) {
            EXPECT_EQ(print.calls()[0].a[0], 0x80361290u);
            EXPECT_EQ(print.calls()[0].a[1], 0x80338000u);
            // -10 has to arrive with its sign bits intact, and the label pointer is handed on
            // without being read here.
            EXPECT_EQ(print.calls()[0].a[2], 0xFFFFFFF6u);
        }
    }
}

TEST(Contracts12, HangingStartStopsTheSpeedAndPlacesUnderTheCeiling) {
    constexpr uint32_t state = 0x8033B170;
    Fake<fn::func_80378800> copy;
    Harness h;
    h.rdram.write_words(state + 0x88, {0x80300800});
    h.rdram.plant_table<float>(state + 0x54, {7.0f, 8.0f, 9.0f});
    h.rdram.write_f32(state + 0x6C, 500.0f);
    h.args({state}).call(func_8025EED0, {{state + 0x40, 4}, {state + 0x54, 12}});
    EXPECT_EQ(h.rdram.f32(state + 0x54), 0.0f);
    EXPECT_EQ(h.rdram.f32(state + 0x58), 0.0f);
    EXPECT_EQ(h.rdram.f32(state + 0x5C), 0.0f);
    // The height at +0x40 is the ceiling height at +0x6C less 160: 500 - 160 = 340.
    EXPECT_EQ(h.rdram.f32(state + 0x40), 340.0f);
}

// In a node, +4 is the previous sibling, +8 the next and +0xC the parent; the parent's +0x10 names
// the first child. The siblings form a closed ring, so the first one's previous link names the
// last one.
TEST(Contracts12, UnlinkLeavesTheRingWithoutTheNodeAndGivesTheParent) {
    constexpr uint32_t parent = 0x80310000, a = 0x80310100, b = 0x80310200, c = 0x80310300;
    auto link = [](Harness& h, uint32_t node, uint32_t prev, uint32_t next, uint32_t up) {
        h.rdram.write_words(node + 4, {prev, next, up});
    };
    // Taking out `a` has to move the parent's first child on to `b`. Taking out `b`, which is not
    // first, has to leave that pointer at `a`.
    for (uint32_t removed : {a, b}) {
        Harness h;
        h.rdram.write_words(parent + 0x10, {a});
        link(h, a, c, b, parent);
        link(h, b, a, c, parent);
        link(h, c, b, a, parent);
        h.args({removed}).sets({reg::v0}).call(func_8037C0BC, {{a + 4, 8}, {b + 4, 8}, {c + 4, 8}, {parent + 0x10, 4}});
        EXPECT_EQ(h.v0(), parent);
        const uint32_t first = h.rdram.word(parent + 0x10);
        EXPECT_EQ(first, removed == a ? b : a);
        std::vector<uint32_t> ring{first};
        // The walk follows the next links until it is back at the start. The cap of four entries
        // stops it if the ring never closes, and the comparison below then fails.
        for (uint32_t n = h.rdram.word(first + 8); n != first && ring.size() < 4; n = h.rdram.word(n + 8)) ring.push_back(n);
        EXPECT_EQ(ring, (removed == a ? std::vector<uint32_t>{b, c} : std::vector<uint32_t>{a, c}));
        // The walk covers the forward links; this checks that a backward link was mended too.
        EXPECT_EQ(h.rdram.word(ring[1] + 4), ring[0]);
    }
    // A lone node is its own neighbour on both sides. Removing it must leave the parent with no
    // child, not with a pointer to the removed node.
    Harness only;
    only.rdram.write_words(parent + 0x10, {a});
    link(only, a, a, a, parent);
    only.args({a}).sets({reg::v0}).call(func_8037C0BC, {{a + 4, 8}, {parent + 0x10, 4}});
    EXPECT_EQ(only.rdram.word(parent + 0x10), 0u);
}

TEST(Contracts12, WallPushWritesThePointBackAndGivesTheWallCount) {
    constexpr uint32_t point = 0x80310000;
    for (uint32_t walls : {0u, 2u}) {
        std::array<float, 5> seen{};
        // The record starts with five floats: the three coordinates, then the two limits in
        // argument order. The fake shifts x to 15 when there are walls, as a push would, and that
        // change has to come back to the point.
        Fake<fn::func_80380E8C> test([&](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t record = gpr(ctx, reg::a0);
            for (uint32_t k = 0; k < 5; ++k) seen[k] = lwc1(rdram, record + 4 * k);
            if (walls != 0) swc1(rdram, record + 0, 15.0f);
            returns_v0(ctx, walls);
        });
        Harness h;
        h.rdram.plant_table<float>(point, {10.0f, 20.0f, 30.0f});
        // The coordinates are passed as three separate addresses, so each is read and written
        // through its own pointer; here they happen to be neighbours.
        h.args({point, point + 4, point + 8, f32_to_bits(60.0f)}).stack_args({f32_to_bits(50.0f)});
        h.sets({reg::v0}).call(func_80380DE8, {{point, 12}});
        EXPECT_EQ(seen, (std::array<float, 5>{10.0f, 20.0f, 30.0f, 60.0f, 50.0f}));
        EXPECT_EQ(h.v0(), walls);
        EXPECT_EQ(h.rdram.f32(point), walls != 0 ? 15.0f : 10.0f);
        EXPECT_EQ(h.rdram.f32(point + 4), 20.0f);
        EXPECT_EQ(h.rdram.f32(point + 8), 30.0f);
    }
}

TEST(Contracts12, BobbingAddsOnEvenFrames) {
    struct Row {
        uint32_t timer;
        float y;
    };
    // Zero counts as an even frame too, so both rows add the full 3 to 100.
    for (const Row& row : {Row{4, 103.0f}, Row{0, 103.0f}}) {
        Current h;
        h.rdram.write_words(cur + 0x154, {row.timer});
        h.rdram.write_f32(cur + 0xA4, 100.0f);
        h.float_args(3.0f).call(func_802A18DC, {{cur + 0xA4, 4}});
        EXPECT_EQ(h.rdram.f32(cur + 0xA4), row.y) << row.timer;
    }
}

TEST(Contracts12, TransformFromAnglesAndATranslation) {
    constexpr uint32_t matrix = 0x80310000, translation = 0x80310100, angles = 0x80310200;
    struct Row {
        std::array<uint16_t, 3> angles;
        std::array<float, 16> expected;
    };
    // row vector times the matrix; a quarter turn about y takes +x to -z and +z to +x
    for (const Row& row : {Row{{0, 0, 0}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, -6, 7, 1}},
                           Row{{0, 0x4000, 0}, {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 5, -6, 7, 1}}}) {
        Harness h;
        std::vector<float> table(records::sine_table_entries);
        // One turn takes 4096 steps, so the table index is the angle divided by 16: 0x4000 lands
        // on 1024, where the sine is 1. The formula also holds for entries beyond one full turn.
        for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<float>(std::sin(2.0 * M_PI * i / 4096.0));
        h.rdram.plant_table<float>(records::sine_table, std::span<const float>(table));
        h.rdram.plant_table<float>(translation, {5.0f, -6.0f, 7.0f});
        h.rdram.plant_table<uint16_t>(angles, {row.angles[0], row.angles[1], row.angles[2]});
        h.args({matrix, translation, angles}).call(func_80379440, {{matrix, 64}});
        // Sines that should be exactly 0 come out as tiny remainders of the approximated pi, hence
        // a tolerance in place of equality.
        for (uint32_t k = 0; k < 16; ++k) EXPECT_NEAR(h.rdram.f32(matrix + 4 * k), row.expected[k], 1e-6) << k;
    }
}

TEST(Contracts12, OverlapPassOverARunOfListMembers) {
    constexpr uint32_t a = 0x80304000, b1 = 0x80304400, b2 = 0x80304800, b3 = 0x80304C00, end = 0x80305000;
    for (uint32_t a_off : {0u, 1u}) {
        // This test answers yes for b1 and b2 and no for b3. The second test must follow a yes, so
        // b3 gets the first test alone.
        Fake<fn::func_802C8FE4> first([](uint8_t*, velkor_context* ctx) { returns_v0(ctx, gpr(ctx, reg::a1) != b3); });
        Fake<fn::func_802C91EC> second;
        Harness h;
        h.rdram.write_words(a + 0x9C, {a_off});
        for (uint32_t b : {b1, b2, b3}) h.rdram.write_f32(b + 0x200, 30.0f);
        // Members are linked through +0x60 and the run stops at `end`, which is itself not tested.
        h.rdram.write_words(b1 + 0x60, {b2});
        h.rdram.write_words(b2 + 0x60, {b3});
        h.rdram.write_words(b3 + 0x60, {end});
        // A non-zero word at +0x9C takes an object out of the pass. For b2 that skips one member
        // but the walk goes on to b3; for `a` itself nothing is tested at all.
        h.rdram.write_words(b2 + 0x9C, {1});
        h.args({a, b1, end}).call(func_802C93F8);
        std::vector<std::pair<fn::Id, uint32_t>> seen;
        for (const Call& c : gvda::testing::call_log()) {
            EXPECT_EQ(c.a[0], a);
            seen.emplace_back(c.callee, c.a[1]);
        }
        using P = std::pair<fn::Id, uint32_t>;
        const std::vector<P> tested{{fn::func_802C8FE4, b1}, {fn::func_802C91EC, b1}, {fn::func_802C8FE4, b3}};
        EXPECT_EQ(seen, a_off ? std::vector<P>{} : tested);
    }
}

TEST(Contracts12, AbsoluteValueOfTheEngineSegment) {
    for (float x : {-2.5f, 2.5f, 0.0f}) {
        Harness h;
        // This is a separate routine at another address from the earlier absolute value, so each
        // needs its own test even though the two give the same results.
        h.float_args(x).sets_float({0}).call(func_802E3F68);
        EXPECT_EQ(h.f0(), std::fabs(x)) << x;
    }
}

// Each element becomes 16.16 fixed point. The first 32 bytes take the sixteen integer halves, two
// to a word, and the last 32 take the fractions. -0.5 is 0xFFFF8000, so its integer half is 0xFFFF
// (-1) and its fraction 0x8000.
TEST(Contracts12, FloatMatrixToTheConsolesFixedPointForm) {
    constexpr uint32_t from = 0x80310000, to = 0x80310100;
    Harness h;
    h.rdram.plant_table<float>(from, {1.5f, -0.5f, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    h.args({from, to}).call(func_80329450, {{to, 64}});
    EXPECT_EQ(h.rdram.word(to), 0x0001FFFFu);      // integer halves of 1.5 and -0.5
    EXPECT_EQ(h.rdram.word(to + 32), 0x80008000u); // their fractions
    // The word at +8 pairs elements 4 and 5, which are 0 and 1; the one at +28 pairs elements 14
    // and 15, again 0 and 1. Their fractions, such as the word at +40, are zero.
    EXPECT_EQ(h.rdram.word(to + 8), 0x00000001u);
    EXPECT_EQ(h.rdram.word(to + 28), 0x00000001u);
    EXPECT_EQ(h.rdram.word(to + 40), 0u);
}

TEST(Contracts12, SetsBitFourOfAnObjectsFlags) {
    Harness h;
    h.rdram.plant_table<uint16_t>(other + 0x02, {0x8011});
    h.args({other}).call(func_802A19AC, {{other + 0x02, 2}});
    // Three bits are set beforehand and must survive: 0x8011 with 4 added is 0x8015.
    EXPECT_EQ(h.rdram.half(other + 0x02), 0x8015);
}

TEST(Contracts12, IsThePlayerInActionHexA880456) {
    for (uint32_t action : {0x00880456u, 0x00880457u}) {
        Harness h;
        // This address is +0x0C in the record at 0x8033B170, the place of the action word in the
        // other tests. The second value differs in its lowest bit alone and must give 0.
        h.rdram.write_words(0x8033B17C, {action});
        h.sets({reg::v0}).call(func_802A0154);
        EXPECT_EQ(h.v0(), action == 0x00880456u ? 1u : 0u);
    }
}

TEST(Contracts12, NodeOfKind28WithItsKindByteAndTwoWords) {
    constexpr uint32_t node = 0x80310000, pool = 0x80320000;
    // The fake writes the shared node header, because the routine builds on it: the byte at +2 is
    // filled in beside the flags value 1 that the header left there.
    Fake<fn::func_8037B220> init([](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t n = gpr(ctx, reg::a0);
        sh(rdram, n, static_cast<uint16_t>(gpr(ctx, reg::a1)));
        sh(rdram, n + 2, 1);
        sw(rdram, n + 4, n);
        sw(rdram, n + 8, n);
        sw(rdram, n + 0xC, 0);
        sw(rdram, n + 0x10, 0);
    });
    {
        Harness h;
        // A pool of 0 with a node address builds the node in place. Only the low byte of 0x1234 is
        // kept, as the upper byte of the halfword at +2, so 0x34 beside flag 1 reads 0x3401.
        h.args({0, node, 0x1234, 0x80330000}).stack_args({0x80331111}).sets({reg::v0});
        h.call(func_8037B940, {{node, 28}});
        EXPECT_EQ(h.v0(), node);
        EXPECT_EQ(h.rdram.half(node), 28);
        EXPECT_EQ(h.rdram.half(node + 2), 0x3401);
        EXPECT_EQ(h.rdram.word(node + 0x14), 0x80330000u);
        EXPECT_EQ(h.rdram.word(node + 0x18), 0x80331111u);
    }
    {
        // With a pool the node's memory is requested from it: 28 bytes, which ends just after the
        // last word at +0x18. The pool has no room here, and the null answer must come back as the
        // result.
        Fake<fn::func_80278AB8> allocate([](uint8_t*, velkor_context* ctx) { returns_v0(ctx, 0); });
        Harness h;
        h.args({pool, node, 0x12, 0x80330000}).stack_args({0x80331111}).sets({reg::v0}).call(func_8037B940);
        EXPECT_EQ(h.v0(), 0u);
        ASSERT_EQ(allocate.calls().size(), 1u);
        EXPECT_EQ(allocate.calls()[0].a[0], pool);
        EXPECT_EQ(allocate.calls()[0].a[1], 28u);
    }
}

TEST(Contracts12, PickUpTheInteractingObjectWhenNothingIsHeld) {
    constexpr uint32_t state = 0x8033B170, touched = 0x80304000;
    for (uint32_t held : {0u, 0x80306000u}) {
        Fake<fn::func_8029E1B0> link;
        Harness h;
        // The two words are neighbours: the held object at +0x7C and the touched one at +0x80.
        h.rdram.write_words(state + 0x7C, {held, touched});
        h.args({state}).call(func_8024C66C, {{state + 0x7C, 4}});
        EXPECT_EQ(h.rdram.word(state + 0x7C), held ? held : touched);
        // An object already held blocks the pick-up: the word keeps it and the touched object gets
        // no link call.
        ASSERT_EQ(link.calls().size(), held ? 0u : 1u);
        if (!held) {
            EXPECT_EQ(link.calls()[0].a[0], touched);
            EXPECT_EQ(link.calls()[0].a[1], 0x13003464u);
        }
    }
}

TEST(Contracts12, SubPoolOpensWithItsRecordInFront) {
    constexpr uint32_t block = 0x80320000;
    struct Row {
        uint32_t size, side, rounded;
        bool room;
    };
    // The size is rounded up to a multiple of 4, so 0x101 becomes 0x104, and 16 bytes are added
    // for the record: 0x114 are taken. 0x200 is already a multiple and stays. The last row has no
    // room, and the result must be 0.
    for (const Row& row : {Row{0x101, 1, 0x104, true}, Row{0x200, 0, 0x200, true}, Row{0x200, 0, 0x200, false}}) {
        Fake<fn::func_80278120> take([&](uint8_t*, velkor_context* ctx) { returns_v0(ctx, row.room ? block : 0); });
        Harness h;
        h.args({row.size, row.side}).sets({reg::v0}).call(func_80278A14, {{block, 16}});
        ASSERT_EQ(take.calls().size(), 1u);
        EXPECT_EQ(take.calls()[0].a[0], row.rounded + 16);
        EXPECT_EQ(take.calls()[0].a[1], row.side);
        EXPECT_EQ(h.v0(), row.room ? block : 0u);
        if (row.room) {
            EXPECT_EQ(h.rdram.word(block), row.rounded);
            EXPECT_EQ(h.rdram.word(block + 4), 0u);
            // Both pointers begin just behind the record, where the usable bytes start, and the
            // word before them is 0.
            EXPECT_EQ(h.rdram.word(block + 8), block + 16);
            EXPECT_EQ(h.rdram.word(block + 12), block + 16);
        }
    }
}

TEST(Contracts12, RaisedAndScaledChildOnlyWhileSpawningIsOn) {
    constexpr uint32_t parent = 0x80304000, child = 0x80306000;
    for (uint32_t enabled : {1u, 0u}) {
        Fake<fn::func_8029EDCC> spawn([](uint8_t*, velkor_context* ctx) { returns_v0(ctx, child); });
        Fake<fn::func_8029F404> scale;
        Harness h;
        // This word switches spawning on. At 0 the routine must return 0 and must not ask for a
        // child.
        h.rdram.write_words(0x80361150, {enabled});
        h.rdram.write_f32(child + 0xA4, 100.0f);
        // The height offset is the low half of its argument: 0xFFF6 is -10, so the child's 100
        // becomes 90. The 1 in the upper half must be ignored.
        h.args({0x0001FFF6, f32_to_bits(2.5f), parent, 0x6B}).stack_args({0x13004321}).sets({reg::v0});
        h.call(func_8029EE24, {{child + 0xA4, 4}});
        EXPECT_EQ(h.v0(), enabled ? child : 0u);
        ASSERT_EQ(spawn.calls().size(), enabled);
        if (enabled) {
            EXPECT_EQ(spawn.calls()[0].a[0], parent);
            EXPECT_EQ(spawn.calls()[0].a[1], 0x6Bu);
            EXPECT_EQ(spawn.calls()[0].a[2], 0x13004321u);
            EXPECT_EQ(h.rdram.f32(child + 0xA4), 90.0f);
            ASSERT_EQ(scale.calls().size(), 1u);
            EXPECT_EQ(scale.calls()[0].a[0], child);
            EXPECT_EQ(scale.calls()[0].a[1], f32_to_bits(2.5f));
        }
    }
}

TEST(Contracts12, ScaledMatrixRowsInPlaceOrApart) {
    constexpr uint32_t in = 0x80310000, out = 0x80310100, factors = 0x80310200;
    // With the source as destination, each element must be read before it is overwritten. The
    // expected values come from the copy in `m`, since the planted matrix is then gone.
    for (uint32_t dst : {out, in}) {
        Harness h;
        std::vector<float> m(16);
        for (int k = 0; k < 16; ++k) m[k] = static_cast<float>(k + 1);
        h.rdram.plant_table<float>(in, std::span<const float>(m));
        h.rdram.plant_table<float>(factors, {2.0f, -1.0f, 0.5f});
        h.args({dst, in, factors}).call(func_8037A29C, {{dst, 64}});
        for (int k = 0; k < 16; ++k) {
            // Each of the first three rows has its own factor, and the last row, the translation,
            // is kept as it is. Element 5 is 6 and lies in the second row, so it becomes -6.
            const float f = k < 4 ? 2.0f : k < 8 ? -1.0f : k < 12 ? 0.5f : 1.0f;
            EXPECT_EQ(h.rdram.f32(dst + 4 * k), m[k] * f) << k;
        }
    }
}

TEST(Contracts12, AnimationIndexEntryGivesTheValueIndexAndAdvances) {
    constexpr uint32_t cursor = 0x80310000, entry = 0x80310100;
    struct Row {
        int16_t frame;
        uint32_t index;
    };
    // The entry says 5 values starting at index 40. Frame 4 gives 40 + 4 = 44, and from frame 5 on
    // the last value is held, so 5 and 100 give 44 as well.
    for (const Row& row : {Row{0, 40}, Row{4, 44}, Row{5, 44}, Row{100, 44}}) {
        Harness h;
        h.rdram.write_words(cursor, {entry});
        h.rdram.plant_table<uint16_t>(entry, {5, 40});
        h.args({static_cast<uint32_t>(row.frame), cursor}).sets({reg::v0}).call(func_8037C7D8, {{cursor, 4}});
        EXPECT_EQ(h.v0(), row.index) << row.frame;
        // The cursor moves past one entry, two halfwords or four bytes, whichever frame was asked
        // for. The next call then reads the following entry.
        EXPECT_EQ(h.rdram.word(cursor), entry + 4);
    }
}

TEST(Contracts12, VerticalSpeedThenAnimation) {
    Fake<fn::func_8029F4B4> start;
    Current h;
    // The speed goes in f12 but still uses up a0, so the animation number 3 is in a1.
    h.float_args(12.5f).args({0, 3}).call(func_802A0198, {{cur + 0xB0, 4}});
    EXPECT_EQ(h.rdram.f32(cur + 0xB0), 12.5f);
    ASSERT_EQ(start.calls().size(), 1u);
    EXPECT_EQ(start.calls()[0].a[0], 3u);
}

TEST(Contracts12, OnceOnlyPlayerSoundWithItsReplacementUnderFlagFour) {
    constexpr uint32_t state = 0x8033B170;
    for (uint32_t flags : {0u, 4u}) {
        Fake<fn::func_80251444> play;
        Harness h;
        h.rdram.write_words(state + 0x04, {flags});
        h.args({state, 0x04088081}).call(func_802515D8);
        ASSERT_EQ(play.calls().size(), 1u);
        EXPECT_EQ(play.calls()[0].a[0], state);
        // The replacement is the same code as for func_80251574, but the sound goes out through a
        // different routine, func_80251444.
        EXPECT_EQ(play.calls()[0].a[1], flags ? 0x042B9081u : 0x04088081u);
        EXPECT_EQ(play.calls()[0].a[2], 1u);
    }
}

TEST(Contracts12, FrameOpeningCallsItsFiveStepsInOrder) {
    Fake<fn::func_80277FF0> segments;
    Fake<fn::func_80246E70> rdp;
    Fake<fn::func_802471A4> rsp;
    Fake<fn::func_80247284> fourth;
    Fake<fn::func_802473C8> fifth;
    Harness h;
    h.call(func_80247CCC);
    std::vector<fn::Id> order;
    // Just the callee of each entry is kept, so the comparison covers the order and the exact set
    // of calls and leaves their arguments open.
    for (const Call& c : gvda::testing::call_log()) order.push_back(c.callee);
    EXPECT_EQ(order, (std::vector<fn::Id>{fn::func_80277FF0, fn::func_80246E70, fn::func_802471A4, fn::func_80247284,
                                          fn::func_802473C8}));
}

namespace {

// The node header routine as its entry describes it: kind, flags 1, a ring of its own, no parent or child.
void node_header(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t n = gpr(ctx, reg::a0);
    sh(rdram, n, static_cast<uint16_t>(gpr(ctx, reg::a1)));
    sh(rdram, n + 2, 1);
    // Both sibling links name the node itself, which makes a ring of one; the node constructors
    // can rely on links that are not null.
    sw(rdram, n + 4, n);
    sw(rdram, n + 8, n);
    sw(rdram, n + 0xC, 0);
    sw(rdram, n + 0x10, 0);
}

} // namespace

TEST(Contracts12, EmptySchedulerHookChangesNothing) {
    Harness h;
    h.call(func_802461DC);
    // No callee is faked here, so the check concerns the log as a whole.
    EXPECT_TRUE(gvda::testing::call_log().empty());
}

TEST(Contracts12, EventBitsAreTakenWhenAnyIsSet) {
    struct Row {
        uint32_t events, mask, after, result;
    };
    // One matching bit is enough. The answer is a plain 1, not the matching bits, and the bits in
    // the mask are cleared: 0xC001 with mask 0x8000 leaves 0x4001. With no match the result is 0
    // and the word stays as it is.
    for (const Row& row : {Row{0x0000C001, 0x00008000, 0x00004001, 1}, Row{0x0000C001, 0x0000C000, 0x00000001, 1},
                           Row{0x00000001, 0x00008000, 0x00000001, 0}}) {
        Current h;
        h.rdram.write_words(cur + 0x134, {row.events});
        h.args({row.mask}).sets({reg::v0}).call(func_802A0514, {{cur + 0x134, 4}});
        EXPECT_EQ(h.v0(), row.result);
        EXPECT_EQ(h.rdram.word(cur + 0x134), row.after);
    }
}

TEST(Contracts12, DebugProbeAtTheReferenceObject) {
    constexpr uint32_t reference = 0x80304000;
    Fake<fn::func_80381F08> probe;
    Harness h;
    h.rdram.write_words(0x80361158, {reference});
    // The three coordinates are all different, so passing the height 99 in place of x or z would
    // show.
    h.rdram.plant_table<float>(reference + 0xA0, {12.5f, 99.0f, -7.25f});
    h.call(func_802CA918);
    ASSERT_EQ(probe.calls().size(), 1u);
    EXPECT_EQ(probe.calls()[0].f12, 12.5f);
    EXPECT_EQ(probe.calls()[0].f14, -7.25f);
}

TEST(Contracts12, RoundedShortsOfAFloatVector) {
    constexpr uint32_t dst = 0x80310000, src = 0x80310100;
    Harness h;
    // Halves round away from zero: 1.5 gives 2 and -1.5 gives -2. Plain truncation would give 1
    // and -1. 0.49 falls to 0.
    h.rdram.plant_table<float>(src, {1.5f, -1.5f, 0.49f});
    h.args({dst, src}).call(func_80378B34, {{dst, 6}});
    EXPECT_EQ(static_cast<int16_t>(h.rdram.half(dst)), 2);
    EXPECT_EQ(static_cast<int16_t>(h.rdram.half(dst + 2)), -2);
    EXPECT_EQ(static_cast<int16_t>(h.rdram.half(dst + 4)), 0);
}

TEST(Contracts12, KindNumberOfAPickUpByItsScript) {
    struct Row {
        uint32_t script, kind;
    };
    // Four scripts have a kind of their own. The last row is just four bytes past the script of
    // kind 2 and gives 0, the answer for an unknown script, so the match is exact and not by
    // range.
    for (const Row& row : {Row{0x13003DF8, 1}, Row{0x13003DD8, 4}, Row{0x13003DB8, 8}, Row{0x13003E1C, 2},
                           Row{0x13003E20, 0}}) {
        Fake<fn::func_80277FA8> convert([&](uint8_t*, velkor_context* ctx) { returns_v0(ctx, row.script); });
        Harness h;
        // The object stores a plain address; the comparison uses the form that the conversion
        // routine returns for it, so the faked answer decides the kind here.
        h.rdram.write_words(other + 0x20C, {0x80401234});
        h.args({other}).sets({reg::v0}).call(func_8024BFF0);
        EXPECT_EQ(h.v0(), row.kind) << row.script;
        ASSERT_EQ(convert.calls().size(), 1u);
        EXPECT_EQ(convert.calls()[0].a[0], 19u);
        EXPECT_EQ(convert.calls()[0].a[1], 0x80401234u);
    }
}

TEST(Contracts12, PickUpIsPossibleByActionAndObjectState) {
    constexpr uint32_t state = 0x8033B170;
    struct Row {
        uint32_t action, argument, object_flags, result;
    };
    // The answer depends on three inputs. Object flag 0x4 refuses the pick-up in action 0x0188088A
    // but not in 0x00800380. Action 0x00800457 with argument 2 is refused without any flag, and an
    // action such as 0x0C400201 gives 0.
    for (const Row& row : {Row{0x00880456, 9, 0x0, 1}, Row{0x0188088A, 0, 0x4, 0}, Row{0x00800380, 1, 0x4, 1},
                           Row{0x00800457, 2, 0x0, 0}, Row{0x0C400201, 0, 0x0, 0}}) {
        Harness h;
        h.rdram.write_words(state + 0x0C, {row.action});
        h.rdram.write_words(state + 0x1C, {row.argument});
        h.rdram.write_words(other + 0x190, {row.object_flags});
        h.args({state, other}).sets({reg::v0}).call(func_8024CB58);
        EXPECT_EQ(h.v0(), row.result) << row.action;
    }
}

TEST(Contracts12, SoundFrameUpdateIsForwarded) {
    Fake<fn::func_8031FD84> frame;
    Harness h;
    h.call(func_802494D8);
    EXPECT_EQ(frame.calls().size(), 1u);
}

TEST(Contracts12, LevelExitSelectsUpdateModeFour) {
    Harness h;
    // The word holds two halfwords, 2 and 5. The mode in the upper one becomes 4 and the lower one
    // restarts at 0, giving 0x00040000.
    h.rdram.write_words(0x8033B238, {0x00020005});
    // Only the low half of the argument is stored, so the 0xFFFF above it must not spill into the
    // neighbouring bytes.
    h.args({0xFFFF0123}).call(func_8024978C, {{0x8033B238, 4}, {0x8033B250, 2}});
    EXPECT_EQ(h.rdram.word(0x8033B238), 0x00040000u);
    EXPECT_EQ(h.rdram.half(0x8033B250), 0x0123);
}

TEST(Contracts12, TimeSourceGivesSixtyFourBitZero) {
    Harness h;
    // A 64-bit result comes back in the pair v0 and v1, so both registers have to be zero;
    // clearing one would leave a huge or a stray value.
    h.sets({reg::v0, reg::v1}).call(func_802CA3B0);
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(h.v1(), 0u);
}

TEST(Contracts12, NormalisesAVectorInPlace) {
    constexpr uint32_t v = 0x80310000;
    Fake<fn::func_80323A50> root([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::sqrt(get_f32(ctx, 12))); });
    Harness h;
    // The length is 5, so 3 becomes 0.6 and -4 becomes -0.8. Neither fits a float exactly, hence
    // the comparison with a few units of slack, while the zero must stay exact.
    h.rdram.plant_table<float>(v, {3.0f, 0.0f, -4.0f});
    h.args({v, v + 4, v + 8}).call(func_803296C0, {{v, 12}});
    EXPECT_FLOAT_EQ(h.rdram.f32(v), 0.6f);
    EXPECT_EQ(h.rdram.f32(v + 4), 0.0f);
    EXPECT_FLOAT_EQ(h.rdram.f32(v + 8), -0.8f);
}

TEST(Contracts12, NodeConstructorsOfKinds47And40) {
    constexpr uint32_t node = 0x80310000;
    Fake<fn::func_8037B220> init(node_header);
    {
        Harness h;
        // The argument is sign-extended, and its low half 0x8123 is what the node keeps at +0x14.
        h.args({0, node, 0xFFFF8123, 0}).sets({reg::v0}).call(func_8037BAD4, {{node, 24}});
        EXPECT_EQ(h.v0(), node);
        EXPECT_EQ(h.rdram.half(node), 47);
        EXPECT_EQ(h.rdram.half(node + 0x14), 0x8123);
    }
    {
        Harness h;
        // Three values are packed into one word: a halfword, then the low byte of the fourth
        // argument (0x34) and the low byte of the stack argument (0xAB). The upper bytes are
        // dropped.
        h.args({0, node, 0x0777, 0x1234}).stack_args({0x56AB}).sets({reg::v0}).call(func_8037BD24, {{node, 24}});
        EXPECT_EQ(h.v0(), node);
        EXPECT_EQ(h.rdram.half(node), 40);
        EXPECT_EQ(h.rdram.half(node + 0x14), 0x0777);
        EXPECT_EQ(h.rdram.byte(node + 0x16), 0x34);
        EXPECT_EQ(h.rdram.byte(node + 0x17), 0xAB);
    }
}

TEST(Contracts12, NodeConstructorsOfKinds22And26CopyAShortVector) {
    constexpr uint32_t node = 0x80310000, vector = 0x80310100;
    // Both constructors share one layout and differ in the kind number alone, so one body serves
    // them. From 0x1FF just the low byte survives, which together with flag 1 gives 0xFF01.
    for (auto [func, kind] : {std::pair<velkor_func_t*, int>{func_8037B7F8, 22}, std::pair<velkor_func_t*, int>{func_8037BBEC, 26}}) {
        Fake<fn::func_8037B220> init(node_header);
        Harness h;
        h.rdram.plant_table<uint16_t>(vector, {0x1111, 0x8000, 0xFFFF});
        h.args({0, node, 0x1FF, 0x80330000}).stack_args({vector}).sets({reg::v0}).call(func, {{node, 32}});
        EXPECT_EQ(h.v0(), node);
        EXPECT_EQ(h.rdram.half(node), kind);
        EXPECT_EQ(h.rdram.half(node + 2), 0xFF01);
        EXPECT_EQ(h.rdram.word(node + 0x14), 0x80330000u);
        // The six bytes are compared with the source, so the vector has to be copied into the
        // node; keeping its address would fail.
        EXPECT_EQ(h.rdram.read(node + 0x18, 6), h.rdram.read(vector, 6));
    }
}

TEST(Contracts12, BackgroundVolumeTargetAndItsFade) {
    constexpr uint32_t player0 = 0x80222618;
    struct Row {
        uint8_t sequence, request_1, request_2, cap_40;
        uint16_t cap_20;
        bool enabled;
        uint32_t target;
    };
    // Sequences 255 and 26 give 255 without touching the volume. No request gives 255 as well, but
    // restores it. 0xE4 and 0x94 count as 100 and 20 without their top bits, and the lower one
    // wins. The caps are upper limits: 100 falls to 40 or 20, while 30 stays under the 40. In the
    // last row the player is off and 100 is reported with no fade.
    for (const Row& row : {Row{255, 100, 0, 0, 0, true, 255}, Row{26, 100, 0, 0, 0, true, 255},
                           Row{3, 0, 0, 0, 0, true, 255}, Row{3, 0xE4, 0x94, 1, 0, true, 20},
                           Row{3, 100, 0, 1, 0, true, 40}, Row{3, 100, 0, 0, 1, true, 20},
                           Row{3, 30, 0, 1, 0, true, 30}, Row{3, 100, 0, 0, 0, false, 100}}) {
        Fake<fn::func_8031E6A4> restore;
        Fake<fn::func_8031E710> lower;
        Harness h;
        h.rdram.write(0x803331AC, {row.sequence});
        h.rdram.write(0x80364B82, {row.request_1, row.cap_40});
        h.rdram.write(0x8033322C, {row.request_2});
        h.rdram.plant_table<uint16_t>(0x80333220, {row.cap_20});
        // This is the table entry for sequence 3. On a restore, 127 must come out as a volume of
        // 1.0 at +0x20.
        h.rdram.write(0x80333188 + 3, {127});
        h.rdram.write_words(player0, {row.enabled ? 0x80000000u : 0u});
        h.rdram.write_f32(player0 + 0x18, 0.5f);
        h.rdram.write_f32(player0 + 0x20, 0.25f);
        // The fade length is the low half of the argument, 0x32 or 50, and the 1 above it is
        // ignored; the checks below mask the register for the same reason.
        h.args({0x10032}).sets({reg::v0}).call(func_80320F68, {{player0 + 0x20, 4}});
        EXPECT_EQ(h.v0(), row.target) << int(row.sequence) << " " << int(row.request_1);
        const bool active = row.sequence != 255 && row.sequence != 26 && row.enabled;
        ASSERT_EQ(restore.calls().size(), active && row.target == 255 ? 1u : 0u);
        ASSERT_EQ(lower.calls().size(), active && row.target != 255 ? 1u : 0u);
        if (!restore.calls().empty()) {
            EXPECT_EQ(restore.calls()[0].a[0], 0u);
            EXPECT_EQ(restore.calls()[0].a[1] & 0xFFFF, 50u);
            EXPECT_EQ(h.rdram.f32(player0 + 0x20), 1.0f); // the sequence's tabled volume
        }
        if (!lower.calls().empty()) {
            EXPECT_EQ(lower.calls()[0].a[0], 0u);
            EXPECT_EQ(lower.calls()[0].a[1] & 0xFFFF, 50u);
            EXPECT_EQ(lower.calls()[0].a[2], row.target);
        }
    }
}

TEST(Contracts12, PathFollowerAimsAlongTheSegmentAndAdvancesWhenPassed) {
    constexpr uint32_t path = 0x80310000;
    struct Row {
        uint32_t state, at; // +0x104, +0x100 (as a waypoint number)
        float x, y, z;
        uint32_t result, at_after, state_after;
        float tx, tz;
    };
    // The path runs (0, 0, 0), (100, 0, 0), (100, 0, 100). At x = 150 the follower is 50 past the
    // second point, so the result is 1 and the position moves on one waypoint. The heading is
    // still worked out toward the point just passed, hence tx = -50. Passing the last point before
    // the end gives -1.
    const Row rows[] = {
        {0, 9, 10, 0, 0, 0, 0, 0x8000, 90, 0},                // starts at the first waypoint
        {0x8000, 0, 150, 0, 0, 1, 1, 0x8000, -50, 0},         // passed the second
        {0x8001, 1, 100, 0, 120, 0xFFFFFFFF, 2, 0x8001, 0, -20}, // passed the last one before the end
        {0x8002, 2, 50, 0, 100, 0, 2, 0x8002, -50, -100},     // the path closes on its first point
    };
    for (const Row& row : rows) {
        std::vector<std::pair<float, float>> angles;
        Fake<fn::func_80323A50> root([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::sqrt(get_f32(ctx, 12))); });
        Fake<fn::func_8037A9A8> angle([&](uint8_t*, velkor_context* ctx) {
            angles.emplace_back(get_f32(ctx, 12), get_f32(ctx, 14));
            returns_v0(ctx, angles.size() == 1 ? 0x1111 : 0x0222);
        });
        Current h;
        // Each waypoint is four halfwords: its number, then x, y and z. A number of -1 ends the
        // list. At eight bytes apiece, waypoint n is found at path + 8 * n.
        h.rdram.plant_table<int16_t>(path, {0, 0, 0, 0, 1, 100, 0, 0, 2, 100, 0, 100, -1, 0, 0, 0});
        // In the first row the position word is an unrelated address. State 0 has to make the
        // routine start from the path at +0xFC instead of reading through it.
        h.rdram.write_words(cur + 0xFC, {path, row.at == 9 ? 0x80000000u : path + 8 * row.at, row.state});
        h.rdram.plant_table<float>(cur + 0xA0, {row.x, row.y, row.z});
        h.args({0}).sets({reg::v0}).call(func_802A2C5C, {{cur + 0x100, 8}, {cur + 0x108, 8}});
        EXPECT_EQ(h.v0(), row.result) << row.x << " " << row.z;
        EXPECT_EQ(h.rdram.word(cur + 0x100), path + 8 * row.at_after);
        EXPECT_EQ(h.rdram.word(cur + 0x104), row.state_after);
        ASSERT_EQ(angles.size(), 2u);
        EXPECT_EQ(angles[0], std::make_pair(row.tz, row.tx)); // heading toward the segment's end
        EXPECT_EQ(angles[1].first, std::sqrt(row.tz * row.tz + row.tx * row.tx));
        // The first angle worked out is the heading and the second the pitch, the reverse of
        // func_8037A69C. The distinct answers 0x1111 and 0x0222 would expose a swap of the two
        // words.
        EXPECT_EQ(h.rdram.word(cur + 0x10C), 0x1111u);
        EXPECT_EQ(h.rdram.word(cur + 0x108), 0x0222u);
    }
}

// The steps run in a fixed order: sounds at the object's position, then the node is unlinked, hung
// under the node at 0x8038BD88, and last put on the free list. Unlinking has to come before
// relinking, since a node has one set of sibling links.
TEST(Contracts12, ReleasedObjectLeavesItsNodeAndReturnsToTheFreeList) {
    Fake<fn::func_80321584> sounds;
    Fake<fn::func_8037C0BC> unlink;
    Fake<fn::func_8037C044> relink;
    Fake<fn::func_802C9984> free_list;
    Harness h;
    h.rdram.write_words(other + 0x74, {0x01010000});
    h.rdram.write_words(other + 0x6C, {0x80301000});
    h.rdram.write_words(other + 0x50, {0x80302000});
    h.rdram.plant_table<uint16_t>(other + 0x02, {0x8017});
    h.args({other}).call(func_802C9B68, {{other + 0x02, 2}, {other + 0x50, 4}, {other + 0x6C, 4}, {other + 0x74, 2}});
    // The halfword at +0x74 and the two pointer words at +0x6C and +0x50 are cleared, so a reused
    // object does not start with the old references.
    EXPECT_EQ(h.rdram.half(other + 0x74), 0);
    EXPECT_EQ(h.rdram.word(other + 0x6C), 0u);
    EXPECT_EQ(h.rdram.word(other + 0x50), 0u);
    const CallList& log = gvda::testing::call_log();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].callee, fn::func_80321584);
    EXPECT_EQ(log[0].a[0], other + 0x54);
    EXPECT_EQ(log[1].callee, fn::func_8037C0BC);
    EXPECT_EQ(log[1].a[0], other);
    EXPECT_EQ(log[2].callee, fn::func_8037C044);
    EXPECT_EQ(log[2].a[0], 0x8038BD88u);
    EXPECT_EQ(log[2].a[1], other);
    EXPECT_EQ(log[3].callee, fn::func_802C9984);
    EXPECT_EQ(log[3].a[0], 0x803610F0u);
    EXPECT_EQ(log[3].a[1], other);
}

TEST(Contracts12, ReachedThePointOrTurnedTowardIt) {
    // The distance test decides between two outcomes. When near, the result is 1 and the yaw stays
    // 0x1000. Otherwise the result is 0 and the yaw becomes what the turn routine returns.
    for (uint32_t near : {1u, 0u}) {
        Fake<fn::func_8037A9A8> angle([](uint8_t*, velkor_context* ctx) { returns_v0(ctx, 0x00014000); });
        Fake<fn::func_802E5208> within([&](uint8_t*, velkor_context* ctx) { returns_v0(ctx, near); });
        Fake<fn::func_8029E530> turn([](uint8_t*, velkor_context* ctx) { returns_v0(ctx, 0x1140); });
        Harness h;
        h.rdram.plant_table<float>(other + 0xA0, {10.0f, 0.0f, 20.0f});
        h.rdram.write_words(other + 0xC8, {0x1000});
        h.args({other, f32_to_bits(13.0f), f32_to_bits(5.0f), f32_to_bits(24.0f)}).stack_args({600});
        h.sets({reg::v0}).call(func_802E53F4, {{other + 0xC8, 4}});
        EXPECT_EQ(h.v0(), near);
        ASSERT_EQ(within.calls().size(), 1u);
        EXPECT_EQ(within.calls()[0].f12, 13.0f);
        EXPECT_EQ(within.calls()[0].f14, 5.0f);
        EXPECT_EQ(within.calls()[0].a[2], f32_to_bits(24.0f));
        // The radius comes in on the stack but moves to a3 for the inner routine, which takes no
        // object argument.
        EXPECT_EQ(within.calls()[0].a[3], 600u);
        // The angle is asked for in both cases, even when the point is already reached, with dz =
        // 24 - 20 = 4 before dx = 13 - 10 = 3.
        ASSERT_EQ(angle.calls().size(), 1u);
        EXPECT_EQ(angle.calls()[0].f12, 4.0f); // dz
        EXPECT_EQ(angle.calls()[0].f14, 3.0f); // dx
        ASSERT_EQ(turn.calls().size(), near ? 0u : 1u);
        if (!near) {
            EXPECT_EQ(turn.calls()[0].a[0], 0x1000u);
            // The target angle came back as 0x00014000, and its low half is what counts. The yaw
            // may move by at most the 320 passed as the step.
            EXPECT_EQ(static_cast<int16_t>(turn.calls()[0].a[1]), 0x4000);
            EXPECT_EQ(turn.calls()[0].a[2], 320u);
        }
        EXPECT_EQ(h.rdram.word(other + 0xC8), near ? 0x1000u : 0x1140u);
    }
}

TEST(Contracts12, SineOfATinyAngleIsTheAngleItself) {
    for (float x : {1.0e-5f, -1.0e-5f}) {
        Harness h;
        h.float_args(x).sets_float({0}).call(func_80325480);
        // Exact equality is justified: the next term of the sine series, x cubed over 6, is about
        // 1.7e-16 here, far below the spacing of floats near 1e-5.
        EXPECT_EQ(h.f0(), x);
    }
}
