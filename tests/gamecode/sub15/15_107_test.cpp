// Carried-by-object routines and the mirrored spawn.
#include "game_test_kit.h"
#include "sub15_kit.h"

#include <cmath>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

// Checks routines that hold a character to a moving carrier, hang it from a ceiling or step a
// climb, and one that spawns two objects on opposite sides of a point. Fakes stand in for the
// collision queries, animations and action changes, and their answers come from table rows.
// Several fakes also check their arguments during the call, because the routine must have stored
// the position before it asks about walls, ceiling and floor. func_8025DF04 and func_8025F644 are
// tested directly and then appear as fakes under the routines that call them.
constexpr uint32_t r = 0x80300000;
constexpr uint32_t carrier = 0x80310000;
constexpr uint32_t m = 0x80311000;
constexpr uint32_t pad = 0x80312000;
constexpr uint32_t active_object = 0x80361160;

} // namespace

TEST(Group15_107, MirroredPairAroundAPoint) {
    // p1 and p2 are the two stored angles before the call, and d1 and d2 are the offsets of the
    // two spawns from the centre. The second offset is subtracted, which puts its object on the
    // other side.
    struct Case {
        uint32_t p1, p2;
        float radius;
        std::array<int32_t, 3> d1, d2;
    };
    // p1 = 0x4000: sin 1, cos 0; p2 = 0: sin 0, cos 1
    const Case cases[] = {
        {0x00014000, 0, 30.0f, {0, 30, 30}, {0, 40, 40}},
        {0, 0x4000, 30.0f, {30, 0, 0}, {40, 0, 0}},
        {0x4000, 0, -20.0f, {0, -20, -20}, {0, -26, -26}}, // toward zero
        {0x1234, 0x5678, 0.0f, {0, 0, 0}, {0, 0, 0}},
        // cos · r · sin in the written order: x 15.0 (0x41700000), z 14.999999 (0x416FFFFF); the
        // radius times the second factor first gives 14.999999 and 15.0.
        {0x6270, 0x6270, -30.216033935546875f, {15, -20, 14}, {20, -26, 18}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        Fake<fn::func_8029E9AC> spawn([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x80320000); });
        Harness h;
        // The routine takes its sines from memory, so the table has to be planted before the call.
        plant_sine(h);
        h.rdram.write_words(active_object, {0x80330000});
        h.rdram.write_words(0x8032DC34, {c.p1, c.p2});
        // 0xFFFFFF38 is -200 as a signed word. The radius follows three integers, so it is passed
        // as raw float bits in an integer register.
        h.args({100, 0xFFFFFF38, 50, f32_to_bits(c.radius)}).call(func_8025BC80, {{0x8032DC34, 8}});
        // The angles advance as whole words and aren't cut to 16 bits: 0x00014000 becomes
        // 0x00017800, though only the low half acts as the angle. The offsets belong to the values
        // before this step.
        EXPECT_EQ(h.rdram.word(0x8032DC34), c.p1 + 0x3800);
        EXPECT_EQ(h.rdram.word(0x8032DC38), c.p2 + 0x6000);
        ASSERT_EQ(spawn.calls().size(), 2u);
        const int32_t centre[3] = {100, -200, 50};
        for (int k = 0; k < 2; ++k) {
            const auto& call = spawn.calls()[k];
            EXPECT_EQ(call.a, (std::array<uint32_t, 4>{0x80330000, 0, 0, 0x13002AF0}));
            const auto& d = k == 0 ? c.d1 : c.d2;
            for (int i = 0; i < 3; ++i) {
                // In the first row the spawns land at (100, -170, 80) and (100, -240, 10).
                EXPECT_EQ(static_cast<int32_t>(call.stack[i]), centre[i] + (k == 0 ? d[i] : -d[i])) << k << i;
            }
            EXPECT_EQ(call.stack[3], 0u);
            EXPECT_EQ(call.stack[4], 0u);
            EXPECT_EQ(call.stack[5], 0u);
        }
    }
}

