// Object behaviour routines between 0x8030699C and 0x8030AABC.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// These offsets carry per-object working state from one run to the next, and each routine gives
// them its own meaning. For example +0xFC is an integer turn step in func_80307CF8 but a float
// swing in func_80309354, so a type or value learned in one routine does not hold in another.
constexpr uint32_t word_f0 = 0xF0, word_f4 = 0xF4, word_f8 = 0xF8, word_fc = 0xFC, word_100 = 0x100;
constexpr uint32_t word_104 = 0x104, word_108 = 0x108;
constexpr uint32_t arm_holds = 0x1B2; // s16 of the linked object

// Game data.
constexpr uint32_t selector = 0x80361258; // s16
// The first table is indexed by the object's parameter in 4-byte words. The other two are indexed
// by the selector, one byte and one word per entry.
constexpr uint32_t script_table = 0x80332A70, byte_table = 0x80332A78, word_table = 0x80332A7C;
constexpr uint32_t bound_a = 0x80338AA4, bound_b = 0x80338AA8;
// Steps take one s16 per parameter. Delays take a row of 8 bytes per parameter, with one s16 per
// selector value 0 to 3.
constexpr uint32_t step_table = 0x80332AE4, delay_table = 0x80332AE8;
constexpr uint32_t spin_source = 0x8033B1C4; // f32 of the player state record
constexpr uint32_t turn_counter = 0x8033B223;
constexpr uint32_t arm_drop = 0x80338C1C, fall_a = 0x80338C20, fall_b = 0x80338C24;
constexpr uint32_t spinner_block = 0x80332BF0, follower_block = 0x80332C00;

// Reads the pointer from game memory each time. Routines fetch it again after GVDA_CALL instead of
// relying on a copy taken before the call.
uint32_t current(uint8_t* rdram) { return lw(rdram, global::current_object); }
uint32_t reference(uint8_t* rdram) { return lw(rdram, global::reference_object); }
int32_t sel(uint8_t* rdram) { return lh(rdram, selector); }

int32_t random_choice(uint8_t* rdram, velkor_context* ctx, uint32_t base, uint32_t spacing, uint32_t count) {
    set_gpr(ctx, reg::a0, base);
    set_gpr(ctx, reg::a1, spacing);
    set_gpr(ctx, reg::a2, count);
    GVDA_CALL(func_802FA9D8);
    return gpr_s(ctx, reg::v0);
}

// Callers bracket a move with this: phase 0 before the position changes, phase 1 after it.
void displacement(uint8_t* rdram, velkor_context* ctx, uint32_t phase) {
    set_gpr(ctx, reg::a0, phase);
    GVDA_CALL(func_802F9904);
}

} // namespace

GVDA_FUNC(func_8030699C) {
    const int32_t i = object::parameter::load(rdram, current(rdram));
    // The parameter is read once before the call and kept in i, because the choice of 3 or 4 below
    // still needs it afterwards.
    set_gpr(ctx, reg::a0, lw(rdram, script_table + 4 * static_cast<uint32_t>(i)));
    GVDA_CALL(func_80277F50);
    const uint32_t o = current(rdram);
    object::collision_data::store(rdram, o, gpr(ctx, reg::v0));
    sw(rdram, o + word_f8, i != 0 ? 3 : 4);
    sw(rdram, o + word_fc, lbu(rdram, byte_table + static_cast<uint32_t>(sel(rdram))));
}

GVDA_FUNC(func_80306CC4) {
    const uint32_t o = current(rdram);
    const int32_t s = sel(rdram);
    // Selector 3 fills only the bound and leaves +0x100 as it was. Other selectors fill both
    // words. The values are copied as raw 32-bit words, so float bits pass through unchanged.
    if (s == 3) {
        sw(rdram, o + word_f8, lw(rdram, bound_b));
    } else {
        sw(rdram, o + word_100, lw(rdram, word_table + 4 * static_cast<uint32_t>(s)));
        sw(rdram, o + word_f8, lw(rdram, bound_a));
    }
}

