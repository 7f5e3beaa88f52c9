// Object routines 0x80312AF4-0x80313E1C: a ground walker's action handlers, a point-spawner and a rising object.
#include "gvda/game.h"
#include "gvda/records.h"

#include "18_101.h"

using namespace gvda;
using namespace gvda::records;
using gvda::main7::cur;
using gvda::main7::other;
using gvda::main7::s16_word;

namespace {

// Each entry stores the z offset first and the x offset second, as the loads in func_80312AF4
// show.
constexpr uint32_t burst_offsets = 0x80332D48; // 4 entries of two s16
constexpr uint32_t spawn_points = 0x80332D58;  // 31 entries of three s16
constexpr uint32_t riser_reactions = 0x80332E14;
constexpr uint32_t burst_scale = 0x80338D50;   // f32
constexpr uint32_t slow_factor = 0x80338D54;   // f32
constexpr uint32_t stop_rate = 0x80338D58;     // f32
constexpr uint32_t return_distance = 0x80338D5C; // f32
constexpr uint32_t run_rate = 0x80338D60;      // f32
constexpr uint32_t run_anim_factor = 0x80338D64; // f32
constexpr uint32_t chase_distance = 0x80338D68; // f32
constexpr uint32_t near_square = 0x80338D6C;   // f32
constexpr uint32_t far_square = 0x80338D70;    // f32
constexpr uint32_t leave_distance = 0x80338D74; // f32, the next constant of the block

int32_t field(uint8_t* rdram, uint32_t off) { return lw_s(rdram, cur(rdram) + off); }
void set_field(uint8_t* rdram, uint32_t off, int32_t v) { sw(rdram, cur(rdram) + off, static_cast<uint32_t>(v)); }
float field_f(uint8_t* rdram, uint32_t off) { return lwc1(rdram, cur(rdram) + off); }
void set_field_f(uint8_t* rdram, uint32_t off, float v) { swc1(rdram, cur(rdram) + off, v); }
// The handlers test three masks in this word: 3, 0x10 and 0x200. The walking handlers choose their
// state from the first two, and 0x200 marks a wall.
uint32_t move_flags(uint8_t* rdram) { return lw(rdram, cur(rdram) + 0xEC); }
void set_state(uint8_t* rdram, int32_t s) { set_field(rdram, 0x14C, s); }

// Both numbers go through s16_word, so they must fit a signed 16-bit value; the largest passed
// here, 0x5555, is 21845 and does.
int32_t ranged(uint8_t* rdram, velkor_context* ctx, int32_t base, int32_t range) {
    return static_cast<int32_t>(CALL_ARGS(func_802FA964, s16_word(base), s16_word(range)));
}

// Child spawn through func_8029EFFC with the current object as parent.
void particles(uint8_t* rdram, velkor_context* ctx, uint32_t x, uint32_t y, uint32_t z, float scale, uint32_t model) {
    // The first four arguments go in registers and the other four in this guest stack frame, which
    // must stay alive until the call returns. The scale is stored as float bits, while x, y and z
    // are integers.
    StackFrame frame(ctx, 0x28);
    sw(rdram, frame.outgoing_arg(0), f32_to_bits(scale));
    sw(rdram, frame.outgoing_arg(1), cur(rdram));
    sw(rdram, frame.outgoing_arg(2), model);
    sw(rdram, frame.outgoing_arg(3), 0);
    CALL_ARGS(func_8029EFFC, 0, x, y, z);
}

// The return value matters to func_80313354, which takes nonzero as a successful spawn. The
// current object goes on the stack as the fifth argument, ahead of model and script.
uint32_t spawn_at(uint8_t* rdram, velkor_context* ctx, uint32_t param, uint32_t x, uint32_t y, uint32_t z,
                  uint32_t model, uint32_t script) {
    StackFrame frame(ctx, 0x28);
    sw(rdram, frame.outgoing_arg(0), cur(rdram));
    sw(rdram, frame.outgoing_arg(1), model);
    sw(rdram, frame.outgoing_arg(2), script);
    return CALL_ARGS(func_8029EF64, param, x, y, z);
}

void remove_with(uint8_t* rdram, velkor_context* ctx, uint32_t model, uint32_t script) {
    // The child is spawned first, while the current object is still there to be passed as its
    // parent. Callers do nothing more with the object afterwards.
    CALL_ARGS(func_8029EDCC, cur(rdram), model, script);
    CALL_ARGS(func_802A0568, cur(rdram));
}

} // namespace

