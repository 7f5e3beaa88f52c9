// Spline path evaluation: start, blending weights and the step along the path.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// These three words hold the whole state of a path between calls, so only one path can be in
// progress at a time.
constexpr uint32_t segment = global::address_first_control_point; // u32: first point of the segment
constexpr uint32_t parameter = 0x8038BC94;                        // f32 t
constexpr uint32_t state = 0x8038BC98;                            // s32, 1..5
// A point is four s16: the advance of t in thousandths, then x, y and z from +2.
constexpr uint32_t point_size = 8;

float k(uint8_t* rdram, uint32_t address) { return lwc1(rdram, address); }

} // namespace

// Starts a path at the control point a0.
GVDA_FUNC(func_8037AFB8) {
    sw(rdram, segment, gpr(ctx, reg::a0));
    swc1(rdram, parameter, 0.0f);
    // In state 1 at t = 0 the weights are 1, 0, 0, 0, so the path begins exactly on the first
    // control point.
    sw(rdram, state, 1);
}

// The four blending weights (to a0) of the current segment at t = a1 (f32 bits).
GVDA_FUNC(func_8037ABEC) {
    const uint32_t sp = gpr(ctx, reg::sp);
    sw(rdram, sp + 4, gpr(ctx, reg::a1));
    sw(rdram, sp + 8, gpr(ctx, reg::a2));
    const uint32_t w = gpr(ctx, reg::a0);
    const float t = bits_to_f32(gpr(ctx, reg::a1));
    const float u = 1.0f - t;
    const float u2 = u * u;
    const float u3 = u2 * u;
    const float t2 = t * t;
    const float t3 = t * t2;
    float w0, w1, w2, w3;
    // The state comes from memory, not from a2, which is only spilled.
    switch (lw_s(rdram, state)) {
    case 1:
        w0 = u3;
        w1 = (t3 * 1.75f - t2 * 4.5f) + t * 3.0f;
        w2 = t2 * 1.5f + k(rdram, 0x8038BAAC) * (-t3);
        w3 = k(rdram, 0x8038BAB0) * t3;
        break;
    // At t = 0 w0 is 0.25, the value w1 reaches in state 1 at t = 1, since that point has moved
    // from index 1 to 0.
    case 2:
        w0 = u3 * 0.25f;
        w1 = k(rdram, 0x8038BAB8) + ((k(rdram, 0x8038BAB4) * t3 - t2 * 1.25f) + t * 0.25f);
        w2 = k(rdram, 0x8038BABC) + ((t2 * 0.5f + t3 * (-0.5f)) + t * 0.5f);
        w3 = k(rdram, 0x8038BAC0) * t3;
        break;
    case 3:
        w0 = k(rdram, 0x8038BAC4) * u3;
        w1 = k(rdram, 0x8038BAC8) + (t3 * 0.5f - t2);
        w2 = k(rdram, 0x8038BACC) + ((t2 * 0.5f + t3 * (-0.5f)) + t * 0.5f);
        w3 = k(rdram, 0x8038BAD0) * t3;
        break;
    // States 4 and 5 mirror 2 and 1: u takes the place of t and the weights run in reverse order.
    case 4:
        w0 = k(rdram, 0x8038BAD4) * u3;
        w1 = k(rdram, 0x8038BAD8) + ((u2 * 0.5f + u3 * (-0.5f)) + u * 0.5f);
        w2 = k(rdram, 0x8038BAE0) + ((k(rdram, 0x8038BADC) * u3 - u2 * 1.25f) + u * 0.25f);
        w3 = t3 * 0.25f;
        break;
    case 5:
        w0 = k(rdram, 0x8038BAE4) * u3;
        w1 = u2 * 1.5f + k(rdram, 0x8038BAE8) * (-u3);
        w2 = (u3 * 1.75f - u2 * 4.5f) + u * 3.0f;
        w3 = t3;
        break;
    // Any other state leaves the four words at a0 unwritten.
    default:
        return;
    }
    swc1(rdram, w + 0, w0);
    swc1(rdram, w + 4, w1);
    swc1(rdram, w + 8, w2);
    swc1(rdram, w + 12, w3);
}

// Writes the current path position to the vector a0 and advances; v0 = 1 once the path ended.
GVDA_FUNC(func_8037AFE8) {
    StackFrame frame(ctx, 0x40);
    sw(rdram, frame.slot(0x18), gpr(ctx, reg::s0));
    const uint32_t position = gpr(ctx, reg::a0);
    const uint32_t weights = frame.slot(0x30);
    const uint32_t result = frame.slot(0x28);
    sw(rdram, result, 0);
    // The loop below adds to the position, so the vector must be given its starting value first.
    set_gpr(ctx, reg::a1, global::position_sum_start);
    GVDA_CALL(func_80378800);
    set_gpr(ctx, reg::a0, weights);
    set_gpr(ctx, reg::a1, lw(rdram, parameter));
    set_gpr(ctx, reg::a2, lw(rdram, state));
    GVDA_CALL(func_8037ABEC);
    for (uint32_t i = 0; i < 4; ++i) {
        sw(rdram, frame.slot(0x2C), i);
        const float wi = lwc1(rdram, weights + 4 * i);
        const uint32_t p = lw(rdram, segment) + point_size * i;
        for (uint32_t c = 0; c < 3; ++c) {
            swc1(rdram, position + 4 * c, lwc1(rdram, position + 4 * c) + wi * static_cast<float>(lh(rdram, p + 2 + 2 * c)));
        }
    }
    // The position above used the old t, so the first call yields t = 0. A halfword of 50 adds
    // 0.05, or 20 calls per segment.
    float t = lwc1(rdram, parameter) + static_cast<float>(lh(rdram, lw(rdram, segment))) / 1000.0f;
    if (t >= 1.0f) {
        // Moving on by one point keeps three of the four points in the next segment.
        const uint32_t next = lw(rdram, segment) + point_size;
        sw(rdram, segment, next);
        // Keeps the excess, so 1.02 continues at 0.02. At most one segment is passed per call.
        t = t - 1.0f;
        const int32_t s = lw_s(rdram, state);
        if (s == 3) {
            // Looks at the advance of the new segment's third point: zero there starts the closing
            // states, and the two points after it are still blended in state 5.
            sw(rdram, state, lh(rdram, next + 0x10) == 0 ? 4 : 3);
        } else if (s == 5) {
            // The state stays 5 although the segment has already moved on; a new path needs
            // func_8037AFB8 first.
            sw(rdram, result, 1);
        } else {
            sw(rdram, state, static_cast<uint32_t>(s + 1));
        }
    }
    swc1(rdram, parameter, t);
    set_gpr(ctx, reg::v0, lw(rdram, result));
    set_gpr(ctx, reg::s0, lw(rdram, frame.slot(0x18)));
}
