// Display-list builders and the three-phase screen.
#include "gvda/game.h"
#include "gvda/records.h"

#include "../main1/12_105.h"

using namespace gvda;
using namespace gvda::records;
using gvda::player_steps::call_fn;

namespace {

// Builds display-list commands for a transition shape, a framed box with arrows and a textured
// quad, and runs a screen whose phase lives in dialog_box_state. Routines take their arguments
// from the emulated registers and stack, call helpers through call_fn and read a result from v0 or
// f0 straight afterwards, before another call can overwrite it. The screen opens in phase 0, which
// picks phase 1 or 2; both advance menu_alpha as their fade, and a button press puts the phase
// back to 0.
constexpr uint32_t transition_angles = global::data_80330ec4; // s16 per slot
constexpr uint32_t transition_textures = 0x80330ECC;          // word per texture number
constexpr uint32_t framed_box_alpha = 105;
constexpr uint32_t call_list = 0x06000000, pop_matrix = 0xBD000000;
constexpr uint32_t pipe_sync = 0xE7000000, load_sync = 0xE6000000;
constexpr uint32_t texture_on = 0xBB000001, texture_off = 0xBB000000, all_scales = 0xFFFFFFFF;

uint32_t s8_word(uint32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(v))); }
uint32_t s16_word(uint32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }

// The image of one texture format of the transition shape: a load through tile 7, then the
// render tile and its size.
struct TextureFormat {
    uint32_t load_block, tile, tile_word, size;
};
// The image is loaded as 16-bit texels and then read as 8-bit ones, so the load count is half the
// pixel count, less one: 32 x 64 gives 1024 - 1 = 0x3FF and 64 x 64 gives 2048 - 1 = 0x7FF. The
// size words hold the last texel times 4: 31 x 4 = 0x7C and 63 x 4 = 0xFC.
constexpr TextureFormat transition_formats[2] = {
    {0x073FF200, 0xF5680800, 0x00058150, 0x0007C0FC}, // 32 x 64, intensity-alpha 8-bit
    {0x077FF100, 0xF5681000, 0x00058160, 0x000FC0FC}, // 64 x 64
};

// func_802D7070(1, x, y, 0.0): a pushed translation.
void push_translation(uint8_t* rdram, velkor_context* ctx, int32_t x, int32_t y) {
    // With an integer as first argument the calling convention passes the floats in integer
    // registers too, so they go over as raw bits.
    call_fn(rdram, ctx, fn::func_802D7070, 1, f32_to_bits(static_cast<float>(x)), f32_to_bits(static_cast<float>(y)),
         f32_to_bits(0.0f));
}

// func_802D7174(2, degrees, 0.0, 0.0, 1.0): a rotation about z, not pushed.
void rotate(uint8_t* rdram, velkor_context* ctx, const StackFrame& frame, float degrees) {
    // The fifth argument does not fit in a0-a3 and goes on the stack, which is why the caller has
    // to lend its open frame.
    sw(rdram, frame.outgoing_arg(0), f32_to_bits(1.0f));
    call_fn(rdram, ctx, fn::func_802D7174, 2, f32_to_bits(degrees), f32_to_bits(0.0f), f32_to_bits(0.0f));
}

// Leaves the three-phase screen: v0 = result.
void leave_screen(uint8_t* rdram, velkor_context* ctx, uint32_t result) {
    call_fn(rdram, ctx, fn::func_8024B798, 0, 0);
    call_fn(rdram, ctx, fn::func_8031EB00, 0x7003FF81, global::sound_fixed_position);
    sb(rdram, global::dialog_box_state, 0);
    sh(rdram, global::requested_entry, 0xFFFF);
    // v0 is set last because the calls above may overwrite it. With the phase back at 0, the next
    // call of the screen would open it afresh.
    set_gpr(ctx, reg::v0, result);
}

bool leave_pressed(uint8_t* rdram) {
    // Either of the two bits is enough.
    return (controller::buttons_pressed::load(rdram, lw(rdram, global::controller_copy)) & 0x9000) != 0;
}

} // namespace

