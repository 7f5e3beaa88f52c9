// Object position, saved-point and transform helpers.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_101.h"

#include <cmath>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

constexpr uint32_t wall_push_threshold = 0x803377F8; // f64 of the game image
constexpr uint32_t wall_height_threshold = global::data_80337808; // f64 of the game image
constexpr uint32_t puff_script = 0x130009A4;

// Wall query record.
namespace wall_query {
constexpr uint32_t x = 0x00, y = 0x04, z = 0x08, radius = 0x0C, height = 0x10;
constexpr uint32_t count = 0x16; // s16
constexpr uint32_t surfaces = 0x18;
} // namespace wall_query

} // namespace

// Pushes the active object out of walls with the height offset f12 and radius f14, when f14 is
// above a threshold of the game image.
GVDA_FUNC(func_802A113C) {
    StackFrame frame(ctx, 0x20);
    const float offset = get_f32(ctx, 12), radius = get_f32(ctx, 14);
    swc1(rdram, frame.slot(0x20), offset);
    swc1(rdram, frame.slot(0x24), radius);
    if (!(static_cast<double>(radius) > ldc1(rdram, wall_push_threshold))) {
        return;
    }
    const uint32_t o = active(rdram);
    set_gpr(ctx, reg::a0, o + 0xA0);
    set_gpr(ctx, reg::a1, o + 0xA4);
    set_gpr(ctx, reg::a2, o + 0xA8);
    set_gpr(ctx, reg::a3, f32_to_bits(offset));
    swc1(rdram, frame.outgoing_arg(0), radius);
    GVDA_CALL(func_80380DE8);
}

// v0 = 1 when the script of record a0 is the segmented script a1.
GVDA_FUNC(func_802A1554) {
    const uint32_t record = gpr(ctx, reg::a0);
    set_gpr(ctx, reg::a0, gpr(ctx, reg::a1));
    GVDA_CALL(func_80277F50);
    set_gpr(ctx, reg::v0, gpr(ctx, reg::v0) == object::behaviour_script::load(rdram, record) ? 1 : 0);
}

// v0 = 0 when the active object lies in the x-z box (f12..f14, a2..a3) around its saved point,
// else 1.
GVDA_FUNC(func_802A1774) {
    const float x_low = get_f32(ctx, 12), x_high = get_f32(ctx, 14);
    const float z_low = bits_to_f32(gpr(ctx, reg::a2)), z_high = bits_to_f32(gpr(ctx, reg::a3));
    const uint32_t o = active(rdram);
    const float x = object::pos_x::load(rdram, o), z = object::pos_z::load(rdram, o);
    const float hx = object::home_x::load(rdram, o), hz = object::home_z::load(rdram, o);
    const bool inside = x >= hx + x_low && x <= hx + x_high && z >= hz + z_low && z <= hz + z_high;
    set_gpr(ctx, reg::v0, inside ? 0 : 1);
}

// The active object's position becomes its saved point.
GVDA_FUNC(func_802A184C) {
    const uint32_t o = active(rdram);
    object::pos_x::store(rdram, o, object::home_x::load(rdram, o));
    object::pos_y::store(rdram, o, object::home_y::load(rdram, o));
    object::pos_z::store(rdram, o, object::home_z::load(rdram, o));
}

// Back to the saved point, at rest.
GVDA_FUNC(func_802A188C) {
    GVDA_CALL(func_802A184C);
    object::forward_speed::store(rdram, active(rdram), 0.0f);
    object::vel_y::store(rdram, active(rdram), 0.0f);
}

// Spawns up to a1 puffs around record a0 with the spread a2.
GVDA_FUNC(func_802A1B8C) {
    StackFrame frame(ctx, 0x20);
    set_gpr(ctx, reg::a3, puff_script);
    sw(rdram, frame.outgoing_arg(0), 0);
    sw(rdram, frame.outgoing_arg(1), 116);
    GVDA_CALL(func_802A1A18);
}

// f0 = the active object's height distance from its saved point.
GVDA_FUNC(func_802A1C68) {
    const uint32_t o = active(rdram);
    set_f32(ctx, 0, std::fabs(object::home_y::load(rdram, o) - object::pos_y::load(rdram, o)));
}

