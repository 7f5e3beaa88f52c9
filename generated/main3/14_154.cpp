// Player-aware object with state handlers, and render callbacks.
#include "gvda/game.h"
#include "gvda/records.h"
#include "14_172.h"

#include <algorithm>
#include <cstdlib>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;

namespace {

constexpr uint32_t time_table = 0x80330480;   // rows {s16 sign, s16 factor, s16 end time}
constexpr uint32_t sight_distance = 0x80337B48; // f32
constexpr uint32_t ride_step = 0x8033D2CC;      // s16
constexpr uint32_t render_object = global::display_ancestor_24;
constexpr uint32_t render_held_node = global::display_object;

using sight = Field<uint32_t, 0xF4>;
using word_f8 = Field<uint32_t, 0xF8>;
using distance_fc = Field<float, 0xFC>;
using counter_fc = Field<int32_t, 0xFC>;
using launch_angle = Field<int16_t, 0x10A>;
using launch_power = Field<int16_t, 0x10C>;
using launch_step = Field<int16_t, 0x10E>;
using origin_angle = Field<int16_t, 0x112>;
using flag_150 = Field<int32_t, 0x150>;
using target_opacity = Field<int16_t, 0x1AC>;
using begin_flag = Field<int16_t, 0x1B2>;
using floor_kind = Field<int16_t, 0x1B8>;
using word_184 = Field<int32_t, 0x184>;

} // namespace

// Animation 17; v0 = 1 at its end while the player is within 700 and faces away from the
// object's angle to it by more than 0x6000.
GVDA_FUNC(func_802B67D4) {
    GVDA_CALL(func_802A05B4);
    start_animation(rdram, ctx, 17);
    // The result stays in a local and reaches v0 only at the end, because func_8029FEA4 runs in
    // between and a call may overwrite v0.
    uint32_t result = 0;
    if (animation_ended(rdram, ctx)) {
        const uint32_t o = current(rdram);
        if (object::reference_distance::load(rdram, o) < 700.0f) {
            const int32_t yaw = object::heading_s16::load(rdram, player_object(rdram));
            // A full turn is 0x10000, so 0x6000 is 135 degrees, and a difference of exactly 0x6000
            // still gives 0.
            if (angle_difference(rdram, ctx, yaw, lh(rdram, o + 0x162)) > 0x6000) {
                result = 1;
            }
        }
    }
    GVDA_CALL(func_8029FEA4);
    word_f8::store(rdram, current(rdram), 0);
    set_gpr(ctx, reg::v0, result);
}

// Angular speeds of a0 by the s16 speed a1 along the current object's angle to the origin,
// turned by half a turn.
GVDA_FUNC(func_802B6E40) {
    const uint32_t obj = gpr(ctx, reg::a0);
    // Only the low 16 bits of a1 count, read as signed, so 0xFFFF means -1.
    const float speed = static_cast<float>(static_cast<int16_t>(gpr(ctx, reg::a1)));
    // The angle comes from the current object, although the speeds go to the object in a0. The
    // cast wraps the half turn: 0x2000 - 0x8000 becomes 0xA000.
    const uint16_t a = static_cast<uint16_t>(origin_angle::load(rdram, current(rdram)) - 0x8000);
    object::angular_speed_x::store(rdram, obj, trunc_w(cosine(rdram, a) * speed));
    object::angular_speed_z::store(rdram, obj, trunc_w(-sine(rdram, a) * speed));
}

// Timed drive of the object running behaviour 0x13001920 through the time table.
GVDA_FUNC(func_802B6EE0) {
    const uint32_t t = find_object(rdram, ctx, 0x13001920);
    if (t == 0) {
        set_action(rdram, 0);
    } else {
        const int32_t timer = timer_of(rdram);
        int32_t previous_end = 0;
        bool active = false;
        // Rows are 6 bytes apart and an end time of 0 closes the table. The search takes the first
        // row whose end lies beyond the timer, so end times have to ascend.
        for (uint32_t row = time_table;; row += 6) {
            const int16_t end = lh(rdram, row + 4);
            if (end == 0) {
                break;
            }
            if (end > timer) {
                const int32_t factor = lh(rdram, row + 2);
                // A sign of 0 or less ramps up from 0 at the row's start, and a positive sign
                // ramps down to 0 on its last frame. With factor 4, previous end 10, end 20 and
                // timer 13, the first gives 4 * 3 = 12 and the second 4 * 6 = 24.
                const int16_t v = static_cast<int16_t>(lh(rdram, row) <= 0 ? factor * (timer - previous_end)
                                                                            : factor * (end - timer - 1));
                set_gpr(ctx, reg::a0, t);
                set_gpr(ctx, reg::a1, s16_word(v));
                GVDA_CALL(func_802B6E40);
                // Speed 0, as on the first frame of an upward ramp or the last of a downward one,
                // makes no sound.
                if (v != 0) {
                    sound_at(rdram, ctx, 0x41150001, t + object::sound_position);
                }
                active = true;
                break;
            }
            previous_end = end;
        }
        // No row matched: the timer has reached the last end time, or the table has no rows. The
        // drive is over and the action returns to 0.
        if (!active) {
            const uint32_t o = current(rdram);
            object::state::store(rdram, o, 0);
            object::angular_speed_x::store(rdram, o, 0);
            object::angular_speed_z::store(rdram, o, 0);
            object::rotation_x::store(rdram, o, 0);
            object::rotation_z::store(rdram, o, 0);
        }
    }
    GVDA_CALL(func_8029FEA4);
}

