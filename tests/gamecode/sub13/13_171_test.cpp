// Steered movers and floor-following routines (0x802E8AE4-0x802EAEF8).
#include "object_lists.h"

#include <cmath>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {
// Tests movers that steer by sine-table lookups and adjust their height to the floor, along with
// the set-up routines that give objects their start values. The floor query is a Fake in these
// tests, so the height under a point is whatever the case says, and the recorded arguments show
// where the routine looked. Expected speeds and positions are recomputed from the same planted
// table in the same float order, which allows exact comparison.
constexpr uint32_t obj = 0x8033D488 + 0x260 * 31;
uint32_t bits(float f) { return f32_to_bits(f); }
// Sets the current object, its state, the timer at 0x154 and the active halfword; the word between
// state and timer is cleared.
void plant(Harness& h, uint32_t state, int32_t timer = 0) {
    h.rdram.write_words(current_object, {obj});
    h.rdram.write_words(obj + 0x14C, {state, 0, static_cast<uint32_t>(timer)});
    h.rdram.write(obj + 0x74, {0, 1});
}
} // namespace

TEST(Group13_171, Initialiser) {
    // Parameters 0 to 2 select 200, 300 and 400. Parameter 3 matches none, so the -5 planted at
    // 0xF4 must survive.
    for (auto [parameter, value] : {std::pair{0u, 200.0f}, {1u, 300.0f}, {2u, 400.0f}, {3u, -5.0f}}) {
        Fake<fn::func_80383BB0> random([](uint8_t*, velkor_context* ctx) { returns(ctx, 0xBEEF); });
        Harness h;
        plant(h, 7);
        h.rdram.plant_table<float>(obj + 0xA0, {1.0f, 2.0f, 3.0f});
        h.rdram.write_words(obj + 0x144, {parameter});
        h.rdram.write_f32(obj + 0xF4, -5.0f);
        h.call(func_802E8AE4, {{obj + 0x164, 12}, {obj + 0xF0, 8}, {obj + 0xC8, 4}, {obj + 0x14C, 4}});
        // The current position is copied to 0x164 while the state goes from 7 to 2, whatever the
        // parameter.
        EXPECT_EQ(h.rdram.f32(obj + 0x164), 1.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0x168), 2.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0x16C), 3.0f);
        EXPECT_EQ(h.rdram.word(obj + 0xF0), 1u);
        EXPECT_EQ(h.rdram.f32(obj + 0xF4), value);
        EXPECT_EQ(h.rdram.word(obj + 0xC8), 0xBEEFu);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), 2u);
    }
}

TEST(Group13_171, SteeredMover) {
    struct Case {
        uint32_t state;
        int32_t counter;
        float floor;
        int32_t next_counter;
    };
    // The counter grows by one per call and returns to 0 after 100, so 99 gives 100 and 100 gives
    // 0. A floor of 500 lifts the object, and the -3 row shows that negative counts simply climb.
    const Case cases[] = {{1, 40, -1000.0f, 41}, {2, 100, -1000.0f, 0}, {2, 99, -1000.0f, 100}, {1, 7, 500.0f, 8}, {2, -3, 0.0f, -2}};
    for (const Case& c : cases) {
        Fake<fn::func_803814B8> floor([&](uint8_t* rdram, velkor_context* ctx) {
            // The query also writes a surface pointer through its fourth argument; the fake stores
            // null there.
            sw(rdram, gpr(ctx, reg::a3), 0);
            set_f32(ctx, 0, c.floor);
        });
        Harness h;
        plant(h, c.state);
        plant_sine_table(h);
        h.rdram.write_f64(0x80338530, 655.36);
        h.rdram.plant_table<float>(obj + 0xA0, {10.0f, 20.0f, 30.0f});
        // Angles are used as 16 bits, so 0x00011000 acts as a pitch of 0x1000.
        h.rdram.write_words(obj + 0xC4, {0x00011000, 0x00002800});
        h.rdram.write_words(obj + 0xF4, {static_cast<uint32_t>(c.counter)});
        h.args({25}).call(func_802E9018, {{obj + 0xA0, 24}, {obj + 0xF4, 4}});
        auto sn = [&](uint16_t t) { return h.rdram.f32(0x80386000 + 4 * (t >> 4)); };
        auto cs = [&](uint16_t t) { return h.rdram.f32(0x80387000 + 4 * (t >> 4)); };
        const float vx = sn(0x2800) * 25.0f, vy = sn(0x1000) * 25.0f, vz = cs(0x2800) * 25.0f;
        EXPECT_EQ(h.rdram.f32(obj + 0xAC), vx);
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), vy);
        EXPECT_EQ(h.rdram.f32(obj + 0xB4), vz);
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), 10.0f + vx);
        EXPECT_EQ(h.rdram.f32(obj + 0xA8), 30.0f + vz);
        float y = 20.0f;
        if (c.state == 1) {
            // 655.36 per count makes 100 counts one full turn of 65536. Count 40 gives 26214.4,
            // truncated to 26214, and the bob uses the count from before it is advanced.
            const uint16_t w = static_cast<uint16_t>(static_cast<int32_t>(std::trunc(655.36 * static_cast<double>(static_cast<int16_t>(c.counter)))));
            // The bob in state 1 is cosine x 20 / 4, at most 5 units either way, and is subtracted
            // together with the vertical speed.
            y = y - (vy + cs(w) * 20.0f / 4.0f);
        } else {
            y = y - vy;
        }
        // The object is kept at least 2 above the floor: with a floor of 500 it ends at 502.
        if (c.floor + 2.0f > y) {
            y = c.floor + 2.0f;
        }
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), y) << c.state << " " << c.counter;
        ASSERT_EQ(floor.calls().size(), 1u);
        // The floor is queried at the x and z reached after the move, not at the old position.
        EXPECT_EQ(floor.calls()[0].f12, 10.0f + vx);
        EXPECT_EQ(floor.calls()[0].a[2], bits(30.0f + vz));
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xF4)), c.next_counter);
    }
}

