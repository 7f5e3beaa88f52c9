/*
 * Parses a file of back-to-back texture records into map entries that hold sizes and file offsets,
 * not the mip data itself. After its fixed header a record has an array of mip sizes, an array of
 * row pitches, the path, and then each mip's data on a 512-byte boundary. Entries gather in a
 * local list first, so a malformed record makes the load fail with the map and the byte counter
 * unchanged.
 */
#include <qeld/textures/low_mip_cache.h>

#include <qeld/textures/dds.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace QELD {
namespace {

// Seven 32-bit fields, the last one, the path length, at offset 24.
constexpr uint64_t kRecordHeaderSize = 28;

uint32_t u32(const uint8_t* bytes, uint64_t offset) {
    uint32_t v;
    // Records can start at any byte offset, so the value is copied out rather than read through a
    // cast pointer.
    memcpy(&v, bytes + offset, 4);
    return v;
}

// Subtracting after the first test avoids the overflow that offset + length could have.
bool inRange(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

// 513 becomes 1024, while 512 stays as it is.
uint64_t alignUp512(uint64_t value) { return (value + 511) & ~uint64_t(511); }

} // namespace

bool LowMipCache::load(const uint8_t* bytes, size_t size, LowMipMap& map, uint64_t& byteCounter) {
    std::vector<std::pair<std::string, LowMipTexture>> kept;
    uint64_t total = 0;
    uint64_t offset = 0;
    while (offset < size) {
        if (!inRange(offset, kRecordHeaderSize, size) || u32(bytes, offset) != kMagic ||
            u32(bytes, offset + 4) > kMaxVersion) {
            return false;
        }
        LowMipTexture texture;
        texture.width = u32(bytes, offset + 8);
        texture.height = u32(bytes, offset + 12);
        texture.format = u32(bytes, offset + 16);
        texture.mipCount = u32(bytes, offset + 20);
        const uint32_t pathLength = u32(bytes, offset + 24);
        // A mip count of zero passes: such a record has no copies, and the next one starts right
        // after its path.
        if (texture.mipCount > kMaxMips || texture.width == 0 || texture.height == 0 ||
            texture.width > DDS::kMaxTextureDimension || texture.height > DDS::kMaxTextureDimension) {
            return false;
        }
        const uint64_t arrays = offset + kRecordHeaderSize;
        const uint64_t pathOffset = arrays + 8ull * texture.mipCount;
        if (!inRange(arrays, 8ull * texture.mipCount, size) || !inRange(pathOffset, pathLength, size)) {
            return false;
        }
        std::string path(reinterpret_cast<const char*>(bytes + pathOffset), pathLength);
        std::replace(path.begin(), path.end(), '\\', '/');

        texture.renderFormat = DDS::toRenderFormat(texture.format);
        const bool blockCompressed = texture.renderFormat > 53;
        const uint32_t bytesPerElement = std::max<uint32_t>(1, DDS::bitsPerElement(texture.format) / 8);
        uint64_t cursor = pathOffset + pathLength;
        for (uint32_t i = 0; i < texture.mipCount; i++) {
            LowMipCopy copy;
            copy.size = u32(bytes, arrays + 4ull * i);
            // The pitches follow all the sizes: with three mips, the pitch of mip 1 is 16 bytes
            // into the arrays.
            copy.rowPitch = u32(bytes, arrays + 4ull * (texture.mipCount + i));
            copy.fileOffset = alignUp512(cursor);
            if (!inRange(copy.fileOffset, copy.size, size)) {
                return false;
            }
            // Turns the pitch from bytes into texels, a block being four wide: a pitch of 256 with
            // 8-byte blocks gives 32 blocks, so 128.
            copy.rowLength = (copy.rowPitch + bytesPerElement - 1) / bytesPerElement * (blockCompressed ? 4 : 1);
            copy.width = std::max<uint32_t>(1, texture.width >> i);
            copy.height = std::max<uint32_t>(1, texture.height >> i);
            texture.byteSize += copy.size;
            texture.copies.push_back(copy);
            cursor = copy.fileOffset + copy.size;
        }
        // Only mip data is aligned; the next record starts at the very byte where this one's data
        // ends.
        offset = cursor;
        // A path already in the map (an earlier layer) keeps its texture; this record is skipped.
        if (map.count(path) == 0) {
            total += texture.byteSize;
            kept.emplace_back(std::move(path), std::move(texture));
        }
    }
    for (auto& [path, texture] : kept) {
        texture.flags = 0;
        map.insert_or_assign(std::move(path), std::move(texture));
    }
    byteCounter += total;
    return true;
}

} // namespace QELD
