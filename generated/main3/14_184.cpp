// Matrix, square-root and byte-order support routines.
#include "gvda/game.h"
#include "gvda/records.h"

#include <cmath>

using namespace gvda;

namespace {

constexpr uint32_t degrees_to_radians = 0x803397B0; // f64

} // namespace

// Variable-argument stub: spills a0-a3 to their home slots.
GVDA_FUNC(func_80322348) {
    const uint32_t sp = gpr(ctx, reg::sp);
    sw(rdram, sp + 0x0, gpr(ctx, reg::a0));
    sw(rdram, sp + 0x4, gpr(ctx, reg::a1));
    sw(rdram, sp + 0x8, gpr(ctx, reg::a2));
    sw(rdram, sp + 0xC, gpr(ctx, reg::a3));
}

// f0 = sqrt(f12) in single precision.
GVDA_FUNC(func_80323A50) { set_f32(ctx, 0, std::sqrt(get_f32(ctx, 12))); }

// Perspective matrix at a0: a1 u16 normaliser (or 0), a2 field of view in degrees, a3 aspect,
// stack near, far, scale (all f32 bits).
GVDA_FUNC(func_80324DE0) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint32_t norm = gpr(ctx, reg::a1);
    const float fovy = bits_to_f32(gpr(ctx, reg::a2));
    const float aspect = bits_to_f32(gpr(ctx, reg::a3));
    const float near = bits_to_f32(stack_arg(rdram, ctx, 0));
    const float far = bits_to_f32(stack_arg(rdram, ctx, 1));
    const float scale = bits_to_f32(stack_arg(rdram, ctx, 2));

    set_gpr(ctx, reg::a0, m);
    GVDA_CALL(func_80329550);
    const float half = static_cast<float>(static_cast<double>(fovy) * ldc1(rdram, degrees_to_radians)) * 0.5f;
    set_f32(ctx, 12, half);
    GVDA_CALL(func_80325310);
    const float cos_h = get_f32(ctx, 0);
    set_f32(ctx, 12, half);
    GVDA_CALL(func_80325480);
    const float c = cos_h / get_f32(ctx, 0);

    const auto element = [m](int row, int col) { return m + 16 * row + 4 * col; };
    swc1(rdram, element(0, 0), c / aspect);
    swc1(rdram, element(1, 1), c);
    swc1(rdram, element(2, 2), (near + far) / (near - far));
    swc1(rdram, element(2, 3), -1.0f);
    swc1(rdram, element(3, 2), 2.0f * near * far / (near - far));
    swc1(rdram, element(3, 3), 0.0f);
    for (uint32_t i = 0; i < 16; ++i) {
        swc1(rdram, m + 4 * i, lwc1(rdram, m + 4 * i) * scale);
    }

    if (norm != 0) {
        const double sum = static_cast<double>(near + far);
        if (sum <= 2.0) {
            sh(rdram, norm, 65535);
        } else {
            uint16_t value = static_cast<uint16_t>(cvt_w(131072.0 / sum));
            if (value == 0) {
                value = 1;
            }
            sh(rdram, norm, value);
        }
    }
}

// Float matrix at a0 from the s16.16 matrix at a1 (integer halves, then fraction halves).
GVDA_FUNC(func_80329608) {
    const uint32_t out = gpr(ctx, reg::a0);
    const uint32_t in = gpr(ctx, reg::a1);
    for (uint32_t k = 0; k < 8; ++k) {
        const uint32_t i = lw(rdram, in + 4 * k);
        const uint32_t f = lw(rdram, in + 0x20 + 4 * k);
        const int32_t first = static_cast<int32_t>((i & 0xFFFF0000u) | (f >> 16));
        const int32_t second = static_cast<int32_t>((i << 16) | (f & 0xFFFFu));
        swc1(rdram, out + 8 * k, static_cast<float>(first) / 65536.0f);
        swc1(rdram, out + 8 * k + 4, static_cast<float>(second) / 65536.0f);
    }
}

// Stores a0 big-endian at the unaligned address a1.
GVDA_FUNC(func_8032A860) {
    const uint32_t value = gpr(ctx, reg::a0);
    const uint32_t at = gpr(ctx, reg::a1);
    for (uint32_t b = 0; b < 4; ++b) {
        sb(rdram, at + b, static_cast<uint8_t>(value >> (24 - 8 * b)));
    }
}
