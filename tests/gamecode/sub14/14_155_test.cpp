// Particle launch, swinging object and small routines.
#include "object_test_kit.h"

#include <cstdlib>

using namespace gvda;
using namespace gvda::testing::objects;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

// The routine yields 1 when the timer has passed the limit or when the s16 at +0x1B8 is 1 or 10.
// Reaching the limit is not enough: 901 against 900 ends, 900 against 900 does not. The row with
// floor 2 shows that a nonzero kind alone does not end it.
TEST(Group14_155, TimerOrFloorKindEnds) {
    struct Case {
        int32_t timer, limit;
        int16_t floor;
        uint32_t want;
    };
    // The last row needs a signed comparison: 5 is greater than -1, but an unsigned reading would
    // take the limit as 0xFFFFFFFF and yield 0.
    const Case cases[] = {{901, 900, 0, 1}, {900, 900, 0, 0}, {0, 900, 10, 1}, {0, 900, 1, 1},
                          {0, 900, 2, 0},   {5, -1, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.timer << " " << c.limit << " " << c.floor);
        Harness h;
        setup(h);
        action(h, O, 0, c.timer);
        put_s16(h, O + 0x1B8, c.floor);
        h.sets({reg::v0}).args({static_cast<uint32_t>(c.limit)}).call(func_802B8434);
        EXPECT_EQ(h.v0(), c.want);
    }
}

// Both launch routines turn random draws into fields of the current object. The first draw is
// scaled by 10 and truncated, so 0.55 gives 5 and 0.99 gives 9. In func_802B84AC the second draw
// picks the rise, 80 when it is below the odds and 20 otherwise, and the third is added to 1, so
// 0.25 becomes 1.25 at +0xF4.
TEST(Group14_155, Launches) {
    struct Case {
        velkor_func_t* func;
        std::vector<float> randoms;
        int32_t variant;
        float rise, forward, f4, gravity;
    };
    const Case cases[] = {
        {func_802B84AC, {0.55f, 0.3f, 0.25f}, 5, 80.0f, 10.0f, 1.25f, -1.0f},
        {func_802B84AC, {0.05f, 0.7f, 0.5f}, 0, 20.0f, 10.0f, 1.5f, -1.0f},
        {func_802B84AC, {0.05f, 0.5f, 0.5f}, 0, 20.0f, 10.0f, 1.5f, -1.0f}, // odds equal to the draw: low
        {func_802B85B0, {0.99f}, 9, 10.0f, 0.0f, 7.0f, 3.0f}, // gravity left alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        Randoms r(c.randoms);
        Fake<fn::func_80383BB0> yaw([](uint8_t*, velkor_context* ctx) { returns(ctx, 0xBEEF); });
        Harness h;
        setup(h);
        // These are the odds that func_802B84AC compares its second draw with. They are stored as
        // a double, so the width of this write matters.
        h.rdram.write_f64(0x80337B80, 0.5);
        // The old values differ from what a launch writes. A 3.0 left in the last row therefore
        // proves that gravity was not stored, and the 99.0 below exposes a launch that fails to
        // store a forward speed of 0.
        h.rdram.write_f32(O + 0xE4, 3.0f);
        h.rdram.write_f32(O + 0xB8, 99.0f);
        h.call(c.func, {object_pool});
        // The number of draws is part of the behaviour, since an extra draw would shift the
        // sequence for later users of the generator.
        EXPECT_EQ(r.next, c.randoms.size());
        EXPECT_EQ(h.rdram.word(O + 0xF0), static_cast<uint32_t>(c.variant));
        EXPECT_EQ(h.rdram.word(O + 0xC8), 0xBEEFu);
        EXPECT_EQ(h.rdram.f32(O + 0xB0), c.rise);
        EXPECT_EQ(h.rdram.f32(O + 0xB8), c.forward);
        EXPECT_EQ(h.rdram.f32(O + 0xF4), c.f4);
        EXPECT_EQ(h.rdram.f32(O + 0xE4), c.gravity);
    }
}

