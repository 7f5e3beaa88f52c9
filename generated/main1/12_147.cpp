// Object behaviour routines between 0x802EA4EC and 0x802EFEF4.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// The word at +0xF0 is an integer counter in func_802ECEA0, while the one at +0x108 is an integer
// angle that func_802EB7E0 reads.
constexpr uint32_t counter_f0 = 0xF0, angle_108 = 0x108;

// Game data and scripts.
constexpr uint32_t pillar_block = 0x803326A4;
constexpr uint32_t falling_start = global::data_80338598;

uint32_t current(uint8_t* rdram) { return lw(rdram, global::current_object); }
uint32_t reference(uint8_t* rdram) { return lw(rdram, global::reference_object); }

void animate(uint8_t* rdram, velkor_context* ctx, uint32_t index) {
    set_gpr(ctx, reg::a0, index);
    GVDA_CALL(func_8029F464);
}

// The child is returned from v0, which later calls may overwrite, so a caller that goes on to set
// its fields must keep the return value.
uint32_t spawn(uint8_t* rdram, velkor_context* ctx, uint32_t model, uint32_t script) {
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, model);
    set_gpr(ctx, reg::a2, script);
    GVDA_CALL(func_8029EDCC);
    return gpr(ctx, reg::v0);
}

void sound(uint8_t* rdram, velkor_context* ctx, uint32_t request) {
    set_gpr(ctx, reg::a0, request);
    GVDA_CALL(func_802CA1E0);
}

// Only gravity varies between callers; the motion parameter is fixed at 1 and buoyancy at 2.
void motion_parameters(uint8_t* rdram, float g) {
    const uint32_t o = current(rdram);
    object::gravity::store(rdram, o, g);
    object::motion_parameter::store(rdram, o, 1.0f);
    object::buoyancy::store(rdram, o, 2.0f);
}

} // namespace

// Held (interaction 1) or put back to state 0; hidden by the reference object's distance.
GVDA_FUNC(func_802EA4EC) {
    // The test is for exactly 1, so any other interaction value, nonzero ones included, takes the
    // other branch.
    if (object::interaction::load(rdram, current(rdram)) == 1) {
        GVDA_CALL(func_802EA258);
        animate(rdram, ctx, 1);
    } else {
        animate(rdram, ctx, 0);
        GVDA_CALL(func_802EA3F0);
        GVDA_CALL(func_802E98C0);
        set_gpr(ctx, reg::a0, 0);
        set_gpr(ctx, reg::a1, 10);
        GVDA_CALL(func_802E9A4C);
        // State and timer are zeroed on each pass through this branch, not only on the first one
        // after a release.
        const uint32_t o = current(rdram);
        object::state::store(rdram, o, 0);
        object::state_timer::store(rdram, o, 0);
    }
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, 2000);
    GVDA_CALL(func_802E5360);
}

// Runs one routine according to the secondary state; values outside 0 to 3 do nothing.
GVDA_FUNC(func_802EA7E0) {
    switch (object::secondary_state::load(rdram, current(rdram))) {
    case 0:
        GVDA_CALL(func_802E4E90);
        break;
    case 1:
        GVDA_CALL(func_8029F66C);
        break;
    case 2:
        GVDA_CALL(func_802EA75C);
        break;
    case 3:
        GVDA_CALL(func_802EA6F8);
        break;
    default:
        break;
    }
}

// Ends on a frame count that is a multiple of 16.
GVDA_FUNC(func_802EAA50) {
    // The test uses the global frame counter, not the object's age, so lifetimes differ: one
    // started at count 17 can last until 32, one started at 31 ends a frame later. Objects running
    // this routine in the same frame end together.
    if ((lw(rdram, global::frame_counter) & 0xF) == 0) {
        object::active::store(rdram, current(rdram), 0);
    }
}

// Throws up a child 310 above with a random turn around the opposite of +0x108.
GVDA_FUNC(func_802EB7E0) {
    const uint32_t n = spawn(rdram, ctx, 116, 0x13003068);
    sound(rdram, ctx, 0x38300081);
    object::forward_speed::store(rdram, n, 10.0f);
    object::vel_y::store(rdram, n, 100.0f);
    object::pos_y::store(rdram, n, object::pos_y::load(rdram, current(rdram)) + 310.0f);
    GVDA_CALL(func_80383CB4);
    const float r = get_f32(ctx, 0);
    // The half turn is added as an integer before the conversion to float. With +0x108 at 0 and a
    // draw of 0.5, the heading is 512 + 32768 = 33280.
    const float base = static_cast<float>(lw_s(rdram, current(rdram) + angle_108) + 0x8000);
    object::heading::store(rdram, n, trunc_w(r * 1024.0f + base));
}

// Breaks and drops a falling object when its test reports it.
GVDA_FUNC(func_802EBC88) {
    // Nothing happens unless the result is exactly 1; the object simply waits for a later call.
    GVDA_CALL(func_802E5B18);
    if (gpr(ctx, reg::v0) != 1) {
        return;
    }
    GVDA_CALL(func_802A37AC);
    set_f32(ctx, 12, lwc1(rdram, falling_start));
    set_f32(ctx, 14, 600.0f);
    set_gpr(ctx, reg::a2, 0xC5ABE000);
    GVDA_CALL(func_802F2B88);
}

