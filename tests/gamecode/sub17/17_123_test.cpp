// Surface pools and the spatial grids.
#include "collision_kit.h"
#include "game_test_kit.h"

using namespace gvda;
using namespace gvda::testing;

namespace {

constexpr Range state{0x8036116C, 0x10};
// Two grids of 16 by 16 cells at 24 bytes each take 2 * 0x1800 = 0x3000 bytes.
constexpr Range grids{0x8038BE98, 0x3000};
constexpr Range pools{0x80300000, 0x30000};

} // namespace

TEST(Group17_123, CellRangeOfABoxEdge) {
    struct Case {
        int16_t coordinate, lowest, highest;
    };
    // The coordinate is shifted by 8192 and divided by 1024. A point less than 50 units into its
    // cell also takes the cell before it, and one more than 974 units in takes the next. The
    // result stays inside the grid: 8191 is 1023 units into cell 15, yet its highest cell is still
    // 15.
    const Case cases[] = {
        {1000, 8, 9},   // 9192 & 0x3FF = 1000 > 974: the next cell too
        {1030, 8, 9},   // 9222 & 0x3FF = 6 < 50: the previous cell too
        {0, 7, 8},      {500, 8, 8},  {-8192, 0, 0}, {-9000, 0, 0},
        {8191, 15, 15}, {9000, 15, 15}, {-7200, 0, 1},
        {50, 8, 8},     {49, 7, 8},     {974, 8, 8},   {975, 8, 9}, // 50 and 974 units in: no neighbour
    };
    for (const Case& c : cases) {
        Harness h;
        // The halfword is sign-extended to the full register, so that -8192 arrives as a negative
        // number and not as 57344.
        h.args({static_cast<uint32_t>(static_cast<int32_t>(c.coordinate))}).sets({reg::v0});
        h.call(func_803828FC);
        EXPECT_EQ(gpr_s(h.ctx.get(), reg::v0), c.lowest) << c.coordinate;
        h.args({static_cast<uint32_t>(static_cast<int32_t>(c.coordinate))}).sets({reg::v0});
        h.call(func_80382990);
        EXPECT_EQ(gpr_s(h.ctx.get(), reg::v0), c.highest) << c.coordinate;
    }
}

TEST(Group17_123, SmallestAndLargestOfThree) {
    struct Case {
        int16_t a, b, c, low, high;
    };
    // The rows put the smallest and the largest value in different positions and include three
    // equal values and the lowest halfword, -32768.
    for (const Case& c : {Case{3, -5, 2, -5, 3}, Case{7, 7, 7, 7, 7}, Case{-1, 0, -32768, -32768, 0}, Case{1, 2, 30000, 1, 30000}}) {
        Harness h;
        const auto s = [](int16_t v) { return static_cast<uint32_t>(static_cast<int32_t>(v)); };
        h.args({s(c.a), s(c.b), s(c.c)}).sets({reg::v0});
        h.call(func_8038283C);
        EXPECT_EQ(gpr_s(h.ctx.get(), reg::v0), c.low);
        h.args({s(c.a), s(c.b), s(c.c)}).sets({reg::v0});
        h.call(func_8038289C);
        EXPECT_EQ(gpr_s(h.ctx.get(), reg::v0), c.high);
    }
}

TEST(Group17_123, NodesAndSurfacesComeFromTheirPoolsInOrder) {
    Harness h;
    plant_collision(h.rdram);
    // Three nodes and two surfaces are already taken. At 8 and 48 bytes each, the next ones start
    // at offsets 24 and 96.
    h.rdram.write_words(nodes_used, {3, 2});
    h.rdram.write_words(node_pool_base + 24, {0xFFFFFFFF, 0xEEEEEEEE});
    h.rdram.write(surface_pool_base + 96, std::vector<uint8_t>(48, 0xAB));
    h.sets({reg::v0}).call(func_80382490, {state, pools});
    EXPECT_EQ(h.v0(), node_pool_base + 24);
    EXPECT_EQ(h.rdram.word(node_pool_base + 24), 0u);
    // Only the node's link is cleared. Its second word keeps the old contents, so the caller has
    // to fill it in.
    EXPECT_EQ(h.rdram.word(node_pool_base + 28), 0xEEEEEEEEu);
    EXPECT_EQ(h.rdram.word(nodes_used), 4u);

    h.sets({reg::v0}).call(func_803824F8, {state, pools});
    const uint32_t s = surface_pool_base + 96;
    EXPECT_EQ(h.v0(), s);
    EXPECT_EQ(h.rdram.word(s), 0u);          // type and parameter
    EXPECT_EQ(h.rdram.half(s + 4), 0u);      // flags and room
    EXPECT_EQ(h.rdram.word(s + 0x2C), 0u);   // owner
    EXPECT_EQ(h.rdram.half(s + 6), 0xABABu); // the rest is left as it was
    EXPECT_EQ(h.rdram.word(surfaces_used), 3u);
}

