// Floor, environment-region and collision-statistics queries.
#include "collision_kit.h"
#include "game_test_kit.h"

using namespace gvda;
using namespace gvda::testing;

namespace {

constexpr uint32_t result = 0x80230000;
constexpr float level_start = -11000.0f;
constexpr float object_start = -12000.0f;
// The range starts at the miss counter and takes in the query counters, which are halfwords at
// 0x8033D274 for floors, 0x8033D276 for ceilings and 0x8033D278 for walls.
constexpr Range counters{0x8033D264, 0x18};
constexpr Range results{0x80230000, 8};

// Each constant has its own value, so a returned height also tells which one a query fell back on.
// A test that expects a fallback has to call this before the query.
void plant_starts(Harness& h) {
    h.rdram.write_f32(0x8038BBA0, level_start);
    h.rdram.write_f32(0x8038BBA4, object_start);
    h.rdram.write_f32(0x8038BB9C, -13000.0f);
    h.rdram.write_f32(0x8038BBA8, -14000.0f);
    h.rdram.write_f32(0x8038BBAC, -15000.0f);
}
float floor_query(Harness& h, float x, float y, float z) {
    // x and y travel in float registers, z as raw bits in the third integer argument and the
    // result address in the fourth. The two zeros fill the integer slots that belong to x and y.
    h.float_args(x, y).args({0, 0, f32_to_bits(z), result}).sets_float({0});
    h.call(func_80381900, {counters, results, {0x80361182, 2}});
    return h.f0();
}

} // namespace

TEST(Group17_122, FloorWalkTakesTheFirstFloorWithin78UnitsAbove) {
    Harness h;
    plant_collision(h.rdram);
    const uint32_t high = add_floor(h.rdram, h.ctx.get(), 0, 100);
    const uint32_t low = add_floor(h.rdram, h.ctx.get(), 1, 0);
    const uint32_t first = h.rdram.word(static_grid + 8 * 384 + 8 * 24);
    struct Case {
        int32_t y;
        uint32_t surface;
        float height;
    };
    // A floor is accepted while the point is at most 78 below it: 100 - 78 = 22 finds the high one
    // and 21 falls through to the low one. At -79 both are out of reach, and the result keeps its
    // 7.
    for (const Case& c : {Case{150, high, 100}, Case{22, high, 100}, Case{21, low, 0}, Case{-78, low, 0}, Case{-79, 0, 7}}) {
        h.rdram.write_f32(result, 7.0f);
        h.args({first, 0, static_cast<uint32_t>(c.y), 0}).stack_args({result}).sets({reg::v0});
        h.call(func_8038156C, {results});
        EXPECT_EQ(h.v0(), c.surface) << c.y;
        EXPECT_EQ(h.rdram.f32(result), c.height) << c.y;
    }
}

TEST(Group17_122, FloorWalkModeAndEdgeTests) {
    Harness h;
    plant_collision(h.rdram);
    // The two special floors lie above the triangles, and the list runs from the highest down, so
    // the walk meets them first and must skip them to get any further.
    const uint32_t skipped_type = add_floor(h.rdram, h.ctx.get(), 0, 300, 0x72, false, 0);
    const uint32_t flagged = add_floor(h.rdram, h.ctx.get(), 1, 200, 1, false, 0x02);
    // Two triangles sharing the edge x = z from (0, 0) to (2000, 2000); the point (500, 500) is on it.
    const uint32_t left = add_surface(h.rdram, h.ctx.get(), 2, {0, 100, 0, 0, 100, 2000, 2000, 100, 2000}, {0, 1, 0}, -100, 1, false);
    const uint32_t right = add_surface(h.rdram, h.ctx.get(), 3, {0, 50, 0, 2000, 50, 2000, 2000, 50, 0}, {0, 1, 0}, -50, 1, false);
    const uint32_t first = h.rdram.word(static_grid + 8 * 384 + 8 * 24);
    // Mode 0 passes over type 0x72 at 300 and stops at the flagged floor at 200. Mode 1 accepts
    // type 0x72, so it never gets as far as the flagged one.
    for (int16_t mode : {0, 1}) {
        h.rdram.plant_table<int16_t>(0x80361180, {mode});
        h.args({first, 500, 400, 500}).stack_args({result}).sets({reg::v0});
        h.call(func_8038156C, {results});
        EXPECT_EQ(h.v0(), mode ? skipped_type : flagged);
    }
    h.rdram.plant_table<int16_t>(0x80361180, {0});
    // With this type the second floor is skipped in mode 0 as well, which leaves the two triangles
    // at 100 and 50.
    h.rdram.plant_table<int16_t>(flagged, {0x72});
    h.args({first, 500, 400, 500}).stack_args({result}).sets({reg::v0});
    h.call(func_8038156C, {results});
    EXPECT_EQ(h.v0(), left); // on the shared edge: inside both, the higher first
    // The walk starts from the list it is handed and picks no cell itself, so the head of cell (8,
    // 8) still serves for x = 1500. Both triangles are in that list.
    h.args({first, 1500, 400, 500}).stack_args({result}).sets({reg::v0});
    h.call(func_8038156C, {results});
    EXPECT_EQ(h.v0(), right); // outside the left triangle
}

