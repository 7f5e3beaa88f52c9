// Object behaviour routines, fifth group.
#include "gvda/game.h"
#include "gvda/records.h"
#include "14_143.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;

namespace {

// Sets up and drives many kinds of game object by reading and writing fields in the game's memory,
// rdram. The routines take no arguments: they fetch the current object's address, pass values to
// calls through registers a0 to a3 and float registers 12 and 14, and read results from v0 or
// float register 0. Words from +0xF0 up are working storage whose meaning and type, float or
// integer, depend on the routine using them. Timers, the action number and those words carry
// progress from one run to the next, so a value left in one run often picks the branch taken in
// the next.
constexpr uint32_t model_addresses = 0x80332B34; // segmented, by bits 23..25 of the spawn word
// Child i reads its first offset at 4 * i and its second two bytes later, both sign-extended when
// passed on.
constexpr uint32_t child_offsets = 0x80332C40;   // three pairs of s16
constexpr uint32_t lift_rows = 0x80332AC0;       // by mode: two pairs {s16 vertical speed, s16 wait}

using word_f0 = Field<int32_t, 0xF0>;
using word_f4 = Field<int32_t, 0xF4>;
using f32_f4 = Field<float, 0xF4>;
using word_f8 = Field<uint32_t, 0xF8>;
using f32_f8 = Field<float, 0xF8>;
using f32_fc = Field<float, 0xFC>;
using word_fc = Field<uint32_t, 0xFC>;
using word_fc_s = Field<int32_t, 0xFC>;
using f32_100 = Field<float, 0x100>;
using word_100 = Field<uint32_t, 0x100>;
using word_104 = Field<uint32_t, 0x104>;
using word_104_s = Field<int32_t, 0x104>;
using f32_e4 = Field<float, 0xE4>;
using s16_1b2 = Field<int16_t, 0x1B2>;
using f32_10c = Field<float, 0x10C>;
using word_1ac = Field<int32_t, 0x1AC>;
using spawn_word = Field<uint32_t, 0x188>;
using word_f8_s = Field<int32_t, 0xF8>;
constexpr uint32_t turning_platform = 0x80306A38; // its own address names its division break

void delete_current(uint8_t* rdram, velkor_context* ctx) { remove_object(rdram, ctx, current(rdram)); }

void set_action(uint8_t* rdram, int32_t value) { object::state::store(rdram, current(rdram), value); }

// Both callers pass the whole offset kept at +0xFC, not the step just added to it.
void move_by(uint8_t* rdram, velkor_context* ctx, float offset) {
    set_f32(ctx, 12, offset);
    GVDA_CALL(func_802F9820);
}

// Callers pass 0 before they change the position and 1 after it. A return added between the two
// calls would leave out the closing one.
void rest_mode(uint8_t* rdram, velkor_context* ctx, uint32_t on) {
    set_gpr(ctx, reg::a0, on);
    GVDA_CALL(func_802F9904);
}

} // namespace

