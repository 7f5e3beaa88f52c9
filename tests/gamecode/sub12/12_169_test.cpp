// Surface-query wrappers.
#include "game_test_kit.h"
#include "gvda/records.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t point = 0x80300000;
constexpr uint32_t surface = 0x80301000;
constexpr uint32_t out = 0x80302000;
// A fixed record that the summary routine fills; its copy of the plane starts at +0x10.
constexpr uint32_t summary = 0x8038BE30;

// A floor search as its entry states it: stores the surface (or 0) and returns a height.
struct FloorSearch {
    uint32_t found;
    float height;
    // The third coordinate comes in a2, so a3 is the address that receives the surface. The height
    // goes back in f0, also when nothing was found.
    void operator()(uint8_t* rdram, velkor_context* ctx) const {
        sw(rdram, gpr(ctx, reg::a3), found);
        set_f32(ctx, 0, height);
    }
};

void plant_plane(Harness& h, float nx, float ny, float nz, float offset) {
    // The normal and the offset are four floats from +0x1C to +0x28 of the surface.
    h.rdram.plant_table<float>(surface + 0x1C, {nx, ny, nz, offset});
}

} // namespace

TEST(Group12_169, WallTestFillsItsRecordAndWritesThePointBack) {
    for (bool moved : {true, false}) {
        // Stands in for the wall search and checks the record while it still exists, since it lies
        // on the caller's stack frame. The position is at +0, the two float arguments at +0x0C and
        // +0x10, and the half at +0x16 must be 0 on entry.
        Fake<fn::func_80380E8C> walls([&](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t r = gpr(ctx, reg::a0);
            EXPECT_EQ(lwc1(rdram, r + 0), 1.0f);
            EXPECT_EQ(lwc1(rdram, r + 4), 2.0f);
            EXPECT_EQ(lwc1(rdram, r + 8), 3.0f);
            EXPECT_EQ(lwc1(rdram, r + 0x0C), 60.0f);
            EXPECT_EQ(lwc1(rdram, r + 0x10), 50.0f);
            EXPECT_EQ(lh(rdram, r + 0x16), 0);
            // Changes x and z in the record alone; the wrapper has to carry them back to the
            // caller's point.
            if (moved) {
                swc1(rdram, r + 0, 11.0f);
                swc1(rdram, r + 8, -3.0f);
            }
            set_gpr(ctx, reg::v0, moved ? 2 : 0);
        });
        Harness h;
        h.rdram.plant_table<float>(point, {1.0f, 2.0f, 3.0f});
        // The coordinates are passed as three separate addresses, the fourth argument as float
        // bits in a3 and the fifth on the stack.
        h.args({point, point + 4, point + 8, f32_to_bits(60.0f)}).stack_args({f32_to_bits(50.0f)});
        h.sets({reg::v0}).call(func_80380DE8, {{point, 12}});
        EXPECT_EQ(h.v0(), moved ? 2u : 0u);
        EXPECT_EQ(h.rdram.f32(point), moved ? 11.0f : 1.0f);
        EXPECT_EQ(h.rdram.f32(point + 4), 2.0f);
        EXPECT_EQ(h.rdram.f32(point + 8), moved ? -3.0f : 3.0f);
        EXPECT_LT(walls.calls()[0].a[0], gvda::testing::stack_top);
    }
}

TEST(Group12_169, FloorBelowAnObject) {
    Fake<fn::func_80381900> floor(FloorSearch{surface, 42.0f});
    Harness h;
    // The object's position is the three floats at +0xA0.
    h.rdram.plant_table<float>(point + 0xA0, {5.0f, 6.0f, 7.0f});
    h.args({point}).sets_float({0}).call(func_80381470);
    EXPECT_EQ(h.f0(), 42.0f);
    EXPECT_EQ(floor.calls()[0].f12, 5.0f);
    EXPECT_EQ(floor.calls()[0].f14, 6.0f);
    EXPECT_EQ(floor.calls()[0].a[2], f32_to_bits(7.0f));
    // The found surface goes to a word of the routine's own frame, below the caller's sp.
    const uint32_t found = floor.calls()[0].a[3];
    EXPECT_EQ(found % 4, 0u);
    EXPECT_LT(found, gvda::testing::stack_top);
}

TEST(Group12_169, FloorSummaryRecord) {
    // With a surface, its plane is copied to the summary and out receives the summary's address.
    // Without one, out becomes 0 and the summary keeps its old words. The height is returned in
    // both cases.
    for (uint32_t found : {surface, 0u}) {
        Fake<fn::func_80381900> floor(FloorSearch{found, -11000.0f});
        Harness h;
        plant_plane(h, 0.0f, 1.0f, 0.0f, -25.0f);
        h.rdram.write_words(surface + 0x2C, {0x5A5A5A5A}); // past the plane: not copied
        // Non-zero words, so that an unwanted write shows up in the case without a surface.
        h.rdram.write_words(summary + 0x10, {1, 2, 3, 4});
        h.rdram.write_words(out, {0x12345678});
        h.float_args(1.0f, 2.0f).args({0, 0, f32_to_bits(3.0f), out}).sets_float({0});
        h.call(func_803814B8, {{out, 4}, {summary + 0x10, 16}});
        EXPECT_EQ(h.f0(), -11000.0f);
        EXPECT_EQ(h.rdram.word(out), found != 0 ? summary : 0u);
        ASSERT_EQ(floor.calls().size(), 1u);
        EXPECT_EQ(floor.calls()[0].f12, 1.0f);
        EXPECT_EQ(floor.calls()[0].f14, 2.0f);
        EXPECT_EQ(floor.calls()[0].a[2], f32_to_bits(3.0f));
        if (found != 0) {
            EXPECT_EQ(h.rdram.f32(summary + 0x10), 0.0f);
            EXPECT_EQ(h.rdram.f32(summary + 0x14), 1.0f);
            EXPECT_EQ(h.rdram.f32(summary + 0x18), 0.0f);
            EXPECT_EQ(h.rdram.f32(summary + 0x1C), -25.0f);
        } else {
            EXPECT_EQ(h.rdram.word(summary + 0x10), 1u);
            EXPECT_EQ(h.rdram.word(summary + 0x1C), 4u);
        }
    }
}

