// Object behaviours at 0x80307010-0x8030A514.
#include "unit16c_support.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using unit16c::Object;
using unit16c::w;
using unit16c::put_s16;
using unit16c::callees;

namespace {

// func_802FA544: moves the f32 at a0 toward a1 by a2; 1 on arrival.
void approach(uint8_t* rdram, velkor_context* ctx) {
    // Stands in for the real helper with working arithmetic, so the tests can check the stored
    // value as well as the arguments.
    const uint32_t at = gpr(ctx, reg::a0);
    const float target = bits_to_f32(gpr(ctx, reg::a1));
    float step = bits_to_f32(gpr(ctx, reg::a2));
    float v = lwc1(rdram, at);
    // The step arrives as a positive size and gets its direction here, so callers need not know
    // which side of the target they are on.
    if (v > target) step = -step;
    v += step;
    // Passing the target counts as arriving, and the value then lands exactly on it. From 5 toward
    // 0 by 10 the sum is -5, so 0 is stored and 1 returned; from 25 the sum is 15, which is stored
    // with 0 returned. A value already at the target also arrives.
    if ((step >= 0 && v >= target) || (step < 0 && v <= target)) {
        swc1(rdram, at, target);
        sub16::returns_v0(ctx, 1);
    } else {
        swc1(rdram, at, v);
        sub16::returns_v0(ctx, 0);
    }
}

// Two words outside the object. The behaviour reaches them through pointers and writes only the
// upper halfword of each.
constexpr uint32_t halves = 0x80250000;

// Sets up one pulsing object with its pause at +0x104, timer at +0x154, value at +0xFC and target
// at +0x100. The harness must stay declared before the object, because members are built in that
// order and the object is built from the harness.
struct Pulse {
    Harness h;
    Object o{h, 2};
    Pulse(uint32_t owner, int16_t mode, int32_t pause, int32_t frames, float value, float target) {
        // The object's address is not known when a case table is written, so 1 stands for "this
        // object".
        h.rdram.write_words(0x80361488, {owner == 1 ? o.at : owner});
        put_s16(h, 0x80361258, mode);
        h.rdram.write_f32(0x80338BAC, 0.25f);
        h.rdram.write_words(halves, {0x11112222, 0x33334444});
        // +0xF4 and +0xF8 hold the addresses of the two driven halfwords, so a test must allow
        // changes at `halves` as well as in the object.
        o.s32(0xF4, static_cast<int32_t>(halves));
        o.s32(0xF8, static_cast<int32_t>(halves + 4));
        o.s32(0x104, pause);
        o.s32(0x154, frames);
        o.f32(0xFC, value);
        o.f32(0x100, target);
    }
};

} // namespace

// The word at 0x80361488 names the object that may play the sound. An object that finds 0 or
// itself there plays and writes its own address; one that finds another address does neither.
// Driving the halfwords needs both this ownership and mode 2, so an owner in mode 0 or 3 plays
// without driving.
TEST(Group16_190, ThePulsingObjectOwnsTheSharedSound) {
    struct Case {
        uint32_t owner;  // 1: this object
        int16_t mode;
        bool plays, drives;
    };
    const Case cases[] = {{0, 2, true, true}, {1, 2, true, true}, {0x80300000, 2, false, false}, {0, 3, true, false}, {1, 0, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.owner << " " << c.mode);
        Pulse p(c.owner, c.mode, 100, 3, -37.5f, 50.0f);
        Fake<fn::func_802CA190> sound;
        Fake<fn::func_802FA544> move{approach};
        p.h.call(func_80307010, {p.o.range(), {0x80361488, 4}, {halves, 8}});
        ASSERT_EQ(sound.calls().size(), c.plays ? 1u : 0u);
        if (c.plays) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x40080001u);
        }
        // A free sound is claimed by the call, while a foreign owner stays in place.
        EXPECT_EQ(p.h.rdram.word(0x80361488), c.plays ? p.o.at : c.owner);
        EXPECT_TRUE(move.calls().empty());  // timer 3: no move yet
        // the halfwords get the integer part of -37.5 when driven
        const uint16_t first = c.drives ? static_cast<uint16_t>(-37) : 0x1111;
        EXPECT_EQ(p.h.rdram.half(halves), first);
        EXPECT_EQ(p.h.rdram.half(halves + 4), c.drives ? static_cast<uint16_t>(-37) : 0x3333);
        // The product is stored whether or not the halfwords were driven, and the halfword is read
        // as signed: -37 gives -9.25, and the untouched 0x1111 gives 1092.25.
        EXPECT_EQ(p.o.f32(0xB8), 0.25f * static_cast<float>(static_cast<int16_t>(first)));
    }
}

