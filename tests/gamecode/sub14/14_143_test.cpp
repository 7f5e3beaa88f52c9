// Object record helpers.
#include "object_test_kit.h"

#include <cmath>
#include <tuple>

using namespace gvda;
using namespace gvda::testing::objects;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

constexpr Range globals{0x80361150, 0x20};
constexpr uint32_t header = 0x80200000;

uint32_t bits(float f) { return f32_to_bits(f); }
// Gives the two's complement word in which registers and memory are compared, so -1 becomes
// 0xFFFFFFFF.
uint32_t s32(int32_t v) { return static_cast<uint32_t>(v); }

} // namespace

// The function steps two paths from one shared frame counter and applies both results. Just the
// return value 1 from the first step ends the work early: 2 lets the second step run. The position
// is cut towards zero to get the frame, so 7.9 gives 7 and -3.7 gives -3, while 70000 wraps to
// 70000 - 65536 = 4464.
TEST(Group14_143, PathIsSteppedUntilOneStepEnds) {
    struct Case {
        const char* name;
        float position;
        int32_t want_frame;
        uint32_t first, second;
        uint32_t want_count;
        bool second_runs;
    };
    const Case cases[] = {
        {"neither ends", 7.9f, 7, 0, 0, 0, true},
        {"second ends", 7.9f, 7, 0, 1, 1, true},
        {"first ends", -3.7f, -3, 1, 1, 1, false},
        {"frame wraps to s16", 70000.5f, 4464, 2, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t seen_frame = 0;
        size_t n = 0;
        // Adds 5 to the frame behind a2, so the final position reveals how many steps ran and that
        // both worked on the same counter.
        Fake<fn::func_802882E4> step([&](uint8_t* rdram, velkor_context* ctx) {
            seen_frame = lw_s(rdram, gpr(ctx, reg::a2));
            sw(rdram, gpr(ctx, reg::a2), s32(seen_frame + 5));
            // The first call gets the first result and later calls the second.
            set_gpr(ctx, reg::v0, n++ == 0 ? c.first : c.second);
        });
        Fake<fn::func_8029B28C> apply_b;
        Fake<fn::func_8029B358> apply_a;
        Harness h;
        h.rdram.write_f32(O + 0xFC, c.position);
        h.args({O, 0x80250000, 0x80260000}).sets({reg::v0}).call(func_8029B3C8, {{O, 0x260}});
        EXPECT_EQ(h.v0(), c.want_count);
        ASSERT_EQ(step.calls().size(), c.second_runs ? 2u : 1u);
        const auto& first = step.calls()[0];
        EXPECT_EQ(first.a[1], 0x80250000u);
        EXPECT_EQ(first.a[3], O + 0xF8);
        // The frame is written back as a float after the steps: 7 + 2 x 5 = 17 when both run, and
        // -3 + 5 = 2 when the first one ends.
        const int32_t want_final = c.want_frame + 5 * static_cast<int32_t>(step.calls().size());
        EXPECT_EQ(h.rdram.f32(O + 0xFC), static_cast<float>(want_final));
        ASSERT_EQ(apply_b.calls().size(), 1u);
        ASSERT_EQ(apply_a.calls().size(), 1u);
        EXPECT_EQ(apply_a.calls()[0].a[0], O);
        // The buffer addresses are not fixed, so they are matched between calls: func_8029B358
        // must receive the one filled by the first step.
        EXPECT_EQ(apply_a.calls()[0].a[1], first.a[0]);
        EXPECT_EQ(apply_b.calls()[0].a[0], O);
        // The second result needs a buffer of its own. func_8029B28C is called with it even when
        // the second step did not run.
        EXPECT_NE(apply_b.calls()[0].a[1], first.a[0]);
        if (c.second_runs) {
            const auto& second = step.calls()[1];
            EXPECT_EQ(second.a[0], apply_b.calls()[0].a[1]);
            EXPECT_EQ(second.a[1], 0x80260000u);
            EXPECT_EQ(second.a[2], first.a[2]);
            EXPECT_EQ(second.a[3], O + 0xF8);
        }
        // func_8029B28C therefore comes before func_8029B358.
        EXPECT_EQ(call_log().back().callee, fn::func_8029B358);
    }
}

// The ring runs from the head through three records and back by the links at + 0x60. Bit 0 of the
// halfword at + 0x74 marks a record as active: a holds 1 and is kept, b holds 2 and is removed in
// spite of being nonzero.
TEST(Group14_143, ListWalkHandsInactiveRecordsToTheRemovalRoutines) {
    const uint32_t head = 0x80300000;
    const uint32_t a = O, b = parent, c = player;
    std::vector<uint32_t> current_at_call;
    // The current object is sampled during the call, because by the end of the walk it has moved
    // on to another record.
    Fake<fn::func_8029CE58> unload([&](uint8_t* rdram, velkor_context*) { current_at_call.push_back(lw(rdram, current_object)); });
    // Clearing the link forces the walk to fetch the next record before it releases this one.
    // Reading the link afterwards would give 0 after b, and c would be missed.
    Fake<fn::func_802C9B68> release([&](uint8_t* rdram, velkor_context* ctx) {
        // The released record leaves the list.
        sw(rdram, gpr(ctx, reg::a0) + 0x60, 0);
    });
    Harness h;
    h.rdram.write_words(head + 0x60, {a});
    h.rdram.write_words(a + 0x60, {b});
    h.rdram.write_words(b + 0x60, {c});
    h.rdram.write_words(c + 0x60, {head});
    h.rdram.write(a + 0x74, {0x00, 0x01});
    h.rdram.write(b + 0x74, {0x00, 0x02});
    h.rdram.write(c + 0x74, {0x00, 0x00});
    // With 0x4000 set at + 0x8C, c is released without being unloaded first.
    h.rdram.write_words(c + 0x8C, {0x4000});
    h.sets({reg::v0}).args({head}).call(func_8029CD98, {object_pool, globals});
    EXPECT_EQ(h.v0(), 0u);
    ASSERT_EQ(unload.calls().size(), 1u);
    EXPECT_EQ(unload.calls()[0].a[0], b);
    EXPECT_EQ(unload.calls()[0].a[1], 255u);
    EXPECT_EQ(current_at_call, std::vector<uint32_t>{b});
    ASSERT_EQ(release.calls().size(), 2u);
    EXPECT_EQ(release.calls()[0].a[0], b);
    EXPECT_EQ(release.calls()[1].a[0], c);
    // The walk leaves the last record it visited as the current object.
    EXPECT_EQ(h.rdram.word(current_object), c);
}

// The links lead from O to parent and back without meeting the head, so comparing with the head
// cannot end the walk.
TEST(Group14_143, ListWalkEndsOnARingThatMissesTheHead) {
    const uint32_t head = 0x80300000;
    Fake<fn::func_802C9B68> release;
    Fake<fn::func_8029CE58> unload;
    Harness h;
    h.rdram.write_words(head + 0x60, {O});
    h.rdram.write_words(O + 0x60, {parent});
    h.rdram.write_words(parent + 0x60, {O});
    h.args({head}).sets({reg::v0}).call(func_8029CD98, {object_pool, globals});
    // The walk gives up after 240 records, which is 120 rounds of this ring of two. The fake
    // release leaves the links alone, so the ring stays closed.
    EXPECT_EQ(release.calls().size(), 240u);
}

// The point at + 0x138 is multiplied as a row vector and the fourth row is added as the
// translation.
TEST(Group14_143, MatrixPlacesTheLocalPoint) {
    const uint32_t src = 0x80300000, dst = 0x80300100;
    Harness h;
    std::vector<float> m;
    for (int i = 0; i < 16; ++i) {
        // Sixteen different entries make a mix-up of rows and columns visible: with the matrix
        // transposed, x would be 1 + 4 + 9 + 4 = 18 and not 51.
        m.push_back(static_cast<float>(i + 1));
    }
    h.rdram.plant_table<float>(src, std::span<const float>(m));
    h.rdram.write_f32(O + 0x138, 1);
    h.rdram.write_f32(O + 0x13C, 2);
    h.rdram.write_f32(O + 0x140, 3);
    h.args({src, O}).call(func_8029DCD4, {{O + 0xA0, 12}});
    // x = m00*1 + m10*2 + m20*3 + m30 = 1 + 10 + 27 + 13
    EXPECT_EQ(h.rdram.f32(O + 0xA0), 51.0f);
    EXPECT_EQ(h.rdram.f32(O + 0xA4), 2.0f + 12.0f + 30.0f + 14.0f);
    EXPECT_EQ(h.rdram.f32(O + 0xA8), 3.0f + 14.0f + 33.0f + 15.0f);
}

// The object's vertices read the translation from the fourth row (func_80383614): the copy keeps
// the source's whole fourth row and column, over whatever the destination held.
TEST(Group14_143, ScaledMatrixKeepsTheSourceFourthRowAndColumn) {
    const uint32_t src = 0x80300000, dst = 0x80300100;
    Harness h;
    const std::vector<float> m = {1, 2,   3,    0.25f,  //
                                  4, 5,   6,    -0.5f,  //
                                  7, 8,   9,    0.75f,  //
                                  2000, 500, 1350, 1};
    h.rdram.plant_table<float>(src, std::span<const float>(m));
    // The destination is filled with a pattern, so an entry that the function leaves unwritten
    // shows up as a mismatch.
    const std::vector<uint32_t> sentinels(16, 0xA5A5A5A5);
    h.rdram.plant_table<uint32_t>(dst, std::span<const uint32_t>(sentinels));
    h.rdram.write_f32(O + 0x2C, 2);
    h.rdram.write_f32(O + 0x30, 0.5f);
    h.rdram.write_f32(O + 0x34, -1);
    h.args({O, dst, src}).call(func_8029DDA8, {{dst, 0x40}});
    // Each factor scales a row, not a column. They come from + 0x2C, + 0x30 and + 0x34 of the
    // object.
    const float row_scale[3] = {2, 0.5f, -1};
    for (uint32_t r = 0; r < 4; ++r) {
        for (uint32_t col = 0; col < 4; ++col) {
            // The scale reaches the upper 3 x 3 part alone. In row 1, the 6 becomes 3, but the
            // -0.5 in the last column stays.
            const float want = r < 3 && col < 3 ? m[4 * r + col] * row_scale[r] : m[4 * r + col];
            EXPECT_EQ(h.rdram.f32(dst + 16 * r + 4 * col), want) << "row " << r << " column " << col;
        }
    }
}

// The limit is compared before the step is added. 31.5 is still below 32 and ends at 32.5, 32
// stays, and 40 is brought down to 32.
TEST(Group14_143, ForwardSpeedRisesToTheLimit) {
    struct Case {
        float speed, want;
    };
    const Case cases[] = {{10, 11}, {31.5f, 32.5f}, {32, 32}, {40, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        Harness h;
        setup(h);
        h.rdram.write_f32(O + 0xB8, c.speed);
        h.float_args(32.0f, 1.0f).call(func_8029E398, {{O + 0xB8, 4}});
        EXPECT_EQ(h.rdram.f32(O + 0xB8), c.want);
    }
}

// Position and angles arrive as words of which the low halfword counts, read as signed.
TEST(Group14_143, SpawnWithPositionAndAnglesFromStackHalfwords) {
    Fake<fn::func_8029ED20> spawn([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, child); });
    Fake<fn::func_8029E914> place;
    Harness h;
    // The first three words are the position and the last three the angles. Filled upper halves,
    // as in 0x12348000, check that they are ignored.
    h.stack_args({0x00000064, 0x0000FFFE, 0x12348000, 0x00004000, 0xFFFF8001, 0x00000007});
    h.args({parent, 0x0001FFFF, 2, 0x13001234}).sets({reg::v0}).call(func_8029E9AC, {object_pool});
    EXPECT_EQ(h.v0(), child);
    ASSERT_EQ(spawn.calls().size(), 1u);
    // The second argument is narrowed as well: 0x0001FFFF keeps 0xFFFF, which is -1 as a signed
    // halfword.
    EXPECT_EQ(spawn.calls()[0].a, (std::array<uint32_t, 4>{parent, 0xFFFFFFFF, 2, 0x13001234}));
    ASSERT_EQ(place.calls().size(), 1u);
    // The position after narrowing is 100, -2 and -32768.
    EXPECT_EQ(place.calls()[0].a, (std::array<uint32_t, 4>{child, 100, 0xFFFFFFFE, 0xFFFF8000}));
    // The three angles are stored twice, in the words from + 0xC4 and again from + 0xD0, and both
    // copies have to agree.
    for (uint32_t set : {0xC4u, 0xD0u}) {
        EXPECT_EQ(h.rdram.word(child + set), 0x4000u);
        EXPECT_EQ(h.rdram.word(child + set + 4), 0xFFFF8001u);
        EXPECT_EQ(h.rdram.word(child + set + 8), 7u);
    }
    // The angle setter takes the s16 low halves of a1-a3.
    h.args({parent, 0x12343000, 0xABCD9002, 0x00010008}).call(func_8029E96C, {object_pool});
    for (uint32_t set : {0xC4u, 0xD0u}) {
        EXPECT_EQ(h.rdram.word(parent + set), 0x3000u);
        // 0xABCD9002 keeps 0x9002, whose sign bit fills the upper half when it is stored as a
        // word.
        EXPECT_EQ(h.rdram.word(parent + set + 4), 0xFFFF9002u);
        EXPECT_EQ(h.rdram.word(parent + set + 8), 8u);
    }
}

// Checks functions that write the scale, a flag bit or the fields at + 0x9C and + 0x74. Fields
// that must end at zero are given another value first.
TEST(Group14_143, ScaleAndFlagWriters) {
    Harness h;
    setup(h);
    h.args({parent, bits(1.5f), bits(-2), bits(0.25f)}).call(func_8029F3D0, {object_pool});
    EXPECT_EQ(h.rdram.f32(parent + 0x2C), 1.5f);
    EXPECT_EQ(h.rdram.f32(parent + 0x30), -2.0f);
    EXPECT_EQ(h.rdram.f32(parent + 0x34), 0.25f);
    // The destination is the first argument and the source the second.
    h.args({child, parent}).call(func_8029F3A8, {object_pool});
    // The bytes are compared rather than the floats, so the copy has to be exact.
    EXPECT_EQ(h.rdram.read(child + 0x2C, 12), h.rdram.read(parent + 0x2C, 12));

    // The halfword reads 0x8010. Bit 0 has to be added without losing the two bits already set.
    h.rdram.write(child + 0x02, {0x80, 0x10});
    h.rdram.write_words(child + 0x9C, {9});
    h.args({child}).call(func_8029F600, {object_pool});
    EXPECT_EQ(h.rdram.half(child + 0x02), 0x8011u);
    EXPECT_EQ(h.rdram.word(child + 0x9C), 0u);

    h.rdram.write_words(O + 0x9C, {9});
    // No arguments are passed here, and the change is expected in O.
    h.call(func_802A05D4, {object_pool});
    EXPECT_EQ(h.rdram.word(O + 0x9C), 0u);
    h.rdram.write_words(parent + 0x9C, {9});
    h.args({parent}).call(func_802A05F0, {object_pool});
    EXPECT_EQ(h.rdram.word(parent + 0x9C), 0u);
    // The halfword is 0x0101, so clearing bit 0 alone would leave 0x0100 and fail.
    h.rdram.write(player + 0x74, {0x01, 0x01});
    h.args({player}).call(func_802A0568, {object_pool});
    EXPECT_EQ(h.rdram.half(player + 0x74), 0u);
}

// Runs three functions on the same frame number: one tells whether the animation is near its end,
// one gives the progress as a 16.16 fraction, and one steps the frame back.
TEST(Group14_143, AnimationFrameTests) {
    struct Case {
        int16_t flags, frame;
        // Stepping back stops at -1: frame 0 becomes -1, and -1 stays.
        int16_t want_back;
        uint32_t want_end;
        // The fraction is that of the next frame. For frame 3 it is (4 << 16) / 10 = 26214. For
        // frame 9 the next frame equals the last frame, 10, and the result is 0. Frame 10 is past
        // that match and gives more than 1.0.
        int32_t want_fraction;
    };
    // last frame 10: the end is frame 8, or 9 too when flag bit 0 is set.
    const Case cases[] = {
        {0, 0, -1, 0, 0x10000 / 10},   {0, 3, 2, 0, (4 << 16) / 10}, {0, 8, 7, 1, (9 << 16) / 10},
        {0, 9, 8, 0, 0},               {1, 9, 8, 1, 0},               {1, 8, 7, 1, (9 << 16) / 10},
        {1, 10, 9, 0, (11 << 16) / 10}, {0, -1, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.flags << " " << c.frame);
        Harness h;
        setup(h);
        h.rdram.write_words(O + 0x3C, {header});
        put_s16(h, header, c.flags);
        put_s16(h, header + 8, 10);
        put_s16(h, O + 0x40, c.frame);
        h.sets({reg::v0}).call(func_8029FF04);
        EXPECT_EQ(h.v0(), c.want_end);
        h.sets({reg::v0}).call(func_802A1CC4);
        EXPECT_EQ(static_cast<int32_t>(h.v0()), c.want_fraction);
        // Has to come last, since it changes the frame that the two functions above read.
        h.call(func_8029FE6C, {{O + 0x40, 2}});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(O + 0x40)), c.want_back);
    }
}

