// Object behaviour routines, part B.
#include "gvda/game.h"
#include "gvda/records.h"

#include "18_101.h"

using namespace gvda;
using namespace gvda::records;
using gvda::main7::cur;
using gvda::main7::other;

namespace {

// These are addresses, not values: ldc1 reads each one at use, so the arithmetic runs in double
// and only the result is rounded to float.
constexpr uint32_t shrink_step = 0x80337CA0;   // f64
constexpr uint32_t scale_slope = 0x80337CE0;   // f64
constexpr uint32_t scale_base = 0x80337CE8;    // f64

// Offsets are relative to the current object, looked up again on each call, and they are reused
// between routines: +0xF4 is a music latch in func_802BDEEC but a ceiling height in height_step,
// and +0xF8 is a scale in func_802BE150 but a target height for the swimmers.
int32_t field(uint8_t* rdram, uint32_t off) { return lw_s(rdram, cur(rdram) + off); }
void set_field(uint8_t* rdram, uint32_t off, int32_t v) { sw(rdram, cur(rdram) + off, static_cast<uint32_t>(v)); }
float field_f(uint8_t* rdram, uint32_t off) { return lwc1(rdram, cur(rdram) + off); }
void set_field_f(uint8_t* rdram, uint32_t off, float v) { swc1(rdram, cur(rdram) + off, v); }
void set_state(uint8_t* rdram, int32_t s) { object::state::store(rdram, cur(rdram), s); }
// The routines here compare this only with 20. That value lifts the distance test of the group
// spawner and the height band of func_802BFF68, widens the random depth, and keeps func_802BFEB8
// from acting.
int16_t mode(uint8_t* rdram) { return lh(rdram, global::level_number); }

float random_float(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_80383CB4);
    return get_f32(ctx, 0);
}

float home_distance(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_802A15AC);
    return get_f32(ctx, 0);
}

void animation(uint8_t* rdram, velkor_context* ctx, uint32_t n) { CALL_ARGS(func_8029F4B4, n); }

void animation_rate(uint8_t* rdram, velkor_context* ctx, float rate) { CALL_ARGS(func_8029F514, 0, f32_to_bits(rate)); }

void turn_to(uint8_t* rdram, velkor_context* ctx, uint32_t target, uint32_t step) { CALL_ARGS(func_8029E5EC, target, step); }

// The two values travel in f12 and f14, the first two float argument registers, so both must be
// set before the slot is called.
void two_floats(uint8_t* rdram, velkor_context* ctx, velkor_func_t* const& slot, float a, float b) {
    set_f32(ctx, 12, a);
    set_f32(ctx, 14, b);
    slot(rdram, ctx);
}

// The height step of the swimming kinds: below the ceiling +0xF4 - 50 it follows the target
// height with the step count (near or far), else it stays under the ceiling.
void height_step(uint8_t* rdram, velkor_context* ctx, float d, velkor_func_t* const& follow, uint32_t near, uint32_t far) {
    // With +0xF4 at 1000 the ceiling is 950. Below it the follow routine moves the object; at or
    // above it the height is set back to 950.
    const float ceiling = field_f(rdram, 0xF4) - 50.0f;
    if (object::pos_y::load(rdram, cur(rdram)) < ceiling) {
        // Only the size of d picks the step count: d = -400 gives near, d = 600 gives far.
        set_gpr(ctx, reg::a0, (d < 0.0f ? -d : d) < 500.0f ? near : far);
        follow(rdram, ctx);
        return;
    }
    object::pos_y::store(rdram, cur(rdram), ceiling);
    // An object more than 300 above the reference object ends one unit under the ceiling, so the
    // next call can take the follow branch and bring it down.
    if (d > 300.0f) {
        object::pos_y::store(rdram, cur(rdram), object::pos_y::load(rdram, cur(rdram)) - 1.0f);
    }
}

// Positive when the current object is the higher one. Callers take it before they move the object,
// so height_step works with the height from the start of the frame.
float height_over_other(uint8_t* rdram) {
    return object::pos_y::load(rdram, cur(rdram)) - object::pos_y::load(rdram, other(rdram));
}

} // namespace

