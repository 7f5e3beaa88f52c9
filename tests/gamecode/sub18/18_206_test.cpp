// Walking object scaled by its size: states 0 to 2 and its two routines.
#include "state_fakes.h"

#include <algorithm>
#include <string>

using namespace gvda;
using namespace sub18;
using gvda::testing::call_log;
using gvda::testing::Fake;

namespace {

// Checks five routines of one state machine, each against a fresh simulated memory where the
// object's fields are words and floats at fixed offsets from obj. A test plants those fields, puts
// fakes in place of the routine's callees, runs the routine, then reads both the recorded calls
// and the changed memory. The word at obj+0x14C is the state that ties the tests together: state 0
// picks a heading or hops into state 2, state 1 ends in the defeat call or the same hop, and state
// 2 goes back to 0 on contact.
constexpr uint32_t other_obj = 0x80203000;
constexpr uint32_t hop_at = 0x80338A74;
constexpr uint32_t accel_at = 0x80338A78;
constexpr uint32_t footstep_at = 0x80338A7C;
constexpr uint32_t chase_at = 0x80338A80;
constexpr uint32_t walk_at = 0x80338A84;


// Several fakes capture `this`, so a Walker must stay where it was built: the fakes in a copy
// would still read the first object's fields. The lambdas read the plain fields at call time,
// which is why tests can set them after construction as long as they do so before the run.
struct Walker {
    uint32_t turning_on = 0, avoided = 0, random = 1, switch_to = 0, seen_target = 0;
    // The home-radius check: when `redirects`, O's distance and yaw toward P become those it gives.
    bool redirects = false;
    float home_distance = 0.0f;
    int32_t home_yaw = 0;
    Fake<fn::func_802CA1E0> sound;
    Fake<fn::func_802FBAB4> home{[this](uint8_t* r, velkor_context*) {
        if (redirects) {
            swc1(r, current_of(r) + 0x15C, home_distance);
            sw(r, current_of(r) + 0x160, static_cast<uint32_t>(home_yaw));
        }
    }};
    // Swapping the current pointer inside a callee shows whether the routine loads that pointer
    // again afterwards or carries on with the object it started with.
    Fake<fn::func_802FA5D0> speed{[this](uint8_t* r, velkor_context* ctx) {
        if (switch_to != 0) {
            sw(r, current_pointer, switch_to);
        }
        set_gpr(ctx, reg::v0, 0);
    }};
    Fake<fn::func_802FA428> steps{returns(0)};
    Fake<fn::func_802FB0CC> keep_turning{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, turning_on); }};
    // Adding 7 to the low bound makes the range visible in the result: a low bound of 20 stores 27
    // and one of 100 stores 107.
    Fake<fn::func_802FA964> hold{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) + 7); }};
    // The obstacle check: with `avoided`, the new target 0x5A5A written through a0.
    Fake<fn::func_802FB01C> avoid{[this](uint8_t* r, velkor_context* ctx) {
        // Read before the write below, so it keeps the heading that the routine had already stored
        // when it made this check.
        seen_target = lw(r, gpr(ctx, reg::a0));
        if (avoided != 0) {
            sw(r, gpr(ctx, reg::a0), 0x5A5A);
        }
        set_gpr(ctx, reg::v0, avoided);
    }};
    Fake<fn::func_80383BB0> rng{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, random); }};
    // The added 0x100 lets a stored heading be traced to the amount passed: 8192 comes back as
    // 0x2100 and 0x6000 as 0x6100.
    Fake<fn::func_802FAA64> wander{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x100 + gpr(ctx, reg::a0)); }};
    Fake<fn::func_8029E5EC> turn{returns(0)};
    Harness h;

    Walker() {
        plant_objects(h);
        h.rdram.write_f32(hop_at, 12.5f);
        h.rdram.write_f32(accel_at, 0.375f);
        h.rdram.write_f32(footstep_at, 3.0f);
        h.rdram.write_f32(chase_at, 6000.0f);
        h.rdram.write_f32(walk_at, 2.5f);
        // The size multiplies the target speed, so with 4.0 planted at obj+0x10C the speed callee
        // receives 8.0.
        floats(h, obj + 0xF8, {2.0f});
        floats(h, obj + 0x10C, {4.0f});
        floats(h, obj + 0x15C, {1000.0f});
        word(h, obj + 0x160, 0x4321);
        word(h, obj + 0x100, 0x0777);
        floats(h, obj + 0xB8, {9.0f});
        floats(h, obj + 0xB0, {1.0f});
    }
    void run(velkor_func_t* f = func_802FF600) { h.call(f, {{obj, 0x260}}); }
};

} // namespace

