// Text drawing, number formatting and message requests.
#include "16_141.h"

#include "gvda/walk.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t pending_message = global::dialog_id;           // s16
constexpr uint32_t pending_message_style = global::dialog_kind;   // s8
constexpr uint32_t pending_message_mark = global::data_80331494;  // s8
constexpr uint32_t caption_value = global::caption_index;         // s16 0x8033160C
constexpr uint32_t pop_command = 0xBD000000;
constexpr uint8_t text_end = 0xFF;
constexpr uint32_t small_text_bytes = 104;

void append_pop(uint8_t* rdram) {
    const uint32_t head = lw(rdram, global::display_list_head);
    sw(rdram, head, pop_command);
    sw(rdram, head + 4, 0);
    sw(rdram, global::display_list_head, head + 8);
}

void translate(uint8_t* rdram, velkor_context* ctx, uint32_t mode, float x, float y) {
    STRETCH16_CALL(func_802D7070, mode, f32_to_bits(x), f32_to_bits(y), f32_to_bits(0.0f));
}

void glyph(uint8_t* rdram, velkor_context* ctx, uint32_t code) { STRETCH16_CALL(func_802D75DC, code); }

float width(uint8_t* rdram, uint8_t code) { return static_cast<float>(lbu(rdram, global::glyph_widths + code)); }

// Requests message a0 unless one is waiting; `style` and `mark` go with it; v0 = a0, as the
// family's other requests give.
void request_message(uint8_t* rdram, velkor_context* ctx, int8_t style, bool mark) {
    set_gpr(ctx, reg::v0, gpr(ctx, reg::a0));
    if (lh(rdram, pending_message) != -1) {
        return;
    }
    sh(rdram, pending_message, static_cast<uint16_t>(gpr(ctx, reg::a0)));
    sb(rdram, pending_message_style, static_cast<uint8_t>(style));
    if (mark) {
        sb(rdram, pending_message_mark, 1);
    }
}

} // namespace

// Writes the digits of a0 in base a1 at a2 (at least [sp+0x10] characters, filled with '0'
// when [sp+0x14] is 1, else with 0xFF; 'M' for a minus) and advances the position word a3.
GVDA_FUNC(func_802D5E54) {
    int32_t value = gpr_s(ctx, reg::a0);
    const uint32_t base = gpr(ctx, reg::a1);
    const uint32_t out = gpr(ctx, reg::a2);
    const uint32_t position = gpr(ctx, reg::a3);
    const int32_t w = static_cast<uint8_t>(stack_arg(rdram, ctx, 0));
    const int8_t zero_fill = static_cast<int8_t>(stack_arg(rdram, ctx, 1));
    const uint8_t fill = zero_fill == 1 ? '0' : 0xFF;
    int32_t k = 0;

    if (value == 0) {
        if (w > 1) {
            for (k = 0; k < w - 1; ++k) {
                sb(rdram, out + static_cast<uint32_t>(k), fill);
            }
        }
        sb(rdram, out + static_cast<uint32_t>(k), '0');
        sw(rdram, position, lw(rdram, position) + 1 + static_cast<uint32_t>(k));
        return;
    }
    const bool negative = value < 0;
    uint32_t v = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);

    // The digit count: the first power above the value. A power past 32 bits is above
    // every value, and no value has more than 32 digits.
    auto power = [&](int32_t exponent) { return STRETCH16_CALL(func_802D5E00, base, static_cast<uint32_t>(exponent)); };
    int32_t d = 0;
    uint64_t wide = 1;
    while (d < 32 && wide <= 0xFFFFFFFFull && !(v < power(d))) {
        ++d;
        wide = wide * base > 0x100000000ull ? 0x100000000ull : wide * base;
    }

    if (d < w) {
        for (k = 0; k < w - d; ++k) {
            sb(rdram, out + static_cast<uint32_t>(k), fill);
        }
        if (negative) {
            --k;
        }
    }
    if (negative) {
        sb(rdram, out + static_cast<uint32_t>(k), 'M');
        ++k;
    }
    for (int32_t j = d - 1; j >= 0; --j) {
        const uint32_t q = power(j);
        const uint32_t digit = divu32(v, q).lo;
        const uint8_t c = static_cast<uint8_t>(digit > 9 ? digit + 55 : digit + 48);
        sb(rdram, out + static_cast<uint32_t>(k + d - j - 1), c);
        v -= digit * q;
    }
    sw(rdram, position, lw(rdram, position) + static_cast<uint32_t>(d + k));
}

