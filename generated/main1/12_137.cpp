// Vertex and display-list builders.
#include "gvda/game.h"
#include "gvda/records.h"
#include "12_105.h"

using namespace gvda;
using namespace gvda::player_steps;

namespace {

constexpr uint32_t quad_colours = 0x80330F28; // 3-byte entries
constexpr uint32_t far_limit = 0x80338070;    // f64
constexpr uint32_t divisor = 0x80338078;      // f64
constexpr uint32_t call_command = 0x06000000, end_command = 0xB8000000;
constexpr uint32_t load_9_vertices = 0x04800090, load_4_vertices = 0x04300040;

uint32_t allocate(uint8_t* rdram, velkor_context* ctx, uint32_t size) { return call_fn(rdram, ctx, fn::func_80278F2C, size); }

uint32_t s16w(int32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }

// func_802D2210 with the vertex's fields.
struct VertexFields {
    int32_t x, y, z, s, t;
    uint32_t r, g, b, a;
};
void write_vertex(uint8_t* rdram, velkor_context* ctx, const StackFrame& frame, uint32_t array, uint32_t index,
                  const VertexFields& v) {
    const uint32_t words[] = {s16w(v.z), s16w(v.s), s16w(v.t), v.r, v.g, v.b, v.a};
    for (uint32_t k = 0; k < 7; ++k) {
        sw(rdram, frame.outgoing_arg(k), words[k]);
    }
    call_fn(rdram, ctx, fn::func_802D2210, array, index, s16w(v.x), s16w(v.y));
}

void put_command(uint8_t* rdram, uint32_t& at, uint32_t w0, uint32_t w1) {
    sw(rdram, at, w0);
    sw(rdram, at + 4, w1);
    at += 8;
}

} // namespace

// Attenuation of value f12 by distance f14: f0.
GVDA_FUNC(func_802CD388) {
    const float v = get_f32(ctx, 12);
    const double d = get_f32(ctx, 14);
    float result;
    if (d <= 0.0) {
        result = v;
    } else if (d >= ldc1(rdram, far_limit)) {
        result = static_cast<float>(static_cast<double>(v) * 0.5);
    } else {
        result = static_cast<float>((1.0 - (d * 0.5) / ldc1(rdram, divisor)) * static_cast<double>(v));
    }
    set_f32(ctx, 0, result);
}

// Writes the fixed display list at a0 for the vertices a1: vertex selector a2, prefix selector a3.
GVDA_FUNC(func_802CE128) {
    uint32_t at = gpr(ctx, reg::a0);
    const uint32_t vertices = gpr(ctx, reg::a1);
    const int8_t vertex_selector = static_cast<int8_t>(gpr(ctx, reg::a2));
    const int8_t prefix_selector = static_cast<int8_t>(gpr(ctx, reg::a3));
    if (prefix_selector == 10) {
        put_command(rdram, at, call_command, 0x020173A8);
    } else if (prefix_selector == 20) {
        put_command(rdram, at, call_command, 0x020173F0);
    }
    if (vertex_selector == 0) {
        put_command(rdram, at, load_9_vertices, vertices);
        put_command(rdram, at, call_command, 0x02017438);
    } else if (vertex_selector == 1) {
        put_command(rdram, at, load_4_vertices, vertices);
        put_command(rdram, at, call_command, 0x02017480);
    }
    put_command(rdram, at, call_command, 0x02017498);
    put_command(rdram, at, end_command, 0);
}

