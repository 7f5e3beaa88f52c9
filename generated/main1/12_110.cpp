// Step routines of action group 1 and two movement routines.
#include "gvda/game.h"
#include "gvda/records.h"
#include "12_105.h"

#include <algorithm>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::player_steps;

namespace {

// Runs single steps of moving, braking, landing and hanging actions, and adds two helpers that
// handle a wall contact and lean the player's body. The player record arrives in a0, and the steps
// read input, speed and timers from it before choosing between an action change and the normal
// animation and sound work. The two hanging steps share hang_step and differ in their exit table,
// sound and animation choice. Calls pass arguments through emulated registers, with a fifth one on
// the emulated stack.
constexpr uint32_t idle_action = 0x0C400201;
constexpr uint32_t fall_action = 0x0100088C;
// Game address of func_802530A0, the routine other steps here call directly. func_80268F78
// receives it as a plain number.
constexpr uint32_t jump_routine = 0x802530A0; // passed on as a value
constexpr uint32_t step_table_a = 0x8032DC68;
constexpr uint32_t step_table_b = 0x8032DCC8;
constexpr uint32_t step_table_c = 0x8032DD10;

using lean_pitch = Field<int16_t, 0x0C>; // of the second linked record
using lean_roll = Field<int16_t, 0x10>;
using lean_roll_back = Field<int16_t, 0x16>;
using object_word_110 = Field<int32_t, 0x110>;




// The surface offset is added to a base id, so the floor underfoot picks the sound.
void terrain_step_sound(uint8_t* rdram, velkor_context* ctx, uint32_t record) {
    queue_at_player(rdram, ctx, record, player::surface_sound_offset::load(rdram, record) + 0x14000001);
}

// Combines with the stored flags, so bits set earlier in the frame survive.
void set_frame_flag(uint8_t* rdram, uint32_t record, uint32_t bit) {
    player::frame_flags::store(rdram, record, player::frame_flags::load(rdram, record) | bit);
}

uint16_t input_of(uint8_t* rdram, uint32_t record) { return player::input::load(rdram, record); }

// Steps 1-3 of the two hanging steps: v0 = 1 when the table's exits changed the action.
bool table_exit(uint8_t* rdram, velkor_context* ctx, uint32_t record, uint32_t table) {
    return call_fn(rdram, ctx, fn::func_80268F78, record, table, jump_routine) != 0;
}

void hang_step(uint8_t* rdram, velkor_context* ctx, uint32_t table, uint32_t sound, bool fixed_animation) {
    const uint32_t record = gpr(ctx, reg::a0);
    // Unless 0x4000 is set, bit 0x0002 is removed from the stored input: 0x0003 becomes 0x0001,
    // while 0x4003 stays. This must precede table_exit, so that whatever reads the record's input
    // from then on sees the reduced value.
    if ((input_of(rdram, record) & 0x4000) == 0) {
        player::input::store(rdram, record, input_of(rdram, record) & ~0x0002);
    }
    if (table_exit(rdram, ctx, record, table)) {
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    // Input is read again because the exit check ran in between. The sound is requested only while
    // bit 0x0001 is clear.
    if ((input_of(rdram, record) & 0x0001) == 0) {
        call_fn(rdram, ctx, fn::func_80251120, record, sound, 0x20000);
    }
    uint32_t animation = 192;
    if (!fixed_animation) {
        // Without a fixed animation, the object's word at 0x110 decides: nonzero gives 18, zero
        // gives 17.
        animation = object_word_110::load(rdram, player::object::load(rdram, record)) != 0 ? 18 : 17;
    }
    call_fn(rdram, ctx, fn::func_80268DCC, record, animation, fall_action);
    set_gpr(ctx, reg::v0, 0);
}

} // namespace

// Turns a move of player a0 against the wall near point a1 into a wall push or a stop.
GVDA_FUNC(func_80265DF8) {
    const uint32_t record = gpr(ctx, reg::a0), point = gpr(ctx, reg::a1);
    // Only x and z are used; the word at point + 4 is skipped, so height does not affect the rate.
    const float dx = player::pos_x::load(rdram, record) - lwc1(rdram, point + 0);
    const float dz = player::pos_z::load(rdram, record) - lwc1(rdram, point + 8);
    set_f32(ctx, 12, dz * dz + dx * dx);
    GVDA_CALL(func_80323A50);
    // Converts to a fixed-point rate with 16 fraction bits. An f0 of 4.0 gives 8.0 * 65536 =
    // 524288.
    const int32_t rate = trunc_w(get_f32(ctx, 0) * 2.0f * 65536.0f);
    if (player::forward_speed::load(rdram, record) > 6.0f) {
        call_fn(rdram, ctx, fn::func_80251708, record, f32_to_bits(6.0f));
    }
    const uint32_t wall = player::wall::load(rdram, record);
    int32_t a = 0;
    int16_t d = 0;
    if (wall != 0) {
        set_f32(ctx, 12, surface::normal_z::load(rdram, wall));
        set_f32(ctx, 14, surface::normal_x::load(rdram, wall));
        GVDA_CALL(func_8037A9A8);
        a = gpr_s(ctx, reg::v0);
        // The cast wraps the difference into -32768..32767, the short way round the circle.
        // Without a wall, d keeps its 0 and the null test below rejects it.
        d = static_cast<int16_t>(a - player::facing_yaw::load(rdram, record));
    }
    // 29127 of 65536 units is about 160 degrees. Only when the wall normal points almost straight
    // back at the player, or no wall is recorded, does the code below this block run.
    if (wall != 0 && -29127 <= d && d <= 29127) {
        // The sign of d picks the animation: a negative d gives 128, zero or more gives 127.
        call_fn(rdram, ctx, fn::func_80250B04, record, d < 0 ? 128 : 127, static_cast<uint32_t>(rate));
        const uint32_t body = player::object::load(rdram, record);
        if (object::animation_frame::load(rdram, body) < 20) {
            terrain_step_sound(rdram, ctx, record);
            set_frame_flag(rdram, record, 0x1);
        }
        player::action_state::store(rdram, record, 1);
        // The sum lies in 0..65535 because a is first narrowed to signed 16 bits: -32768 gives 0
        // and 32767 gives 65535.
        player::action_argument::store(rdram, record, static_cast<uint32_t>(static_cast<int16_t>(a)) + 0x8000);
        // Half a circle away from the wall normal, so the model faces the wall while facing_yaw
        // stays as it was.
        object::node_angle_y::store(rdram, body, static_cast<int16_t>(a - 0x8000));
        object::node_angle_z::store(rdram, body, static_cast<int16_t>(call_fn(rdram, ctx, fn::func_80252000, record, 0x4000)));
        return;
    }
    player::state_flags::store(rdram, record, player::state_flags::load(rdram, record) | 0x80000000);
    call_fn(rdram, ctx, fn::func_802509B8, record, 108);
    call_fn(rdram, ctx, fn::func_80263EE4, record, 6, 18);
}

// Leans player a0's linked records and object by the turn against angle a1 and the speed.
GVDA_FUNC(func_802661CC) {
    const uint32_t record = gpr(ctx, reg::a0);
    // The 16-bit cast keeps the turn right across the wrap: facing 0x0100 against 0xFF00 gives
    // 0x0200.
    const int16_t d = static_cast<int16_t>(player::facing_yaw::load(rdram, record) - gpr(ctx, reg::a1));
    const float speed = player::forward_speed::load(rdram, record);
    // The lean goes against the turn. Speed 24 with d = 1024 gives 2048, negated to -2048.
    int32_t x = -static_cast<int32_t>(static_cast<int16_t>(trunc_w(speed * static_cast<float>(d) / 12.0f)));
    int32_t y = static_cast<int16_t>(trunc_w(speed * 170.0f));
    x = std::clamp(x, -6144, 6144);
    // Leaning from speed is one-sided: speed 24 gives 4080, speed 32 gives 5440 and is cut to
    // 4096, and a negative speed gives 0.
    y = std::clamp(y, 0, 4096);
    const uint32_t linked = player::body_state::load(rdram, record);
    const uint32_t body = player::object::load(rdram, record);
    // The stored roll is handed over as the current value with x as its target, so the lean builds
    // up over steps instead of jumping.
    lean_roll::store(rdram, linked,
                     static_cast<int16_t>(call_fn(rdram, ctx, fn::func_8037A860,
                                                static_cast<uint32_t>(lean_roll::load(rdram, linked)),
                                                static_cast<uint32_t>(x), 512, 512)));
    lean_pitch::store(rdram, linked,
                      static_cast<int16_t>(call_fn(rdram, ctx, fn::func_8037A860,
                                                 static_cast<uint32_t>(lean_pitch::load(rdram, linked)),
                                                 static_cast<uint32_t>(y), 512, 512)));
    // Reads back the roll stored just above, so this line and the next must stay after that store.
    lean_roll_back::store(rdram, linked, static_cast<int16_t>(-lean_roll::load(rdram, linked)));
    object::node_angle_z::store(rdram, body, lean_roll::load(rdram, linked));
    // Adds to the present height, so a second call on an unchanged node would raise it by another
    // 45.
    object::node_pos_y::store(rdram, body, object::node_pos_y::load(rdram, body) + 45.0f);
}

// Step of action 0x04000445 (braking).
GVDA_FUNC(func_80266E48) {
    const uint32_t record = gpr(ctx, reg::a0);
    const uint16_t input = input_of(rdram, record);
    // Bit 0x0010 keeps the braking going even when one of the low four bits is set.
    if ((input & 0x0010) == 0 && (input & 0x000F) != 0) {
        set_gpr(ctx, reg::a0, record);
        GVDA_CALL(func_80253218);
        return;
    }
    if (call_fn(rdram, ctx, fn::func_80265080, record, f32_to_bits(2.0f)) != 0) {
        change_action(rdram, ctx, record, 0x0C00023D);
        return;
    }
    if ((input & 0x2000) != 0) {
        change_action(rdram, ctx, record, 0x00800457);
        return;
    }
    set_gpr(ctx, reg::a0, record);
    GVDA_CALL(func_80255D88);
    // The cases do not end the step. Even after a change to the fall action, the sound, animation
    // and v0 = 0 below still follow.
    switch (gpr(ctx, reg::v0)) {
    case 0: change_action(rdram, ctx, record, fall_action); break;
    case 1: set_frame_flag(rdram, record, 0x1); break;
    case 2: call_fn(rdram, ctx, fn::func_802642B4, record, 0x00020462, 0x0C00023D); break;
    default: break;
    }
    terrain_step_sound(rdram, ctx, record);
    set_gpr(ctx, reg::a0, record);
    GVDA_CALL(func_80251274);
    call_fn(rdram, ctx, fn::func_802509B8, record, 15);
    set_gpr(ctx, reg::v0, 0);
}

// Step of action 0x04808459.
GVDA_FUNC(func_80268168) {
    const uint32_t record = gpr(ctx, reg::a0);
    const uint16_t input = input_of(rdram, record);
    if ((input & 0x0008) != 0) {
        change_action(rdram, ctx, record, 0x00840452);
        return;
    }
    const uint16_t timer = player::action_timer::load(rdram, record);
    const float speed = player::forward_speed::load(rdram, record);
    // The timer stops at 30, so action 0x03000888 is reachable only in the first 30 steps and
    // above speed 10. At timer 12 and speed 11, input 0x2002 takes it; at timer 30 the same input
    // goes on to the 0x2000 test.
    if (timer < 30) {
        player::action_timer::store(rdram, record, static_cast<uint16_t>(timer + 1));
        if ((input & 0x0002) != 0 && speed > 10.0f) {
            call_fn(rdram, ctx, fn::func_802530A0, record, 0x03000888, 0);
            return;
        }
    }
    if ((input & 0x2000) != 0) {
        // Exactly 10 counts as fast here, though the test above needs more than 10.
        if (speed >= 10.0f) {
            change_action(rdram, ctx, record, 0x018008AA);
        } else {
            change_action(rdram, ctx, record, 0x00800457, 9);
        }
    } else if ((input & 0x0002) != 0) {
        call_fn(rdram, ctx, fn::func_802530A0, record, 0x03000880, 0);
    } else if ((input & 0x0010) != 0) {
        change_action(rdram, ctx, record, 0x04000445);
    } else {
        // Four arguments fit in a0 to a3, so the fifth goes into the stack frame. The frame must
        // stay in scope until the call returns.
        StackFrame frame(ctx, 0x20);
        sw(rdram, frame.outgoing_arg(0), 151);
        call_fn(rdram, ctx, fn::func_80267FA4, record, 0x0C008220, 0x03000880, fall_action);
    }
}

// Step of action 0x008C0453.
GVDA_FUNC(func_802685C0) {
    call_fn(rdram, ctx, fn::func_802684AC, gpr(ctx, reg::a0), 902, fall_action, 137);
}

// Step of action 0x00020465.
GVDA_FUNC(func_80268C48) {
    const uint32_t record = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x20);
    // The action argument travels on as the fifth, stack-passed argument.
    sw(rdram, frame.outgoing_arg(0), player::action_argument::load(rdram, record));
    call_fn(rdram, ctx, fn::func_802687B8, record, 117, 100, 0);
    set_gpr(ctx, reg::v0, 0);
}

