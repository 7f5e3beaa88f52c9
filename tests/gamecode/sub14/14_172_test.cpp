// Object ground movement and small object routines.
#include "object_test_kit.h"

#include <cmath>

using namespace gvda;
using namespace gvda::testing::objects;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Runs object movement and small object routines on planted objects and compares fields, results
// and recorded calls. func_802E4E90 is the full movement step: it queries wall, floor and water at
// the target position, moves the object vertically, then makes two closing calls. Its callees are
// fakes except the vertical step in air, func_802E445C, which runs for real and needs its
// constants planted; that step also has tests of its own. The remaining tests cover a range bit, a
// remembered value, a spawned object and a button sequence whose progress stays in memory between
// calls.
constexpr uint32_t last_floor = 0x80361450;
constexpr uint32_t floor_surface = 0x80302000;
constexpr uint32_t water_default = 0x80338478;

void put_f32s(Harness& h, uint32_t at, std::initializer_list<float> values) {
    for (float v : values) {
        h.rdram.write_f32(at, v);
        at += 4;
    }
}

// Bounds of the landing step: speed clamp +-60, bounce below -10, step dead zones
// x (-0.5, 0.5) and z (-0.25, 0.25).
void plant_landing_constants(Harness& h) {
    h.rdram.write_f64(0x803383E8, 60.0);
    h.rdram.write_f64(0x803383F0, -60.0);
    h.rdram.write_f64(0x803383F8, -10.0);
    h.rdram.write_f64(0x80338400, 0.5);
    h.rdram.write_f64(0x80338408, -0.5);
    h.rdram.write_f64(0x80338410, 0.25);
    h.rdram.write_f64(0x80338418, -0.25);
}

// Callees of the landing step. The slope call is only recorded, the facing call returns a fixed
// -0x1234 and the factor call writes 0.5 through its pointer argument, so the resulting speed is
// half the length of the step.
struct SlopeFakes {
    Fake<fn::func_802E42E0> slope;
    Fake<fn::func_8037A9A8> facing{[](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, static_cast<uint32_t>(-0x1234)); }};
    Fake<fn::func_802E43E4> factor{[](uint8_t* rdram, velkor_context* c) { swc1(rdram, gpr(c, reg::a0), 0.5f); }};
};

} // namespace

