// State handlers of a many-state creature.
#include "game_test_kit.h"
#include "sub16_support.h"

#include <cstring>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

// Address in emulated memory where each test lays out the creature's record. Kit's w, f, s16,
// word, real and half take byte offsets from here.
constexpr uint32_t object = 0x80300000;

const std::initializer_list<Range> changes = {{object, 0x260}};

// Every case builds a fresh Kit, so nothing written for one case carries over to the next. The
// handlers are called without an object argument, so the constructor stores the object's address
// in the word at 0x80361160 before any call is made.
struct Kit {
    Harness h;
    Kit() { h.rdram.write_words(0x80361160, {object}); }
    void w(uint32_t offset, int32_t v) { h.rdram.write_words(object + offset, {static_cast<uint32_t>(v)}); }
    void f(uint32_t offset, float v) { h.rdram.write_f32(object + offset, v); }
    // The value goes through uint16_t before the shift, so a negative number is split by its bit
    // pattern. The high byte is written first: -3 is 0xFFFD and is stored as FF, FD.
    void s16(uint32_t offset, int16_t v) { h.rdram.write({object + offset}, {static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8), static_cast<uint8_t>(v)}); }
    int32_t word(uint32_t offset) { return static_cast<int32_t>(h.rdram.word(object + offset)); }
    float real(uint32_t offset) { return h.rdram.f32(object + offset); }
    int16_t half(uint32_t offset) { return static_cast<int16_t>(h.rdram.half(object + offset)); }
    // Takes an absolute address, unlike the helpers above, because the doubles it plants lie
    // outside the object.
    void d(uint32_t at, double v) { h.rdram.write_f64(at, v); }
};

} // namespace

TEST(Group16_161, TheTwoAnimationSteps) {
    struct Case {
        velkor_func_t* step;
        uint32_t animation;
        uint32_t at_frame, ended;
        float speed;
        uint32_t v0;
    };
    for (const Case& c : {Case{func_802B4288, 15, 0, 0, -1.0f, 0}, Case{func_802B4288, 15, 1, 0, 3.0f, 0}, Case{func_802B4288, 15, 0, 1, -1.0f, 1},
                          Case{func_802B4300, 13, 0, 0, 3.0f, 0}, Case{func_802B4300, 13, 0, 5, 3.0f, 1}}) {
        Kit k;
        // A speed neither step writes, so finding -1.0 afterwards proves that the field was left
        // alone.
        k.f(0xB8, -1.0f);
        Fake<fn::func_8029F4B4> anim;
        Fake<fn::func_802A0008> frame{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.at_frame); }};
        Fake<fn::func_8029FF04> end{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.ended); }};
        k.h.sets({reg::v0}).call(c.step, changes);
        EXPECT_EQ(anim.calls()[0].a[0], c.animation);
        if (c.step == func_802B4288) {
            EXPECT_EQ(frame.calls()[0].a[0], 21u);
        }
        EXPECT_EQ(k.real(0xB8), c.speed);
        EXPECT_EQ(k.h.v0(), c.v0);
    }
}

