// Counting display, blinking prompt and three-choice menu.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

// Draws a count that climbs to a target, a pulsing prompt and a three-line menu by adding commands
// to the shared display list. func_802DCF30 draws the count first, then steps it, and calls
// func_802DCD04 for the prompt once the target is met and the new-high flag is set. The count and
// its done flag are globals, so one step is taken per call at most. Texts are copied from the game
// image to the stack before they are drawn.
constexpr uint32_t tally_value = global::data_803316d0;             // s32
constexpr uint32_t tally_frame_counter = global::frame_counter_menu_panel; // s32
constexpr uint32_t tally_done = global::data_803316c8;              // s8
constexpr uint32_t new_high_count = 0x8032DD8C;                     // s8
constexpr uint32_t tally_target = global::hud_display_8033b262;     // s16
constexpr uint32_t blink_phase = global::data_803613f0;             // u16
constexpr uint32_t sound_position = global::sound_fixed_position;
constexpr uint32_t player_counter = 0xAD;                           // u8 of the PlayerState

// The length has to include the code that ends the text, because copy_text adds none and the
// drawing calls get just an address.
struct Text {
    uint32_t address, length;
};
constexpr Text icon_text = {0x803316F4, 2};
constexpr Text sign_text = {0x803316F8, 2};
constexpr Text first_prompt = {0x803316D8, 9};
constexpr Text second_prompt = {0x803316E4, 16};
constexpr Text menu_lines[] = {{0x80331718, 16}, {0x80331728, 12}, {0x80331734, 21}};

constexpr uint32_t gfx_start = 0x02011B60;
constexpr uint32_t gfx_end = 0x02011BC8;
constexpr uint32_t gfx_menu_start = 0x02011CC8;
constexpr uint32_t gfx_menu_end = 0x02011D50;
constexpr uint32_t gfx_cursor = 0x02011DC0;

// Reads the head from memory for each command, since the text calls in between may move it as
// well.
void append(uint8_t* rdram, uint32_t w0, uint32_t w1) {
    const uint32_t head = lw(rdram, global::display_list_head);
    sw(rdram, head, w0);
    sw(rdram, head + 4, w1);
    sw(rdram, global::display_list_head, head + 8);
}
void call_list(uint8_t* rdram, uint32_t address) { append(rdram, 0x06000000, address); }
// Red takes the top byte and alpha the lowest: 255, 255, 255, 128 packs to 0xFFFFFF80.
void env_colour(uint8_t* rdram, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    append(rdram, 0xFB000000, (uint32_t{r} << 24) | (uint32_t{g} << 16) | (uint32_t{b} << 8) | a);
}

void play(uint8_t* rdram, velkor_context* ctx, uint32_t sound) { STRETCH16_CALL(func_8031EB00, sound, sound_position); }

// Copies a text of the game image to `to` on the stack.
void copy_text(uint8_t* rdram, uint32_t to, const Text& text) {
    for (uint32_t i = 0; i < text.length; ++i) {
        sb(rdram, to + i, lbu(rdram, text.address + i));
    }
}

void draw_text(uint8_t* rdram, velkor_context* ctx, int32_t x, int32_t y, uint32_t text) {
    STRETCH16_CALL(func_802D7B84, 2, static_cast<uint32_t>(x), static_cast<uint32_t>(y), text);
}

} // namespace

// The prompt a0 (0: the first) with a brightness pulsing between 150 and 250.
GVDA_FUNC(func_802DCD04) {
    const int8_t which = static_cast<int8_t>(gpr(ctx, reg::a0));
    // Phase 0 gives 200, 0x4000 gives 250 and 0xC000 gives 150, all within a byte. The phase is
    // only read here; the pulse depends on it being moved elsewhere.
    const uint8_t v = static_cast<uint8_t>(trunc_w(200.0f + 50.0f * sine(rdram, lhu(rdram, blink_phase))));
    call_list(rdram, gfx_start);
    env_colour(rdram, v, v, v, 255);
    StackFrame frame(ctx, 0x38);
    const uint32_t text = frame.slot(0x18);
    if (which == 0) {
        copy_text(rdram, text, first_prompt);
        draw_text(rdram, ctx, 109, 36, text);
    } else {
        copy_text(rdram, text, second_prompt);
        draw_text(rdram, ctx, 70, 67, text);
    }
    call_list(rdram, gfx_end);
}

