// Rumble in the menu buttons: the save-file menu's buttons and the yes/no prompt rumble
// with their click sounds.
#include "10_140.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::patch::rumble;

namespace {

// The menu object (a0) and the button records share these fields.
using menu_state = Field<uint32_t, 0xF4>;
using selection_step = Field<uint32_t, 0x10C>;
using button_x = Field<float, 0xA0>;
using button_y = Field<float, 0xA4>;
using button_model = Field<uint32_t, 0x14>;

// These two texts are passed by address to the text routine.
constexpr uint32_t first_prompt_text = 0x801A7E7C;
constexpr uint32_t second_prompt_text = 0x801A7E80;
constexpr uint32_t first_prompt_grey = 0x801B9A78;
constexpr uint32_t second_prompt_grey = 0x801B9A79;
// The word is big-endian, so its low half sits two bytes in.
constexpr uint32_t frame_counter_low = global::frame_counter + 2; // its low half
constexpr uint32_t slot_buttons_blocked = global::data_801a7d48;
constexpr uint32_t chosen_slot = global::data_801a7d2c;
constexpr uint32_t prompt_choice = global::data_801a7d44;
constexpr uint32_t acted = global::message_fade_direction_message; // 0x801A7D30

uint32_t button(uint8_t* rdram, int32_t n) {
    // The table holds 4-byte pointers. The number is not range-checked, so callers must pass one
    // that exists.
    return lw(rdram, global::button_objects_button_number + 4 * static_cast<uint32_t>(n));
}

// hit(n, r): func_801702E8 at the truncated position of button n.
bool hit(uint8_t* rdram, velkor_context* ctx, int32_t n, float radius) {
    const uint32_t b = button(rdram, n);
    // The position goes as whole numbers and the radius as float bits. Only a result of exactly 1
    // is a hit.
    return call_fn(rdram, ctx, fn::func_801702E8, static_cast<uint32_t>(trunc_w(button_x::load(rdram, b))),
                   static_cast<uint32_t>(trunc_w(button_y::load(rdram, b))), f32_to_bits(radius)) == 1;
}

// The first of buttons first..last hit at radius 22, or -1.
int32_t first_hit(uint8_t* rdram, velkor_context* ctx, int32_t first, int32_t last) {
    // Lowest number first, stopping at the first hit, so when two buttons overlap the lower one
    // wins.
    for (int32_t n = first; n <= last; ++n) {
        if (hit(rdram, ctx, n, 22.0f)) {
            return n;
        }
    }
    return -1;
}

int16_t timer(uint8_t* rdram) { return lh(rdram, global::message_timer); }
int8_t slot(uint8_t* rdram) { return lb(rdram, chosen_slot); }

void click(uint8_t* rdram, velkor_context* ctx, uint32_t sound) {
    sound_at_listener(rdram, ctx, sound);
    rumble(rdram, ctx, 5, 80);
}

// The ordinary second-group button: when nothing is selected, the button is chosen.
void choose(uint8_t* rdram, velkor_context* ctx, uint32_t menu, int32_t n) {
    // While a slot is chosen or a step is pending, the press is ignored without a sound.
    if (selection_step::load(rdram, menu) == 0) {
        click(rdram, ctx, 0x70110081);
        menu_state::store(rdram, button(rdram, n), 4);
        sb(rdram, global::active_button, static_cast<uint8_t>(n));
    }
}

// After a copy or an erase: the chosen slot's button `first + slot` is released.
void release_after_step(uint8_t* rdram, uint32_t menu, int32_t first) {
    // Step 2 marks a copy or an erase that has just been done with the timer at 0. Once the timer
    // reaches 31 the step returns to 0, which frees the menu and keeps this from running a second
    // time.
    if (selection_step::load(rdram, menu) == 2 && timer(rdram) >= 31) {
        selection_step::store(rdram, menu, 0);
        menu_state::store(rdram, button(rdram, first + slot(rdram)), 6);
    }
}

// A slot button pressed with no slot chosen yet; `first` is the group's first button.
void pick_slot(uint8_t* rdram, velkor_context* ctx, uint32_t menu, int32_t n, int32_t first) {
    // Button numbers become slot numbers by subtracting the group's start: button 16 with first 14
    // is slot 2.
    const int32_t s = n - first;
    if (call_fn(rdram, ctx, fn::func_80279E44, static_cast<uint32_t>(s)) == 1) {
        click(rdram, ctx, 0x70110081);
        // A slot that holds a file is remembered in chosen_slot, and step 1 makes the next press
        // act on that choice.
        menu_state::store(rdram, button(rdram, n), 5);
        sb(rdram, chosen_slot, static_cast<uint8_t>(s));
        selection_step::store(rdram, menu, 1);
        sh(rdram, global::message_timer, 0);
        sb(rdram, acted, 1);
    } else {
        click(rdram, ctx, 0x700E0081);
        menu_state::store(rdram, button(rdram, n), 4);
        // An empty slot clicks and shows its refusal each time, but the message restarts only
        // after 21 counts, so quick repeated presses do not keep resetting it.
        if (timer(rdram) >= 21) {
            sh(rdram, global::message_timer, 0);
            sb(rdram, acted, 1);
        }
    }
}

// The model word +off of the record at 0x8032DDC4 into buttons a and b.
void copy_model_word(uint8_t* rdram, uint32_t off, int32_t a, int32_t b) {
    // Two loads: the global holds a pointer, and the word lies at the offset behind it. Both
    // buttons get it because each slot has one button in the main list and one in the copy or
    // erase menu.
    const uint32_t word = lw(rdram, lw(rdram, global::model_table_pointer) + off);
    button_model::store(rdram, button(rdram, a), word);
    button_model::store(rdram, button(rdram, b), word);
}

} // namespace