TEST(Group16_190, ThePulseMovesTowardItsTargetAfterFiveFrames) {
    // 5 is the last timer value without a move and 6 the first with one.
    for (int32_t frames : {5, 6, 100}) {
        SCOPED_TRACE(frames);
        Pulse p(0, 2, 100, frames, 12.0f, 50.0f);
        Fake<fn::func_802CA190> sound;
        Fake<fn::func_802FA544> move{approach};
        p.h.call(func_80307010, {p.o.range(), {0x80361488, 4}, {halves, 8}});
        ASSERT_EQ(move.calls().size(), frames > 5 ? 1u : 0u);
        if (frames > 5) {
            // The fourth register is compared with itself, so only the first three arguments are
            // really checked.
            EXPECT_EQ(move.calls()[0].a, (std::array<uint32_t, 4>{p.o.at + 0xFC, f32_to_bits(50.0f), f32_to_bits(10.0f), move.calls()[0].a[3]}));
        }
        EXPECT_EQ(p.o.f32(0xFC), frames > 5 ? 22.0f : 12.0f);
        // The halfword already holds the moved value, 22, so the move has to come before the
        // store.
        EXPECT_EQ(p.h.rdram.half(halves), frames > 5 ? 22u : 12u);
    }
}

// A timer of 41 has passed the pause of 40, so the value heads for 0 and not for its target.
// Arriving there starts a new cycle with a fresh pause, a target of 50 with a drawn sign, and a
// timer of 0. From 25 one step of 10 is not enough, so pause and timer keep their values.
TEST(Group16_190, ThePausedPulseFallsToZeroAndPicksANewPause) {
    struct Case {
        float value;
        uint32_t sign;
        bool arrives;
    };
    const Case cases[] = {{5.0f, 0xFFFFFFFF, true}, {-8.0f, 1, true}, {25.0f, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Pulse p(0, 2, 40, 41, c.value, 50.0f);
        Fake<fn::func_802CA190> sound;
        Fake<fn::func_802FA544> move{approach};
        // 0xFF82 has its top bit set within 16 bits, so it tells a sign-extended result, -126,
        // from a zero-extended one, 65410.
        Fake<fn::func_802FA9D8> pause{[](uint8_t*, velkor_context* x) { sub16::returns_v0(x, 0x0000FF82); }};
        Fake<fn::func_80383D1C> sign{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.sign); }};
        p.h.call(func_80307010, {p.o.range(), {0x80361488, 4}, {halves, 8}});
        ASSERT_EQ(move.calls().size(), 1u);
        EXPECT_EQ(move.calls()[0].a[1], f32_to_bits(0.0f));
        EXPECT_EQ(move.calls()[0].a[2], f32_to_bits(10.0f));
        ASSERT_EQ(pause.calls().size(), c.arrives ? 1u : 0u);
        if (c.arrives) {
            EXPECT_EQ(pause.calls()[0].a, (std::array<uint32_t, 4>{10, 20, 7, pause.calls()[0].a[3]}));
            EXPECT_EQ(p.o.s32(0x104), -126);  // the 16-bit result
            EXPECT_EQ(p.o.f32(0x100), c.sign == 1 ? 50.0f : -50.0f);
            EXPECT_EQ(p.o.s32(0x154), 0);
        } else {
            EXPECT_EQ(p.o.s32(0x104), 40);
            EXPECT_EQ(p.o.s32(0x154), 41);
        }
    }
}

