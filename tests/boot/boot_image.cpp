/*
 * Builds a big-endian ROM image in a zeroed buffer and hands it to the ROM store. Writes by game
 * address go through the offset helpers, then the bounds-checked word writer. A bad place ends the
 * process instead of returning an error. Once filled, the image is hashed, registered and written
 * to disk, and the store then selects it from that file.
 */
#include "boot_image.h"

#include <xxhash.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "gvda/functions.h"
#include "velkor/game.h"
#include "velkor/rom.h"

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
    // A short name is filled up with spaces and a long one cut at 20 bytes, with no terminator.
    std::vector<uint8_t> padded(20, ' ');
    std::memcpy(padded.data(), name.data(), std::min<size_t>(name.size(), padded.size()));
    bytes(rom::name, padded);
}

void Image::word(uint32_t offset, uint32_t value) {
    if (offset + 4 > data_.size() || offset % 4 != 0) misplaced("word at", offset);
    // Highest byte first: 0x80371240 is stored as 80 37 12 40.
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

// Unlike the word writer, this accepts an unaligned offset.
uint32_t Image::read_word(uint32_t offset) const {
    if (offset + 4 > data_.size()) misplaced("word at", offset);
    return uint32_t(data_[offset]) << 24 | uint32_t(data_[offset + 1]) << 16 | uint32_t(data_[offset + 2]) << 8 |
           data_[offset + 3];
}

uint32_t main_offset(uint32_t vram) {
    // The end is exclusive: 0x80246000 gives offset 0x1000, and 0x80346000 is already refused.
    if (vram < rom::main_vram || vram >= rom::main_vram + rom::main_copy) misplaced("main-segment address", vram);
    return vram - rom::main_vram + rom::main;
}

uint32_t engine_offset(uint32_t vram) {
    // The segment is 0x13490 bytes long, so addresses from 0x80378800 up to but not including
    // 0x8038BC90 pass.
    if (vram < rom::engine_vram || vram >= rom::engine_vram + (rom::engine_end - rom::engine)) {
        misplaced("engine-segment address", vram);
    }
    return vram - rom::engine_vram + rom::engine;
}

bool register_and_store(const Image& image, const std::filesystem::path& rom_folder, const char* game_id,
                        const char* who) {
    velkor::GameEntry entry;
    // Taken over the whole image, the same bytes that go into the file below.
    entry.rom_hash = XXH3_64bits(image.data().data(), image.data().size());
    entry.internal_name = "VELKOR BOOT SCENE";
    entry.display_name = "Boot scene";
    entry.game_id = game_id;
    entry.save_type = velkor::SaveType::Eep4k;
    // The main segment's address 0x80246000, sign-extended to 64 bits.
    entry.entrypoint_address = 0xFFFFFFFF80246000ull;
    entry.entrypoint = func_80246000;
    velkor::register_game(entry);
    const std::filesystem::path rom_file = rom_folder / "synthetic.z64";
    // The temporary stream closes at the end of this statement, so the data is flushed before
    // select_rom opens the file. The stream does not create folders, so rom_folder must already
    // exist.
    std::ofstream(rom_file, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data().data()), std::streamsize(image.data().size()));
    if (velkor::select_rom(rom_file, game_id) != velkor::RomValidationError::Good) {
        std::fprintf(stderr, "%s: the ROM store refused the synthetic image\n", who);
        return false;
    }
    return true;
}

} // namespace gvda::boot
