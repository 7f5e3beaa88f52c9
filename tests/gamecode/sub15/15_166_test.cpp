// Object proximity tests, wall bounce, wander and child spawning.
#include "game_test_kit.h"

#include <cmath>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Checks distance and angle tests, a bounce off a wall, wandering towards a target and the
// spawning of child objects. Positions, headings and radii are planted in an emulated object, and
// the routine's result is read from the return register or from the object's fields. Fakes supply
// collision answers, bearings and random draws, so each outcome can be computed by hand. Several
// cases sit exactly on a limit or depend on single-precision rounding, so the order of the
// arithmetic matters.
constexpr uint32_t active_object = 0x80361160;
constexpr uint32_t primary_object = 0x80361158;
constexpr uint32_t obj = 0x80310000;
constexpr uint32_t primary = 0x80311000;

} // namespace

TEST(Group15_166, DistanceTestsAreStrict) {
    // The squared distance is compared with the squared radius, so -14 acts like 14 (169 < 196),
    // and 13 fails because 169 is not below 169. A radius of 0 fails even at distance 0.
    struct Case {
        float x, y, z;
        int32_t r;
        uint32_t result;
        float rx = 3.0f, ry = 4.0f, rz = 12.0f;
    };
    // The reference lies at (3, 4, 12): distance 13 from the origin. (dx^2 + dy^2) + dz^2 in single is
    // 999999.9375, under 1000^2; dx^2 + (dy^2 + dz^2) rounds to 1000000.0.
    const Case cases[] = {{0, 0, 0, 13, 0}, {0, 0, 0, 14, 1}, {3, 4, 12, 0, 0}, {3, 4, 12.5f, 1, 1}, {0, 0, 0, -14, 1},
                          {0.396f, 0.396f, 0x1.f3fffap+9f, 1000, 1, 0.0f, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        Harness h;
        h.rdram.write_words(primary_object, {primary});
        h.rdram.plant_table<float>(primary + 0x20, {c.rx, c.ry, c.rz});
        // x and y travel in float registers, and the first two integer slots are only fillers that
        // bring z and the radius to the third and fourth.
        h.sets({reg::v0}).float_args(c.x, c.y).args({0, 0, f32_to_bits(c.z), static_cast<uint32_t>(c.r)});
        h.call(func_802E5208);
        EXPECT_EQ(h.v0(), c.result);

        h.rdram.plant_table<float>(obj + 0xA0, {c.rx, c.ry, c.rz});
        // With an object pointer as first argument, the coordinates move to integer registers as
        // raw bits and the radius goes on the stack. Both routines must give the same answer for
        // each row.
        h.sets({reg::v0}).args({obj, f32_to_bits(c.x), f32_to_bits(c.y), f32_to_bits(c.z)});
        h.stack_args({static_cast<uint32_t>(c.r)}).call(func_802E52B8);
        EXPECT_EQ(h.v0(), c.result);
    }
}

TEST(Group15_166, AngleWithinAHalfWidth) {
    // Angles are 16-bit and wrap, so 0xF800 lies 0x0800 below 0 and is inside a half width of
    // 0x1000. Only low halfwords count: 0xFFFF0000 and 0x00010010 are 0x10 apart.
    struct Case {
        uint32_t a, b, w, result;
    };
    const Case cases[] = {
        {0x1234, 0x1234, 0x100, 1}, {0x1234, 0x1234, 0, 0}, {0, 0x0800, 0x1000, 1}, {0, 0xF800, 0x1000, 1},
        {0, 0x1800, 0x1000, 0},     {0, 0x8000, 0x3000, 0}, {0xFFFF0000, 0x00010010, 0x100, 1},
        {0, 0x1000, 0x1000, 0},     {0, 0xF000, 0x1000, 0}, // d exactly at +w and -w: outside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.b);
        Harness h;
        // A full turn is 4096 entries. The extra 1024 let a cosine be read a quarter turn further
        // on: the last angle reads 4095 + 1024 = 5119, the final entry.
        std::vector<float> table(5120);
        for (size_t i = 0; i < table.size(); ++i) {
            table[i] = static_cast<float>(std::sin(2 * M_PI * static_cast<double>(i) / 4096.0));
        }
        h.rdram.plant_table<float>(0x80386000, std::span<const float>(table));
        h.sets({reg::v0}).args({c.a, c.b, c.w}).call(func_802E55D0);
        EXPECT_EQ(h.v0(), c.result);
    }
}

// A cosine entry of exactly 0.0 fails the strict test, though both sine tests pass.
TEST(Group15_166, AZeroCosineIsOutside) {
    // The tiny positive value passes where 0.0 fails, which pins the comparison to strictly
    // greater than zero.
    const std::pair<float, uint32_t> cases[] = {{0.0f, 0}, {1e-30f, 1}};
    for (const auto& [cos_entry, result] : cases) {
        SCOPED_TRACE(cos_entry);
        Harness h;
        std::vector<float> table(5120);
        for (size_t i = 0; i < table.size(); ++i) {
            table[i] = static_cast<float>(std::sin(2 * M_PI * static_cast<double>(i) / 4096.0));
        }
        // Replaces the cosine of 0x100: 0x100 >> 4 is 16, plus 1024 gives entry 1040. This must
        // follow the fill, which would overwrite it.
        table[(0x100 >> 4) + 1024] = cos_entry;
        h.rdram.plant_table<float>(0x80386000, std::span<const float>(table));
        h.sets({reg::v0}).args({0, 0x100, 0x1000}).call(func_802E55D0);
        EXPECT_EQ(h.v0(), result);
    }
}

TEST(Group15_166, WallBounceReflectsTheHeading) {
    for (const uint32_t walls : {0u, 1u}) {
        SCOPED_TRACE(walls);
        constexpr uint32_t wall = 0x80320000;
        Fake<fn::func_80380E8C> query([&](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t q = gpr(ctx, reg::a0);
            EXPECT_EQ(lwc1(rdram, q + 0x00), 10.0f);
            EXPECT_EQ(lwc1(rdram, q + 0x04), 20.0f);
            EXPECT_EQ(lwc1(rdram, q + 0x08), 30.0f);
            EXPECT_EQ(lwc1(rdram, q + 0x0C), 40.0f); // half the height
            EXPECT_EQ(lwc1(rdram, q + 0x10), 25.0f); // the radius
            // Moves x and y as a collision would and reports the wall at 0x18. This happens for a
            // count of 0 too, so the routine has to decide by the returned count and not by the
            // wall pointer.
            swc1(rdram, q + 0x00, 15.0f);
            swc1(rdram, q + 0x04, 22.5f);
            sw(rdram, q + 0x18, wall);
            set_gpr(ctx, reg::v0, walls);
        });
        // The reflection as its service text writes it.
        Fake<fn::func_802E3FAC> reflect([](uint8_t* rdram, velkor_context* ctx) {
            const float dx = get_f32(ctx, 12), dz = get_f32(ctx, 14);
            const float nx = bits_to_f32(gpr(ctx, reg::a2)), nz = bits_to_f32(stack_arg(rdram, ctx, 0));
            // Dividing by the squared length of the normal means that it need not be a unit
            // vector; here 0.36 + 0.64 is already about 1.
            const float q = nx * nx + nz * nz;
            // With direction (2, -3) and normal (0.6, 0.8), x is 0.28 * 2 + 6 * 0.48 = 3.44 and z
            // is 0.28 * 3 - 4 * 0.48 = -1.08.
            swc1(rdram, stack_arg(rdram, ctx, 1), ((nz * nz - nx * nx) * dx) / q - (2.0f * dz * (nz * nx)) / q);
            swc1(rdram, stack_arg(rdram, ctx, 2), ((nx * nx - nz * nz) * dz) / q - (2.0f * dx * (nz * nx)) / q);
        });
        Fake<fn::func_8037A9A8> angle([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x4321); });
        Harness h;
        h.rdram.write_words(active_object, {obj});
        h.rdram.write_f32(obj + 0x1F8, 25.0f);
        h.rdram.write_f32(obj + 0x1FC, 80.0f);
        h.rdram.plant_table<float>(wall + 0x1C, {0.6f, 0.5f, 0.8f}); // y is passed on, not used by the reflection
        h.rdram.write_words(obj + 0xC8, {0x1111});
        // Position x and y go in float registers, z and direction x in integer registers, and
        // direction z on the stack.
        h.sets({reg::v0}).float_args(10.0f, 20.0f).args({0, 0, f32_to_bits(30.0f), f32_to_bits(2.0f)});
        h.stack_args({f32_to_bits(-3.0f)}).call(func_802E405C, {{obj + 0xA0, 12}, {obj + 0xC8, 4}});
        // Without a wall the routine returns 1, never asks for a reflection and keeps the heading.
        // The checks after this block apply only to a hit, which returns 0.
        if (walls == 0) {
            EXPECT_EQ(h.v0(), 1u);
            EXPECT_TRUE(reflect.calls().empty());
            EXPECT_EQ(h.rdram.word(obj + 0xC8), 0x1111u);
            continue;
        }
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), 15.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), 22.5f);
        // The query left z alone, so 30 comes back unchanged while x and y take the corrected
        // values.
        EXPECT_EQ(h.rdram.f32(obj + 0xA8), 30.0f);
        ASSERT_EQ(reflect.calls().size(), 1u);
        const auto& call = reflect.calls()[0];
        EXPECT_EQ(call.f12, 2.0f);
        EXPECT_EQ(call.f14, -3.0f);
        EXPECT_EQ(bits_to_f32(call.a[2]), 0.6f);
        EXPECT_EQ(bits_to_f32(call.a[3]), 0.5f);
        EXPECT_EQ(bits_to_f32(call.stack[0]), 0.8f);
        ASSERT_EQ(angle.calls().size(), 1u);
        // The heading is the bearing of the reflected direction: f12 its z, f14 its x.
        EXPECT_EQ(angle.calls()[0].f12, lwc1(h.rdram.data(), call.stack[2]));
        EXPECT_EQ(angle.calls()[0].f14, lwc1(h.rdram.data(), call.stack[1]));
        EXPECT_NEAR(angle.calls()[0].f12, -1.08f, 1e-5);
        EXPECT_NEAR(angle.calls()[0].f14, 3.44f, 1e-5);
        EXPECT_EQ(h.rdram.word(obj + 0xC8), 0x4321u);
    }
}

