// Object that grows, waits for P and swoops: states 0 and 1.
#include "state_fakes.h"

#include <string>

using namespace gvda;
using namespace sub18;
using gvda::testing::call_log;
using gvda::testing::Fake;

namespace {

// Becomes the current object part way through a call in the last test of this group, so a write
// that still goes to the old object shows up.
constexpr uint32_t other_obj = 0x80203000;
// The handlers read their tuning floats from memory, so the tests plant them before a call: a
// range of 1000 here and a weave factor of 100 at the next address.
constexpr uint32_t wake_at = 0x80338A54;
constexpr uint32_t weave_at = 0x80338A58;
constexpr uint32_t counter = 0x8032D5D4;


} // namespace

// The turn comes after the growth and range checks. An object that is still growing, or has P at
// 1000.0, makes no turn call, while one that fails just the facing check has already made one.
TEST(Group18_204, StateZeroTakesOffOnceGrownWithPInRangeAndFaced) {
    struct Case {
        std::string name;
        uint32_t grown;
        float distance; // the range is 1000
        uint32_t facing;
        bool takes_off;
        size_t turns;
    };
    // Each case but the first fails one condition. 999.9 against 1000.0 pins the comparison as
    // strict: P exactly at the range does not count as in range.
    const Case cases[] = {
        {"all", 1, 999.9f, 1, true, 1},          {"still growing", 0, 10.0f, 1, false, 0},
        {"at the range", 1, 1000.0f, 1, false, 0}, {"not facing", 1, 10.0f, 0, false, 1},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8029F4B4> select;
        Fake<fn::func_802FA544> grow{returns(c.grown)};
        Fake<fn::func_8029E5EC> turn{returns(c.facing)};
        Fake<fn::func_802CA1E0> sound;
        Harness h;
        plant_objects(h);
        h.rdram.write_f32(wake_at, 1000.0f);
        floats(h, obj + 0x15C, {c.distance});
        // This value is wider than 16 bits, so the check on the turn's arguments also shows that
        // the word is passed on uncut.
        word(h, obj + 0x160, 0x12345);
        // Differs from the 0x8000 expected at the end, which the handler must write whether or not
        // the object takes off.
        word(h, obj + 0xD8, 0x7777);
        floats(h, obj + 0xB0, {3.0f});
        h.call(func_802FE450, {{obj + 0xB0, 4}, {obj + 0xD8, 4}, {obj + 0x14C, 4}});
        EXPECT_EQ(select.calls()[0].a[0], 1u);
        EXPECT_EQ(call_args(grow.calls()[0], 3), (std::vector<uint32_t>{obj + 0x2C, bits(1.0f), bits(0.05f)}));
        ASSERT_EQ(turn.calls().size(), c.turns) << c.name;
        if (c.turns) {
            EXPECT_EQ(call_args(turn.calls()[0], 2), (std::vector<uint32_t>{0x12345, 800}));
        }
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.takes_off ? 1 : 0) << c.name;
        // The planted 3.0 must survive when there is no take-off, so the vertical speed may not be
        // written before the last condition has passed.
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), c.takes_off ? -12.0f : 3.0f) << c.name;
        ASSERT_EQ(sound.calls().size(), c.takes_off ? 1u : 0u);
        if (c.takes_off) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x90490081u);
        }
        EXPECT_EQ(h.rdram.word(obj + 0xD8), 0x8000u) << c.name;
    }
}

