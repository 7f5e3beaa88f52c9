// Object kinds at 0x802EC3D0-0x802EEA7C: rings and their source, the shuttle platform, the hopper and two set-up routines.
#include "unit16c_support.h"

#include <bit>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using unit16c::Object;
using unit16c::w;
using unit16c::sn;

// Checks rings, a moving platform, a hopper and small set-up routines against expected fields and
// recorded calls. A growing ring reaches its source and the object above it through links at 0x68;
// its scale goes to the pass test and the pulse and is kept at 0x1AC, where the passed ring's
// routine later takes it as its base. Routines that share a frame are replaced by fakes, so each
// test sees one step at a time. Float results are often compared by bits, which fixes where a
// value is rounded to single. Cases sit on either side of each limit.
TEST(Group16_180, TheRingPulsesAroundItsBaseScale) {
    for (float s : {1.3f, -0.7f}) {
        SCOPED_TRACE(s);
        Harness h;
        sub16::plant_sine_table(h);
        // The amplitudes for 0x2C and 0x34 come from memory and are planted with different sizes
        // and signs, so swapping them would show. The 0.5 used for 0x30 is not planted.
        h.rdram.write_f64(0x803385C0, 0.15);
        h.rdram.write_f64(0x803385C8, -0.2);
        Object o(h, 2);
        o.s32(0xF4, 0x0001F000);
        o.s32(0xF8, 0x7FFFA123);
        o.s32(0xFC, -0x3456);
        h.float_args(s).call(func_802EC3D0, {o.range()});
        // The scale is widened so that the sum is formed in double and rounded to single once, at
        // the store.
        const double d = s;
        EXPECT_EQ(f32_to_bits(o.f32(0x2C)), f32_to_bits(static_cast<float>(d + 0.15 * sn(h, 0xF000))));
        EXPECT_EQ(f32_to_bits(o.f32(0x30)), f32_to_bits(static_cast<float>(d + 0.5 * sn(h, 0xA123))));
        // The low 16 bits of -0x3456 are 0xCBAA, the angle looked up here.
        EXPECT_EQ(f32_to_bits(o.f32(0x34)), f32_to_bits(static_cast<float>(d + -0.2 * sn(h, 0xCBAA))));
        EXPECT_EQ(o.s32(0xF4), 0x0001F000 + 5888);
        EXPECT_EQ(static_cast<uint32_t>(o.s32(0xF8)), 0x7FFFA123u + 5888u);
        EXPECT_EQ(o.s32(0xFC), -0x3456 + 5888);
    }
}

TEST(Group16_180, ThePassedRingGrowsFadesAndGoes) {
    struct Case {
        int32_t frames, opacity;
        int32_t opacity_after;
        bool removed;
    };
    // Opacity drops by 10 and stops at 0: 15 gives 5, while 10 and 5 both give 0. Reaching 0 does
    // not remove the ring; passing frame 20 does.
    const Case cases[] = {{20, 200, 190, false}, {21, 200, 190, true}, {3, 10, 0, false}, {3, 5, 0, false}, {0, 15, 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.frames << " " << c.opacity);
        Harness h;
        h.rdram.write_f64(0x803385D0, 0.03);
        Object o(h, 2);
        o.s32(0x154, c.frames);
        o.s32(0x17C, c.opacity);
        o.f32(0x1AC, 2.7f);
        const int16_t active = o.s16(0x74);
        Fake<fn::func_802EC3D0> pulse;
        h.call(func_802EC4E0, {o.range()});
        EXPECT_EQ(o.s32(0x17C), c.opacity_after);
        EXPECT_EQ(o.s16(0x74), c.removed ? 0 : active);
        // The pulse runs even in the frame that removes the ring.
        ASSERT_EQ(pulse.calls().size(), 1u);
        // The base at 0x1AC grows by 0.03 per frame: at frame 20 the pulse gets about 2.7 + 0.6 =
        // 3.3. The sum is made in double and rounded once.
        EXPECT_EQ(f32_to_bits(pulse.calls()[0].f12),
                  f32_to_bits(static_cast<float>(0.03 * static_cast<double>(static_cast<float>(c.frames)) + static_cast<double>(2.7f))));
    }
}

