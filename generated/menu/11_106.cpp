// Slot score page: fifteen rows of names, marks and numbers for one slot.
#include "11_161.h"
#include "gvda/game.h"
#include "gvda/records.h"

#include <initializer_list>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::menu;

namespace {

// Draws the score page of one save slot by appending display list commands and text calls.
// func_80175DFC lays out the page and passes slot, row and position to func_80175D2C for the marks
// and to func_80175B90 for the numbers, then lets func_80175B14 write the closing number. Most
// texts are copied or built in stack frames that live until the draw call. The byte at score_view
// picks both the caption and the kind of number, so the two stay in step.
constexpr uint32_t score_view = global::data_801a7d50;
constexpr uint8_t mark_glyph = 250;
constexpr uint8_t text_end = 255;


void white_at_text_alpha(uint8_t* rdram) {
    // 0xFB sets the environment colour as RGBA; adding the alpha byte to 0xFFFFFF00 fills the low
    // eight bits without a carry, so 0x80 gives 0xFFFFFF80.
    append_command(rdram, 0xFB000000, 0xFFFFFF00 + lbu(rdram, global::menu_fade_alpha));
}

void draw(uint8_t* rdram, velkor_context* ctx, int32_t x, int32_t y, uint32_t text) {
    call_with(rdram, ctx, fn::func_802D7E88, {s16(x), s16(y), text});
}
void draw_big(uint8_t* rdram, velkor_context* ctx, int32_t x, int32_t y, uint32_t text) {
    call_with(rdram, ctx, fn::func_802D7B84, {2, s16(x), s16(y), text});
}
void draw_number(uint8_t* rdram, velkor_context* ctx, int32_t x, int32_t y, uint32_t value, uint32_t buffer) {
    call_with(rdram, ctx, fn::func_802D8B34, {value, buffer});
    draw(rdram, ctx, x, y, buffer);
}

struct Args {
    uint32_t slot;
    int32_t row, x, y;
};
Args row_args(velkor_context* ctx) {
    // The slot is cut to a byte, while row and position are sign-extended from 16 bits, so 0xFFFF
    // reads as -1.
    return {gpr(ctx, reg::a0) & 0xFF, static_cast<int16_t>(gpr(ctx, reg::a1)), static_cast<int16_t>(gpr(ctx, reg::a2)),
            static_cast<int16_t>(gpr(ctx, reg::a3))};
}

} // namespace

// The whole score page of slot a0.
GVDA_FUNC(func_80175DFC) {
    const uint32_t slot = gpr(ctx, reg::a0) & 0xFF;
    StackFrame frame(ctx, 64);
    const uint32_t header = frame.slot(24), caption_second = frame.slot(32), caption_first = frame.slot(44),
                   letter = frame.slot(56);
    copy_bytes(rdram, 0x801A7F1C, header, 6);
    copy_bytes(rdram, 0x801A7F24, caption_second, 9);
    copy_bytes(rdram, 0x801A7F30, caption_first, 9);
    copy_bytes(rdram, 0x801A7F3C, letter, 2);
    // Overwrites the first copied byte with the slot's glyph code, 10 for slot 0 and 13 for slot
    // 3; the second byte stays as copied.
    sb(rdram, letter, static_cast<uint8_t>(slot + 10));

    call_list(rdram, 0x02011B60);
    white_at_text_alpha(rdram);
    draw_big(rdram, ctx, 25, 15, header);
    draw_big(rdram, ctx, 95, 15, letter);
    call_with(rdram, ctx, fn::func_80173EE4, {slot, 124, 15});
    call_list(rdram, 0x02011BC8);

    call_list(rdram, 0x0700BC40);
    white_at_text_alpha(rdram);
    const uint32_t names = call_with(rdram, ctx, fn::func_80277F50, {0x02010F68});
    for (int32_t i = 0; i < 15; ++i) {
        const int32_t y = 35 + 12 * i;
        // The table entries are addresses that need the same conversion as the table itself, hence
        // the second func_80277F50 call.
        const uint32_t name = call_with(rdram, ctx, fn::func_80277F50, {lw(rdram, names + 4 * static_cast<uint32_t>(i))});
        draw(rdram, ctx, i <= 8 ? 26 : 23, y, name);
        call_with(rdram, ctx, fn::func_80175D2C, {slot, s16(i), 171, s16(y)});
        call_with(rdram, ctx, fn::func_80175B90, {slot, s16(i), 213, s16(y)});
    }
    // Entry 25 of the name table goes at y 215, which is 35 + 12 * 15, the place a sixteenth row
    // would take.
    draw(rdram, ctx, 29, 215, call_with(rdram, ctx, fn::func_80277F50, {lw(rdram, names + 4 * 25)}));
    call_with(rdram, ctx, fn::func_80175B14, {slot, 171, 215});
    if (lbu(rdram, score_view) != 0) {
        draw(rdram, ctx, 231, 24, caption_second);
    } else {
        draw(rdram, ctx, 238, 24, caption_first);
    }
    call_list(rdram, 0x0700BC98);
}

