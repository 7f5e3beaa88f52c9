/*
 * Keeps the motion of a matrix from frame to frame and blends between two of its states. The
 * update functions turn a mode per component into a flag, where 1 switches blending on and, for
 * most components, 2 lets the matrices or the rotation mode decide. pushDecomposition stores the
 * newest matrix in one of two alternating slots. interpolate reads those flags and slots, so the
 * updates for a frame have to come first. transformSimilarity scores how closely two matrices
 * match and can use the stored velocity as a prediction.
 */
#include "qeld/fb/transform_interpolation.h"

#include <algorithm>
#include <cmath>

namespace QELD {

namespace {

float length3(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }

float absDot(const float4& a, const float4& b) { return std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w); }

} // namespace

// The slots and currentSlot belong together: without the index, earlier and later could be
// swapped.
void TransformInterpolation::copyMotionFrom(const TransformInterpolation& other) {
    slots[0] = other.slots[0];
    slots[1] = other.slots[1];
    velocity = other.velocity;
    angle = other.angle;
    currentSlot = other.currentSlot;
    translationFlag = other.translationFlag;
    rotationFlag = other.rotationFlag;
    scaleFlag = other.scaleFlag;
    skewFlag = other.skewFlag;
    perspectiveFlag = other.perspectiveFlag;
    decomposeFlag = other.decomposeFlag;
}

void TransformInterpolation::updateTranslation(TransformInterpolation& r, const mat4& previous, const mat4& newest,
                                               uint8_t pos) {
    if (pos != 2) {
        r.translationFlag = pos == 1;
        r.velocity = {};
        return;
    }
    const float4 d{newest[3].x - previous[3].x, newest[3].y - previous[3].y, newest[3].z - previous[3].z,
                   newest[3].w - previous[3].w};
    const float e = length3(d.x, d.y, d.z);
    const float f = std::max(length3(r.velocity.x, r.velocity.y, r.velocity.z), 1e-6f);
    const float de = std::max(e, 1e-6f);
    // Cosine between the last step and this one. Sideways or backward motion is floored to 1e-6
    // below, which makes the ratio huge and turns blending off.
    const float cosine = (r.velocity.x / f) * (d.x / de) + (r.velocity.y / f) * (d.y / de) + (r.velocity.z / f) * (d.z / de);
    const float ratio = e / std::max(cosine, 1e-6f);
    // Passes short steps, or steps under ten times the last one. After a step of 10, a step of 60
    // straight on gives 60 / 10 = 6 and is blended.
    r.translationFlag = (ratio < 5.0f) || (ratio / f < 10.0f);
    r.velocity = d;
}

void TransformInterpolation::updateRotation(TransformInterpolation& r, const mat4& previous, const mat4& newest,
                                            uint8_t rot, uint8_t sca, uint8_t skew) {
    r.scaleFlag = sca == 1;
    r.skewFlag = skew == 1;
    // Mode 2 for scale or skew only takes effect when rotation is 2 as well.
    if (rot != 2) {
        r.rotationFlag = rot == 1;
        r.angle = 0.0f;
        return;
    }
    const mat3 a = Matrix4x3::normalizeRows(Matrix4x3::fromAffine(previous));
    const mat3 b = Matrix4x3::normalizeRows(Matrix4x3::fromAffine(newest));
    const mat3 product = Matrix4x3::multiply(Matrix4x3::inverse(a), b);
    // Rounding can take the cosine of equal rotations just past 1.
    r.angle = std::acos(std::clamp((Matrix4x3::trace(product) - 1.0f) * 0.5f, -1.0f, 1.0f));
    r.rotationFlag = 1;
    if (sca == 2) r.scaleFlag = 1;
    if (skew == 2) r.skewFlag = 1;
}

void TransformInterpolation::updatePerspective(TransformInterpolation& r, uint8_t persp) { r.perspectiveFlag = persp == 1; }

