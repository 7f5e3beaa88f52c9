// Menu-segment mesh conversion from packed point and face arrays.
#include "../menu/11_135.h"
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;
using menu::call_with;

namespace {

constexpr uint32_t timer_start = 0x801B63AC;
constexpr uint32_t trace_name = 0x801B63BC;
constexpr uint32_t msg_face_kind = 0x801B63CC;
constexpr uint32_t msg_point_kind = 0x801B63E4;
constexpr uint32_t msg_too_many_points = 0x801B63FC;
constexpr uint32_t msg_no_faces = 0x801B641C;
constexpr uint32_t timer_end = 0x801B6450;

// The limit is exclusive: a count of 3000 is refused and 2999 is the largest accepted, so the
// table of 3000 words always has room for one pointer per point.
constexpr uint32_t max_points = 3000;
constexpr uint32_t table_bytes = 4 * max_points;
constexpr uint32_t type_point = 0x100;
constexpr uint32_t type_face = 0x80;
// With this bit set in the shape's flags, each point's normal is its normalised position, so the
// shape is lit as if it bulged out from its origin.
constexpr uint32_t normals_from_positions = 0x10;

// Shape record fields.
constexpr uint32_t shape_faces = 0x1C;
constexpr uint32_t shape_points = 0x20;
constexpr uint32_t shape_materials = 0x2C;
constexpr uint32_t shape_flags = 0x44;

// Point and face object fields.
constexpr uint32_t point_position = 0x20;
constexpr uint32_t point_normal = 0x2C;
constexpr uint32_t face_normal = 0x24;
constexpr uint32_t face_material = 0x44;

// The null test must come first, since the flags are loaded through the group pointer. Bit 0 marks
// a group whose first member is a packed source record.
bool raw_group(uint8_t* rdram, uint32_t group) {
    return group != 0 && (menu_group::flags::load(rdram, group) & 1) != 0;
}

// The mesh source record held by a raw group: its first member.
uint32_t source_of(uint8_t* rdram, uint32_t group) {
    // Both loads are unchecked, so call this only for a group that passed raw_group.
    return menu_group_entry::member_object::load(rdram, menu_group::first_entry::load(rdram, group));
}

} // namespace

