// Object behaviour routines 0x802E3FAC-0x802EDACC: a horizontal reflection and several object kinds.
#include "gvda/game.h"
#include "gvda/records.h"

#include "18_101.h"

using namespace gvda;
using namespace gvda::records;
using gvda::main7::cur;
using gvda::main7::other;

namespace {

// Steps several kinds of game object by reading and writing their fields in emulated memory, and
// reflects a horizontal vector. The object being run is found through cur(), and the registers in
// ctx carry values to and from the called routines. State, timer, speed and interaction bits live
// in the object, so they carry its progress from one call to the next. Angles are 16-bit fractions
// of a turn: 0x4000 is a quarter and 0x8000 a half.
int32_t field(uint8_t* rdram, uint32_t off) { return lw_s(rdram, cur(rdram) + off); }
void set_field(uint8_t* rdram, uint32_t off, int32_t v) { sw(rdram, cur(rdram) + off, static_cast<uint32_t>(v)); }
int32_t state(uint8_t* rdram) { return object::state::load(rdram, cur(rdram)); }
void set_state(uint8_t* rdram, int32_t s) { object::state::store(rdram, cur(rdram), s); }
void clear_flags(uint8_t* rdram, uint32_t bits) {
    object::flags::store(rdram, cur(rdram), object::flags::load(rdram, cur(rdram)) & ~bits);
}

void sound(uint8_t* rdram, velkor_context* ctx, uint32_t code) { CALL_ARGS(func_802CA1E0, code); }
void animation(uint8_t* rdram, velkor_context* ctx, uint32_t n) { CALL_ARGS(func_8029F464, n); }

// The third float travels as raw bits in a2 and the whole-number range in a3, because the o32
// convention passes only the first two floats in f12 and f14.
uint32_t other_within(uint8_t* rdram, velkor_context* ctx, uint32_t range) {
    const uint32_t obj = cur(rdram);
    set_f32(ctx, 12, object::pos_x::load(rdram, obj));
    set_f32(ctx, 14, object::pos_y::load(rdram, obj));
    set_gpr(ctx, reg::a2, f32_to_bits(object::pos_z::load(rdram, obj)));
    set_gpr(ctx, reg::a3, range);
    return CALL_V0(func_802E5208);
}

} // namespace

// Mirrors (f12, f14) at the line with the horizontal normal (a2, stack word 0) into the
// singles at the two addresses of stack words 1 and 2.
GVDA_FUNC(func_802E3FAC) {
    const float x = get_f32(ctx, 12);
    const float z = get_f32(ctx, 14);
    const float a = bits_to_f32(gpr(ctx, reg::a2));
    sw(rdram, gpr(ctx, reg::sp) + 0xC, gpr(ctx, reg::a3));
    const float b = bits_to_f32(stack_arg(rdram, ctx, 0));
    const uint32_t out_x = stack_arg(rdram, ctx, 1);
    const uint32_t out_z = stack_arg(rdram, ctx, 2);
    // Dividing by the squared length lets the normal have any length but zero. With normal (3, 4)
    // and input (5, 0), n is 25, x becomes (16 - 9) * 5 / 25 = 1.4 and z becomes -2 * 5 * 12 / 25
    // = -4.8, which is again 5 long.
    const float n = a * a + b * b;
    swc1(rdram, out_x, ((b * b - a * a) * x - 2.0f * z * a * b) / n);
    swc1(rdram, out_z, ((a * a - b * b) * z - 2.0f * x * a * b) / n);
}

GVDA_FUNC(func_802E62A4) {
    const uint32_t obj = cur(rdram);
    object::gravity::store(rdram, obj, 3.0f);
    swc1(rdram, obj + 0x170, lwc1(rdram, 0x80338490));
    swc1(rdram, obj + 0x174, 1.5f);
    CALL_ARGS(func_802A34A4, obj, 0x80332634);
}

GVDA_FUNC(func_802E6E84) {
    // Only bit 0 of the result decides; the other bits are masked off.
    if ((CALL_V0(func_802E4E90) & 1) != 0) {
        set_state(rdram, 3);
    }
}

// Watcher: moves, sounds on frames 5 and 16, turns toward the reference object within 1000,
// and a bare touch sends it to state 2.
GVDA_FUNC(func_802E770C) {
    // Read before func_802E4E90 runs, so the sound test below uses the frame the object had on
    // entry.
    const int16_t frame = object::animation_frame::load(rdram, cur(rdram));
    uint32_t obj = cur(rdram);
    // Copied before func_802E4E90, so +0x108 to +0x110 keep the values from before this step.
    sw(rdram, obj + 0x108, lw(rdram, obj + 0xA0));
    sw(rdram, obj + 0x10C, lw(rdram, obj + 0xA4));
    sw(rdram, obj + 0x110, lw(rdram, obj + 0xA8));
    GVDA_CALL(func_802E4E90);
    if (frame == 5 || frame == 16) {
        sound(rdram, ctx, 0x50270081);
    }
    obj = cur(rdram);
    if (object::reference_distance::load(rdram, obj) < 1000.0f) {
        // The step of 320 is about 1.8 degrees, as 65536 makes a full turn.
        set_field(rdram, 0xC8, static_cast<int32_t>(CALL_ARGS(func_8029E530, lw(rdram, obj + 0xC8), lw(rdram, obj + 0x160), 320)));
    }
    // This is an exact compare: 0x8000 combined with another interaction bit leaves the state
    // alone.
    if (object::interaction::load(rdram, cur(rdram)) == 0x8000) {
        set_state(rdram, 2);
    }
}

