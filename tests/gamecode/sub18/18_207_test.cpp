// Object tethered by a five-point chain: set-up, chain physics and lunge.
#include "state_fakes.h"

#include <array>
#include <bit>
#include <string>

using namespace gvda;
using namespace sub18;
using gvda::testing::call_log;
using gvda::testing::Fake;

namespace {

// Drives six routines of a chained object through its set-up, the chain's movement, the watch, the
// lunge and a later wait, with fakes as callees. Set-up allocates the five points and stores their
// address at obj+0xF4, where the chain step and the lunge tests plant it themselves. The unit at
// obj+0xF8 and the link length at obj+0xFC limit how far the points may spread, and the watch and
// lunge change both. The watch starts the lunge by setting the sub-state at obj+0x150 to 1, and
// the lunge sets it back to 0 once its shake has died down.
constexpr uint32_t other_obj = 0x80203000;
constexpr uint32_t pool_pointer = 0x8036117C;
constexpr uint32_t pool = 0x80250000;
constexpr uint32_t chain = 0x80260000;
constexpr uint32_t anchor = 0x80270000;
constexpr uint32_t setup_at = 0x80338A8C;
constexpr uint32_t counter = 0x8032D5D4;


using Point = std::array<float, 3>;
// Each point takes 20 bytes, three floats and then two more words, so five points fill the 100
// bytes that set-up asks for. The last two words get marker values, so that a step writing past
// the coordinates shows up.
void plant_chain(Harness& h, const std::array<Point, 5>& p) {
    for (uint32_t i = 0; i < 5; ++i) {
        floats(h, chain + 20 * i, {p[i][0], p[i][1], p[i][2]});
        h.rdram.write_words(chain + 20 * i + 12, {0x11112222, 0x33334444});
    }
}
Point point_at(Harness& h, uint32_t i) {
    const uint32_t at = chain + 20 * i;
    return {h.rdram.f32(at), h.rdram.f32(at + 4), h.rdram.f32(at + 8)};
}

} // namespace

