// Object routines: animated sub-states, proximity spawns, swinging angles.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

// Word shared by two separate uses: func_802EE268 keeps its selector here, while func_802EF66C
// reads it as the centre of the swing. One object cannot run both without each misreading the
// other's value.
constexpr uint32_t sub_step = 0xF4;  // s32: sub-state, or the swing's base of +0xD4
constexpr uint32_t base_d0 = 0xF8;   // s32

void animation(uint8_t* rdram, velkor_context* ctx, uint32_t entry) { CALL_A0(func_8029F464, entry); }

// Hands over the object's own position, with z as raw float bits and the radius as an integer.
// Callers compare the result with 1.
uint32_t near_point(uint8_t* rdram, velkor_context* ctx, uint32_t o, int32_t radius) {
    set_f32(ctx, 12, object::pos_x::load(rdram, o));
    set_f32(ctx, 14, object::pos_y::load(rdram, o));
    set_gpr(ctx, reg::a2, f32_to_bits(object::pos_z::load(rdram, o)));
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(radius));
    return CALL_V0(func_802E5208);
}

uint32_t spawn(uint8_t* rdram, velkor_context* ctx, uint32_t model, uint32_t script) {
    set_gpr(ctx, reg::a0, active(rdram));
    set_gpr(ctx, reg::a1, model);
    set_gpr(ctx, reg::a2, script);
    GVDA_CALL(func_8029EDCC);
    return gpr(ctx, reg::v0);
}

} // namespace

// a0 = flags (bit 0: on the floor): one step of the hopping sub-state in +0xF4.
GVDA_FUNC(func_802EE268) {
    const uint32_t flags = gpr(ctx, reg::a0);
    // Sampled before any animation call, so the test in sub-state 1 uses the frame as it stood on
    // entry.
    const int16_t frame = object::animation_frame::load(rdram, active(rdram));
    // Sub-states 2, 3 and 4 fall back to 0, which does nothing. Nothing here leaves 0 or 5, so
    // another routine must store the next value.
    switch (lw_s(rdram, active(rdram) + sub_step)) {
    case 1:
        animation(rdram, ctx, 1);
        // The launch speeds are set on frame 5, but sub-state 2 begins only when func_8029FF04
        // gives 1.
        if (frame == 5) {
            object::forward_speed::store(rdram, active(rdram), 20.0f);
            object::vel_y::store(rdram, active(rdram), 40.0f);
        }
        if (CALL_V0(func_8029FF04) == 1) {
            sw(rdram, active(rdram) + sub_step, 2);
            CALL_A0(func_802CA1E0, 0x306D2081);
        }
        break;
    case 2:
        animation(rdram, ctx, 2);
        // The floor bit is tested only after the launch sub-state, so standing on the floor during
        // the wind-up does not cancel the hop.
        if (flags & 1) {
            object::forward_speed::store(rdram, active(rdram), 0.0f);
            object::vel_y::store(rdram, active(rdram), 0.0f);
            sw(rdram, active(rdram) + sub_step, 0);
        }
        break;
    case 3:
        animation(rdram, ctx, 3);
        if (CALL_V0(func_8029FF04) == 1) {
            sw(rdram, active(rdram) + sub_step, 0);
        }
        break;
    case 4:
        animation(rdram, ctx, 4);
        object::forward_speed::store(rdram, active(rdram), 10.0f);
        // The timer is read but not restarted here: entering with it already at 61 or more ends
        // this sub-state after one step. The zero speed then replaces the 10 stored just above.
        if (timer(rdram) >= 61) {
            sw(rdram, active(rdram) + sub_step, 0);
            object::forward_speed::store(rdram, active(rdram), 0.0f);
            object::animation_frame::store(rdram, active(rdram), 0);
        }
        break;
    case 5:
        animation(rdram, ctx, 4);
        object::forward_speed::store(rdram, active(rdram), 5.0f);
        break;
    default:
        break;
    }
}

// Spawns a child now and then (one draw in three, every 64 frames) while the primary object
// keeps beyond 800, below the object and within 12000.
GVDA_FUNC(func_802EF0E8) {
    // Wraps before the early returns, so the count keeps cycling even while spawning is blocked.
    // As 256 is a multiple of 64, the spawn rhythm is unbroken.
    if (timer(rdram) == 256) {
        object::state_timer::store(rdram, active(rdram), 0);
    }
    if (near_point(rdram, ctx, active(rdram), 800) == 1) {
        return;
    }
    const uint32_t p = lw(rdram, global::reference_object);
    if (object::node_pos_y::load(rdram, p) > object::pos_y::load(rdram, active(rdram))) {
        return;
    }
    // The cheap timer test comes first, so the second distance check and the random draw are
    // skipped on other frames.
    if ((timer(rdram) & 0x3F) == 0 && near_point(rdram, ctx, active(rdram), 12000) == 1) {
        // Truncation decides: a draw of 0.5 gives 0.75 and so 0, which spawns; 0.8 gives 1.2 and
        // so 1, which does not.
        const int32_t k = trunc_w(static_cast<double>(random_unit(rdram, ctx)) * 1.5);
        if (k == 0) {
            const uint32_t child = spawn(rdram, ctx, 180, 0x13003A58);
            object::parameter::store(rdram, child, object::parameter::load(rdram, active(rdram)));
        }
    }
}

