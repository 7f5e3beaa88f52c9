// Object behaviour steps, first group.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Per-kind words of the object record.
constexpr uint32_t word_f0 = 0xF0, word_f4 = 0xF4, word_f8 = 0xF8, word_fc = 0xFC, word_100 = 0x100;
// In func_802A8DC0 this goes to 1 when the event is accepted, and back to 0 on the first frame and
// whenever the reference object is 500 or farther away.
constexpr uint32_t word_10c = 0x10C;
// The words are big-endian, so the half at +2 holds the low 16 bits. Reading that half as the
// angle makes the phase wrap by itself: 0x00012000 is read as 0x2000.
constexpr uint32_t phase_x = 0xF6, phase_y = 0xFA; // low halves of +0xF4 and +0xF8

// Game data.
constexpr uint32_t lifted_scale_y = 0x803378F8;
constexpr uint32_t return_distance = 0x80337940;
constexpr uint32_t table_scale = 0x80337944;
constexpr uint32_t pulse_x = 0x80337920, pulse_y = 0x80337928; // doubles
// Of a row, func_802AA830 takes the s16 at +2 as a factor of the scale, the word at +4 as an
// argument and the s16 at +8 as kind_float.
constexpr uint32_t kind_table = 0x803301A8;                     // 12-byte rows
constexpr uint32_t approach_label = 0x80337854, speed_label = 0x8033785C, state_label = 0x80337868;

constexpr uint32_t hanging_model = 86, hanging_script = 0x130001AC;
constexpr uint32_t powered_action = 0x00880898;
constexpr uint32_t switch_script = 0x13000624;

// Reads the global afresh. The steps fetch the pointer again after most calls, since a copy held
// across a call would miss a change made by the callee.
uint32_t current(uint8_t* rdram) { return lw(rdram, global::current_object); }
uint32_t reference(uint8_t* rdram) { return lw(rdram, global::reference_object); }

void call_scale(uint8_t* rdram, velkor_context* ctx, float scale) {
    set_f32(ctx, 12, scale);
    GVDA_CALL(func_8029F430);
}

float random_fraction(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_80383CB4);
    return get_f32(ctx, 0);
}

float home_distance_of_reference(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_802A15AC);
    return get_f32(ctx, 0);
}

void turn_toward(uint8_t* rdram, velkor_context* ctx, uint32_t target, uint32_t step) {
    set_gpr(ctx, reg::a0, target);
    set_gpr(ctx, reg::a1, step);
    GVDA_CALL(func_8029E5EC);
}

// Returns v0 as a signed number. A turn is 65536 units, so the limits 4096 and 16384 tested below
// are 22.5 and 90 degrees.
int32_t angle_difference(uint8_t* rdram, velkor_context* ctx, uint32_t a, uint32_t b) {
    set_gpr(ctx, reg::a0, a);
    set_gpr(ctx, reg::a1, b);
    GVDA_CALL(func_802A11A8);
    return gpr_s(ctx, reg::v0);
}

// Passes the address of the field at +0xB8, not its value, so the callee can update it in place.
// With a pointer as first argument, the o32 convention carries the floats as raw bits in a1 and a2
// instead of f12 and f14.
void approach_speed(uint8_t* rdram, velkor_context* ctx, float target, float step) {
    set_gpr(ctx, reg::a0, current(rdram) + 0xB8);
    set_gpr(ctx, reg::a1, f32_to_bits(target));
    set_gpr(ctx, reg::a2, f32_to_bits(step));
    GVDA_CALL(func_802A98C4);
}

void debug_print(uint8_t* rdram, velkor_context* ctx, uint32_t label, uint32_t value) {
    set_gpr(ctx, reg::a0, label);
    set_gpr(ctx, reg::a1, value);
    GVDA_CALL(func_802CA568);
}

void release(uint8_t* rdram, velkor_context* ctx) {
    set_gpr(ctx, reg::a0, current(rdram));
    GVDA_CALL(func_802A0568);
}

} // namespace

