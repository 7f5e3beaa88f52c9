#include "velkor/mod_files.h"

#include <velkor/zip/zip_archive.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace velkor::mods {

std::string member_too_large_text(const std::string& name, uint64_t size, uint64_t cap, const std::string& what) {
    return name + " is " + std::to_string(size) + " bytes, more than the " + std::to_string(cap) + " a " + what +
           " may hold";
}

bool is_safe_member_name(const std::string& name) {
    std::string normalised = name;
    std::replace(normalised.begin(), normalised.end(), '\\', '/');
    return zip::isSafeRelativeName(normalised);
}

ZipModFileHandle::ZipModFileHandle(const fs::path& path, ModOpenError& error, uint64_t max_member_size) {
    zip::ZipError zip_error = zip::ZipError::None;
    zip::ZipOpenOptions options;
    options.maxEntrySize = max_member_size;
    archive_ = zip::ZipArchive::open(path, &zip_error, options);
    open_error_ = zip_error;
    if (archive_ != nullptr) {
        error = ModOpenError::Good;
        return;
    }
    if (zip_error != zip::ZipError::OpenFailed) {
        error = ModOpenError::InvalidZip;
        return;
    }
    // The map fails for an empty file too: a file that opens for reading is no zip archive.
    std::ifstream in(path, std::ios::binary);
    error = in.is_open() ? ModOpenError::InvalidZip : ModOpenError::FileError;
    if (error == ModOpenError::InvalidZip) {
        open_error_ = zip::ZipError::NotAZip;
    }
}

ZipModFileHandle::ZipModFileHandle(const uint8_t* data, size_t size, ModOpenError& error) {
    archive_ = zip::ZipArchive::fromMemory(data, size, &open_error_);
    error = archive_ != nullptr ? ModOpenError::Good : ModOpenError::InvalidZip;
}

ZipModFileHandle::~ZipModFileHandle() = default;

std::string ZipModFileHandle::open_error() const { return zip::zipErrorText(open_error_); }

std::vector<char> ModFileHandle::read_file(const std::string& relative_path, bool& exists) {
    std::vector<char> bytes;
    uint64_t size = 0;
    exists = read_member(relative_path, UINT64_MAX, bytes, size) == MemberRead::Good;
    return bytes;
}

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
        if (left_out == nullptr || left_out->reason == zip::ZipLeftOut::Reason::UnsafeName) {
            return MemberRead::Absent;
        }
        size = left_out->uncompressedSize;
        return left_out->reason == zip::ZipLeftOut::Reason::TooLarge ? MemberRead::TooLarge : damaged(left_out->error);
    }
    size = entry->uncompressedSize;
    if (size > std::min(max_size, max_read_size)) {
        return MemberRead::TooLarge;
    }
    try {
        out.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        return MemberRead::Absent;
    }
    const std::span<uint8_t> destination(reinterpret_cast<uint8_t*>(out.data()), out.size());
    const zip::ZipError error = archive_->read(*entry, destination);
    if (error != zip::ZipError::None) {
        out.clear();
        return damaged(error);
    }
    return MemberRead::Good;
}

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
    const fs::file_status status = fs::status(path, ec);
    // Only regular files: opening a pipe or a device could block or never end.
    if (ec || !fs::is_regular_file(status)) {
        return MemberRead::Absent;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        return MemberRead::Absent;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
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

bool LooseModFileHandle::file_exists(const std::string& relative_path) {
    if (!is_safe_member_name(relative_path)) {
        return false;
    }
    std::error_code ec;
    const fs::file_status status = fs::status(root_path / fs::path(relative_path), ec);
    return !ec && fs::exists(status) && !fs::is_directory(status);
}

} // namespace velkor::mods
