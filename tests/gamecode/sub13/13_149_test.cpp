// Object routines at 0x802B039C-0x802B3DF4.
#include "object_lists.h"

#include <cmath>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {
// The object and its parent occupy neighbouring slots, 10 and 11, of the array with stride 0x260.
constexpr uint32_t obj = 0x8033D488 + 0x260 * 10;
constexpr uint32_t par = 0x8033D488 + 0x260 * 11;
// Address of the record that the parent points to at +0x3C. The tests put the frame count in its
// halfword at +8.
constexpr uint32_t anim = 0x80320000;
uint32_t bits(float f) { return f32_to_bits(f); }
// Links the object to its parent through +0x68, which is how the routines reach the parent's
// fields. Tests that need a parent state or a frame write it after this call.
void plant(Harness& h, uint32_t state = 0, int32_t timer = 0) {
    h.rdram.write_words(current_object, {obj});
    h.rdram.write_words(obj + 0x68, {par});
    h.rdram.write_words(obj + 0x14C, {state});
    h.rdram.write_words(obj + 0x154, {static_cast<uint32_t>(timer)});
    h.rdram.write_words(par + 0x3C, {anim});
}
void sized(uint8_t*, velkor_context*) {}
} // namespace

TEST(Group13_149, GroupInitialiser) {
    Fake<fn::func_802B0244> child;
    Harness h;
    plant(h);
    // The 24 bytes are six consecutive words, +0xF4 to +0x108: three integers followed by three
    // floats.
    h.call(func_802B039C, {{obj + 0xF4, 24}});
    EXPECT_EQ(h.rdram.word(obj + 0xF4), 0u);
    EXPECT_EQ(h.rdram.word(obj + 0xF8), 0u);
    EXPECT_EQ(h.rdram.word(obj + 0xFC), 8192u);
    EXPECT_EQ(h.rdram.f32(obj + 0x100), 704.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0x104), 380.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0x108), 3.0f);
    ASSERT_EQ(child.calls().size(), 8u);
    const uint32_t scripts[] = {0x13001368, 0x13001318, 0x13001368, 0x13001318, 0x13001368, 0x13001318, 0x13001368, 0x13001340};
    for (uint32_t i = 0; i < 8; ++i) {
        // The last of the eight children breaks the pattern twice. It gets 47 instead of 45, and a
        // script of its own where the alternation would give 0x13001318.
        EXPECT_EQ(child.calls()[i].a[0], i == 7 ? 47u : 45u);
        EXPECT_EQ(child.calls()[i].a[1], scripts[i]) << i;
    }
}

