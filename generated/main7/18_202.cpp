// Path-following object: state dispatcher and states 3 to 6.
#include "gvda/game.h"
#include "gvda/records.h"
#include "18_201.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main7;

namespace {

constexpr uint32_t blocker_behaviour = 0x13003A58;
// The entry used is path_table + 16 * index, so index 3 starts 48 bytes in. State 6 reads signed
// halfwords from it: a count at +2 and three coordinates at +8, +10 and +12.
constexpr uint32_t path_table = global::data_80332860; // 16-byte entries by the halfword +0x1AE
constexpr uint32_t speed_factor = 0x80338A20;          // f32 of the game image
constexpr uint32_t run_rate_factor = 0x80338A24;
constexpr uint32_t far_distance = 0x80338A28;
constexpr uint32_t acceleration_factor = 0x80338A2C;

// Fields of this behaviour.
constexpr uint32_t speed_unit = 0xF4;    // f32
constexpr uint32_t mode = 0xF8;          // of the linked object: 1 when O is near
constexpr uint32_t exchange_flag = 0xFC; // of the linked object
// The sign is the phase of state 6: 0 waits for a start, a positive value is the number handed to
// func_802A4BE4, and -1 means that call has answered.
constexpr uint32_t exchange_count = 0x100;
constexpr uint32_t waypoint_number = 0x104;
constexpr uint32_t path_pitch = 0x108;
constexpr uint32_t path_yaw = 0x10C;
constexpr uint32_t countdown = 0x110;
constexpr uint32_t table_index = 0x1AE;  // s16

uint32_t word(uint8_t* rdram, uint32_t field) { return lw(rdram, cur(rdram) + field); }
uint32_t linked(uint8_t* rdram) { return object::parent::load(rdram, cur(rdram)); }
// Words are big-endian, so offset +3 holds the lowest eight bits: 0x0000011C reads as 0x1C, which
// is 28.
uint8_t waypoint_low_byte(uint8_t* rdram) { return lbu(rdram, cur(rdram) + waypoint_number + 3); }

void push_p(velkor_context* ctx, uint8_t* rdram, float radius, float height) {
    set_f32(ctx, 12, radius);
    set_f32(ctx, 14, height);
    GVDA_CALL(func_802A390C);
}

void approach_speed(uint8_t* rdram, velkor_context* ctx, float target, float step) {
    set_f32(ctx, 12, target);
    set_f32(ctx, 14, step);
    GVDA_CALL(func_802FA5D0);
}

} // namespace

// Per-frame body: countdown, the state's handler, the linked object's proximity, the push of P, physics.
GVDA_FUNC(func_802FD6AC) {
    GVDA_CALL(func_802A2320);
    CALL_ARGS(func_802FAD34, cur(rdram) + countdown, 10, 15, 3);
    // The state is read once, before the handler runs. A state that a handler stores, such as 4 at
    // the end of the path, therefore gets its own handler on the next frame.
    switch (object::state::load(rdram, cur(rdram))) {
    case 0:
    case 1: GVDA_CALL(func_802FCCC8); break;
    case 2: GVDA_CALL(func_802FCD64); break;
    case 3: GVDA_CALL(func_802FD068); break;
    case 4: GVDA_CALL(func_802FD3E4); break;
    case 5: GVDA_CALL(func_802FD464); break;
    case 6: GVDA_CALL(func_802FD4B0); break;
    default: break; // larger states, negative ones included (an unsigned compare), run none
    }
    // An object can be its own parent, and then there is no second object to measure or mark.
    if (linked(rdram) != cur(rdram)) {
        CALL_ARGS(func_8029E2F8, cur(rdram), linked(rdram));
        // The distance comes back in f0, so it has to be read before another call replaces it.
        // Exactly 400 does not count as near.
        if (get_f32(ctx, 0) < 400.0f) {
            sw(rdram, linked(rdram) + mode, 1);
        }
    }
    push_p(ctx, rdram, 140.0f, 300.0f);
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(-78));
    GVDA_CALL(func_802A2348);
}

