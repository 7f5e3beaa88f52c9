// What the other subsystems' callers expect of the player routines and the game-thread set-up.
#include "game_test_kit.h"
#include "gvda/records.h"
#include "sub12_support.h"

#include <array>
#include <cmath>
#include <vector>

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using sub12::body;
using sub12::player;
using sub12::PlayerHarness;

namespace {

// The value lands in the register where a MIPS routine leaves its integer result, so the code
// under test reads it back as the answer of the faked callee it just called.
void returns_v0(velkor_context* ctx, uint32_t value) { set_gpr(ctx, reg::v0, value); }

} // namespace

// All four calls share one Harness, so each sees the state byte that the previous call left, and
// the call counts run on across them. The byte acts as a latch: non-zero after the first start,
// zero after the first end. A repeated start or a repeated end must therefore add no further call
// to its callee.
TEST(Contracts12, SoundStateStartsOnceAndEndsOnce) {
    constexpr uint32_t state_byte = 0x8032D604;
    Fake<fn::func_8032174C> start;
    Fake<fn::func_8032180C> end;
    Harness h;
    h.call(func_80248D78, {{state_byte, 1}});
    EXPECT_NE(h.rdram.byte(state_byte), 0);
    EXPECT_EQ(start.calls().size(), 1u);
    h.call(func_80248D78, {{state_byte, 1}});
    EXPECT_EQ(start.calls().size(), 1u);
    EXPECT_TRUE(end.calls().empty());
    h.call(func_80248DC0, {{state_byte, 1}});
    EXPECT_EQ(h.rdram.byte(state_byte), 0);
    EXPECT_EQ(end.calls().size(), 1u);
    h.call(func_80248DC0, {{state_byte, 1}});
    EXPECT_EQ(end.calls().size(), 1u);
    EXPECT_EQ(start.calls().size(), 1u);
}

TEST(Contracts12, GraphicsTaskStartsAtOnceWhenNoneRunsElseWaits) {
    constexpr uint32_t task = 0x80310000, running = 0x80312000;
    // 0 stands for no task running. The other value differs from the submitted task's address, so
    // a routine that overwrote the current slot regardless would fail the check on it below.
    for (uint32_t already : {0u, running}) {
        Fake<fn::func_80322F40_velkor> prepare;
        Fake<fn::osSendMesg_velkor> send;
        Harness h;
        h.rdram.write_words(records::global::current_graphics_task, {already});
        h.rdram.write_words(task + 0x48, {7});
        h.args({task}).call(func_80246C10, {{records::global::current_graphics_task, 12}, {task + 0x48, 4}});
        if (already == 0) {
            EXPECT_EQ(h.rdram.word(records::global::current_graphics_task), task);
            ASSERT_EQ(send.calls().size(), 1u);
            EXPECT_EQ(send.calls()[0].a[0], records::global::scheduler_queue);
        } else {
            // While another task runs, the current slot must keep it and the new task goes to the
            // pending slot. No message may go out in this case, whereas the idle case sends
            // exactly one, to the scheduler queue.
            EXPECT_EQ(h.rdram.word(records::global::current_graphics_task), running);
            EXPECT_EQ(h.rdram.word(records::global::pending_graphics_task), task);
            EXPECT_TRUE(send.calls().empty());
        }
    }
}