// The glyph number of character a0, or -1.
GVDA_FUNC(func_802D6858) {
    const int8_t c = static_cast<int8_t>(gpr(ctx, reg::a0));
    int32_t g = -1;
    if (c >= 'A' && c <= 'Z') {
        g = c - 55;
    } else if (c >= 'a' && c <= 'z') {
        g = c - 87;
    } else if (c >= '0' && c <= '9') {
        g = c - '0';
    } else {
        switch (c) {
        case '!': g = 36; break;
        case '#': g = 37; break;
        case '?': g = 38; break;
        case '&': g = 39; break;
        case '%': g = 40; break;
        case '*': g = 50; break;
        case '+': g = 51; break;
        case ',': g = 52; break;
        case '-': g = 53; break;
        case '.': g = 54; break;
        case '/': g = 55; break;
        default: break;
        }
    }
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(g));
}

// Draws the glyph-code text a2 at (a0, a1).
GVDA_FUNC(func_802D77DC) {
    const int16_t x = static_cast<int16_t>(gpr(ctx, reg::a0));
    const int16_t y = static_cast<int16_t>(gpr(ctx, reg::a1));
    const uint32_t text = gpr(ctx, reg::a2);
    int32_t line = 1;
    uint8_t mark = 0;
    // Every code appends one command at the least: a text runs no further than the commands the
    // frame's display list has room for when it is drawn.
    const uint32_t head = lw(rdram, global::display_list_head), pool_end = lw(rdram, global::display_list_end);
    BoundedWalk walk(pool_end > head ? (pool_end - head) / 8 : 0, "glyph text");
    translate(rdram, ctx, 1, static_cast<float>(x), static_cast<float>(y));
    for (uint32_t i = 0; lbu(rdram, text + i) != text_end && walk.next(); ++i) {
        const uint8_t c = lbu(rdram, text + i);
        switch (c) {
        case 110:
            translate(rdram, ctx, 1, -2.0f, -5.0f);
            glyph(rdram, ctx, 241);
            append_pop(rdram);
            break;
        case 158:
            translate(rdram, ctx, 2, width(rdram, 158), 0.0f);
            break;
        case 208:
            translate(rdram, ctx, 2, 2.0f * width(rdram, 158), 0.0f);
            break;
        case 209:
        case 210:
            STRETCH16_CALL(func_802D76C8, c == 209 ? 0u : 1u);
            break;
        case 240:
        case 241:
            mark = c == 240 ? 1 : 2;
            break;
        case 254:
            append_pop(rdram);
            translate(rdram, ctx, 1, static_cast<float>(x), static_cast<float>(y - 16 * line));
            ++line;
            break;
        default:
            glyph(rdram, ctx, c);
            if (mark != 0) {
                translate(rdram, ctx, 1, 5.0f, 5.0f);
                glyph(rdram, ctx, mark + 239u);
                append_pop(rdram);
                mark = 0;
            }
            translate(rdram, ctx, 2, width(rdram, c), 0.0f);
            break;
        }
    }
    append_pop(rdram);
}

// Requests message a0 with style 1.
GVDA_FUNC(func_802D8D08) { request_message(rdram, ctx, 1, false); }

// Requests message a0 with style 0 and the mark.
GVDA_FUNC(func_802D8D48) { request_message(rdram, ctx, 0, true); }

GVDA_FUNC(func_802DA844) { sh(rdram, caption_value, 0); }

// Draws the ASCII text a2 at (a0, a1) in the small font; a text is cut at 103 characters.
GVDA_FUNC(func_802DAA34) {
    const uint32_t x = gpr(ctx, reg::a0);
    const uint32_t y = gpr(ctx, reg::a1);
    const uint32_t text = gpr(ctx, reg::a2);
    StackFrame frame(ctx, 0x90);
    const uint32_t buffer = frame.slot(0x18);
    uint32_t n = 0;
    for (; n < small_text_bytes - 1 && lbu(rdram, text + n) != 0; ++n) {
        sb(rdram, buffer + n, static_cast<uint8_t>(STRETCH16_CALL(func_802DA964, lbu(rdram, text + n))));
    }
    sb(rdram, buffer + n, text_end);
    STRETCH16_CALL(func_802D82D4, x, y, buffer);
}