// State 3: runs along the path; starts, runs and jumps by the sub-state.
GVDA_FUNC(func_802FD068) {
    if (CALL_ARGS(func_802FCC00, 0) == 0) {
        return;
    }
    // This push is wider than the 140 the dispatcher applies after the handler, so a frame that
    // gets this far in state 3 makes both.
    push_p(ctx, rdram, 180.0f, 300.0f);
    // The result is unsigned and has to be cast before it can match -1. Returning here keeps the
    // sub-state from running after the path has ended.
    if (static_cast<int32_t>(CALL_ARGS(func_802A2C5C, 0)) == -1) {
        object::state::store(rdram, cur(rdram), 4);
        return;
    }
    const int32_t pitch = trunc_w(static_cast<float>(lw_s(rdram, cur(rdram) + path_pitch)));
    // Adding 1 turns the sine into a factor from 0 to 2, and a level path (pitch 0) gives 1.
    // Sub-state 1 multiplies its target speed by it.
    const float s = sine(rdram, static_cast<uint32_t>(pitch)) + 1.0f;
    // The turn step grows with speed_unit: 4 gives 600 and 8 gives 1200. Sub-state 1 stores the
    // unit further down, so the value used here is the one from an earlier frame.
    CALL_ARGS(func_8029E5EC, word(rdram, path_yaw),
              static_cast<uint32_t>(trunc_w(float_field(rdram, speed_unit) * 150.0f)));
    switch (object::sub_state::load(rdram, cur(rdram))) {
    case 0: GVDA_CALL(func_802FBECC); break;
    case 1: {
        // Called before the speed is changed, so the animation rate follows the forward speed left
        // by the previous frame.
        GVDA_CALL(func_802FD014);
        float unit = 4.0f;
        // The three conditions must hold together for the fastest unit. From waypoint 28 on, the
        // choice is only between 6 and 4.
        if (lw(rdram, linked(rdram) + exchange_flag) != 0 &&
            object::reference_distance::load(rdram, cur(rdram)) > lwc1(rdram, far_distance) &&
            waypoint_low_byte(rdram) < 28) {
            unit = 8.0f;
        } else if (object::kind_halfword_1::load(rdram, cur(rdram)) != 0) {
            unit = 6.0f;
        }
        set_float_field(rdram, speed_unit, unit);
        // Target and step both scale with the unit. On a level path the targets are 24, 36 and 48
        // for units 4, 6 and 8.
        approach_speed(rdram, ctx, s * 6.0f * float_field(rdram, speed_unit),
                       lwc1(rdram, acceleration_factor) * float_field(rdram, speed_unit));
        if ((object::move_status::load(rdram, cur(rdram)) & 0x200) != 0) {
            object::vel_y::store(rdram, cur(rdram), 20.0f);
        }
        // Has to follow approach_speed, because func_802FCE94 compares the updated forward speed
        // and may lower it by 2.
        GVDA_CALL(func_802FCE94);
        const int32_t r = gpr_s(ctx, reg::v0);
        if (r != 0 || (object::move_status::load(rdram, cur(rdram)) & 0x400) != 0) {
            // For a faster object coming from behind, the jump goes straight up with no forward
            // speed.
            if (r < 0) {
                object::forward_speed::store(rdram, cur(rdram), 0.0f);
            }
            // The condition groups as (r != 0 or waypoint above 7). The low jump of 40 is
            // therefore left for bit 0x400 alone on waypoints 0 to 7.
            object::vel_y::store(rdram, cur(rdram), r != 0 || waypoint_low_byte(rdram) > 7 ? 80.0f : 40.0f);
            object::gravity::store(rdram, cur(rdram), -6.0f);
            object::sub_state::store(rdram, cur(rdram), 2);
            // Sub-state 2 ends the jump on bits 0x1 and 0x2, so bits left over from the run must
            // not carry into it.
            object::move_status::store(rdram, cur(rdram), 0);
            CALL_ARGS(func_8029F4B4, 12);
        }
        break;
    }
    case 2:
        if ((object::move_status::load(rdram, cur(rdram)) & 0x3) != 0) {
            if (CALL_ARGS(func_802FA360, 13) != 0) {
                // Steps from 2 back to 1, the run. Sub-state 0 is not repeated after a jump.
                object::sub_state::store(rdram, cur(rdram), object::sub_state::load(rdram, cur(rdram)) - 1);
            }
            // The result is dropped here. What remains is the side effect of slowing down behind
            // an object ahead.
            GVDA_CALL(func_802FCE94);
        }
        break;
    default: break;
    }
}

// State 4: slows down at the end of the path; state 5 when the animation ends.
GVDA_FUNC(func_802FD3E4) {
    approach_speed(rdram, ctx, 3.0f, 1.0f);
    CALL_ARGS(func_8029F514, 9, f32_to_bits(0.99f));
    if (CALL_V0(func_8029FF04) != 0) {
        object::state::store(rdram, cur(rdram), 5);
        // Fixes the speed at exactly 3, even if the animation ended before the approach got there.
        object::forward_speed::store(rdram, cur(rdram), 3.0f);
    }
}

// State 5: stops; state 6 once the stop has gone to state 0.
GVDA_FUNC(func_802FD464) {
    GVDA_CALL(func_802FBFDC);
    // func_802FBFDC reports the end of the stop by storing state 0. Replacing it in the same call
    // keeps the dispatcher from running func_802FCCC8 for that 0.
    if (object::state::load(rdram, cur(rdram)) == 0) {
        object::state::store(rdram, cur(rdram), 6);
    }
}