// The object sits at the origin with radius 30; the player's object has radius 20, and a2 adds 5.
TEST(Contracts12, PushAwayFromAnObjectToBothRadiiPlusTheDistance) {
    constexpr uint32_t obj = 0x80304000;
    struct Row {
        float x, z;
        bool floor_found;
        float x_after, z_after;
    };
    // The wanted distance is 30 + 20 + 5 = 55. At (10, 0) the player is 10 away and moves out to x
    // = 55; at (0, -40) the push keeps to the player's own side, so z becomes -55. In the third
    // row the floor search fails and x stays 10. At 60 the player is already beyond 55 and is left
    // alone.
    for (const Row& row : {Row{10.0f, 0.0f, true, 55.0f, 0.0f}, Row{0.0f, -40.0f, true, 0.0f, -55.0f},
                           Row{10.0f, 0.0f, false, 10.0f, 0.0f}, Row{60.0f, 0.0f, true, 60.0f, 0.0f}}) {
        Fake<fn::func_80323A50> root(sub12::sqrt_f12);
        Fake<fn::func_8037A9A8> angle(sub12::angle_of);
        Fake<fn::func_80380DE8> walls;
        // The floor search answers in two ways: the floor's address goes out through the pointer
        // in a3, with 0 for no floor, and the height comes back in f0.
        Fake<fn::func_80381900> floor([&](uint8_t* rdram, velkor_context* ctx) {
            sw(rdram, gpr(ctx, reg::a3), row.floor_found ? 0x80330000 : 0);
            set_f32(ctx, 0, 0.0f);
        });
        PlayerHarness h;
        sub12::plant_sine_table(h);
        h.rdram.write_f32(obj + 0x1F8, 30.0f);
        h.rdram.write_f32(body + 0x1F8, 20.0f);
        h.rdram.plant_table<float>(obj + 0xA0, {0.0f, 0.0f, 0.0f});
        h.rdram.plant_table<float>(player + 0x3C, {row.x, 0.0f, row.z});
        // The distance is a float, but after two pointer arguments the calling convention passes
        // it in an integer register, hence the raw bits of 5.0.
        h.args({player, obj, f32_to_bits(5.0f)}).call(func_8024D578, {{player + 0x3C, 12}});
        EXPECT_NEAR(h.rdram.f32(player + 0x3C), row.x_after, 1e-3f) << row.x << " " << row.z;
        EXPECT_NEAR(h.rdram.f32(player + 0x44), row.z_after, 1e-3f) << row.x << " " << row.z;
    }
}

TEST(Contracts12, DoorSideParityFollowsWhichFaceThePlayerIsOn) {
    constexpr uint32_t door = 0x80304000;
    std::array<uint32_t, 2> sides{};
    // Player and door keep their positions in both passes. Only the door's yaw word changes, by
    // 0x8000 or half a turn, which puts the player before the opposite face.
    for (int facing = 0; facing < 2; ++facing) {
        Fake<fn::func_8037A9A8> angle(sub12::angle_of);
        PlayerHarness h;
        h.rdram.plant_table<float>(door + 0xA0, {0.0f, 0.0f, 100.0f});
        h.rdram.plant_table<float>(player + 0x3C, {0.0f, 0.0f, 0.0f});
        h.rdram.write_words(door + 0xC8, {facing == 0 ? 0u : 0x8000u});
        h.args({player, door}).sets({reg::v0}).call(func_8024D804);
        sides[facing] = h.v0();
    }
    // Only the lowest bit of each answer counts, and adding 4 does not alter it. Answers 0 and 1
    // would pass, 0 and 2 would fail.
    EXPECT_NE((sides[0] + 4) & 1, (sides[1] + 4) & 1);
}

