// Collaborators of the node-layout script tests, as their service entries state them.
#pragma once

#include "game_test_kit.h"

namespace gvda::testing {

constexpr uint32_t layout_pool = 0x80250000;
constexpr uint32_t layout_pool_space = 0x80260000;
constexpr uint32_t segment_table = 0x8033B400;

struct LayoutServices {
    // Segmented to direct: the segment's base word plus the offset, with bit 31 set.
    Fake<fn::func_80277F50> segmented{[](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t a = gpr(ctx, reg::a0);
        set_gpr(ctx, reg::v0, (lw(rdram, segment_table + 4 * (a >> 24)) + (a & 0xFFFFFF)) | 0x80000000u);
    }};
    // Pool allocation: rounded to 4, within the total, or 0.
    Fake<fn::func_80278AB8> alloc{[](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t p = gpr(ctx, reg::a0);
        const int32_t size = (gpr_s(ctx, reg::a1) + 3) & ~3;
        const int32_t used = lw_s(rdram, p + 4);
        if (size > 0 && used + size <= lw_s(rdram, p)) {
            const uint32_t next = lw(rdram, p + 12);
            set_gpr(ctx, reg::v0, next);
            sw(rdram, p + 12, next + static_cast<uint32_t>(size));
            sw(rdram, p + 4, static_cast<uint32_t>(used + size));
        } else {
            set_gpr(ctx, reg::v0, 0);
        }
    }};
    Fake<fn::func_8037893C> copy_s16{[](uint8_t* rdram, velkor_context* ctx) {
        for (uint32_t i = 0; i < 6; i += 2) {
            sh(rdram, gpr(ctx, reg::a0) + i, lhu(rdram, gpr(ctx, reg::a1) + i));
        }
    }};
    Fake<fn::func_80378800> copy_f32{[](uint8_t* rdram, velkor_context* ctx) {
        for (uint32_t i = 0; i < 12; i += 4) {
            sw(rdram, gpr(ctx, reg::a0) + i, lw(rdram, gpr(ctx, reg::a1) + i));
        }
    }};

    static void plant_pool(Rdram& rdram, int32_t total) {
        rdram.write_words(layout_pool, {static_cast<uint32_t>(total), 0, layout_pool_space, layout_pool_space});
    }
};

} // namespace gvda::testing