namespace {

// Runs the flight handler with its callees replaced. The lambdas capture this and read the fields
// when they are called, so a test can set a field any time before run(). For the same reason a
// Flight must not be copied: the copied lambdas would still read the first one's fields.
struct Flight {
    uint32_t ended = 0, rolled = 0, far = 0, level = 0, pitch = 0, reflected = 0xFFFFA000, switch_to = 0;
    Fake<fn::func_8029F514> animate;
    Fake<fn::func_8029FF04> at_end{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, ended); }};
    Fake<fn::func_802CA1E0> sound;
    Fake<fn::func_802FA7BC> roll{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, rolled); }};
    // Can replace the current object before it returns, which makes a pointer that the handler
    // kept from before this call stale.
    Fake<fn::func_802A3F48> away{[this](uint8_t* r, velkor_context* ctx) {
        if (switch_to != 0) {
            sw(r, current_pointer, switch_to);
        }
        set_gpr(ctx, reg::v0, far);
    }};
    Fake<fn::func_802A184C> home;
    Fake<fn::func_802FA618> vertical{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, level); }};
    Fake<fn::func_802A3268> reflect{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, reflected); }};
    Fake<fn::func_802F9770> motion_pitch{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, pitch); }};
    Fake<fn::func_802FA660> turn_pitch{returns(0)};
    Fake<fn::func_8029E5EC> turn{turn_yaw};
    // func_802FA900's contract: the roll +0xD8 toward (yaw - a0) clamped to [-a1, a1], by at most a2.
    Fake<fn::func_802FA900> bank{[](uint8_t* r, velkor_context* ctx) {
        const uint32_t o = current_of(r);
        const int32_t limit = gpr_s(ctx, reg::a1);
        // The cast to 16 bits wraps the difference, so the roll target is the short way round.
        // With yaw 1200 and a0 0x1111 it is 1200 - 4369 = -3169, inside a limit of 0x3000.
        int32_t d = static_cast<int16_t>(lw(r, o + 0xC8) - gpr(ctx, reg::a0));
        d = d < -limit ? -limit : (d > limit ? limit : d);
        sw(r, o + 0xD8, static_cast<uint32_t>(turned(static_cast<int16_t>(lw(r, o + 0xD8)), d, gpr_s(ctx, reg::a2))));
    }};
    Harness h;

    Flight() {
        plant_objects(h);
        // Consecutive floats from +0xB0: -4.0 is the vertical speed, and 6.0 lands at +0xB8. That
        // one must not be zero, or the handler waits for the roll instead of flying.
        floats(h, obj + 0xB0, {-4.0f, 0.0f, 6.0f});
        // With these heights P is 400 lower, beyond the 200 that separates diving from levelling
        // out.
        floats(h, obj + 0xA4, {500.0f});
        floats(h, peer + 0xA4, {100.0f});
        word(h, obj + 0x160, 0x2222);
        word(h, obj + 0xFC, 0x1111);
        h.rdram.write_f32(weave_at, 100.0f);
    }
    void run() { h.call(func_802FE520, {{obj, 0x260}}); }
};

} // namespace

TEST(Group18_204, FlightPlaysItsFlapAndWaitsForTheRollBeforeFlying) {
    // Both zeros compare equal as floats but differ in their bits, so a handler that tested the
    // raw word for zero would miss the second.
    for (const float stopped : {0.0f, -0.0f}) {
        for (const uint32_t rolled : {0u, 1u}) {
            Flight f;
            f.ended = 1;
            f.rolled = rolled;
            floats(f.h, obj + 0xB8, {stopped});
            call_log().clear();
            f.run();
            EXPECT_EQ(call_args(f.animate.calls()[0], 2), (std::vector<uint32_t>{0, bits(2.0f)}));
            EXPECT_EQ(f.sound.calls()[0].a[0], 0x50310081u);
            EXPECT_EQ(call_args(f.roll.calls()[0], 2), (std::vector<uint32_t>{0, 2500}));
            EXPECT_EQ(f.h.rdram.f32(obj + 0xB8), rolled ? 10.0f : stopped);
            EXPECT_EQ(f.h.rdram.f32(obj + 0xB0), rolled ? -10.0f : -4.0f);
            // The roll is the last call even when it has just arrived. That run sets the two
            // speeds and returns, and the flight proper starts with the next one.
            EXPECT_EQ(callee_order().back(), callee_id(fn::func_802FA7BC));
        }
    }
    // With the animation not ended there is no sound, which ties the sound to the end of the flap
    // and not to each run.
    Flight f;
    f.run();
    EXPECT_EQ(f.sound.calls().size(), 0u);
}

