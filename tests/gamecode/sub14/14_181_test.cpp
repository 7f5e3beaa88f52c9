// Object behaviour routines, fifth group.
#include "object_test_kit.h"

#include <tuple>

using namespace gvda;
using namespace gvda::testing::objects;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

TEST(Group14_181, MovingPlatformStep) {
    // Actions 0 to 3 each run a routine of their own. Action 4 has none, and shows that the offset
    // still advances and the platform still moves.
    for (const int32_t act : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(act);
        Fake<fn::func_802F9904> rest;
        Fake<fn::func_802F9820> move;
        Fake<fn::func_80307240> a0;
        Fake<fn::func_80307348> a1;
        Fake<fn::func_80307434> a2;
        Fake<fn::func_803075F8> a3;
        Harness h;
        setup(h);
        action(h, O, act, 0);
        h.rdram.write_f32(O + 0xFC, 10.0f);
        h.rdram.write_f32(O + 0x100, 2.5f);
        // The checks below go by position in the log, so it is emptied here to make index 0 the
        // first call of the step under test.
        call_log().clear();
        h.call(func_80307670, {object_pool});
        EXPECT_EQ(h.rdram.f32(O + 0x104), 10.0f);
        EXPECT_EQ(h.rdram.f32(O + 0xFC), 12.5f);
        const std::vector<fn::Id> actions = {fn::func_80307240, fn::func_80307348, fn::func_80307434, fn::func_803075F8};
        // The last two calls are indexed back from the end so that the same checks serve both
        // lengths: without an action routine the log is func_802F9904, func_802F9820,
        // func_802F9904.
        const size_t n = act < 4 ? 4 : 3;
        ASSERT_EQ(call_log().size(), n);
        EXPECT_EQ(call_log()[0].callee, fn::func_802F9904);
        EXPECT_EQ(call_log()[0].a[0], 0u);
        if (act < 4) {
            EXPECT_EQ(call_log()[1].callee, actions[static_cast<size_t>(act)]);
        }
        EXPECT_EQ(call_log()[n - 2].callee, fn::func_802F9820);
        // The move receives the sum 12.5, not the 10.0 it started from, so the offset has to be
        // updated before this call.
        EXPECT_EQ(call_log()[n - 2].f12, 12.5f);
        EXPECT_EQ(call_log()[n - 1].callee, fn::func_802F9904);
        EXPECT_EQ(call_log()[n - 1].a[0], 1u);
    }
}

// Parameter 1 switches to action 7 and copies the yaw at +0xC8 to +0x1AC. Parameters 0 and 2 keep
// action 2, take -200.0 into +0x10C and clear +0xF8.
TEST(Group14_181, SetUpByParameter) {
    struct Case {
        int32_t parameter;
        // This is the answer of func_8027A16C, which is asked only when the parameter is above 1.
        // The last row offers 0x80000 to parameter 0, and +0xF0 keeps its 5 because nobody asks.
        uint32_t flags;
        int32_t want_action, want_f0;
        float want_10c;
        uint32_t want_1ac, want_f8;
    };
    // action 2, +0xF0 = 5, +0xF8 = 9, +0x1AC = 0, yaw 0x4321 before
    const Case cases[] = {{1, 0x80000, 7, 5, 24.0f, 0x4321, 9},
                          {2, 0x80000, 2, 1, -200.0f, 0, 0},
                          {2, 0x7FFFF, 2, 5, -200.0f, 0, 0},
                          {0, 0x80000, 2, 5, -200.0f, 0, 0}};
    // Rows two and three differ only in the answer: 0x80000 turns +0xF0 into 1, while 0x7FFFF,
    // with all nineteen lower bits set, leaves it at 5. The lower bits therefore do not count.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.parameter << " " << c.flags);
        Fake<fn::func_8027A16C> save([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.flags); });
        Harness h;
        setup(h);
        action(h, O, 2, 0);
        h.rdram.write_words(O + 0x144, {static_cast<uint32_t>(c.parameter)});
        // The three words cover +0xF0, +0xF4 and +0xF8. The 5 and the 9 differ from the 1 and the
        // 0 that the routine may store, so a field left alone can be told from a written one.
        h.rdram.write_words(O + 0xF0, {5, 0, 9});
        h.rdram.write_words(O + 0xC8, {0x4321});
        h.call(func_8030803C, {object_pool});
        EXPECT_EQ(save.calls().size(), c.parameter > 1 ? 1u : 0u);
        EXPECT_EQ(h.rdram.word(O + 0x14C), static_cast<uint32_t>(c.want_action));
        EXPECT_EQ(h.rdram.word(O + 0xF0), static_cast<uint32_t>(c.want_f0));
        EXPECT_EQ(h.rdram.f32(O + 0x10C), c.want_10c);
        EXPECT_EQ(h.rdram.word(O + 0x1AC), c.want_1ac);
        EXPECT_EQ(h.rdram.word(O + 0xF8), c.want_f8);
    }
}

// The spawn word packs three values: the bits from 23 up pick the model entry, bit 22 is a flag,
// and bits 16 to 21 count steps of 50.0. A count of 3 gives 150.0 and the largest, 0x3F, gives 63
// * 50 = 3150.0.
TEST(Group14_181, SetUpFromTheSpawnWord) {
    struct Case {
        uint32_t word;
        uint32_t model_entry;
        // What the flag does depends on the entry. Entry 2 has speed 15.0, keeps +0xF4, and with
        // the flag adds a half turn to the yaw (0x1000 becomes 0x9000). Entry 5 with the flag gets
        // -1.0 in +0xF4, entry 6 without it 1.0, both at speed 10.0 with the yaw unchanged.
        float distance, speed, f4;
        uint32_t yaw;
    };
    // yaw 0x1000 and +0xF4 = 7.0 before; model entry k holds 0x0E000000 + k
    const Case cases[] = {
        {(2u << 23) | (3u << 16), 2, 150.0f, 15.0f, 7.0f, 0x1000},
        {(2u << 23) | 0x400000 | (0x3Fu << 16), 2, 3150.0f, 15.0f, 7.0f, 0x9000},
        {(5u << 23) | 0x400000 | (1u << 16), 5, 50.0f, 10.0f, -1.0f, 0x1000},
        {(6u << 23), 6, 0.0f, 10.0f, 1.0f, 0x1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // The low byte of the argument is carried into the result, so the address found at +0x218
        // proves which table entry was resolved as well as that the result was stored.
        Fake<fn::func_80277F50> resolve([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80400000 | (gpr(ctx, reg::a0) & 0xFF)); });
        Harness h;
        setup(h);
        // All eight entries are planted with different values, so an index that is off by one
        // shows up as a wrong argument instead of passing unnoticed.
        for (uint32_t k = 0; k < 8; ++k) {
            h.rdram.write_words(0x80332B34 + 4 * k, {0x0E000000 + k});
        }
        h.rdram.write_words(O + 0x188, {c.word});
        h.rdram.write_words(O + 0xC8, {0x1000});
        h.rdram.write_f32(O + 0xF4, 7.0f);
        h.call(func_803091E0, {object_pool});
        ASSERT_EQ(resolve.calls().size(), 1u);
        EXPECT_EQ(resolve.calls()[0].a[0], 0x0E000000 + c.model_entry);
        EXPECT_EQ(h.rdram.word(O + 0x218), 0x80400000 + c.model_entry);
        EXPECT_EQ(h.rdram.f32(O + 0xF8), c.distance);
        EXPECT_EQ(h.rdram.f32(O + 0x100), c.speed);
        EXPECT_EQ(h.rdram.f32(O + 0xF4), c.f4);
        EXPECT_EQ(h.rdram.word(O + 0xC8), c.yaw);
    }
}

