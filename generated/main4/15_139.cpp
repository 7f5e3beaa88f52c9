// Lifting objects, timed spawners and scaled puffs.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

// The object words from +0xF0 up are scratch space that each behaviour uses its own way: +0xF8 is
// a float height for the lifting object but an integer angle for the spiral, so a name holds only
// inside the behaviour it was written for.
constexpr uint32_t lift_top = 0xF8;      // f32
constexpr uint32_t lift_reach = 0xFC;    // f32
constexpr uint32_t lift_kind = 0x100;    // s32
constexpr uint32_t random_count = 0xF0;  // s32
// Holds three things by user: the random wait in func_802AF5F8, the number of children spawned so
// far in func_802B0244, and a child's address in func_802B17F4, where 0 means none yet.
constexpr uint32_t child_word = 0xF4;    // s32: a counter or the address of a child
constexpr uint32_t spiral_turn = 0xF8;   // s32
constexpr uint32_t spiral_step = 0xFC;   // s32
constexpr uint32_t spiral_radius = 0x100; // f32
constexpr uint32_t lifetime = 0x110;     // s32 (f32 in children of the spiral)
constexpr uint32_t puff_records = 0x8033035C;
constexpr uint32_t lifetime_divisor = 0x80337A20; // f64 of the game image
constexpr uint32_t lift_sound = 0x40020001;

} // namespace

// An object that rises while the primary object stands on it, up to its top height.
GVDA_FUNC(func_802ADA4C) {
    set_gpr(ctx, reg::a0, lift_sound);
    GVDA_CALL(func_802CA190);
    // The test of func_802A3CFC runs only while the timer is 0, because the second operand is
    // skipped otherwise.
    if (timer(rdram) == 0 && CALL_V0(func_802A3CFC) == 1) {
        GVDA_CALL(func_802AD8BC);
    }
    set_gpr(ctx, reg::a0, active(rdram) + 0xB0);
    // The floats follow an integer argument, so they travel in the integer registers as raw bits
    // rather than in the float registers.
    set_gpr(ctx, reg::a1, f32_to_bits(10.0f));
    set_gpr(ctx, reg::a2, f32_to_bits(2.0f));
    GVDA_CALL(func_8029E3E8);
    const uint32_t o = active(rdram);
    object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) + object::vel_y::load(rdram, o));
    // The test is strict, so an object exactly at its top stays in this action until a step
    // carries it past. With the top at 500, a height of 495 and a speed of 10, it reaches 505, is
    // put back to 500 and changes action.
    if (object::pos_y::load(rdram, o) > lwc1(rdram, o + lift_top)) {
        object::pos_y::store(rdram, o, lwc1(rdram, o + lift_top));
        const int32_t kind = lw_s(rdram, o + lift_kind);
        if (kind == 1 || kind == 2) {
            set_action(rdram, 3);
        } else {
            // Other kinds choose by the primary object's height: action 2 while it is below the
            // reach height, action 3 once it is level with it or higher.
            const uint32_t p = lw(rdram, global::reference_object);
            set_action(rdram, lwc1(rdram, o + lift_reach) > object::pos_y::load(rdram, p) ? 2 : 3);
        }
    }
}

// Held still; back to action 0 once nothing stands on or holds it.
GVDA_FUNC(func_802ADD70) {
    object::vel_y::store(rdram, active(rdram), 0.0f);
    if (timer(rdram) == 0) {
        set_gpr(ctx, reg::a0, 1);
        GVDA_CALL(func_802A50FC);
        set_gpr(ctx, reg::a0, 0x306B8081);
        GVDA_CALL(func_802CA1E0);
    }
    // Both calls must return 0 to leave; the second is made only when the first has already
    // returned 0.
    if (CALL_V0(func_802A0114) == 0 && CALL_V0(func_802A3CFC) == 0) {
        set_action(rdram, 0);
    }
}

// Clears the parent's child bit 0x10000 and spawns the puffs.
GVDA_FUNC(func_802AE48C) {
    set_gpr(ctx, reg::a0, 0x10000);
    GVDA_CALL(func_802AE45C);
    set_gpr(ctx, reg::a0, puff_records);
    GVDA_CALL(func_802A32AC);
}

