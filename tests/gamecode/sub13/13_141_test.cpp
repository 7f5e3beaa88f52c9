// Scheduled follow actions at 0x802950B0.
#include "follow_fakes.h"

using namespace gvda;
using namespace sub13;
using namespace sub13::follow;

namespace {

using Rows = std::vector<std::array<uint32_t, 4>>;
// All bits set, which is -1 when read as a signed word; it stands in the fourth column of schedule
// rows.
constexpr uint32_t none = 0xFFFFFFFF;

// Keeps a0 to a3 of each call, so one comparison with a table checks the count, the order and the
// register arguments together. Arguments passed on the stack are not included.
Rows rows_of(const gvda::testing::CallList& calls) {
    Rows out;
    for (const auto& c : calls) out.push_back(c.a);
    return out;
}

} // namespace

TEST(Group13_141, AnchorInFrontOfP) {
    // The offset is turned by the real func_8028CBF0: pitch 0, yaw a quarter turn (sine 1, cosine 0).
    Vectors vectors;
    // func_80289610: each component approached by its own factor.
    Fake<fn::func_80289610> ease([](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t at = gpr(ctx, reg::a0), to = gpr(ctx, reg::a1);
        // Only four arguments travel in registers, so the z factor is taken from the stack.
        const float k[3] = {bits_to_f32(gpr(ctx, reg::a2)), bits_to_f32(gpr(ctx, reg::a3)), bits_to_f32(stack_arg(rdram, ctx, 0))};
        for (uint32_t i = 0; i < 3; ++i) {
            // The cap at 1 keeps a component from going past its goal. The result is written back
            // in place, which lets the anchor be checked in memory afterwards.
            wf(rdram, at + 4 * i, rf(rdram, at + 4 * i) + std::min(k[i], 1.0f) * (rf(rdram, to + 4 * i) - rf(rdram, at + 4 * i)));
        }
    });
    Follow h;
    h.rdram.write_f32(0x80387000, 1.0f); // sine(0x4000) = cosine(0)
    // With the quarter turn of yaw the offset (1, 2, 3) becomes (-3, 2, -1), which added to P's
    // point (100, 200, 300) gives the goal (97, 202, 299).
    h.rdram.plant_table<float>(0x8032F208, {1.0f, 2.0f, 3.0f});
    h.point(p + 4, 100.0f, 200.0f, 300.0f);
    h.rdram.plant_table<uint16_t>(p + 0x10, {0, 0x4000});
    h.point(0x8033CAD0, 10.0f, 20.0f, 30.0f);
    // 0x3F400000 is 0.75f. The z factor is read from this memory word, while x and y both use 0.1.
    h.rdram.write_words(0x80337400, {0x3F400000});
    h.args({x}).call(func_802950B0, {{0x8033CAD0, 12}});
    ASSERT_EQ(ease.calls().size(), 1u);
    EXPECT_EQ(ease.calls()[0].a[0], 0x8033CAD0u);
    EXPECT_EQ(ease.calls()[0].a[2], f32_to_bits(0.1f));
    EXPECT_EQ(ease.calls()[0].a[3], f32_to_bits(0.1f));
    EXPECT_EQ(ease.calls()[0].stack[0], 0x3F400000u);
    // The point in front of P is (97, 202, 299); the anchor moves a tenth of the way in x and
    // y and three quarters in z.
    EXPECT_EQ(h.vec(0x8033CAD0), v3(18.7f, 38.2f, 231.75f));
}

