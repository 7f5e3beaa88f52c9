// Object proximity tests, wall bounce, wander and child spawning.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

constexpr uint32_t debris_model = 116;
constexpr uint32_t debris_script = 0x13003068;
constexpr int32_t wander_turn = 320;

// Wall query record: the point, the vertical offset and the radius; the first wall found.
namespace wall_query {
constexpr uint32_t x = 0x00, y = 0x04, z = 0x08, offset = 0x0C, radius = 0x10;
constexpr uint32_t first_wall = 0x18;
} // namespace wall_query

// 1 when (f32)(r * r) is above the squared distance between the points.
uint32_t within(float px, float py, float pz, float x, float y, float z, int32_t r) {
    const float dx = px - x, dy = py - y, dz = pz - z;
    const float squared = (dx * dx + dy * dy) + dz * dz;
    return static_cast<float>(static_cast<int32_t>(mult32(r, r).lo)) > squared ? 1 : 0;
}

} // namespace

// v0 = 1 when the primary object's display position lies strictly within a3 of (f12, f14, a2).
GVDA_FUNC(func_802E5208) {
    const uint32_t p = lw(rdram, global::reference_object);
    set_gpr(ctx, reg::v0,
            within(object::node_pos_x::load(rdram, p), object::node_pos_y::load(rdram, p),
                   object::node_pos_z::load(rdram, p), get_f32(ctx, 12), get_f32(ctx, 14),
                   bits_to_f32(gpr(ctx, reg::a2)), gpr_s(ctx, reg::a3)));
}

// v0 = 1 when object a0 lies strictly within stack word 0 of (a1, a2, a3).
GVDA_FUNC(func_802E52B8) {
    const uint32_t o = gpr(ctx, reg::a0);
    set_gpr(ctx, reg::v0,
            within(object::pos_x::load(rdram, o), object::pos_y::load(rdram, o), object::pos_z::load(rdram, o),
                   bits_to_f32(gpr(ctx, reg::a1)), bits_to_f32(gpr(ctx, reg::a2)), bits_to_f32(gpr(ctx, reg::a3)),
                   static_cast<int32_t>(stack_arg(rdram, ctx, 0))));
}

// v0 = 1 when the angle b (a1) lies strictly within a2 of the angle a (a0).
GVDA_FUNC(func_802E55D0) {
    const uint16_t d = static_cast<uint16_t>(gpr(ctx, reg::a1) - gpr(ctx, reg::a0));
    const uint32_t w = gpr(ctx, reg::a2);
    const float sin_d = sine(rdram, d);
    const bool inside =
        sin_d > sine(rdram, 0u - w) && sine(rdram, w) > sin_d && cosine(rdram, d) > 0.0f;
    set_gpr(ctx, reg::v0, inside ? 1 : 0);
}

// Moves the active object out of the walls around (f12, f14, a2) and turns it off a wall
// hit with the direction (a3, stack word 0); v0 = 0 after a wall contact, else 1.
GVDA_FUNC(func_802E405C) {
    const float dx = bits_to_f32(gpr(ctx, reg::a3));
    const float dz = bits_to_f32(stack_arg(rdram, ctx, 0));
    const float x = get_f32(ctx, 12), y = get_f32(ctx, 14), z = bits_to_f32(gpr(ctx, reg::a2));
    StackFrame frame(ctx, 0x68);
    const uint32_t query = frame.slot(0x30);
    const uint32_t reflected_x = frame.slot(0x28), reflected_z = frame.slot(0x2C);
    swc1(rdram, query + wall_query::x, x);
    swc1(rdram, query + wall_query::y, y);
    swc1(rdram, query + wall_query::z, z);
    swc1(rdram, query + wall_query::offset, object::hit_height::load(rdram, active(rdram)) * 0.5f);
    swc1(rdram, query + wall_query::radius, object::hit_radius::load(rdram, active(rdram)));
    set_gpr(ctx, reg::a0, query);
    GVDA_CALL(func_80380E8C);
    if (gpr(ctx, reg::v0) == 0) {
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    const uint32_t o = active(rdram);
    object::pos_x::store(rdram, o, lwc1(rdram, query + wall_query::x));
    object::pos_y::store(rdram, o, lwc1(rdram, query + wall_query::y));
    object::pos_z::store(rdram, o, lwc1(rdram, query + wall_query::z));
    const uint32_t wall = lw(rdram, query + wall_query::first_wall);
    set_f32(ctx, 12, dx);
    set_f32(ctx, 14, dz);
    set_gpr(ctx, reg::a2, f32_to_bits(surface::normal_x::load(rdram, wall)));
    set_gpr(ctx, reg::a3, f32_to_bits(surface::normal_y::load(rdram, wall)));
    swc1(rdram, frame.outgoing_arg(0), surface::normal_z::load(rdram, wall));
    sw(rdram, frame.outgoing_arg(1), reflected_x);
    sw(rdram, frame.outgoing_arg(2), reflected_z);
    GVDA_CALL(func_802E3FAC);
    // The bearing of the reflected direction: z in f12, x in f14, as for every heading.
    set_f32(ctx, 12, lwc1(rdram, reflected_z));
    set_f32(ctx, 14, lwc1(rdram, reflected_x));
    GVDA_CALL(func_8037A9A8);
    object::heading::store(rdram, active(rdram), gpr_s(ctx, reg::v0));
    set_gpr(ctx, reg::v0, 0);
}

// Object a0 wanders around the centre (a1, a2): now and then a new target within a3 of it,
// and every call a turn toward the target.
GVDA_FUNC(func_802E54B0) {
    const uint32_t o = gpr(ctx, reg::a0);
    const float cx = bits_to_f32(gpr(ctx, reg::a1)), cz = bits_to_f32(gpr(ctx, reg::a2));
    const float range = static_cast<float>(gpr_s(ctx, reg::a3));
    if (trunc_w(random_unit(rdram, ctx) * 50.0f) == 0) {
        object::home_x::store(rdram, o, cx + (2.0f * range * random_unit(rdram, ctx) - range));
        object::home_z::store(rdram, o, cz + (2.0f * range * random_unit(rdram, ctx) - range));
    }
    set_f32(ctx, 12, object::home_z::load(rdram, o) - object::pos_z::load(rdram, o));
    set_f32(ctx, 14, object::home_x::load(rdram, o) - object::pos_x::load(rdram, o));
    GVDA_CALL(func_8037A9A8);
    set_gpr(ctx, reg::a1, gpr(ctx, reg::v0));
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(object::heading::load(rdram, o)));
    set_gpr(ctx, reg::a2, wander_turn);
    GVDA_CALL(func_8029E530);
    object::heading::store(rdram, o, gpr_s(ctx, reg::v0));
}

// Spawns a1 (a signed byte) debris children of a0 with random speeds and headings.
GVDA_FUNC(func_802E5760) {
    const uint32_t parent = gpr(ctx, reg::a0);
    const int8_t count = static_cast<int8_t>(gpr(ctx, reg::a1));
    for (int32_t i = 0; i < count; ++i) {
        set_gpr(ctx, reg::a0, parent);
        set_gpr(ctx, reg::a1, debris_model);
        set_gpr(ctx, reg::a2, debris_script);
        GVDA_CALL(func_8029EDCC);
        const uint32_t child = gpr(ctx, reg::v0);
        object::forward_speed::store(rdram, child, random_unit(rdram, ctx) * 20.0f);
        object::vel_y::store(rdram, child, random_unit(rdram, ctx) * 40.0f + 20.0f);
        GVDA_CALL(func_80383BB0);
        object::heading::store(rdram, child, gpr_s(ctx, reg::v0));
    }
}
