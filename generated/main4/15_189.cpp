// Formatted printing, matrix builders, string length and division.
#include "gvda/game.h"
#include "gvda/records.h"
#include "gvda/walk.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t buffer_output_routine = 0x8032255C;
constexpr uint32_t degrees_to_radians_image = 0x80338D70; // f32 of the game image
constexpr uint32_t degrees_to_radians = 0x803670E0;       // f32 working copy

void set_element(uint8_t* rdram, uint32_t m, int r, int c, float v) { swc1(rdram, m + 16 * r + 4 * c, v); }

// Converts the f32 matrix at `m` into the fixed-point matrix at `destination`.
void to_fixed_point(uint8_t* rdram, velkor_context* ctx, uint32_t m, uint32_t destination) {
    set_gpr(ctx, reg::a0, m);
    set_gpr(ctx, reg::a1, destination);
    GVDA_CALL(func_80329450);
}

} // namespace

// Formats a1 and the arguments after it into the buffer a0 and ends it with a zero byte; v0
// the count, negative on failure.
GVDA_FUNC(func_803224F0) {
    StackFrame frame(ctx, 0x18);
    const uint32_t caller_args = frame.slot(frame.size());
    const uint32_t buffer = gpr(ctx, reg::a0);
    sw(rdram, caller_args + 4, gpr(ctx, reg::a1));
    sw(rdram, caller_args + 8, gpr(ctx, reg::a2));
    sw(rdram, caller_args + 12, gpr(ctx, reg::a3));
    set_gpr(ctx, reg::a2, gpr(ctx, reg::a1));
    set_gpr(ctx, reg::a0, buffer_output_routine);
    set_gpr(ctx, reg::a1, buffer);
    set_gpr(ctx, reg::a3, caller_args + 8);
    GVDA_CALL(func_80326260);
    const int32_t count = gpr_s(ctx, reg::v0);
    if (count >= 0) {
        sb(rdram, buffer + static_cast<uint32_t>(count), 0);
    }
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(count));
}

// Rotation matrix a0 by the angle a1 (degrees, f32) about the axis a2, a3, stack word 0,
// which it normalises in place.
GVDA_FUNC(func_803256E0) {
    StackFrame frame(ctx, 0x30);
    const uint32_t caller_args = frame.slot(frame.size());
    const uint32_t m = gpr(ctx, reg::a0);
    const float angle = bits_to_f32(gpr(ctx, reg::a1));
    sw(rdram, caller_args + 8, gpr(ctx, reg::a2));
    sw(rdram, caller_args + 12, gpr(ctx, reg::a3));
    const uint32_t axis_z = caller_args + 16;

    swc1(rdram, degrees_to_radians, lwc1(rdram, degrees_to_radians_image));
    set_gpr(ctx, reg::a0, caller_args + 8);
    set_gpr(ctx, reg::a1, caller_args + 12);
    set_gpr(ctx, reg::a2, axis_z);
    GVDA_CALL(func_803296C0);

    const float a = angle * lwc1(rdram, degrees_to_radians);
    set_f32(ctx, 12, a);
    GVDA_CALL(func_80325480);
    const float s = get_f32(ctx, 0);
    set_f32(ctx, 12, a);
    GVDA_CALL(func_80325310);
    const float c = get_f32(ctx, 0);
    const float t = 1.0f - c;

    set_gpr(ctx, reg::a0, m);
    GVDA_CALL(func_80329550);
    const float x = lwc1(rdram, caller_args + 8);
    const float y = lwc1(rdram, caller_args + 12);
    const float z = lwc1(rdram, axis_z);
    set_element(rdram, m, 0, 0, x * x + (1.0f - x * x) * c);
    set_element(rdram, m, 0, 1, x * y * t + z * s);
    set_element(rdram, m, 0, 2, x * z * t - y * s);
    set_element(rdram, m, 1, 0, x * y * t - z * s);
    set_element(rdram, m, 1, 1, y * y + (1.0f - y * y) * c);
    set_element(rdram, m, 1, 2, y * z * t + x * s);
    set_element(rdram, m, 2, 0, x * z * t + y * s);
    set_element(rdram, m, 2, 1, y * z * t - x * s);
    set_element(rdram, m, 2, 2, z * z + (1.0f - z * z) * c);
}

