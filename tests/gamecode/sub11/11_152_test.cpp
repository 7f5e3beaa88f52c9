// Vectors, view matrices, determinants, the adjoint and the orientation-record routines,
// against double-precision references.
#include "menu_test_support.h"

#include <random>

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;
using menu_test::Matrix;
using menu_test::matrix_at;
using menu_test::plant_matrix;
using menu_test::plant_vec3;
using menu_test::vec3_at;

namespace {

constexpr uint32_t m_a = 0x80200000;
constexpr uint32_t m_b = 0x80200040;
// Vectors are 16 bytes apart, which leaves a spare word after the three floats; the clamp test
// plants a fourth value there.
constexpr uint32_t v_a = 0x802000C0;
constexpr uint32_t v_b = 0x802000D0;
constexpr uint32_t v_out = 0x802000E0;
constexpr uint32_t record = 0x80200100;

// Expansion along row 0, with the nine elements given by rows.
double det3_ref(const std::array<double, 9>& m) {
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) + m[2] * (m[3] * m[7] - m[4] * m[6]);
}
double det4_ref(const Matrix& m) {
    double sum = 0;
    for (int j = 0; j < 4; ++j) {
        std::array<double, 9> minor{};
        int n = 0;
        for (int r = 1; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                if (c != j) {
                    minor[n++] = m[4 * r + c];
                }
            }
        }
        // Minor j is rows 1 to 3 without column j, and odd columns count negatively. For j = 1 it
        // takes columns 0, 2 and 3 and is subtracted.
        sum += (j % 2 ? -1.0 : 1.0) * m[j] * det3_ref(minor);
    }
    return sum;
}

Matrix random_matrix(std::mt19937& random) {
    // Elements below 2 in size bound a 3x3 determinant at about 42, which is what lets a test
    // below use a fixed tolerance.
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    Matrix m{};
    for (float& e : m) {
        e = value(random);
    }
    return m;
}

// p x M with the translation, in double.
std::array<double, 3> transform(std::array<double, 3> p, const Matrix& m) {
    std::array<double, 3> out{};
    for (int j = 0; j < 3; ++j) {
        out[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + m[12 + j];
    }
    return out;
}

// Checks the upper 3x3 by the dot product of each pair of rows: 1 for a row with itself, 0 for two
// different rows. A mirrored matrix would pass too, so the signs need checks of their own.
void expect_orthonormal_rows(const Matrix& m) {
    for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) {
            double dot = 0;
            for (int k = 0; k < 3; ++k) {
                dot += static_cast<double>(m[4 * a + k]) * m[4 * b + k];
            }
            EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, 1e-5) << "rows " << a << ", " << b;
        }
    }
}

} // namespace

