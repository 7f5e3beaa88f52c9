// Fading overlay alpha, vertex helpers and display-list emission.
#include "game_test_kit.h"
#include "sub15_kit.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t head = 0x8033B06C;
constexpr uint32_t list = 0x80340000;

} // namespace

TEST(Group15_154, OverlayOfAnAlphaFromTheFrameCount) {
    struct Case {
        velkor_func_t* func;
        uint32_t mode;
        uint32_t kind;      // a0
        uint32_t want_kind; // passed on
        uint32_t count = 20; // a1, a byte
    };
    for (const Case c : {Case{func_802CBBC4, 1, 3, 3}, Case{func_802CBC20, 0, 3, 3}, Case{func_802CBBC4, 1, 0xFF, 0xFFFFFFFF},
                         Case{func_802CBC20, 0, 0x103, 3, 0x114}}) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " kind " << c.kind);
        Fake<fn::func_802CB640> alpha([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0xAB); });
        Fake<fn::func_802CB894> vertices([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x80350000); });
        Fake<fn::func_802CB5C0> advance([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); });
        Harness h;
        h.rdram.write_words(head, {list});
        h.args({c.kind, c.count, 0x0E001230}).call(c.func, {{head, 4}, {list, 48}});
        ASSERT_EQ(alpha.calls().size(), 1u);
        EXPECT_EQ(alpha.calls()[0].a[0], c.mode);
        EXPECT_EQ(alpha.calls()[0].a[1], c.want_kind);
        EXPECT_EQ(alpha.calls()[0].a[2], 20u);
        ASSERT_EQ(vertices.calls().size(), 1u);
        EXPECT_EQ(vertices.calls()[0].a[0], 0x0E001230u);
        EXPECT_EQ(vertices.calls()[0].a[1], 0xABu);
        ASSERT_EQ(advance.calls().size(), 1u);
        EXPECT_EQ(advance.calls()[0].a[0], c.want_kind);
        EXPECT_EQ(advance.calls()[0].a[1], 20u);
        EXPECT_EQ(h.rdram.word(head), list + 48);
    }
}

TEST(Group15_154, OverlayListOnlyWithVertices) {
    struct Case {
        uint32_t v;
        uint32_t kind, count, alpha; // a0, a1, a3: bytes, the kind signed
        uint32_t want_kind;
    };
    for (const Case& c : {Case{0x80350040u, 5, 30, 0x7F, 5}, Case{0u, 5, 30, 0x7F, 5},
                          Case{0x80350040u, 0x1FF, 0x11E, 0x17F, 0xFFFFFFFF}}) {
        const uint32_t v = c.v;
        SCOPED_TRACE(::testing::Message() << v << " kind " << c.kind);
        Fake<fn::func_802CB894> vertices([v](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, v); });
        Fake<fn::func_802CB5C0> advance([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); });
        Harness h;
        h.rdram.write_words(head, {list});
        h.args({c.kind, c.count, 0x0E000010, c.alpha}).call(func_802CBA18, {{head, 4}, {list, 48}});
        ASSERT_EQ(vertices.calls().size(), 1u);
        EXPECT_EQ(vertices.calls()[0].a[0], 0x0E000010u);
        EXPECT_EQ(vertices.calls()[0].a[1], 0x7Fu);
        ASSERT_EQ(advance.calls().size(), 1u);
        EXPECT_EQ(advance.calls()[0].a[0], c.want_kind);
        EXPECT_EQ(advance.calls()[0].a[1], 30u);
        if (v == 0) {
            EXPECT_EQ(h.rdram.word(head), list);
            EXPECT_EQ(h.rdram.word(list), 0u);
            continue;
        }
        EXPECT_EQ(h.rdram.word(head), list + 48);
        const uint32_t want[] = {0x06000000, 0x020174C0, 0xFCFFFFFF, 0xFFFE793C, 0xB900031D, 0x005041C8,
                                 0x04300040, 0x00350040, 0x06000000, 0x02017350, 0x06000000, 0x020174F8};
        for (uint32_t w = 0; w < 12; ++w) {
            EXPECT_EQ(h.rdram.word(list + 4 * w), want[w]) << w;
        }
    }
}

TEST(Group15_154, CoordinateFromRadiusAndAngle) {
    struct Case {
        float radius;
        uint32_t angle;
        int16_t base;
        int32_t want;
    };
    const Case cases[] = {
        {100.0f, 0, 20, 120},             // 120.5
        {100.0f, 0x4000, 20, 20},         // cos of a quarter turn
        {100.0f, 0x8000, 20, -79},        // -79.5 toward zero
        {100.0f, 0xFFFF8000, 20, -79},    // the same angle as a sign-extended s16
        {100.0f, 0xFFFFC000, 20, 20},
        {10.0f, 0x8000, -300, -309},      // -309.5
        {40000.0f, 0, 0, -25536},         // 40000 as s16
        // r + 1000 rounds to 4194304.0 (to even), + 0.5: 4194304.5, the low half 0; with 1000.5
        // added at once it rounds to 4194305.0, the low half 1
        {4193304.25f, 0, 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.radius << " " << c.angle << " " << c.base);
        Harness h;
        gvda::testing::sub15::plant_sine(h);
        constexpr uint32_t record = 0x80300000;
        gvda::testing::sub15::half(h, record + 8, c.base);
        h.sets({reg::v0}).args({record, f32_to_bits(c.radius), c.angle}).call(func_802CBEE0);
        EXPECT_EQ(gpr_s(h.ctx.get(), reg::v0), c.want);
    }
}

