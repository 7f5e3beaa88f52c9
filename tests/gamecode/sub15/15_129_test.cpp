// Keep-distance, floor-following and placement pieces of the mode record.
#include "game_test_kit.h"
#include "sub15_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

uint32_t fb(float v) { return f32_to_bits(v); }
// Narrows to 16 bits and then sign-extends, the form a signed halfword argument takes in a 32-bit
// register: 0x1234 stays as it is, while 0x9234 becomes 0xFFFF9234.
uint32_t sx(int32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }
constexpr uint32_t M = 0x80203000, P = 0x80202000, R = 0x80204000;
constexpr uint32_t flags = 0x8033C84A, counter = 0x8033CA5C;
using Words = std::array<uint32_t, 4>;
// Minus one as a sign-extended halfword. As the last frame given to func_8029A2F8 it means no end,
// which FrameWindow in 15_130_test.cpp pins down.
constexpr uint32_t none = 0xFFFFFFFF;

// Plants the block at P behind its global pointer: state word, x, y, z, then the yaw at P + 0x12.
// The halfword at P + 0x1E is non-zero so that a later clear can be seen. The coordinates are
// exact in binary, so sums such as 20.5 + 125.0 compare without tolerance.
void subject(Harness& h, uint32_t state = 0x1320) {
    h.rdram.write_words(0x8032DF60, {P});
    h.rdram.write_words(P, {state, fb(10.0f), fb(20.5f), fb(-30.0f)});
    half(h, P + 0x12, 0x1234);
    half(h, P + 0x1E, 7);
}

// Body for a fake of func_8037A69C: distance goes out through a2, pitch through a3, and yaw
// through a fifth argument, a pointer at sp + 0x10. The values are captured by copy because the
// lambda outlives this call.
auto measured(float d, int16_t pitch, int16_t yaw) {
    return [=](uint8_t* rdram, velkor_context* ctx) {
        swc1(rdram, gpr(ctx, reg::a2), d);
        sh(rdram, gpr(ctx, reg::a3), static_cast<uint16_t>(pitch));
        sh(rdram, lw(rdram, gpr(ctx, reg::sp) + 0x10), static_cast<uint16_t>(yaw));
    };
}

void expect_above_subject(const gvda::testing::CallList& calls, uint32_t m) {
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].a, (Words{m, fb(0.0f), fb(125.0f), fb(0.0f)}));
    EXPECT_EQ(calls[0].stack[0], 0u);
}

} // namespace

TEST(Group15_129, KeepDistance) {
    struct Case {
        float d;
        int16_t yaw;
        float placed_d;
        int16_t placed_pitch, placed_yaw;
    };
    // Under 500.0 the measured angles are dropped: distance becomes 500.0, pitch 0x0800, and yaw
    // the subject's own plus 0x8800. Here 0x1234 + 0x8800 = 0x9A34, less 0x10000 to fit a signed
    // halfword. The second row sits exactly on 500.0 and keeps its angles, so the comparison must
    // be strict.
    for (const Case& c : std::vector<Case>{{499.5f, 0x7000, 500.0f, 0x0800, 0x1234 + 0x8800 - 0x10000},
                                           {500.0f, 0x7000, 500.0f, 0x0300, 0x7000},
                                           {800.0f, -0x100, 800.0f, 0x0300, -0x100}}) {
        SCOPED_TRACE(c.d);
        Fake<fn::func_8037A69C> measure(measured(c.d, 0x0300, c.yaw));
        Fake<fn::func_8037A788> place;
        Harness h;
        subject(h);
        h.args({M}).call(func_802980DC);
        ASSERT_EQ(measure.calls().size(), 1u);
        EXPECT_EQ(measure.calls()[0].a[0], P + 4);
        EXPECT_EQ(measure.calls()[0].a[1], M + 0x10);
        ASSERT_EQ(place.calls().size(), 1u);
        EXPECT_EQ(place.calls()[0].a, (Words{P + 4, M + 0x10, fb(c.placed_d), sx(c.placed_pitch)}));
        EXPECT_EQ(place.calls()[0].stack[0], sx(c.placed_yaw));
    }
}