TEST(Group11_152, LengthAndNormalisation) {
    menu_test::MathsFakes maths;
    Harness h;
    plant_vec3(h.rdram, v_a, 3, 0, 4);
    h.args({v_a}).sets_float({0}).call(func_80194CD8);
    EXPECT_EQ(h.f0(), 5.0f);
    plant_vec3(h.rdram, v_a, 0.1f, 0.2f, 0.4f); // (y^2 + x^2) + z^2 is 0x3E570A3E, other groupings 0x3E570A3F
    h.args({v_a}).sets_float({0}).call(func_80194CD8);
    // The word handed to the square root is compared, not the length: the root could round the two
    // groupings to the same result.
    EXPECT_EQ(f32_to_bits(maths.root.calls().back().f12), 0x3E570A3Eu);
    plant_vec3(h.rdram, v_a, 3, 0, 4);
    h.args({v_a}).sets({reg::v0}).call(func_80194D34, {{v_a, 12}});
    EXPECT_EQ(h.v0(), 1u);
    // A usable vector is scaled in place and v0 is 1: (3, 0, 4) / 5.
    EXPECT_EQ(vec3_at(h.rdram, v_a), (std::array<float, 3>{0.6f, 0.0f, 0.8f}));
    // (y^2 + x^2) + z^2 of (0.1, 0.2, 0.4) is 0x3E570A3E; y^2 + (x^2 + z^2) or x^2 + (y^2 + z^2) gives 0x3E570A3F.
    plant_vec3(h.rdram, v_a, 0.1f, 0.2f, 0.4f);
    const size_t roots = maths.root.calls().size();
    h.args({v_a}).sets({reg::v0}).call(func_80194D34, {{v_a, 12}});
    ASSERT_EQ(maths.root.calls().size(), roots + 1);
    EXPECT_EQ(f32_to_bits(maths.root.calls().back().f12), 0x3E570A3Eu);
    // 1e-30 squared is 1e-60, far below the smallest single, so the sum is 0 although the vector
    // is not. The routine then returns 0 and leaves the vector untouched.
    for (const float tiny : {0.0f, 1e-30f}) { // a square sum of zero, or one that underflows
        plant_vec3(h.rdram, v_a, tiny, 0, 0);
        h.args({v_a}).sets({reg::v0}).call(func_80194D34, {{v_a, 12}});
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(vec3_at(h.rdram, v_a)[0], tiny);
    }
    // A second way to fail: the square sum is 14 but the root comes back as 0. Here v0 is 0 as
    // well, yet the vector is set to zero instead of being kept.
    Fake<fn::func_80193C70> zero_root([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 0.0f); });
    plant_vec3(h.rdram, v_a, 1, 2, 3);
    h.args({v_a}).sets({reg::v0}).call(func_80194D34, {{v_a, 12}});
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(vec3_at(h.rdram, v_a), (std::array<float, 3>{0, 0, 0}));
}

TEST(Group11_152, TheCrossProductMayOverwriteAnInput) {
    Harness h;
    plant_vec3(h.rdram, v_a, 1, 2, 3);
    plant_vec3(h.rdram, v_b, -2, 0.5f, 4);
    h.args({v_a, v_b, v_out}).call(func_80194E54, {{v_out, 12}});
    // 2·4 - 3·0.5 = 6.5, 3·(-2) - 1·4 = -10 and 1·0.5 - 2·(-2) = 4.5.
    EXPECT_EQ(vec3_at(h.rdram, v_out), (std::array<float, 3>{6.5f, -10.0f, 4.5f}));
    // With the output on the left input the later components still need the old x and y: had 6.5
    // already replaced x = 1, the second one would come out as -6 - 26 = -32.
    h.args({v_a, v_b, v_a}).call(func_80194E54, {{v_a, 12}});
    EXPECT_EQ(vec3_at(h.rdram, v_a), (std::array<float, 3>{6.5f, -10.0f, 4.5f}));
}

TEST(Group11_152, ClampsKeepValuesInsideTheLimit) {
    struct Case {
        float v, limit, expected;
    };
    const Case cases[] = {{5, 2, 2}, {-5, 2, -2}, {1, 2, 1}, {-2, 2, -2}};
    for (const Case& c : cases) {
        Harness h;
        h.float_args(c.v, c.limit).sets_float({0}).call(func_80194868);
        EXPECT_EQ(h.f0(), c.expected);
    }
    Harness h;
    // A comparison with NaN is false, so neither limit applies and the NaN comes back. A rewrite
    // with min and max could return the limit instead.
    h.float_args(std::nanf(""), 1.0f).sets_float({0}).call(func_80194868);
    EXPECT_TRUE(std::isnan(h.f0()));
    plant_vec3(h.rdram, v_a, 3, -0.5f, -7);
    h.rdram.write_f32(v_a + 12, 5.0f); // past the vector: not clamped
    h.args({v_a, f32_to_bits(1.0f)}).call(func_801948B0, {{v_a, 12}});
    EXPECT_EQ(vec3_at(h.rdram, v_a), (std::array<float, 3>{1, -0.5f, -1}));
}

