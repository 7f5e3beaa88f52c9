// Object motion utilities: the physics step, simple steps, spin, drag, launch, bounce,
// approach, distance and floor alignment.
#include "gvda/game.h"
#include "gvda/records.h"

#include <cmath>

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t lift_steps = global::data_80330000;  // s8[4]
constexpr uint32_t tuning_x = global::height_adjustment; // s16 row 5 of the tuning values
constexpr uint32_t tuning_y = global::data_8033d2d2;
constexpr uint32_t tuning_z = global::data_8033d2d4;
constexpr uint32_t tuning_scale = global::data_8033d2d6;
constexpr int32_t units_per_degree = 182;

uint32_t current(uint8_t* rdram) { return lw(rdram, global::current_object); }

float yaw_sine(uint8_t* rdram, uint32_t object) { return sine(rdram, static_cast<uint16_t>(object::heading_s16::load(rdram, object))); }
float yaw_cosine(uint8_t* rdram, uint32_t object) {
    return cosine(rdram, static_cast<uint16_t>(object::heading_s16::load(rdram, object)));
}

void apply_drag(uint8_t* rdram, velkor_context* ctx, uint32_t component, float drag) {
    set_gpr(ctx, reg::a0, component);
    set_gpr(ctx, reg::a1, f32_to_bits(drag));
    GVDA_CALL(func_802A069C);
}

float random_float(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_80383CB4);
    return get_f32(ctx, 0);
}

} // namespace

// Per-frame physics step of the current object; a0 = steepest walkable slope in degrees
// (negative: the same slope, inverted).
GVDA_FUNC(func_802A2348) {
    const uint32_t start = current(rdram);
    const float gravity = object::gravity::load(rdram, start);
    const float bounce = object::bounce::load(rdram, start);
    const float buoyancy = object::buoyancy::load(rdram, start);
    const float drag = object::drag::load(rdram, start);
    if ((object::active_u16::load(rdram, start) & 0x000A) != 0) {
        return;
    }
    int32_t degrees = static_cast<int16_t>(gpr(ctx, reg::a0));
    uint32_t inverted = 0;
    if (degrees < 0) {
        degrees = -degrees;
        inverted = 1;
    }
    const float slope_cosine = cosine(rdram, static_cast<uint16_t>(degrees * units_per_degree));
    GVDA_CALL(func_802A1308);
    set_f32(ctx, 12, drag);
    GVDA_CALL(func_802A079C);
    set_f32(ctx, 12, slope_cosine);
    set_gpr(ctx, reg::a1, inverted);
    GVDA_CALL(func_802A07E8);
    set_f32(ctx, 12, gravity);
    set_f32(ctx, 14, bounce);
    set_gpr(ctx, reg::a2, f32_to_bits(buoyancy));
    GVDA_CALL(func_802A0E68);
    const uint32_t object = current(rdram);
    const bool backwards = object::forward_speed::load(rdram, object) < 0.0f;
    const float vx = object::vel_x::load(rdram, object);
    const float vz = object::vel_z::load(rdram, object);
    float speed = std::sqrt(vx * vx + vz * vz);
    if (backwards) {
        speed = -speed;
    }
    object::forward_speed::store(rdram, object, speed);
}

// Straight step: velocity from the forward speed along the yaw, then the position.
GVDA_FUNC(func_802A120C) {
    const uint32_t object = current(rdram);
    const float speed = object::forward_speed::load(rdram, object);
    object::vel_x::store(rdram, object, speed * yaw_sine(rdram, object));
    object::vel_z::store(rdram, object, speed * yaw_cosine(rdram, object));
    object::pos_x::store(rdram, object, object::pos_x::load(rdram, object) + object::vel_x::load(rdram, object));
    object::pos_z::store(rdram, object, object::pos_z::load(rdram, object) + object::vel_z::load(rdram, object));
}

// Free flight inside the region of the game's bounds: velocity, gravity, then height.
GVDA_FUNC(func_802A25B4) {
    GVDA_CALL(func_802A24D0);
    if (gpr(ctx, reg::v0) == 0) {
        return;
    }
    const uint32_t object = current(rdram);
    object::pos_x::store(rdram, object, object::pos_x::load(rdram, object) + object::vel_x::load(rdram, object));
    object::pos_z::store(rdram, object, object::pos_z::load(rdram, object) + object::vel_z::load(rdram, object));
    object::vel_y::store(rdram, object, object::vel_y::load(rdram, object) + object::gravity::load(rdram, object));
    object::pos_y::store(rdram, object, object::pos_y::load(rdram, object) + object::vel_y::load(rdram, object));
}

// Angular velocity added to the three angles.
GVDA_FUNC(func_802A2B6C) {
    const uint32_t object = current(rdram);
    object::angle_x::store(rdram, object, object::angle_x::load(rdram, object) + object::angular_speed_x::load(rdram, object));
    object::heading::store(rdram, object, object::heading::load(rdram, object) + object::angular_speed_y::load(rdram, object));
    object::angle_z::store(rdram, object, object::angle_z::load(rdram, object) + object::angular_speed_z::load(rdram, object));
}

// Air drag f12 on the x and z velocity.
GVDA_FUNC(func_802A079C) {
    const float drag = get_f32(ctx, 12);
    apply_drag(rdram, ctx, object::vel_x::at(current(rdram)), drag);
    apply_drag(rdram, ctx, object::vel_z::at(current(rdram)), drag);
}

