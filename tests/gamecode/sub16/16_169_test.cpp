// Object behaviours: table-driven walkers and a walker with its music.
#include "game_test_kit.h"
#include "sub16_support.h"
#include "unit16c_support.h"

#include <bit>
#include <string>
#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

constexpr uint32_t object = 0x80300000;

// Besides the object, the word at 0x8032DF30 may change: the waiting walker stores the object's
// address there when its variant is not 0.
const std::initializer_list<Range> changes = {{object, 0x260}, {0x8032DF30, 4}};

struct Kit {
    Harness h;
    Kit() { h.rdram.write_words(0x80361160, {object}); }
    void o(uint32_t offset, int32_t v) { h.rdram.write_words(object + offset, {static_cast<uint32_t>(v)}); }
    void f(uint32_t offset, float v) { h.rdram.write_f32(object + offset, v); }
    int32_t word(uint32_t offset) { return static_cast<int32_t>(h.rdram.word(object + offset)); }
    float real(uint32_t offset) { return h.rdram.f32(object + offset); }
};

// The animation rate is passed as a raw word in an integer register, so it is compared by its
// bits.
uint32_t bits(float v) { return std::bit_cast<uint32_t>(v); }

} // namespace

// Both walkers share the sequence of walls, states, physics and fade, but each hands states its
// own table. Only the first sets up a hitbox and changes +0xDC, which starts at -1 here so that an
// untouched field can be told from a written one.
TEST(Group16_169, TheTableDrivenWalkers) {
    for (bool first : {true, false}) {
        SCOPED_TRACE(first);
        Kit k;
        k.f(0xF8, 0.75f);
        k.f(0xDC, -1.0f);
        k.o(0x134, 0x8001);
        std::string order;
        Fake<fn::func_802A34A4> hitbox{[&](uint8_t*, velkor_context*) { order += "hitbox "; }};
        float dc_seen = 0.0f;
        Fake<fn::func_802A2320> walls{[&](uint8_t* r, velkor_context*) {
            order += "walls ";
            // Sampled during the wall check, since the 45 has to be in the object before that call
            // uses it.
            dc_seen = lwc1(r, object + 0xDC);
        }};
        Fake<fn::func_802A3E30> states{[&](uint8_t*, velkor_context*) { order += "states "; }};
        Fake<fn::func_802A2348> physics{[&](uint8_t*, velkor_context*) { order += "physics "; }};
        uint32_t status_seen = 0;
        Fake<fn::func_802C3748> fade{[&](uint8_t* r, velkor_context*) {
            order += "fade ";
            // The status must still be 0x8001 when fade runs and is 0 at the end, so it is cleared
            // after fade and not before.
            status_seen = lw(r, object + 0x134);
        }};
        k.h.call(first ? func_802C4F30 : func_802C51D4, changes);
        EXPECT_EQ(order, std::string(first ? "hitbox " : "") + "walls states physics fade ");
        if (first) {
            EXPECT_EQ(hitbox.calls()[0].a[0], object);
            EXPECT_EQ(hitbox.calls()[0].a[1], 0x80330C74u);
            EXPECT_EQ(dc_seen, 45.0f);
        } else {
            EXPECT_EQ(k.real(0xDC), -1.0f);
        }
        EXPECT_EQ(states.calls()[0].a[0], first ? 0x80330CB0u : 0x80330CC4u);
        EXPECT_EQ(physics.calls()[0].a[0], 78u);
        EXPECT_EQ(status_seen, 0x8001u);
        EXPECT_EQ(k.word(0x134), 0);
    }
}

// The comparison is strict and signed: 1000 keeps the state, 1000.5 sets state 3, and -5000 keeps
// it because the distance is not made absolute. State 7 is merely a start value that differs from
// 3.
TEST(Group16_169, TheFarPlayerTest) {
    for (float d : {1000.0f, 1000.5f, -5000.0f}) {
        Kit k;
        k.o(0x14C, 7);
        k.f(0x15C, d);
        k.h.call(func_802C6278, changes);
        EXPECT_EQ(k.word(0x14C), d > 1000.0f ? 3 : 7) << d;
    }
}

