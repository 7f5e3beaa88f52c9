// Segment addresses, the main memory pool and ROM loading.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t pool_bottom_end = 0;
constexpr uint32_t pool_top_end = 1;
constexpr uint32_t physical_mask = 0x1FFFFFFF;
constexpr uint32_t pool_state_size = 16;

// Saved main-pool state.
using saved_free = Field<uint32_t, 0x00>;
using saved_bottom = Field<uint32_t, 0x04>;
using saved_top = Field<uint32_t, 0x08>;
using saved_previous = Field<uint32_t, 0x0C>;

// A free block of a first-fit pool: next free block, size with its 8-byte header.
using free_next = Field<uint32_t, 0x00>;
using free_size = Field<uint32_t, 0x04>;
using first_free = block_pool::field_08;
constexpr uint32_t free_header = 8;

// Loaded-table record.
using loaded_table = Field<uint32_t, 0x00>;
using loaded_word = Field<uint32_t, 0x04>;
using loaded_value = Field<uint32_t, 0x08>;

uint32_t rom_size(uint32_t start, uint32_t end) { return (end - start + 15) & ~15u; }

uint32_t pool_alloc(uint8_t* rdram, velkor_context* ctx, uint32_t size, uint32_t end) {
    set_gpr(ctx, reg::a0, size);
    set_gpr(ctx, reg::a1, end);
    GVDA_CALL(func_80278120);
    return gpr(ctx, reg::v0);
}

void bind_segment(uint8_t* rdram, velkor_context* ctx, uint32_t segment, uint32_t address) {
    set_gpr(ctx, reg::a0, segment);
    set_gpr(ctx, reg::a1, address);
    GVDA_CALL(func_80277EE0);
}

// Copies the ROM range into `buffer` and unpacks it to `unpacked`, bound to `segment`;
// then releases the buffer.
void unpack_and_bind(uint8_t* rdram, velkor_context* ctx, uint32_t segment, uint32_t buffer, uint32_t unpacked) {
    set_gpr(ctx, reg::a0, buffer);
    set_gpr(ctx, reg::a1, unpacked);
    GVDA_CALL(func_8027F4E0);
    bind_segment(rdram, ctx, segment, unpacked);
    set_gpr(ctx, reg::a0, buffer);
    GVDA_CALL(func_80278238);
}

void copy_rom(uint8_t* rdram, velkor_context* ctx, uint32_t buffer, uint32_t start, uint32_t end) {
    set_gpr(ctx, reg::a0, buffer);
    set_gpr(ctx, reg::a1, start);
    set_gpr(ctx, reg::a2, end);
    GVDA_CALL(func_80278504);
}

} // namespace

// The segmented form of an address in a segment.
GVDA_FUNC(func_80277FA8) {
    const uint32_t segment = gpr(ctx, reg::a0);
    const uint32_t address = gpr(ctx, reg::a1);
    set_gpr(ctx, reg::v0, ((address & physical_mask) - lw(rdram, global::segment_table + 4 * segment)) + (segment << 24));
}

// The largest main-pool request that can still succeed.
GVDA_FUNC(func_802783C8) {
    set_gpr(ctx, reg::v0, lw(rdram, global::pool_free) - 16);
}

// Saves the main pool's state in a record taken from its bottom end.
GVDA_FUNC(func_802783E8) {
    const uint32_t free = lw(rdram, global::pool_free);
    const uint32_t bottom = lw(rdram, global::pool_bottom);
    const uint32_t top = lw(rdram, global::pool_top);
    const uint32_t previous = lw(rdram, global::pool_state_stack);
    const uint32_t record = pool_alloc(rdram, ctx, pool_state_size, pool_bottom_end);
    if (record != 0) { // without room nothing is saved
        saved_free::store(rdram, record, free);
        saved_bottom::store(rdram, record, bottom);
        saved_top::store(rdram, record, top);
        saved_previous::store(rdram, record, previous);
        sw(rdram, global::pool_state_stack, record);
    }
    set_gpr(ctx, reg::v0, lw(rdram, global::pool_free));
}

