// Vector helpers, on/off requests, value and angle approach, random spread and the cubic spline.
#include "gvda/game.h"
#include "gvda/records.h"

#include <cstdlib>

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t requests = 0x8033C684;               // s16
constexpr uint32_t events = 0x8033C68C;                 // s16
constexpr uint32_t step_flags = global::camera_flags_a; // s16
constexpr uint32_t mode_flags = global::camera_flags_b; // s16

bool has(uint8_t* rdram, uint32_t at, uint16_t bits) { return (lhu(rdram, at) & bits) != 0; }
void set_bits(uint8_t* rdram, uint32_t at, uint16_t bits) { sh(rdram, at, static_cast<uint16_t>(lhu(rdram, at) | bits)); }
void clear_bits(uint8_t* rdram, uint32_t at, uint16_t bits) { sh(rdram, at, static_cast<uint16_t>(lhu(rdram, at) & ~bits)); }
uint32_t s16_word(int32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }

// One step of an s16 toward the target by |step|.
int16_t step_toward(int16_t current, int16_t target, int16_t step) {
    int32_t d = static_cast<int16_t>(target - current);
    const int32_t s = std::abs(static_cast<int32_t>(step));
    if (d <= 0) {
        d += s;
        return d > 0 ? target : static_cast<int16_t>(target - d);
    }
    d -= s;
    return d < 0 ? target : static_cast<int16_t>(target - d);
}

uint32_t request_query(uint8_t* rdram, velkor_context* ctx, velkor_func_t* const& slot, uint32_t request) {
    set_gpr(ctx, reg::a0, request);
    slot(rdram, ctx);
    return gpr(ctx, reg::v0);
}
#define REQUEST(name, request) request_query(rdram, ctx, ::gvda::callee_slots[::gvda::fn::name], request)

} // namespace

// a0 -= a1 for the two f32 triples.
GVDA_FUNC(func_80287DE8) {
    const uint32_t a = gpr(ctx, reg::a0), b = gpr(ctx, reg::a1);
    for (uint32_t k = 0; k < 12; k += 4) {
        swc1(rdram, a + k, lwc1(rdram, a + k) - lwc1(rdram, b + k));
    }
}

// Copies the triple a1 to a0 + 0xA0.
GVDA_FUNC(func_80287E50) {
    const uint32_t r = gpr(ctx, reg::a0), v = gpr(ctx, reg::a1);
    for (uint32_t k = 0; k < 12; k += 4) {
        sw(rdram, r + 0xA0 + k, lw(rdram, v + k));
    }
}

// f12 = t, a1 = out, a2, a3, sp+0x10, sp+0x14 = p0 .. p3: the spline point and its direction angles.
GVDA_FUNC(func_80287EA0) {
    float t = bits_to_f32(get_fpr_bits(ctx, 12));
    const uint32_t out = gpr(ctx, reg::a1);
    const uint32_t sp = gpr(ctx, reg::sp);
    const uint32_t p[4] = {gpr(ctx, reg::a2), gpr(ctx, reg::a3), lw(rdram, sp + 0x10), lw(rdram, sp + 0x14)};
    if (t > 1.0f) {
        t = 1.0f;
    }
    const float k1 = lwc1(rdram, 0x803372F4), k2 = lwc1(rdram, 0x803372F8), k3 = lwc1(rdram, 0x803372FC),
                k4 = lwc1(rdram, 0x80337300);
    const float u = 1.0f - t;
    const float t2 = t * t, t3 = t * t * t;
    const float w[4] = {u * u * u / 6.0f, t3 / 2.0f - t2 + k1, -t3 / 2.0f + t2 / 2.0f + t / 2.0f + k2, t3 / 6.0f};
    const float v[4] = {-t2 / 2.0f + t - k3, 1.5f * t2 - 2.0f * t - 0.5f, -1.5f * t2 + t + 1.0f, t2 / 2.0f - k4};
    float d[3];
    for (uint32_t i = 0; i < 3; ++i) {
        const float c0 = lwc1(rdram, p[0] + 4 * i), c1 = lwc1(rdram, p[1] + 4 * i), c2 = lwc1(rdram, p[2] + 4 * i),
                    c3 = lwc1(rdram, p[3] + 4 * i);
        swc1(rdram, out + 4 * i, w[0] * c0 + w[1] * c1 + w[2] * c2 + w[3] * c3);
        d[i] = v[0] * c0 + v[1] * c1 + v[2] * c2 + v[3] * c3;
    }
    set_fpr_bits(ctx, 12, f32_to_bits(d[0] * d[0] + d[2] * d[2]));
    GVDA_CALL(func_80323A50);
    set_fpr_bits(ctx, 12, get_fpr_bits(ctx, 0));
    set_fpr_bits(ctx, 14, f32_to_bits(d[1]));
    GVDA_CALL(func_8037A9A8);
    sh(rdram, 0x8033C622, static_cast<uint16_t>(gpr(ctx, reg::v0)));
    set_fpr_bits(ctx, 12, f32_to_bits(d[2]));
    set_fpr_bits(ctx, 14, f32_to_bits(d[0]));
    GVDA_CALL(func_8037A9A8);
    sh(rdram, 0x8033C624, static_cast<uint16_t>(gpr(ctx, reg::v0)));
}