// The marks of row a1 of slot a0 at (a2, a3): one glyph per count, one less with flag 0x40.
GVDA_FUNC(func_80175D2C) {
    const Args a = row_args(ctx);
    StackFrame frame(ctx, 160);
    const uint32_t text = frame.slot(24);
    const uint8_t flags = static_cast<uint8_t>(call_with(rdram, ctx, fn::func_8027A1C8, {a.slot, s16(a.row)}));
    // Taken as a signed byte, the count is at most 127, so the glyphs and their end byte fit in
    // the 160-byte frame from offset 24.
    int32_t count = static_cast<int8_t>(call_with(rdram, ctx, fn::func_80279F80, {a.slot, s16(a.row)}));
    if ((flags & 0x40) != 0) {
        count -= 1;
    }
    int32_t i = 0;
    for (; i < count; ++i) {
        sb(rdram, text + static_cast<uint32_t>(i), mark_glyph);
    }
    // A count of 4 with flag 0x40 writes three glyphs and the end byte at offset 3; a count of 0
    // or below skips the loop and gives an empty text.
    sb(rdram, text + static_cast<uint32_t>(i), text_end);
    draw(rdram, ctx, a.x, a.y, text);
}

// The numbers of row a1 of slot a0 at (a2, a3) in the current view.
GVDA_FUNC(func_80175B90) {
    const Args a = row_args(ctx);
    StackFrame frame(ctx, 96);
    const uint32_t prefix = frame.slot(24), mark = frame.slot(28), table = frame.slot(32), digits = frame.slot(72);
    copy_bytes(rdram, 0x801A7EEC, prefix, 3);
    copy_bytes(rdram, 0x801A7EF0, mark, 2);
    copy_bytes(rdram, 0x801A7EF4, table, 40);
    const uint8_t flags = static_cast<uint8_t>(call_with(rdram, ctx, fn::func_8027A1C8, {a.slot, s16(a.row)}));
    if (lbu(rdram, score_view) != 0) {
        draw(rdram, ctx, a.x + 18, a.y, prefix);
        const uint32_t best = call_with(rdram, ctx, fn::func_80279E80, {s16(a.row)});
        draw_number(rdram, ctx, a.x + 34, a.y, best & 0xFFFF, digits);
        // One word packs both results: 0x00030064 gives the number 100 and holder 3, whose text
        // starts at table + 24. The 40 copied bytes cover holders 0 to 4.
        const uint32_t holder = call_with(rdram, ctx, fn::func_80279E80, {s16(a.row)}) >> 16;
        draw(rdram, ctx, a.x + 60, a.y, table + 8 * holder);
        return;
    }
    draw(rdram, ctx, a.x + 25, a.y, prefix);
    draw_number(rdram, ctx, a.x + 41, a.y, call_with(rdram, ctx, fn::func_8027A310, {a.slot, s16(a.row)}), digits);
    if ((flags & 0x40) != 0) {
        draw(rdram, ctx, a.x + 70, a.y, mark);
    }
}

// The final row's number of slot a0 at (a1, a2).
GVDA_FUNC(func_80175B14) {
    const uint32_t slot = gpr(ctx, reg::a0) & 0xFF;
    const int32_t x = static_cast<int16_t>(gpr(ctx, reg::a1));
    const int32_t y = static_cast<int16_t>(gpr(ctx, reg::a2));
    StackFrame frame(ctx, 48);
    const uint32_t digits = frame.slot(24);
    draw(rdram, ctx, x, y, 0x801A7EE8);
    draw_number(rdram, ctx, x + 16, y, call_with(rdram, ctx, fn::func_8027A010, {slot, 15, 24}), digits);
}
