// State handlers of a many-state creature.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t always_far = 0x8032D5F0;        // word
constexpr uint32_t meter_value = global::hud_display + 0x06; // s16 0x8033B266
constexpr uint32_t hit_chance = 0x80337AB8;        // f64 of the game image
constexpr uint32_t near_distance = 0x80337AB0;     // f32 of the game image
constexpr uint32_t first_chance = 0x80337AC8;      // f64 of the game image
constexpr uint32_t second_chance = 0x80337AD0;     // f64 of the game image
// This and the next two are halfwords and need half() and set_half(); field() would also take in
// the halfword beside them.
constexpr uint32_t o_hit = 0x110;                  // s16
constexpr uint32_t o_repeats = 0x108;              // s16
constexpr uint32_t o_fade_target = 0x1AC;          // s16

int32_t field(uint8_t* rdram, uint32_t offset) { return object_s32(rdram, current(rdram), offset); }
void set_field(uint8_t* rdram, uint32_t offset, int32_t value) { set_object_s32(rdram, current(rdram), offset, value); }
void set_real(uint8_t* rdram, uint32_t offset, float value) { set_object_f32(rdram, current(rdram), offset, value); }
void set_half(uint8_t* rdram, uint32_t offset, int16_t value) { sh(rdram, current(rdram) + offset, static_cast<uint16_t>(value)); }
int16_t half(uint8_t* rdram, uint32_t offset) { return lh(rdram, current(rdram) + offset); }
bool at_frame(uint8_t* rdram, velkor_context* ctx, uint32_t frame) { return STRETCH16_CALL(func_802A0008, frame) != 0; }
bool animation_ended(uint8_t* rdram, velkor_context* ctx) { return STRETCH16_CALL(func_8029FF04) != 0; }
double random01(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_80383CB4);
    return static_cast<double>(get_f32(ctx, 0));
}
// Both choosers below depend on this bit: without it, the choices based on distance collapse to
// state 14.
bool far_choices(uint8_t* rdram) { return (field(rdram, 0xF4) & 0x2) != 0; }
void sound(uint8_t* rdram, velkor_context* ctx, uint32_t bits) { STRETCH16_CALL(func_802CA1E0, bits); }

} // namespace

// Animation 15 with a push on frame 21; v0 = 1 at its end.
GVDA_FUNC(func_802B4288) {
    STRETCH16_CALL(func_8029F4B4, 15);
    // The speed is written on this one frame and not cleared here, so it remains until something
    // else changes it.
    if (at_frame(rdram, ctx, 21)) {
        set_real(rdram, 0xB8, 3.0f);
    }
    // v0 is written last because the calls above return their own results in it.
    set_gpr(ctx, reg::v0, animation_ended(rdram, ctx) ? 1 : 0);
}

// Animation 13 at speed 3; v0 = 1 at its end.
GVDA_FUNC(func_802B4300) {
    set_real(rdram, 0xB8, 3.0f);
    STRETCH16_CALL(func_8029F4B4, 13);
    set_gpr(ctx, reg::v0, animation_ended(rdram, ctx) ? 1 : 0);
}

// Three animation steps, then the next state.
GVDA_FUNC(func_802B44BC) {
    // 0x150 counts the steps 0 and 1, and the default takes 2 and above. A step moves on only when
    // its routine returns 1, so each is called again until its animation ends.
    switch (field(rdram, 0x150)) {
    case 0:
        if (STRETCH16_CALL(func_802B4288) == 1) {
            set_field(rdram, 0x150, field(rdram, 0x150) + 1);
        }
        break;
    case 1:
        if (STRETCH16_CALL(func_802B4300) == 1) {
            set_field(rdram, 0x150, field(rdram, 0x150) + 1);
        }
        break;
    default:
        if (STRETCH16_CALL(func_802B4368) == 1) {
            // Only a command of 1 is used up here; other values stay for whoever reads them.
            if (field(rdram, 0x88) == 1) {
                set_field(rdram, 0x88, 0);
            }
            GVDA_CALL(func_802B43DC);
        }
        break;
    }
}

// The state after a hit, or by the player's distance.
GVDA_FUNC(func_802B45F4) {
    // Drawn before any branch, even where r goes unused, so each call uses up exactly one random
    // number.
    const double r = random01(rdram, ctx);
    // The halfword acts as a toggle: a zero is raised to 1 at the bottom, so the next call comes
    // in here, clears it and picks 3 or 14.
    if (half(rdram, o_hit) != 0) {
        set_half(rdram, o_hit, 0);
        if (lw(rdram, always_far) != 0) {
            set_field(rdram, 0x14C, 14);
        } else {
            set_field(rdram, 0x14C, r < ldc1(rdram, hit_chance) ? 3 : 14);
        }
        return;
    }
    int32_t choice = 14;
    if (far_choices(rdram)) {
        // The comparison is strict, so a distance equal to the limit gives 17.
        choice = lwc1(rdram, near_distance) > object::reference_distance::load(rdram, current(rdram)) ? 15 : 17;
    }
    set_field(rdram, 0x14C, choice);
    set_half(rdram, o_hit, static_cast<int16_t>(half(rdram, o_hit) + 1));
}