TEST(Group18_207, SetUpNeedsPNearTheChainsMemoryAndTheAnchor) {
    struct Case {
        std::string name;
        float distance; // set-up distance 800
        uint32_t block, spawned_anchor;
        size_t allocs, clears, links;
        int32_t state;
    };
    // Each row lets set-up get one step further before it stops. The distance limit is strict:
    // 800.0 does nothing and 799.0 allocates. Without an anchor the points are already cleared,
    // yet no link is spawned and the state stays 0, so only the complete row reaches state 1.
    const Case cases[] = {
        {"P away", 800.0f, chain, anchor, 0, 0, 0, 0},
        {"no memory", 799.0f, 0, anchor, 1, 0, 0, 0},
        {"no anchor", 799.0f, chain, 0, 1, 5, 0, 0},
        {"complete", 799.0f, chain, anchor, 1, 5, 4, 1},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80278C58> alloc{returns(c.block)};
        Fake<fn::func_802A2ED4> clear;
        Fake<fn::func_802A184C> home;
        Fake<fn::func_8029EDCC> spawn_anchor{returns(c.spawned_anchor)};
        Fake<fn::func_8029EF64> spawn_link{returns(0x80280000)};
        Fake<fn::func_8029F694> show;
        Harness h;
        plant_objects(h);
        h.rdram.write_f32(setup_at, 800.0f);
        word(h, pool_pointer, static_cast<int32_t>(pool));
        floats(h, obj + 0x15C, {c.distance});
        // A value that is neither 0 nor the anchor's address, so that storing a failed spawn's 0
        // can be seen.
        word(h, obj + 0x68, 0x12345678);
        call_log().clear();
        h.call(func_802FFC60, {{obj, 0x260}});
        if (c.links) {
            // Memory has to come first, as the clears write into it. The four links follow the
            // anchor, because a failed anchor must leave none of them behind.
            std::vector<uint32_t> order = {callee_id(fn::func_80278C58)};
            order.insert(order.end(), 5, callee_id(fn::func_802A2ED4));
            order.push_back(callee_id(fn::func_802A184C));
            order.push_back(callee_id(fn::func_8029EDCC));
            order.insert(order.end(), 4, callee_id(fn::func_8029EF64));
            order.push_back(callee_id(fn::func_8029F694));
            EXPECT_EQ(callee_order(), order);
        }
        ASSERT_EQ(alloc.calls().size(), c.allocs) << c.name;
        if (c.allocs) {
            EXPECT_EQ(call_args(alloc.calls()[0], 2), (std::vector<uint32_t>{pool, 100}));
        }
        ASSERT_EQ(clear.calls().size(), c.clears) << c.name;
        for (uint32_t i = 0; i < c.clears; ++i) EXPECT_EQ(clear.calls()[i].a[0], chain + 20 * i);
        EXPECT_EQ(home.calls().size(), c.clears ? 1u : 0u);
        if (c.clears) {
            EXPECT_EQ(h.rdram.word(obj + 0xF4), chain);
            EXPECT_EQ(call_args(spawn_anchor.calls()[0], 3), (std::vector<uint32_t>{obj, 0, 0x130047E4}));
            // The spawn result is stored before it is tested, so in the row without an anchor this
            // word turns into 0.
            EXPECT_EQ(h.rdram.word(obj + 0x68), c.spawned_anchor) << c.name;
        }
        ASSERT_EQ(spawn_link.calls().size(), c.links) << c.name;
        for (uint32_t j = 0; j < c.links; ++j) {
            EXPECT_EQ(call_args(spawn_link.calls()[j], 4), (std::vector<uint32_t>{j + 1, 0, 0, 0}));
            // Arguments after the fourth travel on the stack in this calling convention, so they
            // are read from there and not from the registers.
            EXPECT_EQ(spawn_link.calls()[j].stack_words<3>(), (std::array<uint32_t, 3>{obj, 101, 0x130047E4}));
        }
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state) << c.name;
        // The state doubles as the expected count here: it is 1 only in the complete row, the only
        // one that calls this routine.
        EXPECT_EQ(show.calls().size(), static_cast<size_t>(c.state));
    }
}

TEST(Group18_207, ChainStepLetsPointsFallAndKeepsThemWithinLinkAndReach) {
    struct Case {
        std::string name;
        float vel_y, unit, link;
        std::array<Point, 5> before, after;
    };
    // Traced by row. With a velocity of -5, height 10 falls to 5 and height 2 stops at 0, while
    // velocities of 0 and 3 put the height of 20 straight to 0. In the second row point 4 lies 8
    // from the moved point 3 and is pulled in to 5, so each point is measured from its neighbour's
    // new place. In the third the reach at point 4 is 1 * 2.0, so (3, 0, 4), of length 5, is
    // scaled by 0.4 to (1.2, 0, 1.6).
    const Case cases[] = {
        {"fall with the velocity, floor at the anchor, point 0 kept", -5.0f, 100.0f, 1000.0f,
         {{{0, -7, 0}, {3, 2, 4}, {6, 10, 8}, {0, 0, 0}, {0, 0, 0}}},
         {{{0, -7, 0}, {3, 0, 4}, {6, 5, 8}, {0, 0, 0}, {0, 0, 0}}}},
        {"links no longer than the link length", 0.0f, 100.0f, 5.0f,
         {{{0, 0, 0}, {0, 20, 10}, {0, 20, 0}, {0, 20, 12}, {8, 20, 5}}},
         {{{0, 0, 0}, {0, 0, 5}, {0, 0, 0}, {0, 0, 5}, {5, 0, 5}}}},
        {"point i within 5 - i units of the anchor", 3.0f, 2.0f, 1000.0f,
         {{{0, 0, 0}, {0, 20, 6}, {0, 20, 6}, {0, 20, 10}, {3, 20, 4}}},
         {{{0, 0, 0}, {0, 0, 6}, {0, 0, 6}, {0, 0, 4}, {1.2f, 0, 1.6f}}}},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80323A50> sqrt_fake{root};
        Harness h;
        plant_objects(h);
        word(h, obj + 0xF4, static_cast<int32_t>(chain));
        floats(h, obj + 0xB0, {c.vel_y});
        floats(h, obj + 0xF8, {c.unit, c.link});
        plant_chain(h, c.before);
        h.call(func_802FFDAC, {{chain, 100}});
        for (uint32_t i = 0; i < 5; ++i) {
            EXPECT_EQ(point_at(h, i), c.after[i]) << c.name << " point " << i;
            EXPECT_EQ(h.rdram.word(chain + 20 * i + 12), 0x11112222u);
            EXPECT_EQ(h.rdram.word(chain + 20 * i + 16), 0x33334444u);
        }
        // Points 1 to 4 take two lengths each, one to the previous point and one to the anchor.
        // Point 0 is never measured or moved.
        EXPECT_EQ(sqrt_fake.calls().size(), 8u);
    }
}

