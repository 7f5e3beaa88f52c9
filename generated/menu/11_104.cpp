// Menu cursor: stick movement, clicks and the cursor picture.
#include "gvda/game.h"
#include "gvda/records.h"

#include <initializer_list>

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t pad_pointer = global::controller_copy;
constexpr uint32_t score_view = global::data_801a7d50;
// Zero means at rest. A click sets it to 1, and func_80173900 reads no further press until it is
// back at zero.
constexpr uint32_t counter = global::click_animation_counter;

int32_t stick(int16_t value) { return (value >= -1 && value <= 1) ? 0 : value; }

float clamp(float value, float limit) {
    if (value > limit) {
        return limit;
    }
    if (value < -limit) {
        return -limit;
    }
    return value;
}

} // namespace

// Display callback of the cursor: kind 1 draws the page and the cursor; v0 = 0.
GVDA_FUNC(func_80176688) {
    if (gpr(ctx, reg::a0) == 1) {
        GVDA_CALL(func_801764E0);
        GVDA_CALL(func_80173AE0);
    }
    set_gpr(ctx, reg::v0, 0);
}

// Moves the cursor and draws it.
GVDA_FUNC(func_80173AE0) {
    // The move runs first, so the picture uses this frame's position and a click made in this call
    // already selects the second picture.
    GVDA_CALL(func_80173900);
    // The cursor is stored relative to the screen centre. Adding 160 and 120 moves the origin to a
    // corner, and 5 and 25 then offset the picture: (-94, 46) is drawn at (61, 141).
    const float x = static_cast<float>(static_cast<double>(lwc1(rdram, global::cursor_x) + 160.0f) - 5.0);
    const float y = static_cast<float>(static_cast<double>(lwc1(rdram, global::cursor_y) + 120.0f) - 25.0);
    set_gpr(ctx, reg::a0, 1);
    set_gpr(ctx, reg::a1, f32_to_bits(x));
    set_gpr(ctx, reg::a2, f32_to_bits(y));
    set_gpr(ctx, reg::a3, 0);
    GVDA_CALL(func_802D7070);
    const int16_t count = lh(rdram, counter);
    append_command(rdram, 0x06000000, count == 0 ? 0x070073A0 : 0x070073B8);
    append_command(rdram, 0xBD000000, 0);
    // A click runs through 1, 2, 3, 4 and back to 0, which gives four draws of the second picture.
    // A counter set to 4 by a button step ends after one draw.
    if (count != 0) {
        const int16_t next = static_cast<int16_t>(count + 1);
        sh(rdram, counter, static_cast<uint16_t>(next == 5 ? 0 : next));
    }
}

// Moves the cursor by the stick (a division by 8 toward zero) and clamps it.
GVDA_FUNC(func_80173900) {
    const uint32_t pad = lw(rdram, pad_pointer);
    const int32_t sx = stick(controller::stick_x::load(rdram, pad));
    const int32_t sy = stick(controller::stick_y::load(rdram, pad));
    // A stick value of 80 moves the cursor by 10, -15 by -1, and anything from -7 to 7 not at all.
    float x = lwc1(rdram, global::cursor_x) + static_cast<float>(static_cast<int32_t>(div32(sx, 8).lo));
    float y = lwc1(rdram, global::cursor_y) + static_cast<float>(static_cast<int32_t>(div32(sy, 8).lo));
    swc1(rdram, global::cursor_x, clamp(x, 132.0f));
    swc1(rdram, global::cursor_y, clamp(y, 90.0f));
    if (lh(rdram, counter) == 0) {
        GVDA_CALL(func_80173780);
    }
}

// Turns a button press into a click at the cursor (with the score toggle on pages 7-10).
GVDA_FUNC(func_80173780) {
    const uint32_t pad = lw(rdram, pad_pointer);
    const uint16_t pressed = controller::buttons_pressed::load(rdram, pad);
    const int32_t active = lb(rdram, global::active_button);
    bool click = false;
    // Here 0x8000 flips the score view instead of clicking. The 0x5000 bits are tested first, so a
    // press of both kinds is a click.
    if (active >= 7 && active <= 10) {
        if ((pressed & 0x5000) != 0) {
            click = true;
        } else if ((pressed & 0x8000) != 0) {
            sb(rdram, score_view, static_cast<uint8_t>(1 - lbu(rdram, score_view)));
            set_gpr(ctx, reg::a0, 0x70110081);
            set_gpr(ctx, reg::a1, global::sound_fixed_position);
            GVDA_CALL(func_8031EB00);
        }
    } else {
        click = (pressed & 0xD000) != 0;
    }
    if (click) {
        // The click stays stored until the dispatch in func_80173430 resets it to -10000, far
        // outside the cursor's clamped range.
        sh(rdram, global::click_x, static_cast<uint16_t>(trunc_w(lwc1(rdram, global::cursor_x))));
        sh(rdram, global::click_y, static_cast<uint16_t>(trunc_w(lwc1(rdram, global::cursor_y))));
        sh(rdram, counter, 1);
    }
}
