// Title page of the menu text module: shadowed name, optional number, code string and prompts.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Draws a title page picked by two page bytes, with three layouts: pages 16 and 17, pages above
// 17, and the rest. Each branch chooses a name, draws its own counter and flag, and may add a
// suffix or page number. The shared tail then prints the code string and the name. Shadowed text
// is drawn twice, dark first and white over it, two units left and with y two higher.
constexpr uint32_t page_number = 0x8032DD80;  // u8 P
constexpr uint32_t page_sub = 0x8032DD84;     // u8 S, 1 .. 7
constexpr uint32_t page_alpha = 0x803613F8;   // u16
constexpr uint32_t table_a = 0x0201192C;      // segmented word table
constexpr uint32_t table_b = 0x02010F68;      // segmented word table

void copy_bytes(uint8_t* rdram, uint32_t to, uint32_t from, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k) {
        sb(rdram, to + k, lbu(rdram, from + k));
    }
}

void call_list(uint8_t* rdram, uint32_t list) { append_command(rdram, 0x06000000u, list); }
// Masking leaves the colour bytes 0 and keeps the low byte as alpha, so the shadow fades together
// with the white text.
void shadow(uint8_t* rdram) { append_command(rdram, 0xFB000000u, lhu(rdram, page_alpha) & 0xFFu); }
void white(uint8_t* rdram) { append_command(rdram, 0xFB000000u, lhu(rdram, page_alpha) | 0xFFFFFF00u); }

void print(uint8_t* rdram, velkor_context* ctx, int32_t x, int32_t y, uint32_t text) {
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(x));
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(y));
    set_gpr(ctx, reg::a2, text);
    GVDA_CALL(func_802D77DC);
}

// Gives the stored word as it is, without translating it, and that word is what the page passes to
// print.
uint32_t table_word(uint8_t* rdram, velkor_context* ctx, uint32_t segmented, int32_t index) {
    set_gpr(ctx, reg::a0, segmented);
    GVDA_CALL(func_80277F50);
    return lw(rdram, gpr(ctx, reg::v0) + 4u * static_cast<uint32_t>(index));
}

void counter(uint8_t* rdram, velkor_context* ctx, int32_t x, int32_t y) {
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(x));
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(y));
    GVDA_CALL(func_802DCF30);
}

void flag_bit(uint8_t* rdram, velkor_context* ctx, uint32_t kind, uint32_t bit) {
    set_gpr(ctx, reg::a0, kind);
    set_gpr(ctx, reg::a1, bit);
    GVDA_CALL(func_802DD194);
}

} // namespace

// Draws the page chosen by the page bytes at 0x8032DD80 and 0x8032DD84.
GVDA_FUNC(func_802DD210) {
    StackFrame frame(ctx, 0x50);
    const uint32_t prefix = frame.slot(0x4C), unused = frame.slot(0x44), suffix = frame.slot(0x3C),
                   code = frame.slot(0x38), number = frame.slot(0x28);
    copy_bytes(rdram, prefix, 0x803316FC, 4);
    copy_bytes(rdram, unused, 0x80331704, 6);
    copy_bytes(rdram, suffix, 0x8033170C, 6);
    copy_bytes(rdram, code, 0x80331714, 2);
    const int32_t p = lbu(rdram, page_number);
    const int32_t s = lbu(rdram, page_sub);
    uint32_t name;
    if (p == 16 || p == 17) {
        // Pages 16 and 17 read words 15 and 16 of this table.
        name = table_word(rdram, ctx, table_b, p - 1);
        call_list(rdram, 0x02011CC8);
        shadow(rdram);
        print(rdram, ctx, 71, 130, name);
        set_gpr(ctx, reg::a0, name);
        GVDA_CALL(func_802D8934);
        // The returned width places the suffix 10 units after the name's end: the name starts at
        // 71, so the suffix starts at 81 + w. The white pass uses 69 and 79 + w to keep the same
        // gap.
        const int32_t w = static_cast<int16_t>(gpr(ctx, reg::v0));
        print(rdram, ctx, 81 + w, 130, suffix);
        white(rdram);
        print(rdram, ctx, 69, 132, name);
        print(rdram, ctx, 79 + w, 132, suffix);
        call_list(rdram, 0x02011D50);
        set_gpr(ctx, reg::a0, 1);
        GVDA_CALL(func_802DCD04);
        counter(rdram, ctx, 118, 111);
        flag_bit(rdram, ctx, 2, 0);
    } else if (p > 17) {
        name = table_word(rdram, ctx, table_a, 90);
        counter(rdram, ctx, 118, 103);
        // Sub-page 1 gives bit 0 and 7 gives bit 6. The mask keeps the shift count within 0 to 31.
        flag_bit(rdram, ctx, 1, 1u << ((s - 1) & 31));
    } else {
        counter(rdram, ctx, 118, 103);
        flag_bit(rdram, ctx, 1, 1u << ((s - 1) & 31));
        // For s from 1 to 6 this is 6 * (p - 1) + (s - 1): p = 3 and s = 2 give 13. Page 15 ends
        // at word 89, and sub-page 7 shares word 91 on these pages.
        name = table_word(rdram, ctx, table_a, s == 7 ? 91 : 6 * p + s - 7);
        call_list(rdram, 0x02011CC8);
        // The number's codes must be in the buffer before either pass prints them.
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(p));
        set_gpr(ctx, reg::a1, number);
        GVDA_CALL(func_802D8B34);
        shadow(rdram);
        print(rdram, ctx, 65, 165, prefix);
        print(rdram, ctx, 104, 165, number);
        white(rdram);
        print(rdram, ctx, 63, 167, prefix);
        print(rdram, ctx, 102, 167, number);
        call_list(rdram, 0x02011D50);
    }
    // The code string is drawn between this list and 0x02011BC8, and the name has its own pair of
    // lists after it.
    call_list(rdram, 0x02011B60);
    white(rdram);
    set_gpr(ctx, reg::a0, 2);
    set_gpr(ctx, reg::a1, 55);
    set_gpr(ctx, reg::a2, 77);
    set_gpr(ctx, reg::a3, code);
    GVDA_CALL(func_802D7B84);
    call_list(rdram, 0x02011BC8);
    call_list(rdram, 0x02011CC8);
    shadow(rdram);
    print(rdram, ctx, 76, 145, name);
    white(rdram);
    print(rdram, ctx, 74, 147, name);
    call_list(rdram, 0x02011D50);
}
