// Save slots and small state setters.
#include "gvda/game.h"
#include "gvda/records.h"
#include "18_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main7;

namespace {

constexpr uint32_t slot_size = 112;
constexpr uint32_t record_size = 56; // primary copy, then the backup copy
constexpr uint32_t slot_tag = 0x4441;
constexpr uint32_t slot_flags = global::data_80207708; // word of slot 0
constexpr uint32_t sound_table = 0x8032D630;          // 32-bit sound identifiers

} // namespace

// Writes slot a0 back when it has changed, then the shared block when it has.
GVDA_FUNC(func_80279840) {
    const uint32_t slot = gpr(ctx, reg::a0);
    if (lbu(rdram, global::save_dirty) != 0) {
        const uint32_t base = global::save_buffer + slot_size * slot;
        CALL_ARGS(func_8027939C, base, record_size, slot_tag);
        CALL_ARGS(func_80324910, base, base + record_size, record_size);
        CALL_ARGS(func_80279218, base, slot_size);
        sb(rdram, global::save_dirty, 0);
    }
    GVDA_CALL(func_802794A0);
}

// v0 = 1 when slot a0 is in use.
GVDA_FUNC(func_80279E44) {
    set_gpr(ctx, reg::v0, lw(rdram, slot_flags + slot_size * gpr(ctx, reg::a0)) & 0x1);
}

// The best score of index a0 over the slots that have it: v0 = (slot + 1) << 16 | score, or 0.
GVDA_FUNC(func_80279E80) {
    const uint32_t index = gpr(ctx, reg::a0);
    int32_t best = -1;
    int32_t best_tie = -1;
    uint32_t best_slot = 0;
    for (uint32_t s = 0; s < 4; ++s) {
        if (CALL_ARGS(func_8027A1C8, s, index) == 0) {
            continue;
        }
        const auto score = static_cast<int32_t>(CALL_ARGS(func_8027A310, s, index));
        const auto tie = static_cast<int32_t>(CALL_ARGS(func_802795A0, s, index));
        if (score > best || (score == best && tie > best_tie)) {
            best = score;
            best_tie = tie;
            best_slot = s + 1;
        }
    }
    set_gpr(ctx, reg::v0, (best_slot << 16) + static_cast<uint32_t>(best > 0 ? best : 0));
}

// Clears the byte at 0x8032D600.
GVDA_FUNC(func_80248C40) { sb(rdram, global::active_sound_requests, 0); }

// Queues sound a0 of the table at the position a1.
GVDA_FUNC(func_80249494) {
    const uint32_t k = gpr(ctx, reg::a0);
    const uint32_t position = gpr(ctx, reg::a1);
    CALL_ARGS(func_8031EB00, lw(rdram, sound_table + 4 * k), position);
}

// Sets the halfword 0x8033B238 to a0 and clears 0x8033B23A.
GVDA_FUNC(func_80249764) {
    sh(rdram, global::interaction_mode, static_cast<uint16_t>(gpr(ctx, reg::a0)));
    sh(rdram, global::data_8033b23a, 0);
}
