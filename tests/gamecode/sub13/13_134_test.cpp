// Scripted follow sequences and their steps.
#include "follow_fakes.h"

using namespace gvda;
using namespace sub13;
using namespace sub13::follow;

namespace {

using Rows = std::vector<std::array<uint32_t, 4>>;

// Keeps the four register arguments of each call in call order, so one comparison checks the
// number, order and contents of the calls. An empty expected list then means that no call was
// made.
Rows rows_of(const gvda::testing::CallList& calls) {
    Rows out;
    for (const auto& c : calls) out.push_back(c.a);
    return out;
}

// This is -1 as a signed word, the fourth scheduler argument in several of the rows below.
constexpr uint32_t none = 0xFFFFFFFF;

} // namespace

TEST(Group13_134, SequenceRequests) {
    {
        Harness h;
        // The nines make the clearing of the byte at 0x8032DF54 and the word at 0x8033CBC8
        // visible.
        h.rdram.write(0x8032DF54, {9});
        h.rdram.write_words(0x8033CBC8, {9});
        // The request is stored as a byte, so 0x1234 leaves 0x34. The second argument goes whole
        // into 0x8032DF24, the word from which func_80291074 later takes its object.
        h.args({0x1234, 0x80320000}).call(func_8028FE24, {{0x8032DF50, 1}, {0x8032DF54, 1}, {0x8032DF24, 4}, {0x8033CBC8, 4}});
        EXPECT_EQ(h.rdram.byte(0x8032DF50), 0x34u);
        EXPECT_EQ(h.rdram.byte(0x8032DF54), 0u);
        EXPECT_EQ(h.rdram.word(0x8032DF24), 0x80320000u);
        EXPECT_EQ(h.rdram.word(0x8033CBC8), 0u);
    }
    struct Case {
        uint8_t running, request, result_byte;
        uint32_t a0;
        uint8_t request_after;
        uint32_t v0;
    };
    // The low byte of a0 is what counts, so 0x107 requests 7. A request is stored when nothing
    // runs and none is waiting; a waiting 3 is kept. If the wanted sequence is running, v0 is the
    // result byte, as with 0x207 against 7, which gives 5. If another is running, nothing is
    // requested and v0 is 0 although the result byte is 5.
    const Case cases[] = {{0, 0, 0, 0x107, 7, 0}, {0, 3, 0, 7, 3, 0}, {7, 0, 0, 7, 0, 0}, {7, 0, 5, 0x207, 0, 5},
                          {6, 0, 5, 7, 0, 0}};
    for (const Case& c : cases) {
        Follow h;
        h.rdram.write(x + 0x30, {c.running});
        h.rdram.write(0x8032DF50, {c.request});
        h.rdram.write(0x8032DF5C, {c.result_byte});
        // v0 is named as a register the routine may set, because the result is read from it below.
        h.args({c.a0}).sets({reg::v0}).call(func_8028FE84, {{0x8032DF50, 1}});
        EXPECT_EQ(h.rdram.byte(0x8032DF50), c.request_after) << int(c.running) << " " << int(c.request);
        EXPECT_EQ(h.v0(), c.v0);
    }
}

