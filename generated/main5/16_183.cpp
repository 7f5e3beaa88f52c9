// Object kinds at 0x802F6150-0x802FC414: release, periodic spawner, sinking platform, satellite, flap, waypoint wanderer and two set-up routines.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t satellite_hitbox = 0x8033280C;  // HitboxSpec of the game image
// Entry i is 4 bytes, x then z, so entry 3 starts at 0x80332838.
constexpr uint32_t waypoints = 0x8033282C;         // two s16 per entry, game image
constexpr uint32_t waypoint_range = 0x80338960;    // f64 of the game image
constexpr uint32_t fixed_position = 0x80338968;    // three f32 of the game image
// In order: the word for 0xF4, the word for 0x19C, the scale, and the word for 0xE4.
constexpr uint32_t variant4_setup = 0x803389EC;    // four words of the game image
constexpr uint32_t burst_size = 0x80338A0C;        // f32 of the game image
constexpr uint32_t field_mode = global::data_8033c53e; // s16
constexpr uint32_t payout_done = global::data_8032dd94; // u8
constexpr uint32_t fixed_sound_position = 0x803331F0;

int32_t wrap_add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t state(uint8_t* rdram) { return object::state::load(rdram, current(rdram)); }
void set_state(uint8_t* rdram, int32_t s) { object::state::store(rdram, current(rdram), s); }
int32_t frames(uint8_t* rdram) { return object::state_timer::load(rdram, current(rdram)); }
void remove_current(uint8_t* rdram) { object::active::store(rdram, current(rdram), 0); }

void sound_at(uint8_t* rdram, velkor_context* ctx, uint32_t sound, uint32_t position) {
    STRETCH16_CALL(func_8031EB00, sound, position);
}

void set_scale(uint8_t* rdram, velkor_context* ctx, float s) {
    set_f32(ctx, 12, s);
    GVDA_CALL(func_8029F430);
}

} // namespace

// The carried object let go: shown, free, thrown forward and up.
GVDA_FUNC(func_802F6150) {
    GVDA_CALL(func_802A05D4);
    GVDA_CALL(func_8029F820);
    GVDA_CALL(func_8029F620);
    const uint32_t o = current(rdram);
    // This mask and the two further down clear one bit apiece (0x10, 0x8, 0x200) and leave the
    // rest of their words as they were.
    object::node_flags::store(rdram, o, static_cast<uint16_t>(object::node_flags::load(rdram, o) & ~0x10));
    object::secondary_state::store(rdram, o, 0);
    object::flags::store(rdram, o, object::flags::load(rdram, o) & ~0x8u);
    object::forward_speed::store(rdram, o, 40.0f);
    object::vel_y::store(rdram, o, 20.0f);
    set_object_s32(rdram, o, 0xF4, 1);
    set_object_s32(rdram, o, 0xFC, 0);
    object::active::store(rdram, o, static_cast<int16_t>(object::active::load(rdram, o) & ~0x200));
}

// Five children every 256 frames while the player is near and not high above.
GVDA_FUNC(func_802F6448) {
    uint32_t o = current(rdram);
    set_f32(ctx, 12, object::pos_x::load(rdram, o));
    set_f32(ctx, 14, object::pos_y::load(rdram, o));
    // The floats in f12 and f14 take the places of a0 and a1, so those are zero fillers; z goes in
    // a2 as bits and the range of 6000 in a3.
    set_args(ctx, {0, 0, f32_to_bits(object::pos_z::load(rdram, o)), 6000});
    GVDA_CALL(func_802E5208);
    o = current(rdram);
    // Leaving here does not reset the timer. If it has run past 256 by the time the player is back
    // in range, the cycle restarts at 0 without a child.
    if (gpr(ctx, reg::v0) == 0 ||
        object::node_pos_y::load(rdram, player_object(rdram)) > object::pos_y::load(rdram, o) + 1000.0f) {
        return;
    }
    const int32_t n = frames(rdram);
    // The gaps are 64, 64, 64, 32 and 32 frames. The last child is made twice as large in x and y,
    // with z left alone.
    if (n == 64 || n == 128 || n == 192 || n == 224 || n == 256) {
        const uint32_t child = STRETCH16_CALL(func_8029EDCC, current(rdram), 54, 0x13004244);
        if (n == 256) {
            object::scale_x::store(rdram, child, 2.0f);
            object::scale_y::store(rdram, child, 2.0f);
        }
    }
    // The first value that passes is 256, the tick of the large child, so the reset has to follow
    // the spawn.
    if (frames(rdram) > 255) {
        object::state_timer::store(rdram, current(rdram), 0);
    }
}

