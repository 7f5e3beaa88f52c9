// What the other subsystems' callers expect of the player state routines, the music and
// warp requests and the task hand-over.
#include "sub16_support.h"

#include <array>
#include <cmath>
#include <vector>

using namespace gvda;
using namespace sub16;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Guest address of the player's state record. The fields tested here are offsets from it: input
// +0x02, flags +0x04, action +0x0C, previous action +0x10, facing +0x2E, position +0x3C, velocity
// +0x48 and forward speed +0x54.
constexpr uint32_t player = 0x8033B170;
// The player's own object. Other objects in these tests sit at multiples of 0x260 after it, so
// their writes cannot overlap this one.
constexpr uint32_t body = 0x8033D488;

// A harness whose player record already points at its object through +0x88. Tests whose routine
// goes through that pointer to the animation, position or sound fields need this; those that touch
// only the record or globals can use the plain Harness.
struct Player : Harness {
    Player() { rdram.write_words(player + 0x88, {body}); }
    void input(uint16_t bits) { rdram.plant_table<uint16_t>(player + 0x02, {bits}); }
    void action(uint32_t code) { rdram.write_words(player + 0x0C, {code}); }
};

} // namespace

// The group routines stand in with a code of their own, so that a replacement shows.
TEST(Contracts16, ActionChangeThroughTheGroupRoutineWithItsBookkeeping) {
    // The action is named by three values: the one held before, the one asked for, and the one
    // that must end up in +0x0C.
    struct Row {
        uint32_t old_action, code, flags_before;
        uint32_t taken, flags_after;
    };
    // The flags show three rules: 0x30000 is cleared by every change, 0x40000 is cleared only when
    // the old action lacks 0x800, and 0x80000 and bit 0 stay. So 0x000F0001 becomes 0x00080001 in
    // the first row but 0x000C0001 in the second.
    const Row rows[] = {
        {0x0C400201, 0x04000440, 0x000F0001, 0x0A000040, 0x00080001}, // group 0x040; old lacks 0x800
        {0x00000800, 0x03000880, 0x000F0001, 0x0A000080, 0x000C0001}, // group 0x080; old has 0x800
        {0x00000000, 0x300022C0, 0x00070000, 0x0A0000C0, 0x00000000}, // group 0x0C0
        {0x00000000, 0x00001302, 0x00010000, 0x0A000100, 0x00000000}, // group 0x100
        {0x00000800, 0x0C000227, 0x00050000, 0x0C000227, 0x00040000}, // group 0: no routine
    };
    for (const Row& row : rows) {
        std::vector<std::array<uint32_t, 3>> asked;
        auto group = [&](uint32_t replacement) {
            return [&, replacement](uint8_t*, velkor_context* ctx) {
                asked.push_back({gpr(ctx, reg::a0), gpr(ctx, reg::a1), gpr(ctx, reg::a2)});
                returns_v0(ctx, replacement);
            };
        };
        Fake<fn::func_802529E4> g040(group(0x0A000040));
        Fake<fn::func_80252460> g080(group(0x0A000080));
        Fake<fn::func_80252BD4> g0c0(group(0x0A0000C0));
        Fake<fn::func_80252C18> g100(group(0x0A000100));
        Player h;
        h.rdram.write_words(player + 0x04, {row.flags_before});
        h.action(row.old_action);
        // Both halfwords start non-zero so that their reset by the change can be seen.
        h.rdram.plant_table<uint16_t>(player + 0x18, {7, 9});
        // The ranges cover the flags, the action with its predecessor at +0x10, and the two
        // halfwords with the argument word at +0x1C.
        h.args({player, row.code, 0x55}).sets({reg::v0}).call(func_80252CF4, {{player + 0x04, 4}, {player + 0x0C, 8},
                                                                              {player + 0x18, 8}});
        EXPECT_EQ(h.v0(), 1u);
        // Bits 0x1C0 of the requested code choose the group: 0x300022C0 gives 0x0C0, while
        // 0x0C000227 gives 0, so no routine is asked and the code is stored as given.
        if ((row.code & 0x1C0) != 0) {
            ASSERT_EQ(asked.size(), 1u) << std::hex << row.code;
            EXPECT_EQ(asked[0], (std::array<uint32_t, 3>{player, row.code, 0x55}));
        } else {
            EXPECT_TRUE(asked.empty());
        }
        EXPECT_EQ(h.rdram.word(player + 0x04), row.flags_after) << std::hex << row.code;
        EXPECT_EQ(h.rdram.word(player + 0x10), row.old_action);
        EXPECT_EQ(h.rdram.word(player + 0x0C), row.taken);
        EXPECT_EQ(h.rdram.word(player + 0x1C), 0x55u);
        EXPECT_EQ(h.rdram.half(player + 0x18), 0u);
        EXPECT_EQ(h.rdram.half(player + 0x1A), 0u);
    }
}

