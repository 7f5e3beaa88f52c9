// Camera building blocks: approach steps, vector turns, mode switch and requests.
#include "game_test_kit.h"
#include "sub12_support.h"
#include "gvda/records.h"

#include <cmath>
#include <limits>

using namespace gvda;
using namespace sub12;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Each structure has its own page-sized or smaller stretch of memory, and sine is the base of the
// float table that the turning routines read.
constexpr uint32_t camera = 0x80310000;
constexpr uint32_t value = 0x80311000;
constexpr uint32_t vec_a = 0x80311100;
constexpr uint32_t vec_b = 0x80311200;
constexpr uint32_t vec_c = 0x80311300;
constexpr uint32_t sine = 0x80386000;

// Copies three floats as raw words, so the bit patterns arrive unchanged. The stored-view test
// needs a fake that really copies, since it reads the values back.
void copy_vec3(uint8_t* rdram, velkor_context* ctx) {
    for (uint32_t k = 0; k < 12; k += 4) {
        sw(rdram, gpr(ctx, reg::a0) + k, lw(rdram, gpr(ctx, reg::a1) + k));
    }
}

// Gives the register form of a 16-bit value: cut to 16 bits, then sign-extended. s16w(-30000) is
// 0xFFFF8AD0.
uint32_t s16w(int32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }

} // namespace

TEST(Group12_115, SixteenBitApproach) {
    struct Case {
        int16_t cur;
        uint32_t target, divisor;
        int16_t after;
        uint32_t v0;
    };
    // With d = current - target, the result is d - d / divisor + target: 100 becomes 100 - 25 =
    // 75, and 75 becomes 75 - 18 = 57. The division truncates, so a distance smaller than the
    // divisor never shrinks, as 3 with divisor 4 shows. The return value is 0 only when the target
    // is reached.
    const Case cases[] = {
        {100, 0, 4, 75, 1},          {75, 0, 4, 57, 1},         {57, 0, 4, 43, 1},
        {100, 0, 1, 0, 0},           {3, 0, 4, 3, 1},           {-3, 0, 4, -3, 1},
        {-7, 0, 4, -6, 1},           // -7 / 4 truncates to -1
        {30000, s16w(-30000), 4, 31384, 1}, // 60000 wraps to -5536: -5536 + 1384 - 30000 wraps
        {1234, 0x12340005, 0, 5, 0}, // divisor 0 takes the target's low 16 bits
        {8, 0x7, 0xFFFFFFFF, 9, 1},  // d / -1 = -d: moves away
    };
    for (const Case& c : cases) {
        Harness h;
        // The second halfword guards against a word-sized store over the neighbour.
        h.rdram.plant_table<int16_t>(value, {c.cur, 0x5A5A});
        h.args({value, c.target, c.divisor}).sets({reg::v0}).call(func_802894B4, {{value, 2}});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(value)), c.after) << c.cur << " " << c.divisor;
        EXPECT_EQ(h.v0(), c.v0) << c.cur;
        EXPECT_EQ(h.rdram.half(value + 2), 0x5A5Au);
    }
}

TEST(Group12_115, VectorApproachPerAxis) {
    Fake<fn::func_8028935C> step([](uint8_t*, velkor_context* ctx) {
        // Argument registers are not preserved across a MIPS call, so the routine must reload or
        // save the later rates. If it reused a2 or a3 after the first step, the next calls would
        // show these values.
        set_gpr(ctx, reg::a2, 0xDEAD); // the callee may change its argument registers
        set_gpr(ctx, reg::a3, 0xBEEF);
    });
    Harness h;
    h.rdram.plant_table<float>(vec_b, {1.5f, -2.5f, 3.25f});
    // The first two rates come in a2 and a3 as float bits, and the third no longer fits the
    // registers and goes on the stack.
    h.args({vec_a, vec_b, f32_to_bits(0.1f), f32_to_bits(0.2f)}).stack_args({f32_to_bits(0.3f)}).call(func_80289684);
    ASSERT_EQ(step.calls().size(), 3u);
    const float targets[] = {1.5f, -2.5f, 3.25f}, rates[] = {0.1f, 0.2f, 0.3f};
    for (uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(step.calls()[k].a[0], vec_a + 4 * k);
        EXPECT_EQ(step.calls()[k].a[1], f32_to_bits(targets[k]));
        EXPECT_EQ(step.calls()[k].a[2], f32_to_bits(rates[k]));
    }
}