TEST(Group11_152, ThePairRotationTurnsBothValuesFromTheOldOnes) {
    menu_test::MathsFakes maths;
    Harness h;
    h.rdram.write_words(0x801B8A40, {0x40000000, 0}); // divisor 2.0
    h.rdram.write_f32(v_a, 2.0f);
    h.rdram.write_f32(v_b, 1.0f);
    // The angle travels in a float register, and the unused 0 fills the first integer slot, which
    // puts the two addresses in a1 and a2.
    h.args({0, v_a, v_b}).float_args(1.0f).call(func_801949C0, {{v_a, 4}, {v_b, 4}});
    const double a = static_cast<double>(0.5f);
    // The sine and cosine are narrowed to single first and the sums then run in double, as in the
    // expected values below. Dropping either step can change the last bit.
    const double c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
    EXPECT_EQ(h.rdram.f32(v_a), static_cast<float>(2.0 * c - 1.0 * s));
    // Needs the old first value. With 2 and 1 turned by 0.5 the results are about 1.276 and 1.836;
    // using the new 1.276 here would give about 1.489.
    EXPECT_EQ(h.rdram.f32(v_b), static_cast<float>(2.0 * s + 1.0 * c));
    std::vector<fn::Id> order;
    for (const Call& call : gvda::testing::call_log()) {
        order.push_back(call.callee);
    }
    // Both functions are called twice, in mirrored order: neither result is kept from the first
    // value for the second.
    EXPECT_EQ(order, (std::vector<fn::Id>{fn::func_8019B45C, fn::func_8019B41C, fn::func_8019B41C, fn::func_8019B45C}));
    // p·c - q·s and p·s + q·c in double, rounded once: with these values single products would round otherwise.
    h.rdram.write_words(v_a, {0xBCE05FE6});
    h.rdram.write_words(v_b, {0xBE9B29D8});
    h.args({0, v_a, v_b}).float_args(1.0f).call(func_801949C0, {{v_a, 4}, {v_b, 4}});
    EXPECT_EQ(h.rdram.word(v_a), 0x3DF8549Bu);
    EXPECT_EQ(h.rdram.word(v_b), 0xBE8EE455u);
}

TEST(Group11_152, TheLookAtMatrixPutsTheEyeAtTheOriginAndTheTargetAhead) {
    menu_test::MathsFakes maths;
    struct Case {
        std::array<float, 3> eye, target;
        std::array<float, 3> expected_back; // column 2: the unit vector from the target to the eye
    };
    // Brings the replaced direction (0.6, 0, 1.6) back to unit length. Its back vector is then
    // about (-0.351, 0, -0.936), clearly apart from the (-0.6, 0, -0.8) of an unreplaced one.
    const float s = 1.0f / std::sqrt(0.6f * 0.6f + 1.6f * 1.6f);
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 20}, {0, 0, -1}},
        {{1, 2, 3}, {1, 2, -47}, {0, 0, 1}},
        // S = 7 < 10: the unit look direction (0.6, 0, 0.8) is replaced by (0.6·1, 0, 0.8·2).
        {{0, 0, 0}, {3, 0, 4}, {-0.6f * s, 0, -1.6f * s}},
        {{0, 0, 0}, {600, 0, 800}, {-0.6f * s, 0, -1.6f * s}}, // S = 1400 above K0 = 1000: replaced
        // S = 10 and S = K0 are kept.
        {{0, 0, 0}, {3, 0, 7}, {static_cast<float>(-3 / std::sqrt(58.0)), 0, static_cast<float>(-7 / std::sqrt(58.0))}},
        {{0, 0, 0}, {300, 0, 700}, {static_cast<float>(-3 / std::sqrt(58.0)), 0, static_cast<float>(-7 / std::sqrt(58.0))}},
    };
    for (const Case& c : cases) {
        Harness h;
        // The upper limit K0 and the replacement factors are read from memory, so they are planted
        // in each new harness. The 2.0 is the factor for z.
        h.rdram.write_f32(0x801B8A2C, 1000.0f);
        h.rdram.write_f32(0x801B8A30, 1.0f);
        h.rdram.write_f32(0x801B8A34, 1.0f);
        h.rdram.write_f32(0x801B8A38, 2.0f);
        // The eye goes in a1 to a3. The target follows on the stack, then the up vector (0, 1, 0).
        h.args({m_a, f32_to_bits(c.eye[0]), f32_to_bits(c.eye[1]), f32_to_bits(c.eye[2])})
            .stack_args({f32_to_bits(c.target[0]), f32_to_bits(c.target[1]), f32_to_bits(c.target[2]), 0, f32_to_bits(1.0f), 0})
            .call(func_80193CA8, {{m_a, 64}});
        const Matrix m = matrix_at(h.rdram, m_a);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(m[4 * k + 2], c.expected_back[k], 1e-6);
        }
        Matrix linear = m;
        for (int r = 0; r < 3; ++r) { // columns of the 3x3 are orthonormal: check its transpose
            for (int k = 0; k < 3; ++k) {
                // Reads from m and not from linear, which is being overwritten; transposing in
                // place would copy some elements onto themselves.
                linear[4 * r + k] = m[4 * k + r];
            }
        }
        expect_orthonormal_rows(linear);
        // Checks the translation row: it has to cancel the eye after the rotation, so that the eye
        // ends at the origin.
        const auto eye = transform({c.eye[0], c.eye[1], c.eye[2]}, m);
        for (const double e : eye) {
            EXPECT_NEAR(e, 0.0, 1e-5);
        }
        EXPECT_EQ(m[3], 0.0f);
        EXPECT_EQ(m[7], 0.0f);
        EXPECT_EQ(m[11], 0.0f);
        EXPECT_EQ(m[15], 1.0f);
        EXPECT_GT(m[5], 0.0f); // up stays up
    }
}

