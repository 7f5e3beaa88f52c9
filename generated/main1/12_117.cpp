// Camera follow step behind the subject with turn requests.
#include "gvda/game.h"
#include "gvda/records.h"
#include "12_115.h"

#include <algorithm>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::camera_steps;

namespace {

// Moves a chase camera by one step: the focus is set above the subject, the position is measured
// from it as distance, pitch and yaw, and these are eased toward a view behind the subject before
// the position is rebuilt. Request bits swing the view, and two hold counters carry a swing over
// the following steps. Three scene codes then clamp the position and replace the returned yaw.
constexpr uint32_t z_bound_177_max = 0x803371B0, z_bound_177_min = 0x803371B4;
constexpr uint32_t z_bound_210_max = 0x803371B8, z_bound_210_min = 0x803371BC;
constexpr uint32_t yaw_hold = global::yaw_hold_counter;     // s16
constexpr uint32_t pitch_hold = global::pitch_hold_counter; // s16
constexpr uint32_t turn_requests = global::turn_request_bits;

} // namespace

// Follow step: focus a1 above the subject, position a2 behind it at a bounded distance; v0 = the yaw.
GVDA_FUNC(func_80282D78) {
    const uint32_t focus = gpr(ctx, reg::a1), position = gpr(ctx, reg::a2);
    StackFrame frame(ctx, 0x50);
    constexpr uint32_t d_slot = 0x3C, p_slot = 0x3A, y_slot = 0x38;
    const uint32_t s = subject_record(rdram);
    const uint32_t pad = lw(rdram, global::main_controller);
    int32_t target_pitch = -subject::pitch_angle::load(rdram, s);
    // Angles have 65536 units per turn, so taking off 0x8000 gives the direction from the focus to
    // the side behind the subject. The sum with offset wraps to 16 bits when passed on.
    const int32_t base = subject::facing_yaw::load(rdram, s) - 0x8000;
    int32_t offset = 0;
    int32_t pitch_step = 32;
    float limit = 800.0f;
    float height = 125.0f;
    if ((lhu(rdram, option_bits) & 0x1) != 0) {
        limit = 350.0f;
        height = 120.0f;
    }
    if ((subject::flags::load(rdram, s) & 0x6000) == 0) {
        pitch_step = 128;
    }
    copy_vec(rdram, ctx, focus, s + subject::position);
    swc1(rdram, focus + 4, lwc1(rdram, focus + 4) + height);
    call_fn(rdram, ctx, fn::func_8028AC28, focus, position);
    call_fn(rdram, ctx, fn::func_8028AA28, focus, position);
    measure(rdram, ctx, frame, focus, position, d_slot, p_slot, y_slot);
    const uint32_t d = frame.slot(d_slot);
    if (lwc1(rdram, d) > limit) {
        swc1(rdram, d, limit);
    }
    int16_t a = lh(rdram, frame.slot(p_slot));
    if (a < 0) {
        a = static_cast<int16_t>(-a);
    }
    // Pitch 5120 gives 32 - 10 = 22; 16384 gives 0, which the clamp lifts to 1 so that the divisor
    // is not zero.
    int32_t divisor = std::clamp(32 - static_cast<int32_t>(div32(a, 512).lo), 1, 32);
    auto count_down = [&](uint32_t counter) { call_fn(rdram, ctx, fn::func_8028976C, counter, 0, 1); };
    if (lh(rdram, yaw_hold) != 0) {
        count_down(yaw_hold);
        divisor = 8;
    }
    if (lh(rdram, pitch_hold) != 0) {
        target_pitch = 0;
        count_down(pitch_hold);
        pitch_step = 2048;
    }
    // Read again after the countdown. A hold set to 30 reaches 28 two steps after its request; if
    // the other counter is then between 5 and 28 the call is skipped, so requests one step apart
    // share one call.
    const int16_t yh = lh(rdram, yaw_hold), ph = lh(rdram, pitch_hold);
    if (ph == 28 && (yh < 5 || yh > 28)) {
        GVDA_CALL(func_8028B850);
    }
    if (yh == 28 && (ph < 5 || ph > 28)) {
        GVDA_CALL(func_8028B850);
    }
    const uint16_t r = lhu(rdram, turn_requests);
    const uint16_t k = controller::buttons_pressed::load(rdram, pad);
    auto request = [&](uint16_t keys) {
        if ((k & keys) != 0) {
            GVDA_CALL(func_8028B8B8);
        }
        if (lwc1(rdram, d) < limit) {
            call_fn(rdram, ctx, fn::func_802899CC, d, f32_to_bits(limit), f32_to_bits(5.0f));
        }
    };
    // The request blocks follow the countdowns so that their targets and rates override those of
    // an older hold. With both yaw bits set the later block wins, and offset ends at 16376, just
    // under a quarter turn.
    if ((r & 0x2) != 0) {
        request(0x2);
        offset = -16376;
        sh(rdram, yaw_hold, 30);
        divisor = 2;
    }
    if ((r & 0x1) != 0) {
        request(0x1);
        offset = 16376;
        sh(rdram, yaw_hold, 30);
        divisor = 2;
    }
    if ((r & 0x4) != 0) {
        request(0xC);
        target_pitch = -12288;
        sh(rdram, pitch_hold, 30);
        pitch_step = 2048;
    }
    if ((r & 0x8) != 0) {
        request(0xC);
        target_pitch = 12288;
        sh(rdram, pitch_hold, 30);
        pitch_step = 2048;
    }
    call_fn(rdram, ctx, fn::func_802894B4, frame.slot(y_slot), s16_arg(base + offset), static_cast<uint32_t>(divisor));
    call_fn(rdram, ctx, fn::func_8028976C, frame.slot(p_slot), s16_arg(target_pitch), static_cast<uint32_t>(pitch_step));
    if (lwc1(rdram, d) < 300.0f) {
        swc1(rdram, d, 300.0f);
    }
    place(rdram, ctx, frame, focus, position, lwc1(rdram, d), lh(rdram, frame.slot(p_slot)), lh(rdram, frame.slot(y_slot)));
    uint32_t yaw = s16_arg(lh(rdram, frame.slot(y_slot)));
    // Codes are 16 * stage + area, as func_8028724C builds them: 177 is stage 11, area 1.
    switch (lw_s(rdram, scene_code)) {
    case 177:
        yaw = clamp_to_bounds(rdram, ctx, frame, position, focus, 4508.0f, -3739.0f, lwc1(rdram, z_bound_177_max),
                              lwc1(rdram, z_bound_177_min));
        break;
    case 209: yaw = clamp_to_bounds(rdram, ctx, frame, position, focus, 8192.0f, -8192.0f, 8192.0f, -8192.0f); break;
    case 210:
        yaw = clamp_to_bounds(rdram, ctx, frame, position, focus, 2458.0f, -2458.0f, lwc1(rdram, z_bound_210_max),
                              lwc1(rdram, z_bound_210_min));
        break;
    default: break;
    }
    set_gpr(ctx, reg::v0, yaw);
}