// The routine hands its own first argument on to func_802F9890 with a range of 0x3000, and the
// answer alone decides whether the object goes off.
TEST(Group14_181, SetOffByThePlayer) {
    // The answer doubles as the expected action: 1 moves the object from action 0 to 1, and 0
    // leaves it there with no sound and no model change.
    for (const uint32_t near : {1u, 0u}) {
        Fake<fn::func_802F9890> test([&](uint8_t*, velkor_context* ctx) { returns(ctx, near); });
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802A04C0> model;
        Harness h;
        setup(h);
        action(h, O, 0, 0);
        h.rdram.write_words(O + 0xD0, {0x100});
        h.rdram.write_words(O + 0xD8, {0x200});
        h.args({0x77}).call(func_8030C06C, {object_pool});
        ASSERT_EQ(test.calls().size(), 1u);
        EXPECT_EQ(test.calls()[0].a[0], 0x77u);
        EXPECT_EQ(test.calls()[0].a[1], 0x3000u);
        EXPECT_EQ(h.rdram.word(O + 0x14C), near);
        if (near == 0) {
            EXPECT_TRUE(sound.calls().empty());
            EXPECT_TRUE(model.calls().empty());
            continue;
        }
        ASSERT_EQ(sound.calls().size(), 1u);
        EXPECT_EQ(sound.calls()[0].a[0], 0x502C8081u);
        // The two angles become limits 0x7FFF away in opposite directions: +0xD0 gives 0x100 +
        // 0x7FFF = 0x80FF, and +0xD8 gives 0x200 - 0x7FFF = -0x7DFF. The second is kept as a full
        // negative word, not cut to 16 bits.
        EXPECT_EQ(h.rdram.word(O + 0xF4), 0x80FFu);
        EXPECT_EQ(h.rdram.word(O + 0xF8), static_cast<uint32_t>(0x200 - 0x7FFF));
        ASSERT_EQ(model.calls().size(), 1u);
        EXPECT_EQ(model.calls()[0].a[0], 88u);
    }
}

// Bit 0x8 of the halfword at +0x74 blocks the whole step. Both values also have bit 0x1 set, so
// the difference in the result comes from bit 0x8 alone.
TEST(Group14_181, ThreeChildrenAtTableOffsets) {
    for (const int16_t flags : {int16_t{0x1}, int16_t{0x9}}) {
        Fake<fn::func_8029EF64> spawn;
        Harness h;
        setup(h);
        action(h, O, 0, 0);
        put_s16(h, O + 0x74, flags);
        // The table holds pairs of signed halfwords. Negative values are in both columns, so that
        // an unsigned load, which would turn -20 into 0xFFEC, is caught in either argument.
        put_s16_rows<2>(h, 0x80332C40, {{10, -20}, {30, 40}, {-50, 60}});
        h.call(func_8030C564, {object_pool});
        if (flags & 0x8) {
            EXPECT_TRUE(spawn.calls().empty());
            EXPECT_EQ(h.rdram.word(O + 0x14C), 0u);
            continue;
        }
        const int32_t want[3][2] = {{10, -20}, {30, 40}, {-50, 60}};
        ASSERT_EQ(spawn.calls().size(), 3u);
        for (uint32_t i = 0; i < 3; ++i) {
            const auto& call = spawn.calls()[i];
            // The child's index goes in a0 and its table pair, sign-extended to words, in a1 and
            // a2. The remaining three arguments do not fit the registers and are read from the
            // stack.
            EXPECT_EQ(call.a, (std::array<uint32_t, 4>{i, static_cast<uint32_t>(want[i][0]), static_cast<uint32_t>(want[i][1]), 0}));
            EXPECT_EQ(call.stack[0], O);
            EXPECT_EQ(call.stack[1], 89u);
            EXPECT_EQ(call.stack[2], 0x130050F4u);
        }
        // The action advances once the three children are spawned, which keeps action 0 from
        // running the spawn again on the next step.
        EXPECT_EQ(h.rdram.word(O + 0x14C), 1u);
    }
}

// A count above 2 removes the object and leaves its action at 5. Otherwise the object goes back to
// action 0: 2 is the last count that does so, and -1 shows that the comparison is signed.
TEST(Group14_181, CountDeletesOrRests) {
    for (const int32_t count : {3, 2, -1}) {
        Fake<fn::func_802A0568> remove;
        Harness h;
        setup(h);
        action(h, O, 5, 0);
        h.rdram.write_words(O + 0xF4, {static_cast<uint32_t>(count)});
        h.call(func_8030C894, {object_pool});
        EXPECT_EQ(remove.calls().size(), count > 2 ? 1u : 0u);
        EXPECT_EQ(h.rdram.word(O + 0x14C), count > 2 ? 5u : 0u);
    }
}

// The value at +0x2C is driven toward 0, and the object is removed in the step in which
// func_802FA544 reports arrival. The scale call is made in both cases, even right after the
// removal.
TEST(Group14_181, ShrinksAway) {
    for (const uint32_t gone : {0u, 1u}) {
        Fake<fn::func_802A2644> motion;
        Fake<fn::func_802FA544> approach([&](uint8_t* rdram, velkor_context* ctx) {
            // The fake stores a value through the pointer it is given, as the routine relies on
            // the callee to change +0x2C in place. The 0.25 seen by the scale call below then
            // proves that the field is read again afterwards.
            swc1(rdram, gpr(ctx, reg::a0), 0.25f);
            returns(ctx, gone);
        });
        Fake<fn::func_802A0568> remove;
        Fake<fn::func_8029F430> scale;
        Harness h;
        setup(h);
        h.call(func_8030D8D4, {object_pool});
        EXPECT_EQ(motion.calls().size(), 1u);
        ASSERT_EQ(approach.calls().size(), 1u);
        EXPECT_EQ(approach.calls()[0].a[0], O + 0x2C);
        EXPECT_EQ(approach.calls()[0].a[1], 0u);
        // The step size travels in an integer register as raw float bits; 0x3F19999A is 0.6.
        EXPECT_EQ(approach.calls()[0].a[2], 0x3F19999Au);
        EXPECT_EQ(remove.calls().size(), gone);
        ASSERT_EQ(scale.calls().size(), 1u);
        EXPECT_EQ(scale.calls()[0].f12, 0.25f);
    }
}

// At 120 the routine sets the scale to 8.0, stores 5.0 in +0x30 and marks +0x144 with 1. At 119 it
// changes none of these.
TEST(Group14_181, GrowsAtGauge120) {
    for (const int16_t gauge : {int16_t{120}, int16_t{119}}) {
        Fake<fn::func_8029F430> scale;
        Harness h;
        setup(h);
        constexpr uint32_t P = 0x8033B170;
        // The gauge is reached through a pointer, so the structure's address has to be planted at
        // 0x8032D93C before the signed halfword at its +0xAA means anything.
        h.rdram.write_words(0x8032D93C, {P});
        put_s16(h, P + 0xAA, gauge);
        h.call(func_803118E4, {object_pool});
        EXPECT_EQ(scale.calls().size(), gauge == 120 ? 1u : 0u);
        if (gauge == 120) {
            EXPECT_EQ(scale.calls()[0].f12, 8.0f);
        }
        EXPECT_EQ(h.rdram.f32(O + 0x30), gauge == 120 ? 5.0f : 0.0f);
        EXPECT_EQ(h.rdram.word(O + 0x144), gauge == 120 ? 1u : 0u);
    }
}

// The offset at +0xFC moves by the speed at +0xF4 only once the timer is past 20. At a limit the
// speed changes sign and the timer restarts, so the object waits again before it swings back.
TEST(Group14_181, OffsetSwingsBetweenLimits) {
    struct Case {
        int32_t timer;
        uint32_t at_limit;
        float want_offset, want_speed;
        int32_t want_timer;
    };
    // The second and third rows share timer 21 and the sum 10.0 + 2.0 = 12.0; the limit answer
    // alone turns the speed into -2.0 and the timer into 0. The first row shows that 20 is still
    // waiting.
    const Case cases[] = {{20, 0, 10.0f, 2.0f, 20}, {21, 0, 12.0f, 2.0f, 21}, {21, 1, 12.0f, -2.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.timer << " " << c.at_limit);
        Fake<fn::func_802FA2BC> limit([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.at_limit); });
        Fake<fn::func_802F9820> move;
        Harness h;
        setup(h);
        action(h, O, 0, c.timer);
        h.rdram.write_f32(O + 0xF4, 2.0f);
        // The upper limit is stored as the bits of 200.0, the same word that is expected in a2
        // below; the lower limit is the 0 in a1.
        h.rdram.write_words(O + 0xF8, {0x43480000});
        h.rdram.write_f32(O + 0xFC, 10.0f);
        h.call(func_80313754, {object_pool});
        EXPECT_EQ(limit.calls().size(), c.timer > 20 ? 1u : 0u);
        if (c.timer > 20) {
            EXPECT_EQ(limit.calls()[0].a[0], O + 0xFC);
            EXPECT_EQ(limit.calls()[0].a[1], 0u);
            EXPECT_EQ(limit.calls()[0].a[2], 0x43480000u);
        }
        EXPECT_EQ(h.rdram.f32(O + 0xFC), c.want_offset);
        EXPECT_EQ(h.rdram.f32(O + 0xF4), c.want_speed);
        EXPECT_EQ(h.rdram.word(O + 0x154), static_cast<uint32_t>(c.want_timer));
        // The move is made in the waiting case too, with the unchanged offset of 10.0.
        ASSERT_EQ(move.calls().size(), 1u);
        EXPECT_EQ(move.calls()[0].f12, c.want_offset);
    }
}

