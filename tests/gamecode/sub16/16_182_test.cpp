// Object kinds at 0x802F2768-0x802F55A4: the hopping reward, reward counters, flag-gated and touch pick-ups, and the push block.
#include "unit16c_support.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using unit16c::Object;
using unit16c::w;
using unit16c::callees;

namespace {

// Fakes for what the reward's states call, so a test of one state also notices calls that belong
// to another. Only the integrator changes the object, because the hop and the landing test both
// work from the height it leaves.
struct RewardFakes {
    // the integrator raises a0's height by its vertical speed (x and z are not read by these states)
    Fake<fn::func_802E5160> integrate{[](uint8_t* r, velkor_context* x) {
        const uint32_t a = gpr(x, reg::a0);
        swc1(r, a + 0xA4, lwc1(r, a + 0xA4) + lwc1(r, a + 0xB0));
    }};
    Fake<fn::func_8029EDCC> trail{[](uint8_t*, velkor_context* x) { sub16::returns_v0(x, 0x80200000); }};
    Fake<fn::func_802CA190> loop_sound;
    Fake<fn::func_802CA1E0> sound;
    Fake<fn::func_80322168> music;
    Fake<fn::func_802A05D4> solid;
    Fake<fn::func_802A4774> clear_bits;
    Fake<fn::func_802CA028> remove;
};

} // namespace

// The first state only spins, and moves to the hop once the frame counter has passed 20. The empty
// call log shows that trail, sound and movement do not start until the next state.
TEST(Group16_182, TheHoppingRewardSpinsThenHops) {
    for (int32_t frames : {20, 21}) {
        SCOPED_TRACE(frames);
        Harness h;
        Object o(h, 2);
        o.s32(0x14C, 0);
        o.s32(0x154, frames);
        // Adding 4096 gives 0x80000000, so the spin angle must wrap past the signed maximum.
        o.s32(0xD4, 0x7FFFF000);
        RewardFakes f;
        h.call(func_802F2768, {o.range()});
        EXPECT_EQ(static_cast<uint32_t>(o.s32(0xD4)), 0x7FFFF000u + 4096u);
        EXPECT_EQ(o.s32(0x14C), frames > 20 ? 1 : 0);
        EXPECT_TRUE(gvda::testing::call_log().empty());
    }
}

TEST(Group16_182, TheHopRisesFourHundredAtFrameFifteen) {
    struct Case {
        int32_t frames;
        bool ends;
    };
    // Frame 15 is the top of the arc, 29 the last frame inside the hop and 30 its end. Frame 7
    // falls on an angle that does not divide evenly.
    for (const Case& c : {Case{15, false}, Case{7, false}, Case{29, false}, Case{30, true}}) {
        SCOPED_TRACE(c.frames);
        Harness h;
        sub16::plant_sine_table(h);
        Object o(h, 2);
        o.s32(0x14C, 1);
        o.s32(0x154, c.frames);
        // 0xFC holds the height without the arc. The fake integrator adds the speed to 0xA4, so
        // the base must be there during the call and be saved back after it: 100.25 + 2.5 =
        // 102.75. Integrating the drawn height instead would add the arc in again every frame.
        o.f32(0xFC, 100.25f);
        o.f32(0xB0, 2.5f);
        o.f32(0xB8, 7.0f);
        o.s32(0xD4, 10);
        RewardFakes f;
        h.call(func_802F2768, {o.range()});
        ASSERT_EQ(f.integrate.calls().size(), 1u);
        EXPECT_EQ(f.integrate.calls()[0].a[0], o.at);
        EXPECT_EQ(o.f32(0xFC), 102.75f);
        // Thirty frames cover half a turn, with the division cut to a whole number. Frame 15 gives
        // 0x4000, a quarter turn with sine 1, hence 102.75 + 400 = 502.75. Frame 7 gives 229376 /
        // 30 = 7645.
        const uint32_t a = static_cast<uint32_t>(c.frames * 0x8000 / 30) & 0xFFFF;
        EXPECT_EQ(o.f32(0xA4), 102.75f + 400.0f * records::sine(h.rdram.data(), a));
        if (c.frames == 15) {
            EXPECT_EQ(o.f32(0xA4), 502.75f);
        }
        EXPECT_EQ(o.s32(0xD4), 10 + 4096);
        ASSERT_EQ(f.trail.calls().size(), 1u);
        EXPECT_EQ(f.trail.calls()[0].a[0], o.at);
        EXPECT_EQ(f.trail.calls()[0].a[1], 0u);
        EXPECT_EQ(f.trail.calls()[0].a[2], 0x13002AF0u);
        ASSERT_EQ(f.loop_sound.calls().size(), 1u);
        EXPECT_EQ(f.loop_sound.calls()[0].a[0], 0x40140011u);
        EXPECT_EQ(o.s32(0x14C), c.ends ? 2 : 1);
        // The end of the hop also stops the forward speed, so the fall that follows is straight
        // down.
        EXPECT_EQ(o.f32(0xB8), c.ends ? 0.0f : 7.0f);
        ASSERT_EQ(f.music.calls().size(), c.ends ? 1u : 0u);
        if (c.ends) {
            EXPECT_EQ(f.music.calls()[0].a[0], 1u);
        }
    }
}

