// Clamped offsets and fractions of a span.
#include "game_test_kit.h"

#include <cmath>

using namespace gvda;
using gvda::testing::Harness;

namespace {
constexpr uint32_t record = 0x80320000;
constexpr uint32_t global_x = 0x80361304, global_z = 0x8036130C;

void plant_record(Harness& h, float x, float z, float span, uint8_t flags) {
    h.rdram.write(record + 6, {flags});
    h.rdram.write_f32(record + 0x10, x);
    h.rdram.write_f32(record + 0x14, 111.0f);
    h.rdram.write_f32(record + 0x18, z);
    h.rdram.write_f32(record + 0x74, span);
}
} // namespace

TEST(Group13_165, OffsetsClampedToTheSpan) {
    struct Case {
        float own, global, span, expected;
    };
    // func_802D2B08: own - global; func_802D2D80: global - own.
    const Case cases[] = {
        {10.0f, 12.0f, 50.0f, 0.0f},   // the global past the record's coordinate
        {100.0f, 20.0f, 50.0f, 50.0f}, // farther than the span
        {100.0f, 50.0f, 50.0f, 50.0f}, // exactly the span
        {100.0f, 51.0f, 50.0f, 49.0f}, // just inside
        {30.0f, 30.0f, 50.0f, 0.0f},   // no distance
        {30.5f, 30.0f, 0.25f, 0.25f},
        {9.0f, 10.0f, -5.0f, 0.0f},  // a negative span: the zero bound is tested first
        {13.0f, 10.0f, -5.0f, -5.0f},
    };
    for (const Case& c : cases) {
        {
            Harness h;
            plant_record(h, -7777.0f, c.own, c.span, 0x3F);
            h.rdram.write_f32(global_z, c.global);
            h.rdram.write_f32(global_x, 9999.0f);
            h.args({record}).sets_float({0}).call(func_802D2B08);
            EXPECT_EQ(h.f0(), c.expected) << c.own << " " << c.global;
        }
        {
            Harness h;
            plant_record(h, 0.0f, -7777.0f, c.span, 0x3F);
            // global - x = own - global with x = global - (own - global).
            h.rdram.write_f32(record + 0x10, c.global - (c.own - c.global));
            h.rdram.write_f32(global_x, c.global);
            h.rdram.write_f32(global_z, 9999.0f);
            h.args({record}).sets_float({0}).call(func_802D2D80);
            EXPECT_EQ(h.f0(), c.expected) << c.own << " " << c.global;
        }
    }
}

TEST(Group13_165, FractionPointByFirstFlagBit) {
    struct Case {
        uint8_t flags;
        int point; // 1, 2, 3 quarters; 0 keeps f0
    };
    const Case cases[] = {{0x20, 1}, {0x21, 1}, {0x10, 2}, {0x1F, 2}, {0x08, 3}, {0x0C, 3}, {0x04, 1},
                          {0x06, 1}, {0x02, 2}, {0x03, 2}, {0x01, 3}, {0x00, 0}, {0xC0, 0}};
    for (const Case& c : cases) {
        Harness h;
        plant_record(h, 1.0f, 2.0f, 10.0f, c.flags);
        h.args({record}).call(func_802D2C40);
        const float expected[] = {0.0f, 2.5f, 5.0f, 7.5f};
        if (c.point == 0) {
            EXPECT_EQ(get_fpr_bits(h.ctx.get(), 0), gvda::testing::Context::float_sentinel(0)) << int(c.flags);
        } else {
            EXPECT_EQ(h.f0(), expected[c.point]) << int(c.flags);
        }
    }
    // Three quarters in double precision: 3 * span overflows a single but not a double.
    Harness h;
    plant_record(h, 1.0f, 2.0f, 3.0e38f, 0x01);
    h.args({record}).sets_float({0}).call(func_802D2C40);
    EXPECT_EQ(h.f0(), static_cast<float>(static_cast<double>(3.0e38f) * 3.0 / 4.0));
    EXPECT_TRUE(std::isfinite(h.f0()));
}