// With m = 400 cos(A), the point is x = L.x + sin(Y) m + 300 cos(Y), y = L.y + 400 sin(A) and z =
// L.z + cos(Y) m + 300 sin(Y). Parameter 1 has cos(A) = 0 and sin(A) = 1, so x stays at 1000 and y
// rises to 2400.
TEST(Group14_181, OrbitAroundTheLinkedObject) {
    struct Case {
        int32_t parameter;
        float x, y, z;
    };
    // L at (1000, 2000, 3000), L's roll +0xD8 = 0, L's yaw 0x4000: sin(Y) = 1, cos(Y) = 0.
    // A = parameter quarter turns: cos(A), sin(A) from the planted table.
    const Case cases[] = {{0, 1400.0f, 2000.0f, 3300.0f}, {1, 1000.0f, 2400.0f, 3300.0f}, {2, 600.0f, 2000.0f, 3300.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        Fake<fn::func_802F9904> rest;
        Harness h;
        setup(h);
        // sin at 0, 0x4000, 0x8000, 0xC000 and cos (a quarter turn on) of the same angles
        plant_sine(h, 0x0000, 0.0f);
        // This entry serves three uses at once: sin(Y), sin(A) for parameter 1 and cos(A) for
        // parameter 0. The cosine is read a quarter turn on, which is why parameter 2 needs the
        // entry at 0xC000.
        plant_sine(h, 0x4000, 1.0f);
        plant_sine(h, 0x8000, 0.0f);
        plant_sine(h, 0xC000, -1.0f);
        h.rdram.write_words(O + 0x144, {static_cast<uint32_t>(c.parameter)});
        h.rdram.write_f32(parent + 0xA0, 1000.0f);
        h.rdram.write_f32(parent + 0xA4, 2000.0f);
        h.rdram.write_f32(parent + 0xA8, 3000.0f);
        h.rdram.write_words(parent + 0xC8, {0x4000});
        h.call(func_80305F24, {object_pool});
        EXPECT_EQ(h.rdram.f32(O + 0xA0), c.x);
        EXPECT_EQ(h.rdram.f32(O + 0xA4), c.y);
        EXPECT_EQ(h.rdram.f32(O + 0xA8), c.z);
        ASSERT_EQ(rest.calls().size(), 2u);
        EXPECT_EQ(rest.calls()[0].a[0], 0u);
        EXPECT_EQ(rest.calls()[1].a[0], 1u);
    }
    // The offsets add to L's position left to right: x = (L.x + sin(Y) m) + cos(Y) 300 and z = (L.z + cos(Y) m) +
    // sin(Y) 300 are 0xC514F921 and 0x45955BC3 here (L.x + (sin(Y) m + cos(Y) 300) would be 0xC514F920, the z
    // likewise 0x45955BC4).
    Fake<fn::func_802F9904> rest;
    Harness h;
    setup(h);
    plant_sine(h, 0x4000, 0.184f); // cos(A) for A = 0: m = 73.6
    plant_sine(h, 0x2000, 0.836f); // sin(Y)
    plant_sine(h, 0x6000, 0.414f); // cos(Y)
    h.rdram.write_f32(parent + 0xA0, -2569.3f);
    h.rdram.write_f32(parent + 0xA8, 4498.2f);
    h.rdram.write_words(parent + 0xC8, {0x2000});
    h.call(func_80305F24, {object_pool});
    // Both ways of adding give about -2383.57 for x and 4779.47 for z, so the exact word is
    // compared: the order of the additions shows only in the last bit.
    EXPECT_EQ(h.rdram.word(O + 0xA0), 0xC514F921u);
    EXPECT_EQ(h.rdram.word(O + 0xA8), 0x45955BC3u);
}

// The return takes two things: the flag at +0x150 must be set already, and the distance at +0x15C
// must be greater than the limit at 0x80338BF8. Exactly 3000.0 is not enough.
TEST(Group14_181, ReturnsToItsPlacementPoint) {
    struct Case {
        // A low value at +0x1AC sets the flag: 600.0 does so and 700.0 does not. In the third row
        // the flag is set while the object is already far away, yet it is not moved in that same
        // call.
        float distance, value;
        int32_t triggered;
        int32_t want_action, want_triggered;
        bool placed;
    };
    // the far distance is 3000.0
    const Case cases[] = {{3001.0f, 900.0f, 1, 1, 1, true}, {3000.0f, 900.0f, 1, 0, 1, false},
                          {3001.0f, 600.0f, 0, 0, 1, false}, {100.0f, 700.0f, 0, 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.distance << " " << c.value << " " << c.triggered);
        Harness h;
        setup(h);
        constexpr uint32_t point = 0x80300000;
        // The coordinates begin at the second halfword, so the point's x, y and z are -5, -70 and
        // -800. The leading 0 would give x = 0.0 if the offset were missed.
        put_s16_rows<4>(h, point, {{0, -5, -70, -800}}); // s16 coordinates
        h.rdram.write_f32(0x80338BF8, 3000.0f);
        // Two adjacent fields are written at once, the action at +0x14C and the flag at +0x150.
        h.rdram.write_words(O + 0x14C, {0, static_cast<uint32_t>(c.triggered)});
        h.rdram.write_words(O + 0xFC, {point});
        h.rdram.write_f32(O + 0x15C, c.distance);
        h.rdram.write_f32(O + 0x1AC, c.value);
        // An x of 1.0 matches no coordinate of the point, so the check below can tell an object
        // that stayed from one that was placed.
        h.rdram.write_f32(O + 0xA0, 1.0f);
        h.call(func_8030A2A8, {object_pool});
        EXPECT_EQ(h.rdram.word(O + 0x14C), static_cast<uint32_t>(c.want_action));
        EXPECT_EQ(h.rdram.word(O + 0x150), static_cast<uint32_t>(c.want_triggered));
        EXPECT_EQ(h.rdram.f32(O + 0xA0), c.placed ? -5.0f : 1.0f);
        if (c.placed) {
            EXPECT_EQ(h.rdram.f32(O + 0xA4), -70.0f);
            EXPECT_EQ(h.rdram.f32(O + 0xA8), -800.0f);
        }
    }
}

// The linked object's action decides whether this object lives on. At 0 it is removed and the step
// ends there: no action routine, no write to +0x30 and no call to func_803839CC.
TEST(Group14_181, RunsWhileItsLinkedObjectActs) {
    for (const int32_t linked : {0, 3}) {
        // Action 2 has neither of the two routines, but while the linked object acts it still gets
        // its 0.75 in +0x30 and its func_803839CC call.
        for (const int32_t act : {0, 1, 2}) {
            SCOPED_TRACE(::testing::Message() << linked << " " << act);
            Fake<fn::func_802A0568> remove;
            Fake<fn::func_80312370> first;
            Fake<fn::func_8031262C> second;
            Fake<fn::func_803839CC> cull;
            Harness h;
            setup(h);
            h.rdram.write_words(parent + 0x14C, {static_cast<uint32_t>(linked)});
            action(h, O, act, 0);
            h.rdram.write_f32(0x80338D4C, 0.75f);
            h.call(func_8031274C, {object_pool});
            EXPECT_EQ(remove.calls().size(), linked == 0 ? 1u : 0u);
            EXPECT_EQ(h.rdram.f32(O + 0x30), linked == 0 ? 0.0f : 0.75f);
            EXPECT_EQ(first.calls().size(), linked != 0 && act == 0 ? 1u : 0u);
            EXPECT_EQ(second.calls().size(), linked != 0 && act == 1 ? 1u : 0u);
            EXPECT_EQ(cull.calls().size(), linked == 0 ? 0u : 1u);
        }
    }
}

// The lift stands still until its timer is past the wait at +0xFC. Then it moves its height at
// +0xA4 toward +0x168, and on arrival it switches to the other pair of its row, which supplies the
// next vertical speed and the next wait.
TEST(Group14_181, LiftTiming) {
    struct Case {
        int32_t wait, timer;
        uint32_t arrives, pair;
        // This is the pair in use before the step. On arrival the index flips first and the new
        // pair is read: from 0 the lift takes pair 1, speed -7.0 and wait -1, and from 1 it takes
        // pair 0, speed 12.0 and wait 40.
        uint32_t want_pair;
        int32_t want_wait;
        float want_rise;
        int32_t want_timer;
        bool moves, random;
        // This is the wait in the first pair of the planted row; the last case lowers it to 0.
        int16_t second_wait = 40;
    };
    // mode 1's row: {12, 40}, {-7, -1}; vertical speed 3.0 before
    const Case cases[] = {
        {50, 50, 1, 0, 0, 50, 3.0f, 50, false, false},
        {50, 51, 0, 0, 0, 50, 3.0f, 51, true, false},
        {50, 51, 1, 0, 1, 77, -7.0f, 0, true, true},
        {50, 51, 1, 1, 0, 40, 12.0f, 0, true, false},
        {50, 51, 1, 1, 0, 0, 12.0f, 0, true, false, 0}, // a wait of 0 is not negative: no random wait
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.timer << " " << c.arrives << " " << c.pair);
        Fake<fn::func_802A2644> motion;
        Fake<fn::func_802FA2BC> approach([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.arrives); });
        // The answer 77 occurs nowhere in the table, so finding it at +0xFC proves that a negative
        // wait was replaced by this result and not stored as it is.
        Fake<fn::func_802FA9D8> frames([](uint8_t*, velkor_context* ctx) { returns(ctx, 77); });
        Harness h;
        setup(h);
        put_s16(h, 0x8036125A, 1);
        // Each mode has a row of four halfwords, two pairs of speed and wait. Row 0 is filled with
        // 99 so that reading it in mode 1 would fail the checks.
        put_s16_rows<4>(h, 0x80332AC0, {{99, 99, 99, 99}, {12, c.second_wait, -7, -1}});
        action(h, O, 0, c.timer);
        // The words are the step size 10.0 at +0xF4, passed on as raw bits in a2, then the pair
        // index at +0xF8 and the wait at +0xFC.
        h.rdram.write_words(O + 0xF4, {0x41200000, c.pair, static_cast<uint32_t>(c.wait)});
        h.rdram.write_f32(O + 0x168, 500.0f);
        h.rdram.write_f32(O + 0xB0, 3.0f);
        h.call(func_803079C8, {object_pool});
        EXPECT_EQ(motion.calls().size(), c.moves ? 1u : 0u);
        ASSERT_EQ(approach.calls().size(), c.moves ? 1u : 0u);
        if (c.moves) {
            EXPECT_EQ(approach.calls()[0].a[0], O + 0xA4);
            EXPECT_EQ(approach.calls()[0].a[1], f32_to_bits(500.0f));
            EXPECT_EQ(approach.calls()[0].a[2], 0x41200000u);
        }
        ASSERT_EQ(frames.calls().size(), c.random ? 1u : 0u);
        if (c.random) {
            EXPECT_EQ(frames.calls()[0].a[0], 10u);
            EXPECT_EQ(frames.calls()[0].a[1], 20u);
            EXPECT_EQ(frames.calls()[0].a[2], 6u);
        }
        EXPECT_EQ(h.rdram.word(O + 0xF8), c.want_pair);
        EXPECT_EQ(h.rdram.word(O + 0xFC), static_cast<uint32_t>(c.want_wait));
        EXPECT_EQ(h.rdram.f32(O + 0xB0), c.want_rise);
        EXPECT_EQ(h.rdram.word(O + 0x154), static_cast<uint32_t>(c.want_timer));
    }
}

