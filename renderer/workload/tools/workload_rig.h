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

/// Adds to the pair of `fillOnePairWorkload` a fill of `rect` (quarter pixels, no origin) in
/// `rgba` (red in the high byte), after its draws, as the full sync hands it to the queue in `input`.
inline void addFill(Workload& workload, FramebufferWorkloadInput& input, const FixedRect& rect, uint32_t rgba) {
    const FixedRect& scissor = workload.framebufferPairs[0].scissor;
    PairDrawCall call;
    call.drawIndex = uint32_t(input.drawCalls.size());
    call.rect = rect;
    call.scissor = scissor;
    call.params = {0, 0, 0, 3u << 20, 0};
    call.fillValue = rgba;
    if (input.pairs.empty()) {
        input.pairs.resize(1);
        input.pairs[0].scissor = scissor;
        input.pairs[0].projections.push_back({Rectangles, 0, scissor, {}});
    }
    input.pairs[0].projections[0].drawCalls.push_back(call.drawIndex);
    input.drawCalls.push_back(call);
    workload.drawCallKeys.push_back(call.params);
    workload.drawData.drawCallParams.resize(input.drawCalls.size());
}

/// Gives the pair of `fillOnePairWorkload` one fill of its whole scissor in `rgba`, in place of
/// anything `input` held.
inline void addWholeFill(Workload& workload, FramebufferWorkloadInput& input, uint32_t rgba) {
    input = FramebufferWorkloadInput{};
    input.workloadId = workload.workloadId;
    workload.drawCallKeys.clear();
    addFill(workload, input, workload.framebufferPairs[0].scissor, rgba);
}

/// The white marks of the workload demo's pictures over the pair of `fillOnePairWorkload`: a
/// 16x16 square in each corner of the screen and a strip across rows 116 to 123 from edge to edge.
inline void addMarks(Workload& workload, FramebufferWorkloadInput& input) {
    constexpr int32_t W = int32_t(ScreenWidth) * 4, H = int32_t(ScreenHeight) * 4, S = 16 * 4;
    for (const FixedRect& square : {FixedRect(0, 0, S, S), FixedRect(W - S, 0, W, S), FixedRect(0, H - S, S, H),
                                    FixedRect(W - S, H - S, W, H)}) {
        addFill(workload, input, square, 0xFFFFFFFF);
    }
    addFill(workload, input, FixedRect(0, 116 * 4, W, 124 * 4), 0xFFFFFFFF);
}

} // namespace QELD::demo