// A random launch on the state's first frame, then the straight step every frame.
GVDA_FUNC(func_802A58DC) {
    if (object::state_timer::load(rdram, current(rdram)) == 0) {
        const float r1 = random_float(rdram, ctx);
        object::vel_y::store(rdram, current(rdram), r1 * 20.0f + 20.0f);
        const float r2 = random_float(rdram, ctx);
        object::forward_speed::store(rdram, current(rdram), r2 * 20.0f + 20.0f);
        GVDA_CALL(func_80383BB0);
        object::heading::store(rdram, current(rdram), gpr_s(ctx, reg::v0));
    }
    GVDA_CALL(func_802A2644);
}

// The yaw mirrored about the wall hit last.
GVDA_FUNC(func_802A3268) {
    const uint32_t object = current(rdram);
    const uint32_t sum = static_cast<uint32_t>(object::kind_words::load(rdram, object)) +
                         static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, object + 0x1B6))) -
                         static_cast<uint32_t>(static_cast<int32_t>(object::heading_s16::load(rdram, object))) + 0x8000u;
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(sum))));
}

// f12 moved toward f14 by at most the step a2 (f32 bits); f0 and f12 = the result.
GVDA_FUNC(func_8029E494) {
    const float value = get_f32(ctx, 12);
    const float target = get_f32(ctx, 14);
    const float step = bits_to_f32(gpr(ctx, reg::a2));
    const float diff = target - value;
    float result;
    if (diff >= 0.0f) {
        result = diff > step ? value + step : target;
    } else {
        result = diff < -step ? value - step : target;
    }
    set_f32(ctx, 0, result);
    set_f32(ctx, 12, result);
}

// -1 for a negative a0, else 1.
GVDA_FUNC(func_802A3604) { set_gpr(ctx, reg::v0, gpr_s(ctx, reg::a0) < 0 ? 0xFFFFFFFFu : 1u); }

// f0 = distance between the positions of objects a0 and a1.
GVDA_FUNC(func_8029E2F8) {
    const uint32_t a = gpr(ctx, reg::a0);
    const uint32_t b = gpr(ctx, reg::a1);
    const float dx = object::pos_x::load(rdram, b) - object::pos_x::load(rdram, a);
    const float dy = object::pos_y::load(rdram, b) - object::pos_y::load(rdram, a);
    const float dz = object::pos_z::load(rdram, b) - object::pos_z::load(rdram, a);
    set_f32(ctx, 12, dx * dx + dy * dy + dz * dz);
    GVDA_CALL(func_80323A50);
}

// Aligns the current object's transform to the floor under it, when there is one.
GVDA_FUNC(func_802A4F58) {
    StackFrame frame(ctx, 0x30);
    const uint32_t point = frame.slot(0x18);
    const uint32_t surface_slot = frame.slot(0x24);
    const uint32_t start = current(rdram);
    for (uint32_t i = 0; i < 3; ++i) {
        sw(rdram, point + 4 * i, lw(rdram, object::pos_x::at(start) + 4 * i));
    }
    sw(rdram, surface_slot, 0);
    set_f32(ctx, 12, lwc1(rdram, point));
    set_f32(ctx, 14, lwc1(rdram, point + 4));
    set_gpr(ctx, reg::a2, lw(rdram, point + 8));
    set_gpr(ctx, reg::a3, surface_slot);
    GVDA_CALL(func_80381900);
    const uint32_t surface = lw(rdram, surface_slot);
    if (surface == 0) {
        return;
    }
    const uint32_t object = current(rdram);
    set_gpr(ctx, reg::a0, object + object::transform);
    set_gpr(ctx, reg::a1, surface::normal_x::at(surface));
    set_gpr(ctx, reg::a2, point);
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(object::rotation_y::load(rdram, object)));
    GVDA_CALL(func_80379918);
    object::draw_matrix::store(rdram, current(rdram), current(rdram) + object::transform);
}

// Lifts the current object by step a0 (0..3) of the game's table; v0 = 1 for another a0.
GVDA_FUNC(func_802A3DD4) {
    const int32_t step = gpr_s(ctx, reg::a0);
    if (step < 0 || step > 3) {
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    const uint32_t object = current(rdram);
    object::pos_y::store(rdram, object, object::pos_y::load(rdram, object) + static_cast<float>(lb(rdram, lift_steps + step)));
    set_gpr(ctx, reg::v0, 0);
}

// Places the current object at its home plus the tuning offsets and scales it by the
// tuning percentage.
GVDA_FUNC(func_802A3C18) {
    const uint32_t object = current(rdram);
    object::pos_x::store(rdram, object, object::home_x::load(rdram, object) + static_cast<float>(lh(rdram, tuning_x)));
    object::pos_y::store(rdram, object, object::home_y::load(rdram, object) + static_cast<float>(lh(rdram, tuning_y)));
    object::pos_z::store(rdram, object, object::home_z::load(rdram, object) + static_cast<float>(lh(rdram, tuning_z)));
    set_f32(ctx, 12, static_cast<float>(lh(rdram, tuning_scale)) / 100.0f + 1.0f);
    GVDA_CALL(func_8029F430);
}
