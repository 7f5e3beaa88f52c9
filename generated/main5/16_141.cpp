// View utilities.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t curve_steps = global::wobble_amplitude_request;    // s16
constexpr uint32_t curve_speed = global::speed_along_curve;           // f32
constexpr uint32_t effect_strength = global::magnitude;               // f32
constexpr uint32_t effect_tag_1 = global::oscillation_record_8033c5b8; // s16
constexpr uint32_t effect_tag_2 = global::oscillation_record;         // s16
constexpr uint32_t area_frames = global::data_8033c598;               // u8
constexpr uint32_t area_table = 0x8032F870;                           // u8 per pair of stages
constexpr int32_t area_table_last = 18;

struct Preset {
    int16_t steps;
    uint32_t speed; // f32 of the game image
};
constexpr Preset presets[] = {{1536, 0x8033731C}, {1536, 0x80337328}, {1536, 0x8033732C},
                              {4096, 0x80337324}, {1024, 0x80337330}, {768, 0x80337320}};

} // namespace

// Curve-movement preset a0 (1..6); any other value stops the movement.
GVDA_FUNC(func_80288888) {
    const uint32_t preset = gpr(ctx, reg::a0) & 0xFF;
    if (preset >= 1 && preset <= 6) {
        sh(rdram, curve_steps, static_cast<uint16_t>(presets[preset - 1].steps));
        swc1(rdram, curve_speed, lwc1(rdram, presets[preset - 1].speed));
    } else {
        sh(rdram, curve_steps, 0);
        swc1(rdram, curve_speed, 0.0f);
    }
}

// v0 = 1 when the followed position lies less than 100 from the point (f12, f14, a2).
GVDA_FUNC(func_802892D8) {
    StackFrame frame(ctx, 0x28);
    const uint32_t point = frame.slot(0x18);
    set_vec3(rdram, point, get_f32(ctx, 12), get_f32(ctx, 14), bits_to_f32(gpr(ctx, reg::a2)));
    set_args(ctx, {view_target(rdram) + target_position, point});
    GVDA_CALL(func_8028AC28);
    set_gpr(ctx, reg::v0, get_f32(ctx, 0) < 100.0f ? 1 : 0);
}

// Moves point a0 toward point a1 by the fractions a2, a3 and [sp+0x10], axis by axis.
GVDA_FUNC(func_80289610) {
    const uint32_t a = gpr(ctx, reg::a0);
    const uint32_t b = gpr(ctx, reg::a1);
    const uint32_t fractions[3] = {gpr(ctx, reg::a2), gpr(ctx, reg::a3), stack_arg(rdram, ctx, 0)};
    for (uint32_t i = 0; i < 3; ++i) {
        set_args(ctx, {a + 4 * i, lw(rdram, b + 4 * i), fractions[i]});
        GVDA_CALL(func_802893F4);
    }
}

// v0 = the strength of an effect of base a0 and radius a1 at the point (a2, a3, [sp+0x10])
// as the view's eye sees it: fading with the distance past 2000, halved outside the window.
GVDA_FUNC(func_80289D20) {
    const int16_t base = static_cast<int16_t>(gpr(ctx, reg::a0));
    const float radius = bits_to_f32(gpr(ctx, reg::a1));
    const uint32_t point_z = stack_arg(rdram, ctx, 0);
    StackFrame frame(ctx, 0x48);
    const uint32_t point = frame.slot(0x30);
    const uint32_t distance = frame.slot(0x2C);
    const uint32_t pitch = frame.slot(0x28);
    const uint32_t yaw = frame.slot(0x26);
    const uint32_t focus_pitch = frame.slot(0x24);
    const uint32_t focus_yaw = frame.slot(0x22);
    sw(rdram, point, gpr(ctx, reg::a2));
    sw(rdram, point + 4, gpr(ctx, reg::a3));
    sw(rdram, point + 8, point_z);

    const float dx = lwc1(rdram, work_eye) - lwc1(rdram, point);
    const float dy = lwc1(rdram, work_eye + 4) - lwc1(rdram, point + 4);
    const float dz = lwc1(rdram, work_eye + 8) - lwc1(rdram, point + 8);
    set_f32(ctx, 12, dx * dx + dy * dy + dz * dz);
    GVDA_CALL(func_80323A50);
    const float d = get_f32(ctx, 0);
    int32_t strength = 0;
    if (radius > d) {
        set_args(ctx, {work_eye, point, distance, pitch});
        sw(rdram, frame.outgoing_arg(0), yaw);
        GVDA_CALL(func_8037A69C);
        if (lwc1(rdram, distance) < radius) {
            set_args(ctx, {work_eye, work_focus, focus_pitch, focus_yaw});
            GVDA_CALL(func_8028AB60);
            const int16_t relative_pitch = static_cast<int16_t>(lh(rdram, pitch) - lh(rdram, focus_pitch));
            const int16_t relative_yaw = static_cast<int16_t>(lh(rdram, yaw) - lh(rdram, focus_yaw));
            float near = d - 2000.0f;
            if (near < 0.0f) {
                near = 0.0f;
            }
            float reach = radius - 2000.0f;
            if (reach < 2000.0f) {
                reach = 2000.0f;
            }
            strength = trunc_w(static_cast<float>(base) * (1.0f - near / reach));
            if (relative_pitch < -6144 || relative_pitch > 1024 || relative_yaw < -6144 || relative_yaw > 6144) {
                strength /= 2;
            }
        }
    }
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int16_t>(strength)));
}

