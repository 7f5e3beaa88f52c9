#pragma once
#include "velkor/mod_context.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace velkor::mods {

enum class KnownIssue : uint32_t {
    None = 0,
    AlreadyIntegrated = 1,
    OutdatedVersion = 2,
    Broken = 3,
};

/// Creates "mods" and "mod_config" in the config folder and points the mod context at
/// them and at "mods.json". Throws std::filesystem::filesystem_error when a folder
/// cannot be made.
void init_mod_paths();
/// Opens every mod of the mods folder, printing one line per mod that failed, then
/// reads "mods.json".
void scan_mods();
/// The "mods" folder of the config folder.
std::filesystem::path get_mods_directory();
std::string known_issue_to_string(KnownIssue issue);

/// Lock-taking forwards to the mod context.
ModContentTypeId register_content_type(const ModContentType& type);
bool register_container_type(const std::string& extension, const std::vector<ModContentTypeId>& content_types,
                             bool requires_manifest);

} // namespace velkor::mods
