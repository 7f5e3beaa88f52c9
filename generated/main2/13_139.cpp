// Object behaviour routines: a proximity test, a shake at the object, flag resets and the
// loops of several object kinds.
#include "13_101.h"
#include "../main3/14_143.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;
using gvda::main2::call;

namespace {

// These are addresses in the emulated memory, not the values themselves. Each value is loaded
// where it is used, with lwc1 for an f32 and ldc1 for an f64, so the width noted beside each
// address must match the load.
constexpr uint32_t near_distance = 0x80337830; // f32
constexpr uint32_t swing_size = 0x803378C8;    // f64
constexpr uint32_t swing_base = 0x803378D0;    // f64
constexpr uint32_t rise_speed = 0x803378D8;    // f64
constexpr uint32_t burst_speed = 0x803378E0;   // f32
constexpr uint32_t rise_drag = 0x803378E8;     // f64

using counter_f0 = Field<int32_t, 0xF0>;
using direction = Field<int32_t, 0x100>;
using frames = Field<int32_t, 0x104>;
using period = Field<int32_t, 0x108>;
using rise = Field<float, 0x10C>;
using marker = Field<int32_t, 0x110>;
using turn_step = Field<int32_t, 0x118>;
using count = Field<int32_t, 0x198>;
using angle_c4 = Field<int32_t, 0xC4>;

// Looks up the current object again on each call, so a test made after another routine has run
// sees any change to the object or its timer.
int32_t timer(uint8_t* rdram) { return object::state_timer::load(rdram, current(rdram)); }

// The cosine of the angle x * 16384 (truncated; a negative product gives 0xFFFF).
float cos_of(uint8_t* rdram, float x) {
    const float v = x * 16384.0f;
    // The sign is tested before the narrowing, because a cast alone would wrap a small negative
    // angle to some large one. An x of 1/96 gives 170.67, truncated to 170, and an x of 1 gives
    // 16384.
    const uint16_t theta = v < 0.0f ? 0xFFFF : static_cast<uint16_t>(trunc_w(v));
    return cosine(rdram, theta);
}

// The yaw and pitch steps of the swing.
void swing_yaw(uint8_t* rdram, float p, float s) {
    const uint32_t o = current(rdram);
    // Yaw accumulates: each call adds a step to the stored heading and drops the fraction, so this
    // must run just once per frame.
    object::heading::store(rdram, o, trunc_w(static_cast<float>(object::heading::load(rdram, o)) + cos_of(rdram, p) * s));
}
void swing_pitch(uint8_t* rdram, float p) {
    // Pitch is computed afresh from p, not accumulated. A cosine of 1 gives 0 and a cosine of 0
    // gives -16384.
    angle_c4::store(rdram, current(rdram), trunc_w((1.0 - static_cast<double>(cos_of(rdram, p))) * -16384.0));
}

void call_f12(uint8_t* rdram, velkor_context* ctx, velkor_func_t* slot, float f12) {
    set_f32(ctx, 12, f12);
    slot(rdram, ctx);
}

} // namespace

// v0 1 when the reference object is near, within the height range, not in the flagged
// action and the last check passes.
GVDA_FUNC(func_802A47A0) {
    // Both float arguments are read before any call is made, since f12 and f14 may be overwritten
    // by a callee.
    const float limit = get_f32(ctx, 12), range = get_f32(ctx, 14);
    sw(rdram, gpr(ctx, reg::sp) + 8, gpr(ctx, reg::a2));
    uint32_t result = 0;
    if (lwc1(rdram, near_distance) > object::reference_distance::load(rdram, current(rdram))) {
        call(rdram, ctx, GVDA_SLOT(func_8029E27C), {current(rdram), player_object(rdram)});
        // The first call's float result has to be taken from f0 before the next call can replace
        // it.
        const float d = get_f32(ctx, 0);
        call(rdram, ctx, GVDA_SLOT(func_8029E694), {player_object(rdram), current(rdram)});
        const float yr = object::pos_y::load(rdram, player_object(rdram));
        const float yc = object::pos_y::load(rdram, current(rdram));
        // With the reference object at height 100 and a range of 50, the current object must lie
        // strictly between 50 and 260. The last check is called only once all of these conditions
        // hold.
        if (d < limit && 160.0f + yr > yc && yr < yc + range &&
            (player::action::load(rdram, player::address) & 0x800) == 0) {
            GVDA_CALL(func_802575A8);
            if (gpr(ctx, reg::v0) != 0) {
                result = 1;
            }
        }
    }
    set_gpr(ctx, reg::v0, result);
}

