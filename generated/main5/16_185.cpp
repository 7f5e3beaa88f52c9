// Audio memory, audio reset and sound-data loading.
#include "16_185.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::audio;

namespace {

// The reset's size records of the heap split.
constexpr uint32_t root_split = 0x80221498;      // +0x0 engine heap, +0xC cache heap
constexpr uint32_t cache_split = 0x802214A8;     // +0x0 persistent, +0x4 temporary
constexpr uint32_t persistent_split = 0x802214B0; // three cache sizes
constexpr uint32_t temporary_split = 0x802214C0;

constexpr uint32_t tempo_numerator = 0x80338E00;   // f32
constexpr uint32_t tempo_divisor = 0x80338E04;     // f32
constexpr uint32_t tempo_base = 0x80334FF4;        // s16
constexpr uint32_t dma_done_queue = global::data_80225ce8;
constexpr uint32_t voice_fade_out = 0x10;           // voice byte +0x54
constexpr uint32_t max_silence_waits = 241;
constexpr uint32_t tear_down_buffer_bytes = 0xA00;
constexpr uint32_t reset_break = 0x80317948; // reported at the routine's address

// Sound-data table entry i at table + 8i.
using entry_rom = Field<uint32_t, 0x04>;
using entry_length = Field<uint32_t, 0x08>;

// Sequence player fields used by the loader.
using player_flags = Field<uint8_t, 0x00>;
// An OSMesgQueue takes 24 bytes, so the queue at 0xD0 ends where its single message slot begins at
// 0xE8; the I/O message for the transfer follows that one-word slot at 0xEC.
constexpr uint32_t player_queue = 0xD0;
constexpr uint32_t player_message = 0xE8;
constexpr uint32_t player_io_message = 0xEC;
constexpr uint8_t player_loading = 0x10;
// Bytes of a sequence copied before the loader returns. Sequence sizes are multiples of 16, so a
// split at 64 keeps the remainder a multiple of 16 too.
constexpr uint32_t sync_head = 64;

// Game bank format.
using instrument_flag = Field<uint8_t, 0x00>;
constexpr uint32_t instrument_envelope = 0x04;
// Offsets of the three sample pointers, eight bytes apart. The word after each pointer is not an
// offset to relocate and stays as loaded.
constexpr uint32_t instrument_samples[] = {0x08, 0x10, 0x18};
using percussion_flag = Field<uint8_t, 0x02>;
constexpr uint32_t percussion_sample = 0x04;
constexpr uint32_t percussion_envelope = 0x0C;
using sample_flag = Field<uint8_t, 0x01>;
constexpr uint32_t sample_data = 0x04;
constexpr uint32_t sample_loop = 0x08;
constexpr uint32_t sample_codebook = 0x0C;

// Passes its arguments in a0 and a1, so the emulated registers are overwritten; callers must hold
// what they still need in locals. Gives 0 when the heap cannot hold the rounded size.
uint32_t heap_alloc(uint8_t* rdram, velkor_context* ctx, uint32_t heap_record, uint32_t size) {
    set_gpr(ctx, reg::a0, heap_record);
    set_gpr(ctx, reg::a1, size);
    GVDA_CALL(func_80317040);
    return gpr(ctx, reg::v0);
}

void wait_frames(uint8_t* rdram, velkor_context* ctx, uint32_t frames) {
    set_gpr(ctx, reg::a0, frames);
    GVDA_CALL(func_80317914);
}

void zero_bytes(uint8_t* rdram, uint32_t at, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        sb(rdram, at + i, 0);
    }
}

// A voice counts as playing while the top bit of its first word is set. With a voice count of zero
// or less the answer is false.
bool any_voice_playing(uint8_t* rdram) {
    const uint32_t voices = lw(rdram, global::note_array);
    const int32_t count = lw_s(rdram, global::note_count);
    for (int32_t i = 0; i < count; ++i) {
        if ((lw(rdram, voices + voice_size * i) & 0x80000000u) != 0) {
            return true;
        }
    }
    return false;
}

// Base-two logarithm of the factors 2, 4, 8 and 16, so 8 gives 3. A factor of 1 and any unlisted
// value share code 0.
uint8_t reverb_code(uint8_t factor) {
    switch (factor) {
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    case 16: return 4;
    default: return 0;
    }
}

