// Decomposition and blending against a double-precision reference built from known parts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "qeld/fb/matrix_math.h"
#include "qeld/fb/transform_interpolation.h"

namespace QELD {
namespace {

using D4 = double[4][4];

// Sums into r and copies at the end, so out may be one of the inputs; buildD relies on this when
// it multiplies m into itself.
void multiplyD(const D4& a, const D4& b, D4& out) {
    D4 r;
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            r[i][j] = 0;
            for (int k = 0; k < 4; k++) r[i][j] += a[i][k] * b[k][j];
        }
    }
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) out[i][j] = r[i][j];
    }
}

void identityD(D4& m) {
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) m[i][j] = i == j ? 1.0 : 0.0;
    }
}

/// Parts of a matrix drawn at random; the matrix is built from them in double precision.
struct Parts {
    // The order is x, y, z, w. The defaults of this struct together describe the identity, so
    // randomParts sets just the parts its kind calls for.
    double q[4] = {0, 0, 0, 1};
    double scale[3] = {1, 1, 1};
    double skew[3] = {0, 0, 0};
    double translation[3] = {0, 0, 0};
    double perspective[4] = {0, 0, 0, 1};
};

/// Row-vector order: scale, shear, rotation about the unit quaternion, translation, perspective.
mat4 buildD(const Parts& p, D4& m) {
    const double x = p.q[0], y = p.q[1], z = p.q[2], w = p.q[3];
    // Rows are the images of the axes, as vectors multiply from the left. A quarter turn about z,
    // q = (0, 0, 0.707, 0.707), gives a first row of (0, 1, 0, 0): x turns into y.
    D4 rotation = {{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y), 0},
                   {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x), 0},
                   {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y), 0},
                   {0, 0, 0, 1}};
    D4 s, k, t, persp;
    identityD(s);
    identityD(k);
    identityD(t);
    identityD(persp);
    for (int i = 0; i < 3; i++) s[i][i] = p.scale[i];
    // skew holds yz, xz and xy in that order. skew[2] = 0.5 makes the y row (0.5, 1, 0) times its
    // scale, before the rotation.
    k[1][0] = p.skew[2], k[2][0] = p.skew[1], k[2][1] = p.skew[0];
    for (int i = 0; i < 3; i++) t[3][i] = p.translation[i];
    // The perspective parts fill column 3. As persp is multiplied last, m[3][3] becomes the dot
    // product of the translation with perspective[0..2], plus perspective[3].
    for (int i = 0; i < 4; i++) persp[i][3] = p.perspective[i];
    multiplyD(s, k, m);
    multiplyD(m, rotation, m);
    multiplyD(m, t, m);
    multiplyD(m, persp, m);
    mat4 f;
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) f[i][j] = float(m[i][j]);
    }
    return f;
}

enum Kind { Translation, Rotation, Scale, Skew, Perspective, Mirror, Everything, KindCount };

Parts randomParts(std::mt19937& rng, int kind) {
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_real_distribution<double> positive(0.3, 4.0);
    Parts p;
    const bool all = kind == Everything;
    if (kind == Translation || all) {
        for (double& t : p.translation) t = unit(rng) * 500.0;
    }
    if (kind == Rotation || kind == Mirror || all) {
        double n = 0;
        for (double& c : p.q) c = unit(rng), n += c * c;
        n = std::sqrt(n);
        for (double& c : p.q) c /= n;
    }
    if (kind == Scale || kind == Mirror || all) {
        for (double& s : p.scale) s = positive(rng);
    }
    // One negative scale makes the determinant negative, a true mirror; two would amount to a half
    // turn. Everything gets a mirror in about half of its draws.
    if (kind == Mirror || (all && rng() % 2 == 0)) p.scale[rng() % 3] *= -1.0;
    if (kind == Skew || all) {
        for (double& s : p.skew) s = unit(rng) * 0.5;
    }
    if (kind == Perspective || all) {
        // Translations reach 500 and these factors 0.01, so in Everything each product can move
        // m33 by up to 5. The sum can turn negative although perspective[3] lies between 0.8 and
        // 4.5.
        for (int i = 0; i < 3; i++) p.perspective[i] = unit(rng) * 0.01;
        p.perspective[3] = 0.5 + positive(rng);
    }
    return p;
}

double maxAbs(const D4& m) {
    double r = 0;
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) r = std::max(r, std::fabs(m[i][j]));
    }
    return r;
}

