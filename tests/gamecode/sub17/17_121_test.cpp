// Wall and ceiling collision queries.
#include "collision_kit.h"
#include "game_test_kit.h"

using namespace gvda;
using namespace gvda::testing;

namespace {

constexpr uint32_t probe = 0x80230000;
constexpr uint32_t result = 0x80230100;
constexpr uint32_t object = 0x80340000;
// The probe is 0x28 bytes long: floats from 0x00 to 0x13, the contact count as a halfword at 0x16,
// and four surface words from 0x18 up to 0x27.
constexpr Range probe_range{probe, 0x28};

// A wall in the plane z = 0 facing +z, x from -500 to 500, y from 0 to 1000.
uint32_t add_z_wall(Harness& h, uint32_t index, bool dynamic = false, int16_t type = 1) {
    const uint32_t s = add_surface(h.rdram, h.ctx.get(), index, {-500, 0, 0, 500, 0, 0, 0, 1000, 0}, {0, 0, 1}, 0, type, dynamic);
    // The walk takes its height range from this stored pair. The vertices span 0 to 1000, so the
    // pair is 5 units wider at each end and must be changed along with them.
    h.rdram.plant_table<int16_t>(s + 6, {-5, 1005});
    return s;
}
void plant_probe(Harness& h, float x, float y, float z, float radius, float y_offset = 0) {
    h.rdram.plant_table<float>(probe, {x, y, z, y_offset, radius});
    // The halfword at 0x14 gets a filler, and the one at 0x16, the contact count, starts at zero.
    // The four words after it are cleared so that a surface recorded by an earlier query in the
    // same harness cannot pass for a new one.
    h.rdram.write_words(probe + 0x14, {0xAAAA0000, 0, 0, 0, 0});
}
uint32_t wall_walk(Harness& h, uint32_t grid = static_grid) {
    // The origin lies in row 8, cell 8, as (0 + 8192) / 1024 = 8, with 16 cells of 24 bytes to a
    // row. A cell has three 8-byte list heads; the one at offset 16 is for walls, and its first
    // word points to the first node.
    h.args({h.rdram.word(grid + 8 * 384 + 8 * 24 + 16), probe}).sets({reg::v0});
    h.call(func_80380690, {probe_range});
    return h.v0();
}

} // namespace

// With the plane at z = 0 and the normal along +z, the distance is simply z, and a contact moves
// the probe by radius minus distance. From 30 with radius 50 that is 20, from -30 it is 80, and
// both end at 50.
TEST(Group17_121, WallWalkPushesOutAlongTheNormal) {
    struct Case {
        float y, z, radius, y_offset;
        uint32_t hits;
        float z_after;
    };
    // The offset is added to y before the height test: 900 + 200 = 1100 is above 1005, while 100 -
    // 90 = 10 is still in range.
    const Case cases[] = {
        {100, 30, 50, 0, 1, 50},      // pushed out to the radius
        {100, 50, 50, 0, 1, 50},      // dist equal to the radius: pushed by zero
        {100, 30, 500, 0, 1, 200},    // a radius of 500 acts as 200
        {100, 250, 500, 0, 0, 250},   // beyond 200
        {100, -30, 50, 0, 1, 50},     // behind the wall, within the radius
        {2000, 30, 50, 0, 0, 30},     // above the wall's height range
        {900, 30, 50, 200, 0, 30},    // the y offset lifts the test height above the range
        {100, 30, 50, -90, 1, 50},
        {100, -50, 50, 0, 1, 50},     // dist equal to minus the radius: pushed by twice the radius
        {100, -50.5f, 50, 0, 0, -50.5f},
    };
    for (const Case& c : cases) {
        Harness h;
        plant_collision(h.rdram);
        const uint32_t s = add_z_wall(h, 0);
        plant_probe(h, 0, c.y, c.z, c.radius, c.y_offset);
        EXPECT_EQ(wall_walk(h), c.hits) << c.y << " " << c.z;
        EXPECT_NEAR(h.rdram.f32(probe + 8), c.z_after, 1e-4);
        EXPECT_EQ(h.rdram.f32(probe), 0.0f);
        EXPECT_EQ(h.rdram.half(probe + 0x16), c.hits);
        // On a miss the first surface word must still hold the zero from plant_probe.
        EXPECT_EQ(h.rdram.word(probe + 0x18), c.hits ? s : 0u);
    }
    // The height range is inclusive at both ends (a range of 100 to 900, inside the triangle).
    struct Height {
        float y;
        uint32_t hits;
    };
    for (const Height c : {Height{100, 1}, Height{900, 1}, Height{99.5f, 0}, Height{900.5f, 0}}) {
        Harness h;
        plant_collision(h.rdram);
        const uint32_t s = add_z_wall(h, 0);
        // At x = 0 the triangle covers the heights from 0 to 1000, so the misses at 99.5 and 900.5
        // can come only from the stored range.
        h.rdram.plant_table<int16_t>(s + 6, {100, 900});
        plant_probe(h, 0, c.y, 30, 50);
        EXPECT_EQ(wall_walk(h), c.hits) << c.y;
    }
}

