/*
 * Checks TMEMHasher::hash against XXH3 over byte sequences put together here: texel bytes, then
 * palette bytes if there is a TLUT, then a 12-byte trailer of parameters. The random test takes
 * its sequences from referenceSequence(), which follows the rules of each version; the named cases
 * list their address ranges by hand and so do not depend on that reference. The golden test
 * compares with fixed numbers, which also catches a change made to hasher and reference alike.
 */
#include <qeld/textures/tmem_hasher.h>

#include <gtest/gtest.h>
#include <xxhash.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace {

using QELD::TileDescriptor;
using QELD::TMEMHasher;

using Bytes = std::vector<uint8_t>;

TileDescriptor tile(uint8_t fmt, uint8_t siz, uint16_t line, uint16_t tmem, uint8_t palette = 0) {
    TileDescriptor t;
    t.fmt = fmt;
    t.siz = siz;
    t.line = line;
    t.tmem = tmem;
    t.palette = palette;
    return t;
}

// Multi-byte fields go in low byte first. The tmem address and the palette number are absent, so
// they affect the hash only through the bytes they select.
Bytes trailer(const TileDescriptor& t, uint16_t width, uint16_t height, uint32_t tlut) {
    return {uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8),
            uint8_t(tlut),  uint8_t(tlut >> 8),  uint8_t(tlut >> 16), uint8_t(tlut >> 24),
            uint8_t(t.line), uint8_t(t.line >> 8), t.siz, t.fmt};
}

uint64_t xxh3(const Bytes& bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }

void append(Bytes& out, const uint8_t* tmem, uint32_t address, uint32_t length) {
    out.insert(out.end(), tmem + address, tmem + address + length);
}

