// Current-object clamps, approaches, turns and random values.
#include "gvda/game.h"
#include "gvda/records.h"
#include "18_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main7;

namespace {

constexpr uint32_t squash_decrement = global::data_803389b0; // f32 of the game image
constexpr uint32_t squash_repeat_level = global::data_803389b4;

int32_t s16_arg(const velkor_context* ctx, int r) { return static_cast<int16_t>(gpr(ctx, r)); }

// Turns the angle word at `field` of the current object toward a0 by at most a1; v0 = 1 when reached.
void turn_field(uint8_t* rdram, velkor_context* ctx, uint32_t field) {
    const int32_t target = s16_arg(ctx, reg::a0);
    const int32_t step = s16_arg(ctx, reg::a1);
    const uint32_t turned = CALL_ARGS(func_8029E530, lw(rdram, cur(rdram) + field), static_cast<uint32_t>(target),
                                      static_cast<uint32_t>(step));
    sw(rdram, cur(rdram) + field, turned);
    set_gpr(ctx, reg::v0, lh(rdram, cur(rdram) + field + 2) == target ? 1 : 0);
}

// func_802FA544 on the float at `field` of the current object, f12 and f14 as target and step.
void approach_field(uint8_t* rdram, velkor_context* ctx, uint32_t field) {
    const uint32_t target = get_fpr_bits(ctx, 12);
    const uint32_t step = get_fpr_bits(ctx, 14);
    set_args(ctx, {cur(rdram) + field, target, step});
    GVDA_CALL(func_802FA544);
}

} // namespace

// Clamps the s16 at a0 into [a1, a2]; v0 = 1 when it was at or past a bound (and is now the bound).
GVDA_FUNC(func_802FA25C) {
    const uint32_t at = gpr(ctx, reg::a0);
    const int32_t low = s16_arg(ctx, reg::a1);
    const int32_t high = s16_arg(ctx, reg::a2);
    const int32_t value = lh(rdram, at);
    if (value <= low) {
        sh(rdram, at, static_cast<uint16_t>(low));
        set_gpr(ctx, reg::v0, 1);
    } else if (value >= high) {
        sh(rdram, at, static_cast<uint16_t>(high));
        set_gpr(ctx, reg::v0, 1);
    } else {
        set_gpr(ctx, reg::v0, 0);
    }
}

// Clamps the f32 at a0 into [a1, a2] (float bits); v0 = 1 when it was at or past a bound.
GVDA_FUNC(func_802FA2BC) {
    const uint32_t at = gpr(ctx, reg::a0);
    const float low = bits_to_f32(gpr(ctx, reg::a1));
    const float high = bits_to_f32(gpr(ctx, reg::a2));
    const float value = lwc1(rdram, at);
    if (value <= low) {
        swc1(rdram, at, low);
        set_gpr(ctx, reg::v0, 1);
    } else if (value >= high) {
        swc1(rdram, at, high);
        set_gpr(ctx, reg::v0, 1);
    } else {
        set_gpr(ctx, reg::v0, 0);
    }
}

// Moves the f32 at a0 toward a1 by the step a2 (float bits, spilled to sp+4 and sp+8); v0 = 1 on arrival.
GVDA_FUNC(func_802FA544) {
    const uint32_t at = gpr(ctx, reg::a0);
    const uint32_t sp = gpr(ctx, reg::sp);
    sw(rdram, sp + 4, gpr(ctx, reg::a1));
    sw(rdram, sp + 8, gpr(ctx, reg::a2));
    const float target = lwc1(rdram, sp + 4);
    float value = lwc1(rdram, at);
    if (value > target) {
        swc1(rdram, sp + 8, -lwc1(rdram, sp + 8));
    }
    const float step = lwc1(rdram, sp + 8);
    value = value + step;
    swc1(rdram, at, value);
    if ((value - target) * step >= 0.0f) {
        swc1(rdram, at, target);
        set_gpr(ctx, reg::v0, 1);
    } else {
        set_gpr(ctx, reg::v0, 0);
    }
}

// Moves the forward speed toward f12 by f14; v0 = 1 on arrival.
GVDA_FUNC(func_802FA5D0) { approach_field(rdram, ctx, object::forward_speed::offset); }

// Moves the vertical velocity toward f12 by f14; v0 = 1 on arrival.
GVDA_FUNC(func_802FA618) { approach_field(rdram, ctx, object::vel_y::offset); }

