// Path-following object: state dispatcher and states 3 to 6.
#include "state_fakes.h"

#include <string>

using namespace gvda;
using namespace sub18;
using gvda::testing::call_log;
using gvda::testing::Fake;

namespace {

// Object addresses lie 0x1000 apart or more, so the fields the tests touch, at offsets below
// 0x260, cannot overlap between two objects.
constexpr uint32_t linked_obj = third; // the linked object
constexpr uint32_t other_obj = 0x80203000;
constexpr uint32_t blocker = 0x80204000;
// Entries are 16 bytes long: the tests plant index 2 at table + 32 and index -1 at table - 16.
constexpr uint32_t table = 0x80332860;


// Gives O a link at +0x68. A test that wants another link must write +0x68 after this call,
// because plant overwrites it.
void plant(Harness& h, uint32_t o = obj) {
    plant_objects(h, o);
    word(h, o + 0x68, static_cast<int32_t>(linked_obj));
}

// Sets the current-object pointer to `to`, as a callee that switches objects would.
auto switch_to(uint32_t to) {
    // The address is captured by value, so the returned lambda stays valid after switch_to has
    // returned. It stores into the current-object pointer in emulated memory. A caller that kept
    // the old pointer in a register then works on the wrong object, which the re-read tests
    // detect.
    return [to](uint8_t* r, velkor_context*) { sw(r, current_pointer, to); };
}

} // namespace

// States 0 and 1 share one handler, while 7 and -1 lie outside the handled range and run none. In
// all nine cases the same two callees come before the handler's place and the same three after it,
// so an unknown state still gets its countdown, push and physics.
TEST(Group18_202, DispatcherRunsTheStatesHandlerBetweenItsFixedSteps) {
    struct Case {
        int32_t state;
        uint32_t handler; // 0: none
    };
    const Case cases[] = {{0, callee_id(fn::func_802FCCC8)}, {1, callee_id(fn::func_802FCCC8)}, {2, callee_id(fn::func_802FCD64)},
                          {3, callee_id(fn::func_802FD068)}, {4, callee_id(fn::func_802FD3E4)}, {5, callee_id(fn::func_802FD464)},
                          {6, callee_id(fn::func_802FD4B0)}, {7, 0},                     {-1, 0}};
    for (const Case& c : cases) {
        Fake<fn::func_802A2320> prepare;
        Fake<fn::func_802FAD34> countdown;
        Fake<fn::func_802FCCC8> s01;
        Fake<fn::func_802FCD64> s2;
        Fake<fn::func_802FD068> s3;
        Fake<fn::func_802FD3E4> s4;
        Fake<fn::func_802FD464> s5;
        Fake<fn::func_802FD4B0> s6;
        // A distance of 1000.0 is beyond the 400.0 limit, so the linked object is left alone here
        // and the test sees just the order of calls.
        Fake<fn::func_8029E2F8> distance{[](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 1000.0f); }};
        Fake<fn::func_802A390C> push;
        Fake<fn::func_802A2348> physics;
        Harness h;
        plant(h);
        word(h, obj + 0x14C, c.state);
        // The log is shared by all fakes and outlives one loop pass. Clearing it right before the
        // call keeps earlier entries out of the order compared below.
        call_log().clear();
        h.call(func_802FD6AC);
        std::vector<uint32_t> expected = {callee_id(fn::func_802A2320), callee_id(fn::func_802FAD34)};
        // For a state without a handler the expected list has five entries instead of six, so a
        // stray handler call fails the comparison as well.
        if (c.handler != 0) expected.push_back(c.handler);
        for (const fn::Id f : {fn::func_8029E2F8, fn::func_802A390C, fn::func_802A2348}) expected.push_back(callee_id(f));
        EXPECT_EQ(callee_order(), expected) << c.state;
        EXPECT_EQ(call_args(countdown.calls()[0], 4), (std::vector<uint32_t>{obj + 0x110, 10, 15, 3}));
        EXPECT_EQ(call_args(distance.calls()[0], 2), (std::vector<uint32_t>{obj, linked_obj}));
        EXPECT_EQ(push.calls()[0].f12, 140.0f);
        EXPECT_EQ(push.calls()[0].f14, 300.0f);
        // Argument registers are compared as unsigned words, so -78 has to be cast; it appears as
        // 0xFFFFFFB2.
        EXPECT_EQ(physics.calls()[0].a[0], static_cast<uint32_t>(-78));
    }
}

