// Object behaviour routines between 0x802F31BC and 0x802F52C0.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Runs the state steps of game objects that live in emulated memory. A routine takes the current
// object's address from a global, picks a branch by the object's state word and timer, and writes
// fields back into rdram. Other game routines are reached through GVDA_CALL, with arguments and
// results passed in the registers of ctx. The small helpers load those registers for calls that
// several routines share. A callee may write to rdram, so the object address and its fields are
// read again after a call.
constexpr uint32_t word_f4 = 0xF4, word_f8 = 0xF8, word_fc = 0xFC;

// Game data and scripts.
constexpr uint32_t swing_amplitude_a = 0x80338830, swing_amplitude_b = 0x80338838; // doubles
constexpr uint32_t counter_script = 0x13003EFC;
constexpr uint32_t trail_script = 0x13002AF0;

// Reads memory on every use. A copy kept in a local, such as o, is good only up to the next
// GVDA_CALL that might change the global.
uint32_t current(uint8_t* rdram) { return lw(rdram, global::current_object); }
uint32_t reference(uint8_t* rdram) { return lw(rdram, global::reference_object); }

void fixed_sound(uint8_t* rdram, velkor_context* ctx, uint32_t request) {
    set_gpr(ctx, reg::a0, request);
    set_gpr(ctx, reg::a1, global::sound_fixed_position);
    GVDA_CALL(func_8031EB00);
}

// Sets only a0, unlike fixed_sound, which also passes a position in a1. Whatever a1 to a3 held
// before stays there for the callee.
void sound(uint8_t* rdram, velkor_context* ctx, uint32_t request) {
    set_gpr(ctx, reg::a0, request);
    GVDA_CALL(func_802CA1E0);
}

void trail(uint8_t* rdram, velkor_context* ctx) {
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, trail_script);
    GVDA_CALL(func_8029EDCC);
}

// The first two floats travel in f12 and f14, but the third goes in a2 as raw bits, as the MIPS
// calling convention has it. The radius is a plain integer in a3, so 1000 must not be turned into
// float bits. Any nonzero v0 counts as near.
bool reference_near(uint8_t* rdram, velkor_context* ctx, uint32_t radius) {
    const uint32_t o = current(rdram);
    set_f32(ctx, 12, object::pos_x::load(rdram, o));
    set_f32(ctx, 14, object::pos_y::load(rdram, o));
    set_gpr(ctx, reg::a2, f32_to_bits(object::pos_z::load(rdram, o)));
    set_gpr(ctx, reg::a3, radius);
    GVDA_CALL(func_802E5208);
    return gpr(ctx, reg::v0) != 0;
}

void hide_by_distance(uint8_t* rdram, velkor_context* ctx) {
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, 3000);
    GVDA_CALL(func_802E5360);
}

void blink_out(uint8_t* rdram, velkor_context* ctx) {
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, 30);
    GVDA_CALL(func_802E5824);
}

// The stores come after the call, so state 1 and the given speed are what stands on return,
// whatever the call wrote to those fields.
void wake(uint8_t* rdram, velkor_context* ctx, float speed) {
    GVDA_CALL(func_802A05D4);
    const uint32_t o = current(rdram);
    object::state::store(rdram, o, 1);
    object::forward_speed::store(rdram, o, speed);
}

// Changes only bit 0x10 and keeps the other flags: 0x0021 becomes 0x0031 when on, and goes back to
// 0x0021 when off. The cast is there because the bit operators widen the value to int.
void set_node_bit(uint8_t* rdram, uint32_t o, bool on) {
    const uint16_t v = object::node_flags::load(rdram, o);
    object::node_flags::store(rdram, o, static_cast<uint16_t>(on ? (v | 0x10) : (v & ~0x10)));
}

} // namespace

// Collected on touch: counts in the counter object, a marker below 5, a rising note.
GVDA_FUNC(func_802F31BC) {
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, reference(rdram));
    GVDA_CALL(func_802A1424);
    // Only a result of exactly 1 goes on. Any other value leaves both the counter and the object
    // as they were.
    if (gpr(ctx, reg::v0) != 1) {
        return;
    }
    set_gpr(ctx, reg::a0, counter_script);
    GVDA_CALL(func_8029F95C);
    const uint32_t counter = gpr(ctx, reg::v0);
    // With no counter object the counting and the note are skipped, but the object is still
    // switched off below.
    if (counter != 0) {
        sw(rdram, counter + word_f4, lw(rdram, counter + word_f4) + 1);
        if (lw_s(rdram, counter + word_f4) != 5) {
            set_gpr(ctx, reg::a0, lw(rdram, counter + word_f4));
            set_gpr(ctx, reg::a1, 0);
            set_gpr(ctx, reg::a2, 0);
            set_gpr(ctx, reg::a3, 0);
            GVDA_CALL(func_802E5C6C);
        }
        // The count is read from memory again after the marker call. Each step adds 1 to the bits
        // from 16 up, so count 1 asks for 0x70302081 and count 3 for 0x70322081.
        const uint32_t n = lw(rdram, counter + word_f4) & 0xFF;
        fixed_sound(rdram, ctx, 0x70302081 + (n - 1) * 0x10000);
    }
    object::active::store(rdram, current(rdram), 0);
}