TEST(Group15_166, WanderPicksANewTargetOneTimeInFifty) {
    // A first draw of 0.019 picks a new target and 0.02 does not. In the first row x becomes 100 +
    // (2 * 400 * 0.25 - 400) = -100 and z becomes 200 + (2 * 400 * 0.75 - 400) = 400.
    struct Case {
        float first;
        bool new_target;
        float tx, tz; // the target afterwards
        float r1 = 0.25f, cx = 100.0f;
        int32_t range = 400;
    };
    // centre + (2 x range x r - range): 0x44AA9653 for the last row; (centre + 2 x range x r) - range
    // gives 0x44AA9654
    for (const Case c : {Case{0.019f, true, -100.0f, 400.0f}, Case{0.02f, false, -5.0f, 7.0f}, Case{0.9f, false, -5.0f, 7.0f},
                         Case{0.0f, true, 0x1.552ca6p+10f, 700.0f, 0x1.e288d8p-1f, 0x1.dfcc12p+8f, 1000}}) {
        SCOPED_TRACE(c.first);
        // The draws are used in this order: the chance, then x, then z. When the chance fails, the
        // other two must not be taken, which the count of 1 checks.
        const float draws[] = {c.first, c.r1, 0.75f};
        int drawn = 0;
        Fake<fn::func_80383CB4> unit([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, draws[drawn++]); });
        Fake<fn::func_8037A9A8> angle([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x2000); });
        Fake<fn::func_8029E530> turn([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x1140); });
        Harness h;
        h.rdram.plant_table<float>(obj + 0xA0, {10.0f, 0.0f, 20.0f});
        // This old target must survive when no new one is picked.
        h.rdram.plant_table<float>(obj + 0x164, {-5.0f, 0.0f, 7.0f});
        h.rdram.write_words(obj + 0xC8, {0x1000});
        h.args({obj, f32_to_bits(c.cx), f32_to_bits(200.0f), static_cast<uint32_t>(c.range)})
            .call(func_802E54B0, {{obj + 0x164, 12}, {obj + 0xC8, 4}});
        const float tx = c.tx, tz = c.tz;
        EXPECT_EQ(drawn, c.new_target ? 3 : 1);
        EXPECT_EQ(f32_to_bits(h.rdram.f32(obj + 0x164)), f32_to_bits(tx));
        EXPECT_EQ(h.rdram.f32(obj + 0x16C), tz);
        // The bearing is taken to the target as it stands after the draw. With the old target that
        // is 7 - 20 = -13 for z and -5 - 10 = -15 for x.
        EXPECT_EQ(angle.calls()[0].f12, tz - 20.0f);
        EXPECT_EQ(angle.calls()[0].f14, tx - 10.0f);
        EXPECT_EQ(turn.calls()[0].a[0], 0x1000u);
        EXPECT_EQ(turn.calls()[0].a[1], 0x2000u);
        // The heading turns by at most 320 units per call; the fake's answer 0x1140 is 0x1000 +
        // 320, one full step towards 0x2000.
        EXPECT_EQ(turn.calls()[0].a[2], 320u);
        EXPECT_EQ(h.rdram.word(obj + 0xC8), 0x1140u);
    }
}