// The divisors passed here come from memory, so the guard sees both operands before the division
// runs. The quotient is truncated: 0x8000 by 3 gives 10922.
int32_t guarded_div(int32_t n, int32_t d) {
    division_guard(n, d, reset_break, 0);
    return static_cast<int32_t>(div32(n, d).lo);
}

// Adds `base` to the word at `at` unless it is zero; gives the word.
uint32_t relocate(uint8_t* rdram, uint32_t at, uint32_t base) {
    uint32_t value = lw(rdram, at);
    if (value != 0) {
        value += base;
        sw(rdram, at, value);
    }
    return value;
}

// Several instruments can share one sample, and adding a base twice would ruin its pointers, so
// the flag byte lets the first visit do the work and turns later ones away. The sample data lies
// relative to the sample bank, while loop and codebook lie relative to the bank itself.
void relocate_sample(uint8_t* rdram, uint32_t sample, uint32_t bank, uint32_t sample_bank) {
    if (sample == 0 || sample_flag::load(rdram, sample) != 0) {
        return;
    }
    sample_flag::store(rdram, sample, 1);
    relocate(rdram, sample + sample_data, sample_bank);
    relocate(rdram, sample + sample_loop, bank);
    relocate(rdram, sample + sample_codebook, bank);
}

// Reserves `size` bytes of the sequence cache for sequence `number`; 0 when it is full.
uint32_t reserve_sequence(uint8_t* rdram, velkor_context* ctx, const StackFrame& frame, uint32_t size,
                          uint32_t kind, uint32_t number) {
    set_gpr(ctx, reg::a0, sequence_cache);
    set_gpr(ctx, reg::a1, 1);
    set_gpr(ctx, reg::a2, size);
    set_gpr(ctx, reg::a3, kind);
    // The fifth argument goes on the emulated stack, so the caller must have its StackFrame open
    // before coming here.
    sw(rdram, frame.outgoing_arg(0), number);
    GVDA_CALL(func_803173FC);
    return gpr(ctx, reg::v0);
}

void copy_sync(uint8_t* rdram, velkor_context* ctx, uint32_t rom, uint32_t dest, uint32_t size) {
    set_gpr(ctx, reg::a0, rom);
    set_gpr(ctx, reg::a1, dest);
    set_gpr(ctx, reg::a2, size);
    GVDA_CALL(func_80318040);
}

// Entries are 8 bytes apart, and their fields are read at +4 and +8 because the table begins with
// a 4-byte header.
uint32_t sequence_entry(uint8_t* rdram, uint32_t number) {
    return lw(rdram, global::address_sequence_table_memory) + 8 * number;
}

// Gives a multiple of 16 that exceeds the stored length by 15 to 30 bytes: length 49 gives 64,
// length 50 gives 80.
uint32_t sequence_size(uint8_t* rdram, uint32_t entry) { return (entry_length::load(rdram, entry) + 30) & ~15u; }

} // namespace

// Bump allocation of a1 bytes (rounded up to 16) from heap a0, zero-filled; 0 when it
// does not fit.
GVDA_FUNC(func_80317040) {
    const uint32_t record = gpr(ctx, reg::a0);
    // A request of 0x21 bytes takes 0x30, which keeps `next` 16-byte aligned if it began so. A
    // request of 0 takes nothing and gives the current `next`.
    const uint32_t n = (gpr(ctx, reg::a1) + 15) & ~15u;
    const uint32_t next = heap::next::load(rdram, record);
    // A request that ends exactly at the heap's end still fits. On failure `next` is left alone,
    // so a smaller request can succeed afterwards.
    if (heap::start::load(rdram, record) + heap::size::load(rdram, record) < next + n) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    heap::next::store(rdram, record, next + n);
    zero_bytes(rdram, next, n);
    set_gpr(ctx, reg::v0, next);
}

// Empty body: registers and memory stay as the caller left them.
GVDA_FUNC(func_803173F4) {}

GVDA_FUNC(func_803188EC) {}

