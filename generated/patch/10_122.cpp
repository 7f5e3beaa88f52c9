// Rumble in object behaviours: the object-sound routine and six behaviour steps that rumble
// at their moment of impact.
#include "10_140.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::patch::rumble;

namespace {

// The object the player interacts with, and the byte +0x0E of the player's state record.
uint32_t interacting(uint8_t* rdram) { return lw(rdram, global::reference_object); }
// Loaded from memory at each use, so the steps follow the pointer if a called routine changes it.
// A value held in k is good only until the next such call.
uint32_t current(uint8_t* rdram) { return lw(rdram, global::current_object); }
uint8_t player_state_byte_0e(uint8_t* rdram) { return state::action_byte_0e::load(rdram, player::address); }

constexpr uint32_t collision_table = 0x80330B90;   // passed to func_802A34A4
constexpr uint32_t level_value = global::data_80361188;
constexpr uint32_t second_level_value = global::address_sample_buffer_being; // 0x80361190
// Used only as a presence test: func_802C2A24 does nothing while this word is zero.
constexpr uint32_t linked_object = global::water_regions;                    // 0x80361184
// One global half shared by every object that runs func_802C2A24. It is 1 from the start of a turn
// until the player has left the switch, and no other turn can start meanwhile.
constexpr uint32_t latch = global::data_80361262;

// Writes the phase and leaves the timer to others. The steps read state_timer as the frames spent
// in the present phase, with 0 as the first.
void set_phase(uint8_t* rdram, int32_t phase) { object::state::store(rdram, current(rdram), phase); }
int32_t phase_of(uint8_t* rdram) { return object::state::load(rdram, current(rdram)); }
int32_t timer_of(uint8_t* rdram) { return object::state_timer::load(rdram, current(rdram)); }

// func_802A3B40(2, n, a, b).
void object_step(uint8_t* rdram, velkor_context* ctx, uint32_t n, float a, float b) {
    // The floats travel in integer argument slots, so their bits are passed, not a converted
    // number: 1.5f goes as 0x3FC00000.
    call_fn(rdram, ctx, fn::func_802A3B40, 2, n, f32_to_bits(a), f32_to_bits(b));
}

// trunc(func_8029E494(value, target, step)).
int32_t approach_value(uint8_t* rdram, velkor_context* ctx, int32_t value, float target, float step) {
    // The first two arguments go as floats and the step as raw bits. Truncating the result in f0
    // keeps the level a whole number, so func_802C2A24 can compare it with its target by plain
    // equality.
    call_ff(rdram, ctx, fn::func_8029E494, static_cast<float>(value), target, f32_to_bits(step));
    return trunc_w(get_f32(ctx, 0));
}

} // namespace

// Object sound: a0 = sound code, queued at the current object when it may make sounds;
// three codes also rumble.
GVDA_FUNC(func_802CA1E0) {
    const uint32_t code = gpr(ctx, reg::a0);
    const uint32_t k = current(rdram);
    // With the bit clear the object gets neither the sound nor the rumble.
    if ((object::node_flags_low_byte::load(rdram, k) & 0x01) == 0) {
        return;
    }
    call_fn(rdram, ctx, fn::func_8031EB00, code, k + object::sound_position);
    // Only these codes rumble here. The steps below that call this routine pass other codes, such
    // as 0x803EC081, and start their own rumble, so one impact does not rumble twice.
    if (code == 0x50684081 || code == 0x50030081) {
        rumble(rdram, ctx, 3, 60);
    } else if (code == 0x50166081) {
        rumble(rdram, ctx, 5, 80);
    }
}

// Steps the object for its first five frames, with its effect and a rumble on frame 4;
// then waits for its end test.
GVDA_FUNC(func_802A708C) {
    // Timer values 0 to 4 step the object; the effect belongs to the last of them, so it comes
    // once and after that frame's step.
    if (timer_of(rdram) < 5) {
        object_step(rdram, ctx, 4, 0.5f, 0.1f);
        if (timer_of(rdram) == 4) {
            call_fn(rdram, ctx, fn::func_802A50FC, 1);
            GVDA_CALL(func_802A37AC);
            // The half is widened through a signed type, so a negative value fills the whole
            // 32-bit argument.
            call_fn(rdram, ctx, fn::func_802AE0CC, 60, 139, f32_to_bits(0.3f),
                    static_cast<uint32_t>(static_cast<int32_t>(object_field::half_146::load(rdram, current(rdram)))));
            rumble(rdram, ctx, 5, 80);
        }
    } else if (call_fn(rdram, ctx, fn::func_802A4BE4, 1, 12, 161, 0) != 0) {
        set_phase(rdram, 3);
    }
}