// Turning and rising platform: rises to its home height, rests, then turns to its next of
// +0xF8 stops; each completed turn starts the wait again.
GVDA_FUNC(func_80306A38) {
    uint32_t o = current(rdram);
    const int16_t mode = lh(rdram, global::mode_selector);
    // The wait must be exceeded, not just met: with +0xFC at 30, a timer of 30 still waits and 31
    // goes on. Mode 3 takes this branch whatever the timer says.
    if (mode == 3 || object::state_timer::load(rdram, o) <= word_fc_s::load(rdram, o)) {
        // The speed is put back to -5 on every waiting run, so the platform first dips and then
        // rises. Starting at home height, it moves -4.5, then -4, and so on, and is back at home
        // on the 19th step with a speed of 4.5.
        f32_100::store(rdram, o, -5.0f);
        return;
    }
    // Counts down the pause set on arrival. With 6 stored there, six runs end here, the sixth with
    // the sound, and turning starts on the run after that.
    if (word_104::load(rdram, o) != 0) {
        word_104::store(rdram, o, word_104::load(rdram, o) - 1);
        if (word_104::load(rdram, o) == 0) {
            object_sound(rdram, ctx, 0x80590081);
        }
        return;
    }
    // Height alone can't tell a finished rise from one not yet begun, since both may be at home
    // height. The speed can: it is -5 before the dip and above 0 on arrival.
    if (f32_100::load(rdram, o) > 0.0f && object::pos_y::load(rdram, o) >= object::home_y::load(rdram, o)) {
        // The target angle is the stop's share of a full turn of 65536 units: stop 1 of 4 gives
        // 0.25 * 65536 = 16384, a quarter turn.
        const float share = static_cast<float>(word_f4::load(rdram, o)) / static_cast<float>(word_f8_s::load(rdram, o));
        const int32_t before = object::rotation_z::load(rdram, o);
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(trunc_w(share * 65536.0f)));
        set_gpr(ctx, reg::a1, 1200);
        GVDA_CALL(func_802FA7BC);
        o = current(rdram);
        // The turn made by the call becomes the angular speed. A change of 0 means the target is
        // reached, so the rotation has to be read before the call.
        object::angular_speed_z::store(rdram, o, object::rotation_z::load(rdram, o) - before);
        if (object::angular_speed_z::load(rdram, o) != 0) {
            return;
        }
        object_sound(rdram, ctx, 0x80400081);
        o = current(rdram);
        const int32_t stop = word_f4::load(rdram, o) + 1, stops = word_f8_s::load(rdram, o);
        division_guard(stop, stops, turning_platform, turning_platform + 24);
        // hi is the remainder, so the stop number wraps: with 4 stops, 3 + 1 gives 0. +0xF4 names
        // the stop to turn to, hence it is advanced only on arrival.
        word_f4::store(rdram, o, static_cast<int32_t>(div32(stop, stops).hi));
        object::state_timer::store(rdram, o, 0);
        // Mode 2 draws a new wait after each completed turn; the other modes keep the one already
        // in +0xFC.
        if (lh(rdram, global::mode_selector) == 2) {
            set_gpr(ctx, reg::a0, 5);
            set_gpr(ctx, reg::a1, 20);
            set_gpr(ctx, reg::a2, 7);
            GVDA_CALL(func_802FA9D8);
            word_fc_s::store(rdram, current(rdram), gpr_s(ctx, reg::v0));
        }
        return;
    }
    // Speed is raised before it is applied, which makes the first step -4.5 rather than -5.
    f32_100::store(rdram, o, f32_100::load(rdram, o) + 0.5f);
    object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) + f32_100::load(rdram, o));
    // Overshoot is cut back to exactly the home height, so the test for turning holds on later
    // runs.
    if (object::home_y::load(rdram, o) <= object::pos_y::load(rdram, o)) {
        object::pos_y::store(rdram, o, object::home_y::load(rdram, o));
        word_104::store(rdram, o, 6);
    }
}

// Moving platform: keeps its offset, moves it by its speed and runs its action.
GVDA_FUNC(func_80307670) {
    // Saves the offset as it was before this run's step. It is copied as a raw word, which keeps
    // the float's bits unchanged.
    word_104::store(rdram, current(rdram), word_fc::load(rdram, current(rdram)));
    rest_mode(rdram, ctx, 0);
    const uint32_t o = current(rdram);
    // The step is taken before the action runs. A speed changed by the action therefore counts
    // from the next run, while a changed offset is used at once, because it is read again for
    // move_by.
    f32_fc::store(rdram, o, f32_fc::load(rdram, o) + f32_100::load(rdram, o));
    switch (object::state::load(rdram, current(rdram))) {
    case 0: GVDA_CALL(func_80307240); break;
    case 1: GVDA_CALL(func_80307348); break;
    case 2: GVDA_CALL(func_80307434); break;
    case 3: GVDA_CALL(func_803075F8); break;
    default: break;
    }
    move_by(rdram, ctx, f32_fc::load(rdram, current(rdram)));
    rest_mode(rdram, ctx, 1);
}

// Set-up by the parameter: 1 starts in action 7, others may take save flag 0x80000.
GVDA_FUNC(func_8030803C) {
    const uint32_t o = current(rdram);
    const int32_t parameter = object::parameter::load(rdram, o);
    if (parameter == 1) {
        object::state::store(rdram, o, 7);
        f32_10c::store(rdram, o, 24.0f);
        // +0x1AC holds the heading as an integer here, whereas func_8030A2A8 reads a float at the
        // same offset. The two uses can't be mixed on one object.
        word_1ac::store(rdram, o, object::heading::load(rdram, o));
        return;
    }
    // Parameter 0 skips the flag query and leaves +0xF0 as it was. For other values +0xF0 is
    // written only when the flag is set.
    if (parameter != 0) {
        GVDA_CALL(func_8027A16C);
        if ((gpr(ctx, reg::v0) & 0x80000) != 0) {
            word_f0::store(rdram, current(rdram), 1);
        }
    }
    f32_10c::store(rdram, current(rdram), -200.0f);
    word_f8::store(rdram, current(rdram), 0);
}

