// Player motion steps and scripted actions.
#include "object_test_kit.h"

#include <cmath>
#include <deque>

using namespace gvda;
using namespace gvda::testing::objects;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

// Base address that the tests hand over as the first argument; the offsets used below count from
// here. It is a separate block from the object player, whose address player_scene stores at offset
// 0x88, so a test that checks the object reads a different place in memory.
constexpr uint32_t P = 0x8033B170;
// Passed to call() where the tested function is expected to change fields at P. The ledge cases
// that answer 0 leave it out, which ties the argument to the memory a call may write; a newly
// written field outside the 0xC8 bytes needs a range of its own, as the {player, 0x40} entries
// show.
constexpr Range player_state{P, 0xC8};
constexpr uint32_t floor_surface = 0x80302000;
constexpr uint32_t wall_surface = 0x80302100;
constexpr uint32_t ceiling_surface = 0x80302200;
// A second floor address, different from the one player_scene stores. In the case that falls off a
// ledge it lets the test tell a kept floor from a newly stored one.
constexpr uint32_t lower_floor = 0x80302300;
constexpr uint32_t N = 0x80303000;

// Gives the 32-bit register image of a signed halfword: the value is cut to 16 bits and then
// sign-extended. So 0x12 stays 0x12, while -1 becomes 0xFFFFFFFF, not 0x0000FFFF. Comparing with
// the plain halfword would fail for negative values.
uint32_t s16_word(int32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }

void put_vec(Harness& h, uint32_t at, float x, float y, float z) {
    h.rdram.write_f32(at, x);
    h.rdram.write_f32(at + 4, y);
    h.rdram.write_f32(at + 8, z);
}

// The queries of one step: walls (v0 per call), floor, ceiling and water level.
struct Queries {
    // One entry is used up per wall query, in call order, and an empty queue answers 0, meaning no
    // wall. The ground and air steps ask for their two heights in opposite order, so the same list
    // means different walls in the two tests.
    std::deque<uint32_t> walls;
    uint32_t floor = floor_surface;
    // The defaults keep each query out of the way: the ceiling is far above the points used here
    // and the water far below them. A test then changes just the value it is about.
    float floor_y = 0.0f, ceiling_y = 1000.0f, water = -11000.0f;
    // The callbacks hold this and read the fields when they are called. Fields may therefore be
    // set after construction, but the object has to stay where it was built for as long as its
    // fakes are in use.
    Fake<fn::func_80251A48> wall{[this](uint8_t*, velkor_context* c) {
        set_gpr(c, reg::v0, walls.empty() ? 0 : walls.front());
        if (!walls.empty()) walls.pop_front();
    }};
    // The floor comes back in two ways: its address is stored through the pointer in a3 and its
    // height is returned in f0. The pointer sits in a3 because x and y travel in f12 and f14 and z
    // takes a2, as the ledge test checks.
    Fake<fn::func_80381900> floor_query{[this](uint8_t* rdram, velkor_context* c) {
        sw(rdram, gpr(c, reg::a3), floor);
        set_f32(c, 0, floor_y);
    }};
    // Same two-way answer as the floor query, but here the pointer is in a2, since a0 holds the
    // point and a1 the height to search from.
    Fake<fn::func_80251AFC> ceiling_query{[this](uint8_t* rdram, velkor_context* c) {
        sw(rdram, gpr(c, reg::a2), ceiling_surface);
        set_f32(c, 0, ceiling_y);
    }};
    Fake<fn::func_80381BA0> water_query{[this](uint8_t*, velkor_context* c) { set_f32(c, 0, water); }};
};

struct ObjectCopy {
    Fake<fn::func_80378800> copy{[](uint8_t* rdram, velkor_context* c) {
        for (uint32_t i = 0; i < 12; i += 4) sw(rdram, gpr(c, reg::a0) + i, lw(rdram, gpr(c, reg::a1) + i));
    }};
    Fake<fn::func_8037897C> angles{[](uint8_t* rdram, velkor_context* c) {
        sh(rdram, gpr(c, reg::a0), static_cast<uint16_t>(gpr(c, reg::a1)));
        sh(rdram, gpr(c, reg::a0) + 2, static_cast<uint16_t>(gpr(c, reg::a2)));
        sh(rdram, gpr(c, reg::a0) + 4, static_cast<uint16_t>(gpr(c, reg::a3)));
    }};
};

// Common start: the player at (10, 100, 20), standing on floor_surface. The stored floor height of
// 77 matches no height that the queries return, so a test can see whether offset 0x70 was
// rewritten even when the floor address stays the same.
void player_scene(Harness& h) {
    h.rdram.write_words(P + 0x88, {player});
    put_vec(h, P + 0x3C, 10.0f, 100.0f, 20.0f);
    h.rdram.write_words(P + 0x68, {floor_surface});
    h.rdram.write_f32(P + 0x70, 77.0f);
}

} // namespace

