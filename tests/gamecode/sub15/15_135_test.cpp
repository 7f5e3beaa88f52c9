// Object position, saved-point and transform helpers.
#include "game_test_kit.h"
#include "sub15_kit.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

constexpr uint32_t active_object = 0x80361160;
constexpr uint32_t obj = 0x80310000;
constexpr uint32_t parent = 0x80311000;

// Puts the position at 0xA0 to 0xA8 and the saved point at 0x164 to 0x16C, and makes obj the
// active object, through which the functions without an object argument find it.
void plant_active(Harness& h, float x, float y, float z, float hx, float hy, float hz) {
    h.rdram.write_words(active_object, {obj});
    h.rdram.plant_table<float>(obj + 0xA0, {x, y, z});
    h.rdram.plant_table<float>(obj + 0x164, {hx, hy, hz});
}

} // namespace

// The comparison with the double at 0x803377F8 is strict: 50 pushes, while 10, equal to the
// threshold, and 5 do not.
TEST(Group15_135, WallPushOnlyAboveTheThreshold) {
    for (const float radius : {50.0f, 10.0f, 5.0f}) {
        Fake<fn::func_80380DE8> push;
        Harness h;
        h.rdram.write_words(active_object, {obj});
        h.rdram.write_f64(0x803377F8, 10.0);
        // The eight bytes at the stack top are the argument slots that o32 reserves in the
        // caller's frame. The function stores f12 and f14 there, even when it goes on to make no
        // push.
        h.float_args(30.0f, radius).call(func_802A113C, {{gvda::testing::stack_top, 8}});
        EXPECT_EQ(h.rdram.f32(gvda::testing::stack_top), 30.0f);
        EXPECT_EQ(h.rdram.f32(gvda::testing::stack_top + 4), radius);
        if (radius <= 10.0f) {
            EXPECT_TRUE(push.calls().empty());
            continue;
        }
        ASSERT_EQ(push.calls().size(), 1u);
        // The callee gets the addresses of the three coordinates, so it can move the object in
        // place. With integers as the leading arguments, the fourth one, a float, travels as bits
        // in a3 and the radius goes to the stack.
        EXPECT_EQ(push.calls()[0].a, (std::array<uint32_t, 4>{obj + 0xA0, obj + 0xA4, obj + 0xA8, f32_to_bits(30.0f)}));
        EXPECT_EQ(bits_to_f32(push.calls()[0].stack[0]), radius);
    }
}

TEST(Group15_135, ScriptComparisonMakesTheAddressAbsolute) {
    for (const auto& [script, same] : std::vector<std::pair<uint32_t, uint32_t>>{{0x80401234, 1}, {0x80401238, 0}}) {
        Fake<fn::func_80277F50> absolute([](uint8_t*, velkor_context* ctx) {
            // Keeps the low 24 bits and adds a fixed base, so 0x13001234 becomes 0x80401234. The
            // object's word matches in the first case and is one word further on in the second.
            set_gpr(ctx, reg::v0, 0x80400000 + (gpr(ctx, reg::a0) & 0xFFFFFF));
        });
        Harness h;
        h.rdram.write_words(obj + 0x20C, {script});
        h.sets({reg::v0}).args({obj, 0x13001234}).call(func_802A1554);
        EXPECT_EQ(h.v0(), same);
        EXPECT_EQ(absolute.calls()[0].a[0], 0x13001234u);
    }
}

// The limits are offsets from the saved point and belong to the box. On x, 100 - 10 = 90 and 100 +
// 20 = 120 are still inside, while 89.9 and 120.5 are out; on z, 195 and 205 are inside, 194 and
// 206 out.
TEST(Group15_135, BoxAroundTheSavedPoint) {
    struct Case {
        float x, z;
        uint32_t outside;
    };
    // home (100, 200); box x -10..20, z -5..5
    const Case cases[] = {{90.0f, 200.0f, 0},  {120.0f, 195.0f, 0}, {89.9f, 200.0f, 1}, {120.5f, 200.0f, 1},
                          {100.0f, 194.0f, 1}, {100.0f, 206.0f, 1}, {100.0f, 205.0f, 0}};
    for (const Case& c : cases) {
        Harness h;
        plant_active(h, c.x, 0.0f, c.z, 100.0f, 0.0f, 200.0f);
        h.sets({reg::v0}).float_args(-10.0f, 20.0f).args({0, 0, f32_to_bits(-5.0f), f32_to_bits(5.0f)});
        h.call(func_802A1774);
        EXPECT_EQ(h.v0(), c.outside) << c.x << " " << c.z;
    }
}

