// Path interpolation, approach functions and vector math.
#include "13_131.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;
using namespace gvda::main2::follow;

namespace {

// A path of 8-byte control points: s8 end marker (-1), u8 speed divisor, s16 x, y, z.
int8_t marker(uint8_t* rdram, uint32_t path, int32_t i) { return lb(rdram, path + 8 * static_cast<uint32_t>(i)); }
float weight(uint8_t* rdram, uint32_t path, int32_t i) {
    const uint8_t divisor = lbu(rdram, path + 8 * static_cast<uint32_t>(i) + 1);
    return divisor != 0 ? 1.0f / static_cast<float>(divisor) : 0.0f;
}

constexpr uint32_t shake_phase_step = g::data_8033c6f2; // s16
constexpr uint32_t shake_decay = g::second_parameter;   // s16

} // namespace

// Steps the point a0 along path a1 (segment index at a2, progress at a3); v0 1 when the
// path's end was met.
GVDA_FUNC(func_802882E4) {
    const uint32_t out = gpr(ctx, reg::a0);
    const uint32_t path = gpr(ctx, reg::a1);
    const uint32_t index_at = gpr(ctx, reg::a2);
    const uint32_t progress_at = gpr(ctx, reg::a3);
    uint32_t ended = 0;
    float t = lwc1(rdram, progress_at);
    int32_t s = lh(rdram, index_at);
    if (s < 0) {
        s = 0;
        t = 0.0f;
    }
    if (marker(rdram, path, s) == -1 || marker(rdram, path, s + 1) == -1 || marker(rdram, path, s + 2) == -1) {
        result(ctx, 1);
        return;
    }
    StackFrame frame(ctx, 0x60);
    const uint32_t q = frame.slot(0x28); // four 3-float points
    for (uint32_t i = 0; i <= 3; ++i) {
        const uint32_t point = path + 8 * (static_cast<uint32_t>(s) + i);
        for (uint32_t c = 0; c < 3; ++c) {
            swc1(rdram, q + 12 * i + 4 * c, static_cast<float>(lh(rdram, point + 2 + 2 * c)));
        }
    }
    sw(rdram, frame.outgoing_arg(0), q + 24);
    sw(rdram, frame.outgoing_arg(1), q + 36);
    set_f32(ctx, 12, t);
    set_gpr(ctx, reg::a1, out);
    set_gpr(ctx, reg::a2, q);
    set_gpr(ctx, reg::a3, q + 12);
    GVDA_CALL(func_80287EA0);
    const int32_t n = lh(rdram, index_at);
    const float w1 = weight(rdram, path, n + 1);
    const float w2 = weight(rdram, path, n + 2);
    const float step = lwc1(rdram, progress_at) * (w2 - w1) + w1;
    swc1(rdram, progress_at, step + lwc1(rdram, progress_at));
    if (lwc1(rdram, progress_at) >= 1.0f) {
        sh(rdram, index_at, static_cast<uint16_t>(lh(rdram, index_at) + 1));
        if (marker(rdram, path, lh(rdram, index_at) + 3) == -1) {
            sh(rdram, index_at, 0);
            ended = 1;
        }
        swc1(rdram, progress_at, lwc1(rdram, progress_at) - 1.0f);
    }
    result(ctx, ended);
}

// Combines two direction pairs of state bits (1/2 and 4/8): set bits a1 win over their
// partner, bits not kept by a2 are cleared.
GVDA_FUNC(func_80288CE4) {
    uint32_t r = gpr(ctx, reg::a0) & 0xFFFF;
    const uint32_t s = gpr(ctx, reg::a1) & 0xF;
    const uint32_t k = gpr(ctx, reg::a2) & 0xF;
    if (s & 2) {
        r = (r | 2) & ~1u;
    }
    if ((k & 2) == 0) {
        r &= ~2u;
    }
    if (s & 1) {
        r = (r | 1) & ~2u;
    }
    if ((k & 1) == 0) {
        r &= ~1u;
    }
    if (s & 8) {
        r = (r | 8) & ~4u;
    }
    if ((k & 8) == 0) {
        r &= ~8u;
    }
    if (s & 4) {
        r = (r | 4) & ~8u;
    }
    if ((k & 4) == 0) {
        r &= ~4u;
    }
    result(ctx, r);
}

// Moves the f32 at a0 the share a2 (at most 1.0) of the way toward a1; v0 1 while it
// differs from the target.
GVDA_FUNC(func_802893F4) {
    const uint32_t at = gpr(ctx, reg::a0);
    const uint32_t sp = gpr(ctx, reg::sp);
    sw(rdram, sp + 0x4, gpr(ctx, reg::a1));
    sw(rdram, sp + 0x8, gpr(ctx, reg::a2));
    const float target = bits_to_f32(gpr(ctx, reg::a1));
    float factor = bits_to_f32(gpr(ctx, reg::a2));
    if (factor > 1.0f) {
        factor = 1.0f;
    }
    const float value = lwc1(rdram, at);
    swc1(rdram, at, value + factor * (target - value));
    result(ctx, lwc1(rdram, at) != target ? 1 : 0);
}