TEST(Group16_190, ThePauseIsComparedWithTheTimer) {
    // pause 41, timer 41: not paused, so the move goes to the target
    Pulse p(0, 2, 41, 41, 0.0f, -50.0f);
    Fake<fn::func_802CA190> sound;
    Fake<fn::func_802FA544> move{approach};
    p.h.call(func_80307010, {p.o.range(), {0x80361488, 4}, {halves, 8}});
    ASSERT_EQ(move.calls().size(), 1u);
    // Together with the previous test, where 41 against 40 was past the pause, this fixes the
    // comparison as strictly greater.
    EXPECT_EQ(move.calls()[0].a[1], f32_to_bits(-50.0f));
}

namespace {

// Holds a counter and the parent that works it: count at +0xF4, step at +0xF8, flag at +0xFC,
// latch at +0x100 and variant at +0x144. The parent is reached through +0x68 and counts as pressed
// in state 2.
struct Counter {
    Harness h;
    Object o{h, 2};
    Object parent{h, 3, false};
    Counter(int32_t parent_state, int32_t count, int32_t step, int32_t flag, int32_t latch, int32_t variant) {
        o.s32(0x68, static_cast<int32_t>(parent.at));
        parent.s32(0x14C, parent_state);
        o.s32(0xF4, count);
        o.s32(0xF8, step);
        o.s32(0xFC, flag);
        o.s32(0x100, latch);
        o.s32(0x144, variant);
        // Start counts differ by variant, 100, 111, 122 and 133, so a wrong index shows up in the
        // count.
        for (int16_t v = 0; v < 4; ++v) put_s16(h, 0x80332BDC + 2 * static_cast<uint32_t>(v), static_cast<int16_t>(100 + 11 * v));
        // Each 8-byte entry is an address word followed by a model number in the upper half of the
        // next word. Fifteen entries fill 120 bytes, which ends exactly at 0x80332BDC.
        for (uint32_t i = 0; i < 15; ++i) {  // three variants: the start table follows
            h.rdram.write_words(0x80332B64 + 8 * i, {0x0C000000 + 0x10 * i, (200 + i) << 16});
        }
    }
};

struct CounterFakes {
    Fake<fn::func_802CA190> sound;
    // Keeps the low 16 bits of the address, so the converted result still tells which table entry
    // was used.
    Fake<fn::func_80277F50> seg{[](uint8_t*, velkor_context* x) { sub16::returns_v0(x, 0x80400000 | (gpr(x, reg::a0) & 0xFFFF)); }};
    Fake<fn::func_802A04C0> model;
};

} // namespace

// The latch makes a press act once: the flag flips only when the latch was clear, and a release
// acts only when it was set. Releasing with the flag set loads the start count, and the same call
// already takes one off, so 122 is seen as 121.
TEST(Group16_190, TheCounterIsToggledByItsParent) {
    struct Case {
        int32_t parent_state, count, flag, latch;
        int32_t count_after, flag_after, latch_after;
    };
    // variant 2: start 122
    const Case cases[] = {
        {2, 0, 0, 0, 0, 1, 1},       // pressed: toggle on, latch (the flag then drops again below)
        {2, 5, 1, 0, 4, 0, 1},       // toggle off while counting
        {2, 5, 1, 1, 4, 1, 1},       // still pressed: nothing
        {0, 5, 1, 1, 121, 1, 0},     // released with the flag: the count starts
        {0, 5, 0, 1, 0, 0, 0},       // released without: count 0 (and the step falls)
        {0, 5, 1, 0, 4, 1, 0},       // not latched, not pressed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.parent_state << " " << c.count << " " << c.flag << " " << c.latch);
        Counter k(c.parent_state, c.count, 4, c.flag, c.latch, 2);
        CounterFakes f;
        k.h.call(func_80309530, {k.o.range()});
        EXPECT_EQ(k.o.s32(0xF4), c.count_after);
        EXPECT_EQ(k.o.s32(0xFC), c.flag_after);
        EXPECT_EQ(k.o.s32(0x100), c.latch_after);
    }
}

