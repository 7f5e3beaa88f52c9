// Display-list builders, text entries and spawn lists.
#include "gvda/game.h"
#include "gvda/records.h"

#include "18_101.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// The count is also the index of the next free slot in the table below.
constexpr uint32_t text_count = global::data_80331360; // s16
constexpr uint32_t text_entries = global::queued_text_items;
constexpr uint32_t text_size = 60;
// An entry is 10 bytes of header and up to 50 of text, which together fill the 60 bytes of
// text_size.
constexpr uint32_t text_capacity = 50;
constexpr int16_t text_slots = 52; // words of the table of queued entries
constexpr uint32_t frame_counter = 0x8032D5D4;
constexpr uint32_t effect_cursor = global::particle_dl_cursor;
constexpr uint32_t spawn_area = global::data_80360ea0; // two bytes
constexpr uint32_t spawn_kinds = 0x803317E0;           // 8-byte records
constexpr uint32_t placed_object_list = 0x80360E88;

uint32_t segmented(uint8_t* rdram, velkor_context* ctx, uint32_t address) { return CALL_ARGS(func_80277F50, address); }

// The word at `cursor` holds the address of the next free 8-byte command. It is read once and
// moved on by 8, then both words go to the old address.
void append_at(uint8_t* rdram, uint32_t cursor, uint32_t word0, uint32_t word1) {
    const uint32_t at = lw(rdram, cursor);
    sw(rdram, cursor, at + 8);
    sw(rdram, at, word0);
    sw(rdram, at + 4, word1);
}

// The call takes six arguments: four go in registers and the last two on the stack, so the frame
// has to stay open until the call returns.
void badge(uint8_t* rdram, velkor_context* ctx, uint32_t mode, uint32_t record, uint32_t value, uint32_t a3,
           uint32_t s0, uint32_t s1) {
    StackFrame frame(ctx, 0x20);
    sw(rdram, frame.outgoing_arg(0), s0);
    sw(rdram, frame.outgoing_arg(1), s1);
    CALL_ARGS(func_802D2EB8, mode, record, value, a3);
}

} // namespace

// Mode 1: draws the display data that the record's +0x18 selects; v0 = 0.
GVDA_FUNC(func_802D2108) {
    const uint32_t record = gpr(ctx, reg::a1);
    if (gpr_s(ctx, reg::a0) == 1) {
        uint32_t address = 0;
        switch (lw_s(rdram, record + 0x18)) {
        case 2049:
            address = 0x07004930;
            break;
        case 2050:
            address = 0x070049B4;
            break;
        case 5120:
            address = 0x07016840;
            break;
        case 5121:
            address = 0x07016904;
            break;
        default:
            break;
        }
        // A selector outside the four cases leaves the address at 0 and draws nothing.
        if (address != 0) {
            CALL_ARGS(func_802D1330, segmented(rdram, ctx, address), 7);
        }
    }
    set_gpr(ctx, reg::v0, 0);
}

