// Rippling surfaces and the swaying grid.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

// Builds N64 display lists for surfaces that ripple when touched and for a grid that sways on its
// own. A touch is routed by surface type and ripple state to a routine that starts a ripple, and
// drawing the rippling surface later moves that ripple on by a frame. Another routine fills a
// shared table with point positions and heights. The drawing routines take their memory first and
// return the finished list in v0, or 0 when there is none to draw.
constexpr uint32_t free_list_pool = global::startup_block_pool;                // word 0x8033B494
constexpr uint32_t surface_point_table = global::shared_table;                 // word 0x80361310
constexpr uint32_t grid_sway_phase = global::data_803312f8;                    // s16
constexpr uint32_t grid_touch_mode = global::shadow_special_floor_2_803612f0;  // u8
constexpr uint32_t graph_object = global::display_ancestor_24;                 // word 0x8032DF00

// The top byte is the command: call a list, load vertices, pop a matrix, end the list. In
// dl_vertices, 0xB0 means twelve vertices from slot 0 and 0xC0 is their size, 12 * 16 = 192 bytes.
constexpr uint32_t dl_call = 0x06000000, dl_vertices = 0x04B000C0, dl_pop = 0xBD000000, dl_end = 0xB8000000;

using touch_bits = Field<uint8_t, 0x05>;
using ripple_state = Field<uint8_t, 0x07>;
using still_body = Field<uint32_t, 0x58>;
using point_list_ref = Field<uint32_t, 0x5C>;
using mesh_data_ref = Field<uint32_t, 0x60>;
using mesh_width = Field<int16_t, 0x64>;
using mesh_height = Field<int16_t, 0x66>;
using start_list = Field<uint32_t, 0x68>;
using surface_type = Field<uint8_t, 0x6C>;
using mesh_value = Field<uint8_t, 0x6D>;
using low_touch_enabled = Field<uint8_t, 0x70>;

uint32_t word_of(int32_t v) { return static_cast<uint32_t>(v); }

// Appends one 8-byte command and moves p past it. There is no bounds check, so a block must be
// allocated with 8 bytes for each put made into it.
void put(uint8_t* rdram, uint32_t& p, uint32_t w0, uint32_t w1) {
    sw(rdram, p, w0);
    sw(rdram, p + 4, w1);
    p += 8;
}

uint32_t virtual_of(uint8_t* rdram, velkor_context* ctx, uint32_t segmented) {
    return STRETCH16_CALL(func_80277F50, segmented);
}

} // namespace

// Starts the ripples a touch makes, by the surface's type and ripple state.
GVDA_FUNC(func_802D5AA0) {
    const uint32_t r = gpr(ctx, reg::a0), toucher = gpr(ctx, reg::a1);
    const uint8_t type = surface_type::load(rdram, r);
    const uint8_t state = ripple_state::load(rdram, r);
    // Loaded once for whichever starter is chosen below. Other types, and states above 1, start
    // nothing.
    set_args(ctx, {r, toucher});
    if (type == 10) {
        if (state == 0) {
            GVDA_CALL(func_802D34FC);
        } else if (state == 1) {
            GVDA_CALL(func_802D36AC);
        }
    } else if (type == 20) {
        if (state == 0) {
            GVDA_CALL(func_802D379C);
        } else if (state == 1) {
            GVDA_CALL(func_802D393C);
        }
    }
}

// Type 20, rippling: a touch on bits 2-0 starts a kind-2 ripple of strength -56.
GVDA_FUNC(func_802D393C) {
    const uint32_t r = gpr(ctx, reg::a0), toucher = gpr(ctx, reg::a1);
    if (low_touch_enabled::load(rdram, r) == 0) {
        return;
    }
    const uint8_t bits = touch_bits::load(rdram, r);
    if ((bits & 0x04) != 0 || (bits & 0x02) != 0 || (bits & 0x01) != 0) {
        StackFrame frame(ctx, 0x20);
        sw(rdram, frame.outgoing_arg(0), 70);
        // Fifth and sixth arguments travel on the stack; the negative strength is passed as its
        // two's complement word.
        sw(rdram, frame.outgoing_arg(1), word_of(-56));
        set_args(ctx, {2, r, toucher, 40});
        GVDA_CALL(func_802D2EB8);
    }
}

