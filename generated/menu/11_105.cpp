// Menu page texts and messages: text primitives, slot labels, page drawers and message lines.
#include "11_161.h"
#include "gvda/game.h"
#include "gvda/records.h"

#include <initializer_list>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::menu;

namespace {

constexpr uint32_t text_alpha = global::menu_fade_alpha;
// 1 makes func_80173E54 raise the fade level, which dims the message; with other values the level
// falls back to 0.
constexpr uint32_t fade_direction = global::message_fade_direction_message;
constexpr uint32_t message = global::message_number;
// Amount subtracted from the page alpha for message text only: 0 shows the message as strongly as
// the page, 250 is the end of its fade-out.
constexpr uint32_t fade_level = global::message_fade_level;
constexpr uint32_t timer = global::message_timer;
constexpr uint32_t all_slots = global::data_801a7d48;
constexpr uint32_t slot_letter = global::data_801a7d2c;
// Three names fill 24 bytes, up to the slot names at 0x801A7D98. The option number must stay in 0
// to 2, because 3 would read the first slot name.
constexpr uint32_t option_names = 0x801A7D80; // 8 bytes each
// Holds the x position computed for an option name, not a width; func_801758A0 writes it and reads
// it straight back.
constexpr uint32_t option_width = 0x801B99F0;  // s16

// Begin and end lists come in pairs: the begin list runs before the colour and text of a block,
// the end list after its last text.
constexpr uint32_t list_texts_begin = 0x02011B60, list_texts_end = 0x02011BC8;
constexpr uint32_t list_titles_begin = 0x02011CC8, list_titles_end = 0x02011D50;
constexpr uint32_t list_names_begin = 0x0700BC40, list_names_end = 0x0700BC98;

// The mask limits alpha to the low byte, so a difference passed in by a message drawer cannot
// disturb the colour bytes above it.
void white(uint8_t* rdram, uint32_t alpha) { append_command(rdram, 0xFB000000, 0xFFFFFF00 + (alpha & 0xFF)); }
void black(uint8_t* rdram, uint32_t alpha) { append_command(rdram, 0xFB000000, alpha & 0xFF); }
uint32_t alpha_now(uint8_t* rdram) { return lbu(rdram, text_alpha); }

void big_text(uint8_t* rdram, velkor_context* ctx, int32_t x, int32_t y, uint32_t text) {
    call_with(rdram, ctx, fn::func_802D7B84, {2, s16(x), s16(y), text});
}
void title(uint8_t* rdram, velkor_context* ctx, int32_t x, int32_t y, uint32_t text) {
    call_with(rdram, ctx, fn::func_802D77DC, {s16(x), s16(y), text});
}

// x of a text drawn from `x` with the spacing 10.0.
int32_t text_x(uint8_t* rdram, velkor_context* ctx, int32_t x, uint32_t text) {
    return static_cast<int32_t>(call_with(rdram, ctx, fn::func_802D8844, {s16(x), text, f32_to_bits(10.0f)}));
}

struct Point {
    int32_t x, y;
};
struct Title {
    int32_t x, y;
    uint32_t text;
};

// Indexed by slot: 0 and 1 are the upper row, 2 and 3 the lower one. Pages 4, 5 and 6 share these
// points, while the main page brings its own.
constexpr Point page_labels[4] = {{90, 76}, {211, 76}, {90, 119}, {211, 119}};
constexpr Point page_names[4] = {{89, 62}, {211, 62}, {89, 105}, {211, 105}};

// The three blocks of a page: labels, titles, slot names.
void draw_page(uint8_t* rdram, velkor_context* ctx, bool main_page, const Point (&labels)[4], const Title (&titles)[3],
               const Point (&names)[4]) {
    // Page text uses the plain page alpha without the message fade level, so a message can fade
    // while the page stays steady.
    call_list(rdram, list_texts_begin);
    white(rdram, alpha_now(rdram));
    if (main_page) {
        big_text(rdram, ctx, 93, 35, 0x801A7DC4);
    }
    for (uint32_t i = 0; i < 4; ++i) {
        call_with(rdram, ctx, fn::func_80173EE4, {i, s16(labels[i].x), s16(labels[i].y)});
    }
    call_list(rdram, list_texts_end);

    call_list(rdram, list_titles_begin);
    white(rdram, alpha_now(rdram));
    for (const Title& t : titles) {
        title(rdram, ctx, t.x, t.y, t.text);
    }
    if (main_page) {
        // Eight bytes per name: option 2 gives 0x801A7D80 + 16 = 0x801A7D90.
        const uint32_t name = option_names + 8 * lbu(rdram, global::option_number_0_2);
        title(rdram, ctx, text_x(rdram, ctx, 254, name), 39, name);
    }
    call_list(rdram, list_titles_end);

    call_list(rdram, list_names_begin);
    white(rdram, alpha_now(rdram));
    for (uint32_t i = 0; i < 4; ++i) {
        call_with(rdram, ctx, fn::func_802D7E88, {s16(names[i].x), s16(names[i].y), 0x801A7D98 + 8 * i});
    }
    call_list(rdram, list_names_end);
}

// Each call advances the fade by one step, so the page logic calls it at most once per pass. It is
// true just in the pass where the fade-out ends, which is when the message number may change.
bool fade_done(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_80173E54);
    return gpr(ctx, reg::v0) == 1;
}
// Starts a fade-out. Repeating it while the level is still rising changes nothing.
void arm(uint8_t* rdram) { sb(rdram, fade_direction, 1); }
uint8_t message_now(uint8_t* rdram) { return lbu(rdram, message); }
void set_message(uint8_t* rdram, uint8_t m) { sb(rdram, message, m); }
// An exact match, not a threshold: a timer already past 20 does not arm the fade.
bool timer_at_20(uint8_t* rdram) { return lh(rdram, timer) == 20; }
// Reads the word at +0x10C of the button object, which is separate from the state at +0xF4 that
// the button steps use.
int32_t sub_state(uint8_t* rdram, uint32_t button_number) {
    return lw_s(rdram, lw(rdram, global::button_objects_button_number + 4 * button_number) + 0x10C);
}

