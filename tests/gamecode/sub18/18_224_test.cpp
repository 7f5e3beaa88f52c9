// State handlers of a five-state behaviour.
#include "object_fixture.h"

#include <string>

using namespace gvda;
using namespace sub18;
using gvda::testing::call_log;
using gvda::testing::Fake;

namespace {

// Follows a five-state behaviour from state 0 to its removal, one handler call at a time, and
// tests two helpers that its handlers use. State 0 makes two companions and waits for P, state 1
// swings until it is level and allowed to go on, states 2 and 4 wait for an exchange to complete,
// and state 3 runs a counted series of phases. The state at +0x14C and the timer at +0x154 link
// the steps, while the mode at +0xF8 decides how states 1 and 3 behave or end.
constexpr uint32_t other_obj = 0x80203000;
constexpr uint32_t child = 0x80210000;

} // namespace

// The result is 1 when P's z minus the home z is below n. The difference keeps its sign: with n =
// -5, a difference of -4 gives 0 and -6 gives 1, which an absolute distance could not do. In the
// third row 399.5 is below 400, so it must not be rounded up first.
TEST(Group18_224, HeightTestComparesWithPsDistanceFromHome) {
    struct Case {
        int32_t n;
        float p_z, home_z;
        uint32_t v0;
    };
    const Case cases[] = {{400, 1000.0f, 700.0f, 1}, {400, 1000.0f, 500.0f, 0}, {400, 1000.0f, 600.5f, 1},
                          {-5, 0.0f, 4.0f, 0},       {-5, 0.0f, 6.0f, 1}};
    for (const Case& c : cases) {
        Harness h;
        plant_objects(h);
        floats(h, peer + 0xA8, {c.p_z});
        floats(h, obj + 0x16C, {c.home_z});
        h.args({static_cast<uint32_t>(c.n)}).sets({reg::v0}).call(func_8030E384);
        EXPECT_EQ(h.v0(), c.v0) << c.n << " " << c.p_z << " " << c.home_z;
    }
}

// The side s is -1 or 1 and mirrors both the x offset, -500 x s, and the turn, -s x 0x4000. From
// 0x10000 the child's angle becomes 0x14000 for -1 and 0xC000 for 1. When the spawn returns 0
// there is no child, and the angle word must stay as it was.
TEST(Group18_224, CompanionIsCreatedBesideOAndTurnedAQuarter) {
    for (const int32_t s : {-1, 1}) {
        for (const uint32_t made : {child, 0u}) {
            Fake<fn::func_8029EFFC> spawn{returns(made)};
            Harness h;
            plant_objects(h);
            word(h, child + 0xD4, 0x10000);
            h.args({static_cast<uint32_t>(s), 88, 0x130052D0}).call(func_8030E3E0, {{child + 0xD4, 4}});
            ASSERT_EQ(spawn.calls().size(), 1u);
            EXPECT_EQ(call_args(spawn.calls()[0], 4), (std::vector<uint32_t>{static_cast<uint32_t>(s), static_cast<uint32_t>(-500 * s), 0, 300}));
            // The last two words are the caller's own second and third arguments, handed on
            // unchanged, and obj is passed as the parent of the new object's values.
            EXPECT_EQ(spawn.calls()[0].stack_words<4>(), (std::array<uint32_t, 4>{bits(1.5f), obj, 88, 0x130052D0}));
            EXPECT_EQ(s32_at(h, child + 0xD4), made ? 0x10000 - s * 0x4000 : 0x10000);
        }
    }
}

// The first call, at timer 0, creates both companions and does nothing else, even with P as near
// as 100. From then on a distance below 500 moves to state 1 with one sound; exactly 500 does not.
TEST(Group18_224, StateZeroMakesTheCompanionsThenWaitsForP) {
    struct Case {
        int32_t timer;
        float distance;
        int32_t state;
        size_t spawns;
    };
    for (const Case c : {Case{0, 100.0f, 0, 2}, Case{1, 499.0f, 1, 0}, Case{1, 500.0f, 0, 0}}) {
        // Returning 0 makes the creation helper skip its turn, so no child has to be planted for
        // this test.
        Fake<fn::func_8029EFFC> spawn{returns(0)};
        Fake<fn::func_802CA1E0> sound;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x154, c.timer);
        floats(h, obj + 0x15C, {c.distance});
        h.call(func_8030E488, {{obj, 0x260}});
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state);
        ASSERT_EQ(spawn.calls().size(), c.spawns);
        if (c.spawns) {
            EXPECT_EQ(spawn.calls()[0].a[0], static_cast<uint32_t>(-1));
            EXPECT_EQ(spawn.calls()[0].stack[2], 88u);
            EXPECT_EQ(spawn.calls()[1].a[0], 1u);
            EXPECT_EQ(spawn.calls()[1].stack[2], 89u);
        }
        EXPECT_EQ(sound.calls().size(), c.state == 1 ? 1u : 0u);
        if (c.state == 1) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x506D0081u);
        }
    }
}