// Steers the turn rate toward the reference object's side while it stands on the object,
// else back to 0 near home or to 256 away from it.
GVDA_FUNC(func_802F341C) {
    uint32_t o = current(rdram);
    const uint32_t ref = reference(rdram);
    int32_t r = object::angular_speed_x::load(rdram, o);
    if (object::standing_on::load(rdram, ref) == o) {
        // Negating the heading and keeping 16 bits wraps it into one turn: 0x4000 gives 0xC000.
        // The line below then yields the distance to the reference object along the heading. With
        // heading 0 and the reference 50 further along z, s is 50 and the rate rises by 16.
        const uint32_t a = static_cast<uint32_t>(-object::heading::load(rdram, o)) & 0xFFFF;
        const float s = cosine(rdram, a) * (object::node_pos_z::load(rdram, ref) - object::pos_z::load(rdram, o)) -
                        sine(rdram, a) * (object::node_pos_x::load(rdram, ref) - object::pos_x::load(rdram, o));
        r += s > 0.0f ? 16 : -16;
        // Holds the rate within -512 to 512: 500 plus 16 is 516, which is cut to 512.
        if (r > 512) {
            r = 512;
        }
        if (r < -512) {
            r = -512;
        }
        object::angular_speed_x::store(rdram, o, r);
        return;
    }
    {
        // Four arguments fill a0 to a3, so the fifth, 100, goes on the emulated stack. The frame
        // has to exist for the whole call.
        StackFrame frame(ctx, 0x20);
        set_gpr(ctx, reg::a0, o);
        set_gpr(ctx, reg::a1, f32_to_bits(object::home_x::load(rdram, o)));
        set_gpr(ctx, reg::a2, f32_to_bits(object::home_y::load(rdram, o)));
        set_gpr(ctx, reg::a3, f32_to_bits(object::home_z::load(rdram, o)));
        sw(rdram, frame.outgoing_arg(0), 100);
        GVDA_CALL(func_802E52B8);
    }
    o = current(rdram);
    r = object::angular_speed_x::load(rdram, o);
    if (gpr(ctx, reg::v0) != 0) {
        // Moves 16 towards 0 per pass. The snap below is needed for rates that are no multiple of
        // 16: 10 would go to -6 and back to 10 without end, but -6 lies within 15 and becomes 0.
        if (r != 0) {
            r += r < 1 ? 16 : -16;
        }
        if (r >= -15 && r <= 15) {
            r = 0;
        }
    } else {
        // The same approach, aimed at 256. A rate of 250 steps to 266, which falls inside 241 to
        // 271 and snaps to 256.
        if (r != 256) {
            r += r > 256 ? -16 : 16;
        }
        if (r > 240 && r < 272) {
            r = 256;
        }
    }
    object::angular_speed_x::store(rdram, o, r);
}

// A trigger: near, its first routine, a bob with a sound at 50, its last routine.
GVDA_FUNC(func_802F3A30) {
    uint32_t o = current(rdram);
    switch (object::state::load(rdram, o)) {
    case 0:
        if (reference_near(rdram, ctx, 1000)) {
            object::state::store(rdram, current(rdram), 1);
            sound(rdram, ctx, 0x30430081);
        }
        break;
    case 1:
        GVDA_CALL(func_802F38B0);
        break;
    case 2: {
        const int32_t timer = object::state_timer::load(rdram, o);
        // 4096 units are a sixteenth of a turn, so the eight ticks cover the rising and falling
        // half of a sine. The peak is 10 above home at timer 4.
        if (timer < 8) {
            object::pos_y::store(rdram, o,
                                 object::home_y::load(rdram, o) + sine(rdram, static_cast<uint32_t>(timer) * 4096u) * 10.0f);
        }
        // An equality test, so the sound and the move to state 3 happen only on a pass that sees
        // the timer at exactly 50.
        if (timer == 50) {
            sound(rdram, ctx, 0x30450081);
            object::state::store(rdram, current(rdram), 3);
        }
        break;
    }
    case 3:
        GVDA_CALL(func_802F39B4);
        break;
    default:
        break;
    }
}

// Puts the current object into a fixed starting pose: three float words, a heading one unit short
// of a quarter turn, and no motion or spin about x. vel_y is left as it was.
GVDA_FUNC(func_802F3B98) {
    const uint32_t o = current(rdram);
    swc1(rdram, o + word_f8, 5120.0f);
    swc1(rdram, o + word_fc, 6016.0f);
    swc1(rdram, o + word_f4, 1048576.0f);
    object::heading::store(rdram, o, 0x3FFF);
    object::forward_speed::store(rdram, o, 0.0f);
    object::vel_x::store(rdram, o, 0.0f);
    object::vel_z::store(rdram, o, 0.0f);
    object::rotation_x::store(rdram, o, 0);
    object::angular_speed_x::store(rdram, o, 0);
}

