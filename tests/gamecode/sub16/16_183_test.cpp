// Object kinds at 0x802F6150-0x802FC414: release, periodic spawner, sinking platform, satellite, flap, waypoint wanderer and two set-up routines.
#include "unit16c_support.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using unit16c::Object;
using unit16c::w;
using unit16c::put_s16;
using unit16c::callees;
using unit16c::sn;
using unit16c::cs;

// Runs translated console routines, found by their addresses, on small emulated memory images and
// checks the object fields, outgoing calls and global bytes they leave behind. A test plants its
// inputs by byte offset in objects and by address in global memory, puts fakes in place of the
// callees, makes the call and then compares the results. The fakes record register and stack
// arguments and can supply a return value, so they must exist before the call. Most behaviour is
// covered by case tables with new memory for each row, and small fixture structs hold the set-up
// that several tests share.
TEST(Group16_183, TheReleaseThrowsTheObject) {
    Harness h;
    Object o(h, 2);
    // Start values full of set bits expose the masks: 0x7FFF must return as 0x7FEF, so just bit
    // 0x10 is cleared, and -1 at 0x8C must return as 0xFFFFFFF7, so just bit 0x08 is.
    o.s16(0x02, 0x7FFF);
    o.s32(0x124, 3);
    o.s32(0x8C, -1);
    o.s16(0x74, 0x0A01);
    Fake<fn::func_802A05D4> solid;
    Fake<fn::func_8029F820> show1;
    Fake<fn::func_8029F620> show2;
    h.call(func_802F6150, {o.range()});
    // The order of the three calls is checked as well as their presence.
    EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_802A05D4, fn::func_8029F820, fn::func_8029F620}));
    EXPECT_EQ(o.s16(0x02), 0x7FEF);
    EXPECT_EQ(o.s32(0x124), 0);
    EXPECT_EQ(static_cast<uint32_t>(o.s32(0x8C)), 0xFFFFFFF7u);
    EXPECT_EQ(o.f32(0xB8), 40.0f);
    EXPECT_EQ(o.f32(0xB0), 20.0f);
    EXPECT_EQ(o.s32(0xF4), 1);
    EXPECT_EQ(o.s32(0xFC), 0);
    // 0x0A01 loses bit 0x0200 and keeps 0x0800 and 0x0001, so the halfword is masked and not
    // overwritten.
    EXPECT_EQ(o.s16(0x74), 0x0801);
}

