// Camera set-up handlers: fixed points, heights and mode requests.
#include "gvda/game.h"
#include "gvda/records.h"
#include "12_115.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::camera_steps;

namespace {

// Holds short handlers that move the camera to a fixed point, request a mode or adjust its height.
// Each takes the camera from a0 and passes the work to shared mode routines. Some react only when
// the fixed point really changed, and one reports whether the surface under the subject decided
// the mode.
constexpr uint32_t minimum_height = 0x80337370;     // f32
constexpr uint32_t height_below_minimum = 0x80337374; // f32
constexpr uint32_t fixed_point_mode = 13;

// The fixed camera point (x, y, z); true when it changed.
bool fixed_point(uint8_t* rdram, velkor_context* ctx, uint32_t camera, int32_t x, int32_t y, int32_t z) {
    // s16_arg sign-extends the coordinates for the integer registers: -2974 is passed as
    // 0xFFFFF462.
    return call_fn(rdram, ctx, fn::func_8028D44C, camera, s16_arg(x), s16_arg(y), s16_arg(z)) != 0;
}

void set_mode_4(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t camera = gpr(ctx, reg::a0);
    call_fn(rdram, ctx, fn::func_8028D658, camera);
}

} // namespace

// Mode 14, with the camera raised to the stage's minimum height.
GVDA_FUNC(func_8028DA50) {
    const uint32_t camera = gpr(ctx, reg::a0);
    call_fn(rdram, ctx, fn::func_8028D5AC, camera);
    const uint32_t y = camera + cam::position + 4;
    // The threshold and the new height are separate constants. The two globals are then filled
    // from the camera's own y, so the three heights stay identical.
    if (lwc1(rdram, minimum_height) > lwc1(rdram, y)) {
        swc1(rdram, y, lwc1(rdram, height_below_minimum));
        swc1(rdram, global::camera_extra_height, lwc1(rdram, y));
        swc1(rdram, global::view_work, lwc1(rdram, y));
        sh(rdram, control_bits, lhu(rdram, control_bits) & ~0x1);
    }
}

GVDA_FUNC(func_8028DAEC) {
    const uint32_t camera = gpr(ctx, reg::a0);
    // While mode 13 is active the point is left alone, so repeated calls do not set it again.
    if (cam::mode::load(rdram, camera) != fixed_point_mode) {
        fixed_point(rdram, ctx, camera, -2974, 478, -3975);
    }
}

GVDA_FUNC(func_8028DE90) {
    const uint32_t camera = gpr(ctx, reg::a0);
    call_fn(rdram, ctx, fn::func_8028DCA4, camera, f32_to_bits(1843.0f));
}

// Enters the fixed-point mode from the current mode.
GVDA_FUNC(func_8028E298) {
    const uint32_t camera = gpr(ctx, reg::a0);
    const uint8_t mode = cam::mode::load(rdram, camera);
    if (mode != fixed_point_mode) {
        sh(rdram, control_bits, lhu(rdram, control_bits) & ~0x1);
        // Hands over the mode being left while the camera still holds it; the new mode is stored
        // afterwards.
        call_fn(rdram, ctx, fn::func_8028D888, mode);
        cam::mode::store(rdram, camera, fixed_point_mode);
    }
}

GVDA_FUNC(func_8028E300) {
    const uint32_t camera = gpr(ctx, reg::a0);
    call_fn(rdram, ctx, fn::func_80286088, camera, 17, 20);
}

GVDA_FUNC(func_8028E38C) { set_mode_4(rdram, ctx); }

GVDA_FUNC(func_8028E450) { set_mode_4(rdram, ctx); }

GVDA_FUNC(func_8028E818) {
    const uint32_t camera = gpr(ctx, reg::a0);
    // The follow-up call depends on the result, so an unchanged point does not make the request
    // again.
    if (fixed_point(rdram, ctx, camera, 2115, 260, -772)) {
        call_fn(rdram, ctx, fn::func_8028603C, camera, 20);
    }
}

GVDA_FUNC(func_8028E8A0) { set_mode_4(rdram, ctx); }

GVDA_FUNC(func_8028EAB0) {
    const uint32_t camera = gpr(ctx, reg::a0);
    fixed_point(rdram, ctx, camera, -670, 460, 372);
}

GVDA_FUNC(func_8028EB38) {
    const uint32_t camera = gpr(ctx, reg::a0);
    if (fixed_point(rdram, ctx, camera, 131, 380, -263)) {
        call_fn(rdram, ctx, fn::func_8028603C, camera, 20);
    }
}

// Mode by the surface below the subject, else mode a1 (when non-zero); v0 = 1 when the surface chose.
GVDA_FUNC(func_8028ED30) {
    const uint32_t camera = gpr(ctx, reg::a0);
    // Only the low byte counts, so a1 = 0x100 becomes 0 and means no fallback.
    const uint8_t fallback = static_cast<uint8_t>(gpr(ctx, reg::a1));
    const uint32_t r = call_fn(rdram, ctx, fn::func_8028EC58, camera);
    if (r == 0 && fallback != 0) {
        call_fn(rdram, ctx, fn::func_80286088, camera, fallback, 90);
    }
    // Returns the result of the surface check alone, so v0 is 0 even when the fallback mode was
    // requested.
    set_gpr(ctx, reg::v0, r);
}