// The limit is strict: 399.99 sets the linked object's +0xF8 to 1, while 400.0 leaves the planted
// 7. When O is its own link the distance is not even computed, so 10.0 changes nothing.
TEST(Group18_202, LinkedObjectIsToldWhenONearsItAndNotWhenOIsItsOwnLink) {
    struct Case {
        uint32_t linked;
        float distance;
        int32_t mode;
    };
    const Case cases[] = {{linked_obj, 399.99f, 1}, {linked_obj, 400.0f, 7}, {obj, 10.0f, 7}};
    for (const Case& c : cases) {
        Fake<fn::func_802A2320> prepare;
        Fake<fn::func_802FAD34> countdown;
        Fake<fn::func_8029E2F8> distance{[&c](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.distance); }};
        Fake<fn::func_802A390C> push;
        Fake<fn::func_802A2348> physics;
        Harness h;
        plant(h);
        // State 9 has no handler, so the handlers need no fakes here and cannot disturb the
        // result.
        word(h, obj + 0x14C, 9);
        word(h, obj + 0x68, static_cast<int32_t>(c.linked));
        // The planted 7 differs from both 0 and 1, so an unwanted write of either value would
        // show.
        word(h, c.linked + 0xF8, 7);
        h.call(func_802FD6AC, {{c.linked + 0xF8, 4}});
        EXPECT_EQ(s32_at(h, c.linked + 0xF8), c.mode) << c.distance;
        EXPECT_EQ(distance.calls().size(), c.linked == obj ? 0u : 1u);
    }
}

// The state 4 fake switches the current object in the middle of the dispatcher. The distance check
// after it must then use the new object and that object's own link: 5.0 is below 400.0, so the
// mode 1 goes to `blocker`, and linked_obj keeps 0.
TEST(Group18_202, DispatcherReReadsTheCurrentObjectAfterTheStateHandler) {
    Fake<fn::func_802A2320> prepare;
    Fake<fn::func_802FAD34> countdown;
    Fake<fn::func_802FD3E4> s4{switch_to(other_obj)};
    Fake<fn::func_8029E2F8> distance{[](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 5.0f); }};
    Fake<fn::func_802A390C> push;
    Fake<fn::func_802A2348> physics;
    Harness h;
    plant(h);
    word(h, obj + 0x14C, 4);
    // The second object gets a link different from O's. With the same link, the test could not
    // tell whose +0x68 was loaded after the switch.
    word(h, other_obj + 0x68, static_cast<int32_t>(blocker));
    h.call(func_802FD6AC, {{current_pointer, 4}, {blocker + 0xF8, 4}});
    ASSERT_EQ(distance.calls().size(), 1u);
    EXPECT_EQ(call_args(distance.calls()[0], 2), (std::vector<uint32_t>{other_obj, blocker}));
    EXPECT_EQ(s32_at(h, blocker + 0xF8), 1);
    EXPECT_EQ(s32_at(h, linked_obj + 0xF8), 0);
}

namespace {

// Floats that the tested functions load from memory. far_at limits O+0x15C, accel_at is multiplied
// by the speed unit to give the acceleration, ahead_factor_at scales O's speed in the blocker
// check, and rate_factor_at turns speed into animation rate. The tests plant their own values, so
// the expected numbers follow from those and not from the game's data.
constexpr uint32_t far_at = 0x80338A28;
constexpr uint32_t accel_at = 0x80338A2C;
constexpr uint32_t ahead_factor_at = 0x80338A20;
constexpr uint32_t rate_factor_at = 0x80338A24;

// func_802A11A8's contract.
void angle_gap(uint8_t*, velkor_context* ctx) {
    // The cast to 16 bits wraps the difference, so yaws that differ by a full turn count as equal.
    // From 0x10000 to 0xC000 the difference is -0x4000, a quarter turn, and the result is 0x4000.
    const int32_t d = static_cast<int16_t>(gpr(ctx, reg::a1) - gpr(ctx, reg::a0));
    // A half turn gives -32768, whose absolute value does not fit in a signed halfword, so it
    // becomes 32767. The result therefore stays within 0 to 32767.
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(d == -32768 ? 32767 : std::abs(d)));
}

// The nearest blocker: none (0) or `blocker` at distance d, written through a1.
struct Blocker {
    uint32_t found = 0;
    // The default lies far beyond the 300.0 and 400.0 limits of the blocker check.
    float d = 131072.0f;
    uint32_t angle = 0;
    Fake<fn::func_8029F9EC> nearest{[this](uint8_t* r, velkor_context* ctx) {
        swc1(r, gpr(ctx, reg::a1), d);
        set_gpr(ctx, reg::v0, found);
    }};
    Fake<fn::func_8029E714> toward{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, angle); }};
    Fake<fn::func_802A11A8> gap{angle_gap};
};