// Each frame steps, moves and wobbles the particle, then decides whether it ends. Contact removes
// it after spawning a child whose model and script depend on the kind; running past the timer
// limit (901 here) removes it without a child. With neither, as in the last row, it lives on.
TEST(Group14_155, FloatingParticle) {
    struct Case {
        int32_t kind;
        int32_t timer;
        uint32_t contact;
        float rise, want_rise;
        uint32_t model, script; // spawned child, 0 script for none
        size_t removals;
    };
    const Case cases[] = {
        {0, 5, 1, 1.0f, 4.0f, 144, 0x130018E8, 1},
        {1, 5, 1, 9.0f, 9.0f, 0, 0x1300180C, 1},
        {2, 901, 0, 1.0f, 6.0f, 0, 0, 1},
        {2, 5, 0, 1.0f, 6.0f, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.kind << " " << c.timer << " " << c.contact);
        Fake<fn::func_802A2320> step;
        Fake<fn::func_802A2348> move;
        Fake<fn::func_802B8654> wobble;
        Fake<fn::func_802A0568> remove;
        Fake<fn::func_8029EDCC> spawn([](uint8_t*, velkor_context* ctx) { returns(ctx, child); });
        Harness h;
        setup(h);
        // One lower bound for the rise per kind, indexed by the word at +0x144. Kind 0 lifts a
        // rise of 1 to 4, while kind 1 leaves 9 alone because it is already above 5.
        h.rdram.plant_table<float>(0x803306A8, {4.0f, 5.0f, 6.0f});
        action(h, O, 0, c.timer);
        h.rdram.write_words(O + 0x144, {static_cast<uint32_t>(c.kind)});
        h.rdram.write_words(O + 0xEC, {c.contact});
        h.rdram.write_f32(O + 0xB0, c.rise);
        h.rdram.write_f32(O + 0x30, 0.5f);
        // Clearing the log makes index 0 the first call made by the routine itself.
        call_log().clear();
        h.call(func_802B8C38, {object_pool});
        // The order of the first three calls is checked by index, so a shorter log has to stop the
        // test here.
        ASSERT_GE(call_log().size(), 3u);
        EXPECT_EQ(call_log()[0].callee, fn::func_802A2320);
        EXPECT_EQ(call_log()[1].callee, fn::func_802A2348);
        EXPECT_EQ(call_log()[1].a[0], 78u);
        EXPECT_EQ(call_log()[2].callee, fn::func_802B8654);
        EXPECT_EQ(h.rdram.f32(O + 0xB0), c.want_rise);
        EXPECT_EQ(h.rdram.f32(O + 0xDC), 7.0f);
        ASSERT_EQ(remove.calls().size(), c.removals);
        for (const auto& call : remove.calls()) {
            EXPECT_EQ(call.a[0], O);
        }
        // A row without a script must not spawn, and it leaves before the code below reads the
        // first spawn call.
        if (c.script == 0) {
            EXPECT_TRUE(spawn.calls().empty());
            continue;
        }
        ASSERT_EQ(spawn.calls().size(), 1u);
        EXPECT_EQ(spawn.calls()[0].a[0], O);
        EXPECT_EQ(spawn.calls()[0].a[1], c.model);
        EXPECT_EQ(spawn.calls()[0].a[2], c.script);
    }
}

TEST(Group14_155, SmallRoutines) {
    Harness h;
    setup(h);
    h.rdram.write_words(0x80300000, {0x11111111, 0x22222222, 0x33333333, 0x44444444});
    // Exactly three words are copied from a1 to a0. The fourth source word is nonzero, so a copy
    // that ran on would show up at 0x8030010C.
    h.args({0x80300100, 0x80300000}).call(func_802B98D4, {{0x80300100, 12}});
    EXPECT_EQ(h.rdram.word(0x80300100), 0x11111111u);
    EXPECT_EQ(h.rdram.word(0x80300104), 0x22222222u);
    EXPECT_EQ(h.rdram.word(0x80300108), 0x33333333u);
    EXPECT_EQ(h.rdram.word(0x8030010C), 0u);

    // The second routine hands the parent's parameter at +0x144 down to +0xFC of the current
    // object.
    h.rdram.write_words(parent + 0x144, {77});
    h.call(func_802B9BB4, {object_pool});
    EXPECT_EQ(h.rdram.word(O + 0xFC), 77u);
}

