// Sound memory pools and voice reset.
#include "gvda/game.h"
#include "gvda/records.h"

#include <initializer_list>

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t player_size = 320;
constexpr uint32_t cache_stride = 0x1D0;
constexpr uint32_t persistent_caches = global::sequence_cache_records; // pool header at +4
constexpr uint32_t temporary_caches = 0x802210BC;  // pool header at +4
constexpr uint32_t pool_current = 4;

// Resets a pool's current pointer and carves three sub-pools from it, each set up by `set_up`.
void carve(uint8_t* rdram, velkor_context* ctx, uint32_t main_pool, uint32_t caches, uint32_t sizes,
           void (*reset)(uint8_t*, velkor_context*, uint32_t)) {
    sw(rdram, main_pool + pool_current, lw(rdram, main_pool));
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t size = lw(rdram, sizes + 4 * i);
        set_gpr(ctx, reg::a0, main_pool);
        set_gpr(ctx, reg::a1, size);
        GVDA_CALL(func_80317040);
        const uint32_t block = gpr(ctx, reg::v0);
        set_gpr(ctx, reg::a0, caches + cache_stride * i + 4);
        set_gpr(ctx, reg::a1, block);
        set_gpr(ctx, reg::a2, size);
        GVDA_CALL(func_803170B4);
    }
    for (uint32_t i = 0; i < 3; ++i) {
        reset(rdram, ctx, caches + cache_stride * i);
    }
}

} // namespace

// a0 = voice: clears its counters and flag bits 0x20, 0x10, 0x04, 0x02 and sets 0x80, 0x40.
GVDA_FUNC(func_80316DB4) {
    const uint32_t voice = gpr(ctx, reg::a0);
    sb(rdram, voice + 1, 0);
    sh(rdram, voice + 0xE, 0);
    sb(rdram, voice, lbu(rdram, voice) | 0x80);
    sb(rdram, voice, lbu(rdram, voice) | 0x40);
    for (const uint8_t bit : {uint8_t{0x20}, uint8_t{0x10}, uint8_t{0x04}, uint8_t{0x02}}) {
        sb(rdram, voice, lbu(rdram, voice) & static_cast<uint8_t>(~bit));
    }
    sh(rdram, voice + 0xC, 0);
    sh(rdram, voice + 0x10, 0);
    sh(rdram, voice + 0x12, 0);
}

// a0 = bank number: stops every enabled player that uses it.
GVDA_FUNC(func_80316FB4) {
    const uint32_t bank = gpr(ctx, reg::a0);
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t player = global::seq_players + player_size * i;
        if ((lw(rdram, player) & 0x80000000u) && lbu(rdram, player + 5) == bank) {
            set_gpr(ctx, reg::a0, player);
            GVDA_CALL(func_8031BE44);
        }
    }
}

// a0 = three sizes: the persistent pool split into the three caches' persistent parts.
GVDA_FUNC(func_8031727C) {
    carve(rdram, ctx, global::persistent_heap, persistent_caches, gpr(ctx, reg::a0),
          [](uint8_t* rdram, velkor_context* ctx, uint32_t record) {
              set_gpr(ctx, reg::a0, record);
              GVDA_CALL(func_803170D4);
          });
}

// a0 = three sizes: the temporary pool split into the three caches' temporary parts.
GVDA_FUNC(func_80317338) {
    carve(rdram, ctx, global::temporary_heap, temporary_caches, gpr(ctx, reg::a0),
          [](uint8_t* rdram, velkor_context* ctx, uint32_t record) {
              set_gpr(ctx, reg::a0, record);
              GVDA_CALL(func_803170E8);
          });
}