// The active object takes its parent's place and angles.
GVDA_FUNC(func_802AECA8) {
    const uint32_t o = active(rdram);
    set_gpr(ctx, reg::a0, o);
    set_gpr(ctx, reg::a1, object::parent::load(rdram, o));
    GVDA_CALL(func_8029F0E0);
}

// A puff whose scale grows with the timer and whose lifetime comes from its parent.
GVDA_FUNC(func_802AEF1C) {
    if (timer(rdram) == 0) {
        const float r = random_unit(rdram, ctx);
        // Drawn once and truncated toward zero, so 0.73 is stored as 7.
        sw(rdram, active(rdram) + random_count, static_cast<uint32_t>(trunc_w(10.0f * r)));
        set_gpr(ctx, reg::a0, active(rdram));
        set_gpr(ctx, reg::a1, f32_to_bits(10.0f));
        GVDA_CALL(func_802A2FC0);
    }
    uint32_t o = active(rdram);
    const int32_t variant = object::parameter::load(rdram, o);
    const float t = static_cast<float>(object::state_timer::load(rdram, o));
    const float speed = object::forward_speed::load(rdram, o);
    double s;
    // Scale is linear in the timer, with the forward speed setting the slope. Variant 2 at speed
    // 16 and timer 20 gives 10 * 20 / 100 + 2 = 4.0; another variant at speed 30 gives 10 * 20 /
    // 100 + 1 = 3.0. A speed below the subtracted constant makes the puff shrink instead.
    if (variant == 2) {
        s = static_cast<double>((speed - 6.0f) * t) / 100.0 + 2.0;
    } else {
        s = static_cast<double>((speed - 20.0f) * t) / 100.0 + 1.0;
    }
    const float scale = static_cast<float>(s);
    int32_t life;
    if (variant == 3) {
        object::hit_height::store(rdram, o, 200.0f);
        object::hit_down_offset::store(rdram, o, 150.0f);
        object::vel_y::store(rdram, o, -28.0f);
        GVDA_CALL(func_802A0604);
        o = active(rdram);
        // Keeps the centre at least 25 units times the scale above the floor. At scale 2 over a
        // floor at 100, a height of 140 is raised to 150 and the fall stops. The fall speed is set
        // again on each call, so this check has to follow it.
        if (object::floor_height::load(rdram, o) > object::pos_y::load(rdram, o) - 25.0f * scale) {
            object::vel_y::store(rdram, o, 0.0f);
            object::pos_y::store(rdram, o, object::floor_height::load(rdram, o) + 25.0f * scale);
        }
        life = trunc_w(static_cast<double>(lw_s(rdram, object::parent::load(rdram, o) + lifetime)) / ldc1(rdram, lifetime_divisor));
    } else {
        // The parent's word is read on every call, not kept from the first frame, so the parent
        // pointer must stay valid for the puff's whole life and a change there affects puffs
        // already running.
        life = lw_s(rdram, object::parent::load(rdram, o) + lifetime);
    }
    set_f32(ctx, 12, scale);
    GVDA_CALL(func_8029F430);
    // Variant 4 uses its forward speed as a vertical step and skips the movement call the others
    // make.
    if (variant == 4) {
        o = active(rdram);
        object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) + object::forward_speed::load(rdram, o));
    } else {
        GVDA_CALL(func_802A2644);
    }
    // Strict comparison: a lifetime of 10 still runs at timer 10 and ends at timer 11.
    if (life < timer(rdram)) {
        deactivate_active(rdram, ctx);
    }
    object::interaction::store(rdram, active(rdram), 0);
}

