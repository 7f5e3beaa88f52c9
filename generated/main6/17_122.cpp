// Floor, environment-region and collision-statistics queries.
#include "17_123.h"

#include "gvda/walk.h"

using namespace gvda;
using namespace gvda::records;
namespace col = gvda::collision;

namespace {

constexpr uint32_t object_floor_start = 0x8038BBA4;  // f32
constexpr uint32_t dynamic_floor_start = 0x8038BB9C; // f32
constexpr uint32_t water_start = global::default_f32;
constexpr uint32_t gas_start = global::data_8038bbac;
constexpr uint32_t floor_queries = global::data_8033d274; // s16
constexpr uint32_t ceiling_queries = 0x8033D276;          // s16
constexpr uint32_t floors_missed = global::data_8033d264;
constexpr int16_t pass_through_type = 0x12;

int16_t to_s16(float v) { return static_cast<int16_t>(trunc_w(v)); }
uint32_t s16_arg(int32_t v) { return static_cast<uint32_t>(v); }

// Calls the floor walk over `first` for (x, y, z), the height in `height_slot`; v0 = surface.
uint32_t walk_floors(uint8_t* rdram, velkor_context* ctx, const StackFrame& frame, uint32_t first, int16_t x,
                     int16_t y, int16_t z, uint32_t height_slot) {
    set_gpr(ctx, reg::a0, first);
    set_gpr(ctx, reg::a1, s16_arg(x));
    set_gpr(ctx, reg::a2, s16_arg(y));
    set_gpr(ctx, reg::a3, s16_arg(z));
    sw(rdram, frame.outgoing_arg(0), height_slot);
    GVDA_CALL(func_8038156C);
    return gpr(ctx, reg::v0);
}

// The height of the first region of the table that `accept` takes and that contains (x, z).
template <typename Accept>
float region_height(uint8_t* rdram, uint32_t start, float x, float z, Accept accept) {
    const uint32_t table = lw(rdram, global::water_regions);
    if (table == 0) {
        return lwc1(rdram, start);
    }
    const int32_t count = lh(rdram, table);
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t r = table + 2 + 12 * static_cast<uint32_t>(i);
        const int16_t id = lh(rdram, r);
        if (!accept(id)) {
            continue;
        }
        const float x_min = lh(rdram, r + 2), z_min = lh(rdram, r + 4);
        const float x_max = lh(rdram, r + 6), z_max = lh(rdram, r + 8);
        if (x_min < x && x < x_max && z_min < z && z < z_max) {
            return static_cast<float>(lh(rdram, r + 10));
        }
    }
    return lwc1(rdram, start);
}

} // namespace

// Walks a floor list (a0) for the first floor under (a1, a2, a3) no more than 78 units above
// y; its height goes through the stack word at sp+0x10; v0 = the surface or 0.
GVDA_FUNC(func_8038156C) { col::height_walk(rdram, ctx, false); }

// The highest floor under (f12, f14, a2 as f32 bits) among object and level floors; the
// surface goes to the word at a3.
GVDA_FUNC(func_80381900) {
    StackFrame frame(ctx, 0x40);
    const col::Query q = col::begin_query(rdram, ctx, frame, global::level_floor, object_floor_start);
    if (!q.inside) {
        return;
    }
    const auto [level_height, object_height, result, x, y, z, inside] = q;
    const int32_t cx = col::cell_of(x), cz = col::cell_of(z);
    const uint32_t object_floor = walk_floors(rdram, ctx, frame, col::first_node(rdram, col::dynamic_grid, cx, cz, col::floors),
                                              x, y, z, object_height);
    const uint32_t level_list = col::first_node(rdram, col::static_grid, cx, cz, col::floors);
    uint32_t level = walk_floors(rdram, ctx, frame, level_list, x, y, z, level_height);
    if (lh(rdram, col::no_pass_through) != 0) {
        sh(rdram, col::no_pass_through, 0);
    } else if (level != 0 && surface::kind::load(rdram, level) == pass_through_type) {
        const int16_t below = static_cast<int16_t>(trunc_w(lwc1(rdram, level_height) - 200.0f));
        level = walk_floors(rdram, ctx, frame, level_list, x, below, z, level_height);
    }
    if (level == 0) {
        sw(rdram, floors_missed, lw(rdram, floors_missed) + 1);
    }
    uint32_t chosen = level;
    float height = lwc1(rdram, level_height);
    if (lwc1(rdram, object_height) > height) {
        chosen = object_floor;
        height = lwc1(rdram, object_height);
    }
    sw(rdram, result, chosen);
    sh(rdram, floor_queries, static_cast<uint16_t>(lh(rdram, floor_queries) + 1));
    set_f32(ctx, 0, height);
}

