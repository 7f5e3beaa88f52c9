// Sine, vector normalisation and fixed-point matrices.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Sine polynomial, reduction step and huge-argument results (game data).
constexpr uint32_t sine_p1 = 0x80339828;
constexpr uint32_t sine_p2 = 0x80339830;
constexpr uint32_t sine_p3 = 0x80339838;
constexpr uint32_t sine_p4 = 0x80339840;
constexpr uint32_t sine_inverse_step = 0x80339848;
constexpr uint32_t sine_step_high = 0x80339850;
constexpr uint32_t sine_step_low = 0x80339858;
constexpr uint32_t sine_huge_result = 0x80339860;
constexpr uint32_t sine_nan_result = 0x803399D0;

// r + (r^3) * P(r^2), the polynomial of the reduced argument.
double sine_polynomial(uint8_t* rdram, double r) {
    const double q = r * r;
    const double p =
        ldc1(rdram, sine_p1) + q * (ldc1(rdram, sine_p2) + q * (ldc1(rdram, sine_p3) + q * ldc1(rdram, sine_p4)));
    return r + (q * r) * p;
}

} // namespace

// f0 = sine of f12 (radians).
GVDA_FUNC(func_80325480) {
    const float x = get_f32(ctx, 12);
    // The shift drops the sign and keeps the exponent plus the top fraction bit, so the tests
    // compare magnitudes: 230 stands for 2^-12, 255 for 1.5 and 310 for 2^28.
    const uint32_t ix = (f32_to_bits(x) >> 22) & 0x1FF;
    float result;
    if (ix < 255) {
        result = ix < 230 ? x : static_cast<float>(sine_polynomial(rdram, x));
    } else if (ix >= 310) {
        // x != x holds only for NaN; infinities take the huge-argument result.
        result = lwc1(rdram, x != x ? sine_nan_result : sine_huge_result);
    } else {
        const double d = x;
        const double t = d * ldc1(rdram, sine_inverse_step);
        // Truncating after the 0.5 shift rounds to the nearest whole step: 2.7 gives 3 and -2.7
        // gives -3.
        const int32_t n = t >= 0.0 ? trunc_w(t + 0.5) : trunc_w(t - 0.5);
        const double m = n;
        // Taking off the step in two parts, high first, keeps bits of r that one rounded product
        // would lose for large d.
        const double r = (d - m * ldc1(rdram, sine_step_high)) - m * ldc1(rdram, sine_step_low);
        const float s = static_cast<float>(sine_polynomial(rdram, r));
        // An odd step count flips the sign. The bit test also holds for negative n, since -3 & 1
        // is 1.
        result = (n & 1) != 0 ? -s : s;
    }
    set_f32(ctx, 0, result);
}

// Converts float matrix a0 into the fixed-point matrix a1.
GVDA_FUNC(func_80329450) {
    const uint32_t src = gpr(ctx, reg::a0), dst = gpr(ctx, reg::a1);
    uint32_t word = 0;
    for (uint32_t i = 0; i < 4; ++i) {
        for (uint32_t j = 0; j < 4; j += 2, word += 4) {
            // 1.5 becomes 0x00018000: 0x0001 goes to the first 32 bytes and 0x8000 to the second
            // 32, two elements to a word. The matrices must not overlap, because the second half
            // is written while later source rows are still unread.
            const uint32_t a = static_cast<uint32_t>(trunc_w(lwc1(rdram, src + 16 * i + 4 * j) * 65536.0f));
            const uint32_t b = static_cast<uint32_t>(trunc_w(lwc1(rdram, src + 16 * i + 4 * j + 4) * 65536.0f));
            sw(rdram, dst + word, (a & 0xFFFF0000) | (b >> 16));
            sw(rdram, dst + 32 + word, (a << 16) | (b & 0xFFFF));
        }
    }
}

// Fixed-point translation matrix a0 from the float bit patterns a1, a2, a3.
GVDA_FUNC(func_80325688) {
    const uint32_t dst = gpr(ctx, reg::a0);
    const uint32_t x = gpr(ctx, reg::a1), y = gpr(ctx, reg::a2), z = gpr(ctx, reg::a3);
    StackFrame frame(ctx, 0x60);
    const uint32_t matrix = frame.slot(0x18);
    set_gpr(ctx, reg::a0, matrix);
    GVDA_CALL(func_80329550);
    // The bit patterns go into row 3 unconverted, and only after func_80329550 has had the matrix.
    sw(rdram, matrix + 0x30, x);
    sw(rdram, matrix + 0x34, y);
    sw(rdram, matrix + 0x38, z);
    set_gpr(ctx, reg::a0, matrix);
    set_gpr(ctx, reg::a1, dst);
    GVDA_CALL(func_80329450);
}

// Normalises the vector of the three floats at a0, a1, a2.
GVDA_FUNC(func_803296C0) {
    const uint32_t px = gpr(ctx, reg::a0), py = gpr(ctx, reg::a1), pz = gpr(ctx, reg::a2);
    const float x = lwc1(rdram, px), y = lwc1(rdram, py), z = lwc1(rdram, pz);
    set_f32(ctx, 12, (x * x + y * y) + z * z);
    GVDA_CALL(func_80323A50);
    // The vector needs a non-zero length, as the f0 result is the divisor.
    const float inv = 1.0f / get_f32(ctx, 0);
    swc1(rdram, px, lwc1(rdram, px) * inv);
    swc1(rdram, py, lwc1(rdram, py) * inv);
    swc1(rdram, pz, lwc1(rdram, pz) * inv);
}
