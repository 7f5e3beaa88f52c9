// Object behaviour steps, third group.
#include "game_test_kit.h"
#include "object_steps.h"
#include "sub12_support.h"
#include "gvda/records.h"

#include <cmath>
#include <numbers>

#include <array>
#include <string>
#include <vector>

using namespace gvda;
using namespace object_steps;
using namespace sub12;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Addresses in the emulated memory. The cur and ref objects are reached through pointer cells that
// the fixture fills, while linked is reached through a field of cur, so the three must stay apart
// for a write to one not to show up in another.
constexpr uint32_t cur = 0x80300000;
constexpr uint32_t ref = 0x80301000;
constexpr uint32_t linked = 0x80302000;
constexpr uint32_t whole = 0x260;

// Each field from 0x88 up to 0x19C starts as 0x01000000 plus its own offset, so a test can tell an
// untouched field from one written with zero. The state at 0x14C, for instance, starts as
// 0x0100014C. Tests overwrite only the inputs they care about and compare the rest with this
// pattern.
struct Object : Harness {
    Object() {
        rdram.write_words(0x80361160, {cur});
        rdram.write_words(0x80361158, {ref});
        // Fields below 0x88 are outside the fill. The link at 0x68 is planted on its own, and a
        // test that needs 0x74 has to write that itself.
        for (uint32_t off = 0x88; off < 0x1A0; off += 4) {
            rdram.write_words(cur + off, {0x01000000u + off});
        }
        rdram.write_words(cur + 0x68, {linked});
    }
    // These accessors take offsets from cur only. Two arguments write and one reads; fields of ref
    // or linked go through rdram with a full address.
    void word(uint32_t off, uint32_t value) { rdram.write_words(cur + off, {value}); }
    void f32(uint32_t off, float value) { rdram.write_f32(cur + off, value); }
    uint32_t word(uint32_t off) { return rdram.word(cur + off); }
    float f32(uint32_t off) { return rdram.f32(cur + off); }
    void run(velkor_func_t* func) { call(func, {{cur, whole}}); }
};

// The fill pattern of the state field, signed because states are compared as int32_t.
constexpr int32_t untouched_state = 0x0100014C;

} // namespace

// The length of the cleared list is also the expected number of clear calls, here zero or one. The
// spawn must come last and carry the table address, whichever routine runs.
TEST(Group12_130, TableRoutinesClearTheLinkedBitsFirst) {
    struct Case {
        velkor_func_t* func;
        std::vector<uint32_t> cleared;
        uint32_t table;
    };
    const Case cases[] = {{func_802AE304, {0x8000}, 0x8033032C}, {func_802AE334, {}, 0x8033032C},
                          {func_802AE360, {0x4000}, 0x80330340}};
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802AE45C> clear;
        Fake<fn::func_802A32AC> spawn;
        h.run(c.func);
        // Parentheses pick the count-and-value constructor: an empty list gives no clear entries,
        // so func_802AE334 is expected to make the spawn call alone.
        std::vector<fn::Id> expected(c.cleared.size(), fn::func_802AE45C);
        expected.push_back(fn::func_802A32AC);
        EXPECT_EQ(callees(), expected) << c.table;
        ASSERT_EQ(clear.calls().size(), c.cleared.size());
        if (!c.cleared.empty()) {
            EXPECT_EQ(clear.calls()[0].a[0], c.cleared[0]);
        }
        ASSERT_EQ(spawn.calls().size(), 1u);
        EXPECT_EQ(spawn.calls()[0].a[0], c.table);
    }
}

// Two independent causes release the object: bit 0x2 of the word at 0xEC, and a nonzero contact
// result. Each adds one release, so {0x2, 1} expects two, and only contact brings the ten spawns.
// The value 0xFFFD sets every low bit except 0x2 and expects none.
TEST(Group12_130, BurstOnContactSpawnsTen) {
    struct Case {
        uint32_t move, contact;
        size_t releases, spawns;
    };
    const Case cases[] = {{0x2, 0, 1, 0}, {0xFFFD, 0, 0, 0}, {0, 1, 1, 10}, {0x2, 1, 2, 10}};
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802A2320> step;
        Fake<fn::func_802A2348> ground;
        Fake<fn::func_802A0568> release;
        Fake<fn::func_802A1424> touch{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.contact); }};
        Fake<fn::func_8029EDCC> spawn{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, 0x80310000); }};
        h.word(0xEC, c.move);
        h.run(func_802AE85C);
        EXPECT_EQ(callees()[0], fn::func_802A2320);
        ASSERT_EQ(ground.calls().size(), 1u);
        EXPECT_EQ(ground.calls()[0].a[0], 78u);
        ASSERT_EQ(release.calls().size(), c.releases) << c.move << " " << c.contact;
        for (const auto& r : release.calls()) {
            EXPECT_EQ(r.a[0], cur);
        }
        // The contact query runs once in each case, including those where the move bit has already
        // caused a release.
        ASSERT_EQ(touch.calls().size(), 1u);
        EXPECT_EQ(touch.calls()[0].a[0], cur);
        EXPECT_EQ(touch.calls()[0].a[1], ref);
        ASSERT_EQ(spawn.calls().size(), c.spawns);
        for (const auto& s : spawn.calls()) {
            EXPECT_EQ(s.a[0], cur);
            EXPECT_EQ(s.a[1], 170u);
            EXPECT_EQ(s.a[2], 0x130000F8u);
        }
    }
}

