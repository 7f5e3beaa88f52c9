// Mat4 routines.
#include "engine_tables.h"
#include "game_test_kit.h"

#include <array>
#include <cmath>
#include <limits>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::table_cosine;
using gvda::testing::table_sine;

namespace {

using Mat4 = std::array<float, 16>;

// Exercises routines that build, multiply, apply and convert matrices of sixteen floats held row
// by row in guest memory. A matrix takes 64 bytes, so ma, mb and mc lie back to back and vec
// follows them. Points are row vectors: elements 12 to 14 hold the translation, and the fourth
// column of an affine result is 0, 0, 0, 1. The fixed-point routines write 64 bytes too, sixteen
// integer halves followed by sixteen fraction halves. Some tests check values by hand, others pin
// the order of the floating-point sums.
constexpr uint32_t ma = 0x80200000;
constexpr uint32_t mb = 0x80200040;
constexpr uint32_t mc = 0x80200080;
constexpr uint32_t vec = 0x802000C0;

void plant(Harness& h, uint32_t m, const Mat4& values) {
    for (int i = 0; i < 16; ++i) {
        h.rdram.write_f32(m + 4 * i, values[i]);
    }
}
// Callers compare the returned array element by element, where NaN equals nothing and -0.0 equals
// 0.0.
Mat4 read(Harness& h, uint32_t m) {
    Mat4 out{};
    for (int i = 0; i < 16; ++i) {
        out[i] = h.rdram.f32(m + 4 * i);
    }
    return out;
}
int16_t half(Harness& h, uint32_t address) { return static_cast<int16_t>(h.rdram.half(address)); }

// Marks elements a routine must overwrite or must not read: one that is left alone or enters a sum
// makes the comparison fail.
const float qnan = std::numeric_limits<float>::quiet_NaN();

} // namespace

TEST(Group17_105, CopyIdentityAndTranslation) {
    Harness h;
    Mat4 src{};
    for (int i = 0; i < 16; ++i) {
        src[i] = 0.5f * static_cast<float>(i) - 3.0f;
    }
    plant(h, ma, src);
    h.args({mb, ma});
    h.call(func_80378E68, {{mb, 64}});
    EXPECT_EQ(read(h, mb), src);

    // Filling the destination with NaN shows that all sixteen elements are written, the zeros
    // included.
    plant(h, mb, Mat4{qnan, qnan, qnan, qnan, qnan, qnan, qnan, qnan, qnan, qnan, qnan, qnan, qnan, qnan, qnan, qnan});
    h.args({mb});
    h.call(func_80378EB4, {{mb, 64}});
    EXPECT_EQ(read(h, mb), (Mat4{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));

    h.rdram.write_f32(vec, 7.0f);
    h.rdram.write_f32(vec + 4, -8.0f);
    h.rdram.write_f32(vec + 8, 0.125f);
    // Starting from src shows that the routine resets the rotation part too: element 0 goes from
    // -3 to 1.
    plant(h, mc, src);
    h.args({mc, vec});
    h.call(func_80378F24, {{mc, 64}});
    EXPECT_EQ(read(h, mc), (Mat4{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, -8, 0.125f, 1}));
}

TEST(Group17_105, PlacedRotationPutsThePointThroughTheMatrix) {
    Harness h;
    gvda::testing::plant_sine_table(h.rdram);
    // M: scale by 2 with translation (10, 20, 30); p = (1, 2, 3).
    const Mat4 m{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 10, 20, 30, 1};
    h.rdram.write_f32(vec, 1.0f);
    h.rdram.write_f32(vec + 4, 2.0f);
    h.rdram.write_f32(vec + 8, 3.0f);
    plant(h, ma, m);
    h.args({mb, ma, vec, 0x2000});
    h.call(func_80379798, {{mb, 64}});
    const float c = static_cast<float>(table_cosine(0x2000));
    const float s = static_cast<float>(table_sine(0x2000));
    // The source matrix affects only the last row: p * M is (1*2 + 10, 2*2 + 20, 3*2 + 30) = (12,
    // 24, 36). The upper rows are a fresh rotation about z without M's scale.
    EXPECT_EQ(read(h, mb), (Mat4{c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 12, 24, 36, 1}));

    // Written over M, the translation comes from the new rows: at angle 0 they are the
    // identity, so p is no longer scaled.
    h.args({ma, ma, vec, 0xFFFF0000});
    h.call(func_80379798, {{ma, 64}});
    EXPECT_EQ(read(h, ma), (Mat4{1, 0, 0, 0, -0.0f, 1, 0, 0, 0, 0, 1, 0, 11, 22, 33, 1}));
    // The array comparison cannot tell -0.0 from 0.0, so the sign bit needs its own check.
    EXPECT_TRUE(std::signbit(h.rdram.f32(ma + 16))); // -sin 0
}

TEST(Group17_105, AffineProductMatchesTheReferenceAndMayOverwriteAnInput) {
    // The fourth columns are NaN because the routine must ignore them and treat them as 0, 0, 0,
    // 1.
    const Mat4 a{1, 2, 3, qnan, -1, 0.5f, 4, qnan, 0, -2, 1, qnan, 5, 6, -7, qnan};
    const Mat4 b{2, 0, 1, qnan, 1, 3, -1, qnan, 0.25f, 1, 2, qnan, -4, 8, 0.5f, qnan};
    Mat4 expected{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            double sum = 0;
            for (int k = 0; k < 3; ++k) {
                sum += static_cast<double>(a[4 * r + k]) * b[4 * k + c];
            }
            // The last row also takes b's translation: element 12 is 5*2 + 6*1 - 7*0.25 - 4 =
            // 10.25. The inputs are short binary fractions, so nothing rounds and exact equality
            // holds.
            expected[4 * r + c] = static_cast<float>(sum + (r == 3 ? b[12 + c] : 0.0));
        }
        expected[4 * r + 3] = r == 3 ? 1.0f : 0.0f;
    }
    // With ma or mb as the destination, writing before all inputs are read would spoil later
    // elements. A fresh harness restores both inputs for each pass.
    for (uint32_t dest : {mc, ma, mb}) {
        Harness h;
        plant(h, ma, a);
        plant(h, mb, b);
        h.args({dest, ma, mb});
        h.call(func_80379F60, {{dest, 64}});
        EXPECT_EQ(read(h, dest), expected) << std::hex << dest;
    }
}