// Spawns shrinking children while the primary object is near, then waits a random time.
GVDA_FUNC(func_802AF5F8) {
    switch (action(rdram)) {
    case 0:
        if (object::reference_distance::load(rdram, active(rdram)) < 2000.0f) {
            set_action(rdram, 1);
        }
        break;
    case 1: {
        set_gpr(ctx, reg::a0, active(rdram));
        set_gpr(ctx, reg::a1, 144);
        set_gpr(ctx, reg::a2, 0x13001184);
        GVDA_CALL(func_8029EDCC);
        const uint32_t child = gpr(ctx, reg::v0);
        // Each later child starts smaller, by half a unit per frame: 5.0 at timer 0, 3.0 at timer
        // 4, 0 at timer 10. The same bits go to all three scale arguments.
        const uint32_t s = f32_to_bits(static_cast<float>(static_cast<double>(10 - timer(rdram)) * 0.5));
        set_gpr(ctx, reg::a0, child);
        set_gpr(ctx, reg::a1, s);
        set_gpr(ctx, reg::a2, s);
        set_gpr(ctx, reg::a3, s);
        GVDA_CALL(func_8029F3D0);
        if (timer(rdram) == 0) {
            set_gpr(ctx, reg::a0, child);
            GVDA_CALL(func_802A05F0);
        }
        if (timer(rdram) > 10) {
            set_action(rdram, 2);
        }
        break;
    }
    case 2:
        if (timer(rdram) == 0) {
            const float r = random_unit(rdram, ctx);
            // The random part is fixed at timer 0 and added to a base of 100 below; a draw of 0.4
            // stores 40, so the wait ends once the timer passes 140. Action 0 then tests the
            // distance again before another burst.
            sw(rdram, active(rdram) + child_word, static_cast<uint32_t>(trunc_w(100.0f * r)));
        }
        if (lw_s(rdram, active(rdram) + child_word) + 100 < timer(rdram)) {
            set_action(rdram, 0);
        }
        break;
    default:
        break;
    }
}

// Spawns one child (model a0, script a1) of a rising spiral.
GVDA_FUNC(func_802B0244) {
    // Both arguments are saved first because the spawn call reuses their registers. The model is
    // taken as a signed 16-bit value.
    const uint32_t model = static_cast<uint32_t>(static_cast<int16_t>(gpr(ctx, reg::a0)));
    const uint32_t script = gpr(ctx, reg::a1);
    set_gpr(ctx, reg::a0, active(rdram));
    set_gpr(ctx, reg::a1, model);
    set_gpr(ctx, reg::a2, script);
    GVDA_CALL(func_8029EDCC);
    const uint32_t child = gpr(ctx, reg::v0);
    const uint32_t o = active(rdram);
    const int32_t count = lw_s(rdram, o + child_word);
    // The angle is count * step + start, cut to 16 bits so that it wraps after a full turn of
    // 65536. With a start of 0x1000 and a step of 0x2000, count 9 gives 0x13000, which becomes
    // 0x3000.
    const int16_t a = static_cast<int16_t>(mult32(count, lw_s(rdram, o + spiral_step)).lo + lw(rdram, o + spiral_turn));
    object::heading::store(rdram, child, a);
    const float radius = lwc1(rdram, o + spiral_radius);
    // Offsets are added to the position the child already has after spawning: sine moves x and
    // cosine moves z, so angle 0 lies along +z. Each child sits 100 units above the one before,
    // the first at no extra height.
    object::pos_x::store(rdram, child, object::pos_x::load(rdram, child) + sine(rdram, static_cast<uint16_t>(a)) * radius);
    object::pos_y::store(rdram, child, object::pos_y::load(rdram, child) + static_cast<float>(count * 100));
    object::pos_z::store(rdram, child, object::pos_z::load(rdram, child) + cosine(rdram, static_cast<uint16_t>(a)) * lwc1(rdram, o + spiral_radius));
    // Parameters are handed on to the child as floats, and +0x110 is a float here although
    // func_802AEF1C reads that word of its parent as an integer.
    swc1(rdram, child + 0x110, lwc1(rdram, o + 0x104));
    swc1(rdram, child + 0x10C, lwc1(rdram, o + 0x108));
    // Advanced only after the angle and height have used it. Nothing here sets it back, so whoever
    // starts a new spiral must clear it first.
    sw(rdram, o + child_word, static_cast<uint32_t>(count + 1));
}

