// Object routines 0x8031157C-0x80311EA4: a flock flier and the action handlers of a path-riding object.
#include "gvda/game.h"
#include "gvda/records.h"

#include "18_101.h"

using namespace gvda;
using namespace gvda::records;
using gvda::main7::cur;
using gvda::main7::other;
using gvda::main7::s16_word;

namespace {

// These constants are addresses in rdram, not values. The code loads the floats with lwc1 where it
// uses them, so the numbers themselves can't be read here.
constexpr uint32_t flock_z = 0x80338D18;       // f32
constexpr uint32_t flock_height = 0x80338D1C;  // f32
constexpr uint32_t follow_factor = 0x80338D20; // f32
constexpr uint32_t height_factor = 0x80338D24; // f32
constexpr uint32_t speed_step = 0x80338D28;    // f32
constexpr uint32_t reward_x = 0x80338D2C;      // f32
constexpr uint32_t reward_y = 0x80338D30;      // f32
constexpr uint32_t messages = 0x80332CF0;      // 12-byte entries, s16 message at +0x0A

// These helpers look up the current object on every call and keep no pointer, so they follow a
// change of current object between two calls.
int32_t field(uint8_t* rdram, uint32_t off) { return lw_s(rdram, cur(rdram) + off); }
void set_field(uint8_t* rdram, uint32_t off, int32_t v) { sw(rdram, cur(rdram) + off, static_cast<uint32_t>(v)); }
float field_f(uint8_t* rdram, uint32_t off) { return lwc1(rdram, cur(rdram) + off); }
void set_field_f(uint8_t* rdram, uint32_t off, float v) { swc1(rdram, cur(rdram) + off, v); }
int16_t half_field(uint8_t* rdram, uint32_t off) { return lh(rdram, cur(rdram) + off); }
// Keeps the low 16 bits, which half_field reads back signed: -1 is stored as 0xFFFF and returns as
// -1, and func_80311EA4 depends on that sign.
void set_half(uint8_t* rdram, uint32_t off, int32_t v) { sh(rdram, cur(rdram) + off, static_cast<uint16_t>(v)); }
void set_state(uint8_t* rdram, int32_t s) { object::state::store(rdram, cur(rdram), s); }

// Passes both floats in f12 and f14. The callers give a distance first and then a height
// difference, target minus own, so a higher target gives a positive second value.
uint32_t angle_of(uint8_t* rdram, velkor_context* ctx, float a, float b) {
    set_f32(ctx, 12, a);
    set_f32(ctx, 14, b);
    return CALL_V0(func_8037A9A8);
}

uint32_t other_near(uint8_t* rdram, velkor_context* ctx) {
    set_f32(ctx, 12, 400.0f);
    set_f32(ctx, 14, 400.0f);
    return CALL_V0(func_802A48BC);
}

} // namespace

// Starts a flier: the flock variant (within 2000) spawns six followers and heads for its point.
GVDA_FUNC(func_8031157C) {
    const int32_t variant = object::parameter::load(rdram, cur(rdram));
    // Returning here leaves the state alone, so the test can run again on a later call. Exactly
    // 2000 still counts as too far, and variant 0 skips the distance test.
    if (variant != 0 && object::reference_distance::load(rdram, cur(rdram)) >= 2000.0f) {
        return;
    }
    if (variant != 0) {
        CALL_ARGS(func_802CA1E0, 0x30690081);
        for (int i = 0; i < 6; ++i) {
            CALL_ARGS(func_8029EDCC, cur(rdram), 0x54, 0x13005354);
        }
        object::home_x::store(rdram, cur(rdram), -20.0f);
        object::home_z::store(rdram, cur(rdram), lwc1(rdram, flock_z));
    }
    set_state(rdram, 1);
    GVDA_CALL(func_80383CB4);
    // f0 holds the result of the call just made and must be read before the next call. A result of
    // 0.25 gives 5000 - 1000 = 4000.
    set_field(rdram, 0xC4, 5000 - trunc_w(get_f32(ctx, 0) * 4000.0f));
    set_field(rdram, 0xC8, static_cast<int32_t>(CALL_V0(func_80383BB0)));
    set_field_f(rdram, 0xF4, 40.0f);
    GVDA_CALL(func_8029F694);
}

