// Menu text printing, cursor, dialog box and pause-menu screens.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// A glyph code indexes this table directly. func_802D7E88 uses it to advance and func_802D8844 to
// measure, so both must read the same widths for centred text to line up.
constexpr uint32_t glyph_widths = global::glyph_widths;          // u8 per glyph code
constexpr uint32_t glyph_table = 0x0700B840;                     // segmented: u32 texture per glyph code
constexpr uint32_t cursor_prev_dirs = global::cursor_prev_dirs;  // u8
constexpr uint32_t cursor_hold_frames = 0x8033149C;              // u8
// -1 means that no dialog is open. func_802D8CC4 relies on this to refuse a second one.
constexpr uint32_t dialog_id = global::dialog_id;                // s16
constexpr uint32_t dialog_arg = global::dialog_arg;              // u32
constexpr uint32_t dialog_kind = global::dialog_kind;            // u8
constexpr uint32_t box_state = global::dialog_box_state;         // u8
constexpr uint32_t box_angle = global::dialog_box_angle;         // f32
// Used as a divisor: the box is drawn at 1 / box_scale, so 19 gives about 0.05 and 1 gives full
// size. It must not be 0 while the box is in state 0 or 3.
constexpr uint32_t box_scale = global::dialog_box_angle_80331478; // f32
// Shared by the timed caption and the dialog screen in func_802DAD54, as is caption_frames.
// Running both in one frame would advance the same fade twice.
constexpr uint32_t caption_alpha = global::caption_index;        // u16
constexpr uint32_t caption_index = global::caption_index_80331610; // s16
constexpr uint32_t caption_duration = global::caption_index_80331614; // s16
constexpr uint32_t caption_frames = global::caption_index_80331618;   // s16
constexpr uint32_t caption_x = global::caption_x;                // s16
constexpr uint32_t caption_y = global::caption_x_803613fc;       // s16
constexpr uint32_t caption_texts = 0x803315E4;                   // u32 per caption index
constexpr uint32_t menu_alpha = global::menu_alpha;              // u16
constexpr uint32_t two_option_result = 0x8033161C;               // u8

// Doubles read from game memory at the time of use; their values take part in the box shift and
// height in func_802D8E2C.
constexpr uint32_t box_k2 = 0x803381A0, box_k1 = 0x803381A8, box_k3 = 0x803381B0; // f64

// Printing is bracketed by these lists: dl_text_begin goes out before the first print and
// dl_text_end after the last.
constexpr uint32_t dl_text_begin = 0x02011CC8, dl_text_end = 0x02011D50, dl_cursor = 0x02011DC0;
constexpr uint32_t dl_box = 0x02011C48;

// Text copies are taken up to their 0xFF end, at most this many bytes.
constexpr uint32_t text_copy_size = 32;
constexpr uint32_t menu_line_height = 16;

// The mask drops the top three address bits, turning a 0x80000000-based address into a physical
// one. Segmented addresses such as 0x02011CC8 pass through unchanged.
void call_list(uint8_t* rdram, uint32_t address) { append_command(rdram, 0x06000000, address & 0x1FFFFFFF); }
void colour(uint8_t* rdram, uint32_t rgba) { append_command(rdram, 0xFB000000, rgba); }
void pop(uint8_t* rdram) { append_command(rdram, 0xBD000000, 0); }

// The alpha is stored as 16 bits, but a colour word has room for 8. Without the mask, higher bits
// would spill into the blue byte when it is ORed in.
uint32_t menu_alpha_byte(uint8_t* rdram) { return lhu(rdram, menu_alpha) & 0xFF; }

// Overwrites a0 and v0, so a caller must save its own arguments before using this.
uint32_t segment_address(uint8_t* rdram, velkor_context* ctx, uint32_t segmented) {
    set_gpr(ctx, reg::a0, segmented);
    GVDA_CALL(func_80277F50);
    return gpr(ctx, reg::v0);
}