TEST(Group11_152, TheDirectionAndRollMatrix) {
    menu_test::MathsFakes maths;
    {
        Harness h;
        h.rdram.write_f32(0x801B8A3C, 1.0f);
        plant_vec3(h.rdram, v_a, 0, 3, 0); // vertical: fixed rows whatever the roll
        // A vertical direction has no horizontal part, so there is no heading to build the rows
        // from. The roll of 0.7 must leave no trace in the result.
        h.args({m_a, v_a, f32_to_bits(0.7f)}).call(func_80194498, {{m_a, 64}});
        EXPECT_EQ(matrix_at(h.rdram, m_a), (Matrix{0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}));
    }
    {
        Harness h;
        h.rdram.write_f32(0x801B8A3C, 1.0f);
        plant_vec3(h.rdram, v_a, 0, 0, -2);
        h.args({m_a, v_a, f32_to_bits(0.0f)}).call(func_80194498, {{m_a, 64}});
        EXPECT_EQ(matrix_at(h.rdram, m_a), (Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    }
    Harness h;
    // The roll is multiplied by this value, so 1.0 becomes 0.5 radians.
    h.rdram.write_f32(0x801B8A3C, 0.5f);
    plant_vec3(h.rdram, v_a, 1, 2, -2);
    h.args({m_a, v_a, f32_to_bits(1.0f)}).call(func_80194498, {{m_a, 64}});
    const Matrix m = matrix_at(h.rdram, m_a);
    expect_orthonormal_rows(m);
    // (1, 2, -2) has length 3, and row 2 is the unit direction negated.
    EXPECT_NEAR(m[8], -1.0 / 3, 1e-6);
    EXPECT_NEAR(m[9], -2.0 / 3, 1e-6);
    EXPECT_NEAR(m[10], 2.0 / 3, 1e-6);
    // The horizontal part of the unit direction is √(1 + 4) / 3 = √(5/9).
    EXPECT_NEAR(m[1], std::sqrt(5.0 / 9) * std::sin(0.5), 1e-6); // h·sin(roll·0.5)

    // Each element as written, d.x·(d.y·sr) and not (d.x·d.y)·sr: these inputs tell the groupings apart.
    h.rdram.write_words(v_a, {0xBF90BFDC, 0x400F9855, 0x3EE1146A});
    h.args({m_a, v_a, 0xC0175732}).call(func_80194498, {{m_a, 64}});
    const uint32_t expected[9] = {0xBF6560AC, 0xBEE165EC, 0xBD6DC664, 0xBCCB3DF2, 0x3E387C0F,
                                  0xBF7BBB25, 0x3EE2FE82, 0xBF612F11, 0xBE307BC9};
    // Three columns out of rows four words wide: k = 7 is row 2, column 1, at byte 32 + 4.
    for (uint32_t k = 0; k < 9; ++k) {
        EXPECT_EQ(h.rdram.word(m_a + 16 * (k / 3) + 4 * (k % 3)), expected[k]) << "[" << k / 3 << "][" << k % 3 << "]";
    }
}

TEST(Group11_152, DeterminantsMatchADoubleReference) {
    Harness h;
    // The first two floats go in f12 and f14, so the slots of a0 and a1 are filled with 0 and the
    // next two floats sit in a2 and a3.
    h.float_args(3.0f, 5.0f).args({0, 0, f32_to_bits(2.0f), f32_to_bits(7.0f)});
    h.sets_float({0}).call(func_80195A4C);
    EXPECT_EQ(h.f0(), 11.0f); // 3·7 - 5·2
    // Single products: the difference taken in double would round to other bits.
    h.float_args(bits_to_f32(0x4000EF0E), bits_to_f32(0xBECE8A21)).args({0, 0, 0x3FC96E5D, 0xC03F30F7});
    h.sets_float({0}).call(func_80195A4C);
    EXPECT_EQ(f32_to_bits(h.f0()), 0xC0AC4599u);
    // (first - second) + third, not first - (second - third) nor (first + third) - second.
    h.float_args(bits_to_f32(0xBFD7F9E6), bits_to_f32(0xBE783241)).args({0, 0, 0xBFA1729E, 0xC037BF7A});
    h.stack_args({0x4001A144, 0x3EAD6D7C, 0x3F5A906C, 0xBFF13957, 0x403D22FD});
    h.sets_float({0}).call(func_80195984);
    EXPECT_EQ(f32_to_bits(h.f0()), 0xC18F9381u);

    std::mt19937 random(17);
    for (int round = 0; round < 5; ++round) {
        const Matrix m = random_matrix(random);
        Harness d;
        plant_matrix(d.rdram, m_a, m);
        d.args({m_a}).sets_float({0}).call(func_801956B8);
        const double expected = det4_ref(m);
        EXPECT_NEAR(d.f0(), expected, 1e-4 * (1 + std::fabs(expected)));

        // These are the first nine values of m taken as a 3x3 by rows, not its upper left corner:
        // the 3x3 has m[3] where the 4x4 would have m[4].
        const std::array<double, 9> three{m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]};
        Harness t;
        t.float_args(m[0], m[1]).args({0, 0, f32_to_bits(m[2]), f32_to_bits(m[3])});
        t.stack_args({f32_to_bits(m[4]), f32_to_bits(m[5]), f32_to_bits(m[6]), f32_to_bits(m[7]), f32_to_bits(m[8])});
        t.sets_float({0}).call(func_80195984);
        EXPECT_NEAR(t.f0(), det3_ref(three), 1e-4);
    }
}

TEST(Group11_152, TheDeterminantSumsTheRowZeroTermsLeftToRight) {
    // Rows 1-3 give the minors' determinants -2, -8, -16, 8; row 0 makes the terms 1, -2^-24, 2^-24, -2^-24,
    // whose sum ((t0 - t1) + t2) - t3 is 1.0, and 1 + 2^-23 or 1 + 2^-22 when grouped otherwise.
    const Matrix m = {-0.5f, 0x1p-27f, -0x1p-28f, -0x1p-27f, -4, -1, 1, -2, 8, 6, 0, 4, -4, 8, 5, -1};
    // Records the arguments and then runs the real routine, so the sum under test still gets true
    // minors.
    Fake<fn::func_80195984> minor([](uint8_t* rdram, velkor_context* ctx) { func_80195984(rdram, ctx); });
    Harness h;
    plant_matrix(h.rdram, m_a, m);
    h.args({m_a}).sets_float({0}).call(func_801956B8);
    // Half the step above 1.0 is 2^-24. Taken left to right, each of the three additions lands
    // exactly halfway between 1 and 1 + 2^-23 and rounds to the even neighbour, 1.0. Joining two
    // small terms first gives a full step that survives.
    EXPECT_EQ(f32_to_bits(h.f0()), 0x3F800000u);
    ASSERT_EQ(minor.calls().size(), 4u);
    // Each minor is rows 1-3 without column j, by rows.
    for (int j = 0; j < 4; ++j) {
        std::vector<float> want;
        for (int r = 1; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                if (c != j) {
                    want.push_back(m[4 * r + c]);
                }
            }
        }
        const Call& c = minor.calls()[j];
        // The nine elements are spread over f12, f14, a2, a3 and five stack words. For j = 1 they
        // must read -4, 1, -2, 8, 0, 4, -4, 5, -1.
        const auto rest = c.stack_words<5>();
        const std::vector<float> got = {c.f12, c.f14, bits_to_f32(c.a[2]), bits_to_f32(c.a[3]), bits_to_f32(rest[0]),
                                        bits_to_f32(rest[1]), bits_to_f32(rest[2]), bits_to_f32(rest[3]), bits_to_f32(rest[4])};
        EXPECT_EQ(got, want) << j;
    }
}

