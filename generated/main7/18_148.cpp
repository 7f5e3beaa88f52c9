// Platform object with a spawned frame and blink-out removal.
#include "gvda/game.h"
#include "gvda/records.h"

#include "18_101.h"

using namespace gvda;
using namespace gvda::records;
using gvda::main7::cur;
using gvda::main7::other;

namespace {

// Runs a platform through reset, waiting, travel, pause and drift, as states 0 to 4. State 2 obeys
// the command at +0x104 and gathers distance at +0xF4 until a step of 300 is complete. The state
// timer is shared: standing on the platform lets it run in state 1 but zeroes it in states 2 and
// 4, where func_8030508C uses it to blink the platform out and return it to state 0. Option bits
// in the parameter word can stop that removal, keep travel going at command -1, hold the yaw or
// add roll.
constexpr uint32_t speed_step = 0x80338B68; // f32
constexpr uint32_t travel_anyway = 0x01000000;
constexpr uint32_t never_blink = 0x02000000;
constexpr uint32_t fixed_yaw = 0x04000000;
constexpr uint32_t turns_roll = 0x08000000;

int32_t field(uint8_t* rdram, uint32_t off) { return lw_s(rdram, cur(rdram) + off); }
void set_field(uint8_t* rdram, uint32_t off, int32_t v) { sw(rdram, cur(rdram) + off, static_cast<uint32_t>(v)); }
void set_state(uint8_t* rdram, int32_t s) { object::state::store(rdram, cur(rdram), s); }
uint32_t options(uint8_t* rdram) { return object::parameter_word::load(rdram, cur(rdram)); }
// Standing is recorded on the other object, whose word at +0x214 must equal this object's address.
bool stood_on(uint8_t* rdram) { return lw(rdram, other(rdram) + 0x214) == cur(rdram); }

void clear_hidden(uint8_t* rdram) {
    object::node_flags::store(rdram, cur(rdram), object::node_flags::load(rdram, cur(rdram)) & ~0x10u);
}

void place_point(uint8_t* rdram, velkor_context* ctx, uint32_t index, float x, float y, float z) {
    // The coordinates go over as raw float bits; converting them to integers here would pass
    // different values.
    CALL_ARGS(func_802F9A28, index, f32_to_bits(x), f32_to_bits(y), f32_to_bits(z));
}

// Turns the angle at `angle` (s32, its s16 at +2) toward `target` by a twentieth of the gap
// clamped into [100, 500]; returns the change of the s16.
int32_t turn_by_gap(uint8_t* rdram, velkor_context* ctx, uint32_t angle, uint32_t target, velkor_func_t* const& turner,
                    uint32_t slot) {
    // The step follows the gap: 6000 gives 300, while 1000 gives 50, which the clamp raises to
    // 100.
    const int32_t gap = static_cast<int32_t>(CALL_ARGS(func_802A11A8, lw(rdram, angle), target));
    sh(rdram, slot, static_cast<uint16_t>(static_cast<int32_t>(div32(gap, 20).lo)));
    CALL_ARGS(func_802FA25C, slot, 100, 500);
    // Must be read before the turner runs, because the turner changes this angle in place and the
    // caller wants the difference.
    const int16_t before = lh(rdram, angle + 2);
    set_gpr(ctx, reg::a0, target);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, slot))));
    turner(rdram, ctx);
    return lh(rdram, angle + 2) - before;
}

} // namespace

GVDA_FUNC(func_8030505C) {
    set_state(rdram, 0);
    // The step count at +0x88 jumps by 99 here and stays so until state 0 runs and zeroes it.
    set_field(rdram, 0x88, field(rdram, 0x88) + 99);
}

// Left alone from frame 150, it blinks and then resets (never with option 0x02000000).
GVDA_FUNC(func_8030508C) {
    if ((options(rdram) & never_blink) != 0) {
        return;
    }
    if (CALL_ARGS(func_802A36A4, 150, 40) == 1) {
        GVDA_CALL(func_8030505C);
        clear_hidden(rdram);
    }
}

