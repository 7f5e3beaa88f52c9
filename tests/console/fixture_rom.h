#pragma once
// The fixture game's ROM and what its runs print of the renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace velkor::test {

/// A 2 MiB big-endian image with the header word and the internal name the game expects.
inline void write_rom(const std::filesystem::path& path) {
    std::vector<uint8_t> rom(2 << 20);
    for (size_t i = 0; i < rom.size(); i++) rom[i] = uint8_t(i * 7 + (i >> 12));
    const uint8_t header[] = {0x80, 0x37, 0x12, 0x40};
    std::copy(std::begin(header), std::end(header), rom.begin());
    const char name[] = "FIXTURE             ";
    std::copy(name, name + 20, rom.begin() + 0x20);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(rom.data()), std::streamsize(rom.size()));
}

/// The three lines the renderer prints of the device it chose.
inline void expect_device_lines(const std::string& output) {
    const size_t name = output.find("Device Name: ");
    ASSERT_NE(name, std::string::npos) << output;
    const size_t vendor = output.find("\nDevice Vendor: 0x", name);
    EXPECT_NE(vendor, std::string::npos) << output;
    EXPECT_NE(output.find("\nDriver Version: 0x", vendor), std::string::npos) << output;
}

} // namespace velkor::test