// A nonzero word at 0x88 moves the state to 1, while zero leaves the fill pattern in place.
// 0x80000000 is there because the top bit alone must count as nonzero. The step call happens
// either way.
TEST(Group12_130, FieldZeroSwitchesToStateOne) {
    for (uint32_t field : {0u, 1u, 0x80000000u}) {
        Object h;
        Fake<fn::func_803839CC> step;
        h.word(0x88, field);
        h.run(func_802AEA6C);
        EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), field != 0 ? 1 : untouched_state);
        EXPECT_EQ(step.calls().size(), 1u);
    }
}

// With the timer at 0 the object is placed relative to ref, then given a random speed and heading,
// and in the same run it already turns and rises once. The expected values therefore include one
// frame of motion on top of the launch values.
TEST(Group12_130, LaunchedFromBehindTheReferenceObject) {
    struct Case {
        int32_t timer;
        float r1, r2;
        int32_t ref_heading;
    };
    const Case cases[] = {{0, 0.3f, 0.7f, 0x1000}, {0, 0.999f, 0.01f, -0x9000}, {0, 0.5f, 0.999f, -0x17000}};
    for (const Case& c : cases) {
        Object h;
        // func_8029F6E0: the current object goes to A's position plus the offset turned by A's heading.
        Fake<fn::func_8029F6E0> place{[](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t a = gpr(ctx, reg::a0), o = lw(rdram, 0x80361160);
            // Offset 0xCA is the low half of the big-endian heading word at 0xC8, so headings wrap
            // at 65536 per full turn. A heading of 0x1000 is a sixteenth of a turn, and -0x9000
            // reads as 0x7000.
            const double turn = 2.0 * std::numbers::pi * lhu(rdram, a + 0xCA) / 65536.0;
            const float sn = static_cast<float>(std::sin(turn)), cs = static_cast<float>(std::cos(turn));
            const float dx = bits_to_f32(gpr(ctx, reg::a1)), dy = bits_to_f32(gpr(ctx, reg::a2));
            const float dz = bits_to_f32(gpr(ctx, reg::a3));
            swc1(rdram, o + 0xA0, lwc1(rdram, a + 0xA0) + (dx * cs + dz * sn));
            swc1(rdram, o + 0xA4, lwc1(rdram, a + 0xA4) + dy);
            swc1(rdram, o + 0xA8, lwc1(rdram, a + 0xA8) + (dz * cs - dx * sn));
        }};
        h.rdram.write_f32(ref + 0xA0, 100.0f);
        h.rdram.write_f32(ref + 0xA4, 200.5f);
        h.rdram.write_f32(ref + 0xA8, -50.0f);
        int n = 0;
        // The order of the draws matters: the first feeds the speed at 0xB8 and the second the
        // heading. The counter restarts for each case.
        Fake<fn::func_80383CB4> rnd{[&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, n++ == 0 ? c.r1 : c.r2); }};
        h.rdram.write_words(ref + 0xC8, {static_cast<uint32_t>(c.ref_heading)});
        h.word(0x154, static_cast<uint32_t>(c.timer));
        h.word(0xC8, 0x100);
        h.word(0x118, 0x40);
        // This height and the -1 at 0xB0 must both be replaced by the launch. If either survived,
        // the final height would not be 208.5.
        h.f32(0xA4, 10.0f);
        h.f32(0xB0, -1.0f);
        h.run(func_802AFAE4);
        {
            ASSERT_EQ(place.calls().size(), 1u);
            // The offset is -30 along the local z axis with no sideways or vertical part, which
            // puts the object behind ref once turned by its heading.
            EXPECT_EQ(place.calls()[0].a, (std::array<uint32_t, 4>{ref, 0, 0, f32_to_bits(-30.0f)}));
            ASSERT_EQ(rnd.calls().size(), 2u);
            // The sum is done in double and then narrowed, since the comparison is exact and
            // another rounding order could differ in the last bit. A draw of 0.3 gives about 1.1.
            EXPECT_EQ(h.f32(0xB8), static_cast<float>(static_cast<double>(c.r1 * 2.0f) + 0.5));
            // The spread of 0 to 0x2000 on top of 0x7000 centres the heading on the one opposite
            // to ref. The cast truncates toward zero: for -0x9000 and a draw of 0.01, 81.92 - 8192
            // = -8110.08 becomes -8110, and the turn of 0x40 makes it -8046.
            const int32_t heading = static_cast<int32_t>(c.r2 * 8192.0f + static_cast<float>(c.ref_heading + 0x7000));
            EXPECT_EQ(static_cast<int32_t>(h.word(0xC8)), heading + 0x40);
            EXPECT_EQ(h.f32(0xB0), 8.0f);
            EXPECT_EQ(h.f32(0xA4), 208.5f); // the placed height, then the rise
        }
    }
    // A later frame only turns and rises.
    Object h;
    // With a nonzero timer neither the placement nor the random source may be called. The turn
    // 0xFFFFFFC0 acts as -0x40, so 0x100 becomes 0xC0, and the height drops from 10 to 8.5.
    Fake<fn::func_8029F6E0> place;
    Fake<fn::func_80383CB4> rnd;
    h.word(0x154, 3);
    h.word(0xC8, 0x100);
    h.word(0x118, 0xFFFFFFC0);
    h.f32(0xA4, 10.0f);
    h.f32(0xB0, -1.5f);
    h.run(func_802AFAE4);
    EXPECT_TRUE(callees().empty());
    EXPECT_EQ(h.word(0xC8), 0xC0u);
    EXPECT_EQ(h.f32(0xA4), 8.5f);
}