TEST(Group13_141, OrbitActions) {
    {
        Orbits orbits;
        // Chosen just below the top of the s16 range: adding 0x100 gives 0x80C0, which wraps to a
        // negative angle, and the placing call must receive that wrapped value.
        orbits.yaw = 0x7FC0;
        Follow h;
        h.args({x}).call(func_802951F0);
        EXPECT_EQ(orbits.measure.calls()[0].a[0], p + 4);
        EXPECT_EQ(orbits.measure.calls()[0].a[1], x + 0x10);
        EXPECT_EQ(orbits.placed(0), (Orbits::Placed{p + 4, x + 0x10, 500.0f, 0x0800, static_cast<int16_t>(0x80C0)}));
    }
    {
        // The second point placed level with the anchor (pitch 0, yaw 0) and then lowered by 5.
        Orbits orbits;
        orbits.pitch = 0;
        orbits.yaw = 0;
        orbits.writes = true;
        Fake<fn::func_802893F4> ease(approach_f32);
        Fake<fn::func_80288888> mode;
        Follow h;
        h.rdram.write_f32(0x80387000, 1.0f);
        h.point(0x8033CAD0, 1.0f, 22.0f, 3.0f);
        h.point(x + 4, 0.0f, 10.0f, 0.0f);
        h.point(x + 0x10, 0.0f, 20.0f, 0.0f);
        h.args({x}).call(func_80295670, {{x + 8, 4}, {x + 0x10, 12}, {0x8033C5A4, 4}});
        EXPECT_EQ(orbits.measure.calls()[0].a[0], 0x8033CAD0u);
        EXPECT_EQ(orbits.measure.calls()[0].a[1], x + 0x10);
        ASSERT_EQ(ease.calls().size(), 1u);
        // The distance is eased at the same address the measuring call was given for its result,
        // so the placing call picks up the eased value: 500 + 0.1 * 1500 = 650.
        EXPECT_EQ(ease.calls()[0].a[0], orbits.measure.calls()[0].a[2]);
        EXPECT_EQ(ease.calls()[0].a[1], f32_to_bits(2000.0f));
        EXPECT_EQ(ease.calls()[0].a[2], f32_to_bits(0.1f));
        EXPECT_EQ(orbits.placed(0), (Orbits::Placed{0x8033CAD0, x + 0x10, 650.0f, 0, 0})); // 500 toward 2000
        EXPECT_EQ(h.rdram.f32(x + 8), 14.0f);
        // With pitch and yaw 0 the distance lies wholly along z: (1, 22, 3 + 650). Lowering y by 5
        // then gives (1, 17, 653).
        EXPECT_EQ(h.vec(x + 0x10), v3(1.0f, 17.0f, 653.0f));
        EXPECT_EQ(h.rdram.f32(0x8033C5A4), 45.0f);
        EXPECT_EQ(mode.calls()[0].a[0], 1u);
    }
    {
        Fake<fn::func_80290ABC> shift;
        Follow h;
        h.args({x}).call(func_80296D60);
        ASSERT_EQ(shift.calls().size(), 1u);
        // The offset is passed as integers, with -32 as its two's complement word; the fifth
        // argument, 0, is on the stack.
        EXPECT_EQ(shift.calls()[0].a, (std::array<uint32_t, 4>{x + 0x10, p + 4, 0, static_cast<uint32_t>(-32)}));
        EXPECT_EQ(shift.calls()[0].stack[0], 0u);
    }
    {
        Orbits orbits;
        std::vector<std::array<uint32_t, 3>> approaches;
        Fake<fn::func_802893F4> approach([&](uint8_t* rdram, velkor_context* ctx) {
            // The arguments are noted before approach_f32 changes the memory that a0 points to.
            // The list also keeps the order: the distance first, then x, y and z of the point at x
            // + 4.
            approaches.push_back({gpr(ctx, reg::a0), gpr(ctx, reg::a1), gpr(ctx, reg::a2)});
            approach_f32(rdram, ctx);
        });
        Fake<fn::func_802894B4> ease(ease_s16);
        Follow h;
        h.point(p + 4, 1.0f, 2.0f, 3.0f);
        h.point(x + 4, 11.0f, 22.0f, 33.0f);
        h.args({x}).call(func_80296DA8, {{x + 4, 12}});
        ASSERT_EQ(approaches.size(), 4u);
        // Distance and pitch are both eased in the places where the measuring call left them,
        // before the orbit is placed from them.
        EXPECT_EQ(approaches[0], (std::array<uint32_t, 3>{orbits.measure.calls()[0].a[2], f32_to_bits(195.0f), f32_to_bits(0.2f)}));
        EXPECT_EQ(ease.calls()[0].a[0], orbits.measure.calls()[0].a[3]);
        EXPECT_EQ(ease.calls()[0].a[1], 0u);
        EXPECT_EQ(ease.calls()[0].a[2], 16u);
        // 500 toward 195 by 0.2; the pitch 2048 toward 0 by 1/16.
        EXPECT_EQ(orbits.placed(0), (Orbits::Placed{p + 4, x + 0x10, 439.0f, 1920, 0x1000}));
        // The goal is P's point with y raised by 110, that is (1, 112, 3). A tenth of the way from
        // (11, 22, 33) gives 11 - 1 = 10, 22 + 9 = 31 and 33 - 3 = 30.
        EXPECT_EQ(h.vec(x + 4), v3(10.0f, 31.0f, 30.0f));
        EXPECT_EQ(approaches[1], (std::array<uint32_t, 3>{x + 4, f32_to_bits(1.0f), f32_to_bits(0.1f)}));
        EXPECT_EQ(approaches[2], (std::array<uint32_t, 3>{x + 8, f32_to_bits(112.0f), f32_to_bits(0.1f)}));
        EXPECT_EQ(approaches[3], (std::array<uint32_t, 3>{x + 12, f32_to_bits(3.0f), f32_to_bits(0.1f)}));
    }
}

