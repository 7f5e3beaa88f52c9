/*
 * Installs mod packages in two steps, so that installed files stay untouched until the user's
 * choice is final. prepare_mod_installation copies each package, or the packages found inside a
 * zip, to a ".new" file beside its final name and records it in a ModInstallation. That object
 * then goes to finish_mod_installation, which renames the copies into place, or to
 * cancel_mod_installation, which deletes them. A mutex-guarded set of staged paths keeps
 * remove_stale_staged_files away from copies still waiting for that decision. A package that fails
 * adds a message, and the others go on.
 */
#include "velkor/mod_install.h"

#include "velkor/mod_manifest.h"
#include "velkor/mods.h"
#include "velkor/platform/file_access.h"
#include "velkor/platform/safe_file.h"

#include <velkor/zip/zip_archive.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

namespace fs = std::filesystem;

namespace velkor::mods {

namespace {

constexpr size_t copy_chunk_size = size_t(1) << 20;

// Members of an archive being installed are streamed to disk and may be large texture packs.
constexpr uint64_t install_member_size_limit = uint64_t(1) << 36;
// A member to extract may declare at most this many times its compressed size (and any size up
// to the floor): packages are archives themselves and compress little, so a higher ratio is a
// member that would fill the disk from a few bytes.
constexpr uint64_t install_member_ratio_limit = 100;
constexpr uint64_t install_member_ratio_floor = uint64_t(64) << 20;

// Replaces the file system's answer when set; empty means the real free space is asked for.
FreeSpaceQuery free_space_query;

// Bytes free for files in `folder`, or nothing when that cannot be told.
std::optional<uint64_t> free_space_of(const fs::path& folder) {
    if (free_space_query) {
        return free_space_query(folder);
    }
    std::error_code ec;
    const fs::space_info space = fs::space(folder, ec);
    return ec ? std::nullopt : std::optional<uint64_t>(space.available);
}

// The staged copies of installations prepared and not yet finished or cancelled: a rescan of the
// mods folder keeps them.
std::mutex pending_mutex;
// Holds the ".new" paths, not the final ones.
std::set<fs::path> pending_staged;

// Marks or unmarks each staged path of an installation, extra files included. Unmark before the
// entries change, because the paths are worked out from the entries as they are now.
void set_pending(const ModInstallation& installation, bool pending) {
    std::lock_guard lock(pending_mutex);
    auto mark = [&](const fs::path& final_path) {
        if (pending) {
            pending_staged.insert(staged_path(final_path));
        } else {
            pending_staged.erase(staged_path(final_path));
        }
    };
    for (const ModInstallEntry& entry : installation.entries) {
        mark(entry.mod_path);
        for (const fs::path& extra : entry.extra_files) {
            mark(extra);
        }
    }
}

std::string file_name_of(const fs::path& path) { return path.filename().string(); }

// Describes a link itself and not its target. Any failure, not just a missing file, gives nothing.
std::optional<struct stat> lstat_of(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return st;
}

// "Exists" without following a symbolic link: a link in the way counts as existing.
bool exists_no_follow(const fs::path& path) { return lstat_of(path).has_value(); }

// The test made before a leftover is deleted: it must be a regular file owned by the user running
// the program.
bool is_own_regular_file(const fs::path& path) {
    const std::optional<struct stat> st = lstat_of(path);
    return st && S_ISREG(st->st_mode) && st->st_uid == ::getuid();
}

// Whether this drop has already staged something for `final_path`.
bool staged_in_drop(const ModInstallation& installation, const fs::path& final_path,
                    const std::vector<fs::path>& pending_libraries) {
    // Libraries are checked separately because they join an entry only after the whole archive is
    // read. Without this test "a/foo.nvm" and "b/foo.nvm" would both be staged as "foo.nvm", and
    // the second would destroy the first.
    for (const ModInstallEntry& entry : installation.entries) {
        if (entry.mod_path == final_path ||
            std::find(entry.extra_files.begin(), entry.extra_files.end(), final_path) != entry.extra_files.end()) {
            return true;
        }
    }
    return std::find(pending_libraries.begin(), pending_libraries.end(), final_path) != pending_libraries.end();
}

// Deletes a staged copy that we made (a regular file of ours); links and folders stay.
void remove_own_staged_file(const fs::path& staged) {
    if (is_own_regular_file(staged)) {
        ::unlink(staged.c_str());
    }
}

std::error_code errno_code(int error) { return std::error_code(error, std::generic_category()); }

// A staging file being written, and why writing it first failed: "the disk is full".
struct StagingFile {
    fs::path path;
    int fd = -1;
    std::string problem;

