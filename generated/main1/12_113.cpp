// Main memory pool and its sub-pools: set-up, freeing, bump pools and block pools.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Walk bound: one step per 16-byte header the pool can hold, plus its two end headers.
uint32_t pool_header_bound(uint8_t* rdram) {
    return (lw(rdram, global::pool_inner_end) - lw(rdram, global::pool_inner_start)) / 16 + 2;
}

// Takes capacity rounded up to a multiple of 4, plus 16 header bytes, from the main pool
// (a0 capacity, a1 side); returns the sub-pool header or 0 and the rounded capacity.
uint32_t take_sub_pool(uint8_t* rdram, velkor_context* ctx, uint32_t& capacity) {
    capacity = (gpr(ctx, reg::a0) + 3) & ~3u;
    set_gpr(ctx, reg::a0, capacity + 16);
    GVDA_CALL(func_80278120);
    return gpr(ctx, reg::v0);
}

} // namespace

// Turns base-address table entry a0 into a cached game address.
GVDA_FUNC(func_80277F20) {
    const uint32_t entry = lw(rdram, global::segment_table + 4 * gpr(ctx, reg::a0));
    set_gpr(ctx, reg::v0, entry | 0x80000000);
}

// Sets up the main pool over [a0, a1).
GVDA_FUNC(func_80278074) {
    const uint32_t inner_start = ((gpr(ctx, reg::a0) + 15) & ~15u) + 16;
    const uint32_t inner_end = (gpr(ctx, reg::a1) & ~15u) - 16;
    sw(rdram, global::pool_inner_start, inner_start);
    sw(rdram, global::pool_inner_end, inner_end);
    sw(rdram, global::pool_free, inner_end - inner_start);
    const uint32_t left = inner_start - 16;
    sw(rdram, global::pool_bottom, left);
    sw(rdram, global::pool_top, inner_end);
    pool_block::lower::store(rdram, left, 0);
    pool_block::upper::store(rdram, left, 0);
    pool_block::lower::store(rdram, inner_end, 0);
    pool_block::upper::store(rdram, inner_end, 0);
}

// Frees the main-pool block at a0 and every block taken after it on its side; v0 = the
// free byte count.
GVDA_FUNC(func_80278238) {
    const uint32_t header = gpr(ctx, reg::a0) - 16;
    BoundedWalk walk(pool_header_bound(rdram), "main pool headers");
    uint32_t free_bytes = lw(rdram, global::pool_free);
    if (header < lw(rdram, global::pool_bottom)) {
        uint32_t head = header;
        while (pool_block::upper::load(rdram, head) != 0 && walk.next()) {
            head = pool_block::upper::load(rdram, head);
        }
        sw(rdram, global::pool_bottom, header);
        pool_block::upper::store(rdram, header, 0);
        free_bytes += head - header;
    } else {
        uint32_t head = header;
        while (pool_block::lower::load(rdram, head) != 0 && walk.next()) {
            head = pool_block::lower::load(rdram, head);
        }
        const uint32_t new_head = pool_block::upper::load(rdram, header);
        sw(rdram, global::pool_top, new_head);
        pool_block::lower::store(rdram, new_head, 0);
        free_bytes += new_head - head;
    }
    sw(rdram, global::pool_free, free_bytes);
    set_gpr(ctx, reg::v0, free_bytes);
}

// Creates a bump pool of a0 bytes on side a1; v0 = its header or 0.
GVDA_FUNC(func_80278A14) {
    uint32_t capacity;
    const uint32_t header = take_sub_pool(rdram, ctx, capacity);
    if (header != 0) {
        bump_pool::capacity::store(rdram, header, capacity);
        bump_pool::used::store(rdram, header, 0);
        bump_pool::memory_start::store(rdram, header, header + 16);
        bump_pool::next_free::store(rdram, header, header + 16);
    }
    set_gpr(ctx, reg::v0, header);
}

// Re-sizes bump pool a0 to a1 bytes in place; v0 = the header, or 0 when it is not the
// newest left block.
GVDA_FUNC(func_80278B28) {
    const uint32_t header = gpr(ctx, reg::a0);
    const uint32_t capacity = (gpr(ctx, reg::a1) + 3) & ~3u;
    set_gpr(ctx, reg::a1, capacity + 16);
    GVDA_CALL(func_80278358);
    if (gpr(ctx, reg::v0) != 0) {
        bump_pool::capacity::store(rdram, header, capacity);
    }
}

// Creates a block pool of a0 bytes on side a1, all of it one free block; v0 = its
// header or 0.
GVDA_FUNC(func_80278B98) {
    uint32_t capacity;
    const uint32_t header = take_sub_pool(rdram, ctx, capacity);
    if (header != 0) {
        const uint32_t memory = header + 16;
        block_pool::capacity::store(rdram, header, capacity);
        block_pool::free_list::store(rdram, header, memory);
        block_pool::field_08::store(rdram, header, memory);
        sw(rdram, memory + 0, 0);
        sw(rdram, memory + 4, capacity);
    }
    set_gpr(ctx, reg::v0, header);
}