TEST(Group14_172, LandingStep) {
    struct Case {
        const char* name;
        float y, vy, gravity, floor;
        float want_y, want_vy;
    };
    // Gravity is taken from the speed first, then the speed moves the object. A speed beyond 60
    // either way becomes 75, not 60, while exactly 60 is kept. In the hard landing -16 - 4 = -20
    // takes y to -15, below the floor, so y becomes 0 and the speed turns into half of it upward,
    // 10. Exactly -10 does not bounce.
    const Case cases[] = {
        {"falling in the air", 100.0f, 0.0f, 4.0f, 0.0f, 96.0f, -4.0f},
        {"fast rise clamped", 100.0f, 70.0f, 0.0f, 0.0f, 175.0f, 75.0f},
        {"at the clamp", 100.0f, 60.0f, 0.0f, 0.0f, 160.0f, 60.0f},
        {"fast fall clamped", 100.0f, -61.0f, 0.0f, -500.0f, 25.0f, -75.0f},
        {"hard landing bounces", 5.0f, -16.0f, 4.0f, 0.0f, 0.0f, 10.0f},
        {"landing at the bounce bound stops", 5.0f, -6.0f, 4.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlopeFakes fakes;
        Harness h;
        setup(h);
        plant_landing_constants(h);
        h.rdram.write_f32(O + 0xA4, c.y);
        h.rdram.write_f32(O + 0xB0, c.vy);
        h.rdram.write_f32(O + 0xE4, c.gravity);
        put_f32s(h, floor_surface + 0x1C, {0.0f, 1.0f, 0.0f});
        h.args({floor_surface, f32_to_bits(c.floor), 0, 0}).call(func_802E445C, {object_pool});
        EXPECT_EQ(h.rdram.f32(O + 0xA4), c.want_y);
        EXPECT_EQ(h.rdram.f32(O + 0xB0), c.want_vy);
    }
}

TEST(Group14_172, SlidesOnlyWithin37AboveTheFloor) {
    struct Case {
        float y, floor;
        bool slides;
    };
    // Both heights are truncated before the comparison, and the limit itself is out of reach. 46.5
    // over 10.2 compares 46 with 10 + 37 = 47 and slides; 47.0 over 10.2 compares 47 with 47 and
    // does not, though the real gap is 36.8.
    const Case cases[] = {
        {37.0f, 0.0f, false}, {36.9f, 0.0f, true}, {-0.5f, -0.7f, true}, // trunc: 0 <= 0
        {10.0f, 10.0f, true},  {46.5f, 10.2f, true}, {47.0f, 10.2f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.y << " over " << c.floor);
        SlopeFakes fakes;
        Harness h;
        setup(h);
        plant_landing_constants(h);
        h.rdram.write_f32(O + 0xA4, c.y);
        h.rdram.write_f32(O + 0xB0, 0.0f);
        h.rdram.write_f32(O + 0xE4, 0.0f);
        h.rdram.write_f32(O + 0xB8, 9.0f);
        put_f32s(h, floor_surface + 0x1C, {0.0f, 1.0f, 0.0f});
        h.args({floor_surface, f32_to_bits(c.floor), f32_to_bits(3.0f), f32_to_bits(4.0f)})
            .call(func_802E445C, {object_pool});
        EXPECT_EQ(fakes.slope.calls().size(), c.slides ? 1u : 0u);
        EXPECT_EQ(h.rdram.f32(O + 0xB8), c.slides ? 2.5f : 9.0f); // 0.5 x |(3, 4)|
    }
}

TEST(Group14_172, SlopePushesTheStepAndTurnsTheFacing) {
    struct Case {
        const char* name;
        float nx, ny, nz, step_x, step_z;
        bool turns;
    };
    // With a gravity of 2, the first case has k = 0.36, so x gains 4 x 0.6 x 0.36 = 0.864 and
    // becomes 1.864, while z stays at 0.2 and is cleared. The bounds lie outside the dead zones,
    // so 0.5 is kept.
    const Case cases[] = {
        {"push along x, z in its dead zone", 0.6f, 0.8f, 0.0f, 1.0f, 0.2f, true},
        {"both in their dead zones", 0.0f, 1.0f, 0.0f, 0.4f, -0.2f, false},
        {"x at its bound is kept", 0.0f, 1.0f, 0.0f, 0.5f, 0.0f, true},
        {"z past its bound is kept", 0.0f, 1.0f, 0.0f, 0.0f, -0.3f, true},
        {"push along -z", 0.0f, 0.6f, -0.8f, 0.0f, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlopeFakes fakes;
        Harness h;
        setup(h);
        plant_landing_constants(h);
        h.rdram.write_f32(O + 0xA4, 10.0f);
        h.rdram.write_f32(O + 0xB0, 0.0f);
        h.rdram.write_f32(O + 0xE4, 2.0f);
        h.rdram.write_words(O + 0xC8, {0x5555});
        put_f32s(h, floor_surface + 0x1C, {c.nx, c.ny, c.nz});
        // Falls to 8, within reach of the floor at 0.
        h.args({floor_surface, f32_to_bits(0.0f), f32_to_bits(c.step_x), f32_to_bits(c.step_z)})
            .call(func_802E445C, {object_pool});

        // k is the squared horizontal part of the normal over its squared length: 0 on flat ground
        // and near 1 on a steep slope. The order of the terms matters here, because the results
        // are compared exactly.
        const float k = (c.nx * c.nx + c.nz * c.nz) / (c.ny * c.ny + c.nx * c.nx + c.nz * c.nz);
        float sx = c.step_x + 2.0f * 2.0f * c.nx * k;
        float sz = c.step_z + 2.0f * 2.0f * c.nz * k;
        // The dead zones apply to the step after the push, not to the step passed in.
        if (sx > -0.5f && sx < 0.5f) sx = 0.0f;
        if (sz > -0.25f && sz < 0.25f) sz = 0.0f;

        ASSERT_EQ(fakes.slope.calls().size(), 1u);
        EXPECT_EQ(fakes.slope.calls()[0].a[0], O);
        EXPECT_EQ(fakes.slope.calls()[0].a[1], f32_to_bits(c.nx));
        EXPECT_EQ(fakes.slope.calls()[0].a[2], f32_to_bits(c.ny));
        EXPECT_EQ(fakes.slope.calls()[0].a[3], f32_to_bits(c.nz));
        ASSERT_EQ(fakes.facing.calls().size(), c.turns ? 1u : 0u);
        if (c.turns) {
            // z is passed before x. When both steps are zero there is no direction to face, so the
            // call is skipped and +0xC8 keeps 0x5555.
            EXPECT_EQ(fakes.facing.calls()[0].f12, sz);
            EXPECT_EQ(fakes.facing.calls()[0].f14, sx);
        }
        EXPECT_EQ(h.rdram.word(O + 0xC8), c.turns ? static_cast<uint32_t>(-0x1234) : 0x5555u);
        ASSERT_EQ(fakes.factor.calls().size(), 1u);
        EXPECT_EQ(fakes.factor.calls()[0].a[1], f32_to_bits(c.ny));
        EXPECT_EQ(h.rdram.f32(O + 0xB8), 0.5f * std::sqrt(sx * sx + sz * sz));
    }
}

TEST(Group14_172, SlopePushKeepsItsOrderOfOperations) {
    // A normal with all three parts and a gravity of 3.5: another grouping of the ratio's
    // denominator or of 2 x gravity x n x k changes the last bit of the steps.
    SlopeFakes fakes;
    Harness h;
    setup(h);
    plant_landing_constants(h);
    h.rdram.write_f32(O + 0xA4, 10.0f);
    h.rdram.write_f32(O + 0xB0, 0.0f);
    h.rdram.write_f32(O + 0xE4, 3.5f);
    put_f32s(h, floor_surface + 0x1C, {-0.79f, 0.28f, -0.99f});
    h.args({floor_surface, f32_to_bits(0.0f), f32_to_bits(1.3f), f32_to_bits(-0.7f)}).call(func_802E445C, {object_pool});
    ASSERT_EQ(fakes.facing.calls().size(), 1u);
    EXPECT_EQ(f32_to_bits(fakes.facing.calls()[0].f12), 0xC0E9D3C4u); // step z, not 0xC0E9D3C3
    EXPECT_EQ(f32_to_bits(fakes.facing.calls()[0].f14), 0xC07E3AB3u); // step x, not 0xC07E3AB1
    EXPECT_EQ(f32_to_bits(h.rdram.f32(O + 0xB8)), 0x40851298u);
}

namespace {

// Callees of the movement step. The lambdas capture this and read the settings when called, so a
// test may change them after construction, but the struct must not be copied or moved.
struct MoveFakes {
    uint32_t wall_result = 1, floor_result = 1;
    float floor_y = 0.0f, water = -11000.0f;
    Fake<fn::func_802E405C> wall{[this](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, wall_result); }};
    // Answers in two ways: the surface goes through the pointer in a3 and the height into f0.
    Fake<fn::func_80381900> floor{[this](uint8_t* rdram, velkor_context* c) {
        sw(rdram, gpr(c, reg::a3), floor_surface);
        set_f32(c, 0, floor_y);
    }};
    Fake<fn::func_802E41A4> accept{[this](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, floor_result); }};
    Fake<fn::func_80381BA0> water_level{[this](uint8_t*, velkor_context* c) { set_f32(c, 0, water); }};
    // The vertical step in water with +0x174 = 1.0 (no fall term): y += vy, and an object
    // below the floor height a1 is put on it and stopped.
    Fake<fn::func_802E4814> under_water{[](uint8_t* rdram, velkor_context* c) {
        const uint32_t o = lw(rdram, current_object);
        float y = lwc1(rdram, o + 0xA4) + lwc1(rdram, o + 0xB0);
        const float h = bits_to_f32(gpr(c, reg::a1));
        if (h > y) {
            y = h;
            swc1(rdram, o + 0xB0, 0.0f);
        }
        swc1(rdram, o + 0xA4, y);
    }};
    Fake<fn::func_802E4CEC> horizontal;
    Fake<fn::func_802E4D88> last;
    SlopeFakes slope;
};

} // namespace