// The link runs from the current object to the new one: the spawned object is stored in the
// current object's parent field.
GVDA_FUNC(func_802EC7CC) {
    const uint32_t n = spawn(rdram, ctx, 0, 0x130037E0);
    object::parent::store(rdram, current(rdram), n);
}

GVDA_FUNC(func_802ECBA4) {
    switch (object::state::load(rdram, current(rdram))) {
    case 0:
        GVDA_CALL(func_802EC9F0);
        break;
    case 1:
        GVDA_CALL(func_802EC4E0);
        break;
    default:
        break;
    }
}

// Grows by 9/14 a step, fades by 10 a frame, rises with its speed and ends at 28.
GVDA_FUNC(func_802ECEA0) {
    const float timer = static_cast<float>(object::state_timer::load(rdram, current(rdram)));
    // Timer 0 gives scale 1, timer 14 gives 10 and timer 28 gives 19. The division is done in
    // float and the rest in double, so changing either type can alter the rounding.
    set_f32(ctx, 12, static_cast<float>(static_cast<double>(timer / 14.0f) * 9.0 + 1.0));
    GVDA_CALL(func_8029F430);
    const uint32_t o = current(rdram);
    // The counter moves on even timer values only, thus at half the rate of the timer.
    if ((object::state_timer::load(rdram, o) & 1) == 0) {
        sw(rdram, o + counter_f0, lw(rdram, o + counter_f0) + 1);
    }
    // A level that falls under 10 snaps to 0, so opacity never goes negative: 20 becomes 10, but
    // 19 becomes 0 rather than 9.
    const int32_t level = object::opacity::load(rdram, o) - 10;
    object::opacity::store(rdram, o, level < 10 ? 0 : level);
    object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) + object::vel_y::load(rdram, o));
    if (object::state_timer::load(rdram, o) == 28) {
        object::active::store(rdram, o, 0);
    }
}

GVDA_FUNC(func_802ED45C) {
    set_gpr(ctx, reg::a0, 0);
    set_gpr(ctx, reg::a1, 10);
    // With integers in a0 and a1, the float argument travels as raw bits in a2, not in a float
    // register.
    set_gpr(ctx, reg::a2, f32_to_bits(30.0f));
    GVDA_CALL(func_802AAE8C);
    object::active::store(rdram, current(rdram), 0);
}

GVDA_FUNC(func_802EE124) {
    motion_parameters(rdram, 3.0f);
    animate(rdram, ctx, 0);
    object::opacity::store(rdram, current(rdram), 0);
}

// Fires once when the reference object first comes within 400.
GVDA_FUNC(func_802EE8F4) {
    // This call is made in both states, ahead of the distance test.
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, pillar_block);
    GVDA_CALL(func_802A34A4);
    uint32_t o = current(rdram);
    if (object::state::load(rdram, o) == 0) {
        set_f32(ctx, 12, object::pos_x::load(rdram, o));
        set_f32(ctx, 14, object::pos_y::load(rdram, o));
        // The first two floats go in f12 and f14; the third has to be passed as bits in a2, and
        // the integer 400 follows in a3.
        set_gpr(ctx, reg::a2, f32_to_bits(object::pos_z::load(rdram, o)));
        set_gpr(ctx, reg::a3, 400);
        GVDA_CALL(func_802E5208);
        if (gpr(ctx, reg::v0) != 0) {
            spawn(rdram, ctx, 102, 0x130039A0);
            sound(rdram, ctx, 0x30762081);
            // Leaving state 0 is what makes this fire once, as nothing in this routine sets it
            // back.
            object::state::store(rdram, current(rdram), 1);
        }
    }
    object::interaction::store(rdram, current(rdram), 0);
}

GVDA_FUNC(func_802EF21C) { motion_parameters(rdram, 12.0f); }

// Sinks to 128 once the reference object stands on it, with a dip and a bob.
GVDA_FUNC(func_802EFEF4) {
    const uint32_t o = current(rdram);
    const int32_t timer = object::state_timer::load(rdram, o);
    // With 0x8000 as half a turn, timer 4 is the peak of the wave and timer 8 brings it back to
    // about zero. State 1 therefore dips 10 below home and returns before it hands over at 8.
    const float wave = sine(rdram, static_cast<uint32_t>(timer) * 4096u);
    switch (object::state::load(rdram, o)) {
    case 0:
        if (object::standing_on::load(rdram, reference(rdram)) == o) {
            object::state::store(rdram, o, 1);
        }
        break;
    case 1:
        object::pos_y::store(rdram, o, object::home_y::load(rdram, o) - wave * 10.0f);
        if (timer == 8) {
            object::state::store(rdram, o, 2);
        }
        break;
    case 2:
        object::vel_y::store(rdram, o, -10.0f);
        object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) + object::vel_y::load(rdram, o));
        // The last step may overshoot, so the height is clamped: 135 moves to 125 and is stored as
        // 128. The speed of -10 stays in the object until state 3 clears it.
        if (object::pos_y::load(rdram, o) < 128.0f) {
            object::pos_y::store(rdram, o, 128.0f);
            object::state::store(rdram, o, 3);
        }
        break;
    case 3:
        object::pos_y::store(rdram, o, wave * 10.0f + 128.0f);
        // From timer 8 on this overrides the wave height stored just above and pins the object at
        // 128.
        if (timer > 7) {
            object::vel_y::store(rdram, o, 0.0f);
            object::pos_y::store(rdram, o, 128.0f);
        }
        break;
    default:
        break;
    }
}