TEST(Group13_149, ChildSizedFromParentFrame) {
    struct Case {
        uint32_t state, parent_state;
        float distance, range;
        int16_t frame;
        // -1, -2 and -3 are markers and not sizes: they select one of the computed expectations
        // below.
        float size;
        uint32_t next;
        // Expected call counts of func_8029F66C, func_8029F620 and func_8029EE24. In state 1,
        // distance 5 under range 6 shows the child, while 6 against 6 hides it and gives size 0.
        int hide, show, sparks;
    };
    // Frame count 22: N = 20, lo = 6, hi = 14.
    const Case cases[] = {
        {0, 1, 0, 0, 10, 0.0f, 1, 1, 0, 0},   {0, 2, 0, 0, 10, 0.0f, 0, 1, 0, 0},
        {1, 1, 5, 6, 10, 1.0f, 1, 0, 1, 0},   {1, 1, 5, 6, 14, 1.0f, 1, 0, 1, 0},  // hi itself
        {1, 1, 5, 6, 6, 1.0f, 1, 0, 1, 0},    // lo itself
        {1, 1, 5, 6, 0, 5.0f, 1, 0, 1, 0},    // frame 0: cos 0 = 1
        {1, 1, 5, 6, 3, -1.0f, 1, 0, 1, 0},   // computed below
        {1, 1, 5, 6, 21, -2.0f, 1, 0, 1, 0},  // computed below
        {1, 1, 5, 6, -2, -3.0f, 1, 0, 1, 0},  // a negative frame: angle 0xFFFF
        {1, 3, 5, 6, 10, 0.0f, 2, 0, 1, 0},   {1, 1, 6, 6, 10, 0.0f, 1, 1, 0, 0},
        {2, 1, 0, 0, 10, 1.0f, 0, 1, 0, 15},  {3, 1, 0, 0, 10, 0.0f, 3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8029F6E0> place;
        Fake<fn::func_8029F66C> hide;
        Fake<fn::func_8029F620> show;
        Fake<fn::func_8029EE24> spark;
        Fake<fn::func_8029F430> size(sized);
        Harness h;
        plant(h, c.state);
        plant_sine_table(h);
        write_s16(h, anim + 8, 22);
        // The frame sets the size in state 1. From lo to hi inclusive it is 1. Outside that span
        // it is 4 times a table value plus 1, so frame 0 gives 4 * 1 + 1 = 5.
        write_s16(h, par + 0x40, c.frame);
        h.rdram.write_words(par + 0x14C, {c.parent_state});
        h.rdram.write_f32(par + 0x15C, c.distance);
        h.rdram.write_f32(par + 0x19C, c.range);
        h.call(func_802B0DF0, {{obj + 0x14C, 4}});
        ASSERT_EQ(place.calls().size(), 1u);
        // The child is placed relative to its parent in all states, with the three offsets passed
        // as raw float bits.
        EXPECT_EQ(place.calls()[0].a, (std::array<uint32_t, 4>{par, bits(0.0f), bits(72.0f), bits(180.0f)}));
        EXPECT_EQ(hide.calls().size(), static_cast<size_t>(c.hide));
        EXPECT_EQ(show.calls().size(), static_cast<size_t>(c.show));
        ASSERT_EQ(spark.calls().size(), static_cast<size_t>(c.sparks));
        for (const auto& s : spark.calls()) {
            EXPECT_EQ(s.a, (std::array<uint32_t, 4>{0, bits(1.0f), obj, 168}));
            // The first four arguments go in registers, so the script is the fifth and is read
            // from the stack.
            EXPECT_EQ(s.stack[0], 0x13001448u);
        }
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.next) << c.state << " " << c.frame;
        // The size is set exactly once in every state, also when the child is hidden. It is then 0
        // unless the state is 2, which ends at 1.
        ASSERT_EQ(size.calls().size(), 1u);
        float expected = c.size;
        if (c.size == -1.0f) { // frame 3 < lo 6: cos of trunc(3 / 6 * 16384) = 8192
            // The multiplication is done in float, and only the addition of 1.0 in double. The
            // expectation repeats this order because the result is compared exactly.
            expected = static_cast<float>(static_cast<double>(h.rdram.f32(0x80387000 + 4 * (8192 >> 4)) * 4.0f) + 1.0);
        } else if (c.size == -2.0f) { // frame 21 > hi 14: sin of trunc(7 / 14 * 16384) = 8192
            expected = static_cast<float>(static_cast<double>(h.rdram.f32(0x80386000 + 4 * (8192 >> 4)) * 4.0f) + 1.0);
        } else if (c.size == -3.0f) {
            // -2 / 6 * 16384 is negative. The expected angle is 0xFFFF, table index 0xFFF, and not
            // the wrapped value 0xEAAB.
            expected = static_cast<float>(static_cast<double>(h.rdram.f32(0x80387000 + 4 * (0xFFFF >> 4)) * 4.0f) + 1.0);
        }
        EXPECT_EQ(size.calls()[0].f12, expected) << c.state << " " << c.frame;
    }
}

TEST(Group13_149, SizeStepsByTimer) {
    struct Case {
        int32_t timer;
        float value; // 0: no size call
        uint32_t state;
    };
    // Steps: below 5 -> 10, below 9 -> -3, below 20 -> 7; then the end.
    const Case cases[] = {{0, 10.0f, 1}, {4, 10.0f, 1}, {5, -3.0f, 1}, {8, -3.0f, 1}, {19, 7.0f, 1}, {20, 0.0f, 2}, {-40, 10.0f, 1}};
    // Timer -40 has to pick the first step, so the limit is compared as a signed number.
    for (const Case& c : cases) {
        Fake<fn::func_8029FE6C> animate;
        // StartUp fakes this same function under the name animation. Here its first argument is 2,
        // there it is 1.
        Fake<fn::func_8029F514> size;
        Harness h;
        plant(h, 1, c.timer);
        h.rdram.write_f32(obj + 0xB8, 12.0f);
        // Pairs of limit and value, where the first limit above the timer wins: timer 8 skips 5
        // and stops at 9, which gives -3. The limit -1 ends the list, so neither its 99 nor the
        // pair {30, 8} behind it may be used.
        h.rdram.plant_table<int16_t>(0x803303C0, {5, 10, 9, -3, 20, 7, -1, 99, 30, 8});
        h.call(func_802B1D7C, {{obj + 0xB8, 4}, {obj + 0x14C, 4}});
        // Zero is expected in the end case too, so the clearing does not depend on finding a step.
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), 0.0f);
        EXPECT_EQ(animate.calls().size(), 1u);
        ASSERT_EQ(size.calls().size(), c.value != 0.0f ? 1u : 0u) << c.timer;
        if (c.value != 0.0f) {
            EXPECT_EQ(size.calls()[0].a[0], 2u);
            EXPECT_EQ(size.calls()[0].a[1], bits(c.value)) << c.timer;
        }
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.state);
    }
}

