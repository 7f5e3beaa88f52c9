/*
 * Splits a 4x4 matrix into perspective, translation, scale, skew and a quaternion, mixes two such
 * records part by part, and multiplies the parts back in the reverse of the order they were taken
 * off. Matrices act on row vectors, v * M, so translation is row 3, the perspective terms are the
 * w column, and the left factor of a product applies first. The quaternion read by decompose and
 * the matrix built by rotationMatrix share one sign convention; changing either alone would turn
 * rotations backwards. Around this sit matrix helpers, projection queries and 2D geometry; the
 * random state belongs to the caller.
 */
#include "qeld/fb/matrix_math.h"

#include <algorithm>
#include <cmath>

namespace QELD {

namespace {

constexpr float Epsilon = 1.1920929e-7f;

float length3(const float4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
float dot3(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float4 cross3(const float4& a, const float4& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
// scale3, combine3 and lerp3 work on xyz only and carry the w of their first argument through
// unchanged.
float4 scale3(const float4& v, float s) { return {v.x * s, v.y * s, v.z * s, v.w}; }
float4 combine3(const float4& a, const float4& b, float bs) { return {a.x + b.x * bs, a.y + b.y * bs, a.z + b.z * bs, a.w}; }
float dot4(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
float4 lerp3(const float4& a, const float4& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w};
}
float4 lerp4(const float4& a, const float4& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

/// Inverse by cofactors; false when the determinant is 0.
bool invert(const mat4& a, mat4& out, float& determinant) {
    // The rows are read as 16 consecutive floats, m[4 * i + j] being a[i][j], so mat4 must stay
    // four tightly packed float4.
    const float* m = &a[0].x;
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // The first row is expanded with the cofactors already held in inv[0], inv[4], inv[8] and
    // inv[12]; `out` is written only after the zero test.
    determinant = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (determinant == 0.0f) return false;
    float* o = &out[0].x;
    for (int i = 0; i < 16; i++) o[i] = inv[i] / determinant;
    return true;
}

/// The rotation matrix of a unit quaternion, as rows.
mat4 rotationMatrix(const float4& q) {
    // The diagonal terms 1 - 2 * (..) hold only for a quaternion of length 1; any other length
    // would add scale and shear to the result.
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    mat4 r = mat4::identity();
    r[0] = {1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy), 0};
    r[1] = {2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx), 0};
    r[2] = {2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy), 0};
    return r;
}

} // namespace

namespace Matrix4x4 {

// The comparison is exact: a w column that rounding has moved even slightly off (0, 0, 0, 1)
// counts as not affine.
bool isAffine(const mat4& m) { return m[0].w == 0.0f && m[1].w == 0.0f && m[2].w == 0.0f && m[3].w == 1.0f; }

bool isIdentity(const mat4& m) {
    static const mat4 identity = mat4::identity();
    return m == identity;
}

// True only when m[3].w is neither about 0, as in a plain perspective projection, nor about 1, as
// in an affine matrix; a perspective projection multiplied with a translated view is a typical
// case that passes.
bool hasPerspectiveW(const mat4& m) { return std::fabs(m[3].w) >= 1e-6f && std::fabs(1.0f - m[3].w) >= 1e-6f; }

mat4 lerp(const mat4& a, const mat4& b, float t) {
    mat4 r;
    for (int i = 0; i < 4; i++) r[i] = lerp4(a[i], b[i], t);
    return r;
}

// Starts from `b`, so each part whose flag is off is b's own. The three flags cover separate
// elements: the upper 3x3 (scale included), the xyz of row 3, and the whole w column. The 3x3 is
// blended element by element, so a large turn shrinks halfway; MatrixDecomposition::blend avoids
// that by working on a quaternion.
mat4 blendComponents(const mat4& a, const mat4& b, bool translation, bool rotation, bool perspective, float t) {
    mat4 r = b;
    if (rotation) {
        for (int i = 0; i < 3; i++) r[i] = {a[i].x + (b[i].x - a[i].x) * t, a[i].y + (b[i].y - a[i].y) * t,
                                            a[i].z + (b[i].z - a[i].z) * t, r[i].w};
    }
    if (translation) r[3] = {a[3].x + (b[3].x - a[3].x) * t, a[3].y + (b[3].y - a[3].y) * t,
                             a[3].z + (b[3].z - a[3].z) * t, r[3].w};
    if (perspective) {
        for (int i = 0; i < 4; i++) r[i].w = a[i].w + (b[i].w - a[i].w) * t;
    }
    return r;
}

// Row i of the product is row i of `a` taken through `b`, so a vector meets `a` first and `b`
// second.
mat4 multiply(const mat4& a, const mat4& b) {
    mat4 r;
    for (int i = 0; i < 4; i++) r[i] = transformRow(a[i], b);
    return r;
}

float4 transformRow(const float4& v, const mat4& m) {
    float4 r;
    for (int j = 0; j < 4; j++) r[j] = v.x * m[0][j] + v.y * m[1][j] + v.z * m[2][j] + v.w * m[3][j];
    return r;
}

bool isFinite(const mat4& m) {
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            if (!std::isfinite(m[i][j])) return false;
        }
    }
    return true;
}

mat4 transpose(const mat4& m) {
    mat4 r;
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) r[i][j] = m[j][i];
    }
    return r;
}