GVDA_FUNC(func_80307C88) {
    const uint32_t o = current(rdram);
    const uint32_t i = static_cast<uint32_t>(object::parameter::load(rdram, o));
    const uint32_t s = static_cast<uint32_t>(sel(rdram));
    // With parameter 1 and selector 2 the delay comes from byte 8 + 4 = 12 of its table, and the
    // step from byte 2 of the step table. Both are signed halfwords widened to 32 bits.
    sw(rdram, o + word_f4, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, delay_table + 8 * i + 2 * s))));
    const uint32_t step = static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, step_table + 2 * i)));
    // +0x108 keeps the step as loaded, while +0xFC is the working copy whose sign func_80307CF8
    // may flip.
    sw(rdram, o + word_108, step);
    sw(rdram, o + word_fc, step);
}

// Turns +0xD4 in steps toward its target, waits, then moves the target on.
GVDA_FUNC(func_80307CF8) {
    uint32_t o = current(rdram);
    // The angle before turning is kept so that the speed can be taken as the difference at the
    // end.
    const int32_t s = object::rotation_y::load(rdram, o);
    if (lw(rdram, o + word_104) != 0) {
        sw(rdram, o + word_104, lw(rdram, o + word_104) - 1);
    }
    // A zero delay word switches the turning off altogether, and the speed computed below then
    // comes out as 0.
    if (lw(rdram, o + word_f4) != 0) {
        set_gpr(ctx, reg::a0, lw(rdram, o + word_f8));
        set_gpr(ctx, reg::a1, 200);
        GVDA_CALL(func_802FA748);
        o = current(rdram);
        // The target moves on only when the turn call reports arrival and the timer has passed the
        // delay, so both conditions restart the cycle together.
        if (gpr(ctx, reg::v0) != 0 && lw_s(rdram, o + word_f4) < object::state_timer::load(rdram, o)) {
            sw(rdram, o + word_f8, lw(rdram, o + word_f8) + lw(rdram, o + word_fc));
            object::state_timer::store(rdram, o, 0);
            if (sel(rdram) == 2) {
                // +0x104 is a hold time: no new direction is drawn until it has counted down to
                // zero. The target has already moved by the old step, so a new direction first
                // shows at the next advance.
                if (lw(rdram, o + word_104) == 0) {
                    GVDA_CALL(func_80383BB0);
                    const uint32_t u = gpr(ctx, reg::v0);
                    o = current(rdram);
                    // Three of the four values of the low two bits keep the loaded direction. For
                    // example 6 gives 2 and keeps it, while 8 gives 0 and reverses it.
                    if ((u & 3) != 0) {
                        sw(rdram, o + word_fc, lw(rdram, o + word_108));
                        sw(rdram, current(rdram) + word_104,
                           static_cast<uint32_t>(random_choice(rdram, ctx, 90, 60, 4)));
                    } else {
                        sw(rdram, o + word_fc, static_cast<uint32_t>(-lw_s(rdram, o + word_108)));
                        sw(rdram, current(rdram) + word_104,
                           static_cast<uint32_t>(random_choice(rdram, ctx, 30, 30, 3)));
                    }
                }
                sw(rdram, current(rdram) + word_f4, static_cast<uint32_t>(random_choice(rdram, ctx, 10, 20, 3)));
            }
        }
    }
    o = current(rdram);
    object::angular_speed_y::store(rdram, o, object::rotation_y::load(rdram, o) - s);
    if (object::parameter::load(rdram, o) == 0) {
        GVDA_CALL(func_803839CC);
    }
}

