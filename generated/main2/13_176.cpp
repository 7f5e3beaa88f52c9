// Object initialisers, countdown states and a spawning object (0x802F1BB8-0x802F4CE0).
#include "13_101.h"
#include "../main3/14_143.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;
using gvda::main2::call;

namespace {

// Behaviour routines for the current object: some just store starting values, while others choose
// their work by the state field and store the next state themselves. Two of the stateful ones
// share a running stage: they take the status of the motion call, pass it to a common routine that
// steers away from the reference object, and reach their last stage when that routine stores state
// 2. The small helpers look the current object up afresh, so they stay correct after calls.
constexpr uint32_t finder_parameters = 0x80332794;
constexpr uint32_t start_f8 = 0x80338818, start_fc = 0x8033881C, start_f4 = 0x80338820; // f32 words
constexpr uint32_t trail_script = 0x13002AF0;

using counter_f4 = Field<int32_t, 0xF4>;
using word_f4 = Field<uint32_t, 0xF4>;
using word_f8 = Field<uint32_t, 0xF8>;
using word_fc = Field<uint32_t, 0xFC>;

int32_t timer(uint8_t* rdram) { return object::state_timer::load(rdram, current(rdram)); }
void set_state(uint8_t* rdram, int32_t v) { object::state::store(rdram, current(rdram), v); }
void deactivate(uint8_t* rdram) { object::active::store(rdram, current(rdram), 0); }
void lower(uint8_t* rdram, float by) { add_f32(rdram, object::vertical_offset::at(current(rdram)), -by); }
// Stores a fixed eighth of a turn, so repeated calls do not add up, whereas lower accumulates.
void tilt(uint8_t* rdram) { object::rotation_x::store(rdram, current(rdram), 8192); }

// func_802E5208 at the current object's position within r; v0.
uint32_t near_reference(uint8_t* rdram, velkor_context* ctx, uint32_t r) {
    const uint32_t o = current(rdram);
    set_f32(ctx, 12, object::pos_x::load(rdram, o));
    set_f32(ctx, 14, object::pos_y::load(rdram, o));
    set_gpr(ctx, reg::a2, lw(rdram, object::pos_z::at(o)));
    set_gpr(ctx, reg::a3, r);
    GVDA_CALL(func_802E5208);
    return gpr(ctx, reg::v0);
}

int16_t motion_status(uint8_t* rdram, velkor_context* ctx) {
    // Every use runs func_802E4E90 again, so a tick should call this once and keep the result.
    GVDA_CALL(func_802E4E90);
    return static_cast<int16_t>(gpr(ctx, reg::v0));
}

void spawn_trail(uint8_t* rdram, velkor_context* ctx) { spawn_child(rdram, ctx, current(rdram), 0, trail_script); }
void near_flag(uint8_t* rdram, velkor_context* ctx) { call(rdram, ctx, GVDA_SLOT(func_802E5360), {current(rdram), 3000}); }
uint32_t find(uint8_t* rdram, velkor_context* ctx, uint32_t script) { return call(rdram, ctx, GVDA_SLOT(func_8029F95C), {script}); }

} // namespace

// Lowers +0xDC in four ways by state, then follows the floor kind.
GVDA_FUNC(func_802F1BB8) {
    switch (object::state::load(rdram, current(rdram))) {
    case 10:
        // With the timer going from 0 to 9 by ones, this state sinks 10 units in all and state 11
        // sinks 30; after that the height is left alone.
        if (timer(rdram) < 10) {
            lower(rdram, 1.0f);
            tilt(rdram);
        }
        break;
    case 11:
        if (timer(rdram) < 10) {
            lower(rdram, 3.0f);
        }
        tilt(rdram);
        break;
    case 12:
        // The timer does not limit the sinking here; it goes on until the object is made inactive
        // once the timer passes 20.
        lower(rdram, 1.0f);
        if (timer(rdram) > 20) {
            deactivate(rdram);
        }
        break;
    case 13:
        lower(rdram, 6.0f);
        if (timer(rdram) > 20) {
            deactivate(rdram);
        }
        tilt(rdram);
        break;
    default:
        break;
    }
    GVDA_CALL(func_802F1A10);
}

// Spins; a flagged contact removes the current object.
GVDA_FUNC(func_802F25B0) {
    uint32_t o = current(rdram);
    // 32 runs of 2048 make one full turn of 65536.
    object::rotation_y::store(rdram, o, object::rotation_y::load(rdram, o) + 2048);
    if ((object::interaction::load(rdram, o) & 0x8000) != 0) {
        call(rdram, ctx, GVDA_SLOT(func_802CA028), {o});
        object::interaction::store(rdram, current(rdram), 0);
    }
}

