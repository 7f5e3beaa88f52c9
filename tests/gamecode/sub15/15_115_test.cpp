// Node callbacks: alpha, visibility, swing and a mirrored copy.
#include "game_test_kit.h"
#include "sub15_kit.h"

#include <cmath>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

// Calls four node callbacks directly with a code, a node and 0, and checks what they write or pass
// on. Three of them find a 40-byte record in the table at slots through an index stored in the
// node; the fourth copies from the structure at c into the one at mirror. The code picks the job:
// the main work is tested with code 1, and other codes are checked for doing nothing or for
// calling a different routine. Planted values differ from the expected results, so a skipped write
// shows up.
constexpr uint32_t slots = 0x8033B3B0;
constexpr uint32_t node = 0x80300000;
constexpr uint32_t other = 0x80300100;
constexpr uint32_t mirror = 0x8033B350;
constexpr uint32_t c = 0x80310000;

} // namespace

TEST(Group15_115, AlphaFromTheSlotRecord) {
    struct Case {
        uint32_t code;
        int16_t value;
        uint32_t alpha; // 0: not called
    };
    // Bit 0x100 of the value says whether its low byte is used: 0x0180 gives alpha 0x80, while
    // 0x0080 and 0x0033 lack the bit and give 255. Codes 0 and 2 make no call and return 0.
    for (const Case cs : {Case{1, 0x0180, 0x80}, Case{1, 0x0080, 255}, Case{1, 0x01FF, 0xFF}, Case{1, 0x0033, 255}, Case{0, 0x0180, 0}, Case{2, 0x0180, 0}}) {
        SCOPED_TRACE(cs.value);
        Fake<fn::func_80276F90> list([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x80250000); });
        Harness h;
        // Index 3 selects the record at slots + 120; its halfword at offset 8 is planted next.
        h.rdram.write_words(node + 0x18, {3});
        half(h, slots + 3 * 40 + 8, cs.value);
        h.sets({reg::v0}).args({cs.code, node, 0}).call(func_802770A4);
        EXPECT_EQ(h.v0(), cs.alpha != 0 ? 0x80250000u : 0u);
        ASSERT_EQ(list.calls().size(), cs.alpha != 0 ? 1u : 0u);
        if (cs.alpha != 0) {
            EXPECT_EQ(list.calls()[0].a[0], node);
            EXPECT_EQ(list.calls()[0].a[1], cs.alpha);
        }
    }
}

TEST(Group15_115, VisibilityFromTheSlotFlags) {
    for (const auto& [index, flags, visible] :
         std::vector<std::tuple<int16_t, uint32_t, uint32_t>>{{5, 0xFFFFFDFF, 1}, {5, 0x200, 0}, {-1, 0x200, 0}}) {
        Harness h;
        half(h, node + 0x1C, index); // signed: -1 is the record before the table
        // The product is signed and wraps on conversion: index -1 becomes -40 modulo 2^32, so the
        // sum lands 40 bytes before slots.
        h.rdram.write_words(slots + static_cast<uint32_t>(index * 40), {flags});
        // 7 is neither possible result, so the check sees a real write of 0 or 1. The node is
        // visible when flag 0x200 is clear, whatever the other flags are.
        half(h, node + 0x1E, 7);
        h.sets({reg::v0}).args({1, node, 0}).call(func_80277150, {{node + 0x1E, 2}});
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(h.rdram.half(node + 0x1E), visible);
        // Code 0 gets no memory range, unlike the call above, which lists the halfword that it
        // changes.
        h.sets({reg::v0}).args({0, node, 0}).call(func_80277150);
    }
}

TEST(Group15_115, SwingAngle) {
    struct Case {
        uint32_t index;
        uint8_t fast;
        uint16_t counter;
        int16_t angle;
    };
    // cosine table entries: 1024 + 512k holds cos(k/8 turn), 1024 + 256k holds cos(k/16 turn)
    const Case cases[] = {
        {5, 1, 0, 12288}, {4, 1, 0, -12288}, {5, 0, 0x10, 8192}, {5, 1, 4, 0}, {5, 0, 4, 4096}, {5, 1, 2, 6144},
        {5, 1, 9, 10488}, // (cos(1/8 turn) + 1) x 6144: the counter's low three bits
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.counter);
        Harness h;
        // A sine table of 4096 steps a turn plus another quarter, as the cosine is read 1024
        // entries further on. The highest index needed is 1024 + 256 * 15 = 4864.
        std::vector<float> table(5120);
        for (size_t i = 0; i < table.size(); ++i) {
            table[i] = static_cast<float>(std::sin(2 * M_PI * static_cast<double>(i) / 4096.0));
        }
        table[1024 + 512 * 4] = -1.0f; // exact half turn
        table[1024 + 512 * 2] = 0.0f;  // exact quarter turn (also 1024 + 256 * 4)
        h.rdram.plant_table<float>(0x80386000, std::span<const float>(table));
        h.rdram.write_words(node + 0x18, {cs.index});
        // The angle is not written to the node itself but to the one its word at 0x08 points to.
        h.rdram.write_words(node + 0x08, {other});
        // Indexes 4 and 5 share record 2, the index halved and rounded down.
        h.rdram.write(slots + 2 * 40 + 7, {cs.fast});
        half(h, 0x8032DF08, static_cast<int16_t>(cs.counter));
        h.sets({reg::v0}).args({1, node, 0}).call(func_80277824, {{other + 0x18, 2}});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(other + 0x18)), cs.angle);
    }
}