// Swings +0xFC between -bound and 0, lifting the object or moving it on a circle.
GVDA_FUNC(func_80309354) {
    uint32_t o = current(rdram);
    // The swing rests at each end until the timer passes 10, since reaching an end resets the
    // timer.
    if (object::state_timer::load(rdram, o) > 10) {
        swc1(rdram, o + word_fc, lwc1(rdram, o + word_fc) + lwc1(rdram, o + word_100));
        set_gpr(ctx, reg::a0, o + word_fc);
        // An integer first argument makes the o32 calling convention pass the float limits in a1
        // and a2, hence the bit copies instead of float registers.
        set_gpr(ctx, reg::a1, f32_to_bits(-lwc1(rdram, o + word_f8)));
        set_gpr(ctx, reg::a2, f32_to_bits(0.0f));
        GVDA_CALL(func_802FA2BC);
        if (gpr(ctx, reg::v0) != 0) {
            o = current(rdram);
            // Flipping the step's sign sends the swing back toward the other limit.
            swc1(rdram, o + word_100, -lwc1(rdram, o + word_100));
            object::state_timer::store(rdram, o, 0);
        }
    }
    displacement(rdram, ctx, 0);
    o = current(rdram);
    // A nonzero factor selects vertical motion measured from home, so errors do not build up. A
    // swing of -50 with factor -2 puts the object 100 above home.
    if (lwc1(rdram, o + word_f4) != 0.0f) {
        object::pos_y::store(rdram, o, object::home_y::load(rdram, o) + lwc1(rdram, o + word_fc) * lwc1(rdram, o + word_f4));
    } else {
        set_f32(ctx, 12, lwc1(rdram, o + word_fc));
        GVDA_CALL(func_802F9820);
    }
    displacement(rdram, ctx, 1);
}

// Spins fast while touched, slows to 400 otherwise; each full turn counts 4 in a game byte.
GVDA_FUNC(func_80309B64) {
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, spinner_block);
    GVDA_CALL(func_802A34A4);
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, reference(rdram));
    GVDA_CALL(func_802A1424);
    uint32_t o = current(rdram);
    int32_t r;
    if (gpr(ctx, reg::v0) != 0) {
        // +0xF8 latches the touch so the sound plays only on its first run. The untouched branch
        // clears it again.
        if (lw(rdram, o + word_f8) == 0) {
            set_gpr(ctx, reg::a0, 0x3064C081);
            GVDA_CALL(func_802CA1E0);
            o = current(rdram);
            sw(rdram, o + word_f8, lw(rdram, o + word_f8) + 1);
        }
        // The speed is recomputed from the player value on every touched run. A value of 5.0 gives
        // 1000 + 1000 = 2000.
        r = trunc_w(lwc1(rdram, spin_source) * 200.0f) + 1000;
    } else {
        sw(rdram, o + word_f8, 0);
        r = object::angular_speed_y::load(rdram, o) - 50;
        // At idle, 400 - 50 falls below the floor each time, so the accumulator is cleared before
        // 400 is added and no turn is counted at that speed.
        if (r < 400) {
            r = 400;
            sw(rdram, o + word_f4, 0);
        }
    }
    object::angular_speed_y::store(rdram, o, r);
    sw(rdram, o + word_f4, lw(rdram, o + word_f4) + static_cast<uint32_t>(r));
    if (lw_s(rdram, o + word_f4) >= 65536) {
        sb(rdram, turn_counter, static_cast<uint8_t>(lbu(rdram, turn_counter) + 4));
        // Keeping the remainder preserves the partial turn: 65000 + 2000 = 67000 counts one turn
        // and leaves 1464.
        sw(rdram, o + word_f4, lw(rdram, o + word_f4) - 65536);
    }
    object::rotation_y::store(rdram, o, object::rotation_y::load(rdram, o) + r);
}

// Raises its child when the reference object comes within 2000.
GVDA_FUNC(func_80309ED4) {
    // A distance of exactly 2000 still counts as too far.
    if (object::reference_distance::load(rdram, current(rdram)) >= 2000.0f) {
        return;
    }
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, 127);
    set_gpr(ctx, reg::a2, 0x13004F28);
    GVDA_CALL(func_8029EDCC);
    GVDA_CALL(func_8029F694);
    const uint32_t o = current(rdram);
    object::state::store(rdram, o, 1);
    // The same angle goes to the working word and to the object itself, so both start from 7168,
    // about 39 degrees when a turn is 65536.
    sw(rdram, o + word_fc, 7168);
    object::angle_x::store(rdram, o, 7168);
}