// Below speed 5 the step sounds on exactly frame 0 or 23. From 5 up, each becomes a window of 3
// frames, 0 to 2 and 23 to 25, so a fast animation that skips frames can still hit it. Speed -8
// counts as slow because the sign is kept.
TEST(Group16_169, TheFootstepSound) {
    struct Case {
        float speed;
        int16_t frame;
        size_t sounds;
    };
    const Case cases[] = {
        {4.9f, 0, 1}, {4.9f, 1, 0}, {4.9f, 23, 1}, {4.9f, 24, 0}, {5.0f, 1, 1}, {5.0f, 2, 1},
        {5.0f, 3, 0}, {5.0f, 22, 0}, {5.0f, 25, 1}, {5.0f, 26, 0}, {-8.0f, 0, 1}, {9.0f, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.speed << " " << c.frame);
        Kit k;
        k.f(0xB8, c.speed);
        std::vector<std::array<uint32_t, 2>> tests;
        Fake<fn::func_802A0008> exact{[&](uint8_t*, velkor_context* x) {
            const uint32_t a0 = gpr(x, reg::a0);
            // The exact test has no length argument, so 0 is recorded in its place. That keeps it
            // distinct from the windows, which record 3.
            tests.push_back({a0, 0});
            sub16::returns_v0(x, static_cast<int32_t>(a0) == c.frame ? 1 : 0);
        }};
        Fake<fn::func_802A0050> window{[&](uint8_t*, velkor_context* x) {
            const int32_t a0 = static_cast<int32_t>(gpr(x, reg::a0));
            const int32_t a1 = static_cast<int32_t>(gpr(x, reg::a1));
            tests.push_back({static_cast<uint32_t>(a0), static_cast<uint32_t>(a1)});
            sub16::returns_v0(x, a0 <= c.frame && c.frame < a0 + a1 ? 1 : 0);
        }};
        Fake<fn::func_802CA1E0> sound;
        k.h.call(func_802C6CA0, changes);
        const bool slow = c.speed < 5.0f;
        // Both frames are asked about in every row, even when the first answer is already yes, so
        // the second query must not be skipped.
        EXPECT_EQ(tests, (std::vector<std::array<uint32_t, 2>>{{0, slow ? 0u : 3u}, {23, slow ? 0u : 3u}}));
        EXPECT_EQ(exact.calls().size(), slow ? 2u : 0u);
        ASSERT_EQ(sound.calls().size(), c.sounds);
        if (c.sounds) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x50155081u);
        }
    }
}

// Variant 0 only waits for the distance to fall below 500 and then enters state 1. Other variants,
// including -2, begin a talk instead: with sub state 0 a distance below 600 starts the music and
// sets sub state 1, and later calls wait for a nonzero answer before entering state 2. At 600 or
// more the walker goes home a second time and +0x184 becomes 3.
TEST(Group16_169, TheWaitingWalker) {
    struct Case {
        int32_t variant, sub;
        float distance;
        uint32_t answer;
        int32_t state_after, sub_after, mark_after;
        size_t homes, music;
    };
    // state 5, +0x184 = 8
    const Case cases[] = {
        {0, 0, 499.5f, 1, 1, 0, 8, 1, 0},   {0, 0, 500.0f, 1, 5, 0, 8, 1, 0},
        {1, 0, 599.5f, 0, 5, 1, 8, 1, 1},   {1, 0, 600.0f, 0, 5, 0, 3, 2, 0},
        {1, 1, 100.0f, 0, 5, 1, 8, 1, 0},   {1, 1, 100.0f, 9, 2, 1, 8, 1, 0},
        {-2, 3, 9999.0f, 1, 2, 3, 8, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.variant << " " << c.sub << " " << c.distance);
        Kit k;
        k.o(0x144, c.variant);
        k.o(0x150, c.sub);
        k.o(0x14C, 5);
        k.o(0x184, 8);
        k.f(0x15C, c.distance);
        // A marker value, so that variant 0 can be shown to leave this word alone.
        k.h.rdram.write_words(0x8032DF30, {0x12345678});
        std::string order;
        Fake<fn::func_8029F514> anim{[&](uint8_t*, velkor_context*) { order += "anim "; }};
        Fake<fn::func_802A184C> home{[&](uint8_t*, velkor_context*) { order += "home "; }};
        Fake<fn::func_8029F430> scale{[&](uint8_t*, velkor_context*) { order += "scale "; }};
        Fake<fn::func_802A4BE4> talk{[&](uint8_t*, velkor_context* x) {
            order += "talk ";
            sub16::returns_v0(x, c.answer);
        }};
        Fake<fn::func_80320E3C> music{[&](uint8_t*, velkor_context*) { order += "music "; }};
        Fake<fn::func_802C6CA0> steps{[&](uint8_t*, velkor_context*) { order += "steps"; }};
        k.h.call(func_802C6D6C, changes);
        EXPECT_EQ(anim.calls()[0].a[0], 0u);
        EXPECT_EQ(anim.calls()[0].a[1], bits(1.0f));
        EXPECT_EQ(order.substr(0, 10), "anim home ");
        // The steps entry has no trailing space, so exactly five characters match it as the last
        // call.
        EXPECT_EQ(order.substr(order.size() - 5), "steps");
        EXPECT_EQ(k.word(0x14C), c.state_after);
        EXPECT_EQ(k.word(0x150), c.sub_after);
        EXPECT_EQ(k.word(0x184), c.mark_after);
        EXPECT_EQ(home.calls().size(), c.homes);
        ASSERT_EQ(music.calls().size(), c.music);
        if (c.music) {
            EXPECT_EQ(music.calls()[0].a[0], 0u);
            EXPECT_EQ(music.calls()[0].a[1], 60u);
            EXPECT_EQ(music.calls()[0].a[2], 40u);
        }
        const bool talker = c.variant != 0;
        EXPECT_EQ(k.h.rdram.word(0x8032DF30), talker ? object : 0x12345678u);
        ASSERT_EQ(scale.calls().size(), talker ? 1u : 0u);
        if (talker) {
            EXPECT_EQ(scale.calls()[0].f12, 2.0f);
        }
        // Uses the sub state from before the call. A walker that moves from 0 to 1 does not ask
        // for an answer until its next call.
        ASSERT_EQ(talk.calls().size(), talker && c.sub != 0 ? 1u : 0u);
        if (!talk.calls().empty()) {
            EXPECT_EQ(talk.calls()[0].a, (std::array<uint32_t, 4>{2, 1, 162, 114}));
        }
    }
}

