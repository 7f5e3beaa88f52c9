/*
 * Checks decodeTMEM on small hand-laid TMEM images of 4096 bytes, and convertYUVTexel on one grey
 * texel. The tests build a descriptor with tile(), place texels directly or through put16(), and
 * compare what decode() returns, one RGBA array per texel. Addresses follow from the descriptor:
 * line and tmem count 8-byte words, while palettes and the blue and alpha half of RGBA32 begin at
 * byte 2048.
 */
#include <qeld/textures/tmem_decoder.h>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using namespace QELD;
using RGBA = std::array<uint8_t, 4>;

TileDescriptor tile(uint8_t fmt, uint8_t siz, uint16_t line, uint16_t tmem = 0, uint8_t palette = 0) {
    TileDescriptor t;
    t.fmt = fmt;
    t.siz = siz;
    t.line = line;
    t.tmem = tmem;
    t.palette = palette;
    return t;
}

// EXPECT_EQ lets the run go on after a failed decode, so the caller still gets width * height
// texels to compare, zeros where nothing was written. A tlut left at 0 means no palette.
std::vector<RGBA> decode(const std::array<uint8_t, 4096>& tmem, const TileDescriptor& t, uint32_t width,
                         uint32_t height, uint32_t tlut = 0) {
    std::vector<uint8_t> rgba(width * height * 4);
    EXPECT_EQ(decodeTMEM(tmem.data(), t, width, height, tlut, rgba.data()), TMEMDecodeResult::Ok);
    std::vector<RGBA> texels;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        texels.push_back({rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]});
    }
    return texels;
}

void put16(std::array<uint8_t, 4096>& tmem, uint32_t address, uint16_t value) {
    tmem[address] = uint8_t(value >> 8); // TMEM keeps the console's byte order
    tmem[address + 1] = uint8_t(value);
}

TEST(TMEMDecoder, RGBA16WithOddRowsSwapped) {
    std::array<uint8_t, 4096> tmem{};
    put16(tmem, 0, 0xF801);
    put16(tmem, 2, 0x07C0);
    put16(tmem, 8 + 4, 0x003F); // row 1 starts at byte 8; its 32-bit halves are exchanged
    // Texel 1 of row 1 would lie at byte 10 and is found at 14. 0x8421 has 16 in each 5-bit
    // channel, widened to (16 << 3) | (16 >> 2) = 132.
    put16(tmem, 8 + 6, 0x8421);
    EXPECT_EQ(decode(tmem, tile(0, 2, 1), 2, 2),
              (std::vector<RGBA>{{255, 0, 0, 255}, {0, 255, 0, 0}, {0, 0, 255, 255}, {132, 132, 132, 255}}));
}

TEST(TMEMDecoder, RGBA32TakesBlueAndAlphaFromTheUpperHalf) {
    std::array<uint8_t, 4096> tmem{};
    // tmem = 2 is byte 16. Texel 0 joins the two bytes there with the two at 2064, texel 1 those
    // at 18 and 2066.
    put16(tmem, 16, 0x1122);
    put16(tmem, 2048 + 16, 0x3344);
    put16(tmem, 18, 0x5566);
    put16(tmem, 2048 + 18, 0x7788);
    EXPECT_EQ(decode(tmem, tile(0, 3, 1, 2), 2, 1), (std::vector<RGBA>{{0x11, 0x22, 0x33, 0x44}, {0x55, 0x66, 0x77, 0x88}}));
}