// The first argument is an integer, so the calling convention puts the floats after it in integer
// registers. That is why their bit patterns go into a1 to a3.
void matrix(uint8_t* rdram, velkor_context* ctx, bool translate, uint32_t mode, float x, float y, float z) {
    set_gpr(ctx, reg::a0, mode);
    set_gpr(ctx, reg::a1, f32_to_bits(x));
    set_gpr(ctx, reg::a2, f32_to_bits(y));
    set_gpr(ctx, reg::a3, f32_to_bits(z));
    if (translate) {
        GVDA_CALL(func_802D7070);
    } else {
        GVDA_CALL(func_802D7280);
    }
}

// In these screens a translate with mode 1 is matched by one later pop, while mode 2 has no pop of
// its own. Changing a mode means changing the pops too.
void translate(uint8_t* rdram, velkor_context* ctx, uint32_t mode, float x, float y, float z) {
    matrix(rdram, ctx, true, mode, x, y, z);
}
void scale(uint8_t* rdram, velkor_context* ctx, float x, float y, float z) { matrix(rdram, ctx, false, 2, x, y, z); }

void print(uint8_t* rdram, velkor_context* ctx, int32_t x, int32_t y, uint32_t text) {
    // The callee takes 16-bit coordinates, so the value is cut to s16 and sign-extended: -4 stays
    // -4, but 40000 would become -25536.
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(x))));
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(y))));
    set_gpr(ctx, reg::a2, text);
    GVDA_CALL(func_802D77DC);
}

// Copies the 0xFF-ended text at `from` to the frame slot `to`.
void copy_text(uint8_t* rdram, uint32_t to, uint32_t from) {
    for (uint32_t i = 0; i < text_copy_size; ++i) {
        // The last byte of the slot is forced to 0xFF, so a copy is ended even when the source has
        // no end mark in its first 31 bytes. Printing from the slot therefore cannot run past it.
        const uint8_t c = i + 1 == text_copy_size ? 0xFF : lbu(rdram, from + i);
        sb(rdram, to + i, c);
        if (c == 0xFF) {
            break;
        }
    }
}

// The result comes back through the byte at index, not in a register. Callers must read that byte
// again after this call to see the new choice.
void cursor(uint8_t* rdram, velkor_context* ctx, uint32_t mode, uint32_t index, uint32_t min, uint32_t max) {
    set_gpr(ctx, reg::a0, mode);
    set_gpr(ctx, reg::a1, index);
    set_gpr(ctx, reg::a2, min);
    set_gpr(ctx, reg::a3, max);
    GVDA_CALL(func_802D862C);
}

// The glyph's texture, the load, and its 8x8 rectangle from (x0, y0) to (x1, y1).
void glyph_commands(uint8_t* rdram, uint32_t texture, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    append_command(rdram, 0xFD680000, texture);
    append_command(rdram, 0xE6000000, 0);
    append_command(rdram, 0xF3000000, 0x0703F800);
    // Rectangle corners are in quarter pixels within 12 bits, so x = 38 becomes 152. Coordinates
    // from 0 to 1023 fit; others wrap.
    const auto coord = [](int32_t v) { return static_cast<uint32_t>(v * 4) & 0xFFC; };
    append_command(rdram, 0xE4000000 | coord(x1) << 12 | coord(y1), coord(x0) << 12 | coord(y0));
    // These two commands finish the rectangle begun above with its texture start and step. Nothing
    // may be put between the three.
    append_command(rdram, 0xB3000000, 0);
    append_command(rdram, 0xB2000000, 0x04000400);
}

} // namespace

