// Angle, height and offset routines.
#include "13_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;

namespace {

// Constants of the game's ROM data.
constexpr uint32_t level_limit = 0x80338080;                   // f64
constexpr uint32_t alpha_scale = 0x803380B0, alpha_divisor = 0x803380B8; // f64
constexpr uint32_t beta_scale = 0x803380C0, beta_divisor = 0x803380C8;   // f64
constexpr uint32_t range_low = 0x803380D0, range_low_value = 0x803380D8;   // f64, f32
constexpr uint32_t range_high = 0x803380E0, range_high_value = 0x803380E8; // f64, f32
constexpr uint32_t first_height_floor = 0x803380F8, second_height_floor = 0x80338100; // f64
constexpr uint32_t turn_divisor = 0x80338158;                  // f64
constexpr uint32_t second_record = 0x8036115C;

float call_f(uint8_t* rdram, velkor_context* ctx, velkor_func_t* slot, float f12) {
    set_f32(ctx, 12, f12);
    slot(rdram, ctx);
    return get_f32(ctx, 0);
}

void set_flag(uint8_t* rdram) { sb(rdram, global::shadow_on_water, 1); }

} // namespace

// v0 = the angle from the point at +0x8/+0xA to the point at +0xC/+0xE, as u16.
GVDA_FUNC(func_802CBE64) {
    const uint32_t r = gpr(ctx, reg::a0);
    const int32_t dx = lh(rdram, r + 0x0C) - lh(rdram, r + 0x08);
    const int32_t dz = lh(rdram, r + 0x0E) - lh(rdram, r + 0x0A);
    set_f32(ctx, 12, static_cast<float>(dx));
    set_f32(ctx, 14, static_cast<float>(dz));
    GVDA_CALL(func_8037A9A8);
    set_gpr(ctx, reg::v0, gpr(ctx, reg::v0) & 0xFFFF);
}

// With mode 1 and the area's code byte 10: marks node a1 and builds its list (v0); else 0.
GVDA_FUNC(func_802CD1E8) {
    const uint32_t mode = gpr(ctx, reg::a0), node = gpr(ctx, reg::a1), word = gpr(ctx, reg::a2);
    uint32_t result = 0;
    const uint32_t area = lw(rdram, global::area_record);
    if (mode == 1 && area != 0 && lbu(rdram, lw(rdram, area + 0x24)) == 10) {
        sh(rdram, node + 2, static_cast<uint16_t>((lhu(rdram, node + 2) & 0xFF) | 0x0500));
        result = call(rdram, ctx, GVDA_SLOT(func_802CCDC8), {mode, node, word});
    }
    set_gpr(ctx, reg::v0, result);
}

// (x a2, z a3) rotated by the angle at +0xD6 of the object at 0x8032DF00, into *a0 and *a1.
GVDA_FUNC(func_802CD280) {
    const uint32_t out_x = gpr(ctx, reg::a0), out_z = gpr(ctx, reg::a1);
    const float x = bits_to_f32(gpr(ctx, reg::a2)), z = bits_to_f32(gpr(ctx, reg::a3));
    auto angle = [&] { return lhu(rdram, lw(rdram, global::display_ancestor_24) + 0xD6); };
    uint16_t theta = angle();
    swc1(rdram, out_x, cosine(rdram, theta) * x - z * sine(rdram, theta));
    theta = angle();
    swc1(rdram, out_z, sine(rdram, theta) * x + z * cosine(rdram, theta));
}

// f0 = 0.0 when the level f14 reaches the limit, else f12.
GVDA_FUNC(func_802CD444) {
    const float value = get_f32(ctx, 12), level = get_f32(ctx, 14);
    set_f32(ctx, 0, static_cast<double>(level) >= ldc1(rdram, level_limit) ? 0.0f : value);
}

// Places a point by the block S's angles and distance into P1 and P3, and its height into P2.
GVDA_FUNC(func_802CDC40) {
    const uint32_t code = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(gpr(ctx, reg::a0))));
    uint32_t s[12] = {gpr(ctx, reg::a1), gpr(ctx, reg::a2), gpr(ctx, reg::a3)};
    for (uint32_t i = 3; i < 12; ++i) {
        s[i] = stack_arg(rdram, ctx, i - 3);
    }
    const uint32_t p1 = stack_arg(rdram, ctx, 9), p2 = stack_arg(rdram, ctx, 10), p3 = stack_arg(rdram, ctx, 11);
    const int8_t mode = static_cast<int8_t>(stack_arg(rdram, ctx, 12));
    auto field = [&](uint32_t offset) { return bits_to_f32(s[offset / 4]); };

    StackFrame frame(ctx, 0x50);
    const uint32_t u_slot = frame.slot(0x38), v_slot = frame.slot(0x39), word_slot = frame.slot(0x3C);
    const float alpha = static_cast<float>(ldc1(rdram, alpha_scale) * static_cast<double>(field(0x28)) /
                                           ldc1(rdram, alpha_divisor));
    const float r = field(0x10) * call_f(rdram, ctx, GVDA_SLOT(func_80325310), alpha);
    const float beta = static_cast<float>(ldc1(rdram, beta_scale) * static_cast<double>(field(0x24)) /
                                          ldc1(rdram, beta_divisor));
    call(rdram, ctx, GVDA_SLOT(func_802CDB74),
         {code, static_cast<uint32_t>(static_cast<int32_t>(mode)), u_slot, v_slot});
    const float a = static_cast<float>(static_cast<double>(static_cast<float>(lb(rdram, u_slot)) * field(0x10)) / 2.0);
    const float b = static_cast<float>(static_cast<double>(static_cast<float>(lb(rdram, v_slot)) * r) / 2.0);

    float sb_ = call_f(rdram, ctx, GVDA_SLOT(func_80325480), beta);
    float cb = call_f(rdram, ctx, GVDA_SLOT(func_80325310), beta);
    swc1(rdram, p1, field(0x00) + (b * sb_ + a * cb));
    cb = call_f(rdram, ctx, GVDA_SLOT(func_80325310), beta);
    sb_ = call_f(rdram, ctx, GVDA_SLOT(func_80325480), beta);
    swc1(rdram, p3, field(0x08) + (b * cb - a * sb_));

    if (lbu(rdram, global::shadow_on_water) != 0) {
        swc1(rdram, p2, field(0x0C));
    } else if (mode == 1) {
        for (uint32_t i = 4; i < 12; ++i) {
            sw(rdram, frame.outgoing_arg(i - 4), s[i]);
        }
        sw(rdram, frame.outgoing_arg(8), lw(rdram, p1));
        sw(rdram, frame.outgoing_arg(9), lw(rdram, p3));
        call(rdram, ctx, GVDA_SLOT(func_802CDB20), {s[0], s[1], s[2], s[3]});
        swc1(rdram, p2, get_f32(ctx, 0));
    } else if (mode == 0) {
        set_f32(ctx, 12, lwc1(rdram, p1));
        set_f32(ctx, 14, field(0x04));
        set_gpr(ctx, reg::a2, lw(rdram, p3));
        set_gpr(ctx, reg::a3, word_slot);
        GVDA_CALL(func_803814B8);
        swc1(rdram, p2, get_f32(ctx, 0));
    }
}