// Going home undoes what the flight changed. The scale at +0x2C returns to 0 because state 0 grows
// it toward 1.0 again before the next take-off.
TEST(Group18_204, FlightEndsAtHomeWhenPIsFarFromBoth) {
    Flight f;
    f.far = 1;
    // These values are all nonzero, so the zeros expected below can come from nothing but the
    // handler.
    word(f.h, obj + 0x14C, 1);
    floats(f.h, obj + 0x2C, {1.0f});
    word(f.h, obj + 0xD8, 0x1234);
    call_log().clear();
    f.run();
    EXPECT_EQ(s32_at(f.h, obj + 0x14C), 0);
    EXPECT_EQ(f.home.calls().size(), 1u);
    EXPECT_EQ(f.h.rdram.f32(obj + 0xB0), 0.0f);
    EXPECT_EQ(f.h.rdram.f32(obj + 0xB8), 0.0f);
    EXPECT_EQ(f.h.rdram.f32(obj + 0x2C), 0.0f);
    EXPECT_EQ(f.h.rdram.word(obj + 0xD8), 0u);
    EXPECT_EQ(callee_order().back(), callee_id(fn::func_802A184C));
}

TEST(Group18_204, FlightDivesTowardPsHeightAndTurnsAwayFromObstacles) {
    struct Case {
        std::string name;
        int32_t wait;
        float vel_y, p_height; // O's height is 500
        uint32_t status, level;
        int32_t wait_after, yaw_target;
        float speed_after;
        std::vector<float> vertical; // targets given to the vertical approach
    };
    // While the wait at +0xF4 runs, neither the height nor the status word matters. After it, a
    // nonzero vertical speed leads to the vertical approach: 500 - 300.5 = 199.5 is under 200 and
    // aims at 0.0, while 500 - 300.0 = 200 aims at -10.0. Speed rises to 12.0 when the approach to
    // 0.0 reports arrival, not when the one to -10.0 does. At vertical speed 0 only status bit
    // 0x200 matters: it takes the reflected yaw and starts a wait of 30.
    const Case cases[] = {
        {"waiting", 3, -4.0f, 400.0f, 0x200, 1, 2, 0x1111, 6.0f, {}},
        {"P higher, levelled", 0, -4.0f, 300.5f, 0, 1, 0, 0x2222, 12.0f, {0.0f}},
        {"P higher, levelling", 0, -4.0f, 300.5f, 0, 0, 0, 0x2222, 6.0f, {0.0f}},
        {"P just 200 lower", 0, -4.0f, 300.0f, 0, 1, 0, 0x2222, 6.0f, {-10.0f}},
        {"level, obstacle", 0, 0.0f, 400.0f, 0x200, 1, 30, static_cast<int32_t>(0xFFFFA000), 6.0f, {}},
        {"level, no obstacle", 0, 0.0f, 400.0f, 0x400, 1, 0, 0x1111, 6.0f, {}},
    };
    for (const Case& c : cases) {
        Flight f;
        f.level = c.level;
        word(f.h, obj + 0xF4, c.wait);
        floats(f.h, obj + 0xB0, {c.vel_y});
        floats(f.h, peer + 0xA4, {c.p_height});
        word(f.h, obj + 0xEC, static_cast<int32_t>(c.status));
        f.run();
        EXPECT_EQ(s32_at(f.h, obj + 0xF4), c.wait_after) << c.name;
        EXPECT_EQ(s32_at(f.h, obj + 0xFC), c.yaw_target) << c.name;
        EXPECT_EQ(f.h.rdram.f32(obj + 0xB8), c.speed_after) << c.name;
        // The sizes must match before the loop, which indexes both lists with one counter.
        ASSERT_EQ(f.vertical.calls().size(), c.vertical.size()) << c.name;
        for (size_t i = 0; i < c.vertical.size(); ++i) {
            EXPECT_EQ(f.vertical.calls()[i].f12, c.vertical[i]) << c.name;
            EXPECT_EQ(f.vertical.calls()[i].f14, 0.5f) << c.name;
        }
        // The rest of the flight runs in every case.
        EXPECT_EQ(f.turn.calls().size(), 1u) << c.name;
        EXPECT_EQ(f.bank.calls().size(), 1u) << c.name;
    }
}

