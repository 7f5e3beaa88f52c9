// Player frame update pieces.
#include "object_test_kit.h"

#include <array>
#include <cmath>
#include <utility>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using gvda::testing::objects::put_s16;

namespace {

// The test plants its own records at these addresses. Every field offset in the tests is counted
// from P, O or M, so moving a base moves its fields with it, but the fixed globals such as
// 0x8033B280 stay where they are.
constexpr uint32_t P = 0x8033B170;
constexpr uint32_t O = 0x8033D488;
constexpr uint32_t M = 0x80300000;
constexpr uint32_t pointer = 0x8032D93C;
constexpr uint32_t flags_a = 0x8033C848;
constexpr Range player_range{P, 0xC8};
constexpr Range object_range{O, 0x260};
constexpr Range model_range{M, 0x10};

// Builds the pointer chain the functions follow: the global at 0x8032D93C leads to P, P + 0x88
// leads to O and P + 0x98 leads to M. It has to run before the call. The initialisation test does
// without it, because there the link from P to O is one of the results.
void player(Harness& h) {
    h.rdram.write_words(pointer, {P});
    h.rdram.write_words(P + 0x88, {O});
    h.rdram.write_words(P + 0x98, {M});
}

// Gives a float as its raw word, so that it can travel in the integer argument list of args. The
// heat gauge test passes its step d this way, in the second argument.
uint32_t bits(float f) { return f32_to_bits(f); }

} // namespace

TEST(Group14_115, EndOfFrameBookkeeping) {
    struct Case {
        const char* name;
        uint16_t flags_a;
        uint32_t action, interaction;
        // These bits are ORed into the half at P + 2 by the first faked step. If that step leaves
        // both 0x1 and 0x2 clear, 0x20 is expected in the result; either bit suppresses it, as
        // 0x401 and 0x402 show.
        uint16_t bits_from_steps;
        uint8_t countdown_a, countdown_b;
        uint16_t want_bits, want_flags_a;
    };
    // The half at flags_a loses 0x2000 unless the action has 0x04000000: 0xA000 becomes 0x8000,
    // while 0x2000 survives with that action bit and also adds 0x10 to the player's bits. An
    // interaction of 0x10 or 0x03 adds 0x400, and 0x0C does not.
    const Case cases[] = {
        {"plain frame", 0x8001, 0, 0, 0, 3, 0, 0x20, 0x8001},
        {"flag kept by the action", 0x2000, 0x04000000, 0, 0, 0, 1, 0x30, 0x2000},
        {"flag cleared", 0xA000, 0, 0, 0, 1, 1, 0x20, 0x8000},
        {"steps set bit 1, hit", 0, 0, 0x10, 0x1, 0, 0, 0x401, 0},
        {"steps set bit 2, other hit bits", 0, 0, 0x03, 0x2, 0, 0, 0x402, 0},
        {"no hit bits", 0, 0, 0x0C, 0, 0, 0, 0x20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stands in for work done by a step: it reads the half back and ORs into it instead of
        // storing a fresh value. Stale bits would therefore stay visible, and bits set here must
        // still be there after the function returns.
        auto step = [&](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t p = gpr(ctx, reg::a0);
            sh(rdram, p + 2, static_cast<uint16_t>(lhu(rdram, p + 2) | c.bits_from_steps));
        };
        Fake<fn::func_80253838> s1(step);
        Fake<fn::func_8025395C> s2;
        Fake<fn::func_80253A60> s3;
        Fake<fn::func_80253720> s4;
        Harness h;
        player(h);
        // Starting from 0xFFFF proves the order. The old bits must be gone before the first step
        // runs, since clearing them later would also lose the step's own 0x1 or 0x2.
        h.rdram.write(P + 0x02, {0xFF, 0xFF});
        // The first word must lose only its top byte, 0xAB123456 becoming 0x00123456, and the
        // second must end as zero. The third is the action word, which selects whether 0x2000 is
        // kept.
        h.rdram.write_words(P + 0x04, {0xAB123456, 0x77777777, c.action});
        h.rdram.write_words(O + 0x70, {0x00C0FFEE});
        h.rdram.write_words(O + 0x134, {c.interaction});
        h.rdram.write(P + 0x2A, {c.countdown_a, c.countdown_b});
        put_s16(h, flags_a, static_cast<int16_t>(c.flags_a));
        h.args({P}).call(func_80253D58, {player_range, {flags_a, 2}});
        EXPECT_EQ(h.rdram.word(P + 0x08), 0u);
        EXPECT_EQ(h.rdram.word(P + 0x04), 0x00123456u);
        EXPECT_EQ(h.rdram.word(P + 0xA4), 0x00C0FFEEu);
        EXPECT_EQ(h.rdram.half(P + 0x02), c.want_bits);
        EXPECT_EQ(h.rdram.half(flags_a), c.want_flags_a);
        // Both countdowns stop at zero instead of wrapping to 255, so 3 becomes 2, 1 becomes 0 and
        // 0 stays 0.
        EXPECT_EQ(h.rdram.byte(P + 0x2A), c.countdown_a == 0 ? 0u : c.countdown_a - 1u);
        EXPECT_EQ(h.rdram.byte(P + 0x2B), c.countdown_b == 0 ? 0u : c.countdown_b - 1u);
        const auto& log = call_log();
        // The assertion ends the test on a wrong count, so the loop below cannot index past the
        // log.
        ASSERT_EQ(log.size(), 4u);
        const fn::Id order[] = {fn::func_80253838, fn::func_8025395C, fn::func_80253A60, fn::func_80253720};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(log[i].callee, order[i]);
            EXPECT_EQ(log[i].a[0], P);
        }
        EXPECT_EQ(h.rdram.word(gvda::testing::stack_top), P) << "func_8025509C spills P";
    }
}

