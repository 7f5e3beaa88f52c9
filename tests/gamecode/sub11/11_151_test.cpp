// Matrix core and rotations, against a double-precision reference.
#include "menu_test_support.h"

#include <random>

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::CallList;
using gvda::testing::Fake;
using gvda::testing::Harness;
using menu_test::FatalTrap;
using menu_test::Matrix;
using menu_test::matrix_at;
using menu_test::plant_matrix;
using menu_test::plant_vec3;
using menu_test::vec3_at;

namespace {

// The three matrices lie back to back, 64 bytes each, with the vector straight after them, so a
// write past the end of one lands in the next.
constexpr uint32_t m_a = 0x80200000;
constexpr uint32_t m_b = 0x80200040;
constexpr uint32_t m_out = 0x80200080;
constexpr uint32_t vec = 0x802000C0;
constexpr double pi = 3.14159265358979323846;

// Fills all 16 elements, the last column included, so a product cannot rely on that column being
// 0, 0, 0, 1. The callers seed the generator with constants, but the distribution's output may
// differ between standard libraries, so compare against a computed reference and not against
// stored numbers.
Matrix random_matrix(std::mt19937& random) {
    std::uniform_real_distribution<float> value(-4.0f, 4.0f);
    Matrix m{};
    for (float& e : m) {
        e = value(random);
    }
    return m;
}

std::array<double, 16> product(const Matrix& a, const Matrix& b) {
    std::array<double, 16> out{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            for (int k = 0; k < 4; ++k) {
                // The cast has to come before the multiplication. Two singles multiplied in double
                // are exact (24 + 24 bits fit in 53), whereas a float product would already carry
                // the rounding that the reference is meant to measure.
                out[4 * i + j] += static_cast<double>(a[4 * i + k]) * b[4 * k + j];
            }
        }
    }
    return out;
}

// p rotated about the unit axis k by the angle whose sine and cosine are given (right hand).
std::array<double, 3> rotated(std::array<double, 3> p, std::array<double, 3> k, double s, double c) {
    // Rodrigues' formula; k must have unit length or the result is scaled wrongly. Example: p =
    // (1, 0, 0), k = (0, 0, 1), s = 1, c = 0 gives dot = 0 and cross = k x p = (0, 1, 0), so p
    // goes to (0, 1, 0).
    const double dot = p[0] * k[0] + p[1] * k[1] + p[2] * k[2];
    const std::array<double, 3> cross{k[1] * p[2] - k[2] * p[1], k[2] * p[0] - k[0] * p[2], k[0] * p[1] - k[1] * p[0]};
    std::array<double, 3> out{};
    for (int i = 0; i < 3; ++i) {
        out[i] = p[i] * c + cross[i] * s + k[i] * dot * (1.0 - c);
    }
    return out;
}

// p x M for the upper 3x3 of M.
std::array<double, 3> times(std::array<double, 3> p, const Matrix& m) {
    std::array<double, 3> out{};
    for (int j = 0; j < 3; ++j) {
        // Points are row vectors here, so the sum runs down column j. A basis vector therefore
        // picks out one row of M.
        out[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j];
    }
    return out;
}

// Sends the three basis vectors through m, which checks its upper rows one after another against
// the rotated axes. The rest must be exactly that of a pure rotation, so a caller whose matrix has
// a scale or a translation strips them first.
void expect_rotation(const Matrix& m, std::array<double, 3> axis, double angle, double tolerance = 2e-6) {
    for (const auto& p : {std::array<double, 3>{1, 0, 0}, std::array<double, 3>{0, 1, 0}, std::array<double, 3>{0, 0, 1}}) {
        const auto expected = rotated(p, axis, std::sin(angle), std::cos(angle));
        const auto actual = times(p, m);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(actual[i], expected[i], tolerance);
        }
    }
    EXPECT_EQ(m[3], 0.0f);
    EXPECT_EQ(m[7], 0.0f);
    EXPECT_EQ(m[11], 0.0f);
    EXPECT_EQ(m[12], 0.0f);
    EXPECT_EQ(m[13], 0.0f);
    EXPECT_EQ(m[14], 0.0f);
    EXPECT_EQ(m[15], 1.0f);
}