// Only bit 0x02 of the flag byte chooses the address. 0xFF shows that other bits may be set beside
// it, and 0x01 that a different bit does not count.
TEST(Group14_155, ModelAddressByFlag) {
    for (const auto& [flags, want] : {std::pair<uint8_t, uint32_t>{0x02, 0x0707768C}, {0xFF, 0x0707768C},
                                      {0x01, 0x070775B4}, {0x00, 0x070775B4}}) {
        Fake<fn::func_80277F50> resolve([](uint8_t*, velkor_context* ctx) {
            returns(ctx, 0x80400000 | (gpr(ctx, reg::a0) & 0xFFFFFF));
        });
        Harness h;
        setup(h);
        h.rdram.write(0x8036131C, {flags});
        h.call(func_802B9E94, {object_pool});
        ASSERT_EQ(resolve.calls().size(), 1u);
        EXPECT_EQ(resolve.calls()[0].a[0], want);
        EXPECT_EQ(h.rdram.word(O + 0x218), 0x80400000 | (want & 0xFFFFFF));
    }
}

// The routine follows the node's pointer at +0x08 and stores an address inside the drawn object at
// +0x18 of the target. Modes 0 and 2 leave that word alone, and the return value is 0 in all three
// modes.
TEST(Group14_155, DisplayNodeTakesTheDrawnObjectsWord) {
    for (const uint32_t mode : {1u, 0u, 2u}) {
        Harness h;
        setup(h);
        constexpr uint32_t node = 0x80300000, target = 0x80300100;
        h.rdram.write_words(node + 0x08, {target});
        // The global holds a pointer to the drawn object. The value expected in the target is
        // child + 0xF4 itself, not the word stored there.
        h.rdram.write_words(0x8032DF00, {child});
        h.sets({reg::v0}).args({mode, node, 0}).call(func_802BA2B0, {{target + 0x18, 4}});
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(h.rdram.word(target + 0x18), mode == 1 ? child + 0xF4 : 0u) << mode;
    }
}