// a0 = 1 on, 2 off, other = query, for the second request; v0 = 1 when it is on, else 2.
GVDA_FUNC(func_80288624) {
    const uint32_t request = gpr(ctx, reg::a0);
    if (request == 1) {
        set_bits(rdram, requests, 0x0004);
        set_bits(rdram, events, 0x0008);
    } else if (request == 2 && has(rdram, requests, 0x0004)) {
        REQUEST(func_80288718, 2);
        clear_bits(rdram, requests, 0x0004);
        set_bits(rdram, events, 0x0010);
    }
    set_gpr(ctx, reg::v0, has(rdram, requests, 0x0004) ? 1 : 2);
}

// a0 = 1 on, 2 off, other = query, for the first request; v0 = 1 when it is on, else 2.
GVDA_FUNC(func_80288718) {
    const uint32_t request = gpr(ctx, reg::a0);
    if (request == 1 && !has(rdram, requests, 0x0001)) {
        set_bits(rdram, requests, 0x0001);
        if (has(rdram, step_flags, 0x0002)) {
            set_bits(rdram, requests, 0x0002);
            clear_bits(rdram, step_flags, 0x0002);
        }
        set_bits(rdram, events, 0x0002);
    } else if (request == 2 && has(rdram, requests, 0x0001)) {
        clear_bits(rdram, requests, 0x0001);
        if (has(rdram, requests, 0x0002)) {
            set_bits(rdram, step_flags, 0x0002);
        } else {
            clear_bits(rdram, step_flags, 0x0002);
        }
        clear_bits(rdram, requests, 0x0002);
        set_bits(rdram, events, 0x0004);
    }
    set_gpr(ctx, reg::v0, has(rdram, requests, 0x0001) ? 1 : 2);
}

// a0 = M: the set of request and step bits handed to func_802E3B1C; v0 = that set.
GVDA_FUNC(func_80288E68) {
    const uint32_t m = gpr(ctx, reg::a0);
    int32_t r = 0;
    bool third = true;
    if (lbu(rdram, m + 0x30) == 0) {
        const uint32_t shown = lw(rdram, 0x8032D5E4);
        if ((lhu(rdram, shown + 0x10) & 0x0010) == 0 || REQUEST(func_80288624, 0) != 2) {
            r |= REQUEST(func_80288718, 0) == 1 ? 1 : 2;
            third = false;
        }
    }
    if (third) {
        r |= 4;
    }
    if (has(rdram, step_flags, 0x0002)) {
        r |= 8;
    }
    if (has(rdram, step_flags, 0x2000)) {
        r |= 0x10;
    }
    set_gpr(ctx, reg::a0, s16_word(r));
    GVDA_CALL(func_802E3B1C);
    set_gpr(ctx, reg::v0, s16_word(r));
}

// v0 = 1 when the triple a0 equals (a1, a2, a3), else 0.
GVDA_FUNC(func_80289198) {
    const uint32_t v = gpr(ctx, reg::a0);
    const bool same = lwc1(rdram, v) == bits_to_f32(gpr(ctx, reg::a1)) &&
                      lwc1(rdram, v + 4) == bits_to_f32(gpr(ctx, reg::a2)) &&
                      lwc1(rdram, v + 8) == bits_to_f32(gpr(ctx, reg::a3));
    set_gpr(ctx, reg::v0, same ? 1 : 0);
}