// The push is read back from the velocity. Both components start non-zero, at 1 and 2, so the test
// also shows that the push is added and does not replace them. For walking against it, the push is
// -5 * 0.75 = -3.75, giving x = 1 - 3.75 * 0.5 = -0.875 and z = 2 - 3.75 * 0.25 = 1.0625.
TEST(Group14_116, ConveyorFloor) {
    struct Case {
        const char* name;
        int16_t kind;
        uint32_t action;
        float speed;
        // With action 0x400 and speed 10, the facing alone turns the result round: 0x5000 is
        // 0x4000 away from the floor angle and gives -5 * 0.75, while 0x2000 is 0x1000 away and
        // gives +5 * 0.25. With speed 0 the base is 8 instead of 5.
        int16_t facing;
        uint32_t frame;
        float want_push; // along the floor angle (sin 0.5, cos 0.25 planted)
        uint32_t want;
    };
    // The floor angle is 0x10 << 8 = 0x1000; cos(facing - angle) planted 0.75 at 0x5000 - 0x1000.
    const Case cases[] = {
        {"other floor", 43, 0, 0.0f, 0, 0, 0.0f, 0},
        {"standing on it", 44, 0, 0.0f, 0, 6, 2.0f + 1.5f, 1},
        {"walking against it", 44, 0x400, 10.0f, 0x5000, 0, -5.0f * 0.75f, 1},
        {"not moving forward", 44, 0x400, 0.0f, 0x5000, 0, -8.0f * 0.75f, 1},
        {"facing along it: the push turns", 44, 0x400, 10.0f, 0x2000, 0, 5.0f * 0.25f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        player_scene(h);
        // The first halfword of a surface is its kind and the second holds the angle, in units of
        // 0x100. Kind 43 next to kind 44 shows that the neighbouring kind gives no push and
        // answers 0.
        put_s16_rows<2>(h, floor_surface, {{c.kind, 0x10}});
        h.rdram.write_words(P + 0x0C, {c.action});
        h.rdram.write_f32(P + 0x54, c.speed);
        put_s16(h, P + 0x2E, c.facing);
        h.rdram.write_words(0x8032D5D4, {c.frame});
        h.rdram.write_f32(0x803366AC, 1.5f);
        plant_sine(h, 0x1000, 0.5f);
        // The table has one float per 16 angle units, hence the shift by 4 and the factor 4:
        // 0x1000 lands at byte offset 0x400 and 0x4000 at 0x1000. The first entry serves twice, as
        // the cosine of the floor angle and as the cosine of 0x2000 - 0x1000 in the last case.
        h.rdram.plant_table<float>(0x80387000 + 4 * (0x1000 >> 4), {0.25f});
        h.rdram.plant_table<float>(0x80387000 + 4 * (0x4000 >> 4), {0.75f});
        h.rdram.write_f32(P + 0x48, 1.0f);
        h.rdram.write_f32(P + 0x50, 2.0f);
        h.args({P}).sets({reg::v0}).call(func_8025580C, {player_state});
        EXPECT_EQ(h.v0(), c.want);
        EXPECT_EQ(h.rdram.f32(P + 0x48), 1.0f + c.want_push * 0.5f);
        EXPECT_EQ(h.rdram.f32(P + 0x50), 2.0f + c.want_push * 0.25f);
    }
}

// One quarter of a ground frame: the step takes a wanted point and either accepts or refuses it.
// The answers seen here are 0 for leaving the ground, 1 for a normal step, 2 for a refused one and
// 3 for a step taken along a wall.
TEST(Group14_116, GroundQuarterStep) {
    struct Case {
        const char* name;
        // The first entry answers the query at height 30, the second the one at height 60. A wall
        // met by the first query alone still answers 1; it takes the second one to turn the answer
        // into 3.
        std::deque<uint32_t> walls;
        uint32_t floor;
        // The rows sit on both sides of the limits, measured from the point's height of 100. A
        // floor at 200 is exactly 100 up and is climbed, 200.5 is refused. A floor at 40 is
        // followed down, while -0.5, which is 100.5 below, means a fall. Between floor and ceiling
        // 160 is enough: 260 - 100 passes and 259.5 - 100 does not.
        float floor_y, ceiling_y, water;
        uint32_t want;
        bool moves;
        float want_y;
    };
    // The point (50, 100, 60).
    const Case cases[] = {
        {"free on flat ground", {0, 0}, floor_surface, 100.0f, 1000.0f, -11000.0f, 1, true, 100.0f},
        {"walks down a slope", {0, 0}, floor_surface, 40.0f, 1000.0f, -11000.0f, 1, true, 40.0f},
        {"walks up a step", {0, 0}, floor_surface, 200.0f, 1000.0f, -11000.0f, 1, true, 200.0f},
        {"too high a step", {0, 0}, floor_surface, 200.5f, 1000.0f, -11000.0f, 2, false, 100.0f},
        {"falls off a ledge", {0, 0}, lower_floor, -0.5f, 1000.0f, -11000.0f, 0, true, 100.0f},
        {"no floor", {0, 0}, 0, 100.0f, 1000.0f, -11000.0f, 2, false, 100.0f},
        {"low ceiling", {0, 0}, floor_surface, 100.0f, 259.5f, -11000.0f, 2, false, 100.0f},
        {"ceiling just high enough", {0, 0}, floor_surface, 100.0f, 260.0f, -11000.0f, 1, true, 100.0f},
        {"walks on under shallow water", {0, 0}, floor_surface, 100.0f, 1000.0f, 100.5f, 1, true, 100.0f},
        {"along a wall", {0, wall_surface}, floor_surface, 100.0f, 1000.0f, -11000.0f, 3, true, 100.0f},
        {"a low wall only", {wall_surface, 0}, floor_surface, 100.0f, 1000.0f, -11000.0f, 1, true, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Queries q;
        q.walls = c.walls;
        q.floor = c.floor;
        q.floor_y = c.floor_y;
        q.ceiling_y = c.ceiling_y;
        q.water = c.water;
        Harness h;
        player_scene(h);
        put_vec(h, N, 50.0f, 100.0f, 60.0f);
        // The point at N is in the writable ranges as well, since the step works on the caller's
        // point: the wall queries receive this very address.
        h.args({P, N, 0}).sets({reg::v0}).call(func_80255B04, {player_state, {N, 12}});
        EXPECT_EQ(h.v0(), c.want);
        // Both wall queries run in every row, also in those refused for a missing floor or a low
        // ceiling. ASSERT rather than EXPECT stops the test here if a call is missing, because the
        // lines below index into the list.
        ASSERT_EQ(q.wall.calls().size(), 2u);
        EXPECT_EQ(q.wall.calls()[0].a[0], N);
        // Floats passed in integer registers arrive as raw bits, so the expected height and radius
        // are converted to bits before comparing. The low query uses height 30 and radius 24, the
        // higher one 60 and 50.
        EXPECT_EQ(q.wall.calls()[0].a[1], f32_to_bits(30.0f));
        EXPECT_EQ(q.wall.calls()[0].a[2], f32_to_bits(24.0f));
        EXPECT_EQ(q.wall.calls()[1].a[1], f32_to_bits(60.0f));
        EXPECT_EQ(q.wall.calls()[1].a[2], f32_to_bits(50.0f));
        ASSERT_EQ(q.ceiling_query.calls().size(), 1u);
        // The ceiling is searched from the floor height that was found, not from the point's own
        // height. On the slope this means from 40, although the point is at 100. The query is made
        // even when no floor was found.
        EXPECT_EQ(q.ceiling_query.calls()[0].a[1], f32_to_bits(c.floor_y));
        // A refused step leaves x at the starting 10. When he falls off a ledge he does move, but
        // keeps the point's height of 100 instead of dropping to the floor found at -0.5.
        EXPECT_EQ(h.rdram.f32(P + 0x3C), c.moves ? 50.0f : 10.0f);
        EXPECT_EQ(h.rdram.f32(P + 0x40), c.want_y);
        // Only a step that stays on the ground stands on the floor found; one that leaves it keeps
        // the floor he stood on, for the next frame's surroundings step to replace.
        const bool stands = c.moves && c.want != 0;
        EXPECT_EQ(h.rdram.word(P + 0x68), stands ? c.floor : floor_surface);
        // In the accepted rows the floor address equals the one set at the start, so the height,
        // replacing 77, is what proves that the floor was stored.
        EXPECT_EQ(h.rdram.f32(P + 0x70), stands ? c.floor_y : 77.0f);
        if (c.want == 3) {
            EXPECT_EQ(h.rdram.word(P + 0x60), wall_surface);
        }
    }
}

// Checks the loop around the quarter step, with the step itself replaced by a list of answers.
// Answers 0 and 2 end the loop at once, 1 and 3 let it go on. The last answer decides the result,
// and a final 3 is reported as 2: {3, 3, 1, 3} gives 2, but {3, 1, 1, 1} gives 1.
TEST(Group14_116, GroundMotionInQuarterSteps) {
    struct Case {
        // One answer per expected step. The fake takes the front of the queue without testing for
        // empty, so a list has to cover each step that the loop makes.
        std::vector<uint32_t> results;
        size_t want_steps;
        uint32_t want;
    };
    const Case cases[] = {{{1, 1, 1, 1}, 4, 1}, {{1, 0}, 2, 0}, {{2}, 1, 2}, {{3, 3, 1, 3}, 4, 2}, {{3, 1, 1, 1}, 4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want_steps);
        std::deque<uint32_t> results(c.results.begin(), c.results.end());
        std::vector<std::array<float, 3>> points;
        Fake<fn::func_80255B04> step{[&](uint8_t* rdram, velkor_context* ctx) {
            EXPECT_EQ(gpr(ctx, reg::a0), P);
            const uint32_t n = gpr(ctx, reg::a1);
            points.push_back({lwc1(rdram, n), lwc1(rdram, n + 4), lwc1(rdram, n + 8)});
            // Each point is computed from where the previous step left the player, so the fake has
            // to move him. Without these two stores the second point would be 11 again instead of
            // 12.
            swc1(rdram, P + 0x3C, lwc1(rdram, n)); // moves the player there
            swc1(rdram, P + 0x44, lwc1(rdram, n + 8));
            // Overwrites the argument register, as a real callee may. The caller must reload P
            // from a saved register before its next step, and the check at the top of this fake
            // catches it if it does not.
            set_gpr(ctx, reg::a0, n); // its own queries are handed the point
            set_gpr(ctx, reg::v0, results.front());
            results.pop_front();
        }};
        // The value returned here has to turn up in the word at offset 0x14. It is compared as a
        // word because it comes back in the integer register v0.
        Fake<fn::func_802518A8> after{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x3F800000); }};
        ObjectCopy copy;
        Harness h;
        player_scene(h);
        put_vec(h, P + 0x48, 8.0f, 5.0f, -16.0f);
        // The floor's factor at 0x20 scales the ground velocity before it is split into four: x
        // moves 8 * 0.5 / 4 = 1 per step and z moves -16 * 0.5 / 4 = -2. The vertical velocity of
        // 5 has no part in it, so y stays at 100 in every point.
        h.rdram.write_f32(floor_surface + 0x20, 0.5f);
        put_s16(h, P + 0x2E, 0x1234);
        h.args({P}).sets({reg::v0}).call(func_80255D88, {player_state, {player, 0x40}});
        EXPECT_EQ(h.v0(), c.want);
        ASSERT_EQ(points.size(), c.want_steps);
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_EQ(points[i][0], 10.0f + 1.0f * static_cast<float>(i + 1));
            EXPECT_EQ(points[i][1], 100.0f);
            EXPECT_EQ(points[i][2], 20.0f - 2.0f * static_cast<float>(i + 1));
        }
        EXPECT_EQ(h.rdram.word(P + 0x14), 0x3F800000u);
        EXPECT_EQ(h.rdram.f32(player + 0x20), h.rdram.f32(P + 0x3C));
        EXPECT_EQ(h.rdram.half(player + 0x1A), 0u);
        EXPECT_EQ(h.rdram.half(player + 0x1C), 0x1234u);
        // The angles are the last call in the log, so the object is updated after the steps are
        // finished, whichever answer ended them.
        EXPECT_EQ(call_log().back().callee, fn::func_8037897C);
    }
}