// Fakes and memory for one run of state 3. With the defaults the start check passes and the path
// step returns 0, so a run gets as far as the sub-state code. The blocker check func_802FCE94 is
// not faked, just its three callees, so these tests also cover how the two work together.
struct State3 {
    uint32_t start = 1, path = 0;
    // The path step's pitch and yaw toward the current waypoint (written when `steers`).
    bool steers = false;
    int32_t pitch = 0, yaw = 0;
    Fake<fn::func_802FCC00> start_check{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, start); }};
    Fake<fn::func_802A390C> push;
    Fake<fn::func_802A2C5C> follow{[this](uint8_t* r, velkor_context* ctx) {
        if (steers) {
            // The path step writes its angles into the object that is current at the time of the
            // call. State 3 has to load +0x108 and +0x10C after this call to see them.
            sw(r, current_of(r) + 0x108, static_cast<uint32_t>(pitch));
            sw(r, current_of(r) + 0x10C, static_cast<uint32_t>(yaw));
        }
        set_gpr(ctx, reg::v0, path);
    }};
    Fake<fn::func_8029E5EC> turn{turn_yaw};
    Fake<fn::func_802FBECC> accelerate;
    Fake<fn::func_8029F514> animate;
    Fake<fn::func_802FBD5C> steps{returns(0)};
    // This fake really moves the speed at +0xB8 toward f12 by f14. The tests rely on that, since
    // the blocker check that follows compares with the new speed.
    Fake<fn::func_802FA5D0> approach{approach_field(0xB8)};
    Fake<fn::func_8029F4B4> select;
    uint32_t landed = 0;
    Fake<fn::func_802FA360> jump_done{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, landed); }};
    Blocker blocker_fakes;
    Harness h;

    explicit State3(int32_t sub_state) {
        // plant comes first because it sets up the objects; the sub-state and the constants go on
        // top of it.
        plant(h);
        word(h, obj + 0x150, sub_state);
        h.rdram.write_f32(far_at, 1000.0f);
        h.rdram.write_f32(accel_at, 0.25f);
        h.rdram.write_f32(rate_factor_at, 0.5f);
        h.rdram.write_f32(ahead_factor_at, 0.75f);
    }
    void run() { h.call(func_802FD068, {{obj, 0x260}, {linked_obj, 0x260}}); }
};

} // namespace

// Without its start, state 3 returns straight after the start check, with no push and no path
// step. Once started, a path result of -1 means the end: the state becomes 4 and the frame stops
// there, which the list of exactly three callees proves, as neither the turn nor the acceleration
// is in it.
TEST(Group18_202, StateThreeWaitsForItsStartAndEndsAtTheEndOfThePath) {
    {
        State3 s(0);
        s.start = 0;
        call_log().clear();
        s.run();
        EXPECT_EQ(callee_order(), std::vector<uint32_t>{callee_id(fn::func_802FCC00)});
        EXPECT_EQ(s.start_check.calls()[0].a[0], 0u);
    }
    State3 s(0);
    s.path = static_cast<uint32_t>(-1);
    word(s.h, obj + 0x14C, 3);
    call_log().clear();
    s.run();
    EXPECT_EQ(callee_order(), (std::vector<uint32_t>{callee_id(fn::func_802FCC00), callee_id(fn::func_802A390C), callee_id(fn::func_802A2C5C)}));
    EXPECT_EQ(s.push.calls()[0].f12, 180.0f);
    EXPECT_EQ(s.push.calls()[0].f14, 300.0f);
    EXPECT_EQ(s.follow.calls()[0].a[0], 0u);
    EXPECT_EQ(s32_at(s.h, obj + 0x14C), 4);
}

// The turn step is the speed unit times 150, cut toward zero. 0.333 gives 49.95 and so 49, which
// rules out rounding; -0.334 gives -50.1 and so -50, which rules out rounding down to -51. A
// negative unit gives a negative step.
TEST(Group18_202, StateThreeTurnsTowardTheWaypointByATruncatedStep) {
    struct Case {
        float unit;
        int32_t step;
    };
    for (const Case c : {Case{0.333f, 49}, Case{-0.334f, -50}, Case{2.0f, 300}}) {
        State3 s(0);
        floats(s.h, obj + 0xF4, {c.unit});
        word(s.h, obj + 0x10C, 0x0000FFFF); // before the path step sets it
        s.steers = true;
        // The value needs more than 16 bits, so the check below also proves that the whole word is
        // passed on and not its low half.
        s.yaw = 0x00012345;
        s.run();
        ASSERT_EQ(s.turn.calls().size(), 1u);
        EXPECT_EQ(s.turn.calls()[0].a[0], 0x00012345u);
        EXPECT_EQ(static_cast<int32_t>(s.turn.calls()[0].a[1]), c.step) << c.unit;
        EXPECT_EQ(s.accelerate.calls().size(), 1u);
    }
}

