#include "velkor/mods.h"

#include "n64velkor/decoder_config.h"

#include <cstdio>

namespace fs = std::filesystem;

namespace velkor::mods {

fs::path get_mods_directory() { return get_config_path() / "mods"; }

void init_mod_paths() {
    configure_mips_decoder();
    const fs::path config = get_config_path();
    fs::create_directories(config / "mods");
    fs::create_directories(config / "mod_config");
    // No other thread uses the context yet.
    mod_context().set_mods_config_path(config / "mods.json");
    mod_context().set_mod_config_directory(config / "mod_config");
}

void scan_mods() {
    std::vector<ModOpenErrorDetails> errors;
    {
        std::lock_guard lock(mod_context_mutex());
        errors = mod_context().scan_mod_folder(get_mods_directory());
    }
    for (const ModOpenErrorDetails& e : errors) {
        std::printf("Error opening mod %s: %s (%s)\n", e.mod_path.c_str(), error_to_string(e.error).c_str(),
                    e.error_param.c_str());
    }
    mod_context().load_mods_config();
}

std::string known_issue_to_string(KnownIssue issue) {
    switch (issue) {
    case KnownIssue::AlreadyIntegrated: return "This mod has already been integrated into the game";
    case KnownIssue::OutdatedVersion: return "This version of the mod is known to cause issues. Please update it";
    case KnownIssue::Broken: return "This mod is known to cause issues. Please uninstall it";
    case KnownIssue::None: break;
    }
    return "Reason is unknown";
}

ModContentTypeId register_content_type(const ModContentType& type) {
    std::lock_guard lock(mod_context_mutex());
    return mod_context().register_content_type(type);
}

bool register_container_type(const std::string& extension, const std::vector<ModContentTypeId>& content_types,
                             bool requires_manifest) {
    std::lock_guard lock(mod_context_mutex());
    return mod_context().register_container_type(extension, content_types, requires_manifest);
}

} // namespace velkor::mods