// Four particles at the offsets of the burst table.
GVDA_FUNC(func_80312AF4) {
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t e = burst_offsets + 4 * i;
        particles(rdram, ctx, s16_word(lh(rdram, e + 2)), 0, s16_word(lh(rdram, e)), lwc1(rdram, burst_scale), 0xA6);
    }
}

// Walks toward its heading; after 60 frames turned there it starts a run, in the air it falls.
GVDA_FUNC(func_80312B80) {
    if ((move_flags(rdram) & 3) == 0) {
        CALL_ARGS(func_8029F4B4, 1);
        if ((move_flags(rdram) & 0x10) != 0) {
            GVDA_CALL(func_80312AF4);
        }
        // The timer must exceed 60 before any turning starts, so the first 60 frames only play the
        // animation and, with bit 0x10 set, the burst.
        if (field(rdram, 0x154) > 60) {
            StackFrame frame(ctx, 0x28);
            sw(rdram, frame.outgoing_arg(0), 200);
            sw(rdram, frame.outgoing_arg(1), 0);
            sw(rdram, frame.outgoing_arg(2), 200);
            // Receives the addresses of +0x1AC and +0xC8, so it can update both in place on the
            // way to the heading in +0xF4. Nonzero is taken as turned.
            const uint32_t turned = CALL_ARGS(func_802FA830, cur(rdram) + 0x1AC, cur(rdram) + 0xC8,
                                              s16_word(field(rdram, 0xF4)), f32_to_bits(0.02f));
            if (turned != 0) {
                // +0x100 counts down only on passes that report the turn as done. With 3 in it,
                // three such passes count down and the fourth tries to start the run; if
                // func_8029FF04 returns 0, the next pass tries again.
                if (field(rdram, 0x100) == 0) {
                    if (CALL_V0(func_8029FF04) != 0) {
                        CALL_ARGS(func_802CA1E0, 0x504F0081);
                        set_state(rdram, 1);
                        set_field_f(rdram, 0xB8, 80.0f);
                        sh(rdram, cur(rdram) + 0x1AC, 0);
                    }
                } else {
                    set_field(rdram, 0x100, field(rdram, 0x100) - 1);
                }
            }
        }
        return;
    }
    CALL_ARGS(func_8029F4B4, 3);
    set_field_f(rdram, 0xB8, 0.0f);
    // Here +0x100 is a threshold for the timer, not a countdown: with 25 in it, state 2 becomes
    // possible at 26. The speed is already 0 by then.
    if (field(rdram, 0x100) < field(rdram, 0x154) && CALL_V0(func_8029FF04) != 0) {
        set_state(rdram, 2);
    }
}