// The shake a0 at the current object's position.
GVDA_FUNC(func_802A50FC) {
    const uint32_t o = current(rdram);
    // The coordinates are loaded as raw words, because the callee takes these floats in integer
    // registers; converting them to integers would change their bits.
    call(rdram, ctx, GVDA_SLOT(func_8027F9F0),
         {gpr(ctx, reg::a0), lw(rdram, object::pos_x::at(o)), lw(rdram, object::pos_y::at(o)), lw(rdram, object::pos_z::at(o))});
}

// Clears two shared flags and the object's activity bit 0x20.
GVDA_FUNC(func_802A5498) {
    // The mask 0xA covers bits 0x2 and 0x8, and the other bits survive: 0xF becomes 0x5.
    sw(rdram, global::object_update_flags, lw(rdram, global::object_update_flags) & ~0xAu);
    const uint32_t o = current(rdram);
    object::active_u16::store(rdram, o, static_cast<uint16_t>(object::active_u16::load(rdram, o) & 0xFFDF));
}

// v0 1 (and the events cleared) when the event bit 0x8000 is set.
GVDA_FUNC(func_802A54D8) {
    const uint32_t o = current(rdram);
    uint32_t result = 0;
    if ((object::interaction::load(rdram, o) & 0x8000) != 0) {
        // The whole event word is cleared, so other events pending beside 0x8000 are consumed too.
        // Without 0x8000 the word is left untouched.
        object::interaction::store(rdram, o, 0);
        result = 1;
    }
    set_gpr(ctx, reg::v0, result);
}

// Trades a count of 5 for one object.
GVDA_FUNC(func_802A5524) {
    // The test keeps the count from going below zero: 5 becomes 0, while 4 spawns nothing. A count
    // of 12 gives one object per call and leaves 7 after the first.
    if (count::load(rdram, current(rdram)) > 4) {
        spawn_child(rdram, ctx, current(rdram), 118, 0x13000830);
        const uint32_t o = current(rdram);
        count::store(rdram, o, count::load(rdram, o) - 5);
    }
}

// A falling piece: state 1 when hit, removed after 100 frames, on contact or when inactive.
GVDA_FUNC(func_802A597C) {
    set_scale(rdram, ctx, 3.0f);
    object::forward_speed::store(rdram, current(rdram), 20.0f);
    GVDA_CALL(func_802A2320);
    const uint32_t o = current(rdram);
    // The hit is tested first, so a piece hit on the very frame it would expire changes state
    // instead of being removed. A timer of exactly 100 still keeps it alive.
    if ((object::interaction::load(rdram, o) & 0x8000) != 0) {
        object::state::store(rdram, o, 1);
    } else if (object::state_timer::load(rdram, o) > 100 || (object::move_status::load(rdram, o) & 0x200) != 0 ||
               (object::active_u16::load(rdram, o) & 0x8) != 0) {
        remove_object(rdram, ctx, o);
        GVDA_CALL(func_802A37AC);
    }
}

// A child that follows its parent and copies its scale.
GVDA_FUNC(func_802A5BD4) {
    uint32_t o = current(rdram);
    // The parent link is read once and kept for the whole routine, while the current object is
    // looked up again after calls.
    const uint32_t p = object::parent::load(rdram, o);
    call(rdram, ctx, GVDA_SLOT(func_8029F0E0), {o, p});
    o = current(rdram);
    // Activity bit 0x8 skips only the following and scaling; the marker count and the removal
    // check below still run.
    if ((object::active_u16::load(rdram, o) & 0x8) == 0) {
        call(rdram, ctx, GVDA_SLOT(func_8029F3A8), {o, p});
        // The offset grows with the scale: a scale_y of 1.5 passes 150 here as an integer, and the
        // same product is stored as a float in the vertical offset below.
        call(rdram, ctx, GVDA_SLOT(func_8029E8BC),
             {current(rdram), 0, 0, static_cast<uint32_t>(trunc_w(object::scale_y::load(rdram, current(rdram)) * 100.0f))});
        call(rdram, ctx, GVDA_SLOT(func_802A2930), {current(rdram), 44, 15});
        call(rdram, ctx, GVDA_SLOT(func_802A2804), {current(rdram), 6, 44});
        o = current(rdram);
        object::rotation_x::store(rdram, o, angle_c4::load(rdram, o));
        object::vertical_offset::store(rdram, o, object::scale_y::load(rdram, o) * 100.0f);
    }
    o = current(rdram);
    // The parent's marker starts a count in the child. The count rests at -1, so the first marked
    // frame brings it to 0 and the sixteenth to 15, when the child clears the marker.
    // func_802A68A0 sets the same field on its own object.
    if (marker::load(rdram, p) == 1) {
        counter_f0::store(rdram, o, counter_f0::load(rdram, o) + 1);
        if (counter_f0::load(rdram, o) == 15) {
            marker::store(rdram, p, 0);
        }
    } else {
        counter_f0::store(rdram, o, -1);
    }
    // The removal comes last, after the parent's fields have been used, so a child does not
    // outlast an inactive parent.
    if (object::active::load(rdram, p) == 0) {
        remove_object(rdram, ctx, current(rdram));
    }
}

