// Object routines at 0x802A8370-0x802A973C: size pulses, a rising burst, a shake, a swing
// and a distance decision.
#include "13_101.h"
#include "../main3/14_143.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;
using gvda::main2::call;

namespace {

constexpr uint32_t frame_counter = 0x8032D5D4;

using phase = Field<uint32_t, 0xF4>;
using phase_angle = Field<uint16_t, 0xF6>;
using second_phase = Field<uint32_t, 0xF8>;
using second_phase_angle = Field<uint16_t, 0xFA>;
using phase_rate = Field<uint32_t, 0xFC>;
using second_phase_rate = Field<uint32_t, 0x100>;
using angle_c4 = Field<int32_t, 0xC4>;

float s(uint8_t* rdram, uint16_t theta) { return sine(rdram, theta); }

float call_f0(uint8_t* rdram, velkor_context* ctx, velkor_func_t* slot) {
    slot(rdram, ctx);
    return get_f32(ctx, 0);
}

// The angle from the current object to the object at 0x80361158, as a word.
uint32_t angle_to_other(uint8_t* rdram, velkor_context* ctx) {
    return call(rdram, ctx, GVDA_SLOT(func_8029E694), {current(rdram), player_object(rdram)});
}

int32_t timer(uint8_t* rdram) { return object::state_timer::load(rdram, current(rdram)); }

} // namespace

// Size factor 4.0.
GVDA_FUNC(func_802A8370) { set_scale(rdram, ctx, 4.0f); }

// Rises and drifts; spawns 30 children and removes itself on a hit or after 200 frames.
GVDA_FUNC(func_802A83A0) {
    uint32_t o = current(rdram);
    object::scale_x::store(rdram, o, static_cast<float>(static_cast<double>(s(rdram, phase_angle::load(rdram, o))) * 0.5 + 4.0));
    object::scale_y::store(rdram, o,
                           static_cast<float>(static_cast<double>(-s(rdram, phase_angle::load(rdram, o))) * 0.5 + 4.0));
    phase::store(rdram, o, phase::load(rdram, o) + 1024);
    if (timer(rdram) >= 30) {
        GVDA_CALL(func_802A05D4);
        set_f32(ctx, 12, 2.0f);
        set_f32(ctx, 14, 10.0f);
        GVDA_CALL(func_8029E398);
        const uint32_t angle = angle_to_other(rdram, ctx);
        object::heading::store(rdram, current(rdram), static_cast<int32_t>(angle));
        GVDA_CALL(func_802A2644);
    } else {
        GVDA_CALL(func_802A05B4);
        add_f32(rdram, object::pos_y::at(current(rdram)), 3.0f);
    }
    const float r = random_unit(rdram, ctx);
    add_f32(rdram, object::pos_x::at(current(rdram)), r * 4.0f - 2.0f);
    const float r2 = random_unit(rdram, ctx);
    add_f32(rdram, object::pos_z::at(current(rdram)), r2 * 4.0f - 2.0f);
    if ((object::interaction::load(rdram, current(rdram)) & 0x8000) != 0 || timer(rdram) > 200) {
        object_sound(rdram, ctx, 0x300B0081);
        remove_object(rdram, ctx, current(rdram));
        for (int i = 0; i < 30; ++i) {
            spawn_child(rdram, ctx, current(rdram), 168, 0x130002E4);
        }
    }
    o = current(rdram);
    set_f32(ctx, 12, object::pos_x::load(rdram, o));
    set_f32(ctx, 14, object::pos_z::load(rdram, o));
    GVDA_CALL(func_80381BA0);
    if (get_f32(ctx, 0) < object::pos_y::load(rdram, current(rdram))) {
        remove_object(rdram, ctx, current(rdram));
    }
    object::interaction::store(rdram, current(rdram), 0);
}

// Size factor 1 + a random value.
GVDA_FUNC(func_802A86BC) {
    const float r = random_unit(rdram, ctx);
    set_scale(rdram, ctx, static_cast<float>(static_cast<double>(r) + 1.0));
}

