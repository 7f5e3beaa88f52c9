/*
 * Parses DDS headers and lays out their mip levels for a GPU upload. The header becomes an Info,
 * which is checked against what can be uploaded, then turned into a plan of per-mip offsets and
 * pitches, by which the texels are finally copied. Formats are DXGI numbers on the file side and
 * the renderer's own numbers on the other, with 0 standing for unsupported in both. The final copy
 * tests no bounds, so it has to get the same bytes that the plan was made from.
 */
#include <qeld/textures/dds.h>

#include <algorithm>
#include <cstring>

namespace QELD::DDS {
namespace {

constexpr uint32_t kMagic = 0x20534444; // "DDS "
constexpr uint32_t kHeaderEnd = 128;
constexpr uint32_t kExtendedHeaderEnd = 148;

constexpr uint32_t kFlagDepth = 0x800000;
constexpr uint32_t kPixelAlpha = 0x2, kPixelFourCC = 0x4, kPixelRGB = 0x40, kPixelLuminance = 0x20000,
                   kPixelBump = 0x80000;
constexpr uint32_t kCaps2Cube = 0x200, kCaps2AllFaces = 0xFE00, kCaps2Volume = 0x200000;

// Puts the first character into the lowest byte, as a little-endian read of the file gives it:
// "DXT1" becomes 0x31545844. The array type admits four letters and their terminator, so a code of
// another length does not compile.
constexpr uint32_t fourCC(const char (&text)[5]) {
    return uint32_t(uint8_t(text[0])) | (uint32_t(uint8_t(text[1])) << 8) | (uint32_t(uint8_t(text[2])) << 16) |
           (uint32_t(uint8_t(text[3])) << 24);
}

// Copied with memcpy because the bytes need not be aligned for a 32-bit load. There is no bounds
// test here; readHeader compares the size with the header length before it reads fields.
uint32_t u32(const uint8_t* bytes, size_t offset) {
    uint32_t v;
    memcpy(&v, bytes + offset, 4);
    return v;
}

bool isBlockCompressed(uint32_t format) {
    return (format >= 70 && format <= 84) || (format >= 94 && format <= 99);
}

// Derives a DXGI number from the older pixel format block: flags at byte 80, code at 84, bit count
// at 88, channel masks from 92. The flags are tried in a fixed order and the first one set decides
// alone, so an unknown code or mask set returns 0 instead of trying the next flag.
uint32_t legacyFormat(const uint8_t* h) {
    const uint32_t flags = u32(h, 80), code = u32(h, 84), bits = u32(h, 88);
    const uint32_t r = u32(h, 92), g = u32(h, 96), b = u32(h, 100), a = u32(h, 104);
    auto masks = [&](uint32_t rr, uint32_t gg, uint32_t bb, uint32_t aa) { return r == rr && g == gg && b == bb && a == aa; };
    if (flags & kPixelFourCC) {
        struct Code {
            uint32_t code, format;
        };
        // The plain numbers are Direct3D 9 format codes stored in place of four letters. DXT2 and
        // DXT4 share the entries of DXT3 and DXT5, so their premultiplied alpha is not recorded.
        static constexpr Code kCodes[] = {
            {fourCC("DXT1"), 71}, {fourCC("DXT2"), 74}, {fourCC("DXT3"), 74}, {fourCC("DXT4"), 77},
            {fourCC("DXT5"), 77}, {fourCC("ATI1"), 80}, {fourCC("BC4U"), 80}, {fourCC("BC4S"), 81},
            {fourCC("ATI2"), 83}, {fourCC("BC5U"), 83}, {fourCC("BC5S"), 84}, {fourCC("RGBG"), 68},
            {fourCC("GRGB"), 69}, {fourCC("YUY2"), 107}, {23, 85}, {25, 86}, {26, 115}, {28, 61}, {31, 24},
            {36, 11}, {110, 13}, {111, 54}, {112, 34}, {113, 10}, {114, 41}, {115, 16}, {116, 2},
        };
        for (const Code& c : kCodes) {
            if (c.code == code) {
                return c.format;
            }
        }
        return 0;
    }
    if (flags & kPixelRGB) {
        switch (bits) {
        case 32:
            if (masks(0xFF, 0xFF00, 0xFF0000, 0xFF000000)) return 28;
            if (masks(0xFF0000, 0xFF00, 0xFF, 0xFF000000)) return 87;
            if (masks(0xFF0000, 0xFF00, 0xFF, 0)) return 88;
            if (masks(0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000)) return 24;
            if (masks(0xFFFF, 0xFFFF0000, 0, 0)) return 35;
            if (masks(0xFFFFFFFF, 0, 0, 0)) return 41;
            return 0;
        // The alpha mask is compared with itself, so whatever it holds passes.
        case 24: return masks(0xFF0000, 0xFF00, 0xFF, a) ? 88 : 0;
        case 16:
            if (masks(0x7C00, 0x3E0, 0x1F, 0x8000)) return 86;
            if (masks(0xF800, 0x7E0, 0x1F, 0)) return 85;
            if (masks(0xF00, 0xF0, 0xF, 0xF000)) return 115;
            return 0;
        default: return 0;
        }
    }
    if (flags & kPixelLuminance) {
        if (bits == 8 && masks(0xFF, 0, 0, 0)) return 61;
        if (bits == 8 && masks(0xFF, 0, 0, 0xFF00)) return 49;
        if (bits == 16 && r == 0xFF && a == 0xFF00) return 49;
        if (bits == 16 && masks(0xFFFF, 0, 0, 0)) return 56;
        return 0;
    }
    if (flags & kPixelAlpha) {
        return bits == 8 ? 65 : 0;
    }
    if (flags & kPixelBump) {
        if (bits == 16 && masks(0xFF, 0xFF00, 0, 0)) return 51;
        if (bits == 32 && masks(0xFF, 0xFF00, 0xFF0000, 0xFF000000)) return 31;
        if (bits == 32 && masks(0xFFFF, 0xFFFF0000, 0, 0)) return 37;
        return 0;
    }
    return 0;
}

// Needs b above 0 and a sum that fits 32 bits. Five texels in blocks of four give (5 + 3) / 4 = 2
// blocks.
uint32_t ceilDiv(uint32_t a, uint32_t b) { return (a + b - 1) / b; }
uint64_t alignUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) / alignment * alignment; }

} // namespace

