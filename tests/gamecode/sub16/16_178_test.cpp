// Object kinds at 0x802E6A8C-0x802E8ECC: the fused walker, the sliding replacement, the vortex source and the hover variant.
#include "unit16c_support.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using unit16c::Object;
using unit16c::w;

// Calls object routines one at a time with their callees replaced by fakes, then checks the
// object's fields and the recorded calls. Each case gets a new Harness and Object, plants fields
// by byte offset, and lets fakes supply the return values that choose a branch. Where order
// matters, a test looks at the end of the shared call log or has a fake change a field that a
// later step must see. Routines find their object through the pointer at 0x80361160 and the player
// through 0x80361158, so both must point at planted objects.
TEST(Group16_178, TheBurstLeftoverIsGivenOncePerPlacement) {
    struct Case {
        uint32_t word;
        bool given;
    };
    // 0xFEFF is the low 16 bits without 0x100, so no other bit there may block the leftover, while
    // 0x3100 shows that 0x100 blocks it even with others set.
    const Case cases[] = {{0, true}, {0xFEFF, true}, {0x100, false}, {0x3100, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        Harness h;
        Object o(h, 3);
        o.s32(0x188, static_cast<int32_t>(c.word));
        Fake<fn::func_802E5760> scatter;
        Fake<fn::func_8029CE58> record;
        h.call(func_802E6A8C, {o.range()});
        ASSERT_EQ(scatter.calls().size(), c.given ? 1u : 0u);
        ASSERT_EQ(record.calls().size(), c.given ? 1u : 0u);
        // The word becomes exactly 0x100; the bits of 0xFEFF are replaced, not kept beside it.
        EXPECT_EQ(static_cast<uint32_t>(o.s32(0x188)), c.given ? 0x100u : c.word);
        if (c.given) {
            EXPECT_EQ(scatter.calls()[0].a[0], o.at);
            EXPECT_EQ(scatter.calls()[0].a[1], 1u);
            EXPECT_EQ(record.calls()[0].a[0], o.at);
            EXPECT_EQ(record.calls()[0].a[1], 1u);
            EXPECT_EQ(gvda::testing::call_log().back().callee, fn::func_8029CE58);
        }
    }
}

TEST(Group16_178, TheFusedWalkerRunsItsFreeStates) {
    struct Case {
        int32_t state;
        int routine;        // 0 none, 1 6CF0, 2 6E84, 3 6DC8, 4 6AF8, 5 5B18
        uint32_t sink_v0;
        bool respawner, removed;
    };
    // In state 100 a sink result of 1 calls the respawner but leaves the walker active; 0 and 2 do
    // nothing more. State 101 calls the respawner and also removes the walker. States outside the
    // table's routines, -1 included, run none of them.
    const Case cases[] = {
        {0, 1, 0, false, false}, {1, 2, 0, false, false}, {2, 3, 0, false, false}, {3, 4, 0, false, false},
        {100, 5, 0, false, false}, {100, 5, 1, true, false}, {100, 5, 2, false, false}, {101, 0, 0, true, true},
        {4, 0, 0, false, false},  {99, 0, 0, false, false}, {102, 0, 0, false, false}, {-1, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.state << " " << c.sink_v0);
        Harness h;
        Object o(h, 1);
        o.s32(0x14C, c.state);
        // 150 is the last fuse value that does not burst, so the state check at the end sees the
        // state untouched.
        o.s32(0xFC, 150);
        Fake<fn::func_802E6CF0> r1;
        Fake<fn::func_802E6E84> r2;
        Fake<fn::func_802E6DC8> r3;
        Fake<fn::func_802E6AF8> r4;
        Fake<fn::func_802E5B18> r5{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.sink_v0); }};
        Fake<fn::func_802EAF84> respawner;
        Fake<fn::func_802E6BD4> interactions;
        const int16_t active = o.s16(0x74);
        h.call(func_802E6ED8, {o.range()});
        const size_t counts[] = {r1.calls().size(), r2.calls().size(), r3.calls().size(), r4.calls().size(), r5.calls().size()};
        for (int k = 0; k < 5; ++k) EXPECT_EQ(counts[k], c.routine == k + 1 ? 1u : 0u) << k;
        ASSERT_EQ(respawner.calls().size(), c.respawner ? 1u : 0u);
        if (c.respawner) {
            // The fourth argument is compared with itself, which leaves it unchecked.
            EXPECT_EQ(respawner.calls()[0].a, (std::array<uint32_t, 4>{188, 0x13003174, 3000, respawner.calls()[0].a[3]}));
        }
        EXPECT_EQ(o.s16(0x74), c.removed ? 0 : active);
        ASSERT_EQ(interactions.calls().size(), 1u);
        // The interactions come last in each state, also in 101 after the walker has been removed.
        EXPECT_EQ(gvda::testing::call_log().back().callee, fn::func_802E6BD4);
        EXPECT_EQ(o.s32(0x14C), c.state);  // a fuse of 150 does not burst
    }
}