TEST(Group18_207, ChainStepSumsTheSquaresInOrderAndScalesByTheRatio) {
    // Inexact coordinates: the lengths are sqrt((x*x + y*y) + z*z), and a vector too long is
    // multiplied by (limit / length); another grouping or (v * limit) / length gives other bits.
    Fake<fn::func_80323A50> sqrt_fake{root};
    Harness h;
    plant_objects(h);
    word(h, obj + 0xF4, static_cast<int32_t>(chain));
    floats(h, obj + 0xB0, {-0.3f});
    floats(h, obj + 0xF8, {2.7f, 1.9f});
    plant_chain(h, {{{2.2f, 4.4f, 5.3f}, {8.0f, 4.3f, 7.6f}, {-8.5f, -0.6f, 8.0f}, {2.7f, 7.2f, -7.0f},
                     {-0.6f, -4.6f, 0.8f}}});
    h.call(func_802FFDAC, {{chain, 100}});
    // Point 0 comes back with its planted bits. Comparing bit patterns catches a difference in the
    // last place that a tolerance would hide.
    const std::array<std::array<uint32_t, 3>, 5> expected = {{{0x400CCCCD, 0x408CCCCD, 0x40A9999A},
                                                              {0x407D9AE8, 0x4088E901, 0x40BFF76E},
                                                              {0x400BE5C6, 0x406AC8C0, 0x40C91860},
                                                              {0x3FF17475, 0x405C3497, 0x406D6E85},
                                                              {0x3F3C9DFA, 0x3FD35C62, 0x400053DB}}};
    for (uint32_t i = 0; i < 5; ++i) {
        const Point p = point_at(h, i);
        EXPECT_EQ((std::array<uint32_t, 3>{bits(p[0]), bits(p[1]), bits(p[2])}), expected[i]) << "point " << i;
    }
}

TEST(Group18_207, LinkUnitGrowsTowardItsSizeAndTheLinkLengthFollows) {
    // Writing a fixed 77.0 instead of a real step shows when the link length is copied: a copy
    // taken before this call would hold 70.0.
    Fake<fn::func_802FA544> approach{[](uint8_t* r, velkor_context* ctx) {
        swc1(r, gpr(ctx, reg::a0), 77.0f);
        set_gpr(ctx, reg::v0, 0);
    }};
    Harness h;
    plant_objects(h);
    floats(h, obj + 0xF8, {70.0f, 1.0f});
    h.call(func_8030009C, {{obj + 0xF8, 8}});
    ASSERT_EQ(approach.calls().size(), 1u);
    EXPECT_EQ(call_args(approach.calls()[0], 3), (std::vector<uint32_t>{obj + 0xF8, bits(150.0f), bits(4.0f)}));
    EXPECT_EQ(h.rdram.f32(obj + 0xFC), 77.0f);
}

