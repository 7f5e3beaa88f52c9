// Timed action steps: spinning rise, shaking launch and action selection.
#include "game_test_kit.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// This is the address of a pointer cell, not of an object. The functions under test find their
// object through it, so it must be filled before a call.
constexpr uint32_t active_object = 0x80361160;
constexpr uint32_t obj = 0x80310000;
constexpr uint32_t parent = 0x80311000;

// Links the object to its parent and sets variant, action and timer. The harness is returned by
// reference, so more fields can be planted before the call.
Harness& with_active(Harness& h, int32_t action, int32_t timer, int32_t variant = 0) {
    h.rdram.write_words(active_object, {obj});
    h.rdram.write_words(obj + 0x68, {parent});
    h.rdram.write_words(obj + 0x144, {static_cast<uint32_t>(variant)});
    h.rdram.write_words(obj + 0x14C, {static_cast<uint32_t>(action)});
    h.rdram.write_words(obj + 0x154, {static_cast<uint32_t>(timer)});
    return h;
}

uint32_t action_of(Harness& h) { return h.rdram.word(obj + 0x14C); }

} // namespace

TEST(Group15_141, BackToTheSavedPoint) {
    Fake<fn::func_802A05D4> a;
    Fake<fn::func_802A184C> home;
    Harness h;
    with_active(h, 7, 3);
    h.rdram.write_f32(obj + 0xB8, 5.0f);
    h.rdram.write_words(obj + 0xC8, {0x1111, 0x2222, 0x3333, 0x4444, 0x5555});
    h.rdram.write_words(obj + 0xEC, {0xFF});
    h.rdram.write_words(obj + 0xF8, {0x0ABC});
    // The second span runs from +0xC8 up to +0xF0, so it takes in both the angles and the status
    // word at +0xEC. The saved word at +0xF8 is read but lies outside the spans.
    h.call(func_802B3830, {{obj + 0xB8, 4}, {obj + 0xC8, 0x28}, {obj + 0x14C, 4}});
    EXPECT_EQ(h.rdram.f32(obj + 0xB8), 0.0f);
    // The angle is restored from the word saved at +0xF8. Of the words after it, +0xD0 and +0xD8
    // are cleared while +0xD4 keeps its seed.
    EXPECT_EQ(h.rdram.word(obj + 0xC8), 0x0ABCu);
    EXPECT_EQ(h.rdram.word(obj + 0xD0), 0u);
    EXPECT_EQ(h.rdram.word(obj + 0xD4), 0x4444u);
    EXPECT_EQ(h.rdram.word(obj + 0xD8), 0u);
    EXPECT_EQ(h.rdram.word(obj + 0xEC), 0u);
    EXPECT_EQ(home.calls().size(), 1u);
    EXPECT_EQ(action_of(h), 1u);
}

// Action 2 needs a difference below 0x2000 and a distance strictly between 400 and 1000. The rows
// sit on both sides of each bound: 400 and 1000 fail, 400.5 and 999.5 pass. The upper bound is
// loaded from memory.
TEST(Group15_141, StartWhenFacingAtMidDistance) {
    struct Case {
        int16_t difference;
        float distance;
        uint32_t action;
    };
    for (const Case c : {Case{0x1FFF, 500.0f, 2}, Case{0x2000, 500.0f, 0}, Case{0, 400.0f, 0}, Case{0, 400.5f, 2},
                         Case{0, 1000.0f, 0}, Case{0, 999.5f, 2}, Case{-1, 500.0f, 2}}) {
        Fake<fn::func_802A11A8> difference([&](uint8_t*, velkor_context* ctx) {
            // Stray bits are placed above the low 16, so the caller has to narrow the result to a
            // signed halfword. The row with -1 arrives as 0x5FFFF and must still count as less
            // than 0x2000.
            set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<uint16_t>(c.difference)) | 0x50000);
        });
        Harness h;
        with_active(h, 0, 0);
        h.rdram.write_words(obj + 0x160, {0x1234});
        h.rdram.write_words(obj + 0xC8, {0x5678});
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.rdram.write_f32(0x80337AAC, 1000.0f);
        h.call(func_802B38B8, {{obj + 0x14C, 4}});
        EXPECT_EQ(difference.calls()[0].a[0], 0x1234u);
        EXPECT_EQ(difference.calls()[0].a[1], 0x5678u);
        EXPECT_EQ(action_of(h), c.action) << c.distance;
    }
}

