// Object state routines, object lists and debug text helpers.
#include "gvda/game.h"
#include "gvda/records.h"
#include "gvda/walk.h"
#include "14_172.h"

#include <cmath>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;

namespace {

// Handles object reactions to the player, the player's support, the linked object lists and
// optional debug text. func_802C89F0 records which object the player stands on, and func_802C75FC
// relies on that field to notice that it is stood on. Contacts gathered on an object are read by
// func_802C8F40 and reset by func_802C9388, while func_802C94AC pairs the lists up. Debug lines
// pass through func_802CA568 or func_802CA5B8, which drop them unless the debug flag is set. Many
// routines use sub_state so that a sound or spawn happens once, and reload the current object
// after calls.
constexpr uint32_t pursuit_near = 0x80337DC8;   // f32
constexpr uint32_t settle_height = 0x80337DD4;  // f32
constexpr uint32_t talk_distance = 0x80337DE8;  // f32
constexpr uint32_t settle_template = 0x80330D0C;
constexpr uint32_t contact_text = 0x80337DF0;
constexpr uint32_t list_text = 0x80337F1C;
constexpr uint32_t move_flag_texts = 0x80337F7C; // 12 bytes each
constexpr uint32_t surface_height = 0x8033B1E6;  // s16
constexpr uint32_t interpolation_steps = 0x80330EC0;

void set_state(uint8_t* rdram, int32_t value) { object::state::store(rdram, current(rdram), value); }
void next_sub_state(uint8_t* rdram) {
    const uint32_t o = current(rdram);
    object::sub_state::store(rdram, o, object::sub_state::load(rdram, o) + 1);
}

// Both arguments are addresses in game memory, destination first, so a stack slot must belong to a
// frame that is still open.
void copy_vector(uint8_t* rdram, velkor_context* ctx, uint32_t to, uint32_t from) {
    call_slot(rdram, ctx, fn::func_802B98D4, {to, from});
}

void debug_line(uint8_t* rdram, velkor_context* ctx, uint32_t list, uint32_t text, uint32_t value) {
    call_slot(rdram, ctx, fn::func_802CA460, {list, text, value});
}

} // namespace

// Pursue the player near home, or go back (state 7) when too far from it.
GVDA_FUNC(func_802C6FB0) {
    uint32_t o = current(rdram);
    // Computed before the calls below reuse the argument registers; it is compared with 8192, an
    // eighth of a 65536-unit turn.
    const int32_t d = static_cast<int32_t>(call_slot(rdram, ctx, fn::func_802A11A8,
                                                {s16_word(object::reference_angle::load(rdram, o)), s16_word(object::heading::load(rdram, o))}));
    GVDA_CALL(func_802A1634);
    // f0 has to be read here, before the next call can replace it.
    const float h = get_f32(ctx, 0);
    const float limit = lh(rdram, global::level_number) == 21 ? 200.0f : 700.0f;
    // Slow defaults are set first, a rate of 1.0 and a speed of 3.0; the close pursuit below
    // raises them to 3.0 and 9.0.
    call_slot(rdram, ctx, fn::func_8029F514, {0, f32_to_bits(1.0f)});
    o = current(rdram);
    object::forward_speed::store(rdram, o, 3.0f);
    // Being too far from home comes first, so neither the fast pursuit nor state 3 is considered
    // then. The final call runs on every path.
    if (h > limit) {
        set_state(rdram, 7);
    } else if (d < 8192) {
        if (lwc1(rdram, pursuit_near) > object::reference_distance::load(rdram, o)) {
            object::forward_speed::store(rdram, o, 9.0f);
            call_slot(rdram, ctx, fn::func_8029F514, {0, f32_to_bits(3.0f)});
        }
        if (object::reference_distance::load(rdram, current(rdram)) < 300.0f) {
            set_state(rdram, 3);
        }
    }
    GVDA_CALL(func_802C6CA0);
}

