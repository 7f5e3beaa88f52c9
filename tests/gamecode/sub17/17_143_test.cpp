// Current-object random offsets, floor-following movement steps and small object routines.
#include "../sub18/object_fixture.h"
#include "game_test_kit.h"
#include "../sub18/callee_fakes.h"

#include <cmath>
#include <vector>

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace sub18;

namespace {

// Both are fixed addresses in the emulated memory. The faked floor lookups write the first as the
// surface they found, and the faked spawn returns the second for each call, so several spawned
// children share one block and their fields are checked just once.
constexpr uint32_t surface = 0x80203000;
constexpr uint32_t child = 0x80204000;

// func_80381900's contract: f0 = the planted height, the surface word written.
auto floor_body(float height, uint32_t surf) {
    // Both values are captured by copy because the lambda is stored in a fake and runs long after
    // floor_body has returned; capturing by reference would leave it reading dead parameters. The
    // output address arrives in a3, so a routine that passes another pointer gets its surface word
    // written elsewhere.
    return [height, surf](uint8_t* rdram, velkor_context* ctx) {
        sw(rdram, gpr(ctx, reg::a3), surf);
        set_f32(ctx, 0, height);
    };
}

// Lays out the fields these tests need: a 16-bit type at +0, a one-byte room at +5 and the three
// normal components from +0x1C. The cast keeps the bit pattern of a negative room, so -3 is stored
// as 0xFD and must be read back as a signed byte.
void plant_surface(Harness& h, int16_t type, int8_t room, float nx, float ny, float nz) {
    half(h, surface, type);
    h.rdram.write(surface + 5, {static_cast<uint8_t>(room)});
    floats(h, surface + 0x1C, {nx, ny, nz});
}

// Spans the object from its first byte up to +0x25F, for routines that write several of its
// fields. Tests of routines with one or two outputs pass narrower ranges instead.
constexpr gvda::testing::Range whole_obj{obj, 0x260};

} // namespace

// Each offset is r times the range minus half the range, which centres it on zero. With r = 0.75 a
// range of 8 gives 6 - 4 = 2, and a range of -4 gives -3 + 2 = -1. A single draw serves all three
// axes, so a second call to the random routine would be a change in behaviour.
TEST(Group17_143, RandomOffsetsUseOneValueForEveryAxis) {
    Fake<fn::func_80383CB4> random(randoms({0.75f}));
    Harness h;
    floats(h, obj + 0xA0, {1.0f, 2.0f, 3.0f, 5.0f});
    h.args({obj, bits(8.0f), bits(-4.0f), bits(0.1f)}).call(func_8029AD80, {{obj + 0xA0, 12}});
    ASSERT_EQ(random.calls().size(), 1u);
    EXPECT_EQ(h.rdram.f32(obj + 0xA0), 1.0f + (0.75f * 8.0f - 4.0f));
    EXPECT_EQ(h.rdram.f32(obj + 0xA4), 2.0f + (0.75f * -4.0f - -2.0f));
    EXPECT_EQ(h.rdram.f32(obj + 0xA8), 3.0f + (0.75f * 0.1f - 0.05f));
    EXPECT_EQ(h.rdram.f32(obj + 0xAC), 5.0f); // the position only

    // Angles: the truncated offset is added as an s16 to the whole word.
    Fake<fn::func_80383CB4> random2(randoms({0.1f}));
    // The starting value has a zero low half so that the borrow shows. Adding -400 to the whole
    // word gives 0xFE70, while adding it to the low half alone would leave the upper 1 in place
    // and give 0x1FE70.
    word(h, obj + 0xC4, 0x00010000);
    word(h, obj + 0xC8, 5);
    h.args({obj, bits(1000.0f), bits(70000.0f)}).call(func_8029AE40, {whole_obj});
    EXPECT_EQ(s32_at(h, obj + 0xC4), 0x00010000 - 400);           // 100 - 500
    EXPECT_EQ(s32_at(h, obj + 0xC8), 5 + int16_t(7000 - 35000));  // -28000
    // 0.49995 * 10 - 5 is about -0.0005. Rounding down would turn that into -1, so this draw tells
    // truncation from a floor.
    Fake<fn::func_80383CB4> random3(randoms({0.49995f}));
    word(h, obj + 0xC4, 0);
    h.args({obj, bits(10.0f), bits(0.0f)}).call(func_8029AE40, {whole_obj});
    EXPECT_EQ(s32_at(h, obj + 0xC4), 0); // -0.0005 truncates toward zero
}

// Clears the masked bits and returns 1 if at least one of them was set. The third case has bit 0
// and bit 31 set but not bit 1 of the mask, and still returns 1, so neither a full match nor the
// masked value itself is the result.
TEST(Group17_143, TakeStatusBits) {
    struct Case {
        uint32_t word, mask, after, v0;
    };
    for (const Case& c : {Case{0x0000000F, 0x30, 0x0F, 0}, Case{0x0000003F, 0x10, 0x2F, 1},
                          Case{0x80000001, 0x80000003, 0, 1}, Case{0, 0, 0, 0}}) {
        Harness h;
        word(h, obj, static_cast<int32_t>(c.word));
        h.sets({reg::v0}).args({obj, c.mask}).call(func_802A10F0, {{obj, 4}});
        EXPECT_EQ(h.rdram.word(obj), c.after);
        EXPECT_EQ(h.v0(), c.v0);
    }
}

