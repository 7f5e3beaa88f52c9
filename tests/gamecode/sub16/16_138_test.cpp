// Object motion utilities.
#include "game_test_kit.h"

#include <cmath>
#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t obj = 0x8033D488 + 5 * 0x260;
constexpr uint32_t current = 0x80361160;
constexpr uint32_t sines = 0x80386000;
// Covers all 240 slots of the pool, while obj is slot 5, so the tests do not rest on the first
// slot.
constexpr gvda::testing::Range objects{0x8033D488, 240 * 0x260};

// The index counts floats, not bytes. An angle's sine sits at its top 12 bits, and its cosine 1024
// entries, a quarter turn, further on.
void plant_sine(Harness& h, uint32_t entry, float value) { h.rdram.write_f32(sines + 4 * entry, value); }

Harness& with_current(Harness& h) {
    h.rdram.write_words(current, {obj});
    return h;
}

// The velocity routine as its contract gives it.
void velocity_from_speed(uint8_t* r, velkor_context*) {
    const uint32_t o = lw(r, current);
    // The halfword at +0xCA is the low half of the yaw word at +0xC8. Shifted right by 4 it gives
    // 0 to 4095, so the cosine lookup reaches up to entry 5119.
    const uint16_t yaw = lhu(r, o + 0xCA);
    const float speed = lwc1(r, o + 0xB8);
    swc1(r, o + 0xAC, speed * lwc1(r, sines + 4 * (yaw >> 4)));
    swc1(r, o + 0xB4, speed * lwc1(r, sines + 4 * ((yaw >> 4) + 1024)));
}

} // namespace

TEST(Group16_138, PhysicsStepPassesTheSlopeAndTheObjectsFactors) {
    struct Case {
        // The slope is a signed halfword in degrees, and its sign sets the inverted flag while its
        // size picks the cosine. At 182 units a degree, 30 gives 5460 and entry 1024 + 341. For
        // -400 the product wraps to 7264, which is entry 1024 + 454; without the wrap the lookup
        // would land on an entry that was not planted.
        int32_t slope;
        float cosine;
        uint32_t inverted;
    } cases[] = {{0, 1.0f, 0}, {-30, 0.866f, 1}, {30, 0.866f, 0}, {0x1001E, 0.866f, 0}, // only the low 16 bits
                 {-400, 0.5f, 1}}; // 400 x 182 = 72800 wraps to 7264
    for (const Case& c : cases) {
        Fake<fn::func_802A1308> velocity(velocity_from_speed);
        Fake<fn::func_802A069C> drag;
        Fake<fn::func_802A07E8> horizontal;
        Fake<fn::func_802A0E68> vertical;
        Harness h;
        with_current(h);
        // This entry serves twice: it is the cosine for slope 0 and also the cosine of the
        // object's yaw, which stays 0. Together with the sine of 0 planted below it makes the
        // velocity (0, 6), so the speed comes back as 6.
        plant_sine(h, 1024, 1.0f);
        plant_sine(h, 1024 + (30 * 182 >> 4), 0.866f);
        plant_sine(h, 1024 + (7264 >> 4), 0.5f);
        plant_sine(h, 0, 0.0f);
        h.rdram.write_f32(obj + 0xB8, 6.0f);
        h.rdram.write_f32(obj + 0xE4, -4.0f);
        h.rdram.write_f32(obj + 0x158, 0.5f);
        h.rdram.write_f32(obj + 0x174, 1.5f);
        h.rdram.write_f32(obj + 0x12C, 0.25f);
        h.args({static_cast<uint32_t>(c.slope)}).call(func_802A2348, {objects});
        ASSERT_EQ(velocity.calls().size(), 1u);
        ASSERT_EQ(drag.calls().size(), 2u);
        EXPECT_EQ(drag.calls()[0].a[0], obj + 0xAC);
        EXPECT_EQ(drag.calls()[1].a[0], obj + 0xB4);
        // The drag factor is a float but travels in a1 as raw bits, since under the MIPS calling
        // convention a float after a pointer argument goes in an integer register. The third float
        // of the vertical move goes in a2 for a like reason.
        EXPECT_EQ(bits_to_f32(drag.calls()[0].a[1]), 0.25f);
        ASSERT_EQ(horizontal.calls().size(), 1u);
        EXPECT_EQ(horizontal.calls()[0].f12, c.cosine) << c.slope;
        EXPECT_EQ(horizontal.calls()[0].a[1], c.inverted) << c.slope;
        ASSERT_EQ(vertical.calls().size(), 1u);
        EXPECT_EQ(vertical.calls()[0].f12, -4.0f);
        EXPECT_EQ(vertical.calls()[0].f14, 0.5f);
        EXPECT_EQ(bits_to_f32(vertical.calls()[0].a[2]), 1.5f);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), 6.0f); // sqrt(0^2 + 6^2)
        // the velocity first, then its drag, then the moves that use it
        std::vector<fn::Id> order;
        for (const auto& call : call_log()) order.push_back(call.callee);
        EXPECT_EQ(order, (std::vector<fn::Id>{fn::func_802A1308, fn::func_802A069C, fn::func_802A069C, fn::func_802A07E8,
                                              fn::func_802A0E68}));
    }
}