namespace {

// Fixture for the watch, set up with contact and a unit that can still grow. The approach and turn
// fakes really move their values, so later steps of the same run see the result; the angle gap and
// the frame answer come from the plain fields whatever the arguments are. As the lambdas capture
// `this`, a Watch must not be copied or moved.
struct Watch {
    uint32_t gap = 0, at_frame = 0, motion_pitch = 0x0C00, switch_to = 0;
    Fake<fn::func_802FA544> approach{approach_f32};
    Fake<fn::func_802FA660> pitch{[this](uint8_t* r, velkor_context* ctx) {
        if (switch_to != 0) {
            sw(r, current_pointer, switch_to);
        }
        set_gpr(ctx, reg::v0, 0);
    }};
    Fake<fn::func_8029E5EC> turn{turn_yaw};
    Fake<fn::func_802A11A8> angle_gap{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, gap); }};
    Fake<fn::func_802CA1E0> sound;
    Fake<fn::func_802A0008> frame{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, at_frame); }};
    Fake<fn::func_8029FE6C> hold_frame;
    Fake<fn::func_802F9770> motion{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, motion_pitch); }};
    Harness h;

    Watch() {
        plant_objects(h);
        word(h, obj + 0xEC, 0x2);
        word(h, obj + 0x160, 0x2468);
        word(h, obj + 0xC8, 0x1357);
        floats(h, obj + 0xB8, {3.0f, 0.0f});
        floats(h, obj + 0xB0, {-1.0f});
        // Neither the expected -4.0 nor 0.0, so both outcomes of a run show as a write.
        floats(h, obj + 0xE4, {-9.0f});
        floats(h, obj + 0xF8, {120.0f, 5.0f});
    }
    void run() { h.call(func_803000E4, {{obj, 0x260}}); }
};

} // namespace

TEST(Group18_207, WatchTurnsTowardPAndWaitsWithoutContact) {
    Watch w;
    // Bit 0x4 alone does not count as contact, so the turn uses the slower rate of 400, the timer
    // restarts at 0 and the gap to the target is never measured.
    word(w.h, obj + 0xEC, 0x4);
    word(w.h, obj + 0x154, 50);
    call_log().clear();
    w.run();
    EXPECT_EQ(callee_order(), (std::vector<uint32_t>{callee_id(fn::func_802FA544), callee_id(fn::func_802FA660),
                                                     callee_id(fn::func_8029E5EC)}));
    EXPECT_EQ(w.h.rdram.f32(obj + 0xE4), -4.0f);
    EXPECT_EQ(w.approach.calls().size(), 1u); // the link unit's step
    EXPECT_EQ(call_args(w.pitch.calls()[0], 2), (std::vector<uint32_t>{0, 256}));
    ASSERT_EQ(w.turn.calls().size(), 1u);
    EXPECT_EQ(call_args(w.turn.calls()[0], 2), (std::vector<uint32_t>{0x2468, 400}));
    EXPECT_EQ(s32_at(w.h, obj + 0x154), 0);
    EXPECT_EQ(w.angle_gap.calls().size(), 0u);
}

