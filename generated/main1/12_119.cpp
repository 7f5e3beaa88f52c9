// Camera start-up and the smooth random wobble of the focus.
#include "gvda/game.h"
#include "gvda/records.h"
#include "12_115.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::camera_steps;

namespace {

namespace gl = global;

// Prepares the camera when a stage or scene begins, and adds a random wobble to the view on
// request. Start-up resets the shared camera state, picks a start offset and mode by stage and
// scene code, places the camera from the subject, and copies the result into the other camera
// records so that they agree. It also zeroes the wobble state. The wobble step later runs along a
// curve through four stored points, eases the angle offsets toward it, and turns the focus about
// the camera position.
constexpr uint32_t previous_scene_code = gl::previous_place_code;
constexpr uint32_t wobble_points = 0x8033C628;  // four 16-byte entries: u8 +0, s16 triple +8
constexpr uint32_t wobble_amplitude = gl::wobble_amplitude_request; // s16
constexpr uint32_t wobble_position = gl::position_along_curve_0;    // f32
constexpr uint32_t wobble_speed = gl::speed_along_curve;            // f32
constexpr uint32_t wobble_offsets = 0x8033C674; // s16 pitch, s16 yaw
constexpr uint32_t wobble_yaw = 0x8033C676;
constexpr uint32_t wobble_third = gl::current_third_offset;
constexpr uint32_t status_copy = gl::camera_target_status_prev; // 24 bytes
constexpr uint32_t status_record = gl::camera_target_status;    // 24 bytes

// Skips the 8 bytes in front of the coordinates: point 1 is at 0x8033C628 + 16 + 8 = 0x8033C640.
constexpr uint32_t wobble_point(uint32_t i) { return wobble_points + 16 * i + 8; }

// Start offset of the camera from the subject, before it is turned by the subject's angles.
struct Offset {
    float x, y, z;
};

// The first two floats travel in f12 and f14 and the third as raw bits in a2, which is how the
// called routine expects them. Only a result of exactly 1 counts as near.
bool subject_near(uint8_t* rdram, velkor_context* ctx, float x, float y, float z) {
    set_f32(ctx, 12, x);
    set_f32(ctx, 14, y);
    set_gpr(ctx, reg::a2, f32_to_bits(z));
    GVDA_CALL(func_802892D8);
    return gpr(ctx, reg::v0) == 1;
}

void set_status_bit_2(uint8_t* rdram) { sh(rdram, status_bits, lhu(rdram, status_bits) | 0x2); }

} // namespace

