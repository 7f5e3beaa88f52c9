// Camera mode routines and wall push-out.
#include "camera_test_kit.h"

#include <cmath>

using namespace gvda;
using namespace gvda::testing::objects;
using namespace gvda::testing::cameras;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Two adjacent halfwords in guest memory: flags_b starts two bytes after flags_a. The tests plant
// them with put_s16, because a 32-bit write at flags_a would overwrite flags_b as well.
constexpr uint32_t flags_a = 0x8033C848, flags_b = 0x8033C84A;
// Also two adjacent signed halfwords, so the single range of 4 bytes from offset_a that the easing
// test passes to call covers both.
constexpr uint32_t offset_a = 0x8033C75E, offset_b = 0x8033C760;
constexpr uint32_t place_code = 0x8032DF38;
constexpr uint32_t active_camera = 0x8033CBD0;

} // namespace

// One call moves each value by one step and clamps it: offset_a by 30 between 0 and the limit,
// offset_b by 177 between 0 and the maximum. Flag value 2 selects the outward direction. From 390
// and 2200, the steps would reach 420 and 2377, so both stop at 400 and 2304. A negative offset_a
// first climbs to 0 and stops there even when going outward: -29 + 30 would be 1, yet 0 is
// expected.
TEST(Group14_136, OffsetEasing) {
    struct Case {
        const char* name;
        int16_t a, b;
        uint16_t flags;
        uint32_t place;
        uint8_t mode;
        int16_t want_a, want_b;
    };
    // Limit 400.0, maximum 0x900 (2304, step 177).
    const Case cases[] = {
        {"-31 rises to -1", -31, 0, 0, 1, 1, -1, 0},
        {"-29 rises to 0", -29, 0, 2, 1, 1, 0, 177},
        {"zooming out", 0, 0, 2, 1, 1, 30, 177},
        {"zooming out stops at the limit", 390, 2200, 2, 1, 1, 400, 2304},
        {"at the limit", 400, 2304, 2, 1, 1, 400, 2304},
        {"at the limit, zooming in", 400, 2304, 0, 1, 1, 370, 2127},
        {"above the limit falls to it", 410, 2304, 2, 1, 1, 400, 2304},
        {"far above the limit", 500, 2304, 0, 1, 1, 470, 2127},
        {"zooming in", 100, 100, 0, 1, 1, 70, 0},
        {"zooming in stops at 0", 20, 0, 0, 1, 1, 0, 0},
        {"place 130 in mode 2 halves the maximum", 0, 1100, 2, 130, 2, 30, 1152},
        {"place 130 in mode 1", 0, 1100, 2, 130, 1, 30, 1277},
        {"mode 2 elsewhere", 0, 1100, 2, 131, 2, 30, 1277},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        put_s16(h, offset_a, c.a);
        put_s16(h, offset_b, c.b);
        put_s16(h, flags_a, static_cast<int16_t>(c.flags));
        h.rdram.write_words(place_code, {c.place});
        // The call itself gets no camera argument, so the mode byte is planted at cam and cam's
        // address is stored at active_camera. Mode and place matter together: from 1100, place 130
        // in mode 2 stops at 1152, while changing either one lets the step reach 1277.
        h.rdram.write_words(active_camera, {cam});
        h.rdram.write(cam, {c.mode});
        // The maximum is passed as 0x10900 with a stray bit above the low half. The expected
        // ceiling of 2304 holds only if the routine narrows the argument to 16 bits, 0x900.
        h.float_args(400.0f).args({0, 0x10900}).call(func_80281188, {{offset_a, 4}});
        // The halfword is read back unsigned, so it needs the cast to compare with negative
        // expectations such as -1, which is stored as 0xFFFF.
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(offset_a)), c.want_a);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(offset_b)), c.want_b);
    }
}

TEST(Group14_136, ButtonTurnsAndTheTwins) {
    {
        Fake<fn::func_8028B9C4> buttons;
        Harness h;
        // 77 is a marker value. The inner call must receive 0 as its second argument, which shows
        // that the caller's own second argument is not passed through.
        h.args({cam, 77}).call(func_802813BC);
        ASSERT_EQ(buttons.calls().size(), 1u);
        EXPECT_EQ(buttons.calls()[0].a[0], cam);
        EXPECT_EQ(buttons.calls()[0].a[1], 0u);
    }
    struct Case {
        velkor_func_t* func;
        float distance;
        uint32_t pitch;
    };
    // Both routines run against the same scene and must make the same placement call apart from
    // distance and pitch. The 650 planted at 0x8032DF4C therefore must not change the 800 expected
    // from func_802850EC.
    for (const Case& c : {Case{func_80283A68, 650.0f, 1456}, Case{func_802850EC, 800.0f, 5461}}) {
        Fake<fn::func_8027FE20> placement;
        Harness h;
        follow(h, 0, 0, 0);
        put_s16(h, target + 0x12, 0x1000);
        put_s16(h, 0x8033C772, 0x0100);
        h.rdram.write_f32(0x8032DF4C, 650.0f);
        h.args({cam, cam + 4, cam + 0x10}).sets({reg::v0}).call(c.func);
        EXPECT_EQ(h.v0(), 0xFFFF9100u); // 0x1000 + 0x100 + 0x8000, as an s16
        ASSERT_EQ(placement.calls().size(), 1u);
        const auto& p = placement.calls()[0];
        // Under the MIPS o32 convention the first four argument words travel in a0 to a3 and the
        // rest on the stack. Because the two leading arguments are pointers, the floats that
        // follow arrive as raw bits in integer registers, hence f32_to_bits.
        EXPECT_EQ(p.a, (std::array<uint32_t, 4>{cam + 4, cam + 0x10, f32_to_bits(125.0f), f32_to_bits(125.0f)}));
        EXPECT_EQ(p.stack_words<3>(), (std::array<uint32_t, 3>{f32_to_bits(c.distance), c.pitch, 0xFFFF9100u}));
    }
}

