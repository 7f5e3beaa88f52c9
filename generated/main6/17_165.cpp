// Object routines 0x802E233C-0x802EF3F4: a placed-object creator, a look-at matrix, a hovering object's states and others.
#include "gvda/game.h"
#include "gvda/records.h"

#include "../main7/18_101.h"

using namespace gvda;
using namespace gvda::records;
using gvda::main7::cur;
using gvda::main7::other;

namespace {

// Creates placed objects, builds an aligned matrix and moves objects frame by frame, mostly
// working on the current object from cur and a reference object from other. The hovering routines
// hand over through the object's state: appearing ends in 2, leaving the home range gives 3, the
// flight off ends in 0, and a touch gives 4, which later returns to 2. They share the words at
// 0xF0, 0xF8 and 0xFC, the last being the height that the sway is added to. The current object is
// often fetched again after a call instead of being kept.
constexpr uint32_t placed_object_list = 0x80360E88;
constexpr uint32_t look_at_enabled = 0x80332610;    // u8
constexpr uint32_t hover_interaction = 0x80332664;
constexpr uint32_t target_x = 0x8033C6BC;          // f32
constexpr uint32_t target_z = 0x8033C6C4;          // f32
constexpr uint32_t grow_slope = 0x80338508;        // f64
constexpr uint32_t grow_base = 0x80338510;         // f64

int32_t s32(uint8_t* rdram, uint32_t obj, uint32_t off) { return lw_s(rdram, obj + off); }
void set_s32(uint8_t* rdram, uint32_t obj, uint32_t off, int32_t v) { sw(rdram, obj + off, static_cast<uint32_t>(v)); }
void set_state(uint8_t* rdram, int32_t s) { object::state::store(rdram, cur(rdram), s); }

void set_scale(uint8_t* rdram, velkor_context* ctx, float s) {
    set_f32(ctx, 12, s);
    GVDA_CALL(func_8029F430);
}

// func_802E5208: v0 = 1 while the reference object is within `range` of (x, y, z).
uint32_t within(uint8_t* rdram, velkor_context* ctx, float x, float y, float z, uint32_t range) {
    // The calling convention takes the first two floats in f12 and f14 and the third in a2, hence
    // the raw bits for z.
    set_f32(ctx, 12, x);
    set_f32(ctx, 14, y);
    set_gpr(ctx, reg::a2, f32_to_bits(z));
    set_gpr(ctx, reg::a3, range);
    GVDA_CALL(func_802E5208);
    return gpr(ctx, reg::v0);
}

uint32_t within_of_home(uint8_t* rdram, velkor_context* ctx, uint32_t range) {
    const uint32_t obj = cur(rdram);
    // The test is centred on the home point, not on where the object is now, so its own wandering
    // does not change the answer.
    return within(rdram, ctx, object::home_x::load(rdram, obj), object::home_y::load(rdram, obj), object::home_z::load(rdram, obj),
                  range);
}

void turn_toward_other(uint8_t* rdram, velkor_context* ctx, uint32_t field, uint32_t step) {
    set_gpr(ctx, reg::a0, cur(rdram));
    set_gpr(ctx, reg::a1, other(rdram));
    set_gpr(ctx, reg::a2, field);
    set_gpr(ctx, reg::a3, step);
    GVDA_CALL(func_8029E714);
}

// The stepped angle is just returned; the caller has to store it in the object.
uint32_t approach_angle(uint8_t* rdram, velkor_context* ctx, uint32_t current, uint32_t target, uint32_t step) {
    set_gpr(ctx, reg::a0, current);
    set_gpr(ctx, reg::a1, target);
    set_gpr(ctx, reg::a2, step);
    GVDA_CALL(func_8029E530);
    return gpr(ctx, reg::v0);
}

// Speed and velocity are left alone, so a caller that wants the object to rest at home must clear
// them itself.
void go_home(uint8_t* rdram) {
    const uint32_t obj = cur(rdram);
    object::pos_x::store(rdram, obj, object::home_x::load(rdram, obj));
    object::pos_y::store(rdram, obj, object::home_y::load(rdram, obj));
    object::pos_z::store(rdram, obj, object::home_z::load(rdram, obj));
}

void hide(uint8_t* rdram) {
    const uint32_t obj = cur(rdram);
    // The other node flags are kept.
    object::node_flags::store(rdram, obj, object::node_flags::load(rdram, obj) | 0x10);
}

} // namespace