// The three coordinates differ so that a mix-up shows: the query takes x and z, not the height of
// 22, and its result comes back unchanged in f0.
TEST(Group12_130, RegionHeightUnderTheObject) {
    Object h;
    Fake<fn::func_80381BA0> region{[](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, -123.5f); }};
    h.f32(0xA0, 11.0f);
    h.f32(0xA4, 22.0f);
    h.f32(0xA8, 33.0f);
    h.sets_float({0});
    h.run(func_802AFCE4);
    ASSERT_EQ(region.calls().size(), 1u);
    EXPECT_EQ(region.calls()[0].f12, 11.0f);
    EXPECT_EQ(region.calls()[0].f14, 33.0f);
    EXPECT_EQ(h.f0(), -123.5f);
}

// State 0 picks a heading by priority: more than 1000 from home goes home, otherwise more than 300
// from ref goes toward ref, otherwise the old angle stays. Both limits are strict, as the rows at
// exactly 1000 and 300 show. State 1 is the push back, which lasts while the timer is at most 20.
// State 2 leaves speed, angle and flags alone.
TEST(Group12_130, ChaserChasesAndIsPushedBack) {
    struct Case {
        std::string name;
        int32_t state, timer;
        uint32_t hit;
        float far, distance;
        int32_t state_after;
        uint32_t angle_after, flags_after;
        float speed_after;
        bool turns;
    };
    // Fill patterns of the fields at 0x160 and 0x8C. Bit 0x8 is already set in 0x0100008C, so the
    // push clears it to 0x01000084, while the row that sets it ends at the filled value.
    const uint32_t a160 = 0x01000160, f8c = 0x0100008C;
    const Case cases[] = {
        {"far from home: heads home", 0, 5, 0, 1000.5f, 100.0f, 0, 0x2222, f8c, 4.0f, true},
        {"far from home, reference away: still home", 0, 5, 0, 1000.5f, 300.5f, 0, 0x2222, f8c, 4.0f, true},
        {"near home, reference near", 0, 5, 0, 1000.0f, 300.0f, 0, a160, f8c, 4.0f, true},
        {"near home, reference away", 0, 5, 0, 1000.0f, 300.5f, 0, 0xFFFF8888u, f8c, 4.0f, true},
        {"pushed back", 1, 20, 0, 0, 0, 1, a160, f8c & ~0x8u, -10.0f, false},
        {"push ends", 1, 21, 0, 0, 0, 0, a160, f8c | 0x8u, -10.0f, false},
        {"other state", 2, 21, 0, 0, 0, 2, a160, f8c, bits_to_f32(0x010000B8), false},
    };
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802A4360> event{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.hit); }};
        Fake<fn::func_8029FDB4> set_state;
        Fake<fn::func_802A2320> step;
        // Writes the target straight into the field instead of approaching it, so the speed reads
        // 4.0 after one run.
        Fake<fn::func_802A98C4> move{[](uint8_t* rdram, velkor_context* ctx) {
            swc1(rdram, gpr(ctx, reg::a0), bits_to_f32(gpr(ctx, reg::a1)));
        }};
        Fake<fn::func_802A15AC> home{[&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.far); }};
        Fake<fn::func_802A2748> home_heading{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, 0x2222); }};
        Fake<fn::func_8029E694> toward{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, 0xFFFF8888u); }};
        Fake<fn::func_8029E5EC> turn;
        Fake<fn::func_802A2348> ground;
        h.word(0x14C, static_cast<uint32_t>(c.state));
        h.word(0x154, static_cast<uint32_t>(c.timer));
        h.f32(0x15C, c.distance);
        // The halfword is planted with other bits set, because the routine must add 0x400 and keep
        // them: 0x0021 becomes 0x0421 in every row.
        h.rdram.plant_table<uint16_t>(cur + 0x74, {0x0021});
        h.run(func_802AFD1C);
        EXPECT_EQ(h.rdram.half(cur + 0x74), 0x0421u) << c.name;
        ASSERT_EQ(event.calls().size(), 1u);
        EXPECT_EQ(event.calls()[0].a[0], 0x80330390u);
        EXPECT_EQ(event.calls()[0].a[1], 0x50244081u);
        EXPECT_EQ(event.calls()[0].a[2], 0u);
        // No row has a hit, so the setter must stay unused; the return from state 1 to 0 when the
        // push ends does not go through it.
        EXPECT_TRUE(set_state.calls().empty());
        EXPECT_EQ(step.calls().size(), 1u);
        EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), c.state_after) << c.name;
        EXPECT_EQ(h.word(0x160), c.angle_after) << c.name;
        EXPECT_EQ(h.word(0x8C), c.flags_after) << c.name;
        // Compared as bits, so the row for state 2 must still hold the exact fill pattern.
        EXPECT_EQ(f32_to_bits(h.f32(0xB8)), f32_to_bits(c.speed_after)) << c.name;
        EXPECT_EQ(h.word(0x134), c.name == "push ends" ? 0u : 0x01000134u) << c.name;
        ASSERT_EQ(turn.calls().size(), c.turns ? 1u : 0u) << c.name;
        if (c.turns) {
            EXPECT_EQ(turn.calls()[0].a[0], c.angle_after);
            EXPECT_EQ(turn.calls()[0].a[1], 1024u);
            ASSERT_EQ(move.calls().size(), 1u);
            EXPECT_EQ(move.calls()[0].a[0], cur + 0xB8);
            EXPECT_EQ(move.calls()[0].a[2], f32_to_bits(1.0f));
        }
        ASSERT_EQ(ground.calls().size(), 1u);
        // This is -60 as a signed word.
        EXPECT_EQ(ground.calls()[0].a[0], 0xFFFFFFC4u);
    }
    // A hit enters state 1 through the state setter before the step.
    Object h;
    Fake<fn::func_802A4360> event{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, 1); }};
    Fake<fn::func_8029FDB4> set_state{[](uint8_t* rdram, velkor_context*) { sw(rdram, cur + 0x14C, 1); }};
    Fake<fn::func_802A2320> step;
    Fake<fn::func_802A2348> ground;
    h.word(0x14C, 0);
    h.word(0x154, 0);
    h.run(func_802AFD1C);
    ASSERT_EQ(set_state.calls().size(), 1u);
    EXPECT_EQ(set_state.calls()[0].a[0], 1u);
    EXPECT_EQ(h.f32(0xB8), -10.0f);
}