// The unit is 8.0 when the exchange word is 1, the distance is above 1000.0 and the waypoint is
// below 28. Otherwise it is 6.0 for a nonzero index and 4.0 for index 0. The far rule is tested
// first: "indexed, far" gets 8.0 in spite of its index.
TEST(Group18_202, RunningSubStatePicksTheSpeedUnit) {
    struct Case {
        std::string name;
        uint32_t exchange; // linked object's +0xFC
        float distance;    // O+0x15C against the limit 1000
        uint8_t waypoint;  // low byte of O+0x104
        int32_t index;     // halfword +0x1AE
        float unit;
        // With the sine 0.7 and unit 4.0 the target is 1.7 x 6.0 x 4.0, about 40.8, or 0x42233334.
        // Comparing bits catches a difference in the last place that another order of the
        // arithmetic could cause.
        uint32_t target; // f12 bits: (sin + 1.0) x 6.0, then x the unit
    };
    const Case cases[] = {
        {"far and early", 1, 1000.5f, 27, 0, 8.0f, 0x42A33334}, {"at the limit", 1, 1000.0f, 27, 0, 4.0f, 0x42233334},
        {"waypoint 28", 1, 2000.0f, 28, 0, 4.0f, 0x42233334},   {"no exchange", 0, 2000.0f, 3, 0, 4.0f, 0x42233334},
        {"indexed", 0, 2000.0f, 3, 2, 6.0f, 0x4274CCCE},        {"indexed, far", 1, 2000.0f, 3, -1, 8.0f, 0x42A33334},
        {"indexed below 0", 0, 2000.0f, 3, -1, 6.0f, 0x4274CCCE},
    };
    for (const Case& c : cases) {
        State3 s(1);
        word(s.h, linked_obj + 0xFC, static_cast<int32_t>(c.exchange));
        floats(s.h, obj + 0x15C, {c.distance});
        // Bits above the low byte are set on purpose. Compared as a whole word, waypoint 27 would
        // be far above 28 and the 8.0 cases would fail.
        word(s.h, obj + 0x104, 0x00018000 | c.waypoint);
        half(s.h, obj + 0x1AE, c.index);
        // The pitch that the path step writes, not the one before it, gives the sine.
        word(s.h, obj + 0x108, 0x6000);
        // The old pitch has the sine 0.5, which at unit 4.0 would give a target of 36.0 instead of
        // 40.8, so a load made before the path step is detected.
        sine_at(s.h, 0x6000, 0.5f, 0.0f);
        s.steers = true;
        s.pitch = 0x4000;
        sine_at(s.h, 0x4000, 0.7f, 0.0f);
        s.run();
        EXPECT_EQ(s.h.rdram.f32(obj + 0xF4), c.unit) << c.name;
        ASSERT_EQ(s.approach.calls().size(), 1u);
        EXPECT_EQ(bits(s.approach.calls()[0].f12), c.target) << c.name;
        EXPECT_EQ(s.approach.calls()[0].f14, 0.25f * c.unit) << c.name;
    }
}

TEST(Group18_202, RunningSubStateJumpsForABlockerOrAnObstacle) {
    struct Case {
        std::string name;
        uint32_t status;   // O+0xEC
        int32_t blocker;   // -1 behind and faster, 1 ahead and slower, 0 none
        uint8_t waypoint;
        bool jumps;
        float vel_y, speed;
    };
    // The speed approaches 24.0 by 1.0 from 5.0 before the blocker check compares with it.
    const Case cases[] = {
        {"nothing", 0, 0, 9, false, 1.0f, 6.0f},
        {"wall only", 0x200, 0, 9, false, 20.0f, 6.0f},
        {"bit 0x400, waypoint 7", 0x400, 0, 7, true, 40.0f, 6.0f},
        {"bit 0x400, waypoint 8", 0x400, 0, 8, true, 80.0f, 6.0f},
        {"blocker behind", 0x1, -1, 2, true, 80.0f, 0.0f},
        {"blocker ahead", 0x200, 1, 2, true, 80.0f, 6.0f},
    };
    for (const Case& c : cases) {
        State3 s(1);
        word(s.h, obj + 0xEC, static_cast<int32_t>(c.status));
        word(s.h, obj + 0x104, 0x8000 | c.waypoint);
        floats(s.h, obj + 0xB0, {1.0f, 0.0f, 5.0f});
        floats(s.h, obj + 0xE4, {-2.0f});
        word(s.h, obj + 0xC8, 0);
        if (c.blocker != 0) {
            s.blocker_fakes.found = blocker;
            s.blocker_fakes.d = 100.0f;
            // O's yaw is 0, so 0x8000 gives the gap 32767, behind, and 0x0100 gives 256, ahead.
            // O's speed is 6.0 by then: the 9.0 behind is faster, and the 1.0 ahead is below 6.0 x
            // 0.75 = 4.5.
            s.blocker_fakes.angle = c.blocker < 0 ? 0x8000 : 0x0100;
            floats(s.h, blocker + 0xB8, {c.blocker < 0 ? 9.0f : 1.0f});
            word(s.h, blocker + 0xC8, 0);
            // Both objects have yaw 0, so the cosine of their difference is read at angle 0. With
            // 1.0 there the blocker's speed counts in full.
            sine_at(s.h, 0, 0.0f, 1.0f);
        }
        s.run();
        EXPECT_EQ(s.blocker_fakes.nearest.calls().size(), 1u);
        EXPECT_EQ(s.h.rdram.f32(obj + 0xB0), c.vel_y) << c.name;
        EXPECT_EQ(s.h.rdram.f32(obj + 0xB8), c.speed) << c.name;
        EXPECT_EQ(s32_at(s.h, obj + 0x150), c.jumps ? 2 : 1) << c.name;
        EXPECT_EQ(s.h.rdram.f32(obj + 0xE4), c.jumps ? -6.0f : -2.0f) << c.name;
        // The status is compared as a whole word: a jump clears all of it, and without one it must
        // come through unchanged.
        EXPECT_EQ(s.h.rdram.word(obj + 0xEC), c.jumps ? 0u : c.status) << c.name;
        ASSERT_EQ(s.select.calls().size(), c.jumps ? 1u : 0u) << c.name;
        if (c.jumps) {
            EXPECT_EQ(s.select.calls()[0].a[0], 12u);
        }
    }
}

