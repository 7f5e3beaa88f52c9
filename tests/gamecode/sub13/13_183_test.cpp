// Memory, matrix and 64-bit division library routines.
#include "game_test_kit.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t buffer = 0x80200000;
constexpr uint32_t buffer_size = 256;

// The step 7 is odd, so the values modulo 256 don't repeat within 256 bytes, and a copy shifted by
// any amount shows up. The single zero falls at index 217 (0x11 + 1519 = 1536), past byte 199, the
// last one that a zero-fill case clears.
std::vector<uint8_t> pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>(0x11 + 7 * i);
    }
    return bytes;
}

// Indices 0, 5, 10 and 15 are the multiples of 5 below 16, which are the diagonal of a 4x4 matrix
// stored as one run. The expected matrices start from the same identity, so any element the
// routine leaves alone must still come out as 1 or 0 times the scale.
void identity_body(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t m = gpr(ctx, reg::a0);
    for (uint32_t i = 0; i < 16; ++i) {
        swc1(rdram, m + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
    }
}

uint32_t bits(float value) { return f32_to_bits(value); }

// Each 64-bit operand arrives as a register pair with the high word first, and the result leaves
// the same way in v0 and v1. C++ division truncates toward zero, so 7 / -2 gives -3 here and
// leaves any fix-up to the routine under test. The divisor must not be zero.
void fake_ll_div(uint8_t*, velkor_context* ctx) {
    const int64_t n = static_cast<int64_t>((uint64_t{gpr(ctx, reg::a0)} << 32) | gpr(ctx, reg::a1));
    const int64_t d = static_cast<int64_t>((uint64_t{gpr(ctx, reg::a2)} << 32) | gpr(ctx, reg::a3));
    const uint64_t q = static_cast<uint64_t>(n / d);
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(q >> 32));
    set_gpr(ctx, reg::v1, static_cast<uint32_t>(q));
}

// Unsigned multiplication wraps modulo 2^64 without undefined behaviour, and its low 64 bits are
// also right for signed operands: the words of -3 and -2 give 6.
void fake_ll_mul(uint8_t*, velkor_context* ctx) {
    const uint64_t a = (uint64_t{gpr(ctx, reg::a0)} << 32) | gpr(ctx, reg::a1);
    const uint64_t b = (uint64_t{gpr(ctx, reg::a2)} << 32) | gpr(ctx, reg::a3);
    const uint64_t p = a * b;
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(p >> 32));
    set_gpr(ctx, reg::v1, static_cast<uint32_t>(p));
}

} // namespace

// Against a model: exactly the bytes of [start, start + count) become zero.
TEST(Group13_183, ZeroFillClearsExactlyTheRange) {
    struct Case {
        uint32_t offset;
        int32_t count;
    };
    // A count of zero or below must change nothing. The other cases mix the four start alignments
    // with lengths from 1 to 200, so unaligned heads, whole words and leftover tails are all
    // reached.
    const Case cases[] = {{0, 0}, {3, -4}, {1, 1}, {0, 11}, {3, 11}, {1, 12}, {2, 12}, {3, 13},
                          {0, 32}, {1, 45}, {2, 100}, {3, 131}, {0, 200}};
    for (const Case& c : cases) {
        Harness h;
        const std::vector<uint8_t> image = pattern(buffer_size);
        h.rdram.write(buffer, image);
        h.args({buffer + c.offset, static_cast<uint32_t>(c.count)}).call(func_80324570, {{buffer, buffer_size}});
        const std::vector<uint8_t> after = h.rdram.read(buffer, buffer_size);
        for (uint32_t i = 0; i < buffer_size; ++i) {
            // The end is computed in 64 bits because the count can be negative. Offset 3 with
            // count -4 ends at -1, so no byte is inside; in 32-bit unsigned arithmetic the end
            // would wrap to 0xFFFFFFFF and everything from byte 3 on would be expected to clear.
            const bool inside = i >= c.offset && static_cast<int64_t>(i) < int64_t{c.offset} + c.count;
            ASSERT_EQ(after[i], inside ? 0 : image[i])
                << "byte " << i << " of a clear of " << c.count << " bytes from offset " << c.offset;
        }
    }
}

