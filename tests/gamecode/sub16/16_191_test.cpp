// Object behaviours at 0x8030B220-0x8030C98C.
#include "unit16c_support.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using unit16c::Object;
using unit16c::w;
using unit16c::callees;

// Runs func_8030B220 against fakes and pins both its call order and its early exits. The shape
// lookup and the end test run in each case. An end result of 1 puts the state word +0x14C at 0,
// while a zero +0x10C or a frame of 74 stops the work with the state still 5.
TEST(Group16_191, TheAnimatedObjectAnswersThePlayer) {
    struct Case {
        uint32_t ended;
        int32_t word;
        int16_t frame;
        uint32_t answer;
        std::vector<fn::Id> calls;  // after the shape and the end test
        int16_t half_after;
        int32_t state_after;
    };
    // Frames 73 and 74 differ in nothing else, so they fix the limit: 73 still asks the player, 74
    // does not. An answer of 2 goes on to func_8030AD04 and moves +0x1B2 from 100 to 560. Answers
    // 1 and 0 go to func_8029FE6C and leave it at 100.
    const std::vector<Case> cases = {
        {1, 1, 10, 2, {}, 100, 0},
        {0, 0, 10, 2, {}, 100, 5},
        {0, 1, 74, 2, {}, 100, 5},
        {0, 1, 73, 2, {fn::func_80257640, fn::func_802A0008, fn::func_80257640, fn::func_8030AD04}, 560, 5},
        {0, 1, 10, 2, {fn::func_80257640, fn::func_802A0008, fn::func_8030AD04}, 560, 5},
        {0, 1, 10, 1, {fn::func_80257640, fn::func_8029FE6C}, 100, 5},
        {0, -1, 10, 0, {fn::func_80257640, fn::func_8029FE6C}, 100, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ended << " " << c.word << " " << c.frame << " " << c.answer);
        Harness h;
        Object o(h, 2);
        o.s32(0x14C, 5);
        o.s32(0x10C, c.word);
        o.s16(0x40, c.frame);
        o.s16(0x1B2, 100);
        Fake<fn::func_80277F50> seg{[](uint8_t*, velkor_context* x) { sub16::returns_v0(x, 0x8060F644); }};
        Fake<fn::func_8029FF04> end{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.ended); }};
        std::vector<uint32_t> asked;
        // Records each question's number, because the call list shows how often func_80257640 ran
        // but not what it was asked. Only question 2 gets the case's answer; the others get 0, so
        // the second question on frame 73 cannot be mistaken for the first.
        Fake<fn::func_80257640> ask{[&](uint8_t*, velkor_context* x) {
            asked.push_back(gpr(x, reg::a0));
            sub16::returns_v0(x, gpr(x, reg::a0) == 2 ? c.answer : 0);
        }};
        Fake<fn::func_802A0008> at{[&](uint8_t*, velkor_context* x) {
            EXPECT_EQ(gpr(x, reg::a0), 73u);
            sub16::returns_v0(x, c.frame == 73 ? 1 : 0);
        }};
        Fake<fn::func_8030AD04> answered;
        Fake<fn::func_8029FE6C> other;
        h.call(func_8030B220, {o.range()});
        ASSERT_EQ(seg.calls().size(), 1u);
        // The call passes the segmented address 0x0600F644, and what it returns, 0x8060F644, is
        // what must end up in +0x218. The two differ so that storing the argument in place of the
        // result would fail.
        EXPECT_EQ(seg.calls()[0].a[0], 0x0600F644u);
        EXPECT_EQ(static_cast<uint32_t>(o.s32(0x218)), 0x8060F644u);
        std::vector<fn::Id> expected = {fn::func_80277F50, fn::func_8029FF04};
        expected.insert(expected.end(), c.calls.begin(), c.calls.end());
        EXPECT_EQ(callees(), expected);
        // On frame 73 func_802A0008 returns 1, which brings a second question, number 0, before
        // func_8030AD04. With the same answer on frame 10 it returns 0 and that question is left
        // out.
        if (c.frame == 73 && c.answer == 2) {
            EXPECT_EQ(asked, (std::vector<uint32_t>{2, 0}));
        }
        EXPECT_EQ(o.s16(0x1B2), c.half_after);
        EXPECT_EQ(o.s32(0x14C), c.state_after);
    }
}

