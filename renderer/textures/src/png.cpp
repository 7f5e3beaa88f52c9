#include <qeld/textures/png.h>

#include <stb_image.h>
#include <zlib.h>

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
    uint32_t width = 0, height = 0;
    uint8_t bitDepth = 0, colourType = 0;
    size_t paletteAt = 0;     // offset of the (last) PLTE chunk, 0 without one
    uint32_t paletteSize = 0; // its data bytes
};

std::string sizeProblem(const Layout& layout, uint32_t maxDimension) {
    if (layout.width == 0 || layout.height == 0 || layout.width > maxDimension || layout.height > maxDimension) {
        return format("a PNG image of %ux%u pixels, outside 1 to %u a side", layout.width, layout.height, maxDimension);
    }
    if (uint64_t(layout.width) * layout.height > kMaxPNGPixels) {
        return format("a PNG image of %ux%u pixels, more than the %llu an image may decode to", layout.width,
                      layout.height, static_cast<unsigned long long>(kMaxPNGPixels));
    }
    return {};
}

std::string walk(const uint8_t* data, size_t size, uint32_t maxDimension, Layout& layout) {
    if (size < sizeof(kSignature) || std::memcmp(data, kSignature, sizeof(kSignature)) != 0) {
        return "missing PNG signature";
    }
    bool header = false;
    // The decoder grows its buffer to the length a chunk claims before reading it, so a few bytes
    // could claim gigabytes: every chunk must lie inside the file.
    for (size_t at = sizeof(kSignature); size - at >= 12;) {
        const uint32_t length = be32(data + at);
        const uint8_t* type = data + at + 4;
        if (length > size - at - 12) {
            return format("chunk %s at offset %zu runs past the end of the file", typeName(type).c_str(), at);
        }
        if (!header) {
            if (!isType(type, "IHDR") || length != 13) return "missing PNG header chunk";
            header = true;
            layout.width = be32(type + 4);
            layout.height = be32(type + 8);
            layout.bitDepth = type[12];
            layout.colourType = type[13];
        }
        const bool critical = isType(type, "IHDR") || isType(type, "PLTE") || isType(type, "IDAT") ||
                              isType(type, "IEND");
        if (critical && uint32_t(crc32_z(0, type, size_t(length) + 4)) != be32(type + 4 + length)) {
            return format("chunk %s at offset %zu fails its CRC", typeName(type).c_str(), at);
        }
        // The header's size is judged before the rest of the file is walked.
        if (at == sizeof(kSignature)) {
            std::string problem = sizeProblem(layout, maxDimension);
            if (!problem.empty()) return problem;
        }
        if (isType(type, "PLTE")) {
            layout.paletteAt = at;
            layout.paletteSize = length;
        }
        if (isType(type, "IEND")) break;
        at += 12 + size_t(length);
    }
    return header ? std::string() : "missing PNG header chunk";
}

// The file with its PLTE chunk holding every entry the bit depth can index, the new ones opaque
// black (the decoder makes palette entries opaque unless tRNS says otherwise); empty when the
// palette needs no padding.
std::vector<uint8_t> padPalette(const uint8_t* data, size_t size, const Layout& layout) {
    const bool depthIndexes = layout.bitDepth == 1 || layout.bitDepth == 2 || layout.bitDepth == 4 || layout.bitDepth == 8;
    if (layout.colourType != kPaletteColourType || layout.paletteAt == 0 || !depthIndexes ||
        layout.paletteSize % 3 != 0 || layout.paletteSize / 3 >= (1u << layout.bitDepth)) {
        return {};
    }
    const uint32_t paddedSize = 3u << layout.bitDepth;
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
    if (uint32_t(width) != layout.width || uint32_t(height) != layout.height) {
        return format("the decoder gives %dx%d pixels, not the header's %ux%u", width, height, layout.width,
                      layout.height);
    }
    out.pixels = std::move(pixels);
    out.width = layout.width;
    out.height = layout.height;
    return {};
}

} // namespace QELD::PNG