TEST(Group15_166, DebrisChildren) {
    // The count is taken as a signed byte: 0xFF is -1 and spawns nothing, while 0x102 keeps only
    // 2.
    for (const uint32_t count : {3u, 0u, 0xFFu, 0x102u}) {
        SCOPED_TRACE(count);
        constexpr uint32_t child = 0x80330000;
        // Returns the same child each time, so the fields read below are those of the last one
        // spawned.
        Fake<fn::func_8029EDCC> make([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, child); });
        int drawn = 0;
        // Even draws give 0.25 and odd ones 0.75. Two draws per child keep that pairing, so each
        // child gets the same speeds.
        Fake<fn::func_80383CB4> unit([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, drawn++ % 2 == 0 ? 0.25f : 0.75f); });
        Fake<fn::func_80383BB0> random16([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0xBEEF); });
        Harness h;
        h.args({obj, count}).call(func_802E5760, {{child, 0x260}});
        const size_t spawned = count == 3 ? 3 : count == 0x102 ? 2 : 0;
        ASSERT_EQ(make.calls().size(), spawned);
        if (spawned == 0) {
            continue;
        }
        EXPECT_EQ(make.calls()[0].a[0], obj);
        EXPECT_EQ(make.calls()[0].a[1], 116u);
        EXPECT_EQ(make.calls()[0].a[2], 0x13003068u);
        EXPECT_EQ(h.rdram.f32(child + 0xB8), 5.0f);  // 20 x the first draw
        EXPECT_EQ(h.rdram.f32(child + 0xB0), 50.0f); // 40 x the second + 20
        EXPECT_EQ(h.rdram.word(child + 0xC8), 0xBEEFu);
        EXPECT_EQ(unit.calls().size(), 2 * spawned);
    }
}
