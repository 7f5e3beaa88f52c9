// Orientation matrices: look-at, up-vector and ground-aligned.
#include "engine_tables.h"
#include "game_test_kit.h"

#include <array>
#include <cmath>
#include <functional>
#include <utility>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Checks routines that build a view matrix, a matrix standing on a given up vector, and one fitted
// to the ground under a position. All write 64 bytes at dest and act on row vectors, with the
// translation in elements 12 to 14. Before a call the test plants the sine table and the input
// vectors and has a fake square root alive; the ground tests also fake the height query
// func_80381900. Results are judged first by geometry, such as orthonormal axes and where points
// land, and then by exact bits where the order of rounding matters.
constexpr uint32_t dest = 0x80230000;
constexpr uint32_t eye = 0x80230100;
constexpr uint32_t target = 0x80230110;
constexpr uint32_t up = 0x80230120;
constexpr uint32_t position = 0x80230130;

// While an object of this type is alive, func_80323A50 is replaced by a single-precision root of
// f12 returned in f0.
struct Root {
    Fake<fn::func_80323A50> fake{[](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::sqrt(get_f32(ctx, 12))); }};
};

void plant(Harness& h, uint32_t v, std::array<float, 3> values) { h.rdram.plant_table<float>(v, std::span<const float>(values)); }
// Widening a float to double is exact, so callers can still compare elements for equality.
std::array<double, 16> matrix(Harness& h) {
    std::array<double, 16> m{};
    for (uint32_t i = 0; i < 16; ++i) {
        m[i] = h.rdram.f32(dest + 4 * i);
    }
    return m;
}
// p * M for a row vector p (with w = 1).
std::array<double, 3> apply(const std::array<double, 16>& m, std::array<double, 3> p) {
    std::array<double, 3> out{};
    for (int c = 0; c < 3; ++c) {
        out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
    }
    return out;
}
void expect_rows_orthonormal(const std::array<double, 16>& m) {
    for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) {
            double dot = 0;
            for (int i = 0; i < 3; ++i) {
                // The product runs down columns a and b. For a 3x3 block, unit columns at right
                // angles imply the same for the rows, so one check covers both.
                dot += m[4 * i + a] * m[4 * i + b];
            }
            EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, 1e-5) << a << " " << b;
        }
    }
    EXPECT_EQ(m[3], 0.0);
    EXPECT_EQ(m[7], 0.0);
    EXPECT_EQ(m[11], 0.0);
    EXPECT_EQ(m[15], 1.0);
}

} // namespace

TEST(Group17_106, LookAtPutsTheEyeAtTheOriginAndTheTargetDownMinusZ) {
    struct Case {
        std::array<float, 3> eye, target;
        uint32_t roll;
    };
    // The first case looks along -z from 10 units away, so its target must land at (0, 0, -10).
    // Later cases add oblique directions and a roll.
    const Case cases[] = {
        {{1, 2, 3}, {1, 2, -7}, 0},
        {{3, 4, 5}, {-2, 1, 7}, 0},
        {{3, 4, 5}, {-2, 1, 7}, 0x1000},
        {{-100, 50, 20}, {300, -20, 400}, 0xE000},
    };
    for (const Case& c : cases) {
        Root root;
        Harness h;
        gvda::testing::plant_sine_table(h.rdram);
        plant(h, eye, c.eye);
        plant(h, target, c.target);
        h.args({dest, eye, target, c.roll});
        h.call(func_80378F84, {{dest, 64}});
        const auto m = matrix(h);
        // The columns are the view axes: orthonormal columns of the rotation part.
        for (int a = 0; a < 3; ++a) {
            for (int b = 0; b < 3; ++b) {
                double dot = 0;
                for (int i = 0; i < 3; ++i) {
                    // This multiplies rows a and b; in a square block that holds exactly when the
                    // columns are orthonormal too.
                    dot += m[4 * a + i] * m[4 * b + i];
                }
                EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, 1e-5);
            }
        }
        const double distance = std::sqrt(std::pow(c.target[0] - c.eye[0], 2.0) + std::pow(c.target[1] - c.eye[1], 2.0) +
                                          std::pow(c.target[2] - c.eye[2], 2.0));
        const auto e = apply(m, {c.eye[0], c.eye[1], c.eye[2]});
        const auto t = apply(m, {c.target[0], c.target[1], c.target[2]});
        for (int i = 0; i < 3; ++i) {
            // The tolerance grows with the distance, because the translation is a sum of products
            // of coordinates and its rounding error grows with them.
            EXPECT_NEAR(e[i], 0.0, 1e-3 * distance);
        }
        EXPECT_NEAR(t[0], 0.0, 1e-3 * distance);
        EXPECT_NEAR(t[1], 0.0, 1e-3 * distance);
        EXPECT_NEAR(t[2], -distance, 1e-3 * distance);
        EXPECT_EQ(m[3], 0.0);
        EXPECT_EQ(m[15], 1.0);
        if (c.roll == 0) {
            // Element 4 is the y part of the view's x axis, stored in column 0. Without roll that
            // axis stays level; a roll tilts it, so the check is limited to roll 0.
            EXPECT_NEAR(m[4], 0.0, 1e-6); // X is horizontal
        }
    }
    // Looking straight up: h = 0 and NaNs.
    Root root;
    Harness h;
    gvda::testing::plant_sine_table(h.rdram);
    plant(h, eye, {0, 0, 0});
    plant(h, target, {0, 10, 0});
    h.args({dest, eye, target, 0});
    h.call(func_80378F84, {{dest, 64}});
    // With no horizontal offset the reciprocal of the length is infinite, and multiplying the zero
    // offsets by it gives NaN, which reaches element 0.
    EXPECT_TRUE(std::isnan(h.rdram.f32(dest)));
}

