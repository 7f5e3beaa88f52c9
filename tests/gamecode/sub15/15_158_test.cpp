// Rippling surface: ripple record and face normals.
#include "game_test_kit.h"
#include "sub15_kit.h"

#include <cmath>

using namespace gvda;
using gvda::testing::Context;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

// Runs the ripple routines one call at a time on simulated memory, where a test plants its inputs
// and then compares registers, memory and recorded calls with worked or recomputed values. One
// record at rec carries the wave's amplitude, damping, phase and centre, and the word at running
// points to it while the wave lives. Fakes stand in for the helper routines and must be in scope
// before the call. Many floats are compared as bits, because the order of rounding belongs to the
// behaviour.
constexpr uint32_t rec = 0x80320000;
constexpr uint32_t running = 0x80361318;

// Fills four quantities as triples: the value in use, then set 1, then set 2, for instance 11, 12
// and 13 from 0x34 on. The fixed numbers differ from one another, so a copy from a wrong slot
// shows up.
void ripple(Harness& h, float amplitude, float damping, float phase, int8_t mode, int8_t state) {
    h.rdram.write_f32(rec + 0x1C, amplitude);
    h.rdram.write_f32(rec + 0x20, 3.0f);  // set 1
    h.rdram.write_f32(rec + 0x24, 30.0f); // set 2
    h.rdram.write_f32(rec + 0x28, damping);
    h.rdram.write_f32(rec + 0x2C, 0.9f);
    h.rdram.write_f32(rec + 0x30, 0.8f);
    h.rdram.write_f32(rec + 0x34, 11.0f);
    h.rdram.write_f32(rec + 0x38, 12.0f);
    h.rdram.write_f32(rec + 0x3C, 13.0f);
    h.rdram.write_f32(rec + 0x40, 21.0f);
    h.rdram.write_f32(rec + 0x44, 22.0f);
    h.rdram.write_f32(rec + 0x48, 23.0f);
    h.rdram.write_f32(rec + 0x4C, phase);
    h.rdram.write(rec + 0x07, {static_cast<uint8_t>(state)});
    h.rdram.write(rec + 0x6C, {static_cast<uint8_t>(mode)});
    h.rdram.write_words(running, {rec});
}

// func_802D22C4 as it behaves: rounded half away from zero, as an s16.
void round_to_s16(uint8_t*, velkor_context* ctx) {
    const double x = get_f32(ctx, 12);
    // The sum is made in double and the cast cuts toward zero, so 7.5 gives 8 and -7.5 gives -8.
    // The s16 is then sign-extended into v0.
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int16_t>(static_cast<int32_t>(x >= 0 ? x + 0.5 : x - 0.5))));
}

} // namespace

TEST(Group15_158, CentreCoordinateByCode) {
    struct Case {
        uint32_t code;
        int routine; // 0 none, 1 func_802D2A74, 2 func_802D2B08, 3 half the size
    };
    // 0x1003C holds 60 in its low half, so the upper bits must be ignored. 0xBC is 60 with bit 7
    // set and must match nothing.
    for (const Case c : {Case{60, 1}, Case{0x1003C, 1}, Case{70, 2}, Case{80, 3}, Case{50, 0}, Case{0xBC, 0}}) {
        SCOPED_TRACE(c.code);
        Fake<fn::func_802D2A74> from_x([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 61.0f); });
        Fake<fn::func_802D2B08> from_z([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 71.0f); });
        Harness h;
        // Halving 301.0 as a float gives 150.5; an integer division would lose the half.
        h.rdram.write_f32(rec + 0x74, 301.0f);
        h.args({rec, c.code}).call(func_802D2B84);
        EXPECT_EQ(from_x.calls().size(), c.routine == 1 ? 1u : 0u);
        EXPECT_EQ(from_z.calls().size(), c.routine == 2 ? 1u : 0u);
        for (const auto* calls : {&from_x.calls(), &from_z.calls()}) {
            for (const auto& call : *calls) {
                EXPECT_EQ(call.a[0], rec);
            }
        }
        switch (c.routine) {
        case 0: EXPECT_EQ(get_fpr_bits(h.ctx.get(), 0), Context::float_sentinel(0)); break;
        case 1: EXPECT_EQ(h.f0(), 61.0f); break;
        case 2: EXPECT_EQ(h.f0(), 71.0f); break;
        default: EXPECT_EQ(h.f0(), 150.5f); break;
        }
    }
}