TEST(Group11_152, TheAdjointTimesTheMatrixIsTheDeterminantTimesTheIdentity) {
    std::mt19937 random(23);
    for (int round = 0; round < 4; ++round) {
        const Matrix m = random_matrix(random);
        for (const uint32_t out : {m_b, m_a}) { // separate output, then in place
            Harness h;
            plant_matrix(h.rdram, m_a, m);
            h.args({m_a, out}).call(func_801950D0, {{out, 64}});
            const Matrix adj = matrix_at(h.rdram, out);
            // Taken from the host copy m, because the in-place call has already overwritten the
            // matrix in memory.
            const double det = det4_ref(m);
            for (int i = 0; i < 4; ++i) {
                for (int j = 0; j < 4; ++j) {
                    double sum = 0;
                    for (int k = 0; k < 4; ++k) {
                        sum += static_cast<double>(m[4 * i + k]) * adj[4 * k + j];
                    }
                    EXPECT_NEAR(sum, i == j ? det : 0.0, 1e-3 * (1 + std::fabs(det)));
                }
            }
        }
    }
}

TEST(Group11_152, OrientationRecordsStartAtOneAndComposeAboutAnAxis) {
    Harness h;
    h.args({record, v_a, f32_to_bits(1.0f), f32_to_bits(-2.0f)}).stack_args({f32_to_bits(3.0f)})
        .call(func_80195A90, {{record, 16}, {v_a, 12}});
    // A new record is (1, 0, 0, 0), which stands for no rotation.
    EXPECT_EQ(vec3_at(h.rdram, record), (std::array<float, 3>{1, 0, 0}));
    EXPECT_EQ(h.rdram.f32(record + 12), 0.0f);
    // The three floats passed in, (1, -2, 3), are stored with their signs turned.
    EXPECT_EQ(vec3_at(h.rdram, v_a), (std::array<float, 3>{-1, 2, -3}));

    struct Case {
        std::array<float, 4> before;
        uint32_t axis;
        float c, s, w;
        std::array<float, 4> after;
    };
    const Case cases[] = {
        {{1, 0, 0, 0}, 1, 0.5f, 0.25f, 1.0f, {0.5f, 0.25f, 0, 0}},
        // axis 3: j = 1, k = 2; e3 = c·e3 + e0·(s·w), e0 = c·e0 - e3·(s·w), e1 = c·e1 + s·e2, e2 = c·e2 - s·e1.
        {{2, 1, 3, 4}, 3, 0.5f, 0.25f, 2.0f, {-1.0f, 1.25f, 1.25f, 3.0f}},
    };
    for (const Case& c : cases) {
        for (uint32_t i = 0; i < 4; ++i) {
            h.rdram.write_f32(record + 4 * i, c.before[i]);
        }
        h.args({record, 0, f32_to_bits(c.c), f32_to_bits(c.s)})
            .stack_args({c.axis, f32_to_bits(c.w)})
            .call(func_80195C44, {{record, 16}});
        for (uint32_t i = 0; i < 4; ++i) {
            // Worked for the second case: e0 = 0.5·2 - 4·0.5 = -1, e1 = 0.5·1 + 0.25·3 = 1.25, e2
            // = 0.5·3 - 0.25·1 = 1.25 and e3 = 0.5·4 + 2·0.5 = 3. All four use the old elements;
            // with the new e1, e2 would be 1.1875. The inputs are exact in binary, hence the exact
            // comparison.
            EXPECT_EQ(h.rdram.f32(record + 4 * i), c.after[i]) << "element " << i;
        }
    }
}