// Animation 0 is a valid number and starts, while -1 means that there is none. The new action, 6,
// is stored in either case.
TEST(Group14_143, ActionStartHidesAndStartsTheAnimation) {
    for (int32_t animation : {3, 0, -1}) {
        SCOPED_TRACE(animation);
        // A callee may change the argument registers. Overwriting a1 in each fake makes sure that
        // the function does not depend on it after a call.
        auto clobber = [](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::a1, 0xDEAD); };
        Fake<fn::func_802A05B4> first(clobber);
        Fake<fn::func_8029F66C> hide(clobber);
        Fake<fn::func_8029F4B4> start(clobber);
        Harness h;
        setup(h);
        h.args({s32(animation), 6}).call(func_802A01D8, {object_pool});
        EXPECT_EQ(h.rdram.word(O + 0x14C), 6u);
        const auto& log = call_log();
        // The third entry is missing for -1, and the count is checked before log[2] is read.
        ASSERT_EQ(log.size(), animation >= 0 ? 3u : 2u);
        EXPECT_EQ(log[0].callee, fn::func_802A05B4);
        EXPECT_EQ(log[1].callee, fn::func_8029F66C);
        if (animation >= 0) {
            EXPECT_EQ(log[2].callee, fn::func_8029F4B4);
            EXPECT_EQ(log[2].a[0], s32(animation));
        }
    }
}

