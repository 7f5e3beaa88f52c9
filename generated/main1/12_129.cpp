// Object behaviour steps, second group.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Per-kind words of the object record.
constexpr uint32_t zone_below = 0xF8, zone_ahead = 0xFC, zone_behind = 0x100;

// Game data and scripts.
constexpr uint32_t hit_table_rising = 0x803301E4;
constexpr uint32_t hit_table_timed = 0x803301F4;
// func_802AC678 reads seven rows, 28 bytes in all; the last starts at 0x8033025C.
constexpr uint32_t fan_table = 0x80330244; // rows of 4 bytes: s16 heading offset, u16 angle
constexpr uint32_t trail_script = 0x13002AF0;
constexpr uint32_t child_script = 0x1300080C, child_model = 122;
constexpr uint32_t burst_script = 0x13000A14, burst_model = 149;
constexpr uint32_t fan_script = 0x13000A34, fan_model = 139;
constexpr uint32_t ended_script = 0x1300091C;
constexpr uint32_t recorded_script = 0x13000B0C;
constexpr uint32_t waiting_script = 0x13000C64;
// Given to func_802A4750 on the first frame and to func_802A4774 when state 2 ends. Both calls
// need the same value, or the second would not match the first.
constexpr uint32_t update_bits = 10; // the bits 0x2 and 0x8 of the object-update flag word

uint32_t current(uint8_t* rdram) { return lw(rdram, global::current_object); }
uint32_t reference(uint8_t* rdram) { return lw(rdram, global::reference_object); }

// The current object is the first argument, and the new record's address comes back in v0. Callers
// that set up the child write its fields through that address; the trail spawns ignore it.
uint32_t spawn(uint8_t* rdram, velkor_context* ctx, uint32_t model, uint32_t script) {
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, model);
    set_gpr(ctx, reg::a2, script);
    GVDA_CALL(func_8029EDCC);
    return gpr(ctx, reg::v0);
}

// Reads, changes and writes back the halfword so that its other bits survive: clearing 0x20 in
// 0x0121 leaves 0x0101.
void set_active_bit(uint8_t* rdram, uint32_t o, bool on) {
    const uint16_t v = object::active_u16::load(rdram, o);
    object::active_u16::store(rdram, o, static_cast<uint16_t>(on ? (v | 0x20) : (v & ~0x20)));
}

} // namespace

// Surface data of the rising object; an event releases it.
GVDA_FUNC(func_802AAFFC) {
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, hit_table_rising);
    GVDA_CALL(func_802A34A4);
    // The interaction word is cleared here only after the event; func_802AB1C8 clears it anyway at
    // the end of its own step.
    if ((object::interaction::load(rdram, current(rdram)) & 0x8000) != 0) {
        set_gpr(ctx, reg::a0, current(rdram));
        GVDA_CALL(func_802CA028);
        object::interaction::store(rdram, current(rdram), 0);
    }
}

