// Object lists, object release and the second overlap pass.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t list_heads = 13;
constexpr uint32_t list_head_size = 0x68;
constexpr uint32_t reference_miss = 0x2; // bit of +0x190: the reference object missed

bool is_reference(uint8_t* rdram, uint32_t obj) { return lw(rdram, global::reference_object) == obj; }

} // namespace

// Hands the stored support object to the carrying routine.
GVDA_FUNC(func_802C8EC0) {
    const uint32_t carried = lw(rdram, global::player_support_object);
    if ((lw(rdram, global::object_update_flags) & 0x40) == 0 && lw(rdram, global::reference_object) != 0 &&
        carried != 0) {
        set_gpr(ctx, reg::a0, 1);
        set_gpr(ctx, reg::a1, carried);
        GVDA_CALL(func_802C8BC8);
    }
}

// Second overlap test of objects a0 and a1 as vertical cylinders; v0 = 1 on overlap.
GVDA_FUNC(func_802C91EC) {
    const uint32_t a = gpr(ctx, reg::a0), b = gpr(ctx, reg::a1);
    const float bottom_a = object::pos_y::load(rdram, a) - object::hit_down_offset::load(rdram, a);
    const float bottom_b = object::pos_y::load(rdram, b) - object::hit_down_offset::load(rdram, b);
    const float dx = object::pos_x::load(rdram, a) - object::pos_x::load(rdram, b);
    const float dz = object::pos_z::load(rdram, a) - object::pos_z::load(rdram, b);
    const float radii = object::hurt_radius::load(rdram, b) + object::hurt_radius::load(rdram, a);
    set_f32(ctx, 12, dz * dz + dx * dx);
    GVDA_CALL(func_80323A50);
    const float dist = get_f32(ctx, 0);
    if (is_reference(rdram, a)) {
        object::interaction_sub_flags::store(rdram, b, object::interaction_sub_flags::load(rdram, b) | reference_miss);
    }
    uint32_t overlap = 0;
    if (radii > dist) {
        const float top_a = bottom_a + object::hit_height::load(rdram, a);
        const float top_b = bottom_b + object::hurt_height::load(rdram, b);
        if (!(bottom_a > top_b) && !(bottom_b > top_a)) {
            if (is_reference(rdram, a)) {
                object::interaction_sub_flags::store(rdram, b,
                                                     object::interaction_sub_flags::load(rdram, b) & ~reference_miss);
            }
            overlap = 1;
        }
    }
    set_gpr(ctx, reg::v0, overlap);
}

// Tests object a0 against the list members from a1 up to (not including) a2.
GVDA_FUNC(func_802C93F8) {
    const uint32_t a = gpr(ctx, reg::a0), end = gpr(ctx, reg::a2);
    if (object::overlap_off::load(rdram, a) != 0) {
        return;
    }
    BoundedWalk walk(object::pool_count, "object list");
    for (uint32_t b = gpr(ctx, reg::a1); b != end && walk.next(); b = object::next::load(rdram, b)) {
        if (object::overlap_off::load(rdram, b) != 0) {
            continue;
        }
        set_gpr(ctx, reg::a0, a);
        set_gpr(ctx, reg::a1, b);
        GVDA_CALL(func_802C8FE4);
        if (gpr(ctx, reg::v0) != 0 && (lw(rdram, b + 0x200) << 1) != 0) {
            set_gpr(ctx, reg::a0, a);
            set_gpr(ctx, reg::a1, b);
            GVDA_CALL(func_802C91EC);
        }
    }
}

// Makes the thirteen list heads from a0 on empty.
GVDA_FUNC(func_802C9A3C) {
    const uint32_t first = gpr(ctx, reg::a0);
    for (uint32_t i = 0; i < list_heads; ++i) {
        const uint32_t head = first + i * list_head_size;
        object::next::store(rdram, head, head);
        object::previous::store(rdram, head, head);
    }
}

// Releases object a0: out of its sounds, its display parent and its list, onto the free
// list.
GVDA_FUNC(func_802C9B68) {
    const uint32_t obj = gpr(ctx, reg::a0);
    object::active::store(rdram, obj, 0);
    object::held::store(rdram, obj, 0);
    object::draw_matrix::store(rdram, obj, 0);
    set_gpr(ctx, reg::a0, obj + object::sound_position);
    GVDA_CALL(func_80321584);
    set_gpr(ctx, reg::a0, obj);
    GVDA_CALL(func_8037C0BC);
    set_gpr(ctx, reg::a0, global::object_parent_node);
    set_gpr(ctx, reg::a1, obj);
    GVDA_CALL(func_8037C044);
    object::node_flags::store(rdram, obj, object::node_flags::load(rdram, obj) & ~0x4);
    object::node_flags::store(rdram, obj, object::node_flags::load(rdram, obj) & ~0x1);
    set_gpr(ctx, reg::a0, global::free_list_head_record);
    set_gpr(ctx, reg::a1, obj);
    GVDA_CALL(func_802C9984);
}

// Marks object a0 inactive.
GVDA_FUNC(func_802CA028) { object::active::store(rdram, gpr(ctx, reg::a0), 0); }
