// Screen transition shape routines.
#include "unit16c_support.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using unit16c::put_s16;

namespace {

constexpr uint32_t counters = 0x80330EC0;
// One s16 per slot, directly behind the four counter bytes. Slot -1 therefore lands on 0x80330EC2,
// the bytes of counters 2 and 3.
constexpr uint32_t angles = 0x80330EC4;

} // namespace

// The routine adds 1 to the slot's byte and compares the result for equality with the low byte of
// the period. On a match it stores 0, clears the slot's angle and returns 1; otherwise it stores
// the sum and returns 0. With period 3, a counter of 2 is reset, while 3 becomes 4 and keeps
// counting.
TEST(Group16_170, TheCounterAdvancesAndEndsItsPeriod) {
    struct Case {
        uint32_t slot, period;
        uint8_t before;
        uint8_t after;
        uint32_t v0;
        bool angle_cleared;
    };
    const Case cases[] = {
        {2, 1, 0, 0, 1, true},          // period 1: every call ends it
        {1, 3, 1, 2, 0, false},         // one short of the period
        {0, 3, 2, 0, 1, true},          // reaches it
        {3, 3, 3, 4, 0, false},         // past it: runs on
        {0x102, 0x205, 4, 0, 1, true},  // only the low bytes count
        {1, 0, 255, 0, 1, true},        // period 0: met when the counter wraps
        {1, 0, 254, 255, 0, false},
        {0xFF, 7, 6, 0, 1, true},       // slot -1: the byte before the table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.slot << " " << c.period << " " << int(c.before));
        Harness h;
        h.rdram.write({counters - 1}, {0x51, 0x52, 0x53, 0x54, 0x55});
        for (uint32_t i = 0; i < 4; ++i) put_s16(h, angles + 2 * i, static_cast<int16_t>(0x1110 * (i + 1)));
        // The slot is narrowed to a signed byte before it serves as an index: 0x102 selects slot 2
        // and 0xFF slot -1. The unsigned cast below lets -1 wrap, which gives counters - 1.
        const int32_t slot = static_cast<int8_t>(c.slot);
        const uint32_t at = counters + static_cast<uint32_t>(slot);
        h.rdram.write({at}, {c.before});
        h.args({c.slot, c.period}).sets({reg::v0}).call(func_802CB5C0, {{at, 1}, {angles + 2 * static_cast<uint32_t>(slot), 2}});
        EXPECT_EQ(h.v0(), c.v0);
        EXPECT_EQ(h.rdram.byte(at), c.after);
        const uint32_t angle_at = angles + 2 * static_cast<uint32_t>(slot);
        if (c.angle_cleared) {
            EXPECT_EQ(h.rdram.half(angle_at), 0u);
        } else {
            EXPECT_EQ(h.rdram.half(angle_at), 0x1110u * static_cast<uint32_t>(slot + 1));
        }
    }
}