// Sprinting at speed 9 needs t above 30, a yaw gap below 8192, an eighth of a turn, and a distance
// below 800; otherwise the speed is 3. A sprinting walker closer than 300 enters state 3, but at t
// 30 a distance of 100 leaves it in state 1.
TEST(Group16_169, TheRunningWalker) {
    struct Case {
        int32_t t;
        uint32_t gap;
        float distance;
        uint32_t high;
        float speed_after;
        int32_t state_after;
        size_t fast_animations, removals;
    };
    // sprint distance 800, state 1
    const Case cases[] = {
        {30, 0, 100.0f, 0, 3.0f, 1, 0, 0},      {31, 8191, 799.5f, 0, 9.0f, 1, 1, 0},
        {31, 8191, 800.0f, 0, 3.0f, 1, 0, 0},   {31, 8192, 100.0f, 0, 3.0f, 1, 0, 0},
        {31, 100, 299.5f, 0, 9.0f, 3, 1, 0},    {31, 100, 300.0f, 0, 9.0f, 1, 1, 0},
        {50, 100, 900.0f, 1, 3.0f, 0, 0, 1},    {31, 100, 299.0f, 1, 9.0f, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.t << " " << c.gap << " " << c.distance << " " << c.high);
        Kit k;
        k.o(0x154, c.t);
        k.o(0x14C, 1);
        k.o(0x160, 0x4321);
        k.o(0xC8, -0x100);
        k.f(0x15C, c.distance);
        // Differs from both 3 and 9, so the result shows that the speed was written in either
        // case.
        k.f(0xB8, 0.5f);
        k.h.rdram.write_f32(0x80337DCC, 800.0f);
        Fake<fn::func_8029F514> anim;
        // the turn moves the yaw from -0x100 by 512 toward 0x4321: the gap is measured from 0x100
        Fake<fn::func_8029E5EC> turn{unit16c::turn_toward};
        Fake<fn::func_802A11A8> gap{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.gap); }};
        Fake<fn::func_802C6CA0> steps;
        Fake<fn::func_802A7384> above{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.high); }};
        Fake<fn::func_80321BAC> unqueue;
        k.h.call(func_802C710C, changes);
        ASSERT_EQ(anim.calls().size(), 1u + c.fast_animations);
        EXPECT_EQ(anim.calls()[0].a[1], bits(1.0f));
        if (c.fast_animations) {
            EXPECT_EQ(anim.calls()[1].a[0], 0u);
            EXPECT_EQ(anim.calls()[1].a[1], bits(3.0f));
        }
        ASSERT_EQ(turn.calls().size(), 1u);
        EXPECT_EQ(turn.calls()[0].a[0], 0x4321u);
        EXPECT_EQ(turn.calls()[0].a[1], 512u);
        ASSERT_EQ(gap.calls().size(), c.t > 30 ? 1u : 0u);
        if (c.t > 30) {
            EXPECT_EQ(gap.calls()[0].a[0], 0x4321u);
            // The yaw is read after the turn: -0x100 plus the step of 512 is 0x100. Measuring
            // before the turn would pass the old yaw.
            EXPECT_EQ(gap.calls()[0].a[1], 0x100u);
        }
        EXPECT_EQ(steps.calls().size(), 1u);
        ASSERT_EQ(above.calls().size(), 1u);
        EXPECT_EQ(above.calls()[0].f12, 1000.0f);
        EXPECT_EQ(k.real(0xB8), c.speed_after);
        // The height test comes last and wins. At distance 299 the sprint alone would give state
        // 3, but with the test answering 1 the state is 0 and the music is taken off the queue.
        EXPECT_EQ(k.word(0x14C), c.state_after);
        ASSERT_EQ(unqueue.calls().size(), c.removals);
        if (c.removals) {
            EXPECT_EQ(unqueue.calls()[0].a[0], 1046u);
        }
    }
}

// The stop is sent on frame 60 alone. Frame 61 must not repeat it, so the comparison is for
// equality and not for having reached 60.
TEST(Group16_169, TheMusicStopOnFrameSixty) {
    for (int32_t t : {59, 60, 61}) {
        Kit k;
        k.o(0x154, t);
        Fake<fn::func_80321BAC> unqueue;
        k.h.call(func_802C7998, changes);
        ASSERT_EQ(unqueue.calls().size(), t == 60 ? 1u : 0u) << t;
        if (t == 60) {
            EXPECT_EQ(unqueue.calls()[0].a[0], 1046u);
        }
    }
}
