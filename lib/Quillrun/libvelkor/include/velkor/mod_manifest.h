#pragma once
#include "velkor/config.h"
#include "velkor/mod_errors.h"
#include "velkor/mod_files.h"
#include "velkor/version.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// The "mod.json" manifest of a mod package.
namespace velkor::mods {

struct Dependency {
    std::string mod_id;
    Version version;
    bool optional = false;
};

struct NativeLibraryManifest {
    std::string name;
    std::vector<std::string> exports;
};

struct ModManifest {
    std::filesystem::path mod_root_path;
    std::vector<std::string> mod_game_ids;
    std::string mod_id;
    std::string display_name;
    std::string description;
    std::string short_description;
    std::vector<std::string> authors;
    std::vector<Dependency> dependencies;
    std::unordered_map<std::string, size_t> dependencies_by_id;
    Version minimum_velkor_version;
    Version version;
    bool enabled_by_default = true;
    bool custom_gamemode = false;
    std::vector<NativeLibraryManifest> native_libraries;
    std::unique_ptr<ModFileHandle> file_handle;
};

/// The reserved dependency ids, which name no mod.
bool is_reserved_dependency_id(const std::string& mod_id);

/// True when `name` can name one file and nothing else: not empty, not "." or "..", and
/// no '/', '\\', ':', NUL or other control character. Mod ids and native library names
/// must pass it.
bool is_plain_file_name(const std::string& name);

/// Fills `manifest` (all but `mod_root_path` and `file_handle`) from the bytes of a
/// "mod.json"; with a `config` also adds the declared options to it. Returns `Good` or the
/// first failure, with `error_param` naming the key or value concerned.
ModOpenError parse_manifest(ModManifest& manifest, const std::vector<char>& bytes, std::string& error_param,
                            config::Config* config);

/// Reads the package's "mod.json" within `max_manifest_size` and parses it (`parse_manifest`), as
/// opening a mod does: `NoManifest` when it is absent, `FileError` naming its size when it is too
/// large, else the parse's result.
ModOpenError read_manifest(ModFileHandle& handle, ModManifest& manifest, std::string& error_param,
                           config::Config* config);

/// ID or ID:VERSION; false for an invalid entry. `optional` is left to the caller.
bool parse_dependency(const std::string& text, Dependency& out);

ModOpenError try_get_string(std::string& out, const nlohmann::json& object, const std::string& key, bool required,
                            std::string& error_param, const std::string& default_value = {});
ModOpenError try_get_string_array(std::vector<std::string>& out, const nlohmann::json& object,
                                  const std::string& key, bool required, std::string& error_param);
ModOpenError try_get_bool(bool& out, const nlohmann::json& object, const std::string& key, bool required,
                          std::string& error_param, bool default_value);
ModOpenError try_get_version(Version& out, const nlohmann::json& object, const std::string& key,
                             std::string& error_param, ModOpenError failure_code);

/// One element of "config_schema"."options"; appended to `config` when it is not null.
ModOpenError parse_config_schema(const nlohmann::json& option_json, config::Config* config,
                                 std::string& error_param);
/// The "disabled_from" and "hidden_from" rules of one option, recorded in `config`.
ModOpenError parse_option_dependencies(const nlohmann::json& option_json, config::Config& config);

} // namespace velkor::mods