// Set-up from the spawn word: model, distance, speed and direction.
GVDA_FUNC(func_803091E0) {
    const uint32_t p = spawn_word::load(rdram, current(rdram));
    // Bits 16 to 21 give the distance in steps of 50, bit 22 the reversal and bits 23 to 25 the
    // kind. For 0x01450000 that is kind 2, distance 5 * 50 = 250, reversed. The largest distance
    // is 63 * 50 = 3150.
    const uint32_t k = (p >> 23) & 7;
    set_gpr(ctx, reg::a0, lw(rdram, model_addresses + 4 * k));
    GVDA_CALL(func_80277F50);
    const uint32_t o = current(rdram);
    object::collision_data::store(rdram, o, gpr(ctx, reg::v0));
    f32_f8::store(rdram, o, static_cast<float>(static_cast<int32_t>(((p >> 16) & 0x3F) * 50)));
    const bool reversed = (p & 0x400000) != 0;
    // Kinds 5 and 6 keep their direction as a sign in +0xF4 and leave the heading alone. The
    // others reverse by adding 0x8000, half a turn, to the heading and don't write +0xF4.
    if (k != 5 && k != 6) {
        f32_100::store(rdram, o, 15.0f);
        if (reversed) {
            object::heading::store(rdram, o, object::heading::load(rdram, o) + 0x8000);
        }
    } else {
        f32_100::store(rdram, o, 10.0f);
        f32_f4::store(rdram, o, reversed ? -1.0f : 1.0f);
    }
}

// Set off by the player: sound, action 1, turn limits and model 88.
GVDA_FUNC(func_8030C06C) {
    set_gpr(ctx, reg::a1, 0x3000);
    GVDA_CALL(func_802F9890);
    if (gpr(ctx, reg::v0) == 0) {
        return;
    }
    object_sound(rdram, ctx, 0x502C8081);
    const uint32_t o = current(rdram);
    object::state::store(rdram, o, 1);
    // The limits are measured from the rotation at the moment of the trigger, each one unit short
    // of half a turn: up for x, down for z. From 0 they are 32767 and -32767.
    word_f4::store(rdram, o, object::rotation_x::load(rdram, o) + 0x7FFF);
    word_f8::store(rdram, o, static_cast<uint32_t>(object::rotation_z::load(rdram, o) - 0x7FFF));
    set_gpr(ctx, reg::a0, 88);
    GVDA_CALL(func_802A04C0);
}

// Spawns the three children at their table offsets, then action 1.
GVDA_FUNC(func_8030C564) {
    // While this bit is set nothing is spawned and the action stays the same, so the test is made
    // again on the next run.
    if ((object::active::load(rdram, current(rdram)) & 0x8) != 0) {
        return;
    }
    StackFrame frame(ctx, 0x28);
    for (uint32_t i = 0; i < 3; ++i) {
        set_gpr(ctx, reg::a0, i);
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, child_offsets + 4 * i))));
        set_gpr(ctx, reg::a2, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, child_offsets + 2 + 4 * i))));
        set_gpr(ctx, reg::a3, 0);
        // Only four arguments fit in a0 to a3; the fifth to seventh go on the stack, which is why
        // the frame must stay open through the loop.
        sw(rdram, frame.outgoing_arg(0), current(rdram));
        sw(rdram, frame.outgoing_arg(1), 89);
        sw(rdram, frame.outgoing_arg(2), 0x130050F4);
        GVDA_CALL(func_8029EF64);
    }
    // Leaving this action after the loop keeps the next run from spawning the children again.
    set_action(rdram, 1);
}

// Deleted past a count of 2, else back to action 0.
GVDA_FUNC(func_8030C894) {
    // A count of 2 still returns to action 0; 3 is the first to delete.
    if (word_f4::load(rdram, current(rdram)) > 2) {
        delete_current(rdram, ctx);
    } else {
        set_action(rdram, 0);
    }
}

// Moves and shrinks toward 0, deleted once there.
GVDA_FUNC(func_8030D8D4) {
    GVDA_CALL(func_802A2644);
    // The call gets the address of scale_x, not its value, together with the target 0 and the
    // float 0.6 as raw bits. The value it leaves there is then handed to set_scale.
    set_gpr(ctx, reg::a0, object::scale_x::at(current(rdram)));
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, 0x3F19999A);
    GVDA_CALL(func_802FA544);
    if (gpr(ctx, reg::v0) != 0) {
        delete_current(rdram, ctx);
    }
    set_scale(rdram, ctx, object::scale_x::load(rdram, current(rdram)));
}