// The speed moves toward zero by scale * factor * v², so 10 with 0.5 and 0.01 loses 0.5 and
// becomes 9.5. The result is then compared with a stop bound chosen by its sign, and a speed that
// has become too small is set to exactly 0.
TEST(Group17_143, QuadraticDrag) {
    struct Case {
        // The scale and both bounds are doubles because the routine loads them as such from
        // memory; the speed and the factor are singles. The negative bound works as a mirror:
        // -0.995 lies above -0.999 and is stopped.
        float v, factor;
        double scale, stop_above, stop_below;
        float result;
    };
    const Case cases[] = {
        {10.0f, 0.5f, 0.01, 0.0, 0.0, static_cast<float>(10.0f - static_cast<float>(0.01 * 0.5 * 100.0))},
        {-10.0f, 0.5f, 0.01, 0.0, 0.0, static_cast<float>(-10.0f + static_cast<float>(0.01 * 0.5 * 100.0))},
        {1.0f, 0.5f, 0.01, 0.999, 0.0, 0.0f},       // below the positive stop bound: stopped
        {1.0f, 0.5f, 0.01, 0.995, 0.0, 0.995f},     // exactly on it: kept
        {-1.0f, 0.5f, 0.01, 0.0, -0.999, 0.0f},
        {-1.0f, 0.5f, 0.01, 0.0, -0.995, -0.995f},
        {0.0f, 0.5f, 0.01, 1.0, -1.0, 0.0f},
    };
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_words(0x803377D8, {0, 0});
        h.rdram.write_f64(0x803377D8, c.scale);
        h.rdram.write_f64(0x803377E0, c.stop_above);
        h.rdram.write_f64(0x803377E8, c.stop_below);
        h.rdram.write_f32(obj, c.v);
        h.args({obj, bits(c.factor)}).call(func_802A069C, {{obj, 4}});
        EXPECT_EQ(h.rdram.f32(obj), c.result) << c.v << " " << c.stop_above;
    }
    // The product is taken in double and rounded once: 0.1 as a double, not as a single.
    Harness h;
    h.rdram.write_f64(0x803377D8, 0.1);
    // The bound must be out of the way here, since a stop would replace the rounded result with 0.
    // It stays in memory for the second precision check below, which uses the same harness.
    h.rdram.write_words(0x803377E0, {0xFFF00000, 0}); // -infinity: never stops
    h.rdram.write_f32(obj, 3.0f);
    h.args({obj, bits(1.0f / 3.0f)}).call(func_802A069C, {{obj, 4}});
    EXPECT_EQ(h.rdram.f32(obj), 3.0f - static_cast<float>(0.1 * static_cast<double>(1.0f / 3.0f) * 9.0));
    // scale · factor · v² left to right in double: 1.6 ends at 0x3F58416B; factor · v² first gives 0x3F58416A
    h.rdram.write_f64(0x803377D8, 0.3010410501043307);
    h.rdram.write_f32(obj, 1.6f);
    h.args({obj, bits(0.98f)}).call(func_802A069C, {{obj, 4}});
    EXPECT_EQ(h.rdram.word(obj), 0x3F58416Bu);
}

// The routine looks up the floor at the position one step ahead and decides whether the object may
// go there. Moving and returning 1 are separate results: a rise of 5 or more returns 0, yet the
// object still moves if the slope is gentle enough.
TEST(Group17_143, NextStepFloorTest) {
    struct Case {
        const char* what;
        float fh;          // floor height ahead
        uint32_t surf;     // 0 = none found
        int8_t surf_room;
        int32_t room;      // the object's room
        float normal_y;
        uint32_t status;   // before
        uint32_t a1;
        uint32_t v0;
        // Tells whether x and z were advanced. It can be true while v0 is 0, as in the case with a
        // rise of exactly 5.
        bool moved;
        bool blocked;      // bit 0x400 after
    };
    // Object at y = 100 on a floor at 100; the missing-floor bound is -10000.
    const Case cases[] = {
        {"level step", 100.0f, surface, 0, -1, 0.9f, 0, 0, 1, true, false},
        {"step just under 5", 104.99f, surface, 0, -1, 0.9f, 0, 0, 1, true, false},
        {"step of 5 rises: moves on a gentle slope but reports 0", 105.0f, surface, 0, -1, 0.9f, 0, 0, 0, true, false},
        {"step of 5 onto a steep floor above the object", 105.0f, surface, 0, -1, 0.5f, 0, 0, 0, false, false},
        {"no floor ahead", -10001.0f, surface, 0, -1, 0.9f, 0, 0, 0, false, true},
        {"floor on the bound is a floor", -10000.0f, surface, 0, -1, 0.9f, 0, 0, 1, true, false},
        {"drop refused on the ground", 49.0f, surface, 0, -1, 0.9f, 0x2, 1, 0, false, true},
        {"drop of 50 allowed", 50.0f, surface, 0, -1, 0.9f, 0x2, 1, 1, true, false},
        {"drop allowed in the air", 40.0f, surface, 0, -1, 0.9f, 0, 1, 1, true, false},
        {"drop ignored without a1", 40.0f, surface, 0, -1, 0.9f, 0x2, 0, 1, true, false},
        {"steep floor refused with a1", 100.0f, surface, 0, -1, 0.7f, 0, 1, 0, false, true},
        {"floor exactly at the least normal refused", 100.0f, surface, 0, -1, 0.8f, 0, 1, 0, false, true},
        {"other room: not examined", 100.0f, surface, 3, 4, 0.9f, 0x400, 0, 0, false, false},
        {"same room", 100.0f, surface, 4, 4, 0.9f, 0, 0, 1, true, false},
        {"room 18 always examined", 100.0f, surface, 18, 4, 0.9f, 0, 0, 1, true, false},
        {"room byte 0 always examined", 100.0f, surface, 0, 4, 0.9f, 0, 0, 1, true, false},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80381900> floor(floor_body(c.fh, c.surf));
        Harness h;
        plant_objects(h);
        plant_surface(h, 0, c.surf_room, 0.0f, c.normal_y, 0.0f);
        // The six floats fill the position at +0xA0 and the velocity at +0xAC. The step ahead is
        // therefore x 10 + 1.5 = 11.5 and z 20 - 2.5 = 17.5, all exactly representable, so the
        // comparisons below need no tolerance.
        floats(h, obj + 0xA0, {10.0f, 100.0f, 20.0f, 1.5f, 0.0f, -2.5f});
        h.rdram.write_f32(obj + 0xE8, 100.0f);
        word(h, obj + 0xEC, static_cast<int32_t>(c.status));
        word(h, obj + 0x1A0, c.room);
        // The bound for a missing floor is read from memory, so it has to be planted. A height of
        // -10000 itself still counts as a floor; only lower ones mean that none was found.
        h.rdram.write_f32(0x803377F0, -10000.0f);
        // In this calling convention a leading float in f12 also uses up the first argument slot.
        // The 0 is just a filler for a0, and the flag arrives in a1.
        h.float_args(0.8f).args({0, c.a1}).sets({reg::v0}).call(func_802A07E8, {whole_obj});
        ASSERT_EQ(floor.calls().size(), 1u);
        EXPECT_EQ(floor.calls()[0].f12, 11.5f);
        EXPECT_EQ(floor.calls()[0].f14, 100.0f);
        // Only the first two leading float arguments travel in f12 and f14. The third goes through
        // a2 as raw bits, which is why it is compared through bits().
        EXPECT_EQ(floor.calls()[0].a[2], bits(17.5f));
        EXPECT_EQ(h.v0(), c.v0) << c.what;
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), c.moved ? 11.5f : 10.0f) << c.what;
        EXPECT_EQ(h.rdram.f32(obj + 0xA8), c.moved ? 17.5f : 20.0f) << c.what;
        // Bit 0x400 is rebuilt on each call and not merely added. The case with a floor in another
        // room starts with the bit set and ends with it clear, although nothing moved and no floor
        // was examined.
        EXPECT_EQ((h.rdram.word(obj + 0xEC) & 0x400) != 0, c.blocked) << c.what;
        // Masks out 0x400 on both sides to show that the remaining status bits, including the 0x2
        // used for the drop test, are left as they were.
        EXPECT_EQ(h.rdram.word(obj + 0xEC) & ~0x400u, c.status & ~0x400u) << c.what;
    }
}

