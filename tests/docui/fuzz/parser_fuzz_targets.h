#pragma once
#include <cstddef>
#include <cstdint>

namespace docui::fuzz {
/// Parses data as a style sheet and styles a small document with it.
void StyleSheet(const uint8_t* data, size_t size);
/// Parses data as inline markup into a document and styles the result.
void InnerMarkup(const uint8_t* data, size_t size);
} // namespace docui::fuzz
