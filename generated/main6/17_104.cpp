// Angle, arctangent and approach routines.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// The f64 scale of the angle conversion, in the engine segment's data.
constexpr uint32_t angle_unit_scale = 0x8038BA90;
// The last entry of the arctangent table (tangent 1024/1024).
constexpr int32_t arctangent_last = 1024;

} // namespace

// dest = origin + the point at distance a2 along pitch a3 and yaw (stack word, low half).
GVDA_FUNC(func_8037A788) {
    const uint32_t sp = gpr(ctx, reg::sp);
    const uint32_t origin = gpr(ctx, reg::a0);
    const uint32_t dest = gpr(ctx, reg::a1);
    sw(rdram, sp + 8, gpr(ctx, reg::a2));
    const float d = lwc1(rdram, sp + 8);
    const int16_t pitch = static_cast<int16_t>(gpr(ctx, reg::a3));
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(static_cast<int32_t>(pitch)));
    const int16_t yaw = lh(rdram, sp + 0x12);
    swc1(rdram, dest + 0, lwc1(rdram, origin + 0) + (cosine(rdram, pitch) * d) * sine(rdram, yaw));
    swc1(rdram, dest + 4, lwc1(rdram, origin + 4) + d * sine(rdram, pitch));
    swc1(rdram, dest + 8, lwc1(rdram, origin + 8) + (cosine(rdram, pitch) * d) * cosine(rdram, yaw));
}

// Moves an integer toward a target by a step up or down, not past it.
GVDA_FUNC(func_8037A860) {
    const int32_t current = gpr_s(ctx, reg::a0);
    const int32_t target = gpr_s(ctx, reg::a1);
    int32_t r;
    if (current < target) {
        r = static_cast<int32_t>(static_cast<uint32_t>(current) + gpr(ctx, reg::a2));
        if (target < r) {
            r = target;
        }
    } else {
        r = static_cast<int32_t>(static_cast<uint32_t>(current) - gpr(ctx, reg::a3));
        if (r < target) {
            r = target;
        }
    }
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(r));
}

// Moves a float toward a target by a step up or down, not past it.
GVDA_FUNC(func_8037A8B4) {
    const uint32_t sp = gpr(ctx, reg::sp);
    sw(rdram, sp + 8, gpr(ctx, reg::a2));
    sw(rdram, sp + 12, gpr(ctx, reg::a3));
    const float current = get_f32(ctx, 12);
    const float target = get_f32(ctx, 14);
    float r;
    if (current < target) {
        r = current + lwc1(rdram, sp + 8);
        if (target < r) {
            r = target;
        }
    } else {
        r = current - lwc1(rdram, sp + 12);
        if (target > r) {
            r = target;
        }
    }
    set_f32(ctx, 12, r);
    set_f32(ctx, 0, r);
}

// The arctangent table's angle for the tangent f12 / f14 (0 <= f12 <= f14).
GVDA_FUNC(func_8037A924) {
    StackFrame frame(ctx, 8);
    const float num = get_f32(ctx, 12);
    const float den = get_f32(ctx, 14);
    int32_t k = 0;
    if (den != 0.0f) {
        k = trunc_w((num / den) * 1024.0f + 0.5f);
        // An index past the table (a ratio outside 0..1) reads its nearest end.
        k = k < 0 ? 0 : (k > arctangent_last ? arctangent_last : k);
    }
    sh(rdram, frame.slot(6), lhu(rdram, global::arctangent_table + 2 * static_cast<uint32_t>(k)));
    set_gpr(ctx, reg::v0, lhu(rdram, frame.slot(6)));
}

// Angle of the vector (f12, f14), from the +f12 axis toward +f14.
GVDA_FUNC(func_8037A9A8) {
    StackFrame frame(ctx, 0x20);
    sw(rdram, frame.slot(0x14), gpr(ctx, reg::ra));
    const uint32_t a_slot = frame.slot(0x20);
    const uint32_t b_slot = frame.slot(0x24);
    swc1(rdram, a_slot, get_f32(ctx, 12));
    swc1(rdram, b_slot, get_f32(ctx, 14));
    const auto table = [&](float p, float q) {
        set_f32(ctx, 12, p);
        set_f32(ctx, 14, q);
        GVDA_CALL(func_8037A924);
        return gpr(ctx, reg::v0);
    };
    const auto negate = [&](uint32_t slot) {
        swc1(rdram, slot, -lwc1(rdram, slot));
        return lwc1(rdram, slot);
    };
    uint32_t r;
    if (lwc1(rdram, b_slot) >= 0.0f) {
        if (lwc1(rdram, a_slot) >= 0.0f) {
            const float a = lwc1(rdram, a_slot);
            const float b = lwc1(rdram, b_slot);
            r = a >= b ? table(b, a) : 0x4000 - table(a, b);
        } else {
            const float a = negate(a_slot);
            const float b = lwc1(rdram, b_slot);
            r = a < b ? table(a, b) + 0x4000 : 0x8000 - table(b, a);
        }
    } else {
        const float b = negate(b_slot);
        if (lwc1(rdram, a_slot) < 0.0f) {
            const float a = negate(a_slot);
            r = a >= b ? table(b, a) + 0x8000 : 0xC000 - table(a, b);
        } else {
            const float a = lwc1(rdram, a_slot);
            r = a < b ? table(a, b) + 0xC000 : 0u - table(b, a);
        }
    }
    sh(rdram, frame.slot(0x1E), static_cast<uint16_t>(r));
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, frame.slot(0x1E)))));
}

// The angle of func_8037A9A8 in the units of the scale at 0x8038BA90 per half turn.
GVDA_FUNC(func_8037AB88) {
    StackFrame frame(ctx, 0x18);
    GVDA_CALL(func_8037A9A8);
    const int16_t r = static_cast<int16_t>(gpr(ctx, reg::v0));
    const double k = ldc1(rdram, angle_unit_scale);
    set_f32(ctx, 0, static_cast<float>((static_cast<double>(r) * k) / 32768.0));
}