TEST(Group16_178, TheFuseBurstsPastOneHundredAndFifty) {
    for (int32_t fuse : {151, 400}) {
        for (int32_t state : {0, 2, 100}) {
            SCOPED_TRACE(::testing::Message() << fuse << " " << state);
            Harness h;
            Object o(h, 1);
            o.s32(0x14C, state);
            o.s32(0xFC, fuse);
            Fake<fn::func_802E6CF0> r1;
            Fake<fn::func_802E6DC8> r3;
            Fake<fn::func_802E5B18> r5{sub16::zero};
            // Overwrites the state with 1. The expected 3 can then only come from a fuse test made
            // after this call; a test made before it would leave 1.
            Fake<fn::func_802E6BD4> interactions{[](uint8_t* r, velkor_context*) {
                // the interactions run before the fuse test
                sw(r, lw(r, 0x80361160) + 0x14C, 1);
            }};
            h.call(func_802E6ED8, {o.range()});
            EXPECT_EQ(o.s32(0x14C), 3);
        }
    }
}

TEST(Group16_178, TheCarriedWalkerIsHeldAndBurstsInTheHands) {
    for (int32_t fuse : {0, 150, 151}) {
        SCOPED_TRACE(fuse);
        Harness h;
        Object o(h, 2);
        Object player(h, 0, false);
        h.rdram.write_words(0x80361158, {player.at});
        // Bit 0x0010 is clear here and must be set by the call, with the other bits kept: 0x0123
        // becomes 0x0133.
        o.s16(0x02, 0x0123);
        o.s32(0xFC, fuse);
        o.s32(0x14C, 1);
        player.s32(0x134, static_cast<int32_t>(0x80000001));
        Fake<fn::func_8029F464> animation;
        Fake<fn::func_8029F6E0> hold;
        h.call(func_802E7180, {o.range(), player.range()});
        EXPECT_EQ(o.s16(0x02), 0x0133);
        ASSERT_EQ(animation.calls().size(), 1u);
        EXPECT_EQ(animation.calls()[0].a[0], 1u);
        ASSERT_EQ(hold.calls().size(), 1u);
        EXPECT_EQ(hold.calls()[0].a, (std::array<uint32_t, 4>{player.at, f32_to_bits(0.0f), f32_to_bits(60.0f), f32_to_bits(100.0f)}));
        EXPECT_EQ(o.s32(0xF8), 1);
        EXPECT_EQ(o.s32(0x14C), fuse > 150 ? 3 : 1);
        // Past 150 the burst adds bit 0x8 to the player's word and keeps the rest, so 0x80000001
        // becomes 0x80000009.
        EXPECT_EQ(static_cast<uint32_t>(player.s32(0x134)), fuse > 150 ? 0x80000009u : 0x80000001u);
    }
}

TEST(Group16_178, TheBlinkStartsOnlyFromZero) {
    struct Case {
        float r;
        int32_t look, counter;
    };
    // The look starts at 7, so 7 afterwards means it was not written. As a double, 0.01f is
    // slightly less than 0.01, so comparing it with a double 0.01 would start the blink; the
    // expected result is that it does not start.
    const Case cases[] = {{0.0f, 1, 1}, {0.0099f, 1, 1}, {0.01f, 7, 0}, {0.5f, 7, 0}, {0.999f, 7, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        Harness h;
        Object o(h, 4);
        o.s32(0xF0, 7);
        const uint32_t counter = 0x80250010;
        h.rdram.write_words(counter, {0});
        Fake<fn::func_80383CB4> random{[&](uint8_t*, velkor_context* x) { set_f32(x, 0, c.r); }};
        h.args({counter}).call(func_802E7324, {o.range(), {counter, 4}});
        EXPECT_EQ(random.calls().size(), 1u);
        EXPECT_EQ(o.s32(0xF0), c.look);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(counter)), c.counter);
    }
}