// The state comes from the result of func_802A3A88, asked for only on the frame where the timer
// equals 20; on other frames nothing happens.
GVDA_FUNC(func_802BDC7C) {
    if (object::state_timer::load(rdram, cur(rdram)) == 20) {
        set_state(rdram, static_cast<int32_t>(CALL_V0(func_802A3A88)));
    }
}

// Waits with its hit box set; near, it acts when told; within 1000 its music plays; farther,
// the music stops once.
GVDA_FUNC(func_802BDEEC) {
    GVDA_CALL(func_802A05D4);
    set_field(rdram, 0x130, 0x8000);
    animation(rdram, ctx, 8);
    two_floats(rdram, ctx, callee_slots[fn::func_802A19C8], 250.0f, 200.0f);
    two_floats(rdram, ctx, callee_slots[fn::func_802A19F0], 150.0f, 100.0f);
    set_field_f(rdram, 0x180, 0.0f);
    const float distance = object::reference_distance::load(rdram, cur(rdram));
    if (distance < 400.0f) {
        if (CALL_V0(func_802BE49C) != 0) {
            set_state(rdram, 3);
        }
    } else if (distance < 1000.0f) {
        CALL_ARGS(func_80321E48, 11, 0, 255, 1000);
        // Clearing +0xF4 here re-arms the stop call. The first frame at 1000 or beyond finds 0,
        // sets 1 and calls func_80321F48; later far frames find 1 and skip it. Below 400 the latch
        // keeps its value.
        set_field(rdram, 0xF4, 0);
    } else if (field(rdram, 0xF4) == 0) {
        set_field(rdram, 0xF4, 1);
        CALL_ARGS(func_80321F48, 50);
    }
    GVDA_CALL(func_802BDE10);
}

// Shrinks from 1.0 by the double step each frame; at 0 state 7.
GVDA_FUNC(func_802BE150) {
    // The first frame sets the scale to 1.0 and then falls through to the subtraction, so 1.0
    // itself is never passed on.
    if (object::state_timer::load(rdram, cur(rdram)) == 0) {
        CALL_ARGS(func_802CA1E0, 0x50744081);
        set_field_f(rdram, 0xF8, 1.0f);
    }
    // The test comes before the subtraction, so the change to state 7 happens on the frame after
    // the scale has reached 0 or less, not on the frame that brings it there.
    if (field_f(rdram, 0xF8) > 0.0f) {
        set_field_f(rdram, 0xF8, static_cast<float>(static_cast<double>(field_f(rdram, 0xF8)) - ldc1(rdram, shrink_step)));
    } else {
        set_field_f(rdram, 0xF8, 0.0f);
        GVDA_CALL(func_802A5524);
        set_state(rdram, 7);
    }
    set_f32(ctx, 12, field_f(rdram, 0xF8));
    GVDA_CALL(func_8029F430);
    GVDA_CALL(func_802BE0B8);
}

// Walks near home while the reference object is near; takes a nearby ready partner.
GVDA_FUNC(func_802BEDEC) {
    StackFrame frame(ctx, 0x28);
    const uint32_t dist = frame.slot(0x1C);
    const uint32_t t = CALL_ARGS(func_8029F9EC, 0x130020E8, dist);
    if (CALL_ARGS(func_8029FC9C, 0x130020E0, f32_to_bits(1000.0f)) != 0) {
        // The sub state leaves a gap between its limits: walking ends beyond 800 from home and is
        // allowed again under 700. At 750 the object keeps doing what it did before, which stops
        // it from switching back and forth at one boundary.
        if (object::sub_state::load(rdram, cur(rdram)) != 0) {
            object::forward_speed::store(rdram, cur(rdram), 0.0f);
            animation(rdram, ctx, 3);
            if (home_distance(rdram, ctx) < 700.0f) {
                object::sub_state::store(rdram, cur(rdram), 0);
            }
        } else {
            animation(rdram, ctx, 0);
            object::forward_speed::store(rdram, cur(rdram), 10.0f);
            if (home_distance(rdram, ctx) > 800.0f) {
                object::sub_state::store(rdram, cur(rdram), 1);
            }
            turn_to(rdram, ctx, lw(rdram, cur(rdram) + 0x160), 1024);
        }
    } else {
        object::forward_speed::store(rdram, cur(rdram), 0.0f);
        animation(rdram, ctx, 3);
    }
    // t is tested first, so the distance slot and the fields of t are read only when the search
    // returned an object. This check runs in both branches above, walking or standing.
    if (t != 0 && lwc1(rdram, dist) < 300.0f && lw(rdram, t + 0x124) != 0) {
        set_state(rdram, 1);
        sw(rdram, t + 0x88, 1);
        object::held::store(rdram, cur(rdram), t);
    }
}

