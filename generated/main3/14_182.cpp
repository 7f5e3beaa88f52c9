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

// Asynchronous bank load: the bank table's 8-byte entries (ROM address, length) after its first
// word, the bank cache and the load states.
constexpr uint32_t bank_table = records::global::bank_table;
constexpr uint32_t bank_cache = records::global::bank_cache;
constexpr uint32_t bank_load_status = records::global::bank_load_status;
constexpr uint8_t status_loading = 1;
constexpr uint32_t bank_head_size = 16;
namespace bank_player {
using flags = records::Field<uint8_t, 0x00>;
using loading_bank = records::Field<uint8_t, 0x07>;
using instrument_count = records::Field<uint8_t, 0x08>;
using percussion_count = records::Field<uint8_t, 0x09>;
constexpr uint32_t queue = 0x100;
using message = records::Field<uint32_t, 0x118>;
constexpr uint32_t io_message = 0x11C;
using destination = records::Field<uint32_t, 0x130>;
using bank = records::Field<uint32_t, 0x134>;
using rom = records::Field<uint32_t, 0x138>;
using remaining = records::Field<uint32_t, 0x13C>;
} // namespace bank_player
constexpr uint8_t bank_arriving = 0x08;

// Waveforms of the synthetic instruments: four words ending at 0x80333DD0, the numbers from 128.
constexpr uint32_t waveform_table = 0x80333DC0;
constexpr uint32_t waveform_entries = 4;
constexpr uint32_t first_synthetic = 128;
constexpr uint32_t waveform_samples = 64;
constexpr uint32_t note_samples = 0x110; // from the note's +0x34 buffer
struct Octave {
    float below;
    uint8_t samples;
    uint32_t step;
    uint32_t factor;
};
constexpr Octave octaves[] = {{1.0f, 64, 1, 0x80338E18}, {2.0f, 32, 2, 0x80338E1C}, {4.0f, 16, 4, 0x80338E20}};
constexpr Octave top_octave = {0.0f, 8, 8, 0x80338E24};

constexpr uint32_t note_start = 0x8031A7C8; // its own address names its division break

