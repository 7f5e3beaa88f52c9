// Heads-up display: the element root, the eight-step meter's value watcher, the icon row and the indicator mode.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t hud = global::hud_display;
constexpr uint32_t hud_icons = hud + 0x08;          // s16
constexpr uint32_t hud_flags = hud + 0x0A;          // s16
constexpr uint32_t meter = global::overlay_mode;    // HudMeter 0x803325F0
constexpr uint32_t meter_state = meter + 0x00;      // u8
constexpr uint32_t meter_y = meter + 0x04;          // s16
constexpr uint32_t meter_frames = meter + 0x0C;     // s32
constexpr uint32_t meter_last_value = 0x80361440;   // s16
constexpr uint32_t indicator_mode = global::data_80332608; // s16
constexpr uint32_t force_word = global::field_record;      // word 0x8033C520
constexpr uint32_t full_wait = 0x803383C8;          // f64 of the game image
constexpr uint32_t icon_text = 0x803383A4;          // text of the game image

enum : uint8_t { hidden = 0, waiting = 1, sliding_in = 2, sliding_out = 3 };

} // namespace

// Watches the meter value a0: a drop from full shows the meter, a long full reading
// slides it out, and the forcing bit slides it in at once.
GVDA_FUNC(func_802E352C) {
    const int16_t value = static_cast<int16_t>(gpr(ctx, reg::a0));
    if (value < 8) {
        if (lh(rdram, meter_last_value) == 8 && lbu(rdram, meter_state) == hidden) {
            sb(rdram, meter_state, waiting);
            sh(rdram, meter_y, 166);
        }
    }
    if (value == 8) {
        if (lh(rdram, meter_last_value) == 7) {
            sw(rdram, meter_frames, 0);
        }
        if (static_cast<double>(lw_s(rdram, meter_frames)) > ldc1(rdram, full_wait)) {
            sb(rdram, meter_state, sliding_out);
        }
    }
    sh(rdram, meter_last_value, static_cast<uint16_t>(value));
    if ((lw(rdram, force_word) & 0x2000) != 0) {
        const uint8_t state = lbu(rdram, meter_state);
        if (state == hidden || state == waiting) {
            sb(rdram, meter_state, sliding_in);
            sh(rdram, meter_y, 166);
        }
        sw(rdram, meter_frames, 0);
    }
}

// The icon row: one icon text per icon from x = 220 on.
GVDA_FUNC(func_802E38E4) {
    for (int32_t i = 0; i < lh(rdram, hud_icons); ++i) {
        STRETCH16_CALL(func_802D6554, static_cast<uint32_t>(220 + 16 * i), 142, icon_text);
    }
}

GVDA_FUNC(func_802E3B1C) { sh(rdram, indicator_mode, static_cast<uint16_t>(gpr(ctx, reg::a0))); }

// The root: resets the meter when nothing is shown, else draws each enabled element.
GVDA_FUNC(func_802E3D2C) {
    const uint16_t flags = lhu(rdram, hud_flags);
    if (flags == 0) {
        sb(rdram, meter_state, hidden);
        sh(rdram, meter_last_value, 8);
        sw(rdram, meter_frames, 0);
        return;
    }
    GVDA_CALL(func_802D7384);
    const uint32_t area = lw(rdram, global::area_record);
    if (area != 0 && lbu(rdram, lw(rdram, area + 0x24)) == 10) {
        GVDA_CALL(func_802DB08C);
    }
    if ((flags & 0x01) != 0) {
        GVDA_CALL(func_802E3744);
    }
    if ((flags & 0x02) != 0) {
        GVDA_CALL(func_802E37A8);
    }
    if ((flags & 0x04) != 0) {
        GVDA_CALL(func_802E380C);
    }
    if ((flags & 0x10) != 0) {
        GVDA_CALL(func_802E38E4);
    }
    if ((flags & 0x08) != 0) {
        GVDA_CALL(func_802E3654);
        GVDA_CALL(func_802E3B3C);
    }
    if ((flags & 0x40) != 0) {
        GVDA_CALL(func_802E395C);
    }
}