// The turn has to come before the blocker check. From yaw 0 the gap to 0x4000 is a full quarter,
// behind, where a slower blocker is ignored. From 0x1000 the gap is 0x3000, ahead, where its speed
// 1.0 is below 4.5 and causes the jump.
TEST(Group18_202, BlockerCheckOfTheRunningSubStateSeesTheYawTurnedThisFrame) {
    // O turns from 0 to 0x1000; the blocker lies at 0x4000: behind before the turn, ahead after it.
    for (const bool turns : {true, false}) {
        State3 s(1);
        word(s.h, obj + 0xC8, 0);
        // A unit of 100.0 allows a step of 15000, enough to reach 0x1000 in one frame. The 0.0
        // case also shows that the turn uses the unit left from before: the unit of at least 4.0
        // picked later in this frame would have turned O by 600 or more.
        floats(s.h, obj + 0xF4, {turns ? 100.0f : 0.0f});
        word(s.h, obj + 0x10C, 0x1000);
        floats(s.h, obj + 0xB8, {5.0f});
        s.blocker_fakes.found = blocker;
        s.blocker_fakes.d = 100.0f;
        s.blocker_fakes.angle = 0x4000;
        floats(s.h, blocker + 0xB8, {1.0f});
        word(s.h, blocker + 0xC8, 0x1000);
        // Depending on the turn, the two yaws differ by 0x1000 or by 0. The cosine is 1.0 at both
        // angles, so only the gap can change the outcome.
        sine_at(s.h, 0, 0.0f, 1.0f);
        sine_at(s.h, 0x1000, 0.0f, 1.0f);
        s.run();
        EXPECT_EQ(s32_at(s.h, obj + 0xC8), turns ? 0x1000 : 0);
        ASSERT_EQ(s.blocker_fakes.gap.calls().size(), 1u);
        EXPECT_EQ(s.blocker_fakes.gap.calls()[0].a[0], turns ? 0x1000u : 0u);
        EXPECT_EQ(s32_at(s.h, obj + 0x150), turns ? 2 : 1) << turns; // ahead and slower: the jump
        EXPECT_EQ(s.h.rdram.f32(obj + 0xB8), 6.0f);
    }
}

// Status bits 0x1 and 0x2 both let the landing be considered. Then the blocker check runs and the
// jump animation is asked for its end, and only an ended animation returns O to sub-state 1. With
// just 0x4 set, neither call is made and O stays in sub-state 2, even though the animation would
// report its end.
TEST(Group18_202, AirborneSubStateLandsWhenTheJumpAnimationEnds) {
    struct Case {
        uint32_t status;
        uint32_t ended;
        int32_t sub_state;
        size_t checks;
    };
    for (const Case c : {Case{0x1, 1, 1, 1}, Case{0x2, 0, 2, 1}, Case{0x4, 1, 2, 0}}) {
        State3 s(2);
        s.landed = c.ended;
        const auto& done = s.jump_done;
        word(s.h, obj + 0xEC, static_cast<int32_t>(c.status));
        s.run();
        EXPECT_EQ(s32_at(s.h, obj + 0x150), c.sub_state) << c.status;
        EXPECT_EQ(s.blocker_fakes.nearest.calls().size(), c.checks);
        ASSERT_EQ(done.calls().size(), c.checks);
        if (c.checks) {
            EXPECT_EQ(done.calls()[0].a[0], 13u);
        }
    }
}

