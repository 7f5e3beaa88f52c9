// Segment table, two-ended memory pool and display-list buffer allocation.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t physical_mask = 0x1FFFFFFF;
constexpr uint32_t segment_count = 16;
constexpr uint32_t header_size = 16;

} // namespace

// Sets the base of segment a0 to the physical address of a1; v0 the stored entry.
GVDA_FUNC(func_80277EE0) {
    const uint32_t entry = gpr(ctx, reg::a1) & physical_mask;
    sw(rdram, global::segment_table + 4 * gpr(ctx, reg::a0), entry);
    set_gpr(ctx, reg::v0, entry);
}

// Appends the sixteen commands that load the segment bases into the signal processor.
GVDA_FUNC(func_80277FF0) {
    for (uint32_t n = 0; n < segment_count; ++n) {
        const uint32_t command = lw(rdram, global::display_list_head);
        sw(rdram, global::display_list_head, command + 8);
        sw(rdram, command, 0xBC000006u | ((4 * n) << 8));
        sw(rdram, command + 4, lw(rdram, global::segment_table + 4 * n));
    }
}

// Takes a0 bytes (plus a header) from the main pool, from above when a1 is non-zero; v0 the
// caller's bytes, or 0 when the pool lacks room.
GVDA_FUNC(func_80278120) {
    const uint32_t size = ((gpr(ctx, reg::a0) + 15) & ~15u) + header_size;
    const uint32_t side = gpr(ctx, reg::a1);
    const uint32_t free = lw(rdram, global::pool_free);
    if (size == 0 || size > free) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    sw(rdram, global::pool_free, free - size);
    if (side != 0) {
        const uint32_t previous = lw(rdram, global::pool_top);
        const uint32_t block = previous - size;
        sw(rdram, previous + 0x00, block);
        sw(rdram, block + 0x04, previous);
        sw(rdram, block + 0x00, 0);
        sw(rdram, global::pool_top, block);
        set_gpr(ctx, reg::v0, block + header_size);
    } else {
        const uint32_t block = lw(rdram, global::pool_bottom);
        const uint32_t next = block + size;
        sw(rdram, block + 0x04, next);
        sw(rdram, next + 0x00, block);
        sw(rdram, next + 0x04, 0);
        set_gpr(ctx, reg::v0, block + header_size);
        sw(rdram, global::pool_bottom, next);
    }
}

// Re-sizes the last block taken from below (a0) to a1 bytes in place; v0 the block, or 0.
GVDA_FUNC(func_80278358) {
    const uint32_t block = gpr(ctx, reg::a0);
    const uint32_t size = gpr(ctx, reg::a1);
    if (lw(rdram, global::pool_bottom) != lw(rdram, block - header_size + 4)) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    set_gpr(ctx, reg::a0, block);
    GVDA_CALL(func_80278238);
    set_gpr(ctx, reg::a0, size);
    set_gpr(ctx, reg::a1, 0);
    GVDA_CALL(func_80278120);
}

// Takes a0 bytes, rounded up to 8, from the top of the display-list buffer; v0 the block, or 0
// when it would reach the write pointer.
GVDA_FUNC(func_80278F2C) {
    const uint32_t size = (gpr(ctx, reg::a0) + 7) & ~7u;
    const uint32_t top = lw(rdram, global::display_list_end) - size;
    if (top < lw(rdram, global::display_list_head)) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    sw(rdram, global::display_list_end, top);
    set_gpr(ctx, reg::v0, top);
}