// Returns the identity when the determinant is 0 or not finite, or when an element no longer fits
// a float, so the result is finite in every case. For example, a scale of 2 on x, y and z has a
// determinant of 8 and diagonal cofactors 4, 4, 4 and 8, which gives 0.5, 0.5, 0.5 and 1.
mat4 inverseTranspose(const mat4& m) {
    // Cofactors in double: the transpose of the inverse is the cofactor matrix over the determinant.
    double a[4][4];
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) a[i][j] = m[i][j];
    }
    const auto minor3 = [&](int row, int column) {
        double s[3][3];
        for (int i = 0, si = 0; i < 4; i++) {
            if (i == row) continue;
            for (int j = 0, sj = 0; j < 4; j++) {
                if (j == column) continue;
                s[si][sj++] = a[i][j];
            }
            // si advances only for kept rows, since the skipped row leaves through `continue`; sj
            // does the same for columns, which packs the remaining 3x3 without gaps.
            si++;
        }
        return s[0][0] * (s[1][1] * s[2][2] - s[1][2] * s[2][1]) - s[0][1] * (s[1][0] * s[2][2] - s[1][2] * s[2][0]) +
               s[0][2] * (s[1][0] * s[2][1] - s[1][1] * s[2][0]);
    };
    double cofactor[4][4];
    double determinant = 0.0;
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) cofactor[i][j] = ((i + j) & 1 ? -1.0 : 1.0) * minor3(i, j);
    }
    for (int j = 0; j < 4; j++) determinant += a[0][j] * cofactor[0][j];
    if (determinant == 0.0 || !std::isfinite(determinant)) return mat4::identity();
    mat4 r;
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) r[i][j] = float(cofactor[i][j] / determinant);
    }
    return isFinite(r) ? r : mat4::identity();
}

} // namespace Matrix4x4

namespace Matrix4x3 {

// Sums the absolute differences of all 16 elements, the w column included. Translation is not
// weighted, so its units can outweigh a change of rotation.
float distanceSum(const mat4& a, const mat4& b) {
    float sum = 0.0f;
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) sum += std::fabs(a[i][j] - b[i][j]);
    }
    return sum;
}

mat3 fromAffine(const mat4& m) {
    mat3 r;
    for (int i = 0; i < 3; i++) r[i] = {m[i].x, m[i].y, m[i].z, 0.0f};
    return r;
}

// Each row needs a nonzero length: a zero row divides 0 by 0 and becomes NaN.
mat3 normalizeRows(const mat3& m) {
    mat3 r;
    for (int i = 0; i < 3; i++) {
        const float l = length3(m[i]);
        r[i] = {m[i].x / l, m[i].y / l, m[i].z / l, m[i].w};
    }
    return r;
}

float trace(const mat3& m) { return m[0].x + m[1].y + m[2].z; }

float determinant(const mat3& m) { return dot3(m[0], cross3(m[1], m[2])); }

// There is no singular case here, unlike in the 4x4 inverses: a determinant of 0 gives infinities
// or NaN, so the caller has to rule it out.
mat3 inverse(const mat3& m) {
    const float d = determinant(m);
    // Columns of the inverse are the cross products of the rows over the determinant.
    const float4 c0 = cross3(m[1], m[2]), c1 = cross3(m[2], m[0]), c2 = cross3(m[0], m[1]);
    mat3 r;
    r[0] = {c0.x / d, c1.x / d, c2.x / d, 0.0f};
    r[1] = {c0.y / d, c1.y / d, c2.y / d, 0.0f};
    r[2] = {c0.z / d, c1.z / d, c2.z / d, 0.0f};
    return r;
}

