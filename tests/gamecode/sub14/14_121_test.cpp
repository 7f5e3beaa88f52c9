// Swimming player physics.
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

// Base address of the 0xC8-byte state block that the tests fill and check by offset; the object it
// refers to through offset 0x88 is the separate address player.
constexpr uint32_t P = 0x8033B170;
constexpr Range player_state{P, 0xC8};
constexpr uint32_t floor_surface = 0x80302000;
constexpr uint32_t surface_flag = 0x8032DD30;
constexpr uint32_t area = 0x80302100;
constexpr uint32_t pull_1 = 0x80302200, pull_2 = 0x80302210;

// Writes consecutive floats 4 bytes apart, so a three-value list at P + 0x3C fills 0x3C, 0x40 and
// 0x44.
void put_f32s(Harness& h, uint32_t at, std::initializer_list<float> values) {
    for (float v : values) {
        h.rdram.write_f32(at, v);
        at += 4;
    }
}

// Sets only the object pointer, the water level and the position. The limits tested below hang
// from the level: with 1000, the surface flag turns on at 870 and movement is capped at 920.
void swimmer(Harness& h, int16_t water_level, float y) {
    h.rdram.write_words(P + 0x88, {player});
    put_s16(h, P + 0x76, water_level);
    put_f32s(h, P + 0x3C, {10.0f, y, 30.0f});
}

// The cosines are the 5120-entry table's entries 1024 further on, unwrapped.
void cos_sin(Harness& h, uint16_t angle, float sin_value, float cos_value) {
    // The two values are planted independently and need not be a real sine and cosine of the
    // angle. Unequal pairs show up a swapped sin and cos.
    plant_sine(h, angle, sin_value);
    // The index drops the low 4 bits of the angle. Angle 0x4000 gives entry 0x400, so its cosine
    // sits at 0x80388000. That cell is also the sine entry of the angle 0x4000 further on, so
    // angles a quarter turn apart would overwrite each other.
    h.rdram.plant_table<float>(0x80387000 + 4 * (angle >> 4), {cos_value});
}

} // namespace

// The flag is set from 130 under the water level upward, 1000 - 130 = 870 with the line itself
// included. The sound belongs to the change from 0 to 1, which is why the same height is silent
// when the flag was already up.
TEST(Group14_121, SurfaceFlag) {
    struct Case {
        float y;
        int16_t before;
        int16_t want_flag;
        bool sound;
    };
    const Case cases[] = {
        {870.0f, 0, 1, true},   // exactly at the line
        {869.9f, 1, 0, false},  // below: no bits, no sound
        {900.0f, 1, 1, false},  // still up
        {869.0f, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.y << " " << c.before);
        Fake<fn::func_8031EB00> sound;
        Harness h;
        swimmer(h, 1000, c.y);
        // Bits already present show that 0x400 is merged in, giving 0x411, and that nothing is
        // cleared when the swimmer is below the line.
        h.rdram.write_words(P + 0x08, {0x11});
        put_s16(h, surface_flag, c.before);
        h.args({P, 0x400}).call(func_80270110, {player_state, {surface_flag, 2}});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(surface_flag)), c.want_flag);
        EXPECT_EQ(h.rdram.word(P + 0x08), c.want_flag != 0 ? 0x411u : 0x11u);
        // Must be an ASSERT, because the checks below index the first recorded call.
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x04316081u);
            EXPECT_EQ(sound.calls()[0].a[1], player + 0x54);
        }
    }
}

