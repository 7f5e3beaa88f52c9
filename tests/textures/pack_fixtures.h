#pragma once
// Small packs made at test time: temporary folders, DDS files and low-mip cache records.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace QELD::test {

using Bytes = std::vector<uint8_t>;

/// A fresh folder under the temporary directory, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    /// Writes a file (creating its folders) below the folder.
    void write(const std::string& relative, const Bytes& bytes) const;
    void write(const std::string& relative, const std::string& text) const;

private:
    std::filesystem::path path_;
};

struct DDSFile {
    uint32_t width = 4, height = 4, depth = 0, mipCount = 1;
    uint32_t flags = 0x1007;
    uint32_t pixelFlags = 0x4; // FourCC
    uint32_t fourCC = 0x31545844; // "DXT1"
    uint32_t bitCount = 0, red = 0, green = 0, blue = 0, alpha = 0;
    uint32_t caps2 = 0;
    bool extended = false;
    uint32_t dxgiFormat = 0, resourceDimension = 3, miscFlags = 0, arraySize = 1;
    Bytes data; // appended after the header
};

/// The bytes of a DDS file (extended header when `extended`, which also sets the FourCC "DX10").
Bytes makeDDS(const DDSFile& file);

/// A PNG of width x height RGBA8 pixels (rows packed, top first).
Bytes makePNG(uint32_t width, uint32_t height, const Bytes& rgba);
/// A PNG of width x height black one-channel pixels (small however large it is).
Bytes makeBlankPNG(uint32_t width, uint32_t height);
/// Pixels whose every byte differs from its neighbours': byte i is (i * 7 + seed) & 0xFF.
Bytes patternPixels(uint32_t width, uint32_t height, uint32_t seed = 1);
/// The PNG signature and a header declaring width x height, then bytes that are no image data.
Bytes pngHeaderOnly(uint32_t width, uint32_t height);
/// One PNG chunk: its length, type, data and CRC.
Bytes pngChunk(const char* type, const Bytes& data);
/// A palette PNG of `bitDepth` (1, 2, 4 or 8) with one index per pixel (rows top first), the
/// palette's RGB triples, and a tRNS chunk when `alphas` is not empty.
Bytes makeIndexedPNG(uint32_t width, uint32_t height, uint8_t bitDepth, const Bytes& indices, const Bytes& palette,
                     const Bytes& alphas = {});
/// Where each chunk of a PNG starts, by type, in file order.
std::vector<std::pair<std::string, size_t>> pngChunks(const Bytes& png);

struct LowMipRecord {
    uint32_t magic = 0x434D4F4C, version = 3, width = 4, height = 4, format = 71;
    std::vector<uint32_t> mipSizes, rowPitches;
    std::string path;
    uint32_t fill = 0xAB; // mip bytes
    bool pattern = false; // byte i of a mip is (fill + i * 7) & 0xFF instead
};

/// Appends a record to a cache file, padding each mip to the next 512-byte file offset.
void appendLowMipRecord(Bytes& file, const LowMipRecord& record);

} // namespace QELD::test
