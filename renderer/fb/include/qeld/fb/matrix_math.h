#pragma once
// Matrix helpers of frame interpolation. A matrix m[i][j] is row i, column j: rows 0 to 2 are the
// x, y and z axes, row 3 the translation, column 3 the perspective column; points are row
// vectors multiplied from the left.
#include <cstdint>

#include "qeld/math_types.h"

namespace QELD {

namespace Matrix4x4 {
/// True when m03, m13 and m23 compare equal to 0 (a NaN fails) and m33 equals 1.
bool isAffine(const mat4& m);
/// True when every element equals the identity's exactly.
bool isIdentity(const mat4& m);
/// True when m33 is neither about 0 nor about 1 (1e-6 either way).
bool hasPerspectiveW(const mat4& m);
/// Every element a + (b - a) * t.
mat4 lerp(const mat4& a, const mat4& b, float t);
/// B with the axes, the translation and the perspective column blended from A by their flags.
mat4 blendComponents(const mat4& a, const mat4& b, bool translation, bool rotation, bool perspective, float t);
/// The product a * b (row-vector order: a is applied first).
mat4 multiply(const mat4& a, const mat4& b);
/// The row vector v times m.
float4 transformRow(const float4& v, const mat4& m);
/// True when no element is infinite or NaN.
bool isFinite(const mat4& m);
mat4 transpose(const mat4& m);
/// The transpose of the inverse of `m`, or the identity when `m` cannot be inverted (determinant
/// 0 or a result that is not finite).
mat4 inverseTranspose(const mat4& m);
} // namespace Matrix4x4

namespace Matrix4x3 {
/// The sum of the absolute differences of all 16 elements.
float distanceSum(const mat4& a, const mat4& b);
/// The upper-left 3x3 as three rows whose fourth element is 0.
mat3 fromAffine(const mat4& m);
/// Each row divided by the length of its x, y, z.
mat3 normalizeRows(const mat3& m);
/// m00 + m11 + m22.
float trace(const mat3& m);
/// The inverse of the 3x3 part (non-finite for a singular matrix).
mat3 inverse(const mat3& m);
/// The product a * b of the 3x3 parts.
mat3 multiply(const mat3& a, const mat3& b);
/// row0 . (row1 x row2).
float determinant(const mat3& m);
} // namespace Matrix4x3

struct MatrixDecomposition {
    float4 quaternion{0, 0, 0, 1};
    float4 scale;
    float4 skew;
    float4 translation;
    float4 perspective;
    /// 1 when the axes had a negative determinant and were negated.
    uint8_t flip = 0;
    /// 1 when the decomposition succeeded.
    uint8_t valid = 0;

    /// Splits `m` into its parts; false for a degenerate or non-finite matrix.
    static bool decompose(const mat4& m, float4& quaternion, float4& scale, float4& skew, float4& translation,
                          float4& perspective, uint8_t& flip);
    /// Clears the record and stores the decomposition of `m` and whether it succeeded.
    static void fromMatrix(MatrixDecomposition& record, const mat4& m);
    /// The matrix of the parts; the inverse of a successful `decompose` (of `m` / m33).
    static mat4 compose(const MatrixDecomposition& d);
    /// The parts blended from `earlier` towards `later` by `t` where their flags are set.
    static MatrixDecomposition blend(const MatrixDecomposition& earlier, const MatrixDecomposition& later, float t,
                                     bool translation, bool rotation, bool scale, bool skew, bool perspective,
                                     bool spherical);
    /// `d` turned by a half turn about `axis` (0 x, 1 y, 2 z), with the scale of the two other
    /// axes negated: the same matrix when there is no skew.
    static MatrixDecomposition halfTurn(const MatrixDecomposition& d, int axis);
};

/// The Hamilton product a * b of two quaternions (x, y, z, w).
float4 quaternionMultiply(const float4& a, const float4& b);

/// max(1e-5, (m32 + m33) / (m22 + m23)).
float projectionNearPlane(const mat4& m);
/// max(1e-4, (m32 - m33) / (m22 - m23)).
float projectionFarPlane(const mat4& m);
/// max(0.01, 2 atan(-m23 / m11)), in radians.
float projectionFieldOfView(const mat4& m);
/// Advances the 32-bit linear congruential state and returns a float in [0, 1).
float nextRandom(uint32_t& state);
/// The intersection of the line through p1 and p2 with the line through p3 and p4 (parallel lines
/// divide by 0).
void lineIntersection2D(float p1x, float p1y, float p2x, float p2y, float p3x, float p3y, float p4x, float p4y,
                        float& x, float& y);
/// The weights (b1, b2) of the second and third vertex for the point (px, py), from x and y only;
/// the first vertex weighs 1 - b1 - b2. A degenerate triangle gives non-finite weights.
void barycentricCoordinates(float px, float py, const float4& v0, const float4& v1, const float4& v2, float& b1,
                            float& b2);

} // namespace QELD
