// View vector helpers and view shake.
#include "gvda/game.h"
#include "gvda/records.h"

#include <cstdlib>

using namespace gvda;
using namespace gvda::records;

namespace {

// The view shake: amplitude, phase, phase step and decay step.
constexpr uint32_t shake_amplitude = global::data_8033c6ee; // s16
constexpr uint32_t shake_phase = 0x8033C730;                // u16
constexpr uint32_t shake_phase_step = 0x8033C732;           // u16
constexpr uint32_t shake_decay = 0x8033C734;                // s16
constexpr uint32_t shake_origin = global::camera_saved_position;
constexpr uint32_t player_speed = player::address + player::forward_speed::offset; // f32

constexpr int32_t default_roll_limit = 10922;

float square_root(uint8_t* rdram, velkor_context* ctx, float x) {
    set_f32(ctx, 12, x);
    GVDA_CALL(func_80323A50);
    return get_f32(ctx, 0);
}

void approach(uint8_t* rdram, velkor_context* ctx, uint32_t value, int32_t target, int32_t step) {
    set_gpr(ctx, reg::a0, value);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(target))));
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(step))));
    GVDA_CALL(func_8028976C);
}

} // namespace

// a0 = a1 + (a2 - a1) * t (a3, f32 bits).
GVDA_FUNC(func_8028A834) {
    const uint32_t dst = gpr(ctx, reg::a0);
    const uint32_t from = gpr(ctx, reg::a1);
    const uint32_t to = gpr(ctx, reg::a2);
    const float t = bits_to_f32(gpr(ctx, reg::a3));
    StackFrame frame(ctx, 0x30);
    const uint32_t local = frame.slot(0x1C);
    for (uint32_t i = 0; i < 12; i += 4) {
        const float a = lwc1(rdram, from + i);
        swc1(rdram, local + i, a + (lwc1(rdram, to + i) - a) * t);
    }
    set_gpr(ctx, reg::a0, dst);
    set_gpr(ctx, reg::a1, local);
    GVDA_CALL(func_80378800);
}

// Pitch (*a2) and yaw (*a3) of the direction from a0 to a1.
GVDA_FUNC(func_8028AB60) {
    const uint32_t from = gpr(ctx, reg::a0);
    const uint32_t to = gpr(ctx, reg::a1);
    const uint32_t pitch = gpr(ctx, reg::a2);
    const uint32_t yaw = gpr(ctx, reg::a3);
    const float dx = lwc1(rdram, to) - lwc1(rdram, from);
    const float dy = lwc1(rdram, to + 4) - lwc1(rdram, from + 4);
    const float dz = lwc1(rdram, to + 8) - lwc1(rdram, from + 8);
    set_f32(ctx, 12, square_root(rdram, ctx, dx * dx + dz * dz));
    set_f32(ctx, 14, dy);
    GVDA_CALL(func_8037A9A8);
    sh(rdram, pitch, static_cast<uint16_t>(gpr(ctx, reg::v0)));
    set_f32(ctx, 12, dz);
    set_f32(ctx, 14, dx);
    GVDA_CALL(func_8037A9A8);
    sh(rdram, yaw, static_cast<uint16_t>(gpr(ctx, reg::v0)));
}

// f0 = the horizontal distance from a0 to a1.
GVDA_FUNC(func_8028ACCC) {
    const uint32_t from = gpr(ctx, reg::a0);
    const uint32_t to = gpr(ctx, reg::a1);
    const float dx = lwc1(rdram, to) - lwc1(rdram, from);
    const float dz = lwc1(rdram, to + 8) - lwc1(rdram, from + 8);
    square_root(rdram, ctx, dx * dx + dz * dz);
}

// Shake request: amplitude a0, decay a1, phase step a2, taken only when stronger.
GVDA_FUNC(func_8028B00C) {
    const int16_t amplitude = static_cast<int16_t>(gpr(ctx, reg::a0));
    if (amplitude > lh(rdram, shake_amplitude)) {
        sh(rdram, shake_amplitude, static_cast<uint16_t>(amplitude));
        sh(rdram, shake_decay, static_cast<uint16_t>(gpr(ctx, reg::a1)));
        sh(rdram, shake_phase_step, static_cast<uint16_t>(gpr(ctx, reg::a2)));
    }
}