TEST(Group16_138, PhysicsStepKeepsABackwardSpeedNegativeAndStopsOnTheHoldBits) {
    {
        Fake<fn::func_802A1308> velocity(velocity_from_speed);
        Fake<fn::func_802A069C> drag;
        // Stands in for a move that alters the velocity, so the step must work out the speed again
        // afterwards. sqrt(9 + 16) is 5, and because the speed was -6 before, the stored result is
        // -5. A plain square root would turn an object moving backwards around.
        Fake<fn::func_802A07E8> horizontal([](uint8_t* r, velkor_context*) {
            swc1(r, obj + 0xAC, 3.0f); // the move changes the velocity
            swc1(r, obj + 0xB4, -4.0f);
        });
        Fake<fn::func_802A0E68> vertical;
        Harness h;
        with_current(h);
        plant_sine(h, 1024, 1.0f);
        h.rdram.write_f32(obj + 0xB8, -6.0f);
        h.args({0}).call(func_802A2348, {objects});
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), -5.0f);
    }
    // 0x0002 and 0x0008 each stop the step alone. 0xFFF5 is every other bit of the halfword, and
    // with all of those set the step must still run.
    for (uint16_t flags : {uint16_t{0x0002}, uint16_t{0x0008}, uint16_t{0xFFF5}}) {
        Fake<fn::func_802A1308> velocity;
        Fake<fn::func_802A069C> drag;
        Fake<fn::func_802A07E8> horizontal;
        Fake<fn::func_802A0E68> vertical;
        Harness h;
        with_current(h);
        h.rdram.write(obj + 0x74, {static_cast<uint8_t>(flags >> 8), static_cast<uint8_t>(flags)});
        h.args({0}).call(func_802A2348, {objects});
        EXPECT_EQ(velocity.calls().size(), (flags & 0x000A) != 0 ? 0u : 1u) << flags; // the other bits do not hold it
    }
}

TEST(Group16_138, StraightStepAndFreeFlight) {
    Harness h;
    with_current(h);
    // Yaw 0x4000 is a quarter turn: shifted right by 4 it is entry 0x400, with sine 1 and cosine
    // 0. The whole speed of 3 thus goes into x, from 10 to 13, and z stays at 20.
    plant_sine(h, 0x400, 1.0f);
    plant_sine(h, 0x400 + 1024, 0.0f);
    h.rdram.write(obj + 0xCA, {0x40, 0x00});
    h.rdram.write_f32(obj + 0xB8, 3.0f);
    h.rdram.write_f32(obj + 0xA0, 10.0f);
    h.rdram.write_f32(obj + 0xA8, 20.0f);
    h.call(func_802A120C, {objects});
    EXPECT_EQ(h.rdram.f32(obj + 0xAC), 3.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xB4), 0.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xA0), 13.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xA8), 20.0f);

    // The region routine's answer decides whether anything happens at all. For 0 even the vertical
    // velocity stays at 20, so the gravity term is not added either.
    for (uint32_t inside : {1u, 0u}) {
        Fake<fn::func_802A24D0> region([&](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, inside); });
        Harness f;
        with_current(f);
        for (uint32_t at = 0xA0; at <= 0xB4; at += 4) {
            f.rdram.write_f32(obj + at, static_cast<float>(at - 0x9C)); // 4, 8, ... 24
        }
        // This is added to the vertical velocity before the move uses it: 20 - 2 is 18, and the
        // height becomes 8 + 18. Moving first would give 28 instead of 26.
        f.rdram.write_f32(obj + 0xE4, -2.0f);
        f.call(func_802A25B4, {objects});
        EXPECT_EQ(f.rdram.f32(obj + 0xA0), inside ? 4.0f + 16.0f : 4.0f);
        EXPECT_EQ(f.rdram.f32(obj + 0xB0), inside ? 20.0f - 2.0f : 20.0f);
        EXPECT_EQ(f.rdram.f32(obj + 0xA4), inside ? 8.0f + 18.0f : 8.0f);
        EXPECT_EQ(f.rdram.f32(obj + 0xA8), inside ? 12.0f + 24.0f : 12.0f);
    }
}

