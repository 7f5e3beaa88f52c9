// Menu-segment list release and append, box-overlap test and float conversion helpers.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Arguments the menu-segment routines pass to their callees.
constexpr uint32_t append_lock_arg = 0x801B5B54;   // a0 of func_8018D560
constexpr uint32_t segment_table_arg = 0x801B5318; // a0 of osVirtualToPhysical_velkor

// Menu list node.
constexpr uint32_t node_kind = 0x08;
constexpr uint32_t node_prev = 0x0C;
constexpr uint32_t node_next = 0x10;

// List owner record and its elements.
constexpr uint32_t owner_tail = 0x1C;
constexpr uint32_t owner_head = 0x20;
constexpr uint32_t owner_flags = 0x24;
constexpr uint32_t owner_count = 0x28;
constexpr uint32_t element_next = 0x00;
constexpr uint32_t element_prev = 0x04;
constexpr uint32_t item_flags = 0x0C;

// Whether (x, z) lies inside the box at b; a comparison with NaN fails.
bool inside(uint8_t* rdram, uint32_t b, float x, float z) {
    return lwc1(rdram, b + 0x00) <= x && x <= lwc1(rdram, b + 0x0C) && lwc1(rdram, b + 0x08) <= z &&
           z <= lwc1(rdram, b + 0x14);
}

} // namespace

// Unlinks a node from its list, moves the list's tail when it was last, and puts it on the free list.
GVDA_FUNC(func_80177820) {
    const uint32_t node = gpr(ctx, reg::a0);
    const uint32_t prev = lw(rdram, node + node_prev);
    const uint32_t next = lw(rdram, node + node_next);
    if (prev != 0) {
        sw(rdram, prev + node_next, next);
    }
    if (next != 0) {
        sw(rdram, next + node_prev, prev);
    }
    const uint8_t kind = lbu(rdram, node + node_kind);
    if (kind == 1 && next == 0) {
        sw(rdram, global::global, prev);
    } else if (kind == 2 && next == 0) {
        sw(rdram, global::data_801b9ca4, prev);
    }
    const uint32_t head = lw(rdram, global::spare_list);
    sw(rdram, node + node_prev, head);
    if (head != 0) {
        sw(rdram, head + node_next, node);
    }
    sw(rdram, global::spare_list, node);
    sw(rdram, node + node_next, 0);
    sw(rdram, node + 0x00, 0);
    sw(rdram, node + 0x04, 0);
}

// Appends a new element for the item (a1) to the owner's list (a0) and adds the item's flags.
GVDA_FUNC(func_8017DD00) {
    const uint32_t owner = gpr(ctx, reg::a0);
    const uint32_t item = gpr(ctx, reg::a1);
    set_gpr(ctx, reg::a0, append_lock_arg);
    GVDA_CALL(func_8018D560);
    const uint32_t tail = lw(rdram, owner + owner_tail);
    set_gpr(ctx, reg::a0, 0);
    set_gpr(ctx, reg::a1, item);
    GVDA_CALL(func_8017C940);
    const uint32_t element = gpr(ctx, reg::v0);
    if (tail != 0) {
        sw(rdram, tail + element_next, element);
        sw(rdram, element + element_prev, tail);
        sw(rdram, owner + owner_tail, element);
    } else {
        sw(rdram, owner + owner_tail, element);
        sw(rdram, owner + owner_head, element);
    }
    sw(rdram, owner + owner_flags, lw(rdram, owner + owner_flags) | lw(rdram, item + item_flags));
    sw(rdram, owner + owner_count, static_cast<uint32_t>(static_cast<int32_t>(lw(rdram, owner + owner_count)) + 1));
    GVDA_CALL(func_8018D5F0);
}

// v0 = 1 when a corner of box A (a0) lies inside box B (a1), else 0.
GVDA_FUNC(func_8017EF9C) {
    const uint32_t a = gpr(ctx, reg::a0);
    const uint32_t b = gpr(ctx, reg::a1);
    const float lowx = lwc1(rdram, a + 0x00);
    const float lowz = lwc1(rdram, a + 0x08);
    const float highx = lwc1(rdram, a + 0x0C);
    const float highz = lwc1(rdram, a + 0x14);
    const bool hit = inside(rdram, b, lowx, lowz) || inside(rdram, b, highx, lowz) || inside(rdram, b, highx, highz) ||
                     inside(rdram, b, lowx, highz);
    set_gpr(ctx, reg::v0, hit ? 1u : 0u);
}

// Single-precision wrapper of func_8019B49C: f0 = (float)func_8019B49C((double)f12).
GVDA_FUNC(func_80193C70) {
    set_f64(ctx, 12, static_cast<double>(get_f32(ctx, 12)));
    GVDA_CALL(func_8019B49C);
    set_f32(ctx, 0, static_cast<float>(get_f64(ctx, 0)));
}

// Writes two display-list commands: a segment-table load of 0x801B5318 and an end of list.
GVDA_FUNC(func_8019D42C) {
    StackFrame frame(ctx, 32);
    GVDA_CALL(func_8019B158);
    sw(rdram, frame.slot(0x1C), gpr(ctx, reg::v0));
    sw(rdram, lw(rdram, frame.slot(0x1C)) + 0, 0x06000000u);
    set_gpr(ctx, reg::a0, segment_table_arg);
    GVDA_CALL(osVirtualToPhysical_velkor);
    sw(rdram, lw(rdram, frame.slot(0x1C)) + 4, gpr(ctx, reg::v0));
    GVDA_CALL(func_8019B158);
    sw(rdram, frame.slot(0x18), gpr(ctx, reg::v0));
    sw(rdram, lw(rdram, frame.slot(0x18)) + 0, 0xE7000000u);
    sw(rdram, lw(rdram, frame.slot(0x18)) + 4, 0);
}

// Stores the low bytes of three singles (a0) times 127, truncated, at 0x801BB310.
GVDA_FUNC(func_801A1804) {
    const uint32_t src = gpr(ctx, reg::a0);
    for (uint32_t i = 0; i < 3; ++i) {
        const int32_t value = trunc_w(lwc1(rdram, src + 4 * i) * 127.0f);
        sb(rdram, global::data_801bb310 + i, static_cast<uint8_t>(value));
    }
}
