// Display-list matrix and text routines.
#include "13_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;

namespace {

namespace g = global;

constexpr uint32_t glyph_textures = 0x02007BE8; // segmented
constexpr uint32_t end_code = 0xFF, blank = 0x9E;
constexpr uint32_t label_a = g::data_803314b0, label_b = g::data_803314b4;
constexpr uint32_t label_c = 0x803314B8, label_d = 0x803314BC;

uint32_t fixed(uint32_t address) { return address & 0x1FFFFFFF; }

// A glyph text runs no further than the commands the frame's display list has room for when it
// is read: the bound of its walk, as the printer of the matrix-placed glyphs has it.
uint32_t display_list_room(uint8_t* rdram) {
    const uint32_t head = lw(rdram, g::display_list_head), end = lw(rdram, g::display_list_end);
    return end > head ? (end - head) / 8 : 0;
}

// A matrix from the display-list memory filled by `fill`, appended by mode (1 push,
// 2 no push); nothing at all when the memory is full.
void matrix_command(uint8_t* rdram, velkor_context* ctx, velkor_func_t* fill) {
    const uint32_t mode = gpr(ctx, reg::a0) & 0xFF;
    const uint32_t a1 = gpr(ctx, reg::a1), a2 = gpr(ctx, reg::a2), a3 = gpr(ctx, reg::a3);
    const uint32_t m = call(rdram, ctx, GVDA_SLOT(func_80278F2C), {64});
    if (m == 0) {
        return;
    }
    call(rdram, ctx, fill, {m, a1, a2, a3});
    if (mode == 1) {
        append_command(rdram, 0x01040040, fixed(m));
    }
    if (mode == 2) {
        append_command(rdram, 0x01000040, fixed(m));
    }
}

void print(uint8_t* rdram, velkor_context* ctx, int32_t x, int32_t y, uint32_t text) {
    call(rdram, ctx, GVDA_SLOT(func_802D7B84), {2, static_cast<uint32_t>(x), static_cast<uint32_t>(y), text});
}

} // namespace

// A translation matrix (a1, a2, a3), appended by the mode a0.
GVDA_FUNC(func_802D7070) { matrix_command(rdram, ctx, GVDA_SLOT(func_80325688)); }

// A matrix from func_80325924 (a1, a2, a3), appended by the mode a0.
GVDA_FUNC(func_802D7280) { matrix_command(rdram, ctx, GVDA_SLOT(func_80325924)); }

// The orthographic projection of the 320x240 screen.
GVDA_FUNC(func_802D7384) {
    const uint32_t m = call(rdram, ctx, GVDA_SLOT(func_80278F2C), {64});
    if (m == 0) {
        return;
    }
    GVDA_CALL(func_802D6F20);
    StackFrame frame(ctx, 0x28);
    sw(rdram, frame.outgoing_arg(0), f32_to_bits(240.0f));
    sw(rdram, frame.outgoing_arg(1), f32_to_bits(-10.0f));
    sw(rdram, frame.outgoing_arg(2), f32_to_bits(10.0f));
    sw(rdram, frame.outgoing_arg(3), f32_to_bits(1.0f));
    call(rdram, ctx, GVDA_SLOT(func_80324D74), {m, f32_to_bits(0.0f), f32_to_bits(320.0f), f32_to_bits(0.0f)});
    append_command(rdram, 0xB4000000, 0x0000FFFF);
    append_command(rdram, 0x01010040, fixed(m));
}

// Prints the glyph string a2 at (a0, a1): 8x8 glyphs 7 pixels apart, blanks 4.
GVDA_FUNC(func_802D82D4) {
    int32_t x = static_cast<int16_t>(gpr(ctx, reg::a0));
    const int32_t y = static_cast<int16_t>(gpr(ctx, reg::a1));
    const uint32_t text = gpr(ctx, reg::a2);
    BoundedWalk walk(display_list_room(rdram), "glyph text");
    const uint32_t table = call(rdram, ctx, GVDA_SLOT(func_80277F50), {glyph_textures});
    append_command(rdram, 0xF5100000, 0x07000000);
    append_command(rdram, 0xE8000000, 0);
    append_command(rdram, 0xF5100400, 0x0008C230);
    append_command(rdram, 0xF2000000, 0x0001C01C);
    for (uint32_t i = 0;; ++i) {
        const uint32_t c = lbu(rdram, text + i);
        if (c == end_code || !walk.next()) {
            break;
        }
        if (c == blank) {
            x += 4;
            continue;
        }
        append_command(rdram, 0xE7000000, 0);
        append_command(rdram, 0xFD100000, lw(rdram, table + 4 * c));
        append_command(rdram, 0xE6000000, 0);
        append_command(rdram, 0xF3000000, 0x0703F400);
        const uint32_t ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y);
        append_command(rdram, 0xE4000000 + ((((ux + 8) << 2) & 0xFFC) << 12) + (((uy + 8) << 2) & 0xFFC),
                       (((ux << 2) & 0xFFC) << 12) | ((uy << 2) & 0xFFC));
        append_command(rdram, 0xB3000000, 0);
        append_command(rdram, 0xB2000000, 0x04000400);
        x += 7;
    }
}

