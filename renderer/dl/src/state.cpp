#include "qeld/dl/state.h"

#include <algorithm>

namespace QELD {

void RDP::setColorImage(uint8_t format, uint8_t size, uint16_t width, uint32_t address) {
    colorImageFormat = format;
    colorImageSize = size;
    colorImageWidth = width;
    colorImageAddress = address;
}

void RDP::setOtherMode(uint32_t high, uint32_t low) { otherMode = (uint64_t(high) << 32) | low; }

void RDP::fillRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry) {
    filledArea.merge(FixedRect(ulx, uly, lrx, lry));
}

State::State(const Core& core, std::function<void(State&)> stateSetup)
    : core_(core), stateSetupCallback_(std::move(stateSetup)) {}

void State::setup(const StateSetup& setup) {
    setup_ = setup;
    if (stateSetupCallback_) stateSetupCallback_(*this);
}

void State::fullSync() {
    WorkloadQueue* queue = setup_.workloadQueue;
    if (queue == nullptr) return;
    Workload& workload = queue->workload(queue->currentWorkloadIndex());
    workload.begin(this);
    workload.workloadId = ++workloadCounter_;
    // Drawn once the present before it was shown.
    workload.presentId = presentCounter_;
    if (!rdp.filledArea.isNull() && rdp.colorImageWidth != 0) {
        FramebufferPair& pair = workload.framebufferPairs[0];
        pair.colorAddress = rdp.colorImageAddress;
        pair.format = rdp.colorImageFormat;
        pair.size = rdp.colorImageSize;
        pair.width = rdp.colorImageWidth;
        // No depth image is set: one past the colour image keeps the pair a colour one.
        pair.depthAddress = rdp.colorImageAddress + 1;
        pair.scissor = rdp.filledArea;
        pair.drawnArea = rdp.filledArea;
        workload.framebufferPairCount = 1;
        workload.screen = {rdp.colorImageWidth, uint32_t(std::max(0, rdp.filledArea.bottomPixel(true)))};
    }
    FixedRect::makeNull(rdp.filledArea);
    queue->advanceToNextWorkload();
}

void State::updateScreen(const VI& vi, bool repeated) {
    PresentQueue* presentQueue = setup_.presentQueue;
    if (presentQueue == nullptr) return;
    PresentQueue::Present& present = presentQueue->writeSlot();
    present.vi = vi;
    present.presentId = ++presentCounter_;
    present.workloadId = workloadCounter_;
    present.waitWorkloadId = workloadCounter_;
    present.repeated = repeated;
    present.fallbackAddress = vi.framebufferAddress();
    present.useFallback = workloadCounter_ == 0;
    presentQueue->commitPresent();
    frameCounter++;
}

void State::startCPUTimer() { cpuTimerStart_ = std::chrono::steady_clock::now(); }

double State::endCPUTimer() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - cpuTimerStart_).count();
}

} // namespace QELD
