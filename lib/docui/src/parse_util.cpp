/*
 * Trims, lower-cases and splits style text and reads numbers with units. Trim and the splitters
 * return views into the caller's text, which must outlive them. ParseNumberWithUnit builds on
 * ParseLeadingNumber and accepts only a known unit as the rest.
 */
#include "parse_util.h"

#include <charconv>
#include <cmath>

namespace docui::detail {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

std::string ToLowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = ToLower(c);
    return out;
}

namespace {
// Calls split for characters outside quotes and parentheses. Quotes and opening parentheses are
// never reported, so they cannot serve as separators, and an unclosed one hides the rest of the
// text.
template <typename Split> void ScanOutside(std::string_view s, Split&& split) {
    int depth = 0;
    char quote = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') quote = c;
        else if (c == '(') ++depth;
        else if (c == ')' && depth > 0) --depth;
        else if (depth == 0) split(i, c);
    }
}
} // namespace

std::vector<std::string_view> SplitTokens(std::string_view s) {
    std::vector<std::string_view> tokens;
    size_t start = 0;
    bool in_token = false;
    int depth = 0;
    char quote = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // Quotes and parentheses stay in their token: scale2d(1, 2) x gives the two tokens
        // scale2d(1, 2) and x.
        const bool separator = !quote && depth == 0 && IsSpace(c);
        if (separator) {
            if (in_token) tokens.push_back(s.substr(start, i - start));
            in_token = false;
            continue;
        }
        if (!in_token) {
            in_token = true;
            start = i;
        }
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && depth > 0) {
            --depth;
        }
    }
    if (in_token) tokens.push_back(s.substr(start));
    return tokens;
}

std::vector<std::string_view> SplitOutside(std::string_view s, char sep) {
    std::vector<std::string_view> items;
    size_t start = 0;
    ScanOutside(s, [&](size_t i, char c) {
        if (c == sep) {
            items.push_back(Trim(s.substr(start, i - start)));
            start = i + 1;
        }
    });
    // The last item is added even when empty, so empty text gives one empty item and a,,b gives
    // three.
    items.push_back(Trim(s.substr(start)));
    return items;
}

bool ParseLeadingNumber(std::string_view s, float& value, size_t& count) {
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    const size_t digits_start = i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    size_t digits = i - digits_start;
    if (i < s.size() && s[i] == '.') {
        size_t j = i + 1;
        while (j < s.size() && IsDigit(s[j])) ++j;
        // A dot counts only with a digit after it: 5.px stops before the dot, while .5 is read.
        if (j > i + 1) {
            digits += j - i - 1;
            i = j;
        }
    }
    if (digits == 0) {
        count = 0;
        return false;
    }
    float parsed = 0;
    // from_chars takes no plus sign, so the sign is handled apart: -1.5px parses 1.5, then gives
    // value -1.5 and count 4. On failure value is left alone.
    auto [ptr, ec] = std::from_chars(s.data() + digits_start, s.data() + i, parsed, std::chars_format::fixed);
    if (ec != std::errc() || ptr != s.data() + i || !std::isfinite(parsed)) {
        count = 0;
        return false;
    }
    value = negative ? -parsed : parsed;
    count = i;
    return true;
}

bool ParseNumberWithUnit(std::string_view s, NumberWithUnit& out) {
    size_t count = 0;
    if (!ParseLeadingNumber(s, out.value, count)) return false;
    // Space before the unit is not skipped, so 1 px fails while 1PX passes.
    out.unit = ToLowerAscii(s.substr(count));
    return out.unit.empty() || out.unit == "px" || out.unit == "dp" || out.unit == "%" || out.unit == "deg" ||
           out.unit == "rad";
}

} // namespace docui::detail
