// Object that keeps five spawned children: states 0 to 2.
#include "state_fakes.h"

#include <algorithm>
#include <string>

using namespace gvda;
using namespace sub18;
using gvda::testing::call_log;
using gvda::testing::Fake;

namespace {

constexpr uint32_t other_obj = 0x80203000;
// Distance limits that state 1 loads from memory. Above the first it gives up and goes to state 2;
// from the second on, it first aims straight at P. State1 plants 4000.0 and 3000.0.
constexpr uint32_t give_up_at = 0x80338A4C;
constexpr uint32_t straight_at = 0x80338A50;

// Children lie 0x1000 apart, so child_at(3) is 0x80213000 and the scaling calls can be matched to
// the spawn that returned each address.
uint32_t child_at(uint32_t i) { return 0x80210000 + 0x1000 * i; }

} // namespace

// The limit is strict: at 2000.0 nothing is spawned and the state stays 0. Below it five spawns
// are tried, and a failed one does not stop the rest. The mask 31 (slots 0 to 4) and the count 5
// are written as fixed values, so they are the same although the third spawn returned 0.
TEST(Group18_203, StateZeroSpawnsTheColumnWhenPIsWithin2000) {
    for (const float distance : {1999.9f, 2000.0f}) {
        int spawned = 0;
        // The third spawn fails.
        Fake<fn::func_8029EF64> spawn{[&spawned](uint8_t*, velkor_context* ctx) {
            const int n = spawned++;
            set_gpr(ctx, reg::v0, n == 2 ? 0 : child_at(static_cast<uint32_t>(n)));
        }};
        Fake<fn::func_8029F404> scale;
        Harness h;
        plant_objects(h);
        floats(h, obj + 0x15C, {distance});
        // The planted -1.0 shows that 1.0 is really written to the scale at +0xFC and was not
        // there before.
        floats(h, obj + 0xFC, {-1.0f});
        h.call(func_802FDEA8, {{obj + 0xF4, 12}, {obj + 0x14C, 4}});
        if (distance >= 2000.0f) {
            EXPECT_EQ(spawn.calls().size(), 0u);
            EXPECT_EQ(s32_at(h, obj + 0x14C), 0);
            continue;
        }
        ASSERT_EQ(spawn.calls().size(), 5u);
        for (uint32_t i = 0; i < 5; ++i) {
            // The third argument falls by 120 for each child: 480, 360, 240, 120 and 0.
            EXPECT_EQ(call_args(spawn.calls()[i], 4), (std::vector<uint32_t>{i, 0, 480 - 120 * i, 0})) << i;
            // Arguments after the fourth go on the stack. The first child gets 84 there and the
            // other four 85.
            EXPECT_EQ(spawn.calls()[i].stack_words<3>(), (std::array<uint32_t, 3>{obj, i == 0 ? 84u : 85u, 0x13004668}));
        }
        ASSERT_EQ(scale.calls().size(), 4u);
        // child_at(2) is absent because that spawn returned 0, and a null child must not be
        // scaled.
        const uint32_t scaled[] = {child_at(0), child_at(1), child_at(3), child_at(4)};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(call_args(scale.calls()[i], 2), (std::vector<uint32_t>{scaled[i], bits(3.0f)}));
        }
        EXPECT_EQ(s32_at(h, obj + 0xF4), 31);
        EXPECT_EQ(s32_at(h, obj + 0xF8), 5);
        EXPECT_EQ(h.rdram.f32(obj + 0xFC), 1.0f);
        EXPECT_EQ(s32_at(h, obj + 0x14C), 1);
    }
}

