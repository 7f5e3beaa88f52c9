/*
 * Reads the members of a mod by relative path, whether the mod is a zip file, a zip in memory or a
 * folder. open_mod_file_handle picks the handle type from what the path is, and the constructors
 * report their outcome through an error argument. After that, read_member tells absent, too large
 * and failed reads apart, leaving a text in last_damage_ for damaged or unreadable members. Each
 * lookup by name first goes through is_safe_member_name.
 */
#include "velkor/mod_files.h"

#include <velkor/zip/zip_archive.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace velkor::mods {

bool is_safe_member_name(const std::string& name) {
    // Works on a copy with forward slashes, so a\b is judged as a/b; callers go on using the name
    // as it was given.
    std::string normalised = name;
    std::replace(normalised.begin(), normalised.end(), '\\', '/');
    return zip::isSafeRelativeName(normalised);
}

ZipModFileHandle::ZipModFileHandle(const fs::path& path, ModOpenError& error, uint64_t max_member_size) {
    zip::ZipError zip_error = zip::ZipError::None;
    zip::ZipOpenOptions options;
    // Members above this size are left out of the index, and read_member later reports them as
    // TooLarge.
    options.maxEntrySize = max_member_size;
    // The file's own reason ("Permission denied"), never the name of a system call.
    archive_ = zip::ZipArchive::open(path, &zip_error, options, nullptr, &open_error_);
    // Only a failure to open the file counts as a file error; any other reason means the contents
    // are not a usable zip.
    error = archive_ != nullptr                          ? ModOpenError::Good
            : zip_error == zip::ZipError::OpenFailed ? ModOpenError::FileError
                                                     : ModOpenError::InvalidZip;
}

ZipModFileHandle::ZipModFileHandle(const uint8_t* data, size_t size, ModOpenError& error) {
    zip::ZipError zip_error = zip::ZipError::None;
    archive_ = zip::ZipArchive::fromMemory(data, size, &zip_error, {}, &open_error_);
    error = archive_ != nullptr ? ModOpenError::Good : ModOpenError::InvalidZip;
}

ZipModFileHandle::~ZipModFileHandle() = default;

std::vector<std::string> ZipModFileHandle::left_out_members(const std::string& package) const {
    std::vector<std::string> lines;
    if (archive_ != nullptr) {
        for (const zip::ZipLeftOut& left_out : archive_->leftOut()) {
            lines.push_back(zip::describeLeftOut(left_out, package));
        }
    }
    return lines;
}

std::vector<char> ModFileHandle::read_file(const std::string& relative_path, bool& exists) {
    std::vector<char> bytes;
    uint64_t size = 0;
    // Reduces the outcome to a flag: a damaged or oversized member also gives exists = false,
    // while an empty member gives true with no bytes. UINT64_MAX means the caller sets no limit of
    // its own.
    exists = read_member(relative_path, UINT64_MAX, bytes, size) == MemberRead::Good;
    return bytes;
}

// On any result but Good, out is empty. The size is still filled in for a member that is too
// large, so the caller can report it.
MemberRead ZipModFileHandle::read_member(const std::string& relative_path, uint64_t max_size, std::vector<char>& out,
                                         uint64_t& size) {
    out.clear();
    size = 0;
    if (archive_ == nullptr || !is_safe_member_name(relative_path)) {
        return MemberRead::Absent;
    }
    auto damaged = [&](zip::ZipError error) {
        last_damage_ = zip::zipErrorText(error);
        return MemberRead::Damaged;
    };
    // A member over the index's cap is left out of it, with its size; so is a damaged one.
    const zip::ZipEntry* entry = archive_->find(relative_path);
    if (entry == nullptr) {
        const zip::ZipLeftOut* left_out = archive_->findLeftOut(relative_path);
        // A member left out because of its name is treated as if the archive did not have it.
        if (left_out == nullptr || left_out->reason == zip::ZipLeftOut::Reason::UnsafeName) {
            return MemberRead::Absent;
        }
        size = left_out->uncompressedSize;
        return left_out->reason == zip::ZipLeftOut::Reason::TooLarge ? MemberRead::TooLarge : damaged(left_out->error);
    }
    size = entry->uncompressedSize;
    // The smaller of the two limits applies and is inclusive: with a limit of 100, a member of 100
    // bytes is read and one of 101 is refused.
    if (size > std::min(max_size, max_read_size)) {
        return MemberRead::TooLarge;
    }
    try {
        out.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        return MemberRead::Absent;
    }
    // The archive writes straight into out, which therefore needs its full size beforehand.
    const std::span<uint8_t> destination(reinterpret_cast<uint8_t*>(out.data()), out.size());
    const zip::ZipError error = archive_->read(*entry, destination);
    if (error != zip::ZipError::None) {
        // Drops whatever was written before the error, so no partial data reaches the caller.
        out.clear();
        return damaged(error);
    }
    return MemberRead::Good;
}