TEST(Group15_158, TriggersStartAKind) {
    struct Case {
        uint8_t bits;
        int kind_full, kind_second; // 0: no call
    };
    // Bits 0x20, 0x10 and 0x08 ask for kind 1, the low three bits for kind 2. 0x24 has both:
    // func_802D327C lets kind 1 win, while func_802D341C looks at the low three bits alone and
    // starts kind 2.
    const Case cases[] = {{0x20, 1, 0}, {0x10, 1, 0}, {0x08, 1, 0}, {0x24, 1, 2}, {0x04, 2, 2},
                          {0x02, 2, 2}, {0x01, 2, 2}, {0x00, 0, 0}, {0xC0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        for (const bool second : {false, true}) {
            Fake<fn::func_802D2EB8> begin;
            Harness h;
            h.rdram.write(rec + 0x06, {c.bits});
            h.args({rec, 0x80330000}).call(second ? func_802D341C : func_802D327C);
            const int kind = second ? c.kind_second : c.kind_full;
            ASSERT_EQ(begin.calls().size(), kind ? 1u : 0u);
            if (!kind) {
                continue;
            }
            const auto& call = begin.calls()[0];
            EXPECT_EQ(call.a, (std::array<uint32_t, 4>{static_cast<uint32_t>(kind), rec, 0x80330000,
                                                      kind == 1 ? 50u : 30u}));
            const uint32_t phase_code = second ? static_cast<uint32_t>(-56) : 100u;
            EXPECT_EQ(call.stack_words<2>(), (std::array<uint32_t, 2>{kind == 1 ? 80u : 60u, phase_code}));
        }
    }
}

TEST(Group15_158, OneFrameOfTheRipple) {
    struct Case {
        const char* name;
        int16_t now, before;
        float amplitude, damping, phase;
        int8_t mode, state;
        float amplitude_after, phase_after;
        int8_t state_after;
        bool still_running;
        bool set_1_taken;
    };
    // Damping comes before the threshold test: in mode 10, 2.0 x 0.5 gives 1.0, which already
    // stops the wave, while 1.0000001 runs on. The test is made even when the counters are equal,
    // as the 0.5 row shows. Mode 20 takes set 1's amplitude 3.0 as its threshold and acts on state
    // 2; state 1 stays as it is even at 1.0.
    const Case cases[] = {
        {"damps and advances", 5, 4, 10.0f, 0.5f, 3.0f, 0, 2, 5.0f, 4.0f, 2, true, false},
        {"equal counters hold", 5, 5, 10.0f, 0.5f, 3.0f, 0, 2, 10.0f, 3.0f, 2, true, false},
        {"mode 10 stops at 1.0", 5, 4, 2.0f, 0.5f, 3.0f, 10, 1, 1.0f, 4.0f, 0, false, false},
        {"mode 10 runs above 1.0", 5, 5, 1.0000001f, 0.5f, 3.0f, 10, 1, 1.0000001f, 3.0f, 1, true, false},
        {"mode 10 tests with equal counters", 5, 5, 0.5f, 0.5f, 3.0f, 10, 1, 0.5f, 3.0f, 0, false, false},
        {"mode 20 turns kind 2 into set 1", 5, 4, 6.0f, 0.5f, 3.0f, 20, 2, 3.0f, 4.0f, 1, true, true},
        {"mode 20 above set 1", 5, 5, 3.0000002f, 0.5f, 3.0f, 20, 2, 3.0000002f, 3.0f, 2, true, false},
        {"mode 20 at set 1", 5, 5, 3.0f, 0.5f, 3.0f, 20, 2, 3.0f, 3.0f, 1, true, true},
        {"mode 20 with kind 1", 5, 5, 1.0f, 0.5f, 3.0f, 20, 1, 1.0f, 3.0f, 1, true, false},
        {"counters apart in the high byte", 0x0105, 0x0005, 10.0f, 0.5f, 3.0f, 0, 2, 5.0f, 4.0f, 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        ripple(h, c.amplitude, c.damping, c.phase, c.mode, c.state);
        half(h, 0x8033135C, c.before);
        half(h, 0x80331358, c.now);
        h.args({rec}).call(func_802D3BEC, {{rec, 0x70}, {running, 4}});
        // Set 1 replaces amplitude, damping, phase speed and spread together. The phase is no part
        // of a set and is checked for both outcomes below.
        if (c.set_1_taken) {
            EXPECT_EQ(h.rdram.f32(rec + 0x1C), 3.0f);
            EXPECT_EQ(h.rdram.f32(rec + 0x28), 0.9f);
            EXPECT_EQ(h.rdram.f32(rec + 0x34), 12.0f);
            EXPECT_EQ(h.rdram.f32(rec + 0x40), 22.0f);
        } else {
            EXPECT_EQ(h.rdram.f32(rec + 0x1C), c.amplitude_after);
            EXPECT_EQ(h.rdram.f32(rec + 0x28), c.damping);
            EXPECT_EQ(h.rdram.f32(rec + 0x34), 11.0f);
            EXPECT_EQ(h.rdram.f32(rec + 0x40), 21.0f);
        }
        EXPECT_EQ(h.rdram.f32(rec + 0x4C), c.phase_after);
        EXPECT_EQ(static_cast<int8_t>(h.rdram.byte(rec + 0x07)), c.state_after);
        EXPECT_EQ(h.rdram.word(running), c.still_running ? rec : 0u);
    }
}

TEST(Group15_158, DisplacementAtAPoint) {
    struct Case {
        const char* name;
        float x, y, phase;
        double k1;
        int16_t expected; // 0x7FFF: from the double reference
        float cx = 0.0f, cy = 0.0f;
    };
    // The point (30, 40) lies 50 from the centre, and the spread 10.0 makes that r = 5.0. Phase
    // 5.0 leaves angle 0, so 7.5 rounds to 8. Phase 9.0 leaves 4.0, hence angle 0.225 x 4 = 0.9
    // and about 4.66, rounded to 5. In the row "scaled in double", y becomes 2000 and r about 200,
    // so it ends before the cosine.
    const Case cases[] = {
        {"not yet arrived", 30.0f, 40.0f, 4.9999995f, 2.0, 0},
        {"arrives exactly", 30.0f, 40.0f, 5.0f, 2.0, 8},
        {"behind the front", 30.0f, 40.0f, 9.0f, 2.0, 0x7FFF},
        {"scaled in double", 0.1f, 40.0f, 40.0f, 3.0, 0x7FFF},
        {"off-centre", 30.0f, 40.0f, 9.0f, 2.0, 0x7FFF, 3.0f, -4.5f},
        // The size over the scale, then times the coordinate: the squared distance 0x4442F1E5; the scale
        // over the coordinate first gives 0x4442F1E3 (x) and 0x4442F1E6 (y).
        {"scaled point rounded once per step", 0.584f, 0.306f, 53.81f, 2.5, 0x7FFF},
        // 0.3 · 0.75, then times the phase left: the angle 0x40DB7BD3; 0.75 times the phase left first
        // gives 0x40DB7BD4.
        {"wave angle rounded per step", 0.253f, 0.472f, 32.99f, 3.0, 0x7FFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fakes use the same std::sqrt and std::cos as the reference below, so both sides can
        // be compared without a tolerance.
        Fake<fn::func_80323A50> root([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::sqrt(get_f32(ctx, 12))); });
        Fake<fn::func_80325310> cosine([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::cos(get_f32(ctx, 12))); });
        Fake<fn::func_802D22C4> round(round_to_s16);
        Harness h;
        h.rdram.write_f32(rec + 0x1C, 7.5f);  // amplitude
        h.rdram.write_f32(rec + 0x34, 0.75f); // phase speed
        h.rdram.write_f32(rec + 0x40, 10.0f); // spread
        h.rdram.write_f32(rec + 0x4C, c.phase);
        h.rdram.write_f32(rec + 0x50, c.cx);
        h.rdram.write_f32(rec + 0x54, c.cy);
        h.rdram.write_f32(rec + 0x74, c.k1 == 2.0 ? 2.0f : 100.0f);
        h.rdram.write_f64(0x80338170, c.k1);
        h.rdram.write_f64(0x80338178, 2.0);
        h.rdram.write_f64(0x80338180, 0.3);
        // After an integer first argument, the calling convention passes floats in integer
        // registers, hence the raw bits.
        h.sets({reg::v0}).args({rec, f32_to_bits(c.x), f32_to_bits(c.y)}).call(func_802D3CEC);
        // The reference: the scaled point in double, each step rounded where the game stores a single.
        const double size = c.k1 == 2.0 ? 2.0 : 100.0;
        const float px = static_cast<float>(size / c.k1 * c.x);
        const float py = static_cast<float>(size / 2.0 * c.y);
        const float dx = px - c.cx, dy = py - c.cy;
        const float sum = dx * dx + dy * dy;
        ASSERT_EQ(root.calls().size(), 1u);
        // The root's argument exposes a rounding difference that the final s16 would hide.
        EXPECT_EQ(f32_to_bits(root.calls()[0].f12), f32_to_bits(sum));
        const float r = std::sqrt(sum) / 10.0f;
        // The comparison is strict: a phase equal to r counts as arrived and goes on to the
        // cosine.
        if (c.phase < r) {
            EXPECT_EQ(h.v0(), 0u);
            EXPECT_TRUE(cosine.calls().empty());
            continue;
        }
        ASSERT_EQ(cosine.calls().size(), 1u);
        const float angle = static_cast<float>(0.3 * 0.75 * static_cast<double>(c.phase - r));
        EXPECT_EQ(f32_to_bits(cosine.calls()[0].f12), f32_to_bits(angle));
        ASSERT_EQ(round.calls().size(), 1u);
        const float v = 7.5f * std::cos(angle);
        EXPECT_EQ(f32_to_bits(round.calls()[0].f12), f32_to_bits(v));
        const int16_t expected = c.expected == 0x7FFF ? static_cast<int16_t>(std::lround(v)) : c.expected;
        EXPECT_EQ(static_cast<int16_t>(h.v0()), expected);
    }
}

TEST(Group15_158, FaceNormals) {
    constexpr uint32_t pool = 0x80250000;
    constexpr uint32_t vertices = 0x80330000;
    constexpr uint32_t list = 0x80332000;
    constexpr uint32_t normals = 0x80334000;
    // The last two vertices sit at the ends of the s16 range. Their x values differ by -65535, so
    // edges must be subtracted as floats, not in 16 bits.
    const int16_t positions[][3] = {{0, 0, 0},   {10, 0, 0},       {10, 0, 10},     {10, 5, 10},
                                    {20, 0, 0},  {-30, 0, 0},      {32767, -32768, 1000}, {-32768, 32767, -999}};
    // Triangles from element 3 * first + 2 = 8 on; elements 0-7 are other data.
    const std::vector<int16_t> elements = {9, 9, 9, 9, 9, 9, 9, 9, 0, 1, 2, 1, 2, 3, 0, 4, 5, 0, 6, 7};
    struct Expected {
        float x, y, z;
    };
    // Multiplies the edges a to b and b to c and leaves the result at its full length. Large
    // products are rounded to single precision, so other edges or another order could miss an
    // exact match.
    auto cross = [&](int a, int b, int c) {
        float p[3][3];
        for (int v = 0; v < 3; ++v) {
            for (int k = 0; k < 3; ++k) {
                p[v][k] = static_cast<float>(positions[v == 0 ? a : v == 1 ? b : c][k]);
            }
        }
        const float ax = p[1][0] - p[0][0], ay = p[1][1] - p[0][1], az = p[1][2] - p[0][2];
        const float bx = p[2][0] - p[1][0], by = p[2][1] - p[1][1], bz = p[2][2] - p[1][2];
        return Expected{ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
    };
    // The count and first are read as s16: 0x10004 means 4, 0x30002 means 2 and 0xFFFF means -1. A
    // null answer writes nothing, even with a count of 4.
    struct Case {
        uint32_t count_word;
        uint32_t answer;
        size_t written;
        uint32_t first = 0x30002;
    };
    // first 0x2AAB: 3 x 10923 + 2 = 32771 is the s16 -32765, 65530 bytes before the list
    for (const Case c : {Case{0x10004, normals, 4}, Case{0, normals, 0}, Case{0xFFFF, normals, 0}, Case{4, 0, 0},
                         Case{1, normals, 1, 0x2AAB}}) {
        SCOPED_TRACE(c.count_word);
        Fake<fn::func_80278C58> allocate(gives(c.answer));
        Harness h;
        h.rdram.write_words(0x8033B494, {pool});
        h.rdram.write_words(0x80361310, {vertices});
        h.rdram.write_words(0x80361314, {0xDEAD0000});
        for (size_t i = 0; i < std::size(positions); ++i) {
            h.rdram.plant_table<int16_t>(vertices + 10 * static_cast<uint32_t>(i), {positions[i][0], positions[i][1], positions[i][2]});
        }
        h.rdram.plant_table<int16_t>(list, std::span<const int16_t>(elements));
        h.rdram.plant_table<int16_t>(list - 65530, {0, 1, 2});
        h.args({list, c.first, c.count_word}).call(func_802D404C, {{0x80361314, 4}, {normals, 48}});
        ASSERT_EQ(allocate.calls().size(), 1u);
        EXPECT_EQ(allocate.calls()[0].a[0], pool);
        // A normal takes 12 bytes, so 4 asks for 48. The allocator is called even for 0 and for
        // -1, which asks for 0xFFFFFFF4.
        EXPECT_EQ(allocate.calls()[0].a[1], static_cast<uint32_t>(static_cast<int16_t>(c.count_word) * 12));
        EXPECT_EQ(h.rdram.word(0x80361314), c.answer);
        // The first triangle has edges (10, 0, 0) and (0, 0, 10), so y is 0 x 0 - 10 x 10 = -100.
        // The third has its corners on one line and yields the zero vector.
        const Expected expected[] = {{0.0f, -100.0f, 0.0f}, {-50.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, cross(0, 6, 7)};
        for (size_t i = 0; i < 4; ++i) {
            const uint32_t at = normals + 12 * static_cast<uint32_t>(i);
            if (i < c.written) {
                EXPECT_EQ(h.rdram.f32(at + 0), expected[i].x) << i;
                EXPECT_EQ(h.rdram.f32(at + 4), expected[i].y) << i;
                EXPECT_EQ(h.rdram.f32(at + 8), expected[i].z) << i;
            } else {
                EXPECT_EQ(h.rdram.word(at), 0u) << i;
            }
        }
    }
}