// The byte at P + 0xB4 drives the object's three scales. 255 means idle and leaves everything
// alone, 0 restores 1, 1, 1 and stays 0, values from 17 up hold the fixed squash, and 1 to 16 read
// the curve. Apart from 0 and 255, the byte drops by one per call.
TEST(Group14_115, SquashAndStretch) {
    struct Case {
        uint8_t k;
        bool calls;
        uint8_t want_k;
        std::array<float, 3> want;
    };
    // the curve ends at 0x8032DADB: bytes ... 10, 200, 50 (n = 2, 1, 0), unsigned
    const float c_y = 0.5f, c_xz = 0.25f;
    // On the curve n is k - 1 and the byte is read at 0x8032DADB - n. For k = 1 that is 50, giving
    // 1 + 50 x 0.25 / 100 = 1.125 sideways and 1 - 50 x 0.5 / 100 = 0.75 in height. For k = 2 the
    // byte is 200 and the height becomes 0; read as signed it would be -56 and stretch the height
    // to 1.28.
    const Case cases[] = {
        {255, false, 255, {7, 7, 7}},
        {0, true, 0, {1, 1, 1}},
        {17, true, 16, {1.4f, 0.4f, 1.4f}},
        {200, true, 199, {1.4f, 0.4f, 1.4f}},
        {1, false, 0, {1 + 50 * c_xz / 100, 1 - 50 * c_y / 100, 1 + 50 * c_xz / 100}},
        {3, false, 2, {1 + 10 * c_xz / 100, 1 - 10 * c_y / 100, 1 + 10 * c_xz / 100}},
        {2, false, 1, {1 + 200 * c_xz / 100, 1 - 200 * c_y / 100, 1 + 200 * c_xz / 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.k));
        // The three components arrive as float bit patterns in the integer registers a1 to a3, so
        // storing the raw words is enough and no conversion may happen here.
        Fake<fn::func_80378840> vector([](uint8_t* rdram, velkor_context* ctx) {
            for (int i = 0; i < 3; ++i) {
                sw(rdram, gpr(ctx, reg::a0) + 4 * i, gpr(ctx, reg::a1 + i));
            }
        });
        Harness h;
        player(h);
        h.rdram.write(0x8032DAD9, {10, 200, 50});
        h.rdram.write_f32(0x80336664, c_y);
        h.rdram.write_f32(0x80336668, c_xz);
        for (uint32_t i = 0; i < 3; ++i) {
            // 7 is a value no branch produces, so the idle row can show that the scales were not
            // written at all.
            h.rdram.write_f32(O + 0x2C + 4 * i, 7);
        }
        h.rdram.write(P + 0xB4, {c.k});
        h.args({P}).call(func_80253588, {player_range, object_range});
        EXPECT_EQ(h.rdram.byte(P + 0xB4), c.want_k);
        // Only the reset and the fixed squash go through the vector call. The curve rows must
        // change the scales without it.
        EXPECT_EQ(vector.calls().size(), c.calls ? 1u : 0u);
        if (c.calls) {
            EXPECT_EQ(vector.calls()[0].a[0], O + 0x2C);
        }
        EXPECT_EQ(h.rdram.f32(O + 0x2C), c.want[0]);
        EXPECT_EQ(h.rdram.f32(O + 0x30), c.want[1]);
        EXPECT_EQ(h.rdram.f32(O + 0x34), c.want[2]);
    }
}