// The floor routine has two results, the height in f0 and the surface through the pointer in a3.
// The function stores the height in the object and returns the surface.
TEST(Group14_143, FloorUnderTheCurrentObject) {
    const uint32_t surface = 0x80310000;
    Fake<fn::func_80381900> floor([&](uint8_t* rdram, velkor_context* ctx) {
        sw(rdram, gpr(ctx, reg::a3), surface);
        set_f32(ctx, 0, -120.5f);
    });
    Harness h;
    setup(h);
    h.rdram.write_f32(O + 0xA0, 10);
    h.rdram.write_f32(O + 0xA4, 20);
    h.rdram.write_f32(O + 0xA8, 30);
    h.sets({reg::v0}).call(func_802A064C, {object_pool});
    EXPECT_EQ(h.v0(), surface);
    EXPECT_EQ(h.rdram.f32(O + 0xE8), -120.5f);
    ASSERT_EQ(floor.calls().size(), 1u);
    // By the MIPS calling convention the first two floats travel in f12 and f14. The third goes to
    // a2 as raw bits, so z is compared there.
    EXPECT_EQ(floor.calls()[0].f12, 10.0f);
    EXPECT_EQ(floor.calls()[0].f14, 20.0f);
    EXPECT_EQ(floor.calls()[0].a[2], bits(30));
}