// Runs the seven kinds in turn, with a fixed seed so that the n of a failure leads back to the
// same matrix on the next run.
TEST(MatrixDecomposition, ComposeUndoesDecomposeOverRandomMatrices) {
    std::mt19937 rng(37);
    for (int n = 0; n < 10000; n++) {
        const int kind = n % KindCount;
        const Parts parts = randomParts(rng, kind);
        D4 reference;
        const mat4 m = buildD(parts, reference);
        MatrixDecomposition d;
        MatrixDecomposition::fromMatrix(d, m);
        ASSERT_EQ(d.valid, 1) << "matrix " << n;
        const mat4 back = MatrixDecomposition::compose(d);
        // Decomposition works on the matrix divided by m33.
        const double w = reference[3][3];
        // The allowed error grows with the largest entry after the division: a translation of 500
        // with m33 = 1 allows 0.05. fabs keeps the tolerance positive when m33 is negative.
        const double tolerance = 1e-4 * maxAbs(reference) / std::fabs(w);
        for (int i = 0; i < 4; i++) {
            for (int j = 0; j < 4; j++) {
                ASSERT_NEAR(back[i][j], reference[i][j] / w, tolerance) << "matrix " << n << " kind " << kind << " m" << i << j;
            }
        }
        if (kind == Rotation || kind == Scale || kind == Translation) {
            // Without skew or mirroring the parts themselves come back.
            const double dot = d.quaternion.w * parts.q[3] + d.quaternion.x * parts.q[0] +
                               d.quaternion.y * parts.q[1] + d.quaternion.z * parts.q[2];
            // q and -q are the same rotation, so the sign is aligned by the dot product before
            // comparing.
            const double sign = dot < 0 ? -1.0 : 1.0;
            for (int i = 0; i < 4; i++) {
                ASSERT_NEAR(d.quaternion[i] * sign, parts.q[i], 1e-4) << n;
            }
            for (int i = 0; i < 3; i++) {
                ASSERT_NEAR(d.scale[i], parts.scale[i], 1e-4 * parts.scale[i]) << n;
                ASSERT_NEAR(d.translation[i], parts.translation[i], 1e-4 * 500) << n;
            }
            EXPECT_EQ(d.flip, 0);
        }
        // The parts aren't compared for a mirror, because mirroring one axis equals mirroring
        // another plus a half turn, so the split is not unique.
        if (kind == Mirror) {
            EXPECT_EQ(d.flip, 1) << n;
        }
    }
}

mat4 rotationZ(float degrees, float scale = 1.0f) {
    const double a = degrees * M_PI / 180.0;
    mat4 m = mat4::identity();
    m[0] = {float(std::cos(a)) * scale, float(std::sin(a)) * scale, 0, 0};
    m[1] = {-float(std::sin(a)) * scale, float(std::cos(a)) * scale, 0, 0};
    m[2] = {0, 0, scale, 0};
    return m;
}

TEST(MatrixDecomposition, DegenerateAndNonFiniteMatricesFailAndBlendComponentWise) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        mat4 m;
    };
    mat4 projection = mat4::identity();
    // With m33 = 0 the matrix can't be divided by m33, though it is an ordinary perspective
    // projection. The other cases spoil one entry or one row.
    projection[2].w = -1.0f, projection[3].w = 0.0f, projection[3].z = -2.0f;
    mat4 singular = mat4::identity();
    singular[1] = {0, 0, 0, 0};
    mat4 withNaN = rotationZ(30);
    withNaN[3].w = nan;
    mat4 nanAxis = rotationZ(30);
    nanAxis[1].y = nan;
    mat4 infinite = rotationZ(30);
    infinite[3].x = inf;
    const Case cases[] = {{"m33 = 0", projection}, {"singular", singular}, {"NaN m33", withNaN},
                          {"NaN axis", nanAxis},   {"infinite", infinite}};
    const mat4 other = rotationZ(60, 2.0f);
    for (const Case& c : cases) {
        MatrixDecomposition d;
        // Starts from 1, so the check proves that fromMatrix clears the flag on failure.
        d.valid = 1;
        MatrixDecomposition::fromMatrix(d, c.m);
        EXPECT_EQ(d.valid, 0) << c.name;

        TransformInterpolation r;
        // The pair below holds one good and one failed decomposition, and interpolate must then
        // give the same result as blending the matrix entries directly.
        r.translationFlag = r.rotationFlag = r.perspectiveFlag = 1;
        TransformInterpolation::pushDecomposition(r, other, 1);
        TransformInterpolation::pushDecomposition(r, c.m, 1);
        for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
            const mat4 got = TransformInterpolation::interpolate(r, t, other, c.m, true);
            const mat4 expected = Matrix4x4::blendComponents(other, c.m, true, true, true, t);
            // Compares bytes because NaN entries are unequal to themselves under ==.
            EXPECT_EQ(0, std::memcmp(&got, &expected, sizeof(mat4))) << c.name << " t " << t;
        }
    }
}

