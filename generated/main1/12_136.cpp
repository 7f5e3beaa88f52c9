// Object behaviour routines, second group.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Per-kind words of the object record.
constexpr uint32_t word_f0 = 0xF0, word_f4 = 0xF4, word_f8 = 0xF8, phase_angle = 0xFA, word_fc = 0xFC;
// Lies two bytes into the word at 0x160, whose address sub-state 1 of func_802C65C0 hands to
// func_802C6538.
constexpr uint32_t target_angle_s16 = 0x162;

// Game data and scripts.
constexpr uint32_t grow_base = 0x80337D18;
// hover_table and scaled_table go to state_routine, but spawn_table goes to func_802C17BC, so the
// three are not interchangeable.
constexpr uint32_t hover_table = 0x80330B84, spawn_table = 0x80330BA0, scaled_table = 0x80330C20;
constexpr uint32_t rider_table = 0x80330C38, chaser_table = 0x80330CD4;
constexpr uint32_t carrier_script = 0x130023EC;
constexpr uint32_t waiting_action = 0x00020339;

uint32_t current(uint8_t* rdram) { return lw(rdram, global::current_object); }
uint32_t reference(uint8_t* rdram) { return lw(rdram, global::reference_object); }

void release(uint8_t* rdram, velkor_context* ctx) {
    set_gpr(ctx, reg::a0, current(rdram));
    GVDA_CALL(func_802A0568);
}

void state_routine(uint8_t* rdram, velkor_context* ctx, uint32_t table) {
    set_gpr(ctx, reg::a0, table);
    GVDA_CALL(func_802A3E30);
}

void sound(uint8_t* rdram, velkor_context* ctx, uint32_t request) {
    set_gpr(ctx, reg::a0, request);
    GVDA_CALL(func_802CA1E0);
}

// The angle is read from the object at the time of the call, so a new reference_angle has to be
// stored before this runs.
void turn_toward(uint8_t* rdram, velkor_context* ctx, uint32_t step) {
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(object::reference_angle::load(rdram, current(rdram))));
    set_gpr(ctx, reg::a1, step);
    GVDA_CALL(func_8029E5EC);
}

// Just x and z are passed, so the object's own height plays no part in the query. The result is
// taken from f0 at once, before another call can replace it.
float region_height(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t o = current(rdram);
    set_f32(ctx, 12, object::pos_x::load(rdram, o));
    set_f32(ctx, 14, object::pos_z::load(rdram, o));
    GVDA_CALL(func_80381BA0);
    return get_f32(ctx, 0);
}

} // namespace

// Hovers over the region height by its state routine; ends with the parent's state 2.
GVDA_FUNC(func_802C1204) {
    const float h = region_height(rdram, ctx);
    uint32_t o = current(rdram);
    // These values are refreshed ahead of the state routine, so it works with this frame's
    // heights. word_fc is a vertical offset from the reference object and is not set here.
    swc1(rdram, o + word_f4, h);
    swc1(rdram, o + word_f8, object::pos_y::load(rdram, reference(rdram)) + lwc1(rdram, o + word_fc));
    object::kind_float_128::store(rdram, o, 30.0f);
    GVDA_CALL(func_802A2320);
    state_routine(rdram, ctx, hover_table);
    GVDA_CALL(func_802A2644);
    o = current(rdram);
    if (object::state::load(rdram, object::parent::load(rdram, o)) == 2) {
        release(rdram, ctx);
    }
}

// State 2 for a large parameter, a held flag or a non-zero top byte of +0x188, else state 1.
GVDA_FUNC(func_802C1308) {
    uint32_t o = current(rdram);
    const int32_t parameter = object::parameter::load(rdram, o);
    // Parameters above 2 are all recorded as 3, so 7 is stored as 3. The early return also keeps
    // them from indexing the mask table below.
    if (parameter > 2) {
        sw(rdram, o + word_f0, 3);
        object::state::store(rdram, o, 2);
        return;
    }
    sw(rdram, o + word_f0, static_cast<uint32_t>(parameter));
    GVDA_CALL(func_8027A16C);
    o = current(rdram);
    // The parameter selects a 32-bit word: 2 reads the one 8 bytes into the table. v0 still holds
    // the flags from func_8027A16C, as no call comes between.
    const uint32_t mask =
        lw(rdram, global::indexed_parameter + 4 * static_cast<uint32_t>(object::parameter::load(rdram, o)));
    // The shift leaves just the top byte: 0x01000000 counts as set, 0x00FFFFFF does not.
    if ((gpr(ctx, reg::v0) & mask) != 0 || (object::parameter_word::load(rdram, o) >> 24) != 0) {
        object::state::store(rdram, o, 2);
    } else {
        object::state::store(rdram, o, 1);
    }
}