TEST(Contracts12, SinkingFloorWarpsBelowTheFloorPlus2048AndSoundsOnAnswer20) {
    constexpr uint32_t character = 0x80300000;
    struct Row {
        float y;
        uint32_t answer, flags;
        bool warps, sounds;
    };
    // The floor height is planted as 0, so the limit is 2048 and it is strict: 2047 warps, 2048
    // does not. The sound needs more: the warp routine must answer 20, so 19 stays silent, and
    // flag 0x40000 must be clear. That flag silences the sound without stopping the warp.
    for (const Row& row : {Row{2047.0f, 20, 0, true, true}, Row{2047.0f, 19, 0, true, false},
                           Row{2047.0f, 20, 0x40000, true, false}, Row{2048.0f, 20, 0, false, false}}) {
        Fake<fn::func_8024A9CC> warp([&](uint8_t*, velkor_context* ctx) { returns_v0(ctx, row.answer); });
        Fake<fn::func_8031EB00> sound;
        PlayerHarness h;
        h.rdram.write_words(player + 0x04, {row.flags});
        h.rdram.write_f32(player + 0x40, row.y);
        h.rdram.write_f32(player + 0x70, 0.0f);
        h.args({player}).call(func_802505C8);
        // ASSERT ends the test on a wrong count, before calls()[0] below could index an empty
        // list.
        ASSERT_EQ(warp.calls().size(), row.warps ? 1u : 0u) << row.y;
        if (row.warps) {
            EXPECT_EQ(warp.calls()[0].a[0], player);
            EXPECT_EQ(warp.calls()[0].a[1], 19u);
        }
        ASSERT_EQ(sound.calls().size(), row.sounds ? 1u : 0u) << row.answer << " " << row.flags;
        if (row.sounds) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x2410C081u);
            EXPECT_EQ(sound.calls()[0].a[1], character + 0x54);
        }
    }
}

// The camera is reached by a chain of pointers: the player's word at +0x90 gives the area, and the
// area's word at +0x24 gives the camera that the mode routine must receive.
TEST(Contracts12, LeavingTheScriptedActionResetsTheViewAndClearsFlag2000) {
    constexpr uint32_t area = 0x80320000, camera = 0x80321000;
    Fake<fn::func_80248CE8> view;
    Fake<fn::func_80286188> mode;
    PlayerHarness h;
    h.action(0x0C000227);
    h.rdram.write_words(player + 0x90, {area});
    h.rdram.write_words(area + 0x24, {camera});
    // With all sixteen bits set beforehand, 0xDFFF proves that bit 0x2000 went and that the other
    // fifteen stayed.
    h.rdram.plant_table<uint16_t>(0x8033C848, {0xFFFF});
    h.args({player}).call(func_802521A0, {{0x8033C848, 2}});
    EXPECT_EQ(h.rdram.half(0x8033C848), 0xDFFF);
    ASSERT_EQ(view.calls().size(), 1u);
    EXPECT_EQ(view.calls()[0].a[0], 2u);
    // At least one mode call is required and the first one is examined; further calls would not
    // fail the test.
    ASSERT_FALSE(mode.calls().empty());
    EXPECT_EQ(mode.calls()[0].a[0], camera);
}

// The floor slopes down along +z (its s16 +0x74 is half a turn): the turn is about that direction.
TEST(Contracts12, SlopeSlideTurnsTheSpeedThenEntersTheSlide) {
    struct Row {
        float speed;
        int16_t facing;
        float speed_after;
        int16_t facing_after;
    };
    // Heading 0 runs along the slope direction and 20 drops to 15, three quarters. Heading 0x4000,
    // a quarter turn away, runs across it and keeps its 20. Speeds of 0 and -8 show that without
    // forward speed neither speed nor heading changes.
    for (const Row& row : {Row{20.0f, 0, 15.0f, 0}, Row{20.0f, 0x4000, 20.0f, 0x4000}, Row{0.0f, 0x1234, 0.0f, 0x1234},
                           Row{-8.0f, 0x1234, -8.0f, 0x1234}}) {
        Fake<fn::func_80323A50> root(sub12::sqrt_f12);
        Fake<fn::func_8037A9A8> angle(sub12::angle_of);
        Fake<fn::func_80253178> enter([](uint8_t*, velkor_context* ctx) { returns_v0(ctx, 1); });
        PlayerHarness h;
        sub12::plant_sine_table(h);
        h.rdram.write_f32(player + 0x54, row.speed);
        h.rdram.plant_table<int16_t>(player + 0x2E, {row.facing});
        // The cast is needed because 0x8000 does not fit an int16_t and a braced list rejects a
        // narrowing constant; it gives -32768, half a turn.
        h.rdram.plant_table<int16_t>(player + 0x74, {static_cast<int16_t>(0x8000)});
        h.args({player}).call(func_8025229C, {{player + 0x2E, 2}, {player + 0x54, 4}, {body + 0x110, 4}});
        EXPECT_NEAR(h.rdram.f32(player + 0x54), row.speed_after, 1e-3f) << row.speed << " " << row.facing;
        EXPECT_NEAR(static_cast<int16_t>(h.rdram.half(player + 0x2E)), row.facing_after, 2) << row.facing;
        // The action is entered in all four rows, so the speed test guards the turn but not the
        // change of action.
        ASSERT_EQ(enter.calls().size(), 1u);
        EXPECT_EQ(enter.calls()[0].a[0], player);
        EXPECT_EQ(enter.calls()[0].a[1], 0x03000885u);
        EXPECT_EQ(enter.calls()[0].a[2], 0u);
    }
}