// Draws the transition shape of slot a0 (s8) over period a1 (s8) from record a2: texture a3,
// format [sp+0x10]; v0 = func_802CB5C0's end of the period.
GVDA_FUNC(func_802CC4D8) {
    const uint32_t slot = s8_word(gpr(ctx, reg::a0));
    const uint32_t period = s8_word(gpr(ctx, reg::a1));
    const uint32_t record = gpr(ctx, reg::a2);
    const int32_t texture = static_cast<int8_t>(gpr(ctx, reg::a3));
    // Stack arguments are read before the frame is opened, while sp is still the caller's.
    const uint32_t format = s8_word(stack_arg(rdram, ctx, 0));
    StackFrame frame(ctx, 0xB8);
    call_fn(rdram, ctx, fn::func_802CBD54, slot, period, record);
    const uint32_t distance = f32_to_bits(get_f32(ctx, 0));
    call_fn(rdram, ctx, fn::func_802CBE64, record);
    const uint32_t angle = gpr(ctx, reg::v0) & 0xFFFF;
    call_fn(rdram, ctx, fn::func_802CBEE0, record, distance, angle);
    const uint32_t centre_x = s16_word(gpr(ctx, reg::v0));
    call_fn(rdram, ctx, fn::func_802CBF64, record, distance, angle);
    const uint32_t centre_y = s16_word(gpr(ctx, reg::v0));
    call_fn(rdram, ctx, fn::func_802CBC7C, slot, period, record);
    const uint32_t radius = s16_word(gpr(ctx, reg::v0));
    call_fn(rdram, ctx, fn::func_80278F2C, 8 * 16);
    const uint32_t vertices = gpr(ctx, reg::v0);
    // Without a vertex buffer nothing is drawn and the slot's angle stands still, but
    // func_802CB5C0 below still runs, so the caller gets its result either way.
    if (vertices != 0) {
        sw(rdram, frame.outgoing_arg(0), slot);
        sw(rdram, frame.outgoing_arg(1), format);
        call_fn(rdram, ctx, fn::func_802CC180, vertices, centre_x, centre_y, radius);
        append_command(rdram, 0xFCFFFFFF, 0xFFFE793C);
        append_command(rdram, 0xFC127E24, 0xFFFFF3F9);
        append_command(rdram, 0xB900031D, 0x005041C8);
        append_command(rdram, 0xBA000C02, 0x00002000);
        // Formats other than 0 and 1 skip the image load and go on to the drawing; the test also
        // keeps the table index in range.
        if (format == 0 || format == 1) {
            const TextureFormat& f = transition_formats[format];
            append_command(rdram, 0xFD700000, lw(rdram, transition_textures + 4 * static_cast<uint32_t>(texture)));
            append_command(rdram, 0xF5700000, 0x07058150);
            append_command(rdram, load_sync, 0);
            append_command(rdram, 0xF3000000, f.load_block);
            append_command(rdram, pipe_sync, 0);
            append_command(rdram, f.tile, f.tile_word);
            append_command(rdram, 0xF2000000, f.size);
        }
        append_command(rdram, texture_on, all_scales);
        // The mask turns the buffer's address into a physical one for the graphics processor; 0x40
        // bytes are four vertices of 16 bytes.
        append_command(rdram, 0x04300040, vertices & 0x1FFFFFFF);
        append_command(rdram, call_list, 0x02017350);
        append_command(rdram, texture_off, all_scales);
        append_command(rdram, call_list, 0x020174F8);
        const uint32_t turn = transition_angles + 2 * slot;
        // The slot's angle moves on by the record's halfword at 0x10 after the shape is drawn, so
        // the step shows in the next drawing. The sum wraps at 16 bits: 0xFFF0 + 0x20 gives
        // 0x0010.
        sh(rdram, turn, static_cast<uint16_t>(lhu(rdram, turn) + lhu(rdram, record + 0x10)));
    }
    call_fn(rdram, ctx, fn::func_802CB5C0, slot, period);
}

// Writes vertex a1 of buffer a0 from element a1 of the source records a2 (16 bytes apart) in
// layout [sp+0x10] (0 or 1), with the colour of material row a3.
GVDA_FUNC(func_802D1574) {
    const uint32_t buffer = gpr(ctx, reg::a0), index = gpr(ctx, reg::a1), row = gpr(ctx, reg::a3);
    // The fields used start 2 bytes into the record, so element i covers bytes 16i + 2 to 16i +
    // 0x11. The halfword at 0x10 therefore still belongs to this element, and the next one starts
    // at 0x12.
    const uint32_t source = gpr(ctx, reg::a2) + 16 * index;
    const int8_t layout = static_cast<int8_t>(stack_arg(rdram, ctx, 0));
    StackFrame frame(ctx, 0x60);
    uint32_t words[7];
    words[0] = s16_word(lhu(rdram, source + 6));
    words[6] = lbu(rdram, row + 0x1F);
    if (layout == 0) {
        words[1] = s16_word(lhu(rdram, source + 8));
        words[2] = s16_word(lhu(rdram, source + 0xA));
        for (uint32_t k = 0; k < 3; ++k) {
            words[3 + k] = lbu(rdram, row + 0x1C + k);
        }
    } else if (layout == 1) {
        words[1] = s16_word(lhu(rdram, source + 0xE));
        words[2] = s16_word(lhu(rdram, source + 0x10));
        for (uint32_t k = 0; k < 3; ++k) {
            words[3 + k] = lhu(rdram, source + 8 + 2 * k) & 0xFFu;
        }
    } else {
        // An unknown layout leaves the vertex as it was.
        return;
    }
    // The first four arguments go in registers, so these seven follow on the stack: the third
    // coordinate, two halfwords, then four colour bytes.
    for (uint32_t k = 0; k < 7; ++k) {
        sw(rdram, frame.outgoing_arg(k), words[k]);
    }
    call_fn(rdram, ctx, fn::func_802D2210, buffer, index, s16_word(lhu(rdram, source + 2)), s16_word(lhu(rdram, source + 4)));
}