// Landing: a thud and dust once, then state 6 on the other move bit.
GVDA_FUNC(func_802C7380) {
    uint32_t o = current(rdram);
    // sub_state makes the landing effects happen once, although bit 0 may stay set for many calls.
    if (object::sub_state::load(rdram, o) == 0 && (object::move_status::load(rdram, o) & 1) != 0) {
        object_sound(rdram, ctx, 0x50166081);
        call_slot(rdram, ctx, fn::func_802A50FC, {1});
        o = current(rdram);
        object::vel_y::store(rdram, o, 0.0f);
        next_sub_state(rdram);
    }
    // Tested on every call, so it can follow the landing in the same step, and bit 1 alone is
    // enough for state 6.
    if ((object::move_status::load(rdram, current(rdram)) & 2) != 0) {
        set_state(rdram, 6);
    }
}

// Struck from above: health down, a burst at the player, then a short shake.
GVDA_FUNC(func_802C7428) {
    uint32_t o = current(rdram);
    if (object::sub_state::load(rdram, o) != 0) {
        const int32_t count = Field<int32_t, 0xF8>::load(rdram, o);
        // After ten shakes the count stays at 10, so later calls only store sub_state 10 again and
        // the height no longer changes.
        if (count > 9) {
            object::sub_state::store(rdram, o, 10);
        } else {
            // Even counts move down 8 and odd counts up 8, so the ten moves from 0 to 9 cancel and
            // the object ends at its starting height.
            object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) + ((count & 1) != 0 ? 8.0f : -8.0f));
            Field<int32_t, 0xF8>::store(rdram, o, count + 1);
        }
        return;
    }
    GVDA_CALL(func_802A3754);
    if (gpr(ctx, reg::v0) != 0) {
        o = current(rdram);
        object::interaction_value_1::store(rdram, o, object::interaction_value_1::load(rdram, o) - 1);
        object_sound(rdram, ctx, 0x935AC081);
        object_sound(rdram, ctx, 0x5147C081);
        if (object::interaction_value_1::load(rdram, current(rdram)) != 0) {
            StackFrame frame(ctx, 0x28);
            const uint32_t saved = frame.slot(0x18);
            // The object is moved to the player's position for the calls that follow and then put
            // back. The saved copy lives in this frame, so the restore must come before the block
            // ends.
            copy_vector(rdram, ctx, saved, object::pos_x::at(current(rdram)));
            copy_vector(rdram, ctx, object::pos_x::at(current(rdram)), object::pos_x::at(player_object(rdram)));
            call_slot(rdram, ctx, fn::func_802AAE8C, {0, 0, f32_to_bits(100.0f)});
            call_slot(rdram, ctx, fn::func_802AE0CC, {20, 138, f32_to_bits(3.0f), 4});
            call_slot(rdram, ctx, fn::func_802A50FC, {1});
            copy_vector(rdram, ctx, object::pos_x::at(current(rdram)), saved);
        } else {
            // The last hit skips the burst and goes to state 8, but sub_state still advances
            // below.
            set_state(rdram, 8);
        }
        next_sub_state(rdram);
    }
    // Reached on every call before the shake, so the shake always starts counting from 0.
    Field<int32_t, 0xF8>::store(rdram, current(rdram), 0);
}

// Stood on: a stomp in action 0x0080023C breaks it into five; else one child each step.
GVDA_FUNC(func_802C75FC) {
    if (object::sub_state::load(rdram, current(rdram)) != 0) {
        GVDA_CALL(func_802A3CFC);
        // sub_state blocks a repeat until this call returns 0, which arms the object again.
        if (gpr(ctx, reg::v0) == 0) {
            object::sub_state::store(rdram, current(rdram), 0);
        }
        return;
    }
    // Compares with the support that func_802C89F0 stored, so contact from the side does not
    // count.
    if (object::standing_on::load(rdram, player_object(rdram)) != current(rdram)) {
        return;
    }
    // The same test as in func_802C7428 decides between breaking and a single child. The breaking
    // path leaves sub_state alone and changes the state instead.
    GVDA_CALL(func_802A3754);
    if (gpr(ctx, reg::v0) != 0) {
        object::interaction_value_2::store(rdram, current(rdram), 5);
        call_slot(rdram, ctx, fn::func_802A1B8C, {current(rdram), 5, f32_to_bits(20.0f)});
        set_state(rdram, 8);
    } else {
        GVDA_CALL(func_802A1BDC);
        next_sub_state(rdram);
    }
}