// Audio reset for the configuration at a0: tears a running engine down, then builds the
// heaps, voices and reverb again.
GVDA_FUNC(func_80317948) {
    // Kept in a local because the calls below reuse a0 for their own arguments.
    const uint32_t k = gpr(ctx, reg::a0);
    // A zero marker means there is no running engine to stop, so the whole teardown is skipped and
    // the build starts directly.
    if (lw(rdram, reset_marker) != 0) {
        GVDA_CALL(func_803178EC);
        const uint32_t voices = lw(rdram, global::note_array);
        const int32_t count = lw_s(rdram, global::note_count);
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t voice = voices + voice_size * i;
            if ((lw(rdram, voice) & 0x80000000u) != 0 && lbu(rdram, voice + 0x55) != 0) {
                // This is still the update count of the engine being stopped; the new one is
                // written further down. Spread over one frame's updates, the step adds up to about
                // 0x8000: with 4 updates it is 8192.
                const int32_t updates = lb(rdram, global::updates_per_frame);
                sh(rdram, voice + 0x62, static_cast<uint16_t>(guarded_div(0x8000, updates)));
                sb(rdram, voice + 0x54, lbu(rdram, voice + 0x54) | voice_fade_out);
            }
        }
        // Waits at least one frame, then goes on as soon as no voice plays. The limit of 241 waits
        // keeps a voice that does not end from holding up the reset for good.
        for (uint32_t waits = 0; waits < max_silence_waits;) {
            wait_frames(rdram, ctx, 1);
            ++waits;
            if (!any_voice_playing(rdram)) {
                break;
            }
        }
        GVDA_CALL(func_803178EC);
        wait_frames(rdram, ctx, 3);
        // The marker changes between two waits of three frames, so code that watches it has time
        // to notice before the buffers and heaps are touched.
        sw(rdram, reset_marker, marker_tearing_down);
        wait_frames(rdram, ctx, 3);
        const int32_t transfers = lw_s(rdram, global::cache_transfers);
        // Each receive is non-blocking and discards the message; only a result of 0 counts as one
        // taken. The loop therefore polls until all outstanding transfers have reported, so none
        // of them can still write into memory that the rebuild hands out again.
        for (int32_t taken = 0; taken < transfers;) {
            set_gpr(ctx, reg::a0, dma_done_queue);
            set_gpr(ctx, reg::a1, 0);
            set_gpr(ctx, reg::a2, 0);
            GVDA_CALL(osRecvMesg_velkor);
            if (gpr_s(ctx, reg::v0) == 0) {
                ++taken;
            }
        }
        sw(rdram, global::cache_transfers, 0);
        for (uint32_t i = 0; i < 3; ++i) {
            zero_bytes(rdram, lw(rdram, global::sample_buffers + 4 * i), tear_down_buffer_bytes);
        }
    }

    sw(rdram, global::sample_buffer_entries, 0);
    const int32_t reverb_length = config::reverb_length::load(rdram, k);

    set_gpr(ctx, reg::a0, config::output_rate::load(rdram, k));
    GVDA_CALL(osAiSetFrequency_velkor);
    // The call returns the rate the hardware really reaches, which can differ from the requested
    // one. All sizes below follow from this value.
    const int32_t rate = gpr_s(ctx, reg::v0);
    sw(rdram, global::output_rate, static_cast<uint32_t>(rate));
    // One sixtieth of a second of samples, rounded up to 16. A rate of 32000 gives 533, then 544.
    const int32_t frame_samples = (static_cast<int32_t>(div32(rate, 60).lo) + 15) & ~15;
    sw(rdram, global::nominal_samples_frame, static_cast<uint32_t>(frame_samples));
    const int32_t max_voices = config::max_voices::load(rdram, k);
    sw(rdram, global::note_count, static_cast<uint32_t>(max_voices));

    const uint8_t factor = config::reverb_factor::load(rdram, k);
    sb(rdram, reverb_factor_byte, factor);
    sb(rdram, reverb_factor_code, reverb_code(factor));
    sh(rdram, global::data_80220ea0, static_cast<uint16_t>(config::field_0a::load(rdram, k)));

    // Sixteen below the nominal count: 528 for a frame of 544.
    sw(rdram, global::audio_frame_samples, static_cast<uint32_t>(frame_samples - 16));
    // One update for each full 160 samples plus one more, so 544 samples give 3 + 1 = 4. It is at
    // least 1 for any non-negative frame size, which keeps it usable as a divisor.
    const int8_t updates = static_cast<int8_t>(static_cast<int32_t>(div32(frame_samples, 160).lo) + 1);
    sb(rdram, global::updates_per_frame, static_cast<uint8_t>(updates));

    const float tempo = lwc1(rdram, tempo_numerator) * static_cast<float>(updates) /
                        static_cast<float>(lh(rdram, tempo_base)) / lwc1(rdram, tempo_divisor);
    sh(rdram, tempo_threshold, static_cast<uint16_t>(cvt_w(tempo)));

    // Counted in commands, not bytes: 16 voices with 4 updates give 16 * 20 * 4 + 320 = 1600.
    sw(rdram, command_capacity, static_cast<uint32_t>(max_voices * 20 * updates + 320));

    // The four splits nest: the root split sets persistent plus temporary aside, the cache split
    // divides that sum, and the last two divide each part between sequences and banks. They must
    // agree on these sums and run from the outside in.
    const uint32_t persistent = config::sequence_persistent::load(rdram, k) + config::bank_persistent::load(rdram, k);
    const uint32_t temporary = config::sequence_temporary::load(rdram, k) + config::bank_temporary::load(rdram, k);
    // The engine heap gets what the caches leave, less 256 bytes. A root of 0x40000 with 0x10000
    // persistent and 0x8000 temporary leaves 0x27F00. The configuration must ask for less than the
    // root holds, since the subtraction is unsigned.
    sw(rdram, root_split + 0x0, heap::size::load(rdram, root_heap) - persistent - temporary - 256);
    sw(rdram, root_split + 0xC, persistent + temporary);
    set_gpr(ctx, reg::a0, root_split);
    GVDA_CALL(func_80317184);
    sw(rdram, cache_split + 0x0, persistent);
    sw(rdram, cache_split + 0x4, temporary);
    set_gpr(ctx, reg::a0, cache_split);
    GVDA_CALL(func_80317200);
    sw(rdram, persistent_split + 0x0, config::sequence_persistent::load(rdram, k));
    sw(rdram, persistent_split + 0x4, config::bank_persistent::load(rdram, k));
    sw(rdram, persistent_split + 0x8, 0);
    set_gpr(ctx, reg::a0, persistent_split);
    GVDA_CALL(func_8031727C);
    sw(rdram, temporary_split + 0x0, config::sequence_temporary::load(rdram, k));
    sw(rdram, temporary_split + 0x4, config::bank_temporary::load(rdram, k));
    sw(rdram, temporary_split + 0x8, 0);
    set_gpr(ctx, reg::a0, temporary_split);
    GVDA_CALL(func_80317338);

    GVDA_CALL(func_80316E80);

    // Eight bytes a command, so 1600 commands take 12800 bytes for each of the two lists. These
    // allocations must follow the splits, which set the size of the engine heap.
    const uint32_t list_bytes = lw(rdram, command_capacity) * 8;
    sw(rdram, command_lists + 0, heap_alloc(rdram, ctx, engine_heap, list_bytes));
    sw(rdram, command_lists + 4, heap_alloc(rdram, ctx, engine_heap, list_bytes));
    sw(rdram, global::note_array, heap_alloc(rdram, ctx, engine_heap, static_cast<uint32_t>(max_voices) * 192));
    GVDA_CALL(func_8031ADAC);
    GVDA_CALL(func_8031A2B4);

    const uint32_t r = global::reverb_record;
    if (reverb_length != 0) {
        // Each unit of reverb length takes two bytes in the left buffer and two in the right.
        const uint32_t bytes = static_cast<uint32_t>(reverb_length) * 2;
        reverb::field_01::store(rdram, r, 8);
        reverb::buffer_left::store(rdram, r, heap_alloc(rdram, ctx, engine_heap, bytes));
        reverb::buffer_right::store(rdram, r, heap_alloc(rdram, ctx, engine_heap, bytes));
        reverb::field_08::store(rdram, r, 0);
        reverb::field_0c::store(rdram, r, 0);
        reverb::field_03::store(rdram, r, 0);
        reverb::length::store(rdram, r, static_cast<uint32_t>(reverb_length));
        reverb::field_02::store(rdram, r, 2);
        reverb::feedback::store(rdram, r, config::reverb_feedback::load(rdram, k));
        const uint8_t down_sampling = lbu(rdram, reverb_factor_byte);
        if (down_sampling != 1) {
            reverb::enabled::store(rdram, r, 1);
            // A fraction of 0x8000: factor 2 gives 0x4000 and factor 4 gives 0x2000.
            reverb::step::store(rdram, r, static_cast<int16_t>(guarded_div(0x8000, down_sampling)));
            for (uint32_t i = 0; i < 4; ++i) {
                sw(rdram, r + reverb::small_buffers + 4 * i, heap_alloc(rdram, ctx, engine_heap, 32));
            }
            // Each update gets two blocks of 640 bytes, and each block is stored as two pointers
            // 320 bytes apart. The pointer pairs of successive updates lie 20 bytes apart in the
            // record.
            for (int32_t i = 0; i < updates; ++i) {
                const uint32_t a = heap_alloc(rdram, ctx, engine_heap, 640);
                const uint32_t b = heap_alloc(rdram, ctx, engine_heap, 640);
                sw(rdram, r + reverb::update_buffers_a + 20 * i, a);
                sw(rdram, r + reverb::update_buffers_a + 4 + 20 * i, a + 320);
                sw(rdram, r + reverb::update_buffers_b + 20 * i, b);
                sw(rdram, r + reverb::update_buffers_b + 4 + 20 * i, b + 320);
            }
        }
    } else {
        reverb::field_01::store(rdram, r, 0);
    }

    set_gpr(ctx, reg::a0, static_cast<uint32_t>(max_voices));
    GVDA_CALL(func_80318634);
    GVDA_CALL(func_80322F40_velkor);
    // After a first build the marker stays zero; this routine does not raise it from zero itself.
    if (lw(rdram, reset_marker) != 0) {
        sw(rdram, reset_marker, marker_rebuilt);
    }
}

