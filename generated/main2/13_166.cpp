// Textured triangle mesh display lists.
#include "13_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;

namespace {

using mesh_parts = Field<uint8_t, 0x02>;
using mesh_mode = Field<uint8_t, 0x03>;
using mesh_geometry = Field<uint32_t, 0x5C>;
using mesh_textures = Field<uint32_t, 0x60>;
using mesh_width = Field<uint16_t, 0x64>;
using mesh_height = Field<uint16_t, 0x66>;
using mesh_start_list = Field<uint32_t, 0x68>;
using mesh_vertex_value = Field<uint8_t, 0x6D>;

constexpr uint32_t physical = 0x1FFFFFFF;
constexpr uint32_t five_triangles = 0x02017890, mesh_start = 0x020177D0, mesh_end = 0x02017808;
constexpr uint32_t geometry_one = 0x020178C0, geometry_two = 0x020182A4;

uint32_t s16_word(uint8_t* rdram, uint32_t at) { return static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, at))); }
uint32_t s8_word(uint8_t* rdram, uint32_t at) { return static_cast<uint32_t>(static_cast<int32_t>(lb(rdram, at))); }

// Appends one command at the local write pointer p.
void append(uint8_t* rdram, uint32_t& p, uint32_t w0, uint32_t w1) {
    sw(rdram, p, w0);
    sw(rdram, p + 4, w1);
    p += 8;
}

// The triangle count T of geometry block g with n corner entries.
int32_t triangle_count(uint8_t* rdram, uint32_t g, int32_t n) { return lh(rdram, g + 2 + 6 * static_cast<uint32_t>(n)); }

} // namespace

// v0 = func_802D3CEC(a0, (f32) a2, (f32) a3) as s16 when the s16 a1 is not 0, else 0.
GVDA_FUNC(func_802D3E6C) {
    int16_t r = 0;
    if (static_cast<int16_t>(gpr(ctx, reg::a1)) != 0) {
        const float x = static_cast<float>(static_cast<int16_t>(gpr(ctx, reg::a2)));
        const float y = static_cast<float>(static_cast<int16_t>(gpr(ctx, reg::a3)));
        r = static_cast<int16_t>(call(rdram, ctx, GVDA_SLOT(func_802D3CEC), {gpr(ctx, reg::a0), f32_to_bits(x), f32_to_bits(y)}));
    }
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(r)));
}