TEST(Group13_149, StartUp) {
    struct Case {
        int32_t timer;
        uint32_t ended;
        bool sets88, animates;
        uint32_t state;
    };
    // Timer 0 writes +0x88, timer 1 starts the animation, and timer 2 does neither. Any nonzero
    // answer, 1 or 7, ends in state 1 whatever the timer is.
    const Case cases[] = {{0, 0, true, false, 5}, {1, 0, false, true, 5}, {2, 1, false, false, 1}, {1, 7, false, true, 1}};
    for (const Case& c : cases) {
        Fake<fn::func_8029F514> animation;
        Fake<fn::func_8029FF04> done([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.ended); });
        Harness h;
        plant(h, 5, c.timer);
        h.rdram.write_f32(obj + 0xB8, 3.0f);
        // 9 differs from the 2 that the routine writes, so an untouched field can be told from a
        // written one.
        h.rdram.write_words(obj + 0x88, {9});
        h.rdram.write(obj + 0x76, {0, 3});
        h.call(func_802B1FF4, {{obj + 0xB8, 4}, {obj + 0x88, 4}, {obj + 0x76, 2}, {obj + 0x14C, 4}});
        // Compares the word and not the float, so a negative zero would fail.
        EXPECT_EQ(h.rdram.word(obj + 0xB8), 0u);
        EXPECT_EQ(h.rdram.word(obj + 0x88), c.sets88 ? 2u : 9u);
        ASSERT_EQ(animation.calls().size(), c.animates ? 1u : 0u);
        if (c.animates) {
            EXPECT_EQ(animation.calls()[0].a[0], 1u);
            EXPECT_EQ(animation.calls()[0].a[1], bits(1.0f));
        }
        EXPECT_EQ(h.rdram.half(obj + 0x76), c.animates ? 20u : 3u);
        EXPECT_EQ(done.calls().size(), 1u);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.state);
    }
}

TEST(Group13_149, SignalsParent) {
    // Only 4 signals the parent. The neighbours 3 and 5 show that the test is for equality and not
    // for a range.
    for (uint32_t parent_state : {4u, 3u, 5u}) {
        Fake<fn::func_802A3E30> run;
        Harness h;
        plant(h);
        h.rdram.write_words(par + 0x14C, {parent_state});
        h.rdram.write_words(par + 0x9C, {0x22});
        h.rdram.write_words(obj + 0x134, {0xFF});
        h.call(func_802B3D74, {{obj + 0x138, 4}, {par + 0x9C, 4}, {obj + 0x134, 4}});
        ASSERT_EQ(run.calls().size(), 1u);
        EXPECT_EQ(run.calls()[0].a[0], 0x80330450u);
        EXPECT_EQ(h.rdram.f32(obj + 0x138), 90.0f);
        EXPECT_EQ(h.rdram.word(par + 0x9C), parent_state == 4 ? 0xFFFFFFFFu : 0x22u);
        // The object's own word is cleared whatever the parent's state is.
        EXPECT_EQ(h.rdram.word(obj + 0x134), 0u);
    }
}

