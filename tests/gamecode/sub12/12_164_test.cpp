// Engine vector, matrix and angle routines, and the random fraction.
#include "game_test_kit.h"
#include "sub12_support.h"
#include "gvda/records.h"

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

using namespace gvda;
using namespace sub12;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// The buffers lie 0x100 bytes apart, so a 64-byte matrix in one cannot reach the next.
constexpr uint32_t buf_a = 0x80300000;
constexpr uint32_t buf_b = 0x80300100;
constexpr uint32_t buf_c = 0x80300200;
constexpr uint32_t buf_d = 0x80300300;


// Packs the values four bytes apart from vram on, as the vector and matrix routines expect them.
void write_floats(Harness& h, uint32_t vram, std::initializer_list<float> values) {
    for (float v : values) {
        h.rdram.write_f32(vram, v);
        vram += 4;
    }
}

void write_halves(Harness& h, uint32_t vram, std::initializer_list<int16_t> values) {
    h.rdram.plant_table<int16_t>(vram, values);
}

using Matrix = std::array<std::array<double, 3>, 3>;

// With row vectors the left factor acts first, so multiply(a, b) turns by a and then by b. Working
// in double keeps the reference's own rounding far below the tolerance used.
Matrix multiply(const Matrix& a, const Matrix& b) {
    // The empty braces zero the result, which the loop below needs because it only adds to it.
    Matrix r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
    return r;
}

// Rotations of a row vector by the table's angle (a >> 4 of 4096 per turn).
double table_angle(uint16_t a) { return 2.0 * std::numbers::pi * (a >> 4) / 4096.0; }
// A row vector is multiplied from the left, so the signs of the sines are the transpose of the
// column form. An angle of 0x4000 is entry 1024 of 4096, a quarter turn, and takes the y axis to
// z.
Matrix rot_x(uint16_t a) {
    const double s = std::sin(table_angle(a)), c = std::cos(table_angle(a));
    return {{{1, 0, 0}, {0, c, s}, {0, -s, c}}};
}
// At a quarter turn this takes the z axis to x and the x axis to -z.
Matrix rot_y(uint16_t a) {
    const double s = std::sin(table_angle(a)), c = std::cos(table_angle(a));
    return {{{c, 0, -s}, {0, 1, 0}, {s, 0, c}}};
}
// At a quarter turn this takes the x axis to y and the y axis to -x.
Matrix rot_z(uint16_t a) {
    const double s = std::sin(table_angle(a)), c = std::cos(table_angle(a));
    return {{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}};
}

// A row is 16 bytes and a column 4, so the translation, row 3, starts at byte 0x30.
float m_at(Harness& h, uint32_t m, int i, int j) { return h.rdram.f32(m + 16 * i + 4 * j); }

// Also checks the translation row against the fixed vector (7, -8, 9.5), so a caller must plant
// that vector as the routine's position argument first.
void expect_rotation(Harness& h, uint32_t m, const Matrix& expected, const char* what) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // The routines multiply in single precision, so the elements can differ from the
            // double reference in their last bits.
            EXPECT_NEAR(m_at(h, m, i, j), expected[i][j], 2e-6) << what << " [" << i << "][" << j << "]";
        }
        // The fourth column and the translation are not products of sines, so they are compared
        // exactly.
        EXPECT_EQ(m_at(h, m, i, 3), 0.0f);
    }
    EXPECT_EQ(m_at(h, m, 3, 0), 7.0f);
    EXPECT_EQ(m_at(h, m, 3, 1), -8.0f);
    EXPECT_EQ(m_at(h, m, 3, 2), 9.5f);
    EXPECT_EQ(m_at(h, m, 3, 3), 1.0f);
}

} // namespace

