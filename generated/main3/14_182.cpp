// Audio engine: note pan and level, memory pools, sample buffers, lists and channel slots.
#include "gvda/game.h"
#include "gvda/records.h"

#include <initializer_list>

using namespace gvda;

namespace {

constexpr uint32_t engine_memory = 0x801CE000;
constexpr uint32_t engine_memory_size = 0x80334FFC;
constexpr uint32_t pool_main = 0x80220EA8;
constexpr uint32_t pool_first = 0x80220EB8;
constexpr uint32_t pool_buffers = 0x80220EC8;
constexpr uint32_t pool_split = 0x80220EF8;
constexpr uint32_t pool_split_a = 0x80220F08;
constexpr uint32_t pool_split_b = 0x80220F18;
constexpr uint32_t decaying_level = 0x80220DB6;
constexpr uint32_t note_array = 0x80222610;
constexpr uint32_t note_count = 0x80226B70;
constexpr uint32_t note_size = 192;
constexpr uint32_t free_notes = 0x80225CA8;
constexpr uint32_t channel_records = 0x802229D8;
constexpr uint32_t channel_size = 192;
constexpr uint32_t placeholder_channel = 0x80225BD8;
constexpr uint32_t buffer_table = 0x80226338;
constexpr uint32_t buffer_entries = 0x80226938;
constexpr uint32_t buffer_table_entries = (buffer_entries - buffer_table) / 16;
constexpr uint32_t buffer_first_count = 0x8022693C;
constexpr uint32_t buffer_list_first = 0x80226948;
constexpr uint32_t buffer_list_second = 0x80226A48;
constexpr uint32_t buffer_list_first_count = 0x80226B49;
constexpr uint32_t buffer_cleared_byte = 0x80226B4B;
constexpr uint32_t buffer_size = 0x80226B68;
constexpr uint32_t pan_mode = 0x80226B7C;
constexpr uint32_t allocation_failure = 0x80332E50;
constexpr uint32_t headphone_delays = 0x80333DE0;
constexpr uint32_t pan_curve_headphones = 0x80333DF4;
constexpr uint32_t pan_curve_stereo = 0x80333FF4;
constexpr uint32_t pan_curve_plain = 0x803341F4;
constexpr uint32_t mono_level = 0x80338DB0;

void init_pool(uint8_t* rdram, uint32_t pool, uint32_t start, uint32_t size) {
    const uint32_t aligned = (start + 15) & ~15u;
    sw(rdram, pool, aligned);
    sw(rdram, pool + 4, aligned);
    sw(rdram, pool + 8, size);
    sw(rdram, pool + 12, 0);
}

uint32_t take_from_pool(uint8_t* rdram, velkor_context* ctx, uint32_t pool, uint32_t size) {
    set_gpr(ctx, reg::a0, pool);
    set_gpr(ctx, reg::a1, size);
    GVDA_CALL(func_80317040);
    return gpr(ctx, reg::v0);
}

void list_insert(uint8_t* rdram, velkor_context* ctx, uint32_t head, uint32_t node) {
    set_gpr(ctx, reg::a0, head);
    set_gpr(ctx, reg::a1, node);
    GVDA_CALL(func_8031BF14);
}

uint32_t list_take(uint8_t* rdram, velkor_context* ctx, uint32_t head) {
    set_gpr(ctx, reg::a0, head);
    GVDA_CALL(func_8031BF54);
    return gpr(ctx, reg::v0);
}

uint16_t level_of(float side, float v) {
    const uint16_t level = static_cast<uint16_t>(trunc_w(side * v) & 0x7F00);
    return level == 0 ? 1 : level;
}

/// Makes up to `count` buffers of the current size from the buffer pool, listing their
/// indices at `list`; returns how many were made.
uint32_t make_buffers(uint8_t* rdram, velkor_context* ctx, uint32_t count, uint32_t list) {
    const uint32_t size = lw(rdram, buffer_size);
    uint32_t made = 0;
    for (; made < count && made < 256; ++made) {
        const uint32_t index = lw(rdram, buffer_entries);
        if (index >= buffer_table_entries) {
            break; // the table is full: no entry past its end
        }
        const uint32_t address = take_from_pool(rdram, ctx, pool_buffers, size);
        if (address == 0) {
            break;
        }
        const uint32_t entry = buffer_table + 16 * index;
        sw(rdram, entry, address);
        sw(rdram, entry + 4, 0);
        sh(rdram, entry + 8, 0);
        sh(rdram, entry + 0xA, static_cast<uint16_t>(size));
        sb(rdram, entry + 0xC, 0);
        sb(rdram, entry + 0xD, static_cast<uint8_t>(made));
        sb(rdram, entry + 0xE, 0);
        sb(rdram, list + made, static_cast<uint8_t>(index));
        sw(rdram, buffer_entries, index + 1);
    }
    return made;
}

} // namespace