TEST(Group12_115, YawTurnInPlaceAndIntoAnotherVector) {
    Harness h;
    // yaw 0x2345: sine entry 0x234, cosine entry 0x634.
    h.rdram.write_f32(sine + 4 * 0x234, 0.6f);
    h.rdram.write_f32(sine + 4 * 0x634, 0.8f);
    h.rdram.plant_table<float>(vec_a, {3.0f, 7.0f, 5.0f});
    // Only the low 16 bits of the yaw count, so 0x12345 acts as 0x2345. The cosine is read 0x400
    // entries after the sine, a quarter turn. The new x is 5 * 0.6 + 3 * 0.8 = 5.4 and the new z
    // is 5 * 0.8 - 3 * 0.6 = 2.2.
    h.args({vec_b, vec_a, 0x00012345}).call(func_8028AD4C, {{vec_b, 12}});
    EXPECT_EQ(h.rdram.f32(vec_b + 0), 5.0f * 0.6f + 3.0f * 0.8f);
    EXPECT_EQ(h.rdram.f32(vec_b + 4), 7.0f);
    EXPECT_EQ(h.rdram.f32(vec_b + 8), 5.0f * 0.8f - 3.0f * 0.6f);
    // With source and target the same, both old components must be loaded before x is stored, or z
    // would be computed from the turned x.
    h.args({vec_a, vec_a, 0x2345}).call(func_8028AD4C, {{vec_a, 12}});
    EXPECT_EQ(h.rdram.f32(vec_a + 0), 5.0f * 0.6f + 3.0f * 0.8f); // read before written
    EXPECT_EQ(h.rdram.f32(vec_a + 8), 5.0f * 0.8f - 3.0f * 0.6f);
}

TEST(Group12_115, TurnedBoxTest) {
    struct Case {
        float px, py, pz;
        uint32_t yaw;
        uint32_t inside;
    };
    // Comparisons with NaN are false, so the expected 0 requires that a point counts as inside
    // only when its tests succeed, not when they merely fail to exclude it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Centre (100, 50, -20), half extents (10, 5, 2).
    const Case cases[] = {
        {101.5f, 50.0f, -29.0f, 0x4000, 1}, // turned: (-9, 0, -1.5)
        {101.5f, 50.0f, -29.0f, 0, 0},      // unturned z is -9
        {109.0f, 54.0f, -21.0f, 0, 1},
        {110.0f, 50.0f, -20.0f, 0, 0},      // on a face
        {90.0f, 50.0f, -20.0f, 0, 0},
        {100.0f, 55.0f, -20.0f, 0, 0},
        {100.0f, 50.0f, -18.0f, 0, 0},
        {100.0f, nan, -20.0f, 0, 0},
    };
    for (const Case& c : cases) {
        Harness h;
        // Three entries serve both yaws. For 0x4000 the sine is entry 0x400 and the cosine entry
        // 0x800, giving 1 and 0; for 0 they are entries 0 and 0x400, giving 0 and 1.
        h.rdram.write_f32(sine + 4 * 0x400, 1.0f);
        h.rdram.write_f32(sine + 4 * 0x800, 0.0f);
        h.rdram.write_f32(sine + 4 * 0x000, 0.0f);
        h.rdram.plant_table<float>(vec_a, {100.0f, 50.0f, -20.0f});
        h.rdram.plant_table<float>(vec_b, {c.px, c.py, c.pz});
        h.rdram.plant_table<float>(vec_c, {10.0f, 5.0f, 2.0f});
        h.args({vec_a, vec_b, vec_c, c.yaw}).sets({reg::v0}).call(func_8028A8E8);
        EXPECT_EQ(h.v0(), c.inside) << c.px << " " << c.py << " " << c.pz;
        // The other reading (a0 the point, a1 the centre) gives the same answer: the box is symmetric.
        h.args({vec_b, vec_a, vec_c, c.yaw}).sets({reg::v0}).call(func_8028A8E8);
        EXPECT_EQ(h.v0(), c.inside);
    }
}

