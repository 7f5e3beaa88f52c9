// View transitions, preset checks and wall avoidance.
#include "gvda/game.h"
#include "gvda/records.h"

#include <initializer_list>

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t sequence_record_size = 36;
constexpr uint32_t sequence_record_count = 10;
constexpr uint8_t fixed_point_mode = 13;

void set_flags_b(uint8_t* rdram, uint16_t bits) { sh(rdram, global::camera_flags_b, static_cast<uint16_t>(lhu(rdram, global::camera_flags_b) | bits)); }
void clear_flags_b(uint8_t* rdram, uint16_t bits) { sh(rdram, global::camera_flags_b, static_cast<uint16_t>(lhu(rdram, global::camera_flags_b) & ~bits)); }

void set_mode(uint8_t* rdram, velkor_context* ctx, uint32_t view, uint32_t mode) {
    set_gpr(ctx, reg::a0, view);
    set_gpr(ctx, reg::a1, mode);
    set_gpr(ctx, reg::a2, 90);
    GVDA_CALL(func_80286088);
}

void fixed_point(uint8_t* rdram, velkor_context* ctx, uint32_t view, int16_t x, int16_t y, int16_t z) {
    set_gpr(ctx, reg::a0, view);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(static_cast<int32_t>(x)));
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(static_cast<int32_t>(y)));
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(static_cast<int32_t>(z)));
    GVDA_CALL(func_8028D44C);
}

} // namespace

// Clears the ten sequence records.
GVDA_FUNC(func_8028C038) {
    for (uint32_t k = 0; k < sequence_record_count; ++k) {
        const uint32_t record = global::sequence_work + sequence_record_size * k;
        sw(rdram, record, 0);
        for (uint32_t point : {0x04u, 0x10u}) {
            set_gpr(ctx, reg::a0, record + point);
            set_gpr(ctx, reg::a1, 0);
            set_gpr(ctx, reg::a2, 0);
            set_gpr(ctx, reg::a3, 0);
            GVDA_CALL(func_80378840);
        }
        set_gpr(ctx, reg::a0, record + 0x1C);
        set_gpr(ctx, reg::a1, 0);
        set_gpr(ctx, reg::a2, 0);
        set_gpr(ctx, reg::a3, 0);
        GVDA_CALL(func_8037897C);
        sh(rdram, record + 0x22, 0);
    }
}

// Empty: spills its arguments to their home slots.
GVDA_FUNC(func_8028C9AC) {
    const uint32_t sp = gpr(ctx, reg::sp);
    sw(rdram, sp + 0x0, gpr(ctx, reg::a0));
    sw(rdram, sp + 0x4, gpr(ctx, reg::a1));
    sw(rdram, sp + 0x8, gpr(ctx, reg::a2));
    sw(rdram, sp + 0xC, gpr(ctx, reg::a3));
}

// Moves the fixed view point; v0 = 1 when it changed.
GVDA_FUNC(func_8028D44C) {
    const uint32_t view = gpr(ctx, reg::a0);
    const float point[3] = {static_cast<float>(static_cast<int16_t>(gpr(ctx, reg::a1))),
                            static_cast<float>(static_cast<int16_t>(gpr(ctx, reg::a2))),
                            static_cast<float>(static_cast<int16_t>(gpr(ctx, reg::a3)))};
    uint32_t changed = 0;
    for (uint32_t i = 0; i < 3; ++i) {
        if (point[i] != lwc1(rdram, global::vector_8032df6c + 4 * i)) {
            changed = 1;
        }
    }
    if (changed != 0) {
        clear_flags_b(rdram, 0x0001);
    }
    for (uint32_t i = 0; i < 3; ++i) {
        swc1(rdram, global::vector_8032df6c + 4 * i, point[i]);
    }
    if (camera::mode::load(rdram, view) != fixed_point_mode) {
        clear_flags_b(rdram, 0x0001);
        camera::mode::store(rdram, view, fixed_point_mode);
        const uint32_t subject = lw(rdram, global::camera_subject_pointer);
        swc1(rdram, view + 0x10, point[0]);
        swc1(rdram, view + 0x14, lwc1(rdram, subject + 0x8));
        swc1(rdram, view + 0x18, point[2]);
    }
    set_gpr(ctx, reg::v0, changed);
}

GVDA_FUNC(func_8028DBF4) { sh(rdram, global::camera_flags_a, static_cast<uint16_t>(lhu(rdram, global::camera_flags_a) | 0x0040)); }

GVDA_FUNC(func_8028EC04) { set_flags_b(rdram, 0x0010); }