// a0 = menu object, a1 = button number: the click that starts the menu, or the press that
// records the button.
GVDA_FUNC(func_80170CB4) {
    const uint32_t menu = gpr(ctx, reg::a0);
    const uint32_t n = gpr(ctx, reg::a1);
    // State 2 reacts only when the click counter is exactly 2, so one click gives one sound. The
    // press branch applies to state 0 alone; in other states the call changes nothing.
    if (menu_state::load(rdram, menu) == 2 && lh(rdram, global::click_animation_counter) == 2) {
        click(rdram, ctx, 0x70070081);
        menu_state::store(rdram, menu, 3);
    } else if (menu_state::load(rdram, menu) == 0) {
        sb(rdram, global::active_button, static_cast<uint8_t>(n));
        // Only mode 2 is turned into 1; other values stay as they are.
        if (lbu(rdram, global::button_mode) == 2) {
            sb(rdram, global::button_mode, 1);
        }
    }
}

// The file buttons 7-10 (a saved file opens, an empty one refuses) and the buttons 11-13.
GVDA_FUNC(func_80171168) {
    const uint32_t menu = gpr(ctx, reg::a0);
    if (menu_state::load(rdram, menu) != 2) {
        return;
    }
    int32_t n = -1;
    for (int32_t b = 7; b <= 10 && n < 0; ++b) {
        // The timer test is part of the search: below 31 no button is accepted, however well it is
        // hit, and the routine leaves everything unchanged.
        if (hit(rdram, ctx, b, 22.0f) && timer(rdram) >= 31) {
            n = b;
        }
    }
    if (n >= 0) {
        // Buttons 7 to 10 stand for slots 0 to 3, so button 9 asks about slot 2.
        if (call_fn(rdram, ctx, fn::func_80279E44, static_cast<uint32_t>(n - 7)) == 1) {
            click(rdram, ctx, 0x70060081);
            menu_state::store(rdram, button(rdram, n), 1);
            sb(rdram, global::active_button, static_cast<uint8_t>(n));
        } else {
            click(rdram, ctx, 0x700E0081);
            // The refused button gets state 4, and active_button keeps its old value because
            // nothing was opened.
            menu_state::store(rdram, button(rdram, n), 4);
            sh(rdram, global::message_timer, 0);
            sb(rdram, acted, 1);
        }
        sb(rdram, global::button_mode, 2);
        // A file button ends the routine, so one press cannot also reach the buttons below.
        return;
    }
    for (int32_t b = 11; b <= 13 && n < 0; ++b) {
        if (hit(rdram, ctx, b, 22.0f) && timer(rdram) >= 31) {
            n = b;
        }
    }
    if (n >= 0) {
        click(rdram, ctx, 0x70110081);
        menu_state::store(rdram, button(rdram, n), 4);
        sb(rdram, global::active_button, static_cast<uint8_t>(n));
        sb(rdram, global::button_mode, 2);
    }
}

