/*
 * Decodes a tile held in a TMEM image into tightly packed RGBA8 rows on the CPU. decodeTMEM
 * refuses unsupported format and size pairs first, then walks the texels row by row. Each texel's
 * bytes come through TexelReader, which applies the tile's start, row stride, odd-row exchange and
 * wrapping, and small helpers widen the fields to 8 bits. With a non-zero tlut, format 2 texels
 * become indices into the palette in the upper 2048 bytes.
 */
#include <qeld/textures/tmem_decoder.h>

#include <algorithm>

namespace QELD {
namespace {

struct RGBA {
    uint8_t r, g, b, a;
};

// Repeats the top bits in the low ones so that the full range is reached: 31 gives 255, and 16
// gives 128 | 4 = 132. The input must already be masked to 5 bits.
uint8_t expand5(uint32_t v) { return uint8_t((v << 3) | (v >> 2)); }
// The three bits are repeated to fill the byte: 5 gives 160 | 20 | 2 = 182, and 7 gives 255.
uint8_t expand3(uint32_t v) { return uint8_t((v << 5) | (v << 2) | (v >> 1)); }
uint8_t expand4(uint32_t v) { return uint8_t(v * 0x11); }

RGBA fromRGBA16(uint32_t c) {
    return {expand5((c >> 11) & 31), expand5((c >> 6) & 31), expand5((c >> 1) & 31), uint8_t((c & 1) ? 255 : 0)};
}
RGBA fromIA16(uint32_t c) {
    const uint8_t i = uint8_t(c >> 8);
    return {i, i, i, uint8_t(c)};
}
RGBA grey(uint8_t i, uint8_t a) { return {i, i, i, a}; }

class TexelReader {
public:
    TexelReader(const uint8_t* tmem, const TileDescriptor& tile) : tmem_(tmem), tile_(tile) {}