TEST(Group18_204, FlightPitchWeaveAndRollFollowTheMotionAndTheCounter) {
    struct Case {
        uint32_t motion_pitch;
        float speed;
        int32_t pitch_target;
    };
    // A nonzero motion pitch is used as it is. When it is 0 the speed supplies the target: 500 x
    // 1.0013 = 500.65 becomes 500, and -500.65 becomes -500, so the fraction is cut toward zero,
    // not rounded down to -501.
    for (const Case c : {Case{0x0F00, 6.0f, 0x0F00}, Case{0, 1.0013f, 500}, Case{0, -1.0013f, -500}}) {
        Flight f;
        f.pitch = c.motion_pitch;
        floats(f.h, obj + 0xB8, {c.speed});
        // A running wait keeps the yaw target at 0x1111, so the numbers below depend on the weave
        // and the bank alone.
        word(f.h, obj + 0xF4, 1);
        // counter 0x10010: counter x 4000 is 0xFA00 and counter x 20000 0xE200 on their low 16 bits
        // (another factor would reach another table entry).
        word(f.h, counter, 0x10010);
        // The last value is the one that counts: -0.25 x the planted 100.0 gives the -25 in the
        // turn's target below.
        sine_at(f.h, 0xFA00, 0.0f, -0.25f);
        sine_at(f.h, 0xE200, 0.0f, 0.3333f);
        word(f.h, obj + 0xD8, 0x100);
        word(f.h, obj + 0xC8, 0);
        f.run();
        EXPECT_EQ(s32_at(f.h, obj + 0xF8), c.pitch_target);
        ASSERT_EQ(f.turn_pitch.calls().size(), 1u);
        EXPECT_EQ(call_args(f.turn_pitch.calls()[0], 2), (std::vector<uint32_t>{static_cast<uint32_t>(c.pitch_target), 140}));
        ASSERT_EQ(f.turn.calls().size(), 1u);
        EXPECT_EQ(call_args(f.turn.calls()[0], 2), (std::vector<uint32_t>{0x1111 - 25, 1200}));
        ASSERT_EQ(f.bank.calls().size(), 1u);
        // The bank gets the plain yaw target without the -25, so the weave moves the yaw but does
        // not shift the reference for the roll.
        EXPECT_EQ(call_args(f.bank.calls()[0], 3), (std::vector<uint32_t>{0x1111, 0x3000, 500}));
        // The yaw turns to 1200; the roll turns from 0x100 toward 1200 - 0x1111 by 500, then the
        // counter's term is added to the roll that the bank left.
        EXPECT_EQ(s32_at(f.h, obj + 0xC8), 1200);
        // 0.3333 x 1000 is cut to 333. The roll goes 256 - 500 = -244, then -244 + 333 = 89.
        EXPECT_EQ(s32_at(f.h, obj + 0xD8), 0x100 - 500 + 333);
    }
}

TEST(Group18_204, FlightBanksTowardTheYawThatTheWeaveTurnLeft) {
    // The yaw turns from 0 to 1200 first; the roll at -3000 then reaches 1200 - 0x1111 = -3169
    // (from the yaw before the turn it would aim at -4369 and stop at -3500).
    Flight f;
    word(f.h, obj + 0xF4, 1);
    word(f.h, obj + 0xC8, 0);
    word(f.h, obj + 0xD8, -3000);
    word(f.h, counter, 0);
    // Zero sine values remove both counter terms, leaving the roll exactly where the bank put it.
    sine_at(f.h, 0, 0.0f, 0.0f);
    f.run();
    EXPECT_EQ(s32_at(f.h, obj + 0xC8), 1200);
    EXPECT_EQ(s32_at(f.h, obj + 0xD8), -3169);
}

TEST(Group18_204, FlightReReadsTheCurrentObjectAfterEachCall) {
    Flight f;
    f.far = 1;
    f.switch_to = other_obj;
    // A nonzero +0xB8 in both objects keeps the handler out of the wait for the roll and makes the
    // later zero visible.
    floats(f.h, obj + 0xB8, {5.0f});
    floats(f.h, other_obj + 0xB8, {5.0f});
    word(f.h, obj + 0x14C, 1);
    word(f.h, other_obj + 0x14C, 1);
    // run() names obj alone, so this call lists its own ranges: the current pointer, which the
    // fake rewrites, and the new object. The old object must keep its state 1.
    f.h.call(func_802FE520, {{current_pointer, 4}, {other_obj, 0x260}});
    EXPECT_EQ(s32_at(f.h, other_obj + 0x14C), 0);
    EXPECT_EQ(s32_at(f.h, obj + 0x14C), 1);
    EXPECT_EQ(f.h.rdram.f32(other_obj + 0xB8), 0.0f);
}