// Rises, drops back onto its home height, waits for the camera and the global flag, then spins down.
GVDA_FUNC(func_802AB1C8) {
    uint32_t o = current(rdram);
    switch (object::state::load(rdram, o)) {
    case 0:
        // One-time set-up. The update bits and the active bit set here stay on through states 0, 1
        // and 2 and are taken back together when state 2 ends.
        if (object::state_timer::load(rdram, o) == 0) {
            set_gpr(ctx, reg::a0, 173);
            set_gpr(ctx, reg::a1, o);
            GVDA_CALL(func_8029000C);
            set_gpr(ctx, reg::a0, update_bits);
            GVDA_CALL(func_802A4750);
            o = current(rdram);
            set_active_bit(rdram, o, true);
            object::angular_speed_y::store(rdram, o, 2048);
            if (object::parameter::load(rdram, o) != 0) {
                GVDA_CALL(func_802AB158);
            } else {
                GVDA_CALL(func_802AB060);
            }
            GVDA_CALL(func_802A2748);
            o = current(rdram);
            // v0 holds the angle returned by func_802A2748 and has to be read before another call
            // overwrites it.
            object::heading::store(rdram, o, gpr_s(ctx, reg::v0));
            // At -4 a step, a speed of 50 first turns negative on the 13th step, 50 - 52 = -2;
            // only then can the landing test below succeed.
            object::vel_y::store(rdram, o, 50.0f);
            object::gravity::store(rdram, o, -4.0f);
            GVDA_CALL(func_802A37AC);
        }
        set_gpr(ctx, reg::a0, 0x40140011);
        GVDA_CALL(func_802CA190);
        spawn(rdram, ctx, 0, trail_script);
        o = current(rdram);
        // Both conditions are needed: height alone would count an object still rising from below
        // its home height as landed. The new speed of 20 with gravity -1 starts a second, gentler
        // rise.
        if (object::vel_y::load(rdram, o) < 0.0f && object::pos_y::load(rdram, o) < object::home_y::load(rdram, o)) {
            object::state::store(rdram, o, 1);
            object::forward_speed::store(rdram, o, 0.0f);
            object::vel_y::store(rdram, o, 20.0f);
            object::gravity::store(rdram, o, -1.0f);
            set_gpr(ctx, reg::a0, 1);
            GVDA_CALL(func_80322168);
        }
        break;
    case 1:
        // Caps the fall at 4 a step, so the second descent is slow however high it began.
        if (object::vel_y::load(rdram, o) < -4.0f) {
            object::vel_y::store(rdram, o, -4.0f);
        }
        if (object::vel_y::load(rdram, o) < 0.0f && object::pos_y::load(rdram, o) < object::home_y::load(rdram, o)) {
            sw(rdram, global::data_8033cbc8, 1);
            // Speed and gravity both go to zero; with gravity left on, the object would start
            // sinking again during the wait in state 2.
            object::vel_y::store(rdram, o, 0.0f);
            object::gravity::store(rdram, o, 0.0f);
            object::state::store(rdram, o, 2);
        }
        spawn(rdram, ctx, 0, trail_script);
        break;
    case 2:
        // Both bytes must be zero in the same call before the object moves on to state 3.
        if (lbu(rdram, lw(rdram, global::active_camera) + 0x30) == 0 && lbu(rdram, global::camera_flash_on) == 0) {
            set_gpr(ctx, reg::a0, update_bits);
            GVDA_CALL(func_802A4774);
            o = current(rdram);
            set_active_bit(rdram, o, false);
            object::state::store(rdram, o, 3);
        }
        break;
    default:
        GVDA_CALL(func_802AAFFC);
        GVDA_CALL(func_802AB18C);
        break;
    }
    // Runs after the switch in every state, so it works with the speeds and gravity chosen in this
    // same call.
    GVDA_CALL(func_802A2644);
    o = current(rdram);
    object::rotation_y::store(rdram, o, object::rotation_y::load(rdram, o) + object::angular_speed_y::load(rdram, o));
    object::interaction::store(rdram, o, 0);
}

// A child of model 122 with the parameter byte a0 and no angles.
GVDA_FUNC(func_802AB558) {
    // Saved first, because spawn puts the current object in a0.
    const uint32_t byte = gpr(ctx, reg::a0);
    const uint32_t n = spawn(rdram, ctx, child_model, child_script);
    // The shift keeps just the low byte of a0 and places it at the top of the word: 2 becomes
    // 0x02000000.
    object::parameter_word::store(rdram, n, byte << 24);
    object::interaction_sub_flags::store(rdram, n, 1024);
    set_gpr(ctx, reg::a0, n);
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, 0);
    set_gpr(ctx, reg::a3, 0);
    GVDA_CALL(func_8029E96C);
}

