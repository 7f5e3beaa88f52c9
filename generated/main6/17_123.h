// Collision surface pools, the two spatial grids and their constants, shared by the
// collision loading and query routines.
#pragma once

#include "gvda/game.h"
#include "gvda/records.h"
#include "gvda/walk.h"

namespace gvda::collision {

constexpr uint32_t node_pool = records::global::data_8038ee98;      // u32 base: 8-byte list nodes
constexpr uint32_t surface_pool = records::global::data_8038ee9c;   // u32 base: 48-byte surfaces
constexpr uint32_t surface_capacity = records::global::data_8038eea0; // s16
constexpr uint32_t nodes_used = records::global::nodes_used;
constexpr uint32_t surfaces_used = records::global::surfaces_used;
constexpr uint32_t level_nodes_used = records::global::nodes_used_after_level;
constexpr uint32_t level_surfaces_used = records::global::surfaces_used_level_itself;
constexpr uint32_t static_grid = 0x8038BE98;
constexpr uint32_t dynamic_grid = records::global::data_8038d698;
constexpr uint32_t node_count = 7000;
constexpr uint32_t node_size = 8;
constexpr uint32_t surface_size = 48;
constexpr uint32_t cells = 16;
constexpr uint32_t cell_size = 24;
constexpr uint32_t row_size = cells * cell_size;

// The f64 classification limits of the game data.
constexpr uint32_t floor_limit = 0x8038BBB0;
constexpr uint32_t ceiling_limit = 0x8038BBB8;
constexpr uint32_t wall_x_low = 0x8038BBC0;
constexpr uint32_t wall_x_high = 0x8038BBC8;

enum List : uint32_t { floors = 0, ceilings = 1, walls = 2 };

// List node: {+0 next, +4 surface}.
inline uint32_t next_node(uint8_t* rdram, uint32_t n) { return lw(rdram, n); }
inline uint32_t node_surface(uint8_t* rdram, uint32_t n) { return lw(rdram, n + 4); }

// The head node of one list of a cell.
inline uint32_t cell_list(uint32_t grid, int32_t x, int32_t z, uint32_t list) {
    return grid + static_cast<uint32_t>(z) * row_size + static_cast<uint32_t>(x) * cell_size + 8 * list;
}

// Surface vertex coordinate: vertex v (0..2), axis a (0 x, 1 y, 2 z).
inline int16_t vertex(uint8_t* rdram, uint32_t s, int v, int a) {
    return lh(rdram, s + records::surface::vertices + static_cast<uint32_t>(6 * v + 2 * a));
}

// Query side: the wall-walk mode flag (s16) and the one-shot pass-through suppression (s16).
constexpr uint32_t walk_mode = records::global::camera_updating;
constexpr uint32_t no_pass_through = 0x80361182;
constexpr int16_t ignored_type = 0x72;

// The mode test shared by the floor, ceiling and wall walks: true when the surface is skipped.
inline bool mode_skips(uint8_t* rdram, uint32_t s) {
    if (lh(rdram, walk_mode) != 0) {
        return (records::surface::flags::load(rdram, s) & 0x02) != 0;
    }
    return records::surface::kind::load(rdram, s) == ignored_type;
}

// Grid cell of a coordinate in -8191..8191.
inline int32_t cell_of(int16_t c) { return ((c + 8192) >> 10) & 15; }
inline bool in_grid(int16_t c) { return c >= -8191 && c <= 8191; }

// The first node of one list of the cell of (x, z).
inline uint32_t first_node(uint8_t* rdram, uint32_t grid, int32_t x_cell, int32_t z_cell, uint32_t list) {
    return next_node(rdram, cell_list(grid, x_cell, z_cell, list));
}

// The three edge values of the x-z point against a surface's vertices (32-bit wrapping).
struct Edges {
    int32_t e1, e2, e3;
};
inline Edges edges(uint8_t* rdram, uint32_t s, int32_t x, int32_t z) {
    const auto w = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); };
    const int32_t x1 = vertex(rdram, s, 0, 0), z1 = vertex(rdram, s, 0, 2);
    const int32_t x2 = vertex(rdram, s, 1, 0), z2 = vertex(rdram, s, 1, 2);
    const int32_t x3 = vertex(rdram, s, 2, 0), z3 = vertex(rdram, s, 2, 2);
    return {w(w(int64_t{x2 - x1} * (z1 - z)) - w(int64_t{x1 - x} * (z2 - z1))),
            w(w(int64_t{z2 - z} * (x3 - x2)) - w(int64_t{z3 - z2} * (x2 - x))),
            w(w(int64_t{z3 - z} * (x1 - x3)) - w(int64_t{z1 - z3} * (x3 - x)))};
}

