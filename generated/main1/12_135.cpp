// Object behaviour routines, first group.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Per-kind words of the object record.
constexpr uint32_t count_f0 = 0xF0, phase_f4 = 0xF4, phase_angle = 0xF6, growth_f8 = 0xF8;
// func_802BE628 writes one parameter to both 0x10C and 0x110 of a new child, while func_802BEB14
// clears 0x108.
constexpr uint32_t word_108 = 0x108, word_10c = 0x10C, word_110 = 0x110;

// Game data.
constexpr uint32_t growth_step = 0x80337C88; // double
constexpr uint32_t state_table_a = 0x803308D8, state_table_b = 0x80330B44, state_table_c = 0x80330B74;

// The global is read anew each time, so code that asks again after a GVDA_CALL sees a change the
// call made, which an address kept in a local would miss.
uint32_t current(uint8_t* rdram) { return lw(rdram, global::current_object); }
uint32_t reference(uint8_t* rdram) { return lw(rdram, global::reference_object); }

float random_fraction(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_80383CB4);
    return get_f32(ctx, 0);
}

void release_current(uint8_t* rdram, velkor_context* ctx) {
    set_gpr(ctx, reg::a0, current(rdram));
    GVDA_CALL(func_802A0568);
}

void state_routine(uint8_t* rdram, velkor_context* ctx, uint32_t table) {
    set_gpr(ctx, reg::a0, table);
    GVDA_CALL(func_802A3E30);
}

void animate(uint8_t* rdram, velkor_context* ctx, uint32_t index) {
    set_gpr(ctx, reg::a0, index);
    GVDA_CALL(func_8029F4B4);
}

} // namespace

// Bobs on a sine of its phase after sinking 100 on its first frame; ends with its parent's state 2.
GVDA_FUNC(func_802BC660) {
    uint32_t o = current(rdram);
    if (object::state_timer::load(rdram, o) == 0) {
        object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) - 100.0f);
    }
    // The sine is added to the height itself, so the steps accumulate, each at most 3 up or down.
    // phase_angle is the low half of the big-endian word phase_f4; at 1024 a frame it repeats
    // after 65536 / 1024 = 64 frames.
    object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) + sine(rdram, lhu(rdram, o + phase_angle)) * 3.0f);
    sw(rdram, o + phase_f4, lw(rdram, o + phase_f4) + 1024);
    if (object::state::load(rdram, object::parent::load(rdram, o)) == 2) {
        release_current(rdram, ctx);
    }
}

// f0 = f12 kept within f14 +- the float in a2.
GVDA_FUNC(func_802BCFC4) {
    // The third float arrives as raw bits in a2 because the calling convention passes just the
    // first two floats in f12 and f14.
    const float v = get_f32(ctx, 12), t = get_f32(ctx, 14), w = bits_to_f32(gpr(ctx, reg::a2));
    float result = v;
    // With t = 4 and w = 3, v = 10 gives 7, v = -5 gives 1 and v = 5 stays 5. This is a clamp for
    // w of zero or more. A NaN operand fails the comparisons, so v comes back unchanged.
    if (v >= t) {
        if (v - t >= w) {
            result = t + w;
        }
    } else if (v - t <= -w) {
        result = t - w;
    }
    set_f32(ctx, 0, result);
}

// A thrown spark: random heading and speeds, grows each frame, ends on the floor or after 10 frames.
GVDA_FUNC(func_802BD488) {
    if (object::state_timer::load(rdram, current(rdram)) == 0) {
        GVDA_CALL(func_80383BB0);
        object::heading::store(rdram, current(rdram), gpr_s(ctx, reg::v0));
        float r = random_fraction(rdram, ctx);
        object::vel_y::store(rdram, current(rdram), r * 30.0f);
        object::gravity::store(rdram, current(rdram), -4.0f);
        r = random_fraction(rdram, ctx);
        // The conversion drops the fraction, so a product of 5.7 is stored as 5.
        sw(rdram, current(rdram) + count_f0, static_cast<uint32_t>(trunc_w(r * 10.0f)));
        set_gpr(ctx, reg::a0, current(rdram));
        set_gpr(ctx, reg::a1, f32_to_bits(110.0f));
        GVDA_CALL(func_802A308C);
        swc1(rdram, current(rdram) + growth_f8, 4.0f);
    }
    GVDA_CALL(func_802A0604);
    GVDA_CALL(func_802A2644);
    uint32_t o = current(rdram);
    // The timer test first holds at 11. A release does not leave the routine: the growth and the
    // final call below still run in that pass.
    if (object::floor_height::load(rdram, o) > object::pos_y::load(rdram, o) || object::state_timer::load(rdram, o) > 10) {
        release_current(rdram, ctx);
    }
    o = current(rdram);
    // The sum is formed in double and narrowed once; a float step could round differently. Growth
    // is advanced before it is passed on, so the first frame already uses 4 plus the step.
    const float grown = static_cast<float>(ldc1(rdram, growth_step) + static_cast<double>(lwc1(rdram, o + growth_f8)));
    swc1(rdram, o + growth_f8, grown);
    set_f32(ctx, 12, lwc1(rdram, current(rdram) + growth_f8));
    GVDA_CALL(func_8029F430);
}

GVDA_FUNC(func_802BDB3C) {
    set_f32(ctx, 12, -64.0f);
    set_f32(ctx, 14, 0.0f);
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(-2048));
    set_gpr(ctx, reg::a3, 0);
    GVDA_CALL(func_802BD91C);
}