    // Keeps only the first problem, so a later sync or close error cannot hide the cause. It
    // returns false so that callers can fail and return in one statement.
    bool fail(const std::error_code& error) {
        if (problem.empty()) problem = describe_write_error(error);
        return false;
    }
};

// A new staging file, created exclusively; a link or any other file in the way makes it fail.
bool create_staging_file(StagingFile& file) {
    // Exclusive creation fails on a leftover too, which is why callers first run
    // remove_own_staged_file. O_NOFOLLOW and O_EXCL keep the write from going through a link.
    file.fd = ::open(file.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    return file.fd >= 0 || file.fail(errno_code(errno));
}

bool write_all(StagingFile& file, const uint8_t* data, size_t size) {
    // A nonzero value is treated as the errno of a failed write, and nothing is written.
    if (const int injected = platform::injected_file_error(platform::FileOperation::Write, file.path)) {
        return file.fail(errno_code(injected));
    }
    while (size > 0) {
        // write() may take fewer bytes than asked: of 1000 bytes it may write 600, and the loop
        // then goes on with the remaining 400. An interrupted call is simply repeated.
        const ssize_t written = ::write(file.fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return file.fail(errno_code(errno));
        }
        data += written;
        size -= size_t(written);
    }
    return true;
}

// Copies until end of file. A read error names the source in `problem`, while a write error is
// recorded by write_all. On failure a partial file remains, and closing and deleting it is the
// caller's job.
bool copy_file_into(const fs::path& source, StagingFile& file) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        file.problem = file_name_of(source) + " cannot be read: " + errno_code(errno).message();
        return false;
    }
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[copy_chunk_size]);
    bool ok = true;
    while (true) {
        const ssize_t count = ::read(in, buffer.get(), copy_chunk_size);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            file.problem = file_name_of(source) + " cannot be read: " + errno_code(errno).message();
            ok = false;
            break;
        }
        if (count == 0) {
            break;
        }
        if (!write_all(file, buffer.get(), size_t(count))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    return ok;
}

// Streams one member to the file in chunks; the reader checks its size and CRC-32 at the end.
bool extract_member_into(const zip::ZipArchive& archive, const zip::ZipEntry& entry, StagingFile& file) {
    zip::ZipError error = zip::ZipError::None;
    std::unique_ptr<zip::ZipEntryReader> reader = archive.openReader(entry, &error);
    // No reader means that the member cannot be opened at all, so nothing has been written yet.
    if (reader == nullptr) {
        file.problem = entry.name + " is damaged (" + zip::zipErrorText(error) + ")";
        return false;
    }
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[copy_chunk_size]);
    while (true) {
        // A wrong size or checksum shows only after data has reached the file, so the caller must
        // delete the file whenever this returns false.
        const int64_t count = reader->read(std::span<uint8_t>(buffer.get(), copy_chunk_size));
        if (count < 0) {
            file.problem = entry.name + " is damaged (" + zip::zipErrorText(reader->error()) + ")";
            return false;
        }
        if (count == 0) {
            return true;
        }
        if (!write_all(file, buffer.get(), size_t(count))) {
            return false;
        }
    }
}

