// Object kinds at 0x802F04A0-0x802F21E0: fragment bursts, rolling balls and rolling pick-ups.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t goal_speed_limit = 0x803386D8; // f64 of the game image
constexpr uint32_t launch_target_z = 0x803386E0;  // f32 of the game image
constexpr uint32_t launch_target_x = 0x803386E4;  // f32 of the game image
constexpr uint32_t marker_motion = 0x80338800;    // three f32 of the game image
constexpr uint32_t course_number = global::selector_word; // s16 0x8033BAC6

int32_t wrap_add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t state(uint8_t* rdram) { return object::state::load(rdram, current(rdram)); }
void set_state(uint8_t* rdram, int32_t s) { object::state::store(rdram, current(rdram), s); }
int32_t frames(uint8_t* rdram) { return object::state_timer::load(rdram, current(rdram)); }
void remove_current(uint8_t* rdram) { object::active::store(rdram, current(rdram), 0); }

float random01(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_80383CB4);
    return get_f32(ctx, 0);
}

void effect_burst(uint8_t* rdram, velkor_context* ctx, float size) {
    STRETCH16_CALL(func_802AAE8C, 0, 0, f32_to_bits(size));
}

// Face yaw from the speed, the object step and the floor reaction on the floor; the step's flags.
uint32_t roll_on(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t o = current(rdram);
    object::rotation_y::store(rdram, o, trunc_w(object::forward_speed::load(rdram, o) * 128.0f +
                                                static_cast<float>(object::rotation_y::load(rdram, o))));
    GVDA_CALL(func_802E4E90);
    const uint32_t flags = gpr(ctx, reg::v0);
    if ((flags & 1) != 0) {
        GVDA_CALL(func_802F1A10);
    }
    return flags;
}

// The shared frame of the two rolling pick-ups; `rolling` is the kind's state 0.
void rolling_pickup(uint8_t* rdram, velkor_context* ctx, bool first) {
    if (state(rdram) == 0) {
        if (first) {
            GVDA_CALL(func_802F1E5C);
        } else {
            GVDA_CALL(func_802F2030);
        }
    } else {
        GVDA_CALL(func_802E4E90);
        GVDA_CALL(func_802F1BB8);
    }
    if (frames(rdram) > 20) {
        GVDA_CALL(func_802A05D4);
    }
    if (first) {
        GVDA_CALL(func_802F19C8);
        GVDA_CALL(func_802F1954);
    } else {
        GVDA_CALL(func_802F1954);
        GVDA_CALL(func_802F19C8);
    }
}

} // namespace

// Breaks the current object into 30 flying fragments.
GVDA_FUNC(func_802F04A0) {
    effect_burst(rdram, ctx, 690.0f);
    for (int i = 0; i < 30; ++i) {
        const uint32_t child = STRETCH16_CALL(func_8029EDCC, current(rdram), 138, 0x13003BEC);
        object::forward_speed::store(rdram, child, random01(rdram, ctx) * 50.0f + 80.0f);
        object::vel_y::store(rdram, child, random01(rdram, ctx) * 80.0f + 20.0f);
        GVDA_CALL(func_80383BB0);
        object::heading::store(rdram, child, static_cast<int32_t>(gpr(ctx, reg::v0)));
        set_object_f32(rdram, child, 0xF4, 3.0f);
        object::gravity::store(rdram, child, random01(rdram, ctx) * 2.0f + 5.0f);
    }
    remove_current(rdram);
}

// One fragment: steps, tumbles, and is gone at frame 60.
GVDA_FUNC(func_802F0714) {
    GVDA_CALL(func_802E4E90);
    const uint32_t o = current(rdram);
    object::rotation_y::store(rdram, o, wrap_add(object::rotation_y::load(rdram, o), 4096));
    object::rotation_x::store(rdram, o, wrap_add(object::rotation_x::load(rdram, o), 4096));
    if (frames(rdram) == 60) {
        remove_current(rdram);
    }
}

// A random starting animation frame, 0-27.
GVDA_FUNC(func_802F084C) {
    const int32_t frame = trunc_w(random01(rdram, ctx) * 28.0f);
    object::animation_frame::store(rdram, current(rdram), static_cast<int16_t>(frame));
}