// The platform tilts toward the player standing on it and sinks up to 90; it levels and rises when left.
GVDA_FUNC(func_802F665C) {
    const uint32_t o = current(rdram), p = player_object(rdram);
    // The negation is done in 64 bits, where even the lowest 32-bit heading has a positive
    // counterpart, then cut to a 16-bit angle: 0x4000 becomes 0xC000.
    const uint32_t a = static_cast<uint32_t>(-static_cast<int64_t>(object::heading::load(rdram, o))) & 0xFFFF;
    const float s = sine(rdram, a), c = cosine(rdram, a);
    const float dx = object::node_pos_x::load(rdram, p) - object::pos_x::load(rdram, o);
    const float dz = object::node_pos_z::load(rdram, p) - object::pos_z::load(rdram, o);
    // Turns the player's offset into the platform's own axes. With heading 0x4000, s is -1 and c
    // is 0, so an offset of dx = 100, dz = 0 gives lx = 0 and lz = 100.
    const int16_t lx = static_cast<int16_t>(trunc_w(s * dz + c * dx));
    const int16_t lz = static_cast<int16_t>(trunc_w(c * dz - s * dx));
    if (object::standing_on::load(rdram, p) == o) {
        // The tilt is two angle units per unit of distance from the centre, so lz = 100 gives 200;
        // standing in the middle keeps the platform level.
        object::rotation_x::store(rdram, o, 2 * lz);
        object::rotation_z::store(rdram, o, -2 * lx);
        // Leaving sets the speed to 10, so a new landing sinks 9, 8, 7 and so on, 45 in all.
        // Stepping off for a frame at depth 45 gives 40, and landing again takes it to 85; another
        // such hop meets the limit of 90.
        float vy = object::vel_y::load(rdram, o) - 1.0f;
        if (vy < 0.0f) {
            vy = 0.0f;
        }
        object::vel_y::store(rdram, o, vy);
        float depth = object_f32(rdram, o, 0xF8) + vy;
        if (depth > 90.0f) {
            depth = 90.0f;
        }
        set_object_f32(rdram, o, 0xF8, depth);
    } else {
        object::rotation_x::store(rdram, o, object::rotation_x::load(rdram, o) / 2);
        object::rotation_z::store(rdram, o, object::rotation_z::load(rdram, o) / 2);
        // Rising 5 a frame, the platform needs 18 frames to come back from the full 90.
        float depth = object_f32(rdram, o, 0xF8) - 5.0f;
        if (depth < 0.0f) {
            depth = 0.0f;
        }
        set_object_f32(rdram, o, 0xF8, depth);
        // Sets up the sinking speed for the next landing; this branch does not move the platform
        // by it.
        object::vel_y::store(rdram, o, 10.0f);
    }
    const int32_t bob = object_s32(rdram, o, 0x100);
    // Height is worked out from home each frame instead of added up, so sinking and bobbing leave
    // no drift. The resting level is 64 below home, give or take 10.
    object::pos_y::store(rdram, o,
                         object::home_y::load(rdram, o) - 64.0f - object_f32(rdram, o, 0xF8) +
                             10.0f * sine(rdram, static_cast<uint32_t>(bob * 2048)));
    // The counter runs 0 to 31, and 32 steps of 2048 make a full turn of 65536, so the wrap to 0
    // causes no jump. Step 8 is the top of the bob.
    set_object_s32(rdram, o, 0x100, bob + 1 >= 32 ? 0 : bob + 1);
}

// The satellite on its sphere around the parent, by the parent's face angles.
GVDA_FUNC(func_802F7760) {
    uint32_t o = current(rdram);
    const uint32_t parent = object::parent::load(rdram, o);
    const uint32_t pitch = static_cast<uint32_t>(object::rotation_x::load(rdram, parent)) & 0xFFFF;
    const uint32_t yaw = static_cast<uint32_t>(object::rotation_y::load(rdram, parent)) & 0xFFFF;
    // The variant picks the orbit: 0 gives a radius of 300, 1 gives 700, 2 gives 1100.
    const float r = static_cast<float>(wrap_add(static_cast<int32_t>(static_cast<uint32_t>(object::parameter::load(rdram, o)) * 400u), 300));
    // Pitch is measured from straight up: at 0 the satellite sits r above the parent, and at
    // 0x4000 with yaw 0 it is r away along z.
    object::pos_x::store(rdram, o, object::pos_x::load(rdram, parent) + r * sine(rdram, pitch) * sine(rdram, yaw));
    object::pos_y::store(rdram, o, object::pos_y::load(rdram, parent) + r * cosine(rdram, pitch));
    object::pos_z::store(rdram, o, object::pos_z::load(rdram, parent) + r * sine(rdram, pitch) * cosine(rdram, yaw));
    STRETCH16_CALL(func_802A34A4, o, satellite_hitbox);
    o = current(rdram);
    // The parent is tested through its active word, so a satellite goes in the same pass that
    // finds its parent removed.
    if (object::active::load(rdram, object::parent::load(rdram, o)) == 0) {
        remove_current(rdram);
    }
}

