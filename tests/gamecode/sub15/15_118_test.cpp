// Object link pass, animation draw state and a four-bar display list.
#include "game_test_kit.h"
#include "sub15_kit.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

// The word at list_start holds the address of the first record, not the record itself. draw is the
// 16-byte block that func_8027CF38 fills from the state at anim and its header.
constexpr uint32_t list_start = 0x8038BD98;
constexpr uint32_t draw = 0x8033C378;
constexpr uint32_t anim = 0x80300000;
constexpr uint32_t header = 0x80301000;

} // namespace

// The word at +8 links a record to the next, so a head of b gives the walk b, c, a, which ends
// when a links back to b. The order follows the links, not the addresses.
TEST(Group15_118, LinkPassVisitsEachRecordOnce) {
    constexpr uint32_t a = 0x80310000, b = 0x80310260, c = 0x803104C0;
    constexpr uint32_t entry = 0x80320000;
    Fake<fn::func_8027A93C> kind([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) == b ? 0 : 3); });
    // Only a finds an entry. c gets 0 back and nothing is stored for it, so the one expected write
    // is a's address at entry + 4.
    Fake<fn::func_8027AA28> find([](uint8_t*, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) == 0x80310000 ? entry : 0);
    });
    Harness h;
    h.rdram.write_words(list_start, {b});
    h.rdram.write_words(a + 8, {b});
    h.rdram.write_words(b + 8, {c});
    h.rdram.write_words(c + 8, {a});
    half(h, a + 0x74, 1);
    half(h, b + 0x74, 1);
    half(h, c + 0x74, 1);
    h.call(func_8027AA74, {{entry + 4, 4}});
    ASSERT_EQ(kind.calls().size(), 3u);
    EXPECT_EQ(kind.calls()[0].a[0], b);
    EXPECT_EQ(kind.calls()[1].a[0], c);
    EXPECT_EQ(kind.calls()[2].a[0], a);
    ASSERT_EQ(find.calls().size(), 2u); // b has no kind
    EXPECT_EQ(h.rdram.word(entry + 4), a);

    // One record pointing at itself, inactive records skipped.
    Fake<fn::func_8027A93C> kind2([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); });
    // A lookup result of 0 leaves nothing to store, so the passes below name no write range.
    Fake<fn::func_8027AA28> find2([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); });
    h.rdram.write_words(list_start, {a});
    h.rdram.write_words(a + 8, {a});
    h.call(func_8027AA74);
    EXPECT_EQ(kind2.calls().size(), 1u);
    // The half at +0x74 marks a record active. calls() accumulates over both passes, so a count
    // still at 1 means the cleared record was skipped.
    half(h, a + 0x74, 0);
    h.call(func_8027AA74);
    EXPECT_EQ(kind2.calls().size(), 1u);
}

TEST(Group15_118, LinkPassOfABrokenRingEndsAtItsBound) {
    Fake<fn::func_8027A93C> kind([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); });
    Harness h;
    constexpr uint32_t a = 0x80310000, b = 0x80310260;
    h.rdram.write_words(list_start, {a});
    h.rdram.write_words(a + 8, {b});
    h.rdram.write_words(b + 8, {b}); // never comes back to a
    half(h, a + 0x74, 1);
    half(h, b + 0x74, 1);
    h.call(func_8027AA74);
    // The walk never meets its head again and stops after 240 visits: a once, then b 239 times.
    EXPECT_EQ(kind.calls().size(), 240u);
}