TEST(Group11_152, AUnitOrientationRecordBecomesARotationMatrix) {
    const double half = 0.35;
    const std::array<double, 3> axis{0.0, 0.6, 0.8};
    Harness h;
    // The record holds the cosine of the half angle, then the axis times its sine. With a unit
    // axis its squares add up to 1, which the conversion needs to give a pure rotation.
    const float e[4] = {static_cast<float>(std::cos(half)), static_cast<float>(std::sin(half) * axis[0]),
                        static_cast<float>(std::sin(half) * axis[1]), static_cast<float>(std::sin(half) * axis[2])};
    for (uint32_t i = 0; i < 4; ++i) {
        h.rdram.write_f32(record + 4 * i, e[i]);
    }
    // The destination is an input too: 11, 12 and 13 in row 0 have to be in place before the call,
    // as they end up in the translation row. The sevens must disappear.
    plant_matrix(h.rdram, m_a, Matrix{7, 11, 12, 13, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7});
    h.args({record, 0, m_a}).call(func_80195ED8, {{m_a, 64}});
    const Matrix m = matrix_at(h.rdram, m_a);
    // p x M turns p about the axis by twice the half angle, the right-handed way.
    const double angle = 2 * half, s = std::sin(angle), c = std::cos(angle);
    for (int r = 0; r < 3; ++r) {
        std::array<double, 3> p{0, 0, 0};
        // A basis vector picks row r of the matrix, and its dot product with the axis is just
        // axis[r].
        p[r] = 1;
        const double dot = axis[r];
        const std::array<double, 3> cross{axis[1] * p[2] - axis[2] * p[1], axis[2] * p[0] - axis[0] * p[2],
                                          axis[0] * p[1] - axis[1] * p[0]};
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(m[4 * r + k], p[k] * c + cross[k] * s + axis[k] * dot * (1 - c), 1e-6);
        }
    }
    // The translation row is what the destination's row 0 held at columns 1-3.
    EXPECT_EQ(m[12], 11.0f);
    // The diagonal sums ((e0^2 + ei^2) - ej^2) - ek^2 in that order: these elements tell any other grouping.
    h.rdram.write_words(record, {0x3F688B21, 0x3E09E8E3, 0x3F709104, 0xBF2734DD});
    // The squares of this record add up to about 2.15, so the result is no rotation. Just the
    // three diagonal words are compared, at bytes 0x00, 0x14 and 0x28.
    h.args({record, 0, m_b}).call(func_80195ED8, {{m_b, 64}});
    EXPECT_EQ(h.rdram.word(m_b + 0x00), 0xBEEECA2Bu);
    EXPECT_EQ(h.rdram.word(m_b + 0x14), 0x3FA1B8FDu);
    EXPECT_EQ(h.rdram.word(m_b + 0x28), 0x3EB37B1Cu);
    // m was read before the second conversion, so the remaining checks are about the first matrix.
    EXPECT_EQ(m[13], 12.0f);
    EXPECT_EQ(m[14], 13.0f);
    EXPECT_EQ(m[3], 0.0f);
    EXPECT_EQ(m[15], 1.0f);
}

TEST(Group11_152, RepackingMovesTheOneBasedLayoutIntoPlace) {
    Harness h;
    // Element (i, j), counted from 1, sits at word 4i + j, so the 3x3 starts at word 5, and words
    // 1 to 3 hold the translation.
    plant_matrix(h.rdram, m_a, Matrix{1, 21, 22, 23, 0, 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9});
    h.args({m_a}).call(func_80195DB8, {{m_a, 64}});
    // The move is in place and its regions overlap: 21 to 23 lie where the new row 0 goes, and 7
    // to 9 where the translation goes. Writing either row before saving what it covers would lose
    // those values.
    EXPECT_EQ(matrix_at(h.rdram, m_a), (Matrix{1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 21, 22, 23, 1}));
}