TEST(Group13_141, Schedules) {
    struct Case {
        velkor_func_t* func;
        Rows rows;
    };
    // The scheduler is faked, so the listed functions do not run here; only their registration is
    // compared. Some of them, such as 0x80295670, are called directly in OrbitActions.
    const Case cases[] = {
        {func_802957C8,
         {{0x80295480, x, 0, 0}, {0x80295518, x, 0, 30}, {0x80295580, x, 31, 31}, {0x80295670, x, 31, 139},
          {0x802954EC, x, 23, 23}, {0x8029576C, x, 140, 140}, {0x80295740, x, 31, 139}}},
        {func_80296710,
         {{0x80296318, x, 0, 0}, {0x802963B8, x, 0, none}, {0x8029665C, x, 18, none}, {0x8029652C, x, 0, none},
          {0x8029669C, x, 125, 125}, {0x802966E4, x, 41, 41}}},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8029A2F8> scheduler;
        Follow h;
        h.args({x}).call(c.func);
        EXPECT_EQ(rows_of(scheduler.calls()), c.rows);
    }
    Follow h;
    h.rdram.plant_table<uint16_t>(flags, {0x0001});
    h.call(func_80295FB0, {{flags, 2}});
    // Bit 0x4000 is added and the bit already set is kept.
    EXPECT_EQ(h.rdram.half(flags), 0x4001u);
}