// v0 = 1 when the object has fallen far below its home or landed on a floor of kind 1 or 10.
GVDA_FUNC(func_802B711C) {
    const uint32_t o = current(rdram);
    const int32_t act = action_of(rdram, o);
    uint32_t result = 0;
    // Actions 2 and 19 give 0 however far the object has fallen and whatever floor it is on.
    if (act != 2 && act != 19) {
        // With home at 300, the fall counts below -700, but not at -700 itself.
        if (object::pos_y::load(rdram, o) < object::home_y::load(rdram, o) - 1000.0f) {
            result = 1;
        } else if ((object::move_status::load(rdram, o) & 1) != 0) {
            // The floor kind is consulted only while move-status bit 0 reports floor contact, so a
            // kind kept from an earlier landing does not count in the air.
            const int16_t kind = floor_kind::load(rdram, o);
            result = kind == 1 || kind == 10 ? 1 : 0;
        }
    }
    set_gpr(ctx, reg::v0, result);
}

// Held state 1: carried by the player, taking its pitch, spin and yaw.
GVDA_FUNC(func_802B72D4) {
    uint32_t o = current(rdram);
    // This word also carries the sight bits that func_802B75A4 writes into its low byte, so just
    // the one flag is masked out.
    sight::store(rdram, o, sight::load(rdram, o) & ~0x20000u);
    object::overlap_off::store(rdram, o, -1);
    // The step runs 0, 1, 2: sound and first animation, wait for its end, then animation 2. Step 2
    // has no case, so the object stays there until something sets the step back to 0.
    switch (launch_step::load(rdram, o)) {
    case 0:
        object_sound(rdram, ctx, 0x50050081);
        set_gpr(ctx, reg::a0, 3);
        set_gpr(ctx, reg::a1, 1);
        GVDA_CALL(func_802A01D8);
        launch_step::store(rdram, current(rdram), 1);
        break;
    case 1:
        if (animation_ended(rdram, ctx)) {
            start_animation(rdram, ctx, 2);
            launch_step::store(rdram, current(rdram), 2);
        }
        break;
    default: break;
    }
    o = current(rdram);
    const uint32_t p = player_object(rdram);
    object::move_status::store(rdram, o, 0);
    // Pitch and spin are copied again on each held frame, so after release these fields keep the
    // values of the last one. Only the low 16 bits survive the cast.
    launch_angle::store(rdram, o, static_cast<int16_t>(object::angle_x::load(rdram, p)));
    launch_power::store(rdram, o, static_cast<int16_t>(object::angular_speed_y::load(rdram, p)));
    object::heading::store(rdram, o, object::heading::load(rdram, p));
}