TEST(Group13_171, StateSwitch) {
    for (uint32_t state : {0u, 1u, 2u, 3u}) {
        Fake<fn::func_802E9470> a;
        Fake<fn::func_802E94E4> b;
        Fake<fn::func_802E9548> c;
        Fake<fn::func_802E5360> flag;
        Harness h;
        plant(h, state);
        h.call(func_802E96C8);
        const std::vector<fn::Id> routines = {fn::func_802E9470, fn::func_802E94E4, fn::func_802E9548};
        std::vector<fn::Id> expected;
        // State 3 has no routine of its own, yet the flag call still follows, as it does after the
        // other three.
        if (state < 3) {
            expected.push_back(routines[state]);
        }
        expected.push_back(fn::func_802E5360);
        EXPECT_EQ(callees(), expected);
        EXPECT_EQ(flag.calls()[0].a[0], obj);
        EXPECT_EQ(flag.calls()[0].a[1], 3000u);
    }
}

TEST(Group13_171, ClimbingStep) {
    // Heights are measured against y = 100. A far floor above 100 - 75 = 25 tilts by -300, and a
    // middle floor above 100 - 125 = -25 tilts by -200. A floor above -25 under the object lifts
    // it to floor + 125: -24.5 gives 100.5.
    struct Case {
        float far, mid, here;
        int32_t pitch, next_pitch;
        float y;
    };
    // y 100; tilts 300 and 200; lowest pitch -20000.
    const Case cases[] = {
        {25.0f, -25.0f, -25.0f, 0, 0, 100.0f},       {25.5f, -25.0f, -25.0f, 0, -300, 100.0f},
        {-100.0f, -24.5f, -25.0f, 0, -200, 100.0f},  {-100.0f, -100.0f, -24.5f, 0, 0, 100.5f},
        {25.5f, -24.5f, -100.0f, -19600, -21845, 100.0f}, {-100.0f, -100.0f, -100.0f, -20000, -20000, 100.0f},
        {-100.0f, -100.0f, -100.0f, -20001, -21845, 100.0f},
    };
    for (const Case& c : cases) {
        int probe = 0;
        Fake<fn::func_803814B8> floor([&](uint8_t* rdram, velkor_context* ctx) {
            sw(rdram, gpr(ctx, reg::a3), 0);
            // The answers are handed out in call order, so the routine has to ask for the far
            // point first and its own position last.
            const float heights[] = {c.far, c.mid, c.here};
            set_f32(ctx, 0, heights[probe++]);
        });
        Harness h;
        plant(h, 0);
        plant_sine_table(h);
        h.rdram.write_f32(0x80338538, 9999.0f);
        h.rdram.write_f64(0x80338540, 300.0);
        h.rdram.write_f64(0x80338548, 200.0);
        h.rdram.write_f64(0x80338550, -20000.0);
        h.rdram.plant_table<float>(obj + 0xA0, {10.0f, 100.0f, 30.0f});
        h.rdram.write_words(obj + 0xC4, {static_cast<uint32_t>(c.pitch), 0x4000});
        h.call(func_802E98C0, {{obj + 0xC4, 4}, {obj + 0xA4, 4}});
        // A pitch below the limit is set to -21845 rather than to the limit: -19600 - 300 - 200 =
        // -20100 crosses it, -20000 does not, and -20001 does even without a tilt.
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xC4)), c.next_pitch) << c.far << " " << c.mid << " " << c.pitch;
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), c.y);
        ASSERT_EQ(floor.calls().size(), 3u);
        // The probes lie 375, 200 and 0 units along the heading, with sine moving x and cosine
        // moving z.
        const float distances[] = {375.0f, 200.0f, 0.0f};
        const float s = h.rdram.f32(0x80386000 + 4 * (0x4000 >> 4)), co = h.rdram.f32(0x80387000 + 4 * (0x4000 >> 4));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(floor.calls()[i].f12, 10.0f + s * distances[i]);
            EXPECT_EQ(floor.calls()[i].f14, 9999.0f);
            EXPECT_EQ(floor.calls()[i].a[2], bits(30.0f + co * distances[i]));
            // The three queries share one output pointer, so each overwrites the surface found by
            // the one before.
            EXPECT_EQ(floor.calls()[i].a[3], floor.calls()[0].a[3]);
        }
    }
}

