// Three-variant object: shared helpers (fade, pulse, visibility, darts, rise, interaction response, hover).
#include "gvda/game.h"
#include "gvda/records.h"

#include "../main7/18_101.h"

using namespace gvda;
using namespace gvda::records;
using gvda::main7::cur;
using gvda::main7::other;

namespace {

// Drives an object that hovers, fades, darts away or along, and rises when struck. The state timer
// paces darts and the rise: timer 0 sets them up, later calls step them, and v0 = 1 reports the
// end. A hover step first runs the visibility test, then turns, sets height and speed, and pulses.
// The routines share the fade level and its target, the heading at +0xC8 and the saved headings in
// the object record, so a dart's setup must run before its steps and its ending after them.
constexpr uint32_t dart_profile = 0x8033002C;   // s16[32]
constexpr uint32_t scale_slope = 0x80337D50;    // f64
constexpr uint32_t scale_base = 0x80337D58;     // f64
constexpr uint32_t pulse_xz = 0x80337D60;       // f64
constexpr uint32_t pulse_y = 0x80337D68;        // f64
constexpr uint32_t flee_divisor = 0x80337D70;   // f32
constexpr uint32_t follow_divisor = 0x80337D74; // f32
constexpr uint32_t home_radius = 0x80337D78;    // f32

constexpr uint32_t dart_phase = 0x88;
constexpr uint32_t fade_target = 0xF4;
constexpr uint32_t base_scale = 0xF8;
// Words in the record are big-endian, so the 16-bit angle at 0xFE is the low half of this 32-bit
// counter. Adding to the counter advances the angle, and a carry into the upper half leaves the
// wrapped angle correct.
constexpr uint32_t pulse = 0xFC;
constexpr uint32_t pulse_angle = 0xFE;
constexpr uint32_t dart_heading = 0x100;
constexpr uint32_t saved_heading = 0x104;
// Object whose +0x1AC counts finished strikes; zero means that the strike is not counted.
constexpr uint32_t owner = 0x108;
constexpr uint32_t speed_offset = 0x10C;
constexpr uint32_t visible = 0x130;
constexpr uint32_t toward_other = 0x160;
constexpr uint32_t fade = 0x17C;

int32_t s32(uint8_t* rdram, uint32_t obj, uint32_t off) { return lw_s(rdram, obj + off); }
void set_s32(uint8_t* rdram, uint32_t obj, uint32_t off, int32_t v) { sw(rdram, obj + off, static_cast<uint32_t>(v)); }


void sound(uint8_t* rdram, velkor_context* ctx, uint32_t code) {
    set_gpr(ctx, reg::a0, code);
    GVDA_CALL(func_802CA1E0);
}

uint32_t angle_difference(uint8_t* rdram, velkor_context* ctx, uint32_t a, uint32_t b) {
    set_gpr(ctx, reg::a0, a);
    set_gpr(ctx, reg::a1, b);
    GVDA_CALL(func_802A11A8);
    return gpr(ctx, reg::v0);
}

// One dart of the flee (follow = false) or the follow kind, with the speed factor k.
void dart(uint8_t* rdram, velkor_context* ctx, bool follow, float k) {
    GVDA_CALL(func_802C33F4);
    // Setup must come before the first step: the step copies the dart heading chosen there, and
    // the ending restores the heading saved there.
    if (object::state_timer::load(rdram, cur(rdram)) == 0) {
        set_gpr(ctx, reg::a0, follow ? 1 : 0);
        GVDA_CALL(func_802C3B08);
    }
    const int32_t t = object::state_timer::load(rdram, cur(rdram));
    if (t < 32) {
        // Both kinds read the same 32-entry table, so the divisor and k alone set how fast each
        // dart goes. Entry t gives the speed for timer t, which is why this phase stops at 32.
        const float divisor = lwc1(rdram, follow ? follow_divisor : flee_divisor);
        const float profile = static_cast<float>(lh(rdram, dart_profile + 2 * static_cast<uint32_t>(t)));
        set_gpr(ctx, reg::a0, follow ? 1 : 0);
        set_gpr(ctx, reg::a1, f32_to_bits(k * (profile / divisor)));
        GVDA_CALL(func_802C3C04);
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // A follow dart has 16 more frames, timer 32 to 47, that wobble it. A flee dart goes from
    // timer 31 straight to the ending.
    if (follow && t < 48) {
        GVDA_CALL(func_802C3CD0);
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    GVDA_CALL(func_802A05D4);
    GVDA_CALL(func_802C3D50);
    object::state::store(rdram, cur(rdram), 1);
    set_gpr(ctx, reg::v0, 1);
}

} // namespace

// Steps the fade level 20 toward its target and sizes the object by it.
GVDA_FUNC(func_802C3748) {
    const uint32_t obj = cur(rdram);
    const int32_t level = s32(rdram, obj, fade);
    const int32_t target = s32(rdram, obj, fade_target);
    if (level != target) {
        if (level < target) {
            // The clamp makes the level land exactly on its target: from 40 toward 255 it goes 60,
            // 80 and on to 240, then 255 instead of 260. func_802C39D4 tests for 40 and 255 by
            // equality, so an overshoot would stall its fades.
            set_s32(rdram, obj, fade, level + 20 > target ? target : level + 20);
        } else {
            set_s32(rdram, obj, fade, level - 20 < target ? target : level - 20);
        }
    }
    // The share of the level is a single quotient, widened for the double steps.
    const double f = static_cast<double>(static_cast<float>(s32(rdram, obj, fade)) / 255.0f);
    // The size is rebuilt from the base scale on each call, so a new base scale takes effect at
    // the next one. At level 255 the factor is scale_base + scale_slope.
    const float s = static_cast<float>((ldc1(rdram, scale_base) + ldc1(rdram, scale_slope) * f) *
                                       static_cast<double>(lwc1(rdram, obj + base_scale)));
    set_gpr(ctx, reg::a0, obj);
    set_gpr(ctx, reg::a1, f32_to_bits(s));
    GVDA_CALL(func_8029F404);
}

// Swings +0xD0 by the pulse angle; when opaque (or a0 = 1) pulses the scale and advances the pulse.
GVDA_FUNC(func_802C3884) {
    const uint32_t force = gpr(ctx, reg::a0);
    const uint32_t obj = cur(rdram);
    const float t = sine(rdram, lhu(rdram, obj + pulse_angle));
    // Stored before the opacity test, so +0xD0 is set even while the object is fading. The angle
    // itself advances only at the end, so the swing holds its position during a fade.
    set_s32(rdram, obj, 0xD0, trunc_w(t * 1024.0f));
    if (s32(rdram, obj, fade) != 255 && force != 1) {
        return;
    }
    const float b = lwc1(rdram, obj + base_scale);
    // Each scale starts from the base, not from the last result, so pulses do not accumulate. The
    // y scale takes the negated sine, while z copies x.
    object::scale_x::store(rdram, obj, static_cast<float>(ldc1(rdram, pulse_xz) * static_cast<double>(t) + static_cast<double>(b)));
    object::scale_y::store(rdram, obj, static_cast<float>(ldc1(rdram, pulse_y) * static_cast<double>(-t) + static_cast<double>(b)));
    object::scale_z::store(rdram, obj, object::scale_x::load(rdram, obj));
    object::gravity::store(rdram, obj, t * b);
    // A full turn is 0x10000, so steps of 1024 complete one pulse in 64 calls.
    set_s32(rdram, obj, pulse, s32(rdram, obj, pulse) + 1024);
}

// Seen unless the object faces the reference object's way and is looked at: fades in when
// seen (v0 = 1 once past 180), out when not.
GVDA_FUNC(func_802C39D4) {
    // Differences are cut to signed 16 bits before the test. With 0x10000 as a full turn, 5480 is
    // about 30 degrees and 27480 about 151.
    const int16_t d1 = static_cast<int16_t>(angle_difference(rdram, ctx, lw(rdram, cur(rdram) + toward_other),
                                                             lw(rdram, cur(rdram) + 0xC8)));
    const int16_t d2 = static_cast<int16_t>(angle_difference(rdram, ctx, lw(rdram, cur(rdram) + 0xC8),
                                                             lw(rdram, other(rdram) + 0xD4)));
    uint32_t result = 0;
    object::vel_y::store(rdram, cur(rdram), 0.0f);
    if (d1 > 5480 || d2 < 27480) {
        // The fade-in and its sound start only at level 40, the resting level of a faded object.
        // The level has to leave 40 before the next call, or the sound is requested again.
        if (s32(rdram, cur(rdram), fade) == 40) {
            set_s32(rdram, cur(rdram), fade_target, 255);
            sound(rdram, ctx, 0x50480081);
        }
        // Climbing from 40 in steps of 20, the first level that passes is 200, so the object holds
        // still until it is mostly faded in.
        if (s32(rdram, cur(rdram), fade) > 180) {
            result = 1;
        }
    } else if (s32(rdram, cur(rdram), fade) == 255) {
        // Fading out starts only from full level and stops at 40, from where the other branch can
        // begin again. In between the old target stands, so a change of view waits until the
        // running fade is done.
        set_s32(rdram, cur(rdram), fade_target, 40);
    }
    set_gpr(ctx, reg::v0, result);
}

// Sets up a dart: along the reference object's heading (a0 != 0) or away from it.
GVDA_FUNC(func_802C3B08) {
    const uint32_t follow = gpr(ctx, reg::a0);
    GVDA_CALL(func_802A05B4);
    const uint32_t obj = cur(rdram);
    // The flag stays clear for the whole dart; func_802C3D50 sets it again.
    object::flags::store(rdram, obj, object::flags::load(rdram, obj) & ~0x08u);
    swc1(rdram, obj + saved_heading, static_cast<float>(object::heading::load(rdram, obj)));
    if (follow != 0) {
        sw(rdram, obj + dart_heading, lw(rdram, other(rdram) + 0xC8));
        return;
    }
    // A negative cosine means that the heading is already more than a quarter turn off the
    // direction to the reference object, so it is kept. Otherwise it is reversed.
    const float c = cosine(rdram, static_cast<uint32_t>(lh(rdram, obj + 0xCA) - lh(rdram, obj + toward_other + 2)));
    if (c < 0.0f) {
        sw(rdram, obj + dart_heading, lw(rdram, obj + 0xC8));
    } else {
        // The sum is cut to 16 bits and sign-extended: 0x1000 becomes 0x9000, stored as -0x7000.
        sw(rdram, obj + dart_heading,
           static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(lw(rdram, obj + 0xC8) + 0x8000))));
    }
}

