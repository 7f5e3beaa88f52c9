// Random offset, point rotation and a spawn routine.
#include "object_lists.h"

#include <cmath>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

// Checks a two-sided random offset, the rotation of a point about a stored centre, and a spawn
// that can be skipped. Random draws and spawned objects come from Fakes, so the results are exact.
// The rotation is tested twice: once with four planted table entries that expose the order of the
// float sums, and once against a full sine table with the formula recomputed in the test.
TEST(Group13_168, RandomMagnitude) {
    struct Case {
        float r;
        int32_t result;
    };
    // The rows fit r x 2000 - 1000 truncated toward zero, then moved 1000 away from zero, with 0
    // counted as positive. For 0.4999 that is -0.2, then 0, then 1000; for 0.4994 it is -1.2, then
    // -1, then -1001. Nothing between -1000 and 999 comes out.
    const Case cases[] = {{0.0f, -2000}, {0.4999f, 1000}, {0.4994f, -1001}, {0.5f, 1000}, {0.75f, 1500}, {0.99999994f, 1999}, {0.2503f, -1499}};
    for (const Case& c : cases) {
        Fake<fn::func_80383CB4> random([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.r); });
        Harness h;
        h.sets({reg::v0}).call(func_802DFE00);
        EXPECT_EQ(static_cast<int32_t>(h.v0()), c.result) << c.r;
    }
}

// u = (cb x - (ca sb) y) - (sb sa) z and v = (sb x + (ca cb) y) - (cb sa) z, left to right: with these planted
// sines the other groupings truncate to 471 (not 470) and -196 (not -197).
TEST(Group13_168, PointRotationSumsLeftToRight) {
    struct Case {
        float ca, sa, cb, sb;
        int32_t x, y, z; // about the point (10, -20, 30)
        uint32_t at;     // the coordinate the grouping tells
        int32_t want;
    };
    // The wanted values include the centre added back: 470 + 10 = 480 for the first row and -197 -
    // 20 = -217 for the second.
    const Case cases[] = {{0.241f, 0.902f, -0.543f, -0.708f, -320, 253, 414, 0x80320000, 480},
                          {-0.154f, -0.725f, 0.642f, -0.241f, 109, 140, -308, 0x80320004, -217}};
    for (const Case& c : cases) {
        Harness h;
        // An angle selects a table entry by its upper 12 bits: 0x1000 >> 4 = 0x100, times 4 bytes
        // per float. The cosine base lies 0x400 entries, a quarter turn, after the sine base, so
        // the four writes here land in different slots.
        h.rdram.write_f32(0x80386000 + 4 * 0x100, c.sa); // a = 0x1000
        h.rdram.write_f32(0x80387000 + 4 * 0x100, c.ca);
        h.rdram.write_f32(0x80386000 + 4 * 0x200, c.sb); // b = 0x2000, stored as -0x2000
        h.rdram.write_f32(0x80387000 + 4 * 0x200, c.cb);
        write_s16(h, 0x80361428, 10);
        write_s16(h, 0x8036142A, -20);
        write_s16(h, 0x8036142C, 30);
        h.rdram.plant_table<uint16_t>(0x80361430, {0x1000, static_cast<uint16_t>(-0x2000)});
        h.rdram.write_words(0x80320000, {static_cast<uint32_t>(c.x), static_cast<uint32_t>(c.y), static_cast<uint32_t>(c.z)});
        h.args({0x80320000, 0x80320004, 0x80320008}).call(func_802E065C, {{0x80320000, 12}});
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(c.at)), c.want) << std::hex << c.at;
    }
}

