// Object step utilities.
#include "game_test_kit.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Record 9, counted from 0, of the 240 records of 0x260 bytes that the objects range spans. The
// tests store its address at 0x80361160, where the routines find the current object.
constexpr uint32_t obj = 0x8033D488 + 9 * 0x260;
constexpr uint32_t floor_surface = 0x80380000;
constexpr gvda::testing::Range objects{0x8033D488, 240 * 0x260};

// Plants the surface normal; the steepness decision reads its y component at 0x20.
void plant_floor(Harness& h, float nx, float ny, float nz) {
    h.rdram.write_f32(floor_surface + 0x1C, nx);
    h.rdram.write_f32(floor_surface + 0x20, ny);
    h.rdram.write_f32(floor_surface + 0x24, nz);
}

} // namespace

TEST(Group16_174, NoFloorTurnsTheYawByTheGameConstant) {
    struct Case {
        int32_t yaw, after;
    };
    // the turn 1234.75: truncated toward zero, and added in double (a single sum loses 0x01234567's last bit)
    for (const Case& c : {Case{0x1000, 0x1000 + 1234}, Case{-0x1000, -2861}, Case{0x01234567, 19089977}}) {
        SCOPED_TRACE(c.yaw);
        Harness h;
        h.rdram.write_words(0x80361160, {obj});
        h.rdram.write_words(obj + 0xC8, {static_cast<uint32_t>(c.yaw)});
        h.rdram.write_f64(0x803383D0, 1234.75);
        // The first argument is the floor, null here. The routine answers 0 and changes the yaw.
        h.args({0, f32_to_bits(0), 0, 0}).sets({reg::v0}).call(func_802E41A4, {objects}); // refused without moving
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xC8)), c.after);
    }
}

// A step is refused only when the normal's y is below 0.5 and the floor is above the object's
// height of 100. Both comparisons are strict: 0.5 passes, and so does a floor at exactly 100.
TEST(Group16_174, SteepRiseReflectsTheDisplacement) {
    struct Case {
        const char* what;
        float ny, height;
        uint32_t result;
    } cases[] = {
        {"steep rise", 0.3f, 150.0f, 0},
        {"exactly 0.5 is walkable", 0.5f, 150.0f, 1},
        {"steep but not above the object", 0.3f, 100.0f, 1},
        {"flat floor above", 0.9f, 150.0f, 1},
    };
    for (const Case& c : cases) {
        // Stands in for a routine that returns two floats through pointers, its second and third
        // stack arguments: x = 7 and z = -3.
        Fake<fn::func_802E3FAC> reflect([](uint8_t* r, velkor_context* ctx) {
            swc1(r, stack_arg(r, ctx, 1), 7.0f);
            swc1(r, stack_arg(r, ctx, 2), -3.0f);
        });
        // Returns -0x4000 sign-extended, so the yaw check also covers the upper half of the word.
        Fake<fn::func_8037A9A8> angle([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0xFFFFC000); });
        Harness h;
        h.rdram.write_words(0x80361160, {obj});
        h.rdram.write_f32(obj + 0xA4, 100.0f);
        h.rdram.write_words(obj + 0xC8, {0x1000});
        plant_floor(h, 0.6f, c.ny, -0.2f);
        // After the floor and its height come the displacement's x and z, which the reflection
        // must receive unchanged.
        h.args({floor_surface, f32_to_bits(c.height), f32_to_bits(2.0f), f32_to_bits(5.0f)}).sets({reg::v0});
        h.call(func_802E41A4, {objects});
        EXPECT_EQ(h.v0(), c.result) << c.what;
        if (c.result == 1) {
            // An accepted step calls neither fake and leaves the yaw as it was.
            EXPECT_TRUE(call_log().empty()) << c.what;
            EXPECT_EQ(h.rdram.word(obj + 0xC8), 0x1000u) << c.what;
            continue;
        }
        ASSERT_EQ(reflect.calls().size(), 1u);
        EXPECT_EQ(reflect.calls()[0].f12, 2.0f);
        EXPECT_EQ(reflect.calls()[0].f14, 5.0f);
        // The first two floats travel in f12 and f14; under the MIPS o32 convention the third goes
        // in a2 as raw bits and the fifth on the stack, hence the mixed checks.
        EXPECT_EQ(bits_to_f32(reflect.calls()[0].a[2]), 0.6f);
        EXPECT_EQ(bits_to_f32(reflect.calls()[0].stack[0]), -0.2f);
        ASSERT_EQ(angle.calls().size(), 1u);
        EXPECT_EQ(angle.calls()[0].f12, -3.0f); // reflected z first
        EXPECT_EQ(angle.calls()[0].f14, 7.0f);
        EXPECT_EQ(h.rdram.word(obj + 0xC8), 0xFFFFC000u);
    }
}

TEST(Group16_174, VelocityIntegratorMovesTheObjectAlongItsYaw) {
    Harness h;
    h.rdram.write_words(0x80361160, {obj});
    // The table has 4096 steps per turn, so angle 0x8000 is entry 0x8000 >> 4 = 0x800. The cosine
    // is read a quarter turn, 1024 entries, further on.
    h.rdram.write_f32(0x80386000 + 4 * 0x800, 0.0f);          // sine of 0x8000
    h.rdram.write_f32(0x80386000 + 4 * (0x800 + 1024), -1.0f); // its cosine
    // The upper half 0x1234 must be dropped before the table lookup.
    h.rdram.write_words(obj + 0xC8, {0x12348000});
    h.rdram.write_f32(obj + 0xB8, 4.0f);
    h.rdram.write_f32(obj + 0xB0, -2.0f);
    h.rdram.write_f32(obj + 0xA0, 1.0f);
    h.rdram.write_f32(obj + 0xA4, 2.0f);
    h.rdram.write_f32(obj + 0xA8, 3.0f);
    h.args({obj}).call(func_802E5160, {objects});
    EXPECT_EQ(h.rdram.f32(obj + 0xAC), 0.0f);
    // The speed of 4 times the cosine -1 gives the z velocity, stored before it moves z from 3 to
    // -1. The vertical velocity of -2 is taken as it stands and moves y from 2 to 0.
    EXPECT_EQ(h.rdram.f32(obj + 0xB4), -4.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xA0), 1.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xA4), 0.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xA8), -1.0f);
}

TEST(Group16_174, ReplacementSpawnsAndRemovesTheObject) {
    Fake<fn::func_8029EDCC> spawn;
    Harness h;
    h.rdram.write_words(0x80361160, {obj});
    // The big-endian halfword 1 marks the object as active; the routine must bring it to 0 after
    // asking for the replacement.
    h.rdram.write(obj + 0x74, {0, 1});
    h.call(func_802E5EA4, {objects});
    ASSERT_EQ(spawn.calls().size(), 1u);
    EXPECT_EQ(spawn.calls()[0].a[0], obj);
    EXPECT_EQ(spawn.calls()[0].a[1], 149u);
    EXPECT_EQ(spawn.calls()[0].a[2], 0x13000A14u);
    EXPECT_EQ(h.rdram.half(obj + 0x74), 0u);
}
