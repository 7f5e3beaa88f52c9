// Meter level and point-to-point angles.
#include "object_lists.h"

#include <cmath>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Level and maximum are neighbouring signed halfwords, so planting two values at level sets both
// of them.
constexpr uint32_t level = 0x80361414, maximum = 0x80361416, buffer = 0x80361400;

} // namespace

// Mode 1 starts at 5 of 140, mode 2 at 30 of 30 and mode 3 at 140 of 140, while mode 4 keeps what
// is there. The block is then sized at 56 bytes for each unit of the maximum, so mode 2 asks for
// 30 x 56 = 1680 bytes.
TEST(Group13_159, MeterSetUp) {
    struct Case {
        int32_t mode;
        uint32_t block;
        int16_t level_after, maximum_after;
        uint32_t v0;
        uint32_t size;
    };
    // Before: level 9, maximum 20.
    const Case cases[] = {{1, 0x80330000, 5, 140, 1, 140 * 56}, {2, 0x80330000, 30, 30, 1, 30 * 56},
                          {3, 0x80330000, 140, 140, 1, 140 * 56}, {4, 0x80330000, 9, 20, 1, 20 * 56},
                          {1, 0, 5, 140, 0, 140 * 56},          {0, 0x80330000, 9, 20, 0, 0}};
    for (const Case& c : cases) {
        Fake<fn::func_80278C58> alloc([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.block); });
        Fake<fn::func_80324570> clear;
        Harness h;
        h.rdram.write_words(0x8033B494, {0x80340000});
        h.rdram.plant_table<int16_t>(level, {9, 20});
        // Values no case would store, here and in the mode byte below, so that an untouched field
        // can be told from one that was written.
        h.rdram.write_words(buffer, {0x77});
        h.rdram.write(0x80331750, {0xEE});
        h.args({static_cast<uint32_t>(c.mode)}).sets({reg::v0}).call(func_802DDDF0, {{level, 4}, {buffer, 4}, {0x80331750, 1}});
        EXPECT_EQ(h.v0(), c.v0) << c.mode;
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(level)), c.level_after);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(maximum)), c.maximum_after);
        // Mode 0 returns 0 before asking for memory, and the old buffer pointer stays in place.
        if (c.mode == 0) {
            EXPECT_TRUE(alloc.calls().empty());
            EXPECT_EQ(h.rdram.word(buffer), 0x77u);
            continue;
        }
        ASSERT_EQ(alloc.calls().size(), 1u);
        EXPECT_EQ(alloc.calls()[0].a[0], 0x80340000u);
        EXPECT_EQ(alloc.calls()[0].a[1], c.size);
        // The result is stored even when it is 0, so after a failed allocation the buffer pointer
        // is null. Level and maximum have already been set by then.
        EXPECT_EQ(h.rdram.word(buffer), c.block);
        // Clearing happens only with a real block; a null one must not reach the clear routine.
        ASSERT_EQ(clear.calls().size(), c.block ? 1u : 0u);
        if (c.block) {
            EXPECT_EQ(clear.calls()[0].a[0], c.block);
            EXPECT_EQ(clear.calls()[0].a[1], c.size);
        }
        // The mode byte is written only on success, so after a failed allocation it still shows
        // the former mode.
        EXPECT_EQ(h.rdram.byte(0x80331750), c.block ? static_cast<uint8_t>(c.mode) : 0xEEu);
    }
    // A maximum of -2 kept by another mode: both sizes are -2 x 56 as words.
    Fake<fn::func_80278C58> alloc([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80330000); });
    Fake<fn::func_80324570> clear;
    Harness h;
    h.rdram.write_words(0x8033B494, {0x80340000});
    // Read as signed, -2 gives -112, or 0xFFFFFF90 as a word. Read as unsigned it would be 65534 x
    // 56 = 3669904, and the checks on both sizes would fail.
    h.rdram.plant_table<int16_t>(level, {9, -2});
    h.args({4}).sets({reg::v0}).call(func_802DDDF0, {{buffer, 4}, {0x80331750, 1}});
    EXPECT_EQ(h.v0(), 1u);
    ASSERT_EQ(alloc.calls().size(), 1u);
    EXPECT_EQ(alloc.calls()[0].a[1], static_cast<uint32_t>(-2 * 56));
    ASSERT_EQ(clear.calls().size(), 1u);
    EXPECT_EQ(clear.calls()[0].a[1], static_cast<uint32_t>(-2 * 56));
}