// A full turn is 0x10000, with x following the sine and z the cosine of the facing. Speed -2 at
// 0x2000, an eighth of a turn, therefore gives -2 * 0.7071 = -1.4142 on both axes.
TEST(Contracts16, ForwardSpeedAndItsComponentsFromTheFacing) {
    struct Row {
        uint16_t yaw;
        float speed, x, z;
    };
    for (const Row& row : {Row{0, 10.0f, 0.0f, 10.0f}, Row{0x4000, 10.0f, 10.0f, 0.0f}, Row{0x8000, 4.0f, 0.0f, -4.0f},
                           Row{0x2000, -2.0f, -std::sqrt(2.0f), -std::sqrt(2.0f)}}) {
        Player h;
        plant_sine_table(h);
        h.rdram.plant_table<uint16_t>(player + 0x2E, {row.yaw});
        h.rdram.write_f32(player + 0x4C, 3.0f);
        h.args({player, f32_to_bits(row.speed)}).call(func_80251708, {{player + 0x48, 0x18}});
        EXPECT_EQ(h.rdram.f32(player + 0x54), row.speed);
        EXPECT_NEAR(h.rdram.f32(player + 0x58), row.x, 1e-5f) << row.yaw;
        EXPECT_NEAR(h.rdram.f32(player + 0x5C), row.z, 1e-5f) << row.yaw;
        // The velocity must equal the components bit for bit, since one is a copy of the other;
        // only the comparison with the computed value needs a tolerance.
        EXPECT_EQ(h.rdram.f32(player + 0x48), h.rdram.f32(player + 0x58));
        EXPECT_EQ(h.rdram.f32(player + 0x50), h.rdram.f32(player + 0x5C));
        // +0x4C lies inside the range handed to the call, so this check is what holds the vertical
        // velocity unchanged.
        EXPECT_EQ(h.rdram.f32(player + 0x4C), 3.0f);
    }
}

// The answer is 1 once the frame reaches last - 2: for last = 10, frame 8 passes and 7 does not.
// The row with frame -1 needs a signed comparison, as 0xFFFF read unsigned would count as past the
// end.
TEST(Contracts16, AnimationNearItsEndFromTwoFramesBefore) {
    constexpr uint32_t animation = 0x80310000;
    struct Row {
        int16_t frame, last;
        uint32_t v0;
    };
    for (const Row& row : {Row{8, 10, 1}, Row{7, 10, 0}, Row{10, 10, 1}, Row{0, 2, 1}, Row{-1, 2, 0}}) {
        Player h;
        h.rdram.write_words(body + 0x3C, {animation});
        h.rdram.plant_table<int16_t>(animation + 0x08, {row.last});
        h.rdram.plant_table<int16_t>(body + 0x40, {row.frame});
        h.args({player}).sets({reg::v0}).call(func_8025097C);
        EXPECT_EQ(h.v0(), row.v0) << row.frame << " of " << row.last;
    }
}