// Flies: a follower after its leader (gone when the leader is very high), the leader to its point.
GVDA_FUNC(func_803116C0) {
    // Uses the +0xF4 left by the previous pass, since a follower's new value is computed further
    // down. The flock variant keeps the 40 set at its start, as only the follower branch writes
    // the field here.
    set_f32(ctx, 12, field_f(rdram, 0xF4));
    GVDA_CALL(func_802FA1F8);
    const uint32_t leader = object::parent::load(rdram, cur(rdram));
    // Tested before the variants split, so the limit applies to the parent of either kind. Exactly
    // 8000 does not trigger it.
    if (object::pos_y::load(rdram, leader) > 8000.0f) {
        CALL_ARGS(func_802A0568, cur(rdram));
    } else {
        if (object::parameter::load(rdram, cur(rdram)) == 0) {
            CALL_ARGS(func_8029E27C, cur(rdram), leader);
            // Saves f0 at once, because the calls that follow may overwrite it. With the leader at
            // height 500 and the follower at 200, angle_of gets d and 300.
            const float d = get_f32(ctx, 0);
            set_field(rdram, 0xF8, static_cast<int32_t>(angle_of(rdram, ctx, d, object::pos_y::load(rdram, leader) - object::pos_y::load(rdram, cur(rdram)))));
            set_field(rdram, 0xFC, static_cast<int32_t>(CALL_ARGS(func_8029E694, cur(rdram), leader)));
            CALL_ARGS(func_8029E2F8, cur(rdram), leader);
            // The 20 is what remains when the f0 returned by func_8029E2F8 is 0; above that the
            // value changes in proportion to f0.
            set_field_f(rdram, 0xF4, lwc1(rdram, follow_factor) * get_f32(ctx, 0) + 20.0f);
        } else {
            GVDA_CALL(func_802A1634);
            const float r = get_f32(ctx, 0);
            set_field(rdram, 0xF8, static_cast<int32_t>(angle_of(rdram, ctx, r, lwc1(rdram, flock_height) - object::pos_y::load(rdram, cur(rdram)))));
            set_field(rdram, 0xFC, static_cast<int32_t>(CALL_V0(func_802A2748)));
        }
        // Both branches only fill +0xF8 and +0xFC; the turning is done here for either kind, so a
        // new branch must set both fields first.
        CALL_ARGS(func_802FA660, lw(rdram, cur(rdram) + 0xF8), 0x8C);
        CALL_ARGS(func_8029E5EC, lw(rdram, cur(rdram) + 0xFC), 800);
        CALL_ARGS(func_802FA900, lw(rdram, cur(rdram) + 0xFC), 0x3000, 600);
    }
    GVDA_CALL(func_802A2644);
}

// Waits: after its delay, the other object near and not below it starts it (state 1).
GVDA_FUNC(func_80311954) {
    // The comparison is strict: with +0xF4 at 60 the timer must reach 61. The distance call comes
    // last and is skipped while either of the other tests fails.
    if (field(rdram, 0xF4) < object::state_timer::load(rdram, cur(rdram)) &&
        object::pos_y::load(rdram, cur(rdram)) - object::pos_y::load(rdram, other(rdram)) <= 0.0f && other_near(rdram, ctx) != 0) {
        set_state(rdram, 1);
    }
}