namespace {

// Builds a ring with the chain its routine follows: ring 0x68 to the source, source 0x68 to the
// top object. The source holds the number of passes, the top the number of the last ring passed,
// and the ring its own number at 0x110.
struct RingKit {
    Harness h;
    Object ring{h, 3};
    Object source{h, 4, false};
    Object top{h, 5, false};
    RingKit(int32_t frames, int32_t opacity, int32_t count, int32_t last, int32_t number) {
        sub16::plant_sine_table(h);
        h.rdram.write_f64(0x803385D8, 70.0);
        ring.s32(0x68, static_cast<int32_t>(source.at));
        source.s32(0x68, static_cast<int32_t>(top.at));
        ring.s32(0x154, frames);
        ring.s32(0x17C, opacity);
        ring.s32(0x110, number);
        ring.f32(0xA4, 300.5f);
        ring.s32(0xD4, 0x7FFFFF80);
        // The same offset means different things by kind: an integer count on the source, a float
        // scale on a ring.
        source.s32(0x1AC, count);
        top.s32(0xF8, last);
    }
    // The expected scale, worked in double and rounded at the end. Frame 0 gives 0.5, and frame 77
    // gives 1.1 * 3 + 0.5 = 3.8.
    float s(int32_t frames) const { return static_cast<float>(static_cast<double>(static_cast<float>(frames)) / 70.0 * 3.0 + 0.5); }
};

} // namespace

TEST(Group16_180, TheGrowingRingRisesPulsesAndTestsThePass) {
    // 225 is the last frame without a fade.
    for (int32_t frames : {0, 77, 225}) {
        SCOPED_TRACE(frames);
        // With two passes and ring 9 after ring 6 the ring does not blink, so the opacity of 4
        // stays free to show that there is no fade.
        RingKit k(frames, 4, 2, 6, 9);
        const int16_t active = k.ring.s16(0x74);
        Fake<fn::func_802EC200> pass;
        Fake<fn::func_802EC3D0> pulse;
        Fake<fn::func_802E5360> draw;
        k.h.call(func_802EC59C, {k.ring.range()});
        const float s = k.s(frames);
        ASSERT_EQ(pass.calls().size(), 1u);
        EXPECT_EQ(f32_to_bits(pass.calls()[0].f12), f32_to_bits(s));
        EXPECT_EQ(pass.calls()[0].a[1], k.top.at);
        ASSERT_EQ(pulse.calls().size(), 1u);
        EXPECT_EQ(f32_to_bits(pulse.calls()[0].f12), f32_to_bits(s));
        ASSERT_EQ(draw.calls().size(), 1u);
        EXPECT_EQ(draw.calls()[0].a[0], k.ring.at);
        EXPECT_EQ(draw.calls()[0].a[1], 5000u);
        const auto& log = gvda::testing::call_log();
        ASSERT_EQ(log.size(), 3u);
        EXPECT_EQ(log[0].callee, fn::func_802EC200);
        EXPECT_EQ(log[1].callee, fn::func_802EC3D0);
        EXPECT_EQ(k.ring.f32(0xA4), 310.5f);
        // The angle steps by 256 and may pass the signed maximum, to 0x80000080 here, so the sum
        // is taken unsigned.
        EXPECT_EQ(static_cast<uint32_t>(k.ring.s32(0xD4)), 0x7FFFFF80u + 256u);
        EXPECT_EQ(k.ring.s32(0x17C), 4);  // no fade before frame 226
        EXPECT_EQ(k.ring.s16(0x74), active);
        EXPECT_EQ(f32_to_bits(k.ring.f32(0x1AC)), f32_to_bits(s));
    }
}