// The ledge of the wall an air step met (P+0x60): probed 60 into the wall from the pushed point a2
// (along the wall's normal) from 160 above it, a floor there 100 to 160 above the point is a ledge:
// Pelbo stands on it at the probe point, facing the wall with no pitch. Anything else writes nothing.
TEST(Group14_116, LedgeTest) {
    struct Case {
        const char* name;
        uint32_t wall, floor;
        float floor_y;
        uint32_t want;
    };
    // The pushed point (7, 50, 8), the wall's normal (0.6, 0, -0.8): the probe at (-29, 210, 56).
    const Case cases[] = {
        {"a ledge 100 above", wall_surface, floor_surface, 150.0f, 1},
        {"a ledge 160 above", wall_surface, floor_surface, 210.0f, 1},
        {"too low", wall_surface, floor_surface, 149.5f, 0},
        {"too high", wall_surface, floor_surface, 210.5f, 0},
        {"no floor there", wall_surface, 0, 180.0f, 0},
        {"no wall", 0, floor_surface, 180.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Queries q;
        q.floor = c.floor;
        q.floor_y = c.floor_y;
        Fake<fn::func_8037A9A8> angle{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x1234); }};
        Harness h;
        player_scene(h);
        // Pitch and yaw start at values other than the expected ones. The zero pitch and the new
        // yaw checked at the end can then only come from the call.
        put_s16(h, P + 0x2C, 0x0400);
        put_s16(h, P + 0x2E, 0x7000);
        h.rdram.write_words(P + 0x60, {c.wall});
        h.rdram.write_f32(wall_surface + 0x1C, 0.6f);
        h.rdram.write_f32(wall_surface + 0x24, -0.8f);
        // The first point differs from the second in all three coordinates, which shows that the
        // second is the base of the probe. Measured from this one, x would come out 2 lower and
        // the heights would be off by 10.
        put_vec(h, N, 5.0f, 40.0f, 6.0f);
        put_vec(h, N + 12, 7.0f, 50.0f, 8.0f);
        // Without a ledge the call gets no writable range, which is how the rule that nothing is
        // written is put to the test.
        if (c.want == 1) {
            h.args({P, N, N + 12}).sets({reg::v0}).call(func_80255EC4, {player_state});
        } else {
            h.args({P, N, N + 12}).sets({reg::v0}).call(func_80255EC4);
        }
        EXPECT_EQ(h.v0(), c.want);
        // Without a wall there is no normal to probe along, so the function has to answer before
        // it makes a floor query. The row without a wall has a floor at a fitting height, so its 0
        // comes from the missing wall.
        ASSERT_EQ(q.floor_query.calls().size(), c.wall != 0 ? 1u : 0u);
        if (c.wall != 0) {
            EXPECT_EQ(q.floor_query.calls()[0].f12, 7.0f - 60.0f * 0.6f);
            EXPECT_EQ(q.floor_query.calls()[0].f14, 50.0f + 160.0f);
            EXPECT_EQ(q.floor_query.calls()[0].a[2], f32_to_bits(8.0f + 60.0f * 0.8f));
        }
        if (c.want == 1) {
            ASSERT_EQ(angle.calls().size(), 1u);
            // The normal's z goes in first and its x second. The angle that comes back points away
            // from the wall, so half a turn is taken off to face it: 0x1234 - 0x8000 wraps to
            // 0x9234 in 16 bits.
            EXPECT_EQ(angle.calls()[0].f12, -0.8f);
            EXPECT_EQ(angle.calls()[0].f14, 0.6f);
            EXPECT_EQ(h.rdram.f32(P + 0x3C), 7.0f - 60.0f * 0.6f);
            EXPECT_EQ(h.rdram.f32(P + 0x40), c.floor_y);
            EXPECT_EQ(h.rdram.f32(P + 0x44), 8.0f + 60.0f * 0.8f);
            EXPECT_EQ(h.rdram.word(P + 0x68), floor_surface);
            EXPECT_EQ(h.rdram.f32(P + 0x70), c.floor_y);
            EXPECT_EQ(h.rdram.half(P + 0x2E), uint16_t(0x1234 - 0x8000));
            EXPECT_EQ(h.rdram.half(P + 0x2C), 0u);
        }
    }
}

