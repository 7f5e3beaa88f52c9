// PNG images as the loader and the pack checker judge them: the chunk walk with the CRC of the
// critical chunks, the size limits, and the decode with a short palette padded.
#include "pack_fixtures.h"

#include <qeld/textures/png.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace QELD;
using QELD::test::Bytes;

constexpr uint32_t kLimit = 16384;

size_t chunkAt(const Bytes& png, const std::string& type) {
    for (const auto& [name, at] : test::pngChunks(png)) {
        if (name == type) return at;
    }
    ADD_FAILURE() << "no " << type << " chunk";
    return 0;
}

Bytes flipped(Bytes png, size_t at) {
    png[at] ^= 0x10;
    return png;
}

// Offset of the CRC of the chunk of `type` whose data holds `length` bytes.
size_t crcOf(const Bytes& png, const std::string& type, size_t length) { return chunkAt(png, type) + 8 + length; }

uint32_t lengthOf(const Bytes& png, size_t at) {
    return uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 | png[at + 3];
}

// Every critical chunk is compared with its CRC, ancillary chunks are not; the checker's reason
// is the decoder's, so a file the check passes is one the loader decodes.
TEST(PNGCheck, CriticalChunksMustMatchTheirCRCAndLieInsideTheFile) {
    const Bytes rgba = test::makePNG(5, 3, test::patternPixels(5, 3));
    Bytes palette;
    for (int i = 0; i < 4 * 3; i++) palette.push_back(uint8_t(i * 20));
    const Bytes indexed = test::makeIndexedPNG(4, 2, 8, {0, 1, 2, 3, 3, 2, 1, 0}, palette);
    const size_t idat = chunkAt(rgba, "IDAT");
    const uint32_t idatLength = lengthOf(rgba, idat);
    // An ancillary chunk with a wrong CRC before the image data.
    Bytes withText(rgba.begin(), rgba.begin() + std::ptrdiff_t(idat));
    Bytes text = test::pngChunk("tEXt", {'a', 0, 'b'});
    text.back() ^= 1;
    withText.insert(withText.end(), text.begin(), text.end());
    withText.insert(withText.end(), rgba.begin() + std::ptrdiff_t(idat), rgba.end());
    Bytes pastTheEnd = rgba;
    pastTheEnd[idat + 2] = 0x7F; // a length of megabytes
    // Empty IDAT chunks before the image data.
    Bytes emptyFirst(rgba.begin(), rgba.begin() + std::ptrdiff_t(idat));
    for (int i = 0; i < 2; i++) {
        const Bytes empty = test::pngChunk("IDAT", {});
        emptyFirst.insert(emptyFirst.end(), empty.begin(), empty.end());
    }
    emptyFirst.insert(emptyFirst.end(), rgba.begin() + std::ptrdiff_t(idat), rgba.end());
    // Image data whose chunk is cut short, and a file that ends inside a chunk's header.
    Bytes cutShort(rgba.begin(), rgba.begin() + std::ptrdiff_t(idat + 10));
    Bytes headerCut(rgba.begin(), rgba.begin() + std::ptrdiff_t(idat + 6));
    Bytes headerSecond = rgba;
    headerSecond[12 + 1] = 'h';
    const std::string at = " at offset " + std::to_string(idat);
    struct Case {
        const char* what;
        Bytes png;
        std::string problem;
    } cases[] = {
        {"RGBA", rgba, ""},
        {"palette", indexed, ""},
        {"an ancillary chunk whose CRC is wrong", withText, ""},
        {"empty IDAT chunks first", emptyFirst, ""},
        {"IHDR's CRC", flipped(rgba, crcOf(rgba, "IHDR", 13)), "chunk IHDR at offset 8 fails its CRC"},
        {"PLTE's CRC", flipped(indexed, crcOf(indexed, "PLTE", palette.size())),
         "chunk PLTE at offset " + std::to_string(chunkAt(indexed, "PLTE")) + " fails its CRC"},
        {"IDAT's CRC", flipped(rgba, crcOf(rgba, "IDAT", idatLength)), "chunk IDAT" + at + " fails its CRC"},
        {"a byte of IDAT's data", flipped(rgba, idat + 8 + idatLength / 2), "chunk IDAT" + at + " fails its CRC"},
        {"IEND's CRC", flipped(rgba, crcOf(rgba, "IEND", 0)),
         "chunk IEND at offset " + std::to_string(chunkAt(rgba, "IEND")) + " fails its CRC"},
        {"a chunk past the end", pastTheEnd, "chunk IDAT" + at + " runs past the end of the file"},
        {"a chunk cut short", cutShort, "chunk IDAT" + at + " runs past the end of the file"},
        {"a chunk header cut short", headerCut, "the file ends inside a chunk header" + at},
        {"the signature", flipped(rgba, 1), "missing PNG signature"},
        {"no header chunk first", headerSecond, "missing PNG header chunk"},
        {"30000 x 30000", test::pngHeaderOnly(30000, 30000), "a PNG image of 30000x30000 pixels, outside 1 to 16384 a side"},
        {"no pixels", test::pngHeaderOnly(0, 4), "a PNG image of 0x4 pixels, outside 1 to 16384 a side"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PNG::check(c.png.data(), c.png.size(), kLimit), c.problem);
        PNG::Image image;
        EXPECT_EQ(PNG::decode(c.png.data(), c.png.size(), kLimit, image), c.problem);
        EXPECT_EQ(image.pixels != nullptr, c.problem.empty());
    }
    // What only the decoder finds: image data that is no zlib stream, and a deflate stream that
    // runs on past the end of its data (zero bits there are a 258-byte copy over and over),
    // which the decoder may follow only as far as the header's 4x2 pixels need.
    const Bytes header(rgba.begin(), rgba.begin() + std::ptrdiff_t(idat));
    Bytes garbage = header;
    for (const Bytes& chunk : {test::pngChunk("IDAT", Bytes(40, 0x33)), test::pngChunk("IEND", {})}) {
        garbage.insert(garbage.end(), chunk.begin(), chunk.end());
    }
    std::ifstream in(TEXTURE_FUZZ_SEEDS "/png_refused/inflates_past_its_end_4x2.png", std::ios::binary);
    const Bytes endless{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(endless.size(), 120u);
    const struct {
        const char* what;
        Bytes png;
        std::string start, end;
    } decoderCases[] = {
        {"no zlib stream", garbage, "the decoder refuses it: ", ""},
        {"a deflate stream that runs on past its end", endless,
         "its image data asks the decoder for more than the ", " bytes a 4x2 image needs"},
    };
    for (const auto& c : decoderCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PNG::check(c.png.data(), c.png.size(), kLimit), "");
        PNG::Image image;
        const std::string problem = PNG::decode(c.png.data(), c.png.size(), kLimit, image);
        EXPECT_EQ(problem.rfind(c.start, 0), 0u) << problem;
        EXPECT_TRUE(problem.ends_with(c.end)) << problem;
        EXPECT_EQ(image.pixels, nullptr);
    }
}