// A child unless the selector is 3; replaced by another object once none of its kind is left.
GVDA_FUNC(func_802F2C84) {
    if (lh(rdram, global::selector_word) != 3) {
        spawn_child(rdram, ctx, current(rdram), 121, 0x1300556C);
    }
    const int16_t c = static_cast<int16_t>(call(rdram, ctx, GVDA_SLOT(func_8029FBDC), {0x13003EAC}));
    if (c == 0) {
        const uint32_t o = current(rdram);
        StackFrame frame(ctx, 0x30);
        // Coordinates are cut toward zero, so -10.7 becomes -10. The six words fill the stack
        // argument slots and must be in place before the call.
        const int32_t words[] = {trunc_w(object::pos_x::load(rdram, o)), trunc_w(object::pos_y::load(rdram, o)),
                                 trunc_w(object::pos_z::load(rdram, o)), 0, 0, 0};
        for (uint32_t i = 0; i < 6; ++i) {
            sw(rdram, frame.outgoing_arg(i), static_cast<uint32_t>(words[i]));
        }
        const uint32_t n = call(rdram, ctx, GVDA_SLOT(func_8029E9AC), {o, 0, 122, 0x13003E3C});
        // The replacement inherits the parameter word, copied before this object is made inactive.
        object::parameter_word::store(rdram, n, object::parameter_word::load(rdram, current(rdram)));
        deactivate(rdram);
    }
    // Runs in both cases: c = 5 stores 3, and c = 0 stores 8 even though the object has just been
    // retired.
    counter_f4::store(rdram, current(rdram), 8 - c);
}

// Probes the ground, takes the first object of two kinds as its parent and sets its hitbox.
GVDA_FUNC(func_802F2E6C) {
    {
        const uint32_t o = current(rdram);
        StackFrame frame(ctx, 0x28);
        set_f32(ctx, 12, object::pos_x::load(rdram, o));
        set_f32(ctx, 14, object::pos_y::load(rdram, o));
        set_gpr(ctx, reg::a2, lw(rdram, object::pos_z::at(o)));
        // a3 is the address of a slot inside this frame, so the frame must stay open through the
        // call. Nothing here reads the slot afterwards, and the braces close the frame before the
        // searches.
        set_gpr(ctx, reg::a3, frame.slot(0x24));
        GVDA_CALL(func_80381900);
    }
    uint32_t found = find(rdram, ctx, 0x13003E8C);
    // The second kind is tried when the first search gives 0. If both give 0, the parent is stored
    // as 0.
    if (found == 0) {
        found = find(rdram, ctx, 0x13003EE4);
    }
    object::parent::store(rdram, current(rdram), found);
    call(rdram, ctx, GVDA_SLOT(func_802A34A4), {current(rdram), finder_parameters});
}

// Starting values from the game's data; still, yaw 8810.
GVDA_FUNC(func_802F336C) {
    const uint32_t o = current(rdram);
    // The three values are moved as raw words, so their float bits arrive unchanged.
    word_f8::store(rdram, o, lw(rdram, start_f8));
    word_fc::store(rdram, o, lw(rdram, start_fc));
    word_f4::store(rdram, o, lw(rdram, start_f4));
    // 8810 of 65536 is about 48 degrees.
    object::heading::store(rdram, o, 8810);
    object::forward_speed::store(rdram, o, 0.0f);
    object::vel_x::store(rdram, o, 0.0f);
    object::vel_z::store(rdram, o, 0.0f);
    object::rotation_x::store(rdram, o, 0);
    object::angular_speed_x::store(rdram, o, 0);
}

GVDA_FUNC(func_802F3CC8) {
    const uint32_t o = current(rdram);
    // A negative quarter turn.
    object::angle_x::store(rdram, o, -0x4000);
    object::gravity::store(rdram, o, 3.0f);
    object::motion_parameter::store(rdram, o, 1.0f);
    object::buoyancy::store(rdram, o, 1.0f);
}