// Fills surface_point_table with each point's x, y and ripple height. A pool without room
// leaves the table at 0 and writes no heights.
GVDA_FUNC(func_802D3EE4) {
    const uint32_t r = gpr(ctx, reg::a0), list = gpr(ctx, reg::a1);
    const int32_t n = static_cast<int16_t>(gpr(ctx, reg::a2));
    // Ten bytes are reserved per point, of which this routine writes the first six: x, y and
    // height.
    const uint32_t table = STRETCH16_CALL(func_80278C58, lw(rdram, free_list_pool), word_of(10 * n));
    sw(rdram, surface_point_table, table);
    if (table == 0) {
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        // The source list opens with a halfword that is skipped, followed by 6-byte entries of x,
        // y and flag. Point 2 is thus read from list + 14 and written to table + 20.
        const uint32_t entry = list + 2 + 6 * static_cast<uint32_t>(i);
        const int16_t x = lh(rdram, entry), y = lh(rdram, entry + 2), flag = lh(rdram, entry + 4);
        const uint32_t point = lw(rdram, surface_point_table) + 10 * static_cast<uint32_t>(i);
        sh(rdram, point, static_cast<uint16_t>(x));
        sh(rdram, point + 2, static_cast<uint16_t>(y));
        const uint32_t height = STRETCH16_CALL(func_802D3E6C, r, word_of(flag), word_of(x), word_of(y));
        sh(rdram, point + 4, static_cast<uint16_t>(height));
    }
}

// The rippling surface's display list: placement, the mesh between its two fixed lists; the
// ripple advances one frame. v0 the list or 0.
GVDA_FUNC(func_802D5354) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t a = virtual_of(rdram, ctx, point_list_ref::load(rdram, r));
    const uint32_t b = virtual_of(rdram, ctx, mesh_data_ref::load(rdram, r));
    const uint32_t points = virtual_of(rdram, ctx, lw(rdram, a));
    const int32_t n = lh(rdram, points);
    // e is the halfword directly behind the n entries: with n = 2 it lies at byte 14.
    const int32_t e = lh(rdram, points + 6 * static_cast<uint32_t>(n) + 2);
    // 56 bytes hold exactly the seven commands put below; adding a command means raising this
    // size.
    const uint32_t d = STRETCH16_CALL(func_80278F2C, 56);
    if (d == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    uint32_t p = d;
    put(rdram, p, dl_call, STRETCH16_CALL(func_802D4EDC, r));
    put(rdram, p, dl_call, 0x02017828);
    put(rdram, p, dl_call, start_list::load(rdram, r));
    uint32_t mesh;
    {
        // The inner block ends the frame's lifetime before the remaining calls are made.
        StackFrame frame(ctx, 0x28);
        sw(rdram, frame.outgoing_arg(0), word_of(n));
        sw(rdram, frame.outgoing_arg(1), word_of(e));
        sw(rdram, frame.outgoing_arg(2), mesh_value::load(rdram, r));
        mesh = STRETCH16_CALL(func_802D47D0, lw(rdram, b), word_of(mesh_width::load(rdram, r)),
                              word_of(mesh_height::load(rdram, r)), points);
    }
    put(rdram, p, dl_call, mesh);
    // Stepped after the mesh has been built, so the new state first counts for the next drawing.
    // When the allocation above fails, the early return skips this and the ripple stands still for
    // that frame.
    STRETCH16_CALL(func_802D3BEC, r);
    put(rdram, p, dl_pop, 0);
    put(rdram, p, dl_call, 0x02017860);
    put(rdram, p, dl_end, 0);
    set_gpr(ctx, reg::v0, d);
}