// Restores the newest saved state of the main pool and drops it.
GVDA_FUNC(func_80278498) {
    const uint32_t record = lw(rdram, global::pool_state_stack);
    sw(rdram, global::pool_free, saved_free::load(rdram, record));
    sw(rdram, global::pool_bottom, saved_bottom::load(rdram, record));
    sw(rdram, global::pool_top, saved_top::load(rdram, record));
    sw(rdram, global::pool_state_stack, saved_previous::load(rdram, record));
    set_gpr(ctx, reg::v0, lw(rdram, global::pool_free));
}

// First-fit allocation from a block pool.
GVDA_FUNC(func_80278C58) {
    const uint32_t pool = gpr(ctx, reg::a0);
    const uint32_t need = ((gpr(ctx, reg::a1) + 3) & ~3u) + free_header;
    uint32_t link = first_free::at(pool);
    uint32_t block = lw(rdram, link);
    BoundedWalk walk(block_pool::capacity::load(rdram, pool) / free_header, "free list of a block pool");
    while (block != 0 && walk.next()) {
        const uint32_t size = free_size::load(rdram, block);
        if (size >= need) {
            if (size - need > free_header) {
                const uint32_t rest = block + need;
                free_next::store(rdram, rest, free_next::load(rdram, block));
                free_size::store(rdram, rest, size - need);
                free_size::store(rdram, block, need);
                sw(rdram, link, rest);
            } else {
                sw(rdram, link, free_next::load(rdram, block));
            }
            set_gpr(ctx, reg::v0, block + free_header);
            return;
        }
        link = free_next::at(block);
        block = lw(rdram, link);
    }
    set_gpr(ctx, reg::v0, 0);
}

// Loads a ROM range into the main pool and binds the segment to it.
GVDA_FUNC(func_8027868C) {
    const uint32_t segment = gpr(ctx, reg::a0);
    set_gpr(ctx, reg::a0, gpr(ctx, reg::a1));
    set_gpr(ctx, reg::a1, gpr(ctx, reg::a2));
    set_gpr(ctx, reg::a2, gpr(ctx, reg::a3));
    GVDA_CALL(func_80278610);
    const uint32_t address = gpr(ctx, reg::v0);
    if (address != 0) {
        bind_segment(rdram, ctx, segment, address);
    }
    set_gpr(ctx, reg::v0, address);
}

// Loads compressed data, unpacks it into the pool's bottom end and binds the segment.
GVDA_FUNC(func_802787D8) {
    const uint32_t segment = gpr(ctx, reg::a0);
    const uint32_t start = gpr(ctx, reg::a1);
    const uint32_t end = gpr(ctx, reg::a2);
    uint32_t unpacked = 0;
    const uint32_t buffer = pool_alloc(rdram, ctx, rom_size(start, end), pool_top_end);
    if (buffer != 0) {
        copy_rom(rdram, ctx, buffer, start, end);
        unpacked = pool_alloc(rdram, ctx, lw(rdram, buffer + 4), pool_bottom_end);
        if (unpacked != 0) {
            unpack_and_bind(rdram, ctx, segment, buffer, unpacked);
        }
    }
    set_gpr(ctx, reg::v0, unpacked);
}

// Loads compressed data and unpacks it to the fixed buffer, bound to the segment.
GVDA_FUNC(func_802788B4) {
    const uint32_t segment = gpr(ctx, reg::a0);
    const uint32_t start = gpr(ctx, reg::a1);
    const uint32_t end = gpr(ctx, reg::a2);
    const uint32_t buffer = pool_alloc(rdram, ctx, rom_size(start, end), pool_top_end);
    if (buffer != 0) {
        copy_rom(rdram, ctx, buffer, start, end);
        unpack_and_bind(rdram, ctx, segment, buffer, global::unpack_area);
    }
    set_gpr(ctx, reg::v0, global::unpack_area);
}

// Fills a loaded-table record, loading the table when a ROM address is given.
GVDA_FUNC(func_80279028) {
    const uint32_t record = gpr(ctx, reg::a0);
    const uint32_t rom = gpr(ctx, reg::a1);
    const uint32_t value = gpr(ctx, reg::a2);
    if (rom != 0) {
        set_gpr(ctx, reg::a0, rom);
        GVDA_CALL(func_80278FA0);
        loaded_table::store(rdram, record, gpr(ctx, reg::v0));
    }
    loaded_word::store(rdram, record, 0);
    loaded_value::store(rdram, record, value);
}
