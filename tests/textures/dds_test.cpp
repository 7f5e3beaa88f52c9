/*
 * Checks how DDS files are read and laid out for upload, on files that makeDDS builds in memory.
 * readHeader turns a header into size, format and data offset; planUpload adds the render format
 * and the place of the mips in source and buffer; fillUpload then copies by that plan. In the
 * plans checked here rows have a pitch of 256 bytes and mips start at multiples of 512. Render
 * formats have a numbering of their own beside DXGI's, with 0 for no counterpart.
 */
#include "pack_fixtures.h"

#include <qeld/textures/dds.h>

#include <gtest/gtest.h>

namespace {

using namespace QELD;
using QELD::test::Bytes;
using QELD::test::DDSFile;
using QELD::test::makeDDS;

// The four characters read as a little-endian number: 'D' is 0x44, 'X' 0x58, 'T' 0x54 and '3'
// 0x33, giving 0x33545844.
constexpr uint32_t kDXT3 = 0x33545844, kDXT2 = 0x32545844, kDXT4 = 0x34545844, kDXT5 = 0x35545844;

// For files that must plan without error. A failure is recorded but does not stop the test, which
// goes on with whatever the plan holds.
DDS::UploadPlan plan(const Bytes& file) {
    DDS::UploadPlan p;
    EXPECT_EQ(DDS::planUpload(file.data(), file.size(), p), DDS::Error::None);
    return p;
}

TEST(DDS, SixBySixBC1IsPlannedAsEightByEight) {
    // Six texels round up to two 4x4 blocks a side. BC1 takes 8 bytes a block, so the data is 4 *
    // 8 = 32 bytes and a block row 16; two rows at a pitch of 256 fill 512.
    const Bytes file = makeDDS({.width = 6, .height = 6, .data = Bytes(32, 0x11)});
    const DDS::UploadPlan p = plan(file);
    EXPECT_EQ(p.info.format, 71u);
    EXPECT_EQ(p.renderFormat, 55u);
    EXPECT_EQ(p.width, 8u);
    EXPECT_EQ(p.height, 8u);
    ASSERT_EQ(p.mipLevels, 1u);
    EXPECT_EQ(p.mips[0].rows, 2u);
    EXPECT_EQ(p.mips[0].rowSize, 16u);
    EXPECT_EQ(p.mips[0].pitch, 256u);
    EXPECT_EQ(p.mips[0].rowLength, 128u) << "256 bytes of 8-byte blocks, 4 texels each";
    EXPECT_EQ(p.bufferSize, 512u);

    // Filled with 0xEE first, so that the zeros expected after the rows prove that fillUpload
    // writes the padding too.
    Bytes buffer(p.bufferSize, 0xEE);
    DDS::fillUpload(p, file.data(), buffer.data());
    for (size_t i = 0; i < buffer.size(); i++) {
        const bool data = (i < 16) || (i >= 256 && i < 272);
        ASSERT_EQ(buffer[i], data ? 0x11 : 0) << i;
    }
}

TEST(DDS, MipOffsetsAre512Aligned) {
    // 4x4 BC1 with three mips: each mip is one 8-byte block row padded to a 256-byte pitch.
    Bytes data;
    for (uint8_t mip = 1; mip <= 3; mip++) {
        data.insert(data.end(), 8, mip);
    }
    const Bytes file = makeDDS({.width = 4, .height = 4, .mipCount = 3, .data = data});
    const DDS::UploadPlan p = plan(file);
    ASSERT_EQ(p.mipLevels, 3u);
    // The source is packed, 8 bytes a mip after the 128-byte header, while a buffer mip takes one
    // 256-byte row and the next start is rounded up to 512.
    const uint64_t expected[3][2] = {{0, 128}, {512, 136}, {1024, 144}}; // buffer offset, source offset
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(p.mips[i].bufferOffset, expected[i][0]) << i;
        EXPECT_EQ(p.mips[i].sourceOffset, expected[i][1]) << i;
        EXPECT_EQ(p.mips[i].rows, 1u);
    }
    EXPECT_EQ(p.mips[2].width, 1u);
    // The last mip is not rounded up: the buffer ends with its row, at 1280 and not 1536.
    EXPECT_EQ(p.bufferSize, 1024u + 256u);
    Bytes buffer(p.bufferSize);
    DDS::fillUpload(p, file.data(), buffer.data());
    EXPECT_EQ(buffer[512], 2);
    EXPECT_EQ(buffer[1024 + 7], 3);
    EXPECT_EQ(buffer[1024 + 8], 0);
}

TEST(DDS, WholeRowsOf256BytesAreCopiedInOnePiece) {
    // 64 x 2 RGBA8: rows of exactly 256 bytes, no padding.
    Bytes data(512);
    for (size_t i = 0; i < data.size(); i++) {
        data[i] = uint8_t(i * 3);
    }
    const Bytes file = makeDDS({.width = 64, .height = 2, .pixelFlags = 0x40, .fourCC = 0, .bitCount = 32,
                                .red = 0xFF, .green = 0xFF00, .blue = 0xFF0000, .alpha = 0xFF000000, .data = data});
    const DDS::UploadPlan p = plan(file);
    EXPECT_EQ(p.info.format, 28u);
    EXPECT_EQ(p.renderFormat, 20u);
    EXPECT_EQ(p.mips[0].pitch, 256u);
    EXPECT_EQ(p.mips[0].rowLength, 64u);
    Bytes buffer(p.bufferSize);
    DDS::fillUpload(p, file.data(), buffer.data());
    // Vectors compare by size too, so the buffer has to be exactly 512 bytes.
    EXPECT_EQ(buffer, data);
}