// In mode 2 nothing happens up to timer 5. After that the first call sets the sub-state and starts
// the music once. A swing of 0 that is allowed to go on leads to state 2; otherwise the timer
// picks the target, 300 from 91 to 150 and 0 from 151. Reaching 0 again resets the timer, so the
// cycle repeats. In the row with another mode the timer is held at 0.
TEST(Group18_224, StateOneSwingsOnItsTimerAndMovesOnWhenLevel) {
    struct Case {
        std::string name;
        int32_t mode, timer, sub_state;
        float swing;
        uint32_t allowed, reached;
        int32_t state, timer_after, sub_state_after;
        std::vector<float> targets;
    };
    // The -0.0 row matters because the level test has to be a float comparison, where -0.0 equals
    // 0.0. A test of the raw bits would see a nonzero word and keep swinging.
    const Case cases[] = {
        {"other mode", 1, 100, 0, 0.0f, 1, 0, 1, 0, 0, {}},
        {"first frames", 2, 5, 0, 0.0f, 1, 0, 1, 5, 0, {}},
        {"first call, level, allowed", 2, 6, 0, -0.0f, 1, 0, 2, 6, 1, {}},
        {"level, not allowed, early", 2, 90, 1, 0.0f, 0, 0, 1, 90, 1, {}},
        {"swinging up", 2, 91, 1, 5.0f, 1, 0, 1, 91, 1, {300.0f}},
        {"swinging down", 2, 151, 1, 5.0f, 1, 0, 1, 151, 1, {0.0f}},
        {"at 150 still up", 2, 150, 1, 5.0f, 1, 0, 1, 150, 1, {300.0f}},
        {"back at 0", 2, 151, 1, 5.0f, 1, 1, 1, 0, 1, {0.0f}},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80320E3C> music;
        Fake<fn::func_802575A8> allow{returns(c.allowed)};
        Fake<fn::func_802FA544> approach{returns(c.reached)};
        Harness h;
        plant_objects(h);
        word(h, obj + 0x14C, 1);
        word(h, obj + 0xF8, c.mode);
        word(h, obj + 0x154, c.timer);
        word(h, obj + 0x150, c.sub_state);
        floats(h, obj + 0x110, {c.swing});
        h.call(func_8030E52C, {{obj, 0x260}});
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state) << c.name;
        EXPECT_EQ(s32_at(h, obj + 0x154), c.timer_after) << c.name;
        EXPECT_EQ(s32_at(h, obj + 0x150), c.sub_state_after) << c.name;
        // The music call is tied to the sub-state going from 0 to 1, so rows that start at 1
        // expect none.
        ASSERT_EQ(music.calls().size(), c.sub_state_after != c.sub_state ? 1u : 0u) << c.name;
        if (!music.calls().empty()) {
            EXPECT_EQ(call_args(music.calls()[0], 3), (std::vector<uint32_t>{0, 60, 40}));
        }
        ASSERT_EQ(approach.calls().size(), c.targets.size()) << c.name;
        for (size_t i = 0; i < c.targets.size(); ++i) {
            EXPECT_EQ(call_args(approach.calls()[i], 3), (std::vector<uint32_t>{obj + 0x110, bits(c.targets[i]), bits(10.0f)}));
        }
    }
}