// A gap of 0x4000 or more is behind and anything smaller is ahead. Behind, the result is -1 below
// distance 300.0 for a blocker faster than O. Ahead, below 400.0, a blocker slower than 7.5 gives
// 1 and leaves O's speed; one that is not slower gives 0 and drops O's speed from 10.0 to 8.0. The
// cases sit on both sides of each strict limit.
TEST(Group18_202, BlockerCheckComparesSpeedsBehindAndAhead) {
    struct Case {
        std::string name;
        bool found;
        uint32_t angle; // yaw from O to the blocker; O's yaw is 0x10000 (the same as 0)
        float d, blocker_speed;
        int32_t v0;
        float speed_after;
    };
    // O's speed 10, factor 0.75: ahead and slower means below 7.5.
    const Case cases[] = {
        {"none", false, 0, 100.0f, 0.0f, 0, 10.0f},
        {"behind, near, faster", true, 0x4000, 299.0f, 10.5f, -1, 10.0f},
        {"behind, at 300", true, 0x4000, 300.0f, 20.0f, 0, 10.0f},
        {"behind, as fast", true, 0x4000, 299.0f, 10.0f, 0, 10.0f},
        {"behind, slower", true, 0xC000, 100.0f, 10.0f, 0, 10.0f},
        {"ahead at the quarter", true, 0x3FFF, 100.0f, 7.0f, 1, 10.0f},
        {"ahead, slower", true, 0x0000, 399.0f, 7.49f, 1, 10.0f},
        {"ahead, not slower", true, 0x0000, 399.0f, 7.5f, 0, 8.0f},
        {"ahead, at 400", true, 0x0000, 400.0f, 1.0f, 0, 10.0f},
    };
    for (const Case& c : cases) {
        Blocker b;
        b.found = c.found ? blocker : 0;
        b.d = c.d;
        b.angle = c.angle;
        Harness h;
        plant(h);
        h.rdram.write_f32(ahead_factor_at, 0.75f);
        word(h, obj + 0xC8, 0x10000);
        floats(h, obj + 0xB8, {10.0f});
        floats(h, blocker + 0xB8, {c.blocker_speed});
        word(h, blocker + 0xC8, 0x2000);
        // The blocker's yaw minus O's, 0x2000 - 0x10000, is 0x2000 in 16 bits. Taken the other way
        // it is 0xE000, where the cosine 0.5 would turn 7.5 into 3.75 and make the "not slower"
        // case report 1.
        sine_at(h, 0xE000, 0.0f, 0.5f); // the cosine of the difference taken the other way
        sine_at(h, 0x2000, 0.0f, 1.0f);
        h.sets({reg::v0}).call(func_802FCE94, {{obj + 0xB8, 4}});
        EXPECT_EQ(gpr_s(h.ctx.get(), reg::v0), c.v0) << c.name;
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.speed_after) << c.name;
        ASSERT_EQ(b.nearest.calls().size(), 1u);
        EXPECT_EQ(b.nearest.calls()[0].a[0], 0x13003A58u);
        if (!c.found) {
            EXPECT_EQ(b.toward.calls().size(), 0u);
            // Without a blocker no angle is asked for, so there are no recorded calls to index
            // below.
            continue;
        }
        EXPECT_EQ(call_args(b.toward.calls()[0], 4), (std::vector<uint32_t>{obj, blocker, 16, 0}));
        // O's yaw is passed as the full word 0x10000; the wrap to 16 bits happens inside the gap
        // function.
        EXPECT_EQ(call_args(b.gap.calls()[0], 2), (std::vector<uint32_t>{0x10000, c.angle}));
    }
}

TEST(Group18_202, RunningAnimationRateFollowsTheSpeed) {
    Fake<fn::func_8029F514> animate;
    Fake<fn::func_802FBD5C> steps{returns(1)};
    Harness h;
    plant(h);
    h.rdram.write_f32(rate_factor_at, 0.3f);
    floats(h, obj + 0xB8, {7.0f});
    call_log().clear();
    h.call(func_802FD014);
    EXPECT_EQ(callee_order(), (std::vector<uint32_t>{callee_id(fn::func_8029F514), callee_id(fn::func_802FBD5C)}));
    ASSERT_EQ(animate.calls().size(), 1u);
    // The rate is the factor times the speed, here 0.3 x 7.0. It travels in an integer register,
    // so it is compared as raw bits.
    EXPECT_EQ(call_args(animate.calls()[0], 2), (std::vector<uint32_t>{9, bits(0.3f * 7.0f)}));
    ASSERT_EQ(steps.calls().size(), 1u);
    EXPECT_EQ(call_args(steps.calls()[0], 2), (std::vector<uint32_t>{2, 17}));
}

