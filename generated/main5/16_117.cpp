// Segmented addresses, main pool loads and free-list release.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t pool_low_end = 0;
constexpr uint32_t pool_high_end = 1;

// A free block of a free-list pool: next free block, size with its 8-byte header.
using free_next = Field<uint32_t, 0x00>;
using free_size = Field<uint32_t, 0x04>;
using first_free = block_pool::field_08;
constexpr uint32_t free_header = 8;

// Counted ROM table: entry count, then the ROM address it was loaded from, then entries.
using table_count = Field<uint32_t, 0x00>;
using table_rom_address = Field<uint32_t, 0x04>;

uint32_t round_up_16(uint32_t n) { return (n + 15) & ~15u; }

uint32_t pool_alloc(uint8_t* rdram, velkor_context* ctx, uint32_t size, uint32_t end) {
    set_gpr(ctx, reg::a0, size);
    set_gpr(ctx, reg::a1, end);
    GVDA_CALL(func_80278120);
    return gpr(ctx, reg::v0);
}

void copy_rom(uint8_t* rdram, velkor_context* ctx, uint32_t dest, uint32_t start, uint32_t end) {
    set_gpr(ctx, reg::a0, dest);
    set_gpr(ctx, reg::a1, start);
    set_gpr(ctx, reg::a2, end);
    GVDA_CALL(func_80278504);
}

uint32_t load_rom(uint8_t* rdram, velkor_context* ctx, uint32_t start, uint32_t end, uint32_t pool_end) {
    set_gpr(ctx, reg::a0, start);
    set_gpr(ctx, reg::a1, end);
    set_gpr(ctx, reg::a2, pool_end);
    GVDA_CALL(func_80278610);
    return gpr(ctx, reg::v0);
}

void block_call(uint8_t* rdram, velkor_context* ctx, uint32_t block, uint32_t size, velkor_func_t* routine) {
    set_gpr(ctx, reg::a0, block);
    set_gpr(ctx, reg::a1, size);
    routine(rdram, ctx);
}

} // namespace

// Segmented address to KSEG0 address through the segment table.
GVDA_FUNC(func_80277F50) {
    const uint32_t address = gpr(ctx, reg::a0);
    const uint32_t base = lw(rdram, global::segment_table + 4 * (address >> 24));
    set_gpr(ctx, reg::v0, (base + (address & 0xFFFFFF)) | 0x80000000u);
}

// Copies a ROM range into a new block at one end of the main pool; 0 when it is full.
GVDA_FUNC(func_80278610) {
    const uint32_t start = gpr(ctx, reg::a0);
    const uint32_t end = gpr(ctx, reg::a1);
    const uint32_t size = round_up_16(end - start);
    const uint32_t block = pool_alloc(rdram, ctx, size, gpr(ctx, reg::a2));
    if (block != 0) {
        copy_rom(rdram, ctx, block, start, end);
    }
    set_gpr(ctx, reg::v0, block);
}

// Loads a ROM range at a fixed destination by taking the top of the main pool down to it.
GVDA_FUNC(func_802786F0) {
    const uint32_t dest = gpr(ctx, reg::a0);
    const uint32_t start = gpr(ctx, reg::a1);
    const uint32_t end = gpr(ctx, reg::a2);
    const uint32_t size = round_up_16(end - start);
    const uint32_t room = round_up_16(lw(rdram, global::pool_top) - dest);
    if (room < size) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const uint32_t block = pool_alloc(rdram, ctx, room, pool_high_end);
    if (block != 0) {
        block_call(rdram, ctx, block, room, callee_slots[fn::func_80324570]);
        GVDA_CALL(func_80322F40_velkor);
        copy_rom(rdram, ctx, block, start, end);
        block_call(rdram, ctx, block, room, callee_slots[fn::func_80324610_velkor]);
        block_call(rdram, ctx, block, room, callee_slots[fn::osInvalDCache_velkor]);
    }
    set_gpr(ctx, reg::v0, block);
}

// Gives a block back to a free-list pool, kept in address order, merging the neighbours
// it touches.
GVDA_FUNC(func_80278D74) {
    const uint32_t pool = gpr(ctx, reg::a0);
    uint32_t block = gpr(ctx, reg::a1) - free_header;
    const uint32_t head = first_free::load(rdram, pool);
    if (head == 0) {
        first_free::store(rdram, pool, block);
        free_next::store(rdram, block, 0);
        return;
    }
    if (block < head) {
        first_free::store(rdram, pool, block);
        if (block + free_size::load(rdram, block) == head) {
            free_size::store(rdram, block, free_size::load(rdram, block) + free_size::load(rdram, head));
            free_next::store(rdram, block, free_next::load(rdram, head));
        } else {
            free_next::store(rdram, block, head);
        }
        return;
    }
    uint32_t k = head;
    BoundedWalk walk(block_pool::capacity::load(rdram, pool) / free_header, "free list of a block pool");
    while (walk.next()) {
        const uint32_t next = free_next::load(rdram, k);
        if (next == 0 || (k < block && block < next)) {
            break;
        }
        k = next;
    }
    if (k + free_size::load(rdram, k) == block) {
        free_size::store(rdram, k, free_size::load(rdram, k) + free_size::load(rdram, block));
        block = k;
    } else {
        free_next::store(rdram, block, free_next::load(rdram, k));
        free_next::store(rdram, k, block);
    }
    const uint32_t next = free_next::load(rdram, block);
    if (next != 0 && block + free_size::load(rdram, block) == next) {
        free_size::store(rdram, block, free_size::load(rdram, block) + free_size::load(rdram, next));
        free_next::store(rdram, block, free_next::load(rdram, next));
    }
}

// Loads a counted ROM table (count word, then 8-byte entries) into the low end of the
// main pool and notes its ROM address in it; 0 when the pool has no room.
GVDA_FUNC(func_80278FA0) {
    const uint32_t rom = gpr(ctx, reg::a0);
    const uint32_t head = load_rom(rdram, ctx, rom, rom + 4, pool_low_end);
    if (head == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const uint32_t size = table_count::load(rdram, head) * 8 + 8;
    set_gpr(ctx, reg::a0, head);
    GVDA_CALL(func_80278238);
    const uint32_t table = load_rom(rdram, ctx, rom, rom + size, pool_low_end);
    if (table != 0) {
        table_rom_address::store(rdram, table, rom);
    }
    set_gpr(ctx, reg::v0, table);
}