TEST(Group16_182, TheRewardFallsToItsHomeHeight) {
    struct Case {
        int32_t frames;
        float y;
        float vy;
        bool lands;
    };
    // the landing test takes the height after this frame's integration
    const Case cases[] = {{5, 300.0f, 15.0f, false}, {19, 300.0f, 1.0f, false}, {20, 300.0f, -10.0f, false},
                          {40, 199.5f, -10.0f, true}, {0, 200.0f, 20.0f, false},  {40, 205.0f, -10.0f, true},
                          {40, 210.0f, -10.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.frames << " " << c.y);
        Harness h;
        Object o(h, 2);
        o.s32(0x14C, 2);
        o.s32(0x154, c.frames);
        o.f32(0xA4, c.y);
        o.f32(0x168, 200.0f);
        o.s32(0xD4, 0);
        RewardFakes f;
        h.call(func_802F2768, {o.range()});
        EXPECT_EQ(o.f32(0xB0), c.vy);
        // The spin slows as the fall goes on: frame 0 adds the full 4096 and frame 40 adds 4096 -
        // 640 = 3456.
        EXPECT_EQ(o.s32(0xD4), 4096 - 16 * c.frames);
        EXPECT_EQ(f.trail.calls().size(), 1u);
        EXPECT_EQ(f.integrate.calls().size(), 1u);
        // This state requests the loop sound twice a frame, where the hop requests it once.
        ASSERT_EQ(f.loop_sound.calls().size(), 2u);
        EXPECT_EQ(f.loop_sound.calls()[0].a[0], 0x40140011u);
        EXPECT_EQ(f.loop_sound.calls()[1].a[0], 0x40140011u);
        ASSERT_EQ(f.sound.calls().size(), c.lands ? 1u : 0u);
        EXPECT_EQ(f.solid.calls().size(), c.lands ? 1u : 0u);
        if (c.lands) {
            EXPECT_EQ(f.sound.calls()[0].a[0], 0x3057FF91u);
        }
        // Landing snaps the height to home, so the overshoot of the last step (189.5 or 195) is
        // not kept.
        EXPECT_EQ(o.f32(0xA4), c.lands ? 200.0f : c.y + c.vy);
        EXPECT_EQ(o.s32(0x14C), c.lands ? 3 : 2);
    }
}

TEST(Group16_182, TheRewardBecomesTouchableAtFrameTwenty) {
    struct Case {
        int32_t frames;
        uint32_t status;
        bool touchable, taken;
    };
    // Two separate conditions are crossed here. The reward becomes touchable on frame 20 exactly,
    // so 21 does not repeat it. It is taken when bit 0x8000 of the status is set, whatever the
    // other bits are: 0x7FFF fails, while 0x8001 and 0x18000 pass.
    const Case cases[] = {{19, 0, false, false}, {20, 0x7FFF, true, false}, {21, 0x8001, false, true}, {20, 0x18000, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.frames << " " << c.status);
        Harness h;
        Object o(h, 2);
        o.s32(0x14C, 3);
        o.s32(0x154, c.frames);
        o.s32(0xD4, 5);
        o.s16(0x74, 0x0061);
        o.s32(0x134, static_cast<int32_t>(c.status));
        // A value other than 1, so that a frame which should leave this word alone can be told
        // from one that writes it.
        h.rdram.write_words(0x8033CBC8, {7});
        RewardFakes f;
        h.call(func_802F2768, {o.range(), {0x8033CBC8, 4}});
        EXPECT_EQ(o.s32(0xD4), 5 + 2048);
        EXPECT_EQ(h.rdram.word(0x8033CBC8), c.touchable ? 1u : 7u);
        ASSERT_EQ(f.clear_bits.calls().size(), c.touchable ? 1u : 0u);
        if (c.touchable) {
            EXPECT_EQ(f.clear_bits.calls()[0].a[0], 10u);
        }
        // Only bit 0x20 goes, and the other bits of the halfword must survive: 0x61 becomes 0x41.
        EXPECT_EQ(o.s16(0x74), c.touchable ? 0x0041 : 0x0061);
        ASSERT_EQ(f.remove.calls().size(), c.taken ? 1u : 0u);
        if (c.taken) {
            EXPECT_EQ(f.remove.calls()[0].a[0], o.at);
        }
        // The status word is cleared whole once the reward is taken, so the same touch is not
        // acted on again in the next frame.
        EXPECT_EQ(static_cast<uint32_t>(o.s32(0x134)), c.taken ? 0u : c.status);
    }
}

