/*
 * Writes a folder's database anew under a .new name, syncs it, backs up the present file as .old
 * and then renames the new one into place. An open, write, sync, backup or rename failure removes
 * the .new file and returns false, so half-written output does not take the main name.
 */
#include <qeld/textures/database_file.h>

#include <qeld/textures/replacement_database.h>
#include <velkor/platform/safe_file.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

namespace QELD {
namespace fs = std::filesystem;

namespace {

bool failed(const char* operation, const fs::path& first, const fs::path& second, const std::error_code& error,
            const fs::path& newPath) {
    fprintf(stderr, "%s\n", fs::filesystem_error(operation, first, second, error).what());
    std::error_code ignored;
    fs::remove(newPath, ignored);
    return false;
}

} // namespace

bool replaceDatabaseFile(const fs::path& folder, const std::function<bool(std::ostream&)>& write,
                         const DatabaseFileOperations& operations) {
    const fs::path mainPath = folder / kDatabaseFilename;
    fs::path newPath = mainPath, oldPath = mainPath;
    newPath += ".new";
    oldPath += ".old";
    {
        std::ofstream out(newPath, std::ios::binary | std::ios::trunc);
        if (!out) {
            return failed("open", newPath, {}, std::error_code(errno, std::generic_category()), newPath);
        }
        const bool written = write(out);
        // Closed before the check, since the last buffered bytes go out here and a full disk may
        // show only now.
        out.close();
        if (!written || out.fail()) {
            std::error_code ignored;
            fs::remove(newPath, ignored);
            return false;
        }
    }
    if (!velkor::sync_file(newPath)) {
        return failed("sync", newPath, {}, std::error_code(errno, std::generic_category()), newPath);
    }
    std::error_code error;
    // No main file, as on a first save, skips the backup; a failed status query is not taken for
    // absence.
    if (fs::exists(mainPath, error)) {
        if (!velkor::replace_backup(mainPath, oldPath, error)) return failed("backup", mainPath, oldPath, error, newPath);
    } else if (error) {
        return failed("status", mainPath, {}, error, newPath);
    }
    operations.rename(newPath, mainPath, error);
    if (error) return failed("rename", newPath, mainPath, error, newPath);
    velkor::sync_parent_directory(mainPath);
    return true;
}

} // namespace QELD
