// Dialog box text and cursor drawing.
#include "13_101.h"

#include <algorithm>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;

namespace {

namespace g = global;

constexpr uint32_t box_kind = g::dialog_box_state;        // s8 at 0x80331470
constexpr uint32_t switch_byte = g::dialog_kind;          // s8 at 0x80331480
constexpr uint32_t choice = g::choice_permission_flag;    // s8 at 0x80331490
constexpr uint32_t scroll = g::scroll_amount;             // s16
constexpr uint32_t first_index = g::data_8033148c;        // s16
constexpr uint32_t stop_index = g::follow_value;          // s16 at 0x80331488
constexpr uint32_t last_line = 0x803613F2;                // s8
constexpr uint32_t highlight_angle = g::data_803613f0;    // u16
constexpr uint32_t blank_width = g::data_8033140e;
constexpr uint32_t request_alpha = g::caption_index;      // s16 at 0x8033160C
constexpr uint32_t request_free = g::caption_index_80331610;
constexpr uint32_t fade_alpha = g::menu_alpha;            // u16 at 0x803613F8
constexpr uint32_t box_text = 0x803316B4;                 // 6 bytes
constexpr uint32_t text_box_start = 0x02011CC8, text_box_end = 0x02011D50, cursor_shape = 0x02011DC0;
constexpr uint32_t fade_box_start = 0x02011B60, fade_box_end = 0x02011BC8;
constexpr uint32_t end_code = 0xFF;

void colour(uint8_t* rdram, uint32_t rgba) { append_command(rdram, 0xFB000000, rgba); }
void call_list(uint8_t* rdram, uint32_t list) { append_command(rdram, 0x06000000, list); }
void pop(uint8_t* rdram) { append_command(rdram, 0xBD000000, 0); }

void translate(uint8_t* rdram, velkor_context* ctx, uint32_t mode, float x, float y) {
    call(rdram, ctx, GVDA_SLOT(func_802D7070), {mode, f32_to_bits(x), f32_to_bits(y), f32_to_bits(0.0f)});
}

} // namespace

// The colour of line a1 in a box of kind test a0.
GVDA_FUNC(func_802D9148) {
    const int8_t kind = static_cast<int8_t>(gpr(ctx, reg::a0));
    const int8_t line = static_cast<int8_t>(gpr(ctx, reg::a1));
    if (kind != 1) {
        if (lb(rdram, switch_byte) == 1) {
            colour(rdram, 0x000000FF);
        }
        return;
    }
    if (line == 1) {
        colour(rdram, 0xFFFFFFFF);
    } else if (line == lb(rdram, choice)) {
        const uint32_t v = static_cast<uint32_t>(trunc_w(sine(rdram, lhu(rdram, highlight_angle)) * 50.0f + 200.0f)) & 0xFF;
        colour(rdram, (v << 24) | (v << 16) | (v << 8) | 0xFF);
    } else {
        colour(rdram, 0xC8C8C8FF);
    }
}