TEST(Group16_180, TheGrowingRingFadesAfterFrame225) {
    struct Case {
        int32_t opacity, after;
        bool removed;
    };
    // Opacity drops by 2 first and the result is then tested: 3 stays, 2 removes the ring.
    const Case cases[] = {{5, 3, false}, {4, 2, true}, {100, 98, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opacity);
        RingKit k(226, c.opacity, 2, 6, 9);
        const int16_t active = k.ring.s16(0x74);
        Fake<fn::func_802EC200> pass;
        Fake<fn::func_802EC3D0> pulse;
        Fake<fn::func_802E5360> draw;
        k.h.call(func_802EC59C, {k.ring.range()});
        EXPECT_EQ(k.ring.s32(0x17C), c.after);
        EXPECT_EQ(k.ring.s16(0x74), c.removed ? 0 : active);
        EXPECT_EQ(pass.calls().size(), 1u);  // a removed ring still runs its frame
    }
}

TEST(Group16_180, TheFifthRingInOrderBlinks) {
    struct Case {
        int32_t count, last, number;
        bool blinks;
    };
    // Blinking needs exactly four passes and a ring number one above the last passed. The last row
    // shows that -1 works as a start value: -1 + 1 is ring 0.
    const Case cases[] = {{4, 6, 7, true}, {4, 6, 8, false}, {3, 6, 7, false}, {5, 6, 7, false}, {4, -1, 0, true}};
    for (const Case& c : cases) {
        for (int32_t frames : {3, 21, 10}) {  // frame 10: sin(0xA000) * 200 + 50 = -91.4 truncates to -91
            SCOPED_TRACE(::testing::Message() << c.count << " " << c.last << " " << c.number << " " << frames);
            RingKit k(frames, 77, c.count, c.last, c.number);
            Fake<fn::func_802EC200> pass;
            Fake<fn::func_802EC3D0> pulse;
            Fake<fn::func_802E5360> draw;
            k.h.call(func_802EC59C, {k.ring.range()});
            // Each frame adds 0x1000, so the blink repeats every 16 frames: frame 21 gives 0x15000
            // and wraps to 0x5000.
            const uint32_t a = static_cast<uint32_t>(frames << 12) & 0xFFFF;
            // The 77 is the planted opacity, expected back when the ring does not blink.
            EXPECT_EQ(k.ring.s32(0x17C), c.blinks ? static_cast<int32_t>(sn(k.h, a) * 200.0f + 50.0f) : 77);
        }
    }
}

TEST(Group16_180, TheRingRootRunsItsTwoStates) {
    // 2 and -1 stand for states outside the two handled ones, where neither routine may run.
    for (int32_t state : {0, 1, 2, -1}) {
        SCOPED_TRACE(state);
        Harness h;
        Object o(h, 2);
        o.s32(0x14C, state);
        Fake<fn::func_802EC59C> growing;
        Fake<fn::func_802EC4E0> passed;
        h.call(func_802EC75C);
        EXPECT_EQ(growing.calls().size(), state == 0 ? 1u : 0u);
        EXPECT_EQ(passed.calls().size(), state == 1 ? 1u : 0u);
    }
}