// Starts camera a0 for a new stage or scene.
GVDA_FUNC(func_8028724C) {
    const uint32_t c = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x48);
    sh(rdram, gl::data_8033c594, 0);
    sh(rdram, gl::two_s16_offsets, 0);
    // Must run before scene_code is overwritten below. Dividing by 16 drops the area part and
    // keeps the stage: 177 becomes 11.
    sw(rdram, previous_scene_code, div32(lw_s(rdram, scene_code), 16).lo);
    const int16_t stage = lh(rdram, gl::level_number);
    // Packs stage and area into one number, so stage 5 with area 1 gives 81. The second switch
    // below tests these packed codes.
    const int32_t code = lbu(rdram, lw(rdram, gl::area_record)) + 16 * stage;
    sw(rdram, scene_code, static_cast<uint32_t>(code));
    // Keeps bit 0x4 and drops the rest, including bit 0x1, which selects the shorter follow
    // distance in func_80282D78.
    sh(rdram, option_bits, lhu(rdram, option_bits) & 0x4);
    sb(rdram, gl::data_8033c598, 0);
    sb(rdram, gl::camera_saved_mode, cam::mode::load(rdram, c));
    sb(rdram, gl::camera_saved_default_mode, cam::default_mode::load(rdram, c));
    sw(rdram, gl::shake_extra_speed, lw(rdram, 0x8033725C));
    sw(rdram, gl::smoothing_factors_themselves_eased, lw(rdram, 0x80337260));
    sw(rdram, gl::shake_extra, lw(rdram, 0x80337268));
    sh(rdram, gl::data_8033c712, 0);
    sh(rdram, gl::camera_target_state, 0);
    sh(rdram, 0x8033C754, 0);
    sh(rdram, control_bits, lhu(rdram, control_bits) & ~0x1);
    call_fn(rdram, ctx, fn::func_80378840, gl::vectors, 0, 0, 0);
    call_fn(rdram, ctx, fn::func_80378840, gl::extra_offset_added_once, 0, 0, 0);
    // Fills the status record first, because the copy below takes its start values from it.
    call_fn(rdram, ctx, fn::func_8028FC9C, status_record);
    sw(rdram, status_copy + 0x00, lw(rdram, status_record + 0x00));
    sw(rdram, status_copy + 0x04, lw(rdram, status_record + 0x04));
    sh(rdram, status_copy + 0x08, lhu(rdram, status_record + 0x08));
    sw(rdram, status_copy + 0x0C, lw(rdram, status_record + 0x0C));
    // The two records order their last fields differently: the word at 0x14 goes to 0x10 and the
    // halfword at 0x10 goes to 0x14. A plain block copy would mix them up.
    sw(rdram, status_copy + 0x10, lw(rdram, status_record + 0x14));
    sh(rdram, status_copy + 0x14, lhu(rdram, status_record + 0x10));
    for (uint32_t i = 0; i < 32; ++i) {
        // Marks the first byte of 32 eight-byte entries in each table. Read as a signed byte, 0xFF
        // is -1, the same value that ends a path in func_802901FC.
        sb(rdram, gl::data_8033c850 + 8 * i, 0xFF);
        sb(rdram, gl::data_8033c950 + 8 * i, 0xFF);
    }
    sh(rdram, gl::camera_path_segment, 0);
    swc1(rdram, gl::camera_path_fraction, 0.0f);
    sh(rdram, 0x8033CA58, 0);
    swc1(rdram, wobble_speed, 0.0f);
    swc1(rdram, wobble_position, 0.0f);
    sh(rdram, wobble_amplitude, 0);
    for (uint32_t i = 0; i < 4; ++i) {
        sb(rdram, wobble_points + 16 * i, 0xFF);
    }
    // One word write clears the pitch and yaw offsets together, since they are adjacent halfwords.
    sw(rdram, wobble_offsets, 0);
    sh(rdram, wobble_third, 0);
    cam::sub_mode::store(rdram, c, 0);

    // Default offset, used unless a stage or scene case below changes it. A negative z puts the
    // camera on the opposite side of the subject.
    Offset o{0.0f, 125.0f, 400.0f};
    auto sub_mode = [&](uint32_t m) { call_fn(rdram, ctx, fn::func_8028C13C, c, m); };
    switch (stage) {
    case 6: o.z = 150.0f; break;
    case 15:
        swc1(rdram, gl::vector_8032df6c + 0, -2985.0f);
        swc1(rdram, gl::vector_8032df6c + 4, 478.0f);
        swc1(rdram, gl::vector_8032df6c + 8, -5568.0f);
        break;
    case 16:
        if (!subject_near(rdram, ctx, -1328.0f, 260.0f, 4664.0f)) {
            o.x = -400.0f;
            o.z = -800.0f;
        }
        if (subject_near(rdram, ctx, lwc1(rdram, 0x803372E0), lwc1(rdram, 0x803372E4), -6509.0f)) {
            sub_mode(179);
        }
        if (subject_near(rdram, ctx, 5408.0f, lwc1(rdram, 0x803372E8), 3637.0f)) {
            sub_mode(180);
        }
        // Replaces the mode saved near the top, so this store has to come after that one.
        sb(rdram, gl::camera_saved_mode, 16);
        break;
    case 20: o.z = 200.0f; break;
    case 22: set_status_bit_2(rdram); break;
    case 26: o.z = -300.0f; break;
    case 30:
        if (lw(rdram, gl::hold_flag) == 0) {
            // An object is marked only when the hold flag is set, and the null test keeps the
            // store from going to address 0x88.
            sub_mode(144);
        } else if (const uint32_t object = lw(rdram, gl::anchored_object); object != 0) {
            sw(rdram, object + 0x88, 2);
        }
        break;
    case 33:
    case 34: sub_mode(144); break;
    default: break;
    }
    if (cam::mode::load(rdram, c) == 14) {
        set_status_bit_2(rdram);
    }
    switch (code) {
    case 81: set_status_bit_2(rdram); break;
    case 82:
    case 162:
    case 211: o.z = -300.0f; break;
    case 131: o = {0.0f, 500.0f, -100.0f}; break;
    case 161:
        if (subject_near(rdram, ctx, lwc1(rdram, 0x803372EC), lwc1(rdram, 0x803372F0), 1399.0f)) {
            o.z = -300.0f;
        }
        break;
    case 577: sb(rdram, gl::camera_saved_mode, 1); break;
    default: break;
    }
    const uint32_t s = subject_record(rdram);
    const uint32_t sp = s + subject::position;
    const uint32_t offset = frame.slot(0x30);
    swc1(rdram, offset + 0, o.x);
    swc1(rdram, offset + 4, o.y);
    swc1(rdram, offset + 8, o.z);
    call_fn(rdram, ctx, fn::func_8028CBF0, c + cam::position, sp, offset, s + 0x10);
    // Outside mode 3 the height from the offset is discarded: the camera goes 125 above the
    // surface under the subject, searched from 100 above the subject. A floor of 200 gives a
    // camera height of 325.
    if (cam::mode::load(rdram, c) != 3) {
        const float floor = surface_height(rdram, ctx, fn::func_80381900, frame, 0x3C, lwc1(rdram, sp),
                                          lwc1(rdram, sp + 4) + 100.0f, lwc1(rdram, sp + 8));
        swc1(rdram, c + cam::position + 4, floor + 125.0f);
    }
    auto copy3 = [&](uint32_t to, uint32_t from) {
        for (uint32_t k = 0; k < 12; k += 4) {
            sw(rdram, to + k, lw(rdram, from + k));
        }
    };
    // The copies come after the height is final, so the view, saved and current records start
    // equal and no easing begins from stale values.
    copy3(c + cam::focus, sp);
    copy3(gl::camera_view_position, c + cam::position);
    copy3(gl::camera_view_focus, c + cam::focus);
    copy3(gl::camera_saved_position, c + cam::position);
    copy3(gl::camera_saved_focus, c + cam::focus);
    copy3(gl::camera_position, c + cam::position);
    copy3(gl::camera_focus, c + cam::focus);
    if (cam::mode::load(rdram, c) == 13) {
        call_fn(rdram, ctx, fn::func_8028D888, 13);
    }
    call_fn(rdram, ctx, fn::func_8028526C, c);
    // The yaw is measured after the previous call has had the camera, and one value goes to both
    // saved yaws and both camera yaws so that they start in agreement.
    const uint16_t yaw = static_cast<uint16_t>(call_fn(rdram, ctx, fn::func_8028AAD8, c + cam::focus, c + cam::position));
    sh(rdram, gl::camera_saved_yaw, yaw);
    sh(rdram, gl::camera_saved_next_yaw, yaw);
    cam::yaw::store(rdram, c, static_cast<int16_t>(yaw));
    cam::step_yaw::store(rdram, c, static_cast<int16_t>(yaw));
}