// Nearness means strictly less than 400 under the line at 920, so 520.0 fails and 520.5 passes.
// Flag 0x4 overrules it: at 900 the swimmer would be near, yet the result is 0. Drift is then -18,
// or -2 with action 0x20000. In the water, action bit 0x400 forces 0 ahead of the depth rule,
// which picks 1.25 near the surface and -2 deeper down.
TEST(Group14_121, NearTheSurfaceAndDrift) {
    struct Case {
        uint32_t flags, action;
        float y;
        uint32_t want_near;
        float want_drift;
    };
    const Case cases[] = {
        {0x4, 0, 900.0f, 0, -18.0f},          // out of water
        {0x4, 0x20000, 900.0f, 0, -2.0f},
        {0, 0, 520.5f, 1, 1.25f},             // 919.5 - 520.5 = 399.5
        {0, 0, 520.0f, 0, -2.0f},             // exactly 400 below the line
        {0, 0x400, 100.0f, 0, 0.0f},
        {0, 0x20400, 100.0f, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.flags << " " << c.action << " " << c.y);
        Harness h;
        swimmer(h, 1000, c.y);
        // Three words from offset 0x04: flags at 0x04, a zero at 0x08 and the action at 0x0C.
        h.rdram.write_words(P + 0x04, {c.flags, 0, c.action});
        h.args({P}).sets({reg::v0}).call(func_802701CC);
        EXPECT_EQ(h.v0(), c.want_near);
        // The drift comes back in f0, unlike the nearness result in v0, so a different register is
        // declared as changed.
        h.args({P}).sets_float({0}).call(func_80270234);
        EXPECT_EQ(h.f0(), c.want_drift);
    }
}

namespace {

// Answers for the three collision queries. The lambdas read the fields through this at call time,
// so a test may change a field after construction, but the struct must stay at its address while
// the fakes are in use.
struct CollisionFakes {
    uint32_t wall = 0;
    uint32_t floor = floor_surface;
    float floor_y = 0.0f, ceiling_y = 1000.0f;
    Fake<fn::func_80251A48> walls{[this](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, wall); }};
    Fake<fn::func_80381900> floors{[this](uint8_t* rdram, velkor_context* c) {
        // The floor query has two results: the surface address stored through the pointer in a3,
        // where 0 means no floor, and the height in f0.
        sw(rdram, gpr(c, reg::a3), floor);
        set_f32(c, 0, floor_y);
        // A caller that counted on a0 surviving would pass this value on to the ceiling query,
        // whose a0 is checked against N below.
        set_gpr(c, reg::a0, 0xA0A0A0A0); // a0 is the callee's to change
    }};
    Fake<fn::func_80251AFC> ceilings{[this](uint8_t*, velkor_context* c) { set_f32(c, 0, ceiling_y); }};
};

} // namespace

