// Save-record selection pages: entry page, mark rows and entry list.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Draws two views of a save record's entries: the page of one entry, and a list that the
// controller steps through. Both take names from the segmented tables through table_text, and the
// list has func_802DC570 draw the mark row of the entry it stands on. Labels are copied into a
// stack frame in rdram first, because print hands its routine an rdram address. The save file
// number counts from 1, so it is lowered by one before it is passed on as the record number. Both
// pages keep their print calls between the lists 0x02011CC8 and 0x02011D50.
constexpr uint32_t selected_entry = 0x8033BAC4;  // s16, from 1
constexpr uint32_t selected_text = 0x80331620;   // s8, from 1
constexpr uint32_t list_selection = 0x80331490;  // s8, 0 .. 15
constexpr uint32_t page_alpha = 0x803613F8;      // u16
constexpr uint32_t entry_names = 0x02010F68;     // segmented word table
constexpr uint32_t entry_texts = 0x0201192C;     // segmented word table
constexpr uint32_t after_last = 15;

constexpr uint8_t code_set = 250, code_clear = 253, code_blank = 158, code_end = 255;

void copy_bytes(uint8_t* rdram, uint32_t to, uint32_t from, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k) {
        sb(rdram, to + k, lbu(rdram, from + k));
    }
}

void call_list(uint8_t* rdram, uint32_t list) { append_command(rdram, 0x06000000u, list); }
// The OR sets the three colour bytes and leaves just the low byte of page_alpha as alpha: 0x0080
// gives 0xFFFFFF80.
void white(uint8_t* rdram) { append_command(rdram, 0xFB000000u, lhu(rdram, page_alpha) | 0xFFFFFF00u); }

void print(uint8_t* rdram, velkor_context* ctx, int32_t x, int32_t y, uint32_t text) {
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(x));
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(y));
    set_gpr(ctx, reg::a2, text);
    GVDA_CALL(func_802D77DC);
}

// The result is read from v0 at once, because the next routine called may overwrite that register.
uint32_t table(uint8_t* rdram, velkor_context* ctx, uint32_t segmented) {
    set_gpr(ctx, reg::a0, segmented);
    GVDA_CALL(func_80277F50);
    return gpr(ctx, reg::v0);
}

// Word `index` of the segmented table, itself a segmented address in segment 2's data, as the
// address of its text.
uint32_t table_text(uint8_t* rdram, velkor_context* ctx, uint32_t segmented, uint32_t index) {
    // Two translations are needed: the inner one finds the table, the outer one turns the word
    // read from it into an address. Index 2 reads the word 8 bytes into the table. The index is
    // not checked against the table's length.
    return table(rdram, ctx, lw(rdram, table(rdram, ctx, segmented) + 4u * index));
}

// Calls through the slot it is given, so one helper serves several queries with the same two
// arguments. The raw 32-bit v0 comes back, and a caller that needs a narrower signed value casts
// it, as func_802DC570 does for its count.
uint32_t entry_query(uint8_t* rdram, velkor_context* ctx, velkor_func_t* const& slot, int32_t record, int32_t entry) {
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(record));
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(entry));
    slot(rdram, ctx);
    return gpr(ctx, reg::v0);
}
// Takes rdram and ctx from the place of use, so both names must be in scope there.
#define ENTRY_QUERY(name, record, entry) entry_query(rdram, ctx, ::gvda::callee_slots[::gvda::fn::name], record, entry)

// The pages here give it a 16-byte frame slot as the buffer, which is then printed as text.
void number_codes(uint8_t* rdram, velkor_context* ctx, int32_t value, uint32_t buffer) {
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(value));
    set_gpr(ctx, reg::a1, buffer);
    GVDA_CALL(func_802D8B34);
}

} // namespace