TEST(Contracts16, InputEventsChooseTheNextActionInOrder) {
    struct Row {
        uint16_t input;
        uint32_t action;
    };
    // Rows with several bits fix the priority: 0x0002 wins over the other three, 0x0004 over
    // 0x0008, and 0x0001 over 0x0008. Input 0x0010 matches none, so no action is requested and v0
    // is 0.
    for (const Row& row : {Row{0x0002, 0x03000880}, Row{0x000F, 0x03000880}, Row{0x000C, 0x0100088C},
                           Row{0x0009, 0x04000440}, Row{0x0008, 0x00000050}, Row{0x0010, 0}}) {
        Fake<fn::func_80252CF4> change(one);
        Player h;
        h.input(row.input);
        h.args({player}).sets({reg::v0}).call(func_80253218);
        EXPECT_EQ(h.v0(), row.action != 0 ? 1u : 0u) << row.input;
        ASSERT_EQ(change.calls().size(), row.action != 0 ? 1u : 0u);
        if (row.action != 0) {
            EXPECT_EQ(change.calls()[0].a[1], row.action);
            EXPECT_EQ(change.calls()[0].a[2], 0u);
        }
    }
}

// Fallen height +0xC0 below 11 and a slow character: the action is the given one unless the floor is too steep.
TEST(Contracts16, JumpActionOrTheSlideOffASteepFloor) {
    // The flag doubles as the expected number of slide calls, and 1 - steep as that of action
    // changes, so exactly one of the two paths is taken. Both answer 1, so v0 does not tell the
    // caller which.
    for (uint32_t steep : {0u, 1u}) {
        Fake<fn::func_80251E24> slope([&](uint8_t*, velkor_context* ctx) { returns_v0(ctx, steep); });
        Fake<fn::func_8025229C> slide;
        Fake<fn::func_80252CF4> change(one);
        Player h;
        h.rdram.write_f32(player + 0xC0, 0.0f);
        h.rdram.write_f32(player + 0x54, 2.0f);
        h.args({player, 0x03000880, 0x12}).sets({reg::v0}).call(func_802530A0);
        EXPECT_EQ(h.v0(), 1u);
        EXPECT_EQ(slide.calls().size(), steep);
        ASSERT_EQ(change.calls().size(), 1u - steep);
        if (steep == 0) {
            EXPECT_EQ(change.calls()[0].a[1], 0x03000880u);
            EXPECT_EQ(change.calls()[0].a[2], 0x12u);
        }
    }
}

TEST(Contracts16, CarryingActionsThatAllowAPickUp) {
    struct Row {
        uint32_t action, selector;
        int16_t animation;
        uint32_t v0;
    };
    // Bit 0x00400000 in the first row suffices without selector or animation. For 0x04000440
    // either selector 1 or one of the animations 108, 127 and 128 is needed. The last row has
    // both, yet its action rules it out.
    for (const Row& row : {Row{0x00400000 | 0x380, 0, 0, 1}, Row{0x04000440, 1, 0, 1}, Row{0x04000440, 0, 108, 1},
                           Row{0x04000440, 0, 127, 1}, Row{0x04000440, 0, 128, 1}, Row{0x04000440, 0, 5, 0},
                           Row{0x0C008220, 1, 128, 0}}) {
        Player h;
        h.action(row.action);
        h.rdram.plant_table<int16_t>(body + 0x38, {row.animation});
        h.args({player, row.selector}).sets({reg::v0}).call(func_8024FE6C);
        EXPECT_EQ(h.v0(), row.v0) << std::hex << row.action << " " << row.selector << " " << row.animation;
    }
}

TEST(Contracts16, ReleaseTestOnTheLowFiveBits) {
    // The low five bits must equal 0x11 as a whole: 0x31 & 0x1F is 0x11 and passes despite the
    // higher bit, while 0x10 and 0x12 each differ in a low bit and fail.
    for (const auto& [word, v0] : {std::pair<uint32_t, uint32_t>{0x11, 1}, {0xFFFFFFF1, 1}, {0x31, 1}, {0x10, 0}, {0x12, 0}}) {
        Harness h;
        h.rdram.write_words(player + 0x04, {word});
        h.args({player}).sets({reg::v0}).call(func_8024C8FC);
        EXPECT_EQ(h.v0(), v0) << std::hex << word;
    }
}