mat3 multiply(const mat3& a, const mat3& b) {
    mat3 r;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) r[i][j] = a[i].x * b[0][j] + a[i].y * b[1][j] + a[i].z * b[2][j];
        r[i].w = 0.0f;
    }
    return r;
}

} // namespace Matrix4x3

// The order matters: under rotationMatrix and row vectors the product a * b turns by `b` first and
// then by `a`.
float4 quaternionMultiply(const float4& a, const float4& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Returns false before writing any output when the matrix is not finite, has m[3].w near 0 or is
// nearly singular. A plain perspective projection, whose m[3].w is 0, is therefore refused.
bool MatrixDecomposition::decompose(const mat4& source, float4& quaternion, float4& scale, float4& skew,
                                    float4& translation, float4& perspective, uint8_t& flip) {
    // A non-finite element would pass the m33 test as NaN and give NaN parts.
    if (!Matrix4x4::isFinite(source)) return false;
    mat4 m = source;
    const float w = m[3].w;
    if (std::fabs(w) < Epsilon) return false;
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) m[i][j] /= w;
    }
    // This copy has the perspective taken out, so m = perspectivePart * P, where P is the identity
    // with its w column replaced. That column is solved for below through the inverse.
    mat4 perspectivePart = m;
    for (int i = 0; i < 3; i++) perspectivePart[i].w = 0.0f;
    perspectivePart[3].w = 1.0f;
    mat4 inverse;
    float det = 0.0f;
    // The limit is absolute, so small scales are refused too: a uniform scale of 0.004 has a
    // determinant of 6.4e-8, under Epsilon. Passing this test also keeps the row lengths divided
    // by below from being 0.
    if (!invert(perspectivePart, inverse, det) || std::fabs(det) < Epsilon) return false;

    if (std::fabs(m[0].w) < Epsilon && std::fabs(m[1].w) < Epsilon && std::fabs(m[2].w) < Epsilon) {
        perspective = {0, 0, 0, 1};
    } else {
        const float4 rhs{m[0].w, m[1].w, m[2].w, m[3].w};
        // (transpose of the inverse) times a column vector: row i of the inverse dotted with it.
        for (int i = 0; i < 4; i++) perspective[i] = dot4(inverse[i], rhs);
    }
    translation = m[3];

    float4 r0 = m[0], r1 = m[1], r2 = m[2];
    r0.w = r1.w = r2.w = 0.0f;
    scale = {};
    skew = {};
    // Gram-Schmidt from here: each row loses its share along the rows before it, and what is left
    // gives its scale and direction. The order x, y, z is fixed, because compose rebuilds row 1
    // from r0 and r1, and row 2 from all three.
    scale.x = length3(r0);
    r0 = scale3(r0, 1.0f / scale.x);
    skew.z = dot3(r0, r1);
    r1 = combine3(r1, r0, -skew.z);
    scale.y = length3(r1);
    r1 = scale3(r1, 1.0f / scale.y);
    // Skews are stored relative to the scale of their own row, because compose multiplies the
    // whole sheared row by that scale. Rows (1, 0, 0) and (4, 2, 0) give scale.y = 2 and skew.z =
    // 4 / 2 = 2, and back 2 * (2, 1, 0) = (4, 2, 0).
    skew.z /= scale.y;
    skew.y = dot3(r0, r2);
    r2 = combine3(r2, r0, -skew.y);
    skew.x = dot3(r1, r2);
    r2 = combine3(r2, r1, -skew.x);
    scale.z = length3(r2);
    r2 = scale3(r2, 1.0f / scale.z);
    skew.y /= scale.z;
    skew.x /= scale.z;

    flip = 0;
    // A quaternion cannot hold a mirror, so a left-handed basis is negated together with all three
    // scales. Each product of scale and row stays the same, and the mirror lives on in the signs
    // of the scale.
    if (dot3(r0, cross3(r1, r2)) < 0.0f) {
        flip = 1;
        scale.x = -scale.x, scale.y = -scale.y, scale.z = -scale.z;
        r0 = scale3(r0, -1.0f), r1 = scale3(r1, -1.0f), r2 = scale3(r2, -1.0f);
    }

    const float rows[3][3] = {{r0.x, r0.y, r0.z}, {r1.x, r1.y, r1.z}, {r2.x, r2.y, r2.z}};
    const float trace = r0.x + r1.y + r2.z;
    // A positive trace means w is large enough to divide by. The identity has trace 3, so s = 2, w
    // = 1 and x, y, z = 0.
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f);
        quaternion.w = 0.5f * s;
        s = 0.5f / s;
        quaternion.x = (r1.z - r2.y) * s;
        quaternion.y = (r2.x - r0.z) * s;
        quaternion.z = (r0.y - r1.x) * s;
    } else {
        // Otherwise the largest diagonal element picks the component to solve first, which keeps
        // the root away from 0. A half turn about x has the diagonal 1, -1, -1, so i = 0, s = 2
        // and the quaternion is (1, 0, 0, 0). Next keeps i, j, k cyclic, on which the sign of w
        // depends.
        static constexpr int Next[3] = {1, 2, 0};
        int i = 0;
        float q[3];
        if (r1.y > r0.x) i = 1;
        if (r2.z > rows[i][i]) i = 2;
        const int j = Next[i], k = Next[j];
        float s = std::sqrt(rows[i][i] - rows[j][j] - rows[k][k] + 1.0f);
        q[i] = 0.5f * s;
        s = 0.5f / s;
        q[j] = (rows[i][j] + rows[j][i]) * s;
        q[k] = (rows[i][k] + rows[k][i]) * s;
        quaternion = {q[0], q[1], q[2], (rows[j][k] - rows[k][j]) * s};
    }
    return true;
}