TEST(Group16_180, TheSourceGivesItsRewardAfterFivePasses) {
    struct Case {
        int32_t state, count;
        bool emits, reward;
    };
    // The reward needs a count of exactly 5; 6 gives none. Once given, the state becomes 1, where
    // the source neither emits nor rewards again, so a count that stays at 5 does not repeat it.
    const Case cases[] = {{0, 5, true, true}, {0, 4, true, false}, {0, 6, true, false}, {1, 5, false, false}, {2, 5, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.state << " " << c.count);
        Harness h;
        h.rdram.write_f32(0x803385E0, -1234.5f);
        Object o(h, 2);
        o.s32(0x14C, c.state);
        o.s32(0x1AC, c.count);
        Fake<fn::func_802EC818> emit;
        Fake<fn::func_802A37AC> burst;
        Fake<fn::func_802F2B88> reward{[](uint8_t*, velkor_context* x) { sub16::returns_v0(x, 0x80340000); }};
        h.call(func_802EC908, {o.range()});
        EXPECT_EQ(emit.calls().size(), c.emits ? 1u : 0u);
        EXPECT_EQ(burst.calls().size(), c.reward ? 1u : 0u);
        ASSERT_EQ(reward.calls().size(), c.reward ? 1u : 0u);
        if (c.reward) {
            // The first two floats travel in f12 and f14, the third in a2 as raw bits, as the MIPS
            // o32 convention has it.
            EXPECT_EQ(reward.calls()[0].f12, -1234.5f);
            EXPECT_EQ(reward.calls()[0].f14, -3200.0f);
            EXPECT_EQ(reward.calls()[0].a[2], f32_to_bits(-500.0f));
        }
        EXPECT_EQ(o.s32(0x14C), c.reward ? 1 : c.state);
    }
}

TEST(Group16_180, TheRingSetUp) {
    Harness h;
    Object o(h, 2);
    Fake<fn::func_802EC030> setup;
    h.call(func_802EC9B8, {o.range()});
    EXPECT_EQ(setup.calls().size(), 1u);
    // The opacity is checked after the shared set-up has been replaced by a fake, so the 150 must
    // come from this routine itself.
    EXPECT_EQ(o.s32(0x17C), 150);
}

TEST(Group16_180, TheShuttleRunsOutAndBack) {
    struct Case {
        int32_t state, frames;
        float speed;
        int32_t state_after;
        float forward_after, x_after;
        int32_t yaw_after;
    };
    // home x 1000, x 1234.5, forward speed 3.5, yaw 0x10000
    const Case cases[] = {
        {0, 100, 10.0f, 0, 3.5f, 1234.5f, 0x10000},
        {0, 101, 10.0f, 1, 10.0f, 1234.5f, 0x10000},
        {1, 49, 10.0f, 1, 3.5f, 1234.5f, 0x10000},
        {1, 50, 10.0f, 1, 0.0f, 1510.0f, 0x10000},     // stops and snaps to home + 510
        {1, 60, 10.0f, 2, 10.0f, 1510.0f, 0x8000},     // turns at frame 60
        {1, 61, 10.0f, 1, 0.0f, 1510.0f, 0x10000},
        {1, 59, 8.5f, 1, 0.0f, 1510.0f, 0x10000},      // 500 / 8.5 = 58.8..: stops at 59
        {1, 58, 8.5f, 1, 3.5f, 1234.5f, 0x10000},
        // 500 / 55.5555534 is 9.0 in single (9.0000003 in double): stops at 9
        {1, 9, std::bit_cast<float>(0x425E38E3u), 1, 0.0f, 1510.0f, 0x10000},
        {1, 8, std::bit_cast<float>(0x425E38E3u), 1, 3.5f, 1234.5f, 0x10000},
        {2, 50, 10.0f, 2, 0.0f, 1000.0f, 0x10000},
        {2, 60, 10.0f, 2, 0.0f, 1000.0f, 0x10000},
        {2, 90, 10.0f, 1, 10.0f, 1000.0f, 0x8000},
        {2, 20, 10.0f, 2, 3.5f, 1234.5f, 0x10000},
        {3, 90, 10.0f, 3, 3.5f, 1234.5f, 0x10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.state << " " << c.frames << " " << c.speed);
        Harness h;
        Object o(h, 2);
        o.s32(0x14C, c.state);
        o.s32(0x154, c.frames);
        o.f32(0xF4, c.speed);
        // 3.5 is neither 0 nor one of the tested speeds, and x starts at neither end point, so a
        // value left alone cannot pass for one that was written.
        o.f32(0xB8, 3.5f);
        o.f32(0xA0, 1234.5f);
        o.f32(0x164, 1000.0f);
        o.s32(0xC8, 0x10000);
        h.call(func_802EDF28, {o.range()});
        EXPECT_EQ(o.s32(0x14C), c.state_after);
        EXPECT_EQ(o.f32(0xB8), c.forward_after);
        EXPECT_EQ(o.f32(0xA0), c.x_after);
        EXPECT_EQ(o.s32(0xC8), c.yaw_after);
    }
}