// The position returns to the saved point and the words at 0xB0 and 0xB8 are zeroed with it, so
// the object does not carry its motion along.
TEST(Group15_135, BackToTheSavedPoint) {
    Harness h;
    plant_active(h, 1.0f, 2.0f, 3.0f, -4.0f, 5.0f, -6.0f);
    h.rdram.write_f32(obj + 0xB0, 9.0f);
    h.rdram.write_f32(obj + 0xB8, 8.0f);
    h.call(func_802A188C, {{obj + 0xA0, 12}, {obj + 0xB0, 4}, {obj + 0xB8, 4}});
    EXPECT_EQ(h.rdram.f32(obj + 0xA0), -4.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xA4), 5.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xA8), -6.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xB0), 0.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xB8), 0.0f);
}

TEST(Group15_135, PuffSpawnArguments) {
    Fake<fn::func_802A1A18> spawn;
    Harness h;
    h.args({obj, 7, f32_to_bits(1.5f)}).call(func_802A1B8C);
    ASSERT_EQ(spawn.calls().size(), 1u);
    // The float 1.5 is handed on as the same bits in a2. The function adds the fourth argument and
    // the two stack words itself.
    EXPECT_EQ(spawn.calls()[0].a, (std::array<uint32_t, 4>{obj, 7, f32_to_bits(1.5f), 0x130009A4}));
    EXPECT_EQ(spawn.calls()[0].stack[0], 0u);
    EXPECT_EQ(spawn.calls()[0].stack[1], 116u);
}

TEST(Group15_135, HeightFromTheSavedPointAndAngleToIt) {
    Harness h;
    plant_active(h, 10.0f, -30.0f, 20.0f, 13.0f, 12.5f, 16.0f);
    h.sets_float({0}).call(func_802A1C68);
    // Saved height minus current height, 12.5 - (-30) = 42.5, so the result is positive while the
    // object is under its saved point.
    EXPECT_EQ(h.f0(), 42.5f);
    // Returns a value wider than 16 bits to show the narrowing: the low half of 0x00018000 is
    // 0x8000, which sign-extends to -0x8000.
    Fake<fn::func_8037A9A8> angle([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x00018000); });
    h.sets({reg::v0}).call(func_802A2748);
    EXPECT_EQ(gpr_s(h.ctx.get(), reg::v0), -0x8000);
    // The z difference goes first, 16 - 20 = -4, then the x difference, 13 - 10 = 3, both measured
    // from the object towards the saved point.
    EXPECT_EQ(angle.calls()[0].f12, -4.0f);
    EXPECT_EQ(angle.calls()[0].f14, 3.0f);
}