// Set-up with a hanging child; lifted when the stage's flag of the parameter is held.
GVDA_FUNC(func_802A6EE4) {
    uint32_t o = current(rdram);
    sw(rdram, o + word_f0, lw(rdram, o + 0x144));
    call_scale(rdram, ctx, 0.5f);
    o = current(rdram);
    // The same 71 goes negated into the spawn call below, so the two numbers have to change
    // together.
    object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) + 71.0f);
    {
        // Eight arguments: four in a0 to a3, four on the stack. 0x20 bytes hold all eight words,
        // as o32 also reserves room for the register ones. The block ends the frame's life right
        // after the call.
        StackFrame frame(ctx, 0x20);
        set_gpr(ctx, reg::a0, 0);
        set_gpr(ctx, reg::a1, 0);
        set_gpr(ctx, reg::a2, static_cast<uint32_t>(-71));
        set_gpr(ctx, reg::a3, 0);
        sw(rdram, frame.outgoing_arg(0), f32_to_bits(0.5f));
        sw(rdram, frame.outgoing_arg(1), current(rdram));
        sw(rdram, frame.outgoing_arg(2), hanging_model);
        sw(rdram, frame.outgoing_arg(3), hanging_script);
        GVDA_CALL(func_8029EFFC);
    }
    // Level 32 skips the flag test and starts in state 1.
    if (lh(rdram, global::level_number) == 32) {
        object::state::store(rdram, current(rdram), 1);
        return;
    }
    GVDA_CALL(func_8027A16C);
    const uint32_t flags = gpr(ctx, reg::v0);
    o = current(rdram);
    // The parameter indexes a table of 4-byte masks and must lie inside it: parameter 2 reads the
    // word at +8. One shared bit between mask and flags is enough for state 3.
    const uint32_t mask = lw(rdram, global::indexed_parameter + 4 * lw(rdram, o + 0x144));
    if ((flags & mask) != 0) {
        object::state::store(rdram, o, 3);
        object::scale_y::store(rdram, o, lwc1(rdram, lifted_scale_y));
    } else {
        object::state::store(rdram, o, 1);
    }
}

// The 64 goes in a2 because the two leading floats already use up the first two argument slots.
GVDA_FUNC(func_802A7230) {
    set_f32(ctx, 12, 50.0f);
    set_f32(ctx, 14, 50.0f);
    set_gpr(ctx, reg::a2, 64);
    GVDA_CALL(func_802A958C);
}

// Random jitter of the position and a sine pulse of the x and y scales.
GVDA_FUNC(func_802A870C) {
    float r = random_fraction(rdram, ctx);
    uint32_t o = current(rdram);
    // For r from 0 to 1 this adds 6 to 9, so y climbs on every call, by 7.5 at r = 0.5. The x and
    // z steps below are centred on zero, from -5 to 5.
    object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) + (r * 3.0f + 6.0f));
    r = random_fraction(rdram, ctx);
    o = current(rdram);
    object::pos_x::store(rdram, o, object::pos_x::load(rdram, o) + (r * 10.0f - 5.0f));
    r = random_fraction(rdram, ctx);
    o = current(rdram);
    object::pos_z::store(rdram, o, object::pos_z::load(rdram, o) + (r * 10.0f - 5.0f));
    // The scale swings around 1, and phase 0 gives exactly 1. The phase is read before its step is
    // added, so the starting phase is itself used once.
    const double sx = sine(rdram, lhu(rdram, o + phase_x));
    object::scale_x::store(rdram, o, static_cast<float>(ldc1(rdram, pulse_x) * sx + 1.0));
    sw(rdram, o + word_f4, lw(rdram, o + word_f4) + lw(rdram, o + word_fc));
    const double sy = sine(rdram, lhu(rdram, o + phase_y));
    object::scale_y::store(rdram, o, static_cast<float>(ldc1(rdram, pulse_y) * sy + 1.0));
    sw(rdram, o + word_f8, lw(rdram, o + word_f8) + lw(rdram, o + word_100));
}