TEST(Group12_115, ModeSwitch) {
    struct Case {
        uint8_t current;
        uint32_t request;
        uint16_t control;
        bool switched;
        uint8_t mode;
        int16_t stored;
    };
    // The request is compared as a signed halfword with the unsigned mode byte. That is why 0xFFFF
    // differs from a mode of 0xFF, and why 0x103 counts as a switch from 3 although the byte ends
    // up as 3 again.
    const Case cases[] = {
        {3, 3, 0, false, 3, 0},
        {3, 0x00010003, 0, false, 3, 0}, // only the low 16 bits count
        {3, 5, 0, true, 5, 5},
        {3, 5, 0x4, true, 5, 5},         // keeps the running transition
        {3, 0xFFFFFFFF, 0, true, 9, 9},  // back to the mode before the last switch
        {0xFF, 0xFFFF, 0, true, 9, 9},   // -1 is never the unsigned mode byte
        {3, 0x103, 0, true, 3, 0x103},   // 259 is not 3; the byte keeps its low 8 bits
    };
    for (const Case& c : cases) {
        Fake<fn::func_8028603C> transition;
        Harness h;
        h.rdram.write(camera, {c.current, 0x77});
        // The first halfword is the stored mode, the second the mode before it. A request of -1
        // takes the 9 from the second, so it has to be read before the outgoing mode overwrites
        // it.
        h.rdram.plant_table<int16_t>(0x8033C788, {21, 9});
        // The first halfword starts with all bits set to show which ones a switch clears; the
        // second is the control word, whose bit 0x4 keeps the running transition.
        h.rdram.plant_table<uint16_t>(0x8033C848, {0xFFFF, c.control});
        h.rdram.write_words(0x8033C770, {0x11112222});
        h.rdram.write_words(0x8033C75C, {0x33334444, 0x55550000});
        h.rdram.write_f32(0x8033C77C, 1.5f);
        h.rdram.write_f32(0x8033C780, 2.5f);
        h.args({camera, c.request, 0x0001005A})
            .call(func_80286088, {{camera, 1}, {0x8033C788, 4}, {0x8033C848, 2}, {0x8033C770, 4}, {0x8033C75C, 6},
                                  {0x8033C77C, 8}});
        EXPECT_EQ(h.rdram.byte(camera), c.mode) << std::hex << c.request;
        EXPECT_EQ(h.rdram.byte(camera + 1), 0x77u);
        if (!c.switched) {
            EXPECT_EQ(h.rdram.half(0x8033C848), 0xFFFFu);
            EXPECT_TRUE(transition.calls().empty());
            continue;
        }
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x8033C788)), c.stored);
        EXPECT_EQ(h.rdram.half(0x8033C78A), c.current);
        // 0xFFFF becomes 0xFF02, so a switch clears the bits of 0xFD and leaves bit 0x2 and the
        // upper byte alone.
        EXPECT_EQ(h.rdram.half(0x8033C848), 0xFF02u);
        const bool kept = c.control & 0x4;
        ASSERT_EQ(transition.calls().size(), kept ? 0u : 1u);
        if (!kept) {
            EXPECT_EQ(transition.calls()[0].a[0], camera);
            EXPECT_EQ(transition.calls()[0].a[1], 0x0001005Au);
        }
        // A kept transition leaves all of these values in place. Otherwise they are zeroed: two
        // words, a halfword and two floats.
        EXPECT_EQ(h.rdram.word(0x8033C770), kept ? 0x11112222u : 0u);
        EXPECT_EQ(h.rdram.word(0x8033C75C), kept ? 0x33334444u : 0u);
        EXPECT_EQ(h.rdram.half(0x8033C760), kept ? 0x5555u : 0u);
        EXPECT_EQ(h.rdram.half(0x8033C762), 0u);
        EXPECT_EQ(h.rdram.f32(0x8033C77C), kept ? 1.5f : 0.0f);
        EXPECT_EQ(h.rdram.f32(0x8033C780), kept ? 2.5f : 0.0f);
    }
}

