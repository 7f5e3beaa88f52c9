// Step routines of action group 0 and the shared leave-idle check.
#include "game_test_kit.h"
#include "sub12_support.h"
#include "gvda/records.h"

#include <vector>

using namespace gvda;
using namespace sub12;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Stand-alone records for the pointers that the fixture plants at player + 0x68, + 0x90 and +
// 0x98.
constexpr uint32_t floor_surface = 0x80301000;
constexpr uint32_t area = 0x80302000;
constexpr uint32_t linked = 0x80303000;

// Holds the fake for the action change as a member, so it is in place for as long as the harness
// lives and its calls can be read after each step. It answers 1, which the steps pass on as their
// own result when they leave.
struct Player : PlayerHarness {
    Fake<fn::func_80252CF4> change{returns_one};
    Player() {
        rdram.write_words(player + 0x68, {floor_surface});
        rdram.write_words(player + 0x88, {body, 0, area, 0, linked});
        // The steepness limit is read from memory at 0x80336970. A floor normal of 1.0 against 0.5
        // makes the floor flat by default, so a test must lower the normal to reach the slide.
        rdram.write_f32(0x80336970, 0.5f);
        rdram.write_f32(floor_surface + 0x20, 1.0f);
    }
    // Reports the latest change, which matters when one harness makes several calls. Zero means
    // that no change was made, and the case tables use 0 in the same sense.
    uint32_t changed_to() { return change.calls().empty() ? 0 : change.calls().back().a[1]; }
    uint16_t state() { return rdram.half(player + 0x18); }
};

} // namespace

TEST(Group12_109, LeaveIdleByTheFirstInputFlag) {
    struct Case {
        uint16_t input;
        uint32_t action;
    };
    // The rows from 0x000C to 0x6000 carry two or more flags to fix the order of the tests: 0x4
    // before 0x8, 0x8 before 0x10, 0x10 before 0x1, 0x1 before 0x2000, and 0x2000 before 0x4000.
    // The first row does the same for 0x0400 over 0x2.
    const Case cases[] = {{0x0402, 0x00020226}, {0x000C, 0x0100088C}, {0x0018, 0x00000050}, {0x0011, 0x0C000227},
                          {0x6001, 0x04000440}, {0x6000, 0x00800380}, {0x4000, 0x0C008221}, {0x0000, 0}};
    for (const Case& c : cases) {
        Fake<fn::func_8024C6C0> release;
        Player h;
        h.input(c.input);
        h.rdram.plant_table<int16_t>(player + 0x24, {0x1234});
        h.args({player}).sets({reg::v0}).call(func_802608B0, {{player + 0x2C, 4}});
        EXPECT_EQ(h.v0(), c.action ? 1u : 0u) << std::hex << c.input;
        EXPECT_EQ(h.changed_to(), c.action) << std::hex << c.input;
        // The release is called once whether or not an action follows, as the row without input
        // shows.
        EXPECT_EQ(release.calls().size(), 1u);
        // Only the change to 0x04000440 copies the angle from +0x24 into the heading; the other
        // rows leave the heading at 0.
        EXPECT_EQ(h.rdram.half(player + 0x2E), c.action == 0x04000440 ? 0x1234u : 0u);
    }
    // Jump input and a steep floor go through their own routines.
    Fake<fn::func_8024C6C0> release;
    Fake<fn::func_802530A0> jump(returns_one);
    Fake<fn::func_80255654> slide(returns_one);
    Player h;
    // Flag 0x2 wins over 0x1 and hands the change to the jump routine, so the plain action change
    // stays unused.
    h.input(0x0003);
    h.args({player}).sets({reg::v0}).call(func_802608B0);
    ASSERT_EQ(jump.calls().size(), 1u);
    EXPECT_EQ(jump.calls()[0].a[1], 0x03000880u);
    // A normal of 0.4 is below the limit of 0.5, and the slide is taken although the input holds
    // 0x0400: the floor is tested before that flag.
    h.rdram.write_f32(floor_surface + 0x20, 0.4f);
    h.input(0x0402);
    h.args({player}).sets({reg::v0}).call(func_802608B0);
    ASSERT_EQ(slide.calls().size(), 1u);
    EXPECT_EQ(slide.calls()[0].a[1], 0x0100088Cu);
    EXPECT_TRUE(h.change.calls().empty());
    // A floor normal of exactly the limit is not steep.
    h.rdram.write_f32(floor_surface + 0x20, 0.5f);
    h.args({player}).sets({reg::v0}).call(func_802608B0, {{player + 0x2C, 4}});
    // The count still being 1 shows that this call added no slide, as the same fake has served the
    // earlier calls.
    EXPECT_EQ(slide.calls().size(), 1u);
    EXPECT_EQ(h.changed_to(), 0x00020226u);
}

