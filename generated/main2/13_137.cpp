// Object field and movement routines.
#include "13_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;

namespace {

// Behaviour of the children of func_802A32AC, and the object count that limits them.
constexpr uint32_t burst_child_behaviour = 0x130007DC;
constexpr uint32_t object_count = global::s16_compared_212;
constexpr uint32_t scale_base_factor = global::f32_rom_data_constants; // f32 at 0x8033782C
constexpr uint32_t scale_random_factor = global::data_80337828;        // f32

// Parameter record of func_802A32AC.
namespace burst {
using parameter = Field<int8_t, 0x00>;
using count = Field<int8_t, 0x01>;
using model = Field<uint8_t, 0x02>;
using lift = Field<int8_t, 0x03>;
using speed_base = Field<int8_t, 0x04>;
using speed_range = Field<int8_t, 0x05>;
using rise_base = Field<int8_t, 0x06>;
using rise_range = Field<int8_t, 0x07>;
using value_e4 = Field<int8_t, 0x08>;
using value_12c = Field<int8_t, 0x09>;
using scale_base = Field<float, 0x0C>;
using scale_random = Field<float, 0x10>;
} // namespace burst

float random_fraction(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_80383CB4);
    return get_f32(ctx, 0);
}

float s8_float(int8_t value) { return static_cast<float>(value); }

} // namespace

// Gives the current object the behaviour a0 (converted by func_80277F50).
GVDA_FUNC(func_802A148C) {
    GVDA_CALL(func_80277F50);
    object::behaviour_script::store(rdram, current(rdram), gpr(ctx, reg::v0));
}

// Records the current object with the value a1.
GVDA_FUNC(func_802A1930) {
    sw(rdram, gpr(ctx, reg::sp), gpr(ctx, reg::a0));
    sh(rdram, global::data_8033c53e, static_cast<uint16_t>(gpr(ctx, reg::a1)));
    sw(rdram, global::anchored_object, current(rdram));
}

// Sets event flags 1 on the reference object when the height a2 (f32) exceeds the
// current object's +0x15C.
GVDA_FUNC(func_802A1960) {
    const uint32_t sp = gpr(ctx, reg::sp);
    sw(rdram, sp + 0, gpr(ctx, reg::a0));
    sw(rdram, sp + 4, gpr(ctx, reg::a1));
    sw(rdram, sp + 8, gpr(ctx, reg::a2));
    if (lwc1(rdram, sp + 8) > object::reference_distance::load(rdram, current(rdram))) {
        object::interaction::store(rdram, lw(rdram, global::reference_object), 1);
    }
}

// Stores f12 and f14 in the current object's +0x1F8 and +0x1FC.
GVDA_FUNC(func_802A19C8) {
    const uint32_t obj = current(rdram);
    sw(rdram, object::hit_radius::at(obj), get_fpr_bits(ctx, 12));
    sw(rdram, object::hit_height::at(obj), get_fpr_bits(ctx, 14));
}

// The standard movement step with argument 60.
GVDA_FUNC(func_802A2320) {
    set_gpr(ctx, reg::a0, 60);
    GVDA_CALL(func_802A21D4);
}

// Copies a1's place (lifted by its +0xDC) and angles into the record a0.
GVDA_FUNC(func_802A27B0) {
    const uint32_t out = gpr(ctx, reg::a0);
    const uint32_t obj = gpr(ctx, reg::a1);
    swc1(rdram, out + 0x20, object::pos_x::load(rdram, obj));
    swc1(rdram, out + 0x24, object::pos_y::load(rdram, obj) + object::vertical_offset::load(rdram, obj));
    swc1(rdram, out + 0x28, object::pos_z::load(rdram, obj));
    sh(rdram, out + 0x1A, static_cast<uint16_t>(object::angle_x::load(rdram, obj)));
    sh(rdram, out + 0x1C, static_cast<uint16_t>(object::heading::load(rdram, obj)));
    sh(rdram, out + 0x1E, static_cast<uint16_t>(object::angle_z::load(rdram, obj)));
}

// Advances the current object's second angle triple by its angular velocities.
GVDA_FUNC(func_802A2BC4) {
    const uint32_t obj = current(rdram);
    for (uint32_t k = 0; k < 3; ++k) {
        const uint32_t angle = object::rotation_x::at(obj) + 4 * k;
        sw(rdram, angle, lw(rdram, angle) + lw(rdram, object::angular_speed_x::at(obj) + 4 * k));
    }
}