// Leaves a pattern in the stack below the caller, where the decoder's frames will be.
[[gnu::noinline]] void paintStack(uint8_t value) {
    volatile uint8_t area[256 * 1024];
    for (size_t i = 0; i < sizeof(area); i++) area[i] = value;
}

// Pixels whose index lies past a short palette decode to opaque black, whatever the stack held;
// the palette's own entries keep their colour and their tRNS alpha.
TEST(PNGDecode, IndicesPastAShortPaletteDecodeToOpaqueBlack) {
    struct Case {
        uint8_t bitDepth;
        Bytes palette, alphas, indices;
    } cases[] = {
        {8, {10, 20, 30, 40, 50, 60, 70, 80, 90}, {}, {0, 1, 2, 3, 200, 255}},
        {8, {10, 20, 30}, {0x80}, {0, 1, 9, 0}},
        {4, {10, 20, 30, 40, 50, 60}, {}, {0, 1, 2, 15, 7, 1}},
        {2, {10, 20, 30}, {}, {0, 1, 2, 3}},
        {1, {10, 20, 30}, {}, {1, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("depth " + std::to_string(c.bitDepth) + ", entries " + std::to_string(c.palette.size() / 3));
        const uint32_t width = uint32_t(c.indices.size()) / 2;
        const Bytes png = test::makeIndexedPNG(width, 2, c.bitDepth, c.indices, c.palette, c.alphas);
        ASSERT_EQ(PNG::check(png.data(), png.size(), kLimit), "");
        for (const uint8_t fill : {0x00, 0xA5, 0xFF}) {
            paintStack(fill);
            PNG::Image image;
            ASSERT_EQ(PNG::decode(png.data(), png.size(), kLimit, image), "");
            ASSERT_EQ(image.width, width);
            ASSERT_EQ(image.height, 2u);
            for (size_t i = 0; i < c.indices.size(); i++) {
                const size_t index = c.indices[i];
                const uint8_t* pixel = image.pixels.get() + i * 4;
                const bool inPalette = index * 3 < c.palette.size();
                const uint8_t expected[4] = {
                    inPalette ? c.palette[index * 3] : uint8_t(0), inPalette ? c.palette[index * 3 + 1] : uint8_t(0),
                    inPalette ? c.palette[index * 3 + 2] : uint8_t(0),
                    index < c.alphas.size() ? c.alphas[index] : uint8_t(0xFF)};
                for (int k = 0; k < 4; k++) {
                    EXPECT_EQ(pixel[k], expected[k]) << "pixel " << i << " (index " << index << ") byte " << k
                                                     << " after a stack of " << int(fill);
                }
            }
        }
    }
}

} // namespace
