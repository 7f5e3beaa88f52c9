#pragma once
// The saving scene: the game's save routine writes the current file to the 4 KiB EEPROM through
// the console OS runtime and the program's save writer; a second boot on the same application
// folder loads it back and the game's flag reader gives the restored value. Also the save image's
// format, which the menus scene uses to give the game a save file of the test's.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "boot_scenes.h"

namespace gvda::boot {

namespace save {
/// The 512-byte image: four files of two 56-byte copies, then the main block's two 32-byte copies;
/// each copy ends with a tag and the 16-bit sum of its bytes before the checksum.
constexpr uint32_t image_size = 512;
constexpr uint32_t file_size = 112, copy_size = 56;
constexpr uint32_t main_block = 0x1C0, main_copy_size = 32;
constexpr uint16_t file_tag = 0x4441, main_tag = 0x4849;
constexpr uint32_t flags_offset = 0x08; // u32 of copy 0: bit 0 in use
constexpr uint32_t entries_offset = 0x0C; // u8 per entry, 7 bits of flags

uint16_t checksum(const uint8_t* copy, uint32_t size);
/// Writes the tag and the checksum at the copy's end.
void seal(uint8_t* copy, uint32_t size, uint16_t tag);
bool valid(const uint8_t* copy, uint32_t size, uint16_t tag);
/// An image with every copy sealed: file 0 in use with `entry_flags` from entry 0, the other
/// files empty, and the main block's first content.
std::vector<uint8_t> image(const std::vector<uint8_t>& entry_flags);
std::filesystem::path file(const std::filesystem::path& folder);
} // namespace save

const SceneEntry& save_scene();

} // namespace gvda::boot
