// Command-table mover, animation-frame sound routines and a guarding object.
#include "gvda/game.h"
#include "gvda/records.h"
#include "14_143.h"

#include <initializer_list>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;

namespace {

// Drives the current object one step per call, looking it up through current(rdram) instead of
// taking it as an argument. Inputs and results travel in emulated registers: integers in a0 to a3,
// floats in f12 and f14, results in v0. Nested calls reuse those registers, so values needed later
// are copied to locals first. What must last between calls sits in object fields, chiefly the
// state, the state timer and the words from 0xF4 on. func_802BED7C only picks frames and a sound;
// func_802BECB0 does the frame test and plays it.
constexpr uint32_t sounding_frames = 0x803308F8; // s8 list ended by -1

using offset_f4 = Field<float, 0xF4>;
using offset_f8 = Field<float, 0xF8>;
using offset_fc = Field<float, 0xFC>;
using phase = Field<int32_t, 0xF4>;
using phase_angle = Field<int16_t, 0xF6>;
using target_opacity = Field<int16_t, 0x1AC>;
using flag_1b2 = Field<int16_t, 0x1B2>;

int32_t timer(uint8_t* rdram) { return object::state_timer::load(rdram, current(rdram)); }
void set_action(uint8_t* rdram, int32_t value) { object::state::store(rdram, current(rdram), value); }

// The next command after the timer passed a duration.
void next_command(uint8_t* rdram, int32_t& index) {
    // A command is four halfwords (kind, duration and two values), so the index, counted in
    // halfwords, moves on by 4. The timer restarts with it, or the next command would inherit the
    // time already spent.
    index += 4;
    object::state_timer::store(rdram, current(rdram), 0);
}

} // namespace

// Parameter 1 with save flag 0x40000: fades in and marks itself.
GVDA_FUNC(func_802BBB98) {
    if (object::parameter::load(rdram, current(rdram)) != 1) {
        return;
    }
    GVDA_CALL(func_8027A16C);
    if ((gpr(ctx, reg::v0) & 0x40000) != 0) {
        // Only the low bit of the 0x1B2 halfword is added below; its other bits are kept.
        target_opacity::store(rdram, current(rdram), 4);
        flag_1b2::store(rdram, current(rdram), static_cast<int16_t>(flag_1b2::load(rdram, current(rdram)) | 1));
    }
}

// One step of the movement command table a0 at index a1; gives the new index.
GVDA_FUNC(func_802BBD6C) {
    const uint32_t table = gpr(ctx, reg::a0);
    int32_t index = gpr_s(ctx, reg::a1);
    // The index counts halfwords, hence the factor 2: index 8 reads the third command, 16 bytes
    // into the table.
    const uint32_t command = table + 2 * static_cast<uint32_t>(index);
    const int32_t kind = lh(rdram, command);
    const int32_t duration = lh(rdram, command + 2);
    const int16_t value_1 = lh(rdram, command + 4);
    const int16_t value_2 = lh(rdram, command + 6);
    switch (kind) {
    case 1:
        // Passes the address of the speed field, not its value, so the callee can work on the
        // field itself. The two floats follow as raw bits in integer registers, as the calling
        // convention wants after an integer first argument.
        set_gpr(ctx, reg::a0, object::forward_speed::at(current(rdram)));
        set_gpr(ctx, reg::a1, f32_to_bits(static_cast<float>(value_1) / 100.0f));
        set_gpr(ctx, reg::a2, f32_to_bits(static_cast<float>(value_2) / 100.0f));
        GVDA_CALL(func_8029E3E8);
        // The comparison is strict: with a duration of 30 the command still holds at timer 30 and
        // gives way at 31. The command has already been applied for this step, so the new one
        // starts on the next call.
        if (duration < timer(rdram)) {
            next_command(rdram, index);
        }
        break;
    case 2:
        object::heading::store(rdram, current(rdram), value_1);
        // Speeds are stored in hundredths: 250 becomes 2.5, and a negative halfword gives a
        // negative speed.
        object::forward_speed::store(rdram, current(rdram), static_cast<float>(value_2) / 100.0f);
        if (duration < timer(rdram)) {
            next_command(rdram, index);
        }
        break;
    case 3:
        object::forward_speed::store(rdram, current(rdram), 0.0f);
        // Ends the sequence by going back to the first command; the timer is not cleared here.
        index = 0;
        break;
    case 4:
        object::heading::store(rdram, current(rdram), value_1);
        object::forward_speed::store(rdram, current(rdram), static_cast<float>(value_2) / 100.0f);
        // This kind ignores its duration and moves on when the call returns nonzero.
        GVDA_CALL(func_802A3CFC);
        if (gpr(ctx, reg::v0) != 0) {
            next_command(rdram, index);
        }
        break;
    default:
        break;
    }
    // The index is not kept in the object, so the caller has to store v0 and pass it back in a1.
    // An unknown kind returns it unchanged.
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(index));
}

