// Ground decals and the screen-area projection.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t decal_shift = global::shadow_special_floor_2; // u8 0x803612B0
constexpr uint32_t screen_area_table = global::data_803612c4;    // 16-byte rows

int16_t round_s16(uint8_t* rdram, velkor_context* ctx, float value) {
    set_f32(ctx, 12, value);
    GVDA_CALL(func_802D22C4);
    return static_cast<int16_t>(gpr(ctx, reg::v0));
}

uint32_t word_of(int32_t v) { return static_cast<uint32_t>(v); }

} // namespace

// One white decal vertex: rounded position, texture steps of its grid, alpha from the caller.
GVDA_FUNC(func_802CD9EC) {
    const uint32_t buffer = gpr(ctx, reg::a0);
    const int8_t i = static_cast<int8_t>(gpr(ctx, reg::a1));
    const float x = bits_to_f32(gpr(ctx, reg::a2));
    const float y = bits_to_f32(gpr(ctx, reg::a3));
    const float z = bits_to_f32(stack_arg(rdram, ctx, 0));
    const uint32_t alpha = stack_arg(rdram, ctx, 1) & 0xFF;
    const int8_t grid = static_cast<int8_t>(stack_arg(rdram, ctx, 2));

    int32_t rx = round_s16(rdram, ctx, x);
    int32_t ry = round_s16(rdram, ctx, y);
    int32_t rz = round_s16(rdram, ctx, z);

    StackFrame frame(ctx, 0x40);
    const uint32_t s_at = frame.slot(0x30), t_at = frame.slot(0x32);
    sh(rdram, s_at, 0);
    sh(rdram, t_at, 0);
    if (grid == 0 || grid == 1) {
        set_args(ctx, {word_of(i), s_at, t_at});
        if (grid == 0) {
            GVDA_CALL(func_802CD938);
        } else {
            GVDA_CALL(func_802CD988);
        }
    }
    const int32_t s = lh(rdram, s_at), t = lh(rdram, t_at);
    if (lbu(rdram, decal_shift) != 0) {
        rx += 5;
        ry += 5;
        rz += 5;
    }
    const uint32_t words[] = {word_of(rz), word_of(s * 32), word_of(t * 32), 255, 255, 255, alpha};
    for (uint32_t k = 0; k < 7; ++k) {
        sw(rdram, frame.outgoing_arg(k), words[k]);
    }
    set_args(ctx, {buffer, word_of(i), word_of(rx), word_of(ry)});
    GVDA_CALL(func_802D2210);
}

// Grid steps of vertex i: (i mod m) - 1 and (i div m) - 1 with m = 3 - n; the 2x2 grid has no 0 step.
GVDA_FUNC(func_802CDB74) {
    const int32_t i = static_cast<int8_t>(gpr(ctx, reg::a0));
    const int32_t n = static_cast<int8_t>(gpr(ctx, reg::a1));
    const uint32_t p = gpr(ctx, reg::a2), q = gpr(ctx, reg::a3);
    const int32_t m = 3 - n;
    division_guard(i, m, 0x802CDB74, 0x802CDB74 + 24);
    const HiLo d = div32(i, m);
    sb(rdram, p, static_cast<uint8_t>(static_cast<int32_t>(d.hi) - 1));
    sb(rdram, q, static_cast<uint8_t>(static_cast<int32_t>(d.lo) - 1));
    if (n == 1) {
        if (lb(rdram, p) == 0) {
            sb(rdram, p, 1);
        }
        if (lb(rdram, q) == 0) {
            sb(rdram, q, 1);
        }
    }
}

// The decal's alpha fades from full at the near limit to 0 at the far one; 0 outside them.
GVDA_FUNC(func_802CE3EC) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t a = gpr(ctx, reg::a1) & 0xFF;
    const int32_t v = static_cast<int16_t>(gpr(ctx, reg::a2));
    const int32_t n = static_cast<int16_t>(gpr(ctx, reg::a3));
    const int32_t f = static_cast<int16_t>(stack_arg(rdram, ctx, 0));
    if (n <= v && v <= f) {
        const float fraction = static_cast<float>(v - n) / static_cast<float>(f - n);
        const double alpha = static_cast<double>(a) * (1.0 - static_cast<double>(fraction));
        sb(rdram, r + 0x2C, static_cast<uint8_t>(trunc_w(alpha)));
    } else {
        sb(rdram, r + 0x2C, 0);
    }
}

// The decal under a point, sized by its kind and the height above the floor; v0 its list or 0.
GVDA_FUNC(func_802CF080) {
    const float y = get_f32(ctx, 14);
    const uint32_t z = gpr(ctx, reg::a2);
    const int32_t size = static_cast<int16_t>(gpr(ctx, reg::a3));
    const uint32_t alpha = stack_arg(rdram, ctx, 0) & 0xFF;
    const int8_t kind = static_cast<int8_t>(stack_arg(rdram, ctx, 1));

    StackFrame frame(ctx, 0x38);
    const uint32_t h_at = frame.slot(0x30);
    set_args(ctx, {0, 0, z, h_at}); // x and y are still in f12 and f14
    GVDA_CALL(func_802CEF6C);
    if (gpr(ctx, reg::v0) != 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const float d = y - lwc1(rdram, h_at);
    float c = 0.0f;
    switch (kind) {
    case 10:
        c = static_cast<float>(size / 2);
        break;
    case 11:
        set_f32(ctx, 12, static_cast<float>(size));
        set_f32(ctx, 14, d);
        GVDA_CALL(func_802CD388);
        c = get_f32(ctx, 0) / 2.0f;
        break;
    case 12:
        set_f32(ctx, 12, static_cast<float>(size));
        set_f32(ctx, 14, d);
        GVDA_CALL(func_802CD444);
        c = get_f32(ctx, 0) / 2.0f;
        break;
    default:
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    set_f32(ctx, 12, c);
    set_f32(ctx, 14, c);
    set_args(ctx, {0, 0, f32_to_bits(-d), alpha});
    GVDA_CALL(func_802CEDC0);
}

// The orthographic projection of screen area k (320 by 240 from its top-left corner); v0 it or 0.
GVDA_FUNC(func_802CFC68) {
    const uint32_t row = screen_area_table + 16 * (gpr(ctx, reg::a0) & 0xFF);
    const float left = static_cast<float>(lw_s(rdram, row));
    const float top = static_cast<float>(lw_s(rdram, row + 4));
    const uint32_t m = STRETCH16_CALL(func_80278F2C, 64);
    if (m == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    StackFrame frame(ctx, 0x30);
    swc1(rdram, frame.outgoing_arg(0), top);
    swc1(rdram, frame.outgoing_arg(1), 0.0f);
    swc1(rdram, frame.outgoing_arg(2), 3.0f);
    swc1(rdram, frame.outgoing_arg(3), 1.0f);
    set_args(ctx, {m, f32_to_bits(left), f32_to_bits(left + 320.0f), f32_to_bits(top - 240.0f)});
    GVDA_CALL(func_80324D74);
    set_gpr(ctx, reg::v0, m);
}