const char* errorText(Error error) {
    static constexpr const char* kTexts[] = {
        "no error",
        "missing DDS magic",
        "truncated DDS header",
        "cube map without all six faces",
        "cube maps and texture arrays are not supported",
        "unsupported pixel format",
        "dimensions above the device limit",
        "more mips than the dimensions allow",
        "image data runs past the end of the file",
    };
    // The texts are picked by enum value, so they must stand in the order of Error; this catches
    // an added error without its text, but not a swapped pair.
    static_assert(std::size(kTexts) == size_t(Error::Count));
    const auto index = size_t(error);
    return index < std::size(kTexts) ? kTexts[index] : "unknown error";
}

std::array<uint32_t, 2> blockDimensions(uint32_t format) {
    return isBlockCompressed(format) ? std::array<uint32_t, 2>{4, 4} : std::array<uint32_t, 2>{1, 1};
}

// An element is a whole 4x4 block for compressed formats and one pixel otherwise, so the 64 bits
// of format 71 cover 16 texels. An unknown format gives 32 rather than 0; whether it is usable is
// decided by toRenderFormat.
uint32_t bitsPerElement(uint32_t format) {
    // Has to come before the general block test, which would size these 8-byte blocks at 128 bits.
    if ((format >= 70 && format <= 72) || (format >= 79 && format <= 81)) {
        return 64;
    }
    if (isBlockCompressed(format)) {
        return 128; // typeless BC5, BC6H and BC7 are sized like their typed forms
    }
    if (format >= 1 && format <= 4) return 128;
    if (format >= 5 && format <= 8) return 96;
    if (format >= 9 && format <= 22) return 64;
    if (format >= 23 && format <= 47) return 32;
    if (format >= 48 && format <= 59) return 16;
    if (format >= 60 && format <= 65) return 8;
    if (format == 66) return 1;
    if (format >= 67 && format <= 69) return 32;
    if (format == 85 || format == 86) return 16;
    if (format >= 87 && format <= 93) return 32;
    switch (format) {
    case 100: case 101: case 107: return 32;
    case 102: case 108: case 109: return 64;
    case 103: case 106: case 110: return 12;
    case 104: case 105: return 24;
    case 111: case 112: case 113: return 8;
    case 114: case 115: return 16;
    default: break;
    }
    if (format >= 133 && format <= 187) return 128;
    return 32;
}

