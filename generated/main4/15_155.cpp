// Ground-projected quads: grid offsets, alpha by height, water test and quad building.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t angle_divisor = 0x80338060;  // f64
constexpr uint32_t angle_factor = 0x80338068;   // f64
constexpr uint32_t fade_height = 0x80338088;    // f64: at or above it the alpha is 120
constexpr uint32_t fade_divisor = 0x80338090;   // f64
constexpr uint32_t lowest_water = 0x80338098;   // f64: a water height below it is none
constexpr uint32_t quad_kinds = 0x80330EE0;     // 12-byte records per kind
constexpr uint32_t quad_kind_size = 12;
constexpr int32_t faded_alpha = 120;

namespace quad_kind {
using first_size = Field<float, 0x00>;
using second_size = Field<float, 0x04>;
using mode = Field<uint8_t, 0x0B>;
} // namespace quad_kind

// Writes (i mod n) * step - 15 at a1 and (i / n) * step - 15 at a2, i the signed byte a0.
void grid_offsets(uint8_t* rdram, velkor_context* ctx, int32_t n, int32_t step) {
    const int32_t i = static_cast<int8_t>(gpr(ctx, reg::a0));
    sh(rdram, gpr(ctx, reg::a1), static_cast<uint16_t>((i % n) * step - 15));
    sh(rdram, gpr(ctx, reg::a2), static_cast<uint16_t>((i / n) * step - 15));
}

// The 48-byte ShadowProbe: point, floor height, size, plane and opacity.
constexpr uint32_t probe_size = 48;
constexpr uint32_t probe_words = probe_size / 4;
using probe_opacity = Field<uint8_t, 0x2C>;
constexpr uint8_t water_alpha = 200;

// Passes the probe at `probe` by value: its first `in_registers` words in the argument registers
// from `first`, the rest from the outgoing stack word `first_stack` on.
void pass_probe(uint8_t* rdram, velkor_context* ctx, const StackFrame& frame, uint32_t probe, int first,
                uint32_t in_registers) {
    for (uint32_t w = 0; w < probe_words; ++w) {
        const uint32_t word = lw(rdram, probe + 4 * w);
        if (w < in_registers) {
            set_gpr(ctx, first + static_cast<int>(w), word);
        } else {
            sw(rdram, frame.outgoing_arg(w - in_registers), word);
        }
    }
}

float scaled_size(uint8_t* rdram, velkor_context* ctx, float size, float height) {
    set_f32(ctx, 12, size);
    set_f32(ctx, 14, height);
    GVDA_CALL(func_802CD388);
    return get_f32(ctx, 0);
}

} // namespace

// f0 = the angle of the direction (f12, f14), scaled by the game's two constants.
GVDA_FUNC(func_802CD328) {
    GVDA_CALL(func_8037A9A8);
    const float angle = static_cast<float>(gpr_s(ctx, reg::v0));
    set_f32(ctx, 0, static_cast<float>(static_cast<double>(angle) / ldc1(rdram, angle_divisor) *
                                       ldc1(rdram, angle_factor)));
}

// v0 = the alpha a0 faded toward 120 with the height a1 above the ground (read from its home word).
GVDA_FUNC(func_802CD48C) {
    const uint32_t home = gpr(ctx, reg::sp) + 4;
    sw(rdram, home, gpr(ctx, reg::a1));
    const int32_t alpha = static_cast<uint8_t>(gpr(ctx, reg::a0));
    const float height = lwc1(rdram, home);
    if (alpha <= faded_alpha || height <= 0.0f) {
        set_gpr(ctx, reg::v0, static_cast<uint32_t>(alpha));
        return;
    }
    if (static_cast<double>(height) >= ldc1(rdram, fade_height)) {
        set_gpr(ctx, reg::v0, static_cast<uint32_t>(faded_alpha));
        return;
    }
    const double faded = static_cast<double>(alpha) +
                         static_cast<double>(faded_alpha - alpha) * static_cast<double>(height) / ldc1(rdram, fade_divisor);
    const int32_t value = trunc_w(faded);
    set_gpr(ctx, reg::v0, value < 0 ? 0xFFu : static_cast<uint32_t>(value) & 0xFF);
}