// Note pan and level: delays and sides by the pan mode, levels never 0, and the reverb amount.
GVDA_FUNC(func_80316AF4) {
    const uint32_t note = gpr(ctx, reg::a0);
    const float p = get_f32(ctx, 12);
    const float level = get_f32(ctx, 14);
    const uint8_t reverb = static_cast<uint8_t>(gpr(ctx, reg::a3));
    uint8_t flags = lbu(rdram, note);
    const int8_t mode = static_cast<int8_t>(lbu(rdram, pan_mode));
    const uint32_t i = static_cast<uint32_t>(trunc_w(p * 127.5f)) & 0x7F;
    float left;
    float right;
    if ((flags & 1) != 0 && mode == 1) {
        int32_t k = static_cast<int8_t>(trunc_w(p * 10.0f));
        if (k > 9) {
            k = 9;
        }
        sh(rdram, note + 0xE, lhu(rdram, headphone_delays + 2 * static_cast<uint32_t>(k)));
        sh(rdram, note + 0xC, lhu(rdram, headphone_delays + 2 * static_cast<uint32_t>(9 - k)));
        flags &= static_cast<uint8_t>(~6u);
        sb(rdram, note + 1, 1);
        left = lwc1(rdram, pan_curve_headphones + 4 * i);
        right = lwc1(rdram, pan_curve_headphones + 4 * (127 - i));
    } else if ((flags & 1) != 0 && mode == 0) {
        sh(rdram, note + 0xE, 0);
        sh(rdram, note + 0xC, 0);
        sb(rdram, note + 1, 0);
        left = lwc1(rdram, pan_curve_stereo + 4 * i);
        right = lwc1(rdram, pan_curve_stereo + 4 * (127 - i));
        flags = static_cast<uint8_t>((flags & ~6u) | (i < 32 ? 2u : 0u) | (i > 96 ? 4u : 0u));
    } else if (mode == 3) {
        left = right = lwc1(rdram, mono_level);
    } else {
        left = lwc1(rdram, pan_curve_plain + 4 * i);
        right = lwc1(rdram, pan_curve_plain + 4 * (127 - i));
    }
    const float v = level < 0.0f ? 0.0f : level;
    sh(rdram, note + 0x3C, level_of(left, v));
    sh(rdram, note + 0x3E, level_of(right, v));
    if (lbu(rdram, note + 0x40) == reverb) {
        flags = static_cast<uint8_t>((flags & 0x40) != 0 ? (flags | 8) : (flags & ~8u));
    } else {
        sb(rdram, note + 0x40, reverb);
        sh(rdram, note + 0xA0, static_cast<uint16_t>(reverb << 8));
        flags |= 8;
    }
    sb(rdram, note, flags);
}

// Clears the 64 and 256 bytes of the engine's two flag areas.
GVDA_FUNC(func_80316E80) {
    for (uint32_t n = 0; n < 64; n += 4) {
        sw(rdram, 0x802214D0 + n, 0);
    }
    for (uint32_t n = 0; n < 256; n += 4) {
        sw(rdram, 0x80221510 + n, 0);
    }
}

// Releases every note of an id: stops it, unlinks it and returns it to the free notes.
GVDA_FUNC(func_80316EC4) {
    const uint8_t id = static_cast<uint8_t>(gpr(ctx, reg::a0));
    const int32_t count = lw_s(rdram, note_count);
    for (int32_t n = 0; n < count; ++n) {
        const uint32_t note = lw(rdram, note_array) + note_size * static_cast<uint32_t>(n);
        if (lbu(rdram, note + 7) != id) {
            continue;
        }
        if (lbu(rdram, note + 4) > 1) {
            const uint32_t state = lw(rdram, note + 0x2C);
            sb(rdram, state, static_cast<uint8_t>((lbu(rdram, state) & 0x7F) | 0x40));
        }
        set_gpr(ctx, reg::a0, note);
        GVDA_CALL(func_80316E00);
        set_gpr(ctx, reg::a0, note + 0xA4);
        GVDA_CALL(func_8031A610);
        list_insert(rdram, ctx, free_notes, note + 0xA4);
    }
}