// The count at +0xF4 selects the branch. Negative counts wait: past 10 frames +0xF8 becomes 1,
// past 30 both it and the count become 0. Counts 0 to 2 hold the timer at 0. Counts above 2 let it
// run, with the sound at 30 and the hand-over past 100.
TEST(Group14_181, CounterLogic) {
    struct Case {
        // Bit 0x8 of +0x74 is tested before the count: it sets action 4 and skips all the rest, so
        // count -1 at timer 31 keeps its values.
        int16_t flags;
        int32_t count, timer;
        int32_t want_action, want_count, want_f8, want_timer;
        bool hands_over, sound;
    };
    // action 2, +0xF8 = 9 before
    const Case cases[] = {
        {0x8, 5, 0, 4, 5, 9, 0, false, false},
        {0x8, -1, 31, 4, -1, 9, 31, false, false}, // the flag is the whole step: no reset
        {0x1, -1, 31, 2, 0, 0, 31, false, false},
        {0x1, -1, 11, 2, -1, 1, 11, false, false},
        {0x1, -1, 10, 2, -1, 9, 10, false, false},
        {0x1, 3, 101, 3, 3, 9, 101, true, false},
        {0x1, 3, 30, 2, 3, 9, 30, false, true},
        {0x1, 3, 29, 2, 3, 9, 29, false, false},
        {0x1, 1, 29, 2, 1, 9, 0, false, false},
        {0x1, -1, 30, 2, -1, 1, 30, false, false}, // 30 is not past 30
        {0x1, 0, 29, 2, 0, 9, 0, false, false},    // 0 is not negative
        {0x1, 2, 29, 2, 2, 9, 0, false, false},    // 2 is not past 2
        {0x1, 3, 100, 2, 3, 9, 100, false, false}, // 100 is not past 100
    };
    // The rows sit in pairs on either side of each limit: 10 and 11, 30 and 31, 100 and 101 for
    // the timer, and 2 and 3 for the count. That pins the comparisons as strict ones.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.flags << " " << c.count << " " << c.timer);
        // The found object must be one other than the current link, or the change of +0x68 below
        // could not be seen.
        Fake<fn::func_8029F95C> find([](uint8_t*, velkor_context* ctx) { returns(ctx, child); });
        Fake<fn::func_803220F0> sound;
        Harness h;
        setup(h);
        put_s16(h, O + 0x74, c.flags);
        action(h, O, 2, c.timer);
        h.rdram.write_words(O + 0xF4, {static_cast<uint32_t>(c.count), 9});
        h.rdram.write_f32(child + 0xA0, -40.0f);
        h.call(func_8030C6A4, {object_pool});
        EXPECT_EQ(h.rdram.word(O + 0x14C), static_cast<uint32_t>(c.want_action));
        EXPECT_EQ(h.rdram.word(O + 0xF4), static_cast<uint32_t>(c.want_count));
        EXPECT_EQ(h.rdram.word(O + 0xF8), static_cast<uint32_t>(c.want_f8));
        EXPECT_EQ(h.rdram.word(O + 0x154), static_cast<uint32_t>(c.want_timer));
        ASSERT_EQ(find.calls().size(), c.hands_over ? 1u : 0u);
        EXPECT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.hands_over) {
            EXPECT_EQ(find.calls()[0].a[0], 0x130028FCu);
            // The hand-over has three effects: the link moves to the found object, that object is
            // put in action 1, and this object takes over its x of -40.0.
            EXPECT_EQ(h.rdram.word(O + 0x68), child);
            EXPECT_EQ(h.rdram.word(child + 0x14C), 1u);
            EXPECT_EQ(h.rdram.f32(O + 0xA0), -40.0f);
        } else {
            EXPECT_EQ(h.rdram.word(O + 0x68), parent);
        }
    }
}

namespace {

// Comparing this whole list checks order, number and identity of the calls together, so an extra
// call fails a test as surely as a missing one.
std::vector<fn::Id> callees() {
    std::vector<fn::Id> ids;
    for (const auto& call : call_log()) {
        ids.push_back(call.callee);
    }
    return ids;
}

// Float arguments that arrive in integer registers or on the stack are compared as words, and so
// is -0.0, which would equal 0.0 in a float comparison. Copying the bytes keeps within the
// aliasing rules.
uint32_t bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

} // namespace

