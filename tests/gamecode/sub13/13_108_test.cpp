// Pelbo's bumps, scripted steps and small routines.
#include "object_lists.h"

#include <vector>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Four of the tests here work on this record. They plant its fields in a fresh Harness for each
// case, call one routine, then read back memory, v0 and the arguments that reached the fakes.
// Halfword 0x18 holds the state of a sequence and 0x1A its timer, 0x2E the facing angle, and the
// word at 0x88 points at pelbo. A Fake stands in for a routine the tested one calls, so a case can
// choose the callee's answer and check which calls were made.
constexpr uint32_t m = 0x8033B170;
const uint32_t pelbo = object_at(0);
// A second object, distinct from pelbo and from the object_at(7) planted as the current object, so
// a mix-up of pointers shows.
const uint32_t obj = object_at(1);


} // namespace

// The routine splits a signed speed into x = speed * sin(angle) and z = speed * cos(angle) and
// stores them behind four floats it copies unchanged. Speed 10 at 0x4000, a quarter turn, gives x
// = 10 and z = 0.
TEST(Group13_108, MotionRecordFromSpeedAndAngle) {
    constexpr uint32_t out = 0x80300000;
    struct Case {
        float speed;
        uint16_t angle;
        float x, z;
    };
    // A negative speed turns the angle round: -10 at 0 is 10 at 0x8000.
    const Case cases[] = {{-10, 0, 0, -10}, {10, 0x8000, 0, -10}, {10, 0x4000, 10, 0}, {-4, 0xC000, 4, 0}};
    for (const Case& c : cases) {
        Harness h;
        // Sine and cosine come from a table in memory, so it has to be there before the call.
        plant_sine_table(h);
        // The first four words travel in registers and the rest on the stack, with floats as raw
        // bits. The junk 0xABCD above the angle shows that only the low 16 bits count.
        h.args({out, f32_to_bits(1.5f), f32_to_bits(2.5f), f32_to_bits(c.speed)})
            .stack_args({0xABCD0000u | c.angle, f32_to_bits(7), f32_to_bits(8)});
        h.call(func_80255238, {{out, 24}});
        EXPECT_EQ(h.rdram.f32(out + 0x00), 7.0f);
        EXPECT_EQ(h.rdram.f32(out + 0x04), 8.0f);
        EXPECT_EQ(h.rdram.f32(out + 0x08), 1.5f);
        EXPECT_EQ(h.rdram.f32(out + 0x0C), 2.5f);
        // Table entries at the quarter turns need not be exact zeros, so x and z get a small
        // tolerance, while the copied floats must match exactly.
        EXPECT_NEAR(h.rdram.f32(out + 0x10), c.x, 1e-5) << c.speed << " " << c.angle;
        EXPECT_NEAR(h.rdram.f32(out + 0x14), c.z, 1e-5) << c.speed << " " << c.angle;
    }
}

// With a wall the new facing is the old one mirrored about the normal: 2 * 0x4000 - 0x3000 =
// 0x5000. Without a push half a turn is added on top, giving 0xD000, or 0xB000 when there is no
// wall to mirror about. A push leaves the angle there and calls func_80251708 instead.
TEST(Group13_108, BumpOffAWall) {
    constexpr uint32_t wall = 0x80300000;
    struct Case {
        bool has_wall;
        // Value 4 in the flags selects the other wall sound. The push is 0 or 1, so it also serves
        // as the expected number of calls.
        uint32_t flags, push;
        uint32_t sound;
        uint16_t facing;
    };
    // Wall normal angle 0x4000; facing 0x3000 mirrors to 0x5000.
    const Case cases[] = {{true, 0, 0, 0x0445A081, 0xD000}, {true, 4, 1, 0x04428081, 0x5000}, {false, 0, 1, 0x0444C081, 0x3000},
                          {false, 0, 0, 0x0444C081, 0xB000}};
    for (const Case& c : cases) {
        Fake<fn::func_8037A9A8> angle([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x4000); });
        Fake<fn::func_8031EB00> sound;
        Fake<fn::func_80251708> back;
        Harness h;
        h.rdram.write_words(m + 0x04, {c.flags});
        // A null pointer at 0x60 means no wall.
        h.rdram.write_words(m + 0x60, {c.has_wall ? wall : 0});
        h.rdram.write_words(m + 0x88, {pelbo});
        h.rdram.plant_table<float>(wall + 0x1C, {0.25f, 0, 0.75f});
        write_s16(h, m + 0x2E, 0x3000);
        h.rdram.write_f32(m + 0x54, 12);
        h.args({m, c.push}).call(func_802552FC, {{m + 0x2E, 2}});
        EXPECT_EQ(h.rdram.half(m + 0x2E), c.facing);
        EXPECT_EQ(sound.calls()[0].a[0], c.sound);
        EXPECT_EQ(sound.calls()[0].a[1], pelbo + 0x54);
        if (c.has_wall) {
            // The angle routine takes z in f12 and x in f14, the first two float argument
            // registers. Swapped, the angle would be measured from the wrong axis.
            EXPECT_EQ(angle.calls()[0].f12, 0.75f);
            EXPECT_EQ(angle.calls()[0].f14, 0.25f);
        }
        ASSERT_EQ(back.calls().size(), c.push);
        if (c.push != 0) {
            EXPECT_EQ(back.calls()[0].a[0], m);
            // The push speed is the float at 0x54 negated, 12 becoming -12. It arrives as bits in
            // an integer register because it follows a pointer argument.
            EXPECT_EQ(back.calls()[0].a[1], f32_to_bits(-12.0f));
        }
    }
}

