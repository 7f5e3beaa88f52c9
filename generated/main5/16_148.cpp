// View sequence steps (0x802962F0-0x802973B0): the sequence end, an offset focus, a turning focus and two scripts.
#include "16_145.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t origin = global::sequence_vector_blocks_8033cb60;   // vec3f
constexpr uint32_t offset = global::previous_level;                    // vec3f 0x8033CB3C
constexpr uint32_t angles = global::previous_level_8033cb78;           // three s16 0x8033CB78
constexpr uint32_t far_point = global::sequence_vector_blocks_8033cb18; // vec3f
constexpr uint32_t pitch_change = global::sequence_angles;             // s16 0x8033CA7C
constexpr uint32_t yaw_change = global::angle_changes;                 // s16 0x8033CA7E
constexpr uint32_t previous_level = global::previous_place_code;       // s32 0x8032DF3C

// Read-only fractions of the game image.
constexpr uint32_t fraction_x = 0x80337418;
constexpr uint32_t fraction_y = 0x8033741C;
constexpr uint32_t fraction_z = 0x80337420;
constexpr uint32_t fraction_other_y = 0x80337424;

} // namespace

// Ends the sequence.
GVDA_FUNC(func_802962F0) {
    set_view_flag(rdram, 0x4000);
    sb(rdram, gpr(ctx, reg::a0) + view::sequence, 0);
}

// The focus at the turned offset, drawn part of the way from the eye toward the target.
GVDA_FUNC(func_8029652C) {
    const uint32_t v = gpr(ctx, reg::a0);
    const uint32_t focus = v + view::focus;
    const uint32_t eye = v + view::eye;
    STRETCH16_CALL(func_8028CBF0, focus, origin, offset, angles);
    const uint32_t t = view_target(rdram) + target_position;
    const int32_t level = lw_s(rdram, previous_level);
    if (level == 28 || level == 7 || level == 15 || level == 31) {
        const uint32_t fractions[3] = {fraction_x, fraction_y, fraction_z};
        for (uint32_t i = 0; i < 3; ++i) {
            const float e = lwc1(rdram, eye + 4 * i);
            swc1(rdram, focus + 4 * i, e + lwc1(rdram, fractions[i]) * (lwc1(rdram, t + 4 * i) - e));
        }
    } else {
        const float e = lwc1(rdram, eye + 4);
        swc1(rdram, focus + 4, e + lwc1(rdram, fraction_other_y) * (lwc1(rdram, t + 4) - e));
    }
}

// The offset's x eases toward -24.
GVDA_FUNC(func_8029665C) { ease_toward(rdram, ctx, offset, -24.0f, 0.05f); }

// The offset view's set-up from the target.
GVDA_FUNC(func_8029695C) {
    const uint32_t t = view_target(rdram);
    copy_point(rdram, ctx, origin, t + target_position);
    STRETCH16_CALL(func_8037893C, angles, t + target_angles);
    set_vec3(rdram, offset, -42.0f, 350.0f, 727.0f);
    set_vec3(rdram, far_point, 107.0f, 226.0f, 1187.0f);
}

GVDA_FUNC(func_802969F8) {
    const uint32_t v = gpr(ctx, reg::a0);
    sequence_step(rdram, ctx, 0x8029695C, v, 0, 0);
    sequence_step(rdram, ctx, 0x802963B8, v, 0, every_frame);
    sequence_step(rdram, ctx, 0x8029652C, v, 0, every_frame);
}

// The focus 110 above the target, turned about the eye by a yaw change growing to 2048.
GVDA_FUNC(func_80296EB4) {
    const uint32_t v = gpr(ctx, reg::a0);
    const uint32_t t = view_target(rdram) + target_position;
    set_vec3(rdram, v + view::focus, lwc1(rdram, t), lwc1(rdram, t + 4) + 110.0f, lwc1(rdram, t + 8));
    STRETCH16_CALL(func_8028976C, yaw_change, 2048, 32);
    STRETCH16_CALL(func_802909D0, v, static_cast<uint32_t>(lh(rdram, pitch_change)), static_cast<uint32_t>(lh(rdram, yaw_change)));
}

// An empty step.
GVDA_FUNC(func_802972EC) {}

GVDA_FUNC(func_802973B0) {
    const uint32_t v = gpr(ctx, reg::a0);
    sequence_step(rdram, ctx, 0x80297148, v, 0, 0);
    sequence_step(rdram, ctx, 0x8029720C, v, 0, 123);
    sequence_step(rdram, ctx, 0x80297300, v, 124, every_frame);
    sequence_step(rdram, ctx, 0x80297384, v, 79, 79);
    sequence_step(rdram, ctx, 0x80297290, v, 70, 110);
    sequence_step(rdram, ctx, 0x802972EC, v, 112, 112);
}