// While the count runs, it drops by one and the step climbs by one up to 9; reaching 0 clears the
// flag. With the count at 0 the step falls by two and stops at 0. A step of 1 would go below 0 and
// sets the flag again, while a step of 2 lands on 0 and leaves it clear.
TEST(Group16_190, TheCounterCountsAndItsStepFollows) {
    struct Case {
        int32_t count, step, flag;
        uint32_t sound;
        int32_t count_after, step_after, flag_after;
    };
    // The sound depends on the count before it drops: 60 gives one number, and 59, 7 and 1 give
    // the other.
    const Case cases[] = {
        {59, 3, 1, 0x8055F011, 58, 4, 1}, {60, 3, 1, 0x8054F011, 59, 4, 1}, {1, 8, 1, 0x8055F011, 0, 9, 0},
        {7, 9, 1, 0x8055F011, 6, 9, 1},   {0, 5, 0, 0, 0, 3, 0},            {0, 1, 0, 0, 0, 0, 1},
        {0, 2, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << " " << c.step);
        Counter k(0, c.count, c.step, c.flag, 0, 1);
        CounterFakes f;
        k.h.call(func_80309530, {k.o.range()});
        ASSERT_EQ(f.sound.calls().size(), c.sound != 0 ? 1u : 0u);
        if (c.sound != 0) {
            EXPECT_EQ(f.sound.calls()[0].a[0], c.sound);
        }
        EXPECT_EQ(k.o.s32(0xF4), c.count_after);
        EXPECT_EQ(k.o.s32(0xF8), c.step_after);
        EXPECT_EQ(k.o.s32(0xFC), c.flag_after);
        // row of variant 1, entry step / 2
        const uint32_t i = 5 + static_cast<uint32_t>(c.step_after / 2);
        ASSERT_EQ(f.seg.calls().size(), 1u);
        EXPECT_EQ(f.seg.calls()[0].a[0], 0x0C000000 + 0x10 * i);
        EXPECT_EQ(static_cast<uint32_t>(k.o.s32(0x218)), 0x80400000 | (0x10 * i));
        ASSERT_EQ(f.model.calls().size(), 1u);
        EXPECT_EQ(f.model.calls()[0].a[0], 200 + i);
    }
}

namespace {

// Sets up a child with its slide at +0xF4 and speed at +0xB8, the parent it follows, and a spare
// object for the spawn fake to hand out as the launched piece.
struct Slider {
    Harness h;
    Object o{h, 2};
    Object parent{h, 3, false};
    Object piece{h, 4, false};
    Slider(int32_t parent_state, float slide, float speed, int32_t parent_f4) {
        o.s32(0x68, static_cast<int32_t>(parent.at));
        parent.s32(0x14C, parent_state);
        parent.s32(0xD4, 0x1234);
        // Chosen close to the largest signed value, so that adding 0x4000 to it crosses into
        // negative numbers.
        parent.s32(0xC4, 0x7FFFE000);
        parent.s32(0xF4, parent_f4);
        o.f32(0xF4, slide);
        o.f32(0xB8, speed);
        o.f32(0xA0, 1.5f);
        o.f32(0xA4, 2.5f);
        o.f32(0xA8, 3.5f);
        h.rdram.write_f32(0x803389F0, 0.625f);
    }
};

struct SliderFakes {
    Fake<fn::func_802A0568> remove;
    Fake<fn::func_802A31E0> move;
    Fake<fn::func_802FA5D0> speed;
    Fake<fn::func_8029F120> copy;
    uint32_t piece = 0;
    // The result is looked up when the fake is called, so a test can set `piece` after building
    // the fakes. Its default of 0 means that no object was made.
    Fake<fn::func_8029EDCC> spawn{[this](uint8_t*, velkor_context* x) { sub16::returns_v0(x, piece); }};
    Fake<fn::func_8027F9F0> effect;
};

} // namespace