// Waits at home, shown near the reference object; an event there moves it to state 4.
GVDA_FUNC(func_802A8DC0) {
    uint32_t o = current(rdram);
    if (object::state_timer::load(rdram, o) == 0) {
        object::interaction::store(rdram, o, 0);
        object::pos_x::store(rdram, o, object::home_x::load(rdram, o));
        object::pos_y::store(rdram, o, object::home_y::load(rdram, o));
        object::pos_z::store(rdram, o, object::home_z::load(rdram, o));
        object::angle_x::store(rdram, o, 0);
        // The low parameter byte is taken as signed and becomes the high byte of the angle: 0x40
        // gives 16384, a quarter turn, and 0xC0 gives -16384.
        object::heading::store(rdram, o, static_cast<int8_t>(lw(rdram, o + 0x144) & 0xFF) * 256);
        sw(rdram, o + word_f4, 0);
        sw(rdram, o + word_10c, 0);
        GVDA_CALL(func_8029F620);
        GVDA_CALL(func_802A05D4);
    }
    if (object::reference_distance::load(rdram, current(rdram)) < 500.0f) {
        GVDA_CALL(func_802A05D4);
        GVDA_CALL(func_8029F620);
        o = current(rdram);
        const uint32_t events = object::interaction::load(rdram, o);
        // Bit 0x8000 counts only without bit 0x800000: 0x8000 is accepted, 0x808000 is not. On
        // acceptance the early return leaves the interaction word uncleared; otherwise it is wiped
        // so that it cannot be acted on in a later frame.
        if ((events & 0x8000) != 0 && (events & 0x800000) == 0) {
            object::state::store(rdram, o, 4);
            sw(rdram, o + word_10c, 1);
            sw(rdram, o + word_f8, 1);
            return;
        }
        object::interaction::store(rdram, o, 0);
    }
    // A distance of exactly 500 lands here, so the near and far tests leave no gap.
    if (object::reference_distance::load(rdram, current(rdram)) >= 500.0f) {
        GVDA_CALL(func_802A05B4);
        GVDA_CALL(func_8029F66C);
        sw(rdram, current(rdram) + word_10c, 0);
    }
}

GVDA_FUNC(func_802A9440) { object::state::store(rdram, current(rdram), 3); }

