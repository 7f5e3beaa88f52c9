// Collision data loading: level streams into the static grid, object surfaces into the dynamic grid.
#include "17_123.h"

#include "gvda/walk.h"

#include <initializer_list>

using namespace gvda;
using namespace gvda::records;
namespace col = gvda::collision;

namespace {

constexpr uint32_t degenerate_limit = 0x8038BBD0; // f64
constexpr uint32_t region_table = global::water_regions;
constexpr uint32_t region_heights = global::data_80361188;
constexpr uint32_t collision_word = global::data_8038be90;
constexpr uint32_t area_behaviour = 0x13001C34; // segmented object script whose surfaces get room 5

uint32_t call1(uint8_t* rdram, velkor_context* ctx, fn::Id id, uint32_t a0) {
    set_gpr(ctx, reg::a0, a0);
    callee_slots[id](rdram, ctx);
    return gpr(ctx, reg::v0);
}
uint32_t call2(uint8_t* rdram, velkor_context* ctx, fn::Id id, uint32_t a0, uint32_t a1) {
    set_gpr(ctx, reg::a1, a1);
    return call1(rdram, ctx, id, a0);
}
uint32_t s16_arg(int16_t v) { return static_cast<uint32_t>(static_cast<int32_t>(v)); }

// The s16 at the stream pointer held at `holder`, and the pointer's advance.
int16_t peek(uint8_t* rdram, uint32_t holder, uint32_t offset = 0) { return lh(rdram, lw(rdram, holder) + offset); }
void skip(uint8_t* rdram, uint32_t holder, uint32_t bytes) { sw(rdram, holder, lw(rdram, holder) + bytes); }

} // namespace

// v0 = 1 when surfaces of type a0 carry a parameter.
GVDA_FUNC(func_80382F84) {
    switch (static_cast<int16_t>(gpr(ctx, reg::a0))) {
    case 4: case 14: case 36: case 37: case 39: case 44: case 45:
        set_gpr(ctx, reg::v0, 1);
        break;
    default:
        set_gpr(ctx, reg::v0, 0);
        break;
    }
}

// v0 = the surface flag bits of type a0.
GVDA_FUNC(func_80382FEC) {
    switch (static_cast<int16_t>(gpr(ctx, reg::a0))) {
    case 118: case 119: case 120: case 122:
        set_gpr(ctx, reg::v0, 2);
        break;
    default:
        set_gpr(ctx, reg::v0, 0);
        break;
    }
}

// Builds a surface from the three vertex indices at the stream pointer (a1 holds it; not
// advanced) into the vertex table a0; v0 = the surface, or 0 for a degenerate triangle.
GVDA_FUNC(func_80382B7C) {
    const uint32_t table = gpr(ctx, reg::a0);
    const uint32_t holder = gpr(ctx, reg::a1);
    int32_t v[3][3];
    for (uint32_t k = 0; k < 3; ++k) {
        const uint32_t index = static_cast<uint32_t>(static_cast<int32_t>(peek(rdram, holder, 2 * k)));
        for (uint32_t a = 0; a < 3; ++a) {
            v[k][a] = lh(rdram, table + 6 * index + 2 * a);
        }
    }
    const auto [x1, y1, z1] = v[0];
    const auto [x2, y2, z2] = v[1];
    const auto [x3, y3, z3] = v[2];
    float nx = static_cast<float>((y2 - y1) * (z3 - z2) - (z2 - z1) * (y3 - y2));
    float ny = static_cast<float>((x3 - x2) * (z2 - z1) - (z3 - z2) * (x2 - x1));
    float nz = static_cast<float>((x2 - x1) * (y3 - y2) - (x3 - x2) * (y2 - y1));
    int32_t y_min = y1, y_max = y1;
    for (int32_t y : {y2, y3}) {
        y_min = y < y_min ? y : y_min;
        y_max = y > y_max ? y : y_max;
    }
    set_f32(ctx, 12, nx * nx + ny * ny + nz * nz);
    GVDA_CALL(func_80323A50);
    const float m = get_f32(ctx, 0);
    // A full surface pool takes no more surfaces: the triangle is dropped like a degenerate one.
    const bool full = lw_s(rdram, col::surfaces_used) >= lh(rdram, col::surface_capacity);
    if (static_cast<double>(m) < ldc1(rdram, degenerate_limit) || full) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const float s = 1.0f / m;
    nx = nx * s;
    ny = ny * s;
    nz = nz * s;
    GVDA_CALL(func_803824F8);
    const uint32_t surf = gpr(ctx, reg::v0);
    for (uint32_t k = 0; k < 3; ++k) {
        for (uint32_t a = 0; a < 3; ++a) {
            sh(rdram, surf + surface::vertices + 6 * k + 2 * a, static_cast<uint16_t>(v[k][a]));
        }
    }
    surface::normal_x::store(rdram, surf, nx);
    surface::normal_y::store(rdram, surf, ny);
    surface::normal_z::store(rdram, surf, nz);
    surface::plane_offset::store(
        rdram, surf, -(nx * static_cast<float>(x1) + ny * static_cast<float>(y1) + nz * static_cast<float>(z1)));
    surface::lowest_y::store(rdram, surf, static_cast<int16_t>(y_min - 5));
    surface::highest_y::store(rdram, surf, static_cast<int16_t>(y_max + 5));
    set_gpr(ctx, reg::v0, surf);
}

