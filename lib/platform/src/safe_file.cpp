/*
 * Replaces files so that an interrupted save leaves the old or the new content, and keeps the
 * previous version as a backup. New data goes to a ".temp" sibling, which is synced, and the
 * current file is linked to ".bak" before the temporary is renamed over it. Stream users open,
 * write, flush or close, then finalize or discard; `write_file_with_backup` does all of it.
 * Readers fall back to the backup, and files that cannot be parsed can be set aside and recorded
 * in a shared list.
 */
#include "velkor/platform/safe_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace velkor {

namespace {

struct UnreadableFiles {
    std::mutex mutex;
    std::vector<UnreadableFile> files;
};

UnreadableFiles& unreadable_files() {
    static UnreadableFiles record;
    return record;
}

void record_unreadable_file(UnreadableFile file) {
    UnreadableFiles& record = unreadable_files();
    std::lock_guard lock(record.mutex);
    record.files.push_back(std::move(file));
}

// Must be called straight after the failing call, before cleanup can overwrite errno.
std::error_code last_error() { return std::error_code(errno, std::generic_category()); }

// Syncing works through a new descriptor, so it covers data that another, already closed
// descriptor wrote.
bool sync_path(const fs::path& path, int flags) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Copies `from` over `to` and syncs the copy.
bool copy_and_sync(const fs::path& from, const fs::path& to, std::error_code& error) {
    if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, error)) {
        return false;
    }
    if (!sync_path(to, O_RDONLY)) {
        error = std::error_code(errno, std::generic_category());
        return false;
    }
    return true;
}

// symlink_status looks at the link itself, so a link to a folder is removed as a link while a real
// folder stays.
void remove_file_no_follow(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(path, ec))) {
        fs::remove(path, ec);
    }
}

} // namespace

bool sync_file(const fs::path& path) { return sync_path(path, O_RDONLY); }

void sync_parent_directory(const fs::path& path) {
    fs::path parent = path.parent_path();
    // A bare file name has no parent part; its folder is the current one.
    if (parent.empty()) {
        parent = ".";
    }
    // Best effort: some file systems refuse fsync on directories.
    sync_path(parent, O_RDONLY | O_DIRECTORY);
}

// The new backup is built under a temporary name and renamed into place, so the old backup stays
// until the new one is complete. `path` itself keeps its name throughout.
bool replace_backup(const fs::path& path, const fs::path& backup, std::error_code& error) {
    error.clear();
    if (!fs::is_regular_file(path, error)) {
        // A folder, for example, is examined without a system error, so one is supplied to explain
        // the refusal.
        if (!error) {
            error = std::make_error_code(std::errc::invalid_argument);
        }
        return false;
    }
    const fs::path temp = path_with_suffix(backup, ".temp");
    remove_file_no_follow(temp);
    // The file itself is only ever replaced by a rename, never written in place, so a link
    // to it keeps the old content. Where the file system has no links, a synced copy.
    if (::linkat(AT_FDCWD, path.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) != 0 &&
        !copy_and_sync(path, temp, error)) {
        remove_file_no_follow(temp);
        return false;
    }
    if (std::rename(temp.c_str(), backup.c_str()) != 0) {
        error = std::error_code(errno, std::generic_category());
        remove_file_no_follow(temp);
        return false;
    }
    // A rename between two links of one file (a backup linked before a kill) leaves both.
    ::unlink(temp.c_str());
    return true;
}

// Appends to the whole name and does not replace the extension: "a.json" with ".bak" gives
// "a.json.bak".
fs::path path_with_suffix(const fs::path& path, std::string_view suffix) {
    fs::path result = path;
    result += std::string(suffix);
    return result;
}

std::ofstream open_output_file_with_backup(const fs::path& path, std::ios_base::openmode mode) {
    return std::ofstream(path_with_suffix(path, ".temp"), mode | std::ios_base::out | std::ios_base::trunc);
}

void discard_output_file_with_backup(const fs::path& path) {
    // Only our own temporary file goes; a folder of that name is not ours to remove.
    remove_file_no_follow(path_with_suffix(path, ".temp"));
}

bool finalize_output_file_with_backup(const fs::path& path) {
    std::error_code ignored;
    return finalize_output_file_with_backup(path, ignored);
}

