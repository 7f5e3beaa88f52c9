#pragma once
#include "velkor/mod_context.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The program's access to the one mod context: each function takes the mod-context lock,
// forwards one call and releases it. Code that already holds the lock calls the context.
namespace velkor::mods {

enum class KnownIssue : uint32_t {
    None = 0,
    AlreadyIntegrated = 1,
    OutdatedVersion = 2,
    Broken = 3,
};

/// Creates "mods" and "mod_config" in the config folder and points the mod context at
/// them and at "mods.json". Throws std::filesystem::filesystem_error when a folder
/// cannot be made, except when something stands in the mods folder's place: the scan
/// then says why it cannot be read.
void init_mod_paths();
/// Opens every mod of the mods folder and applies "mods.json", then prints one line per
/// mod that failed to open.
void scan_mods();
/// Why the last scan could not list the mods folder ("Permission denied"); empty when it could.
std::string get_mods_folder_error();
/// The "mods" folder of the config folder; takes no lock.
std::filesystem::path get_mods_directory();
std::string known_issue_to_string(KnownIssue issue);

void close_mods();
ModContentTypeId register_content_type(const ModContentType& type);
bool register_container_type(const std::string& extension, const std::vector<ModContentTypeId>& content_types,
                             bool requires_manifest);
std::string get_mod_display_name(size_t mod_index);
std::filesystem::path get_mod_path(size_t mod_index);
std::pair<std::string, std::string> get_mod_import_info(size_t mod_index, size_t import_index);
int is_dependency_met(size_t mod_index, const std::string& dependency_id);
/// Enables or disables a mod and asks for "mods.json" to be saved.
void enable_mod(const std::string& mod_id, bool enabled);
bool is_mod_enabled(const std::string& mod_id);
bool is_mod_auto_enabled(const std::string& mod_id);
bool has_known_issue(const std::string& mod_id, const Version& version);
int32_t get_known_issue(const std::string& mod_id);
/// References stay valid until the next scan or close of the mods.
const config::ConfigSchema& get_mod_config_schema(const std::string& mod_id);
config::Config* get_mod_config(const std::string& mod_id);
const std::vector<char>& get_mod_thumbnail(const std::string& mod_id);
config::ConfigValueVariant get_mod_config_value(size_t mod_index, const std::string& option_id);
std::string get_latest_game_mode();
std::string get_mod_id_from_path(const std::filesystem::path& file_name);
std::filesystem::path get_mod_path_by_id(const std::string& mod_id);
uint64_t get_mod_order_index(const std::string& mod_id);
std::optional<ModDetails> get_details_for_mod(const std::string& mod_id);
std::vector<ModDetails> get_mod_details(const std::string& mod_game_id);
uint64_t count_custom_gamemodes(const std::string& mod_game_id, bool all);
Version get_mod_version(size_t mod_index);
std::string get_mod_id(size_t mod_index);
void set_mod_index(const std::string& mod_game_id, const std::string& mod_id, uint64_t index);
/// Writes a queued change of "mods.json" now; false when the file could not be written.
bool flush_mods_config();
/// Sets the handler told of each failed write of "mods.json", with its message (ModContext's).
void set_mods_config_failure_handler(std::function<void(const std::filesystem::path&, const std::string&)> handler);

} // namespace velkor::mods