// Settles on the floor; above the limit height it spawns the template three times.
GVDA_FUNC(func_802C7A70) {
    uint32_t o = current(rdram);
    if (object::state_timer::load(rdram, o) == 0) {
        set_f32(ctx, 12, object::pos_x::load(rdram, o));
        set_f32(ctx, 14, object::pos_z::load(rdram, o));
        // The floor height for x and z comes back in f0 and replaces y, only while the timer is 0.
        GVDA_CALL(func_80381BA0);
        object::pos_y::store(rdram, current(rdram), get_f32(ctx, 0));
    }
    // Not tied to timer 0, so each call made above the limit height sends three more requests.
    if (lwc1(rdram, settle_height) < object::pos_y::load(rdram, current(rdram))) {
        StackFrame frame(ctx, 0x20);
        for (int32_t i = 0; i < 3; ++i) {
            sw(rdram, frame.slot(0x1C), static_cast<uint32_t>(i));
            call_slot(rdram, ctx, fn::func_8029EB04, {current(rdram), settle_template});
        }
    }
}

// Carried along with the player until the player lets go.
GVDA_FUNC(func_802C7CAC) {
    call_slot(rdram, ctx, fn::func_8029F120, {current(rdram), player_object(rdram)});
    // Overrides the height after the call above, keeping the object 5 above the surface height
    // whatever the player's own height is.
    object::pos_y::store(rdram, current(rdram), static_cast<float>(lh(rdram, surface_height) + 5));
    const uint32_t p = player_object(rdram);
    // Bit 0x80 in the player's word means still held. On release the matching bit is cleared in
    // child_cleared_bits, where 0xFF7F keeps the other low bits, and the object goes inactive.
    if ((object::behaviour_word_f4::load(rdram, p) & 0x80) == 0) {
        object::child_cleared_bits::store(rdram, p, object::child_cleared_bits::load(rdram, p) & 0xFF7F);
        object::active::store(rdram, current(rdram), 0);
    }
}

// A talk, then facing the player within 0x1500 of its start yaw.
GVDA_FUNC(func_802C834C) {
    uint32_t o = current(rdram);
    if (object::state_timer::load(rdram, o) == 0) {
        // Stores the starting yaw, from which the turning limit is measured; later calls rely on
        // it, so timer 0 must be seen first.
        object::behaviour_word_f4::store(rdram, o, static_cast<uint32_t>(object::heading::load(rdram, o)));
    }
    switch (object::sub_state::load(rdram, o)) {
    case 0: {
        object::reference_distance::store(rdram, o, 0.0f);
        StackFrame frame(ctx, 0x28);
        const uint32_t saved = frame.slot(0x18);
        copy_vector(rdram, ctx, saved, object::pos_x::at(current(rdram)));
        // The object is placed at a fixed point only while the call below runs. Its own position
        // returns whether or not the talk was accepted.
        call_slot(rdram, ctx, fn::func_8029E914, {current(rdram), 1100, 3328, 1164});
        set_f32(ctx, 12, 1000.0f);
        set_f32(ctx, 14, 30.0f);
        set_gpr(ctx, reg::a2, 0x7FFF);
        GVDA_CALL(func_802A47A0);
        if (gpr(ctx, reg::v0) != 0) {
            next_sub_state(rdram);
        }
        copy_vector(rdram, ctx, object::pos_x::at(current(rdram)), saved);
        break;
    }
    case 1:
        if (call_slot(rdram, ctx, fn::func_802A4960, {2, 2, 153, 0}) != 0) {
            next_sub_state(rdram);
        }
        break;
    default: {
        // The negated test also leaves when the distance equals the limit.
        if (!(lwc1(rdram, talk_distance) > object::reference_distance::load(rdram, o))) {
            break;
        }
        set_f32(ctx, 12, object::pos_y::load(rdram, player_object(rdram)) - object::home_y::load(rdram, current(rdram)));
        GVDA_CALL(func_802A3634);
        if (!(get_f32(ctx, 0) < 500.0f)) {
            break;
        }
        o = current(rdram);
        const int32_t start = static_cast<int32_t>(object::behaviour_word_f4::load(rdram, o));
        const int32_t toward = object::reference_angle::load(rdram, o);
        // Narrowing to 16 bits takes the short way round. From 0x7000 to -0x7000 the plain
        // difference is -57344, which becomes 8192, so the yaw is limited to start plus 5376.
        const int16_t u = static_cast<int16_t>(toward - start);
        int32_t yaw;
        if (u <= 0) {
            yaw = u < -5375 ? start - 5376 : toward;
        } else {
            yaw = u > 5375 ? start + 5376 : toward;
        }
        object::heading::store(rdram, o, yaw);
        {
            StackFrame frame(ctx, 0x18);
            // The first four arguments go in registers and the fifth on the stack, so the frame
            // has to stay open through the call.
            sw(rdram, frame.outgoing_arg(0), f32_to_bits(0.0f));
            call_slot(rdram, ctx, fn::func_802C81B4, {12, f32_to_bits(3.0f), 0, 0});
        }
        object_sound_2(rdram, ctx, 0x60044001);
        break;
    }
    }
}