// The first spawn switches the current object, so it still gets O as its parent while the second
// gets other_obj. The final state is written to other_obj too, and O stays in state 0. All spawns
// return 0, so no scaling call is reached and no fake is needed for it.
TEST(Group18_203, StateZeroReReadsTheCurrentObjectAfterEachSpawn) {
    Fake<fn::func_8029EF64> spawn{[](uint8_t* r, velkor_context* ctx) {
        sw(r, current_pointer, other_obj);
        set_gpr(ctx, reg::v0, 0);
    }};
    Harness h;
    plant_objects(h);
    floats(h, obj + 0x15C, {10.0f});
    floats(h, other_obj + 0x15C, {10.0f});
    h.call(func_802FDEA8, {{current_pointer, 4}, {other_obj + 0xF4, 12}, {other_obj + 0x14C, 4}});
    ASSERT_EQ(spawn.calls().size(), 5u);
    EXPECT_EQ(spawn.calls()[0].stack[0], obj);
    EXPECT_EQ(spawn.calls()[1].stack[0], other_obj);
    EXPECT_EQ(s32_at(h, other_obj + 0x14C), 1);
    EXPECT_EQ(s32_at(h, obj + 0x14C), 0);
}

namespace {

// The fakes of state 1; every callee of another group that it may reach.
struct State1 {
    Fake<fn::func_802A0568> remove;
    // The home-radius check: when `redirects`, O's distance and yaw toward P become those it gives.
    bool redirects = false;
    float home_distance = 0.0f;
    int32_t home_yaw = 0;
    Fake<fn::func_802FBAB4> home{[this](uint8_t* r, velkor_context*) {
        if (redirects) {
            // This runs inside state 1, before the yaw target is chosen. A caller that loaded
            // +0x15C or +0x160 earlier would go on with the old 500.0 and 0x2000.
            swc1(r, current_of(r) + 0x15C, home_distance);
            sw(r, current_of(r) + 0x160, static_cast<uint32_t>(home_yaw));
        }
    }};
    Fake<fn::func_802A2320> prepare;
    Fake<fn::func_8029EF64> spawn{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, child); }};
    Fake<fn::func_8029F404> scale;
    Fake<fn::func_802FB0CC> keep_turning{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, still_turning); }};
    // The obstacle check: with `avoided`, the new target it writes through a0.
    Fake<fn::func_802FB01C> avoid{[this](uint8_t* r, velkor_context* ctx) {
        // The target is recorded before it may be overwritten. This is how the tests see what
        // state 1 had stored at O+0x104 by the time of the obstacle check.
        seen_target = lw(r, gpr(ctx, reg::a0));
        if (avoided != 0) {
            sw(r, gpr(ctx, reg::a0), new_target);
        }
        set_gpr(ctx, reg::v0, avoided);
    }};
    Fake<fn::func_802FAA64> wander{returns(0x1234)};
    Fake<fn::func_802FA964> hold{returns(44)};
    Fake<fn::func_8029E5EC> turn{returns(0)};
    Fake<fn::func_802A2348> physics;
    uint32_t child = 0x80210000, still_turning = 0, avoided = 0, seen_target = 0, new_target = 0x00017777;
    Harness h;

    State1() {
        plant_objects(h);
        h.rdram.write_f32(give_up_at, 4000.0f);
        h.rdram.write_f32(straight_at, 3000.0f);
        // Mask 0x7 marks slots 0 to 2 as taken, which makes 3 the lowest free slot. It is planted
        // apart from the count, because the count decides whether a child is missing and the mask
        // decides where it goes.
        word(h, obj + 0xF4, 0x7);
        word(h, obj + 0xF8, 5);
        floats(h, obj + 0x15C, {500.0f});
        word(h, obj + 0x160, 0x2000);
        word(h, obj + 0xC8, 0x2000);
        // 0x0555 differs from P's yaw, the random heading and the obstacle target, so a check can
        // tell from the value which step wrote the target last.
        word(h, obj + 0x104, 0x0555);
    }
    void run() { h.call(func_802FDFC4, {{obj, 0x260}}); }
};

} // namespace