// K = 16 takes the curve: n = 15. Factors whose results differ in every other order of the
// product and the division show (v x factor) / 100.
TEST(Group14_115, SquashAtSixteenMultipliesBeforeDividing) {
    Fake<fn::func_80378840> vector;
    Harness h;
    player(h);
    h.rdram.write(0x8032DADB - 15, {50});
    h.rdram.write_words(0x80336664, {0x3F5FA59E, 0x3FDDB89E}); // 0.8736209, 1.7321966
    h.rdram.write(P + 0xB4, {16});
    h.args({P}).call(func_80253588, {player_range, object_range});
    // 16 is the last value on the curve; 17 already takes the fixed squash, which would have made
    // a call. The words below are compared exactly because a different order of operations changes
    // only the last bits.
    EXPECT_TRUE(vector.calls().empty());
    EXPECT_EQ(h.rdram.byte(P + 0xB4), 15u);
    EXPECT_EQ(h.rdram.word(O + 0x30), 0x3F102D32u); // 1 - 50 x 0.8736209 / 100
    EXPECT_EQ(h.rdram.word(O + 0x2C), 0x3FEEDC4Eu); // 1 + 50 x 1.7321966 / 100
    EXPECT_EQ(h.rdram.word(O + 0x34), 0x3FEEDC4Eu);
}