// The page of the entry selected by 0x8033BAC4: its numbers, its mark text and its name.
GVDA_FUNC(func_802DB760) {
    StackFrame frame(ctx, 0x60);
    const uint32_t prefix = frame.slot(0x5C), marked = frame.slot(0x50), set_mark = frame.slot(0x4C),
                   clear_mark = frame.slot(0x48), number = frame.slot(0x38);
    // The frame slots are laid out for these lengths: prefix fills the 4 bytes from 0x5C to the
    // frame's end, and marked uses 9 of the 12 bytes below it.
    copy_bytes(rdram, prefix, 0x80331624, 4);
    copy_bytes(rdram, marked, 0x8033162C, 9);
    copy_bytes(rdram, set_mark, 0x80331638, 2);
    copy_bytes(rdram, clear_mark, 0x8033163C, 2);
    // Selection 1 gives e = 0. Selection 16 gives 15, the first value that skips the number calls
    // and takes the name-only branch below.
    const uint8_t e = static_cast<uint8_t>(lh(rdram, selected_entry) - 1);
    const int32_t r = lh(rdram, global::save_file_number) - 1;
    const uint32_t flags = ENTRY_QUERY(func_8027A1C8, r, e);
    call_list(rdram, 0x02011B60);
    white(rdram);
    if (e < 15) {
        set_gpr(ctx, reg::a0, 1);
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(r));
        set_gpr(ctx, reg::a2, e);
        set_gpr(ctx, reg::a3, 178);
        // The fifth argument does not fit in a0 to a3, so it goes to the outgoing area of the
        // frame.
        sw(rdram, frame.outgoing_arg(0), 103);
        GVDA_CALL(func_802D89B8);
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(r));
        set_gpr(ctx, reg::a1, e);
        set_gpr(ctx, reg::a2, 118);
        set_gpr(ctx, reg::a3, 103);
        GVDA_CALL(func_802D8A80);
    }
    call_list(rdram, 0x02011BC8);
    call_list(rdram, 0x02011CC8);
    white(rdram);
    if (e < 15 && ENTRY_QUERY(func_80279F80, r, e) != 0) {
        print(rdram, ctx, 62, 121, marked);
    }
    const uint32_t name = table_text(rdram, ctx, entry_names, e);
    if (e > 14) {
        // The first three bytes of the name are skipped here and in the other branch, while
        // func_802DC718 prints names from their first byte.
        print(rdram, ctx, 94, 157, name + 3);
    } else {
        print(rdram, ctx, 63, 157, prefix);
        number_codes(rdram, ctx, lh(rdram, selected_entry), number);
        print(rdram, ctx, 100, 157, number);
        const int32_t text_number = lb(rdram, selected_text) - 1;
        // Each entry has six consecutive words in this table. With e = 2 and selected_text = 4,
        // text_number is 3 and the index is 15.
        const uint32_t text = table_text(rdram, ctx, entry_texts, static_cast<uint32_t>(6 * e + text_number));
        // The same zero-based text_number picks the flag bit, so mark and text stay in step. The
        // mask keeps the shift count within 0 to 31.
        print(rdram, ctx, 98, 140, ((flags >> (text_number & 31)) & 1) ? set_mark : clear_mark);
        print(rdram, ctx, 116, 140, text);
        print(rdram, ctx, 117, 157, name + 3);
    }
    call_list(rdram, 0x02011D50);
}

// a0 = x, a1 = y, a2 = save record, a3 = entry: the entry's row of set and clear marks.
GVDA_FUNC(func_802DC570) {
    const int32_t x = static_cast<int16_t>(gpr(ctx, reg::a0));
    const int32_t y = static_cast<int16_t>(gpr(ctx, reg::a1));
    const int32_t record = gpr_s(ctx, reg::a2);
    const int32_t entry = gpr_s(ctx, reg::a3);
    StackFrame frame(ctx, 0x48);
    // The row needs at most 17 bytes: seven positions of two codes, one extra pair and the end
    // code. The slot has 28, up to crown at 0x44.
    const uint32_t crown = frame.slot(0x44), row = frame.slot(0x28);
    copy_bytes(rdram, crown, 0x803316BC, 2);
    const uint32_t flags = ENTRY_QUERY(func_8027A1C8, record, entry);
    int32_t n = static_cast<int8_t>(ENTRY_QUERY(func_80279F80, record, entry));
    // Bit 6 is shown as a separate mark above the row, so it is taken off the count that the loop
    // below works toward.
    if (flags & 0x40) {
        n -= 1;
        print(rdram, ctx, x + 89, y - 5, crown);
    }
    // The loop stops once n set bits have been written, so clear positions after the last of them
    // are left out. Flags 0x05 with n = 2 give set, clear, set and end with i = 3.
    uint32_t at = row;
    int32_t i = 0;
    int32_t counted = 0;
    // The flags are 7-bit values, so seven positions hold every set bit.
    for (; counted < n && i < 7; ++i) {
        const bool set = (flags >> i) & 1;
        counted += set ? 1 : 0;
        sb(rdram, at++, set ? code_set : code_clear);
        sb(rdram, at++, code_blank);
    }
    // i equals n when no clear position came before the last set one. One clear mark is then
    // added: flags 0x03 with n = 2 give set, set, clear, and n = 0 gives a single clear mark. With
    // n = 6 the row is already full.
    if (i == n && n != 6) {
        sb(rdram, at++, code_clear);
        sb(rdram, at++, code_blank);
    }
    sb(rdram, at, code_end);
    print(rdram, ctx, x + 14, y + 13, row);
}