// The record holds a converted address, while the caller passes an unconverted one. The function
// must convert before it compares.
TEST(Group14_143, BehaviourTestComparesTheConvertedAddress) {
    for (uint32_t script : {0x80400010u, 0x80400020u}) {
        Fake<fn::func_80277F50> convert([](uint8_t*, velkor_context* ctx) {
            // Any other input gives 0, so a wrong argument cannot produce a match by accident.
            set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) == 0x13000010 ? 0x80400010 : 0);
        });
        Harness h;
        setup(h);
        h.rdram.write_words(O + 0x20C, {script});
        h.args({0x13000010}).sets({reg::v0}).call(func_802A14FC);
        EXPECT_EQ(h.v0(), script == 0x80400010u ? 1u : 0u);
    }
}

// The object is 3 and 4 away from its home in x and z, which makes 5. The player is -12 and -5
// away, which makes 13.
TEST(Group14_143, HorizontalDistancesToHome) {
    Harness h;
    setup(h);
    h.rdram.write_f32(O + 0x164, 100);
    h.rdram.write_f32(O + 0x16C, -50);
    h.rdram.write_f32(O + 0xA0, 103);
    // A height this far off would change the result at once if it were part of the distance.
    h.rdram.write_f32(O + 0xA4, 999);
    h.rdram.write_f32(O + 0xA8, -46);
    h.rdram.write_f32(player + 0xA0, 88);
    h.rdram.write_f32(player + 0xA8, -55);
    h.sets_float({0}).call(func_802A1634);
    EXPECT_EQ(h.f0(), 5.0f);
    h.sets_float({0}).call(func_802A15AC);
    EXPECT_EQ(h.f0(), 13.0f);
}