// Runs the routine of the code of record a0 (0: the reference record, else the second);
// v0 1 when one ran, 0 for code 51, 2 for any other code.
GVDA_FUNC(func_802CE524) {
    const uint32_t r = lw(rdram, gpr(ctx, reg::a0) == 0 ? global::reference_object : second_record);
    const uint32_t value = gpr(ctx, reg::a1) & 0xFF, word = gpr(ctx, reg::a2);
    const uint32_t h = static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, r + 0x40)));
    int32_t result = 1;
    switch (lh(rdram, r + 0x38)) {
    case 0:
        call5(rdram, ctx, GVDA_SLOT(func_802CE2BC), {word, value, h, 21}, 33);
        break;
    case 28:
        call5(rdram, ctx, GVDA_SLOT(func_802CE3EC), {word, value, h, 0}, 5);
        break;
    case 51:
        result = 0;
        break;
    case 52:
        call5(rdram, ctx, GVDA_SLOT(func_802CE2BC), {word, value, h, 5}, 14);
        break;
    default:
        result = 2;
        break;
    }
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(result));
}

// Keeps the f32 at a0+0xC within a range in two states.
GVDA_FUNC(func_802CE690) {
    const uint32_t v_at = gpr(ctx, reg::a0) + 0x0C;
    const double v = lwc1(rdram, v_at);
    const int16_t level = lh(rdram, global::level_number);
    const int16_t floor_type = lh(rdram, global::shadow_floor_type);
    if (level == 19 && floor_type == 1) {
        if (ldc1(rdram, range_low) > v) {
            swc1(rdram, v_at, lwc1(rdram, range_low_value));
            set_flag(rdram);
        } else if (ldc1(rdram, range_high) < v) {
            swc1(rdram, v_at, lwc1(rdram, range_high_value));
            set_flag(rdram);
        }
    } else if (level == 22 && lh(rdram, global::current_area_number) == 1 && floor_type == 1) {
        swc1(rdram, v_at, 5.0f);
        set_flag(rdram);
    }
}

// The height at (x f12, y f14, z a2) into *a3; v0 1 when it lies below the floor constant,
// else 0, with a second surface above it taken in (its byte at *sp+0x10 = 200).
GVDA_FUNC(func_802CEF6C) {
    const float x = get_f32(ctx, 12), y = get_f32(ctx, 14);
    const uint32_t z = gpr(ctx, reg::a2), height_at = gpr(ctx, reg::a3);
    const uint32_t byte_at = stack_arg(rdram, ctx, 0);
    StackFrame frame(ctx, 0x20);
    set_gpr(ctx, reg::a3, frame.slot(0x18)); // f12, f14 and a2 still hold x, y, z
    GVDA_CALL(func_803814B8);
    swc1(rdram, height_at, get_f32(ctx, 0));
    if (ldc1(rdram, first_height_floor) > static_cast<double>(lwc1(rdram, height_at))) {
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    set_f32(ctx, 12, x);
    set_f32(ctx, 14, bits_to_f32(z));
    GVDA_CALL(func_80381BA0);
    const float h = get_f32(ctx, 0);
    if (!(ldc1(rdram, second_height_floor) > static_cast<double>(h)) && y >= h && h >= lwc1(rdram, height_at)) {
        set_flag(rdram);
        swc1(rdram, height_at, h);
        sb(rdram, byte_at, 200);
    }
    set_gpr(ctx, reg::v0, 0);
}

// v0 = 600 + the rounded turn of a1, limited to 240..960.
GVDA_FUNC(func_802CF69C) {
    const float value = bits_to_f32(gpr(ctx, reg::a1));
    const float turn = static_cast<float>(static_cast<double>(value * 360.0f) / ldc1(rdram, turn_divisor));
    set_f32(ctx, 12, turn);
    GVDA_CALL(func_802D22C4);
    int32_t v = static_cast<int16_t>(gpr(ctx, reg::v0)) + 600;
    if (v > 960) {
        v = 960;
    }
    if (v < 240) {
        v = 240;
    }
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(v));
}
