#pragma once
// DDS replacement images: header, DXGI format tables and the upload plan that lays every mip
// out for a buffer-to-texture copy. Every header is checked before it is used.
#include <array>
#include <cstddef>
#include <cstdint>

namespace QELD::DDS {

/// Largest width, height or depth a replacement texture may have.
constexpr uint32_t kMaxTextureDimension = 16384;
/// Mips of the largest texture: log2(16384) + 1.
constexpr uint32_t kMaxMipLevels = 15;

enum class Dimension : uint8_t { Texture1D = 0, Texture2D = 1, Texture3D = 2, Cube = 3 };

struct Info {
    uint32_t format = 0; // DXGI format, 0 when none matches
    Dimension dimension = Dimension::Texture2D;
    uint32_t width = 1;
    uint32_t height = 1;
    uint32_t mipCount = 1;
    uint32_t bitsPerElement = 32; // of a texel, or of a 4x4 block for BC formats
    uint32_t blockWidth = 1;
    uint32_t blockHeight = 1;
    uint32_t dataOffset = 128;
    uint32_t depth = 1;     // slices of a volume
    uint32_t arraySize = 1; // layers of the extended header
};

enum class Error : uint32_t {
    None,
    MissingMagic,
    TruncatedHeader,
    IncompleteCubeMap,
    CubeMapOrArray,
    UnsupportedFormat,
    TooLarge,
    TooManyMips,
    DataPastEnd,
    Count
};

/// One-line text of an error.
const char* errorText(Error error);

/// Bytes of the longest header (with the DX10 extension): what `readHeader` reads of a file.
constexpr size_t kMaxHeaderSize = 148;

/// Parses the header; stored zeros of width, height, depth and mip count read as 1.
Error readHeader(const uint8_t* bytes, size_t size, Info& info);

/// Reads the header (its first `kMaxHeaderSize` bytes suffice) and checks it as `planUpload`
/// does before it looks at any image data: no cube map or array, a format the graphics layer
/// has, dimensions up to `maxDimension` and mips up to log2 + 1.
Error checkHeader(const uint8_t* bytes, size_t size, Info& info, uint32_t maxDimension = kMaxTextureDimension);

/// The most bytes a file can need whose header passed `checkHeader`: the header and every mip
/// of every slice down to 1x1, whatever mip count it declares.
uint64_t largestFileSize(const Info& info);

/// 4 x 4 for the BC formats (typeless ones included), else 1 x 1.
std::array<uint32_t, 2> blockDimensions(uint32_t format);
/// Bits of one element (texel, or block of a BC format).
uint32_t bitsPerElement(uint32_t format);
/// The graphics layer's format for a DXGI format, 0 when it has none.
uint32_t toRenderFormat(uint32_t format);

struct MipPlan {
    uint64_t bufferOffset = 0; // 512-aligned
    uint64_t sourceOffset = 0; // in the file
    uint32_t rowSize = 0;      // bytes of a packed source row (of blocks)
    uint32_t pitch = 0;        // rowSize rounded up to 256
    uint32_t rows = 0;         // rows of the copy region
    uint32_t sourceRows = 0;   // rows the file holds for this mip
    uint32_t width = 0;        // copy region in texels
    uint32_t height = 0;
    uint32_t rowLength = 0;    // footprint row length in texels
};

struct UploadPlan {
    Info info;
    uint32_t renderDimension = 2; // 1 1-D, 2 2-D, 3 3-D
    uint32_t renderFormat = 0;
    uint32_t width = 0;  // rounded up to whole blocks
    uint32_t height = 0;
    uint32_t mipLevels = 0;
    uint64_t bufferSize = 0;
    std::array<MipPlan, kMaxMipLevels> mips{};
};

/// Reads and checks the header and lays out every mip. Refuses dimensions above `maxDimension`,
/// mip counts above log2 + 1, formats the graphics layer lacks, cube maps and arrays, and
/// mips whose data would lie past the end of the file.
Error planUpload(const uint8_t* bytes, size_t size, UploadPlan& plan, uint32_t maxDimension = kMaxTextureDimension);

/// Writes every mip of the file into `buffer` (plan.bufferSize bytes, padding zeroed).
void fillUpload(const UploadPlan& plan, const uint8_t* bytes, uint8_t* buffer);

} // namespace QELD::DDS
