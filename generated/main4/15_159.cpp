// Screen text queue: formatted numbers and glyph rectangles.
#include "gvda/game.h"
#include "gvda/records.h"

#include <algorithm>

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t entry_size = 60;
constexpr uint32_t entry_x = 0x00, entry_y = 0x04; // s32
constexpr uint32_t entry_length = 0x08;            // s16
constexpr uint32_t entry_bytes = 0x0A;             // 50 bytes
constexpr int32_t text_capacity = 50;
constexpr int32_t queue_capacity = 52;             // addresses 0x80361320 .. 0x803613EC
constexpr int32_t widest_number = 11;              // 'M' and ten decimal digits

// The frame of func_802D62D8: the two stack arguments of func_802D5E54, then the locals passed
// by address.
constexpr uint32_t text_frame = 0x40;
constexpr uint32_t local_count = 0x30; // s32 output count j
constexpr uint32_t local_index = 0x34; // s32 read index i
constexpr uint32_t local_width = 0x38; // u8
constexpr uint32_t local_zero = 0x39;  // u8

} // namespace

// a0 = x, a1 = y, a2 = format text, a3 = value: queues one text entry with the value printed at
// each %d or %x of the format.
GVDA_FUNC(func_802D62D8) {
    const uint32_t x = gpr(ctx, reg::a0);
    const uint32_t y = gpr(ctx, reg::a1);
    const uint32_t format = gpr(ctx, reg::a2);
    const uint32_t value = gpr(ctx, reg::a3);
    StackFrame frame(ctx, text_frame);
    const uint32_t count_at = frame.slot(local_count);
    const uint32_t index_at = frame.slot(local_index);
    const uint32_t width_at = frame.slot(local_width);
    const uint32_t zero_at = frame.slot(local_zero);

    // The words after the queue's 52 addresses belong to other data: a full queue drops the text.
    const int16_t queued = lh(rdram, global::data_80331360);
    if (queued < 0 || queued >= queue_capacity) {
        return;
    }
    set_gpr(ctx, reg::a0, lw(rdram, global::startup_block_pool));
    set_gpr(ctx, reg::a1, entry_size);
    GVDA_CALL(func_80278C58);
    const uint32_t entry = gpr(ctx, reg::v0);
    sw(rdram, global::queued_text_items + 4 * queued, entry);
    if (entry == 0) {
        return;
    }
    sw(rdram, entry + entry_x, x);
    sw(rdram, entry + entry_y, y);
    sb(rdram, width_at, 0);
    sb(rdram, zero_at, 0);
    sw(rdram, index_at, 0);
    sw(rdram, count_at, 0);
    for (;;) {
        const int32_t i = lw_s(rdram, index_at);
        const uint8_t ch = lbu(rdram, format + i);
        if (ch == 0) {
            break;
        }
        if (ch != '%') {
            const int32_t j = lw_s(rdram, count_at);
            if (j >= text_capacity) {
                break; // the text is cut at the entry's 50 bytes
            }
            sb(rdram, entry + entry_bytes + j, ch);
            sw(rdram, count_at, j + 1);
            sw(rdram, index_at, i + 1);
            continue;
        }
        sw(rdram, index_at, i + 1);
        set_gpr(ctx, reg::a0, format);
        set_gpr(ctx, reg::a1, index_at);
        set_gpr(ctx, reg::a2, width_at);
        set_gpr(ctx, reg::a3, zero_at);
        GVDA_CALL(func_802D6144);
        const int32_t at = lw_s(rdram, index_at);
        const uint8_t letter = lbu(rdram, format + at);
        if (letter != 'd' && letter != 'x') {
            break;
        }
        sw(rdram, index_at, at + 1);
        const int32_t j = lw_s(rdram, count_at);
        const uint8_t width = lbu(rdram, width_at);
        set_gpr(ctx, reg::a0, value);
        set_gpr(ctx, reg::a1, letter == 'd' ? 10 : 16);
        if (j + std::max<int32_t>(width, widest_number) <= text_capacity) {
            set_gpr(ctx, reg::a2, entry + entry_bytes + static_cast<uint32_t>(j));
            set_gpr(ctx, reg::a3, count_at);
            sw(rdram, frame.outgoing_arg(0), width);
            sw(rdram, frame.outgoing_arg(1), lbu(rdram, zero_at));
            GVDA_CALL(func_802D5E54);
            continue;
        }
        // A number that may not fit is written aside (at most 255 bytes) and cut at 50 bytes.
        StackFrame spill(ctx, 0x120);
        const uint32_t written_at = spill.slot(0x18);
        const uint32_t aside = spill.slot(0x20);
        sw(rdram, written_at, 0);
        set_gpr(ctx, reg::a2, aside);
        set_gpr(ctx, reg::a3, written_at);
        sw(rdram, spill.outgoing_arg(0), width);
        sw(rdram, spill.outgoing_arg(1), lbu(rdram, zero_at));
        GVDA_CALL(func_802D5E54);
        const int32_t kept = std::min(lw_s(rdram, written_at), text_capacity - j);
        for (int32_t k = 0; k < kept; ++k) {
            sb(rdram, entry + entry_bytes + static_cast<uint32_t>(j + k), lbu(rdram, aside + static_cast<uint32_t>(k)));
        }
        sw(rdram, count_at, static_cast<uint32_t>(j + std::max(kept, 0)));
        if (j + lw_s(rdram, written_at) > text_capacity) {
            break;
        }
    }
    sh(rdram, entry + entry_length, static_cast<uint16_t>(lw(rdram, count_at)));
    sh(rdram, global::data_80331360, static_cast<uint16_t>(lh(rdram, global::data_80331360) + 1));
}

// a0 = x, a1 = y, a2 = character position: one 16 x 16 texture rectangle for that cell.
GVDA_FUNC(func_802D6B3C) {
    const int32_t x = gpr_s(ctx, reg::a0);
    const int32_t y = gpr_s(ctx, reg::a1);
    const int32_t c = gpr_s(ctx, reg::a2);
    StackFrame frame(ctx, 0x20);
    const uint32_t x_at = frame.slot(0x1C);
    const uint32_t y_at = frame.slot(0x18);
    sw(rdram, x_at, static_cast<uint32_t>(x + 12 * c));
    sw(rdram, y_at, static_cast<uint32_t>(224 - y));
    set_gpr(ctx, reg::a0, x_at);
    set_gpr(ctx, reg::a1, y_at);
    GVDA_CALL(func_802D6ACC);
    const uint32_t cx = lw(rdram, x_at);
    const uint32_t cy = lw(rdram, y_at);
    append_command(rdram, 0xE4000000u | ((((cx + 15) * 4) & 0xFFC) << 12) | (((cy + 15) * 4) & 0xFFC),
                   (((cx * 4) & 0xFFC) << 12) | ((cy * 4) & 0xFFC));
    append_command(rdram, 0xB3000000u, 0);
    append_command(rdram, 0xB2000000u, 0x10000400u);
}