TEST(Group17_121, FiveWallsPushButOnlyFourAreRecorded) {
    Harness h;
    plant_collision(h.rdram);
    std::vector<uint32_t> walls;
    for (uint32_t i = 0; i < 5; ++i) {
        walls.push_back(add_z_wall(h, i));
    }
    plant_probe(h, 0, 100, 10, 50);
    EXPECT_EQ(wall_walk(h), 5u);
    // The return value counts all five contacts, but the probe has room for four surfaces, so its
    // own count stops at 4 and the fifth wall leaves no entry.
    EXPECT_EQ(h.rdram.half(probe + 0x16), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(h.rdram.word(probe + 0x18 + 4 * i), walls[i]);
    }
    EXPECT_NEAR(h.rdram.f32(probe + 8), 50.0, 1e-4);
}

TEST(Group17_121, AWallAlongXUsesTheYZProjection) {
    Harness h;
    plant_collision(h.rdram);
    const uint32_t s = add_surface(h.rdram, h.ctx.get(), 0, {0, 0, 500, 0, 0, -500, 0, 1000, 0}, {1, 0, 0}, 0, 1, false);
    h.rdram.plant_table<int16_t>(s + 6, {-5, 1005});
    // Insertion sets bit 0x08 for a normal along x, and the walk then tests the point in y-z. The
    // loop below means nothing without that bit, hence the ASSERT.
    ASSERT_EQ(h.rdram.byte(s + 4), 0x08u);
    // The triangle narrows from z = -500 to 500 at the base to a point at y = 1000. At height 100
    // it still reaches z = 450, so 400 is inside and 600 is not.
    for (auto [z, hits] : {std::pair{0.0f, 1u}, std::pair{400.0f, 1u}, std::pair{600.0f, 0u}, std::pair{-600.0f, 0u}}) {
        plant_probe(h, 20, 100, z, 50);
        EXPECT_EQ(wall_walk(h), hits) << z;
        EXPECT_NEAR(h.rdram.f32(probe), hits ? 50.0 : 20.0, 1e-4);
    }
    // Without the flag the same wall is tested in x-y, where it is a line: nothing is inside.
    h.rdram.write(s + 4, {0});
    plant_probe(h, 20, 100, 0, 50);
    EXPECT_EQ(wall_walk(h), 0u);
}

TEST(Group17_121, WallModeTests) {
    struct Case {
        int16_t type, mode;
        uint8_t flags;
        uint16_t object_active;
        bool reference_is_current;
        uint32_t player_word;
        uint32_t hits;
    };
    // The halfword at 0x80361180 picks the exclusions. At 0, type 0x72 is skipped, and so is type
    // 0x7B if the object has bit 0x40, or if it is the reference object while bit 0x02 of the
    // player word is set. At 1, both types collide and a surface with flag 0x02 is skipped
    // instead.
    const Case cases[] = {
        {0x72, 0, 0, 0, false, 0, 0}, {0x72, 1, 0, 0, false, 0, 1}, {1, 1, 0x02, 0, false, 0, 0},
        {0x7B, 0, 0, 0x40, false, 0, 0}, {0x7B, 0, 0, 0x00, true, 2, 0}, {0x7B, 0, 0, 0x00, true, 1, 1},
        {0x7B, 0, 0, 0x00, false, 2, 1}, {0x7B, 1, 0, 0x40, false, 0, 1},
    };
    for (const Case& c : cases) {
        Harness h;
        plant_collision(h.rdram);
        const uint32_t s = add_z_wall(h, 0, false, c.type);
        h.rdram.write(s + 4, {c.flags});
        h.rdram.plant_table<int16_t>(0x80361180, {c.mode});
        h.rdram.write_words(0x80361160, {object});
        h.rdram.plant_table<uint16_t>(object + 0x74, {c.object_active});
        // The walk compares this address with the one at 0x80361160; 0x80341000 only has to differ
        // from it.
        h.rdram.write_words(0x80361158, {c.reference_is_current ? object : 0x80341000});
        h.rdram.write_words(0x8032D93C, {0x80342000});
        h.rdram.write_words(0x80342004, {c.player_word});
        plant_probe(h, 0, 100, 30, 50);
        EXPECT_EQ(wall_walk(h), c.hits) << std::hex << c.type << " mode " << c.mode;
    }
}