// Rides the parent at its offsets, 100 units above it.
GVDA_FUNC(func_802BC294) {
    const uint32_t parent = object::parent::load(rdram, current(rdram));
    set_gpr(ctx, reg::a0, parent);
    // The offsets are passed as raw words, so the float bits reach the integer registers
    // unconverted.
    set_gpr(ctx, reg::a1, lw(rdram, offset_f4::at(current(rdram))));
    set_gpr(ctx, reg::a2, lw(rdram, offset_f8::at(current(rdram))));
    set_gpr(ctx, reg::a3, lw(rdram, offset_fc::at(current(rdram))));
    GVDA_CALL(func_8029F6E0);
    // Must follow the call above: it replaces the height with the parent's plus 100, whatever the
    // call left there.
    object::pos_y::store(rdram, current(rdram), object::pos_y::load(rdram, parent) + 100.0f);
    if (object::state::load(rdram, parent) == 3) {
        remove_object(rdram, ctx, current(rdram));
    }
}

// Bobbing by f12 on the phase, advanced by a1.
GVDA_FUNC(func_802BCCE8) {
    const float amplitude = get_f32(ctx, 12);
    const int32_t step = gpr_s(ctx, reg::a1);
    switch (object::state::load(rdram, current(rdram))) {
    case 0:
        // Only changes the state; the first movement comes with the next call.
        set_action(rdram, 1);
        break;
    case 1: {
        const uint32_t obj = current(rdram);
        // The sine is added to the height on each call, so it acts as a speed and no rest height
        // is stored.
        add_f32(rdram, object::pos_y::at(obj), -(sine(rdram, static_cast<uint16_t>(phase_angle::load(rdram, obj))) * amplitude));
        // The angle is the low half of this big-endian word, so adding to the whole word turns it
        // and lets it wrap at 65536. A step of 0x400 brings the same angle back after 64 calls.
        phase::store(rdram, obj, phase::load(rdram, obj) + step);
        break;
    }
    default:
        break;
    }
}

// The transform at a0 from the up vector (a1, a2, a3) at the object's position.
GVDA_FUNC(func_802BCE9C) {
    const uint32_t matrix = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x28);
    const uint32_t up = frame.slot(0x18);
    // The callee takes the vector by address, so its parts are spilled to the stack frame. This
    // has to happen before a1 to a3 are reloaded below.
    sw(rdram, up, gpr(ctx, reg::a1));
    sw(rdram, up + 4, gpr(ctx, reg::a2));
    sw(rdram, up + 8, gpr(ctx, reg::a3));
    set_gpr(ctx, reg::a0, matrix);
    set_gpr(ctx, reg::a1, up);
    set_gpr(ctx, reg::a2, object::pos_x::at(current(rdram)));
    set_gpr(ctx, reg::a3, 0);
    GVDA_CALL(func_80379918);
}

// Makes the same spawn request twice with no guard or state change, so each call asks for two more
// children.
GVDA_FUNC(func_802BD5DC) {
    spawn_child(rdram, ctx, current(rdram), 144, 0x13001F68);
    spawn_child(rdram, ctx, current(rdram), 144, 0x13001F68);
}

GVDA_FUNC(func_802BE234) {
    if (object::reference_distance::load(rdram, current(rdram)) > 1200.0f) {
        set_action(rdram, 8);
    }
}