// Rests 3 above its stored height; after 20 frames takes the next state of its sequence.
GVDA_FUNC(func_802BDBE4) {
    object::forward_speed::store(rdram, current(rdram), 0.0f);
    if (object::state_timer::load(rdram, current(rdram)) == 0) {
        GVDA_CALL(func_802BD8D0);
    }
    const uint32_t o = current(rdram);
    // The height is set from home_y and not added to, so the 3 does not build up from frame to
    // frame.
    object::pos_y::store(rdram, o, object::home_y::load(rdram, o) + 3.0f);
    // Equality makes this a single-frame event: the sequence is asked for its next state once, not
    // on each later frame.
    if (object::state_timer::load(rdram, o) == 20) {
        GVDA_CALL(func_802A3A88);
        object::state::store(rdram, current(rdram), gpr_s(ctx, reg::v0));
    }
}

GVDA_FUNC(func_802BDD68) {
    state_routine(rdram, ctx, state_table_a);
    GVDA_CALL(func_803839CC);
}

// Waits out of the overlap pass; the second test (near and ready) wins over the first.
GVDA_FUNC(func_802BE50C) {
    GVDA_CALL(func_802A05B4);
    animate(rdram, ctx, 6);
    GVDA_CALL(func_8029FF04);
    if (gpr(ctx, reg::v0) != 0) {
        object::state::store(rdram, current(rdram), 1);
    }
    // A distance of exactly 400 does not count, and func_802BE49C is not called at all unless the
    // object is nearer than that.
    if (object::reference_distance::load(rdram, current(rdram)) < 400.0f) {
        GVDA_CALL(func_802BE49C);
        if (gpr(ctx, reg::v0) != 0) {
            object::state::store(rdram, current(rdram), 2);
        }
    }
}

// v0 = a child of model a0 and kind a1 at offset (a2, 50, a3), state and parameter from the stack.
GVDA_FUNC(func_802BE628) {
    // The incoming arguments are copied out first because a0 to a2 are overwritten for the call
    // below. The model keeps its low 16 bits with their sign.
    const uint32_t model = static_cast<uint32_t>(static_cast<int16_t>(gpr(ctx, reg::a0)));
    const uint32_t kind = gpr(ctx, reg::a1);
    const float dx = bits_to_f32(gpr(ctx, reg::a2)), dz = bits_to_f32(gpr(ctx, reg::a3));
    // Just the low byte counts, taken as signed: 0xFF becomes state -1.
    const int32_t state = static_cast<int8_t>(stack_arg(rdram, ctx, 0) & 0xFF);
    const uint32_t parameter = stack_arg(rdram, ctx, 1);
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, model);
    set_gpr(ctx, reg::a2, kind);
    GVDA_CALL(func_8029EDCC);
    const uint32_t child = gpr(ctx, reg::v0);
    // The offsets are added to the position the child already has after func_8029EDCC, so they are
    // relative to it.
    object::pos_x::store(rdram, child, object::pos_x::load(rdram, child) + dx);
    object::pos_y::store(rdram, child, object::pos_y::load(rdram, child) + 50.0f);
    object::pos_z::store(rdram, child, object::pos_z::load(rdram, child) + dz);
    object::state::store(rdram, child, state);
    sw(rdram, child + word_10c, parameter);
    sw(rdram, child + word_110, parameter);
    set_gpr(ctx, reg::v0, child);
}

GVDA_FUNC(func_802BEB14) {
    if (object::state_timer::load(rdram, current(rdram)) >= 24) {
        sw(rdram, current(rdram) + word_108, 0);
    }
}

GVDA_FUNC(func_802BEBFC) {
    set_f32(ctx, 12, 0.0f);
    set_f32(ctx, 14, 120.0f);
    set_gpr(ctx, reg::a2, 4);
    set_gpr(ctx, reg::a3, 3);
    GVDA_CALL(func_802BE9DC);
}

// After 5 frames: a sound at frame 6, animation 1, and state 4 after 25 frames unless held.
GVDA_FUNC(func_802BF648) {
    const int32_t timer = object::state_timer::load(rdram, current(rdram));
    if (timer <= 5) {
        return;
    }
    // The sound is tied to one timer value, so later frames do not request it again, while the
    // animation is set on each frame from here on.
    if (timer == 6) {
        set_gpr(ctx, reg::a0, 0x501F4081);
        GVDA_CALL(func_802CA1E0);
    }
    animate(rdram, ctx, 1);
    // First true at 26. While func_802A0154 returns non-zero the state stays, and the question is
    // put again on the next frame.
    if (object::state_timer::load(rdram, current(rdram)) > 25) {
        GVDA_CALL(func_802A0154);
        if (gpr(ctx, reg::v0) == 0) {
            object::state::store(rdram, current(rdram), 4);
        }
    }
}

// A request word switches to state 5; then the state routine and the ground step.
GVDA_FUNC(func_802BFA14) {
    const uint32_t o = current(rdram);
    // The request is cleared as it is taken, so it forces state 5 once; the new state is in place
    // before the state routine runs.
    if (object::variable_0::load(rdram, o) != 0) {
        object::state::store(rdram, o, 5);
        object::variable_0::store(rdram, o, 0);
    }
    GVDA_CALL(func_802A2320);
    state_routine(rdram, ctx, state_table_b);
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(-78));
    GVDA_CALL(func_802A2348);
    set_gpr(ctx, reg::a0, 0);
    GVDA_CALL(func_802BED7C);
}

GVDA_FUNC(func_802C0B50) {
    const uint32_t o = current(rdram);
    // Signed difference: the reference object must be more than 2000 above this one. Being far
    // below it has no effect.
    if (object::pos_y::load(rdram, reference(rdram)) - object::pos_y::load(rdram, o) > 2000.0f) {
        object::state::store(rdram, o, 2);
    }
}

GVDA_FUNC(func_802C0BE0) { state_routine(rdram, ctx, state_table_c); }
