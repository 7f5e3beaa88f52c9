// Panel state machine, entry follow-ups and the menu-panel variant.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Runs a text panel one frame at a time through the states opening, shown, scrolling and closing.
// func_802DA1AC looks up the current entry, advances the state from the panel's angle and the
// buttons, then emits a scissor and the drawing calls. When no further page follows, func_802D9F84
// performs the entry's follow-up before closing starts. func_802DDAE0 runs another panel on the
// same state byte and choice flag, using only opening and shown. Both go back to opening when
// done, so that is also the resting state.
constexpr uint32_t entry_table = 0x02010A68; // segmented: entry record per entry number

// Panel entry record.
using entry_lines = Field<uint8_t, 0x04>; // s8
using entry_x = Field<uint16_t, 0x06>;    // s16
using entry_y = Field<uint16_t, 0x08>;    // s16

// Follow-up key lists: s16 entry numbers.
constexpr uint32_t follow_up_music = 0x803314CC;  // 5
constexpr uint32_t follow_up_jingle = 0x803314D8; // 4, only with the choice flag
constexpr uint32_t follow_up_sound = 0x803314E0;  // 5, only with the choice flag
constexpr uint32_t follow_up_stop = 0x803314EC;   // 5

enum PanelState : int8_t { opening = 0, shown = 1, scrolling = 2, closing = 3 };

constexpr uint32_t button_a = 0x8000, button_b = 0x4000, button_start = 0x1000;

bool listed(uint8_t* rdram, uint32_t list, uint32_t count, int16_t entry) {
    for (uint32_t i = 0; i < count; ++i) {
        if (lh(rdram, list + 2 * i) == entry) {
            return true;
        }
    }
    return false;
}

int8_t panel_state(uint8_t* rdram) { return lb(rdram, global::dialog_box_state); }
void set_panel_state(uint8_t* rdram, int8_t state) { sb(rdram, global::dialog_box_state, static_cast<uint8_t>(state)); }
int8_t choice_flag(uint8_t* rdram) { return lb(rdram, global::choice_permission_flag); }
int16_t follow_on(uint8_t* rdram) { return lh(rdram, global::follow_value); }
uint16_t buttons(uint8_t* rdram) { return lhu(rdram, lw(rdram, global::controller_copy) + 0x12); }

void queue_sound(uint8_t* rdram, velkor_context* ctx, uint32_t sound) {
    set_gpr(ctx, reg::a0, sound);
    set_gpr(ctx, reg::a1, global::sound_fixed_position);
    GVDA_CALL(func_8031EB00);
}

void set_8024B798(uint8_t* rdram, velkor_context* ctx, uint32_t a0, uint32_t a1) {
    set_gpr(ctx, reg::a0, a0);
    set_gpr(ctx, reg::a1, a1);
    GVDA_CALL(func_8024B798);
}

uint32_t resolve(uint8_t* rdram, velkor_context* ctx, uint32_t segmented) {
    set_gpr(ctx, reg::a0, segmented);
    GVDA_CALL(func_80277F50);
    return gpr(ctx, reg::v0);
}

// A scissor coordinate: the clamped value, as an unsigned float times 4.0, truncated.
uint32_t scissor_coordinate(uint8_t* rdram, velkor_context* ctx, int32_t value) {
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(value));
    GVDA_CALL(func_802D9800);
    // Scissor coordinates are fixed point with two fraction bits in 12-bit fields, hence the
    // factor 4 and the mask: 132 becomes 528, or 0x210.
    return static_cast<uint32_t>(trunc_w(static_cast<float>(gpr(ctx, reg::v0)) * 4.0f)) & 0xFFF;
}

// Moves the turning value and the second value by the given steps in double precision.
void turn(uint8_t* rdram, double step, double second_step) {
    // The steps 10, 7.5, 2 and 1.5 are exact in binary, so the angle lands exactly on 0, 20 and 90
    // and can be tested with ==. A step such as 0.1 would break those tests.
    swc1(rdram, global::dialog_box_angle, static_cast<float>(lwc1(rdram, global::dialog_box_angle) + step));
    swc1(rdram, global::dialog_box_angle_80331478,
         static_cast<float>(lwc1(rdram, global::dialog_box_angle_80331478) + second_step));
}

} // namespace