// The framed element at (a0, a1): a dark box, then the arrow turned by 90 and by 270 degrees.
GVDA_FUNC(func_802DC15C) {
    const int32_t x = gpr_s(ctx, reg::a0), y = gpr_s(ctx, reg::a1);
    StackFrame frame(ctx, 0x28);
    push_translation(rdram, ctx, x - 78, y - 32);
    call_fn(rdram, ctx, fn::func_802D7280, 2, f32_to_bits(1.2f), f32_to_bits(0.8f), f32_to_bits(1.0f));
    append_command(rdram, 0xFB000000, framed_box_alpha);
    append_command(rdram, call_list, 0x02011C48);
    append_command(rdram, pop_matrix, 0);
    push_translation(rdram, ctx, x + 6, y - 28);
    rotate(rdram, ctx, frame, 90.0f);
    // White, with the fade level as its alpha. The level has to stay below 256 or it would spill
    // into the colour bytes; the screen's own fade stops at 250.
    append_command(rdram, 0xFB000000, lhu(rdram, global::menu_alpha) | 0xFFFFFF00u);
    append_command(rdram, call_list, 0x02011DC0);
    rotate(rdram, ctx, frame, 270.0f);
    append_command(rdram, call_list, 0x02011DC0);
    // One pop undoes the translation and both rotations, since the rotations push nothing.
    append_command(rdram, pop_matrix, 0);
}

// The three-phase screen, once a frame: v0 = 0 while it runs, its result when it is left.
GVDA_FUNC(func_802DCA88) {
    switch (lbu(rdram, global::dialog_box_state)) {
    case 0: {
        sb(rdram, global::choice_permission_flag, 1);
        sh(rdram, global::menu_alpha, 0);
        call_fn(rdram, ctx, fn::func_8024B798, 0xFFFFFFFF, 0);
        call_fn(rdram, ctx, fn::func_8031EB00, 0x7002FF81, global::sound_fixed_position);
        const uint32_t count = static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, global::selector_word)));
        // The unsigned subtraction folds two tests into one: 1 to 25 go to phase 1, while 26 and
        // above, 0 and negative values go to phase 2, as 0 - 1 wraps to 0xFFFFFFFF.
        if (count - 1 >= 25) {
            GVDA_CALL(func_802DC418);
            sb(rdram, global::dialog_box_state, 2);
        } else {
            GVDA_CALL(func_802DB368);
            sb(rdram, global::dialog_box_state, 1);
        }
        break;
    }
    case 1:
        GVDA_CALL(func_802DB3B8);
        GVDA_CALL(func_802DB760);
        GVDA_CALL(func_802DB6E8);
        if ((player::action::load(rdram, player::address) & 0x08000000) != 0) {
            // The flag goes over by address, so the call can change the choice that decides the
            // result on leaving; phase 0 has preset it to 1.
            call_fn(rdram, ctx, fn::func_802DBE68, 99, 93, global::choice_permission_flag, 15);
        }
        if (leave_pressed(rdram)) {
            leave_screen(rdram, ctx, lbu(rdram, global::choice_permission_flag) == 2 ? 2 : 1);
            // Returning here keeps the result in v0, which the end of the routine would set to 0.
            return;
        }
        break;
    case 2:
        GVDA_CALL(func_802DB3B8);
        GVDA_CALL(func_802DC478);
        call_fn(rdram, ctx, fn::func_802DC15C, 160, 143);
        call_fn(rdram, ctx, fn::func_802DC718, 104, 60);
        if (leave_pressed(rdram)) {
            leave_screen(rdram, ctx, 1);
            return;
        }
        break;
    default: set_gpr(ctx, reg::v0, 0); return;
    }
    // Phase 0 clears the level and falls through to this step, so it reads 25 after the opening
    // frame and stops at 250 after ten.
    const uint16_t fade = lhu(rdram, global::menu_alpha);
    if (fade < 250) {
        sh(rdram, global::menu_alpha, static_cast<uint16_t>(fade + 25));
    }
    set_gpr(ctx, reg::v0, 0);
}

// The variable part of the overlay: texture a0 (counted from 1) of the table at segmented
// 0x030293E0, loaded and drawn on the quad of the vertices 0-3.
GVDA_FUNC(func_802E30B4) {
    const uint32_t number = gpr(ctx, reg::a0);
    call_fn(rdram, ctx, fn::func_80277F50, 0x030293E0);
    const uint32_t table = gpr(ctx, reg::v0);
    append_command(rdram, pipe_sync, 0);
    // Numbers start at 1, so texture 1 is word 0 of the table; a0 must not be 0.
    append_command(rdram, 0xFD100000, lw(rdram, table + 4 * (number - 1)));
    append_command(rdram, load_sync, 0);
    append_command(rdram, 0xF3000000, 0x073FF100);
    // The bytes are vertex numbers times 10: 2580 is 0x0A14, vertices 0, 1, 2, and 5150 is 0x141E,
    // vertices 0, 2, 3. The vertices must have been loaded beforehand.
    append_command(rdram, 0xBF000000, 2580);
    append_command(rdram, 0xBF000000, 5150);
}