TEST(Contracts16, ReleasedObjectIsToldAndForgotten) {
    constexpr uint32_t released = 0x8033D488 + 4 * 0x260;
    // With a null pointer at +0x84 nothing may be written to the object and the follow-up must not
    // run; with an object, its word at +0x134 becomes 0x400000 before the check and the pointer is
    // cleared.
    for (bool any : {true, false}) {
        Fake<fn::func_8024934C> follow_up;
        Player h;
        h.rdram.write_words(player + 0x84, {any ? released : 0});
        h.args({player}).call(func_8024C618, {{player + 0x84, 4}, {released + 0x134, 4}});
        EXPECT_EQ(h.rdram.word(player + 0x84), 0u);
        EXPECT_EQ(h.rdram.word(released + 0x134), any ? 0x400000u : 0u);
        EXPECT_EQ(follow_up.calls().size(), any ? 1u : 0u);
    }
}

TEST(Contracts16, SecondaryMusicStopsAndEmptiesItsSlot) {
    // 0xFFFF marks an empty slot. Stopping is skipped for it, and the slot reads 0xFFFF afterwards
    // in both cases, so a repeated request does no harm.
    for (uint16_t slot : {uint16_t{0x0005}, uint16_t{0xFFFF}}) {
        Fake<fn::func_80321BAC> stop;
        Harness h;
        h.rdram.plant_table<uint16_t>(0x8032D610, {slot});
        h.call(func_80249448, {{0x8032D610, 2}});
        EXPECT_EQ(h.rdram.half(0x8032D610), 0xFFFF);
        EXPECT_EQ(stop.calls().size(), slot != 0xFFFF ? 1u : 0u);
    }
}

// The cases whose outcome every caller relies on: an empty slot, and a slot holding other music.
TEST(Contracts16, TemporaryMusicStartsAndIsKept) {
    for (uint16_t slot : {uint16_t{0xFFFF}, uint16_t{0x0004}}) {
        Fake<fn::func_803219AC> start;
        Fake<fn::func_80321BAC> stop;
        Harness h;
        h.rdram.plant_table<uint16_t>(0x8032D610, {slot});
        // The upper halfword of the request is set on purpose: 0x10007 must reach both the start
        // routine and the slot as 7.
        h.args({0x10007}).call(func_80249398, {{0x8032D610, 2}});
        ASSERT_EQ(start.calls().size(), 1u);
        EXPECT_EQ(start.calls()[0].a[0], 0u);
        EXPECT_EQ(start.calls()[0].a[1], 7u);
        EXPECT_EQ(start.calls()[0].a[2], 0u);
        EXPECT_EQ(h.rdram.half(0x8032D610), 7u);
    }
}

// The current level (s16 0x8032DDF8) is 9; the current scene record's byte +0 is 2.
TEST(Contracts16, WarpRequestKindByLevelAreaAndNode) {
    constexpr uint32_t scene = 0x80320000;
    struct Row {
        uint32_t level, area, node;
        uint8_t kind;
    };
    // Same level and area give kind 3, another area of the level gives 2, and another level gives
    // 1. Node 248 forces kind 1 even within the same area, while 247 still gives 3. Level 0x89
    // must not be taken for 9, so bit 0x80 has to take part in the comparison.
    for (const Row& row : {Row{9, 2, 10, 3}, Row{9, 3, 10, 2}, Row{8, 2, 10, 1}, Row{9, 2, 248, 1}, Row{9, 2, 247, 3},
                           Row{0x89, 2, 10, 1}}) {
        Harness h;
        h.rdram.plant_table<int16_t>(0x8032DDF8, {9});
        h.rdram.write_words(0x8032DDCC, {scene});
        h.rdram.write(scene, {2});
        // The eight bytes are the whole request: kind, level, area and node as single bytes, then
        // the argument word at +4.
        h.args({row.level, row.area, row.node, 0x12345678}).call(func_8024A700, {{0x8033B248, 8}});
        EXPECT_EQ(h.rdram.byte(0x8033B248), row.kind) << row.level << " " << row.area << " " << row.node;
        EXPECT_EQ(h.rdram.byte(0x8033B249), static_cast<uint8_t>(row.level));
        EXPECT_EQ(h.rdram.byte(0x8033B24A), static_cast<uint8_t>(row.area));
        EXPECT_EQ(h.rdram.byte(0x8033B24B), static_cast<uint8_t>(row.node));
        EXPECT_EQ(h.rdram.word(0x8033B24C), 0x12345678u);
    }
}