TEST(Group18_206, HopSoundsAndRisesByTheSize) {
    Fake<fn::func_802CA1E0> sound;
    Harness h;
    plant_objects(h);
    h.rdram.write_f32(hop_at, 12.5f);
    floats(h, obj + 0xF8, {1.5f});
    floats(h, obj + 0xB8, {9.0f});
    // The two ranges span the words checked below. With a size of 1.5 the rise is 12.5 * 1.5 =
    // 18.75, while the 9.0 at obj+0xB8 has to drop to 0.
    h.call(func_802FF518, {{obj + 0xB0, 12}, {obj + 0x14C, 4}});
    ASSERT_EQ(sound.calls().size(), 1u);
    EXPECT_EQ(sound.calls()[0].a[0], 0x502F0081u);
    EXPECT_EQ(s32_at(h, obj + 0x14C), 2);
    EXPECT_EQ(h.rdram.f32(obj + 0xB8), 0.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xB0), 12.5f * 1.5f);
}

TEST(Group18_206, ParameterBitsGoToTheLinkedObject) {
    struct Case {
        uint32_t linked;
        int32_t parameter;
        uint32_t byte, word_after;
    };
    // The byte is the parameter shifted right by 2 and cut to six bits: 0x0B6 gives 0x2D, and
    // 0x1FF gives 0x7F, cut to 0x3F. It lands in bits 8 to 15 and leaves the planted low byte of 1
    // alone. An object linked to itself gets neither the write nor the call.
    const Case cases[] = {{third, 0x1FF, 0x3F, 0x00003F01}, {third, 0x0B6, 0x2D, 0x00002D01}, {obj, 0x1FF, 0, 1}};
    for (const Case& c : cases) {
        Fake<fn::func_8029CE58> mark;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x68, static_cast<int32_t>(c.linked));
        word(h, obj + 0x144, c.parameter);
        word(h, third + 0x188, 1);
        word(h, obj + 0x188, 1);
        h.call(func_802FF584, {{c.linked + 0x188, 4}});
        EXPECT_EQ(h.rdram.word(c.linked + 0x188), c.word_after) << c.parameter;
        ASSERT_EQ(mark.calls().size(), c.linked == obj ? 0u : 1u);
        if (c.linked != obj) {
            EXPECT_EQ(call_args(mark.calls()[0], 2), (std::vector<uint32_t>{c.linked, c.byte}));
        }
    }
}

TEST(Group18_206, StateZeroSpeedFootstepsAndContinuedTurn) {
    // The footstep limit is strict: a target speed equal to 3.0 makes no footstep call, and 3.5
    // makes one. The limit is compared with the unscaled target, not with the 6.0 or 7.0 passed on
    // as the speed.
    for (const float target : {3.0f, 3.5f}) {
        Walker w;
        floats(w.h, obj + 0x10C, {target});
        // A nonzero word here means a turn is already under way. The callee's result replaces it,
        // so a returned 0 ends the turn.
        word(w.h, obj + 0x108, 1);
        w.turning_on = 0;
        call_log().clear();
        w.run();
        EXPECT_EQ(w.home.calls()[0].f12, 1000.0f);
        EXPECT_EQ(w.speed.calls()[0].f12, target * 2.0f);
        EXPECT_EQ(w.speed.calls()[0].f14, 0.375f);
        ASSERT_EQ(w.steps.calls().size(), target > 3.0f ? 1u : 0u);
        if (target > 3.0f) {
            EXPECT_EQ(call_args(w.steps.calls()[0], 3), (std::vector<uint32_t>{2, 17, 0x50200081}));
        }
        EXPECT_EQ(call_args(w.keep_turning.calls()[0], 2), (std::vector<uint32_t>{0x0777, 512}));
        EXPECT_EQ(s32_at(w.h, obj + 0x108), 0);
        // The continued turn has to be the last call of the frame: no obstacle check, random draw
        // or new heading may follow it.
        EXPECT_EQ(callee_order().back(), callee_id(fn::func_802FB0CC));
    }
}