// The word at 0x150 picks the step. Steps 0 and 1 add one to it once they answer nonzero. From 2
// upward the third step runs and the sub-state stays put; when that step is done, an outcome of 1
// at 0x88 becomes 0, other outcomes are kept, and func_802B43DC is called.
TEST(Group16_161, TheThreeStepHandler) {
    struct Case {
        int32_t sub, outcome;
        uint32_t done;
        int32_t sub_after, outcome_after;
        bool picks;
    };
    const Case cases[] = {
        {0, 1, 0, 0, 1, false}, {0, 1, 1, 1, 1, false}, {1, 1, 1, 2, 1, false}, {2, 1, 0, 2, 1, false},
        {2, 1, 1, 2, 0, true},  {2, 2, 1, 2, 2, true},  {7, 0, 1, 7, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sub << " " << c.outcome << " " << c.done);
        Kit k;
        k.w(0x150, c.sub);
        k.w(0x154, 0x5A5A5A5A); // a neighbour that an off-by-one field would read
        k.w(0x88, c.outcome);
        // each step answers the case's value only when it is the step of the sub-state, the other value else
        const int step = c.sub >= 2 ? 2 : c.sub;
        auto answer = [&](int which) { return which == step ? c.done : 1u - c.done; };
        Fake<fn::func_802B4288> first{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, answer(0)); }};
        Fake<fn::func_802B4300> second{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, answer(1)); }};
        Fake<fn::func_802B4368> third{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, answer(2)); }};
        // The outcome is sampled inside the fake because order matters: it must already be
        // rewritten when func_802B43DC runs. For the case {2, 1, 1} the fake has to see 0, not 1.
        // The start value -99 matches no case.
        int32_t seen = -99;
        Fake<fn::func_802B43DC> pick{[&](uint8_t* r, velkor_context*) { seen = static_cast<int32_t>(lw(r, object + 0x88)); }};
        k.h.call(func_802B44BC, changes);
        EXPECT_EQ(first.calls().size(), step == 0 ? 1u : 0u);
        EXPECT_EQ(second.calls().size(), step == 1 ? 1u : 0u);
        EXPECT_EQ(third.calls().size(), step == 2 ? 1u : 0u);
        EXPECT_EQ(k.word(0x150), c.sub_after);
        EXPECT_EQ(k.word(0x88), c.outcome_after);
        ASSERT_EQ(pick.calls().size(), c.picks ? 1u : 0u);
        if (c.picks) {
            EXPECT_EQ(seen, c.outcome_after);
        }
    }
}

// A nonzero halfword at 0x110 is cleared and leads to state 3 or 14; zero is set to 1 and the
// state then depends on flag 2 and the distance. State 3 needs a random value below 0.25 and a
// zero word at 0x8032D5F0: 0.2 gives 3, exactly 0.25 gives 14, and 0.0 with that word at 5 also
// gives 14. With flag 2 set, 599.5 gives 15 and 600.0 gives 17. Flags 0xFD hold the low byte's
// other bits and must still give 14.
TEST(Group16_161, TheChoiceAfterAHit) {
    struct Case {
        int16_t hit;
        uint32_t always;
        float r;
        int32_t flags;
        float distance;
        int32_t state;
        int16_t hit_after;
    };
    // the hit chance is 0.25, the near distance 600
    const Case cases[] = {
        {1, 0, 0.2f, 0, 0.0f, 3, 0},      {1, 0, 0.25f, 0, 0.0f, 14, 0},   {1, 5, 0.0f, 0, 0.0f, 14, 0},
        {0, 0, 0.0f, 0, 0.0f, 14, 1},     {0, 0, 0.0f, 2, 599.5f, 15, 1},  {0, 0, 0.0f, 2, 600.0f, 17, 1},
        {0, 0, 0.0f, 0xFD, 10.0f, 14, 1}, {-3, 0, 0.9f, 0, 0.0f, 14, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.hit << " " << c.r << " " << c.flags << " " << c.distance);
        Kit k;
        k.s16(0x110, c.hit);
        k.h.rdram.write_words(0x8032D5F0, {c.always});
        k.d(0x80337AB8, 0.25);
        k.h.rdram.write_f32(0x80337AB0, 600.0f);
        k.w(0xF4, c.flags);
        k.f(0x15C, c.distance);
        Fake<fn::func_80383CB4> random{[&](uint8_t*, velkor_context* x) { set_f32(x, 0, c.r); }};
        k.h.call(func_802B45F4, changes);
        // One draw is expected on each path, even where the result does not depend on it, as with
        // a zero halfword at 0x110.
        EXPECT_EQ(random.calls().size(), 1u);
        EXPECT_EQ(k.word(0x14C), c.state);
        EXPECT_EQ(k.half(0x110), c.hit_after);
    }
}