// A copy-menu slot button 14-17 (a0 = menu, a1 = n): choose the file to copy, then the
// empty slot it goes to.
GVDA_FUNC(func_80171784) {
    const uint32_t menu = gpr(ctx, reg::a0);
    const int32_t n = gpr_s(ctx, reg::a1);
    const int32_t s = n - 14;
    // Step 0 picks the source and step 1 the destination. Step 2 has no case, so presses are
    // ignored until release_after_step returns the menu to 0.
    switch (selection_step::load(rdram, menu)) {
    case 0:
        if (lbu(rdram, slot_buttons_blocked) == 1) {
            return;
        }
        pick_slot(rdram, ctx, menu, n, 14);
        break;
    case 1:
        // Set before the slot is examined; the branch that cancels the choice replaces it with 6.
        menu_state::store(rdram, button(rdram, n), 4);
        if (call_fn(rdram, ctx, fn::func_80279E44, static_cast<uint32_t>(s)) == 0) {
            click(rdram, ctx, 0x701EFF81);
            selection_step::store(rdram, menu, 2);
            sh(rdram, global::message_timer, 0);
            sb(rdram, acted, 1);
            // Source first, then destination. The step and timer are already set, which starts the
            // wait that ends in the release.
            call_fn(rdram, ctx, fn::func_80279960, static_cast<uint32_t>(static_cast<int32_t>(slot(rdram))),
                    static_cast<uint32_t>(s));
            // With n = 16, s is 2, so buttons 16 and 2, both showing the new file's slot, change
            // model together.
            copy_model_word(rdram, 0x20, n, s);
        } else if (n == slot(rdram) + 14) {
            click(rdram, ctx, 0x700E0081);
            menu_state::store(rdram, button(rdram, n), 6);
            selection_step::store(rdram, menu, 0);
            sb(rdram, acted, 1);
        } else if (timer(rdram) >= 21) {
            sh(rdram, global::message_timer, 0);
            sb(rdram, acted, 1);
        }
        break;
    default:
        break;
    }
}

// The copy menu: slot buttons 14-17, buttons 18-20, and the release after a copy.
GVDA_FUNC(func_80171A2C) {
    const uint32_t menu = gpr(ctx, reg::a0);
    if (menu_state::load(rdram, menu) != 2) {
        return;
    }
    int32_t n = first_hit(rdram, ctx, 14, 17);
    if (n >= 0) {
        // A button that is still in some other state, or a timer below 31, drops the press, yet
        // button_mode is set to 2 for the hit all the same.
        if (menu_state::load(rdram, button(rdram, n)) == 0 && timer(rdram) >= 31) {
            call_fn(rdram, ctx, fn::func_80171784, menu, static_cast<uint32_t>(n));
        }
        sb(rdram, global::button_mode, 2);
    } else {
        n = first_hit(rdram, ctx, 18, 20);
        if (n >= 0) {
            choose(rdram, ctx, menu, n);
            sb(rdram, global::button_mode, 2);
        }
    }
    // Runs on every call while the menu is in state 2, hit or not, since the release depends on
    // time and not on a press.
    release_after_step(rdram, menu, 14);
}

// An erase-menu slot button 21-24 (a0 = menu, a1 = n): choose the file, or release it.
GVDA_FUNC(func_80172014) {
    const uint32_t menu = gpr(ctx, reg::a0);
    const int32_t n = gpr_s(ctx, reg::a1);
    switch (selection_step::load(rdram, menu)) {
    case 0:
        pick_slot(rdram, ctx, menu, n, 21);
        break;
    case 1:
        // Once a file is chosen only its own button responds, and pressing it takes the choice
        // back. The erase itself is confirmed in the prompt, func_80174CA8.
        if (n == slot(rdram) + 21) {
            click(rdram, ctx, 0x70110081);
            menu_state::store(rdram, button(rdram, n), 6);
            selection_step::store(rdram, menu, 0);
            sb(rdram, acted, 1);
        }
        break;
    default:
        break;
    }
}

