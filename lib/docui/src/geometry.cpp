/*
 * Builds, combines and inverts 2D affine matrices and expands them to 4x4 for rendering.
 */
#include <docui/geometry.h>

#include <cmath>

namespace docui {

Matrix2D Matrix2D::Rotate(float degrees) {
    const double radians = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
    const float cs = static_cast<float>(std::cos(radians)), sn = static_cast<float>(std::sin(radians));
    return {cs, sn, -sn, cs, 0, 0};
}

// The product applies o first and this matrix second, so Translate * Rotate turns a point and then
// moves it.
Matrix2D Matrix2D::operator*(const Matrix2D& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.e + c * o.f + e, b * o.e + d * o.f + f};
}

bool Matrix2D::Invert(Matrix2D& out) const {
    const float det = a * d - b * c;
    // A matrix that flattens the plane, such as a scale by 0, has no inverse; out is then left
    // untouched.
    if (!std::isfinite(det) || std::fabs(det) < 1e-12f) return false;
    const float inv = 1.0f / det;
    out = {d * inv, -b * inv, -c * inv, a * inv, (c * f - d * e) * inv, (b * e - a * f) * inv};
    return true;
}

void Matrix2D::ToColumnMajor(float m[16]) const {
    const float values[16] = {a, b, 0, 0, c, d, 0, 0, 0, 0, 1, 0, e, f, 0, 1};
    for (int i = 0; i < 16; ++i) m[i] = values[i];
}

} // namespace docui