// The object whose surface the player stands on, or 0 in the air.
GVDA_FUNC(func_802C89F0) {
    const uint32_t p = player_object(rdram);
    if (p == 0) {
        // Without a player object both stored results keep their earlier values.
        return;
    }
    StackFrame frame(ctx, 0x28);
    const uint32_t surface_out = frame.slot(0x1C);
    // Cleared first, so a query that writes no surface is read as none and not as old stack
    // contents.
    sw(rdram, surface_out, 0);
    const float y = object::pos_y::load(rdram, p);
    set_f32(ctx, 12, object::pos_x::load(rdram, p));
    set_f32(ctx, 14, y);
    set_gpr(ctx, reg::a2, f32_to_bits(object::pos_z::load(rdram, p)));
    set_gpr(ctx, reg::a3, surface_out);
    GVDA_CALL(func_80381900);
    // A gap of 3.9 counts as standing and one of exactly 4 as airborne. Negating the test makes a
    // height that is not a number airborne as well.
    const bool airborne = !(std::fabs(y - get_f32(ctx, 0)) < 4.0f);
    uint32_t owner = 0;
    if (!airborne) {
        const uint32_t surface = lw(rdram, surface_out);
        // The owner is the word at 0x2C of the surface. Ground without an owner gives 0, so 0 does
        // not by itself mean the player is in the air.
        if (surface != 0 && lw(rdram, surface + 0x2C) != 0) {
            owner = lw(rdram, surface + 0x2C);
        }
    }
    sw(rdram, global::player_support_object, owner);
    object::standing_on::store(rdram, player_object(rdram), owner);
}

// Copies the player's coordinates as raw words to the three addresses given, so the float bits
// stay exact, and leaves the z word in v0.
GVDA_FUNC(func_802C8B4C) {
    const uint32_t x = gpr(ctx, reg::a0), y = gpr(ctx, reg::a1), z = gpr(ctx, reg::a2);
    sw(rdram, x, lw(rdram, player::pos_x::at(global::player_state)));
    sw(rdram, y, lw(rdram, player::pos_y::at(global::player_state)));
    const uint32_t last = lw(rdram, player::pos_z::at(global::player_state));
    sw(rdram, z, last);
    set_gpr(ctx, reg::v0, last);
}

