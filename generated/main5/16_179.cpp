// Object kinds at 0x802E9D98-0x802EB104: the ridden flyer, the rising popper and an initialiser.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t bob_rate = 0x80338568;        // f64 of the game image
constexpr uint32_t takeoff_height = 0x80338570;  // f32 of the game image
constexpr uint32_t descent_end = 0x80338574;     // f32 of the game image
constexpr uint32_t init_parameter_a = 0x80338588; // word of the game image
constexpr uint32_t init_parameter_b = 0x8033858C; // word of the game image
constexpr uint32_t init_hitbox = 0x80332684;      // HitboxSpec of the game image
constexpr uint32_t surface_height = 0x8033B1E6;   // s16

uint32_t word_of(int32_t v) { return static_cast<uint32_t>(v); }
int32_t wrap_add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t state(uint8_t* rdram) { return object::state::load(rdram, current(rdram)); }
void set_state(uint8_t* rdram, int32_t s) { object::state::store(rdram, current(rdram), s); }

// The flight mover with speed `speed`; a1 and a2 go along unused.
void fly(uint8_t* rdram, velkor_context* ctx, int32_t speed, uint32_t a1, uint32_t a2) {
    set_args(ctx, {word_of(speed), a1, a2});
    GVDA_CALL(func_802E9D98);
}

void player_status_bit(uint8_t* rdram, uint32_t bit) {
    const uint32_t p = player_object(rdram);
    object::interaction::store(rdram, p, object::interaction::load(rdram, p) | bit);
}

} // namespace

// Moves the flyer along its pitch and yaw at `speed`, with a bob from its animation frame.
GVDA_FUNC(func_802E9D98) {
    const float speed = static_cast<float>(gpr_s(ctx, reg::a0));
    const uint32_t o = current(rdram);
    const uint32_t p = static_cast<uint16_t>(object::angle_x::load(rdram, o));
    const uint32_t w = static_cast<uint16_t>(object::heading::load(rdram, o));
    const int16_t f = object::animation_frame::load(rdram, o);
    object::vel_y::store(rdram, o, sine(rdram, p) * speed);
    const float h = cosine(rdram, p) * speed;
    object::vel_x::store(rdram, o, h * sine(rdram, w));
    object::vel_z::store(rdram, o, h * cosine(rdram, w));
    object::pos_x::store(rdram, o, object::pos_x::load(rdram, o) + object::vel_x::load(rdram, o));
    const uint32_t bob = static_cast<uint32_t>(trunc_w(ldc1(rdram, bob_rate) * static_cast<double>(f))) & 0xFFFF;
    object::pos_y::store(rdram, o,
                         object::pos_y::load(rdram, o) - (object::vel_y::load(rdram, o) + cosine(rdram, bob) * 50.0f / 4.0f));
    object::pos_z::store(rdram, o, object::pos_z::load(rdram, o) + object::vel_z::load(rdram, o));
    if (f == 0) {
        STRETCH16_CALL(func_802CA1E0, 0x300A0081);
    }
}

// Take-off: turn toward the level's origin nose up, climb at speed 60 until above the take-off height.
GVDA_FUNC(func_802EA144) {
    const uint32_t f12 = get_fpr_bits(ctx, 12), f14 = get_fpr_bits(ctx, 14);
    set_f32(ctx, 12, 0.0f - object::pos_z::load(rdram, current(rdram)));
    set_f32(ctx, 14, 0.0f - object::pos_x::load(rdram, current(rdram)));
    GVDA_CALL(func_8037A9A8);
    const uint32_t target = gpr(ctx, reg::v0);
    const uint32_t yaw = STRETCH16_CALL(func_8029E530, word_of(object::heading::load(rdram, current(rdram))), target, 1280);
    object::heading::store(rdram, current(rdram), static_cast<int32_t>(yaw));
    object::angle_x::store(rdram, current(rdram), 52792);
    if (object::state_timer::load(rdram, current(rdram)) > 28) {
        STRETCH16_CALL(func_802CA190, 0x40108001);
        object::animation_frame::store(rdram, current(rdram), 1);
    }
    if (lwc1(rdram, takeoff_height) < object::pos_y::load(rdram, current(rdram))) {
        set_state(rdram, 1);
    }
    fly(rdram, ctx, 60, f12, f14);
}

