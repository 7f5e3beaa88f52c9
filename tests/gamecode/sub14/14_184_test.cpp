// Matrix, square-root and byte-order support routines.
#include "object_test_kit.h"

#include <cmath>
#include <limits>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::stack_top;

namespace {

// Output matrix of sixteen floats, 64 bytes, with element (r, c) at offset 16r + 4c. `norm` sits
// beyond its end, so the two outputs do not overlap.
constexpr uint32_t matrix = 0x80300000;
constexpr uint32_t norm = 0x80300100;

} // namespace

// The inputs include both zeros, a subnormal (1e-40) and a value near the float maximum, where a
// shortcut for the square root would go wrong first.
TEST(Group14_184, SquareRootAgainstTheHost) {
    const float inputs[] = {0.0f, 1.0f, 2.0f, 1e-40f, 12345.678f, 3.4e38f, -0.0f};
    for (float x : inputs) {
        SCOPED_TRACE(x);
        Harness h;
        h.float_args(x).sets_float({0}).call(func_80323A50);
        // Bits are compared because == treats -0.0 and 0.0 as equal, and the root of -0.0 must
        // keep its sign.
        EXPECT_EQ(f32_to_bits(h.f0()), f32_to_bits(std::sqrt(x)));
    }
    Harness h;
    h.float_args(-4.0f).call(func_80323A50);
    // A NaN has many bit patterns, so only its kind is checked here.
    EXPECT_TRUE(std::isnan(h.f0()));
}

// In the 32-bit MIPS calling convention the caller reserves sixteen bytes at the stack pointer for
// a0 to a3, and the callee may store them there. The routine must use the four slots in register
// order.
TEST(Group14_184, HomeSlotsHoldTheFourArguments) {
    Harness h;
    h.args({0x11111111, 0x22222222, 0x33333333, 0x44444444}).call(func_80322348);
    EXPECT_EQ(h.rdram.word(stack_top + 0x0), 0x11111111u);
    EXPECT_EQ(h.rdram.word(stack_top + 0x4), 0x22222222u);
    EXPECT_EQ(h.rdram.word(stack_top + 0x8), 0x33333333u);
    EXPECT_EQ(h.rdram.word(stack_top + 0xC), 0x44444444u);
}

TEST(Group14_184, BigEndianStoreAtAnyAlignment) {
    // A plain MIPS word store needs an address divisible by four, so the last three addresses need
    // a store made of smaller pieces.
    for (uint32_t at : {0x80300000u, 0x80300001u, 0x80300002u, 0x80300003u}) {
        SCOPED_TRACE(at);
        Harness h;
        h.rdram.write(0x80300000, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE});
        h.args({0x8899AABB, at}).call(func_8032A860, {{at, 4}});
        const uint32_t off = at - 0x80300000;
        const auto bytes = h.rdram.read(0x80300000, 8);
        for (uint32_t i = 0; i < 8; ++i) {
            // At offset 1 the memory must read EE 88 99 AA BB EE EE EE: the first stored byte uses
            // shift 24, the fourth uses shift 0, and the bytes around them keep their fill.
            const uint8_t want = i < off || i >= off + 4 ? 0xEE : static_cast<uint8_t>(0x8899AABBu >> (24 - 8 * (i - off)));
            EXPECT_EQ(bytes[i], want) << i;
        }
    }
}

