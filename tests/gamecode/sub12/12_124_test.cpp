// Child objects, object transforms and path following.
#include "game_test_kit.h"
#include "sub12_support.h"
#include "gvda/records.h"

#include <cmath>
#include <numbers>
#include <vector>

using namespace gvda;
using namespace sub12;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t current_pointer = 0x80361160;
constexpr uint32_t cur = 0x80300000;
constexpr uint32_t parent = 0x80301000;
constexpr uint32_t child = 0x80302000;



} // namespace

TEST(Group12_124, RaisedChildOnlyWithAFreeRecord) {
    for (uint32_t free_head : {0x80310000u, 0u}) {
        Fake<fn::func_8029EDCC> spawn([](uint8_t* rdram, velkor_context* ctx) {
            swc1(rdram, child + 0xA4, 100.0f);
            set_gpr(ctx, reg::v0, child);
        });
        Fake<fn::func_8029F404> scale;
        Harness h;
        h.rdram.write_words(0x80361150, {free_head});
        h.args({0x1FFCE, f32_to_bits(2.5f), parent, 0x7A}).stack_args({0x13001000});
        h.sets({reg::v0}).call(func_8029EE24, {{child + 0xA4, 4}});
        if (free_head == 0) {
            EXPECT_EQ(h.v0(), 0u);
            EXPECT_TRUE(gvda::testing::call_log().empty());
            continue;
        }
        EXPECT_EQ(h.v0(), child);
        ASSERT_EQ(spawn.calls().size(), 1u);
        EXPECT_EQ(spawn.calls()[0].a[0], parent);
        EXPECT_EQ(spawn.calls()[0].a[1], 0x7Au);
        EXPECT_EQ(spawn.calls()[0].a[2], 0x13001000u);
        EXPECT_EQ(h.rdram.f32(child + 0xA4), 50.0f); // -50 from the low half of a0
        ASSERT_EQ(scale.calls().size(), 1u);
        EXPECT_EQ(scale.calls()[0].a[0], child);
        EXPECT_EQ(scale.calls()[0].a[1], f32_to_bits(2.5f));
    }
}

TEST(Group12_124, ChildWithParameterAndOffset) {
    Fake<fn::func_8029ED20> spawn([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, child); });
    Fake<fn::func_8029F0E0> copy;
    Fake<fn::func_8029E8BC> offset;
    Fake<fn::func_8029EF20> place;
    Harness h;
    h.args({0xFFFFFFFF, 0x1000A, 0xFFFFFFEC, 30}).stack_args({parent, 0x55, 0x13002000});
    h.sets({reg::v0}).call(func_8029EF64, {{child + 0x144, 4}, {child + 0x188, 4}});
    EXPECT_EQ(h.v0(), child);
    const auto& log = gvda::testing::call_log();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].a, (std::array<uint32_t, 4>{parent, 0, 0x55, 0x13002000}));
    EXPECT_EQ(log[1].a[0], child);
    EXPECT_EQ(log[1].a[1], parent);
    EXPECT_EQ(log[2].a, (std::array<uint32_t, 4>{child, 10, 0xFFFFFFEC, 30}));
    EXPECT_EQ(log[3].callee, fn::func_8029EF20);
    EXPECT_EQ(log[3].a[0], child);
    EXPECT_EQ(h.rdram.word(child + 0x144), 0xFFFFFFFFu);
    EXPECT_EQ(h.rdram.word(child + 0x188), 0x00FF0000u);
    // The parameter is the signed low half of a0; only its low byte reaches +0x188.
    h.args({0x00018005, 0x0000FFFF, 0x00028000, 0x0001FFF6}).stack_args({parent, 0x55, 0x13002000});
    h.call(func_8029EF64, {{child + 0x144, 4}, {child + 0x188, 4}});
    ASSERT_EQ(offset.calls().size(), 2u); // each offset is its signed low half
    EXPECT_EQ(offset.calls()[1].a, (std::array<uint32_t, 4>{child, 0xFFFFFFFF, 0xFFFF8000, 0xFFFFFFF6}));
    EXPECT_EQ(h.rdram.word(child + 0x144), 0xFFFF8005u);
    EXPECT_EQ(h.rdram.word(child + 0x188), 0x00050000u);
}

