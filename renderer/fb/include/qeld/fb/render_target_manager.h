#pragma once
// The pool of render targets the workload frames draw into. Stand-in: keyed targets that are
// (re)made at the asked size; colour targets are registered with the present side's storage.
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>

#include "qeld/shared_queue_resources.h"
#include "vlarn/render_interface.h"

namespace QELD {

/// 1 colour, 2 depth.
enum class RenderTargetType : uint32_t { Color = 1, Depth = 2 };

struct RenderTargetKey {
    uint32_t address = 0;
    uint32_t width = 0;
    uint32_t pixelSize = 0;
    RenderTargetType type = RenderTargetType::Color;
    bool operator<(const RenderTargetKey& other) const {
        return std::tie(address, width, pixelSize, type) <
               std::tie(other.address, other.width, other.pixelSize, other.type);
    }
};

/// A target of the pool: a texture with its framebuffer and the scale it was drawn at.
struct PoolTarget {
    RenderTargetKey key;
    std::unique_ptr<vlarn::RenderTexture> texture;
    std::unique_ptr<vlarn::RenderFramebuffer> framebuffer;
    vlarn::RenderFormat format = vlarn::RenderFormat::UNKNOWN;
    uint32_t width = 0;
    uint32_t height = 0;
    float resolutionScale[2] = {1.0f, 1.0f};
    uint32_t downsampleFactor = 1;
};

/// Makes a colour render target texture (with its framebuffer) of the given size.
void createColorTarget(vlarn::RenderDevice* device, PoolTarget& target, uint32_t width, uint32_t height, bool hdr);

/// The record of a pool target as the present side reads it.
RenderTarget presentRecord(const PoolTarget& target);

class RenderTargetManager {
public:
    explicit RenderTargetManager(RenderTargetStorage* storage) : storage_(storage) {}

    /// The target of `key`, made empty on first use. Call under the storage's mutex.
    PoolTarget& get(const RenderTargetKey& key);
    /// Gives the target a texture of width x height (made again when the size or format
    /// changed) and registers a colour target with the storage. Call under the storage's mutex.
    void setup(vlarn::RenderDevice* device, PoolTarget& target, uint32_t width, uint32_t height,
               const float resolutionScale[2], uint32_t downsampleFactor, bool hdr);
    /// Frees every target and removes the colour ones from the storage.
    void reset();
    /// Samples of the pool's targets.
    uint32_t sampleCount() const { return 1; }
    size_t size() const { return targets_.size(); }

private:
    RenderTargetStorage* storage_;
    std::map<RenderTargetKey, PoolTarget> targets_;
};

} // namespace QELD
