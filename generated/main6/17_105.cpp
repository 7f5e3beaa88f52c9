// Matrix routines: copy, identity, translation, placed z rotation, affine product, halfword
// vector transform and the fixed-point conversion.
#include "gvda/game.h"
#include "gvda/records.h"

#include <initializer_list>

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t one_f32 = 0x3F800000;

// Element i (row-major, 0..15) of a float matrix.
uint32_t element(uint32_t m, int i) { return m + 4 * static_cast<uint32_t>(i); }
float at(uint8_t* rdram, uint32_t m, int i) { return lwc1(rdram, element(m, i)); }

} // namespace

// Copies a float matrix word by word in ascending order.
GVDA_FUNC(func_80378E68) {
    const uint32_t dest = gpr(ctx, reg::a0);
    const uint32_t src = gpr(ctx, reg::a1);
    for (int i = 0; i < 16; ++i) {
        sw(rdram, element(dest, i), lw(rdram, element(src, i)));
    }
}

// Sets a float matrix to the identity.
GVDA_FUNC(func_80378EB4) {
    const uint32_t m = gpr(ctx, reg::a0);
    for (int i = 1; i <= 14; ++i) {
        sw(rdram, element(m, i), 0);
    }
    for (int i : {0, 5, 10, 15}) {
        sw(rdram, element(m, i), one_f32);
    }
}

// Sets a float matrix to the translation by the vector a1.
GVDA_FUNC(func_80378F24) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint32_t t = gpr(ctx, reg::a1);
    GVDA_CALL(func_80378EB4);
    for (int i = 0; i < 3; ++i) {
        sw(rdram, element(m, 12 + i), lw(rdram, t + 4 * i));
    }
}

// A rotation by angle a3 about z, placed at the point p (a2) transformed by M (a1).
GVDA_FUNC(func_80379798) {
    const uint32_t dest = gpr(ctx, reg::a0);
    const uint32_t m = gpr(ctx, reg::a1);
    const uint32_t p = gpr(ctx, reg::a2);
    const uint32_t angle = gpr(ctx, reg::a3);
    swc1(rdram, element(dest, 0), cosine(rdram, angle));
    swc1(rdram, element(dest, 1), sine(rdram, angle));
    sw(rdram, element(dest, 2), 0);
    sw(rdram, element(dest, 3), 0);
    swc1(rdram, element(dest, 4), -at(rdram, dest, 1));
    swc1(rdram, element(dest, 5), at(rdram, dest, 0));
    for (int i = 6; i <= 9; ++i) {
        sw(rdram, element(dest, i), 0);
    }
    sw(rdram, element(dest, 10), one_f32);
    sw(rdram, element(dest, 11), 0);
    for (int c = 0; c < 3; ++c) {
        const float sum = (lwc1(rdram, p) * at(rdram, m, c) + lwc1(rdram, p + 4) * at(rdram, m, 4 + c)) +
                          lwc1(rdram, p + 8) * at(rdram, m, 8 + c);
        swc1(rdram, element(dest, 12 + c), at(rdram, m, 12 + c) + sum);
    }
    sw(rdram, element(dest, 15), one_f32);
}

// dest = A * B for affine matrices, built in a frame temporary so dest may be A or B.
GVDA_FUNC(func_80379F60) {
    StackFrame frame(ctx, 0x88);
    const uint32_t dest = gpr(ctx, reg::a0);
    const uint32_t a = gpr(ctx, reg::a1);
    const uint32_t b = gpr(ctx, reg::a2);
    const uint32_t t = frame.slot(0x48);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            float sum = (at(rdram, a, 4 * r) * at(rdram, b, c) + at(rdram, a, 4 * r + 1) * at(rdram, b, 4 + c)) +
                        at(rdram, a, 4 * r + 2) * at(rdram, b, 8 + c);
            if (r == 3) {
                sum = sum + at(rdram, b, 12 + c);
            }
            swc1(rdram, element(t, 4 * r + c), sum);
        }
    }
    sw(rdram, element(t, 11), 0);
    sw(rdram, element(t, 7), lw(rdram, element(t, 11)));
    sw(rdram, element(t, 3), lw(rdram, element(t, 11)));
    sw(rdram, element(t, 15), one_f32);
    set_gpr(ctx, reg::a0, dest);
    set_gpr(ctx, reg::a1, t);
    GVDA_CALL(func_80378E68);
}

// Transforms a halfword vector in place by M, truncating each component.
GVDA_FUNC(func_8037A348) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint32_t v = gpr(ctx, reg::a1);
    const float x = static_cast<float>(lh(rdram, v + 0));
    const float y = static_cast<float>(lh(rdram, v + 2));
    const float z = static_cast<float>(lh(rdram, v + 4));
    for (int c = 0; c < 3; ++c) {
        const float sum = at(rdram, m, 12 + c) +
                          ((x * at(rdram, m, c) + y * at(rdram, m, 4 + c)) + z * at(rdram, m, 8 + c));
        sh(rdram, v + 2 * static_cast<uint32_t>(c), static_cast<uint16_t>(trunc_w(sum)));
    }
}

// Converts a float matrix to the fixed-point form: integer halves, then fraction halves.
GVDA_FUNC(func_8037A434) {
    StackFrame frame(ctx, 0x18);
    const uint32_t dest = gpr(ctx, reg::a0);
    const uint32_t src = gpr(ctx, reg::a1);
    const uint32_t e = frame.slot(0x14);
    for (uint32_t i = 0; i < 16; ++i) {
        sw(rdram, e, static_cast<uint32_t>(trunc_w(at(rdram, src, static_cast<int>(i)) * 65536.0f)));
        sh(rdram, dest + 2 * i, lhu(rdram, e));
        sh(rdram, dest + 32 + 2 * i, lhu(rdram, e + 2));
    }
}

// A fixed-point rotation about z by angle a1.
GVDA_FUNC(func_8037A4B8) {
    StackFrame frame(ctx, 0x58);
    sw(rdram, frame.slot(0x14), gpr(ctx, reg::ra));
    sw(rdram, frame.slot(0x58), gpr(ctx, reg::a0));
    sw(rdram, frame.slot(0x5C), gpr(ctx, reg::a1));
    const uint32_t m = frame.slot(0x18);
    set_gpr(ctx, reg::a0, m);
    GVDA_CALL(func_80378EB4);
    const uint16_t angle = lhu(rdram, frame.slot(0x5E));
    swc1(rdram, element(m, 0), cosine(rdram, angle));
    swc1(rdram, element(m, 1), sine(rdram, angle));
    sw(rdram, element(m, 4), lw(rdram, element(m, 1)) ^ 0x80000000u);
    sw(rdram, element(m, 5), lw(rdram, element(m, 0)));
    set_gpr(ctx, reg::a0, lw(rdram, frame.slot(0x58)));
    set_gpr(ctx, reg::a1, m);
    GVDA_CALL(func_8037A434);
}
