// Follow-mode entry steps.
#include "13_131.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;
using namespace gvda::main2::follow;

namespace {

constexpr uint32_t mode_angle_a = g::view_flags_8033c776; // s16
constexpr uint32_t mode_angle_b = g::data_8033c778;       // s16
constexpr uint32_t path_record = g::camera_path;
constexpr uint32_t path_step = g::camera_path_index;
constexpr uint32_t path_offset = g::camera_path_offset; // f32[3]
constexpr uint32_t fixed_point = g::vector_8032df6c;     // f32[3]
constexpr uint32_t focus_point = g::camera_saved_position; // f32[3] at 0x8033C6BC
constexpr uint32_t room_height_limit = 0x80337378;       // f32 constants of the game image
constexpr uint32_t room_height = 0x8033737C;
constexpr uint32_t room_x = 0x80337380;
constexpr uint32_t room_z = 0x80337384;
constexpr uint32_t lobby_height = 0x80337390; // a word

void fixed(uint8_t* rdram, velkor_context* ctx, uint32_t x, int32_t px, int32_t py, int32_t pz) {
    call(rdram, ctx, GVDA_SLOT(func_8028D44C), {x, s32_arg(px), s32_arg(py), s32_arg(pz)});
}

} // namespace

// Mode 14.
GVDA_FUNC(func_8028D5AC) {
    const uint32_t x = gpr(ctx, reg::a0);
    if (mode::load(rdram, x) == 14) {
        return;
    }
    mode::store(rdram, x, 14);
    clear_s16(rdram, flags, 1);
    sh(rdram, mode_angle_a, 0);
    sh(rdram, mode_angle_b, 0);
}

// Mode 11, the view angle a quarter turn's third from the follow angle.
GVDA_FUNC(func_8028D5FC) {
    const uint32_t x = gpr(ctx, reg::a0);
    if (mode::load(rdram, x) == 11) {
        return;
    }
    call(rdram, ctx, GVDA_SLOT(func_80286088), {x, 11, 15});
    set_s16(rdram, view_angle, angle::load(rdram, x) - 8192);
}

// Mode 12 along the path record R (a1), X's second point at R's midpoint.
GVDA_FUNC(func_8028D79C) {
    const uint32_t x = gpr(ctx, reg::a0);
    const uint32_t r = gpr(ctx, reg::a1);
    if (mode::load(rdram, x) == 12) {
        return;
    }
    sw(rdram, path_record, r);
    sw(rdram, path_step, 0);
    swc1(rdram, path_offset, 0.0f);
    swc1(rdram, path_offset + 4, 0.0f);
    swc1(rdram, path_offset + 8, 0.0f);
    second_x::store(rdram, x, (lwc1(rdram, r + 0x4) + lwc1(rdram, r + 0x1C)) / 2.0f);
    second_y::store(rdram, x, (lwc1(rdram, r + 0x8) + lwc1(rdram, r + 0x20)) / 2.0f);
    second_z::store(rdram, x, (lwc1(rdram, r + 0xC) + lwc1(rdram, r + 0x24)) / 2.0f);
    clear_s16(rdram, flags, 1);
    mode::store(rdram, x, 12);
}

// The fixed point of places 97 and 321.
GVDA_FUNC(func_8028D888) {
    const uint32_t place = lw(rdram, g::place_code);
    if (place == 97) {
        set3(rdram, ctx, fixed_point, -577.0f, 143.0f, 1443.0f);
    } else if (place == 321) {
        set3(rdram, ctx, fixed_point, 646.0f, 143.0f, -1513.0f);
    }
}

// Follow flag 0x1000 by P's state, the mode and the level.
GVDA_FUNC(func_8028D92C) {
    const uint32_t x = gpr(ctx, reg::a0);
    const uint32_t state = subject_state::load(rdram, subject(rdram));
    if ((state & 0x4000) != 0 || mode::load(rdram, x) == 3 || mode::load(rdram, x) == 8) {
        or_s16(rdram, flags, 0x1000);
    }
    const int16_t level = lh(rdram, g::level_number);
    if (level == 23 || level == 11 || level == 28) {
        clear_s16(rdram, flags, 0x1000);
    }
    if (mode::load(rdram, x) == 10 ||
        (mode::load(rdram, x) == 3 && (subject_state::load(rdram, subject(rdram)) & 0x6000) == 0)) {
        or_s16(rdram, flags, 0x1000);
    }
}