TEST(Group14_115, ModelStateResetAndUpdate) {
    {
        Harness h;
        player(h);
        h.rdram.write(M + 4, {9, 9, 9, 9, 9, 9});
        h.rdram.write_words(P + 4, {0xFFFFFFFF});
        h.args({P}).call(func_80254338, {player_range, model_range});
        // The reset covers six bytes: the byte at M + 4 becomes 1, and the next five, including
        // the half at M + 8, become 0. In the player's flag word only 0x40 is cleared.
        EXPECT_EQ(h.rdram.read(M + 4, 6), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0}));
        EXPECT_EQ(h.rdram.word(P + 4), 0xFFFFFFBFu);
    }
    struct Case {
        const char* name;
        uint32_t f;
        uint16_t bits0;
        int16_t jumps;
        uint32_t frame;
        uint32_t action, state;
        uint8_t shade;
        uint16_t want_bits;
        uint8_t want_eyes, want_cap;
        bool blinks;
        float want_height;
    };
    // The value 7 in the eyes and cap columns means left as planted. Flag 0x2 replaces the old low
    // bits and 0x4 adds 0x200, so 0x6 turns 0x0011 into 0x0380, while 0x40 adds 0x200 and keeps
    // 0x0011. Blinking takes three jumps and an odd frame: frame 2 or two jumps leave it off.
    // Action 0x8000 lowers the height from 160 to 100.
    const Case cases[] = {
        {"nothing", 0, 0x0011, 0, 0, 0, 0, 255, 0x0011, 7, 7, false, 160},
        {"0x2 then 0x4", 0x6, 0x0011, 0, 0, 0x8000, 0, 255, 0x0380, 7, 7, false, 100},
        {"0x40", 0x40, 0x0011, 3, 1, 0, 0, 255, 0x0211, 7, 7, true, 160},
        {"even frame", 0, 0, 3, 2, 0, 0, 255, 0, 7, 7, false, 160},
        {"two jumps", 0, 0, 2, 1, 0, 0, 255, 0, 7, 7, false, 160},
        {"cap and eyes with 0x8", 0x38, 0, 0, 0, 0, 0, 255, 0, 2, 4, false, 160},
        {"cap and eyes", 0x30, 0, 0, 0, 0, 0, 255, 0, 0, 3, false, 160},
        {"shade", 0x2, 0xAB00, 0, 0, 0, 0x80, 0x7F, 0x017F, 7, 7, false, 160},
        {"shade 255", 0, 0xAB00, 0, 0, 0, 0x80, 255, 0xAB00, 7, 7, false, 160},
        {"shade without the flag", 0, 0xAB00, 0, 0, 0, 0, 0x10, 0xAB00, 7, 7, false, 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flags under test come from this callee's return value, so each row can choose them
        // directly, without setting up the player state they would be derived from.
        Fake<fn::func_802543E8> query([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.f); });
        Harness h;
        player(h);
        h.rdram.write(M + 4, {7, 7, 7, 7});
        put_s16(h, M + 8, static_cast<int16_t>(c.bits0));
        put_s16(h, P + 0x26, c.jumps);
        h.rdram.write_words(0x8032D5D4, {c.frame});
        h.rdram.write_words(P + 0x04, {c.state});
        h.rdram.write_words(P + 0x0C, {c.action});
        // The shade takes effect only with state bit 0x80 and a value other than 255. With 0x7F it
        // lands in the low byte of the half at M + 8, giving 0x017F.
        h.rdram.write(P + 0xB5, {c.shade});
        h.rdram.write(O + 0x02, {0x01, 0x01});
        h.args({P}).call(func_80254588, {player_range, model_range, object_range});
        ASSERT_EQ(query.calls().size(), 1u);
        EXPECT_EQ(query.calls()[0].a[0], P);
        EXPECT_EQ(h.rdram.half(M + 8), c.want_bits);
        EXPECT_EQ(h.rdram.byte(M + 4), c.want_eyes);
        EXPECT_EQ(h.rdram.byte(M + 6), c.want_cap);
        // The half starts as 0x0101, so a blink must add 0x10 and keep the bits already set.
        EXPECT_EQ(h.rdram.half(O + 0x02), c.blinks ? 0x0111u : 0x0101u);
        EXPECT_EQ(h.rdram.f32(O + 0x1FC), c.want_height);
    }
}

