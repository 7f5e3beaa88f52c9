#pragma once
// Replacing a pack folder's "qeld.json" so that a database is there at every moment.
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <system_error>

namespace QELD {

/// The file operations the save goes through (replaceable to show how failures end).
struct DatabaseFileOperations {
    std::function<void(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error)>
        rename = [](const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error) {
            std::filesystem::rename(from, to, error);
        };
};

/// Writes and syncs "qeld.json.new" in `folder` with `write` (false: nothing else happens),
/// keeps the current "qeld.json" as "qeld.json.old" (a hard link, or a copy, renamed into
/// place), then renames the new file over "qeld.json". A kill at any moment leaves both files
/// old or new, and whole. A failing step prints one line, removes the new file and returns false:
/// "qeld.json" then still holds its previous content.
bool replaceDatabaseFile(const std::filesystem::path& folder, const std::function<bool(std::ostream&)>& write,
                         const DatabaseFileOperations& operations = {});

} // namespace QELD