// One dart step at speed a1: rises and falls by the frame, heads along the dart, and with
// a0 set swings the second angles by the profile.
GVDA_FUNC(func_802C3C04) {
    const uint32_t swing = gpr(ctx, reg::a0);
    const uint32_t obj = cur(rdram);
    const int32_t t = object::state_timer::load(rdram, obj);
    object::forward_speed::store(rdram, obj, bits_to_f32(gpr(ctx, reg::a1)));
    // Timer 0 to 31 covers one full cosine turn: zero at 7, -1 at 15, zero at 23 and 1 at 31. The
    // 32 values cancel out, so the dart adds no net height.
    object::vel_y::store(rdram, obj, cosine(rdram, static_cast<uint32_t>(t * 2048 + 2048)));
    // Rewritten on every step, so a turn made between steps does not bend the dart.
    sw(rdram, obj + 0xC8, lw(rdram, obj + dart_heading));
    if (swing != 0) {
        const uint32_t step = static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, dart_profile + 2 * static_cast<uint32_t>(t))));
        sw(rdram, obj + 0xD4, lw(rdram, obj + 0xD4) + step);
        sw(rdram, obj + 0xD8, lw(rdram, obj + 0xD8) + step);
    }
}

// Wobbles +0xD4 after a follow dart. The offset makes timer 32 start at 0x2000, and each frame
// adds an eighth of a turn, so timer 32 to 47 makes two whole turns that cancel out except for
// truncation.
GVDA_FUNC(func_802C3CD0) {
    const uint32_t obj = cur(rdram);
    const int32_t t = object::state_timer::load(rdram, obj);
    const float c = cosine(rdram, static_cast<uint32_t>(t * 8192 - 0x3E000));
    set_s32(rdram, obj, 0xD4, trunc_w(c * 1024.0f + static_cast<float>(s32(rdram, obj, 0xD4))));
}

