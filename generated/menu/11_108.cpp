// Start screens, idle demonstration trigger and number selector.
#include "11_161.h"
#include "gvda/game.h"
#include "gvda/records.h"

#include <initializer_list>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::menu;

namespace {

// Dispatches the start screens, picks a number from 1 to 38, starts a demonstration after idle
// time and builds display lists for two animated pictures. func_8016F5B0 passes on in v0 what the
// chosen screen leaves there. The two display callbacks are linked by scale_frame: func_8016F670
// advances it on a call of kind 1, and func_8016F984 reads it to know when to begin its fade. Each
// resets its own counter when called with another kind.
constexpr uint32_t idle_counter = 0x801A7C30;     // s16
constexpr uint32_t scale_frame = 0x801B99E8;      // s16
constexpr uint32_t fade_alpha = 0x801B99EC;       // s32
constexpr uint32_t value_names = 0x801A7830;      // char[38][16]
constexpr uint32_t demo_index = 0x8032D5F4;       // s16
constexpr uint32_t demo_table = global::data_8033b090;
constexpr uint32_t demo_entry = 0x8033B098;
constexpr uint32_t sound_position = global::sound_fixed_position;

constexpr uint16_t button_a = 0x8000, button_b = 0x4000, button_start = 0x1000, pad_up = 0x0800, pad_down = 0x0400,
                   pad_left = 0x0200, pad_right = 0x0100;
constexpr int32_t values = 38;

void sound(uint8_t* rdram, velkor_context* ctx, uint32_t code) {
    call_with(rdram, ctx, fn::func_8031EB00, {code, sound_position});
}

// The node's drawing layer: the high byte of its flags halfword +0x02.
void set_layer(uint8_t* rdram, uint32_t node, uint16_t layer) {
    // Keeps the low byte and replaces the high one: 0x0021 with layer 5 becomes 0x0521.
    sh(rdram, node + 0x02, static_cast<uint16_t>((lhu(rdram, node + 0x02) & 0xFF) | (layer << 8)));
}

void command(uint8_t* rdram, uint32_t at, uint32_t word0, uint32_t word1) {
    sw(rdram, at, word0);
    sw(rdram, at + 4, word1);
}

} // namespace

// Runs screen a0 (0-3); v0 is the screen's result.
GVDA_FUNC(func_8016F5B0) {
    switch (gpr(ctx, reg::a0) & 0xFFFF) {
    case 0:
        GVDA_CALL(func_8016F564);
        break;
    case 1:
        GVDA_CALL(func_8016F3CC);
        break;
    case 2:
        GVDA_CALL(func_8016F4B0);
        break;
    case 3:
        GVDA_CALL(func_8016F128);
        break;
    default:
        break; // no screen
    }
}

// Screen 0: a start call and its sound; v0 = 1.
GVDA_FUNC(func_8016F564) {
    call_with(rdram, ctx, fn::func_80249178, {0, 0, 0});
    sound(rdram, ctx, 0x70140081);
    set_gpr(ctx, reg::v0, 1);
}

// The number selector 1-38; v0 = -1, 0, or the chosen value once Start is pressed.
GVDA_FUNC(func_8016F128) {
    const uint32_t pad = lw(rdram, global::main_controller);
    const uint16_t pressed = controller::buttons_pressed::load(rdram, pad);
    int32_t value = lh(rdram, global::level_number);
    bool sound_due = false;
    struct Step {
        uint16_t button;
        int32_t change;
    };
    // Changes add up when several buttons are pressed in one frame: A with right gives +11, while
    // A with B gives 0 but still plays the sound.
    static constexpr Step steps[] = {{button_a, 1},   {button_b, -1},   {pad_up, -1},
                                     {pad_down, 1},   {pad_left, -10},  {pad_right, 10}};
    for (const Step& step : steps) {
        if ((pressed & step.button) != 0) {
            value += step.change;
            sound_due = true;
        }
    }
    if (sound_due) {
        sound(rdram, ctx, 0x302B0081);
    }
    // Wraps to the opposite end instead of carrying the remainder: 35 + 10 becomes 1, and 5 - 10
    // becomes 38. The name lookup by value - 1 below needs this range of 1 to 38.
    if (value > values) {
        value = 1;
    } else if (value <= 0) {
        value = values;
    }
    sh(rdram, global::level_number, static_cast<uint16_t>(value));
    sh(rdram, global::save_file_number, 4);
    sh(rdram, global::area_selector, 6);
    call_with(rdram, ctx, fn::func_802D66C0, {160, 80, 0x801A7C40});
    call_with(rdram, ctx, fn::func_802D66C0, {160, 30, 0x801A7C50});
    call_with(rdram, ctx, fn::func_802D62D8, {40, 60, 0x801A7C64, static_cast<uint32_t>(value)});
    call_with(rdram, ctx, fn::func_802D6554, {80, 60, value_names + 16 * static_cast<uint32_t>(value - 1)});

    if ((controller::buttons_pressed::load(rdram, pad) & button_start) == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // Compares the whole held word, so a further held button fails the test. It has to come before
    // the normal result, since -1 replaces the chosen value.
    if (controller::buttons_held::load(rdram, pad) == 0x3003) {
        sb(rdram, global::data_8032d58c, 0);
        set_gpr(ctx, reg::v0, 0xFFFFFFFF);
        return;
    }
    sound(rdram, ctx, 0x701EFF81);
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(value));
}

