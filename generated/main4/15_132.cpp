// Object utility routines: distances, turning, spawning from descriptors, copies and small
// queries.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_101.h"

#include <cmath>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

// Spawn descriptor.
namespace descriptor {
using flags = Field<int16_t, 0x00>;
using model = Field<int16_t, 0x02>;
using behaviour = Field<uint32_t, 0x04>;
using yaw_range = Field<int16_t, 0x08>;
using spread_argument = Field<int16_t, 0x0A>;
using speed_base = Field<float, 0x0C>;
using speed_spread = Field<float, 0x10>;
using rise_base = Field<float, 0x14>;
using rise_spread = Field<float, 0x18>;
using scale_base = Field<float, 0x1C>;
using scale_spread = Field<float, 0x20>;
} // namespace descriptor

constexpr int16_t random_yaw = 0x0002;
constexpr int16_t random_offsets = 0x0004;
constexpr int16_t random_move = 0x0008;
constexpr int16_t on_level_below = 0x0020;
constexpr int16_t half_turn = 0x0040;
constexpr int16_t yaw_offset = 0x0080;

float random_spread(uint8_t* rdram, velkor_context* ctx, int16_t range) {
    set_f32(ctx, 12, static_cast<float>(range));
    GVDA_CALL(func_802A2F14);
    return get_f32(ctx, 0);
}

} // namespace

// f0 = the horizontal distance between objects a0 and a1.
GVDA_FUNC(func_8029E27C) {
    const uint32_t a = gpr(ctx, reg::a0), b = gpr(ctx, reg::a1);
    const float dx = object::pos_x::load(rdram, a) - object::pos_x::load(rdram, b);
    const float dz = object::pos_z::load(rdram, a) - object::pos_z::load(rdram, b);
    set_f32(ctx, 0, std::sqrt(dx * dx + dz * dz));
}

// Turns the angle a0 toward a1 the short way by at most a2; v0 the new angle.
GVDA_FUNC(func_8029E530) {
    const int16_t current = static_cast<int16_t>(gpr(ctx, reg::a0));
    const int16_t target = static_cast<int16_t>(gpr(ctx, reg::a1));
    const int16_t step = static_cast<int16_t>(gpr(ctx, reg::a2));
    const int16_t d = static_cast<int16_t>(target - current);
    int32_t result;
    if (d < 0) {
        result = d < -step ? current - step : target;
    } else {
        result = step < d ? current + step : target;
    }
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int16_t>(result)));
}

// Turns the active object's yaw toward a0 by at most a1 and keeps the change; v0 = 1 when the
// yaw stayed.
GVDA_FUNC(func_8029E5EC) {
    const int16_t target = static_cast<int16_t>(gpr(ctx, reg::a0));
    const int16_t step = static_cast<int16_t>(gpr(ctx, reg::a1));
    const int16_t old = object::heading_s16::load(rdram, active(rdram));
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(old));
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(target));
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(step));
    GVDA_CALL(func_8029E530);
    const uint32_t turned = gpr(ctx, reg::v0);
    object::heading::store(rdram, active(rdram), static_cast<int32_t>(turned));
    const int16_t now = object::heading_s16::load(rdram, active(rdram));
    const int16_t change = static_cast<int16_t>(now - old);
    object::angular_speed_y::store(rdram, active(rdram), change);
    set_gpr(ctx, reg::v0, change == 0 ? 1 : 0);
}

// v0 = the yaw from object a0 to object a1.
GVDA_FUNC(func_8029E694) {
    const uint32_t a = gpr(ctx, reg::a0), b = gpr(ctx, reg::a1);
    set_f32(ctx, 12, object::pos_z::load(rdram, b) - object::pos_z::load(rdram, a));
    set_f32(ctx, 14, object::pos_x::load(rdram, b) - object::pos_x::load(rdram, a));
    GVDA_CALL(func_8037A9A8);
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int16_t>(gpr(ctx, reg::v0))));
}

// Places object a0 at the integer point (a1, a2, a3).
GVDA_FUNC(func_8029E914) {
    const uint32_t o = gpr(ctx, reg::a0);
    object::pos_x::store(rdram, o, static_cast<float>(static_cast<int16_t>(gpr(ctx, reg::a1))));
    object::pos_y::store(rdram, o, static_cast<float>(static_cast<int16_t>(gpr(ctx, reg::a2))));
    object::pos_z::store(rdram, o, static_cast<float>(static_cast<int16_t>(gpr(ctx, reg::a3))));
}