// Relocates a loaded bank (a0) against the sample bank (a1): a2 instruments, a3
// percussion entries, each instrument, entry and sample once.
GVDA_FUNC(func_803188F4) {
    const uint32_t bank = gpr(ctx, reg::a0);
    const uint32_t sample_bank = gpr(ctx, reg::a1);
    const int32_t instruments = gpr_s(ctx, reg::a2);
    const int32_t percussion = gpr_s(ctx, reg::a3);
    // Offsets inside the bank count from its start, so with the bank at 0x80200000 a word of 0x40
    // becomes 0x80200040. The list words are rewritten before any flag is looked at, so call this
    // once for each loaded copy of a bank.
    const uint32_t list = relocate(rdram, bank, bank);
    if (list != 0) {
        for (int32_t i = 0; i < percussion; ++i) {
            const uint32_t entry = relocate(rdram, list + 4 * i, bank);
            // Two list words may name the same entry. Each word has been relocated by now, but the
            // entry's own pointers must be changed just once.
            if (entry == 0 || percussion_flag::load(rdram, entry) != 0) {
                continue;
            }
            // The inner call turns the entry's offset into an address; an offset of 0 stays 0 and
            // is ignored by relocate_sample.
            relocate_sample(rdram, relocate(rdram, entry + percussion_sample, bank), bank, sample_bank);
            relocate(rdram, entry + percussion_envelope, bank);
            percussion_flag::store(rdram, entry, 1);
        }
    }
    for (int32_t i = 0; i < instruments; ++i) {
        // Instrument pointers start one word into the bank, after the percussion list pointer.
        const uint32_t instrument = relocate(rdram, bank + 4 + 4 * i, bank);
        if (instrument == 0 || instrument_flag::load(rdram, instrument) != 0) {
            continue;
        }
        relocate(rdram, instrument + instrument_envelope, bank);
        for (uint32_t offset : instrument_samples) {
            relocate_sample(rdram, relocate(rdram, instrument + offset, bank), bank, sample_bank);
        }
        instrument_flag::store(rdram, instrument, 1);
    }
}