// The state by chance and by the player's distance.
GVDA_FUNC(func_802B48D4) {
    const double r = random01(rdram, ctx);
    int32_t choice = 14;
    if (far_choices(rdram)) {
        if (object::reference_distance::load(rdram, current(rdram)) < 1000.0f) {
            // The thresholds are tested in order, so state 8 gets only the range between the first
            // and the second, and 15 takes the rest.
            choice = r < ldc1(rdram, first_chance) ? 9 : r < ldc1(rdram, second_chance) ? 8 : 15;
        } else {
            choice = r < 0.5 ? 13 : 7;
        }
    }
    set_field(rdram, 0x14C, choice);
}

// Fades out, moves unseen toward the player, fades back in.
GVDA_FUNC(func_802B4F00) {
    switch (field(rdram, 0x150)) {
    case 0:
        GVDA_CALL(func_802A05B4);
        set_half(rdram, o_fade_target, 0);
        // Rewritten on each call of this step, so the countdown is still full when the movement
        // starts.
        set_field(rdram, 0xF8, 30);
        if (object::state_timer::load(rdram, current(rdram)) == 0) {
            sound(rdram, ctx, 0x90668081);
        }
        // Only the fade target is set in this function. The step waits here until 0x17C has
        // actually reached 0, and the last step waits likewise for 255.
        if (field(rdram, 0x17C) == 0) {
            set_field(rdram, 0x150, field(rdram, 0x150) + 1);
            set_field(rdram, 0xC8, field(rdram, 0x160));
        }
        break;
    case 1: {
        const int32_t left = field(rdram, 0xF8);
        set_field(rdram, 0xF8, left - 1);
        // The value before the decrement is tested: 30 down to 1 gives 30 calls at speed 100, and
        // the call that finds 0 ends the movement.
        if (left != 0) {
            set_real(rdram, 0xB8, 100.0f);
        } else {
            set_field(rdram, 0x150, 2);
            set_field(rdram, 0xC8, field(rdram, 0x160));
        }
        const uint32_t d = STRETCH16_CALL(func_802A11A8, static_cast<uint32_t>(field(rdram, 0xC8)), static_cast<uint32_t>(field(rdram, 0x160)));
        // 0xC8 was fixed when the step began while 0x160 may have changed since. A difference
        // above 0x4000, a quarter turn, ends the run early, but only beyond a distance of 500.
        if (static_cast<int32_t>(d) > 0x4000 && object::reference_distance::load(rdram, current(rdram)) > 500.0f) {
            set_field(rdram, 0x150, 2);
            set_field(rdram, 0xC8, field(rdram, 0x160));
            sound(rdram, ctx, 0x90668081);
        }
        break;
    }
    case 2:
        set_real(rdram, 0xB8, 0.0f);
        set_half(rdram, o_fade_target, 255);
        if (field(rdram, 0x17C) == 255) {
            set_field(rdram, 0x14C, 0);
        }
        GVDA_CALL(func_802A05D4);
        break;
    default:
        break;
    }
}

// A repeated attack that sends out a shock object on frame 5 of each round.
GVDA_FUNC(func_802B59CC) {
    int16_t repeats = 3;
    if (lh(rdram, meter_value) > 3) {
        // A random value of 0.5 gives 2.5, truncated to 2 rounds. The draw is repeated on each
        // call while the meter is above 3, so the goal can change during the attack.
        repeats = static_cast<int16_t>(trunc_w(static_cast<float>(random01(rdram, ctx)) * 3.0f + 1.0f));
    }
    set_half(rdram, o_repeats, repeats);
    STRETCH16_CALL(func_8029F4B4, 22);
    if (at_frame(rdram, ctx, 5)) {
        StackFrame frame(ctx, 0x28);
        // Four arguments go in registers and four on the stack. The floats are passed as raw bits
        // because these slots hold integer words.
        set_args(ctx, {0, 200, 180, f32_to_bits(7.0f)});
        sw(rdram, frame.outgoing_arg(0), 144);
        sw(rdram, frame.outgoing_arg(1), f32_to_bits(30.0f));
        sw(rdram, frame.outgoing_arg(2), f32_to_bits(10.0f));
        sw(rdram, frame.outgoing_arg(3), 4096);
        GVDA_CALL(func_8030CD30);
    }
    if (animation_ended(rdram, ctx)) {
        set_field(rdram, 0x150, field(rdram, 0x150) + 1);
    }
    // Needs at least, not equal: with 2 rounds done, a new draw of 1 must still end the attack.
    if (field(rdram, 0x150) - half(rdram, o_repeats) >= 0) {
        set_field(rdram, 0x14C, 0);
    }
}
