// Child objects, object transforms and path following.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Waypoint: s16 index (-1: the end marker), s16 x, y, z.
constexpr uint32_t waypoint_size = 8;
constexpr int16_t end_marker = -1;
using waypoint_index = Field<int16_t, 0>;

using path_first = Field<uint32_t, 0xFC>;
using path_current = Field<uint32_t, 0x100>;
using path_state = Field<uint32_t, 0x104>;
using path_pitch = Field<uint32_t, 0x108>;
using path_heading = Field<uint32_t, 0x10C>;

uint32_t field(uint32_t obj, uint32_t k) { return obj + object::variable(k); }

int32_t waypoint_coordinate(uint8_t* rdram, uint32_t waypoint, uint32_t axis) {
    return lh(rdram, waypoint + 2 + 2 * axis);
}

} // namespace

// Spawns a child of a2 (model a3, script stack word 0) raised by a0 and scaled by a1;
// v0 = the child, or 0 when no record is free.
GVDA_FUNC(func_8029EE24) {
    const int16_t height = static_cast<int16_t>(gpr(ctx, reg::a0));
    const uint32_t scale = gpr(ctx, reg::a1);
    if (lw(rdram, global::free_object_list) == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    set_gpr(ctx, reg::a0, gpr(ctx, reg::a2));
    set_gpr(ctx, reg::a1, gpr(ctx, reg::a3));
    set_gpr(ctx, reg::a2, stack_arg(rdram, ctx, 0));
    GVDA_CALL(func_8029EDCC);
    const uint32_t child = gpr(ctx, reg::v0);
    object::pos_y::store(rdram, child, object::pos_y::load(rdram, child) + static_cast<float>(height));
    set_gpr(ctx, reg::a0, child);
    set_gpr(ctx, reg::a1, scale);
    GVDA_CALL(func_8029F404);
    set_gpr(ctx, reg::v0, child);
}

// Spawns a child of stack word 0 (model, script: stack words 1, 2) with parameter a0 at
// the offset (a1, a2, a3) turned by its angles; v0 = the child.
GVDA_FUNC(func_8029EF64) {
    const int16_t parameter = static_cast<int16_t>(gpr(ctx, reg::a0));
    const uint32_t dx = static_cast<uint32_t>(static_cast<int16_t>(gpr(ctx, reg::a1)));
    const uint32_t dy = static_cast<uint32_t>(static_cast<int16_t>(gpr(ctx, reg::a2)));
    const uint32_t dz = static_cast<uint32_t>(static_cast<int16_t>(gpr(ctx, reg::a3)));
    const uint32_t parent = stack_arg(rdram, ctx, 0);
    set_gpr(ctx, reg::a0, parent);
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, stack_arg(rdram, ctx, 1));
    set_gpr(ctx, reg::a3, stack_arg(rdram, ctx, 2));
    GVDA_CALL(func_8029ED20);
    const uint32_t child = gpr(ctx, reg::v0);
    set_gpr(ctx, reg::a0, child);
    set_gpr(ctx, reg::a1, parent);
    GVDA_CALL(func_8029F0E0);
    set_gpr(ctx, reg::a0, child);
    set_gpr(ctx, reg::a1, dx);
    set_gpr(ctx, reg::a2, dy);
    set_gpr(ctx, reg::a3, dz);
    GVDA_CALL(func_8029E8BC);
    set_gpr(ctx, reg::a0, child);
    GVDA_CALL(func_8029EF20);
    object::parameter::store(rdram, child, parameter);
    object::parameter_word::store(rdram, child, (static_cast<uint32_t>(parameter) & 0xFF) << 16);
    set_gpr(ctx, reg::v0, child);
}

// Places object a0 at reference a1's position plus (a2, a3, stack word 0) turned by the
// reference's heading, with the reference's heading.
GVDA_FUNC(func_802A2674) {
    const uint32_t placed = gpr(ctx, reg::a0), reference = gpr(ctx, reg::a1);
    const float x = bits_to_f32(gpr(ctx, reg::a2)), y = bits_to_f32(gpr(ctx, reg::a3));
    const float z = bits_to_f32(stack_arg(rdram, ctx, 0));
    const uint16_t h = static_cast<uint16_t>(object::heading_s16::load(rdram, reference));
    const float c = cosine(rdram, h), s = sine(rdram, h);
    const float turned_x = x * c + z * s;
    const float turned_z = z * c - x * s;
    object::heading::store(rdram, placed, object::heading::load(rdram, reference));
    object::pos_x::store(rdram, placed, object::pos_x::load(rdram, reference) + turned_x);
    object::pos_y::store(rdram, placed, object::pos_y::load(rdram, reference) + y);
    object::pos_z::store(rdram, placed, object::pos_z::load(rdram, reference) + turned_z);
}