TEST(Group13_168, PointRotation) {
    struct Case {
        uint16_t a;
        int16_t b;
        int32_t x, y, z;
    };
    const Case cases[] = {{0, 0, 130, -70, 45}, {0x4000, 0, 130, -70, 45}, {0, 0x4000, 130, -70, 45},
                          {0x1230, -0x2345, -1000, 250, 77}};
    for (const Case& c : cases) {
        Harness h;
        plant_sine_table(h);
        write_s16(h, 0x80361428, -10); // the s16 centre, below zero in x, y and z
        write_s16(h, 0x8036142A, -20);
        write_s16(h, 0x8036142C, -30);
        h.rdram.plant_table<uint16_t>(0x80361430, {c.a, static_cast<uint16_t>(c.b)});
        h.rdram.write_words(0x80320000, {static_cast<uint32_t>(c.x), static_cast<uint32_t>(c.y), static_cast<uint32_t>(c.z)});
        h.args({0x80320000, 0x80320004, 0x80320008}).call(func_802E065C, {{0x80320000, 12}});
        // The routine turns by the negated second angle, and the 16-bit cast wraps it: -0x2345
        // becomes 0x2345, which reads entry 0x234.
        const uint16_t nb = static_cast<uint16_t>(-c.b);
        auto sn = [&](uint16_t t) { return h.rdram.f32(0x80386000 + 4 * (t >> 4)); };
        auto cs = [&](uint16_t t) { return h.rdram.f32(0x80387000 + 4 * (t >> 4)); };
        const float ca = cs(c.a), sa = sn(c.a), cb = cs(nb), sb = sn(nb);
        const float X = static_cast<float>(c.x + 10), Y = static_cast<float>(c.y + 20), Z = static_cast<float>(c.z + 30);
        const float u = cb * X - (ca * sb) * Y - (sb * sa) * Z;
        const float v = sb * X + (ca * cb) * Y - (cb * sa) * Z;
        const float w = ca * Z + sa * Y;
        // Truncation comes before the centre is added back. With u = 5.5 that gives 5 - 10 = -5,
        // whereas truncating 5.5 - 10 = -4.5 would give -4.
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(0x80320000)), static_cast<int32_t>(std::trunc(u)) - 10) << c.a;
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(0x80320004)), static_cast<int32_t>(std::trunc(v)) - 20) << c.a;
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(0x80320008)), static_cast<int32_t>(std::trunc(w)) - 30) << c.a;
        // With both angles 0 the cosines are 1 and the sines 0, so the point must return to where
        // it started.
        if (c.a == 0 && c.b == 0) {
            EXPECT_EQ(static_cast<int32_t>(h.rdram.word(0x80320000)), c.x);
            EXPECT_EQ(static_cast<int32_t>(h.rdram.word(0x80320004)), c.y);
            EXPECT_EQ(static_cast<int32_t>(h.rdram.word(0x80320008)), c.z);
        }
    }
}

TEST(Group13_168, ConditionalSpawn) {
    constexpr uint32_t spawned = 0x8033D488 + 0x260 * 120;
    {
        Fake<fn::func_802E20A0> turn;
        Fake<fn::func_8029E9AC> spawn;
        Harness h;
        h.args({7, 0, 1, 2}).stack_args({3, 4, 5}).call(func_802E21DC);
        EXPECT_TRUE(gvda::testing::call_log().empty());
        // With 0 as the second argument neither fake runs and v0 still holds the value it had
        // before the call.
        EXPECT_EQ(h.v0(), gvda::testing::Context::sentinel(reg::v0) & 0xFFFFFFFF);
    }
    Fake<fn::func_802E20A0> turn([](uint8_t*, velkor_context* ctx) { returns(ctx, 0xFFFF8000); });
    Fake<fn::func_8029E9AC> spawn([](uint8_t*, velkor_context* ctx) { returns(ctx, spawned); });
    Harness h;
    // The upper halves are filled with bits that must be dropped: 0x0001FF38 is read as the signed
    // halfword 0xFF38 = -200, 0xFFFF0190 as 400, and 0x1234007F reaches the turn call as 0x7F.
    h.args({88, 0x13004000, 0x0001FF38, 0x00000064}).stack_args({0xFFFF0190, 0x1234007F, 0x000000C3}).sets({reg::v0})
        .call(func_802E21DC, {{spawned + 0x188, 4}});
    EXPECT_EQ(h.v0(), spawned);
    ASSERT_EQ(turn.calls().size(), 1u);
    EXPECT_EQ(turn.calls()[0].a[0], 0x7Fu);
    ASSERT_EQ(spawn.calls().size(), 1u);
    EXPECT_EQ(spawn.calls()[0].a, (std::array<uint32_t, 4>{0x80360E88, 0, 88, 0x13004000}));
    EXPECT_EQ(spawn.calls()[0].stack_words<6>(),
              (std::array<uint32_t, 6>{static_cast<uint32_t>(-200), 100, 400, 0, 0xFFFF8000, 0}));
    // The last argument ends up in the top byte of the word: 0xC3 becomes 0xC3000000.
    EXPECT_EQ(h.rdram.word(spawned + 0x188), 0xC3000000u);
}