// The old state is saved in +0x100 before state 3 overwrites it; in the reverse order the saved
// value would be 3.
GVDA_FUNC(func_802BF424) {
    if (CALL_V0(func_802A0154) != 0) {
        set_field(rdram, 0x100, object::state::load(rdram, cur(rdram)));
        set_state(rdram, 3);
    }
}

// Spawns its group (kind and count by the parameter) once the reference object is near.
GVDA_FUNC(func_802BFCD8) {
    struct Group {
        // threshold holds the address of an f32, not the distance itself. The row is picked by the
        // object's parameter: 1 gives five children of model 185, 2 gives twenty of model 103.
        uint32_t model, count, threshold, animations;
    };
    constexpr Group groups[] = {
        {185, 20, 0x80337CC8, 0x0301C2B0},
        {185, 5, 0x80337CCC, 0x0301C2B0},
        {103, 20, 0x80337CD0, 0x0600E264},
        {103, 5, 0x80337CD4, 0x0600E264},
    };
    // The cast to unsigned turns a negative parameter into a large number, so the single test
    // against 3 rejects both ends before the table is indexed.
    const uint32_t parameter = static_cast<uint32_t>(object::parameter::load(rdram, cur(rdram)));
    if (parameter > 3) {
        return;
    }
    const Group& g = groups[parameter];
    if (!(lwc1(rdram, g.threshold) > object::reference_distance::load(rdram, cur(rdram)) || mode(rdram) == 20)) {
        return;
    }
    for (uint32_t i = 0; i < g.count; ++i) {
        const uint32_t child = CALL_ARGS(func_8029EDCC, cur(rdram), g.model, 0x13002178);
        sw(rdram, child + 0x144, lw(rdram, cur(rdram) + 0x144));
        CALL_ARGS(func_8029F59C, child, g.animations, 0);
        CALL_ARGS(func_802A2FC0, child, f32_to_bits(700.0f));
    }
    // State 1 is set only after the whole group exists; the early returns leave the state as it
    // was, so the distance can be tested again.
    set_state(rdram, 1);
}

// Moves to state 2 once the reference object is more than 2000 above this one.
GVDA_FUNC(func_802BFEB8) {
    if (mode(rdram) == 20) {
        return;
    }
    if (object::pos_y::load(rdram, other(rdram)) - object::pos_y::load(rdram, cur(rdram)) > 2000.0f) {
        set_state(rdram, 2);
    }
}

GVDA_FUNC(func_802BFF20) { set_state(rdram, 0); }

// Follows the target height +0xF8 in a0 steps while within the band round its parent's height.
GVDA_FUNC(func_802BFF68) {
    int32_t k = gpr_s(ctx, reg::a0);
    const float py = object::pos_y::load(rdram, object::parent::load(rdram, cur(rdram)));
    if (mode(rdram) == 20) {
        set_f32(ctx, 12, object::pos_y::load(rdram, cur(rdram)) - field_f(rdram, 0xF8));
        GVDA_CALL(func_802A3634);
        if (get_f32(ctx, 0) > 500.0f) {
            // In mode 20 a result above 500 replaces the caller's step count with 10, and the band
            // test below does not apply.
            k = 10;
        }
    } else {
        const float y = object::pos_y::load(rdram, cur(rdram));
        const float margin = field_f(rdram, 0x10C);
        // With the parent at height 0 and a margin of 200, heights strictly between -300 and 1200
        // pass. Outside the band the height is left unchanged.
        if (!(py - 100.0f - margin < y && y < py + 1000.0f + margin)) {
            return;
        }
    }
    set_f32(ctx, 12, object::pos_y::load(rdram, cur(rdram)));
    set_f32(ctx, 14, field_f(rdram, 0xF8));
    set_gpr(ctx, reg::a2, f32_to_bits(static_cast<float>(k)));
    GVDA_CALL(func_8029E494);
    object::pos_y::store(rdram, cur(rdram), get_f32(ctx, 0));
}