TEST(Group12_164, VectorCopiesAndSums) {
    Harness h;
    // A word past each vector that a fourth component would read or overwrite.
    write_floats(h, buf_a, {1.5f, -2.0f, 1e30f, 1.0f});
    write_floats(h, buf_b, {0.25f, 4.0f, 1e30f, 2.0f});
    write_floats(h, buf_c, {-3.0f, -3.0f, -3.0f, 5.0f}); // stale destination
    // Only 12 bytes are declared as changed, so a copy of a fourth component over the 5.0 would be
    // reported.
    h.args({buf_c, buf_a}).call(func_80378800, {{buf_c, 12}});
    EXPECT_EQ(h.rdram.read(buf_c, 12), h.rdram.read(buf_a, 12));
    h.args({buf_c, buf_a, buf_b}).call(func_803788E4, {{buf_c, 12}});
    EXPECT_EQ(h.rdram.f32(buf_c + 0), 1.75f);
    EXPECT_EQ(h.rdram.f32(buf_c + 4), 2.0f);
    // Doubling a float only raises its exponent, so this sum is exact.
    EXPECT_EQ(h.rdram.f32(buf_c + 8), 2e30f);

    write_halves(h, buf_a, {32767, -32768, 100, 7});
    write_halves(h, buf_b, {1, -1, -300, 8});
    // A halfword directly after the 6-byte destination, which a fourth component would replace
    // with 7 or 15.
    write_halves(h, buf_d + 6, {9});
    h.args({buf_d, buf_a}).call(func_8037893C, {{buf_d, 6}});
    EXPECT_EQ(h.rdram.read(buf_d, 6), h.rdram.read(buf_a, 6));
    h.args({buf_d, buf_a, buf_b}).call(func_80378A20, {{buf_d, 6}});
    EXPECT_EQ(h.rdram.half(buf_d + 0), 0x8000u); // 32767 + 1 wraps to -32768
    // -32768 - 1 wraps the other way, to 32767: the sum keeps its low 16 bits and is not clamped.
    EXPECT_EQ(h.rdram.half(buf_d + 2), 0x7FFFu);
    EXPECT_EQ(h.rdram.half(buf_d + 4), static_cast<uint16_t>(-200));
}

TEST(Group12_164, WordCopyMovesEveryByte) {
    Harness h;
    // Every byte of source and stale destination differs, and the word after the destination
    // is one a copy started off the word boundary would overwrite.
    h.rdram.plant_table<uint32_t>(buf_a, {0x11223344u, 0x55667788u, 0x99AABBCCu, 0xA1B2C3D4u});
    h.rdram.plant_table<uint32_t>(buf_c, {0xDEADBEEFu, 0xFEEDFACEu, 0x0BADF00Du, 0x01020304u});
    h.args({buf_c, buf_a}).call(func_80378800, {{buf_c, 12}});
    EXPECT_EQ(h.rdram.read(buf_c, 12), h.rdram.read(buf_a, 12));
    EXPECT_EQ(h.rdram.word(buf_c + 12), 0x01020304u);
}

TEST(Group12_164, FloatsRoundHalfAwayFromZeroToShorts) {
    struct Case {
        float x, y, z;
        int16_t ex, ey, ez;
    };
    // Halves move away from zero, so 1.5 gives 2 and -1.5 gives -2. Values past the short range
    // keep their low 16 bits: 40000 - 65536 is -25536, and -40000 + 65536 is 25536.
    const Case cases[] = {
        {1.5f, -1.5f, 0.0f, 2, -2, 0},
        {0.49f, -0.49f, 40000.0f, 0, 0, -25536},
        {2.4f, -2.6f, -40000.0f, 2, -3, 25536},
    };
    for (const Case& c : cases) {
        Harness h;
        // A fourth float and a guard halfword after the vector: only three components are rounded.
        write_floats(h, buf_a, {c.x, c.y, c.z, 7.0f});
        h.rdram.plant_table<uint16_t>(buf_b + 6, {0xBEEF});
        // The source is 12 bytes of floats and the destination 6 bytes of shorts, so only 6 bytes
        // may change.
        h.args({buf_b, buf_a}).call(func_80378B34, {{buf_b, 6}});
        EXPECT_EQ(h.rdram.half(buf_b + 6), 0xBEEFu);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(buf_b + 0)), c.ex) << c.x;
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(buf_b + 2)), c.ey) << c.y;
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(buf_b + 4)), c.ez) << c.z;
    }
}

