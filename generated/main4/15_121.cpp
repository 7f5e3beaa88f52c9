// Follow-ups of the mode record: surface tests, angles between points, shakes and the camera-button requests.
#include "15_124.h"

#include <cstdlib>
#include <initializer_list>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4::mode;

namespace {

constexpr uint32_t shake_b_amplitude = 0x8033C6EC; // s16
constexpr uint32_t shake_b_phase = 0x8033C736;     // u16
constexpr uint32_t shake_b_speed = 0x8033C738;     // s16
constexpr uint32_t shake_b_decay = 0x8033C73A;     // s16
constexpr uint32_t view_eye = global::camera_saved_position;
constexpr uint32_t events = global::camera_input_bits; // s16
constexpr uint32_t zoom_pending = global::distance_values;
constexpr uint32_t base_distance = global::data_8032df4c;
constexpr uint32_t zero_distance = global::data_8033c76c;
constexpr uint32_t turn_pending = global::yaw_hold_counter; // s16

constexpr uint16_t c_right = 0x0001, c_left = 0x0002, c_down = 0x0004, c_up = 0x0008;

float vertex(uint8_t* rdram, uint32_t s, int corner, int axis) {
    return static_cast<float>(lh(rdram, s + surface::vertices + 6 * corner + 2 * axis));
}

// func_8028A4EC(point, surface) with the point and surface as host values.
uint32_t above(uint8_t* rdram, velkor_context* ctx, uint32_t point, uint32_t s) {
    args(ctx, point, s);
    GVDA_CALL(func_8028A4EC);
    return gpr(ctx, reg::v0);
}

uint16_t pressed(uint8_t* rdram) { return controller::buttons_pressed::load(rdram, lw(rdram, global::main_controller)); }

void call0(uint8_t* rdram, velkor_context* ctx, velkor_func_t* const& slot) { slot(rdram, ctx); }
#define SOUND(name) call0(rdram, ctx, ::gvda::callee_slots[::gvda::fn::name])

} // namespace

// a0 = surface, a1, a2, a3 = x, y, z limits (f32 bits, -1.0 = none): v0 = 1 when the surface's extent
// along some axis with a limit is below it, else 0.
GVDA_FUNC(func_8028A0F4) {
    const uint32_t s = gpr(ctx, reg::a0);
    const float limits[3] = {bits_to_f32(gpr(ctx, reg::a1)), bits_to_f32(gpr(ctx, reg::a2)),
                             bits_to_f32(gpr(ctx, reg::a3))};
    uint32_t smaller = 0;
    for (int axis = 0; axis < 3; ++axis) {
        int16_t extent = 0;
        for (int i = 0; i < 3; ++i) {
            const int j = i == 2 ? 0 : i + 1;
            const int32_t d = std::abs(static_cast<int32_t>(lh(rdram, s + surface::vertices + 6 * i + 2 * axis)) -
                                       lh(rdram, s + surface::vertices + 6 * j + 2 * axis));
            if (d > extent) {
                extent = static_cast<int16_t>(d);
            }
        }
        if (limits[axis] != -1.0f && static_cast<float>(extent) < limits[axis]) {
            smaller = 1;
        }
    }
    set_gpr(ctx, reg::v0, smaller);
}

// a0 = point (f32 triple), a1 = surface: v0 = 1 when the point lies on the side the corners' winding faces.
GVDA_FUNC(func_8028A4EC) {
    const uint32_t p = gpr(ctx, reg::a0), s = gpr(ctx, reg::a1);
    float v[3][3];
    for (int c = 0; c < 3; ++c) {
        for (int a = 0; a < 3; ++a) {
            v[c][a] = vertex(rdram, s, c, a);
        }
    }
    const float nx = (v[1][1] - v[0][1]) * (v[2][2] - v[1][2]) - (v[2][1] - v[1][1]) * (v[1][2] - v[0][2]);
    const float ny = (v[1][2] - v[0][2]) * (v[2][0] - v[1][0]) - (v[2][2] - v[1][2]) * (v[1][0] - v[0][0]);
    const float nz = (v[1][0] - v[0][0]) * (v[2][1] - v[1][1]) - (v[2][0] - v[1][0]) * (v[1][1] - v[0][1]);
    const float dx = v[0][0] - lwc1(rdram, p), dy = v[0][1] - lwc1(rdram, p + 4), dz = v[0][2] - lwc1(rdram, p + 8);
    set_gpr(ctx, reg::v0, dx * nx + dy * ny + dz * nz < 0.0f ? 1 : 0);
}