// Swims toward the reference object at a random depth; close in, state 2.
GVDA_FUNC(func_802C00B4) {
    const float d = height_over_other(rdram);
    animation_rate(rdram, ctx, object::state_timer::load(rdram, cur(rdram)) < 10 ? 2.0f : 1.0f);
    if (object::state_timer::load(rdram, cur(rdram)) == 0) {
        object::forward_speed::store(rdram, cur(rdram), random_float(rdram, ctx) * 2.0f + 3.0f);
        // The offset at +0xFC is drawn only here and is used again by func_802C0348, which draws
        // no depth of its own.
        set_field_f(rdram, 0xFC, random_float(rdram, ctx) * (mode(rdram) == 20 ? 700.0f : 100.0f));
        set_field_f(rdram, 0x104, random_float(rdram, ctx) * 500.0f + 200.0f);
    }
    // The target height must be refreshed before height_step, because func_802BFF68 reads it from
    // +0xF8.
    set_field_f(rdram, 0xF8, object::pos_y::load(rdram, other(rdram)) + field_f(rdram, 0xFC));
    turn_to(rdram, ctx, lw(rdram, cur(rdram) + 0x160), 1024);
    height_step(rdram, ctx, d, callee_slots[fn::func_802BFF68], 2, 4);
    // A draw of 0.5 puts 450 in +0x104, so state 2 begins under a distance of 600.
    if (object::reference_distance::load(rdram, cur(rdram)) < field_f(rdram, 0x104) + 150.0f) {
        set_state(rdram, 2);
    }
}

// Flees from the reference object, speeding up; far enough, state 1.
GVDA_FUNC(func_802C0348) {
    const float d = height_over_other(rdram);
    set_field_f(rdram, 0xF8, object::pos_y::load(rdram, other(rdram)) + field_f(rdram, 0xFC));
    if (object::state_timer::load(rdram, cur(rdram)) == 0) {
        set_field_f(rdram, 0x110, random_float(rdram, ctx) * 300.0f);
        set_field(rdram, 0x100, trunc_w(random_float(rdram, ctx) * 1024.0f + 1024.0f));
        // A draw of 0.5 gives a top speed of 15.
        set_field_f(rdram, 0x108, random_float(rdram, ctx) * 4.0f + 8.0f + 5.0f);
        CALL_ARGS(func_802CA1E0, 0x30090081);
    }
    animation_rate(rdram, ctx, object::state_timer::load(rdram, cur(rdram)) < 20 ? 4.0f : 1.0f);
    // Speed grows by 0.5 a frame and is not clamped, so it can pass the limit by less than one
    // step: with a limit of 13.2, 13.0 becomes 13.5 and then stays.
    if (object::forward_speed::load(rdram, cur(rdram)) < field_f(rdram, 0x108)) {
        object::forward_speed::store(rdram, cur(rdram), object::forward_speed::load(rdram, cur(rdram)) + 0.5f);
    }
    set_field_f(rdram, 0xF8, object::pos_y::load(rdram, other(rdram)) + field_f(rdram, 0xFC));
    // Adding 0x8000, half of the 0x10000 units in a turn, points the object away from the angle at
    // +0x160; the turn step is the one drawn on the first frame.
    turn_to(rdram, ctx, lw(rdram, cur(rdram) + 0x160) + 0x8000, lw(rdram, cur(rdram) + 0x100));
    height_step(rdram, ctx, d, callee_slots[fn::func_802BFF68], 2, 4);
    if (object::reference_distance::load(rdram, cur(rdram)) > field_f(rdram, 0x110) + 500.0f) {
        set_state(rdram, 1);
    }
}