TEST(Group17_123, ListsAreOrderedByHeightAndWallsByInsertion) {
    Harness h;
    plant_collision(h.rdram);
    struct Entry {
        int16_t y;
        std::array<float, 3> n;
    };
    // Only the first vertex carries the height, the others stay at zero, so the order of the lists
    // must come from that vertex. The y part of the normal decides the list: floor, ceiling or
    // wall.
    const Entry entries[] = {
        {100, {0, 1, 0}},   {300, {0, 1, 0}},   {200, {0, 0.5f, 0.866f}}, {300, {0, 1, 0}},  // floors
        {50, {0, -1, 0}},   {-20, {0, -1, 0}},  {10, {0, -1, 0}},                          // ceilings
        {500, {1, 0, 0}},   {-500, {0, 0, 1}},  {0, {-0.8f, 0, 0.6f}},                     // walls
    };
    std::vector<uint32_t> s;
    for (size_t i = 0; i < std::size(entries); ++i) {
        const uint32_t surf = surface_pool_base + 48 * static_cast<uint32_t>(i);
        plant_surface(h.rdram, surf, {0, entries[i].y, 0, 0, 0, 0, 0, 0, 0}, entries[i].n);
        s.push_back(surf);
        h.args({0, 3, 5, surf});
        h.call(func_803825FC, {state, grids, pools});
    }
    // Floors run from the highest down, and equal heights keep their insertion order, so s[1]
    // stays ahead of s[3]. Ceilings run from the lowest up. The walks depend on this order, since
    // they stop at the first surface that fits.
    EXPECT_EQ(cell_surfaces(h.rdram, static_grid, 3, 5, 0), (std::vector<uint32_t>{s[1], s[3], s[2], s[0]}));
    EXPECT_EQ(cell_surfaces(h.rdram, static_grid, 3, 5, 1), (std::vector<uint32_t>{s[5], s[6], s[4]}));
    EXPECT_EQ(cell_surfaces(h.rdram, static_grid, 3, 5, 2), (std::vector<uint32_t>{s[7], s[8], s[9]}));
    // The flag depends on the size of the normal's x part and not on its sign: 1 and -0.8 set it,
    // 0 does not.
    EXPECT_EQ(h.rdram.byte(s[7] + 4), 0x08u);
    EXPECT_EQ(h.rdram.byte(s[8] + 4), 0u);
    EXPECT_EQ(h.rdram.byte(s[9] + 4), 0x08u);
    EXPECT_EQ(h.rdram.word(nodes_used), 10u);
    EXPECT_TRUE(cell_surfaces(h.rdram, dynamic_grid, 3, 5, 0).empty());
}

TEST(Group17_123, ASurfaceEntersEveryCellOfItsBoxInTheChosenGrid) {
    for (uint32_t dynamic : {0u, 1u}) {
        Harness h;
        plant_collision(h.rdram);
        const uint32_t s = surface_pool_base;
        // x from 1000 to 1030 (cells 8 and 9), z from -9000 to -8500 (cell 0).
        plant_surface(h.rdram, s, {1000, 0, -9000, 1030, 0, -8500, 1010, 0, -8700}, {0, 1, 0});
        h.args({s, dynamic});
        h.call(func_80382A2C, {state, grids, pools});
        const uint32_t grid = dynamic ? dynamic_grid : static_grid;
        const uint32_t other = dynamic ? static_grid : dynamic_grid;
        EXPECT_EQ(cell_surfaces(h.rdram, grid, 8, 0, 0), (std::vector<uint32_t>{s}));
        EXPECT_EQ(cell_surfaces(h.rdram, grid, 9, 0, 0), (std::vector<uint32_t>{s}));
        EXPECT_TRUE(cell_surfaces(h.rdram, grid, 10, 0, 0).empty());
        EXPECT_TRUE(cell_surfaces(h.rdram, grid, 8, 1, 0).empty());
        EXPECT_TRUE(cell_surfaces(h.rdram, other, 8, 0, 0).empty());
        // A surface takes one node for each cell it enters, here two cells in x times one in z.
        EXPECT_EQ(h.rdram.word(nodes_used), 2u);
    }
}

