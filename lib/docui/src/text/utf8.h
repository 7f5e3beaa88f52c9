#pragma once
#include <string>
#include <string_view>

namespace docui::text {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

/// Decodes the code point at text[pos] and advances pos past it. Malformed input (a stray
/// continuation byte, a truncated or overlong sequence, a surrogate, a value past U+10FFFF)
/// gives U+FFFD and advances by one byte.
char32_t DecodeUtf8(std::string_view text, size_t& pos);

void AppendUtf8(std::string& out, char32_t code_point);

/// Upper- and lower-case forms of Latin, Greek, Cyrillic and fullwidth Latin letters; other
/// code points are returned unchanged.
char32_t ToUpper(char32_t c);
char32_t ToLower(char32_t c);

} // namespace docui::text