TEST(Contracts16, HangingEndsFourteenUnitsAheadWithAnimation195) {
    Fake<fn::func_802509B8> animate;
    Player h;
    plant_sine_table(h);
    // Facing 0x4000 points along +x, so the fourteen units all go to x, 100 + 14 = 114, and z
    // stays at -20.
    h.rdram.plant_table<uint16_t>(player + 0x2E, {0x4000});
    h.rdram.plant_table<float>(player + 0x3C, {100.0f, 50.0f, -20.0f});
    h.args({player}).call(func_8025F4B4, {{player + 0x3C, 12}, {body + 0x20, 12}});
    ASSERT_EQ(animate.calls().size(), 1u);
    EXPECT_EQ(animate.calls()[0].a[1], 195u);
    EXPECT_NEAR(h.rdram.f32(player + 0x3C), 114.0f, 1e-4f);
    EXPECT_NEAR(h.rdram.f32(player + 0x44), -20.0f, 1e-4f);
    // The object takes over the moved position, not the one from before the step; its height is
    // the unchanged 50.
    EXPECT_EQ(h.rdram.f32(body + 0x20), h.rdram.f32(player + 0x3C));
    EXPECT_EQ(h.rdram.f32(body + 0x24), 50.0f);
    EXPECT_EQ(h.rdram.f32(body + 0x28), h.rdram.f32(player + 0x44));
}

TEST(Contracts16, StopAnimationStepChangesAtTheLastFrame) {
    for (uint32_t ended : {0u, 1u}) {
        Fake<fn::func_80255A34> stand;
        Fake<fn::func_802509B8> animate;
        Fake<fn::func_80250940> last([&](uint8_t*, velkor_context* ctx) { returns_v0(ctx, ended); });
        Fake<fn::func_80252CF4> change(one);
        Player h;
        h.args({player, 75, 0x0C400201}).call(func_80262BC4);
        ASSERT_EQ(stand.calls().size(), 1u);
        ASSERT_EQ(animate.calls().size(), 1u);
        EXPECT_EQ(animate.calls()[0].a[1], 75u);
        ASSERT_EQ(change.calls().size(), ended);
        if (ended != 0) {
            EXPECT_EQ(change.calls()[0].a[1], 0x0C400201u);
        }
        // The call counts cannot show order, so the log does: the standing step runs before the
        // animation is set.
        const auto& log = gvda::testing::call_log();
        EXPECT_EQ(log[0].callee, fn::func_80255A34);
        EXPECT_EQ(log[1].callee, fn::func_802509B8);
    }
}

TEST(Contracts16, TurnAroundJumpAfterTheFlipAction) {
    struct Row {
        uint16_t input;
        uint8_t byte_2a;
        uint32_t previous, v0;
    };
    // The first row meets all three conditions: input 0x0002, a non-zero byte at +0x2A and
    // previous action 0x000008A7. Each later row breaks just one, and that alone must prevent the
    // jump.
    for (const Row& row : {Row{0x0002, 1, 0x000008A7, 1}, Row{0x0000, 1, 0x000008A7, 0}, Row{0x0002, 0, 0x000008A7, 0},
                           Row{0x0002, 1, 0x000008A6, 0}}) {
        Fake<fn::func_80252CF4> change(one);
        Player h;
        h.input(row.input);
        h.rdram.write(player + 0x2A, {row.byte_2a});
        h.rdram.write_words(player + 0x10, {row.previous});
        h.rdram.plant_table<uint16_t>(player + 0x2E, {0x1000});
        h.args({player}).sets({reg::v0}).call(func_8026D33C, {{player + 0x2E, 2}});
        EXPECT_EQ(h.v0(), row.v0);
        // The facing turns by half a circle, 0x1000 + 0x8000 = 0x9000, and only when the jump is
        // taken.
        EXPECT_EQ(h.rdram.half(player + 0x2E), row.v0 != 0 ? 0x9000 : 0x1000);
        ASSERT_EQ(change.calls().size(), row.v0);
        if (row.v0 != 0) {
            EXPECT_EQ(change.calls()[0].a[1], 0x03000886u);
            EXPECT_EQ(change.calls()[0].a[2], 0u);
        }
    }
}