// func_80379440 turns a row vector about z, then x, then y; func_803795F0 about x,
// then y, then z. Both against a double reference over the planted table.
TEST(Group12_164, RotationMatricesMatchAReferenceOfTheirRotationOrder) {
    Harness h;
    // Both matrix routines look their sines up in this table, so it has to be in memory before the
    // first call.
    plant_sine_table(h);
    write_floats(h, buf_a, {7.0f, -8.0f, 9.5f});
    // The fixed seed gives the same angles on each run, so a failure can be repeated.
    std::mt19937 random(164);
    // The fixed triples cover no rotation, a quarter turn of the second angle alone, and the
    // table's edges: 0xFFFF >> 4 is 4095, the last entry, 0x8000 is the half turn and 0x7FFF falls
    // on the entry just before it.
    std::vector<std::array<uint16_t, 3>> angles = {{0, 0, 0}, {0, 0x4000, 0}, {0xFFFF, 0x8000, 0x7FFF}};
    for (int i = 0; i < 20; ++i) {
        angles.push_back({static_cast<uint16_t>(random()), static_cast<uint16_t>(random()),
                          static_cast<uint16_t>(random())});
    }
    for (const auto& a : angles) {
        // The angles are three halfwords in the order x, y, z. That order is the same for both
        // routines; only the order in which they are applied differs.
        h.rdram.plant_table<uint16_t>(buf_b, {a[0], a[1], a[2]});
        h.args({buf_c, buf_a, buf_b}).call(func_80379440, {{buf_c, 64}});
        // The innermost left factor acts first, so this reads z, x, y from left to right.
        expect_rotation(h, buf_c, multiply(multiply(rot_z(a[2]), rot_x(a[0])), rot_y(a[1])), "z x y");
        h.args({buf_d, buf_a, buf_b}).call(func_803795F0, {{buf_d, 64}});
        expect_rotation(h, buf_d, multiply(multiply(rot_x(a[0]), rot_y(a[1])), rot_z(a[2])), "x y z");
    }
}

// Each product rounds to single left to right as written (s0*s1*c2 is (s0*s1)*c2): over the planted table
// these angles give every three-factor element bits that s0*(s1*c2) or (s0*c2)*s1 would not.
TEST(Group12_164, RotationMatricesRoundEachProductLeftToRight) {
    struct Case {
        std::array<uint16_t, 3> angles;
        std::array<uint32_t, 9> zxy, xyz; // rows 0-2, columns 0-2 of func_80379440 and of func_803795F0
    };
    // Element [2][2] is the product of the first two angles' cosines in both rotation orders, so
    // the last words of a pair agree, 0x3EE77C5B in the first case and 0x3E81BBC6 in the second.
    const Case cases[] = {
        {{0x212D, 0xDD4C, 0x28BA},
         {0xBDD4858Cu, 0x3F13ED8Cu, 0x3F4F3CF2u, 0xBF59691Au, 0x3EBE8B19u, 0xBEBFBFDEu, 0xBF048679u, 0xBF39F2ACu,
          0x3EE77C5Bu},
         {0x3EB65CDBu, 0x3F0D93B0u, 0x3F40D0DAu, 0xBF5FC2F6u, 0xBDB3CC94u, 0x3EF4A2B6u, 0x3EA925C5u, 0xBF5419E0u,
          0x3EE77C5Bu}},
        {{0xD13B, 0xDB34, 0xAC4C},
         {0xBF6C2622u, 0xBEB97C1Cu, 0x3E08BC0Cu, 0x3E5ABF06u, 0xBE435ECFu, 0x3F754660u, 0xBEA4AB88u, 0x3F698ECCu,
          0x3E81BBC6u},
         {0xBE93A55Bu, 0xBF0C2CD9u, 0x3F4916FAu, 0x3CE81ED0u, 0xBF532B28u, 0xBF1089B6u, 0x3F750477u, 0xBE0FEE40u,
          0x3E81BBC6u}},
    };
    Harness h;
    plant_sine_table(h);
    write_floats(h, buf_a, {7.0f, -8.0f, 9.5f});
    for (const Case& c : cases) {
        h.rdram.plant_table<uint16_t>(buf_b, {c.angles[0], c.angles[1], c.angles[2]});
        h.args({buf_c, buf_a, buf_b}).call(func_80379440, {{buf_c, 64}});
        h.args({buf_d, buf_a, buf_b}).call(func_803795F0, {{buf_d, 64}});
        for (uint32_t k = 0; k < 9; ++k) {
            // Turns a running index into a byte offset that skips the fourth column: k = 5 is row
            // 1, column 2, at 16 + 8 = 24.
            const uint32_t at = 16 * (k / 3) + 4 * (k % 3);
            // Another grouping of the factors changes only the last bits, which a tolerance would
            // hide, so whole words are compared.
            EXPECT_EQ(h.rdram.word(buf_c + at), c.zxy[k]) << c.angles[0] << " [" << k / 3 << "][" << k % 3 << "]";
            EXPECT_EQ(h.rdram.word(buf_d + at), c.xyz[k]) << c.angles[0] << " [" << k / 3 << "][" << k % 3 << "]";
        }
    }
}