// Creates the object of a placement record a1 with behaviour a0.
GVDA_FUNC(func_802E233C) {
    const uint32_t behaviour = gpr(ctx, reg::a0);
    const uint32_t record = gpr(ctx, reg::a1);
    // The first halfword of the record selects the model; the position follows at 2, 4 and 6.
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, record))));
    GVDA_CALL(func_802E20A0);
    const uint32_t model = gpr(ctx, reg::v0);
    StackFrame frame(ctx, 0x40);
    set_gpr(ctx, reg::a0, placed_object_list);
    set_gpr(ctx, reg::a1, behaviour == 0x1300091C ? 116 : 0);
    set_gpr(ctx, reg::a2, model);
    set_gpr(ctx, reg::a3, behaviour);
    // Fills six stack arguments in one pass: the signed coordinates in 0 to 2 and zeros in 3 to 5.
    // Sign extension matters for negative positions: 0xFF38 becomes -200.
    for (uint32_t i = 0; i < 3; ++i) {
        sw(rdram, frame.outgoing_arg(i), static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, record + 2 + 2 * i))));
        sw(rdram, frame.outgoing_arg(3 + i), 0);
    }
    GVDA_CALL(func_8029E9AC);
    const uint32_t created = gpr(ctx, reg::v0);
    sw(rdram, created + 0x1A8, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, record + 8))));
    sw(rdram, created + 0x188, 0);
}

// Gives the object a0 a matrix aligned to the direction (a1, a2, a3) at its raised position.
GVDA_FUNC(func_802E42E0) {
    const uint32_t o = gpr(ctx, reg::a0);
    // Copied at once because the allocation below reuses a0 and may overwrite the other argument
    // registers.
    const uint32_t direction[3] = {gpr(ctx, reg::a1), gpr(ctx, reg::a2), gpr(ctx, reg::a3)};
    if (lbu(rdram, look_at_enabled) == 0 || (object::node_flags::load(rdram, o) & 0x04) != 0) {
        return;
    }
    StackFrame frame(ctx, 0x38);
    // Two vectors of three floats lie back to back in the frame, at 0x1C-0x27 and 0x28-0x33.
    const uint32_t up = frame.slot(0x28);
    const uint32_t point = frame.slot(0x1C);
    // A 4 x 4 matrix of 4-byte entries takes 64 bytes.
    set_gpr(ctx, reg::a0, 64);
    GVDA_CALL(func_80278F2C);
    const uint32_t block = gpr(ctx, reg::v0);
    // With no memory, as with the early return above, the object keeps the matrix pointer it had.
    if (block == 0) {
        return;
    }
    for (uint32_t i = 0; i < 3; ++i) {
        sw(rdram, up + 4 * i, direction[i]);
    }
    swc1(rdram, point + 0, object::pos_x::load(rdram, o));
    swc1(rdram, point + 4, object::pos_y::load(rdram, o) + object::vertical_offset::load(rdram, o));
    swc1(rdram, point + 8, object::pos_z::load(rdram, o));
    set_gpr(ctx, reg::a0, block);
    set_gpr(ctx, reg::a1, up);
    set_gpr(ctx, reg::a2, point);
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, o + 0xD6))));
    GVDA_CALL(func_80379918);
    sw(rdram, o + 0x50, block);
}

// Interaction check; a touch sends the hovering object to state 4.
GVDA_FUNC(func_802E844C) {
    set_gpr(ctx, reg::a0, cur(rdram));
    set_gpr(ctx, reg::a1, hover_interaction);
    GVDA_CALL(func_802A34A4);
    const uint32_t obj = cur(rdram);
    if ((object::interaction::load(rdram, obj) & 0x8000) != 0) {
        set_state(rdram, 4);
        // Cleared once handled; otherwise the same touch would send the object to state 4 again at
        // the next check.
        object::interaction::store(rdram, obj, 0);
    }
}

