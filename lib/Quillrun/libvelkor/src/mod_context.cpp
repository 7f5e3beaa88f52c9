#include "velkor/mod_context.h"

namespace velkor::mods {

std::string error_to_string(ModOpenError error) {
    switch (error) {
    case ModOpenError::Good: return "Good";
    }
    return "Unknown mod opening error: " + std::to_string(uint32_t(error));
}

std::string error_to_string(ModLoadError error) {
    switch (error) {
    case ModLoadError::Good: return "Good";
    }
    return "Unknown mod loading error: " + std::to_string(uint32_t(error));
}

void ModContext::register_game(const std::string& mod_game_id) { mod_game_ids_.push_back(mod_game_id); }

ModContentTypeId ModContext::register_content_type(const ModContentType& type) {
    content_types_.push_back(type);
    return content_types_.size() - 1;
}

bool ModContext::register_container_type(const std::string& extension, const std::vector<ModContentTypeId>&, bool) {
    container_extensions_.push_back(extension);
    return true;
}

void ModContext::set_mods_config_path(const std::filesystem::path& path) { mods_config_path_ = path; }

void ModContext::set_mod_config_directory(const std::filesystem::path& path) { mod_config_directory_ = path; }

std::vector<ModOpenErrorDetails> ModContext::scan_mod_folder(const std::filesystem::path&) { return {}; }

void ModContext::load_mods_config() {}

std::vector<ModLoadErrorDetails> ModContext::load_mods(const GameEntry&, std::string_view, uint8_t*, int32_t,
                                                       uint32_t& ram_used) {
    ram_used = 0;
    return {};
}

std::vector<ModDetails> ModContext::get_mod_details(const std::string&) { return {}; }

bool ModContext::is_mod_enabled(const std::string&) { return false; }

bool ModContext::is_mod_auto_enabled(const std::string&) { return false; }

void ModContext::set_latest_game_mode(const std::string& mode) { latest_game_mode_ = mode; }

std::string ModContext::get_latest_game_mode() { return latest_game_mode_; }

ModContext& mod_context() {
    static ModContext context;
    return context;
}

std::mutex& mod_context_mutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace velkor::mods
