#pragma once
// A small zip writer for test corpora: real archives, plus knobs that damage them on purpose.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velkor::zip::test {

struct TestZipEntry {
    std::string name;
    std::vector<uint8_t> data;           // uncompressed content
    uint16_t method = 0;                 // 0 stored, 8 deflate, 93 zstd; other numbers store the data as is
    std::optional<std::vector<uint8_t>> rawPayload;   // replaces the compressed bytes
    std::optional<uint64_t> declaredUncompressedSize;
    std::optional<uint64_t> declaredCompressedSize;
    std::optional<uint64_t> declaredOffset;
    uint32_t localSignature = 0x04034b50;
    bool zip64 = false;                  // sizes and offset through the ZIP64 extra field
    uint16_t flags = 0;
    std::optional<uint32_t> declaredCrc; // in both headers, instead of the data's
    std::optional<uint16_t> declaredLocalExtraLength; // in the local header, which holds no extra bytes
    std::vector<uint8_t> centralExtra;   // appended to the central header's extra field
    std::string comment;                 // the central header's file comment
    std::optional<uint16_t> declaredCommentLength;
};

struct TestZipOptions {
    bool zip64EndRecord = false;
    std::string comment;
    std::optional<uint64_t> declaredEntryCount; // in the end records
    std::optional<std::vector<uint8_t>> digitalSignature; // a signature record after the central headers
};

/// Compresses with raw deflate (no zlib wrapper).
std::vector<uint8_t> rawDeflate(const std::vector<uint8_t>& data);
/// Compresses as one zstd frame.
std::vector<uint8_t> zstdFrame(const std::vector<uint8_t>& data);
/// Builds the whole archive in memory.
std::vector<uint8_t> writeTestZip(const std::vector<TestZipEntry>& entries, const TestZipOptions& options = {});
std::vector<uint8_t> bytesOf(const std::string& text);
/// Deterministic pseudo-random bytes with some repetition so that they compress.
std::vector<uint8_t> sampleBytes(size_t size, uint32_t seed);

} // namespace velkor::zip::test
