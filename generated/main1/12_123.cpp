// Object pool set-up, object update passes and draw-time callbacks.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t pair_entries = 60;
constexpr uint32_t zone_label = 0x803377B0;
constexpr uint16_t stepped = 0x20; // +0x02: the object's step ran this frame

void set_stepped(uint8_t* rdram, uint32_t obj, bool ran) {
    const uint16_t flags = object::node_flags::load(rdram, obj);
    object::node_flags::store(rdram, obj, ran ? flags | stepped : flags & ~stepped);
}

// Steps 1-3 of the holder callbacks: places the held object of the object being drawn
// through the matrix of a2 relative to the kind-276 ancestor.
void place_held_object(uint8_t* rdram, velkor_context* ctx, bool reference_only) {
    const uint32_t matrix = gpr(ctx, reg::a2);
    if (gpr(ctx, reg::a0) == 1) {
        const uint32_t holder = lw(rdram, global::display_ancestor_24);
        const uint32_t held = object::held::load(rdram, holder);
        if ((!reference_only || holder == lw(rdram, global::reference_object)) && held != 0) {
            StackFrame frame(ctx, 0x60);
            const uint32_t buffer = frame.slot(0x18);
            set_gpr(ctx, reg::a0, buffer);
            set_gpr(ctx, reg::a1, matrix);
            set_gpr(ctx, reg::a2, lw(rdram, lw(rdram, global::display_ancestor_276) + 0x34));
            GVDA_CALL(func_8029DE80);
            set_gpr(ctx, reg::a0, buffer);
            set_gpr(ctx, reg::a1, held);
            GVDA_CALL(func_8029DCD4);
            set_gpr(ctx, reg::a0, held);
            GVDA_CALL(func_8029F188);
        }
    }
    set_gpr(ctx, reg::v0, 0);
}

} // namespace

// Runs the step of every object from a1 up to list head a0; v0 = how many.
GVDA_FUNC(func_8029CB34) {
    const uint32_t head = gpr(ctx, reg::a0);
    uint32_t count = 0;
    BoundedWalk walk(object::pool_count, "object list");
    for (uint32_t obj = gpr(ctx, reg::a1); obj != head && walk.next(); ++count) {
        sw(rdram, global::current_object, obj);
        set_stepped(rdram, obj, true);
        GVDA_CALL(func_80385C00);
        obj = object::next::load(rdram, obj);
    }
    set_gpr(ctx, reg::v0, count);
}

// Runs the step of the objects from a1 up to list head a0 that pass the activity
// tests; v0 = how many were visited.
GVDA_FUNC(func_8029CBC8) {
    const uint32_t head = gpr(ctx, reg::a0);
    uint32_t count = 0;
    BoundedWalk walk(object::pool_count, "object list");
    for (uint32_t obj = gpr(ctx, reg::a1); obj != head && walk.next(); ++count) {
        sw(rdram, global::current_object, obj);
        bool run = false;
        const uint32_t flags = lw(rdram, global::object_update_flags);
        if ((flags & 0x10) == 0) {
            if (obj == lw(rdram, global::reference_object) && (flags & 0x8) == 0) {
                run = true;
            }
            if ((object::interaction_kind::load(rdram, obj) & 0x804) != 0 && (flags & 0x8) == 0) {
                run = true;
            }
            if ((object::active_u16::load(rdram, obj) & 0x30) != 0) {
                run = true;
            }
        }
        set_stepped(rdram, obj, run);
        if (run) {
            GVDA_CALL(func_80385C00);
        }
        obj = object::next::load(rdram, obj);
    }
    set_gpr(ctx, reg::v0, count);
}

// Sets up the object system: globals, pair table, lists, the pool's records and its
// block pool.
GVDA_FUNC(func_8029D1E8) {
    sh(rdram, global::event_flags, 0);
    sw(rdram, global::object_update_flags, 0);
    sw(rdram, global::reference_object, 0);
    sh(rdram, global::watched_value, 0);
    for (uint32_t n = 0; n < pair_entries; ++n) {
        sb(rdram, global::pair_table + 2 * n, 0);
        sb(rdram, global::pair_table + 2 * n + 1, 0);
    }
    GVDA_CALL(func_802CABAC);
    GVDA_CALL(func_802C99B8);
    set_gpr(ctx, reg::a0, global::list_heads);
    GVDA_CALL(func_802C9A3C);
    GVDA_CALL(func_80385BF0);
    GVDA_CALL(func_8029D1D8);
    for (uint32_t n = 0; n < object::pool_count; ++n) {
        const uint32_t obj = object::pool + object::size * n;
        object::active::store(rdram, obj, 0);
        set_gpr(ctx, reg::a0, obj);
        GVDA_CALL(func_8037C3D0);
    }
    set_gpr(ctx, reg::a0, 2048);
    set_gpr(ctx, reg::a1, 0);
    GVDA_CALL(func_80278B98);
    sw(rdram, global::handler_block_pool, gpr(ctx, reg::v0));
    sw(rdram, global::object_list_heads, global::list_heads);
    GVDA_CALL(func_803835A4);
}

// Draw callback: places the held object of the object being drawn.
GVDA_FUNC(func_8029D890) { place_held_object(rdram, ctx, false); }

// Draw callback: the zone of the floor below the reference object into node a1.
GVDA_FUNC(func_8029DBD4) {
    const uint32_t node = gpr(ctx, reg::a1);
    const uint32_t reference = lw(rdram, global::reference_object);
    if (gpr(ctx, reg::a0) != 1 || reference == 0) {
        node::selected_case::store(rdram, node, 0);
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    sw(rdram, global::camera_updating, 1);
    StackFrame frame(ctx, 0x28);
    const uint32_t surface_word = frame.slot(0x1C);
    set_f32(ctx, 12, object::pos_x::load(rdram, reference));
    set_f32(ctx, 14, object::pos_y::load(rdram, reference));
    set_gpr(ctx, reg::a2, lw(rdram, reference + 0xA8));
    set_gpr(ctx, reg::a3, surface_word);
    GVDA_CALL(func_80381900);
    const uint32_t surface = lw(rdram, surface_word);
    if (surface != 0) {
        const int8_t zone = surface::room_s8::load(rdram, surface);
        sh(rdram, global::watched_value, static_cast<uint16_t>(zone));
        const int16_t k = static_cast<int16_t>(zone - 1);
        set_gpr(ctx, reg::a0, zone_label);
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(zone));
        GVDA_CALL(func_802CA5B8);
        if (k >= 0) {
            node::selected_case::store(rdram, node, k);
        }
    }
    set_gpr(ctx, reg::v0, 0);
}

// Draw callback: places the held object when the object being drawn is the reference
// object.
GVDA_FUNC(func_802B1BB0) { place_held_object(rdram, ctx, true); }
