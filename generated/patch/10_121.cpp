// Screen borders and the frame's draw routine.
#include "10_101.h"
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::patch;

namespace {

// Passed masked with 0x1FFFFFF8, which turns 0x8032DE60 into 0x0032DE60, an address without its
// top segment bits.
constexpr uint32_t viewport = 0x8032DE60;
// Read signed; its low bit decides what happens when the transition ends.
constexpr uint32_t transition_type = 0x8033BAB1;     // s8
constexpr uint32_t transition_duration = 0x8033BAB2;
// Handed on as an address, so the colour itself is read by the called routine.
constexpr uint32_t transition_colour = 0x8033BAB4;

// The two words of one scissor command, kept together so that func_8027B3B4 can compute them once
// and append them again after other scissors.
struct Scissor {
    uint32_t word0, word1;
};

// The scissor of rows b to 240 - b.
Scissor scene_scissor(uint32_t border) {
    // Coordinates count quarter pixels. Border 8 gives top 32 (0x020) and bottom 232 * 4 = 928
    // (0x3A0); border 0 gives 0 and 0x3C0, the full-screen scissor that appears as constants
    // further down.
    const uint32_t top = static_cast<uint32_t>(trunc_w(static_cast<float>(border) * 4.0f));
    const uint32_t bottom = static_cast<uint32_t>(trunc_w(static_cast<float>(240 - static_cast<int32_t>(border)) * 4.0f));
    return {0xED000000u | (top & 0xFFF), 0x00500000u | (bottom & 0xFFF)};
}

void append_scissor(uint8_t* rdram, const Scissor& s) { append_command(rdram, s.word0, s.word1); }

void append_fill_rows(uint8_t* rdram, uint32_t border) {
    append_command(rdram, fill_rows_word0(border), fill_rows_word1(border));
}

} // namespace

// Clears the depth buffer between the borders.
GVDA_FUNC(func_80247284) {
    const uint32_t border = screen_border_size(rdram, ctx);
    const uint32_t depth = lw(rdram, global::address_depth_buffer);
    append_command(rdram, 0xE7000000, 0);
    append_command(rdram, 0xB9000201, 0);
    append_command(rdram, 0xFE000000, depth);
    // The same command that selects the colour image in func_802473C8 is aimed at the depth buffer
    // here, so the fill writes depth values. It stays aimed there on return, so func_802473C8 has
    // to run before any colour drawing.
    append_command(rdram, 0xFF10013F, depth);
    append_command(rdram, 0xF7000000, 0xFFFCFFFC);
    append_fill_rows(rdram, border);
}

// Sets the colour image of the frame being drawn and the scissor between the borders.
GVDA_FUNC(func_802473C8) {
    const uint32_t border = screen_border_size(rdram, ctx);
    append_command(rdram, 0xE7000000, 0);
    append_command(rdram, 0xBA001402, 0);
    // The frame counter indexes a table of 4-byte framebuffer pointers, read anew on each call so
    // that drawing follows the counter.
    append_command(rdram, 0xFF10013F, lw(rdram, global::colour_framebuffers + 4u * lhu(rdram, global::frame_counter_16)));
    append_scissor(rdram, scene_scissor(border));
}

// Clears the colour buffer between the borders to a0.
GVDA_FUNC(func_802474B8) {
    // Taken from a0 before ctx goes to screen_border_size, so the colour does not depend on what
    // that call leaves in the registers.
    const uint32_t colour = gpr(ctx, reg::a0);
    const uint32_t border = screen_border_size(rdram, ctx);
    append_command(rdram, 0xE7000000, 0);
    append_command(rdram, 0xB900031D, 0x0F0A4000);
    // This mode is needed for the fill only; the last command of the routine sets it back to 0 for
    // the drawing that follows.
    append_command(rdram, 0xBA001402, 0x00300000);
    append_command(rdram, 0xF7000000, colour);
    append_fill_rows(rdram, border);
    append_command(rdram, 0xE7000000, 0);
    append_command(rdram, 0xBA001402, 0);
}

// Paints the border bars black (none when the picture is widened to the window).
GVDA_FUNC(func_8024784C) {
    const uint32_t border = screen_border_size(rdram, ctx);
    append_command(rdram, 0xE7000000, 0);
    // The bars lie outside the scene's scissor, so it is opened to all 240 rows first (0x3C0 = 4 *
    // 240).
    append_command(rdram, 0xED000000, 0x005003C0);
    append_command(rdram, 0xB900031D, 0x0F0A4000);
    append_command(rdram, 0xBA001402, 0x00300000);
    append_command(rdram, 0xF7000000, 0);
    // The last row is inclusive: border 8 gives 0x01C, row 7, for the top bar, and 0x3A0, row 232,
    // as the start of the bottom one. Border 0 would wrap to 0xFFC and paint the whole screen,
    // hence the test.
    if (border != 0) {
        append_command(rdram, 0xF64FC000u | ((4u * border + 0xFFCu) & 0xFFCu), 0);
        append_command(rdram, 0xF64FC3BC, (0x3C0u - 4u * border) & 0xFFCu);
    }
}