TEST(Group18_206, StateZeroChoosesItsTarget) {
    struct Case {
        std::string name;
        float distance, target;
        uint32_t avoided, random;
        int32_t hold;
        bool hops;
        int32_t yaw, hold_after, turning;
        float target_after;
    };
    // Rows sit on both sides of each limit. Below 500 the routine takes the yaw from obj+0x160,
    // sets the target speed to 20.0 and leaves the hold alone; it also hops at a target speed of
    // 2.0 but not at 2.5. From 6000 it stores that yaw with a hold of 27, then counts down to 26.
    // An obstacle ends the choice early, so the hold stays at 27 and the speed at 4.0. With no
    // hold left, a draw of 8 hops but 6 does not, as only 8 divides by four.
    const Case cases[] = {
        {"obstacle", 1000.0f, 4.0f, 1, 1, 5, false, 0x5A5A, 5, 1, 4.0f},
        {"close and slow", 499.0f, 2.0f, 0, 1, 5, true, 0x4321, 5, 0, 20.0f},
        {"close, fast", 499.0f, 2.5f, 0, 1, 5, false, 0x4321, 5, 0, 20.0f},
        {"at 500, holding", 500.0f, 2.0f, 0, 1, 5, false, 0x0777, 4, 0, 2.5f},
        {"new wander", 1000.0f, 4.0f, 0, 6, 0, false, 0x100 + 8192, 107, 0, 2.5f},
        {"one in four hops", 1000.0f, 4.0f, 0, 8, 0, true, 0x100 + 0x6000, 0, 0, 2.5f},
        {"chasing from far", 6000.0f, 4.0f, 0, 1, 0, false, 0x4321, 26, 0, 2.5f},
        {"chase, then an obstacle", 6000.0f, 4.0f, 1, 1, 0, false, 0x5A5A, 27, 1, 4.0f},
    };
    for (const Case& c : cases) {
        Walker w;
        w.avoided = c.avoided;
        w.random = c.random;
        floats(w.h, obj + 0x15C, {c.distance});
        floats(w.h, obj + 0x10C, {c.target});
        word(w.h, obj + 0xFC, c.hold);
        word(w.h, obj + 0x14C, 0);
        call_log().clear();
        w.run();
        // Picks out the random hop, since the other hopping row is closer than 500 and draws no
        // new heading.
        if (c.hops && c.distance >= 500.0f) {
            // One time in four: the hop (its sound), then the new heading.
            const auto order = callee_order();
            const auto at = std::find(order.begin(), order.end(), callee_id(fn::func_802CA1E0));
            ASSERT_NE(at, order.end());
            ASSERT_NE(at + 1, order.end());
            EXPECT_EQ(*(at + 1), callee_id(fn::func_802FAA64)) << c.name;
        }
        EXPECT_EQ(s32_at(w.h, obj + 0x100), c.yaw) << c.name;
        EXPECT_EQ(s32_at(w.h, obj + 0xFC), c.hold_after) << c.name;
        EXPECT_EQ(s32_at(w.h, obj + 0x108), c.turning) << c.name;
        EXPECT_EQ(w.h.rdram.f32(obj + 0x10C), c.target_after) << c.name;
        EXPECT_EQ(s32_at(w.h, obj + 0x14C), c.hops ? 2 : 0) << c.name;
        EXPECT_EQ(w.sound.calls().size(), c.hops ? 1u : 0u) << c.name;
        EXPECT_EQ(w.avoid.calls()[0].a[0], obj + 0x100);
        EXPECT_EQ(w.seen_target, c.distance >= 6000.0f ? 0x4321u : 0x0777u) << c.name; // the chase sets it first
        ASSERT_EQ(w.turn.calls().size(), 1u);
        // The heading chosen in this frame is already the one turned toward in this frame.
        EXPECT_EQ(call_args(w.turn.calls()[0], 2), (std::vector<uint32_t>{static_cast<uint32_t>(c.yaw), 512})) << c.name;
    }
}