// State 6: the exchange with the linked object.
GVDA_FUNC(func_802FD4B0) {
    // The three tests below read the count afresh, so one call can pass through two phases: a
    // positive count becomes -1 and the next block acts on it at once. With a positive flag the
    // path is 0, the table's count, -1, and then func_802F2B88 once.
    CALL_ARGS(func_8029F4B4, 7);
    if (lw_s(rdram, linked(rdram) + exchange_count) > 0) {
        if (CALL_ARGS(func_802A4BE4, 2, 1, 162, lw(rdram, linked(rdram) + exchange_count)) != 0) {
            sw(rdram, linked(rdram) + exchange_count, static_cast<uint32_t>(-1));
            object::state_timer::store(rdram, cur(rdram), 0);
        }
    }
    if (lw_s(rdram, linked(rdram) + exchange_count) < 0) {
        if (lw(rdram, linked(rdram) + exchange_flag) != 0) {
            // The halfword index is sign-extended before the multiplication, which keeps the
            // address arithmetic in 32 bits.
            const uint32_t e = path_table + 16 * static_cast<uint32_t>(static_cast<int32_t>(
                                                     lh(rdram, cur(rdram) + table_index)));
            set_f32(ctx, 12, static_cast<float>(lh(rdram, e + 8)));
            set_f32(ctx, 14, static_cast<float>(lh(rdram, e + 10)));
            // The calling convention puts only the first two float arguments in f12 and f14. The
            // third travels as raw bits in a2.
            set_gpr(ctx, reg::a2, f32_to_bits(static_cast<float>(lh(rdram, e + 12))));
            GVDA_CALL(func_802F2B88);
            // The count stays at -1, so clearing the flag is what keeps func_802F2B88 from being
            // called again every frame.
            sw(rdram, linked(rdram) + exchange_flag, 0);
        }
    }
    if (lw_s(rdram, linked(rdram) + exchange_count) == 0) {
        set_f32(ctx, 12, 400.0f);
        set_f32(ctx, 14, 400.0f);
        GVDA_CALL(func_802A48BC);
        if (gpr(ctx, reg::v0) != 0) {
            CALL_ARGS(func_80321BAC, 1033);
            // The sign selects the count: negative gives 6 and uses up the flag, positive takes
            // the table's value and keeps the flag for the -1 phase, and zero gives 41.
            const int32_t flag = lw_s(rdram, linked(rdram) + exchange_flag);
            if (flag < 0) {
                sw(rdram, linked(rdram) + exchange_count, 6);
                sw(rdram, linked(rdram) + exchange_flag, 0);
            } else if (flag > 0) {
                const uint32_t e = path_table + 16 * static_cast<uint32_t>(static_cast<int32_t>(
                                                         lh(rdram, cur(rdram) + table_index)));
                sw(rdram, linked(rdram) + exchange_count, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, e + 2))));
            } else {
                sw(rdram, linked(rdram) + exchange_count, 41);
            }
            object::flags::store(rdram, cur(rdram), object::flags::load(rdram, cur(rdram)) & ~0x80u);
        }
    }
}

// v0 = -1, 0 or 1 from the nearest object of the blocking behaviour: behind and faster, ahead and slower.
GVDA_FUNC(func_802FCE94) {
    StackFrame frame(ctx, 40);
    // func_8029F9EC writes the distance into this stack slot. It is read only after n has proved
    // nonzero.
    const uint32_t d_at = frame.slot(0x24);
    const uint32_t n = CALL_ARGS(func_8029F9EC, blocker_behaviour, d_at);
    if (n == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const uint32_t a = CALL_ARGS(func_8029E714, cur(rdram), n, 16, 0);
    // The other object's speed measured along this object's heading. At speed 20 it is 20 for
    // equal headings, 0 at a quarter turn (0x4000) and -20 when they face each other.
    const float c = object::forward_speed::load(rdram, n) *
                    cosine(rdram, static_cast<uint32_t>(object::heading::load(rdram, n) -
                                                        object::heading::load(rdram, cur(rdram))));
    const int32_t behind = static_cast<int32_t>(
        CALL_ARGS(func_802A11A8, static_cast<uint32_t>(object::heading::load(rdram, cur(rdram))), a));
    const float d = lwc1(rdram, d_at);
    int32_t result = 0;
    // An angle of 0x4000, a quarter turn, or more counts as behind.
    if (behind > 0x3FFF) {
        result = d < 300.0f && c > object::forward_speed::load(rdram, cur(rdram)) ? -1 : 0;
    } else if (d < 400.0f) {
        if (c < lwc1(rdram, speed_factor) * object::forward_speed::load(rdram, cur(rdram))) {
            result = 1;
        } else {
            // An object ahead that is not slow enough to jump over costs 2 units of speed per
            // call, and the result stays 0.
            object::forward_speed::store(rdram, cur(rdram), object::forward_speed::load(rdram, cur(rdram)) - 2.0f);
        }
    }
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(result));
}

// Running animation at a rate by the forward speed, with its footstep sounds.
GVDA_FUNC(func_802FD014) {
    // After an integer first argument, a float is passed in an integer register, hence the raw
    // bits.
    CALL_ARGS(func_8029F514, 9, f32_to_bits(lwc1(rdram, run_rate_factor) * object::forward_speed::load(rdram, cur(rdram))));
    CALL_ARGS(func_802FBD5C, 2, 17);
}