TEST(Contracts12, AboveTheLevelHeightTheActionChangesAndTheResultIsNonZero) {
    constexpr uint32_t area = 0x80320000, camera = 0x80321000;
    Fake<fn::func_80286188> mode;
    Fake<fn::func_8037897C> clear;
    Fake<fn::func_80252CF4> change(sub12::returns_one);
    PlayerHarness h;
    h.rdram.write_words(player + 0x90, {area});
    h.rdram.write_words(area + 0x24, {camera});
    h.args({player}).sets({reg::v0}).call(func_802533E4);
    EXPECT_NE(h.v0(), 0u);
    ASSERT_EQ(change.calls().size(), 1u);
    EXPECT_EQ(change.calls()[0].a[0], player);
}

TEST(Contracts12, ModelStateBitsAreTheStateFlagsWhenNoCountdownRuns) {
    // Mask 0x7E picks bits 1 to 6. Flags 0x12 must give 0x12, and 0x00010040 must give 0x40 with
    // its high bit ignored. The halfword at +0xB6 is the countdown, held at 0 here.
    for (uint32_t flags : {0x0000007Eu, 0x00000012u, 0x00010040u}) {
        PlayerHarness h;
        h.rdram.write_words(player + 0x04, {flags});
        h.rdram.plant_table<uint16_t>(player + 0xB6, {0});
        h.args({player}).sets({reg::v0}).call(func_802543E8);
        EXPECT_EQ(h.v0() & 0x7E, flags & 0x7E) << flags;
    }
}

TEST(Contracts12, SteepFloorSlideFacesAlongTheFloorAndChangesTheGivenAction) {
    struct Row {
        int16_t facing, facing_after;
    };
    // The floor's yaw is 0x2000. Facing 0x1000 is 0x1000 off and snaps to 0x2000. Facing 0x7000 is
    // 0x5000 off, more than a quarter turn, so the player is set to the opposite way, 0x2000 +
    // 0x8000 = 0xA000. Facing 0xF000 is 0x3000 off once the angle wraps, so it counts as near.
    for (const Row& row : {Row{0x1000, 0x2000}, Row{0x7000, static_cast<int16_t>(0xA000)},
                           Row{static_cast<int16_t>(0xF000), 0x2000}}) {
        Fake<fn::func_80252CF4> change(sub12::returns_one);
        PlayerHarness h;
        h.rdram.plant_table<int16_t>(player + 0x2E, {row.facing});
        h.rdram.plant_table<int16_t>(player + 0x74, {0x2000});
        h.args({player, 0x0100088C, 0x77}).call(func_80255654, {{player + 0x2E, 2}, {player + 0x54, 4}});
        // The halfword reads back unsigned, so it is cast before it meets the signed 0xA000 of the
        // second row.
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(player + 0x2E)), row.facing_after) << row.facing;
        ASSERT_EQ(change.calls().size(), 1u);
        EXPECT_EQ(change.calls()[0].a[0], player);
        EXPECT_EQ(change.calls()[0].a[1], 0x0100088Cu);
        EXPECT_EQ(change.calls()[0].a[2], 0x77u);
        EXPECT_EQ(h.v0(), 1u);
    }
}

