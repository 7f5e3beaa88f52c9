// What the other subsystems' callers expect of this stretch's routines.
#include "game_test_kit.h"
#include "gvda/records.h"

#include <array>
#include <cmath>
#include <vector>

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

constexpr uint32_t current_pointer = 0x80361160;
constexpr uint32_t cur = 0x80300000;
constexpr uint32_t other = 0x80302000;

struct Current : Harness {
    Current() { rdram.write_words(current_pointer, {cur}); }
};

void returns_v0(velkor_context* ctx, uint32_t value) { set_gpr(ctx, reg::v0, value); }

} // namespace

TEST(Contracts12, StepSetsTheCurrentObjectsWord9CToMinusOne) {
    Current h;
    h.rdram.write_words(cur + 0x9C, {7});
    h.call(func_802A05B4, {{cur + 0x9C, 4}});
    EXPECT_EQ(h.rdram.word(cur + 0x9C), 0xFFFFFFFFu);
}

TEST(Contracts12, RandomFractionIsTheGeneratorsValueOver65536) {
    struct Row {
        uint32_t generated;
        float fraction;
    };
    for (const Row& row : {Row{0, 0.0f}, Row{0x4000, 0.25f}, Row{0xC000, 0.75f}, Row{0xFFFF, 65535.0f / 65536.0f}}) {
        Fake<fn::func_80383BB0> generator([&](uint8_t*, velkor_context* ctx) { returns_v0(ctx, row.generated); });
        Harness h;
        h.sets_float({0}).call(func_80383CB4);
        EXPECT_EQ(h.f0(), row.fraction) << row.generated;
        EXPECT_EQ(generator.calls().size(), 1u);
    }
}

TEST(Contracts12, ActionChangeCleansUpThenChangesAndReturnsItsResult) {
    constexpr uint32_t state = 0x8033B170;
    Fake<fn::func_8024C894> clean_up;
    Fake<fn::func_80252CF4> change([](uint8_t*, velkor_context* ctx) { returns_v0(ctx, 1); });
    Harness h;
    h.args({state, 0x0C400201, 0x55}).sets({reg::v0}).call(func_80253178);
    EXPECT_EQ(h.v0(), 1u);
    const std::vector<Call>& log = gvda::testing::call_log();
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
    for (const Row& row : {Row{44, 15}, Row{6, 18}, Row{44, 18}}) {
        std::array<float, 3> seen_vector{};
        std::array<uint16_t, 3> seen_angles{};
        Fake<fn::func_80379440> build([&](uint8_t* rdram, velkor_context* ctx) {
            for (uint32_t k = 0; k < 3; ++k) {
                seen_vector[k] = lwc1(rdram, gpr(ctx, reg::a1) + 4 * k);
                seen_angles[k] = lhu(rdram, gpr(ctx, reg::a2) + 2 * k);
            }
        });
        Harness h;
        h.rdram.plant_table<float>(other + 0x88 + 4 * row.position_slot, {1.5f, -2.25f, 300.0f});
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
    for (uint32_t parameter : {0x000012ABu, 0x0000FF01u}) {
        Fake<fn::func_8029ED20> spawn([](uint8_t*, velkor_context* ctx) { returns_v0(ctx, child); });
        Fake<fn::func_8029F0E0> copy;
        Fake<fn::func_8029E8BC> offset;
        Fake<fn::func_8029EF20> finish;
        Harness h;
        h.args({parameter, 0xFFFFFF9C, 50, 0x7FFF}).stack_args({parent, 0x6B, 0x13004321});
        h.sets({reg::v0}).call(func_8029EF64, {{child + 0x144, 4}, {child + 0x188, 4}});
        EXPECT_EQ(h.v0(), child);
        const std::vector<Call>& log = gvda::testing::call_log();
        ASSERT_EQ(log.size(), 4u);
        EXPECT_EQ(log[0].callee, fn::func_8029ED20);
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
    Fake<fn::func_80323A50> root([&](uint8_t*, velkor_context* ctx) {
        roots.push_back(get_f32(ctx, 12));
        set_f32(ctx, 0, std::sqrt(get_f32(ctx, 12)));
    });
    std::vector<std::pair<float, float>> angles;
    Fake<fn::func_8037A9A8> angle([&](uint8_t*, velkor_context* ctx) {
        angles.emplace_back(get_f32(ctx, 12), get_f32(ctx, 14));
        returns_v0(ctx, angles.size() == 1 ? 0x1111 : 0xFFFFA222);
    });
    Harness h;
    h.rdram.plant_table<float>(from, {1.0f, 2.0f, 3.0f});
    h.rdram.plant_table<float>(to, {4.0f, 14.0f, 7.0f}); // (3, 12, 4): horizontal 5, distance 13
    h.args({from, to, distance, pitch}).stack_args({yaw}).call(func_8037A69C, {{distance, 4}, {pitch, 2}, {yaw, 2}});
    EXPECT_EQ(h.rdram.f32(distance), 13.0f);
    ASSERT_EQ(angles.size(), 2u);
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
    for (const Row& row : {Row{8, 10, 7}, Row{9, 10, 9}, Row{7, 10, 7}, Row{-1, 1, -2}}) {
        Current h;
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
            EXPECT_EQ(sound.calls()[0].a[1], character + 0x54);
        }
    }
}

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
        EXPECT_EQ(f32_to_bits(h.f0()), f32_to_bits(std::fabs(x))) << x;
    }
}