// The slide grows by the speed, 10 + 4 = 14. As that is above 0, the child moves by itself and its
// position is not copied from the parent.
TEST(Group16_190, TheSlidingChildFollowsAndSlides) {
    Slider s(1, 10.0f, 4.0f, 1);
    SliderFakes f;
    s.h.call(func_80309CEC, {s.o.range()});
    EXPECT_EQ(s.o.s32(0xC8), 0x1234);
    // The child's angle is the parent's plus 0x4000, which wraps to 0x80002000. The sum is done
    // unsigned because signed overflow is undefined in C++.
    EXPECT_EQ(static_cast<uint32_t>(s.o.s32(0xC4)), 0x7FFFE000u + 0x4000u);
    // +0xD0 takes the parent's angle without the added quarter turn.
    EXPECT_EQ(s.o.s32(0xD0), 0x7FFFE000);
    EXPECT_EQ(s.o.f32(0xF4), 14.0f);
    EXPECT_EQ(f.move.calls().size(), 1u);
    ASSERT_EQ(f.speed.calls().size(), 1u);
    EXPECT_EQ(f.speed.calls()[0].f12, -5.0f);
    EXPECT_EQ(f.speed.calls()[0].f14, 18.0f);
    EXPECT_EQ(f.copy.calls().size(), 0u);
    EXPECT_EQ(f.remove.calls().size(), 0u);
}

// A slide at or below 0 after the speed is added is set to 0, and the child takes its parent's
// position. With the parent's +0xF4 set, a launch happens only at speed 0 and gives the child
// speed 35, while a speed of -2 is kept. With +0xF4 clear, the speed is forced to 0, even from 3.
TEST(Group16_190, TheSlidingChildLaunchesAPieceAtItsRest) {
    struct Case {
        int32_t parent_state;
        float slide, speed;
        int32_t parent_f4;
        bool made;
        bool launches;
        float speed_after;
    };
    const Case cases[] = {
        {1, -4.0f, 0.0f, 1, true, true, 35.0f},     // the slide reaches 0 at speed 0
        {1, -4.0f, 0.0f, 1, false, true, 35.0f},    // no piece made: no piece fields
        {1, -4.0f, -2.0f, 1, true, false, -2.0f},   // still moving
        {1, -4.0f, 0.0f, 0, true, false, 0.0f},     // parent not set: speed 0
        {1, -4.0f, 3.0f, 0, true, false, 0.0f},
        {2, 0.0f, 0.0f, 1, true, true, 35.0f},      // removed, and still this frame's rest step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.parent_state << " " << c.slide << " " << c.speed << " " << c.parent_f4 << " " << c.made);
        Slider s(c.parent_state, c.slide, c.speed, c.parent_f4);
        SliderFakes f;
        f.piece = c.made ? s.piece.at : 0;
        // The launched piece is written by the behaviour too, so its range has to be allowed.
        s.h.call(func_80309CEC, {s.o.range(), s.piece.range()});
        EXPECT_EQ(f.remove.calls().size(), c.parent_state == 2 ? 1u : 0u);
        EXPECT_EQ(s.o.f32(0xF4), 0.0f);
        EXPECT_EQ(f.move.calls().size(), 0u);
        ASSERT_EQ(f.copy.calls().size(), 1u);
        EXPECT_EQ(f.copy.calls()[0].a[0], s.o.at);
        EXPECT_EQ(f.copy.calls()[0].a[1], s.parent.at);
        EXPECT_EQ(s.o.f32(0xB8), c.speed_after);
        ASSERT_EQ(f.spawn.calls().size(), c.launches ? 1u : 0u);
        // The effect follows the launch decision and not the spawn result, so it also runs when no
        // piece was made.
        ASSERT_EQ(f.effect.calls().size(), c.launches ? 1u : 0u);
        if (c.launches) {
            EXPECT_EQ(f.spawn.calls()[0].a[0], s.o.at);
            EXPECT_EQ(f.spawn.calls()[0].a[1], 84u);
            EXPECT_EQ(f.spawn.calls()[0].a[2], 0x13004BA8u);
            // The position is passed as the raw bits of the child's three floats. The faked copy
            // changes nothing, so they keep the values from the set-up.
            EXPECT_EQ(f.effect.calls()[0].a, (std::array<uint32_t, 4>{2, f32_to_bits(1.5f), f32_to_bits(2.5f), f32_to_bits(3.5f)}));
        }
        // Comparing two truth values checks both directions: the piece has its speed and the 0.625
        // scale after a successful launch, and must not have them otherwise.
        EXPECT_EQ(s.piece.f32(0xB8) == -100.0f, c.launches && c.made);
        EXPECT_EQ(s.piece.f32(0x30) == 0.625f, c.launches && c.made);
    }
}