// The routine gets |vy| as the square root of vy * vy and pulls the speed toward zero by 7 * drag
// * |vy| / 100. With drag 0.5 a speed of 10 loses 0.35 and becomes 9.65. It doesn't add the speed
// to y; it only lifts an object that is below its floor up to it.
TEST(Group17_143, VerticalDragAndFloorClamp) {
    struct Case {
        float vy, y;
        float vy_after, y_after;
        uint32_t bit;
    };
    // g = (7 * 0.5) * |vy| / 100
    const Case cases[] = {
        {10.0f, 50.0f, 10.0f - static_cast<float>(35.0 / 100.0), 50.0f, 0x20},
        {-10.0f, 30.0f, -10.0f + static_cast<float>(35.0 / 100.0), 40.0f, 0x40},
        {0.0f, 40.0f, 0.0f, 40.0f, 0x20}, // on the floor exactly
    };
    for (const Case& c : cases) {
        Fake<fn::func_80323A50> sqrt_fake(root);
        Harness h;
        plant_objects(h);
        h.rdram.write_f32(obj + 0xB0, c.vy);
        h.rdram.write_f32(obj + 0xA4, c.y);
        h.rdram.write_f32(obj + 0xE8, 40.0f);
        h.rdram.write_f32(obj + 0x12C, 0.5f);
        // The planted 0x100 must survive, which shows that the routine adds its own bit to the
        // status word instead of overwriting it.
        word(h, obj + 0xEC, 0x100);
        h.call(func_802A0AB0, {whole_obj});
        ASSERT_EQ(sqrt_fake.calls().size(), 1u);
        EXPECT_EQ(sqrt_fake.calls()[0].f12, c.vy * c.vy);
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), c.vy_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), c.y_after);
        EXPECT_EQ(h.rdram.word(obj + 0xEC), 0x100u | c.bit);
    }
    // 7 * drag is a single product, the division by 100 a double one.
    Fake<fn::func_80323A50> sqrt_fake(root);
    Harness h;
    plant_objects(h);
    // A drag of 0.1 isn't exact in binary, so the place where the product widens from single to
    // double can affect the last bit. The loss here is about 2.1 / 100 = 0.021.
    h.rdram.write_f32(obj + 0xB0, 3.0f);
    h.rdram.write_f32(obj + 0x12C, 0.1f);
    h.rdram.write_f32(obj + 0xA4, 10.0f);
    h.call(func_802A0AB0, {whole_obj});
    EXPECT_EQ(h.rdram.f32(obj + 0xB0), 3.0f - static_cast<float>(static_cast<double>(7.0f * 0.1f * 3.0f) / 100.0));
    // 7 · drag · |vy| left to right: vy 11.72, drag 0.963 end at 0x412EE118 (drag · |vy| first: 0x412EE119)
    h.rdram.write_f32(obj + 0xB0, 11.72f);
    h.rdram.write_f32(obj + 0x12C, 0.963f);
    h.call(func_802A0AB0, {whole_obj});
    EXPECT_EQ(h.rdram.word(obj + 0xB0), 0x412EE118u);
}

// An object below the floor is put back on it, and a falling speed is multiplied by the bounce
// factor, so -4 becomes 2. Bits 0x1 and 0x2 act as a two-step memory: the first contact sets 0x1,
// and the next one trades it for 0x2. Leaving the ground clears both and sets 0x4.
TEST(Group17_143, FloorContactBits) {
    struct Case {
        float y, vy;
        // The starting bits matter as much as the motion. The first case begins with 0x78 and ends
        // without it, and the cases that start with 0x2000 show that an old bounce bit is dropped
        // unless the new contact earns it.
        uint32_t status_before, status_after;
        float y_after, vy_after;
    };
    // floor at 0, bounce factor -0.5
    const Case cases[] = {
        {-1.0f, -4.0f, 0x0078, 0x0001, 0.0f, 2.0f},               // lands: bit 1 taken freshly
        {-1.0f, -4.0f, 0x0001, 0x0002, 0.0f, 2.0f},               // was landed: bit 1 taken, bit 2 set
        {-1.0f, -12.0f, 0x0000, 0x2001, 0.0f, 6.0f},              // bounces higher than 5
        {-1.0f, -10.0f, 0x0000, 0x0001, 0.0f, 5.0f},              // exactly 5: no bounce bit
        {-1.0f, -4.0f, 0x2002, 0x0002, 0.0f, 2.0f},               // on the ground: no landing bits
        {-1.0f, 3.0f, 0x0000, 0x0001, 0.0f, 3.0f},                // rising: not scaled
        {1.0f, 3.0f, 0x2003, 0x0004, 1.0f, 3.0f},                 // left the ground
        {0.0f, 3.0f, 0x0001, 0x0000, 0.0f, 3.0f},                 // on the floor exactly: not below
    };
    for (const Case& c : cases) {
        Harness h;
        plant_objects(h);
        h.rdram.write_f32(obj + 0xA4, c.y);
        h.rdram.write_f32(obj + 0xB0, c.vy);
        h.rdram.write_f32(obj + 0xE8, 0.0f);
        word(h, obj + 0xEC, static_cast<int32_t>(c.status_before));
        // The bounce factor is the second float argument, in f14. The sign change comes from the
        // factor itself, so it has to be negative for the object to bounce upward.
        h.float_args(9.0f, -0.5f).call(func_802A0BDC, {whole_obj});
        EXPECT_EQ(h.rdram.word(obj + 0xEC), c.status_after) << c.y << " " << c.status_before;
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), c.y_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), c.vy_after);
    }
}

