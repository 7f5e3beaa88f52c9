// Pelbo's knock-back and landing action steps.
#include "object_lists.h"

#include <cmath>
#include <vector>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Every test here passes this record as the sole argument of an action step. A step plays its
// sounds, runs a movement or animation routine, and asks func_80252CF4 for a new action when its
// condition holds. That routine is faked to return 1 and leave the record alone, so the fields
// read afterwards are the step's own writes. A step may still return 0 after changing the action,
// so v0 alone does not tell whether a change was made.
constexpr uint32_t m = 0x8033B170;
const uint32_t pelbo = object_at(0);
// Linked at 0x80 as the target of the jump, and kept apart from pelbo so that following the wrong
// pointer would miss the planted position.
const uint32_t used = object_at(1);

} // namespace

// The two steps make the same sound and range calls but treat input 0x0100 differently:
// func_80258744 leaves at once for action 0x21314, while func_8025883C carries on. The first also
// plays a landing sound when the halfword at pelbo + 0x40 is 77, and not at 76.
TEST(Group13_109, KnockBackSteps) {
    struct Case {
        velkor_func_t* step;
        uint16_t input;
        int16_t animation;
        std::vector<fn::Id> calls;
        uint32_t result;
    };
    const Case cases[] = {
        {func_80258744, 0x0100, 77, {fn::func_80252CF4}, 1},
        {func_80258744, 0x0000, 77, {fn::func_80251120, fn::func_802586CC, fn::func_802514AC}, 0},
        {func_80258744, 0x0000, 76, {fn::func_80251120, fn::func_802586CC}, 0},
        {func_8025883C, 0x0100, 77, {fn::func_80251120, fn::func_802586CC}, 0},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80252CF4> set_action([](uint8_t*, velkor_context* ctx) { returns(ctx, 1); });
        Fake<fn::func_80251120> sound;
        Fake<fn::func_802586CC> range;
        Fake<fn::func_802514AC> landing;
        Harness h;
        h.rdram.plant_table<uint16_t>(m + 0x02, {c.input});
        h.rdram.write_words(m + 0x88, {pelbo});
        write_s16(h, pelbo + 0x40, c.animation);
        h.sets({reg::v0}).args({m}).call(c.step);
        EXPECT_EQ(h.v0(), c.result);
        EXPECT_EQ(callees(), c.calls);
        if (!set_action.calls().empty()) {
            EXPECT_EQ(a3(set_action.calls()[0]), (std::array<uint32_t, 3>{m, 0x21314, 0}));
        }
        // The sound and range calls come as a pair in these rows, so a logged range call means the
        // sound log can be read too.
        if (!range.calls().empty()) {
            EXPECT_EQ(a3(sound.calls()[0]), (std::array<uint32_t, 3>{m, 0x2415FF81, 0x10000}));
            // Each step passes its own pair of numbers, so the expected values depend on which
            // step the row runs.
            EXPECT_EQ(a3(range.calls()[0]), c.step == func_80258744 ? (std::array<uint32_t, 3>{m, 50, 80})
                                                                    : (std::array<uint32_t, 3>{m, 47, 86}));
        }
        if (!landing.calls().empty()) {
            EXPECT_EQ(landing.calls()[0].a[1], 0x04188081u);
        }
    }
}

// The step returns 0 even on the pass that changes the action: the 1 from the fake action change
// is not handed on.
TEST(Group13_109, GettingUp) {
    for (uint32_t ended : {0u, 1u}) {
        Fake<fn::func_802559B0> ground;
        Fake<fn::func_802509B8> animation;
        Fake<fn::func_80250940> end([ended](uint8_t*, velkor_context* ctx) { returns(ctx, ended); });
        Fake<fn::func_8024983C> music;
        Fake<fn::func_80252CF4> set_action([](uint8_t*, velkor_context* ctx) { returns(ctx, 1); });
        Harness h;
        h.sets({reg::v0}).args({m}).call(func_80259740);
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(animation.calls()[0].a[1], 87u);
        // The flag is 0 or 1 and so doubles as the expected number of action changes.
        ASSERT_EQ(set_action.calls().size(), ended);
        if (ended != 0) {
            EXPECT_EQ(music.calls()[0].a[0], 0u);
            EXPECT_EQ(a3(set_action.calls()[0]), (std::array<uint32_t, 3>{m, 0x0C400201, 0}));
        }
    }
}