// Swings for 64 frames, settles for 32, pauses, then rises for 64 frames and is removed.
GVDA_FUNC(func_802A5D4C) {
    uint32_t o = current(rdram);
    const float f = object::parameter::load(rdram, o) != 0 ? 2.0f : 1.0f;
    // 0xF000 as a signed 16-bit value is -4096, so the two directions swing by equal and opposite
    // amounts.
    const int16_t s = direction::load(rdram, o) < 0 ? 0x1000 : static_cast<int16_t>(0xF000);
    // The fraction runs over both the swing and the settling: timer 0 gives 1/96 and timer 95
    // gives exactly 1, where the yaw step has died away and the pitch reaches its end.
    const float p = static_cast<float>(timer(rdram) + 1) / 96.0f;
    if (timer(rdram) < 64) {
        // The heading must be saved before swing_yaw changes it, since the sound marks the step on
        // which it passes from negative to zero or above.
        const int16_t before = static_cast<int16_t>(object::heading::load(rdram, current(rdram)));
        swing_yaw(rdram, p, static_cast<float>(s));
        if (before < 0 && object::heading::load(rdram, current(rdram)) >= 0) {
            object_sound(rdram, ctx, 0x906B0081);
        }
        swing_pitch(rdram, p);
        call_f12(rdram, ctx, GVDA_SLOT(func_802A18DC), 4.0f);
    }
    if (timer(rdram) >= 64 && timer(rdram) < 96) {
        if (timer(rdram) == 64) {
            object_sound(rdram, ctx, 0x50140081);
        }
        // q runs from 1/32 at timer 64 to 1 at timer 95. The value passed to func_802A18DC falls
        // in whole steps: 3 at timer 64, 2 at timer 72 and 0 at the end.
        const float q = static_cast<float>(timer(rdram) - 63) * 0.03125f;
        swing_yaw(rdram, p, static_cast<float>(s));
        swing_pitch(rdram, p);
        call_f12(rdram, ctx, GVDA_SLOT(func_802A18DC), static_cast<float>(trunc_w((1.0f - q) * 4.0f)));
        const float h = static_cast<float>(ldc1(rdram, swing_base) + ldc1(rdram, swing_size) * static_cast<double>(cos_of(rdram, q)));
        set_scale(rdram, ctx, f * h);
    }
    // Timers 96 to 103 match none of the ranges, which makes the pause of 8 frames.
    if (timer(rdram) >= 104 && timer(rdram) < 168) {
        if (timer(rdram) == 104) {
            GVDA_CALL(func_802A05B4);
            GVDA_CALL(func_802A37AC);
            // The starting value is set once, but the drag below is applied on this same frame, so
            // the first scale set is already one step smaller.
            rise::store(rdram, current(rdram), static_cast<float>(ldc1(rdram, rise_speed) * static_cast<double>(f)));
            if (object::parameter::load(rdram, current(rdram)) != 0) {
                add_f32(rdram, object::pos_y::at(current(rdram)), 100.0f);
                set_f32(ctx, 12, lwc1(rdram, burst_speed));
                set_f32(ctx, 14, 2000.0f);
                set_gpr(ctx, reg::a2, 0xC3A00000);
                GVDA_CALL(func_802F2B88);
                remove_object(rdram, ctx, current(rdram));
            }
            if (object::parameter::load(rdram, current(rdram)) == 0) {
                GVDA_CALL(func_802A5524);
            }
        }
        o = current(rdram);
        rise::store(rdram, o, static_cast<float>(static_cast<double>(rise::load(rdram, o)) - ldc1(rdram, rise_drag) * static_cast<double>(f)));
        // The value is used directly as the scale, so it is held at zero to keep the object from
        // turning inside out.
        if (rise::load(rdram, o) < 0.0f) {
            rise::store(rdram, o, 0.0f);
        }
        set_scale(rdram, ctx, rise::load(rdram, current(rdram)));
    }
    if (timer(rdram) >= 168) {
        remove_object(rdram, ctx, current(rdram));
    }
}

