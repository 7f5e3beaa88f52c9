#include "qeld/dl/state.h"

#include <cstdio>

#include "qeld/dl/interpreter.h"

namespace QELD {

State::State(const Core& core, uint32_t rdramSize) : rdram(core.rdram), rdramSize(rdramSize), core_(core) {
    returnStack.reserve(kReturnStackLimit);
    useCurrentWorkload();
    reset();
}

State::~State() = default;

void State::reset() {
    syncCounter = 0;
    rsp.reset();
    rdp.reset();
    changeMask = 0;
    triangleCount = 0;
    extendedGroup = -1;
    drawCall = DrawCallRecord();
    drawCall.head.firstTransform = 0xFFFF;
}

void State::setup(const StateSetup& setup) {
    setup_ = setup;
    triangleHistogram.reset();
    if (setup.frameDump != nullptr) triangleHistogram = std::make_unique<TriangleHistogram>(*setup.frameDump);
    updateMultisampling(setup.multisampling);
    useCurrentWorkload();
}

void State::updateMultisampling(const vlarn::RenderMultisampling& multisampling) {
    setup_.multisampling = multisampling;
    // Only 1, 2, 4 and 8 samples name a log2; any other count leaves it.
    const uint32_t count = multisampling.sampleCount;
    if (count != 0 && (count & (count - 1)) == 0 && count <= 8) sampleCountLog2 = uint32_t(__builtin_ctz(count));
}

void State::useCurrentWorkload() {
    WorkloadQueue* queue = setup_.workloadQueue;
    if (queue != nullptr) {
        workload_ = &queue->workload(queue->currentWorkloadIndex());
    } else {
        if (ownWorkload_ == nullptr) ownWorkload_ = std::make_unique<Workload>();
        workload_ = ownWorkload_.get();
    }
    workload_->begin(this);
    extendedGroup = -1;
    workloadTileCopies.clear();
    reinterpretIds.clear();
    reinterpretPalettes.clear();
    for (LightSummary& summary : pairLightSummaries) summary.reset();
}

uint8_t State::currentGBIPointLighting() const {
    const Interpreter* i = setup_.interpreter;
    return i != nullptr && i->currentGBI != nullptr ? i->currentGBI->pointLighting : 0;
}

bool State::pushReturnAddress(const GBICommand* cursor) {
    if (returnStack.size() >= kReturnStackLimit) {
        listFault("Display list at 0x%08X ended: calls nest deeper than 64.\n", displayListAddress);
        return false;
    }
    returnStack.push_back(cursor);
    return true;
}

const GBICommand* State::popReturnAddress() {
    if (returnStack.empty()) return nullptr;
    const GBICommand* address = returnStack.back();
    returnStack.pop_back();
    return address;
}

void State::listFault(const char* format, uint32_t value) {
    returnStack.clear();
    reportOnce(format, value);
}

void State::reportOnce(const char* format, uint32_t value) {
    if (listFaultReported) return;
    listFaultReported = true;
    fprintf(stderr, format, value);
}

Interpreter* State::clearExtendedOpcode() {
    Interpreter* interpreter = setup_.interpreter;
    if (interpreter != nullptr) interpreter->extendedOpcode = 0;
    return interpreter;
}

void State::setExtendedOpcode(uint8_t value) {
    if (setup_.interpreter != nullptr) setup_.interpreter->extendedOpcode = value;
}

void State::recordVI(const VI& vi) {
    const bool changed = vi.differs(viState.last);
    viState.last = vi;
    if (!vi.isDisplaying()) return;
    if (!changed) {
        viState.unchangedCount++;
        return;
    }
    viState.history.pushInterval(viState.unchangedCount + 1);
    viState.history.push(vi, 0);
    viState.unchangedCount = 0;
    viState.recordShown(framebufferManager.resolveVIAddress(vi), uint16_t(vi.width), uint8_t(vi.pixelSize()));
}

void State::updateScreen(const VI& vi, bool repeated) {
    if (!repeated) recordVI(vi);
    PresentQueue* presentQueue = setup_.presentQueue;
    if (presentQueue == nullptr) return;
    PresentQueue::Present& present = presentQueue->writeSlot();
    present.vi = vi;
    present.presentId = ++presentCounter;
    present.workloadId = workloadCounter;
    present.waitWorkloadId = workloadCounter;
    present.repeated = repeated;
    present.fallbackAddress = vi.framebufferAddress();
    present.useFallback = workloadCounter == 0;
    presentQueue->commitPresent();
    frameCounter++;
}

} // namespace QELD