TEST(Group12_109, IdleStepExits) {
    struct Case {
        float pressure;
        uint16_t input;
        uint32_t argument;
        int16_t calm;
        uint32_t action;
    };
    // Pressure must exceed 30, so 31 leaves at once while exactly 30 lets input 0x0100 decide. The
    // calm value counts only when the argument is 0: 767 leaves and 768 stays, while argument 1
    // stays even at 0.
    const Case cases[] = {{31.0f, 0, 1, 2000, 0x0002020D}, {30.0f, 0x0100, 1, 2000, 0x0C40020A},
                          {0.0f, 0, 0, 767, 0x0C400205},   {0.0f, 0, 1, 0, 0},
                          {0.0f, 0, 0, 768, 0}};
    for (const Case& c : cases) {
        Fake<fn::func_802608B0> leave(returns_zero);
        Fake<fn::func_802509B8> animation;
        Fake<fn::func_80250940> last(returns_zero);
        Fake<fn::func_80255A34> step;
        Player h;
        h.rdram.write_f32(player + 0xC0, c.pressure);
        h.input(c.input);
        h.rdram.write_words(player + 0x1C, {c.argument});
        h.rdram.plant_table<int16_t>(player + 0xAE, {c.calm});
        h.args({player}).sets({reg::v0}).call(func_80260CB4, {{player + 0x18, 4}});
        EXPECT_EQ(h.changed_to(), c.action) << c.calm;
        // The closing step runs only on frames that keep the action.
        EXPECT_EQ(step.calls().size(), c.action ? 0u : 1u);
    }
}

TEST(Group12_109, IdleAnimationCyclesAndLooksAround) {
    struct Case {
        uint16_t state, timer;
        bool last;
        float ground;
        uint8_t floor_flags;
        uint16_t state_after, timer_after;
        uint32_t animation;
    };
    // The last frame moves state 1 to 2, and state 2 either back to 0 or, once the count reaches
    // 10, on to 3. A ground difference above 24 or a set floor flag sends state 2 to 0 without
    // counting, so the timer stays at 9.
    const Case cases[] = {
        {0, 0, false, 0, 0, 0, 0, 195}, {1, 0, true, 0, 0, 2, 0, 196},
        {2, 5, true, 0, 0, 0, 6, 197},  {2, 9, true, 0, 0, 3, 10, 197},
        {2, 9, true, 30, 0, 0, 9, 197}, {2, 9, true, 0, 1, 0, 9, 197},
        {2, 9, true, 24, 0, 3, 10, 197},  {2, 9, true, -24, 0, 3, 10, 197}, // |y - ground| = 24: even
        {2, 9, true, -25, 0, 0, 9, 197},  {2, 9, true, 24.5f, 0, 0, 9, 197},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802608B0> leave(returns_zero);
        Fake<fn::func_802509B8> animation;
        Fake<fn::func_80250940> last([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.last); });
        Fake<fn::func_80251F24> ground([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.ground); });
        Fake<fn::func_80255A34> step;
        Player h;
        h.rdram.write_words(player + 0x1C, {0});
        // With argument 0 a calm value under 768 would end the step early, so 1000 keeps it
        // running up to the animation.
        h.rdram.plant_table<int16_t>(player + 0xAE, {1000});
        h.rdram.plant_table<uint16_t>(player + 0x18, {c.state, c.timer});
        h.rdram.write(floor_surface + 4, {c.floor_flags});
        h.args({player}).sets({reg::v0}).call(func_80260CB4, {{player + 0x18, 4}});
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(animation.calls()[0].a[1], c.animation);
        EXPECT_EQ(h.state(), c.state_after) << c.state << " " << c.timer;
        EXPECT_EQ(h.rdram.half(player + 0x1A), c.timer_after) << c.state << " " << c.timer;
        // Only rows that get as far as the ground probe record a call, so its arguments are
        // checked conditionally. The angle is -0x8000, half a turn, sign-extended to 32 bits.
        if (!ground.calls().empty()) {
            EXPECT_EQ(ground.calls()[0].a[1], 0xFFFF8000u);
            EXPECT_EQ(ground.calls()[0].a[2], f32_to_bits(60.0f));
        }
        EXPECT_EQ(step.calls().size(), 1u);
    }
    // State 3 picks the next action by the area's mode.
    for (uint16_t mode : {2, 3}) {
        Fake<fn::func_802608B0> leave(returns_zero);
        Player h;
        // Argument 1 makes the step ignore the calm value, which is not planted here.
        h.rdram.write_words(player + 0x1C, {1});
        h.rdram.plant_table<uint16_t>(player + 0x18, {3});
        // The extra bit 0x10 shows that the mode is taken from the low bits: 0x12 must act as 2
        // and 0x13 as 3.
        h.rdram.plant_table<uint16_t>(area + 2, {static_cast<uint16_t>(0x10 | mode)});
        h.args({player}).call(func_80260CB4);
        EXPECT_EQ(h.changed_to(), mode == 2 ? 0x0C40020Bu : 0x0C400202u);
    }
}