// One frame runs the current action, then advances pitch and roll by the size of the swing, and
// derives both speeds from the new pitch. With a swing of -0x200 pitch still grows from 0x3E00 to
// 0x4000; only the speeds take the sign, giving -1 x 8.0 x 0.75 = -6 forward and -1 x 8.0 x 0.5 =
// -4 rise. Action 0 merely selects 1 or 3 by the parameter: the rise routine has not run yet, or
// pitch would be 0.
TEST(Group14_155, SwingingObject) {
    struct Case {
        int32_t action, parameter, timer;
        float distance;
        int32_t swing; // +0x114 before
        // after
        int32_t want_action;
        uint32_t want_pitch, want_roll;
        int32_t want_swing;
        float want_forward, want_rise;
    };
    // pitch +0xC4 starts at 0x3E00, roll +0xD0 at 0x12345, swing factor 8.0, sin = 0.75, cos = 0.5.
    const Case cases[] = {
        {0, 5, 0, 999.0f, -0x200, 3, 0x4000, 0x12545, -0x200, -6.0f, -4.0f},
        {0, 0, 0, 1000.0f, 0x200, 1, 0x4000, 0x12545, 0x200, 6.0f, 4.0f},
        {1, 0, 0, 500.0f, 0x200, 1, 0, 0x12345, 0, 0.0f, 10.0f},        // rise: pitch and speeds cleared
        {2, 0, 0, 500.0f, 0x100, 2, 0x4000, 0x12545, 512, 6.0f, 4.0f},  // swing on
        {3, 0, 0, 500.0f, 0x200, 3, 0, 0x12345, 0, 0.0f, -10.0f},
        {4, 0, 63, 500.0f, 0x100, 1, 0x4000, 0x10000, 0, -6.0f, -4.0f}, // swing ends: roll squared off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "action " << c.action << " parameter " << c.parameter);
        Fake<fn::func_802CA190> sound;
        Fake<fn::func_802B9A78> rise([](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t o = lw(rdram, current_object);
            sw(rdram, o + 0xC4, 0);
            sw(rdram, o + 0x114, 0);
            sw(rdram, o + 0xB8, 0);
            sw(rdram, o + 0xB0, gpr(ctx, reg::a1));
            if (lw_s(rdram, o + 0x154) > gpr_s(ctx, reg::a2)) {
                sw(rdram, o + 0x14C, lw(rdram, o + 0x14C) + 1);
            }
        });
        // This fake stores the new swing before the caller advances the pitch, which is why the
        // row that starts at 0x100 still moves pitch by 0x200. For 512 the half turn takes 0x8000
        // / 512 = 64 frames, so timer 63 completes it and timer 0 does not.
        Fake<fn::func_802B9AF8> swing([](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t o = lw(rdram, current_object);
            const int32_t speed = static_cast<int16_t>(gpr(ctx, reg::a1));
            swc1(rdram, o + 0xB0, 0.0f);
            sw(rdram, o + 0x114, static_cast<uint32_t>(speed));
            if (lw_s(rdram, o + 0x154) + 1 == 0x8000 / (speed < 0 ? -speed : speed)) {
                sw(rdram, o + 0x14C, gpr(ctx, reg::a0));
                sw(rdram, o + 0xF8, gpr(ctx, reg::a0));
            }
        });
        Fake<fn::func_802A3604> sign([](uint8_t*, velkor_context* ctx) { returns(ctx, gpr_s(ctx, reg::a0) < 0 ? -1 : 1); });
        Fake<fn::func_802A2644> motion;
        // The visibility test measures the distance from where the motion step left the object.
        size_t steps_before_cull = 0;
        Fake<fn::func_803839CC> cull([&](uint8_t*, velkor_context*) { steps_before_cull = motion.calls().size(); });
        Harness h;
        setup(h);
        action(h, O, c.action, c.timer);
        h.rdram.write_words(O + 0x144, {static_cast<uint32_t>(c.parameter)});
        // This word reaches the rise routine as its time limit in a2. The timer of 0 does not
        // exceed 40, so actions 1 and 3 stay where they are.
        h.rdram.write_words(O + 0xFC, {40});
        h.rdram.write_f32(O + 0x15C, c.distance);
        h.rdram.write_f32(O + 0x1AC, 8.0f);
        h.rdram.write_words(O + 0xC4, {0x3E00});
        h.rdram.write_words(O + 0xC8, {0x1234});
        h.rdram.write_words(O + 0xD0, {0x12345});
        h.rdram.write_words(O + 0xF8, {1});
        h.rdram.write_words(O + 0x114, {static_cast<uint32_t>(c.swing)});
        h.rdram.write_f32(O + 0xB8, 33.0f);
        plant_sine(h, 0x4000, 0.75f); // sin(0x4000) at index 0x400
        plant_sine(h, 0x8000, 0.5f);  // cos(0x4000), the entry a quarter turn on
        h.call(func_802B9BD8, {object_pool});
        EXPECT_EQ(sound.calls().size(), c.distance < 1000.0f ? 1u : 0u);
        if (!sound.calls().empty()) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x400D0001u);
        }
        // The first argument is the action to enter next, giving the cycle 1, 2, 3, 4 and back to
        // 1.
        if (c.action == 1 || c.action == 3) {
            ASSERT_EQ(rise.calls().size(), 1u);
            EXPECT_EQ(rise.calls()[0].a[0], c.action == 1 ? 2u : 4u);
            EXPECT_EQ(rise.calls()[0].a[2], 40u);
        }
        if (c.action == 2 || c.action == 4) {
            ASSERT_EQ(swing.calls().size(), 1u);
            EXPECT_EQ(swing.calls()[0].a[0], c.action == 2 ? 3u : 1u);
            EXPECT_EQ(swing.calls()[0].a[1], c.action == 2 ? 512u : static_cast<uint32_t>(-512));
        }
        EXPECT_EQ(h.rdram.word(O + 0x14C), static_cast<uint32_t>(c.want_action));
        EXPECT_EQ(h.rdram.word(O + 0xC4), c.want_pitch);
        // In the last row the swing ends in this frame, so 0x12545 is brought to 0x10000 and the
        // swing becomes 0. The speeds still carry the sign of -512, so they must not be computed
        // from the cleared swing.
        EXPECT_EQ(h.rdram.word(O + 0xD0), c.want_roll);
        EXPECT_EQ(h.rdram.word(O + 0xD4), 0x1234u);
        EXPECT_EQ(h.rdram.word(O + 0x114), static_cast<uint32_t>(c.want_swing));
        EXPECT_EQ(h.rdram.f32(O + 0xB8), c.want_forward);
        EXPECT_EQ(h.rdram.f32(O + 0xB0), c.want_rise);
        EXPECT_EQ(motion.calls().size(), 1u);
        EXPECT_EQ(cull.calls().size(), 1u);
        EXPECT_EQ(steps_before_cull, 1u);
    }
}