// Breaks open: children, a shake, debris and a sound child; ends or waits in state 5.
GVDA_FUNC(func_802C18D0) {
    set_gpr(ctx, reg::a0, spawn_table);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(object::parameter::load(rdram, current(rdram))));
    GVDA_CALL(func_802C17BC);
    set_gpr(ctx, reg::a0, 0);
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, f32_to_bits(46.0f));
    GVDA_CALL(func_802AAE8C);
    set_gpr(ctx, reg::a0, 20);
    set_gpr(ctx, reg::a1, 139);
    set_gpr(ctx, reg::a2, 0x3E99999A);
    set_gpr(ctx, reg::a3, lw(rdram, current(rdram) + word_f0));
    GVDA_CALL(func_802AE0CC);
    set_gpr(ctx, reg::a0, 0x3041C081);
    GVDA_CALL(func_802CA144);
    // Uses the same limit as func_802C1308: above 2 the object is released, otherwise it stays in
    // state 5.
    if (object::parameter::load(rdram, current(rdram)) > 2) {
        release(rdram, ctx);
    } else {
        object::state::store(rdram, current(rdram), 5);
        GVDA_CALL(func_8029F6BC);
    }
}

GVDA_FUNC(func_802C19C0) {
    // This comes before the table's routine, so whatever that routine changes has the last word.
    set_f32(ctx, 12, 2.0f);
    GVDA_CALL(func_8029F430);
    state_routine(rdram, ctx, scaled_table);
}

GVDA_FUNC(func_802C1A80) {}

// Rides on a carrier at a turned offset with a sideways sway.
GVDA_FUNC(func_802C1E10) {
    StackFrame frame(ctx, 0x80);
    // The frame leaves 64 bytes for the matrix, then holds three 16-bit angles at 0x60, three
    // floats at 0x68 and one word at 0x74. The space below 0x20 is left for outgoing arguments.
    const uint32_t matrix = frame.slot(0x20), angles = frame.slot(0x60), moved = frame.slot(0x68);
    const uint32_t found = frame.slot(0x74);
    uint32_t o = current(rdram);
    // Zero until a carrier has been found; after that the stored address is used on each frame and
    // no new search is made.
    uint32_t carrier = lw(rdram, o + word_f4);
    bool have_angle = false;
    int16_t a = 0;
    if (carrier != 0) {
        // Each angle is the low half of a 32-bit field, and the fields are 4 bytes apart; they are
        // packed here into consecutive 16-bit values.
        sh(rdram, angles + 0, lhu(rdram, carrier + 0xD2));
        sh(rdram, angles + 2, lhu(rdram, carrier + 0xD6));
        sh(rdram, angles + 4, lhu(rdram, carrier + 0xDA));
        set_gpr(ctx, reg::a0, matrix);
        set_gpr(ctx, reg::a1, o + 0x138);
        set_gpr(ctx, reg::a2, angles);
        GVDA_CALL(func_80379440);
        set_gpr(ctx, reg::a0, matrix);
        set_gpr(ctx, reg::a1, moved);
        set_gpr(ctx, reg::a2, current(rdram) + 0x138);
        GVDA_CALL(func_8029F200);
        o = current(rdram);
        // The position is rebuilt from the carrier's position plus the turned offset, so no error
        // accumulates over frames.
        object::pos_x::store(rdram, o, object::pos_x::load(rdram, carrier) + lwc1(rdram, moved));
        object::pos_y::store(rdram, o, object::pos_y::load(rdram, carrier) + lwc1(rdram, moved + 4));
        object::pos_z::store(rdram, o, object::pos_z::load(rdram, carrier) + lwc1(rdram, moved + 8));
        a = lh(rdram, carrier + 0xD2);
        have_angle = true;
    } else {
        set_gpr(ctx, reg::a0, carrier_script);
        GVDA_CALL(func_8029F95C);
        carrier = gpr(ctx, reg::v0);
        if (carrier != 0) {
            o = current(rdram);
            sw(rdram, o + word_f4, carrier);
            // The frame that finds the carrier does not move the object; it just records where it
            // stands relative to it. Object x 150 and carrier x 100 give an offset of 50.
            object::offset_x::store(rdram, o, object::pos_x::load(rdram, o) - object::pos_x::load(rdram, carrier));
            object::offset_y::store(rdram, o, object::pos_y::load(rdram, o) - object::pos_y::load(rdram, carrier));
            object::offset_z::store(rdram, o, object::pos_z::load(rdram, o) - object::pos_z::load(rdram, carrier));
            a = lh(rdram, carrier + 0xD2);
            have_angle = true;
        }
    }
    o = current(rdram);
    set_f32(ctx, 12, object::pos_x::load(rdram, o));
    set_f32(ctx, 14, object::pos_y::load(rdram, o));
    // z travels as raw bits in a2, being the third float argument; a3 gives the address where the
    // callee leaves its finding.
    set_gpr(ctx, reg::a2, f32_to_bits(object::pos_z::load(rdram, o)));
    set_gpr(ctx, reg::a3, found);
    GVDA_CALL(func_80381900);
    o = current(rdram);
    // The angle is copied only when the query found something and a carrier is known this frame;
    // otherwise a is just its initial 0 and the rotation is left alone.
    if (lw(rdram, found) != 0 && have_angle) {
        object::rotation_x::store(rdram, o, a);
    }
    // phase_angle is the low half of word_f8, which grows by 256 a frame, so the sway repeats
    // after 256 frames. It is added to offset_z each time and so acts as a speed of up to 20 a
    // frame, not as a displacement.
    const float sway = sine(rdram, lhu(rdram, o + phase_angle)) * 20.0f;
    swc1(rdram, o + word_fc, sway);
    sw(rdram, o + word_f8, lw(rdram, o + word_f8) + 256);
    object::offset_z::store(rdram, o, object::offset_z::load(rdram, o) + lwc1(rdram, o + word_fc));
    if (object::pos_y::load(rdram, reference(rdram)) > 1000.0f) {
        set_f32(ctx, 12, lwc1(rdram, current(rdram) + word_fc));
        GVDA_CALL(func_802A3634);
        if (get_f32(ctx, 0) > 3.0f) {
            set_gpr(ctx, reg::a0, 0x60050001);
            GVDA_CALL(func_802CA190);
        }
    }
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, rider_table);
    GVDA_CALL(func_802A34A4);
    // The masked bits are zero once per half cycle: counting from 0 in steps of 256, that is every
    // 32768 / 256 = 128 frames.
    if ((lw(rdram, current(rdram) + word_f8) & 0x7FFF) == 0) {
        GVDA_CALL(func_802A05D4);
    }
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, reference(rdram));
    GVDA_CALL(func_802A1424);
    if (gpr(ctx, reg::v0) != 0) {
        object::interaction::store(rdram, current(rdram), 0);
        GVDA_CALL(func_802A05B4);
    }
}