TEST(Group18_207, WatchHopsWhileTurningAndLungesAfter40FramesAtFrameZero) {
    struct Case {
        std::string name;
        uint32_t gap, at_frame;
        int32_t timer;
        bool hops, held, lunges;
        int32_t timer_after;
        float speed;
    };
    // A gap of 2048 still hops and 2047 counts as facing. While facing, a timer of up to 30 stops
    // the object; past 30 the speed is left at 3.0. Away from frame 0 the timer steps back, 35 to
    // 34, which keeps the wait from running on until the frame comes round. At frame 0 the
    // animation is held, and only a timer above 40 lunges: 40 waits, 41 goes.
    const Case cases[] = {
        {"turning", 2048, 1, 50, true, false, false, 50, 10.0f},
        {"facing, early", 2047, 1, 30, false, false, false, 30, 0.0f},
        {"facing, waiting for frame 0", 0, 0, 35, false, false, false, 34, 3.0f},
        {"facing, at frame 0", 0, 1, 31, false, true, false, 31, 3.0f},
        {"facing, at frame 0, 40", 0, 1, 40, false, true, false, 40, 3.0f},
        {"lunge", 0, 1, 41, false, true, true, 41, 140.0f},
    };
    for (const Case& c : cases) {
        Watch w;
        w.gap = c.gap;
        w.at_frame = c.at_frame;
        word(w.h, obj + 0x154, c.timer);
        w.run();
        EXPECT_EQ(call_args(w.turn.calls()[0], 2), (std::vector<uint32_t>{0x2468, 1024}));
        // The gap is measured from the yaw the turn left: 0x1357 turned by 1024 toward 0x2468.
        EXPECT_EQ(call_args(w.angle_gap.calls()[0], 2), (std::vector<uint32_t>{0x2468, 0x1757}));
        EXPECT_EQ(s32_at(w.h, obj + 0x154), c.timer_after) << c.name;
        EXPECT_EQ(w.h.rdram.f32(obj + 0xB8), c.speed) << c.name;
        EXPECT_EQ(w.hold_frame.calls().size(), c.held ? 1u : 0u) << c.name;
        ASSERT_EQ(w.sound.calls().size(), c.hops || c.lunges ? 1u : 0u) << c.name;
        if (c.hops) {
            EXPECT_EQ(w.sound.calls()[0].a[0], 0x30390081u);
            EXPECT_EQ(w.h.rdram.f32(obj + 0xB0), 20.0f);
        }
        // The frame check is expected only for a facing object with its timer past 30; in the
        // other rows calls()[0] might not exist.
        if (c.timer > 30 && c.gap < 2048) {
            EXPECT_EQ(w.frame.calls()[0].a[0], 0u);
        }
        EXPECT_EQ(s32_at(w.h, obj + 0x150), c.lunges ? 1 : 0) << c.name;
        if (c.lunges) {
            EXPECT_EQ(w.sound.calls()[0].a[0], 0x303A0081u);
            EXPECT_EQ(w.h.rdram.f32(obj + 0xF8), 180.0f);
            // The lunge takes the same rise as the hop, but with obj+0xE4 at 0.0 instead of -4.0,
            // and the pitch from the motion callee is kept at obj+0x10C for the flight.
            EXPECT_EQ(w.h.rdram.f32(obj + 0xB0), 20.0f);
            EXPECT_EQ(w.h.rdram.f32(obj + 0xE4), 0.0f);
            EXPECT_EQ(w.h.rdram.word(obj + 0x10C), 0x0C00u);
            EXPECT_EQ(w.h.rdram.f32(obj + 0xFC), 124.0f); // the link length took the grown unit before the lunge
        } else {
            EXPECT_EQ(w.h.rdram.f32(obj + 0xE4), -4.0f);
        }
    }
}

TEST(Group18_207, WatchReReadsTheCurrentObjectAfterEachCall) {
    Watch w;
    w.switch_to = other_obj;
    word(w.h, obj + 0x154, 9);
    // Both timers start at the same value, so whichever one is cleared names the object that was
    // used after the switch.
    word(w.h, other_obj + 0x154, 9);
    word(w.h, other_obj + 0x160, 0x0555);
    w.h.call(func_803000E4, {{current_pointer, 4}, {obj, 0x260}, {other_obj, 0x260}});
    ASSERT_EQ(w.turn.calls().size(), 1u);
    // The rate of 400 also belongs to the new object: obj has its contact bit set and would have
    // turned at 1024.
    EXPECT_EQ(call_args(w.turn.calls()[0], 2), (std::vector<uint32_t>{0x0555, 400}));
    EXPECT_EQ(s32_at(w.h, other_obj + 0x154), 0);
    EXPECT_EQ(s32_at(w.h, obj + 0x154), 9);
}