// Clears three words and three halfwords of the record a0.
GVDA_FUNC(func_802A2ED4) {
    const uint32_t record = gpr(ctx, reg::a0);
    sw(rdram, record + 0x0, 0);
    sw(rdram, record + 0x4, 0);
    sw(rdram, record + 0x8, 0);
    sh(rdram, record + 0xC, 0);
    sh(rdram, record + 0xE, 0);
    sh(rdram, record + 0x10, 0);
}

// Builds the current object's transform, turns its local speeds into its velocity and
// moves it.
GVDA_FUNC(func_802A31E0) {
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, 44);
    set_gpr(ctx, reg::a2, 15);
    GVDA_CALL(func_802A2930);
    set_gpr(ctx, reg::a0, current(rdram));
    GVDA_CALL(func_802A3124);
    const uint32_t obj = current(rdram);
    object::pos_x::store(rdram, obj, object::vel_x::load(rdram, obj) + object::pos_x::load(rdram, obj));
    object::pos_y::store(rdram, obj, object::vel_y::load(rdram, obj) + object::pos_y::load(rdram, obj));
    object::pos_z::store(rdram, obj, object::vel_z::load(rdram, obj) + object::pos_z::load(rdram, obj));
}

// Spawns the burst of children that the parameter record a0 describes.
GVDA_FUNC(func_802A32AC) {
    const uint32_t params = gpr(ctx, reg::a0);
    int32_t n = burst::count::load(rdram, params);
    if (lh(rdram, object_count) > 150 && n > 10) {
        n = 10;
    }
    if (lh(rdram, object_count) > 210) {
        n = 0;
    }
    for (int32_t i = 0; i < n; ++i) {
        const float r1 = random_fraction(rdram, ctx);
        const float s = lwc1(rdram, scale_base_factor) * burst::scale_base::load(rdram, params) +
                        lwc1(rdram, scale_random_factor) * burst::scale_random::load(rdram, params) * r1;
        set_gpr(ctx, reg::a0, current(rdram));
        set_gpr(ctx, reg::a1, burst::model::load(rdram, params));
        set_gpr(ctx, reg::a2, burst_child_behaviour);
        GVDA_CALL(func_8029EDCC);
        const uint32_t child = gpr(ctx, reg::v0);
        object::parameter::store(rdram, child, burst::parameter::load(rdram, params));
        GVDA_CALL(func_80383BB0);
        object::heading::store(rdram, child, static_cast<int32_t>(gpr(ctx, reg::v0)));
        object::gravity::store(rdram, child, s8_float(burst::value_e4::load(rdram, params)));
        object::drag::store(rdram, child, s8_float(burst::value_12c::load(rdram, params)));
        object::pos_y::store(rdram, child,
                             object::pos_y::load(rdram, child) + s8_float(burst::lift::load(rdram, params)));
        const float r2 = random_fraction(rdram, ctx);
        object::forward_speed::store(rdram, child,
                                     s8_float(burst::speed_range::load(rdram, params)) * r2 +
                                         s8_float(burst::speed_base::load(rdram, params)));
        const float r3 = random_fraction(rdram, ctx);
        object::vel_y::store(rdram, child,
                             s8_float(burst::rise_range::load(rdram, params)) * r3 +
                                 s8_float(burst::rise_base::load(rdram, params)));
        set_gpr(ctx, reg::a0, child);
        set_gpr(ctx, reg::a1, f32_to_bits(s));
        set_gpr(ctx, reg::a2, f32_to_bits(s));
        set_gpr(ctx, reg::a3, f32_to_bits(s));
        GVDA_CALL(func_8029F3D0);
    }
}

// v0 = |a0| in 32 bits.
GVDA_FUNC(func_802A3674) {
    const uint32_t value = gpr(ctx, reg::a0);
    set_gpr(ctx, reg::v0, static_cast<int32_t>(value) < 0 ? 0u - value : value);
}

// Sets the scale axes of mask a0 to the interpolation from a2 to a3 at the current
// object's state time over a1 frames.
GVDA_FUNC(func_802A3B40) {
    const uint32_t mask = gpr(ctx, reg::a0);
    const float start = bits_to_f32(gpr(ctx, reg::a2));
    const float d = bits_to_f32(gpr(ctx, reg::a3)) - start;
    const float p = static_cast<float>(object::state_timer::load(rdram, current(rdram))) /
                    static_cast<float>(gpr_s(ctx, reg::a1));
    if ((mask & 1) != 0) {
        object::scale_x::store(rdram, current(rdram), start + p * d);
    }
    if ((mask & 2) != 0) {
        object::scale_y::store(rdram, current(rdram), start + p * d);
    }
    if ((mask & 4) != 0) {
        object::scale_z::store(rdram, current(rdram), start + p * d);
    }
}