// For kind 1 the routine stores a frame number in the node. With a at 0, a t below 7 gives 4 * b +
// table[t] and a later t gives 4 * b + 1. The rows with a nonzero a fit 4 * b + a - 1: a = 2, b =
// 3 gives 13, and a = -1, b = 2 gives 6.
TEST(Group13_108, FrameByTimer) {
    constexpr uint32_t node = 0x80300000;
    struct Case {
        uint32_t kind;
        int8_t a, b;
        uint16_t timer;
        int16_t frame;
    };
    // t = ((timer + 32) >> 1) & 31.
    const Case cases[] = {{1, 2, 3, 0, 13}, {1, 0, 1, 0xFFE0, 4 + 9}, {1, 0, 1, 0xFFEC, 4 + 15}, {1, 0, 2, 0xFFEE, 9},
                          {1, 0, 0, 10, 1}, {2, 2, 3, 0, 0x7777},
                          {1, -1, 2, 0, 6}, {1, 0, -1, 10, -3}, // the selectors are signed bytes
                          {1, 0, 1, 0xFFE3, 4 + 10}};          // an odd timer: t = 1
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write(0x8032DB44, {static_cast<uint8_t>(c.a)});
        h.rdram.write(0x8032DB48, {static_cast<uint8_t>(c.b)});
        // Timer 0xFFEC plus 32 is 0x1000C; halved and masked to five bits that is 6, the last of
        // the seven table entries. 0xFFEE gives 7, one past the table, and so falls back to 4 * 2
        // + 1 = 9.
        h.rdram.plant_table<uint16_t>(0x8032DF08, {c.timer});
        h.rdram.write(0x8032DB4C, {9, 10, 11, 12, 13, 14, 15});
        // A marker for kind 2, which must leave this halfword alone.
        write_s16(h, node + 0x1E, 0x7777);
        // Tests that read v0 afterwards name it in sets first. Each pair given to call is an
        // address and a size in bytes.
        h.sets({reg::v0}).args({c.kind, node}).call(func_80257198, {{node + 0x1E, 2}});
        EXPECT_EQ(h.v0(), 0u);
        // The halfword reads back unsigned, so the cast is needed to compare with -3, the frame
        // for b = -1. An unsigned selector of 255 would give 1021 instead.
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(node + 0x1E)), c.frame) << c.timer;
    }
}

