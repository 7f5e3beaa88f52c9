// Wandering object with a sub-state walk cycle, its chasing variant, and a waiting messenger.
#include "gvda/game.h"
#include "gvda/records.h"

#include "18_101.h"

using namespace gvda;
using namespace gvda::records;
using gvda::main7::cur;
using gvda::main7::other;
using gvda::main7::s16_word;

namespace {

// Handed to func_802FB518 as the description, which goes on to func_802A34A4 together with the
// current object.
constexpr uint32_t interaction = 0x80332840;
// One reaction code per byte; func_802FB518 reads the byte at table + kind - 1, so the first byte
// belongs to kind 1.
constexpr uint32_t soft_responses = 0x80332850;
constexpr uint32_t large_responses = 0x80332858;
constexpr uint32_t messages = 0x80332860; // {s16 message, pad, u32 segmented path} x n, 16 bytes
// These are addresses of floats, not the floats themselves, so each must be read with lwc1 before
// use.
constexpr uint32_t walk_speed = 0x803389FC;     // f32
constexpr uint32_t follow_distance = 0x80338A00; // f32
constexpr uint32_t flee_turn_distance = 0x80338A04; // f32
constexpr uint32_t slide_decel = 0x80338A08;    // f32
constexpr uint32_t large_scale = 0x80338A10;    // f32
constexpr uint32_t no_target = 0x80338A14;      // f32
constexpr uint32_t hunt_follow = 0x80338A18;    // f32
constexpr uint32_t leap_boost = 0x80338A1C;     // f32
constexpr uint32_t messenger_flag = 0x80361258;
constexpr uint32_t prey = 0x13001F3C;

// The helpers below look up the current object afresh on each call and take byte offsets into its
// record.
int32_t field(uint8_t* rdram, uint32_t off) { return lw_s(rdram, cur(rdram) + off); }
void set_field(uint8_t* rdram, uint32_t off, int32_t v) { sw(rdram, cur(rdram) + off, static_cast<uint32_t>(v)); }
float field_f(uint8_t* rdram, uint32_t off) { return lwc1(rdram, cur(rdram) + off); }
int16_t half_field(uint8_t* rdram, uint32_t off) { return lh(rdram, cur(rdram) + off); }
// Keeps the low 16 bits only; half_field reads them back as a signed value.
void set_half_field(uint8_t* rdram, uint32_t off, int32_t v) { sh(rdram, cur(rdram) + off, static_cast<uint16_t>(v)); }
int32_t state(uint8_t* rdram) { return object::state::load(rdram, cur(rdram)); }
void set_state(uint8_t* rdram, int32_t s) { object::state::store(rdram, cur(rdram), s); }

// The result is 1 when callers may treat the target speed as reached: fleeing then idles, hunting
// may then leap.
uint32_t speed_toward(uint8_t* rdram, velkor_context* ctx, float target, float step) {
    set_f32(ctx, 12, target);
    set_f32(ctx, 14, step);
    return CALL_V0(func_802FA5D0);
}

uint32_t animation_done(uint8_t* rdram, velkor_context* ctx, uint32_t n) { return CALL_ARGS(func_802FA360, n); }
void animation(uint8_t* rdram, velkor_context* ctx, uint32_t n) { CALL_ARGS(func_8029F4B4, n); }
// Drops the result of func_8029E5EC; where the end of the turn matters, func_802FB0CC is used
// instead.
void turn_to(uint8_t* rdram, velkor_context* ctx, uint32_t target, uint32_t step) { CALL_ARGS(func_8029E5EC, target, step); }
uint32_t angle_gap(uint8_t* rdram, velkor_context* ctx, uint32_t a, uint32_t b) { return CALL_ARGS(func_802A11A8, a, b); }
void step_sound(uint8_t* rdram, velkor_context* ctx, int32_t f1, int32_t f2) {
    CALL_ARGS(func_802FBD5C, static_cast<uint32_t>(f1), static_cast<uint32_t>(f2));
}

// The pause of a stopped object, then back to state 0 at the end of animation 6.
void pause_then_idle(uint8_t* rdram, velkor_context* ctx) {
    // Counts +0x1AC down once per call while the animation is held. Only at 0 does animation 6
    // run, and its end restores state 0.
    if (half_field(rdram, 0x1AC) != 0) {
        set_half_field(rdram, 0x1AC, half_field(rdram, 0x1AC) - 1);
        GVDA_CALL(func_8029FEA4);
    } else if (animation_done(rdram, ctx, 6) != 0) {
        set_state(rdram, 0);
    }
}

void slide(uint8_t* rdram, velkor_context* ctx, float decel) {
    set_f32(ctx, 12, decel);
    GVDA_CALL(func_802FC288);
}

} // namespace