void message_text(uint8_t* rdram, velkor_context* ctx, int32_t x, uint32_t text) {
    call_with(rdram, ctx, fn::func_80173D64, {s16(x), 190, text});
}
void message_title(uint8_t* rdram, velkor_context* ctx, int32_t x, uint32_t text) {
    call_with(rdram, ctx, fn::func_80173C6C, {2, s16(x), 35, text});
}

} // namespace

// Text at (a1, a2) in font a0, at the message alpha.
GVDA_FUNC(func_80173C6C) {
    // All arguments are copied out before the first call, since nested calls pass their own values
    // through the same registers.
    const uint32_t font = gpr(ctx, reg::a0) & 0xFF;
    const uint32_t x = s16(gpr_s(ctx, reg::a1));
    const uint32_t y = s16(gpr_s(ctx, reg::a2));
    const uint32_t text = gpr(ctx, reg::a3);
    call_list(rdram, list_texts_begin);
    // With a page alpha of 255 and a fade level of 100 the message is drawn at 155.
    white(rdram, alpha_now(rdram) - lbu(rdram, fade_level));
    call_with(rdram, ctx, fn::func_802D7B84, {font, x, y, text});
    call_list(rdram, list_texts_end);
}

// Title-font text at (a0, a1), at the message alpha.
GVDA_FUNC(func_80173D64) {
    const uint32_t x = s16(gpr_s(ctx, reg::a0));
    const uint32_t y = s16(gpr_s(ctx, reg::a1));
    const uint32_t text = gpr(ctx, reg::a2);
    call_list(rdram, list_titles_begin);
    white(rdram, alpha_now(rdram) - lbu(rdram, fade_level));
    call_with(rdram, ctx, fn::func_802D77DC, {x, y, text});
    call_list(rdram, list_titles_end);
}