// State 2 moves to 3 as soon as the exchange reports completion. In state 4 the exchange is asked
// at timer 60; if it is not done, the timer is set back to 59, so that counting up by one asks
// again. When it is done the timer stays at 60 and the reward comes on that same call.
TEST(Group18_224, ExchangesMoveOnWhenTheyComplete) {
    for (const uint32_t done : {0u, 1u}) {
        Fake<fn::func_802A4BE4> exchange{returns(done)};
        Harness h;
        plant_objects(h);
        word(h, obj + 0x14C, 2);
        h.call(func_8030E688, {{obj + 0x14C, 4}});
        EXPECT_EQ(call_args(exchange.calls()[0], 4), (std::vector<uint32_t>{2, 0, 162, 117}));
        EXPECT_EQ(s32_at(h, obj + 0x14C), done ? 3 : 2);
    }
    struct Case {
        int32_t timer;
        uint32_t done;
        int32_t timer_after;
        bool reward, ends;
    };
    // The rows at 59 and 120 show the quiet stretches around the two events. The end needs a timer
    // above 120, so 121 is the first value that removes the object.
    for (const Case c : {Case{60, 0, 59, false, false}, Case{60, 1, 60, true, false}, Case{120, 1, 120, false, false},
                         Case{121, 1, 121, false, true}, Case{59, 1, 59, false, false}}) {
        Fake<fn::func_802A4BE4> exchange{returns(c.done)};
        Fake<fn::func_802F2B88> reward;
        Fake<fn::func_80321BAC> event;
        Fake<fn::func_802A0568> remove;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x14C, 4);
        word(h, obj + 0x154, c.timer);
        call_log().clear();
        h.call(func_8030E9E0, {{obj + 0x154, 4}});
        if (c.ends) {
            // The event has to be raised before the object is removed, not after.
            EXPECT_EQ(callee_order(), (std::vector<uint32_t>{callee_id(fn::func_80321BAC), callee_id(fn::func_802A0568)}));
        }
        EXPECT_EQ(s32_at(h, obj + 0x154), c.timer_after) << c.timer;
        EXPECT_EQ(exchange.calls().size(), c.timer == 60 ? 1u : 0u);
        if (c.timer == 60) {
            EXPECT_EQ(call_args(exchange.calls()[0], 4), (std::vector<uint32_t>{2, 0, 162, 118}));
        }
        ASSERT_EQ(reward.calls().size(), c.reward ? 1u : 0u) << c.timer;
        if (c.reward) {
            EXPECT_EQ(reward.calls()[0].f12, 0.0f);
            EXPECT_EQ(reward.calls()[0].f14, -900.0f);
            EXPECT_EQ(reward.calls()[0].a[2], bits(-3700.0f));
        }
        ASSERT_EQ(remove.calls().size(), c.ends ? 1u : 0u);
        if (c.ends) {
            EXPECT_EQ(event.calls()[0].a[0], 1046u);
            EXPECT_EQ(remove.calls()[0].a[0], obj);
        }
    }
}

namespace {

// The height test of this group runs for real: P's z is 3000, so O's home z decides it.
struct Phases {
    uint32_t settled = 1, random = 0;
    Fake<fn::func_802FA544> approach{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, settled); }};
    Fake<fn::func_80383BB0> rng{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, random); }};
    Fake<fn::func_802FA2BC> clamp{returns(0)};
    Harness h;

    // The three 9.0 values mark +0x108, +0x10C and +0x110 as untouched. The object's own z is 100
    // and P's is 3000, far enough apart to show which of them a handler copied.
    Phases() {
        plant_objects(h);
        word(h, obj + 0x14C, 3);
        word(h, obj + 0xF8, 2);
        floats(h, obj + 0x108, {9.0f, 9.0f, 9.0f});
        floats(h, obj + 0xA8, {100.0f});
        floats(h, peer + 0xA8, {3000.0f});
    }
    void run() { h.call(func_8030E6D4, {{obj, 0x260}}); }
    // P less than 400 beyond O's home in z (3000 - 2700), or far beyond it (3000 - 2600 is not below 400).
    void p_high(bool yes) { floats(h, obj + 0x16C, {yes ? 2700.0f : 2600.0f}); }
    int32_t w(uint32_t f) { return s32_at(h, obj + f); }
    float f(uint32_t f) { return h.rdram.f32(obj + f); }
};

} // namespace

// Mode 0 ends the state at once. A nonzero word at +0x1AC or a direction still set makes the
// handler return early: the step count stays at 5 and the approach is not even requested.
TEST(Group18_224, StateThreeEndsWithTheModeAndWaitsWhilePausedOrMoving) {
    struct Case {
        int32_t mode, paused, direction;
        int32_t state;
    };
    for (const Case c : {Case{0, 0, 0, 4}, Case{2, 1, 0, 3}, Case{2, 0, -1, 3}}) {
        Phases p;
        word(p.h, obj + 0xF8, c.mode);
        word(p.h, obj + 0x1AC, c.paused);
        word(p.h, obj + 0x100, c.direction);
        word(p.h, obj + 0xFC, 5);
        p.run();
        EXPECT_EQ(p.w(0x14C), c.state);
        EXPECT_EQ(p.w(0xFC), 5);
        EXPECT_EQ(p.approach.calls().size(), 0u);
    }
}