TEST(Group13_134, SmallSteps) {
    {
        // The returned value has a bit above the low half, so the expected 0x8123 shows that both
        // stores keep just 16 bits.
        Fake<fn::func_8028AAD8> yaw([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x00018123); });
        Follow h;
        h.args({x}).call(func_80290098, {{x + 2, 2}, {x + 0x3A, 2}});
        EXPECT_EQ(yaw.calls()[0].a[0], x + 4);
        EXPECT_EQ(yaw.calls()[0].a[1], x + 0x10);
        EXPECT_EQ(h.rdram.half(x + 0x3A), 0x8123u);
        EXPECT_EQ(h.rdram.half(x + 2), 0x8123u);
    }
    {
        Harness h;
        h.rdram.plant_table<int16_t>(0x8033CA50, {4});
        h.rdram.write_f32(0x8033CA54, 0.5f);
        // Two floats are planted but the range for func_80290E74 covers the first, so the 4.0
        // behind it has to survive.
        h.rdram.plant_table<float>(0x8033CBA8, {3.0f, 4.0f});
        h.call(func_802900E0, {{0x8033CA50, 8}});
        EXPECT_EQ(h.rdram.half(0x8033CA50), 0u);
        EXPECT_EQ(h.rdram.word(0x8033CA54), 0u);
        // The fake is made after the real func_802900E0 has been tested above. From here on
        // func_80290E74 reaches the fake, which leaves the cells at 0x8033CA50 alone and just
        // counts the call.
        Fake<fn::func_802900E0> rewind;
        h.args({x}).call(func_80290E74, {{0x8033CBA8, 4}});
        EXPECT_EQ(h.rdram.word(0x8033CBA8), 0u);
        EXPECT_EQ(h.rdram.f32(0x8033CBAC), 4.0f);
        EXPECT_EQ(rewind.calls().size(), 1u);
    }
    {
        Fake<fn::func_80279840> save;
        Fake<fn::func_80320E3C> lower;
        Fake<fn::func_8028B724> jingle;
        Fake<fn::func_8029A3B4> shake;
        Harness h;
        // The halfword is 3 and the save call receives 2, so the routine passes one less than it
        // reads.
        h.rdram.plant_table<int16_t>(0x8032DDF4, {3});
        h.args({0x1234}).call(func_80290168);
        h.args({0}).call(func_802904A8);
        h.args({0}).call(func_80292484);
        EXPECT_EQ(save.calls()[0].a[0], 2u);
        EXPECT_EQ(a3(lower.calls()[0]), (std::array<uint32_t, 3>{0, 60, 40}));
        EXPECT_EQ(jingle.calls().size(), 1u);
        // The last argument is the halfword 0x8000 sign-extended to -32768.
        EXPECT_EQ(a3(shake.calls()[0]), (std::array<uint32_t, 3>{512, 40, 0xFFFF8000}));
    }
    {
        Harness h;
        h.rdram.write_f32(0x8033C77C, 5.0f);
        h.args({0x11112222}).call(func_8029051C, {{0x8033C77C, 4}});
        EXPECT_EQ(h.rdram.word(0x8033C77C), 0u);
        EXPECT_EQ(h.rdram.word(gvda::testing::stack_top), 0x11112222u);
        // func_80290C30 has no range list: beyond spilling its argument it must leave memory as it
        // is.
        h.args({0x33334444}).call(func_80290C30);
        EXPECT_EQ(h.rdram.word(gvda::testing::stack_top), 0x33334444u);
    }
}