GVDA_FUNC(func_802E7C4C) {
    GVDA_CALL(func_802E7BB0);
    CALL_ARGS(func_802E7324, cur(rdram) + 0xF4);
    // Cleared last, so both calls above still run with the interaction bits in place.
    object::interaction::store(rdram, cur(rdram), 0);
}

// Circles its home at radius +0xF4, bobbing, facing along the circle.
GVDA_FUNC(func_802E8D98) {
    uint32_t obj = cur(rdram);
    const uint16_t heading = lhu(rdram, obj + 0xCA);
    const float radius = lwc1(rdram, obj + 0xF4);
    // The heading doubles as the angle on the circle. At heading 0 the sine is 0 and the cosine 1,
    // so the object sits at home x and at home z plus the radius.
    object::pos_x::store(rdram, obj, object::home_x::load(rdram, obj) + sine(rdram, heading) * radius);
    object::pos_z::store(rdram, obj, object::home_z::load(rdram, obj) + cosine(rdram, heading) * radius);
    // The cast wraps the bob angle at a full turn: a count of 30 gives 66720, which becomes 1184.
    // One bob takes about 29.5 calls.
    const uint16_t b = static_cast<uint16_t>(lw(rdram, obj + 0xF8) * 0x8B0);
    object::pos_y::store(rdram, obj, object::home_y::load(rdram, obj) + 30.0f * cosine(rdram, b));
    // 0x400 is 1/64 of a turn, so a full circle takes 64 calls. The position above still used the
    // angle from before this step.
    sw(rdram, obj + 0xC8, lw(rdram, obj + 0xC8) + 0x400);
    // A quarter turn ahead of the angle on the circle is the tangent, the direction of travel.
    sw(rdram, obj + 0xD4, lw(rdram, obj + 0xC8) + 0x4000);
    GVDA_CALL(func_802E844C);
    set_field(rdram, 0xF8, field(rdram, 0xF8) + 1);
    CALL_ARGS(func_802CA190, 0x60034001);
}

// Wakes when the reference object comes within 1000, facing its way.
GVDA_FUNC(func_802E9470) {
    if (other_within(rdram, ctx, 1000) == 0) {
        return;
    }
    animation(rdram, ctx, 0);
    set_state(rdram, 1);
    // The halfword is sign-extended, which leaves the direction unchanged: 0xC000 becomes -0x4000,
    // the same angle modulo a full turn.
    set_field(rdram, 0xC8, lh(rdram, other(rdram) + 0x1C));
}

GVDA_FUNC(func_802EA6F8) {
    GVDA_CALL(func_8029F620);
    GVDA_CALL(func_802A0474);
    const uint32_t obj = cur(rdram);
    sw(rdram, obj + 0x124, 0);
    // The speeds are zeroed after both calls, so nothing those calls store in them survives.
    object::forward_speed::store(rdram, obj, 0.0f);
    object::vel_y::store(rdram, obj, 0.0f);
}

GVDA_FUNC(func_802EA75C) {
    GVDA_CALL(func_8029F820);
    GVDA_CALL(func_8029F620);
    const uint32_t obj = cur(rdram);
    sw(rdram, obj + 0x124, 0);
    clear_flags(rdram, 0x08);
    // The launch counterpart of func_802EA6F8: it also clears +0x124, but ends with forward and
    // upward speed instead of a standstill.
    object::forward_speed::store(rdram, obj, 40.0f);
    object::vel_y::store(rdram, obj, 20.0f);
}

// A touch: a sound by the variant, state 2 with animation 3, the heading kept.
GVDA_FUNC(func_802EB1C0) {
    if ((object::interaction::load(rdram, cur(rdram)) & 0x8000) == 0) {
        return;
    }
    sound(rdram, ctx, object::parameter::load(rdram, cur(rdram)) != 0 ? 0x90570081 : 0x901C0081);
    // Drops only the touch bit, so the same touch is not handled twice while other interaction
    // bits stay readable.
    object::interaction::store(rdram, cur(rdram), object::interaction::load(rdram, cur(rdram)) & ~0x8000u);
    set_state(rdram, 2);
    clear_flags(rdram, 0x08);
    animation(rdram, ctx, 3);
    set_field(rdram, 0x108, field(rdram, 0xC8));
}