// Prints the glyph string a2 at (a0, a1); codes 0xF0 and 0xF1 mark the next glyph.
GVDA_FUNC(func_802D7E88) {
    int32_t x = static_cast<int16_t>(gpr(ctx, reg::a0));
    const int32_t y = static_cast<int16_t>(gpr(ctx, reg::a1));
    const uint32_t text = gpr(ctx, reg::a2);
    // The arguments are already in locals here, because this call overwrites a0.
    const uint32_t table = segment_address(rdram, ctx, glyph_table);
    uint32_t mark = 0;
    for (uint32_t i = 0;; ++i) {
        const uint8_t c = lbu(rdram, text + i);
        if (c == 0xFF) {
            break;
        }
        // A space has no glyph: it moves on 4 pixels without using the width table. A pending mark
        // survives it and lands on the next drawn glyph.
        if (c == 0x9E) {
            x += 4;
        } else if (c == 0xF0) {
            mark = 1;
        } else if (c == 0xF1) {
            mark = 2;
        } else {
            glyph_commands(rdram, lw(rdram, table + 4 * c), x, y, x + 8, y + 8);
            if (mark != 0) {
                // The mark's own texture sits in the same table: mark 1 gives entry 240 (0xF0) and
                // mark 2 gives 241 (0xF1). It is drawn 6 right of and 7 above the glyph, and adds
                // nothing to x.
                glyph_commands(rdram, lw(rdram, table + 4 * (239 + mark)), x + 6, y - 7, x + 14, y + 1);
                mark = 0;
            }
            x += lbu(rdram, glyph_widths + c);
        }
    }
}

// Menu cursor: a0 1 vertical or 2 horizontal; steps the u8 at a1 within [a2, a3] with the
// stick, repeating while it is held.
GVDA_FUNC(func_802D862C) {
    const uint32_t mode = gpr(ctx, reg::a0);
    const uint32_t index = gpr(ctx, reg::a1);
    const uint8_t min = static_cast<uint8_t>(gpr(ctx, reg::a2));
    const uint8_t max = static_cast<uint8_t>(gpr(ctx, reg::a3));
    const uint32_t pad = lw(rdram, global::controller_copy);
    // Bit 1 means step back and bit 2 step forward. Stick up or left gives 1, down or right gives
    // 2, and a deflection of exactly 60 still counts as centred.
    uint8_t dirs = 0;
    if (mode == 1) {
        const int16_t y = controller::stick_y::load(rdram, pad);
        if (y > 60) dirs += 1;
        if (y < -60) dirs += 2;
    } else if (mode == 2) {
        const int16_t x = controller::stick_x::load(rdram, pad);
        if (x > 60) dirs += 2;
        if (x < -60) dirs += 1;
    }
    // Keeps just the directions that were not held on the previous call. With 2 held before and
    // now, 2 & ~2 is 0 and nothing moves.
    const uint8_t fresh = dirs & ~lbu(rdram, cursor_prev_dirs);
    const auto click = [&] {
        set_gpr(ctx, reg::a0, 0x7000F881);
        set_gpr(ctx, reg::a1, global::sound_fixed_position);
        GVDA_CALL(func_8031EB00);
    };
    // Both limits are tested for equality, so the byte at index must already lie between min and
    // max on entry. At a limit the value stays and no click sounds.
    if (fresh == 2) {
        if (lbu(rdram, index) == max) {
            sb(rdram, index, max);
        } else {
            click();
            sb(rdram, index, static_cast<uint8_t>(lbu(rdram, index) + 1));
        }
    }
    if (fresh == 1 && lbu(rdram, index) != min) {
        click();
        sb(rdram, index, static_cast<uint8_t>(lbu(rdram, index) - 1));
    }
    // Makes a held stick repeat by forgetting the previous direction. Held from call 1, the count
    // reaches 10 in call 10, call 11 clears the direction, and call 12 steps again. Restarting
    // from 8 rather than 0 then gives a step on every third call: 15, 18 and so on.
    if (lbu(rdram, cursor_hold_frames) == 10) {
        sb(rdram, cursor_hold_frames, 8);
        sb(rdram, cursor_prev_dirs, 0);
    } else {
        sb(rdram, cursor_hold_frames, static_cast<uint8_t>(lbu(rdram, cursor_hold_frames) + 1));
        sb(rdram, cursor_prev_dirs, dirs);
    }
    // Letting go resets the count, so the next push again waits the full delay before repeating.
    if ((dirs & 3) == 0) {
        sb(rdram, cursor_hold_frames, 0);
    }
}