// The erase menu: slot buttons 21-24, buttons 25-27, and the release after an erase.
GVDA_FUNC(func_801721AC) {
    const uint32_t menu = gpr(ctx, reg::a0);
    if (menu_state::load(rdram, menu) != 2) {
        return;
    }
    int32_t n = first_hit(rdram, ctx, 21, 24);
    if (n >= 0) {
        // Unlike the copy menu, this one does not test the button's own state, so the chosen
        // button can be pressed again to release it.
        if (timer(rdram) >= 31) {
            call_fn(rdram, ctx, fn::func_80172014, menu, static_cast<uint32_t>(n));
        }
        sb(rdram, global::button_mode, 2);
    } else {
        n = first_hit(rdram, ctx, 25, 27);
        if (n >= 0) {
            choose(rdram, ctx, menu, n);
            sb(rdram, global::button_mode, 2);
        }
    }
    release_after_step(rdram, menu, 21);
}

// The option buttons 29-31.
GVDA_FUNC(func_801724B8) {
    const uint32_t menu = gpr(ctx, reg::a0);
    if (menu_state::load(rdram, menu) != 2) {
        return;
    }
    const int32_t n = first_hit(rdram, ctx, 29, 31);
    if (n < 0) {
        return;
    }
    // Options 29 to 31 become 0 to 2, stored and passed on alike. While a selection is pending
    // only button_mode changes.
    if (selection_step::load(rdram, menu) == 0) {
        click(rdram, ctx, 0x70110081);
        menu_state::store(rdram, button(rdram, n), 4);
        sb(rdram, global::option_number_0_2, static_cast<uint8_t>(n - 29));
        sb(rdram, global::active_button, static_cast<uint8_t>(n));
        call_fn(rdram, ctx, fn::func_8027A564, static_cast<uint32_t>(n - 29));
    }
    sb(rdram, global::button_mode, 2);
}

// The main menu's click: button 28, else the first of buttons 0-6 under the pointer, else
// the last pressed button, and that button's action.
GVDA_FUNC(func_801731A8) {
    // Tested first and left at once, so button 28 wins over buttons 0 to 6. The radius is 200
    // here, against 22 inside the menus.
    if (hit(rdram, ctx, 28, 200.0f)) {
        menu_state::store(rdram, button(rdram, 28), 1);
        sb(rdram, global::active_button, 28);
        click(rdram, ctx, 0x70060081);
        call_fn(rdram, ctx, fn::func_8017236C, button(rdram, 28));
        return;
    }
    int32_t k = -1;
    for (int32_t n = 0; n <= 6 && k < 0; ++n) {
        if (hit(rdram, ctx, n, 200.0f)) {
            menu_state::store(rdram, button(rdram, n), 1);
            k = n;
            sb(rdram, global::active_button, static_cast<uint8_t>(k));
        }
    }
    if (k < 0) {
        // With nothing under the pointer the last recorded button is used. It may be a number from
        // a submenu, such as 12, which has no case below and does nothing.
        k = lbu(rdram, global::active_button);
    }
    switch (k) {
    case 0:
    case 1:
    case 2:
    case 3:
        // The file buttons get a stronger rumble with a decay and call no opening routine here;
        // buttons 4 to 6 open a menu with their own record as its menu object.
        sound_at_listener(rdram, ctx, 0x7023FF81);
        rumble(rdram, ctx, 60, 70);
        decay(rdram, ctx, 1);
        break;
    case 4:
        click(rdram, ctx, 0x70060081);
        call_fn(rdram, ctx, fn::func_80170D60, button(rdram, 4));
        break;
    case 5:
        click(rdram, ctx, 0x70060081);
        call_fn(rdram, ctx, fn::func_8017137C, button(rdram, 5));
        break;
    case 6:
        click(rdram, ctx, 0x70060081);
        call_fn(rdram, ctx, fn::func_80171C0C, button(rdram, 6));
        break;
    // Reached only through active_button, because a direct hit on 28 has already returned.
    case 28:
        click(rdram, ctx, 0x70060081);
        call_fn(rdram, ctx, fn::func_8017236C, button(rdram, 28));
        break;
    default:
        break;
    }
}