TEST(Group15_107, KeptOnTheCarrier) {
    // walls is a mask: bit 1 makes the first wall query succeed and bit 2 the second. result is
    // the value in v0: 0 stays carried, 1 releases, 2 drops or pushes off.
    struct Case {
        const char* name;
        float top, carried, floor, ceiling, lowest;
        uint32_t walls;
        uint32_t result, action;
        float y, carried_after, speed;
    };
    // Carrier at y 1000; extra height 5.
    const Case cases[] = {
        {"carried", 5000.0f, 50.0f, 0.0f, 9000.0f, 500.0f, 0, 0, 0, 1055.0f, 50.0f, 7.0f},
        // 5 + 23.16 + 1000 left to right is 0x4480851F; the offset and the carrier's y first, 0x4480851E.
        {"carried at a fraction", 5000.0f, 23.16f, 0.0f, 9000.0f, 500.0f, 0, 0, 0, 1028.1600341796875f, 23.16f, 7.0f},
        {"top lowers the offset", 120.0f, 50.0f, 0.0f, 9000.0f, 500.0f, 0, 0, 0, 1025.0f, 20.0f, 7.0f},
        {"ceiling pushes down", 5000.0f, 50.0f, 0.0f, 1200.0f, 500.0f, 0, 0, 0, 1040.0f, 40.0f, 7.0f},
        {"floor above releases", 5000.0f, 50.0f, 1100.0f, 9000.0f, 500.0f, 0, 1, 0x0C400201, 1100.0f, 50.0f, 7.0f},
        {"floor wins over the drop", 5000.0f, -600.0f, 1100.0f, 9000.0f, 500.0f, 0, 1, 0x0C400201, 1100.0f, -600.0f, 7.0f},
        {"floor wins over a wall", 5000.0f, 50.0f, 1100.0f, 9000.0f, 500.0f, 1, 1, 0x0C400201, 1100.0f, 50.0f, 7.0f},
        {"below the lowest drops", 5000.0f, -600.0f, 0.0f, 9000.0f, 500.0f, 0, 2, 0x0100088C, 500.0f, -600.0f, 7.0f},
        {"a wall high up pushes off", 5000.0f, 50.0f, 1000.0f, 9000.0f, 500.0f, 1, 2, 0x010208B6, 1055.0f, 50.0f, -2.0f},
        {"a wall near the floor releases", 5000.0f, 50.0f, 1040.0f, 9000.0f, 500.0f, 2, 1, 0x0C400201, 1055.0f, 50.0f, 7.0f},
        {"a wall 20 above the floor releases", 5000.0f, 50.0f, 1035.0f, 9000.0f, 500.0f, 1, 1, 0x0C400201, 1055.0f, 50.0f, 7.0f},
        {"a floor level with R keeps it", 5000.0f, 50.0f, 1055.0f, 9000.0f, 500.0f, 0, 0, 0, 1055.0f, 50.0f, 7.0f},
        {"carried at the lowest offset", 5000.0f, -500.0f, 0.0f, 9000.0f, 500.0f, 0, 0, 0, 505.0f, -500.0f, 7.0f},
        {"a ceiling 160 above keeps the offset", 5000.0f, 50.0f, 0.0f, 1215.0f, 500.0f, 0, 0, 0, 1055.0f, 50.0f, 7.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int wall_call = 0;
        // A wall found pushes the point out along x by 2.0.
        Fake<fn::func_80380DE8> walls([&](uint8_t* rdram, velkor_context* ctx) {
            // The first call answers from bit 1 and the second from bit 2, so a row can make
            // either query find a wall alone.
            const uint32_t found = wall_call++ == 0 ? (c.walls & 1) : (c.walls & 2);
            if (found != 0) {
                // Moving x through the pointer imitates the real push. With one wall x becomes 12,
                // and the later queries and the final copy must use 12 instead of the carrier's
                // 10.
                swc1(rdram, gpr(ctx, reg::a0), lwc1(rdram, gpr(ctx, reg::a0)) + 2.0f);
            }
            set_gpr(ctx, reg::v0, found);
        });
        const float pushed_x = 10.0f + ((c.walls & 1) ? 2.0f : 0.0f) + ((c.walls & 2) ? 2.0f : 0.0f);
        Fake<fn::func_80251AFC> ceiling([&](uint8_t* rdram, velkor_context* ctx) {
            EXPECT_EQ(gpr(ctx, reg::a0), r + 0x3C);
            // The height passed must match the one stored in R at that moment, so R has to be
            // updated before the query. It follows a pointer argument and therefore arrives as
            // float bits in a1.
            EXPECT_EQ(bits_to_f32(gpr(ctx, reg::a1)), lwc1(rdram, r + 0x40));
            EXPECT_EQ(lwc1(rdram, r + 0x3C), pushed_x);
            EXPECT_LT(gpr(ctx, reg::a2), gvda::testing::stack_top); // a local of the frame
            sw(rdram, gpr(ctx, reg::a2), 0);
            set_f32(ctx, 0, c.ceiling);
        });
        Fake<fn::func_80381900> floor([&](uint8_t* rdram, velkor_context* ctx) {
            // The first two floats come in f12 and f14 and the third as bits in a2. Comparing f14
            // with memory also catches a height that was lowered for the ceiling but not yet
            // stored.
            EXPECT_EQ(get_f32(ctx, 12), pushed_x);
            EXPECT_EQ(get_f32(ctx, 14), lwc1(rdram, r + 0x40));
            EXPECT_EQ(bits_to_f32(gpr(ctx, reg::a2)), 30.0f);
            EXPECT_LT(gpr(ctx, reg::a3), gvda::testing::stack_top); // a local of the frame
            sw(rdram, gpr(ctx, reg::a3), 0x80350000);
            set_f32(ctx, 0, c.floor);
        });
        Fake<fn::func_80252CF4> set_action;
        Harness h;
        h.rdram.write_words(r + 0x80, {carrier});
        h.rdram.write_words(r + 0x88, {m});
        h.rdram.write_f32(r + 0x54, 7.0f);
        half(h, r + 0x2E, 0x1357);
        h.rdram.plant_table<float>(carrier + 0xA0, {10.0f, 1000.0f, 30.0f});
        // Three angles stored as words, of which the low halves are used: 0x00012222 gives 0x2222.
        // The middle one is 0, so taking it by mistake would show against R's own 0x1357.
        h.rdram.write_words(carrier + 0xC4, {0x00012222, 0, 0x3333});
        h.rdram.write_f32(carrier + 0x1FC, c.top);
        h.rdram.write_f32(carrier + 0x208, c.lowest);
        h.rdram.write_f32(m + 0x110, c.carried);
        // The 18 bytes from m+0x1A are three 16-bit angles followed by three floats. R's position,
        // speed and offset are the other fields that may change.
        h.sets({reg::v0}).args({r, f32_to_bits(5.0f)}).call(func_8025DF04, {{r + 0x3C, 12}, {r + 0x54, 4}, {m + 0x110, 4}, {m + 0x1A, 18}});
        EXPECT_EQ(h.v0(), c.result);
        EXPECT_EQ(h.rdram.f32(r + 0x40), c.y);
        EXPECT_EQ(h.rdram.f32(m + 0x110), c.carried_after);
        // The speed goes from 7 to -2 only in the push-off row.
        EXPECT_EQ(h.rdram.f32(r + 0x54), c.speed);
        ASSERT_EQ(set_action.calls().size(), c.action != 0 ? 1u : 0u);
        if (c.action != 0) {
            EXPECT_EQ(set_action.calls()[0].a[0], r);
            EXPECT_EQ(set_action.calls()[0].a[1], c.action);
            EXPECT_EQ(set_action.calls()[0].a[2], 0u);
        }
        // Both wall queries run in every row, even when the first has already found something.
        // They use different heights and radii, 60 with 50 and then 30 with 24.
        ASSERT_EQ(walls.calls().size(), 2u);
        EXPECT_EQ(walls.calls()[0].a, (std::array<uint32_t, 4>{r + 0x3C, r + 0x40, r + 0x44, f32_to_bits(60.0f)}));
        EXPECT_EQ(bits_to_f32(walls.calls()[0].stack[0]), 50.0f);
        EXPECT_EQ(walls.calls()[1].a[3], f32_to_bits(30.0f));
        EXPECT_EQ(bits_to_f32(walls.calls()[1].stack[0]), 24.0f);
        ASSERT_EQ(ceiling.calls().size(), 1u);
        ASSERT_EQ(floor.calls().size(), 1u);
        // The position and angles are copied in every row, including those that release or drop,
        // so m matches R on the frame of the change too.
        EXPECT_EQ(h.rdram.f32(m + 0x20), pushed_x);
        EXPECT_EQ(h.rdram.f32(m + 0x24), c.y);
        EXPECT_EQ(h.rdram.f32(m + 0x28), 30.0f);
        EXPECT_EQ(h.rdram.half(m + 0x1A), 0x2222u);
        EXPECT_EQ(h.rdram.half(m + 0x1C), 0x1357u);
        EXPECT_EQ(h.rdram.half(m + 0x1E), 0x3333u);
    }
}

TEST(Group15_107, CarriedActionByInputAndStick) {
    struct Case {
        uint16_t input;
        float stick_y;
        uint32_t action, argument;
        bool turned;
        int16_t facing = 100;
        float stick_x = 2.5f;
        uint16_t facing_after = 60; // 100 - 2.5 * 16
    };
    // Bit 0x0002 wins over the stick, as the first row has both. The stick has to be below -16:
    // -16.5 changes the action and -16.0 still turns. The facing is reduced by 16 times stick_x,
    // and the cut to an integer comes after the subtraction: 2.53 · 16 = 40.48 gives 59.52 and
    // then 59, while cutting the product first would give 60.
    const Case cases[] = {{0x0002, -40.0f, 0x0300088D, 0, false},
                          {0x0000, -16.5f, 0x100344, 1, false},
                          {0x0000, -16.0f, 0, 0, true},
                          // truncated toward zero: 100 - 40.48 gives 59, -100 - 40 gives -140
                          {0x0000, 0.0f, 0, 0, true, 100, 2.53f, 59},
                          {0x0000, 0.0f, 0, 0, true, -100, 2.5f, static_cast<uint16_t>(-140)},
                          {0x0000, 0.0f, 0, 0, true, -100, -0.03f, static_cast<uint16_t>(-99)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stick_y);
        Fake<fn::func_80252CF4> set_action([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); });
        Fake<fn::func_802509B8> animation;
        // Only the low half counts, as a signed value: 0x1FFFD becomes 0xFFFD, which is -3. It is
        // then converted to float and handed to func_8025DF04 as its extra height, checked below
        // as -3.0.
        Fake<fn::func_802510DC> rise([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x1FFFD); });
        Fake<fn::func_8025DF04> carried;
        Harness h;
        h.rdram.write_words(r + 0x9C, {pad});
        h.rdram.write_f32(pad + 0x04, c.stick_x);
        h.rdram.write_f32(pad + 0x08, c.stick_y);
        half(h, r + 0x02, static_cast<int16_t>(c.input));
        half(h, r + 0x2E, c.facing);
        h.sets({reg::v0}).args({r}).call(func_8025EA30, {{r + 0x2E, 2}});
        for (const auto& call : gvda::testing::call_log()) {
            EXPECT_EQ(call.a[0], r) << call.callee;
        }
        if (!c.turned) {
            EXPECT_EQ(h.v0(), 1u);
            ASSERT_EQ(set_action.calls().size(), 1u);
            EXPECT_EQ(set_action.calls()[0].a[1], c.action);
            EXPECT_EQ(set_action.calls()[0].a[2], c.argument);
            // These rows end here, since the routine returns 1 straight after the change and the
            // facing checks don't apply.
            continue;
        }
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(h.rdram.half(r + 0x2E), c.facing_after);
        EXPECT_EQ(animation.calls()[0].a[1], 9u);
        ASSERT_EQ(carried.calls().size(), 1u);
        EXPECT_EQ(bits_to_f32(carried.calls()[0].a[1]), -3.0f);
    }
}