// Grows when the player's gauge value is 120.
GVDA_FUNC(func_803118E4) {
    if (player::gauge::load(rdram, lw(rdram, global::player_state_pointer)) != 120) {
        return;
    }
    set_scale(rdram, ctx, 8.0f);
    // Written after set_scale so that the height of 5 stands whatever that call stored.
    object::scale_y::store(rdram, current(rdram), 5.0f);
    object::parameter::store(rdram, current(rdram), 1);
}

// After 20 frames moves its offset by its speed, turning back at the limit.
GVDA_FUNC(func_80313754) {
    if (object::state_timer::load(rdram, current(rdram)) > 20) {
        uint32_t o = current(rdram);
        f32_fc::store(rdram, o, f32_fc::load(rdram, o) + f32_f4::load(rdram, o));
        // The call takes the offset's address and the bounds 0 and +0xF8, passed as float bits. A
        // nonzero result means a bound was met.
        set_gpr(ctx, reg::a0, f32_fc::at(o));
        set_gpr(ctx, reg::a1, 0);
        set_gpr(ctx, reg::a2, word_f8::load(rdram, o));
        GVDA_CALL(func_802FA2BC);
        if (gpr(ctx, reg::v0) != 0) {
            o = current(rdram);
            // Only the sign changes, so a speed of 10 becomes -10. The cleared timer then holds
            // the object at the turning point before it moves back.
            f32_f4::store(rdram, o, -f32_f4::load(rdram, o));
            object::state_timer::store(rdram, o, 0);
        }
    }
    move_by(rdram, ctx, f32_fc::load(rdram, current(rdram)));
}

// Orbits the linked object: its roll angle plus a quarter turn per parameter, at radius 400
// and 300 to the side.
GVDA_FUNC(func_80305F24) {
    rest_mode(rdram, ctx, 0);
    const uint32_t o = current(rdram);
    const uint32_t l = object::parent::load(rdram, o);
    const int32_t i = object::parameter::load(rdram, o);
    // The sum wraps at 16 bits: a roll of 0x5000 with parameter 3 gives 0x5000 + 0xC000 = 0x11000,
    // kept as 0x1000. The tables are indexed by the upper 12 bits, here entry 0x100. Being
    // unsigned, the angle can't give a negative index.
    const uint16_t a = static_cast<uint16_t>(static_cast<int16_t>(object::rotation_z::load(rdram, l) + i * 0x4000));
    const uint16_t y = lhu(rdram, l + 0xCA);
    // Horizontal share of the 400 radius; the sine of the same angle gives the height, so the two
    // together trace the circle.
    const float m = lwc1(rdram, cosine_table + 4 * (a >> 4)) * 400.0f;
    const float sin_y = lwc1(rdram, sine_table + 4 * (y >> 4));
    const float cos_y = lwc1(rdram, cosine_table + 4 * (y >> 4));
    object::pos_x::store(rdram, o, object::pos_x::load(rdram, l) + sin_y * m + cos_y * 300.0f);
    object::pos_y::store(rdram, o, object::pos_y::load(rdram, l) + lwc1(rdram, sine_table + 4 * (a >> 4)) * 400.0f);
    object::pos_z::store(rdram, o, object::pos_z::load(rdram, l) + cos_y * m + sin_y * 300.0f);
    rest_mode(rdram, ctx, 1);
}

// Returns to its placement point when the player is far and it was triggered; triggered once the
// value +0x1AC is below 700.
GVDA_FUNC(func_8030A2A8) {
    const uint32_t o = current(rdram);
    // The limit comes from game data. sub_state isn't cleared on return, so the object stays
    // triggered.
    if (lwc1(rdram, 0x80338BF8) < object::reference_distance::load(rdram, o) && object::sub_state::load(rdram, o) != 0) {
        object::state::store(rdram, o, 1);
        // +0xFC holds the address of the placement record here; its coordinates are signed
        // halfwords at +2, +4 and +6.
        const uint32_t point = word_fc::load(rdram, o);
        object::pos_x::store(rdram, o, static_cast<float>(lh(rdram, point + 2)));
        object::pos_y::store(rdram, o, static_cast<float>(lh(rdram, point + 4)));
        object::pos_z::store(rdram, o, static_cast<float>(lh(rdram, point + 6)));
        return;
    }
    if (lwc1(rdram, o + 0x1AC) < 700.0f) {
        object::sub_state::store(rdram, o, 1);
    }
}

