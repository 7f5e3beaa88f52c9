// Particle launch, swinging object and small routines.
#include "gvda/game.h"
#include "gvda/records.h"
#include "14_143.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;

namespace {

constexpr uint32_t minimum_rise = 0x803306A8;   // f32 per parameter
constexpr uint32_t high_launch_odds = 0x80337B80; // f64
constexpr uint32_t model_flags = global::data_8036131c; // s8
constexpr uint32_t render_object = global::display_ancestor_24;

using variant = Field<int32_t, 0xF0>;
using launch_f4 = Field<float, 0xF4>;
using word_f8 = Field<int32_t, 0xF8>;
using word_fc = Field<int32_t, 0xFC>;
using pitch_s16 = Field<int16_t, 0xC6>;
using swing_factor = Field<float, 0x1AC>;
using launch_fc = Field<float, 0xFC>;
constexpr uint32_t swing_step_routine = 0x802B9AF8; // its own address names its division break

// +0xF0 = trunc(r x 10.0) and a random yaw, the start of every launch.
void launch_variant_and_yaw(uint8_t* rdram, velkor_context* ctx) {
    const float r = random_unit(rdram, ctx);
    variant::store(rdram, current(rdram), trunc_w(r * 10.0f));
    const uint32_t yaw = random_u16(rdram, ctx);
    object::heading::store(rdram, current(rdram), static_cast<int32_t>(yaw));
}

void rise_step(uint8_t* rdram, velkor_context* ctx, uint32_t next, float speed) {
    set_gpr(ctx, reg::a0, next);
    set_gpr(ctx, reg::a1, f32_to_bits(speed));
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(word_fc::load(rdram, current(rdram))));
    GVDA_CALL(func_802B9A78);
}

void swing_step(uint8_t* rdram, velkor_context* ctx, uint32_t next, int32_t speed) {
    set_gpr(ctx, reg::a0, next);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(speed));
    GVDA_CALL(func_802B9AF8);
}

float sign_of(uint8_t* rdram, velkor_context* ctx, int32_t value) {
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(value));
    GVDA_CALL(func_802A3604);
    return static_cast<float>(gpr_s(ctx, reg::v0));
}

} // namespace

// v0 = 1 when the timer passed a0 or the object stands on a floor of kind 1 or 10, else 0.
GVDA_FUNC(func_802B8434) {
    const uint32_t o = current(rdram);
    const int16_t floor = object::kind_word_1b8_s16::load(rdram, o);
    const bool done = object::state_timer::load(rdram, o) > gpr_s(ctx, reg::a0) || floor == 1 || floor == 10;
    set_gpr(ctx, reg::v0, done ? 1 : 0);
}

// Launch with a random variant and yaw, rising fast or slow by chance.
GVDA_FUNC(func_802B84AC) {
    launch_variant_and_yaw(rdram, ctx);
    const float r = random_unit(rdram, ctx);
    object::vel_y::store(rdram, current(rdram), ldc1(rdram, high_launch_odds) > static_cast<double>(r) ? 80.0f : 20.0f);
    object::forward_speed::store(rdram, current(rdram), 10.0f);
    object::gravity::store(rdram, current(rdram), -1.0f);
    const float r3 = random_unit(rdram, ctx);
    launch_f4::store(rdram, current(rdram), r3 + 1.0f);
}

// Launch with a random variant and yaw, rising slowly.
GVDA_FUNC(func_802B85B0) {
    launch_variant_and_yaw(rdram, ctx);
    object::vel_y::store(rdram, current(rdram), 10.0f);
    object::forward_speed::store(rdram, current(rdram), 0.0f);
    launch_f4::store(rdram, current(rdram), 7.0f);
}

// Floating particle: moves and wobbles, rises at least at its kind's speed, and on the floor
// leaves a child in its place.
GVDA_FUNC(func_802B8C38) {
    GVDA_CALL(func_802A2320);
    set_gpr(ctx, reg::a0, 78);
    GVDA_CALL(func_802A2348);
    GVDA_CALL(func_802B8654);
    set_gpr(ctx, reg::a0, 900);
    GVDA_CALL(func_802B8434);
    if (gpr(ctx, reg::v0) == 1) {
        remove_object(rdram, ctx, current(rdram));
    }
    const int32_t k = object::parameter::load(rdram, current(rdram));
    const float least = lwc1(rdram, minimum_rise + 4 * static_cast<uint32_t>(k));
    if (object::vel_y::load(rdram, current(rdram)) < least) {
        object::vel_y::store(rdram, current(rdram), least);
    }
    if ((object::move_status::load(rdram, current(rdram)) & 1) != 0) {
        if (object::parameter::load(rdram, current(rdram)) == 0) {
            spawn_child(rdram, ctx, current(rdram), 144, 0x130018E8);
        } else {
            spawn_child(rdram, ctx, current(rdram), 0, 0x1300180C);
        }
        remove_object(rdram, ctx, current(rdram));
    }
    object::vertical_offset::store(rdram, current(rdram), object::scale_y::load(rdram, current(rdram)) * 14.0f);
}

// Launch spread over x and z, with a random variant, spin factor and phase.
GVDA_FUNC(func_802B8D68) {
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, f32_to_bits(80.0f));
    GVDA_CALL(func_802A308C);
    const float r1 = random_unit(rdram, ctx);
    variant::store(rdram, current(rdram), trunc_w(r1 * 10.0f));
    uint32_t o = current(rdram);
    object::vel_y::store(rdram, o, 7.0f);
    object::forward_speed::store(rdram, o, 35.0f);
    launch_f4::store(rdram, o, 3.0f);
    const float r2 = random_unit(rdram, ctx);
    launch_fc::store(rdram, current(rdram), static_cast<float>(static_cast<double>(r2) * 1.75));
    object::gravity::store(rdram, current(rdram), 1.0f);
    const float r3 = random_unit(rdram, ctx);
    word_f8::store(rdram, current(rdram), trunc_w(r3 * 64.0f));
}

