// Scrolling text lines.
#include "object_lists.h"

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t line = 0x80361290;

// A line record is six signed halfwords: done at +0, x at +2, y at +4, the range at +6 and +8, and
// the step at +10.
void plant_line(Harness& h, uint32_t at, int16_t done, int16_t x, int16_t y, int16_t low, int16_t high, int16_t step) {
    h.rdram.plant_table<int16_t>(at, {done, x, y, low, high, step});
}

} // namespace

// The range is tested on y before the move, and both ends belong to it. At y = 40 the line still
// prints at 40 and then moves to 25; the following call finds it out of range, sets done and
// leaves y alone. Once done is set, neither print routine runs.
TEST(Group13_162, LineMovesUntilItLeavesItsRange) {
    struct Case {
        int16_t done, y;
        int16_t done_after, y_after;
        bool prints, out_of_range;
    };
    // Range 40 .. 185, step -15.
    const Case cases[] = {{0, 185, 0, 170, true, false}, {0, 40, 0, 25, true, false}, {0, 186, 1, 186, false, true},
                          {0, 39, 1, 39, false, true},   {1, 100, 1, 100, false, false}};
    for (const Case& c : cases) {
        Fake<fn::func_802D62D8> print;
        Fake<fn::func_802D6554> plain;
        Harness h;
        plant_line(h, line, c.done, 20, c.y, 40, 185, -15);
        h.args({line, 0x80337F28, 0x1234}).call(func_802CA460, {{line, 6}});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(line)), c.done_after) << c.y;
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(line + 4)), c.y_after);
        ASSERT_EQ(print.calls().size(), c.prints ? 1u : 0u);
        if (c.prints) {
            // The print gets the y from before the step: 185 is printed although the record
            // already holds 170.
            EXPECT_EQ(print.calls()[0].a, (std::array<uint32_t, 4>{20, static_cast<uint32_t>(c.y), 0x80337F28, 0x1234}));
        }
        ASSERT_EQ(plain.calls().size(), c.out_of_range ? 1u : 0u);
        if (c.out_of_range) {
            // Leaving the range makes one call to the other print routine, with its own text
            // address in place of the caller's.
            EXPECT_EQ(a3(plain.calls()[0]), (std::array<uint32_t, 3>{20, static_cast<uint32_t>(c.y), 0x80337EA8}));
        }
    }
}

TEST(Group13_162, ShiftAndOddFrames) {
    Harness h;
    plant_line(h, line, 0, 20, 100, 40, 185, -15);
    // The two arguments are not alike: the first is added to x directly, the second counts steps.
    // Here x = 20 - 5 = 15 and y = 100 + 3 * -15 = 55.
    h.args({static_cast<uint32_t>(-5), 3}).call(func_802CA51C, {{line + 2, 4}});
    EXPECT_EQ(h.rdram.half(line + 2), 15u);
    EXPECT_EQ(h.rdram.half(line + 4), 55u);
    for (uint32_t frame : {5u, 6u, 7u, 8u}) { // only bit 0 counts
        Fake<fn::func_802CA460> move;
        Harness f;
        f.rdram.write_words(0x8033D260, {frame});
        f.args({0x80337F28, 9}).call(func_802CA680);
        // frame & 1 serves as the expected count, so 5 and 7 give one call and 6 and 8 give none.
        ASSERT_EQ(move.calls().size(), frame & 1);
        if (frame & 1) {
            EXPECT_EQ(a3(move.calls()[0]), (std::array<uint32_t, 3>{line, 0x80337F28, 9}));
        }
    }
    {
        Fake<fn::func_802CA680> lines;
        Fake<fn::func_802CA990> other;
        Harness f;
        // The halfword is signed and must reach the callee as a full 32-bit -4. It goes with the
        // second of the three texts; the other two get 0.
        f.rdram.plant_table<int16_t>(0x80361258, {-4});
        // Both routines run against the same fakes, so the three line calls below are their
        // combined sequence.
        f.call(func_802CA94C);
        f.call(func_802CAAA8);
        ASSERT_EQ(lines.calls().size(), 3u);
        EXPECT_EQ(lines.calls()[0].a[0], 0x80337F28u);
        EXPECT_EQ(lines.calls()[0].a[1], 0u);
        EXPECT_EQ(lines.calls()[1].a[0], 0x80337F34u);
        EXPECT_EQ(lines.calls()[1].a[1], static_cast<uint32_t>(-4));
        EXPECT_EQ(lines.calls()[2].a[0], 0x80337F50u);
        EXPECT_EQ(lines.calls()[2].a[1], 0u);
        ASSERT_EQ(other.calls().size(), 1u);
        EXPECT_EQ(other.calls()[0].a[0], 0x80330E64u);
    }
}