// With no children left, O is removed and nothing else is called. Above 4000.0 O stops, goes to
// state 2 and skips the physics for that frame. At exactly 4000.0 it carries on: speed 5.0, the
// home check first, the preparation next and the physics last.
TEST(Group18_203, StateOneEndsWithoutChildrenAndGivesUpWhenPIsFar) {
    {
        State1 s;
        word(s.h, obj + 0xF8, 0);
        call_log().clear();
        s.run();
        EXPECT_EQ(callee_order(), std::vector<uint32_t>{callee_id(fn::func_802A0568)});
        EXPECT_EQ(s.remove.calls()[0].a[0], obj);
    }
    for (const float d : {4000.5f, 4000.0f}) {
        State1 s;
        floats(s.h, obj + 0x15C, {d});
        floats(s.h, obj + 0xB8, {7.0f});
        word(s.h, obj + 0x14C, 1);
        call_log().clear();
        s.run();
        const bool far = d > 4000.0f;
        EXPECT_EQ(s32_at(s.h, obj + 0x14C), far ? 2 : 1);
        EXPECT_EQ(s.physics.calls().size(), far ? 0u : 1u);
        EXPECT_EQ(s.h.rdram.f32(obj + 0xB8), far ? 0.0f : 5.0f);
        if (!far) {
            EXPECT_EQ(s.home.calls()[0].f12, 1000.0f);
            EXPECT_EQ(s.physics.calls()[0].a[0], static_cast<uint32_t>(-78));
            EXPECT_EQ(callee_order().front(), callee_id(fn::func_802FBAB4));
            EXPECT_EQ(callee_order()[1], callee_id(fn::func_802A2320));
            EXPECT_EQ(callee_order().back(), callee_id(fn::func_802A2348));
        }
    }
}

// A nonzero +0x100 sets the speed to 0 and skips the yaw target and the turn. The home check and
// the physics still run, so O keeps being moved by them while it stands.
TEST(Group18_203, StandingStillSkipsTheWanderingButNotThePhysics) {
    State1 s;
    word(s.h, obj + 0x100, 1);
    floats(s.h, obj + 0xB8, {7.0f});
    call_log().clear();
    s.run();
    EXPECT_EQ(s.h.rdram.f32(obj + 0xB8), 0.0f);
    EXPECT_EQ(callee_order(), (std::vector<uint32_t>{callee_id(fn::func_802FBAB4), callee_id(fn::func_802A2320), callee_id(fn::func_802A2348)}));
}

// A child is replaced when the count is below 5 and the timer is above 100, so 100 still waits.
// Slot 3 is the lowest bit clear in 0x7: success makes the mask 0xF, the count 4 and the scale
// 0.0. A failed spawn also resets the timer, so the next try comes after another wait, but it
// leaves count, mask and scale alone. A full count holds the timer at 0.
TEST(Group18_203, MissingChildrenAreReplacedOneAtATimeAfterMoreThan100Frames) {
    struct Case {
        std::string name;
        int32_t count, timer;
        uint32_t child;
        bool spawns;
        int32_t count_after, timer_after;
        uint32_t mask_after;
        float scale_after;
    };
    const Case cases[] = {
        {"full", 5, 150, 0x80210000, false, 5, 0, 0x7, -1.0f},
        {"waiting", 3, 100, 0x80210000, false, 3, 100, 0x7, -1.0f},
        {"replaced", 3, 101, 0x80210000, true, 4, 0, 0xF, 0.0f},
        {"spawn failed", 3, 101, 0, true, 3, 0, 0x7, -1.0f},
    };
    for (const Case& c : cases) {
        State1 s;
        s.child = c.child;
        word(s.h, obj + 0xF8, c.count);
        word(s.h, obj + 0x154, c.timer);
        floats(s.h, obj + 0xFC, {-1.0f});
        s.run();
        ASSERT_EQ(s.spawn.calls().size(), c.spawns ? 1u : 0u) << c.name;
        if (c.spawns) {
            EXPECT_EQ(call_args(s.spawn.calls()[0], 4), (std::vector<uint32_t>{3, 0, 0, 0}));
            EXPECT_EQ(s.spawn.calls()[0].stack_words<3>(), (std::array<uint32_t, 3>{obj, 85, 0x13004668}));
        }
        EXPECT_EQ(s32_at(s.h, obj + 0xF8), c.count_after) << c.name;
        EXPECT_EQ(s32_at(s.h, obj + 0x154), c.timer_after) << c.name;
        EXPECT_EQ(s.h.rdram.word(obj + 0xF4), c.mask_after) << c.name;
        EXPECT_EQ(s.h.rdram.f32(obj + 0xFC), c.scale_after) << c.name;
        ASSERT_EQ(s.scale.calls().size(), c.child && c.spawns ? 1u : 0u) << c.name;
        if (!s.scale.calls().empty()) {
            EXPECT_EQ(call_args(s.scale.calls()[0], 2), (std::vector<uint32_t>{c.child, bits(0.0f)}));
        }
    }
}