// Deleted with its linked object at rest; else sized and run by its action, then culled.
GVDA_FUNC(func_8031274C) {
    const uint32_t o = current(rdram);
    // The linked object's action is checked first, so nothing is sized, run or culled once it is
    // back in action 0.
    if (object::state::load(rdram, object::parent::load(rdram, o)) == 0) {
        delete_current(rdram, ctx);
        return;
    }
    // Only the height is set, and before the action runs, so a value the action stores would win.
    object::scale_y::store(rdram, o, lwc1(rdram, 0x80338D4C));
    switch (object::state::load(rdram, o)) {
    case 0: GVDA_CALL(func_80312370); break;
    case 1: GVDA_CALL(func_8031262C); break;
    default: break;
    }
    GVDA_CALL(func_803839CC);
}

// Lift timing: after its wait, moves toward its home height and, on arrival, takes the other pair
// of its row: the next wait (random when negative) and the vertical speed.
GVDA_FUNC(func_803079C8) {
    if (!(word_fc_s::load(rdram, current(rdram)) < object::state_timer::load(rdram, current(rdram)))) {
        return;
    }
    GVDA_CALL(func_802A2644);
    uint32_t o = current(rdram);
    // Same call as in func_80313754: the address of the height, then two bounds as raw float bits.
    // A result of 0 means the lift is still on its way, and its wait and speed stay as they are.
    set_gpr(ctx, reg::a0, object::pos_y::at(o));
    set_gpr(ctx, reg::a1, lw(rdram, o + 0x168));
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(word_f4::load(rdram, o)));
    GVDA_CALL(func_802FA2BC);
    if (gpr(ctx, reg::v0) == 0) {
        return;
    }
    o = current(rdram);
    // Switches between pair 0 and pair 1, which relies on +0xF8 holding 0 or 1.
    word_f8::store(rdram, o, word_f8::load(rdram, o) ^ 1);
    // A row takes 8 bytes and a pair 4, so mode 2 with pair 1 lies 2 * 8 + 4 = 20 bytes into the
    // table. The speed is at that address and the wait two bytes on.
    const uint32_t r = lift_rows + static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, global::mode_selector))) * 8 +
                       word_f8::load(rdram, o) * 4;
    const int16_t wait = lh(rdram, r + 2);
    if (wait < 0) {
        set_gpr(ctx, reg::a0, 10);
        set_gpr(ctx, reg::a1, 20);
        set_gpr(ctx, reg::a2, 6);
        GVDA_CALL(func_802FA9D8);
        word_fc::store(rdram, current(rdram), gpr(ctx, reg::v0));
    } else {
        word_fc_s::store(rdram, current(rdram), wait);
    }
    o = current(rdram);
    object::vel_y::store(rdram, o, static_cast<float>(lh(rdram, r)));
    // Restarts the wait, so the new speed is first used once the timer passes the new +0xFC.
    object::state_timer::store(rdram, o, 0);
}

// Counter logic: a negative count resets itself, a count above 2 hands over to the object of
// behaviour 0x130028FC.
GVDA_FUNC(func_8030C6A4) {
    uint32_t o = current(rdram);
    const int32_t count = word_f4::load(rdram, o);
    const int32_t timer = object::state_timer::load(rdram, o);
    // Tested first, so it overrides whatever the count would do.
    if ((object::active::load(rdram, o) & 0x8) != 0) {
        set_action(rdram, 4);
    } else if (count < 0) {
        // The longer time has to be tested first. +0xF8 is 1 from timer 11 to 30; at 31 it goes to
        // 0 and the count, copied from it, becomes 0 too.
        if (timer > 30) {
            word_f8::store(rdram, o, 0);
            word_f4::store(rdram, o, static_cast<int32_t>(word_f8::load(rdram, o)));
        } else if (timer > 10) {
            word_f8::store(rdram, o, 1);
        }
    } else if (count > 2) {
        // The call for timer 30 needs an exact match, so it is made once per count-up; the
        // hand-over follows when the timer reaches 101.
        if (timer > 100) {
            set_gpr(ctx, reg::a0, 0x130028FC);
            GVDA_CALL(func_8029F95C);
            const uint32_t other = gpr(ctx, reg::v0);
            o = current(rdram);
            object::parent::store(rdram, o, other);
            // The found object is started in action 1 while this one takes its x position only and
            // goes to action 3.
            object::state::store(rdram, other, 1);
            object::pos_x::store(rdram, o, object::pos_x::load(rdram, other));
            object::state::store(rdram, o, 3);
        } else if (timer == 30) {
            GVDA_CALL(func_803220F0);
        }
    } else {
        // Holding the timer at 0 while the count is 0 to 2 makes the times above run from the
        // moment the count leaves that range.
        object::state_timer::store(rdram, o, 0);
    }
}