// v0 = 1 after an unguarded event released the object with a burst child.
GVDA_FUNC(func_802AB5C8) {
    const uint32_t events = object::interaction::load(rdram, current(rdram));
    // Bit 0x8000 must be set and bit 0x800000 clear. This refusing path wipes the interaction
    // word; the accepting path leaves it alone.
    if ((events & 0x8000) == 0 || (events & 0x800000) != 0) {
        object::interaction::store(rdram, current(rdram), 0);
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // Spawned before the release, while the current object can still serve as the parent.
    spawn(rdram, ctx, burst_model, burst_script);
    set_gpr(ctx, reg::a0, current(rdram));
    GVDA_CALL(func_802A0568);
    set_gpr(ctx, reg::v0, 1);
}

// A timed object: moves, ends its script after 90 frames or a floor contact, blinks out.
GVDA_FUNC(func_802AC068) {
    GVDA_CALL(func_802A2320);
    GVDA_CALL(func_802A452C);
    if ((object::move_status::load(rdram, current(rdram)) & 0x2000) != 0) {
        set_gpr(ctx, reg::a0, 0x30364081);
        GVDA_CALL(func_802CA1E0);
    }
    uint32_t o = current(rdram);
    // True from timer 91 on, or as soon as contact bit 0x1 is set. The block repeats on each call
    // for as long as the condition holds.
    if (object::state_timer::load(rdram, o) > 90 || (object::move_status::load(rdram, o) & 0x1) != 0) {
        set_gpr(ctx, reg::a0, o);
        set_gpr(ctx, reg::a1, hit_table_timed);
        GVDA_CALL(func_802A34A4);
        GVDA_CALL(func_802A05D4);
        set_gpr(ctx, reg::a0, ended_script);
        GVDA_CALL(func_802A148C);
    }
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(-30));
    GVDA_CALL(func_802A2348);
    GVDA_CALL(func_802AB5C8);
    set_gpr(ctx, reg::a0, 118);
    GVDA_CALL(func_802A4F04);
    if (gpr(ctx, reg::v0) != 0) {
        object::interaction_value_0::store(rdram, current(rdram), 5);
    }
    set_gpr(ctx, reg::a0, 400);
    set_gpr(ctx, reg::a1, 20);
    GVDA_CALL(func_802A36A4);
    // Only a result of exactly 1 releases the object; other non-zero values do not.
    if (gpr(ctx, reg::v0) == 1) {
        set_gpr(ctx, reg::a0, current(rdram));
        GVDA_CALL(func_802A0568);
    }
}

// Seven children in a fan behind the reference object's heading.
GVDA_FUNC(func_802AC678) {
    for (uint32_t i = 0; i < 7; ++i) {
        const uint32_t n = spawn(rdram, ctx, fan_model, fan_script);
        const uint32_t row = fan_table + 4 * i;
        // Adding 0x8000 turns by half a circle. Unsigned sums make wrap-around well defined:
        // offset -0x1000 with heading 0x2000 gives 0x9000.
        const uint32_t heading = static_cast<uint32_t>(lh(rdram, row)) +
                                 static_cast<uint32_t>(object::heading::load(rdram, reference(rdram))) + 0x8000u;
        object::heading::store(rdram, n, static_cast<int32_t>(heading));
        const uint16_t angle = lhu(rdram, row + 2);
        // Splits a launch speed of 25 into upward and forward parts, so every child is equally
        // fast. Angle 0 goes all forward; 0x2000, 45 degrees, gives about 17.7 each way.
        object::vel_y::store(rdram, n, 25.0f * sine(rdram, angle));
        object::forward_speed::store(rdram, n, 25.0f * cosine(rdram, angle));
    }
}

// Records the object and its kind (6 for the recorded script, else 5) in two globals.
GVDA_FUNC(func_802AC958) {
    // The script constant is first passed through func_80277F50, and it is the result that is
    // compared with the object's field.
    set_gpr(ctx, reg::a0, recorded_script);
    GVDA_CALL(func_80277F50);
    const uint32_t r = gpr(ctx, reg::v0);
    const uint32_t o = current(rdram);
    sh(rdram, global::data_8033c53e, object::behaviour_script::load(rdram, o) == r ? 6 : 5);
    sw(rdram, global::data_8033c540, o);
}