TEST(Group18_203, YawTargetKeepsTurningOrFollowsAnObstacle) {
    {
        State1 s;
        // While this flag is set, the frame goes to the continuing turn alone, toward the stored
        // target in steps of 512. Its result 0 clears the flag, and the obstacle check and the
        // normal turn wait for the next frame.
        word(s.h, obj + 0x10C, 1);
        s.still_turning = 0;
        s.run();
        ASSERT_EQ(s.keep_turning.calls().size(), 1u);
        EXPECT_EQ(call_args(s.keep_turning.calls()[0], 2), (std::vector<uint32_t>{0x0555, 512}));
        EXPECT_EQ(s32_at(s.h, obj + 0x10C), 0);
        EXPECT_EQ(s.avoid.calls().size(), 0u);
        EXPECT_EQ(s.turn.calls().size(), 0u);
    }
    for (const float d : {3000.0f, 2999.0f}) {
        State1 s;
        s.avoided = 1;
        floats(s.h, obj + 0x15C, {d});
        // An obstacle takes priority over a hold that is still running: the counter stays 9 and is
        // not counted down.
        word(s.h, obj + 0x108, 9);
        s.run();
        ASSERT_EQ(s.avoid.calls().size(), 1u);
        EXPECT_EQ(s.avoid.calls()[0].a[0], obj + 0x104);
        // At or past the straight distance the target is P's direction first.
        EXPECT_EQ(s.seen_target, d >= 3000.0f ? 0x2000u : 0x0555u) << d;
        // The flag is set here so that the next frame goes on turning toward the obstacle check's
        // target instead of choosing a new one.
        EXPECT_EQ(s32_at(s.h, obj + 0x10C), 1);
        EXPECT_EQ(s32_at(s.h, obj + 0x108), 9);
        // The turn takes the target that the obstacle check wrote.
        ASSERT_EQ(s.turn.calls().size(), 1u);
        EXPECT_EQ(call_args(s.turn.calls()[0], 2), (std::vector<uint32_t>{0x00017777, 512}));
    }
}

TEST(Group18_203, YawTargetFollowsTheDistanceAndYawThatTheHomeCheckLeaves) {
    struct Case {
        std::string name;
        float after;     // O+0x15C after the home check (500.0 before it)
        int32_t yaw;     // O+0x160 after it (0x2000 before it)
        uint32_t seen;   // O+0x104 when the obstacle check runs
        int32_t target;  // O+0x104 after
        size_t wanders;
    };
    // The target can be written twice in one frame. At 3500.0 it is first P's yaw, which the
    // obstacle check sees, and then the random heading, since that distance is also above 2000.0.
    // At 2500.0 just the second write happens, so the check still sees 0x0555.
    const Case cases[] = {
        {"beyond the straight distance: the yaw it gives", 3500.0f, 0x6000, 0x6000, 0x1234, 1},
        {"far from P: a random heading", 2500.0f, 0x6000, 0x0555, 0x1234, 1},
        {"near: circles the yaw it gives", 1000.0f, 0x6000, 0x0555, 0x6000 + 8384, 0},
    };
    for (const Case& c : cases) {
        State1 s;
        s.redirects = true;
        s.home_distance = c.after;
        s.home_yaw = c.yaw;
        word(s.h, obj + 0xC8, 0x7000);
        s.run();
        EXPECT_EQ(s.seen_target, c.seen) << c.name;
        EXPECT_EQ(s32_at(s.h, obj + 0x104), c.target) << c.name;
        EXPECT_EQ(s.wander.calls().size(), c.wanders) << c.name;
    }
}