// Three different draws pin the order in which the fields consume them: +0xF0, then +0xFC, then
// +0xF8. Swapping the first two would give 5 instead of 1 at +0xF0.
TEST(Group14_155, TheSpreadLaunchDrawsOneRandomValuePerField) {
    Randoms r({0.1f, 0.5f, 0.9f});
    Fake<fn::func_802A308C> spread;
    Harness h;
    setup(h);
    h.call(func_802B8D68, {object_pool});
    ASSERT_EQ(spread.calls().size(), 1u);
    EXPECT_EQ(spread.calls()[0].a[0], O);
    // The float follows an integer argument, so the calling convention passes it as raw bits in
    // a1.
    EXPECT_EQ(bits_to_f32(spread.calls()[0].a[1]), 80.0f);
    EXPECT_EQ(h.rdram.word(O + 0xF0), 1u);        // trunc(0.1 x 10)
    EXPECT_EQ(h.rdram.f32(O + 0xFC), 0.875f);     // 0.5 x 1.75
    EXPECT_EQ(h.rdram.word(O + 0xF8), 57u);       // trunc(0.9 x 64)
    EXPECT_EQ(h.rdram.f32(O + 0xB0), 7.0f);
    EXPECT_EQ(h.rdram.f32(O + 0xB8), 35.0f);
    EXPECT_EQ(h.rdram.f32(O + 0xF4), 3.0f);
    EXPECT_EQ(h.rdram.f32(O + 0xE4), 1.0f);
    EXPECT_EQ(r.next, 3u);
}

// The step moves on only when timer + 1 equals 0x8000 divided by the size of the speed. For 512
// that is 64, so 63 moves on while 62 and 64 do not; a frame that is missed is not caught up
// later.
TEST(Group14_155, TheSwingStepMovesOnOnTheFrameThatCompletesTheHalfTurn) {
    struct Case {
        int32_t next, speed, timer;
        bool moves;
    };
    const Case cases[] = {{3, 512, 63, true}, {3, 512, 62, false}, {3, 512, 64, false}, {1, -512, 63, true},
                          {4, 10923, 1, true}}; // 0x8000 / 10923 truncates to 2
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.speed << " " << c.timer);
        Fake<fn::func_802A3674> magnitude([](uint8_t*, velkor_context* ctx) { returns(ctx, std::abs(gpr_s(ctx, reg::a0))); });
        Harness h;
        setup(h);
        action(h, O, 2, c.timer);
        // The 9 is neither the old action nor any requested one, so it shows whether +0xF8 was
        // written together with the action.
        h.rdram.write_words(O + 0xF8, {9});
        h.rdram.write_f32(O + 0xB0, 5.0f);
        // The upper half is filled with junk to prove that the routine uses the low 16 bits and
        // extends their sign: 0xABCDFE00 must be stored as -512.
        h.args({static_cast<uint32_t>(c.next), 0xABCD0000u | (static_cast<uint32_t>(c.speed) & 0xFFFF)}) // the s16 speed
            .call(func_802B9AF8, {object_pool});
        EXPECT_EQ(h.rdram.f32(O + 0xB0), 0.0f);
        EXPECT_EQ(h.rdram.word(O + 0x114), static_cast<uint32_t>(c.speed));
        EXPECT_EQ(h.rdram.word(O + 0x14C), c.moves ? static_cast<uint32_t>(c.next) : 2u);
        EXPECT_EQ(h.rdram.word(O + 0xF8), c.moves ? static_cast<uint32_t>(c.next) : 9u);
    }
}

// A speed of 0 makes the half-turn length a division by zero, which ends in a break instead of a
// result. Callers therefore have to pass a nonzero speed.
TEST(Group14_155, ASwingSpeedOfZeroEndsInTheBreak) {
    Fake<fn::func_802A3674> magnitude([](uint8_t*, velkor_context* ctx) { returns(ctx, 0); });
    Harness h;
    setup(h);
    EXPECT_GAME_EXIT(h.args({3, 0}).call(func_802B9AF8), "Encountered break at original vram 0x[0-9A-F]{8}");
}