// A staged file is on the disk before it is renamed into place.
bool sync_and_close_file(StagingFile& file) {
    const bool synced = ::fsync(file.fd) == 0;
    // The errno of fsync() is saved before close(), which may overwrite it. The descriptor is
    // closed even when the sync failed, so it does not leak.
    const std::error_code sync_error = errno_code(synced ? 0 : errno);
    const bool closed = ::close(file.fd) == 0;
    file.fd = -1;
    if (!synced) {
        return file.fail(sync_error);
    }
    return closed || file.fail(errno_code(errno));
}

// "TEXT." or "TEXT: WHY." for a message that may say why.
std::string with_reason(const std::string& text, const std::string& reason) {
    return text + (reason.empty() ? "." : ": " + reason + ".");
}

// Folds only A to Z, so the result does not depend on the locale. Texts of different length are
// never equal.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// A member "qeld.json" at the archive's root, letter case ignored.
bool has_root_texture_database(const zip::ZipArchive& archive) {
    for (const zip::ZipEntry& entry : archive.entries()) {
        // The full member name is compared, so "sub/qeld.json" does not count.
        if (equals_ignoring_ascii_case(entry.name, "qeld.json")) {
            return true;
        }
    }
    return false;
}

// Fills the entry's identity from the package; true when it is a mod or a texture pack. A
// "mod.json" that is there and refused puts the scan's reason in `reason`.
bool identify_package(ZipModFileHandle& handle, const std::string& extension, const fs::path& final_path,
                      ModInstallEntry& entry, bool texture_pack_version_zero, std::string& reason) {
    ModManifest manifest;
    std::string error_param;
    // Only a missing manifest lets the check go on to texture packs. A manifest that is there but
    // refused ends it, with the reason for the user.
    const ModOpenError result = read_manifest(handle, manifest, error_param, nullptr);
    if (result != ModOpenError::Good && result != ModOpenError::NoManifest) {
        reason = with_error_detail(error_to_string(result), error_param);
        return false;
    }
    if (result == ModOpenError::Good) {
        entry.mod_id = manifest.mod_id;
        entry.display_name = manifest.display_name;
        entry.version = manifest.version;
        entry.mod_path = final_path;
        return true;
    }
    // A texture pack has no manifest to name it, so the file name without its extension serves as
    // both id and display name: "Foo.qdz" becomes "Foo". A ".nvm" file without a manifest is
    // refused.
    if (extension == ".qdz" && handle.archive() != nullptr && has_root_texture_database(*handle.archive())) {
        entry.mod_id = final_path.stem().string();
        entry.display_name = entry.mod_id;
        if (texture_pack_version_zero) {
            entry.version = Version{0, 0, 0, {}};
        }
        entry.mod_path = final_path;
        return true;
    }
    return false;
}

// The text of the entry's known issue, or nothing.
std::optional<std::string> known_issue_text(const ModInstallEntry& entry) {
    if (!has_known_issue(entry.mod_id, entry.version)) {
        return std::nullopt;
    }
    return known_issue_to_string(KnownIssue(get_known_issue(entry.mod_id)));
}

// The comparison is exact, so ".NVM" does not count as a package.
bool is_package_extension(const std::string& extension) { return extension == ".nvm" || extension == ".qdz"; }

} // namespace

// Appends to the full name, so "foo.nvm" and "foo.qdz" get different staging files. The copy lies
// in the same folder as the final file, which lets a plain rename put it in place.
fs::path staged_path(const fs::path& final_path) { return fs::path(final_path.string() + ".new"); }

void set_free_space_query(FreeSpaceQuery query) { free_space_query = std::move(query); }