// Performs the follow-up that belongs to entry a0 when its panel closes.
GVDA_FUNC(func_802D9F84) {
    const int16_t entry = static_cast<int16_t>(gpr(ctx, reg::a0));
    if (listed(rdram, follow_up_music, 5, entry)) {
        set_gpr(ctx, reg::a0, 0);
        set_gpr(ctx, reg::a1, 60);
        GVDA_CALL(func_80320EC4);
        set_gpr(ctx, reg::a0, 0);
        set_gpr(ctx, reg::a1, 1046);
        set_gpr(ctx, reg::a2, 0);
        GVDA_CALL(func_803219AC);
    } else if (listed(rdram, follow_up_jingle, 4, entry) && choice_flag(rdram) == 1) {
        GVDA_CALL(func_803221B8);
    } else if (listed(rdram, follow_up_sound, 5, entry) && choice_flag(rdram) == 1) {
        queue_sound(rdram, ctx, 0x701EFF81);
    } else if (listed(rdram, follow_up_stop, 5, entry)) {
        set_gpr(ctx, reg::a0, 0);
        set_gpr(ctx, reg::a1, 1);
        GVDA_CALL(func_80320678);
    }
}

// One frame of the panel that shows the current entry.
GVDA_FUNC(func_802DA1AC) {
    const int16_t current = lh(rdram, global::dialog_id);
    const uint32_t table = resolve(rdram, ctx, entry_table);
    const uint32_t entry = resolve(rdram, ctx, lw(rdram, table + 4 * static_cast<int32_t>(current)));
    // An empty table word is recognised in resolved form, since both sides have to pass through
    // the same address translation. The entry is then given up and nothing is drawn.
    if (entry == resolve(rdram, ctx, 0)) {
        sh(rdram, global::dialog_id, 0xFFFF);
        return;
    }
    const int32_t lines = static_cast<int8_t>(entry_lines::load(rdram, entry));
    int32_t line_index = 1;
    switch (panel_state(rdram)) {
    case opening:
        // Holds only on the first opening frame, before the angle has moved, so the calls inside
        // are made once per opening.
        if (lwc1(rdram, global::dialog_box_angle) == 90.0f) {
            set_gpr(ctx, reg::a0, static_cast<uint32_t>(lh(rdram, global::dialog_id)));
            GVDA_CALL(func_803218F4);
            queue_sound(rdram, ctx, 0x70040081);
        }
        // From 90, steps of 10 take 9 frames and steps of 7.5 take 12. Either way the second value
        // falls by 18, which closing adds back.
        if (lb(rdram, global::dialog_kind) != 0) {
            turn(rdram, -10.0, -2.0);
        } else {
            turn(rdram, -7.5, -1.5);
        }
        if (lwc1(rdram, global::dialog_box_angle) == 0.0f) {
            set_panel_state(rdram, shown);
            sb(rdram, global::choice_permission_flag, 1);
        }
        break;
    case shown:
        swc1(rdram, global::dialog_box_angle, 0.0f);
        if ((buttons(rdram) & (button_a | button_b)) != 0) {
            // Here -1 means that no page follows. The follow-up runs now, while dialog_id and the
            // choice flag still hold this entry's values.
            if (follow_on(rdram) == -1) {
                set_gpr(ctx, reg::a0, static_cast<uint32_t>(lh(rdram, global::dialog_id)));
                GVDA_CALL(func_802D9F84);
                set_panel_state(rdram, closing);
            } else {
                set_panel_state(rdram, scrolling);
                queue_sound(rdram, ctx, 0x70130081);
            }
        }
        break;
    case scrolling: {
        // Adds 2 per line up to 16 per line, so a page of any positive length scrolls in 8 frames:
        // with 4 lines, 8, 16 and on to 64.
        int32_t scroll = lh(rdram, global::scroll_amount) + 2 * lines;
        sh(rdram, global::scroll_amount, static_cast<uint16_t>(scroll));
        if (static_cast<int16_t>(scroll) >= 16 * lines) {
            sh(rdram, global::data_8033148c, static_cast<uint16_t>(follow_on(rdram)));
            set_panel_state(rdram, shown);
            sh(rdram, global::scroll_amount, 0);
        }
        scroll = lh(rdram, global::scroll_amount);
        line_index = scroll / 16 + 1;
        break;
    }
    case closing:
        // True on the third closing frame, after 0 and 10. The answer set here is cleared again on
        // the ninth, so a reader has to pick it up in between.
        if (lwc1(rdram, global::dialog_box_angle) == 20.0f) {
            set_8024B798(rdram, ctx, 0, 0);
            queue_sound(rdram, ctx, 0x70050081);
            if (lb(rdram, global::dialog_kind) == 1) {
                set_gpr(ctx, reg::a0, 2);
                GVDA_CALL(func_8028BD34);
            }
            sw(rdram, global::choice_answer, static_cast<uint32_t>(choice_flag(rdram)));
        }
        turn(rdram, 10.0, 2.0);
        // The angle is left at 90 and the state at opening, which is where the next entry has to
        // start.
        if (lwc1(rdram, global::dialog_box_angle) == 90.0f) {
            set_panel_state(rdram, opening);
            sh(rdram, global::dialog_id, 0xFFFF);
            sh(rdram, global::data_8033148c, 0);
            sb(rdram, global::data_80331494, 0);
            sh(rdram, global::follow_value, 0);
            sw(rdram, global::choice_answer, 0);
        }
        break;
    default:
        break;
    }

    set_gpr(ctx, reg::a0, entry);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(lines));
    GVDA_CALL(func_802D8E2C);

    const int32_t x = static_cast<int16_t>(entry_x::load(rdram, entry));
    const int32_t y = static_cast<int16_t>(entry_y::load(rdram, entry));
    // y counts up from the bottom of 240 lines. With x = 30, y = 200 and 4 lines the box runs from
    // (30, 40) to (162, 104) before clamping.
    const uint32_t x0 = scissor_coordinate(rdram, ctx, x);
    const uint32_t y0 = scissor_coordinate(rdram, ctx, 240 - y);
    const uint32_t x1 = scissor_coordinate(rdram, ctx, x + 132);
    const uint32_t y1 = scissor_coordinate(rdram, ctx, 240 - y + 16 * lines);
    append_command(rdram, 0xED000000 | (x0 << 12) | y0, (x1 << 12) | y1);

    set_gpr(ctx, reg::a0, 0);
    set_gpr(ctx, reg::a1, entry);
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(line_index));
    GVDA_CALL(func_802D982C);
    if (follow_on(rdram) == -1 && lb(rdram, global::data_80331494) == 1) {
        GVDA_CALL(func_802D9CB0);
    }
    // Sets the scissor to (2, 2) through (316, 236), so what is drawn after the text is no longer
    // cut to the box.
    append_command(rdram, 0xED008008, 0x004F03B0);
    if (follow_on(rdram) != -1 && panel_state(rdram) == shown) {
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(lines));
        GVDA_CALL(func_802D9DFC);
    }
}