TEST(Group14_172, MovementStepScenarios) {
    struct Case {
        const char* name;
        uint32_t wall, accepted;
        float y, vy, gravity, floor, water;
        int16_t want_bits;
        float want_y;
        bool under_water;
        int32_t want_w;
    };
    // Result bits: 0x1 on the floor, 0x2 wall met, 0x4 under water, 0x8 vertical speed truncates
    // to 0 after the step. At the top of a jump 4.5 - 4 = 0.5 truncates to 0 and sets 0x8, though
    // the object still rises. Only a floor answer of exactly 1 is accepted; with 0 or 2 the
    // vertical step is skipped and y stays 500. A wall alone does not stop the vertical step.
    const Case cases[] = {
        {"open air over a far floor", 1, 1, 500.0f, 0.0f, 4.0f, -1000.0f, -11000.0f, 0, 496.0f, false, -11000},
        {"open air at the top of a jump", 1, 1, 500.0f, 4.5f, 4.0f, -1000.0f, -11000.0f, 0x8, 500.5f, false, -11000},
        {"flat ground after landing", 1, 1, 0.0f, 0.0f, 4.0f, 0.0f, -11000.0f, 0x9, 0.0f, false, -11000},
        {"heights truncate toward zero", 1, 1, 1.0f, -0.5f, 0.0f, -0.5f, -11000.0f, 0x9, 0.5f, false, -11000},
        {"wall and no usable floor", 0, 0, 500.0f, 0.0f, 4.0f, -1000.0f, 77.0f, 0x2 | 0x8, 500.0f, false, -2},
        {"floor refused with another result", 1, 2, 500.0f, 0.0f, 4.0f, -1000.0f, 77.0f, 0x2 | 0x8, 500.0f, false, -2},
        {"wall, floor fine", 0, 1, 500.0f, 1.0f, 4.0f, -1000.0f, -11000.0f, 0x2, 497.0f, false, -11000},
        {"under water", 1, 1, 50.0f, 0.0f, 4.0f, 0.0f, 100.5f, 0x4 | 0x8, 50.0f, true, 100},
        {"under water, put on the floor", 1, 1, -2.0f, 1.5f, 4.0f, 0.0f, 100.5f, 0x4 | 0x1 | 0x8, 0.0f, true, 100},
        {"under water, rising", 1, 1, 50.0f, 1.5f, 4.0f, 0.0f, 100.5f, 0x4, 51.5f, true, 100},
        {"water level at the object", 1, 1, 50.0f, 4.0f, 4.0f, -100.0f, 50.0f, 0x8, 50.0f, false, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveFakes fakes;
        fakes.wall_result = c.wall;
        fakes.floor_result = c.accepted;
        fakes.floor_y = c.floor;
        fakes.water = c.water;
        Harness h;
        setup(h);
        plant_landing_constants(h);
        // Replaces the water height when the floor is refused. It reaches the last call as -2,
        // because -2.5 is truncated toward zero.
        h.rdram.write_f32(water_default, -2.5f);
        // At a speed of 10 these entries give a step of 5 on x and 2.5 on z, so the target is 100
        // + 5 = 105 and 200 + 2.5 = 202.5.
        plant_sine(h, 0x4000, 0.5f);
        plant_sine(h, 0x8000, 0.25f); // cos(0x4000)
        put_f32s(h, O + 0xA0, {100.0f, c.y, 200.0f});
        h.rdram.write_f32(O + 0xB0, c.vy);
        h.rdram.write_f32(O + 0xB8, 10.0f);
        h.rdram.write_words(O + 0xC8, {0x00014000}); // only the low half is the facing
        h.rdram.write_f32(O + 0xE4, c.gravity);
        put_f32s(h, floor_surface + 0x1C, {0.0f, 1.0f, 0.0f});
        h.sets({reg::v0}).call(func_802E4E90, {object_pool, {last_floor, 4}});
        EXPECT_EQ(static_cast<int32_t>(h.v0()), c.want_bits);

        ASSERT_EQ(fakes.wall.calls().size(), 1u);
        const auto& w = fakes.wall.calls()[0];
        EXPECT_EQ(w.f12, 105.0f);
        EXPECT_EQ(w.f14, c.y);
        EXPECT_EQ(w.a[2], f32_to_bits(202.5f));
        EXPECT_EQ(w.a[3], f32_to_bits(5.0f));
        EXPECT_EQ(w.stack_words<1>()[0], f32_to_bits(2.5f));
        ASSERT_EQ(fakes.floor.calls().size(), 1u);
        EXPECT_EQ(fakes.floor.calls()[0].f12, 105.0f);
        EXPECT_EQ(fakes.floor.calls()[0].f14, c.y);
        EXPECT_EQ(fakes.floor.calls()[0].a[2], f32_to_bits(202.5f));
        EXPECT_EQ(fakes.floor.calls()[0].a[3], last_floor);
        ASSERT_EQ(fakes.accept.calls().size(), 1u);
        EXPECT_EQ(fakes.accept.calls()[0].a[0], floor_surface);
        EXPECT_EQ(fakes.accept.calls()[0].a[1], f32_to_bits(c.floor));
        EXPECT_EQ(fakes.accept.calls()[0].a[2], f32_to_bits(5.0f));
        EXPECT_EQ(fakes.accept.calls()[0].a[3], f32_to_bits(2.5f));
        // Water is queried only once the floor is accepted, at the target x and z.
        ASSERT_EQ(fakes.water_level.calls().size(), c.accepted == 1 ? 1u : 0u);
        if (c.accepted == 1) {
            EXPECT_EQ(fakes.water_level.calls()[0].f12, 105.0f);
            EXPECT_EQ(fakes.water_level.calls()[0].f14, 202.5f);
        }
        ASSERT_EQ(fakes.under_water.calls().size(), c.under_water ? 1u : 0u);
        if (c.under_water) {
            const auto& u = fakes.under_water.calls()[0];
            EXPECT_EQ(u.a[0], floor_surface);
            EXPECT_EQ(u.a[1], f32_to_bits(c.floor));
            EXPECT_EQ(u.a[2], f32_to_bits(5.0f));
            EXPECT_EQ(u.a[3], f32_to_bits(2.5f));
            EXPECT_EQ(u.stack_words<1>()[0], f32_to_bits(c.water));
        }
        EXPECT_EQ(h.rdram.f32(O + 0xA4), c.want_y); // the landing step runs for real
        EXPECT_EQ(fakes.horizontal.calls().size(), 1u);
        ASSERT_EQ(fakes.last.calls().size(), 1u);
        EXPECT_EQ(static_cast<int32_t>(fakes.last.calls()[0].a[0]), c.want_w);
        // The second argument is the truncated height after the vertical step, whereas the wall
        // and floor queries got the height from before it.
        EXPECT_EQ(static_cast<int32_t>(fakes.last.calls()[0].a[1]), static_cast<int32_t>(h.rdram.f32(O + 0xA4)));
        ASSERT_EQ(call_log().back().callee, fn::func_802E4D88);
    }
}

// Only a result of exactly 1 clears bit 0x10 of the halfword at +2, turning 0x123F into 0x122F; 0
// and 2 leave the halfword as it was.
TEST(Group14_172, OutOfRangeBit) {
    for (uint32_t result : {0u, 1u, 2u}) {
        SCOPED_TRACE(result);
        Fake<fn::func_802E5208> near{[result](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, result); }};
        Harness h;
        setup(h);
        put_f32s(h, child + 0xA0, {1.5f, -2.5f, 3.5f});
        h.rdram.write(child + 0x02, {0x12, 0x3F});
        h.args({child, 3000}).call(func_802E5360, {{child + 0x02, 2}});
        ASSERT_EQ(near.calls().size(), 1u);
        EXPECT_EQ(near.calls()[0].f12, 1.5f);
        EXPECT_EQ(near.calls()[0].f14, -2.5f);
        EXPECT_EQ(near.calls()[0].a[2], f32_to_bits(3.5f));
        EXPECT_EQ(near.calls()[0].a[3], 3000u);
        EXPECT_EQ(h.rdram.half(child + 0x02), result == 1 ? 0x122Fu : 0x123Fu);
    }
}