TEST(Group17_122, FloorQueryChoosesBetweenLevelAndObjectFloors) {
    Harness h;
    plant_collision(h.rdram);
    plant_starts(h);
    const uint32_t level = add_floor(h.rdram, h.ctx.get(), 0, 100);
    EXPECT_EQ(floor_query(h, 10.5f, 150.9f, -20.2f), 100.0f);
    EXPECT_EQ(h.rdram.word(result), level);
    EXPECT_EQ(h.rdram.half(0x8033D274), 1u);

    const uint32_t same = add_floor(h.rdram, h.ctx.get(), 1, 100, 1, true);
    EXPECT_EQ(floor_query(h, 0, 150, 0), 100.0f);
    EXPECT_EQ(h.rdram.word(result), level); // equal heights keep the level floor
    // With a normal of +y the height is minus the plane offset, so -120 puts the object floor at
    // 120, above the level floor at 100. The point at 150 is above both, and the higher one wins.
    h.rdram.write_f32(same + 0x28, -120.0f);
    EXPECT_EQ(floor_query(h, 0, 150, 0), 120.0f);
    EXPECT_EQ(h.rdram.word(result), same);
    EXPECT_EQ(h.rdram.half(0x8033D274), 3u);
    EXPECT_EQ(h.rdram.word(0x8033D264), 0u);

    // Nothing below: the level constant, a miss counted.
    EXPECT_EQ(floor_query(h, 0, -500, 0), level_start);
    EXPECT_EQ(h.rdram.word(result), 0u);
    EXPECT_EQ(h.rdram.word(0x8033D264), 1u);

    // Outside the grid: the level constant, not counted.
    for (auto [x, z] : {std::pair{8192.0f, 0.0f}, std::pair{0.0f, -8192.0f}}) {
        // The filler shows that the query writes the zero itself, even when it turns back at the
        // edge of the grid.
        h.rdram.write_words(result, {0x12345678});
        EXPECT_EQ(floor_query(h, x, 0, z), level_start);
        EXPECT_EQ(h.rdram.word(result), 0u);
    }
    EXPECT_EQ(h.rdram.half(0x8033D274), 4u);
}

// If the level walk ends on type 0x12, it is repeated from 200 below that floor. Here the second
// walk starts at 50 - 200 = -150, and the 78-unit tolerance still applies to it.
TEST(Group17_122, APassThroughFloorLooks200UnitsFurtherDown) {
    Harness h;
    plant_collision(h.rdram);
    plant_starts(h);
    const uint32_t through = add_floor(h.rdram, h.ctx.get(), 0, 50, 0x12);
    add_floor(h.rdram, h.ctx.get(), 1, 0); // 0 - 78 > 50 - 200: not reached
    floor_query(h, 0, 60, 0);
    EXPECT_EQ(h.rdram.word(result), 0u);
    EXPECT_EQ(h.rdram.word(0x8033D264), 1u);

    // -100 - 78 = -178 is below the new start of -150, so this floor is within reach where the one
    // at 0 was not.
    const uint32_t deep = add_floor(h.rdram, h.ctx.get(), 2, -100);
    EXPECT_EQ(floor_query(h, 0, 60, 0), -100.0f);
    EXPECT_EQ(h.rdram.word(result), deep);

    // A nonzero halfword makes the query keep the type 0x12 floor at 50. The query sets it back to
    // zero, so it must be planted again for each query that needs it.
    h.rdram.plant_table<int16_t>(0x80361182, {1}); // one-shot suppression
    EXPECT_EQ(floor_query(h, 0, 60, 0), 50.0f);
    EXPECT_EQ(h.rdram.word(result), through);
    EXPECT_EQ(h.rdram.half(0x80361182), 0u);
}

