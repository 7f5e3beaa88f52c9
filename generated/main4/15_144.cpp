// Paired child spawner, frame-driven size curve and small setters.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t pair_table = 0x803306B4; // 20-byte records
constexpr uint32_t pair_record_size = 20;
constexpr uint32_t pair_model = 202;
constexpr uint32_t pair_script = 0x13001B88;
constexpr uint32_t size = 0xF4;        // f32
constexpr uint32_t pressed = 0xF8;     // s32
constexpr uint32_t level_a = global::data_80361188;
constexpr uint32_t level_b = global::address_sample_buffer_being;
constexpr uint32_t water_record = global::water_regions;
constexpr uint32_t size_before = 0x80337BE0; // f32 of the game image
constexpr uint32_t size_rise = 0x80337BE4;   // f32
constexpr uint32_t size_rise_base = 0x80337BE8; // f64
constexpr uint32_t size_full = 0x80337BF0;   // f32
constexpr uint32_t size_fall = 0x80337BF4;   // f32
constexpr uint32_t size_fall_base = 0x80337BF8; // f64
constexpr uint32_t size_after = 0x80337C00;  // f32

uint32_t active(uint8_t* rdram) { return lw(rdram, global::current_object); }

bool button_pressed(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_8027A16C);
    return (gpr(ctx, reg::v0) & 0x200u) != 0;
}

} // namespace

// Makes two children from the spawn-table record of the spawn parameters, on either side.
GVDA_FUNC(func_802B98FC) {
    StackFrame frame(ctx, 0x38);
    const uint32_t counter = frame.slot(0x30);
    uint32_t o = active(rdram);
    if (object::parameter::load(rdram, o) == 0) {
        object::parameter::store(rdram, o, 65);
    }
    const int32_t m = object::parameter::load(rdram, o) * 10;
    const uint32_t k = object::parameter_word::load(rdram, o) >> 24;
    const uint32_t record = pair_table + pair_record_size * k;
    sw(rdram, counter, 0);
    while (lw_s(rdram, counter) < 2) {
        const int32_t i = lw_s(rdram, counter);
        const int32_t offset = lw_s(rdram, record);
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(i));
        set_gpr(ctx, reg::a1, 0);
        set_gpr(ctx, reg::a2, static_cast<uint32_t>(i * m));
        set_gpr(ctx, reg::a3, static_cast<uint32_t>(i == 0 ? -offset : offset));
        sw(rdram, frame.outgoing_arg(0), active(rdram));
        sw(rdram, frame.outgoing_arg(1), pair_model);
        sw(rdram, frame.outgoing_arg(2), pair_script);
        GVDA_CALL(func_8029EF64);
        const uint32_t child = gpr(ctx, reg::v0);
        object::kind_halfword_0_u32::store(rdram, child, lw(rdram, record + 0x10));
        set_gpr(ctx, reg::a0, child + 0x2C);
        set_gpr(ctx, reg::a1, record + 4);
        GVDA_CALL(func_802B98D4);
        sw(rdram, counter, static_cast<uint32_t>(lw_s(rdram, counter) + 1));
    }
}

// First frame: lowered by 80.0 and both levels set to -2450.
GVDA_FUNC(func_802BA13C) {
    const uint32_t o = active(rdram);
    if (object::state_timer::load(rdram, o) != 0) {
        return;
    }
    object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) - 80.0f);
    sw(rdram, level_b, static_cast<uint32_t>(-2450));
    sw(rdram, level_a, static_cast<uint32_t>(-2450));
}

// Marks the object pressed on the button bit 0x200.
GVDA_FUNC(func_802BA19C) {
    if (button_pressed(rdram, ctx)) {
        sw(rdram, active(rdram) + pressed, 1);
    }
}

// Lowers the water record's two heights to -800 on the button bit 0x200.
GVDA_FUNC(func_802BA25C) {
    if (button_pressed(rdram, ctx)) {
        const uint32_t r = lw(rdram, water_record);
        sh(rdram, r + 0x0C, static_cast<uint16_t>(-800));
        sh(rdram, r + 0x18, static_cast<uint16_t>(-800));
    }
}

// The size follows the animation frame: grows, holds and shrinks; the object ends after 138
// frames.
GVDA_FUNC(func_802BA458) {
    const int32_t t = object::animation_frame::load(rdram, active(rdram));
    set_gpr(ctx, reg::a0, 1);
    GVDA_CALL(func_8029F4B4);
    float value;
    if (t < 38) {
        value = lwc1(rdram, size_before);
    } else if (t <= 51) {
        value = static_cast<float>(static_cast<double>(lwc1(rdram, size_rise) * static_cast<float>(t - 42)) +
                                   ldc1(rdram, size_rise_base));
    } else if (t <= 93) {
        value = lwc1(rdram, size_full);
    } else if (t <= 100) {
        value = static_cast<float>(static_cast<double>(lwc1(rdram, size_fall) * static_cast<float>(101 - t)) +
                                   ldc1(rdram, size_fall_base));
    } else {
        value = lwc1(rdram, size_after);
    }
    swc1(rdram, active(rdram) + size, value);
    if (object::state_timer::load(rdram, active(rdram)) > 138) {
        set_gpr(ctx, reg::a0, active(rdram));
        GVDA_CALL(func_802A0568);
    }
}