// Byte ramp: record a0's byte +0x2C from full value a1 by position a2 between a3 and [sp+0x10].
GVDA_FUNC(func_802CE2BC) {
    const uint32_t record = gpr(ctx, reg::a0);
    const uint32_t v = gpr(ctx, reg::a1) & 0xFF;
    const int32_t p = static_cast<int16_t>(gpr(ctx, reg::a2));
    const int32_t lo = static_cast<int16_t>(gpr(ctx, reg::a3));
    const int32_t hi = static_cast<int16_t>(stack_arg(rdram, ctx, 0));
    uint8_t result;
    if (p >= 0 && p < lo) {
        result = 0;
    } else if (p > hi) {
        result = static_cast<uint8_t>(v);
    } else if (hi == lo) {
        // No span to divide by. At p = lo = hi (zero over zero) the full value, as at p = hi; a p
        // below both (only a negative one gets here) divides a product of at most zero by zero,
        // and that conversion is out of range: a negative result, so 0xFF.
        result = p == lo ? static_cast<uint8_t>(v) : 0xFF;
    } else {
        const int32_t r = trunc_w((static_cast<float>(v) * static_cast<float>(p - lo)) / static_cast<float>(hi - lo));
        result = r < 0 ? 0xFF : static_cast<uint8_t>(r);
    }
    sb(rdram, record + 0x2C, result);
}

