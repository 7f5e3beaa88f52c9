/*
 * Indexes a zip archive from its central directory and decodes single members, checking size and
 * checksum. open() and fromMemory() set `data_` and `size_`, then index() tries end records until
 * indexDirectory() accepts one and fills `entries_`, `byName_` and `leftOut_`. A member found
 * there goes through rawData() to a reader for its method, or straight to a one-shot zstd call in
 * read(). Archive bytes are not copied: raw spans and readers point into `data_`, so the mapping
 * or the caller's buffer must outlive them.
 */
#include <velkor/zip/zip_archive.h>

#include <velkor/platform/file_access.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <unordered_set>

#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

namespace velkor::zip {
namespace {

// Records are recognised by their first four bytes, which u32() reads lowest byte first:
// 0x04034b50 is stored as 50 4b 03 04.
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint32_t kDigitalSignatureSignature = 0x05054b50;
// These sizes cover the fixed part of each record only; names, extra fields and comments follow it
// and are added from the lengths stored in the record.
constexpr uint64_t kLocalHeaderSize = 30;
constexpr uint64_t kCentralHeaderSize = 46;
constexpr uint64_t kEndSize = 22;
constexpr uint64_t kZip64LocatorSize = 20;
constexpr uint64_t kZip64EndSize = 56;

// The readers below assemble values byte by byte, so neither alignment nor the host's byte order
// matters. They check no bounds: the caller must have made sure that 2, 4 or 8 bytes are there.
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
uint64_t u64(const uint8_t* p) { return uint64_t(u32(p)) | (uint64_t(u32(p + 4)) << 32); }

// True when [offset, offset + length) lies inside [0, size).
bool inRange(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

// Candidate end records tried at most: an archive comment may hold other archives' records.
constexpr size_t kMaxEndRecordCandidates = 16;

// Replaces saturated central-header fields from the ZIP64 extra field; false when a needed field is missing.
bool applyZip64Extra(const uint8_t* extra, uint64_t length, ZipEntry& entry, bool needUncompressed,
                     bool needCompressed, bool needOffset) {
    uint64_t pos = 0;
    // Walks the fields as id, size, payload. One to three bytes left at the end cannot hold a
    // field header and are ignored, while a field that claims more than what is left fails the
    // whole walk.
    while (pos + 4 <= length) {
        const uint16_t id = u16(extra + pos);
        const uint16_t fieldSize = u16(extra + pos + 2);
        pos += 4;
        if (fieldSize > length - pos) {
            return false;
        }
        if (id == 0x0001) {
            const uint8_t* f = extra + pos;
            uint64_t used = 0;
            // Takes the next 8-byte value, or fails when the field is too short. With a fieldSize
            // of 8 and two values needed, the first succeeds and the second fails, as 8 + 8 > 8.
            auto take = [&](uint64_t& value) {
                if (used + 8 > fieldSize) {
                    return false;
                }
                value = u64(f + used);
                used += 8;
                return true;
            };
            // The field holds only the values that were saturated, packed in this order, so the
            // order of the calls matters. If only the offset is needed, it is read from the first
            // 8 bytes, not from byte 16. On failure the entry may already be partly updated.
            return (!needUncompressed || take(entry.uncompressedSize)) && (!needCompressed || take(entry.compressedSize)) &&
                   (!needOffset || take(entry.localHeaderOffset));
        }
        pos += fieldSize;
    }
    // No ZIP64 field was found, which is fine as long as no value depended on one.
    return !needUncompressed && !needCompressed && !needOffset;
}

// Copies bytes as they are. The expected size is the source's own length, so a stored entry must
// have equal compressed and uncompressed sizes before it gets here; openReader() checks that.
class StoredReader final : public ZipEntryReader {
public:
    StoredReader(std::span<const uint8_t> source, uint32_t crc) : ZipEntryReader(source.size(), crc), source_(source) {}

private:
    int64_t decode(std::span<uint8_t> buffer) override {
        const size_t count = size_t(std::min<uint64_t>(buffer.size(), expected_ - produced_));
        // An empty span may hold a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (count > 0) {
            memcpy(buffer.data(), source_.data() + produced_, count);
        }
        return int64_t(count);
    }

    std::span<const uint8_t> source_;
};

// Decodes a deflate stream piece by piece and holds it to the declared size in both directions:
// ending early and running on are both SizeMismatch. `ended_` says zlib saw the end of the stream,
// `finished_` that the end was also checked against the size.
class DeflateReader final : public ZipEntryReader {
public:
    DeflateReader(std::span<const uint8_t> source, uint64_t expected, uint32_t crc)
        : ZipEntryReader(expected, crc), source_(source) {
        // Negative window bits select raw deflate, which is how zip stores it, without zlib's
        // header and trailer. A failure is kept in `error_`, where openReader() looks for it,
        // since a constructor returns nothing.
        if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK) {
            error_ = ZipError::DecompressFailed;
        } else {
            initialised_ = true;
        }
    }
    ~DeflateReader() override {
        if (initialised_) {
            inflateEnd(&stream_);
        }
    }

private:
    int64_t decode(std::span<uint8_t> buffer) override {
        if (finished_) {
            return 0;
        }
        const uint64_t remaining = expected_ - produced_;
        if (remaining == 0) {
            // Everything declared was produced: the stream must end here without further output.
            uint8_t scratch = 0;
            // The end marker may still be unread after the last declared byte, so zlib needs
            // another call with some room for output. For 100 declared bytes and a stream of 101,
            // the extra byte lands in `scratch` and gives SizeMismatch.
            const int64_t extra = step(&scratch, 1);
            if (extra < 0) {
                return -1;
            }
            if (extra > 0 || !ended_) {
                return fail(ZipError::SizeMismatch);
            }
            finished_ = true;
            return 0;
        }
        // Must come after the end check above: read() passes an empty buffer once all bytes are
        // produced and relies on that check still being run.
        if (buffer.empty()) {
            return 0;
        }
        // zlib counts output in a uInt, so a larger buffer is filled over several calls.
        const uint64_t want = std::min<uint64_t>({buffer.size(), remaining, UINT_MAX});
        const int64_t count = step(buffer.data(), want);
        if (count < 0) {
            return -1;
        }
        // `produced_` does not yet include this call's bytes, so they are added here. A stream
        // that ends after 60 of 100 declared bytes fails at once.
        if (ended_ && produced_ + uint64_t(count) != expected_) {
            return fail(ZipError::SizeMismatch);
        }
        return count;
    }