TEST(Group18_206, StateZeroChoosesByTheDistanceAndYawThatTheHomeCheckLeaves) {
    struct Case {
        std::string name;
        float after; // O+0x15C after the home check (1000.0 before it)
        bool hops;
        int32_t yaw, hold_after;
    };
    // Both rows start at 1000.0, where a routine that had read the distance before the home check
    // would just count the hold from 5 to 4 and keep the heading 0x0777. In the far row the result
    // is 20 + 7 - 1 = 26.
    const Case cases[] = {
        {"near after it: hop toward the yaw it gives", 499.0f, true, 0x6000, 5},
        {"far after it: chase the yaw it gives", 6000.0f, false, 0x6000, 26},
    };
    for (const Case& c : cases) {
        Walker w;
        w.redirects = true;
        w.home_distance = c.after;
        w.home_yaw = 0x6000;
        floats(w.h, obj + 0x10C, {2.0f});
        word(w.h, obj + 0xFC, 5);
        w.run();
        EXPECT_EQ(s32_at(w.h, obj + 0x14C), c.hops ? 2 : 0) << c.name;
        EXPECT_EQ(s32_at(w.h, obj + 0x100), c.yaw) << c.name;
        EXPECT_EQ(s32_at(w.h, obj + 0xFC), c.hold_after) << c.name;
    }
}

TEST(Group18_206, HoldRangesAndWanderAmounts) {
    Walker w;
    w.random = 2;
    floats(w.h, obj + 0x15C, {6000.0f});
    word(w.h, obj + 0xFC, 0);
    // The chase sets a hold of 20 + 7 = 27, which the rest of the frame keeps (holding: decremented).
    w.run();
    // A single draw shows that the chase's hold keeps the wander branch from drawing another one,
    // even though the hold was 0 on entry.
    ASSERT_EQ(w.hold.calls().size(), 1u);
    EXPECT_EQ(call_args(w.hold.calls()[0], 2), (std::vector<uint32_t>{20, 30}));
    EXPECT_EQ(s32_at(w.h, obj + 0xFC), 26);
    Walker v;
    v.random = 2;
    word(v.h, obj + 0xFC, 0);
    call_log().clear();
    v.run();
    ASSERT_EQ(v.hold.calls().size(), 1u);
    // Both bounds are 100, so the range passed for a wander hold leaves no spread.
    EXPECT_EQ(call_args(v.hold.calls()[0], 2), (std::vector<uint32_t>{100, 100}));
    EXPECT_EQ(v.wander.calls()[0].a[0], 8192u);
    // The draws in the routine's order: the choice, the new heading, then its hold.
    const auto order = callee_order();
    const auto at = std::find(order.begin(), order.end(), callee_id(fn::func_80383BB0));
    ASSERT_LE(at + 3, order.end());
    EXPECT_EQ(std::vector<uint32_t>(at, at + 3), (std::vector<uint32_t>{callee_id(fn::func_80383BB0), callee_id(fn::func_802FAA64),
                                                                       callee_id(fn::func_802FA964)}));
}