// Counts the bounces of a slow object; after 18 back to state 1.
GVDA_FUNC(func_802EB3F0) {
    uint32_t obj = cur(rdram);
    // Truncation makes the vertical test true for speeds strictly between -1 and 1, so 0.9 and
    // -0.9 both count as still.
    if (static_cast<double>(object::forward_speed::load(rdram, obj)) < 10.0 && trunc_w(object::vel_y::load(rdram, obj)) == 0) {
        object::forward_speed::store(rdram, obj, 1.0f);
        sw(rdram, obj + 0x104, lw(rdram, obj + 0x104) + 1);
        object::flags::store(rdram, obj, object::flags::load(rdram, obj) | 0x08);
        sw(rdram, obj + 0xC8, lw(rdram, obj + 0xD4));
        CALL_ARGS(func_8029E714, obj, other(rdram), 16, 1280);
    } else {
        // The count at +0x104 is kept here, so the 18 slow calls need not be consecutive.
        object::animation_frame::store(rdram, obj, 0);
    }
    if (field(rdram, 0x104) == 18) {
        set_state(rdram, 1);
        set_field(rdram, 0x104, 0);
        animation(rdram, ctx, 1);
    }
}

// Picked up, it leaves a child; burst, it leaves another with a sound and an effect.
GVDA_FUNC(func_802ECC14) {
    if (CALL_ARGS(func_802A1424, cur(rdram), other(rdram)) == 1) {
        object::interaction::store(rdram, cur(rdram), object::interaction::load(rdram, cur(rdram)) & ~0x8000u);
        CALL_ARGS(func_8029EDCC, cur(rdram), 205, 0x13003510);
        object::active::store(rdram, cur(rdram), 0);
    }
    // The first branch does not return, so one call can take both branches and leave both
    // children.
    if ((object::interaction::load(rdram, cur(rdram)) & 0x200000) != 0) {
        CALL_ARGS(func_8029EDCC, cur(rdram), 103, 0x1300381C);
        CALL_ARGS(func_802CA144, 0x312F0081);
        const uint32_t obj = cur(rdram);
        CALL_ARGS(func_8027F9F0, 3, lw(rdram, obj + 0xA0), lw(rdram, obj + 0xA4), lw(rdram, obj + 0xA8));
        object::active::store(rdram, cur(rdram), 0);
    }
    CALL_ARGS(func_802E5360, cur(rdram), 7000);
}

// Shuttle along x between the three limit pairs of the game data.
GVDA_FUNC(func_802ED7FC) {
    const uint32_t obj = cur(rdram);
    // Read once on entry. Apart from the first wait, the cases test for an exact count, so a timer
    // that skips the value misses the change.
    const int32_t t = object::state_timer::load(rdram, obj);
    auto clamp_above = [&](uint32_t limit, uint32_t to) {
        if (lwc1(rdram, limit) < object::pos_x::load(rdram, obj)) {
            object::pos_x::store(rdram, obj, lwc1(rdram, to));
            object::forward_speed::store(rdram, obj, 0.0f);
        }
    };
    switch (state(rdram)) {
    case 0:
        if (t > 100) {
            set_state(rdram, 1);
            object::forward_speed::store(rdram, obj, 30.0f);
        }
        break;
    case 1:
        // The limit is applied before the timer test, so when both happen in one call the new
        // speed replaces the clamp's zero.
        clamp_above(0x8033860C, 0x80338610);
        if (static_cast<double>(t) == 15.0) {
            set_state(rdram, 2);
            object::forward_speed::store(rdram, obj, 40.0f);
            sound(rdram, ctx, 0x50130081);
        }
        break;
    case 2:
        clamp_above(0x80338614, 0x80338618);
        if (t == 60) {
            set_state(rdram, 3);
            object::forward_speed::store(rdram, obj, 10.0f);
            // Half a turn reverses the run. State 3 subtracts another half, so a full round of
            // states 1, 2 and 3 restores the direction.
            sw(rdram, obj + 0xC8, lw(rdram, obj + 0xC8) - 0x8000);
            sound(rdram, ctx, 0x50130081);
        }
        break;
    case 3:
        // The mirror of clamp_above for the return run: it acts when x has fallen below the limit.
        if (lwc1(rdram, 0x8033861C) > object::pos_x::load(rdram, obj)) {
            object::pos_x::store(rdram, obj, lwc1(rdram, 0x80338620));
            object::forward_speed::store(rdram, obj, 0.0f);
        }
        if (t == 90) {
            set_state(rdram, 1);
            object::forward_speed::store(rdram, obj, 25.0f);
            sw(rdram, obj + 0xC8, lw(rdram, obj + 0xC8) - 0x8000);
        }
        break;
    default:
        break;
    }
}

// A quarter turn and a random wait of up to 100 frames.
GVDA_FUNC(func_802EDACC) {
    set_field(rdram, 0xC8, field(rdram, 0xC8) + 0x4000);
    GVDA_CALL(func_80383CB4);
    // The float result in f0 is scaled and its fraction dropped, so 0.257 gives a timer of 25.
    object::state_timer::store(rdram, cur(rdram), trunc_w(get_f32(ctx, 0) * 100.0f));
}