TEST(Group16_191, ThePartnerIsTheNearestWithin300) {
    struct Case {
        uint32_t found;
        float distance;
        bool parent;
    };
    const Case cases[] = {{0x80300000, 299.5f, true}, {0x80300000, 300.0f, false}, {0, 10.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.found << " " << c.distance);
        Harness h;
        Object o(h, 2);
        // Read before the call, so that the outcomes which must leave a word alone are compared
        // with its real starting value and not with an assumed zero.
        const uint32_t parent = o.s32(0x68), f4 = o.s32(0xF4);
        Fake<fn::func_8029F9EC> nearest{[&](uint8_t* r, velkor_context* x) {
            // func_8029F9EC has two results: the object in v0 and the distance through the pointer
            // in a1. The fake has to supply both, since the code under test decides on the pair.
            swc1(r, gpr(x, reg::a1), c.distance);
            sub16::returns_v0(x, c.found);
        }};
        h.call(func_8030B658, {o.range()});
        ASSERT_EQ(nearest.calls().size(), 1u);
        EXPECT_EQ(nearest.calls()[0].a[0], 0x13005024u);
        EXPECT_EQ(static_cast<uint32_t>(o.s32(0x68)), c.parent ? c.found : parent);
        EXPECT_EQ(o.s32(0xF4), c.parent ? static_cast<int32_t>(f4) : 1);
    }
}

namespace {

// Common start for the func_8030BA68 tests. Members are built in declaration order and o takes h,
// so h has to stay first.
struct Hopper {
    Harness h;
    Object o{h, 2};
    Hopper(int32_t frames, int32_t countdown, uint32_t status, uint32_t clock) {
        o.s32(0x154, frames);
        o.s32(0xF4, countdown);
        o.s32(0xEC, static_cast<int32_t>(status));
        o.s32(0x14C, 1);
        // Close to the top of the signed range, so that one spin step of 10000 passes 0x7FFFFFFF
        // and the test also covers the wrap.
        o.s32(0xD4, 0x7FFFFFF0);
        o.s32(0x160, 0x2345);
        o.f32(0xB0, 9.0f);
        o.f32(0xE4, 4.0f);
        h.rdram.write_words(0x8032D5D4, {clock});
    }
};

// Stands in for the functions func_8030BA68 calls, so a test needs one of these alive before it
// makes the call. The pitch fake returns 0xFFFFF000, which is -0x1000 as a signed word, the value
// the leap must store in +0xC4.
struct HopperFakes {
    Fake<fn::func_802A2320> collide;
    Fake<fn::func_802CA1E0> sound;
    Fake<fn::func_802FA4C4> pitch{[](uint8_t*, velkor_context* x) { sub16::returns_v0(x, 0xFFFFF000); }};
    Fake<fn::func_802FA1F8> launch;
    Fake<fn::func_802FB128> defeat;
    Fake<fn::func_802FAC18> spring;
    Fake<fn::func_802FB938> interact;
    Fake<fn::func_802A2348> step;
};

} // namespace