TEST(Group16_183, TheSpawnerEmitsFiveEveryTwoHundredFiftySixFrames) {
    struct Case {
        int32_t frames;
        // The answer given by the faked range check. When it is 0 even the counter reset is
        // skipped, which is why a count of 256 stays 256 in the last row.
        uint32_t near;
        // The height limit is inclusive: with the spawner at 500, a player at 1500.0 still allows
        // a spawn and one at 1500.5 does not, so the player may be at most 1000 higher.
        float player_y;
        bool spawns;
        // Counts below 256 are left as they are. At 256 the counter returns to 0 together with a
        // spawn, while 300 also returns to 0 but spawns nothing, so an overshot count recovers
        // without an extra child.
        int32_t frames_after;
    };
    // the spawner is at y 500
    const Case cases[] = {
        {64, 1, 0.0f, true, 64},      {63, 1, 0.0f, false, 63},   {128, 1, 0.0f, true, 128}, {192, 1, 0.0f, true, 192},
        {224, 1, 0.0f, true, 224},    {160, 1, 0.0f, false, 160}, {255, 1, 0.0f, false, 255}, {256, 1, 0.0f, true, 0},
        {300, 1, 0.0f, false, 0},     {64, 0, 0.0f, false, 64},   {64, 1, 1500.0f, true, 64}, {64, 1, 1500.5f, false, 64},
        {256, 0, 0.0f, false, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.frames << " " << c.near << " " << c.player_y);
        Harness h;
        Object o(h, 2);
        Object player(h, 0, false);
        Object child(h, 5, false);
        h.rdram.write_words(0x80361158, {player.at});
        player.f32(0x24, c.player_y);
        o.f32(0xA0, -10.0f);
        o.f32(0xA4, 500.0f);
        o.f32(0xA8, 30.5f);
        o.s32(0x154, c.frames);
        // Read before the call, because the later checks need the child's own starting values to
        // show that a field was left untouched.
        const float sx = child.f32(0x2C), sz = child.f32(0x34);
        Fake<fn::func_802E5208> within{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.near); }};
        Fake<fn::func_8029EDCC> spawn{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, child.at); }};
        h.call(func_802F6448, {o.range(), child.range()});
        // The range check runs exactly once in every row, including frames on which nothing could
        // spawn.
        ASSERT_EQ(within.calls().size(), 1u);
        EXPECT_EQ(within.calls()[0].f12, -10.0f);
        EXPECT_EQ(within.calls()[0].f14, 500.0f);
        // In the MIPS o32 calling convention only the first two leading floats travel in f12 and
        // f14. The third is passed as raw bits in a2, so it is compared as a bit pattern, and the
        // integer 6000 follows in a3.
        EXPECT_EQ(within.calls()[0].a[2], f32_to_bits(30.5f));
        EXPECT_EQ(within.calls()[0].a[3], 6000u);
        ASSERT_EQ(spawn.calls().size(), c.spawns ? 1u : 0u);
        if (c.spawns) {
            EXPECT_EQ(spawn.calls()[0].a[0], o.at);
            EXPECT_EQ(spawn.calls()[0].a[1], 54u);
            EXPECT_EQ(spawn.calls()[0].a[2], 0x13004244u);
        }
        EXPECT_EQ(child.f32(0x2C), c.spawns && c.frames == 256 ? 2.0f : sx);
        // The second scale field is written only by the spawn at count 256. The other rows check
        // just that it does not hold 2.0.
        EXPECT_EQ(child.f32(0x30) == 2.0f, c.spawns && c.frames == 256);
        EXPECT_EQ(child.f32(0x34), sz);
        EXPECT_EQ(o.s32(0x154), c.frames_after);
    }
}

namespace {

// Shared start state for the platform tests: a player at a fixed offset from a platform turned by
// 0x1800, with the sine table planted first because both the tilt and the sway read it.
struct Platform {
    Harness h;
    Object o{h, 2};
    Object player{h, 0, false};
    Platform(bool stood, float vy, float depth, int32_t bob) {
        sub16::plant_sine_table(h);
        h.rdram.write_words(0x80361158, {player.at});
        // The player's word at 0x214 holds the address of the object stood on. The other case
        // stores a different nonzero address, so the routine has to compare it with its own object
        // and not merely test for zero.
        player.s32(0x214, static_cast<int32_t>(stood ? o.at : o.at + 0x260));
        player.f32(0x20, 130.0f);
        player.f32(0x28, -47.0f);
        o.f32(0xA0, 100.0f);
        o.f32(0xA8, -20.0f);
        o.s32(0xC8, 0x1800);
        o.f32(0xB0, vy);
        o.f32(0xF8, depth);
        o.s32(0x100, bob);
        o.f32(0x168, 1000.0f);
        // Odd values of both signs make the rounding visible when the tilt is halved: -9 becomes
        // -4 and 7 becomes 3. When the platform is stood on, both are overwritten.
        o.s32(0xD0, -9);
        o.s32(0xD8, 7);
    }
};

} // namespace