TEST(Group14_115, ButtonShortcut) {
    constexpr uint32_t pad = 0x80310000;
    struct Case {
        const char* name;
        uint16_t held, pressed;
        uint32_t state;
        uint16_t timer;
        bool fires;
        uint16_t want_timer;
    };
    // Firing needs 0x2000 held, a pressed button that is in the mask, and the state flag still
    // clear. Extra held or pressed buttons do no harm, but 0xDFFF, which is everything except
    // 0x2000, is not enough. The timer is only ever raised to the minimum: 5 becomes 30 and 40
    // stays.
    const Case cases[] = {
        {"fires, timer raised", 0x2000, 0x0040, 0, 5, true, 30},
        {"fires, timer kept", 0x2010, 0x0041, 0x100, 40, true, 40},
        {"trigger not held", 0x0000, 0x0040, 0, 5, false, 5},
        {"every other button held", 0xDFFF, 0x0040, 0, 5, false, 5},
        {"other button pressed", 0x2000, 0x0100, 0, 5, false, 5},
        {"flag already set", 0x2000, 0x0040, 0x8, 5, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_80249398> play;
        Harness h;
        player(h);
        h.rdram.write_words(0x8032D5E4, {pad});
        put_s16(h, pad + 0x10, static_cast<int16_t>(c.held));
        put_s16(h, pad + 0x12, static_cast<int16_t>(c.pressed));
        h.rdram.write_words(P + 4, {c.state});
        put_s16(h, P + 0xB6, static_cast<int16_t>(c.timer));
        // The arguments are the button mask, the state flag, the minimum timer and the sound. Junk
        // in the upper halves shows that only 16 bits count: 0x1001E must act as 30 before the
        // comparison, or it would beat a timer of 40, and 0x12345 reaches the callee as 0x2345.
        h.args({0xFFFF0041, 0x8, 0x1001E, 0x12345}).call(func_80254768, {player_range});
        // Besides the flag passed in, 0x8, firing also sets 0x10, which makes 0x18. Other bits
        // such as 0x100 are kept.
        EXPECT_EQ(h.rdram.word(P + 4), c.fires ? (c.state | 0x18) : c.state);
        EXPECT_EQ(h.rdram.half(P + 0xB6), c.want_timer);
        ASSERT_EQ(play.calls().size(), c.fires ? 1u : 0u);
        if (c.fires) {
            EXPECT_EQ(play.calls()[0].a[0], 0x2345u);
        }
    }
}

TEST(Group14_115, HeatGaugeBySurface) {
    constexpr uint32_t floor = 0x80310000;
    struct Case {
        const char* name;
        uint32_t action;
        int16_t type;
        float gauge, d;
        float want;
        bool hurts;
    };
    // Types 0x21, 0x25 and 0x27 stop the gauge at 10, 25 and 60. Types 0x22 and 0x24 hurt once it
    // reaches 160, the limit included: 150 + 9 does not, 150 + 10 does. Types 0x23 and 0x2D hurt
    // at once and leave the gauge as it was. An unlisted floor or action bit 0x10000 sets it to 0.
    const Case cases[] = {
        {"off by the action", 0x10000, 0x21, 5, 1, 0, false},
        {"0x21 rises", 0, 0x21, 5, 2, 7, false},
        {"0x21 capped", 0, 0x21, 9, 2, 10, false},
        {"0x25 capped", 0, 0x25, 24, 2, 25, false},
        {"0x26 rises", 0, 0x26, 50, 2, 52, false},
        {"0x27 capped", 0, 0x27, 59, 2, 60, false},
        {"low gauge reset first", 0, 0x21, -50, 1, -9, false},
        {"gauge at the lower limit kept", 0, 0x21, -20, 1, -19, false},
        {"0x22 below 160", 0, 0x22, 150, 9, 159, false},
        {"0x24 reaches 160", 0, 0x24, 150, 10, 160, true},
        {"0x23 hurts", 0, 0x23, 3, 1, 3, true},
        {"0x2D hurts", 0, 0x2D, 3, 1, 3, true},
        {"other floor", 0, 0x01, 40, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802521A0> clean;
        Fake<fn::func_80253178> act([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x55); });
        Harness h;
        player(h);
        // These two globals are the lower limit and the value a gauge below it restarts from,
        // before d is added. So -50 becomes -10 + 1 = -9, while -20 is not below the limit and
        // becomes -19.
        h.rdram.write_f32(0x80336670, -20);
        h.rdram.write_f32(0x80336674, -10);
        h.rdram.write_words(P + 0x0C, {c.action});
        h.rdram.write_words(P + 0x68, {floor});
        put_s16(h, floor, c.type);
        h.rdram.write_f32(P + 0xC0, c.gauge);
        h.args({P, bits(c.d)}).sets({reg::v0}).call(func_80255414, {player_range});
        EXPECT_EQ(h.rdram.f32(P + 0xC0), c.want);
        // When the floor hurts, the result of the action setter is handed back to the caller;
        // otherwise the function returns 0.
        EXPECT_EQ(h.v0(), c.hurts ? 0x55u : 0u);
        ASSERT_EQ(clean.calls().size(), c.hurts ? 1u : 0u);
        ASSERT_EQ(act.calls().size(), c.hurts ? 1u : 0u);
        if (c.hurts) {
            EXPECT_EQ(clean.calls()[0].a[0], P);
            // The fourth argument is compared with itself, so only the first three are pinned
            // down. The next line requires func_802521A0 to run before the action is set.
            EXPECT_EQ(act.calls()[0].a, (std::array<uint32_t, 4>{P, 0x00021312, 0, act.calls()[0].a[3]}));
            EXPECT_EQ(call_log()[0].callee, fn::func_802521A0);
        }
    }
}

TEST(Group14_115, InitialisationPlacesTheObjectWhereThePlayerStands) {
    constexpr uint32_t spawn = 0x80310000, area = 0x80311000;
    // File flag 0x40000 decides the starting state word: 17 without it, 0 with it.
    for (const auto& [file_flags, state_flags] : {std::pair{0x00000u, 17u}, std::pair{0x40000u, 0u}}) {
        SCOPED_TRACE(file_flags);
        Fake<fn::func_8027A16C> file([&](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, file_flags); });
        Fake<fn::func_80378AD0> to_floats([](uint8_t* rdram, velkor_context* c) {
            for (uint32_t i = 0; i < 3; ++i) {
                swc1(rdram, gpr(c, reg::a0) + 4 * i, static_cast<float>(lh(rdram, gpr(c, reg::a1) + 2 * i)));
            }
        });
        Fake<fn::func_80381BA0> floor([](uint8_t*, velkor_context* c) { set_f32(c, 0, -77.0f); });
        Fake<fn::func_8037893C> copy_angles([](uint8_t* rdram, velkor_context* c) {
            for (uint32_t i = 0; i < 3; ++i) {
                sh(rdram, gpr(c, reg::a0) + 2 * i, lhu(rdram, gpr(c, reg::a1) + 2 * i));
            }
        });
        Fake<fn::func_80378840> vector([](uint8_t* rdram, velkor_context* c) {
            for (int i = 0; i < 3; ++i) {
                sw(rdram, gpr(c, reg::a0) + 4 * i, gpr(c, reg::a1 + i));
            }
        });
        Harness h;
        h.rdram.write_words(pointer, {P});
        h.rdram.write_words(0x80361158, {O});
        h.rdram.write_words(0x8032DDC0, {spawn});
        h.rdram.write_words(0x8032DDCC, {area});
        h.rdram.write_words(0x8033B280, {5});
        // The spawn record is two rows of three 16-bit values, position then angles, so the angles
        // begin 6 bytes in. That is the source address expected of the angle copy.
        gvda::testing::objects::put_s16_rows<3>(h, spawn, {{100, 200, -300}, {-0x1000, 0x4000, 5}});
        for (uint32_t at = 0; at < 0xC8; at += 4) {
            h.rdram.write_words(P + at, {0x3F800000}); // every field starts as 1.0
        }
        // 0x8033B280 lies 0x110 bytes past P, outside the player's 0xC8, and so needs a range of
        // its own.
        h.call(func_80254B20, {player_range, object_range, {0x8033B280, 4}});
        EXPECT_EQ(h.rdram.word(0x8033B280), 0u);
        EXPECT_EQ(h.rdram.word(P + 0x04), state_flags);
        EXPECT_EQ(h.rdram.half(P + 0x1A), 0u);
        EXPECT_EQ(h.rdram.half(P + 0x26), 0u);
        EXPECT_EQ(h.rdram.byte(P + 0x28), 255u);
        EXPECT_EQ(h.rdram.byte(P + 0x29), 255u);
        for (uint32_t at : {0xB2u, 0xB3u, 0xB4u}) {
            EXPECT_EQ(h.rdram.byte(P + at), 0u) << at;
        }
        for (uint32_t at : {0x54u, 0x7Cu, 0x80u, 0x84u, 0xC0u}) {
            EXPECT_EQ(h.rdram.f32(P + at), 0.0f) << at;
        }
        EXPECT_EQ(h.rdram.word(P + 0x88), O);
        EXPECT_EQ(h.rdram.word(P + 0x90), area);
        EXPECT_EQ(h.rdram.half(O + 0x38), 0xFFFFu);
        // the position and both angle sets of the object are the player's
        const float position[3] = {100, 200, -300};
        const int32_t angles[3] = {-0x1000, 0x4000, 5};
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(h.rdram.f32(P + 0x3C + 4 * i), position[i]) << i;
            EXPECT_EQ(h.rdram.f32(O + 0xA0 + 4 * i), position[i]) << i;
            EXPECT_EQ(static_cast<int16_t>(h.rdram.half(P + 0x2C + 2 * i)), angles[i]) << i;
            // The player keeps its angles as halves and the object as words, so the sign must be
            // extended: -0x1000 is expected as 0xFFFFF000.
            EXPECT_EQ(h.rdram.word(O + 0xC4 + 4 * i), static_cast<uint32_t>(angles[i])) << i;
            EXPECT_EQ(h.rdram.word(O + 0xD0 + 4 * i), static_cast<uint32_t>(angles[i])) << i;
        }
        ASSERT_EQ(to_floats.calls().size(), 1u);
        EXPECT_EQ(to_floats.calls()[0].a[1], spawn);
        ASSERT_EQ(copy_angles.calls().size(), 1u);
        EXPECT_EQ(copy_angles.calls()[0].a[1], spawn + 6);
        ASSERT_EQ(floor.calls().size(), 1u);
        // The floor lookup receives the first and third coordinates, 100 and -300, and not the
        // height of 200.
        EXPECT_EQ(floor.calls()[0].f12, 100.0f);
        EXPECT_EQ(floor.calls()[0].f14, -300.0f);
    }
}