// Fixed-point rotation matrix a0 by the angle a1 about the axis a2, a3, stack word 0.
GVDA_FUNC(func_80325874) {
    const uint32_t axis_z = stack_arg(rdram, ctx, 0);
    StackFrame frame(ctx, 0x68);
    const uint32_t destination = gpr(ctx, reg::a0);
    const uint32_t m = frame.slot(0x20);
    sw(rdram, frame.outgoing_arg(0), axis_z);
    set_gpr(ctx, reg::a0, m);
    GVDA_CALL(func_803256E0);
    to_fixed_point(rdram, ctx, m, destination);
}

// Scale matrix a0 by a1, a2, a3 (f32).
GVDA_FUNC(func_803258D0) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint32_t x = gpr(ctx, reg::a1), y = gpr(ctx, reg::a2), z = gpr(ctx, reg::a3);
    GVDA_CALL(func_80329550);
    sw(rdram, m + 0x00, x);
    sw(rdram, m + 0x14, y);
    sw(rdram, m + 0x28, z);
    set_element(rdram, m, 3, 3, 1.0f);
}

// Fixed-point scale matrix a0 by a1, a2, a3 (f32).
GVDA_FUNC(func_80325924) {
    StackFrame frame(ctx, 0x60);
    const uint32_t destination = gpr(ctx, reg::a0);
    const uint32_t m = frame.slot(0x18);
    set_gpr(ctx, reg::a0, m);
    GVDA_CALL(func_803258D0);
    to_fixed_point(rdram, ctx, m, destination);
}

// Length of the zero-terminated text a0.
GVDA_FUNC(func_8032741C) {
    const uint32_t text = gpr(ctx, reg::a0);
    uint32_t p = text;
    // A text without its end stops at the size of RDRAM.
    BoundedWalk walk(0x800000, "text length");
    while (walk.next() && lbu(rdram, p) != 0) {
        ++p;
    }
    set_gpr(ctx, reg::v0, p - text);
}

// Fixed-point identity matrix a0.
GVDA_FUNC(func_803295D8) {
    StackFrame frame(ctx, 0x60);
    const uint32_t destination = gpr(ctx, reg::a0);
    const uint32_t m = frame.slot(0x18);
    set_gpr(ctx, reg::a0, m);
    GVDA_CALL(func_80329550);
    to_fixed_point(rdram, ctx, m, destination);
}

// Divides a1 by a2 into the record a0 {quotient, remainder}, a negative quotient with a
// positive remainder moved up by one; v0 = a0.
GVDA_FUNC(func_8032B160) {
    const uint32_t record = gpr(ctx, reg::a0);
    const int32_t n = gpr_s(ctx, reg::a1);
    const int32_t d = gpr_s(ctx, reg::a2);
    int32_t q = static_cast<int32_t>(div32(n, d).lo);
    // No break address is known for this division: the function's own, and 24 bytes on.
    division_guard(n, d, 0x8032B160, 0x8032B160 + 24);
    int32_t r = static_cast<int32_t>(static_cast<uint32_t>(n) - static_cast<uint32_t>(d) * static_cast<uint32_t>(q));
    if (q < 0 && r >= 1) {
        q += 1;
        r = static_cast<int32_t>(static_cast<uint32_t>(r) - static_cast<uint32_t>(d));
    }
    sw(rdram, record + 0, static_cast<uint32_t>(q));
    sw(rdram, record + 4, static_cast<uint32_t>(r));
    set_gpr(ctx, reg::v0, record);
}
