// Formatted output: format scanning and integer conversions.
#include "gvda/game.h"
#include "gvda/records.h"
#include "12_165.h"

using namespace gvda;
using namespace gvda::format;

namespace {

// Walks a format string, sends plain text straight to a caller-supplied output routine and turns
// each conversion into a record of pieces: prefix, zeros, body, more zeros, tail and trailing
// zeros. The driver func_80326260 parses flags, width, precision and qualifier into the record;
// func_80326A8C then fetches the argument and fills in the pieces, with func_80329790 making
// integer digits and func_80329A90 handling floating point. Back in the driver, spaces fill the
// rest of the width and the pieces go out in a fixed order. The record and the argument pointer
// live on the driver's frame and are shared by these steps.
constexpr uint32_t qualifier_string = 0x80339880;
constexpr uint32_t flag_string = 0x80339884;
constexpr uint32_t flag_bits = 0x8033988C;
constexpr uint32_t spaces = 0x80335950; // 32 spaces
constexpr uint32_t zeros = 0x80335974;  // 32 '0'
constexpr uint32_t digits_lower = 0x80335A70, digits_upper = 0x80335A84;

// The index of `c` in the NUL-terminated game string at `string`, or -1; the NUL itself never counts.
int32_t index_in(uint8_t* rdram, uint32_t string, uint8_t c) {
    // Without this test the end of the format could be taken for a flag or qualifier, and the
    // parser would step past it.
    if (c == 0) {
        return -1;
    }
    BoundedWalk walk(256, "format character set");
    for (uint32_t i = 0; walk.next(); ++i) {
        const uint8_t s = lbu(rdram, string + i);
        if (s == 0) {
            return -1;
        }
        if (s == c) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Argument fetches from the argument pointer at `pointer`.
uint32_t fetch_word(uint8_t* rdram, uint32_t pointer) {
    // Rounds up to a word boundary and steps past the argument, so the value lies at p - 4: from
    // 0x1001 the pointer moves to 0x1008 and the word at 0x1004 is read.
    const uint32_t p = ((lw(rdram, pointer) + 3) & ~3u) + 4;
    sw(rdram, pointer, p);
    return lw(rdram, p - 4);
}
uint64_t fetch_doubleword(uint8_t* rdram, uint32_t pointer) {
    // Same scheme with 8-byte alignment: from 0x1004 the pointer moves to 0x1010 and 0x1008 is
    // read, skipping the padding word.
    const uint32_t p = ((lw(rdram, pointer) + 7) & ~7u) + 8;
    sw(rdram, pointer, p);
    return ld(rdram, p - 8);
}
uint64_t fetch_double(uint8_t* rdram, uint32_t pointer) {
    uint32_t p = lw(rdram, pointer);
    // The two low bits of the pointer select where a double is read. Starting from 0x1007, the
    // first fetch reads 0xFF0 and leaves 0x100E; the second sees bit 1, reads 0xFE8 and leaves
    // 0x1018, from where plain doubleword fetches go on. Bit 0 must be tested first, because
    // 0x1007 has both bits set.
    if ((p & 1) != 0) {
        p += 7;
        sw(rdram, pointer, p);
        return ld(rdram, p - 30);
    }
    if ((p & 2) != 0) {
        p += 10;
        sw(rdram, pointer, p);
        return ld(rdram, p - 48);
    }
    return fetch_doubleword(rdram, pointer);
}

void put_prefix(uint8_t* rdram, uint32_t record, uint32_t prefix, uint8_t c) {
    // The length doubles as the write position, so prefix characters appear in the order of the
    // calls.
    const int32_t n = conv::prefix_length::load(rdram, record);
    sb(rdram, prefix + static_cast<uint32_t>(n), c);
    conv::prefix_length::store(rdram, record, n + 1);
}

// Reads a decimal number of at most 999 at `*pos`.
int32_t read_number(uint8_t* rdram, uint32_t& pos) {
    int32_t n = 0;
    for (uint8_t c = lbu(rdram, pos); c >= '0' && c <= '9'; c = lbu(rdram, ++pos)) {
        // The test precedes the multiplication, so "12345" yields 1234. Further digits are still
        // consumed, which leaves pos behind the whole number and keeps n from overflowing. With no
        // digit at all the result is 0.
        if (n < 999) {
            n = n * 10 + (c - '0');
        }
    }
    return n;
}

// The output of one run: false when the output routine failed.
class Output {
public:
    Output(uint8_t* rdram, velkor_context* ctx, uint32_t routine, uint32_t argument, uint32_t record)
        : rdram_(rdram), ctx_(ctx), routine_(routine), argument_(argument), record_(record) {}

    bool put(uint32_t from, int32_t count) {
        // An empty piece counts as success and never reaches the output routine, so callers need
        // not test lengths.
        if (count <= 0) {
            return true;
        }
        set_gpr(ctx_, reg::a0, argument_);
        set_gpr(ctx_, reg::a1, from);
        set_gpr(ctx_, reg::a2, static_cast<uint32_t>(count));
        call_indirect(rdram_, ctx_, routine_);
        // The routine's return value becomes its first argument on the next call, which lets it
        // carry a moving destination; 0 means failure. The count grows only after success, so a
        // failed piece is not included.
        argument_ = gpr(ctx_, reg::v0);
        if (argument_ == 0) {
            return false;
        }
        conv::count::store(rdram_, record_, conv::count::load(rdram_, record_) + count);
        return true;
    }
    // A run of `count` characters from a 32-character source, 32 at most per call.
    bool run(uint32_t source, int32_t count) {
        while (count > 0) {
            // A count of 70 goes out as 32, 32 and 6, since the source holds no more than 32
            // characters.
            const int32_t n = count < 32 ? count : 32;
            if (!put(source, n)) {
                return false;
            }
            count -= n;
        }
        return true;
    }

private:
    uint8_t* rdram_;
    velkor_context* ctx_;
    uint32_t routine_;
    uint32_t argument_;
    uint32_t record_;
};

} // namespace

// Formats a2 with the arguments at a3 through the output routine a0 (first output argument a1);
// v0 = the characters passed to the output routine.
GVDA_FUNC(func_80326260) {
    const uint32_t routine = gpr(ctx, reg::a0), first_argument = gpr(ctx, reg::a1);
    uint32_t pos = gpr(ctx, reg::a2);
    const uint32_t arguments = gpr(ctx, reg::a3);
    StackFrame frame(ctx, 0x80);
    // The slots adjoin: the 0x38-byte record ends at 0x50, and the prefix buffer has the 32 bytes
    // up to 0x70. That buffer also receives converted digits behind the prefix.
    const uint32_t record = frame.slot(0x18), prefix = frame.slot(0x50), argument_pointer = frame.slot(0x70);
    sw(rdram, argument_pointer, arguments);
    conv::count::store(rdram, record, 0);
    Output out(rdram, ctx, routine, first_argument, record);
    auto result = [&] { set_gpr(ctx, reg::v0, static_cast<uint32_t>(conv::count::load(rdram, record))); };
    for (;;) {
        const uint32_t start = pos;
        uint8_t c;
        do {
            c = lbu(rdram, pos++);
        } while (c != 0 && c != '%');
        // Stepping back keeps '%' out of the text. At the end of the format pos stays one past the
        // NUL, so the NUL is sent and counted too: the format "hi" passes 3 characters.
        if (c == '%') {
            --pos;
        }
        if (!out.put(start, static_cast<int32_t>(pos - start)) || c == 0) {
            result();
            return;
        }
        ++pos;
        // A conversion cut short by the end of the format drops out; the end goes out as text.
        auto ended = [&] {
            if (lbu(rdram, pos) != 0) {
                return false;
            }
            out.put(pos, 1);
            return true;
        };
        uint32_t flags = 0;
        // The flag table runs parallel to the flag string, one word per character. OR-ing makes
        // order and repeats irrelevant.
        for (int32_t i; (i = index_in(rdram, flag_string, lbu(rdram, pos))) >= 0; ++pos) {
            flags |= lw(rdram, flag_bits + 4 * static_cast<uint32_t>(i));
        }
        int32_t width;
        if (lbu(rdram, pos) == '*') {
            width = static_cast<int32_t>(fetch_word(rdram, argument_pointer));
            // A negative width argument means left alignment within its magnitude: -8 acts as
            // flag_left with width 8.
            if (width < 0) {
                flags |= flag_left;
                width = -width;
            }
            ++pos;
        } else {
            width = read_number(rdram, pos);
        }
        // -1 marks a missing precision and must stay distinct from 0: a bare '.' gives 0. A
        // negative '*' argument is stored as it is and later treated as missing.
        int32_t precision = -1;
        if (lbu(rdram, pos) == '.') {
            ++pos;
            if (lbu(rdram, pos) == '*') {
                precision = static_cast<int32_t>(fetch_word(rdram, argument_pointer));
                ++pos;
            } else {
                precision = read_number(rdram, pos);
            }
        }
        uint8_t qualifier = 0;
        if (index_in(rdram, qualifier_string, lbu(rdram, pos)) >= 0) {
            qualifier = lbu(rdram, pos++);
            // "ll" is folded into 'L', the one qualifier that selects 64-bit integer arguments. A
            // single 'l' falls through to the word fetch.
            if (qualifier == 'l' && lbu(rdram, pos) == 'l') {
                qualifier = 'L';
                ++pos;
            }
        }
        if (ended()) {
            result();
            return;
        }
        // The record has to be complete before the call, because func_80326A8C and the digit
        // routines read their settings from it.
        conv::flags::store(rdram, record, flags);
        conv::width::store(rdram, record, width);
        conv::precision::store(rdram, record, precision);
        conv::qualifier::store(rdram, record, qualifier);
        set_gpr(ctx, reg::a0, record);
        set_gpr(ctx, reg::a1, argument_pointer);
        set_gpr(ctx, reg::a2, lbu(rdram, pos));
        set_gpr(ctx, reg::a3, prefix);
        GVDA_CALL(func_80326A8C);
        const int32_t prefix_length = conv::prefix_length::load(rdram, record);
        const int32_t lead = conv::lead_zeros::load(rdram, record);
        const int32_t body = conv::body_length::load(rdram, record);
        const int32_t body_zeros = conv::body_zeros::load(rdram, record);
        const int32_t tail = conv::tail_length::load(rdram, record);
        const int32_t tail_zeros = conv::tail_zeros::load(rdram, record);
        const uint32_t text = conv::text::load(rdram, record);
        const bool left = (conv::flags::load(rdram, record) & flag_left) != 0;
        // What remains of the width after all pieces is filled with spaces. -42 in width 5 has
        // prefix "-" and body "42", leaving 2; if zero padding already filled the field, nothing
        // remains.
        width = conv::width::load(rdram, record) - (prefix_length + lead + body + body_zeros + tail + tail_zeros);
        // The short-circuit chain fixes the order of the pieces and stops at the first failure.
        // The tail is read directly behind the body in memory, although body_zeros are emitted
        // between them.
        const bool ok = (left || width <= 0 || out.run(spaces, width)) && out.put(prefix, prefix_length) &&
                        out.run(zeros, lead) && out.put(text, body) && out.run(zeros, body_zeros) &&
                        out.put(text + static_cast<uint32_t>(body), tail) && out.run(zeros, tail_zeros) &&
                        (!left || width <= 0 || out.run(spaces, width));
        if (!ok) {
            result();
            return;
        }
        ++pos;
    }
}

// Fetches the argument of conversion a2 through the argument pointer at a1 and prepares record
// a0's prefix (in the buffer a3) and text.
GVDA_FUNC(func_80326A8C) {
    const uint32_t record = gpr(ctx, reg::a0), pointer = gpr(ctx, reg::a1), prefix = gpr(ctx, reg::a3);
    const uint8_t c = static_cast<uint8_t>(gpr(ctx, reg::a2));
    // The record is reused for each conversion, so old lengths must be cleared. The count is left
    // alone because it runs over the whole format.
    conv::prefix_length::store(rdram, record, 0);
    conv::lead_zeros::store(rdram, record, 0);
    conv::body_length::store(rdram, record, 0);
    conv::body_zeros::store(rdram, record, 0);
    conv::tail_length::store(rdram, record, 0);
    conv::tail_zeros::store(rdram, record, 0);
    const uint8_t qualifier = conv::qualifier::load(rdram, record);
    const uint32_t flags = conv::flags::load(rdram, record);
    // Text starts right behind the prefix in the same buffer, so the prefix must be finished
    // before this is called; a later prefix character would overwrite the first digit.
    auto set_text = [&] {
        conv::text::store(rdram, record, prefix + static_cast<uint32_t>(conv::prefix_length::load(rdram, record)));
    };
    auto sign_prefix = [&](bool negative) {
        if (negative) {
            put_prefix(rdram, record, prefix, '-');
        } else if ((flags & flag_plus) != 0) {
            put_prefix(rdram, record, prefix, '+');
        } else if ((flags & flag_space) != 0) {
            put_prefix(rdram, record, prefix, ' ');
        }
    };
    auto digits = [&](uint8_t conversion) {
        set_text();
        set_gpr(ctx, reg::a0, record);
        set_gpr(ctx, reg::a1, conversion);
        GVDA_CALL(func_80329790);
    };
    switch (c) {
    case 'd':
    case 'i': {
        int64_t v;
        if (qualifier == 'L') {
            v = static_cast<int64_t>(fetch_doubleword(rdram, pointer));
        } else {
            v = static_cast<int32_t>(fetch_word(rdram, pointer));
            if (qualifier == 'h') {
                // The argument occupies a full word; narrowing it restores the short's sign, so
                // 0x0000FFFF becomes -1.
                v = static_cast<int16_t>(v);
            }
        }
        sd(rdram, record + conv::value, static_cast<uint64_t>(v));
        // The sign goes into the prefix, and func_80329790 produces the magnitude alone. Padding
        // zeros can thus fall between sign and digits.
        sign_prefix(v < 0);
        digits(c);
        break;
    }
    case 'o':
    case 'u':
    case 'x':
    case 'X': {
        uint64_t v;
        if (qualifier == 'L') {
            v = fetch_doubleword(rdram, pointer);
        } else if (qualifier == 'h') {
            v = fetch_word(rdram, pointer) & 0xFFFF;
        } else {
            v = fetch_word(rdram, pointer);
        }
        sd(rdram, record + conv::value, v);
        if ((flags & flag_alternate) != 0) {
            put_prefix(rdram, record, prefix, '0');
            if (c == 'x' || c == 'X') {
                put_prefix(rdram, record, prefix, c);
            }
        }
        digits(c);
        break;
    }
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G': {
        const uint64_t bits = fetch_double(rdram, pointer);
        sd(rdram, record + conv::value, bits);
        // Testing the sign bit instead of comparing with zero gives -0.0 its minus sign.
        sign_prefix((bits >> 63) != 0);
        set_text();
        set_gpr(ctx, reg::a0, record);
        set_gpr(ctx, reg::a1, c);
        GVDA_CALL(func_80329A90);
        break;
    }
    // The character travels as the prefix with an empty body, so even a NUL character is emitted
    // and counted.
    case 'c': put_prefix(rdram, record, prefix, static_cast<uint8_t>(fetch_word(rdram, pointer))); break;
    case 's': {
        const uint32_t string = fetch_word(rdram, pointer);
        // The string is not copied: the body points at the caller's memory. Precision can shorten
        // the length but not extend it.
        conv::text::store(rdram, record, string);
        set_gpr(ctx, reg::a0, string);
        GVDA_CALL(func_8032741C);
        int32_t length = gpr_s(ctx, reg::v0);
        const int32_t precision = conv::precision::load(rdram, record);
        if (precision >= 0 && precision < length) {
            length = precision;
        }
        conv::body_length::store(rdram, record, length);
        break;
    }
    case 'p':
        sd(rdram, record + conv::value, static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(fetch_word(rdram, pointer)))));
        digits('x');
        break;
    case 'n': {
        const uint32_t at = fetch_word(rdram, pointer);
        // Stores the characters emitted before this conversion; the pieces stay empty, so only
        // width padding could follow.
        const uint32_t count = static_cast<uint32_t>(conv::count::load(rdram, record));
        if (qualifier == 'h') {
            sh(rdram, at, static_cast<uint16_t>(count));
        } else if (qualifier == 'L') {
            sd(rdram, at, count);
        } else {
            sw(rdram, at, count);
        }
        break;
    }
    default: put_prefix(rdram, record, prefix, c); break; // '%' and any other character
    }
}