// Zone bytes below, ahead of and behind the object; a zone of 1 to 59 records the other two.
GVDA_FUNC(func_802ACC3C) {
    StackFrame frame(ctx, 0x28);
    // The callee writes its result through a game address, so the slot must be in the emulated
    // stack and not a C++ local.
    const uint32_t found = frame.slot(0x20);
    uint32_t o = current(rdram);
    const uint16_t h = static_cast<uint16_t>(object::heading_s16::load(rdram, o));
    const float s = sine(rdram, h), c = cosine(rdram, h);
    // Looks up the surface at a point and stores its room in the given field. x and y go in f12
    // and f14, but o32 passes the third float as bits in a2. With no surface found the field keeps
    // its earlier value. The room byte is sign-extended, so 0xFF is stored as -1.
    const auto sample = [&](float x, float y, float z, uint32_t field) {
        set_f32(ctx, 12, x);
        set_f32(ctx, 14, y);
        set_gpr(ctx, reg::a2, f32_to_bits(z));
        set_gpr(ctx, reg::a3, found);
        GVDA_CALL(func_80381900);
        const uint32_t surf = lw(rdram, found);
        if (surf != 0) {
            sw(rdram, current(rdram) + field, static_cast<uint32_t>(static_cast<int32_t>(surface::room_s8::load(rdram, surf))));
        }
    };
    sample(object::pos_x::load(rdram, o), object::pos_y::load(rdram, o), object::pos_z::load(rdram, o), zone_below);
    o = current(rdram);
    // Sine moves x and cosine moves z, so heading 0 samples 200 units along +z; the third sample
    // mirrors this behind the object.
    sample(object::pos_x::load(rdram, o) + 200.0f * s, object::pos_y::load(rdram, o),
           object::pos_z::load(rdram, o) + 200.0f * c, zone_ahead);
    o = current(rdram);
    sample(object::pos_x::load(rdram, o) + s * -200.0f, object::pos_y::load(rdram, o),
           object::pos_z::load(rdram, o) + c * -200.0f, zone_behind);
    o = current(rdram);
    const int32_t zone = lw_s(rdram, o + zone_below);
    // Keeps the index inside the pairs 1 to 59 and rejects 0 and negative rooms. Zone 5 writes the
    // zone ahead at +10 and the one behind at +11.
    if (zone > 0 && zone < 60) {
        const uint32_t entry = global::pair_table + 2 * static_cast<uint32_t>(zone);
        sb(rdram, entry, static_cast<uint8_t>(lw(rdram, o + zone_ahead)));
        sb(rdram, entry + 1, static_cast<uint8_t>(lw(rdram, o + zone_behind)));
    }
}

// Falls by gravity 4 until it lands on its home height (state 3).
GVDA_FUNC(func_802AD10C) {
    const uint32_t o = current(rdram);
    // The speed changes before the move, so a fall from rest covers 4, then 8, then 12 units.
    const float vy = object::vel_y::load(rdram, o) - 4.0f;
    object::vel_y::store(rdram, o, vy);
    object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) + vy);
    // The comparison is strict: reaching the home height exactly is not yet a landing. Going below
    // it snaps the object back, so no overshoot remains.
    if (object::pos_y::load(rdram, o) < object::home_y::load(rdram, o)) {
        object::pos_y::store(rdram, o, object::home_y::load(rdram, o));
        object::vel_y::store(rdram, o, 0.0f);
        object::state::store(rdram, o, 3);
    }
}

// Rises by 10 for parameter + 40 frames, then by 5 into state 1.
GVDA_FUNC(func_802AD2D0) {
    const uint32_t o = current(rdram);
    // With parameter 5, timer values up to 45 add 10 each; 46 adds the last 5 and changes the
    // state.
    if (object::parameter::load(rdram, o) + 40 < object::state_timer::load(rdram, o)) {
        object::state::store(rdram, o, 1);
        object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) + 5.0f);
    } else {
        object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) + 10.0f);
    }
}

// State 1 for the waiting script or a reference object nearer than 1000.
GVDA_FUNC(func_802AD828) {
    set_gpr(ctx, reg::a0, waiting_script);
    GVDA_CALL(func_802A14FC);
    // A non-zero v0 settles it alone; the distance is looked at only when the script test gives 0.
    if (gpr(ctx, reg::v0) != 0 || object::reference_distance::load(rdram, current(rdram)) < 1000.0f) {
        object::state::store(rdram, current(rdram), 1);
    }
}

// Shakes on its first frame; state 1 once the player neither holds the bit-0x800 action nor stands on it.
GVDA_FUNC(func_802ADCE4) {
    // Repeated on every call, so vertical speed picked up elsewhere does not carry over while this
    // state lasts.
    object::vel_y::store(rdram, current(rdram), 0.0f);
    if (object::state_timer::load(rdram, current(rdram)) == 0) {
        set_gpr(ctx, reg::a0, 1);
        GVDA_CALL(func_802A50FC);
        set_gpr(ctx, reg::a0, 0x306B8081);
        GVDA_CALL(func_802CA1E0);
    }
    // Both checks must return 0 before state 1 is set. A non-zero result here ends the step
    // without making the second check.
    GVDA_CALL(func_802A0114);
    if (gpr(ctx, reg::v0) != 0) {
        return;
    }
    GVDA_CALL(func_802A3CFC);
    if (gpr(ctx, reg::v0) == 0) {
        object::state::store(rdram, current(rdram), 1);
    }
}