// While the animation runs, the speed is left to the approach call, whose fake does nothing, so
// 9.0 stays. At its end the handler writes 3.0 itself, the same value as the approach target, and
// moves to state 5. The next state thus starts at an exact speed however far the slowdown got.
TEST(Group18_202, SlowingDownGoesToStateFiveWhenTheAnimationEnds) {
    for (const uint32_t ended : {0u, 1u}) {
        Fake<fn::func_802FA5D0> approach{returns(0)};
        Fake<fn::func_8029F514> animate;
        Fake<fn::func_8029FF04> at_end{returns(ended)};
        Harness h;
        plant(h);
        word(h, obj + 0x14C, 4);
        floats(h, obj + 0xB8, {9.0f});
        h.call(func_802FD3E4, {{obj + 0xB8, 4}, {obj + 0x14C, 4}});
        EXPECT_EQ(approach.calls()[0].f12, 3.0f);
        EXPECT_EQ(approach.calls()[0].f14, 1.0f);
        EXPECT_EQ(call_args(animate.calls()[0], 2), (std::vector<uint32_t>{9, bits(0.99f)}));
        EXPECT_EQ(s32_at(h, obj + 0x14C), ended ? 5 : 4);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), ended ? 3.0f : 9.0f);
    }
}

TEST(Group18_202, HandlersReReadTheCurrentObjectAfterEachCall) {
    // The pointer changes in the first callee, so the state written at the end must land in
    // other_obj. O's state has to stay 4.
    Fake<fn::func_802FA5D0> approach{switch_to(other_obj)};
    Fake<fn::func_8029F514> animate;
    Fake<fn::func_8029FF04> at_end{returns(1)};
    Harness h;
    plant(h);
    word(h, obj + 0x14C, 4);
    word(h, other_obj + 0x14C, 4);
    h.call(func_802FD3E4, {{current_pointer, 4}, {other_obj + 0xB8, 4}, {other_obj + 0x14C, 4}});
    EXPECT_EQ(s32_at(h, other_obj + 0x14C), 5);
    EXPECT_EQ(s32_at(h, obj + 0x14C), 4);

    Fake<fn::func_802FBFDC> stop{[](uint8_t* r, velkor_context*) {
        sw(r, current_pointer, other_obj);
        sw(r, other_obj + 0x14C, 0);
    }};
    Harness h2;
    plant(h2);
    // O's own state is also 0 here, so a handler that kept the old pointer would pass its test for
    // 0 and write the 6 into O, which the last check detects.
    word(h2, obj + 0x14C, 0);
    h2.call(func_802FD464, {{current_pointer, 4}, {other_obj + 0x14C, 4}});
    EXPECT_EQ(s32_at(h2, other_obj + 0x14C), 6);
    EXPECT_EQ(s32_at(h2, obj + 0x14C), 0);
}

TEST(Group18_202, StoppingGoesToStateSixOnlyOnceTheStopReachedStateZero) {
    for (const int32_t after_stop : {0, 5}) {
        // The stop routine changes the state itself, so the handler has to load +0x14C again after
        // the call. A result of 0 becomes 6, and 5 is left for another try in the next frame.
        Fake<fn::func_802FBFDC> stop{[after_stop](uint8_t* r, velkor_context*) { sw(r, obj + 0x14C, static_cast<uint32_t>(after_stop)); }};
        Harness h;
        plant(h);
        word(h, obj + 0x14C, 5);
        h.call(func_802FD464, {{obj + 0x14C, 4}});
        EXPECT_EQ(s32_at(h, obj + 0x14C), after_stop == 0 ? 6 : 5);
    }
}