TEST(Group13_171, StickTurnAndFloorSnap) {
    // Readings from -9 to 9 leave the heading alone. Beyond that it drops by 5 per unit: 10 gives
    // 1000 - 50 = 950 and -300 gives 1000 + 1500 = 2500.
    for (auto [k, heading] : {std::pair{int16_t{9}, 1000}, {int16_t{-9}, 1000}, {int16_t{10}, 950}, {int16_t{-10}, 1050}, {int16_t{-300}, 2500}}) {
        Harness h;
        plant(h, 0);
        h.rdram.write_words(0x8032D5EC, {0x80320000});
        write_s16(h, 0x80320000, k);
        h.rdram.write_words(obj + 0xC8, {1000});
        h.call(func_802E9CF4, {{obj + 0xC8, 4}});
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xC8)), heading) << k;
    }
    // The second half uses its own harness and a floor query that takes just x and z. Its answer
    // replaces y outright, even when it lies below the old height.
    Fake<fn::func_80381BA0> floor([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, -42.5f); });
    Harness h;
    plant(h, 0);
    h.rdram.plant_table<float>(obj + 0xA0, {1.0f, 2.0f, 3.0f});
    h.call(func_802EAA10, {{obj + 0xA4, 4}});
    ASSERT_EQ(floor.calls().size(), 1u);
    EXPECT_EQ(floor.calls()[0].f12, 1.0f);
    EXPECT_EQ(floor.calls()[0].f14, 3.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xA4), -42.5f);
}

TEST(Group13_171, RandomInitialiser) {
    const float draws[] = {0.5f, 0.99999994f, 0.25f, 0.74f};
    int draw = 0;
    Fake<fn::func_8029F3D0> scale;
    Fake<fn::func_80383CB4> random([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, draws[draw++]); });
    Harness h;
    plant(h, 0);
    h.call(func_802EAC3C, {{obj + 0x104, 8}, {obj + 0x154, 4}, {obj + 0xB0, 4}});
    ASSERT_EQ(scale.calls().size(), 1u);
    EXPECT_EQ(scale.calls()[0].a, (std::array<uint32_t, 4>{obj, bits(2.0f), bits(2.0f), bits(1.0f)}));
    EXPECT_EQ(h.rdram.word(obj + 0x104), 3072u);
    // The first two draws give 2048 plus the draw x 2048: 0.5 yields 3072. For the largest float
    // below 1 the product must be truncated to 2047 before adding; summed as a float first, it
    // would round up to 4096.
    EXPECT_EQ(h.rdram.word(obj + 0x108), 4095u);
    EXPECT_EQ(h.rdram.word(obj + 0x154), 2u);
    EXPECT_EQ(h.rdram.f32(obj + 0xB0), 6.0f);
}

TEST(Group13_171, ReplacedWhenFar) {
    constexpr uint32_t child = 0x8033D488 + 0x260 * 121;
    for (uint32_t near : {0u, 1u}) {
        Fake<fn::func_802E5208> within([&](uint8_t*, velkor_context* ctx) { returns(ctx, near); });
        Fake<fn::func_8029EDCC> spawn([](uint8_t*, velkor_context* ctx) { returns(ctx, child); });
        Harness h;
        plant(h, 0);
        h.rdram.plant_table<float>(obj + 0xA0, {1.0f, 2.0f, 3.0f});
        // The replacement's model and behaviour come from the object's own words at 0xF4 and 0xFC.
        h.rdram.write_words(obj + 0xF4, {77});
        h.rdram.write_f32(obj + 0xF8, 1234.9f);
        h.rdram.write_words(obj + 0xFC, {0x13009990});
        h.rdram.write_words(obj + 0x188, {0x01020304});
        h.call(func_802EAEF8, {{obj + 0x74, 2}, {child + 0x188, 4}});
        ASSERT_EQ(within.calls().size(), 1u);
        EXPECT_EQ(within.calls()[0].f12, 1.0f);
        EXPECT_EQ(within.calls()[0].f14, 2.0f);
        EXPECT_EQ(within.calls()[0].a[2], bits(3.0f));
        // The distance is stored as a float but passed as an integer, so 1234.9 is truncated to
        // 1234.
        EXPECT_EQ(within.calls()[0].a[3], 1234u);
        ASSERT_EQ(spawn.calls().size(), near == 0 ? 1u : 0u);
        if (near == 0) {
            EXPECT_EQ(a3(spawn.calls()[0]), (std::array<uint32_t, 3>{obj, 77, 0x13009990}));
            EXPECT_EQ(h.rdram.word(child + 0x188), 0x01020304u);
        }
        // When the check returns 0, the object spawns its replacement, copies its word at 0x188 to
        // it and deactivates itself. Otherwise it stays active and spawns nothing.
        EXPECT_EQ(h.rdram.half(obj + 0x74), near == 0 ? 0u : 1u);
    }
}
