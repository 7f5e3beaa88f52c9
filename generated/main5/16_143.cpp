// View region routines: fixed eye points, mode changes, eye height limits and floor-type rules.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t floor_height = global::camera_status_height;  // f32 0x8033C5EC
constexpr uint32_t floor_type = global::data_8033c5f0;           // s16
constexpr uint32_t set_up_floor = global::view_set_up;           // f32 0x8033C604
constexpr uint32_t work_height = global::view_work;              // f32 0x8033C6A8
constexpr uint32_t mode14_yaw = global::view_flags_8033c776;     // s16
constexpr uint32_t turn_pending = global::yaw_hold_counter;      // s16

// Read-only limits of the game image.
constexpr uint32_t floor_limit = 0x80337388;
constexpr uint32_t eye_floor_limit = 0x8033738C;

void change_mode(uint8_t* rdram, velkor_context* ctx, uint32_t v, int16_t mode, int16_t frames) {
    STRETCH16_CALL(func_80286088, v, static_cast<uint32_t>(mode), static_cast<uint32_t>(frames));
}

// The fixed eye point (x, y, z); a changed point starts a transition of 20 frames when `transition`.
void fixed_point(uint8_t* rdram, velkor_context* ctx, int16_t x, int16_t y, int16_t z, bool transition) {
    const uint32_t v = gpr(ctx, reg::a0);
    const uint32_t changed =
        STRETCH16_CALL(func_8028D44C, v, static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(z));
    if (transition && changed != 0) {
        STRETCH16_CALL(func_8028603C, v, 20);
    }
}

} // namespace

// Mode 14 facing a quarter turn.
GVDA_FUNC(func_8028DA18) {
    const uint32_t v = gpr(ctx, reg::a0);
    STRETCH16_CALL(func_8028D5AC, v);
    sh(rdram, mode14_yaw, 0x4000);
}

// Keeps the eye 400 below the height a1 while the target's floor lies lower.
GVDA_FUNC(func_8028DCA4) {
    const uint32_t v = gpr(ctx, reg::a0);
    const float y = bits_to_f32(gpr(ctx, reg::a1));
    const float floor = lwc1(rdram, floor_height);
    if (floor < y - 100.0f && floor < lwc1(rdram, set_up_floor)) {
        const float eye_y = y - 400.0f;
        swc1(rdram, v + view::eye + 4, eye_y);
        swc1(rdram, work_height, eye_y);
        swc1(rdram, work_eye + 4, eye_y);
    }
}

// Drops the eye to -800 at 300 from the focus.
GVDA_FUNC(func_8028DD48) {
    const uint32_t v = gpr(ctx, reg::a0);
    if (!(lwc1(rdram, v + view::eye + 4) > -102.0f)) {
        return;
    }
    StackFrame frame(ctx, 0x28);
    const uint32_t dist = frame.slot(0x18);
    const uint32_t pitch = frame.slot(0x1C);
    const uint32_t yaw = frame.slot(0x1E);
    set_args(ctx, {v + view::focus, work_eye, dist, pitch});
    sw(rdram, frame.outgoing_arg(0), yaw);
    GVDA_CALL(func_8037A69C);
    set_args(ctx, {v + view::focus, work_eye, f32_to_bits(300.0f), static_cast<uint32_t>(lh(rdram, pitch))});
    sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(lh(rdram, yaw)));
    GVDA_CALL(func_8037A788);
    swc1(rdram, work_eye + 4, -800.0f);
    swc1(rdram, v + view::eye + 4, -800.0f);
    swc1(rdram, work_height, -800.0f);
    clear_view_flag(rdram, 0x0001);
}

// The height limit at 2355.
GVDA_FUNC(func_8028DE5C) {
    STRETCH16_CALL(func_8028DCA4, gpr(ctx, reg::a0), f32_to_bits(2355.0f));
}

// Mode 4 in 90 frames; no further region routine runs this frame.
GVDA_FUNC(func_8028DF24) {
    set_view_flag(rdram, 0x1000);
    change_mode(rdram, ctx, gpr(ctx, reg::a0), 4, 90);
}

// A fixed eye over a high floor while the eye's own floor lies low and no turn runs.
GVDA_FUNC(func_8028E164) {
    const uint32_t v = gpr(ctx, reg::a0);
    const uint32_t eye = v + view::eye;
    StackFrame frame(ctx, 0x20);
    const uint32_t surface = frame.slot(0x18);
    const float h = floor_below(rdram, ctx, lwc1(rdram, eye), lwc1(rdram, eye + 4), lwc1(rdram, eye + 8), surface);
    if (lwc1(rdram, floor_height) > lwc1(rdram, floor_limit) && h < lwc1(rdram, eye_floor_limit) && lh(rdram, turn_pending) == 0) {
        set_vec3(rdram, eye, -227.0f, 1425.0f, 1533.0f);
    }
}

GVDA_FUNC(func_8028E5CC) { fixed_point(rdram, ctx, 3529, 340, -1384, false); }

GVDA_FUNC(func_8028E604) { fixed_point(rdram, ctx, -500, 740, -1306, false); }

GVDA_FUNC(func_8028E6C4) { fixed_point(rdram, ctx, -1542, 320, -307, true); }

GVDA_FUNC(func_8028E714) {
    sb(rdram, gpr(ctx, reg::a0) + 0x64, 1);
    fixed_point(rdram, ctx, -1542, 320, -307, false);
}

GVDA_FUNC(func_8028E7C8) { fixed_point(rdram, ctx, 1371, 360, -1302, true); }

GVDA_FUNC(func_8028EA60) { fixed_point(rdram, ctx, 3502, 440, 1217, true); }

GVDA_FUNC(func_8028EAE8) { fixed_point(rdram, ctx, -670, 460, 372, true); }

// Mode by the target's floor type; v0 = 1 when a change was requested.
GVDA_FUNC(func_8028EC58) {
    const uint32_t v = gpr(ctx, reg::a0);
    int16_t mode = 0;
    switch (lh(rdram, floor_type)) {
    case 11:
    case 121:
        mode = 4;
        break;
    case 102:
        mode = 16;
        break;
    default:
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    change_mode(rdram, ctx, v, mode, 90);
    set_gpr(ctx, reg::v0, 1);
}
