// The tile copies and reinterpretations of a workload's pairs, made on the thread that draws it:
// all sized before the pairs are recorded, each pair's recorded once the pairs before it drew.
#include <algorithm>
#include <unordered_set>

#include "qeld/fb/framebuffer_manager.h"
#include "qeld/fb/framebuffer_renderer.h"

namespace QELD {

void FramebufferRenderer::beginWorkload(vlarn::RenderWorker* worker, TextureCache* textureCache, bool viewUberShaders,
                                        const vlarn::RenderMultisampling& multisampling) {
    if (textureCache != nullptr) copyTextureTable(*textureCache);
    resetFrame(worker, viewUberShaders, frameParams_.ditherNoiseStrength, multisampling);
    workloadBegun_ = true;
}

void FramebufferRenderer::prepareTileCopies(vlarn::RenderWorker* worker, const FramebufferWorkloadInput& workload,
                                            FramebufferManager* manager, ResolutionScale scale,
                                            RenderTargetManager& pool, TextureCache* textureCache) {
    copyWorkload_ = nullptr;
    if (manager == nullptr) return;
    thread_local std::vector<FramebufferOperation> operations;
    operations.clear();
    for (const PairInput& pair : workload.pairs) {
        operations.insert(operations.end(), pair.operations.begin(), pair.operations.end());
    }
    if (operations.empty()) return;
    manager->resetReinterpretSets();
    // A target grown here is cleared and given the RDRAM picture when its copy is recorded.
    std::unordered_set<RenderTarget*> resized;
    manager->makeTileCopies(worker, operations, scale, pool, resized);
    copyWorkload_ = &workload;
    copyManager_ = manager;
    copyPool_ = &pool;
    copyTextureCache_ = textureCache;
    copiedPairs_ = 0;
}

void FramebufferRenderer::recordTileCopies(vlarn::RenderWorker* worker, uint32_t endPair) {
    if (copyWorkload_ == nullptr) return;
    const FramebufferWorkloadInput& workload = *copyWorkload_;
    endPair = std::min(endPair, uint32_t(workload.pairs.size()));
    // A grown target starts from the framebuffer's RDRAM as it was before the workload.
    static const RDRAMCopyStore noSnapshots;
    const RDRAMCopyStore& snapshots = workload.ramSnapshots != nullptr ? *workload.ramSnapshots : noSnapshots;
    FramebufferManager& manager = *copyManager_;
    for (; copiedPairs_ < endPair; copiedPairs_++) {
        const std::vector<FramebufferOperation>& operations = workload.pairs[copiedPairs_].operations;
        if (operations.empty()) continue;
        manager.recordOperations(worker, snapshots, manager.ramUploads, shaderLibrary_, copyTextureCache_,
                                 operations, *copyPool_, 0);
    }
}

} // namespace QELD