TEST(Group12_164, AQuarterTurnOfTheSecondAngle) {
    Harness h;
    plant_sine_table(h);
    write_floats(h, buf_a, {0, 0, 0});
    h.rdram.plant_table<uint16_t>(buf_b, {0, 0x4000, 0});
    h.args({buf_c, buf_a, buf_b}).call(func_80379440, {{buf_c, 64}});
    h.args({buf_d, buf_a, buf_b}).call(func_803795F0, {{buf_d, 64}});
    // With the first and third angles at zero both routines build the same turn about y. One
    // element is taken from each result: the sine at [2][0] here, and its negative at [0][2]
    // below.
    EXPECT_EQ(m_at(h, buf_c, 2, 0), 1.0f);
    EXPECT_EQ(m_at(h, buf_d, 0, 2), -1.0f);
}

TEST(Group12_164, ScalingTheAxesInPlaceKeepsTheTranslation) {
    Harness h;
    // The elements become 1 to 16, all different, so a value read from the wrong place shows up in
    // the result.
    for (int k = 0; k < 16; ++k) h.rdram.write_f32(buf_a + 4 * k, static_cast<float>(k + 1));
    write_floats(h, buf_b, {2.0f, -1.0f, 0.5f});
    // Source and destination are the same matrix, so an element must be read before its scaled
    // value replaces it.
    h.args({buf_a, buf_a, buf_b}).call(func_8037A29C, {{buf_a, 64}});
    const float factor[] = {2.0f, -1.0f, 0.5f, 1.0f};
    // One factor applies to a whole row, its fourth column included: row 1 goes from 5, 6, 7, 8 to
    // -5, -6, -7, -8. The translation row has factor 1 and keeps 13 to 16.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(m_at(h, buf_a, i, j), static_cast<float>(4 * i + j + 1) * factor[i]) << i << j;
}

TEST(Group12_164, OriginOfOneMatrixInTheFrameOfAnother) {
    Harness h;
    // B: rows (0 1 0), (-1 0 0), (0 0 2), origin (10, 20, 30); A's origin (13, 24, 29).
    const float b[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 2, 0, 10, 20, 30, 1};
    for (int k = 0; k < 16; ++k) h.rdram.write_f32(buf_b + 4 * k, b[k]);
    // Only the translation of A is planted, since the result depends on its origin and not on its
    // axes.
    write_floats(h, buf_a + 0x30, {13, 24, 29});
    h.args({buf_c, buf_a, buf_b}).call(func_8037A550, {{buf_c, 12}});
    // Row i of B dotted with (3, 4, -1).
    EXPECT_EQ(h.rdram.f32(buf_c + 0), 4.0f);
    EXPECT_EQ(h.rdram.f32(buf_c + 4), -3.0f);
    // Row 2 has length 2 and is used as it stands, giving 2 * -1 = -2. A true inverse would divide
    // by the scale and give -0.5, so the result is in B's units only when B's rows have length 1.
    EXPECT_EQ(h.rdram.f32(buf_c + 8), -2.0f);
}