// The count at (a0, a1): it rises toward the target with sounds, then the prompt shows.
GVDA_FUNC(func_802DCF30) {
    const int16_t x = static_cast<int16_t>(gpr(ctx, reg::a0));
    const int16_t y = static_cast<int16_t>(gpr(ctx, reg::a1));
    call_list(rdram, gfx_start);
    env_colour(rdram, 255, 255, 255, 255);

    StackFrame frame(ctx, 0x30);
    // Icon and sign have 4 bytes each and the digits the 16 bytes up to the end of the frame;
    // longer texts need new offsets.
    const uint32_t icon = frame.slot(0x18);
    const uint32_t sign = frame.slot(0x1C);
    const uint32_t digits = frame.slot(0x20);
    copy_text(rdram, icon, icon_text);
    copy_text(rdram, sign, sign_text);
    draw_text(rdram, ctx, x, y, icon);
    draw_text(rdram, ctx, x + 16, y, sign);
    // Drawn before the step below, so the screen shows the value left by the previous call.
    STRETCH16_CALL(func_802D8B34, lw(rdram, tally_value), digits);
    draw_text(rdram, ctx, x + 32, y, digits);
    call_list(rdram, gfx_end);

    const int32_t target = lh(rdram, tally_target);
    if (lw_s(rdram, tally_value) < target) {
        // Targets up to 70 step only on odd frame counts, larger ones on every call, so a target
        // of 100 takes 100 calls from 0.
        if ((lw(rdram, tally_frame_counter) & 1) != 0 || target > 70) {
            const int32_t value = lw_s(rdram, tally_value) + 1;
            sw(rdram, tally_value, static_cast<uint32_t>(value));
            play(rdram, ctx, 0x70150081);
            // Testing for equality is enough because the value rises by one, and sitting inside
            // the step keeps a skipped frame from rewarding the same value twice. The counter is
            // one byte, so 255 goes to 0.
            if (value == 50 || value == 100 || value == 150) {
                play(rdram, ctx, 0x3058FF81);
                const uint32_t state = lw(rdram, global::player_state_pointer);
                sb(rdram, state + player_counter, static_cast<uint8_t>(lbu(rdram, state + player_counter) + 1));
            }
        }
        // Happens once per count, on the step that reaches the target; the next call takes the
        // other branch.
        if (lw_s(rdram, tally_value) == target && static_cast<int8_t>(lbu(rdram, new_high_count)) != 0) {
            play(rdram, ctx, 0x70222081);
        }
    } else {
        // A target of 0 gets here on the first call from 0, with no step or sound. A value above
        // the target is brought down to it.
        sb(rdram, tally_done, 1);
        sw(rdram, tally_value, static_cast<uint32_t>(target));
        if (static_cast<int8_t>(lbu(rdram, new_high_count)) != 0) {
            STRETCH16_CALL(func_802DCD04, 0);
        }
    }
}

// The three-line menu at (a0, a1) with its cursor on the selection *a2, a3 apart.
GVDA_FUNC(func_802DD838) {
    const int16_t x = static_cast<int16_t>(gpr(ctx, reg::a0));
    const int16_t y = static_cast<int16_t>(gpr(ctx, reg::a1));
    const uint32_t selection = gpr(ctx, reg::a2);
    const int16_t spacing = static_cast<int16_t>(gpr(ctx, reg::a3));
    // Gets the selection's address before anything is drawn, so the cursor below uses whatever
    // value this call leaves.
    STRETCH16_CALL(func_802D862C, 1, selection, 1, 3);
    const uint8_t alpha = static_cast<uint8_t>(lhu(rdram, global::menu_alpha) & 0xFF);
    call_list(rdram, gfx_menu_start);
    env_colour(rdram, 255, 255, 255, alpha);

    StackFrame frame(ctx, 0x60);
    // The first two slots are 16 bytes apart and the first line is 16 bytes long, filling its slot
    // exactly; one more byte would run into the second line.
    const uint32_t texts[] = {frame.slot(0x18), frame.slot(0x28), frame.slot(0x38)};
    for (uint32_t i = 0; i < 3; ++i) {
        copy_text(rdram, texts[i], menu_lines[i]);
    }
    for (uint32_t i = 0; i < 3; ++i) {
        // Lines are a fixed 20 apart while the cursor moves by a3, so the two line up when a3 is
        // 20.
        STRETCH16_CALL(func_802D77DC, static_cast<uint32_t>(x + 12), static_cast<uint32_t>(y - 20 * static_cast<int32_t>(i)), texts[i]);
    }
    call_list(rdram, gfx_menu_end);
    // The selection counts from 1: with y 100 and spacing 20, selection 3 puts the cursor at 60.
    const int32_t line = y - spacing * (lbu(rdram, selection) - 1);
    STRETCH16_CALL(func_802D7070, 1, f32_to_bits(static_cast<float>(x)), f32_to_bits(static_cast<float>(line)), f32_to_bits(0.0f));
    env_colour(rdram, 255, 255, 255, static_cast<uint8_t>(lhu(rdram, global::menu_alpha) & 0xFF));
    call_list(rdram, gfx_cursor);
    // Pops the matrix that func_802D7070 pushed for the cursor; without it the matrix stack would
    // grow with each menu drawn.
    append(rdram, 0xBD000000, 0);
}