TEST(Group12_109, DozingSoundVariesByTheCounter) {
    // The remainder is unsigned. Counter 5 gives 2 and so 0x241A8081, while 0xFFFFFFFF gives 0 and
    // the base sound; read as -1 it would give another value.
    for (uint32_t counter : {5u, 0xFFFFFFFFu}) {
        Fake<fn::func_802608B0> leave(returns_zero);
        Fake<fn::func_802509B8> animation(returns_one);
        Fake<fn::func_8031EB00> sound;
        Fake<fn::func_80255A34> step;
        Player h;
        h.rdram.write_words(0x80226CB8, {counter});
        // One below the limit, so the dozing goes on; the second harness plants 1280 and must
        // leave.
        h.rdram.plant_table<int16_t>(player + 0xAE, {1279});
        h.args({player}).sets({reg::v0}).call(func_80261F70, {{linked + 5, 1}});
        EXPECT_EQ(h.v0(), 0u);
        ASSERT_EQ(sound.calls().size(), 1u);
        EXPECT_EQ(sound.calls()[0].a[0], 0x24188081u + ((counter % 3) << 16));
        EXPECT_EQ(sound.calls()[0].a[1], body + 0x54);
        EXPECT_EQ(h.rdram.byte(linked + 5), 2u);
    }
    Fake<fn::func_802608B0> leave(returns_zero);
    Player h;
    h.rdram.plant_table<int16_t>(player + 0xAE, {1280});
    h.args({player}).call(func_80261F70);
    EXPECT_EQ(h.changed_to(), 0x0C400201u);
}

TEST(Group12_109, WakingEndsItsSoundsOnceAndIdlesAtTwentyOne) {
    Fake<fn::func_80321474> end;
    Fake<fn::func_80248CE8> music;
    Fake<fn::func_80255A34> step;
    Fake<fn::func_802509B8> animation;
    Player h;
    // A non-zero argument is what makes the first frame end the three sounds.
    h.rdram.write_words(player + 0x1C, {1});
    for (int frame = 0; frame < 20; ++frame) {
        h.args({player}).sets({reg::v0}).call(func_802614FC, {{player + 0x1A, 2}});
        EXPECT_EQ(h.v0(), 0u);
    }
    // Twenty calls have been made, yet the sounds were ended three times in all, so this happens
    // on one frame and is not repeated.
    ASSERT_EQ(end.calls().size(), 3u);
    EXPECT_EQ(end.calls()[0].a[0], 0x240E8081u);
    EXPECT_EQ(end.calls()[2].a[0], 0x2435FF81u);
    EXPECT_EQ(end.calls()[1].a[1], body + 0x54);
    EXPECT_EQ(music.calls()[0].a[0], 2u);
    EXPECT_EQ(animation.calls()[0].a[1], 201u);
    EXPECT_TRUE(h.change.calls().empty());
    // This is the twenty-first call; the twenty before it must not have changed the action.
    h.args({player}).call(func_802614FC, {{player + 0x1A, 2}});
    EXPECT_EQ(h.changed_to(), 0x0C400201u);
    EXPECT_EQ(end.calls().size(), 3u);
}

