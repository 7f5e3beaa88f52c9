#include <qeld/textures/png.h>

#include <stb_image.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

namespace QELD::PNG {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kPaletteColourType = 3;

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

void putBe32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

bool isType(const uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// The chunk's type as text, unprintable bytes as '?'.
std::string typeName(const uint8_t* type) {
    std::string name(reinterpret_cast<const char*>(type), 4);
    for (char& c : name) {
        if (c < 0x21 || c > 0x7E) c = '?';
    }
    return name;
}

template <typename... Args>
std::string format(const char* text, Args... args) {
    char buffer[160];
    std::snprintf(buffer, sizeof(buffer), text, args...);
    return buffer;
}

// What the walk learnt of a file that passed it.
struct Layout {
    Header header;
    size_t paletteAt = 0;     // offset of the (last) PLTE chunk, 0 without one
    uint32_t paletteSize = 0; // its data bytes
};

std::string sizeProblem(const Header& layout, uint32_t maxDimension) {
    if (layout.width == 0 || layout.height == 0 || layout.width > maxDimension || layout.height > maxDimension) {
        return format("a PNG image of %ux%u pixels, outside 1 to %u a side", layout.width, layout.height, maxDimension);
    }
    if (uint64_t(layout.width) * layout.height > kMaxPNGPixels) {
        return format("a PNG image of %ux%u pixels, more than the %llu an image may decode to", layout.width,
                      layout.height, static_cast<unsigned long long>(kMaxPNGPixels));
    }
    return {};
}

std::string chunkPastTheEnd(const uint8_t* type, size_t at) {
    return format("chunk %s at offset %zu runs past the end of the file", typeName(type).c_str(), at);
}

std::string badCRC(const uint8_t* type, size_t at) {
    return format("chunk %s at offset %zu fails its CRC", typeName(type).c_str(), at);
}

// The signature and the header chunk, the first kHeaderEnd bytes of a file of `fileSize`.
std::string readHeader(const uint8_t* data, size_t available, uint64_t fileSize, uint32_t maxDimension,
                       Header& header) {
    if (fileSize < sizeof(kSignature) || available < sizeof(kSignature) ||
        std::memcmp(data, kSignature, sizeof(kSignature)) != 0) {
        return "missing PNG signature";
    }
    constexpr size_t at = sizeof(kSignature);
    if (fileSize - at < 12 || available < at + 8) {
        return "missing PNG header chunk";
    }
    const uint32_t length = be32(data + at);
    const uint8_t* type = data + at + 4;
    if (length > fileSize - at - 12) {
        return chunkPastTheEnd(type, at);
    }
    if (!isType(type, "IHDR") || length != 13 || available < kHeaderEnd) return "missing PNG header chunk";
    header.width = be32(type + 4);
    header.height = be32(type + 8);
    header.bitDepth = type[12];
    header.colourType = type[13];
    header.interlace = type[16];
    if (uint32_t(crc32_z(0, type, size_t(length) + 4)) != be32(type + 4 + length)) {
        return badCRC(type, at);
    }
    // The header's size is judged before the rest of the file is walked.
    return sizeProblem(header, maxDimension);
}

std::string walk(const uint8_t* data, size_t size, uint32_t maxDimension, Layout& layout) {
    std::string problem = readHeader(data, size, size, maxDimension, layout.header);
    if (!problem.empty()) return problem;
    // The decoder grows its buffer to the length a chunk claims before reading it, so a few bytes
    // could claim gigabytes: every chunk must lie inside the file.
    for (size_t at = kHeaderEnd; size - at >= 12;) {
        const uint32_t length = be32(data + at);
        const uint8_t* type = data + at + 4;
        if (length > size - at - 12) {
            return chunkPastTheEnd(type, at);
        }
        const bool critical = isType(type, "IHDR") || isType(type, "PLTE") || isType(type, "IDAT") ||
                              isType(type, "IEND");
        if (critical && uint32_t(crc32_z(0, type, size_t(length) + 4)) != be32(type + 4 + length)) {
            return badCRC(type, at);
        }
        if (isType(type, "PLTE")) {
            layout.paletteAt = at;
            layout.paletteSize = length;
        }
        if (isType(type, "IEND")) break;
        at += 12 + size_t(length);
    }
    return {};
}

// The file with its PLTE chunk holding every entry the bit depth can index, the new ones opaque
// black (the decoder makes palette entries opaque unless tRNS says otherwise); empty when the
// palette needs no padding.
std::vector<uint8_t> padPalette(const uint8_t* data, size_t size, const Layout& layout) {
    const uint8_t bitDepth = layout.header.bitDepth;
    const bool depthIndexes = bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
    if (layout.header.colourType != kPaletteColourType || layout.paletteAt == 0 || !depthIndexes ||
        layout.paletteSize % 3 != 0 || layout.paletteSize / 3 >= (1u << bitDepth)) {
        return {};
    }
    const uint32_t paddedSize = 3u << bitDepth;
    std::vector<uint8_t> out(data, data + layout.paletteAt);
    out.reserve(size + paddedSize);
    putBe32(out, paddedSize);
    const size_t typeAt = out.size();
    const uint8_t* entries = data + layout.paletteAt + 8;
    out.insert(out.end(), {'P', 'L', 'T', 'E'});
    out.insert(out.end(), entries, entries + layout.paletteSize);
    out.resize(out.size() + paddedSize - layout.paletteSize, 0);
    putBe32(out, uint32_t(crc32_z(0, out.data() + typeAt, size_t(paddedSize) + 4)));
    const size_t after = layout.paletteAt + 12 + layout.paletteSize;
    out.insert(out.end(), data + after, data + size);
    return out;
}

} // namespace

void FreePixels::operator()(uint8_t* pixels) const { stbi_image_free(pixels); }

std::string check(const uint8_t* data, size_t size, uint32_t maxDimension) {
    Layout layout;
    return walk(data, size, maxDimension, layout);
}

std::string checkHeader(const uint8_t* data, size_t available, uint64_t fileSize, uint32_t maxDimension,
                        Header& out) {
    out = {};
    return readHeader(data, available, fileSize, maxDimension, out);
}

uint64_t largestFileSize(const Header& header) {
    // Samples of a pixel: grey 1, RGB 3, palette 1, grey and alpha 2, RGBA 4.
    static constexpr uint8_t kSamples[7] = {1, 0, 3, 1, 2, 0, 4};
    const uint64_t samples = header.colourType < 7 && kSamples[header.colourType] != 0 ? kSamples[header.colourType] : 4;
    const uint64_t bits = samples * std::max<uint8_t>(header.bitDepth, 16);
    const uint64_t rowBytes = (uint64_t(header.width) * bits + 7) / 8;
    // An interlaced image stores seven passes, each of whose rows may start a byte of its own
    // and a filter byte: a few rows' worth more than a plain one.
    const uint64_t rows = uint64_t(header.height) + (header.interlace != 0 ? uint64_t(header.height) + 16 : 0);
    const uint64_t filtered = rows * (rowBytes + 2);
    // Stored uncompressed and framed in small chunks the data stays below twice its size; the
    // ancillary chunks (text, colour profiles) get room of their own.
    return kHeaderEnd + 2 * filtered + kAncillaryAllowance;
}

std::string decode(const uint8_t* data, size_t size, uint32_t maxDimension, Image& out) {
    out = {};
    Layout layout;
    std::string problem = walk(data, size, maxDimension, layout);
    if (!problem.empty()) return problem;
    const std::vector<uint8_t> padded = padPalette(data, size, layout);
    if (!padded.empty()) {
        data = padded.data();
        size = padded.size();
    }
    if (size > size_t(INT_MAX)) return "the file is larger than the decoder reads";
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<uint8_t[], FreePixels> pixels(stbi_load_from_memory(data, int(size), &width, &height, &channels, 4));
    if (pixels == nullptr) {
        const char* reason = stbi_failure_reason();
        return std::string("the decoder refuses it: ") + (reason != nullptr ? reason : "no reason given");
    }
    if (uint32_t(width) != layout.header.width || uint32_t(height) != layout.header.height) {
        return format("the decoder gives %dx%d pixels, not the header's %ux%u", width, height, layout.header.width,
                      layout.header.height);
    }
    out.pixels = std::move(pixels);
    out.width = layout.header.width;
    out.height = layout.header.height;
    return {};
}

} // namespace QELD::PNG