TEST(Group15_107, HangingActionByInput) {
    struct Case {
        uint16_t input;
        int16_t ceiling;
        uint32_t action, argument;
        uint32_t animation;
    };
    // Hanging goes on only with bit 0x0080 set and the half at the start of the ceiling record
    // equal to 5. Without the bit, or with 4 in the record, the action is 0x0100088C. Added to
    // 0x0080, bit 0x0001 gives 0x20054A and passes on the word from R+0x1C, while bit 0x8000 gives
    // 0x8008A9 with argument 0.
    const Case cases[] = {{0x0081, 5, 0x20054A, 0x33, 0}, {0x8080, 5, 0x8008A9, 0, 0}, {0x0080, 5, 0, 0, 0xC6},
                          {0x0080, 4, 0x0100088C, 0, 0},  {0x0000, 5, 0x0100088C, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        constexpr uint32_t ceiling = 0x80313000;
        Fake<fn::func_80252CF4> set_action([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); });
        Fake<fn::func_802509B8> animation;
        Fake<fn::func_8025EED0> hang;
        Harness h;
        half(h, r + 0x02, static_cast<int16_t>(c.input));
        h.rdram.write_words(r + 0x1C, {0x33});
        // R holds a pointer to the ceiling record, so the type has to be read through it.
        h.rdram.write_words(r + 0x64, {ceiling});
        half(h, ceiling, c.ceiling);
        h.sets({reg::v0}).args({r}).call(func_8025F0B4);
        for (const auto& call : gvda::testing::call_log()) {
            EXPECT_EQ(call.a[0], r) << call.callee;
        }
        EXPECT_EQ(h.v0(), c.action != 0 ? 1u : 0u);
        ASSERT_EQ(set_action.calls().size(), c.action != 0 ? 1u : 0u);
        if (c.action != 0) {
            EXPECT_EQ(set_action.calls()[0].a[1], c.action);
            EXPECT_EQ(set_action.calls()[0].a[2], c.argument);
        } else {
            EXPECT_EQ(animation.calls()[0].a[1], c.animation);
            EXPECT_EQ(hang.calls().size(), 1u);
        }
    }
}