TEST(Group13_141, StepControl) {
    struct Case {
        int16_t counter;
        int16_t pending; // what func_802D8C6C answers
        int16_t counter_after;
        bool ends;
        std::vector<fn::Id> calls;
    };
    using S = std::vector<fn::Id>;
    // The full order of calls when the sequence ends: the usual calls for counter 1 come first,
    // and the closing calls follow only after func_802D8C6C has answered -1.
    const S ending = {fn::func_8029A2F8, fn::func_802858A4, fn::func_80285808, fn::func_802D8C6C, fn::func_802908E8,
                      fn::func_8028603C, fn::func_802A4774, fn::func_80290BD8};
    // The counter acts as a state. At 0, any answer but -1 moves it to 1 and sets bits; -1 leaves
    // it waiting. At 1 the two step functions run, and an answer of -1 ends the sequence without
    // changing the counter. At 2 only the scheduler is called and the answer is not asked for.
    const Case cases[] = {
        {0, 5, 1, false, S{fn::func_8029A2F8, fn::func_802D8C6C, fn::func_802A4750}},
        {0, -1, 0, false, S{fn::func_8029A2F8, fn::func_802D8C6C}},
        {1, 5, 1, false, S{fn::func_8029A2F8, fn::func_802858A4, fn::func_80285808, fn::func_802D8C6C}},
        {1, -1, 1, true, ending},
        {2, -1, 2, false, S{fn::func_8029A2F8}},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8029A2F8> scheduler;
        // The cast widens with the sign, so -1 reaches the caller as 0xFFFFFFFF.
        Fake<fn::func_802D8C6C> pending([&](uint8_t*, velkor_context* ctx) { returns(ctx, static_cast<uint32_t>(c.pending)); });
        Fake<fn::func_802A4750> set_bits;
        Fake<fn::func_802858A4> step_a;
        Fake<fn::func_80285808> step_b;
        Fake<fn::func_802908E8> points;
        Fake<fn::func_8028603C> value;
        Fake<fn::func_802A4774> clear_bits;
        Fake<fn::func_80290BD8> music;
        Follow h;
        h.rdram.plant_table<int16_t>(0x8033CA7C, {c.counter});
        // Two different values, so that the copy made at the end also shows that their order is
        // kept.
        h.rdram.plant_table<int16_t>(0x8033CAA0, {0x0111, 0x0222});
        h.rdram.plant_table<int16_t>(count, {40});
        h.args({x}).call(func_80296160, {{0x8033CA7C, 2}, {flags, 2}, {count, 2}, {0x8033C770, 4}});
        EXPECT_EQ(callees(), c.calls) << c.counter << " " << c.pending;
        EXPECT_EQ(h.s16(0x8033CA7C), c.counter_after);
        // Both bits are expected in each case, even with counter 2, so setting them does not
        // depend on the state.
        EXPECT_EQ(h.rdram.half(flags), 0x4001u);
        EXPECT_EQ(scheduler.calls()[0].a, (std::array<uint32_t, 4>{0x80296020, x, 0, 0}));
        // The fakes exist in every case but are called only in some, so the first call may be read
        // only when there is one. Whether it should exist was already settled by the comparison of
        // the call order.
        if (!set_bits.calls().empty()) {
            EXPECT_EQ(set_bits.calls()[0].a[0], 6u);
        }
        if (!step_b.calls().empty()) {
            EXPECT_EQ(a3(step_b.calls()[0]), (std::array<uint32_t, 3>{x, x + 4, x + 0x10}));
        }
        // Ending replaces the count with the largest s16 value; otherwise the planted 40 must
        // survive.
        EXPECT_EQ(h.s16(count), c.ends ? 0x7FFF : 40);
        EXPECT_EQ(h.rdram.half(0x8033C770), c.ends ? 0x0111u : 0u);
        EXPECT_EQ(h.rdram.half(0x8033C772), c.ends ? 0x0222u : 0u);
        if (c.ends) {
            EXPECT_EQ(value.calls()[0].a[1], 15u);
            EXPECT_EQ(clear_bits.calls()[0].a[0], 6u);
        }
    }
}

TEST(Group13_141, EndIntoAMode) {
    // The second byte of x decides the mode: 4 gives mode 4, and its neighbours 3 and 5 both give
    // 16, so the comparison is for equality and not a range.
    for (auto [before, mode] : {std::pair<uint8_t, uint8_t>{4, 4}, {3, 16}, {5, 16}}) {
        Fake<fn::func_8028603C> value;
        Fake<fn::func_80290098> angle;
        Follow h;
        // The first byte starts at 9, which is neither possible result, so the check on it proves
        // a write.
        h.rdram.write(x, {9, before});
        h.rdram.write(x + 0x30, {1});
        h.args({x}).call(func_802967C4, {{x, 1}, {x + 0x30, 1}, {flags, 2}});
        EXPECT_EQ(h.rdram.byte(x), mode);
        EXPECT_EQ(h.rdram.byte(x + 0x30), 0u);
        EXPECT_EQ(h.rdram.half(flags), 0x4001u);
        EXPECT_EQ(value.calls()[0].a[1], 60u);
        EXPECT_EQ(angle.calls()[0].a[0], x);
        // The angle function must be the last call, after the value has been set to 60.
        EXPECT_EQ(callees().back(), fn::func_80290098);
    }
    // The word at 0x8032DF3C selects the point. Places 7 and 28 share one, and 8 has its own.
    for (auto [place, point] : {std::pair{7u, v3(187.0f, 369.0f, -197.0f)}, {28u, v3(187.0f, 369.0f, -197.0f)},
                                {8u, v3(107.0f, 246.0f, 1307.0f)}}) {
        Vectors vectors;
        Follow h;
        h.rdram.write_words(0x8032DF3C, {place});
        h.call(func_80296A64, {{0x8033CB18, 12}});
        EXPECT_EQ(h.vec(0x8033CB18), point) << place;
    }
}