// Grows by 0.5 a frame from the base scale and vanishes after 4 frames.
GVDA_FUNC(func_802C2190) {
    if (object::state_timer::load(rdram, current(rdram)) == 0) {
        set_gpr(ctx, reg::a0, current(rdram));
        set_gpr(ctx, reg::a1, f32_to_bits(40.0f));
        GVDA_CALL(func_802A308C);
        const uint32_t o = current(rdram);
        object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) + 30.0f);
    }
    const float timer = static_cast<float>(object::state_timer::load(rdram, current(rdram)));
    // Computed from the timer and not accumulated: at timer 4 the scale is the base plus 2.
    set_f32(ctx, 12, lwc1(rdram, grow_base) + 0.5f * timer);
    GVDA_CALL(func_8029F430);
    object::opacity::store(rdram, current(rdram), 50);
    GVDA_CALL(func_802A2644);
    // First true at timer 5, after that pass has already set its scale and opacity.
    if (object::state_timer::load(rdram, current(rdram)) > 4) {
        release(rdram, ctx);
    }
}

// Six sub-states: wait for a touch, chase near home, turn back, pushed up, pushed back, rest.
GVDA_FUNC(func_802C65C0) {
    GVDA_CALL(func_802A2320);
    // Sub-state 0 skips this test. A hit in any other sub-state, the push and the rest included,
    // selects 3 before the switch, so the push begins in the same pass.
    if (object::sub_state::load(rdram, current(rdram)) != 0) {
        set_gpr(ctx, reg::a0, chaser_table);
        set_gpr(ctx, reg::a1, 0x50244081);
        set_gpr(ctx, reg::a2, lw(rdram, current(rdram) + word_f4));
        GVDA_CALL(func_802A4360);
        if (gpr(ctx, reg::v0) != 0) {
            object::sub_state::store(rdram, current(rdram), 3);
        }
    }
    uint32_t o = current(rdram);
    // word_f8 is the step within sub-state 1. Clearing it everywhere else makes each new chase
    // begin with aiming, step 0.
    if (object::sub_state::load(rdram, o) != 1) {
        sw(rdram, o + word_f8, 0);
    }
    switch (object::sub_state::load(rdram, o)) {
    case 0: {
        const uint32_t contact = object::move_status::load(rdram, o);
        if ((contact & 0x1) != 0) {
            sound(rdram, ctx, 0x502F0081);
        }
        // Either of the two low bits starts the chase, but the sound needs bit 0: a status of 2
        // moves on silently. The spot of contact becomes the home that sub-state 2 measures its
        // drop from.
        if ((contact & 0x3) != 0) {
            o = current(rdram);
            object::home_x::store(rdram, o, object::pos_x::load(rdram, o));
            object::home_y::store(rdram, o, object::pos_y::load(rdram, o));
            object::home_z::store(rdram, o, object::pos_z::load(rdram, o));
            object::sub_state::store(rdram, o, 1);
        }
        break;
    }
    case 1:
        object::forward_speed::store(rdram, o, 5.0f);
        GVDA_CALL(func_802A15AC);
        // Beyond 1000 the object takes its angle from func_802A2748, and neither the step nor its
        // counter advances.
        if (get_f32(ctx, 0) > 1000.0f) {
            GVDA_CALL(func_802A2748);
            object::reference_angle::store(rdram, current(rdram), gpr_s(ctx, reg::v0));
        } else {
            o = current(rdram);
            const int32_t step = lw_s(rdram, o + word_f8);
            // Step 1 is the dash: speed 15 replaces the 5 set above. The counter starts at 0 and
            // passes 50 on the 51st pass, which returns to aiming.
            if (step == 1) {
                object::forward_speed::store(rdram, o, 15.0f);
                sw(rdram, o + word_fc, lw(rdram, o + word_fc) + 1);
                if (lw_s(rdram, o + word_fc) > 50) {
                    sw(rdram, o + word_f8, 0);
                }
            } else if (step == 0) {
                sw(rdram, o + word_fc, 0);
                set_gpr(ctx, reg::a0, o);
                set_gpr(ctx, reg::a1, reference(rdram));
                GVDA_CALL(func_8029E694);
                object::reference_angle::store(rdram, current(rdram), gpr_s(ctx, reg::v0));
                o = current(rdram);
                set_gpr(ctx, reg::a0, static_cast<uint32_t>(object::reference_angle::load(rdram, o)));
                set_gpr(ctx, reg::a1, static_cast<uint32_t>(object::heading::load(rdram, o)));
                GVDA_CALL(func_802A11A8);
                // The dash waits until the result for the wanted angle and the current heading is
                // under 2048, so the object first turns toward the reference object.
                if (gpr_s(ctx, reg::v0) < 2048) {
                    o = current(rdram);
                    sw(rdram, o + word_f8, 1);
                    object::vel_y::store(rdram, o, 20.0f);
                    sound(rdram, ctx, 0x90444081);
                }
            }
        }
        // The callee gets the address of the angle and can change it, so this has to come before
        // turn_toward reads it.
        set_gpr(ctx, reg::a0, current(rdram) + 0x160);
        GVDA_CALL(func_802C6538);
        if (gpr(ctx, reg::v0) != 0) {
            object::sub_state::store(rdram, current(rdram), 2);
        }
        turn_toward(rdram, ctx, 512);
        break;
    case 2:
        object::forward_speed::store(rdram, o, 5.0f);
        // Turning is finished when the heading equals the target exactly; the chase then resumes
        // on the next pass.
        if (lh(rdram, o + target_angle_s16) == object::heading_s16::load(rdram, o)) {
            object::sub_state::store(rdram, o, 1);
        }
        // With a home height of 500, a height of 299 releases the object and 300 does not.
        if (object::pos_y::load(rdram, o) - object::home_y::load(rdram, o) < -200.0f) {
            release(rdram, ctx);
        }
        turn_toward(rdram, ctx, 1024);
        break;
    case 3:
        // Flag 0x8 stays off during the push and is put back in sub-state 4 once bit 0 of the move
        // status is set. This case hands over to 4 at once, so the launch speeds are given once
        // per hit.
        object::flags::store(rdram, o, object::flags::load(rdram, o) & ~0x8u);
        object::forward_speed::store(rdram, o, -10.0f);
        object::vel_y::store(rdram, o, 30.0f);
        sound(rdram, ctx, 0x90444081);
        object::sub_state::store(rdram, current(rdram), 4);
        break;
    case 4:
        object::forward_speed::store(rdram, o, -10.0f);
        if ((object::move_status::load(rdram, o) & 0x1) != 0) {
            object::sub_state::store(rdram, o, 5);
            object::vel_y::store(rdram, o, 0.0f);
            // word_fc also counts dash passes, so it must be zeroed before sub-state 5 uses it to
            // time the rest.
            sw(rdram, o + word_fc, 0);
            object::flags::store(rdram, o, object::flags::load(rdram, o) | 0x8u);
            object::interaction::store(rdram, o, 0);
        }
        break;
    case 5:
        object::forward_speed::store(rdram, o, 2.0f);
        sw(rdram, o + word_fc, lw(rdram, o + word_fc) + 1);
        // The rest lasts 31 passes, then the object waits for contact again and takes a new home.
        if (lw_s(rdram, o + word_fc) >= 31) {
            object::sub_state::store(rdram, o, 0);
        }
        break;
    default:
        break;
    }
    set_gpr(ctx, reg::a0, 0);
    // Of the speeds set above, just the dash's 15 selects 3.0; -10, 2 and 5 select 1.0.
    set_gpr(ctx, reg::a1, f32_to_bits(object::forward_speed::load(rdram, current(rdram)) < 10.0f ? 1.0f : 3.0f));
    GVDA_CALL(func_8029F514);
    if ((object::move_status::load(rdram, current(rdram)) & 0x3) != 0) {
        set_gpr(ctx, reg::a0, 1);
        set_gpr(ctx, reg::a1, 23);
        set_gpr(ctx, reg::a2, 0x90434081);
        GVDA_CALL(func_802BECB0);
    }
    o = current(rdram);
    const uint32_t parent = object::parent::load(rdram, o);
    // An object that is its own parent has nobody to report to and skips this.
    if (parent != o) {
        set_gpr(ctx, reg::a0, o);
        GVDA_CALL(func_802A46CC);
        if (gpr(ctx, reg::v0) != 0) {
            release(rdram, ctx);
        }
        // Tested after the releases above, so an object that has become inactive in this pass sets
        // the parent's word before the routine ends.
        if (object::active::load(rdram, current(rdram)) == 0) {
            object::variable_0::store(rdram, object::parent::load(rdram, current(rdram)), 1);
        }
    }
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(-50));
    GVDA_CALL(func_802A2348);
}