const Matrix identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The angle divisors of the segment's data, planted as 1.0 so that angles are radians.
void plant_unit_divisors(gvda::testing::Rdram& rdram) {
    // Two doubles, high word first, at 0x801B8A50 and 0x801B8A58. The first divides the angle of
    // the sine, the second that of the cosine.
    rdram.write_words(0x801B8A50, {0x3FF00000, 0, 0x3FF00000, 0});
}

} // namespace

TEST(Group11_151, IdentityAndCopy) {
    Harness h;
    // Nines differ from both 0 and 1, so an element that the routine skipped would show.
    plant_matrix(h.rdram, m_a, Matrix{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    // m_a + 64 is the start of m_b. The guard words borrow its first row, and the old bytes go
    // back before the copy test uses m_b as its destination.
    const std::vector<uint8_t> after = h.rdram.read(m_a + 64, 16); // the bytes past the matrix
    h.rdram.write_words(m_a + 64, {0x5A5A5A5A, 0x5A5A5A5A, 0x5A5A5A5A, 0x5A5A5A5A});
    h.args({m_a}).call(func_801963C0, {{m_a, 64}});
    EXPECT_EQ(matrix_at(h.rdram, m_a), identity);
    EXPECT_EQ(h.rdram.word(m_a + 64), 0x5A5A5A5Au);
    EXPECT_EQ(h.rdram.word(m_a + 76), 0x5A5A5A5Au);
    h.rdram.write(m_a + 64, after);
    std::mt19937 random(3);
    const Matrix m = random_matrix(random);
    plant_matrix(h.rdram, m_a, m);
    h.args({m_a, m_b}).call(func_801964A0, {{m_b, 64}});
    EXPECT_EQ(matrix_at(h.rdram, m_b), m);
}

TEST(Group11_151, TheProductMatchesADoubleReferenceAndMayOverwriteItsInputs) {
    std::mt19937 random(11);
    for (int round = 0; round < 6; ++round) {
        const Matrix a = random_matrix(random);
        const Matrix b = random_matrix(random);
        const auto expected = product(a, b);
        struct Case {
            uint32_t left, right, out;
        };
        // The output is a separate matrix, then the left input, then the right one. With the
        // output on the left input, storing element 0 of a row at once would spoil the sums for
        // elements 1 to 3, which still read it. The harness is rebuilt for each case because the
        // call may have overwritten an input.
        for (const Case& c : {Case{m_a, m_b, m_out}, Case{m_a, m_b, m_a}, Case{m_a, m_b, m_b}}) {
            Harness h;
            plant_matrix(h.rdram, m_a, a);
            plant_matrix(h.rdram, m_b, b);
            h.args({c.left, c.right, c.out}).call(func_80196754, {{c.out, 64}});
            const Matrix out = matrix_at(h.rdram, c.out);
            for (int i = 0; i < 16; ++i) {
                // The bound grows with the element, but the added 1 keeps it from shrinking to
                // nothing where large terms cancel to a sum near 0.
                EXPECT_NEAR(out[i], expected[i], 1e-5 * (1 + std::fabs(expected[i])));
            }
        }
    }
    // M x M in place: an exact case with small integers.
    Harness h;
    // Row 0 is 1·(1, 2, 0, 0) + 2·(0, 1, 0, 0) = (1, 4, 0, 0) and row 3 is 3·(1, 2, 0, 0) + (3, 0,
    // 0, 1) = (6, 6, 0, 1). Nothing rounds, so the comparison can be exact even with one address
    // in all three places.
    const Matrix m{1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 3, 0, 0, 1};
    plant_matrix(h.rdram, m_a, m);
    h.args({m_a, m_a, m_a}).call(func_80196754, {{m_a, 64}});
    EXPECT_EQ(matrix_at(h.rdram, m_a), (Matrix{1, 4, 0, 0, 0, 1, 0, 0, 0, 0, 4, 0, 6, 6, 0, 1}));
}

// The sums run left to right in single precision: another grouping, or a sum kept in
// double, gives one ulp more in both cases.
TEST(Group11_151, ProductAndPointSumsRunLeftToRightInSingle) {
    Harness h;
    Matrix a{}, b{};
    a[0] = 3.3f, a[1] = 2.1f, a[2] = 0.9f, a[3] = 0.7f;     // row 0 of A
    b[0] = 3.3f, b[4] = 1.1f, b[8] = 3.3f, b[12] = 0.9f;    // column 0 of B
    plant_matrix(h.rdram, m_a, a);
    plant_matrix(h.rdram, m_b, b);
    h.args({m_a, m_b, m_out}).call(func_80196754, {{m_out, 64}});
    // The terms 10.89 + 2.31 + 2.97 + 0.63 make 16.8, whose nearest single is 0x41866666. The
    // expected word is one below it, so it pins the rounding of the intermediate sums and must not
    // be corrected to the nearer value.
    EXPECT_EQ(h.rdram.word(m_out), 0x41866665u);
    Matrix m{};
    m[0] = 1.7f, m[4] = 0.2f, m[8] = 1.3f, m[12] = 0.6f;    // column 0 with its translation
    plant_matrix(h.rdram, m_a, m);
    plant_vec3(h.rdram, vec, 0.9f, 1.3f, 2.1f);
    h.args({vec, m_a}).call(func_80196570, {{vec, 12}});
    // 1.53 + 0.26 + 2.73 + 0.6 = 5.12, nearest single 0x40A3D70A; again the word one lower is
    // expected. The translation is the last term added.
    EXPECT_EQ(h.rdram.word(vec), 0x40A3D709u);
}

TEST(Group11_151, PointsTakeTheTranslationAndVectorsDoNot) {
    Harness h;
    const Matrix m{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 2, 0, 10, 20, 30, 1};
    plant_matrix(h.rdram, m_a, m);
    plant_vec3(h.rdram, vec, 1, 2, 3);
    h.args({vec, m_a}).call(func_80196570, {{vec, 12}});
    // The linear part takes (1, 2, 3) to (-2, 1, 6), and the translation (10, 20, 30) makes it (8,
    // 21, 36). The call works in place, hence the fresh vector before the second routine.
    EXPECT_EQ(vec3_at(h.rdram, vec), (std::array<float, 3>{8, 21, 36}));
    plant_vec3(h.rdram, vec, 1, 2, 3);
    h.args({vec, m_a}).call(func_80196680, {{vec, 12}});
    EXPECT_EQ(vec3_at(h.rdram, vec), (std::array<float, 3>{-2, 1, 6}));
}

TEST(Group11_151, AxisRotationsTurnPointsTheRightHandedWay) {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int round = 0; round < 8; ++round) {
        std::array<double, 3> axis{unit(random), unit(random), unit(random)};
        // Normalised in double before narrowing, since the routine is handed a unit axis together
        // with the sine and cosine instead of an angle.
        const double n = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
        for (double& a : axis) {
            a /= n;
        }
        const double angle = 3.0 * unit(random);
        Harness h;
        plant_vec3(h.rdram, vec, static_cast<float>(axis[0]), static_cast<float>(axis[1]), static_cast<float>(axis[2]));
        h.args({m_out, vec, f32_to_bits(static_cast<float>(std::sin(angle))), f32_to_bits(static_cast<float>(std::cos(angle)))})
            .call(func_80196114, {{m_out, 64}});
        expect_rotation(matrix_at(h.rdram, m_out), axis, angle);
    }
}

// Each element's product is rounded as written, (t·x)·y and not t·(x·y): with this axis every one of the nine
// elements would round to other bits in that grouping.
TEST(Group11_151, AxisRotationElementsRoundTheirProductsAsWritten) {
    Harness h;
    h.rdram.write_words(vec, {0x3F26823A, 0x3E940543, 0x3F33D091});
    h.args({m_out, vec, 0x3EB781BF, 0xBF6EFE06}).call(func_80196114, {{m_out, 64}});
    const uint32_t expected[9] = {0xBDECAD80, 0x3F1D869B, 0x3F479D95, 0x3DE50B08, 0xBF459EE3,
                                  0x3F2031DF, 0x3F7CAAF9, 0x3E23598D, 0x3CA710C0};
    // k counts nine elements by rows, but a row in memory is four words wide: k = 5 is row 1,
    // column 2, at byte 16 + 8 = 24.
    for (uint32_t k = 0; k < 9; ++k) {
        EXPECT_EQ(h.rdram.word(m_out + 16 * (k / 3) + 4 * (k % 3)), expected[k]) << "[" << k / 3 << "][" << k % 3 << "]";
    }
}

TEST(Group11_151, RotationByAnAngleDividesItByTheTwoDivisors) {
    menu_test::MathsFakes maths;
    Harness h;
    // Different divisors tell the two apart: an angle of 1.0 must reach the sine as 0.5 and the
    // cosine as 0.25. With the axis on z the x and y terms vanish, which leaves the bare cosine in
    // m[0] and the bare sine in m[1].
    h.rdram.write_words(0x801B8A50, {0x40000000, 0, 0x40100000, 0}); // 2.0 and 4.0
    plant_vec3(h.rdram, vec, 0, 0, 1);
    h.args({m_out, vec, f32_to_bits(1.0f)}).call(func_80196334, {{m_out, 64}});
    ASSERT_EQ(maths.sine.calls().size(), 1u);
    ASSERT_EQ(maths.cosine.calls().size(), 1u);
    const Matrix m = matrix_at(h.rdram, m_out);
    EXPECT_FLOAT_EQ(m[1], static_cast<float>(std::sin(0.5))); // m01 = z·s
    EXPECT_FLOAT_EQ(m[0], static_cast<float>(std::cos(0.25)));
}

TEST(Group11_151, CoordinateAxisRotationsComposeOnTheRight) {
    menu_test::MathsFakes maths;
    const std::array<double, 3> axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (uint32_t index = 0; index < 3; ++index) {
        Harness h;
        plant_unit_divisors(h.rdram);
        const Matrix start{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1};
        plant_matrix(h.rdram, m_a, start);
        h.args({m_a, index, f32_to_bits(1.2f)}).call(func_80194B94, {{m_a, 64}});
        // M x R: the scale of 2 first, then R by half the angle; the translation turns too.
        Matrix m = matrix_at(h.rdram, m_a);
        Matrix linear = m;
        // Takes out the starting scale of 2. The division also halves m[15], so that element is
        // set back to 1 below together with the cleared translation.
        for (float& e : linear) {
            e /= 2.0f;
        }
        linear[12] = linear[13] = linear[14] = 0.0f;
        linear[15] = 1.0f;
        expect_rotation(linear, axes[index], 0.6);
        // This settles the order of the factors: M x R turns the row (5, 6, 7), while R x M would
        // leave it as it was.
        const auto moved = rotated({5, 6, 7}, axes[index], std::sin(0.6), std::cos(0.6));
        EXPECT_NEAR(m[12], moved[0], 1e-5);
        EXPECT_NEAR(m[13], moved[1], 1e-5);
        EXPECT_NEAR(m[14], moved[2], 1e-5);
    }
    // Axis indices run from 0 to 2. Index 3 must end in the fatal path, and the trap has to exist
    // before that call is made.
    FatalTrap trap;
    Harness h;
    EXPECT_FATAL(h.args({m_a, 3, 0}).call(func_80194B94), 0x801B8970);
}

TEST(Group11_151, ThreeAnglesSkipZerosAndApplyXThenYThenZ) {
    {
        Fake<fn::func_80194B94> rotate;
        Harness h;
        h.rdram.write_f32(vec, 0.0f);
        // 0x80000000 is -0.0. It equals zero as a float though its bits are not zero, so it must
        // be skipped as well.
        h.rdram.write_words(vec + 4, {0x80000000});
        h.rdram.write_f32(vec + 8, 0.0f);
        h.args({m_a, vec}).call(func_80194360);
        EXPECT_TRUE(rotate.calls().empty());
    }
    Fake<fn::func_80194B94> rotate;
    Harness h;
    plant_vec3(h.rdram, vec, 0.5f, 0.0f, -0.25f);
    h.args({m_a, vec}).call(func_80194360);
    // The zero in y gives no call, so the second call is already the one for axis 2. The angles
    // pass through unhalved; the halving belongs to the routine that is faked here.
    ASSERT_EQ(rotate.calls().size(), 2u);
    EXPECT_EQ(rotate.calls()[0].a[1], 0u);
    EXPECT_EQ(rotate.calls()[0].a[2], f32_to_bits(0.5f));
    EXPECT_EQ(rotate.calls()[1].a[1], 2u);
    EXPECT_EQ(rotate.calls()[1].a[2], f32_to_bits(-0.25f));
}

TEST(Group11_151, OwnAxisRotationUsesTheRowAsItStands) {
    Fake<fn::func_80196334> make;
    Fake<fn::func_80196754> compose;
    Harness h;
    // Row 1 is (0, 3, 4), of length 5, so a normalised axis would arrive as (0, 0.6, 0.8) and fail
    // the comparison.
    plant_matrix(h.rdram, m_a, Matrix{1, 0, 0, 0, 0, 3, 4, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    h.args({m_a, 1, f32_to_bits(0.8f)}).call(func_80194ACC);
    ASSERT_EQ(make.calls().size(), 1u);
    const Call& c = make.calls()[0];
    EXPECT_EQ(vec3_at(h.rdram, c.a[1]), (std::array<float, 3>{0, 3, 4})); // not normalised
    EXPECT_EQ(c.a[2], f32_to_bits(0.4f));
    ASSERT_EQ(compose.calls().size(), 1u);
    EXPECT_EQ(compose.calls()[0].a[0], m_a);
    // The matrix just made is the right factor and m_a is both left factor and output, so this
    // relies on the product allowing its output to overlap an input.
    EXPECT_EQ(compose.calls()[0].a[1], c.a[0]);
    EXPECT_EQ(compose.calls()[0].a[2], m_a);
}

TEST(Group11_151, RowScalingTranslationAndReciprocals) {
    Harness h;
    plant_matrix(h.rdram, m_a, Matrix{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    plant_vec3(h.rdram, vec, 2, -1, 0.5f);
    h.args({m_a, vec}).sets_float({0}).call(func_8019429C, {{m_a, 64}});
    // Row i is multiplied by component i of the vector in columns 0 to 2. The last column (4, 8,
    // 12) and the whole of row 3 stay.
    EXPECT_EQ(matrix_at(h.rdram, m_a), (Matrix{2, 4, 6, 4, -5, -6, -7, 8, 4.5f, 5, 5.5f, 12, 13, 14, 15, 16}));
    // f0 holds the last product, 11 · 0.5.
    EXPECT_EQ(h.f0(), 5.5f);
    h.args({m_a, vec}).call(func_80194424, {{m_a, 64}});
    // The vector is added to row 3: 13 + 2, 14 - 1 and 15 + 0.5.
    EXPECT_EQ(matrix_at(h.rdram, m_a)[12], 15.0f);
    EXPECT_EQ(matrix_at(h.rdram, m_a)[13], 13.0f);
    EXPECT_EQ(matrix_at(h.rdram, m_a)[14], 15.5f);
    // The reciprocals are taken element by element, which is not a matrix inverse. The zero at
    // index 5 is not caught and comes out as infinity.
    plant_matrix(h.rdram, m_a, Matrix{1, 2, 4, -8, 0.5f, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0.25f});
    h.args({m_a, m_b}).call(func_80194F3C, {{m_b, 64}});
    const Matrix r = matrix_at(h.rdram, m_b);
    EXPECT_EQ(r[3], -0.125f);
    EXPECT_EQ(r[4], 2.0f);
    EXPECT_TRUE(std::isinf(r[5]));
    EXPECT_EQ(r[15], 4.0f);
}

TEST(Group11_151, TheTiltTowardsAVectorReplacesOrComposes) {
    menu_test::MathsFakes maths;
    {
        Harness h;
        // With the stack argument 1 the old contents must not count: composing with these nines
        // could not give a pure rotation.
        plant_matrix(h.rdram, m_a, Matrix{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
        h.args({m_a, f32_to_bits(0.0f), f32_to_bits(100.0f), f32_to_bits(0.0f)}).stack_args({1}).call(func_80197230,
                                                                                                      {{m_a, 64}});
        // len 100, h = 100·√2: s = c = 1/√2 about (-y/len, -x/len, -z/len) = (-1, 0, 0).
        expect_rotation(matrix_at(h.rdram, m_a), {-1, 0, 0}, pi / 4);
    }
    {
        Harness h;
        // With the stack argument 0 the tilt is composed with the matrix, so the identity leaves
        // the bare rotation to look at. The vector (0, 0, 100) gives the axis (0, 0, -1).
        plant_matrix(h.rdram, m_a, identity);
        h.args({m_a, f32_to_bits(0.0f), f32_to_bits(0.0f), f32_to_bits(100.0f)}).stack_args({0}).call(func_80197230,
                                                                                                      {{m_a, 64}});
        expect_rotation(matrix_at(h.rdram, m_a), {0, 0, -1}, pi / 4);
    }
    // A zero vector has no direction. Replacing then writes the identity, and composing leaves the
    // matrix exactly as it stands.
    const Matrix stale{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
    for (const uint32_t replace : {0u, 1u}) {
        Harness h;
        plant_matrix(h.rdram, m_a, stale);
        h.args({m_a, 0, 0, 0}).stack_args({replace}).call(func_80197230, {{m_a, 64}});
        EXPECT_EQ(matrix_at(h.rdram, m_a), replace ? identity : stale);
    }
}

TEST(Group11_151, ThePrintersGiveEachValueAsADouble) {
    Fake<fn::func_8019B53C> print;
    Harness h;
    Matrix m{};
    for (int i = 0; i < 16; ++i) {
        // Multiples of 0.5 are exact in single and in double, so the argument words can be
        // compared bit for bit.
        m[i] = 0.5f * static_cast<float>(i);
    }
    plant_matrix(h.rdram, m_a, m);
    h.args({m_a}).call(func_80197104);
    // Four rows of four values plus one closing text make 20 calls. Element (i, j) is call 5i + j:
    // element (2, 3) is call 13 and carries 5.5.
    ASSERT_EQ(print.calls().size(), 20u);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            const Call& c = print.calls()[5 * i + j];
            EXPECT_EQ(c.a[0], 0x801B8A1Cu);
            const double expected = 0.5 * (4 * i + j);
            uint64_t bits;
            std::memcpy(&bits, &expected, sizeof(bits));
            EXPECT_EQ(c.a[2], static_cast<uint32_t>(bits >> 32));
            EXPECT_EQ(c.a[3], static_cast<uint32_t>(bits));
        }
        EXPECT_EQ(print.calls()[5 * i + 4].a[0], 0x801B8A20u);
    }

    // A second fake of the same routine, so its list starts empty and index 0 is the first call of
    // this printer.
    Fake<fn::func_8019B53C> line;
    plant_vec3(h.rdram, vec, 1.0f, 2.0f, 4.0f);
    h.rdram.write_f32(vec + 12, -1.0f);
    h.args({0x80201000, vec}).call(func_801971A8);
    ASSERT_EQ(line.calls().size(), 3u);
    EXPECT_EQ(line.calls()[0].a[0], 0x80201000u);
    const Call& values = line.calls()[1];
    EXPECT_EQ(values.a[0], 0x801B8A24u);
    EXPECT_EQ(values.a[2], 0x3FF00000u);
    // The first double fills a2:a3 and the other three follow on the stack as high and low words.
    // The fourth value is read from the word after the three that plant_vec3 writes.
    EXPECT_EQ(values.stack_words<6>(), (std::array<uint32_t, 6>{0x40000000, 0, 0x40100000, 0, 0xBFF00000, 0}));
    EXPECT_EQ(line.calls()[2].a[0], 0x801B8A28u);
    // 5 is no planted address, and nothing is expected after the call: it checks that the routine
    // gets through without needing a real vector.
    h.args({0x80201000, 5}).call(func_801970CC);
}