// The speed takes both accelerations, is held at no less than -78, and only then moves y. From
// -77.5 an added -1 would reach -78.5 but ends at -78, so y goes from 100 to 22. Upward speeds
// aren't limited by this bound.
TEST(Group17_143, FallWithTheSpeedLimit) {
    struct Case {
        float vy, a, b;
        // Bit 0x400 selects where the return value comes from: set, it is the constant at
        // 0x803377F4; clear, it is the region lookup. 0xFBFF has every other bit set, so it proves
        // that this bit alone decides.
        uint16_t active;
        float vy_after;
        bool fixed;
    };
    for (const Case& c : {Case{-70.0f, -4.0f, -3.0f, 0x0001, -77.0f, false}, Case{-70.0f, -5.0f, -3.0f, 0x0001, -78.0f, false},
                          Case{-77.0f, -1.0f, 0.0f, 0x0401, -78.0f, true}, Case{-77.5f, -1.0f, 0.0f, 0xFBFF, -78.0f, false},
                          Case{2.0f, 1.0f, 1.0f, 0x0400, 4.0f, true}}) {
        Fake<fn::func_80381BA0> region([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, -321.0f); });
        Harness h;
        plant_objects(h);
        floats(h, obj + 0xA0, {7.0f, 100.0f, 9.0f});
        h.rdram.write_f32(obj + 0xB0, c.vy);
        half(h, obj + 0x74, c.active);
        h.rdram.write_f32(0x803377F4, 555.0f);
        h.float_args(c.a, c.b).sets_float({0}).call(func_802A0D84, {whole_obj});
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), c.vy_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), 100.0f + c.vy_after);
        if (c.fixed) {
            EXPECT_TRUE(region.calls().empty());
            EXPECT_EQ(h.f0(), 555.0f);
        } else {
            // The lookup takes x and z only, so z travels in f14 as the second float. The new y
            // has no part in it.
            ASSERT_EQ(region.calls().size(), 1u);
            EXPECT_EQ(region.calls()[0].f12, 7.0f);
            EXPECT_EQ(region.calls()[0].f14, 9.0f);
            EXPECT_EQ(h.f0(), -321.0f);
        }
    }
    // The two accelerations are summed before they are added.
    Fake<fn::func_80381BA0> region;
    Harness h;
    plant_objects(h);
    h.rdram.write_f32(obj + 0xB0, 1.0f);
    // Each addend is half the gap between 1 and the next single. Added one at a time, both would
    // round away and leave 1; summed first, they make 2^-23, which moves the speed by exactly one
    // step.
    h.float_args(std::ldexp(1.0f, -24), std::ldexp(1.0f, -24)).call(func_802A0D84, {whole_obj});
    EXPECT_EQ(h.rdram.f32(obj + 0xB0), 1.0f + std::ldexp(1.0f, -23));
}

// The number of spawns is the smaller of the count and the budget at +0x198, and each spawn takes
// one from the budget. A count of 3 with a budget of 2 therefore makes 2 children and leaves 0.
// The floor is looked up once before that, even when nothing gets spawned.
TEST(Group17_143, SpawnsChildrenWhileTheBudgetLasts) {
    struct Case {
        int32_t count, budget;
        // The child is placed on the floor when the parent is no more than 100 above it. 150 over
        // 50 is exactly 100 and gives 50, while 150.01 is too far and the child keeps the parent's
        // height.
        float y, fh, child_y;
        int32_t spawned;
    };
    for (const Case& c : {Case{3, 5, 150.0f, 50.0f, 50.0f, 3}, Case{3, 2, 150.0f, 50.0f, 50.0f, 2}, Case{2, 0, 0.0f, 0.0f, 0.0f, 0},
                          Case{1, 1, 150.01f, 50.0f, 150.01f, 1}, Case{0, 4, 1.0f, 0.0f, 0.0f, 0}}) {
        Fake<fn::func_80381900> floor(floor_body(c.fh, surface));
        Fake<fn::func_8029EDCC> spawn(returns(child));
        Fake<fn::func_802A308C> size;
        Harness h;
        floats(h, third + 0xA0, {1.0f, c.y, 3.0f});
        word(h, third + 0x198, c.budget);
        // The first four arguments use registers and the last two the stack. The low half 40000 is
        // 0x9C40, which is -25536 as a signed 16-bit number; the routine converts it to a float
        // before passing it on as the size.
        h.args({third, static_cast<uint32_t>(c.count), bits(0.25f), 0x13001234}).stack_args({0xFFFF0000u | 40000u, 0x00000077});
        h.call(func_802A1A18, {{third + 0x198, 4}, {child, 0x260}});
        ASSERT_EQ(floor.calls().size(), 1u);
        EXPECT_EQ(floor.calls()[0].f12, 1.0f);
        EXPECT_EQ(floor.calls()[0].f14, c.y);
        EXPECT_EQ(floor.calls()[0].a[2], bits(3.0f));
        ASSERT_EQ(spawn.calls().size(), static_cast<size_t>(c.spawned));
        ASSERT_EQ(size.calls().size(), static_cast<size_t>(c.spawned));
        EXPECT_EQ(s32_at(h, third + 0x198), c.budget - c.spawned);
        for (int i = 0; i < c.spawned; ++i) {
            EXPECT_EQ(spawn.calls()[i].a[0], third);
            EXPECT_EQ(spawn.calls()[i].a[1], 0x77u);
            EXPECT_EQ(spawn.calls()[i].a[2], 0x13001234u);
            EXPECT_EQ(size.calls()[i].a[0], child);
            EXPECT_EQ(size.calls()[i].a[1], bits(-25536.0f)); // the s16 of stack word 5
        }
        // Without a spawn the child block is never filled in, so its fields have no expected
        // values in the cases with a count or a budget of 0.
        if (c.spawned > 0) {
            EXPECT_EQ(h.rdram.f32(child + 0xA4), c.child_y);
            EXPECT_EQ(h.rdram.f32(child + 0x110), 0.25f);
        }
    }
}

// The result is 0 for a clear path, 1 for a slope that is too steep and 2 for a missing floor
// ahead. Only 1 and 2 write the new heading at +0x1B4; otherwise the planted 0x77 remains. At an
// edge the heading is turned by 0x8000, half a circle; at a slope it is the angle of the floor's
// horizontal normal.
TEST(Group17_143, SlopeAndEdgeAhead) {
    struct Case {
        float speed, fh, normal_y, y;
        uint32_t v0;
        int32_t target;
    };
    // limit 60 degrees: cosine entry of (60 * 182) planted as 0.5; floor under the object 10.
    const Case cases[] = {
        {0.0f, 500.0f, 0.1f, 0.0f, 0, 0x77},
        {4.0f, -20000.0f, 0.9f, 0.0f, 2, 0x1234 + 0x8000},
        {4.0f, 30.0f, 0.4f, 20.0f, 1, -0x2000},
        {4.0f, 30.0f, 0.5f, 20.0f, 0, 0x77},   // normal exactly at the limit
        {4.0f, 10.0f, 0.4f, 0.0f, 0, 0x77},    // no rise over the floor under the object
        {4.0f, 30.0f, 0.4f, 30.0f, 0, 0x77},   // not above the object
    };
    for (const Case& c : cases) {
        Fake<fn::func_80381900> floor(floor_body(c.fh, surface));
        Fake<fn::func_8037A9A8> angle(returns(0xFFFFE000));
        Harness h;
        plant_objects(h);
        plant_surface(h, 0, 0, 0.6f, c.normal_y, -0.6f);
        // The limit in degrees becomes a 16-bit angle by multiplying with 182, since 65536 / 360
        // is about 182. The entry planted for 60 * 182 = 10920 gives the cosine 0.5 that the
        // normal is compared with.
        sine_at(h, static_cast<uint16_t>(60 * 182), 0.86f, 0.5f);
        h.rdram.write_f32(0x80337800, -10000.0f);
        floats(h, obj + 0xA0, {1.0f, c.y, 2.0f, 1.0f, 0.0f, 1.0f, c.speed});
        word(h, obj + 0xC8, 0x1234);
        h.rdram.write_f32(obj + 0xE8, 10.0f);
        word(h, obj + 0x1B4, 0x77);
        // The upper half of the argument is filled with a pattern to show that only the low 16
        // bits count as the limit. Reading the whole word would lead to a different angle.
        h.args({0xABCD0000u | 60u}).sets({reg::v0}).call(func_802A1D7C, {whole_obj});
        EXPECT_EQ(h.v0(), c.v0) << c.fh << " " << c.normal_y;
        EXPECT_EQ(s32_at(h, obj + 0x1B4), c.target);
        if (c.v0 == 1) {
            ASSERT_EQ(angle.calls().size(), 1u);
            // The angle routine gets the z component first and x second. Giving the two opposite
            // signs makes a swapped order visible.
            EXPECT_EQ(angle.calls()[0].f12, -0.6f);
            EXPECT_EQ(angle.calls()[0].f14, 0.6f);
        }
        // With zero speed the result is 0 whatever lies ahead, even a floor at 500 with a very
        // steep normal, so the query is only checked for a moving object. It is made one velocity
        // step ahead, at 1 + 1 and 2 + 1.
        if (c.speed != 0.0f) {
            ASSERT_EQ(floor.calls().size(), 1u);
            EXPECT_EQ(floor.calls()[0].f12, 2.0f);
            EXPECT_EQ(floor.calls()[0].a[2], bits(3.0f));
        }
    }
}