// One step of the message fade; v0 = 1 when a fade-out completes.
GVDA_FUNC(func_80173E54) {
    // From 0 the level goes 50, 100, 150, 200, 250, so the fifth call returns 1. The level has to
    // stay a multiple of 50, or the test for 250 would be missed.
    uint8_t level = lbu(rdram, fade_level);
    if (lbu(rdram, fade_direction) == 1) {
        level = static_cast<uint8_t>(level + 50);
        sb(rdram, fade_level, level);
        if (level == 250) {
            // Turning the direction here makes the next call start the fade-in, so the caller
            // swaps the message while it is at its faintest.
            sb(rdram, fade_direction, 0);
            set_gpr(ctx, reg::v0, 1);
            return;
        }
    } else if (level != 0) {
        sb(rdram, fade_level, static_cast<uint8_t>(level - 50));
    }
    set_gpr(ctx, reg::v0, 0);
}

// Slot label of slot a0 at (a1, a2) with its count.
GVDA_FUNC(func_80173EE4) {
    const uint32_t slot = gpr(ctx, reg::a0) & 0xFF;
    const int32_t x = static_cast<int16_t>(gpr(ctx, reg::a1));
    const int32_t y = static_cast<int16_t>(gpr(ctx, reg::a2));
    StackFrame frame(ctx, 48);
    const uint32_t digits = frame.slot(24);
    // A slot without data gets one fixed text and no count.
    if (call_with(rdram, ctx, fn::func_80279E44, {slot}) != 1) {
        big_text(rdram, ctx, x, y, 0x801A7DB8);
        return;
    }
    const int32_t count = static_cast<int32_t>(call_with(rdram, ctx, fn::func_8027A010, {slot, 0, 24}));
    big_text(rdram, ctx, x, y, 0x801A7DBC);
    // Counts below 100 get an extra text at x + 16, which pushes the digits to x + 32. With x =
    // 90, a count of 45 puts the digits at 122 and a count of 120 puts them at 106.
    int32_t shift = 0;
    if (count < 100) {
        big_text(rdram, ctx, x + 16, y, 0x801A7DC0);
        shift = 16;
    }
    // The digits live in this function's stack frame, so the frame must stay open until they have
    // been drawn.
    call_with(rdram, ctx, fn::func_802D8B34, {static_cast<uint32_t>(count), digits});
    big_text(rdram, ctx, x + 16 + shift, y, digits);
}

// Main page.
GVDA_FUNC(func_80173FD4) {
    static constexpr Point labels[4] = {{92, 78}, {209, 78}, {92, 118}, {209, 118}};
    static constexpr Title titles[3] = {{52, 39, 0x801A7DD0}, {117, 39, 0x801A7DD8}, {177, 39, 0x801A7DE0}};
    static constexpr Point names[4] = {{92, 65}, {207, 65}, {92, 105}, {207, 105}};
    draw_page(rdram, ctx, true, labels, titles, names);
}

// Message line of page 4.
GVDA_FUNC(func_80174324) {
    switch (gpr(ctx, reg::a0) & 0xFF) {
    case 0:
        message_title(rdram, ctx, 95, 0x801A7DE8);
        break;
    case 1:
        message_text(rdram, ctx, 99, 0x801A7DF4);
        break;
    default:
        break;
    }
}