TEST(Group14_115, TwoBodiesExchangeTheirApproachAndEndApart) {
    // The field order is also the memory layout: plant and expect copy the six floats in this
    // order, 4 bytes apart, so reordering the members must be matched in both lambdas.
    struct Body {
        float share, radius, x, z, vx, vz;
    };
    struct Case {
        const char* name;
        Body a, b;
        Body want_a, want_b;
    };
    // In the third row the approach is 10 and the shares add up to 4, so a loses 2 x 10 x 1 / 4 =
    // 5 and b gains 15. The gap is 152 - 100 = 52, split into 13 and 39. The distance reached is
    // b's radius, not the sum of both radii. Coincident centres give no direction and zero shares
    // no divisor, so both rows must come out unchanged.
    const Case cases[] = {
        {"head-on, equal shares: normal velocities swap, the pair ends 152 apart",
         {1, 52, 0, 0, 10, 0}, {1, 152, 100, 0, -10, 0}, {1, 52, -26, 0, -10, 0}, {1, 152, 126, 0, 10, 0}},
        {"the tangential components stay", {1, 52, 0, 0, 10, 5}, {1, 152, 100, 0, -10, 3},
         {1, 52, -26, 0, -10, 5}, {1, 152, 126, 0, 10, 3}},
        {"shares 1 and 3 keep v/share summed and split the push", {1, 52, 0, 0, 0, 10}, {3, 152, 0, 100, 0, 0},
         {1, 52, 0, -13, 0, 5}, {3, 152, 0, 139, 0, 15}},
        {"a separating pair is only moved apart", {1, 52, 0, 0, -10, 0}, {3, 152, 100, 0, 10, 0},
         {1, 52, -13, 0, -10, 0}, {3, 152, 139, 0, 10, 0}},
        {"far apart and approaching: velocities only", {1, 52, 0, 0, 10, 0}, {3, 152, 200, 0, 0, 0},
         {1, 52, 0, 0, 5, 0}, {3, 152, 200, 0, 15, 0}},
        {"coincident centres change nothing", {1, 52, 5, 5, 10, 0}, {1, 152, 5, 5, -10, 0},
         {1, 52, 5, 5, 10, 0}, {1, 152, 5, 5, -10, 0}},
        {"no shares change nothing", {0, 52, 0, 0, 10, 0}, {0, 152, 100, 0, -10, 0},
         {0, 52, 0, 0, 10, 0}, {0, 152, 100, 0, -10, 0}},
    };
    constexpr uint32_t a = 0x80300000, b = 0x80300020;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_80323A50> root([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::sqrt(get_f32(ctx, 12))); });
        Harness h;
        auto plant = [&](uint32_t at, const Body& body) {
            const float v[6] = {body.share, body.radius, body.x, body.z, body.vx, body.vz};
            for (uint32_t i = 0; i < 6; ++i) {
                h.rdram.write_f32(at + 4 * i, v[i]);
            }
        };
        auto expect = [&](uint32_t at, const Body& body) {
            const float v[6] = {body.share, body.radius, body.x, body.z, body.vx, body.vz};
            for (uint32_t i = 0; i < 6; ++i) {
                // This comparison tolerates a few units in the last place and also covers share
                // and radius, which must not change. The exact rounding is pinned in the next
                // test.
                EXPECT_FLOAT_EQ(h.rdram.f32(at + 4 * i), v[i]) << std::hex << at << " +" << 4 * i;
            }
        };
        plant(a, c.a);
        plant(b, c.b);
        h.args({a, b}).call(func_802550C0, {{a, 0x40}});
        expect(a, c.want_a);
        expect(b, c.want_b);
    }
}