// v0 = the x at which the string a1 is centred on a0.
GVDA_FUNC(func_802D8844) {
    const int32_t centre = static_cast<int16_t>(gpr(ctx, reg::a0));
    const uint32_t text = gpr(ctx, reg::a1);
    float width = 0.0f;
    for (uint32_t i = 0;; ++i) {
        const uint8_t c = lbu(rdram, text + i);
        if (c == 0xFF) {
            break;
        }
        // Every code before 0xFF adds its table width, so an empty string has width 0 and gives
        // back the centre itself.
        width += static_cast<float>(lbu(rdram, glyph_widths + c));
    }
    // The half width is cut to a whole pixel: a width of 27 gives 13, so a centre of 160 returns
    // 147.
    const int32_t half = trunc_w(width / 2.0f);
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(centre - half))));
}

// Sign-extended, so a caller can compare v0 with -1 to learn that no dialog is open.
GVDA_FUNC(func_802D8C6C) { set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, dialog_id)))); }

// Opens dialog a0 with the value a1 unless one is open.
GVDA_FUNC(func_802D8CC4) {
    if (lh(rdram, dialog_id) != -1) {
        return;
    }
    // Scale, angle and state of the box are not set here. Opening relies on func_802D8D90 having
    // left them at 19, 90 and 0.
    sh(rdram, dialog_id, static_cast<uint16_t>(gpr(ctx, reg::a0)));
    sw(rdram, dialog_arg, gpr(ctx, reg::a1));
    sb(rdram, dialog_kind, 0);
}

// Closes the dialog and resets the box.
GVDA_FUNC(func_802D8D90) {
    set_gpr(ctx, reg::a0, 0);
    set_gpr(ctx, reg::a1, 0);
    GVDA_CALL(func_8024B798);
    // Kind 1 needs this extra call on closing. The kind itself is left as it is, and func_802D8CC4
    // sets it to 0 at the next opening.
    if (lbu(rdram, dialog_kind) == 1) {
        set_gpr(ctx, reg::a0, 2);
        GVDA_CALL(func_8028BD34);
    }
    // Start values for the next dialog: state 0 makes func_802D8E2C apply the scale, so the box
    // begins at 1/19 of its size.
    swc1(rdram, box_scale, 19.0f);
    swc1(rdram, box_angle, 90.0f);
    sb(rdram, box_state, 0);
    // 0xFFFF reads back as -1, which lets func_802D8CC4 open a dialog again.
    sh(rdram, dialog_id, 0xFFFF);
    sh(rdram, global::follow_value, 0);
    sh(rdram, global::data_8033148c, 0);
    sb(rdram, global::data_80331494, 0);
    sw(rdram, global::choice_answer, 0);
}