// func_802A390C runs first in each state, with 220 and 300, and then at most one handler runs.
// State 3 has no handler, so the call list ends after the push.
TEST(Group16_190, ThePusherRunsItsStates) {
    for (int32_t state : {0, 1, 2, 3}) {
        SCOPED_TRACE(state);
        Harness h;
        Object o(h, 2);
        o.s32(0x14C, state);
        Fake<fn::func_802A390C> push;
        Fake<fn::func_80309ED4> s0;
        Fake<fn::func_80309F68> s1;
        Fake<fn::func_8030A0E8> s2;
        h.call(func_8030A11C);
        ASSERT_EQ(push.calls().size(), 1u);
        EXPECT_EQ(push.calls()[0].f12, 220.0f);
        EXPECT_EQ(push.calls()[0].f14, 300.0f);
        const fn::Id ids[] = {fn::func_80309ED4, fn::func_80309F68, fn::func_8030A0E8};
        std::vector<fn::Id> expected{fn::func_802A390C};
        // The guard also keeps state 3 from reading past the three ids.
        if (state < 3) expected.push_back(ids[state]);
        EXPECT_EQ(callees(), expected);
    }
}

namespace {

// Sets up a walker with its animation at +0x178, state at +0x14C, pitch at +0xC4 and speed at
// +0xB8. The targets planted at +0x108 and +0x10C are stale on purpose, because the path step is
// expected to replace them.
struct Walker {
    Harness h;
    Object o{h, 2};
    Walker(int32_t anim, int32_t state, uint32_t low) {
        h.rdram.write_f32(0x80338BFC, 0.75f);
        o.s32(0x178, anim);
        o.s32(0x14C, state);
        // Bits above the low byte are filled so that a test of the whole word against 7 would give
        // a different answer.
        o.s32(0x104, static_cast<int32_t>(0x12345600 | low));
        o.s32(0xC4, 0x100);
        o.s32(0xD0, 0x777);
        o.s32(0x108, 0x900);
        o.s32(0x10C, 0x4321);
        o.f32(0xB8, 3.0f);
    }
};

struct WalkerFakes {
    int32_t frame = 0;
    uint32_t last = 0, path = 0;
    // Answers 1 only for the frame the case has set, so each case picks which frame test succeeds.
    Fake<fn::func_802A0008> at{[this](uint8_t*, velkor_context* x) { sub16::returns_v0(x, gpr_s(x, reg::a0) == frame ? 1 : 0); }};
    Fake<fn::func_8029FFA4> end{[this](uint8_t*, velkor_context* x) { sub16::returns_v0(x, last); }};
    Fake<fn::func_8029F4B4> animation;
    Fake<fn::func_802CA1E0> sound;
    // the path step aims at the next point: target pitch +0x108 = 0xA00, target yaw +0x10C = 0x5432
    Fake<fn::func_802A2C5C> follow{[this](uint8_t* r, velkor_context* x) {
        const uint32_t o = lw(r, 0x80361160);
        sw(r, o + 0x108, 0xA00);
        sw(r, o + 0x10C, 0x5432);
        sub16::returns_v0(x, path);
    }};
    Fake<fn::func_8029E530> approach{[](uint8_t*, velkor_context* x) { sub16::returns_v0(x, 0x132); }};
    Fake<fn::func_8029E5EC> turn;
    Fake<fn::func_802FA900> roll;
    Fake<fn::func_802FA5D0> speed;
    Fake<fn::func_802A31E0> move;
};

} // namespace

