#pragma once
#include "velkor/mod_files.h"
#include "velkor/version.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <vector>

// Installation of dropped files into the mods folder, in two phases: prepare checks every
// dropped item and stages each accepted package as "<final name>.new"; finish moves the
// staged copies into place, cancel deletes them. Installed files are never written before
// finish. Nothing here loads or runs mod code.
namespace velkor::mods {

/// The extension of native libraries on this platform.
inline constexpr const char* native_library_extension = ".so";

struct ModInstallEntry {
    std::string mod_id;
    std::string display_name;
    Version version{-1, -1, -1, {}};
    /// Final path in the mods folder, without the staging suffix.
    std::filesystem::path mod_path;
    /// Final paths of the native libraries staged with this package.
    std::list<std::filesystem::path> extra_files;
    /// True when `mod_path` or one of `extra_files` already existed.
    bool replaces_existing = false;
};

struct ModInstallation {
    /// Any message abandons the whole drop: the caller shows them, ending with
    /// `nothing_installed_message`, and cancels.
    std::list<std::string> error_messages;
    std::list<ModInstallEntry> entries;
    /// A line for each member that the archive of a staged package leaves out, naming the
    /// package by its final path, as the scan of the mods folder warns of it; none abandons
    /// the drop.
    std::list<std::string> warnings;
};

/// The last line under the messages of an abandoned drop.
inline constexpr const char* nothing_installed_message = "Nothing was installed.";

/// "<final path>.new".
std::filesystem::path staged_path(const std::filesystem::path& final_path);
/// Tells the bytes free for files in a folder, or nothing when that cannot be told.
using FreeSpaceQuery = std::function<std::optional<uint64_t>(const std::filesystem::path& folder)>;
/// Replaces the free-space query that extraction checks against (for tests); an empty one
/// restores the file system's.
void set_free_space_query(FreeSpaceQuery query);
/// Deletes the staged copies in the mods folder (our own regular files) that no installation
/// prepared by this process still waits to finish or cancel, with a line for each.
void remove_stale_staged_files(const std::filesystem::path& mods_directory);

/// Checks and stages the dropped files; the outcome is in `installation`, reset first.
/// Takes the mod-context lock for the known-issue lookups: call it without holding it.
void prepare_mod_installation(const std::list<std::filesystem::path>& file_paths, ModInstallation& installation);
/// Moves every staged file into place; `errors` gets a text per file that could not be moved.
void finish_mod_installation(const ModInstallation& installation, std::vector<std::string>& errors);
/// Deletes every staged file; reports nothing.
void cancel_mod_installation(const ModInstallation& installation, std::vector<std::string>& errors);
/// Replaces `final_path` by its staged copy with one atomic rename; on failure the old file
/// stays, the staged copy is deleted and "Unable to rename <name>." is added.
void move_staged_file_into_place(const std::filesystem::path& final_path, std::vector<std::string>& errors);

/// Stages a dropped ".nvm" or ".qdz" package whole.
void stage_mod_package(const std::filesystem::path& file_path, ZipModFileHandle& handle,
                       ModInstallation& installation);
/// Stages the ".nvm" and ".qdz" members of a dropped zip archive and its native libraries,
/// which go with its first ".nvm" package. Members land under their last name component
/// directly in the mods folder.
void stage_mods_from_zip(const std::filesystem::path& file_path, ZipModFileHandle& handle,
                         ModInstallation& installation);

} // namespace velkor::mods