// Dialog box for the record a0 (s16 x +6, y +8) of a1 lines.
GVDA_FUNC(func_802D8E2C) {
    const uint32_t record = gpr(ctx, reg::a0);
    const uint8_t lines = static_cast<uint8_t>(gpr(ctx, reg::a1));
    translate(rdram, ctx, 2, static_cast<float>(lh(rdram, record + 6)), static_cast<float>(lh(rdram, record + 8)), 0.0f);
    const uint8_t state = lbu(rdram, box_state);
    // The scale applies in states 0 and 3; in other states the box is drawn at full size.
    const bool opening = state == 0 || state == 3;
    switch (lbu(rdram, dialog_kind)) {
    case 0:
        if (opening) {
            const float s = 1.0f / lwc1(rdram, box_scale);
            scale(rdram, ctx, s, s, 1.0f);
            // The call takes five arguments and four fit in registers. The frame provides the
            // stack place for the fifth, and lasts just for this block.
            StackFrame frame(ctx, 0x20);
            set_gpr(ctx, reg::a0, 2);
            // The stored angle is a quarter of the one passed on: 90 becomes 360 and 0 stays 0.
            set_gpr(ctx, reg::a1, f32_to_bits(lwc1(rdram, box_angle) * 4.0f));
            set_gpr(ctx, reg::a2, f32_to_bits(0.0f));
            set_gpr(ctx, reg::a3, f32_to_bits(0.0f));
            sw(rdram, frame.outgoing_arg(0), f32_to_bits(1.0f));
            GVDA_CALL(func_802D7174);
        }
        colour(rdram, 0x00000096);
        break;
    case 1:
        if (opening) {
            const float scale_value = lwc1(rdram, box_scale);
            // The shift follows the scale: at a scale of 1 it is k1 - k2, and it nears k1 as the
            // scale grows. It must come before the scaling, or it would be shrunk as well.
            const float shift =
                static_cast<float>(ldc1(rdram, box_k1) - ldc1(rdram, box_k2) / static_cast<double>(scale_value));
            translate(rdram, ctx, 2, shift, 0.0f, 0.0f);
            const float s = 1.0f / scale_value;
            scale(rdram, ctx, s, s, 1.0f);
        }
        colour(rdram, 0xFFFFFF96);
        break;
    // Other kinds set no colour, so the box takes whichever colour was set last.
    default: break;
    }
    // Starts the one level that the pop below removes. The translation to the record's place and
    // the opening scale were made with mode 2 and stay in force after the box, for what is drawn
    // next.
    translate(rdram, ctx, 1, -7.0f, 5.0f, 0.0f);
    // The height grows by a fifth per line on top of k3, so 10 lines give 2 + k3.
    scale(rdram, ctx, 1.1f, static_cast<float>(static_cast<double>(lines) / 5.0 + ldc1(rdram, box_k3)), 1.0f);
    call_list(rdram, dl_box);
    pop(rdram);
}

// v0 = the s16 of a0 when positive, else 0.
GVDA_FUNC(func_802D9800) {
    // Just the low 16 bits count: 0x1FFFF is read as -1 and gives 0.
    const int16_t v = static_cast<int16_t>(gpr(ctx, reg::a0));
    set_gpr(ctx, reg::v0, v > 0 ? static_cast<uint32_t>(v) : 0);
}

// Timed caption: fades in, holds for its duration and fades out.
GVDA_FUNC(func_802DAB58) {
    const int16_t index = lh(rdram, caption_index);
    if (index == -1) {
        return;
    }
    GVDA_CALL(func_802D7384);
    call_list(rdram, dl_text_begin);
    colour(rdram, 0xFFFFFF00 | (lhu(rdram, caption_alpha) & 0xFF));
    // The table is indexed without a range check. -1 was turned away above, so any other index
    // must have an entry.
    const uint32_t text = lw(rdram, caption_texts + 4 * static_cast<uint32_t>(static_cast<int32_t>(index)));
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, caption_x))));
    set_gpr(ctx, reg::a1, text);
    set_gpr(ctx, reg::a2, f32_to_bits(10.0f));
    GVDA_CALL(func_802D8844);
    // caption_y runs the opposite way from print's y on a height of 240, so 20 becomes 220.
    print(rdram, ctx, gpr_s(ctx, reg::v0), 240 - lh(rdram, caption_y), text);
    call_list(rdram, dl_text_end);

    const int16_t frames = lh(rdram, caption_frames);
    const int32_t duration = lh(rdram, caption_duration);
    // Frames 0 to 4 add 50 each, taking the alpha from 0 to 250. Drawing comes before this, so a
    // change shows on the next call.
    if (frames < 5) {
        sh(rdram, caption_alpha, static_cast<uint16_t>(lhu(rdram, caption_alpha) + 50));
    }
    // Frames duration + 6 to duration + 10 take off 50 each, bringing 250 back to 0.
    if (frames > duration + 5) {
        sh(rdram, caption_alpha, static_cast<uint16_t>(lhu(rdram, caption_alpha) - 50));
    }
    // On frame duration + 11 the subtraction above has gone below 0 and wrapped, so this reset has
    // to follow it. Setting the index to -1 ends the caption.
    if (frames > duration + 10) {
        sh(rdram, caption_index, 0xFFFF);
        sh(rdram, caption_alpha, 0);
        sh(rdram, caption_frames, 0);
    } else {
        sh(rdram, caption_frames, static_cast<uint16_t>(frames + 1));
    }
}

