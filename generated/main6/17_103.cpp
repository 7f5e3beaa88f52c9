// Three-component vector routines: set, add, subtract, convert, cross product, triangle normal, normalise.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;

namespace {

// The leaf routines spill a0 into the caller's home area and return its address in v0.
uint32_t spill_a0(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t sp = gpr(ctx, reg::sp);
    sw(rdram, sp, gpr(ctx, reg::a0));
    set_gpr(ctx, reg::v0, sp);
    return gpr(ctx, reg::a0);
}

// Component i of a float vector.
float fv(uint8_t* rdram, uint32_t v, int i) { return lwc1(rdram, v + 4 * i); }

} // namespace

// Sets a float vector from three float bit patterns in a1-a3.
GVDA_FUNC(func_80378840) {
    const uint32_t sp = gpr(ctx, reg::sp);
    const uint32_t dest = spill_a0(rdram, ctx);
    sw(rdram, sp + 4, gpr(ctx, reg::a1));
    sw(rdram, sp + 8, gpr(ctx, reg::a2));
    sw(rdram, sp + 12, gpr(ctx, reg::a3));
    sw(rdram, dest + 0, gpr(ctx, reg::a1));
    sw(rdram, dest + 4, gpr(ctx, reg::a2));
    sw(rdram, dest + 8, gpr(ctx, reg::a3));
}

// dest += src, component by component.
GVDA_FUNC(func_8037888C) {
    const uint32_t dest = spill_a0(rdram, ctx);
    const uint32_t src = gpr(ctx, reg::a1);
    for (int i = 0; i < 3; ++i) {
        swc1(rdram, dest + 4 * i, fv(rdram, src, i) + fv(rdram, dest, i));
    }
}

// Sets a halfword vector from the low halves of a1-a3, leaving them sign-extended.
GVDA_FUNC(func_8037897C) {
    const uint32_t dest = spill_a0(rdram, ctx);
    const int regs[3] = {reg::a1, reg::a2, reg::a3};
    for (int i = 0; i < 3; ++i) {
        const int16_t value = static_cast<int16_t>(gpr(ctx, regs[i]));
        set_gpr(ctx, regs[i], static_cast<uint32_t>(static_cast<int32_t>(value)));
        sh(rdram, dest + 2 * i, static_cast<uint16_t>(value));
    }
}

// dest += src on halfword vectors, wrapping at 16 bits.
GVDA_FUNC(func_803789C8) {
    const uint32_t dest = spill_a0(rdram, ctx);
    const uint32_t src = gpr(ctx, reg::a1);
    for (int i = 0; i < 3; ++i) {
        sh(rdram, dest + 2 * i, static_cast<uint16_t>(lh(rdram, dest + 2 * i) + lh(rdram, src + 2 * i)));
    }
}

// dest -= src on halfword vectors, wrapping at 16 bits.
GVDA_FUNC(func_80378A78) {
    const uint32_t dest = spill_a0(rdram, ctx);
    const uint32_t src = gpr(ctx, reg::a1);
    for (int i = 0; i < 3; ++i) {
        sh(rdram, dest + 2 * i, static_cast<uint16_t>(lh(rdram, dest + 2 * i) - lh(rdram, src + 2 * i)));
    }
}

// Converts a halfword vector to a float vector.
GVDA_FUNC(func_80378AD0) {
    const uint32_t dest = spill_a0(rdram, ctx);
    const uint32_t src = gpr(ctx, reg::a1);
    for (int i = 0; i < 3; ++i) {
        swc1(rdram, dest + 4 * i, static_cast<float>(lh(rdram, src + 2 * i)));
    }
}

// Normal of the triangle P, Q, R: (Q - P) x (R - Q), not normalised; each component reads
// its inputs afresh.
GVDA_FUNC(func_80378C50) {
    const uint32_t dest = spill_a0(rdram, ctx);
    const uint32_t p = gpr(ctx, reg::a1);
    const uint32_t q = gpr(ctx, reg::a2);
    const uint32_t r = gpr(ctx, reg::a3);
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const int k = (i + 2) % 3;
        const float first = (fv(rdram, q, j) - fv(rdram, p, j)) * (fv(rdram, r, k) - fv(rdram, q, k));
        const float second = (fv(rdram, q, k) - fv(rdram, p, k)) * (fv(rdram, r, j) - fv(rdram, q, j));
        swc1(rdram, dest + 4 * i, first - second);
    }
}

// Cross product a x b; each component is stored before the next one reads its inputs.
GVDA_FUNC(func_80378D38) {
    const uint32_t dest = spill_a0(rdram, ctx);
    const uint32_t a = gpr(ctx, reg::a1);
    const uint32_t b = gpr(ctx, reg::a2);
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const int k = (i + 2) % 3;
        swc1(rdram, dest + 4 * i, fv(rdram, b, k) * fv(rdram, a, j) - fv(rdram, b, j) * fv(rdram, a, k));
    }
}

// Scales a float vector in place to unit length (a zero vector becomes NaNs).
GVDA_FUNC(func_80378DC0) {
    StackFrame frame(ctx, 0x20);
    const uint32_t home = frame.slot(0x20);
    sw(rdram, home, gpr(ctx, reg::a0));
    uint32_t v = lw(rdram, home);
    const float x = fv(rdram, v, 0);
    const float y = fv(rdram, v, 1);
    const float z = fv(rdram, v, 2);
    set_f32(ctx, 12, (y * y + x * x) + z * z);
    GVDA_CALL(func_80323A50);
    swc1(rdram, frame.slot(0x1C), 1.0f / get_f32(ctx, 0));
    v = lw(rdram, home);
    for (int i = 0; i < 3; ++i) {
        swc1(rdram, v + 4 * i, lwc1(rdram, frame.slot(0x1C)) * fv(rdram, v, i));
    }
    set_gpr(ctx, reg::v0, home);
}
