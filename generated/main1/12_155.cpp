// Sound driver initialisation.
#include "gvda/game.h"
#include "gvda/records.h"
#include "12_154.h"

using namespace gvda;
using namespace gvda::sound;

namespace {

// Brings the driver from unknown memory to a state in which loading is allowed. It clears the heap
// and the driver's globals, creates the queues, takes sample buffers from the main pool, then
// reads each ROM table in two passes: a 16-byte head for the entry count, and the whole table once
// its size is known. The order matters, because the clear covers the globals that later steps fill
// and the allocations need the pool set up first. The load lock is zeroed at the start and opened
// as the last step.
constexpr uint32_t small_array_count = 0x80334FF8; // s8
constexpr uint32_t small_words = 0x80226C58;
constexpr uint32_t small_halves = 0x80226C98;
constexpr uint32_t heap = g::audio_heap;
constexpr uint32_t heap_size = g::total_size_engine_s;
constexpr uint32_t first_pool_size = g::data_80335000;
constexpr uint32_t driver_memory = 0x80220DA0;
// 3045 doublewords are 24360 bytes, so the clear runs from 0x80220DA0 up to 0x80226CC8. The queue
// buffers, the sequence count and the two small arrays all lie in that range.
constexpr uint32_t driver_doublewords = 3045;
constexpr uint32_t sample_counts = g::sample_counts_three_buffers; // three s16
constexpr uint32_t sample_buffers = g::sample_buffers;             // three words
// Room for 1280 16-bit samples in each buffer.
constexpr uint32_t sample_buffer_bytes = 2560;
constexpr uint32_t dma_queue = g::data_80226300, dma_queue_buffer = 0x80226318;
constexpr uint32_t task_queue = g::data_80225ce8, task_queue_buffer = 0x80225D00;
constexpr uint32_t sequence_table = g::address_sequence_table_memory;
constexpr uint32_t sequence_count = 0x80226B5C; // u16
constexpr uint32_t bank_table = g::bank_table;
constexpr uint32_t bank_records = g::bank_records;
constexpr uint32_t sample_table = g::address_sample_table;
constexpr uint32_t sequence_bank_map = g::address_256_byte_sequence;
constexpr uint32_t rom_sequences = 0x7B0860, rom_banks = 0x57B720, rom_samples = 0x593560, rom_map = 0x7CC620;

constexpr uint32_t cleared_words[] = {g::audio_frame_counter, g::index_0_1_task, g::index_0_2_sample,
                                      g::address_task_record_use, 0x80226BD4, 0x80226C24};

uint32_t allocate(uint8_t* rdram, velkor_context* ctx, uint32_t size) {
    return call_fn(rdram, ctx, fn::func_80317040, main_pool, size);
}

void rom_copy(uint8_t* rdram, velkor_context* ctx, uint32_t rom, uint32_t to, uint32_t size) {
    call_fn(rdram, ctx, fn::func_80318040, rom, to, size);
}

// Reads a table head into `buffer` (its address kept in `pointer` meanwhile); returns its entry count.
uint32_t read_head(uint8_t* rdram, velkor_context* ctx, uint32_t pointer, uint32_t buffer, uint32_t rom) {
    // For the moment the global points at the caller's stack buffer; load_table replaces it with
    // the allocated address.
    sw(rdram, pointer, buffer);
    // Sixteen bytes are enough, since the entry count is the halfword at offset 2.
    rom_copy(rdram, ctx, rom, buffer, 16);
    return lhu(rdram, buffer + 2);
}

// Allocates `size` bytes for `pointer`, copies the table from `rom` and relocates its entries.
bool load_table(uint8_t* rdram, velkor_context* ctx, uint32_t pointer, uint32_t rom, uint32_t size) {
    const uint32_t table = allocate(rdram, ctx, size);
    // Stored before the test, so after a failed allocation the global holds zero and not the stack
    // address of the head.
    sw(rdram, pointer, table);
    if (table == 0) {
        return false;
    }
    rom_copy(rdram, ctx, rom, table, size);
    // Must follow the copy, since it works on the entries in memory. The bank loader later uses an
    // entry's first word directly as a ROM address.
    call_fn(rdram, ctx, fn::func_80325CD8, table, rom);
    return true;
}

} // namespace

