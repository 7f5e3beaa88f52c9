// Surface pools and the static and dynamic spatial grids.
#include "17_123.h"

#include "gvda/walk.h"

using namespace gvda;
using namespace gvda::records;
namespace col = gvda::collision;

namespace {

int16_t arg16(velkor_context* ctx, int r) { return static_cast<int16_t>(gpr(ctx, r)); }
void set_s16_result(velkor_context* ctx, int32_t v) {
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))));
}
// A box edge offset into the grid, clamped below at 0.
int32_t grid_offset(velkor_context* ctx) {
    const int16_t c = static_cast<int16_t>(gpr(ctx, reg::a0) + 0x2000);
    return c < 0 ? 0 : c;
}
int16_t call_s16(uint8_t* rdram, velkor_context* ctx, fn::Id id, int16_t a0, int16_t a1 = 0, int16_t a2 = 0) {
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(static_cast<int32_t>(a0)));
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(static_cast<int32_t>(a1)));
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(static_cast<int32_t>(a2)));
    callee_slots[id](rdram, ctx);
    return static_cast<int16_t>(gpr(ctx, reg::v0));
}

} // namespace

// Sets up the surface pools from the main memory pool.
GVDA_FUNC(func_80383340) {
    sh(rdram, col::surface_capacity, 2300);
    set_gpr(ctx, reg::a0, col::node_count * col::node_size);
    set_gpr(ctx, reg::a1, 0);
    GVDA_CALL(func_80278120);
    sw(rdram, col::node_pool, gpr(ctx, reg::v0));
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(lh(rdram, col::surface_capacity)) * col::surface_size);
    set_gpr(ctx, reg::a1, 0);
    GVDA_CALL(func_80278120);
    sw(rdram, col::surface_pool, gpr(ctx, reg::v0));
    sh(rdram, global::data_8036125c, 0);
    GVDA_CALL(func_802DB350);
}

// Takes the next list node (no capacity check); v0 = the node, its next cleared.
GVDA_FUNC(func_80382490) {
    const uint32_t used = lw(rdram, col::nodes_used);
    const uint32_t n = lw(rdram, col::node_pool) + col::node_size * used;
    sw(rdram, col::nodes_used, used + 1);
    sw(rdram, n, 0);
    set_gpr(ctx, reg::v0, n);
}

// Takes the next surface record (no capacity check); v0 = the record.
GVDA_FUNC(func_803824F8) {
    const uint32_t used = lw(rdram, col::surfaces_used);
    const uint32_t s = lw(rdram, col::surface_pool) + col::surface_size * used;
    sw(rdram, col::surfaces_used, used + 1);
    surface::kind::store(rdram, s, 0);
    surface::kind_parameter::store(rdram, s, 0);
    surface::flags::store(rdram, s, 0);
    surface::room::store(rdram, s, 0);
    surface::owner::store(rdram, s, 0);
    set_gpr(ctx, reg::v0, s);
}

// Empties the three lists of every cell of a grid (a0).
GVDA_FUNC(func_80382590) {
    const uint32_t grid = gpr(ctx, reg::a0);
    for (uint32_t cell = 0; cell < col::cells * col::cells; ++cell) {
        for (uint32_t list = 0; list < 3; ++list) {
            sw(rdram, grid + cell * col::cell_size + 8 * list, 0);
        }
    }
}

// Empties the static grid.
GVDA_FUNC(func_803825D0) {
    set_gpr(ctx, reg::a0, col::static_grid);
    GVDA_CALL(func_80382590);
}

// Per frame: drops the object surfaces back to the level's marks unless they are kept.
GVDA_FUNC(func_803835A4) {
    if ((lw(rdram, global::object_update_flags) & 0x40) != 0) {
        return;
    }
    sw(rdram, col::surfaces_used, lw(rdram, col::level_surfaces_used));
    sw(rdram, col::nodes_used, lw(rdram, col::level_nodes_used));
    set_gpr(ctx, reg::a0, col::dynamic_grid);
    GVDA_CALL(func_80382590);
}

// Smallest of three halfwords.
GVDA_FUNC(func_8038283C) {
    int16_t v = arg16(ctx, reg::a0);
    v = arg16(ctx, reg::a1) < v ? arg16(ctx, reg::a1) : v;
    v = arg16(ctx, reg::a2) < v ? arg16(ctx, reg::a2) : v;
    set_s16_result(ctx, v);
}

// Largest of three halfwords.
GVDA_FUNC(func_8038289C) {
    int16_t v = arg16(ctx, reg::a0);
    v = arg16(ctx, reg::a1) > v ? arg16(ctx, reg::a1) : v;
    v = arg16(ctx, reg::a2) > v ? arg16(ctx, reg::a2) : v;
    set_s16_result(ctx, v);
}