TEST(Group12_169, PushesAPointOutOfThePlane) {
    struct Case {
        uint32_t selector;
        bool found;
        float y;  // with the plane y = 10 (normal up, offset -10): d = y - 10
        uint32_t result;
        float y_after;
    };
    // With r = 2, the point moves by r - d along the normal when the magnitude of d is below r: at
    // y = 9.5, d = -0.5 and the move is 2.5, to 12. At d = 2 the comparison fails and nothing
    // moves. The result is 1 for a move, 0 for none and 0xFFFFFFFF when no surface is found.
    const Case cases[] = {
        {0, true, 9.5f, 1, 12.0f},   // d = -0.5: moved by 2.5
        {1, true, 13.0f, 0, 13.0f},  // d = 3
        {0, true, 12.0f, 0, 12.0f},  // d = r
        {0, true, 11.0f, 1, 12.0f},  // d = 1
        {1, false, 11.0f, 0xFFFFFFFF, 11.0f},
        {0, true, 7.0f, 0, 7.0f},    // d = -3: its magnitude is not below r
    };
    for (const Case& c : cases) {
        // The two searches return different heights, so out + 4 tells which one ran. The push uses
        // the plane and not this height.
        Fake<fn::func_80381900> first(FloorSearch{c.found ? surface : 0, 10.0f});
        Fake<fn::func_80381264> second(FloorSearch{c.found ? surface : 0, 20.0f});
        Harness h;
        plant_plane(h, 0.0f, 1.0f, 0.0f, -10.0f);
        h.rdram.plant_table<float>(point, {4.0f, c.y, 6.0f});
        h.rdram.write_words(out, {0xAAAA});
        h.args({c.selector, point, point + 4, point + 8}).stack_args({f32_to_bits(2.0f), out, out + 4});
        h.sets({reg::v0}).call(func_80382294, {{point, 12}, {out, 8}});
        EXPECT_EQ(h.v0(), c.result) << c.y;
        EXPECT_EQ(h.rdram.f32(point + 4), c.y_after) << c.y;
        EXPECT_EQ(h.rdram.f32(point), 4.0f);
        EXPECT_EQ(h.rdram.f32(point + 8), 6.0f);
        EXPECT_EQ(h.rdram.word(out), c.found ? surface : 0u);
        EXPECT_EQ(h.rdram.f32(out + 4), c.selector ? 20.0f : 10.0f);
        EXPECT_EQ(second.calls().size(), c.selector ? 1u : 0u);
        EXPECT_EQ(first.calls().size(), c.selector ? 0u : 1u);
        const auto& search = c.selector ? second.calls()[0] : first.calls()[0];
        EXPECT_EQ(search.f12, 4.0f);
        // The search sees y as it was before the push.
        EXPECT_EQ(search.f14, c.y);
        EXPECT_EQ(search.a[2], f32_to_bits(6.0f));
        EXPECT_EQ(search.a[3], out);
    }
}

TEST(Group12_169, PushAlongASlopedNormal) {
    Fake<fn::func_80381900> floor(FloorSearch{surface, 0.0f});
    Harness h;
    // The point is on the plane, so it moves the full r = 10 along the normal: x by 0.6 * 10 = 6
    // and y by 0.8 * 10 = 8. The normal has no z part, so z stays 5.
    plant_plane(h, 0.6f, 0.8f, 0.0f, 0.0f);
    h.rdram.plant_table<float>(point, {0.0f, 0.0f, 5.0f}); // on the plane: d = 0
    h.args({0, point, point + 4, point + 8}).stack_args({f32_to_bits(10.0f), out, out + 4});
    h.sets({reg::v0}).call(func_80382294, {{point, 12}, {out, 8}});
    EXPECT_EQ(h.v0(), 1u);
    EXPECT_EQ(h.rdram.f32(point), 6.0f);
    EXPECT_EQ(h.rdram.f32(point + 4), 8.0f);
    EXPECT_EQ(h.rdram.f32(point + 8), 5.0f);
}

TEST(Group12_169, PlaneDistanceIsSummedInItsOrder) {
    Fake<fn::func_80381900> floor(FloorSearch{surface, 0.0f});
    Harness h;
    // Given as bits, since the order of the additions shows in the last places of the result. Here
    // d is about -2.57, so the point moves about 4 + 2.57 = 6.57 along the normal, to roughly
    // (-1.81, 3.73, 4.18).
    h.rdram.write_words(surface + 0x1C, {0xBF56EFC2, 0x3E8EC001, 0x3F7C94BA, 0x4011D70E});
    h.rdram.plant_table<float>(point, {3.7f, 1.9f, -2.3f});
    h.args({0, point, point + 4, point + 8}).stack_args({f32_to_bits(4.0f), out, out + 4});
    h.sets({reg::v0}).call(func_80382294, {{point, 12}, {out, 8}});
    EXPECT_EQ(h.v0(), 1u);
    // d = ((y ny + x nx) + z nz) + offset; x nx + (y ny + z nz), or the offset added to a
    // product first, moves each coordinate to other bits.
    EXPECT_EQ(h.rdram.word(point), 0xBFE82D26u);
    EXPECT_EQ(h.rdram.word(point + 4), 0x406EC906u);
    EXPECT_EQ(h.rdram.word(point + 8), 0x4085BF32u);
}