// Back home into the falling state 3.
GVDA_FUNC(func_8030A514) {
    uint32_t o = current(rdram);
    // The word at +0xFC is saved in +0x100 before the reset begins.
    sw(rdram, o + word_100, lw(rdram, o + word_fc));
    sw(rdram, o + word_104, 0);
    GVDA_CALL(func_802A184C);
    o = current(rdram);
    object::rotation_x::store(rdram, o, 0);
    object::angle_x::store(rdram, o, 0);
    const int32_t a = object::kind_halfword_2::load(rdram, o);
    // Rotation and heading take the same value so the object faces the way it would move.
    object::rotation_y::store(rdram, o, a);
    object::heading::store(rdram, o, a);
    object::rotation_z::store(rdram, o, 0);
    swc1(rdram, o + word_f8, 0.0f);
    object::vel_z::store(rdram, o, 0.0f);
    object::vel_x::store(rdram, o, 0.0f);
    object::forward_speed::store(rdram, o, 0.0f);
    swc1(rdram, o + word_f4, -800.0f);
    object::state::store(rdram, o, 3);
}

// Sits on its linked object's arm at 300 per kind step; the end piece drops a falling object.
GVDA_FUNC(func_8030AABC) {
    uint32_t o = current(rdram);
    const uint32_t link = object::parent::load(rdram, o);
    // Once the linked object's arm_holds is zero this piece releases itself, and nothing below
    // runs.
    if (lh(rdram, link + arm_holds) == 0) {
        set_gpr(ctx, reg::a0, o);
        GVDA_CALL(func_802A0568);
        return;
    }
    const int32_t i = object::parameter::load(rdram, o);
    // The distance is signed, so pieces sit on both sides of the link: parameter 3 gives 900 and
    // parameter -4 gives -1200.
    float d = static_cast<float>(i) * 300.0f;
    object::pos_y::store(rdram, o,
                         object::pos_y::load(rdram, link) - lwc1(rdram, arm_drop) * (d * sine(rdram, lhu(rdram, link + 0xD2))));
    // The horizontal reach uses half of the link's tilt, while the height above uses the whole
    // angle. The mask brings a negative half back into the 16-bit angle range.
    const uint32_t h = static_cast<uint32_t>(object::rotation_x::load(rdram, link) / 2) & 0xFFFF;
    d = cosine(rdram, h) * d;
    const uint16_t yaw = lhu(rdram, link + 0xD6);
    object::pos_x::store(rdram, o, object::pos_x::load(rdram, link) + d * sine(rdram, yaw));
    object::pos_z::store(rdram, o, object::pos_z::load(rdram, link) + d * cosine(rdram, yaw));
    // The end piece returns early, so it never runs the follower actions.
    if (i == -4) {
        if (lw(rdram, link + word_f0) != 0 && object::reference_distance::load(rdram, o) < 150.0f) {
            object::parameter_word::store(rdram, o, object::parameter_word::load(rdram, link));
            set_f32(ctx, 12, lwc1(rdram, fall_a));
            set_f32(ctx, 14, lwc1(rdram, fall_b));
            set_gpr(ctx, reg::a2, 0x450B6000);
            GVDA_CALL(func_802F2B88);
            // Clearing the link's word uses up the request, so another drop needs it set again.
            sw(rdram, object::parent::load(rdram, current(rdram)) + word_f0, 0);
        }
        return;
    }
    set_gpr(ctx, reg::a0, follower_block);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(object::state::load(rdram, o)));
    GVDA_CALL(func_802FB938);
    // Only piece 3 reports its distance to the reference object back to the link.
    if (i == 3) {
        o = current(rdram);
        swc1(rdram, object::parent::load(rdram, o) + 0x1AC, object::reference_distance::load(rdram, o));
    }
}