// Ends a dart: back to the saved heading, flag 0x08 set, interactions cleared.
GVDA_FUNC(func_802C3D50) {
    const uint32_t obj = cur(rdram);
    set_s32(rdram, obj, 0xC8, trunc_w(lwc1(rdram, obj + saved_heading)));
    object::flags::store(rdram, obj, object::flags::load(rdram, obj) | 0x08u);
    // Drops whatever was registered during the dart, so the next hover does not react to it.
    object::interaction::store(rdram, obj, 0);
}

// Flee dart with the speed factor in f12; v0 turns 1 once the timer reaches 32.
GVDA_FUNC(func_802C3D9C) { dart(rdram, ctx, false, get_f32(ctx, 12)); }

// Follow dart with the speed factor in f12; v0 turns 1 once the timer reaches 48.
GVDA_FUNC(func_802C3E80) { dart(rdram, ctx, true, get_f32(ctx, 12)); }

// The rise after being struck; v0 = 1 when it ends (after 31 frames or at a wall).
GVDA_FUNC(func_802C3F8C) {
    uint32_t obj = cur(rdram);
    const int32_t t = object::state_timer::load(rdram, obj);
    if (t == 0) {
        object::forward_speed::store(rdram, obj, 40.0f);
        sw(rdram, obj + 0xC8, lw(rdram, other(rdram) + 0xC8));
        set_s32(rdram, obj, dart_phase, 1);
        object::flags::store(rdram, obj, object::flags::load(rdram, obj) & ~0x08u);
    } else {
        if (t == 5) {
            // From 255, a fade to 0 takes 13 steps, which fit before timer 31 when the fade is
            // stepped once per frame.
            set_s32(rdram, obj, fade_target, 0);
        }
        // This test is skipped at timer 0, so the object gets at least one moving frame even if it
        // was struck against a wall.
        if (t >= 31 || (object::move_status::load(rdram, obj) & 0x200) != 0) {
            GVDA_CALL(func_802A37AC);
            obj = cur(rdram);
            set_s32(rdram, obj, dart_phase, 2);
            const uint32_t owner_object = lw(rdram, obj + owner);
            if (owner_object != 0) {
                set_gpr(ctx, reg::a0, 0x130027E4);
                GVDA_CALL(func_802A14FC);
                if (gpr(ctx, reg::v0) == 0) {
                    // Each call that reaches the end adds one, so the caller must leave the struck
                    // state as soon as v0 is 1.
                    const uint32_t o = lw(rdram, cur(rdram) + owner);
                    sw(rdram, o + 0x1AC, lw(rdram, o + 0x1AC) + 1);
                }
            }
            set_gpr(ctx, reg::v0, 1);
            return;
        }
    }
    obj = cur(rdram);
    object::vel_y::store(rdram, obj, 5.0f);
    // 0x800 is 1/32 of a turn; the 31 moving frames, timer 0 to 30, add 0xF800 to both angles.
    sw(rdram, obj + 0xD8, lw(rdram, obj + 0xD8) + 0x800);
    sw(rdram, obj + 0xD4, lw(rdram, obj + 0xD4) + 0x800);
    set_gpr(ctx, reg::v0, 0);
}