TEST(Group13_134, AngleOffsetsFromTheStick) {
    constexpr uint32_t stick = 0x80320000;
    struct Case {
        // The pitch that the measuring fake reports. The limits for the pitch offset depend on it.
        int16_t pitch;
        int16_t pitch_offset, yaw_offset; // 0x8033C596 / 0x8033C594 before the easing
        int16_t pitch_after, yaw_after;
        // The first pair of limits after the routine has adjusted them, read back from the home
        // slots of a1 and a2.
        int32_t low1_after, high1_after;
    };
    // Limits low1 -2048, high1 8192, low2 -8192, high2 8192. The easing toward 375 and 201 by
    // a quarter of the difference leaves 1208 at 1000, 67 at 100, -4125 at -3000, -12067 at
    // -9000, 3875 at 3000, 11933 at 9000 and -67 at 0.
    const Case cases[] = {
        {0, 1208, 67, 1000, 100, -2048, 8192},
        {0x3800, 1208, 67, 0, 100, -2048, 0},             // high1 lowered to 0
        {-0x3800, -4125, -12067, 0, -8192, 0, 8192},      // low1 raised to 0; yaw to its low bound
        {0x3000, 3875, 11933, 0x0800, 8192, -2048, 0x0800},
        {-0x4000, -4125, -67, 0, 0, 0, 8192},             // low1 raised to 0 (t positive)
    };
    for (const Case& c : cases) {
        Fake<fn::func_802894B4> ease(ease_s16);
        Orbits orbits;
        // The measured angles are fixed per case, so the angles passed on for placing can be
        // worked out as base plus clamped offset.
        orbits.pitch = c.pitch;
        orbits.yaw = 0x1000;
        Fake<fn::func_80287DE8> minus;
        Follow h;
        h.rdram.write_words(0x8032D5E8, {stick});
        // The products are -1.5 x 250 = -375 and 2.0 x -100.5 = -201; negated they are the easing
        // targets 375 and 201.
        h.rdram.plant_table<float>(stick + 4, {-1.5f, 2.0f});
        h.rdram.write_f32(0x803373BC, -100.5f);
        h.rdram.plant_table<int16_t>(0x8033C594, {c.yaw_offset, c.pitch_offset});
        // The order is low1, high1, low2 and then high2 in the first stack slot, since x takes a0
        // and four registers are not enough.
        h.args({x, static_cast<uint32_t>(-2048), 8192, static_cast<uint32_t>(-8192)}).stack_args({8192});
        h.call(func_8029053C, {{0x8033C594, 4}});
        ASSERT_EQ(ease.calls().size(), 2u);
        // The pitch offset is eased before the yaw offset, and both are clamped afterwards: in the
        // second case 1208 eases to 1000 and is then cut to 0.
        EXPECT_EQ(a3(ease.calls()[0]), (std::array<uint32_t, 3>{0x8033C596, 375, 4})); // -(s16)(-1.5 x 250)
        EXPECT_EQ(a3(ease.calls()[1]), (std::array<uint32_t, 3>{0x8033C594, 201, 4})); // -(s16)trunc(-201.0)
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x8033C596)), c.pitch_after) << c.pitch;
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x8033C594)), c.yaw_after);
        ASSERT_EQ(orbits.measure.calls().size(), 1u);
        EXPECT_EQ(orbits.measure.calls()[0].a[0], x + 0x10);
        EXPECT_EQ(orbits.measure.calls()[0].a[1], x + 4);
        ASSERT_EQ(orbits.place.calls().size(), 1u);
        // The placed angles use the clamped offsets. In the fourth case the pitch is 0x3000 +
        // 0x0800 = 0x3800 and the yaw is 0x1000 + 8192 = 0x3000.
        EXPECT_EQ(orbits.placed(0), (Orbits::Placed{x + 0x10, 0x8033C588, 500.0f, static_cast<int16_t>(c.pitch + c.pitch_after),
                                                     static_cast<int16_t>(0x1000 + c.yaw_after)}));
        ASSERT_EQ(minus.calls().size(), 1u);
        EXPECT_EQ(minus.calls()[0].a[0], 0x8033C588u);
        EXPECT_EQ(minus.calls()[0].a[1], x + 4);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(gvda::testing::stack_top + 4)), c.low1_after);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(gvda::testing::stack_top + 8)), c.high1_after);
    }
}