// Two calls run on the same Harness and the counts add up. The first has no input, so the action
// goes on: sound, one animation step, result 0. The second has input bit 0x4, which leaves the
// state with a non-zero result; the step count still at 1 shows that the exit comes before the
// animation step.
TEST(Contracts12, StandUpFromTheLyingStatesSoundsOnceAndStepsTheAnimation) {
    Fake<fn::func_8025F384> leave(sub12::returns_one);
    Fake<fn::func_80251120> once;
    Fake<fn::func_8025F644> step;
    Fake<fn::func_8025F560> turn;
    Fake<fn::func_8025F4B4> stop;
    Fake<fn::func_80253218> exit_state(sub12::returns_one);
    PlayerHarness h;
    h.action(0x0000054C);
    h.rdram.plant_table<uint16_t>(player + 0x1A, {10});
    h.input(0);
    h.args({player}).sets({reg::v0}).call(func_8025F970, {{player + 0x0C, 4}});
    EXPECT_EQ(h.v0(), 0u);
    ASSERT_EQ(once.calls().size(), 1u);
    EXPECT_EQ(once.calls()[0].a[1], 0x24098081u);
    EXPECT_EQ(once.calls()[0].a[2], 0x20000u);
    ASSERT_EQ(step.calls().size(), 1u);
    EXPECT_EQ(step.calls()[0].a[0], player);
    EXPECT_EQ(step.calls()[0].a[1], 0u);
    EXPECT_EQ(step.calls()[0].a[2], 0x0C400201u);
    EXPECT_TRUE(leave.calls().empty());
    h.input(0x4);
    h.args({player}).sets({reg::v0}).call(func_8025F970, {{player + 0x0C, 4}});
    EXPECT_NE(h.v0(), 0u);
    EXPECT_EQ(leave.calls().size(), 1u);
    EXPECT_EQ(step.calls().size(), 1u);
}

TEST(Contracts12, StandingChecksAnswerNonZeroOnlyAfterTheirOwnChange) {
    constexpr uint32_t floor = 0x80330000, limit = 0x80336970;
    struct Row {
        uint16_t input;
        float normal_y;
        bool changes;
    };
    // The limit planted below is 0.5, so a normal of 1.0 counts as level and 0.25 as too steep.
    // Input bits 0x0400 and 0x0008 each cause a change on level floor; with neither bit the player
    // just stays.
    for (const Row& row : {Row{0x0000, 1.0f, false}, Row{0x0400, 1.0f, true}, Row{0x0008, 1.0f, true},
                           Row{0x0000, 0.25f, true}}) {
        Fake<fn::func_8024C6C0> drop;
        Fake<fn::func_80252CF4> change(sub12::returns_one);
        Fake<fn::func_80255654> slide(sub12::returns_one);
        PlayerHarness h;
        h.rdram.write_f32(limit, 0.5f);
        h.rdram.write_words(player + 0x68, {floor});
        h.rdram.write_f32(floor + 0x20, row.normal_y);
        h.input(row.input);
        h.args({player}).sets({reg::v0}).call(func_802608B0, {{player + 0x2E, 2}});
        EXPECT_EQ(h.v0() != 0, row.changes) << row.input << " " << row.normal_y;
        // The two counts are summed because a change may go through either routine; exactly one of
        // them may be called.
        EXPECT_EQ(change.calls().size() + slide.calls().size(), row.changes ? 1u : 0u);
        // This call is expected in every row, including the one where nothing changes.
        ASSERT_EQ(drop.calls().size(), 1u);
        EXPECT_EQ(drop.calls()[0].a[0], player);
    }
}