// Runs until it stops; a wall turns it and slows it; once stopped it picks a new heading.
GVDA_FUNC(func_80312D0C) {
    // The run lasts only while bit 0x10 is set. Losing it returns to state 0 at once, without
    // picking a new heading.
    if ((move_flags(rdram) & 0x10) == 0) {
        set_state(rdram, 0);
        return;
    }
    GVDA_CALL(func_80312AF4);
    CALL_ARGS(func_8029F4B4, 0);
    if ((move_flags(rdram) & 0x200) != 0) {
        // The new heading replaces +0xC8 directly, with no gradual turn. Bit 3 of +0x8C is cleared
        // here and set again when the run ends below.
        set_field(rdram, 0xC8, static_cast<int32_t>(CALL_V0(func_802A3268)));
        set_field_f(rdram, 0xB8, field_f(rdram, 0xB8) * lwc1(rdram, slow_factor));
        sw(rdram, cur(rdram) + 0x8C, lw(rdram, cur(rdram) + 0x8C) & ~8u);
    }
    // f12 carries the target speed, 0, and f14 the rate. The run ends only when this call and
    // func_8029FFA4 both return nonzero.
    set_f32(ctx, 12, 0.0f);
    set_f32(ctx, 14, lwc1(rdram, stop_rate));
    if (CALL_V0(func_802FA5D0) != 0 && CALL_V0(func_8029FFA4) != 0) {
        set_field(rdram, 0xC8, field(rdram, 0xD4));
        // At or beyond the return distance the next heading comes from +0x160; nearer,
        // func_802FAA64 gets a number from 0 to 8191 and supplies it. State 0 then turns toward
        // +0xF4 after the pause put in +0x100.
        if (field_f(rdram, 0x15C) >= lwc1(rdram, return_distance)) {
            set_field(rdram, 0xF4, field(rdram, 0x160));
        } else {
            const uint32_t r = CALL_V0(func_80383BB0) & 0x1FFF;
            set_field(rdram, 0xF4, static_cast<int32_t>(CALL_ARGS(func_802FAA64, r)));
        }
        set_state(rdram, 0);
        set_field(rdram, 0x100, ranged(rdram, ctx, 0, 30));
        sw(rdram, cur(rdram) + 0x8C, lw(rdram, cur(rdram) + 0x8C) | 8u);
    }
}

// Runs on the ground toward the player or away from walls; turns toward +0xF4.
GVDA_FUNC(func_80312EA8) {
    if ((move_flags(rdram) & 3) == 0) {
        set_state(rdram, 0);
        return;
    }
    set_f32(ctx, 12, field_f(rdram, 0xFC));
    set_f32(ctx, 14, lwc1(rdram, run_rate));
    GVDA_CALL(func_802FA5D0);
    // Reads the speed after the update above, so the animation matches the new speed.
    CALL_ARGS(func_8029F514, 2, f32_to_bits(lwc1(rdram, run_anim_factor) * field_f(rdram, 0xB8)));
    CALL_ARGS(func_802FA428, 3, 13, 0x504E0081);
    if (field(rdram, 0xF8) == 0) {
        // While the distance is at or above the limit, the heading is refreshed from +0x160 on
        // every pass, and +0x100 is given a new value as well.
        if (field_f(rdram, 0x15C) >= lwc1(rdram, chase_distance)) {
            set_field(rdram, 0xF4, field(rdram, 0x160));
            set_field(rdram, 0x100, ranged(rdram, ctx, 20, 30));
        }
        const uint32_t r = CALL_ARGS(func_802FB01C, cur(rdram) + 0xF4);
        if (r == 0) {
            set_field(rdram, 0xF8, 0);
            if (field_f(rdram, 0x15C) >= 500.0f) {
                // The new target speed takes effect on the next call, because this pass has
                // already used +0xFC.
                set_field_f(rdram, 0xFC, 10.0f);
            }
            if (field(rdram, 0x100) == 0 && CALL_V0(func_8029FF04) != 0) {
                // Only one of the four values of the low two bits, 0, returns to state 0, where
                // +0x100 then serves as the countdown before a run. The other three stay in this
                // state and take a new heading.
                if ((CALL_V0(func_80383BB0) & 3) == 0) {
                    set_state(rdram, 0);
                    set_field(rdram, 0x100, ranged(rdram, ctx, 100, 100));
                } else {
                    set_field(rdram, 0xF4, static_cast<int32_t>(CALL_ARGS(func_802FAA64, 0x2000)));
                    set_field(rdram, 0x100, ranged(rdram, ctx, 100, 100));
                }
            }
        }
    }
    // Runs last, so a heading chosen above already steers this pass.
    CALL_ARGS(func_8029E5EC, static_cast<uint32_t>(field(rdram, 0xF4)), 0x400);
}