// Swing step at speed a1: on the frame that completes a half turn the action becomes a0, and
// +0xF8 marks it.
GVDA_FUNC(func_802B9AF8) {
    const int32_t next = gpr_s(ctx, reg::a0);
    const int32_t speed = static_cast<int16_t>(gpr(ctx, reg::a1));
    object::vel_y::store(rdram, current(rdram), 0.0f);
    object::angular_speed_x::store(rdram, current(rdram), speed);
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(speed));
    GVDA_CALL(func_802A3674);
    const int32_t magnitude = gpr_s(ctx, reg::v0);
    division_guard(0x8000, magnitude, swing_step_routine, 0); // 0x8000 / -1 cannot overflow
    const int32_t frames = static_cast<int32_t>(div32(0x8000, magnitude).lo);
    const uint32_t o = current(rdram);
    if (object::state_timer::load(rdram, o) + 1 == frames) {
        object::state::store(rdram, o, next);
        word_f8::store(rdram, o, next);
    }
}

// Copies the three words at a1 to a0.
GVDA_FUNC(func_802B98D4) {
    const uint32_t to = gpr(ctx, reg::a0);
    const uint32_t from = gpr(ctx, reg::a1);
    for (uint32_t i = 0; i < 12; i += 4) {
        sw(rdram, to + i, lw(rdram, from + i));
    }
}

// +0xFC = the parent's parameter.
GVDA_FUNC(func_802B9BB4) {
    const uint32_t o = current(rdram);
    word_fc::store(rdram, o, object::parameter::load(rdram, object::parent::load(rdram, o)));
}

// Swinging object: a five-action cycle of rises and swings, rocking pitch and roll by the swing
// speed and moving along the swing.
GVDA_FUNC(func_802B9BD8) {
    const float k = swing_factor::load(rdram, current(rdram));
    word_f8::store(rdram, current(rdram), 0);
    if (object::reference_distance::load(rdram, current(rdram)) < 1000.0f) {
        object_sound_2(rdram, ctx, 0x400D0001);
    }
    switch (object::state::load(rdram, current(rdram))) {
    case 0:
        object::state::store(rdram, current(rdram), object::parameter::load(rdram, current(rdram)) != 0 ? 3 : 1);
        break;
    case 1: rise_step(rdram, ctx, 2, 10.0f); break;
    case 2: swing_step(rdram, ctx, 3, 512); break;
    case 3: rise_step(rdram, ctx, 4, -10.0f); break;
    case 4: swing_step(rdram, ctx, 1, -512); break;
    default: break;
    }
    uint32_t o = current(rdram);
    const int32_t speed = object::angular_speed_x::load(rdram, o);
    const uint32_t swing = speed < 0 ? 0u - static_cast<uint32_t>(speed) : static_cast<uint32_t>(speed);
    object::angle_x::store(rdram, o, static_cast<int32_t>(static_cast<uint32_t>(object::angle_x::load(rdram, o)) + swing));
    object::rotation_x::store(rdram, o, static_cast<int32_t>(static_cast<uint32_t>(object::rotation_x::load(rdram, o)) + swing));
    object::rotation_y::store(rdram, o, object::heading::load(rdram, o));
    if (object::angle_x::load(rdram, o) != 0) {
        const uint32_t index = static_cast<uint16_t>(pitch_s16::load(rdram, o)) >> 4;
        const float sine = lwc1(rdram, sine_table + 4 * index);
        const float cosine = lwc1(rdram, cosine_table + 4 * index);
        const float forward = k * sine * sign_of(rdram, ctx, object::angular_speed_x::load(rdram, current(rdram)));
        object::forward_speed::store(rdram, current(rdram), forward);
        const float rise = k * cosine * sign_of(rdram, ctx, object::angular_speed_x::load(rdram, current(rdram)));
        object::vel_y::store(rdram, current(rdram), rise);
    }
    o = current(rdram);
    if (word_f8::load(rdram, o) == 1) {
        object::angular_speed_x::store(rdram, o, 0);
        object::rotation_x::store(rdram, o, object::rotation_x::load(rdram, o) & ~0x7FFF);
    }
    GVDA_CALL(func_802A2644);
    GVDA_CALL(func_803839CC);
}

// The model address +0x218 by bit 1 of the model flags.
GVDA_FUNC(func_802B9E94) {
    set_gpr(ctx, reg::a0, (lb(rdram, model_flags) & 2) != 0 ? 0x0707768C : 0x070775B4);
    GVDA_CALL(func_80277F50);
    object::collision_data::store(rdram, current(rdram), gpr(ctx, reg::v0));
}

// Display node, call mode 1: the word at (node +0x08) + 0x18 = the address of the drawn
// object's +0xF4; v0 = 0.
GVDA_FUNC(func_802BA2B0) {
    if (gpr_s(ctx, reg::a0) == 1) {
        const uint32_t node = gpr(ctx, reg::a1);
        sw(rdram, lw(rdram, node + 0x08) + 0x18, lw(rdram, render_object) + 0xF4);
    }
    set_gpr(ctx, reg::v0, 0);
}
