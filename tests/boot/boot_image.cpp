#include "boot_image.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace gvda::boot {

namespace {

[[noreturn]] void misplaced(const char* what, uint32_t where) {
    std::fprintf(stderr, "boot image: %s 0x%08X lies outside the image\n", what, where);
    std::abort();
}

} // namespace

Image::Image(uint32_t size) : data_(size, 0) {}

void Image::header(uint32_t entry, const std::string& name) {
    word(0x00, 0x80371240); // big-endian byte order
    word(0x04, 0x0000000F);
    word(0x08, entry);
    std::vector<uint8_t> padded(20, ' ');
    std::memcpy(padded.data(), name.data(), std::min<size_t>(name.size(), padded.size()));
    bytes(rom::name, padded);
}

void Image::word(uint32_t offset, uint32_t value) {
    if (offset + 4 > data_.size() || offset % 4 != 0) misplaced("word at", offset);
    for (int i = 0; i < 4; ++i) data_[offset + i] = uint8_t(value >> (24 - 8 * i));
}

void Image::half(uint32_t offset, uint16_t value) {
    if (offset + 2 > data_.size() || offset % 2 != 0) misplaced("halfword at", offset);
    data_[offset] = uint8_t(value >> 8);
    data_[offset + 1] = uint8_t(value);
}

void Image::bytes(uint32_t offset, std::span<const uint8_t> data) {
    if (offset + data.size() > data_.size()) misplaced("bytes at", offset);
    std::memcpy(data_.data() + offset, data.data(), data.size());
}

void Image::main_word(uint32_t vram, uint32_t value) { word(main_offset(vram), value); }
void Image::engine_word(uint32_t vram, uint32_t value) { word(engine_offset(vram), value); }

void Image::clear_after_header() { std::fill(data_.begin() + rom::header_size, data_.end(), 0); }

uint32_t Image::read_word(uint32_t offset) const {
    if (offset + 4 > data_.size()) misplaced("word at", offset);
    return uint32_t(data_[offset]) << 24 | uint32_t(data_[offset + 1]) << 16 | uint32_t(data_[offset + 2]) << 8 |
           data_[offset + 3];
}

uint32_t main_offset(uint32_t vram) {
    if (vram < rom::main_vram || vram >= rom::main_vram + rom::main_copy) misplaced("main-segment address", vram);
    return vram - rom::main_vram + rom::main;
}

uint32_t engine_offset(uint32_t vram) {
    if (vram < rom::engine_vram || vram >= rom::engine_vram + (rom::engine_end - rom::engine)) {
        misplaced("engine-segment address", vram);
    }
    return vram - rom::engine_vram + rom::engine;
}

} // namespace gvda::boot