TEST(Group12_124, PlacesAtAnOffsetTurnedByTheReferenceHeading) {
    struct Case {
        uint32_t heading;
        float ex, ez;
    };
    // Offset (10, 5, 20) from (100, 200, 300).
    const Case cases[] = {{0x0000, 110.0f, 320.0f}, {0x4000, 120.0f, 290.0f}, {0x18000, 90.0f, 280.0f}};
    for (const Case& c : cases) {
        Harness h;
        plant_sine_table(h);
        h.rdram.plant_table<float>(parent + 0xA0, {100.0f, 200.0f, 300.0f});
        h.rdram.write_words(parent + 0xC8, {c.heading});
        h.args({child, parent, f32_to_bits(10.0f), f32_to_bits(5.0f)}).stack_args({f32_to_bits(20.0f)});
        h.call(func_802A2674, {{child + 0xA0, 12}, {child + 0xC8, 4}});
        EXPECT_NEAR(h.rdram.f32(child + 0xA0), c.ex, 1e-4) << c.heading;
        EXPECT_EQ(h.rdram.f32(child + 0xA4), 205.0f);
        EXPECT_NEAR(h.rdram.f32(child + 0xA8), c.ez, 1e-4) << c.heading;
        EXPECT_EQ(h.rdram.word(child + 0xC8), c.heading);
    }
}

// The turned offset is summed first and then added to the reference: (x·c + z·s) added to the reference x
// rounds to other bits here than (reference x + x·c) + z·s would.
TEST(Group12_124, PlacedOffsetIsTurnedBeforeItIsAdded) {
    Harness h;
    plant_sine_table(h);
    h.rdram.write_words(parent + 0xA0, {0xC3DE2579, 0, 0x43D008E0});
    h.rdram.write_words(parent + 0xC8, {0xB00A});
    h.args({child, parent, 0x420284A9, 0xC08DDF26}).stack_args({0xC0FA606F});
    h.call(func_802A2674, {{child + 0xA0, 12}, {child + 0xC8, 4}});
    EXPECT_EQ(h.rdram.word(child + 0xA0), 0xC3E0C683u);
    EXPECT_EQ(h.rdram.word(child + 0xA8), 0x43E09ACBu);
}

TEST(Group12_124, TransformFromFieldsThenTurnAndAdd) {
    Harness h;
    plant_sine_table(h);
    // Offset (fields 44-46) and a quarter turn of the second angle (field 19 = +0xD4).
    h.rdram.plant_table<float>(cur + 0x138, {1.0f, 2.0f, 3.0f});
    h.rdram.write_words(cur + 0xD0, {0x10000, 0x4000, 0x20000});
    h.rdram.plant_table<float>(cur + 0xA0, {100.0f, 200.0f, 300.0f});
    h.args({cur, 44, 18}).call(func_802A2930, {{cur + 0x21C, 64}});
    // The matrix is the rotation of the angle triple with the translation in row 3.
    EXPECT_EQ(h.rdram.f32(cur + 0x21C + 0x30), 1.0f);
    EXPECT_EQ(h.rdram.f32(cur + 0x21C + 0x34), 2.0f);
    EXPECT_EQ(h.rdram.f32(cur + 0x21C + 0x38), 3.0f);
    EXPECT_NEAR(h.rdram.f32(cur + 0x21C + 0x20), 1.0f, 1e-6); // [2][0] = c0 * s1
    h.args({cur, 6, 44}).call(func_802A2804, {{cur + 0xA0, 12}});
    // (1, 2, 3) turned: x' = z, y' = y, z' = -x.
    EXPECT_NEAR(h.rdram.f32(cur + 0xA0), 103.0f, 1e-4);
    EXPECT_NEAR(h.rdram.f32(cur + 0xA4), 202.0f, 1e-4);
    EXPECT_NEAR(h.rdram.f32(cur + 0xA8), 299.0f, 1e-4);
    // With i = j the vector is turned and added to itself.
    h.args({cur, 44, 44}).call(func_802A2804, {{cur + 0x138, 12}});
    EXPECT_NEAR(h.rdram.f32(cur + 0x138), 4.0f, 1e-5);
    EXPECT_NEAR(h.rdram.f32(cur + 0x13C), 4.0f, 1e-5);
    EXPECT_NEAR(h.rdram.f32(cur + 0x140), 2.0f, 1e-5);
}