// Covers frame counts below 70 in +0x154, where the two springs run and the countdown stays at 30.
// Values 49 and 50 sit on either side of the change in +0xB0 from 6 to 0; 69 is the last springing
// frame, as the countdown test starts at 70.
TEST(Group16_191, TheHopperSpringsForSeventyFrames) {
    for (int32_t frames : {0, 49, 50, 69}) {
        SCOPED_TRACE(frames);
        Hopper k(frames, 30, 0x203, 0);
        HopperFakes f;
        k.h.call(func_8030BA68, {k.o.range()});
        EXPECT_EQ(k.o.f32(0xB0), frames > 49 ? 0.0f : 6.0f);
        EXPECT_EQ(k.o.f32(0xE4), 0.0f);
        EXPECT_EQ(k.o.s32(0xF4), 30);
        ASSERT_EQ(f.spring.calls().size(), 2u);
        const auto& a = f.spring.calls()[0];
        // The first two arguments are pointers, so under the o32 calling convention the float in
        // fourth place travels in a3 and the later ones on the stack. That is why they are
        // compared as bit patterns and not read from f12 and f14.
        EXPECT_EQ(a.a, (std::array<uint32_t, 4>{k.o.at + 0xD0, k.o.at + 0xF8, w(-4000), f32_to_bits(200.0f)}));
        EXPECT_EQ(a.stack_words<2>(), (std::array<uint32_t, 2>{f32_to_bits(20.0f), f32_to_bits(2.0f)}));
        const auto& b = f.spring.calls()[1];
        EXPECT_EQ(b.a, (std::array<uint32_t, 4>{k.o.at + 0xD8, k.o.at + 0xFC, 0, f32_to_bits(0.0f)}));
        EXPECT_EQ(b.stack_words<2>(), (std::array<uint32_t, 2>{f32_to_bits(20.0f), f32_to_bits(1.0f)}));
        // The status 0x203 has the contact bits set that defeat a landed hopper, so this shows
        // that contact is ignored while it springs.
        EXPECT_EQ(f.defeat.calls().size(), 0u);
        // Order matters here: func_802A2320 refreshes the status flags, so it must come before the
        // code that reads them, and func_802A2348 must close the frame.
        EXPECT_EQ(callees().front(), fn::func_802A2320);
        ASSERT_EQ(f.interact.calls().size(), 1u);
        EXPECT_EQ(f.interact.calls()[0].a[0], 0x80332C10u);
        EXPECT_EQ(f.interact.calls()[0].a[1], 1u);
        ASSERT_EQ(f.step.calls().size(), 1u);
        EXPECT_EQ(f.step.calls()[0].a[0], 78u);
        EXPECT_EQ(callees().back(), fn::func_802A2348);
    }
}

// Starts at frame 70, the first one past the springs, and follows the countdown in +0xF4. Contact
// bits are set throughout, yet no row expects a defeat, not even the one that reaches 0 and leaps.
TEST(Group16_191, TheHopperCountsDownSpinningAndLeaps) {
    struct Case {
        int32_t countdown;
        uint32_t clock;
        uint32_t sound;  // 0 none
        bool spins, leaps;
    };
    // The choices use the countdown after it has dropped by one: 22 becomes 21 and still spins, 21
    // becomes 20 and does not. Clock 0xFFFFFFFC is a multiple of four as well, so it gives the
    // sound.
    const Case cases[] = {
        {30, 8, 0x315C0081, true, false},
        {30, 9, 0, true, false},            // the sound only on every fourth clock value
        {30, 10, 0, true, false},
        {22, 0xFFFFFFFC, 0x315C0081, true, false},
        {21, 0, 0, false, false},          // 20 left: no spin and no sound
        {2, 0, 0, false, false},
        {1, 0, 0x305D0081, false, true},   // reaches 0: the leap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.countdown << " " << c.clock);
        Hopper k(70, c.countdown, 0x203, c.clock);
        HopperFakes f;
        k.h.call(func_8030BA68, {k.o.range()});
        EXPECT_EQ(k.o.s32(0xF4), c.countdown - 1);
        ASSERT_EQ(f.sound.calls().size(), c.sound != 0 ? 1u : 0u);
        if (c.sound != 0) {
            EXPECT_EQ(f.sound.calls()[0].a[0], c.sound);
        }
        // Added as unsigned because the sum leaves the signed range: 0x7FFFFFF0 + 10000 is
        // 0x80002700.
        EXPECT_EQ(static_cast<uint32_t>(k.o.s32(0xD4)), c.spins ? 0x7FFFFFF0u + 10000u : 0x7FFFFFF0u);
        ASSERT_EQ(f.pitch.calls().size(), c.leaps ? 1u : 0u);
        ASSERT_EQ(f.launch.calls().size(), c.leaps ? 1u : 0u);
        if (c.leaps) {
            EXPECT_EQ(f.pitch.calls()[0].f12, 120.0f);
            // The leading float takes up the first argument slot, so the integer after it arrives
            // in a1, not a0.
            EXPECT_EQ(f.pitch.calls()[0].a[1], 0u);
            EXPECT_EQ(k.o.s32(0xC4), -0x1000);
            // The leap takes its yaw from +0x160, which the set-up filled with 0x2345; its pitch
            // is the result of func_802FA4C4.
            EXPECT_EQ(k.o.s32(0xC8), 0x2345);
            EXPECT_EQ(f.launch.calls()[0].f12, 50.0f);
        }
        EXPECT_EQ(f.defeat.calls().size(), 0u);
        EXPECT_EQ(f.spring.calls().size(), 0u);
        EXPECT_EQ(f.interact.calls().size(), 1u);
        EXPECT_EQ(f.step.calls().size(), 1u);
    }
}