TEST(Group15_115, MirroredCopy) {
    // d1 - x rounded to single, then d2 + that in double: 0x43F5A0A3 for x = 190.77; without the
    // rounding between, or with either double taken as a single, the last bit differs
    constexpr double d1 = 700.29, d2 = -18.265;
    // 190.77 lies beyond the limit of 100 planted below and gets mirrored; 100 is exactly on the
    // limit and does not.
    for (const float x : {190.77f, 100.0f}) {
        SCOPED_TRACE(x);
        // Stands in for the copy of three halfword angles, so the callback's sign change can be
        // seen on top of a plain copy.
        Fake<fn::func_8037893C> angles([](uint8_t* rdram, velkor_context* ctx) {
            for (uint32_t i = 0; i < 6; i += 2) {
                sh(rdram, gpr(ctx, reg::a0) + i, lhu(rdram, gpr(ctx, reg::a1) + i));
            }
        });
        Fake<fn::func_80378800> vector([](uint8_t* rdram, velkor_context* ctx) {
            for (uint32_t i = 0; i < 12; i += 4) {
                sw(rdram, gpr(ctx, reg::a0) + i, lw(rdram, gpr(ctx, reg::a1) + i));
            }
        });
        Harness h;
        h.rdram.write_words(0x8033B1F8, {c});
        h.rdram.write_f32(0x80336F58, 100.0f);
        h.rdram.write_f64(0x80336F60, d1);
        h.rdram.write_f64(0x80336F68, d2);
        h.rdram.write_words(c + 0x14, {0x11223344, 0x55000000});
        // Has to follow the words above: the second of them covers 0x18 to 0x1B and would zero the
        // first angle at 0x1A.
        h.rdram.write(c + 0x1A, {0x01, 0x00, 0x20, 0x00, 0x03, 0x00});
        h.rdram.plant_table<float>(c + 0x20, {x, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f});
        h.rdram.write_words(c + 0x38, {1, 2, 3, 4, 5});
        h.rdram.write(mirror + 0x02, {0x80, 0x01});
        // The range ends after the five words copied at 0x38: 0x38 + 5 * 4 = 0x4C.
        h.sets({reg::v0}).args({1, node, 0}).call(func_80277B14, {{mirror, 0x4C}});
        EXPECT_EQ(h.v0(), 0u);
        if (x <= 100.0f) {
            EXPECT_EQ(h.rdram.half(mirror + 0x02), 0x8000u); // only the bit is cleared
            EXPECT_TRUE(angles.calls().empty());
            continue;
        }
        EXPECT_EQ(h.rdram.half(mirror + 0x02), 0x8001u);
        EXPECT_EQ(h.rdram.word(mirror + 0x14), 0x11223344u);
        EXPECT_EQ(h.rdram.byte(mirror + 0x18), 0x55u);
        EXPECT_EQ(angles.calls()[0].a[0], mirror + 0x1A);
        EXPECT_EQ(angles.calls()[0].a[1], c + 0x1A);
        EXPECT_EQ(h.rdram.half(mirror + 0x1A), 0x0100u);
        // Of the angles the second changes sign, and of the floats from 0x2C the first does, 4
        // becoming -4; their neighbours checked here are copied unchanged.
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(mirror + 0x1C)), -0x2000);
        EXPECT_EQ(h.rdram.word(mirror + 0x20), 0x43F5A0A3u);
        EXPECT_EQ(h.rdram.f32(mirror + 0x20), static_cast<float>(d2 + static_cast<float>(d1 - x)));
        EXPECT_EQ(h.rdram.f32(mirror + 0x24), 2.0f);
        EXPECT_EQ(h.rdram.f32(mirror + 0x2C), -4.0f);
        EXPECT_EQ(h.rdram.f32(mirror + 0x30), 5.0f);
        for (uint32_t i = 0; i < 5; ++i) {
            EXPECT_EQ(h.rdram.word(mirror + 0x38 + 4 * i), i + 1);
        }
    }
}

TEST(Group15_115, MirroredCopySetUpAnimationAndDrawing) {
    Fake<fn::func_8037B9E0> set_up;
    Fake<fn::func_8037C0BC> animate;
    Fake<fn::func_8037C044> draw;
    Harness h;
    // The fakes outlive the loop, so the counts below are totals over the four codes: each routine
    // runs exactly once.
    for (const uint32_t code : {0u, 2u, 3u, 4u}) {
        h.sets({reg::v0}).args({code, node, 0}).call(func_80277B14);
        EXPECT_EQ(h.v0(), 0u);
    }
    ASSERT_EQ(set_up.calls().size(), 1u);
    EXPECT_EQ(set_up.calls()[0].a, (std::array<uint32_t, 4>{0, mirror, 0, 0x80385FD0}));
    // The first four arguments travel in registers, so the fifth and sixth are found on the stack.
    EXPECT_EQ(set_up.calls()[0].stack[0], 0x80385FDCu);
    EXPECT_EQ(set_up.calls()[0].stack[1], 0x80385FE4u);
    ASSERT_EQ(animate.calls().size(), 1u);
    EXPECT_EQ(animate.calls()[0].a[0], mirror);
    ASSERT_EQ(draw.calls().size(), 1u);
    EXPECT_EQ(draw.calls()[0].a[0], node);
    EXPECT_EQ(draw.calls()[0].a[1], mirror);
}