TEST(Group18_203, YawTargetHoldsThenWandersFarOrCirclesPNear) {
    struct Case {
        std::string name;
        int32_t hold;
        float distance;
        int32_t p_yaw, yaw; // O+0x160, O+0xC8
        int32_t target, hold_after;
    };
    // When near, the target is P's yaw plus or minus 16384 - 10 x (distance - 200), cut to a whole
    // number and held within 0 to 16384. At 1000.0 that is 8384, at 1000.05 it is 8383.5 and so
    // 8383, and at 2000.0 it is -1616 and so 0. The sign follows the 16-bit difference between O's
    // yaw and P's: 0x7FFF - 0x10000 wraps to a positive 0x7FFF, so the offset is added.
    const Case cases[] = {
        {"holding", 3, 500.0f, 0x2000, 0x2000, 0x0555, 2},
        {"far", 0, 2000.5f, 0x2000, 0x2000, 0x1234, 44},
        {"at 200", 0, 200.0f, 0x2000, 0x2000, 0x2000 + 16384, 0},
        {"nearer", 0, 100.0f, 0x2000, 0x2000, 0x2000 + 16384, 0},
        {"just inside 200", 0, 199.9f, 0x2000, 0x2000, 0x2000 + 16384, 0}, // 16385 before the clamp
        {"at 1000", 0, 1000.0f, 0x2000, 0x2000, 0x2000 + 8384, 0},
        {"inexact", 0, 1000.05f, 0x2000, 0x2000, 0x2000 + 8383, 0},
        {"at 2000", 0, 2000.0f, 0x2000, 0x2000, 0x2000, 0},
        {"P to the left", 0, 1000.0f, 0x2000, 0x1000, 0x2000 - 8384, 0},
        {"P behind, wrapped", 0, 1000.0f, 0x10000, 0x7FFF, 0x10000 + 8384, 0},
    };
    for (const Case& c : cases) {
        State1 s;
        word(s.h, obj + 0x108, c.hold);
        floats(s.h, obj + 0x15C, {c.distance});
        word(s.h, obj + 0x160, c.p_yaw);
        word(s.h, obj + 0xC8, c.yaw);
        call_log().clear();
        s.run();
        EXPECT_EQ(s32_at(s.h, obj + 0x104), c.target) << c.name;
        EXPECT_EQ(s32_at(s.h, obj + 0x108), c.hold_after) << c.name;
        EXPECT_EQ(s32_at(s.h, obj + 0x10C), 0) << c.name;
        ASSERT_EQ(s.turn.calls().size(), 1u);
        // The turn gets the same full word that was stored, even above 16 bits, as in the wrapped
        // case.
        EXPECT_EQ(s.turn.calls()[0].a[0], static_cast<uint32_t>(c.target)) << c.name;
        if (c.distance > 2000.0f && c.hold == 0) {
            EXPECT_EQ(s.wander.calls()[0].a[0], 8192u);
            EXPECT_EQ(call_args(s.hold.calls()[0], 2), (std::vector<uint32_t>{30, 50}));
            // Both draw random numbers: the heading first, then the hold.
            const auto order = callee_order();
            const auto at = std::find(order.begin(), order.end(), callee_id(fn::func_802FAA64));
            // These two asserts must come before the read of the following entry, which would
            // otherwise go past the end of the list.
            ASSERT_NE(at, order.end());
            ASSERT_NE(at + 1, order.end());
            EXPECT_EQ(*(at + 1), callee_id(fn::func_802FA964));
        }
    }
}

TEST(Group18_203, StateTwoGoesBackHomeToStateZero) {
    // The starting value -5 is not a state used here, so a fake that was not called cannot look
    // like a state of 0.
    int32_t state_seen = -5;
    Fake<fn::func_802A184C> home{[&state_seen](uint8_t* r, velkor_context*) { state_seen = lw_s(r, obj + 0x14C); }};
    Harness h;
    plant_objects(h);
    word(h, obj + 0x14C, 2);
    h.call(func_802FE37C, {{obj + 0x14C, 4}});
    EXPECT_EQ(home.calls().size(), 1u);
    // The state is already 0 when the home routine runs, so the write comes before the call. The
    // order matters if that routine reads or changes the state.
    EXPECT_EQ(state_seen, 0);
    EXPECT_EQ(s32_at(h, obj + 0x14C), 0);
}