// Page 4: its message logic and line, then the page.
GVDA_FUNC(func_801743AC) {
    // Arming comes before the fade step, so the fade-out begins in the same pass. Messages 0 and 1
    // then alternate, one swap per completed fade-out.
    if (timer_at_20(rdram)) {
        arm(rdram);
    }
    if (fade_done(rdram, ctx)) {
        set_message(rdram, message_now(rdram) == 0 ? 1 : 0);
    }
    call_with(rdram, ctx, fn::func_80174324, {message_now(rdram)});
    // The titles follow the order of buttons 11, 12 and 13, which close the page, switch to page 5
    // and switch to page 6.
    static constexpr Title titles[3] = {{44, 35, 0x801A7D54}, {135, 35, 0x801A7D68}, {231, 35, 0x801A7D74}};
    draw_page(rdram, ctx, false, page_labels, titles, page_names);
}

// Message line of page 5.
GVDA_FUNC(func_801746F8) {
    switch (gpr(ctx, reg::a0) & 0xFF) {
    case 0:
        // The all_slots flag replaces the heading at the top with a line at the bottom; the
        // message number itself stays 0.
        if (lbu(rdram, all_slots) == 1) {
            message_text(rdram, ctx, 119, 0x801A7E6C);
        } else {
            message_title(rdram, ctx, 104, 0x801A7E0C);
        }
        break;
    case 1:
        message_text(rdram, ctx, 109, 0x801A7E18);
        break;
    case 2:
        message_text(rdram, ctx, 101, 0x801A7E2C);
        break;
    case 3:
        message_text(rdram, ctx, 110, 0x801A7E44);
        break;
    case 4:
        message_text(rdram, ctx, 110, 0x801A7E58);
        break;
    default:
        break;
    }
}

// Message logic of page 5, by the sub-state of button 5.
GVDA_FUNC(func_80174804) {
    const uint8_t m = message_now(rdram);
    switch (sub_state(rdram, 5)) {
    case 0:
        // This sub-state never arms the fade itself, so the message changes only after the
        // direction has been set elsewhere. Message 0 leads to 2, and any other leads back to 0.
        if (fade_done(rdram, ctx)) {
            set_message(rdram, m == 0 ? 2 : 0);
        }
        break;
    case 1:
        // Only message 4 times out. Message 1 stays until the fade is armed elsewhere, then gives
        // way to 4; whatever else was showing on entry becomes 1.
        if (timer_at_20(rdram) && m == 4) {
            arm(rdram);
        }
        if (fade_done(rdram, ctx)) {
            set_message(rdram, m == 1 ? 4 : 1);
        }
        break;
    case 2:
        // Message 3 leads to 0 and any other to 3, again without the timer.
        if (fade_done(rdram, ctx)) {
            set_message(rdram, m == 3 ? 0 : 3);
        }
        break;
    default:
        break;
    }
}

// Page 5.
GVDA_FUNC(func_801749B0) {
    // The logic runs before the message number is read, so a swap shows in the same pass.
    GVDA_CALL(func_80174804);
    call_with(rdram, ctx, fn::func_801746F8, {message_now(rdram)});
    static constexpr Title titles[3] = {{44, 35, 0x801A7D54}, {128, 35, 0x801A7D5C}, {230, 35, 0x801A7D74}};
    draw_page(rdram, ctx, false, page_labels, titles, page_names);
}

// Message line of page 6 (its texts copied into the frame first).
GVDA_FUNC(func_80175238) {
    const uint32_t m = gpr(ctx, reg::a0) & 0xFF;
    StackFrame frame(ctx, 112);
    // The buffers are packed by length: text4 takes 20 bytes from 68 and ends exactly where text5
    // starts at 88. A longer text needs new offsets, and perhaps a larger frame.
    const uint32_t text1 = frame.slot(24), text2 = frame.slot(36), text3 = frame.slot(44), text4 = frame.slot(68),
                   text5 = frame.slot(88);
    copy_bytes(rdram, 0x801A7E84, text1, 11);
    copy_bytes(rdram, 0x801A7E90, text2, 6);
    copy_bytes(rdram, 0x801A7E98, text3, 21);
    copy_bytes(rdram, 0x801A7EB0, text4, 20);
    copy_bytes(rdram, 0x801A7EC4, text5, 17);
    switch (m) {
    case 0:
        message_title(rdram, ctx, 98, text1);
        break;
    case 1:
        message_text(rdram, ctx, 90, text2);
        // Gets the same point, (90, 190), at which the text before it is drawn.
        call_with(rdram, ctx, fn::func_80174CA8, {90, 190});
        break;
    case 2:
        message_text(rdram, ctx, 100, text3);
        break;
    case 3:
        // Patches the byte at index 6 of the frame copy, so the source text stays unchanged for
        // the next call. A slot_letter of 1 is stored as 11.
        sb(rdram, text4 + 6, static_cast<uint8_t>(lbu(rdram, slot_letter) + 10));
        message_text(rdram, ctx, 100, text4);
        break;
    case 4:
        message_text(rdram, ctx, 100, text5);
        break;
    default:
        break;
    }
}

