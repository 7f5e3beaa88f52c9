// Follow-mode entry steps.
#include "follow_fakes.h"

using namespace gvda;
using namespace sub13;
using namespace sub13::follow;

namespace {

// angle_a and angle_b are neighbouring halfwords, so a 4-byte range or a word read at angle_a
// takes in both. The address and size pairs passed to call() are the ranges the routine may
// change; a place left off the list is expected to stay as it was.
constexpr uint32_t angle_a = 0x8033C776, angle_b = 0x8033C778, view_angle = 0x8033C772;

// func_8028D44C: the s16 point kept at 0x8032DF6C (bit 0x1 of the follow
// flags cleared and v0 1 when it changed) and, outside mode 13, mode 13 with the second
// point at (point x, P's y, point z).
void fixed_point(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t rec = gpr(ctx, reg::a0);
    // The low half of each argument counts, read as signed: a register holding 0xFFFFF477 gives
    // -2953.0.
    const float px = static_cast<float>(static_cast<int16_t>(gpr(ctx, reg::a1)));
    const float py = static_cast<float>(static_cast<int16_t>(gpr(ctx, reg::a2)));
    const float pz = static_cast<float>(static_cast<int16_t>(gpr(ctx, reg::a3)));
    // The comparison has to come before the three stores below, which would make the old and new
    // point equal.
    const bool changed = rf(rdram, 0x8032DF6C) != px || rf(rdram, 0x8032DF70) != py || rf(rdram, 0x8032DF74) != pz;
    if (changed) {
        sh(rdram, flags, static_cast<uint16_t>(lhu(rdram, flags) & ~1u));
    }
    wf(rdram, 0x8032DF6C, px);
    wf(rdram, 0x8032DF70, py);
    wf(rdram, 0x8032DF74, pz);
    // Mode 13 entered already keeps its second point; any other mode clears the flag bit even when
    // the kept point did not change.
    if (lbu(rdram, rec) != 13) {
        sh(rdram, flags, static_cast<uint16_t>(lhu(rdram, flags) & ~1u));
        sb(rdram, rec, 13);
        wf(rdram, rec + 0x10, px);
        // The height comes through subject_pointer and not from a2, so py reaches the kept point
        // alone. func_8028DB38 depends on this when it limits the height afterwards.
        wf(rdram, rec + 0x14, rf(rdram, lw(rdram, subject_pointer) + 8));
        wf(rdram, rec + 0x18, pz);
    }
    // v0 reports a change of the kept point; entering mode 13 with the same point still gives 0.
    returns(ctx, changed ? 1 : 0);
}

} // namespace

TEST(Group13_133, ModeEntriesChangeNothingInTheirMode) {
    struct Row {
        velkor_func_t* func;
        uint8_t mode;
    };
    // Each routine is paired with the mode it enters, planted beforehand so that the entry must do
    // nothing.
    const Row rows[] = {{func_8028D5AC, 14}, {func_8028D5FC, 11}, {func_8028D79C, 12}, {func_8028DB38, 13}, {func_8028DBB4, 13}};
    for (const Row& row : rows) {
        // The fakes put a call to either routine in the log, where the emptiness check below would
        // catch it.
        Fake<fn::func_80286088> set_mode;
        Fake<fn::func_8028D44C> point;
        Follow h;
        h.rdram.write(x, {row.mode});
        // With all bits set, clearing any one of them would change the halfword and break the
        // empty range list.
        h.rdram.plant_table<uint16_t>(flags, {0xFFFF});
        h.args({x, 0x80320000}).call(row.func); // no range may change
        EXPECT_TRUE(gvda::testing::call_log().empty()) << int(row.mode);
    }
}

