#pragma once
// How a matched transform blends between two frames, and the measure that pairs transforms.
#include <cstdint>

#include "qeld/fb/matrix_math.h"

namespace QELD {

/// How far apart two model transforms are; a fresh result has every part at the largest float.
struct TransformSimilarity {
    float translation = 3.4028235e38f;
    float rotation = 3.4028235e38f;
    float projected = 3.4028235e38f;
    float scale = 3.4028235e38f;
    uint8_t valid = 0;
};

struct TransformInterpolation {
    /// The two latest decompositions; `currentSlot` holds the newest.
    MatrixDecomposition slots[2];
    /// The translation row difference (newest minus previous) of the last update.
    float4 velocity;
    float angle = 0.0f;
    uint8_t currentSlot = 0;
    uint8_t translationFlag = 0;
    uint8_t rotationFlag = 0;
    uint8_t scaleFlag = 0;
    uint8_t skewFlag = 0;
    uint8_t perspectiveFlag = 0;
    uint8_t decomposeFlag = 1;
    /// Always 0 (model records).
    uint8_t unused = 0;
    /// The matched transform of the previous workload.
    uint32_t previousIndex = 0;
    uint8_t matched = 0;

    /// A reset record: all zero but the decompose flag.
    static TransformInterpolation reset() { return TransformInterpolation(); }
    /// Copies what the next match continues from: slots, velocity, angle, current slot and flags.
    void copyMotionFrom(const TransformInterpolation& other);

    static void updateTranslation(TransformInterpolation& r, const mat4& previous, const mat4& newest, uint8_t pos);
    static void updateRotation(TransformInterpolation& r, const mat4& previous, const mat4& newest, uint8_t rot,
                               uint8_t sca, uint8_t skew);
    static void updatePerspective(TransformInterpolation& r, uint8_t persp);
    static void pushDecomposition(TransformInterpolation& r, const mat4& newest, uint8_t decompose);
    /// The transform at weight t (0 previous, 1 newest).
    static mat4 interpolate(const TransformInterpolation& r, float t, const mat4& previous, const mat4& newest,
                            bool spherical);
};

/// Compares newest model matrix n (with view-projection v) against previous p (with u); `velocity`,
/// when given, is added to the previous translation.
TransformSimilarity transformSimilarity(const mat4& n, const mat4& v, const mat4& p, const mat4& u,
                                        const TransformInterpolation* velocity);

} // namespace QELD