// Set-up of the watched spawner by its variant.
GVDA_FUNC(func_802B1714) {
    const uint32_t o = active(rdram);
    // Clearing this word makes func_802B17F4 spawn a child later in the same call.
    sw(rdram, o + child_word, 0);
    sw(rdram, o + random_count, 1);
    switch (object::parameter::load(rdram, o)) {
    case 0:
        object::interaction_value_2::store(rdram, o, 0);
        break;
    case 1:
        object::interaction_value_2::store(rdram, o, 3);
        break;
    case 2:
        object::interaction_value_2::store(rdram, o, 5);
        break;
    case 3:
        set_f32(ctx, 12, 1.5f);
        GVDA_CALL(func_8029F430);
        break;
    default:
        break;
    }
}

// A spawner that watches its child, and reacts to a contact by spawning debris.
GVDA_FUNC(func_802B17F4) {
    set_gpr(ctx, reg::a0, active(rdram));
    set_gpr(ctx, reg::a1, global::interaction_record);
    GVDA_CALL(func_802A34A4);
    set_gpr(ctx, reg::a0, 130);
    GVDA_CALL(func_802A04C0);
    // Read once, so an action set inside a branch does not run another branch until the next call.
    const int32_t current = action(rdram);
    if (current == 0) {
        GVDA_CALL(func_8029F66C);
        GVDA_CALL(func_802A05B4);
        if (timer(rdram) == 0) {
            GVDA_CALL(func_802B1714);
        }
        // A child is requested only while none is recorded; if the call returns 0, the request is
        // repeated on the next frame.
        if (lw(rdram, active(rdram) + child_word) == 0) {
            set_gpr(ctx, reg::a0, 0x130014AC);
            GVDA_CALL(func_8029F95C);
            sw(rdram, active(rdram) + child_word, gpr(ctx, reg::v0));
        }
        const uint32_t child = lw(rdram, active(rdram) + child_word);
        // The null test must come first, since the state is read through the child's address. The
        // child reaching state 2 moves the spawner on to action 1.
        if (child != 0 && object::state::load(rdram, child) == 2) {
            set_action(rdram, action(rdram) + 1);
            GVDA_CALL(func_8029F620);
            GVDA_CALL(func_8029F694);
        }
    } else if (current == 1) {
        GVDA_CALL(func_802A05D4);
        set_gpr(ctx, reg::a0, 360);
        set_gpr(ctx, reg::a1, 20);
        GVDA_CALL(func_802A36A4);
        if (gpr(ctx, reg::v0) != 0) {
            set_action(rdram, 0);
        }
        if (CALL_V0(func_802A51AC) != 0) {
            GVDA_CALL(func_802A37AC);
            set_gpr(ctx, reg::a0, 30);
            set_gpr(ctx, reg::a1, 138);
            set_gpr(ctx, reg::a2, f32_to_bits(3.0f));
            set_gpr(ctx, reg::a3, 4);
            GVDA_CALL(func_802AE0CC);
            set_action(rdram, action(rdram) + 1);
            set_gpr(ctx, reg::a0, 0x3041C081);
            GVDA_CALL(func_802CA1E0);
        }
        GVDA_CALL(func_803839CC);
    } else {
        // Reached for every action other than 0 and 1. The contact is cleared on each call, and
        // the spawner stays here until its recorded child is back in state 0.
        GVDA_CALL(func_802A05B4);
        GVDA_CALL(func_8029F66C);
        object::interaction::store(rdram, active(rdram), 0);
        const uint32_t child = lw(rdram, active(rdram) + child_word);
        if (child != 0 && object::state::load(rdram, child) == 0) {
            set_action(rdram, 0);
        }
    }
}

// The watched spawner for variant 0, another behaviour for the others.
GVDA_FUNC(func_802B1AE0) {
    // Only variant 0 passes, so along this path the set-up in func_802B1714 takes its first case.
    if (object::parameter::load(rdram, active(rdram)) == 0) {
        GVDA_CALL(func_802B17F4);
    } else {
        GVDA_CALL(func_802B19D8);
    }
}