namespace {

// Compares addresses, so o must be the address of the object itself.
bool is_standing_object(uint8_t* rdram, uint32_t o) { return object::standing_on::load(rdram, player_object(rdram)) == o; }

void leave_with(uint8_t* rdram, velkor_context* ctx, uint32_t how) {
    set_gpr(ctx, reg::a0, how);
    GVDA_CALL(func_8030B0B8);
}

} // namespace

// Turns while its rate test fails; otherwise moves and, when the player stands on it, leaves
// once far and fast enough, else after 150 frames.
GVDA_FUNC(func_8030B0F0) {
    set_gpr(ctx, reg::a0, 2);
    set_gpr(ctx, reg::a1, 35);
    GVDA_CALL(func_802FA39C);
    if (gpr(ctx, reg::v0) == 0) {
        const uint32_t o = current(rdram);
        // The sum is kept in 16 bits and wraps: 32700 + 277 = 32977 is stored as -32559.
        object::kind_halfword_2::store(rdram, o, static_cast<int16_t>(object::kind_halfword_2::load(rdram, o) + 277));
        return;
    }
    GVDA_CALL(func_8029FE6C);
    const uint32_t o = current(rdram);
    if (is_standing_object(rdram, o)) {
        // The speed has to equal -17 exactly, not just pass it. Even then the exit also needs the
        // following call to return 1.
        if (f32_f8::load(rdram, o) == -17.0f && f32_100::load(rdram, o) > 780.0f) {
            set_gpr(ctx, reg::a0, 2);
            GVDA_CALL(func_80257640);
            if (gpr(ctx, reg::v0) == 1) {
                leave_with(rdram, ctx, 1);
                return;
            }
        }
        // Standing on it past 320 keeps clearing the timer, and the 150-frame limit is tested only
        // when the player is off it. Stepping off there therefore leaves the full time to run.
        if (f32_100::load(rdram, current(rdram)) > 320.0f) {
            object::state_timer::store(rdram, current(rdram), 0);
        }
    } else if (object::state_timer::load(rdram, o) > 150) {
        leave_with(rdram, ctx, 0);
    }
}

