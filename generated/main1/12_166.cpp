// Formatted output: floating-point conversions.
#include "gvda/game.h"
#include "gvda/records.h"
#include "12_165.h"

using namespace gvda;
using namespace gvda::format;

namespace {

// Turns a double into decimal digits and arranges them as the record's body, zeros and tail.
// func_80329A90 has func_8032A090 classify the value and report its binary exponent, scales the
// magnitude by powers of ten, peels off digits in groups of eight and rounds them. It then hands
// the digits, their count and the decimal exponent to func_8032A170, which picks fixed or exponent
// notation. Long zero runs are recorded as counts instead of being stored, and the sign is already
// in the prefix, so only magnitudes are handled.
constexpr uint32_t powers_of_ten = 0x803399E0; // entry k: 10^(2^k)
constexpr uint32_t ten_to_the_8 = 0x80339A38;
constexpr uint32_t nan_text = 0x80339A28, infinity_text = 0x80339A2C, zero_digit = 0x80339A30;

// Matches 'g' and 'G' only; 'f' is tested separately by the callers.
bool fixed_or_general(uint8_t c) { return c == 'g' || c == 'G'; }

} // namespace

// Digits and decimal exponent of record a0's double for conversion a1 (e, E, f, g or G).
GVDA_FUNC(func_80329A90) {
    const uint32_t record = gpr(ctx, reg::a0);
    const uint8_t c = static_cast<uint8_t>(gpr(ctx, reg::a1));
    StackFrame frame(ctx, 0x70);
    const uint32_t exponent_slot = frame.slot(0x1A), buffer = frame.slot(0x40), division = frame.slot(0x20);
    int32_t precision = conv::precision::load(rdram, record);
    if (precision < 0) {
        precision = 6;
    } else if (precision == 0 && fixed_or_general(c)) {
        precision = 1;
    }
    // The adjusted precision is written back because func_8032A170 reads it from the record again.
    conv::precision::store(rdram, record, precision);
    // Must be loaded before the call, which overwrites the exponent bits of the stored value.
    double d = ldc1(rdram, record + conv::value);
    set_gpr(ctx, reg::a0, exponent_slot);
    set_gpr(ctx, reg::a1, record + conv::value);
    GVDA_CALL(func_8032A090);
    const int32_t kind = gpr_s(ctx, reg::v0);
    // Infinity and NaN return before the layout step, so they never get leading zeros, only
    // spaces.
    if (kind == 1 || kind == 2) {
        conv::body_length::store(rdram, record, 0);
        append(rdram, ctx, record, kind == 1 ? infinity_text : nan_text, 3);
        return;
    }
    int32_t kept = 0;
    int16_t x = 0;
    // The byte before p is kept free for a carry out of the first digit.
    uint32_t p = buffer + 1;
    if (kind != 0) {
        if (d < 0.0) {
            d = -d;
        }
        // 30103 / 100000 approximates log10(2). For 1234.5 the binary exponent is 11, giving 3 - 4
        // = -1; rounding to a multiple of four makes x -4, and d becomes 12345000, whose integer
        // part fits one eight-digit group.
        x = static_cast<int16_t>(lh(rdram, exponent_slot) * 30103 / 100000 - 4);
        if (x < 0) {
            uint32_t n = static_cast<uint32_t>(3 - x) & ~3u;
            x = static_cast<int16_t>(-static_cast<int32_t>(n));
            for (uint32_t k = 0; n != 0; ++k, n >>= 1) {
                if ((n & 1) != 0) {
                    // Powers are multiplied into d one by one, as a combined factor could
                    // overflow: the smallest normal doubles need 10^312.
                    d = d * ldc1(rdram, powers_of_ten + 8 * k);
                }
            }
        } else if (x > 0) {
            uint32_t n = static_cast<uint32_t>(x) & ~3u;
            x = static_cast<int16_t>(n);
            double f = 1.0;
            for (uint32_t k = 0; n != 0; ++k, n >>= 1) {
                if ((n & 1) != 0) {
                    f = f * ldc1(rdram, powers_of_ten + 8 * k);
                }
            }
            d = d / f;
        }
        // Asks for a few digits more than will be kept, so that rounding has a digit to look at;
        // fixed notation also needs those before the point.
        int32_t ndig = precision + (c == 'f' ? x + 10 : 6);
        if (ndig > 19) {
            ndig = 19;
        }
        sb(rdram, buffer, '0');
        uint32_t appended = 0;
        while (ndig > 0 && d > 0.0) {
            int32_t lo = trunc_w(d);
            ndig -= 8;
            if (ndig > 0) {
                d = (d - lo) * ldc1(rdram, ten_to_the_8);
            }
            // Eight digits, most significant first.
            for (int32_t k = 7; k >= 0; --k) {
                // func_8032B160 leaves the quotient at division and the remainder 4 bytes later.
                // Filling from the right keeps leading zeros within the group.
                set_gpr(ctx, reg::a0, division);
                set_gpr(ctx, reg::a1, static_cast<uint32_t>(lo));
                set_gpr(ctx, reg::a2, 10);
                GVDA_CALL(func_8032B160);
                lo = lw_s(rdram, division);
                sb(rdram, buffer + 1 + appended + static_cast<uint32_t>(k), static_cast<uint8_t>('0' + lw_s(rdram, division + 4)));
            }
            appended += 8;
        }
        ndig = static_cast<int32_t>(appended);
        // The first of eight digits stands for 10^7. Each leading zero skipped lowers the exponent
        // by one: 12345000 with x = -4 gives exponent 3.
        x = static_cast<int16_t>(x + 7);
        while (ndig > 0 && lbu(rdram, p) == '0') {
            ++p;
            --ndig;
            x = static_cast<int16_t>(x - 1);
        }
        kept = precision + (c == 'f' ? x + 1 : (c == 'e' || c == 'E') ? 1 : 0);
        if (ndig < kept) {
            kept = ndig;
        }
        if (kept > 0) {
            // The digit after the last kept one decides. Rounding up strips trailing nines and
            // raises the digit before them; otherwise trailing zeros are stripped, to be restored
            // later as counts.
            const uint8_t round = kept < ndig && lbu(rdram, p + static_cast<uint32_t>(kept)) > '4' ? '9' : '0';
            int32_t k = kept - 1;
            while (lbu(rdram, p + static_cast<uint32_t>(k)) == round) {
                --k;
                --kept;
            }
            if (round == '9') {
                const uint32_t at = p + static_cast<uint32_t>(k);
                sb(rdram, at, static_cast<uint8_t>(lbu(rdram, at) + 1));
            }
            // All kept digits were nines, so the carry landed in the spare byte. 9.75 with
            // precision 0 keeps "9", which becomes "1" with exponent 1 and prints as "10".
            if (k < 0) {
                --p;
                ++kept;
                x = static_cast<int16_t>(x + 1);
            }
        }
    }
    sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(static_cast<int32_t>(x)));
    set_gpr(ctx, reg::a0, record);
    set_gpr(ctx, reg::a1, c);
    set_gpr(ctx, reg::a2, p);
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(kept));
    GVDA_CALL(func_8032A170);
}