// Walks the text of the dialog entry a1 from its first index and draws the lines from
// a2 on (kind test a0).
GVDA_FUNC(func_802D982C) {
    const int8_t kind = static_cast<int8_t>(gpr(ctx, reg::a0));
    const uint32_t entry = gpr(ctx, reg::a1);
    const int8_t first_line = static_cast<int8_t>(gpr(ctx, reg::a2));
    StackFrame frame(ctx, 0x40);
    const uint32_t col_at = frame.slot(0x38), done_at = frame.slot(0x39), k_at = frame.slot(0x3A);
    const uint32_t mode_at = frame.slot(0x3C); // set by 0xF0 and 0xF1; nothing here reads it
    const uint32_t text = call(rdram, ctx, GVDA_SLOT(func_80277F50), {lw(rdram, entry + 0xC)});
    int8_t line = 1;
    sb(rdram, mode_at, 0);
    sb(rdram, done_at, 0);
    sb(rdram, col_at, 1);
    sh(rdram, k_at, 0);
    const int8_t lines = lb(rdram, entry + 4);
    const int8_t maxline = static_cast<int8_t>(lb(rdram, box_kind) == 2 ? lines * 2 + 1 : lines + 1);
    call_list(rdram, text_box_start);
    int16_t i = lh(rdram, first_index);
    if (lb(rdram, box_kind) == 2) {
        translate(rdram, ctx, 2, 0.0f, static_cast<float>(lh(rdram, scroll)));
    }
    translate(rdram, ctx, 1, 0.0f, static_cast<float>(2 - 16 * line));
    while (lbu(rdram, done_at) == 0) {
        call(rdram, ctx, GVDA_SLOT(func_802D9148), {static_cast<uint32_t>(kind), static_cast<uint32_t>(line)});
        const uint32_t c = lbu(rdram, text + static_cast<uint32_t>(static_cast<int32_t>(i)));
        if (c == 0x9E || c == 0xD0) {
            const int32_t n = c == 0x9E ? 1 : 2;
            sb(rdram, col_at, static_cast<uint8_t>(lbu(rdram, col_at) + n));
            sh(rdram, k_at, static_cast<uint16_t>(lh(rdram, k_at) + n));
        } else if (c == 0xD1 || c == 0xD2) {
            StackFrame args(ctx, 0x18);
            sw(rdram, args.outgoing_arg(0), lbu(rdram, col_at));
            sw(rdram, args.outgoing_arg(1), static_cast<uint32_t>(first_line));
            call(rdram, ctx, GVDA_SLOT(func_802D9634),
                 {c == 0xD1 ? 0u : 1u, static_cast<uint32_t>(line), k_at, static_cast<uint32_t>(lines)});
            sb(rdram, col_at, 1);
        } else if (c == 0xE0) {
            call(rdram, ctx, GVDA_SLOT(func_802D944C), {col_at, k_at});
        } else if (c == 0xF0 || c == 0xF1) {
            sb(rdram, mode_at, c == 0xF0 ? 1 : 2);
        } else if (c == 0xFE) {
            line = static_cast<int8_t>(line + 1);
            StackFrame args(ctx, 0x18);
            sw(rdram, args.outgoing_arg(0), k_at);
            call(rdram, ctx, GVDA_SLOT(func_802D9388), {static_cast<uint32_t>(line), static_cast<uint32_t>(maxline), done_at, col_at});
        } else if (c == end_code) {
            sb(rdram, done_at, 2);
            pop(rdram);
        } else if (first_line <= line && line <= first_line + lines) {
            if (lh(rdram, k_at) != 0 || lbu(rdram, col_at) != 1) {
                translate(rdram, ctx, 2, static_cast<float>((lbu(rdram, col_at) - 1) * lbu(rdram, blank_width)), 0.0f);
            }
            call(rdram, ctx, GVDA_SLOT(func_802D75DC), {c});
            translate(rdram, ctx, 2, static_cast<float>(lbu(rdram, g::glyph_widths + c)), 0.0f);
            sb(rdram, col_at, 1);
            sh(rdram, k_at, static_cast<uint16_t>(lh(rdram, k_at) + 1));
        }
        i = static_cast<int16_t>(i + 1);
    }
    call_list(rdram, text_box_end);
    if (lb(rdram, box_kind) == 1) {
        sh(rdram, stop_index, static_cast<uint16_t>(lbu(rdram, done_at) == 2 ? -1 : i));
    }
    sb(rdram, last_line, static_cast<uint8_t>(line));
}

// The choice cursor.
GVDA_FUNC(func_802D9CB0) {
    if (lb(rdram, box_kind) == 1) {
        call(rdram, ctx, GVDA_SLOT(func_802D862C), {2, choice, 1, 2});
    }
    const int32_t d = lb(rdram, choice), e = lb(rdram, last_line);
    translate(rdram, ctx, 2, static_cast<float>(56 * d - 47), static_cast<float>(2 - 16 * e));
    colour(rdram, lb(rdram, switch_byte) != 0 ? 0x000000FFu : 0xFFFFFFFFu);
    call_list(rdram, cursor_shape);
}