// There are two ways to leave. While the player stands on the object, +0xF8 below -16.5 and +0x100
// above 780.0 lead to the far test, and its yes calls func_8030B0B8 with 1. While the player does
// not, a timer past 150 calls it with 0.
TEST(Group14_181, LeavesWhenFarAndFastOrLate) {
    struct Case {
        // The object the player stands on, planted at +0x214 of the player. The value O means this
        // one; parent stands for something else.
        uint32_t rate, standing_on;
        float f8, speed;
        uint32_t far_test; // func_80257640's result
        int32_t timer;
        int leave;          // a0 of func_8030B0B8, -1 for no call
        // Standing at high speed without leaving restarts the timer, as the 90 turned to 0 shows.
        // It is kept when the object leaves, at 320.0 with +0xF8 at 0.0, and when the player is
        // off the object even at 900.0.
        int32_t want_timer;
        bool far_asked;
    };
    const Case cases[] = {
        {1, O, -17.0f, 800.0f, 1, 90, 1, 90, true},
        {1, O, -17.0f, 800.0f, 0, 90, -1, 0, true},
        {1, O, -16.5f, 800.0f, 1, 90, -1, 0, false},
        {1, O, -17.0f, 780.0f, 1, 90, -1, 0, false},
        {1, O, 0.0f, 320.0f, 1, 90, -1, 90, false},
        {1, O, 0.0f, 320.0f, 1, 151, -1, 151, false}, // standing: the 150 frames do not count
        {1, parent, 0.0f, 900.0f, 1, 151, 0, 151, false},
        {1, parent, 0.0f, 900.0f, 1, 150, -1, 150, false},
    };
    // The third and fourth rows each put one of the two values exactly on its limit. Both limits
    // are strict, so the far test is not even asked.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.f8 << " " << c.speed << " " << c.timer);
        Fake<fn::func_802FA39C> rate([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.rate); });
        Fake<fn::func_8029FE6C> move;
        Fake<fn::func_80257640> far([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.far_test); });
        Fake<fn::func_8030B0B8> leave;
        Harness h;
        setup(h);
        action(h, O, 2, c.timer);
        h.rdram.write_words(player + 0x214, {c.standing_on});
        h.rdram.write_f32(O + 0xF8, c.f8);
        h.rdram.write_f32(O + 0x100, c.speed);
        h.call(func_8030B0F0, {object_pool});
        ASSERT_EQ(rate.calls().size(), 1u);
        EXPECT_EQ(rate.calls()[0].a[0], 2u);
        EXPECT_EQ(rate.calls()[0].a[1], 35u);
        EXPECT_EQ(move.calls().size(), 1u);
        ASSERT_EQ(far.calls().size(), c.far_asked ? 1u : 0u);
        if (c.far_asked) {
            EXPECT_EQ(far.calls()[0].a[0], 2u);
        }
        ASSERT_EQ(leave.calls().size(), c.leave < 0 ? 0u : 1u);
        if (c.leave >= 0) {
            EXPECT_EQ(leave.calls()[0].a[0], static_cast<uint32_t>(c.leave));
        }
        EXPECT_EQ(h.rdram.word(O + 0x154), static_cast<uint32_t>(c.want_timer));
    }
}

// When func_802FA39C answers 0 the step is reduced to adding 277 to the angle at +0x1B0. The timer
// of 200 is past the 150 frames of the other branch, yet no leave call follows.
TEST(Group14_181, TurnsWhileTheRateTestFails) {
    for (const int16_t angle : {int16_t{100}, int16_t{0x7FF0}}) {
        Fake<fn::func_802FA39C> rate([](uint8_t*, velkor_context* ctx) { returns(ctx, 0); });
        Fake<fn::func_8029FE6C> move;
        Harness h;
        setup(h);
        action(h, O, 2, 200);
        put_s16(h, O + 0x1B0, angle);
        call_log().clear();
        h.call(func_8030B0F0, {object_pool});
        EXPECT_EQ(callees(), std::vector<fn::Id>{fn::func_802FA39C});
        // The angle is a halfword that may wrap: 0x7FF0 + 277 = 0x8105, which is negative as a
        // signed value. Both sides are therefore compared unsigned.
        EXPECT_EQ(h.rdram.half(O + 0x1B0), static_cast<uint16_t>(angle + 277));
        EXPECT_EQ(h.rdram.word(O + 0x154), 200u);
    }
}

// While its wait count at +0xF4 is not 0, the leader only counts that down. At 0 it shakes,
// tilting both angles by 200 and shifting its home point by 4.0, and past timer 30 it goes to
// action 1.
TEST(Group14_181, ShakingLeader) {
    struct Case {
        // A pitch of 0 or more gives tilt -200 and a shift of +4.0, and a negative one gives 200
        // and -4.0. The sign thus flips each time the object shakes, which makes it rock from side
        // to side.
        int32_t wait, timer, pitch;
        // In the first two rows the timer of 12 restarts either way, but the count drops only when
        // the distance is below 500.0: 400.0 takes it from 3 to 2, and 500.0 leaves it at 3.
        float distance;
        int32_t want_wait, want_timer, want_tilt, want_action;
        float want_home_shift; // added to +0x164 and +0x16C
        bool sound;
    };
    // action 0, home x 10.0 and z 20.0 before
    const Case cases[] = {
        {3, 12, 0x77, 400.0f, 2, 0, 0x77, 0, 0.0f, false},
        {3, 12, 0x77, 500.0f, 3, 0, 0x77, 0, 0.0f, false},
        {0, 8, 5, 0.0f, 0, 8, -200, 0, 4.0f, false},
        {0, 9, 0, 0.0f, 0, 9, -200, 0, 4.0f, false},
        {0, 40, -1, 0.0f, 40, 40, 200, 1, -4.0f, true},
        {0, 4, -1, 0.0f, 0, 4, 0, 0, 0.0f, false},
        {0, 35, 5, 0.0f, 40, 35, 0, 1, 0.0f, false},
        {0, 30, 5, 0.0f, 0, 30, -200, 0, 4.0f, false},
        {0, 31, 5, 0.0f, 40, 31, -200, 1, 4.0f, false},
    };
    // The tilt is 0 at timers 4 and 35, where bit 3 of the timer is clear, and 200 either way at
    // 8, 9, 30, 31 and 40, where it is set. The change of action does not depend on this, as 35
    // shows.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.wait << " " << c.timer << " " << c.pitch);
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802A390C> last;
        Harness h;
        setup(h);
        // An object whose link at +0x68 points to itself is a leader; the follower tests leave the
        // link on another object.
        h.rdram.write_words(O + 0x68, {O});
        action(h, O, 0, c.timer);
        h.rdram.write_words(O + 0xF4, {static_cast<uint32_t>(c.wait)});
        h.rdram.write_f32(O + 0xF8, 3.0f);
        h.rdram.write_f32(O + 0xFC, 7.0f);
        h.rdram.write_words(O + 0xD0, {static_cast<uint32_t>(c.pitch)});
        h.rdram.write_words(O + 0xD8, {0x77});
        h.rdram.write_f32(O + 0x15C, c.distance);
        h.rdram.write_f32(O + 0x164, 10.0f);
        h.rdram.write_f32(O + 0x16C, 20.0f);
        h.call(func_8030B6D8, {object_pool});
        EXPECT_EQ(h.rdram.word(O + 0xF4), static_cast<uint32_t>(c.want_wait));
        EXPECT_EQ(h.rdram.word(O + 0x154), static_cast<uint32_t>(c.want_timer));
        EXPECT_EQ(h.rdram.word(O + 0xD8), static_cast<uint32_t>(c.want_tilt));
        EXPECT_EQ(h.rdram.word(O + 0xD0), static_cast<uint32_t>(c.want_tilt));
        EXPECT_EQ(h.rdram.word(O + 0x14C), static_cast<uint32_t>(c.want_action));
        EXPECT_EQ(h.rdram.f32(O + 0x164), 10.0f + c.want_home_shift);
        EXPECT_EQ(h.rdram.f32(O + 0x16C), 20.0f + c.want_home_shift);
        // On the change of action +0xF8 is cleared and +0xFC set to 200.0. The 3.0 and 7.0 planted
        // before show that the shaking itself leaves both alone.
        EXPECT_EQ(h.rdram.f32(O + 0xF8), c.want_action ? 0.0f : 3.0f);
        EXPECT_EQ(h.rdram.f32(O + 0xFC), c.want_action ? 200.0f : 7.0f);
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x305F0081u);
        }
        EXPECT_EQ(last.calls().size(), 1u);
    }
}

