#pragma once
#include <docui/property.h>

#include <string>
#include <string_view>
#include <vector>

namespace docui::detail {

inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline char ToLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view Trim(std::string_view s);
std::string ToLowerAscii(std::string_view s);
/// Splits at whitespace outside parentheses and quotes.
std::vector<std::string_view> SplitTokens(std::string_view s);
/// Splits at sep outside parentheses and quotes; items are trimmed.
std::vector<std::string_view> SplitOutside(std::string_view s, char sep);

/// Parses a leading decimal number ([+-]digits[.digits]) of s; count receives the characters
/// used (0 when there is no number). The result is finite.
bool ParseLeadingNumber(std::string_view s, float& value, size_t& count);

/// A number followed by a unit suffix ("", "px", "dp", "%", "deg", "rad"), nothing else.
struct NumberWithUnit {
    float value = 0;
    std::string unit; // lower case
};
bool ParseNumberWithUnit(std::string_view s, NumberWithUnit& out);

} // namespace docui::detail