TEST(Group13_134, SequenceStarters) {
    struct Case {
        velkor_func_t* func;
        Rows rows;
        // offsets says whether the starter ends by calling func_8029053C, and flag whether it sets
        // bit 0x1 of the follow flags.
        bool offsets, flag;
    };
    // Each row holds the scheduler arguments: the address of a step, x and two numbers such as 110
    // and 159. The rows must come in this order. func_802915D4 schedules nothing and just places
    // its two points.
    const Case cases[] = {
        {func_80291514, {{0x80290E74, x, 0, 0}, {0x802914CC, x, 0, 0}, {0x802914CC, x, 250, none}}, true, false},
        {func_802915D4, {}, true, false},
        {func_80291774, {{0x80291654, x, 0, 0}, {0x802916B8, x, 155, none}}, true, false},
        {func_80291CD0,
         {{0x80291964, x, 0, 0}, {0x802919DC, x, 0, 109}, {0x80291C3C, x, 0, none}, {0x80291AB4, x, 110, 110},
          {0x80291B18, x, 110, 159}, {0x80291B68, x, 160, none}, {0x80291BF4, x, 110, none}},
         false, true},
        {func_80292164, {{0x80291DB0, x, 0, 0}, {0x80291E84, x, 0, 140}, {0x80291F18, x, 141, none}, {0x80292038, x, 0, none}},
         false, true},
    };
    for (const Case& c : cases) {
        Vectors vectors;
        Fake<fn::func_8029A2F8> scheduler;
        Fake<fn::func_8029A37C> word;
        Fake<fn::func_8029053C> offsets;
        Follow h;
        h.rdram.plant_table<uint16_t>(flags, {0x0100});
        // The 0x18 bytes from x + 4 are two vectors of three floats, at x + 4 and x + 0x10.
        h.args({x}).call(c.func, {{x + 4, 0x18}, {flags, 2}});
        EXPECT_EQ(rows_of(scheduler.calls()), c.rows);
        ASSERT_EQ(offsets.calls().size(), c.offsets ? 1u : 0u);
        if (c.offsets) {
            // The limits are the ones the stick test uses, with the fourth again on the stack.
            EXPECT_EQ(offsets.calls()[0].a, (std::array<uint32_t, 4>{x, static_cast<uint32_t>(-2048), 8192, static_cast<uint32_t>(-8192)}));
            EXPECT_EQ(offsets.calls()[0].stack[0], 8192u);
            // The offsets must come last, because func_8029053C measures from x + 0x10 to x + 4
            // and needs both points in place.
            EXPECT_EQ(callees().back(), fn::func_8029053C);
        }
        // Planting 0x0100 shows that bit 0x1 is added without disturbing the rest.
        EXPECT_EQ(h.rdram.half(flags), c.flag ? 0x0101u : 0x0100u);
        if (c.func == func_80291514) {
            ASSERT_EQ(word.calls().size(), 2u);
            EXPECT_EQ(word.calls()[0].a[0], 7u);
            EXPECT_EQ(word.calls()[0].a[1], 300u);
            EXPECT_EQ(word.calls()[1].a[0], 9u);
            EXPECT_EQ(word.calls()[1].a[1], 340u);
            EXPECT_EQ(h.vec(x + 0x10), v3(-163.0f, 978.0f, -1082.0f));
        }
        if (c.func == func_802915D4) {
            EXPECT_EQ(h.vec(x + 4), v3(11.0f, 983.0f, -1273.0f));
            EXPECT_EQ(h.vec(x + 0x10), v3(-473.0f, 970.0f, -1152.0f));
        }
    }
}

TEST(Group13_134, PlacingSteps) {
    {
        Vectors vectors;
        Fake<fn::func_802882E4> path;
        Follow h;
        // The path fake writes nothing, so x + 4 stays out of the ranges although the path call is
        // given that address.
        h.args({x}).call(func_802917E4, {{x + 0x10, 12}});
        // The last two arguments are the cells that func_802900E0 sets to zero.
        EXPECT_EQ(path.calls()[0].a, (std::array<uint32_t, 4>{x + 4, 0x8032F1B8, 0x8033CA50, 0x8033CA54}));
        EXPECT_EQ(h.vec(x + 0x10), v3(699.0f, 1680.0f, -703.0f));
    }
    {
        const uint32_t o = object_at(12);
        Vectors vectors;
        Follow h;
        h.rdram.write_words(0x8032DF24, {o});
        h.rdram.plant_table<float>(o + 0xA0, {1.0f, 2.0f, 3.0f});
        h.args({x}).call(func_80291074, {{x + 4, 0x18}});
        EXPECT_EQ(h.vec(x + 0x10), v3(179.0f, 37.0f, -1216.0f));
        // The point is the object's position with the height raised by 125: 2 + 125 = 127.
        EXPECT_EQ(h.vec(x + 4), v3(1.0f, 127.0f, 3.0f));
    }
    {
        Vectors vectors;
        // func_80289610: each component approached by its own factor.
        Fake<fn::func_80289610> ease([](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t at = gpr(ctx, reg::a0), to = gpr(ctx, reg::a1);
            // Two factors fit in a2 and a3; the third arrives in the first stack slot after the
            // register home area.
            const float k[3] = {bits_to_f32(gpr(ctx, reg::a2)), bits_to_f32(gpr(ctx, reg::a3)),
                                bits_to_f32(stack_arg(rdram, ctx, 0))};
            for (uint32_t i = 0; i < 3; ++i) {
                // A factor above 1 is cut to 1, so a component lands on its target and cannot pass
                // it.
                wf(rdram, at + 4 * i, rf(rdram, at + 4 * i) + std::min(k[i], 1.0f) * (rf(rdram, to + 4 * i) - rf(rdram, at + 4 * i)));
            }
        });
        Follow h;
        h.point(p + 4, 1.0f, 2.0f, 3.0f);
        // The eased point starts here, and its target is P's position raised by 125, (1, 127, 3).
        // For x this gives 11 + 0.2 x (1 - 11) = 9.
        h.point(0x8033CBA8, 11.0f, 27.0f, 19.0f);
        // 0x3E000000 is 0.125f, the factor for z: 19 + 0.125 x (3 - 19) = 17.
        h.rdram.write_words(0x803373E0, {0x3E000000});
        h.args({x}).call(func_802927D0, {{0x8033CBA8, 12}, {x + 4, 12}});
        ASSERT_EQ(ease.calls().size(), 1u);
        EXPECT_EQ(ease.calls()[0].a[0], 0x8033CBA8u);
        EXPECT_EQ(ease.calls()[0].a[2], f32_to_bits(0.2f));
        EXPECT_EQ(ease.calls()[0].a[3], f32_to_bits(0.2f));
        EXPECT_EQ(ease.calls()[0].stack[0], 0x3E000000u);
        EXPECT_EQ(ease.calls()[0].a[1] % 4, 0u); // the 3-float vector lies on a word boundary of the frame
        // (11, 27, 19) eased toward (1, 127, 3) by 0.2, 0.2 and 0.125.
        EXPECT_EQ(h.vec(x + 4), v3(9.0f, 47.0f, 17.0f));
        // The eased point is kept as the start of the next step, and x + 4 receives a copy of it.
        EXPECT_EQ(h.vec(0x8033CBA8), v3(9.0f, 47.0f, 17.0f));
    }
}