// a0 = address of f32, a1 = target, a2 = factor: approach or set; v0 = 1 while it differs.
GVDA_FUNC(func_8028935C) {
    const uint32_t at = gpr(ctx, reg::a0);
    const float target = bits_to_f32(gpr(ctx, reg::a1));
    if (has(rdram, mode_flags, 0x0001)) {
        GVDA_CALL(func_802893F4);
    } else {
        swc1(rdram, at, target);
    }
    set_gpr(ctx, reg::v0, lwc1(rdram, at) != target ? 1 : 0);
}

// a0 = current, a1 = target, a2 = divisor: v0 = the s16 moved toward the target by 1 / divisor.
GVDA_FUNC(func_8028956C) {
    const int16_t current = static_cast<int16_t>(gpr(ctx, reg::a0));
    const int16_t target = static_cast<int16_t>(gpr(ctx, reg::a1));
    const int16_t divisor = static_cast<int16_t>(gpr(ctx, reg::a2));
    if (divisor == 0) {
        set_gpr(ctx, reg::v0, s16_word(target));
        return;
    }
    const int32_t d = static_cast<int16_t>(current - target);
    set_gpr(ctx, reg::v0, s16_word(target + d - d / divisor));
}

// a0 = address of s16, a1 = target, a2 = step: one step toward the target; v0 = 1 while it differs.
GVDA_FUNC(func_8028976C) {
    const uint32_t at = gpr(ctx, reg::a0);
    const int16_t target = static_cast<int16_t>(gpr(ctx, reg::a1));
    const int16_t next = step_toward(lh(rdram, at), target, static_cast<int16_t>(gpr(ctx, reg::a2)));
    sh(rdram, at, static_cast<uint16_t>(next));
    set_gpr(ctx, reg::v0, next != target ? 1 : 0);
}

// a0 = current, a1 = target, a2 = step: v0 = the s16 after one step.
GVDA_FUNC(func_8028984C) {
    set_gpr(ctx, reg::v0,
            s16_word(step_toward(static_cast<int16_t>(gpr(ctx, reg::a0)), static_cast<int16_t>(gpr(ctx, reg::a1)),
                                 static_cast<int16_t>(gpr(ctx, reg::a2)))));
}

// a0 = address of s16, a1 = target, a2 = step: approach or set; v0 = 1 while it differs.
GVDA_FUNC(func_8028993C) {
    const uint32_t at = gpr(ctx, reg::a0);
    const int16_t target = static_cast<int16_t>(gpr(ctx, reg::a1));
    if (has(rdram, mode_flags, 0x0001)) {
        GVDA_CALL(func_8028976C);
    } else {
        sh(rdram, at, static_cast<uint16_t>(target));
    }
    set_gpr(ctx, reg::v0, lh(rdram, at) != target ? 1 : 0);
}

// a0 = three s16, a1 .. a3 = ranges: each a random value centred on 0 within its range.
GVDA_FUNC(func_80289C00) {
    const uint32_t out = gpr(ctx, reg::a0);
    const int16_t ranges[3] = {static_cast<int16_t>(gpr(ctx, reg::a1)), static_cast<int16_t>(gpr(ctx, reg::a2)),
                               static_cast<int16_t>(gpr(ctx, reg::a3))};
    for (uint32_t i = 0; i < 3; ++i) {
        GVDA_CALL(func_80383CB4);
        const float r = bits_to_f32(get_fpr_bits(ctx, 0));
        const float range = static_cast<float>(ranges[i]);
        sh(rdram, out + 2 * i, static_cast<uint16_t>(trunc_w(r * range - range * 0.5f)));
    }
}

// a0 = angle a, a1 = angle b: v0 = b when it is at least a quarter turn from a, else b + 0x8000.
GVDA_FUNC(func_8028A080) {
    const int16_t a = static_cast<int16_t>(gpr(ctx, reg::a0));
    const int16_t b = static_cast<int16_t>(gpr(ctx, reg::a1));
    const int16_t apart = static_cast<int16_t>(b - a + 0x4000);
    set_gpr(ctx, reg::v0, s16_word(apart < 0 ? b : b + 0x8000));
}
