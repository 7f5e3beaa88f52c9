#pragma once
// Registration of the textures draws sample from TMEM: each hash is queued for upload once.
#include <cstdint>
#include <set>

#include "qeld/preset_base.h"
#include "qeld/textures/texture_dump.h"
#include "qeld/textures/tile_descriptor.h"

namespace QELD {

/// What registration needs of the texture cache.
class TMEMUploadQueue {
public:
    virtual ~TMEMUploadQueue() = default;
    /// True when a texture of `hash` is known; marks its use in `frame`.
    virtual bool lookupTexture(uint64_t hash, uint64_t frame, uint32_t& slot) = 0;
    /// Queues `byteCount` bytes (none for a null pointer) as the texture of `hash`.
    virtual void queueGPUUploadTMEM(uint64_t hash, uint64_t frame, const uint8_t* bytes, int32_t byteCount,
                                    uint32_t width, uint32_t height, uint32_t tlut, const TileDescriptor& tile,
                                    bool decodeTMEM) = 0;
};

struct TMEMTextureSet {
    static constexpr uint32_t TMEMBytes = 4096;
    /// Hashes already queued.
    std::set<uint64_t> hashes;

    /// Queues a texture whose hash is known the first time it is seen, else looks it up.
    void registerHash(TMEMUploadQueue& cache, uint64_t frame, uint32_t width, uint32_t height, uint64_t hash);
    /// Hashes `byteCount` bytes of TMEM from `offset` (clamped to the 4096 bytes) with the offset
    /// and count, and queues the whole TMEM as a raw texture the first time; returns the hash.
    /// While `dumpView` has a dump folder, a texture of 1 to 4096 texels each way is also dumped
    /// (once per hash) with the row pitch.
    uint64_t registerTMEM(const uint8_t* tmem, TMEMUploadQueue& cache, uint64_t frame, uint16_t offset,
                          uint16_t byteCount, uint32_t width, uint32_t height, uint16_t rowPitch,
                          TextureHashSets* dumps = nullptr, const TextureDumpView* dumpView = nullptr);
};

} // namespace QELD
