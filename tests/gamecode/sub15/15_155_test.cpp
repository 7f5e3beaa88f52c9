// Ground-projected quads: grid offsets, alpha by height, water test and quad building.
#include "game_test_kit.h"
#include "sub15_kit.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::sub15::plant_double;

namespace {

constexpr uint32_t on_water = 0x803612B4;
constexpr uint32_t kinds = 0x80330EE0;

} // namespace

TEST(Group15_155, AngleOfADirectionIsScaled) {
    struct Case {
        uint32_t angle;
        float want;
    };
    for (const Case c : {Case{0x4000, 90.0f}, Case{0xFFFFC000, -90.0f}, Case{0x2000, 45.0f}, Case{0, 0.0f}}) {
        Fake<fn::func_8037A9A8> atan([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.angle); });
        Harness h;
        plant_double(h, 0x80338060, 32768.0);
        plant_double(h, 0x80338068, 180.0);
        h.sets_float({0}).float_args(3.0f, -4.0f).call(func_802CD328);
        EXPECT_EQ(h.f0(), c.want) << c.angle;
        ASSERT_EQ(atan.calls().size(), 1u);
        EXPECT_EQ(atan.calls()[0].f12, 3.0f);
        EXPECT_EQ(atan.calls()[0].f14, -4.0f);
    }
}

TEST(Group15_155, AlphaFadesWithHeight) {
    struct Case {
        uint32_t alpha; // a0, upper bits not part of the byte
        float height;
        double divisor;
        uint32_t want;
    };
    const Case cases[] = {
        {120, 50.0f, 400.0, 120},     // 120 or less is kept
        {100, 250.0f, 400.0, 100},
        {0x1C8, 100.0f, 400.0, 180},  // byte 200: 200 - 80 * 100 / 400
        {200, 0.0f, 400.0, 200},      // on the ground
        {200, -5.0f, 400.0, 200},
        {200, 300.0f, 400.0, 120},    // exactly at the limit
        {200, 1000.0f, 400.0, 120},
        {255, 200.0f, 400.0, 187},    // 187.5 truncated
        {121, 299.0f, 400.0, 120},    // 120.2525
        {200, 100.0f, 1.0, 0xFF},     // negative
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.alpha << " at " << c.height);
        Harness h;
        plant_double(h, 0x80338088, 300.0);
        plant_double(h, 0x80338090, c.divisor);
        h.sets({reg::v0}).args({c.alpha, f32_to_bits(c.height)}).call(func_802CD48C);
        EXPECT_EQ(h.v0(), c.want);
    }
}

TEST(Group15_155, WaterHeightInsideTheBandMarksThePoint) {
    struct Case {
        float water;
        float want;
        uint8_t marked;
    };
    // band: lower 0.0, upper 100.0
    const Case cases[] = {{-11000.0f, 0.0f, 0}, {50.0f, 50.0f, 1}, {100.0f, 100.0f, 1}, {0.0f, 0.0f, 1},
                          {150.0f, 150.0f, 0}, {-5.0f, -5.0f, 0}, {-10000.0f, -10000.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.water);
        Fake<fn::func_80381BA0> level([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.water); });
        Harness h;
        plant_double(h, 0x80338098, -10000.0);
        constexpr uint32_t point = 0x80300000;
        h.rdram.write_f32(point, 7.0f);
        h.rdram.write_f32(point + 4, 100.0f);
        h.rdram.write_f32(point + 8, -9.0f);
        h.rdram.write_f32(point + 12, 0.0f);
        h.sets_float({0}).args({point}).call(func_802CD614, {{on_water, 1}});
        EXPECT_EQ(h.f0(), c.want);
        EXPECT_EQ(h.rdram.byte(on_water), c.marked);
        ASSERT_EQ(level.calls().size(), 1u);
        EXPECT_EQ(level.calls()[0].f12, 7.0f);
        EXPECT_EQ(level.calls()[0].f14, -9.0f);
    }
}