// The floor height under (f12, f14, a2), the surface dropped.
GVDA_FUNC(func_80381794) {
    StackFrame frame(ctx, 0x28);
    set_gpr(ctx, reg::a3, frame.slot(0x24));
    GVDA_CALL(func_80381900);
}

// Object floors only, with no range test: out-of-range points wrap into the grid.
GVDA_FUNC(func_803817E0) {
    StackFrame frame(ctx, 0x38);
    const uint32_t height = frame.slot(0x2C);
    sw(rdram, height, lw(rdram, dynamic_floor_start));
    const int16_t x = to_s16(get_f32(ctx, 12));
    const int16_t y = to_s16(get_f32(ctx, 14));
    const int16_t z = to_s16(bits_to_f32(gpr(ctx, reg::a2)));
    const uint32_t result = gpr(ctx, reg::a3);
    sw(rdram, result, 0);
    const int32_t cx = ((x + 8192) / 1024) & 15;
    const int32_t cz = ((z + 8192) / 1024) & 15;
    const uint32_t floor = walk_floors(rdram, ctx, frame, col::first_node(rdram, col::dynamic_grid, cx, cz, col::floors), x,
                                       y, z, height);
    sw(rdram, result, floor);
    set_f32(ctx, 0, lwc1(rdram, height));
}

// Height of the first region with an id below 50 that contains (f12, f14).
GVDA_FUNC(func_80381BA0) {
    set_f32(ctx, 0, region_height(rdram, water_start, get_f32(ctx, 12), get_f32(ctx, 14), [](int16_t id) { return id < 50; }));
}

// Height of the first region with an id of 50 or more, divisible by 10, that contains (f12, f14).
GVDA_FUNC(func_80381D3C) {
    set_f32(ctx, 0, region_height(rdram, gas_start, get_f32(ctx, 12), get_f32(ctx, 14),
                                  [](int16_t id) { return id >= 50 && id % 10 == 0; }));
}

// v0 = the number of nodes of a surface list from its first node a0.
GVDA_FUNC(func_80381EC8) {
    uint32_t node = gpr(ctx, reg::a0);
    uint32_t count = 0;
    BoundedWalk walk(col::node_count, "surface list");
    while (node != 0 && walk.next()) {
        ++count;
        node = col::next_node(rdram, node);
    }
    set_gpr(ctx, reg::v0, count);
}

// Prints the surface counts of the cell of (f12, f14) and the pool and query counters, then
// clears the query counters.
GVDA_FUNC(func_80381F08) {
    const int32_t cx = trunc_w((get_f32(ctx, 12) + 8192.0f) * (1.0f / 1024.0f));
    const int32_t cz = trunc_w((get_f32(ctx, 14) + 8192.0f) * (1.0f / 1024.0f));
    const auto count = [&](uint32_t grid, uint32_t list) {
        set_gpr(ctx, reg::a0, col::first_node(rdram, grid, cx & 15, cz & 15, list));
        GVDA_CALL(func_80381EC8);
        return gpr(ctx, reg::v0);
    };
    const auto print = [&](uint32_t format, uint32_t value) {
        set_gpr(ctx, reg::a0, format);
        set_gpr(ctx, reg::a1, value);
        GVDA_CALL(func_802CA618);
    };
    const auto position = [&](int32_t a0, int32_t a1) {
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(a0));
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(a1));
        GVDA_CALL(func_802CA51C);
    };
    const uint32_t floors = count(col::static_grid, col::floors) + count(col::dynamic_grid, col::floors);
    const uint32_t walls = count(col::static_grid, col::walls) + count(col::dynamic_grid, col::walls);
    const uint32_t ceilings = count(col::static_grid, col::ceilings) + count(col::dynamic_grid, col::ceilings);
    print(0x8038BC40, static_cast<uint32_t>(cz * 16 + cx));
    print(0x8038BC4C, floors);
    print(0x8038BC54, walls);
    print(0x8038BC5C, ceilings);
    position(80, -3);
    print(0x8038BC64, s16_arg(lh(rdram, floor_queries)));
    print(0x8038BC68, s16_arg(lh(rdram, global::wall_queries)));
    print(0x8038BC6C, s16_arg(lh(rdram, ceiling_queries)));
    position(-80, 0);
    print(0x8038BC70, lw(rdram, col::nodes_used));
    print(0x8038BC7C, lw(rdram, col::level_surfaces_used));
    print(0x8038BC88, lw(rdram, col::surfaces_used) - lw(rdram, col::level_surfaces_used));
    sw(rdram, floor_queries, 0); // floor and ceiling counters in one word
    sh(rdram, global::wall_queries, 0);
}