// How the two modes combine the frames run, count - 1 and the two constants is this code's choice: the
// alpha follows the frames run between 0 and the mode's constant, mode 1 up and mode 0 down.
TEST(Group15_154, TheAlphaFollowsTheFramesRun) {
    auto alpha = [](int32_t mode, uint32_t kind, uint8_t t, uint8_t count, double level) {
        Harness h;
        h.rdram.write_f64(0x80338000, level);
        h.rdram.write_f64(0x80338008, level);
        h.rdram.write(0x80330EC0 + static_cast<uint32_t>(static_cast<int8_t>(kind)), {t});
        h.args({static_cast<uint32_t>(mode), kind, count}).sets({reg::v0}).call(func_802CB640);
        return h.v0();
    };
    for (const int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        // the ends of a 16-frame run
        EXPECT_EQ(alpha(mode, 2, 0, 16, 255.0), mode == 1 ? 0u : 255u);
        EXPECT_EQ(alpha(mode, 2, 15, 16, 255.0), mode == 1 ? 255u : 0u);
        // in between it only moves one way, within the ends
        uint32_t previous = alpha(mode, 2, 0, 16, 255.0);
        for (uint8_t t = 1; t < 16; ++t) {
            const uint32_t a = alpha(mode, 2, t, 16, 255.0);
            EXPECT_LE(a, 255u) << int(t);
            EXPECT_TRUE(mode == 1 ? a >= previous : a <= previous) << int(t);
            previous = a;
        }
        EXPECT_GT(alpha(mode, 2, 7, 16, 255.0), 0u);
        EXPECT_LT(alpha(mode, 2, 7, 16, 255.0), 255u);
        // a count of 1 or 0 divides by nothing: the mode's last value
        EXPECT_EQ(alpha(mode, 2, 5, 1, 255.0), mode == 1 ? 255u : 0u);
        EXPECT_EQ(alpha(mode, 2, 5, 0, 255.0), mode == 1 ? 255u : 0u);
        // a count above 127 is read unsigned: the run starts at its first end
        EXPECT_EQ(alpha(mode, 2, 0, 200, 255.0), mode == 1 ? 0u : 255u);
        // a negative value becomes -1; the kind is a signed byte
        EXPECT_EQ(alpha(mode, 2, mode == 1 ? 15 : 0, 16, -10.0), 0xFFu);
        EXPECT_EQ(alpha(mode, 0xFF, 15, 16, 255.0), mode == 1 ? 255u : 0u);
    }
    // The constant times the frames, then the division, each rounded in double: mode 1 gives
    // 50.50000000000001 (51), mode 0 4.500000000000001 (5); the quotient of the frames taken first
    // gives 50.5 and 4.5, rounded to the even 50 and 4.
    EXPECT_EQ(alpha(1, 2, 8, 20, 119.93750000000001), 51u);
    EXPECT_EQ(alpha(0, 2, 12, 15, 31.500000000000004), 5u);
    // the two constants belong to their modes
    Harness h;
    h.rdram.write_f64(0x80338000, 100.0);
    h.rdram.write_f64(0x80338008, 200.0);
    h.rdram.write(0x80330EC2, {0});
    h.args({0, 2, 5}).call(func_802CB640);
    EXPECT_EQ(h.v0(), 100u);
    h.rdram.write(0x80330EC2, {4});
    h.args({1, 2, 5}).call(func_802CB640);
    EXPECT_EQ(h.v0(), 200u);
    // any other mode leaves v0 as it was
    h.args({2, 2, 5}).call(func_802CB640);
    EXPECT_EQ(h.v0(), static_cast<uint32_t>(gvda::testing::Context::sentinel(reg::v0)));
}

// The inner corners are this code's choice: they lie around the centre within the radius and change with
// the mode byte; the outer four are the fixed corners at +-2000.
TEST(Group15_154, TheShapeHasFourInnerAndFourOuterCornersInOrder) {
    std::vector<std::array<int16_t, 6>> inner_by_mode[2];
    for (const uint32_t mode : {0u, 1u}) {
        SCOPED_TRACE(mode);
        Fake<fn::func_802CBFE8> vertex;
        Harness h;
        h.args({0x80300000, 160, static_cast<uint32_t>(-120), 40}).stack_args({0xFFFFFF03, 0x55AA0000 | mode})
            .call(func_802CC180);
        ASSERT_EQ(vertex.calls().size(), 8u);
        std::vector<std::pair<int16_t, int16_t>> outer;
        for (uint32_t i = 0; i < 8; ++i) {
            const auto& c = vertex.calls()[i];
            EXPECT_EQ(c.a[0], 0x80300000u);
            EXPECT_EQ(c.a[1], i);
            EXPECT_EQ(c.a[2], 3u); // the slot, a signed byte
            const auto w = c.stack_words<6>();
            EXPECT_EQ(static_cast<int16_t>(w[0]), 160);
            EXPECT_EQ(static_cast<int16_t>(w[1]), -120);
            const int16_t dx = static_cast<int16_t>(w[2]), dy = static_cast<int16_t>(w[3]);
            if (i < 4) {
                EXPECT_LE(std::abs(dx), 40) << i;
                EXPECT_LE(std::abs(dy), 40) << i;
                std::array<int16_t, 6> words{};
                for (int k = 0; k < 6; ++k) {
                    words[k] = static_cast<int16_t>(w[k]);
                }
                inner_by_mode[mode].push_back(words);
            } else {
                EXPECT_EQ(std::abs(dx), 2000) << i;
                EXPECT_EQ(std::abs(dy), 2000) << i;
                outer.emplace_back(dx, dy);
            }
        }
        // the four outer corners, each once
        std::sort(outer.begin(), outer.end());
        EXPECT_EQ(outer, (std::vector<std::pair<int16_t, int16_t>>{{-2000, -2000}, {-2000, 2000}, {2000, -2000}, {2000, 2000}}));
    }
    EXPECT_NE(inner_by_mode[0], inner_by_mode[1]);
}
