#include <qeld/textures/png.h>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace QELD::PNG {
namespace {

// What one decode may hold at once. Each block the decoder takes carries its size and the number
// of the decode that took it, so that freeing a block of another decode (the pixels of an image
// returned earlier, on this thread or another) leaves this one's count alone.
struct Budget {
    uint64_t id = 0;
    uint64_t limit = 0;
    uint64_t held = 0;
    bool refused = false;
};

thread_local Budget* currentBudget = nullptr;
std::atomic<uint64_t> decodeCount{0};

struct alignas(16) BlockHeader {
    uint64_t size;
    uint64_t decode;
};

bool withinBudget(uint64_t release, uint64_t take) {
    Budget* budget = currentBudget;
    if (budget == nullptr) return true;
    if (budget->held - release > budget->limit || take > budget->limit - (budget->held - release)) {
        budget->refused = true;
        return false;
    }
    return true;
}

void* finishBlock(void* memory, uint64_t size) {
    if (memory == nullptr) return nullptr;
    auto* header = static_cast<BlockHeader*>(memory);
    header->size = size;
    header->decode = currentBudget != nullptr ? currentBudget->id : 0;
    if (currentBudget != nullptr) currentBudget->held += size;
    return header + 1;
}

// The share of the current decode in a block about to be freed or moved.
uint64_t heldFor(const BlockHeader* header) {
    return currentBudget != nullptr && header->decode == currentBudget->id ? header->size : 0;
}

void* boundedMalloc(size_t size) {
    if (size > SIZE_MAX - sizeof(BlockHeader) || !withinBudget(0, size)) return nullptr;
    return finishBlock(std::malloc(size + sizeof(BlockHeader)), size);
}

void boundedFree(void* memory) {
    if (memory == nullptr) return;
    BlockHeader* header = static_cast<BlockHeader*>(memory) - 1;
    if (currentBudget != nullptr) currentBudget->held -= heldFor(header);
    std::free(header);
}

void* boundedRealloc(void* memory, size_t size) {
    if (memory == nullptr) return boundedMalloc(size);
    BlockHeader* header = static_cast<BlockHeader*>(memory) - 1;
    const uint64_t release = heldFor(header);
    // A refusal leaves the block as it was, as realloc does; the decoder then frees it.
    if (size > SIZE_MAX - sizeof(BlockHeader) || !withinBudget(release, size)) return nullptr;
    void* moved = std::realloc(header, size + sizeof(BlockHeader));
    if (moved == nullptr) return nullptr;
    if (currentBudget != nullptr) currentBudget->held -= release;
    return finishBlock(moved, size);
}

} // namespace
} // namespace QELD::PNG