TEST(TMEMDecoder, IntensityFormats) {
    std::array<uint8_t, 4096> tmem{};
    tmem[0] = 0xE3;
    tmem[1] = 0x5A;
    tmem[2] = 0x80;
    tmem[3] = 0xFF;
    struct Case {
        const char* what;
        TileDescriptor t;
        uint32_t width;
        std::vector<RGBA> expected;
    };
    // The high nibble is the first 4-bit texel. In IA4, 0xE is intensity 7 of 7 with alpha bit 0,
    // and 0x3 is intensity 1 with alpha bit 1; three bits widen by repetition, so 001 becomes
    // 00100100 = 36.
    const Case cases[] = {
        {"IA4", tile(3, 0, 1), 2, {{255, 255, 255, 0}, {36, 36, 36, 255}}},
        {"IA8", tile(3, 1, 1), 2, {{0xEE, 0xEE, 0xEE, 0x33}, {0x55, 0x55, 0x55, 0xAA}}},
        {"IA16", tile(3, 2, 1), 2, {{0xE3, 0xE3, 0xE3, 0x5A}, {0x80, 0x80, 0x80, 0xFF}}},
        {"I4", tile(4, 0, 1), 2, {{0xEE, 0xEE, 0xEE, 0xEE}, {0x33, 0x33, 0x33, 0x33}}},
        {"I8", tile(4, 1, 1), 2, {{0xE3, 0xE3, 0xE3, 0xE3}, {0x5A, 0x5A, 0x5A, 0x5A}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode(tmem, c.t, c.width, 1), c.expected) << c.what;
    }
}

TEST(TMEMDecoder, ColourIndexedThroughThePalette) {
    std::array<uint8_t, 4096> tmem{};
    tmem[0] = 0x3C;                    // CI4 indexes 3 and 12
    tmem[8] = 200;                     // CI8 index 200
    // An entry takes 8 bytes, of which the test fills the first two. Palette 2 begins 32 entries
    // in, so index 3 is entry 35 at 2048 + 280.
    put16(tmem, 2048 + (2 * 16 + 3) * 8, 0xF801);
    put16(tmem, 2048 + (2 * 16 + 12) * 8, 0x07C1);
    put16(tmem, 2048 + 200 * 8, 0x40C0);
    EXPECT_EQ(decode(tmem, tile(2, 0, 1, 0, 2), 2, 1, 0x8000),
              (std::vector<RGBA>{{255, 0, 0, 255}, {0, 255, 0, 255}}));
    // tmem = 1 selects byte 8. With 0xC000 the entry 0x40C0 reads as intensity 0x40 and alpha
    // 0xC0, not as the RGBA16 that 0x8000 selects.
    EXPECT_EQ(decode(tmem, tile(2, 1, 1, 1), 1, 1, 0xC000), (std::vector<RGBA>{{0x40, 0x40, 0x40, 0xC0}}));
    EXPECT_EQ(decode(tmem, tile(2, 1, 1, 1), 1, 1, 0), (std::vector<RGBA>{{200, 200, 200, 200}}))
        << "no TLUT: the index reads as an intensity";
}

// Each texel pair U, Y0, V, Y1 reads as (U, V, Y, Y); with K0-K3 the texture filter's conversion
// gives RGB. The usual conversion constants (175, -43, -89, 222 as 9-bit words), by hand for the
// first texel: U - 128 = 72, V - 128 = -68, weights 2K + 1 = 351, -85, -177, 445;
// R = 150 + ((351 * -68 + 128) >> 8) = 150 - 93 = 57, G = 150 + ((-85 * 72 - 177 * -68 + 128) >> 8) = 173,
// B = 150 + ((445 * 72 + 128) >> 8) = 275, clamped to 255.
TEST(TMEMDecoder, YUVTexelsPairTheirChromaAndConvertWithK0ToK3) {
    std::array<uint8_t, 4096> tmem{};
    const uint8_t row0[8] = {200, 150, 60, 90, 40, 120, 220, 200};
    const uint8_t row1[8] = {90, 60, 90, 255, 255, 128, 0, 0};
    for (uint32_t i = 0; i < 8; i++) {
        tmem[i] = row0[i];
        tmem[8 + (i ^ 4)] = row1[i]; // the odd row's 32-bit halves exchanged
    }
    EXPECT_EQ(decode(tmem, tile(1, 2, 1), 4, 2),
              (std::vector<RGBA>{{200, 60, 150, 150}, {200, 60, 90, 90}, {40, 220, 120, 120}, {40, 220, 200, 200},
                                 {90, 90, 60, 60}, {90, 90, 255, 255}, {255, 0, 128, 128}, {255, 0, 0, 0}}));
    // -43 is passed as the raw 9-bit word 512 - 43 = 469, so the expected bytes come out only if
    // the decoder extends the sign.
    const int32_t convert[6] = {175, 0x200 - 43, 0x200 - 89, 222, 114, 42};
    std::vector<uint8_t> rgba(4 * 2 * 4);
    ASSERT_EQ(decodeTMEM(tmem.data(), tile(1, 2, 1), 4, 2, 0, rgba.data(), convert), TMEMDecodeResult::Ok);
    EXPECT_EQ(rgba, (std::vector<uint8_t>{57, 173, 255, 150, 0,   113, 215, 90, 246, 86, 0,   120, 255, 166, 47, 200,
                                          8,  99,  0,   60,  203, 255, 189, 255, 0,  174, 255, 128, 0,   46,  221, 0}));
    // Grey stays grey whatever the constants.
    const uint8_t grey[4] = {128, 128, 77, 77};
    uint8_t out[4];
    convertYUVTexel(grey, convert, out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{77, 77, 77, 77}));
}

TEST(TMEMDecoder, UnsupportedPairsLeaveTheOutputAlone) {
    const std::array<uint8_t, 4096> tmem{};
    for (const TileDescriptor& t :
         {tile(1, 1, 1), tile(1, 3, 1), tile(0, 0, 1), tile(0, 1, 1), tile(2, 2, 1), tile(4, 2, 1), tile(7, 0, 1)}) {
        // Room for 2 x 2 texels of 4 bytes, filled with a marker so that even a write of zeros
        // would show.
        std::vector<uint8_t> out(16, 0xAB);
        EXPECT_EQ(decodeTMEM(tmem.data(), t, 2, 2, 0, out.data()), TMEMDecodeResult::UnsupportedFormat);
        EXPECT_EQ(out, std::vector<uint8_t>(16, 0xAB));
    }
}

} // namespace