// Sets the sound driver up: memory, queues, pools, sample buffers and the four ROM tables.
// An allocation the main pool cannot serve ends the set-up with the load lock left closed.
GVDA_FUNC(func_8031950C) {
    StackFrame frame(ctx, 0x30);
    const uint32_t head = frame.slot(0x20);
    sw(rdram, load_lock, 0);
    // The count is a signed byte, so zero or a negative value clears nothing.
    const int8_t n = lb(rdram, small_array_count);
    for (int32_t i = 0; i < n; ++i) {
        sw(rdram, small_words + 4 * static_cast<uint32_t>(i), 0);
        sh(rdram, small_halves + 2 * static_cast<uint32_t>(i), 0);
    }
    const int32_t h = lw_s(rdram, heap_size);
    if (h >= 8) {
        // Only whole doublewords are cleared: a heap size of 100 clears 96 bytes, and sizes below
        // 8 skip the loop.
        const uint32_t bytes = static_cast<uint32_t>(h) & 0x7FFFFFF8;
        for (uint32_t k = 0; k < bytes; k += 8) {
            sd(rdram, heap + k, 0);
        }
    }
    // Has to come before the queues, counts and tables are written, because it would wipe them.
    for (uint32_t k = 0; k < driver_doublewords; ++k) {
        sd(rdram, driver_memory + 8 * k, 0);
    }
    for (uint32_t k = 0; k < 3; ++k) {
        sh(rdram, sample_counts + 2 * k, 160);
    }
    for (uint32_t word : cleared_words) {
        sw(rdram, word, 0);
    }
    sb(rdram, g::data_80226b7f, 0);
    call_fn(rdram, ctx, fn::osCreateMesgQueue_velkor, dma_queue, dma_queue_buffer, 1);
    call_fn(rdram, ctx, fn::osCreateMesgQueue_velkor, task_queue, task_queue_buffer, 64);
    sw(rdram, g::cache_transfers, 0);
    sw(rdram, g::sample_buffer_entries, 0);
    call_fn(rdram, ctx, fn::func_80317128, lw(rdram, first_pool_size));
    for (uint32_t k = 0; k < 3; ++k) {
        const uint32_t buffer = allocate(rdram, ctx, sample_buffer_bytes);
        sw(rdram, sample_buffers + 4 * k, buffer);
        if (buffer == 0) {
            return;
        }
        // Zeroes the buffer as 1280 halfwords, so it holds silence before any sound is written to
        // it.
        for (uint32_t j = 0; j < sample_buffer_bytes / 2; ++j) {
            sh(rdram, buffer + 2 * j, 0);
        }
    }
    call_fn(rdram, ctx, fn::func_80317948, g::configuration_record);

    const uint32_t sequences = read_head(rdram, ctx, sequence_table, head, rom_sequences);
    // The sequence count is kept in memory because loaders and the script interpreter check
    // numbers against it; the bank and sample counts serve here for sizing.
    sh(rdram, sequence_count, static_cast<uint16_t>(sequences));
    // A 4-byte head and 8 bytes per sequence, rounded up to 16. Five sequences need 44 bytes and
    // get 2 * 16 + 16 = 48.
    if (!load_table(rdram, ctx, sequence_table, rom_sequences, (sequences / 2) * 16 + 16)) {
        return;
    }
    const uint32_t banks = read_head(rdram, ctx, bank_table, head, rom_banks);
    // One 12-byte record per bank; the bank loader fills it when the bank comes in.
    const uint32_t records = allocate(rdram, ctx, banks * 12);
    sw(rdram, bank_records, records);
    // The same rounding in another form: three banks need 28 bytes, and (24 + 19) & ~15 gives 32.
    if (records == 0 || !load_table(rdram, ctx, bank_table, rom_banks, (8 * banks + 19) & ~15u)) {
        return;
    }
    const uint32_t samples = read_head(rdram, ctx, sample_table, head, rom_samples);
    if (!load_table(rdram, ctx, sample_table, rom_samples, (8 * samples + 19) & ~15u)) {
        return;
    }
    const uint32_t map = allocate(rdram, ctx, 256);
    sw(rdram, sequence_bank_map, map);
    if (map == 0) {
        return;
    }
    rom_copy(rdram, ctx, rom_map, map, 256);
    GVDA_CALL(func_8031E374);
    // Reached only when each allocation above succeeded, so an open lock tells that all four
    // tables are in place.
    sw(rdram, load_lock, lock_open);
}