namespace {

// Stands in for the wall query. A test fills found and the two expected inputs before the call,
// and the fake reads them when it is called. The lambda captures this, so a Walls object has to
// stay where it was built; a copy's fake would still look at the original's fields.
struct Walls {
    std::vector<uint32_t> found;
    float want_offset = 0, want_radius = 0;
    Fake<fn::func_80380E8C> fake{[this](uint8_t* rdram, velkor_context* c) {
        // a0 points to the query record: a height offset at +0x0C and a radius at +0x10 go in, a
        // halfword count at +0x16 and a list of wall addresses from +0x18 come out. The inputs are
        // checked before the results are written.
        const uint32_t q = gpr(c, reg::a0);
        EXPECT_EQ(lwc1(rdram, q + 0x0C), want_offset);
        EXPECT_EQ(lwc1(rdram, q + 0x10), want_radius);
        sh(rdram, q + 0x16, static_cast<uint16_t>(found.size()));
        for (size_t i = 0; i < found.size(); ++i) {
            sw(rdram, q + 0x18 + 4 * static_cast<uint32_t>(i), found[i]);
        }
    }};
};

// Plants the part of a wall record that the push-out needs: the unit normal at +0x1C and the plane
// offset right after it at +0x28. The signed distance of a point p is normal · p + offset, so
// normal (1, 0, 0) with offset -100 is the plane x = 100.
void wall(Harness& h, uint32_t at, float nx, float ny, float nz, float offset) {
    put_vec(h, at + 0x1C, nx, ny, nz);
    h.rdram.write_f32(at + 0x28, offset);
}

} // namespace