// Linear interpolation: f0 = a2 * (f14 - f12) + f12.
GVDA_FUNC(func_80289488) {
    sw(rdram, gpr(ctx, reg::sp) + 0x8, gpr(ctx, reg::a2));
    const float r = bits_to_f32(gpr(ctx, reg::a2)) * (get_f32(ctx, 14) - get_f32(ctx, 12)) + get_f32(ctx, 12);
    set_f32(ctx, 0, r);
    set_f32(ctx, 12, r);
}

// f12 moved toward f14 by at most |a2|.
GVDA_FUNC(func_80289B0C) {
    const uint32_t slot = gpr(ctx, reg::sp) + 0x8;
    sw(rdram, slot, gpr(ctx, reg::a2));
    if (lwc1(rdram, slot) < 0.0f) {
        swc1(rdram, slot, -lwc1(rdram, slot));
    }
    const float w = lwc1(rdram, slot);
    const float value = get_f32(ctx, 12);
    const float target = get_f32(ctx, 14);
    float d = target - value;
    float r;
    if (d > 0.0f) {
        d -= w;
        r = d > 0.0f ? target - d : target;
    } else {
        d += w;
        r = d < 0.0f ? target - d : target;
    }
    set_f32(ctx, 0, r);
    set_f32(ctx, 12, r);
}

// Clamps the point a0 into the box x in [a3, a2], z in [sp+0x14, sp+0x10]; v0 the yaw
// from a1 to it.
GVDA_FUNC(func_80289F88) {
    const uint32_t p = gpr(ctx, reg::a0);
    const uint32_t from = gpr(ctx, reg::a1);
    const float x_upper = bits_to_f32(gpr(ctx, reg::a2));
    const float x_lower = bits_to_f32(gpr(ctx, reg::a3));
    const float z_upper = bits_to_f32(stack_arg(rdram, ctx, 0));
    const float z_lower = bits_to_f32(stack_arg(rdram, ctx, 1));
    [[maybe_unused]] const int16_t kept = angle::load(rdram, record(rdram));
    if (x_upper <= lwc1(rdram, p)) {
        swc1(rdram, p, x_upper);
    }
    if (x_lower >= lwc1(rdram, p)) {
        swc1(rdram, p, x_lower);
    }
    if (z_upper <= lwc1(rdram, p + 8)) {
        swc1(rdram, p + 8, z_upper);
    }
    if (z_lower >= lwc1(rdram, p + 8)) {
        swc1(rdram, p + 8, z_lower);
    }
    result(ctx, static_cast<uint32_t>(static_cast<int16_t>(call(rdram, ctx, GVDA_SLOT(func_8028AAD8), {from, p}))));
}

// The pitch from point a0 to point a1.
GVDA_FUNC(func_8028AA28) {
    const uint32_t a = gpr(ctx, reg::a0), b = gpr(ctx, reg::a1);
    const float dx = lwc1(rdram, b) - lwc1(rdram, a);
    const float dy = lwc1(rdram, b + 4) - lwc1(rdram, a + 4);
    const float dz = lwc1(rdram, b + 8) - lwc1(rdram, a + 8);
    set_f32(ctx, 12, dz * dz + dx * dx);
    GVDA_CALL(func_80323A50);
    const float h = get_f32(ctx, 0);
    call_f(rdram, ctx, GVDA_SLOT(func_8037A9A8), h, dy);
    result(ctx, static_cast<uint32_t>(static_cast<int16_t>(gpr(ctx, reg::v0))));
}

// The distance between points a0 and a1.
GVDA_FUNC(func_8028AC28) {
    const uint32_t a = gpr(ctx, reg::a0), b = gpr(ctx, reg::a1);
    const float dx = lwc1(rdram, b) - lwc1(rdram, a);
    const float dy = lwc1(rdram, b + 4) - lwc1(rdram, a + 4);
    const float dz = lwc1(rdram, b + 8) - lwc1(rdram, a + 8);
    set_f32(ctx, 12, dz * dz + (dy * dy + dx * dx));
    GVDA_CALL(func_80323A50);
}

// a0 = a1 turned about the x axis by the angle a2.
GVDA_FUNC(func_8028AE1C) {
    const uint32_t out = gpr(ctx, reg::a0);
    const uint32_t in = gpr(ctx, reg::a1);
    const uint16_t theta = static_cast<uint16_t>(gpr(ctx, reg::a2));
    StackFrame frame(ctx, 0x28);
    const uint32_t l = frame.slot(0x18);
    copy3(rdram, ctx, l, in);
    const float s = sine(rdram, theta), c = cosine(rdram, theta);
    const float lx = lwc1(rdram, l), ly = lwc1(rdram, l + 4), lz = lwc1(rdram, l + 8);
    swc1(rdram, out + 8, -(c * lz - ly * s));
    swc1(rdram, out + 4, s * lz + ly * c);
    swc1(rdram, out, lx);
}

// Keeps the strongest shake request: magnitude a0, decay a1, phase step a2.
GVDA_FUNC(func_8028AEF0) {
    const int16_t magnitude = static_cast<int16_t>(gpr(ctx, reg::a0));
    if (magnitude > lh(rdram, g::strength)) {
        set_s16(rdram, g::strength, magnitude);
        set_s16(rdram, shake_decay, gpr_s(ctx, reg::a1));
        sh(rdram, shake_phase_step, static_cast<uint16_t>(gpr(ctx, reg::a2)));
    }
}