// The message of its variant: accepted, it links its two helpers and takes its path (state 2).
GVDA_FUNC(func_803119E4) {
    const uint32_t variant = static_cast<uint32_t>(object::parameter::load(rdram, cur(rdram)));
    // Entries are 12 bytes, so variant 2 reads its message at messages + 0x22. A result other than
    // 1 or 2 changes nothing, and the same message is tried again on the next call.
    const uint32_t r = CALL_ARGS(func_802F97BC, s16_word(lh(rdram, messages + 0x0A + 12 * variant)));
    if (r == 1) {
        for (const uint32_t kind : {0x130053C4u, 0x130053DCu}) {
            const uint32_t helper = CALL_ARGS(func_8029F95C, kind);
            // A lookup that returns 0 is passed over, and the path is still taken without that
            // helper.
            if (helper != 0) {
                object::parent::store(rdram, helper, cur(rdram));
            }
        }
        const uint32_t path = CALL_ARGS(func_80277F50, 0x07023604);
        const uint32_t obj = cur(rdram);
        sw(rdram, obj + 0x100, path);
        sw(rdram, obj + 0xFC, path);
        // Also resets the step that func_80311B7C reads from +0x107, which is the low byte of this
        // big-endian word.
        sw(rdram, obj + 0x104, 0);
        object::state::store(rdram, obj, 2);
        object::vel_y::store(rdram, obj, 60.0f);
    } else if (r == 2) {
        // Goes back to waiting, and 60 becomes the delay that func_80311954 compares with the
        // timer.
        set_state(rdram, 0);
        set_field(rdram, 0xF4, 60);
    }
}

GVDA_FUNC(func_80311B18) {
    if (CALL_ARGS(func_802FCC00, 1) != 0) {
        set_state(rdram, 3);
        object::forward_speed::store(rdram, cur(rdram), 20.0f);
    }
    CALL_ARGS(func_8029E5EC, 0x4000, 2500);
}

// Rides its path: its speed follows its height over the other object, with dust on the ground.
GVDA_FUNC(func_80311B7C) {
    // A result of -1 ends the ride, but the timer code at the bottom still runs on that pass.
    if (static_cast<int32_t>(CALL_ARGS(func_802A2C5C, 0)) == -1) {
        set_half(rdram, 0x1B0, 1);
        set_state(rdram, 4);
    } else {
        float dy = object::pos_y::load(rdram, cur(rdram)) - object::pos_y::load(rdram, other(rdram));
        float limit = 70.0f;
        CALL_ARGS(func_802CA190, 0x60050001);
        const uint8_t step = lbu(rdram, cur(rdram) + 0x107);
        float target = 1000.0f;
        float rate = 30.0f;
        // A small lead in height or a step of 35 or more switches the target of +0x110 from 1000
        // to -500 and the rate from 30 to 100. Only the step also lowers the limit from 70 to 60.
        if (dy < 100.0f || step >= 0x23) {
            target = -500.0f;
            rate = 100.0f;
            if (step >= 0x23) {
                limit = 60.0f;
            }
        }
        CALL_ARGS(func_802FA544, cur(rdram) + 0x110, f32_to_bits(target), f32_to_bits(rate));
        // The frame must outlive the slot: func_802FA2BC receives the slot's address and the
        // result is read back from there. It also holds the stack arguments of the dust spawn
        // below.
        StackFrame frame(ctx, 0x38);
        const uint32_t slot = frame.slot(0x2C);
        // The eased offset is added to the height difference before scaling, so a height of 300
        // with an offset of 100 gives 400 times the factor.
        dy = lwc1(rdram, height_factor) * (dy + field_f(rdram, 0x110));
        swc1(rdram, slot, dy);
        CALL_ARGS(func_802FA2BC, slot, f32_to_bits(limit), f32_to_bits(150.0f));
        set_f32(ctx, 12, lwc1(rdram, slot));
        set_f32(ctx, 14, lwc1(rdram, speed_step));
        GVDA_CALL(func_802FA5D0);
        CALL_ARGS(func_8029F4B4, 1);
        // The turn amount grows with speed: 70 gives 1050 and 150 gives 2250.
        CALL_ARGS(func_8029E5EC, lw(rdram, cur(rdram) + 0x10C),
                  static_cast<uint32_t>(trunc_w(object::forward_speed::load(rdram, cur(rdram)) * 15.0f)));
        if (CALL_V0(func_8029FFA4) != 0 && (object::move_status::load(rdram, cur(rdram)) & 3) != 0) {
            sw(rdram, frame.outgoing_arg(0), f32_to_bits(4.0f));
            sw(rdram, frame.outgoing_arg(2), 150);
            CALL_ARGS(func_8029EFFC, 0, 0, static_cast<uint32_t>(-100), 0);
        }
    }
    // A zero result restarts the count, so the flag at +0x1B2 needs more than 60 on the timer
    // without one. func_80311EA4 uses this flag to choose between messages 0x38 and 0x84.
    if (CALL_V0(func_802A0114) == 0) {
        object::state_timer::store(rdram, cur(rdram), 0);
    } else if (object::state_timer::load(rdram, cur(rdram)) > 60) {
        set_half(rdram, 0x1B2, 1);
    }
}