    // Inflates into [out, out + capacity) until it is full or the stream ends.
    int64_t step(uint8_t* out, uint64_t capacity) {
        stream_.next_out = out;
        stream_.avail_out = uInt(capacity);
        while (stream_.avail_out > 0 && !ended_) {
            // Input is handed over in chunks that fit a uInt: 5 GiB goes as 4294967295 bytes and
            // then 1073741825. `consumed_` counts the bytes handed to zlib, which may be ahead of
            // what it has decoded.
            if (stream_.avail_in == 0 && consumed_ < source_.size()) {
                const uint64_t chunk = std::min<uint64_t>(source_.size() - consumed_, UINT_MAX);
                // zlib declares the pointer non-const but only reads through it, so the read-only
                // source is not written.
                stream_.next_in = const_cast<Bytef*>(source_.data() + consumed_);
                stream_.avail_in = uInt(chunk);
                consumed_ += chunk;
            }
            const int result = inflate(&stream_, Z_NO_FLUSH);
            if (result == Z_STREAM_END) {
                // Z_BUF_ERROR only means that no progress was possible. It is fatal once the
                // source is used up, because the loop would otherwise repeat the same call
                // forever.
                ended_ = true;
            } else if (result == Z_BUF_ERROR && stream_.avail_in == 0 && consumed_ == source_.size()) {
                return fail(ZipError::DecompressFailed); // truncated stream
            } else if (result != Z_OK && result != Z_BUF_ERROR) {
                return fail(ZipError::DecompressFailed);
            }
        }
        return int64_t(capacity - stream_.avail_out);
    }