// Builds the nine-vertex patch for (a0, a1, a2, a3, [sp+0x10]); v0 = its display list or 0.
GVDA_FUNC(func_802CE9D0) {
    const uint32_t p0 = gpr(ctx, reg::a0), p1 = gpr(ctx, reg::a1), p2 = gpr(ctx, reg::a2);
    const uint32_t p3 = s16w(static_cast<int16_t>(gpr(ctx, reg::a3)));
    const uint32_t p4 = stack_arg(rdram, ctx, 0) & 0xFF;
    StackFrame frame(ctx, 0x80);
    const uint32_t record = frame.slot(0x48);
    // With no fade asked (opacity 0) the fill leaves the opacity byte alone: the record
    // carries the opacity given.
    sb(rdram, record + 0x2C, static_cast<uint8_t>(p4));
    sw(rdram, frame.outgoing_arg(0), p3);
    sw(rdram, frame.outgoing_arg(1), p4);
    if (call_fn(rdram, ctx, fn::func_802CD6C4, record, p0, p1, p2) != 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const uint32_t vertices = allocate(rdram, ctx, 144);
    const uint32_t list = allocate(rdram, ctx, 40);
    if (vertices == 0 || list == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    for (uint32_t i = 0; i < 9; ++i) {
        // The 48-byte record by value: words 0 and 1 in a2 and a3, the rest from sp+0x10, then 0.
        for (uint32_t k = 2; k < 12; ++k) {
            sw(rdram, frame.outgoing_arg(k - 2), lw(rdram, record + 4 * k));
        }
        sw(rdram, frame.outgoing_arg(10), 0);
        call_fn(rdram, ctx, fn::func_802CDF3C, vertices, i, lw(rdram, record), lw(rdram, record + 4));
    }
    call_fn(rdram, ctx, fn::func_802CE128, list, vertices, 0, 10);
    set_gpr(ctx, reg::v0, list);
}

// v0 = four vertices of the quad of grid cell a0 in colour a1, or 0.
GVDA_FUNC(func_802CF804) {
    const int32_t cell = gpr_s(ctx, reg::a0);
    const int8_t colour = static_cast<int8_t>(gpr(ctx, reg::a1));
    StackFrame frame(ctx, 0x40);
    const uint32_t v = allocate(rdram, ctx, 64);
    if (v == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const int32_t x = static_cast<int32_t>(div32(cell, 10).hi) * 160;
    const int32_t y = 960 - static_cast<int32_t>(div32(cell, 10).lo) * 120;
    const uint32_t c = quad_colours + static_cast<uint32_t>(3 * colour);
    const uint32_t r = lbu(rdram, c), g = lbu(rdram, c + 1), b = lbu(rdram, c + 2);
    write_vertex(rdram, ctx, frame, v, 0, {x, y, -1, 0, 0, r, g, b, 255});
    write_vertex(rdram, ctx, frame, v, 1, {x, y - 120, -1, 0, 992, r, g, b, 255});
    write_vertex(rdram, ctx, frame, v, 2, {x + 160, y - 120, -1, 992, 992, r, g, b, 255});
    write_vertex(rdram, ctx, frame, v, 3, {x + 160, y, -1, 992, 0, r, g, b, 255});
    set_gpr(ctx, reg::v0, v);
}

// v0 = a display list calling the lists of the elements of part record a1 (segmented) for value a0, or 0.
GVDA_FUNC(func_802D0A84) {
    const uint32_t value = s16w(static_cast<int16_t>(gpr(ctx, reg::a0)));
    const uint32_t part = call_fn(rdram, ctx, fn::func_80277F50, gpr(ctx, reg::a1));
    const int32_t n = lh(rdram, part);
    uint32_t at = allocate(rdram, ctx, static_cast<uint32_t>(8 * n + 8));
    const uint32_t list = at;
    if (list == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t d = call_fn(rdram, ctx, fn::func_802D0484, value, part + 2 + 28 * static_cast<uint32_t>(i));
        if (d != 0) {
            put_command(rdram, at, call_command, d & 0x1FFFFFFF);
        }
    }
    put_command(rdram, at, end_command, 0);
    set_gpr(ctx, reg::v0, list);
}

// v0 = the display list of the entry keyed a0 in the table at segmented a2 (for value a1), or 0.
GVDA_FUNC(func_802D0BB0) {
    const int16_t key = static_cast<int16_t>(gpr(ctx, reg::a0));
    const uint32_t value = s16w(static_cast<int16_t>(gpr(ctx, reg::a1)));
    const uint32_t table = call_fn(rdram, ctx, fn::func_80277F50, gpr(ctx, reg::a2));
    BoundedWalk walk(0x10000, "display-list lookup table");
    for (uint32_t e = table; walk.next(); e += 8) {
        const int16_t k = lh(rdram, e);
        if (k == -1) {
            break;
        }
        if (k == key) {
            call_fn(rdram, ctx, fn::func_802D0A84, value, lw(rdram, e + 4));
            return;
        }
    }
    set_gpr(ctx, reg::v0, 0);
}

// Writes vertex 0 of a0 from source record a1 in layout a3 with the colour of material record a2.
GVDA_FUNC(func_802D13CC) {
    const uint32_t v = gpr(ctx, reg::a0), src = gpr(ctx, reg::a1), material = gpr(ctx, reg::a2);
    const int8_t layout = static_cast<int8_t>(gpr(ctx, reg::a3));
    StackFrame frame(ctx, 0x40);
    const int32_t x = lh(rdram, src + 2), y = lh(rdram, src + 4), z = lh(rdram, src + 6);
    const uint32_t alpha = lbu(rdram, material + 0x1F);
    if (layout == 0) {
        write_vertex(rdram, ctx, frame, v, 0,
                     {x, y, z, lh(rdram, src + 8), lh(rdram, src + 0xA), lbu(rdram, material + 0x1C),
                      lbu(rdram, material + 0x1D), lbu(rdram, material + 0x1E), alpha});
    } else if (layout == 1) {
        write_vertex(rdram, ctx, frame, v, 0,
                     {x, y, z, lh(rdram, src + 0xE), lh(rdram, src + 0x10), lhu(rdram, src + 8) & 0xFFu,
                      lhu(rdram, src + 0xA) & 0xFFu, lhu(rdram, src + 0xC) & 0xFFu, alpha});
    }
}

// Writes vertex a1 of array a0: x a2, y a3, z, s, t and four bytes from the stack words.
GVDA_FUNC(func_802D2210) {
    const uint32_t v = gpr(ctx, reg::a0) + 16 * gpr(ctx, reg::a1);
    sh(rdram, v + 0x0, static_cast<uint16_t>(gpr(ctx, reg::a2)));
    sh(rdram, v + 0x2, static_cast<uint16_t>(gpr(ctx, reg::a3)));
    sh(rdram, v + 0x4, static_cast<uint16_t>(stack_arg(rdram, ctx, 0)));
    sh(rdram, v + 0x6, 0);
    sh(rdram, v + 0x8, static_cast<uint16_t>(stack_arg(rdram, ctx, 1)));
    sh(rdram, v + 0xA, static_cast<uint16_t>(stack_arg(rdram, ctx, 2)));
    for (uint32_t k = 0; k < 4; ++k) {
        sb(rdram, v + 0xC + k, static_cast<uint8_t>(stack_arg(rdram, ctx, static_cast<int>(3 + k))));
    }
}