// The fade box and its colour.
GVDA_FUNC(func_802DA85C) {
    call_list(rdram, fade_box_start);
    colour(rdram, 0xFFFFFF00 | (lhu(rdram, request_alpha) & 0xFF));
}

// Takes a caption request (a0, a1 position, a2, a3) while none is held.
GVDA_FUNC(func_802DAAE4) {
    if (lh(rdram, request_free) != -1) {
        return;
    }
    sh(rdram, request_free, static_cast<uint16_t>(gpr(ctx, reg::a2)));
    sh(rdram, g::caption_index_80331614, static_cast<uint16_t>(gpr(ctx, reg::a3)));
    sh(rdram, g::caption_index_80331618, 0);
    sh(rdram, g::caption_x, static_cast<uint16_t>(gpr(ctx, reg::a0)));
    sh(rdram, g::caption_x_803613fc, static_cast<uint16_t>(gpr(ctx, reg::a1)));
    sh(rdram, request_alpha, 0);
}

// Four arrows round the screen centre.
GVDA_FUNC(func_802DB08C) {
    translate(rdram, ctx, 1, 160.0f, 120.0f);
    colour(rdram, 0x323232B4);
    translate(rdram, ctx, 1, -20.0f, -8.0f);
    call_list(rdram, cursor_shape);
    pop(rdram);
    struct Arrow {
        float x, y, angle;
    };
    for (const Arrow& a : {Arrow{20.0f, 8.0f, 180.0f}, Arrow{8.0f, -20.0f, 90.0f}, Arrow{-8.0f, 20.0f, -90.0f}}) {
        translate(rdram, ctx, 1, a.x, a.y);
        StackFrame frame(ctx, 0x18);
        sw(rdram, frame.outgoing_arg(0), f32_to_bits(1.0f));
        call(rdram, ctx, GVDA_SLOT(func_802D7174), {2, f32_to_bits(a.angle), f32_to_bits(0.0f), f32_to_bits(0.0f)});
        call_list(rdram, cursor_shape);
        pop(rdram);
    }
    pop(rdram);
}

// The answer of the view switch: 1 or 2.
GVDA_FUNC(func_802DB368) {
    sb(rdram, g::data_8033161c, call(rdram, ctx, GVDA_SLOT(func_80288624), {0}) == 1 ? 1 : 2);
}

// The choice from the counter: 0 for none, else the counter less one, at most 15.
GVDA_FUNC(func_802DC418) {
    const uint8_t b = lbu(rdram, g::result_course);
    sb(rdram, choice, b == 0 ? 0 : static_cast<uint8_t>(std::min<uint32_t>(b - 1u, 15u)));
}

// The fade box with its 6-byte text.
GVDA_FUNC(func_802DC478) {
    StackFrame frame(ctx, 0x38);
    const uint32_t buffer = frame.slot(0x28);
    sw(rdram, buffer, lw(rdram, box_text));
    sh(rdram, buffer + 4, lhu(rdram, box_text + 4));
    call_list(rdram, fade_box_start);
    colour(rdram, 0xFFFFFF00 | (lhu(rdram, fade_alpha) & 0xFF));
    call(rdram, ctx, GVDA_SLOT(func_802D7B84), {2, 123, 81, buffer});
    call_list(rdram, fade_box_end);
}

// Starts the star fanfare a0 once for the shown counter when the mask a1 allows it.
GVDA_FUNC(func_802DD194) {
    const uint32_t value = gpr(ctx, reg::a0), mask = gpr(ctx, reg::a1);
    if (lw_s(rdram, g::data_803316d0) == lh(rdram, g::hud_display_8033b262) &&
        (lbu(rdram, g::data_8032dd90) & (mask & 0xFF)) == 0 && lbu(rdram, g::data_803316d4) == 0) {
        call(rdram, ctx, GVDA_SLOT(func_8032212C), {value, mask});
        sb(rdram, g::data_803316d4, static_cast<uint8_t>(value));
    }
}