TEST(Group16_182, TheRewardSpawnGivesVariantOne) {
    Harness h;
    Object o(h, 2);
    Object reward(h, 3, false);
    Fake<fn::func_802F2AA0> spawn{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, reward.at); }};
    // Two leading float arguments travel in f12 and f14 and leave a0 and a1 unused, so the third
    // arrives in a2. The odd values in a0 and a1 would show up in the spawn's arguments if the
    // code passed them on.
    h.float_args(1.5f, -2.5f).args({0x1234, 0x5678, f32_to_bits(3.75f)}).call(func_802F2BD4, {reward.range()});
    ASSERT_EQ(spawn.calls().size(), 1u);
    EXPECT_EQ(spawn.calls()[0].a[1], f32_to_bits(1.5f));
    EXPECT_EQ(spawn.calls()[0].a[2], f32_to_bits(-2.5f));
    EXPECT_EQ(spawn.calls()[0].a[3], f32_to_bits(3.75f));
    EXPECT_EQ(reward.s32(0x144), 1);
}

TEST(Group16_182, TheCountersTurnIntoRewards) {
    struct Case {
        bool eight;
        int32_t state, count, frames;
        int32_t state_after;
        bool reward;
    };
    // The count must match exactly: 9 does not start the first kind, and 8 does not start the
    // second. Reaching it only moves to state 1; the reward then comes once the frame counter is
    // past 2, and the last row shows that state 2 gives nothing.
    const Case cases[] = {
        {true, 0, 8, 0, 1, false}, {true, 0, 7, 0, 0, false}, {true, 0, 9, 0, 0, false},
        {true, 1, 8, 2, 1, false}, {true, 1, 8, 3, 1, true},
        {false, 0, 5, 0, 1, false}, {false, 0, 4, 0, 0, false}, {false, 0, 8, 0, 0, false},
        {false, 1, 5, 3, 1, true}, {false, 2, 5, 3, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.eight << " " << c.state << " " << c.count << " " << c.frames);
        Harness h;
        Object o(h, 2);
        o.s32(0x14C, c.state);
        o.s32(0xF4, c.count | 0x100);  // the byte copy keeps only the low byte
        // The matching counts are stored again without the extra bit, because the whole word is
        // compared with 8 or 5 and 0x108 would not match.
        if (c.count == 8 || c.count == 5) o.s32(0xF4, c.count);
        o.s32(0x154, c.frames);
        o.f32(0xA0, -1.25f);
        o.f32(0xA4, 2.5f);
        o.f32(0xA8, 1e4f);
        // A marker for the kind that counts to five, which must not write this byte at all.
        h.rdram.write({0x803613FE}, {0xEE});
        const int16_t active = o.s16(0x74);
        Fake<fn::func_802F2BD4> spawn;
        Fake<fn::func_802A37AC> burst;
        h.call(c.eight ? func_802F2D8C : func_802F30F0, {o.range(), {0x803613FE, 1}});
        EXPECT_EQ(o.s32(0x14C), c.state_after);
        EXPECT_EQ(h.rdram.byte(0x803613FE), c.eight ? static_cast<uint8_t>(o.s32(0xF4)) : 0xEE);
        ASSERT_EQ(spawn.calls().size(), c.reward ? 1u : 0u);
        EXPECT_EQ(burst.calls().size(), c.reward ? 1u : 0u);
        if (c.reward) {
            EXPECT_EQ(spawn.calls()[0].f12, -1.25f);
            EXPECT_EQ(spawn.calls()[0].f14, 2.5f);
            EXPECT_EQ(spawn.calls()[0].a[2], f32_to_bits(1e4f));
        }
        // Giving the reward switches the counter off, so it is given once.
        EXPECT_EQ(o.s16(0x74), c.reward ? 0 : active);
    }
}

