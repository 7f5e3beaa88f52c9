// Widescreen screen-space drawing.
#include "10_101.h"
#include "gvda/game.h"
#include "gvda/records.h"

#include <iterator>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::patch;

namespace {

// The same counter that the HUD functions read as hud_text_count. Entry i here belongs to entry i
// of data::text_alignment.
constexpr uint32_t text_count = 0x80331360; // s16
constexpr uint32_t text_items = 0x80361320; // item addresses
constexpr uint32_t text_step_argument = global::startup_block_pool;
// Record of the running transition: a started byte, type, duration, colour from +0x04, and the
// shape halves from +0x08 on.
constexpr uint32_t transition = 0x8033BAB0;
constexpr uint32_t kept_colour[] = {0x8032DDE8, 0x8032DDEC, 0x8032DDF0};
constexpr uint32_t overlay_texture = 0x80330ECC;
constexpr uint32_t icon_count = 0x803613FE; // s8
constexpr uint32_t panel_flag_arrays = 0x801A7CF4;
constexpr uint32_t tile_flags = 0x801A7CF8; // 12 bytes
// Gives the order in which tiles disappear, each entry being an index into tile_flags.
constexpr uint32_t tile_order = 0x801A7D04; // 12 signed bytes
constexpr uint32_t tile_counter = 0x801B99E0;
// -2 while waiting, -1 once hiding is due, then the index of the last tile_order entry used; 11
// means finished.
constexpr uint32_t tile_step = 0x801B99E4;

// Left and right edges of the widened screen, one unit past each.
int32_t left_edge(float r) { return trunc_w(r * -120.0f + 160.0f + -1.0f); }
// At 16:9 the edges come to -54.33 and 374.33 and are cut to -54 and 374. The extra unit keeps the
// truncation from leaving a gap at the border.
int32_t right_edge(float r) { return trunc_w(r * 120.0f + 160.0f + 1.0f); }

// Shared end of both panel nodes: marks the object at +0x02 and returns what func_80802424 makes
// of the flag array.
uint32_t menu_panel(uint8_t* rdram, velkor_context* ctx, uint32_t object, uint32_t flags) {
    sb(rdram, object + 0x02, 1);
    set_gpr(ctx, reg::a0, flags);
    GVDA_CALL(func_80802424);
    return gpr(ctx, reg::v0);
}

} // namespace

// Draws the queued text items, each with its own alignment.
GVDA_FUNC(func_802D6C88) {
    if (lh(rdram, text_count) == 0) {
        return;
    }
    StackFrame frame(ctx, 0x30);
    const uint32_t projection = take_frame_memory(rdram, ctx, 64);
    // The queue is emptied even though nothing can be drawn. Otherwise the old items would stay in
    // front of the next frame's, and their alignments would be applied again.
    if (projection == 0) {
        for (uint32_t i = 0; i < data::text_alignment_count; ++i) {
            sw(rdram, data::text_alignment + 4 * i, data::no_alignment);
        }
        sh(rdram, text_count, 0);
        return;
    }
    // An orthographic projection with x from 0 to 320 and y from 0 to 240, so item positions are
    // in screen units.
    set_gpr(ctx, reg::a0, projection);
    set_gpr(ctx, reg::a1, f32_to_bits(0.0f));
    set_gpr(ctx, reg::a2, f32_to_bits(320.0f));
    set_gpr(ctx, reg::a3, f32_to_bits(0.0f));
    sw(rdram, frame.outgoing_arg(0), f32_to_bits(240.0f));
    sw(rdram, frame.outgoing_arg(1), f32_to_bits(-10.0f));
    sw(rdram, frame.outgoing_arg(2), f32_to_bits(10.0f));
    sw(rdram, frame.outgoing_arg(3), f32_to_bits(1.0f));
    GVDA_CALL(func_80324D74);
    append_command(rdram, 0xB4000000, 0x0000FFFF);
    append_command(rdram, 0x01030040, projection & 0x1FFFFFFF);
    append_command(rdram, 0x06000000, 0x02011AC0);

    for (int32_t i = 0; i < lh(rdram, text_count); ++i) {
        const uint32_t slot = data::text_alignment + 4u * static_cast<uint32_t>(i);
        // More items can be queued than the alignment table has entries; those beyond it are drawn
        // without alignment.
        const bool has_slot = i < static_cast<int32_t>(data::text_alignment_count);
        const uint32_t a = has_slot ? lw(rdram, slot) : data::no_alignment;
        // Neighbouring items often share an alignment, so the command is written only when it
        // changes.
        if (a != lw(rdram, data::current_alignment)) {
            set_alignment(rdram, a);
        }
        const uint32_t item = lw(rdram, text_items + 4u * static_cast<uint32_t>(i));
        for (int32_t j = 0; j < lh(rdram, item + 0x08); ++j) {
            set_gpr(ctx, reg::a0, static_cast<uint32_t>(static_cast<int32_t>(lb(rdram, item + 0x0A + static_cast<uint32_t>(j)))));
            GVDA_CALL(func_802D6858);
            const uint32_t glyph = gpr(ctx, reg::v0);
            // A character without a glyph draws nothing, but j still counts it, so it leaves a
            // blank space in the line.
            if (glyph != 0xFFFFFFFF) {
                set_gpr(ctx, reg::a0, glyph);
                GVDA_CALL(func_802D69F8);
                set_gpr(ctx, reg::a0, lw(rdram, item));
                set_gpr(ctx, reg::a1, lw(rdram, item + 4));
                set_gpr(ctx, reg::a2, static_cast<uint32_t>(j));
                GVDA_CALL(func_802D6B3C);
            }
        }
        // The item is handed over here after its last character has been read; do not use it
        // beyond this point.
        set_gpr(ctx, reg::a0, lw(rdram, text_step_argument));
        set_gpr(ctx, reg::a1, item);
        GVDA_CALL(func_80278D74);
        if (has_slot) {
            // Cleared for the next frame, so an entry that nobody anchors then starts out without
            // alignment.
            sw(rdram, slot, data::no_alignment);
        }
    }
    if (lw(rdram, data::current_alignment) != data::no_alignment) {
        set_alignment(rdram, data::no_alignment);
    }
    append_command(rdram, 0x06000000, 0x02011B28);
    // Cleared after the loop, which reads the count on each pass.
    sh(rdram, text_count, 0);
}