TEST(Group13_133, ModeEntries) {
    {
        Follow h;
        h.rdram.write(x, {3});
        // Two bits are planted so that 0x0003 becoming 0x0002 shows bit 0x1 cleared and its
        // neighbour kept.
        h.rdram.plant_table<uint16_t>(flags, {0x0003});
        h.rdram.plant_table<int16_t>(angle_a, {5, 6});
        h.args({x}).call(func_8028D5AC, {{x, 1}, {flags, 2}, {angle_a, 4}});
        EXPECT_EQ(h.rdram.byte(x), 14u);
        EXPECT_EQ(h.rdram.half(flags), 0x0002u);
        EXPECT_EQ(h.rdram.word(angle_a), 0u);
    }
    {
        Fake<fn::func_80286088> set_mode;
        Follow h;
        h.rdram.write(x, {3});
        // The result wraps in 16 bits: -28672 - 8192 is -36864, which is stored as 0x7000.
        h.rdram.plant_table<int16_t>(x + 0x3A, {-0x7000});
        // The mode byte at x is not in the ranges, because this entry leaves the mode to
        // func_80286088, and its fake writes nothing.
        h.args({x}).call(func_8028D5FC, {{view_angle, 2}});
        ASSERT_EQ(set_mode.calls().size(), 1u);
        EXPECT_EQ(a3(set_mode.calls()[0]), (std::array<uint32_t, 3>{x, 11, 15}));
        EXPECT_EQ(h.rdram.half(view_angle), static_cast<uint16_t>(-0x7000 - 8192));
    }
    {
        constexpr uint32_t r = 0x80320000;
        Follow h;
        h.rdram.write(x, {3});
        h.rdram.plant_table<uint16_t>(flags, {0x0101});
        h.rdram.plant_table<float>(r + 4, {1.0f, 2.0f, 3.0f});
        // The vectors at r + 4 and r + 0x1C are averaged into the point at x + 0x10: (1 + 5) / 2 =
        // 3, (2 + 7) / 2 = 4.5 and (3 - 4) / 2 = -0.5.
        h.rdram.plant_table<float>(r + 0x1C, {5.0f, 7.0f, -4.0f});
        // Nonzero words are planted first so that the clearing of 0x8033C7DC and of the vector at
        // 0x8033C7E8 can be seen.
        h.rdram.plant_table<float>(0x8033C7DC, {9, 9, 9, 9, 9});
        h.args({x, r}).call(func_8028D79C, {{x, 0x1C}, {flags, 2}, {0x8033C7DC, 0x18}});
        EXPECT_EQ(h.rdram.word(0x8033C7E0), r);
        EXPECT_EQ(h.rdram.word(0x8033C7DC), 0u);
        EXPECT_EQ(h.vec(0x8033C7E8), v3(0, 0, 0));
        EXPECT_EQ(h.vec(x + 0x10), v3(3.0f, 4.5f, -0.5f));
        EXPECT_EQ(h.rdram.half(flags), 0x0100u);
        EXPECT_EQ(h.rdram.byte(x), 12u);
    }
    {
        Follow h;
        h.rdram.write(x, {12});
        h.rdram.plant_table<uint16_t>(flags, {0x0003});
        h.args({x}).call(func_8028DBB4, {{x, 1}, {flags, 2}});
        EXPECT_EQ(h.rdram.byte(x), 13u);
        EXPECT_EQ(h.rdram.half(flags), 0x0002u);
    }
    // Mode 14 with its flag, whatever the mode.
    for (uint8_t mode : {14, 0}) {
        Fake<fn::func_80286088> set_mode;
        Follow h;
        h.rdram.write(x, {mode});
        h.rdram.plant_table<uint16_t>(flags, {0x0002});
        // The range at angle_a is 2 bytes here, not the 4 of func_8028D5AC, so the halfword after
        // it must stay. The mode change is requested even when the mode is 14 already.
        h.args({x}).call(func_8028DC1C, {{flags, 2}, {angle_a, 2}});
        EXPECT_EQ(h.rdram.half(flags), 0x1002u); // bit 0x1000 alone is set, the others kept
        ASSERT_EQ(set_mode.calls().size(), 1u);
        EXPECT_EQ(a3(set_mode.calls()[0]), (std::array<uint32_t, 3>{x, 14, 60}));
        EXPECT_EQ(h.rdram.half(angle_a), 7463u);
    }
}