// A resting object that bounces when its test fires.
GVDA_FUNC(func_802C14B0) {
    call_fn(rdram, ctx, fn::func_802A34A4, current(rdram), collision_table);
    // The first frame puts the object back at its home height and clears what an earlier bounce or
    // contact left in these fields.
    if (timer_of(rdram) == 0) {
        GVDA_CALL(func_8029F694);
        GVDA_CALL(func_802A05D4);
        const uint32_t k = current(rdram);
        object::pos_y::store(rdram, k, object::home_y::load(rdram, k));
        object::interaction::store(rdram, k, 0);
        sw(rdram, k + 0xDC, 0);
    }
    // Outside the first-frame block, so the bounce can start on any frame, even the one that has
    // just reset the object.
    GVDA_CALL(func_802A51AC);
    if (gpr(ctx, reg::v0) != 0) {
        GVDA_CALL(func_802A05B4);
        const uint32_t k = current(rdram);
        object::gravity::store(rdram, k, -8.0f);
        object::vel_y::store(rdram, k, 30.0f);
        object_field::word_fc::store(rdram, k, 0x4000);
        object::state::store(rdram, k, 3);
        // The height at the moment of launch becomes the floor. It is stored along with the speed
        // and gravity, before func_803839CC runs, so that call already finds the complete launch.
        object::floor_height::store(rdram, k, object::pos_y::load(rdram, k));
        rumble(rdram, ctx, 5, 80);
    }
    GVDA_CALL(func_803839CC);
}

// A switch pressed by the player: press, hold with its sound, release.
GVDA_FUNC(func_802B1278) {
    // The phases run 0 idle, 1 going down, 2 held, 3 coming up and back to 0. Phase 4 lies between
    // 2 and 3 when the hold ends by time.
    switch (phase_of(rdram)) {
    case 0:
        call_fn(rdram, ctx, fn::func_802A04C0, 0xCF);
        set_f32(ctx, 12, 1.5f);
        GVDA_CALL(func_8029F430);
        if (object::standing_on::load(rdram, interacting(rdram)) == current(rdram) &&
            (player_state_byte_0e(rdram) & 0x20) == 0) {
            GVDA_CALL(func_8029E27C);
            // Written as a negated comparison, so a NaN result also counts as near enough; a plain
            // "less than" would refuse it.
            if (!(get_f32(ctx, 0) >= 127.5f)) {
                set_phase(rdram, 1);
            }
        }
        break;
    case 1:
        // Runs on the frames with timer 0 to 3, the last of which also plays the sound and moves
        // on. Phase 3 makes the same call with the two scales swapped, which undoes the press.
        object_step(rdram, ctx, 3, 1.5f, 0.2f);
        if (timer_of(rdram) == 3) {
            call_fn(rdram, ctx, fn::func_802CA1E0, 0x803EC081);
            set_phase(rdram, 2);
            call_fn(rdram, ctx, fn::func_802A50FC, 1);
            rumble(rdram, ctx, 5, 80);
        }
        break;
    case 2: {
        // The parameter picks the kind of switch: 0 stays down for good, 1 comes up when the
        // player steps off, and other values ignore the player and wait for the time limit. Kind 1
        // is also subject to that limit while the player stays on it.
        const int32_t q = object::parameter::load(rdram, current(rdram));
        if (q == 0) {
            break;
        }
        if (q == 1 && object::standing_on::load(rdram, interacting(rdram)) != current(rdram)) {
            set_phase(rdram, 3);
            break;
        }
        // The sound code changes at timer 360, so the last stretch before the limit at 401 sounds
        // different.
        sound_at_listener(rdram, ctx, timer_of(rdram) < 360 ? 0x8054F011 : 0x8055F011);
        if (timer_of(rdram) >= 401) {
            set_phase(rdram, 4);
        }
        break;
    }
    case 3:
        object_step(rdram, ctx, 3, 0.2f, 1.5f);
        if (timer_of(rdram) == 3) {
            set_phase(rdram, 0);
        }
        break;
    case 4:
        GVDA_CALL(func_802A3CFC);
        // Holds phase 4 until the call returns 0, then goes through the normal release.
        if (gpr(ctx, reg::v0) == 0) {
            set_phase(rdram, 3);
        }
        break;
    default:
        break;
    }
}