TEST(Group17_105, HalfwordTransformTruncatesTowardZero) {
    Harness h;
    plant(h, ma, Mat4{1, 0, 0, qnan, 0, 1, 0, qnan, 0, 0, 1, qnan, -2.7f, 2.9f, 0.3f, qnan});
    // The vector is transformed in place. 1 - 2.7 = -1.7 must give -1, where rounding down would
    // give -2.
    h.rdram.plant_table<int16_t>(vec, {1, 0, -1});
    h.args({ma, vec});
    h.call(func_8037A348, {{vec, 6}});
    EXPECT_EQ(half(h, vec), -1);    // -1.7
    EXPECT_EQ(half(h, vec + 2), 2); // 2.9
    EXPECT_EQ(half(h, vec + 4), 0); // -0.7

    // All three inputs are read before the first is written: a swap of x and y.
    plant(h, ma, Mat4{0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    h.rdram.plant_table<int16_t>(vec, {300, -40, 5});
    h.args({ma, vec});
    h.call(func_8037A348, {{vec, 6}});
    EXPECT_EQ(half(h, vec), -40);
    // Had y been computed from the x just stored, it would be -40 instead of 300.
    EXPECT_EQ(half(h, vec + 2), 300);
    EXPECT_EQ(half(h, vec + 4), 5);
}

TEST(Group17_105, FixedPointConversionSplitsIntegerAndFractionHalves) {
    Harness h;
    Mat4 m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    m[1] = -0.5f;
    m[12] = 1.25f;
    // For a negative value the integer half is rounded down and the fraction counts up from it:
    // -300.75 is -301 + 0.25, stored as 0xFED3 and 0x4000.
    m[13] = -300.75f;
    plant(h, ma, m);
    h.args({mb, ma});
    h.call(func_8037A434, {{mb, 64}});
    for (int i = 0; i < 16; ++i) {
        const int32_t e = static_cast<int32_t>(std::trunc(static_cast<double>(m[i]) * 65536.0));
        // Going through unsigned makes the shift take the raw upper bits, whatever the sign.
        EXPECT_EQ(h.rdram.half(mb + 2 * i), static_cast<uint16_t>(static_cast<uint32_t>(e) >> 16)) << i;
        EXPECT_EQ(h.rdram.half(mb + 32 + 2 * i), static_cast<uint16_t>(e)) << i;
    }
    EXPECT_EQ(h.rdram.half(mb + 2), 0xFFFFu); // -0.5
    EXPECT_EQ(h.rdram.half(mb + 34), 0x8000u);
    EXPECT_EQ(h.rdram.half(mb + 0), 1u);
    EXPECT_EQ(h.rdram.half(mb + 32), 0u);
}

TEST(Group17_105, FixedPointRotation) {
    Harness h;
    gvda::testing::plant_sine_table(h.rdram);
    // Angle 0: the fixed-point identity.
    h.args({mb, 0x12340000});
    h.call(func_8037A4B8, {{mb, 64}});
    for (int i = 0; i < 16; ++i) {
        // Indices 0, 5, 10 and 15 form the diagonal.
        EXPECT_EQ(h.rdram.half(mb + 2 * i), (i % 5 == 0) ? 1u : 0u) << i;
        EXPECT_EQ(h.rdram.half(mb + 32 + 2 * i), 0u) << i;
    }
    // A quarter turn: element 1 is sin = 1 and element 4 its negation.
    h.args({mb, 0x4000});
    h.call(func_8037A4B8, {{mb, 64}});
    EXPECT_EQ(h.rdram.half(mb + 2), 1u);
    // -1.0 is 0xFFFF0000 in this format: integer half 0xFFFF at byte 8, fraction 0 at byte 32 + 8.
    EXPECT_EQ(h.rdram.half(mb + 8), 0xFFFFu);
    EXPECT_EQ(h.rdram.half(mb + 40), 0u);
    // Anything smaller than 1/65536 truncates to zero.
    EXPECT_EQ(h.rdram.half(mb + 0), 0u); // cos is a tiny residue
    EXPECT_EQ(h.rdram.half(mb + 20), 1u); // element 10
    // 0x2000: cos = sin = 0.7071...: fraction 0xB504 in elements 0, 1 and 5; element 4 is -0.7071.
    h.args({mb, 0x2000});
    h.call(func_8037A4B8, {{mb, 64}});
    const int32_t e = static_cast<int32_t>(std::trunc(table_sine(0x2000) * 65536.0));
    for (int i : {0, 1, 5}) {
        EXPECT_EQ(h.rdram.half(mb + 2 * i), 0u);
        EXPECT_EQ(h.rdram.half(mb + 32 + 2 * i), static_cast<uint16_t>(e));
    }
    EXPECT_EQ(h.rdram.half(mb + 8), 0xFFFFu);
    // Negating 0x0000B504 gives 0xFFFF4AFC, so the two halves are 0xFFFF and 0x4AFC.
    EXPECT_EQ(h.rdram.half(mb + 40), static_cast<uint16_t>(-e));
}

TEST(Group17_105, FixedPointRotationBuildsItsMatrixThroughIdentityAndConversion) {
    Harness h;
    gvda::testing::plant_sine_table(h.rdram);
    // The identity fake records its argument and then forwards to the real routine, because the
    // rotation is written over that result. The conversion fake does nothing, so the matrix stays
    // in its temporary and mb is not written.
    Fake<fn::func_80378EB4> identity([](uint8_t* rdram, velkor_context* ctx) { func_80378EB4(rdram, ctx); });
    Fake<fn::func_8037A434> convert;
    h.args({mb, 0x4000});
    h.call(func_8037A4B8);
    ASSERT_EQ(identity.calls().size(), 1u);
    ASSERT_EQ(convert.calls().size(), 1u);
    const uint32_t temp = identity.calls()[0].a[0];
    // The temporary starts 0x18 bytes into a 0x58-byte frame, and its 0x40 bytes reach exactly to
    // the frame's end.
    EXPECT_EQ(temp, gvda::testing::stack_top - 0x58 + 0x18);
    EXPECT_EQ(convert.calls()[0].a[0], mb);
    EXPECT_EQ(convert.calls()[0].a[1], temp);
    EXPECT_EQ(h.rdram.word(temp + 16), 0xBF800000u); // element 4 = -1.0
}

// Sums in the order the steps fix, (a0*b0 + a1*b1) + a2*b2 (then + the translation), in single: values whose
// other groupings round differently somewhere pin that order.
TEST(Group17_105, ProductAndPlacedRotationKeepTheirSumOrder) {
    const Mat4 a{0.1f, 1.7f, -2.3f, 0, 3.3f, -0.7f, 1.9f, 0, -1.1f, 2.9f, 0.37f, 0, -4.72f, 0.8f, -2.34f, 0};
    const Mat4 b{1.3f, -0.9f, 2.7f, 0, 0.61f, 4.1f, -1.7f, 0, -3.9f, 0.23f, 1.1f, 0, 9.1f, -6.7f, 0.43f, 0};
    int apart_inner = 0, apart_translation = 0;
    Mat4 expected{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            // The products are stored as floats, so each is rounded to single before the
            // additions.
            const float p0 = a[4 * r] * b[c], p1 = a[4 * r + 1] * b[4 + c], p2 = a[4 * r + 2] * b[8 + c];
            expected[4 * r + c] = (p0 + p1) + p2;
            apart_inner += expected[4 * r + c] != p0 + (p1 + p2);
            if (r == 3) {
                const float sum = expected[12 + c];
                expected[12 + c] = sum + b[12 + c];
                // An element counts only if both other ways of adding the translation give a
                // different result.
                apart_translation += expected[12 + c] != p0 + (p1 + (p2 + b[12 + c])) &&
                                     expected[12 + c] != ((b[12 + c] + p0) + p1) + p2;
            }
        }
        expected[4 * r + 3] = r == 3 ? 1.0f : 0.0f;
    }
    // These guards prove that the chosen inputs can expose a different order; otherwise equality
    // would say nothing about it.
    ASSERT_GT(apart_inner, 0);
    ASSERT_GT(apart_translation, 0);
    {
        Harness h;
        plant(h, ma, a);
        plant(h, mb, b);
        h.args({mc, ma, mb});
        h.call(func_80379F60, {{mc, 64}});
        EXPECT_EQ(read(h, mc), expected);
    }
    {
        // The translation is added last: ((1 + 0) + 4e-8) + -1 is 0, where (p0 + p1) + (p2 + t) would give
        // 2^-24 (0x33800000).
        Harness h;
        plant(h, ma, Mat4{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0});
        // 4e-8 is below half the spacing of floats above 1 but over half the spacing below 1, so
        // it vanishes when added to 1 and survives when added to -1.
        plant(h, mb, Mat4{1, 0, 0, 0, 0, 1, 0, 0, 4e-8f, 0, 1, 0, -1, 0, 0, 0});
        h.args({mc, ma, mb});
        h.call(func_80379F60, {{mc, 64}});
        EXPECT_EQ(f32_to_bits(h.rdram.f32(mc + 48)), 0u);
    }

    // The placed rotation: dest[12 + c] = M[12 + c] + ((p0*M[c] + p1*M[4 + c]) + p2*M[8 + c]).
    Harness h;
    gvda::testing::plant_sine_table(h.rdram);
    plant(h, ma, b);
    const float p[3] = {-2.3f, 0.77f, 5.9f};
    for (int i = 0; i < 3; ++i) {
        h.rdram.write_f32(vec + 4 * i, p[i]);
    }
    h.args({mb, ma, vec, 0x1234});
    h.call(func_80379798, {{mb, 64}});
    int apart = 0;
    for (int c = 0; c < 3; ++c) {
        const float q0 = p[0] * b[c], q1 = p[1] * b[4 + c], q2 = p[2] * b[8 + c];
        // The three products are summed first and the translation is added to that sum; starting
        // from the translation rounds differently for at least one column.
        const float want = b[12 + c] + ((q0 + q1) + q2);
        apart += want != ((b[12 + c] + q0) + q1) + q2;
        EXPECT_EQ(h.rdram.f32(mb + 48 + 4 * c), want) << c;
    }
    EXPECT_GT(apart, 0);
}