// Deletes ".new" files left in the mods folder, such as those of a run that ended before finish or
// cancel. The candidates are collected first, so the folder is not changed while it is being
// listed; a listing error ends the search early.
void remove_stale_staged_files(const fs::path& mods_directory) {
    std::error_code ec;
    std::vector<fs::path> stale;
    for (fs::directory_iterator it(mods_directory, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        if (path.extension() == ".new" && is_own_regular_file(path)) {
            stale.push_back(path);
        }
    }
    // Held over both the lookup and the deletion, so a path cannot be marked as pending between
    // the two.
    std::lock_guard lock(pending_mutex);
    for (const fs::path& path : stale) {
        if (!pending_staged.contains(path) && ::unlink(path.c_str()) == 0) {
            std::printf("Removed %s, left by an installation that did not finish\n", path.filename().c_str());
        }
    }
}

// Stages one package given directly. An entry is recorded only after its copy is complete and
// synced, so finish never meets a half-written file.
void stage_mod_package(const fs::path& file_path, ZipModFileHandle& handle, ModInstallation& installation) {
    const fs::path final_path = get_mods_directory() / file_path.filename();
    const fs::path staged = staged_path(final_path);
    const std::string name = file_name_of(file_path);

    ModInstallEntry entry;
    std::string reason;
    const bool valid = identify_package(handle, file_path.extension().string(), final_path, entry, true, reason);
    if (std::optional<std::string> issue = known_issue_text(entry)) {
        installation.error_messages.push_back("Ignoring " + name + " for installation. " + *issue);
        return;
    }
    if (!valid) {
        installation.error_messages.push_back(file_path.string() + " is not a mod" +
                                              (reason.empty() ? "." : ": " + reason + "."));
        // A leftover under this name goes away with the refusal, unless an earlier file of the
        // same drop staged it; that copy belongs to a recorded entry.
        if (!staged_in_drop(installation, final_path, {})) {
            remove_own_staged_file(staged);
        }
        return;
    }
    const std::string unable = "Unable to install " + name + " to mod directory";
    // Two dropped files from different folders can share a file name; the first one keeps it.
    if (staged_in_drop(installation, final_path, {})) {
        installation.error_messages.push_back(unable + ".");
        return;
    }
    remove_own_staged_file(staged);
    StagingFile file{staged};
    if (!create_staging_file(file)) {
        installation.error_messages.push_back(with_reason(unable, file.problem));
        return;
    }
    const bool copied = copy_file_into(file_path, file);
    // The sync comes first in the condition because it also closes the file, which must happen
    // even after a failed copy.
    if (!sync_and_close_file(file) || !copied) {
        ::unlink(staged.c_str());
        installation.error_messages.push_back(with_reason(unable, file.problem));
        return;
    }
    // Only notes that something already has the final name; nothing is replaced before finish.
    entry.replaces_existing = exists_no_follow(final_path);
    installation.entries.push_back(std::move(entry));
    const std::vector<std::string> left_out_lines = handle.left_out_members(final_path.string());
    installation.warnings.insert(installation.warnings.end(), left_out_lines.begin(), left_out_lines.end());
}

// Stages the packages and native libraries inside an ordinary zip. It first reports unusable
// members and checks sizes and free space, then extracts and identifies each package, and last
// attaches the libraries to a package. Folders in the archive are dropped, so each file lands
// directly in the mods folder.
void stage_mods_from_zip(const fs::path& file_path, ZipModFileHandle& handle, ModInstallation& installation) {
    const std::string archive_name = file_name_of(file_path);
    const std::string failed = "Failed to install " + archive_name + " to mod directory";
    const fs::path mods_directory = get_mods_directory();
    const zip::ZipArchive* archive = handle.archive();
    if (archive == nullptr) {
        installation.error_messages.push_back("No mods found in " + archive_name + ".");
        return;
    }

    bool package_seen = false;
    ModInstallEntry* first_nvm = nullptr;
    std::vector<fs::path> libraries;

    // Members left out of the index that would have been installed are named; so are members
    // that declare more than a package holds. Then what is left must fit in the free space.
    auto wanted = [](const std::string& name) {
        // Takes the part after the last slash. Without a slash the search gives npos, and adding 1
        // wraps to 0, so the whole name is used.
        const std::string extension = fs::path(name.substr(name.find_last_of('/') + 1)).extension().string();
        return is_package_extension(extension) || extension == native_library_extension;
    };
    auto too_large = [&](const std::string& name, uint64_t declared, const std::string& compressed) {
        installation.error_messages.push_back("Unable to install " + name + " from " + archive_name + ": it declares " +
                                              std::to_string(declared) + " bytes" + compressed +
                                              ", more than a package holds. Install the package file itself.");
    };
    for (const zip::ZipLeftOut& left_out : archive->leftOut()) {
        // Other members, such as a readme, are passed over without a message.
        if (!wanted(left_out.name)) {
            continue;
        }
        if (left_out.reason == zip::ZipLeftOut::Reason::UnsafeName) {
            installation.error_messages.push_back("Skipped " + left_out.name + " in " + archive_name +
                                                  ": its name leads out of the mod directory.");
        } else if (left_out.reason == zip::ZipLeftOut::Reason::TooLarge) {
            too_large(left_out.name, left_out.uncompressedSize, "");
        } else {
            installation.error_messages.push_back(zip::describeLeftOut(left_out, archive_name) + ".");
        }
    }
    // Holds the addresses of the archive's entries, so the extraction loop must walk the same list
    // for its lookup to match.
    std::set<const zip::ZipEntry*> refused;
    uint64_t needed = 0;
    for (const zip::ZipEntry& member : archive->entries()) {
        if (!wanted(member.name)) {
            continue;
        }
        // A member of 1000 compressed bytes may declare 67108864 bytes, because the floor is above
        // 100000. One of 1048576 bytes may declare 104857600. The division test keeps the product
        // from overflowing.
        const uint64_t cap = std::max(install_member_ratio_floor,
                                      member.compressedSize > UINT64_MAX / install_member_ratio_limit
                                          ? UINT64_MAX
                                          : member.compressedSize * install_member_ratio_limit);
        if (member.uncompressedSize > cap) {
            too_large(member.name, member.uncompressedSize, " from " + std::to_string(member.compressedSize));
            refused.insert(&member);
        } else {
            needed += member.uncompressedSize;
        }
    }
    const std::optional<uint64_t> available = free_space_of(mods_directory);
    // Checked before anything is extracted, so a drop that is too big leaves no partial files.
    // When the free space is unknown the check is skipped, and a full disk shows up as a write
    // error instead.
    if (available && needed > *available) {
        installation.error_messages.push_back("Unable to install " + archive_name + ": its mods take " +
                                              std::to_string(needed) + " bytes, and the mod directory has " +
                                              std::to_string(*available) + " free.");
        return;
    }

    // Extracts a member to its staging file; false (with the file removed and the reason in
    // the file's problem) on failure.
    auto extract = [&](const zip::ZipEntry& member, StagingFile& file) {
        const bool ok = extract_member_into(*archive, member, file);
        // As in stage_mod_package, the closing call comes first so that it runs even when
        // extraction failed.
        if (!sync_and_close_file(file) || !ok) {
            ::unlink(file.path.c_str());
            return false;
        }
        return true;
    };

    for (const zip::ZipEntry& member : archive->entries()) {
        // The reader has turned '\\' into '/' and left out absolute names and "..".
        if (!is_safe_member_name(member.name)) {
            continue;
        }
        // "mods/sub/foo.nvm" becomes "foo.nvm". The leaf is joined to the mods folder, so it has
        // to be a bare file name.
        const std::string leaf = member.name.substr(member.name.find_last_of('/') + 1);
        if (!is_plain_file_name(leaf)) {
            continue;
        }
        const fs::path final_path = mods_directory / leaf;
        const fs::path staged = staged_path(final_path);
        const std::string extension = fs::path(leaf).extension().string();

        if (refused.contains(&member)) {
            // A refused package has had its own message; counting it as seen avoids adding that no
            // mods were found.
            package_seen = package_seen || is_package_extension(extension);
            continue;
        }
        if (is_package_extension(extension)) {
            package_seen = true;
            if (staged_in_drop(installation, final_path, libraries)) {
                installation.error_messages.push_back("Unable to install " + leaf + " to mod directory.");
                continue;
            }
            // Clears a leftover of an earlier run; the test above has made sure that it is not a
            // copy from this drop.
            remove_own_staged_file(staged);
            StagingFile file{staged};
            if (!create_staging_file(file)) {
                installation.error_messages.push_back(with_reason("Unable to write to mod directory", file.problem));
                continue;
            }
            if (!extract(member, file)) {
                installation.error_messages.push_back(with_reason(failed, file.problem));
                continue;
            }
            const std::string invalid = "Invalid mod (" + leaf + ") in " + archive_name + ".";
            ModInstallEntry entry;
            bool valid = false;
            std::vector<std::string> left_out_lines;
            {
                ModOpenError error = ModOpenError::Good;
                // The package is an archive itself, so it is identified from its extracted copy.
                // The block closes this handle before the copy is recorded or deleted, which is
                // why the results are kept outside it.
                ZipModFileHandle staged_handle(staged, error);
                if (error != ModOpenError::Good) {
                    installation.error_messages.push_back(invalid);
                    ::unlink(staged.c_str());
                    continue;
                }
                std::string reason;
                valid = identify_package(staged_handle, extension, final_path, entry, false, reason);
                left_out_lines = staged_handle.left_out_members(final_path.string());
            }
            if (std::optional<std::string> issue = known_issue_text(entry)) {
                installation.error_messages.push_back("Ignoring " + leaf + " for installation. " + *issue);
                // An entry with a known issue that is also invalid falls through, so it gets both
                // messages and its copy is deleted below.
                if (valid) {
                    ::unlink(staged.c_str());
                    continue;
                }
            }
            if (!valid) {
                installation.error_messages.push_back(invalid);
                ::unlink(staged.c_str());
                continue;
            }
            entry.replaces_existing = exists_no_follow(final_path);
            installation.entries.push_back(std::move(entry));
            installation.warnings.insert(installation.warnings.end(), left_out_lines.begin(), left_out_lines.end());
            // The first ".nvm" of the archive will own the libraries; a texture pack never does.
            if (first_nvm == nullptr && extension == ".nvm") {
                first_nvm = &installation.entries.back();
            }
        } else if (extension == native_library_extension) {
            // Libraries wait in a list of their own because the archive may store them before the
            // package they go with.
            if (staged_in_drop(installation, final_path, libraries)) {
                installation.error_messages.push_back("Unable to install " + leaf + " to mod directory.");
                continue;
            }
            remove_own_staged_file(staged);
            StagingFile file{staged};
            // When creation fails, nothing is extracted and whatever is in the way stays. When
            // extraction fails, the partial file is already gone.
            if (!create_staging_file(file) || !extract(member, file)) {
                installation.error_messages.push_back(with_reason(failed, file.problem));
                continue;
            }
            libraries.push_back(final_path);
        }
    }

    // Runs after all members are known. With a ".nvm" installed from this archive, the libraries
    // become its extra files and are renamed or cancelled with it; otherwise their copies are
    // deleted.
    for (const fs::path& library : libraries) {
        if (first_nvm != nullptr) {
            first_nvm->extra_files.push_back(library);
            // Replacing just a library also counts as replacing, even when the package itself is
            // new.
            if (exists_no_follow(library)) {
                first_nvm->replaces_existing = true;
            }
        } else {
            ::unlink(staged_path(library).c_str());
        }
    }
    // Appears only if the archive had no package to try; a package that was found but failed has
    // its own message.
    if (!package_seen) {
        installation.error_messages.push_back("No mods found in " + archive_name + ".");
    }
}

// Starts an installation from the dropped files. The object may be reused: its old lists are
// cleared first. Afterwards it must go to finish or cancel, or its staged paths stay marked as
// pending.
void prepare_mod_installation(const std::list<fs::path>& file_paths, ModInstallation& installation) {
    // Must come before the entries are cleared, because the paths to unmark are worked out from
    // them.
    set_pending(installation, false);
    installation.error_messages.clear();
    installation.entries.clear();
    installation.warnings.clear();
    // Whatever returns, the staged copies recorded wait for finish or cancel.
    struct Pending {
        // A reference, so the destructor marks the entries as they stand at the return, on the
        // early exit as well.
        ModInstallation& installation;
        ~Pending() { set_pending(installation, true); }
    } pending{installation};
    // One loose library refuses the whole drop. This pass comes first so that nothing has been
    // staged by then.
    for (const fs::path& path : file_paths) {
        const std::string extension = path.extension().string();
        if (extension == ".dll" || extension == native_library_extension) {
            installation.error_messages.push_back(
                "The provided mod(s) must be installed without extracting the ZIP file(s). Please install the mod "
                "ZIP file(s) directly.");
            return;
        }
    }
    for (const fs::path& path : file_paths) {
        ModOpenError error = ModOpenError::Good;
        std::error_code ec;
        std::optional<ZipModFileHandle> handle;
        std::string reason;
        if (fs::is_regular_file(path, ec)) {
            // The higher member limit is needed here because members are streamed to disk and not
            // held in memory. A file that fails to open is reported, and the next one is tried.
            handle.emplace(path, error, install_member_size_limit);
            reason = handle->open_error();
        } else {
            error = ModOpenError::NotAFileOrFolder;
        }
        if (error != ModOpenError::Good) {
            installation.error_messages.push_back(with_reason(file_name_of(path) + " is not a valid zip or mod", reason));
            continue;
        }
        // A package is copied whole; a file with another extension is opened as an archive that
        // may contain packages.
        if (is_package_extension(path.extension().string())) {
            stage_mod_package(path, *handle, installation);
        } else {
            stage_mods_from_zip(path, *handle, installation);
        }
    }
}

// Renames one staged copy over its final name. On failure the copy is deleted if it is a regular
// file, the old installed file stays as it was, and one message is added.
void move_staged_file_into_place(const fs::path& final_path, std::vector<std::string>& errors) {
    const fs::path staged = staged_path(final_path);
    const std::optional<struct stat> st = lstat_of(staged);
    // rename() replaces the final name itself, never what a link there points to.
    if (st && S_ISREG(st->st_mode) && ::rename(staged.c_str(), final_path.c_str()) == 0) {
        return;
    }
    if (st && S_ISREG(st->st_mode)) {
        ::unlink(staged.c_str());
    }
    errors.push_back("Unable to rename " + file_name_of(final_path) + ".");
}

// Completes an installation. Each file is moved by itself, so one failure adds an error without
// stopping the others or undoing earlier moves.
void finish_mod_installation(const ModInstallation& installation, std::vector<std::string>& errors) {
    errors.clear();
    // From here the copies are either renamed or deleted, so they no longer need protection from
    // the rescan.
    set_pending(installation, false);
    for (const ModInstallEntry& entry : installation.entries) {
        move_staged_file_into_place(entry.mod_path, errors);
        for (const fs::path& extra : entry.extra_files) {
            move_staged_file_into_place(extra, errors);
        }
    }
    if (!installation.entries.empty()) {
        // A rename is recorded in the folder, not in the file, so the folder needs its own sync to
        // survive a crash. One call is enough because all final paths lie directly in the mods
        // folder.
        velkor::sync_parent_directory(installation.entries.front().mod_path);
    }
}

// Deletes the staged copies and leaves the installed files alone. A copy that is missing or cannot
// be deleted is not reported, so `errors` is always empty afterwards.
void cancel_mod_installation(const ModInstallation& installation, std::vector<std::string>& errors) {
    errors.clear();
    set_pending(installation, false);
    for (const ModInstallEntry& entry : installation.entries) {
        remove_own_staged_file(staged_path(entry.mod_path));
        for (const fs::path& extra : entry.extra_files) {
            remove_own_staged_file(staged_path(extra));
        }
    }
}

} // namespace velkor::mods