// Spawns each of the 31 points once, when the player is inside its distance band.
GVDA_FUNC(func_80313354) {
    for (uint32_t i = 0; i < 31; ++i) {
        // Point i owns bit i of +0xF4: point 5 uses 0x20. The 31 points fill bits 0 to 30, so one
        // word has room for a single further point.
        const uint32_t m = 1u << i;
        if ((lw(rdram, cur(rdram) + 0xF4) & m) != 0) {
            continue;
        }
        const uint32_t p = spawn_points + 6 * i;
        const uint32_t player = lw(rdram, global::reference_object);
        const float dx = lwc1(rdram, player + 0xA0) - static_cast<float>(lh(rdram, p));
        const float dy = lwc1(rdram, player + 0xA4) - static_cast<float>(lh(rdram, p + 2));
        const float dz = lwc1(rdram, player + 0xA8) - static_cast<float>(lh(rdram, p + 4));
        // Stays squared to save a square root, so both limits must be squares too: offsets of 300,
        // 0 and 400 give 250000. The limits themselves lie outside the band.
        const float d = dx * dx + dy * dy + dz * dz;
        if (lwc1(rdram, near_square) < d && d < lwc1(rdram, far_square)) {
            if (spawn_at(rdram, ctx, 0, s16_word(lh(rdram, p)), s16_word(lh(rdram, p + 2)),
                         s16_word(lh(rdram, p + 4)), 0x3F, 0x13005504) != 0) {
                // The bit is set only after a successful spawn, so a failed one is tried again on
                // a later call.
                sw(rdram, cur(rdram) + 0xF4, lw(rdram, cur(rdram) + 0xF4) | m);
            }
        }
    }
}

// Starts the rising object: variant 0 at once, others with the player within 200.
GVDA_FUNC(func_8031381C) {
    // A distance of exactly 200 still waits. The return leaves the state unchanged, so the test
    // can be repeated.
    if (field(rdram, 0x144) != 0 && !(field_f(rdram, 0x15C) < 200.0f)) {
        return;
    }
    for (uint32_t i = 0; i < 3; ++i) {
        // The three children differ only in their parameter, 0 to 2.
        spawn_at(rdram, ctx, i, 0, 0, 0, 0xBB, 0x13005598);
    }
    set_field(rdram, 0x110, static_cast<int32_t>(CALL_V0(func_80383BB0)));
    set_field(rdram, 0x108, static_cast<int32_t>(CALL_V0(func_80383BB0)));
    set_state(rdram, 1);
    set_field_f(rdram, 0xFC, static_cast<float>(field(rdram, 0x110)));
    set_field(rdram, 0xC8, ranged(rdram, ctx, 0, 0x5555));
    // A whole number stored as a float, since func_803139F0 moves this field toward 8 in steps of
    // 0.5.
    set_field_f(rdram, 0xF8, static_cast<float>(ranged(rdram, ctx, 15, 15)));
    GVDA_CALL(func_8029F694);
}

// Hovers: gone beyond the leave distance; settles its spin, heads home first, then rises near the player.
GVDA_FUNC(func_803139F0) {
    if (field_f(rdram, 0x15C) > lwc1(rdram, leave_distance)) {
        CALL_ARGS(func_802A0568, cur(rdram));
        return;
    }
    CALL_ARGS(func_802FA544, cur(rdram) + 0xF8, f32_to_bits(8.0f), f32_to_bits(0.5f));
    const int32_t timer = field(rdram, 0x154);
    // Up to a timer of 59 the heading is recomputed on each pass; from 60 this code leaves +0x160
    // alone. The rise needs at least 111 and a distance under 200, and the rest of the pass still
    // runs after the state change.
    if (timer < 60) {
        set_field(rdram, 0x160, static_cast<int32_t>(CALL_V0(func_802A2748)));
    } else if (timer > 110 && field_f(rdram, 0x15C) < 200.0f) {
        set_state(rdram, 2);
    }
    set_field_f(rdram, 0x168, lwc1(rdram, other(rdram) + 0xA4));
    const int32_t k = ranged(rdram, ctx, 50, 50) & 1;
    // The low bit picks one of two values: 0 gives -0x2000 and 1 gives 0x2000. It is drawn again
    // on every pass.
    set_field(rdram, 0x100, k * 0x4000 - 0x2000);
    CALL_ARGS(func_802FA660, s16_word(field(rdram, 0x100)), 400);
    set_field(rdram, 0x104, ranged(rdram, ctx, 400, 800));
    CALL_ARGS(func_8029E5EC, static_cast<uint32_t>(field(rdram, 0x160)), static_cast<uint32_t>(field(rdram, 0x104)));
}