TEST(Group12_109, WakingLeavesByItsInputs) {
    struct Case {
        uint16_t input;
        uint32_t action;
    };
    // Each row holds two or more flags, so the table also fixes the order: 0x0400 comes before
    // 0x4, and 0x4 before 0x8.
    const Case cases[] = {{0x040C, 0x00020226}, {0x000C, 0x0100088C}, {0x0018, 0x00000050}};
    for (const Case& c : cases) {
        Fake<fn::func_80321474> end;
        Fake<fn::func_80248CE8> music;
        Player h;
        h.input(c.input);
        // A timer already at 5 makes both a reset and a further count visible in the check below.
        h.rdram.plant_table<uint16_t>(player + 0x1A, {5});
        h.args({player}).sets({reg::v0}).call(func_802614FC);
        EXPECT_EQ(h.v0(), 1u);
        EXPECT_EQ(h.changed_to(), c.action) << std::hex << c.input;
        EXPECT_EQ(h.rdram.half(player + 0x1A), 5u); // the timer is not counted
        EXPECT_TRUE(end.calls().empty());
    }
}

TEST(Group12_109, DozingEndsWithOneWhenTheCommonCheckLeaves) {
    // Any non-zero answer of the check ends the step with v0 = 1, before the animation.
    Fake<fn::func_802608B0> leave([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 3); });
    Fake<fn::func_802509B8> animation;
    Fake<fn::func_80255A34> step;
    Player h;
    h.rdram.plant_table<int16_t>(player + 0xAE, {1000});
    h.args({player}).sets({reg::v0}).call(func_80261F70);
    EXPECT_EQ(h.v0(), 1u);
    EXPECT_TRUE(animation.calls().empty());
    EXPECT_TRUE(step.calls().empty());
}

TEST(Group12_109, DozingLeavesOnlyByFlag0400) {
    // The second value is the complement of 0x0400: all fifteen other flags at once must leave the
    // action alone.
    for (uint16_t input : {uint16_t{0x0400}, uint16_t{0xFBFF}}) {
        Fake<fn::func_802608B0> leave(returns_zero);
        Fake<fn::func_802509B8> animation;
        Fake<fn::func_80255A34> step;
        Player h;
        h.input(input);
        h.rdram.plant_table<int16_t>(player + 0xAE, {1000});
        h.args({player}).call(func_80261F70, {{linked + 5, 1}});
        EXPECT_EQ(h.changed_to(), input == 0x0400 ? 0x00020226u : 0u) << std::hex << input;
        EXPECT_EQ(step.calls().size(), input == 0x0400 ? 0u : 1u) << std::hex << input;
    }
}

TEST(Group12_109, DozingSoundOnlyOnFrameOne) {
    // These are the neighbours of frame 1; the sound test above covers the frame itself through
    // its fake's answer of 1.
    for (uint32_t frame : {0u, 2u}) {
        Fake<fn::func_802608B0> leave(returns_zero);
        Fake<fn::func_802509B8> animation([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, frame); });
        Fake<fn::func_8031EB00> sound;
        Fake<fn::func_80255A34> step;
        Player h;
        h.rdram.plant_table<int16_t>(player + 0xAE, {1000});
        h.args({player}).call(func_80261F70, {{linked + 5, 1}});
        EXPECT_TRUE(sound.calls().empty()) << frame;
        EXPECT_EQ(animation.calls()[0].a[1], 186u);
    }
}