// The linked object's count selects the path. Above 0 the exchange runs, and when it finishes the
// count becomes -1, the flag 0 and O+0x154 0, with a spawn if the flag was set. Below 0 nothing
// happens. At 0 the routine waits for P to come near, then plays the sound and sets a new count
// from the flag: 6 if negative, the entry's second halfword if positive, 41 if zero. A negative
// flag is also cleared.
TEST(Group18_202, ExchangeWithTheLinkedObject) {
    struct Case {
        std::string name;
        int32_t count, flag; // L+0x100, L+0xFC before
        uint32_t finished, near;
        int32_t count_after, flag_after;
        bool spawned, sound;
    };
    const Case cases[] = {
        {"running", 5, 1, 0, 0, 5, 1, false, false},
        {"finished, then spawn", 5, 1, 1, 0, -1, 0, true, false},
        {"finished, nothing to spawn", 5, 0, 1, 0, -1, 0, false, false},
        {"spawned already", -1, 0, 0, 0, -1, 0, false, false},
        {"idle, P away", 0, -4, 0, 0, 0, -4, false, false},
        {"idle, flag negative", 0, -4, 0, 1, 6, 0, false, true},
        {"idle, flag positive", 0, 3, 0, 1, -3, 3, false, true},
        {"idle, flag 0", 0, 0, 0, 1, 41, 0, false, true},
    };
    // The entry is chosen by the signed halfword +0x1AE (index -1 is the entry before the table), and
    // its position halfwords are signed.
    for (const bool spawn : {true, false}) {
        Fake<fn::func_8029F4B4> select;
        Fake<fn::func_802A4BE4> exchange{returns(1)};
        Fake<fn::func_802F2B88> spawned;
        Fake<fn::func_802A48BC> near{returns(1)};
        Fake<fn::func_80321BAC> sound;
        Harness h;
        plant(h);
        half(h, obj + 0x1AE, -1);
        // Halfword 1 of the entry is the count, 77, and halfwords 4 to 6 are the position. An
        // index loaded as unsigned would be 65535 and read far past the table.
        h.rdram.plant_table<int16_t>(table - 16, {0, 77, 0, 0, 11, -22, -33});
        word(h, linked_obj + 0x100, spawn ? 5 : 0);
        word(h, linked_obj + 0xFC, 2);
        h.call(func_802FD4B0, {{linked_obj + 0xFC, 8}, {obj + 0x8C, 4}, {obj + 0x154, 4}});
        if (spawn) {
            ASSERT_EQ(spawned.calls().size(), 1u);
            EXPECT_EQ(spawned.calls()[0].f12, 11.0f);
            EXPECT_EQ(spawned.calls()[0].f14, -22.0f);
            // In the MIPS calling convention used here the first two floats go in f12 and f14 and
            // the third in a2, so z is checked as bits.
            EXPECT_EQ(spawned.calls()[0].a[2], bits(-33.0f));
        } else {
            EXPECT_EQ(s32_at(h, linked_obj + 0x100), 77);
        }
    }
    for (const Case& c : cases) {
        Fake<fn::func_8029F4B4> select;
        Fake<fn::func_802A4BE4> exchange{returns(c.finished)};
        Fake<fn::func_802F2B88> spawn;
        Fake<fn::func_802A48BC> near{returns(c.near)};
        Fake<fn::func_80321BAC> sound;
        Harness h;
        plant(h);
        half(h, obj + 0x1AE, 2);
        h.rdram.plant_table<int16_t>(table + 32, {0x1111, -3, 0, 0, -100, 250, 7});
        word(h, linked_obj + 0x100, c.count);
        word(h, linked_obj + 0xFC, c.flag);
        // Bits 0x40 and 0x80 are both set, with others above them. When the sound plays, just 0x80
        // may go, leaving 0x00030040.
        word(h, obj + 0x8C, 0x000300C0);
        word(h, obj + 0x154, 77);
        h.call(func_802FD4B0, {{linked_obj + 0xFC, 8}, {obj + 0x8C, 4}, {obj + 0x154, 4}});
        EXPECT_EQ(call_args(select.calls()[0], 1), std::vector<uint32_t>{7});
        EXPECT_EQ(s32_at(h, linked_obj + 0x100), c.count_after) << c.name;
        EXPECT_EQ(s32_at(h, linked_obj + 0xFC), c.flag_after) << c.name;
        EXPECT_EQ(exchange.calls().size(), c.count > 0 ? 1u : 0u) << c.name;
        if (c.count > 0) {
            EXPECT_EQ(call_args(exchange.calls()[0], 4), (std::vector<uint32_t>{2, 1, 162, 5}));
        }
        EXPECT_EQ(s32_at(h, obj + 0x154), c.finished ? 0 : 77) << c.name;
        ASSERT_EQ(spawn.calls().size(), c.spawned ? 1u : 0u) << c.name;
        if (c.spawned) {
            EXPECT_EQ(spawn.calls()[0].f12, -100.0f);
            EXPECT_EQ(spawn.calls()[0].f14, 250.0f);
            EXPECT_EQ(spawn.calls()[0].a[2], bits(7.0f));
        }
        // The condition groups as (count_after == 0 || sound) ? 1 : 0. It is true exactly for the
        // cases that start with count 0, so a count that has just become -1 does not lead to a
        // nearness check in the same frame.
        EXPECT_EQ(near.calls().size(), c.count_after == 0 || c.sound ? 1u : 0u) << c.name;
        if (!near.calls().empty()) {
            EXPECT_EQ(near.calls()[0].f12, 400.0f);
            EXPECT_EQ(near.calls()[0].f14, 400.0f);
        }
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u) << c.name;
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 1033u);
        }
        EXPECT_EQ(h.rdram.word(obj + 0x8C), c.sound ? 0x00030040u : 0x000300C0u) << c.name;
    }
}