// Requests entry a0 unless a request is pending.
GVDA_FUNC(func_802DA810) {
    // The first request is kept and later ones are dropped until the slot is set back to -1, as
    // func_802DDAE0 does on closing.
    if (lh(rdram, global::requested_entry) == -1) {
        sh(rdram, global::requested_entry, static_cast<uint16_t>(gpr(ctx, reg::a0)));
    }
}

// One frame of the menu-panel variant; v0 = the choice flag on the frame it closes,
// else 0.
GVDA_FUNC(func_802DDAE0) {
    const int8_t state = panel_state(rdram);
    if (state == opening) {
        GVDA_CALL(func_802DD210);
        if (lw_s(rdram, global::frame_counter_menu_panel) > 100 && lb(rdram, global::data_803316c8) == 1) {
            set_panel_state(rdram, shown);
            set_8024B798(rdram, ctx, 0xFFFFFFFF, 0);
            sh(rdram, global::menu_alpha, 0);
            sb(rdram, global::choice_permission_flag, 1);
        }
    } else if (state == shown) {
        GVDA_CALL(func_802DB3B8);
        GVDA_CALL(func_802DD210);
        set_gpr(ctx, reg::a0, 100);
        set_gpr(ctx, reg::a1, 86);
        // Passes the address of the choice flag, not its value, so the callee can change the
        // choice that is returned on closing.
        set_gpr(ctx, reg::a2, global::choice_permission_flag);
        set_gpr(ctx, reg::a3, 20);
        GVDA_CALL(func_802DD838);
        // Opening ends at count 101 at the earliest; a panel shown that early ignores the buttons
        // from 102 to 110.
        if (lw_s(rdram, global::frame_counter_menu_panel) > 110 && (buttons(rdram) & (button_a | button_start)) != 0) {
            set_8024B798(rdram, ctx, 0, 0);
            queue_sound(rdram, ctx, 0x701EFF81);
            set_panel_state(rdram, opening);
            sh(rdram, global::requested_entry, 0xFFFF);
            sw(rdram, global::frame_counter_menu_panel, 0);
            sw(rdram, global::data_803316d0, 0);
            sb(rdram, global::data_803316c8, 0);
            sb(rdram, global::data_803316d4, 0);
            // Returns before the counter is raised below, so the next opening counts from 0.
            set_gpr(ctx, reg::v0, static_cast<uint32_t>(choice_flag(rdram)));
            return;
        }
    }
    const uint16_t fade = lhu(rdram, global::menu_alpha);
    // Ten steps of 25 lead from 0 to 250, where this test stops them.
    if (fade < 250) {
        sh(rdram, global::menu_alpha, static_cast<uint16_t>(fade + 25));
    }
    sw(rdram, global::frame_counter_menu_panel, lw(rdram, global::frame_counter_menu_panel) + 1);
    set_gpr(ctx, reg::v0, 0);
}