// The neighbours 2 and 4 pin this to equality with 3. The state is read from the object linked at
// 0x68, yet the object released is cur.
TEST(Group12_130, EndsWithTheLinkedObjectsStateThree) {
    for (int32_t state : {2, 3, 4}) {
        Object h;
        Fake<fn::func_802A0568> release;
        h.rdram.write_words(linked + 0x14C, {static_cast<uint32_t>(state)});
        h.run(func_802AFEE8);
        ASSERT_EQ(release.calls().size(), state == 3 ? 1u : 0u);
        if (state == 3) {
            EXPECT_EQ(release.calls()[0].a[0], cur);
        }
    }
}

// A cycle driven by the height of ref: 0 goes to 1 above the line, 1 calls the group spawn once
// and goes to 2, 2 goes to 3 below the line, and 3 returns to 0. Exactly 1000 moves neither 0 nor
// 2. State 4 stays put, but the distance at 0x15C is refreshed in every state.
TEST(Group12_130, HeightWatcherStates) {
    struct Case {
        int32_t state;
        float py;
        int32_t state_after;
        size_t spawns;
    };
    // Home height 2000: the line is at 1000.
    const Case cases[] = {{0, 1000.5f, 1, 0}, {0, 1000.0f, 0, 0}, {1, 0.0f, 2, 1},     {2, 999.5f, 3, 0},
                          {2, 1000.0f, 2, 0}, {3, 5000.0f, 0, 0}, {4, 5000.0f, 4, 0}};
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_8029E2F8> distance{[](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 777.0f); }};
        Fake<fn::func_802B039C> group;
        h.rdram.write_f32(ref + 0xA4, c.py);
        h.f32(0x168, 2000.0f);
        h.word(0x14C, static_cast<uint32_t>(c.state));
        h.run(func_802B04B4);
        ASSERT_EQ(distance.calls().size(), 1u);
        EXPECT_EQ(distance.calls()[0].a[0], cur);
        EXPECT_EQ(distance.calls()[0].a[1], ref);
        EXPECT_EQ(h.f32(0x15C), 777.0f);
        EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), c.state_after) << c.state << " " << c.py;
        EXPECT_EQ(group.calls().size(), c.spawns);
    }
}

