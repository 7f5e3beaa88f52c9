// Text, number-text and random routines.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t random_first = global::random_state;
constexpr uint32_t random_second = global::random_state_second;
constexpr uint32_t hex_digits = global::hex_digit_table;
constexpr uint32_t digit_written = global::digit_written_flag;

constexpr uint32_t msg_not_a_number = 0x801B84B8;
constexpr uint32_t text_unknown_conversion = 0x801B84D4;
constexpr uint32_t msg_no_memory = 0x801B84E0;
constexpr uint32_t random_divisor = 0x801B85A8;

bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }

// Copies the text at `source` with its terminator to `destination`; returns the
// terminator's address.
uint32_t copy_text(uint8_t* rdram, uint32_t destination, uint32_t source) {
    for (;;) {
        const uint8_t c = lbu(rdram, source++);
        sb(rdram, destination, c);
        if (c == 0) {
            return destination;
        }
        ++destination;
    }
}

uint32_t text_end(uint8_t* rdram, uint32_t text) {
    while (lbu(rdram, text) != 0) {
        ++text;
    }
    return text;
}

uint32_t power_of_ten(uint8_t* rdram, velkor_context* ctx, int32_t exponent) {
    set_gpr(ctx, reg::a0, 10);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(exponent));
    GVDA_CALL(func_8018DAE4);
    return gpr(ctx, reg::v0);
}

uint32_t write_decimal(uint8_t* rdram, velkor_context* ctx, uint32_t destination, uint32_t value, uint32_t place) {
    set_gpr(ctx, reg::a0, destination);
    set_gpr(ctx, reg::a1, value);
    set_gpr(ctx, reg::a2, place);
    GVDA_CALL(func_8018D9E8);
    return gpr(ctx, reg::v0);
}

} // namespace

// f0 = next random number.
GVDA_FUNC(func_8018D6A0) {
    uint32_t first = lw(rdram, random_first);
    for (int i = 0; i < 4; ++i) {
        first = (first << 1) | (first >> 31);
    }
    first += 4;
    GVDA_CALL(func_8019B080);
    first ^= gpr(ctx, reg::v0);
    sw(rdram, random_first, first);
    if ((first & 1) != 0) {
        sw(rdram, random_first, lw(rdram, random_second));
        sw(rdram, random_second, first);
    }
    const double value = static_cast<double>(lw(rdram, random_first) & 0xFFFF) / ldc1(rdram, random_divisor);
    set_f32(ctx, 0, static_cast<float>(value));
}

// v0 = the decimal integer at the start of text a0; a text that is not a number is fatal.
GVDA_FUNC(func_8018D7E8) {
    const uint32_t text = gpr(ctx, reg::a0);
    uint32_t at = text;
    bool negative = false;
    uint8_t c = 0;
    for (;;) {
        c = lbu(rdram, at++);
        if (c == '-') {
            negative = true;
            continue;
        }
        if (!is_digit(c)) {
            set_gpr(ctx, reg::a0, msg_not_a_number);
            set_gpr(ctx, reg::a1, text);
            GVDA_CALL(func_8018D298);
            return;
        }
        break;
    }
    uint32_t sum = 0;
    for (;;) {
        sum += c - '0';
        if (!is_digit(lbu(rdram, at))) {
            break;
        }
        sum *= 10;
        c = lbu(rdram, at++);
    }
    set_gpr(ctx, reg::v0, negative ? 0u - sum : sum);
}
// f0 = the decimal integer of text a0 as a single.
GVDA_FUNC(func_8018D948) {
    GVDA_CALL(func_8018D7E8);
    set_f32(ctx, 0, static_cast<float>(gpr_s(ctx, reg::v0)));
}

// Writes a1 as 8 hexadecimal digits at a0; v0 = the terminator's address.
GVDA_FUNC(func_8018D988) {
    uint32_t destination = gpr(ctx, reg::a0);
    const uint32_t value = gpr(ctx, reg::a1);
    for (int shift = 28; shift >= 0; shift -= 4) {
        sb(rdram, destination++, lbu(rdram, hex_digits + ((value >> shift) & 15)));
    }
    sb(rdram, destination, 0);
    set_gpr(ctx, reg::v0, destination);
}

// Writes a1 in decimal at a0 from the place a2 down; leading zeros only once a digit was
// written (the flag word); v0 = the terminator's address.
GVDA_FUNC(func_8018D9E8) {
    uint32_t destination = gpr(ctx, reg::a0);
    int32_t value = gpr_s(ctx, reg::a1);
    int32_t place = gpr_s(ctx, reg::a2);
    if (value == 0) {
        sb(rdram, destination++, '0');
        sb(rdram, destination, 0);
        set_gpr(ctx, reg::v0, destination);
        return;
    }
    if (value < 0) {
        sb(rdram, destination++, '-');
        value = static_cast<int32_t>(0u - static_cast<uint32_t>(value));
    }
    if (place > 0) {
        int32_t old;
        do {
            if (value < place) {
                if (lw(rdram, digit_written) != 0) {
                    sb(rdram, destination++, '0');
                }
            } else {
                sw(rdram, digit_written, 1);
                uint8_t count = 0;
                while (count < 9 && value >= place) {
                    value -= place;
                    ++count;
                }
                sb(rdram, destination++, static_cast<uint8_t>('0' + count));
            }
            old = place;
            place = div32(place, 10).lo;
        } while (old > 9);
    }
    sb(rdram, destination, 0);
    set_gpr(ctx, reg::v0, destination);
}