// Bit 1 of the step kind lets a wall's ledge be taken (3), bit 2 lets a rising step hang from a
// ceiling of kind 5 (4): the callers that pass 1 act on 3, the jumps pass 3 and their air step's 4
// starts the hang. A wall of the burning kind 1 that gives no ledge answers 6, the bounce off it.
TEST(Group14_116, AirQuarterStep) {
    struct Case {
        const char* name;
        // Here the first entry belongs to the query at height 150 and the second to the one at 30.
        // Unlike on the ground, a hit in either place counts as a wall.
        std::deque<uint32_t> walls;
        uint32_t kind, ledge;
        uint32_t floor;
        // The player lands when the floor is at or above the point: 100 and 100.5 land, and the
        // latter lifts him to the floor. The ceiling at 259.5 lies less than 160 above the point
        // at 100, so it stops him, and the sign of vy then decides what happens to his velocity.
        float floor_y, ceiling_y, water, vy;
        int16_t ceiling_kind;
        uint32_t want;
        // A ceiling or a missing floor leaves x at 10, the old position. A ceiling also takes away
        // a rising velocity, 5 becoming 0, but leaves a falling one of -5 alone, so bumping into
        // it cannot slow a fall.
        float want_x, want_y, want_vy;
        // Rows that leave this out get kind 0, an ordinary wall. It is the last member so that
        // those rows can simply end early; a field added after it would need a default too.
        int16_t wall_kind = 0;
    };
    // The point (50, 100, 60); the player at (10, 100, 20).
    const Case cases[] = {
        {"in the air", {0, 0}, 0, 0, floor_surface, 0.0f, 1000.0f, -11000.0f, 5.0f, 0, 0, 50.0f, 100.0f, 5.0f},
        {"lands", {0, 0}, 0, 0, floor_surface, 100.0f, 1000.0f, -11000.0f, -5.0f, 0, 1, 50.0f, 100.0f, -5.0f},
        {"lands below the point", {0, 0}, 0, 0, floor_surface, 100.5f, 1000.0f, -11000.0f, -5.0f, 0, 1, 50.0f, 100.5f, -5.0f},
        {"lands under the water too", {0, 0}, 0, 0, floor_surface, 100.5f, 1000.0f, 101.0f, -5.0f, 0, 1, 50.0f, 100.5f, -5.0f},
        {"head against the ceiling", {0, 0}, 0, 0, floor_surface, 0.0f, 259.5f, -11000.0f, 5.0f, 0, 0, 10.0f, 100.0f, 0.0f},
        {"ceiling while falling", {0, 0}, 0, 0, floor_surface, 0.0f, 259.5f, -11000.0f, -5.0f, 0, 0, 10.0f, 100.0f, -5.0f},
        {"rising into a hanging ceiling", {0, 0}, 2, 0, floor_surface, 0.0f, 259.5f, -11000.0f, 5.0f, 5, 4, 10.0f, 100.0f, 0.0f},
        {"the jumps' kind hangs too", {0, 0}, 3, 0, floor_surface, 0.0f, 259.5f, -11000.0f, 5.0f, 5, 4, 10.0f, 100.0f, 0.0f},
        {"a ceiling of kind 0 only stops", {0, 0}, 2, 0, floor_surface, 0.0f, 259.5f, -11000.0f, 5.0f, 0, 0, 10.0f, 100.0f, 0.0f},
        {"falling under a hanging ceiling", {0, 0}, 2, 0, floor_surface, 0.0f, 259.5f, -11000.0f, -5.0f, 5, 0, 10.0f, 100.0f, -5.0f},
        {"kind 1 does not hang", {0, 0}, 1, 0, floor_surface, 0.0f, 259.5f, -11000.0f, 5.0f, 5, 0, 10.0f, 100.0f, 0.0f},
        {"a wall", {wall_surface, 0}, 0, 0, floor_surface, 0.0f, 1000.0f, -11000.0f, 5.0f, 0, 2, 50.0f, 100.0f, 5.0f},
        {"a ledge", {0, wall_surface}, 1, 1, floor_surface, 0.0f, 1000.0f, -11000.0f, 5.0f, 0, 3, 10.0f, 100.0f, 5.0f},
        {"no ledge there", {0, wall_surface}, 1, 0, floor_surface, 0.0f, 1000.0f, -11000.0f, 5.0f, 0, 2, 50.0f, 100.0f, 5.0f},
        {"kind 2 takes no ledge", {0, wall_surface}, 2, 1, floor_surface, 0.0f, 1000.0f, -11000.0f, 5.0f, 0, 2, 50.0f, 100.0f, 5.0f},
        {"no floor", {0, 0}, 0, 0, 0, 0.0f, 1000.0f, -11000.0f, 5.0f, 0, 2, 10.0f, 100.0f, 5.0f},
        {"a burning wall", {wall_surface, 0}, 0, 0, floor_surface, 0.0f, 1000.0f, -11000.0f, 5.0f, 0, 6, 50.0f, 100.0f, 5.0f, 1},
        {"a burning wall low down", {0, wall_surface}, 1, 0, floor_surface, 0.0f, 1000.0f, -11000.0f, 5.0f, 0, 6, 50.0f, 100.0f, 5.0f, 1},
        {"a burning wall's ledge", {0, wall_surface}, 1, 1, floor_surface, 0.0f, 1000.0f, -11000.0f, 5.0f, 0, 3, 10.0f, 100.0f, 5.0f, 1},
        {"a wall of kind 2", {wall_surface, 0}, 0, 0, floor_surface, 0.0f, 1000.0f, -11000.0f, 5.0f, 0, 2, 50.0f, 100.0f, 5.0f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Queries q;
        q.walls = c.walls;
        q.floor = c.floor;
        q.floor_y = c.floor_y;
        q.ceiling_y = c.ceiling_y;
        q.water = c.water;
        Fake<fn::func_80255EC4> ledge{[&c](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.ledge); }};
        Harness h;
        player_scene(h);
        put_s16(h, ceiling_surface, c.ceiling_kind);
        put_s16(h, wall_surface, c.wall_kind);
        h.rdram.write_f32(P + 0x4C, c.vy);
        // A leftover value from an earlier step. It must be gone in every row: either cleared to 0
        // or replaced by the wall met in this one.
        h.rdram.write_words(P + 0x60, {0x777});
        put_vec(h, N, 50.0f, 100.0f, 60.0f);
        h.args({P, N, c.kind}).sets({reg::v0}).call(func_802560AC, {player_state, {N, 12}});
        EXPECT_EQ(h.v0(), c.want);
        ASSERT_EQ(q.wall.calls().size(), 2u);
        EXPECT_EQ(q.wall.calls()[0].a[1], f32_to_bits(150.0f));
        EXPECT_EQ(q.wall.calls()[0].a[2], f32_to_bits(50.0f));
        EXPECT_EQ(q.wall.calls()[1].a[1], f32_to_bits(30.0f));
        EXPECT_EQ(q.wall.calls()[1].a[2], f32_to_bits(50.0f));
        EXPECT_EQ(h.rdram.f32(P + 0x3C), c.want_x);
        EXPECT_EQ(h.rdram.f32(P + 0x40), c.want_y);
        EXPECT_EQ(h.rdram.f32(P + 0x4C), c.want_vy);
        // The empty test comes first because the two index operations need two entries. Joining
        // them with | is enough, as only the question whether either is non-zero matters.
        const bool walled = !c.walls.empty() && (c.walls[0] | c.walls[1]) != 0;
        // The answer 2 alone does not prove a wall, since a missing floor gives 2 as well. In that
        // row the wall field has to be 0, hence the extra test of walled.
        EXPECT_EQ(h.rdram.word(P + 0x60), walled && (c.want == 2 || c.want == 3 || c.want == 6) ? wall_surface : 0u);
        const bool tests_ledge = walled && (c.kind & 1) != 0;
        // The ledge test is called for a wall met with bit value 1 set in the kind, and not
        // otherwise. The row with kind 2 has a ledge waiting in the fake, so an unwanted call
        // would show up in the answer too.
        ASSERT_EQ(ledge.calls().size(), tests_ledge ? 1u : 0u);
        if (tests_ledge) {
            EXPECT_EQ(ledge.calls()[0].a[0], P);
            EXPECT_EQ(ledge.calls()[0].a[2], N);
            EXPECT_EQ(lwc1(h.rdram.data(), ledge.calls()[0].a[1]), 50.0f); // the unpushed point
        }
    }
}