TEST(Group13_133, FixedPointsAndHeights) {
    struct Case {
        velkor_func_t* func;
        std::array<int16_t, 3> point;
    };
    const Case cases[] = {{func_8028E594, {2591, 400, 1284}}, {func_8028E63C, {-2172, 200, 675}},
                          {func_8028EA28, {3502, 440, 1217}}, {func_8028DB38, {-2953, 798, -3943}}};
    for (const Case& c : cases) {
        // This fake has no body, so the routines are checked for the arguments they pass and must
        // write nothing themselves.
        Fake<fn::func_8028D44C> point;
        Follow h;
        h.rdram.write(x, {2});
        h.rdram.write_f32(0x80337378, 1000.0f);
        h.rdram.write_f32(0x8033737C, 900.0f);
        // The height equals the limit at 0x80337378, which keeps func_8028DB38 from lowering it; a
        // height above the limit would be a write outside the empty range list.
        h.rdram.write_f32(x + 0x14, 1000.0f);
        h.args({x}).call(c.func);
        ASSERT_EQ(point.calls().size(), 1u);
        EXPECT_EQ(point.calls()[0].a[0], x);
        for (int i = 0; i < 3; ++i) {
            // Negative coordinates arrive sign-extended to the full register: -2172 is 0xFFFFF784.
            EXPECT_EQ(point.calls()[0].a[1 + i], static_cast<uint32_t>(static_cast<int32_t>(c.point[i])));
        }
    }
    // The room height: the set-up puts the second point at P's height, which only above the
    // limit is lowered.
    for (auto [y, after] : {std::pair{1000.5f, 900.0f}, {1000.0f, 1000.0f}}) {
        // The working body is needed here, since func_8028DB38 limits the height that this call
        // has just stored.
        Fake<fn::func_8028D44C> point(fixed_point);
        Follow h;
        h.rdram.write(x, {2});
        h.rdram.write_f32(0x80337378, 1000.0f);
        h.rdram.write_f32(0x8033737C, 900.0f);
        // The old height of 5 is below the limit, so a check made before the call would miss the
        // 1000.5 case.
        h.rdram.write_f32(x + 0x14, 5.0f);
        h.rdram.write_f32(p + 8, y);
        h.args({x}).call(func_8028DB38, {{x, 0x1C}, {0x8032DF6C, 12}, {flags, 2}});
        EXPECT_EQ(h.rdram.byte(x), 13u);
        EXPECT_EQ(h.vec(x + 0x10), v3(-2953.0f, after, -3943.0f)) << y;
    }
    // The word at 0x8032DF38 picks the point: 97 and 321 each have their own, while 98 leaves the
    // planted (1, 2, 3) alone.
    for (auto [place, expected] : {std::pair{97u, v3(-577.0f, 143.0f, 1443.0f)}, {321u, v3(646.0f, 143.0f, -1513.0f)},
                                   {98u, v3(1.0f, 2.0f, 3.0f)}}) {
        Vectors vectors;
        Follow h;
        h.rdram.write_words(0x8032DF38, {place});
        h.point(0x8032DF6C, 1.0f, 2.0f, 3.0f);
        h.call(func_8028D888, {{0x8032DF6C, 12}});
        EXPECT_EQ(h.vec(0x8032DF6C), expected) << place;
    }
    {
        Fake<fn::func_8028DCA4> water;
        Fake<fn::func_8028FE58> sequence;
        Follow h;
        h.args({x}).call(func_8028DEC4);
        h.args({x}).call(func_8028DEF8);
        ASSERT_EQ(water.calls().size(), 1u);
        EXPECT_EQ(water.calls()[0].a[0], x);
        // The height travels in an integer register as the bits of a float, not as the integer
        // 1843.
        EXPECT_EQ(water.calls()[0].a[1], f32_to_bits(1843.0f));
        ASSERT_EQ(sequence.calls().size(), 1u);
        EXPECT_EQ(sequence.calls()[0].a[0], 164u);
    }
    {
        Vectors vectors;
        Follow h;
        h.point(0x8032DF6C, 10.0f, 20.0f, 30.0f);
        h.rdram.write_f32(0x80337380, 100.0f);
        h.rdram.write_f32(0x80337384, -100.0f);
        h.call(func_8028E0EC, {{0x8033C7D0, 12}});
        // The point is subtracted from the planted constants: x is 100 - 10 = 90 and z is -100 -
        // 30 = -130.
        EXPECT_EQ(h.vec(0x8033C7D0), v3(90.0f, 358.0f, -130.0f));
    }
}