// a0 = x, a1 = y: the entry list with the selection moved by the controller, skipping entries
// without flags.
GVDA_FUNC(func_802DC718) {
    const int32_t x = static_cast<int16_t>(gpr(ctx, reg::a0));
    const int32_t y = static_cast<int16_t>(gpr(ctx, reg::a1));
    StackFrame frame(ctx, 0x40);
    const uint32_t score_label = frame.slot(0x3C), total_label = frame.slot(0x38), number = frame.slot(0x28);
    copy_bytes(rdram, score_label, 0x803316C0, 3);
    copy_bytes(rdram, total_label, 0x803316C4, 3);
    // Kept from before the controller call, since the skipping loop finds its direction by
    // comparing with it.
    const int8_t old = lb(rdram, list_selection);
    set_gpr(ctx, reg::a0, 1);
    set_gpr(ctx, reg::a1, list_selection);
    // The limits lie one step outside 0 to 15, so that a step past either end shows up as -1 or 16
    // and can be wrapped below.
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(-1));
    set_gpr(ctx, reg::a3, 16);
    GVDA_CALL(func_802D862C);
    if (lb(rdram, list_selection) == 16) {
        sb(rdram, list_selection, 0);
    }
    if (lb(rdram, list_selection) == -1) {
        sb(rdram, list_selection, after_last);
    }
    const int32_t record = lh(rdram, global::save_file_number) - 1;
    if (lb(rdram, list_selection) != static_cast<int8_t>(after_last)) {
        // Steps on in the direction of the move until an entry has a nonzero result. From old = 3
        // to 4, with 4 and 5 empty, it goes on to 6. Reaching 15 or -1 selects 15, which is
        // accepted without a query.
        while (ENTRY_QUERY(func_80279F80, record, lb(rdram, list_selection)) == 0) {
            const int8_t now = lb(rdram, list_selection);
            const int8_t next = static_cast<int8_t>(now < old ? now - 1 : now + 1);
            sb(rdram, list_selection, static_cast<uint8_t>(next));
            if (next == static_cast<int8_t>(after_last) || next == -1) {
                sb(rdram, list_selection, after_last);
                break;
            }
        }
    }
    call_list(rdram, 0x02011CC8);
    white(rdram);
    const int8_t selection = lb(rdram, list_selection);
    // Both branches must set all four values, because the number and name are drawn once, after
    // them.
    uint32_t name;
    uint32_t value;
    int32_t number_x, number_y;
    if (selection == static_cast<int8_t>(after_last)) {
        name = table_text(rdram, ctx, entry_names, 25);
        print(rdram, ctx, x + 40, y + 13, total_label);
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(record));
        set_gpr(ctx, reg::a1, 15);
        set_gpr(ctx, reg::a2, 24);
        GVDA_CALL(func_8027A010);
        value = gpr(ctx, reg::v0);
        number_x = x + 60;
        number_y = y + 13;
    } else {
        name = table_text(rdram, ctx, entry_names, static_cast<uint32_t>(selection));
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(x));
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(y));
        set_gpr(ctx, reg::a2, static_cast<uint32_t>(record));
        set_gpr(ctx, reg::a3, static_cast<uint32_t>(selection));
        GVDA_CALL(func_802DC570);
        print(rdram, ctx, x + 34, y - 5, score_label);
        value = ENTRY_QUERY(func_8027A310, record, selection);
        number_x = x + 54;
        number_y = y - 5;
    }
    number_codes(rdram, ctx, static_cast<int32_t>(value), number);
    print(rdram, ctx, number_x, number_y, number);
    print(rdram, ctx, x - 9, y + 30, name);
    call_list(rdram, 0x02011D50);
}
