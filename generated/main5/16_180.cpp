// Object kinds at 0x802EC3D0-0x802EEA7C: rings and their source, the shuttle platform, the hopper and two set-up routines.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t pulse_x_amplitude = 0x803385C0; // f64 of the game image
constexpr uint32_t pulse_z_amplitude = 0x803385C8; // f64 of the game image
constexpr uint32_t passed_growth = 0x803385D0;     // f64 of the game image
constexpr uint32_t growth_divisor = 0x803385D8;    // f64 of the game image
constexpr uint32_t reward_x = 0x803385E0;          // f32 of the game image

int32_t wrap_add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t state(uint8_t* rdram) { return object::state::load(rdram, current(rdram)); }
void set_state(uint8_t* rdram, int32_t s) { object::state::store(rdram, current(rdram), s); }
int32_t frames(uint8_t* rdram) { return object::state_timer::load(rdram, current(rdram)); }
void remove_current(uint8_t* rdram) { object::active::store(rdram, current(rdram), 0); }
int32_t opacity(uint8_t* rdram) { return object::opacity::load(rdram, current(rdram)); }
void set_opacity(uint8_t* rdram, int32_t v) { object::opacity::store(rdram, current(rdram), v); }

void pulse(uint8_t* rdram, velkor_context* ctx, float s) {
    set_f32(ctx, 12, s);
    GVDA_CALL(func_802EC3D0);
}

} // namespace

// The ring's pulse around base scale f12; the three pulse angles advance.
GVDA_FUNC(func_802EC3D0) {
    const double s = get_f32(ctx, 12);
    const uint32_t o = current(rdram);
    object::scale_x::store(rdram, o, static_cast<float>(s + ldc1(rdram, pulse_x_amplitude) * sine(rdram, lhu(rdram, o + 0xF6))));
    object::scale_y::store(rdram, o, static_cast<float>(s + 0.5 * sine(rdram, lhu(rdram, o + 0xFA))));
    object::scale_z::store(rdram, o, static_cast<float>(s + ldc1(rdram, pulse_z_amplitude) * sine(rdram, lhu(rdram, o + 0xFE))));
    for (uint32_t at : {0xF4u, 0xF8u, 0xFCu}) {
        set_object_s32(rdram, o, at, wrap_add(object_s32(rdram, o, at), 5888));
    }
}

// The passed ring keeps growing and fades out in 20 frames.
GVDA_FUNC(func_802EC4E0) {
    const uint32_t o = current(rdram);
    const float s = static_cast<float>(ldc1(rdram, passed_growth) * static_cast<float>(frames(rdram)) +
                                       static_cast<double>(lwc1(rdram, o + 0x1AC)));
    if (frames(rdram) > 20) {
        remove_current(rdram);
    }
    set_opacity(rdram, opacity(rdram) - 10);
    if (opacity(rdram) < 0) {
        set_opacity(rdram, 0);
    }
    pulse(rdram, ctx, s);
}

// The growing ring: rises, pulses, tests the player's pass, fades after 225 frames; the fifth in order blinks.
GVDA_FUNC(func_802EC59C) {
    const float s = static_cast<float>(static_cast<double>(static_cast<float>(frames(rdram))) /
                                           ldc1(rdram, growth_divisor) * 3.0 + 0.5);
    const uint32_t p = object::parent::load(rdram, current(rdram));
    const uint32_t g = object::parent::load(rdram, p);
    if (frames(rdram) > 225) {
        set_opacity(rdram, opacity(rdram) - 2);
        if (opacity(rdram) < 3) {
            remove_current(rdram);
        }
    }
    set_f32(ctx, 12, s);
    set_gpr(ctx, reg::a1, g);
    GVDA_CALL(func_802EC200);
    pulse(rdram, ctx, s);
    uint32_t o = current(rdram);
    object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) + 10.0f);
    object::rotation_y::store(rdram, o, wrap_add(object::rotation_y::load(rdram, o), 256));
    STRETCH16_CALL(func_802E5360, current(rdram), 5000);
    o = current(rdram);
    if (lw_s(rdram, p + 0x1AC) == 4 && wrap_add(object_s32(rdram, g, 0xF8), 1) == object_s32(rdram, o, 0x110)) {
        const uint32_t a = static_cast<uint32_t>(frames(rdram) << 12) & 0xFFFF;
        set_opacity(rdram, trunc_w(sine(rdram, a) * 200.0f + 50.0f));
    }
    swc1(rdram, current(rdram) + 0x1AC, s);
}

// The ring's root: growing (0) and passed (1).
GVDA_FUNC(func_802EC75C) {
    switch (state(rdram)) {
    case 0:
        GVDA_CALL(func_802EC59C);
        break;
    case 1:
        GVDA_CALL(func_802EC4E0);
        break;
    default:
        break;
    }
}