// The ride: take-off, steered descent to the end height and its view sequence, then landed flight.
GVDA_FUNC(func_802EA258) {
    const uint32_t o = current(rdram);
    const float x0 = object::pos_x::load(rdram, o), y0 = object::pos_y::load(rdram, o), z0 = object::pos_z::load(rdram, o);
    switch (state(rdram)) {
    case 0:
        GVDA_CALL(func_802EA144);
        break;
    case 1:
        GVDA_CALL(func_802E9CF4);
        object::angle_x::store(rdram, current(rdram), 1820);
        if (lwc1(rdram, descent_end) > object::pos_y::load(rdram, current(rdram))) {
            STRETCH16_CALL(func_802A4750, 10);
            if (STRETCH16_CALL(func_8028FF04, 162, current(rdram), 45) != 0) {
                STRETCH16_CALL(func_802A4774, 10);
                set_state(rdram, 2);
            }
        }
        fly(rdram, ctx, 20, 0, 0);
        break;
    case 2:
        GVDA_CALL(func_802E9CF4);
        object::angle_x::store(rdram, current(rdram), 0);
        fly(rdram, ctx, 20, 0, 0);
        if (object::state_timer::load(rdram, current(rdram)) > 60) {
            player_status_bit(rdram, 0x80);
        }
        break;
    default:
        break;
    }
    set_f32(ctx, 12, x0);
    set_f32(ctx, 14, y0);
    set_args(ctx, {0, 0, f32_to_bits(z0)});
    GVDA_CALL(func_802E9F60);
}

// The rising popper: pulses, rises and pops once it passes the surface height or frame 60.
GVDA_FUNC(func_802EAD3C) {
    uint32_t o = current(rdram);
    object::scale_x::store(rdram, o, static_cast<float>(2.0 + 0.5 * static_cast<double>(sine(rdram, lhu(rdram, o + 0xFE)))));
    set_object_s32(rdram, o, 0xFC, wrap_add(object_s32(rdram, o, 0xFC), object_s32(rdram, o, 0x104)));
    object::scale_y::store(rdram, o, static_cast<float>(2.0 + 0.5 * static_cast<double>(sine(rdram, lhu(rdram, o + 0x102)))));
    set_object_s32(rdram, o, 0x100, wrap_add(object_s32(rdram, o, 0x100), object_s32(rdram, o, 0x108)));
    if (static_cast<float>(lh(rdram, surface_height)) < object::pos_y::load(rdram, o)) {
        object::active::store(rdram, o, 0);
        object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) + 5.0f);
        STRETCH16_CALL(func_8029EDCC, o, 165, 0x13002D28);
    }
    o = current(rdram);
    if (object::state_timer::load(rdram, o) > 60) {
        object::active::store(rdram, o, 0);
    }
    object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) + object::vel_y::load(rdram, o));
    object::state_timer::store(rdram, o, object::state_timer::load(rdram, o) + 1);
}

// Set-up of a kind: animation 0, home point, parameters and interaction sizes.
GVDA_FUNC(func_802EB104) {
    STRETCH16_CALL(func_8029F464, 0);
    const uint32_t o = current(rdram);
    for (uint32_t i = 0; i < 12; i += 4) {
        sw(rdram, o + 0x164 + i, lw(rdram, o + 0xA0 + i));
    }
    object::parameter::store(rdram, o, 1);
    object::gravity::store(rdram, o, 5.0f);
    sw(rdram, o + 0x170, lw(rdram, init_parameter_a));
    sw(rdram, o + 0x174, lw(rdram, init_parameter_b));
    STRETCH16_CALL(func_802A34A4, current(rdram), init_hitbox);
}