TEST(Group15_107, AnimationThenActionOnTheLastFrame) {
    struct Case {
        uint32_t action, last;
        size_t steps;
    };
    // The extra step needs both conditions: the last frame and action 0x0C400201. The second row
    // reaches the last frame with another action and the third has the action but not the frame,
    // so neither may step.
    for (const Case c : {Case{0x0C400201, 1, 1}, Case{0x0C400202, 1, 0}, Case{0x0C400201, 0, 0}}) {
        // The order check at the end compares the whole log, so each row has to start with an
        // empty one.
        gvda::testing::call_log().clear();
        Fake<fn::func_802559B0> settle;
        Fake<fn::func_802509B8> animation;
        Fake<fn::func_80250940> last([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.last); });
        Fake<fn::func_80252CF4> set_action;
        Fake<fn::func_8025F4B4> step;
        Harness h;
        h.args({r, 77, c.action}).call(func_8025F644);
        ASSERT_EQ(settle.calls().size(), 1u);
        EXPECT_EQ(settle.calls()[0].a[0], r);
        EXPECT_EQ(animation.calls()[0].a[0], r);
        EXPECT_EQ(animation.calls()[0].a[1], 77u);
        EXPECT_EQ(last.calls()[0].a[0], r);
        // last is 0 or 1, so it doubles as the expected number of action changes.
        ASSERT_EQ(set_action.calls().size(), c.last);
        if (c.last) {
            EXPECT_EQ(set_action.calls()[0].a[0], r);
            EXPECT_EQ(set_action.calls()[0].a[1], c.action);
            EXPECT_EQ(set_action.calls()[0].a[2], 0u);
        }
        ASSERT_EQ(step.calls().size(), c.steps);
        if (c.steps) {
            EXPECT_EQ(step.calls()[0].a[0], r);
        }
        std::vector<fn::Id> order;
        for (const auto& call : gvda::testing::call_log()) {
            order.push_back(call.callee);
        }
        // Animation is set before its end is tested, and the step comes after the action change.
        // The list grows in that order, so a call that is missing, extra or out of place fails.
        std::vector<fn::Id> expected{fn::func_802559B0, fn::func_802509B8, fn::func_80250940};
        if (c.last) {
            expected.push_back(fn::func_80252CF4);
        }
        if (c.steps) {
            expected.push_back(fn::func_8025F4B4);
        }
        EXPECT_EQ(order, expected);
    }
}