TEST(Group16_182, TheFlagGatedObjectNeedsItsVariantsFlags) {
    struct Case {
        int32_t variant;
        uint32_t flags;
        bool asked, removed;
    };
    // Either of two bits is enough: 0x10 or 0x40 for variant 1, 0x20 or 0x80 for variant 2. 0xAF
    // and 0x5F set every other bit of the byte and still lead to removal. Variants 0 and 3 stay
    // without the saved flags being read.
    const Case cases[] = {{1, 0x10, true, false}, {1, 0x40, true, false}, {1, 0xAF, true, true}, {2, 0x80, true, false},
                          {2, 0x20, true, false}, {2, 0x5F, true, true},  {0, 0, false, false}, {3, 0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.variant << " " << c.flags);
        Harness h;
        Object o(h, 2);
        o.s32(0x144, c.variant);
        const int16_t active = o.s16(0x74);
        Fake<fn::func_802F3CC8> setup;
        Fake<fn::func_8027A16C> saved{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.flags); }};
        h.call(func_802F3D30, {o.range()});
        EXPECT_EQ(setup.calls().size(), 1u);
        EXPECT_EQ(saved.calls().size(), c.asked ? 1u : 0u);
        EXPECT_EQ(o.s16(0x74), c.removed ? 0 : active);
    }
}

TEST(Group16_182, TheTouchPickUp) {
    Harness h;
    Object o(h, 2);
    Fake<fn::func_802F3C54> touch;
    Fake<fn::func_802E5360> draw;
    h.call(func_802F45B8);
    EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_802F3C54, fn::func_802E5360}));
    EXPECT_EQ(draw.calls()[0].a[0], o.at);
    EXPECT_EQ(draw.calls()[0].a[1], 3000u);
}

namespace {

struct Block {
    Harness h;
    Object o{h, 2};
    Block(uint8_t d) {
        h.rdram.write({0x803327A4}, {d});
        // Five doubles for each of the four directions. All twenty are different and exact in
        // binary, so reading a wrong entry gives a wrong probe position and not a rounding
        // difference.
        for (uint32_t i = 0; i < 20; ++i) h.rdram.write_f64(0x80338860 + 8 * i, 3.0 + 1.125 * i);
        o.f32(0xA0, 100.0f);
        o.f32(0xA4, -50.0f);
        o.f32(0xA8, 200.0f);
        // Old speeds other than zero, so the tests can see that each frame clears them before it
        // sets its own.
        o.f32(0xAC, 7.0f);
        o.f32(0xB4, 8.0f);
    }
    // Directions count from 1, so direction 2 begins at entry 5: k(2, 0) = 3 + 5.625 = 8.625.
    double k(uint8_t d, int i) const { return 3.0 + 1.125 * (5 * (d - 1) + i); }
};

struct BlockFakes {
    std::vector<uint32_t> hits = {0, 0, 0};
    Fake<fn::func_802E569C> probe{[this](uint8_t* r, velkor_context* x) {
        // The call is already logged when the lambda runs, so the size less one is the index of
        // this call. Each probe then writes a push of its own: 1, 2, 3 for the first and 3, 4, 5
        // for the third.
        const size_t n = probe.calls().size() - 1;
        const uint32_t v = gpr(x, reg::a0);
        swc1(r, v, 1.0f + n);
        swc1(r, v + 4, 2.0f + n);
        swc1(r, v + 8, 3.0f + n);
        sub16::returns_v0(x, n < hits.size() ? hits[n] : 0);
    }};
    // a one-sided hit slides the block by its push: here (+2.5, -1.5)
    Fake<fn::func_802F5068> resolve{[](uint8_t* r, velkor_context*) {
        const uint32_t o = lw(r, 0x80361160);
        swc1(r, o + 0xA0, lwc1(r, o + 0xA0) + 2.5f);
        swc1(r, o + 0xA8, lwc1(r, o + 0xA8) - 1.5f);
    }};
    Fake<fn::func_802F52C0> bounce;
    Fake<fn::func_802E5824> blink{[this](uint8_t*, velkor_context* x) { sub16::returns_v0(x, removed); }};
    Fake<fn::func_8029E9AC> respawn;
    Fake<fn::func_802F547C> stand;
    Fake<fn::func_802CA190> sound;
    uint32_t removed = 0;
};

} // namespace