// The order matters: the content is synced before any rename can expose it, and the backup is made
// while `path` still holds the old version. Each failure up to the last rename discards the
// temporary and leaves `path` as it was.
bool finalize_output_file_with_backup(const fs::path& path, std::error_code& error) {
    error.clear();
    const fs::path temp = path_with_suffix(path, ".temp");
    if (!fs::is_regular_file(temp, error)) {
        if (!error) {
            error = std::make_error_code(std::errc::invalid_argument);
        }
        discard_output_file_with_backup(path);
        return false;
    }
    if (!sync_path(temp, O_RDONLY)) {
        error = last_error();
        discard_output_file_with_backup(path);
        return false;
    }
    std::error_code ec;
    if (fs::exists(path, ec)) {
        if (!replace_backup(path, path_with_suffix(path, ".bak"), error)) {
            discard_output_file_with_backup(path);
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = last_error();
        discard_output_file_with_backup(path);
        return false;
    }
    // The rename is an entry in the folder, so the folder is synced as well for it to survive a
    // power loss.
    sync_parent_directory(path);
    return true;
}

bool write_file_with_backup(const fs::path& path, std::string_view data) {
    std::error_code ignored;
    return write_file_with_backup(path, data, ignored);
}

bool write_file_with_backup(const fs::path& path, std::string_view data, std::error_code& error) {
    error.clear();
    // As the output stream would: created or truncated, through a link that stands there.
    const int fd = ::open(path_with_suffix(path, ".temp").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = last_error();
        discard_output_file_with_backup(path);
        return false;
    }
    const char* at = data.data();
    size_t left = data.size();
    // A write may take only part of the data: with 10 bytes left and 4 written, the next round
    // starts 4 bytes on with 6 left. Empty data skips the loop and saves an empty file.
    while (left > 0) {
        const ssize_t written = ::write(fd, at, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes sets no errno, so it is reported as an I/O error instead of being
        // retried forever.
        if (written <= 0) {
            error = written < 0 ? last_error() : std::make_error_code(std::errc::io_error);
            ::close(fd);
            discard_output_file_with_backup(path);
            return false;
        }
        at += written;
        left -= size_t(written);
    }
    // Some file systems report a delayed write failure only on close, so this is checked before
    // the old file is replaced.
    if (::close(fd) != 0) {
        error = last_error();
        discard_output_file_with_backup(path);
        return false;
    }
    return finalize_output_file_with_backup(path, error);
}

std::string describe_write_error(const std::error_code& error) {
    // An exhausted disk quota gets the same text as a full disk.
    if (error == std::errc::no_space_on_device || error.value() == EDQUOT) {
        return "the disk is full";
    }
    return error.message();
}

std::ifstream open_backup_input_file(const fs::path& path, std::ios_base::openmode mode) {
    return std::ifstream(path_with_suffix(path, ".bak"), mode | std::ios_base::in);
}

// The backup is tried when the main file is missing, not a regular file or cannot be opened.
// Content is not examined here, so a damaged file that opens is still returned.
std::ifstream open_input_file_with_backup(const fs::path& path, std::ios_base::openmode mode) {
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) {
        std::ifstream in(path, mode | std::ios_base::in);
        if (in.good()) {
            return in;
        }
    }
    return open_backup_input_file(path, mode);
}

bool read_file_with_backup(const fs::path& path, std::string& out) {
    std::ifstream in = open_input_file_with_backup(path);
    if (!in.good()) {
        return false;
    }
    // Read into a local string, so that `out` keeps its old value when reading fails.
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return false;
    }
    out = std::move(data);
    return true;
}

bool keep_unreadable_file(const fs::path& path, std::string_view kind, std::string_view reason, bool backup_used) {
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        return false;
    }
    fs::path kept = path_with_suffix(path, ".invalid");
    // Finds the first free name, so earlier kept files are not overwritten: ".invalid", then
    // ".invalid.1", ".invalid.2". An error from `exists` also ends the loop, and the rename below
    // is then skipped.
    for (int n = 1; fs::exists(kept, ec); ++n) {
        kept = path_with_suffix(path, ".invalid." + std::to_string(n));
    }
    if (!ec) {
        fs::rename(path, kept, ec);
    }
    const std::string what(kind);
    const std::string why = reason.empty() ? std::string() : " (" + std::string(reason) + ")";
    if (ec) {
        std::fprintf(stderr, "[WARN] %s \"%s\" could not be read%s and could not be kept as \"%s\": %s\n", what.c_str(),
                     path.c_str(), why.c_str(), kept.c_str(), ec.message().c_str());
        // An empty kept path together with an error text marks a file that stayed where it was.
        record_unreadable_file({path, {}, ec.message(), std::string(reason), backup_used});
        return false;
    }
    const std::string instead = backup_used ? "its backup \"" + path_with_suffix(path, ".bak").string() + "\" is used"
                                            : std::string("the defaults are used");
    std::fprintf(stderr, "[WARN] %s \"%s\" could not be read%s; it was kept as \"%s\" and %s\n", what.c_str(),
                 path.c_str(), why.c_str(), kept.c_str(), instead.c_str());
    record_unreadable_file({path, kept, {}, std::string(reason), backup_used});
    return true;
}

std::vector<UnreadableFile> take_unreadable_files() {
    UnreadableFiles& record = unreadable_files();
    std::lock_guard lock(record.mutex);
    // Taking the list empties it, so each record is handed out once.
    return std::exchange(record.files, {});
}

} // namespace velkor
