// View sequence steps and sequence endings (0x80297A64-0x80299360): path pairs by stage area, a followed record and the hand-back to a normal mode.
#include "16_145.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t eye_path_buffer = global::data_8033c850;
constexpr uint32_t focus_path_buffer = global::data_8033c950;
constexpr uint32_t path_segment = global::camera_path_segment;
constexpr uint32_t path_fraction = global::camera_path_fraction;
constexpr uint32_t followed_record = global::ripple_record;      // word 0x80361318
constexpr uint32_t target_lift = global::distance_offset_1;      // f32 0x8033C780

// Read-only constants of the game image.
constexpr uint32_t focus_fraction_z = 0x80337648;
constexpr uint32_t distance_divisor = 0x8033764C;
constexpr uint32_t slow_eye_fraction_z = 0x80337650;
constexpr uint32_t fast_eye_fraction_z = 0x80337654;
constexpr uint8_t slow_sequence = 134;

struct PathPair {
    int32_t code;
    uint32_t eye, focus;
};
constexpr PathPair path_pairs[] = {
    {65, 0x8032F9C4, 0x8032F9E4},  {82, 0x8032F974, 0x8032F99C},  {113, 0x8032FA04, 0x8032FA2C}, {129, 0x8032FAE4, 0x8032FB14},
    {145, 0x8032F884, 0x8032F8AC}, {161, 0x8032FBB4, 0x8032FBD4}, {177, 0x8032FBF4, 0x8032FC14}, {193, 0x8032F924, 0x8032F94C},
    {209, 0x8032FC94, 0x8032FCCC}, {211, 0x8032FA54, 0x8032FA6C}, {225, 0x8032FD04, 0x8032FD24}, {241, 0x8032FD44, 0x8032FD64},
    {321, 0x8032FD84, 0x8032FDAC}, {354, 0x8032FA84, 0x8032FAB4}, {369, 0x8032FB44, 0x8032FB7C}, {370, 0x8032FE24, 0x8032FE4C},
    {385, 0x8032F8D4, 0x8032F8FC}, {449, 0x8032FDD4, 0x8032FDFC}, {577, 0x8032FC34, 0x8032FC64},
};
constexpr PathPair other_paths = {0, 0x8032FE74, 0x8032FE94};

void follow_path(uint8_t* rdram, velkor_context* ctx, uint32_t point, uint32_t path) {
    STRETCH16_CALL(func_802882E4, point, path, path_segment, path_fraction);
}

void turned(uint8_t* rdram, velkor_context* ctx, uint32_t out, uint32_t origin, uint32_t offset, uint32_t angles) {
    STRETCH16_CALL(func_8028CBF0, out, origin, offset, angles);
}

void end_flags(uint8_t* rdram) {
    set_view_flag(rdram, 0x0001);
    clear_view_flag(rdram, 0x0002);
}

} // namespace

// The script of event 5; it holds once past frame 120 with no request served.
GVDA_FUNC(func_80297A64) {
    const uint32_t v = gpr(ctx, reg::a0);
    sequence_event(rdram, ctx, 5, 0);
    sequence_step(rdram, ctx, 0x80297748, v, 0, 0);
    sequence_step(rdram, ctx, 0x802904A8, v, 65, 65);
    sequence_step(rdram, ctx, 0x802975C4, v, 0, 0);
    sequence_step(rdram, ctx, 0x80297560, v, 65, 65);
    sequence_step(rdram, ctx, 0x8029758C, v, 83, 83);
    if (lh(rdram, sequence_frame) > 120) {
        GVDA_CALL(func_802D8C6C);
        if (static_cast<int16_t>(gpr(ctx, reg::v0)) == -1) {
            sh(rdram, sequence_frame, 0x7FFF);
        }
    }
    STRETCH16_CALL(func_80289214, v + view::eye, v + view::focus, 0x3B00, static_cast<uint32_t>(-0x3B00));
}

// The script that moves the view along the path pair of the stage area.
GVDA_FUNC(func_80297C40) {
    const uint32_t v = gpr(ctx, reg::a0);
    sequence_step(rdram, ctx, 0x80297C14, v, 0, 0);
    const int32_t code = lw_s(rdram, global::place_code);
    PathPair pair = other_paths;
    for (const PathPair& p : path_pairs) {
        if (p.code == code) {
            pair = p;
        }
    }
    if (code == 81) {
        // A save-data bit is read here; it chooses nothing.
        STRETCH16_CALL(func_8027A1C8, static_cast<uint32_t>(lh(rdram, global::save_file_number) - 1),
                       static_cast<uint32_t>(lh(rdram, global::selector_word) - 1));
    }
    STRETCH16_CALL(func_802901FC, eye_path_buffer, pair.eye);
    STRETCH16_CALL(func_802901FC, focus_path_buffer, pair.focus);
    follow_path(rdram, ctx, v + view::eye, eye_path_buffer);
    follow_path(rdram, ctx, v + view::focus, focus_path_buffer);
    StackFrame frame(ctx, 0x18);
    set_args(ctx, {v, static_cast<uint32_t>(-8192), 8192, static_cast<uint32_t>(-0x4000)});
    sw(rdram, frame.outgoing_arg(0), 0x4000);
    GVDA_CALL(func_8029053C);
}