// Message logic of page 6, by the sub-state of button 6.
GVDA_FUNC(func_80175404) {
    const uint8_t m = message_now(rdram);
    switch (sub_state(rdram, 6)) {
    case 0:
        // Message 2 times out and returns to 0, while message 0 stays until the fade is armed
        // elsewhere.
        if (timer_at_20(rdram) && m == 2) {
            arm(rdram);
        }
        if (fade_done(rdram, ctx)) {
            set_message(rdram, m == 0 ? 2 : 0);
        }
        break;
    case 1:
        if (fade_done(rdram, ctx)) {
            // Once the fade-out ends, message 1 is set whatever was showing, and the cursor jumps
            // to (43, 80), inside its limits of 132 and 90.
            set_message(rdram, 1);
            swc1(rdram, global::cursor_x, 43.0f);
            swc1(rdram, global::cursor_y, 80.0f);
        }
        break;
    case 2:
        // The timer arms the fade for any message here, so 3 and 0 keep alternating.
        if (timer_at_20(rdram)) {
            arm(rdram);
        }
        if (fade_done(rdram, ctx)) {
            set_message(rdram, m == 3 ? 0 : 3);
        }
        break;
    default:
        break;
    }
}

// Page 6.
GVDA_FUNC(func_801755A8) {
    GVDA_CALL(func_80175404);
    call_with(rdram, ctx, fn::func_80175238, {message_now(rdram)});
    static constexpr Title titles[3] = {{44, 35, 0x801A7D54}, {127, 35, 0x801A7D5C}, {233, 35, 0x801A7D68}};
    draw_page(rdram, ctx, false, page_labels, titles, page_names);
}

// Option page: its heading and the three option names, the current one in white.
GVDA_FUNC(func_801758A0) {
    StackFrame frame(ctx, 48);
    const uint32_t heading = frame.slot(24);
    copy_bytes(rdram, 0x801A7ED8, heading, 13);
    call_list(rdram, list_texts_begin);
    white(rdram, alpha_now(rdram));
    big_text(rdram, ctx, 88, 35, heading);
    call_list(rdram, list_texts_end);
    call_list(rdram, list_titles_begin);
    for (uint32_t i = 0; i < 3; ++i) {
        // The colour applies to the text that follows, so it is set again for each name. Both
        // colours use the page alpha and fade together with the page.
        if (i == lbu(rdram, global::option_number_0_2)) {
            white(rdram, alpha_now(rdram));
        } else {
            black(rdram, alpha_now(rdram));
        }
        const uint32_t name = option_names + 8 * i;
        // The starting positions are 87, 161 and 235, one step of 74 per option; text_x turns each
        // into the x that is drawn.
        const int32_t w = text_x(rdram, ctx, static_cast<int32_t>(74 * i + 87), name);
        // Storing and reloading narrows the position to a signed 16-bit value, and the word keeps
        // the position of the last name afterwards.
        sh(rdram, option_width, static_cast<uint16_t>(w));
        title(rdram, ctx, lh(rdram, option_width), 87, name);
    }
    call_list(rdram, list_titles_end);
}
