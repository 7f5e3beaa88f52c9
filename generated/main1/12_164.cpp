// Engine vector, matrix and angle routines, and the random fraction.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Element [i][j] of a row-major float matrix.
constexpr uint32_t at(uint32_t matrix, int i, int j) { return matrix + 16 * i + 4 * j; }

float element(uint8_t* rdram, uint32_t matrix, int i, int j) { return lwc1(rdram, at(matrix, i, j)); }

struct Trig {
    float s0, c0, s1, c1, s2, c2;
};

// Sines and cosines of the three u16 angles at `angles`.
Trig read_trig(uint8_t* rdram, uint32_t angles) {
    const uint16_t a0 = lhu(rdram, angles + 0);
    const uint16_t a1 = lhu(rdram, angles + 2);
    const uint16_t a2 = lhu(rdram, angles + 4);
    return {sine(rdram, a0), cosine(rdram, a0), sine(rdram, a1),
            cosine(rdram, a1), sine(rdram, a2), cosine(rdram, a2)};
}

} // namespace

// Copies float vector a1 to a0.
GVDA_FUNC(func_80378800) {
    const uint32_t d = gpr(ctx, reg::a0), s = gpr(ctx, reg::a1);
    for (uint32_t k = 0; k < 12; k += 4) {
        sw(rdram, d + k, lw(rdram, s + k));
    }
}

// a0 = a1 + a2 (float vectors).
GVDA_FUNC(func_803788E4) {
    const uint32_t d = gpr(ctx, reg::a0), a = gpr(ctx, reg::a1), b = gpr(ctx, reg::a2);
    for (uint32_t k = 0; k < 12; k += 4) {
        swc1(rdram, d + k, lwc1(rdram, a + k) + lwc1(rdram, b + k));
    }
}

// Copies short vector a1 to a0.
GVDA_FUNC(func_8037893C) {
    const uint32_t d = gpr(ctx, reg::a0), s = gpr(ctx, reg::a1);
    for (uint32_t k = 0; k < 6; k += 2) {
        sh(rdram, d + k, lhu(rdram, s + k));
    }
}

// a0 = a1 + a2 (short vectors, wrapping at 16 bits).
GVDA_FUNC(func_80378A20) {
    const uint32_t d = gpr(ctx, reg::a0), a = gpr(ctx, reg::a1), b = gpr(ctx, reg::a2);
    for (uint32_t k = 0; k < 6; k += 2) {
        sh(rdram, d + k, static_cast<uint16_t>(lh(rdram, a + k) + lh(rdram, b + k)));
    }
}

// Rounds float vector a1 half away from zero into short vector a0.
GVDA_FUNC(func_80378B34) {
    const uint32_t d = gpr(ctx, reg::a0), s = gpr(ctx, reg::a1);
    for (uint32_t k = 0; k < 3; ++k) {
        const float v = lwc1(rdram, s + 4 * k);
        const float rounded = v > 0.0f ? v + 0.5f : v - 0.5f;
        sh(rdram, d + 2 * k, static_cast<uint16_t>(trunc_w(rounded)));
    }
}

// Float matrix a0 from translation a1 and angles a2, written column by column.
GVDA_FUNC(func_80379440) {
    const uint32_t m = gpr(ctx, reg::a0), t = gpr(ctx, reg::a1);
    const auto [s0, c0, s1, c1, s2, c2] = read_trig(rdram, gpr(ctx, reg::a2));
    swc1(rdram, at(m, 0, 0), c2 * c1 + s0 * s1 * s2);
    swc1(rdram, at(m, 1, 0), s0 * s1 * c2 + s2 * -c1);
    swc1(rdram, at(m, 2, 0), c0 * s1);
    swc1(rdram, at(m, 3, 0), lwc1(rdram, t + 0));
    swc1(rdram, at(m, 0, 1), s2 * c0);
    swc1(rdram, at(m, 1, 1), c2 * c0);
    swc1(rdram, at(m, 2, 1), -s0);
    swc1(rdram, at(m, 3, 1), lwc1(rdram, t + 4));
    swc1(rdram, at(m, 0, 2), s0 * c1 * s2 + c2 * -s1);
    swc1(rdram, at(m, 1, 2), s1 * s2 + s0 * c1 * c2);
    swc1(rdram, at(m, 2, 2), c0 * c1);
    swc1(rdram, at(m, 3, 2), lwc1(rdram, t + 8));
    swc1(rdram, at(m, 0, 3), 0.0f);
    swc1(rdram, at(m, 1, 3), 0.0f);
    swc1(rdram, at(m, 2, 3), 0.0f);
    swc1(rdram, at(m, 3, 3), 1.0f);
}