// Each call spawns at most one child and lowers the counter at + 0x198. Counts of 0 and -1 stay as
// they are, so the counter does not run below zero.
TEST(Group14_143, OneChildSpawnedPerCallWhileSomeAreLeft) {
    for (int32_t left : {2, 1, 0, -1}) {
        SCOPED_TRACE(left);
        Fake<fn::func_8029EDCC> spawn([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, child); });
        Fake<fn::func_8029F120> aim;
        Harness h;
        setup(h);
        h.rdram.write_words(O + 0x198, {s32(left)});
        h.call(func_802A1BDC, {object_pool});
        const bool spawns = left > 0;
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0x198)), spawns ? left - 1 : left);
        ASSERT_EQ(spawn.calls().size(), spawns ? 1u : 0u);
        // Both counts are asserted before the first calls are read below.
        ASSERT_EQ(aim.calls().size(), spawns ? 1u : 0u);
        if (spawns) {
            EXPECT_EQ(spawn.calls()[0].a[0], O);
            EXPECT_EQ(spawn.calls()[0].a[1], 116u);
            EXPECT_EQ(spawn.calls()[0].a[2], 0x130009A4u);
            EXPECT_EQ(h.rdram.f32(child + 0xB0), 30.0f);
            EXPECT_EQ(aim.calls()[0].a[0], child);
            // The child is aimed at the player, not at the object that spawned it.
            EXPECT_EQ(aim.calls()[0].a[1], player);
        }
    }
}

// With a range of 8, a random 0.25 gives 2 - 4 = -2, and 0 gives the lower end, -4. The jitter
// functions add such a value to each coordinate they change.
TEST(Group14_143, RandomValuesAndJitter) {
    // r x range - range / 2: centred on 0, as every caller relies on
    for (const auto& [random, range, spread] : {std::tuple{0.25f, 8.0f, -2.0f}, std::tuple{0.0f, 8.0f, -4.0f},
                                                std::tuple{0.75f, 8.0f, 2.0f}, std::tuple{0.5f, 3.0f, 0.0f}}) {
        Randoms r({random});
        Harness h;
        h.float_args(range).sets_float({0}).call(func_802A2F14);
        EXPECT_EQ(h.f0(), spread) << random;
    }
    {
        // With a range of 4, the three values become offsets of -2, -1 and 1, taken in the order
        // x, y, z.
        Randoms r({0.0f, 0.25f, 0.75f});
        Harness h;
        h.rdram.write_f32(O + 0xA0, 10);
        h.rdram.write_f32(O + 0xA4, 20);
        h.rdram.write_f32(O + 0xA8, 30);
        h.args({O, bits(4.0f)}).call(func_802A2FC0, {object_pool});
        EXPECT_EQ(h.rdram.f32(O + 0xA0), 8.0f);
        EXPECT_EQ(h.rdram.f32(O + 0xA4), 19.0f);
        EXPECT_EQ(h.rdram.f32(O + 0xA8), 31.0f);
    }
    {
        // This variant moves x by 1 and z by -2 and leaves the height alone.
        Randoms r({0.75f, 0.0f});
        Harness h;
        h.rdram.write_f32(O + 0xA0, 10);
        h.rdram.write_f32(O + 0xA4, 20);
        h.rdram.write_f32(O + 0xA8, 30);
        h.args({O, bits(4.0f)}).call(func_802A308C, {object_pool});
        EXPECT_EQ(h.rdram.f32(O + 0xA0), 11.0f);
        EXPECT_EQ(h.rdram.f32(O + 0xA4), 20.0f);
        EXPECT_EQ(h.rdram.f32(O + 0xA8), 28.0f);
        // Two values were drawn, so no random number is spent on the untouched height. An extra
        // draw would shift the sequence for whatever draws next.
        EXPECT_EQ(r.next, 2u);
    }
}