TEST(Group16_138, SpinAddsTheAngularVelocityWithWrapAround) {
    Harness h;
    with_current(h);
    // The angles are full 32-bit words and wrap without saturating: 0x7FFFFFFF + 1 becomes
    // 0x80000000, and -16 + 32 gives 16. The three speeds are read from +0x114 in the same order.
    h.rdram.write_words(obj + 0xC4, {0x7FFFFFFF, 0x10, 0xFFFFFFF0});
    h.rdram.write_words(obj + 0x114, {1, 0x20, 0x20});
    h.call(func_802A2B6C, {objects});
    EXPECT_EQ(h.rdram.word(obj + 0xC4), 0x80000000u);
    EXPECT_EQ(h.rdram.word(obj + 0xC8), 0x30u);
    EXPECT_EQ(h.rdram.word(obj + 0xCC), 0x10u);
}

TEST(Group16_138, RandomLaunchOnlyOnTheFirstFrame) {
    for (int32_t timer : {0, 5}) {
        // Handed out front to back, one per call. The first frame may draw just these two, and
        // with the timer at 5 the test expects none to be taken.
        std::vector<float> randoms = {0.5f, 0.25f};
        Fake<fn::func_80383CB4> random([&](uint8_t*, velkor_context* c) {
            set_f32(c, 0, randoms.front());
            randoms.erase(randoms.begin());
        });
        Fake<fn::func_80383BB0> random16([](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, 0xB234); });
        Fake<fn::func_802A2644> step;
        Harness h;
        with_current(h);
        h.rdram.write_words(obj + 0x154, {static_cast<uint32_t>(timer)});
        h.call(func_802A58DC, {objects});
        // The movement step runs on both paths; only the random start values depend on the timer
        // being 0.
        EXPECT_EQ(step.calls().size(), 1u);
        if (timer == 0) {
            EXPECT_EQ(h.rdram.f32(obj + 0xB0), 30.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0xB8), 25.0f);
            // The 16-bit draw is stored as a full word with the upper half clear, although its top
            // bit is set: 0x0000B234, not 0xFFFFB234.
            EXPECT_EQ(h.rdram.word(obj + 0xC8), 0xB234u);
        } else {
            EXPECT_EQ(random.calls().size(), 0u);
            EXPECT_EQ(h.rdram.word(obj + 0xB0), 0u);
        }
    }
}

TEST(Group16_138, BounceYawMirrorsTheYawAboutTheWall) {
    struct Case {
        uint16_t wall, yaw;
        // The results fit twice the wall angle minus the yaw plus half a turn, cut to 16 bits and
        // sign-extended. For wall 0x2000 and yaw 0x1000 that is 0x4000 - 0x1000 + 0x8000 = 0xB000,
        // returned as 0xFFFFB000. In the last case the sum comes to 0x4000, which stays positive.
        uint32_t expected;
    } cases[] = {{0x2000, 0x1000, 0xFFFFB000}, {0x0000, 0x0000, 0xFFFF8000}, {0x4000, 0xC000, 0x4000}};
    for (const Case& c : cases) {
        Harness h;
        with_current(h);
        h.rdram.write_words(obj + 0x1B4, {c.wall});
        h.rdram.write(obj + 0xCA, {static_cast<uint8_t>(c.yaw >> 8), static_cast<uint8_t>(c.yaw)});
        h.sets({reg::v0}).call(func_802A3268);
        EXPECT_EQ(h.v0(), c.expected);
    }
}