TEST(Contracts12, VectorCopiesMoveThreeValuesInOrder) {
    constexpr uint32_t dst = 0x80310000, src = 0x80310100;
    {
        Harness h;
        h.rdram.write_words(src, {0x3FC00000, 0xC0100000, 0x7F7FFFFF});
        h.args({dst, src}).call(func_80378800, {{dst, 12}});
        EXPECT_EQ(h.rdram.read(dst, 12), h.rdram.read(src, 12));
    }
    {
        Harness h;
        h.rdram.plant_table<uint16_t>(src, {0x1234, 0x8000, 0xFFFF});
        h.rdram.write_words(dst + 4, {0xAAAAAAAA});
        h.args({dst, src}).call(func_8037893C, {{dst, 6}});
        EXPECT_EQ(h.rdram.read(dst, 6), h.rdram.read(src, 6));
        EXPECT_EQ(h.rdram.half(dst + 6), 0xAAAA); // three values only
    }
}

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
        for (uint32_t k = 0; k < 16; ++k) swc1(rdram, gpr(ctx, reg::a0) + 4 * k, k % 5 == 0 ? 1.0f : 0.0f);
    });
    std::vector<float> converted;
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

TEST(Contracts12, MotionStepSplitsTheSpeedThenMoves) {
    Fake<fn::func_802A1308> split;
    Fake<fn::func_802A25B4> move;
    Current h;
    h.call(func_802A2644);
    const std::vector<Call>& log = gvda::testing::call_log();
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
        EXPECT_EQ(h.rdram.half(obj + 0x74), row.removed ? 0 : 0x0101) << row.timer;
    }
}

TEST(Contracts12, FloorQueryGivesTheHeightAndTheSummaryRecord) {
    constexpr uint32_t out = 0x80310000, floor = 0x80312000, summary = 0x8038BE30;
    for (bool found : {true, false}) {
        Fake<fn::func_80381900> search([&](uint8_t* rdram, velkor_context* ctx) {
            sw(rdram, gpr(ctx, reg::a3), found ? floor : 0);
            set_f32(ctx, 0, found ? 125.5f : -11000.0f);
        });
        Harness h;
        h.rdram.plant_table<float>(floor + 0x1C, {0.0f, 1.0f, -0.0f, -125.5f});
        h.rdram.write_words(summary + 0x10, {1, 2, 3, 4});
        h.rdram.write_words(out, {0xDEAD});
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
        EXPECT_EQ(h.rdram.read(summary + 0x10, 16), found ? h.rdram.read(floor + 0x1C, 16) : untouched);
    }
}
