// Text box lines: line matrices, glyph rows, marker and fade.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t row_size = 5;

void move_by(uint8_t* rdram, velkor_context* ctx, uint32_t kind, float x, float y, float z) {
    set_gpr(ctx, reg::a0, kind);
    set_gpr(ctx, reg::a1, f32_to_bits(x));
    set_gpr(ctx, reg::a2, f32_to_bits(y));
    set_gpr(ctx, reg::a3, f32_to_bits(z));
    GVDA_CALL(func_802D7070);
}

float width_of(uint8_t* rdram, uint8_t code) { return static_cast<float>(lbu(rdram, global::glyph_widths + code)); }

} // namespace

// a0 = request number: posts it unless one is pending.
GVDA_FUNC(func_802D8C88) {
    if (lh(rdram, global::dialog_id) == -1) {
        sh(rdram, global::dialog_id, static_cast<uint16_t>(gpr(ctx, reg::a0)));
        sb(rdram, global::dialog_kind, 0);
    }
}

// a0 = line, a1 = last line, a2 and a3 = addresses of two flag bytes, stack +16 = address of an
// s16: pops the line's matrix and pushes the next line's, or marks the end.
GVDA_FUNC(func_802D9388) {
    const int32_t line = static_cast<int8_t>(gpr(ctx, reg::a0));
    const int32_t last = static_cast<int8_t>(gpr(ctx, reg::a1));
    const uint32_t at_end = gpr(ctx, reg::a2);
    const uint32_t moved = gpr(ctx, reg::a3);
    const uint32_t column = stack_arg(rdram, ctx, 0);
    append_command(rdram, 0xBD000000u, 0);
    if (line == last) {
        sb(rdram, at_end, 1);
        return;
    }
    move_by(rdram, ctx, 1, 0.0f, static_cast<float>(2 - 16 * line), 0.0f);
    sh(rdram, column, 0);
    sb(rdram, moved, 1);
}

// a0 = row, a1 = line i, a2 = address of an s16, a3 = span s, stack +16 = column c, +20 = first
// line f: draws the fixed glyph row when f <= i <= f + s.
GVDA_FUNC(func_802D9634) {
    const int32_t row = static_cast<int8_t>(gpr(ctx, reg::a0));
    const int32_t line = static_cast<int8_t>(gpr(ctx, reg::a1));
    const uint32_t counter = gpr(ctx, reg::a2);
    const int32_t span = static_cast<int8_t>(gpr(ctx, reg::a3));
    const int32_t column = static_cast<int8_t>(stack_arg(rdram, ctx, 0));
    const int32_t first = static_cast<int8_t>(stack_arg(rdram, ctx, 1));
    if (line < first || line > first + span) {
        return;
    }
    if (!(lh(rdram, counter) == 0 && column == 1)) {
        move_by(rdram, ctx, 2, static_cast<float>((column - 1) * lbu(rdram, global::data_8033140e)), 0.0f, 0.0f);
    }
    const uint32_t at = global::glyphs_texts + row_size * static_cast<uint32_t>(row);
    const uint8_t n = lbu(rdram, at);
    for (uint32_t j = 0; j < n; ++j) {
        const uint8_t code = lbu(rdram, at + 1 + j);
        set_gpr(ctx, reg::a0, code);
        GVDA_CALL(func_802D75DC);
        move_by(rdram, ctx, 2, width_of(rdram, code), 0.0f, 0.0f);
    }
}

// a0 = line: the turned marker on that line, white or black by the marker state.
GVDA_FUNC(func_802D9DFC) {
    const int32_t line = static_cast<int8_t>(gpr(ctx, reg::a0));
    if (lw(rdram, global::frame_counter) & 0x08) {
        return;
    }
    move_by(rdram, ctx, 1, 118.0f, static_cast<float>(5 - 16 * line), 0.0f);
    set_gpr(ctx, reg::a0, 2);
    set_gpr(ctx, reg::a1, f32_to_bits(0.8f));
    set_gpr(ctx, reg::a2, f32_to_bits(0.8f));
    set_gpr(ctx, reg::a3, f32_to_bits(1.0f));
    GVDA_CALL(func_802D7280);
    {
        StackFrame frame(ctx, 0x20);
        set_gpr(ctx, reg::a0, 2);
        set_gpr(ctx, reg::a1, f32_to_bits(-90.0f));
        set_gpr(ctx, reg::a2, f32_to_bits(0.0f));
        set_gpr(ctx, reg::a3, f32_to_bits(0.0f));
        sw(rdram, frame.outgoing_arg(0), f32_to_bits(1.0f));
        GVDA_CALL(func_802D7174);
    }
    append_command(rdram, 0xFB000000u, lbu(rdram, global::dialog_kind) != 0 ? 0x000000FFu : 0xFFFFFFFFu);
    append_command(rdram, 0x06000000u, 0x02011DC0u);
    append_command(rdram, 0xBD000000u, 0);
}

// Calls the text box's set-up list and steps the fade value toward 255.
GVDA_FUNC(func_802DA8E4) {
    append_command(rdram, 0x06000000u, 0x02011BC8u);
    const uint16_t fade = lhu(rdram, global::caption_index);
    sh(rdram, global::caption_index, fade >= 250 ? 255 : static_cast<uint16_t>(fade + 25));
}