// Only a timer of 0 draws start values. The motion call must come last there so that it works with
// the fresh speeds and heading; with timer 1 it is the sole call and 0xB0 keeps its fill.
TEST(Group12_130, RandomStartThenMotion) {
    for (int32_t timer : {0, 1}) {
        Object h;
        int n = 0;
        Fake<fn::func_80383CB4> rnd{[&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, n++ == 0 ? 0.25f : 0.5f); }};
        Fake<fn::func_80383BB0> bits{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, 0xBEEF); }};
        Fake<fn::func_802A2644> motion;
        h.word(0x154, static_cast<uint32_t>(timer));
        h.run(func_802B0D48);
        EXPECT_EQ(motion.calls().size(), 1u);
        if (timer == 0) {
            EXPECT_EQ(h.f32(0xB0), 7.5f);
            EXPECT_EQ(h.f32(0xB8), 10.0f);
            EXPECT_EQ(h.word(0xC8), 0xBEEFu);
            EXPECT_EQ(callees().back(), fn::func_802A2644);
        } else {
            EXPECT_EQ(callees(), std::vector<fn::Id>{fn::func_802A2644});
            EXPECT_EQ(h.word(0xB0), 0x010000B0u);
        }
    }
}

// The result is 1 only if the floor differs from the object's height by less than the tolerance.
// At height 100 with tolerance 8, a floor of 92.5 passes and both 92 and 108 fail. A tolerance of
// 0 therefore fails even on an exact match.
TEST(Group12_130, SurfaceAheadWithinTheToleranceIsStrict) {
    struct Case {
        float floor, tolerance;
        uint32_t v0;
    };
    const Case cases[] = {{92.0f, 8.0f, 0}, {92.5f, 8.0f, 1}, {108.0f, 8.0f, 0}, {107.9f, 8.0f, 1}, {100.0f, 0.0f, 0}};
    for (const Case& c : cases) {
        Object h;
        plant_sine_table(h);
        Fake<fn::func_80381900> floor{[&](uint8_t* rdram, velkor_context* ctx) {
            sw(rdram, gpr(ctx, reg::a3), 0x80320000);
            set_f32(ctx, 0, c.floor);
        }};
        Fake<fn::func_802A3634> absolute{[](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::fabs(get_f32(ctx, 12))); }};
        h.f32(0xA0, 10.0f);
        h.f32(0xA4, 100.0f);
        h.f32(0xA8, 20.0f);
        h.word(0xC8, 0x7FFF2400); // u16 0x2400
        h.float_args(c.tolerance, 150.0f).sets({reg::v0});
        h.run(func_802B14F4);
        EXPECT_EQ(h.v0(), c.v0) << c.floor;
        ASSERT_EQ(floor.calls().size(), 1u);
        // The probe lies 150 units along the heading. The table index is the 16-bit heading
        // shifted right by 4, so 0x2400 gives 0x240, and adding 1024 moves a quarter turn on to
        // get the cosine for z.
        EXPECT_EQ(floor.calls()[0].f12, 10.0f + 150.0f * table_sine(0x240));
        EXPECT_EQ(floor.calls()[0].f14, 100.0f);
        EXPECT_EQ(bits_to_f32(floor.calls()[0].a[2]), 20.0f + 150.0f * table_sine(0x240 + 1024));
        ASSERT_EQ(absolute.calls().size(), 1u);
        // The signed difference is passed on, floor minus height, and the sign is dropped only
        // inside the callee.
        EXPECT_EQ(absolute.calls()[0].f12, c.floor - 100.0f);
    }
}