// Shifts runs of DXGI numbers onto the renderer's denser numbering: 28 becomes 20, 71 becomes 55,
// 98 becomes 73. Format 87 takes 24, the gap between 32 (23) and 33 (25). loadTexture casts the
// result to RenderFormat, so the offsets must follow that enum. Formats 85, 86, 88 and 115, which
// legacyFormat can return, end at 0 and are refused.
uint32_t toRenderFormat(uint32_t format) {
    if (format >= 1 && format <= 18) return format;
    if (format == 27 || format == 28) return format - 8;
    if (format >= 30 && format <= 32) return format - 9;
    if (format == 87) return 24;
    if (format >= 33 && format <= 40) return format - 8;
    if (format >= 41 && format <= 43) return format - 7;
    if (format >= 48 && format <= 64) return format - 11;
    if (format >= 70 && format <= 84) return format - 16;
    if (format >= 94 && format <= 99) return format - 25;
    return 0;
}

// Reads the header and no texels, so the front of a file is enough. A missing magic or fewer than
// 128 bytes leave `info` untouched, while later errors leave it partly filled. Sizes and counts of
// zero are raised to 1, so later divisions and loops need no zero case.
Error readHeader(const uint8_t* bytes, size_t size, Info& info) {
    if (size < 4 || u32(bytes, 0) != kMagic) {
        return Error::MissingMagic;
    }
    if (size < kHeaderEnd) {
        return Error::TruncatedHeader;
    }
    info = Info();
    const bool extended = (u32(bytes, 80) & kPixelFourCC) != 0 && u32(bytes, 84) == fourCC("DX10");
    if (extended) {
        if (size < kExtendedHeaderEnd) {
            return Error::TruncatedHeader;
        }
        info.format = u32(bytes, 128);
        // The extended header numbers its dimensions 2, 3 and 4 for 1D, 2D and 3D; other values
        // are read as 2D. A cube is a 2D texture with bit 0x4 set in the next field.
        switch (u32(bytes, 132) & 0xFF) {
        case 4: info.dimension = Dimension::Texture3D; break;
        case 3: info.dimension = (u32(bytes, 136) & 0x4) ? Dimension::Cube : Dimension::Texture2D; break;
        case 2: info.dimension = Dimension::Texture1D; break;
        default: info.dimension = Dimension::Texture2D; break;
        }
        info.arraySize = std::max<uint32_t>(1, u32(bytes, 140));
        info.dataOffset = kExtendedHeaderEnd;
    } else {
        info.format = legacyFormat(bytes);
        const uint32_t caps2 = u32(bytes, 112);
        // Either mark is enough for a volume, and it wins over the cube bit.
        if ((caps2 & kCaps2Volume) || (u32(bytes, 8) & kFlagDepth)) {
            info.dimension = Dimension::Texture3D;
        } else if (caps2 & kCaps2Cube) {
            // The mask holds the cube bit and the six face bits, so one absent face fails the
            // comparison.
            if ((caps2 & kCaps2AllFaces) != kCaps2AllFaces) {
                return Error::IncompleteCubeMap;
            }
            info.dimension = Dimension::Cube;
        }
        info.dataOffset = kHeaderEnd;
    }
    info.height = std::max<uint32_t>(1, u32(bytes, 12));
    info.width = std::max<uint32_t>(1, u32(bytes, 16));
    // The depth field counts for volumes alone; elsewhere it may hold anything and is taken as 1.
    info.depth = info.dimension == Dimension::Texture3D ? std::max<uint32_t>(1, u32(bytes, 24)) : 1;
    info.mipCount = std::max<uint32_t>(1, u32(bytes, 28));
    info.bitsPerElement = bitsPerElement(info.format);
    const auto block = blockDimensions(info.format);
    info.blockWidth = block[0];
    info.blockHeight = block[1];
    return Error::None;
}

