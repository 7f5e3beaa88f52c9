// Object routines and list helpers 0x802C5B54-0x802C9E5C.
#include "gvda/game.h"
#include "gvda/records.h"

#include "../main7/18_101.h"

using namespace gvda;
using namespace gvda::records;
using gvda::main7::cur;
using gvda::main7::other;

namespace {

constexpr uint32_t game_mode = 0x80361250;    // s16
constexpr uint32_t music_on_flag = 0x80361264; // s16

void second_sequence(uint8_t* rdram, velkor_context* ctx, uint32_t a1, uint32_t a2, uint32_t a3) {
    set_gpr(ctx, reg::a0, 19);
    set_gpr(ctx, reg::a1, a1);
    set_gpr(ctx, reg::a2, a2);
    set_gpr(ctx, reg::a3, a3);
    GVDA_CALL(func_80321E48);
}

float floor_below(uint8_t* rdram, velkor_context* ctx, uint32_t obj, uint32_t surface_slot) {
    set_f32(ctx, 12, object::pos_x::load(rdram, obj));
    set_f32(ctx, 14, object::pos_y::load(rdram, obj));
    set_gpr(ctx, reg::a2, f32_to_bits(object::pos_z::load(rdram, obj)));
    set_gpr(ctx, reg::a3, surface_slot);
    GVDA_CALL(func_80381900);
    return get_f32(ctx, 0);
}

// Walks the node n: its first child's walk, or n's object is deactivated when it has no
// child. The ring step that follows runs only while n's next node is n itself, and would walk
// n again without end; that node was walked here, so the walk ends. The depth is bounded by
// the object count (one step per node), so a child chain that loops back ends too.
void walk_nodes(uint8_t* rdram, velkor_context* ctx, uint32_t n, BoundedWalk& walk) {
    if (!walk.next()) {
        return;
    }
    const uint32_t child = node::first_child::load(rdram, n);
    if (child != 0) {
        walk_nodes(rdram, ctx, child, walk);
    } else {
        set_gpr(ctx, reg::a0, n);
        GVDA_CALL(func_802CA028);
    }
}

} // namespace

// Music controller: starts the second sequence in mode 10, then loud or soft by where the
// reference object stands.
GVDA_FUNC(func_802C5B54) {
    if (lw(rdram, cur(rdram) + 0xF8) == 0) {
        if (lh(rdram, game_mode) == 10) {
            second_sequence(rdram, ctx, 45, 20, 200);
            sw(rdram, cur(rdram) + 0xF8, lw(rdram, cur(rdram) + 0xF8) + 1);
        }
        return;
    }
    StackFrame frame(ctx, 0x28);
    const uint32_t surface_slot = frame.slot(0x1C);
    floor_below(rdram, ctx, other(rdram), surface_slot);
    const uint32_t surface = lw(rdram, surface_slot);
    const int16_t t = surface != 0 ? lh(rdram, surface) : 0;
    GVDA_CALL(func_802A3CFC);
    if (gpr(ctx, reg::v0) == 1 || t == 26) {
        second_sequence(rdram, ctx, 0, 78, 50);
        sh(rdram, music_on_flag, 1);
    } else {
        second_sequence(rdram, ctx, 45, 20, 200);
        sh(rdram, music_on_flag, 0);
    }
    const int16_t mode = lh(rdram, game_mode);
    if (mode == 0 || mode == 10) {
        set_gpr(ctx, reg::a0, 0x400F4001);
        GVDA_CALL(func_802CA190);
    } else {
        set_gpr(ctx, reg::a0, 300);
        GVDA_CALL(func_80321F48);
        sw(rdram, cur(rdram) + 0xF8, 0);
    }
}

// Creates two children 358 to either side; the second faces the other way.
GVDA_FUNC(func_802C60AC) {
    StackFrame frame(ctx, 0x28);
    uint32_t second = 0;
    for (const int32_t x : {-358, 358}) {
        set_gpr(ctx, reg::a0, 0);
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(x));
        set_gpr(ctx, reg::a2, 0);
        set_gpr(ctx, reg::a3, 0);
        sw(rdram, frame.outgoing_arg(0), cur(rdram));
        sw(rdram, frame.outgoing_arg(1), 53);
        sw(rdram, frame.outgoing_arg(2), 0x13002A7C);
        GVDA_CALL(func_8029EF64);
        second = gpr(ctx, reg::v0);
    }
    sw(rdram, second + 0xC8, lw(rdram, second + 0xC8) + 0x8000);
}

// Rises on frame 0; from frame 8 tilts ever faster up to 0x4000, then state 5.
GVDA_FUNC(func_802C72B4) {
    const uint32_t obj = cur(rdram);
    const int32_t t = object::state_timer::load(rdram, obj);
    if (t == 0) {
        object::vel_y::store(rdram, obj, 40.0f);
    }
    if (t >= 8) {
        sw(rdram, obj + 0x114, lw(rdram, obj + 0x114) + 256);
        sw(rdram, obj + 0xD0, lw(rdram, obj + 0xD0) + lw(rdram, obj + 0x114));
        if (lw_s(rdram, obj + 0xD0) > 0x4000) {
            sw(rdram, obj + 0x114, 0);
            sw(rdram, obj + 0xD0, 0x4000);
            object::state::store(rdram, obj, 5);
        }
    }
}

// Turns in place with animation 0; v0 = 1 on frame 31.
GVDA_FUNC(func_802C85A4) {
    object::forward_speed::store(rdram, cur(rdram), 0.0f);
    set_gpr(ctx, reg::a0, 0);
    set_gpr(ctx, reg::a1, f32_to_bits(1.0f));
    GVDA_CALL(func_8029F514);
    const uint32_t obj = cur(rdram);
    sw(rdram, obj + 0x118, 1024);
    sw(rdram, obj + 0xC8, lw(rdram, obj + 0xC8) + lw(rdram, obj + 0x118));
    set_gpr(ctx, reg::v0, object::state_timer::load(rdram, obj) == 31 ? 1 : 0);
}

// Unlinks B (a1) from its list and puts it after A (a0), by the next links only.
GVDA_FUNC(func_802C9984) {
    const uint32_t a = gpr(ctx, reg::a0);
    const uint32_t b = gpr(ctx, reg::a1);
    const uint32_t next = object::next::load(rdram, b);
    const uint32_t prev = object::previous::load(rdram, b);
    object::previous::store(rdram, next, prev);
    object::next::store(rdram, prev, next);
    object::next::store(rdram, b, object::next::load(rdram, a));
    object::next::store(rdram, a, b);
}

// Deactivates the objects under the node a0.
GVDA_FUNC(func_802C9AD8) {
    BoundedWalk walk(object::pool_count, "object node tree");
    walk_nodes(rdram, ctx, gpr(ctx, reg::a0), walk);
}

// Snaps the object a0 onto its floor when it lies within 10 below to 2 above it.
GVDA_FUNC(func_802C9E5C) {
    const uint32_t o = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x28);
    const float fh = floor_below(rdram, ctx, o, frame.slot(0x1C));
    object::floor_height::store(rdram, o, fh);
    const float y = object::pos_y::load(rdram, o);
    const float floor = object::floor_height::load(rdram, o);
    if (y < floor + 2.0f && y > floor - 10.0f) {
        object::pos_y::store(rdram, o, floor);
        object::move_status::store(rdram, o, object::move_status::load(rdram, o) | 0x02);
    }
}
