#pragma once
// The texture cache. Stand-in: budget, lock count, diagnostic flag, the loaded packs and the set of replaced hashes.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "qeld/textures/replacement_pack.h"
#include "qeld/textures/texture.h"

namespace vlarn {
struct RenderWorker;
}

namespace QELD {

class ShaderLibrary;

/// One texture pack to load: its folder or archive and the mod it belongs to.
struct ReplacementDirectory {
    std::filesystem::path dirOrZipPath;
    std::string modId;
};

class TextureCache {
public:
    TextureCache() = default;
    TextureCache(vlarn::RenderWorker* directWorker, vlarn::RenderWorker* copyWorker, uint32_t threadCount,
                 const ShaderLibrary* shaderLibrary)
        : directWorker_(directWorker), copyWorker_(copyWorker), threadCount_(threadCount),
          shaderLibrary_(shaderLibrary) {}

    /// Decodes a DDS or PNG image into a texture and records its upload into `list`; the caller
    /// keeps the staging buffer put in `slot` until the list has run. Null for anything else,
    /// for an image above `maxImageDimension` (a PNG's size is read before it is decoded), and
    /// when an object comes back null or a map fails (what was made is released).
    static std::unique_ptr<Texture> loadTextureFromBytes(vlarn::RenderDevice* device, vlarn::RenderCommandList* list,
                                                         const std::vector<uint8_t>& bytes,
                                                         std::unique_ptr<vlarn::RenderBuffer>& slot,
                                                         vlarn::RenderPool* pool = nullptr,
                                                         PoolMutex* poolLock = nullptr);

    /// Textures in use are not freed while the count is above 0.
    void incrementLock() { lockCount_++; }
    void decrementLock() { lockCount_--; }
    int32_t lockCount() const { return lockCount_.load(); }

    /// Bytes the replacement textures may hold in memory.
    void setReplacementMemoryBudget(uint64_t bytes) { replacementMemoryBudget_ = bytes; }
    uint64_t replacementMemoryBudget() const { return replacementMemoryBudget_.load(); }
    uint32_t threadCount() const { return threadCount_; }

    /// Replaces the loaded packs with `directories`, layered in their order (the first is layer 0);
    /// a pack that cannot be opened is left out. False when any failed.
    bool loadReplacementDirectories(const std::vector<ReplacementDirectory>& directories);
    /// Unloads every pack.
    void clearReplacementDirectories();
    /// The packs loaded last, in layer order.
    std::vector<ReplacementDirectory> loadedDirectories();
    /// True when a loaded pack replaces the texture of `hash`.
    bool hasReplacement(uint64_t hash);

    /// Flipped by the F4 key.
    std::atomic<bool> diagnosticFlag{false};

private:
    vlarn::RenderWorker* directWorker_ = nullptr;
    vlarn::RenderWorker* copyWorker_ = nullptr;
    uint32_t threadCount_ = 0;
    const ShaderLibrary* shaderLibrary_ = nullptr;
    std::atomic<int32_t> lockCount_{0};
    std::atomic<uint64_t> replacementMemoryBudget_{0};

    // Guards the packs and the hash set.
    std::mutex packMutex_;
    std::vector<ReplacementDirectory> directories_;
    std::vector<ReplacementPack> packs_;
    std::set<uint64_t> replacedHashes_;
};

} // namespace QELD