// Results: 0 moved freely, 1 lifted onto the floor, 2 held down by the ceiling, 3 refused, 4 moved
// along a wall. The body needs 160 of headroom: at 500 a ceiling of 660 just fits, while 659
// lowers y to 659 - 160 = 499. If floor and ceiling are less than 160 apart the move is refused,
// and a missing floor refuses it even when a wall was hit.
TEST(Group14_121, MoveWithCollision) {
    constexpr uint32_t N = 0x80303000;
    struct Case {
        const char* name;
        uint32_t wall, floor;
        float floor_y, ceiling_y;
        uint32_t want;
        float want_y;
    };
    const Case cases[] = {
        {"free", 0, floor_surface, 0.0f, 660.0f, 0, 500.0f},
        {"free along a wall", 7, floor_surface, 0.0f, 660.0f, 4, 500.0f},
        {"no floor", 7, 0, 0.0f, 2000.0f, 3, 11.0f},
        {"under a low ceiling", 0, floor_surface, 0.0f, 659.0f, 2, 499.0f},
        {"gap too narrow above the floor", 0, floor_surface, 400.0f, 559.5f, 3, 11.0f},
        {"gap of exactly 160 above the floor", 0, floor_surface, 400.0f, 560.0f, 2, 400.0f},
        {"floor at the point", 0, floor_surface, 500.0f, 660.0f, 0, 500.0f},
        {"onto the floor", 0, floor_surface, 520.0f, 680.0f, 1, 520.0f},
        {"floor above, gap too narrow", 0, floor_surface, 520.0f, 679.0f, 3, 11.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollisionFakes fakes;
        fakes.wall = c.wall;
        fakes.floor = c.floor;
        fakes.floor_y = c.floor_y;
        fakes.ceiling_y = c.ceiling_y;
        Harness h;
        put_f32s(h, P + 0x3C, {10.0f, 11.0f, 12.0f});
        // Recognizable old floor values, so that a refused move can be shown to leave the surface
        // and height alone as well as the position.
        h.rdram.write_words(P + 0x68, {0x1234});
        h.rdram.write_f32(P + 0x70, -7.0f);
        put_f32s(h, N, {100.0f, 500.0f, 300.0f});
        h.args({P, N}).sets({reg::v0}).call(func_80270304, {player_state});
        EXPECT_EQ(h.v0(), c.want);

        // All three queries run exactly once in each case, even when there is no floor.
        ASSERT_EQ(fakes.walls.calls().size(), 1u);
        EXPECT_EQ(fakes.walls.calls()[0].a[0], N);
        EXPECT_EQ(fakes.walls.calls()[0].a[1], f32_to_bits(10.0f));
        EXPECT_EQ(fakes.walls.calls()[0].a[2], f32_to_bits(110.0f));
        ASSERT_EQ(fakes.floors.calls().size(), 1u);
        EXPECT_EQ(fakes.floors.calls()[0].f12, 100.0f);
        EXPECT_EQ(fakes.floors.calls()[0].f14, 500.0f);
        EXPECT_EQ(fakes.floors.calls()[0].a[2], f32_to_bits(300.0f));
        ASSERT_EQ(fakes.ceilings.calls().size(), 1u);
        EXPECT_EQ(fakes.ceilings.calls()[0].a[0], N);
        // The ceiling search starts from the floor height just found, not from the requested y.
        EXPECT_EQ(fakes.ceilings.calls()[0].a[1], f32_to_bits(c.floor_y));

        // Only result 3 leaves the state untouched; the other results store the new x and z, the
        // adjusted y and the floor together.
        const bool moved = c.want != 3;
        EXPECT_EQ(h.rdram.f32(P + 0x3C), moved ? 100.0f : 10.0f);
        EXPECT_EQ(h.rdram.f32(P + 0x40), c.want_y);
        EXPECT_EQ(h.rdram.f32(P + 0x44), moved ? 300.0f : 12.0f);
        EXPECT_EQ(h.rdram.word(P + 0x68), moved ? floor_surface : 0x1234u);
        EXPECT_EQ(h.rdram.f32(P + 0x70), moved ? c.floor_y : -7.0f);
    }
}

namespace {

// func_8037A9A8 faked from a list of angles, in order.
struct Angles {
    // Each call takes one value from the front, so the list must hold at least as many angles as
    // there are calls; front() on an empty deque is undefined. A pull point uses two, pitch and
    // then yaw.
    std::deque<int16_t> values;
    Fake<fn::func_8037A9A8> fake{[this](uint8_t*, velkor_context* c) {
        // Widened through int32_t so a negative angle fills the register with its sign, as a
        // signed 16-bit result would.
        set_gpr(c, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(values.front())));
        values.pop_front();
    }};
};

// One record is four signed halfwords, 8 bytes: the position and then the strength, where a
// negative strength pushes.
void pull_point(Harness& h, uint32_t at, int16_t x, int16_t y, int16_t z, int16_t strength) {
    put_s16_rows<4>(h, at, {{x, y, z, strength}});
}

} // namespace

// A floor of type 14 carries a current in its second halfword. The high byte picks the speed entry
// and the low byte is the top of the angle: 0x0140 gives entry 1 and angle 0x4000.
TEST(Group14_121, FloorCurrent) {
    Harness h;
    put_f32s(h, P + 0x3C, {0.0f, 0.0f, 0.0f});
    h.rdram.write_words(P + 0x68, {floor_surface});
    put_s16_rows<2>(h, floor_surface, {{14, 0x0140}}); // angle 0x4000, speed entry 1
    // The neighbours 7 and 9 make a wrong index visible, and the negative entry checks that the
    // speed is read as signed.
    put_s16_rows<3>(h, 0x8032DD38, {{7, -12, 9}}); // a signed speed
    h.rdram.write_words(0x8032DDCC, {area});
    cos_sin(h, 0x4000, 0.75f, 0.5f);
    constexpr uint32_t V = 0x80303000;
    put_f32s(h, V, {1.0f, 2.0f, 3.0f});
    h.args({P, V}).call(func_80270500, {{V, 12}});
    // The current is added to the velocity already there: x becomes 1 + 0.75 x -12 = -8 and z
    // becomes 3 + 0.5 x -12 = -3, while y keeps its value.
    EXPECT_EQ(h.rdram.f32(V), 1.0f + 0.75f * -12.0f);
    EXPECT_EQ(h.rdram.f32(V + 4), 2.0f);
    EXPECT_EQ(h.rdram.f32(V + 8), 3.0f + 0.5f * -12.0f);
}