// A mover that speeds up to 28 on flat floor, with its collision, rumble and sound.
GVDA_FUNC(func_802EF274) {
    // Runs before the floor lookup, which therefore uses the position this call leaves.
    GVDA_CALL(func_802E4E90);
    StackFrame frame(ctx, 0x28);
    const uint32_t floor_slot = frame.slot(0x24);
    uint32_t o = active(rdram);
    set_f32(ctx, 12, object::pos_x::load(rdram, o));
    set_f32(ctx, 14, object::pos_y::load(rdram, o));
    set_gpr(ctx, reg::a2, f32_to_bits(object::pos_z::load(rdram, o)));
    set_gpr(ctx, reg::a3, floor_slot);
    GVDA_CALL(func_803814B8);
    const uint32_t floor = lw(rdram, floor_slot);
    // The null test must precede the two loads through the pointer. Both horizontal components
    // must be exactly zero; on a slope, or with no floor, the speed keeps its value.
    if (floor != 0 && lwc1(rdram, floor + 0x10) == 0.0f && lwc1(rdram, floor + 0x18) == 0.0f) {
        object::forward_speed::store(rdram, active(rdram), 28.0f);
    }
    GVDA_CALL(func_802EEA24);
    o = active(rdram);
    set_gpr(ctx, reg::a0, 4);
    set_gpr(ctx, reg::a1, f32_to_bits(object::pos_x::load(rdram, o)));
    set_gpr(ctx, reg::a2, f32_to_bits(object::pos_y::load(rdram, o)));
    set_gpr(ctx, reg::a3, f32_to_bits(object::pos_z::load(rdram, o)));
    GVDA_CALL(func_8027F9F0);
    CALL_A0(func_802CA190, 0x400A0001);
    set_gpr(ctx, reg::a0, active(rdram));
    set_gpr(ctx, reg::a1, 3000);
    GVDA_CALL(func_802E5360);
}

// Set-up: the mover's constants, home at the position, standing still facing 0.
GVDA_FUNC(func_802EF34C) {
    const uint32_t o = active(rdram);
    object::gravity::store(rdram, o, 5.5f);
    swc1(rdram, o + 0x170, 1.0f);
    swc1(rdram, o + 0x174, 2.0f);
    object::home_x::store(rdram, o, object::pos_x::load(rdram, o));
    object::home_y::store(rdram, o, object::pos_y::load(rdram, o));
    object::home_z::store(rdram, o, object::pos_z::load(rdram, o));
    object::forward_speed::store(rdram, o, 0.0f);
    object::heading::store(rdram, o, 0);
}

// Swings +0xD4 (by 8192, sign by +0x144) and +0xD0 (by 2048) around their bases over 64 frames.
GVDA_FUNC(func_802EF66C) {
    uint32_t o = active(rdram);
    const int32_t t = timer(rdram);
    // A full turn is 65536 units, so 1024 a frame closes it in 64 frames. At frame 16 the angle is
    // 16384, a quarter turn: the sine swing peaks at 8192 while the cosine term is about 0.
    const uint16_t a = static_cast<uint16_t>(t * 1024);
    const float base = static_cast<float>(lw_s(rdram, o + sub_step));
    const float swing = sine(rdram, a) * 8192.0f;
    object::rotation_y::store(rdram, o, trunc_w(object::parameter::load(rdram, o) != 0 ? base - swing : base + swing));
    object::rotation_x::store(rdram, o, trunc_w(cosine(rdram, a) * 2048.0f + static_cast<float>(lw_s(rdram, o + base_d0))));
    // At 64 the 16-bit angle has wrapped to 0, the same pose as frame 0, so restarting the timer
    // causes no jump.
    if (t == 64) {
        CALL_A0(func_802CA1E0, 0x30750081);
        object::state_timer::store(rdram, active(rdram), 0);
    }
}

// Set-up: home height at the position, bases 0.
GVDA_FUNC(func_802EF820) {
    const uint32_t o = active(rdram);
    object::home_y::store(rdram, o, object::pos_y::load(rdram, o));
    // func_802EF66C adds its swing to these two words at each step, so they must be set before it
    // first runs; zero centres both angles on 0.
    sw(rdram, o + sub_step, 0);
    sw(rdram, o + base_d0, 0);
}

// A column of ten children from 4600 down to 460.
GVDA_FUNC(func_802EFE64) {
    for (int32_t i = 0; i < 10; ++i) {
        const uint32_t child = spawn(rdram, ctx, 225, 0x13003B98);
        // Stores an absolute height, so the column ignores the height of the active object; x and
        // z stay as the spawn left them.
        object::pos_y::store(rdram, child, static_cast<float>(4600 - 460 * i));
    }
}

// A fixed-position sound unless the camera record's mode is 3.
GVDA_FUNC(func_802F0950) {
    // The mode is the first byte of the record reached through the pointer, hence two loads.
    if (lbu(rdram, lw(rdram, global::active_camera)) != 3) {
        set_gpr(ctx, reg::a0, 0x60104001);
        set_gpr(ctx, reg::a1, global::sound_fixed_position);
        GVDA_CALL(func_8031EB00);
    }
}
