// Menu screen objects, screen drawing and tile images.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Menu button fields.
constexpr uint32_t z = 0xA8;
constexpr uint32_t tilt = 0xD0;
constexpr uint32_t turn = 0xD4;
constexpr uint32_t step = 0xF4;
constexpr uint32_t counter = 0xF8;
constexpr uint32_t saved_x = 0xFC;
constexpr uint32_t saved_y = 0x100;
constexpr uint32_t rest_z = 0x104;
constexpr uint32_t scale = 0x108;
constexpr uint32_t offset_x = 0x138;
constexpr uint32_t offset_y = 0x13C;
constexpr uint32_t offset_z = 0x140;

constexpr uint32_t menu_screen = global::active_button;       // s8
constexpr uint32_t menu_button_style = global::button_mode;   // byte, 1 or 2
constexpr uint32_t menu_fade_alpha = global::menu_fade_alpha; // u8
constexpr uint32_t menu_frame_count = global::message_timer;  // s16
constexpr uint32_t menu_all_files_exist = global::data_801a7d48;
constexpr uint32_t screen_4_byte = global::data_801a7d50;

int32_t word(uint8_t* rdram, uint32_t o, uint32_t offset) { return lw_s(rdram, o + offset); }
void set_word(uint8_t* rdram, uint32_t o, uint32_t offset, int32_t value) { sw(rdram, o + offset, static_cast<uint32_t>(value)); }
double wide(uint8_t* rdram, uint32_t o, uint32_t offset) { return static_cast<double>(lwc1(rdram, o + offset)); }
void set_real(uint8_t* rdram, uint32_t o, uint32_t offset, double value) { swc1(rdram, o + offset, static_cast<float>(value)); }

// The turn of a button over 16 frames: `sign` +1 turns away (step 1 -> 2), -1 back (step 3 -> 0);
// the z offset moves by `z_step` when `move_z` says so.
template <typename MoveZ>
void turn_step(uint8_t* rdram, uint32_t o, int32_t sign, MoveZ move_z) {
    const int32_t c = word(rdram, o, counter);
    set_word(rdram, o, turn, word(rdram, o, turn) + sign * 0x800);
    if (c < 8) {
        set_word(rdram, o, tilt, word(rdram, o, tilt) + sign * 0x800);
    } else if (c < 16) {
        set_word(rdram, o, tilt, word(rdram, o, tilt) - sign * 0x800);
    }
    if (sign > 0) {
        set_real(rdram, o, offset_x, wide(rdram, o, offset_x) - wide(rdram, o, saved_x) / 16.0);
        set_real(rdram, o, offset_y, wide(rdram, o, offset_y) - wide(rdram, o, saved_y) / 16.0);
    } else {
        set_real(rdram, o, offset_x, wide(rdram, o, offset_x) + wide(rdram, o, saved_x) / 16.0);
        set_real(rdram, o, offset_y, wide(rdram, o, offset_y) + wide(rdram, o, saved_y) / 16.0);
    }
    move_z();
    set_word(rdram, o, counter, c + 1);
    if (c + 1 == 16) {
        set_word(rdram, o, counter, 0);
        if (sign > 0) {
            swc1(rdram, o + offset_x, 0.0f);
            swc1(rdram, o + offset_y, 0.0f);
            set_word(rdram, o, step, 2);
        } else {
            sw(rdram, o + offset_x, lw(rdram, o + saved_x));
            sw(rdram, o + offset_y, lw(rdram, o + saved_y));
            set_word(rdram, o, step, 0);
        }
    }
}

// The grow and shrink steps: the scale moves by `delta` for 10 frames.
void scale_step(uint8_t* rdram, uint32_t o, double delta) {
    set_real(rdram, o, scale, wide(rdram, o, scale) + delta);
    set_word(rdram, o, counter, word(rdram, o, counter) + 1);
    if (word(rdram, o, counter) == 10) {
        set_word(rdram, o, step, 0);
        set_word(rdram, o, counter, 0);
    }
}

void append(uint8_t* rdram, uint32_t& at, uint32_t w0, uint32_t w1) {
    sw(rdram, at, w0);
    sw(rdram, at + 4, w1);
    at += 8;
}

uint32_t frame_pool_block(uint8_t* rdram, velkor_context* ctx, uint32_t size) {
    set_gpr(ctx, reg::a0, size);
    GVDA_CALL(func_80278F2C);
    return gpr(ctx, reg::v0);
}

} // namespace

