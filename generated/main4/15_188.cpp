// Sound request queue, channel switches and small sound settings.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t switch_count = 10;
constexpr uint32_t queue_capacity = 6;
constexpr uint32_t byte_table = global::data_80364b78;
constexpr uint32_t queue = global::music_request_stack; // {u8 id, u8 priority} each
constexpr uint32_t player_enabled = 0x80000000u;

uint8_t entry_id(uint8_t* rdram, uint32_t i) { return lbu(rdram, queue + 2 * i); }
uint8_t entry_priority(uint8_t* rdram, uint32_t i) { return lbu(rdram, queue + 2 * i + 1); }

void start(uint8_t* rdram, velkor_context* ctx, uint32_t player, uint32_t id, uint32_t parameter) {
    set_gpr(ctx, reg::a0, player);
    set_gpr(ctx, reg::a1, id);
    set_gpr(ctx, reg::a2, parameter);
    GVDA_CALL(func_80320544);
}

void set_switches(uint8_t* rdram, uint16_t mask, uint8_t value) {
    for (uint32_t i = 0; i < switch_count; ++i) {
        if (mask & (1u << i)) {
            sb(rdram, global::channel_flag_bytes + i, value);
        }
    }
}

} // namespace

// Switches on the channels whose bits a1 sets.
GVDA_FUNC(func_8032174C) { set_switches(rdram, static_cast<uint16_t>(gpr(ctx, reg::a1)), 1); }

// Switches off the channels whose bits a1 sets.
GVDA_FUNC(func_8032180C) { set_switches(rdram, static_cast<uint16_t>(gpr(ctx, reg::a1)), 0); }

// Entry a0 of the byte table = a1.
GVDA_FUNC(func_803218D8) {
    sb(rdram, byte_table + (gpr(ctx, reg::a0) & 0xFF), static_cast<uint8_t>(gpr(ctx, reg::a1)));
}

// Starts the request a1 (priority in the high byte of a2) at once when a0 is set, else queues
// it by priority, starting it when it comes to the front.
GVDA_FUNC(func_803219AC) {
    const uint32_t now = gpr(ctx, reg::a0) & 0xFF;
    const uint32_t id = gpr(ctx, reg::a1) & 0xFF;
    const uint32_t parameter = gpr(ctx, reg::a2) & 0xFFFF;
    const uint32_t priority = (parameter >> 8) & 0xFF;
    if (now != 0) {
        start(rdram, ctx, now, id, parameter);
        return;
    }
    const uint32_t count = lbu(rdram, global::number_queued_requests);
    if (count == queue_capacity) {
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (entry_id(rdram, i) != id) {
            continue;
        }
        if (i == 0) {
            start(rdram, ctx, 0, id, parameter);
        } else if ((lw(rdram, global::seq_players) & player_enabled) == 0) {
            set_gpr(ctx, reg::a0, entry_id(rdram, 0));
            GVDA_CALL(func_80321BAC);
        }
        return;
    }
    uint32_t k = 0;
    while (k < count && entry_priority(rdram, k) > priority) {
        ++k;
    }
    if (k == count) {
        k = 0;
    }
    if (k == 0) {
        start(rdram, ctx, 0, id, parameter);
        sb(rdram, global::number_queued_requests, static_cast<uint8_t>(count + 1));
    }
    for (uint32_t i = count; i > k; --i) {
        sb(rdram, queue + 2 * i, entry_id(rdram, i - 1));
        sb(rdram, queue + 2 * i + 1, entry_priority(rdram, i - 1));
    }
    sb(rdram, queue + 2 * k, static_cast<uint8_t>(id));
    sb(rdram, queue + 2 * k + 1, static_cast<uint8_t>(priority));
}

// v0 = the front request as priority * 256 + id, or 0xFFFF when none is queued.
GVDA_FUNC(func_80321D5C) {
    if (lbu(rdram, global::number_queued_requests) == 0) {
        set_gpr(ctx, reg::v0, 0xFFFF);
        return;
    }
    set_gpr(ctx, reg::v0, (static_cast<uint32_t>(lbu(rdram, global::data_80364b89)) << 8) | lbu(rdram, queue));
}

// Ends a pending volume request for the sound a0.
GVDA_FUNC(func_80321F48) {
    const uint32_t id = gpr(ctx, reg::a0) & 0xFFFF;
    if (lbu(rdram, global::volume_limit_request_1) == 0) {
        return;
    }
    sb(rdram, global::volume_limit_request_1, 0);
    sb(rdram, global::sequence_number, 0);
    sb(rdram, global::target_volume, 0);
    set_gpr(ctx, reg::a0, id);
    GVDA_CALL(func_80320F68);
    set_gpr(ctx, reg::a0, 1);
    set_gpr(ctx, reg::a1, id);
    GVDA_CALL(func_80320678);
}

// Music cue 28 with the volume limit 148.
GVDA_FUNC(func_803221F4) {
    start(rdram, ctx, 1, 28, 0);
    sb(rdram, global::volume_limit_request_2, 148);
    set_gpr(ctx, reg::a0, 50);
    GVDA_CALL(func_80320F68);
}