TEST(Group13_149, PathFollower) {
    constexpr uint32_t path = 0x80340000;
    struct Case {
        uint32_t action;
        int16_t frame, frames;
        // The path index is the parent's frame plus one. Frame 45 gives 46, the lowest index that
        // moves the object, and frame 83 gives 84, the highest.
        int k; // -1: nothing moves
        // Among the indices that move, the even ones 46, 60 and 84 spawn and the odd 47 does not.
        bool spawns;
    };
    const Case cases[] = {{6, 45, 100, 46, true}, {6, 46, 100, 47, false}, {6, 83, 100, 84, true}, {6, 84, 100, -1, false},
                          {6, 44, 100, -1, false}, {5, 50, 100, -1, false}, {6, 59, 60, -1, false}, // wraps to 0
                          {6, 59, 61, 60, true}};
    for (const Case& c : cases) {
        // Returns the planted table in place of the address 0x0605784C. The routine asks for it
        // once even when nothing moves.
        Fake<fn::func_80277F50> seg([](uint8_t*, velkor_context* ctx) { returns(ctx, path); });
        Fake<fn::func_802CA190> sound;
        Fake<fn::func_8029EDCC> spawn;
        Harness h;
        plant(h);
        plant_sine_table(h);
        h.rdram.write_words(par + 0xC8, {0x00001A00});
        h.rdram.write_words(par + 0x178, {c.action});
        write_s16(h, par + 0x40, c.frame);
        write_s16(h, anim + 8, c.frames);
        h.rdram.write_f32(par + 0xA0, 1000.0f);
        h.rdram.write_f32(par + 0xA4, 2000.0f);
        h.rdram.write_f32(par + 0xA8, -3000.0f);
        for (int k = 0; k < 100; ++k) {
            // Each record holds five halfwords in 10 bytes: the x, y and z offsets, then the
            // angles for +0xC8 and +0xC4. The negative values fail if a field is loaded without
            // sign extension.
            const uint32_t r = path + 10 * static_cast<uint32_t>(k);
            write_s16(h, r, static_cast<int16_t>(-k * 3)); // s16 offsets and angles, below zero
            write_s16(h, r + 2, static_cast<int16_t>(-k));
            write_s16(h, r + 4, static_cast<int16_t>(200 - k * 7));
            write_s16(h, r + 6, static_cast<int16_t>(-k * 100));
            write_s16(h, r + 8, static_cast<int16_t>(-k * 11));
        }
        // A start value that no moving case produces, so it shows whether the position was left
        // alone.
        h.rdram.write_f32(obj + 0xA0, 1.0f);
        h.call(func_802B3DF4, {{obj + 0xA0, 12}, {obj + 0xC4, 8}});
        ASSERT_EQ(seg.calls().size(), 1u);
        EXPECT_EQ(seg.calls()[0].a[0], 0x0605784Cu);
        ASSERT_EQ(sound.calls().size(), c.k >= 0 ? 1u : 0u) << c.frame;
        ASSERT_EQ(spawn.calls().size(), c.spawns ? 1u : 0u) << c.frame;
        if (c.k < 0) {
            EXPECT_EQ(h.rdram.f32(obj + 0xA0), 1.0f);
            // With no movement there is no sound call to index and no new position to compute.
            continue;
        }
        EXPECT_EQ(sound.calls()[0].a[0], 0x60000001u);
        // Sine and cosine of the parent's angle 0x1A00, both at index 0x1A0. The cosine table
        // starts 0x1000 bytes after the sine table, which is 1024 floats or a quarter turn of 4096
        // entries.
        const float s = h.rdram.f32(0x80386000 + 4 * (0x1A00 >> 4)), co = h.rdram.f32(0x80387000 + 4 * (0x1A00 >> 4));
        const float dx = static_cast<float>(-c.k * 3), dy = static_cast<float>(-c.k), dz = static_cast<float>(200 - c.k * 7);
        // Rotates the x and z offsets by the parent's angle before adding its position. The y
        // offset is added as it is: index 46 gives 2000 - 46 = 1954. The sum in brackets comes
        // first, because another order could round differently and the comparison is exact.
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), 1000.0f + (co * dx + s * dz));
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), 2000.0f + dy);
        EXPECT_EQ(h.rdram.f32(obj + 0xA8), -3000.0f + (co * dz - s * dx));
        // For index 46 this is -506 + 3072 = 2566. The next line gives -4600 + 6656 = 2056, where
        // 6656 is the parent's angle 0x1A00.
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xC4)), -c.k * 11 + 3072);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xC8)), -c.k * 100 + 0x1A00);
        if (c.spawns) {
            EXPECT_EQ(a3(spawn.calls()[0]), (std::array<uint32_t, 3>{obj, 144, 0x13001A74}));
        }
    }
}