// The first function forwards to the shake, the second passes its argument to the sound, and the
// third calls the shake again along with func_802A3E80.
TEST(Group14_143, ShakeAndSoundForwarders) {
    Fake<fn::func_802AAE8C> shake;
    Fake<fn::func_802CA144> sound;
    Fake<fn::func_802A3E80> other;
    Harness h;
    h.call(func_802A37AC);
    h.args({0x30440081}).call(func_802A37DC);
    // Checked before the third call, while the log still holds just the first two entries.
    ASSERT_EQ(call_log().size(), 2u);
    EXPECT_EQ(call_log()[0].callee, fn::func_802AAE8C);
    EXPECT_EQ(call_log()[1].callee, fn::func_802CA144);
    h.call(func_802A3EF8);
    const std::array<uint32_t, 3> want{0, 0, bits(46.0f)};
    // One shake comes from the first function and one from the third, and both must carry the same
    // three arguments.
    ASSERT_EQ(shake.calls().size(), 2u);
    for (const auto& c : shake.calls()) {
        EXPECT_EQ((std::array<uint32_t, 3>{c.a[0], c.a[1], c.a[2]}), want);
    }
    ASSERT_EQ(sound.calls().size(), 1u);
    EXPECT_EQ(sound.calls()[0].a[0], 0x30440081u);
    ASSERT_EQ(other.calls().size(), 1u);
    EXPECT_EQ(other.calls()[0].a[0], 0u);
    EXPECT_EQ(other.calls()[0].a[1], 0u);
}

// The push is the offset from object to player times (radius - distance) / radius. For the offset
// (3, 4), distance 5 and radius 10 the factor is 0.5, so (100, -20) moves to (101.5, -18). For
// (-6, 8) and radius 40 the factor is 0.75, which gives (95.5, -14).
TEST(Group14_143, PlayerIsPushedOutOfTheRadius) {
    struct Case {
        float ox, oz, px, pz, radius;
        float square, x, z;
    };
    // The player's position starts at (100, -20); a distance of the radius or more leaves it.
    const Case cases[] = {
        {0, 0, 3, 4, 10, 25, 101.5f, -18},
        {10, -10, 4, -2, 40, 100, 95.5f, -14},
        {0, 0, 3, 4, 5, 25, 100, -20},
        {0, 0, 3, 4, 4, 25, 100, -20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        std::vector<float> squares;
        // Stands in for the square root and notes its argument, so the squared distance is checked
        // apart from the push.
        Fake<fn::func_80323A50> root([&](uint8_t*, velkor_context* ctx) {
            squares.push_back(get_f32(ctx, 12));
            set_f32(ctx, 0, std::sqrt(get_f32(ctx, 12)));
        });
        Harness h;
        setup(h);
        h.rdram.write_f32(O + 0xA0, c.ox);
        h.rdram.write_f32(O + 0xA8, c.oz);
        h.rdram.write_f32(player + 0xA0, c.px);
        h.rdram.write_f32(player + 0xA8, c.pz);
        h.rdram.write_f32(0x8033B1AC, 100);
        h.rdram.write_f32(0x8033B1B4, -20);
        h.float_args(c.radius).call(func_802A3818, {object_pool, Range{0x8033B1AC, 12}});
        // One entry means that the root is taken exactly once, also when the player is far enough
        // away to stay put.
        EXPECT_EQ(squares, std::vector<float>{c.square});
        EXPECT_EQ(h.rdram.f32(0x8033B1AC), c.x);
        EXPECT_EQ(h.rdram.f32(0x8033B1B4), c.z);
        // The push goes to the position at 0x8033B1AC. The object's own copy of the player
        // position must stay the same during the call.
        EXPECT_EQ(h.rdram.f32(player + 0xA0), c.px);
    }
}

// Bytes are read as signed values and 0xFF ends the sequence. After the start call returns 3, the
// next calls give 0x80 as 0xFFFFFF80, then 7, and then meet the end and return to 3.
TEST(Group14_143, ByteSequencesStartOverAtTheEnd) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t first;
        std::vector<uint32_t> next;
    };
    const Case cases[] = {
        {"one byte", {5, 0xFF}, 5, {5, 5, 5}},
        {"signed bytes", {3, 0x80, 7, 0xFF}, 3, {0xFFFFFF80, 7, 3, 0xFFFFFF80}},
    };
    const uint32_t seq = 0x80320000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        setup(h);
        h.rdram.write(seq, std::span<const uint8_t>(c.bytes));
        h.args({seq}).sets({reg::v0}).call(func_802A3A4C, {object_pool});
        EXPECT_EQ(h.v0(), c.first);
        // The object keeps the start address and a separate index, which is what allows the
        // sequence to begin again at the end.
        EXPECT_EQ(h.rdram.word(O + 0x1AC), seq);
        EXPECT_EQ(h.rdram.word(O + 0x1B0), 0u);
        for (uint32_t want : c.next) {
            h.sets({reg::v0}).call(func_802A3A88, {object_pool});
            // With the sequence of one byte, each call meets the end at once and has to return the
            // first byte, not the 0xFF.
            EXPECT_EQ(h.v0(), want);
        }
    }
}