// The plane height over (x, z): -(nx x + nz z + d) / ny.
inline float plane_height(uint8_t* rdram, uint32_t s, float x, float z) {
    using namespace records;
    return -(surface::normal_x::load(rdram, s) * x + surface::normal_z::load(rdram, s) * z +
             surface::plane_offset::load(rdram, s)) /
           surface::normal_y::load(rdram, s);
}

// The floor walk (points inside when no edge value is negative; floors at most 78 above y)
// or the ceiling walk (no edge value positive; ceilings at most 78 below y) over the list
// from a0 at (a1, a2, a3): the height goes through the stack word at sp+0x10; v0 = the
// first surface that qualifies, or 0.
inline void height_walk(uint8_t* rdram, velkor_context* ctx, bool ceiling) {
    uint32_t node = gpr(ctx, reg::a0);
    const int32_t x = gpr_s(ctx, reg::a1);
    const int32_t y = gpr_s(ctx, reg::a2);
    const int32_t z = gpr_s(ctx, reg::a3);
    const uint32_t height = lw(rdram, gpr(ctx, reg::sp) + 0x10);
    BoundedWalk walk(node_count, ceiling ? "ceiling list" : "floor list");
    while (node != 0 && walk.next()) {
        const uint32_t s = node_surface(rdram, node);
        node = next_node(rdram, node);
        const Edges e = edges(rdram, s, x, z);
        const bool outside = ceiling ? (e.e1 > 0 || e.e2 > 0 || e.e3 > 0) : (e.e1 < 0 || e.e2 < 0 || e.e3 < 0);
        if (outside || mode_skips(rdram, s) || records::surface::normal_y::load(rdram, s) == 0.0f) {
            continue;
        }
        const float h = plane_height(rdram, s, static_cast<float>(x), static_cast<float>(z));
        if (ceiling ? static_cast<float>(y) - (h + 78.0f) > 0.0f : static_cast<float>(y) - (h - 78.0f) < 0.0f) {
            continue;
        }
        swc1(rdram, height, h);
        set_gpr(ctx, reg::v0, s);
        return;
    }
    set_gpr(ctx, reg::v0, 0);
}

// The common start of the floor and ceiling queries: the two starting heights in frame slots
// +0x2C (level) and +0x28 (object), the point (f12, f14, a2 as f32 bits) truncated to s16 and
// the result word (a3) cleared. Outside the grid f0 = the level start.
struct Query {
    uint32_t level_height, object_height, result;
    int16_t x, y, z;
    bool inside;
};
inline Query begin_query(uint8_t* rdram, velkor_context* ctx, const StackFrame& frame, uint32_t level_start,
                         uint32_t object_start) {
    Query q{frame.slot(0x2C), frame.slot(0x28), gpr(ctx, reg::a3), 0, 0, 0, false};
    sw(rdram, q.level_height, lw(rdram, level_start));
    sw(rdram, q.object_height, lw(rdram, object_start));
    q.x = static_cast<int16_t>(trunc_w(get_f32(ctx, 12)));
    q.y = static_cast<int16_t>(trunc_w(get_f32(ctx, 14)));
    q.z = static_cast<int16_t>(trunc_w(bits_to_f32(gpr(ctx, reg::a2))));
    sw(rdram, q.result, 0);
    q.inside = in_grid(q.x) && in_grid(q.z);
    if (!q.inside) {
        set_f32(ctx, 0, lwc1(rdram, q.level_height));
    }
    return q;
}

} // namespace gvda::collision