// The touched object faces yaw 0x2000; the player faces `facing`.
TEST(Contracts12, TouchedDoorReactsWhenFacedWithinAThirdOfATurn) {
    constexpr uint32_t obj = 0x80304000;
    struct Row {
        uint16_t input;
        uint32_t script;
        int16_t facing;
        bool enters, passes_on;
    };
    // The object faces 0x2000. Facing 0x3000 is 0x1000 off and enters. Facing 0x7800 is 0x5800
    // off, just over a third of a turn (0x5555), and does not. Without input bit 0x0800 nothing
    // happens even when faced exactly. A different script is handed on to the angle routine with
    // player and object.
    for (const Row& row : {Row{0x0000, 0x13001850, 0x2000, false, false}, Row{0x0800, 0x13001850, 0x3000, true, false},
                           Row{0x0800, 0x13001850, 0x7800, false, false},
                           Row{0x0800, 0x13000AAA, 0x2000, false, true}}) {
        Fake<fn::func_80277FA8> script([&](uint8_t*, velkor_context* ctx) { returns_v0(ctx, row.script); });
        Fake<fn::func_80252CF4> change(sub12::returns_one);
        Fake<fn::func_8024C16C> angle([](uint8_t*, velkor_context* ctx) { returns_v0(ctx, 0x6000); });
        PlayerHarness h;
        h.input(row.input);
        h.rdram.write_words(player + 0x78, {obj});
        h.rdram.write_words(obj + 0x20C, {0x80220000});
        h.rdram.write_words(obj + 0xC8, {0x2000});
        h.rdram.plant_table<int16_t>(player + 0x2E, {row.facing});
        h.args({player}).sets({reg::v0}).call(func_8024CC7C, {{player + 0x2E, 2}, {player + 0x80, 4}});
        EXPECT_EQ(h.v0() != 0, row.enters) << row.input << " " << row.facing;
        ASSERT_EQ(change.calls().size(), row.enters ? 1u : 0u);
        if (row.enters) {
            EXPECT_EQ(change.calls()[0].a[1], 0x390u);
        }
        // The script address is resolved only once the input bit is present, so its arguments are
        // checked for those rows alone.
        if (row.input & 0x800) {
            ASSERT_EQ(script.calls().size(), 1u);
            EXPECT_EQ(script.calls()[0].a[0], 19u);
            EXPECT_EQ(script.calls()[0].a[1], 0x80220000u);
        }
        ASSERT_EQ(angle.calls().size(), row.passes_on ? 1u : 0u);
        if (row.passes_on) {
            EXPECT_EQ(angle.calls()[0].a[0], player);
            EXPECT_EQ(angle.calls()[0].a[1], obj);
        }
    }
}

namespace {

// Every callee of the action step routines below, answering as a quiet frame would: the
// ground step stays on the ground, animations are mid-way, no end test fires; the
// routines that decide for a step answer `delegate`.
struct QuietCallees {
    // The d1 to d5 fakes capture `this` and read this field when they are called, so setting it
    // after construction works. A copied or moved QuietCallees would leave them reading the old
    // object.
    uint32_t delegate = 0;
    Fake<fn::func_80252CF4> change{sub12::returns_one};
    Fake<fn::func_80253178> change_with_cleanup{sub12::returns_one};
    Fake<fn::func_80253218> f01, f02;
    Fake<fn::func_80265080> f03{sub12::returns_zero};
    Fake<fn::func_80255D88> f04{sub12::returns_one};
    Fake<fn::func_802642B4> f05;
    Fake<fn::func_8031EB00> f06;
    Fake<fn::func_80251274> f07;
    Fake<fn::func_802509B8> f08{[](uint8_t*, velkor_context* ctx) { returns_v0(ctx, 10); }};
    Fake<fn::func_802530A0> f09{sub12::returns_one};
    Fake<fn::func_802687B8> f10;
    Fake<fn::func_80264D80> f11;
    Fake<fn::func_802515D8> f12;
    Fake<fn::func_80250940> f13{sub12::returns_zero};
    Fake<fn::func_802514AC> f14;
    Fake<fn::func_80268DCC> f15;
    Fake<fn::func_80251120> f16;
    Fake<fn::func_802608B0> f17{sub12::returns_zero};
    Fake<fn::func_80251F24> f18;
    Fake<fn::func_80255A34> f19;
    Fake<fn::func_80321474> f20;
    Fake<fn::func_80248CE8> f21;
    Fake<fn::func_8026217C> f22;
    Fake<fn::func_80253300> f23;
    Fake<fn::func_80262BC4> f24;
    Fake<fn::func_80267FA4> d1{[this](uint8_t*, velkor_context* ctx) { returns_v0(ctx, delegate); }};
    Fake<fn::func_802684AC> d2{[this](uint8_t*, velkor_context* ctx) { returns_v0(ctx, delegate); }};
    Fake<fn::func_80268F78> d3{[this](uint8_t*, velkor_context* ctx) { returns_v0(ctx, delegate); }};
    Fake<fn::func_80262C34> d4{[this](uint8_t*, velkor_context* ctx) { returns_v0(ctx, delegate); }};
    Fake<fn::func_8025D70C> d5{[this](uint8_t*, velkor_context* ctx) { returns_v0(ctx, delegate); }};
    // A change may come directly or through func_80253178. That routine itself calls
    // func_80252CF4, but it is faked as well, so one change is not counted twice.
    size_t changes() const { return change.calls().size() + change_with_cleanup.calls().size(); }
};

} // namespace