// Against memmove: every overlap and alignment gives the correctly shifted copy.
TEST(Group13_183, CopyMatchesAnOverlapSafeModel) {
    struct Case {
        uint32_t from;
        uint32_t to;
        uint32_t count;
    };
    // In {0, 1, 40} the destination overlaps the source from above, where a plain ascending copy
    // would smear the first byte; {1, 0, 40} overlaps from below. A copy onto itself and an empty
    // copy are included too. The furthest byte touched is 226, inside the buffer.
    const Case cases[] = {{0, 1, 40},   {1, 0, 40},  {0, 4, 64},   {8, 0, 64}, {0, 100, 15},
                          {3, 2, 16},   {5, 9, 7},   {2, 130, 97}, {0, 0, 50}, {10, 20, 0},
                          {16, 17, 100}, {100, 96, 120}};
    for (const Case& c : cases) {
        Harness h;
        std::vector<uint8_t> model = pattern(buffer_size);
        h.rdram.write(buffer, model);
        std::memmove(&model[c.to], &model[c.from], c.count);
        // The source comes first and the destination second, the reverse of memmove. The routine
        // must return the destination address, even when the count is zero.
        h.sets({reg::v0}).args({buffer + c.from, buffer + c.to, c.count}).call(func_80324910, {{buffer, buffer_size}});
        EXPECT_EQ(h.v0(), buffer + c.to);
        EXPECT_EQ(h.rdram.read(buffer, buffer_size), model) << c.from << " -> " << c.to << ", " << c.count;
    }
}

TEST(Group13_183, OrthographicMatrixAgainstADoubleReference) {
    constexpr uint32_t m = 0x80210000;
    struct Case {
        float l, r, b, t, n, f, scale;
    };
    const Case cases[] = {{-1, 1, -1, 1, -1, 1, 1}, {0, 320, 0, 240, -10, 10, 1}, {-160, 160, -120, 120, 0, 100, 0.5f}};
    for (const Case& c : cases) {
        Fake<fn::func_80329550> identity(identity_body);
        Harness h;
        // Floats travel as raw words here: the pointer takes a0, the first three bounds fill a1 to
        // a3, and the other four values go on the stack.
        h.args({m, bits(c.l), bits(c.r), bits(c.b)})
            .stack_args({bits(c.t), bits(c.n), bits(c.f), bits(c.scale)})
            .call(func_80324C20, {{m, 64}});
        ASSERT_EQ(identity.calls().size(), 1u);
        EXPECT_EQ(identity.calls()[0].a[0], m);
        double expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        expected[0] = 2.0 / (c.r - c.l);
        // For bounds 0 to 320 this is 2 / 320 = 0.00625, and element 12 is -(0 + 320) / 320 = -1.
        // So x = 0 maps to -1 and x = 320 maps to 1.
        expected[5] = 2.0 / (c.t - c.b);
        expected[10] = -2.0 / (c.f - c.n);
        expected[12] = -(c.l + c.r) / (double{c.r} - c.l);
        expected[13] = -(c.b + c.t) / (double{c.t} - c.b);
        expected[14] = -(c.n + c.f) / (double{c.f} - c.n);
        for (int i = 0; i < 16; ++i) {
            // The scale multiplies all sixteen elements, including element 15, which becomes 0.5
            // in the last case. The tolerance covers rounding, as the reference is worked out
            // partly in double precision.
            EXPECT_NEAR(h.rdram.f32(m + 4 * i), expected[i] * c.scale, 1e-6) << "element " << i;
        }
    }
}

// Inexact bounds: every element is the single-precision quotient, then one product by the scale.
TEST(Group13_183, OrthographicMatrixIsSinglePrecisionExactly) {
    constexpr uint32_t m = 0x80210000;
    const float l = -1.3f, r = 2.9f, b = 0.7f, t = 5.1f, n = 0.3f, f = 97.7f, scale = 1.7f;
    Fake<fn::func_80329550> identity(identity_body);
    Harness h;
    h.args({m, bits(l), bits(r), bits(b)}).stack_args({bits(t), bits(n), bits(f), bits(scale)}).call(func_80324C20, {{m, 64}});
    float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Each difference is rounded to float once and then used by two quotients. The order matters
    // because the results are compared bit for bit: folding the scale into the numerator, as in 2
    // * scale / rl, could change the last bit.
    const float rl = r - l, tb = t - b, fn = f - n;
    expected[0] = 2.0f / rl;
    expected[5] = 2.0f / tb;
    expected[10] = -2.0f / fn;
    expected[12] = -(l + r) / rl;
    expected[13] = -(b + t) / tb;
    expected[14] = -(n + f) / fn;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(bits(h.rdram.f32(m + 4 * i)), bits(expected[i] * scale)) << "element " << i;
    }
}

