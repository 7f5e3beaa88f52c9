// Object behaviour routines, first group.
#include "behaviour_test_kit.h"

#include <map>

using namespace gvda;
using namespace gvda::testing::objects;
using namespace gvda::testing::behaviour;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// func_802E5DE8: the step bits into the s16 at a0 and its v0.
struct StepAndLand {
    int16_t bits;
    uint32_t v0;
    // The callback captures this and reads bits and v0 at the time of the call. The object must
    // stay where it was built while the fake is in use: a copy would carry a callback that still
    // points at the old address.
    Fake<fn::func_802E5DE8> fake{[this](uint8_t* rdram, velkor_context* c) {
        sh(rdram, gpr(c, reg::a0), static_cast<uint16_t>(bits));
        returns(c, v0);
    }};
    StepAndLand(int16_t b, uint32_t v) : bits(b), v0(v) {}
};

} // namespace

TEST(Group14_173, StepThenBlinkOut) {
    StepAndLand step(0x0009, 1);
    Fake<fn::func_802E5824> blink;
    Harness h;
    setup(h);
    h.call(func_802E5E6C, {object_pool});
    ASSERT_EQ(step.fake.calls().size(), 1u);
    expect_args(blink.calls(), {{O, 0}});
}

TEST(Group14_173, WalkerSetUp) {
    Fake<fn::func_802A34A4> sizes;
    Harness h;
    setup(h);
    h.call(func_802E6098, {object_pool});
    EXPECT_EQ(h.rdram.f32(O + 0xE4), 5.0f);
    EXPECT_EQ(h.rdram.f32(O + 0x170), 1.0f);
    EXPECT_EQ(h.rdram.f32(O + 0x174), 1.5f);
    expect_args(sizes.calls(), {{O, 0x80332624}});
}

// A non-zero step result, 1 or 2, gives vertical speed 20.0 whatever the bits are. Bit 2 selects
// action 3; 0xFFFD has every bit but that one and leaves action 1. A distance answer of 0 selects
// action 2 and wins over bit 2, while an answer of 2 still counts as near.
TEST(Group14_173, RunningAway) {
    struct Case {
        uint32_t landed;
        int16_t bits;
        uint32_t near;
        float want_vy;
        int32_t want_action;
    };
    const Case cases[] = {
        {0, 0, 1, 2.0f, 1},  {1, 1, 1, 20.0f, 1},          {2, 0, 1, 20.0f, 1},
        {0, 2, 1, 2.0f, 3},  {0, static_cast<int16_t>(0xFFFD), 1, 2.0f, 1},
        {0, 2, 0, 2.0f, 2},  {0, 0, 2, 2.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.landed << " " << c.bits << " " << c.near);
        StepAndLand step(c.bits, c.landed);
        Within within;
        within.by_distance[1000] = c.near;
        Harness h;
        setup(h);
        action(h, O, 1, 0);
        // The heading must end half a turn from this angle: 0x1234 + 0x8000 = 0x9234. The whole
        // word is compared, so a result cut to a signed halfword, -0x6DCC, would fail.
        h.rdram.write_words(O + 0x160, {0x1234});
        h.rdram.write_f32(O + 0xB0, 2.0f);
        h.call(func_802E631C, {object_pool});
        EXPECT_EQ(h.rdram.f32(O + 0xB8), 15.0f);
        EXPECT_EQ(s32(h, O + 0xC8), 0x9234);
        EXPECT_EQ(h.rdram.f32(O + 0xB0), c.want_vy);
        EXPECT_EQ(s32(h, O + 0x14C), c.want_action);
        EXPECT_EQ(within.fake.calls().size(), 1u);
    }
}

