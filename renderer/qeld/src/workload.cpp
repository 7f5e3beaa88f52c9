/*
 * Prepares a workload for reuse and collects its framebuffer pairs. begin clears everything
 * through reset and then attaches the owner; addFramebufferPair then opens pairs one by one.
 * framebufferPairCount, not the vector's size, tells how many pairs are in use, because reset sets
 * it to 0 yet keeps one pair allocated.
 */
#include "qeld/workload.h"

namespace QELD {

void Workload::reset() {
    state = nullptr;
    cameraOverride = CameraOverride();
    debuggerView = WorkloadDebuggerView();
    drawCallHighlights.clear();
    presetLights.clear();
    s2dCommands.clear();
    framebufferPairCount = 0;
    drawCallCounter = 0;
    rate = 0;
    workloadId = 0;
    lastFinishedWorkload = 0;
    extendedFlags = 0;
    extendedScale = 1.0f;
    extendedOffset[0] = extendedOffset[1] = 8092.0f;
    skipShaderRequests = 0;
    copyToRAM = false;
    separatePassStarts.clear();
    shown = false;
    shownAddress = 0;
    offscreenOnly = false;
    syncCounter = 0;
    drawCallKeys.clear();
    messages.clear();
    replacementHashes.clear();
    pendingTextureIndices.clear();
    // The records themselves survive a reset; only their counters restart.
    for (auto& entry : inspectorRecords) entry.second.counter = 0;
    vertexTest.testedIndexCount = 0;
    vertexTest.active = false;
    vertexTest.indices.clear();
    matrixAddressMap.clear();
    colorAddresses.clear();
    colorAddressCount = 0;
    depthAddresses.clear();
    depthAddressCount = 0;
    if (framebufferPairs.size() == framebufferPairs.capacity()) framebufferPairs.reserve(framebufferPairs.size() + 2);
    if (framebufferPairs.empty()) framebufferPairs.emplace_back();
    // Only one pair stays; the ones after it are dropped, their storage with them.
    if (framebufferPairs.size() > 1) framebufferPairs.erase(framebufferPairs.begin() + 1, framebufferPairs.end());
    framebufferPairs.front().reset();
    drawData.reset();
    transformFirstVertices.assign(1, 0);
    sceneLights.clear();
    stateFlag = 0;
    idMap.clear();
    idZeroList.clear();
    drawRanges = DrawRanges();
    // Only the used counts drop to 0; the buffer entries stay for the next use.
    for (uint32_t i = 0; i < 6; i++) outputBuffers[i].usedCount = 0;
}

bool Workload::addFramebufferPair(uint32_t colorAddress, uint8_t format, uint8_t size, uint16_t width,
                                  uint32_t depthAddress) {
    bool added = true;
    // A last pair that is still empty is overwritten instead of followed by another, and the
    // result is then false because the count did not grow.
    if (framebufferPairCount > 0 && framebufferPairs[framebufferPairCount - 1].isEmpty()) {
        added = false;
    } else {
        framebufferPairCount++;
        if (framebufferPairs.size() < framebufferPairCount) framebufferPairs.resize(framebufferPairCount);
    }
    FramebufferPair& pair = framebufferPairs[framebufferPairCount - 1];
    // The slot may be a reused one, so old contents go before the new values are set.
    pair.reset();
    pair.colorAddress = colorAddress;
    pair.format = format;
    pair.size = size;
    pair.width = width;
    pair.depthAddress = depthAddress;
    return added;
}

void Workload::begin(State* owner) {
    reset();
    // Must follow reset, which sets state to null.
    state = owner;
}

void Workload::clearDrawDataUploads() {
    // Covers the first three output buffers; clearInterpolatedUploads covers the other three.
    for (uint32_t i = 0; i < 3; i++) outputBuffers[i].usedCount = 0;
}

void Workload::clearInterpolatedUploads() {
    for (uint32_t i = 3; i < 6; i++) outputBuffers[i].usedCount = 0;
}

} // namespace QELD