TEST(Group13_134, OrbitSteps) {
    for (bool second : {false, true}) {
        Orbits orbits; // d 500, pitch 0x0800, yaw 0x1000
        std::vector<std::array<uint32_t, 3>> approaches, eases;
        // The wrapper records the arguments and then runs the model body, because the eased values
        // must reach the placing call as well.
        Fake<fn::func_802893F4> approach([&](uint8_t* rdram, velkor_context* ctx) {
            approaches.push_back({gpr(ctx, reg::a0), gpr(ctx, reg::a1), gpr(ctx, reg::a2)});
            approach_f32(rdram, ctx);
        });
        Fake<fn::func_802894B4> ease([&](uint8_t* rdram, velkor_context* ctx) {
            eases.push_back({gpr(ctx, reg::a0), gpr(ctx, reg::a1), gpr(ctx, reg::a2)});
            ease_s16(rdram, ctx);
        });
        Follow h;
        // 0x0777 is 1911, the yaw target in func_80292974; func_8029228C leaves the yaw alone.
        h.rdram.plant_table<int16_t>(x + 2, {0x0777});
        h.args({x}).call(second ? func_80292974 : func_8029228C);
        ASSERT_EQ(orbits.measure.calls().size(), 1u);
        EXPECT_EQ(orbits.measure.calls()[0].a[0], p + 4);
        EXPECT_EQ(orbits.measure.calls()[0].a[1], x + 0x10);
        // These are the addresses where the measured values are stored. The easing calls must
        // receive the same addresses, otherwise they would change something other than the values
        // passed on for placing.
        const uint32_t d_at = orbits.measure.calls()[0].a[2], pitch_at = orbits.measure.calls()[0].a[3];
        const uint32_t yaw_at = orbits.measure.calls()[0].stack[0];
        ASSERT_EQ(approaches.size(), 1u);
        EXPECT_EQ(approaches[0], (std::array<uint32_t, 3>{d_at, f32_to_bits(second ? 240.0f : 600.0f),
                                                           f32_to_bits(second ? 0.4f : 0.3f)}));
        if (second) {
            ASSERT_EQ(eases.size(), 2u);
            // The yaw is eased before the pitch, and the order of the two calls is part of the
            // check.
            EXPECT_EQ(eases[0], (std::array<uint32_t, 3>{yaw_at, 0x777, 8}));
            EXPECT_EQ(eases[1], (std::array<uint32_t, 3>{pitch_at, 4096, 5}));
        } else {
            ASSERT_EQ(eases.size(), 1u);
            EXPECT_EQ(eases[0], (std::array<uint32_t, 3>{pitch_at, 4096, 16}));
        }
        ASSERT_EQ(orbits.place.calls().size(), 1u);
        // 500 eased toward 600 by 0.3 or 240 by 0.4; the pitch 2048 toward 4096 by 1/16 or 1/5;
        // the yaw 4096 toward 1911 by 1/8.
        EXPECT_EQ(orbits.placed(0), (Orbits::Placed{p + 4, x + 0x10, second ? 396.0f : 530.0f,
                                                     static_cast<int16_t>(second ? 2457 : 2176),
                                                     static_cast<int16_t>(second ? 3823 : 0x1000)}));
    }
}