namespace {

// Fixture for the lunge, in sub-state 1 with a unit of 180. It plants neither speed nor timer,
// because a nonzero speed selects the flight and zero the stopped half, so each test sets its own.
// The lambda captures `this`, so a Lunge must stay where it was built.
struct Lunge {
    uint32_t away = 0x6000;
    Fake<fn::func_802FA6D4> pitch{returns(0)};
    Fake<fn::func_8037A9A8> atan{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, away); }};
    Fake<fn::func_8029E5EC> turn{returns(0)};
    Fake<fn::func_802FA544> calm{approach_f32};
    Fake<fn::func_8029FE6C> hold_frame;
    Harness h;

    Lunge() {
        plant_objects(h);
        word(h, obj + 0xF4, static_cast<int32_t>(chain));
        // Only point 0 matters here, and its x and z differ in size and sign so that swapped
        // arguments to the arctangent would show.
        plant_chain(h, {{{11.0f, 0.0f, -22.0f}, {}, {}, {}, {}}});
        word(h, obj + 0x10C, 0x0C00);
        word(h, obj + 0x150, 1);
        floats(h, obj + 0xF8, {180.0f, 9.0f, 800.0f, 30.0f});
    }
    void run() { h.call(func_803002F4, {{obj, 0x260}}); }
};

} // namespace

TEST(Group18_207, LungeFliesUntilTheChainIsTaut) {
    struct Case {
        float distance;
        int32_t taut;
        float speed, link;
    };
    // The link length is (s / 220.0) x the unit: at 0x442A0148 from the anchor that gives
    // 0x4333FBCE, where (s x the unit) / 220.0 gives 0x4333FBCF.
    const float inexact = std::bit_cast<float>(0x442A0148u);
    // The link length shrinks near full stretch. With s = 900 - distance, capped at 220, it is s /
    // 220 of the unit: 680 gives exactly the full 180, 679 is capped to the same value and 681
    // gives 219 / 220 of it. The first row is also taut, and that flag, not the distance, stops
    // the flight.
    for (const Case c : {Case{800.0f, 1, 0.0f, 100.0f / 220.0f * 180.0f}, Case{679.0f, 0, 140.0f, 180.0f},
                         Case{680.0f, 0, 140.0f, 180.0f}, Case{681.0f, 0, 140.0f, 219.0f / 220.0f * 180.0f},
                         Case{inexact, 0, 140.0f, std::bit_cast<float>(0x4333FBCEu)}}) {
        Lunge l;
        floats(l.h, obj + 0xB8, {140.0f});
        floats(l.h, obj + 0xB0, {20.0f});
        floats(l.h, obj + 0x100, {c.distance, 5.0f});
        word(l.h, obj + 0x108, c.taut);
        word(l.h, obj + 0x154, 7);
        l.run();
        EXPECT_EQ(call_args(l.pitch.calls()[0], 2), (std::vector<uint32_t>{0x0C00, 1024}));
        EXPECT_EQ(l.h.rdram.f32(obj + 0xB8), c.speed) << c.distance;
        EXPECT_EQ(l.h.rdram.f32(obj + 0xB0), c.taut ? 0.0f : 20.0f);
        // Being taut loads the shake's amplitude with 30.0 for the stopped half to wear down; in
        // flight the planted 5.0 stays.
        EXPECT_EQ(l.h.rdram.f32(obj + 0x104), c.taut ? 30.0f : 5.0f);
        EXPECT_EQ(l.h.rdram.f32(obj + 0xFC), c.link) << c.distance;
        EXPECT_EQ(s32_at(l.h, obj + 0x154), 0);
        EXPECT_EQ(l.hold_frame.calls().size(), 1u);
        EXPECT_EQ(l.turn.calls().size(), 0u);
    }
}