TEST(Contracts16, FrameSoundOnAnyOfThreeFrames) {
    // Frame 4 is past the first given frame but equals none of them, so the match must be exact; a
    // test for having reached a frame would sound here too.
    for (int16_t frame : {int16_t{3}, int16_t{12}, int16_t{20}, int16_t{4}}) {
        Fake<fn::func_8031EB00> sound;
        Player h;
        h.rdram.plant_table<int16_t>(body + 0x40, {frame});
        h.args({player, 3, 12, 20}).call(func_80269F40);
        ASSERT_EQ(sound.calls().size(), frame != 4 ? 1u : 0u) << frame;
        if (frame != 4) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x04378081u);
            EXPECT_EQ(sound.calls()[0].a[1], body + 0x54);
        }
    }
}

// The object is 50 below the player; the angle toward it is given by the angle routine.
TEST(Contracts16, InteractionCodeFromTheActionAndTheAngleTowardTheObject) {
    constexpr uint32_t obj = 0x8033D488 + 3 * 0x260;
    struct Row {
        uint32_t action, flags;
        int16_t angle;
        float vy;
        uint32_t code;
    };
    // With the player facing 0, an object 0x1000 to either side is in reach of the two flagged
    // actions, but 0x3000 is too far round and gives 0. Code 64 needs downward motion as well as a
    // suitable action: vy = 5 fails for 0x01000882, and vy = -5 is not enough for 0x0C400201.
    const Row rows[] = {
        {0x00800380, 0x100000, 0x1000, 0.0f, 2},  {0x00800457, 0x200000, -0x1000, 0.0f, 4},
        {0x018008AC, 0x100000, 0x3000, 0.0f, 0},  {0x01000882, 0, 0, -5.0f, 64},
        {0x01000882, 0, 0, 5.0f, 0},              {0x0C400201, 0, 0, -5.0f, 0},
    };
    for (const Row& row : rows) {
        Fake<fn::func_8024C16C> angle([&](uint8_t*, velkor_context* ctx) {
            // Widening through int32_t sign-extends the halfword as a MIPS callee would return it,
            // so -0x1000 arrives as 0xFFFFF000.
            returns_v0(ctx, static_cast<uint32_t>(static_cast<int32_t>(row.angle)));
        });
        Player h;
        h.action(row.action);
        h.rdram.write_words(player + 0x04, {row.flags});
        h.rdram.plant_table<int16_t>(player + 0x2E, {0});
        h.rdram.write_f32(player + 0x4C, row.vy);
        h.rdram.write_f32(player + 0x40, 100.0f);
        h.rdram.write_f32(obj + 0xA4, 50.0f);
        h.args({player, obj}).sets({reg::v0}).call(func_8024C1D8);
        EXPECT_EQ(h.v0(), row.code) << std::hex << row.action << " " << row.flags;
    }
}

TEST(Contracts16, TouchedSideIsRecordedAsANumberFromOneToSix) {
    constexpr uint32_t obj = 0x8033D488 + 3 * 0x260;
    struct Row {
        uint32_t bits, side;
    };
    // Eight bits map to six numbers because two pairs share one: 4 and 8 both give 2, 16 and 32
    // both give 5.
    for (const Row& row : {Row{128, 6}, Row{64, 3}, Row{1, 4}, Row{2, 1}, Row{4, 2}, Row{8, 2}, Row{16, 5}, Row{32, 5}}) {
        Harness h;
        h.args({obj, row.bits}).call(func_8024C51C, {{obj + 0x134, 4}});
        // Only the low byte is compared, which leaves the other bits the routine may set in this
        // word open.
        EXPECT_EQ(h.rdram.word(obj + 0x134) & 0xFF, row.side) << row.bits;
    }
}