TEST(Group14_172, WatchedValueMatch) {
    struct Case {
        int16_t watched, last, value;
        uint32_t want;
        int16_t want_last;
    };
    // A nonzero watched value first replaces the remembered one, and the argument is then compared
    // with what is remembered. With watched 7 and remembered 4, the argument 4 therefore fails and
    // 7 matches. A watched 0 leaves the remembered value in place.
    const Case cases[] = {
        {0, 4, 4, 1, 4}, {0, 4, 5, 0, 4}, {0, -3, -3, 1, -3},
        {7, 4, 7, 1, 7}, {7, 4, 4, 0, 7}, {-2, 4, -2, 1, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.watched << " " << c.last << " " << c.value);
        Harness h;
        put_s16(h, 0x80361250, c.watched);
        put_s16(h, 0x80332614, c.last);
        h.args({static_cast<uint32_t>(c.value)}).sets({reg::v0}).call(func_802E58B4, {{0x80332614, 2}});
        EXPECT_EQ(h.v0(), c.want);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x80332614)), c.want_last);
    }
}

TEST(Group14_172, CounterObjectBelowTen) {
    struct Case {
        uint32_t number;
        bool spawns;
        int32_t want_a0;
    };
    // The number is cut to a signed byte before it is compared with 10: 0x1FF becomes -1 and
    // spawns, 0x105 becomes 5, while 0x7F stays 127 and does not.
    const Case cases[] = {{9, true, 9}, {10, false, 0}, {0x1FF, true, -1}, {0x7F, false, 0}, {0x105, true, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        Fake<fn::func_8029EF64> spawn{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, child); }};
        Harness h;
        setup(h);
        h.rdram.write_f32(child + 0xA4, 100.0f);
        // The other three arguments are cut to signed halfwords: 0x10012 arrives as 0x12, 0xFFD8
        // as -40 and 0x20003 as 3.
        h.args({c.number, 0x10000 | 0x12, 0xFFD8, 0x20000 | 3}).call(func_802E5C6C, {{child + 0xA4, 4}});
        ASSERT_EQ(spawn.calls().size(), c.spawns ? 1u : 0u);
        if (!c.spawns) {
            EXPECT_EQ(h.rdram.f32(child + 0xA4), 100.0f);
            continue;
        }
        const auto& s = spawn.calls()[0];
        EXPECT_EQ(static_cast<int32_t>(s.a[0]), c.want_a0);
        EXPECT_EQ(s.a[1], 0x12u);
        EXPECT_EQ(static_cast<int32_t>(s.a[2]), -40);
        EXPECT_EQ(s.a[3], 3u);
        EXPECT_EQ(s.stack_words<3>(), (std::array<uint32_t, 3>{O, 219, 0x13004348}));
        // The new object is raised by 25 through the pointer that the spawn call returned, so this
        // must follow the spawn.
        EXPECT_EQ(h.rdram.f32(child + 0xA4), 125.0f);
    }
}

