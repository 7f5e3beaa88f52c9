#pragma once
// What a workload queue is set up with besides the device, the worker and the two queues, made
// as the application makes it; and a workload filled as the state fills one. The workload demo,
// its tests and its benchmark share them.
#include <cstdint>

#include "qeld/workload/workload_queue.h"

namespace QELD::demo {

struct WorkloadQueueRig {
    /// Without an interface (the recording backend) the shader library stays empty.
    WorkloadQueueRig(vlarn::RenderInterface* renderInterface, vlarn::RenderDevice* device, vlarn::RenderWorker* worker)
        : device(device), worker(worker), drawUploader(worker), transformUploader(worker), idleUploader(worker),
          textureDirectWorker(device, "Texture Direct", vlarn::RenderCommandListType::DIRECT),
          textureCopyWorker(device, "Texture Copy", vlarn::RenderCommandListType::COPY),
          textureCache(&textureDirectWorker, &textureCopyWorker, 1, &shaderLibrary) {
        if (renderInterface != nullptr) shaderLibraryReady = shaderLibrary.setup(renderInterface, device);
    }

    /// The setup record for a queue beside `presentQueue`.
    WorkloadQueueSetup setup(PresentQueue* presentQueue, SharedQueueResources* shared) {
        WorkloadQueueSetup record;
        record.device = device;
        record.worker = worker;
        record.drawDataUploader = &drawUploader;
        record.transformUploader = &transformUploader;
        record.idleUploader = &idleUploader;
        record.presentQueue = presentQueue;
        record.sharedResources = shared;
        record.rasterShaderCache = &rasterShaderCache;
        record.textureCache = &textureCache;
        record.shaderLibrary = &shaderLibrary;
        return record;
    }

    vlarn::RenderDevice* device;
    vlarn::RenderWorker* worker;
    BufferUploader drawUploader;
    BufferUploader transformUploader;
    BufferUploader idleUploader;
    ShaderLibrary shaderLibrary{false, false};
    bool shaderLibraryReady = false;
    vlarn::RenderWorker textureDirectWorker;
    vlarn::RenderWorker textureCopyWorker;
    TextureCache textureCache;
    RasterShaderCache rasterShaderCache;
};

constexpr uint32_t ScreenWidth = 320;
constexpr uint32_t ScreenHeight = 240;

/// One frame of a 320 x 240 game at `rate`: a single framebuffer pair drawing the whole screen
/// at `address`.
inline void fillOnePairWorkload(Workload& workload, uint64_t workloadId, uint64_t presentId, uint32_t rate,
                                uint32_t address) {
    workload.begin(nullptr);
    workload.workloadId = workloadId;
    workload.presentId = presentId;
    workload.rate = rate;
    workload.screen = {ScreenWidth, ScreenHeight};
    FramebufferPair& pair = workload.framebufferPairs[0];
    pair.colorAddress = address;
    pair.depthAddress = address + ScreenWidth * ScreenHeight * 4;
    pair.width = uint16_t(ScreenWidth);
    pair.size = 3;
    pair.scissor = FixedRect(0, 0, int32_t(ScreenWidth) * 4, int32_t(ScreenHeight) * 4);
    workload.framebufferPairCount = 1;
}

/// Gives the pair of `fillOnePairWorkload` one fill of its whole scissor in `rgba` (red in the
/// high byte), as the full sync hands it to the queue in `input`.
inline void addWholeFill(Workload& workload, FramebufferWorkloadInput& input, uint32_t rgba) {
    input = FramebufferWorkloadInput{};
    input.workloadId = workload.workloadId;
    PairDrawCall call;
    call.rect = call.scissor = workload.framebufferPairs[0].scissor;
    call.params = {0, 0, 0, 3u << 20, 0};
    call.fillValue = rgba;
    input.drawCalls.push_back(call);
    input.pairs.resize(1);
    input.pairs[0].scissor = call.scissor;
    input.pairs[0].projections.push_back({Rectangles, 0, call.scissor, {0}});
    workload.drawCallKeys.assign(1, call.params);
    workload.drawData.drawCallParams.resize(1);
}

} // namespace QELD::demo