// The width of the glyph string a0.
GVDA_FUNC(func_802D8934) {
    const uint32_t text = gpr(ctx, reg::a0);
    int16_t sum = 0;
    // The text measured is one the printers draw: its walk has their bound.
    BoundedWalk walk(display_list_room(rdram), "glyph text");
    for (int16_t i = 0; lbu(rdram, text + static_cast<uint32_t>(static_cast<int32_t>(i))) != end_code && walk.next(); ++i) {
        sum = static_cast<int16_t>(sum + lbu(rdram, g::glyph_widths + lbu(rdram, text + static_cast<uint32_t>(static_cast<int32_t>(i)))));
    }
    result(ctx, static_cast<uint32_t>(static_cast<int32_t>(sum)));
}

// Two labels and the value of (a1, a2) (a0 non-zero) or of a2, at (a3, sp+0x10); nothing
// for a value of 0.
GVDA_FUNC(func_802D89B8) {
    const uint32_t selector = gpr(ctx, reg::a0);
    const int8_t row = static_cast<int8_t>(gpr(ctx, reg::a1));
    const int8_t column = static_cast<int8_t>(gpr(ctx, reg::a2));
    const int32_t x = static_cast<int16_t>(gpr(ctx, reg::a3));
    const int32_t y = static_cast<int16_t>(stack_arg(rdram, ctx, 0));
    const uint16_t v = static_cast<uint16_t>(
        selector != 0 ? call(rdram, ctx, GVDA_SLOT(func_8027A310), {static_cast<uint32_t>(row), static_cast<uint32_t>(column)})
                      : call(rdram, ctx, GVDA_SLOT(func_80279E80), {static_cast<uint32_t>(column)}));
    if (v == 0) {
        return;
    }
    StackFrame frame(ctx, 0x30);
    const uint32_t buffer = frame.slot(0x1C);
    print(rdram, ctx, x, y, label_a);
    print(rdram, ctx, x + 16, y, label_b);
    call(rdram, ctx, GVDA_SLOT(func_802D8B34), {static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))), buffer});
    print(rdram, ctx, x + 32, y, buffer);
}

// Two copied labels and the value of (a0, a1) at (a2, a3); nothing for a value of 0.
GVDA_FUNC(func_802D8A80) {
    const uint32_t first = static_cast<uint32_t>(static_cast<int8_t>(gpr(ctx, reg::a0)));
    const uint32_t second = static_cast<uint32_t>(static_cast<int8_t>(gpr(ctx, reg::a1)));
    const int32_t x = static_cast<int16_t>(gpr(ctx, reg::a2));
    const int32_t y = static_cast<int16_t>(gpr(ctx, reg::a3));
    StackFrame frame(ctx, 0x38);
    sh(rdram, frame.slot(0x20), lhu(rdram, label_c));
    sh(rdram, frame.slot(0x1C), lhu(rdram, label_d));
    const int16_t v = static_cast<int16_t>(call(rdram, ctx, GVDA_SLOT(func_80279F80), {first, second}));
    sh(rdram, frame.slot(0x22), static_cast<uint16_t>(v));
    if (v == 0) {
        return;
    }
    print(rdram, ctx, x, y, frame.slot(0x20));
    print(rdram, ctx, x + 16, y, frame.slot(0x1C));
    call(rdram, ctx, GVDA_SLOT(func_802D8B34), {static_cast<uint32_t>(static_cast<int32_t>(v)), frame.slot(0x24)});
    print(rdram, ctx, x + 32, y, frame.slot(0x24));
}