// a0 = point A, a1 = point B, a2 = surface (0 = none), a3 = yaw spread, sp+0x10 = kind to skip (-1 = none):
// v0 = 1 without a surface or for the skipped kind, else the product of the tests at B or at B turned by
// +spread and -spread about A.
GVDA_FUNC(func_8028A6BC) {
    const uint32_t a = gpr(ctx, reg::a0), b = gpr(ctx, reg::a1), s = gpr(ctx, reg::a2);
    const int16_t spread = static_cast<int16_t>(gpr(ctx, reg::a3));
    const int16_t skip = static_cast<int16_t>(lw(rdram, gpr(ctx, reg::sp) + 0x10));
    uint32_t result = 1;
    if (s != 0 && (skip == -1 || surface::kind::load(rdram, s) != skip)) {
        if (spread == 0) {
            result = above(rdram, ctx, b, s);
        } else {
            StackFrame frame(ctx, 0x48);
            const uint32_t check = frame.slot(0x28);
            const Polar polar = measure(rdram, ctx, a, b);
            place(rdram, ctx, a, check, polar.distance, polar.pitch, polar.yaw + spread);
            const uint32_t first = above(rdram, ctx, check, s);
            place(rdram, ctx, a, check, polar.distance, polar.pitch, polar.yaw - spread);
            const uint32_t second = above(rdram, ctx, check, s);
            result = first * second;
        }
    }
    set_gpr(ctx, reg::v0, result);
}

// a0 = view record, a1 = surface: v0 = func_8028A4EC(the subject's position, surface).
GVDA_FUNC(func_8028A7EC) {
    const uint32_t s = gpr(ctx, reg::a1);
    set_gpr(ctx, reg::v0, above(rdram, ctx, subject_position(rdram), s));
}

// a0 = point A, a1 = point B: v0 = the s16 heading of B - A (angle of dz, dx).
GVDA_FUNC(func_8028AAD8) {
    const uint32_t a = gpr(ctx, reg::a0), b = gpr(ctx, reg::a1);
    const float dx = lwc1(rdram, b) - lwc1(rdram, a);
    const float dz = lwc1(rdram, b + 8) - lwc1(rdram, a + 8);
    set_fpr_bits(ctx, 12, fbits(dz));
    set_fpr_bits(ctx, 14, fbits(dx));
    GVDA_CALL(func_8037A9A8);
    set_gpr(ctx, reg::v0, s16_word(static_cast<int16_t>(gpr(ctx, reg::v0))));
}

// a0 = amplitude, a1 = decay, a2 = speed (s16): starts the second shake when |a0| exceeds the running one.
GVDA_FUNC(func_8028AF4C) {
    const int16_t amplitude = static_cast<int16_t>(gpr(ctx, reg::a0));
    if (std::abs(static_cast<int32_t>(amplitude)) > std::abs(static_cast<int32_t>(lh(rdram, shake_b_amplitude)))) {
        sh(rdram, shake_b_amplitude, static_cast<uint16_t>(amplitude));
        sh(rdram, shake_b_decay, static_cast<uint16_t>(gpr(ctx, reg::a1)));
        sh(rdram, shake_b_speed, static_cast<uint16_t>(gpr(ctx, reg::a2)));
    }
}

// a0 = amplitude, a1 = decay, a2 = speed, a3 = radius (f32 bits), sp+0x10 .. sp+0x18 = point: the second
// shake, weakened by the point's distance from the view.
GVDA_FUNC(func_8028B11C) {
    const uint32_t amplitude = gpr(ctx, reg::a0), decay = gpr(ctx, reg::a1), speed = gpr(ctx, reg::a2);
    const uint32_t radius = gpr(ctx, reg::a3);
    StackFrame frame(ctx, 0x38);
    const uint32_t point = frame.slot(0x28);
    copy_vec(rdram, point, frame.slot(0x48));
    measure(rdram, ctx, view_eye, point);
    args(ctx, amplitude, radius, lw(rdram, point), lw(rdram, point + 4));
    sw(rdram, frame.outgoing_arg(0), lw(rdram, point + 8));
    GVDA_CALL(func_80289D20);
    const int16_t strength = static_cast<int16_t>(gpr(ctx, reg::v0));
    if (strength != 0) {
        args(ctx, s16_word(strength), decay, speed);
        GVDA_CALL(func_8028AF4C);
    }
}