// The first frame aims at the object used 100 units away: forward speed 100 / 20 = 5.
TEST(Group13_109, JumpTowardTheObjectUsed) {
    struct Case {
        uint16_t state;
        uint32_t flags;
        // The fake air step writes this to 0x4C. Zero or less brings on action 0x1535: the rows
        // with 0 and -1 change, the row with 10 does not.
        float vy_after_step;
        bool lands;
    };
    const Case cases[] = {{0, 0x104, 10, false}, {1, 0x100, 0, true}, {0, 0x000, -1, true}};
    for (const Case& c : cases) {
        Fake<fn::func_80251444> sound;
        Fake<fn::func_8025118C> spin;
        // A real square root, so the speed can be traced from the planted positions: 60 in x and
        // 80 in z give 3600 + 6400 = 10000, and the root is 100.
        Fake<fn::func_80323A50> root([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::sqrt(get_f32(ctx, 12))); });
        // The upper half of this result is filled with sign bits; only 0x9000 may end up in the
        // facing halfword.
        Fake<fn::func_8037A9A8> angle([](uint8_t*, velkor_context* ctx) { returns(ctx, 0xFFFF9000); });
        uint32_t facing_at_speed = 0; // the speed's components follow the facing at the call
        // Sampled during the call, because memory read afterwards could not tell whether the
        // facing was stored before the speed was set or after it.
        Fake<fn::func_80251708> speed([&](uint8_t* rdram, velkor_context*) { facing_at_speed = lhu(rdram, m + 0x2E); });
        Fake<fn::func_802509B8> animation;
        // The write happens inside the call, so the step has to load 0x4C after it. A value kept
        // from before would miss the turn from rising to falling.
        Fake<fn::func_80256B24> air([&](uint8_t* rdram, velkor_context*) { swc1(rdram, m + 0x4C, c.vy_after_step); });
        Fake<fn::func_80252CF4> set_action([](uint8_t*, velkor_context* ctx) { returns(ctx, 1); });
        Harness h;
        h.rdram.write_words(m + 0x04, {c.flags});
        h.rdram.plant_table<uint16_t>(m + 0x18, {c.state});
        h.rdram.plant_table<float>(m + 0x3C, {10, 0, 20});
        h.rdram.write_words(m + 0x80, {used});
        h.rdram.plant_table<float>(used + 0xA0, {70, 0, 100});
        h.sets({reg::v0}).args({m}).call(func_8025A494, {{m + 0x04, 4}, {m + 0x18, 2}, {m + 0x2E, 2}, {m + 0x4C, 4}});
        EXPECT_EQ(h.v0(), 0u);
        // Value 4 in the flags picks the other sound; 0x100 has no say in it.
        EXPECT_EQ(a3(sound.calls()[0]), (std::array<uint32_t, 3>{m, (c.flags & 4) ? 0x04289081u : 0x04008081u, 1}));
        EXPECT_EQ(animation.calls()[0].a[1], 80u);
        EXPECT_EQ(air.calls()[0].a[1], 0u);
        EXPECT_EQ(set_action.calls().size(), c.lands ? 1u : 0u);
        if (c.lands) {
            EXPECT_EQ(set_action.calls()[0].a[1], 0x1535u);
        }
        if (c.state != 0) {
            // State 1 is past the first frame, so there is no new aim and 0x100 stays in the
            // flags.
            EXPECT_TRUE(speed.calls().empty());
            EXPECT_EQ(h.rdram.word(m + 0x04), c.flags);
            continue;
        }
        EXPECT_EQ(root.calls()[0].f12, 80.0f * 80.0f + 60.0f * 60.0f);
        EXPECT_EQ(angle.calls()[0].f12, 80.0f);
        EXPECT_EQ(angle.calls()[0].f14, 60.0f);
        EXPECT_EQ(speed.calls()[0].a[1], f32_to_bits(5.0f));
        EXPECT_EQ(facing_at_speed, 0x9000u);
        EXPECT_EQ(h.rdram.half(m + 0x2E), 0x9000u);
        // Only 0x100 is cleared: 0x104 becomes 0x004.
        EXPECT_EQ(h.rdram.word(m + 0x04), c.flags & ~0x100u);
        EXPECT_EQ(h.rdram.half(m + 0x18), 1u);
    }
}