TEST(Group16_178, TheBlinkLooksOneZeroOne) {
    for (int32_t n = -2; n <= 16; ++n) {
        // Zero is the one count that draws a random number, which the test above covers.
        if (n == 0) continue;
        SCOPED_TRACE(n);
        Harness h;
        Object o(h, 4);
        o.s32(0xF0, 7);
        const uint32_t counter = 0x80250010;
        h.rdram.write_words(counter, {w(n)});
        Fake<fn::func_80383CB4> random;
        h.args({counter}).call(func_802E7324, {o.range(), {counter, 4}});
        EXPECT_EQ(random.calls().size(), 0u);
        const int32_t m = n + 1;
        // The count is raised first and the look follows from the new value: 6 to 10 give 0, 11 to
        // 15 give 1, and 16 gives 0 and resets the count. Up to 5 the look is left alone, keeping
        // the 1 set when the blink began. For n = 10, m is 11 and the look is 1; for n = 15, m is
        // 16 and the count returns to 0.
        const int32_t look = m > 15 ? 0 : m > 10 ? 1 : m > 5 ? 0 : 7;
        EXPECT_EQ(o.s32(0xF0), look);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(counter)), m > 15 ? 0 : m);
    }
}

TEST(Group16_178, TheSlidingObjectIsReplacedOnceItsFlagIsSet) {
    for (uint32_t flag : {0u, 1u}) {
        SCOPED_TRACE(flag);
        Harness h;
        Object o(h, 5);
        Object child(h, 6, false);
        o.s32(0x144, 0x0A0B0C0D);
        o.f32(0x164, -1.5f);
        o.f32(0x168, 2.25f);
        o.f32(0x16C, 1000.125f);
        o.s32(0x14C, 2);
        const int16_t active = o.s16(0x74);
        Fake<fn::func_8027A340> saved{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, flag); }};
        Fake<fn::func_8029EDCC> spawn{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, child.at); }};
        h.call(func_802E7C90, {o.range(), child.range()});
        // The flag doubles as the expected number of spawns, 0 or 1.
        ASSERT_EQ(spawn.calls().size(), flag);
        if (flag == 0) {
            EXPECT_EQ(o.s32(0x14C), 2);
            EXPECT_EQ(o.s16(0x74), active);
            continue;
        }
        EXPECT_EQ(spawn.calls()[0].a[0], o.at);
        EXPECT_EQ(spawn.calls()[0].a[1], 128u);
        EXPECT_EQ(spawn.calls()[0].a[2], 0x130004A8u);
        // The replacement takes over the word at 0x144, and its position comes from the point
        // stored at 0x164, not from the old object's own position at 0xA0.
        EXPECT_EQ(child.s32(0x144), 0x0A0B0C0D);
        EXPECT_EQ(child.f32(0xA0), -1.5f);
        EXPECT_EQ(child.f32(0xA4), 2.25f);
        EXPECT_EQ(child.f32(0xA8), 1000.125f);
        EXPECT_EQ(o.s32(0x14C), 3);
        EXPECT_EQ(o.s16(0x74), 0);
    }
}