void TransformInterpolation::pushDecomposition(TransformInterpolation& r, const mat4& newest, uint8_t decompose) {
    // Overwrites the older slot, so the previous matrix stays available as the earlier state.
    const uint8_t n = uint8_t(1 - r.currentSlot);
    if (decompose != 0) {
        MatrixDecomposition::fromMatrix(r.slots[n], newest);
    } else {
        r.slots[n] = MatrixDecomposition();
    }
    r.currentSlot = n;
    r.decomposeFlag = decompose;
}

mat4 TransformInterpolation::interpolate(const TransformInterpolation& r, float t, const mat4& previous,
                                         const mat4& newest, bool spherical) {
    const MatrixDecomposition& later = r.slots[r.currentSlot & 1];
    MatrixDecomposition earlier = r.slots[(r.currentSlot & 1) ^ 1];
    if (r.decomposeFlag == 1 && earlier.valid && later.valid) {
        if (earlier.flip != later.flip) {
            float best = absDot(earlier.quaternion, later.quaternion);
            // Each half turn starts from this copy, since earlier may be replaced inside the loop.
            // The candidate closest to the later rotation wins.
            const MatrixDecomposition start = earlier;
            for (int axis = 0; axis < 3; axis++) {
                const MatrixDecomposition candidate = MatrixDecomposition::halfTurn(start, axis);
                const float d = absDot(candidate.quaternion, later.quaternion);
                if (d > best) {
                    best = d;
                    earlier = candidate;
                }
            }
        }
        return MatrixDecomposition::compose(MatrixDecomposition::blend(earlier, later, t, r.translationFlag,
                                                                       r.rotationFlag, r.scaleFlag, r.skewFlag,
                                                                       r.perspectiveFlag, spherical));
    }
    return Matrix4x4::blendComponents(previous, newest, r.translationFlag, r.rotationFlag, r.perspectiveFlag, t);
}

TransformSimilarity transformSimilarity(const mat4& n, const mat4& v, const mat4& p, const mat4& u,
                                        const TransformInterpolation* velocity) {
    TransformSimilarity result;
    const mat3 a = Matrix4x3::fromAffine(n);
    const mat3 b = Matrix4x3::fromAffine(p);
    // Determinants of opposite sign mean that one matrix is mirrored, so the pair is returned
    // unscored.
    if (Matrix4x3::determinant(a) * Matrix4x3::determinant(b) < 0.0f) return result;

    float4 t = p[3];
    if (velocity != nullptr) {
        for (int i = 0; i < 4; i++) t[i] += velocity->velocity[i];
    }
    result.translation = length3(n[3].x - t.x, n[3].y - t.y, n[3].z - t.z);

    float rotation = 0.0f, scale = 0.0f;
    for (int k = 0; k < 3; k++) {
        const float la = length3(a[k].x, a[k].y, a[k].z);
        const float lb = length3(b[k].x, b[k].y, b[k].z);
        // Adds 1 - cosine per row: 0 for equal directions, 2 for opposite ones.
        rotation += 1.0f - ((a[k].x / la) * (b[k].x / lb) + (a[k].y / la) * (b[k].y / lb) + (a[k].z / la) * (b[k].z / lb));
        // The logarithm treats growing and shrinking alike: a factor of 2 or 0.5 adds about 0.69
        // per row.
        if (la > 0.0f && lb > 0.0f) scale += std::fabs(std::log(la / lb));
    }
    result.rotation = rotation;
    result.scale = scale;

    float4 h = Matrix4x4::transformRow(p[3], u);
    float4 j = Matrix4x4::transformRow(n[3], v);
    // The perspective divide is skipped when w is close to zero.
    if (std::fabs(h.w) >= 1e-6f) h = {h.x / h.w, h.y / h.w, h.z / h.w, 1.0f};
    if (std::fabs(j.w) >= 1e-6f) j = {j.x / j.w, j.y / j.w, j.z / j.w, 1.0f};
    result.projected = length3(j.x - h.x, j.y - h.y, j.z - h.z);
    result.valid = 1;
    return result;
}

} // namespace QELD