// Reads a vertex table: v0 = its first vertex; the pointer (held at a0) moves past it.
GVDA_FUNC(func_803831D0) {
    const uint32_t holder = gpr(ctx, reg::a0);
    const int32_t n = peek(rdram, holder);
    skip(rdram, holder, 2);
    set_gpr(ctx, reg::v0, lw(rdram, holder));
    skip(rdram, holder, static_cast<uint32_t>(6 * n));
}

// Reads the environment regions: the table's address and each region's height.
GVDA_FUNC(func_80383228) {
    const uint32_t holder = gpr(ctx, reg::a0);
    sw(rdram, region_table, lw(rdram, holder));
    const int32_t n = peek(rdram, holder);
    skip(rdram, holder, 2);
    for (int32_t i = 0; i < n; ++i) {
        sw(rdram, region_heights + 4 * static_cast<uint32_t>(i), s16_arg(peek(rdram, holder, 10)));
        skip(rdram, holder, 12);
    }
}

// Reads one block of level triangles of type a2 into the static grid; a3 holds the room list.
GVDA_FUNC(func_80383068) {
    const uint32_t holder = gpr(ctx, reg::a0);
    const uint32_t table = gpr(ctx, reg::a1);
    const int16_t type = static_cast<int16_t>(gpr(ctx, reg::a2));
    const uint32_t rooms = gpr(ctx, reg::a3);
    const bool param = call1(rdram, ctx, fn::func_80382F84, s16_arg(type)) != 0;
    const uint8_t flags = static_cast<uint8_t>(call1(rdram, ctx, fn::func_80382FEC, s16_arg(type)));
    const int32_t count = peek(rdram, holder);
    skip(rdram, holder, 2);
    uint8_t room = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t room_list = lw(rdram, rooms);
        if (room_list != 0) {
            room = lbu(rdram, room_list);
            sw(rdram, rooms, room_list + 1);
        }
        const uint32_t s = call2(rdram, ctx, fn::func_80382B7C, table, holder);
        if (s != 0) {
            surface::room::store(rdram, s, room);
            surface::kind::store(rdram, s, type);
            surface::flags::store(rdram, s, flags);
            surface::kind_parameter::store(rdram, s, param ? peek(rdram, holder, 6) : int16_t{0});
            call2(rdram, ctx, fn::func_80382A2C, s, 0);
        }
        skip(rdram, holder, param ? 8 : 6);
    }
}