TEST(Group16_180, TheHopperWandersHopsAndWalks) {
    struct Case {
        uint32_t flags;
        int32_t action;
        float r;
        uint32_t near;
        int32_t action_after, frames_after, state_after;
        bool drew;
    };
    // The random number is multiplied by 6 and truncated: 1 gives a walk (action 4, count
    // restarted), while 0, 2 and 3 give a hop (action 1, count kept). The draw needs action 0 and
    // both flag bits of 0x9. Leaving for state 3 needs the same two bits and a far target, but not
    // an idle action, as the row with action 2 shows.
    const Case cases[] = {
        {0x9, 0, 0.5f, 1, 1, 44, 2, true},        // standing, r = 3: a hop
        {0x9, 0, 0.1666f, 1, 1, 44, 2, true},     // 0.9996 -> 0
        {0x9, 0, 0.1667f, 1, 4, 0, 2, true},      // 1.0002 -> 1: a walk
        {0x9, 0, 0.3333f, 1, 4, 0, 2, true},
        {0x9, 0, 0.33334f, 1, 1, 44, 2, true},    // 2.00004 -> 2
        {0x1, 0, 0.2f, 1, 0, 44, 2, false},       // not standing
        {0x8, 0, 0.2f, 0, 0, 44, 2, false},
        {0xFFFF, 2, 0.2f, 1, 2, 44, 2, false},    // busy
        {0x9, 2, 0.2f, 0, 2, 44, 3, false},       // far from its target: leaves
        {0x3, 2, 0.2f, 0, 2, 44, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.flags << " " << c.action << " " << c.r << " " << c.near);
        Harness h;
        Object o(h, 2);
        o.s32(0xF4, c.action);
        o.s32(0x154, 44);
        o.s32(0x14C, 2);
        o.f32(0x164, -40.5f);
        o.f32(0x168, 12.25f);
        o.f32(0x16C, 999.0f);
        // this frame's draw moves the target by (+100, -50); the distance test takes the moved target
        Fake<fn::func_802E54B0> target{[](uint8_t* r, velkor_context* x) {
            const uint32_t obj = gpr(x, reg::a0);
            // The coordinates arrive in a1 to a3 as raw bits because the first argument is an
            // integer, so they are converted before the sum.
            swc1(r, obj + 0x164, bits_to_f32(gpr(x, reg::a1)) + 100.0f);
            swc1(r, obj + 0x16C, bits_to_f32(gpr(x, reg::a3)) - 50.0f);
        }};
        Fake<fn::func_802E4E90> step{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.flags); }};
        Fake<fn::func_80383CB4> random{[&](uint8_t*, velkor_context* x) { set_f32(x, 0, c.r); }};
        Fake<fn::func_802EE268> actions;
        Fake<fn::func_802EE1A0> interactions;
        Fake<fn::func_802E5208> within{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.near); }};
        h.call(func_802EE46C, {o.range()});
        ASSERT_EQ(target.calls().size(), 1u);
        EXPECT_EQ(target.calls()[0].a, (std::array<uint32_t, 4>{o.at, f32_to_bits(-40.5f), f32_to_bits(12.25f), f32_to_bits(999.0f)}));
        // The fifth argument no longer fits the four argument registers and is passed on the
        // stack.
        EXPECT_EQ(target.calls()[0].stack[0], 200u);
        EXPECT_EQ(random.calls().size(), c.drew ? 1u : 0u);
        EXPECT_EQ(o.s32(0xF4), c.action_after);
        EXPECT_EQ(o.s32(0x154), c.frames_after);
        ASSERT_EQ(actions.calls().size(), 1u);
        // The flags are passed on sign-extended from 16 bits: 0xFFFF must arrive as 0xFFFFFFFF.
        EXPECT_EQ(actions.calls()[0].a[0], static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(c.flags))));
        EXPECT_EQ(interactions.calls().size(), 1u);
        ASSERT_EQ(within.calls().size(), 1u);
        // -40.5 + 100 is 59.5 and 999 - 50 is 949; the old coordinates here would mean that the
        // target was read before the draw.
        EXPECT_EQ(within.calls()[0].f12, 59.5f);
        EXPECT_EQ(within.calls()[0].f14, 12.25f);
        EXPECT_EQ(within.calls()[0].a[2], f32_to_bits(949.0f));
        EXPECT_EQ(within.calls()[0].a[3], 800u);
        EXPECT_EQ(o.s32(0x14C), c.state_after);
    }
}