// The first object a0 collided with that is not the player's, a debug line for each looked at.
GVDA_FUNC(func_802C8F40) {
    const uint32_t obj = gpr(ctx, reg::a0);
    uint32_t found = 0;
    for (int32_t i = 0; i < object::contact_count::load(rdram, obj); ++i) {
        set_gpr(ctx, reg::a0, contact_text);
        set_gpr(ctx, reg::a1, 0);
        GVDA_CALL(func_802CA5B8);
        // Contacts are an array of 4-byte addresses from 0x78, so entry 2 is at 0x80; only the
        // first contact_count entries are valid.
        const uint32_t other = lw(rdram, obj + 0x78 + 4 * static_cast<uint32_t>(i));
        if (other != player_object(rdram)) {
            found = other;
            break;
        }
    }
    // Stays 0 when there are no contacts or when the player is the only one.
    set_gpr(ctx, reg::v0, found);
}

// Clears the collisions of this frame on every object of the list a0; counts its timer down.
GVDA_FUNC(func_802C9388) {
    const uint32_t head = gpr(ctx, reg::a0);
    uint32_t o = object::next::load(rdram, head);
    BoundedWalk walk(object::pool_count, "object list");
    // The list is circular and its head ends the walk, so an empty list stops at once. The bound,
    // the size of the object pool, stops a damaged chain from looping forever.
    while (o != head && walk.next()) {
        // Zeroing the count is enough to drop the contacts; the addresses from 0x78 on stay but no
        // longer count.
        object::contact_count::store(rdram, o, 0);
        object::contact_kinds::store(rdram, o, 0);
        const int32_t t = object::overlap_off::load(rdram, o);
        // Stops at 0, so a value of 3 lasts three calls, and negative values are left alone.
        if (t > 0) {
            object::overlap_off::store(rdram, o, t - 1);
        }
        o = object::next::load(rdram, o);
    }
}

// Each object of list 0 against the rest of it and against lists 10, 6, 4, 5, 9 and 2.
GVDA_FUNC(func_802C94AC) {
    // List heads are 0x68 bytes apart, so list 10 is at 0x410 and list 2 at 0xD0.
    static constexpr uint32_t others[] = {0x410, 0x270, 0x1A0, 0x208, 0x3A8, 0xD0};
    const uint32_t first_head = lw(rdram, global::object_list_heads);
    uint32_t o = object::next::load(rdram, first_head);
    BoundedWalk walk(object::pool_count, "object list");
    while (o != first_head && walk.next()) {
        uint32_t head = lw(rdram, global::object_list_heads);
        // Starts after o, so earlier members are not paired again: for A, B and C this gives A
        // with B and C, then B with C.
        call_slot(rdram, ctx, fn::func_802C93F8, {o, object::next::load(rdram, o), head});
        for (uint32_t offset : others) {
            head = lw(rdram, global::object_list_heads) + offset;
            // The other lists are passed whole, from the first object after the head until the
            // head comes round again.
            call_slot(rdram, ctx, fn::func_802C93F8, {o, object::next::load(rdram, head), head});
        }
        o = object::next::load(rdram, o);
    }
}

// An empty list head a0 and the free list *a1 through n records of a3 bytes from a2.
GVDA_FUNC(func_802C97D0) {
    const uint32_t head = gpr(ctx, reg::a0);
    const uint32_t free_list = gpr(ctx, reg::a1);
    const uint32_t first = gpr(ctx, reg::a2);
    const uint32_t size = gpr(ctx, reg::a3);
    // The fifth argument sits at 0x10 above the caller's stack pointer, so it must be read before
    // a frame is opened here.
    const int32_t n = static_cast<int32_t>(lw(rdram, gpr(ctx, reg::sp) + 0x10));
    // A head whose two links point to itself is the empty list that the circular walks above
    // expect.
    sw(rdram, head, head);
    sw(rdram, head + 4, head);
    sw(rdram, free_list, first);
    uint32_t record = first;
    // The first word of each record links to the next: three records of 0x20 bytes chain offsets
    // 0, 0x20 and 0x40, and the last gets 0. n must be at least 1, since the first record is put
    // on the list in any case.
    for (int32_t k = 0; k < n - 1; ++k) {
        sw(rdram, record, record + size);
        record += size;
    }
    sw(rdram, record, 0);
}