// The record is reset first, so a refused matrix leaves default parts with valid = 0.
void MatrixDecomposition::fromMatrix(MatrixDecomposition& record, const mat4& m) {
    record = MatrixDecomposition();
    record.valid = decompose(m, record.quaternion, record.scale, record.skew, record.translation, record.perspective,
                             record.flip)
                       ? 1
                       : 0;
}

// Neither `valid` nor `flip` is read: a mirror comes back through the negative scales, and the
// caller must check `valid`.
mat4 MatrixDecomposition::compose(const MatrixDecomposition& d) {
    // Scale, shears (z, y, x), rotation, translation, then the perspective column, in row-vector order.
    mat4 shear = mat4::identity();
    shear[1].x = d.skew.z;
    shear[2].x = d.skew.y;
    shear[2].y = d.skew.x;
    for (int i = 0; i < 3; i++) shear[i] = scale3(shear[i], d.scale[i]);
    mat4 m = Matrix4x4::multiply(shear, rotationMatrix(d.quaternion));
    m[3] = {d.translation.x, d.translation.y, d.translation.z, 1.0f};
    mat4 perspective = mat4::identity();
    for (int i = 0; i < 4; i++) perspective[i].w = d.perspective[i];
    return Matrix4x4::multiply(m, perspective);
}

MatrixDecomposition MatrixDecomposition::blend(const MatrixDecomposition& e, const MatrixDecomposition& l, float t,
                                               bool translation, bool rotation, bool scale, bool skew,
                                               bool perspective, bool spherical) {
    // A part whose flag is off is copied from `l`, as in blendComponents. The result is marked
    // valid whatever the inputs say, so both must be valid records.
    MatrixDecomposition r;
    r.translation = translation ? lerp3(e.translation, l.translation, t) : l.translation;
    if (rotation) {
        float4 later = l.quaternion;
        float d = dot4(e.quaternion, later);
        // q and -q are the same rotation; negating one when the dot product is not positive makes
        // the blend take the shorter way round.
        if (d <= 0.0f) {
            later = {-later.x, -later.y, -later.z, -later.w};
            d = -d;
        }
        float s = t;
        if (spherical) {
            // Rounding can lift the dot product of two unit quaternions just over 1, where acos
            // would give NaN; equal rotations have a sine of 0 and keep the plain weight t.
            const float theta = std::acos(std::clamp(d, -1.0f, 1.0f));
            const float sinTheta = std::sin(theta);
            if (sinTheta != 0.0f) s = std::sin(t * theta) / sinTheta;
        }
        float4 q = lerp4(e.quaternion, later, s);
        // A mix of two unit quaternions is shorter than 1, and rotationMatrix needs unit length.
        // With the dot product at least 0 and a weight from 0 to 1, the length cannot reach 0.
        const float length = std::sqrt(dot4(q, q));
        r.quaternion = {q.x / length, q.y / length, q.z / length, q.w / length};
    } else {
        r.quaternion = l.quaternion;
    }
    r.scale = scale ? lerp3(e.scale, l.scale, t) : l.scale;
    r.skew = skew ? lerp3(e.skew, l.skew, t) : l.skew;
    r.perspective = perspective ? lerp4(e.perspective, l.perspective, t) : l.perspective;
    r.flip = 0;
    r.valid = 1;
    return r;
}