TEST(Group16_180, TheHopperFadesOut) {
    struct Case {
        int32_t opacity, after;
        bool removed;
    };
    // Opacity drops by 6, and the hopper goes only when the result is below zero. 6 gives exactly
    // 0 and stays one more frame; 5 gives -1, is stored as 0 and removes it.
    const Case cases[] = {{200, 194, false}, {6, 0, false}, {5, 0, true}, {0, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opacity);
        Harness h;
        Object o(h, 2);
        o.s32(0x17C, c.opacity);
        const int16_t active = o.s16(0x74);
        h.call(func_802EE728, {o.range()});
        EXPECT_EQ(o.s32(0x17C), c.after);
        EXPECT_EQ(o.s16(0x74), c.removed ? 0 : active);
    }
}

TEST(Group16_180, TheMotionParameters) {
    Harness h;
    Object o(h, 2);
    h.call(func_802EE9CC, {o.range()});
    EXPECT_EQ(o.f32(0xE4), 5.5f);
    EXPECT_EQ(o.f32(0x170), 1.0f);
    EXPECT_EQ(o.f32(0x174), 2.0f);
}

TEST(Group16_180, ThePathFollowsTheVariant) {
    struct Case {
        int32_t variant;
        uint32_t segmented, path;
    };
    // Variants 0 to 2 name segmented addresses that have to be resolved by a call; 3 and 4 are
    // stored directly. For 5 and -1 the planted 0x5A5A5A5A must survive. A zero in the segmented
    // column means that no call is expected.
    const Case cases[] = {{0, 0x07011530, 0x80611530}, {1, 0x070170A0, 0x806170A0}, {2, 0x070115C4, 0x806115C4},
                          {3, 0, 0x803326C4},          {4, 0, 0x80332718},          {5, 0, 0x5A5A5A5A},
                          {-1, 0, 0x5A5A5A5A}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        Harness h;
        Object o(h, 2);
        o.s32(0x144, c.variant);
        o.s32(0xFC, 0x5A5A5A5A);
        // Keeps the low 20 bits and puts them at 0x80600000, so 0x07011530 comes back as
        // 0x80611530 and the stored path can be told from the unresolved address.
        Fake<fn::func_80277F50> seg{[](uint8_t*, velkor_context* x) { sub16::returns_v0(x, 0x80600000 | (gpr(x, reg::a0) & 0xFFFFF)); }};
        h.call(func_802EEA7C, {o.range()});
        ASSERT_EQ(seg.calls().size(), c.segmented != 0 ? 1u : 0u);
        if (c.segmented != 0) {
            EXPECT_EQ(seg.calls()[0].a[0], c.segmented);
        }
        EXPECT_EQ(static_cast<uint32_t>(o.s32(0xFC)), c.path);
    }
}