TEST(Group17_122, FloorWithoutSurfaceAndObjectOnlyFloor) {
    Harness h;
    plant_collision(h.rdram);
    plant_starts(h);
    add_floor(h.rdram, h.ctx.get(), 0, 100);
    h.float_args(0, 150).args({0, 0, f32_to_bits(0)}).sets_float({0});
    h.call(func_80381794, {counters});
    EXPECT_EQ(h.f0(), 100.0f);

    // Object floors only; no static floor, no counting, and points past the grid wrap.
    h.float_args(0, 150).args({0, 0, f32_to_bits(0), result}).sets_float({0});
    h.call(func_803817E0, {results});
    EXPECT_EQ(h.f0(), -13000.0f);
    EXPECT_EQ(h.rdram.word(result), 0u);
    // The vertices lie between -8100 and -7500, that is 92 to 692 units from the grid's edge, so
    // the triangle belongs to cell 0 on both axes. The point (-8000, -8000) falls in the same cell
    // and inside the triangle.
    const uint32_t object = add_surface(h.rdram, h.ctx.get(), 1, {-8100, 40, -8100, -8100, 40, -7500, -7500, 40, -8100},
                                        {0, 1, 0}, -40, 1, true);
    h.float_args(-8000, 50).args({0, 0, f32_to_bits(-8000), result}).sets_float({0});
    h.call(func_803817E0, {results});
    EXPECT_EQ(h.f0(), 40.0f);
    EXPECT_EQ(h.rdram.word(result), object);
    // x = 8200: (8200 + 8192) / 1024 = 16, masked to cell 0; the triangle test uses x itself.
    h.float_args(8200, 50).args({0, 0, f32_to_bits(-8000), result}).sets_float({0});
    h.call(func_803817E0, {results});
    EXPECT_EQ(h.rdram.word(result), 0u);
    // The single count comes from the first query of this test; the object-only queries add
    // nothing.
    EXPECT_EQ(h.rdram.half(0x8033D274), 1u);
}

TEST(Group17_122, EnvironmentRegions) {
    Harness h;
    plant_starts(h);
    constexpr uint32_t table = 0x80240000;
    // The table starts with the number of regions. Each region has six halfwords: id, low x, low
    // z, high x, high z and height. The first match in table order wins, so the small region with
    // id 5 hides the larger one with id 3 around the origin.
    h.rdram.plant_table<int16_t>(table, {4, 5, -100, -100, 100, 100, 300, 55, -100, -100, 100, 100, 400,
                                         60, -100, -100, 100, 100, 500, 3, -500, -500, 500, 500, 600});
    struct Case {
        velkor_func_t* func;
        float x, z, expected;
    };
    // The bounds are exclusive: x = 100 is already outside the small region and gets 600 from the
    // large one, and x = 500 is outside both. The second function ignores ids 5 and 3, passes over
    // 55 and takes 60.
    const Case cases[] = {
        {func_80381BA0, 0, 0, 300},      {func_80381BA0, 100, 0, 600}, {func_80381BA0, 499, -499, 600},
        {func_80381BA0, 500, 0, -14000}, {func_80381D3C, 0, 0, 500},   {func_80381D3C, 0, 100, -15000},
    };
    h.rdram.write_words(0x80361184, {table});
    for (const Case& c : cases) {
        h.float_args(c.x, c.z).sets_float({0});
        h.call(c.func);
        EXPECT_EQ(h.f0(), c.expected) << c.x << ", " << c.z;
    }
    // Id 50 is the first id of the second kind.
    h.rdram.plant_table<int16_t>(table, {2, 50, -100, -100, 100, 100, 700, 3, -500, -500, 500, 500, 600});
    h.float_args(0, 0).sets_float({0});
    h.call(func_80381BA0);
    EXPECT_EQ(h.f0(), 600.0f);
    h.float_args(0, 0).sets_float({0});
    h.call(func_80381D3C);
    EXPECT_EQ(h.f0(), 700.0f);
    // A table with no regions and a null table pointer both give the function's own start value.
    h.rdram.plant_table<int16_t>(table, {0});
    h.float_args(0, 0).sets_float({0});
    h.call(func_80381BA0);
    EXPECT_EQ(h.f0(), -14000.0f);
    h.rdram.write_words(0x80361184, {0});
    h.float_args(0, 0).sets_float({0});
    h.call(func_80381D3C);
    EXPECT_EQ(h.f0(), -15000.0f);
}

