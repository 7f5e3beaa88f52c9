/*
 * Checks a chosen ROM, stores an accepted one in the config folder, and later reads that copy
 * back. `select_rom` converts the image to big-endian order, compares its hash with the registered
 * game and only then writes it. Stored copies are expected in that converted form, so they are
 * hashed as they stand. The startup check and the load before a game starts share
 * `read_stored_rom`, which also decides whether a bad copy is deleted or kept.
 */
#include "velkor/rom.h"

#include "velkor/pi.h"

#include "velkor/platform/safe_file.h"

#include <xxhash.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace velkor {

namespace {

// The enum value is the index, so the order here must follow the enumerators.
constexpr std::array<std::string_view, static_cast<size_t>(RomValidationError::Count)> rom_validation_messages = {
    "",
    "Failed to open ROM file.",
    "This is not a valid ROM file.",
    "This ROM is not the correct game.",
    "This game isn't supported yet.",
    "This ROM is the correct game, but the wrong version.\nThis project requires the NTSC-U N64 version of the game.",
    "An unknown error has occurred.",
    "This ROM file is empty.",
};
static_assert(rom_validation_messages.size() == static_cast<size_t>(RomValidationError::Count));

constexpr size_t internal_name_offset = 0x20;

enum class ReadResult { Ok, Missing, Unreadable, TooLarge };

// Reads the whole regular file at `path`; `limit` refuses larger files unread.
ReadResult read_whole_file(const fs::path& path, std::vector<uint8_t>& out, std::string& reason,
                           std::optional<uint64_t> limit = std::nullopt) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // Tested before `ec`, because a missing file may set the error code too and would then be
    // reported as unreadable.
    if (status.type() == fs::file_type::not_found) {
        reason = "no such file";
        return ReadResult::Missing;
    }
    if (ec) {
        reason = ec.message();
        return ReadResult::Unreadable;
    }
    if (!fs::is_regular_file(status)) {
        reason = "not a regular file";
        return ReadResult::Unreadable;
    }
    const uint64_t size = fs::file_size(path, ec);
    if (ec) {
        reason = ec.message();
        return ReadResult::Unreadable;
    }
    if (limit && size > *limit) {
        reason = std::to_string(size) + " bytes, larger than any ROM (at most " + std::to_string(*limit) + " bytes)";
        return ReadResult::TooLarge;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
        reason = "cannot be opened";
        return ReadResult::Unreadable;
    }
    out.resize(size);
    file.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size));
    // A short read, as when the file shrinks after its size was taken, must not pass as a whole
    // image, so the partial bytes are dropped.
    if (static_cast<uint64_t>(file.gcount()) != size) {
        reason = "read failed";
        out.clear();
        return ReadResult::Unreadable;
    }
    return ReadResult::Ok;
}

uint64_t rom_hash(const std::vector<uint8_t>& rom) { return XXH3_64bits(rom.data(), rom.size()); }

} // namespace

std::string_view rom_validation_message(RomValidationError error) {
    const auto index = static_cast<size_t>(error);
    return index < rom_validation_messages.size() ? rom_validation_messages[index] : rom_validation_messages.back();
}

// Recognises three byte orders by the first four bytes and rewrites the image in place. The size
// is first padded with zeros to a multiple of four (5 bytes become 8), so the swap loops never run
// past the end. An empty image stays empty and is refused. The padding remains even when the
// result is false.
bool convert_rom_to_big_endian(std::vector<uint8_t>& rom) {
    rom.resize((rom.size() + 3) & ~size_t{3}, 0);
    if (rom.size() < 4) {
        return false;
    }
    const uint8_t* b = rom.data();
    if (b[0] == 0x80 && b[1] == 0x37 && b[2] == 0x12 && b[3] == 0x40) {
        return true;
    }
    // Bytes swapped within each 16-bit half: 37 80 40 12 becomes 80 37 12 40.
    if (b[0] == 0x37 && b[1] == 0x80 && b[2] == 0x40 && b[3] == 0x12) {
        for (size_t i = 0; i < rom.size(); i += 4) {
            std::swap(rom[i], rom[i + 1]);
            std::swap(rom[i + 2], rom[i + 3]);
        }
        return true;
    }
    // Whole 32-bit words reversed: 40 12 37 80 becomes 80 37 12 40.
    if (b[0] == 0x40 && b[1] == 0x12 && b[2] == 0x37 && b[3] == 0x80) {
        for (size_t i = 0; i < rom.size(); i += 4) {
            std::swap(rom[i], rom[i + 3]);
            std::swap(rom[i + 1], rom[i + 2]);
        }
        return true;
    }
    return false;
}

fs::path stored_rom_path(const std::string& game_id) { return get_config_path() / (game_id + ".z64"); }

