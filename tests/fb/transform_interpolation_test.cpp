// Transform similarity and the updates of interpolation records.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "qeld/fb/transform_interpolation.h"

namespace QELD {
namespace {

// Checks how two transforms are compared and how an interpolation record is updated from a pair of
// them. The similarity tests feed matrices with hand-computed distances, including mirrored,
// flattened and tiny-w ones. The record tests start from a fresh record, apply an update with a
// mode number and read back the flags, velocity, angle or decomposition slots that it leaves.
// Matrices use row vectors, so a translation sits in row 3.
mat4 translated(float x, float y, float z) {
    mat4 m = mat4::identity();
    m[3] = {x, y, z, 1};
    return m;
}

TEST(TransformSimilarity, MeasuresFourPartsAndRefusesOppositeHandedness) {
    mat4 n = translated(3, 4, 0);
    // Stretching the x axis to length 2 changes scale by log 2 but keeps its direction, so
    // rotation stays 0. The offset (3, 4, 0) has length 5, both as translation and as projected
    // point.
    n[0] = {2, 0, 0, 0};
    const mat4 p = translated(0, 0, 0);
    const mat4 view = mat4::identity();
    const TransformSimilarity s = transformSimilarity(n, view, p, view, nullptr);
    ASSERT_EQ(s.valid, 1);
    EXPECT_FLOAT_EQ(s.translation, 5.0f);
    EXPECT_FLOAT_EQ(s.rotation, 0.0f);
    EXPECT_FLOAT_EQ(s.scale, std::log(2.0f));
    EXPECT_FLOAT_EQ(s.projected, 5.0f);

    // A velocity source moves the previous translation but not the projected point.
    TransformInterpolation r;
    // The velocity is added to the previous translation: (0, 0, 0) + (3, 4, 0) meets the new one,
    // so the distance falls to 0.
    r.velocity = {3, 4, 0, 0};
    const TransformSimilarity moved = transformSimilarity(n, view, p, view, &r);
    EXPECT_FLOAT_EQ(moved.translation, 0.0f);
    EXPECT_FLOAT_EQ(moved.projected, 5.0f);

    mat4 mirrored = n;
    // Negating one axis turns the determinant from 2 to -2 while the previous matrix has 1. The
    // refused result holds the largest finite float, so it loses any search for the smallest
    // distance.
    mirrored[2].z = -1.0f;
    const TransformSimilarity refused = transformSimilarity(mirrored, view, p, view, nullptr);
    EXPECT_EQ(refused.valid, 0);
    EXPECT_EQ(refused.translation, 3.4028235e38f);

    // A degenerate axis is compared: its rotation part is NaN and its scale part left out.
    mat4 flat = p;
    // The determinant is now 0, which does not count as opposite handedness.
    flat[1] = {0, 0, 0, 0};
    const TransformSimilarity degenerate = transformSimilarity(flat, view, p, view, nullptr);
    EXPECT_EQ(degenerate.valid, 1);
    EXPECT_TRUE(std::isnan(degenerate.rotation));
    EXPECT_FLOAT_EQ(degenerate.scale, 0.0f);
}

TEST(TransformSimilarity, ProjectsThroughEachViewAndSkipsTinyW) {
    const mat4 model = translated(1, 2, 3);
    mat4 v = mat4::identity();
    v[2].w = 1.0f, v[3].w = 0.0f; // w = z
    const mat4 u = mat4::identity();
    const TransformSimilarity s = transformSimilarity(model, v, model, u, nullptr);
    // Newest (1, 2, 3) / 3 against previous (1, 2, 3) with w = 1.
    EXPECT_FLOAT_EQ(s.projected, std::sqrt(std::pow(1.0f / 3 - 1, 2.0f) + std::pow(2.0f / 3 - 2, 2.0f) + 4.0f));
    // Here w is 5e-7, too small to divide by, so the point stays (1, 2, 5e-7). Against (1, 2, 3)
    // just z differs, and (3 - 5e-7) squared expands to the terms below.
    const TransformSimilarity tiny = transformSimilarity(translated(1, 2, 5e-7f), v, model, u, nullptr);
    EXPECT_FLOAT_EQ(tiny.projected, std::sqrt(9.0f - 6 * 5e-7f + 25e-14f));
}

TEST(TransformInterpolation, TranslationTest) {
    struct Case {
        const char* name;
        float4 velocity;
        float dx;
        uint8_t pos;
        uint8_t flag;
    };
    // Mode 0 clears the flag and mode 1 sets it whatever the distance. Mode 2 compares the move
    // with the stored velocity: after a step of 1, a step of 3 passes, while 20 or -1 is refused.
    // From rest, 4e-6 passes and 1e-5 does not.
    const Case cases[] = {
        {"POS 0", {}, 1.0f, 0, 0},
        {"POS 1", {}, 1000.0f, 1, 1},
        {"POS 2, no velocity, tiny move", {}, 4e-6f, 2, 1},
        {"POS 2, no velocity, small move", {}, 1e-5f, 2, 0},
        {"POS 2, same direction", {1, 0, 0, 0}, 3.0f, 2, 1},
        {"POS 2, jump", {1, 0, 0, 0}, 20.0f, 2, 0},
        {"POS 2, reversal", {1, 0, 0, 0}, -1.0f, 2, 0},
    };
    for (const Case& c : cases) {
        TransformInterpolation r;
        r.velocity = c.velocity;
        TransformInterpolation::updateTranslation(r, translated(0, 0, 0), translated(c.dx, 0, 0), c.pos);
        EXPECT_EQ(r.translationFlag, c.flag) << c.name;
        // Mode 2 stores the new displacement even when it refuses the move, so the next update is
        // compared with the latest step.
        EXPECT_EQ(r.velocity.x, c.pos == 2 ? c.dx : 0.0f) << c.name;
    }
}

TEST(TransformInterpolation, RotationScaleAndSkewModes) {
    struct Case {
        uint8_t rot, sca, skew;
        uint8_t rotation, scale, skewFlag;
    };
    // Each row gives the rotation, scale and skew modes, then the expected flags. Scale or skew
    // mode 2 yields 1 in the row where rotation is also in mode 2, and 0 where rotation is in mode
    // 1.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0}, {1, 2, 2, 1, 0, 0}, {1, 1, 1, 1, 1, 1},
        {2, 0, 0, 1, 0, 0}, {2, 2, 2, 1, 1, 1}, {2, 1, 0, 1, 1, 0},
    };
    mat4 a = mat4::identity(), b = mat4::identity();
    // A quarter turn about z, taking x onto y, so the angle measured in rotation mode 2 is pi / 2.
    b[0] = {0, 1, 0, 0}, b[1] = {-1, 0, 0, 0};
    for (const Case& c : cases) {
        TransformInterpolation r;
        TransformInterpolation::updateRotation(r, a, b, c.rot, c.sca, c.skew);
        EXPECT_EQ(r.rotationFlag, c.rotation) << int(c.rot) << int(c.sca) << int(c.skew);
        EXPECT_EQ(r.scaleFlag, c.scale) << int(c.rot) << int(c.sca) << int(c.skew);
        EXPECT_EQ(r.skewFlag, c.skewFlag) << int(c.rot) << int(c.sca) << int(c.skew);
        EXPECT_NEAR(r.angle, c.rot == 2 ? float(M_PI / 2) : 0.0f, 1e-6f);
    }
}

TEST(TransformInterpolation, EqualRotationsGiveAngleZeroNotNaN) {
    // Rows whose normalisation rounds: the cosine may land just above 1.
    for (float angle = 0.1f; angle < 6.3f; angle += 0.37f) {
        mat4 m = mat4::identity();
        m[0] = {std::cos(angle) * 3.3f, std::sin(angle) * 3.3f, 0.1f, 0};
        m[1] = {-std::sin(angle) * 0.7f, std::cos(angle) * 0.7f, 0.3f, 0};
        m[2] = {0.2f, -0.1f, 5.0f, 0};
        TransformInterpolation r;
        TransformInterpolation::updateRotation(r, m, m, 2, 0, 0);
        // An arc cosine of anything above 1 is NaN, so a rounded-up cosine must not reach it
        // unchanged.
        EXPECT_TRUE(std::isfinite(r.angle)) << angle;
        // The bound is loose because the arc cosine is steep near 1: a cosine short by 6e-8
        // already gives an angle of about 3.5e-4.
        EXPECT_LT(r.angle, 1e-3f) << angle;
    }
}

TEST(TransformInterpolation, PushDecompositionAlternatesSlots) {
    TransformInterpolation r = TransformInterpolation::reset();
    EXPECT_EQ(r.decomposeFlag, 1);
    TransformInterpolation::updatePerspective(r, 1);
    EXPECT_EQ(r.perspectiveFlag, 1);
    // The last argument becomes the validity of the slot written. The first push after a reset
    // lands in slot 1, the next in slot 0.
    TransformInterpolation::pushDecomposition(r, translated(1, 0, 0), 1);
    EXPECT_EQ(r.currentSlot, 1);
    EXPECT_EQ(r.slots[1].valid, 1);
    EXPECT_EQ(r.slots[1].translation.x, 1.0f);
    TransformInterpolation::pushDecomposition(r, translated(2, 0, 0), 0);
    EXPECT_EQ(r.currentSlot, 0);
    EXPECT_EQ(r.slots[0].valid, 0);
    EXPECT_EQ(r.decomposeFlag, 0);
    // Without both slots valid, interpolation blends the matrices.
    r.translationFlag = 1;
    // Slot 0 is invalid, so the result comes from the two matrices passed in: halfway from 0 to 4
    // is 2. The slot translation of 1 plays no part.
    const mat4 m = TransformInterpolation::interpolate(r, 0.5f, translated(0, 0, 0), translated(4, 0, 0), true);
    EXPECT_EQ(m[3].x, 2.0f);
}

} // namespace
} // namespace QELD