// All three of B's own products are taken before the first result is stored, so a
// destination over B's translation still gives A's origin in B's old frame.
TEST(Group12_164, OriginIntoTheOtherMatrixsTranslation) {
    Harness h;
    const float b[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 2, 0, 10, 20, 30, 1};
    for (int k = 0; k < 16; ++k) h.rdram.write_f32(buf_b + 4 * k, b[k]);
    write_floats(h, buf_a + 0x30, {13, 24, 29});
    h.args({buf_b + 0x30, buf_a, buf_b}).call(func_8037A550, {{buf_b + 0x30, 12}});
    EXPECT_EQ(h.rdram.f32(buf_b + 0x30), 4.0f);
    // If the 4 just stored were read back as B's x origin, this would be -(13 - 4) = -9 instead of
    // -3.
    EXPECT_EQ(h.rdram.f32(buf_b + 0x34), -3.0f);
    EXPECT_EQ(h.rdram.f32(buf_b + 0x38), -2.0f);
}

namespace {


} // namespace

TEST(Group12_164, DistanceElevationAndHeadingBetweenTwoPoints) {
    struct Case {
        float px, py, pz, qx, qy, qz;
        float distance;
        int16_t elevation, heading;
    };
    // A full turn is 65536. In the second case the difference is (3, -4, 0): the length is 5, the
    // elevation of -4 over a horizontal 3 is -53.13 degrees or -9672, and the heading along +x is
    // a quarter turn. In the third the heading points along -z, half a turn, which as a signed
    // halfword is -0x8000.
    const Case cases[] = {
        {1, 2, 3, 1, 2, 3, 0.0f, 0, 0},
        {0, 10, 0, 3, 6, 0, 5.0f, -9672, 0x4000}, // below: fourth quadrant
        {5, 0, 5, 5, 0, -2, 7.0f, 0, -0x8000},
    };
    Fake<fn::func_80323A50> root(sqrt_f12);
    Fake<fn::func_8037A9A8> angle(angle_of);
    for (const Case& c : cases) {
        Harness h;
        write_floats(h, buf_a, {c.px, c.py, c.pz});
        write_floats(h, buf_b, {c.qx, c.qy, c.qz});
        // Four arguments fit in registers, so the fifth, the address for the heading, goes on the
        // stack.
        h.args({buf_a, buf_b, buf_c, buf_c + 4}).stack_args({buf_c + 8});
        h.call(func_8037A69C, {{buf_c, 12}});
        EXPECT_EQ(h.rdram.f32(buf_c), c.distance);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(buf_c + 4)), c.elevation);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(buf_c + 8)), c.heading);
    }
    const auto& log = gvda::testing::call_log(); // the last case: d = (0, 0, -7)
    ASSERT_EQ(log.size(), 4u);
    // The two points are level, so the full and the horizontal squared lengths are both 49, and
    // this case cannot tell which root is taken first.
    EXPECT_EQ(log[0].f12, 49.0f);
    EXPECT_EQ(log[1].f12, 49.0f);
    EXPECT_EQ(log[2].f12, 7.0f); // horizontal length, then the height difference
    EXPECT_EQ(log[2].f14, 0.0f);
    EXPECT_EQ(log[3].f12, -7.0f); // dz, then dx
    EXPECT_EQ(log[3].f14, 0.0f);
}

TEST(Group12_164, RandomFractionStaysBelowOne) {
    struct Case {
        uint32_t value;
        float expected;
    };
    // The value is divided by 65536. A 16-bit number fits in a float's 24-bit significand, so even
    // 0xFFFF gives exactly 65535/65536 and is not rounded up to 1.
    const Case cases[] = {{0, 0.0f}, {0x8000, 0.5f}, {0xFFFF, 65535.0f / 65536.0f}, {3, 3.0f / 65536.0f}};
    for (const Case& c : cases) {
        // The fake returns the current case's value in v0. It captures the case by reference and
        // is destroyed at the end of the same iteration.
        Fake<fn::func_80383BB0> random([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.value); });
        Harness h;
        h.sets_float({0}).call(func_80383CB4);
        EXPECT_EQ(h.f0(), c.expected);
        EXPECT_LT(h.f0(), 1.0f);
    }
}