// Launched with a trail, wakes at 37, blinks out after 301.
GVDA_FUNC(func_802F40CC) {
    GVDA_CALL(func_802E4E90);
    switch (object::state::load(rdram, current(rdram))) {
    case 0: {
        // The trail starts at timer 18 and goes on until wake leaves state 0 at 37.
        if (object::state_timer::load(rdram, current(rdram)) > 17) {
            trail(rdram, ctx);
        }
        if (object::state_timer::load(rdram, current(rdram)) == 0) {
            fixed_sound(rdram, ctx, 0x8063D081);
        }
        GVDA_CALL(func_802F3DD0);
        if (object::state_timer::load(rdram, current(rdram)) == 37) {
            wake(rdram, ctx, 2.0f);
        }
        break;
    }
    case 1:
        // The switch has already chosen its case, so func_802F3C54 still runs on this pass and
        // blink_out starts with the next one.
        if (object::state_timer::load(rdram, current(rdram)) >= 301) {
            object::state::store(rdram, current(rdram), 2);
        }
        GVDA_CALL(func_802F3C54);
        break;
    case 2:
        blink_out(rdram, ctx);
        GVDA_CALL(func_802F3C54);
        break;
    default:
        break;
    }
    hide_by_distance(rdram, ctx);
}

// Waits hidden by distance, chases when near, blinks out; touched and trailing in every state.
GVDA_FUNC(func_802F44C0) {
    switch (object::state::load(rdram, current(rdram))) {
    case 0:
        hide_by_distance(rdram, ctx);
        if (reference_near(rdram, ctx, 1000)) {
            object::state::store(rdram, current(rdram), 1);
        }
        break;
    case 1:
        GVDA_CALL(func_802F43B8);
        break;
    case 2:
        blink_out(rdram, ctx);
        GVDA_CALL(func_802F3C54);
        break;
    default:
        break;
    }
    GVDA_CALL(func_802F3C54);
    trail(rdram, ctx);
}

// Hidden until its number comes up, then launched with a trail and woken at 37.
GVDA_FUNC(func_802F496C) {
    uint32_t o = current(rdram);
    switch (object::state::load(rdram, o)) {
    case 0:
        // Set on every waiting pass, then cleared again below on the pass where the number
        // matches, so the launch ends with the bit off.
        set_node_bit(rdram, o, true);
        // +0xF4 holds an integer here, while func_802F3B98 stores a float at the same offset. A
        // match goes straight to state 3, and wake later sets state 1.
        if (object::parameter::load(rdram, o) == lw_s(rdram, o + word_f4)) {
            object::vel_y::store(rdram, o, 40.0f);
            object::state::store(rdram, o, 3);
            set_node_bit(rdram, o, false);
            fixed_sound(rdram, ctx, 0x8063D081);
        }
        break;
    case 1:
        GVDA_CALL(func_802F3EA8);
        GVDA_CALL(func_802E4E90);
        break;
    case 3:
        GVDA_CALL(func_802E4E90);
        if (object::state_timer::load(rdram, current(rdram)) > 17) {
            trail(rdram, ctx);
        }
        GVDA_CALL(func_802F3DD0);
        if (object::state_timer::load(rdram, current(rdram)) == 37) {
            wake(rdram, ctx, 10.0f);
        }
        break;
    default:
        break;
    }
}

// Swings about one of two axes and bobs; at timer 32 it settles and leaves its kind in a game byte.
GVDA_FUNC(func_802F52C0) {
    // No GVDA_CALL is made here, so one address serves the whole routine.
    const uint32_t o = current(rdram);
    const uint32_t timer = static_cast<uint32_t>(object::state_timer::load(rdram, o));
    const double s = sine(rdram, timer * 4096u);
    const int32_t kind = lw_s(rdram, o + word_f8);
    if (kind == 1 || kind == 2) {
        // trunc_w drops the fraction towards zero, so small swings to either side become 0.
        object::rotation_x::store(rdram, o, trunc_w(ldc1(rdram, swing_amplitude_a) * s * 10.0));
    } else {
        object::rotation_z::store(rdram, o, trunc_w(ldc1(rdram, swing_amplitude_b) * s * 10.0));
    }
    // The bob turns twice as fast as the swing, once every 8 ticks, and reaches 20 above the base
    // height in +0xFC at timer 2.
    object::pos_y::store(rdram, o, lwc1(rdram, o + word_fc) + sine(rdram, timer * 8192u) * 20.0f);
    // At 32 the swing has made two full turns and the bob four, so both sines are back at 0 and
    // the object stops without a jump. The zeros must follow the swing stores above, or those
    // would overwrite them.
    if (object::state_timer::load(rdram, o) == 32) {
        sb(rdram, global::hit_count, static_cast<uint8_t>(lw(rdram, o + word_f8)));
        object::rotation_x::store(rdram, o, 0);
        object::rotation_z::store(rdram, o, 0);
        sw(rdram, o + 0xA4, lw(rdram, o + word_fc));
    }
}