// Appears: turns toward the target point and grows over 30 frames; cruises after frame 90.
GVDA_FUNC(func_802E84CC) {
    uint32_t obj = cur(rdram);
    // The z difference goes first and x second, matching a heading whose sine moves along x and
    // cosine along z.
    set_f32(ctx, 12, lwc1(rdram, target_z) - object::pos_z::load(rdram, obj));
    set_f32(ctx, 14, lwc1(rdram, target_x) - object::pos_x::load(rdram, obj));
    GVDA_CALL(func_8037A9A8);
    const uint32_t angle = gpr(ctx, reg::v0);
    obj = cur(rdram);
    sw(rdram, obj + 0xC8, approach_angle(rdram, ctx, lw(rdram, obj + 0xC8), angle, 4096));
    const int32_t t = object::state_timer::load(rdram, cur(rdram));
    if (t <= 29) {
        // The scale runs in a straight line from grow_base: at frame 15 it is the base plus half
        // the slope. The last step is frame 29, and that size stays until the scale is set to
        // exactly 1 after frame 90.
        set_scale(rdram, ctx, static_cast<float>(ldc1(rdram, grow_base) + ldc1(rdram, grow_slope) * (static_cast<double>(t) / 30.0)));
    } else {
        set_s32(rdram, cur(rdram), 0xF0, 1);
    }
    if (t > 90) {
        set_scale(rdram, ctx, 1.0f);
        set_state(rdram, 2);
        set_s32(rdram, cur(rdram), 0xF8, 0);
    }
}

// Climbs when it faces away from the reference object, else cruises above it; sways.
GVDA_FUNC(func_802E8618) {
    uint32_t obj = cur(rdram);
    const int32_t heading = s32(rdram, obj, 0xC8);
    const int32_t toward = s32(rdram, obj, 0x160);
    // Facing the reference object within 0x400 either side, compared as plain integers, starts the
    // fast mode and keeps restarting its timer. Once it no longer faces the object, the mode lasts
    // until the timer passes 30.
    if (heading > toward - 0x400 && heading < toward + 0x400) {
        set_s32(rdram, obj, 0xF4, 1);
        object::state_timer::store(rdram, obj, 0);
    }
    const float other_y = lwc1(rdram, other(rdram) + 0x24);
    if (s32(rdram, obj, 0xF4) == 1) {
        object::forward_speed::store(rdram, obj, 15.0f);
        // Sinks by 10 a frame toward 150 above the reference object and does not turn meanwhile.
        // With that object at 100 the limit is 250: a height of 255 drops to 245, and the next
        // frame sets it to 250.
        if (other_y + 150.0f < lwc1(rdram, obj + 0xFC)) {
            swc1(rdram, obj + 0xFC, lwc1(rdram, obj + 0xFC) - 10.0f);
        } else {
            swc1(rdram, obj + 0xFC, other_y + 150.0f);
        }
        if (object::state_timer::load(rdram, obj) > 30) {
            set_s32(rdram, obj, 0xF4, 0);
        }
    } else {
        object::forward_speed::store(rdram, obj, 10.0f);
        turn_toward_other(rdram, ctx, 16, 1024);
        obj = cur(rdram);
        // In the slow mode it turns back and climbs by 10 a frame until it is at least 250 above
        // the reference object; with that at 100, 345 rises to 355 and stops there.
        if (lwc1(rdram, other(rdram) + 0x24) + 250.0f > lwc1(rdram, obj + 0xFC)) {
            swc1(rdram, obj + 0xFC, lwc1(rdram, obj + 0xFC) + 10.0f);
        }
    }
    obj = cur(rdram);
    // The sway of up to 20 either way is added to the stored height rather than to the last
    // position, so it cannot build up.
    object::pos_y::store(rdram, obj, lwc1(rdram, obj + 0xFC) + sine(rdram, static_cast<uint32_t>(s32(rdram, obj, 0xF8) * 1024)) * 20.0f);
    GVDA_CALL(func_802E844C);
    // Tested after the touch check, so leaving the range wins: a state 4 set just before becomes
    // 3.
    if (within_of_home(rdram, ctx, 1500) == 0) {
        set_state(rdram, 3);
    }
}