TEST(Group15_141, ShakingLaunch) {
    struct Case {
        int32_t t;
        float distance;
        uint32_t status;
        float speed;
        bool spawns, moves, turns, sounds, ends;
    };
    // Frames 0 and 39 expect speed 3. From 40 to below 50 the speed shakes: even frames give -3
    // and odd ones 3. From 50 on it is 30 and something is spawned. Frame 50 adds the sound and
    // the camera shake, a distance above 300 adds the turn, and frames past 70 add the move. The
    // step ends past frame 150, or earlier when the status has 0x200, as at frame 60.
    const Case cases[] = {
        {0, 0, 0, 3.0f, false, false, false, false, false},     {39, 0, 0, 3.0f, false, false, false, false, false},
        {45, 0, 0, 3.0f, false, false, false, false, false},    {44, 0, 0, -3.0f, false, false, false, false, false},
        {50, 301.0f, 0, 30.0f, true, false, true, true, false}, {71, 300.0f, 0, 30.0f, true, true, false, false, false},
        {151, 0, 0, 30.0f, true, true, false, false, true},     {60, 0, 0x200, 30.0f, true, false, false, false, true},
        {40, 0, 0, -3.0f, false, false, false, false, false},   {70, 300.0f, 0, 30.0f, true, false, false, false, false},
        {150, 0, 0, 30.0f, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        Fake<fn::func_802A2320> move;
        Fake<fn::func_8029EDCC> spawn;
        Fake<fn::func_8029E5EC> turn;
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802A50FC> shake;
        Fake<fn::func_802A37AC> stop;
        Harness h;
        with_active(h, 2, c.t);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.rdram.write_words(obj + 0x160, {0x4000});
        h.rdram.write_words(obj + 0xEC, {c.status});
        h.call(func_802B394C, {{obj + 0xB8, 4}, {obj + 0x14C, 4}});
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.speed);
        EXPECT_EQ(move.calls().size(), c.moves ? 1u : 0u);
        // The count is asserted rather than expected, because the lines below index the first call
        // and must not run on an empty list.
        ASSERT_EQ(spawn.calls().size(), c.spawns ? 1u : 0u);
        if (c.spawns) {
            EXPECT_EQ(spawn.calls()[0].a[1], 150u);
            EXPECT_EQ(spawn.calls()[0].a[2], 0x130017F4u);
        }
        ASSERT_EQ(turn.calls().size(), c.turns ? 1u : 0u);
        if (c.turns) {
            EXPECT_EQ(turn.calls()[0].a[0], 0x4000u);
            EXPECT_EQ(turn.calls()[0].a[1], 256u);
        }
        ASSERT_EQ(sound.calls().size(), c.sounds ? 1u : 0u);
        if (c.sounds) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x501A5081u);
            EXPECT_EQ(shake.calls()[0].a[0], 1u);
        }
        // Ending means action 3 plus one call of the stop helper. On a frame that ends, the speed
        // and the spawn are still expected.
        EXPECT_EQ(action_of(h), c.ends ? 3u : 2u);
        EXPECT_EQ(stop.calls().size(), c.ends ? 1u : 0u);
    }
}

TEST(Group15_141, SpinningRise) {
    // Frame 0 does the one-time set-up, 90 is the last frame that stays in action 3, and 91 leaves
    // it. The spin and the rise of 20 still happen on frame 91.
    for (const int32_t t : {0, 90, 91}) {
        Fake<fn::func_802A05B4> a;
        Harness h;
        with_active(h, 3, t);
        h.rdram.write_f32(obj + 0xB8, 7.0f);
        h.rdram.write_f32(obj + 0xA4, 100.0f);
        h.rdram.write_words(obj + 0xD0, {0xF000, 0, 0x1000});
        h.call(func_802B3B24, {{obj + 0xA4, 4}, {obj + 0xB8, 4}, {obj + 0xD0, 12}, {obj + 0x14C, 4}});
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), t == 0 ? -30.0f : 7.0f);
        EXPECT_EQ(a.calls().size(), t == 0 ? 1u : 0u);
        // The angles grow by 0x1000 as plain words: 0xF000 becomes 0x10000 and is not folded back
        // to 0.
        EXPECT_EQ(h.rdram.word(obj + 0xD0), 0x10000u);
        EXPECT_EQ(h.rdram.word(obj + 0xD8), 0x2000u);
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), 120.0f);
        EXPECT_EQ(action_of(h), t > 90 ? 0u : 3u);
    }
}

TEST(Group15_141, SmallActionSteps) {
    {
        // The fake captures this variable by reference, so changing it between the two calls
        // changes the answer without installing another fake.
        uint32_t hit = 0;
        Fake<fn::func_802A3E30> dispatch;
        Fake<fn::func_802A54D8> hit_test([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, hit); });
        Harness h;
        with_active(h, 2, 0);
        h.call(func_802B3BE0, {{obj + 0x14C, 4}});
        EXPECT_EQ(dispatch.calls()[0].a[0], 0x8033043Cu);
        EXPECT_EQ(action_of(h), 2u);
        // A hit moves the object to action 4 after the action table has been dispatched. The
        // dispatcher is faked, so the change can come from nowhere else.
        hit = 1;
        h.call(func_802B3BE0, {{obj + 0x14C, 4}});
        EXPECT_EQ(action_of(h), 4u);
    }
    for (const int32_t t : {30, 31}) {
        Harness h;
        with_active(h, 5, t);
        h.call(func_802B3CDC, {{obj + 0x14C, 4}});
        EXPECT_EQ(action_of(h), t > 30 ? 0u : 5u);
    }
    // Only a parent in action 19 triggers the reaction: its word at +0x9C becomes -1 and the
    // object returns to action 0. The helper runs in both cases.
    for (const int32_t parent_action : {19, 18}) {
        Fake<fn::func_802A05B4> a;
        Harness h;
        with_active(h, 5, 0);
        h.rdram.write_words(parent + 0x14C, {static_cast<uint32_t>(parent_action)});
        h.rdram.write_words(parent + 0x9C, {3});
        h.call(func_802B3D10, {{obj + 0x14C, 4}, {parent + 0x9C, 4}});
        EXPECT_EQ(h.rdram.word(parent + 0x9C), parent_action == 19 ? 0xFFFFFFFFu : 3u);
        EXPECT_EQ(action_of(h), parent_action == 19 ? 0u : 5u);
        EXPECT_EQ(a.calls().size(), 1u);
    }
    Harness h;
    with_active(h, 5, 0);
    h.call(func_802B4A1C, {{obj + 0x14C, 4}});
    EXPECT_EQ(action_of(h), 13u);
}