TEST(Group15_129, FloorFollowing) {
    struct Case {
        const char* name;
        uint32_t surface;
        float floor, second_height;
        // True only where a floor exists and the second height is strictly above the target: 200.0
        // against 137.5 eases, 137.5 itself does not. With no floor even 500.0 is left alone.
        bool eases_height;
    };
    // k = 0.5: target y = 0.5 x (20.5 - floor) + floor + 125.0.
    for (const Case& c : std::vector<Case>{{"no floor", 0, -11000.0f, 500.0f, false},
                                           {"floor, second point higher", 0x80209000, 4.5f, 200.0f, true},
                                           {"floor, second point at the target", 0x80209000, 4.5f, 137.5f, false},
                                           {"floor, second point lower", 0x80209000, 4.5f, 100.0f, false}}) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_80381900> floor([&](uint8_t* rdram, velkor_context* ctx) {
            sw(rdram, gpr(ctx, reg::a3), c.surface);
            set_f32(ctx, 0, c.floor);
        });
        std::vector<std::array<float, 3>> targets;
        // The second argument is only an address, so the point is read while the call runs, before
        // the caller can reuse that memory.
        Fake<fn::func_80289610> ease_point([&](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t t = gpr(ctx, reg::a1);
            targets.push_back({lwc1(rdram, t), lwc1(rdram, t + 4), lwc1(rdram, t + 8)});
        });
        Fake<fn::func_802893F4> ease;
        Harness h;
        subject(h);
        // k and the fifth argument of func_80289610 are neighbouring words in memory. With k = 0.5
        // and floor 4.5 the target is 0.5 x 16.0 + 4.5 + 125.0 = 137.5, with no rounding.
        h.rdram.write_words(0x8033765C, {fb(0.5f), fb(0.25f)});
        h.rdram.write_f32(M + 0x14, c.second_height);
        h.args({M}).call(func_802989E8);
        ASSERT_EQ(floor.calls().size(), 1u);
        EXPECT_EQ(floor.calls()[0].f12, 10.0f);
        // The floor search starts 10.0 above the subject: 20.5 + 10.0 = 30.5.
        EXPECT_EQ(floor.calls()[0].f14, 30.5f);
        EXPECT_EQ(floor.calls()[0].a[2], fb(-30.0f));
        ASSERT_EQ(ease_point.calls().size(), c.surface ? 1u : 0u);
        if (c.surface) {
            EXPECT_EQ(ease_point.calls()[0].a[0], M + 4);
            EXPECT_EQ(ease_point.calls()[0].a[2], fb(0.2f));
            EXPECT_EQ(ease_point.calls()[0].a[3], fb(0.2f));
            EXPECT_EQ(ease_point.calls()[0].stack[0], fb(0.25f));
            EXPECT_EQ(targets[0], (std::array<float, 3>{10.0f, 137.5f, -30.0f}));
        }
        ASSERT_EQ(ease.calls().size(), c.eases_height ? 1u : 0u);
        if (c.eases_height) {
            // The fourth word is taken from the call itself, so the comparison covers only the
            // first three.
            EXPECT_EQ(ease.calls()[0].a, (Words{M + 0x14, fb(137.5f), fb(0.05f), ease.calls()[0].a[3]}));
        }
    }
}