// Like the ground loop, but with other rules for going on. Answers 1, 3, 4 and 6 end the loop,
// while 0, 2 and 5 let all four steps run. A non-zero answer is remembered past later zeros, so
// {2, 0, 0, 0} gives 2, and a newer non-zero one replaces it, so {2, 2, 6} gives 6.
TEST(Group14_116, AirMotionInQuarterSteps) {
    struct Case {
        std::vector<uint32_t> results;
        uint32_t action;
        float vy;
        size_t want_steps;
        uint32_t want;
        // Two effects that follow the steps. Gravity is left out for action 0x10880899. The height
        // at offset 0xBC follows the player as long as vy is not negative, so it keeps the highest
        // point for the fall; the row with vy 0 shows that zero still counts as rising.
        bool gravity, keeps_height;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, 0x0100088C, 8.0f, 4, 0, true, true},
        {{0, 1}, 0x0100088C, -8.0f, 2, 1, true, false},
        {{2, 0, 0, 0}, 0x0100088C, 8.0f, 4, 2, true, true},
        {{2, 2, 6}, 0x0100088C, 8.0f, 3, 6, true, true},
        {{3}, 0x0100088C, 8.0f, 1, 3, true, true},
        {{4}, 0x10880899, 8.0f, 1, 4, false, true},
        {{5, 0, 0, 0}, 0x0100088C, 0.0f, 4, 5, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want_steps);
        std::deque<uint32_t> results(c.results.begin(), c.results.end());
        std::vector<float> ys;
        std::vector<std::array<float, 2>> xzs;
        Fake<fn::func_802560AC> step{[&](uint8_t* rdram, velkor_context* ctx) {
            EXPECT_EQ(gpr(ctx, reg::a2), 0x77u);
            ys.push_back(lwc1(rdram, gpr(ctx, reg::a1) + 4));
            xzs.push_back({lwc1(rdram, gpr(ctx, reg::a1)), lwc1(rdram, gpr(ctx, reg::a1) + 8)});
            // Just the height is carried over to the next step. With vy at 8 the points therefore
            // climb 102, 104, 106, 108, while x and z start from 10 and 20 each time.
            swc1(rdram, P + 0x40, lwc1(rdram, gpr(ctx, reg::a1) + 4));
            set_gpr(ctx, reg::v0, results.front());
            results.pop_front();
        }};
        Fake<fn::func_802518A8> after;
        Fake<fn::func_8025661C> gravity;
        Fake<fn::func_802569F8> rising;
        ObjectCopy copy;
        Harness h;
        player_scene(h);
        h.rdram.write_words(P + 0x0C, {c.action});
        put_vec(h, P + 0x48, 4.0f, c.vy, -8.0f);
        h.rdram.write_f32(P + 0xBC, -1.0f);
        h.rdram.write_words(P + 0x60, {9});
        h.args({P, 0x77}).sets({reg::v0}).call(func_80256B24, {player_state, {player, 0x40}});
        EXPECT_EQ(h.v0(), c.want);
        ASSERT_EQ(ys.size(), c.want_steps);
        EXPECT_EQ(ys[0], 100.0f + c.vy / 4.0f);
        // The step moves x and z, not y, so every point is a quarter of the velocity from (10, 20).
        for (const auto& xz : xzs) {
            EXPECT_EQ(xz[0], 10.0f + 1.0f);
            EXPECT_EQ(xz[1], 20.0f - 2.0f);
        }
        EXPECT_EQ(h.rdram.word(P + 0x60), 0u);
        // Compared with the height after the last step, not with the one at the start. In the
        // falling row the old -1 has to survive.
        EXPECT_EQ(h.rdram.f32(P + 0xBC), c.keeps_height ? h.rdram.f32(P + 0x40) : -1.0f);
        ASSERT_EQ(gravity.calls().size(), c.gravity ? 1u : 0u);
        if (c.gravity) {
            EXPECT_EQ(gravity.calls()[0].a[0], P);
        }
        ASSERT_EQ(rising.calls().size(), 1u);
        EXPECT_EQ(rising.calls()[0].a[0], P) << "the rising floor is applied to the player";
        EXPECT_EQ(after.calls().size(), 1u);
        EXPECT_EQ(call_log().back().callee, fn::func_8037897C);
    }
}

TEST(Group14_116, GravityAndVelocity) {
    struct Case {
        // Rates up to 1024 leave gravity at its full 4 per frame with a floor of -75; above that
        // both are scaled by 1024 / rate. At 2048 the pull is 2 and the limit -37.5, so -37 ends
        // at -37.5 and not at -39. Rate 0 belongs to the unscaled side and is not divided by.
        int16_t rate;
        float vy, want;
    };
    for (const Case& c : {Case{0, 10.0f, 6.0f}, Case{1024, -73.0f, -75.0f}, Case{2048, 0.0f, -2.0f}, Case{2048, -37.0f, -37.5f},
                          Case{1025, 0.0f, -4.0f * (1024.0f / 1025.0f)}}) {
        SCOPED_TRACE(::testing::Message() << c.rate << " " << c.vy);
        Harness h;
        put_s16(h, P + 0x34, c.rate);
        h.rdram.write_f32(P + 0x4C, c.vy);
        h.args({P}).call(func_802564E0, {player_state});
        EXPECT_EQ(h.rdram.f32(P + 0x4C), c.want);
    }
    // The first row meets every condition and each later row breaks one: the 0x100 flag missing,
    // action bit 0x1000 or 0x20000 set, input 0x80 held, vy not above 20, or an action without the
    // 0x02000000 bit. Exactly 20 is not enough.
    struct Flag {
        uint32_t flags, action;
        uint16_t input;
        float vy;
        uint32_t want;
    };
    for (const Flag& c : {Flag{0x100, 0x02000000, 0, 20.5f, 1}, Flag{0x0, 0x02000000, 0, 20.5f, 0}, Flag{0x100, 0x02001000, 0, 20.5f, 0},
                          Flag{0x100, 0x02020000, 0, 20.5f, 0}, Flag{0x100, 0x02000000, 0x80, 20.5f, 0},
                          Flag{0x100, 0x02000000, 0, 20.0f, 0}, Flag{0x100, 0x01000000, 0, 20.5f, 0},
                          Flag{0x100, 0x01000001, 0, 20.5f, 0}}) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.flags << " " << c.action << " " << c.input << " " << c.vy);
        Harness h;
        // Three words in a row from offset 4: the flags, a zero at 8 and the action at 0x0C.
        h.rdram.write_words(P + 0x04, {c.flags, 0, c.action});
        put_s16(h, P + 0x02, static_cast<int16_t>(c.input));
        h.rdram.write_f32(P + 0x4C, c.vy);
        // No writable range is given: the function just answers a question about the state.
        h.args({P}).sets({reg::v0}).call(func_80256584);
        EXPECT_EQ(h.v0(), c.want);
    }
    Harness h;
    h.rdram.write_f32(P + 0x54, 10.0f);
    put_s16(h, P + 0x2E, 0x2000);
    h.rdram.write_f32(P + 0x4C, 3.0f);
    plant_sine(h, 0x2000, 0.25f);
    // The cosine of 0x2000 is read as the sine a quarter turn further on, at 0x2000 + 0x4000 =
    // 0x6000. With speed 10 this gives x = 2.5 and z = 7.5, each stored twice, and the old
    // vertical velocity of 3 is cleared.
    plant_sine(h, 0x6000, 0.75f);
    h.args({P}).call(func_80256D8C, {player_state});
    EXPECT_EQ(h.rdram.f32(P + 0x48), 2.5f);
    EXPECT_EQ(h.rdram.f32(P + 0x58), 2.5f);
    EXPECT_EQ(h.rdram.f32(P + 0x4C), 0.0f);
    EXPECT_EQ(h.rdram.f32(P + 0x50), 7.5f);
    EXPECT_EQ(h.rdram.f32(P + 0x5C), 7.5f);
}