TEST(Group12_109, CrouchAndHoldSteps) {
    // A step can leave through the action change, through another routine, or through the release,
    // and each way has its own column. An empty column means that this way must not be taken.
    struct Case {
        velkor_func_t* func;
        uint16_t input;
        uint32_t event;
        uint32_t action;     // via the action change (0: none)
        fn::Id other;        // via another routine (fn::count: none)
        uint32_t release;
    };
    // The two steps rank their inputs differently. With 0x2001 the first lets 0x2000 win and
    // changes to 0x00800380, while the second lets 0x1 win and calls its leave routine. In the
    // second step, event bit 0x8 also comes before input 0x0400, as the differing release actions
    // show.
    const Case cases[] = {
        {func_802621DC, 0x0404, 0, 0x00020226, fn::count, 0},
        {func_802621DC, 0x2004, 0, 0x0100088C, fn::count, 0},
        {func_802621DC, 0x2001, 0, 0x00800380, fn::count, 0},
        {func_802621DC, 0x0011, 0, 0, fn::func_8026217C, 0},
        {func_802621DC, 0x0000, 0, 0, fn::func_8026217C, 0},
        {func_802621DC, 0x0001, 0, 0, fn::func_80253218, 0},
        {func_802621DC, 0x0008, 0, 0, fn::func_80253218, 0},
        {func_80262398, 0x0400, 0x8, 0, fn::count, 0x0C400201},
        {func_80262398, 0x0401, 0, 0, fn::count, 0x00020226},
        {func_80262398, 0x2001, 0, 0, fn::func_80253300, 0},
        {func_80262398, 0x0008, 0, 0, fn::func_80253300, 0},
        {func_80262398, 0x2000, 0, 0x80000588, fn::count, 0},
        {func_80262398, 0x0000, 0, 0, fn::func_8026217C, 0},
        {func_80262398, 0x0000, 0xFFFFFFF7, 0, fn::func_8026217C, 0}, // only bit 0x8 idles
    };
    for (const Case& c : cases) {
        Fake<fn::func_8026217C> stand;
        Fake<fn::func_80253218> leave(returns_one);
        Fake<fn::func_80253300> leave_holding(returns_one);
        Fake<fn::func_80253178> release(returns_one);
        Player h;
        h.input(c.input);
        h.rdram.write_words(body + 0x134, {c.event});
        h.args({player}).sets({reg::v0}).call(c.func);
        EXPECT_EQ(h.changed_to(), c.action) << std::hex << c.input;
        EXPECT_EQ(release.calls().empty() ? 0 : release.calls()[0].a[1], c.release) << std::hex << c.input;
        const auto& log = gvda::testing::call_log();
        // The log spans all the fakes, the harness's own change included, so a size of 1 proves
        // that the step took exactly one way.
        ASSERT_EQ(log.size(), 1u);
        if (c.other != fn::count) {
            EXPECT_EQ(log[0].callee, c.other);
        }
        // Staying in the step returns 0, and every way out returns 1. The two steps share this
        // stand routine but give it their own animation and following action.
        if (c.other == fn::func_8026217C) {
            EXPECT_EQ(h.v0(), 0u);
            EXPECT_EQ(stand.calls()[0].a[1], c.func == func_802621DC ? 16u : 70u);
            EXPECT_EQ(stand.calls()[0].a[2], c.func == func_802621DC ? 0x0C400201u : 0x08000207u);
        } else {
            EXPECT_EQ(h.v0(), 1u);
        }
    }
}

TEST(Group12_109, StandingUpStep) {
    // The answer of the input check is also the step's result; only an answer of 0 lets the
    // standing routine run.
    for (uint32_t changed : {1u, 0u}) {
        Fake<fn::func_80262C34> inputs([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, changed); });
        Fake<fn::func_80262BC4> stand;
        Player h;
        h.args({player}).sets({reg::v0}).call(func_80262DC4);
        EXPECT_EQ(h.v0(), changed);
        EXPECT_EQ(inputs.calls()[0].a[1], 0u);
        ASSERT_EQ(stand.calls().size(), changed ? 0u : 1u);
        if (!changed) {
            EXPECT_EQ(stand.calls()[0].a[1], 75u);
            EXPECT_EQ(stand.calls()[0].a[2], 0x0C400201u);
        }
    }
}