// Entries are two bytes wide and signed. Index 2 reads the halfword at 0x80330008, and -3 has to
// fill the whole register.
TEST(Group14_143, SignedHalfwordTable) {
    Harness h;
    h.rdram.plant_table<int16_t>(0x80330004, {11, 22, -3});
    h.args({2}).sets({reg::v0}).call(func_802A3F24);
    EXPECT_EQ(h.v0(), 0xFFFFFFFDu);
    h.args({1}).sets({reg::v0}).call(func_802A3F24);
    EXPECT_EQ(h.v0(), 22u);
}

// Follows a spawn from the behaviour address through creation to the model, then checks what the
// child takes over from its parent.
TEST(Group14_143, ChildSpawnTakesTheModelEntryAndTheParentsAreaBytes) {
    const uint32_t table = 0x80300000;
    // Adding a fixed amount makes the converted address easy to recognise: 0x13000500 turns into
    // 0x80000500, which the create call must receive.
    Fake<fn::func_80277F50> convert([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) + 0x6D000000); });
    Fake<fn::func_802C9F04> create([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, child); });
    Fake<fn::func_8037C448> model;
    Harness h;
    h.rdram.write_words(0x8032DDC4, {table});
    // The table holds one word per model, so model 3 is at offset 12.
    h.rdram.write_words(table + 4 * 3, {0x0E001234});
    h.rdram.write(parent + 0x18, {0x05, 0x07});
    h.args({parent, 0x55, 3, 0x13000500}).sets({reg::v0}).call(func_8029ED20, {object_pool});
    EXPECT_EQ(h.v0(), child);
    ASSERT_EQ(create.calls().size(), 1u);
    EXPECT_EQ(create.calls()[0].a[0], 0x80000500u);
    EXPECT_EQ(h.rdram.word(child + 0x68), parent);
    // Both bytes are planted with different values, so a swap or a doubled copy would fail.
    EXPECT_EQ(h.rdram.byte(child + 0x18), 5u);
    EXPECT_EQ(h.rdram.byte(child + 0x19), 7u);
    ASSERT_EQ(model.calls().size(), 1u);
    EXPECT_EQ(model.calls()[0].a, (std::array<uint32_t, 4>{child, 0x0E001234, 0x80385FD0, 0x80385FDC}));
}

// Counts the records in one list whose script address equals the converted behaviour address. O
// and player match, parent is 4 off and is skipped, so the answer is 2.
TEST(Group14_143, CountsTheRecordsRunningABehaviour) {
    const uint32_t lists = 0x80300000;
    // Each list head takes 104 bytes, and the fake below names list 2.
    const uint32_t head = lists + 2 * 104;
    Fake<fn::func_80277F50> convert([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x80400000); });
    Fake<fn::func_8029F914> list([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 2); });
    Harness h;
    h.rdram.write_words(0x803610E8, {lists});
    h.rdram.write_words(head + 0x60, {O});
    h.rdram.write_words(O + 0x60, {parent});
    h.rdram.write_words(parent + 0x60, {player});
    h.rdram.write_words(player + 0x60, {head});
    h.rdram.write_words(O + 0x20C, {0x80400000});
    h.rdram.write_words(parent + 0x20C, {0x80400004});
    h.rdram.write_words(player + 0x20C, {0x80400000});
    h.args({0x13000000}).sets({reg::v0}).call(func_8029FBDC);
    EXPECT_EQ(h.v0(), 2u);
    ASSERT_EQ(list.calls().size(), 1u);
    // The list is looked up with the converted address, not with the one the caller passed.
    EXPECT_EQ(list.calls()[0].a[0], 0x80400000u);
    // an empty list
    h.rdram.write_words(head + 0x60, {head});
    // The head now links to itself, so the walk has to end before it looks at any record.
    h.args({0x13000000}).sets({reg::v0}).call(func_8029FBDC);
    EXPECT_EQ(h.v0(), 0u);
}

// The caller's fourth argument cannot stay in a3, where the behaviour address goes. It moves to
// the second stack word, behind the model number 118.
TEST(Group14_143, SpawnRowOfModel118) {
    Fake<fn::func_802A1A18> spawn;
    Harness h;
    h.args({O, 4, bits(30.0f), 0xFFFF8000}).call(func_802A1B34);
    ASSERT_EQ(spawn.calls().size(), 1u);
    EXPECT_EQ(spawn.calls()[0].a, (std::array<uint32_t, 4>{O, 4, bits(30.0f), 0x13003104}));
    EXPECT_EQ(spawn.calls()[0].stack[0], 118u);
    EXPECT_EQ(spawn.calls()[0].stack[1], 0xFFFF8000u);
}