// The screen of the open dialog id: its picture, text and frame, fading in and out.
GVDA_FUNC(func_802DAD54) {
    // Three segmented addresses are followed in turn: the table, the record for the dialog id, and
    // its text at +0x0C. There is no test for -1, so a dialog must be open when this is called.
    const uint32_t table = segment_address(rdram, ctx, 0x02010A68);
    const uint32_t record =
        segment_address(rdram, ctx, lw(rdram, table + 4 * static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, dialog_id)))));
    const uint32_t text = segment_address(rdram, ctx, lw(rdram, record + 0x0C));
    const uint32_t alpha = lhu(rdram, caption_alpha) & 0xFF;

    translate(rdram, ctx, 1, 97.0f, 118.0f, 0.0f);
    colour(rdram, 0xFFFFFF00 | alpha);
    call_list(rdram, 0x0700EA58);
    pop(rdram);
    call_list(rdram, dl_text_begin);
    colour(rdram, 0x14141400 | alpha);
    print(rdram, ctx, 38, 142, text);
    colour(rdram, 0xFFFFFFFF);
    call_list(rdram, dl_text_end);
    colour(rdram, 0xC8507800 | alpha);
    call_list(rdram, 0x0700F2E8);

    const int16_t frames = lh(rdram, caption_frames);
    // Clears any alpha left over by an earlier caption before the fade starts.
    if (frames == 0) {
        sh(rdram, caption_alpha, 0);
    }
    // Frames 0 to 19 add 10 each and stop at 200. Frames 251 to 270 take the same 200 off again.
    if (frames < 20) {
        sh(rdram, caption_alpha, static_cast<uint16_t>(lhu(rdram, caption_alpha) + 10));
    }
    if (frames > 250) {
        sh(rdram, caption_alpha, static_cast<uint16_t>(lhu(rdram, caption_alpha) - 10));
    }
    // Closes the dialog by itself on frame 271. The caption index is cleared too, since the count
    // and alpha it shares are being reset.
    if (frames > 270) {
        sh(rdram, caption_index, 0xFFFF);
        sh(rdram, caption_alpha, 0);
        sh(rdram, dialog_id, 0xFFFF);
        sh(rdram, caption_frames, 0);
    } else {
        sh(rdram, caption_frames, static_cast<uint16_t>(frames + 1));
    }
}

GVDA_FUNC(func_802DB350) { sb(rdram, global::counter_copy, 0); }