// State 0: back at the start record, still, with its five points there.
GVDA_FUNC(func_8030522C) {
    uint32_t obj = cur(rdram);
    const uint32_t start = lw(rdram, obj + 0xFC);
    // Both record pointers go back to the start record, whose signed halfwords at +2, +4 and +6
    // give the position.
    sw(rdram, obj + 0x100, start);
    const float x = static_cast<float>(lh(rdram, start + 2));
    const float y = static_cast<float>(lh(rdram, start + 4));
    const float z = static_cast<float>(lh(rdram, start + 6));
    object::home_x::store(rdram, obj, x);
    object::home_y::store(rdram, obj, y);
    object::home_z::store(rdram, obj, z);
    object::pos_x::store(rdram, obj, x);
    object::pos_y::store(rdram, obj, y);
    object::pos_z::store(rdram, obj, z);
    sw(rdram, obj + 0x104, 0);
    sw(rdram, obj + 0x88, 0);
    sw(rdram, obj + 0xD4, lw(rdram, obj + 0x144));
    swc1(rdram, obj + 0xF4, 0.0f);
    object::vel_z::store(rdram, obj, 0.0f);
    object::vel_y::store(rdram, obj, 0.0f);
    object::vel_x::store(rdram, obj, 0.0f);
    object::forward_speed::store(rdram, obj, 0.0f);
    sh(rdram, obj + 0x1B2, 0);
    if (lh(rdram, obj + 0x1AC) != 0) {
        sw(rdram, obj + 0xD8, 0);
    }
    // Point 0 is left out here; state 2 moves it along with the platform's position.
    for (uint32_t i = 1; i <= 5; ++i) {
        obj = cur(rdram);
        place_point(rdram, ctx, i, object::home_x::load(rdram, obj), object::home_y::load(rdram, obj), object::home_z::load(rdram, obj));
    }
    set_state(rdram, 1);
}

// State 1: stood on for more than 20 frames, it starts (state 2).
GVDA_FUNC(func_803053DC) {
    if (stood_on(rdram)) {
        if (object::state_timer::load(rdram, cur(rdram)) > 20) {
            set_state(rdram, 2);
        }
        return;
    }
    if ((object::active_u16::load(rdram, cur(rdram)) & 0x8) != 0) {
        GVDA_CALL(func_8030505C);
    }
    // Zeroing the timer whenever nobody stands here means the 20 frames must be one unbroken stay;
    // stepping off at 15 starts again from 0.
    object::state_timer::store(rdram, cur(rdram), 0);
}

