// Angle, height and offset routines.
#include "object_lists.h"

#include <cmath>
#include <limits>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {
// Floats that reach a routine in integer registers or on the stack are handed over as raw bits,
// without conversion to an integer.
uint32_t bits(float f) { return f32_to_bits(f); }
// func_802CE690 and func_802CEF6C set this byte when they replace a value, and func_802CDC40 reads
// it to choose its height, so the tests below share it.
constexpr uint32_t flag_byte = 0x803612B4;
} // namespace

// The arctangent gets second point minus first: 35 - 10 = 25 and -5 - 20 = -25. The extreme case
// gives 65535, which does not fit a signed halfword, so the subtraction has to be done in a wider
// type. Of the angle the low 16 bits are kept, zero-extended: 0xFFFF9ABC becomes 0x9ABC.
TEST(Group13_163, AngleBetweenStoredPoints) {
    struct Case {
        int16_t x0, z0, x1, z1;
        float dx, dz;
    };
    const Case cases[] = {{10, 20, 35, -5, 25.0f, -25.0f}, {-32768, 32767, 32767, -32768, 65535.0f, -65535.0f},
                          {-10, -20, -35, 5, -25.0f, 25.0f}};
    for (const Case& c : cases) {
        Fake<fn::func_8037A9A8> atan([](uint8_t*, velkor_context* ctx) { returns(ctx, 0xFFFF9ABC); });
        Harness h;
        const uint32_t r = 0x80320000;
        write_s16(h, r + 8, c.x0);
        write_s16(h, r + 10, c.z0);
        write_s16(h, r + 12, c.x1);
        write_s16(h, r + 14, c.z1);
        h.args({r}).sets({reg::v0}).call(func_802CBE64);
        ASSERT_EQ(atan.calls().size(), 1u);
        EXPECT_EQ(atan.calls()[0].f12, c.dx);
        EXPECT_EQ(atan.calls()[0].f14, c.dz);
        EXPECT_EQ(h.v0(), 0x9ABCu);
    }
}

// The list is built when three things hold together: mode 1, an area pointer that is not null, and
// code 10. The code is reached through two pointers, from the area to the address at its +0x24 and
// from there to a byte. If one condition fails, the result is 0 and the node stays unchanged.
TEST(Group13_163, NodeListOnlyForModeOneAndCodeTen) {
    struct Case {
        uint32_t mode;
        bool area;
        uint8_t code;
        bool builds;
    };
    const Case cases[] = {{1, true, 10, true}, {2, true, 10, false}, {0, true, 10, false},
                          {1, false, 10, false}, {1, true, 11, false}, {1, true, 9, false}};
    for (const Case& c : cases) {
        Fake<fn::func_802CCDC8> build([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80345678); });
        Harness h;
        const uint32_t node = 0x80320000;
        h.rdram.write_words(0x8032DDCC, {c.area ? 0x80330000u : 0u});
        // The pointer is odd on purpose; the code is a single byte, so no alignment may be
        // assumed.
        h.rdram.write_words(0x80330024, {0x80331003});
        h.rdram.write(0x80331003, {c.code});
        h.rdram.write(node + 2, {0x12, 0x34});
        h.args({c.mode, node, 0xCAFE0001}).sets({reg::v0}).call(func_802CD1E8, {{node + 2, 2}});
        ASSERT_EQ(build.calls().size(), c.builds ? 1u : 0u);
        if (c.builds) {
            EXPECT_EQ(h.v0(), 0x80345678u);
            EXPECT_EQ(a3(build.calls()[0]), (std::array<uint32_t, 3>{1, node, 0xCAFE0001}));
            // The high byte of the halfword is replaced by 5 and the low byte survives: 0x1234
            // becomes 0x0534.
            EXPECT_EQ(h.rdram.half(node + 2), 0x0534u);
        } else {
            EXPECT_EQ(h.v0(), 0u);
            EXPECT_EQ(h.rdram.half(node + 2), 0x1234u);
        }
    }
}