TEST(Group17_106, UpVectorMatrix) {
    struct Case {
        std::array<float, 3> up;
        uint32_t yaw;
        std::array<double, 3> x, z;
    };
    // The yaw turns the x and z axes about the up vector: a quarter turn takes x to (0, 0, -1) and
    // z to (1, 0, 0).
    const Case cases[] = {
        {{0, 2, 0}, 0, {1, 0, 0}, {0, 0, 1}},
        {{0, 5, 0}, 0x4000, {0, 0, -1}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        Root root;
        Harness h;
        gvda::testing::plant_sine_table(h.rdram);
        plant(h, up, c.up);
        plant(h, position, {7, 8, 9});
        h.args({dest, up, position, c.yaw});
        // The up vector is listed as an output because the routine normalises it in the caller's
        // memory; a caller that needs the original length must keep a copy.
        h.call(func_80379918, {{dest, 64}, {up, 12}});
        const auto m = matrix(h);
        expect_rows_orthonormal(m);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(m[i], c.x[i], 1e-6);
            EXPECT_NEAR(m[8 + i], c.z[i], 1e-6);
        }
        EXPECT_EQ(h.rdram.f32(up + 4), 1.0f); // normalised in place
        EXPECT_EQ(m[5], 1.0);
        EXPECT_EQ(m[12], 7.0);
        EXPECT_EQ(m[13], 8.0);
        EXPECT_EQ(m[14], 9.0);
    }
    // A tilted up vector: the rows stay orthonormal and row 1 is the normalised up.
    Root root;
    Harness h;
    gvda::testing::plant_sine_table(h.rdram);
    plant(h, up, {1, 2, 0.5f});
    plant(h, position, {0, 0, 0});
    h.args({dest, up, position, 0x1234});
    h.call(func_80379918, {{dest, 64}, {up, 12}});
    const auto m = matrix(h);
    expect_rows_orthonormal(m);
    // The length is the root of 5.25, about 2.291, so row 1 is about (0.436, 0.873, 0.218)
    // whatever the yaw.
    const double n = std::sqrt(1 + 4 + 0.25);
    EXPECT_NEAR(m[4], 1 / n, 1e-6);
    EXPECT_NEAR(m[5], 2 / n, 1e-6);
    EXPECT_NEAR(m[6], 0.5 / n, 1e-6);
}