// The result is 1 when a wall was found and the angle between its direction and the yaw exceeds
// 0x4000. Yaw 0x0FFF differs from 0x5000 by 0x4001 and gives 1; yaw 0x1000 differs by exactly
// 0x4000 and gives 0.
TEST(Group15_135, SteepWallContact) {
    struct Case {
        float radius;
        uint32_t walls;
        int32_t yaw;
        uint32_t result;
    };
    // The last wall's direction is 0x5000; yaw 0 is more than a quarter turn away, 0x2000 not.
    const Case cases[] = {{5.0f, 1, 0, 0}, {60.0f, 0, 0, 0}, {60.0f, 2, 0, 1}, {60.0f, 2, 0x2000, 0},
                          {60.0f, 2, 0x1000, 0}, {60.0f, 2, 0x0FFF, 1}}; // a difference of 0x4000 is not steep
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        constexpr uint32_t wall_a = 0x80320000, wall_b = 0x80320100;
        Fake<fn::func_80380E8C> query([&](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t q = gpr(ctx, reg::a0);
            EXPECT_EQ(lwc1(rdram, q + 0), -12.0f); // -12.7 toward zero
            EXPECT_EQ(lwc1(rdram, q + 4), 40.0f);
            // The coordinates pass through a 16-bit integer, so 70000 wraps to 70000 - 65536 =
            // 4464 before it becomes a float again.
            EXPECT_EQ(lwc1(rdram, q + 8), static_cast<float>(static_cast<int16_t>(70000)));
            EXPECT_EQ(lwc1(rdram, q + 12), 10.0f);
            EXPECT_EQ(lwc1(rdram, q + 16), c.radius);
            // The frame words sp + 24 and sp + 28, below the record at sp + 32.
            EXPECT_EQ(lwc1(rdram, q - 8), c.radius);
            EXPECT_EQ(lwc1(rdram, q - 4), 10.0f);
            swc1(rdram, q + 0, -20.0f); // pushed out
            // The halfword at 0x16 of the record is the wall count, and the wall pointers start at
            // 0x18. With two walls the last one is therefore wall_b, at 0x1C.
            sh(rdram, q + 0x16, static_cast<uint16_t>(c.walls));
            sw(rdram, q + 0x18, wall_a);
            sw(rdram, q + 0x1C, wall_b);
            set_gpr(ctx, reg::v0, c.walls);
        });
        Fake<fn::func_8037A9A8> angle([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x5000); });
        Fake<fn::func_802A11A8> difference([](uint8_t*, velkor_context* ctx) {
            const int16_t d = static_cast<int16_t>(gpr(ctx, reg::a1) - gpr(ctx, reg::a0));
            // -0x8000 has no positive counterpart in 16 bits, so the fake returns 0x7FFF for it.
            set_gpr(ctx, reg::v0, d == -0x8000 ? 0x7FFF : (d < 0 ? -d : d));
        });
        Harness h;
        plant_active(h, -12.7f, 40.2f, 70000.0f, 0, 0, 0);
        h.rdram.write_f32(obj + 0x128, c.radius);
        h.rdram.write_words(obj + 0xC8, {static_cast<uint32_t>(c.yaw)});
        h.rdram.write_f64(0x80337808, 10.0);
        // Just wall_b gets these two components. If the function read the first wall instead, the
        // angle arguments checked below would not match.
        h.rdram.write_f32(wall_b + 0x1C, 0.25f);
        h.rdram.write_f32(wall_b + 0x24, -0.75f);
        h.sets({reg::v0}).call(func_802A1F3C, {{obj + 0xA0, 12}, {obj + 0x1B4, 4}});
        EXPECT_EQ(h.v0(), c.result);
        if (c.radius <= 10.0f) {
            // At or under the threshold the function returns 0 before it builds a query.
            EXPECT_TRUE(query.calls().empty());
            continue;
        }
        if (c.walls == 0) {
            // Without a wall nothing is copied back: x keeps its fraction, -12.7, although the
            // fake changed the record.
            EXPECT_EQ(h.rdram.f32(obj + 0xA0), -12.7f);
            continue;
        }
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), -20.0f);
        // With a wall the record's coordinates replace the position, so y also loses its fraction
        // and goes from 40.2 to 40, though the query did not move it.
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), 40.0f);
        EXPECT_EQ(angle.calls()[0].f12, -0.75f);
        EXPECT_EQ(angle.calls()[0].f14, 0.25f);
        EXPECT_EQ(h.rdram.word(obj + 0x1B4), 0x5000u);
        EXPECT_EQ(difference.calls()[0].a[0], 0x5000u);
        EXPECT_EQ(difference.calls()[0].a[1], static_cast<uint32_t>(c.yaw));
    }
}