// The angle is a 16-bit turn, and its top 12 bits index a table of 4096 steps, so the low four
// bits have no effect: 0xC008 reads entry 0xC00. The cosine is the same table read 0x1000 bytes
// further on, which is 1024 entries or a quarter turn.
TEST(Group13_163, OffsetRotatedByObjectAngle) {
    for (uint16_t angle : {uint16_t{0x1230}, uint16_t{0xC008}, uint16_t{0}}) {
        Harness h;
        plant_sine_table(h);
        h.rdram.write_words(0x8032DF00, {0x80330000});
        h.rdram.write(0x803300D6, {static_cast<uint8_t>(angle >> 8), static_cast<uint8_t>(angle)});
        const float x = 3.75f, z = -11.5f;
        h.args({0x80320000, 0x80320010, bits(x), bits(z)}).call(func_802CD280, {{0x80320000, 4}, {0x80320010, 4}});
        // The expected values use the planted table entries, not std::sin, because the results are
        // compared for exact equality.
        const float s = h.rdram.f32(0x80386000 + 4 * (angle >> 4));
        const float c = h.rdram.f32(0x80387000 + 4 * (angle >> 4));
        EXPECT_EQ(h.rdram.f32(0x80320000), c * x - z * s) << angle;
        EXPECT_EQ(h.rdram.f32(0x80320010), s * x + z * c) << angle;
    }
}

// The level is widened to double before the comparison. If the limit were rounded to single it
// would become 0.5, and the first case would wrongly give 0. A NaN level fails the comparison, so
// the value 7 is kept.
TEST(Group13_163, ZeroAtOrAboveLevelLimit) {
    const double limit = 0.5 + std::ldexp(1.0, -40); // a single 0.5 lies just below it
    struct Case {
        float level, expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {{0.5f, 7.0f}, {0.5000001f, 0.0f}, {100.0f, 0.0f}, {-1.0f, 7.0f}, {nan, 7.0f}};
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_f64(0x80338080, limit);
        h.float_args(7.0f, c.level).sets_float({0}).call(func_802CD444);
        EXPECT_EQ(h.f0(), c.expected) << c.level;
    }
}

namespace {
// The numbers in angle24 and angle28 are byte offsets in the twelve-word block passed below: words
// 9 and 10 are at 0x24 and 0x28.
struct Placement {
    float x, y, z, fixed, distance, angle24, angle28;
};

// The fakes use the single-precision overloads, as the expected values do, so both sides round
// alike and can be compared exactly.
void cos_fake(uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, static_cast<float>(std::cos(get_f32(ctx, 12)))); }
void sin_fake(uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, static_cast<float>(std::sin(get_f32(ctx, 12)))); }
} // namespace

