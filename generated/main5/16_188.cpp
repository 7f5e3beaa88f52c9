// Sound requests and sequence-player volume control.
#include "16_185.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::audio;

namespace {

// Sound entry (28 bytes; 10 banks of 40, entry 0 of a bank the head of its list).
constexpr uint32_t sound_banks = 10;
constexpr uint32_t bank_entries = 40;
constexpr uint32_t sound_bank_size = 0x460;
constexpr uint32_t sound_entry_size = 28;
using entry_source = Field<uint32_t, 0x00>;
using entry_state = Field<uint32_t, 0x14>;
using entry_next = Field<uint8_t, 0x1B>;
constexpr uint8_t list_end = 0xFF;

constexpr uint32_t seq0_volume_cap = global::volume_limit_request_2;
constexpr uint32_t seq0_flag = global::volume_limit_request_1;
constexpr uint32_t pending_sequence = global::sequence_number;
constexpr uint32_t pending_target = global::target_volume;
constexpr uint32_t seq_fadeout_done = global::data_8033321c;
constexpr uint32_t ceiling_fade_frames = 50;

uint32_t player_at(uint32_t index) { return players + seq_player::size * index; }
bool enabled(uint8_t* rdram, uint32_t index) {
    return (seq_player::flags::load(rdram, player_at(index)) & player_enabled) != 0;
}

void channel_fade(uint8_t* rdram, velkor_context* ctx, uint32_t player, uint32_t channel, uint32_t target,
                  uint32_t frames) {
    set_gpr(ctx, reg::a0, player);
    set_gpr(ctx, reg::a1, channel);
    set_gpr(ctx, reg::a2, target);
    set_gpr(ctx, reg::a3, frames);
    GVDA_CALL(func_80320734);
}

void call3(uint8_t* rdram, velkor_context* ctx, velkor_func_t* routine, uint32_t a0, uint32_t a1, uint32_t a2) {
    set_gpr(ctx, reg::a0, a0);
    set_gpr(ctx, reg::a1, a1);
    set_gpr(ctx, reg::a2, a2);
    routine(rdram, ctx);
}

} // namespace

// Appends the sound request {a0 sound bits, a1 source} to the ring of 256; v0 = its index.
GVDA_FUNC(func_8031EB00) {
    const uint8_t index = lbu(rdram, global::sound_request_count);
    const uint32_t request = global::sound_requests + 8 * index;
    sw(rdram, request, gpr(ctx, reg::a0));
    sw(rdram, request + 4, gpr(ctx, reg::a1));
    sb(rdram, global::sound_request_count, static_cast<uint8_t>(index + 1));
    set_gpr(ctx, reg::v0, index);
}

// Fades all 16 channels of player a0 to volume a1 over a2 frames.
GVDA_FUNC(func_803206BC) {
    const uint32_t player = gpr(ctx, reg::a0) & 0xFF;
    const uint32_t target = gpr(ctx, reg::a1) & 0xFF;
    const uint32_t frames = gpr(ctx, reg::a2) & 0xFFFF;
    for (uint32_t channel = 0; channel < 16; ++channel) {
        channel_fade(rdram, ctx, player, channel, target, frames);
    }
}

// Sets the mute bit of the three players to bit 0 of a1.
GVDA_FUNC(func_803210D4) {
    const uint8_t mute = (gpr(ctx, reg::a1) & 1) != 0 ? player_muted : 0;
    for (uint32_t i = 0; i < player_count; ++i) {
        const uint32_t p = player_at(i);
        seq_player::flags::store(rdram, p, static_cast<uint8_t>((seq_player::flags::load(rdram, p) & ~player_muted) | mute));
    }
}

// Stops every sound whose source is a0: each list entry of the ten banks that holds it.
GVDA_FUNC(func_80321584) {
    const uint32_t source = gpr(ctx, reg::a0);
    for (uint32_t b = 0; b < sound_banks; ++b) {
        const uint32_t bank = global::sound_entries + sound_bank_size * b;
        uint32_t index = entry_next::load(rdram, bank);
        BoundedWalk walk(bank_entries, "sound entry list");
        while (index != list_end && index < bank_entries && walk.next()) {
            const uint32_t entry = bank + sound_entry_size * index;
            if (entry_source::load(rdram, entry) == source) {
                set_gpr(ctx, reg::a0, b);
                set_gpr(ctx, reg::a1, index);
                GVDA_CALL(func_8031EF6C);
                entry_state::store(rdram, entry, 0);
            }
            index = entry_next::load(rdram, entry);
        }
    }
}

// Lifts player 0's volume ceiling once player 1 is idle, and restarts a held sequence.
GVDA_FUNC(func_80321D9C) {
    if (enabled(rdram, 1)) {
        return;
    }
    if (lbu(rdram, seq0_volume_cap) == 0) {
        return;
    }
    sb(rdram, seq0_volume_cap, 0);
    set_gpr(ctx, reg::a0, ceiling_fade_frames);
    GVDA_CALL(func_80320F68);
    const uint8_t sequence = lbu(rdram, pending_sequence);
    if (lbu(rdram, seq0_flag) != 0 && (sequence == 19 || sequence == 11)) {
        call3(rdram, ctx, callee_slots[fn::func_80320544], 1, sequence, 1);
        const uint8_t target = lbu(rdram, pending_target);
        if (target != 0xFF) {
            call3(rdram, ctx, callee_slots[fn::func_8031E710], 1, 1, target);
        }
    }
}

// Fades out every sequence over a0 frames, once until the done byte is cleared.
GVDA_FUNC(func_80321F9C) {
    const uint32_t frames = gpr(ctx, reg::a0) & 0xFFFF;
    if (lbu(rdram, seq_fadeout_done) != 0) {
        return;
    }
    for (uint32_t i = 0; i < 2; ++i) {
        if (enabled(rdram, i)) {
            set_gpr(ctx, reg::a0, i);
            set_gpr(ctx, reg::a1, frames);
            GVDA_CALL(func_8031E578);
        }
    }
    for (uint32_t channel = 0; channel < 10; ++channel) {
        if (channel != 7) {
            channel_fade(rdram, ctx, 2, channel, 0, frames / 16);
        }
    }
    sb(rdram, seq_fadeout_done, 1);
}
