/*
 * Turns image bytes into GPU textures through a staging buffer. The loader picks DDS or PNG by the
 * first four bytes; a PNG is decoded to RGBA pixels and passed to setRGBA32, while a DDS goes to
 * its own loader. Both record into the caller's command list and place the staging buffer in the
 * caller's slot, so that buffer has to live until the GPU has executed the list. A failure yields
 * no texture, and the byte loader also reports a reason.
 */
#include <qeld/textures/texture.h>

#include <qeld/textures/dds.h>
#include <qeld/textures/dds_texture.h>
#include <qeld/textures/texture_cache.h>

#include <algorithm>
#include <cstring>

namespace QELD {
namespace {

// Compared with the first four file bytes copied into an integer, so the value is in little-endian
// order: bytes 89 50 4E 47 read as 0x474E5089.
constexpr uint32_t kPNGMagic = 0x474E5089; // 0x89 "PNG"
constexpr uint32_t kDDSMagic = 0x20534444; // "DDS "

// Rounds up by integer division, so the alignment may be any nonzero value, not only a power of
// two: 400 with 256 gives 655 / 256 * 256 = 512, and 512 stays 512.
uint64_t alignUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) / alignment * alignment; }

} // namespace

// A device that reports 0 is taken to state no limit, and the DDS maximum alone applies.
uint32_t maxImageDimension(const vlarn::RenderDevice& device) {
    const uint64_t deviceLimit = device.getCapabilities().maxTextureSize;
    return deviceLimit != 0 ? uint32_t(std::min<uint64_t>(DDS::kMaxTextureDimension, deviceLimit))
                            : DDS::kMaxTextureDimension;
}

// The mutex guards the pool, not the device, so it is taken only when the buffer comes from a pool
// that was passed with a lock.
std::unique_ptr<vlarn::RenderBuffer> createStagingBuffer(vlarn::RenderDevice* device, uint64_t size,
                                                         vlarn::RenderPool* pool, PoolMutex* poolLock) {
    const vlarn::RenderBufferDescription description = vlarn::RenderBufferDescription::UploadBuffer(size);
    if (pool == nullptr) return device->createBuffer(description);
    if (poolLock == nullptr) return pool->createBuffer(description);
    std::lock_guard lock(*poolLock);
    return pool->createBuffer(description);
}

// Drops the old texture before any check, so after a failure the object holds none and the slot is
// empty. On success the copy is only recorded, not yet executed.
bool Texture::setRGBA32(vlarn::RenderDevice* device, vlarn::RenderCommandList* list, const uint8_t* pixels,
                        uint32_t widthIn, uint32_t heightIn, uint32_t rowBytes,
                        std::unique_ptr<vlarn::RenderBuffer>& slot, vlarn::RenderPool* pool, PoolMutex* poolLock) {
    const uint32_t limit = maxImageDimension(*device);
    texture.reset();
    // The product is widened to 64 bits so that a large width cannot wrap and pass. A width of 100
    // needs at least 400 bytes per row, or the copy below would read beyond a row.
    if (widthIn == 0 || heightIn == 0 || widthIn > limit || heightIn > limit || rowBytes < uint64_t(widthIn) * 4) {
        slot.reset();
        return false;
    }
    format = uint32_t(vlarn::RenderFormat::R8G8B8A8_UNORM);
    width = widthIn;
    height = heightIn;
    mipmaps = 1;
    texture = device->createTexture(
        vlarn::RenderTextureDescription::Texture2D(width, height, 1, vlarn::RenderFormat::R8G8B8A8_UNORM));
    // Each row starts at a multiple of 256 bytes in the staging buffer. A 100 by 50 image with
    // 400-byte rows gets a pitch of 512 and a buffer of 25600 bytes.
    const uint64_t rowPitch = alignUp(rowBytes, 256);
    const uint64_t bufferSize = uint64_t(height) * rowPitch;
    slot.reset();
    if (texture != nullptr) slot = createStagingBuffer(device, bufferSize, pool, poolLock);
    uint8_t* mapped = slot != nullptr ? static_cast<uint8_t*>(slot->map()) : nullptr;
    if (mapped == nullptr) {
        // A failed map or a null object gives no texture, never one of garbage.
        texture.reset();
        slot.reset();
        return false;
    }
    memorySize = bufferSize;
    // Equal pitches allow one copy of the whole image. Otherwise rows are copied singly, as source
    // and destination advance by different amounts.
    if (rowBytes == rowPitch) {
        memcpy(mapped, pixels, size_t(bufferSize));
    } else {
        for (uint32_t row = 0; row < height; row++) {
            memcpy(mapped + row * rowPitch, pixels + uint64_t(row) * rowBytes, rowBytes);
        }
    }
    slot->unmap();

    const vlarn::RenderTextureBarrier toCopy = {texture.get(), vlarn::RenderTextureLayout::COPY_DEST};
    list->barriers(vlarn::RenderBarrierStage::COPY, nullptr, 0, &toCopy, 1);
    // The footprint takes its row length in pixels, not bytes: a pitch of 512 is 128 pixels.
    const uint32_t rowLength = uint32_t(rowPitch / vlarn::RenderFormatSize(vlarn::RenderFormat::R8G8B8A8_UNORM));
    list->copyTextureRegion(vlarn::RenderTextureCopyLocation::Subresource(texture.get()),
                            vlarn::RenderTextureCopyLocation::PlacedFootprint(
                                slot.get(), vlarn::RenderFormat::R8G8B8A8_UNORM, width, height, 1, rowLength),
                            0, 0, 0, nullptr);
    return true;
}

std::unique_ptr<Texture> TextureCache::loadTextureFromBytes(vlarn::RenderDevice* device,
                                                            vlarn::RenderCommandList* list,
                                                            const std::vector<uint8_t>& bytes,
                                                            std::unique_ptr<vlarn::RenderBuffer>& slot,
                                                            vlarn::RenderPool* pool, PoolMutex* poolLock,
                                                            std::string* problem) {
    auto refuse = [&](std::string why) -> std::unique_ptr<Texture> {
        if (problem != nullptr) *problem = std::move(why);
        return nullptr;
    };
    if (bytes.size() < 4) return refuse("neither a DDS nor a PNG file");
    auto texture = std::make_unique<Texture>();
    uint32_t magic;
    memcpy(&magic, bytes.data(), 4);
    if (magic == kDDSMagic) {
        const char* why = nullptr;
        if (!DDS::loadTexture(*texture, device, list, bytes.data(), bytes.size(), pool, slot, poolLock, &why)) {
            return refuse(why);
        }
        return texture;
    }
    if (magic != kPNGMagic) return refuse("neither a DDS nor a PNG file");
    // The file is checked before anything is decoded: a refused image costs no memory.
    PNG::Image image;
    // An empty string means success. Passing the device limit lets the decoder reject an image
    // that setRGBA32 would refuse later.
    std::string why = PNG::decode(bytes.data(), bytes.size(), maxImageDimension(*device), image);
    if (!why.empty()) return refuse(std::move(why));
    if (!texture->setRGBA32(device, list, image.pixels.get(), image.width, image.height, image.width * 4, slot, pool,
                            poolLock)) {
        return refuse(kNoGPUTexture);
    }
    return texture;
}

} // namespace QELD