// The four vertices of a full-screen quad of colour a0[0..2] and alpha a1 over the
// widened screen; v0 their address, or 0.
GVDA_FUNC(func_802CB894) {
    const uint32_t colour = gpr(ctx, reg::a0);
    const uint32_t alpha = gpr(ctx, reg::a1);
    StackFrame frame(ctx, 0x30);
    const uint32_t vertices = take_frame_memory(rdram, ctx, 0x40);
    const uint32_t red = lbu(rdram, colour), green = lbu(rdram, colour + 1), blue = lbu(rdram, colour + 2);
    const float r = target_aspect_ratio(rdram, ctx);
    // At 4:3 or narrower the quad keeps its normal span of 0 to 321, one unit more than the
    // screen.
    const bool widened = !(r <= four_thirds());
    const int32_t left = widened ? left_edge(r) : 0;
    const int32_t right = widened ? right_edge(r) : 321;
    if (vertices == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const Vertex quad[] = {{left, 0, 0, 0}, {right, 0, 0, 0}, {right, 241, 0, 0}, {left, 241, 0, 0}};
    for (uint32_t i = 0; i < 4; ++i) {
        write_vertex(rdram, ctx, frame, vertices, i, quad[i], red, green, blue, alpha);
    }
    set_gpr(ctx, reg::v0, vertices);
}

// Starts a screen transition: a0 type, a1 duration, a2, a3 and the stack word the colour
// of an odd type; its size covers the widened screen.
GVDA_FUNC(func_8027B1A0) {
    const uint32_t type = gpr(ctx, reg::a0);
    const uint32_t duration = gpr(ctx, reg::a1);
    const uint32_t arg_red = gpr(ctx, reg::a2);
    const uint32_t arg_green = gpr(ctx, reg::a3);
    // The fifth argument, which lies in the caller's frame at sp + 16. It must be read while sp
    // still has its value from entry.
    const uint32_t arg_blue = lw(rdram, gpr(ctx, reg::sp) + 16);
    int32_t w = trunc_w(target_aspect_ratio(rdram, ctx) * 240.0f);
    // The width does not fall below 320. At 16:9 it is 426.
    if (w <= 320) {
        w = 320;
    }
    sb(rdram, transition + 0x00, 1);
    sb(rdram, transition + 0x01, static_cast<uint8_t>(type));
    sb(rdram, transition + 0x02, static_cast<uint8_t>(duration));
    sb(rdram, transition + 0x03, 0);
    uint32_t red, green, blue;
    const bool odd = (type & 1) != 0;
    // Even types take the kept colour and ignore the colour arguments; odd types use the arguments
    // and pass them on to func_8027A83C too.
    if (!odd) {
        red = lbu(rdram, kept_colour[0]);
        green = lbu(rdram, kept_colour[1]);
        blue = lbu(rdram, kept_colour[2]);
    } else {
        red = arg_red;
        green = arg_green;
        blue = arg_blue;
        set_gpr(ctx, reg::a0, red);
        set_gpr(ctx, reg::a1, green);
        set_gpr(ctx, reg::a2, blue);
        GVDA_CALL(func_8027A83C);
    }
    sb(rdram, transition + 0x04, static_cast<uint8_t>(red));
    sb(rdram, transition + 0x05, static_cast<uint8_t>(green));
    sb(rdram, transition + 0x06, static_cast<uint8_t>(blue));
    // Types below 8 leave the shape fields untouched. For the others both points are the screen
    // centre, 160 by 120.
    if (type >= 8) {
        for (const uint32_t pair : {0x0Cu, 0x10u}) {
            sh(rdram, transition + pair, 160);
            sh(rdram, transition + pair + 2, 120);
        }
        sh(rdram, transition + 0x14, 0);
        if (!odd) {
            // Even types store the small size first and the full width second, odd types the
            // reverse. At 16:9, type 16 gets 16 and 426, while type 9 gets 426 and 0.
            sh(rdram, transition + 0x08, type < 14 ? 0 : 16);
            sh(rdram, transition + 0x0A, static_cast<uint16_t>(w));
        } else {
            sh(rdram, transition + 0x08, static_cast<uint16_t>(w));
            sh(rdram, transition + 0x0A, type < 15 ? 0 : 16);
        }
    }
}

// The textured full-screen overlay, with black side panels when widened; v0 the list.
GVDA_FUNC(func_802CCDC8) {
    StackFrame frame(ctx, 0x30);
    const uint32_t vertices = take_frame_memory(rdram, ctx, 0x80);
    // 0xD0 bytes are 26 commands: 18 in the head, 6 for the side panels and 2 at the end. The
    // widened case fills the list completely.
    const uint32_t list = take_frame_memory(rdram, ctx, 0xD0);
    const float r = target_aspect_ratio(rdram, ctx);
    if (vertices == 0 || list == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const int32_t left = left_edge(r), right = right_edge(r);
    // The first four vertices are the textured picture at its normal size; the last four are the
    // outer corners of the side panels.
    const Vertex quad[] = {{0, 0, -1152, 1824},   {320, 0, 1152, 1824}, {320, 240, 1152, 192},
                           {0, 240, -1152, 192},  {left, 0, 0, 0},      {right, 0, 0, 0},
                           {right, 240, 0, 0},    {left, 240, 0, 0}};
    for (uint32_t i = 0; i < 8; ++i) {
        write_vertex(rdram, ctx, frame, vertices, i, quad[i], 0, 0, 0, 255);
    }
    struct Command {
        uint32_t w0, w1;
    };
    const Command head[] = {
        {0xE7000000, 0},          {0xB6000000, 0x00020000}, {0x01030040, 0x00810680}, {0x01020040, 0x008106C0},
        {0xB4000000, 0x0000FFFF}, {0xFC127E24, 0xFFFFF3F9}, {0xBA000C02, 0x00002000},
        {0xFD700000, lw(rdram, overlay_texture)},            {0xF5700000, 0x07058150}, {0xE6000000, 0},
        {0xF3000000, 0x073FF200}, {0xE7000000, 0},          {0xF5680800, 0x00058150}, {0xF2000000, 0x0007C0FC},
        {0xBB000001, 0xFFFFFFFF}, {0x04300040, vertices & 0x1FFFFFFF},                   {0x06000000, 0x02017350},
        {0xBB000000, 0xFFFFFFFF},
    };
    uint32_t at = list;
    for (const Command& c : head) {
        at = put_command(rdram, at, c.w0, c.w1);
    }
    if (r > four_thirds()) {
        at = put_command(rdram, at, 0xFCFFFFFF, 0xFFFE793C);
        // Loads the outer corners as vertices 4 to 7 and leaves 0 to 3 in place, because the
        // panels share the picture's edges.
        at = put_command(rdram, at, 0x04340040, (vertices + 0x40) & 0x1FFFFFFF);
        // Indices are scaled by 10, so 0x0028001E is the triangle 4, 0, 3. The first two triangles
        // fill the left panel, the last two the right one.
        for (const uint32_t triangle : {0x0028001Eu, 0x00281E46u, 0x000A323Cu, 0x000A3C14u}) {
            at = put_command(rdram, at, 0xBF000000, triangle);
        }
    }
    at = put_command(rdram, at, 0x06000000, 0x020174F8);
    put_command(rdram, at, 0xB8000000, 0);
    set_gpr(ctx, reg::v0, list);
}

// A translucent band across the widened screen.
GVDA_FUNC(func_802DB3B8) {
    const float r = target_aspect_ratio(rdram, ctx);
    float x = 0.0f;
    float s = 2.6f;
    if (!(r <= four_thirds())) {
        x = r * -120.0f + 160.0f + -1.0f;
        // The scale is the wanted width divided by 130, and the default 2.6 covers 338 units. At
        // 16:9, 428.67 / 130 gives about 3.3, from x = -54.33 to 374.33.
        s = (r * 240.0f + 2.0f) / 130.0f;
    }
    set_gpr(ctx, reg::a0, 1);
    set_gpr(ctx, reg::a1, f32_to_bits(x));
    set_gpr(ctx, reg::a2, f32_to_bits(240.0f));
    set_gpr(ctx, reg::a3, f32_to_bits(0.0f));
    GVDA_CALL(func_802D7070);
    set_gpr(ctx, reg::a0, 2);
    set_gpr(ctx, reg::a1, f32_to_bits(s));
    set_gpr(ctx, reg::a2, f32_to_bits(3.4f));
    set_gpr(ctx, reg::a3, f32_to_bits(1.0f));
    GVDA_CALL(func_802D7280);
    // Sets the environment colour to black with alpha 0x6E, 110 of 255, which makes the band
    // translucent.
    append_command(rdram, 0xFB000000, 0x0000006E);
    append_command(rdram, 0x06000000, 0x02011C48);
    append_command(rdram, 0xBD000000, 0);
}

// A row of HUD icons from the right edge of the HUD.
GVDA_FUNC(func_802DB6E8) {
    // Follows the HUD's own aspect ratio, which may differ from the picture's. At 4:3 the icons
    // start at 290 and go left: 290, 270, 250.
    const float b = hud_aspect_ratio(rdram, ctx) * 120.0f + 160.0f + -30.0f;
    // The count is a signed byte, so zero or a negative value draws no icon.
    for (int32_t i = 0; i < lb(rdram, icon_count); ++i) {
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(trunc_w(b - 20.0f * static_cast<float>(i))));
        set_gpr(ctx, reg::a1, 16);
        GVDA_CALL(func_802DB498);
    }
}

// Menu panel node: the widened panel of the menu object's flag array.
GVDA_FUNC(func_8016FE70) {
    const uint32_t request = gpr(ctx, reg::a0);
    const uint32_t object = gpr(ctx, reg::a1);
    if (request != 1) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // The byte at +0x1B of the object picks one address from a table of 4-byte entries.
    const uint32_t flags = lw(rdram, panel_flag_arrays + 4u * lbu(rdram, object + 0x1B));
    set_gpr(ctx, reg::v0, menu_panel(rdram, ctx, object, flags));
}

// The animated panel of twelve tiles: after 180 frames one tile is hidden every second
// frame until all are hidden.
GVDA_FUNC(func_8016FFFC) {
    const uint32_t request = gpr(ctx, reg::a0);
    const uint32_t object = gpr(ctx, reg::a1);
    // Any request other than 1 rewinds the animation: all tiles shown, waiting state, counter 0.
    if (request != 1) {
        for (uint32_t i = 0; i < 12; ++i) {
            sb(rdram, tile_flags + i, 1);
        }
        sw(rdram, tile_step, static_cast<uint32_t>(-2));
        sw(rdram, tile_counter, 0);
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const int32_t step = lw_s(rdram, tile_step);
    const uint32_t counter = lw(rdram, tile_counter);
    if (step == -2) {
        // The counter starts at 0 and grows by one per draw, so the 181st draw ends the wait.
        // Setting it to 1 makes the next draw an idle one.
        if (counter == 180) {
            sw(rdram, tile_step, static_cast<uint32_t>(-1));
            sw(rdram, tile_counter, 1);
        } else {
            sw(rdram, tile_counter, counter + 1);
        }
    } else if (step != 11) {
        // Odd counts just pass a frame. From counter 1 the following draws are idle, hide
        // tile_order[0], idle, hide tile_order[1], and so on.
        if ((counter & 1) != 0) {
            sw(rdram, tile_counter, counter + 1);
        } else {
            const int32_t next = step + 1;
            sw(rdram, tile_step, static_cast<uint32_t>(next));
            sb(rdram, tile_flags + static_cast<uint32_t>(lb(rdram, tile_order + static_cast<uint32_t>(next))), 0);
            // After the last tile the counter is left alone, and step 11 skips this whole branch
            // from then on.
            if (next != 11) {
                sw(rdram, tile_counter, counter + 1);
            }
        }
    }
    // Runs in every state, after the flags have been updated, so a tile disappears in the same
    // frame its flag is cleared.
    set_gpr(ctx, reg::v0, menu_panel(rdram, ctx, object, tile_flags));
}
