#pragma once
// Small vector and matrix records shared by the renderer's helpers. Matrices are stored row by
// row and used with row vectors: m[r][c] is row r, column c; a point transforms as p' = p x M,
// so rows 0-2 are the axes and row 3 the translation, and A x B applies A first.
#include <cstdint>

namespace QELD {

struct float3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    bool operator==(const float3&) const = default;
};

struct float4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
    float& operator[](int i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    const float& operator[](int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    bool operator==(const float4&) const = default;
};

struct mat4 {
    float4 rows[4];
    float4& operator[](int r) { return rows[r]; }
    const float4& operator[](int r) const { return rows[r]; }
    static mat4 identity() { return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}; }
    bool operator==(const mat4&) const = default;
};

/// A 3x3 matrix kept as three rows of four floats, the fourth of each 0.
struct mat3 {
    float4 rows[3];
    float4& operator[](int r) { return rows[r]; }
    const float4& operator[](int r) const { return rows[r]; }
    static mat3 identity() { return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}}; }
    bool operator==(const mat3&) const = default;
};

} // namespace QELD