// The position is found first and the height afterwards. A set flag byte selects the fixed height,
// ahead of modes 0 and 1. Without it mode 0 uses the floor lookup and mode 1 the block routine,
// while modes 2 and -1 leave the height output unwritten.
TEST(Group13_163, PointPlacedWithHeightByMode) {
    struct Case {
        int8_t mode;
        bool flag;
        int height_source; // 0 unwritten, 1 the fixed height, 2 the block routine, 3 the floor lookup
    };
    const Case cases[] = {{0, false, 3}, {1, false, 2}, {2, false, 0}, {-1, false, 0}, {0, true, 1}, {1, true, 1}};
    const Placement s = {100.0f, 20.0f, -300.0f, 42.5f, 50.0f, 60.0f, 30.0f};
    for (const Case& c : cases) {
        Fake<fn::func_80325310> cosine(cos_fake);
        Fake<fn::func_80325480> sine(sin_fake);
        // The multipliers come back through two pointers as signed bytes. Negative values are used
        // so that an unsigned read, giving 253 and 254, would show up in the position.
        Fake<fn::func_802CDB74> multipliers([](uint8_t* rdram, velkor_context* ctx) {
            sb(rdram, gpr(ctx, reg::a2), static_cast<uint8_t>(-3)); // both s8
            sb(rdram, gpr(ctx, reg::a3), static_cast<uint8_t>(-2));
        });
        Fake<fn::func_802CDB20> block_height([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 77.5f); });
        // This routine also has an output pointer in a3, which the fake fills as well as returning
        // the height.
        Fake<fn::func_803814B8> floor([](uint8_t* rdram, velkor_context* ctx) {
            sw(rdram, gpr(ctx, reg::a3), 0);
            set_f32(ctx, 0, 12.25f);
        });
        Harness h;
        h.rdram.write_f64(0x803380B0, M_PI);
        h.rdram.write_f64(0x803380B8, 180.0);
        h.rdram.write_f64(0x803380C0, 2.0 * M_PI);
        h.rdram.write_f64(0x803380C8, 360.0);
        h.rdram.write(flag_byte, {static_cast<uint8_t>(c.flag ? 1 : 0)});
        const uint32_t p1 = 0x80320000, p2 = 0x80320004, p3 = 0x80320008;
        // The pattern marks the height as untouched; modes 2 and -1 must leave it in place.
        h.rdram.write_words(p2, {0xDEADBEEF});
        // The words that play no part in the position have distinct patterns, so a shifted or
        // missing word is noticed when the block is passed on.
        const uint32_t words[12] = {bits(s.x),        bits(s.y),       bits(s.z),      bits(s.fixed),
                                    bits(s.distance), 0x11111111,      0x22222222,     0x33333333,
                                    0x44444444,       bits(s.angle24), bits(s.angle28), 0x55555555};
        // The block is passed by value: three words in a1 to a3, the other nine on the stack, then
        // the three output pointers and the mode. The 0x7700 above the mode byte checks that the
        // low byte alone counts and is sign-extended, so 0x77FF means -1.
        h.args({static_cast<uint32_t>(-5), words[0], words[1], words[2]})
            .stack_args({words[3], words[4], words[5], words[6], words[7], words[8], words[9], words[10], words[11], p1, p2,
                         p3, static_cast<uint32_t>(static_cast<uint8_t>(c.mode)) | 0x7700})
            .call(func_802CDC40, {{p1, 12}});
        // Traced with the numbers: alpha is 30 degrees and beta 60, so r = 50 * cos 30 = 43.30, a
        // = -3 * 50 / 2 = -75 and b = -2 * 43.30 / 2 = -43.30. Then x = 100 - 37.5 - 37.5 = 25 and
        // z = -300 - 21.65 + 64.95 = -256.70, apart from rounding.
        const float alpha = static_cast<float>(M_PI * 30.0 / 180.0);
        const float beta = static_cast<float>(2.0 * M_PI * 60.0 / 360.0);
        const float r = s.distance * static_cast<float>(std::cos(alpha));
        // The product is single and the halving double, before the result is narrowed again. The
        // types and the brackets here and in the sums below follow the routine's order of
        // operations; regrouping them can change the last bit and break the exact comparison.
        const float a = static_cast<float>(static_cast<double>(-3.0f * s.distance) / 2.0);
        const float b = static_cast<float>(static_cast<double>(-2.0f * r) / 2.0);
        const float sb_ = static_cast<float>(std::sin(beta)), cb = static_cast<float>(std::cos(beta));
        const float x = s.x + (b * sb_ + a * cb), z = s.z + (b * cb - a * sb_);
        EXPECT_EQ(h.rdram.f32(p1), x);
        EXPECT_EQ(h.rdram.f32(p3), z);
        ASSERT_EQ(cosine.calls().size(), 3u);
        EXPECT_EQ(cosine.calls()[0].f12, alpha);
        EXPECT_EQ(cosine.calls()[1].f12, beta);
        ASSERT_EQ(sine.calls().size(), 2u);
        EXPECT_EQ(sine.calls()[0].f12, beta);
        ASSERT_EQ(multipliers.calls().size(), 1u);
        EXPECT_EQ(multipliers.calls()[0].a[0], static_cast<uint32_t>(-5));
        EXPECT_EQ(multipliers.calls()[0].a[1], static_cast<uint32_t>(static_cast<int32_t>(c.mode)));
        // The comparison stops at six calls, since modes 0 and 1 add a height lookup after them.
        // The sequence is cosine of alpha, the multipliers, sine and cosine of beta for x, then
        // cosine and sine of beta for z; beta's functions are computed anew for z.
        const std::vector<fn::Id> all = callees();
        ASSERT_GE(all.size(), 6u);
        const std::vector<fn::Id> order(all.begin(), all.begin() + 6);
        EXPECT_EQ(order, (std::vector<fn::Id>{fn::func_80325310, fn::func_802CDB74, fn::func_80325480, fn::func_80325310,
                                              fn::func_80325310, fn::func_80325480}));
        ASSERT_EQ(block_height.calls().size(), c.height_source == 2 ? 1u : 0u);
        ASSERT_EQ(floor.calls().size(), c.height_source == 3 ? 1u : 0u);
        // The table is indexed by height_source; entry 0 is the planted pattern, so the unwritten
        // case needs no branch of its own.
        const float heights[] = {bits_to_f32(0xDEADBEEF), s.fixed, 77.5f, 12.25f};
        EXPECT_EQ(h.rdram.word(p2), bits(heights[c.height_source])) << int(c.mode);
        if (c.height_source == 2) {
            const auto& call = block_height.calls()[0];
            // The whole twelve-word block is forwarded unchanged, four words in registers and
            // eight on the stack, followed by the new x and z.
            EXPECT_EQ(call.a, (std::array<uint32_t, 4>{words[0], words[1], words[2], words[3]}));
            for (uint32_t i = 0; i < 8; ++i) {
                EXPECT_EQ(call.stack[i], words[4 + i]) << i;
            }
            EXPECT_EQ(call.stack[8], bits(x));
            EXPECT_EQ(call.stack[9], bits(z));
        }
        if (c.height_source == 3) {
            const auto& call = floor.calls()[0];
            // The lookup is made at the new x and z but with the y that came in. After two floats
            // in f12 and f14 the third argument travels in a2 as raw bits.
            EXPECT_EQ(call.f12, x);
            EXPECT_EQ(call.f14, s.y);
            EXPECT_EQ(call.a[2], bits(z));
        }
    }
}