// With the frames past 70 and the countdown at 0, one bit of 0x203 is enough for a defeat. The
// value 0xFFFFFDFC has every bit except those three and must not cause one.
TEST(Group16_191, TheLandedHopperIsDefeatedOnContact) {
    struct Case {
        uint32_t status;
        bool defeated;
    };
    const Case cases[] = {{0x1, true}, {0x2, true}, {0x200, true}, {0x4, false}, {0xFC, false}, {0xFFFFFDFC, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // the flags tested are those the refresh writes, not the ones of the frame before
        Hopper k(100, 0, c.defeated ? 0u : 0x203u, 0);
        HopperFakes f;
        // Replaces the plain fake of the same function in f, so it has to be declared after f. It
        // writes the status during the call, when the seeded word already holds the opposite
        // answer.
        Fake<fn::func_802A2320> refresh{[&](uint8_t* r, velkor_context*) { sw(r, k.o.at + 0xEC, c.status); }};
        k.h.call(func_8030BA68, {k.o.range()});
        EXPECT_EQ(f.defeat.calls().size(), c.defeated ? 1u : 0u);
        // A countdown of 0 must stay there. If it went on to -1, the landed state would not last
        // into the next frame.
        EXPECT_EQ(k.o.s32(0xF4), 0);
        EXPECT_EQ(f.sound.calls().size(), 0u);
    }
}

TEST(Group16_191, TheHopperRunsWhileInThePlayersRoom) {
    struct Case {
        int16_t active;
        int32_t state;
        std::vector<fn::Id> calls;
    };
    // Bit 3 of +0x74 is the gate: 0x00F7 has it clear and runs, 0x0008 and 0x0009 have it set and
    // call nothing. State 2 has no handler, but func_802F9E28 still runs.
    const std::vector<Case> cases = {
        {0x0001, 0, {fn::func_8030B6D8, fn::func_802F9E28}},
        {0x0001, 1, {fn::func_8030BA68, fn::func_802F9E28}},
        {0x00F7, 2, {fn::func_802F9E28}},
        {0x0009, 0, {}},
        {0x0008, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.active << " " << c.state);
        Harness h;
        Object o(h, 2);
        o.s16(0x74, c.active);
        o.s32(0x14C, c.state);
        Fake<fn::func_8030B6D8> s0;
        Fake<fn::func_8030BA68> s1;
        Fake<fn::func_802F9E28> offset;
        h.call(func_8030BC90);
        EXPECT_EQ(callees(), c.calls);
        if (!offset.calls().empty()) {
            EXPECT_EQ(offset.calls()[0].f12, 30.0f);
            EXPECT_EQ(offset.calls()[0].f14, 30.0f);
        }
    }
}

// Each state from 0 to 4 must reach its own handler and no other. The values 5, 100 and -1 lie
// outside the table and must call nothing; -1 would slip through a check of the upper bound alone
// if it were signed.
TEST(Group16_191, TheFiveStateDispatch) {
    const fn::Id ids[] = {fn::func_8030C564, fn::func_8030C60C, fn::func_8030C6A4, fn::func_8030C828, fn::func_8030C894};
    for (int32_t state : {0, 1, 2, 3, 4, 5, -1, 100}) {
        SCOPED_TRACE(state);
        Harness h;
        Object o(h, 2);
        o.s32(0x14C, state);
        Fake<fn::func_8030C564> s0;
        Fake<fn::func_8030C60C> s1;
        Fake<fn::func_8030C6A4> s2;
        Fake<fn::func_8030C828> s3;
        Fake<fn::func_8030C894> s4;
        h.call(func_8030C8EC);
        // The range test comes first in the condition, so ids is not indexed with a state outside
        // its five entries.
        EXPECT_EQ(callees(), state >= 0 && state < 5 ? std::vector<fn::Id>{ids[state]} : std::vector<fn::Id>{});
    }
}