// Animation 3 only raises the speed to 40 at frame 30 and never asks for the last frame. Animation
// 2 picks its successor at the last frame: 2 again if the argument equals the state or the low
// byte at +0x104 is below 7, otherwise 3. Independently, frame 6 plays the sound, and a path
// result of -1 stores the argument as the new state.
TEST(Group16_190, TheWalkerFollowsItsPath) {
    struct Case {
        int32_t anim, state;
        uint32_t low;
        int32_t frame;
        uint32_t last, path;
        float speed_after;
        int animation;  // 0 none
        bool sound;
        int32_t state_after;
    };
    // a0 = 4
    const Case cases[] = {
        {3, 1, 0, 30, 1, 0, 40.0f, 0, false, 1},
        {3, 1, 0, 29, 1, 0, 3.0f, 0, false, 1},
        {2, 4, 0x20, 0, 1, 0, 3.0f, 2, false, 4},      // a0 equals the state
        {2, 1, 0x06, 0, 1, 0, 3.0f, 2, false, 1},      // low byte below 7
        {2, 1, 0x07, 0, 1, 0, 3.0f, 3, false, 1},
        {2, 1, 0xF0, 0, 1, 0, 3.0f, 3, false, 1},      // the byte is unsigned
        {2, 1, 0x00, 0, 0, 0, 3.0f, 0, false, 1},      // not at the last frame
        {2, 1, 0x00, 6, 0, 0, 3.0f, 0, true, 1},
        {2, 1, 0x00, 0, 0, 0xFFFFFFFF, 3.0f, 0, false, 4},  // the last point
        {2, 1, 0x00, 0, 0, 1, 3.0f, 0, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.anim << " " << c.state << " " << c.low << " " << c.frame << " " << c.path);
        Walker k(c.anim, c.state, c.low);
        WalkerFakes f;
        f.frame = c.frame;
        f.last = c.last;
        f.path = c.path;
        k.h.args({4}).call(func_8030A390, {k.o.range()});
        EXPECT_EQ(f.end.calls().size(), c.anim == 3 ? 0u : 1u);
        EXPECT_EQ(k.o.f32(0xB8), c.speed_after);
        ASSERT_EQ(f.animation.calls().size(), c.animation != 0 ? 1u : 0u);
        if (c.animation != 0) {
            EXPECT_EQ(f.animation.calls()[0].a[0], static_cast<uint32_t>(c.animation));
        }
        ASSERT_EQ(f.sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(f.sound.calls()[0].a[0], 0x30090081u);
        }
        // The path is followed in each case, so the steering checks below hold whatever the
        // animation does.
        ASSERT_EQ(f.follow.calls().size(), 1u);
        EXPECT_EQ(f.follow.calls()[0].a[0], 0u);
        EXPECT_EQ(k.o.s32(0x14C), c.state_after);
        ASSERT_EQ(f.approach.calls().size(), 1u);
        EXPECT_EQ(f.approach.calls()[0].a[0], 0x100u);
        // 0xA00 is the target the path step has just written, not the stale 0x900, so the pitch
        // must be steered after that step.
        EXPECT_EQ(f.approach.calls()[0].a[1], 0xA00u);
        EXPECT_EQ(f.approach.calls()[0].a[2], 50u);
        EXPECT_EQ(k.o.s32(0xC4), 0x132);
        // The returned pitch goes to both +0xC4 and +0xD0, replacing the 0x777 planted in the
        // second.
        EXPECT_EQ(k.o.s32(0xD0), 0x132);
        ASSERT_EQ(f.turn.calls().size(), 1u);
        EXPECT_EQ(f.turn.calls()[0].a[0], 0x5432u);
        EXPECT_EQ(f.turn.calls()[0].a[1], 120u);
        ASSERT_EQ(f.roll.calls().size(), 1u);
        // The turn and the roll both use the new yaw target, 0x5432. The last register is again
        // compared with itself and so is not checked.
        EXPECT_EQ(f.roll.calls()[0].a, (std::array<uint32_t, 4>{0x5432, 8192, 100, f.roll.calls()[0].a[3]}));
        ASSERT_EQ(f.speed.calls().size(), 1u);
        EXPECT_EQ(f.speed.calls()[0].f12, 10.0f);
        EXPECT_EQ(f.speed.calls()[0].f14, 0.75f);
        EXPECT_EQ(f.move.calls().size(), 1u);
        // The movement comes last, after the calls that steer the angles and the speed, so it
        // works with this frame's values.
        EXPECT_EQ(callees().back(), fn::func_802A31E0);
    }
}