// The order matters: build the object's own matrix, scale its rows, combine it with the parent's,
// then take the position from the result. The combining fake writes 7, 8, 9 to the fourth row, so
// the values found at 0xA0 can come from nowhere but the combined matrix.
TEST(Group15_135, TransformCombinedWithTheParent) {
    Fake<fn::func_802A2930> build;
    Fake<fn::func_8029F2EC> scale_rows;
    Fake<fn::func_80379F60> combine([](uint8_t* rdram, velkor_context* ctx) {
        swc1(rdram, gpr(ctx, reg::a0) + 0x30, 7.0f);
        swc1(rdram, gpr(ctx, reg::a0) + 0x34, 8.0f);
        swc1(rdram, gpr(ctx, reg::a0) + 0x38, 9.0f);
    });
    Fake<fn::func_8029F430> unit_scale;
    Harness h;
    h.rdram.write_words(obj + 0x68, {parent});
    h.args({obj}).call(func_802A2A84, {{obj + 0xA0, 12}, {obj + 0x50, 4}, {obj + 0x21C, 64}});
    const auto& log = gvda::testing::call_log();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].a[0], obj);
    EXPECT_EQ(log[0].a[1], 44u);
    EXPECT_EQ(log[0].a[2], 18u);
    EXPECT_EQ(log[1].a[0], obj);
    // Destination and first operand are the same matrix at 0x21C, so the product overwrites the
    // object's own transform.
    EXPECT_EQ(log[2].a[0], obj + 0x21C);
    EXPECT_EQ(log[2].a[1], obj + 0x21C);
    EXPECT_EQ(log[2].a[2], parent + 0x21C);
    EXPECT_EQ(log[3].callee, fn::func_8029F430);
    EXPECT_EQ(log[3].f12, 1.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xA0), 7.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xA8), 9.0f);
    // The object is left with a pointer to its own combined matrix, not to the parent's.
    EXPECT_EQ(h.rdram.word(obj + 0x50), obj + 0x21C);
}

TEST(Group15_135, OwnTransformAtThePosition) {
    Harness h;
    h.rdram.write_words(obj + 0x8C, {0x00000201});
    h.rdram.plant_table<float>(obj + 0xA0, {1.0f, 2.0f, 3.0f});
    h.args({obj}).call(func_802A2B28, {{obj + 0x8C, 4}, {obj + 0x24C, 12}});
    // Bit 0x200 is cleared and 0x800 set, while the unrelated bit 0x1 survives.
    EXPECT_EQ(h.rdram.word(obj + 0x8C), 0x00000801u);
    // 0x24C is 0x30 bytes into the matrix at 0x21C, the start of its fourth row, which holds the
    // translation.
    EXPECT_EQ(h.rdram.f32(obj + 0x24C), 1.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0x250), 2.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0x254), 3.0f);
}

TEST(Group15_135, RandomUniformScale) {
    // The scale is draw times spread plus base. With a draw of 0.75, spread 2 gives 1.5 + 1.75 =
    // 3.25, and spread 0 leaves the base.
    for (const auto& [spread, expected] : std::vector<std::pair<float, float>>{{0.0f, 1.75f}, {2.0f, 3.25f}}) {
        // The draw leaves a0 changed, as any callee may.
        Fake<fn::func_80383CB4> unit([](uint8_t*, velkor_context* ctx) {
            set_f32(ctx, 0, 0.75f);
            set_gpr(ctx, reg::a0, 0x80399990);
        });
        Fake<fn::func_8029F3D0> scale;
        Harness h;
        h.args({obj, f32_to_bits(spread), f32_to_bits(1.75f)}).call(func_802A2F5C);
        ASSERT_EQ(scale.calls().size(), 1u);
        const uint32_t s = f32_to_bits(expected);
        // The object pointer has to be kept across the draw; taken from a0 afterwards it would be
        // 0x80399990. One draw serves the three axes, which keeps the scale uniform.
        EXPECT_EQ(scale.calls()[0].a, (std::array<uint32_t, 4>{obj, s, s, s}));
    }
}