// A follower nearer than 250.0 to its leader picks one of two angles and a direction from the
// quarter in which the leader lies. At exactly 250.0 it does not ask for the bearing and picks
// nothing.
TEST(Group14_181, FollowerPicksItsTilt) {
    struct Case {
        float distance;
        // The answer is cut to its low 16 bits and sign-extended before use: 0x00012000 counts as
        // 0x2000, so with yaw 0x100 the result is 0x2000 - 0x100 + 0x2000 = 0x3F00.
        uint32_t bearing; // func_8029E694's v0
        int32_t yaw;       // +0xD4
        uint32_t want_target; // offset of the angle moved, 0 for none
        // The two quarters from -0x4000 up to 0x4000 step by -0x4000, the one from 0x4000 by
        // 0x4000, and the one from -0x8000 by 0x5000. The last is not a mirror image of its
        // opposite, so do not fold them into one formula.
        int32_t want_step;
        uint32_t want_speed_at; // address of the f32 taken into +0xF8
    };
    // d = (s16)((s16)bearing - yaw + 0x2000)
    const Case cases[] = {
        {200.0f, 0x2000, 0, 0xD8, 0x4000, 0x80338C34},          // d = 0x4000
        {200.0f, 0xFFFFA000, 0, 0xD8, -0x4000, 0x80338C30},     // d = -0x4000
        {200.0f, 0xFFFFE000, 0, 0xD0, -0x4000, 0x80338C30},     // d = 0
        {200.0f, 0x6000, 0, 0xD0, 0x5000, 0x80338C34},          // d = -0x8000
        {200.0f, 0x00012000, 0x100, 0xD0, -0x4000, 0x80338C30}, // d = 0x3F00
        {250.0f, 0x2000, 0, 0, 0, 0},
    };
    // Each quarter includes its lower end: d = 0x4000 already selects +0xD8, while 0x3F00 still
    // belongs to +0xD0.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bearing << " " << c.yaw);
        Fake<fn::func_8029E27C> distance([&](uint8_t*, velkor_context* ctx) { returns_f32(ctx, c.distance); });
        Fake<fn::func_8029E694> angle([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.bearing); });
        Fake<fn::func_802A390C> last;
        Harness h;
        setup(h);
        // The leader is linked to itself, as leaders are, while this object keeps its link to the
        // leader and so takes the follower's path.
        h.rdram.write_words(parent + 0x68, {parent});
        h.rdram.write_words(O + 0xD4, {static_cast<uint32_t>(c.yaw)});
        h.rdram.write_f32(O + 0xF8, 9.0f);
        h.rdram.write_f32(0x80338C30, -60.0f);
        h.rdram.write_f32(0x80338C34, 60.0f);
        h.call(func_8030B6D8, {object_pool});
        ASSERT_EQ(distance.calls().size(), 1u);
        EXPECT_EQ(distance.calls()[0].a[0], O);
        EXPECT_EQ(distance.calls()[0].a[1], parent);
        EXPECT_EQ(angle.calls().size(), c.want_target ? 1u : 0u);
        if (c.want_target) {
            EXPECT_EQ(angle.calls()[0].a[0], O);
            EXPECT_EQ(angle.calls()[0].a[1], parent);
        }
        // The field holds the address of the chosen angle, not an index. Zero means that nothing
        // has been chosen yet.
        EXPECT_EQ(h.rdram.word(O + 0x100), c.want_target ? O + c.want_target : 0u);
        EXPECT_EQ(h.rdram.word(O + 0x104), static_cast<uint32_t>(c.want_step));
        EXPECT_EQ(h.rdram.f32(O + 0xF8), c.want_speed_at == 0x80338C30 ? -60.0f : c.want_speed_at ? 60.0f : 9.0f);
        EXPECT_EQ(last.calls().size(), 1u);
    }
}

// Once +0x100 holds an address, the follower no longer measures distance or bearing but keeps
// tilting the angle it chose.
TEST(Group14_181, FollowerTiltsTowardItsStep) {
    Fake<fn::func_802FAC18> tilt;
    Fake<fn::func_802A390C> last;
    Harness h;
    setup(h);
    h.rdram.write_words(parent + 0x68, {parent});
    h.rdram.write_words(O + 0x100, {O + 0xD0, static_cast<uint32_t>(-0x4000)});
    call_log().clear();
    h.call(func_8030B6D8, {object_pool});
    EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_802FAC18, fn::func_802A390C}));
    ASSERT_EQ(tilt.calls().size(), 1u);
    // The first two arguments are addresses, of the angle and of the speed at +0xF8, so the callee
    // can update both in place. Then come the step and two floats, 4000.0 in a3 and 20.0 on the
    // stack, as raw bits.
    EXPECT_EQ(tilt.calls()[0].a, (std::array<uint32_t, 4>{O + 0xD0, O + 0xF8, static_cast<uint32_t>(-0x4000), bits(4000.0f)}));
    EXPECT_EQ(tilt.calls()[0].stack[0], bits(20.0f));
}

namespace {

/// The callees of the eight-action routine; the hit test answers `hit`.
struct EightActionFakes {
    // The hit test fake reads this through the captured pointer at the time of the call, so a test
    // may set it after construction. For the same reason the struct must not be copied: the copy's
    // fake would read the first object.
    uint32_t hit = 0;
    Fake<fn::func_802A2320> begin;
    Fake<fn::func_802A1634> measure{[](uint8_t*, velkor_context* ctx) { returns_f32(ctx, 123.5f); }};
    // The two angle results have bits above the low 16, so the tests can see that they are stored
    // as halfwords.
    Fake<fn::func_802FA1B0> from_distance{[](uint8_t*, velkor_context* ctx) { returns(ctx, 0x12345); }};
    Fake<fn::func_802A2748> bearing{[](uint8_t*, velkor_context* ctx) { returns(ctx, 0xFFFF8001); }};
    Fake<fn::func_80310F04> act6;
    Fake<fn::func_802FA1F8> speed;
    Fake<fn::func_80310774> act0;
    Fake<fn::func_8031097C> act1;
    Fake<fn::func_80310A7C> act2;
    Fake<fn::func_80310B2C> act3;
    Fake<fn::func_80310C3C> act4;
    Fake<fn::func_8031111C> act5;
    Fake<fn::func_80311018> act7;
    Fake<fn::func_802FB518> hit_test{[this](uint8_t*, velkor_context* ctx) { returns(ctx, hit); }};
    Fake<fn::func_802CA1E0> sound;
    Fake<fn::func_8027A0F4> save;
    Fake<fn::func_8029EDCC> spawn;
    Fake<fn::func_802F2B88> drop;
    Fake<fn::func_802A05B4> show;
    Fake<fn::func_802A05D4> hide;
    Fake<fn::func_802FA900> face;
    Fake<fn::func_802A2348> end;
};

} // namespace

// The order is fixed: measure distance and angles, apply the speed, run the action, test for a
// hit, set the visibility, turn, finish. The list is built the same way, and the whole log is
// compared with it.
TEST(Group14_181, EightActionRoutineRunsItsAction) {
    const fn::Id by_action[] = {fn::func_80310774, fn::func_8031097C, fn::func_80310A7C, fn::func_80310B2C,
                                fn::func_80310C3C, fn::func_8031111C, fn::func_80310F04, fn::func_80311018};
    // Action 8 lies one past the table and runs no action routine, yet everything around it is
    // still called.
    for (int32_t act = 0; act <= 8; ++act) {
        SCOPED_TRACE(act);
        EightActionFakes f;
        Harness h;
        setup(h);
        action(h, O, act, 0);
        h.rdram.write_f32(O + 0x100, 6.5f);
        // With this state the object is hidden, which accounts for func_802A05D4 in the expected
        // list.
        h.rdram.write_words(0x8033B17C, {0x0C000204});
        call_log().clear();
        h.call(func_8031129C, {object_pool});
        std::vector<fn::Id> want = {fn::func_802A2320, fn::func_802A1634, fn::func_802FA1B0, fn::func_802A2748};
        // Action 6, the one entered after a hit, does without the shared speed call.
        if (act != 6) {
            want.push_back(fn::func_802FA1F8);
        }
        if (act < 8) {
            want.push_back(by_action[act]);
        }
        for (const fn::Id id : {fn::func_802FB518, fn::func_802A05D4, fn::func_802FA900, fn::func_802A2348}) {
            want.push_back(id);
        }
        EXPECT_EQ(callees(), want);
        EXPECT_EQ(h.rdram.f32(O + 0xF4), 123.5f);
        EXPECT_EQ(f.from_distance.calls()[0].f12, 123.5f);
        // Results are stored in 16 bits: 0x12345 becomes 0x2345 here, and 0xFFFF8001 becomes
        // 0x8001 in the next field.
        EXPECT_EQ(h.rdram.half(O + 0x1B0), 0x2345u);
        EXPECT_EQ(h.rdram.half(O + 0x1B2), 0x8001u);
        if (act != 6) {
            EXPECT_EQ(f.speed.calls()[0].f12, 6.5f);
        }
        if (act == 0) {
            EXPECT_EQ(f.act0.calls()[0].f12, 300.0f);
            EXPECT_EQ(f.act0.calls()[0].f14, 40.0f);
        }
        if (act == 1) {
            EXPECT_EQ(f.act1.calls()[0].f12, 50.0f);
        }
        ASSERT_EQ(f.hit_test.calls().size(), 1u);
        EXPECT_EQ(f.hit_test.calls()[0].a[0], 0x80332CBCu);
        EXPECT_EQ(f.hit_test.calls()[0].a[1], static_cast<uint32_t>(act));
        EXPECT_EQ(f.hit_test.calls()[0].a[2], 0x80332CF0u);
        ASSERT_EQ(f.face.calls().size(), 1u);
        // The bearing is passed as a signed value. Loaded unsigned from its halfword it would
        // arrive as 0x8001.
        EXPECT_EQ(f.face.calls()[0].a[0], 0xFFFF8001u);
        EXPECT_EQ(f.face.calls()[0].a[1], 0x3000u);
        EXPECT_EQ(f.face.calls()[0].a[2], 600u);
        EXPECT_EQ(f.end.calls()[0].a[0], 78u);
        EXPECT_EQ(h.rdram.word(O + 0x14C), static_cast<uint32_t>(act));
    }
}