// Random animation phase, turn offset and size; state 1.
GVDA_FUNC(func_802C06A8) {
    animation_rate(rdram, ctx, 1.0f);
    object::animation_frame::store(rdram, cur(rdram), static_cast<int16_t>(trunc_w(random_float(rdram, ctx) * 28.0f)));
    // This is the margin by which func_802BFF68 widens its height band on both sides.
    set_field_f(rdram, 0x10C, random_float(rdram, ctx) * 300.0f);
    const float r = random_float(rdram, ctx);
    set_f32(ctx, 12, static_cast<float>(ldc1(rdram, scale_base) + ldc1(rdram, scale_slope) * static_cast<double>(r)));
    GVDA_CALL(func_8029F430);
    set_state(rdram, 1);
}

GVDA_FUNC(func_802C0BC4) { set_state(rdram, 0); }

// Circles near home; close and unlucky, or touched, state 2.
GVDA_FUNC(func_802C0D44) {
    const float d = height_over_other(rdram);
    if (object::state_timer::load(rdram, cur(rdram)) == 0) {
        object::forward_speed::store(rdram, cur(rdram), random_float(rdram, ctx) * 2.0f + 2.0f);
        // One draw decides for as long as the timer runs on: at 0.3 the object reacts when the
        // reference object comes within 200, at 0.7 it ignores nearness and only the 0x8000
        // interaction bit moves it to state 2.
        set_field_f(rdram, 0x108, random_float(rdram, ctx));
    }
    height_step(rdram, ctx, d, callee_slots[fn::func_802C0C0C], 1, 4);
    if (home_distance(rdram, ctx) > 800.0f) {
        // Beyond 800 from home the angle at +0x160 is replaced before turn_to reads it, so the
        // turn below follows the new angle in the same frame.
        set_field(rdram, 0x160, static_cast<int32_t>(CALL_V0(func_802A2748)));
    }
    turn_to(rdram, ctx, lw(rdram, cur(rdram) + 0x160), 256);
    if (object::reference_distance::load(rdram, cur(rdram)) < 200.0f && field_f(rdram, 0x108) < 0.5f) {
        set_state(rdram, 2);
    }
    if ((object::interaction::load(rdram, cur(rdram)) & 0x8000) != 0) {
        set_state(rdram, 2);
    }
}

// Spawns the entry of the table a0 whose key is a1's low byte; the key 'c' ends the table.
GVDA_FUNC(func_802C17BC) {
    uint32_t entry = gpr(ctx, reg::a0);
    const uint8_t key = static_cast<uint8_t>(gpr(ctx, reg::a1));
    BoundedWalk walk(256, "spawn table");
    // The end key is tested before the match, so a request for 0x63 itself spawns nothing, as does
    // a key that is not in the table. The walk is also bounded at 256.
    while (lbu(rdram, entry) != 0x63 && walk.next()) {
        if (lbu(rdram, entry) == key) {
            const uint8_t parameter = lbu(rdram, entry + 2);
            const uint8_t model = lbu(rdram, entry + 3);
            const uint32_t child = CALL_ARGS(func_8029EDCC, cur(rdram), model, lw(rdram, entry + 4));
            object::vel_y::store(rdram, child, 20.0f);
            object::forward_speed::store(rdram, child, 3.0f);
            sw(rdram, child + 0xC8, lw(rdram, other(rdram) + 0xC8));
            const uint32_t obj = cur(rdram);
            // The parameter goes into the top byte of the spawning object's own word, not the
            // child's: 3 becomes 0x03000000. It is ORed in, so bits already set remain.
            object::parameter_word::store(rdram, obj, object::parameter_word::load(rdram, obj) | (static_cast<uint32_t>(parameter) << 24));
            if (model == 122) {
                object::flags::store(rdram, obj, object::flags::load(rdram, obj) | 0x4000);
            }
            return;
        }
        // Entries are 8 bytes: key at 0, parameter at 2, model at 3 and the behaviour word at 4.
        entry += 8;
    }
}