// Looks only at the index, so a member that was left out does not exist here even if read_member
// would call it damaged or too large.
bool ZipModFileHandle::file_exists(const std::string& relative_path) {
    return archive_ != nullptr && is_safe_member_name(relative_path) && archive_->find(relative_path) != nullptr;
}

LooseModFileHandle::LooseModFileHandle(const fs::path& root, ModOpenError& error) : root_path(root) {
    std::error_code ec;
    const fs::file_status status = fs::status(root, ec);
    if (ec) {
        error = ModOpenError::FileError;
    } else if (!fs::is_directory(status)) {
        error = ModOpenError::NotAFileOrFolder;
    } else {
        error = ModOpenError::Good;
    }
}

MemberRead LooseModFileHandle::read_member(const std::string& relative_path, uint64_t max_size,
                                           std::vector<char>& out, uint64_t& size) {
    out.clear();
    size = 0;
    if (!is_safe_member_name(relative_path)) {
        return MemberRead::Absent;
    }
    const fs::path path = root_path / fs::path(relative_path);
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    // A non-zero injected code replaces the result of the real status call and then follows the
    // same error path.
    if (const int injected = platform::injected_file_error(platform::FileOperation::Status, path); injected != 0) {
        ec = std::error_code(injected, std::generic_category());
    }
    // A member that is not there is absent; one whose status cannot be read is named with why:
    // without access to look into it, it is the folder that cannot be read.
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
        // With permission denied, "a.bin" is reported as "its folder" and "x/a.bin" as "the folder
        // of x/a.bin"; other errors name the member itself.
        const std::string what = ec != std::errc::permission_denied       ? relative_path
                                 : relative_path.find('/') == std::string::npos ? std::string("its folder")
                                                                                : "the folder of " + relative_path;
        last_damage_ = what + " cannot be read: " + ec.message();
        return MemberRead::Unreadable;
    }
    // Only regular files: opening a pipe or a device could block or never end.
    if (ec || !fs::is_regular_file(status)) {
        return MemberRead::Absent;
    }
    const int injected = platform::injected_file_error(platform::FileOperation::Read, path);
    std::ifstream in;
    // With an injected error the stream is never opened, so the check below takes the failure
    // path.
    if (injected == 0) {
        in.open(path, std::ios::binary);
    }
    if (!in.is_open()) {
        // errno is read straight after the failed open, before another call can overwrite it.
        const int reason = injected != 0 ? injected : errno;
        last_damage_ = relative_path + " cannot be read: " + std::error_code(reason, std::generic_category()).message();
        return MemberRead::Unreadable;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
    // tellg gives -1 on failure, which must be caught before the length is turned into an unsigned
    // size.
    if (length < 0 || !in) {
        return MemberRead::Absent;
    }
    size = uint64_t(length);
    if (size > max_size) {
        return MemberRead::TooLarge;
    }
    try {
        out.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        return MemberRead::Absent;
    }
    in.read(out.data(), length);
    // A read that stops short yields nothing rather than zero-filled data.
    if (in.gcount() != length) {
        out.clear();
        return MemberRead::Absent;
    }
    return MemberRead::Good;
}

// Returns a handle only when error is Good, and null otherwise. error_param carries the reason as
// text where one is known, and is cleared first so that no earlier text remains.
std::unique_ptr<ModFileHandle> open_mod_file_handle(const fs::path& path, ModOpenError& error,
                                                    std::string& error_param) {
    error_param.clear();
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // Tested before ec, because a missing path may set ec too and would then be reported as
    // FileError.
    if (status.type() == fs::file_type::not_found) {
        error = ModOpenError::DoesNotExist;
        return nullptr;
    }
    if (ec) {
        error = ModOpenError::FileError;
        error_param = ec.message();
        return nullptr;
    }
    std::unique_ptr<ModFileHandle> handle;
    if (fs::is_regular_file(status)) {
        auto zipped = std::make_unique<ZipModFileHandle>(path, error);
        // The text has to be taken before the move, which leaves zipped null.
        error_param = zipped->open_error();
        handle = std::move(zipped);
    } else if (fs::is_directory(status)) {
        handle = std::make_unique<LooseModFileHandle>(path, error);
    } else {
        error = ModOpenError::NotAFileOrFolder;
        error_param = fs::is_fifo(status)        ? "it is a pipe"
                      : fs::is_socket(status)    ? "it is a socket"
                      : fs::is_block_file(status) || fs::is_character_file(status) ? "it is a device"
                                                                                    : "it is another kind of file";
    }
    // A handle whose constructor reported an error is destroyed on return instead of being passed
    // on.
    return error == ModOpenError::Good ? std::move(handle) : nullptr;
}

bool LooseModFileHandle::file_exists(const std::string& relative_path) {
    if (!is_safe_member_name(relative_path)) {
        return false;
    }
    std::error_code ec;
    const fs::file_status status = fs::status(root_path / fs::path(relative_path), ec);
    // Folders do not count as files, and a status that cannot be read counts as not existing.
    return !ec && fs::exists(status) && !fs::is_directory(status);
}

} // namespace velkor::mods
