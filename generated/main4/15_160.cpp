// Glyph strings: matrix-placed rows and screen rectangles.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t code_rows = 0x803314A4; // two rows of 5 bytes: count, up to four glyph codes
constexpr uint32_t row_size = 5;
constexpr uint8_t end_code = 255;
constexpr uint8_t blank_code = 158;

} // namespace

// a0 = row 0 or 1: draws that fixed glyph row, each glyph a mesh placed by the model-view matrix
// and the matrix moved right by its width.
GVDA_FUNC(func_802D76C8) {
    const int32_t row = static_cast<int8_t>(gpr(ctx, reg::a0));
    const uint32_t at = code_rows + row_size * static_cast<uint32_t>(row);
    const uint8_t n = lbu(rdram, at);
    for (uint32_t j = 0; j < n; ++j) {
        const uint8_t code = lbu(rdram, at + 1 + j);
        set_gpr(ctx, reg::a0, code);
        GVDA_CALL(func_802D75DC);
        set_gpr(ctx, reg::a0, 2);
        set_gpr(ctx, reg::a1, f32_to_bits(static_cast<float>(lbu(rdram, global::glyph_widths + code))));
        set_gpr(ctx, reg::a2, f32_to_bits(0.0f));
        set_gpr(ctx, reg::a3, f32_to_bits(0.0f));
        GVDA_CALL(func_802D7070);
    }
}

// a0 = font kind, a1 = x, a2 = y, a3 = glyph code string: the string as 16 x 16 screen
// rectangles.
GVDA_FUNC(func_802D7B84) {
    const int32_t kind = static_cast<int8_t>(gpr(ctx, reg::a0));
    int32_t x = static_cast<int16_t>(gpr(ctx, reg::a1));
    const int32_t y = static_cast<int16_t>(gpr(ctx, reg::a2));
    const uint32_t text = gpr(ctx, reg::a3);
    set_gpr(ctx, reg::a0, 0x0700ABD0);
    GVDA_CALL(func_80277F50);
    const uint32_t font_1 = gpr(ctx, reg::v0);
    set_gpr(ctx, reg::a0, 0x02007700);
    GVDA_CALL(func_80277F50);
    const uint32_t font_2 = gpr(ctx, reg::v0);
    const int32_t advance = kind == 1 ? 16 : 12;
    for (uint32_t i = 0;; ++i) {
        const uint8_t code = lbu(rdram, text + i);
        if (code == end_code) {
            break;
        }
        if (code == blank_code) {
            x += 8;
            continue;
        }
        append_command(rdram, 0xE7000000u, 0);
        if (kind == 1) {
            append_command(rdram, 0xFD100000u, lw(rdram, font_1 + 4 * code));
        } else if (kind == 2) {
            append_command(rdram, 0xFD100000u, lw(rdram, font_2 + 4 * code));
        }
        append_command(rdram, 0x06000000u, 0x02011B98u);
        const uint32_t ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y);
        append_command(rdram, 0xE4000000u | ((((ux + 16) * 4) & 0xFFC) << 12) | (((uy + 16) * 4) & 0xFFC),
                       (((ux * 4) & 0xFFC) << 12) | ((uy * 4) & 0xFFC));
        append_command(rdram, 0xB3000000u, 0);
        append_command(rdram, 0xB2000000u, 0x04000400u);
        x += advance;
    }
}