TEST(Group17_106, GroundAlignedMatrixFollowsTheProbes) {
    struct Case {
        const char* what;
        std::function<float(float x, float z)> ground;
        std::array<double, 3> normal;
        double height;
    };
    // The length of (-0.5, 1, 0), which is perpendicular to ground rising by 0.5 per unit of x.
    const double slope = std::sqrt(1 + 0.25);
    // The height is the mean of the probes but never below the position's own 50, so 60 is kept
    // and 40 becomes 50. Ground at -1000 lies more than three radii (60) below, so those probes
    // are lifted and the matrix stays level.
    const Case cases[] = {
        {"flat at the position", [](float, float) { return 50.0f; }, {0, 1, 0}, 50},
        {"flat above", [](float, float) { return 60.0f; }, {0, 1, 0}, 60},
        {"flat below: the position's height", [](float, float) { return 40.0f; }, {0, 1, 0}, 50},
        {"too far below: lifted", [](float, float) { return -1000.0f; }, {0, 1, 0}, 50},
        {"slope rising along x", [](float x, float) { return 50.0f + 0.5f * x; }, {-0.5 / slope, 1 / slope, 0}, 50},
    };
    for (const Case& c : cases) {
        Root root;
        std::vector<std::array<float, 3>> queries;
        // The query receives x in f12, y in f14 and z as raw bits in a2, and returns the ground
        // height in f0.
        Fake<fn::func_80381900> floor([&](uint8_t*, velkor_context* ctx) {
            const float x = get_f32(ctx, 12);
            const float z = bits_to_f32(gpr(ctx, reg::a2));
            queries.push_back({x, get_f32(ctx, 14), z});
            set_f32(ctx, 0, c.ground(x, z));
        });
        Harness h;
        gvda::testing::plant_sine_table(h.rdram);
        plant(h, position, {0, 50, 0});
        h.args({dest, position, 0, f32_to_bits(20)});
        h.call(func_80379AA4, {{dest, 64}});
        const auto m = matrix(h);
        expect_rows_orthonormal(m);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(m[4 + i], c.normal[i], 1e-3) << c.what;
        }
        EXPECT_NEAR(m[13], c.height, 1e-4) << c.what;
        EXPECT_EQ(m[12], 0.0);
        EXPECT_EQ(m[14], 0.0);
        ASSERT_EQ(queries.size(), 3u);
        // The probes stand a third of a turn apart, at about 60, 180 and 300 degrees. With radius
        // 20 around the origin they fall near (17.3, 10), (0, -20) and (-17.3, 10) in x and z.
        const uint32_t angles[3] = {0x2AAA, 0x8000, 0xD555};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(queries[i][0], 20 * gvda::testing::table_sine(angles[i]), 1e-4);
            // Queries start 150 above the position's height of 50.
            EXPECT_EQ(queries[i][1], 200.0f);
            EXPECT_NEAR(queries[i][2], 20 * gvda::testing::table_cosine(angles[i]), 1e-4);
        }
        // The fourth argument points to the last word of the routine's 0x78-byte stack frame.
        EXPECT_EQ(floor.calls()[0].a[3], gvda::testing::stack_top - 0x78 + 0x74);
    }
}

// A probe exactly 3r below is kept (only a limit above the difference lifts it); the average is
// (P3 + (P2 + P1)) / 3: these heights give 0x427E2370, another pairing 0x427E2371.
TEST(Group17_106, GroundProbesAtTheLimitAreKeptAndTheAverageSumsInOrder) {
    struct Case {
        std::array<uint32_t, 3> heights;
        bool tilted;
        uint32_t height;
    };
    // The limit is 50 - 3 * 20 = -10. A probe at -10 is kept and tilts the matrix, though the mean
    // of 30 is still raised to 50. At -10.5 the probe is lifted to 50 and the ground counts as
    // flat.
    const Case cases[] = {
        {{0x428090B0, 0x4288D80D, 0x426798DA}, true, 0x427E2370},
        {{f32_to_bits(-10.0f), f32_to_bits(50.0f), f32_to_bits(50.0f)}, true, f32_to_bits(50.0f)},  // at -3r: kept
        {{f32_to_bits(-10.5f), f32_to_bits(50.0f), f32_to_bits(50.0f)}, false, f32_to_bits(50.0f)}, // below: lifted
    };
    for (const Case& c : cases) {
        Root root;
        size_t call = 0;
        Fake<fn::func_80381900> floor(
            [&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, bits_to_f32(c.heights[call++ % 3])); });
        Harness h;
        gvda::testing::plant_sine_table(h.rdram);
        plant(h, position, {0, 50, 0});
        h.args({dest, position, 0, f32_to_bits(20)});
        h.call(func_80379AA4, {{dest, 64}});
        EXPECT_EQ(h.rdram.word(dest + 4 * 13), c.height) << std::hex << c.heights[0];
        // Element 5 is the y part of the up row: 1 on level ground, smaller once the matrix tilts.
        EXPECT_EQ(h.rdram.f32(dest + 4 * 5) < 0.999f, c.tilted) << std::hex << c.heights[0];
    }
}