TEST(Group14_116, CreditsText) {
    constexpr uint32_t record = 0x80304000, lines = 0x80304100;
    struct Case {
        // Two bits choose the corner. With 0x10 the lines start at x 20, without it they end at x
        // 300; with 0x20 the first line is at y 40, otherwise at y 160.
        uint8_t placement;
        int32_t x0, y0;
    };
    for (const Case& c : {Case{0x00, 300, 160}, Case{0x10, 20, 160}, Case{0x20, 300, 40}, Case{0x30, 20, 40}}) {
        SCOPED_TRACE(int(c.placement));
        Fake<fn::func_802DA85C> begin;
        // The two widths differ so that right alignment shows for each line: 300 - 40 = 260 for
        // the first and 300 - 12 = 288 for the second. One width used for both would fail.
        Fake<fn::func_80256E00> width{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) == 0x80304200 ? 40 : 12); }};
        Fake<fn::func_802DAA34> draw;
        Fake<fn::func_802DA8E4> end;
        Harness h;
        h.rdram.write_words(0x8032DB40, {record});
        h.rdram.write(record + 2, {c.placement});
        h.rdram.write_words(record + 0x0C, {lines});
        // The list of text addresses ends with a 0 word. Two texts before it have to give exactly
        // two draw calls, 16 apart in y.
        h.rdram.write_words(lines, {0x80304200, 0x80304210, 0});
        h.call(func_80256E88, {{0x8032DB40, 4}});
        EXPECT_EQ(begin.calls().size(), 1u);
        ASSERT_EQ(draw.calls().size(), 2u);
        EXPECT_EQ(static_cast<int32_t>(draw.calls()[0].a[0]), (c.placement & 0x10) ? 20 : 300 - 40);
        EXPECT_EQ(static_cast<int32_t>(draw.calls()[0].a[1]), c.y0);
        EXPECT_EQ(draw.calls()[0].a[2], 0x80304200u);
        EXPECT_EQ(static_cast<int32_t>(draw.calls()[1].a[0]), (c.placement & 0x10) ? 20 : 300 - 12);
        EXPECT_EQ(static_cast<int32_t>(draw.calls()[1].a[1]), c.y0 + 16);
        EXPECT_EQ(end.calls().size(), 1u);
        EXPECT_EQ(call_log().back().callee, fn::func_802DA8E4);
        // The request is used up by drawing it: the record pointer is cleared, so the text has to
        // be set again for every frame in which it should appear.
        EXPECT_EQ(h.rdram.word(0x8032DB40), 0u);
    }
    // Without a record the function returns before it opens the drawing state, so there is nothing
    // to close either.
    Fake<fn::func_802DA85C> begin;
    Harness h;
    h.call(func_80256E88);
    EXPECT_TRUE(begin.calls().empty());
}

TEST(Group14_116, SmallHelpers) {
    // The halfword is cleared when the query answers -1 and left alone for another answer, here 3.
    for (int32_t id : {-1, 3}) {
        Fake<fn::func_802D8C6C> dialog{[id](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, static_cast<uint32_t>(id)); }};
        Harness h;
        put_s16(h, 0x80304000, 9);
        h.args({0x80304000}).call(func_80257270, {{0x80304000, 2}});
        EXPECT_EQ(h.rdram.half(0x80304000), id == -1 ? 0u : 9u);
    }
    // A threshold counts when seen < threshold <= now, and the lowest one crossed picks the
    // answer, 141 plus its index. From 9 to 35 three are crossed and the answer is 141; from 15 to
    // 59 the first is 20, index 1, so 142. From 10 to 10 nothing is new.
    struct Gauge {
        int16_t seen, now;
        uint32_t want;
    };
    // Thresholds 10, 20, 30, 40, 50, 200 (an unsigned byte above 127).
    for (const Gauge& c : {Gauge{5, 10, 141}, Gauge{10, 10, 0}, Gauge{9, 35, 141}, Gauge{15, 59, 142}, Gauge{55, 200, 146}, Gauge{60, 199, 0}, Gauge{30, 5, 0}, Gauge{-5, 5, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.seen << " " << c.now);
        Harness h;
        h.rdram.plant_table<uint8_t>(0x8032DB54, {10, 20, 30, 40, 50, 200});
        put_s16(h, P + 0xB8, c.seen);
        put_s16(h, P + 0xAA, c.now);
        h.args({P}).sets({reg::v0}).call(func_802572B0, {player_state});
        EXPECT_EQ(h.v0(), c.want);
        // The seen count follows the current one in every row, also downwards. That stops a
        // threshold from answering twice, and lets it answer again after the count has dropped
        // below it.
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(P + 0xB8)), c.now);
    }
    Fake<fn::func_8029EDCC> spawn{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, child); }};
    Harness h;
    player_scene(h);
    put_s16(h, P + 0x2E, 0x7000);
    // The last argument is an offset to the facing, not an angle of its own: 0x7000 - 0x1234 =
    // 0x5DCC ends up in the child's word at 0xD4. The spawn call gets the object player as parent,
    // not P, while the position is taken from the player state.
    h.args({P, 200, 0x13001BD4, static_cast<uint32_t>(-0x1234)}).sets({reg::v0}).call(func_80257450, {{child, 0x260}});
    EXPECT_EQ(h.v0(), child);
    ASSERT_EQ(spawn.calls().size(), 1u);
    EXPECT_EQ(spawn.calls()[0].a[0], player);
    EXPECT_EQ(spawn.calls()[0].a[1], 200u);
    EXPECT_EQ(spawn.calls()[0].a[2], 0x13001BD4u);
    EXPECT_EQ(static_cast<int32_t>(h.rdram.word(child + 0xD4)), 0x7000 - 0x1234);
    EXPECT_EQ(h.rdram.f32(child + 0xA0), 10.0f);
    EXPECT_EQ(h.rdram.f32(child + 0xA4), 100.0f);
    EXPECT_EQ(h.rdram.f32(child + 0xA8), 20.0f);
}

namespace {

// Shared fakes for the scripted actions. The three values are read at call time, so a test may set
// them after construction; like Queries, the object must not move while its fakes are in use.
struct ScriptFakes {
    uint32_t action_result = 1;
    int16_t frame = 0;
    uint32_t air = 0;
    Fake<fn::func_80252CF4> set_action{[this](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, action_result); }};
    // The frame goes through s16_word because the caller sees a full register: frame -1 has to
    // arrive as 0xFFFFFFFF to be read as negative.
    Fake<fn::func_802509B8> animate{[this](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, s16_word(frame)); }};
    Fake<fn::func_802559B0> to_object;
    // The transition's v0 is the duration its kind sets (20 here).
    Fake<fn::func_8024A9CC> transition{[](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, 20); }};
    Fake<fn::func_80251120> sound_once;
    Fake<fn::func_80251574> sound;
    Fake<fn::func_802514AC> landing;
    Fake<fn::func_8031EB00> positioned;
    Fake<fn::func_80256B24> air_step{[this](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, air); }};
    Fake<fn::func_80251708> speed;
};

} // namespace

// The argument word holds two halves: the low one counts down and the high one is passed to the
// transition. The transition is asked for on the frame that takes the count from 1 to 0. A count
// that is already 0 stays there, so it is asked for once and the high half is not borrowed from.
TEST(Group14_116, ScriptedWait) {
    struct Case {
        uint32_t argument, want_argument;
        bool transition;
    };
    for (const Case& c : {Case{0, 0, false}, Case{0x00120002, 0x00120001, false}, Case{0x00120001, 0x00120000, true}, Case{0xFFFF0001, 0xFFFF0000, true}}) {
        SCOPED_TRACE(c.argument);
        ScriptFakes fakes;
        Harness h;
        player_scene(h);
        put_s16(h, player + 0x02, 0x0033);
        h.rdram.write_words(P + 0x1C, {c.argument});
        h.args({P}).sets({reg::v0}).call(func_80257A0C, {player_state, {player, 4}});
        // The transition's answer of 20 must not leak out as the action's own result.
        EXPECT_EQ(h.v0(), 0u);
        ASSERT_EQ(fakes.animate.calls().size(), 1u);
        EXPECT_EQ(fakes.animate.calls()[0].a[1], 14u);
        EXPECT_EQ(fakes.to_object.calls().size(), 1u);
        // Bit 0 of the object's halfword is cleared and the other bits are kept: 0x33 becomes
        // 0x32.
        EXPECT_EQ(h.rdram.half(player + 0x02), 0x0032u);
        EXPECT_EQ(h.rdram.word(P + 0x1C), c.want_argument);
        ASSERT_EQ(fakes.transition.calls().size(), c.transition ? 1u : 0u);
        if (c.transition) {
            EXPECT_EQ(fakes.transition.calls()[0].a[0], P);
            // The high half is taken as signed, so 0xFFFF0001 passes -1 as 0xFFFFFFFF and not
            // 65535.
            EXPECT_EQ(fakes.transition.calls()[0].a[1], s16_word(static_cast<int32_t>(c.want_argument) >> 16));
        }
    }
}