// The surface found is stored at +0x1C0, even when it is null, and its type and room are copied
// into the object. Type 1 adds status bit 0x800 and type 10 adds 0x4000; type 2 adds nothing. The
// planted 0x100 must remain in each case.
TEST(Group17_143, FloorSurfaceTypeAndRoom) {
    struct Case {
        uint32_t s;
        int16_t type;
        int8_t room;
        uint32_t status;
        int16_t type_after, room_after;
    };
    for (const Case& c : {Case{surface, 1, -3, 0x900, 1, -3}, Case{surface, 10, 7, 0x4100, 10, 7}, Case{surface, 2, 0, 0x100, 2, 0},
                          Case{0, 0, 0, 0x100, 0, 0}}) {
        Fake<fn::func_802A064C> find(returns(c.s));
        Harness h;
        plant_objects(h);
        plant_surface(h, c.type, c.room, 0, 0, 0);
        word(h, obj + 0xEC, 0x100);
        // A nonzero fill makes a written 0 distinguishable from a field left alone. With a null
        // surface both halfwords must be set to 0 and not keep an old type and room.
        half(h, obj + 0x1B8, 0x5555);
        half(h, obj + 0x1BA, 0x5555);
        h.call(func_802A20F4, {whole_obj});
        EXPECT_EQ(h.rdram.word(obj + 0x1C0), c.s);
        EXPECT_EQ(h.rdram.word(obj + 0xEC), c.status);
        EXPECT_EQ(s16_at(h, obj + 0x1B8), c.type_after);
        EXPECT_EQ(s16_at(h, obj + 0x1BA), c.room_after);
    }
}

// Returns 1 only when both distances are greater than 2000: the stored one at +0x15C and the one
// from the peer object to the home position at +0x164. Exactly 2000 fails on either side, as the
// second and third cases show.
TEST(Group17_143, FarFromObjectAndHome) {
    struct Case {
        float distance, home_x;
        uint32_t v0;
        // The defaults equal the peer's y and z, so those differences vanish and the distance is
        // home_x alone. The squared value can then be checked as home_x * home_x without any
        // rounding question.
        float home_y = 5.0f, home_z = 7.0f;
        uint32_t square = 0; // the squared distance's bits, when given
    };
    // The last: dz² + dy² + dx² left to right is 0x4A88508E; dy² + dx² first gives 0x4A88508D.
    for (const Case& c : {Case{2000.5f, 2001.0f, 1}, Case{2000.0f, 2001.0f, 0}, Case{2500.0f, 2000.0f, 0}, Case{3000.0f, 1000.0f, 0},
                          Case{2500.0f, 1600.5f, 1, 982.8f, 981.2f, 0x4A88508E}}) {
        Fake<fn::func_80323A50> sqrt_fake(root);
        Harness h;
        plant_objects(h);
        floats(h, obj + 0x164, {c.home_x, c.home_y, c.home_z});
        floats(h, peer + 0xA0, {0.0f, 5.0f, 7.0f});
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.sets({reg::v0}).call(func_802A3F48);
        EXPECT_EQ(h.v0(), c.v0) << c.distance << " " << c.home_x;
        ASSERT_EQ(sqrt_fake.calls().size(), 1u);
        if (c.square != 0) {
            // Compares bits because the two summing orders differ only in the last place of the
            // single.
            EXPECT_EQ(f32_to_bits(sqrt_fake.calls()[0].f12), c.square);
        } else {
            EXPECT_EQ(sqrt_fake.calls()[0].f12, c.home_x * c.home_x);
        }
    }
}