// Shaking leader and its followers: the leader waits for the player, shakes for 30 frames and
// starts; a follower near the leader picks the axis and direction of its tilt from its bearing.
GVDA_FUNC(func_8030B6D8) {
    uint32_t o = current(rdram);
    const uint32_t leader = object::parent::load(rdram, o);
    // A leader is an object that is its own parent; a follower's parent is the leader.
    if (leader == o) {
        // The countdown drops only on runs with the player within 500. Until it ends the timer is
        // held at 0, so the shake starts from its beginning.
        if (word_f4::load(rdram, o) != 0) {
            if (object::reference_distance::load(rdram, o) < 500.0f) {
                word_f4::store(rdram, o, word_f4::load(rdram, o) - 1);
            }
            object::state_timer::store(rdram, o, 0);
        } else {
            // Bit 8 of the timer is set for 8 to 15 and 24 to 31, giving two bursts of shaking
            // with level pauses before each.
            if ((object::state_timer::load(rdram, o) & 8) != 0) {
                float m = -4.0f;
                // The sign of the last tilt picks the next one, so it swings -200, 200, -200 and
                // so on. The matching shifts of 4 and -4 cancel in pairs, which brings the leader
                // back to its place after each burst of eight.
                if (object::rotation_x::load(rdram, o) < 0) {
                    m = 4.0f;
                    object_sound(rdram, ctx, 0x305F0081);
                    o = current(rdram);
                }
                add_f32(rdram, o + 0x164, -m);
                add_f32(rdram, o + 0x16C, -m);
                const int32_t tilt = trunc_w(m * 50.0f);
                object::rotation_z::store(rdram, o, tilt);
                object::rotation_x::store(rdram, o, tilt);
            } else {
                object::rotation_z::store(rdram, o, 0);
                object::rotation_x::store(rdram, o, 0);
            }
            if (object::state_timer::load(rdram, o) > 30) {
                object::state::store(rdram, o, 1);
                f32_f8::store(rdram, o, 0.0f);
                f32_fc::store(rdram, o, 200.0f);
                // Refills the countdown, so a return to this action waits for the player again.
                word_f4::store(rdram, o, 40);
            }
        }
    } else if (word_104_s::load(rdram, o) != 0) {
        StackFrame frame(ctx, 0x18);
        // +0x100 holds the address of the chosen rotation field, which lets one call tilt either
        // axis. +0xF8 is also passed by address, as the call's changing rate.
        set_gpr(ctx, reg::a0, word_100::load(rdram, o));
        set_gpr(ctx, reg::a1, o + 0xF8);
        set_gpr(ctx, reg::a2, word_104::load(rdram, o));
        set_gpr(ctx, reg::a3, 0x457A0000); // 4000.0
        swc1(rdram, frame.outgoing_arg(0), 20.0f);
        GVDA_CALL(func_802FAC18);
    } else {
        set_gpr(ctx, reg::a0, o);
        set_gpr(ctx, reg::a1, leader);
        GVDA_CALL(func_8029E27C);
        if (get_f32(ctx, 0) < 250.0f) {
            set_gpr(ctx, reg::a0, current(rdram));
            set_gpr(ctx, reg::a1, leader);
            GVDA_CALL(func_8029E694);
            o = current(rdram);
            // Adding 0x2000, an eighth of a turn, centres the four quarters on the object's sides.
            // Differences of 0, 0x4000, 0x8000 and 0xC000 give d = 0x2000, 0x6000, 0xA000 and
            // 0xE000, and so x by -0x4000, z by 0x4000, x by 0x5000 and z by -0x4000.
            const int16_t d = static_cast<int16_t>(static_cast<int16_t>(gpr(ctx, reg::v0)) -
                                                   object::rotation_y::load(rdram, o) + 0x2000);
            int32_t step;
            if ((d & 0x4000) != 0) {
                word_100::store(rdram, o, object::rotation_z::at(o));
                step = d > 0 ? 0x4000 : -0x4000;
            } else {
                word_100::store(rdram, o, object::rotation_x::at(o));
                step = d < 0 ? 0x5000 : -0x4000;
            }
            word_104_s::store(rdram, o, step);
            f32_f8::store(rdram, o, lwc1(rdram, step < 0 ? 0x80338C30 : 0x80338C34));
        }
    }
    GVDA_CALL(func_802A390C);
}

// Eight-action main routine: measures the player, runs its action and, when its hit test
// succeeds, drops its reward and falls into action 6.
GVDA_FUNC(func_8031129C) {
    GVDA_CALL(func_802A2320);
    GVDA_CALL(func_802A1634);
    f32_f4::store(rdram, current(rdram), get_f32(ctx, 0));
    set_f32(ctx, 12, f32_f4::load(rdram, current(rdram)));
    GVDA_CALL(func_802FA1B0);
    object::kind_halfword_2::store(rdram, current(rdram), static_cast<int16_t>(gpr(ctx, reg::v0)));
    GVDA_CALL(func_802A2748);
    s16_1b2::store(rdram, current(rdram), static_cast<int16_t>(gpr(ctx, reg::v0)));
    // Action 6 is handled apart because it skips the call with +0x100 that comes before the other
    // actions.
    if (object::state::load(rdram, current(rdram)) == 6) {
        GVDA_CALL(func_80310F04);
    } else {
        set_f32(ctx, 12, f32_100::load(rdram, current(rdram)));
        GVDA_CALL(func_802FA1F8);
        switch (object::state::load(rdram, current(rdram))) {
        case 0:
            set_f32(ctx, 12, 300.0f);
            set_f32(ctx, 14, 40.0f);
            GVDA_CALL(func_80310774);
            break;
        case 1:
            set_f32(ctx, 12, 50.0f);
            GVDA_CALL(func_8031097C);
            break;
        case 2: GVDA_CALL(func_80310A7C); break;
        case 3: GVDA_CALL(func_80310B2C); break;
        case 4: GVDA_CALL(func_80310C3C); break;
        case 5: GVDA_CALL(func_8031111C); break;
        case 7: GVDA_CALL(func_80311018); break;
        default: break;
        }
    }
    set_gpr(ctx, reg::a0, 0x80332CBC);
    // The action is read again because the routine just run may have changed it.
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(object::state::load(rdram, current(rdram))));
    set_gpr(ctx, reg::a2, 0x80332CF0);
    GVDA_CALL(func_802FB518);
    if (gpr(ctx, reg::v0) != 0) {
        object_sound(rdram, ctx, 0x50406081);
        const int32_t reward = word_f0::load(rdram, current(rdram));
        if (reward == 1) {
            set_gpr(ctx, reg::a0, 0x20000);
            GVDA_CALL(func_8027A0F4);
            spawn_child(rdram, ctx, current(rdram), 136, 0x13003DF8);
        } else if (reward == 2) {
            set_f32(ctx, 12, lwc1(rdram, 0x80338D14));
            set_f32(ctx, 14, 300.0f);
            set_gpr(ctx, reg::a2, 0xC4688000); // -930.0
            GVDA_CALL(func_802F2B88);
        }
        const uint32_t o = current(rdram);
        // Cleared once given, so a later hit brings no second reward.
        word_f0::store(rdram, o, 0);
        object::state::store(rdram, o, 6);
        f32_e4::store(rdram, o, -2.0f);
        // Half a turn from the reference angle, so the object faces directly away from it.
        object::heading::store(rdram, o, object::reference_angle::load(rdram, o) + 0x8000);
        object::flags::store(rdram, o, object::flags::load(rdram, o) & ~0x8u);
        GVDA_CALL(func_802A05B4);
    } else {
        const uint32_t state = player::action::load(rdram, player::address);
        // Either bit of 0x48000 is enough. These player actions get the same call as a successful
        // hit; the rest get the other one.
        if (state == 0x0C000203 || (state & 0x48000) != 0) {
            GVDA_CALL(func_802A05B4);
        } else {
            GVDA_CALL(func_802A05D4);
        }
    }
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(static_cast<int32_t>(s16_1b2::load(rdram, current(rdram)))));
    set_gpr(ctx, reg::a1, 0x3000);
    set_gpr(ctx, reg::a2, 600);
    GVDA_CALL(func_802FA900);
    set_gpr(ctx, reg::a0, 78);
    GVDA_CALL(func_802A2348);
}