// Turns the pitch toward a0 by at most a1; v0 = 1 when reached.
GVDA_FUNC(func_802FA660) { turn_field(rdram, ctx, object::angle_x::offset); }

// Turns the first angle of the second triple toward a0 by at most a1; v0 = 1 when reached.
GVDA_FUNC(func_802FA6D4) { turn_field(rdram, ctx, object::rotation_x::offset); }

// Turns the second angle of the second triple toward a0 by at most a1; v0 = 1 when reached.
GVDA_FUNC(func_802FA748) { turn_field(rdram, ctx, object::rotation_y::offset); }

// Turns the third angle of the second triple toward a0 by at most a1; v0 = 1 when reached.
GVDA_FUNC(func_802FA7BC) { turn_field(rdram, ctx, object::rotation_z::offset); }

// Smoothed turn: the rate at a0 follows gain a3 times the remaining turn; the angle at a1 turns by it.
GVDA_FUNC(func_802FA830) {
    const uint32_t rate_at = gpr(ctx, reg::a0);
    const uint32_t angle_at = gpr(ctx, reg::a1);
    const int32_t target = s16_arg(ctx, reg::a2);
    const float gain = bits_to_f32(gpr(ctx, reg::a3));
    const int32_t rate_step = static_cast<int16_t>(stack_arg(rdram, ctx, 0));
    const int32_t minimum = static_cast<int16_t>(stack_arg(rdram, ctx, 1));
    const int32_t maximum = static_cast<int16_t>(stack_arg(rdram, ctx, 2));
    StackFrame frame(ctx, 32);
    const uint32_t size_at = frame.slot(0x1E);

    const int32_t start = lh(rdram, angle_at + 2);
    const int32_t wanted = trunc_w(gain * static_cast<float>(target - start));
    const uint32_t rate = CALL_ARGS(func_8029E530, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, rate_at))),
                                    static_cast<uint32_t>(wanted), static_cast<uint32_t>(rate_step));
    sh(rdram, rate_at, static_cast<uint16_t>(rate));
    const uint32_t size = CALL_ARGS(func_802A3674, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, rate_at))));
    sh(rdram, size_at, static_cast<uint16_t>(size));
    CALL_ARGS(func_802FA25C, size_at, static_cast<uint32_t>(minimum), static_cast<uint32_t>(maximum));
    const uint32_t angle = CALL_ARGS(func_8029E530, lw(rdram, angle_at), static_cast<uint32_t>(target),
                                     static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, size_at))));
    sw(rdram, angle_at, angle);
    set_gpr(ctx, reg::v0, lh(rdram, angle_at + 2) == target ? 1 : 0);
}

// Banks the third angle toward the heading's difference from a0, clamped to [-a1, a1]; v0 = 1 when reached.
GVDA_FUNC(func_802FA900) {
    const int32_t reference = s16_arg(ctx, reg::a0);
    const int32_t limit = s16_arg(ctx, reg::a1);
    const uint32_t step = static_cast<uint32_t>(s16_arg(ctx, reg::a2));
    StackFrame frame(ctx, 32);
    const uint32_t d_at = frame.slot(0x1E);
    sh(rdram, d_at, static_cast<uint16_t>(object::heading::load(rdram, cur(rdram)) - reference));
    CALL_ARGS(func_802FA25C, d_at, static_cast<uint32_t>(-limit), static_cast<uint32_t>(limit));
    CALL_ARGS(func_802FA7BC, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, d_at))), step);
}

// v0 = (s16)(a0 + trunc(a1 * random float)).
GVDA_FUNC(func_802FA964) {
    const int32_t base = s16_arg(ctx, reg::a0);
    const int32_t range = s16_arg(ctx, reg::a1);
    GVDA_CALL(func_80383CB4);
    const float r = get_f32(ctx, 0);
    set_gpr(ctx, reg::v0, s16_word(base + trunc_w(static_cast<float>(range) * r)));
}

// v0 = (s16)(a0 + a1 * (random u16 mod a2)); a2 = 0 is the game's division break.
GVDA_FUNC(func_802FA9D8) {
    const int32_t base = s16_arg(ctx, reg::a0);
    const int32_t k = s16_arg(ctx, reg::a1);
    const int32_t n = s16_arg(ctx, reg::a2);
    const auto r = static_cast<int32_t>(CALL_V0(func_80383BB0));
    division_guard(r, n, 0x802FAA10, 0x802FAA28);
    const int32_t remainder = static_cast<int32_t>(div32(r, n).hi);
    set_gpr(ctx, reg::v0, s16_word(base + k * remainder));
}

