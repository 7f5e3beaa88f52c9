#pragma once
#include "velkor/game.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The user's ROM: checked against the registered game, converted to big-endian and
// stored in the config folder as "<game id>.z64"; checked again at every start.
namespace velkor {

enum class RomValidationError : uint32_t {
    Good = 0,
    FailedToOpen = 1,
    NotARom = 2,
    IncorrectRom = 3,
    NotYet = 4, // belongs to the set; no check yields it
    IncorrectVersion = 5,
    OtherError = 6,
    EmptyFile = 7, // the file holds no byte
    Count
};

/// The launcher's text for a result ("" for Good).
std::string_view rom_validation_message(RomValidationError error);

/// A chosen or stored ROM file larger than this is refused unread.
constexpr uint64_t max_rom_file_size = 64ull * 1024 * 1024;

/// Checks the file at `path` for the game and stores it on success (which also marks
/// the game's ROM valid). A failed store gives OtherError with an error line, and puts the
/// text for the user, naming the write's error ("the disk is full"), in `store_failure`.
RomValidationError select_rom(const std::filesystem::path& path, const std::string& game_id,
                              std::string* store_failure = nullptr);

/// "<config folder>/<game id>.z64".
std::filesystem::path stored_rom_path(const std::string& game_id);

enum class StoredRomState { Good, Missing, Unreadable, WrongHash, TooLarge };
/// Checks the stored ROM of `game`. A fully read file with another hash, or one larger
/// than `max_rom_file_size` (refused unread), is deleted with a line saying why (a failed
/// removal throws the file-system error of "remove"); an unreadable one is kept and reported.
StoredRomState check_stored_rom(const GameEntry& game);
/// Checks every registered game's stored ROM and marks the good ones valid.
void check_all_stored_roms();
/// Reads, checks and hands the stored ROM to the ROM image; false when the game is
/// unknown or its stored ROM is missing, unreadable or wrong (then deleted).
bool load_stored_rom(const std::string& game_id);

/// Converts a ROM in any of the three byte orders to big-endian in place (the length
/// rounded up to a multiple of 4 with zeros); false when the first word is none of them.
bool convert_rom_to_big_endian(std::vector<uint8_t>& rom);

} // namespace velkor