// Turns the packed points and faces of shape a0 into point and face objects with summed,
// normalised point normals, gathered in two groups that replace the source groups; then
// assigns the faces their materials.
GVDA_FUNC(func_80185A18) {
    const uint32_t shape = gpr(ctx, reg::a0);
    call_with(rdram, ctx, fn::func_8018C44C, {timer_start});
    scene::trace_push(rdram, ctx, trace_name);
    const uint32_t materials = lw(rdram, shape + shape_materials);
    const uint32_t face_group = lw(rdram, shape + shape_faces);
    const uint32_t point_group = lw(rdram, shape + shape_points);
    // Both groups must be raw. Otherwise the conversion is skipped and the shape keeps its groups,
    // but the material step at the end still runs.
    if (raw_group(rdram, face_group) && raw_group(rdram, point_group)) {
        const uint32_t points = source_of(rdram, point_group);
        const uint32_t faces = source_of(rdram, face_group);
        // The fixed strides below, 6 bytes per point and 8 per face, hold only for sources whose
        // word at +0x04 is 1.
        if (lw(rdram, faces + 0x04) != 1) {
            scene::fatal(rdram, ctx, msg_face_kind);
            return;
        }
        if (lw(rdram, points + 0x04) != 1) {
            scene::fatal(rdram, ctx, msg_point_kind);
            return;
        }
        const uint32_t point_count = lw(rdram, points + 0x00);
        if (point_count >= max_points) {
            scene::fatal(rdram, ctx, msg_too_many_points);
            return;
        }
        const uint32_t table = call_with(rdram, ctx, fn::func_8019BD90, {table_bytes});
        // Taken before the first point is made, so that the grouping call after the loop can tell
        // the new points from older objects.
        const uint32_t mark = lw(rdram, global::newest_object);
        const uint32_t packed_points = lw(rdram, points + 0x08);
        for (uint32_t i = 0; i < point_count; ++i) {
            // A packed point is three signed halfwords without padding: point 2 starts at byte 12,
            // with x at 12, y at 14 and z at 16.
            const uint32_t element = packed_points + 6 * i;
            const float x = static_cast<float>(lh(rdram, element + 0));
            const float y = static_cast<float>(lh(rdram, element + 2));
            const float z = static_cast<float>(lh(rdram, element + 4));
            scene::call_xyz(rdram, ctx, fn::func_8019764C, x, y, z);
            const uint32_t point = gpr(ctx, reg::v0);
            // The face loop adds into this field, so it has to start from zero.
            scene::store_vec3(rdram, point + point_normal, {0.0f, 0.0f, 0.0f});
            // Faces name their corners by packed index; this table turns such an index into the
            // point object.
            sw(rdram, table + 4 * i, point);
        }
        const uint32_t new_points = call_with(rdram, ctx, fn::func_8017D76C, {type_point, mark, 0});
        // Read again after the points are finished, so that the range for the face group starts
        // behind them.
        const uint32_t face_mark = lw(rdram, global::newest_object);
        const uint32_t face_count = lw(rdram, faces + 0x00);
        const uint32_t packed_faces = lw(rdram, faces + 0x08);
        for (uint32_t j = 0; j < face_count; ++j) {
            scene::call_xyz(rdram, ctx, fn::func_80197764, 1.0f, 1.0f, 1.0f);
            const uint32_t face = gpr(ctx, reg::v0);
            // A packed face is four unsigned halfwords, the material and then three point indices:
            // face 3 starts at byte 24 and has its indices at 26, 28 and 30.
            const uint32_t element = packed_faces + 8 * j;
            sw(rdram, face + face_material, lhu(rdram, element + 0));
            uint32_t corners[3];
            for (uint32_t k = 0; k < 3; ++k) {
                const uint32_t index = lhu(rdram, element + 2 + 2 * k);
                // The index is unsigned, so one comparison covers the whole range: with 10 points,
                // 9 is the last valid index.
                if (index >= point_count) {
                    // The working table holds only the points of this shape.
                    bad_game_data("func_80185A18: face %u of shape 0x%08X uses point %u of %u", j, shape, index,
                                  point_count);
                }
                corners[k] = lw(rdram, table + 4 * index);
            }
            // The corners are handed over before the face normal is loaded from +0x24 below.
            call_with(rdram, ctx, fn::func_80197904, {face, corners[0], corners[1], corners[2]});
            const scene::Vec3 n = scene::load_vec3(rdram, face + face_normal);
            for (const uint32_t point : corners) {
                const scene::Vec3 sum = scene::load_vec3(rdram, point + point_normal);
                // The sum stays unnormalised until all faces are in. A point shared by faces with
                // normals (0, 1, 0) and (1, 0, 0) holds (1, 1, 0) here and ends near (0.707,
                // 0.707, 0).
                scene::store_vec3(rdram, point + point_normal, {sum.x + n.x, sum.y + n.y, sum.z + n.z});
            }
        }
        const bool from_positions = (lw(rdram, shape + shape_flags) & normals_from_positions) != 0;
        for (uint32_t i = 0; i < point_count; ++i) {
            const uint32_t point = lw(rdram, table + 4 * i);
            if (from_positions) {
                // Replaces the summed normal altogether: a point at (0, 3, 4) ends with (0, 0.6,
                // 0.8).
                scene::store_vec3(rdram, point + point_normal, scene::load_vec3(rdram, point + point_position));
            }
            call_with(rdram, ctx, fn::func_80194D34, {point + point_normal});
        }
        call_with(rdram, ctx, fn::func_8019BB44, {table});
        const uint32_t new_faces = call_with(rdram, ctx, fn::func_8017D76C, {type_face, face_mark, 0});
        // The shape keeps its source groups until both new groups exist.
        sw(rdram, shape + shape_faces, new_faces);
        sw(rdram, shape + shape_points, new_points);
    }
    if (materials != 0) {
        // Loaded again because the conversion may have replaced the group read at the start.
        const uint32_t faces_now = lw(rdram, shape + shape_faces);
        if (faces_now == 0) {
            scene::fatal(rdram, ctx, msg_no_faces);
            return;
        }
        call_with(rdram, ctx, fn::func_8017B1A4, {faces_now, materials});
    }
    scene::trace_pop(rdram, ctx);
    call_with(rdram, ctx, fn::func_8018C598, {timer_end});
}
