// Sound requests, background-music volume and task address conversion.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Sequence player (320 bytes, three from `global::seq_players`).
constexpr uint32_t seq_player_size = 320;
using player_flags = Field<uint32_t, 0x00>; // bit 31: enabled
using player_normal_volume = Field<float, 0x18>;
using player_volume = Field<float, 0x20>;
constexpr uint32_t player_channels = 0x2C; // 16 channel pointers
using channel_scale = Field<float, 0x1C>;

// Sound bank: 40 entries of 28 bytes, entry 0 the list head.
constexpr uint32_t bank_size = 1120;
constexpr uint32_t bank_entry_size = 28;
constexpr uint32_t bank_entries = 40;
using entry_sound = Field<uint32_t, 0x14>; // upper 16 bits: the sound
using entry_next = Field<uint8_t, 0x1B>;   // 255 ends the list
constexpr uint8_t end_of_list = 255;

constexpr uint32_t sound_table = 0x80332E58; // 170 bytes: sound number or 255
constexpr uint32_t sound_table_entries = 170;
constexpr uint32_t sound_words = 0x80332F04; // request word per sound number
constexpr uint32_t task_copy = 0x80364C20;

uint32_t bank_entry(uint32_t bank_index, uint32_t entry) {
    return global::sound_entries + bank_size * bank_index + bank_entry_size * entry;
}

} // namespace

// Sets the scale of player a0's channels from the two-bit fields of mask a1 and the
// signed byte a2.
GVDA_FUNC(func_80320D70) {
    const uint32_t player = global::seq_players + seq_player_size * (gpr(ctx, reg::a0) & 0xFF);
    uint32_t mask = gpr(ctx, reg::a1);
    int8_t v = static_cast<int8_t>(gpr(ctx, reg::a2));
    if (v < 0) {
        v = static_cast<int8_t>(-v);
    }
    for (uint32_t n = 0; n < 16; ++n, mask >>= 2) {
        const uint32_t channel = lw(rdram, player + player_channels + 4 * n);
        if (channel == global::seq_channel_none) {
            continue;
        }
        const uint32_t m = mask & 3;
        float scale;
        if (m == 0) {
            scale = 1.0f;
        } else if ((m & 1) != 0) {
            scale = static_cast<float>(v) / 127.0f;
        } else {
            scale = 1.0f - static_cast<float>(v) / 127.0f;
        }
        channel_scale::store(rdram, channel, scale);
    }
}

// Chooses and applies the background player's volume limit, fading over a0 updates;
// v0 = the target (255: the normal volume).
GVDA_FUNC(func_80320F68) {
    const uint32_t fade = gpr(ctx, reg::a0) & 0xFFFF;
    const uint32_t player = global::seq_players;
    const uint8_t sequence = lbu(rdram, global::player_0_sequence);
    if (sequence == 255 || sequence == 26) {
        set_gpr(ctx, reg::v0, 255);
        return;
    }
    if (player_volume::load(rdram, player) == 0.0f && fade != 0) {
        player_volume::store(rdram, player, player_normal_volume::load(rdram, player));
    }
    uint32_t t = 255;
    if (const uint8_t request = lbu(rdram, global::volume_limit_request_1); request != 0) {
        t = request & 0x7F;
    }
    if (const uint8_t request = lbu(rdram, global::volume_limit_request_2); request != 0 && (request & 0x7F) < t) {
        t = request & 0x7F;
    }
    if (lbu(rdram, global::volume_cap_40) != 0 && t > 40) {
        t = 40;
    }
    if (lhu(rdram, global::bank) != 0 && t > 20) {
        t = 20;
    }
    if ((player_flags::load(rdram, player) & 0x80000000) != 0) {
        set_gpr(ctx, reg::a0, 0);
        set_gpr(ctx, reg::a1, fade);
        if (t == 255) {
            const uint8_t normal = lbu(rdram, global::normal_volume_each_sequence + sequence);
            player_volume::store(rdram, player, static_cast<float>(normal / 127.0));
            GVDA_CALL(func_8031E6A4);
        } else {
            set_gpr(ctx, reg::a2, t);
            GVDA_CALL(func_8031E710);
        }
    }
    set_gpr(ctx, reg::v0, t);
}