TEST(Group16_138, ApproachSignAndDistance) {
    struct Case {
        // The value moves towards the target by at most one step and does not pass it: from 10
        // towards 8 by 3 gives 8, not 7, and from -1 towards -10 by 4 gives -5. A value already at
        // the target stays there.
        float value, target, step, expected;
    } cases[] = {{0, 10, 3, 3}, {0, 3, 3, 3}, {10, 0, 3, 7}, {10, 8, 3, 8}, {5, 5, 1, 5}, {-1, -10, 4, -5},
                 // a difference exactly the step gives the target, where value + step rounds apart
                 {4.0f / 7.0f, 5.0f / 3.0f, 5.0f / 3.0f - 4.0f / 7.0f, 5.0f / 3.0f},
                 {2.0f / 3.0f, 1.0f / 7.0f, 2.0f / 3.0f - 1.0f / 7.0f, 1.0f / 7.0f}};
    for (const Case& c : cases) {
        Harness h;
        // The step is passed as bits in a2, because the two floats before it take up the first two
        // argument slots. The result is expected in f12 as well as in f0.
        h.float_args(c.value, c.target).args({0, 0, f32_to_bits(c.step)}).sets_float({0, 12}).call(func_8029E494);
        // Compared as bits, so that a result one rounding step away from the target fails.
        EXPECT_EQ(f32_to_bits(h.f0()), f32_to_bits(c.expected)) << c.value << " " << c.target;
        EXPECT_EQ(get_f32(h.ctx.get(), 12), c.expected);
    }
    // the whole word is the sign: 0x8000 is positive, 0x80000000 negative
    for (auto [value, expected] : {std::pair{-5u, 0xFFFFFFFFu}, std::pair{0u, 1u}, std::pair{7u, 1u}, std::pair{0x8000u, 1u},
                                   std::pair{0x80000000u, 0xFFFFFFFFu}}) {
        Harness h;
        h.args({value}).sets({reg::v0}).call(func_802A3604);
        EXPECT_EQ(h.v0(), expected);
    }
    Fake<fn::func_80323A50> root([](uint8_t*, velkor_context* c) { set_f32(c, 0, std::sqrt(get_f32(c, 12))); });
    Harness h;
    const uint32_t other = obj + 0x260;
    // The object itself stays at the origin, so the differences are 3, 4 and 12, and the root
    // routine must receive 9 + 16 + 144 = 169. Checking its input shows the sum apart from the
    // root.
    h.rdram.write_f32(other + 0xA0, 3.0f);
    h.rdram.write_f32(other + 0xA4, 4.0f);
    h.rdram.write_f32(other + 0xA8, 12.0f);
    h.args({obj, other}).sets_float({0}).call(func_8029E2F8);
    EXPECT_EQ(root.calls()[0].f12, 169.0f);
    EXPECT_EQ(h.f0(), 13.0f);
    // x² + y² + z² left to right is 0x465CF8D7; y² + z² first gives 0x465CF8D8
    h.rdram.write_f32(other + 0xA0, 99.8f);
    h.rdram.write_f32(other + 0xA4, -58.1f);
    h.rdram.write_f32(other + 0xA8, 28.4f);
    h.args({obj, other}).sets_float({0}).call(func_8029E2F8);
    EXPECT_EQ(f32_to_bits(root.calls().back().f12), 0x465CF8D7u);
}