// Flies off; after 150 frames hidden at home, back to state 0.
GVDA_FUNC(func_802E885C) {
    uint32_t obj = cur(rdram);
    object::forward_speed::store(rdram, obj, 15.0f);
    if (object::state_timer::load(rdram, obj) <= 150) {
        return;
    }
    go_home(rdram);
    hide(rdram);
    set_state(rdram, 0);
    set_s32(rdram, obj, 0xF0, 0);
    object::forward_speed::store(rdram, obj, 0.0f);
    // Resets the cruising height from the word at 0x168, copied as raw bits.
    sw(rdram, obj + 0xFC, lw(rdram, obj + 0x168));
}

// Touched: stops and animates; collidable again after 90 frames.
GVDA_FUNC(func_802E8920) {
    uint32_t obj = cur(rdram);
    object::animation_frame::store(rdram, obj, static_cast<int16_t>(object::animation_frame::load(rdram, obj) + 2));
    object::forward_speed::store(rdram, obj, 0.0f);
    // Runs on every frame of this state, so func_802A05D4 must come after it on the last one to
    // have the final say.
    GVDA_CALL(func_802A05B4);
    obj = cur(rdram);
    const int32_t t = object::state_timer::load(rdram, obj);
    if (t > 30) {
        set_s32(rdram, obj, 0xF0, 0);
    }
    if (t > 90) {
        // The test for 30 has just cleared this word in the same pass, so the order of the two
        // tests matters.
        set_s32(rdram, obj, 0xF0, 1);
        GVDA_CALL(func_802A05D4);
        set_state(rdram, 2);
    }
}

// Dives toward a point 120 above the reference object.
GVDA_FUNC(func_802E8C18) {
    uint32_t obj = cur(rdram);
    const uint32_t o = other(rdram);
    const float dx = lwc1(rdram, o + 0x20) - object::pos_x::load(rdram, obj);
    const float dy = lwc1(rdram, o + 0x24) + 120.0f - object::pos_y::load(rdram, obj);
    const float dz = lwc1(rdram, o + 0x28) - object::pos_z::load(rdram, obj);
    // The call takes the squared horizontal distance and its root comes back in f0: offsets of 3
    // and 4 give 25, then 5.
    set_f32(ctx, 12, dx * dx + dz * dz);
    GVDA_CALL(func_80323A50);
    set_f32(ctx, 12, get_f32(ctx, 0));
    // Negated, so an aim point below the object gives a positive second argument.
    set_f32(ctx, 14, -dy);
    GVDA_CALL(func_8037A9A8);
    const uint32_t pitch = gpr(ctx, reg::v0);
    turn_toward_other(rdram, ctx, 19, 4096);
    obj = cur(rdram);
    sw(rdram, obj + 0xD0, approach_angle(rdram, ctx, lw(rdram, obj + 0xD0), pitch, 4096));
    obj = cur(rdram);
    // The height comes from the word at 0x168 plus a sway of up to 20, not from the pitch, which
    // here turns just the angle at 0xD0.
    object::pos_y::store(rdram, obj, lwc1(rdram, obj + 0x168) + cosine(rdram, static_cast<uint32_t>(s32(rdram, obj, 0xF8) * 1112)) * 20.0f);
    GVDA_CALL(func_802E844C);
    obj = cur(rdram);
    set_s32(rdram, obj, 0xF8, s32(rdram, obj, 0xF8) + 1);
}

GVDA_FUNC(func_802E94E4) {
    GVDA_CALL(func_802E9278);
    set_gpr(ctx, reg::a0, 7);
    GVDA_CALL(func_802E9018);
    // Comes after both calls, so state 2 replaces whatever state they may have set.
    if (within_of_home(rdram, ctx, 1200) == 0) {
        set_state(rdram, 2);
    }
}

