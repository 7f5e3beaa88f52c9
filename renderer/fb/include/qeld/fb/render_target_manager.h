#pragma once
// The render-target pool of one rendering context, keyed by RDRAM address, width, pixel size and
// usage, and the cache of framebuffers that bind a colour and a depth target together. A pool and
// its cache belong to their owner's thread (the renderer state's or the workload thread); the
// present side reads colour targets through `ColorTargetLookup` under the render-target mutex.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "qeld/render_target.h"
#include "qeld/shared_queue_resources.h"

namespace QELD {

struct RenderTargetKey {
    uint32_t address = 0;
    uint32_t width = 0;
    uint32_t siz = 0;
    uint32_t usage = RenderTarget::Color;
    /// XXH3-64 (seed 0) of the 16 bytes.
    uint64_t hash() const;
};
static_assert(sizeof(RenderTargetKey) == 16);

class TargetFramebufferCache;

class RenderTargetManager : public ColorTargetLookup {
public:
    struct Spare {
        std::unique_ptr<RenderTarget> target;
        uint64_t stamp = 0;
    };

    std::unordered_map<uint64_t, std::unique_ptr<RenderTarget>> targets;
    std::unordered_map<uint64_t, RenderTarget*> overrides;
    std::unordered_map<uint64_t, Spare> spares;
    vlarn::RenderMultisampling multisampling;
    uint32_t usesHDR = 0;
    /// Given to every target of the pool `get` hands out (the owner's count of its frames).
    uint64_t stamp = 0;

    /// The target of `key` (an override unless `ignoreOverrides`, a live one, a spare taken back,
    /// or a new empty one); never null.
    RenderTarget* get(const RenderTargetKey& key, bool ignoreOverrides = false);
    /// The live target of `key` with textures, or null; makes nothing.
    RenderTarget* find(const RenderTargetKey& key) const;
    void setMultisampling(const vlarn::RenderMultisampling& record) { multisampling = record; }
    void setUsesHDR(bool flag) { usesHDR = flag ? 1 : 0; }
    /// Destroys every live and spare target; overrides are left alone.
    void destroyAll();
    void setOverride(const RenderTargetKey& key, RenderTarget* target) { overrides[key.hash()] = target; }
    void removeOverride(const RenderTargetKey& key) { overrides.erase(key.hash()); }
    /// Moves the live targets of these framebuffer addresses to the spares with `stamp`.
    void retire(const std::vector<uint32_t>& addresses, uint64_t stamp);
    /// Destroys the spares at least `maxAge` old, first removing them from `cache`.
    void freeSpares(uint64_t now, uint64_t maxAge, TargetFramebufferCache& cache);
    /// Retires, each with its last use, the framebuffer addresses none of whose live targets was
    /// handed out in the last `maxAge` stamps, then frees the spares that old.
    void releaseUnused(uint64_t maxAge, TargetFramebufferCache& cache);

    /// The live colour target last asked for at `address` (null when none or empty).
    RenderTarget* findColorTarget(uint32_t address) override;
    RenderTarget* findDepthTarget(uint32_t address) override;

private:
    std::unordered_map<uint32_t, uint64_t> lastColorKeys_;
};

struct TargetFramebufferKey {
    RenderTargetKey colorKey;
    RenderTargetKey depthKey;
    uint32_t variant = 0;
};
static_assert(sizeof(TargetFramebufferKey) == 36);

struct TargetFramebuffer {
    TargetFramebufferKey key;
    RenderTarget* colorTarget = nullptr;
    RenderTarget* depthTarget = nullptr;
    uint64_t colorRevision = 0;
    uint64_t depthRevision = 0;
    std::unique_ptr<vlarn::RenderFramebuffer> framebuffer;
    std::unique_ptr<vlarn::RenderFramebuffer> depthReadFramebuffer;
};

class TargetFramebufferCache {
public:
    explicit TargetFramebufferCache(vlarn::RenderDevice* device) : device_(device) {}

    /// The framebuffer over `color` and `depth` (either may be null); an entry made over textures
    /// that were re-made since is rebuilt.
    TargetFramebuffer& get(const TargetFramebufferKey& key, RenderTarget* color, RenderTarget* depth);
    /// Erases every entry over `target`.
    void removeTarget(const RenderTarget* target);
    void clear() { entries_.clear(); }
    size_t size() const { return entries_.size(); }

private:
    void fill(TargetFramebuffer& entry, const TargetFramebufferKey& key, RenderTarget* color, RenderTarget* depth);

    vlarn::RenderDevice* device_;
    std::unordered_map<uint64_t, TargetFramebuffer> entries_;
};

} // namespace QELD
