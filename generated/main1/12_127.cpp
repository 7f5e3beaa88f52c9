// Oscillation record and mode value.
#include "gvda/game.h"
#include "gvda/records.h"
#include "12_115.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::camera_steps;

namespace {

constexpr uint32_t mode_value = global::view_scalar;          // f32
constexpr uint32_t last_offset = global::last_offset;         // f32
constexpr uint32_t magnitude = global::magnitude;             // f32; 0 = none
constexpr uint32_t phase = global::data_8033c5b4;             // u16
constexpr uint32_t phase_step = global::oscillation_record;   // s16
constexpr uint32_t decay_step = global::oscillation_record_8033c5b8; // s16

struct Preset {
    int32_t magnitude, decay, phase;
    float limit;
};

void start(uint8_t* rdram, velkor_context* ctx, int32_t m, int32_t decay, int32_t step) {
    call_fn(rdram, ctx, fn::func_8029A3B4, s16_arg(m), s16_arg(decay), s16_arg(step));
}

} // namespace

// Starts an oscillation of magnitude a0, decay step a1 and phase step a2 unless a stronger one runs.
GVDA_FUNC(func_8029A3B4) {
    const float m = static_cast<float>(static_cast<int16_t>(gpr(ctx, reg::a0)));
    if (lwc1(rdram, magnitude) < m) {
        swc1(rdram, magnitude, m);
        sh(rdram, decay_step, static_cast<uint16_t>(gpr(ctx, reg::a1)));
        sh(rdram, phase_step, static_cast<uint16_t>(gpr(ctx, reg::a2)));
    }
}

// Advances the oscillation and adds its offset to the f32 at a0 + 0x1C.
GVDA_FUNC(func_8029A4D0) {
    const uint32_t record = gpr(ctx, reg::a0);
    const float m = lwc1(rdram, magnitude);
    if (m == 0.0f) {
        sh(rdram, phase, 0);
        return;
    }
    const uint16_t p = lhu(rdram, phase);
    swc1(rdram, last_offset, m * cosine(rdram, p) / 256.0f);
    sh(rdram, phase, static_cast<uint16_t>(p + lh(rdram, phase_step)));
    call_fn(rdram, ctx, fn::func_802899CC, magnitude, f32_to_bits(0.0f),
            f32_to_bits(static_cast<float>(lh(rdram, decay_step))));
    swc1(rdram, record + 0x1C, lwc1(rdram, record + 0x1C) + lwc1(rdram, last_offset));
}

GVDA_FUNC(func_8029A5E8) { swc1(rdram, mode_value, 30.0f); }

// Eases the mode value toward 30 by a sixtieth of the gap.
GVDA_FUNC(func_8029A694) {
    const float step = (30.0f - lwc1(rdram, mode_value)) / 60.0f;
    call_fn(rdram, ctx, fn::func_802899CC, mode_value, f32_to_bits(30.0f), f32_to_bits(step));
}

// Moves the mode value toward 45 by 2 a call.
GVDA_FUNC(func_8029A8D0) {
    set_f32(ctx, 12, lwc1(rdram, mode_value));
    set_f32(ctx, 14, 45.0f);
    set_gpr(ctx, reg::a2, f32_to_bits(2.0f));
    set_gpr(ctx, reg::a3, f32_to_bits(2.0f));
    GVDA_CALL(func_8037A8B4);
    swc1(rdram, mode_value, get_f32(ctx, 0));
}

// One of two fixed oscillations by kind a0.
GVDA_FUNC(func_8029ABB0) {
    switch (gpr(ctx, reg::a0) & 0xFF) {
    case 1: start(rdram, ctx, 256, 48, -32768); break;
    case 2: start(rdram, ctx, 1024, 32, 16384); break;
    default: break;
    }
}

// One of four fixed oscillations by kind a0, scaled by the distance of position (a1, a2, a3).
GVDA_FUNC(func_8029AC30) {
    static constexpr Preset presets[] = {
        {256, 48, -32768, 3000.0f}, {2048, 32, 16384, 3000.0f}, {512, 48, -32768, 4000.0f}, {768, 48, -32768, 6000.0f}};
    const uint32_t kind = gpr(ctx, reg::a0) & 0xFF;
    if (kind < 1 || kind > 4) {
        return;
    }
    const uint32_t x = gpr(ctx, reg::a1), y = gpr(ctx, reg::a2), z = gpr(ctx, reg::a3);
    StackFrame frame(ctx, 0x28);
    const Preset& p = presets[kind - 1];
    sw(rdram, frame.outgoing_arg(0), x);
    sw(rdram, frame.outgoing_arg(1), y);
    sw(rdram, frame.outgoing_arg(2), z);
    call_fn(rdram, ctx, fn::func_8029A41C, s16_arg(p.magnitude), s16_arg(p.decay), s16_arg(p.phase), f32_to_bits(p.limit));
}