TEST(Group15_155, GridOffsets) {
    struct Case {
        velkor_func_t* func;
        uint32_t index;
        int16_t s;
        int16_t t;
    };
    const Case cases[] = {
        {func_802CD938, 0, -15, -15}, {func_802CD938, 1, 0, -15},   {func_802CD938, 2, 15, -15},
        {func_802CD938, 3, -15, 0},   {func_802CD938, 4, 0, 0},     {func_802CD938, 5, 15, 0},
        {func_802CD938, 6, -15, 15},  {func_802CD938, 7, 0, 15},    {func_802CD938, 8, 15, 15},
        {func_802CD938, 0x1FF, -30, -15}, // the byte -1: remainder -1, quotient 0
        {func_802CD988, 0, -15, -15}, {func_802CD988, 1, 15, -15},  {func_802CD988, 2, -15, 15},
        {func_802CD988, 3, 15, 15},   {func_802CD988, 0xFF, -45, -15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.func == func_802CD938 ? "3x3 " : "2x2 ") << c.index);
        Harness h;
        constexpr uint32_t s = 0x80300000, t = 0x80300010;
        h.args({c.index, s, t}).call(c.func, {{s, 2}, {t, 2}});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(s)), c.s);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(t)), c.t);
    }
}

TEST(Group15_155, QuadOfATableKind) {
    struct Case {
        uint32_t kind;   // stack byte
        uint8_t mode;
        uint32_t no_floor;
    };
    constexpr uint32_t list = 0x80350000;
    for (const Case c : {Case{53, 0, 0}, Case{53, 1, 0}, Case{48, 1, 0}, Case{53, 0, 1}}) {
        SCOPED_TRACE(::testing::Message() << c.kind << " mode " << int{c.mode} << " no floor " << c.no_floor);
        Fake<fn::func_802CEF6C> floor([&](uint8_t* rdram, velkor_context* ctx) {
            swc1(rdram, gpr(ctx, reg::a3), 200.0f);
            set_gpr(ctx, reg::v0, c.no_floor);
        });
        Fake<fn::func_802CD388> scale([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, get_f32(ctx, 12) / 4.0f + 1.0f); });
        Fake<fn::func_802CEDC0> quad([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, list); });
        Harness h;
        const uint32_t r = kinds + 12 * static_cast<uint32_t>(static_cast<int32_t>(c.kind) - 50);
        h.rdram.write_f32(r, 40.0f);
        h.rdram.write_f32(r + 4, 20.0f);
        h.rdram.write(r + 8, {0x11, 0x22, 0x33, c.mode});
        h.sets({reg::v0})
            .args({0, 0, f32_to_bits(-3.0f), 0x00000064})
            .float_args(5.0f, 500.0f)
            .stack_args({0xAB00009C, 0xCD000000 | c.kind})
            .call(func_802CF1F0);
        ASSERT_EQ(floor.calls().size(), 1u);
        EXPECT_EQ(floor.calls()[0].f12, 5.0f);
        EXPECT_EQ(floor.calls()[0].f14, 500.0f);
        EXPECT_EQ(floor.calls()[0].a[2], f32_to_bits(-3.0f));
        EXPECT_LT(floor.calls()[0].a[3], gvda::testing::stack_top);
        if (c.no_floor != 0) {
            EXPECT_EQ(h.v0(), 0u);
            EXPECT_TRUE(scale.calls().empty());
            EXPECT_TRUE(quad.calls().empty());
            continue;
        }
        EXPECT_EQ(h.v0(), list);
        ASSERT_EQ(quad.calls().size(), 1u);
        if (c.mode == 1) {
            ASSERT_EQ(scale.calls().size(), 2u);
            EXPECT_EQ(scale.calls()[0].f12, 40.0f);
            EXPECT_EQ(scale.calls()[0].f14, 300.0f);
            EXPECT_EQ(scale.calls()[1].f12, 20.0f);
            EXPECT_EQ(scale.calls()[1].f14, 300.0f);
            EXPECT_EQ(quad.calls()[0].f12, 11.0f);
            EXPECT_EQ(quad.calls()[0].f14, 6.0f);
        } else {
            EXPECT_TRUE(scale.calls().empty());
            EXPECT_EQ(quad.calls()[0].f12, 40.0f);
            EXPECT_EQ(quad.calls()[0].f14, 20.0f);
        }
        EXPECT_EQ(quad.calls()[0].a[2], f32_to_bits(-300.0f));
        EXPECT_EQ(quad.calls()[0].a[3], 0x9Cu);
    }
}