// When the animation routine returns frame 0 the step adds one to the timer and sets flag 0x40;
// frame 3 leaves both alone. The action changes once the new count is past 5, so 5 becomes 6 and
// leaves, while 4 becomes 5 and stays.
TEST(Group13_109, HardLanding) {
    struct Case {
        uint32_t frame, argument, landed;
        uint16_t timer;
        // Planted at 0xAE, it picks the next action: 100 leads to 0x21313 and 256 to 0x0C400201.
        int16_t value;
        uint16_t timer_after;
        uint32_t flag_40;
        uint32_t action;
        uint32_t argument_after;
    };
    const Case cases[] = {
        {0, 1, 0, 5, 100, 6, 0x40, 0x21313, 1},  {0, 1, 0, 5, 256, 6, 0x40, 0x0C400201, 1}, {3, 1, 0, 5, 100, 5, 0, 0, 1},
        {0, 1, 0, 4, 100, 5, 0x40, 0, 1},        {3, 0, 1, 0, 100, 0, 0, 0, 1},             {3, 0, 0, 0, 100, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80251120> once;
        Fake<fn::func_8031EB00> sound;
        Fake<fn::func_8027F590> shake;
        Fake<fn::func_802509B8> animation([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.frame); });
        Fake<fn::func_80252CF4> set_action([](uint8_t*, velkor_context* ctx) { returns(ctx, 1); });
        Fake<fn::func_802559B0> ground;
        Fake<fn::func_80251708> speed;
        Fake<fn::func_80256B24> air([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.landed); });
        Fake<fn::func_802514AC> landing;
        Harness h;
        h.rdram.write_words(m + 0x04, {0});
        h.rdram.plant_table<uint16_t>(m + 0x1A, {c.timer});
        h.rdram.write_words(m + 0x1C, {c.argument});
        h.rdram.write_words(m + 0x88, {pelbo});
        write_s16(h, m + 0xAE, c.value);
        h.sets({reg::v0}).args({m}).call(func_8025A858, {{m + 0x04, 4}, {m + 0x1A, 2}, {m + 0x1C, 4}, {m + 0x26, 2}});
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(a3(once.calls()[0]), (std::array<uint32_t, 3>{m, 0x2410C081, 0x10000}));
        EXPECT_EQ(sound.calls()[0].a[0], 0x14160001u);
        EXPECT_EQ(sound.calls()[0].a[1], pelbo + 0x54);
        EXPECT_EQ(shake.calls()[0].a[0], 10u);
        EXPECT_EQ(animation.calls()[0].a[1], 122u);
        EXPECT_EQ(h.rdram.half(m + 0x1A), c.timer_after);
        EXPECT_EQ(h.rdram.word(m + 0x04), c.flag_40);
        ASSERT_EQ(set_action.calls().size(), c.action != 0 ? 1u : 0u);
        if (c.action != 0) {
            EXPECT_EQ(a3(set_action.calls()[0]), (std::array<uint32_t, 3>{m, c.action, 0}));
            // The 30 goes in at 0x26 on the pass that changes the action.
            EXPECT_EQ(h.rdram.half(m + 0x26), 30u);
        }
        // The argument word remembers whether the fall is over. Nonzero runs the ground step; zero
        // sets the speed to 0 and runs the air step, and a landing there turns the word into 1.
        // The ground step is not called on the landing pass itself, so it has to wait for a later
        // one.
        EXPECT_EQ(ground.calls().size(), c.argument != 0 ? 1u : 0u);
        if (c.argument == 0) {
            EXPECT_EQ(speed.calls()[0].a[1], 0u);
            EXPECT_EQ(air.calls()[0].a[1], 1u);
            ASSERT_EQ(landing.calls().size(), c.landed);
            if (c.landed) {
                EXPECT_EQ(a3(landing.calls()[0]), (std::array<uint32_t, 3>{m, 0x04088081, landing.calls()[0].a[2]}));
            }
        }
        EXPECT_EQ(h.rdram.word(m + 0x1C), c.argument_after);
    }
}