TEST(Group17_122, StatisticsPrintTheCellAndCountersThenClearThem) {
    Harness h;
    plant_collision(h.rdram);
    add_floor(h.rdram, h.ctx.get(), 0, 100);
    add_floor(h.rdram, h.ctx.get(), 1, 50, 1, true);
    add_floor(h.rdram, h.ctx.get(), 2, 0, 1, true);
    add_surface(h.rdram, h.ctx.get(), 3, {0, 0, 100, 0, 100, 100, 100, 0, 100}, {0, 0, 1}, -100, 1, false);
    // This is the number of level surfaces. Taken from the 4 surfaces in use, it leaves the 3 that
    // is printed last.
    h.rdram.write_words(0x80361178, {1});
    h.rdram.plant_table<int16_t>(0x8033D274, {9, -8, -7}); // the counters are printed signed
    h.args({0}).sets({reg::v0});
    h.call(func_80381EC8);
    EXPECT_EQ(h.v0(), 0u);
    h.args({h.rdram.word(dynamic_grid + 8 * 384 + 8 * 24)}).sets({reg::v0});
    h.call(func_80381EC8);
    EXPECT_EQ(h.v0(), 2u);

    Fake<fn::func_802CA618> print;
    Fake<fn::func_802CA51C> position;
    // Both coordinates fall in cell 8: (100 + 8192) / 1024 and (200 + 8192) / 1024 each round down
    // to 8. The cell is printed as row times 16 plus column, which gives 136.
    h.float_args(100, 200);
    h.call(func_80381F08, {counters});
    // The floor count of 3 adds up the level and object lists. The query counters are printed as
    // floor, wall, ceiling, which is not their order in memory, so -7 comes before -8.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {0x8038BC40, 8 * 16 + 8}, {0x8038BC4C, 3}, {0x8038BC54, 1}, {0x8038BC5C, 0}, {0x8038BC64, 9}, {0x8038BC68, 0xFFFFFFF9},
        {0x8038BC6C, 0xFFFFFFF8},          {0x8038BC70, h.rdram.word(nodes_used)}, {0x8038BC7C, 1}, {0x8038BC88, 3},
    };
    // The loop indexes the recorded calls by the expected list, so a different length has to end
    // the test here.
    ASSERT_EQ(print.calls().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(print.calls()[i].a[0], expected[i].first) << i;
        EXPECT_EQ(print.calls()[i].a[1], expected[i].second) << i;
    }
    ASSERT_EQ(position.calls().size(), 2u);
    EXPECT_EQ(position.calls()[0].a[0], 80u);
    EXPECT_EQ(position.calls()[0].a[1], static_cast<uint32_t>(-3));
    EXPECT_EQ(position.calls()[1].a[0], static_cast<uint32_t>(-80));
    EXPECT_EQ(position.calls()[1].a[1], 0u);
    // One word read covers both the floor and the ceiling counter.
    EXPECT_EQ(h.rdram.word(0x8033D274), 0u);
    EXPECT_EQ(h.rdram.half(0x8033D278), 0u);
}

// The surface goes to a word of the caller's own frame, which the floor query writes.
TEST(Group17_122, FloorHeightGivesTheQueryAWordOfItsFrame) {
    // The fake stands in for the floor query: it stores a surface through the pointer in a3 and
    // returns a height in f0. This way the wrapper's own handling of arguments and result is
    // tested without any collision data.
    Fake<fn::func_80381900> query([](uint8_t* rdram, velkor_context* ctx) {
        sw(rdram, gpr(ctx, reg::a3), 0x80251230);
        set_f32(ctx, 0, 321.5f);
    });
    Harness h;
    h.float_args(12, 34).args({0, 0, f32_to_bits(56)}).sets_float({0});
    h.call(func_80381794);
    ASSERT_EQ(query.calls().size(), 1u);
    const uint32_t word = query.calls()[0].a[3];
    EXPECT_EQ(word % 4, 0u);
    EXPECT_LT(word, gvda::testing::stack_top);
    // The word must lie at or above the stack pointer at the time of the call. Below it, the
    // called function's own frame could overwrite the word.
    EXPECT_GE(word, query.calls()[0].sp);
    EXPECT_EQ(query.calls()[0].f12, 12.0f);
    EXPECT_EQ(query.calls()[0].f14, 34.0f);
    EXPECT_EQ(query.calls()[0].a[2], f32_to_bits(56));
    EXPECT_EQ(h.f0(), 321.5f);
}