// Here the distance answer must be exactly 1 to select action 1; 2 leaves action 0, unlike in
// RunningAway. The timer must exceed 150 for action 3, and it then overrides the distance: at 151
// an answer of 1 still ends in action 3.
TEST(Group14_173, Wandering) {
    struct Case {
        uint32_t near;
        int32_t timer, want_action;
    };
    const Case cases[] = {{1, 150, 1}, {2, 150, 0}, {0, 150, 0}, {0, 151, 3}, {1, 151, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.near << " " << c.timer);
        StepAndLand step(1, 1);
        Within within;
        within.by_distance[500] = c.near;
        Harness h;
        setup(h);
        action(h, O, 0, c.timer);
        h.call(func_802E63EC, {object_pool});
        EXPECT_EQ(step.fake.calls().size(), 1u);
        EXPECT_EQ(s32(h, O + 0x14C), c.want_action);
    }
}

TEST(Group14_173, RandomFrame) {
    for (auto [r, want] : {std::pair{0.5f, 40}, std::pair{0.99f, 79}, std::pair{0.0f, 0}}) {
        Randoms randoms({r});
        Harness h;
        setup(h);
        // None of the rows expects this start value. Without it, the row for 0.0 could pass on
        // memory that already held zero.
        put_s16(h, O + 0x40, 0x7777);
        h.call(func_802E6790, {object_pool});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(O + 0x40)), want);
    }
}

// Below timer 5 the routine sets a scale and spawns nothing; at 5 it does the burst and sets no
// scale. The formula has no lower clamp, so even timer -3 must give its 0.4.
TEST(Group14_173, SwellThenBurst) {
    for (int32_t t : {-3, 0, 1, 2, 3, 4}) {
        SCOPED_TRACE(t);
        Fake<fn::func_8029F430> scale;
        Fake<fn::func_8029EDCC> spawn;
        Harness h;
        setup(h);
        action(h, O, 3, t);
        h.call(func_802E6AF8, {object_pool});
        ASSERT_EQ(scale.calls().size(), 1u);
        // 1.0, 1.2 .. 1.8, in double before the rounding (timer -3 gives 0.400000006, not 0.399999976).
        EXPECT_EQ(scale.calls()[0].f12, static_cast<float>(t / 5.0 + 1.0));
        EXPECT_EQ(spawn.calls().size(), 0u);
    }
    Fake<fn::func_8029EDCC> spawn{[](uint8_t*, velkor_context* c) { returns(c, child); }};
    // This returns parent while the spawn returns child, so a field written through the wrong one
    // of the two pointers shows up in the checks below.
    Fake<fn::func_8029E9AC> respawner{[](uint8_t*, velkor_context* c) { returns(c, parent); }};
    Fake<fn::func_802E6A8C> leftovers;
    Fake<fn::func_8029F430> scale;
    Harness h;
    setup(h);
    action(h, O, 3, 5);
    put_s16(h, O + 0x74, 1);
    h.rdram.write_f32(child + 0xDC, 10.5f);
    h.rdram.write_f32(O + 0x164, 1.0f);
    h.call(func_802E6AF8, {object_pool});
    expect_args(spawn.calls(), {{O, 205, 0x13003510}});
    EXPECT_EQ(h.rdram.f32(child + 0xDC), 110.5f);
    EXPECT_EQ(leftovers.calls().size(), 1u);
    ASSERT_EQ(respawner.calls().size(), 1u);
    EXPECT_EQ(s32(h, parent + 0xF4), 188);
    EXPECT_EQ(h.rdram.f32(parent + 0xF8), 3000.0f);
    EXPECT_EQ(h.rdram.word(parent + 0xFC), 0x13003174u);
    EXPECT_EQ(h.rdram.half(O + 0x74), 0u);
    EXPECT_EQ(scale.calls().size(), 0u);
}