TEST(Group16_182, ThePushedBlockProbesAheadAndSlides) {
    for (uint8_t d = 1; d <= 4; ++d) {
        SCOPED_TRACE(int(d));
        Block b(d);
        b.o.f32(0x11C, 9.0f);
        b.o.f32(0x114, 9.0f);
        BlockFakes f;
        // The outer probes hit and the middle one misses. The third result is 0x101, to show that
        // it ends up as 1 in the byte array handed to the resolver.
        f.hits = {1, 0, 0x101};
        b.h.call(func_802F55A4, {b.o.range()});
        const double x = 100.0, z = 200.0;
        const double k1 = b.k(d, 0), k2 = b.k(d, 1), k3 = b.k(d, 2), k4 = b.k(d, 3), k5 = b.k(d, 4);
        // Directions 1 and 2 look along +z and -z, 3 and 4 along +x and -x. For direction 3 the
        // distances are 14.25, 15.375, 16.5, 17.625 and 18.75, which puts the probes at (114.25,
        // 215.375), (116.5, 200) and (117.625, 181.25).
        const double probes[4][6] = {
            {x + k1, z + k2, x, z + k3, x - k4, z + k5},
            {x + k1, z - k2, x, z - k3, x - k4, z - k5},
            {x + k1, z + k2, x + k3, z, x + k4, z - k5},
            {x - k1, z + k2, x - k3, z, x - k4, z - k5},
        };
        ASSERT_EQ(f.probe.calls().size(), 3u);
        for (int i = 0; i < 3; ++i) {
            const auto& c = f.probe.calls()[i];
            EXPECT_EQ(c.a[1], f32_to_bits(static_cast<float>(probes[d - 1][2 * i]))) << i;
            EXPECT_EQ(c.a[2], f32_to_bits(-50.0f));
            EXPECT_EQ(c.a[3], f32_to_bits(static_cast<float>(probes[d - 1][2 * i + 1]))) << i;
            EXPECT_EQ(c.stack[0], f32_to_bits(50.0f));
        }
        ASSERT_EQ(f.resolve.calls().size(), 1u);
        const auto& r = f.resolve.calls()[0];
        // The resolver gets the code of the opposite direction, so each pair is swapped: 1 with 2
        // and 3 with 4.
        const uint32_t codes[] = {2, 1, 4, 3};
        EXPECT_EQ(r.a[0], codes[d - 1]);
        EXPECT_EQ(b.h.rdram.byte(r.a[1]), 1u);
        EXPECT_EQ(b.h.rdram.byte(r.a[1] + 1), 0u);
        EXPECT_EQ(b.h.rdram.byte(r.a[1] + 2), 1u);
        // The resolver receives the very vectors the probes filled in, in probe order, the last of
        // them on the stack.
        EXPECT_EQ(r.a[2], f.probe.calls()[0].a[0]);
        EXPECT_EQ(r.a[3], f.probe.calls()[1].a[0]);
        EXPECT_EQ(r.stack[0], f.probe.calls()[2].a[0]);
        EXPECT_EQ(b.h.rdram.f32(r.stack[0] + 4), 4.0f);  // the right probe's push
        const float vx = d == 3 ? 10.0f : d == 4 ? -10.0f : 0.0f, vz = d == 1 ? 10.0f : d == 2 ? -10.0f : 0.0f;
        EXPECT_EQ(b.o.f32(0xAC), vx);
        EXPECT_EQ(b.o.f32(0xB4), vz);
        // The resolver's slide and the frame's own speed both count: direction 3 ends at x 100 +
        // 2.5 + 10 = 112.5 and z 198.5. Writing back a position read before the resolver ran would
        // lose its slide.
        EXPECT_EQ(b.o.f32(0xA0), 102.5f + vx);
        EXPECT_EQ(b.o.f32(0xA8), 198.5f + vz);
        EXPECT_EQ(b.o.f32(0x11C), 0.0f);
        EXPECT_EQ(b.o.f32(0x114), 0.0f);
        EXPECT_EQ(f.stand.calls().size(), 1u);
        ASSERT_EQ(f.sound.calls().size(), 1u);
        EXPECT_EQ(f.sound.calls()[0].a[0], 0x40080001u);
    }
}

// Direction 5 hands the frame to the bounce handler and leaves early: the speeds are still
// cleared, but there is no stand test and no sound.
TEST(Group16_182, TheBouncingBlockRunsOnlyItsBounce) {
    Block b(5);
    BlockFakes f;
    b.h.call(func_802F55A4, {b.o.range()});
    EXPECT_EQ(callees(), std::vector<fn::Id>{fn::func_802F52C0});
    EXPECT_EQ(b.o.f32(0xAC), 0.0f);
    EXPECT_EQ(b.o.f32(0xB4), 0.0f);
    EXPECT_EQ(b.o.f32(0xA0), 100.0f);
}