// k x (P.y - h) + h, then + 125.0, in single: grouped (h + 125.0) or in double the last bit is 0x...5A.
TEST(Group15_129, FloorFollowingHeightInItsOrder) {
    Fake<fn::func_80381900> floor([](uint8_t* rdram, velkor_context* ctx) {
        sw(rdram, gpr(ctx, reg::a3), 0x80209000);
        // 105.5 x 0.193 is about 20.3615; adding -85.0 and then 125.0 gives about 60.3615. Unlike
        // the 0.5 of the test above, 0.193 has no exact binary form, so rounding makes the order
        // visible in the last bit.
        set_f32(ctx, 0, -85.0f);
    });
    std::vector<float> heights;
    Fake<fn::func_80289610> ease_point(
        [&](uint8_t* rdram, velkor_context* ctx) { heights.push_back(lwc1(rdram, gpr(ctx, reg::a1) + 4)); });
    Fake<fn::func_802893F4> ease;
    Harness h;
    subject(h);
    h.rdram.write_words(0x8033765C, {fb(0.193f), fb(0.25f)});
    // 500.0 is above the target, so the height easing runs too and must receive the very same
    // rounded value.
    h.rdram.write_f32(M + 0x14, 500.0f);
    h.args({M}).call(func_802989E8);
    ASSERT_EQ(heights.size(), 1u);
    EXPECT_EQ(fb(heights[0]), fb(0x1.e2e458p+5f));
    ASSERT_EQ(ease.calls().size(), 1u);
    EXPECT_EQ(ease.calls()[0].a[1], fb(0x1.e2e458p+5f));
}

TEST(Group15_129, PlacementPieces) {
    {
        Fake<fn::func_80290B54> yaw_store;
        Harness h;
        h.rdram.write(M + 0x30, {150});
        h.args({M}).call(func_80298458, {{M + 0x30, 1}, {flags, 2}});
        ASSERT_EQ(yaw_store.calls().size(), 1u);
        EXPECT_EQ(yaw_store.calls()[0].a[0], M);
        EXPECT_EQ(h.rdram.byte(M + 0x30), 0u);
        EXPECT_EQ(h.rdram.half(flags), 0x0001u);
    }
    // Only place 36 replaces the point at M + 0x10 with fixed coordinates; with 35 it stays 1, 2,
    // 3. Both go on to the same three scheduled pieces and the final call.
    for (const uint32_t place : {36u, 35u}) {
        Fake<fn::func_8029A2F8> run;
        Fake<fn::func_80290098> face;
        Harness h;
        h.rdram.write_words(0x8032DF3C, {place});
        h.rdram.write_words(M + 0x10, {fb(1), fb(2), fb(3)});
        h.args({M}).call(func_80298AF8, {{M + 0x10, 12}});
        ASSERT_EQ(run.calls().size(), 3u);
        // Each call hands the scheduler a piece address, M and a frame window: 0 to 0 is frame 0
        // only, 5 to none is frame 5 onward. The last address, 0x802989E8, is the floor follower
        // called directly in the tests above.
        EXPECT_EQ(run.calls()[0].a, (Words{0x802987B0, M, 0, 0}));
        EXPECT_EQ(run.calls()[1].a, (Words{0x8029894C, M, 5, none}));
        EXPECT_EQ(run.calls()[2].a, (Words{0x802989E8, M, 5, none}));
        EXPECT_EQ(h.rdram.f32(M + 0x10), place == 36 ? -296.0f : 1.0f);
        EXPECT_EQ(h.rdram.f32(M + 0x14), place == 36 ? 1261.0f : 2.0f);
        EXPECT_EQ(h.rdram.f32(M + 0x18), place == 36 ? 3521.0f : 3.0f);
        ASSERT_EQ(face.calls().size(), 1u);
        EXPECT_EQ(face.calls()[0].a[0], M);
    }
    {
        Fake<fn::func_8028C9CC> above;
        std::vector<std::array<float, 3>> targets;
        Fake<fn::func_80289610> ease_point([&](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t t = gpr(ctx, reg::a1);
            targets.push_back({lwc1(rdram, t), lwc1(rdram, t + 4), lwc1(rdram, t + 8)});
        });
        Fake<fn::func_80290098> face;
        Harness h;
        subject(h);
        h.rdram.write_f32(0x80337664, 0.0625f);
        h.args({M}).call(func_80298C2C);
        expect_above_subject(above.calls(), M);
        ASSERT_EQ(ease_point.calls().size(), 1u);
        EXPECT_EQ(ease_point.calls()[0].a[0], M + 4);
        EXPECT_EQ(ease_point.calls()[0].a[2], fb(0.02f));
        EXPECT_EQ(ease_point.calls()[0].a[3], fb(0.001f));
        EXPECT_EQ(ease_point.calls()[0].stack[0], fb(0.0625f));
        EXPECT_EQ(targets[0], (std::array<float, 3>{10.0f, 145.5f, -30.0f}));
        ASSERT_EQ(face.calls().size(), 1u);
    }
}