    std::span<const uint8_t> source_;
    z_stream stream_{};
    uint64_t consumed_ = 0;
    bool initialised_ = false;
    bool ended_ = false;
    bool finished_ = false;
};

// Streaming counterpart for zstd, with the same size rules. The source may hold several frames one
// after another, so the end of a frame is not taken as the end of the entry.
class ZstdReader final : public ZipEntryReader {
public:
    ZstdReader(std::span<const uint8_t> source, uint64_t expected, uint32_t crc)
        : ZipEntryReader(expected, crc), source_(source), stream_(ZSTD_createDStream()) {
        if (stream_ == nullptr || ZSTD_isError(ZSTD_initDStream(stream_))) {
            error_ = ZipError::DecompressFailed;
        }
    }
    // ZSTD_freeDStream accepts null, so a failed creation needs no separate flag.
    ~ZstdReader() override { ZSTD_freeDStream(stream_); }

private:
    int64_t decode(std::span<uint8_t> buffer) override {
        if (finished_) {
            return 0;
        }
        const uint64_t remaining = expected_ - produced_;
        if (remaining == 0) {
            uint8_t scratch = 0;
            ZSTD_outBuffer out{&scratch, 1, 0};
            // Goes through the remaining input once the declared size is reached. The one-byte
            // output shows whether more data comes out, and the loop also runs when the input is
            // used up but the last frame has not been reported complete.
            while (input_.pos < input_.size || !frameDone_) {
                const size_t before = input_.pos;
                if (!decode(out)) {
                    return -1;
                }
                if (out.pos > 0) {
                    return fail(ZipError::SizeMismatch);
                }
                if (input_.pos == before) {
                    if (frameDone_) {
                        break;
                    }
                    return fail(ZipError::DecompressFailed); // truncated frame
                }
            }
            finished_ = true;
            return 0;
        }
        if (buffer.empty()) {
            return 0;
        }
        ZSTD_outBuffer out{buffer.data(), size_t(std::min<uint64_t>(buffer.size(), remaining)), 0};
        // Keeps going until the buffer is full, because one call may stop early, for instance at
        // the end of a frame.
        while (out.pos < out.size) {
            const size_t before = input_.pos;
            const size_t produced = out.pos;
            if (!decode(out)) {
                return -1;
            }
            if (input_.pos == before && out.pos == produced) {
                // No progress: the input is used up before the declared size was reached.
                return fail(frameDone_ ? ZipError::SizeMismatch : ZipError::DecompressFailed);
            }
        }
        return int64_t(out.pos);
    }

    bool decode(ZSTD_outBuffer& out) {
        const size_t result = ZSTD_decompressStream(stream_, &out, &input_);
        if (ZSTD_isError(result)) {
            error_ = ZipError::DecompressFailed;
            return false;
        }
        // Zero means a frame is fully decoded and flushed; other non-error results mean that more
        // work is expected.
        frameDone_ = result == 0;
        return true;
    }

    std::span<const uint8_t> source_;
    ZSTD_DStream* stream_;
    // Built from `source_`, so it must stay declared after it: members are initialised in
    // declaration order.
    ZSTD_inBuffer input_{source_.data(), source_.size(), 0};
    bool frameDone_ = false;
    bool finished_ = false;
};

// Passing an earlier result as `crc` continues it over the next piece. crc32_z takes a size_t
// length, so large buffers need no splitting.
uint32_t crcOf(const uint8_t* data, size_t size, uint32_t crc = 0) {
    return uint32_t(crc32_z(crc, data, size));
}

} // namespace

const char* zipErrorText(ZipError error) {
    static constexpr const char* kTexts[] = {
        "no error",
        "the archive could not be opened",
        "not a zip archive",
        "the central directory is damaged",
        "no such entry",
        "unsupported compression method",
        "the destination is too small",
        "bad local file header",
        "entry data lies outside the archive",
        "the entry data could not be decompressed",
        "the entry data does not match its declared size",
        "the entry data does not match its checksum",
        "the entry is encrypted",
        "the entry's extra field is malformed",
        "two members have the same name",
    };
    // Only the number of texts is checked, not their order: a new enumerator needs its text at the
    // same position.
    static_assert(std::size(kTexts) == size_t(ZipError::Count));
    const auto index = size_t(error);
    return index < std::size(kTexts) ? kTexts[index] : "unknown error";
}