TEST(Group16_178, TheVortexSourceCentresTheParticlesWhileThePlayerIsNear) {
    struct Case {
        float distance;
        bool near;
    };
    // The limit itself is not near. NaN fails an ordered comparison, so it has to end in the far
    // branch.
    const Case cases[] = {{499.75f, true}, {-3.0f, true}, {500.0f, false}, {501.0f, false}, {std::nanf(""), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        Harness h;
        Object o(h, 7);
        h.rdram.write_f32(0x803384F8, 500.0f);
        o.f32(0x15C, c.distance);
        // Bit 0x0010 is planted opposite to its expected value: near clears it (0x7F11 to 0x7F01),
        // far sets it (0x7F02 to 0x7F12).
        o.s16(0x02, c.near ? 0x7F11 : 0x7F02);
        o.f32(0xA0, -12.75f);
        o.f32(0xA4, 33000.5f);  // + 800 passes 16 bits
        o.f32(0xA8, 0.5f);
        o.s32(0xF4, 0x12345678);
        o.s32(0xF8, -2);
        o.s32(0xD4, 0x7FFFF000);
        const std::vector<uint8_t> env = h.rdram.read(0x80361420, 0x14);
        // Neither 60 nor 0, so both branches must visibly write this halfword. The snapshot above
        // is taken first and is compared only up to this address.
        h.rdram.write({0x8036142E}, {0x44, 0x55});
        Fake<fn::func_802E7FEC> orient;
        Fake<fn::func_802CA190> sound;
        Fake<fn::func_802A34A4> hitbox;
        h.call(func_802E80DC, {o.range(), {0x80361422, 0x12}});
        ASSERT_EQ(sound.calls().size(), 1u);
        EXPECT_EQ(sound.calls()[0].a[0], 0x40090001u);
        ASSERT_EQ(hitbox.calls().size(), 1u);
        EXPECT_EQ(hitbox.calls()[0].a[0], o.at);
        EXPECT_EQ(hitbox.calls()[0].a[1], 0x80332654u);
        EXPECT_EQ(orient.calls().size(), c.near ? 1u : 0u);
        if (c.near) {
            EXPECT_EQ(o.s16(0x02), 0x7F01);
            EXPECT_EQ(h.rdram.half(0x8036142E), 60u);
            // Coordinates are truncated toward zero and cut to 16 bits: -12.75 gives -12 and 0.5
            // gives 0. The first point is raised by 800, so 33000.5 becomes 33800; the second
            // keeps 33000.
            const uint16_t expected[] = {static_cast<uint16_t>(-12), static_cast<uint16_t>(33800), 0,
                                         static_cast<uint16_t>(-12), static_cast<uint16_t>(33000), 0};
            for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(h.rdram.half(0x80361422 + 2 * i), expected[i]) << i;
            EXPECT_EQ(h.rdram.half(0x80361430), 0x5678u);
            EXPECT_EQ(h.rdram.half(0x80361432), 0xFFFEu);
            // Added as unsigned because the sum passes the signed maximum: 0x7FFFF000 + 0x1F40 is
            // 0x80000F40.
            EXPECT_EQ(static_cast<uint32_t>(o.s32(0xD4)), 0x7FFFF000u + 8000u);
        } else {
            EXPECT_EQ(o.s16(0x02), 0x7F12);
            EXPECT_EQ(h.rdram.half(0x8036142E), 0u);
            EXPECT_EQ(h.rdram.read(0x80361422, 12), std::vector<uint8_t>(env.begin() + 2, env.begin() + 14));
            EXPECT_EQ(static_cast<uint32_t>(o.s32(0xD4)), 0x7FFFF000u);
        }
    }
}

TEST(Group16_178, TheHoverVariantRunsOnlyItsHoveringStates) {
    struct Case {
        int32_t state, variant;
        int routine;  // 0 none, 1 8C18, 2 8D98, 3 8920
    };
    // The variant matters only in state 2, where 3 picks the first routine and the other values
    // tested, -3 included, pick the second. State 4 runs the third routine for both variants.
    const Case cases[] = {{2, 3, 1}, {2, 0, 2}, {2, 4, 2}, {2, -3, 2}, {4, 3, 3}, {4, 0, 3}, {0, 3, 0}, {3, 3, 0}, {5, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.state << " " << c.variant);
        Harness h;
        Object o(h, 8);
        o.s32(0x14C, c.state);
        o.s32(0x144, c.variant);
        Fake<fn::func_802E8C18> face;
        Fake<fn::func_802E8D98> circle;
        Fake<fn::func_802E8920> rest;
        h.call(func_802E8ECC);
        const size_t counts[] = {face.calls().size(), circle.calls().size(), rest.calls().size()};
        for (int k = 0; k < 3; ++k) EXPECT_EQ(counts[k], c.routine == k + 1 ? 1u : 0u) << k;
    }
}