    // Byte of row t at byte offset x from the row's start; odd rows hold each 64-bit word with its
    // 32-bit halves exchanged. `mask` keeps the address inside its half or the whole of TMEM.
    uint8_t byteAt(uint32_t t, uint32_t x, uint32_t base, uint32_t mask) const {
        // The tile's start and stride count 64-bit words, hence the factors of 8. Rows therefore
        // begin on 8-byte boundaries, and flipping bit 2 below exchanges exactly the two halves of
        // a word.
        uint32_t address = uint32_t(tile_.tmem) * 8 + t * uint32_t(tile_.line) * 8 + x;
        if (t & 1) {
            address ^= 4;
        }
        return tmem_[base + (address & mask)];
    }
    // Big-endian. Both bytes go through byteAt, so the exchange and the wrap apply to each.
    uint32_t halfAt(uint32_t t, uint32_t x, uint32_t base, uint32_t mask) const {
        return (uint32_t(byteAt(t, x, base, mask)) << 8) | byteAt(t, x + 1, base, mask);
    }
    RGBA palette(uint32_t index, uint32_t tlut) const {
        // Entries are 8 bytes apart and the first two hold the colour. Index 255 ends up at 4088,
        // so the mask keeps the read inside TMEM.
        const uint32_t entry = 2048 + (index & 0xFF) * 8;
        const uint32_t c = (uint32_t(tmem_[entry]) << 8) | tmem_[entry + 1];
        return tlut == 0xC000 ? fromIA16(c) : fromRGBA16(c);
    }

private:
    const uint8_t* tmem_;
    const TileDescriptor& tile_;
};

// Keeps the low 9 bits as a signed value: 0x0FF stays 255, 0x100 becomes -256 and 0x1FF becomes
// -1.
int32_t signExtend9(int32_t value) { return (value & 0x100) != 0 ? (value | ~0x1FF) : (value & 0x1FF); }

} // namespace

void convertYUVTexel(const uint8_t yuv[4], const int32_t convert[4], uint8_t rgba[4]) {
    const int32_t u = int32_t(yuv[0]) - 128, v = int32_t(yuv[1]) - 128, y = yuv[2];
    int32_t k[4];
    // Adding 128 before the shift by 8 rounds to nearest. A coefficient of 175 becomes 351; with v
    // = 100 the red offset is (35100 + 128) >> 8 = 137.
    for (int i = 0; i < 4; i++) k[i] = 2 * signExtend9(convert[i]) + 1;
    const int32_t channels[3] = {y + ((k[0] * v + 128) >> 8), y + ((k[1] * u + k[2] * v + 128) >> 8),
                                 y + ((k[3] * u + 128) >> 8)};
    for (int i = 0; i < 3; i++) rgba[i] = uint8_t(std::clamp(channels[i], 0, 255));
    rgba[3] = uint8_t(y);
}

// The output needs width * height * 4 bytes; nothing is written to it when the format is refused.
// A null convert leaves YUV texels unconverted.
TMEMDecodeResult decodeTMEM(const uint8_t* tmem, const TileDescriptor& tile, uint32_t width, uint32_t height,
                            uint32_t tlut, uint8_t* rgba, const int32_t* convert) {
    const uint32_t fmt = tile.fmt, siz = tile.siz;
    const bool supported = (fmt == 0 && (siz == 2 || siz == 3)) || (fmt == 1 && siz == 2) ||
                           (fmt == 2 && (siz == 0 || siz == 1)) || (fmt == 3 && siz <= 2) || (fmt == 4 && siz <= 1);
    if (!supported) {
        return TMEMDecodeResult::UnsupportedFormat;
    }
    const TexelReader reader(tmem, tile);
    const uint32_t all = kTMEMSize - 1;
    for (uint32_t t = 0; t < height; t++) {
        for (uint32_t s = 0; s < width; s++) {
            RGBA c{};
            const uint32_t nibble = (s & 1) ? 0 : 4; // the even texel is the high nibble
            // The check above limits siz to 3 at most, so the keys cannot collide, and each
            // accepted pair has its case.
            switch (fmt * 4 + siz) {
            case 0 * 4 + 2: c = fromRGBA16(reader.halfAt(t, s * 2, 0, all)); break;
            case 0 * 4 + 3: {
                // Red and green in the lower half, blue and alpha in the upper half.
                const uint32_t rg = reader.halfAt(t, s * 2, 0, 2047);
                const uint32_t ba = reader.halfAt(t, s * 2, 2048, 2047);
                c = {uint8_t(rg >> 8), uint8_t(rg), uint8_t(ba >> 8), uint8_t(ba)};
                break;
            }
            case 1 * 4 + 2: {
                // The pair's chroma with this texel's luma.
                const uint32_t pair = (s & ~1u) * 2;
                // Two texels share four bytes: for s = 5 the pair starts at 8, chroma lies at 8
                // and 10, and the luma at 11.
                const uint8_t y = reader.byteAt(t, pair + 1 + (s & 1) * 2, 0, all);
                const uint8_t yuv[4] = {reader.byteAt(t, pair, 0, all), reader.byteAt(t, pair + 2, 0, all), y, y};
                c = {yuv[0], yuv[1], y, y};
                if (convert != nullptr) {
                    uint8_t converted[4];
                    convertYUVTexel(yuv, convert, converted);
                    c = {converted[0], converted[1], converted[2], converted[3]};
                }
                break;
            }
            case 2 * 4 + 0: {
                const uint32_t index = (reader.byteAt(t, s / 2, 0, all) >> nibble) & 0xF;
                // The palette number picks a bank of 16 entries: palette 3 with index 5 reads
                // entry 53. Without a tlut the index itself becomes grey and alpha.
                c = tlut != 0 ? reader.palette((tile.palette & 0xFu) * 16 + index, tlut)
                              : grey(expand4(index), expand4(index));
                break;
            }
            case 2 * 4 + 1: {
                const uint32_t index = reader.byteAt(t, s, 0, all);
                c = tlut != 0 ? reader.palette(index, tlut) : grey(uint8_t(index), uint8_t(index));
                break;
            }
            case 3 * 4 + 0: {
                const uint32_t v = (reader.byteAt(t, s / 2, 0, all) >> nibble) & 0xF;
                // Three bits of intensity and one of alpha: 0b1011 gives grey 182 with alpha 255.
                c = grey(expand3(v >> 1), (v & 1) ? 255 : 0);
                break;
            }
            case 3 * 4 + 1: {
                const uint32_t v = reader.byteAt(t, s, 0, all);
                c = grey(expand4(v >> 4), expand4(v & 0xF));
                break;
            }
            case 3 * 4 + 2: c = fromIA16(reader.halfAt(t, s * 2, 0, all)); break;
            case 4 * 4 + 0: {
                const uint8_t i = expand4((reader.byteAt(t, s / 2, 0, all) >> nibble) & 0xF);
                c = grey(i, i);
                break;
            }
            case 4 * 4 + 1: {
                const uint8_t i = reader.byteAt(t, s, 0, all);
                c = grey(i, i);
                break;
            }
            }
            uint8_t* out = rgba + (size_t(t) * width + s) * 4;
            out[0] = c.r;
            out[1] = c.g;
            out[2] = c.b;
            out[3] = c.a;
        }
    }
    return TMEMDecodeResult::Ok;
}

} // namespace QELD