// Only a damaged member needs the text of its error; the other reasons are worded here, with the
// size limit or method number taken from the entry.
std::string describeLeftOut(const ZipLeftOut& entry, std::string_view archive) {
    const std::string where = entry.name + " in archive " + std::string(archive);
    switch (entry.reason) {
    case ZipLeftOut::Reason::Damaged: return where + " is damaged (" + zipErrorText(entry.error) + ")";
    case ZipLeftOut::Reason::Encrypted: return where + " is encrypted";
    case ZipLeftOut::Reason::TooLarge: return too_large_text(where, entry.uncompressedSize, entry.cap, "member of an archive");
    case ZipLeftOut::Reason::UnsafeName: return where + " has a name that leads out of the archive";
    case ZipLeftOut::Reason::UnsupportedMethod:
        return where + " uses an unsupported compression method (" + std::to_string(entry.method) + ")";
    }
    // Reached only by a value outside the cases above.
    return where + " is left out";
}

int64_t ZipEntryReader::read(std::span<uint8_t> buffer) {
    // Errors stick: after a failure each further call returns -1 without decoding.
    if (error_ != ZipError::None) {
        return -1;
    }
    // decode() uses `produced_` as its position but leaves it alone; it is advanced here, after
    // the checksum has taken in the same bytes. The checksum is compared only by a call that
    // yields 0 with everything produced, so a caller must read once more after the last byte. An
    // empty buffer before that point also yields 0, without any check.
    const int64_t count = decode(buffer);
    if (count > 0) {
        crc_ = crcOf(buffer.data(), size_t(count), crc_);
        produced_ += uint64_t(count);
    } else if (count == 0 && produced_ == expected_ && crc_ != expectedCrc_) {
        return fail(ZipError::ChecksumMismatch);
    }
    return count;
}

// Each method accepted here needs a case in openReader(), which otherwise has no reader to use.
bool ZipEntry::supported() const {
    return method == uint16_t(ZipMethod::Stored) || method == uint16_t(ZipMethod::Deflate) ||
           method == uint16_t(ZipMethod::Zstd);
}

// Rejects an empty name, a leading separator, a drive prefix such as "C:" and any ".." component.
// Both kinds of slash count as separators, so the result does not depend on the platform.
bool isSafeRelativeName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') {
        return false;
    }
    if (name.size() >= 2 && name[1] == ':') {
        return false;
    }
    // One pass over the characters: a component ends at a separator or at the end of the name.
    size_t start = 0;
    // The index runs one past the last character so that the final component is checked too. In
    // "a/../b" the component starts at 2 and ends at 4, two dots, and is refused; "a/..b" has a
    // component of three characters and passes.
    for (size_t i = 0; i <= name.size(); i++) {
        if (i < name.size() && name[i] != '/' && name[i] != '\\') {
            continue;
        }
        if (i - start == 2 && name[start] == '.' && name[start + 1] == '.') {
            return false;
        }
        start = i + 1;
    }
    return true;
}

std::string ZipArchive::failureText(ZipError error, const std::error_code& systemError) const {
    if (error == ZipError::OpenFailed) {
        return systemError.message();
    }
    // `repeatedName_` must belong to the error being reported, which is why index() keeps the name
    // together with the first error.
    if (error == ZipError::RepeatedName) {
        return "the archive has two members named " + repeatedName_;
    }
    return zipErrorText(error);
}

std::unique_ptr<ZipArchive> ZipArchive::open(const std::filesystem::path& path, ZipError* error,
                                             const ZipOpenOptions& options, std::error_code* systemError,
                                             std::string* reason) {
    std::unique_ptr<ZipArchive> archive(new ZipArchive());
    ZipError result = ZipError::None;
    const std::error_code& why = archive->mapped_.error();
    if (!archive->mapped_.open(path)) {
        // An empty file fails to open without an error code, so it is reported as not being a zip
        // rather than as a system failure.
        result = why ? ZipError::OpenFailed : ZipError::NotAZip;
    } else {
        archive->data_ = archive->mapped_.data();
        archive->size_ = uint64_t(archive->mapped_.size());
        result = archive->index(options);
    }
    if (error != nullptr) {
        *error = result;
    }
    if (systemError != nullptr) {
        *systemError = why;
    }
    if (reason != nullptr && result != ZipError::None) {
        *reason = archive->failureText(result, why);
    }
    return result == ZipError::None ? std::move(archive) : nullptr;
}

