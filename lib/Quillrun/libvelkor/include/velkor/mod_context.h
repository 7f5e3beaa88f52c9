#pragma once
#include "velkor/game.h"
#include "velkor/version.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// The mod system's state. This context holds no mods yet: scans find nothing to
// open and loads place nothing.
namespace velkor::mods {

enum class ModOpenError : uint32_t { Good = 0 };
std::string error_to_string(ModOpenError error);

struct ModOpenErrorDetails {
    std::filesystem::path mod_path;
    ModOpenError error = ModOpenError::Good;
    std::string error_param;
};

enum class ModLoadError : uint32_t { Good = 0 };
std::string error_to_string(ModLoadError error);

struct ModLoadErrorDetails {
    std::string mod_id;
    ModLoadError error = ModLoadError::Good;
    std::string error_param;
};

struct ModDetails {
    std::string mod_id;
    std::string display_name;
    Version version;
    bool custom_gamemode = false;
};

using ModContentTypeId = size_t;

/// A kind of content a mod can carry, with what to do when such a mod is toggled.
struct ModContentType {
    std::string content_filename;
    bool allow_runtime_toggle = false;
    std::function<void(const std::string& mod_id)> on_enabled;
    std::function<void(const std::string& mod_id)> on_disabled;
};

class ModContext {
public:
    void register_game(const std::string& mod_game_id);
    ModContentTypeId register_content_type(const ModContentType& type);
    bool register_container_type(const std::string& extension, const std::vector<ModContentTypeId>& content_types,
                                 bool requires_manifest);
    void set_mods_config_path(const std::filesystem::path& path);
    void set_mod_config_directory(const std::filesystem::path& path);
    std::vector<ModOpenErrorDetails> scan_mod_folder(const std::filesystem::path& mod_folder);
    void load_mods_config();
    /// Loads the enabled mods of `game`; `ram_used` gets the bytes placed from `load_address`.
    std::vector<ModLoadErrorDetails> load_mods(const GameEntry& game, std::string_view game_mode, uint8_t* rdram,
                                               int32_t load_address, uint32_t& ram_used);
    std::vector<ModDetails> get_mod_details(const std::string& mod_game_id);
    bool is_mod_enabled(const std::string& mod_id);
    bool is_mod_auto_enabled(const std::string& mod_id);
    void set_latest_game_mode(const std::string& mode);
    std::string get_latest_game_mode();

    const std::vector<std::string>& registered_games() const { return mod_game_ids_; }
    const std::vector<ModContentType>& content_types() const { return content_types_; }
    const std::filesystem::path& mods_config_path() const { return mods_config_path_; }
    const std::filesystem::path& mod_config_directory() const { return mod_config_directory_; }

private:
    std::vector<std::string> mod_game_ids_;
    std::vector<ModContentType> content_types_;
    std::vector<std::string> container_extensions_;
    std::filesystem::path mods_config_path_;
    std::filesystem::path mod_config_directory_;
    std::string latest_game_mode_;
};

/// The one mod context, made before `main` runs.
ModContext& mod_context();
/// Guards the mod context; plain, not recursive.
std::mutex& mod_context_mutex();

} // namespace velkor::mods