// The yes/no prompt at (a0, a1): highlights the choice under the pointer with a pulsing
// grey, takes a click, and draws both texts.
GVDA_FUNC(func_80174CA8) {
    // Only the low 16 bits of each register count, read as signed.
    const int32_t x = static_cast<int16_t>(gpr(ctx, reg::a0));
    const int32_t y = static_cast<int16_t>(gpr(ctx, reg::a1));
    // Moves the cursor into the prompt's own coordinates: cursor_x -20 with x = 100 gives px 150.
    // The row test uses a fixed height and not y, so moving the text by y does not move the area
    // that can be clicked.
    const int32_t px = trunc_w(lwc1(rdram, global::cursor_x) + static_cast<float>(x + 70));
    const int32_t py = trunc_w(lwc1(rdram, global::cursor_y) + 120.0f) - 191;
    // Keeps the low four bits of the counter, times 256: counter 5 gives entry 0x500. The pulse
    // therefore repeats every 16 counts.
    const uint32_t entry = ((static_cast<uint32_t>(lhu(rdram, frame_counter_low)) << 12) & 0xFFF0) >> 4;
    // A sine between -1 and 1 gives 155 to 255, which fits a byte and stays brighter than the 150
    // of a choice that is not under the pointer.
    const int32_t g = trunc_w(lwc1(rdram, records::sine_table + 4 * entry) * 50.0f + 205.0f);

    // The unsigned 16-bit cast checks both ends at once: -1 becomes 65535 and fails. Rows 0 to 18
    // pass, as do px 140 to 168 for the first choice and 189 to 217 for the second.
    const bool row = static_cast<uint16_t>(py) < 19;
    uint8_t choice = 0;
    int32_t first_grey = 150, second_grey = 150;
    if (static_cast<uint16_t>(px - 140) < 29 && row) {
        choice = 1;
        first_grey = g;
    } else if (static_cast<uint16_t>(px - 189) < 29 && row) {
        choice = 2;
        second_grey = g;
    }
    // Stored on every call, 0 included, so a click outside both choices finds nothing to take.
    sb(rdram, prompt_choice, choice);
    sb(rdram, first_prompt_grey, static_cast<uint8_t>(first_grey));
    sb(rdram, second_prompt_grey, static_cast<uint8_t>(second_grey));

    if (lh(rdram, global::click_animation_counter) == 2) {
        const uint8_t taken = lbu(rdram, prompt_choice);
        if (taken == 1) {
            sound_at_listener(rdram, ctx, 0x2410C081);
            rumble(rdram, ctx, 5, 80);
            // Step 2 goes into button 6's record together with a timer of 0, the pair that
            // release_after_step waits on.
            selection_step::store(rdram, button(rdram, 6), 2);
            sh(rdram, global::message_timer, 0);
            sb(rdram, acted, 1);
            call_fn(rdram, ctx, fn::func_802798FC, static_cast<uint32_t>(static_cast<int32_t>(slot(rdram))));
            // The chosen slot's buttons in the erase menu and the main list take the other model
            // word at the same time.
            copy_model_word(rdram, 0x28, 21 + slot(rdram), slot(rdram));
            sb(rdram, prompt_choice, 0);
        } else if (taken == 2) {
            // The second choice puts the slot's button in state 6 and the step at 0, as if the
            // file had never been picked.
            click(rdram, ctx, 0x70110081);
            menu_state::store(rdram, button(rdram, 21 + slot(rdram)), 6);
            selection_step::store(rdram, button(rdram, 6), 0);
            sh(rdram, global::message_timer, 0);
            sb(rdram, acted, 1);
            sb(rdram, prompt_choice, 0);
        }
    }

    const uint32_t alpha = lbu(rdram, global::menu_fade_alpha);
    auto grey = [&](uint32_t level) {
        // The mask keeps a level inside its byte so that it cannot spill into its neighbours.
        // Level 150 (0x96) with alpha 0xFF packs to 0x969696FF.
        level &= 0xFF;
        return (level << 24) | (level << 16) | (level << 8) | alpha;
    };
    append_command(rdram, 0x06000000, 0x02011CC8);
    // Each colour command must come before its text, since it applies to what is drawn after it.
    // The greys are read back from memory, where this same call stored them.
    append_command(rdram, 0xFB000000, grey(lbu(rdram, first_prompt_grey)));
    call_fn(rdram, ctx, fn::func_802D77DC, static_cast<uint32_t>(x + 56), static_cast<uint32_t>(y),
            first_prompt_text);
    append_command(rdram, 0xFB000000, grey(lbu(rdram, second_prompt_grey)));
    call_fn(rdram, ctx, fn::func_802D77DC, static_cast<uint32_t>(x + 98), static_cast<uint32_t>(y),
            second_prompt_text);
    append_command(rdram, 0x06000000, 0x02011D50);
}
