#pragma once
// Read-only zip archives: the central directory (with ZIP64) is indexed once, to its end; entries
// are read from the mapped bytes, stored, raw deflate or zstd, and compared with their CRC-32.
// Every offset and size taken from the archive is checked against the mapped size before use.
#include <velkor/zip/mapped_file.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace velkor::zip {

enum class ZipError : uint32_t {
    None,
    OpenFailed,           // the file could not be mapped
    NotAZip,              // no end-of-central-directory record
    BadCentralDirectory,  // central directory out of range or malformed
    NotFound,
    UnsupportedMethod,
    BufferTooSmall,
    BadLocalHeader,
    DataOutOfRange,
    DecompressFailed,
    SizeMismatch,         // the data decodes to another size than the entry declares
    ChecksumMismatch,     // the data decodes to bytes whose CRC-32 is not the recorded one
    Encrypted,
    BadExtraField,        // an extra field runs past its header's, or lacks a ZIP64 value it must hold
    RepeatedName,         // two file entries have one name, so a lookup cannot tell which is meant
    Count
};

/// The text of an error code.
const char* zipErrorText(ZipError error);

enum class ZipMethod : uint16_t { Stored = 0, Deflate = 8, Zstd = 93 };

struct ZipEntry {
    std::string name;             // "/" separators
    uint64_t localHeaderOffset = 0;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    uint32_t crc32 = 0;           // as recorded; every read compares the data with it
    uint16_t method = 0;          // raw method number of the central header
    /// True for stored, deflate and zstd.
    bool supported() const;
};

/// A file entry that the index left out for a reason its user may name.
struct ZipLeftOut {
    enum class Reason { UnsafeName, TooLarge, Damaged, Encrypted, UnsupportedMethod };
    std::string name; // "/" separators
    Reason reason = Reason::UnsafeName;
    uint64_t uncompressedSize = 0;
    ZipError error = ZipError::None; // what is wrong with a damaged, encrypted or unsupported entry
    uint64_t cap = 0;                // the size cap an entry left out as too large is over
    uint16_t method = 0;             // the compression method of the central header
};

/// Why an entry was left out, one line naming it: "NAME in archive ARCHIVE is damaged (WHY)",
/// "... is encrypted", "... is N bytes, more than the CAP a member of an archive may hold", "...
/// has a name that leads out of the archive" or "... uses an unsupported compression method (14)".
std::string describeLeftOut(const ZipLeftOut& entry, std::string_view archive);

struct ZipOpenOptions {
    /// Entries that declare more uncompressed bytes than this are left out of the index.
    uint64_t maxEntrySize = uint64_t(1) << 30;
};

class ZipEntryReader;

class ZipArchive {
public:
    /// Maps and indexes the archive at a path; null (with `error` set) on failure. `OpenFailed`
    /// puts the system's reason in `systemError`; an empty file is `NotAZip`. `reason` gets the
    /// failure in words: the system's ("Permission denied"), "the archive has two members named
    /// mod.json" for `RepeatedName`, else the code's text.
    static std::unique_ptr<ZipArchive> open(const std::filesystem::path& path, ZipError* error = nullptr,
                                            const ZipOpenOptions& options = {},
                                            std::error_code* systemError = nullptr, std::string* reason = nullptr);
    /// Indexes archive bytes that the caller keeps alive for the archive's life.
    static std::unique_ptr<ZipArchive> fromMemory(const uint8_t* data, size_t size, ZipError* error = nullptr,
                                                  const ZipOpenOptions& options = {}, std::string* reason = nullptr);

    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;
    ~ZipArchive();

    /// Indexed file entries in central-directory order; every name is one file's (an archive in
    /// which two file entries share a name, compared as `find` compares it, is refused).
    /// Directories, encrypted entries, entries over the size cap, damaged entries (a malformed
    /// extra field, stored sizes that disagree, data that cannot lie in the archive), entries in a
    /// method other than stored, deflate or zstd, and names that are absolute or step out with ".."
    /// are left out.
    const std::vector<ZipEntry>& entries() const { return entries_; }
    /// The entry with exactly this name, or null.
    const ZipEntry* find(std::string_view name) const;
    /// The file entries left out, each with its reason, in central-directory order.
    const std::vector<ZipLeftOut>& leftOut() const { return leftOut_; }
    /// The last entry of exactly this name left out, or null (also when an entry of that name
    /// is indexed).
    const ZipLeftOut* findLeftOut(std::string_view name) const;

    /// Decodes the whole entry into `destination`, which must hold at least uncompressedSize bytes.
    /// Succeeds only when exactly uncompressedSize bytes were produced and they match the CRC-32.
    ZipError read(const ZipEntry& entry, std::span<uint8_t> destination) const;
    /// Decodes the whole entry into `out` (resized to the entry's size).
    ZipError readAll(const ZipEntry& entry, std::vector<uint8_t>& out) const;
    /// A reader that decodes the entry in caller-sized chunks.
    std::unique_ptr<ZipEntryReader> openReader(const ZipEntry& entry, ZipError* error = nullptr) const;

    /// The entry's stored bytes inside the archive, after checking its local header; empty on error.
    std::span<const uint8_t> rawData(const ZipEntry& entry, ZipError* error = nullptr) const;

    const uint8_t* archiveData() const { return data_; }
    uint64_t archiveSize() const { return size_; }

private:
    struct EndRecord;
    ZipArchive() = default;
    // The readings of the end records near the end of the archive, most likely first.
    static std::vector<EndRecord> findEndRecords(const uint8_t* data, uint64_t size);
    ZipError index(const ZipOpenOptions& options);
    // The failure of `open` or `fromMemory` in words.
    std::string failureText(ZipError error, const std::error_code& systemError) const;
    ZipError indexDirectory(const EndRecord& end, const ZipOpenOptions& options);

    // Looked up by any string-like name without making a string of it.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };

    MappedFile mapped_;
    const uint8_t* data_ = nullptr;
    uint64_t size_ = 0;
    std::vector<ZipEntry> entries_;
    std::vector<ZipLeftOut> leftOut_;
    std::unordered_map<std::string, size_t, NameHash, std::equal_to<>> byName_;
    std::string repeatedName_; // the name that refused the archive
};

/// Streams one entry. Not thread-safe; several readers of one archive may run at once.
class ZipEntryReader {
public:
    virtual ~ZipEntryReader() = default;
    /// Writes up to `buffer.size()` bytes; returns the count, 0 once the whole entry was read, or
    /// -1 on error (see `error`). The end is reported only after exactly uncompressedSize bytes
    /// whose CRC-32 is the recorded one.
    int64_t read(std::span<uint8_t> buffer);
    ZipError error() const { return error_; }
    uint64_t produced() const { return produced_; }

protected:
    ZipEntryReader(uint64_t expectedSize, uint32_t expectedCrc) : expected_(expectedSize), expectedCrc_(expectedCrc) {}
    /// Decodes up to `buffer.size()` bytes of the `expected_ - produced_` still due (the caller
    /// counts them); 0 once the data has ended after all of them, or when `buffer` is empty.
    virtual int64_t decode(std::span<uint8_t> buffer) = 0;
    int64_t fail(ZipError error) {
        error_ = error;
        return -1;
    }

    ZipError error_ = ZipError::None;
    uint64_t produced_ = 0;
    const uint64_t expected_;

private:
    const uint32_t expectedCrc_;
    uint32_t crc_ = 0;
};

/// True when a relative "/"-separated name is safe to resolve under a root: not empty, not
/// absolute (no leading "/" and no drive letter) and without a ".." component.
bool isSafeRelativeName(std::string_view name);

} // namespace velkor::zip