TEST(Group17_121, WallSearchWalksObjectWallsThenLevelWalls) {
    Harness h;
    plant_collision(h.rdram);
    const uint32_t level = add_z_wall(h, 0, false);
    const uint32_t moving = add_z_wall(h, 1, true);
    // Both walls lie in the same plane and touch the probe, so the order of the recorded surfaces
    // shows which grid was walked first. The moving wall was added last and still comes first.
    plant_probe(h, 0.7f, 100, 30.5f, 50);
    h.args({probe}).sets({reg::v0});
    h.call(func_80380E8C, {probe_range, {0x8033D278, 2}});
    EXPECT_EQ(h.v0(), 2u);
    EXPECT_EQ(h.rdram.word(probe + 0x18), moving);
    EXPECT_EQ(h.rdram.word(probe + 0x1C), level);
    EXPECT_EQ(h.rdram.half(0x8033D278), 1u);
    plant_probe(h, 8192, 100, 30, 50);
    // A stale count of 3 proves that the search clears the count itself, even when x = 8192 is off
    // the grid and it returns before walking a list or counting the query.
    h.rdram.plant_table<int16_t>(probe + 0x16, {3});
    h.args({probe}).sets({reg::v0});
    h.call(func_80380E8C, {probe_range});
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(h.rdram.half(probe + 0x16), 0u);
    EXPECT_EQ(h.rdram.half(0x8033D278), 1u);
}

TEST(Group17_121, CeilingsAreFoundFromTheLowestUp) {
    Harness h;
    plant_collision(h.rdram);
    const auto ceiling = [&](uint32_t index, int16_t y, bool dynamic) {
        return add_surface(h.rdram, h.ctx.get(), index, {-1000, y, -1000, 3000, y, -1000, -1000, y, 3000}, {0, -1, 0},
                           static_cast<float>(y), 1, dynamic);
    };
    const uint32_t low = ceiling(0, 300, false);
    const uint32_t high = ceiling(1, 500, false);
    // The head is read after both insertions, because a lower ceiling placed in front would change
    // it. Offset 8 is the cell's ceiling list.
    const uint32_t first = h.rdram.word(static_grid + 8 * 384 + 8 * 24 + 8);
    struct Case {
        int32_t y;
        uint32_t surface;
        float height;
    };
    // A ceiling is accepted until the point is more than 78 above it: 300 + 78 = 378 still finds
    // the low one, 379 goes on to the high one, and at 579 nothing is left and the result keeps
    // its 7.
    for (const Case& c : {Case{200, low, 300}, Case{378, low, 300}, Case{379, high, 500}, Case{578, high, 500}, Case{579, 0, 7}}) {
        h.rdram.write_f32(result, 7.0f);
        h.args({first, 0, static_cast<uint32_t>(c.y), 0}).stack_args({result}).sets({reg::v0});
        h.call(func_80381038, {{result, 4}});
        EXPECT_EQ(h.v0(), c.surface) << c.y;
        EXPECT_EQ(h.rdram.f32(result), c.height) << c.y;
    }

    // Both starting heights lie above the ceilings used here, so 20000 in the checks below means
    // that nothing was found.
    h.rdram.write_f32(0x8038BB94, 20000.0f);
    h.rdram.write_f32(0x8038BB98, 20000.0f);
    const auto search = [&](float x, float y, float z) {
        h.float_args(x, y).args({0, 0, f32_to_bits(z), result}).sets_float({0});
        h.call(func_80381264, {{result, 4}, {0x8033D276, 2}});
        return h.f0();
    };
    EXPECT_EQ(search(0, 100, 0), 300.0f);
    EXPECT_EQ(h.rdram.word(result), low);
    const uint32_t moving = ceiling(2, 300, true);
    EXPECT_EQ(search(0, 100, 0), 300.0f);
    EXPECT_EQ(h.rdram.word(result), low); // equal: the level ceiling
    // Only the plane offset changes; the vertices and the list entry stay as they are. The height
    // is worked out from the plane, so the ceiling now lies at 250, below the level one.
    h.rdram.write_f32(moving + 0x28, 250.0f);
    EXPECT_EQ(search(0, 100, 0), 250.0f);
    EXPECT_EQ(h.rdram.word(result), moving);
    EXPECT_EQ(h.rdram.half(0x8033D276), 3u);
    // The walks take the probe's own y: at 379 both lower ceilings lie more than 78 below.
    EXPECT_EQ(search(0, 379, 0), 500.0f);
    EXPECT_EQ(h.rdram.word(result), high);
    EXPECT_EQ(h.rdram.half(0x8033D276), 4u);
    // The edge of the grid already counts as outside: the result is cleared, and the query counter
    // stays at 4.
    EXPECT_EQ(search(-8192, 100, 0), 20000.0f);
    EXPECT_EQ(h.rdram.word(result), 0u);
    EXPECT_EQ(h.rdram.half(0x8033D276), 4u);
    // ... and its own x: (1500, 700) lies past the ceilings' long edge (x + z = 2000), where (0, 700) would not.
    EXPECT_EQ(search(1500, 100, 700), 20000.0f);
    EXPECT_EQ(h.rdram.word(result), 0u);
    EXPECT_EQ(h.rdram.half(0x8033D276), 5u);
}