TEST(DDS, StoredZerosReadAsOne) {
    const Bytes file = makeDDS({.width = 0, .height = 0, .mipCount = 0, .data = Bytes(8)});
    DDS::Info info;
    ASSERT_EQ(DDS::readHeader(file.data(), file.size(), info), DDS::Error::None);
    EXPECT_EQ(info.width, 1u);
    EXPECT_EQ(info.height, 1u);
    EXPECT_EQ(info.mipCount, 1u);
    // Four bytes of magic and 124 of header.
    EXPECT_EQ(info.dataOffset, 128u);
}

TEST(DDS, LegacyPixelFormats) {
    struct Case {
        const char* what;
        DDSFile file;
        uint32_t format;
    };
    // The last number is the DXGI format, 0 when none fits. A wrong mask is enough to miss: BGR
    // with an alpha mask of 0 is format 88, with 0xFF it is nothing. An unknown format is no error
    // at this stage, as readHeader still succeeds; planUpload is what refuses it.
    const Case cases[] = {
        {"DXT2 as DXT3", {.fourCC = kDXT2}, 74},
        {"DXT3", {.fourCC = kDXT3}, 74},
        {"DXT4 as DXT5", {.fourCC = kDXT4}, 77},
        {"DXT5", {.fourCC = kDXT5}, 77},
        {"FourCC number 113", {.fourCC = 113}, 10},
        {"BGRA", {.pixelFlags = 0x40, .bitCount = 32, .red = 0xFF0000, .green = 0xFF00, .blue = 0xFF, .alpha = 0xFF000000}, 87},
        {"BGRX", {.pixelFlags = 0x40, .bitCount = 32, .red = 0xFF0000, .green = 0xFF00, .blue = 0xFF, .alpha = 0}, 88},
        {"BGR with a stray alpha mask", {.pixelFlags = 0x40, .bitCount = 32, .red = 0xFF0000, .green = 0xFF00, .blue = 0xFF, .alpha = 0xFF}, 0},
        {"luminance with alpha", {.pixelFlags = 0x20000, .bitCount = 8, .red = 0xFF, .alpha = 0xFF00}, 49},
        {"alpha only", {.pixelFlags = 0x2, .bitCount = 8}, 65},
        {"bump", {.pixelFlags = 0x80000, .bitCount = 16, .red = 0xFF, .green = 0xFF00}, 51},
        {"unknown FourCC", {.fourCC = 0x58585858}, 0},
    };
    for (const Case& c : cases) {
        const Bytes file = makeDDS(c.file);
        DDS::Info info;
        ASSERT_EQ(DDS::readHeader(file.data(), file.size(), info), DDS::Error::None) << c.what;
        EXPECT_EQ(info.format, c.format) << c.what;
    }
}

TEST(DDS, FormatTables) {
    // Pairs of DXGI format and render format. A format that readHeader reports, such as 88, can
    // still map to 0.
    const std::pair<uint32_t, uint32_t> render[] = {{1, 1},   {18, 18}, {19, 0},  {27, 19}, {28, 20}, {29, 0},
                                                    {30, 21}, {32, 23}, {33, 25}, {40, 32}, {41, 34}, {43, 36},
                                                    {44, 0},  {48, 37}, {64, 53}, {65, 0},  {70, 54}, {84, 68},
                                                    {85, 0},  {87, 24}, {88, 0},  {94, 69}, {99, 74}, {100, 0}};
    for (auto [dxgi, vlarn] : render) {
        EXPECT_EQ(DDS::toRenderFormat(dxgi), vlarn) << dxgi;
    }
    // Typeless BC formats are sized like their typed forms.
    for (uint32_t typeless : {70u, 73u, 76u, 79u, 82u, 94u, 97u}) {
        EXPECT_EQ(DDS::blockDimensions(typeless), (std::array<uint32_t, 2>{4, 4})) << typeless;
        // DXGI places the first typed form right after the typeless one, as 70 and 71 for BC1.
        EXPECT_EQ(DDS::bitsPerElement(typeless), DDS::bitsPerElement(typeless + 1)) << typeless;
    }
    // For block formats an element is a whole block: 71 is BC1, 8 bytes or 64 bits, and 77 is BC3
    // with 128. The number 200, which names no format, gets 32.
    const std::pair<uint32_t, uint32_t> bits[] = {{2, 128}, {6, 96}, {10, 64}, {28, 32}, {56, 16}, {61, 8},
                                                  {66, 1},  {71, 64}, {77, 128}, {85, 16}, {87, 32}, {150, 128},
                                                  {200, 32}};
    for (auto [dxgi, expected] : bits) {
        EXPECT_EQ(DDS::bitsPerElement(dxgi), expected) << dxgi;
    }
    EXPECT_EQ(DDS::blockDimensions(28), (std::array<uint32_t, 2>{1, 1}));
}