TEST(Group16_161, TheChoiceByDistance) {
    struct Case {
        int32_t flags;
        float distance, r;
        int32_t state;
    };
    // chances 0.3 and 0.6 (as doubles)
    const Case cases[] = {
        {0, 10.0f, 0.0f, 14},   {2, 999.5f, 0.29f, 9},  {2, 999.5f, 0.3f, 8}, {2, 999.5f, 0.59f, 8}, {2, 999.5f, 0.6f, 15},
        {2, 1000.0f, 0.49f, 13}, {2, 1000.0f, 0.5f, 7}, {2, 1500.0f, 0.99f, 7}, {0xFD, 10.0f, 0.0f, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.flags << " " << c.distance << " " << c.r);
        Kit k;
        // The threshold is widened from the float so that a random value of 0.3f equals it
        // exactly. That case then proves the comparison is strict: 0.3f must give 8, and a "less
        // or equal" test would give 9. The same holds for 0.6f below.
        k.d(0x80337AC8, static_cast<double>(0.3f));
        k.d(0x80337AD0, static_cast<double>(0.6f));
        k.w(0xF4, c.flags);
        k.f(0x15C, c.distance);
        Fake<fn::func_80383CB4> random{[&](uint8_t*, velkor_context* x) { set_f32(x, 0, c.r); }};
        k.h.call(func_802B48D4, changes);
        EXPECT_EQ(random.calls().size(), 1u);
        EXPECT_EQ(k.word(0x14C), c.state);
    }
}

// Sub-state 0 waits for the opacity at 0x17C to reach 0, then takes the yaw from 0x160 and goes to
// 1. Sub-state 1 moves at speed 100 while the countdown at 0xF8 is nonzero. It ends when the
// countdown is found at 0, or early when the angle difference exceeds 0x4000 and the distance
// exceeds 500. Sub-state 2 stands still until the opacity is 255 and then returns to state 0.
TEST(Group16_161, FadingOutMovingUnseenAndFadingIn) {
    struct Case {
        const char* what;
        int32_t sub, timer, opacity, left, yaw;
        uint32_t difference;
        float distance;
        int32_t sub_after, left_after, yaw_after, state_after;
        float speed;
        int16_t target;
        size_t sounds;
    };
    const Case cases[] = {
        {"fading out, first frame", 0, 0, 100, 0, 0x100, 0, 0.0f, 0, 30, 0x100, 9, -1.0f, 0, 1},
        {"faded out", 0, 5, 0, 0, 0x100, 0, 0.0f, 1, 30, 0x2222, 9, -1.0f, 0, 0},
        {"second frame", 0, 1, 100, 0, 0x100, 0, 0.0f, 0, 30, 0x100, 9, -1.0f, 0, 0},
        {"moving", 1, 5, 0, 7, 0x100, 0x1000, 900.0f, 1, 6, 0x100, 9, 100.0f, 0x7777, 0},
        {"done moving", 1, 5, 0, 0, 0x100, 0x1000, 900.0f, 2, -1, 0x2222, 9, -1.0f, 0x7777, 0},
        {"left below 0 still moves", 1, 5, 0, -1, 0x100, 0x1000, 900.0f, 1, -2, 0x100, 9, 100.0f, 0x7777, 0},
        {"off course and far", 1, 5, 0, 7, 0x100, 0x4001, 500.5f, 2, 6, 0x2222, 9, 100.0f, 0x7777, 1},
        {"off course but near", 1, 5, 0, 7, 0x100, 0x4001, 500.0f, 1, 6, 0x100, 9, 100.0f, 0x7777, 0},
        {"a quarter off", 1, 5, 0, 7, 0x100, 0x4000, 900.0f, 1, 6, 0x100, 9, 100.0f, 0x7777, 0},
        {"fading in", 2, 5, 200, 0, 0x100, 0, 0.0f, 2, 0, 0x100, 9, 0.0f, 255, 0},
        {"faded in", 2, 5, 255, 0, 0x100, 0, 0.0f, 2, 0, 0x100, 0, 0.0f, 255, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Kit k;
        k.w(0x14C, 9);
        k.w(0x150, c.sub);
        k.w(0x154, c.timer);
        k.w(0x17C, c.opacity);
        // The countdown is tested before it is lowered: 0 ends the move and leaves -1, whereas -1
        // counts as nonzero, still moves and leaves -2.
        k.w(0xF8, c.left);
        k.w(0xC8, c.yaw);
        k.w(0x160, 0x2222);
        k.f(0x15C, c.distance);
        k.f(0xB8, -1.0f);
        // Marker for a target that stays untouched. Sub-state 0 must replace it with 0 and
        // sub-state 2 with 255, while sub-state 1 must leave it.
        k.s16(0x1AC, 0x7777);
        Fake<fn::func_802A05B4> set9c;
        Fake<fn::func_802A05D4> clear9c;
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802A11A8> difference{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.difference); }};
        k.h.call(func_802B4F00, changes);
        EXPECT_EQ(k.word(0x150), c.sub_after);
        if (c.sub != 2) {
            EXPECT_EQ(k.word(0xF8), c.left_after);
        }
        EXPECT_EQ(k.word(0xC8), c.yaw_after);
        EXPECT_EQ(k.word(0x14C), c.state_after);
        EXPECT_EQ(k.real(0xB8), c.speed);
        EXPECT_EQ(k.half(0x1AC), c.target);
        EXPECT_EQ(sound.calls().size(), c.sounds);
        if (c.sounds) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x90668081u);
        }
        EXPECT_EQ(set9c.calls().size(), c.sub == 0 ? 1u : 0u);
        EXPECT_EQ(clear9c.calls().size(), c.sub == 2 ? 1u : 0u);
        if (c.sub == 1) {
            EXPECT_EQ(difference.calls()[0].a[0], static_cast<uint32_t>(c.left == 0 ? 0x2222 : c.yaw)); // the yaw as the countdown left it
            EXPECT_EQ(difference.calls()[0].a[1], 0x2222u);
        }
    }
}