TEST(Group17_143, DriftingPieceFirstFrameAndRemoval) {
    // func_802A0604's contract: +0xE8 = the floor height under the object (here 40).
    auto floor_height = [](float height) {
        return [height](uint8_t* rdram, velkor_context*) { swc1(rdram, obj + 0xE8, height); };
    };
    // The first two draws become the turn rates at +0x114 and +0x11C, as r * 4096 - 2048: 0.25
    // gives -1024 and 0.875 gives 1536. The third gives the phase step at +0xFC, 0.5 * 1024 + 1536
    // = 2048.
    Fake<fn::func_80383CB4> random(randoms({0.25f, 0.875f, 0.5f}));
    Fake<fn::func_802A0604> pre(floor_height(40.0f));
    Fake<fn::func_802A0568> remove;
    Harness h;
    plant_objects(h);
    sine_at(h, 0x4000, 1.0f, 0.0f); // the phase +0xF6
    sine_at(h, 0x1000, 0.5f, 0.25f); // the heading +0xCA
    floats(h, obj + 0xA0, {10.0f, 50.0f, 20.0f});
    h.rdram.write_f32(obj + 0xB0, -6.0f);
    h.rdram.write_f32(obj + 0xB8, 0.0f);
    word(h, obj + 0xC8, 0x1000);
    h.rdram.write_f32(obj + 0xE8, 60.0f); // above y until the floor is taken
    // Memory is big-endian, so the low half of this word is the halfword at +0xF6, which the sine
    // lookup uses as its index. The heading at +0xC8 is planted in the same way for +0xCA.
    word(h, obj + 0xF4, 0x4000);
    word(h, obj + 0xD0, 100);
    word(h, obj + 0xD8, 200);
    // A timer of 0 marks the first frame, the one in which the random rates, the sway factor and
    // the phase step are set up.
    word(h, obj + 0x154, 0);
    h.rdram.write_f32(0x80337A28, -10000.0f);
    h.call(func_802B0614, {whole_obj});
    ASSERT_EQ(pre.calls().size(), 1u);
    EXPECT_TRUE(remove.calls().empty());
    EXPECT_EQ(s32_at(h, obj + 0x114), -1024);
    EXPECT_EQ(s32_at(h, obj + 0x11C), 1536);
    EXPECT_EQ(s32_at(h, obj + 0xF8), 4);
    EXPECT_EQ(s32_at(h, obj + 0xFC), 2048);
    EXPECT_EQ(s32_at(h, obj + 0xD0), 100 - 1024);
    EXPECT_EQ(s32_at(h, obj + 0xD8), 200 + 1536);
    // The clamped speed is the one that moves the object: 50 - 8 = 42, which is still above the
    // floor at 40, so nothing is removed.
    EXPECT_EQ(h.rdram.f32(obj + 0xB0), -8.0f); // clamped
    EXPECT_EQ(h.rdram.f32(obj + 0xA0), 10.0f + 1.0f * 0.5f * 4.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xA8), 20.0f + 1.0f * 0.25f * 4.0f);
    // The phase advances only after it has been used. The sway above still comes from the entry
    // for 0x4000, and an earlier step would have read another one.
    EXPECT_EQ(s32_at(h, obj + 0xF4), 0x4000 + 2048);
    EXPECT_EQ(h.rdram.f32(obj + 0xA4), 42.0f);

    // Later frames: each removal test counts on its own, and the speed slows by the double.
    struct Case {
        float y, floor;
        int32_t timer;
        int16_t frame;
        size_t removals;
    };
    // The four tests are a timer over 100, a frame over 212, a position below the floor and a
    // floor below the bound. The routine doesn't stop at the first hit: the last case meets three
    // of them and asks for removal three times, and the speed is still reduced afterwards.
    for (const Case& c : {Case{50.0f, 40.0f, 100, 212, 0}, Case{50.0f, 40.0f, 101, 212, 1}, Case{50.0f, 40.0f, 5, 213, 1},
                          Case{39.0f, 40.0f, 5, 0, 1}, Case{39.0f, -10001.0f, 101, 213, 3}}) {
        Fake<fn::func_802A0604> pre2(floor_height(c.floor));
        Fake<fn::func_802A0568> remove2;
        Harness k;
        plant_objects(k);
        k.rdram.write_f32(obj + 0xA4, c.y);
        k.rdram.write_f32(obj + 0xE8, c.y - 1.0f); // replaced by the floor taken first
        k.rdram.write_f32(0x80337A28, -10000.0f);
        k.rdram.write_f32(obj + 0xB8, 1.0f);
        k.rdram.write_words(0x80337A30, {0x3FB99999, 0x9999999A}); // 0.1
        word(k, obj + 0x154, c.timer);
        half(k, 0x80361168, c.frame);
        k.call(func_802B0614, {whole_obj});
        ASSERT_EQ(remove2.calls().size(), c.removals) << c.timer << " " << c.frame;
        for (const Call& call : remove2.calls()) {
            EXPECT_EQ(call.a[0], obj);
        }
        EXPECT_EQ(k.rdram.f32(obj + 0xB8), static_cast<float>(1.0 - 0.1));
    }

    // The sway is (sin(phase) x sin(heading)) x the factor, each product in single, and
    // the first-frame step r x 1024 + 1536 is a single sum (2047.99997 rounds to 2048).
    Fake<fn::func_80383CB4> random3(randoms({0.5f, 0.5f, 0.49999997f}));
    Fake<fn::func_802A0604> pre3(floor_height(-100.0f));
    Fake<fn::func_802A0568> remove3;
    Harness k;
    plant_objects(k);
    sine_at(k, 0x4000, 0.7f, 0.0f);
    sine_at(k, 0x1000, 0.9f, 0.45f);
    word(k, obj + 0xC8, 0x1000);
    word(k, obj + 0xF4, 0x4000);
    // A nonzero timer skips the first-frame setup, so the factor 3 planted next isn't replaced and
    // the random values stay unused until the second call.
    word(k, obj + 0x154, 1);
    word(k, obj + 0xF8, 3);
    k.rdram.write_f32(0x80337A28, -10000.0f);
    k.call(func_802B0614, {whole_obj});
    EXPECT_EQ(k.rdram.f32(obj + 0xA0), (0.7f * 0.9f) * 3.0f);
    EXPECT_EQ(k.rdram.f32(obj + 0xA8), (0.7f * 0.45f) * 3.0f);
    // These two lines check the test data itself. If both groupings gave the same single, the
    // comparisons above could no longer tell which order of multiplication is used.
    EXPECT_NE((0.7f * 0.9f) * 3.0f, 0.7f * (0.9f * 3.0f));
    EXPECT_NE((0.7f * 0.45f) * 3.0f, 0.7f * (0.45f * 3.0f));
    word(k, obj + 0x154, 0);
    k.call(func_802B0614, {whole_obj});
    // A sum kept in double would stay just under 2048 and truncate to 2047.
    EXPECT_EQ(s32_at(k, obj + 0xFC), 2048);
}

