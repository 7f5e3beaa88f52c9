#pragma once
// The synthetic ROM image the boot harness starts the game from: a header and the segments the
// boot path loads, at the ROM places the game code names, filled with values the tests choose.
// Nothing in it is the game's own data.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace gvda::boot {

/// ROM places the boot path reads (ROM offset, and the game address it lands at).
namespace rom {
constexpr uint32_t header_size = 0x40;
constexpr uint32_t name = 0x20;           // internal name, 20 bytes
constexpr uint32_t main = 0x1000;         // the runtime copies 1 MiB from here to the entry
constexpr uint32_t main_copy = 0x100000;
constexpr uint32_t main_vram = 0x80246000;
constexpr uint32_t engine = 0xF5580;      // copied to the engine segment by thread 3's start-up
constexpr uint32_t engine_end = 0x108A10;
constexpr uint32_t engine_vram = 0x80378800;
constexpr uint32_t first_script = 0x108A10; // segment 0x10: the level script's start, 48 bytes
constexpr uint32_t first_script_end = 0x108A40;
/// Segment 2, the game's shared data: a compressed block that the start-up expands.
constexpr uint32_t shared_data = 0x108A40;
constexpr uint32_t shared_data_end = 0x114750;
/// The sound driver's start-up reads four tables here: sequences, instrument banks, sample
/// banks (a 16-byte head whose halfword +2 counts the entries, which follow a 4-byte head as
/// {offset from the table, length}) and the 256-byte sequence-to-bank map.
constexpr uint32_t sequence_table = 0x7B0860;
constexpr uint32_t bank_table = 0x57B720;
constexpr uint32_t sample_table = 0x593560;
constexpr uint32_t sequence_bank_map = 0x7CC620;
/// Free ROM after everything the start-up loads: the scene's own ranges lie from here.
constexpr uint32_t scene = 0x600000;
constexpr uint32_t size = 0x800000;
} // namespace rom

/// A big-endian ROM image.
class Image {
public:
    explicit Image(uint32_t size = rom::size);

    /// The header: byte-order magic, clock rate, entry point and an internal name of the test's.
    void header(uint32_t entry, const std::string& name);
    void word(uint32_t offset, uint32_t value);
    void half(uint32_t offset, uint16_t value);
    void bytes(uint32_t offset, std::span<const uint8_t> data);
    /// A word at game address `vram` of the main segment's copy or of the engine segment.
    void main_word(uint32_t vram, uint32_t value);
    void engine_word(uint32_t vram, uint32_t value);
    /// Zeroes everything past the header.
    void clear_after_header();

    uint32_t read_word(uint32_t offset) const;
    const std::vector<uint8_t>& data() const { return data_; }

private:
    std::vector<uint8_t> data_;
};

/// The ROM offset of game address `vram` in the main segment's 1 MiB copy or in the engine
/// segment; the test fails (and 0 comes back) for any other address.
uint32_t main_offset(uint32_t vram);
uint32_t engine_offset(uint32_t vram);

/// Registers `image` as the game `game_id` (entry at the main segment), writes it to
/// `rom_folder`/synthetic.z64 and stores it as that game's ROM; false, with a message that names
/// `who`, when the ROM store refuses it.
bool register_and_store(const Image& image, const std::filesystem::path& rom_folder, const char* game_id,
                        const char* who);

} // namespace gvda::boot