TEST(Group16_183, TheStoodOnPlatformTiltsAndSinks) {
    struct Case {
        float vy, depth;
        float vy_after, depth_after;
        float player_x = 130.0f;
    };
    // The speed drops by 1 first, is held at 0 from below, and is then added to the depth. So 10
    // gives speed 9 and depth 9, while 0.5 and -3 both give speed 0 and leave the depth alone.
    // From 85 the sum would be 94, which is held at 90.
    const Case cases[] = {{10.0f, 0.0f, 9.0f, 9.0f}, {1.0f, 44.0f, 0.0f, 44.0f}, {0.5f, 10.0f, 0.0f, 10.0f},
                          {10.0f, 85.0f, 9.0f, 90.0f}, {-3.0f, 5.0f, 0.0f, 5.0f},
                          {10.0f, 0.0f, 9.0f, 9.0f, 40100.0f}};  // lx 33273 is cut to -32263
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.vy << " " << c.depth << " " << c.player_x);
        Platform p(true, c.vy, c.depth, 3);
        p.player.f32(0x20, c.player_x);
        p.h.call(func_802F665C, {p.o.range()});
        // The player's offset (30, -27 in the usual rows) is turned by the negated yaw into the
        // platform's own axes. Masking -0x1800 to 16 bits gives the table angle 0xE800.
        const uint32_t a = static_cast<uint32_t>(-0x1800) & 0xFFFF;
        const float s = sn(p.h, a), co = cs(p.h, a), dx = c.player_x - 100.0f, dz = -27.0f;
        // The float is cut to a 32-bit integer and then to 16 bits, in that order. The doubling
        // for the tilt comes after the cut, so -32263 gives a stored tilt of 64526.
        const int16_t lx = static_cast<int16_t>(static_cast<int32_t>(s * dz + co * dx));
        const int16_t lz = static_cast<int16_t>(static_cast<int32_t>(co * dz - s * dx));
        EXPECT_EQ(p.o.s32(0xD0), 2 * lz);
        EXPECT_EQ(p.o.s32(0xD8), -2 * lx);
        EXPECT_EQ(p.o.f32(0xB0), c.vy_after);
        EXPECT_EQ(p.o.f32(0xF8), c.depth_after);
        // The sway uses the counter as it was before this call, 3, although the field holds 4
        // afterwards. A step is 2048 angle units, so 32 steps make a full turn of 65536.
        EXPECT_EQ(p.o.f32(0xA4), 1000.0f - 64.0f - c.depth_after + 10.0f * sn(p.h, 3 * 2048));
        EXPECT_EQ(p.o.s32(0x100), 4);
    }
}

TEST(Group16_183, ThePlatformSinksFortyFiveOverNineFrames) {
    Platform p(true, 10.0f, 0.0f, 0);
    // The same platform is called twelve times, so speed and depth carry over: 9 + 8 + ... + 1 is
    // 45 after nine calls, and the remaining three add nothing because the speed stays at 0.
    for (int i = 0; i < 12; ++i) p.h.call(func_802F665C, {p.o.range()});
    EXPECT_EQ(p.o.f32(0xF8), 45.0f);
}