// Per-frame routine: what the object sees, its held-state handler, floor alignment and the
// opacity fade.
GVDA_FUNC(func_802B75A4) {
    uint32_t o = current(rdram);
    const float x = object::pos_x::load(rdram, o), z = object::pos_z::load(rdram, o);
    // Horizontal distance from the world origin, height ignored: x = 300 and z = 400 give 500. It
    // is a float at +0xFC, the offset where func_802B7EF0 keeps an integer count for its own
    // object.
    distance_fc::store(rdram, o, square_root(rdram, ctx, x * x + z * z));
    // Negating both coordinates points the angle from the object towards the origin. It must be
    // stored before d2 is taken below.
    origin_angle::store(rdram, current(rdram), angle_of(rdram, ctx, -z, -x));
    o = current(rdram);
    const int32_t yaw = object::heading_s16::load(rdram, o);
    const int32_t d1 = angle_difference(rdram, ctx, yaw, lh(rdram, o + 0x162));
    const int32_t d2 = angle_difference(rdram, ctx, yaw, origin_angle::load(rdram, current(rdram)));
    o = current(rdram);
    // Only the low byte is rebuilt each frame. Higher bits hold flags used elsewhere, such as
    // 0x20000 in func_802B72D4 and 0x10000 in func_802B7EF0.
    uint32_t bits = sight::load(rdram, o) & ~0xFFu;
    // The limits are 45 degrees to the angle at +0x162 and, on the next line, 78.75 degrees
    // (0x3800) to the origin.
    if (d1 < 8192) bits |= 0x02;
    if (d2 < 0x3800) bits |= 0x04;
    if (distance_fc::load(rdram, o) < 1000.0f) bits |= 0x10;
    if (lwc1(rdram, sight_distance) > object::reference_distance::load(rdram, o)) bits |= 0x08;
    sight::store(rdram, o, bits);

    // The sight word is already stored, so the handlers read this frame's bits. States 2 and 3
    // share a handler, and values above 3 run none.
    switch (object::secondary_state::load(rdram, o)) {
    case 0: GVDA_CALL(func_802B71E4); break;
    case 1: GVDA_CALL(func_802B72D4); break;
    case 2:
    case 3: GVDA_CALL(func_802B7418); break;
    default: break;
    }
    GVDA_CALL(func_802A4F58);

    o = current(rdram);
    if (action_of(rdram, o) != 4) {
        const int32_t opacity = object::opacity::load(rdram, o);
        const int32_t goal = target_opacity::load(rdram, o);
        if (opacity != goal) {
            // The fade moves 20 a frame and the clamp makes both ends exact: towards 255 it goes
            // 240, 255 and towards 0 it goes 15, 0.
            object::opacity::store(rdram, o, std::clamp(goal > opacity ? opacity + 20 : opacity - 20, 0, 255));
        }
    }
}

// Display-node callback: the drawing layer by the drawn object's opacity and a 16-byte list
// that clears a geometry mode when the object asks for it; v0 = the list.
GVDA_FUNC(func_802B7D44) {
    if (gpr(ctx, reg::a0) != 1) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const uint32_t node_address = gpr(ctx, reg::a1);
    const uint32_t held = lw(rdram, render_held_node);
    // A held node, when set, supplies the object through its word at +0x1C; otherwise the object
    // being rendered is used.
    const uint32_t o = held != 0 ? lw(rdram, held + 0x1C) : lw(rdram, render_object);
    const uint16_t flags = node::flags::load(rdram, node_address);
    // The low byte of the flags is kept and the layer in the high byte replaced: 0x0203 becomes
    // 0x0103 at opacity 255 and 0x0503 at any other.
    node::flags::store(rdram, node_address,
                       static_cast<uint16_t>((flags & 0xFF) | (object::opacity::load(rdram, o) == 255 ? 0x100 : 0x500)));
    set_gpr(ctx, reg::a0, 16);
    GVDA_CALL(func_80278F2C);
    const uint32_t block = gpr(ctx, reg::v0);
    // If the allocation fails there is no list to return, but the layer chosen above stays in the
    // node.
    if (block == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // The write position moves while block keeps the start for v0. Without the optional command
    // the end command goes first and the last 8 bytes stay unused.
    uint32_t at = block;
    if (begin_flag::load(rdram, o) != 0) {
        sw(rdram, at, 0xB6000000);
        sw(rdram, at + 4, 0x00020000);
        at += 8;
    }
    sw(rdram, at, 0xB8000000);
    sw(rdram, at + 4, 0);
    set_gpr(ctx, reg::v0, block);
}

// Ride counter of the object held in +0xF8.
GVDA_FUNC(func_802B7EF0) {
    uint32_t o = current(rdram);
    const uint32_t q = word_f8::load(rdram, o);
    if (object::standing_on::load(rdram, q) == o && action_of(rdram, q) == 13 && (sight::load(rdram, q) & 0x10000) != 0) {
        set_action(rdram, 2);
    }
    // This flag latches: nothing here clears it, so the count goes on even after the condition
    // that set it has passed.
    if (word_184::load(rdram, q) == 1 && (action_of(rdram, q) == 3 || object::secondary_state::load(rdram, q) != 0)) {
        flag_150::store(rdram, current(rdram), 1);
    }
    o = current(rdram);
    if (flag_150::load(rdram, o) != 0) {
        // The wait grows with the parameter. With parameter 3 and a ride step of 5 the limit is 2
        // * 25 = 50, and action 2 is set once the count reads 51. The test comes before the
        // increment.
        if ((object::parameter::load(rdram, o) - 1) * (lh(rdram, ride_step) + 20) < counter_fc::load(rdram, o)) {
            set_action(rdram, 2);
        }
        o = current(rdram);
        counter_fc::store(rdram, o, counter_fc::load(rdram, o) + 1);
    } else {
        counter_fc::store(rdram, o, 0);
    }
}