// The dispatchers' convention: v0 = 0 while the action goes on, non-zero after a change.
TEST(Contracts12, ActionStepsAnswerZeroWhileTheActionGoesOnAndNonZeroAfterAChange) {
    constexpr uint32_t scratch = 0x80305000;
    struct Row {
        const char* name;
        velkor_func_t* step;
        uint16_t change_input; // 0: the change comes from the deciding callee, or none is shared
        bool delegated_change;
    };
    const Row rows[] = {
        {"0x04000445", func_80266E48, 0x2000, false}, {"0x04808459", func_80268168, 0x0010, false},
        {"0x008C0453", func_802685C0, 0, true},       {"0x00020465", func_80268C48, 0, false},
        {"0x00020467", func_80268D04, 0, false},      {"0x04000471", func_80269170, 0, true},
        {"0x00000479", func_8026939C, 0, true},       {"0x0400047A", func_80269588, 0, true},
        {"0x0C400201", func_80260CB4, 0x0100, false}, {"0x0C000204", func_802614FC, 0x0400, false},
        {"0x0C400205", func_80261F70, 0x0400, false}, {"0x0C00023D", func_802621DC, 0x0400, false},
        {"0x0800043F", func_80262398, 0x2000, false}, {"0x0C000231", func_80262DC4, 0, true},
        {"group 4", func_8025D798, 0, true},
    };
    for (const Row& row : rows) {
        for (bool changing : {false, true}) {
            // A row with neither an input nor a deciding callee, such as 0x00020465, has no change
            // to provoke, so it runs just the quiet pass.
            if (changing && row.change_input == 0 && !row.delegated_change) {
                continue;
            }
            QuietCallees callees;
            callees.delegate = changing && row.delegated_change ? 1 : 0;
            PlayerHarness h;
            h.rdram.plant_table<uint16_t>(player + 0x1A, {5});
            h.rdram.plant_table<int16_t>(player + 0xAE, {1000});
            h.rdram.write_words(player + 0x98, {scratch});
            // In a changing pass either this input or `delegate` brings the change. In the quiet
            // pass both are 0, and the result and the count of changes must be 0 too.
            h.input(changing ? row.change_input : 0);
            h.args({player}).sets({reg::v0}).call(row.step, {{player, 0xC8}, {scratch, 8}});
            if (changing) {
                EXPECT_NE(h.v0(), 0u) << row.name;
                // When the faked callee decides, it answers 1 without calling a change routine, so
                // the count is checked just for changes caused by input.
                if (!row.delegated_change) {
                    EXPECT_EQ(callees.changes(), 1u) << row.name;
                }
            } else {
                EXPECT_EQ(h.v0(), 0u) << row.name;
                EXPECT_EQ(callees.changes(), 0u) << row.name;
            }
        }
    }
}