// Turns focus a1 about position a0 by a smooth random wobble while one is requested.
GVDA_FUNC(func_802889B0) {
    const uint32_t position = gpr(ctx, reg::a0), focus = gpr(ctx, reg::a1);
    StackFrame frame(ctx, 0x80);
    const uint32_t out = frame.slot(0x28);
    // Zero means no wobble is requested: the curve is skipped and the targets stay 0, so the
    // offsets below ease back instead of snapping.
    const int16_t e = lh(rdram, wobble_amplitude);
    float ox = 0.0f, oy = 0.0f, oz = 0.0f;
    if (e != 0) {
        uint32_t points[4];
        for (uint32_t i = 0; i < 4; ++i) {
            points[i] = frame.slot(0x34 + 12 * i);
            for (uint32_t k = 0; k < 3; ++k) {
                swc1(rdram, points[i] + 4 * k, static_cast<float>(lh(rdram, wobble_point(i) + 2 * k)));
            }
        }
        // The curve routine takes its last two points on the stack. It gets the position before
        // the advance below, so this step uses the old place on the curve.
        sw(rdram, frame.outgoing_arg(0), points[2]);
        sw(rdram, frame.outgoing_arg(1), points[3]);
        set_f32(ctx, 12, lwc1(rdram, wobble_position));
        set_gpr(ctx, reg::a1, out);
        set_gpr(ctx, reg::a2, points[0]);
        set_gpr(ctx, reg::a3, points[1]);
        GVDA_CALL(func_80287EA0);
        float t = lwc1(rdram, wobble_position) + lwc1(rdram, wobble_speed);
        swc1(rdram, wobble_position, t);
        if (t >= 1.0f) {
            // The copy must run upward. Going down from the last pair would overwrite points
            // before they were read and leave them equal to point 3.
            for (uint32_t i = 0; i < 3; ++i) {
                call_fn(rdram, ctx, fn::func_8037893C, wobble_point(i), wobble_point(i + 1));
            }
            // The new last point gets amplitude e on two axes and half of it on the third: a
            // request of 40 gives 40, 40 and 20.
            call_fn(rdram, ctx, fn::func_80289C00, wobble_point(3), s16_arg(e), s16_arg(e), s16_arg(e / 2));
            // Subtracting 1 instead of writing 0 keeps the overshoot: 0.95 plus a speed of 0.1
            // gives 1.05 and goes on from 0.05. There is one subtraction per step, so the speed
            // has to stay below 1.
            swc1(rdram, wobble_position, lwc1(rdram, wobble_position) - 1.0f);
            GVDA_CALL(func_80383CB4);
        }
        ox = lwc1(rdram, out + 0);
        oy = lwc1(rdram, out + 4);
        oz = lwc1(rdram, out + 8);
    }
    call_fn(rdram, ctx, fn::func_802894B4, wobble_offsets, static_cast<uint32_t>(trunc_w(ox)), 8);
    call_fn(rdram, ctx, fn::func_802894B4, wobble_yaw, static_cast<uint32_t>(trunc_w(oy)), 8);
    call_fn(rdram, ctx, fn::func_802894B4, wobble_third, static_cast<uint32_t>(trunc_w(oz)), 8);
    const int16_t pitch_offset = lh(rdram, wobble_offsets), yaw_offset = lh(rdram, wobble_yaw);
    // Skipping zero offsets leaves the focus untouched, with no rounding from a round trip through
    // angles.
    if (pitch_offset != 0 || yaw_offset != 0) {
        // The position comes first in both calls, so the focus turns about the camera at an
        // unchanged distance.
        const Spherical m = measure(rdram, ctx, frame, position, focus, 0x78, 0x76, 0x74);
        place(rdram, ctx, frame, position, focus, m.distance, m.pitch + pitch_offset, m.yaw + yaw_offset);
    }
    // A request lasts one step and must be renewed to keep the wobble going. The place on the
    // curve is kept, so a new request resumes from there.
    sh(rdram, wobble_amplitude, 0);
    swc1(rdram, wobble_speed, 0.0f);
}
