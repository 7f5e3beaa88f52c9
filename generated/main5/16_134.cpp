// Overhead view and fixed-point view.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t zoom_offset = global::camera_offset_a;         // s16
constexpr uint32_t fixed_point = global::vector_8032df6c;         // vec3f
constexpr uint32_t fixed_yaw_delta = global::data_8033c774;       // s16
constexpr uint32_t target_floor_height = global::camera_target_status + 0x04; // f32
constexpr uint32_t target_floor_type = global::camera_target_status + 0x08;   // s16
constexpr uint32_t flying_code = 0x000004A8;

// Read-only constants of the game image.
constexpr uint32_t pitch_scale_distance = 0x803371C0;
constexpr uint32_t fixed_focus_lift_factor = 0x80337200;
constexpr uint32_t probe_fraction_x = 0x80337204;
constexpr uint32_t probe_fraction_y = 0x80337208;
constexpr uint32_t probe_fraction_z = 0x8033720C;
constexpr uint32_t floor_none = 0x80337210;

// Distance, pitch and yaw measured into and placed from stack slots of one frame.
struct Polar {
    uint8_t* rdram;
    velkor_context* ctx;
    StackFrame& frame;
    uint32_t dist, pitch, yaw;

    void measure(uint32_t a, uint32_t b) {
        set_args(ctx, {a, b, dist, pitch});
        sw(rdram, frame.outgoing_arg(0), yaw);
        GVDA_CALL(func_8037A69C);
    }
    void place(uint32_t origin, uint32_t out, float d, int16_t p, int16_t y) {
        set_args(ctx, {origin, out, f32_to_bits(d), static_cast<uint32_t>(p)});
        sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(y));
        GVDA_CALL(func_8037A788);
    }
    void place(uint32_t origin, uint32_t out, float d) { place(origin, out, d, lh(rdram, pitch), lh(rdram, yaw)); }
};

} // namespace

// The overhead view: the eye trails behind the target at a steep pitch; v0 = the yaw from
// the focus to the eye.
GVDA_FUNC(func_80283578) {
    const uint32_t v = gpr(ctx, reg::a0);
    const uint32_t focus = v + view::focus;
    const uint32_t eye = v + view::eye;
    const uint32_t t = view_target(rdram);
    const uint32_t t_pos = t + target_position;
    const uint32_t code = lw(rdram, t);

    StackFrame frame(ctx, 0x48);
    Polar polar{rdram, ctx, frame, frame.slot(0x20), frame.slot(0x24), frame.slot(0x26)};
    const uint32_t e = frame.slot(0x28);
    const uint32_t surface = frame.slot(0x34);

    // 1-2: the yaw behind the target; the zoom offset eases toward its target by 20.
    const int16_t behind = static_cast<int16_t>(lh(rdram, t + target_yaw) + 0x8000);
    int16_t want_pitch = 0x1555;
    const float zoom_goal = (lhu(rdram, view_flags) & 0x0010) != 0 ? -600.0f : 0.0f;
    sh(rdram, zoom_offset,
       static_cast<uint16_t>(trunc_w(approach_value(rdram, ctx, static_cast<float>(lh(rdram, zoom_offset)), zoom_goal, 20.0f))));

    // 3-5: the refusal sound, the focus above the target, the present offset.
    GVDA_CALL(func_8028B7C4);
    set_vec3(rdram, focus, lwc1(rdram, t_pos), lwc1(rdram, t_pos + 4) + 50.0f, lwc1(rdram, t_pos + 8));
    polar.measure(focus, eye);

    // 6-7: distance and turn speed; the yaw and pitch move toward their goals.
    float base = 800.0f;
    int32_t step = 0x80;
    if (code == flying_code) {
        base = 1000.0f;
        want_pitch = 0x2800;
        step = 0x100;
    }
    STRETCH16_CALL(func_8028976C, polar.yaw, static_cast<uint32_t>(behind), static_cast<uint32_t>(step));
    STRETCH16_CALL(func_8028976C, polar.pitch, static_cast<uint32_t>(want_pitch), 0x100);

    if (code == flying_code || lh(rdram, target_floor_type) != 10) {
        // 8: the eye at the distance, above the floor below it.
        const float want = base + static_cast<float>(lh(rdram, zoom_offset));
        polar.place(focus, eye, want);
        set_view_flag(rdram, 0x0002);
        const float f = floor_below(rdram, ctx, lwc1(rdram, eye), lwc1(rdram, eye + 4) + 200.0f, lwc1(rdram, eye + 8), surface) + 125.0f;
        if (lwc1(rdram, eye + 4) < f) {
            swc1(rdram, eye + 4, f);
        }
        polar.measure(focus, eye);
        const float again = base + static_cast<float>(lh(rdram, zoom_offset));
        if (lwc1(rdram, polar.dist) < again) {
            polar.place(focus, eye, again);
        }
    } else {
        // 9: over floor type 10 the eye falls toward the target's height and the view tilts down.
        polar.place(focus, e, base + static_cast<float>(lh(rdram, zoom_offset)));
        swc1(rdram, eye, lwc1(rdram, e));
        swc1(rdram, eye + 8, lwc1(rdram, e + 8));
        STRETCH16_CALL(func_802899CC, eye + 4, lw(rdram, t_pos + 4), f32_to_bits(30.0f));
        polar.measure(eye, focus);
        const float dist = lwc1(rdram, polar.dist);
        float s = (dist - base + static_cast<float>(lh(rdram, zoom_offset))) / lwc1(rdram, pitch_scale_distance);
        if (s > 1.0f) {
            s = 1.0f;
        }
        const int16_t pitch = static_cast<int16_t>(lh(rdram, polar.pitch) + trunc_w(s * 4096.0f));
        polar.place(eye, focus, dist, pitch, lh(rdram, polar.yaw));
    }

    // 10.
    const uint32_t yaw = STRETCH16_CALL(func_8028AAD8, focus, eye);
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int16_t>(yaw)));
}