// Two size factors pulsing with their own phase rates.
GVDA_FUNC(func_802A8A38) {
    const uint32_t o = current(rdram);
    object::scale_x::store(rdram, o, static_cast<float>(static_cast<double>(s(rdram, phase_angle::load(rdram, o))) * 0.5 + 2.0));
    phase::store(rdram, o, phase::load(rdram, o) + phase_rate::load(rdram, o));
    object::scale_y::store(rdram, o,
                           static_cast<float>(static_cast<double>(s(rdram, second_phase_angle::load(rdram, o))) * 0.5 + 2.0));
    second_phase::store(rdram, o, second_phase::load(rdram, o) + second_phase_rate::load(rdram, o));
}

// y += the vertical speed.
GVDA_FUNC(func_802A8D98) {
    const uint32_t o = current(rdram);
    object::pos_y::store(rdram, o, object::vel_y::load(rdram, o) + object::pos_y::load(rdram, o));
}

// A timed shake while rising; from frame 68 a stronger one and state 6.
GVDA_FUNC(func_802A8F40) {
    auto k = [&] { return static_cast<double>((timer(rdram) / 2) & 1); };
    auto shake = [&](float factor) {
        add_f32(rdram, object::pos_x::at(current(rdram)), static_cast<float>(k() - 0.5) * factor);
        add_f32(rdram, object::pos_z::at(current(rdram)), static_cast<float>(k() - 0.5) * factor);
    };
    if (timer(rdram) == 0) {
        object_sound(rdram, ctx, 0x500DF081);
    }
    add_f32(rdram, object::pos_y::at(current(rdram)), 5.0f);
    shake(2.0f);
    if (timer(rdram) >= 68) {
        shake(4.0f);
        object::state::store(rdram, current(rdram), 6);
    }
}

// A timed swing of the angle +0xC4, then state 1.
GVDA_FUNC(func_802A92FC) {
    const int32_t t = timer(rdram);
    if (t == 0) {
        object_sound(rdram, ctx, 0x500FF081);
    }
    if (t >= 4 && t <= 19) {
        const uint32_t o = current(rdram);
        phase::store(rdram, o, phase::load(rdram, o) + 1024);
        angle_c4::store(rdram, o, trunc_w(s(rdram, phase_angle::load(rdram, o)) * 8192.0f));
    } else if (t >= 25) {
        object::state::store(rdram, current(rdram), 1);
    }
}

// v0 a code 0-4 from the distances to the home point and to the object at 0x80361158
// (a0 flag, a1 near, a2 far, a3 period). A period of 0 takes no turn step instead of
// trapping on the remainder.
GVDA_FUNC(func_802A973C) {
    const uint32_t flag = gpr(ctx, reg::a0);
    const float near = bits_to_f32(gpr(ctx, reg::a1)), far = bits_to_f32(gpr(ctx, reg::a2));
    const int32_t period = static_cast<int16_t>(gpr(ctx, reg::a3));
    uint32_t result = 0;
    if (second_phase::load(rdram, current(rdram)) == 4) {
        set_gpr(ctx, reg::v0, 4);
        return;
    }
    const float d1 = call_f0(rdram, ctx, GVDA_SLOT(func_802A15AC));
    if (near < d1) {
        const float d2 = call_f0(rdram, ctx, GVDA_SLOT(func_802A1634));
        if (d2 < 200.0f) {
            result = 0;
        } else {
            result = 1;
            GVDA_CALL(func_802A2748);
            object::reference_angle::store(rdram, current(rdram), gpr_s(ctx, reg::v0));
        }
    } else if (far < object::reference_distance::load(rdram, current(rdram))) {
        result = 2;
        if (period != 0 && divu32(lw(rdram, frame_counter), static_cast<uint32_t>(period)).hi == 0) {
            const uint32_t angle = angle_to_other(rdram, ctx);
            object::reference_angle::store(rdram, current(rdram), static_cast<int32_t>(angle));
        }
    } else {
        result = 3;
    }
    if (flag != 0 && call(rdram, ctx, GVDA_SLOT(func_802C6538), {object::reference_angle::at(current(rdram))}) != 0) {
        result = 4;
        second_phase::store(rdram, current(rdram), 4);
    }
    set_gpr(ctx, reg::v0, result);
}