// The ring source: emits rings; five passed in order give the reward once.
GVDA_FUNC(func_802EC908) {
    if (state(rdram) != 0) {
        return;
    }
    GVDA_CALL(func_802EC818);
    if (lw_s(rdram, current(rdram) + 0x1AC) == 5) {
        GVDA_CALL(func_802A37AC);
        set_f32(ctx, 12, lwc1(rdram, reward_x));
        set_f32(ctx, 14, -3200.0f);
        set_gpr(ctx, reg::a2, f32_to_bits(-500.0f));
        GVDA_CALL(func_802F2B88);
        set_state(rdram, 1);
    }
}

// The ring's set-up: pulse angles, plane and opacity 150.
GVDA_FUNC(func_802EC9B8) {
    GVDA_CALL(func_802EC030);
    set_opacity(rdram, 150);
}

// The shuttle platform: 500 units out from home and back, pausing at each end.
GVDA_FUNC(func_802EDF28) {
    const uint32_t o = current(rdram);
    const float speed = object_f32(rdram, o, 0xF4);
    auto turn = [&](int32_t next) {
        set_state(rdram, next);
        object::forward_speed::store(rdram, o, object_f32(rdram, o, 0xF4));
        object::heading::store(rdram, o, wrap_add(object::heading::load(rdram, o), -0x8000));
    };
    switch (state(rdram)) {
    case 0:
        if (frames(rdram) > 100) {
            set_state(rdram, 1);
            object::forward_speed::store(rdram, o, speed);
        }
        break;
    case 1:
        if (500.0f / speed <= static_cast<float>(frames(rdram))) {
            object::forward_speed::store(rdram, o, 0.0f);
            object::pos_x::store(rdram, o, object::home_x::load(rdram, o) + 510.0f);
        }
        if (frames(rdram) == 60) {
            turn(2);
        }
        break;
    case 2:
        if (500.0f / speed <= static_cast<float>(frames(rdram))) {
            object::forward_speed::store(rdram, o, 0.0f);
            object::pos_x::store(rdram, o, object::home_x::load(rdram, o));
        }
        if (frames(rdram) == 90) {
            turn(1);
        }
        break;
    default:
        break;
    }
}

// The hopper wandering about its moving target: steps, hops or walks on landing, and leaves when the player is far.
GVDA_FUNC(func_802EE46C) {
    uint32_t o = current(rdram);
    {
        StackFrame frame(ctx, 0x20);
        sw(rdram, frame.outgoing_arg(0), 200);
        STRETCH16_CALL(func_802E54B0, o, lw(rdram, o + 0x164), lw(rdram, o + 0x168), lw(rdram, o + 0x16C));
    }
    GVDA_CALL(func_802E4E90);
    const uint32_t flags = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(gpr(ctx, reg::v0))));
    const bool standing = (flags & 1) != 0 && (flags & 8) != 0;
    o = current(rdram);
    if (standing && object_s32(rdram, o, 0xF4) == 0) {
        GVDA_CALL(func_80383CB4);
        const int32_t r = trunc_w(get_f32(ctx, 0) * 6.0f);
        if (r == 1) {
            set_object_s32(rdram, current(rdram), 0xF4, 4);
            object::state_timer::store(rdram, current(rdram), 0);
        } else {
            set_object_s32(rdram, current(rdram), 0xF4, 1);
        }
    }
    STRETCH16_CALL(func_802EE268, flags);
    GVDA_CALL(func_802EE1A0);
    o = current(rdram);
    set_f32(ctx, 12, object::home_x::load(rdram, o));
    set_f32(ctx, 14, object::home_y::load(rdram, o));
    set_args(ctx, {0, 0, lw(rdram, o + 0x16C), 800});
    GVDA_CALL(func_802E5208);
    if (gpr(ctx, reg::v0) == 0 && standing) {
        set_state(rdram, 3);
    }
}

// The hopper fades out by 6 a frame and is removed below 0.
GVDA_FUNC(func_802EE728) {
    set_opacity(rdram, opacity(rdram) - 6);
    if (opacity(rdram) < 0) {
        set_opacity(rdram, 0);
        remove_current(rdram);
    }
}

// Three motion parameters.
GVDA_FUNC(func_802EE9CC) {
    const uint32_t o = current(rdram);
    object::gravity::store(rdram, o, 5.5f);
    set_object_f32(rdram, o, 0x170, 1.0f);
    set_object_f32(rdram, o, 0x174, 2.0f);
}

// The object's path table by its variant; other variants keep theirs.
GVDA_FUNC(func_802EEA7C) {
    const auto set_path = [&](uint32_t path) { set_object_s32(rdram, current(rdram), 0xFC, static_cast<int32_t>(path)); };
    switch (object::parameter::load(rdram, current(rdram))) {
    case 0:
        set_path(STRETCH16_CALL(func_80277F50, 0x07011530));
        break;
    case 1:
        set_path(STRETCH16_CALL(func_80277F50, 0x070170A0));
        break;
    case 2:
        set_path(STRETCH16_CALL(func_80277F50, 0x070115C4));
        break;
    case 3:
        set_path(0x803326C4);
        break;
    case 4:
        set_path(0x80332718);
        break;
    default:
        break;
    }
}
