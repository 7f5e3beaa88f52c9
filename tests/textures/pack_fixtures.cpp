/*
 * Builds the inputs of the texture tests in memory, byte by byte, and gives a test a folder to
 * write them to. DDS files and low-mip records store numbers low byte first through put32 and
 * push32, while PNG chunks store them high byte first through pushBigEndian. The hand-made PNGs
 * are a signature followed by the output of pngChunk, and ordinary ones come from stb_image_write.
 * The builders mostly write what they are told without checking it, so a test can also describe a
 * file that contradicts itself.
 */
#include "pack_fixtures.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <zlib.h>

#include <fstream>
#include <unistd.h>

namespace QELD::test {
namespace fs = std::filesystem;

namespace {
void put32(Bytes& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) {
        out[at + i] = uint8_t(v >> (8 * i));
    }
}
// Grows the buffer first, because put32 only writes over bytes that exist.
void push32(Bytes& out, uint32_t v) {
    out.resize(out.size() + 4);
    put32(out, out.size() - 4, v);
}
} // namespace

// The folder name joins the process id with the suite and test names, so parallel test processes
// stay apart. It needs a running test, as current_test_info() is null outside one, and two objects
// alive in the same test would share one folder.
TempDir::TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::temp_directory_path() /
            ("qeld_textures_" + std::to_string(getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    // Clears what an earlier process with the same id may have left when it ended without running
    // the destructor.
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    // With an error code, a failed removal is not thrown out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void TempDir::write(const std::string& relative, const Bytes& bytes) const {
    const fs::path file = path_ / relative;
    fs::create_directories(file.parent_path());
    // Binary mode keeps the bytes exact, with no newline translation, for the text overload too.
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void TempDir::write(const std::string& relative, const std::string& text) const {
    write(relative, Bytes(text.begin(), text.end()));
}

Bytes makeDDS(const DDSFile& f) {
    // 128 bytes are the 4-byte magic and the 124-byte header; the extension adds 20. Zero filling
    // covers the fields not set below, such as those at offsets 20 and 144.
    Bytes out(f.extended ? 148 : 128, 0);
    put32(out, 0, 0x20534444);
    put32(out, 4, 124);
    put32(out, 8, f.flags);
    put32(out, 12, f.height);
    put32(out, 16, f.width);
    put32(out, 24, f.depth);
    put32(out, 28, f.mipCount);
    put32(out, 76, 32);
    put32(out, 80, f.pixelFlags);
    // An extended file ignores f.fourCC.
    put32(out, 84, f.extended ? 0x30315844 : f.fourCC);
    put32(out, 88, f.bitCount);
    put32(out, 92, f.red);
    put32(out, 96, f.green);
    put32(out, 100, f.blue);
    put32(out, 104, f.alpha);
    put32(out, 108, 0x1000);
    put32(out, 112, f.caps2);
    if (f.extended) {
        // Replaces the flags written above, adding the FourCC bit so that the code at 84 counts
        // even if the caller left it out: 0x41 becomes 0x45.
        put32(out, 80, f.pixelFlags | 0x4);
        put32(out, 128, f.dxgiFormat);
        put32(out, 132, f.resourceDimension);
        put32(out, 136, f.miscFlags);
        put32(out, 140, f.arraySize);
    }
    out.insert(out.end(), f.data.begin(), f.data.end());
    return out;
}

Bytes makePNG(uint32_t width, uint32_t height, const Bytes& rgba) {
    Bytes out;
    // The writer hands its output to this callback with &out as context; appending keeps the
    // result right however many pieces arrive.
    const auto append = [](void* context, void* data, int size) {
        auto* bytes = static_cast<Bytes*>(context);
        bytes->insert(bytes->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    };
    // The last argument is the row stride, so rgba must hold width * height * 4 bytes. The writer
    // returns 0 on failure.
    EXPECT_NE(stbi_write_png_to_func(append, &out, int(width), int(height), 4, rgba.data(), int(width) * 4), 0);
    return out;
}

Bytes makeBlankPNG(uint32_t width, uint32_t height) {
    Bytes out;
    const auto append = [](void* context, void* data, int size) {
        auto* bytes = static_cast<Bytes*>(context);
        bytes->insert(bytes->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    };
    // Widening before the multiplication matters for large images: 65536 x 65536 would wrap to 0
    // in 32 bits.
    const Bytes pixels(size_t(width) * height, 0);
    EXPECT_NE(stbi_write_png_to_func(append, &out, int(width), int(height), 1, pixels.data(), int(width)), 0);
    return out;
}

Bytes patternPixels(uint32_t width, uint32_t height, uint32_t seed) {
    Bytes pixels(size_t(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i++) {
        // With seed 1 the bytes run 1, 8, 15, 22. The sequence repeats after 256 bytes, so rows
        // are identical when the width is a multiple of 64.
        pixels[i] = uint8_t(i * 7 + seed);
    }
    return pixels;
}

namespace {

void pushBigEndian(Bytes& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

const Bytes kPNGSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

Bytes pngHeader(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colourType) {
    Bytes data;
    pushBigEndian(data, width);
    pushBigEndian(data, height);
    // The three zeros are the compression, filter and interlace methods, which makes 13 bytes of
    // data and a 25-byte chunk.
    data.insert(data.end(), {bitDepth, colourType, 0, 0, 0});
    return pngChunk("IHDR", data);
}

} // namespace

// Reads exactly four characters of type. Empty data is fine and gives a 12-byte chunk, as IEND
// needs.
Bytes pngChunk(const char* type, const Bytes& data) {
    Bytes out;
    pushBigEndian(out, uint32_t(data.size()));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and the data but not the length, hence the start at 4 and the size
    // plus 4.
    pushBigEndian(out, uint32_t(crc32(0, out.data() + 4, uInt(data.size() + 4))));
    return out;
}

Bytes pngHeaderOnly(uint32_t width, uint32_t height) {
    Bytes out = kPNGSignature;
    const Bytes header = pngHeader(width, height, 8, 6); // 8-bit RGBA
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), 64, 0x5A);
    return out;
}

Bytes makeIndexedPNG(uint32_t width, uint32_t height, uint8_t bitDepth, const Bytes& indices, const Bytes& palette,
                     const Bytes& alphas) {
    // Rows of packed indices, each after a filter byte of 0.
    Bytes rows;
    // Pixels per byte, 8 at depth 1 and 1 at depth 8; a depth that does not divide 8 would break
    // the packing.
    const uint32_t perByte = 8 / bitDepth;
    for (uint32_t y = 0; y < height; y++) {
        rows.push_back(0);
        for (uint32_t x = 0; x < width; x += perByte) {
            uint8_t packed = 0;
            for (uint32_t k = 0; k < perByte; k++) {
                // Past the right edge the spare bits of the last byte are filled with index 0.
                const uint8_t index = x + k < width ? indices[size_t(y) * width + x + k] : 0;
                // The leftmost pixel takes the highest bits: at depth 2, indices 1, 2, 3 give 0x40
                // | 0x20 | 0x0C = 0x6C. An index too large for the depth would spill into its
                // neighbour.
                packed |= uint8_t(index << (8 - bitDepth * (k + 1)));
            }
            rows.push_back(packed);
        }
    }
    // compress needs room for the worst case and then stores the real size here, which the resize
    // below trims to.
    uLongf compressedSize = compressBound(uLong(rows.size()));
    Bytes compressed(compressedSize);
    EXPECT_EQ(compress(compressed.data(), &compressedSize, rows.data(), uLong(rows.size())), Z_OK);
    compressed.resize(compressedSize);
    Bytes out = kPNGSignature;
    for (const Bytes& chunk : {pngHeader(width, height, bitDepth, 3), pngChunk("PLTE", palette)}) {
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    // PNG wants tRNS after PLTE and before IDAT, so it is added between the two loops.
    if (!alphas.empty()) {
        const Bytes chunk = pngChunk("tRNS", alphas);
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    for (const Bytes& chunk : {pngChunk("IDAT", compressed), pngChunk("IEND", {})}) {
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

std::vector<std::pair<std::string, size_t>> pngChunks(const Bytes& png) {
    std::vector<std::pair<std::string, size_t>> chunks;
    // Starts after the 8-byte signature, which is not checked. Each step adds 12 bytes for length,
    // type and CRC to the data, so a 13-byte IHDR at 8 leads to 33. A chunk whose length runs past
    // the end is still listed, and then the loop stops.
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 |
                                png[at + 3];
        chunks.emplace_back(std::string(png.begin() + std::ptrdiff_t(at) + 4, png.begin() + std::ptrdiff_t(at) + 8),
                            at);
        at += 12 + size_t(length);
    }
    return chunks;
}

// The mip count comes from mipSizes alone, so rowPitches needs as many entries or a reader will
// look for the path in the wrong place.
void appendLowMipRecord(Bytes& file, const LowMipRecord& r) {
    push32(file, r.magic);
    push32(file, r.version);
    push32(file, r.width);
    push32(file, r.height);
    push32(file, r.format);
    push32(file, uint32_t(r.mipSizes.size()));
    push32(file, uint32_t(r.path.size()));
    for (uint32_t size : r.mipSizes) {
        push32(file, size);
    }
    for (uint32_t pitch : r.rowPitches) {
        push32(file, pitch);
    }
    file.insert(file.end(), r.path.begin(), r.path.end());
    for (uint32_t size : r.mipSizes) {
        // Rounds the size of the whole file, not of the record: 1000 grows to 1024 and 1024 stays.
        // A record without mips gets no padding, so the next one may start at any offset.
        file.resize((file.size() + 511) / 512 * 512, 0);
        for (uint32_t i = 0; i < size; i++) file.push_back(uint8_t(r.pattern ? r.fill + i * 7 : r.fill));
    }
}

} // namespace QELD::test