// Guarding object: faces the player, sounds on its listed frames.
GVDA_FUNC(func_802BE350) {
    // Read before the calls below, so the sound test uses the frame as it stood on entry.
    const int16_t frame = object::animation_frame::load(rdram, current(rdram));
    object::overlap_off::store(rdram, current(rdram), 0);
    object::interaction_kind::store(rdram, current(rdram), 8);
    set_gpr(ctx, reg::a0, 0);
    GVDA_CALL(func_8029F4B4);
    set_f32(ctx, 12, 150.0f);
    set_f32(ctx, 14, 100.0f);
    GVDA_CALL(func_802A19C8);
    // Loaded again because argument registers need not survive the call above.
    set_f32(ctx, 12, 150.0f);
    set_f32(ctx, 14, 100.0f);
    GVDA_CALL(func_802A19F0);
    // The list holds signed bytes, so the frame is narrowed to eight bits and sign-extended before
    // the search.
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(frame))));
    set_gpr(ctx, reg::a1, sounding_frames);
    GVDA_CALL(func_802A40B8);
    if (gpr(ctx, reg::v0) != 0) {
        object_sound(rdram, ctx, 0x90105081);
    }
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(static_cast<int32_t>(object::heading_s16::load(rdram, current(rdram)))));
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(object::reference_angle::load(rdram, current(rdram))))));
    set_gpr(ctx, reg::a2, 1024);
    GVDA_CALL(func_8029E530);
    // Keeping the low 16 bits lets the turned heading wrap around the circle.
    object::heading::store(rdram, current(rdram), static_cast<int16_t>(gpr(ctx, reg::v0)));
    if (object::reference_distance::load(rdram, current(rdram)) > 500.0f) {
        GVDA_CALL(func_8029FF04);
        if (gpr(ctx, reg::v0) != 0) {
            set_action(rdram, 4);
        }
    }
    // Tested last, so state 5 replaces a state 4 set just above.
    if ((object::interaction::load(rdram, current(rdram)) & 0x8000) != 0 &&
        (player::state_flags::load(rdram, lw(rdram, global::player_state_pointer)) & 0x4) != 0) {
        set_action(rdram, 5);
    }
}

// Plays a2 when the animation frame reaches a0 or a1 at the current animation speed.
GVDA_FUNC(func_802BECB0) {
    const int16_t first = static_cast<int16_t>(gpr(ctx, reg::a0));
    const int16_t second = static_cast<int16_t>(gpr(ctx, reg::a1));
    const uint32_t sound = gpr(ctx, reg::a2);
    // The step is 16.16 fixed point: 0x18000 is 1.5 frames per call, which truncates to a span of
    // 1. An exact zero counts as 1.0.
    float rate = static_cast<float>(object::animation_frame_step::load(rdram, current(rdram))) / 65536.0f;
    if (rate == 0.0f) {
        rate = 1.0f;
    }
    const uint32_t span = static_cast<uint32_t>(trunc_w(rate));
    // The first match returns, so one call plays at most one sound, even if both frames match.
    for (int16_t frame : {first, second}) {
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(static_cast<int32_t>(frame)));
        set_gpr(ctx, reg::a1, span);
        GVDA_CALL(func_802A0050);
        if (gpr(ctx, reg::v0) == 1) {
            object_sound(rdram, ctx, sound);
            set_gpr(ctx, reg::v0, 1);
            return;
        }
    }
    set_gpr(ctx, reg::v0, 0);
}

// Step sounds at frames 1 and 11 of animation 0.
GVDA_FUNC(func_802BED7C) {
    if (object::animation_index::load(rdram, current(rdram)) != 0) {
        return;
    }
    // a0 selects the sound and must be read before it is reused for the first frame number.
    const uint32_t sound = gpr(ctx, reg::a0) != 0 ? 0x50098081 : 0x50020081;
    set_gpr(ctx, reg::a0, 1);
    set_gpr(ctx, reg::a1, 11);
    set_gpr(ctx, reg::a2, sound);
    GVDA_CALL(func_802BECB0);
}