// v0 = (s16)(heading + a0 * random sign).
GVDA_FUNC(func_802FAA64) {
    const int32_t step = s16_arg(ctx, reg::a0);
    const int32_t sign = static_cast<int32_t>(CALL_V0(func_80383D1C));
    set_gpr(ctx, reg::v0, s16_word(object::heading::load(rdram, cur(rdram)) + sign * step));
}

// Squash phases on the first scale factor; a0 = address of the rate, a1 threshold, a2 final scale.
GVDA_FUNC(func_802FAAC8) {
    const uint32_t rate_at = gpr(ctx, reg::a0);
    const float threshold = bits_to_f32(gpr(ctx, reg::a1));
    const uint32_t final_scale = gpr(ctx, reg::a2);
    StackFrame frame(ctx, 24);
    const int32_t c = object::state_timer::load(rdram, cur(rdram));
    if (c <= 1) {
        const uint32_t o = cur(rdram);
        object::scale_x::store(rdram, o, object::scale_x::load(rdram, o) + lwc1(rdram, rate_at));
        const float q = lwc1(rdram, rate_at) - lwc1(rdram, squash_decrement);
        swc1(rdram, rate_at, q);
        if (lwc1(rdram, squash_repeat_level) < q) {
            object::state_timer::store(rdram, cur(rdram), 0);
        }
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    if (c <= 10) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    if (CALL_ARGS(func_802FA544, object::scale_x::at(cur(rdram)), final_scale, f32_to_bits(0.05f)) == 1) {
        set_gpr(ctx, reg::v0, static_cast<uint32_t>(-1));
        return;
    }
    if (lwc1(rdram, rate_at) != 0.0f && threshold > object::scale_x::load(rdram, cur(rdram))) {
        swc1(rdram, rate_at, 0.0f);
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    set_gpr(ctx, reg::v0, 0);
}

// Spring approach of the s32 at a0 with the velocity at a1 toward a2; a3 settle speed, stack: A, D.
GVDA_FUNC(func_802FAC18) {
    const uint32_t x_at = gpr(ctx, reg::a0);
    const uint32_t u_at = gpr(ctx, reg::a1);
    const int32_t target = gpr_s(ctx, reg::a2);
    const float settle = bits_to_f32(gpr(ctx, reg::a3));
    const uint32_t acceleration_at = gpr(ctx, reg::sp) + 16;
    const float damping = bits_to_f32(stack_arg(rdram, ctx, 1));

    const int32_t x0 = lw_s(rdram, x_at);
    const int32_t x = x0 + trunc_w(lwc1(rdram, u_at));
    sw(rdram, x_at, static_cast<uint32_t>(x));
    if (x != target) {
        const float u = lwc1(rdram, u_at);
        const auto crossed = static_cast<int32_t>(mult32(x - target, x0 - target).lo);
        if (crossed >= 0 || u <= -settle || u >= settle) {
            float a = lwc1(rdram, acceleration_at);
            if (x >= target) {
                a = -a;
            }
            if (a * u < 0.0f) {
                a = a * damping;
            }
            swc1(rdram, acceleration_at, a);
            swc1(rdram, u_at, u + a);
            set_gpr(ctx, reg::v0, 0);
            return;
        }
    }
    sw(rdram, x_at, static_cast<uint32_t>(target));
    swc1(rdram, u_at, 0.0f);
    set_gpr(ctx, reg::v0, 1);
}

// Counts the countdown at a0 down, or redraws it from func_802FA964(a1, a2); flag +0xF0 = a3 >= it.
GVDA_FUNC(func_802FAD34) {
    const uint32_t at = gpr(ctx, reg::a0);
    const uint32_t base = static_cast<uint32_t>(s16_arg(ctx, reg::a1));
    const uint32_t range = static_cast<uint32_t>(s16_arg(ctx, reg::a2));
    const int32_t limit = s16_arg(ctx, reg::a3);
    const int32_t count = lw_s(rdram, at);
    if (count != 0) {
        sw(rdram, at, static_cast<uint32_t>(count - 1));
    } else {
        sw(rdram, at, CALL_ARGS(func_802FA964, base, range));
    }
    sw(rdram, cur(rdram) + 0xF0, limit >= lw_s(rdram, at) ? 1 : 0);
}