// The signed distance d to the wall decides the push: when d lies strictly between -radius and
// radius, the point moves along the normal by radius - d. At x = 120, d is 20 and the push 60,
// giving 180. At x = 90, d is -10 and the push 90, so a point behind the wall also ends in front
// of it at 180. At d = 80 or d = -80 nothing moves.
TEST(Group14_136, WallPushOut) {
    constexpr uint32_t point = 0x80307000, w1 = 0x80307100, w2 = 0x80307200;
    struct Case {
        const char* name;
        std::vector<uint32_t> found;
        float x, z;
        float want_x, want_z;
    };
    const Case cases[] = {
        {"no wall", {}, 120.0f, 10.0f, 120.0f, 10.0f},
        {"in front of the wall", {w1}, 120.0f, 10.0f, 180.0f, 10.0f},
        {"behind the wall", {w1}, 90.0f, 10.0f, 180.0f, 10.0f},
        {"at the radius", {w1}, 180.0f, 10.0f, 180.0f, 10.0f},
        {"behind the wall at the radius", {w1}, 20.0f, 10.0f, 20.0f, 10.0f},
        {"the last wall counts", {w1, w2}, 120.0f, 10.0f, 120.0f, 88.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Copy copy;
        Walls walls;
        walls.found = c.found;
        walls.want_offset = 10.0f;
        walls.want_radius = 80.0f;
        Harness h;
        wall(h, w1, 1.0f, 0.0f, 0.0f, -100.0f);
        // This wall is the plane z = 8. In the two-wall case z = 10 gives d = 2 and a push of 78,
        // so z becomes 88, while x keeps its 120 because the first wall in the list has no effect
        // on the result.
        wall(h, w2, 0.0f, 0.0f, 1.0f, -8.0f);
        put_vec(h, point, c.x, 50.0f, c.z);
        h.args({point, f32_to_bits(10.0f), f32_to_bits(80.0f)}).sets({reg::v0}).call(func_80288F5C, {{point, 12}});
        // The return value is the number of walls found, not whether the point was moved: a point
        // exactly at the radius still yields 1.
        EXPECT_EQ(h.v0(), c.found.size());
        ASSERT_EQ(walls.fake.calls().size(), 1u);
        const uint32_t q = walls.fake.calls()[0].a[0];
        // In the cases that move the point, x at point has become 180 by now while the query
        // record still holds the starting x. The query therefore works on its own copy of the
        // position.
        EXPECT_EQ(lwc1(h.rdram.data(), q), c.x); // the query starts at the point
        expect_vec(h, point, c.want_x, 50.0f, c.want_z);
    }
}

// With these inputs d is about 42.57, so the push is about 37.43 along the normal, taking x from
// 37.6 to about 60.06 and z from -17.7 to about 6.25.
TEST(Group14_136, WallPushOutKeepsItsOrderOfOperations) {
    // d = ((nx px + ny py) + nz pz) + o with a normal of three parts: other groupings move
    // z to 0x40C82018 or 0x40C8201C.
    constexpr uint32_t point = 0x80307000, w = 0x80307100;
    Copy copy;
    Walls walls;
    walls.found = {w};
    walls.want_offset = 10.0f;
    walls.want_radius = 80.0f;
    Harness h;
    wall(h, w, 0.6f, 0.48f, 0.64f, -31.3f);
    put_vec(h, point, 37.6f, 130.5f, -17.7f);
    h.args({point, f32_to_bits(10.0f), f32_to_bits(80.0f)}).sets({reg::v0}).call(func_80288F5C, {{point, 12}});
    EXPECT_EQ(h.v0(), 1u);
    EXPECT_EQ(f32_to_bits(h.rdram.f32(point)), 0x42703A2Au);
    // The normal has a y part of 0.48, which counts in d but must not move the point: height stays
    // exactly as planted, and the push is horizontal only.
    EXPECT_EQ(h.rdram.f32(point + 4), 130.5f);
    // Bits are compared because the alternative groupings differ from the expected result by only
    // a few units in the last place, which a tolerant float comparison would accept.
    EXPECT_EQ(f32_to_bits(h.rdram.f32(point + 8)), 0x40C82020u);
}

namespace {

// Everything func_80283340 calls is replaced here, so the result depends on the numbers each fake
// supplies. floor and region are read through this at call time, which lets a test set them after
// construction but before the call.
struct FixedModeFakes {
    float floor = 0.0f, region = -11000.0f;
    Copy copy;
    Measures measures;
    Fake<fn::func_8037A788> place;
    // Plays the step that proposes a position: it writes (100, 200, 300) through a2 and returns a
    // distinctive negative angle, so the test can see the return value carried through to the end.
    Fake<fn::func_80282D78> follow_step{[](uint8_t* rdram, velkor_context* c) {
        const uint32_t w = gpr(c, reg::a2);
        swc1(rdram, w, 100.0f);
        swc1(rdram, w + 4, 200.0f);
        swc1(rdram, w + 8, 300.0f);
        set_gpr(c, reg::v0, static_cast<uint32_t>(-0x1234));
    }};
    Fake<fn::func_80381900> floor_query{[this](uint8_t*, velkor_context* c) { set_f32(c, 0, floor); }};
    // Reaches the requested height at once instead of easing, so the stored camera height equals
    // the height the mode asked for.
    Fake<fn::func_8028C8F0> height{[](uint8_t* rdram, velkor_context* c) {
        swc1(rdram, gpr(c, reg::a0) + 0x14, bits_to_f32(gpr(c, reg::a1)));
    }};
    Fake<fn::func_80381BA0> region_height{[this](uint8_t*, velkor_context* c) { set_f32(c, 0, region); }};
    Fake<fn::func_8028F670> walls;
    Fake<fn::func_802804F4> finish;
};

} // namespace

// In mode 3 the step's height of 200 is kept. In mode 8 the height is the larger of floor and
// water line, plus 120: water 300 gives 420, floor 500 gives 620, and water -200 over floor -500
// gives -80. Afterwards the camera is placed at 800 if the measured distance is greater than that;
// exactly 800 is left alone.
TEST(Group14_136, FixedDistanceMode) {
    struct Case {
        const char* name;
        uint8_t mode;
        float floor, region, distance;
        float want_y;
        bool flag_4000, placed;
        int16_t water = 300; // the s16 at the player's +0x76
    };
    const Case cases[] = {
        {"mode 3 keeps the step's height", 3, 0.0f, 99.0f, 500.0f, 200.0f, false, false},
        {"region height at the camera", 3, 0.0f, 100.0f, 500.0f, 200.0f, true, false},
        {"mode 8 above the water line", 8, 0.0f, -11000.0f, 500.0f, 420.0f, false, false},
        {"mode 8 over a high floor", 8, 500.0f, -11000.0f, 500.0f, 620.0f, false, false},
        {"mode 8 under a water line below zero", 8, -500.0f, -11000.0f, 500.0f, -80.0f, false, false, -200},
        {"too far: placed at 800", 3, 0.0f, -11000.0f, 800.5f, 200.0f, false, true},
        {"at 800 stays", 3, 0.0f, -11000.0f, 800.0f, 200.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedModeFakes fakes;
        fakes.floor = c.floor;
        fakes.region = c.region;
        fakes.measures.results = {{c.distance, 0x0100, 0x0200}};
        Harness h;
        h.rdram.write(cam, {c.mode});
        // The position on entry differs from the step's result in every component, so later checks
        // can tell which of the two a call was given.
        put_vec(h, cam + 0x10, 1.0f, 2.0f, 3.0f);
        put_s16(h, 0x8033B170 + 0x76, c.water);
        // Bit 0x4000 starts in the opposite state to the one expected, so a routine that leaves it
        // alone fails either way. Bit 0x0100 starts set and must end cleared, and bit 1 must
        // survive: 0x0101 becomes 0x4001, and 0x4101 becomes 0x0001.
        put_s16(h, flags_a, static_cast<int16_t>(c.flag_4000 ? 0x0101 : 0x4101));
        h.args({cam}).sets({reg::v0}).call(func_80283340, {{cam, 0x40}, {flags_a, 2}});
        EXPECT_EQ(h.v0(), static_cast<uint32_t>(-0x1234));
        // At camera height 200 a region height of 100 sets bit 0x4000 and 99 does not, so the
        // boundary is 100 below the camera and inclusive.
        EXPECT_EQ(h.rdram.half(flags_a), c.flag_4000 ? 0x4001u : 0x0001u);

        ASSERT_EQ(fakes.follow_step.calls().size(), 1u);
        EXPECT_EQ(fakes.follow_step.calls()[0].a[0], cam);
        EXPECT_EQ(fakes.follow_step.calls()[0].a[1], cam + 4);
        EXPECT_EQ(fakes.floor_query.calls().size(), c.mode == 8 ? 1u : 0u);
        if (c.mode == 8) {
            // The floor query mixes two positions: x and z come from the step's result, y from the
            // camera as it was on entry. With three float arguments the first two travel in f12
            // and f14 and the third as bits in a2.
            EXPECT_EQ(fakes.floor_query.calls()[0].f12, 100.0f);
            EXPECT_EQ(fakes.floor_query.calls()[0].f14, 2.0f);
            EXPECT_EQ(fakes.floor_query.calls()[0].a[2], f32_to_bits(300.0f));
        }
        ASSERT_EQ(fakes.height.calls().size(), 1u);
        EXPECT_EQ(fakes.height.calls()[0].a[1], f32_to_bits(c.want_y));
        EXPECT_EQ(fakes.height.calls()[0].a[2], f32_to_bits(50.0f));
        ASSERT_EQ(fakes.region_height.calls().size(), 1u);
        EXPECT_EQ(fakes.region_height.calls()[0].f12, 100.0f);
        EXPECT_EQ(fakes.region_height.calls()[0].f14, 300.0f);
        ASSERT_EQ(fakes.walls.calls().size(), 1u);
        EXPECT_EQ(fakes.walls.calls()[0].a[0], cam + 0x10);
        // The wall routine gets the new position in a0 and a saved copy of the old one in a1. That
        // copy has to be taken before the new coordinates are stored, or both would be the same.
        expect_vec(h, fakes.walls.calls()[0].a[1], 1.0f, 2.0f, 3.0f); // the position on entry
        ASSERT_EQ(fakes.place.calls().size(), c.placed ? 1u : 0u);
        if (c.placed) {
            const auto& p = fakes.place.calls()[0];
            EXPECT_EQ(p.a, (std::array<uint32_t, 4>{cam + 4, cam + 0x10, f32_to_bits(800.0f), 0x100}));
            EXPECT_EQ(p.stack_words<1>()[0], 0x200u);
        }
        ASSERT_EQ(fakes.finish.calls().size(), 1u);
        // The finishing call must be the last one logged, after the height, wall and placement
        // steps have settled the position.
        EXPECT_EQ(call_log().back().callee, fn::func_802804F4);
        // The placement fake moves nothing, so even the case that is too far away ends at the
        // step's x and z. Its request for 800 is checked through the arguments instead.
        EXPECT_EQ(h.rdram.f32(cam + 0x10), 100.0f);
        EXPECT_EQ(h.rdram.f32(cam + 0x14), c.want_y);
        EXPECT_EQ(h.rdram.f32(cam + 0x18), 300.0f);
    }
}

namespace {

// Replaces what func_80282280 calls. over is the surface height that the query returns; its
// default of 5000 is far enough up not to limit the camera, so a case has to lower it to exercise
// the cap.
struct FreeModeFakes {
    float over = 5000.0f;
    Copy copy;
    Measures measures;
    Fake<fn::func_8037A788> place;
    Fake<fn::func_8028B804> prepare_a{[](uint8_t*, velkor_context* c) { set_gpr(c, reg::a0, 0x80123456); }}; // a0 is the callee's to change
    Fake<fn::func_8028BD98> buttons;
    Fake<fn::func_8028B784> prepare_b;
    // Writes 7 through a0 and then 20 through a3. The routine is expected to pass one address for
    // both, so the second write wins and the lift is 20.
    Fake<fn::func_8027FC18> smoothing{[](uint8_t* rdram, velkor_context* c) {
        swc1(rdram, gpr(c, reg::a0), 7.0f);
        swc1(rdram, gpr(c, reg::a3), 20.0f);
    }};
    Fake<fn::func_80381264> surface_over{[this](uint8_t*, velkor_context* c) { set_f32(c, 0, over); }};
    Fake<fn::func_802899CC> ease{[](uint8_t* rdram, velkor_context* c) {
        swc1(rdram, gpr(c, reg::a0), bits_to_f32(gpr(c, reg::a1)));
    }};
};

} // namespace

// Each case changes one influence on a common scene. Horizontally the camera sits between
// reference and target: half of the way from 100 to 1000 is 550, and a blend of 0.25 gives 100 +
// 0.25 · 900 = 325. Vertically it starts from the status height plus 15, or from -80 when that
// height does not apply; it is raised when near and capped at 125 below a surface overhead, so 150
// gives 25.
TEST(Group14_136, FreeMode) {
    struct Case {
        const char* name;
        uint32_t place;
        int16_t status_kind;
        float status_height, distance, over;
        uint16_t flags_b;
        float want_height, want_x, want_z;
        bool easing, measured_again;
        float second_distance = 1200.0f; // from the focus to the placed position
        float target_y = 400.0f;
        uint32_t focus_y = 0x44084000; // target y + 125 + the lift 20, summed in that order
    };
    // Target (1000, 400, 2000); reference 0x8032DF6C (100, 10, 200) + 0x8033C7D0 (0, 5, 0).
    // Status height 50: the height is 50 + 15 = 65.
    const Case cases[] = {
        {"halfway", 1, 0, 50.0f, 400.0f, 5000.0f, 0, 65.0f, 550.0f, 1100.0f, false, true},
        {"near: raised by 300 - d", 1, 0, 50.0f, 250.0f, 5000.0f, 0, 115.0f, 550.0f, 1100.0f, false, true},
        {"status kind 10 takes the extra height", 1, 10, 50.0f, 400.0f, 5000.0f, 0, -80.0f, 550.0f, 1100.0f, false, true},
        {"no status height", 1, 0, -11000.0f, 400.0f, 5000.0f, 0, -80.0f, 550.0f, 1100.0f, false, true},
        {"low ceiling caps it", 1, 0, 50.0f, 400.0f, 150.0f, 0, 25.0f, 550.0f, 1100.0f, false, true},
        {"no surface over", 1, 0, 50.0f, 400.0f, -30000.0f, 0, 65.0f, 550.0f, 1100.0f, false, true},
        {"eased when bit 1 is set", 1, 0, 50.0f, 400.0f, 5000.0f, 1, 65.0f, 550.0f, 1100.0f, true, true},
        {"place 65 stays at the reference", 65, 0, 50.0f, 400.0f, 5000.0f, 0, 65.0f, 100.0f, 200.0f, false, false},
        {"place 97 blends by its constant", 97, 0, 50.0f, 400.0f, 5000.0f, 0, 65.0f, 325.0f, 650.0f, false, true},
        {"at 300 it is not raised", 1, 0, 50.0f, 300.0f, 5000.0f, 0, 65.0f, 550.0f, 1100.0f, false, true},
        {"raised to the target's height - 500", 1, 0, -200.0f, 400.0f, 5000.0f, 0, -100.0f, 550.0f, 1100.0f, false, true},
        {"eased from below the target's height - 500", 1, 0, -200.0f, 400.0f, 5000.0f, 1, -185.0f, 550.0f, 1100.0f, true, true},
        {"exactly 1000 away is not placed again", 1, 0, 50.0f, 400.0f, 5000.0f, 0, 65.0f, 550.0f, 1100.0f, false, true, 1000.0f},
        // (2.73 + 125) + 20 is 0x4313BAE2; 2.73 + (125 + 20) would be 0x4313BAE1.
        {"the focus height summed from the target's up", 1, 0, 50.0f, 400.0f, 5000.0f, 0, 65.0f, 550.0f, 1100.0f, false, true,
         1200.0f, 2.73f, 0x4313BAE2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeModeFakes fakes;
        fakes.over = c.over;
        // The two results are consumed in order: the first describes the camera on entry, the
        // second the camera after its new position is set. Their angles differ so that the checks
        // can tell which measurement was used.
        fakes.measures.results = {{c.distance, 0x0111, 0x0222}, {c.second_distance, 0x0333, 0x0444}};
        Harness h;
        follow(h, 1000.0f, c.target_y, 2000.0f);
        put_vec(h, 0x8032DF6C, 100.0f, 10.0f, 200.0f);
        put_vec(h, 0x8033C7D0, 0.0f, 5.0f, 0.0f);
        h.rdram.write_words(place_code, {c.place});
        h.rdram.write_f32(0x8033718C, 0.25f);
        h.rdram.write_f32(0x80337190, 3.0f);
        // These two planted constants mark a missing height. A status height of -11000 selects the
        // -80 fallback, and a surface height of -30000 means that there is nothing overhead, so no
        // cap applies; without that test the camera would be forced far down.
        h.rdram.write_f32(0x80337194, -11000.0f);
        h.rdram.write_f32(0x80337198, -30000.0f);
        h.rdram.write_f32(0x8033C6C0, -80.0f);
        h.rdram.write_f32(0x8033C5EC, c.status_height);
        put_s16(h, 0x8033C5F0, c.status_kind);
        put_s16(h, flags_b, static_cast<int16_t>(c.flags_b));
        // The low starting height of -1000 leaves the camera below the target's height - 500 =
        // -100. Without the flag a wanted height of -185 is lifted to -100; with the flag set the
        // camera is eased and ends at -185.
        put_vec(h, cam + 0x10, 1.0f, -1000.0f, 3.0f);
        h.args({cam, cam + 4, cam + 0x10}).sets({reg::v0}).call(func_80282280, {{cam, 0x40}});
        // The returned angle is the yaw of the first measurement. The second one yields 0x444, but
        // that serves only the placement call below.
        EXPECT_EQ(h.v0(), 0x222u);

        EXPECT_EQ(fakes.prepare_a.calls().size(), 1u);
        // The length is asserted before the first four entries are indexed. Their order is part of
        // the expectation: the two preparations and the button routine come ahead of the smoothing
        // step.
        ASSERT_GE(call_log().size(), 4u);
        EXPECT_EQ(call_log()[0].callee, fn::func_8028B804);
        EXPECT_EQ(call_log()[0].a[0], cam);
        EXPECT_EQ(call_log()[1].callee, fn::func_8028BD98);
        EXPECT_EQ(call_log()[1].a[0], cam);
        EXPECT_EQ(call_log()[2].callee, fn::func_8028B784);
        EXPECT_EQ(call_log()[3].callee, fn::func_8027FC18);
        ASSERT_EQ(fakes.buttons.calls().size(), 1u);
        EXPECT_EQ(fakes.buttons.calls()[0].a[0], cam);
        EXPECT_EQ(fakes.prepare_b.calls().size(), 1u);
        ASSERT_EQ(fakes.smoothing.calls().size(), 1u);
        const auto& s = fakes.smoothing.calls()[0];
        EXPECT_EQ(s.a[0], s.a[3]);
        EXPECT_EQ(s.a[1], f32_to_bits(1.0f));
        EXPECT_EQ(s.a[2], f32_to_bits(200.0f));
        EXPECT_EQ(s.stack_words<2>(), (std::array<uint32_t, 2>{f32_to_bits(3.0f), f32_to_bits(200.0f)}));
        expect_vec(h, cam + 4, 1000.0f, bits_to_f32(c.focus_y), 2000.0f);
        ASSERT_GE(fakes.measures.fake.calls().size(), 1u);
        EXPECT_EQ(fakes.measures.fake.calls()[0].a[0], cam + 4);
        EXPECT_EQ(fakes.measures.fake.calls()[0].a[1], cam + 0x10);

        const float before_cap = c.status_kind == 10 || c.status_height == -11000.0f ? -80.0f : c.status_height + 15.0f;
        // Recomputes the height before the surface cap, since want_height already includes it. For
        // a distance of 250 this is 65 + 50 = 115; at 300 and beyond nothing is added.
        const float raised = before_cap + (c.distance < 300.0f ? 300.0f - c.distance : 0.0f);
        ASSERT_EQ(fakes.surface_over.calls().size(), 1u);
        // The surface query uses the camera's x and z from entry, not the blended ones, and starts
        // 100 below the raised height: 65 gives -35.
        EXPECT_EQ(fakes.surface_over.calls()[0].f12, 1.0f);
        EXPECT_EQ(fakes.surface_over.calls()[0].f14, raised - 100.0f);
        EXPECT_EQ(fakes.surface_over.calls()[0].a[2], f32_to_bits(3.0f));
        ASSERT_EQ(fakes.ease.calls().size(), c.easing ? 1u : 0u);
        if (c.easing) {
            // Easing works in place on the camera's height, so it gets the address of that field
            // and a step of 15 rather than a value to return.
            EXPECT_EQ(fakes.ease.calls()[0].a[0], cam + 0x14);
            EXPECT_EQ(fakes.ease.calls()[0].a[2], f32_to_bits(15.0f));
        }
        EXPECT_EQ(h.rdram.f32(cam + 0x14), c.want_height);
        EXPECT_EQ(h.rdram.f32(cam + 0x10), c.want_x);
        EXPECT_EQ(h.rdram.f32(cam + 0x18), c.want_z);
        EXPECT_EQ(fakes.measures.fake.calls().size(), c.measured_again ? 2u : 1u);
        // Placement needs both a second measurement and a distance strictly above 1000. Place 65
        // stays at the reference point and skips the measurement altogether.
        const bool placed = c.measured_again && c.second_distance > 1000.0f;
        ASSERT_EQ(fakes.place.calls().size(), placed ? 1u : 0u);
        if (placed) {
            const auto& p = fakes.place.calls()[0];
            EXPECT_EQ(p.a, (std::array<uint32_t, 4>{cam + 4, cam + 0x10, f32_to_bits(1000.0f), 0x333}));
            EXPECT_EQ(p.stack_words<1>()[0], 0x444u);
        }
    }
}

namespace {

constexpr uint32_t path = 0x80308000;

// Replaces the vector and angle helpers with simple arithmetic so that a whole path frame can be
// followed by hand. The results of the angle measurement are supplied by the test, not computed
// from the points.
struct PathFakes {
    Copy copy;
    Measures measures;
    Distance distance;
    std::vector<std::array<int16_t, 4>> turns; // vector axis flag, angle, x, z before
    Fake<fn::func_8027FC18> smoothing{[](uint8_t* rdram, velkor_context* c) {
        swc1(rdram, gpr(c, reg::a0), 7.0f);
        swc1(rdram, gpr(c, reg::a3), 20.0f);
    }};
    // The turns, with the planted sines: about the vertical axis (x, z) and
    // about the horizontal one (y, z), a1 into a0 by the angle a2.
    Fake<fn::func_8028AD4C> yaw_turn{[](uint8_t* rdram, velkor_context* c) { turn(rdram, c, 0, 2); }};
    Fake<fn::func_8028AE1C> pitch_turn{[](uint8_t* rdram, velkor_context* c) { turn(rdram, c, 1, 2); }};
    // Rotates the components u and v by the angle and copies the third, whose index is 3 - u - v:
    // 1 for the pair (0, 2), 0 for (1, 2). All three are read before the first write because
    // source and destination may be the same vector. With the planted half turn, (-100, 270, 300)
    // becomes (100, 270, -300), and the quarter turn then gives (100, -300, -270).
    static void turn(uint8_t* rdram, velkor_context* c, uint32_t u, uint32_t v) {
        const uint32_t to = gpr(c, reg::a0), from = gpr(c, reg::a1);
        // The angle arrives sign-extended, for example as 0xFFFF8000; narrowing it to 16 bits
        // gives 0x8000 for the sine lookup.
        const uint16_t angle = static_cast<uint16_t>(gpr(c, reg::a2));
        const float s = gvda::records::sine(rdram, angle), k = gvda::records::cosine(rdram, angle);
        const float a = lwc1(rdram, from + 4 * u), b = lwc1(rdram, from + 4 * v);
        const float rest = lwc1(rdram, from + 4 * (3 - u - v));
        swc1(rdram, to + 4 * u, a * k + b * s);
        swc1(rdram, to + 4 * v, b * k - a * s);
        swc1(rdram, to + 4 * (3 - u - v), rest);
    }
    std::vector<std::array<int16_t, 3>> triples;
    // Adds the two vectors without rotating them and records the three angles from a3 at the time
    // of the call, as that memory may be reused afterwards. Expected positions therefore stay in
    // the segment's own frame.
    Fake<fn::func_8028CBF0> back{[this](uint8_t* rdram, velkor_context* c) {
        const uint32_t t = gpr(c, reg::a3);
        triples.push_back({lh(rdram, t), lh(rdram, t + 2), lh(rdram, t + 4)});
        for (uint32_t i = 0; i < 12; i += 4) {
            swc1(rdram, gpr(c, reg::a0) + i, lwc1(rdram, gpr(c, reg::a1) + i) + lwc1(rdram, gpr(c, reg::a2) + i));
        }
    }};
    // Moves the value at a0 toward a1 by the fraction a2: 8 toward 0 at 0.025 becomes 7.8.
    Fake<fn::func_802893F4> ease{[](uint8_t* rdram, velkor_context* c) {
        const uint32_t at = gpr(c, reg::a0);
        const float v = lwc1(rdram, at);
        swc1(rdram, at, v + bits_to_f32(gpr(c, reg::a2)) * (bits_to_f32(gpr(c, reg::a1)) - v));
    }};
    Fake<fn::func_8037888C> add{[](uint8_t* rdram, velkor_context* c) {
        for (uint32_t i = 0; i < 12; i += 4) {
            swc1(rdram, gpr(c, reg::a0) + i, lwc1(rdram, gpr(c, reg::a0) + i) + lwc1(rdram, gpr(c, reg::a1) + i));
        }
    }};
};

// Entries are 24 bytes apart, and 0x18 is also 24, so the halfword written last lies at the very
// start of the following entry. The fields from +4 on do not overlap it, so points can be planted
// in any order.
void path_point(Harness& h, uint32_t i, float x, float focus_blend, float position_blend, int16_t next) {
    const uint32_t p = path + 24 * i;
    put_vec(h, p + 4, x, 0.0f, 0.0f);
    h.rdram.write_f32(p + 0x10, focus_blend);
    h.rdram.write_f32(p + 0x14, position_blend);
    put_s16(h, p + 0x18, next);
}

// Builds three points along x at 0, 1000 and 2000, with the path's address and the current index
// in their globals. Tests that need a different blend, target or next marker overwrite it
// afterwards, so this has to run first.
void path_scene(Harness& h, uint32_t index, float target_x) {
    h.rdram.write_words(0x8033C7E0, {path, });
    h.rdram.write_words(0x8033C7DC, {index});
    path_point(h, 0, 0.0f, 50.0f, 0.5f, 1);
    path_point(h, 1, 1000.0f, 60.0f, 0.25f, 0);
    path_point(h, 2, 2000.0f, 70.0f, 0.75f, 0);
    follow(h, target_x, 100.0f, 300.0f);
    h.rdram.write_f32(0x80337180, 3.0f);
    h.rdram.write_f32(0x80337184, 2.0f);
    h.rdram.write_f32(0x80337188, 4.0f);
    plant_sine(h, 0x4000, 1.0f);  // also cos(0)
    plant_sine(h, 0xC000, -1.0f); // also cos(0x8000)
}

} // namespace

// Follows one frame on the first segment in full. The three measurements serve, in order, the
// segment's direction, the angles for turning the focus back, and the yaw that is returned.
TEST(Group14_136, PathFollowingFrame) {
    PathFakes fakes;
    // From A to B: pitch -0x4000, yaw 0x8000; the segment frame turns by a half turn about
    // the vertical and a quarter turn about the horizontal axis.
    fakes.measures.results = {{1000.0f, -0x4000, static_cast<int16_t>(0x8000)}, {777.0f, 0x300, 0x400}, {1.0f, 0x11, 0x1234}};
    Harness h;
    path_scene(h, 0, 400.0f);
    put_vec(h, cam + 0x10, 600.0f, 200.0f, 400.0f);
    put_vec(h, 0x8033C7E8, 8.0f, -4.0f, 0.0f);
    h.args({cam, 0x80308800, cam + 0x10}).sets({reg::v0}).call(func_80281904, {{cam, 0x40}, {0x80308800, 12}, {0x8033C7E8, 12}});
    EXPECT_EQ(h.v0(), 0x1234u);

    // F = (400, 100 + 150 + 20, 300); S = (500, 0, 0); D = (-100, 270, 300), Q = (100, 200, 400);
    // in the segment's frame D = (100, -300, -270), Q = (-100, -400, -200), Q.z kept within 50
    // of D.z: -220. D becomes (-50, -150, -220) and K = (0, 0, 500 + 270).
    ASSERT_EQ(fakes.smoothing.calls().size(), 1u);
    EXPECT_EQ(fakes.smoothing.calls()[0].stack_words<2>(), (std::array<uint32_t, 2>{f32_to_bits(3.0f), f32_to_bits(200.0f)}));
    ASSERT_EQ(fakes.yaw_turn.calls().size(), 2u);
    ASSERT_EQ(fakes.pitch_turn.calls().size(), 2u);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(fakes.yaw_turn.calls()[k].a[0], fakes.yaw_turn.calls()[k].a[1]);
        // The vectors are turned by the negated angles of the segment: pitch -0x4000 becomes
        // 0x4000, while yaw 0x8000 is its own negative in 16 bits and arrives sign-extended.
        EXPECT_EQ(fakes.yaw_turn.calls()[k].a[2], 0xFFFF8000u);
        EXPECT_EQ(fakes.pitch_turn.calls()[k].a[2], 0x4000u);
    }
    ASSERT_EQ(fakes.back.calls().size(), 2u);
    EXPECT_EQ(fakes.back.calls()[0].a[0], cam + 0x10);
    // The yaw recorded for the position is half a turn away from the measured one: 0x8000 + 0x8000
    // wraps to 0 in 16 bits.
    EXPECT_EQ(fakes.triples[0], (std::array<int16_t, 3>{-0x4000, 0, 0}));
    EXPECT_EQ(fakes.back.calls()[1].a[0], cam + 0x04);
    EXPECT_EQ(fakes.triples[1], (std::array<int16_t, 3>{0x300, 0x400, 0}));
    expect_vec(h, cam + 0x04, 0.0f, 0.0f, 770.0f);
    // The position: A + D, plus the old offset eased by 2.5%.
    const float ox = 8.0f + 0.025f * (0.0f - 8.0f), oy = -4.0f + 0.025f * (0.0f + 4.0f);
    // The old offset (8, -4) eases to (7.8, -3.9). The expectations repeat the same float
    // arithmetic because the vector comparison is made against computed, not rounded, values.
    expect_vec(h, 0x8033C7E8, ox, oy, 0.0f);
    expect_vec(h, cam + 0x10, -50.0f + ox, -150.0f + oy, -220.0f);
    expect_vec(h, 0x80308800, 400.0f, 270.0f, 300.0f);
    ASSERT_EQ(fakes.measures.fake.calls().size(), 3u);
    // The last measurement runs from the focus to the camera, and its yaw is the return value. It
    // therefore belongs after the eased offset has been added to the position.
    EXPECT_EQ(fakes.measures.fake.calls()[2].a[0], 0x80308800u);
    EXPECT_EQ(fakes.measures.fake.calls()[2].a[1], cam + 0x10);
    EXPECT_EQ(h.rdram.word(0x8033C7DC), 0u);
    EXPECT_EQ(h.rdram.half(flags_b), 0u);
}

// The focus depth is held to [D.z - blend, D.z + blend] by testing the lower bound first, the upper one only
// otherwise: with a blend of -50 the bounds cross, and a depth below both ends at the lower bound's -220 (the
// upper test run after it would move it on to -320).
TEST(Group14_136, PathFocusDepthTestsTheLowerBoundFirst) {
    PathFakes fakes;
    fakes.measures.results = {{1000.0f, -0x4000, static_cast<int16_t>(0x8000)}, {777.0f, 0x300, 0x400}, {1.0f, 0x11, 0x1234}};
    Harness h;
    path_scene(h, 0, 400.0f);
    // Replaces the blend of 50 planted by path_scene and so must follow it. The bounds become -270
    // + 50 = -220 below and -270 - 50 = -320 above.
    path_point(h, 0, 0.0f, -50.0f, 0.5f, 1);
    put_vec(h, cam + 0x10, 600.0f, 300.0f, 400.0f); // in the segment's frame Q.z = -300, D.z = -270
    put_vec(h, 0x8033C7E8, 8.0f, -4.0f, 0.0f);
    h.args({cam, 0x80308800, cam + 0x10}).sets({reg::v0}).call(func_80281904, {{cam, 0x40}, {0x80308800, 12}, {0x8033C7E8, 12}});
    EXPECT_EQ(h.rdram.f32(cam + 0x18), -220.0f);
}

// F.y = (target y + 150) + v in single precision: y = -140.20166 and v = 40.1 give 0x424797E6, where
// y + (150 + v) would give 0x424797E8.
TEST(Group14_136, PathFocusHeightSumsInItsOrder) {
    PathFakes fakes;
    // The expected height needs v = 40.1, so this fake, built after the one in PathFakes that
    // supplies 20, is the one the call must reach. Both outputs get the same value, which keeps
    // the check on the sum alone.
    Fake<fn::func_8027FC18> smoothing([](uint8_t* rdram, velkor_context* c) {
        swc1(rdram, gpr(c, reg::a0), 40.1f);
        swc1(rdram, gpr(c, reg::a3), 40.1f);
    });
    Harness h;
    path_scene(h, 0, 400.0f);
    // Replaces the target height of 100 set by path_scene; the order of these two calls matters.
    follow(h, 400.0f, -140.20166015625f, 300.0f);
    put_vec(h, cam + 0x10, 600.0f, 200.0f, 400.0f);
    h.args({cam, 0x80308800, cam + 0x10}).call(func_80281904, {{cam, 0x40}, {0x80308800, 12}, {0x8033C7E8, 12}});
    EXPECT_EQ(h.rdram.word(0x80308800 + 4), 0x424797E6u);
}

// The first two segments have their midpoints at x = 500 and 1500, so a target at 1500 favours the
// second and one at 400 the first. Moving on also needs a non-zero next marker, whereas going back
// does not: index 1 returns to 0 with the marker clear.
TEST(Group14_136, PathSegmentChanges) {
    struct Case {
        const char* name;
        uint32_t index;
        float target_x;
        int16_t has_next;
        uint32_t want_index;
    };
    const Case cases[] = {
        {"stays on the first segment", 0, 400.0f, 1, 0},
        {"advances to the nearer next", 0, 1500.0f, 1, 1},
        {"no next point: stays", 0, 1500.0f, 0, 0},
        {"goes back to the nearer previous", 1, 400.0f, 0, 0},
        {"index 0 never goes back", 0, -500.0f, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathFakes fakes;
        Harness h;
        path_scene(h, c.index, c.target_x);
        // This entry sits 24 bytes before the path. For a target at x = -500 it would form a
        // nearer segment, so an index that ran below 0 would show up as a change.
        put_vec(h, path - 24 + 4, -500.0f, 0.0f, 0.0f); // a point before the first: never taken
        put_s16(h, path + 24 * c.index + 0x18, c.has_next);
        put_vec(h, cam + 0x10, 600.0f, 200.0f, 400.0f);
        h.args({cam, 0x80308800, cam + 0x10}).call(func_80281904, {{cam, 0x40}, {0x80308800, 12}, {0x8033C7E8, 12}, {0x8033C7DC, 4}, {flags_b, 2}});
        EXPECT_EQ(h.rdram.word(0x8033C7DC), c.want_index);
        // A change of segment leaves flag 8 set for the next frame, where the offset is taken
        // anew; staying put leaves the flags at 0.
        EXPECT_EQ(h.rdram.half(flags_b), c.want_index != c.index ? 0x8u : 0u);
    }
}

// Flag 8 means that the segment changed in the frame before. The offset is then set to the gap
// between the old and the new path position, 600 - 50 = 550, and eased to 536.25. The camera thus
// goes from 600 to 586.25 instead of jumping to 50.
TEST(Group14_136, PathOffsetTakenAfterASegmentChange) {
    PathFakes fakes;
    Harness h;
    path_scene(h, 0, 400.0f);
    put_s16(h, flags_b, 0x9);
    put_vec(h, cam + 0x10, 600.0f, 200.0f, 400.0f);
    // identity measures: the position becomes A + D = (50, 135, 350); offset = P - that.
    h.args({cam, 0x80308800, cam + 0x10}).call(func_80281904, {{cam, 0x40}, {0x80308800, 12}, {0x8033C7E8, 12}, {flags_b, 2}});
    // Flag 8 is used up by this frame, while the unrelated bit 1 stays as it was.
    EXPECT_EQ(h.rdram.half(flags_b), 0x1u);
    const float ox = 550.0f + 0.025f * (0.0f - 550.0f);
    EXPECT_EQ(h.rdram.f32(0x8033C7E8), ox);
    EXPECT_EQ(h.rdram.f32(cam + 0x10), 50.0f + ox);
}