// The display list of one part: a0 texture, a1 W, a2 H, a3 geometry block G, stack n, T and
// the vertex byte A. v0 the list; 0 when an allocation fails, with nothing written through
// it. A negative triangle count builds the list of no triangles, which fits its allocation.
GVDA_FUNC(func_802D47D0) {
    const uint32_t texture = gpr(ctx, reg::a0);
    const int32_t width = static_cast<int16_t>(gpr(ctx, reg::a1));
    const int32_t height = static_cast<int16_t>(gpr(ctx, reg::a2));
    const uint32_t g = gpr(ctx, reg::a3);
    const int32_t n = static_cast<int16_t>(stack_arg(rdram, ctx, 0));
    int32_t triangles = static_cast<int16_t>(stack_arg(rdram, ctx, 1));
    const uint32_t a = stack_arg(rdram, ctx, 2) & 0xFF;
    if (triangles < 0) {
        triangles = 0;
    }
    const int32_t groups = triangles / 5, rest = triangles % 5;

    const uint32_t vb = call(rdram, ctx, GVDA_SLOT(func_80278F2C), {static_cast<uint32_t>(triangles * 3 * 16)});
    const uint32_t dl = call(rdram, ctx, GVDA_SLOT(func_80278F2C), {static_cast<uint32_t>((rest + 2 * groups + 7) * 8)});
    if (vb == 0 || dl == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    uint32_t p = dl;

    const int32_t texels = width * height;
    const uint32_t lrs = static_cast<uint32_t>(texels < 2048 ? texels - 1 : 2047) & 0xFFF;
    int32_t w = width * 2 / 8;
    if (w < 1) {
        w = 1;
    }
    division_guard(2047 + w, w, 0x802D4A14, 0x802D4A2C);
    const uint32_t dxt = div32(2047 + w, w).lo & 0xFFF;
    append(rdram, p, 0xFD100000, texture);
    append(rdram, p, 0xE8000000, 0);
    append(rdram, p, 0xF5100000, 0x07000000);
    append(rdram, p, 0xE6000000, 0);
    append(rdram, p, 0xF3000000, 0x07000000 | lrs << 12 | dxt);

    // Writes vertex `number` from corner entry j of the triangle list.
    auto vertex = [&](uint32_t j, uint32_t number) {
        const int32_t c = lh(rdram, g + 2 * (3 * static_cast<uint32_t>(n) + 2 + j));
        const uint32_t corner = g + 2 + 6 * static_cast<uint32_t>(c);
        const int32_t v = lh(rdram, corner);
        const uint32_t e = lw(rdram, global::shared_table) + 10 * static_cast<uint32_t>(v);
        StackFrame frame(ctx, 0x30);
        const uint32_t words[] = {s16_word(rdram, e + 4), s16_word(rdram, corner + 2), s16_word(rdram, corner + 4),
                                  s8_word(rdram, e + 6),  s8_word(rdram, e + 7),       lbu(rdram, e + 8), a};
        for (uint32_t i = 0; i < 7; ++i) {
            sw(rdram, frame.outgoing_arg(i), words[i]);
        }
        call(rdram, ctx, GVDA_SLOT(func_802D2210), {vb, number, s16_word(rdram, e), s16_word(rdram, e + 2)});
    };

    for (int32_t group = 0; group < groups; ++group) {
        for (uint32_t k = 0; k < 15; ++k) {
            vertex(15 * static_cast<uint32_t>(group) + k, 15 * static_cast<uint32_t>(group) + k);
        }
        append(rdram, p, 0x04E000F0, (vb + 240 * static_cast<uint32_t>(group)) & physical);
        append(rdram, p, 0x06000000, five_triangles);
    }
    const uint32_t base = 15 * static_cast<uint32_t>(groups);
    for (uint32_t k = 0; k < 3 * static_cast<uint32_t>(rest); ++k) {
        vertex(base + k, base + k);
    }
    const uint32_t bytes = 48 * static_cast<uint32_t>(rest);
    append(rdram, p, 0x04000000 + (((bytes - 16) & 0xFF) << 16) + (bytes & 0xFFFF),
           (vb + 240 * static_cast<uint32_t>(groups)) & physical);
    for (uint32_t i = 0; i < static_cast<uint32_t>(rest); ++i) {
        append(rdram, p, 0xBF000000, (((30 * i) & 0xFF) << 16) + (((30 * i + 10) & 0xFF) << 8) + ((30 * i + 20) & 0xFF));
    }
    sw(rdram, p, 0xB8000000);
    sw(rdram, p + 4, 0);
    set_gpr(ctx, reg::v0, dl);
}

// The list of drawing mode 0 for all parts of mesh a0; v0 0 when its allocation fails. A
// negative part count builds no parts, so the list fits its allocation.
GVDA_FUNC(func_802D50DC) {
    const uint32_t d = gpr(ctx, reg::a0);
    int32_t parts = static_cast<int8_t>(mesh_parts::load(rdram, d));
    if (parts < 0) {
        parts = 0;
    }
    const uint32_t width = s16_word(rdram, mesh_width::at(d));
    const uint32_t height = s16_word(rdram, mesh_height::at(d));
    const uint32_t geometry = call(rdram, ctx, GVDA_SLOT(func_80277F50), {mesh_geometry::load(rdram, d)});
    const uint32_t textures = call(rdram, ctx, GVDA_SLOT(func_80277F50), {mesh_textures::load(rdram, d)});
    const uint32_t dl = call(rdram, ctx, GVDA_SLOT(func_80278F2C), {static_cast<uint32_t>(parts * 8 + 48)});
    if (dl == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    uint32_t p = dl;
    append(rdram, p, 0x06000000, call(rdram, ctx, GVDA_SLOT(func_802D4EDC), {d}));
    append(rdram, p, 0x06000000, mesh_start);
    append(rdram, p, 0x06000000, mesh_start_list::load(rdram, d));
    for (uint32_t i = 0; i < static_cast<uint32_t>(parts); ++i) {
        const uint32_t g = call(rdram, ctx, GVDA_SLOT(func_80277F50), {lw(rdram, geometry + 4 * i)});
        const int32_t n = lh(rdram, g);
        const int32_t t = triangle_count(rdram, g, n);
        StackFrame frame(ctx, 0x20);
        sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(n));
        sw(rdram, frame.outgoing_arg(1), static_cast<uint32_t>(t));
        sw(rdram, frame.outgoing_arg(2), mesh_vertex_value::load(rdram, d));
        append(rdram, p, 0x06000000,
               call(rdram, ctx, GVDA_SLOT(func_802D47D0), {lw(rdram, textures + 4 * i), width, height, g}));
    }
    call(rdram, ctx, GVDA_SLOT(func_802D3BEC), {d});
    append(rdram, p, 0xBD000000, 0);
    append(rdram, p, 0x06000000, mesh_end);
    append(rdram, p, 0xB8000000, 0);
    set_gpr(ctx, reg::v0, dl);
}

// Prepares the mesh tables, builds the list of mesh a0's drawing mode and frees the tables;
// v0 the list (0 for a mode other than 0 or 1, which builds nothing).
GVDA_FUNC(func_802D556C) {
    const uint32_t d = gpr(ctx, reg::a0);
    const uint32_t g1 = call(rdram, ctx, GVDA_SLOT(func_80277F50), {geometry_one});
    const uint32_t g2 = call(rdram, ctx, GVDA_SLOT(func_80277F50), {geometry_two});
    const int32_t n = lh(rdram, g1);
    const int32_t t = triangle_count(rdram, g1, n);
    call(rdram, ctx, GVDA_SLOT(func_802D3EE4), {d, g1, static_cast<uint32_t>(n)});
    call(rdram, ctx, GVDA_SLOT(func_802D404C), {g1, static_cast<uint32_t>(n), static_cast<uint32_t>(t)});
    call(rdram, ctx, GVDA_SLOT(func_802D44BC), {g2, static_cast<uint32_t>(n)});
    uint32_t r = 0;
    switch (static_cast<int8_t>(mesh_mode::load(rdram, d))) {
    case 0:
        r = call(rdram, ctx, GVDA_SLOT(func_802D50DC), {d});
        break;
    case 1:
        r = call(rdram, ctx, GVDA_SLOT(func_802D5354), {d});
        break;
    default:
        break;
    }
    call(rdram, ctx, GVDA_SLOT(func_80278D74), {lw(rdram, global::startup_block_pool), lw(rdram, global::shared_table)});
    call(rdram, ctx, GVDA_SLOT(func_80278D74), {lw(rdram, global::startup_block_pool), lw(rdram, global::data_80361314)});
    set_gpr(ctx, reg::v0, r);
}