// The flap swings down when its parent's state becomes 1 and back up when it returns to 0.
GVDA_FUNC(func_802F7A58) {
    const uint32_t o = current(rdram);
    const uint32_t parent = object::parent::load(rdram, o);
    const uint32_t grand = object::parent::load(rdram, parent);
    switch (state(rdram)) {
    case 0:
        if (object::state::load(rdram, parent) == 1) {
            set_state(rdram, 1);
        }
        break;
    case 1: {
        // Runs on the first frame of the swing, which relies on the timer being 0 when the state
        // begins. A grandparent with 0xFC at 0 also gets an extra object and a different sound.
        if (frames(rdram) == 0) {
            if (object_s32(rdram, grand, 0xFC) == 0) {
                StackFrame frame(ctx, 0x20);
                sw(rdram, frame.outgoing_arg(0), current(rdram));
                sw(rdram, frame.outgoing_arg(1), 168);
                sw(rdram, frame.outgoing_arg(2), 0x130003BC);
                STRETCH16_CALL(func_8029EF64, 0, 0, static_cast<uint32_t>(-80), 120);
                sound_at(rdram, ctx, 0x31228081, current(rdram) + object::sound_position);
            } else {
                sound_at(rdram, ctx, 0x31208081, current(rdram) + object::sound_position);
            }
        }
        const uint32_t c = current(rdram);
        object::rotation_x::store(rdram, c, wrap_add(object::rotation_x::load(rdram, c), -512));
        // 32 steps of 512 reach -0x4000 exactly, which does not pass; the 33rd overshoots to
        // -16896 and is pulled back. The parent's state is not looked at on the way, so a swing
        // once begun is finished.
        if (object::rotation_x::load(rdram, c) < -0x4000) {
            object::rotation_x::store(rdram, c, -0x4000);
            set_state(rdram, 2);
            const int32_t variant = object::parameter::load(rdram, parent);
            // The number comes from the parent, not the flap; a parent of variant 4 skips the
            // call.
            if (variant != 4) {
                STRETCH16_CALL(func_802E5C6C, static_cast<uint32_t>(variant), 0, static_cast<uint32_t>(-40), 0);
            }
        }
        break;
    }
    case 2:
        if (object::state::load(rdram, parent) == 0) {
            set_state(rdram, 3);
        }
        break;
    case 3:
        // Four times as fast as the way down: eight steps reach 0, and the ninth passes it and is
        // set back to 0.
        object::rotation_x::store(rdram, o, wrap_add(object::rotation_x::load(rdram, o), 2048));
        if (object::rotation_x::load(rdram, o) > 0) {
            object::rotation_x::store(rdram, o, 0);
            set_state(rdram, 0);
        }
        break;
    default:
        break;
    }
}

// The wanderer's state 0: after frame 90 a new waypoint; otherwise it waits, answers a touch and the field mode.
GVDA_FUNC(func_802F9054) {
    if (frames(rdram) > 90) {
        GVDA_CALL(func_80383CB4);
        const int16_t i = static_cast<int16_t>(trunc_w(ldc1(rdram, waypoint_range) * static_cast<double>(get_f32(ctx, 0))));
        uint32_t o = current(rdram);
        // Drawing the current waypoint again changes nothing: the code falls through to waiting,
        // and with the timer still above 90 it draws again on the next frame.
        if (i != object_s32(rdram, o, 0xFC)) {
            set_object_s32(rdram, o, 0xFC, i);
            const uint32_t entry = waypoints + 4 * static_cast<uint32_t>(static_cast<int32_t>(i));
            // Home x and z are overwritten and now mean the place to walk to; home_y is kept.
            object::home_x::store(rdram, o, static_cast<float>(lh(rdram, entry)));
            object::home_z::store(rdram, o, static_cast<float>(lh(rdram, entry + 2)));
            // The z difference goes first and x second, so the angle is measured from the z axis.
            // It is stored at 0x100, and the heading itself is left as it is here.
            set_f32(ctx, 12, object::home_z::load(rdram, o) - object::pos_z::load(rdram, o));
            set_f32(ctx, 14, object::home_x::load(rdram, o) - object::pos_x::load(rdram, o));
            GVDA_CALL(func_8037A9A8);
            o = current(rdram);
            set_object_s32(rdram, o, 0x100, gpr_s(ctx, reg::v0));
            set_state(rdram, 1);
            return;
        }
    }
    STRETCH16_CALL(func_8029F464, 0);
    // The whole word must equal 0x8000; a touch that comes with other bits is not answered.
    if (object::interaction::load(rdram, current(rdram)) == 0x8000) {
        set_state(rdram, 2);
    }
    const int16_t mode = lh(rdram, field_mode);
    // Tested after the touch, so state 10 wins over state 2 when both apply in one frame.
    if (mode == 11 || mode == 12) {
        set_state(rdram, 10);
        const uint32_t o = current(rdram);
        object::pos_x::store(rdram, o, lwc1(rdram, fixed_position));
        object::pos_y::store(rdram, o, lwc1(rdram, fixed_position + 4));
        object::pos_z::store(rdram, o, lwc1(rdram, fixed_position + 8));
    }
}