// Counts +0xD0 down by 512 in sub-state 10, then leaves for state 1 or 2.
GVDA_FUNC(func_802C76D4) {
    uint32_t o = current(rdram);
    if (object::sub_state::load(rdram, o) == 10) {
        // The stop test comes before the step, so an overshoot lasts one pass: 700 goes to 188,
        // then -324, and is then set to 0 as the state changes.
        if (object::rotation_x::load(rdram, o) <= 0) {
            object::angular_speed_x::store(rdram, o, 0);
            object::rotation_x::store(rdram, o, 0);
            object::state::store(rdram, o, object::parameter::load(rdram, o) != 0 ? 2 : 1);
        } else {
            object::angular_speed_x::store(rdram, o, -512);
            object::rotation_x::store(rdram, o, object::rotation_x::load(rdram, o) + object::angular_speed_x::load(rdram, o));
        }
        return;
    }
    object::forward_speed::store(rdram, o, 0.0f);
    object::angular_speed_x::store(rdram, o, 0);
    object::angular_speed_y::store(rdram, o, 0);
    object::angular_speed_z::store(rdram, o, 0);
    if (object::parameter::load(rdram, o) != 0) {
        GVDA_CALL(func_802C7428);
    } else {
        GVDA_CALL(func_802C75FC);
    }
    o = current(rdram);
    const int32_t timer = object::state_timer::load(rdram, o);
    const uint32_t record = lw(rdram, global::player_state_pointer);
    // The wait ends at timer 101, or already at 31 if the player's record holds waiting_action.
    // Sub-state 10 then starts the countdown on the next pass.
    if (timer > 100 || (lw(rdram, record + 0xC) == waiting_action && timer > 30)) {
        object::sub_state::store(rdram, o, 10);
    }
}

// Sits 5 above the region height at scale (0.5, 1, 0.5).
GVDA_FUNC(func_802C7D90) {
    // The height is kept in a local across the scale call, which may reuse f0.
    const float h = region_height(rdram, ctx);
    set_gpr(ctx, reg::a0, current(rdram));
    // The floats go as raw bits in a1 to a3 because the first argument is an integer, which rules
    // out the float registers.
    set_gpr(ctx, reg::a1, f32_to_bits(0.5f));
    set_gpr(ctx, reg::a2, f32_to_bits(1.0f));
    set_gpr(ctx, reg::a3, f32_to_bits(0.5f));
    GVDA_CALL(func_8029F3D0);
    object::pos_y::store(rdram, current(rdram), h + 5.0f);
}