// v0 = 1 when a wall touches the active object whose facing is more than a quarter turn from
// the object's yaw, else 0; the object is pushed out of the walls found.
GVDA_FUNC(func_802A1F3C) {
    StackFrame frame(ctx, 0x50);
    const uint32_t query = frame.slot(0x20);
    const float height = object::kind_float_128::load(rdram, active(rdram));
    swc1(rdram, frame.slot(0x18), height);
    swc1(rdram, frame.slot(0x1C), 10.0f);
    if (!(static_cast<double>(height) > ldc1(rdram, wall_height_threshold))) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    swc1(rdram, query + wall_query::radius, 10.0f);
    swc1(rdram, query + wall_query::height, height);
    const auto grid = [](float v) { return static_cast<float>(static_cast<int16_t>(trunc_w(v))); };
    uint32_t o = active(rdram);
    swc1(rdram, query + wall_query::x, grid(object::pos_x::load(rdram, o)));
    swc1(rdram, query + wall_query::y, grid(object::pos_y::load(rdram, o)));
    swc1(rdram, query + wall_query::z, grid(object::pos_z::load(rdram, o)));
    set_gpr(ctx, reg::a0, query);
    GVDA_CALL(func_80380E8C);
    const uint32_t found = gpr(ctx, reg::v0);
    sw(rdram, frame.slot(0x4C), found);
    if (found == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    o = active(rdram);
    object::pos_x::store(rdram, o, lwc1(rdram, query + wall_query::x));
    object::pos_y::store(rdram, o, lwc1(rdram, query + wall_query::y));
    object::pos_z::store(rdram, o, lwc1(rdram, query + wall_query::z));
    const int16_t count = lh(rdram, query + wall_query::count);
    const uint32_t wall = lw(rdram, query + wall_query::surfaces + 4 * static_cast<uint32_t>(count - 1));
    set_f32(ctx, 12, surface::normal_z::load(rdram, wall));
    set_f32(ctx, 14, surface::normal_x::load(rdram, wall));
    GVDA_CALL(func_8037A9A8);
    object::kind_words::store(rdram, active(rdram), gpr_s(ctx, reg::v0));
    o = active(rdram);
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(object::kind_words::load(rdram, o)));
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(object::heading::load(rdram, o)));
    GVDA_CALL(func_802A11A8);
    set_gpr(ctx, reg::v0, gpr_s(ctx, reg::v0) > 0x4000 ? 1 : 0);
}

// v0 = the angle from the active object's position toward its saved point.
GVDA_FUNC(func_802A2748) {
    const uint32_t o = active(rdram);
    set_f32(ctx, 12, object::home_z::load(rdram, o) - object::pos_z::load(rdram, o));
    set_f32(ctx, 14, object::home_x::load(rdram, o) - object::pos_x::load(rdram, o));
    GVDA_CALL(func_8037A9A8);
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int16_t>(gpr(ctx, reg::v0))));
}

// Places record a0 by its own transform combined with its parent's, and takes its position
// from the result.
GVDA_FUNC(func_802A2A84) {
    const uint32_t o = gpr(ctx, reg::a0);
    set_gpr(ctx, reg::a0, o);
    set_gpr(ctx, reg::a1, 44);
    set_gpr(ctx, reg::a2, 18);
    GVDA_CALL(func_802A2930);
    set_gpr(ctx, reg::a0, o);
    GVDA_CALL(func_8029F2EC);
    set_gpr(ctx, reg::a0, o + object::transform);
    set_gpr(ctx, reg::a1, o + object::transform);
    set_gpr(ctx, reg::a2, object::parent::load(rdram, o) + object::transform);
    GVDA_CALL(func_80379F60);
    object::pos_x::store(rdram, o, lwc1(rdram, o + 0x24C));
    object::pos_y::store(rdram, o, lwc1(rdram, o + 0x250));
    object::pos_z::store(rdram, o, lwc1(rdram, o + 0x254));
    object::draw_matrix::store(rdram, o, o + object::transform);
    set_f32(ctx, 12, 1.0f);
    GVDA_CALL(func_8029F430);
}

// Record a0 is drawn by its own transform, translated to its position.
GVDA_FUNC(func_802A2B28) {
    const uint32_t o = gpr(ctx, reg::a0);
    object::flags::store(rdram, o, object::flags::load(rdram, o) & ~0x200u);
    object::flags::store(rdram, o, object::flags::load(rdram, o) | 0x800u);
    swc1(rdram, o + 0x24C, object::pos_x::load(rdram, o));
    swc1(rdram, o + 0x250, object::pos_y::load(rdram, o));
    swc1(rdram, o + 0x254, object::pos_z::load(rdram, o));
}

// Gives record a0 the scale a2 + a1 * a random number in [0, 1) on all three axes.
GVDA_FUNC(func_802A2F5C) {
    const uint32_t o = gpr(ctx, reg::a0);
    const float spread = bits_to_f32(gpr(ctx, reg::a1)), base = bits_to_f32(gpr(ctx, reg::a2));
    GVDA_CALL(func_80383CB4);
    const uint32_t s = f32_to_bits(base + spread * get_f32(ctx, 0));
    set_gpr(ctx, reg::a0, o);
    set_gpr(ctx, reg::a1, s);
    set_gpr(ctx, reg::a2, s);
    set_gpr(ctx, reg::a3, s);
    GVDA_CALL(func_8029F3D0);
}