TEST(Group12_115, SubModeRefresh) {
    // Only the low byte of the request counts: 0x107 matches the present 7 and must not clear
    // anything, while 0x108 changes it to 8 and does.
    for (uint32_t request : {0x107u, 0x108u}) {
        Fake<fn::func_8028C038> clear;
        Harness h;
        h.rdram.write(camera + 0x30, {7, 0x66});
        h.args({camera, request}).call(func_8028C13C, {{camera + 0x30, 1}});
        EXPECT_EQ(h.rdram.byte(camera + 0x30), request & 0xFF);
        EXPECT_EQ(h.rdram.byte(camera + 0x31), 0x66u);
        ASSERT_EQ(clear.calls().size(), request == 0x107 ? 0u : 1u);
        if (!clear.calls().empty()) {
            EXPECT_EQ(clear.calls()[0].a[0], camera);
        }
    }
}

// In the cases the column follows (b - 1) / 2 truncated towards zero, so 0 gives 0, 4 gives 1 and
// 7 gives 3, and column 4 falls back to 0. An even b takes the high nibble and an odd b the low
// one. That nibble indexes the sixteen values.
TEST(Group12_115, TableLookup) {
    struct Case {
        uint8_t b;
        uint16_t row_word;
        uint8_t expected;
    };
    // Row r, column k holds (r << 4) | k (row 25, column 1: 0x19); value n is 0x80 + n.
    const Case cases[] = {
        {0, 2, 0x80 + 0x2},   // column 0, high nibble of 0x20 -> 2
        {9, 2, 0x80 + 0x0},   // column 4 becomes 0; low nibble of 0x20 -> 0
        {7, 2, 0x80 + 0x3},   // column 3, low nibble of 0x23 -> 3
        {2, 2, 0x80 + 0x2},   // column 0, high nibble
        {4, 5, 0x80 + 0x5},   // column 1, high nibble of 0x51
        {3, 0x0105, 0x80 + 0x1}, // low byte of the row word; column 1, low nibble of 0x51
        {3, 26, 0x80 + 0x1},  // row 26 becomes 0: low nibble of 0x01
        {3, 25, 0x80 + 0x9},  // row 25 is kept: low nibble of 0x19
    };
    for (const Case& c : cases) {
        Harness h;
        // 26 rows are filled because 25 is the last row in use; row 26 must wrap to 0 without
        // being read.
        for (uint32_t r = 0; r < 26; ++r) {
            for (uint32_t k = 0; k < 4; ++k) {
                h.rdram.write(0x8032F804 + 4 * r + k, {static_cast<uint8_t>(((r & 0xF) << 4) | k)});
            }
        }
        // The loop gives this byte 0x91, whose low nibble is 1, the same as in row 0. With 0x19
        // the row 25 case can be told from a fall back to row 0.
        h.rdram.write(0x8032F804 + 4 * 25 + 1, {0x19});
        for (uint8_t n = 0; n < 16; ++n) {
            h.rdram.write(0x8032E018 + n, {static_cast<uint8_t>(0x80 + n)});
        }
        h.rdram.write(0x8032DD84, {c.b});
        h.rdram.plant_table<uint16_t>(0x8033BAC6, {c.row_word});
        h.sets({reg::v0}).call(func_8028C18C);
        EXPECT_EQ(h.v0(), c.expected) << int(c.b) << " " << c.row_word;
    }
}

TEST(Group12_115, StoredViewCopies) {
    for (bool with_offsets : {false, true}) {
        Fake<fn::func_80378800> copy(copy_vec3);
        Harness h;
        // The eight floats are two vectors and two offsets: 1 to 3 go to camera + 0x10, 4 to 6 to
        // camera + 0x04, and 7 and 8 are used by one of the two routines only.
        h.rdram.plant_table<float>(0x8033C828, {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f});
        h.rdram.write_f32(0x8033C77C, -1.0f);
        h.rdram.write_f32(0x8033C780, -2.0f);
        h.args({camera}).call(with_offsets ? func_802907F4 : func_802908E8,
                              {{camera + 4, 24}, {0x8033C77C, 8}});
        ASSERT_EQ(copy.calls().size(), 2u);
        EXPECT_EQ(copy.calls()[0].a[0], camera + 0x10);
        EXPECT_EQ(copy.calls()[0].a[1], 0x8033C828u);
        EXPECT_EQ(copy.calls()[1].a[0], camera + 0x04);
        EXPECT_EQ(copy.calls()[1].a[1], 0x8033C834u);
        EXPECT_EQ(h.rdram.f32(camera + 0x10), 1.0f);
        EXPECT_EQ(h.rdram.f32(camera + 0x04), 4.0f);
        // func_802908E8 copies just the vectors, so the offsets must keep their earlier -1 and -2.
        EXPECT_EQ(h.rdram.f32(0x8033C77C), with_offsets ? 7.0f : -1.0f);
        EXPECT_EQ(h.rdram.f32(0x8033C780), with_offsets ? 8.0f : -2.0f);
    }
}