// A platform moving down and up, with a step sound and rumble on the first frame of
// each move.
GVDA_FUNC(func_802A56BC) {
    // May return 0 when nothing is found, so phase 0 tests it before reading the other object's
    // state.
    const uint32_t other = call_fn(rdram, ctx, fn::func_8029F95C, 0x13000000);
    const int32_t phase = phase_of(rdram);
    switch (phase) {
    case 0:
        GVDA_CALL(func_802A05D4);
        // Two independent triggers: the low two bits of the object's own status byte, or another
        // object of that behaviour whose state is not 0.
        if ((object_field::status_byte_135::load(rdram, current(rdram)) & 0x03) != 0) {
            set_phase(rdram, 1);
        }
        if (other != 0 && object::state::load(rdram, other) != 0) {
            set_phase(rdram, 1);
        }
        break;
    // Both moves share this code. Phase 1 goes down at -8 and leads to the pause in phase 2; phase
    // 3 goes up at +8 and leads to phase 4.
    case 1:
    case 3:
        // Bit 0x80 of byte_ca silences the sound and the rumble together; the move itself still
        // happens.
        if (timer_of(rdram) == 0 && (object_field::byte_ca::load(rdram, current(rdram)) & 0x80) == 0) {
            call_fn(rdram, ctx, fn::func_802CA1E0, phase == 1 ? 0x304EC081 : 0x304FC081);
            rumble(rdram, ctx, 35, 30);
        }
        if (phase == 1) {
            GVDA_CALL(func_802A05B4);
        }
        object::speed_2::store(rdram, current(rdram), phase == 1 ? -8.0f : 8.0f);
        GVDA_CALL(func_802A5620);
        // Both moves end on the same timer value, so the way up lasts as long as the way down.
        if (timer_of(rdram) >= 16) {
            set_phase(rdram, phase_of(rdram) + 1);
        }
        break;
    case 2:
        if (timer_of(rdram) >= 31) {
            set_phase(rdram, 3);
        }
        break;
    case 4:
        // Back to idle, with the interaction cleared so that an old one is not carried into the
        // next ride.
        set_phase(rdram, 0);
        object::interaction::store(rdram, current(rdram), 0);
        break;
    default:
        break;
    }
}

// The water-level object: waits, sinks, follows its partner and lowers both level values
// toward -2450 with a pulse each frame.
GVDA_FUNC(func_802B9EFC) {
    switch (phase_of(rdram)) {
    case 0:
        GVDA_CALL(func_802A3754);
        if (gpr(ctx, reg::v0) != 0) {
            set_phase(rdram, phase_of(rdram) + 1);
            GVDA_CALL(func_802A37AC);
        }
        break;
    case 1:
        if (timer_of(rdram) < 4) {
            const uint32_t k = current(rdram);
            // Four frames, timer 0 to 3, of 20 units each: the object sinks 80 in all.
            object::pos_y::store(rdram, k, object::pos_y::load(rdram, k) + -20.0f);
        } else {
            set_phase(rdram, 2);
        }
        break;
    case 2: {
        const uint32_t other = call_fn(rdram, ctx, fn::func_8029F95C, 0x13001C04);
        // Phase 2 waits for the partner's state to be below 2 and phase 3 for it to reach 2. A
        // partner that is already at 2 or more must therefore drop back first, and only a new
        // change starts the water.
        if (other != 0 && object::state::load(rdram, other) < 2) {
            set_phase(rdram, phase_of(rdram) + 1);
        }
        break;
    }
    case 3: {
        const uint32_t other = call_fn(rdram, ctx, fn::func_8029F95C, 0x13001C04);
        if (other != 0 && object::state::load(rdram, other) >= 2) {
            set_phase(rdram, phase_of(rdram) + 1);
            call_fn(rdram, ctx, fn::func_8027A0A8, 0x200);
            GVDA_CALL(func_803220F0);
        }
        break;
    }
    case 4:
        call_fn(rdram, ctx, fn::func_802CA190, 0x41160001);
        // The two values are moved separately, each from its own present height, and the time
        // limit ends the phase whether or not they have arrived. Phase 5 has no case, so the
        // object then rests for good.
        if (timer_of(rdram) < 300) {
            sw(rdram, second_level_value,
               static_cast<uint32_t>(approach_value(rdram, ctx, lw_s(rdram, second_level_value), -2450.0f, 5.0f)));
            sw(rdram, level_value,
               static_cast<uint32_t>(approach_value(rdram, ctx, lw_s(rdram, level_value), -2450.0f, 5.0f)));
            pulse_period(rdram, ctx, 2);
        } else {
            set_phase(rdram, phase_of(rdram) + 1);
        }
        break;
    default:
        break;
    }
}

