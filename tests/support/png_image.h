#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace docui::testing {

/// Writes 8-bit RGBA pixels (rows top first) as a PNG file.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
/// Reads a PNG written by WritePng (8-bit RGBA, not interlaced); false for anything else.
bool ReadPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba);

} // namespace docui::testing