// v0 = the class of the double at a1 (1 infinite, 2 NaN, -1 finite, 0 zero or subnormal); its binary
// exponent goes to the s16 at a0 and a finite one's upper halfword is brought to the exponent 0.
GVDA_FUNC(func_8032A090) {
    const uint32_t exponent = gpr(ctx, reg::a0), value = gpr(ctx, reg::a1);
    const uint16_t h = lhu(rdram, value);
    // The upper halfword holds the sign, 11 exponent bits and the top four fraction bits.
    const uint32_t e = (h >> 4) & 0x7FF;
    int32_t kind;
    if (e == 0x7FF) {
        sh(rdram, exponent, 0);
        const bool zero_fraction =
            (h & 0xF) == 0 && lhu(rdram, value + 2) == 0 && lhu(rdram, value + 4) == 0 && lhu(rdram, value + 6) == 0;
        kind = zero_fraction ? 1 : 2;
    } else if (e > 0) {
        sh(rdram, value, static_cast<uint16_t>((h & 0x800F) | 0x3FF0));
        // The bias puts the magnitude below 2^exponent: 1.0 reports 1 and 1234.5 reports 11.
        sh(rdram, exponent, static_cast<uint16_t>(e - 1022));
        kind = -1;
    } else {
        sh(rdram, exponent, 0);
        kind = 0;
    }
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(kind));
}

