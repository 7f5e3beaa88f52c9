#pragma once
// One cached image, a game texture or a replacement, with the RGBA8 upload that images share.
#include <qeld/textures/lock_order.h>
#include <qeld/textures/png.h>
#include <qeld/textures/tile_descriptor.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "vlarn/render_interface.h"

namespace QELD {

/// Largest width or height of a replacement image: 16384, or the device's limit when lower.
uint32_t maxImageDimension(const vlarn::RenderDevice& device);

struct Texture {
    uint64_t creationFrame = 0;                    // of the TMEM upload; 0 for replacements
    std::unique_ptr<vlarn::RenderTexture> texture; // what draws sample: decoded TMEM or the replacement
    std::unique_ptr<vlarn::RenderTexture> tmem;    // raw TMEM bytes, one-dimensional R8_UINT
    uint32_t format = 0;                           // vlarn::RenderFormat of the sampled data
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t tlut = 0;
    TileDescriptor loadTile;
    uint32_t mipmaps = 0;    // 1 for PNG images, the file's count for DDS, 0 for game textures
    uint64_t memorySize = 0; // staging bytes of a replacement, as the replacement pool counts it
    std::vector<uint8_t> bytesTMEM;
    bool decodeTMEM = false;

    /// Creates `texture` for width x height RGBA8 pixels whose rows lie `rowBytes` apart, fills a
    /// staging buffer (from `pool` under `poolLock` when given, else from the device) that
    /// replaces what `slot` held, and records the copy; the texture is left in the copy-destination
    /// layout. False, with `texture` and `slot` empty and nothing recorded, when a side is 0 or
    /// above `maxImageDimension`, rows are shorter than the width, an object comes back null or
    /// the map fails.
    bool setRGBA32(vlarn::RenderDevice* device, vlarn::RenderCommandList* list, const uint8_t* pixels, uint32_t width,
                   uint32_t height, uint32_t rowBytes, std::unique_ptr<vlarn::RenderBuffer>& slot,
                   vlarn::RenderPool* pool = nullptr, PoolMutex* poolLock = nullptr);
};

/// Why an image that decoded is still refused: its texture, staging buffer or map came back empty.
constexpr const char* kNoGPUTexture = "no GPU texture could be made for it";

/// A staging buffer of `size` bytes on the upload heap, from the pool (under its lock) when one is given.
std::unique_ptr<vlarn::RenderBuffer> createStagingBuffer(vlarn::RenderDevice* device, uint64_t size,
                                                         vlarn::RenderPool* pool, PoolMutex* poolLock);

} // namespace QELD