TEST(Group17_123, GridResetAndTheFrameReset) {
    Harness h;
    for (uint32_t grid : {static_grid, dynamic_grid}) {
        // The filler 0x55 in the second word of each head shows that a reset clears only the first
        // word, the link to the list.
        h.rdram.write_words(grid, {1, 0x55, 2, 0x55, 3, 0x55});
        h.rdram.write_words(grid + 255 * 24, {4, 0x55, 5, 0x55, 6, 0x55});
    }
    h.rdram.write_words(0x80361174, {40, 30});
    h.rdram.write_words(nodes_used, {90, 80});
    h.rdram.write_words(0x8033D480, {0x40});
    h.call(func_803835A4); // kept: nothing changes
    // Every bit except 0x40 is set, which shows that this bit alone holds the reset back.
    h.rdram.write_words(0x8033D480, {0xFFFFFFBF});
    h.call(func_803835A4, {state, grids});
    // The counts go back to the values saved at 0x80361174, here 40 and 30. That releases the
    // object surfaces and their nodes while the level's entries at the start of the pools stay in
    // use.
    EXPECT_EQ(h.rdram.word(nodes_used), 40u);
    EXPECT_EQ(h.rdram.word(surfaces_used), 30u);
    EXPECT_EQ(h.rdram.word(dynamic_grid + 255 * 24 + 16), 0u);
    EXPECT_EQ(h.rdram.word(dynamic_grid + 4), 0x55u);
    // The frame reset must leave the level grid alone, because its surfaces are not inserted again
    // by this call.
    EXPECT_EQ(h.rdram.word(static_grid + 8), 2u);
    h.call(func_803825D0, {grids});
    for (uint32_t cell : {0u, 255u}) {
        for (uint32_t list = 0; list < 3; ++list) {
            EXPECT_EQ(h.rdram.word(static_grid + cell * 24 + 8 * list), 0u);
            EXPECT_EQ(h.rdram.word(static_grid + cell * 24 + 8 * list + 4), 0x55u);
        }
    }
    h.call(func_80382B6C);
    h.call(func_80383604);
}

TEST(Group17_123, PoolSetUpTakesBothPoolsFromTheMainPool) {
    uint32_t next = 0x80100000;
    // Each request gets a different address, so the checks below can tell the two pools apart. The
    // larger request, 2300 * 48 = 110400 bytes, fits in the step of 0x20000.
    Fake<fn::func_80278120> take([&](uint8_t*, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, next);
        next += 0x20000;
    });
    Fake<fn::func_802DB350> clear;
    Harness h;
    // A nonzero start value proves that the set-up writes the zero itself.
    h.rdram.plant_table<int16_t>(0x8036125C, {77});
    h.call(func_80383340, {{0x8038EE98, 10}, {0x8036125C, 2}});
    ASSERT_EQ(take.calls().size(), 2u);
    EXPECT_EQ(take.calls()[0].a[0], 56000u);
    EXPECT_EQ(take.calls()[0].a[1], 0u);
    EXPECT_EQ(take.calls()[1].a[0], 2300u * 48);
    EXPECT_EQ(take.calls()[1].a[1], 0u);
    EXPECT_EQ(h.rdram.word(0x8038EE98), 0x80100000u);
    EXPECT_EQ(h.rdram.word(0x8038EE9C), 0x80120000u);
    EXPECT_EQ(h.rdram.half(0x8038EEA0), 2300u);
    EXPECT_EQ(h.rdram.half(0x8036125C), 0u);
    EXPECT_EQ(clear.calls().size(), 1u);
}

// The normal is widened and compared with the double limits: 0.3f lies above 0.3 and -0.3f below
// -0.3, where single limits would compare equal.
TEST(Group17_123, ClassificationComparesWithTheDoubleLimits) {
    Harness h;
    plant_collision(h.rdram);
    h.rdram.write_f64(0x8038BBB0, 0.3);
    h.rdram.write_f64(0x8038BBB8, -0.3);
    const uint32_t floor = surface_pool_base, ceiling = surface_pool_base + 48;
    plant_surface(h.rdram, floor, {0, 10, 0, 0, 0, 0, 0, 0, 0}, {0, 0.3f, 0.954f});
    plant_surface(h.rdram, ceiling, {0, 10, 0, 0, 0, 0, 0, 0, 0}, {0, -0.3f, 0.954f});
    for (uint32_t surf : {floor, ceiling}) {
        h.args({0, 2, 4, surf});
        h.call(func_803825FC, {state, grids, pools});
    }
    EXPECT_EQ(cell_surfaces(h.rdram, static_grid, 2, 4, 0), (std::vector<uint32_t>{floor}));
    EXPECT_EQ(cell_surfaces(h.rdram, static_grid, 2, 4, 1), (std::vector<uint32_t>{ceiling}));
    EXPECT_TRUE(cell_surfaces(h.rdram, static_grid, 2, 4, 2).empty());
    // A normal equal to a limit is not beyond it: both surfaces are walls.
    h.rdram.write_f64(0x8038BBB0, static_cast<double>(0.3f));
    h.rdram.write_f64(0x8038BBB8, static_cast<double>(-0.3f));
    for (uint32_t surf : {floor, ceiling}) {
        h.args({0, 3, 4, surf});
        h.call(func_803825FC, {state, grids, pools});
    }
    EXPECT_TRUE(cell_surfaces(h.rdram, static_grid, 3, 4, 0).empty());
    EXPECT_TRUE(cell_surfaces(h.rdram, static_grid, 3, 4, 1).empty());
    EXPECT_EQ(cell_surfaces(h.rdram, static_grid, 3, 4, 2), (std::vector<uint32_t>{floor, ceiling}));
}