RomValidationError select_rom(const fs::path& path, const std::string& game_id, std::string* store_failure) {
    const std::optional<GameEntry> game = get_game_entry(game_id);
    if (!game) {
        return RomValidationError::OtherError;
    }
    std::vector<uint8_t> rom;
    std::string reason;
    switch (read_whole_file(path, rom, reason, max_rom_file_size)) {
    case ReadResult::Ok:
        break;
    case ReadResult::TooLarge:
        return RomValidationError::NotARom;
    default:
        return RomValidationError::FailedToOpen;
    }
    // Caught before the conversion, which would report an empty file as not being a ROM.
    if (rom.empty()) {
        return RomValidationError::EmptyFile;
    }
    if (!convert_rom_to_big_endian(rom)) {
        return RomValidationError::NotARom;
    }
    // The hash covers the converted and padded image, so one dump gives the same hash in each of
    // the three byte orders.
    if (rom_hash(rom) != game->rom_hash) {
        // Without a name to compare, a wrong game cannot be told from a wrong version.
        if (game->internal_name.empty()) {
            return RomValidationError::IncorrectVersion;
        }
        const std::string& name = game->internal_name;
        // The size test comes first so that the comparison stays inside the image: a 20-byte name
        // needs at least 0x20 + 20 = 52 bytes.
        const bool name_matches = rom.size() >= internal_name_offset + name.size() &&
                                  std::memcmp(rom.data() + internal_name_offset, name.data(), name.size()) == 0;
        return name_matches ? RomValidationError::IncorrectVersion : RomValidationError::IncorrectRom;
    }
    const fs::path stored = stored_rom_path(game_id);
    const std::string_view data(reinterpret_cast<const char*>(rom.data()), rom.size());
    std::error_code write_error;
    if (!write_file_with_backup(stored, data, write_error)) {
        const std::string reason = describe_write_error(write_error);
        std::fprintf(stderr, "[ERROR] Failed to store the ROM at \"%s\": %s\n", stored.string().c_str(),
                     reason.c_str());
        if (store_failure != nullptr) {
            *store_failure = "The ROM could not be stored as \"" + stored.string() + "\": " + reason + ".";
        }
        return RomValidationError::OtherError;
    }
    // Reached only once the copy is on disk, since starting the game reads the stored file and not
    // the chosen one.
    mark_rom_valid(game_id);
    return RomValidationError::Good;
}

namespace {

// A stored file that cannot be the game's ROM is removed, saying why.
void remove_stored_rom(const fs::path& path, const GameEntry& game, const std::string& reason) {
    std::fprintf(stderr, "[WARN] The stored ROM \"%s\" is not the ROM of %s (%s); it is removed. Select the ROM "
                         "again.\n",
                 path.string().c_str(), game.display_name.c_str(), reason.c_str());
    fs::remove(path);
}

// The stored file is read only up to the size limit of a chosen ROM, which it was checked against.
StoredRomState read_stored_rom(const GameEntry& game, std::vector<uint8_t>& rom) {
    const fs::path path = stored_rom_path(game.game_id);
    std::string reason;
    switch (read_whole_file(path, rom, reason, max_rom_file_size)) {
    case ReadResult::Missing:
        return StoredRomState::Missing;
    case ReadResult::Ok:
        break;
    case ReadResult::TooLarge:
        remove_stored_rom(path, game, reason);
        return StoredRomState::TooLarge;
    // A read error says nothing about the contents, so the file is kept, unlike one that is too
    // large or has the wrong hash.
    default:
        std::fprintf(stderr, "[ERROR] The stored ROM \"%s\" cannot be read (%s); it is kept. Fix the file or select "
                             "the ROM again.\n",
                     path.string().c_str(), reason.c_str());
        return StoredRomState::Unreadable;
    }
    // An empty file reads as Ok and is caught here by its hash; the test for emptiness only picks
    // the wording.
    if (rom_hash(rom) != game.rom_hash) {
        remove_stored_rom(path, game, rom.empty() ? "it is empty" : "its contents differ");
        return StoredRomState::WrongHash;
    }
    return StoredRomState::Good;
}

} // namespace

StoredRomState check_stored_rom(const GameEntry& game) {
    std::vector<uint8_t> rom;
    return read_stored_rom(game, rom);
}

void check_all_stored_roms() {
    for (const GameEntry& game : get_registered_games()) {
        if (check_stored_rom(game) == StoredRomState::Good) {
            mark_rom_valid(game.game_id);
        }
    }
}

// Reads and hashes the file again instead of relying on the startup check, as it may have changed
// since. The ROM contents are replaced only when the hash matches.
bool load_stored_rom(const std::string& game_id) {
    const std::optional<GameEntry> game = get_game_entry(game_id);
    if (!game) {
        return false;
    }
    std::vector<uint8_t> rom;
    if (read_stored_rom(*game, rom) != StoredRomState::Good) {
        return false;
    }
    set_rom_contents(std::move(rom));
    return true;
}

} // namespace velkor