GVDA_FUNC(func_8028DE2C) {
    set_gpr(ctx, reg::a1, f32_to_bits(1536.0f));
    GVDA_CALL(func_8028DCA4);
}

GVDA_FUNC(func_8028DF6C) {
    const uint32_t view = gpr(ctx, reg::a0);
    set_flags_b(rdram, 0x1000);
    set_mode(rdram, ctx, view, 2);
}

// Mode 181 unless the subject's state code is 6443 or 6444.
GVDA_FUNC(func_8028E098) {
    const uint32_t view = gpr(ctx, reg::a0);
    const uint32_t code = lw(rdram, lw(rdram, global::camera_subject_pointer));
    if (code != 6443 && code != 6444) {
        set_gpr(ctx, reg::a0, view);
        set_gpr(ctx, reg::a1, 181);
        GVDA_CALL(func_8028C13C);
    }
}

// Moves the view point to a set place when the floor under it is above -110.
GVDA_FUNC(func_8028E210) {
    const uint32_t view = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x20);
    const uint32_t surface = frame.slot(0x1C);
    set_f32(ctx, 12, lwc1(rdram, view + 0x10));
    set_f32(ctx, 14, lwc1(rdram, view + 0x14));
    set_gpr(ctx, reg::a2, lw(rdram, view + 0x18));
    set_gpr(ctx, reg::a3, surface);
    GVDA_CALL(func_80381900);
    if (get_f32(ctx, 0) > -110.0f && lh(rdram, global::yaw_hold_counter) == 0) {
        swc1(rdram, view + 0x10, -980.0f);
        swc1(rdram, view + 0x14, 249.0f);
        swc1(rdram, view + 0x18, -1398.0f);
    }
}

GVDA_FUNC(func_8028E3F0) { GVDA_CALL(func_8028E298); }

GVDA_FUNC(func_8028E758) { fixed_point(rdram, ctx, gpr(ctx, reg::a0), -1893, 320, 2327); }

GVDA_FUNC(func_8028E790) { fixed_point(rdram, ctx, gpr(ctx, reg::a0), 1371, 360, -1302); }

GVDA_FUNC(func_8028E868) {
    const uint32_t view = gpr(ctx, reg::a0);
    camera::preset_flag::store(rdram, view, 1);
    set_gpr(ctx, reg::a0, view);
    GVDA_CALL(func_8028D658);
}

GVDA_FUNC(func_8028EBC0) {
    const uint32_t view = gpr(ctx, reg::a0);
    camera::preset_flag::store(rdram, view, 1);
    fixed_point(rdram, ctx, view, -204, 807, 204);
}

// Picks the view mode by the place number.
GVDA_FUNC(func_8028ED98) {
    const uint32_t view = gpr(ctx, reg::a0);
    switch (lh(rdram, global::data_8033c5f0)) {
    case 11:
    case 102:
    case 121:
        if (camera::mode::load(rdram, view) != 4) {
            set_mode(rdram, ctx, view, 16);
        }
        break;
    case 105:
        set_mode(rdram, ctx, view, 14);
        break;
    default:
        set_mode(rdram, ctx, view, 1);
        break;
    }
}

// v0 = -1 when code a0 is already pending, 1 when it is passed on, 0 while a sequence runs.
GVDA_FUNC(func_8029000C) {
    const uint32_t code = gpr(ctx, reg::a0) & 0xFF;
    const uint32_t argument = gpr(ctx, reg::a1);
    int32_t result = 0;
    if (camera::sequence::load(rdram, lw(rdram, global::active_camera)) == 0 && lbu(rdram, global::pending_camera_mode) == 0) {
        if (lbu(rdram, global::camera_flash_on) == code) {
            result = -1;
        } else {
            set_gpr(ctx, reg::a0, code);
            set_gpr(ctx, reg::a1, argument);
            GVDA_CALL(func_8028FE24);
            result = 1;
        }
    }
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(result));
}

// Two bytes and an s16 triple into a record.
GVDA_FUNC(func_802901A4) {
    const uint32_t record = gpr(ctx, reg::a0);
    const uint32_t angles = gpr(ctx, reg::a3);
    sb(rdram, record, static_cast<uint8_t>(gpr(ctx, reg::a1)));
    sb(rdram, record + 1, static_cast<uint8_t>(gpr(ctx, reg::a2)));
    set_gpr(ctx, reg::a0, record + 2);
    set_gpr(ctx, reg::a1, angles);
    GVDA_CALL(func_8037893C);
}

GVDA_FUNC(func_802904E4) {
    set_gpr(ctx, reg::a0, 0);
    set_gpr(ctx, reg::a1, 60);
    GVDA_CALL(func_80320EC4);
    GVDA_CALL(func_8028B754);
}