// The routine finds the record through the pointer at 0x8032D93C, not through an argument. While
// action 0x20001306 runs it only polls: state 3 answers 1, state 8 answers 2 as long as a target
// is given, and state 8 without one moves on to 9 and answers 0. In another action it tries to
// start the sequence, which needs a target and a yes from func_802575A8.
TEST(Group13_108, StartOrPollTheScriptedSequence) {
    struct Case {
        uint32_t action;
        uint16_t state;
        uint32_t target, allowed;
        uint32_t result;
        uint16_t state_after;
        bool starts;
    };
    const Case cases[] = {
        {0x20001306, 3, 0, 0, 1, 3, false},  {0x20001306, 8, obj, 0, 2, 8, false}, {0x20001306, 8, 0, 0, 0, 9, false},
        {0x20001306, 9, obj, 0, 0, 9, false}, {0x0C400201, 0, obj, 1, 1, 0, true},  {0x0C400201, 0, obj, 0, 0, 0, false},
        {0x0C400201, 0, 0, 1, 0, 0, false},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802575A8> allowed([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.allowed); });
        Fake<fn::func_80252CF4> set_action([](uint8_t*, velkor_context* ctx) { returns(ctx, 1); });
        Harness h;
        h.rdram.write_words(0x8032D93C, {m});
        h.rdram.write_words(current_object, {object_at(7)});
        h.rdram.write_words(m + 0x0C, {c.action});
        h.rdram.plant_table<uint16_t>(m + 0x18, {c.state});
        h.sets({reg::v0}).args({c.target}).call(func_80257640, {{m + 0x18, 2}, {m + 0x80, 4}});
        EXPECT_EQ(h.v0(), c.result) << c.action << " " << c.state;
        EXPECT_EQ(h.rdram.half(m + 0x18), c.state_after);
        // A null target is turned down before the permission routine is asked, and a sequence
        // already running does not ask either.
        const bool asks = c.action != 0x20001306 && c.target != 0;
        ASSERT_EQ(allowed.calls().size(), asks ? 1u : 0u);
        if (asks) {
            EXPECT_EQ(allowed.calls()[0].a[0], c.target);
        }
        ASSERT_EQ(set_action.calls().size(), c.starts ? 1u : 0u);
        if (c.starts) {
            EXPECT_EQ(a3(set_action.calls()[0]), (std::array<uint32_t, 3>{m, 0x20001306, obj}));
            // A start stores the current object at 0x80, while the target goes to the action
            // change as its argument. The state stays 0 here because the fake action change writes
            // nothing.
            EXPECT_EQ(h.rdram.word(m + 0x80), object_at(7));
        }
    }
}

// State 1 waits on the answer word: 0 keeps waiting, 1 saves and moves on, 2 moves on without
// saving. State 2 polls for the end of the animation and then picks the next action. State 3 calls
// nothing.
TEST(Group13_108, CollectSequenceStates) {
    struct Case {
        uint16_t state;
        uint32_t answer, ended, next, selector;
        uint16_t state_after;
        // Expected callees in call order, so a swapped pair fails as well as a missing one.
        std::vector<fn::Id> calls;
    };
    const Case cases[] = {
        {1, 1, 0, 0, 0, 2, {fn::func_80279840}},
        {1, 2, 0, 0, 0, 2, {}},
        {1, 0, 1, 0, 0, 1, {}},
        {2, 0, 0, 0, 0, 2, {fn::func_80250940}},
        {2, 0, 1, 5, 0, 2, {fn::func_80250940, fn::func_802A4728, fn::func_80248DC0, fn::func_802572B0, fn::func_80252CF4}},
        {2, 0, 1, 0, 1, 2, {fn::func_80250940, fn::func_802A4728, fn::func_80248DC0, fn::func_802572B0, fn::func_80252CF4}},
        {3, 1, 1, 0, 0, 3, {}},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80279840> save;
        Fake<fn::func_80250940> ended([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.ended); });
        Fake<fn::func_802A4728> clear;
        Fake<fn::func_80248DC0> music;
        Fake<fn::func_802572B0> next([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.next); });
        Fake<fn::func_80252CF4> set_action([](uint8_t*, velkor_context* ctx) { returns(ctx, 1); });
        Harness h;
        // The 5 is the timer next to the state. It must survive, since these states do not count;
        // state 0 does.
        h.rdram.plant_table<uint16_t>(m + 0x18, {c.state, 5});
        h.rdram.write_words(0x803314A0, {c.answer});
        write_s16(h, 0x8032DDF4, 4);
        h.args({m, c.selector}).call(func_80258184, {{m + 0x18, 2}});
        EXPECT_EQ(callees(), c.calls) << c.state << " " << c.answer;
        EXPECT_EQ(h.rdram.half(m + 0x18), c.state_after);
        EXPECT_EQ(h.rdram.half(m + 0x1A), 5u);
        if (!save.calls().empty()) {
            // The argument is the halfword planted at 0x8032DDF4 less one: 4 gives 3.
            EXPECT_EQ(save.calls()[0].a[0], 3u);
        }
        for (const auto& k : {ended.calls(), next.calls()}) {
            if (!k.empty()) {
                EXPECT_EQ(k[0].a[0], m);
            }
        }
        if (!set_action.calls().empty()) {
            // A nonzero answer from func_802572B0 wins over the selector and is also passed on as
            // the action's argument, 5 in the row that has one. With zero the selector decides.
            const uint32_t expected_action = c.next != 0 ? 0x20001305 : (c.selector != 0 ? 0x380022C0 : 0x0C400201);
            EXPECT_EQ(a3(set_action.calls()[0]), (std::array<uint32_t, 3>{m, expected_action, c.next}));
        }
    }
}

