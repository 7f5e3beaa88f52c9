// View transitions, preset checks and wall avoidance.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t sequence_records = global::sequence_work; // ten records of 36 bytes
constexpr uint32_t sequence_record_size = 36;
constexpr uint32_t preset_flag = 0x64; // byte of the view record

void set_u16_bits(uint8_t* rdram, uint32_t at, uint16_t bits) { sh(rdram, at, static_cast<uint16_t>(lhu(rdram, at) | bits)); }

void zero_vector(uint8_t* rdram, velkor_context* ctx, uint32_t at, velkor_func_t* const& slot) {
    set_gpr(ctx, reg::a0, at);
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, 0);
    set_gpr(ctx, reg::a3, 0);
    slot(rdram, ctx);
}

void view_mode(uint8_t* rdram, velkor_context* ctx, uint32_t view, uint32_t mode) {
    set_gpr(ctx, reg::a0, view);
    set_gpr(ctx, reg::a1, mode);
    set_gpr(ctx, reg::a2, 90);
    GVDA_CALL(func_80286088);
}

void fixed_point(uint8_t* rdram, velkor_context* ctx, uint32_t view, int32_t x, int32_t y, int32_t z) {
    set_gpr(ctx, reg::a0, view);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(x));
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(y));
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(z));
    GVDA_CALL(func_8028D44C);
}

} // namespace

// Clears the ten sequence records.
GVDA_FUNC(func_8028C038) {
    for (uint32_t k = 0; k < 10; ++k) {
        const uint32_t r = sequence_records + sequence_record_size * k;
        sw(rdram, r, 0);
        zero_vector(rdram, ctx, r + 0x04, callee_slots[fn::func_80378840]);
        zero_vector(rdram, ctx, r + 0x10, callee_slots[fn::func_80378840]);
        zero_vector(rdram, ctx, r + 0x1C, callee_slots[fn::func_8037897C]);
        sh(rdram, r + 0x22, 0);
    }
}

// Keeps its four arguments in their home words.
GVDA_FUNC(func_8028C9AC) {
    const uint32_t sp = gpr(ctx, reg::sp);
    for (int i = 0; i < 4; ++i) {
        sw(rdram, sp + 4 * static_cast<uint32_t>(i), gpr(ctx, reg::a0 + i));
    }
}

GVDA_FUNC(func_8028DBF4) { set_u16_bits(rdram, global::camera_flags_a, 0x0040); }

GVDA_FUNC(func_8028EC04) { set_u16_bits(rdram, global::camera_flags_b, 0x0010); }

GVDA_FUNC(func_8028DE2C) {
    set_gpr(ctx, reg::a1, f32_to_bits(1536.0f));
    GVDA_CALL(func_8028DCA4);
}

GVDA_FUNC(func_8028DF6C) {
    const uint32_t view = gpr(ctx, reg::a0);
    set_u16_bits(rdram, global::camera_flags_b, 0x1000);
    view_mode(rdram, ctx, view, 2);
}

GVDA_FUNC(func_8028E3F0) { GVDA_CALL(func_8028E298); }

GVDA_FUNC(func_8028E758) { fixed_point(rdram, ctx, gpr(ctx, reg::a0), -1893, 320, 2327); }

GVDA_FUNC(func_8028E790) { fixed_point(rdram, ctx, gpr(ctx, reg::a0), 1371, 360, -1302); }

GVDA_FUNC(func_8028E868) {
    sb(rdram, gpr(ctx, reg::a0) + preset_flag, 1);
    GVDA_CALL(func_8028D658);
}

GVDA_FUNC(func_8028EBC0) {
    const uint32_t view = gpr(ctx, reg::a0);
    sb(rdram, view + preset_flag, 1);
    fixed_point(rdram, ctx, view, -204, 807, 204);
}

// The view mode by the s16 at 0x8033C5F0.
GVDA_FUNC(func_8028ED98) {
    const uint32_t view = gpr(ctx, reg::a0);
    switch (lh(rdram, global::data_8033c5f0)) {
    case 11:
    case 102:
    case 121:
        if (lbu(rdram, view) != 4) {
            view_mode(rdram, ctx, view, 16);
        }
        break;
    case 105: view_mode(rdram, ctx, view, 14); break;
    default: view_mode(rdram, ctx, view, 1); break;
    }
}

// v0 = -1 when the code a0 is the one pending, 1 after passing it on, 0 while the view is busy.
GVDA_FUNC(func_8029000C) {
    const uint8_t code = static_cast<uint8_t>(gpr(ctx, reg::a0));
    if (lbu(rdram, lw(rdram, global::active_camera) + 0x30) != 0 || lbu(rdram, global::pending_camera_mode) != 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    if (lbu(rdram, global::camera_flash_on) == code) {
        set_gpr(ctx, reg::v0, static_cast<uint32_t>(-1));
        return;
    }
    set_gpr(ctx, reg::a0, code);
    GVDA_CALL(func_8028FE24);
    set_gpr(ctx, reg::v0, 1);
}

GVDA_FUNC(func_802904E4) {
    set_gpr(ctx, reg::a0, 0);
    set_gpr(ctx, reg::a1, 60);
    GVDA_CALL(func_80320EC4);
    GVDA_CALL(func_8028B754);
}