// Turning aside needs three things at once: contact, the top bit of the word at 0x8033B174, and an
// angle gap above 16384. The new heading is a multiple of 0x4000 near that of ref, stored
// sign-extended: 0x3000 gives 0x4000, 0x7000 gives 0xFFFF8000, and 0xF000 wraps to 0. The hop also
// needs a probe result of exactly 1, as 2 gives neither speed nor sound.
TEST(Group12_130, TurnsAsideToAQuarterHeadingAndHops) {
    struct Case {
        uint32_t contact, flags;
        int32_t gap;
        uint32_t ahead;
        int32_t ref_heading;
        uint32_t heading_after;
        float speed_after;
        bool sound;
    };
    const uint32_t keep = 0x010000C8;
    const Case cases[] = {
        {1, 0x80000000, 16385, 1, 0x3000, 0x4000, 4.0f, true},
        {1, 0x80000000, 16385, 0, 0x3000, 0x4000, 0.0f, false},
        {1, 0x80000000, 16385, 2, 0x7000, 0xFFFF8000u, 0.0f, false},
        {1, 0x80000000, 16385, 1, 0x10000 - 0x1000, 0, 4.0f, true},
        {1, 0x80000000, 16384, 1, 0x3000, keep, 0.0f, false},
        {1, 0x7FFFFFFF, 20000, 1, 0x3000, keep, 0.0f, false},
        {0, 0x80000000, 20000, 1, 0x3000, keep, 0.0f, false},
    };
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802A34A4> surface;
        Fake<fn::func_802A1424> touch{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.contact); }};
        Fake<fn::func_8029E694> toward{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, 0xFFFF9123u); }};
        // The gap comes from the table and not from the headings, so the limit can be tested at
        // 16384 and 16385 directly.
        Fake<fn::func_802A11A8> diff{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, static_cast<uint32_t>(c.gap)); }};
        Fake<fn::func_802B14F4> ahead{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.ahead); }};
        Fake<fn::func_802CA190> sound;
        Fake<fn::func_802A2644> motion;
        h.rdram.write_words(0x8033B174, {c.flags});
        h.rdram.write_words(ref + 0xC8, {static_cast<uint32_t>(c.ref_heading)});
        // A start speed of 9 differs from both outcomes, so the 0 of the rows without a hop shows
        // as a real write.
        h.f32(0xB8, 9.0f);
        h.run(func_802B15E8);
        const std::string tag = std::to_string(c.gap) + "/" + std::to_string(c.ref_heading);
        ASSERT_EQ(surface.calls().size(), 1u);
        EXPECT_EQ(surface.calls()[0].a[1], 0x803303A0u);
        EXPECT_EQ(h.word(0xC8), c.heading_after) << tag;
        EXPECT_EQ(h.f32(0xB8), c.speed_after) << tag;
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u) << tag;
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x40178001u);
        }
        // The gap is checked only if it was asked for, because a failed earlier condition may skip
        // the call. The bearing 0xFFFF9123 must be cut to 16 bits before it is passed on.
        if (!diff.calls().empty()) {
            EXPECT_EQ(diff.calls()[0].a[0], 0x9123u);
            EXPECT_EQ(diff.calls()[0].a[1], static_cast<uint32_t>(c.ref_heading));
        }
        // These are the tolerance and the probe distance of func_802B14F4: a floor within 8 units
        // of the object's height, 150 units ahead.
        if (!ahead.calls().empty()) {
            EXPECT_EQ(ahead.calls()[0].f12, 8.0f);
            EXPECT_EQ(ahead.calls()[0].f14, 150.0f);
        }
        // Motion must run after the heading and speed are settled, in the rows that change nothing
        // else too.
        EXPECT_EQ(callees().back(), fn::func_802A2644);
    }
}