// State 2: travels in steps of 300 by its command, turning toward its target angles.
GVDA_FUNC(func_80305474) {
    if (lh(rdram, cur(rdram) + 0x1AC) != 0) {
        if (lh(rdram, cur(rdram) + 0x1AE) == 0) {
            CALL_ARGS(func_802CA190, 0x40020001);
        }
    } else {
        CALL_ARGS(func_802CA190, 0x400C0001);
    }
    const int32_t command = field(rdram, 0x104);
    // Command -1 leads to state 4 unless travel_anyway is set, in which case the travel code below
    // still runs.
    if (command != -1 || (options(rdram) & travel_anyway) != 0) {
        // A nonzero +0x1AC keeps the platform moving at a fixed 10 whatever the command, so the
        // stop for -1 or 3 applies just when it is zero.
        if (command == 0 || lh(rdram, cur(rdram) + 0x1AC) != 0) {
            if (lh(rdram, cur(rdram) + 0x1AC) != 0) {
                object::forward_speed::store(rdram, cur(rdram), 10.0f);
            } else {
                set_f32(ctx, 12, 10.0f);
                set_f32(ctx, 14, lwc1(rdram, speed_step));
                GVDA_CALL(func_802FA5D0);
            }
            const float speed = object::forward_speed::load(rdram, cur(rdram));
            if (CALL_ARGS(func_802FA544, cur(rdram) + 0xF4, f32_to_bits(300.0f), f32_to_bits(speed)) != 0) {
                const uint32_t obj = cur(rdram);
                // Subtracting 300 instead of storing zero carries any excess into the next step:
                // 304 would leave 4.
                swc1(rdram, obj + 0xF4, lwc1(rdram, obj + 0xF4) - 300.0f);
                object::home_x::store(rdram, obj, object::pos_x::load(rdram, obj));
                object::home_y::store(rdram, obj, object::pos_y::load(rdram, obj));
                object::home_z::store(rdram, obj, object::pos_z::load(rdram, obj));
                // The step count wraps in 16 bits, so 65535 is followed by 0.
                sw(rdram, obj + 0x88, (lw(rdram, obj + 0x88) + 1) & 0xFFFF);
                place_point(rdram, ctx, 5, object::home_x::load(rdram, obj), object::home_y::load(rdram, obj),
                            object::home_z::load(rdram, obj));
            }
        } else if (command == -1 || command == 3) {
            CALL_ARGS(func_802CA1E0, 0x303D0081);
            object::forward_speed::store(rdram, cur(rdram), 0.0f);
            // Command 3 pauses in state 3, from which travel resumes; command -1, which gets here
            // only with travel_anyway, resets through state 0.
            set_state(rdram, command == -1 ? 0 : 3);
        }
        uint32_t obj = cur(rdram);
        place_point(rdram, ctx, 0, object::pos_x::load(rdram, obj), object::pos_y::load(rdram, obj), object::pos_z::load(rdram, obj));
        sw(rdram, obj + 0xC4, lw(rdram, obj + 0x108));
        sw(rdram, obj + 0xC8, lw(rdram, obj + 0x10C));
        StackFrame frame(ctx, 0x28);
        // The turn step needs an address in emulated memory, since the clamp works on the halfword
        // in place. Both turns below share this slot.
        const uint32_t slot = frame.slot(0x1E);
        if ((options(rdram) & fixed_yaw) == 0) {
            // The yaw target is the heading plus a quarter turn, wrapped to 16 signed bits: 0x6000
            // becomes 0xA000, read as -24576.
            const uint32_t target = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(lw(rdram, cur(rdram) + 0xC8) + 0x4000)));
            const int32_t change = turn_by_gap(rdram, ctx, cur(rdram) + 0xD4, target, callee_slots[fn::func_802FA748], slot);
            set_field(rdram, 0x118, change);
        }
        if ((options(rdram) & turns_roll) != 0) {
            const int32_t change =
                turn_by_gap(rdram, ctx, cur(rdram) + 0xD8, lw(rdram, cur(rdram) + 0xC4), callee_slots[fn::func_802FA7BC], slot);
            set_field(rdram, 0x11C, change);
        }
    } else {
        set_state(rdram, 4);
    }
    if (stood_on(rdram)) {
        object::state_timer::store(rdram, cur(rdram), 0);
        // Blinking may have left the hidden flag set, so standing on the platform again has to
        // clear it.
        clear_hidden(rdram);
    } else {
        GVDA_CALL(func_8030508C);
    }
}

// State 3: the pause ends once the timer passes 20, whether or not the platform is stood on.
GVDA_FUNC(func_8030586C) {
    if (object::state_timer::load(rdram, cur(rdram)) > 20) {
        set_state(rdram, 2);
    }
}

// State 4: drifts until stood on again, else blinks out.
GVDA_FUNC(func_803058A4) {
    GVDA_CALL(func_802A25B4);
    if (stood_on(rdram)) {
        // Standing on it just restarts the countdown to removal; the state stays 4.
        object::state_timer::store(rdram, cur(rdram), 0);
    } else {
        GVDA_CALL(func_8030508C);
    }
}