// From level 5 upward the first draw must be below a fixed 0.5 for model 158; below level 5 it
// must be under the chance stored at 0x80337A38 for model 162. A chance of 1 doesn't help at level
// 10, and a chance of 0 doesn't hinder at level 5.
TEST(Group17_143, DebrisOfTwoKinds) {
    struct Case {
        int16_t level;
        float r;
        double chance;
        uint32_t model; // 0 = none
    };
    for (const Case& c : {Case{5, 0.49f, 0.0, 158}, Case{10, 0.5f, 1.0, 0}, Case{4, 0.3f, 0.31, 162}, Case{4, 0.31f, 0.31, 0}}) {
        Fake<fn::func_80383CB4> random(randoms({c.r, 0.5f, 0.25f, 0.5f, 0.5f}));
        // The counter gives each 16-bit draw a different value, so every field reveals which draw
        // it took. It is declared inside the loop to start again at 0x100 for each case, and
        // before the fake that refers to it.
        uint32_t u = 0x100;
        Fake<fn::func_80383BB0> random16([&u](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, u++); });
        Fake<fn::func_8029EDCC> spawn(returns(child));
        Fake<fn::func_8029F3D0> scale;
        Harness h;
        plant_objects(h);
        word(h, peer + 0xE0, 0x3000);
        half(h, 0x8032DDF8, c.level);
        h.rdram.write_f64(0x80337A38, c.chance);
        h.call(func_802B0974, {{peer + 0xE0, 4}, {child, 0x260}});
        // Bit 0x2000 of the peer's word is taken away and 0x1000 is kept. This happens before the
        // outcome of the draw matters, so it is checked ahead of the early continue.
        EXPECT_EQ(h.rdram.word(peer + 0xE0), 0x1000u);
        ASSERT_EQ(spawn.calls().size(), c.model != 0 ? 1u : 0u) << c.level << " " << c.r;
        if (c.model == 0) {
            continue;
        }
        EXPECT_EQ(spawn.calls()[0].a[0], obj);
        EXPECT_EQ(spawn.calls()[0].a[1], c.model);
        EXPECT_EQ(spawn.calls()[0].a[2], c.model == 158 ? 0x130013A8u : 0x130013C4u);
        ASSERT_EQ(scale.calls().size(), 1u);
        const float s = c.model == 158 ? 0.5f : 1.5f;
        EXPECT_EQ(scale.calls()[0].a, (std::array<uint32_t, 4>{child, bits(s), bits(s), bits(s)}));
        EXPECT_EQ(h.rdram.word(child + 0xC8), 0x100u);
        EXPECT_EQ(h.rdram.f32(child + 0xB8), c.model == 158 ? 1.25f : 6.25f);
        EXPECT_EQ(h.rdram.f32(child + 0xB0), 7.5f);
        // Only this model also gets random angles and rates. The expected values show the order of
        // the draws: +0xD0, then +0xD8, and +0xD4 last.
        if (c.model == 162) {
            EXPECT_EQ(h.rdram.word(child + 0xD0), 0x101u);
            EXPECT_EQ(h.rdram.word(child + 0xD8), 0x102u);
            EXPECT_EQ(h.rdram.word(child + 0xD4), 0x103u);
        }
    }
}

// In mode 1 the selector at +0x1B0 decides: 0 runs the step routine, 1 sets the node's case to 2,
// and 2 leaves the case alone. The count at +0x1AE goes up by one in each of these. In mode 2
// neither the case nor the count changes.
TEST(Group17_143, DisplaySelector) {
    constexpr uint32_t node = 0x80205000;
    struct Case {
        uint32_t mode;
        uint32_t shown; // the word at 0x8032DF04
        int16_t selector;
        int16_t case_after;
        size_t steps;
        int16_t count_after;
    };
    // After the step the count goes on from the -1 it left: 0.
    for (const Case& c : {Case{1, 0, 1, 2, 0, 8}, Case{1, 0, 0, 0, 1, 0}, Case{1, 0, 2, 9, 0, 8}, Case{1, third, 1, 2, 0, 8},
                          Case{2, 0, 1, 9, 0, 7}}) {
        // func_802B7A20's contract: a state change of the follower marks W's +0x1AE = -1.
        Fake<fn::func_802B7A20> step([](uint8_t* rdram, velkor_context* ctx) {
            sh(rdram, gpr(ctx, reg::a1) + 0x1E, 0);
            sh(rdram, gpr(ctx, reg::a0) + 0x1AE, 0xFFFF);
        });
        Harness h;
        // When the word at 0x8032DF04 is null, the object comes from 0x8032DF00; otherwise it is
        // reached through that word's pointer at +0x1C. Only the chosen object is planted and
        // writable here, so using the wrong one shows up in the count.
        const uint32_t r = c.shown != 0 ? peer : obj;
        h.rdram.write_words(0x8032DF00, {obj});
        h.rdram.write_words(0x8032DF04, {c.shown});
        h.rdram.write_words(third + 0x1C, {peer});
        half(h, r + 0x1B0, c.selector);
        half(h, r + 0x1AE, 7);
        half(h, node + 0x1E, 9);
        h.args({c.mode, node, 5}).sets({reg::v0}).call(func_802B7C64, {{node + 0x1E, 2}, {r + 0x1AE, 2}});
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(s16_at(h, node + 0x1E), c.case_after);
        EXPECT_EQ(s16_at(h, r + 0x1AE), c.count_after);
        ASSERT_EQ(step.calls().size(), c.steps);
        if (c.steps) {
            EXPECT_EQ(step.calls()[0].a[0], r);
            EXPECT_EQ(step.calls()[0].a[1], node);
        }
    }
}

TEST(Group17_143, SoundAndSwing) {
    {
        Fake<fn::func_8031EB00> sound;
        Harness h;
        plant_objects(h);
        word(h, obj + 0xF4, 0x30390081);
        h.call(func_802C19FC);
        ASSERT_EQ(sound.calls().size(), 1u);
        EXPECT_EQ(sound.calls()[0].a[0], 0x30390081u);
        EXPECT_EQ(sound.calls()[0].a[1], obj + 0x54);
    }
    // The sound needs the peer to be strictly higher than 1000. The swing itself is computed in
    // both passes.
    for (float other_y : {1000.5f, 1000.0f}) {
        Fake<fn::func_802A3C18> pre;
        Fake<fn::func_802CA190> sound;
        Harness h;
        plant_objects(h);
        // The phase step is 0x100. The word carries on to 0x10000 while its low half wraps to 0,
        // so the sine index is 0 and the planted -0.3 gives -0.3 * 1024 = -307.2.
        word(h, obj + 0xF4, 0x0000FF00);       // +0xF6 becomes 0x0000 after the step
        word(h, obj + 0xF8, 0x00002000);       // +0xFA
        // The rate at +0x114 is the new angle minus the old one, and the old one is only the
        // signed low half. The 0x7FFF above it must be ignored: -307 - 16 = -323, not a difference
        // from the full word.
        word(h, obj + 0xD0, 0x7FFF0010);       // old low half 16
        word(h, obj + 0xD8, 0x0000FFF0);       // old low half -16
        sine_at(h, 0x0000, -0.3f, 1.0f);
        sine_at(h, 0x2000, 0.7f, 0.7f);
        h.rdram.write_f32(peer + 0xA4, other_y);
        h.call(func_802C1CD4, {whole_obj});
        ASSERT_EQ(pre.calls().size(), 1u);
        EXPECT_EQ(s32_at(h, obj + 0xF4), 0x10000);
        EXPECT_EQ(s32_at(h, obj + 0xD0), -307); // trunc(-307.2)
        EXPECT_EQ(s32_at(h, obj + 0xD8), 716);  // trunc(716.8)
        EXPECT_EQ(s32_at(h, obj + 0x114), -307 - 16);
        EXPECT_EQ(s32_at(h, obj + 0x11C), 716 + 16);
        ASSERT_EQ(sound.calls().size(), other_y > 1000.0f ? 1u : 0u);
        if (!sound.calls().empty()) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x400B0001u);
        }
    }
}

