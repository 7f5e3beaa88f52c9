// Collision surface pools, the two spatial grids and their constants, shared by the
// collision loading and query routines.
#pragma once

#include "gvda/game.h"
#include "gvda/records.h"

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

} // namespace gvda::collision