TEST(Group12_124, TurnAndAddSumsEachColumnInItsOrder) {
    Harness h;
    // Rotation rows 0-2 (column 3 and row 3 unused: huge values that would show).
    const uint32_t m[4][4] = {{0xBEBC3031, 0xBF0019BD, 0x3F294B4B, 0x7E967699},
                              {0x3F5AA6D3, 0xBF3203F8, 0xBEF0ACF3, 0x7E967699},
                              {0xBEDCD04E, 0x3F2A5FE6, 0x3EB0EFD8, 0x7E967699},
                              {0x7E967699, 0x7E967699, 0x7E967699, 0x7E967699}};
    for (int r = 0; r < 4; ++r) h.rdram.write_words(cur + 0x21C + 16 * r, {m[r][0], m[r][1], m[r][2], m[r][3]});
    h.rdram.plant_table<float>(cur + 0x138, {1.3f, -2.7f, 5.1f});
    h.rdram.plant_table<float>(cur + 0xA0, {100.25f, -3.5f, 7.75f});
    h.args({cur, 6, 44}).call(func_802A2804, {{cur + 0xA0, 12}});
    // ((x M0 + y M1) + z M2) added to the field; x M0 + (y M1 + z M2), or adding the
    // products to the field one by one, rounds each of the three differently.
    EXPECT_EQ(h.rdram.word(cur + 0xA0), 0x42BE887Cu);
    EXPECT_EQ(h.rdram.word(cur + 0xA4), 0x3F8F82C4u);
    EXPECT_EQ(h.rdram.word(cur + 0xA8), 0x413A42F0u);
}

TEST(Group12_124, AngleCopyAndStraightMove) {
    Harness h;
    plant_sine_table(h);
    h.rdram.write_words(current_pointer, {cur});
    h.rdram.write_words(cur + 0xC4, {0x11, 0x14000, 0x33});
    h.call(func_802A2C1C, {{cur + 0xD0, 12}});
    EXPECT_EQ(h.rdram.word(cur + 0xD0), 0x11u);
    EXPECT_EQ(h.rdram.word(cur + 0xD4), 0x14000u);
    EXPECT_EQ(h.rdram.word(cur + 0xD8), 0x33u);
    h.rdram.write_f32(cur + 0xBC, 10.0f);
    h.rdram.plant_table<float>(cur + 0xA0, {1.0f, 2.0f, 3.0f});
    h.call(func_802A5620, {{cur + 0xA0, 0x18}});
    // Heading 0x4000: cosine 0, sine 1.
    EXPECT_NEAR(h.rdram.f32(cur + 0xAC), 0.0f, 1e-6);
    EXPECT_EQ(h.rdram.f32(cur + 0xB4), -10.0f);
    EXPECT_NEAR(h.rdram.f32(cur + 0xA0), 1.0f, 1e-6);
    EXPECT_EQ(h.rdram.f32(cur + 0xA8), -7.0f);
    // A heading off the axes, over stale velocities: both velocities come from the speed.
    h.rdram.write_words(cur + 0xC8, {0x1234});
    h.rdram.plant_table<float>(cur + 0xA0, {1.0f, 2.0f, 3.0f, 0.0f, 99.0f, 0.0f, 99.0f});
    h.call(func_802A5620, {{cur + 0xA0, 0x18}});
    const float c = h.rdram.f32(gvda::records::sine_table + 0x1000 + 4 * 0x123);
    const float s = h.rdram.f32(gvda::records::sine_table + 4 * 0x123);
    EXPECT_EQ(h.rdram.f32(cur + 0xAC), 10.0f * c);
    EXPECT_EQ(h.rdram.f32(cur + 0xB4), 10.0f * -s);
    EXPECT_EQ(h.rdram.f32(cur + 0xA0), 1.0f + 10.0f * c);
    EXPECT_EQ(h.rdram.f32(cur + 0xA8), 3.0f + 10.0f * -s);
}