// Either of the bits 0x8000 and 0x40000 is enough to show the object, and so is the state
// 0x0C000203, which has neither.
TEST(Group14_181, EightActionRoutineShownByTheState) {
    struct Case {
        uint32_t state;
        bool shown;
    };
    // The last two rows are near misses: 0x0C000204 differs from the shown state only in its
    // lowest three bits, and 0x00030000 sets just the two bits that lie between 0x8000 and
    // 0x40000.
    const Case cases[] = {{0x0C000203, true}, {0x00008000, true}, {0x00040000, true}, {0x0C000204, false}, {0x00030000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        EightActionFakes f;
        Harness h;
        setup(h);
        // Action 9 has no routine, so nothing but the state decides the outcome.
        action(h, O, 9, 0);
        h.rdram.write_words(0x8033B17C, {c.state});
        h.call(func_8031129C, {object_pool});
        EXPECT_EQ(f.show.calls().size(), c.shown ? 1u : 0u);
        EXPECT_EQ(f.hide.calls().size(), c.shown ? 0u : 1u);
    }
}

// The word at +0xF0 selects what a hit yields: 1 calls func_8027A0F4 and spawns an object, 2 makes
// the drop call, and 0 does neither. The rest of the reaction is the same for all three.
TEST(Group14_181, EightActionRoutineHitDropsItsReward) {
    for (const int32_t reward : {1, 2, 0}) {
        SCOPED_TRACE(reward);
        EightActionFakes f;
        f.hit = 1;
        Harness h;
        setup(h);
        action(h, O, 2, 0);
        h.rdram.write_words(O + 0xF0, {static_cast<uint32_t>(reward)});
        h.rdram.write_words(O + 0x8C, {0x10F});
        h.rdram.write_words(O + 0x160, {0x1234});
        h.rdram.write_f32(0x80338D14, 1500.0f);
        // This state hides the object when there is no hit, so the show call expected below comes
        // from the hit.
        h.rdram.write_words(0x8033B17C, {0x0C000204});
        h.call(func_8031129C, {object_pool});
        ASSERT_EQ(f.sound.calls().size(), 1u);
        EXPECT_EQ(f.sound.calls()[0].a[0], 0x50406081u);
        EXPECT_EQ(f.save.calls().size(), reward == 1 ? 1u : 0u);
        EXPECT_EQ(f.spawn.calls().size(), reward == 1 ? 1u : 0u);
        if (reward == 1) {
            EXPECT_EQ(f.save.calls()[0].a[0], 0x20000u);
            EXPECT_EQ(f.spawn.calls()[0].a[0], O);
            EXPECT_EQ(f.spawn.calls()[0].a[1], 136u);
            EXPECT_EQ(f.spawn.calls()[0].a[2], 0x13003DF8u);
        }
        ASSERT_EQ(f.drop.calls().size(), reward == 2 ? 1u : 0u);
        if (reward == 2) {
            EXPECT_EQ(f.drop.calls()[0].f12, 1500.0f);
            EXPECT_EQ(f.drop.calls()[0].f14, 300.0f);
            EXPECT_EQ(f.drop.calls()[0].a[2], bits(-930.0f));
        }
        // The reward is cleared in the same step, so another hit finds 0 and yields nothing.
        EXPECT_EQ(h.rdram.word(O + 0xF0), 0u);
        EXPECT_EQ(h.rdram.word(O + 0x14C), 6u);
        EXPECT_EQ(h.rdram.f32(O + 0xE4), -2.0f);
        // The yaw becomes the angle at +0x160 plus a half turn: 0x1234 + 0x8000 = 0x9234.
        EXPECT_EQ(h.rdram.word(O + 0xC8), 0x9234u);
        // Bit 0x8 alone is cleared in the flags word, 0x10F to 0x107; the other bits have to
        // survive.
        EXPECT_EQ(h.rdram.word(O + 0x8C), 0x107u);
        EXPECT_EQ(f.show.calls().size(), 1u);
        EXPECT_TRUE(f.hide.calls().empty());
        EXPECT_EQ(f.face.calls().size(), 1u);
        EXPECT_EQ(f.end.calls().size(), 1u);
    }
}

// Leaving is tested first, by move status 1 or 2 or by distance. An object that stays then falls
// if its gravity is not 0, follows if the player stands on it, and rests otherwise.
TEST(Group14_181, LeavesItsSetOrFollows) {
    // The outcomes exclude each other, and each has a call list of its own. Those that stay end
    // with func_803839CC; the two that leave do not call it.
    enum Outcome { thrown, removed, falls, follows, rests };
    struct Case {
        int32_t timer;
        uint32_t move_status;
        float distance, gravity;
        uint32_t standing_on;
        Outcome want;
        float want_gravity;
    };
    // limits: leaving past 1000.0, removed past 2000.0; gravity on following 16 frames -3.0
    const Case cases[] = {
        {5, 1, 0.0f, 0.0f, O, thrown, 0.0f},
        {5, 2, 0.0f, 0.0f, O, thrown, 0.0f},
        {5, 0, 1500.0f, 0.0f, O, thrown, 0.0f},
        {5, 0, 2500.0f, 0.0f, O, removed, 0.0f},
        {0, 3, 5000.0f, 0.0f, parent, rests, 0.0f},
        {5, 4, 1000.0f, 1.5f, O, falls, 1.5f},
        {5, 0, 0.0f, -0.0f, O, follows, -0.0f},
        {16, 0, 0.0f, 0.0f, O, follows, -3.0f},
        {15, 0, 0.0f, 0.0f, O, follows, 0.0f},
        {15, 0, 0.0f, 0.0f, parent, rests, 0.0f},
    };
    // Timer 0 skips the leaving tests: the fifth row rests at 5000.0, far past the removal limit.
    // Distance 1000.0 is on the first limit, not past it, so the sixth row goes on to its gravity
    // and falls.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.timer << " " << c.move_status << " " << c.distance << " " << c.gravity);
        Fake<fn::func_802A0568> remove;
        Fake<fn::func_802A4440> throw_back;
        Fake<fn::func_802CA144> sound;
        Fake<fn::func_802A2320> fall_begin;
        Fake<fn::func_802A2348> fall_end;
        Fake<fn::func_802A18DC> follow;
        Fake<fn::func_802A184C> rest;
        Fake<fn::func_803839CC> cull;
        Harness h;
        setup(h);
        action(h, O, 0, c.timer);
        h.rdram.write_words(O + 0xEC, {c.move_status});
        h.rdram.write_f32(O + 0x15C, c.distance);
        h.rdram.write_f32(O + 0xE4, c.gravity);
        h.rdram.write_words(O + 0x144, {3});
        // The parent keeps one bit per object, numbered by the parameter at +0x144. With parameter
        // 3 leaving clears bit 3, so 0xFF becomes 0xF7 and the other seven bits stay set.
        h.rdram.write_words(parent + 0xF4, {0xFF});
        h.rdram.write_words(player + 0x214, {c.standing_on});
        h.rdram.write_f32(0x80338D74, 1000.0f);
        h.rdram.write_f32(0x80338D78, 2000.0f);
        h.rdram.write_f32(0x80338D7C, -3.0f);
        call_log().clear();
        h.call(func_80313530, {object_pool});
        const bool leaving = c.want == thrown || c.want == removed;
        EXPECT_EQ(h.rdram.word(parent + 0xF4), leaving ? 0xF7u : 0xFFu);
        std::vector<fn::Id> want;
        switch (c.want) {
        case thrown: want = {fn::func_802A4440, fn::func_802CA144}; break;
        case removed: want = {fn::func_802A0568}; break;
        case falls: want = {fn::func_802A2320, fn::func_802A2348, fn::func_803839CC}; break;
        case follows: want = {fn::func_802A18DC, fn::func_803839CC}; break;
        case rests: want = {fn::func_802A184C, fn::func_803839CC}; break;
        }
        EXPECT_EQ(callees(), want);
        if (c.want == thrown) {
            EXPECT_EQ(throw_back.calls()[0].f12, 150.0f);
            EXPECT_EQ(throw_back.calls()[0].a[1], 1u);
            EXPECT_EQ(sound.calls()[0].a[0], 0x302E2081u);
        }
        if (c.want == removed) {
            EXPECT_EQ(remove.calls()[0].a[0], O);
        }
        if (c.want == falls) {
            EXPECT_EQ(fall_end.calls()[0].a[0], 78u);
        }
        if (c.want == follows) {
            EXPECT_EQ(follow.calls()[0].f12, 4.0f);
        }
        // The word is compared so that the sign of zero counts: -0.0 is taken as no gravity, which
        // makes the object follow, and it must still be -0.0 afterwards.
        EXPECT_EQ(h.rdram.word(O + 0xE4), bits(c.want_gravity));
        // Resting restarts the timer, so the frames needed for the -3.0 gravity are counted
        // afresh: 16 frames of following set it, and 15 do not.
        EXPECT_EQ(h.rdram.word(O + 0x154), c.want == rests ? 0u : static_cast<uint32_t>(c.timer));
    }
}