TEST(Group13_134, SmoothingStartAndAngleLimits) {
    struct Case {
        uint8_t mode, course;
        int16_t star;
        std::vector<uint32_t> limits;
    };
    // A limit depends on course and star together: course 3 has one with star 15 but none with 14,
    // and star 15 gives none in course 6. Mode 1 gets 0x5600 in its row.
    const Case cases[] = {{1, 6, 4, {0x5600}}, {0, 2, 12, {0}}, {0, 1, 10, {8192}}, {0, 3, 15, {0}}, {0, 3, 14, {}},
                          {0, 6, 15, {}}};
    for (const Case& c : cases) {
        Vectors vectors;
        Fake<fn::func_8028AAD8> yaw([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x1357); });
        Fake<fn::func_80292628> limit;
        Follow h;
        h.rdram.write(x, {c.mode});
        h.point(x + 4, 1.0f, 2.0f, 3.0f);
        // The floats at x + 0x28 and x + 0x28 + 4 are x and z; the y of 20 comes from x + 0x68, so
        // the vector set below is (10, 20, 30).
        h.rdram.plant_table<float>(x + 0x28, {10.0f, 30.0f});
        h.rdram.write_f32(x + 0x68, 20.0f);
        h.rdram.write(0x8032DD84, {c.course});
        h.rdram.plant_table<int16_t>(0x8033BAC6, {c.star});
        h.args({x}).call(func_80292C00, {{0x8033CBA8, 12}, {0x8033CB8C, 4}, {x + 2, 2}, {x + 0x3A, 2}});
        EXPECT_EQ(h.vec(0x8033CBA8), v3(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(h.rdram.f32(0x8033CB8C), 65.0f);
        if (c.mode == 1) {
            ASSERT_EQ(yaw.calls().size(), 1u);
            EXPECT_EQ(yaw.calls()[0].a[1], x + 0x10);
            const auto& set = vectors.set.calls()[0];
            // The yaw must be taken from the vector that was just set, so both calls have to name
            // the same address.
            EXPECT_EQ(set.a[0], yaw.calls()[0].a[0]);
            EXPECT_EQ((std::array<uint32_t, 3>{set.a[1], set.a[2], set.a[3]}),
                      (std::array<uint32_t, 3>{f32_to_bits(10.0f), f32_to_bits(20.0f), f32_to_bits(30.0f)}));
            // The same yaw goes to both halfwords, as in func_80290098.
            EXPECT_EQ(h.rdram.half(x + 2), 0x1357u);
            EXPECT_EQ(h.rdram.half(x + 0x3A), 0x1357u);
        } else {
            // Outside mode 1 the yaw is not computed.
            EXPECT_TRUE(yaw.calls().empty());
        }
        std::vector<uint32_t> limits;
        for (const auto& l : limit.calls()) {
            EXPECT_EQ(l.a[0], x);
            EXPECT_EQ(l.a[2], 2048u);
            limits.push_back(l.a[1]);
        }
        // Comparing the whole list also catches a second limit call or one made where none is
        // expected.
        EXPECT_EQ(limits, c.limits) << int(c.course) << " " << c.star;
    }
}