// Idle counter: after 800 frames without input (a0 = 0) a demonstration entry starts;
// v0 = its first byte, or a0.
GVDA_FUNC(func_8016F000) {
    const uint32_t given = gpr(ctx, reg::a0);
    // Cleared before the early returns, so an address stored by a demonstration start lasts until
    // the next call.
    sw(rdram, global::hold_flag, 0);
    if (given != 0) {
        set_gpr(ctx, reg::v0, given);
        return;
    }
    const uint32_t pad = lw(rdram, global::main_controller);
    if (controller::buttons_held::load(rdram, pad) != 0 || controller::stick_magnitude::load(rdram, pad) != 0.0f) {
        sh(rdram, idle_counter, 0);
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const int16_t count = static_cast<int16_t>(lh(rdram, idle_counter) + 1);
    sh(rdram, idle_counter, static_cast<uint16_t>(count));
    // Equality starts the demonstration on the 800th idle call but not on the 801st, although the
    // counter keeps running.
    if (count != 800) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    call_with(rdram, ctx, fn::func_80279084, {demo_table, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, demo_index)))});
    int32_t index = lh(rdram, demo_index) + 1;
    // The first word of the table gives the number of entries; with 3 entries, index 2 steps to 3
    // and returns to 0. The entry being started was requested with the old index.
    if (index == lw_s(rdram, lw(rdram, demo_table))) {
        index = 0;
    }
    sh(rdram, demo_index, static_cast<uint16_t>(index));
    const uint32_t entry = lw(rdram, demo_entry);
    // The first byte of the entry is the result, and the data handed over through hold_flag begins
    // four bytes in.
    sw(rdram, global::hold_flag, entry + 4);
    const int32_t result = lb(rdram, entry);
    sh(rdram, global::save_file_number, 1);
    sh(rdram, global::area_selector, 1);
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(result));
}

// Display callback: a picture scaled by the animation tables frame by frame.
GVDA_FUNC(func_8016F670) {
    const uint32_t kind = gpr(ctx, reg::a0);
    const uint32_t node = gpr(ctx, reg::a1);
    if (kind != 1) {
        sh(rdram, scale_frame, 0);
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const uint32_t grow = call_with(rdram, ctx, fn::func_80277F50, {0x0700C790});
    const uint32_t shrink = call_with(rdram, ctx, fn::func_80277F50, {0x0700C880});
    set_layer(rdram, node, 1);
    const uint32_t matrix = call_with(rdram, ctx, fn::func_80278F2C, {64});
    const uint32_t list = call_with(rdram, ctx, fn::func_80278F2C, {32});
    const int32_t n = lh(rdram, scale_frame);
    uint32_t scale[3] = {0, 0, 0};
    // Frames 0 to 19 read rows of the grow table, 20 to 74 hold scale 1, and 75 to 90 read the
    // shrink table from row 0, so frame 80 uses its row 5. Later frames keep the zeros set above.
    if (n >= 0 && n < 20) {
        for (uint32_t i = 0; i < 3; ++i) {
            scale[i] = lw(rdram, grow + 12 * static_cast<uint32_t>(n) + 4 * i);
        }
    } else if (n >= 20 && n < 75) {
        scale[0] = scale[1] = scale[2] = f32_to_bits(1.0f);
    } else if (n >= 75 && n <= 90) {
        for (uint32_t i = 0; i < 3; ++i) {
            scale[i] = lw(rdram, shrink + 12 * static_cast<uint32_t>(n - 75) + 4 * i);
        }
    }
    call_with(rdram, ctx, fn::func_80325924, {matrix, scale[0], scale[1], scale[2]});
    // The matrix is pushed before the picture list and popped by 0xBD after it, so the scale does
    // not reach what is drawn later.
    command(rdram, list + 0, 0x01040040, matrix);
    command(rdram, list + 8, 0x06000000, 0x0700B3A0);
    command(rdram, list + 16, 0xBD000000, 0);
    command(rdram, list + 24, 0xB8000000, 0);
    sh(rdram, scale_frame, static_cast<uint16_t>(n + 1));
    set_gpr(ctx, reg::v0, list);
}

// Display callback: a second picture fading in once the scale animation is past frame 18.
GVDA_FUNC(func_8016F984) {
    const uint32_t kind = gpr(ctx, reg::a0);
    const uint32_t node = gpr(ctx, reg::a1);
    if (kind != 1) {
        sw(rdram, fade_alpha, 0);
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const uint32_t list = call_with(rdram, ctx, fn::func_80278F2C, {40});
    const int32_t alpha = lw_s(rdram, fade_alpha);
    command(rdram, list + 0, 0x06000000, 0x020174C0);
    command(rdram, list + 8, 0xFB000000, 0xFFFFFF00 + (static_cast<uint32_t>(alpha) & 0xFF));
    // The layer and the render mode change together: a fully opaque picture moves to layer 1, a
    // partly transparent one is drawn from layer 5.
    if (alpha == 255) {
        set_layer(rdram, node, 1);
        command(rdram, list + 16, 0xB900031D, 0x00552048);
    } else {
        set_layer(rdram, node, 5);
        command(rdram, list + 16, 0xB900031D, 0x005041C8);
    }
    command(rdram, list + 24, 0x06000000, 0x0700C6A0);
    command(rdram, list + 32, 0xB8000000, 0);
    if (lh(rdram, scale_frame) > 18) {
        // Alpha runs 0, 26 and so on up to 234, then 255, in ten steps. Clamping to exactly 255 is
        // what makes the equality test above succeed.
        sw(rdram, fade_alpha, static_cast<uint32_t>(alpha + 26 > 255 ? 255 : alpha + 26));
    }
    set_gpr(ctx, reg::v0, list);
}
