#include <qeld/textures/tmem_hasher.h>

#include "xxh3_two_part.h"

#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>
#if defined(__x86_64__)
// Picks the widest vector unit of the running CPU; the results equal the plain functions'.
#define XXH_DISPATCH_DISABLE_REPLACE
#include <xxh_x86dispatch.h>
#define QELD_XXH3_64 XXH3_64bits_dispatch
#define QELD_XXH3_64_UPDATE XXH3_64bits_update_dispatch
#else
#define QELD_XXH3_64 XXH3_64bits
#define QELD_XXH3_64_UPDATE XXH3_64bits_update
#endif

#include <algorithm>
#include <bit>
#include <cstring>

namespace QELD {
namespace {

// All state of one hash; lives on the caller's stack.
class HashFeeder {
public:
    static constexpr size_t kDirectLength = 1024;

    HashFeeder(const uint8_t* tmem, uint32_t version, bool markUsage)
        : tmem_(tmem), version_(version), markUsage_(markUsage) {}

    void append(const uint8_t* bytes, size_t length) {
        if (!streaming_) {
            // The first long run is hashed where it lies, with what follows staged behind it: the
            // two-part hash is as fast as the one-shot hash, the streaming state is not.
            if (head_ == nullptr && fill_ == 0 && length >= kDirectLength) {
                head_ = bytes;
                headLength_ = length;
                return;
            }
            if (fill_ + length <= sizeof(buffer_)) {
                memcpy(buffer_ + fill_, bytes, length);
                fill_ += length;
                return;
            }
            startStreaming();
        }
        // Long runs go to the streaming state straight from TMEM: the digest is the same and the
        // copy into the staging buffer would cost as much as the hashing.
        if (length >= kDirectLength || fill_ + length > sizeof(buffer_)) {
            flush();
            if (length >= kDirectLength) {
                QELD_XXH3_64_UPDATE(&state_, bytes, length);
                return;
            }
        }
        memcpy(buffer_ + fill_, bytes, length);
        fill_ += length;
    }

    // Texel bytes: these also mark which palette entries are in use.
    void appendTexels(uint32_t address, uint32_t length) {
        if (length == 0) {
            return;
        }
        const uint8_t* bytes = tmem_ + address;
        if (markUsage_) {
            if (!marksCleared_) {
                memset(marks_, 0, sizeof(marks_));
                marksCleared_ = true;
            }
            for (uint32_t i = 0; i < length; i++) {
                marks_[bytes[i]] = 1;
            }
        }
        append(bytes, length);
    }

    // One span of the window [base, base + window): wraps once to offset 0, never feeding more
    // than the window; odd rows of version 4 and later take a partial last word from its swapped half.
    void feedSpan(uint32_t offset, uint32_t length, uint32_t base, bool oddRow, uint32_t window) {
        // 64-bit test: a length near 2^32 (height 0 in the single-span layout) must not wrap the sum.
        if (uint64_t(offset) + length > window) {
            appendTexels(base + offset, window - offset);
            length = std::min(length - (window - offset), offset);
            offset = 0;
        }
        if (!oddRow || version_ < 4) {
            appendTexels(base + offset, length);
            return;
        }
        const uint32_t full = length & ~7u;
        const uint32_t rest = length - full;
        appendTexels(base + offset, full);
        const uint32_t p = base + offset + full;
        if (rest >= 5) {
            appendTexels(p, rest - 4);
            appendTexels(p + 4, 4);
        } else if (rest >= 1) {
            appendTexels(p + 4, rest);
        }
    }

    bool anyMarked() const { return marksCleared_; }
    bool marked(uint32_t value) const { return marksCleared_ && marks_[value] != 0; }

    uint64_t digest() {
        if (!streaming_) {
            return head_ != nullptr ? xxh3TwoPart(head_, headLength_, buffer_, fill_) : QELD_XXH3_64(buffer_, fill_);
        }
        flush();
        return XXH3_64bits_digest(&state_);
    }

private:
    // Moves what was fed so far into a new streaming state.
    void startStreaming() {
        XXH3_INITSTATE(&state_);
        XXH3_64bits_reset_withSeed(&state_, 0);
        streaming_ = true;
        if (head_ != nullptr) {
            QELD_XXH3_64_UPDATE(&state_, head_, headLength_);
            head_ = nullptr;
        }
        flush();
    }
    void flush() {
        QELD_XXH3_64_UPDATE(&state_, buffer_, fill_);
        fill_ = 0;
    }

    const uint8_t* tmem_;
    uint32_t version_;
    bool markUsage_;
    bool marksCleared_ = false;
    bool streaming_ = false;
    const uint8_t* head_ = nullptr;
    size_t headLength_ = 0;
    size_t fill_ = 0;
    uint8_t marks_[256];
    uint8_t buffer_[8192];
    XXH3_state_t state_;
};

// Where the texel rows lie in TMEM.
struct RowLayout {
    bool rgba32;
    uint32_t window;
    uint32_t rowBytes;
    uint32_t stride;
    uint32_t start;