TEST(Group13_141, EndOfADialogSequence) {
    const uint32_t o = object_at(13);
    struct Case {
        uint32_t answer;
        int16_t kept;
        int16_t pending;
        int16_t kept_after;
        uint8_t result;
        size_t saves, returns;
    };
    // An answer of 0 keeps what is stored, so an earlier 3 still counts; any other answer is
    // stored at once, even while func_802D8C6C answers 4. The result byte is written and the
    // return made only when the stored answer is not 0 and the reply is -1. Only answer 1 also
    // saves.
    const Case cases[] = {{0, 0, -1, 0, 0, 0, 0}, {2, 0, -1, 2, 2, 0, 1}, {1, 0, -1, 1, 1, 1, 1}, {1, 0, 4, 1, 0, 0, 0},
                          {0, 3, -1, 3, 3, 0, 1}};
    for (const Case& c : cases) {
        Fake<fn::func_8029A2F8> scheduler;
        Orbits orbits;
        Fake<fn::func_802D8C6C> pending([&](uint8_t*, velkor_context* ctx) { returns(ctx, static_cast<uint32_t>(c.pending)); });
        Fake<fn::func_80290168> save;
        Fake<fn::func_80290104> back;
        Fake<fn::func_8028603C> value;
        Follow h;
        h.rdram.write_words(0x803314A0, {c.answer});
        h.rdram.plant_table<int16_t>(0x8033CB0C, {c.kept});
        // Holds the answer between steps, which lets a choice made while the dialog is still
        // pending take effect on a later call.
        h.rdram.write_words(0x8032DF24, {o});
        // The argument of the save is read through the pointer at 0x8032DF24, and the distinct
        // 0x55 shows it came from this field.
        h.rdram.write_words(o + 0x144, {0x55});
        h.args({x}).call(func_80296FA8, {{flags, 2}, {0x8033CB0C, 2}, {0x8032DF5C, 1}});
        EXPECT_EQ(h.rdram.half(flags), 0x4001u);
        // The whole schedule is handed over in every case, whatever the answer is.
        EXPECT_EQ(rows_of(scheduler.calls()),
                  (Rows{{0x80296BC8, x, 0, 0}, {0x80296DA8, x, 0, 30}, {0x80296EB4, x, 0, none}, {0x80296C4C, x, 30, none},
                        {0x80296D60, x, 10, 70}, {0x80296F38, x, 10, 10}}));
        // The faked scheduler runs none of its rows, so this measurement comes from the call under
        // test itself and not from a scheduled action.
        EXPECT_EQ(orbits.measure.calls()[0].a[0], p + 4);
        EXPECT_EQ(orbits.measure.calls()[0].a[1], x + 0x10);
        EXPECT_EQ(h.s16(0x8033CB0C), c.kept_after) << c.answer << " " << c.pending;
        EXPECT_EQ(h.rdram.byte(0x8032DF5C), c.result);
        ASSERT_EQ(save.calls().size(), c.saves);
        if (c.saves) {
            EXPECT_EQ(save.calls()[0].a[0], 0x55u);
        }
        // The count is asserted first because the return and the value of 30 go together, and both
        // are read by index below.
        ASSERT_EQ(back.calls().size(), c.returns);
        if (c.returns) {
            EXPECT_EQ(back.calls()[0].a[0], x);
            EXPECT_EQ(value.calls()[0].a[1], 30u);
        }
    }
}