TEST(Group16_138, FloorAlignmentOnlyWithAFloor) {
    constexpr uint32_t floor_surface = 0x80380000;
    for (uint32_t found : {floor_surface, 0u}) {
        Fake<fn::func_80381900> floor([&](uint8_t* r, velkor_context* c) {
            // The floor routine hands back the surface through the pointer in a3 and the height in
            // f0. A zero surface means that no floor was found, whatever the height says; then the
            // matrix pointer at +0x50 must stay as it was.
            sw(r, gpr(c, reg::a3), found);
            set_f32(c, 0, 0.0f);
        });
        std::array<float, 3> origin{};
        Fake<fn::func_80379918> align([&](uint8_t* r, velkor_context* c) {
            for (uint32_t i = 0; i < 3; ++i) {
                // The three floats are copied while the call is running, since a2 is only a
                // pointer and the memory behind it may be reused once the routine returns.
                origin[i] = lwc1(r, gpr(c, reg::a2) + 4 * i);
            }
        });
        Harness h;
        with_current(h);
        h.rdram.write_f32(obj + 0xA0, 1.0f);
        h.rdram.write_f32(obj + 0xA4, 2.0f);
        h.rdram.write_f32(obj + 0xA8, 3.0f);
        h.rdram.write_words(obj + 0xD4, {0x1234});
        h.call(func_802A4F58, {objects});
        ASSERT_EQ(floor.calls().size(), 1u);
        EXPECT_EQ(floor.calls()[0].f12, 1.0f);
        EXPECT_EQ(floor.calls()[0].f14, 2.0f);
        EXPECT_EQ(bits_to_f32(floor.calls()[0].a[2]), 3.0f);
        if (found == 0) {
            EXPECT_TRUE(align.calls().empty());
            EXPECT_EQ(h.rdram.word(obj + 0x50), 0u);
            continue;
        }
        ASSERT_EQ(align.calls().size(), 1u);
        EXPECT_EQ(align.calls()[0].a[0], obj + 0x21C);
        EXPECT_EQ(align.calls()[0].a[1], floor_surface + 0x1C);
        EXPECT_EQ(align.calls()[0].a[3], 0x1234u);
        EXPECT_EQ(origin, (std::array<float, 3>{1, 2, 3}));
        EXPECT_EQ(h.rdram.word(obj + 0x50), obj + 0x21C);
    }
}

TEST(Group16_138, LiftStepsFromTheGameTable) {
    struct Case {
        // Steps 0 to 3 index signed bytes that are added to the height: 100 - 3 is 97 and 100 +
        // 127 is 227. The steps -1 and 4 fall just outside, where the result is 1 and the height
        // is left alone.
        int32_t step;
        float y;
        uint32_t result;
    } cases[] = {{0, 105, 0}, {1, 97, 0}, {3, 227, 0}, {4, 100, 1}, {-1, 100, 1}};
    for (const Case& c : cases) {
        Harness h;
        with_current(h);
        h.rdram.plant_table<int8_t>(0x80330000, {5, -3, 0, 127});
        h.rdram.write_f32(obj + 0xA4, 100.0f);
        h.args({static_cast<uint32_t>(c.step)}).sets({reg::v0}).call(func_802A3DD4, {objects});
        EXPECT_EQ(h.v0(), c.result) << c.step;
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), c.y) << c.step;
    }
}

TEST(Group16_138, TuningPlacementAndScale) {
    Harness h;
    with_current(h);
    h.rdram.write_f32(obj + 0x164, 100.0f);
    h.rdram.write_f32(obj + 0x168, 200.0f);
    h.rdram.write_f32(obj + 0x16C, 300.0f);
    // The first three shorts are offsets from the position at +0x164, not from the current one.
    // The fourth is hundredths added to a scale of 1, so 50 gives 1.5.
    h.rdram.plant_table<int16_t>(0x8033D2D0, {1, -2, 3, 50});
    h.call(func_802A3C18, {objects});
    EXPECT_EQ(h.rdram.f32(obj + 0xA0), 101.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xA4), 198.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xA8), 303.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0x2C), 1.5f);
    EXPECT_EQ(h.rdram.f32(obj + 0x34), 1.5f);
    // 33 / 100 + 1 is 0x3FAA3D71; 33 x 0.01 + 1 would be 0x3FAA3D70
    h.rdram.plant_table<int16_t>(0x8033D2D6, {33});
    h.call(func_802A3C18, {objects});
    EXPECT_EQ(h.rdram.word(obj + 0x30), 0x3FAA3D71u);
}

TEST(Group16_138, DragOnBothHorizontalComponents) {
    Fake<fn::func_802A069C> drag;
    Harness h;
    with_current(h);
    h.float_args(0.75f).call(func_802A079C);
    ASSERT_EQ(drag.calls().size(), 2u);
    // The two calls get the addresses of the x and z velocity, so the drag routine can change them
    // in place. The vertical one at +0xB0 between them is left out.
    EXPECT_EQ(drag.calls()[0].a[0], obj + 0xAC);
    EXPECT_EQ(drag.calls()[1].a[0], obj + 0xB4);
    EXPECT_EQ(bits_to_f32(drag.calls()[1].a[1]), 0.75f);
}