TEST(Group15_118, AnimationDrawState) {
    struct Case {
        int16_t flags;
        int16_t header_rate;
        uint32_t advance;
        uint8_t kind, loops;
        float ratio;
        int16_t frame;
    };
    // Flag 0x08 gives kind 2, 0x10 gives 3 and 0x40 gives 4, and kind is 1 when none is set. Flag
    // 0x20 turns loops to 0. The ratio is the half at anim + 0x02 over the header rate, such as 6
    // / 4 = 1.5; a rate of 0 gives 1.0 instead of a division.
    const Case cases[] = {
        {0x0018, 0, 0, 2, 1, 1.0f, 12},     {0x0010, 4, 1, 3, 1, 1.5f, 40},  {0x0060, 8, 0, 4, 0, 0.75f, 12},
        {0x0020, -3, 1, 1, 0, -2.0f, 40},     {0x0058, 0, 0, 2, 1, 1.0f, 12}, // the first kind bit wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // Only the low half of this result becomes the frame: 0x10028 is stored as 0x28, or 40.
        // Without an advance the frame stays 12.
        Fake<fn::func_8037C844> advance([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x10028); });
        Fake<fn::func_80277F50> resolve([](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::v0, 0x80400000 | (gpr(ctx, reg::a0) & 0xFFFFFF));
        });
        Harness h;
        half(h, anim + 0x02, 6);
        h.rdram.write_words(anim + 0x04, {header});
        half(h, anim + 0x08, 12);
        half(h, header + 0x00, c.flags);
        half(h, header + 0x02, c.header_rate);
        h.rdram.write_words(header + 0x0C, {0x04001000, 0x04002000});
        h.rdram.write_words(0x8032DF08, {0xBEEF0001});
        h.args({anim, c.advance}).call(func_8027CF38, {{anim + 0x08, 4}, {draw, 16}});
        ASSERT_EQ(advance.calls().size(), c.advance);
        if (c.advance) {
            EXPECT_EQ(advance.calls()[0].a[0], anim);
            EXPECT_EQ(advance.calls()[0].a[1], anim + 0x0C);
        }
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(anim + 0x08)), c.frame);
        EXPECT_EQ(h.rdram.half(anim + 0x0A), 0xBEEFu);
        EXPECT_EQ(h.rdram.byte(draw), c.kind);
        EXPECT_EQ(h.rdram.byte(draw + 1), c.loops);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(draw + 2)), c.frame);
        EXPECT_EQ(h.rdram.f32(draw + 4), c.ratio);
        // The two header words change order: the one at header + 0x10 ends up at draw + 8 and the
        // one at header + 0x0C at draw + 12.
        EXPECT_EQ(h.rdram.word(draw + 8), 0x80402000u);
        EXPECT_EQ(h.rdram.word(draw + 12), 0x80401000u);
    }
}

TEST(Group15_118, FourBarsAreNinetySixBytes) {
    Harness h;
    constexpr uint32_t buffer = 0x80250000;
    h.rdram.write_words(0x8033B06C, {buffer});
    h.rdram.write(buffer, std::vector<uint8_t>(96, 0xEE)); // every word is written
    h.call(func_8027E958, {{0x8033B06C, 4}, {buffer, 96}});
    EXPECT_EQ(h.rdram.word(0x8033B06C), buffer + 96);
    const uint32_t colours[] = {0x2ABF2ABF, 0xFFCBFFCB, 0xFBCBFBCB, 0xF94BF94B};
    for (uint32_t g = 0; g < 4; ++g) {
        const uint32_t at = buffer + 24 * g;
        EXPECT_EQ(h.rdram.word(at), 0xE7000000u);
        EXPECT_EQ(h.rdram.word(at + 4), 0u);
        EXPECT_EQ(h.rdram.word(at + 8), 0xF7000000u);
        EXPECT_EQ(h.rdram.word(at + 12), colours[g]);
        const uint32_t w0 = h.rdram.word(at + 16), w1 = h.rdram.word(at + 20);
        // (x0, y0)-(x1, y1) in quarter pixels: y from 220 to 222, x from 30 + 49g
        EXPECT_EQ(w0 >> 24, 0xF6u);
        // w0 holds the lower right corner and w1 the upper left, each as two 12-bit fields. Bar 1
        // runs from 4 * 79 = 316 to 4 * 128 = 512, so it starts where bar 0 ends.
        EXPECT_EQ((w0 >> 12) & 0xFFF, 4 * (79 + 49 * g)) << g;
        EXPECT_EQ(w0 & 0xFFF, 4u * 222);
        EXPECT_EQ((w1 >> 12) & 0xFFF, 4 * (30 + 49 * g)) << g;
        EXPECT_EQ(w1 & 0xFFF, 4u * 220);
    }
}