// Upper bound for a file with this header: the data offset plus a full mip chain down to 1x1x1,
// whatever mipCount says. A 4x4 image of format 71 with the short header gives 128 + 3 * 8 = 152
// bytes. Array layers are not counted, which suits callers that went through checkHeader first.
uint64_t largestFileSize(const Info& info) {
    uint64_t total = info.dataOffset;
    for (uint32_t i = 0; i < 32; i++) {
        const uint32_t width = std::max<uint32_t>(1, info.width >> i);
        const uint32_t height = std::max<uint32_t>(1, info.height >> i);
        const uint32_t depth = std::max<uint32_t>(1, info.depth >> i);
        // Rows rounded up to whole bytes, as `planUpload` reads them.
        const uint64_t rowBytes = (uint64_t(ceilDiv(width, info.blockWidth)) * info.bitsPerElement + 7) / 8;
        total += rowBytes * ceilDiv(height, info.blockHeight) * depth;
        if (width == 1 && height == 1 && depth == 1) {
            break;
        }
    }
    return total;
}

Error checkHeader(const uint8_t* bytes, size_t size, Info& info, uint32_t maxDimension) {
    if (const Error error = readHeader(bytes, size, info); error != Error::None) {
        return error;
    }
    if (info.dimension == Dimension::Cube || info.arraySize > 1) {
        return Error::CubeMapOrArray;
    }
    const uint32_t renderFormat = toRenderFormat(info.format);
    if (info.format == 0 || renderFormat == 0) {
        return Error::UnsupportedFormat;
    }
    if (info.width > maxDimension || info.height > maxDimension || info.depth > maxDimension) {
        return Error::TooLarge;
    }
    // The limit is the number of halvings of the longest side down to 1, plus one: 256 allows 9
    // levels, 5 allows 3 (5, 2, 1). kMaxMipLevels caps it again for any size.
    uint32_t largest = std::max({info.width, info.height, info.depth});
    uint32_t mipLimit = 1;
    while (largest >>= 1) {
        mipLimit++;
    }
    if (info.mipCount > mipLimit || info.mipCount > kMaxMipLevels) {
        return Error::TooManyMips;
    }
    return Error::None;
}