// The look-at steps in their single order (the grouped sums, the reciprocals applied as products):
// with these points a regrouping of a sum of squares or of a translation changes low bits.
TEST(Group17_106, LookAtKeepsTheOrderOfItsSteps) {
    Root root;
    using V = std::array<float, 3>;
    const std::pair<V, V> cases[] = {{{1.3f, -2.7f, 4.1f}, {-7.9f, 3.3f, 0.6f}}, {{1.3f, -2.7f, 4.1f}, {5.0f, 6.7f, 5.4f}}};
    for (const auto& [e, t] : cases) {
        Harness h;
        gvda::testing::plant_sine_table(h.rdram);
        plant(h, eye, e);
        plant(h, target, t);
        const uint32_t roll = 0x1234;
        h.args({dest, eye, target, roll});
        h.call(func_80378F84, {{dest, 64}});

        float dx = t[0] - e[0], dz = t[2] - e[2];
        // The division is done in double and then narrowed, so it rounds once. The negative sign
        // turns the direction around, from target to eye.
        float k = static_cast<float>(-1.0 / static_cast<double>(std::sqrt(dz * dz + dx * dx)));
        dx = dx * k;
        dz = dz * k;
        const float c = static_cast<float>(gvda::testing::table_cosine(roll));
        const float s = static_cast<float>(gvda::testing::table_sine(roll));
        // The helper up vector is tipped sideways by the roll, at right angles to the horizontal
        // view direction. With roll 0 it would be (0, 1, 0).
        const float u[3] = {dz * s, c, dx * (-s)};
        // The full difference is formed again because dx and dz have already been scaled to
        // horizontal unit length.
        V d = {t[0] - e[0], t[1] - e[1], t[2] - e[2]};
        k = static_cast<float>(-1.0 / static_cast<double>(std::sqrt((d[1] * d[1] + d[0] * d[0]) + d[2] * d[2])));
        for (float& v : d) {
            v = v * k;
        }
        const auto unit = [](V v) {
            const float q = static_cast<float>(1.0 / static_cast<double>(std::sqrt((v[1] * v[1] + v[0] * v[0]) + v[2] * v[2])));
            return V{v[0] * q, v[1] * q, v[2] * q};
        };
        // The x axis is u x d and the y axis d x x, so x must come first. Each is normalised
        // separately, even though y is already close to unit length, because that step can change
        // low bits.
        const V x = unit({d[2] * u[1] - d[1] * u[2], d[0] * u[2] - d[2] * u[0], d[1] * u[0] - d[0] * u[1]});
        const V y = unit({x[2] * d[1] - x[1] * d[2], x[0] * d[2] - x[2] * d[0], x[1] * d[0] - x[0] * d[1]});
        const V columns[3] = {x, y, d};
        for (uint32_t col = 0; col < 3; ++col) {
            const V& v = columns[col];
            EXPECT_EQ(h.rdram.f32(dest + 4 * col), v[0]) << col;
            EXPECT_EQ(h.rdram.f32(dest + 16 + 4 * col), v[1]) << col;
            EXPECT_EQ(h.rdram.f32(dest + 32 + 4 * col), v[2]) << col;
            // Each translation element is minus the eye's dot product with that axis, which moves
            // the eye to the origin. The y product comes first in the sum.
            EXPECT_EQ(h.rdram.f32(dest + 48 + 4 * col), -((v[1] * e[1] + v[0] * e[0]) + v[2] * e[2])) << col;
        }
    }
}