    RowLayout(const TileDescriptor& tile, uint16_t width, uint32_t tlut, uint32_t version)
        : rgba32(tile.fmt == 0 && tile.siz == 3),
          window((rgba32 || (version >= 3 && tlut != 0)) ? 2048 : 4096),
          rowBytes(std::max((uint32_t(width) << (rgba32 ? 2 : tile.siz)) >> 1, 1u)),
          stride(uint32_t(tile.line) * 8),
          start((uint32_t(tile.tmem) * 8) & (window - 1)) {}
};

// Runs that wrap, rows further apart than they are long and palettes: staged through the
// feeder, whose large state stays out of the direct path's frame.
[[gnu::noinline]] uint64_t hashFed(const uint8_t* tmem, const TileDescriptor& tile, uint16_t width, uint16_t height,
                                   uint32_t tlut, uint32_t version, const uint8_t* trailer, size_t trailerLength) {
    const RowLayout layout(tile, width, tlut, version);
    const auto [rgba32, window, rowBytes, stride, start] = layout;
    HashFeeder feeder(tmem, version, version >= 5 && tlut != 0);
    const int halves = rgba32 ? 2 : 1;
    for (int half = 0; half < halves; half++) {
        const uint32_t base = half == 0 ? 0 : 2048;
        if (version < 2 || stride <= rowBytes) {
            feeder.feedSpan(start, stride * (uint32_t(height) - 1) + rowBytes, base, false, window);
        } else {
            for (uint32_t row = 0; row < height; row++) {
                feeder.feedSpan((start + row * stride) & (window - 1), rowBytes, base, (row & 1) != 0, window);
            }
        }
    }

    if (tlut != 0) {
        // The palette number has 4 bits; masking keeps the palette inside TMEM.
        const uint32_t paletteBase = tile.siz == 0 ? 2048 + (tile.palette & 0xFu) * 128 : 2048;
        if (version < 5) {
            feeder.append(tmem + paletteBase, tile.siz == 0 ? 128 : 2048);
        } else {
            bool used[256] = {};
            const uint32_t entries = tile.siz == 0 ? 16 : 256;
            for (uint32_t value = 0; value < 256; value++) {
                if (feeder.marked(value)) {
                    if (tile.siz == 0) {
                        used[value >> 4] = true;
                        used[value & 0xF] = true;
                    } else {
                        used[value] = true;
                    }
                }
            }
            // Runs of consecutive used entries are fed in one piece.
            for (uint32_t k = 0; k < entries;) {
                if (!used[k]) {
                    k++;
                    continue;
                }
                uint32_t end = k + 1;
                while (end < entries && used[end]) {
                    end++;
                }
                feeder.append(tmem + paletteBase + k * 8, (end - k) * 8);
                k = end;
            }
        }
    }

    feeder.append(trailer, trailerLength);
    return feeder.digest();
}

} // namespace

uint64_t TMEMHasher::hash(const uint8_t* tmem, const TileDescriptor& tile, uint16_t width, uint16_t height,
                          uint32_t tlut, uint32_t version) {
    uint8_t trailer[12];
    if constexpr (std::endian::native == std::endian::little) {
        // The fields' own bytes are the little-endian trailer: four stores instead of twelve.
        const uint16_t line = tile.line;
        memcpy(trailer, &width, 2);
        memcpy(trailer + 2, &height, 2);
        memcpy(trailer + 4, &tlut, 4);
        memcpy(trailer + 8, &line, 2);
    } else {
        const uint8_t fields[10] = {uint8_t(width), uint8_t(width >> 8),  uint8_t(height),     uint8_t(height >> 8),
                                    uint8_t(tlut),  uint8_t(tlut >> 8),   uint8_t(tlut >> 16), uint8_t(tlut >> 24),
                                    uint8_t(tile.line), uint8_t(tile.line >> 8)};
        memcpy(trailer, fields, sizeof(fields));
    }
    trailer[10] = tile.siz;
    trailer[11] = tile.fmt;

    // One run of texels that does not wrap and no palette: hashed where it lies, the trailer
    // behind it, without the feeder's staging.
    if (tlut == 0 && height > 0 && !(tile.fmt == 0 && tile.siz == 3)) {
        const RowLayout layout(tile, width, tlut, version);
        if (version < 2 || layout.stride <= layout.rowBytes) {
            const uint32_t length = layout.stride * (uint32_t(height) - 1) + layout.rowBytes;
            if (uint64_t(layout.start) + length <= layout.window) {
                return xxh3TwoPart(tmem + layout.start, length, trailer, sizeof(trailer));
            }
        }
    }
    return hashFed(tmem, tile, width, height, tlut, version, trailer, sizeof(trailer));
}

} // namespace QELD