// Leaves its linked object's set once moved or far: removed when very far, else thrown back with
// a sound; otherwise falls, or follows while the player stands on it.
GVDA_FUNC(func_80313530) {
    uint32_t o = current(rdram);
    const int32_t timer = object::state_timer::load(rdram, o);
    const float distance = object::reference_distance::load(rdram, o);
    // A timer of 0 skips this test whatever the distance or move status.
    if (timer != 0 && ((object::move_status::load(rdram, o) & 3) != 0 || distance > lwc1(rdram, 0x80338D74))) {
        const uint32_t linked = object::parent::load(rdram, o);
        // Each member owns the bit numbered by its parameter: parameter 3 clears 1 << 3 = 8 in the
        // linked object's +0xF4. This comes before the removal, so the bit is freed in both cases.
        const uint32_t bit = 1u << (static_cast<uint32_t>(object::parameter::load(rdram, o)) & 31);
        word_f4::store(rdram, linked, static_cast<int32_t>(static_cast<uint32_t>(word_f4::load(rdram, linked)) & ~bit));
        if (distance > lwc1(rdram, 0x80338D78)) {
            delete_current(rdram, ctx);
        } else {
            set_f32(ctx, 12, 150.0f);
            set_gpr(ctx, reg::a1, 1);
            GVDA_CALL(func_802A4440);
            set_gpr(ctx, reg::a0, 0x302E2081);
            GVDA_CALL(func_802CA144);
        }
        return;
    }
    // Once +0xE4 is nonzero the object goes on falling, and whether the player stands on it no
    // longer matters.
    if (f32_e4::load(rdram, o) != 0.0f) {
        GVDA_CALL(func_802A2320);
        set_gpr(ctx, reg::a0, 78);
        GVDA_CALL(func_802A2348);
    } else if (is_standing_object(rdram, o)) {
        set_f32(ctx, 12, 4.0f);
        GVDA_CALL(func_802A18DC);
        o = current(rdram);
        // The first value to pass is 16. The fall itself begins on the next run, when the nonzero
        // +0xE4 is seen.
        if (object::state_timer::load(rdram, o) > 15) {
            f32_e4::store(rdram, o, lwc1(rdram, 0x80338D7C));
        }
    } else {
        GVDA_CALL(func_802A184C);
        // Stepping off clears the timer, so only an unbroken stand leads to the fall.
        object::state_timer::store(rdram, current(rdram), 0);
    }
    GVDA_CALL(func_803839CC);
}