// The byte sequence built step by step, the slow and obvious way.
Bytes referenceSequence(const uint8_t* tmem, const TileDescriptor& t, uint16_t width, uint16_t height,
                        uint32_t tlut, uint32_t version) {
    const bool rgba32 = t.fmt == 0 && t.siz == 3;
    // Texels wrap at 2048 when the upper half holds something else: blue and alpha for RGBA32, or,
    // from version 3, the palette. Before version 3 a tile with a TLUT wraps at 4096 and can run
    // on into the palette bytes.
    const uint32_t window = (rgba32 || (version >= 3 && tlut != 0)) ? 2048 : 4096;
    const uint32_t shift = rgba32 ? 2 : t.siz;
    // Half-bytes per texel are 1 << shift, so 13 texels at 4 bits give 13 >> 1 = 6 bytes. RGBA32
    // counts 2 bytes per texel because each half is fed separately. The minimum of 1 covers width
    // 0, and width 1 at 4 bits.
    const uint32_t rowBytes = std::max<uint32_t>(1, (uint32_t(width) << shift) >> 1);
    const uint32_t stride = t.line * 8u;
    const uint32_t start = (t.tmem * 8u) % window;

    Bytes texels;
    // Feeds one run of bytes, wrapping at most once. At offset 4080 with length 32, the first 16
    // bytes come from 4080 and the rest from 0. The second part is cut at the old offset, so no
    // byte is fed twice, and it alone goes on to the odd-row step.
    auto span = [&](uint64_t offset, uint64_t length, uint32_t base, bool oddRow) {
        if (offset + length > window) {
            append(texels, tmem, base + uint32_t(offset), window - uint32_t(offset));
            length = std::min<uint64_t>(length - (window - offset), offset);
            offset = 0;
        }
        const uint32_t o = base + uint32_t(offset);
        if (!oddRow || version < 4 || length % 8 == 0) {
            append(texels, tmem, o, uint32_t(length));
            return;
        }
        // For 13 bytes, whole is 8 and tail is 5. The first four bytes of the last word lie at its
        // addresses 4 to 7 and the fifth at 0, so address 0 is fed, then 4 to 7; 1 to 3 lie beyond
        // the row.
        const uint32_t whole = uint32_t(length / 8 * 8), tail = uint32_t(length % 8);
        append(texels, tmem, o, whole);
        // The last word of an odd row lies with its halves exchanged.
        if (tail > 4) {
            append(texels, tmem, o + whole, tail - 4);
            append(texels, tmem, o + whole + 4, 4);
        } else {
            append(texels, tmem, o + whole + 4, tail);
        }
    };
    for (uint32_t base : rgba32 ? std::vector<uint32_t>{0, 2048} : std::vector<uint32_t>{0}) {
        if (version < 2 || stride <= rowBytes) {
            // Rows without a gap feed as one span, with no odd-row step. For height 0 the 32-bit
            // product wraps and the length becomes rowBytes - stride: 0 when they are equal, but
            // 13 - 32 gives nearly 2^32, which span() cuts to one pass over the window. Its 64-bit
            // parameters keep offset + length from wrapping too.
            span(start, uint32_t(stride * (uint32_t(height) - 1) + rowBytes), base, false);
        } else {
            for (uint32_t row = 0; row < height; row++) {
                span((start + row * stride) % window, rowBytes, base, row % 2 == 1);
            }
        }
    }

    Bytes out = texels;
    if (tlut != 0) {
        // siz alone decides the layout here, whatever fmt is: 4-bit tiles pick one of 16 palettes
        // of 16 * 8 = 128 bytes, other sizes take the whole upper half.
        const uint32_t palette = t.siz == 0 ? 2048 + (t.palette % 16) * 128 : 2048;
        if (version < 5) {
            append(out, tmem, palette, t.siz == 0 ? 128 : 2048);
        } else {
            // Usage is read from the texel bytes already fed, so this must come after them.
            // Entries go in by index, not by first use, and once however often they occur.
            for (uint32_t entry = 0; entry < (t.siz == 0 ? 16u : 256u); entry++) {
                const bool used = std::any_of(texels.begin(), texels.end(), [&](uint8_t b) {
                    return t.siz == 0 ? ((b >> 4) == entry || (b & 15) == entry) : b == entry;
                });
                if (used) {
                    append(out, tmem, palette + entry * 8, 8);
                }
            }
        }
    }
    const Bytes tail = trailer(t, width, height, tlut);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

std::array<uint8_t, 4096> patternTMEM(uint32_t seed) {
    std::array<uint8_t, 4096> tmem{};
    std::mt19937 rng(seed);
    for (uint8_t& b : tmem) {
        b = uint8_t(rng());
    }
    return tmem;
}

TEST(TMEMHasher, MatchesThePlainReferenceOnRandomTextures) {
    std::mt19937 rng(12345);
    std::array<uint8_t, 4096> tmem = patternTMEM(1);
    const uint32_t tluts[] = {0, 0x8000, 0xC000};
    for (int i = 0; i < 100000; i++) {
        if (i % 64 == 0) {
            tmem = patternTMEM(uint32_t(i));
            // Small value ranges so that palette usage is sparse as often as dense.
            if (i % 128 == 0) {
                for (uint8_t& b : tmem) {
                    // Leaves bits 0, 1 and 4, hence eight byte values: at most 8 entries in use
                    // for 8-bit tiles, and indexes 0 to 3 for 4-bit ones.
                    b &= 0x13;
                }
            }
        }
        const TileDescriptor t = tile(uint8_t(rng() % 5), uint8_t(rng() % 4), uint16_t(rng() % 64),
                                      uint16_t(rng() % 512), uint8_t(rng() % 16));
        const uint16_t width = uint16_t(rng() % 8 == 0 ? rng() % 2048 : rng() % 80);
        const uint16_t height = uint16_t(rng() % 8 == 0 ? rng() % 600 : rng() % 40);
        const uint32_t tlut = tluts[rng() % 3];
        const uint32_t version = rng() % 6;
        const uint64_t expected = xxh3(referenceSequence(tmem.data(), t, width, height, tlut, version));
        ASSERT_EQ(TMEMHasher::hash(tmem.data(), t, width, height, tlut, version), expected)
            << "case " << i << " fmt " << int(t.fmt) << " siz " << int(t.siz) << " line " << t.line << " tmem "
            << t.tmem << " " << width << "x" << height << " tlut " << tlut << " v" << version;
    }
}

TEST(TMEMHasher, NamedByteSequences) {
    const auto tmem = patternTMEM(7);
    const uint8_t* m = tmem.data();
    auto bytes = [&](std::initializer_list<std::pair<uint32_t, uint32_t>> ranges, const Bytes& tail) {
        Bytes out;
        for (auto [address, length] : ranges) {
            append(out, m, address, length);
        }
        out.insert(out.end(), tail.begin(), tail.end());
        return out;
    };
    struct Case {
        const char* what;
        TileDescriptor t;
        uint16_t width, height;
        uint32_t tlut, version;
        Bytes expected;
    };
    const TileDescriptor i4 = tile(4, 0, 1, 3);
    const TileDescriptor i8Wrap = tile(4, 1, 4, 510);
    const TileDescriptor rgba32 = tile(0, 3, 2, 10);
    // The stride of 32 exceeds the 13 row bytes, so from version 2 each row is a span of its own.
    // Fed as one span, two rows take 32 + 13 = 45 bytes, gap included.
    const TileDescriptor odd = tile(4, 1, 4, 0);
    const TileDescriptor rgba16 = tile(0, 2, 8, 0);
    const std::vector<Case> cases = {
        {"width 1 at 4 bits feeds one byte", i4, 1, 1, 0, 5, bytes({{24, 1}}, trailer(i4, 1, 1, 0))},
        {"width 0 feeds one byte", i4, 0, 1, 0, 5, bytes({{24, 1}}, trailer(i4, 0, 1, 0))},
        {"a row past the window wraps to 0", i8Wrap, 32, 1, 0, 5, bytes({{4080, 16}, {0, 16}}, trailer(i8Wrap, 32, 1, 0))},
        {"RGBA32 feeds each row from both halves", rgba32, 8, 2, 0, 5,
         bytes({{80, 16}, {96, 16}, {2048 + 80, 16}, {2048 + 96, 16}}, trailer(rgba32, 8, 2, 0))},
        {"odd row of 13 bytes, version 4", odd, 13, 2, 0, 4,
         bytes({{0, 13}, {32, 8}, {40, 1}, {44, 4}}, trailer(odd, 13, 2, 0))},
        {"odd row of 13 bytes, version 3", odd, 13, 2, 0, 3, bytes({{0, 13}, {32, 13}}, trailer(odd, 13, 2, 0))},
        {"one span before version 2", odd, 13, 2, 0, 1, bytes({{0, 45}}, trailer(odd, 13, 2, 0))},
        {"no TLUT, no palette", rgba16, 32, 2, 0, 5, bytes({{0, 128}}, trailer(rgba16, 32, 2, 0))},
        {"whole palette region before version 5 for 16-bit", rgba16, 32, 2, 0x8000, 4,
         bytes({{0, 128}, {2048, 2048}}, trailer(rgba16, 32, 2, 0x8000))},
        {"height 0 in one span with a wide stride feeds the whole window", odd, 13, 0, 0, 1,
         bytes({{0, 4096}}, trailer(odd, 13, 0, 0))},
        {"height 0 from a later start wraps once", tile(4, 1, 4, 8), 13, 0, 0, 1,
         bytes({{64, 4032}, {0, 64}}, trailer(tile(4, 1, 4, 8), 13, 0, 0))},
        {"height 0 with rows as wide as the stride feeds no texels", rgba16, 32, 0, 0, 5,
         bytes({}, trailer(rgba16, 32, 0, 0))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TMEMHasher::hash(m, c.t, c.width, c.height, c.tlut, c.version), xxh3(c.expected)) << c.what;
    }
}

TEST(TMEMHasher, FourBitPaletteFeedsOnlyTheEntriesInUse) {
    std::array<uint8_t, 4096> tmem = patternTMEM(9);
    // 8 x 1 texels at 4 bits use the indexes 0 and 15 only.
    const uint8_t texels[4] = {0x0F, 0xF0, 0x00, 0xFF};
    std::copy(std::begin(texels), std::end(texels), tmem.begin());
    const TileDescriptor ci4 = tile(2, 0, 1, 0, 3);
    const uint32_t palette = 2048 + 3 * 128;
    Bytes v5(texels, texels + 4), v4(texels, texels + 4);
    // Palette 3 starts at 2432, so entries 0 and 15 are the 8 bytes at 2432 and at 2552.
    append(v5, tmem.data(), palette, 8);
    append(v5, tmem.data(), palette + 15 * 8, 8);
    append(v4, tmem.data(), palette, 128);
    for (Bytes* b : {&v5, &v4}) {
        const Bytes tail = trailer(ci4, 8, 1, 0x8000);
        b->insert(b->end(), tail.begin(), tail.end());
    }
    EXPECT_EQ(TMEMHasher::hash(tmem.data(), ci4, 8, 1, 0x8000, 5), xxh3(v5));
    EXPECT_EQ(TMEMHasher::hash(tmem.data(), ci4, 8, 1, 0x8000, 4), xxh3(v4));
}

TEST(TMEMHasher, EveryParameterReachesTheHash) {
    // With all bytes alike, content cannot tell the variants apart; only the trailer and the
    // number of bytes fed can.
    const std::array<uint8_t, 4096> zeros{};
    struct Variant {
        const char* what;
        TileDescriptor t;
        uint16_t width, height;
        uint32_t tlut;
    };
    const Variant variants[] = {
        {"base", tile(0, 2, 8, 0), 32, 4, 0},   {"fmt", tile(3, 2, 8, 0), 32, 4, 0},
        {"siz", tile(0, 1, 8, 0), 32, 4, 0},    {"line", tile(0, 2, 9, 0), 32, 4, 0},
        {"width", tile(0, 2, 8, 0), 31, 4, 0},  {"height", tile(0, 2, 8, 0), 32, 3, 0},
        {"tlut", tile(0, 2, 8, 0), 32, 4, 0xC000},
    };
    std::vector<uint64_t> hashes;
    for (const Variant& v : variants) {
        const uint64_t h = TMEMHasher::hash(zeros.data(), v.t, v.width, v.height, v.tlut, 5);
        EXPECT_EQ(std::count(hashes.begin(), hashes.end(), h), 0) << v.what;
        hashes.push_back(h);
    }
}

// Frozen values: a change here changes the name of every texture in every pack.
TEST(TMEMHasher, GoldenValues) {
    std::array<uint8_t, 4096> tmem{};
    for (uint32_t i = 0; i < tmem.size(); i++) {
        // i * 37 alone repeats every 256 bytes. Adding i >> 8 shifts each block by one, so byte 0
        // is 0 and byte 256 is 1, and a read from the wrong block changes the hash.
        tmem[i] = uint8_t(i * 37 + (i >> 8));
    }
    struct Case {
        TileDescriptor t;
        uint16_t width, height;
        uint32_t tlut, version;
        uint64_t hash;
    };
    const Case cases[] = {
        {tile(0, 2, 8, 0), 32, 32, 0, 5, 0x9b3a8e7618f05b75ull},
        {tile(0, 3, 8, 16), 16, 16, 0, 5, 0x2b8ad5785b079226ull},
        {tile(2, 0, 2, 0, 5), 16, 16, 0x8000, 5, 0x1641484ad7e8522aull},
        {tile(2, 1, 4, 64), 30, 20, 0xC000, 5, 0x3fc8d5ba4c93f5aeull},
        {tile(2, 1, 4, 64), 30, 20, 0xC000, 2, 0x8def49f4bec79596ull},
        {tile(3, 1, 3, 100), 20, 9, 0, 4, 0x5c9846710bdcba04ull},
        {tile(4, 0, 1, 500), 15, 40, 0, 0, 0xd94e1cf2c8ec7138ull},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TMEMHasher::hash(tmem.data(), c.t, c.width, c.height, c.tlut, c.version), c.hash)
            << std::hex << "fmt " << int(c.t.fmt) << " siz " << int(c.t.siz) << " v" << c.version;
    }
}

} // namespace