// Action 0 runs once and hands over to action 1, which turns towards the stored point, makes a
// request on its first frame and waits for the frame counter at 0x8033CA5C to reach 0.
TEST(Group14_143, TheActionPairSetsItsPointThenTurnsTowardIt) {
    // action 0: the scale and the point from the constants, then action 1
    {
        // One random value is drawn per call whatever the action, and one is supplied for it.
        Randoms r({0.5f});
        Fake<fn::func_8029F430> scale;
        Fake<fn::func_802A31E0> last;
        Harness h;
        setup(h);
        action(h, O, 0, 7);
        h.rdram.write_f32(0x8033776C, 0.75f);
        for (uint32_t i = 0; i < 3; ++i) {
            h.rdram.write_f32(0x80337770 + 4 * i, 10.0f * (i + 1));
        }
        h.call(func_8029BDE4, {object_pool});
        ASSERT_EQ(call_log().size(), 3u);
        EXPECT_EQ(call_log()[0].callee, fn::func_80383CB4); // the random value comes first
        EXPECT_EQ(call_log()[1].f12, 0.75f);
        EXPECT_EQ(call_log()[2].callee, fn::func_802A31E0);
        // The point is stored back to front: x at + 0x110, y at + 0x10C and z at + 0x108.
        EXPECT_EQ(h.rdram.f32(O + 0x110), 10.0f);
        EXPECT_EQ(h.rdram.f32(O + 0x10C), 20.0f);
        EXPECT_EQ(h.rdram.f32(O + 0x108), 30.0f);
        EXPECT_EQ(h.rdram.word(O + 0x14C), 1u);
    }
    // action 1
    struct Case {
        const char* name;
        // The turn is limited to timers below 100, so 99 and 100 test both sides of that edge.
        int32_t timer;
        // A nonzero value at + 0x104 blocks the request on the first frame but not the turn.
        float guard;
        // At 0 the object is removed, and the turn still takes place in that same call.
        int16_t sequence_frame;
        bool turns, requests, removed;
    };
    const Case cases[] = {
        {"first frame", 0, 0.0f, 5, true, true, false},
        {"first frame with the guard set", 0, 1.0f, 5, true, false, false},
        {"frame 99 still turns", 99, 0.0f, 5, true, false, false},
        {"frame 100 no longer", 100, 0.0f, 5, false, false, false},
        {"the sequence frame at 0 takes it out", 40, 0.0f, 0, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Randoms r({0.5f});
        std::array<float, 3> point{};
        // The point is read while the call is running, because it is passed by address and that
        // memory need not keep its content once the function has returned.
        Fake<fn::func_8029AEF8> turn([&](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t p = gpr(ctx, reg::a1);
            point = {lwc1(rdram, p), lwc1(rdram, p + 4), lwc1(rdram, p + 8)};
        });
        Fake<fn::func_802CA1E0> request;
        Fake<fn::func_802A0568> remove;
        Fake<fn::func_802A31E0> last;
        Harness h;
        setup(h);
        action(h, O, 1, c.timer);
        h.rdram.write_f32(O + 0x104, c.guard);
        h.rdram.write_f32(O + 0x110, 1.0f);
        h.rdram.write_f32(O + 0x10C, 2.0f);
        h.rdram.write_f32(O + 0x108, 3.0f);
        put_s16(h, 0x8033CA5C, c.sequence_frame);
        h.call(func_8029BDE4, {object_pool});
        ASSERT_EQ(turn.calls().size(), c.turns ? 1u : 0u);
        if (c.turns) {
            const auto& t = turn.calls()[0];
            EXPECT_EQ(t.a[0], O);
            EXPECT_EQ(t.a[2], 0u);
            EXPECT_EQ(t.a[3], 0u);
            EXPECT_EQ(t.stack[0], 8u); // the pitch and yaw steps of its sibling's turn
            EXPECT_EQ(t.stack[1], 8u);
            // The callee expects x, y, z in ascending order, so the function must reverse the
            // stored fields. Passing the address of + 0x108 directly would give 3, 2, 1.
            EXPECT_EQ(point, (std::array<float, 3>{1.0f, 2.0f, 3.0f}));
        }
        ASSERT_EQ(request.calls().size(), c.requests ? 1u : 0u);
        if (c.requests) {
            EXPECT_EQ(request.calls()[0].a[0], 0x30690081u);
        }
        ASSERT_EQ(remove.calls().size(), c.removed ? 1u : 0u);
        if (c.removed) {
            EXPECT_EQ(remove.calls()[0].a[0], O);
        }
        // func_802A31E0 runs in each case, also in the call that removes the object.
        EXPECT_EQ(last.calls().size(), 1u);
        EXPECT_EQ(h.rdram.word(O + 0x14C), 1u);
        // Shows that action 1 draws its random value too, even though nothing here depends on it.
        EXPECT_EQ(r.next, 1u);
    }
}