// Two-option horizontal menu at (a0, a1): index a2, spacing a3.
GVDA_FUNC(func_802DBB24) {
    const int32_t x = static_cast<int16_t>(gpr(ctx, reg::a0));
    const int32_t y = static_cast<int16_t>(gpr(ctx, reg::a1));
    const uint32_t index = gpr(ctx, reg::a2);
    const int32_t spacing = static_cast<int16_t>(gpr(ctx, reg::a3));
    // The four copies take 0x20 to 0x9F of the frame, 32 bytes each. Another text or a larger copy
    // size needs a larger frame.
    StackFrame frame(ctx, 0xA8);
    static constexpr uint32_t sources[4] = {0x80331640, 0x80331650, 0x80331660, 0x80331674};
    uint32_t copies[4];
    for (uint32_t k = 0; k < 4; ++k) {
        copies[k] = frame.slot(0x20 + text_copy_size * k);
        copy_text(rdram, copies[k], sources[k]);
    }
    // Runs before anything is drawn, so the pointer below already shows the new choice.
    cursor(rdram, ctx, 2, index, 1, 2);
    call_list(rdram, dl_text_begin);
    colour(rdram, 0xFFFFFF00 | menu_alpha_byte(rdram));
    // Two lines above the row of the two options; the options sit where the cursor points.
    print(rdram, ctx, x, y + 2 * static_cast<int32_t>(menu_line_height), copies[0]);
    print(rdram, ctx, x, y + static_cast<int32_t>(menu_line_height), copies[1]);
    print(rdram, ctx, x, y, copies[2]);
    print(rdram, ctx, x + spacing, y, copies[3]);
    call_list(rdram, dl_text_end);
    const uint8_t chosen = lbu(rdram, index);
    // Choice 1 puts the pointer at x and choice 2 at x + spacing; with a spacing of 110 that is
    // 110 further right.
    translate(rdram, ctx, 1, static_cast<float>(x + (chosen - 1) * spacing), static_cast<float>(y + 2), 0.0f);
    call_list(rdram, dl_cursor);
    pop(rdram);
    // Passed on at every call while the menu is up, not just when the choice changes.
    if (chosen == 1 || chosen == 2) {
        set_gpr(ctx, reg::a0, chosen);
        GVDA_CALL(func_80288624);
    }
}

// Three-option vertical menu at (a0, a1): index a2, spacing a3; the third option opens the
// two-option question.
GVDA_FUNC(func_802DBE68) {
    const int32_t x = static_cast<int16_t>(gpr(ctx, reg::a0));
    const int32_t y = static_cast<int16_t>(gpr(ctx, reg::a1));
    const uint32_t index = gpr(ctx, reg::a2);
    const int32_t spacing = static_cast<int16_t>(gpr(ctx, reg::a3));
    StackFrame frame(ctx, 0x88);
    static constexpr uint32_t sources[3] = {0x80331684, 0x80331690, 0x8033169C};
    uint32_t copies[3];
    for (uint32_t k = 0; k < 3; ++k) {
        copies[k] = frame.slot(0x20 + text_copy_size * k);
        copy_text(rdram, copies[k], sources[k]);
    }
    cursor(rdram, ctx, 1, index, 1, 3);
    call_list(rdram, dl_text_begin);
    colour(rdram, 0xFFFFFF00 | menu_alpha_byte(rdram));
    print(rdram, ctx, x, y, copies[0]);
    print(rdram, ctx, x, y - spacing, copies[1]);
    // Read after the cursor call, which may have just changed it.
    const uint8_t chosen = lbu(rdram, index);
    if (chosen != 3) {
        print(rdram, ctx, x, y - 2 * spacing, copies[2]);
        call_list(rdram, dl_text_end);
        // The pointer follows the rows downwards: with a spacing of 30, choice 2 prints at y - 30
        // and is marked at y - 32.
        translate(rdram, ctx, 1, static_cast<float>(x - 4), static_cast<float>(y - (chosen - 1) * spacing - 2), 0.0f);
        colour(rdram, 0xFFFFFF00 | menu_alpha_byte(rdram));
        call_list(rdram, dl_cursor);
        pop(rdram);
    } else {
        // The question takes the place of the third line. The text section opened above is not
        // ended here; func_802DBB24 sends its own begin and end lists. Its choice is kept in
        // two_option_result, apart from this menu's index.
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(x - 42));
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(y - 42));
        set_gpr(ctx, reg::a2, two_option_result);
        set_gpr(ctx, reg::a3, 110);
        GVDA_CALL(func_802DBB24);
    }
}