// Loads a level's collision stream (a1) for area a0 into the static grid, with the room
// list a2 and the object placements a3 (both may be 0).
GVDA_FUNC(func_803833B8) {
    StackFrame frame(ctx, 0x30);
    const int16_t area = static_cast<int16_t>(gpr(ctx, reg::a0));
    const uint32_t placements = gpr(ctx, reg::a3);
    const uint32_t stream = frame.slot(0x20);
    const uint32_t rooms = frame.slot(0x24);
    sw(rdram, stream, gpr(ctx, reg::a1));
    sw(rdram, rooms, gpr(ctx, reg::a2));
    sw(rdram, region_table, 0);
    sw(rdram, collision_word, 0);
    sw(rdram, col::nodes_used, 0);
    sw(rdram, col::surfaces_used, 0);
    GVDA_CALL(func_803825D0);
    uint32_t table = 0;
    // Bounded by the surface pool's size: a stream whose counts run past its data ends here.
    BoundedWalk walk(static_cast<uint32_t>(lh(rdram, col::surface_capacity)) + 0x40, "collision commands");
    while (walk.next()) {
        const int16_t command = peek(rdram, stream);
        skip(rdram, stream, 2);
        if (command == 0x42) {
            break;
        }
        switch (command) {
        case 0x40:
            table = call1(rdram, ctx, fn::func_803831D0, stream);
            break;
        case 0x43:
            call2(rdram, ctx, fn::func_802E28EC, s16_arg(area), stream);
            break;
        case 0x44:
            call1(rdram, ctx, fn::func_80383228, stream);
            break;
        default:
            if (command < 0x40 || command > 0x64) {
                set_gpr(ctx, reg::a2, s16_arg(command));
                set_gpr(ctx, reg::a3, rooms);
                call2(rdram, ctx, fn::func_80383068, stream, table);
            }
            break; // 0x41 and 0x45..0x64: nothing
        }
    }
    if (placements != 0 && lh(rdram, placements) != -1) {
        const int16_t first = lh(rdram, placements);
        call2(rdram, ctx, first < 0 || first >= 30 ? fn::func_802E2414 : fn::func_802E2690, s16_arg(area), placements);
    }
    sw(rdram, col::level_nodes_used, lw(rdram, col::nodes_used));
    sw(rdram, col::level_surfaces_used, lw(rdram, col::surfaces_used));
}

// Transforms the current object's collision vertices (pointer held at a0) into the buffer a1.
GVDA_FUNC(func_80383614) {
    StackFrame frame(ctx, 0x70);
    const uint32_t holder = gpr(ctx, reg::a0);
    const uint32_t buffer = gpr(ctx, reg::a1);
    const uint32_t m = frame.slot(0x20);
    const int32_t n = peek(rdram, holder);
    skip(rdram, holder, 2);
    uint32_t o = lw(rdram, global::current_object);
    if (lw(rdram, o + 0x50) == 0) {
        sw(rdram, o + 0x50, o + 0x21C);
        set_gpr(ctx, reg::a2, 18);
        call2(rdram, ctx, fn::func_802A2930, o, 6);
    }
    o = lw(rdram, global::current_object);
    set_gpr(ctx, reg::a2, o + 0x21C);
    call2(rdram, ctx, fn::func_8029DDA8, o, m);
    const auto e = [&](uint32_t i) { return lwc1(rdram, m + 4 * i); };
    uint32_t cursor = lw(rdram, holder);
    for (int32_t i = 0; i < n; ++i) {
        const float x = lh(rdram, cursor);
        const float y = lh(rdram, cursor + 2);
        const float z = lh(rdram, cursor + 4);
        cursor += 6;
        const uint32_t out = buffer + 6 * static_cast<uint32_t>(i);
        for (uint32_t c = 0; c < 3; ++c) {
            const float value = ((e(c) * x + e(4 + c) * y) + e(8 + c) * z) + e(12 + c);
            sh(rdram, out + 2 * c, static_cast<uint16_t>(trunc_w(value)));
        }
    }
    sw(rdram, holder, cursor);
}

// Reads one block of the current object's triangles (pointer held at a0, vertices in the
// buffer a1) into the dynamic grid.
GVDA_FUNC(func_80383828) {
    const uint32_t holder = gpr(ctx, reg::a0);
    const uint32_t buffer = gpr(ctx, reg::a1);
    const int16_t type = peek(rdram, holder);
    const int32_t count = peek(rdram, holder, 2);
    skip(rdram, holder, 4);
    const bool param = call1(rdram, ctx, fn::func_80382F84, s16_arg(type)) != 0;
    const uint8_t flags = static_cast<uint8_t>(call1(rdram, ctx, fn::func_80382FEC, s16_arg(type)) | 1);
    const uint32_t behaviour = call1(rdram, ctx, fn::func_80277F50, area_behaviour);
    const uint8_t room = lw(rdram, lw(rdram, global::current_object) + 0x20C) == behaviour ? 5 : 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t s = call2(rdram, ctx, fn::func_80382B7C, buffer, holder);
        if (s != 0) {
            surface::owner::store(rdram, s, lw(rdram, global::current_object));
            surface::kind::store(rdram, s, type);
            surface::kind_parameter::store(rdram, s, param ? peek(rdram, holder, 6) : int16_t{0});
            surface::flags::store(rdram, s, static_cast<uint8_t>(surface::flags::load(rdram, s) | flags));
            surface::room::store(rdram, s, room);
            call2(rdram, ctx, fn::func_80382A2C, s, 1);
        }
        skip(rdram, holder, param ? 8 : 6);
    }
}
