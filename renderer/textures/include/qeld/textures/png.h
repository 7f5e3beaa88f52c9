#pragma once
// PNG replacement images: the check every file passes before it is decoded (the chunk walk, the
// CRC of the critical chunks, the size limits) and the decode to RGBA8. The loader and the pack
// checker share both, so that they judge a file alike.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace QELD {

/// Pixels a PNG image may decode to (8192 x 4096, 128 MiB of RGBA8): a file of a few bytes can
/// name any size within the dimension limit.
constexpr uint64_t kMaxPNGPixels = uint64_t(1) << 25;

namespace PNG {

/// Empty when the file may be decoded, else why not: the signature, an IHDR chunk first, every
/// chunk up to IEND inside the file, the CRC of each IHDR, PLTE, IDAT and IEND chunk (ancillary
/// chunks are not compared), and a size of 1 to `maxDimension` a side and at most
/// `kMaxPNGPixels`. Nothing is decoded.
std::string check(const uint8_t* data, size_t size, uint32_t maxDimension);

/// The signature and the IHDR chunk: the bytes a file starts with.
constexpr size_t kHeaderEnd = 33;
/// Room for the ancillary chunks (text, colour profiles), framing included, that
/// `largestFileSize` counts: as much as a settings file may hold.
constexpr uint64_t kAncillaryAllowance = uint64_t(16) << 20;

struct Header {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t bitDepth = 0;
    uint8_t colourType = 0;
    uint8_t interlace = 0;
};

/// What `check` says of the signature and the header chunk of a file of `fileSize` bytes,
/// from its first `available` bytes (`kHeaderEnd` of them suffice): empty when they pass.
std::string checkHeader(const uint8_t* data, size_t available, uint64_t fileSize, uint32_t maxDimension,
                        Header& out);

/// Bytes of the image's filtered rows: a filter byte and the packed samples of each row (of each
/// of the seven passes when interlaced).
uint64_t filteredSize(const Header& header);

/// The most bytes a PNG file of this header can need: its filtered rows deflated at their
/// largest (fixed codes or stored blocks), each byte of that in an IDAT chunk of its own, and
/// `kAncillaryAllowance`.
uint64_t largestFileSize(const Header& header);

struct FreePixels {
    void operator()(uint8_t* pixels) const;
};

/// A decoded image: rows of width x 4 bytes, top first.
struct Image {
    std::unique_ptr<uint8_t[], FreePixels> pixels;
    uint32_t width = 0;
    uint32_t height = 0;
};

/// Checks the file and decodes it to RGBA8; empty on success, else why not (the check's reason
/// or the decoder's). A palette shorter than the bit depth can index is padded with opaque
/// black first, so that every index past it decodes to 000000ff, and empty IDAT chunks before
/// the image data are dropped. The decoder holds no more at once than the header's image needs
/// (its rows inflated, two images of 16-bit RGBA) and the file's image data: image data that
/// inflates past that is refused ("its image data asks the decoder for more than the N bytes a
/// 4x2 image needs").
std::string decode(const uint8_t* data, size_t size, uint32_t maxDimension, Image& out);

} // namespace PNG
} // namespace QELD