// A phase moves one toward 0 once the approach has settled. On the way up -1 goes straight to 1,
// since 0 would mean choosing again. With P high a negative phase is held at -3, though the step
// is still taken. Landing on 1 takes no step, so the count stays at 4 and the direction at 0.
TEST(Group18_224, StateThreePhasesCountTowardZeroSkippingZeroOnTheWayUp) {
    struct Case {
        std::string name;
        int32_t phase;
        uint32_t settled, high;
        int32_t phase_after, steps_after, direction_after;
    };
    const Case cases[] = {
        {"not settled", -3, 0, 0, -3, 4, 0},
        {"up", -3, 1, 0, -2, 5, 1},
        {"up, P high", -3, 1, 1, -3, 5, 1},
        {"up past 0", -1, 1, 0, 1, 4, 0},
        {"down", 3, 1, 0, 2, 5, 1},
        {"down to 1", 2, 1, 0, 1, 4, 0},
        {"down to 0, then a new choice", 1, 1, 0, 0, 5, 1},
    };
    for (const Case& c : cases) {
        Phases p;
        p.settled = c.settled;
        p.p_high(c.high != 0);
        word(p.h, obj + 0x104, c.phase);
        word(p.h, obj + 0xFC, 4);
        p.run();
        EXPECT_EQ(p.w(0x104), c.phase_after) << c.name;
        EXPECT_EQ(p.w(0xFC), c.steps_after) << c.name;
        EXPECT_EQ(p.w(0x100), c.direction_after) << c.name;
        EXPECT_EQ(call_args(p.approach.calls()[0], 3), (std::vector<uint32_t>{obj + 0x110, bits(1.0f), bits(0.02f)}));
    }
}

// At phase 0 a high P starts a run at -8 and still counts the step. Otherwise the old step count
// gives the direction, even for +1 and odd for -1, and the count goes up by one. In mode 2 a new
// count divisible by 6 starts a run at phase 8 instead: 11 becomes 12 and qualifies, while in mode
// 1 the same 11 gives an ordinary step.
TEST(Group18_224, StateThreeChoosesADirectionOrANewRun) {
    struct Case {
        std::string name;
        int32_t mode, steps;
        uint32_t high, random;
        int32_t phase_after, steps_after, direction_after;
        float side_after, swing_after;
    };
    // For a new run the draw's lowest bit becomes the step count and picks the side: 4 gives count
    // 0 and side 1.0, 7 gives count 1 and side -1.0. The row at -8 checks that a negative count
    // keeps its parity, with direction 1 and a count of -7.
    const Case cases[] = {
        {"P high", 2, 3, 1, 0, -8, 4, 0, 0.0f, 1.0f},
        {"odd step", 2, 2, 0, 0, 0, 3, 1, 9.0f, 9.0f},
        {"even step", 1, 11, 0, 0, 0, 12, -1, 9.0f, 9.0f},
        {"sixth step, even draw", 2, 11, 0, 4, 8, 0, 0, 1.0f, 0.0f},
        {"sixth step, odd draw", 2, 5, 0, 7, 8, 1, 0, -1.0f, 0.0f},
        {"negative step count", 2, -8, 0, 0, 0, -7, 1, 9.0f, 9.0f},
    };
    for (const Case& c : cases) {
        Phases p;
        p.p_high(c.high != 0);
        p.random = c.random;
        word(p.h, obj + 0xF8, c.mode);
        word(p.h, obj + 0xFC, c.steps);
        p.run();
        EXPECT_EQ(p.w(0x104), c.phase_after) << c.name;
        EXPECT_EQ(p.w(0xFC), c.steps_after) << c.name;
        EXPECT_EQ(p.w(0x100), c.direction_after) << c.name;
        EXPECT_EQ(p.f(0x108), c.side_after) << c.name;
        EXPECT_EQ(p.f(0x110), c.swing_after) << c.name;
        const bool new_run = c.phase_after == 8;
        ASSERT_EQ(p.clamp.calls().size(), new_run ? 1u : 0u) << c.name;
        if (new_run) {
            // The target is P's z of 3000, not the object's own 100. It is still outside 500 to
            // 1700 because the clamp is a fake that changes nothing; its arguments are what prove
            // the limits.
            EXPECT_EQ(p.f(0x10C), 3000.0f);
            EXPECT_EQ(call_args(p.clamp.calls()[0], 3), (std::vector<uint32_t>{obj + 0x10C, bits(500.0f), bits(1700.0f)}));
        }
    }
}

// The exchange fake switches the current object before it reports completion. Both objects start
// in state 2, so the 3 must appear in the new one and the old one must keep its 2.
TEST(Group18_224, HandlersReReadTheCurrentObjectAfterEachCall) {
    Fake<fn::func_802A4BE4> exchange{[](uint8_t* r, velkor_context* ctx) {
        sw(r, current_pointer, other_obj);
        set_gpr(ctx, reg::v0, 1);
    }};
    Harness h;
    plant_objects(h);
    word(h, obj + 0x14C, 2);
    word(h, other_obj + 0x14C, 2);
    h.call(func_8030E688, {{current_pointer, 4}, {other_obj + 0x14C, 4}});
    EXPECT_EQ(s32_at(h, other_obj + 0x14C), 3);
    EXPECT_EQ(s32_at(h, obj + 0x14C), 2);
}