// The first argument picks one of two record pointers, and the code at the record's +0x38 picks
// the routine and its last two arguments. Codes 0, 28 and 52 call a routine and give 1. Code 51
// calls nothing and gives 0; the unlisted codes tried here (-1, 1 and 29) call nothing and give 2.
TEST(Group13_163, RoutineByRecordCode) {
    struct Case {
        uint32_t which;
        int16_t code;
        int routine; // 0 none, 1 func_802CE2BC, 2 func_802CE3EC
        uint32_t a3, fifth, result;
    };
    const Case cases[] = {{0, 0, 1, 21, 33, 1}, {1, 0, 1, 21, 33, 1}, {0, 28, 2, 0, 5, 1}, {1, 52, 1, 5, 14, 1},
                          {0, 51, 0, 0, 0, 0},  {1, 1, 0, 0, 0, 2},    {0, -1, 0, 0, 0, 2}, {0, 29, 0, 0, 0, 2}};
    for (const Case& c : cases) {
        Fake<fn::func_802CE2BC> first;
        Fake<fn::func_802CE3EC> second;
        Harness h;
        h.rdram.write_words(0x80361158, {0x80320000, 0x80321000});
        const uint32_t r = c.which == 0 ? 0x80320000 : 0x80321000;
        const uint32_t other = c.which == 0 ? 0x80321000 : 0x80320000;
        write_s16(h, r + 0x38, c.code);
        write_s16(h, r + 0x40, -1234);
        // The other record gets different values, so reading the wrong one changes both the code
        // and the third argument.
        write_s16(h, other + 0x38, 77);
        write_s16(h, other + 0x40, 555);
        h.args({c.which, 0x123456F0, 0x80339999}).sets({reg::v0}).call(func_802CE524);
        EXPECT_EQ(h.v0(), c.result) << c.code;
        ASSERT_EQ(first.calls().size(), c.routine == 1 ? 1u : 0u);
        ASSERT_EQ(second.calls().size(), c.routine == 2 ? 1u : 0u);
        if (c.routine == 0) {
            continue;
        }
        const auto& call = c.routine == 1 ? first.calls()[0] : second.calls()[0];
        // The second argument is cut to its low byte without sign extension, 0x123456F0 to 0xF0,
        // while the halfword at +0x40 is sign-extended to -1234.
        EXPECT_EQ(call.a, (std::array<uint32_t, 4>{0x80339999, 0xF0, static_cast<uint32_t>(-1234), c.a3}));
        EXPECT_EQ(call.stack[0], c.fifth);
    }
}