// Float matrix a0 from translation a1 and angles a2 in the other order, row by row.
GVDA_FUNC(func_803795F0) {
    const uint32_t m = gpr(ctx, reg::a0), t = gpr(ctx, reg::a1);
    const auto [s0, c0, s1, c1, s2, c2] = read_trig(rdram, gpr(ctx, reg::a2));
    swc1(rdram, at(m, 0, 0), c2 * c1);
    swc1(rdram, at(m, 0, 1), c1 * s2);
    swc1(rdram, at(m, 0, 2), -s1);
    swc1(rdram, at(m, 0, 3), 0.0f);
    swc1(rdram, at(m, 1, 0), s0 * s1 * c2 - c0 * s2);
    swc1(rdram, at(m, 1, 1), c0 * c2 + s0 * s1 * s2);
    swc1(rdram, at(m, 1, 2), s0 * c1);
    swc1(rdram, at(m, 1, 3), 0.0f);
    swc1(rdram, at(m, 2, 0), s0 * s2 + c0 * s1 * c2);
    swc1(rdram, at(m, 2, 1), c0 * s1 * s2 - s0 * c2);
    swc1(rdram, at(m, 2, 2), c0 * c1);
    swc1(rdram, at(m, 2, 3), 0.0f);
    swc1(rdram, at(m, 3, 0), lwc1(rdram, t + 0));
    swc1(rdram, at(m, 3, 1), lwc1(rdram, t + 4));
    swc1(rdram, at(m, 3, 2), lwc1(rdram, t + 8));
    swc1(rdram, at(m, 3, 3), 1.0f);
}

// Scales rows 0-2 of matrix a1 by the vector a2 into a0 (which may be a1).
GVDA_FUNC(func_8037A29C) {
    const uint32_t d = gpr(ctx, reg::a0), s = gpr(ctx, reg::a1), v = gpr(ctx, reg::a2);
    for (int j = 0; j < 4; ++j) {
        swc1(rdram, at(d, 0, j), element(rdram, s, 0, j) * lwc1(rdram, v + 0));
        swc1(rdram, at(d, 1, j), element(rdram, s, 1, j) * lwc1(rdram, v + 4));
        swc1(rdram, at(d, 2, j), element(rdram, s, 2, j) * lwc1(rdram, v + 8));
        swc1(rdram, at(d, 3, j), element(rdram, s, 3, j));
    }
}

// a0 = the origin of matrix a1 in the frame of matrix a2.
GVDA_FUNC(func_8037A550) {
    const uint32_t out = gpr(ctx, reg::a0), a = gpr(ctx, reg::a1), b = gpr(ctx, reg::a2);
    auto row_dot = [&](int i, uint32_t m) {
        return (element(rdram, b, i, 1) * element(rdram, m, 3, 1) + element(rdram, b, i, 0) * element(rdram, m, 3, 0)) +
               element(rdram, b, i, 2) * element(rdram, m, 3, 2);
    };
    // All of B's own products first: the destination may lie over B's translation.
    const float origin[3] = {row_dot(0, b), row_dot(1, b), row_dot(2, b)};
    for (int i = 0; i < 3; ++i) {
        swc1(rdram, out + 4 * i, row_dot(i, a) - origin[i]);
    }
}

// Distance (a2), elevation (a3) and heading (stack word) from point a0 to point a1.
GVDA_FUNC(func_8037A69C) {
    const uint32_t p = gpr(ctx, reg::a0), q = gpr(ctx, reg::a1);
    const uint32_t distance = gpr(ctx, reg::a2), elevation = gpr(ctx, reg::a3);
    const uint32_t heading = stack_arg(rdram, ctx, 0);
    const float dx = lwc1(rdram, q + 0) - lwc1(rdram, p + 0);
    const float dy = lwc1(rdram, q + 4) - lwc1(rdram, p + 4);
    const float dz = lwc1(rdram, q + 8) - lwc1(rdram, p + 8);
    set_f32(ctx, 12, (dy * dy + dx * dx) + dz * dz);
    GVDA_CALL(func_80323A50);
    swc1(rdram, distance, get_f32(ctx, 0));
    set_f32(ctx, 12, dz * dz + dx * dx);
    GVDA_CALL(func_80323A50);
    set_f32(ctx, 12, get_f32(ctx, 0));
    set_f32(ctx, 14, dy);
    GVDA_CALL(func_8037A9A8);
    sh(rdram, elevation, static_cast<uint16_t>(gpr(ctx, reg::v0)));
    set_f32(ctx, 12, dz);
    set_f32(ctx, 14, dx);
    GVDA_CALL(func_8037A9A8);
    sh(rdram, heading, static_cast<uint16_t>(gpr(ctx, reg::v0)));
}

// f0 = a random fraction in [0, 1).
GVDA_FUNC(func_80383CB4) {
    GVDA_CALL(func_80383BB0);
    const double r = static_cast<float>(gpr(ctx, reg::v0));
    set_f32(ctx, 0, static_cast<float>(r / 65536.0));
}