TEST(Group13_133, FlagRules) {
    struct Case {
        uint32_t state;
        uint8_t mode;
        int16_t level;
        uint16_t after;
    };
    // At level 1 either state bit 0x4000 or mode 3 or 8 sets flag 0x1000, and mode 0 without the
    // bit does not. Levels 11 and 23 give 0 for inputs that set it at level 1. Mode 10 is tried at
    // level 28, where it sets the flag.
    const Case cases[] = {
        {0x4000, 0, 1, 0x1000}, {0, 3, 1, 0x1000},  {0, 8, 1, 0x1000},      {0, 0, 1, 0x0000}, {0x4000, 0, 23, 0x0000},
        {0, 8, 11, 0x0000},     {0, 10, 28, 0x1000}, {0x4000, 3, 23, 0x0000}, {0x2000, 3, 1, 0x1000},
        {0x2000, 3, 11, 0x0000}, {0, 3, 28, 0x1000}, {0x0001, 0, 1, 0x0000}, // only bit 0x4000 of the state counts
    };
    for (const Case& c : cases) {
        Follow h;
        h.rdram.write_words(p, {c.state});
        h.rdram.write(x, {c.mode});
        h.rdram.plant_table<int16_t>(0x8032DDF8, {c.level});
        h.args({x}).call(func_8028D92C, {{flags, 2}});
        EXPECT_EQ(h.rdram.half(flags), c.after) << std::hex << c.state << " " << int(c.mode) << " " << std::dec << c.level;
    }
}

TEST(Group13_133, SmallSteps) {
    // The angle is raised to at least 10922 in a signed comparison: -20000 becomes 10922, though
    // as an unsigned halfword it would be 45536 and pass.
    for (auto [angle, after] : {std::pair<int16_t, int16_t>{10921, 10922}, {10922, 10922}, {-20000, 10922}, {20000, 20000}}) {
        Harness h;
        h.rdram.plant_table<int16_t>(view_angle, {angle});
        h.args({0x24681357}).call(func_8028DFB4, {{view_angle, 2}});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(view_angle)), after);
        // The unused argument is still spilled to its home slot at the top of the stack.
        EXPECT_EQ(h.rdram.word(gvda::testing::stack_top), 0x24681357u);
    }
    {
        Fake<fn::func_8028E38C> mode;
        Follow h;
        h.args({x}).call(func_8028E3B8, {{x + 0x64, 1}});
        ASSERT_EQ(mode.calls().size(), 1u);
        EXPECT_EQ(mode.calls()[0].a[0], x);
        EXPECT_EQ(h.rdram.byte(x + 0x64), 2u);
    }
    {
        Vectors vectors;
        Fake<fn::func_8028D658> mode;
        // The fake writes a known (1, 2, 3) to its destination, so the test can tell which
        // component the routine replaces afterwards.
        Fake<fn::func_8028CBF0> offset([](uint8_t* rdram, velkor_context* ctx) {
            wf(rdram, gpr(ctx, reg::a0), 1.0f);
            wf(rdram, gpr(ctx, reg::a0) + 4, 2.0f);
            wf(rdram, gpr(ctx, reg::a0) + 8, 3.0f);
        });
        Follow h;
        h.rdram.plant_table<uint16_t>(flags, {0x0041});
        // 0x44480000 is 800.0f. It goes to 0x8033C6C0, the y of the vector at 0x8033C6BC, so it
        // must be stored after the offset call and before the copy to x + 0x10; otherwise the
        // height there would be 2.
        h.rdram.write_words(0x80337390, {0x44480000});
        // The first two ranges overlap by a word and together cover the three floats from
        // 0x8033C6BC.
        h.args({x}).call(func_8028E47C, {{0x8033C6BC, 8}, {0x8033C6C0, 8}, {x + 0x10, 12}, {flags, 2}});
        ASSERT_EQ(mode.calls().size(), 1u);
        EXPECT_EQ(mode.calls()[0].a[0], x);
        ASSERT_EQ(vectors.set.calls().size(), 1u);
        const auto& v = vectors.set.calls()[0];
        EXPECT_EQ((std::array<uint32_t, 3>{v.a[1], v.a[2], v.a[3]}), (std::array<uint32_t, 3>{0, 0, f32_to_bits(300.0f)}));
        ASSERT_EQ(offset.calls().size(), 1u);
        // The third argument must be the very vector that was set to (0, 0, 300) just before.
        EXPECT_EQ(offset.calls()[0].a, (std::array<uint32_t, 4>{0x8033C6BC, p + 4, v.a[0], p + 0x10}));
        EXPECT_EQ(h.rdram.word(0x8033C6C0), 0x44480000u);
        EXPECT_EQ(h.vec(x + 0x10), v3(1.0f, 800.0f, 3.0f)); // the height word lies inside the focus point
        EXPECT_EQ(h.rdram.half(flags), 0x0040u);
        EXPECT_EQ(callees().back(), fn::func_80378800);
    }
}