// Adds the vector of fields a2.. of object a0, turned by its transform, to fields a1..
GVDA_FUNC(func_802A2804) {
    const uint32_t obj = gpr(ctx, reg::a0);
    const uint32_t i = static_cast<uint32_t>(static_cast<int16_t>(gpr(ctx, reg::a1)));
    const uint32_t j = static_cast<uint32_t>(static_cast<int16_t>(gpr(ctx, reg::a2)));
    const float x = lwc1(rdram, field(obj, j)), y = lwc1(rdram, field(obj, j + 1)), z = lwc1(rdram, field(obj, j + 2));
    const uint32_t m = obj + object::transform;
    for (uint32_t c = 0; c < 3; ++c) {
        const float turned = (x * lwc1(rdram, m + 4 * c) + y * lwc1(rdram, m + 16 + 4 * c)) + z * lwc1(rdram, m + 32 + 4 * c);
        swc1(rdram, field(obj, i + c), lwc1(rdram, field(obj, i + c)) + turned);
    }
}

// Builds object a0's transform from the position at fields a1.. and the angles at
// fields a2..
GVDA_FUNC(func_802A2930) {
    const uint32_t obj = gpr(ctx, reg::a0);
    const uint32_t i = static_cast<uint32_t>(static_cast<int16_t>(gpr(ctx, reg::a1)));
    const uint32_t j = static_cast<uint32_t>(static_cast<int16_t>(gpr(ctx, reg::a2)));
    StackFrame frame(ctx, 0x30);
    const uint32_t translation = frame.slot(0x18), angles = frame.slot(0x24);
    for (uint32_t k = 0; k < 3; ++k) {
        sw(rdram, translation + 4 * k, lw(rdram, field(obj, i + k)));
        sh(rdram, angles + 2 * k, static_cast<uint16_t>(lw(rdram, field(obj, j + k))));
    }
    set_gpr(ctx, reg::a0, obj + object::transform);
    set_gpr(ctx, reg::a1, translation);
    set_gpr(ctx, reg::a2, angles);
    GVDA_CALL(func_80379440);
}

// Copies the current object's first angle triple into its second.
GVDA_FUNC(func_802A2C1C) {
    const uint32_t obj = lw(rdram, global::current_object);
    object::rotation_x::store(rdram, obj, object::angle_x::load(rdram, obj));
    object::rotation_y::store(rdram, obj, object::heading::load(rdram, obj));
    object::rotation_z::store(rdram, obj, object::angle_z::load(rdram, obj));
}

// Steers the current object along its path; v0 = 1 when it passed a waypoint, -1 when
// that was the last one, else 0.
GVDA_FUNC(func_802A2C5C) {
    const uint32_t obj = lw(rdram, global::current_object);
    if (path_state::load(rdram, obj) == 0) {
        path_current::store(rdram, obj, path_first::load(rdram, obj));
        path_state::store(rdram, obj, 0x8000);
    }
    const uint32_t cur = path_current::load(rdram, obj);
    const uint32_t next =
        waypoint_index::load(rdram, cur + waypoint_size) == end_marker ? path_first::load(rdram, obj) : cur + waypoint_size;
    path_state::store(rdram, obj, static_cast<uint32_t>(waypoint_index::load(rdram, cur)) | 0x8000);
    float segment[3], target[3];
    const float position[3] = {object::pos_x::load(rdram, obj), object::pos_y::load(rdram, obj),
                               object::pos_z::load(rdram, obj)};
    for (uint32_t axis = 0; axis < 3; ++axis) {
        segment[axis] = static_cast<float>(waypoint_coordinate(rdram, next, axis) - waypoint_coordinate(rdram, cur, axis));
        target[axis] = static_cast<float>(waypoint_coordinate(rdram, next, axis)) - position[axis];
    }
    const float tx = target[0], ty = target[1], tz = target[2];
    set_f32(ctx, 12, tz * tz + tx * tx);
    GVDA_CALL(func_80323A50);
    const float d = get_f32(ctx, 0);
    set_f32(ctx, 12, tz);
    set_f32(ctx, 14, tx);
    GVDA_CALL(func_8037A9A8);
    path_heading::store(rdram, obj, gpr(ctx, reg::v0));
    set_f32(ctx, 12, d);
    set_f32(ctx, 14, -ty);
    GVDA_CALL(func_8037A9A8);
    path_pitch::store(rdram, obj, gpr(ctx, reg::v0));
    uint32_t result = 0;
    if ((segment[0] * tx + segment[1] * ty) + segment[2] * tz <= 0.0f) {
        path_current::store(rdram, obj, next);
        result = waypoint_index::load(rdram, next + waypoint_size) == end_marker ? 0xFFFFFFFF : 1;
    }
    set_gpr(ctx, reg::v0, result);
}

// Moves the current object straight along its heading by its second speed.
GVDA_FUNC(func_802A5620) {
    const uint32_t obj = lw(rdram, global::current_object);
    const uint16_t h = static_cast<uint16_t>(object::heading_s16::load(rdram, obj));
    const float v = object::speed_2::load(rdram, obj);
    object::vel_x::store(rdram, obj, v * cosine(rdram, h));
    object::vel_z::store(rdram, obj, v * -sine(rdram, h));
    object::pos_x::store(rdram, obj, object::pos_x::load(rdram, obj) + object::vel_x::load(rdram, obj));
    object::pos_z::store(rdram, obj, object::pos_z::load(rdram, obj) + object::vel_z::load(rdram, obj));
}