// Shake at a point: a0 amplitude, a1 decay, a2 phase step, a3 range (f32 bits), stack x, y, z;
// the amplitude weakened by the point's distance from the view starts shake channel A.
GVDA_FUNC(func_8028B068) {
    const uint32_t amplitude = gpr(ctx, reg::a0);
    const uint32_t decay = gpr(ctx, reg::a1);
    const uint32_t phase_step = gpr(ctx, reg::a2);
    const uint32_t range = gpr(ctx, reg::a3);
    const uint32_t x = stack_arg(rdram, ctx, 0), y = stack_arg(rdram, ctx, 1), z = stack_arg(rdram, ctx, 2);
    StackFrame frame(ctx, 0x48);
    const uint32_t point = frame.slot(0x3C);
    const uint32_t distance = frame.slot(0x38);
    const uint32_t pitch = frame.slot(0x36);
    const uint32_t yaw = frame.slot(0x34);
    sw(rdram, point, x);
    sw(rdram, point + 4, y);
    sw(rdram, point + 8, z);

    set_gpr(ctx, reg::a0, shake_origin);
    set_gpr(ctx, reg::a1, point);
    set_gpr(ctx, reg::a2, distance);
    set_gpr(ctx, reg::a3, pitch);
    sw(rdram, frame.outgoing_arg(0), yaw);
    GVDA_CALL(func_8037A69C);

    set_gpr(ctx, reg::a0, amplitude);
    set_gpr(ctx, reg::a1, range);
    set_gpr(ctx, reg::a2, x);
    set_gpr(ctx, reg::a3, y);
    sw(rdram, frame.outgoing_arg(0), z);
    GVDA_CALL(func_80289D20);
    const int16_t weakened = static_cast<int16_t>(gpr(ctx, reg::v0));
    if (weakened != 0) {
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(static_cast<int32_t>(weakened)));
        set_gpr(ctx, reg::a1, decay);
        set_gpr(ctx, reg::a2, phase_step);
        GVDA_CALL(func_8028AEF0);
    }
}

// Shake update: disturbs the s16 at a0 by the shake and decays it.
GVDA_FUNC(func_8028B438) {
    const uint32_t value = gpr(ctx, reg::a0);
    if (lh(rdram, shake_amplitude) == 0) {
        return;
    }
    set_gpr(ctx, reg::a0, shake_phase);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, shake_phase_step))));
    GVDA_CALL(func_8028B1D0);
    const float offset = sine(rdram, lhu(rdram, shake_phase)) * static_cast<float>(lh(rdram, shake_amplitude));
    sh(rdram, value, static_cast<uint16_t>(trunc_w(offset + static_cast<float>(lh(rdram, value)))));
    approach(rdram, ctx, shake_amplitude, 0, lh(rdram, shake_decay));
    if (gpr(ctx, reg::v0) == 0) {
        sh(rdram, shake_phase, 0);
    }
}

// Roll limit by the place code and the roll step by the player's speed; v0 = the stepped
// roll (a0 view record, a1 angle in its low half).
GVDA_FUNC(func_8028B50C) {
    const uint32_t view = gpr(ctx, reg::a0);
    const int16_t angle = static_cast<int16_t>(gpr(ctx, reg::a1));
    StackFrame frame(ctx, 0x40);
    const uint32_t value = frame.slot(0x36);
    const uint32_t point = frame.slot(0x28);
    int32_t limit = default_roll_limit;
    sh(rdram, value, lhu(rdram, global::camera_yaw_offset));

    switch (lw(rdram, global::place_code)) {
    case 130: {
        const int16_t g = static_cast<int16_t>((angle & 0xC000) - angle + 0x2000);
        limit = (std::abs(static_cast<int32_t>(g)) >> 5) * 48;
        break;
    }
    case 353: limit = 0; break;
    case 225: {
        const uint32_t subject = lw(rdram, global::camera_subject_pointer) + 4;
        swc1(rdram, point, lwc1(rdram, view + 0x28));
        swc1(rdram, point + 4, lwc1(rdram, subject + 4));
        swc1(rdram, point + 8, lwc1(rdram, view + 0x2C));
        set_gpr(ctx, reg::a0, point);
        set_gpr(ctx, reg::a1, subject);
        GVDA_CALL(func_8028AC28);
        if (get_f32(ctx, 0) < 800.0f) {
            limit = 0x3800;
        }
        break;
    }
    default: break;
    }

    const int32_t step = static_cast<int16_t>(trunc_w(lwc1(rdram, player_speed) * 0.03125f * 128.0f));
    const int16_t direction = lh(rdram, global::camera_roll_direction);
    if (direction < 0) {
        approach(rdram, ctx, value, -limit, step);
    } else if (direction > 0) {
        approach(rdram, ctx, value, limit, step);
    }
    const int16_t now = lh(rdram, value);
    if (now < -default_roll_limit) {
        approach(rdram, ctx, value, -limit, 512);
    } else if (now > default_roll_limit) {
        approach(rdram, ctx, value, limit, 512);
    }
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, value))));
}

GVDA_FUNC(func_8028B724) {
    set_gpr(ctx, reg::a0, 0);
    set_gpr(ctx, reg::a1, 1053);
    set_gpr(ctx, reg::a2, 0);
    GVDA_CALL(func_803219AC);
}

// The view's refusal sound.
GVDA_FUNC(func_8028B8EC) {
    set_gpr(ctx, reg::a0, 0x700E0081);
    set_gpr(ctx, reg::a1, global::sound_fixed_position);
    GVDA_CALL(func_8031EB00);
}