TEST(Group17_143, SmallSetters) {
    {
        Harness h;
        half(h, 0x8033C84A, 0x00FF);
        h.args({0x1234}).call(func_8029A5BC, {{0x8033C84A, 2}});
        // 0xFF becomes 0xBF, so just bit 0x40 is cleared. The argument has no effect on that; it
        // is merely stored in the stack slot the caller reserves for a0, which the next check
        // reads.
        EXPECT_EQ(h.rdram.half(0x8033C84A), 0x00BFu);
        EXPECT_EQ(h.rdram.word(gvda::testing::stack_top), 0x1234u);
    }
    {
        Fake<fn::func_802899CC> approach;
        Harness h;
        h.call(func_8029A81C);
        ASSERT_EQ(approach.calls().size(), 1u);
        EXPECT_EQ(approach.calls()[0].a[0], 0x8033C5A4u);
        // The two words are the single-precision patterns of 30.0 and 1.0, passed through integer
        // registers after a pointer.
        EXPECT_EQ(approach.calls()[0].a[1], 0x41F00000u);
        EXPECT_EQ(approach.calls()[0].a[2], 0x3F800000u);
    }
    {
        // The callee may leave anything in the argument registers.
        Fake<fn::func_802A2930> matrix([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::a0, 0); });
        Fake<fn::func_802A2804> second;
        Harness h;
        h.args({third}).call(func_8029EF20);
        // The order is part of the contract, and the first argument must be kept across the first
        // call, since the fake overwrites a0 with 0 and the second routine still has to receive
        // the object.
        ASSERT_EQ(callee_order(), (std::vector<uint32_t>{fn::func_802A2930, fn::func_802A2804}));
        EXPECT_EQ(matrix.calls()[0].a[0], third);
        EXPECT_EQ(matrix.calls()[0].a[1], 44u);
        EXPECT_EQ(matrix.calls()[0].a[2], 18u);
        EXPECT_EQ(second.calls()[0].a[0], third);
        EXPECT_EQ(second.calls()[0].a[1], 6u);
        EXPECT_EQ(second.calls()[0].a[2], 44u);
    }
    {
        Harness h;
        plant_objects(h);
        word(h, obj + 0x150, 3);
        word(h, obj + 0x154, 9);
        h.call(func_8029FD8C, {whole_obj});
        EXPECT_EQ(h.rdram.word(obj + 0x150), 0u);
        EXPECT_EQ(h.rdram.word(obj + 0x154), 0u);
    }
    // Both routines only return. The calls name no writable range and no result register, so
    // nothing beyond coming back is expected.
    for (velkor_func_t* empty : {func_8029D4D0, func_802A10E0}) {
        Harness h;
        h.call(empty);
    }
}

// The first query starts 160 above the object. A floor higher than the object lifts it there and
// ends the search, even if that floor lies below the bound. Only when there was no lift and the
// floor is under -10000 does the object move to the reference object and query again. A nonzero
// speed is followed by one walking step.
TEST(Group17_143, FloorSnappingPlacement) {
    struct Case {
        float y, floor1, floor2;
        float speed;
        float y_after, floor_after;
        bool copied, walked;
    };
    // The no-floor bound is -10000.
    for (const Case& c : {Case{10.0f, 20.0f, 0.0f, 3.0f, 20.0f, 20.0f, false, true},
                          Case{30.0f, 20.0f, 0.0f, 0.0f, 30.0f, 20.0f, false, false},
                          Case{30.0f, -10001.0f, -50.0f, 3.0f, 44.0f, -50.0f, true, true}, // at the reference object
                          Case{30.0f, -10000.0f, 0.0f, 3.0f, 30.0f, -10000.0f, false, true},
                          Case{-20000.0f, -10001.0f, -50.0f, 3.0f, -10001.0f, -10001.0f, false, true}, // lifted: kept there
                          // A floor at the object's own height is not above it: below the bound, to the reference.
                          Case{-20000.0f, -20000.0f, -50.0f, 3.0f, 44.0f, -50.0f, true, true}}) {
        // Counts the queries so that the first returns floor1 and later ones floor2. It is reset
        // for each case and captured by reference, so it has to outlive the fake.
        int n = 0;
        const float f1 = c.floor1, f2 = c.floor2;
        Fake<fn::func_80381794> floor([&n, f1, f2](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, n++ == 0 ? f1 : f2); });
        // func_8029F120's contract: the destination takes the source's position.
        Fake<fn::func_8029F120> copy([](uint8_t* rdram, velkor_context* ctx) {
            for (uint32_t i = 0; i < 3; ++i) {
                sw(rdram, gpr(ctx, reg::a0) + 0xA0 + 4 * i, lw(rdram, gpr(ctx, reg::a1) + 0xA0 + 4 * i));
            }
        });
        Fake<fn::func_802A0E68> walk;
        Harness h;
        plant_objects(h);
        floats(h, obj + 0xA0, {1.0f, c.y, 2.0f});
        floats(h, peer + 0xA0, {-7.5f, 44.0f, 9.25f});
        // All lower bits are set beforehand, to show that the placement clears the whole status
        // word and not just selected bits.
        word(h, obj + 0xEC, 0x7FFF);
        h.rdram.write_f32(0x803377C4, -10000.0f);
        h.rdram.write_f32(0x803377C8, 0.125f);
        h.float_args(c.speed, 6.5f).call(func_802A0234, {whole_obj});
        EXPECT_EQ(h.rdram.word(obj + 0xEC), 0u);
        EXPECT_EQ(floor.calls()[0].f14, c.y + 160.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), c.y_after);
        // The stored floor is the one from the last query. After a move to the reference object it
        // must be the second height, -50, since the first belongs to the place just left.
        EXPECT_EQ(h.rdram.f32(obj + 0xE8), c.floor_after);
        ASSERT_EQ(copy.calls().size(), c.copied ? 1u : 0u);
        ASSERT_EQ(floor.calls().size(), c.copied ? 2u : 1u);
        if (c.copied) {
            EXPECT_EQ(copy.calls()[0].a[0], obj);
            EXPECT_EQ(copy.calls()[0].a[1], peer);
            // The second query is made at the copied position, without the 160 above it.
            EXPECT_EQ(floor.calls()[1].f12, -7.5f);
            EXPECT_EQ(floor.calls()[1].f14, 44.0f);
            EXPECT_EQ(floor.calls()[1].a[2], bits(9.25f));
        }
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.speed);
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), 6.5f);
        // The walking step is made only for a nonzero speed; the second case has speed 0 and skips
        // it, while both speeds are stored either way.
        ASSERT_EQ(walk.calls().size(), c.walked ? 1u : 0u);
        if (c.walked) {
            EXPECT_EQ(walk.calls()[0].f12, -4.0f);
            EXPECT_EQ(walk.calls()[0].f14, 0.125f);
            EXPECT_EQ(walk.calls()[0].a[2], bits(2.0f));
        }
    }
}
