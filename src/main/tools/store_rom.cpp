// gvda_store_rom <rom file>: checks the file against the supported game and stores it
// in the program's folder. Exits with the check's result code (0 when stored).
#include "supported_games.h"

#include "velkor/game.h"
#include "velkor/rom.h"
#include "velkorui/ui.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Keep it equal to the id in program.cpp, or the ROM is stored in a folder the program does not
// look in.
constexpr const char* program_id = "GorvandaVelkored"; // names the per-user folder, as the program does

} // namespace

int main(int argc, char** argv) {
    // The usage text can name the game before anything is registered, because the table builds
    // itself on first use.
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s <rom file>\nChecks a ROM of %s and stores it for the program.\n",
                     argc > 0 ? argv[0] : "gvda_store_rom", gvda::supported_games().front().display_name.c_str());
        return 64;
    }
    velkorui::programconfig::set_program_id(program_id);
    const fs::path folder = velkorui::get_app_folder_path();
    std::error_code ec;
    // An empty path skips the creation and leaves ec clear, so the message below then ends without
    // a reason.
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
    }
    if (folder.empty() || ec) {
        std::fprintf(stderr, "Could not create the program's folder \"%s\"%s%s\n", folder.string().c_str(),
                     ec ? ": " : "", ec ? ec.message().c_str() : "");
        return static_cast<int>(velkor::RomValidationError::OtherError);
    }
    // Folder first, then games, as in the program's own start-up; both precede select_rom, which
    // is given only the game's id.
    velkor::set_config_path(folder);
    gvda::register_supported_games();

    // front() relies on the table holding at least one entry; a second game added to it would not
    // be checked here.
    const velkor::GameEntry& game = gvda::supported_games().front();
    std::string store_failure;
    const velkor::RomValidationError result = velkor::select_rom(argv[1], game.game_id, &store_failure);
    if (result == velkor::RomValidationError::Good) {
        std::printf("Stored the ROM of %s as \"%s\"\n", game.display_name.c_str(),
                    velkor::stored_rom_path(game.game_id).string().c_str());
    } else if (store_failure.empty()) {
        std::fprintf(stderr, "%s\n", std::string(velkor::rom_validation_message(result)).c_str());
    }
    return static_cast<int>(result);
}