// At the path's end: crashes into the wall it meets, then waits for the animation (state 5).
GVDA_FUNC(func_80311DD8) {
    // Zero speed doubles as the mark that the crash has happened. The exact comparison works
    // because the crash below stores 0.0f itself.
    if (object::forward_speed::load(rdram, cur(rdram)) == 0.0f) {
        if (CALL_ARGS(func_802FA360, 2) != 0) {
            set_state(rdram, 5);
        }
        return;
    }
    // The wall bit is ignored until the timer reaches 6.
    if (object::state_timer::load(rdram, cur(rdram)) >= 6 && (object::move_status::load(rdram, cur(rdram)) & 0x200) != 0) {
        CALL_ARGS(func_802CA1E0, 0x50684081);
        const uint32_t obj = cur(rdram);
        // The position words are float bits, loaded as integers and passed on unchanged.
        CALL_ARGS(func_8027F9F0, 1, lw(rdram, obj + 0xA0), lw(rdram, obj + 0xA4), lw(rdram, obj + 0xA8));
        object::forward_speed::store(rdram, cur(rdram), 0.0f);
    }
}

// Turns back and waits; near the other object it starts the message its progress selects.
GVDA_FUNC(func_80311EA4) {
    // +0x1AC holds the phase: 0 means no message chosen, a positive value is the message to start,
    // and -1 means it has started. The value is read once, so a message chosen below is started on
    // the next call.
    const int16_t message = half_field(rdram, 0x1AC);
    if (message == 0) {
        if (CALL_ARGS(func_8029E5EC, 0, 200) == 0) {
            CALL_ARGS(func_8029F4B4, 0);
            CALL_ARGS(func_802BED7C, 1);
            object::forward_speed::store(rdram, cur(rdram), 4.0f);
        } else {
            CALL_ARGS(func_8029F4B4, 3);
            object::forward_speed::store(rdram, cur(rdram), 0.0f);
            if (other_near(rdram, ctx) != 0) {
                if (half_field(rdram, 0x1AE) == 0) {
                    set_half(rdram, 0x1AC, 0x25);
                } else if (half_field(rdram, 0x1B2) == 0) {
                    set_half(rdram, 0x1AC, 0x38);
                } else {
                    set_half(rdram, 0x1AC, 0x84);
                    // Clearing +0x1AE keeps the negative phase from calling func_802A5588 after
                    // message 0x84. Message 0x25 is chosen with the field already 0, so of the
                    // three only 0x38 leads to that call.
                    set_half(rdram, 0x1AE, 0);
                }
            }
        }
    } else if (message < 0) {
        if (half_field(rdram, 0x1AE) != 0) {
            set_f32(ctx, 12, lwc1(rdram, reward_x));
            set_f32(ctx, 14, lwc1(rdram, reward_y));
            // After two floats in f12 and f14, the third and fourth go as raw bits in a2 and a3.
            // Clearing +0x1AE afterwards limits the call to one pass.
            set_gpr(ctx, reg::a2, f32_to_bits(-6774.0f));
            set_gpr(ctx, reg::a3, f32_to_bits(200.0f));
            GVDA_CALL(func_802A5588);
            set_half(rdram, 0x1AE, 0);
        }
    } else if (CALL_ARGS(func_802A4BE4, 2, 1, 0xA2, s16_word(message)) != 0) {
        // Reached only on a nonzero result; until then the message stays positive and is tried
        // again. Nothing in this handler turns -1 back into 0.
        set_half(rdram, 0x1AC, -1);
        object::state_timer::store(rdram, cur(rdram), 0);
    }
}