// Works out where each level lies in the file and in the staging buffer. `total` runs in buffer
// bytes and `sourceBits` in file bits behind the header, because the two sides pad differently.
// `plan` is assigned at the very end, so an error leaves the caller's plan as it was.
Error planUpload(const uint8_t* bytes, size_t size, UploadPlan& plan, uint32_t maxDimension) {
    Info info;
    if (const Error error = checkHeader(bytes, size, info, maxDimension); error != Error::None) {
        return error;
    }
    const uint32_t renderFormat = toRenderFormat(info.format);

    UploadPlan out;
    out.info = info;
    out.renderDimension = info.dimension == Dimension::Texture1D ? 1 : info.dimension == Dimension::Texture3D ? 3 : 2;
    out.renderFormat = renderFormat;
    // Block-compressed textures need a base level of whole blocks, so 5x5 becomes 8x8.
    out.width = ceilDiv(info.width, info.blockWidth) * info.blockWidth;
    out.height = ceilDiv(info.height, info.blockHeight) * info.blockHeight;
    out.mipLevels = info.mipCount;
    const uint32_t bytesPerElement = std::max<uint32_t>(1, info.bitsPerElement / 8);
    uint64_t total = 0;
    uint64_t sourceBits = 0;
    for (uint32_t i = 0; i < info.mipCount; i++) {
        MipPlan& mip = out.mips[i];
        const uint32_t blocksWide = ceilDiv(std::max<uint32_t>(1, info.width >> i), info.blockWidth);
        const uint32_t sourceRows = ceilDiv(std::max<uint32_t>(1, info.height >> i), info.blockHeight);
        // Offsets are multiples of 512 and pitches of 256, as Direct3D 12 wants them for buffer to
        // texture copies. A 32-bit level 100 pixels wide has rows of 400 bytes at a pitch of 512.
        mip.bufferOffset = alignUp(total, 512);
        mip.rowSize = uint32_t((uint64_t(blocksWide) * info.bitsPerElement + 7) / 8);
        mip.pitch = uint32_t(alignUp(mip.rowSize, 256));
        // Counted from the padded height, which can exceed the file's rows. With height 9 and 4x4
        // blocks the base is padded to 12; level 1 then has 6 lines, or 2 block rows, while the
        // file stores 4 lines, or 1. The extra row stays zero in fillUpload.
        mip.rows = ceilDiv(std::max<uint32_t>(1, out.height >> i), info.blockHeight);
        mip.sourceRows = std::min(sourceRows, mip.rows);
        mip.sourceOffset = info.dataOffset + sourceBits / 8;
        mip.width = std::max<uint32_t>(1, out.width >> i);
        mip.height = std::max<uint32_t>(1, out.height >> i);
        // The pitch expressed in texels: 256 bytes of 8-byte blocks are 32 blocks, so 128 texels.
        mip.rowLength = ceilDiv(mip.pitch, bytesPerElement) * info.blockWidth;
        total = mip.bufferOffset + uint64_t(mip.rows) * mip.pitch;
        // The offset is tested first so that the subtraction cannot wrap; comparing with the
        // remainder also avoids a sum that could overflow.
        if (mip.sourceOffset > size || uint64_t(mip.rowSize) * mip.sourceRows > size - mip.sourceOffset) {
            return Error::DataPastEnd;
        }
        // A volume stores every slice of a level before the next level; only slice 0 is uploaded.
        const uint64_t slices = std::max<uint32_t>(1, info.depth >> i);
        // Advances by the file's own row count, not the padded one, or the next level would be
        // read from too far on.
        sourceBits += uint64_t(info.bitsPerElement) * blocksWide * sourceRows * slices;
    }
    out.bufferSize = total;
    plan = out;
    return Error::None;
}

// `buffer` must hold plan.bufferSize bytes. It is cleared first, so pitch padding and rows that
// the file does not have read as zero instead of old memory.
void fillUpload(const UploadPlan& plan, const uint8_t* bytes, uint8_t* buffer) {
    memset(buffer, 0, size_t(plan.bufferSize));
    for (uint32_t i = 0; i < plan.mipLevels; i++) {
        const MipPlan& mip = plan.mips[i];
        const uint8_t* source = bytes + mip.sourceOffset;
        uint8_t* destination = buffer + mip.bufferOffset;
        // Here the pitch equals the row size, so rows lie back to back on both sides and one copy
        // does the level.
        if (mip.rowSize % 256 == 0) {
            memcpy(destination, source, size_t(mip.rowSize) * mip.sourceRows);
        } else {
            for (uint32_t row = 0; row < mip.sourceRows; row++) {
                memcpy(destination + size_t(row) * mip.pitch, source + size_t(row) * mip.rowSize, mip.rowSize);
            }
        }
    }
}

} // namespace QELD::DDS