TEST(Group14_184, FixedPointMatrixToFloatAgainstAReference) {
    // Elements in s16.16, packed here: integer halves two to a word, then fraction halves.
    const int32_t elements[16] = {0x00010000, 0,          -0x00018000, 0x7FFFFFFF, static_cast<int32_t>(0x80000000u),
                                  -1,         0x00000001, 0x12345678,  -0x12345678, 0x00008000,
                                  0x00010000, -0x00010000, 0x40000000, 0x0000FFFF, static_cast<int32_t>(0xFFFF0001u), 3};
    uint32_t words[16];
    // Each pass packs two elements. -0x18000 is 0xFFFE8000, so its integer half 0xFFFE goes to the
    // top of words[1] and its fraction 0x8000 to the top of words[9]; together they mean -2 + 0.5.
    for (int k = 0; k < 8; ++k) {
        const uint32_t a = static_cast<uint32_t>(elements[2 * k]);
        const uint32_t b = static_cast<uint32_t>(elements[2 * k + 1]);
        words[k] = (a & 0xFFFF0000u) | (b >> 16);
        words[8 + k] = (a << 16) | (b & 0xFFFFu);
    }
    Harness h;
    for (int k = 0; k < 16; ++k) {
        h.rdram.write_words(0x80301000 + 4 * k, {words[k]});
    }
    h.rdram.write_words(0x80301040, {0x00050000, 0x00060000}); // past the input: never read
    // Guard words directly after the output, which would show a seventeenth element being written.
    h.rdram.write_words(matrix + 64, {0xDEADBEEF, 0xDEADBEEF});
    h.args({matrix, 0x80301000}).call(func_80329608, {{matrix, 64}});
    EXPECT_EQ(h.rdram.word(matrix + 64), 0xDEADBEEFu); // sixteen elements, no more
    EXPECT_EQ(h.rdram.word(matrix + 68), 0xDEADBEEFu);
    for (int k = 0; k < 16; ++k) {
        // Dividing in double is exact for a 32-bit integer, so the expected value is rounded once,
        // in the cast. 0x7FFFFFFF needs more than 24 significant bits and becomes 32768.0.
        EXPECT_EQ(h.rdram.f32(matrix + 4 * k), static_cast<float>(elements[k] / 65536.0)) << k;
    }
    EXPECT_EQ(h.rdram.f32(matrix + 8), -1.5f);
}

TEST(Group14_184, FixedPointIdentity) {
    Harness h;
    // Ones fall in the integer halves of elements 0, 5, 10 and 15. The eight fraction words are
    // not written, so the expected values rely on fresh memory reading as zero.
    h.rdram.write_words(0x80301000, {0x00010000, 0, 0x00000001, 0, 0, 0x00010000, 0, 0x00000001});
    h.args({matrix, 0x80301000}).call(func_80329608, {{matrix, 64}});
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(h.rdram.f32(matrix + 16 * r + 4 * c), r == c ? 1.0f : 0.0f) << r << c;
        }
    }
}

namespace {

struct Perspective {
    float cos_value = 3.0f, sin_value = 2.0f;
    // This one has to do real work, because the zeros expected in the finished matrix come from
    // it. Multiples of 5 are the diagonal of a four by four matrix.
    Fake<fn::func_80329550> identity{[](uint8_t* rdram, velkor_context* c) {
        const uint32_t m = gpr(c, reg::a0);
        for (uint32_t i = 0; i < 16; ++i) {
            swc1(rdram, m + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
        }
    }};
    Fake<fn::func_80325310> cosine{[this](uint8_t*, velkor_context* c) { set_f32(c, 0, cos_value); }};
    Fake<fn::func_80325480> sine{[this](uint8_t*, velkor_context* c) { set_f32(c, 0, sin_value); }};
};

// Fills both outputs with values that are not expected results, then calls the routine. The first
// argument is a pointer, so the convention passes the two floats after it as raw bits in integer
// registers, and the fifth to seventh arguments go on the stack.
void perspective(Harness& h, uint32_t out_norm, float fovy, float aspect, float near, float far, float scale) {
    for (uint32_t i = 0; i < 16; ++i) {
        h.rdram.write_f32(matrix + 4 * i, 7.0f);
    }
    h.rdram.write(norm, {0xAB, 0xCD});
    h.args({matrix, out_norm, f32_to_bits(fovy), f32_to_bits(aspect)})
        .stack_args({f32_to_bits(near), f32_to_bits(far), f32_to_bits(scale)})
        .call(func_80324DE0, {{matrix, 64}, {norm, 2}});
}

} // namespace

TEST(Group14_184, PerspectiveMatrix) {
    Perspective fakes;
    Harness h;
    // The routine reads its angle factor from this address as a double. Using 0.1 shows that the
    // value comes from memory.
    h.rdram.write_f64(0x803397B0, 0.1);
    perspective(h, norm, 45.0f, 2.0f, 1.0f, 3.0f, 2.0f);

    ASSERT_EQ(call_log().size(), 3u);
    EXPECT_EQ(call_log()[0].callee, fn::func_80329550);
    EXPECT_EQ(call_log()[0].a[0], matrix);
    // The half angle: the product rounded to single, then halved.
    const float half = static_cast<float>(45.0 * 0.1) * 0.5f;
    EXPECT_EQ(call_log()[1].callee, fn::func_80325310);
    EXPECT_EQ(f32_to_bits(call_log()[1].f12), f32_to_bits(half));
    EXPECT_EQ(call_log()[2].callee, fn::func_80325480);
    EXPECT_EQ(f32_to_bits(call_log()[2].f12), f32_to_bits(half));

    // c = 3 / 2; near 1, far 3; everything doubled.
    const float want[16] = {1.5f, 0, 0, 0, 0, 3.0f, 0, 0, 0, 0, -4.0f, -2.0f, 0, 0, -6.0f, 0};
    // Before doubling: 1.5 / 2 = 0.75 and 1.5 on the diagonal, then (1 + 3) / (1 - 3) = -2, the
    // constant -1, and 2 x 1 x 3 / (1 - 3) = -3. The scale also reaches the -1, and the last
    // diagonal element ends as 0.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(h.rdram.f32(matrix + 4 * i), want[i]) << i;
    }
    // 2 x 65536 / (near + far) = 131072 / 4. The scale of 2 has no effect on it.
    EXPECT_EQ(h.rdram.half(norm), 32768u);
}