std::unique_ptr<ZipArchive> ZipArchive::fromMemory(const uint8_t* data, size_t size, ZipError* error,
                                                   const ZipOpenOptions& options, std::string* reason) {
    std::unique_ptr<ZipArchive> archive(new ZipArchive());
    archive->data_ = data;
    // A null pointer gets size 0 whatever the caller passed, so the search finds no end record and
    // the result is NotAZip. The buffer stays the caller's and must live as long as the archive
    // and its readers.
    archive->size_ = data != nullptr ? size : 0;
    const ZipError result = archive->index(options);
    if (error != nullptr) {
        *error = result;
    }
    if (reason != nullptr && result != ZipError::None) {
        *reason = archive->failureText(result, {});
    }
    return result == ZipError::None ? std::move(archive) : nullptr;
}

ZipArchive::~ZipArchive() = default;

// One reading of an end record, with the values as the archive declares them. Nothing here has
// been checked against the file; indexDirectory() does that.
struct ZipArchive::EndRecord {
    uint64_t entryCount = 0;
    uint64_t directorySize = 0;
    uint64_t directoryOffset = 0;
    uint64_t recordOffset = 0; // where the (ZIP64) end record starts; the directory must end before it
};

// Records whose comment ends where the file does come before those followed by other bytes,
// each group from the end of the file back; a record after a ZIP64 locator is read through the
// ZIP64 record, then as it stands.
std::vector<ZipArchive::EndRecord> ZipArchive::findEndRecords(const uint8_t* data, uint64_t size) {
    std::vector<EndRecord> exact, within;
    if (size < kEndSize) {
        return exact;
    }
    // The comment length has 16 bits, so the record starts at most 22 + 65535 bytes before the
    // end. For a size of 100000 the search stops at 34443.
    const uint64_t lowest = size > kEndSize + 0xFFFF ? size - kEndSize - 0xFFFF : 0;
    // The decrement in the condition lets the body see `lowest` itself without going below zero.
    // With a size of 100 it visits 78 down to 0.
    for (uint64_t pos = size - kEndSize + 1; pos-- > lowest;) {
        const uint8_t* p = data + pos;
        if (u32(p) != kEndSignature || !inRange(pos + kEndSize, u16(p + 20), size)) {
            continue;
        }
        std::vector<EndRecord>& group = pos + kEndSize + u16(p + 20) == size ? exact : within;
        if (pos >= kZip64LocatorSize && u32(p - kZip64LocatorSize) == kZip64LocatorSignature) {
            const uint64_t zip64Offset = u64(p - kZip64LocatorSize + 8);
            // The ZIP64 record must end at or before its locator, which also keeps the reads below
            // inside the data.
            if (inRange(zip64Offset, kZip64EndSize, pos - kZip64LocatorSize) &&
                u32(data + zip64Offset) == kZip64EndSignature) {
                const uint8_t* z = data + zip64Offset;
                group.push_back({u64(z + 32), u64(z + 40), u64(z + 48), zip64Offset});
            }
        }
        group.push_back({u16(p + 10), u32(p + 12), u32(p + 16), pos});
    }
    // The order is also a priority: index() takes the first candidate that works and, if none
    // does, reports the error of the first.
    exact.insert(exact.end(), within.begin(), within.end());
    return exact;
}

ZipError ZipArchive::index(const ZipOpenOptions& options) {
    const std::vector<EndRecord> candidates = findEndRecords(data_, size_);
    ZipError first = ZipError::NotAZip;
    std::string firstRepeated;
    // The limit counts readings rather than records, so a record with both a ZIP64 and a plain
    // reading uses two of them.
    for (size_t i = 0; i < std::min(candidates.size(), kMaxEndRecordCandidates); i++) {
        const ZipError error = indexDirectory(candidates[i], options);
        if (error == ZipError::None) {
            repeatedName_.clear();
            return error;
        }
        // The first candidate is the likeliest real record, so its error is the one that says
        // most; later ones may be stray bytes from a comment.
        if (i == 0) {
            first = error;
            firstRepeated = repeatedName_;
        }
        // A failed attempt may have indexed some members already, and those must not mix with the
        // next candidate's.
        entries_.clear();
        leftOut_.clear();
        byName_.clear();
    }
    repeatedName_ = std::move(firstRepeated);
    return first;
}