// Lowest cell of a box edge, one lower within 50 units of the border.
GVDA_FUNC(func_803828FC) {
    const int32_t c = grid_offset(ctx);
    int32_t cell = c >> 10;
    if ((c & 0x3FF) < 50) {
        cell -= 1;
    }
    // A coordinate beyond the grid's far edge would give cell 16, past the grid: it reads
    // the last cell instead.
    set_s16_result(ctx, cell < 0 ? 0 : (cell > 15 ? 15 : cell));
}

// Highest cell of a box edge, one higher within 50 units of the border.
GVDA_FUNC(func_80382990) {
    const int32_t c = grid_offset(ctx);
    int32_t cell = c >> 10;
    if ((c & 0x3FF) > 974) {
        cell += 1;
    }
    set_s16_result(ctx, cell > 15 ? 15 : cell);
}

// Enters a surface (a3) into the floor, ceiling or wall list of cell (a1, a2) of the
// static or (a0 non-zero) dynamic grid, floors by descending and ceilings by ascending y.
GVDA_FUNC(func_803825FC) {
    const bool dynamic = arg16(ctx, reg::a0) != 0;
    const int16_t x = arg16(ctx, reg::a1);
    const int16_t z = arg16(ctx, reg::a2);
    const uint32_t s = gpr(ctx, reg::a3);
    GVDA_CALL(func_80382490);
    const uint32_t n = gpr(ctx, reg::v0);
    sw(rdram, n + 4, s);
    const double ny = surface::normal_y::load(rdram, s);
    int32_t sign;
    uint32_t list;
    if (ny > ldc1(rdram, col::floor_limit)) {
        list = col::floors;
        sign = 1;
    } else if (ny < ldc1(rdram, col::ceiling_limit)) {
        list = col::ceilings;
        sign = -1;
    } else {
        list = col::walls;
        sign = 0;
        const double nx = surface::normal_x::load(rdram, s);
        if (nx < ldc1(rdram, col::wall_x_low) || nx > ldc1(rdram, col::wall_x_high)) {
            surface::flags::store(rdram, s, static_cast<uint8_t>(surface::flags::load(rdram, s) | 0x08));
        }
    }
    const auto key = [&](uint32_t surf) { return sign * col::vertex(rdram, surf, 0, 1); };
    const int32_t new_key = key(s);
    uint32_t previous = col::cell_list(dynamic ? col::dynamic_grid : col::static_grid, x, z, list);
    uint32_t current = col::next_node(rdram, previous);
    BoundedWalk walk(col::node_count, "surface cell list");
    while (current != 0 && walk.next()) {
        if (key(col::node_surface(rdram, current)) < new_key) {
            break;
        }
        previous = current;
        current = col::next_node(rdram, current);
    }
    sw(rdram, n, current);
    sw(rdram, previous, n);
}

// Enters a surface (a0) into every cell of its x-z box, in the dynamic grid when a1 is non-zero.
GVDA_FUNC(func_80382A2C) {
    const uint32_t s = gpr(ctx, reg::a0);
    const int16_t dynamic = arg16(ctx, reg::a1);
    const auto range = [&](int axis, int16_t& low, int16_t& high) {
        const int16_t v0 = col::vertex(rdram, s, 0, axis);
        const int16_t v1 = col::vertex(rdram, s, 1, axis);
        const int16_t v2 = col::vertex(rdram, s, 2, axis);
        low = call_s16(rdram, ctx, fn::func_803828FC, call_s16(rdram, ctx, fn::func_8038283C, v0, v1, v2));
        high = call_s16(rdram, ctx, fn::func_80382990, call_s16(rdram, ctx, fn::func_8038289C, v0, v1, v2));
    };
    int16_t x_low, x_high, z_low, z_high;
    range(0, x_low, x_high);
    range(2, z_low, z_high);
    for (int32_t z = z_low; z <= z_high; ++z) {
        for (int32_t x = x_low; x <= x_high; ++x) {
            set_gpr(ctx, reg::a0, static_cast<uint32_t>(dynamic));
            set_gpr(ctx, reg::a1, static_cast<uint32_t>(x));
            set_gpr(ctx, reg::a2, static_cast<uint32_t>(z));
            set_gpr(ctx, reg::a3, s);
            GVDA_CALL(func_803825FC);
        }
    }
}

// Empty routines.
GVDA_FUNC(func_80382B6C) {}
GVDA_FUNC(func_80383604) {}