TEST(Group12_124, PathFollowerPassesWaypointsAndCloses) {
    Fake<fn::func_80323A50> root(sqrt_f12);
    Fake<fn::func_8037A9A8> angle(angle_of);
    constexpr uint32_t path = 0x80310000;
    Harness h;
    h.rdram.write_words(current_pointer, {cur});
    // Waypoints 0: (0, 0, 0), 1: (0, 0, 100), 2: (100, 0, 100), then the end marker.
    h.rdram.plant_table<int16_t>(path, {0, 0, 0, 0, 1, 0, 0, 100, 2, 100, 0, 100, -1, 0, 0, 0});
    h.rdram.write_words(cur + 0xFC, {path});
    auto step = [&](float x, float z) {
        h.rdram.plant_table<float>(cur + 0xA0, {x, 10.0f, z});
        h.sets({reg::v0}).call(func_802A2C5C, {{cur + 0x100, 0x10}});
        return static_cast<int32_t>(h.v0());
    };
    EXPECT_EQ(step(0.0f, 50.0f), 0); // toward waypoint 1
    EXPECT_EQ(h.rdram.word(cur + 0x100), path);
    EXPECT_EQ(h.rdram.word(cur + 0x104), 0x8000u);
    EXPECT_EQ(h.rdram.word(cur + 0x10C), 0u); // heading along +z
    EXPECT_EQ(step(0.0f, 100.0f), 1);       // reached waypoint 1
    EXPECT_EQ(h.rdram.word(cur + 0x100), path + 8);
    EXPECT_EQ(step(99.0f, 100.0f), 0);   // short of waypoint 2 on a segment along +x
    EXPECT_EQ(h.rdram.word(cur + 0x100), path + 8);
    EXPECT_EQ(step(100.5f, 100.0f), -1); // passed waypoint 2, the last before the marker
    EXPECT_EQ(h.rdram.word(cur + 0x100), path + 16);
    EXPECT_EQ(h.rdram.word(cur + 0x104), 0x8001u);
    EXPECT_EQ(step(50.0f, 50.0f), 0); // now toward waypoint 0 again
    EXPECT_EQ(h.rdram.word(cur + 0x104), 0x8002u);
    EXPECT_EQ(h.rdram.word(cur + 0x10C), 0xFFFFA000u); // toward (0, 0) from (50, 50): tz = tx = -50
    EXPECT_EQ(static_cast<int32_t>(h.rdram.word(cur + 0x108)), 1465); // atan(10 / sqrt(5000)): up to y = 0 from 10
    const auto& log = gvda::testing::call_log();
    EXPECT_EQ(log[0].f12, 5000.0f);
    EXPECT_EQ(log[1].f12, -50.0f);
    EXPECT_EQ(log[1].f14, -50.0f);
}

TEST(Group12_124, APathOfOnePointAlwaysEnds) {
    Fake<fn::func_80323A50> root(sqrt_f12);
    Fake<fn::func_8037A9A8> angle(angle_of);
    constexpr uint32_t path = 0x80310000;
    Harness h;
    h.rdram.write_words(current_pointer, {cur});
    h.rdram.plant_table<int16_t>(path, {7, 10, 20, 30, -1, 0, 0, 0});
    h.rdram.write_words(cur + 0xFC, {path});
    for (int i = 0; i < 3; ++i) {
        h.rdram.plant_table<float>(cur + 0xA0, {static_cast<float>(100 * i), 0.0f, 0.0f});
        h.sets({reg::v0}).call(func_802A2C5C, {{cur + 0x100, 0x10}});
        EXPECT_EQ(h.v0(), 0xFFFFFFFFu);
        EXPECT_EQ(h.rdram.word(cur + 0x100), path);
        EXPECT_EQ(h.rdram.word(cur + 0x104), 0x8007u);
    }
}
