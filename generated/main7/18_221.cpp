// Command script: memory, loading, display and scene commands.
#include "18_220.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main7::script;

namespace {

constexpr uint32_t menu_block_size = 921600;
constexpr uint32_t menu_region_1 = 0x80000400;
constexpr uint32_t menu_region_1_size = 153600;
constexpr uint32_t menu_region_2 = 0x8038F800;
constexpr uint32_t menu_region_2_size = 460800;
constexpr uint32_t scene_slot_words_08 = 0x8033B8D8; // +0x08 of the first of eight 60-byte slot records
constexpr uint32_t scene_slot_size = 60;

uint32_t s16_word(uint8_t* rdram, uint32_t offset) {
    return static_cast<uint32_t>(static_cast<int32_t>(s16_at(rdram, offset)));
}

// a0 = s16 +2, a1 = word +4, a2 = word +8: a segment and its ROM range.
void segment_range(uint8_t* rdram, velkor_context* ctx) {
    set_gpr(ctx, reg::a0, s16_word(rdram, 2));
    set_gpr(ctx, reg::a1, word_at(rdram, 4));
    set_gpr(ctx, reg::a2, word_at(rdram, 8));
}

void call2(uint8_t* rdram, velkor_context* ctx, fn::Id id, uint32_t a0, uint32_t a1) {
    set_gpr(ctx, reg::a0, a0);
    set_gpr(ctx, reg::a1, a1);
    ::gvda::callee_slots[id](rdram, ctx);
}

} // namespace

// Mark pool: pushes the main pool state.
GVDA_FUNC(func_8037EBD4) {
    GVDA_CALL(func_802783E8);
    advance(rdram);
}

// Release pool: pops the main pool state.
GVDA_FUNC(func_8037EC14) {
    GVDA_CALL(func_80278498);
    advance(rdram);
}

// Load the ROM range (words +8, +12) to the game address at word +4.
GVDA_FUNC(func_8037EC54) {
    set_gpr(ctx, reg::a0, word_at(rdram, 4));
    set_gpr(ctx, reg::a1, word_at(rdram, 8));
    set_gpr(ctx, reg::a2, word_at(rdram, 12));
    GVDA_CALL(func_802786F0);
    advance(rdram);
}

// Load the ROM range into low pool memory as segment s16 +2.
GVDA_FUNC(func_8037ECA4) {
    segment_range(rdram, ctx);
    set_gpr(ctx, reg::a3, 0);
    GVDA_CALL(func_8027868C);
    advance(rdram);
}

// Load and unpack the ROM range as segment s16 +2.
GVDA_FUNC(func_8037ECF8) {
    segment_range(rdram, ctx);
    GVDA_CALL(func_802787D8);
    advance(rdram);
}

// Menu memory set-up: the menu heap and two regions from a pool block, then mode s16 +2.
GVDA_FUNC(func_8037ED48) {
    call2(rdram, ctx, fn::func_80278120, menu_block_size, 0);
    const uint32_t block = gpr(ctx, reg::v0);
    if (block != 0) {
        call2(rdram, ctx, fn::func_8019C450, block, menu_block_size);
        call2(rdram, ctx, fn::func_8019C418, menu_region_1, menu_region_1_size);
        call2(rdram, ctx, fn::func_8019C418, menu_region_2, menu_region_2_size);
        GVDA_CALL(func_8019C4EC);
        set_gpr(ctx, reg::a0, s16_word(rdram, 2));
        GVDA_CALL(func_8019C684);
    }
    advance(rdram);
}

// Load and unpack the ROM range into the fixed area as segment s16 +2.
GVDA_FUNC(func_8037EDF8) {
    segment_range(rdram, ctx);
    GVDA_CALL(func_802788B4);
    advance(rdram);
}

// Scene set-up: the static node, object storage, empty scene slots, a pool mark.
GVDA_FUNC(func_8037EE48) {
    call2(rdram, ctx, fn::func_8037B448, 0, global::object_parent_node);
    GVDA_CALL(func_8029D1E8);
    GVDA_CALL(func_8027AB04);
    GVDA_CALL(func_802783E8);
    advance(rdram);
}

// Scene tear-down: object storage, the slots' nodes, empty slots, the pool mark released.
GVDA_FUNC(func_8037EEA8) {
    GVDA_CALL(func_8029D1E8);
    GVDA_CALL(func_8027AD74);
    GVDA_CALL(func_8027AB04);
    GVDA_CALL(func_80278498);
    advance(rdram);
}

// Open the scene sub-pool over all free main-pool memory unless one is open.
GVDA_FUNC(func_8037EF00) {
    if (lw(rdram, scene_subpool) == 0) {
        GVDA_CALL(func_802783C8);
        const uint32_t free = gpr(ctx, reg::v0);
        call2(rdram, ctx, fn::func_80278A14, free - 16, 0);
        sw(rdram, scene_subpool, gpr(ctx, reg::v0));
    }
    advance(rdram);
}

// Close the scene sub-pool: shrink it to its use, clear it, and set up the slot data once when a slot has it.
GVDA_FUNC(func_8037EF70) {
    const uint32_t pool = lw(rdram, scene_subpool);
    if (pool != 0) { // the shrink needs a sub-pool record
        call2(rdram, ctx, fn::func_80278B28, pool, lw(rdram, pool + 4));
    }
    sw(rdram, scene_subpool, 0);
    for (uint32_t i = 0; i < 8; ++i) {
        if (lw(rdram, scene_slot_words_08 + scene_slot_size * i) != 0) {
            GVDA_CALL(func_80383340);
            break;
        }
    }
    advance(rdram);
}

// Black video while the byte +2 is not 0.
GVDA_FUNC(func_8037FDE4) {
    set_gpr(ctx, reg::a0, u8_at(rdram, 2));
    GVDA_CALL(osViBlack_velkor);
    advance(rdram);
}

// Video features: 1 when the byte +2 is not 0, else 2.
GVDA_FUNC(func_8037FE2C) {
    set_gpr(ctx, reg::a0, u8_at(rdram, 2) != 0 ? 1 : 2);
    GVDA_CALL(osViSetSpecialFeatures_velkor);
    advance(rdram);
}

// Activate the scene slot of byte +2.
GVDA_FUNC(func_80380014) {
    GVDA_CALL(func_8032171C);
    set_gpr(ctx, reg::a0, u8_at(rdram, 2));
    GVDA_CALL(func_8027AE44);
    advance(rdram);
}
