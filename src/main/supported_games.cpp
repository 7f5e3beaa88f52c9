/*
 * Holds the table of supported games, a single entry, and registers it with the runtime.
 */
#include "supported_games.h"

#include "gvda/generated.h"

#include <array>

namespace gvda {

namespace {

velkor::GameEntry make_gorvanda_entry() {
    velkor::GameEntry entry;
    entry.rom_hash = 0x8a90daa33e09a265ull;
    entry.internal_name = "GORVANDA";
    entry.display_name = "Gorvanda";
    entry.game_id = "gvda.n64.us.1.0";
    entry.mod_game_id = "gvda";
    entry.save_type = velkor::SaveType::Eep4k;
    entry.rom_check_flag = true;
    entry.reserved_value = 0;
    entry.reserved_flag = false;
    // The 32-bit address 0x80246000 sign-extended to 64 bits.
    entry.entrypoint_address = 0xFFFFFFFF80246000ull;
    entry.entrypoint = func_80246000;
    return entry;
}

} // namespace

std::span<const velkor::GameEntry> supported_games() {
    // Static, so the returned span stays valid after the call; the array is built once, on first
    // use.
    static const std::array<velkor::GameEntry, 1> games = {make_gorvanda_entry()};
    return games;
}

void register_supported_games() {
    for (const velkor::GameEntry& entry : supported_games()) {
        velkor::register_game(entry);
    }
}

} // namespace gvda