// atan2 returns -180 to 180 degrees, so a turn of 270 reads as -90. A uniform scale cancels out.
float angleOfZRotation(const mat4& m) { return float(std::atan2(m[0].y, m[0].x) * 180.0 / M_PI); }

TEST(MatrixDecomposition, ATurnPastHalfBlendsAlongTheShorterArc) {
    // 270 degrees one way is 90 the other: every blend stays within that quarter turn.
    MatrixDecomposition e, l;
    MatrixDecomposition::fromMatrix(e, rotationZ(0));
    MatrixDecomposition::fromMatrix(l, rotationZ(270));
    for (bool spherical : {true, false}) {
        // The angle has to fall at each of ten steps, from 0 to -90. Going the long way round
        // would start with a positive angle, 27 degrees for an even turn, and fail at once.
        float last = 0.0f;
        for (int s = 1; s <= 10; s++) {
            const mat4 m = MatrixDecomposition::compose(
                MatrixDecomposition::blend(e, l, s / 10.0f, true, true, true, true, true, spherical));
            const float angle = angleOfZRotation(m);
            EXPECT_LT(angle, last) << spherical << " " << s;
            EXPECT_GE(angle, -90.0f - 1e-3f) << spherical << " " << s;
            last = angle;
        }
        EXPECT_NEAR(last, -90.0f, 1e-3f);
    }
    const mat4 half = MatrixDecomposition::compose(
        MatrixDecomposition::blend(e, l, 0.5f, true, true, true, true, true, false));
    EXPECT_NEAR(angleOfZRotation(half), -45.0f, 1e-3f);
}

TEST(MatrixDecomposition, EqualQuaternionsBlendLinearly) {
    MatrixDecomposition e, l;
    mat4 a = rotationZ(40), b = rotationZ(40, 3.0f);
    b[3] = {10, 20, 30, 1};
    MatrixDecomposition::fromMatrix(e, a);
    MatrixDecomposition::fromMatrix(l, b);
    // Two decompositions of the same turn may differ by rounding. Copying the quaternion makes the
    // angle between them exactly zero, where the usual spherical formula divides by sin(0); the
    // result has to be finite and match the linear one.
    l.quaternion = e.quaternion;
    for (float t : {0.0f, 0.3f, 1.0f}) {
        const MatrixDecomposition spherical = MatrixDecomposition::blend(e, l, t, true, true, true, true, true, true);
        const MatrixDecomposition linear = MatrixDecomposition::blend(e, l, t, true, true, true, true, true, false);
        for (int i = 0; i < 4; i++) {
            EXPECT_FLOAT_EQ(spherical.quaternion[i], linear.quaternion[i]) << t;
            EXPECT_TRUE(std::isfinite(spherical.quaternion[i]));
        }
        EXPECT_FLOAT_EQ(spherical.translation.y, 20.0f * t);
        EXPECT_FLOAT_EQ(spherical.scale.x, 1.0f + 2.0f * t);
    }
}

TEST(MatrixDecomposition, AMirroredTransformBlendsThroughAHalfTurnCandidate) {
    // The later frame mirrors the x axis of a rotated transform.
    const mat4 a = rotationZ(25, 2.0f);
    mat4 b = a;
    // Negating one row changes the sign of the determinant, hence the different flip values. The
    // mirror could also be read as another axis mirrored plus a half turn, and blending that
    // reading would swing y or z; the loop below checks that they hold still.
    b[0] = {-b[0].x, -b[0].y, -b[0].z, 0};
    TransformInterpolation r;
    r.translationFlag = r.rotationFlag = r.scaleFlag = r.skewFlag = r.perspectiveFlag = 1;
    TransformInterpolation::pushDecomposition(r, a, 1);
    TransformInterpolation::pushDecomposition(r, b, 1);
    ASSERT_NE(r.slots[0].flip, r.slots[1].flip);
    EXPECT_NEAR(Matrix4x3::distanceSum(TransformInterpolation::interpolate(r, 0.0f, a, b, true), a), 0.0f, 1e-4f);
    EXPECT_NEAR(Matrix4x3::distanceSum(TransformInterpolation::interpolate(r, 1.0f, a, b, true), b), 0.0f, 1e-4f);
    for (int s = 0; s <= 20; s++) {
        const float t = s / 20.0f;
        const mat4 m = TransformInterpolation::interpolate(r, t, a, b, true);
        // The y and z axes keep their length and direction; only x passes through its mirror.
        EXPECT_NEAR(std::hypot(m[1].x, m[1].y), 2.0f, 1e-4f) << t;
        EXPECT_NEAR(m[2].z, 2.0f, 1e-4f) << t;
        // Both y rows have length 2, so a dot product of 4 means the same direction; length alone
        // would accept a reversed axis. The x row shrinks in a straight line: its factor is 0.5 at
        // t = 0.25, 0 at 0.5 and -1 at 1.
        EXPECT_NEAR(m[1].x * a[1].x + m[1].y * a[1].y, 4.0f, 1e-3f) << t;
        EXPECT_NEAR(m[0].x, a[0].x * (1 - 2 * t), 1e-4f) << t;
    }
}