// Mode 13 at a fixed point, its height kept under the room's.
GVDA_FUNC(func_8028DB38) {
    const uint32_t x = gpr(ctx, reg::a0);
    if (mode::load(rdram, x) == 13) {
        return;
    }
    fixed(rdram, ctx, x, -2953, 798, -3943);
    if (lwc1(rdram, room_height_limit) < second_y::load(rdram, x)) {
        second_y::store(rdram, x, lwc1(rdram, room_height));
    }
}

// Mode 13.
GVDA_FUNC(func_8028DBB4) {
    const uint32_t x = gpr(ctx, reg::a0);
    if (mode::load(rdram, x) == 13) {
        return;
    }
    clear_s16(rdram, flags, 1);
    mode::store(rdram, x, 13);
}

// Mode 14 with flag 0x1000 and its angle.
GVDA_FUNC(func_8028DC1C) {
    const uint32_t x = gpr(ctx, reg::a0);
    or_s16(rdram, flags, 0x1000);
    call(rdram, ctx, GVDA_SLOT(func_80286088), {x, 14, 60});
    sh(rdram, mode_angle_a, 7463);
}

// The water height 1843.
GVDA_FUNC(func_8028DEC4) { call(rdram, ctx, GVDA_SLOT(func_8028DCA4), {gpr(ctx, reg::a0), f(1843.0f)}); }

// Sequence 164.
GVDA_FUNC(func_8028DEF8) { call(rdram, ctx, GVDA_SLOT(func_8028FE58), {164}); }

// The view angle at least 10922.
GVDA_FUNC(func_8028DFB4) {
    home_a0(rdram, ctx);
    if (s16(rdram, view_angle) < 10922) {
        set_s16(rdram, view_angle, 10922);
    }
}

// The vector from the fixed point to a point of the room.
GVDA_FUNC(func_8028E0EC) {
    set3(rdram, ctx, g::vectors, lwc1(rdram, room_x) - lwc1(rdram, fixed_point), 378.0f - lwc1(rdram, fixed_point + 4),
         lwc1(rdram, room_z) - lwc1(rdram, fixed_point + 8));
}

// Mode 4 with byte +0x64 at 2.
GVDA_FUNC(func_8028E3B8) {
    const uint32_t x = gpr(ctx, reg::a0);
    call(rdram, ctx, GVDA_SLOT(func_8028E38C), {x});
    sb(rdram, x + 0x64, 2);
}

// Mode 4 with the focus 300 ahead of P.
GVDA_FUNC(func_8028E47C) {
    const uint32_t x = gpr(ctx, reg::a0);
    call(rdram, ctx, GVDA_SLOT(func_8028D658), {x});
    StackFrame frame(ctx, 0x28);
    const uint32_t v = frame.slot(0x18);
    set3(rdram, ctx, v, 0.0f, 0.0f, 300.0f);
    const uint32_t pp = subject(rdram);
    offset_by_angles(rdram, ctx, focus_point, pp + subject_position, v, pp + subject_angles);
    sw(rdram, g::camera_extra_height, lw(rdram, lobby_height));
    copy3(rdram, ctx, x + second_point, focus_point);
    clear_s16(rdram, flags, 1);
}

// Mode 13 at (2591, 400, 1284).
GVDA_FUNC(func_8028E594) { fixed(rdram, ctx, gpr(ctx, reg::a0), 2591, 400, 1284); }

// Mode 13 at (-2172, 200, 675).
GVDA_FUNC(func_8028E63C) { fixed(rdram, ctx, gpr(ctx, reg::a0), -2172, 200, 675); }

// Mode 13 at (3502, 440, 1217).
GVDA_FUNC(func_8028EA28) { fixed(rdram, ctx, gpr(ctx, reg::a0), 3502, 440, 1217); }
