#pragma once
// The low-mip cache "qeld-low-mip-cache.bin": the smallest mips of a pack's images, stored ready
// for buffer-to-texture copies straight out of the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace QELD {

/// One copy from the file (the upload buffer holds the file as it is) into a mip level.
struct LowMipCopy {
    uint64_t fileOffset = 0; // 512-aligned
    uint32_t size = 0;
    uint32_t rowPitch = 0;
    uint32_t rowLength = 0; // texels
    uint32_t width = 0;
    uint32_t height = 0;
};

/// The texture one record describes, with its copies in mip order.
struct LowMipTexture {
    uint32_t format = 0;       // DXGI
    uint32_t renderFormat = 0; // graphics layer, 0 when it has none
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t mipCount = 0;
    uint64_t byteSize = 0; // sum of the mip sizes
    uint8_t flags = 0;
    std::vector<LowMipCopy> copies;
};

using LowMipMap = std::unordered_map<std::string, LowMipTexture>;

struct LowMipCache {
    static constexpr uint32_t kMagic = 0x434D4F4C; // "LOMC"
    static constexpr uint32_t kMaxVersion = 3;
    static constexpr uint32_t kMaxMips = 16;

    /// Reads every record and adds the textures of paths not yet in `map`, adding their sizes to
    /// `byteCounter`. False, with `map` and `byteCounter` untouched, when any record is bad: wrong
    /// magic or version, more than 16 mips, dimensions of 0 or above the device limit, or a header,
    /// array, path or mip that runs past the end of the file.
    static bool load(const uint8_t* bytes, size_t size, LowMipMap& map, uint64_t& byteCounter);
};

} // namespace QELD