TEST(Group14_172, ButtonSequence) {
    constexpr uint32_t list = 0x80303000;
    constexpr uint32_t copy = 0x80303100;
    constexpr uint16_t A = 0x8000, B = 0x0020;
    struct Case {
        const char* name;
        std::vector<uint16_t> presses;
        std::vector<uint32_t> want; // v0 per frame
    };
    // A matching press sets the timer to 1 and each idle frame adds one. Nine idle frames leave it
    // at 10, where the next button still counts; a tenth resets the sequence.
    std::vector<uint16_t> a_nine_idle_b{A, 0, 0, 0, 0, 0, 0, 0, 0, 0, B, 0};
    std::vector<uint32_t> done_after(12, 0);
    done_after[11] = 1;
    std::vector<uint16_t> a_ten_idle_b{A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, B, 0};
    // Success is reported on the frame after the last press, once the position has reached the 0
    // that ends the list. A press matches by its bit, so an extra button does no harm, but a press
    // without the wanted bit starts the sequence over.
    const Case cases[] = {
        {"A then B", {A, B, 0}, {0, 0, 1}},
        {"A, B held with another button", {A, B | 0x0001, 0}, {0, 0, 1}},
        {"B within nine idle frames", a_nine_idle_b, done_after},
        {"ten idle frames reset", a_ten_idle_b, std::vector<uint32_t>(13, 0)},
        {"another button resets", {A, 0x0001, B, 0}, {0, 0, 0, 0}},
        {"B first does nothing", {B, A, B, 0}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One harness serves all frames of a case, because the position and timer bytes must carry
        // over from call to call.
        Harness h;
        h.rdram.write(list, {0x80, 0x00, 0x00, 0x20, 0x00, 0x00});
        h.rdram.write_words(0x8032D5EC, {copy});
        h.rdram.write(0x8033261C, {0});
        h.rdram.write(0x80332620, {0});
        for (size_t i = 0; i < c.presses.size(); ++i) {
            SCOPED_TRACE(i);
            h.rdram.write(copy + 0x12, {static_cast<uint8_t>(c.presses[i] >> 8), static_cast<uint8_t>(c.presses[i])});
            h.args({list}).sets({reg::v0}).call(func_802E5D04, {{0x8033261C, 1}, {0x80332620, 1}});
            EXPECT_EQ(h.v0(), c.want[i]);
        }
        EXPECT_EQ(h.rdram.byte(0x8033261C), 0u);
    }
}

TEST(Group14_172, ButtonSequenceTimer) {
    Harness h;
    constexpr uint32_t list = 0x80303000;
    h.rdram.write(list, {0x80, 0x00, 0x00, 0x20, 0x00, 0x00});
    h.rdram.write_words(0x8032D5EC, {0x80303100});
    // Planted in mid-sequence, one press done and the timer at 9, so a single idle frame brings it
    // to 10.
    h.rdram.write(0x8033261C, {1});
    h.rdram.write(0x80332620, {9});
    h.args({list}).call(func_802E5D04, {{0x8033261C, 1}, {0x80332620, 1}}); // idle
    EXPECT_EQ(h.rdram.byte(0x80332620), 10u);
    EXPECT_EQ(h.rdram.byte(0x8033261C), 1u);
    h.rdram.write(0x80303112, {0x00, 0x20});
    h.args({list}).call(func_802E5D04, {{0x8033261C, 1}, {0x80332620, 1}}); // B at timer 10 still counts
    // An accepted press moves the position on to the terminator and sets the timer back to 1;
    // reporting success is left to the next call.
    EXPECT_EQ(h.rdram.byte(0x8033261C), 2u);
    EXPECT_EQ(h.rdram.byte(0x80332620), 1u);
}