// The PNG decoder, built here from the system's header so that every block it takes is counted
// against the decode's budget: image data may inflate without end, and only what the header
// needs is given.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_MALLOC(size) QELD::PNG::boundedMalloc(size)
#define STBI_REALLOC(memory, size) QELD::PNG::boundedRealloc(memory, size)
#define STBI_FREE(memory) QELD::PNG::boundedFree(memory)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb_image.h>
#pragma GCC diagnostic pop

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
    bool emptyImageChunkFirst = false; // an IDAT chunk of no bytes comes before any with some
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
    bool imageData = false;
    size_t at = kHeaderEnd;
    while (size - at >= 12) {
        const uint32_t length = be32(data + at);
        const uint8_t* type = data + at + 4;
        if (length > size - at - 12) {
            return chunkPastTheEnd(type, at);
        }
        if (isType(type, "IDAT")) {
            layout.emptyImageChunkFirst |= length == 0 && !imageData;
            imageData |= length != 0;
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
        if (isType(type, "IEND")) return {};
        at += 12 + size_t(length);
    }
    // Without IEND the decoder reads on into the bytes left, and past them: they must not start
    // a chunk it cannot hold.
    if (at == size) return {};
    if (size - at >= 8) return chunkPastTheEnd(data + at + 4, at);
    return format("the file ends inside a chunk header at offset %zu", at);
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

// Removes the IDAT chunks of no bytes that come before the first with some from a file that
// passed the walk: the decoder would copy their nothing into an image-data buffer it has not
// made yet.
void dropEmptyImageChunks(std::vector<uint8_t>& file) {
    for (size_t at = kHeaderEnd; file.size() - at >= 12;) {
        const uint32_t length = be32(file.data() + at);
        const uint8_t* type = file.data() + at + 4;
        if (isType(type, "IDAT") && length != 0) break;
        if (isType(type, "IEND")) break;
        if (isType(type, "IDAT")) {
            file.erase(file.begin() + std::ptrdiff_t(at), file.begin() + std::ptrdiff_t(at + 12));
            continue;
        }
        at += 12 + size_t(length);
    }
}

// The most the decoder may hold at once for an image of this header read from `fileSize` bytes:
// the image data gathered from its chunks (in a buffer that doubles from 4 KiB), the inflated
// rows (in a buffer that doubles from the decoder's guess, the size of a plain image's rows,
// until they fit), two images of up to four 16-bit samples a pixel (the rows unfiltered and
// their conversion), and room for rounding.
uint64_t decoderBudget(const Header& header, uint64_t fileSize) {
    const uint64_t gathered = std::max<uint64_t>(4096, 2 * fileSize);
    // Samples the decoder inflates a pixel to: palette indexes are one.
    const uint64_t components =
        header.colourType == kPaletteColourType ? 1 : uint64_t(header.colourType & 2 ? 3 : 1) + (header.colourType & 4 ? 1 : 0);
    const uint64_t guess = std::max<uint64_t>(
        1, (uint64_t(header.width) * header.bitDepth + 7) / 8 * header.height * components + header.height);
    uint64_t inflated = guess;
    while (inflated < filteredSize(header)) inflated *= 2;
    const uint64_t image = uint64_t(header.width) * header.height * 8;
    return gathered + inflated + 2 * image + (uint64_t(64) << 10);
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

uint64_t filteredSize(const Header& header) {
    // Samples of a pixel: grey 1, RGB 3, palette 1, grey and alpha 2, RGBA 4; a header the
    // decoder will refuse counts as four 16-bit samples.
    static constexpr uint8_t kSamples[7] = {1, 0, 3, 1, 2, 0, 4};
    const uint64_t samples = header.colourType < 7 && kSamples[header.colourType] != 0 ? kSamples[header.colourType] : 4;
    const uint8_t depth = header.bitDepth;
    const bool knownDepth = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    const uint64_t bits = samples * (knownDepth ? depth : 16);
    const auto rows = [bits](uint64_t width, uint64_t height) {
        return width == 0 || height == 0 ? 0 : height * (1 + (width * bits + 7) / 8);
    };
    if (header.interlace == 0) {
        return rows(header.width, header.height);
    }
    // The seven passes, each a smaller image of its own rows.
    static constexpr uint8_t kStartX[7] = {0, 4, 0, 2, 0, 1, 0}, kStartY[7] = {0, 0, 4, 0, 2, 0, 1};
    static constexpr uint8_t kStepX[7] = {8, 8, 4, 4, 2, 2, 1}, kStepY[7] = {8, 8, 8, 4, 4, 2, 2};
    uint64_t total = 0;
    for (int pass = 0; pass < 7; pass++) {
        const auto across = [](uint32_t size, uint32_t start, uint32_t step) {
            return size > start ? (uint64_t(size) - start + step - 1) / step : 0;
        };
        total += rows(across(header.width, kStartX[pass], kStepX[pass]),
                      across(header.height, kStartY[pass], kStepY[pass]));
    }
    return total;
}

uint64_t largestFileSize(const Header& header) {
    // The filtered rows deflated at worst: fixed codes spend up to 9 bits on a byte, and stored
    // blocks 5 bytes of framing on each 65535, behind the zlib stream's 2-byte header and
    // 4-byte checksum.
    const uint64_t filtered = filteredSize(header);
    const uint64_t deflated = filtered + filtered / 8 + 5 * (filtered / 65535 + 1) + 6 + 8;
    // Every byte of it may sit in an IDAT chunk of its own, 12 bytes of framing each; the IEND
    // chunk closes the file.
    return kHeaderEnd + 13 * deflated + kAncillaryAllowance + 12;
}

std::string decode(const uint8_t* data, size_t size, uint32_t maxDimension, Image& out) {
    out = {};
    Layout layout;
    std::string problem = walk(data, size, maxDimension, layout);
    if (!problem.empty()) return problem;
    std::vector<uint8_t> rewritten = padPalette(data, size, layout);
    if (layout.emptyImageChunkFirst) {
        if (rewritten.empty()) rewritten.assign(data, data + size);
        dropEmptyImageChunks(rewritten);
    }
    if (!rewritten.empty()) {
        data = rewritten.data();
        size = rewritten.size();
    }
    if (size > size_t(INT_MAX)) return "the file is larger than the decoder reads";
    int width = 0, height = 0, channels = 0;
    Budget budget;
    budget.id = ++decodeCount;
    budget.limit = decoderBudget(layout.header, size);
    struct Scope {
        Budget* outer;
        explicit Scope(Budget* budget) : outer(currentBudget) { currentBudget = budget; }
        ~Scope() { currentBudget = outer; }
    };
    std::unique_ptr<uint8_t[], FreePixels> pixels;
    {
        const Scope scope(&budget);
        pixels.reset(stbi_load_from_memory(data, int(size), &width, &height, &channels, 4));
    }
    if (pixels == nullptr) {
        if (budget.refused) {
            return format("its image data asks the decoder for more than the %llu bytes a %ux%u image needs",
                          static_cast<unsigned long long>(budget.limit), layout.header.width, layout.header.height);
        }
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