ZipError ZipArchive::indexDirectory(const EndRecord& end, const ZipOpenOptions& options) {
    // Once this holds, the sum below cannot wrap and each header read up to `directoryEnd` stays
    // inside the data.
    if (!inRange(end.directoryOffset, end.directorySize, end.recordOffset)) {
        return ZipError::BadCentralDirectory;
    }
    const uint64_t directoryEnd = end.directoryOffset + end.directorySize;
    // The declared count alone must not decide how much is reserved. A count of 65535 with a
    // directory of 460 bytes reserves 10, the most headers that fit.
    const auto expected = size_t(std::min<uint64_t>(end.entryCount, end.directorySize / kCentralHeaderSize));
    entries_.reserve(expected);
    byName_.reserve(expected);
    // The names of the file entries left out that a lookup still finds (`findLeftOut`), which a
    // later entry must not repeat either.
    std::unordered_set<std::string, NameHash, std::equal_to<>> leftOutNames;
    uint64_t pos = end.directoryOffset;
    for (uint64_t i = 0; i < end.entryCount; i++) {
        if (!inRange(pos, kCentralHeaderSize, directoryEnd) || u32(data_ + pos) != kCentralSignature) {
            return ZipError::BadCentralDirectory;
        }
        const uint8_t* h = data_ + pos;
        const uint64_t nameLength = u16(h + 28), extraLength = u16(h + 30), commentLength = u16(h + 32);
        const uint64_t recordSize = kCentralHeaderSize + nameLength + extraLength + commentLength;
        if (!inRange(pos, recordSize, directoryEnd)) {
            return ZipError::BadCentralDirectory;
        }
        pos += recordSize;

        const uint16_t flags = u16(h + 8);
        ZipEntry entry;
        entry.method = u16(h + 10);
        entry.crc32 = u32(h + 16);
        entry.compressedSize = u32(h + 20);
        entry.uncompressedSize = u32(h + 24);
        entry.localHeaderOffset = u32(h + 42);
        // The flags are worked out from the 32-bit values before the call, so replacing one field
        // does not affect whether the next is needed.
        const bool extraHolds = applyZip64Extra(h + kCentralHeaderSize + nameLength, extraLength, entry,
                                                entry.uncompressedSize == 0xFFFFFFFF,
                                                entry.compressedSize == 0xFFFFFFFF,
                                                entry.localHeaderOffset == 0xFFFFFFFF);
        entry.name.assign(reinterpret_cast<const char*>(h + kCentralHeaderSize), size_t(nameLength));
        // Done before the name is checked or compared, so "a\b" and "a/b" count as the same
        // member.
        std::replace(entry.name.begin(), entry.name.end(), '\\', '/');
        if (entry.name.empty() || entry.name.back() == '/') {
            continue; // a directory
        }

        // Branches that set only `problem` leave the reason as Damaged. The first match wins, so
        // an encrypted member is reported as encrypted even if its sizes are also wrong.
        ZipLeftOut::Reason reason = ZipLeftOut::Reason::Damaged;
        ZipError problem = ZipError::None;
        bool indexed = false;
        if ((flags & 0x1) != 0) {
            reason = ZipLeftOut::Reason::Encrypted;
            problem = ZipError::Encrypted;
        } else if (!extraHolds) {
            problem = ZipError::BadExtraField;
        } else if (entry.method == uint16_t(ZipMethod::Stored) && entry.compressedSize != entry.uncompressedSize) {
            problem = ZipError::SizeMismatch;
        } else if (!inRange(entry.localHeaderOffset, kLocalHeaderSize, size_) ||
                   !inRange(entry.localHeaderOffset + kLocalHeaderSize, entry.compressedSize, size_)) {
            problem = ZipError::DataOutOfRange;
        } else if (!isSafeRelativeName(entry.name)) {
            reason = ZipLeftOut::Reason::UnsafeName;
        } else if (entry.uncompressedSize > options.maxEntrySize) {
            reason = ZipLeftOut::Reason::TooLarge;
        } else if (!entry.supported()) {
            reason = ZipLeftOut::Reason::UnsupportedMethod;
            problem = ZipError::UnsupportedMethod;
        } else {
            indexed = true;
        }
        // A name that leads out is never looked up, so it stands for no file, once or twice.
        const bool lookedUp = indexed || reason != ZipLeftOut::Reason::UnsafeName;
        // A repeat rejects this whole reading of the directory instead of choosing one of the two
        // members.
        if (lookedUp && (byName_.contains(entry.name) || leftOutNames.contains(entry.name))) {
            repeatedName_ = std::move(entry.name);
            return ZipError::RepeatedName;
        }
        if (indexed) {
            // Stores the position the entry is about to take, and copies the name before the entry
            // is moved. Positions stay valid when `entries_` grows, where pointers would not.
            byName_.emplace(entry.name, entries_.size());
            entries_.push_back(std::move(entry));
            continue;
        }
        if (lookedUp) {
            leftOutNames.insert(entry.name);
        }
        leftOut_.push_back({std::move(entry.name), reason, entry.uncompressedSize, problem,
                            reason == ZipLeftOut::Reason::TooLarge ? options.maxEntrySize : 0, entry.method});
    }
    // The count covers the whole directory: what follows the last header is its end, or the
    // signature record that may close it.
    if (pos != directoryEnd) {
        // The signature record has 4 bytes of signature, 2 of length and then its data. With a
        // length of 10, exactly 16 bytes must be left.
        const bool signature = inRange(pos, 6, directoryEnd) && u32(data_ + pos) == kDigitalSignatureSignature &&
                               pos + 6 + u16(data_ + pos + 4) == directoryEnd;
        if (!signature) {
            return ZipError::BadCentralDirectory;
        }
    }
    return ZipError::None;
}

