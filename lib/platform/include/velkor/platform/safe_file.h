#pragma once
#include <filesystem>
#include <fstream>
#include <ios>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// Safe file writing: new content goes to "<path>.temp", the previous file is kept as
// "<path>.bak", and the temporary file replaces the file with one atomic rename.
namespace velkor {

/// Opens an output stream on "<path>.temp" (the suffix appended to the path as text).
std::ofstream open_output_file_with_backup(const std::filesystem::path& path,
                                           std::ios_base::openmode mode = std::ios_base::out | std::ios_base::binary);

/// Called after the stream on "<path>.temp" is closed: syncs it, keeps the old file as
/// "<path>.bak" (`replace_backup`) and renames the temporary over the file. Returns false,
/// removing "<path>.temp" and leaving the file and its backup as they were, on any failure.
/// A kill at any moment leaves the file and its backup each old or new, and whole.
bool finalize_output_file_with_backup(const std::filesystem::path& path);
/// The same, with the reason of a failure in `error`.
bool finalize_output_file_with_backup(const std::filesystem::path& path, std::error_code& error);

/// Removes "<path>.temp" after a failed write, leaving the file and its backup alone.
void discard_output_file_with_backup(const std::filesystem::path& path);

/// Writes `data` through the whole scheme; returns true only when it is on disk.
bool write_file_with_backup(const std::filesystem::path& path, std::string_view data);
/// The same, with the reason of a failure in `error` (see `describe_write_error`).
bool write_file_with_backup(const std::filesystem::path& path, std::string_view data, std::error_code& error);

/// The reason of a failed write in words for the user: "the disk is full" for a full disk or
/// quota, else the system's text.
std::string describe_write_error(const std::error_code& error);

/// Opens <path>, or "<path>.bak" when <path> cannot be opened; the stream may be bad.
std::ifstream open_input_file_with_backup(const std::filesystem::path& path,
                                          std::ios_base::openmode mode = std::ios_base::in | std::ios_base::binary);
/// Opens "<path>.bak".
std::ifstream open_backup_input_file(const std::filesystem::path& path,
                                     std::ios_base::openmode mode = std::ios_base::in | std::ios_base::binary);

/// Reads the whole of <path>, falling back to "<path>.bak"; false when neither can be read.
bool read_file_with_backup(const std::filesystem::path& path, std::string& out);

/// Makes `backup` hold what the regular file `path` holds, without a moment at which it is
/// missing or partly written: a hard link (or, without links, a synced copy) is made under
/// "<backup>.temp" and renamed over `backup`. `path` must only ever be replaced by a rename,
/// never rewritten in place. False with the reason in `error`, `backup` untouched.
bool replace_backup(const std::filesystem::path& path, const std::filesystem::path& backup, std::error_code& error);

/// Flushes a file's data to the disk; false when it cannot be opened or synced.
bool sync_file(const std::filesystem::path& path);
/// Flushes the folder holding `path`, so that renames in it last (best effort).
void sync_parent_directory(const std::filesystem::path& path);

/// "<path><suffix>" with the suffix appended as text.
std::filesystem::path path_with_suffix(const std::filesystem::path& path, std::string_view suffix);

/// Moves a file that exists but could not be used out of the way, to the first free name of
/// "<path>.invalid", "<path>.invalid.1", "<path>.invalid.2", ... (an earlier kept file is never
/// overwritten), and warns on standard error naming `kind` ("Config file"), the file, `reason`
/// (why it could not be used, may be empty), where it went and whether its backup ("<path>.bak",
/// `backup_used`) or the defaults take its place. Returns false when there was no such file or it
/// could not be moved (also warned).
bool keep_unreadable_file(const std::filesystem::path& path, std::string_view kind, std::string_view reason = {},
                          bool backup_used = false);

/// A file keep_unreadable_file found unreadable, and where it went.
struct UnreadableFile {
    std::filesystem::path path;
    /// Empty when the file could not be moved; `error` then says why.
    std::filesystem::path kept;
    std::string error;
    /// Why the file could not be used; may be empty.
    std::string reason;
    /// Its backup's values are used rather than the defaults.
    bool backup_used = false;
};

/// The files keep_unreadable_file handled since the last call, oldest first, for telling the
/// user; any thread.
std::vector<UnreadableFile> take_unreadable_files();

} // namespace velkor