// Three-phase approach of the reference object: turn, run, slow down, or go home when far.
GVDA_FUNC(func_802A9994) {
    uint32_t o = current(rdram);
    if (object::state_timer::load(rdram, o) == 0) {
        // word_fc counts calls spent in the present sub-state; the first frame has to clear
        // whatever an earlier state left there.
        sw(rdram, o + word_fc, 0);
    }
    set_gpr(ctx, reg::a0, o);
    set_gpr(ctx, reg::a1, reference(rdram));
    GVDA_CALL(func_8029E694);
    object::reference_angle::store(rdram, current(rdram), gpr_s(ctx, reg::v0));
    // Kept from before the switch so that the end of the step can tell whether the sub-state
    // changed. A new sub-state first acts on the next call.
    const int32_t prev = object::sub_state::load(rdram, current(rdram));
    const auto become = [&](int32_t s) { object::sub_state::store(rdram, current(rdram), s); };
    const auto counter = [&] { return lw_s(rdram, current(rdram) + word_fc); };
    const auto heading_gap = [&] {
        const uint32_t c = current(rdram);
        return angle_difference(rdram, ctx, static_cast<uint32_t>(object::heading::load(rdram, c)),
                                static_cast<uint32_t>(object::reference_angle::load(rdram, c)));
    };
    switch (prev) {
    case 0:
        object::forward_speed::store(rdram, current(rdram), 0.0f);
        if (home_distance_of_reference(rdram, ctx) < 2000.0f) {
            turn_toward(rdram, ctx, static_cast<uint32_t>(object::reference_angle::load(rdram, current(rdram))), 1024);
            // The run starts once the heading is within 4096 of the target. The counter bounds the
            // wait if the gap stays wide: it is 0 on the first call, so 41 is reached on the 42nd.
            if (counter() > 40) {
                become(1);
            } else if (heading_gap() < 4096) {
                become(1);
            }
        } else {
            become(3);
        }
        break;
    case 1:
        approach_speed(rdram, ctx, 30.0f, 4.0f);
        // Nothing turns the object during the run, so a gap above a quarter turn means the target
        // is no longer ahead and the run should end.
        if (heading_gap() > 16384) {
            become(2);
        }
        // Tested last on purpose of order: when both conditions hold, 3 overwrites the 2 stored
        // above.
        if (home_distance_of_reference(rdram, ctx) > 2000.0f) {
            become(3);
        }
        break;
    case 2:
        approach_speed(rdram, ctx, 0.0f, 4.0f);
        if (counter() > 48) {
            become(0);
        }
        break;
    case 3: {
        // The float result decides between standing still, below 500, and moving at up to 10 while
        // turning. The angle from func_802A2748 replaces the one toward the reference object
        // stored before the switch.
        GVDA_CALL(func_802A1634);
        if (get_f32(ctx, 0) < 500.0f) {
            object::forward_speed::store(rdram, current(rdram), 0.0f);
        } else {
            approach_speed(rdram, ctx, 10.0f, 4.0f);
            GVDA_CALL(func_802A2748);
            object::reference_angle::store(rdram, current(rdram), gpr_s(ctx, reg::v0));
            turn_toward(rdram, ctx, static_cast<uint32_t>(object::reference_angle::load(rdram, current(rdram))), 2048);
        }
        // A limit below the 2000 used in cases 0 and 1 keeps the object from flipping between
        // leaving and returning at one distance.
        const float limit = lwc1(rdram, return_distance);
        if (limit > home_distance_of_reference(rdram, ctx)) {
            become(0);
        }
        break;
    }
    default:
        break;
    }
    o = current(rdram);
    // A change restarts the count, so the limits 40 and 48 measure time in one sub-state only.
    if (object::sub_state::load(rdram, o) == prev) {
        sw(rdram, o + word_fc, lw(rdram, o + word_fc) + 1);
    } else {
        sw(rdram, o + word_fc, 0);
    }
    set_gpr(ctx, reg::a0, 4);
    GVDA_CALL(func_8029F4B4);
    if (object::forward_speed::load(rdram, current(rdram)) > 1.0f) {
        set_gpr(ctx, reg::a0, 0x600A4001);
        GVDA_CALL(func_802CA190);
    }
    debug_print(rdram, ctx, approach_label, 0);
    debug_print(rdram, ctx, speed_label,
                static_cast<uint32_t>(trunc_w(object::forward_speed::load(rdram, current(rdram)))));
}

// Breaks apart when touched on any of the contact bits 0x279.
GVDA_FUNC(func_802A9FC8) {
    // The mask joins 0x200, 0x40, 0x20, 0x10, 0x8 and 0x1; one of them set is enough.
    if ((object::move_status::load(rdram, current(rdram)) & 0x279) == 0) {
        return;
    }
    release(rdram, ctx);
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, 5);
    set_gpr(ctx, reg::a2, f32_to_bits(20.0f));
    GVDA_CALL(func_802A1B8C);
    set_gpr(ctx, reg::a0, 0x516E0081);
    GVDA_CALL(func_802A37DC);
}

// Scale 2 and the steps of the secondary state (held, thrown, dropped).
GVDA_FUNC(func_802AA0AC) {
    call_scale(rdram, ctx, 2.0f);
    uint32_t o = current(rdram);
    object::interaction_sub_flags::store(rdram, o, object::interaction_sub_flags::load(rdram, o) | 0x4);
    switch (object::secondary_state::load(rdram, o)) {
    case 0:
        GVDA_CALL(func_802AA02C);
        break;
    case 1:
        set_gpr(ctx, reg::a0, 2);
        set_gpr(ctx, reg::a1, 0);
        GVDA_CALL(func_802A01D8);
        break;
    case 2:
    case 3:
        set_f32(ctx, 12, 20.0f);
        set_f32(ctx, 14, 50.0f);
        set_gpr(ctx, reg::a2, 2);
        GVDA_CALL(func_802A0380);
        break;
    default:
        break;
    }
    o = current(rdram);
    // Cleared after the switch, so the calls above still find this frame's events.
    object::interaction::store(rdram, o, 0);
    debug_print(rdram, ctx, state_label, static_cast<uint32_t>(object::state::load(rdram, current(rdram))));
}