// Pull falls off linearly, (1 - distance / range) x strength, with a range of 2000. Level 23 area
// 2 widens it to 4000, so 2000 away still gives 0.5 x 100 = 50, but only for positive strengths.
// The cutoff under 26 likewise applies to pulling and not to pushing.
TEST(Group14_121, PullPoints) {
    struct Case {
        const char* name;
        int16_t distance, strength, level, area_number;
        float want_pull;
    };
    const Case cases[] = {
        {"pull at half range", 1000, 100, 1, 1, 50.0f},
        {"at 26 it still pulls", 26, 1000, 1, 1, (1.0f - 26.0f / 2000.0f) * 1000.0f},
        {"nearer than 26", 25, 1000, 1, 1, 0.0f},
        {"at the range", 2000, 100, 1, 1, 0.0f},
        {"wider range in level 23 area 2", 2000, 100, 23, 2, 50.0f},
        {"level 23 elsewhere", 2000, 100, 23, 1, 0.0f},
        {"push", 1000, -100, 1, 1, -50.0f},
        {"push from very near", 10, -100, 1, 1, (1.0f - 10.0f / 2000.0f) * -100.0f},
        {"push out of range", 2000, -100, 23, 2, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Angles angles{{0x2000, 0x1000}}; // pitch, then yaw before the spin
        Harness h;
        put_f32s(h, P + 0x3C, {100.0f, 200.0f, 300.0f});
        h.rdram.write_words(P + 0x68, {floor_surface});
        h.rdram.write_words(0x8032DDCC, {area});
        // The area holds the address of an array of point addresses, and a zero entry stands for
        // no point.
        h.rdram.write_words(area + 0x2C, {pull_1, 0});
        put_s16(h, 0x8032DDF8, c.level);
        put_s16(h, 0x8033BACA, c.area_number);
        // The point lies straight along +z from the player, so dx and dy are 0 and the horizontal,
        // z and total distances are all c.distance.
        pull_point(h, pull_1, 100, 200, static_cast<int16_t>(300 + c.distance), c.strength);
        // The yaw is turned by a spin that grows as the point gets nearer. At 1000 it is 8192000 /
        // 2000 = 4096, which brings yaw 0x1000 to 0; at 10 it is 8110, and the difference wraps
        // below zero as an unsigned angle.
        const int16_t spin = static_cast<int16_t>(8192000.0f / (static_cast<float>(c.distance) + 1000.0f));
        const uint16_t yaw = static_cast<uint16_t>(0x1000 - spin);
        cos_sin(h, 0x2000, 0.25f, 0.75f);
        cos_sin(h, yaw, 0.125f, 0.625f);
        constexpr uint32_t V = 0x80303000;
        put_f32s(h, V, {1.0f, 2.0f, 3.0f});
        h.args({P, V}).call(func_80270500, {{V, 12}});

        // Both angles are asked for even when the pull turns out to be 0.
        ASSERT_EQ(angles.fake.calls().size(), 2u);
        EXPECT_EQ(angles.fake.calls()[0].f12, static_cast<float>(c.distance)); // h
        EXPECT_EQ(angles.fake.calls()[0].f14, 0.0f);                         // dy
        EXPECT_EQ(angles.fake.calls()[1].f12, static_cast<float>(c.distance)); // dz
        EXPECT_EQ(angles.fake.calls()[1].f14, 0.0f);                         // dx
        // At half range the pull is 50, so x gains 0.75 x 50 x 0.125 = 4.6875. The vertical part
        // uses sin(pitch) alone and is not affected by the yaw.
        EXPECT_EQ(h.rdram.f32(V), 1.0f + 0.75f * c.want_pull * 0.125f);
        EXPECT_EQ(h.rdram.f32(V + 4), 2.0f + 0.25f * c.want_pull);
        EXPECT_EQ(h.rdram.f32(V + 8), 3.0f + 0.75f * c.want_pull * 0.625f);
    }
}

TEST(Group14_121, PullKeepsItsOrderOfOperations) {
    // d = 1234, strength 77: pull = (1 - d / 2000) x 77 = 0x41EBED92. The velocity adds
    // (cos(pitch) x pull) x sin(yaw); the other groupings give other last bits.
    Angles angles{{0x2000, 0x1000}};
    Harness h;
    put_f32s(h, P + 0x3C, {100.0f, 200.0f, 300.0f});
    h.rdram.write_words(P + 0x68, {floor_surface});
    h.rdram.write_words(0x8032DDCC, {area});
    h.rdram.write_words(area + 0x2C, {pull_1, 0});
    put_s16(h, 0x8032DDF8, 1);
    pull_point(h, pull_1, 100, 200, 300 + 1234, 77);
    // 8192000 / 2234 is about 3666.97; rounding up would give a different angle.
    const uint16_t yaw = 0x1000 - 3666; // the spin 8192000 / 2234 truncated
    cos_sin(h, 0x2000, 0.3f, 0.647f);
    // Equal sine and cosine make the x and z additions identical, so the two results differ only
    // through their starting values 1 and 3.
    cos_sin(h, yaw, 0.661f, 0.661f);
    constexpr uint32_t V = 0x80303000;
    put_f32s(h, V, {1.0f, 2.0f, 3.0f});
    h.args({P, V}).call(func_80270500, {{V, 12}});
    EXPECT_EQ(f32_to_bits(h.rdram.f32(V)), 0x4159CC1Au);     // not 0x4159CC18 or 0x4159CC19
    EXPECT_EQ(h.rdram.f32(V + 4), 2.0f + 0.3f * bits_to_f32(0x41EBED92));
    EXPECT_EQ(f32_to_bits(h.rdram.f32(V + 8)), 0x4179CC1Au); // not 0x4179CC18 or 0x4179CC19
}

TEST(Group14_121, TwoPullPointsAndTheDistanceInThreeDimensions) {
    Angles angles{{0, 0, 0, 0}};
    Harness h;
    put_f32s(h, P + 0x3C, {0.0f, 0.0f, 0.0f});
    h.rdram.write_words(P + 0x68, {floor_surface});
    h.rdram.write_words(0x8032DDCC, {area});
    h.rdram.write_words(area + 0x2C, {pull_1, pull_2});
    pull_point(h, pull_1, -300, -1200, -400, 200); // h = 500, d = 1300; a point below the player
    pull_point(h, pull_2, 0, 0, 0, 5);          // at the player: no pull
    const int16_t spin = static_cast<int16_t>(8192000.0f / 2300.0f);
    cos_sin(h, 0, 0.0f, 1.0f);
    // The spin is 3561, so the yaw wraps to 0xF217, sine entry 3873. Its cosine entry is 3873 +
    // 1024 = 4897, past the first 4096 entries but inside the table.
    cos_sin(h, static_cast<uint16_t>(-spin), 0.5f, 0.25f);
    constexpr uint32_t V = 0x80303000;
    put_f32s(h, V, {0.0f, 0.0f, 0.0f});
    h.args({P, V}).call(func_80270500, {{V, 12}});
    ASSERT_EQ(angles.fake.calls().size(), 4u);
    // Differences are point minus player, so a point below gives a negative dy. The first call
    // takes h and dy, the second dz and dx.
    EXPECT_EQ(angles.fake.calls()[0].f12, 500.0f);
    EXPECT_EQ(angles.fake.calls()[0].f14, -1200.0f);
    EXPECT_EQ(angles.fake.calls()[1].f12, -400.0f);
    EXPECT_EQ(angles.fake.calls()[1].f14, -300.0f);
    const float pull = (1.0f - 1300.0f / 2000.0f) * 200.0f;
    EXPECT_EQ(h.rdram.f32(V), pull * 0.5f);
    EXPECT_EQ(h.rdram.f32(V + 8), pull * 0.25f);
}

// The new position is the old one plus a copy of the velocity, with currents added to that copy
// only under action 0x2000. A y above 920 is cut back and the vertical velocity zeroed: 400 + 600
// becomes 920 with 0. Landing exactly on 920 keeps the velocity.
TEST(Group14_121, MovementStep) {
    struct Case {
        const char* name;
        uint32_t action;
        float vy;
        float want_y, want_vy;
    };
    const Case cases[] = {
        {"below the line", 0, 10.0f, 410.0f, 10.0f},
        {"capped at the line", 0, 600.0f, 920.0f, 0.0f},
        {"at the line", 0, 520.0f, 920.0f, 520.0f},
        {"with currents", 0x2000, 10.0f, 410.0f, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollisionFakes fakes;
        // Floor and ceiling are far enough away that only the water line can alter y.
        fakes.floor_y = -100.0f;
        fakes.ceiling_y = 5000.0f;
        // This fake has to copy the three words for real, since the step is built from the
        // destination and not from P + 0x48.
        Fake<fn::func_80378800> copy{[](uint8_t* rdram, velkor_context* ctx) {
            for (uint32_t i = 0; i < 12; i += 4) {
                sw(rdram, gpr(ctx, reg::a0) + i, lw(rdram, gpr(ctx, reg::a1) + i));
            }
        }};
        Fake<fn::func_8037897C> angles;
        Harness h;
        swimmer(h, 1000, 400.0f);
        h.rdram.write_words(P + 0x0C, {c.action});
        put_f32s(h, P + 0x48, {1.0f, c.vy, 2.0f});
        put_s16_rows<3>(h, P + 0x2C, {{0x1200, -0x3400, 0x0056}});
        h.rdram.write_words(P + 0x68, {floor_surface});
        // The floor carries a current in each case, so the cases without 0x2000 show that it is
        // ignored.
        put_s16_rows<2>(h, floor_surface, {{14, 0x4000}}); // current along angle 0, entry 0x40
        put_s16(h, 0x8032DD38 + 2 * 0x40, 8);
        cos_sin(h, 0, 0.0f, 1.0f);
        h.rdram.write_words(0x8032DDCC, {area});
        h.args({P}).sets({reg::v0}).call(func_80270918, {player_state, {player, 0x30}});
        EXPECT_EQ(h.v0(), 0u);
        ASSERT_EQ(copy.calls().size(), 1u);
        EXPECT_EQ(copy.calls()[0].a[1], P + 0x48);
        const float dz = c.action != 0 ? 8.0f : 0.0f;
        EXPECT_EQ(h.rdram.f32(P + 0x3C), 11.0f);
        EXPECT_EQ(h.rdram.f32(P + 0x40), c.want_y);
        EXPECT_EQ(h.rdram.f32(P + 0x44), 32.0f + dz);
        EXPECT_EQ(h.rdram.f32(P + 0x4C), c.want_vy);
        EXPECT_EQ(h.rdram.f32(P + 0x50), 2.0f); // the velocity itself keeps no current
        EXPECT_EQ(h.rdram.f32(player + 0x20), 11.0f);
        EXPECT_EQ(h.rdram.f32(player + 0x24), c.want_y);
        EXPECT_EQ(h.rdram.f32(player + 0x28), 32.0f + dz);
        ASSERT_EQ(angles.calls().size(), 1u);
        EXPECT_EQ(angles.calls()[0].a[0], player + 0x1A);
        // Only the pitch is negated on its way to the object; the other two angles keep their
        // sign.
        EXPECT_EQ(static_cast<int32_t>(angles.calls()[0].a[1]), -0x1200);
        EXPECT_EQ(static_cast<int32_t>(angles.calls()[0].a[2]), -0x3400);
        EXPECT_EQ(static_cast<int32_t>(angles.calls()[0].a[3]), 0x56);
        // Setting the object's angles comes after the other faked calls, including the collision
        // queries.
        ASSERT_EQ(call_log().back().callee, fn::func_8037897C);
    }
}

TEST(Group14_121, MovementStepResultIsTheCollisionResult) {
    CollisionFakes fakes;
    fakes.floor = 0;
    // An empty fake only records the call and copies nothing. The outcome does not depend on the
    // requested point, because a missing floor gives result 3 for any of them.
    Fake<fn::func_80378800> copy;
    Fake<fn::func_8037897C> angles;
    Harness h;
    swimmer(h, 1000, 400.0f);
    h.rdram.write_words(P + 0x0C, {0});
    h.args({P}).sets({reg::v0}).call(func_80270918, {player_state, {player, 0x30}});
    EXPECT_EQ(h.v0(), 3u);
}

TEST(Group14_121, DrawnPitch) {
    struct Case {
        int16_t pitch;
        int16_t want_pitch;
        float want_y;
    };
    const Case cases[] = {
        {0x1000, 0x1400, bits_to_f32(0x42D33C7F)}, // 100 + 60 x (s x s); (60 x s) x s gives 0x42D33C80
        {7, 8, 100.0f},        // 70 / 8 truncates
        {-7, -4, 100.0f},      // -42 / 10 truncates toward zero
        {-0x1000, -0x999, 100.0f},
        {0, 0, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        Harness h;
        h.rdram.write_words(P + 0x88, {player});
        put_s16(h, player + 0x1A, c.pitch);
        h.rdram.write_f32(player + 0x24, 100.0f);
        // Planted at the unscaled pitch, so the height must use the angle from before the 10 / 8
        // scaling.
        plant_sine(h, 0x1000, 0.306f);
        // Squaring would hide the sign, so this nonzero sine makes a lift wrongly applied to
        // negative pitch show up in y.
        plant_sine(h, static_cast<uint16_t>(-0x1000), -0.306f);
        h.args({P}).call(func_80270A74, {{player, 0x30}});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(player + 0x1A)), c.want_pitch);
        EXPECT_EQ(h.rdram.f32(player + 0x24), c.want_y);
    }
}

// Speed, vertical velocity, pitch and the angle at 0x30 are eased, while the halfwords at 0x32 and
// 0x34 go straight to 0. The horizontal velocity is then rebuilt from the eased values.
TEST(Group14_121, EaseToRest) {
    Fake<fn::func_8037A8B4> ease_f{[](uint8_t*, velkor_context* c) { set_f32(c, 0, get_f32(c, 12) * 0.5f); }};
    // Two distinct answers tell the pitch result, 0x2000, apart from the result for the angle at
    // 0x30.
    Fake<fn::func_8037A860> ease_s{[](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, gpr(c, reg::a0) == 0x3000 ? 0x2000 : 0x10); }};
    Harness h;
    swimmer(h, 1000, 900.0f); // near the surface: drift 1.25
    h.rdram.write_words(P + 0x04, {0, 0, 0});
    put_s16_rows<5>(h, P + 0x2C, {{0x3000, 0x1000, -0x20, 0x11, 0x22}});
    put_f32s(h, P + 0x48, {9.0f, 6.0f, 9.0f});
    h.rdram.write_f32(P + 0x54, 8.0f);
    // Only the eased pitch 0x2000 gets table entries; the old 0x3000 has none planted for it.
    cos_sin(h, 0x2000, 0.5f, 0.75f);
    cos_sin(h, 0x1000, 0.25f, 0.875f);
    h.args({P}).call(func_80270B4C, {player_state});

    ASSERT_EQ(ease_f.calls().size(), 2u);
    EXPECT_EQ(ease_f.calls()[0].f12, 8.0f);
    EXPECT_EQ(ease_f.calls()[0].f14, 0.0f);
    EXPECT_EQ(ease_f.calls()[0].a[2], f32_to_bits(1.0f));
    EXPECT_EQ(ease_f.calls()[0].a[3], f32_to_bits(1.0f));
    EXPECT_EQ(ease_f.calls()[1].f12, 6.0f);
    // The vertical velocity eases toward the drift for the current depth, and the steps up and
    // down differ, 2 and 1.
    EXPECT_EQ(ease_f.calls()[1].f14, 1.25f);
    EXPECT_EQ(ease_f.calls()[1].a[2], f32_to_bits(2.0f));
    EXPECT_EQ(ease_f.calls()[1].a[3], f32_to_bits(1.0f));
    ASSERT_EQ(ease_s.calls().size(), 2u);
    EXPECT_EQ(ease_s.calls()[0].a, (std::array<uint32_t, 4>{0x3000, 0, 512, 512}));
    EXPECT_EQ(ease_s.calls()[1].a, (std::array<uint32_t, 4>{static_cast<uint32_t>(-0x20), 0, 256, 256}));
    EXPECT_EQ(h.rdram.half(P + 0x32), 0u);
    EXPECT_EQ(h.rdram.half(P + 0x34), 0u);
    EXPECT_EQ(h.rdram.f32(P + 0x54), 4.0f);
    EXPECT_EQ(h.rdram.f32(P + 0x4C), 3.0f);
    EXPECT_EQ(h.rdram.half(P + 0x2C), 0x2000u);
    EXPECT_EQ(h.rdram.half(P + 0x30), 0x10u);
    // 0.75 x 4 x 0.25 uses the speed after easing; the old 9.0 is replaced, not added to.
    EXPECT_EQ(h.rdram.f32(P + 0x48), 0.75f * 4.0f * 0.25f);
    EXPECT_EQ(h.rdram.f32(P + 0x50), 0.75f * 4.0f * 0.875f);
}