TEST(Group15_129, ReferenceFromLinkedRecord) {
    for (const bool linked : {true, false}) {
        SCOPED_TRACE(linked);
        Fake<fn::func_8037A69C> measure;
        Harness h;
        subject(h);
        // R is filled in both cases, so only the pointer at P + 0x20 decides whether anything is
        // copied; when it is 0 the older values in the globals must survive.
        h.rdram.write_words(P + 0x20, {linked ? R : 0});
        h.rdram.write_words(R + 0xA0, {fb(1.5f), fb(2.5f), fb(3.5f)});
        // The halves of each word differ, which shows that the low one is kept: 0x11112222 becomes
        // 0x2222.
        h.rdram.write_words(R + 0xC4, {0x11112222, 0x33334444, 0x55556666});
        h.rdram.write_words(0x8033CA64, {fb(-1), fb(-2), fb(-3)});
        h.rdram.write_words(0x8033CA7C, {0x0A0A0B0B, 0x0C0C0000});
        h.rdram.write_words(0x8033CAD4, {5});
        h.rdram.write_words(0x8033CAF8, {6});
        h.args({M}).call(func_80298FE8, {{flags, 2}, {P + 0x1E, 2}, {0x8033CA64, 12}, {0x8033CA7C, 6},
                                         {0x8033CAD4, 4}, {0x8033CAF8, 4}});
        EXPECT_EQ(h.rdram.half(flags), 0x0001u);
        EXPECT_EQ(h.rdram.half(P + 0x1E), 0u);
        EXPECT_EQ(h.rdram.f32(0x8033CA64), linked ? 1.5f : -1.0f);
        EXPECT_EQ(h.rdram.f32(0x8033CA6C), linked ? 3.5f : -3.0f);
        EXPECT_EQ(h.rdram.half(0x8033CA7C), linked ? 0x2222u : 0x0A0Au);
        EXPECT_EQ(h.rdram.half(0x8033CA7E), linked ? 0x4444u : 0x0B0Bu);
        EXPECT_EQ(h.rdram.half(0x8033CA80), linked ? 0x6666u : 0x0C0Cu);
        ASSERT_EQ(measure.calls().size(), 1u);
        EXPECT_EQ(measure.calls()[0].a, (Words{0x8033CA64, M + 0x10, 0x8033CA90, 0x8033CAA0}));
        EXPECT_EQ(measure.calls()[0].stack[0], 0x8033CAA2u);
        EXPECT_EQ(h.rdram.word(0x8033CAD4), 0u);
        EXPECT_EQ(h.rdram.word(0x8033CAF8), 0u);
    }
}

TEST(Group15_129, SequenceEnd) {
    // 0x131F and 0x1322 lie just outside the pair 0x1320 and 0x1321, so they catch a comparison
    // that is off by one on either side.
    for (const uint32_t state : {0x1320u, 0x1321u, 0x1322u, 0x131Fu}) {
        Harness h;
        subject(h, state);
        h.rdram.write(M + 0x30, {150});
        half(h, counter, 20);
        h.args({M}).call(func_802991A8, {{counter, 2}, {M + 0x30, 1}});
        const bool ends = state != 0x1320 && state != 0x1321;
        // 0x8000 is the lowest signed halfword, so a window that starts at frame 0 does not run
        // with it, as FrameWindow in 15_130_test.cpp shows.
        EXPECT_EQ(h.rdram.half(counter), ends ? 0x8000u : 20u) << state;
        EXPECT_EQ(h.rdram.byte(M + 0x30), ends ? 0u : 150u);
    }
}