TEST(Group15_141, LandingCounter) {
    constexpr uint32_t counter = 0x80320000;
    // Each landing is counted, but the effects need a new count below 4. A count going from 2 to 3
    // still has them, 3 to 4 is silent, and 7 to 8 shows that counting goes on.
    for (const auto& [landed, before] : std::vector<std::pair<uint32_t, int32_t>>{{1, 0}, {1, 2}, {1, 3}, {1, 7}, {0, 0}}) {
        SCOPED_TRACE(before);
        Fake<fn::func_802A1930> shake;
        Fake<fn::func_802AAE8C> dust;
        Fake<fn::func_802CA1E0> sound;
        Harness h;
        with_active(h, 0, 0);
        h.rdram.write_words(obj + 0xEC, {landed});
        h.rdram.write_words(counter, {static_cast<uint32_t>(before)});
        h.args({counter}).call(func_802B41FC, {{counter, 4}});
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(counter)), before + static_cast<int32_t>(landed));
        const bool effects = landed && before + 1 < 4;
        ASSERT_EQ(dust.calls().size(), effects ? 1u : 0u);
        if (effects) {
            EXPECT_EQ(shake.calls()[0].a[0], obj);
            EXPECT_EQ(shake.calls()[0].a[1], 8u);
            // The 60.0 travels as raw bits in a2, because the arguments before it are integers.
            // The fourth register is compared with itself, so any value passes.
            EXPECT_EQ(dust.calls()[0].a, (std::array<uint32_t, 4>{0, 0, f32_to_bits(60.0f), dust.calls()[0].a[3]}));
            EXPECT_EQ(sound.calls()[0].a[0], 0x50030081u);
        }
    }
}

TEST(Group15_141, AnimationEndAndNextAction) {
    for (const auto& [frame20, end] : std::vector<std::pair<uint32_t, uint32_t>>{{1, 0}, {0, 1}}) {
        Fake<fn::func_8029F4B4> animation;
        Fake<fn::func_802A0008> frame([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, frame20); });
        // The helper answers 2 for true, while the function must return 1, so the result has to be
        // turned into 0 or 1 rather than passed through.
        Fake<fn::func_8029FF04> ended([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, end ? 2 : 0); });
        Harness h;
        with_active(h, 0, 0);
        h.rdram.write_f32(obj + 0xB8, 4.0f);
        h.sets({reg::v0}).call(func_802B4368, {{obj + 0xB8, 4}});
        EXPECT_EQ(h.v0(), end);
        EXPECT_EQ(animation.calls()[0].a[0], 14u);
        EXPECT_EQ(frame.calls()[0].a[0], 20u);
        // The forward speed is cleared when frame 20 is reported. The animation ending has no part
        // in it, since the second case ends with the speed still 4.
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), frame20 ? 0.0f : 4.0f);
    }
    struct Case {
        int32_t state, variant;
        uint32_t action;
    };
    // With variant 1 the states 0, 1 and 2 select actions 5, 6 and 13. The other variants in the
    // list give 0, even with state 2. Starting from action 9 proves that the 0 was written.
    for (const Case c : {Case{0, 1, 5}, Case{1, 1, 6}, Case{2, 1, 13}, Case{2, 0, 0}, Case{-1, 2, 0}}) {
        Harness h;
        with_active(h, 9, 0, c.variant);
        h.rdram.write_words(obj + 0x88, {static_cast<uint32_t>(c.state)});
        h.call(func_802B43DC, {{obj + 0x14C, 4}});
        EXPECT_EQ(action_of(h), c.action);
    }
    Fake<fn::func_8029F4B4> animation;
    Fake<fn::func_802B43DC> choose;
    Harness h;
    with_active(h, 9, 0);
    h.rdram.write_f32(obj + 0xB8, 4.0f);
    // The choice of the next action is faked here because it has its own cases above, so the
    // action word is not among the expected changes.
    h.call(func_802B4478, {{obj + 0xB8, 4}});
    EXPECT_EQ(h.rdram.f32(obj + 0xB8), 0.0f);
    EXPECT_EQ(animation.calls()[0].a[0], 12u);
    EXPECT_EQ(choose.calls().size(), 1u);
}