// Lays out a3 digits at a2 with decimal exponent [sp+0x10] for conversion a1 in record a0.
GVDA_FUNC(func_8032A170) {
    const uint32_t record = gpr(ctx, reg::a0);
    const uint8_t c = static_cast<uint8_t>(gpr(ctx, reg::a1));
    uint32_t p = gpr(ctx, reg::a2);
    int32_t kept = static_cast<int16_t>(gpr(ctx, reg::a3));
    int32_t x = static_cast<int16_t>(stack_arg(rdram, ctx, 0));
    const uint32_t flags = conv::flags::load(rdram, record);
    const bool alternate = (flags & flag_alternate) != 0;
    int32_t precision = conv::precision::load(rdram, record);
    // Zero, or a value with no digits left after rounding, is laid out as a single '0'.
    if (kept <= 0) {
        kept = 1;
        p = zero_digit;
    }
    const bool general = fixed_or_general(c);
    const bool fixed = c == 'f' || (general && -4 <= x && x < precision);
    auto body = [&] { return conv::body_length::load(rdram, record); };
    if (fixed) {
        // x now counts the digits before the decimal point.
        x += 1;
        if (general) {
            // Without the alternate flag, general notation drops trailing zeros by lowering the
            // precision to the digits at hand. 1234.5 has 5 digits and x = 4, which leaves 1
            // fraction digit.
            if (!alternate && kept < precision) {
                precision = kept;
            }
            precision -= x;
            if (precision < 0) {
                precision = 0;
            }
        }
        if (x <= 0) {
            append_char(rdram, record, '0');
            if (precision > 0 || alternate) {
                append_char(rdram, record, '.');
            }
            // Zeros after the point must not exceed the precision. 0.0625 with precision 4 has x =
            // -1: body "0.", one body zero and tail "625".
            if (precision < -x) {
                x = -precision;
            }
            conv::body_zeros::store(rdram, record, -x);
            precision += x;
            if (precision < kept) {
                kept = precision;
            }
            // The tail lies right after the body.
            const int32_t length = body();
            append(rdram, ctx, record, p, kept);
            // Restoring the length turns the digits just appended into the tail, so the driver
            // emits body_zeros ahead of them.
            conv::body_length::store(rdram, record, length);
            conv::tail_length::store(rdram, record, kept);
            conv::tail_zeros::store(rdram, record, precision - kept);
        } else if (kept < x) {
            append(rdram, ctx, record, p, kept);
            // The digits end before the point: 1200 with precision 1 has body "12", two body
            // zeros, the tail "." and one tail zero.
            conv::body_zeros::store(rdram, record, x - kept);
            if (precision > 0 || alternate) {
                sb(rdram, conv::text::load(rdram, record) + static_cast<uint32_t>(body()), '.');
                conv::tail_length::store(rdram, record, 1);
            }
            conv::tail_zeros::store(rdram, record, precision);
        } else {
            append(rdram, ctx, record, p, x);
            // The digits straddle the point; those left over become the fraction, padded with
            // zeros up to the precision.
            kept -= x;
            if (precision > 0 || alternate) {
                append_char(rdram, record, '.');
            }
            if (precision < kept) {
                kept = precision;
            }
            append(rdram, ctx, record, p + static_cast<uint32_t>(x), kept);
            conv::body_zeros::store(rdram, record, precision - kept);
        }
    } else {
        uint8_t exponent_char = c;
        if (general) {
            if (!alternate && kept < precision) {
                precision = kept;
            }
            precision -= 1;
            if (precision < 0) {
                precision = 0;
            }
            exponent_char = c == 'g' ? 'e' : 'E';
        }
        append_char(rdram, record, lbu(rdram, p));
        ++p;
        if (precision > 0 || alternate) {
            append_char(rdram, record, '.');
        }
        if (precision > 0) {
            kept -= 1;
            if (precision < kept) {
                kept = precision;
            }
            append(rdram, ctx, record, p, kept);
            conv::body_zeros::store(rdram, record, precision - kept);
        }
        // The exponent is written directly behind the body, yet appears after body_zeros: 1234.5
        // with precision 6 gives "1.2345", two zeros and "e+03".
        const uint32_t tail = conv::text::load(rdram, record) + static_cast<uint32_t>(body());
        uint32_t n = 0;
        auto put = [&](uint8_t ch) { sb(rdram, tail + n++, ch); };
        put(exponent_char);
        if (x < 0) {
            put('-');
            x = -x;
        } else {
            put('+');
        }
        if (x > 99) {
            if (x > 999) {
                put(static_cast<uint8_t>('0' + x / 1000));
                x %= 1000;
            }
            put(static_cast<uint8_t>('0' + x / 100));
            x %= 100;
        }
        put(static_cast<uint8_t>('0' + x / 10));
        put(static_cast<uint8_t>('0' + x % 10));
        conv::tail_length::store(rdram, record, static_cast<int32_t>(n));
    }
    // Unlike the integer conversions, an explicit precision does not cancel zero padding here.
    if ((flags & (flag_left | flag_zero)) == flag_zero) {
        const int32_t sum = conv::prefix_length::load(rdram, record) + body() + conv::body_zeros::load(rdram, record) +
                            conv::tail_length::load(rdram, record) + conv::tail_zeros::load(rdram, record);
        const int32_t width = conv::width::load(rdram, record);
        if (sum < width) {
            conv::lead_zeros::store(rdram, record, width - sum);
        }
    }
}