// Pool set-up: start and next aligned to 16, size, count 0.
GVDA_FUNC(func_803170B4) { init_pool(rdram, gpr(ctx, reg::a0), gpr(ctx, reg::a1), gpr(ctx, reg::a2)); }

// Splits the engine's memory: the first a0 bytes and the rest.
GVDA_FUNC(func_80317128) {
    const uint32_t size = gpr(ctx, reg::a0);
    init_pool(rdram, pool_first, engine_memory, size);
    init_pool(rdram, pool_main, engine_memory + size, lw(rdram, engine_memory_size) - size);
}

// Empties the split pool and takes its two sub-pools of the given sizes from it.
GVDA_FUNC(func_80317200) {
    const uint32_t sizes = gpr(ctx, reg::a0);
    sw(rdram, pool_split + 4, lw(rdram, pool_split));
    const uint32_t first = lw(rdram, sizes);
    init_pool(rdram, pool_split_a, take_from_pool(rdram, ctx, pool_split, first), first);
    const uint32_t second = lw(rdram, sizes + 4);
    init_pool(rdram, pool_split_b, take_from_pool(rdram, ctx, pool_split, second), second);
}

// Decays the level by a quarter; v0 = the new level.
GVDA_FUNC(func_803178EC) {
    const uint16_t value = lhu(rdram, decaying_level);
    const uint16_t next = static_cast<uint16_t>(value - (value >> 2));
    sh(rdram, decaying_level, next);
    set_gpr(ctx, reg::v0, next);
}

// Sample-buffer table: three small buffers per note, then one large buffer per note.
GVDA_FUNC(func_80318634) {
    const uint32_t notes = lw(rdram, note_count);
    sw(rdram, buffer_size, 0x510);
    const uint32_t made = make_buffers(rdram, ctx, 3 * notes, buffer_list_first);
    sw(rdram, buffer_first_count, made);
    sb(rdram, buffer_list_first_count, static_cast<uint8_t>(made));
    for (uint32_t n = made; n < 256; ++n) {
        sb(rdram, buffer_list_first + n, 0);
    }
    sb(rdram, buffer_cleared_byte, 0);
    sw(rdram, buffer_size, 0x5A0);
    make_buffers(rdram, ctx, notes, buffer_list_second);
}

// An empty list: previous = next = the head, count 0.
GVDA_FUNC(func_8031A254) {
    const uint32_t head = gpr(ctx, reg::a0);
    sw(rdram, head, head);
    sw(rdram, head + 4, head);
    sw(rdram, head + 8, 0);
}

// Releases the layer's note state and stores the value at +0x30.
GVDA_FUNC(func_8031A794) {
    const uint32_t layer = gpr(ctx, reg::a0);
    const uint32_t value = gpr(ctx, reg::a1);
    set_gpr(ctx, reg::a0, lw(rdram, layer + 0x2C));
    GVDA_CALL(func_80319F84);
    sw(rdram, layer + 0x30, value);
}