TEST(Group14_184, PerspectiveNormaliser) {
    struct Case {
        float near, far;
        uint16_t want;
    };
    // The value is 131072 / (near + far), rounded to nearest and held in 16 bits. A sum of 2.0
    // would give 65536, which does not fit, so sums up to 2.0 give 65535. At the other end a
    // result of 0 is replaced by 1.
    const Case cases[] = {
        {1.0f, 1.0f, 65535},       // exactly 2.0
        {0.5f, 0.5f, 65535},       // below 2.0
        {1.0f, 2.0f, 43691},       // 43690.67 rounds up
        {1.0f, 3.0f, 32768},
        {100.0f, 12700.0f, 10},    // 10.24
        {10.0f, 52418.0f, 3},      // 2.50004 rounds up, not down
        {10.0f, 52418.0f * 1.25f, 2},
        {1000.0f, 400000.0f, 1},   // 0.33 rounds to 0: 1 in its place
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.near << " " << c.far);
        Perspective fakes;
        Harness h;
        perspective(h, norm, 45.0f, 1.0f, c.near, c.far, 1.0f);
        EXPECT_EQ(h.rdram.half(norm), c.want);
    }
    Perspective fakes;
    Harness h;
    perspective(h, 0, 45.0f, 1.0f, 1.0f, 3.0f, 1.0f); // no normaliser: only the matrix changes
    // The bytes AB CD written by the helper are still there, so a zero pointer means that no store
    // is made.
    EXPECT_EQ(h.rdram.half(norm), 0xABCDu);
}

TEST(Group14_184, PerspectiveKeepsItsOrderOfOperations) {
    // Values that round differently when the product with the double constant is taken in
    // single, or when 2 x near x far is divided before the multiplication by far.
    Perspective fakes;
    // Cosine and sine of 22.5 degrees. The fakes return them whatever the angle, so these element
    // bits do not depend on the half angle, which is about 22.35 degrees here.
    fakes.cos_value = 0.9238795f;
    fakes.sin_value = 0.38268343f;
    Harness h;
    // Pi / 180 as a double, which turns degrees into radians.
    h.rdram.write_f64(0x803397B0, 0.017453292519943295);
    perspective(h, norm, 44.7f, 1.3333334f, 10.3f, 7777.7f, 0.7f);
    ASSERT_EQ(fakes.cosine.calls().size(), 1u);
    EXPECT_EQ(f32_to_bits(fakes.cosine.calls()[0].f12), 0x3EC7B8B6u); // single(44.7 x K) / 2, not 0x3EC7B8B5
    // Exact bits are compared from here on, since a different rounding order can change just the
    // last digits.
    EXPECT_EQ(f32_to_bits(h.rdram.f32(matrix + 0x00)), 0x3FA23C32u);
    EXPECT_EQ(f32_to_bits(h.rdram.f32(matrix + 0x14)), 0x3FD85043u);
    EXPECT_EQ(f32_to_bits(h.rdram.f32(matrix + 0x28)), 0xBF33ACDDu);
    EXPECT_EQ(f32_to_bits(h.rdram.f32(matrix + 0x2C)), 0xBF333333u);
    EXPECT_EQ(f32_to_bits(h.rdram.f32(matrix + 0x38)), 0xC16706A3u); // not 0xC16706A5
    EXPECT_EQ(h.rdram.half(norm), 17u);                              // 16.83 rounds up
}