TEST(Group16_183, TheLeftPlatformLevelsAndRises) {
    struct Case {
        float depth, depth_after;
        int32_t bob, bob_after;
        float home = 1000.0f;
    };
    // home 0.1: (home - 64 - depth) + sway rounds apart from every regrouping
    const Case cases[] = {{45.0f, 40.0f, 31, 0}, {4.0f, 0.0f, 30, 31}, {5.0f, 0.0f, 0, 1}, {35.594845f, 30.594845f, 20, 21, 0.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        // Speed starts at 2 and must end at 10, so leaving the platform rearms the next sinking.
        // Depth falls by 5 per call and stops at 0, and the sway counter wraps from 31 to 0.
        Platform p(false, 2.0f, c.depth, c.bob);
        p.o.f32(0x168, c.home);
        p.h.call(func_802F665C, {p.o.range()});
        EXPECT_EQ(p.o.s32(0xD0), -4);  // -9 / 2 toward zero
        EXPECT_EQ(p.o.s32(0xD8), 3);
        EXPECT_EQ(p.o.f32(0xF8), c.depth_after);
        EXPECT_EQ(p.o.f32(0xB0), 10.0f);
        // Bits are compared because the order of the float operations matters here. The sway again
        // comes from the counter before it advances.
        EXPECT_EQ(f32_to_bits(p.o.f32(0xA4)), f32_to_bits(c.home - 64.0f - c.depth_after + 10.0f * sn(p.h, static_cast<uint32_t>(c.bob * 2048))));
        EXPECT_EQ(p.o.s32(0x100), c.bob_after);
    }
}

TEST(Group16_183, TheSatelliteKeepsToItsSphere) {
    // The radius is 300 + 400 times the variant: 2 gives 1100, and -1 gives -100, a negative
    // radius that is used without clamping.
    struct Case {
        int32_t variant;
        float r;
        int16_t parent_active;
    };
    // variant 8 (radius 3500): (r·sin p)·sin y and (r·sin p)·cos y each round apart from r·(sin p·sin y)
    const Case cases[] = {{0, 300.0f, 1}, {2, 1100.0f, 5}, {-1, -100.0f, 0}, {8, 3500.0f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        Harness h;
        sub16::plant_sine_table(h);
        Object o(h, 2);
        Object parent(h, 3, false);
        o.s32(0x68, static_cast<int32_t>(parent.at));
        o.s32(0x144, c.variant);
        // Both angles lie outside 16 bits so that the wrap shows: 0x12345 is looked up as 0x2345
        // and -0x3000 as 0xD000.
        parent.s32(0xD0, 0x12345);
        parent.s32(0xD4, -0x3000);
        parent.f32(0xA0, 10.0f);
        parent.f32(0xA4, 20.0f);
        parent.f32(0xA8, 30.0f);
        parent.s16(0x74, c.parent_active);
        const int16_t active = o.s16(0x74);
        Fake<fn::func_802A34A4> hitbox;
        h.call(func_802F7760, {o.range()});
        const uint32_t p = 0x2345, y = 0xD000;
        EXPECT_EQ(f32_to_bits(o.f32(0xA0)), f32_to_bits(10.0f + c.r * sn(h, p) * sn(h, y)));
        EXPECT_EQ(f32_to_bits(o.f32(0xA4)), f32_to_bits(20.0f + c.r * cs(h, p)));
        EXPECT_EQ(f32_to_bits(o.f32(0xA8)), f32_to_bits(30.0f + c.r * sn(h, p) * cs(h, y)));
        ASSERT_EQ(hitbox.calls().size(), 1u);
        EXPECT_EQ(hitbox.calls()[0].a[0], o.at);
        EXPECT_EQ(hitbox.calls()[0].a[1], 0x8033280Cu);
        // A parent value of 0 clears the satellite's own halfword. A nonzero one is not copied:
        // with a parent value of 5 the satellite keeps what it had.
        EXPECT_EQ(o.s16(0x74), c.parent_active == 0 ? 0 : active);
    }
}

namespace {

struct Flap {
    Harness h;
    Object o{h, 2};
    Object parent{h, 3, false};
    Object grand{h, 4, false};
    // Builds a chain of three objects linked through 0x68. State, frame count and pitch belong to
    // the flap, the variant is read from its parent, and the word at 0xFC from the parent's
    // parent.
    Flap(int32_t state, int32_t frames, int32_t pitch, int32_t parent_state, int32_t grand_fc, int32_t variant) {
        o.s32(0x68, static_cast<int32_t>(parent.at));
        parent.s32(0x68, static_cast<int32_t>(grand.at));
        o.s32(0x14C, state);
        o.s32(0x154, frames);
        o.s32(0xD0, pitch);
        parent.s32(0x14C, parent_state);
        parent.s32(0x144, variant);
        grand.s32(0xFC, grand_fc);
    }
};

struct FlapFakes {
    Fake<fn::func_8029EF64> spawn;
    Fake<fn::func_8031EB00> sound;
    Fake<fn::func_802E5C6C> digit;
};

} // namespace

TEST(Group16_183, TheFlapFollowsItsParentsState) {
    struct Case {
        int32_t state, parent_state, pitch;
        int32_t state_after, pitch_after;
    };
    // State 0 leaves only for parent state 1, and state 2 only for parent state 0, without moving
    // on that frame. State 3 adds 2048 per call and ends only above zero: -2048 reaches exactly 0
    // and stays in state 3, while -2047 reaches 1, is set to 0 and returns to state 0. State 4
    // changes nothing.
    const Case cases[] = {{0, 1, 0, 1, 0}, {0, 2, 0, 0, 0}, {2, 0, -0x4000, 3, -0x4000}, {2, 1, -0x4000, 2, -0x4000},
                          {3, 1, -0x1000, 3, -0x800}, {3, 1, -2048, 3, 0}, {3, 1, -2047, 0, 0}, {4, 1, 77, 4, 77}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.state << " " << c.parent_state << " " << c.pitch);
        Flap f(c.state, 5, c.pitch, c.parent_state, 0, 1);
        FlapFakes fakes;
        f.h.call(func_802F7A58, {f.o.range()});
        EXPECT_EQ(f.o.s32(0x14C), c.state_after);
        EXPECT_EQ(f.o.s32(0xD0), c.pitch_after);
        EXPECT_TRUE(gvda::testing::call_log().empty());
    }
}

TEST(Group16_183, TheFlapSwingsDownAndSpawnsOnItsFirstFrame) {
    struct Case {
        int32_t frames, grand_fc, pitch, variant;
        bool spawns;
        uint32_t sound;  // 0 none
        int32_t pitch_after, state_after;
        bool digit;
    };
    // The pitch drops by 512 per call, and the state advances only when the result is below
    // -0x4000, after which it is held there: -0x3E01 becomes -0x4001, then -0x4000. Frame 0 always
    // makes a sound, but the spawn and the choice of sound depend on the grandparent's word being
    // 0.
    const Case cases[] = {
        {0, 0, 0, 1, true, 0x31228081, -512, 1, false},
        {0, 3, 0, 1, false, 0x31208081, -512, 1, false},
        {1, 0, 0, 1, false, 0, -512, 1, false},
        {9, 0, -0x3E00, 2, false, 0, -0x4000, 1, false},      // -0x4000 is not below
        {9, 0, -0x3E01, 2, false, 0, -0x4000, 2, true},
        {9, 0, -0x3E01, 4, false, 0, -0x4000, 2, false},      // variant 4 shows no digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.frames << " " << c.grand_fc << " " << c.pitch << " " << c.variant);
        Flap f(1, c.frames, c.pitch, 1, c.grand_fc, c.variant);
        FlapFakes fakes;
        f.h.call(func_802F7A58, {f.o.range()});
        ASSERT_EQ(fakes.spawn.calls().size(), c.spawns ? 1u : 0u);
        if (c.spawns) {
            EXPECT_EQ(fakes.spawn.calls()[0].a, (std::array<uint32_t, 4>{0, 0, w(-80), 120}));
            // The callee takes seven arguments. Four go in registers and the other three are read
            // from the caller's stack.
            EXPECT_EQ(fakes.spawn.calls()[0].stack_words<3>(), (std::array<uint32_t, 3>{f.o.at, 168, 0x130003BC}));
        }
        ASSERT_EQ(fakes.sound.calls().size(), c.sound != 0 ? 1u : 0u);
        if (c.sound != 0) {
            EXPECT_EQ(fakes.sound.calls()[0].a[0], c.sound);
            EXPECT_EQ(fakes.sound.calls()[0].a[1], f.o.at + 0x54);
        }
        EXPECT_EQ(f.o.s32(0xD0), c.pitch_after);
        EXPECT_EQ(f.o.s32(0x14C), c.state_after);
        ASSERT_EQ(fakes.digit.calls().size(), c.digit ? 1u : 0u);
        if (c.digit) {
            // The number shown is the parent's variant, not a field of the flap itself.
            EXPECT_EQ(fakes.digit.calls()[0].a, (std::array<uint32_t, 4>{static_cast<uint32_t>(c.variant), 0, w(-40), 0}));
        }
    }
}

namespace {

struct Wanderer {
    Harness h;
    Object o{h, 2};
    Wanderer(int32_t frames, int32_t index, uint32_t status, int16_t mode) {
        h.rdram.write_f64(0x80338960, 7.5);
        // Fills eight waypoints of four bytes, each an x halfword followed by a z halfword.
        // Different slopes tell entries and axes apart: entry 3 is x -100, z 1667.
        for (int16_t i = 0; i < 8; ++i) {
            put_s16(h, 0x8033282C + 4 * static_cast<uint32_t>(i), static_cast<int16_t>(-1000 + 300 * i));
            put_s16(h, 0x8033282C + 4 * static_cast<uint32_t>(i) + 2, static_cast<int16_t>(2000 - 111 * i));
        }
        h.rdram.write_f32(0x80338968, 11.5f);
        h.rdram.write_f32(0x8033896C, -22.5f);
        h.rdram.write_f32(0x80338970, 33.5f);
        put_s16(h, 0x8033C53E, mode);
        o.s32(0x154, frames);
        o.s32(0xFC, index);
        o.s32(0x134, static_cast<int32_t>(status));
        o.s32(0x14C, 0);
        o.f32(0xA0, 50.0f);
        o.f32(0xA4, 60.0f);
        o.f32(0xA8, -70.0f);
    }
};

} // namespace

TEST(Group16_183, TheWandererPicksANewWaypointAfterFrameNinety) {
    // r = 0.45: 7.5 * 0.45 = 3.375 -> 3
    Wanderer k(91, 1, 0x8000, 11);
    Fake<fn::func_80383CB4> random{[](uint8_t*, velkor_context* x) { set_f32(x, 0, 0.45f); }};
    // The returned word is stored as a signed value, so 0xFFFF9000 must appear in the field as
    // -0x7000.
    Fake<fn::func_8037A9A8> angle{[](uint8_t*, velkor_context* x) { sub16::returns_v0(x, 0xFFFF9000); }};
    Fake<fn::func_8029F464> animation;
    k.h.call(func_802F9054, {k.o.range()});
    EXPECT_EQ(k.o.s32(0xFC), 3);
    EXPECT_EQ(k.o.f32(0x164), -100.0f);
    EXPECT_EQ(k.o.f32(0x16C), 1667.0f);
    ASSERT_EQ(angle.calls().size(), 1u);
    // The z difference comes first and the x difference second, each taken as waypoint minus
    // position: 1667 + 70 and -100 - 50.
    EXPECT_EQ(angle.calls()[0].f12, 1667.0f + 70.0f);
    EXPECT_EQ(angle.calls()[0].f14, -100.0f - 50.0f);
    EXPECT_EQ(k.o.s32(0x100), -0x7000);
    EXPECT_EQ(k.o.s32(0x14C), 1);
    EXPECT_EQ(animation.calls().size(), 0u);  // the waiting part does not run
    // Mode 11 would have moved the object to the stored position had the waiting part run, so the
    // old x confirms that picking a waypoint ends the call.
    EXPECT_EQ(k.o.f32(0xA0), 50.0f);
}

TEST(Group16_183, TheWandererWaitsOtherwise) {
    struct Case {
        int32_t frames, index;
        uint32_t status;
        int16_t mode;
        bool draws;
        int32_t state_after;
        bool placed;
    };
    // A draw needs more than 90 frames. Modes 11 and 12 move the object to the stored position and
    // set state 10, and this wins over status 0x8000, which alone gives state 2. The neighbouring
    // modes 10 and 13 do nothing.
    const Case cases[] = {
        {90, 1, 0, 0, false, 0, false},
        {91, 3, 0, 0, true, 0, false},          // the same index drawn: it waits this frame
        {10, 3, 0x8000, 0, false, 2, false},
        {10, 3, 0x8001, 0, false, 0, false},     // exactly 0x8000 only
        {10, 3, 0x18000, 0, false, 0, false},
        {10, 3, 0, 11, false, 10, true},
        {10, 3, 0x8000, 12, false, 10, true},
        {10, 3, 0, 13, false, 0, false},
        {10, 3, 0, 10, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.frames << " " << c.index << " " << c.status << " " << c.mode);
        Wanderer k(c.frames, c.index, c.status, c.mode);
        Fake<fn::func_80383CB4> random{[](uint8_t*, velkor_context* x) { set_f32(x, 0, 0.45f); }};
        Fake<fn::func_8037A9A8> angle;
        Fake<fn::func_8029F464> animation;
        k.h.call(func_802F9054, {k.o.range()});
        EXPECT_EQ(random.calls().size(), c.draws ? 1u : 0u);
        EXPECT_EQ(angle.calls().size(), 0u);
        // The animation call happens once in every waiting row, whichever state the routine ends
        // in.
        ASSERT_EQ(animation.calls().size(), 1u);
        EXPECT_EQ(animation.calls()[0].a[0], 0u);
        EXPECT_EQ(k.o.s32(0xFC), c.index);
        EXPECT_EQ(k.o.s32(0x14C), c.state_after);
        EXPECT_EQ(k.o.f32(0xA0), c.placed ? 11.5f : 50.0f);
        EXPECT_EQ(k.o.f32(0xA4), c.placed ? -22.5f : 60.0f);
        EXPECT_EQ(k.o.f32(0xA8), c.placed ? 33.5f : -70.0f);
    }
}

TEST(Group16_183, ThePayoutCountsUntilOneHundred) {
    struct Case {
        int16_t shown;
        uint32_t frame;
        uint32_t sound;
        bool counted, done;
    };
    // Exactly 100 finishes on any frame. Other values, 101 included, count only on frames whose
    // low two bits are 0, so 8 and 0xFFFFFFFC count while 9 and 10 do not.
    const Case cases[] = {{100, 8, 0x3058FF81, false, true}, {100, 9, 0x3058FF81, false, true}, {99, 8, 0x70150081, true, false},
                          {99, 9, 0, false, false},          {99, 10, 0, false, false},         {101, 0xFFFFFFFC, 0x70150081, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.shown << " " << c.frame);
        Harness h;
        Object o(h, 2);
        Object ps(h, 7, false);
        h.rdram.write_words(0x8032D93C, {ps.at});
        // Starting at 0xFF shows that the count is a single byte which wraps to 0x00.
        h.rdram.write({ps.at + 0xAD}, {0xFF});
        put_s16(h, 0x8033B260, c.shown);
        h.rdram.write_words(0x8032D5D4, {c.frame});
        // A value that is neither 0 nor 1 shows whether the flag byte was written at all.
        h.rdram.write({0x8032DD94}, {0x42});
        o.s32(0x14C, 5);
        Fake<fn::func_8031EB00> sound;
        h.call(func_802F95AC, {o.range(), {ps.at + 0xAD, 1}, {0x8032DD94, 1}});
        ASSERT_EQ(sound.calls().size(), c.sound != 0 ? 1u : 0u);
        if (c.sound != 0) {
            EXPECT_EQ(sound.calls()[0].a[0], c.sound);
            EXPECT_EQ(sound.calls()[0].a[1], 0x803331F0u);
        }
        EXPECT_EQ(h.rdram.byte(ps.at + 0xAD), c.counted ? 0x00 : 0xFF);
        EXPECT_EQ(h.rdram.byte(0x8032DD94), c.done ? 1 : 0x42);
        EXPECT_EQ(o.s32(0x14C), c.done ? 3 : 5);
    }
}

TEST(Group16_183, TheSetUpByVariant) {
    for (int32_t v : {4, 0, 1, 2, 3, 7, -2}) {
        SCOPED_TRACE(v);
        Harness h;
        Object o(h, 2);
        o.s32(0x144, v);
        // Four distinct words let each destination be matched to its source. The third must be a
        // valid float because it is passed on as the scale.
        h.rdram.write_words(0x803389EC, {0x11112222, 0x33334444, f32_to_bits(2.25f), 0x55556666});
        const int32_t e4 = o.s32(0xE4), a19c = o.s32(0x19C);
        const int16_t h1ae = o.s16(0x1AE);
        Fake<fn::func_8029F430> scale;
        h.call(func_802FBC4C, {o.range()});
        // Variant 4 has its own path: it takes its values from the planted words and stores 1 at
        // 0xF8 instead of the variant.
        if (v == 4) {
            EXPECT_EQ(o.s32(0xF8), 1);
            EXPECT_EQ(static_cast<uint32_t>(o.s32(0xF4)), 0x11112222u);
            EXPECT_EQ(static_cast<uint32_t>(o.s32(0x19C)), 0x33334444u);
            ASSERT_EQ(scale.calls().size(), 1u);
            EXPECT_EQ(scale.calls()[0].f12, 2.25f);
            EXPECT_EQ(static_cast<uint32_t>(o.s32(0xE4)), 0x55556666u);
            EXPECT_EQ(o.s16(0x1AE), h1ae);
            continue;
        }
        EXPECT_EQ(o.s32(0xF8), v);
        EXPECT_EQ(o.s32(0x19C), a19c);
        EXPECT_EQ(o.s32(0xE4), e4);
        // Variants above 1 store the variant minus 2, so 2 gives 0 and 7 gives 5, and are scaled
        // to 3. Those at or below 1, negative ones included, are not scaled.
        if (v > 1) {
            EXPECT_EQ(o.s16(0x1AE), v - 2);
            EXPECT_EQ(o.f32(0xF4), 4.0f);
            ASSERT_EQ(scale.calls().size(), 1u);
            EXPECT_EQ(scale.calls()[0].f12, 3.0f);
        } else {
            EXPECT_EQ(o.s16(0x1AE), h1ae);
            EXPECT_EQ(o.f32(0xF4), 1.0f);
            EXPECT_EQ(scale.calls().size(), 0u);
        }
    }
}

TEST(Group16_183, TheOvergrownObjectBursts) {
    struct Case {
        float scale;
        uint32_t mode;
        bool bursts, turns;
    };
    // The scale must be strictly above the planted limit of 2.0. Equality does not burst, and
    // neither does NaN, since comparing it gives false. Among the bursting rows, modes 3 and 4
    // keep the old facing while 1 and 5 turn.
    const Case cases[] = {{2.5f, 1, true, true}, {2.5f, 3, true, false}, {2.5f, 4, true, false}, {2.5f, 5, true, true},
                          {2.0f, 1, false, false}, {1.0f, 1, false, false}, {std::nanf(""), 1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.scale << " " << c.mode);
        Harness h;
        h.rdram.write_f32(0x80338A0C, 2.0f);
        Object o(h, 2);
        Object player(h, 0, false);
        h.rdram.write_words(0x80361158, {player.at});
        o.f32(0x2C, c.scale);
        o.s32(0xF8, 9);
        o.s32(0x14C, 1);
        o.s32(0xC8, 0x1234);
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_8029E694> angle{[](uint8_t*, velkor_context* x) { sub16::returns_v0(x, 0xFFFF8001); }};
        Fake<fn::func_802A04C0> model;
        Fake<fn::func_8029EDCC> spawn;
        Fake<fn::func_802A05B4> intangible;
        Fake<fn::func_802FB128> defeat;
        h.args({c.mode}).call(func_802FC414, {o.range()});
        EXPECT_EQ(defeat.calls().size(), c.bursts ? 0u : 1u);
        if (!c.bursts) {
            // Without a burst the call is handed to one other routine and nothing else is called.
            EXPECT_EQ(callees(), std::vector<fn::Id>{fn::func_802FB128});
            EXPECT_EQ(o.s32(0xF8), 9);
            continue;
        }
        ASSERT_EQ(sound.calls().size(), 1u);
        EXPECT_EQ(sound.calls()[0].a[0], 0x503EA081u);
        EXPECT_EQ(o.s32(0xF8), 0);
        EXPECT_EQ(o.s32(0x14C), 2);
        EXPECT_EQ(o.f32(0xB8), 20.0f);
        ASSERT_EQ(angle.calls().size(), c.turns ? 1u : 0u);
        if (c.turns) {
            EXPECT_EQ(angle.calls()[0].a[0], player.at);
            EXPECT_EQ(angle.calls()[0].a[1], o.at);
        }
        EXPECT_EQ(o.s32(0xC8), c.turns ? static_cast<int32_t>(0xFFFF8001) : 0x1234);
        ASSERT_EQ(model.calls().size(), 1u);
        EXPECT_EQ(model.calls()[0].a[0], 191u);
        ASSERT_EQ(spawn.calls().size(), 1u);
        EXPECT_EQ(spawn.calls()[0].a[0], o.at);
        EXPECT_EQ(spawn.calls()[0].a[1], 190u);
        EXPECT_EQ(spawn.calls()[0].a[2], 0x13001F3Cu);
        EXPECT_EQ(intangible.calls().size(), 1u);
        // This call must be the last of the burst, after the sound, model and spawn calls.
        EXPECT_EQ(callees().back(), fn::func_802A05B4);
    }
}