// v0 = a display list that draws image a0 (of the image set chosen by the byte a1[a0]) at its
// place, from four 80 x 20 strips.
GVDA_FUNC(func_8016FBB0) {
    const uint32_t image = gpr(ctx, reg::a0);
    const uint32_t choices = gpr(ctx, reg::a1);
    const uint32_t m = frame_pool_block(rdram, ctx, 64);
    const uint32_t d = frame_pool_block(rdram, ctx, 288);
    if (m == 0 || d == 0) {
        // A full pool: the list, when there is one, only ends, so the caller's call draws nothing.
        if (d != 0) {
            uint32_t at = d;
            append(rdram, at, 0xB8000000, 0);
        }
        set_gpr(ctx, reg::v0, d);
        return;
    }
    set_gpr(ctx, reg::a0, lw(rdram, 0x801A7CE0 + 4 * lbu(rdram, choices + image)));
    GVDA_CALL(func_80277F50);
    const uint32_t strips = gpr(ctx, reg::v0);
    set_gpr(ctx, reg::a0, m);
    set_gpr(ctx, reg::a1, lw(rdram, global::data_801a7c80 + 4 * image));
    set_gpr(ctx, reg::a2, lw(rdram, global::data_801a7cb0 + 4 * image));
    set_gpr(ctx, reg::a3, 0);
    GVDA_CALL(func_80325688);
    uint32_t at = d;
    append(rdram, at, 0x01060040, m);
    append(rdram, at, 0x06000000, 0x0A000118);
    for (uint32_t i = 0; i < 4; ++i) {
        append(rdram, at, 0xFD100000, lw(rdram, strips + 4 * i));
        append(rdram, at, 0xF5100000, 0x07098270);
        append(rdram, at, 0xE6000000, 0);
        append(rdram, at, 0xF3000000, 0x0763F067);
        append(rdram, at, 0xE7000000, 0);
        append(rdram, at, 0xF5102800, 0x00098270);
        append(rdram, at, 0xF2000000, 0x0013C04C);
        append(rdram, at, 0x06000000, lw(rdram, 0x801A7C70 + 4 * i));
    }
    append(rdram, at, 0xBD000000, 0);
    append(rdram, at, 0xB8000000, 0);
    set_gpr(ctx, reg::v0, d);
}

// Turn away, style 1: the z offset moves out while the button lies within its reach of rest.
GVDA_FUNC(func_80170488) {
    const uint32_t o = gpr(ctx, reg::a0);
    turn_step(rdram, o, 1, [&] {
        if (ldc1(rdram, 0x801A7F48) + wide(rdram, o, rest_z) > wide(rdram, o, z)) {
            set_real(rdram, o, offset_z, wide(rdram, o, offset_z) + ldc1(rdram, 0x801A7F50));
        }
    });
}

// Turn back, style 1: the z offset moves in while the button lies beyond its rest.
GVDA_FUNC(func_801705DC) {
    const uint32_t o = gpr(ctx, reg::a0);
    turn_step(rdram, o, -1, [&] {
        if (wide(rdram, o, z) > wide(rdram, o, rest_z)) {
            set_real(rdram, o, offset_z, wide(rdram, o, offset_z) - ldc1(rdram, 0x801A7F58));
        }
    });
}

// Turn away, style 2: the z offset moves in every frame.
GVDA_FUNC(func_80170710) {
    const uint32_t o = gpr(ctx, reg::a0);
    turn_step(rdram, o, 1, [&] { set_real(rdram, o, offset_z, wide(rdram, o, offset_z) - ldc1(rdram, 0x801A7F60)); });
}

// Turn back, style 2: the z offset moves out while the button lies beyond its rest.
GVDA_FUNC(func_80170838) {
    const uint32_t o = gpr(ctx, reg::a0);
    turn_step(rdram, o, -1, [&] {
        if (wide(rdram, o, z) > wide(rdram, o, rest_z)) {
            set_real(rdram, o, offset_z, wide(rdram, o, offset_z) + ldc1(rdram, 0x801A7F68));
        }
    });
}

// The press: 8 frames, in and out again (style 1 in first, other styles out first).
GVDA_FUNC(func_8017096C) {
    const uint32_t o = gpr(ctx, reg::a0);
    const int32_t c = word(rdram, o, counter);
    const float first = lbu(rdram, menu_button_style) == 1 ? -20.0f : 20.0f;
    swc1(rdram, o + offset_z, lwc1(rdram, o + offset_z) + (c < 4 ? first : -first));
    set_word(rdram, o, counter, c + 1);
    if (c + 1 == 8) {
        set_word(rdram, o, step, 0);
        set_word(rdram, o, counter, 0);
    }
}

// Grow for 10 frames.
GVDA_FUNC(func_80170A4C) { scale_step(rdram, gpr(ctx, reg::a0), ldc1(rdram, 0x801A7F70)); }

// Shrink for 10 frames.
GVDA_FUNC(func_80170A9C) { scale_step(rdram, gpr(ctx, reg::a0), -ldc1(rdram, 0x801A7F78)); }

// The current menu screen's 2-D layer, the all-files flag, the fade and the frame count.
GVDA_FUNC(func_801764E0) {
    GVDA_CALL(func_802D7384);
    const int8_t screen = lb(rdram, menu_screen);
    switch (screen) {
    case 4:
        GVDA_CALL(func_801743AC);
        sb(rdram, screen_4_byte, 0);
        break;
    case 5: GVDA_CALL(func_801749B0); break;
    case 6: GVDA_CALL(func_801755A8); break;
    case 7:
    case 8:
    case 9:
    case 10:
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(screen - 7));
        GVDA_CALL(func_80175DFC);
        break;
    case 28: GVDA_CALL(func_801758A0); break;
    case -1: GVDA_CALL(func_80173FD4); break;
    default: break;
    }
    uint8_t all = 1;
    for (uint32_t k = 0; k < 4; ++k) {
        set_gpr(ctx, reg::a0, k);
        GVDA_CALL(func_80279E44);
        if (gpr(ctx, reg::v0) != 1) {
            all = 0;
            break;
        }
    }
    sb(rdram, menu_all_files_exist, all);
    if (lbu(rdram, menu_fade_alpha) < 250) {
        sb(rdram, menu_fade_alpha, static_cast<uint8_t>(lbu(rdram, menu_fade_alpha) + 10));
    }
    if (lh(rdram, menu_frame_count) < 1000) {
        sh(rdram, menu_frame_count, static_cast<uint16_t>(lh(rdram, menu_frame_count) + 1));
    }
}