TEST(Group13_183, UnitCubeGivesTheIdentityWithAFlippedDepth) {
    constexpr uint32_t m = 0x80210000;
    Fake<fn::func_80329550> identity(identity_body);
    Harness h;
    h.args({m, bits(-1), bits(1), bits(-1)}).stack_args({bits(1), bits(-1), bits(1), bits(1)}).call(func_80324C20, {{m, 64}});
    for (int i = 0; i < 16; ++i) {
        // The depth element is -2 / (1 - -1) = -1. The translations are -(−1 + 1) / 2, which is
        // negative zero in floating point, so the comparison is by value and not by bits.
        const float expected = i == 10 ? -1.0f : (i % 5 == 0 ? 1.0f : 0.0f);
        EXPECT_EQ(h.rdram.f32(m + 4 * i), expected) << "element " << i;
    }
}

// Both fixed-point wrappers build the float matrix in their own frame and convert it
// into the caller's matrix.
TEST(Group13_183, FixedPointWrappersConvertAFrameBlock) {
    constexpr uint32_t fixed = 0x80220000;
    {
        Fake<fn::func_80329550> identity(identity_body);
        std::vector<float> seen;
        // The matrix is read while the call is running, because the block belongs to the wrapper's
        // stack frame and its contents can't be relied on once the wrapper returns. Only the
        // identity and conversion routines are replaced, so the arithmetic between them is real.
        Fake<fn::func_80329450> convert([&](uint8_t* rdram, velkor_context* ctx) {
            for (uint32_t i = 0; i < 16; ++i) {
                seen.push_back(lwc1(rdram, gpr(ctx, reg::a0) + 4 * i));
            }
        });
        Harness h;
        h.args({fixed, bits(0), bits(320), bits(0)}).stack_args({bits(240), bits(-1), bits(1), bits(2)});
        h.call(func_80324D74);
        ASSERT_EQ(convert.calls().size(), 1u);
        const auto& call = convert.calls()[0];
        EXPECT_EQ(call.a[1], fixed);
        EXPECT_EQ(call.a[0], call.sp + 0x28); // in its own frame
        EXPECT_LE(call.a[0] + 64, gvda::testing::stack_top);
        ASSERT_EQ(identity.calls().size(), 1u);
        EXPECT_EQ(identity.calls()[0].a[0], call.a[0]);
        ASSERT_EQ(seen.size(), 16u);
        EXPECT_FLOAT_EQ(seen[0], 2 * (2.0f / 320));
        EXPECT_FLOAT_EQ(seen[5], 2 * (2.0f / 240));
        // The near and far bounds are -1 and 1, so the depth element is -2 / 2 = -1 before the
        // scale of 2. Element 15 is the scale itself.
        EXPECT_FLOAT_EQ(seen[10], 2 * -1.0f);
        EXPECT_FLOAT_EQ(seen[12], 2 * -1.0f);
        EXPECT_FLOAT_EQ(seen[15], 2.0f);
    }
    {
        // The projection writes a float matrix into its a0 block; the conversion must read that block.
        Fake<fn::func_80324DE0> project([](uint8_t* rdram, velkor_context* ctx) {
            for (uint32_t i = 0; i < 16; ++i) {
                // The sixteen values differ and are exact in single precision, so a wrong block or
                // a changed order fails the equality checks below.
                swc1(rdram, gpr(ctx, reg::a0) + 4 * i, 0.75f + static_cast<float>(i));
            }
        });
        std::vector<float> seen;
        Fake<fn::func_80329450> convert([&](uint8_t* rdram, velkor_context* ctx) {
            for (uint32_t i = 0; i < 16; ++i) {
                seen.push_back(lwc1(rdram, gpr(ctx, reg::a0) + 4 * i));
            }
        });
        Harness h;
        // The distinct words show that the wrapper replaces only the first argument with its own
        // block and passes the other six on in their places.
        h.args({fixed, 0x80230000, 0x11111111, 0x22222222}).stack_args({0x33333333, 0x44444444, 0x55555555});
        h.call(func_80325010);
        ASSERT_EQ(project.calls().size(), 1u);
        ASSERT_EQ(convert.calls().size(), 1u);
        const auto& p = project.calls()[0];
        EXPECT_EQ(p.a[1], 0x80230000u);
        EXPECT_EQ(p.a[2], 0x11111111u);
        EXPECT_EQ(p.a[3], 0x22222222u);
        EXPECT_EQ(p.stack[0], 0x33333333u);
        EXPECT_EQ(p.stack[1], 0x44444444u);
        EXPECT_EQ(p.stack[2], 0x55555555u);
        EXPECT_EQ(p.a[0], p.sp + 0x28); // in its own frame
        EXPECT_LE(p.a[0] + 64, gvda::testing::stack_top);
        EXPECT_EQ(convert.calls()[0].a[0], p.a[0]);
        EXPECT_EQ(convert.calls()[0].a[1], fixed);
        ASSERT_EQ(seen.size(), 16u);
        for (uint32_t i = 0; i < 16; ++i) {
            EXPECT_EQ(seen[i], 0.75f + static_cast<float>(i)) << "element " << i;
        }
    }
}