// Instrument look-up: the two sound-memory ranges an instrument must lie in (start, size).
constexpr uint32_t instrument_range_a = 0x802210FC;
constexpr uint32_t instrument_range_b = 0x80221290;
constexpr uint32_t bank_records = records::global::bank_records; // 12 bytes per bank
constexpr uint32_t instrument_failure = 0x20000;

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
// a0 note, a1 level and a2 pan (f32 bits: the floats after an integer first argument come in
// the integer registers, as both callers pass them), a3 reverb byte.
GVDA_FUNC(func_80316AF4) {
    const uint32_t note = gpr(ctx, reg::a0);
    const float level = bits_to_f32(gpr(ctx, reg::a1));
    const float p = bits_to_f32(gpr(ctx, reg::a2));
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

// Starts the asynchronous load of bank a0 into the bank cache (kind a1) for player a2: the head
// is read at once, the first chunk of the rest is started; v0 = the bank's address, 0 when the
// cache has no room.
GVDA_FUNC(func_80318C8C) {
    const uint32_t b = gpr(ctx, reg::a0), kind = gpr(ctx, reg::a1), p = gpr(ctx, reg::a2);
    const uint32_t entry = lw(rdram, bank_table) + 4 + 8 * b;
    const uint32_t rom = lw(rdram, entry), length = lw(rdram, entry + 4);
    const uint32_t size = ((length + 0x1E) & ~0xFu) - bank_head_size;
    StackFrame frame(ctx, 0x30);
    const uint32_t head = frame.slot(0x18);
    sw(rdram, frame.outgoing_arg(0), b);
    set_gpr(ctx, reg::a0, bank_cache);
    set_gpr(ctx, reg::a1, 1);
    set_gpr(ctx, reg::a2, size);
    set_gpr(ctx, reg::a3, kind);
    GVDA_CALL(func_803173FC);
    const uint32_t bank = gpr(ctx, reg::v0);
    if (bank == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    set_gpr(ctx, reg::a0, rom);
    set_gpr(ctx, reg::a1, head);
    set_gpr(ctx, reg::a2, bank_head_size);
    GVDA_CALL(func_80318040);
    bank_player::loading_bank::store(rdram, p, static_cast<uint8_t>(b));
    bank_player::instrument_count::store(rdram, p, static_cast<uint8_t>(lw(rdram, head)));
    bank_player::percussion_count::store(rdram, p, static_cast<uint8_t>(lw(rdram, head + 4)));
    bank_player::destination::store(rdram, p, bank);
    bank_player::bank::store(rdram, p, bank);
    bank_player::rom::store(rdram, p, rom + bank_head_size);
    bank_player::remaining::store(rdram, p, size);
    set_gpr(ctx, reg::a0, p + bank_player::queue);
    set_gpr(ctx, reg::a1, bank_player::message::at(p));
    set_gpr(ctx, reg::a2, 1);
    GVDA_CALL(osCreateMesgQueue_velkor);
    bank_player::message::store(rdram, p, 0);
    bank_player::flags::store(rdram, p, bank_player::flags::load(rdram, p) | bank_arriving);
    sb(rdram, bank_load_status + b, status_loading);
    sw(rdram, frame.outgoing_arg(0), p + bank_player::io_message);
    set_gpr(ctx, reg::a0, bank_player::rom::at(p));
    set_gpr(ctx, reg::a1, bank_player::destination::at(p));
    set_gpr(ctx, reg::a2, bank_player::remaining::at(p));
    set_gpr(ctx, reg::a3, p + bank_player::queue);
    GVDA_CALL(func_80318130);
    set_gpr(ctx, reg::v0, bank);
}

// Waveform of the synthetic note a0 for layer a1: the octave of the layer's frequency picks the
// sample count and step; a new count or waveform refills the note's 64 samples. v0 = the
// note's previous sample count.
GVDA_FUNC(func_80319FA4) {
    const uint32_t note = gpr(ctx, reg::a0), layer = gpr(ctx, reg::a1);
    const float r = lwc1(rdram, layer + 0x20);
    Octave octave = top_octave;
    for (const Octave& o : octaves) {
        if (r < o.below) {
            octave = o;
            break;
        }
    }
    swc1(rdram, layer + 0x20, r * lwc1(rdram, octave.factor));
    const uint8_t previous = lbu(rdram, note + 5);
    sb(rdram, note + 5, octave.samples);
    const int16_t wave_number = lh(rdram, lw(rdram, layer + 0x50) + 0x18);
    if (previous != octave.samples || lbu(rdram, note + 6) != static_cast<uint8_t>(wave_number)) {
        sb(rdram, note + 6, static_cast<uint8_t>(wave_number));
        const uint32_t index = (static_cast<uint32_t>(wave_number) - first_synthetic) & (waveform_entries - 1);
        const uint32_t wave = lw(rdram, waveform_table + 4 * index);
        const uint32_t samples = lw(rdram, note + 0x34) + note_samples;
        for (uint32_t j = 0; j < waveform_samples; ++j) {
            sh(rdram, samples + 2 * j, lhu(rdram, wave + 2 * ((j * octave.step) & (waveform_samples - 1))));
        }
    }
    GVDA_CALL(func_80325D20_velkor);
    set_gpr(ctx, reg::v0, previous);
}

// Starts note a0 with the value a1: fresh state, and the release step 0x8000 / updates a frame.
GVDA_FUNC(func_8031A7C8) {
    const uint32_t note = gpr(ctx, reg::a0);
    sw(rdram, note + 0x30, gpr(ctx, reg::a1));
    sb(rdram, note + 4, 1);
    sb(rdram, note + 0x54, static_cast<uint8_t>(lbu(rdram, note + 0x54) | 0x10));
    const int32_t updates = lb(rdram, records::global::updates_per_frame);
    division_guard(0x8000, updates, note_start, 0); // 0x8000 / -1 cannot overflow
    sh(rdram, note + 0x62, static_cast<uint16_t>(div32(0x8000, updates).lo));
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

// Instrument a1 of channel a0's bank: *a2 = its address, and the record a3 gets its byte +3 and
// word +4; v0 = 1, or 0 with *a2 = 0 when the instrument lies outside sound memory, or 0 for
// an empty bank.
GVDA_FUNC(func_8031CE54) {
    const uint32_t channel = gpr(ctx, reg::a0);
    uint8_t n = static_cast<uint8_t>(gpr(ctx, reg::a1));
    const uint32_t out_instrument = gpr(ctx, reg::a2), out_record = gpr(ctx, reg::a3);
    const uint32_t entry = lw(rdram, bank_records) + 12 * lbu(rdram, channel + 5);
    const uint8_t count = lbu(rdram, entry + 1);
    if (n >= count) {
        if (count == 0) {
            set_gpr(ctx, reg::v0, 0);
            return;
        }
        n = static_cast<uint8_t>(count - 1);
    }
    const uint32_t instruments = lw(rdram, entry + 4);
    uint32_t instrument = lw(rdram, instruments + 4 * n);
    while (instrument == 0) {
        n = static_cast<uint8_t>(n - 1);
        if (n == 0xFF) {
            break;
        }
        instrument = lw(rdram, instruments + 4 * n);
    }
    auto within = [&](uint32_t range) {
        const uint32_t start = lw(rdram, range);
        return start <= instrument && instrument <= start + lw(rdram, range + 8);
    };
    if (!within(instrument_range_a) && !within(instrument_range_b)) {
        sw(rdram, allocation_failure, instrument_failure + n);
        sw(rdram, out_instrument, 0);
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    sw(rdram, out_record + 4, lw(rdram, instrument + 4));
    sb(rdram, out_record, lbu(rdram, instrument + 3));
    sw(rdram, out_instrument, instrument);
    set_gpr(ctx, reg::v0, 1);
}