// In mode 1 the level gains 5 on frames 0x40 and 0x80 but not on 0x41, and only while it is below
// the maximum. The limit is tested before the step and not after it, so 138 of 140 becomes 143,
// and from there it stays put.
TEST(Group13_159, MeterLevelSteps) {
    struct Case {
        int32_t mode;
        int16_t level, max;
        uint32_t frame;
        int16_t after;
    };
    const Case cases[] = {{1, 138, 140, 0x40, 143}, {1, 143, 140, 0x40, 143}, {1, 100, 140, 0x41, 100},
                          {1, 139, 140, 0x80, 144}, {3, 100, 140, 0x40, 100},
                          // Level and maximum compare signed.
                          {1, -10, 140, 0x40, -5}, {1, 10, -1, 0x40, 10},
                          {1, 140, 140, 0x40, 140}}; // at the maximum: no step
    for (const Case& c : cases) {
        Harness h;
        h.rdram.plant_table<int16_t>(level, {c.level, c.max});
        h.rdram.write_words(0x8032D5D4, {c.frame});
        h.args({static_cast<uint32_t>(c.mode), 0}).call(func_802DDF38, {{level, 2}});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(level)), c.after) << c.level;
    }
    struct Height {
        float floor;
        int16_t y;
        int16_t after;
        int16_t z = 11;
    };
    // (floor - 400 - y) x 0.25, truncated, times 5; clamped to [0, 90].
    const Height heights[] = {{1000.0f, 500, 90}, {1000.0f, 560, 50}, {1000.0f, 605, 0}, {1000.0f, 900, 0},
                              {1000.0f, 566, 40}, {1000.0f, 598, 0}, // 8.5 truncates to 8
                              {300.0f, -150, 60}, {1000.0f, -40, 90}, // y is signed
                              {1000.0f, 560, 50, -11}};               // and so is z
    for (const Height& c : heights) {
        Fake<fn::func_80381BA0> floor([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.floor); });
        Harness h;
        h.rdram.plant_table<int16_t>(level, {7, 90});
        // The factor is read from memory as a double, high word first, so it has to be planted for
        // the formula to work.
        h.rdram.write_words(0x80338280, {0x3FD00000, 0}); // 0.25
        h.rdram.plant_table<int16_t>(0x80320000, {-3, c.y, c.z});
        h.args({2, 0x80320000}).call(func_802DDF38, {{level, 2}});
        ASSERT_EQ(floor.calls().size(), 1u);
        // The floor is looked up at the point's x and z; x = -3 shows that it too is read as
        // signed.
        EXPECT_EQ(floor.calls()[0].f12, -3.0f);
        EXPECT_EQ(floor.calls()[0].f14, static_cast<float>(c.z));
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(level)), c.after) << c.y;
    }
}

TEST(Group13_159, DistanceAndAngles) {
    constexpr uint32_t a = 0x80320000, b = 0x80320010, out = 0x80320020;
    std::vector<float> roots;
    // Records the argument before taking the real root, so the test sees the exact sum of squares
    // and the caller still gets a usable distance.
    Fake<fn::func_80323A50> root([&](uint8_t*, velkor_context* ctx) {
        roots.push_back(get_f32(ctx, 12));
        set_f32(ctx, 0, std::sqrt(get_f32(ctx, 12)));
    });
    std::vector<std::pair<float, float>> atans;
    // The first answer after the list is emptied differs from later ones, which ties each output
    // to its own call. Both have bits above the low 16, to show that only the low halfword is
    // stored.
    Fake<fn::func_8037A9A8> atan([&](uint8_t*, velkor_context* ctx) {
        atans.emplace_back(get_f32(ctx, 12), get_f32(ctx, 14));
        returns(ctx, atans.size() == 1 ? 0x00011234 : 0xFFFF8765);
    });
    Harness h;
    h.rdram.plant_table<int16_t>(a, {10, 20, 30});
    h.rdram.plant_table<int16_t>(b, {13, 24, 42});
    // The outputs are three halfwords in a row: distance, then the two angles. The address of the
    // last one is the fifth argument, so it goes on the stack.
    h.args({a, b, out, out + 2}).stack_args({out + 4}).call(func_802DE114, {{out, 6}});
    // The differences are 3, 4 and 12. The first root is the full distance, 9 + 16 + 144 = 169;
    // the second leaves out dy, 9 + 144 = 153, and feeds the first angle.
    EXPECT_EQ(roots, (std::vector<float>{(9.0f + 16.0f) + 144.0f, 9.0f + 144.0f}));
    EXPECT_EQ(h.rdram.half(out), 13u); // sqrt(169)
    ASSERT_EQ(atans.size(), 2u);
    // The first angle is taken from the horizontal distance and dy, the second from dz and dx, in
    // that argument order.
    EXPECT_EQ(atans[0], (std::pair<float, float>{std::sqrt(153.0f), 4.0f}));
    EXPECT_EQ(atans[1], (std::pair<float, float>{12.0f, 3.0f}));
    EXPECT_EQ(h.rdram.half(out + 2), 0x1234u);
    EXPECT_EQ(h.rdram.half(out + 4), 0x8765u);
    // (dx^2 + dy^2) + dz^2 in that order: 927525056, where the other groupings give
    // 927524992 and 927525120.
    roots.clear();
    atans.clear();
    h.rdram.plant_table<int16_t>(a, {0, 0, 0});
    // The squares round to 256160032 and 349951840 as floats, and 321413184 is exact. The first
    // two add up to 606111872, and adding the third gives 927525056, which is 0x4E5D23A3 in bits.
    h.rdram.plant_table<int16_t>(b, {16005, -18707, 17928});
    h.args({a, b, out, out + 2}).stack_args({out + 4}).call(func_802DE114, {{out, 6}});
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(f32_to_bits(roots[0]), 0x4E5D23A3u);
    h.rdram.plant_table<int16_t>(a, {10, 20, 30});
    // An inexact distance truncates: sqrt(2) gives 1.
    h.rdram.plant_table<int16_t>(b, {11, 21, 30});
    h.args({a, b, out, out + 2}).stack_args({out + 4}).call(func_802DE114, {{out, 6}});
    EXPECT_EQ(h.rdram.half(out), 1u);
    // Negative coordinates are signed: the same differences (3, 4, 12) as the first pair.
    roots.clear();
    atans.clear();
    h.rdram.plant_table<int16_t>(a, {-7, -20, -40});
    h.rdram.plant_table<int16_t>(b, {-4, -16, -28});
    h.args({a, b, out, out + 2}).stack_args({out + 4}).call(func_802DE114, {{out, 6}});
    EXPECT_EQ(roots, (std::vector<float>{(9.0f + 16.0f) + 144.0f, 9.0f + 144.0f}));
    EXPECT_EQ(h.rdram.half(out), 13u);
    ASSERT_EQ(atans.size(), 2u);
    EXPECT_EQ(atans[0], (std::pair<float, float>{std::sqrt(153.0f), 4.0f}));
    EXPECT_EQ(atans[1], (std::pair<float, float>{12.0f, 3.0f}));
}