// Moves along heading and pitch at the integer speed a1; steps back where there is no floor.
GVDA_FUNC(func_802E9A4C) {
    const float speed = static_cast<float>(gpr_s(ctx, reg::a1));
    uint32_t obj = cur(rdram);
    // Read before the calls, so the sound at the end depends on the animation frame the routine
    // started with.
    const int16_t frame_on_entry = object::animation_frame::load(rdram, obj);
    const float x0 = object::pos_x::load(rdram, obj);
    const float z0 = object::pos_z::load(rdram, obj);
    const uint32_t heading = lw(rdram, obj + 0xC8);
    const uint32_t pitch = lw(rdram, obj + 0xC4);
    // Pitch splits the speed into a level part and a climb, and heading splits the level part into
    // x and z. With speed 20 and both angles 0 the velocity is (0, 0, 20).
    const float horizontal = speed * cosine(rdram, pitch);
    object::vel_x::store(rdram, obj, horizontal * sine(rdram, heading));
    object::vel_y::store(rdram, obj, speed * sine(rdram, pitch));
    object::vel_z::store(rdram, obj, horizontal * cosine(rdram, heading));
    object::pos_x::store(rdram, obj, object::pos_x::load(rdram, obj) + object::vel_x::load(rdram, obj));
    object::pos_y::store(rdram, obj, object::pos_y::load(rdram, obj) + object::vel_y::load(rdram, obj));
    object::pos_z::store(rdram, obj, object::pos_z::load(rdram, obj) + object::vel_z::load(rdram, obj));
    StackFrame frame(ctx, 0x28);
    const uint32_t found = frame.slot(0x1C);
    set_f32(ctx, 12, object::pos_x::load(rdram, obj));
    set_f32(ctx, 14, object::pos_y::load(rdram, obj));
    set_gpr(ctx, reg::a2, f32_to_bits(object::pos_z::load(rdram, obj)));
    // The call reports the floor through this stack slot; zero means there is none at the new
    // position.
    set_gpr(ctx, reg::a3, found);
    GVDA_CALL(func_803814B8);
    obj = cur(rdram);
    if (lw(rdram, found) == 0) {
        // Just x and z go back; the new height and the velocity stay.
        object::pos_x::store(rdram, obj, x0);
        object::pos_z::store(rdram, obj, z0);
    }
    if (frame_on_entry == 0) {
        set_gpr(ctx, reg::a0, 0x300A0081);
        GVDA_CALL(func_802CA1E0);
    }
}

GVDA_FUNC(func_802EC1B0) {
    GVDA_CALL(func_802EC030);
    set_s32(rdram, cur(rdram), 0x17C, 70);
    set_gpr(ctx, reg::a0, 0);
    GVDA_CALL(func_8029F464);
    // Written after the calls, so it replaces any angle they leave there.
    set_s32(rdram, cur(rdram), 0xD0, 0x8000);
}

// Moves; fast enough it throws up an effect with a sound; out of range it hides at home.
GVDA_FUNC(func_802EF3F4) {
    GVDA_CALL(func_802E4E90);
    GVDA_CALL(func_802EEA24);
    uint32_t obj = cur(rdram);
    // At exactly 10 there is no effect yet; above it, effect and sound are started on every call.
    if (object::forward_speed::load(rdram, obj) > 10.0f) {
        set_gpr(ctx, reg::a0, 4);
        set_gpr(ctx, reg::a1, f32_to_bits(object::pos_x::load(rdram, obj)));
        set_gpr(ctx, reg::a2, f32_to_bits(object::pos_y::load(rdram, obj)));
        set_gpr(ctx, reg::a3, f32_to_bits(object::pos_z::load(rdram, obj)));
        GVDA_CALL(func_8027F9F0);
        set_gpr(ctx, reg::a0, 0x400A0001);
        GVDA_CALL(func_802CA190);
    }
    obj = cur(rdram);
    // Measured from the object's present position, unlike within_of_home, so it stays active while
    // it is near the reference object, however far it has strayed.
    if (within(rdram, ctx, object::pos_x::load(rdram, obj), object::pos_y::load(rdram, obj), object::pos_z::load(rdram, obj), 6000) != 0) {
        return;
    }
    hide(rdram);
    GVDA_CALL(func_802A05B4);
    go_home(rdram);
    // Called with the object already at home, so it works from the home position; state 2 is set
    // after it and therefore stands.
    GVDA_CALL(func_802EF34C);
    set_state(rdram, 2);
}