// Gives a second description of the same transform when there is no skew: the half turn negates
// the two other axes and the negated scales cancel it. A caller can thus pick the form whose
// quaternion and scale signs lie nearer to another record's. `axis` must be 0, 1 or 2.
MatrixDecomposition MatrixDecomposition::halfTurn(const MatrixDecomposition& d, int axis) {
    MatrixDecomposition r = d;
    float4 turn{0, 0, 0, 0};
    turn[axis] = 1.0f;
    r.quaternion = quaternionMultiply(d.quaternion, turn);
    for (int i = 0; i < 3; i++) {
        if (i != axis) r.scale[i] = -r.scale[i];
    }
    return r;
}

// Solves clip z = -w for the distance along negative view z; projectionFarPlane does it for z = w.
// With m[2].z = -2, m[2].w = -1, m[3].z = -3 and m[3].w = 0, near is -3 / -3 = 1 and far is -3 /
// -1 = 3. The lower bound comes first in std::max, so a NaN from 0 / 0 also yields the bound.
float projectionNearPlane(const mat4& m) { return std::max(1e-5f, (m[3].z + m[3].w) / (m[2].z + m[2].w)); }

float projectionFarPlane(const mat4& m) { return std::max(1e-4f, (m[3].z - m[3].w) / (m[2].z - m[2].w)); }

// The full vertical angle in radians; dividing by m[2].w's size cancels a common factor of the
// matrix. With m[2].w = -1 and m[1].y = 1 it is 2 * atan(1), about 1.571.
float projectionFieldOfView(const mat4& m) { return std::max(0.01f, 2.0f * std::atan(-m[2].w / m[1].y)); }

// Advances the caller's state, with unsigned wraparound as the modulus, and returns a value from 0
// up to but not including 1. The low 24 bits fit a float exactly, so nothing rounds up to 1. State
// 0 becomes 1013904223, whose low bits 7271263 give about 0.433.
float nextRandom(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return float(state & 0xFFFFFFu) * (1.0f / 16777216.0f);
}

// Treats both pairs of points as endless lines, so the result may lie outside the segments.
// Parallel lines make d = 0 and the result infinite or NaN. The lines (0, 0)-(2, 2) and (0, 2)-(2,
// 0) give b = -4, d = -8 and the point (1, 1).
void lineIntersection2D(float p1x, float p1y, float p2x, float p2y, float p3x, float p3y, float p4x, float p4y,
                        float& x, float& y) {
    const float a = p1x * p2y - p1y * p2x;
    const float b = p3x * p4y - p3y * p4x;
    const float d = (p1x - p2x) * (p3y - p4y) - (p1y - p2y) * (p3x - p4x);
    x = (a * (p3x - p4x) - (p1x - p2x) * b) / d;
    y = (a * (p3y - p4y) - (p1y - p2y) * b) / d;
}

// b1 and b2 are the weights of v1 and v2, and v0 has the rest, 1 - b1 - b2. Only x and y count,
// and a triangle without area divides by 0. For (0, 0), (4, 0), (0, 4) and the point (1, 2), d =
// 16, b1 = 0.25 and b2 = 0.5.
void barycentricCoordinates(float px, float py, const float4& v0, const float4& v1, const float4& v2, float& b1,
                            float& b2) {
    const float e1x = v1.x - v0.x, e1y = v1.y - v0.y;
    const float e2x = v2.x - v0.x, e2y = v2.y - v0.y;
    const float dx = px - v0.x, dy = py - v0.y;
    const float d = e1x * e2y - e2x * e1y;
    b1 = (dx * e2y - e2x * dy) / d;
    b2 = (e1x * dy - dx * e1y) / d;
}

} // namespace QELD
