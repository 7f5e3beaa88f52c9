// Surface pools, grid constants and hand-made triangles for the collision tests.
#pragma once

#include "game_test_kit.h"

#include <array>
#include <vector>

namespace gvda::testing {

constexpr uint32_t node_pool_base = 0x80300000;
constexpr uint32_t surface_pool_base = 0x80320000;
constexpr uint32_t static_grid = 0x8038BE98;
constexpr uint32_t dynamic_grid = 0x8038D698;
constexpr uint32_t nodes_used = 0x8036116C;
constexpr uint32_t surfaces_used = 0x80361170;


/// Empty pools at fixed places and the test's own classification limits: a floor has
/// ny > 0.01, a ceiling ny < -0.01; a wall with |nx| > 0.707 is projected on Y-Z; a
/// triangle whose normal is shorter than 1 is degenerate; room for 2300 surfaces.
inline void plant_collision(Rdram& rdram) {
    rdram.write_words(0x8038EE98, {node_pool_base, surface_pool_base});
    rdram.write_words(nodes_used, {0, 0});
    rdram.plant_table<int16_t>(0x8038EEA0, {2300});
    rdram.write_f64(0x8038BBD0, 1.0);
    rdram.write_f64(0x8038BBB0, 0.01);
    rdram.write_f64(0x8038BBB8, -0.01);
    rdram.write_f64(0x8038BBC0, -0.707);
    rdram.write_f64(0x8038BBC8, 0.707);
}

/// The surfaces of one list of a grid cell, in list order.
inline std::vector<uint32_t> cell_surfaces(Rdram& rdram, uint32_t grid, int x, int z, int list) {
    std::vector<uint32_t> out;
    uint32_t n = rdram.word(grid + static_cast<uint32_t>(z) * 384 + static_cast<uint32_t>(x) * 24 + 8 * static_cast<uint32_t>(list));
    while (n != 0 && out.size() < 64) {
        out.push_back(rdram.word(n + 4));
        n = rdram.word(n);
    }
    return out;
}

/// Writes a surface record directly: vertices, normal and plane offset.
inline void plant_surface(Rdram& rdram, uint32_t s, std::array<int16_t, 9> v, std::array<float, 3> n, float d = 0) {
    rdram.plant_table<int16_t>(s + 0x0A, std::span<const int16_t>(v));
    rdram.plant_table<float>(s + 0x1C, {n[0], n[1], n[2], d});
}

} // namespace gvda::testing

namespace gvda::testing {

/// Plants surface `index` of the pool and enters it into a grid with the unit's own
/// insertion routine; v0 and the argument registers are left as that routine leaves them.
inline uint32_t add_surface(Rdram& rdram, velkor_context* ctx, uint32_t index, std::array<int16_t, 9> v,
                            std::array<float, 3> n, float d, int16_t type, bool dynamic, uint8_t flags = 0) {
    const uint32_t s = surface_pool_base + 48 * index;
    plant_surface(rdram, s, v, n, d);
    rdram.plant_table<int16_t>(s, {type});
    rdram.write(s + 4, {flags});
    rdram.write_words(surfaces_used, {index + 1});
    set_gpr(ctx, reg::a0, s);
    set_gpr(ctx, reg::a1, dynamic ? 1 : 0);
    func_80382A2C(rdram.data(), ctx);
    return s;
}

/// A horizontal floor at height y covering x and z from -1000 to 3000 (inside for the
/// floor walk's edge test).
inline uint32_t add_floor(Rdram& rdram, velkor_context* ctx, uint32_t index, int16_t y, int16_t type = 1,
                          bool dynamic = false, uint8_t flags = 0) {
    return add_surface(rdram, ctx, index, {-1000, y, -1000, -1000, y, 3000, 3000, y, -1000}, {0, 1, 0},
                       -static_cast<float>(y), type, dynamic, flags);
}

} // namespace gvda::testing