// The still surface's display list: placement and body. v0 the list or 0.
GVDA_FUNC(func_802D568C) {
    const uint32_t r = gpr(ctx, reg::a0);
    // Room for exactly four commands. The pop removes one matrix, so the placement list has to
    // leave one pushed.
    const uint32_t d = STRETCH16_CALL(func_80278F2C, 32);
    if (d != 0) {
        uint32_t p = d;
        put(rdram, p, dl_call, STRETCH16_CALL(func_802D4EDC, r));
        put(rdram, p, dl_call, still_body::load(rdram, r));
        put(rdram, p, dl_pop, 0);
        put(rdram, p, dl_end, 0);
    }
    set_gpr(ctx, reg::v0, d);
}

// Scene-graph callback of the swaying grid: 21 vertices whose height follows the sway phase,
// drawn in layer 1; grid_touch_mode tells the grid how the drawn object is touched.
GVDA_FUNC(func_802D2520) {
    const uint32_t kind = gpr(ctx, reg::a0), node = gpr(ctx, reg::a1);
    const uint32_t grid = virtual_of(rdram, ctx, 0x07019080);
    if (kind != 1) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // 336 bytes are 21 vertices of 16 bytes, and 56 bytes are the seven commands below. Both
    // blocks are needed before anything is written.
    const uint32_t b = STRETCH16_CALL(func_80278F2C, 336);
    const uint32_t d = STRETCH16_CALL(func_80278F2C, 56);
    if (b == 0 || d == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // The high byte holds the drawing layer, so it is replaced by 1 while the low byte's flags are
    // kept: 0x0421 becomes 0x0121.
    sh(rdram, node + 0x02, static_cast<uint16_t>((lhu(rdram, node + 0x02) & 0xFF) | 0x0100));
    for (int32_t i = 0; i < 21; ++i) {
        const int32_t row = i / 3, column = i % 3;
        // Each row shifts the wave by 4096 and each column by 16384; vertex 7 is row 2, column 1,
        // so its offset is 24576 plus the phase. The mask wraps the sum, negative ones included,
        // into 0 to 65535.
        const uint32_t a = static_cast<uint32_t>(row * 4096 + lh(rdram, grid_sway_phase) + column * 16384) & 0xFFFF;
        set_f32(ctx, 12, static_cast<float>(static_cast<double>(sine(rdram, a)) * 20.0));
        GVDA_CALL(func_802D22C4);
        const int32_t h = static_cast<int16_t>(gpr(ctx, reg::v0));
        const uint32_t v = grid + 8 * static_cast<uint32_t>(i);
        StackFrame frame(ctx, 0x38);
        // The height replaces y, while x, z and the texture coordinates come from the 8-byte
        // source record. Those coordinates are passed on unscaled.
        const uint32_t words[] = {word_of(lh(rdram, v + 2)), word_of(lh(rdram, v + 4)), word_of(lh(rdram, v + 6)), 0, 127, 0, 255};
        for (uint32_t k = 0; k < 7; ++k) {
            sw(rdram, frame.outgoing_arg(k), words[k]);
        }
        set_args(ctx, {b, word_of(i), word_of(lh(rdram, v)), word_of(h)});
        GVDA_CALL(func_802D2210);
    }
    uint32_t p = d;
    put(rdram, p, dl_call, 0x07019128);
    put(rdram, p, dl_vertices, b);
    put(rdram, p, dl_call, 0x07019198);
    // Byte 144 is vertex 9, so this load takes vertices 9 to 20. Row 9 to 11 is in both loads,
    // which joins the two halves, and the same triangle list can draw each.
    put(rdram, p, dl_vertices, b + 144);
    put(rdram, p, dl_call, 0x07019198);
    put(rdram, p, dl_call, 0x07019200);
    put(rdram, p, dl_end, 0);

    const uint32_t drawn = lw(rdram, graph_object);
    uint8_t mode = 0;
    // Standing is tested first, so an object that the player stands on gets mode 2 even while it
    // moves.
    if (drawn == object::standing_on::load(rdram, player_object(rdram))) {
        mode = 2;
    } else if (static_cast<double>(object::forward_speed::load(rdram, drawn)) != 0.0) {
        mode = 1;
    }
    sb(rdram, grid_touch_mode, mode);
    set_gpr(ctx, reg::v0, d);
}