// Spawns a child of a0 from the spawn descriptor a1 with its random spreads; v0 the child.
GVDA_FUNC(func_8029EB04) {
    const uint32_t parent = gpr(ctx, reg::a0);
    const uint32_t d = gpr(ctx, reg::a1);
    set_gpr(ctx, reg::a0, parent);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(descriptor::model::load(rdram, d)));
    set_gpr(ctx, reg::a2, descriptor::behaviour::load(rdram, d));
    GVDA_CALL(func_8029EDCC);
    const uint32_t e = gpr(ctx, reg::v0);
    const int16_t flags = descriptor::flags::load(rdram, d);

    if (flags & random_yaw) {
        GVDA_CALL(func_80383BB0);
        object::heading::store(rdram, e, gpr_s(ctx, reg::v0));
    }
    if (flags & half_turn) {
        const float r = random_spread(rdram, ctx, descriptor::yaw_range::load(rdram, d));
        const int16_t turned = static_cast<int16_t>(object::heading_s16::load(rdram, e) + 0x8000);
        object::heading::store(rdram, e, trunc_w(static_cast<float>(turned) + r));
    }
    if (flags & yaw_offset) {
        const float r = random_spread(rdram, ctx, descriptor::yaw_range::load(rdram, d));
        object::heading::store(rdram, e, trunc_w(static_cast<float>(object::heading_s16::load(rdram, e)) + r));
    }
    if (flags & on_level_below) {
        set_f32(ctx, 12, object::pos_x::load(rdram, e));
        set_f32(ctx, 14, object::pos_z::load(rdram, e));
        GVDA_CALL(func_80381BA0);
        object::pos_y::store(rdram, e, get_f32(ctx, 0));
    }
    const uint32_t spread = f32_to_bits(static_cast<float>(descriptor::spread_argument::load(rdram, d)));
    if (flags & random_offsets) {
        set_gpr(ctx, reg::a0, e);
        set_gpr(ctx, reg::a1, spread);
        GVDA_CALL(func_802A308C);
    }
    if (flags & random_move) {
        set_gpr(ctx, reg::a0, e);
        set_gpr(ctx, reg::a1, spread);
        GVDA_CALL(func_802A2FC0);
    }

    float u = random_unit(rdram, ctx);
    object::forward_speed::store(rdram, e, descriptor::speed_base::load(rdram, d) + u * descriptor::speed_spread::load(rdram, d));
    u = random_unit(rdram, ctx);
    object::vel_y::store(rdram, e, descriptor::rise_base::load(rdram, d) + u * descriptor::rise_spread::load(rdram, d));
    u = random_unit(rdram, ctx);
    const float scale = descriptor::scale_base::load(rdram, d) + u * descriptor::scale_spread::load(rdram, d);
    set_gpr(ctx, reg::a0, e);
    set_gpr(ctx, reg::a1, f32_to_bits(scale));
    GVDA_CALL(func_8029F404);
    set_gpr(ctx, reg::v0, e);
}

// Copies position and both angle triples of object a1 into object a0.
GVDA_FUNC(func_8029F0E0) {
    const uint32_t e = gpr(ctx, reg::a0), s = gpr(ctx, reg::a1);
    GVDA_CALL(func_8029F120);
    set_gpr(ctx, reg::a0, e);
    set_gpr(ctx, reg::a1, s);
    GVDA_CALL(func_8029F148);
}

// Sets bit 0x0001 of the active object's node flags.
GVDA_FUNC(func_8029F820) { GVDA_CALL(func_8029F620); }

// v0 = the object list that the script word at a0 names (8 for a command word).
GVDA_FUNC(func_8029F914) {
    const uint32_t w = lw(rdram, gpr(ctx, reg::a0));
    set_gpr(ctx, reg::v0, w >= 0x01000000u ? 8 : w >> 16);
}

// Hands on what func_8029F9EC finds for the record a0.
GVDA_FUNC(func_8029F95C) {
    StackFrame frame(ctx, 0x20);
    set_gpr(ctx, reg::a1, frame.slot(0x1C));
    GVDA_CALL(func_8029F9EC);
}

// Sets the active object's forward speed to f12 * f14, or the player's forward speed times
// f14 when that is not below it.
GVDA_FUNC(func_8029FE00) {
    const float a = get_f32(ctx, 12), b = get_f32(ctx, 14);
    const float t = a * b;
    const float lower = player::forward_speed::load(rdram, player::address);
    object::forward_speed::store(rdram, active(rdram), lower < t ? t : player::forward_speed::load(rdram, player::address) * b);
}

// v0 = 1 on the last frame of the active object's animation.
GVDA_FUNC(func_8029FFA4) {
    const uint32_t o = active(rdram);
    const int16_t frame = object::animation_frame::load(rdram, o);
    const int16_t count = lh(rdram, object::animation::load(rdram, active(rdram)) + 0x08);
    set_gpr(ctx, reg::v0, frame == count - 1 ? 1 : 0);
}

// v0 = bit 0x800 of the player's action.
GVDA_FUNC(func_802A0114) {
    set_gpr(ctx, reg::v0, (player::action::load(rdram, player::address) & 0x800u) != 0 ? 1 : 0);
}