// The result is the distance between two points times count / (period - 1). For (103, -20) and
// (100, 20) the square root is given 9 + 1600 = 1609. With count 8 and period 9 the factor is 8 /
// 8, the whole distance; with count 5 and period byte 7 it is 5 / 6.
TEST(Group16_170, TheProgressDistanceScalesWithTheCounter) {
    struct Case {
        uint32_t slot, period;
        uint8_t count;
        int16_t x1, y1, x2, y2;
        float d2;    // what the square root is given
        float root;  // what it gives back
    };
    const Case cases[] = {
        {1, 9, 0, 103, -20, 100, 20, 1609.0f, 40.1123f},    // counter 0: 0
        {1, 9, 8, 103, -20, 100, 20, 1609.0f, 40.1123f},    // counter period - 1: the full distance
        {2, 0x107, 5, -300, 7, 200, -9, 250256.0f, 500.256f},
        {0, 4, 1, 0, 0, 3, 4, 25.0f, 5.0f},
        {3, 4, 200, 0, 0, 3, 4, 25.0f, 5.0f},               // the counter byte is unsigned
        {0, 0xFE, 3, 0, 0, 3, 4, 25.0f, 5.0f},              // period -2: divides by -3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << " " << c.period);
        Harness h;
        h.rdram.write({counters}, {0x61, 0x62, 0x63, 0x64});
        h.rdram.write({counters + c.slot}, {c.count});
        const uint32_t record = 0x80200000;
        h.rdram.write_words(record, {0x11111111, 0x22222222});
        put_s16(h, record + 8, c.x1);
        put_s16(h, record + 10, c.y1);
        put_s16(h, record + 12, c.x2);
        put_s16(h, record + 14, c.y2);
        // The fake hands back the case's own root, so the final product is checked independently
        // of how a square root is computed.
        Fake<fn::func_80323A50> root{[&](uint8_t*, velkor_context* x) { set_f32(x, 0, c.root); }};
        h.args({c.slot, c.period, record}).sets_float({0}).call(func_802CBD54);
        ASSERT_EQ(root.calls().size(), 1u);
        EXPECT_EQ(root.calls()[0].f12, c.d2);
        // The period becomes a signed byte first and loses 1 afterwards as an int. 0xFE gives -2
        // and then -3, so a count of 3 turns the distance 5 into -5.
        const float p = static_cast<float>(static_cast<int8_t>(c.period) - 1);
        const float expected = c.root * static_cast<float>(c.count) / p;
        EXPECT_EQ(f32_to_bits(h.f0()), f32_to_bits(expected));
        if (c.count == 0) {
            EXPECT_EQ(h.f0(), 0.0f);
        }
        // Among the cases this holds for count 8 with period 9. Multiplying and dividing by 8 are
        // exact in f32, so the root must come back unchanged.
        if (c.count == static_cast<uint8_t>(c.period - 1)) {
            EXPECT_EQ(h.f0(), c.root);
        }
    }
}

TEST(Group16_170, TheProgressMultipliesBeforeItDivides) {
    // 0.1 * 1 / 5 and 0.1 * (1 / 5) round differently in f32
    const float d = 0.1f;
    // This guard proves that the two groupings differ in their bits for these inputs. Without it
    // the final comparison could pass for either order.
    ASSERT_NE(f32_to_bits(d * 1.0f / 5.0f), f32_to_bits(d * (1.0f / 5.0f)));
    Harness h;
    h.rdram.write({counters}, {1});
    const uint32_t record = 0x80200000;
    Fake<fn::func_80323A50> root{[&](uint8_t*, velkor_context* x) { set_f32(x, 0, d); }};
    h.args({0, 6, record}).sets_float({0}).call(func_802CBD54);
    EXPECT_EQ(f32_to_bits(h.f0()), f32_to_bits(d * 1.0f / 5.0f));
}