TEST(Group12_115, OrbitSteps) {
    // The measure writes distance 250, pitch 0x7000 and yaw -0x100 through its pointers.
    Fake<fn::func_8037A69C> measure([](uint8_t* rdram, velkor_context* ctx) {
        swc1(rdram, gpr(ctx, reg::a2), 250.0f);
        sh(rdram, gpr(ctx, reg::a3), 0x7000);
        sh(rdram, stack_arg(rdram, ctx, 0), 0xFF00);
    });
    Fake<fn::func_8037A788> place;
    Harness h;
    // Both routines measure distance and angles between two points, add their changes and place
    // the second point again. This one changes the angles only, so the distance 250 must pass
    // through unaltered.
    h.args({camera, 0x2000, 0x00010180}).call(func_802909D0);
    // This one also changes the distance, 250 - 15 = 235, and takes its two points in the reverse
    // order: the second argument is the point measured from.
    h.args({vec_a, vec_b, f32_to_bits(-15.0f), s16w(-0x10)}).stack_args({0x200}).call(func_80290ABC);
    ASSERT_EQ(measure.calls().size(), 2u);
    ASSERT_EQ(place.calls().size(), 2u);
    EXPECT_EQ(measure.calls()[0].a[0], camera + 0x10);
    EXPECT_EQ(measure.calls()[0].a[1], camera + 0x04);
    EXPECT_EQ(place.calls()[0].a[0], camera + 0x10);
    EXPECT_EQ(place.calls()[0].a[1], camera + 0x04);
    EXPECT_EQ(place.calls()[0].a[2], f32_to_bits(250.0f));
    // The sum 0x9000 no longer fits a signed halfword, so it must be passed sign-extended as
    // -0x7000.
    EXPECT_EQ(place.calls()[0].a[3], s16w(-0x7000)); // 0x7000 + 0x2000 wraps
    EXPECT_EQ(place.calls()[0].stack[0], 0x80u);      // -0x100 + 0x180 (the change's low 16 bits)
    EXPECT_EQ(measure.calls()[1].a[0], vec_b);
    EXPECT_EQ(measure.calls()[1].a[1], vec_a);
    EXPECT_EQ(place.calls()[1].a[0], vec_b);
    EXPECT_EQ(place.calls()[1].a[1], vec_a);
    EXPECT_EQ(place.calls()[1].a[2], f32_to_bits(235.0f));
    EXPECT_EQ(place.calls()[1].a[3], 0x6FF0u);
    EXPECT_EQ(place.calls()[1].stack[0], 0x100u);
    // Distinct frame slots for the three results.
    const auto& m = measure.calls()[0];
    // The three results go through pointers into the routine's frame, and a shared slot would let
    // a later result overwrite an earlier one.
    EXPECT_NE(m.a[2], m.a[3]);
    EXPECT_NE(m.a[3], m.stack[0]);
}