// Conversion writer: a0 destination, a2 value word, stack word 0 the conversion text
// (d, x, f, width and precision digits); v0 = where writing stopped.
GVDA_FUNC(func_8018DB38) {
    uint32_t destination = gpr(ctx, reg::a0);
    const uint32_t value = gpr(ctx, reg::a2);
    uint32_t text = stack_arg(rdram, ctx, 0);
    int32_t width = 6;
    int32_t precision = 6;
    for (;;) {
        const uint8_t c = lbu(rdram, text);
        if (c == 0) {
            break;
        }
        if (c == 'd') {
            sw(rdram, digit_written, 0);
            destination = write_decimal(rdram, ctx, destination, value, 1000000000);
        } else if (c == 'x') {
            sw(rdram, digit_written, 1);
            set_gpr(ctx, reg::a0, destination);
            set_gpr(ctx, reg::a1, value);
            GVDA_CALL(func_8018D988);
            destination = gpr(ctx, reg::v0);
        } else if (c == 'f') {
            const float v = bits_to_f32(value);
            const int32_t whole = trunc_w(v);
            const uint32_t q = power_of_ten(rdram, ctx, precision);
            const int32_t fraction =
                trunc_w((v - static_cast<float>(whole)) * static_cast<float>(static_cast<int32_t>(q)));
            sw(rdram, digit_written, 0);
            destination = write_decimal(rdram, ctx, destination, static_cast<uint32_t>(whole),
                                        power_of_ten(rdram, ctx, width));
            sb(rdram, destination++, '.');
            sb(rdram, destination, 0);
            sw(rdram, digit_written, 1);
            destination = write_decimal(rdram, ctx, destination, static_cast<uint32_t>(fraction),
                                        power_of_ten(rdram, ctx, precision - 1));
        } else if (is_digit(c)) {
            width = c - '0';
            if (lbu(rdram, text + 1) == 0) {
                break;
            }
            text += 2;
            const uint8_t p = lbu(rdram, text);
            precision = p - '0';
            if (p == 0) {
                break; // the text ended where a precision digit was due
            }
        } else {
            set_gpr(ctx, reg::a0, destination);
            set_gpr(ctx, reg::a1, text_unknown_conversion);
            GVDA_CALL(func_8018DDD8);
            destination += 10;
        }
        text += 1;
    }
    set_gpr(ctx, reg::v0, destination);
}

// Copies text a1 with its terminator to a0.
GVDA_FUNC(func_8018DDD8) {
    copy_text(rdram, gpr(ctx, reg::a0), gpr(ctx, reg::a1));
}

// Upper-cases 'a'..'z' of text a0 in place.
GVDA_FUNC(func_8018DE1C) {
    for (uint32_t at = gpr(ctx, reg::a0);; ++at) {
        const uint8_t c = lbu(rdram, at);
        if (c == 0) {
            break;
        }
        if (c >= 'a' && c <= 'z') {
            sb(rdram, at, c & ~0x20);
        }
    }
}

// v0 = a copy of text a0 in a new block; no memory is fatal.
GVDA_FUNC(func_8018DE9C) {
    const uint32_t text = gpr(ctx, reg::a0);
    GVDA_CALL(func_8018DF18);
    set_gpr(ctx, reg::a0, gpr(ctx, reg::v0) + 1);
    GVDA_CALL(func_8019BD58);
    const uint32_t copy = gpr(ctx, reg::v0);
    if (copy == 0) {
        set_gpr(ctx, reg::a0, msg_no_memory);
        GVDA_CALL(func_8018D298);
    }
    set_gpr(ctx, reg::a0, copy);
    set_gpr(ctx, reg::a1, text);
    GVDA_CALL(func_8018DDD8);
    set_gpr(ctx, reg::v0, copy);
}

// v0 = length of text a0.
GVDA_FUNC(func_8018DF18) {
    const uint32_t text = gpr(ctx, reg::a0);
    set_gpr(ctx, reg::v0, text_end(rdram, text) - text);
}

// Appends text a1 to text a0; v0 = the result's terminator.
GVDA_FUNC(func_8018DF6C) {
    set_gpr(ctx, reg::v0, copy_text(rdram, text_end(rdram, gpr(ctx, reg::a0)), gpr(ctx, reg::a1)));
}

// v0 = 0 when texts a0 and a1 are equal, else 1.
GVDA_FUNC(func_8018DFF0) {
    uint32_t a = gpr(ctx, reg::a0);
    uint32_t b = gpr(ctx, reg::a1);
    while (lbu(rdram, a) != 0 && lbu(rdram, b) != 0) {
        if (lbu(rdram, a) != lbu(rdram, b)) {
            set_gpr(ctx, reg::v0, 1);
            return;
        }
        ++a;
        ++b;
    }
    set_gpr(ctx, reg::v0, (lbu(rdram, a) != 0 || lbu(rdram, b) != 0) ? 1 : 0);
}

// v0 = 1 when pattern a1 is found in text a0 (a mismatch restarts the pattern at the
// next text character).
GVDA_FUNC(func_8018E098) {
    uint32_t text = gpr(ctx, reg::a0);
    const uint32_t pattern = gpr(ctx, reg::a1);
    uint32_t at = pattern;
    while (lbu(rdram, text) != 0 && lbu(rdram, at) != 0) {
        at = lbu(rdram, at) == lbu(rdram, text) ? at + 1 : pattern;
        ++text;
    }
    set_gpr(ctx, reg::v0, lbu(rdram, at) == 0 ? 1 : 0);
}