TEST(Group18_207, StoppedLungeFacesAwayFromTheAnchorAndShakesUntilCalm) {
    struct Case {
        float amplitude;
        uint32_t counter;
        int32_t timer;
        float link;
        int32_t sub_state;
        bool held;
    };
    // The amplitude loses 0.8 a frame: 3.0 becomes 2.2, positive on the even count 4 and negative
    // on 5. The sub-state ends only if the amplitude was already 0 on entry, so 0.5 reaches 0 in
    // this frame but leaves one frame later. The animation is held while the timer is below 30: at
    // 29 it is, at 30 it is not.
    const Case cases[] = {{3.0f, 4, 29, 2.2f, 1, true}, {3.0f, 5, 30, -2.2f, 1, false}, {0.0f, 5, 0, -0.0f, 0, true},
                          {0.5f, 5, 0, -0.0f, 1, true}};
    for (const Case& c : cases) {
        Lunge l;
        floats(l.h, obj + 0xB8, {0.0f});
        floats(l.h, obj + 0x104, {c.amplitude});
        word(l.h, counter, static_cast<int32_t>(c.counter));
        word(l.h, obj + 0x154, c.timer);
        l.run();
        ASSERT_EQ(l.atan.calls().size(), 1u);
        // The depth goes in first and the sideways offset second, both taken from point 0, which
        // gives the yaw pointing away from the anchor.
        EXPECT_EQ(l.atan.calls()[0].f12, -22.0f);
        EXPECT_EQ(l.atan.calls()[0].f14, 11.0f);
        EXPECT_EQ(call_args(l.turn.calls()[0], 2), (std::vector<uint32_t>{0x6000, 4096}));
        ASSERT_EQ(l.calm.calls().size(), c.amplitude != 0.0f ? 1u : 0u);
        if (!l.calm.calls().empty()) {
            EXPECT_EQ(call_args(l.calm.calls()[0], 3), (std::vector<uint32_t>{obj + 0x104, bits(0.0f), bits(0.8f)}));
        }
        // The shake's amplitude after this frame's step toward 0 (0.5 reaches it), negated on odd counts.
        EXPECT_EQ(bits(l.h.rdram.f32(obj + 0xFC)), bits(c.link)) << c.counter;
        EXPECT_EQ(s32_at(l.h, obj + 0x150), c.sub_state);
        EXPECT_EQ(s32_at(l.h, obj + 0x154), c.timer);
        EXPECT_EQ(l.hold_frame.calls().size(), c.held ? 1u : 0u);
    }
}

TEST(Group18_207, SubModeOneWaitsForTheOperationOnTheGround) {
    struct Case {
        uint32_t driven, status;
        uint32_t started;
        bool next;
        size_t operation_calls;
    };
    // The operation is tried only when the first callee returns 2 and one of the two lowest status
    // bits is set, so the rows with 1 or with bit 0x4 never reach it. Its result must be exactly
    // 1: both 0 and -1 leave the sub-mode as it is, to be tried again.
    const Case cases[] = {{2, 0x1, 1, true, 1},  {2, 0x2, 1, true, 1},  {1, 0x1, 1, false, 0},
                          {2, 0x4, 1, false, 0}, {2, 0x1, static_cast<uint32_t>(-1), false, 1}, {2, 0x1, 0, false, 1}};
    for (const Case& c : cases) {
        Fake<fn::func_80257640> drive{returns(c.driven)};
        Fake<fn::func_8029000C> operation{returns(c.started)};
        Harness h;
        plant_objects(h);
        word(h, obj + 0xEC, static_cast<int32_t>(c.status));
        word(h, obj + 0x1AC, 1);
        word(h, obj + 0x154, 12);
        floats(h, obj + 0xB8, {5.0f});
        h.call(func_803004F0, {{obj, 0x260}});
        // Speed and obj+0xE4 are set in all six rows, so the object is stopped even in frames
        // where the wait goes on.
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), 0.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xE4), -4.0f);
        EXPECT_EQ(drive.calls()[0].a[0], 2u);
        ASSERT_EQ(operation.calls().size(), c.operation_calls);
        if (c.operation_calls) {
            EXPECT_EQ(call_args(operation.calls()[0], 2), (std::vector<uint32_t>{173, obj}));
        }
        EXPECT_EQ(s32_at(h, obj + 0x1AC), c.next ? 2 : 1);
        // The timer restarts only together with the move to sub-mode 2; a frame that keeps waiting
        // leaves the 12 untouched.
        EXPECT_EQ(s32_at(h, obj + 0x154), c.next ? 0 : 12);
    }
}