const ZipEntry* ZipArchive::find(std::string_view name) const {
    // Matches the stored spelling exactly, with forward slashes; a name given with backslashes is
    // not converted. The returned pointer refers into `entries_` and is owned by the archive.
    auto it = byName_.find(name);
    return it != byName_.end() ? &entries_[it->second] : nullptr;
}

const ZipLeftOut* ZipArchive::findLeftOut(std::string_view name) const {
    if (find(name) != nullptr) {
        return nullptr;
    }
    // Names that lead out may occur more than once in the list; searching from the back returns
    // the last of them.
    for (auto it = leftOut_.rbegin(); it != leftOut_.rend(); ++it) {
        if (it->name == name) {
            return &*it;
        }
    }
    return nullptr;
}

std::span<const uint8_t> ZipArchive::rawData(const ZipEntry& entry, ZipError* error) const {
    auto failWith = [&](ZipError e) {
        if (error != nullptr) {
            *error = e;
        }
        return std::span<const uint8_t>();
    };
    const uint64_t offset = entry.localHeaderOffset;
    if (!inRange(offset, kLocalHeaderSize, size_)) {
        return failWith(ZipError::DataOutOfRange);
    }
    if (u32(data_ + offset) != kLocalSignature) {
        return failWith(ZipError::BadLocalHeader);
    }
    // The local header has its own name and extra lengths, which may differ from the central ones,
    // so the data start is worked out from it. At offset 100 with a 5-byte name and 20 bytes of
    // extra data, it is 155.
    const uint64_t dataStart = offset + kLocalHeaderSize + u16(data_ + offset + 26) + u16(data_ + offset + 28);
    if (!inRange(dataStart, entry.compressedSize, size_)) {
        return failWith(ZipError::DataOutOfRange);
    }
    if (error != nullptr) {
        *error = ZipError::None;
    }
    // An entry of size zero also gives an empty span, so callers must tell failure by the error
    // and not by emptiness.
    return {data_ + dataStart, size_t(entry.compressedSize)};
}