// The script that follows a placed record while the target stands on floors 166..249.
GVDA_FUNC(func_802984B4) {
    const uint32_t v = gpr(ctx, reg::a0);
    sequence_step(rdram, ctx, 0x802984A0, v, 0, 0);
    STRETCH16_CALL(func_8029AB94, 6);
    set_view_flag(rdram, 0x0001);
    const uint32_t o = lw(rdram, followed_record);
    if (o != 0) {
        StackFrame frame(ctx, 0x50);
        const uint32_t angles = frame.slot(0x20);
        const uint32_t offset = frame.slot(0x28);
        const uint32_t e = frame.slot(0x38);
        const uint32_t surface = frame.slot(0x44);
        const uint32_t g = o + 0x10;
        const float size = lwc1(rdram, o + 0x74);

        // 1-2: the focus toward the point half the size across and up from the record.
        sh(rdram, angles, 0);
        sh(rdram, angles + 2, static_cast<uint16_t>(trunc_w(lwc1(rdram, o + 0x0C) / 360.0f * 65536.0f)));
        sh(rdram, angles + 4, 0);
        set_vec3(rdram, offset, size * 0.5f, size * 0.5f, 0.0f);
        turned(rdram, ctx, e, g, offset, angles);
        approach_point(rdram, ctx, v + view::focus, e, 0.1f, 0.1f, lw(rdram, focus_fraction_z));

        // 3-5: the eye behind it, above the floor.
        swc1(rdram, offset + 8, -(size * 1000.0f * 0.5f / lwc1(rdram, distance_divisor)));
        turned(rdram, ctx, e, g, offset, angles);
        const float h = floor_below(rdram, ctx, lwc1(rdram, e), lwc1(rdram, e + 4) + 500.0f, lwc1(rdram, e + 8), surface) + 125.0f;
        if (lwc1(rdram, e + 4) < h) {
            swc1(rdram, e + 4, h);
        }
        if (lbu(rdram, v + view::sequence) == slow_sequence) {
            approach_point(rdram, ctx, v + view::eye, e, 0.2f, 0.1f, lw(rdram, slow_eye_fraction_z));
        } else {
            approach_point(rdram, ctx, v + view::eye, e, 0.9f, 0.9f, lw(rdram, fast_eye_fraction_z));
        }

        // 6: the target's floor keeps or ends the sequence; no floor ends it.
        const uint32_t t = view_target(rdram) + target_position;
        floor_below(rdram, ctx, lwc1(rdram, t), lwc1(rdram, t + 4) + 50.0f, lwc1(rdram, t + 8), surface);
        const uint32_t floor = lw(rdram, surface);
        const int16_t type = floor != 0 ? lh(rdram, floor) : 0;
        if (floor == 0 || type < 166 || static_cast<uint16_t>(type) >= 250) {
            sb(rdram, v + view::sequence, 0);
            sh(rdram, sequence_frame, 0x8000);
            set_view_flag(rdram, 0x0001);
        }
    }
    sb(rdram, v + view::mode, 4);
}

// The eye beside the target turned with its yaw; the focus 125 above it.
GVDA_FUNC(func_80298BA0) {
    const uint32_t v = gpr(ctx, reg::a0);
    const uint32_t t = view_target(rdram);
    StackFrame frame(ctx, 0x38);
    const uint32_t angles = frame.slot(0x18);
    const uint32_t offset = frame.slot(0x20);
    set_vec3(rdram, offset, 200.0f, 300.0f, 200.0f);
    STRETCH16_CALL(func_8037897C, angles, 0, static_cast<uint32_t>(lh(rdram, t + target_yaw)), 0);
    turned(rdram, ctx, v + view::eye, t + target_position, offset, angles);
    set_args(ctx, {v, f32_to_bits(0.0f), f32_to_bits(125.0f), f32_to_bits(0.0f)});
    sw(rdram, frame.outgoing_arg(0), 0);
    GVDA_CALL(func_8028C9CC);
}

// Ends the sequence into mode 4.
GVDA_FUNC(func_80298CCC) {
    const uint32_t v = gpr(ctx, reg::a0);
    sb(rdram, v + view::sequence, 0);
    sb(rdram, v + view::mode, 4);
    sh(rdram, sequence_frame, 0x8000);
    end_flags(rdram);
    STRETCH16_CALL(func_80290098, v);
}

// Ends the sequence into mode 10 with the eye lifted 800.
GVDA_FUNC(func_80298D44) {
    const uint32_t v = gpr(ctx, reg::a0);
    sb(rdram, v + view::sequence, 0);
    clear_view_flag(rdram, 0x0001);
    set_view_flag(rdram, 0x0002);
    sb(rdram, v + view::mode, 10);
    swc1(rdram, target_lift, 800.0f);
}

// Ends the sequence into the return mode 16, else mode 4, snapping behind.
GVDA_FUNC(func_80299360) {
    const uint32_t v = gpr(ctx, reg::a0);
    sb(rdram, v + view::sequence, 0);
    sb(rdram, v + view::mode, lbu(rdram, v + 0x01) == 16 ? 16 : 4);
    sh(rdram, sequence_frame, 0x8000);
    end_flags(rdram);
    STRETCH16_CALL(func_80290B54, v);
    STRETCH16_CALL(func_80290098, v);
}