// a0 = first point, a1 = second point: while the second shake runs, turns the second point's yaw about the
// first by it, advances its phase and decays its amplitude.
GVDA_FUNC(func_8028B32C) {
    const uint32_t from = gpr(ctx, reg::a0), to = gpr(ctx, reg::a1);
    if (lh(rdram, shake_b_amplitude) == 0) {
        return;
    }
    const Polar polar = measure(rdram, ctx, from, to);
    const float offset = sine(rdram, lhu(rdram, shake_b_phase)) * static_cast<float>(lh(rdram, shake_b_amplitude));
    const int16_t yaw = static_cast<int16_t>(trunc_w(offset + static_cast<float>(polar.yaw)));
    place(rdram, ctx, from, to, polar.distance, polar.pitch, yaw);
    args(ctx, shake_b_phase, s16_word(lh(rdram, shake_b_speed)));
    GVDA_CALL(func_8028B1D0);
    args(ctx, shake_b_amplitude, 0, s16_word(lh(rdram, shake_b_decay)));
    GVDA_CALL(func_8028976C);
    if (gpr(ctx, reg::v0) == 0) {
        sh(rdram, shake_b_phase, 0);
    }
}

// The refusal sound for each side camera button pressed this frame.
GVDA_FUNC(func_8028B804) {
    if ((pressed(rdram) & c_right) != 0) {
        GVDA_CALL(func_8028B8EC);
    }
    if ((pressed(rdram) & c_left) != 0) {
        GVDA_CALL(func_8028B8EC);
    }
}

// Queues request 0x70060081 at the fixed sound position.
GVDA_FUNC(func_8028B850) {
    args(ctx, 0x70060081, global::sound_fixed_position);
    GVDA_CALL(func_8031EB00);
}

// The sound of each change of the first request (events 0x0002 on, 0x0004 off), each event taken.
GVDA_FUNC(func_8028B954) {
    if (has(rdram, events, 0x0002)) {
        GVDA_CALL(func_8028B920);
        clear_bits(rdram, events, 0x0002);
    }
    if (has(rdram, events, 0x0004)) {
        GVDA_CALL(func_8028B920);
        clear_bits(rdram, events, 0x0004);
    }
}

// a0 = trigger: when the word +0x20 of the record in use is 1, asks for sequence 171; v0 = 1 then, else 0.
GVDA_FUNC(func_8028BD34) {
    const uint32_t m = lw(rdram, global::active_camera);
    uint32_t result = 0;
    if (lw(rdram, m + 0x20) == 1) {
        args(ctx, 171);
        GVDA_CALL(func_8028FE58);
        result = 1;
    }
    set_gpr(ctx, reg::v0, result);
}

// a0 = M: the camera buttons pressed this frame: zoom in and out, and the side turns (not in mode 13).
GVDA_FUNC(func_8028BD98) {
    const uint32_t m = gpr(ctx, reg::a0);
    if ((pressed(rdram) & c_up) != 0) {
        if (has(rdram, step_flags, 0x0002)) {
            clear_bits(rdram, step_flags, 0x0002);
            SOUND(func_8028B850);
        } else {
            args(ctx, m);
            GVDA_CALL(func_802852F4);
            const float base = lwc1(rdram, base_distance);
            swc1(rdram, zoom_pending, lwc1(rdram, zero_distance) > base ? -base : base);
        }
    }
    if (lbu(rdram, m) == 13) {
        return;
    }
    if ((pressed(rdram) & c_down) != 0) {
        const bool zoomed_out = has(rdram, step_flags, 0x0002);
        set_bits(rdram, step_flags, zoomed_out ? 0x1000 : 0x0002);
        swc1(rdram, zoom_pending, lwc1(rdram, base_distance) + 400.0f);
        if (zoomed_out) {
            SOUND(func_8028B784);
        } else {
            SOUND(func_8028B884);
        }
    }
    struct Side {
        uint16_t button, own_bit, other_bit;
        int16_t turn;
    };
    for (const Side side : {Side{c_right, 0x0004, 0x0008, -0x1000}, Side{c_left, 0x0008, 0x0004, 0x1000}}) {
        if ((pressed(rdram) & side.button) == 0) {
            continue;
        }
        if (has(rdram, step_flags, side.other_bit)) {
            clear_bits(rdram, step_flags, side.other_bit);
        } else {
            set_bits(rdram, step_flags, side.own_bit);
            if (lh(rdram, turn_pending) == 0) {
                SOUND(func_8028B8B8);
            }
            sh(rdram, turn_pending, static_cast<uint16_t>(side.turn));
        }
    }
}
