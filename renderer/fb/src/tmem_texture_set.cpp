#include "qeld/fb/tmem_texture_set.h"

#include <algorithm>
#include <cstring>

#include <xxhash.h>

namespace QELD {

void TMEMTextureSet::registerHash(TMEMUploadQueue& cache, uint64_t frame, uint32_t width, uint32_t height, uint64_t hash) {
    if (!hashes.insert(hash).second) {
        uint32_t slot = 0;
        cache.lookupTexture(hash, frame, slot);
        return;
    }
    cache.queueGPUUploadTMEM(hash, frame, nullptr, 0, width, height, 0, TileDescriptor(), false);
}

uint64_t TMEMTextureSet::registerTMEM(const uint8_t* tmem, TMEMUploadQueue& cache, uint64_t frame, uint16_t offset,
                                      uint16_t byteCount, uint32_t width, uint32_t height, uint16_t rowPitch,
                                      TextureHashSets* dumps, const TextureDumpView* dumpView) {
    // The hashed bytes stay inside TMEM; the offset and count are hashed as given.
    const uint32_t start = std::min<uint32_t>(offset, TMEMBytes);
    const uint32_t length = std::min<uint32_t>(byteCount, TMEMBytes - start);
    // One pass over the bytes followed by the two values: the same digest as streaming them.
    uint8_t input[TMEMBytes + 4];
    std::memcpy(input, tmem + start, length);
    std::memcpy(input + length, &offset, sizeof(offset));
    std::memcpy(input + length + 2, &byteCount, sizeof(byteCount));
    const uint64_t hash = XXH3_64bits(input, length + 4);
    // A raw TMEM texture: no palette, the row pitch in the tile's line, read undecoded.
    TileDescriptor tile;
    tile.line = rowPitch;
    if (hashes.insert(hash).second) {
        cache.queueGPUUploadTMEM(hash, frame, tmem, int32_t(TMEMBytes), width, height, 0, tile, false);
    } else {
        uint32_t slot = 0;
        cache.lookupTexture(hash, frame, slot);
    }
    const bool dumping = dumps != nullptr && dumpView != nullptr && !dumpView->dumpFolder.empty();
    if (dumping && width != 0 && height != 0 && width <= 4096 && height <= 4096) {
        dumps->dump(hash, *dumpView, tile, width, height, 0);
    }
    return hash;
}

} // namespace QELD
