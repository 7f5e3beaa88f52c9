// View sequence steps (0x80290864-0x80291E84): saving the view, path moves, approaches and one script.
#include "16_145.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t saved_eye = global::saved_second_point;          // vec3f 0x8033C828
constexpr uint32_t saved_focus = global::saved_first_point;         // vec3f 0x8033C834
constexpr uint32_t eye_path = 0x8032EFA0;                           // game image
constexpr uint32_t focus_path = 0x8032EFF0;                         // game image
constexpr uint32_t path_segment = global::camera_path_segment;      // word
constexpr uint32_t path_fraction = global::camera_path_fraction;    // word
constexpr uint32_t turn_angles = global::sequence_angles;           // vec3s 0x8033CA7C
constexpr uint32_t drift = global::data_8033caac;                   // vec3f
constexpr uint32_t sway = global::data_8033cab4;                    // f32
constexpr uint32_t far_point = global::sequence_vector_blocks;      // vec3f 0x8033CAF4
constexpr uint32_t far_lift = global::data_8033cb1c;                // f32
constexpr uint32_t far_drop = global::data_8033cb20;                // f32

// Read-only fractions of the game image.
constexpr uint32_t eye_fraction_z = 0x803373C4;
constexpr uint32_t focus_fraction_z = 0x803373C8;
constexpr uint32_t far_fraction_z = 0x803373D8;

void follow_path(uint8_t* rdram, velkor_context* ctx, uint32_t point, uint32_t path) {
    STRETCH16_CALL(func_802882E4, point, path, path_segment, path_fraction);
}

} // namespace

// Saves the eye and the focus column over the target for the end of a sequence.
GVDA_FUNC(func_80290864) {
    const uint32_t v = gpr(ctx, reg::a0);
    STRETCH16_CALL(func_8029051C, v);
    const uint32_t t = view_target(rdram) + target_position;
    copy_point(rdram, ctx, saved_eye, v + view::eye);
    set_vec3(rdram, saved_focus, lwc1(rdram, t), lwc1(rdram, v + view::focus + 4), lwc1(rdram, t + 8));
}

// The view effect presets 1.
GVDA_FUNC(func_80290A5C) {
    STRETCH16_CALL(func_8027F8B8, 1);
    STRETCH16_CALL(func_8029ABB0, 1);
}

// An empty step.
GVDA_FUNC(func_80290C1C) {}

// The eye and the focus follow their paths.
GVDA_FUNC(func_80290EB0) {
    const uint32_t v = gpr(ctx, reg::a0);
    follow_path(rdram, ctx, v + view::eye, eye_path);
    follow_path(rdram, ctx, v + view::focus, focus_path);
}

// The view at the first points of the two paths; the stick turns it within limits.
GVDA_FUNC(func_80290F8C) {
    const uint32_t v = gpr(ctx, reg::a0);
    set_vec3(rdram, v + view::focus, static_cast<float>(lh(rdram, focus_path + 2)),
             static_cast<float>(lh(rdram, focus_path + 4)) + 80.0f, static_cast<float>(lh(rdram, focus_path + 6)));
    set_vec3(rdram, v + view::eye, static_cast<float>(lh(rdram, eye_path + 2)), static_cast<float>(lh(rdram, eye_path + 4)),
             static_cast<float>(lh(rdram, eye_path + 6)) + 150.0f);
    StackFrame frame(ctx, 0x18);
    set_args(ctx, {v, static_cast<uint32_t>(-2048), 8192, static_cast<uint32_t>(-8192)});
    sw(rdram, frame.outgoing_arg(0), 8192);
    GVDA_CALL(func_8029053C);
}

// Eye and focus approach two fixed points.
GVDA_FUNC(func_802916B8) {
    const uint32_t v = gpr(ctx, reg::a0);
    STRETCH16_CALL(func_8029AB94, 2);
    approach_values(rdram, ctx, v + view::eye, -250.0f, 966.0f, -1111.0f, 0.2f, 0.1f, lw(rdram, eye_fraction_z));
    approach_values(rdram, ctx, v + view::focus, 233.0f, 1068.0f, -1298.0f, 0.2f, 0.1f, lw(rdram, focus_fraction_z));
}

// The script: three steps on frame 0, one to frame 499, one from 500 on; events at 600-710.
GVDA_FUNC(func_80291870) {
    const uint32_t v = gpr(ctx, reg::a0);
    sequence_step(rdram, ctx, 0x80290E74, v, 0, 0);
    sequence_step(rdram, ctx, 0x802917E4, v, 0, 0);
    sequence_step(rdram, ctx, 0x8029184C, v, 0, 499);
    sequence_step(rdram, ctx, 0x802917E4, v, 500, every_frame);
    for (int16_t frame : {600, 608, 624, 710}) {
        sequence_event(rdram, ctx, 8, frame);
    }
}

// Turn angles from the target's yaw; the drift is cleared.
GVDA_FUNC(func_80291AB4) {
    STRETCH16_CALL(func_8037897C, turn_angles, 0, static_cast<uint32_t>(lh(rdram, view_target(rdram) + target_yaw)), 0);
    set_vec3(rdram, drift, 0.0f, 0.0f, 0.0f);
}

// The sway settles; the eye drifts a hundredth of the way toward the target.
GVDA_FUNC(func_80291B68) {
    const uint32_t v = gpr(ctx, reg::a0);
    step_toward(rdram, ctx, sway, 0.0f, 2.0f);
    sw(rdram, drift, 0);
    const uint32_t t = view_target(rdram) + target_position;
    ease_toward(rdram, ctx, v + view::eye, lwc1(rdram, t), 0.01f);
    ease_toward(rdram, ctx, v + view::eye + 8, lwc1(rdram, t + 8), 0.01f);
}

// The far point and its two heights approach their goals.
GVDA_FUNC(func_80291E84) {
    approach_values(rdram, ctx, far_point, -600.0f, 0.0f, -400.0f, 0.05f, 0.05f, lw(rdram, far_fraction_z));
    step_toward(rdram, ctx, far_lift, 0.0f, 2.0f);
    step_toward(rdram, ctx, far_drop, -200.0f, 6.0f);
}