TEST(Group14_116, FreeMove) {
    for (uint16_t held : {0x0000, 0x8000}) {
        ScriptFakes fakes;
        ObjectCopy copy;
        constexpr uint32_t pad = 0x80305000;
        Harness h;
        player_scene(h);
        h.rdram.write_words(0x8032D5E4, {pad});
        h.rdram.write_f32(pad + 0x04, 32.0f);
        h.rdram.write_f32(pad + 0x08, -16.0f);
        put_s16(h, pad + 0x10, static_cast<int16_t>(held));
        h.rdram.write_f32(0x803366D0, 64.0f);
        h.args({P}).sets({reg::v0}).call(func_80257EAC, {player_state, {player, 0x40}});
        EXPECT_EQ(h.v0(), 0u);
        // Holding 0x8000 doubles the step from 16 to 32. The stick is divided by the planted 64,
        // giving 32 / 64 = 0.5 for x, and z runs against the stick, so -16 becomes +0.25. Unheld,
        // the player ends at x = 18 and z = 24.
        const float step = held ? 32.0f : 16.0f;
        EXPECT_EQ(h.rdram.f32(P + 0x3C), 10.0f + 0.5f * step);
        EXPECT_EQ(h.rdram.f32(P + 0x44), 20.0f + 0.25f * step);
        EXPECT_EQ(h.rdram.f32(player + 0x20), h.rdram.f32(P + 0x3C));
        ASSERT_EQ(fakes.animate.calls().size(), 1u);
    }
}

// Of the air step's answers only 1 counts as landing here; 2, a wall, is treated like 0 and the
// fall goes on. The sound depends on the timer alone, not on what the air step says.
TEST(Group14_116, ScriptedFall) {
    struct Case {
        uint16_t timer;
        uint32_t air;
        bool cry, lands;
    };
    for (const Case& c : {Case{0, 0, true, false}, Case{3, 0, false, false}, Case{3, 1, false, true}, Case{3, 2, false, false}}) {
        SCOPED_TRACE(::testing::Message() << c.timer << " " << c.air);
        ScriptFakes fakes;
        fakes.air = c.air;
        Harness h;
        player_scene(h);
        put_s16(h, P + 0x1A, static_cast<int16_t>(c.timer));
        h.args({P}).sets({reg::v0}).call(func_802585C0, {player_state});
        EXPECT_EQ(h.v0(), 0u); // also after the action change
        ASSERT_EQ(fakes.positioned.calls().size(), c.cry ? 1u : 0u);
        if (c.cry) {
            EXPECT_EQ(fakes.positioned.calls()[0].a[0], 0x0430C081u);
            EXPECT_EQ(fakes.positioned.calls()[0].a[1], player + 0x54);
        }
        ASSERT_EQ(fakes.air_step.calls().size(), 1u);
        // Step kind 0 has neither the ledge bit nor the hanging bit, so a scripted fall cannot
        // catch on anything.
        EXPECT_EQ(fakes.air_step.calls()[0].a[1], 0u);
        ASSERT_EQ(fakes.landing.calls().size(), c.lands ? 1u : 0u);
        ASSERT_EQ(fakes.set_action.calls().size(), c.lands ? 1u : 0u);
        if (c.lands) {
            EXPECT_EQ(fakes.landing.calls()[0].a[1], 0x04088081u);
            EXPECT_EQ(fakes.set_action.calls()[0].a[1], 0x00001325u);
            EXPECT_EQ(fakes.set_action.calls()[0].a[2], 0u);
        }
        // Still falling: the falling animation 86; a landing leaves the animation to the new action.
        ASSERT_EQ(fakes.animate.calls().size(), c.lands ? 0u : 1u);
        if (!c.lands) {
            EXPECT_EQ(fakes.animate.calls()[0].a[0], P);
            EXPECT_EQ(fakes.animate.calls()[0].a[1], 86u);
        }
    }
}

// The cry belongs to the first frame of the fall: a second frame of the same fall is silent. The landing
// changes the action once, through an action change that does what func_80252CF4 does (action, previous
// action and argument stored, phase and frame counter cleared).
TEST(Group14_116, ScriptedFallCriesOnlyOnItsFirstFrame) {
    ScriptFakes fakes;
    // Registered after the one inside ScriptFakes for the same function, so this one takes the
    // calls and its own list is the one to count.
    Fake<fn::func_80252CF4> set_action{[](uint8_t* rdram, velkor_context* c) {
        const uint32_t p = gpr(c, reg::a0);
        sw(rdram, p + 0x10, lw(rdram, p + 0x0C));
        sw(rdram, p + 0x0C, gpr(c, reg::a1));
        sw(rdram, p + 0x1C, gpr(c, reg::a2));
        sh(rdram, p + 0x18, 0);
        sh(rdram, p + 0x1A, 0);
        set_gpr(c, reg::v0, 1);
    }};
    // One harness for all three frames, because the test is about state carried from one call to
    // the next. The frame counter at 0x1A starts at 0 and the tested function has to advance it
    // itself; with a new harness per frame the cry would come each time.
    Harness h;
    player_scene(h);
    h.rdram.write_words(P + 0x0C, {0x00001904});
    for (int frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE(frame);
        fakes.air = frame == 3 ? 1 : 0; // lands on the third frame
        h.args({P}).sets({reg::v0}).call(func_802585C0, {player_state});
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(fakes.positioned.calls().size(), 1u); // the first frame's
        EXPECT_EQ(set_action.calls().size(), frame == 3 ? 1u : 0u);
    }
    EXPECT_EQ(fakes.positioned.calls()[0].a[0], 0x0430C081u);
    EXPECT_EQ(h.rdram.word(P + 0x0C), 0x00001325u);
    EXPECT_EQ(h.rdram.word(P + 0x10), 0x00001904u);
}