// The digits of record a0's 64-bit value for conversion a1 ('d', 'i', 'o', 'u', 'x' or 'X').
GVDA_FUNC(func_80329790) {
    const uint32_t record = gpr(ctx, reg::a0);
    const uint8_t c = static_cast<uint8_t>(gpr(ctx, reg::a1));
    StackFrame frame(ctx, 0x60);
    const uint32_t buffer = frame.slot(0x30), division = frame.slot(0x20);
    const uint32_t table = c == 'X' ? digits_upper : digits_lower;
    const uint32_t base = c == 'o' ? 8 : (c == 'x' || c == 'X') ? 16 : 10;
    const int32_t precision = conv::precision::load(rdram, record);
    // Digits are written backwards from the end of a 24-byte buffer, enough for the 22 octal
    // digits of a 64-bit value.
    uint32_t i = 24;
    uint64_t u = ld(rdram, record + conv::value);
    if ((c == 'd' || c == 'i') && static_cast<int64_t>(u) < 0) {
        // Unsigned negation yields the right magnitude even for the most negative value, 2^63.
        u = 0 - u;
    }
    auto unsigned_op = [&](fn::Id op) {
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(u >> 32));
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(u));
        set_gpr(ctx, reg::a2, 0);
        set_gpr(ctx, reg::a3, base);
        callee_slots[op](rdram, ctx);
        return static_cast<uint64_t>(gpr(ctx, reg::v0)) << 32 | gpr(ctx, reg::v1);
    };
    // Zero with an explicit precision of 0 produces no digits; with precision missing it still
    // produces "0".
    if (u != 0 || precision != 0) {
        const uint64_t r = unsigned_op(fn::__ull_rem_velkor);
        sb(rdram, buffer + --i, lbu(rdram, table + static_cast<uint32_t>(r)));
    }
    // The first division is unsigned because bit 63 may be set. Dividing by at least 8 clears it,
    // so the signed loop below can take over. 1234 gives digit 4 and quotient 123 here, then 3, 2
    // and 1 in the loop.
    uint64_t value = unsigned_op(fn::__ull_div_velkor);
    while (static_cast<int64_t>(value) > 0 && i > 0) {
        sw(rdram, frame.outgoing_arg(0), 0);
        sw(rdram, frame.outgoing_arg(1), base);
        set_gpr(ctx, reg::a0, division);
        // a1 is skipped because a 64-bit argument starts at an even register; the divisor follows
        // on the stack. The quotient comes back at division and the remainder 8 bytes later.
        set_gpr(ctx, reg::a2, static_cast<uint32_t>(value >> 32));
        set_gpr(ctx, reg::a3, static_cast<uint32_t>(value));
        GVDA_CALL(func_8032B060);
        value = ld(rdram, division);
        const uint64_t r = ld(rdram, division + 8);
        sb(rdram, buffer + --i, lbu(rdram, table + static_cast<uint32_t>(r)));
    }
    const int32_t length = static_cast<int32_t>(24 - i);
    conv::body_length::store(rdram, record, 0);
    append(rdram, ctx, record, buffer + i, length);
    // Precision is a minimum digit count: 1234 with precision 6 gets two leading zeros.
    if (length < precision) {
        conv::lead_zeros::store(rdram, record, precision - length);
    }
    // Zero padding applies only without a precision and without left alignment. For -42 in width
    // 5, j is 5 - 1 - 0 - 2 = 2, giving "-0042".
    if (precision < 0 && (conv::flags::load(rdram, record) & (flag_left | flag_zero)) == flag_zero) {
        const int32_t j = conv::width::load(rdram, record) - conv::prefix_length::load(rdram, record) -
                          conv::lead_zeros::load(rdram, record) - length;
        if (j > 0) {
            conv::lead_zeros::store(rdram, record, conv::lead_zeros::load(rdram, record) + j);
        }
    }
}