// Compares a0 with the low byte of the interaction word, leaving out the flag bits above it.
GVDA_FUNC(func_802C4118) {
    const uint32_t kind = object::interaction::load(rdram, cur(rdram)) & 0xFF;
    set_gpr(ctx, reg::v0, kind == gpr(ctx, reg::a0) ? 1 : 0);
}

// v0 = 1 for an interaction of kind 0x4000 other than sub-kind 3, -1 for any other, 0 for none.
GVDA_FUNC(func_802C4158) {
    const uint32_t bits = object::interaction::load(rdram, cur(rdram));
    if ((bits & 0x8000) == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    if ((bits & 0x4000) != 0) {
        // The sub-kind has to be tested before the word is cleared, since func_802C4118 reads it
        // from the object.
        set_gpr(ctx, reg::a0, 3);
        GVDA_CALL(func_802C4118);
        if (gpr(ctx, reg::v0) == 0) {
            GVDA_CALL(func_802A05B4);
            object::interaction::store(rdram, cur(rdram), 0);
            sound(rdram, ctx, 0x500B0081);
            set_gpr(ctx, reg::v0, 1);
            return;
        }
    }
    sound(rdram, ctx, 0x500A0081);
    object::interaction::store(rdram, cur(rdram), 0);
    set_gpr(ctx, reg::v0, 0xFFFFFFFF);
}

// Hovers toward the reference object (or home when it is far): turns by a1, keeps f12
// above it, moves at the speed factor a2 and pulses while moving.
GVDA_FUNC(func_802C4210) {
    // The arguments are copied first because the calls below reuse the same registers.
    const float margin = get_f32(ctx, 12);
    const int16_t step = static_cast<int16_t>(gpr(ctx, reg::a1));
    const float k = bits_to_f32(gpr(ctx, reg::a2));
    GVDA_CALL(func_802C39D4);
    if (gpr(ctx, reg::v0) == 0) {
        const uint32_t obj = cur(rdram);
        set_s32(rdram, obj, visible, 0);
        object::forward_speed::store(rdram, obj, 0.0f);
        object::vel_y::store(rdram, obj, 0.0f);
        object::gravity::store(rdram, obj, 0.0f);
        return;
    }
    set_s32(rdram, cur(rdram), visible, 0x8000);
    GVDA_CALL(func_802A15AC);
    uint32_t target;
    if (get_f32(ctx, 0) > lwc1(rdram, home_radius)) {
        GVDA_CALL(func_802A2748);
        target = gpr(ctx, reg::v0);
    } else {
        target = lw(rdram, cur(rdram) + toward_other);
    }
    set_gpr(ctx, reg::a0, target);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(static_cast<int32_t>(step)));
    GVDA_CALL(func_8029E5EC);
    // Level flight is the default; the vertical speed is replaced only when the height test below
    // passes.
    object::vel_y::store(rdram, cur(rdram), 0.0f);
    GVDA_CALL(func_802A0114);
    if (gpr(ctx, reg::v0) == 0) {
        const uint32_t obj = cur(rdram);
        const float dy = object::pos_y::load(rdram, obj) - object::pos_y::load(rdram, other(rdram));
        // With a margin of 100, an object 60 above the reference object keeps zero vertical speed;
        // with -100 it is steered toward 50 above it.
        if (margin < dy && dy < 500.0f) {
            set_f32(ctx, 12, object::pos_y::load(rdram, obj));
            set_f32(ctx, 14, object::pos_y::load(rdram, other(rdram)) + 50.0f);
            set_gpr(ctx, reg::a2, f32_to_bits(10.0f));
            set_gpr(ctx, reg::a3, f32_to_bits(2.0f));
            GVDA_CALL(func_802A1370);
            object::vel_y::store(rdram, cur(rdram), get_f32(ctx, 0));
        }
    }
    // The offset is subtracted, so a negative one speeds the object up: -2.5 gives 12.5.
    set_f32(ctx, 12, 10.0f - lwc1(rdram, cur(rdram) + speed_offset));
    set_f32(ctx, 14, k);
    GVDA_CALL(func_8029FE00);
    if (object::forward_speed::load(rdram, cur(rdram)) != 0.0f) {
        set_gpr(ctx, reg::a0, 0);
        GVDA_CALL(func_802C3884);
    }
}