// Unlike func_802CA5B8, it writes to the second text list and ignores the suppress byte.
GVDA_FUNC(func_802CA568) {
    if ((lw(rdram, global::debug_flags) & 1) != 0) {
        debug_line(rdram, ctx, global::debug_text_list_2, gpr(ctx, reg::a0), gpr(ctx, reg::a1));
    }
}

// Needs bit 0 of the debug flags and a zero suppress byte; otherwise the line is dropped without a
// result to tell the caller.
GVDA_FUNC(func_802CA5B8) {
    if ((lw(rdram, global::debug_flags) & 1) != 0 && lb(rdram, global::debug_text_suppress) == 0) {
        debug_line(rdram, ctx, global::debug_text_list, gpr(ctx, reg::a0), gpr(ctx, reg::a1));
    }
}

GVDA_FUNC(func_802CA8E8) { call_slot(rdram, ctx, fn::func_802CA680, {list_text, 0}); }

// One debug line per set bit 0-8 of the current object's move flags.
GVDA_FUNC(func_802CB394) {
    for (uint32_t k = 0; k <= 8; ++k) {
        if ((object::move_status::load(rdram, current(rdram)) & (1u << k)) != 0) {
            // Texts are 12 bytes apart, so bit 3 uses the one at offset 36. The object's address
            // goes along as the value.
            set_gpr(ctx, reg::a0, move_flag_texts + 12 * k);
            set_gpr(ctx, reg::a1, current(rdram));
            GVDA_CALL(func_802CA5B8);
        }
    }
}

// Copies four halfwords in a row to the record from offset 8 and returns the last one,
// sign-extended.
GVDA_FUNC(func_802CB564) {
    const uint32_t record = gpr(ctx, reg::a0);
    uint16_t last = 0;
    for (uint32_t i = 0; i < 4; ++i) {
        last = lhu(rdram, global::data_8033d2d2 + 2 * i);
        sh(rdram, record + 0x08 + 2 * i, last);
    }
    set_gpr(ctx, reg::v0, s16_word(static_cast<int16_t>(last)));
}

// Step i of n between the pair's start and end, through the step table.
GVDA_FUNC(func_802CBC7C) {
    const int8_t i = static_cast<int8_t>(gpr(ctx, reg::a0));
    const int32_t n = gpr_s(ctx, reg::a1);
    const uint32_t pair = gpr(ctx, reg::a2);
    const float start = static_cast<float>(lh(rdram, pair + 4));
    const float end = static_cast<float>(lh(rdram, pair + 6));
    // The table byte, not i itself, sets the progress, so the table shapes the motion between the
    // two ends.
    const float t = static_cast<float>(lbu(rdram, interpolation_steps + static_cast<int32_t>(i)));
    // With start 100, end 200, n 11 and a table byte of 5 this gives 150. n must not be 1, because
    // n - 1 is the divisor.
    const float value = start + (end - start) * t / static_cast<float>(n - 1);
    // Adding 0.5 before truncation toward zero rounds positive values to the nearest whole number:
    // 2.6 becomes 3.
    set_gpr(ctx, reg::v0, s16_word(trunc_w(static_cast<double>(value) + 0.5)));
}

// Swings around the halfword at 0x0A of the record: with a base of 100 and an amplitude of 10 the
// result stays between 90 and 110. The amplitude arrives as raw float bits because it follows an
// integer argument.
GVDA_FUNC(func_802CBF64) {
    const uint32_t record = gpr(ctx, reg::a0);
    const float amplitude = bits_to_f32(gpr(ctx, reg::a1));
    const uint16_t angle = static_cast<uint16_t>(gpr(ctx, reg::a2));
    const float value = amplitude * sine(rdram, angle) + static_cast<float>(lh(rdram, record + 0x0A));
    set_gpr(ctx, reg::v0, s16_word(trunc_w(static_cast<double>(value) + 0.5)));
}
