/*
 * Converts packed colours and 16-bit depth to floats, packs colours again, and builds or splits
 * matrices. The functions share no state, and matrices are indexed by column first, so m[3] holds
 * a translation.
 */
#include "qeld/color_helpers.h"

#include <cmath>

namespace QELD {

namespace {

// Repeating the top bits at the bottom makes the range reach both ends: 31 becomes 255 and so 1.0,
// and 16 becomes 132.
float widen5(uint32_t x) { return float((x << 3) | (x >> 2)) / 255.0f; }

uint32_t packChannel(float x) {
    float v = x * 255.0f;
    // Written as a negated test so that NaN is caught too and becomes 255.
    if (!(v <= 255.0f)) {
        v = 255.0f;
    }
    if (v < 0.0f) {
        v = 0.0f;
    }
    // Rounds to the nearest integer with exact halves going down, as the factor is just below 2:
    // 127.5 gives 127 and 127.6 gives 128.
    const float t = std::trunc(v);
    return uint32_t(t + std::trunc((v - t) * 1.99999988f));
}

bool isFinite(const mat4& m) {
    for (int c = 0; c < 4; c++) {
        for (int r = 0; r < 4; r++) {
            if (!std::isfinite(m[c][r])) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

float4 rgba5551ToFloat4(uint16_t color) {
    return {widen5((color >> 11) & 0x1F), widen5((color >> 6) & 0x1F), widen5((color >> 1) & 0x1F),
            (color & 1) ? 1.0f : 0.0f};
}

float4 rgba8ToFloat4(uint32_t color) {
    return {float((color >> 24) & 0xFF) / 255.0f, float((color >> 16) & 0xFF) / 255.0f,
            float((color >> 8) & 0xFF) / 255.0f, float(color & 0xFF) / 255.0f};
}

uint32_t float4ToRGBA8(const float4& color) {
    return packChannel(color.x) << 24 | packChannel(color.y) << 16 | packChannel(color.z) << 8 | packChannel(color.w);
}

float decodeDepth16(uint16_t depth) {
    // The exponent picks a segment and the mantissa a step in it; the low two bits are ignored.
    // 0xFFFC has exponent 7 and mantissa 2047: 2047 - 2048 + 262144 = 262143, which gives 1.0.
    const int32_t exponent = depth >> 13;
    const int32_t mantissa = (depth >> 2) & 0x7FF;
    const int32_t shift = exponent <= 6 ? 6 - exponent : 0;
    const int32_t value = (mantissa << shift) - (0x40000 >> exponent) + 0x40000;
    return float(double(value) / 262143.0);
}

void splitProjectionMatrix(const mat4& m, mat4& view, mat4& projection) {
    view = mat4::identity();
    projection = mat4::identity();
    projection[2][3] = -1.0f;
    projection[3][3] = 0.0f;
    for (int c = 0; c < 4; c++) {
        view[c][2] = -m[c][3];
    }
    // Dividing by the largest coefficient avoids a tiny divisor. If all three are 0, as in an
    // orthographic matrix, the division is not finite, and the check at the end returns an
    // identity view with the whole matrix as projection.
    int pick = std::fabs(m[1][3]) > std::fabs(m[0][3]) ? 1 : 0;
    if (std::fabs(m[2][3]) > std::fabs(m[pick][3])) {
        pick = 2;
    }
    const float l = m[pick][2] / view[pick][2];
    projection[2][2] = l;
    projection[3][2] = m[3][2] - l * view[3][2];
    const float sx = std::sqrt(m[0][0] * m[0][0] + m[1][0] * m[1][0] + m[2][0] * m[2][0]);
    const float sy = std::sqrt(m[0][1] * m[0][1] + m[1][1] * m[1][1] + m[2][1] * m[2][1]);
    projection[0][0] = sx;
    projection[1][1] = sy;
    for (int c = 0; c < 4; c++) {
        view[c][0] = m[c][0] / sx;
        view[c][1] = m[c][1] / sy;
    }
    // Infinities fall back too, not only NaN: either would poison every later transform.
    if (!isFinite(view) || !isFinite(projection)) {
        view = mat4::identity();
        projection = m;
    }
}

mat4 translationMatrix(const float3& translation) {
    mat4 m = mat4::identity();
    m[3] = {translation.x, translation.y, translation.z, 1.0f};
    return m;
}

mat3 rotationMatrixY(float angle) {
    mat3 m = mat3::identity();
    m[0][0] = std::cos(angle);
    m[0][2] = std::sin(angle);
    m[2][0] = -std::sin(angle);
    m[2][2] = std::cos(angle);
    return m;
}

mat3 rotationMatrixX(float angle) {
    mat3 m = mat3::identity();
    m[1][1] = std::cos(angle);
    m[1][2] = -std::sin(angle);
    m[2][1] = std::sin(angle);
    m[2][2] = std::cos(angle);
    return m;
}

} // namespace QELD