// The order of the steps matters. Action 0x200 first takes off 2, the speed is then limited to
// 0..28, and last 0.5 comes off if it is still above the target. So 40 with target 20 gives 28 -
// 0.5 = 27.5, and -3 with target -5 is raised to 0 and ends at -0.5, below the lower limit. A
// speed under the target is not increased.
TEST(Group14_121, ForwardSpeed) {
    struct Case {
        uint32_t action;
        float speed, target;
        float want;
    };
    const Case cases[] = {
        {0, 10.0f, 16.0f, 10.0f},    {0, 20.0f, 16.0f, 19.5f},   {0x200, 20.0f, 16.0f, 17.5f},
        {0x200, 1.0f, 16.0f, 0.0f},  {0, -3.0f, -5.0f, -0.5f},   {0, 40.0f, 30.0f, 28.0f},
        {0, 40.0f, 20.0f, 27.5f},    {0, 16.0f, 16.0f, 16.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.action << " " << c.speed << " " << c.target);
        Harness h;
        swimmer(h, 1000, 100.0f); // deep: drift -2
        h.rdram.write_words(P + 0x04, {0, 0, c.action});
        put_s16_rows<2>(h, P + 0x2C, {{0x2000, 0x1000}});
        h.rdram.write_f32(P + 0x54, c.speed);
        cos_sin(h, 0x2000, 0.5f, 0.75f);
        cos_sin(h, 0x1000, 0.25f, 0.875f);
        // The target is a float passed in an integer register, hence its bit pattern.
        h.args({P, f32_to_bits(c.target)}).call(func_80270C94, {player_state});
        EXPECT_EQ(h.rdram.f32(P + 0x54), c.want);
        EXPECT_EQ(h.rdram.f32(P + 0x48), 0.75f * c.want * 0.25f);
        // Vertical velocity is the drift plus speed x sin(pitch), so even at speed 0 a deep
        // swimmer sinks at -2.
        EXPECT_EQ(h.rdram.f32(P + 0x4C), -2.0f + c.want * 0.5f);
        EXPECT_EQ(h.rdram.f32(P + 0x50), 0.75f * c.want * 0.875f);
    }
}

TEST(Group14_121, VelocityKeepsItsOrderOfOperations) {
    // cos(pitch) x speed x sin(facing), left to right: cos(pitch) x (speed x sin(facing))
    // rounds 13.7 to other last bits.
    Harness h;
    swimmer(h, 1000, 100.0f);
    h.rdram.write_words(P + 0x04, {0, 0, 0});
    put_s16_rows<2>(h, P + 0x2C, {{0x2000, 0x1000}});
    // Being under the target of 16 and without action 0x200, 13.7 reaches the products unchanged.
    h.rdram.write_f32(P + 0x54, 13.7f);
    cos_sin(h, 0x2000, 0.5f, 0.7071f);
    cos_sin(h, 0x1000, 0.3f, 0.9539f);
    h.args({P, f32_to_bits(16.0f)}).call(func_80270C94, {player_state});
    EXPECT_EQ(f32_to_bits(h.rdram.f32(P + 0x48)), 0x4039FEDEu); // not 0x4039FEDF
    EXPECT_EQ(f32_to_bits(h.rdram.f32(P + 0x4C)), 0x409B3333u);
    EXPECT_EQ(f32_to_bits(h.rdram.f32(P + 0x50)), 0x4113D9D9u); // not 0x4113D9DA
}