// The repeat count at 0x108 is set again on each call, not just at the start. A meter of 3 or less
// gives 3 without a draw; above that the cases fit r × 3 truncated, plus 1, so 0.5 gives 2. An
// ended animation adds one to the sub-state, and the state becomes 0 once the sub-state has
// reached the count. In the case {4, 0.0f, 0, 0, 2} the new count is 1, so sub-state 2 leaves
// although the animation has not ended.
TEST(Group16_161, TheRepeatedAttack) {
    struct Case {
        int16_t meter;
        float r;
        uint32_t at5, ended;
        int32_t sub;
        int16_t repeats;
        int32_t sub_after, state_after;
    };
    const Case cases[] = {
        {3, 0.9f, 0, 0, 0, 3, 0, 9},   {4, 0.9f, 0, 0, 0, 3, 0, 9},  {4, 0.5f, 0, 0, 0, 2, 0, 9},
        {4, 0.0f, 0, 1, 0, 1, 1, 0},   {3, 0.0f, 1, 1, 2, 3, 3, 0},  {3, 0.0f, 1, 0, 1, 3, 1, 9},
        {4, 0.0f, 0, 0, 2, 1, 2, 0},   {-1, 0.9f, 0, 0, 0, 3, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.meter << " " << c.r << " " << c.sub);
        Kit k;
        k.w(0x14C, 9);
        k.w(0x150, c.sub);
        // The meter is a signed halfword outside the object: -1 must count as low, not as 65535.
        k.h.rdram.write({0x8033B266}, {static_cast<uint8_t>(static_cast<uint16_t>(c.meter) >> 8), static_cast<uint8_t>(c.meter)});
        Fake<fn::func_80383CB4> random{[&](uint8_t*, velkor_context* x) { set_f32(x, 0, c.r); }};
        Fake<fn::func_8029F4B4> anim;
        Fake<fn::func_802A0008> frame{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.at5); }};
        Fake<fn::func_8029FF04> end{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.ended); }};
        Fake<fn::func_8030CD30> shock;
        k.h.call(func_802B59CC, changes);
        EXPECT_EQ(random.calls().size(), c.meter > 3 ? 1u : 0u);
        EXPECT_EQ(k.half(0x108), c.repeats);
        EXPECT_EQ(anim.calls()[0].a[0], 22u);
        EXPECT_EQ(frame.calls()[0].a[0], 5u);
        ASSERT_EQ(shock.calls().size(), c.at5 ? 1u : 0u);
        if (c.at5) {
            // The first four arguments travel in registers and the other four on the stack, so
            // floats among them are compared by their bit patterns.
            EXPECT_EQ(shock.calls()[0].a, (std::array<uint32_t, 4>{0, 200, 180, f32_to_bits(7.0f)}));
            EXPECT_EQ(shock.calls()[0].stack_words<4>(), (std::array<uint32_t, 4>{144, f32_to_bits(30.0f), f32_to_bits(10.0f), 4096}));
        }
        EXPECT_EQ(k.word(0x150), c.sub_after);
        EXPECT_EQ(k.word(0x14C), c.state_after);
    }
}