TEST(Group18_206, StateOneIsTheDefeatForVariantTwoElseAHop) {
    // Variants 3 and 0 have to behave alike, so that 2 is tested as the one special value and not
    // as a lower or upper limit.
    for (const int32_t variant : {2, 3, 0}) {
        Fake<fn::func_8029CE58> mark;
        Fake<fn::func_802FB128> defeat;
        Fake<fn::func_802CA1E0> sound;
        Harness h;
        plant_objects(h);
        word(h, obj + 0xF4, variant);
        word(h, obj + 0x68, static_cast<int32_t>(third));
        word(h, obj + 0x198, 4);
        word(h, obj + 0x14C, 1);
        word(h, obj + 0x108, 1);
        word(h, obj + 0x160, 0x4321);
        call_log().clear();
        h.call(func_802FF868, {{obj, 0x260}, {third + 0x188, 4}});
        if (variant == 2) {
            EXPECT_EQ(callee_order(), (std::vector<uint32_t>{callee_id(fn::func_8029CE58), callee_id(fn::func_802FB128)}));
            EXPECT_EQ(s32_at(h, obj + 0x198), 0);
            // The defeat fake writes nothing, so an unchanged 1 shows that the routine leaves the
            // state word alone on this path.
            EXPECT_EQ(s32_at(h, obj + 0x14C), 1);
            continue;
        }
        EXPECT_EQ(defeat.calls().size(), 0u);
        EXPECT_EQ(sound.calls().size(), 1u);
        EXPECT_EQ(s32_at(h, obj + 0x14C), 2);
        EXPECT_EQ(s32_at(h, obj + 0x100), 0x4321);
        EXPECT_EQ(s32_at(h, obj + 0x108), 0);
        EXPECT_EQ(s32_at(h, obj + 0x198), 4);
    }
}

TEST(Group18_206, StateTwoLandsOnContactElseKeepsTurning) {
    struct Case {
        uint32_t status;
        int32_t state;
        size_t turns;
    };
    // Either of the two lowest status bits counts as a landing and skips the turn for that frame.
    // Bit 0x4 alone does not count, so the object stays in state 2 and keeps turning.
    for (const Case c : {Case{0x1, 0, 0}, Case{0x2, 0, 0}, Case{0x4, 2, 1}, Case{0, 2, 1}}) {
        Fake<fn::func_802FADD4> contacts{returns(0)};
        Fake<fn::func_8029E5EC> turn{returns(0)};
        Harness h;
        plant_objects(h);
        word(h, obj + 0x14C, 2);
        word(h, obj + 0xEC, static_cast<int32_t>(c.status));
        word(h, obj + 0x100, 0x1234);
        h.call(func_802FF8E8, {{obj + 0x14C, 4}});
        EXPECT_EQ(contacts.calls()[0].a[0], 0u);
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state) << c.status;
        ASSERT_EQ(turn.calls().size(), c.turns);
        if (c.turns) {
            EXPECT_EQ(call_args(turn.calls()[0], 2), (std::vector<uint32_t>{0x1234, 2048}));
        }
    }
}

TEST(Group18_206, StateZeroReReadsTheCurrentObjectAfterEachCall) {
    Walker w;
    w.switch_to = other_obj;
    floats(w.h, other_obj + 0x10C, {3.5f});
    floats(w.h, other_obj + 0x15C, {1000.0f});
    word(w.h, other_obj + 0x100, 0x0999);
    w.h.call(func_802FF600, {{current_pointer, 4}, {obj, 0x260}, {other_obj, 0x260}});
    EXPECT_EQ(w.steps.calls().size(), 1u); // other_obj's target speed 3.5 is above 3.0
    // This address tells the two objects apart; the footstep count could not, because obj's own
    // target speed of 4.0 is above 3.0 as well.
    EXPECT_EQ(w.avoid.calls()[0].a[0], other_obj + 0x100);
    EXPECT_EQ(w.h.rdram.f32(other_obj + 0x10C), 2.5f);
    EXPECT_EQ(w.h.rdram.f32(obj + 0x10C), 4.0f);
}
