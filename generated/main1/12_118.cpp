// Camera look-around step and the interpolated transition.
#include "gvda/game.h"
#include "gvda/records.h"
#include "12_115.h"

#include <algorithm>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::camera_steps;

namespace {

// Runs the camera mode in which the control axes turn the view around the subject. Each step picks
// one of three paths: an interpolated transition between two stored views, a held view that
// travels with the subject, or free look. Bits in status_bits choose the path, with the transition
// first, and the transition clears its own bit when its frame counter reaches the length. Free
// look updates the global look angles first and then places the camera from them.
constexpr uint32_t look_bits = global::camera_input_bits; // u16
constexpr uint32_t look_pitch = global::look_pitch;       // s16
constexpr uint32_t transition_length = global::camera_transition_frames; // s16
constexpr uint32_t transition_step = global::camera_transition_frame;    // s16
constexpr uint32_t start_view = global::camera_transition_from;
constexpr uint32_t end_view = global::camera_transition_to;
constexpr uint32_t held_position = global::data_8033c808; // vec3f, relative to the subject
constexpr uint32_t held_focus = global::vector;           // vec3f, relative to the subject

// Transition view record (32 bytes).
namespace view {
// The offset is stored without the subject's position, so a transition still follows a subject
// that moves while it plays.
constexpr uint32_t focus = 0x00; // vec3f, relative to the subject
using distance = Field<float, 0x18>;
using pitch = Field<int16_t, 0x1C>;
using yaw = Field<int16_t, 0x1E>;
} // namespace view

constexpr uint32_t transition_routine = 0x80285A2C;

} // namespace

// Places focus a1 above the subject and position a2 behind it by the look angles; v0 = the facing yaw.
GVDA_FUNC(func_80285808) {
    const uint32_t focus = gpr(ctx, reg::a1), position = gpr(ctx, reg::a2);
    StackFrame frame(ctx, 0x28);
    const uint32_t s = subject_record(rdram);
    const int16_t facing = subject::facing_yaw::load(rdram, s);
    const int32_t pitch = lh(rdram, look_pitch);
    // Adding half a turn puts the camera behind the facing direction, and s16_arg wraps the sum:
    // facing 0x4000 with no look yaw gives 0xC000, which is passed as -16384.
    const int32_t yaw = facing + lh(rdram, look_yaw) + 0x8000;
    // The first four arguments go in registers, so distance, pitch and yaw must be in the outgoing
    // stack slots before the call.
    sw(rdram, frame.outgoing_arg(0), f32_to_bits(250.0f));
    sw(rdram, frame.outgoing_arg(1), s16_arg(pitch));
    sw(rdram, frame.outgoing_arg(2), s16_arg(yaw));
    call_fn(rdram, ctx, fn::func_8027FE20, focus, position, f32_to_bits(125.0f), f32_to_bits(125.0f));
    // Returns the facing without the look yaw, so looking around does not change the yaw reported
    // to the caller.
    set_gpr(ctx, reg::v0, s16_arg(facing));
}

// Turns the look angles by the control axes and mirrors 3/4 of them into the subject.
GVDA_FUNC(func_802858A4) {
    const uint32_t pad = lw(rdram, global::main_controller);
    const uint32_t s = subject_record(rdram);
    const int16_t dp = static_cast<int16_t>(trunc_w(lwc1(rdram, pad + 0x08) * 10.0f));
    const int16_t dy = static_cast<int16_t>(trunc_w(lwc1(rdram, pad + 0x04) * 10.0f));
    int16_t pitch = static_cast<int16_t>(lh(rdram, look_pitch) + dp);
    int16_t yaw = static_cast<int16_t>(lh(rdram, look_yaw) - dy);
    // With 65536 units per turn, pitch stays between -45 and about 80 degrees, and yaw within
    // about 120 degrees to either side.
    pitch = std::clamp<int16_t>(pitch, -8192, 14563);
    yaw = std::clamp<int16_t>(yaw, -21845, 21845);
    sh(rdram, look_pitch, static_cast<uint16_t>(pitch));
    sh(rdram, look_yaw, static_cast<uint16_t>(yaw));
    // The product is computed as a 32-bit int, so it cannot overflow: yaw 21845 gives 65535 / 4 =
    // 16383, which fits the 16-bit field again.
    subject::turn_pitch::store(rdram, s, static_cast<int16_t>(pitch * 3 / 4));
    subject::turn_yaw::store(rdram, s, static_cast<int16_t>(yaw * 3 / 4));
}