// f0 = the water height under the point {x, upper, z, lower} at a0, or 0.0 when there is none;
// a water height within [lower, upper] marks the point as on water.
GVDA_FUNC(func_802CD614) {
    const uint32_t point = gpr(ctx, reg::a0);
    set_f32(ctx, 12, lwc1(rdram, point + 0x00));
    set_f32(ctx, 14, lwc1(rdram, point + 0x08));
    GVDA_CALL(func_80381BA0);
    const float water = get_f32(ctx, 0);
    if (static_cast<double>(water) < ldc1(rdram, lowest_water)) {
        set_f32(ctx, 0, 0.0f);
        return;
    }
    if (water >= lwc1(rdram, point + 0x0C) && water <= lwc1(rdram, point + 0x04)) {
        sb(rdram, global::shadow_on_water, 1);
    }
    set_f32(ctx, 0, water);
}

// The offsets of corner a0 of the 3x3 grid (-15, 0, 15) at a1 and a2.
GVDA_FUNC(func_802CD938) { grid_offsets(rdram, ctx, 3, 15); }

// The offsets of corner a0 of the 2x2 grid (-15, 15) at a1 and a2.
GVDA_FUNC(func_802CD988) { grid_offsets(rdram, ctx, 2, 30); }

// Quad of the table kind (stack +0x14, from 50) under the point (f12, f14, a2), alpha at stack
// +0x10, sized by the kind and, in mode 1, by the height; v0 the display list, or 0.
GVDA_FUNC(func_802CF1F0) {
    const float x = get_f32(ctx, 12);
    const float y = get_f32(ctx, 14);
    const uint32_t z = gpr(ctx, reg::a2);
    const uint32_t alpha = lbu(rdram, gpr(ctx, reg::sp) + 0x10 + 3);
    const int32_t k = static_cast<int8_t>(lbu(rdram, gpr(ctx, reg::sp) + 0x14 + 3) - 50);
    StackFrame frame(ctx, 0x30);
    const uint32_t floor_height = frame.slot(0x2C);
    set_f32(ctx, 12, x);
    set_f32(ctx, 14, y);
    set_gpr(ctx, reg::a2, z);
    set_gpr(ctx, reg::a3, floor_height);
    GVDA_CALL(func_802CEF6C);
    if (gpr(ctx, reg::v0) != 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const float h = y - lwc1(rdram, floor_height);
    const uint32_t r = quad_kinds + static_cast<uint32_t>(k) * quad_kind_size;
    float s1 = quad_kind::first_size::load(rdram, r);
    float s2 = quad_kind::second_size::load(rdram, r);
    if (quad_kind::mode::load(rdram, r) == 1) {
        s1 = scaled_size(rdram, ctx, s1, h);
        s2 = scaled_size(rdram, ctx, s2, h);
    }
    set_f32(ctx, 12, s1);
    set_f32(ctx, 14, s2);
    set_gpr(ctx, reg::a2, f32_to_bits(-h));
    set_gpr(ctx, reg::a3, alpha);
    GVDA_CALL(func_802CEDC0);
}

// Vertex a1 of buffer a0 under the probe passed by value (a2, a3, then the stack) with the grid
// word after it (0: nine vertices, laid on the floor; 1: four).
GVDA_FUNC(func_802CDF3C) {
    const uint32_t buffer = gpr(ctx, reg::a0);
    const int32_t index = static_cast<int8_t>(gpr(ctx, reg::a1));
    const uint32_t probe = gpr(ctx, reg::sp) + 8; // a2 and a3 join the stack words in their home slots
    sw(rdram, probe, gpr(ctx, reg::a2));
    sw(rdram, probe + 4, gpr(ctx, reg::a3));
    const uint32_t grid = lw(rdram, probe + probe_size);
    const bool on_water = lbu(rdram, global::shadow_on_water) != 0;
    uint32_t alpha = on_water ? water_alpha : probe_opacity::load(rdram, probe);
    StackFrame frame(ctx, 0x68);
    const uint32_t point = frame.slot(0x58); // P1, P2, P3
    pass_probe(rdram, ctx, frame, probe, reg::a1, 3);
    sw(rdram, frame.outgoing_arg(9), point);
    sw(rdram, frame.outgoing_arg(10), point + 4);
    sw(rdram, frame.outgoing_arg(11), point + 8);
    sw(rdram, frame.outgoing_arg(12), grid);
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(index));
    GVDA_CALL(func_802CDC40);
    if (grid == 0 && lbu(rdram, global::shadow_on_water) == 0) {
        pass_probe(rdram, ctx, frame, probe, reg::a0, 4);
        sw(rdram, frame.outgoing_arg(8), lw(rdram, point));
        sw(rdram, frame.outgoing_arg(9), lw(rdram, point + 4));
        sw(rdram, frame.outgoing_arg(10), lw(rdram, point + 8));
        GVDA_CALL(func_802CDE94);
        if (gpr(ctx, reg::v0) != 0) {
            pass_probe(rdram, ctx, frame, probe, reg::a0, 4);
            sw(rdram, frame.outgoing_arg(8), lw(rdram, point));
            sw(rdram, frame.outgoing_arg(9), lw(rdram, point + 8));
            GVDA_CALL(func_802CDB20);
            swc1(rdram, point + 4, get_f32(ctx, 0));
            alpha = 0;
        }
    }
    set_gpr(ctx, reg::a0, buffer);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(index));
    set_gpr(ctx, reg::a2, f32_to_bits(lwc1(rdram, point) - lwc1(rdram, probe)));
    set_gpr(ctx, reg::a3, f32_to_bits(lwc1(rdram, point + 4) - lwc1(rdram, probe + 4)));
    sw(rdram, frame.outgoing_arg(0), f32_to_bits(lwc1(rdram, point + 8) - lwc1(rdram, probe + 8)));
    sw(rdram, frame.outgoing_arg(1), alpha);
    sw(rdram, frame.outgoing_arg(2), grid);
    GVDA_CALL(func_802CD9EC);
}

