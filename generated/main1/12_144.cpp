// Effect slot routines.
#include "gvda/game.h"
#include "gvda/records.h"
#include "12_105.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::player_steps;

namespace {

constexpr uint32_t slot_array = 0x80361400; // 56-byte slots
constexpr uint32_t pivot_height = 0x8036142A; // s16
constexpr uint32_t slot_count = 0x8036142E;   // s16
constexpr uint32_t live_count = 0x8036143C;   // s32

uint32_t slot(uint8_t* rdram, uint32_t i) { return lw(rdram, slot_array) + 56 * i; }

void put_triple(uint8_t* rdram, uint32_t at, int32_t x, int32_t y, int32_t z) {
    sh(rdram, at, static_cast<uint16_t>(x));
    sh(rdram, at + 2, static_cast<uint16_t>(y));
    sh(rdram, at + 4, static_cast<uint16_t>(z));
}

} // namespace

// Kind-12 step: ages the live slots on even frames and seeds the free ones around position a0.
GVDA_FUNC(func_802E048C) {
    const uint32_t position = gpr(ctx, reg::a0);
    const uint32_t frame = lw(rdram, global::frame_counter);
    for (int32_t i = 0; i < lw_s(rdram, live_count); ++i) {
        const uint32_t s = slot(rdram, static_cast<uint32_t>(i));
        if (lbu(rdram, s) == 0) {
            call_fn(rdram, ctx, fn::func_802E0120, static_cast<uint32_t>(i), position);
            sb(rdram, s, 1);
        } else if ((frame & 1) == 0) {
            const int16_t age = static_cast<int16_t>(lh(rdram, s + 2) + 1);
            sh(rdram, s + 2, static_cast<uint16_t>(age));
            if (age > 8) {
                sb(rdram, s, 0);
                sh(rdram, s + 2, 0);
            }
        }
    }
    GVDA_CALL(func_80383CB4);
    const int8_t k = static_cast<int8_t>(trunc_w(get_f32(ctx, 0) * 16.0f));
    if (k == 8) {
        call_fn(rdram, ctx, fn::func_8031EB00, 0x300D0081, global::sound_fixed_position);
    }
}

// v0 = 1 when slot a0 stands high enough and its +0x14 is at least 10.
GVDA_FUNC(func_802E08A8) {
    const uint32_t s = slot(rdram, gpr(ctx, reg::a0));
    uint32_t result = 0;
    if (lw_s(rdram, s + 0x1C) >= lh(rdram, pivot_height) - 100) {
        result = lw_s(rdram, s + 0x14) >= 10 ? 1 : 0;
    }
    set_gpr(ctx, reg::v0, result);
}

// Runs the step of effect kind a0 (argument a1) and writes the triangle's corners a2, a3, [sp+0x10].
GVDA_FUNC(func_802E1414) {
    const uint32_t kind = gpr(ctx, reg::a0), argument = gpr(ctx, reg::a1);
    const uint32_t c1 = gpr(ctx, reg::a2), c2 = gpr(ctx, reg::a3), c3 = stack_arg(rdram, ctx, 0);
    int32_t x, y;
    switch (kind) {
    case 11:
        call_fn(rdram, ctx, fn::func_802DFE80, argument);
        x = 50, y = 75;
        break;
    case 12:
        call_fn(rdram, ctx, fn::func_802E048C, argument);
        x = 100, y = 150;
        break;
    case 13:
        GVDA_CALL(func_802E0934);
        x = 40, y = 60;
        break;
    case 14:
        GVDA_CALL(func_802E0EB8);
        x = 40, y = 60;
        break;
    default: return;
    }
    put_triple(rdram, c1, x, 0, 0);
    put_triple(rdram, c2, 0, y, 0);
    put_triple(rdram, c3, -x, 0, 0);
}

// Sets the live count of kinds 13 and 14.
GVDA_FUNC(func_802E1ED8) {
    const uint32_t kind = gpr(ctx, reg::a0);
    if (kind == 13 || kind == 14) {
        sw(rdram, live_count, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, slot_count))));
    }
}