TEST(MatrixDecomposition, HalfTurnCandidatesDescribeTheSameUnskewedMatrix) {
    MatrixDecomposition d;
    mat4 m = rotationZ(70, 1.5f);
    m[3] = {1, 2, 3, 1};
    MatrixDecomposition::fromMatrix(d, m);
    for (int axis = 0; axis < 3; axis++) {
        // A half turn about one axis negates the other two, and negating their scales as well
        // undoes that. So different parts can describe one matrix, and the quaternion has to keep
        // unit length.
        const MatrixDecomposition c = MatrixDecomposition::halfTurn(d, axis);
        EXPECT_NEAR(c.quaternion.x * c.quaternion.x + c.quaternion.y * c.quaternion.y + c.quaternion.z * c.quaternion.z +
                        c.quaternion.w * c.quaternion.w, 1.0f, 1e-6f);
        EXPECT_NEAR(Matrix4x3::distanceSum(MatrixDecomposition::compose(c), m), 0.0f, 1e-5f) << axis;
    }
}

TEST(Matrix4x4, BlendComponentsBlendsOnlyTheFlaggedGroups) {
    mat4 a, b;
    for (int i = 0; i < 4; i++) {
        // b is a plus 100 throughout, so the halfway value is a + 50, which float holds exactly,
        // and the tests can compare without a tolerance.
        for (int j = 0; j < 4; j++) a[i][j] = float(i * 4 + j), b[i][j] = float(100 + i * 4 + j);
    }
    const mat4 none = Matrix4x4::blendComponents(a, b, false, false, false, 0.5f);
    EXPECT_EQ(0, std::memcmp(&none, &b, sizeof(mat4)));
    const mat4 all = Matrix4x4::blendComponents(a, b, true, true, true, 0.5f);
    const mat4 lerped = Matrix4x4::lerp(a, b, 0.5f);
    EXPECT_EQ(0, std::memcmp(&all, &lerped, sizeof(mat4)));
    const mat4 rotationOnly = Matrix4x4::blendComponents(a, b, false, true, false, 0.5f);
    // The rotation flag covers the upper-left 3 by 3 block, scale included; the rest comes from b
    // unchanged.
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            EXPECT_EQ(rotationOnly[i][j], (i < 3 && j < 3) ? a[i][j] + 50.0f : b[i][j]) << i << j;
        }
    }
}

// The small helpers' edge cases, exact values.
TEST(Matrix4x4, TestsOfSpecialValues) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int row, column;
        float value;
        bool affine, perspectiveW, identity;
    };
    // Each row changes one entry of the identity. isAffine and isIdentity compare exactly: 1e-30
    // fails, while -0.0 equals 0 and passes. hasPerspectiveW wants an m33 clearly away from both 0
    // and 1, so 0.5 counts but values about 0.0000005 from either do not.
    const Case cases[] = {
        {0, 3, -0.0f, true, false, true},      {0, 3, nan, false, false, false},
        {3, 3, 0.9999995f, false, false, false}, {3, 3, 0.0000005f, false, false, false},
        {3, 3, 0.5f, false, true, false},        {3, 3, 1.0f, true, false, true},
        {2, 3, 1e-30f, false, false, false},
    };
    for (const Case& c : cases) {
        mat4 m = mat4::identity();
        m[c.row][c.column] = c.value;
        EXPECT_EQ(Matrix4x4::isAffine(m), c.affine) << c.row << c.column << " " << c.value;
        EXPECT_EQ(Matrix4x4::hasPerspectiveW(m), c.perspectiveW) << c.value;
        EXPECT_EQ(Matrix4x4::isIdentity(m), c.identity) << c.value;
    }
}