TEST(Group14_116, AnimationToATransition) {
    struct Case {
        int16_t frame;
        bool transition;
    };
    // The transition is asked for on frame 43 and not one frame before. Frame -1 has to come back
    // as -1 and must not pass as a large unsigned number.
    for (const Case& c : {Case{42, false}, Case{43, true}, Case{-1, false}}) {
        SCOPED_TRACE(c.frame);
        ScriptFakes fakes;
        fakes.frame = c.frame;
        Harness h;
        player_scene(h);
        h.rdram.write_words(P + 0x98, {0x80305100});
        // The second range covers the block that the pointer at offset 0x98 leads to, where the
        // byte at 5 is set to 8 whatever the frame is.
        h.args({P, 121, 43}).sets({reg::v0}).call(func_802586CC, {player_state, {0x80305100, 8}});
        EXPECT_EQ(static_cast<int32_t>(h.v0()), c.frame);
        ASSERT_EQ(fakes.animate.calls().size(), 1u);
        EXPECT_EQ(fakes.animate.calls()[0].a[1], 121u);
        ASSERT_EQ(fakes.transition.calls().size(), c.transition ? 1u : 0u);
        if (c.transition) {
            EXPECT_EQ(fakes.transition.calls()[0].a[0], P);
            EXPECT_EQ(fakes.transition.calls()[0].a[1], 18u);
        }
        EXPECT_EQ(h.rdram.byte(0x80305105), 8u);
        EXPECT_EQ(fakes.to_object.calls().size(), 1u);
    }
    // The two users and the gauge-filling step.
    struct User {
        velkor_func_t* func;
        uint32_t animation, frame;
        bool extra_sound;
    };
    // Both keep the action (the step only asks for a transition), so both answer 0 whatever frame the
    // step gives: a non-zero answer makes the dispatcher run them again in the same frame, where the
    // frame stays what it was.
    for (const User& u : {User{func_802587EC, 121, 43, false}, User{func_802588F8, 46, 37, true}}) {
        ScriptFakes fakes;
        // Answers 17, a frame that is neither 0 nor one of the two trigger frames, so a function
        // that simply passed the step's answer on would be caught.
        Fake<fn::func_802586CC> step{[](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, 17); }};
        Harness h;
        player_scene(h);
        h.args({P}).sets({reg::v0}).call(u.func, {player_state});
        EXPECT_EQ(h.v0(), 0u) << "the step of the lost life answered the animation's frame";
        ASSERT_EQ(fakes.sound_once.calls().size(), 1u);
        // The fourth argument is compared with itself, which takes it out of the check; the first
        // three are the ones tested.
        EXPECT_EQ(fakes.sound_once.calls()[0].a, (std::array<uint32_t, 4>{P, 0x2415FF81, 0x10000, fakes.sound_once.calls()[0].a[3]}));
        ASSERT_EQ(step.calls().size(), 1u);
        EXPECT_EQ(step.calls()[0].a[1], u.animation);
        EXPECT_EQ(step.calls()[0].a[2], u.frame);
        ASSERT_EQ(fakes.sound.calls().size(), u.extra_sound ? 1u : 0u);
        if (u.extra_sound) {
            EXPECT_EQ(fakes.sound.calls()[0].a[1], 0x04188081u);
        }
    }
    ScriptFakes fakes;
    Harness h;
    player_scene(h);
    put_s16(h, P + 0xAE, 3);
    h.args({P}).sets({reg::v0}).call(func_80258A7C, {player_state});
    EXPECT_EQ(h.v0(), 0u);
    ASSERT_EQ(fakes.sound_once.calls().size(), 1u);
    EXPECT_EQ(fakes.sound_once.calls()[0].a[0], P);
    EXPECT_EQ(fakes.sound_once.calls()[0].a[1], 0x2415FF81u);
    EXPECT_EQ(fakes.sound_once.calls()[0].a[2], 0x10000u);
    EXPECT_EQ(fakes.animate.calls()[0].a[1], 14u);
    // The count jumps from 3 to 255 in a single call, and the transition is asked for in that same
    // call.
    EXPECT_EQ(h.rdram.half(P + 0xAE), 255u);
    ASSERT_EQ(fakes.transition.calls().size(), 1u);
    EXPECT_EQ(fakes.transition.calls()[0].a[1], 18u);
}

TEST(Group14_116, LandingSteps) {
    // The shared landing step changes the action and answers 1 for air answer 1. For 0 and 2 it
    // answers 0 and changes nothing, but the speed and the animation are handled in all three
    // cases.
    for (uint32_t air : {0u, 1u, 2u}) {
        SCOPED_TRACE(air);
        ScriptFakes fakes;
        fakes.air = air;
        Harness h;
        player_scene(h);
        // The speed is the fourth argument and follows integer ones, so it travels in a3 as raw
        // bits rather than in a float register.
        h.args({P, 0x0C000230, 86, f32_to_bits(8.0f)}).sets({reg::v0}).call(func_80258B24, {player_state});
        EXPECT_EQ(h.v0(), air == 1 ? 1u : 0u);
        ASSERT_EQ(fakes.speed.calls().size(), 1u);
        EXPECT_EQ(fakes.speed.calls()[0].a[1], f32_to_bits(8.0f));
        EXPECT_EQ(fakes.animate.calls()[0].a[1], 86u);
        ASSERT_EQ(fakes.set_action.calls().size(), air == 1 ? 1u : 0u);
        if (air == 1) {
            EXPECT_EQ(fakes.set_action.calls()[0].a[1], 0x0C000230u);
            EXPECT_EQ(fakes.set_action.calls()[0].a[2], 0u);
        }
    }
    struct Knock {
        velkor_func_t* func;
        uint32_t action, animation;
        float speed;
        bool sound;
    };
    // The speeds are negative, so both actions move him backwards. The object's yaw is turned by
    // half a turn, 0x1000 + 0x8000 = 0x9000, whether he has landed or not, while the byte at 0xB3
    // goes from 4 to 31 just on landing.
    for (const Knock& k : {Knock{func_802597AC, 0x00020467, 0x56, -32.0f, false}, Knock{func_80259E00, 0x00020460, 2, -24.0f, true}}) {
        for (uint32_t landed : {0u, 1u}) {
            SCOPED_TRACE(landed);
            ScriptFakes fakes;
            Fake<fn::func_80258B24> step{[landed](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, landed); }};
            Harness h;
            player_scene(h);
            put_s16(h, player + 0x1C, 0x1000);
            h.rdram.write(P + 0xB3, {4});
            h.args({P}).sets({reg::v0}).call(k.func, {player_state, {player, 0x40}});
            // The step's answer of 1 is used for the landing work but not passed on; the action
            // itself answers 0 either way.
            EXPECT_EQ(h.v0(), 0u);
            ASSERT_EQ(step.calls().size(), 1u);
            EXPECT_EQ(step.calls()[0].a, (std::array<uint32_t, 4>{P, k.action, k.animation, f32_to_bits(k.speed)}));
            EXPECT_EQ(h.rdram.byte(P + 0xB3), landed ? 31u : 4u);
            EXPECT_EQ(h.rdram.half(player + 0x1C), 0x9000u);
            ASSERT_EQ(fakes.sound_once.calls().size(), k.sound ? 1u : 0u);
            if (k.sound) {
                EXPECT_EQ(fakes.sound_once.calls()[0].a[1], 0x24048081u);
                EXPECT_EQ(fakes.sound_once.calls()[0].a[2], 0x20000u);
            }
        }
    }
    // The area number is compared with the halfword at 0x8032DDF8. When they match, here at 5, the
    // same sound is asked for a second time with flag 0x10000 in addition to 0x20000.
    for (int16_t area : {2, 5}) {
        SCOPED_TRACE(area);
        ScriptFakes fakes;
        Fake<fn::func_80258B24> step{[](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, 1); }};
        Harness h;
        player_scene(h);
        put_s16(h, 0x8032DDF8, 5);
        put_s16(h, 0x8033BACA, area);
        h.rdram.write_f32(P + 0x54, 6.0f);
        h.args({P}).sets({reg::v0}).call(func_802594D4, {player_state});
        EXPECT_EQ(h.v0(), 0u);
        ASSERT_EQ(fakes.sound_once.calls().size(), area == 5 ? 2u : 1u);
        for (const auto& call : fakes.sound_once.calls()) EXPECT_EQ(call.a[1], 0x24048081u);
        EXPECT_EQ(fakes.sound_once.calls()[0].a[2], 0x20000u);
        if (area == 5) EXPECT_EQ(fakes.sound_once.calls()[1].a[2], 0x10000u);
        ASSERT_EQ(step.calls().size(), 1u);
        EXPECT_EQ(step.calls()[0].a, (std::array<uint32_t, 4>{P, 0x0C000230, 86, f32_to_bits(8.0f)}));
        // With the landing step faked, this one call is the action's own. It uses the 6 he came in
        // with and not the 8 given to the step, so his speed is put back after landing.
        ASSERT_EQ(fakes.speed.calls().size(), 1u);
        EXPECT_EQ(fakes.speed.calls()[0].a[1], f32_to_bits(6.0f));
        ASSERT_EQ(fakes.landing.calls().size(), 1u);
        EXPECT_EQ(fakes.landing.calls()[0].a[1], 0x04088081u);
    }
}