// At level 19 with floor 1 the value is held between two bounds, and a value outside is set to a
// point inside the range rather than to the bound: 250.5 becomes 240, while exactly 250 stays.
// Level 22 needs floor 1 and area 1, and there -500 becomes 5. The flag byte reads 1 when the
// value was replaced.
TEST(Group13_163, ValueKeptInRange) {
    struct Case {
        int16_t level, floor, area;
        float v, expected;
        bool flag;
    };
    // Range: below -100 + 2^-30 it becomes -90, above 250 it becomes 240.
    const Case cases[] = {
        {19, 1, 0, -100.0f, -90.0f, true},  {19, 1, 0, -99.0f, -99.0f, false}, {19, 1, 0, 250.0f, 250.0f, false},
        {19, 1, 0, 250.5f, 240.0f, true},   {19, 0, 0, -500.0f, -500.0f, false}, {18, 1, 0, -500.0f, -500.0f, false},
        {22, 1, 1, -500.0f, 5.0f, true},    {22, 1, 0, -500.0f, -500.0f, false}, {22, 2, 1, 7.0f, 7.0f, false},
        {19, 1, 1, 10.0f, 10.0f, false},
    };
    for (const Case& c : cases) {
        Harness h;
        // The small offset vanishes in single precision. A value of -100 lies below this bound
        // when compared as double but not when compared as single, so the first case settles which
        // is used.
        h.rdram.write_f64(0x803380D0, -100.0 + std::ldexp(1.0, -30));
        h.rdram.write_f32(0x803380D8, -90.0f);
        h.rdram.write_f64(0x803380E0, 250.0);
        h.rdram.write_f32(0x803380E8, 240.0f);
        write_s16(h, 0x8032DDF8, c.level);
        write_s16(h, 0x803612B2, c.floor);
        write_s16(h, 0x8033BACA, c.area);
        h.rdram.write_f32(0x8032000C, c.v);
        h.args({0x80320000}).call(func_802CE690, {{0x8032000C, 4}, {flag_byte, 1}});
        EXPECT_EQ(h.rdram.f32(0x8032000C), c.expected) << c.level << " " << c.v;
        EXPECT_EQ(h.rdram.byte(flag_byte), c.flag ? 1 : 0) << c.level << " " << c.v;
    }
    // The lower bound is tested first and the upper one only otherwise: with the two crossed (-100 and -200),
    // -150 becomes the lower bound's -90.
    Harness h;
    h.rdram.write_f64(0x803380D0, -100.0);
    h.rdram.write_f32(0x803380D8, -90.0f);
    h.rdram.write_f64(0x803380E0, -200.0);
    h.rdram.write_f32(0x803380E8, 240.0f);
    write_s16(h, 0x8032DDF8, 19);
    write_s16(h, 0x803612B2, 1);
    h.rdram.write_f32(0x8032000C, -150.0f);
    // If the upper bound were tested as well, the new -90 would exceed -200 and end as 240; a
    // result of -90 shows that the second test was skipped.
    h.args({0x80320000}).call(func_802CE690, {{0x8032000C, 4}, {flag_byte, 1}});
    EXPECT_EQ(h.rdram.f32(0x8032000C), -90.0f);
}