TEST(Group12_115, SmallRequestsAndSetters) {
    {
        // The upper half of the returned value is dropped: 0xFFFF8123 is stored as the halfword
        // 0x8123.
        Fake<fn::func_80283340> follow([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0xFFFF8123); });
        Harness h;
        h.args({camera}).call(func_802839E4, {{camera + 0x3A, 2}});
        EXPECT_EQ(follow.calls()[0].a[0], camera);
        EXPECT_EQ(h.rdram.half(camera + 0x3A), 0x8123u);
    }
    {
        Fake<fn::func_80284CB8> fixed;
        Harness h;
        h.args({camera}).call(func_80284CFC, {{0x8032DF4C, 4}});
        EXPECT_EQ(h.rdram.f32(0x8032DF4C), 800.0f);
        ASSERT_EQ(fixed.calls().size(), 1u);
        EXPECT_EQ(fixed.calls()[0].a[0], camera);
    }
    {
        Harness h;
        // Starting from 0xFFFF separates a plain store of 4 from setting a bit, which would leave
        // 0xFFFF.
        h.rdram.plant_table<uint16_t>(0x8033C684, {0xFFFF, 0x1234});
        h.call(func_80287BC4, {{0x8033C684, 2}});
        EXPECT_EQ(h.rdram.half(0x8033C684), 4u);
        EXPECT_EQ(h.rdram.half(0x8033C686), 0x1234u);
    }
    {
        Harness h;
        h.rdram.write(0x8032DF50, {0, 0x22});
        h.rdram.write(0x8032DF5C, {0x33, 0x44});
        h.args({0x1207}).sets({reg::v0}).call(func_8028FE58, {{0x8032DF50, 1}, {0x8032DF5C, 1}});
        EXPECT_EQ(h.rdram.byte(0x8032DF50), 7u);
        EXPECT_EQ(h.rdram.byte(0x8032DF51), 0x22u);
        EXPECT_EQ(h.rdram.byte(0x8032DF5C), 0u);
        EXPECT_EQ(h.rdram.byte(0x8032DF5D), 0x44u);
        EXPECT_EQ(h.v0(), 0u);
    }
    {
        // Only the low 16 bits of the answer count, and they are sign-extended on return:
        // 0x00018005 becomes 0xFFFF8005.
        Fake<fn::func_8028FF04> ask([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x00018005); });
        Harness h;
        h.args({0x1234, 0x80301234}).sets({reg::v0}).call(func_8028FFC8);
        ASSERT_EQ(ask.calls().size(), 1u);
        // The first argument is cut to its low byte, 0x1234 to 0x34, the second passes whole, and
        // the third is always -1.
        EXPECT_EQ(ask.calls()[0].a[0], 0x34u);
        EXPECT_EQ(ask.calls()[0].a[1], 0x80301234u);
        EXPECT_EQ(ask.calls()[0].a[2], 0xFFFFFFFFu);
        EXPECT_EQ(h.v0(), 0xFFFF8005u);
    }
    {
        Fake<fn::func_803219AC> music;
        Fake<fn::func_80320E3C> fade;
        Fake<fn::func_8031EB00> sound;
        Harness h;
        h.call(func_8028B754);
        h.call(func_80290BA4);
        h.call(func_8028B884);
        h.call(func_8028B8B8);
        ASSERT_EQ(music.calls().size(), 1u);
        EXPECT_EQ(music.calls()[0].a[0], 0u);
        EXPECT_EQ(music.calls()[0].a[1], 3870u);
        EXPECT_EQ(music.calls()[0].a[2], 0u);
        ASSERT_EQ(fade.calls().size(), 1u);
        EXPECT_EQ(fade.calls()[0].a[0], 0u);
        EXPECT_EQ(fade.calls()[0].a[1], 60u);
        EXPECT_EQ(fade.calls()[0].a[2], 40u);
        // Both sound routines share one fake, so the order of the calls above decides which entry
        // belongs to which. Their identifiers differ, but the position argument is the same
        // address.
        ASSERT_EQ(sound.calls().size(), 2u);
        EXPECT_EQ(sound.calls()[0].a[0], 0x70070081u);
        EXPECT_EQ(sound.calls()[1].a[0], 0x700F0081u);
        EXPECT_EQ(sound.calls()[0].a[1], 0x803331F0u);
        EXPECT_EQ(sound.calls()[1].a[1], 0x803331F0u);
    }
    // Only the low four bits of the halfword at +0x12 matter. 0x0010 lies just above them and is
    // ignored, while 0xFFF1 counts because of its bit 0.
    for (uint16_t pressed : {uint16_t{0x0010}, uint16_t{0x0008}, uint16_t{0xFFF1}}) {
        Fake<fn::func_8028B8EC> refuse;
        Harness h;
        h.rdram.write_words(0x8032D5E4, {0x80302000});
        h.rdram.plant_table<uint16_t>(0x80302000 + 0x12, {pressed});
        h.call(func_8028B7C4);
        EXPECT_EQ(refuse.calls().size(), (pressed & 0xF) ? 1u : 0u) << pressed;
    }
}