// One step of the interpolated transition of camera a0 from the start view to the end view.
GVDA_FUNC(func_80285A2C) {
    const uint32_t camera = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x28);
    const int32_t n = lh(rdram, transition_step), total = lh(rdram, transition_length);
    const float nf = static_cast<float>(n), total_f = static_cast<float>(total);
    const float start_distance = view::distance::load(rdram, start_view);
    const float distance =
        start_distance + ((view::distance::load(rdram, end_view) - start_distance) * nf) / total_f;
    auto angle = [&](int16_t from, int16_t to) {
        // The 16-bit cast of the difference picks the shorter way round. From 30000 to -30000 the
        // difference is 5536, not -60000; halfway through 10 frames the result is 30000 + 2768,
        // which wraps to -32768.
        const int32_t product = n * static_cast<int16_t>(to - from);
        division_guard(product, total, transition_routine, transition_routine + 24);
        return static_cast<int16_t>(from + static_cast<int32_t>(div32(product, total).lo));
    };
    const int16_t pitch = angle(view::pitch::load(rdram, start_view), view::pitch::load(rdram, end_view));
    const int16_t yaw = angle(view::yaw::load(rdram, start_view), view::yaw::load(rdram, end_view));
    const uint32_t focus = camera + cam::focus;
    for (uint32_t k = 0; k < 12; k += 4) {
        const float from = lwc1(rdram, start_view + view::focus + k);
        swc1(rdram, focus + k, from + ((lwc1(rdram, end_view + view::focus + k) - from) * nf) / total_f);
    }
    const uint32_t s = subject_record(rdram);
    // Up to here the focus is an offset from the subject; its position has to be brought in before
    // place builds the camera position from the focus.
    call_fn(rdram, ctx, fn::func_8037888C, focus, s + subject::position);
    place(rdram, ctx, frame, focus, camera + cam::position, distance, pitch, yaw);
    subject::turn_pitch::store(rdram, s, 0);
    subject::turn_yaw::store(rdram, s, 0);
    const int16_t next = static_cast<int16_t>(n + 1);
    sh(rdram, transition_step, static_cast<uint16_t>(next));
    // The test is for equality, so the counter must start below the length. Step 0 shows the start
    // view exactly, and with a length of 20 the last step uses 19/20 of the way.
    if (total == next) {
        sh(rdram, status_bits, lhu(rdram, status_bits) & ~0x100);
    }
}

// Look-around mode step of camera a0; v0 = 1 when it played the transition.
GVDA_FUNC(func_80285D20) {
    const uint32_t camera = gpr(ctx, reg::a0);
    // Bit 0x1 marks the mode as entered, so the call is made on the first step and not again until
    // the bit is cleared.
    if ((lhu(rdram, look_bits) & 0x1) == 0) {
        GVDA_CALL(func_8028B850);
        sh(rdram, look_bits, lhu(rdram, look_bits) | 0x1);
    }
    // Tested before the other paths; the early return also skips the distance reset and the button
    // check below.
    if ((lhu(rdram, status_bits) & 0x100) != 0) {
        sh(rdram, status_bits, lhu(rdram, status_bits) | 0x2000);
        call_fn(rdram, ctx, fn::func_80285A2C, camera);
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    if ((lhu(rdram, status_bits) & 0x200) != 0) {
        if ((lhu(rdram, control_bits) & 0x800) != 0) {
            const uint32_t s = subject_record(rdram);
            for (uint32_t k = 0; k < 12; k += 4) {
                const float base = lwc1(rdram, s + subject::position + k);
                swc1(rdram, camera + cam::position + k, lwc1(rdram, held_position + k) + base);
                swc1(rdram, camera + cam::focus + k, lwc1(rdram, held_focus + k) + base);
            }
            call_fn(rdram, ctx, fn::func_8028976C, subject::turn_pitch::at(s), 0, 1024);
            call_fn(rdram, ctx, fn::func_8028976C, subject::turn_yaw::at(s), 0, 1024);
        } else {
            // Clears 0x200 and 0x2000 together. This step leaves the camera where it was, and the
            // next one can take the free look path.
            sh(rdram, status_bits, lhu(rdram, status_bits) & 0xDDFF);
        }
    } else {
        // The angles must be updated before the placement, or the camera would lag the controls by
        // one step.
        GVDA_CALL(func_802858A4);
        call_fn(rdram, ctx, fn::func_80285808, camera, camera + cam::focus, camera + cam::position);
    }
    swc1(rdram, distance_offset_0, 0.0f);
    const uint32_t pad = lw(rdram, global::main_controller);
    if ((controller::buttons_pressed::load(rdram, pad) & 0xC007) != 0) {
        call_fn(rdram, ctx, fn::func_80285370, camera);
    }
    set_gpr(ctx, reg::v0, 0);
}
