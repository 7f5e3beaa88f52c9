// Textured vertex-fan display lists.
#include "gvda/game.h"
#include "gvda/records.h"
#include "gvda/walk.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t fan_rows = global::scroll_table; // 36-byte rows, ended by a zero +0x0C
constexpr uint32_t row_size = 36;
constexpr uint32_t textures = 0x80330F44;           // texture address by index
constexpr uint32_t list_size = 88;
constexpr int8_t node_mode = 1;

namespace row {
using key = Field<int32_t, 0x00>;
using texture = Field<int32_t, 0x04>;
using count = Field<int32_t, 0x08>;
using points = Field<uint32_t, 0x0C>;
using first_list = Field<uint32_t, 0x10>;
using last_list = Field<uint32_t, 0x14>;
using vertex_list = Field<uint32_t, 0x18>;
using layer = Field<int32_t, 0x20>;
} // namespace row

uint32_t take(uint8_t* rdram, velkor_context* ctx, uint32_t bytes) {
    set_gpr(ctx, reg::a0, bytes);
    GVDA_CALL(func_80278F2C);
    return gpr(ctx, reg::v0);
}

} // namespace

// Builds the vertices of the fan row a1 from the points a0 (colour mode a2) and the display list
// that draws them; v0 the list, or 0 when the graphics pool is exhausted.
GVDA_FUNC(func_802D18B4) {
    const uint32_t points = gpr(ctx, reg::a0);
    const uint32_t r = gpr(ctx, reg::a1);
    const int8_t mode = static_cast<int8_t>(gpr(ctx, reg::a2));
    StackFrame frame(ctx, 0x38);
    const int32_t n = row::count::load(rdram, r);
    const uint32_t vertices = take(rdram, ctx, static_cast<uint32_t>(n) * 16);
    const uint32_t list = take(rdram, ctx, list_size);
    if (vertices == 0 || list == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    set_gpr(ctx, reg::a0, vertices);
    set_gpr(ctx, reg::a1, points);
    set_gpr(ctx, reg::a2, r);
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(mode));
    GVDA_CALL(func_802D13CC);
    for (int32_t i = 1; i < n; ++i) {
        set_gpr(ctx, reg::a0, vertices);
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(i));
        set_gpr(ctx, reg::a2, points);
        set_gpr(ctx, reg::a3, r);
        sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(mode));
        GVDA_CALL(func_802D1574);
    }
    const uint32_t count = static_cast<uint32_t>(n);
    const uint32_t commands[10][2] = {
        {0x06000000, row::first_list::load(rdram, r)},
        {0xFD100000, lw(rdram, textures + 4 * static_cast<uint32_t>(row::texture::load(rdram, r)))},
        {0xE8000000, 0},
        {0xF5100000, 0x07000000},
        {0xE6000000, 0},
        {0xF3000000, 0x073FF100},
        {0x04000000 | ((((count - 1) << 4) & 0xFF) << 16) | ((count * 16) & 0xFFFF), vertices & 0x7FFFFFFF},
        {0x06000000, row::vertex_list::load(rdram, r)},
        {0x06000000, row::last_list::load(rdram, r)},
        {0xB8000000, 0},
    };
    for (uint32_t i = 0; i < 10; ++i) {
        sw(rdram, list + 8 * i, commands[i][0]);
        sw(rdram, list + 8 * i + 4, commands[i][1]);
    }
    set_gpr(ctx, reg::v0, list);
}

// Node entry, code 1: the fan of the row whose key is the node's +0x18; v0 its list, or 0.
GVDA_FUNC(func_802D1E48) {
    const uint32_t code = gpr(ctx, reg::a0);
    const uint32_t node = gpr(ctx, reg::a1);
    if (code != 1) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // The table ends at a row without points; no more rows than fit in RDRAM are read.
    BoundedWalk walk(0x800000 / row_size, "fan row table");
    for (uint32_t r = fan_rows; walk.next() && row::points::load(rdram, r) != 0; r += row_size) {
        if (row::key::load(rdram, r) != lw_s(rdram, node + 0x18)) {
            continue;
        }
        sh(rdram, node + 0x02,
           static_cast<uint16_t>((static_cast<uint32_t>(row::layer::load(rdram, r)) << 8) | (node::flags::load(rdram, node) & 0xFF)));
        set_gpr(ctx, reg::a0, row::points::load(rdram, r));
        GVDA_CALL(func_80277F50);
        set_gpr(ctx, reg::a0, gpr(ctx, reg::v0));
        set_gpr(ctx, reg::a1, r);
        set_gpr(ctx, reg::a2, static_cast<uint32_t>(node_mode));
        GVDA_CALL(func_802D18B4);
        return;
    }
    set_gpr(ctx, reg::v0, 0);
}

// v0 = f12 rounded half away from zero, as an s16.
GVDA_FUNC(func_802D22C4) {
    const double x = get_f32(ctx, 12);
    const int32_t rounded = x >= 0.0 ? trunc_w(x + 0.5) : trunc_w(x - 0.5);
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int16_t>(rounded)));
}