// Reports on bank a0: live first-index bytes to *a1, its count byte to *a2, and the
// sound of its first entry (255 for none) to *a3 and v0.
GVDA_FUNC(func_80321398) {
    const uint32_t b = gpr(ctx, reg::a0) & 0xFF;
    const uint32_t live_out = gpr(ctx, reg::a1), count_out = gpr(ctx, reg::a2), sound_out = gpr(ctx, reg::a3);
    const uint8_t c = lbu(rdram, global::data_803331d8 + b);
    uint8_t live = 0;
    for (uint32_t i = 0; i < c; ++i) {
        if (lbu(rdram, global::first_index_byte_each + b + i) != 255) {
            ++live;
        }
    }
    sb(rdram, live_out, live);
    sb(rdram, count_out, lbu(rdram, global::walk_count + b));
    const uint8_t e = lbu(rdram, global::first_index_byte_each + b);
    const uint32_t r = e == 255 ? 255 : entry_sound::load(rdram, bank_entry(b, e)) >> 16;
    sb(rdram, sound_out, static_cast<uint8_t>(r));
    set_gpr(ctx, reg::v0, r);
}

// Stops every listed sound of bank a0 and clears its entries.
GVDA_FUNC(func_80321668) {
    const uint32_t b = gpr(ctx, reg::a0) & 0xFF;
    uint8_t k = entry_next::load(rdram, bank_entry(b, 0));
    BoundedWalk walk(bank_entries, "sound bank list");
    while (k != end_of_list && walk.next()) {
        set_gpr(ctx, reg::a0, b);
        set_gpr(ctx, reg::a1, k);
        GVDA_CALL(func_8031EF6C);
        const uint32_t entry = bank_entry(b, k);
        k = entry_next::load(rdram, entry);
        entry_sound::store(rdram, entry, 0);
    }
}

// Clears the banks 1, 4 and 6.
GVDA_FUNC(func_8032171C) {
    constexpr uint32_t cleared[] = {1, 4, 6};
    for (uint32_t b : cleared) {
        set_gpr(ctx, reg::a0, b);
        GVDA_CALL(func_80321668);
    }
}

// Resets the three sequence players.
GVDA_FUNC(func_803217A8) {
    for (uint32_t n = 0; n < 3; ++n) {
        set_gpr(ctx, reg::a0, global::seq_players + seq_player_size * n);
        GVDA_CALL(func_8031BE44);
    }
}

// Starts the sound that table entry a0 selects.
GVDA_FUNC(func_803218F4) {
    uint32_t n = gpr(ctx, reg::a0) & 0xFF;
    if (n >= sound_table_entries) {
        n = 0;
    }
    const uint8_t g = lbu(rdram, sound_table + n);
    if (g != 255) {
        set_gpr(ctx, reg::a0, lw(rdram, sound_words + 4 * g));
        set_gpr(ctx, reg::a1, global::sound_fixed_position);
        GVDA_CALL(func_8031EB00);
        if (g == 2) {
            set_gpr(ctx, reg::a0, 1);
            set_gpr(ctx, reg::a1, 16);
            set_gpr(ctx, reg::a2, 0);
            GVDA_CALL(func_80320544);
        }
    }
    if (n == 10 || n == 11 || n == 12) {
        GVDA_CALL(func_803220F0);
    }
}

// Stores sound mode a0.
GVDA_FUNC(func_8032231C) {
    const uint32_t mode = gpr(ctx, reg::a0);
    const uint8_t old = lbu(rdram, global::keeping_lower_four_bits);
    sb(rdram, global::keeping_lower_four_bits, static_cast<uint8_t>((old & 0x0F) | (mode << 4)));
    sb(rdram, global::data_80226b7f, static_cast<uint8_t>(mode));
}

// Copies task record a0 and turns its address fields physical; v0 = the copy.
GVDA_FUNC(func_80322940) {
    set_gpr(ctx, reg::a1, task_copy);
    set_gpr(ctx, reg::a2, 64);
    GVDA_CALL(func_80324910);
    constexpr uint32_t address_fields[] = {0x10, 0x18, 0x20, 0x28, 0x2C, 0x30, 0x38};
    for (uint32_t offset : address_fields) {
        const uint32_t field = task_copy + offset;
        if (lw(rdram, field) != 0) {
            set_gpr(ctx, reg::a0, lw(rdram, field));
            GVDA_CALL(osVirtualToPhysical_velkor);
            sw(rdram, field, gpr(ctx, reg::v0));
        }
    }
    set_gpr(ctx, reg::v0, task_copy);
}