// The level switch that turns while the level value moves to its target height.
GVDA_FUNC(func_802C2A24) {
    if (lw(rdram, linked_object) == 0) {
        return;
    }
    switch (phase_of(rdram)) {
    case 0: {
        const uint32_t k = current(rdram);
        // The target is the object's own height as a whole number. It is rewritten on each frame
        // of phase 0, so the height on the last of them counts.
        object_field::word_f8::store(rdram, k, trunc_w(object::pos_y::load(rdram, k)));
        object::rotation_y::store(rdram, k, 0);
        if (timer_of(rdram) >= 11) {
            set_phase(rdram, 1);
        }
        break;
    }
    case 1:
        // Needs both contact with the player and a free latch, which is taken at once.
        if (call_fn(rdram, ctx, fn::func_802A1424, current(rdram), interacting(rdram)) != 0 &&
            lh(rdram, latch) == 0) {
            set_phase(rdram, phase_of(rdram) + 1);
            sh(rdram, latch, 1);
        }
        break;
    case 2: {
        // The turn is stopped first and started again below only if there is still something to
        // do, so the phase cannot end with a speed left over.
        object::angular_speed_y::store(rdram, current(rdram), 0);
        const int32_t target = object_field::word_f8::load(rdram, current(rdram));
        const int32_t w = approach_value(rdram, ctx, lw_s(rdram, level_value), static_cast<float>(target), 10.0f);
        sw(rdram, level_value, static_cast<uint32_t>(w));
        const uint32_t k = current(rdram);
        if (w == object_field::word_f8::load(rdram, k)) {
            // The level has arrived, but the object keeps turning by 0x800 a frame until this half
            // reads 0, so it comes to rest in its starting position.
            if (object_field::half_d6::load(rdram, k) == 0) {
                set_phase(rdram, phase_of(rdram) + 1);
            } else {
                object::angular_speed_y::store(rdram, k, 0x800);
            }
        } else {
            // Frame 0 plays the starting sound and later frames the continuing one. If the level
            // already matches on arrival, neither is played and nothing pulses.
            if (timer_of(rdram) != 0) {
                call_fn(rdram, ctx, fn::func_802CA190, 0x41160001);
            } else {
                call_fn(rdram, ctx, fn::func_802CA1E0, 0x30668081);
            }
            object::angular_speed_y::store(rdram, current(rdram), 0x800);
            pulse_period(rdram, ctx, 2);
        }
        break;
    }
    case 3:
        // The latch is released only after contact has ended, so standing still on the switch does
        // not start it again. Phase 1 follows, not 0, which keeps the target already measured.
        if (call_fn(rdram, ctx, fn::func_802A1424, current(rdram), interacting(rdram)) == 0) {
            sh(rdram, latch, 0);
            set_phase(rdram, 1);
            object::angular_speed_y::store(rdram, current(rdram), 0);
        }
        break;
    default:
        break;
    }
    // Applied after the switch statement in every phase, with the speed chosen in this same frame.
    const uint32_t k = current(rdram);
    object::rotation_y::store(rdram, k, object::rotation_y::load(rdram, k) + object::angular_speed_y::load(rdram, k));
}