// Takes a note from the pool's free list, starts it and lists it as used; v0 = the note or 0.
GVDA_FUNC(func_8031A89C) {
    const uint32_t pool = gpr(ctx, reg::a0);
    const uint32_t value = gpr(ctx, reg::a1);
    const uint32_t note = list_take(rdram, ctx, pool + 16);
    if (note == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    set_gpr(ctx, reg::a0, note);
    set_gpr(ctx, reg::a1, value);
    GVDA_CALL(func_8031A7C8);
    list_insert(rdram, ctx, pool + 32, note + 0xA4);
    set_gpr(ctx, reg::v0, note);
}

// Gives the channel a layer in slot a1 (the one there, or one from the free layers) and resets
// it; v0 = 0, or -1 when no layer is free.
GVDA_FUNC(func_8031B940) {
    const uint32_t channel = gpr(ctx, reg::a0);
    const uint32_t slot = channel + 0x44 + 4 * gpr(ctx, reg::a1);
    uint32_t layer = lw(rdram, slot);
    if (layer != 0) {
        set_gpr(ctx, reg::a0, layer);
        GVDA_CALL(func_80319F64);
    } else {
        layer = list_take(rdram, ctx, records::global::free_layer_list);
        sw(rdram, slot, layer);
        if (layer == 0) {
            set_gpr(ctx, reg::v0, static_cast<uint32_t>(-1));
            return;
        }
    }
    sw(rdram, layer + 0x50, channel);
    sb(rdram, layer, static_cast<uint8_t>((lbu(rdram, layer) | 0x80) & ~0x70));
    sw(rdram, layer + 0x14, lw(rdram, channel + 0x78));
    sb(rdram, layer + 0x14, 0);
    sw(rdram, layer + 0x18, lw(rdram, channel + 0x7C));
    sb(rdram, layer + 4, 0);
    sb(rdram, layer + 0x6C, 0);
    sb(rdram, layer + 1, 0);
    sb(rdram, layer + 2, 128);
    for (const uint32_t half : {0x1Eu, 0x3Cu, 0x3Eu, 0x40u}) {
        sh(rdram, layer + half, 0);
    }
    sw(rdram, layer + 0x44, 0);
    sw(rdram, layer + 0x48, 0);
    swc1(rdram, layer + 0x24, 0.0f);
    swc1(rdram, layer + 0x28, 0.5f);
    set_gpr(ctx, reg::v0, 0);
}

// v0 = the first free channel record, else the placeholder channel.
GVDA_FUNC(func_8031BB5C) {
    for (uint32_t n = 0; n < 32; ++n) {
        const uint32_t channel = channel_records + channel_size * n;
        if (lw(rdram, channel + 0x40) == 0) {
            set_gpr(ctx, reg::v0, channel);
            return;
        }
    }
    set_gpr(ctx, reg::v0, placeholder_channel);
}

// Gives the player a fresh channel in every slot of the mask, the placeholder when none is free.
GVDA_FUNC(func_8031BBA4) {
    const uint32_t player = gpr(ctx, reg::a0);
    const uint16_t mask = static_cast<uint16_t>(gpr(ctx, reg::a1));
    for (uint32_t c = 0; c < 16; ++c) {
        if ((mask & (1u << c)) == 0) {
            continue;
        }
        const uint32_t slot = player + 0x2C + 4 * c;
        const uint32_t old = lw(rdram, slot);
        if (old != placeholder_channel && lw(rdram, old + 0x40) == player) {
            set_gpr(ctx, reg::a0, old);
            GVDA_CALL(func_8031BAF0);
            sw(rdram, old + 0x40, 0);
        }
        GVDA_CALL(func_8031BB5C);
        const uint32_t fresh = gpr(ctx, reg::v0);
        if (fresh == placeholder_channel) {
            sw(rdram, allocation_failure, c + 0x10000);
            sw(rdram, slot, placeholder_channel);
            continue;
        }
        set_gpr(ctx, reg::a0, fresh);
        GVDA_CALL(func_8031B830);
        sw(rdram, slot, fresh);
        sw(rdram, fresh + 0x40, player);
        sb(rdram, fresh + 5, lbu(rdram, player + 6));
        sb(rdram, fresh + 2, lbu(rdram, player + 4));
        sb(rdram, fresh + 1, lbu(rdram, player + 3));
    }
}

// Inserts a node before the head unless it is already listed; it takes the head's owner.
GVDA_FUNC(func_8031BF14) {
    const uint32_t head = gpr(ctx, reg::a0);
    const uint32_t node = gpr(ctx, reg::a1);
    if (lw(rdram, node) != 0) {
        return;
    }
    const uint32_t last = lw(rdram, head);
    sw(rdram, node, last);
    sw(rdram, node + 4, head);
    sw(rdram, last + 4, node);
    sw(rdram, head, node);
    sw(rdram, head + 8, lw(rdram, head + 8) + 1);
    sw(rdram, node + 0xC, lw(rdram, head + 0xC));
}

// v0 = the byte at the cursor, which moves on by one.
GVDA_FUNC(func_8031C03C) {
    const uint32_t cursor = gpr(ctx, reg::a0);
    const uint32_t at = lw(rdram, cursor);
    set_gpr(ctx, reg::v0, lbu(rdram, at));
    sw(rdram, cursor, at + 1);
}

// v0 = the big-endian s16 at the cursor, which moves on by two.
GVDA_FUNC(func_8031C050) {
    const uint32_t cursor = gpr(ctx, reg::a0);
    const uint32_t at = lw(rdram, cursor);
    const uint16_t value = static_cast<uint16_t>((lbu(rdram, at) << 8) | lbu(rdram, at + 1));
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(value))));
    sw(rdram, cursor, at + 2);
}