// Step sound on frames a0 and a1, loud for a large object.
GVDA_FUNC(func_802FBD5C) {
    // Only the low byte counts, read as signed: 17 stays 17, but 200 would become -56.
    const int32_t f1 = static_cast<int8_t>(gpr(ctx, reg::a0));
    const int32_t f2 = static_cast<int8_t>(gpr(ctx, reg::a1));
    const uint32_t sound = object::scale_x::load(rdram, cur(rdram)) > 1.5f ? 0x50342081 : 0x50350081;
    CALL_ARGS(func_802FA428, static_cast<uint32_t>(f1), static_cast<uint32_t>(f2), sound);
}

// Flees (state 2, v0 = 1) when the threat is within 300 and faces it.
GVDA_FUNC(func_802FBDD4) {
    // Angles use 0x10000 for a full turn, so 0x2FFF is about 67 degrees between +0x10C and the
    // object's own heading. The angle is not computed at all from 300 upward.
    if (field_f(rdram, 0x108) < 300.0f &&
        static_cast<int32_t>(angle_gap(rdram, ctx, lw(rdram, cur(rdram) + 0x10C), lw(rdram, cur(rdram) + 0xC8))) <= 0x2FFF) {
        set_state(rdram, 2);
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    set_gpr(ctx, reg::v0, 0);
}

// Idle: at the end of animation 7 it walks off an eighth turn to one side.
GVDA_FUNC(func_802FBE50) {
    object::forward_speed::store(rdram, cur(rdram), 0.0f);
    if (animation_done(rdram, ctx, 7) == 0) {
        return;
    }
    set_state(rdram, 1);
    // 0x2000 is 45 degrees, so a result of 1 turns the target heading 45 degrees one way and -1
    // the other. Only the target +0xFC changes here; walking turns the real heading +0xC8 toward
    // it.
    const int32_t r = static_cast<int32_t>(CALL_V0(func_80383D1C));
    set_field(rdram, 0xFC, field(rdram, 0xC8) + r * 0x2000);
}

GVDA_FUNC(func_802FBECC) {
    // +0xF4 scales both the target speed and the step, so the speed-up keeps its proportions: a
    // factor of 2 gives a target of 6 and a doubled step.
    const float factor = field_f(rdram, 0xF4);
    speed_toward(rdram, ctx, 3.0f * factor, lwc1(rdram, walk_speed) * factor);
    if (animation_done(rdram, ctx, 11) != 0) {
        set_field(rdram, 0x150, field(rdram, 0x150) + 1);
        // This count sets how long the next step of the cycle walks on.
        set_half_field(rdram, 0x1AC, static_cast<int32_t>(CALL_ARGS(func_802FA964, 30, 100)));
    }
}

GVDA_FUNC(func_802FBF58) {
    animation(rdram, ctx, 9);
    step_sound(rdram, ctx, 2, 17);
    // The count alone does not end this step: once it is 0, func_8029FF04 must also report
    // nonzero. Speed is left alone, so the object keeps what the first step gave it.
    if (half_field(rdram, 0x1AC) != 0) {
        set_half_field(rdram, 0x1AC, half_field(rdram, 0x1AC) - 1);
    } else if (CALL_V0(func_8029FF04) != 0) {
        set_field(rdram, 0x150, field(rdram, 0x150) + 1);
    }
}

GVDA_FUNC(func_802FBFDC) {
    // The step is a third of the walking target 3 * +0xF4. The end of animation 10, not zero
    // speed, ends the walk; idling then forces the speed to 0.
    speed_toward(rdram, ctx, 0.0f, field_f(rdram, 0xF4));
    if (animation_done(rdram, ctx, 10) != 0) {
        set_state(rdram, 0);
    }
}

// Walking: keeps clear of obstacles, follows the threat's direction when far, and runs its cycle.
GVDA_FUNC(func_802FC03C) {
    // +0x104 marks a turn away from an obstacle. func_802FB0CC returns 1 until the heading reaches
    // +0xFC, so the mark clears itself, and meanwhile nothing here replaces that target. At 512
    // per frame a half turn takes 64 frames.
    if (field(rdram, 0x104) != 0) {
        set_field(rdram, 0x104, static_cast<int32_t>(CALL_ARGS(func_802FB0CC, lw(rdram, cur(rdram) + 0xFC), 512)));
    } else {
        if (lwc1(rdram, follow_distance) <= object::reference_distance::load(rdram, cur(rdram))) {
            set_field(rdram, 0xFC, field(rdram, 0x160));
        }
        // Must follow the assignment above: func_802FB01C writes +0xFC only when it returns 1, so
        // an obstacle overrides the reference direction and otherwise the target stands.
        set_field(rdram, 0x104, static_cast<int32_t>(CALL_ARGS(func_802FB01C, cur(rdram) + 0xFC)));
        turn_to(rdram, ctx, lw(rdram, cur(rdram) + 0xFC), 512);
    }
    switch (field(rdram, 0x150)) {
    case 0:
        GVDA_CALL(func_802FBECC);
        break;
    case 1:
        GVDA_CALL(func_802FBF58);
        break;
    case 2:
        GVDA_CALL(func_802FBFDC);
        break;
    default:
        break;
    }
    // Runs last so that fleeing wins even in the frame where the cycle has just set state 0.
    GVDA_CALL(func_802FBDD4);
}

// Fleeing: runs away; after 30 frames, once far, slows to a stop and idles.
GVDA_FUNC(func_802FC16C) {
    animation(rdram, ctx, 1);
    step_sound(rdram, ctx, 0, 11);
    if (lwc1(rdram, flee_turn_distance) <= object::reference_distance::load(rdram, cur(rdram))) {
        // The turn below adds another 0x8000, so the two half turns cancel and the object runs
        // along the former +0x160 instead of away from it. The zeroed distance also keeps the
        // stopping branch from being taken in this frame.
        set_field(rdram, 0x160, field(rdram, 0x160) + 0x8000);
        object::reference_distance::store(rdram, cur(rdram), 0.0f);
    }
    if (object::state_timer::load(rdram, cur(rdram)) > 30 && object::reference_distance::load(rdram, cur(rdram)) > 800.0f) {
        if (speed_toward(rdram, ctx, 0.0f, 1.0f) == 1) {
            set_state(rdram, 0);
        }
    } else {
        turn_to(rdram, ctx, lw(rdram, cur(rdram) + 0x160) + 0x8000, 1024);
        speed_toward(rdram, ctx, 17.0f, 1.0f);
    }
}

// Slides on the ground, slowing by f12, with dust every fourth frame while fast.
GVDA_FUNC(func_802FC288) {
    // Read before anything else, since speed_toward overwrites f12.
    const float decel = get_f32(ctx, 12);
    // With neither bit set the object keeps its speed, so a thrown or leaping object slows only
    // after touching down.
    if ((object::move_status::load(rdram, cur(rdram)) & 0x3) == 0) {
        return;
    }
    speed_toward(rdram, ctx, 0.0f, decel);
    if (object::forward_speed::load(rdram, cur(rdram)) > 5.0f && object::state_timer::load(rdram, cur(rdram)) % 4 == 0) {
        CALL_ARGS(func_8029EEB8, cur(rdram), 150, 0x13002528, f32_to_bits(1.0f));
    }
}

// Pushed: slides (turning off walls), then pauses, then idles.
GVDA_FUNC(func_802FC338) {
    // The pause needs a speed of exactly 0, which slide approaches only on the ground, so it
    // cannot begin during the flight.
    if (object::forward_speed::load(rdram, cur(rdram)) != 0.0f) {
        if ((object::move_status::load(rdram, cur(rdram)) & 0x200) != 0) {
            set_field(rdram, 0xC8, static_cast<int32_t>(CALL_V0(func_802A3268)));
        }
        CALL_ARGS(func_802FA32C, 5);
        slide(rdram, ctx, lwc1(rdram, slide_decel));
        return;
    }
    pause_then_idle(rdram, ctx);
}

// Kind A, each frame.
GVDA_FUNC(func_802FC510) {
    GVDA_CALL(func_802A2320);
    CALL_ARGS(func_802FAD34, cur(rdram) + 0x110, 20, 50, 4);
    switch (state(rdram)) {
    case 0:
        GVDA_CALL(func_802FBE50);
        // Checked after idling, so fleeing replaces a walk begun in the same frame.
        GVDA_CALL(func_802FBDD4);
        break;
    case 1:
        GVDA_CALL(func_802FC03C);
        break;
    case 2:
        GVDA_CALL(func_802FC16C);
        break;
    case 3:
        GVDA_CALL(func_802FC338);
        break;
    default:
        break;
    }
    if (lwc1(rdram, large_scale) < object::scale_x::load(rdram, cur(rdram))) {
        // Passing the object's own state means a hit with bit 0x2000 leaves the state as it is.
        CALL_ARGS(func_802FB518, interaction, static_cast<uint32_t>(state(rdram)), large_responses);
    } else {
        // Passing 4 makes a hit with bit 0x2000 put the object in state 4. The switch above has no
        // case for it, so it is dealt with right below, in the same frame.
        CALL_ARGS(func_802FB518, interaction, 4, soft_responses);
        if (state(rdram) == 4) {
            GVDA_CALL(func_802FB128);
        }
    }
    // Movement comes last, so it works with the heading and speed chosen in this frame.
    CALL_ARGS(func_802A2348, static_cast<uint32_t>(-78));
}

// Kind B hunting: runs at the nearest prey or wanders, and leaps when close and facing it.
GVDA_FUNC(func_802FC670) {
    StackFrame frame(ctx, 0x30);
    const uint32_t distance = frame.slot(0x24);
    // Filled in advance because the search below is skipped during an obstacle turn, yet the leap
    // test still reads this slot.
    sw(rdram, distance, lw(rdram, no_target));
    animation(rdram, ctx, 3);
    step_sound(rdram, ctx, 0, 6);
    if (field(rdram, 0x104) != 0) {
        // The same self-clearing turn as in func_802FC03C, but at 1536 per frame, so a half turn
        // takes 22 frames.
        set_field(rdram, 0x104, static_cast<int32_t>(CALL_ARGS(func_802FB0CC, lw(rdram, cur(rdram) + 0xFC), 1536)));
    } else {
        if (lwc1(rdram, hunt_follow) <= object::reference_distance::load(rdram, cur(rdram))) {
            set_field(rdram, 0xFC, field(rdram, 0x160));
        }
        const uint32_t t = CALL_ARGS(func_8029F9EC, prey, distance);
        if (t != 0) {
            // Prey takes precedence over the reference direction set above; walls and wandering
            // are considered only when none is found.
            set_field(rdram, 0xFC, static_cast<int32_t>(CALL_ARGS(func_8029E694, cur(rdram), t)));
        } else {
            const uint32_t w = CALL_ARGS(func_802FB01C, cur(rdram) + 0xFC);
            if (w != 0) {
                set_field(rdram, 0x104, static_cast<int32_t>(w));
            } else {
                set_field(rdram, 0x104, 0);
                // Wandering keeps its target heading until +0x100 has run down to 0.
                if (field(rdram, 0x100) != 0) {
                    set_field(rdram, 0x100, field(rdram, 0x100) - 1);
                } else {
                    set_field(rdram, 0xFC, static_cast<int32_t>(CALL_ARGS(func_802FAA64, 8192)));
                }
            }
        }
        const uint32_t away = lw(rdram, cur(rdram) + 0x160) + 0x8000;
        // Within 800 of the reference object it goes for the prey only if that lies less than 45
        // degrees off the way out. With the way out at 0x4000, prey at 0x5000 is hunted, while
        // prey at 0x7000 is ignored and the object turns away.
        if (object::reference_distance::load(rdram, cur(rdram)) > 800.0f ||
            (t != 0 && static_cast<int32_t>(angle_gap(rdram, ctx, lw(rdram, cur(rdram) + 0xFC), away)) < 8192)) {
            turn_to(rdram, ctx, lw(rdram, cur(rdram) + 0xFC), 1536);
        } else {
            turn_to(rdram, ctx, away, 1536);
        }
    }
    // speed_toward must stay the first operand: it accelerates the object each frame, and behind
    // the other tests it would be skipped whenever no prey is near. 3072 is about 17 degrees.
    if (speed_toward(rdram, ctx, 20.0f, 1.0f) == 1 && lwc1(rdram, distance) < 600.0f &&
        static_cast<int32_t>(angle_gap(rdram, ctx, lw(rdram, cur(rdram) + 0xFC), lw(rdram, cur(rdram) + 0xC8))) < 3072) {
        const uint32_t obj = cur(rdram);
        sw(rdram, obj + 0xC8, lw(rdram, obj + 0xFC));
        object::state::store(rdram, obj, 1);
        object::forward_speed::store(rdram, obj, object::forward_speed::load(rdram, obj) * lwc1(rdram, leap_boost));
        // The rise grows with the distance: prey at 400 gives 20, and the limit of 600 keeps it
        // below 30.
        object::vel_y::store(rdram, obj, lwc1(rdram, distance) / 20.0f);
        // Not used in the air; pause_then_idle counts these 20 frames down after the slide has
        // stopped.
        sh(rdram, obj + 0x1AC, 20);
    }
}

// Kind B leaping: catches a prey that is away from the reference object, else lands and pauses.
GVDA_FUNC(func_802FC914) {
    StackFrame frame(ctx, 0x20);
    const uint32_t distance = frame.slot(0x1C);
    const bool late = object::state_timer::load(rdram, cur(rdram)) > 10;
    if (late) {
        GVDA_CALL(func_802A05D4);
    }
    uint32_t t = 0;
    bool caught = false;
    // No catch is possible in the first frames of the leap; the search starts once the timer
    // passes 10.
    if (late) {
        t = CALL_ARGS(func_8029F9EC, prey, distance);
        if (t != 0) {
            CALL_ARGS(func_8029E2F8, t, other(rdram));
            // f0 holds the result of func_8029E2F8 and must be read before another call. The prey
            // has to be over 200 from the reference object and under 50 from this one.
            caught = get_f32(ctx, 0) > 200.0f && lwc1(rdram, distance) < 50.0f;
        }
    }
    if (caught) {
        set_field(rdram, 0xF8, 1);
        set_state(rdram, 3);
        object::forward_speed::store(rdram, cur(rdram), object::forward_speed::load(rdram, cur(rdram)) * 0.5f);
        CALL_ARGS(func_802A04C0, 104);
        // The prey gets the call with which func_802FB128 removes a defeated object.
        CALL_ARGS(func_802A0568, t);
        return;
    }
    if (object::forward_speed::load(rdram, cur(rdram)) != 0.0f) {
        uint32_t n = 5;
        // State 2 shares this slide and pause with the leap, but plays animation 2 instead of 5
        // and sets +0xF0.
        if (state(rdram) == 2) {
            set_field(rdram, 0xF0, 1);
            n = 2;
        }
        CALL_ARGS(func_802FA32C, n);
        slide(rdram, ctx, 0.5f);
        return;
    }
    pause_then_idle(rdram, ctx);
}

GVDA_FUNC(func_802FCAF4) { CALL_ARGS(func_802FA32C, 0); }

// Kind B, each frame.
GVDA_FUNC(func_802FCB1C) {
    GVDA_CALL(func_802A2320);
    CALL_ARGS(func_802FAD34, cur(rdram) + 0x110, 10, 15, 3);
    switch (state(rdram)) {
    case 0:
        GVDA_CALL(func_802FC670);
        break;
    case 1:
    case 2:
        GVDA_CALL(func_802FC914);
        break;
    case 3:
        GVDA_CALL(func_802FCAF4);
        break;
    default:
        break;
    }
    // Uses the soft table whatever the scale, and its own state, so bit 0x2000 causes no change of
    // state.
    CALL_ARGS(func_802FB518, interaction, static_cast<uint32_t>(state(rdram)), soft_responses);
    CALL_ARGS(func_802A2348, static_cast<uint32_t>(-78));
}

// Messenger waiting: idles; after its wait, the reference object within 400 starts the message.
GVDA_FUNC(func_802FCCC8) {
    GVDA_CALL(func_802FBE50);
    // Returning here keeps the distance test from running until the wait is over.
    if (half_field(rdram, 0x1B0) != 0) {
        set_half_field(rdram, 0x1B0, half_field(rdram, 0x1B0) - 1);
        return;
    }
    set_f32(ctx, 12, 400.0f);
    set_f32(ctx, 14, 400.0f);
    if (CALL_V0(func_802A48BC) != 0) {
        // Overrides state 1, which func_802FBE50 may have set a moment ago.
        set_state(rdram, 2);
        object::forward_speed::store(rdram, cur(rdram), 0.0f);
        animation(rdram, ctx, 7);
    }
}

// Messenger: shows message +0x1AE; accepted, it takes its path; declined, it waits 60 frames.
GVDA_FUNC(func_802FCD64) {
    const uint32_t i = static_cast<uint32_t>(static_cast<int32_t>(half_field(rdram, 0x1AE)));
    // Results other than 1 and 2 change nothing, so the next call asks about the same message
    // again. Entries are 16 bytes: index 2 has its message at +32 and its path at +36.
    const uint32_t r = CALL_ARGS(func_802F97BC, s16_word(lh(rdram, messages + 16 * i)));
    if (r == 1) {
        sw(rdram, messenger_flag, 0);
        set_state(rdram, 3);
        object::forward_speed::store(rdram, cur(rdram), 0.0f);
        const uint32_t linked = CALL_ARGS(func_8029F95C, 0x130045D0);
        object::parent::store(rdram, cur(rdram), linked);
        const uint32_t path = CALL_ARGS(func_80277F50, lw(rdram, messages + 16 * i + 4));
        const uint32_t obj = cur(rdram);
        // Kinds A and B keep a target heading in +0xFC and an obstacle mark in +0x104; here the
        // same fields serve the path, with both pointers at its start.
        sw(rdram, obj + 0x100, path);
        sw(rdram, obj + 0xFC, path);
        sw(rdram, obj + 0x104, 0);
        object::flags::store(rdram, obj, object::flags::load(rdram, obj) | 0x80);
    } else if (r == 2) {
        set_state(rdram, 0);
        // func_802FCCC8 counts this down before testing the distance, so the message does not
        // reopen at once while the reference object is still near.
        set_half_field(rdram, 0x1B0, 60);
    }
}