// -16.0 under action bit 0x800; without it a stronger recoil (only its being stronger is
// held here).
TEST(Contracts16, RecoilAfterAHitFromTheGivenSides) {
    struct Row {
        uint32_t bits, action;
        bool recoils, sounds;
    };
    // Bits 0x02 and 0x08 push the player back with a sound, 0x20 only sounds, and 0x40 does
    // neither.
    for (const Row& row : {Row{0x02, 0x00000880, true, true}, Row{0x08, 0x0C400201, true, true},
                           Row{0x20, 0x00000880, false, true}, Row{0x40, 0x00000880, false, false}}) {
        std::vector<float> speeds;
        // The speed is read from a1 as raw bits: after an integer first argument, the MIPS o32
        // convention passes a float in an integer register.
        Fake<fn::func_80251708> speed([&](uint8_t*, velkor_context* ctx) { speeds.push_back(bits_to_f32(gpr(ctx, reg::a1))); });
        Fake<fn::func_8027F590> shake;
        Fake<fn::func_8031EB00> sound;
        Player h;
        h.action(row.action);
        h.rdram.write_words(player + 0x08, {0x00000001});
        h.args({player, row.bits}).call(func_8024D72C, {{player + 0x08, 8}});
        ASSERT_EQ(speeds.size(), row.recoils ? 1u : 0u) << row.bits;
        if (row.recoils) {
            if ((row.action & 0x800) != 0) {
                EXPECT_EQ(speeds[0], -16.0f);
            } else {
                EXPECT_LT(speeds[0], -16.0f);
            }
            EXPECT_EQ(shake.calls().size(), 1u);
        }
        // Bit 0 is set beforehand, so the expected 0x00040001 shows that the recoil adds its bit
        // to the word and does not overwrite it.
        EXPECT_EQ(h.rdram.word(player + 0x08), row.recoils ? 0x00040001u : 0x00000001u);
        ASSERT_EQ(sound.calls().size(), row.sounds ? 1u : 0u);
        if (row.sounds) {
            EXPECT_EQ(sound.calls()[0].a[1], body + 0x54);
        }
    }
}

// The animation bank (+0xA0) keeps its buffer at +0x08; the loader reports nothing new.
TEST(Contracts16, AnimationWithARateKeepsTheRateAndGivesTheFrame) {
    constexpr uint32_t bank = 0x80320000, buffer = 0x80321000;
    // Animation 22 is the one requested, so the first pass asks for what is already playing and
    // the second switches from another.
    for (int16_t playing : {int16_t{22}, int16_t{5}}) {
        Fake<fn::func_80279084> load(zero);
        Player h;
        h.rdram.write_words(player + 0xA0, {bank});
        h.rdram.write_words(bank + 0x08, {buffer});
        h.rdram.plant_table<int16_t>(buffer, {0, 0, 3});
        h.rdram.plant_table<int16_t>(body + 0x38, {playing});
        // The pointer starts at 0 when another animation plays, so finding the buffer there
        // afterwards proves that the routine set it.
        h.rdram.write_words(body + 0x3C, {playing == 22 ? buffer : 0});
        h.rdram.plant_table<int16_t>(body + 0x40, {9});
        h.args({player, 22, 0x18000}).sets({reg::v0}).call(func_80250B04, {{body + 0x38, 0x14}});
        ASSERT_EQ(load.calls().size(), 1u);
        EXPECT_EQ(load.calls()[0].a[0], bank);
        EXPECT_EQ(load.calls()[0].a[1], 22u);
        EXPECT_EQ(h.rdram.word(body + 0x48), 0x18000u) << playing;
        EXPECT_EQ(h.rdram.half(body + 0x38), 22u);
        EXPECT_EQ(h.rdram.word(body + 0x3C), buffer);
        // The answer is compared as a signed halfword with the frame left in the object, whichever
        // frame the switch chose.
        EXPECT_EQ(static_cast<int16_t>(h.v0()), static_cast<int16_t>(h.rdram.half(body + 0x40))) << playing;
        if (playing == 22) {
            // Asking again for the running animation must not restart it: frame 9 stays, and only
            // the rate is written anew.
            EXPECT_EQ(h.rdram.half(body + 0x40), 9u);
        }
    }
}