TEST(Group15_129, BehindOrFacing) {
    for (const uint32_t state : {0x1320u, 0x1321u}) {
        SCOPED_TRACE(state);
        Fake<fn::func_8029051C> clear;
        Fake<fn::func_8028C9CC> above;
        // The fake stores a1 to a3 as three halfwords at a0, since that memory is what
        // func_8028CBF0 is pointed at next.
        Fake<fn::func_8037897C> angles([](uint8_t* rdram, velkor_context* ctx) {
            for (uint32_t k = 0; k < 3; ++k) {
                sh(rdram, gpr(ctx, reg::a0) + 2 * k, static_cast<uint16_t>(gpr(ctx, reg::a1 + k)));
            }
        });
        std::vector<std::array<float, 3>> offsets;
        Fake<fn::func_8028CBF0> turn([&](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t o = gpr(ctx, reg::a2);
            offsets.push_back({lwc1(rdram, o), lwc1(rdram, o + 4), lwc1(rdram, o + 8)});
        });
        Harness h;
        subject(h, state);
        h.args({M}).call(func_802991F0, {{0x8033CA7C, 6}});
        ASSERT_EQ(clear.calls().size(), 1u);
        expect_above_subject(above.calls(), M);
        ASSERT_EQ(angles.calls().size(), 1u);
        // State 0x1321 turns the subject's yaw by half a circle: 0x1234 + 0x8000 = 0x9234, passed
        // sign-extended as 0xFFFF9234.
        const uint32_t yaw = state == 0x1320 ? 0x1234 : sx(0x9234);
        EXPECT_EQ(angles.calls()[0].a, (Words{0x8033CA7C, 0, yaw, 0}));
        ASSERT_EQ(turn.calls().size(), 1u);
        EXPECT_EQ(turn.calls()[0].a[0], M + 0x10);
        EXPECT_EQ(turn.calls()[0].a[1], P + 4);
        EXPECT_EQ(turn.calls()[0].a[3], 0x8033CA7Cu);
        EXPECT_EQ(offsets[0], (std::array<float, 3>{0.0f, 125.0f, 250.0f}));
        std::vector<fn::Id> order;
        for (const auto& c : call_log()) {
            order.push_back(c.callee);
        }
        // Each fake lists only its own calls; the shared log is what shows the order between them.
        // The angles must be stored before func_8028CBF0 is given their address.
        EXPECT_EQ(order, (std::vector<fn::Id>{fn::func_8029051C, fn::func_8028C9CC, fn::func_8037897C,
                                              fn::func_8028CBF0}));
    }
}

TEST(Group15_129, DistanceFromFirstPoint) {
    Fake<fn::func_8028C9CC> above;
    Fake<fn::func_8037A69C> measure(measured(300.0f, 0x0222, -0x0333));
    // One step of 7.0 from 300.0 towards 150.0 gives the 293.0 written back here.
    Fake<fn::func_802899CC> step([](uint8_t* rdram, velkor_context* ctx) { swc1(rdram, gpr(ctx, reg::a0), 293.0f); });
    Fake<fn::func_8037A788> place;
    Fake<fn::func_80290098> face;
    Harness h;
    h.args({M}).call(func_802992CC);
    expect_above_subject(above.calls(), M);
    ASSERT_EQ(measure.calls().size(), 1u);
    EXPECT_EQ(measure.calls()[0].a[0], M + 4);
    EXPECT_EQ(measure.calls()[0].a[1], M + 0x10);
    ASSERT_EQ(step.calls().size(), 1u);
    // The step works in place on the distance that the measurement wrote, and both angles pass
    // through unchanged.
    EXPECT_EQ(step.calls()[0].a[0], measure.calls()[0].a[2]);
    EXPECT_EQ(step.calls()[0].a[1], fb(150.0f));
    EXPECT_EQ(step.calls()[0].a[2], fb(7.0f));
    ASSERT_EQ(place.calls().size(), 1u);
    EXPECT_EQ(place.calls()[0].a, (Words{M + 4, M + 0x10, fb(293.0f), 0x0222}));
    EXPECT_EQ(place.calls()[0].stack[0], sx(-0x0333));
    ASSERT_EQ(face.calls().size(), 1u);
    EXPECT_EQ(face.calls()[0].a[0], M);
}