// Keeps the strongest view effect of the frame: base a0, tags a1 and a2, radius a3, at the
// point [sp+0x10..0x18].
GVDA_FUNC(func_8029A41C) {
    const uint32_t base = gpr(ctx, reg::a0);
    const uint32_t tag_1 = gpr(ctx, reg::a1);
    const uint32_t tag_2 = gpr(ctx, reg::a2);
    const uint32_t radius = gpr(ctx, reg::a3);
    const uint32_t x = stack_arg(rdram, ctx, 0);
    const uint32_t y = stack_arg(rdram, ctx, 1);
    const uint32_t z = stack_arg(rdram, ctx, 2);
    StackFrame frame(ctx, 0x20);
    sw(rdram, frame.outgoing_arg(0), z);
    set_args(ctx, {base, radius, x, y});
    GVDA_CALL(func_80289D20);
    const int16_t strength = static_cast<int16_t>(gpr(ctx, reg::v0));
    if (strength != 0 && lwc1(rdram, effect_strength) < static_cast<float>(strength)) {
        swc1(rdram, effect_strength, static_cast<float>(strength));
        sh(rdram, effect_tag_1, static_cast<uint16_t>(tag_1));
        sh(rdram, effect_tag_2, static_cast<uint16_t>(tag_2));
    }
}

// Steps the angle at a0 by a1; the half-turn step turns it to a quarter turn instead.
GVDA_FUNC(func_8028B1D0) {
    const uint32_t angle = gpr(ctx, reg::a0);
    const int16_t step = static_cast<int16_t>(gpr(ctx, reg::a1));
    const int16_t value = lh(rdram, angle);
    if (step == -32768) {
        sh(rdram, angle, static_cast<uint16_t>(value < 0 ? 16384 : -16384));
    } else {
        sh(rdram, angle, static_cast<uint16_t>(value + step));
    }
}

// v0 = a0 while the followed subject is in state 0x1320, a1 in 0x1321, else 0.
GVDA_FUNC(func_8028C26C) {
    const uint32_t state = lw(rdram, view_target(rdram));
    uint32_t chosen = 0;
    if (state == 0x1320) {
        chosen = gpr(ctx, reg::a0);
    } else if (state == 0x1321) {
        chosen = gpr(ctx, reg::a1);
    }
    set_gpr(ctx, reg::v0, chosen & 0xFF);
}

// Switches view a0 to mode 4.
GVDA_FUNC(func_8028D658) {
    const uint32_t state = gpr(ctx, reg::a0);
    if (lbu(rdram, state + view::mode) != 4) {
        clear_view_flag(rdram, 0x0001);
        sb(rdram, state + view::mode, 4);
    }
}

// Per-area adjustment of view record a0 (points +0x1C and +0x28): from the third frame on
// that view_flags2 bit 0x8000 is set, in the areas the table names, the focus follows the
// view in use and the eye stands 6000 away from the subject.
GVDA_FUNC(func_802879EC) {
    const uint32_t record = gpr(ctx, reg::a0);
    const int32_t code = lw_s(rdram, global::place_code);
    int32_t index = code / 32;
    uint32_t bit = 1u << ((4 * ((code >> 4) & 1) + ((code - 1) & 3)) & 31);
    if (index > area_table_last) {
        index = 0;
        bit = 0;
    }
    if ((lhu(rdram, view_flags2) & 0x8000) == 0) {
        sb(rdram, area_frames, 0);
        return;
    }
    const uint8_t frames = lbu(rdram, area_frames);
    if (frames > 1 && (lbu(rdram, area_table + static_cast<uint32_t>(index)) & bit) != 0) {
        const uint32_t in_use = lw(rdram, global::active_camera);
        const uint32_t subject = view_target(rdram) + target_position;
        const uint32_t focus = record + 0x28;
        const uint32_t eye = record + 0x1C;
        swc1(rdram, focus, lwc1(rdram, in_use + 0x28));
        swc1(rdram, focus + 4, (lwc1(rdram, in_use + 0x68) + lwc1(rdram, subject + 4)) / 2.0f);
        swc1(rdram, focus + 8, lwc1(rdram, in_use + 0x2C));
        StackFrame frame(ctx, 0x30);
        const uint32_t distance = frame.slot(0x24);
        const uint32_t pitch = frame.slot(0x22);
        const uint32_t yaw = frame.slot(0x20);
        set_args(ctx, {focus, subject, distance, pitch});
        sw(rdram, frame.outgoing_arg(0), yaw);
        GVDA_CALL(func_8037A69C);
        set_args(ctx, {subject, eye, f32_to_bits(6000.0f), 4096});
        sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(lh(rdram, yaw)));
        GVDA_CALL(func_8037A788);
        if (lh(rdram, global::level_number) != 13) {
            set_args(ctx, {eye, focus, 0});
            GVDA_CALL(func_802806A4);
        }
    }
    if (frames <= 1) {
        sb(rdram, area_frames, static_cast<uint8_t>(frames + 1));
    }
}