TEST(Group16_182, TheLostBlockIsReplacedAtHome) {
    for (uint32_t removed : {0u, 1u}) {
        SCOPED_TRACE(removed);
        Block b(6);
        b.o.f32(0x164, -1000.75f);
        // The home position is cut to whole numbers and passed as signed 16-bit values, so
        // -1000.75 becomes -1000 and 12.5 becomes 12.
        b.o.f32(0x168, 40000.0f);  // past 16 bits: cut to s16
        b.o.f32(0x16C, 12.5f);
        BlockFakes f;
        f.removed = removed;
        b.h.call(func_802F55A4, {b.o.range()});
        ASSERT_EQ(f.blink.calls().size(), 1u);
        EXPECT_EQ(f.blink.calls()[0].a[0], b.o.at);
        EXPECT_EQ(f.blink.calls()[0].a[1], 150u);
        // The blink's result decides the respawn. Until it reports the block as removed no
        // replacement is requested, yet the stand test still runs.
        ASSERT_EQ(f.respawn.calls().size(), removed);
        if (removed != 0) {
            const auto& c = f.respawn.calls()[0];
            EXPECT_EQ(c.a, (std::array<uint32_t, 4>{b.o.at, 0, 54, 0x130041BC}));
            EXPECT_EQ(c.stack_words<6>(), (std::array<uint32_t, 6>{w(-1000), w(40000 - 65536), 12, 0, 0, 0}));
        }
        EXPECT_EQ(f.stand.calls().size(), 1u);
        EXPECT_EQ(f.sound.calls().size(), 0u);
    }
}

TEST(Group16_182, TheRestingBlockLevelsAndIsLostAfterThirtyOneFrames) {
    struct Case {
        int32_t flag, frames;
        bool lost;
    };
    // The block is lost only when the flag is exactly 1 and the counter is above 30. The row with
    // 500 shows that a late frame still counts, unlike a test for equality.
    const Case cases[] = {{1, 31, true}, {1, 30, false}, {1, 500, true}, {0, 31, false}, {2, 31, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.flag << " " << c.frames);
        Block b(0);
        b.o.s32(0xD0, -7);
        b.o.s32(0xD8, 9);
        b.o.s32(0x100, c.flag);
        b.o.s32(0x154, c.frames);
        BlockFakes f;
        b.h.call(func_802F55A4, {b.o.range(), {0x803327A4, 1}});
        // The tilt halves each frame, cut toward zero: -7 goes to -3, where an arithmetic shift
        // would give -4, and 9 goes to 4. Both angles therefore settle at 0.
        EXPECT_EQ(b.o.s32(0xD0), -3);
        EXPECT_EQ(b.o.s32(0xD8), 4);
        EXPECT_EQ(b.h.rdram.byte(0x803327A4), c.lost ? 6 : 0);
        // The counter restarts with the change to direction 6, so the blink that follows is timed
        // from zero.
        EXPECT_EQ(b.o.s32(0x154), c.lost ? 0 : c.frames);
        EXPECT_EQ(f.stand.calls().size(), 1u);
        EXPECT_EQ(f.sound.calls().size(), 0u);
    }
}

TEST(Group16_182, TheSlideSoundFollowsTheDirectionAfterTheStandTest) {
    struct Case {
        uint8_t d, after;
        bool sound;
    };
    // the stand test may take a lost block back (6 -> 0) or leave another direction
    const Case cases[] = {{7, 7, true}, {6, 0, false}, {0, 0, false}, {6, 6, false}, {200, 200, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.d) << " " << int(c.after));
        Block b(c.d);
        BlockFakes f;
        // Declared after the one in BlockFakes for the same function, so this is the fake that
        // takes the call. It writes the direction byte in mid-frame, which a copy read before the
        // stand test would miss.
        Fake<fn::func_802F547C> stand{[&](uint8_t* r, velkor_context*) { sb(r, 0x803327A4, c.after); }};
        b.h.call(func_802F55A4, {b.o.range(), {0x803327A4, 1}});
        EXPECT_EQ(stand.calls().size(), 1u);
        EXPECT_EQ(f.sound.calls().size(), c.sound ? 1u : 0u);
        EXPECT_EQ(f.probe.calls().size(), 0u);
    }
}
