// Object-list update pass and frame time stamps.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t list_head_size = 0x68;
constexpr uint32_t restricted_walk_now = 0x40;
constexpr uint32_t restricted_walk_next = 0x02;

// Counts the elements of the list whose head is at base + 104 * n, through the list routine.
uint32_t walk_list(uint8_t* rdram, velkor_context* ctx, int32_t n) {
    const uint32_t base = lw(rdram, global::object_list_heads);
    set_gpr(ctx, reg::a0, base + list_head_size * static_cast<uint32_t>(n));
    GVDA_CALL(func_8029CD28);
    return gpr(ctx, reg::v0);
}

// One frame stamp: the difference routine applied to stamp 0 (a0 high, a1 low).
void stamp(velkor_context* ctx, uint8_t* rdram, uint32_t high, uint32_t low) {
    set_gpr(ctx, reg::a0, high);
    set_gpr(ctx, reg::a1, low);
    GVDA_CALL(func_802CA3E0);
}

} // namespace

// One list: the restricted walk when the pass flags select it, else the normal walk. a0 = head.
GVDA_FUNC(func_8029CD28) {
    const uint32_t head = gpr(ctx, reg::a0);
    set_gpr(ctx, reg::a1, lw(rdram, head + 0x60));
    if ((lw(rdram, global::object_update_flags) & restricted_walk_now) != 0) {
        GVDA_CALL(func_8029CBC8);
    } else {
        GVDA_CALL(func_8029CB34);
    }
}

// Visited count = count of list 11, then replaced by the count of list 9.
GVDA_FUNC(func_8029D324) {
    sw(rdram, global::step_2, walk_list(rdram, ctx, 11));
    sw(rdram, global::step_2, walk_list(rdram, ctx, 9));
}

// Walks the lists of the order table from index 2 up to the -1 byte, adding each count.
GVDA_FUNC(func_8029D374) {
    for (uint32_t i = 2;; ++i) {
        const int8_t n = static_cast<int8_t>(lb(rdram, global::byte_b + i));
        if (n == -1) {
            break;
        }
        const uint32_t count = walk_list(rdram, ctx, n);
        sw(rdram, global::step_2, lw(rdram, global::step_2) + count);
    }
}

// The object pass of one frame, with its eight time stamps.
GVDA_FUNC(func_8029D690) {
    GVDA_CALL(func_802CA3B0);
    const uint32_t stamp0_high = gpr(ctx, reg::v0);
    const uint32_t stamp0_low = gpr(ctx, reg::v1);

    sw(rdram, global::object_update_flags, lw(rdram, global::object_update_flags) & ~0x20u);
    sh(rdram, global::halfwords, 0);
    sh(rdram, global::data_80361260, 0);
    sh(rdram, global::camera_updating, 0);

    GVDA_CALL(func_802CAC20);
    GVDA_CALL(func_802CB0B0);

    sw(rdram, global::object_list_heads, global::list_heads);

    stamp(ctx, rdram, stamp0_high, stamp0_low);
    GVDA_CALL(func_803835A4);
    stamp(ctx, rdram, stamp0_high, stamp0_low);
    GVDA_CALL(func_8029D324);
    GVDA_CALL(func_802C8EC0);
    stamp(ctx, rdram, stamp0_high, stamp0_low);
    GVDA_CALL(func_802C9724);
    stamp(ctx, rdram, stamp0_high, stamp0_low);
    GVDA_CALL(func_8029D374);
    stamp(ctx, rdram, stamp0_high, stamp0_low);
    GVDA_CALL(func_8029D428);
    stamp(ctx, rdram, stamp0_high, stamp0_low);
    GVDA_CALL(func_802C89F0);
    stamp(ctx, rdram, stamp0_high, stamp0_low);

    GVDA_CALL(func_802CB0C0);

    const uint32_t flags = lw(rdram, global::object_update_flags);
    if ((flags & restricted_walk_next) != 0) {
        sw(rdram, global::object_update_flags, flags | restricted_walk_now);
    } else {
        sw(rdram, global::object_update_flags, flags & ~restricted_walk_now);
    }
    sh(rdram, global::s16_compared_212, static_cast<uint16_t>(lw(rdram, global::step_2)));
}