namespace {

// The turning platform's fields: the wait +0xFC, its speed +0x100, the rest count +0x104 and the
// stop +0xF4 of +0xF8.
struct Platform {
    // The defaults describe a platform that is ready to turn: past its wait, at its home height,
    // with a positive speed and no rest left. A case therefore names only the fields that hold it
    // back.
    int16_t mode = 0;
    int32_t timer = 50, wait = 10;
    float speed = 1.0f, y = 500.0f;
    uint32_t rest = 0;
    int32_t stop = 1, stops = 4;
};

// One object plants the fields, fakes the callees and makes the call. Its turn fake captures this,
// so a kit has to stay where it was built.
struct PlatformKit {
    Harness h;
    // This is how far the faked turn moves the angle at +0xD8. Left at 0 the angle does not
    // change, which the routine takes as a finished turn.
    int32_t turned_by = 0;
    Fake<fn::func_802CA1E0> sound;
    Fake<fn::func_802FA7BC> turn{[this](uint8_t* rdram, velkor_context*) {
        sw(rdram, O + 0xD8, lw(rdram, O + 0xD8) + static_cast<uint32_t>(turned_by));
    }};
    Fake<fn::func_802FA9D8> frames{[](uint8_t*, velkor_context* c) { returns(c, 33); }};
    explicit PlatformKit(const Platform& p) {
        setup(h);
        put_s16(h, 0x8036125A, p.mode);
        action(h, O, 0, p.timer);
        h.rdram.write_words(O + 0xF4, {static_cast<uint32_t>(p.stop), static_cast<uint32_t>(p.stops),
                                       static_cast<uint32_t>(p.wait)});
        h.rdram.write_f32(O + 0x100, p.speed);
        h.rdram.write_words(O + 0x104, {p.rest});
        h.rdram.write_f32(O + 0xA4, p.y);
        h.rdram.write_f32(O + 0x168, 500.0f);
        h.rdram.write_words(O + 0xD8, {0x1000});
    }
    void call() { h.call(func_80306A38, {object_pool}); }
};

} // namespace

// The states are tested in order: held or waiting, resting, rising, turning. While held or waiting
// the speed is set to -5.0, so when the wait ends the platform first dips below its home height
// and then climbs back.
TEST(Group14_181, TheTurningPlatformWaitsRisesRestsAndTurns) {
    struct Case {
        const char* name;
        Platform p;
        float want_speed, want_y;
        uint32_t want_rest;
        uint32_t sound;
        bool turns;
    };
    const Case cases[] = {
        {"mode 3 holds it", {.mode = 3}, -5.0f, 500.0f, 0, 0, false},
        {"waiting", {.timer = 10, .wait = 10}, -5.0f, 500.0f, 0, 0, false},
        {"resting", {.rest = 2}, 1.0f, 500.0f, 1, 0, false},
        {"the rest ends with a sound", {.rest = 1}, 1.0f, 500.0f, 0, 0x80590081, false},
        {"rising", {.speed = 1.0f, .y = 400.0f}, 1.5f, 401.5f, 0, 0, false},
        {"rising onto its home height", {.speed = 1.0f, .y = 499.0f}, 1.5f, 500.0f, 6, 0, false},
        {"falling back while the speed is not positive", {.speed = -5.0f, .y = 500.0f}, -4.5f, 495.5f, 0, 0, false},
        {"at its height it turns", {.speed = 1.0f, .y = 500.0f}, 1.0f, 500.0f, 0, 0, true},
    };
    // Rising adds 0.5 to the speed and then the speed to the height: 400.0 with speed 1.0 gives
    // 401.5. From 499.0 the sum 500.5 is cut back to 500.0 and a rest of 6 begins. From -5.0 the
    // speed becomes -4.5 and the height 495.5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlatformKit k(c.p);
        k.turned_by = 0x100;
        k.call();
        EXPECT_EQ(k.h.rdram.f32(O + 0x100), c.want_speed);
        EXPECT_EQ(k.h.rdram.f32(O + 0xA4), c.want_y);
        EXPECT_EQ(k.h.rdram.word(O + 0x104), c.want_rest);
        ASSERT_EQ(k.sound.calls().size(), c.sound != 0 ? 1u : 0u);
        if (c.sound != 0) {
            EXPECT_EQ(k.sound.calls()[0].a[0], c.sound);
        }
        ASSERT_EQ(k.turn.calls().size(), c.turns ? 1u : 0u);
        if (c.turns) {
            // The target is the stop's share of a full turn, 0x10000 * 1 / 4 = 0x4000.
            EXPECT_EQ(k.turn.calls()[0].a[0], 0x4000u); // stop 1 of 4
            EXPECT_EQ(k.turn.calls()[0].a[1], 1200u);
            // The routine compares the angle before and after the call and keeps the difference,
            // here 0x100. As it is not 0, the stop number does not advance yet.
            EXPECT_EQ(k.h.rdram.word(O + 0x11C), 0x100u);
            EXPECT_EQ(k.h.rdram.word(O + 0xF4), 1u); // still turning
        }
    }
}

// With no change in the angle the turn is over: a sound plays, the timer restarts and the stop
// becomes (stop + 1) mod stops, so 1 goes to 2 and 3 wraps to 0.
TEST(Group14_181, ACompletedTurnTakesTheNextStopAndWaitsAgain) {
    for (const auto& [mode, stop, want_stop, want_wait] :
         {std::tuple{0, 1, 2u, 10u}, std::tuple{0, 3, 0u, 10u}, std::tuple{2, 3, 0u, 33u}}) {
        SCOPED_TRACE(::testing::Message() << mode << " " << stop);
        PlatformKit k({.mode = static_cast<int16_t>(mode), .stop = stop});
        k.call();
        EXPECT_EQ(k.h.rdram.word(O + 0x11C), 0u);
        ASSERT_EQ(k.sound.calls().size(), 1u);
        EXPECT_EQ(k.sound.calls()[0].a[0], 0x80400081u);
        EXPECT_EQ(k.h.rdram.word(O + 0xF4), want_stop);
        EXPECT_EQ(k.h.rdram.word(O + 0x154), 0u);
        // Mode 0 keeps the wait of 10. Mode 2 draws a new one for each stop, and the faked 33 must
        // end up in +0xFC.
        EXPECT_EQ(k.h.rdram.word(O + 0xFC), want_wait);
        ASSERT_EQ(k.frames.calls().size(), mode == 2 ? 1u : 0u);
        if (mode == 2) {
            EXPECT_EQ(k.frames.calls()[0].a[0], 5u);
            EXPECT_EQ(k.frames.calls()[0].a[1], 20u);
            EXPECT_EQ(k.frames.calls()[0].a[2], 7u);
        }
    }
}

// Both checked cases of the remainder end in a break (at the function's own address).
TEST(Group14_181, ATurningPlatformWithoutStopsOrAnOverflowingStepEndsInTheBreak) {
    // MIPS division does not trap by itself, so a zero divisor and -2^31 divided by -1 are caught
    // by explicit break instructions. A port that divided directly would run into undefined
    // behaviour in C++ in both cases.
    PlatformKit none({.stops = 0});
    EXPECT_GAME_EXIT(none.call(), "Encountered break at original vram 0x[0-9A-F]{8}");
    PlatformKit overflow({.stop = 0x7FFFFFFF, .stops = -1}); // (stop + 1) mod -1 with stop + 1 = -2^31
    EXPECT_GAME_EXIT(overflow.call(), "Encountered break at original vram 0x[0-9A-F]{8}");
}