// The game's quotient fix-up: a negative quotient with a positive remainder moves up by
// one and the remainder by minus the divisor.
TEST(Group13_183, SixtyFourBitDivisionWithTheGamesFixUp) {
    constexpr uint32_t out = 0x80240000;
    struct Case {
        int64_t n, d, q, r;
    };
    // In the first case truncation gives quotient -3 and remainder 1; the fix-up makes them -2 and
    // 1 - -2 = 3, and -2 * -2 + 3 is still 7. A negative or zero remainder is left alone, as in -7
    // / 2 and 6 / -3. The last case goes from -5 and 1 to -4 and 1 + 2^33, so the adjustment must
    // carry into the high word.
    const Case cases[] = {
        {7, -2, -2, 3},
        {-7, 2, -3, -1},
        {7, 2, 3, 1},
        {-7, -2, 3, -1},
        {6, -3, -2, 0},
        {int64_t{1} << 40, 3, (int64_t{1} << 40) / 3, (int64_t{1} << 40) % 3},
        {(int64_t{5} << 33) + 1, -(int64_t{1} << 33), -4, 1 + (int64_t{1} << 33)},
    };
    for (const Case& c : cases) {
        Fake<fn::__ll_div_velkor> div(fake_ll_div);
        Fake<fn::__ll_mul_velkor> mul(fake_ll_mul);
        Harness h;
        const auto n = static_cast<uint64_t>(c.n);
        const auto d = static_cast<uint64_t>(c.d);
        // The zero in a1 is padding: a 64-bit argument starts on an even register, so the dividend
        // takes a2 and a3 and the divisor goes on the stack.
        h.args({out, 0, static_cast<uint32_t>(n >> 32), static_cast<uint32_t>(n)})
            .stack_args({static_cast<uint32_t>(d >> 32), static_cast<uint32_t>(d)});
        h.call(func_8032B060, {{out, 16}});
        // The quotient fills the first eight bytes of the output and the remainder the next eight,
        // each with its high word first.
        const uint64_t q = (uint64_t{h.rdram.word(out)} << 32) | h.rdram.word(out + 4);
        const uint64_t r = (uint64_t{h.rdram.word(out + 8)} << 32) | h.rdram.word(out + 12);
        EXPECT_EQ(static_cast<int64_t>(q), c.q) << c.n << " / " << c.d;
        EXPECT_EQ(static_cast<int64_t>(r), c.r) << c.n << " / " << c.d;
        ASSERT_EQ(div.calls().size(), 1u);
        EXPECT_EQ(div.calls()[0].a[0], static_cast<uint32_t>(n >> 32));
        EXPECT_EQ(div.calls()[0].a[3], static_cast<uint32_t>(d));
        ASSERT_EQ(mul.calls().size(), 1u);
    }
}
