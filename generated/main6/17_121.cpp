// Wall and ceiling collision queries.
#include "17_123.h"

#include "gvda/walk.h"

#include <initializer_list>

using namespace gvda;
using namespace gvda::records;
namespace col = gvda::collision;

namespace {

constexpr uint32_t level_ceiling_start = global::data_8038bb94;  // f32
constexpr uint32_t object_ceiling_start = global::data_8038bb98; // f32
constexpr uint32_t ceiling_queries = 0x8033D276;                 // s16
constexpr int16_t guarded_type = 0x7B;
constexpr uint32_t max_recorded_walls = 4;

// Wall query record.
namespace probe {
using x = Field<float, 0x00>;
using y = Field<float, 0x04>;
using z = Field<float, 0x08>;
using y_offset = Field<float, 0x0C>;
using radius = Field<float, 0x10>;
using walls = Field<int16_t, 0x16>;
constexpr uint32_t wall_list = 0x18;
} // namespace probe

// The wall walk's mode test: the shared one, and in mode 0 the guarded type's two exceptions.
bool wall_skipped(uint8_t* rdram, uint32_t s) {
    if (col::mode_skips(rdram, s)) {
        return true;
    }
    if (lh(rdram, col::walk_mode) != 0 || surface::kind::load(rdram, s) != guarded_type) {
        return false;
    }
    const uint32_t current = lw(rdram, global::current_object);
    if (current != 0 && (lh(rdram, current + 0x74) & 0x40) != 0) {
        return true;
    }
    return current != 0 && current == lw(rdram, global::reference_object) &&
           (lw(rdram, lw(rdram, global::player_state_pointer) + 4) & 0x02) != 0;
}

int16_t to_s16(float v) { return static_cast<int16_t>(trunc_w(v)); }

} // namespace

// Pushes the probe (a1) out of every wall of the list from a0 that it overlaps, recording
// up to four; v0 = the number of walls that pushed.
GVDA_FUNC(func_80380690) {
    uint32_t node = gpr(ctx, reg::a0);
    const uint32_t record = gpr(ctx, reg::a1);
    float x = probe::x::load(rdram, record);
    const float y = probe::y::load(rdram, record) + probe::y_offset::load(rdram, record);
    float z = probe::z::load(rdram, record);
    float radius = probe::radius::load(rdram, record);
    if (radius > 200.0f) {
        radius = 200.0f;
    }
    uint32_t hits = 0;
    BoundedWalk walk(col::node_count, "wall list");
    while (node != 0 && walk.next()) {
        const uint32_t s = col::node_surface(rdram, node);
        node = col::next_node(rdram, node);
        if (y < static_cast<float>(surface::lowest_y::load(rdram, s)) ||
            y > static_cast<float>(surface::highest_y::load(rdram, s))) {
            continue;
        }
        const float nx = surface::normal_x::load(rdram, s);
        const float nz = surface::normal_z::load(rdram, s);
        const float dist = ((nx * x + surface::normal_y::load(rdram, s) * y) + nz * z) + surface::plane_offset::load(rdram, s);
        if (dist < -radius || dist > radius) {
            continue;
        }
        const bool yz = (surface::flags::load(rdram, s) & 0x08) != 0;
        const float u = yz ? -z : x;
        const float orient = yz ? nx : nz;
        bool outside = false;
        for (int k = 0; k < 3 && !outside; ++k) {
            const int b = (k + 1) % 3;
            const float ua = yz ? -static_cast<float>(col::vertex(rdram, s, k, 2)) : col::vertex(rdram, s, k, 0);
            const float ub = yz ? -static_cast<float>(col::vertex(rdram, s, b, 2)) : col::vertex(rdram, s, b, 0);
            const float va = col::vertex(rdram, s, k, 1);
            const float vb = col::vertex(rdram, s, b, 1);
            const float t = (va - y) * (ub - ua) - (vb - va) * (ua - u);
            outside = orient > 0.0f ? t > 0.0f : t < 0.0f;
        }
        if (outside || wall_skipped(rdram, s)) {
            continue;
        }
        x = x + nx * (radius - dist);
        z = z + nz * (radius - dist);
        probe::x::store(rdram, record, x);
        probe::z::store(rdram, record, z);
        const int16_t count = probe::walls::load(rdram, record);
        if (count < static_cast<int16_t>(max_recorded_walls)) {
            sw(rdram, record + probe::wall_list + 4 * static_cast<uint32_t>(count), s);
            probe::walls::store(rdram, record, static_cast<int16_t>(count + 1));
        }
        ++hits;
    }
    set_gpr(ctx, reg::v0, hits);
}

// Pushes the probe a0 out of the object walls, then the level walls of its cell; v0 = pushes.
GVDA_FUNC(func_80380E8C) {
    const uint32_t record = gpr(ctx, reg::a0);
    const int16_t x = to_s16(probe::x::load(rdram, record));
    const int16_t z = to_s16(probe::z::load(rdram, record));
    probe::walls::store(rdram, record, 0);
    uint32_t hits = 0;
    if (col::in_grid(x) && col::in_grid(z)) {
        for (uint32_t grid : {col::dynamic_grid, col::static_grid}) {
            set_gpr(ctx, reg::a0, col::first_node(rdram, grid, col::cell_of(x), col::cell_of(z), col::walls));
            set_gpr(ctx, reg::a1, record);
            GVDA_CALL(func_80380690);
            hits += gpr(ctx, reg::v0);
        }
        sh(rdram, global::wall_queries, static_cast<uint16_t>(lh(rdram, global::wall_queries) + 1));
    }
    set_gpr(ctx, reg::v0, hits);
}

// Walks a ceiling list (a0) for the first ceiling over (a1, a2, a3) no more than 78 units
// below y; its height goes through the stack word at sp+0x10; v0 = the surface or 0.
GVDA_FUNC(func_80381038) { col::height_walk(rdram, ctx, true); }

// The lowest ceiling over (f12, f14, a2 as f32 bits) among object and level ceilings; the
// surface goes to the word at a3.
GVDA_FUNC(func_80381264) {
    StackFrame frame(ctx, 0x40);
    const col::Query q = col::begin_query(rdram, ctx, frame, level_ceiling_start, object_ceiling_start);
    if (!q.inside) {
        return;
    }
    const auto [level_height, object_height, result, x, y, z, inside] = q;
    const auto walk = [&, x = x, y = y, z = z](uint32_t grid, uint32_t slot) {
        set_gpr(ctx, reg::a0, col::first_node(rdram, grid, col::cell_of(x), col::cell_of(z), col::ceilings));
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(static_cast<int32_t>(x)));
        set_gpr(ctx, reg::a2, static_cast<uint32_t>(static_cast<int32_t>(y)));
        set_gpr(ctx, reg::a3, static_cast<uint32_t>(static_cast<int32_t>(z)));
        sw(rdram, frame.outgoing_arg(0), slot);
        GVDA_CALL(func_80381038);
        return gpr(ctx, reg::v0);
    };
    const uint32_t object_ceiling = walk(col::dynamic_grid, object_height);
    uint32_t chosen = walk(col::static_grid, level_height);
    float height = lwc1(rdram, level_height);
    if (lwc1(rdram, object_height) < height) {
        chosen = object_ceiling;
        height = lwc1(rdram, object_height);
    }
    sw(rdram, result, chosen);
    sh(rdram, ceiling_queries, static_cast<uint16_t>(lh(rdram, ceiling_queries) + 1));
    set_f32(ctx, 0, height);
}