// Step of action 0x00020467 (landing from a ground pound).
GVDA_FUNC(func_80268D04) {
    const uint32_t record = gpr(ctx, reg::a0);
    call_fn(rdram, ctx, fn::func_80264D80, record, 0x3F666666);
    call_fn(rdram, ctx, fn::func_802515D8, record, 0x04188081);
    const uint32_t frame = call_fn(rdram, ctx, fn::func_802509B8, record, 1);
    // Compares the returned frame for equality, so each sound is tied to one frame of the landing
    // animation.
    if (frame == 54) {
        queue_at_player(rdram, ctx, record, 0x24208081);
    } else if (frame == 68) {
        call_fn(rdram, ctx, fn::func_802514AC, record, 0x04088081);
    }
    if (call_fn(rdram, ctx, fn::func_80250940, record, 0) != 0) {
        change_action(rdram, ctx, record, idle_action);
    }
    // Written even after the change to idle, so v0 does not tell the caller that the action ended.
    set_gpr(ctx, reg::v0, 0);
}

// Step of action 0x04000471.
GVDA_FUNC(func_80269170) {
    const uint32_t record = gpr(ctx, reg::a0);
    // Uses the same exit check as hang_step, but leaves the input bits untouched beforehand.
    if (table_exit(rdram, ctx, record, step_table_a)) {
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    call_fn(rdram, ctx, fn::func_80268DCC, record, 87, fall_action);
    set_gpr(ctx, reg::v0, 0);
}

// Step of action 0x00000479.
GVDA_FUNC(func_8026939C) { hang_step(rdram, ctx, step_table_b, 0x24138081, false); }

// Step of action 0x0400047A.
GVDA_FUNC(func_80269588) { hang_step(rdram, ctx, step_table_c, 0x24118081, true); }
