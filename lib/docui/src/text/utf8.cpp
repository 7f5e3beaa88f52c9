/*
 * Converts between UTF-8 and code points and maps letters between cases by range arithmetic
 * instead of tables. Decoding and encoding both replace invalid values with U+FFFD, so a decode,
 * map and append loop writes well-formed UTF-8 whatever it reads. Case mapping is one code point
 * to one code point and independent of locale.
 */
#include "utf8.h"

namespace docui::text {

// Requires pos < text.size(), since the lead byte is read unchecked. pos moves past a whole
// sequence only once it has been accepted; after an error it moves one byte, so in E2 41 42 the
// two letters after the bad lead are still decoded.
char32_t DecodeUtf8(std::string_view text, size_t& pos) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int length;
    char32_t value;
    // The smallest value that needs this length; anything lower is an overlong form, such as C0 80
    // for zero.
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        ++pos;
        return kReplacementCharacter;
    }
    if (pos + length > text.size()) {
        ++pos;
        return kReplacementCharacter;
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return kReplacementCharacter;
        }
        // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        value = (value << 6) | (next & 0x3F);
    }
    // The upper bound is needed because a four-byte lead can carry values up to 0x1FFFFF.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++pos;
        return kReplacementCharacter;
    }
    pos += length;
    return value;
}

// The lead byte holds the top bits and each later byte six more: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacementCharacter;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

namespace {
// Blocks where upper and lower case alternate: upper at even (or odd) code points.
bool InAlternatingBlock(char32_t c, bool& upper_is_even) {
    if ((c >= 0x0100 && c <= 0x0137) || (c >= 0x014A && c <= 0x0177) || (c >= 0x0460 && c <= 0x0481) ||
        (c >= 0x048A && c <= 0x04BF) || (c >= 0x04D0 && c <= 0x04FF)) {
        upper_is_even = true;
        return true;
    }
    if ((c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E) || (c >= 0x04C1 && c <= 0x04CE)) {
        upper_is_even = false;
        return true;
    }
    return false;
}
} // namespace

char32_t ToUpper(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c < 0x80) return c;
    // 0x00F7 is the division sign, which sits among the letters but has no case.
    if (c >= 0x00E0 && c <= 0x00FE && c != 0x00F7) return c - 32;
    if (c == 0x00FF) return 0x0178;
    // Must precede the block test: 0x0131 lies inside an alternating block and would otherwise
    // become 0x0130.
    if (c == 0x0131) return 'I';
    if (c == 0x017F) return 'S';
    bool upper_is_even;
    // 0x0101 is odd in an upper-even block, so it maps to 0x0100; 0x013A is even in an upper-odd
    // block, so it maps to 0x0139.
    if (InAlternatingBlock(c, upper_is_even)) return ((c % 2 == 0) == upper_is_even) ? c : c - 1;
    // Must come before the range below, where subtracting 32 would give the unassigned 0x03A2.
    if (c == 0x03C2) return 0x03A3; // final sigma
    if (c >= 0x03B1 && c <= 0x03C9) return c - 32;
    if (c == 0x03AC) return 0x0386;
    if (c >= 0x03AD && c <= 0x03AF) return c - 37;
    if (c == 0x03CC) return 0x038C;
    if (c == 0x03CD || c == 0x03CE) return c - 63;
    if (c >= 0x0430 && c <= 0x044F) return c - 32;
    if (c >= 0x0450 && c <= 0x045F) return c - 80;
    if (c >= 0xFF41 && c <= 0xFF5A) return c - 32;
    return c;
}

// Not an exact inverse of ToUpper: dotless i, long s and final sigma share capitals with other
// letters and come back as 'i', 's' and 0x03C3.
char32_t ToLower(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c < 0x80) return c;
    if (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7) return c + 32;
    if (c == 0x0178) return 0x00FF;
    // Handled ahead of the block test, which would turn it into the dotless i.
    if (c == 0x0130) return 'i';
    bool upper_is_even;
    if (InAlternatingBlock(c, upper_is_even)) return ((c % 2 == 0) == upper_is_even) ? c + 1 : c;
    if (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) return c + 32;
    if (c == 0x0386) return 0x03AC;
    if (c >= 0x0388 && c <= 0x038A) return c + 37;
    if (c == 0x038C) return 0x03CC;
    if (c == 0x038E || c == 0x038F) return c + 63;
    if (c >= 0x0410 && c <= 0x042F) return c + 32;
    if (c >= 0x0400 && c <= 0x040F) return c + 80;
    if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;
    return c;
}

} // namespace docui::text