// The fixed-point view: the eye circles a fixed point at 300 on the target's side; v0 =
// the yaw from the focus to the eye.
GVDA_FUNC(func_80284D74) {
    const uint32_t v = gpr(ctx, reg::a0);
    const uint32_t focus = gpr(ctx, reg::a1);
    const uint32_t eye = gpr(ctx, reg::a2);
    const uint32_t t_pos = view_target(rdram) + target_position;

    StackFrame frame(ctx, 0x68);
    Polar polar{rdram, ctx, frame, frame.slot(0x20), frame.slot(0x24), frame.slot(0x26)};
    const uint32_t focus_yaw_at = frame.slot(0x28);
    const uint32_t lift_at = frame.slot(0x2C);
    const uint32_t e = frame.slot(0x30);
    const uint32_t p = frame.slot(0x40);
    const uint32_t surface = frame.slot(0x4C);

    // 1-3.
    STRETCH16_CALL(func_8028BD98, v);
    set_vec3(rdram, fixed_point, -1280.0f, 614.0f, 1740.0f);
    set_args(ctx, {lift_at, f32_to_bits(1.0f), f32_to_bits(200.0f), lift_at});
    sw(rdram, frame.outgoing_arg(0), lw(rdram, fixed_focus_lift_factor));
    sw(rdram, frame.outgoing_arg(1), f32_to_bits(200.0f));
    GVDA_CALL(func_8027FC18);
    swc1(rdram, focus, lwc1(rdram, t_pos));
    swc1(rdram, focus + 8, lwc1(rdram, t_pos + 8));
    const float want_focus_y = lwc1(rdram, t_pos + 4) + 125.0f + lwc1(rdram, lift_at);

    // 4-5: the eye's yaw around the point kept within a quarter turn of the focus's.
    copy_vec3(rdram, e, eye);
    set_args(ctx, {fixed_point, focus, polar.dist, polar.pitch});
    sw(rdram, frame.outgoing_arg(0), focus_yaw_at);
    GVDA_CALL(func_8037A69C);
    polar.measure(fixed_point, e);
    const int16_t focus_yaw = lh(rdram, focus_yaw_at);
    int16_t delta = static_cast<int16_t>(lh(rdram, polar.yaw) - focus_yaw);
    if (delta > 0x4000) {
        delta = 0x4000;
    }
    if (delta < -0x4000) {
        delta = -0x4000;
    }
    sh(rdram, fixed_yaw_delta, static_cast<uint16_t>(delta));
    const int16_t yaw = static_cast<int16_t>(focus_yaw + delta);

    // 6-8: the eye on the circle; its height from the floor below a probe point.
    polar.place(fixed_point, e, 300.0f, 0, yaw);
    const float fx = lwc1(rdram, focus), fy = lwc1(rdram, focus + 4), fz = lwc1(rdram, focus + 8);
    swc1(rdram, p, fx + lwc1(rdram, probe_fraction_x) * (lwc1(rdram, e) - fx));
    swc1(rdram, p + 4, fy + lwc1(rdram, probe_fraction_y) * (lwc1(rdram, e + 4) - fy) + 300.0f);
    swc1(rdram, p + 8, fz + lwc1(rdram, probe_fraction_z) * (lwc1(rdram, e + 8) - fz));
    float g = floor_below(rdram, ctx, lwc1(rdram, p), lwc1(rdram, p + 4) + 50.0f, lwc1(rdram, p + 8), surface);
    if (g != lwc1(rdram, floor_none)) {
        const float under = lwc1(rdram, target_floor_height);
        if (g < under) {
            g = under;
        }
        g += 125.0f;
        swc1(rdram, eye + 4, approach_value(rdram, ctx, lwc1(rdram, eye + 4), g, 30.0f));
    }

    // 9-10.
    STRETCH16_CALL(func_802899CC, focus + 4, f32_to_bits(want_focus_y), f32_to_bits(30.0f));
    swc1(rdram, eye, lwc1(rdram, e));
    swc1(rdram, eye + 8, lwc1(rdram, e + 8));
    const uint32_t result = STRETCH16_CALL(func_8028AAD8, focus, eye);
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int16_t>(result)));
}

// View mode 17: the fixed-point view of the view record's own focus and eye.
GVDA_FUNC(func_802850AC) {
    const uint32_t v = gpr(ctx, reg::a0);
    const uint32_t yaw = STRETCH16_CALL(func_80284D74, v, v + view::focus, v + view::eye);
    sh(rdram, v + 0x3A, static_cast<uint16_t>(yaw));
}
