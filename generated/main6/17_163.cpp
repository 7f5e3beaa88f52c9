// Button-sequence toggle, selector, text and bitmap helpers.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t sequence_position = 0x80330EA4; // s8
constexpr uint32_t button_sequence = 0x80330EA8;   // s16[], ended by -1
constexpr uint32_t record_table = global::data_803612c4; // 16-byte records
constexpr uint32_t point_table = global::particle_entries; // address of 56-byte records
constexpr uint32_t counter = global::data_803325f4; // s16

uint32_t pad(uint8_t* rdram) { return lw(rdram, global::main_controller); }

int32_t square(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) * static_cast<uint32_t>(v)); }

} // namespace

// Toggles the display mode between 255 and 2 when the button sequence is pressed with 0x20 held.
GVDA_FUNC(func_802CACC8) {
    const uint32_t p = pad(rdram);
    if ((controller::buttons_held::load(rdram, p) & 0x20) == 0) {
        sb(rdram, sequence_position, 0);
        return;
    }
    const int32_t k = controller::buttons_pressed::load(rdram, p) & 0x0F;
    if (k == 0) {
        return;
    }
    const int8_t position = lb(rdram, sequence_position);
    if (k != lh(rdram, button_sequence + 2 * static_cast<uint32_t>(static_cast<int32_t>(position)))) {
        sb(rdram, sequence_position, 0);
        return;
    }
    const int8_t next = static_cast<int8_t>(position + 1);
    sb(rdram, sequence_position, static_cast<uint8_t>(next));
    if (lh(rdram, button_sequence + 2 * static_cast<uint32_t>(static_cast<int32_t>(next))) == -1) {
        sw(rdram, global::debug_flags, lw(rdram, global::debug_flags) == 255 ? 2 : 255);
    }
}

// With the selector on and 0x30 held, 0x200 moves it up and 0x100 down, wrapping over 0-5.
GVDA_FUNC(func_802CADC8) {
    if ((lw(rdram, global::debug_flags) & 1) == 0) {
        return;
    }
    const uint32_t p = pad(rdram);
    const uint16_t held = controller::buttons_held::load(rdram, p);
    const uint16_t pressed = controller::buttons_pressed::load(rdram, p);
    int8_t value = lb(rdram, global::debug_text_suppress);
    if ((pressed & 0x200) != 0 && (held & 0x30) == 0x30) {
        ++value;
    }
    if ((pressed & 0x100) != 0 && (held & 0x30) == 0x30) {
        --value;
    }
    if (value > 5) {
        value = 0;
    } else if (value < 0) {
        value = 5;
    }
    sb(rdram, global::debug_text_suppress, static_cast<uint8_t>(value));
}

// The cell of record a0: its x / 160 plus 10 rows of (960 - its second word) / 120.
GVDA_FUNC(func_802CF77C) {
    const uint32_t index = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(gpr(ctx, reg::a0))));
    const uint32_t record = record_table + 16 * index;
    const int32_t column = static_cast<int32_t>(div32(lw_s(rdram, record), 160).lo);
    const int32_t row = static_cast<int32_t>(div32(960 - lw_s(rdram, record + 4), 120).lo);
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(column + 10 * row));
}

// Expands a one-bit bitmap (a0, a1 x a2 pixels) into a new byte per pixel; v0 = it or 0.
GVDA_FUNC(func_802D7480) {
    const uint32_t source = gpr(ctx, reg::a0);
    const int32_t width = static_cast<int16_t>(gpr(ctx, reg::a1));
    const int32_t height = static_cast<int16_t>(gpr(ctx, reg::a2));
    const int32_t pixels = width * height;
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(pixels));
    GVDA_CALL(func_80278F2C);
    const uint32_t block = gpr(ctx, reg::v0);
    if (block == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const int32_t words = static_cast<int32_t>(div32(pixels, 16).lo);
    uint32_t out = block;
    for (int32_t i = 0; i < words; ++i) {
        const uint16_t bits = lhu(rdram, source + 2 * static_cast<uint32_t>(i));
        for (uint32_t bit = 0x8000; bit != 0; bit >>= 1) {
            sb(rdram, out++, (bits & bit) != 0 ? 0xFF : 0x00);
        }
    }
    set_gpr(ctx, reg::v0, block);
}

// The glyph of a character byte.
GVDA_FUNC(func_802DA964) {
    const uint8_t c = static_cast<uint8_t>(gpr(ctx, reg::a0));
    uint32_t glyph = 158;
    if (c >= 'A' && c <= 'Z') {
        glyph = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'z') {
        glyph = c - 'a' + 10;
    } else if (c == '.') {
        glyph = 36;
    } else if (c == '3' || c == '4' || c == '6') {
        glyph = c - '0';
    }
    set_gpr(ctx, reg::v0, glyph);
}

// v0 = 1 inside the circle of radius 3000 round (3380, -520), boundary excluded.
GVDA_FUNC(func_802DECD4) {
    const int32_t x = gpr_s(ctx, reg::a0);
    const int32_t z = gpr_s(ctx, reg::a2);
    const int32_t d = static_cast<int32_t>(static_cast<uint32_t>(square(x - 3380)) + static_cast<uint32_t>(square(z + 520)));
    set_gpr(ctx, reg::v0, d < 9000000 ? 1 : 0);
}

// v0 = 1 when point a0 of the effect-slot array lies within a3 of (a1, a2), boundary included.
GVDA_FUNC(func_802DFD50) {
    const uint32_t p = lw(rdram, point_table) + 56 * gpr(ctx, reg::a0);
    const int32_t dx = lw_s(rdram, p + 0x04) - gpr_s(ctx, reg::a1);
    const int32_t dz = lw_s(rdram, p + 0x0C) - gpr_s(ctx, reg::a2);
    const int32_t d = static_cast<int32_t>(static_cast<uint32_t>(square(dx)) + static_cast<uint32_t>(square(dz)));
    set_gpr(ctx, reg::v0, d <= square(gpr_s(ctx, reg::a3)) ? 1 : 0);
}

// Counts up to 200, slower near the end; then mode 4.
GVDA_FUNC(func_802E3430) {
    int32_t value = lh(rdram, counter);
    int32_t step = 5;
    if (value > 180) {
        step = 3;
    }
    if (value > 190) {
        step = 2;
    }
    if (value > 195) {
        step = 1;
    }
    value = static_cast<int16_t>(value + step);
    sh(rdram, counter, static_cast<uint16_t>(value));
    if (value > 200) {
        sh(rdram, counter, 200);
        sb(rdram, global::overlay_mode, 4);
    }
}

// Counts on by 20; past 300 the mode and its frame word end.
GVDA_FUNC(func_802E34E4) {
    const int16_t value = static_cast<int16_t>(lh(rdram, counter) + 20);
    sh(rdram, counter, static_cast<uint16_t>(value));
    if (value > 300) {
        sb(rdram, global::overlay_mode, 0);
        sw(rdram, global::overlay_frames, 0);
    }
}