// Mode 1: a three-command list in a new block (v0), the node marked as drawn with it; else 0.
GVDA_FUNC(func_802D28CC) {
    const uint32_t node = gpr(ctx, reg::a1);
    if (gpr_s(ctx, reg::a0) != 1) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const uint32_t block = CALL_ARGS(func_80278F2C, 24);
    if (block == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // Only the high byte changes, to 1: 0x0423 becomes 0x0123. This comes after the allocation
    // check, so a failed allocation leaves the node as it was.
    sh(rdram, node + 2, static_cast<uint16_t>((lhu(rdram, node + 2) & 0xFF) | 0x100));
    // Each pair of words is one 8-byte command, so the six words fill the 24-byte block exactly.
    const uint32_t words[] = {0x06000000, 0x020174C0, 0x06000000, 0x07026400, 0xB8000000, 0};
    for (uint32_t i = 0; i < 6; ++i) {
        sw(rdram, block + 4 * i, words[i]);
    }
    set_gpr(ctx, reg::v0, block);
}

// Clears byte +7 of every listed target whose s16 +0 differs from the value at a0.
GVDA_FUNC(func_802D29C0) {
    const uint32_t value = gpr(ctx, reg::a0);
    const uint32_t list = gpr(ctx, reg::a1);
    // A zero word ends the list. The bound equals the number of values the 16-bit index can take
    // before it wraps to 0.
    BoundedWalk walk(0x10000, "segmented address list");
    for (uint16_t i = 0; lw(rdram, list + 4 * static_cast<uint32_t>(i)) != 0 && walk.next(); ++i) {
        const uint32_t target = segmented(rdram, ctx, lw(rdram, list + 4 * static_cast<uint32_t>(i)));
        if (lh(rdram, target) != lh(rdram, value)) {
            sb(rdram, target + 7, 0);
        }
    }
}

// Draws the badge of the record's flags: the second kind first, then the first.
GVDA_FUNC(func_802D379C) {
    const uint32_t record = gpr(ctx, reg::a0);
    const uint32_t value = gpr(ctx, reg::a1);
    // At most one badge is drawn: when both flag groups are set, the one at +6 wins and the one at
    // +5 is not looked at.
    if ((lbu(rdram, record + 6) & 0x38) != 0) {
        badge(rdram, ctx, 1, record, value, 50, 80, 100);
    } else if ((lbu(rdram, record + 5) & 0x07) != 0) {
        badge(rdram, ctx, 2, record, value, 40, 70, 100);
    }
}

// Queues a text entry of the string a2 at (a0, a1); the string is cut at 50 bytes, and a count
// outside the table queues nothing.
GVDA_FUNC(func_802D6554) {
    const uint32_t first = gpr(ctx, reg::a0);
    const uint32_t second = gpr(ctx, reg::a1);
    const uint32_t text = gpr(ctx, reg::a2);
    const int16_t count = lh(rdram, text_count);
    // Tested before the allocation, so a refused text takes nothing from the pool.
    if (count < 0 || count >= text_slots) {
        return;
    }
    const uint32_t entry = CALL_ARGS(func_80278C58, lw(rdram, global::startup_block_pool), text_size);
    const uint32_t slot = text_entries + 4 * static_cast<uint32_t>(static_cast<int32_t>(count));
    // Without memory the slot is zeroed and the count stays, so the next call tries the same slot
    // again.
    if (entry == 0) {
        sw(rdram, slot, 0);
        return;
    }
    sw(rdram, slot, entry);
    sw(rdram, entry, first);
    sw(rdram, entry + 4, second);
    uint32_t n = 0;
    // The length is tested before the byte is read, so a 70-character string is read only up to
    // its 50th byte, which lands at +59, the end of the entry.
    while (n < text_capacity && lbu(rdram, text + n) != 0) {
        sb(rdram, entry + 10 + n, lbu(rdram, text + n));
        ++n;
    }
    // The terminating zero is not copied, so this length is the only mark of where the text ends.
    // The count goes up last, once the entry is complete.
    sh(rdram, entry + 8, static_cast<uint16_t>(n));
    sh(rdram, text_count, static_cast<uint16_t>(count + 1));
}

// Draws the blinking item at (a0, a1).
GVDA_FUNC(func_802DB498) {
    const int16_t x = static_cast<int16_t>(gpr(ctx, reg::a0));
    const int16_t y = static_cast<int16_t>(gpr(ctx, reg::a1));
    CALL_ARGS(func_802D7070, 1, f32_to_bits(static_cast<float>(x)), f32_to_bits(static_cast<float>(y)), f32_to_bits(0.0f));
    CALL_ARGS(func_802D7280, 2, f32_to_bits(0.2f), f32_to_bits(0.2f), f32_to_bits(1.0f));
    append_command(rdram, 0xB900031D, 0x0F0A7008);
    constexpr uint32_t frames[] = {0x03007940, 0x03007968, 0x03007990, 0x030079B8};
    // Bits 1 and 2 of the counter pick the frame, so each one lasts two counts and the cycle
    // eight. Counter 5 gives (5 & 6) >> 1 = 2, the third frame.
    append_command(rdram, 0x06000000, frames[(lw(rdram, frame_counter) & 6) >> 1]);
    append_command(rdram, 0xB900031D, 0x00552078);
    append_command(rdram, 0xBD000000, 0);
}

// The texture of an effect slot of kind a0 (11 to 14), then its display list.
GVDA_FUNC(func_802E1A20) {
    const int32_t kind = gpr_s(ctx, reg::a0);
    const int16_t index = static_cast<int16_t>(gpr(ctx, reg::a1));
    const uint32_t slot = lw(rdram, global::particle_entries) + 56 * static_cast<uint32_t>(static_cast<int32_t>(index));
    const int16_t i = lh(rdram, slot + 2);
    uint32_t table = 0;
    int32_t entry = 0;
    if (kind == 11) {
        table = segmented(rdram, ctx, 0x0B002008);
        entry = i;
    } else if (kind == 12) {
        table = segmented(rdram, ctx, 0x0B006020);
        entry = i;
    } else if (kind == 13 || kind == 14) {
        // Both kinds leave `entry` at 0 and so use the first word of the table, whatever the slot
        // holds at +2.
        table = segmented(rdram, ctx, 0x0B006848);
    }
    if (table != 0) {
        append_at(rdram, effect_cursor, 0xFD100000, lw(rdram, table + 4 * static_cast<uint32_t>(entry)));
    }
    // Appended for other kinds too, which then get no texture command before it.
    append_at(rdram, effect_cursor, 0x06000000, 0x0B006D68);
}

// Spawns the objects of the list a1 for area a0.
GVDA_FUNC(func_802E2414) {
    const uint8_t area = static_cast<uint8_t>(gpr(ctx, reg::a0));
    uint32_t record = gpr(ctx, reg::a1);
    sb(rdram, spawn_area, area);
    sb(rdram, spawn_area + 1, area);
    StackFrame frame(ctx, 0x40);
    BoundedWalk walk(object::pool_count, "spawn list");
    while (walk.next()) {
        const int16_t head = lh(rdram, record);
        // The low nine bits hold the kind plus 31, the upper seven half the angle value. Head
        // 0x0A25 gives 37 - 31 = kind 6 and 5 * 2 = angle 10.
        const int32_t kind = (head & 0x1FF) - 31;
        // The end mark -1 needs its own test, because its low bits would give kind 480. A value
        // below 31 also ends the list.
        if (head == -1 || kind < 0) {
            break;
        }
        const uint32_t angle = ((static_cast<uint32_t>(static_cast<uint16_t>(head)) >> 9) & 0x7F) * 2;
        const int16_t x = lh(rdram, record + 2);
        const int16_t y = lh(rdram, record + 4);
        const int16_t z = lh(rdram, record + 6);
        uint16_t parameter = lhu(rdram, record + 8);
        const uint32_t k = spawn_kinds + 8 * static_cast<uint32_t>(kind);
        const uint16_t bits = lhu(rdram, k + 6);
        // A nonzero value of the kind replaces the low byte only: parameter 0x1234 with 0x56
        // becomes 0x1256.
        if (bits != 0) {
            parameter = static_cast<uint16_t>((parameter & 0xFF00) | (bits & 0xFF));
        }
        // A high byte of 0xFF skips the spawn, but the walk still moves on to the next record.
        if ((parameter >> 8) != 0xFF) {
            // Worked out before the registers are filled, since this call uses the argument
            // registers itself.
            const uint32_t yaw = gvda::main7::s16_word(static_cast<int32_t>(CALL_ARGS(func_802E20A0, angle)));
            set_gpr(ctx, reg::a0, placed_object_list);
            set_gpr(ctx, reg::a1, 0);
            set_gpr(ctx, reg::a2, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, k + 4))));
            set_gpr(ctx, reg::a3, lw(rdram, k));
            const uint32_t stack[] = {static_cast<uint32_t>(static_cast<int32_t>(x)), static_cast<uint32_t>(static_cast<int32_t>(y)),
                                      static_cast<uint32_t>(static_cast<int32_t>(z)), 0, yaw, 0};
            for (uint32_t s = 0; s < 6; ++s) {
                sw(rdram, frame.outgoing_arg(s), stack[s]);
            }
            GVDA_CALL(func_8029E9AC);
            const uint32_t o = gpr(ctx, reg::v0);
            sw(rdram, o + 0x1A8, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(parameter))));
            // The two bytes trade order one byte higher up: 0x1256 is stored as 0x00561200.
            sw(rdram, o + 0x188, (static_cast<uint32_t>(parameter & 0xFF) << 16) | (parameter & 0xFF00));
            sw(rdram, o + 0x144, parameter & 0xFF);
            sh(rdram, o + 0x1F6, 2);
            // The object keeps the address of its parameter inside the list, not a copy.
            sw(rdram, o + 0x25C, record + 8);
            sw(rdram, o + 0x68, o);
        }
        record += 10;
    }
}