// Draws one frame: the scene, HUD, menus and the transition between the borders, or
// only the text and a clear when there is no scene.
GVDA_FUNC(func_8027B3B4) {
    const uint32_t border = screen_border_size(rdram, ctx);
    const uint32_t scene = lw(rdram, global::area_record);
    // An odd transition sets finished_byte below, and from then on this test sends calls to the
    // other branch for as long as the byte stays set.
    if (scene != 0 && lbu(rdram, global::finished_byte) == 0) {
        set_gpr(ctx, reg::a0, lw(rdram, scene + 0x04));
        set_gpr(ctx, reg::a1, lw(rdram, global::first_fill_0));
        set_gpr(ctx, reg::a2, lw(rdram, global::first_fill_1));
        set_gpr(ctx, reg::a3, lw(rdram, global::first_fill_colour));
        GVDA_CALL(func_8027E130);
        append_command(rdram, 0x03800010, viewport & 0x1FFFFFF8);
        const Scissor s = scene_scissor(border);
        append_scissor(rdram, s);
        GVDA_CALL(func_802E3D2C);
        // The next three calls draw with the full-screen scissor; the border scissor comes back
        // before the menus.
        append_command(rdram, 0xED000000, 0x005003C0);
        GVDA_CALL(func_802D6C88);
        GVDA_CALL(func_802DAB58);
        GVDA_CALL(func_80256E88);
        append_scissor(rdram, s);
        GVDA_CALL(render_menus_and_dialogs);
        // v0 is copied out at once, before another call can replace it. The first half takes the
        // result of every frame, zero included, while halves_8033bad0 keeps the last one that was
        // not zero.
        const uint32_t result = gpr(ctx, reg::v0);
        sh(rdram, global::halves, static_cast<uint16_t>(result));
        if (result != 0) {
            sh(rdram, global::halves_8033bad0, static_cast<uint16_t>(result));
        }
        // Read again here, so a value written during the calls above counts.
        const uint32_t fill = lw(rdram, global::first_fill_1);
        if (fill != 0) {
            set_gpr(ctx, reg::a0, fill);
            GVDA_CALL(func_802479BC);
        } else {
            append_scissor(rdram, s);
        }
        if (lbu(rdram, global::transition_byte) != 0) {
            // The wait runs down before the transition starts: a value of 3 gives three frames
            // that only count, and the fourth makes the first call.
            const uint16_t wait = lhu(rdram, global::transition_param);
            if (wait != 0) {
                sh(rdram, global::transition_param, static_cast<uint16_t>(wait - 1));
            } else {
                const int32_t type = lb(rdram, transition_type);
                set_gpr(ctx, reg::a0, 0);
                set_gpr(ctx, reg::a1, static_cast<uint32_t>(type));
                set_gpr(ctx, reg::a2, lbu(rdram, transition_duration));
                set_gpr(ctx, reg::a3, transition_colour);
                GVDA_CALL(func_802CCBE8);
                const uint32_t over = gpr(ctx, reg::v0);
                // The byte stays 1 while the transition runs and drops to 0 when v0 reports the
                // end, so the ending below runs once.
                sb(rdram, global::transition_byte, over == 0 ? 1 : 0);
                if (over != 0) {
                    // Even types end in a call with three zeros; odd types end the scene by
                    // setting finished_byte.
                    if ((type & 1) == 0) {
                        set_gpr(ctx, reg::a0, 0);
                        set_gpr(ctx, reg::a1, 0);
                        set_gpr(ctx, reg::a2, 0);
                        GVDA_CALL(func_8027A83C);
                    } else {
                        sb(rdram, global::finished_byte, 1);
                    }
                }
            }
        }
    } else {
        GVDA_CALL(func_802D6C88);
        const uint32_t fill = lw(rdram, global::first_fill_1);
        if (fill != 0) {
            set_gpr(ctx, reg::a0, fill);
            set_gpr(ctx, reg::a1, lw(rdram, global::fill_colour_used_no));
            GVDA_CALL(func_80247620);
        } else {
            set_gpr(ctx, reg::a0, lw(rdram, global::fill_colour_used_no));
            GVDA_CALL(func_802474B8);
        }
    }
    // Cleared on both paths, so a fill request lasts for one frame and must be made again for the
    // next.
    sw(rdram, global::first_fill_1, 0);
    sw(rdram, global::first_fill_0, 0);
}