TEST(Group15_107, ClimbUpAction) {
    // Bit 0x0004 leaves the climb, and frame is the half at m+0x40. Frames 8 and 7 show that the
    // voice belongs to frame 8 alone.
    for (const auto& [input, frame] : std::vector<std::pair<uint16_t, int16_t>>{{0x0004, 8}, {0, 8}, {0, 7}}) {
        gvda::testing::call_log().clear();
        Fake<fn::func_8025F384> leave;
        Fake<fn::func_80251120> sound;
        Fake<fn::func_8025F644> climb;
        Fake<fn::func_802514AC> voice;
        Fake<fn::func_8025F560> update;
        Harness h;
        h.rdram.write_words(r + 0x88, {m});
        half(h, m + 0x40, frame);
        half(h, r + 0x02, static_cast<int16_t>(input));
        h.sets({reg::v0}).args({r}).call(func_8025FAE8);
        EXPECT_EQ(h.v0(), 0u);
        // The update runs in both branches, also after leaving, and v0 stays 0 either way.
        EXPECT_EQ(update.calls().size(), 1u);
        for (const auto& call : gvda::testing::call_log()) {
            EXPECT_EQ(call.a[0], r) << call.callee;
        }
        if (input & 0x0004) {
            EXPECT_EQ(leave.calls().size(), 1u);
            EXPECT_TRUE(climb.calls().empty());
            continue;
        }
        EXPECT_EQ(sound.calls()[0].a[1], 0x2413D081u);
        EXPECT_EQ(sound.calls()[0].a[2], 0x20000u);
        EXPECT_EQ(climb.calls()[0].a[1], 52u);
        // This is the action for which func_8025F644 makes its extra step on the last frame, so
        // another value here would drop that step.
        EXPECT_EQ(climb.calls()[0].a[2], 0x0C400201u);
        ASSERT_EQ(voice.calls().size(), frame == 8 ? 1u : 0u);
        if (frame == 8) {
            EXPECT_EQ(voice.calls()[0].a[1], 0x04088081u);
        }
        // The update has to come last, after the climb may have changed the action.
        EXPECT_EQ(gvda::testing::call_log().back().callee, fn::func_8025F560);
    }
}