// Turns toward the reference object and wanders; state 2 when it faces it close by.
GVDA_FUNC(func_802A68A0) {
    const uint32_t a = call(rdram, ctx, GVDA_SLOT(func_8029E694), {current(rdram), player_object(rdram)});
    const uint32_t d1 = call(rdram, ctx, GVDA_SLOT(func_802A11A8),
                             {static_cast<uint32_t>(object::heading::load(rdram, current(rdram))), a});
    const uint32_t d2 = call(rdram, ctx, GVDA_SLOT(func_802A11A8),
                             {static_cast<uint32_t>(object::heading::load(rdram, current(rdram))),
                              static_cast<uint32_t>(object::rotation_y::load(rdram, player_object(rdram)))});
    // Only the low 16 bits of each result count, read as signed.
    const int32_t diff1 = static_cast<int16_t>(d1), diff2 = static_cast<int16_t>(d2);
    if (timer(rdram) == 0) {
        GVDA_CALL(func_802A05D4);
        const uint32_t o = current(rdram);
        angle_c4::store(rdram, o, 0);
        frames::store(rdram, o, 30);
        period::store(rdram, o, trunc_w(random_unit(rdram, ctx) * 20.0f));
        // The turn direction comes from the parity of the first random period and is kept when the
        // period is drawn again: 7 turns by -256 and 8 by 256.
        turn_step::store(rdram, current(rdram), (period::load(rdram, current(rdram)) & 1) != 0 ? -256 : 256);
    }
    const uint32_t o = current(rdram);
    // While it still has to turn, the frame count is held at 30. Otherwise a distance under 700
    // ends the wandering, and a longer one lets the count run.
    if (diff1 >= 1024 || diff2 < 16385) {
        object::heading::store(rdram, o, object::heading::load(rdram, o) + turn_step::load(rdram, o));
        frames::store(rdram, o, 30);
    } else if (object::reference_distance::load(rdram, o) < 700.0f) {
        object::state::store(rdram, o, 2);
    } else {
        frames::store(rdram, o, frames::load(rdram, o) + 1);
    }
    // With a period of 12, the marker is set when the count reaches 72, and the cycle restarts
    // from 0 with a new period at 93.
    if (period::load(rdram, o) + 60 == frames::load(rdram, o)) {
        marker::store(rdram, o, 1);
    }
    if (period::load(rdram, o) + 80 < frames::load(rdram, o)) {
        frames::store(rdram, o, 0);
        period::store(rdram, o, trunc_w(random_unit(rdram, ctx) * 80.0f));
        GVDA_CALL(func_802A5ACC);
    }
}

// Spawns one child above itself on the first frame, then the height-window check.
GVDA_FUNC(func_802A6C74) {
    if (timer(rdram) == 0) {
        const uint32_t c = spawn_child(rdram, ctx, current(rdram), 85, 0x13002EA8);
        // The lift is added to the height the child already has: a hit height of 120 moves a child
        // at 10 up to 180.
        object::pos_y::store(rdram, c, (object::hit_height::load(rdram, current(rdram)) + 50.0f) + object::pos_y::load(rdram, c));
    }
    GVDA_CALL(func_802C63E8);
}

// When stepped on: the variant's flag, state 2 and a sound.
GVDA_FUNC(func_802A7020) {
    GVDA_CALL(func_802A3CFC);
    if (gpr(ctx, reg::v0) != 0) {
        const uint32_t variant = static_cast<uint32_t>(object::parameter::load(rdram, current(rdram)));
        // The parameter indexes a table of 4-byte words, so variant 3 reads the word at offset 12.
        call(rdram, ctx, GVDA_SLOT(func_8027A0A8), {lw(rdram, global::indexed_parameter + 4 * variant)});
        object::state::store(rdram, current(rdram), 2);
        object_sound(rdram, ctx, 0x30008081);
    }
}

// Nothing.
GVDA_FUNC(func_802A7160) {}