// Each push is (2 x approach x share) / (sum of shares) and (gap x share) / sum, in that order: shares 1 and 2,
// approach 5 and gap 25 give b's speed 0x40D55555 and x 0x42E95555, where 2 x 5 x (2 / 3) gives 0x40D55556 and
// 25 x (2 / 3) gives 0x42E95556.
TEST(Group14_115, BouncePushesDivideBySharesLast) {
    Fake<fn::func_80323A50> root([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::sqrt(get_f32(ctx, 12))); });
    Harness h;
    constexpr uint32_t a = 0x80300000, b = 0x80300020;
    const float body_a[6] = {1, 52, 0, 0, 5, 0}, body_b[6] = {2, 125, 100, 0, 0, 0}; // share, radius, x, z, vx, vz
    for (uint32_t i = 0; i < 6; ++i) {
        h.rdram.write_f32(a + 4 * i, body_a[i]);
        h.rdram.write_f32(b + 4 * i, body_b[i]);
    }
    h.args({a, b}).call(func_802550C0, {{a, 0x40}});
    // Whole words are compared because the two orders differ by a single last bit. For a, the
    // share of 1 gives a move of 25 / 3 backwards and a speed of 5 - 10 / 3, about 1.67.
    EXPECT_EQ(h.rdram.word(a + 8), 0xC1055555u);
    EXPECT_EQ(h.rdram.word(a + 16), 0x3FD55556u);
    EXPECT_EQ(h.rdram.word(b + 8), 0x42E95555u);
    EXPECT_EQ(h.rdram.word(b + 16), 0x40D55555u);
}