TEST(Group13_162, Reset) {
    Fake<fn::func_802CA418> set;
    Fake<fn::func_802CAAE4> after;
    Harness h;
    // Nonzero values are planted so that clearing is visible. The word at 0x8033D268 is the
    // exception: it keeps its 2, and the ranges given to call leave it out.
    h.rdram.write_words(0x8033D264, {1, 2, 3, 4});
    h.rdram.write(0x80330E9C, {5});
    h.rdram.plant_table<int16_t>(0x80361252, {6, 7});
    h.call(func_802CAC20, {{0x8033D264, 4}, {0x8033D26C, 8}, {0x80330E9C, 1}, {0x80361252, 4}});
    EXPECT_EQ(h.rdram.word(0x8033D264), 0u);
    EXPECT_EQ(h.rdram.word(0x8033D268), 2u);
    EXPECT_EQ(h.rdram.word(0x8033D26C), 0u);
    EXPECT_EQ(h.rdram.word(0x8033D270), 0u);
    EXPECT_EQ(h.rdram.byte(0x80330E9C), 0u);
    EXPECT_EQ(h.rdram.word(0x80361252 - 2), 0u);
    ASSERT_EQ(set.calls().size(), 2u);
    EXPECT_EQ(set.calls()[0].a, (std::array<uint32_t, 4>{0x80361290, 20, 185, 40}));
    // The first four words travel in a0 to a3 and the rest on the stack, so the fifth and sixth
    // arguments are read there. The negative step arrives sign-extended to a word.
    EXPECT_EQ(set.calls()[0].stack_words<2>(), (std::array<uint32_t, 2>{200, static_cast<uint32_t>(-15)}));
    EXPECT_EQ(set.calls()[1].a, (std::array<uint32_t, 4>{0x803612A0, 180, 30, 0}));
    EXPECT_EQ(set.calls()[1].stack_words<2>(), (std::array<uint32_t, 2>{150, 15}));
    EXPECT_EQ(callees().back(), fn::func_802CAAE4);
}

// A nonzero word at 0x80361158 lets the routine numbered by the byte at 0x80330E94 run first;
// number 2 makes no call of its own. func_802CA618 then runs in every case, even with the
// reference at 0, and func_802CA568 follows once for each nonzero value, v1 before v2.
TEST(Group13_162, PerFrame) {
    struct Case {
        uint32_t reference;
        int8_t routine;
        uint32_t v1, v2;
        std::vector<fn::Id> calls;
    };
    using S = std::vector<fn::Id>;
    const Case cases[] = {
        {1, 1, 0, 0, S{fn::func_802CA918, fn::func_802CA618}},
        {1, 4, 5, 0, S{fn::func_802CAA6C, fn::func_802CA618, fn::func_802CA568}},
        {1, 5, 0, 6, S{fn::func_802CAAA8, fn::func_802CA618, fn::func_802CA568}},
        {1, 2, 5, 6, S{fn::func_802CA618, fn::func_802CA568, fn::func_802CA568}},
        {0, 1, 0, 0, S{fn::func_802CA618}},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802CA918> r1;
        Fake<fn::func_802CAA6C> r4;
        Fake<fn::func_802CAAA8> r5;
        Fake<fn::func_802CA618> value;
        Fake<fn::func_802CA568> more;
        Harness h;
        h.rdram.write_words(0x80361158, {c.reference});
        h.rdram.write(0x80330E94, {static_cast<uint8_t>(c.routine)});
        h.rdram.write_words(0x8033D264, {c.v1, 0, c.v2, 0x99});
        h.call(func_802CB0C0);
        EXPECT_EQ(callees(), c.calls) << int(c.routine);
        EXPECT_EQ(value.calls()[0].a[0], 0x80337F5Cu);
        EXPECT_EQ(value.calls()[0].a[1], 0x99u);
        // k tracks which func_802CA568 call to look at, since v2's call is the first one when v1
        // is 0 and the second one otherwise.
        size_t k = 0;
        if (c.v1) {
            EXPECT_EQ(more.calls()[k].a[0], 0x80337F64u);
            EXPECT_EQ(more.calls()[k++].a[1], c.v1);
        }
        if (c.v2) {
            EXPECT_EQ(more.calls()[k].a[0], 0x80337F70u);
            EXPECT_EQ(more.calls()[k].a[1], c.v2);
        }
    }
}