// Rises after 20 frames with a particle trail; at its target height it bursts and is gone.
GVDA_FUNC(func_80313BE4) {
    if (field(rdram, 0x154) <= 20) {
        return;
    }
    if (field(rdram, 0x10C) == 0) {
        StackFrame frame(ctx, 0x28);
        sw(rdram, frame.outgoing_arg(0), f32_to_bits(1.5f));
        sw(rdram, frame.outgoing_arg(1), cur(rdram));
        sw(rdram, frame.outgoing_arg(2), 150);
        sw(rdram, frame.outgoing_arg(3), 0);
        // A nonzero result marks the setup as done, so the start height is taken once and the
        // target stays 250 above it.
        set_field(rdram, 0x10C, static_cast<int32_t>(CALL_ARGS(func_8029EFFC, 0, 0, static_cast<uint32_t>(-40), 0)));
        GVDA_CALL(func_802A04C0);
        CALL_ARGS(func_802A19AC, cur(rdram));
        set_field_f(rdram, 0xF4, 0.0f);
        set_field_f(rdram, 0x168, field_f(rdram, 0xA4) + 250.0f);
    }
    // Tested before the move: at 30 per pass the ninth step reaches 270, past the 250, and the
    // tenth pass bursts.
    if (field_f(rdram, 0xA4) >= field_f(rdram, 0x168)) {
        set_state(rdram, 3);
        set_field_f(rdram, 0x128, 100.0f);
        remove_with(rdram, ctx, 0, 0x13002528);
        return;
    }
    set_field_f(rdram, 0xDC, 30.0f);
    set_field_f(rdram, 0xA4, field_f(rdram, 0xA4) + 30.0f);
    // Adds the share of the climb made in this pass, 0.12, so nine passes bring the field from 0
    // to about 1.08.
    set_field_f(rdram, 0xF4, field_f(rdram, 0xF4) + 30.0f / 250.0f);
}

// Hit and not at a wall: grows in its frame window and chases; otherwise bursts and is gone.
GVDA_FUNC(func_80313E1C) {
    const uint32_t r = CALL_ARGS(func_802FB938, riser_reactions, static_cast<uint32_t>(-1));
    // A result of -1 or the wall bit leads to the burst at the bottom; any other result without
    // the wall bit keeps the chase going.
    if (r != 0xFFFFFFFFu && (move_flags(rdram) & 0x200) == 0) {
        const int32_t timer = field(rdram, 0x154);
        // Both ends are excluded, so the window covers timer values 121 to 157. One pass for each
        // of those 37 values adds 166.5 in total.
        if (120 < timer && timer < 158) {
            sh(rdram, cur(rdram) + 0x1AC, static_cast<uint16_t>(r));
            set_field_f(rdram, 0xF4, field_f(rdram, 0xF4) + 4.5f);
        }
        CALL_ARGS(func_802FA544, cur(rdram) + 0xB8, f32_to_bits(20.0f), f32_to_bits(1.0f));
        CALL_ARGS(func_8029E5EC, static_cast<uint32_t>(field(rdram, 0x160)), 800);
        // The first argument is a float in f12, which still uses up the place of a0, so the
        // integer that follows goes in a1.
        set_f32(ctx, 12, -100.0f);
        set_gpr(ctx, reg::a1, 800);
        GVDA_CALL(func_802FA4C4);
        return;
    }
    // The height is set before the child is spawned, so the object is already at +0x168 when the
    // burst is created.
    set_field_f(rdram, 0xA4, field_f(rdram, 0x168));
    remove_with(rdram, ctx, 0xCD, 0x13003510);
}