// Without bit 0x8000 the word is ignored and kept, as 0x00800002 shows; with it, the word is
// cleared. Bit 2 then gives action 1, the player's heading and speeds 25.0 and 30.0, and
// 0x00800000 gives action 3. With both, action 3 wins but the new heading and speeds stay. A
// result of exactly 1 from func_802A513C also selects action 3.
TEST(Group14_173, WalkerInteractions) {
    struct Case {
        uint32_t bits, released;
        int32_t want_action, want_heading;
        float want_speed, want_vy;
        uint32_t want_bits;
    };
    const Case cases[] = {
        {0x00008002, 0, 1, -0x1234, 25.0f, 30.0f, 0}, {0x00808000, 0, 3, 0x0100, 1.0f, 2.0f, 0},
        {0x00808002, 0, 3, -0x1234, 25.0f, 30.0f, 0}, {0x00800002, 0, 0, 0x0100, 1.0f, 2.0f, 0x00800002},
        {0x00008000, 1, 3, 0x0100, 1.0f, 2.0f, 0},    {0x00000000, 2, 0, 0x0100, 1.0f, 2.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        Fake<fn::func_802A34A4> sizes;
        Fake<fn::func_802A513C> released{[&c](uint8_t*, velkor_context* ctx) { returns(ctx, c.released); }};
        Harness h;
        setup(h);
        action(h, O, 0, 0);
        h.rdram.write_words(O + 0x134, {c.bits});
        // A negative halfword makes the widening visible: the heading is a word and must read
        // -0x1234, where a zero extension would give 0xEDCC.
        put_s16(h, player + 0x1C, -0x1234);
        h.rdram.write_words(O + 0xC8, {0x0100});
        h.rdram.write_f32(O + 0xB8, 1.0f);
        h.rdram.write_f32(O + 0xB0, 2.0f);
        h.call(func_802E6BD4, {object_pool});
        expect_args(sizes.calls(), {{O, 0x80332644}});
        expect_args(released.calls(), {{O}});
        EXPECT_EQ(s32(h, O + 0x14C), c.want_action);
        EXPECT_EQ(s32(h, O + 0xC8), c.want_heading);
        EXPECT_EQ(h.rdram.f32(O + 0xB8), c.want_speed);
        EXPECT_EQ(h.rdram.f32(O + 0xB0), c.want_vy);
        EXPECT_EQ(h.rdram.word(O + 0x134), c.want_bits);
    }
}

// The angle is checked when the distance answer is exactly 1, and the fuse is lit when the angle
// answer is exactly 1 as well; 2 is refused for both. The move and the floor call happen in each
// row, lit or not.
TEST(Group14_173, WalkerLightsItsFuse) {
    struct Case {
        uint32_t near, in_front;
        bool asks_angle, lights;
    };
    const Case cases[] = {{1, 1, true, true}, {1, 0, true, false}, {0, 1, false, false}, {2, 1, false, false}, {1, 2, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.near << " " << c.in_front);
        float seen = -1.0f; // the speed the ground step moves by
        Fake<fn::func_802E4E90> move{[&seen](uint8_t* rdram, velkor_context* ctx) {
            // Reading the speed inside the callback pins the order: it must already be 5.0 when
            // the ground step runs, which a check after the routine could not prove.
            seen = lwc1(rdram, O + 0xB8);
            // Bit 15 is set and the upper half clear. The floor call must get 0xFFFFF001, so the
            // routine has to sign-extend the low halfword of this result.
            returns(ctx, 0x0000F001);
        }};
        Fake<fn::func_802E53F4> near{[&c](uint8_t*, velkor_context* ctx) { returns(ctx, c.near); }};
        Fake<fn::func_802E55D0> front{[&c](uint8_t*, velkor_context* ctx) { returns(ctx, c.in_front); }};
        Fake<fn::func_802E5A80> floor_kind;
        Harness h;
        setup(h);
        action(h, O, 0, 0);
        h.rdram.write_f32(O + 0x164, 1.5f);
        h.rdram.write_f32(O + 0x168, -2.5f);
        h.rdram.write_f32(O + 0x16C, 3.5f);
        h.rdram.write_words(O + 0xC8, {w(-0x3000)});
        h.rdram.write_words(O + 0x160, {0x5000});
        h.rdram.write_words(0x80361450, {0x80302000});
        h.call(func_802E6CF0, {object_pool});
        EXPECT_EQ(seen, 5.0f);
        EXPECT_EQ(h.rdram.f32(O + 0xB8), 5.0f);
        // The first argument is an integer, so under the MIPS o32 convention the floats after it
        // travel as raw bits in integer registers. The fifth argument, 400, goes on the stack.
        expect_args(near.calls(), {{O, f32_to_bits(1.5f), f32_to_bits(-2.5f), f32_to_bits(3.5f), 400}});
        if (c.asks_angle) {
            expect_args(front.calls(), {{w(-0x3000), 0x5000, 0x2000}});
        } else {
            EXPECT_EQ(front.calls().size(), 0u);
        }
        EXPECT_EQ(s32(h, O + 0xF8), c.lights ? 1 : 0);
        EXPECT_EQ(s32(h, O + 0x14C), c.lights ? 2 : 0);
        expect_args(floor_kind.calls(), {{0xFFFFF001, 0x80302000}});
    }
}

// The block ends the life of the first harness and its fakes, so the second routine starts from
// fresh ones. The first routine ends in action 0, the second in action 1 with speeds 25.0 and
// 20.0.
TEST(Group14_173, Released) {
    {
        Fake<fn::func_802A0474> set_up;
        Fake<fn::func_8029F464> animation;
        Harness h;
        setup(h);
        // All sixteen low bits start set, so 0x0000FFEF proves that bit 0x0010 is cleared and the
        // other fifteen are kept.
        h.rdram.write_words(O, {0x0000FFFF});
        action(h, O, 7, 0);
        h.rdram.write_words(O + 0x124, {3});
        h.call(func_802E7220, {object_pool});
        EXPECT_EQ(set_up.calls().size(), 1u);
        expect_args(animation.calls(), {{0}});
        EXPECT_EQ(h.rdram.word(O), 0x0000FFEFu);
        EXPECT_EQ(s32(h, O + 0x124), 0);
        EXPECT_EQ(s32(h, O + 0x14C), 0);
    }
    Fake<fn::func_8029F820> set_up;
    Harness h;
    setup(h);
    h.rdram.write_words(O, {0x00000011});
    h.rdram.write_words(O + 0x8C, {0x0000000F});
    h.rdram.write_words(O + 0x124, {2});
    h.call(func_802E7280, {object_pool});
    EXPECT_EQ(set_up.calls().size(), 1u);
    EXPECT_EQ(h.rdram.word(O), 0x00000001u);
    EXPECT_EQ(s32(h, O + 0x124), 0);
    EXPECT_EQ(h.rdram.word(O + 0x8C), 0x00000007u);
    EXPECT_EQ(h.rdram.f32(O + 0xB8), 25.0f);
    EXPECT_EQ(h.rdram.f32(O + 0xB0), 20.0f);
    EXPECT_EQ(s32(h, O + 0x14C), 1);
}

// A distance answer of 0 ends the routine after that check. Otherwise the sub-state picks a
// routine, and the fuse burns if its word is exactly 1. Counts 0, 8 and 120 spawn because their
// low three bits are clear. 122 spawns although 122 & 7 is 2, so another rule holds past 120; 121
// gives no spawn under either.
TEST(Group14_173, FusedWalker) {
    struct Case {
        uint32_t near;
        int32_t sub, fuse, burned;
        int routine; // sub-state routine called, -1 none
        bool spawns, burns;
    };
    const Case cases[] = {
        {0, 0, 1, 0, -1, false, false},  {1, 0, 0, 0, 0, false, false},  {1, 1, 2, 0, 1, false, false},
        {1, 2, 1, 0, 2, true, true},     {1, 3, 1, 7, 3, false, true},   {1, 4, 1, 8, -1, true, true},
        {1, 0, 1, 120, 0, true, true},   {1, 0, 1, 121, 0, false, true}, {1, 0, 1, 122, 0, true, true},
        {1, 0, 1, 3, 0, false, true}, // any of the bits 7 set: no spawn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sub << " " << c.burned);
        Within within;
        within.by_distance[4000] = c.near;
        Fake<fn::func_802E7134> free_state;
        Fake<fn::func_802E7180> carried;
        Fake<fn::func_802E7280> thrown;
        Fake<fn::func_802E7220> put_down;
        Fake<fn::func_802E7324> blink;
        Fake<fn::func_8029EDCC> spawn;
        Fake<fn::func_802CA190> sound;
        Harness h;
        setup(h);
        h.rdram.write_words(O + 0x124, {w(c.sub)});
        h.rdram.write_words(O + 0xF8, {w(c.fuse), w(c.burned)});
        h.call(func_802E742C, {object_pool});
        const size_t counts[4] = {free_state.calls().size(), carried.calls().size(), thrown.calls().size(),
                                  put_down.calls().size()};
        // The index in counts equals the sub-state number. With routine -1 no index matches, so
        // all four counts must be 0; this covers sub-state 4 and the far object.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(counts[i], c.routine == i ? 1u : 0u) << i;
        if (c.near) {
            expect_args(blink.calls(), {{O + 0xF4}});
        } else {
            EXPECT_EQ(call_log().size(), 1u); // the distance check only
        }
        if (c.spawns) {
            expect_args(spawn.calls(), {{O, 150, 0x130031AC}});
        } else {
            EXPECT_EQ(spawn.calls().size(), 0u);
        }
        if (c.burns) {
            expect_args(sound.calls(), {{0x60086001}});
        } else {
            EXPECT_EQ(sound.calls().size(), 0u);
        }
        // The count rises by one in each burning frame, with or without a spawn. The old value
        // decides about the spawn: 120 spawns and leaves 121.
        EXPECT_EQ(s32(h, O + 0xFC), c.burns ? c.burned + 1 : c.burned);
    }
}

// One call handles one step. Step 0 waits for the first message, then goes to 1 if another talker
// is found and straight to 3 if not. Step 1 waits until the camera returns -1, step 2 for the
// second message. Step 3 ends the talk and leaves the step at 2, not 0.
TEST(Group14_173, ConversationSteps) {
    struct Case {
        const char* name;
        int32_t step;
        uint32_t answer, found;
        int16_t camera;
        int32_t want_step;
        bool starts, ends;
    };
    const Case cases[] = {
        {"waits for the first message", 0, 0, 0x80340000, 0, 0, false, false},
        {"starts with the other talker", 0, 1, 0x80340000, 0, 1, true, false},
        {"starts alone", 0, 1, 0, 0, 3, true, false},
        {"waits for the camera", 1, 0, 0x80340000, 1, 1, false, false},
        {"camera done", 1, 0, 0x80340000, -1, 2, false, false},
        {"second message pending", 2, 0, 0, 0, 2, false, false},
        {"second message done", 2, 1, 0, 0, 3, false, false},
        {"ends back in step 2", 3, 0, 0, 0, 2, false, true},
        {"other steps", 4, 1, 0, 0, 4, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8028FF04> talk{[&c](uint8_t*, velkor_context* ctx) { returns(ctx, c.answer); }};
        Fake<fn::func_8027A390> start;
        Fake<fn::func_8029F95C> find{[&c](uint8_t*, velkor_context* ctx) { returns(ctx, c.found); }};
        Fake<fn::func_8029000C> camera{[&c](uint8_t*, velkor_context* ctx) { returns(ctx, w(c.camera)); }};
        Fake<fn::func_80257640> ask;
        Harness h;
        setup(h);
        action(h, O, 6, 0);
        h.rdram.write_words(O + 0xF8, {5});
        h.rdram.write_words(O + 0x100, {w(c.step)});
        h.rdram.write_words(O + 0x134, {0x8000});
        // Ending the talk must drop bit 0x20 and keep 0x01, turning 0x21 into 0x01; the other
        // steps must leave both bits set.
        put_s16(h, O + 0x74, 0x21);
        h.args({w(-4), 105}).call(func_802E7814, {object_pool});
        EXPECT_EQ(s32(h, O + 0x100), c.want_step);
        EXPECT_EQ(start.calls().size(), c.starts ? 1u : 0u);
        if (c.step == 0) expect_args(talk.calls(), {{162, O, w(-4)}});
        if (c.step == 2) expect_args(talk.calls(), {{162, O, 105}});
        if (c.step == 1) {
            expect_args(find.calls(), {{0x13003274}});
            expect_args(camera.calls(), {{150, c.found}});
        }
        if (c.starts) expect_args(find.calls(), {{0x13003274}});
        if (c.ends) {
            expect_args(ask.calls(), {{0}});
            EXPECT_EQ(h.rdram.half(O + 0x74), 0x01u);
            EXPECT_EQ(s32(h, O + 0xF8), 2);
            EXPECT_EQ(h.rdram.word(O + 0x134), 0u);
            EXPECT_EQ(s32(h, O + 0x14C), 0);
        } else {
            EXPECT_EQ(ask.calls().size(), 0u);
            EXPECT_EQ(h.rdram.half(O + 0x74), 0x21u);
            EXPECT_EQ(s32(h, O + 0x14C), 6);
        }
    }
}

// An answer of exactly 2 sets bit 0x20 at +0x74. In "stage 0 done" the answer is 2 and the field
// still ends as 0x01, because ending the talk takes the bit off again. Stage 1 leaves the messages
// to func_802E7814, with a pair of numbers chosen by the selector.
TEST(Group14_173, Talking) {
    struct Case {
        const char* name;
        uint32_t asked;
        int32_t stage;
        uint32_t answer;
        int16_t selector;
        uint16_t want_active;
        bool ends;
        std::vector<std::vector<uint32_t>> messages;
    };
    const Case cases[] = {
        {"asked, stage 0 waiting", 2, 0, 0, 0, 0x21, false, {}},
        {"not asked", 1, 0, 0, 0, 0x01, false, {}},
        {"stage 0 done", 2, 0, 1, 0, 0x01, true, {}},
        {"stage 1, selector 1", 0, 1, 0, 1, 0x01, false, {{4, 105}}},
        {"stage 1, selector 2", 0, 1, 0, 2, 0x01, false, {{47, 106}}},
        {"stage 2", 2, 2, 1, 1, 0x21, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer is tied to argument 1; a call with another argument gets 0 and cannot pass
        // for the question.
        Fake<fn::func_80257640> ask{[&c](uint8_t*, velkor_context* ctx) { returns(ctx, gpr(ctx, reg::a0) == 1 ? c.asked : 0); }};
        Fake<fn::func_8028FF04> talk{[&c](uint8_t*, velkor_context* ctx) { returns(ctx, c.answer); }};
        Fake<fn::func_802E7814> conversation;
        Harness h;
        setup(h);
        action(h, O, 3, 0);
        put_s16(h, O + 0x74, 0x01);
        h.rdram.write_words(O + 0xF8, {5, w(c.stage)});
        h.rdram.write_words(O + 0x134, {0x8000});
        h.rdram.write_words(O + 0x144, {0x77});
        put_s16(h, 0x8033BAC6, c.selector);
        h.call(func_802E79DC, {object_pool});
        EXPECT_EQ(h.rdram.half(O + 0x74), c.want_active);
        if (c.stage == 0) expect_args(talk.calls(), {{162, O, 0x77}});
        EXPECT_EQ(s32(h, O + 0xF8), c.ends ? 2 : 5);
        EXPECT_EQ(h.rdram.word(O + 0x134), c.ends ? 0u : 0x8000u);
        EXPECT_EQ(s32(h, O + 0x14C), c.ends ? 0 : 3);
        expect_args(conversation.calls(), c.messages);
    }
}

// Both angles are cut to signed halfwords before the turn: 0x18000 goes in as -0x8000 and 0x12000
// as 0x2000. Action 3 follows when the turned heading equals the cut angle. Frames 5 and 16 add
// the step sound, 4 and 6 do not.
TEST(Group14_173, TurningTowardThePlayer) {
    struct Case {
        int16_t frame;
        int32_t angle;
        uint32_t turned; // v0 of func_8029E530
        bool step_sound;
        int32_t want_action;
    };
    const Case cases[] = {
        {5, 0x00012000, 0x2000, true, 3},   {16, 0x2000, 0x1000, true, 2},
        {6, 0x2000, 0x2000, false, 3},      {4, 0x2000, 0xFFFF9000, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        Fake<fn::func_8029E530> turn{[&c](uint8_t*, velkor_context* ctx) { returns(ctx, c.turned); }};
        Fake<fn::func_802CA1E0> sound;
        Harness h;
        setup(h);
        action(h, O, 2, 0);
        put_s16(h, O + 0x40, c.frame);
        h.rdram.write_words(O + 0xC8, {0x00018000});
        h.rdram.write_words(O + 0x160, {w(c.angle)});
        h.call(func_802E7B00, {object_pool});
        expect_args(turn.calls(), {{w(-0x8000), w(static_cast<int16_t>(c.angle)), 4096}});
        EXPECT_EQ(s32(h, O + 0xC8), static_cast<int16_t>(c.turned));
        EXPECT_EQ(s32(h, O + 0x14C), c.want_action);
        if (c.step_sound) {
            expect_args(sound.calls(), {{0x50270081}, {0x045BFF81}});
        } else {
            expect_args(sound.calls(), {{0x045BFF81}});
        }
    }
}

// Actions 1 and 4 reach none of the three routines, yet the distance check still runs once and its
// answer of 1 clears bit 0x10.
TEST(Group14_173, TalkerDispatchAndSinker) {
    for (int32_t a : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(a);
        Fake<fn::func_802E770C> zero;
        Fake<fn::func_802E7B00> two;
        Fake<fn::func_802E79DC> three;
        Within within;
        within.by_distance[3000] = 1;
        Harness h;
        setup(h);
        action(h, O, a, 0);
        h.rdram.write_words(O, {0x00000010});
        h.call(func_802E7BB0, {object_pool});
        EXPECT_EQ(zero.calls().size(), a == 0 ? 1u : 0u);
        EXPECT_EQ(two.calls().size(), a == 2 ? 1u : 0u);
        EXPECT_EQ(three.calls().size(), a == 3 ? 1u : 0u);
        ASSERT_EQ(within.fake.calls().size(), 1u);
        EXPECT_EQ(h.rdram.word(O), 0u);
    }
    // At timers 0 and 29 the x speed is zeroed and y drops by 0.5, from 20.0 to 19.5. At 30 and 81
    // x advances by 4.0, from 10.0 to 14.0. At exactly 80 func_802E7C90 is called instead; it is
    // faked, so position and speeds keep their start values.
    struct Case {
        int32_t timer;
        bool sound, sinks, next;
        float want_x, want_y, want_vx, want_vy;
    };
    // x 10.0, y 20.0, x speed 9.0, vertical speed 8.0.
    const Case cases[] = {
        {0, true, true, false, 10.0f, 19.5f, 0.0f, -0.5f},   {29, false, true, false, 10.0f, 19.5f, 0.0f, -0.5f},
        {30, false, false, false, 14.0f, 20.0f, 4.0f, 0.0f}, {80, false, false, true, 10.0f, 20.0f, 9.0f, 8.0f},
        {81, false, false, false, 14.0f, 20.0f, 4.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802E7C90> next;
        Harness h;
        setup(h);
        action(h, O, 2, c.timer);
        put_position(h, O, 10.0f, 20.0f, 0.0f);
        h.rdram.write_f32(O + 0xAC, 9.0f);
        h.rdram.write_f32(O + 0xB0, 8.0f);
        h.call(func_802E7D4C, {object_pool});
        if (c.sound) {
            expect_args(sound.calls(), {{0x30478081}});
        } else {
            EXPECT_EQ(sound.calls().size(), 0u);
        }
        EXPECT_EQ(next.calls().size(), c.next ? 1u : 0u);
        EXPECT_EQ(h.rdram.f32(O + 0xA0), c.want_x);
        EXPECT_EQ(h.rdram.f32(O + 0xA4), c.want_y);
        EXPECT_EQ(h.rdram.f32(O + 0xAC), c.want_vx);
        EXPECT_EQ(h.rdram.f32(O + 0xB0), c.want_vy);
    }
}
