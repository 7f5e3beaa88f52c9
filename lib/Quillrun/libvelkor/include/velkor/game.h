#pragma once
#include "velkor/recomp.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velkor {

enum class SaveType : uint32_t {
    None = 0,
    Eep4k = 1,   // 512 bytes
    Eep16k = 2,  // 2048 bytes
    Sram = 3,    // 32768 bytes
    Flashram = 4,
    AllowAll = 5,
};

/// A game the program can run, registered at start-up and looked up by `game_id`.
struct GameEntry {
    uint64_t rom_hash = 0;
    std::string internal_name;
    std::string display_name;
    std::string game_id;
    std::string mod_game_id;
    SaveType save_type = SaveType::None;
    std::span<const uint8_t> thumbnail;   // an embedded PNG image
    bool rom_check_flag = false;          // read by the ROM name check; its meaning is open
    uint64_t reserved_value = 0;          // kept for the record's layout; not read
    bool reserved_flag = false;           // kept for the record's layout; not read
    uint64_t entrypoint_address = 0;      // game address, sign-extended
    velkor_func_t* entrypoint = nullptr;
    void (*thread_create_callback)(uint8_t* rdram, velkor_context* ctx) = nullptr;
    void (*on_init_callback)(uint8_t* rdram, velkor_context* ctx) = nullptr;
    /// Set when mods may supply the ROM image through `mod_rom_provider`, which takes
    /// the stored image and returns the one to run.
    bool has_mod_rom_provider = false;
    std::function<std::vector<uint8_t>(std::span<const uint8_t> rom)> mod_rom_provider;
};

/// Adds a copy of `entry` under its game id (an id already present keeps its first
/// entry) and registers its mod game id with the mod context. An empty display name
/// is fatal.
void register_game(const GameEntry& entry);
/// The registered games in registration order.
std::vector<GameEntry> get_registered_games();
/// The entry registered under `game_id`, if any.
std::optional<GameEntry> get_game_entry(const std::string& game_id);

/// The set of games whose stored ROM passed its check, filled at start and by
/// `select_rom`; guarded by the registry's mutex.
void mark_rom_valid(const std::string& game_id);
bool is_rom_valid(const std::string& game_id);

void set_config_path(const std::filesystem::path& path);
std::filesystem::path get_config_path();

} // namespace velkor