// State 0 acts at particular timer values and counts up on each pass, whatever else happens: 0
// spawns and starts the music, 41 plays a sound, 79 finishes. At 79 argument 1 goes on to the
// dialog and state 1, while argument 0 calls func_8024A9CC and keeps the state.
TEST(Group13_108, CollectSequenceTimedSteps) {
    struct Case {
        uint16_t timer;
        uint32_t argument;
        int16_t level;
        uint8_t item;
        std::vector<fn::Id> calls;
        uint16_t state_after;
    };
    const Case cases[] = {
        {0, 0, 30, 0, {fn::func_8029EDCC, fn::func_80248D78, fn::func_803219AC}, 0},
        {0, 0, 5, 0, {fn::func_8029EDCC, fn::func_80248D78, fn::func_803219AC}, 0},
        {0, 1, 5, 0, {fn::func_8029EDCC, fn::func_80248D78, fn::func_80322078}, 0},
        {41, 0, 5, 0, {fn::func_8031EB00}, 0},
        {79, 1, 5, 7, {fn::func_802A4704, fn::func_802D8D48}, 1},
        {79, 1, 5, 2, {fn::func_802A4704, fn::func_802D8D48}, 1},
        {79, 0, 5, 0, {fn::func_8024A9CC}, 0},
        {10, 0, 5, 0, {}, 0},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8029EDCC> spawn;
        Fake<fn::func_80248D78> pause;
        Fake<fn::func_80322078> jingle;
        Fake<fn::func_803219AC> music;
        Fake<fn::func_8031EB00> sound;
        Fake<fn::func_802A4704> flags;
        Fake<fn::func_802D8D48> dialog;
        Fake<fn::func_8024A9CC> leave;
        Harness h;
        // State and timer are neighbouring halfwords, which is why one range of four bytes covers
        // both in the call below.
        h.rdram.plant_table<uint16_t>(m + 0x18, {0, c.timer});
        h.rdram.write_words(m + 0x1C, {c.argument});
        h.rdram.write_words(m + 0x88, {pelbo});
        write_s16(h, 0x8032DDF8, c.level);
        h.rdram.write(0x8032DD84, {c.item});
        h.args({m, 0}).call(func_80258184, {{m + 0x18, 4}});
        EXPECT_EQ(callees(), c.calls) << c.timer;
        EXPECT_EQ(h.rdram.half(m + 0x1A), c.timer + 1u);
        EXPECT_EQ(h.rdram.half(m + 0x18), c.state_after);
        if (!spawn.calls().empty()) {
            EXPECT_EQ(a3(spawn.calls()[0]), (std::array<uint32_t, 3>{pelbo, 122, 0x13003868}));
        }
        if (!music.calls().empty()) {
            // Level 30 picks 3863 in place of 3841. This call belongs to argument 0; argument 1
            // calls func_80322078 in its place.
            EXPECT_EQ(a3(music.calls()[0]), (std::array<uint32_t, 3>{1, c.level == 30 ? 3863u : 3841u, 0}));
        }
        if (!sound.calls().empty()) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x240C8081u);
        }
        if (!dialog.calls().empty()) {
            // Item 7 selects 13, and the other value tried, 2, selects 14.
            EXPECT_EQ(dialog.calls()[0].a[0], c.item == 7 ? 13u : 14u);
        }
        if (!leave.calls().empty()) {
            EXPECT_EQ(leave.calls()[0].a[0], m);
            EXPECT_EQ(leave.calls()[0].a[1], 17u);
        }
        if (!leave.calls().empty()) {
            EXPECT_EQ(leave.calls()[0].a[1], 17u);
        }
    }
}