// Four-vertex shadow under (f12, f14, a2) of scale a3 and opacity [sp+0x10]; v0 = its display
// list, or 0 when there is no floor or no memory.
GVDA_FUNC(func_802CEAE8) {
    const float x = get_f32(ctx, 12), y = get_f32(ctx, 14);
    const uint32_t z = gpr(ctx, reg::a2);
    const uint32_t scale = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(gpr(ctx, reg::a3))));
    const uint32_t opacity = lw(rdram, gpr(ctx, reg::sp) + 0x10) & 0xFF;
    StackFrame frame(ctx, 0x70);
    const uint32_t probe = frame.slot(0x40);
    // With no fade asked (opacity 0) the fill leaves the opacity byte alone: the probe
    // carries the opacity given.
    probe_opacity::store(rdram, probe, static_cast<uint8_t>(opacity));
    set_gpr(ctx, reg::a0, probe);
    set_gpr(ctx, reg::a1, f32_to_bits(x));
    set_gpr(ctx, reg::a2, f32_to_bits(y));
    set_gpr(ctx, reg::a3, z);
    sw(rdram, frame.outgoing_arg(0), scale);
    sw(rdram, frame.outgoing_arg(1), opacity);
    GVDA_CALL(func_802CD6C4);
    if (gpr(ctx, reg::v0) != 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    set_gpr(ctx, reg::a0, 64);
    GVDA_CALL(func_80278F2C);
    const uint32_t vertices = gpr(ctx, reg::v0);
    set_gpr(ctx, reg::a0, 40);
    GVDA_CALL(func_80278F2C);
    const uint32_t list = gpr(ctx, reg::v0);
    if (vertices == 0 || list == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    for (uint32_t i = 0; i < 4; ++i) {
        pass_probe(rdram, ctx, frame, probe, reg::a2, 2);
        sw(rdram, frame.outgoing_arg(probe_words - 2), 1);
        set_gpr(ctx, reg::a0, vertices);
        set_gpr(ctx, reg::a1, i);
        GVDA_CALL(func_802CDF3C);
    }
    set_gpr(ctx, reg::a0, list);
    set_gpr(ctx, reg::a1, vertices);
    set_gpr(ctx, reg::a2, 1);
    set_gpr(ctx, reg::a3, 10);
    GVDA_CALL(func_802CE128);
    set_gpr(ctx, reg::v0, list);
}
