#include "velkor/mod_files.h"

#include <velkor/zip/zip_archive.h>

#include <zlib.h>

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

namespace {

uint32_t crc_of(const std::vector<char>& bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    size_t done = 0;
    while (done < bytes.size()) {
        const uInt chunk = uInt(std::min<size_t>(bytes.size() - done, 1u << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + done), chunk);
        done += chunk;
    }
    return uint32_t(crc);
}

} // namespace

ZipModFileHandle::ZipModFileHandle(const fs::path& path, ModOpenError& error, uint64_t max_member_size) {
    zip::ZipError zip_error = zip::ZipError::None;
    zip::ZipOpenOptions options;
    options.maxEntrySize = max_member_size;
    archive_ = zip::ZipArchive::open(path, &zip_error, options);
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
}

ZipModFileHandle::ZipModFileHandle(const uint8_t* data, size_t size, ModOpenError& error) {
    archive_ = zip::ZipArchive::fromMemory(data, size);
    error = archive_ != nullptr ? ModOpenError::Good : ModOpenError::InvalidZip;
}

ZipModFileHandle::~ZipModFileHandle() = default;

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
    // A member over the index's cap is left out of it, with its size.
    const zip::ZipEntry* entry = archive_->find(relative_path);
    if (entry == nullptr) {
        const zip::ZipLeftOut* left_out = archive_->findLeftOut(relative_path);
        if (left_out == nullptr || left_out->reason != zip::ZipLeftOut::Reason::TooLarge) {
            return MemberRead::Absent;
        }
        size = left_out->uncompressedSize;
        return MemberRead::TooLarge;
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
    if (archive_->read(*entry, destination) != zip::ZipError::None || crc_of(out) != entry->crc32) {
        out.clear();
        return MemberRead::Absent;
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
