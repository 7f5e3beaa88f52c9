#pragma once
// Small vector and matrix records shared by the renderer's helpers. Matrices are stored as
// column vectors: m[c][r] is column c, row r.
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
    float4 columns[4];
    float4& operator[](int c) { return columns[c]; }
    const float4& operator[](int c) const { return columns[c]; }
    static mat4 identity() { return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}; }
    bool operator==(const mat4&) const = default;
};

/// A 3x3 matrix kept as three columns of four floats, the fourth of each 0.
struct mat3 {
    float4 columns[3];
    float4& operator[](int c) { return columns[c]; }
    const float4& operator[](int c) const { return columns[c]; }
    static mat3 identity() { return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}}; }
    bool operator==(const mat3&) const = default;
};

} // namespace QELD