std::unique_ptr<ZipEntryReader> ZipArchive::openReader(const ZipEntry& entry, ZipError* error) const {
    auto failWith = [&](ZipError e) -> std::unique_ptr<ZipEntryReader> {
        if (error != nullptr) {
            *error = e;
        }
        return nullptr;
    };
    if (!entry.supported()) {
        return failWith(ZipError::UnsupportedMethod);
    }
    if (entry.method == uint16_t(ZipMethod::Stored) && entry.compressedSize != entry.uncompressedSize) {
        return failWith(ZipError::SizeMismatch);
    }
    ZipError rawError = ZipError::None;
    const std::span<const uint8_t> source = rawData(entry, &rawError);
    if (rawError != ZipError::None) {
        return failWith(rawError);
    }
    std::unique_ptr<ZipEntryReader> reader;
    switch (ZipMethod(entry.method)) {
    case ZipMethod::Stored: reader = std::make_unique<StoredReader>(source, entry.crc32); break;
    case ZipMethod::Deflate:
        reader = std::make_unique<DeflateReader>(source, entry.uncompressedSize, entry.crc32);
        break;
    case ZipMethod::Zstd: reader = std::make_unique<ZstdReader>(source, entry.uncompressedSize, entry.crc32); break;
    }
    // Picks up a decoder that could not be set up in its constructor.
    if (reader->error() != ZipError::None) {
        return failWith(reader->error());
    }
    if (error != nullptr) {
        *error = ZipError::None;
    }
    return reader;
}

ZipError ZipArchive::read(const ZipEntry& entry, std::span<uint8_t> destination) const {
    if (destination.size() < entry.uncompressedSize) {
        return ZipError::BufferTooSmall;
    }
    // Drops spare room, so that data longer than declared is caught as a mismatch instead of being
    // written into the rest of a larger buffer.
    destination = destination.first(size_t(entry.uncompressedSize));
    if (entry.method == uint16_t(ZipMethod::Zstd)) {
        ZipError rawError = ZipError::None;
        const std::span<const uint8_t> source = rawData(entry, &rawError);
        if (rawError != ZipError::None) {
            return rawError;
        }
        // With the whole destination at hand, zstd can decode in one call without the streaming
        // state. Running out of room here means more data than declared, hence SizeMismatch.
        const size_t result = ZSTD_decompress(destination.data(), destination.size(), source.data(), source.size());
        if (ZSTD_isError(result)) {
            return ZSTD_getErrorCode(result) == ZSTD_error_dstSize_tooSmall ? ZipError::SizeMismatch
                                                                            : ZipError::DecompressFailed;
        }
        if (result != destination.size()) {
            return ZipError::SizeMismatch;
        }
        return crcOf(destination.data(), destination.size()) == entry.crc32 ? ZipError::None
                                                                              : ZipError::ChecksumMismatch;
    }
    ZipError error = ZipError::None;
    std::unique_ptr<ZipEntryReader> reader = openReader(entry, &error);
    if (reader == nullptr) {
        return error;
    }
    // Deflate writes straight into the destination; the last call confirms that the stream ends
    // and that the bytes match the checksum.
    while (true) {
        // `produced()` marks where the next bytes go. Once it reaches the end the span is empty,
        // and that call makes the reader run its end and checksum checks.
        const int64_t count = reader->read(destination.subspan(size_t(reader->produced())));
        if (count < 0) {
            return reader->error();
        }
        if (count == 0 && reader->produced() == entry.uncompressedSize) {
            const int64_t last = reader->read(destination.subspan(destination.size()));
            return last == 0 ? ZipError::None : reader->error();
        }
    }
}

ZipError ZipArchive::readAll(const ZipEntry& entry, std::vector<uint8_t>& out) const {
    // The buffer is sized from the declared size before any data is decoded; for indexed entries
    // that size is within `maxEntrySize`.
    out.resize(size_t(entry.uncompressedSize));
    const ZipError error = read(entry, out);
    if (error != ZipError::None) {
        // Partly decoded or unverified bytes are not left for the caller.
        out.clear();
    }
    return error;
}

} // namespace velkor::zip