// The goal ball: rolls toward its target yaw and is launched at the level's fixed point.
GVDA_FUNC(func_802F0DF0) {
    GVDA_CALL(func_802E5114);
    uint32_t o = current(rdram);
    if (static_cast<double>(object::forward_speed::load(rdram, o)) > ldc1(rdram, goal_speed_limit)) {
        object::forward_speed::store(rdram, o, 70.0f);
    }
    const uint32_t yaw = STRETCH16_CALL(func_8029E530, static_cast<uint32_t>(object::heading::load(rdram, o)),
                                        static_cast<uint32_t>(object_s32(rdram, o, 0xF8)), 1024);
    object::heading::store(rdram, current(rdram), static_cast<int32_t>(yaw));
    uint32_t near;
    {
        StackFrame frame(ctx, 0x20);
        sw(rdram, frame.outgoing_arg(0), 300);
        near = STRETCH16_CALL(func_802E52B8, current(rdram), f32_to_bits(-4230.0f), f32_to_bits(-1344.0f), f32_to_bits(1813.0f));
    }
    if (near != 0) {
        effect_burst(rdram, ctx, 70.0f);
        o = current(rdram);
        set_f32(ctx, 12, lwc1(rdram, launch_target_z) - object::pos_z::load(rdram, o));
        set_f32(ctx, 14, lwc1(rdram, launch_target_x) - object::pos_x::load(rdram, o));
        GVDA_CALL(func_8037A9A8);
        o = current(rdram);
        object::heading::store(rdram, o, gpr_s(ctx, reg::v0));
        object::vel_y::store(rdram, o, 80.0f);
        object::forward_speed::store(rdram, o, 15.0f);
        set_state(rdram, 3);
        const uint32_t parent = object::parent::load(rdram, o);
        object::state::store(rdram, parent, 2);
        object::vel_y::store(rdram, parent, 100.0f);
        STRETCH16_CALL(func_802CA1E0, 0x5064C081);
    }
    if (frames(rdram) == 200) {
        STRETCH16_CALL(func_802EAF84, 210, 0x13003CE4, 3000);
        remove_current(rdram);
    }
}

// The rolling ball: scale 1.5, starts at speed 40, then rolls with its sound; its interactions.
GVDA_FUNC(func_802F1714) {
    set_f32(ctx, 12, 1.5f);
    GVDA_CALL(func_8029F430);
    object::vertical_offset::store(rdram, current(rdram), 270.0f);
    switch (state(rdram)) {
    case 0:
        object::forward_speed::store(rdram, current(rdram), 40.0f);
        set_state(rdram, 1);
        break;
    case 1:
        GVDA_CALL(func_802F162C);
        set_f32(ctx, 12, 1.5f);
        GVDA_CALL(func_802F0BD4);
        STRETCH16_CALL(func_802CA190, 0x400A0001);
        break;
    default:
        break;
    }
    GVDA_CALL(func_802F0B7C);
}

// The first rolling pick-up's rolling state: rolls, reacts to its floor, squashes once on landing.
GVDA_FUNC(func_802F1E5C) {
    const uint32_t flags = roll_on(rdram, ctx);
    const uint32_t o = current(rdram);
    if ((flags & 1) != 0 && object::vel_y::load(rdram, o) != 0.0f) {
        set_object_s32(rdram, o, 0xF4, 1);
        object::vel_y::store(rdram, o, 0.0f);
    }
    if (object_s32(rdram, current(rdram), 0xF4) == 1) {
        GVDA_CALL(func_802F1DC0);
    }
}

// The first rolling pick-up: blink-out before the pick-up test.
GVDA_FUNC(func_802F1F3C) { rolling_pickup(rdram, ctx, true); }

// The second rolling pick-up: the pick-up test before the blink-out.
GVDA_FUNC(func_802F20AC) { rolling_pickup(rdram, ctx, false); }

// The marker pick-up's set-up: motion parameters, opacity, and its place in the saved data.
GVDA_FUNC(func_802F2140) {
    uint32_t o = current(rdram);
    object::gravity::store(rdram, o, lwc1(rdram, marker_motion));
    set_object_f32(rdram, o, 0x170, lwc1(rdram, marker_motion + 4));
    set_object_f32(rdram, o, 0x174, lwc1(rdram, marker_motion + 8));
    object::opacity::store(rdram, o, 255);
    STRETCH16_CALL(func_8027A418, static_cast<uint32_t>(trunc_w(object::pos_x::load(rdram, o))),
                   static_cast<uint32_t>(trunc_w(object::pos_y::load(rdram, o))),
                   static_cast<uint32_t>(trunc_w(object::pos_z::load(rdram, o))));
}

// The marker pick-up collected: its saved flag goes, the course's flag is set.
GVDA_FUNC(func_802F21E0) {
    STRETCH16_CALL(func_8027A0F4, 0x10000);
    uint32_t bits = 0x20000;
    switch (lh(rdram, course_number)) {
    case 10:
        bits = 0x80000;
        break;
    case 12:
        bits = 0x40000;
        break;
    default:
        break;
    }
    STRETCH16_CALL(func_8027A0A8, bits);
}
