/*
 * Offers the mod system as free functions over one shared ModContext. Most of them pass a lambda
 * to locked, which holds the context mutex for that single call and hands the result back. Two
 * calls in a row are therefore not one atomic step; scan_mods takes the mutex itself to keep it
 * across two. init_mod_paths sets the context's paths without the lock, so it has to run before
 * scan_mods and before another thread uses the context.
 */
#include "velkor/mods.h"

#include "n64velkor/decoder_config.h"

#include <cstdio>

namespace fs = std::filesystem;

namespace velkor::mods {

namespace {

// Runs one context operation under the mod-context lock.
template <typename F>
decltype(auto) locked(F&& f) {
    // The guard lives until the return value has been built, so a result returned by value is made
    // under the lock. decltype(auto) passes a reference on as a reference, and also allows
    // operations that return void.
    std::lock_guard lock(mod_context_mutex());
    return f(mod_context());
}

} // namespace

fs::path get_mods_directory() { return get_config_path() / "mods"; }

void init_mod_paths() {
    configure_mips_decoder();
    const fs::path config = get_config_path();
    // Something that stands where the mods folder goes and cannot be made one (a link to itself,
    // a link to nothing, a file) is left to the scan, which says why and opens no mod of it: the
    // program starts without mods.
    const fs::path mods = config / "mods";
    std::error_code ec;
    fs::create_directories(mods, ec);
    std::error_code standing;
    // symlink_status looks at the link itself, so a link to nothing still counts as standing
    // there. If nothing stands there, or its status cannot be read, the failed creation is thrown
    // to the caller.
    if (ec && !fs::exists(fs::symlink_status(mods, standing))) {
        throw fs::filesystem_error("create_directories", mods, ec);
    }
    // This overload throws on failure, so unlike the mods folder, a mod_config folder that cannot
    // be made ends the setup here.
    fs::create_directories(config / "mod_config");
    // No other thread uses the context yet.
    mod_context().set_mods_config_path(config / "mods.json");
    mod_context().set_mod_config_directory(config / "mod_config");
}

void scan_mods() {
    // The errors are collected in a local so that the console output happens after the mutex is
    // released.
    std::vector<ModOpenErrorDetails> errors;
    {
        // One hold for both, so no caller sees the mods forgotten and not yet re-enabled.
        std::lock_guard lock(mod_context_mutex());
        // The scan goes first because load_mods_config re-enables mods, and these have to be known
        // to the context by then.
        errors = mod_context().scan_mod_folder(get_mods_directory());
        mod_context().load_mods_config();
    }
    for (const ModOpenErrorDetails& e : errors) {
        std::printf("Error opening mod %s: %s\n", e.mod_path.c_str(),
                    with_error_detail(error_to_string(e.error), e.error_param).c_str());
    }
    // stdout is often fully buffered when it goes to a file or pipe; the flush makes the messages
    // appear now.
    std::fflush(stdout);
}

// None, and a value outside the enum, fall through to the closing text. Without a default label,
// compilers can warn when a new enumerator has no case.
std::string known_issue_to_string(KnownIssue issue) {
    switch (issue) {
    case KnownIssue::AlreadyIntegrated: return "This mod has already been integrated into the game";
    case KnownIssue::OutdatedVersion: return "This version of the mod is known to cause issues. Please update it";
    case KnownIssue::Broken: return "This mod is known to cause issues. Please uninstall it";
    case KnownIssue::None: break;
    }
    return "Reason is unknown";
}

void close_mods() {
    locked([](ModContext& c) { c.close_mods(); });
}

// The returned id is what register_container_type takes in its list, so content types are
// registered before the containers that use them.
ModContentTypeId register_content_type(const ModContentType& type) {
    return locked([&](ModContext& c) { return c.register_content_type(type); });
}

bool register_container_type(const std::string& extension, const std::vector<ModContentTypeId>& content_types,
                             bool requires_manifest) {
    return locked([&](ModContext& c) { return c.register_container_type(extension, content_types, requires_manifest); });
}

std::string get_mod_display_name(size_t mod_index) {
    return locked([&](ModContext& c) { return c.get_mod_display_name(mod_index); });
}

fs::path get_mod_path(size_t mod_index) {
    return locked([&](ModContext& c) { return c.get_mod_path(mod_index); });
}

std::pair<std::string, std::string> get_mod_import_info(size_t mod_index, size_t import_index) {
    return locked([&](ModContext& c) { return c.get_mod_import_info(mod_index, import_index); });
}

int is_dependency_met(size_t mod_index, const std::string& dependency_id) {
    return locked([&](ModContext& c) { return c.is_dependency_met(mod_index, dependency_id); });
}

void enable_mod(const std::string& mod_id, bool enabled) {
    // The third argument is fixed to true here; callers of this wrapper cannot choose it.
    locked([&](ModContext& c) { c.enable_mod(mod_id, enabled, true); });
}

bool is_mod_enabled(const std::string& mod_id) {
    return locked([&](ModContext& c) { return c.is_mod_enabled(mod_id); });
}

bool is_mod_auto_enabled(const std::string& mod_id) {
    return locked([&](ModContext& c) { return c.is_mod_auto_enabled(mod_id); });
}

bool has_known_issue(const std::string& mod_id, const Version& version) {
    return locked([&](ModContext& c) { return c.has_known_issue(mod_id, version); });
}

// Returns a plain int32_t, so a caller has to convert it to KnownIssue before passing it to
// known_issue_to_string.
int32_t get_known_issue(const std::string& mod_id) {
    return locked([&](ModContext& c) { return c.get_known_issue(mod_id); });
}

const config::ConfigSchema& get_mod_config_schema(const std::string& mod_id) {
    // The lambda spells out its reference return type. Without it the schema would be copied into
    // a temporary and this function would return a dangling reference. The lock covers the lookup,
    // not later reads through the reference.
    return locked([&](ModContext& c) -> const config::ConfigSchema& { return c.get_mod_config_schema(mod_id); });
}

// Just the pointer is fetched under the lock; work done through it afterwards runs without the
// mutex.
config::Config* get_mod_config(const std::string& mod_id) {
    return locked([&](ModContext& c) { return c.get_mod_config(mod_id); });
}

const std::vector<char>& get_mod_thumbnail(const std::string& mod_id) {
    // The explicit reference type is needed for the same reason as in get_mod_config_schema; it
    // also spares a copy of the image bytes.
    return locked([&](ModContext& c) -> const std::vector<char>& { return c.get_mod_thumbnail(mod_id); });
}

config::ConfigValueVariant get_mod_config_value(size_t mod_index, const std::string& option_id) {
    return locked([&](ModContext& c) { return c.get_mod_config_value(mod_index, option_id); });
}

std::string get_latest_game_mode() {
    return locked([](ModContext& c) { return c.get_latest_game_mode(); });
}

std::string get_mod_id_from_path(const fs::path& file_name) {
    return locked([&](ModContext& c) { return c.get_mod_id_from_path(file_name); });
}

fs::path get_mod_path_by_id(const std::string& mod_id) {
    return locked([&](ModContext& c) { return c.get_mod_path_by_id(mod_id); });
}

uint64_t get_mod_order_index(const std::string& mod_id) {
    return locked([&](ModContext& c) { return c.get_mod_order_index(mod_id); });
}

// The result is an object of the caller's own, built while the lock is held, so it can be read
// without the mutex.
std::optional<ModDetails> get_details_for_mod(const std::string& mod_id) {
    return locked([&](ModContext& c) { return c.get_details_for_mod(mod_id); });
}

std::vector<ModDetails> get_mod_details(const std::string& mod_game_id) {
    return locked([&](ModContext& c) { return c.get_mod_details(mod_game_id); });
}

uint64_t count_custom_gamemodes(const std::string& mod_game_id, bool all) {
    return locked([&](ModContext& c) { return c.count_custom_gamemodes(mod_game_id, all); });
}

Version get_mod_version(size_t mod_index) {
    return locked([&](ModContext& c) { return c.get_mod_version(mod_index); });
}

std::string get_mod_id(size_t mod_index) {
    return locked([&](ModContext& c) { return c.get_mod_id(mod_index); });
}

void set_mod_index(const std::string& mod_game_id, const std::string& mod_id, uint64_t index) {
    locked([&](ModContext& c) { c.set_mod_index(mod_game_id, mod_id, index); });
}

bool flush_mods_config() {
    return locked([](ModContext& c) { return c.flush_mods_config(); });
}

std::string get_mods_folder_error() {
    return locked([](ModContext& c) { return c.mods_folder_error(); });
}

void set_mods_config_failure_handler(std::function<void(const fs::path&, const std::string&)> handler) {
    // The handler was taken by value, so it can be moved on into the call without a second copy of
    // the callable.
    locked([&](ModContext& c) { c.set_mods_config_failure_handler(std::move(handler)); });
}

} // namespace velkor::mods