TEST(ProjectionParameters, PerspectiveAndOrthographicMatrices) {
    // A row-vector perspective projection with near 1, far 100 and a vertical angle of 60 degrees.
    const float n = 1.0f, f = 100.0f, cot = float(1.0 / std::tan(M_PI / 6));
    mat4 p{};
    // Here m22 is about -1.0202 and m32 about -2.0202, so near is m32 / (m22 - 1) = 1 and far is
    // m32 / (m22 + 1) = 100. Far gets a wider tolerance because its divisor, about -0.02, is a
    // small difference that magnifies rounding.
    p[0].x = cot, p[1].y = cot, p[2].z = -(f + n) / (f - n), p[2].w = -1.0f, p[3].z = -2 * f * n / (f - n);
    EXPECT_NEAR(projectionNearPlane(p), n, 1e-4f);
    EXPECT_NEAR(projectionFarPlane(p), f, 1e-2f);
    EXPECT_NEAR(projectionFieldOfView(p), float(M_PI / 3), 1e-6f);
    // Orthographic: m23 = 0 gives the smallest angle; near and far come from the translation row.
    mat4 o = mat4::identity();
    o[2].z = -0.5f, o[3].z = -2.0f;
    EXPECT_EQ(projectionFieldOfView(o), 0.01f);
    EXPECT_FLOAT_EQ(projectionNearPlane(o), (-2.0f + 1.0f) / -0.5f);
    EXPECT_FLOAT_EQ(projectionFarPlane(o), (-2.0f - 1.0f) / -0.5f);
    EXPECT_EQ(projectionNearPlane(mat4::identity()), 1.0f);
    // For the identity the far formula gives (0 - 1) / 1 = -1, and the result is held at a lower
    // limit of 0.0001.
    EXPECT_EQ(projectionFarPlane(mat4::identity()), 1e-4f);
}

TEST(SmallHelpers, NextRandomAndLineIntersection) {
    uint32_t state = 0;
    // The state becomes state * 1664525 + 1013904223 modulo 2^32, so from 0 the first state is the
    // increment itself. The value is the low 24 bits over 2^24, which a float holds exactly, so it
    // stays below 1.
    EXPECT_EQ(nextRandom(state), float(1013904223u & 0xFFFFFFu) / 16777216.0f);
    EXPECT_EQ(state, 1013904223u);
    EXPECT_EQ(nextRandom(state), float((1013904223u * 1664525u + 1013904223u) & 0xFFFFFFu) / 16777216.0f);
    state = 0xFFFFFFFFu;
    const float v = nextRandom(state);
    EXPECT_EQ(state, 0xFFFFFFFFu * 1664525u + 1013904223u);
    EXPECT_LT(v, 1.0f);
    float x = 0, y = 0;
    lineIntersection2D(0, 0, 2, 2, 0, 2, 2, 0, x, y);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 1.0f);
    // Parallel lines have no crossing, so x comes out infinite or NaN and a caller has to check
    // for that.
    lineIntersection2D(0, 0, 1, 0, 0, 1, 1, 1, x, y);
    EXPECT_FALSE(std::isfinite(x));
}

TEST(Matrix4x3, DistanceAndRowHelpers) {
    mat4 a = mat4::identity(), b = mat4::identity();
    // The absolute differences 0.5 and 0.25 add up to 0.75, so the sum takes in the w column and
    // ignores signs.
    b[3].x = 0.5f, b[0].w = -0.25f;
    EXPECT_EQ(Matrix4x3::distanceSum(a, b), 0.75f);
    mat4 m = rotationZ(30, 3.0f);
    m[0].w = 7.0f;
    const mat3 affine = Matrix4x3::fromAffine(m);
    EXPECT_EQ(affine[0].w, 0.0f);
    // Normalising the rows removes the scale of 3, so the trace is that of the bare rotation, 1 +
    // 2 cos 30, about 2.732.
    EXPECT_NEAR(Matrix4x3::trace(Matrix4x3::normalizeRows(affine)), 1.0f + 2.0f * std::cos(M_PI / 6), 1e-6f);
    const mat3 product = Matrix4x3::multiply(Matrix4x3::inverse(affine), affine);
    EXPECT_NEAR(Matrix4x3::trace(product), 3.0f, 1e-5f);
}

} // namespace
} // namespace QELD