// The first height is stored in any case. Below the first floor the routine returns 1 and makes no
// second lookup. Otherwise the second height replaces the first if it is at least -500, not below
// the first height and not above y; equality passes in all three. With 40 and 39 the first stays,
// with 40 and 40 the second is taken.
TEST(Group13_163, HeightWithSecondSurface) {
    struct Case {
        float first, second, y;
        uint32_t v0;
        bool second_lookup, taken;
    };
    // Floors: first height below -1000 + 2^-30 is 1; a second height below -500 is ignored.
    const Case cases[] = {
        {-1000.0f, 0.0f, 0.0f, 1, false, false}, // below the first floor
        {-999.0f, 50.0f, 60.0f, 0, true, true},
        {-999.0f, 50.0f, 50.0f, 0, true, true},  // y equal to the second height
        {-999.0f, 50.0f, 49.0f, 0, true, false}, // y below it
        {40.0f, 40.0f, 60.0f, 0, true, true},    // second equal to the first
        {40.0f, 39.0f, 60.0f, 0, true, false},   // second below the first
        {-999.0f, -500.0f, 60.0f, 0, true, true},
        {-999.0f, -501.0f, 60.0f, 0, true, false},
    };
    for (const Case& c : cases) {
        Fake<fn::func_803814B8> floor([&](uint8_t* rdram, velkor_context* ctx) {
            sw(rdram, gpr(ctx, reg::a3), 0);
            set_f32(ctx, 0, c.first);
        });
        Fake<fn::func_80381BA0> surface([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.second); });
        Harness h;
        h.rdram.write_f64(0x803380F8, -1000.0 + std::ldexp(1.0, -30));
        h.rdram.write_f64(0x80338100, -500.0);
        const uint32_t height = 0x80320000, byte = 0x80320007;
        h.rdram.write(byte, {0x5A});
        // Two floats go in f12 and f14, the third as bits in a2, the height pointer in a3 and the
        // byte pointer on the stack. The two leading zeros fill a0 and a1, whose slots the first
        // two floats occupy.
        h.args({0, 0, bits(-77.0f), height}).float_args(12.0f, c.y).stack_args({byte}).sets({reg::v0})
            .call(func_802CEF6C, {{height, 4}, {byte, 1}, {flag_byte, 1}});
        EXPECT_EQ(h.v0(), c.v0) << c.first << " " << c.second;
        ASSERT_EQ(floor.calls().size(), 1u);
        EXPECT_EQ(floor.calls()[0].f12, 12.0f);
        EXPECT_EQ(floor.calls()[0].f14, c.y);
        EXPECT_EQ(floor.calls()[0].a[2], bits(-77.0f));
        ASSERT_EQ(surface.calls().size(), c.second_lookup ? 1u : 0u);
        if (c.second_lookup) {
            EXPECT_EQ(surface.calls()[0].f12, 12.0f);
            // The second lookup takes two coordinates, so the value that came in through a2 moves
            // to f14, where the first lookup had y.
            EXPECT_EQ(surface.calls()[0].f14, -77.0f);
        }
        EXPECT_EQ(h.rdram.f32(height), c.taken ? c.second : c.first);
        // The byte is written as 200 when the second height is taken; otherwise its old 0x5A must
        // remain.
        EXPECT_EQ(h.rdram.byte(byte), c.taken ? 200 : 0x5A);
        EXPECT_EQ(h.rdram.byte(flag_byte), c.taken ? 1 : 0);
    }
}

// The result is 600 plus the rounded turn, held within 360 either way, so it stays between 240 and
// 960. For 0.25 the turn is 90 and the result 690; for -1.01 it is -363.6, which is limited to
// -360 and gives 240.
TEST(Group13_163, TurnToClampedValue) {
    struct Case {
        float value;
        uint32_t expected;
    };
    // Divisor 1.0: the turn is value * 360, rounded half away from zero.
    const Case cases[] = {{0.0f, 600},           {-1.0f, 240},  {-1.01f, 240},  {-359.0f / 360.0f, 241},
                          {1.0f, 960},           {1.01f, 960},  {359.0f / 360.0f, 959}, {50.0f, 960},
                          {-50.0f, 240},        {0.25f, 690}};
    for (const Case& c : cases) {
        // This fake does real rounding, because the result depends on it; the value is narrowed to
        // a signed halfword and sign-extended, so negative turns stay negative in the register.
        Fake<fn::func_802D22C4> round([](uint8_t*, velkor_context* ctx) {
            const double f = get_f32(ctx, 12);
            returns(ctx, static_cast<uint32_t>(static_cast<int16_t>(f >= 0.0 ? std::trunc(f + 0.5) : std::trunc(f - 0.5))));
        });
        Harness h;
        h.rdram.write_f64(0x80338158, 1.0);
        h.args({static_cast<uint32_t>(-3), bits(c.value)}).sets({reg::v0}).call(func_802CF69C);
        EXPECT_EQ(h.v0(), c.expected) << c.value;
    }
    // The product is single, the division double.
    Fake<fn::func_802D22C4> round([](uint8_t*, velkor_context* ctx) { returns(ctx, 0); });
    Harness h;
    h.rdram.write_f64(0x80338158, 3.0);
    // The value is one step above 1, where precision shows: times 360 it is about 360.000043 in
    // double but 360.000031 in single, and after division by 3 the two still narrow to different
    // floats. It also shows that the input is not limited to 1 before the multiplication.
    const float value = 1.0000001f;
    h.args({0, bits(value)}).sets({reg::v0}).call(func_802CF69C);
    ASSERT_EQ(round.calls().size(), 1u);
    EXPECT_EQ(round.calls()[0].f12, static_cast<float>(static_cast<double>(value * 360.0f) / 3.0));
    // The fake returned a turn of 0, so the base of 600 is all that remains.
    EXPECT_EQ(h.v0(), 600u);
}