TEST(DDS, MalformedHeadersAreRefused) {
    const Bytes good = makeDDS({.width = 8, .height = 8, .data = Bytes(32)});
    Bytes noMagic = good;
    noMagic[0] = 'X';
    struct Case {
        const char* what;
        Bytes file;
        DDS::Error error;
    };
    // An 8x8 image has log2(8) + 1 = 4 mips at most, so 5 are too many. Its four BC1 mips take 32
    // + 8 + 8 + 8 = 56 bytes, and 55 fall short. The cube flag 0x200 with one face, 0x400, is
    // incomplete; 0xFE00 has the six faces and is refused as well, under another error.
    const Case cases[] = {
        {"missing magic", noMagic, DDS::Error::MissingMagic},
        {"empty", {}, DDS::Error::MissingMagic},
        {"truncated header", Bytes(good.begin(), good.begin() + 100), DDS::Error::TruncatedHeader},
        {"truncated extended header",
         [] {
             // The extended header ends at byte 148, so 140 bytes hold the 128 basic ones but cut
             // the 20 that follow.
             Bytes b = makeDDS({.extended = true, .dxgiFormat = 71});
             b.resize(140);
             return b;
         }(),
         DDS::Error::TruncatedHeader},
        {"width above the limit", makeDDS({.width = 16385, .height = 4, .data = Bytes(1 << 16)}), DDS::Error::TooLarge},
        {"height above the limit", makeDDS({.width = 4, .height = 1u << 31}), DDS::Error::TooLarge},
        {"more mips than log2 + 1", makeDDS({.width = 8, .height = 8, .mipCount = 5, .data = Bytes(64)}),
         DDS::Error::TooManyMips},
        {"mip count of 2^32 - 1", makeDDS({.width = 8, .height = 8, .mipCount = 0xFFFFFFFF}), DDS::Error::TooManyMips},
        {"data shorter than the plan", makeDDS({.width = 8, .height = 8, .data = Bytes(31)}), DDS::Error::DataPastEnd},
        {"last mip past the end", makeDDS({.width = 8, .height = 8, .mipCount = 4, .data = Bytes(32 + 8 + 8 + 7)}),
         DDS::Error::DataPastEnd},
        {"unknown format", makeDDS({.fourCC = 0x58585858, .data = Bytes(64)}), DDS::Error::UnsupportedFormat},
        {"format the graphics layer lacks", makeDDS({.extended = true, .dxgiFormat = 85, .data = Bytes(64)}),
         DDS::Error::UnsupportedFormat},
        {"incomplete legacy cube map", makeDDS({.caps2 = 0x200 | 0x400, .data = Bytes(64)}), DDS::Error::IncompleteCubeMap},
        {"legacy cube map", makeDDS({.caps2 = 0xFE00 | 0x200, .data = Bytes(48)}), DDS::Error::CubeMapOrArray},
        {"extended cube map", makeDDS({.extended = true, .dxgiFormat = 71, .miscFlags = 4, .data = Bytes(48)}),
         DDS::Error::CubeMapOrArray},
        {"texture array", makeDDS({.extended = true, .dxgiFormat = 71, .arraySize = 2, .data = Bytes(16)}),
         DDS::Error::CubeMapOrArray},
    };
    for (const Case& c : cases) {
        DDS::UploadPlan p;
        // A marker: finding 77 afterwards shows that a refused file wrote nothing to this field.
        p.bufferSize = 77;
        EXPECT_EQ(DDS::planUpload(c.file.data(), c.file.size(), p), c.error) << c.what;
        EXPECT_EQ(p.bufferSize, 77u) << c.what << ": plan untouched";
    }
}

TEST(DDS, ExtendedHeaderAndVolumes) {
    const Bytes file2D = makeDDS({.width = 8, .height = 4, .extended = true, .dxgiFormat = 28, .data = Bytes(128)});
    DDS::UploadPlan p = plan(file2D);
    EXPECT_EQ(p.info.dataOffset, 148u);
    EXPECT_EQ(p.renderDimension, 2u);
    EXPECT_EQ(p.mips[0].sourceOffset, 148u);

    // A 4x4x4 RGBA8 volume with two mips: mip 1 starts after all four slices of mip 0.
    const Bytes volume = makeDDS({.width = 4, .height = 4, .depth = 4, .mipCount = 2, .extended = true,
                                  .dxgiFormat = 28, .resourceDimension = 4, .data = Bytes(256 + 32)});
    p = plan(volume);
    EXPECT_EQ(p.renderDimension, 3u);
    // In the source, mip 0 takes 4 * 4 * 4 texels of 4 bytes, 256 in total, after the 148 bytes of
    // headers.
    EXPECT_EQ(p.mips[1].sourceOffset, 148u + 256u);
    EXPECT_EQ(p.mips[1].bufferOffset, 1024u) << "mip 0 has 4 rows of 256-byte pitch";
}

} // namespace