// Runs away from the reference object (a0 the motion status); state 2 at a wall or out of range.
GVDA_FUNC(func_802F401C) {
    // Taken first, because the calls below may overwrite a0.
    const int16_t status = static_cast<int16_t>(gpr(ctx, reg::a0));
    uint32_t o = current(rdram);
    object::forward_speed::store(rdram, o, 8.0f);
    // Adding half a turn gives the opposite direction: 0x2000 becomes 0xA000. It is set again on
    // every run, so the heading follows changes of the reference angle.
    object::heading::store(rdram, o, object::reference_angle::load(rdram, o) + 0x8000);
    GVDA_CALL(func_802F3C54);
    // Both tests come after the movement and store the same state, so it makes no difference if
    // both hold.
    if ((status & 2) != 0) {
        set_state(rdram, 2);
    }
    if (near_reference(rdram, ctx, 3000) == 0) {
        set_state(rdram, 2);
    }
}

// Leaps out with a trail (0), runs away (1), blinks out (2).
GVDA_FUNC(func_802F4248) {
    // Placed before the switch so that the call runs in every state; state 1 also needs its
    // status.
    const int16_t f = motion_status(rdram, ctx);
    switch (object::state::load(rdram, current(rdram))) {
    case 0:
        if (timer(rdram) > 17) {
            spawn_trail(rdram, ctx);
        }
        if (timer(rdram) == 0) {
            call(rdram, ctx, GVDA_SLOT(func_8031EB00), {0x8063D081, global::sound_fixed_position});
        }
        GVDA_CALL(func_802F3DD0);
        // The handover happens on the tick that reads exactly 37, by which time the trail has been
        // spawning since the timer read 18.
        if (timer(rdram) == 37) {
            GVDA_CALL(func_802A05D4);
            set_state(rdram, 1);
            object::forward_speed::store(rdram, current(rdram), 8.0f);
        }
        break;
    case 1:
        spawn_trail(rdram, ctx);
        call(rdram, ctx, GVDA_SLOT(func_802F401C), {static_cast<uint32_t>(f)});
        break;
    case 2:
        call(rdram, ctx, GVDA_SLOT(func_802E5824), {current(rdram), 30});
        GVDA_CALL(func_802F3C54);
        break;
    default:
        break;
    }
    near_flag(rdram, ctx);
}

// Waits for the reference object within 1000 (0), runs away with a trail (1), blinks out (2).
GVDA_FUNC(func_802F45F0) {
    switch (object::state::load(rdram, current(rdram))) {
    case 0:
        // Waiting leaves func_802E4E90 out, unlike the other two states, so the upward speed of 40
        // is stored before that call runs for state 1.
        if (near_reference(rdram, ctx, 1000) != 0) {
            object::vel_y::store(rdram, current(rdram), 40.0f);
            set_state(rdram, 1);
        }
        break;
    case 1: {
        const int16_t f = motion_status(rdram, ctx);
        call(rdram, ctx, GVDA_SLOT(func_802F401C), {static_cast<uint32_t>(f)});
        spawn_trail(rdram, ctx);
        break;
    }
    case 2:
        // Called for its effect; the status is not needed here.
        GVDA_CALL(func_802E4E90);
        GVDA_CALL(func_802F3C54);
        call(rdram, ctx, GVDA_SLOT(func_802E5824), {current(rdram), 30});
        break;
    default:
        break;
    }
    near_flag(rdram, ctx);
}

// Counted on an object found by behaviour once touched by the reference object, then gone.
GVDA_FUNC(func_802F48F4) {
    if (call(rdram, ctx, GVDA_SLOT(func_802A1424), {current(rdram), player_object(rdram)}) == 1) {
        const uint32_t o = find(rdram, ctx, 0x130040EC);
        // Without such an object the count is skipped, but the current one still goes inactive.
        if (o != 0) {
            counter_f4::store(rdram, o, counter_f4::load(rdram, o) + 1);
        }
        deactivate(rdram);
    }
}

// Rises to 51.0 while the game's byte differs from the parameter; state 0 at the top.
GVDA_FUNC(func_802F4CE0) {
    const uint32_t o = current(rdram);
    if (static_cast<int8_t>(lb(rdram, global::hit_count)) != object::parameter::load(rdram, o)) {
        // Starting from 0, the 13th run reaches 52, is cut back to 51 and stores state 0. The test
        // is strictly greater, so reaching exactly 51 takes one more run to finish.
        add_f32(rdram, object::offset_y::at(o), 4.0f);
        if (object::offset_y::load(rdram, o) > 51.0f) {
            object::offset_y::store(rdram, o, 51.0f);
            set_state(rdram, 0);
        }
    }
}