// The offset (dx, dy) is rotated by the slot's angle and then moved to the centre (cx, cy). For
// 0x4000, a quarter of the 0x10000 circle, centre (160, 120) and offset (37, -11) give (160 + 11,
// 120 + 37) = (171, 157).
TEST(Group16_170, TheVertexIsTurnedByTheSlotAngle) {
    struct Case {
        uint32_t slot;
        int16_t angle;
        int16_t cx, cy, dx, dy, s, t;
    };
    const Case cases[] = {
        {1, 0x4000, 160, 120, 37, -11, 3, -2},    // a quarter turn: (cx - dy, cy + dx)
        {2, 0, -5, 7, 100, 50, 32, 32},           // no turn
        {0xFF, 0x1A30, 1000, -900, -333, 271, -1, 1200},
        {3, static_cast<int16_t>(0xE123), 0, 0, 7777, -8191, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        Harness h;
        sub16::plant_sine_table(h);
        const int32_t slot = static_cast<int8_t>(c.slot);
        put_s16(h, angles + 2 * static_cast<uint32_t>(slot), c.angle);
        const uint32_t colour = 0x80210000;
        h.rdram.write({colour}, {0x9A, 0x3B, 0xC7, 0x44});
        std::vector<float> rounded;
        Fake<fn::func_802D22C4> round{[&](uint8_t* r, velkor_context* x) {
            rounded.push_back(get_f32(x, 12));
            unit16c::round_half_away(r, x);
        }};
        Fake<fn::func_802D2210> vertex;
        auto s16 = [](int16_t v) { return static_cast<uint32_t>(static_cast<int32_t>(v)); };
        // The 0x7F0000 dirties the upper half of a non-negative cx: 1000 arrives as 0x7F03E8 and
        // must still count as 1000, so the argument has to be read as an s16.
        h.args({0x80220000, 0x0B, c.slot, colour})
            .stack_args({s16(c.cx) | 0x7F0000, s16(c.cy), s16(c.dx), s16(c.dy), s16(c.s), s16(c.t)})
            .call(func_802CBFE8);
        const uint32_t a = static_cast<uint16_t>(c.angle);
        const float sn = records::sine(h.rdram.data(), a), cs = records::cosine(h.rdram.data(), a);
        const float x = cs * c.dx - sn * c.dy + c.cx;
        const float y = sn * c.dx + cs * c.dy + c.cy;
        ASSERT_EQ(rounded.size(), 2u);
        EXPECT_EQ(f32_to_bits(rounded[0]), f32_to_bits(x));
        EXPECT_EQ(f32_to_bits(rounded[1]), f32_to_bits(y));
        ASSERT_EQ(vertex.calls().size(), 1u);
        const double rx = x < 0 ? x - 0.5 : x + 0.5, ry = y < 0 ? y - 0.5 : y + 0.5;
        // Rounding is half away from zero: 0.5 is added or subtracted in double and the cast
        // truncates. The third coordinate is fixed at -1, s and t are scaled by 32, and alpha is
        // 255 although the fourth colour byte is 0x44.
        const std::array<uint32_t, 11> expected = {0x80220000, 0x0B, unit16c::w(static_cast<int32_t>(rx)),
                                                   unit16c::w(static_cast<int32_t>(ry)), 0xFFFFFFFF,
                                                   unit16c::w(c.s * 32), unit16c::w(c.t * 32), 0x9A, 0x3B, 0xC7, 255};
        EXPECT_EQ(unit16c::vertex_args(vertex.calls()[0]), expected);
        if (c.angle == 0x4000) {
            EXPECT_EQ(expected[2], unit16c::w(c.cx - c.dy));
            EXPECT_EQ(expected[3], unit16c::w(c.cy + c.dx));
        }
    }
}

TEST(Group16_170, TheTurnKeepsItsFloatOrder) {
    // cos dx - sin dy + cx: the sums' groupings round differently here
    Harness h;
    sub16::plant_sine_table(h);
    const int16_t angle = 160;
    put_s16(h, angles, angle);
    std::vector<float> rounded;
    Fake<fn::func_802D22C4> round{[&](uint8_t* r, velkor_context* x) {
        rounded.push_back(get_f32(x, 12));
        unit16c::round_half_away(r, x);
    }};
    Fake<fn::func_802D2210> vertex;
    const float sn = records::sine(h.rdram.data(), angle), cs = records::cosine(h.rdram.data(), angle);
    const float dx = 12345.0f, dy = -23457.0f, cx = -28990.0f, cy = -28990.0f;
    // Both guards show that the chosen numbers tell the groupings apart. The numbers also have to
    // fit an s16, since that is how they are passed.
    ASSERT_NE(f32_to_bits(cs * dx - sn * dy + cx), f32_to_bits(cs * dx - (sn * dy - cx)));
    ASSERT_NE(f32_to_bits(sn * dx + cs * dy + cy), f32_to_bits(sn * dx + (cs * dy + cy)));
    h.args({0x80220000, 0, 0, 0x80210000}).stack_args({unit16c::w(-28990), unit16c::w(-28990), 12345, unit16c::w(-23457), 0, 0}).call(func_802CBFE8);
    ASSERT_EQ(rounded.size(), 2u);
    EXPECT_EQ(f32_to_bits(rounded[0]), f32_to_bits(cs * dx - sn * dy + cx));
    EXPECT_EQ(f32_to_bits(rounded[1]), f32_to_bits(sn * dx + cs * dy + cy));
}