// A switch pressed by the reference object while the player is in the powered action.
GVDA_FUNC(func_802AA1B8) {
    // The whole action word must match; sharing some of its bits is not enough.
    if (player::action::load(rdram, player::address) != powered_action) {
        GVDA_CALL(func_802A05B4);
        return;
    }
    GVDA_CALL(func_802A05D4);
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, reference(rdram));
    GVDA_CALL(func_802A1424);
    if (gpr(ctx, reg::v0) == 0) {
        return;
    }
    set_gpr(ctx, reg::a0, switch_script);
    GVDA_CALL(func_802A14FC);
    if (gpr(ctx, reg::v0) != 0) {
        GVDA_CALL(func_803220F0);
    }
    set_gpr(ctx, reg::a0, 0x300F0081);
    GVDA_CALL(func_802CA144);
    const uint32_t o = current(rdram);
    object::interaction_kind::store(rdram, o, 8);
    object::interaction_value_0::store(rdram, o, 1);
    set_f32(ctx, 12, 80.0f);
    // The float 80 takes the first argument slot, so the integer that follows goes in a1, not a0.
    set_gpr(ctx, reg::a1, 0);
    GVDA_CALL(func_802A4440);
}

// Set-up from the kind table on the first frame; spins by the top byte of +0x188.
GVDA_FUNC(func_802AA830) {
    uint32_t o = current(rdram);
    // The cast to int8_t makes bytes from 0x80 up negative, which reverses the spin: 0xF0 is -16
    // and gives a speed of -256.
    const int32_t b = static_cast<int8_t>(object::parameter_word::load(rdram, o) >> 24);
    if (object::state_timer::load(rdram, o) == 0) {
        // The parameter must name an existing row; parameter 2 gives 0x803301C0.
        const uint32_t row = kind_table + 12 * static_cast<uint32_t>(object::parameter::load(rdram, o));
        set_gpr(ctx, reg::a0, o);
        set_gpr(ctx, reg::a1, lw(rdram, row + 4));
        GVDA_CALL(func_802A44F4);
        object::kind_float::store(rdram, current(rdram), static_cast<float>(lh(rdram, row + 8)));
        call_scale(rdram, ctx, lwc1(rdram, table_scale) * static_cast<float>(lh(rdram, row + 2)));
    }
    o = current(rdram);
    // Set again on every call. A byte of 8 gives 128 a frame, a full turn in 512 frames.
    object::angular_speed_y::store(rdram, o, b * 16);
    object::rotation_y::store(rdram, o, object::rotation_y::load(rdram, o) + object::angular_speed_y::load(rdram, o));
}

// Steps of the secondary state, then the breaking event.
GVDA_FUNC(func_802AA97C) {
    switch (object::secondary_state::load(rdram, current(rdram))) {
    case 0:
        GVDA_CALL(func_802AA948);
        break;
    case 1:
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(-1));
        set_gpr(ctx, reg::a1, 0);
        GVDA_CALL(func_802A01D8);
        break;
    case 2:
    case 3:
        release(rdram, ctx);
        GVDA_CALL(func_802A37AC);
        break;
    default:
        break;
    }
    // Stands outside the switch, so the event releases the object whatever its secondary state.
    if ((object::interaction::load(rdram, current(rdram)) & 0x400000) != 0) {
        release(rdram, ctx);
        GVDA_CALL(func_802A37AC);
    }
    object::interaction::store(rdram, current(rdram), 0);
}