// The payout: one count every fourth frame until the display shows 100.
GVDA_FUNC(func_802F95AC) {
    // The number on the display is tested, not the byte raised below. At 100 the counting ends,
    // the done byte is set and the state moves on to 3.
    if (lh(rdram, global::hud_display) == 100) {
        sound_at(rdram, ctx, 0x3058FF81, fixed_sound_position);
        sb(rdram, payout_done, 1);
        set_state(rdram, 3);
    } else if ((lw(rdram, global::frame_counter) & 3) == 0) {
        sound_at(rdram, ctx, 0x70150081, fixed_sound_position);
        const uint32_t ps = lw(rdram, global::player_state_pointer);
        // The byte wraps from 255 to 0.
        sb(rdram, ps + 0xAD, static_cast<uint8_t>(lbu(rdram, ps + 0xAD) + 1));
    }
}

// Set-up by variant: variant 4 from the game image, the others from their number.
GVDA_FUNC(func_802FBC4C) {
    const int32_t v = object::parameter::load(rdram, current(rdram));
    if (v == 4) {
        uint32_t o = current(rdram);
        set_object_s32(rdram, o, 0xF8, 1);
        // Copied as a raw word, so the bits arrive unchanged whatever type the field holds.
        sw(rdram, o + 0xF4, lw(rdram, variant4_setup));
        sw(rdram, o + 0x19C, lw(rdram, variant4_setup + 4));
        set_scale(rdram, ctx, lwc1(rdram, variant4_setup + 8));
        o = current(rdram);
        sw(rdram, o + 0xE4, lw(rdram, variant4_setup + 12));
        return;
    }
    const uint32_t o = current(rdram);
    set_object_s32(rdram, o, 0xF8, v);
    if (v > 1) {
        // Variant 2 stores 0 and variant 3 stores 1. Variants 0 and 1 leave this field and the
        // scale untouched.
        sh(rdram, o + 0x1AE, static_cast<uint16_t>(v - 2));
        set_object_f32(rdram, o, 0xF4, 4.0f);
        set_scale(rdram, ctx, 3.0f);
    } else {
        set_object_f32(rdram, o, 0xF4, 1.0f);
    }
}

// An object grown past the burst size bursts (a0 = mode); a smaller one is defeated as usual.
GVDA_FUNC(func_802FC414) {
    // The mode is saved first, since the calls below reuse a0.
    const uint32_t mode = gpr(ctx, reg::a0);
    // A scale exactly at the limit takes the ordinary path, as does one that is not a number.
    if (!(lwc1(rdram, burst_size) < object::scale_x::load(rdram, current(rdram)))) {
        GVDA_CALL(func_802FB128);
        return;
    }
    STRETCH16_CALL(func_802CA1E0, 0x503EA081);
    uint32_t o = current(rdram);
    set_object_s32(rdram, o, 0xF8, 0);
    set_state(rdram, 2);
    object::forward_speed::store(rdram, o, 20.0f);
    // Modes 3 and 4 keep the heading the object already had; other modes take a new one worked out
    // from the player and the object.
    if (mode != 3 && mode != 4) {
        const uint32_t yaw = STRETCH16_CALL(func_8029E694, player_object(rdram), current(rdram));
        object::heading::store(rdram, current(rdram), static_cast<int32_t>(yaw));
    }
    STRETCH16_CALL(func_802A04C0, 191);
    STRETCH16_CALL(func_8029EDCC, current(rdram), 190, 0x13001F3C);
    GVDA_CALL(func_802A05B4);
}