// Loads sequence a0 whole into the sequence cache (kind a1); v0 = its address or 0.
GVDA_FUNC(func_80318DC4) {
    StackFrame frame(ctx, 0x28);
    const uint32_t number = gpr(ctx, reg::a0);
    const uint32_t entry = sequence_entry(rdram, number);
    const uint32_t size = sequence_size(rdram, entry);
    const uint32_t address = reserve_sequence(rdram, ctx, frame, size, gpr(ctx, reg::a1), number);
    // With no room in the cache, the sequence's status byte keeps its former value.
    if (address == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    copy_sync(rdram, ctx, entry_rom::load(rdram, entry), address, size);
    // Set after the copy has returned, so the status does not claim data that is still on its way.
    sb(rdram, sequence_status + number, status_loaded);
    set_gpr(ctx, reg::v0, address);
}

// Loads sequence a0 for the player a2: the first 64 bytes at once, the rest
// asynchronously; v0 = its address or 0.
GVDA_FUNC(func_80318E70) {
    StackFrame frame(ctx, 0x28);
    const uint32_t number = gpr(ctx, reg::a0);
    const uint32_t player = gpr(ctx, reg::a2);
    const uint32_t entry = sequence_entry(rdram, number);
    const uint32_t size = sequence_size(rdram, entry);
    const uint32_t address = reserve_sequence(rdram, ctx, frame, size, gpr(ctx, reg::a1), number);
    if (address == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const uint32_t rom = entry_rom::load(rdram, entry);
    // Short sequences arrive whole, so the player needs no queue and its loading flag is left as
    // it was.
    if (size <= sync_head) {
        copy_sync(rdram, ctx, rom, address, size);
        sb(rdram, sequence_status + number, status_loaded);
    } else {
        copy_sync(rdram, ctx, rom, address, sync_head);
        set_gpr(ctx, reg::a0, player + player_queue);
        set_gpr(ctx, reg::a1, player + player_message);
        set_gpr(ctx, reg::a2, 1);
        // The queue must exist before the transfer starts, because the transfer reports its
        // completion there. It holds one message, enough for the single request made here.
        GVDA_CALL(osCreateMesgQueue_velkor);
        sw(rdram, player + player_message, 0);
        player_flags::store(rdram, player, player_flags::load(rdram, player) | player_loading);
        // The remainder continues where the head ended, in ROM and in memory alike. A stored
        // length of 200 gives a size of 224: 64 bytes at once and 160 in the background.
        set_gpr(ctx, reg::a0, rom + sync_head);
        set_gpr(ctx, reg::a1, address + sync_head);
        set_gpr(ctx, reg::a2, size - sync_head);
        set_gpr(ctx, reg::a3, player + player_io_message);
        sw(rdram, frame.outgoing_arg(0), player + player_queue);
        GVDA_CALL(func_803180C4);
        // The address returned below is already valid for the first 64 bytes, while this status
        // marks the rest as pending.
        sb(rdram, sequence_status + number, status_loading);
    }
    set_gpr(ctx, reg::v0, address);
}

// Makes every bank of sequence a0's bank list resident; the last bank's number goes to
// the byte at a1 and v0 = its address. An empty list gives 0 and stores nothing.
GVDA_FUNC(func_803190F4) {
    const uint32_t number = gpr(ctx, reg::a0);
    const uint32_t out = gpr(ctx, reg::a1);
    const uint32_t table = lw(rdram, global::address_256_byte_sequence);
    // The table starts with 16-bit offsets, one per sequence, counted from the table's own start.
    // Each leads to a count byte followed by that many bank numbers.
    const uint32_t list = table + lhu(rdram, table + 2 * number);
    const uint32_t count = lbu(rdram, list);
    uint32_t address = 0;
    uint8_t bank = 0;
    for (uint32_t i = 0; i < count; ++i) {
        bank = lbu(rdram, list + 1 + i);
        const uint8_t status = lbu(rdram, bank_status + bank);
        // Cleared for each bank, so that an address found for the previous one cannot pass for
        // this one and suppress its load.
        address = 0;
        if (status >= status_loaded) {
            set_gpr(ctx, reg::a0, bank_cache);
            set_gpr(ctx, reg::a1, 2);
            set_gpr(ctx, reg::a2, bank);
            GVDA_CALL(func_8031782C);
            address = gpr(ctx, reg::v0);
        }
        // Reached both for a bank whose status is below loaded and for one marked loaded that the
        // cache lookup did not find; either way it is loaded now.
        if (address == 0) {
            set_gpr(ctx, reg::a0, bank);
            set_gpr(ctx, reg::a1, 2);
            GVDA_CALL(func_80318B30);
            address = gpr(ctx, reg::v0);
        }
    }
    if (count != 0) {
        sb(rdram, out, bank);
    }
    set_gpr(ctx, reg::v0, address);
}
