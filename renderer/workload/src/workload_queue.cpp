#include "qeld/workload/workload_queue.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>

#include <velkor/platform/clock.h>

#include "qeld/fb/debugger_frame.h"
#include "qeld/fb/pair_placement.h"
#include "qeld/platform.h"

namespace QELD {

namespace {

/// Microseconds of `clock` (nanoseconds) since the stopwatch was made.
class Stopwatch {
public:
    explicit Stopwatch(const std::function<uint64_t()>& clock) : clock_(clock), startNs_(clock()) {}
    int64_t elapsedUs() const { return (int64_t(clock_()) - int64_t(startNs_)) / 1000; }

private:
    const std::function<uint64_t()>& clock_;
    uint64_t startNs_;
};

/// Grows `target` to at least the pair's target size, or makes it at exactly that size when it
/// has none or another scale, and gives it the pair's scale; true when the textures were made.
/// A smaller pair of the same framebuffer keeps the rows it does not draw.
bool prepareTarget(vlarn::RenderWorker* worker, RenderTarget& target, const PairTargetSetup& setup) {
    const bool rescaled = target.resolutionScale[0] != setup.resolutionScale[0] ||
                          target.resolutionScale[1] != setup.resolutionScale[1];
    bool make = target.isEmpty() || rescaled;
    if (make) {
        target.setupColor(worker, setup.targetWidth, setup.targetHeight);
    } else {
        make = target.resize(worker, setup.targetWidth, setup.targetHeight);
    }
    target.resolutionScale[0] = setup.resolutionScale[0];
    target.resolutionScale[1] = setup.resolutionScale[1];
    target.downsampleMultiplier = setup.downsampleMultiplier;
    return make;
}

/// Clears a target that was just made (it holds nothing of the game yet) to opaque black.
void clearNewTarget(vlarn::RenderWorker* worker, RenderTarget& target) {
    vlarn::RenderCommandList* list = worker->commandList.get();
    target.makeTextureFramebuffer(worker);
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const vlarn::RenderTextureBarrier toWrite = {target.texture.get(), vlarn::RenderTextureLayout::COLOR_WRITE};
    list->barriers(vlarn::RenderBarrierStage::GRAPHICS, nullptr, 0, &toWrite, 1);
    list->setFramebuffer(target.textureFramebuffer.get());
    list->clearColor(0, black, nullptr, 0);
}

/// Leaves a drawn target readable by the present side.
void finishTarget(vlarn::RenderWorker* worker, RenderTarget& target) {
    const vlarn::RenderTextureBarrier toRead = {target.texture.get(), vlarn::RenderTextureLayout::SHADER_READ};
    worker->commandList->barriers(vlarn::RenderBarrierStage::GRAPHICS, nullptr, 0, &toRead, 1);
    target.markUsed();
}

/// Copies `bytes` into host-visible buffer `buffer`, made again when it is too small.
const vlarn::RenderBuffer* uploadInto(vlarn::RenderDevice* device, std::unique_ptr<vlarn::RenderBuffer>& buffer,
                                      uint64_t& capacity, const void* data, uint64_t bytes,
                                      vlarn::RenderBufferFlags flags) {
    if (buffer == nullptr || capacity < bytes) {
        capacity = std::max<uint64_t>(256, bytes + bytes / 2);
        buffer = device->createBuffer(vlarn::RenderBufferDescription::UploadBuffer(capacity, flags));
    }
    if (bytes > 0 && buffer != nullptr) {
        if (void* mapped = buffer->map()) {
            std::memcpy(mapped, data, bytes);
            buffer->unmap();
        }
    }
    return buffer.get();
}

/// The pairs of each pass of a workload's frame as boundaries [0, ..., pairCount]: a copy-to-RAM
/// workload's real frame stops at each separate pass, every other frame is one pass.
void pairPassBoundaries(const Workload& workload, uint32_t pairCount, bool realFrame, std::vector<uint32_t>& out) {
    out.assign(1, 0);
    if (realFrame && workload.copyToRAM && !workload.repeat) {
        for (const uint32_t start : workload.separatePassStarts) {
            if (start > out.back() && start < pairCount) out.push_back(start);
        }
    }
    out.push_back(pairCount);
}

} // namespace

WorkloadQueue::WorkloadQueue()
    : renderTimeProfiler_(120), gpuTimeProfiler_(120), matchingTimeProfiler_(120), workloadTimeProfiler_(120) {
    for (Workload& workload : workloads_) workload.reset();
}

WorkloadQueue::~WorkloadQueue() {
    stop();
    // Both threads are joined; the present side may still look, so it loses the way to the targets
    // first (the order of `renderFrame`: render targets, then the present slots).
    if (setup_.sharedResources != nullptr) {
        SharedQueueResources& shared = *setup_.sharedResources;
        std::lock_guard targets(shared.renderTargetMutex);
        if (shared.targetPool == targetManager_.get()) shared.targetPool = nullptr;
        shared.debuggerTargetView = {};
        std::lock_guard present(shared.presentMutex);
        shared.interpolationTargets.clear();
    }
    {
        const std::unique_lock lock = lockGPU();
        interpolationTargets_.clear();
        if (targetManager_ != nullptr) targetManager_->destroyAll();
        interpolatedTargets_.reset();
        readback_ = {};
        targetFramebuffers_.reset();
        sharedDepthTarget_.reset();
        interpolationDepthTarget_.reset();
        readbackTargets_.clear();
        ramUploadStorage_.reset();
        ramUploadPool_.reset();
    }
    queryPool_.reset();
    for (WorkloadDataSet* set : dataSets()) {
        set->destroy();
    }
    targetManager_.reset();
}

void WorkloadQueue::setup(const WorkloadQueueSetup& setup) {
    setup_ = setup;
    if (!setup_.clock) setup_.clock = &velkor::platform::monotonic_ns;
    SharedQueueResources& shared = *setup_.sharedResources;
    targetManager_ = std::make_unique<RenderTargetManager>();
    targetManager_->setUsesHDR(setup_.shaderLibrary != nullptr && setup_.shaderLibrary->usesHDR);
    targetManager_->setMultisampling(setup_.multisampling);
    interpolatedTargets_ = std::make_unique<RenderTargetManager>();
    interpolatedTargets_->setUsesHDR(targetManager_->usesHDR != 0);
    interpolatedTargets_->setMultisampling(setup_.multisampling);
    {
        std::lock_guard targets(shared.renderTargetMutex);
        shared.targetPool = targetManager_.get();
    }
    queryPool_ = setup_.device->createQueryPool(2);
    for (WorkloadDataSet* set : dataSets()) {
        set->setup(setup_.worker);
    }
    {
        std::lock_guard lock(shared.mutex);
        shared.interpolationMode = targetManager_->multisampling.sampleCount;
    }
    running_ = true;
    try {
        workloadThread_ = std::thread(&WorkloadQueue::threadLoop, this);
        idleThread_ = std::thread(&WorkloadQueue::idleThreadLoop, this);
    } catch (const std::system_error&) {
        stop();
        throw;
    }
}

void WorkloadQueue::stop() {
    {
        std::lock_guard lock(ringMutex_);
        running_ = false;
    }
    ringCondition_.notify_all();
    { std::lock_guard lock(idleMutex_); }
    idleCondition_.notify_all();
    wakeWaiters();
    if (setup_.sharedResources != nullptr) {
        { std::lock_guard lock(setup_.sharedResources->presentMutex); }
        setup_.sharedResources->presentCondition.notify_all();
    }
    // Only while the thread runs: after the first stop the present queue may be gone.
    if (setup_.presentQueue != nullptr && workloadThread_.joinable()) setup_.presentQueue->wakePresentIdWaiters();
    if (workloadThread_.joinable()) workloadThread_.join();
    if (idleThread_.joinable()) idleThread_.join();
    // Nothing the worker still reads may go first.
    if (setup_.worker != nullptr) finishReadback();
    wakeWaiters();
}

uint32_t WorkloadQueue::currentWorkloadIndex() {
    std::lock_guard lock(ringMutex_);
    return writeCursor_;
}

void WorkloadQueue::advanceToNextWorkload() {
    std::unique_lock lock(ringMutex_);
    const uint32_t next = (writeCursor_ + 1) & 3;
    ringCondition_.wait(lock, [&] { return finishedCursor_ != next || !running_; });
    writeCursor_ = next;
    lock.unlock();
    ringCondition_.notify_all();
}

void WorkloadQueue::repeatLastWorkload() {
    {
        std::lock_guard lock(ringMutex_);
        readCursor_ = writeCursor_ == 0 ? 3 : writeCursor_ - 1;
    }
    ringCondition_.notify_all();
}

uint32_t WorkloadQueue::lastWorkloadIndex() const {
    const uint32_t write = writeCursor_;
    return write == 0 ? 3 : write - 1;
}

uint32_t WorkloadQueue::finishedWorkloadIndex() {
    std::lock_guard lock(ringMutex_);
    return finishedCursor_;
}

uint64_t WorkloadQueue::processedWorkloadId() {
    std::lock_guard lock(processedMutex_);
    return processedWorkloadId_;
}

void WorkloadQueue::releaseSampleDependent() {
    // The order of `renderFrame`: render targets, then the GPU.
    std::lock_guard targets(setup_.sharedResources->renderTargetMutex);
    const std::unique_lock lock = lockGPU();
    if (targetManager_ != nullptr) targetManager_->destroyAll();
    if (interpolatedTargets_ != nullptr) interpolatedTargets_->destroyAll();
    readback_ = {};
    if (targetFramebuffers_ != nullptr) targetFramebuffers_->clear();
    sharedDepthTarget_.reset();
    interpolationDepthTarget_.reset();
    setup_.sharedResources->debuggerTargetView.drawnDepth = nullptr;
}

bool WorkloadQueue::drawsToScreen(const FramebufferPair& pair) const {
    // A colour image; depth-only pairs draw into the depth buffer's address.
    return pair.colorAddress != pair.depthAddress;
}

DisplayTarget WorkloadQueue::findDisplayTarget() {
    DisplayTarget display;
    SharedQueueResources& shared = *setup_.sharedResources;
    std::lock_guard lock(shared.renderTargetMutex);
    displayedAddresses_.clear();
    const std::vector<uint32_t>& indices = matching_[currentMatch_].workloadSlots;
    for (size_t w = indices.size(); w-- > 0;) {
        const Workload& workload = workloads_[indices[w]];
        const uint32_t count = std::min<uint32_t>(workload.framebufferPairCount, uint32_t(workload.framebufferPairs.size()));
        for (uint32_t p = count; p-- > 0;) {
            const FramebufferPair& pair = workload.framebufferPairs[p];
            if (pair.scissor.isEmpty()) continue;
            if (std::find(displayedAddresses_.begin(), displayedAddresses_.end(), pair.colorAddress) !=
                displayedAddresses_.end()) {
                continue;
            }
            if (!drawsToScreen(pair)) continue;
            displayedAddresses_.push_back(pair.colorAddress);
            // Without a framebuffer manager to say which framebuffer is shown, the last colour
            // pair drawn is.
            if (!display.found) {
                display.found = true;
                display.address = pair.colorAddress;
                display.width = pair.width;
                display.pixelSize = pair.size;
                display.pairIndex = p;
                display.workloadIndex = indices[w];
            }
        }
    }
    return display;
}

FrameParams WorkloadQueue::computeFrameParams(const Workload& workload, bool& configurationChanged) {
    SharedQueueResources& shared = *setup_.sharedResources;
    UserConfiguration configuration;
    {
        std::lock_guard lock(shared.configurationMutex);
        configurationChanged = shared.configurationChanged;
        shared.configurationChanged = false;
        configuration = shared.configuration;
        emulatorConfiguration_ = shared.emulatorConfiguration;
    }
    FrameParamsInput input;
    input.screenWidth = workload.screen.width;
    input.screenHeight = workload.screen.height;
    input.aspectCorrection = workload.aspectCorrection;
    {
        std::lock_guard lock(shared.mutex);
        input.windowWidth = shared.swapChainWidth;
        input.windowHeight = shared.swapChainHeight;
        input.displayRate = shared.displayRate;
        input.rateCap = shared.rateCap;
        input.displayFlags[0] = shared.displayFlags[0];
        input.displayFlags[1] = shared.displayFlags[1];
    }
    uint32_t appliedRate = 0;
    const FrameParams params = QELD::computeFrameParams(configuration, input, &appliedRate);
    {
        std::lock_guard lock(shared.mutex);
        shared.targetRate = appliedRate;
        shared.resolutionScale[0] = params.resolutionScale[0];
        shared.resolutionScale[1] = params.resolutionScale[1];
        // The present filters the workload's pictures as its configuration says.
        shared.filtering = uint8_t(configuration.filtering);
    }
    if (configurationChanged) {
        // Nothing of the present side may still read the targets that go now.
        waitForPresentedSlot();
        {
            std::lock_guard targets(shared.renderTargetMutex);
            const std::unique_lock gpu = lockGPU();
            targetManager_->destroyAll();
            interpolatedTargets_->destroyAll();
            // The interpolation targets go too.
            readback_ = {};
            if (targetFramebuffers_ != nullptr) targetFramebuffers_->clear();
            // Depth drawn at the old scale would be tested against, and copied, at the new one.
            sharedDepthTarget_.reset();
            interpolationDepthTarget_.reset();
        }
        std::lock_guard lock(shared.presentMutex);
        shared.interpolationTargets.clear();
        interpolationTargets_.clear();
    }
    if (configurationChanged) {
        {
            std::lock_guard lock(idleMutex_);
            idleWorkActive_ = configuration.idleWorkActive;
        }
        idleCondition_.notify_all();
    }
    return params;
}

void WorkloadQueue::threadLoop() {
    setCurrentThreadName("QELD Workload");
    FramePacer pacer;
    std::vector<uint32_t> indexList;
    indexList.reserve(WorkloadCount);
    while (true) {
        uint32_t index = 0;
        {
            std::unique_lock lock(ringMutex_);
            ringCondition_.wait(lock, [&] { return readCursor_ != writeCursor_ || !running_; });
            if (!running_) return;
            index = readCursor_;
            readCursor_ = (index + 1) & 3;
        }
        drawWorkload(index, pacer, indexList);
        if (!running_) return;
    }
}

void WorkloadQueue::drawWorkload(uint32_t index, FramePacer& pacer, std::vector<uint32_t>& indexList) {
    SharedQueueResources& shared = *setup_.sharedResources;
    Workload& workload = workloads_[index];
    if (setup_.rasterShaderCache != nullptr && setup_.rasterShaderCache->holdsBack(workload)) {
        shared.heldBackWorkloads++;
    }

    std::unique_lock workloadLock(workloadMutex_);
    waitForPresentsReading(workload);
    if (!running_) return;

    const Stopwatch stopwatch(setup_.clock);
    workloadTimeProfiler_.start();
    bool configurationChanged = false;
    const FrameParams params = computeFrameParams(workload, configurationChanged);

    WorkloadMatchState& swapCheck = matching_[currentMatch_];
    const bool swap = !workload.repeat || (!swapCheck.workloadSlots.empty() && swapCheck.workloadSlots[0] != index);
    if (swap) {
        previousMatch_ = currentMatch_;
        currentMatch_ = 1 - currentMatch_;
    }
    indexList.clear();
    indexList.push_back(index);
    matching_[currentMatch_].groupProjections(workloads_, indexList.data(), uint32_t(indexList.size()));

    const DisplayTarget display = findDisplayTarget();

    const uint32_t r = workload.rate;
    const uint32_t f = params.targetRate;
    MatchingResult matching;
    if (f != 0) {
        matchingTimeProfiler_.start();
        matching = matching_[currentMatch_].matchWorkloads(setup_.worker, workloads_, matching_[previousMatch_],
                                                           setup_.transformUploader);
        matchingTimeProfiler_.end();
    }
    // Paused frames drawn again do not age the targets.
    if (!workload.repeat) {
        std::lock_guard targets(shared.renderTargetMutex);
        targetManager_->stamp++;
        interpolatedTargets_->stamp++;
    }
    const bool eligible = f != 0 && r != 0 && r < f && !workload.repeat && display.found;
    const FramePacer::Plan plan = pacer.beginWorkload(r, f, eligible);
    const uint32_t frameCount = plan.frameCount;

    {
        std::lock_guard lock(shared.mutex);
        shared.comparedRate = r;
    }
    const bool presentIdChanged = !presentIdSeen_ || workload.presentId != lastPresentId_;
    {
        std::unique_lock lock(shared.presentMutex);
        // A workload of the same present as the one before (no screen update between them) takes
        // that one's slot over: no present named that one before, and one that names it later
        // finds no slot of it and shows its one picture.
        if (presentIdChanged) {
            shared.currentPresentSlot ^= 1;
            lastPresentId_ = workload.presentId;
            presentIdSeen_ = true;
        }
        // The slot holds the frames of the workload two presents back, which the present of the
        // framebuffer it drew may still be showing.
        if (shared.activePresentSlot().showing) {
            shownSlotWaits_++;
            shared.presentCondition.wait(lock, [&] { return !shared.activePresentSlot().showing || !running_; });
            if (!running_) return;
        }
        shared.activePresentSlot() = PresentSlot{0, 0, frameCount, 0, workload.workloadId};
    }
    const uint32_t slotIndex = shared.currentPresentSlot;

    const uint32_t sampleCount = targetManager_->multisampling.sampleCount;
    const uint32_t needed = interpolationTargetsNeeded(frameCount, sampleCount, plan.interpolating);
    if (display.found && shared.interpolationTargets.size() < needed) {
        std::lock_guard lock(shared.presentMutex);
        while (interpolationTargets_.size() < needed) {
            // Single-sampled: a multisampled display target is resolved into it.
            interpolationTargets_.push_back(std::make_unique<RenderTarget>(
                display.address, RenderTarget::Color, vlarn::RenderMultisampling{}, targetManager_->usesHDR != 0));
            shared.interpolationTargets.push_back(interpolationTargets_.back().get());
        }
    }

    const int64_t period = r != 0 ? 1000000 / int64_t(r) : 0;
    const int64_t start = stopwatch.elapsedUs();
    const int64_t remaining = period - start;
    const int64_t perFrame = remaining / int64_t(frameCount);
    int64_t renderTotalUs = 0;
    uint32_t framesDrawn = 0;
    uint32_t targetsUsed = 0;
    bool skipping = false;
    bool newWorkloadWaits = false;
    for (uint32_t o = 0; o < frameCount; o++) {
        const int64_t spent = stopwatch.elapsedUs() - start;
        const int64_t averageRender = framesDrawn != 0 ? renderTotalUs / framesDrawn : 0;
        if (shouldSkipFrame(o, period, remaining, perFrame, spent, averageRender)) {
            pacer.frameDone();
            skipping = true;
            skippedFrames_++;
            continue;
        }
        FrameInput input;
        input.params = &params;
        input.deltaTime = plan.deltaTime;
        input.display = display;
        input.matching = matching;
        input.frameIndex = o;
        input.upload = o == 0;
        input.weights = frameWeights(pacer, plan, workload.repeat, workload.repeatWeight);
        if ((o > 0 || sampleCount > 1) && !interpolationTargets_.empty()) {
            const uint32_t targetIndex =
                interpolationTargetIndex(slotIndex, targetsUsed++, interpolationTargets_.size());
            input.interpolationTarget = interpolationTargets_[targetIndex].get();
            input.interpolationNumber = targetIndex + 1;
            // The present that showed this half last has given the slot back (the slot was taken
            // only then), so the target is free without a wait.
        }
        const int64_t renderStart = stopwatch.elapsedUs();
        renderFrame(input);
        renderTotalUs += stopwatch.elapsedUs() - renderStart;
        framesDrawn++;

        if (o == 0) {
            {
                std::lock_guard lock(shared.renderTargetMutex);
                shared.displayedAddresses.assign(displayedAddresses_.begin(), displayedAddresses_.end());
                shared.debuggerTargetView = debuggerTargetView(workload, sharedDepthTarget_.get());
            }
            {
                std::lock_guard lock(processedMutex_);
                processedWorkloadId_ = workload.workloadId;
            }
            processedCondition_.notify_all();
            // A frame the debugger has drawn again gets no present of its own: the last one shows it.
            if (workload.repeat && setup_.presentQueue != nullptr) setup_.presentQueue->repeatLatestPresent();
        }
        if (plan.interpolating && (o > 0 || sampleCount > 1)) {
            bool more = false;
            if (o + 1 < frameCount) {
                std::lock_guard lock(ringMutex_);
                more = readCursor_ != writeCursor_;
            }
            {
                std::lock_guard lock(shared.presentMutex);
                PresentSlot& slot = shared.presentSlots[slotIndex];
                slot.complete = more;
                slot.submittedCount++;
            }
            shared.presentCondition.notify_all();
            if (more) {
                pacer.framesLeftOut(frameCount - o - 1);
                pacer.frameDone();
                newWorkloadWaits = true;
                break;
            }
        }
        pacer.frameDone();
        if (!running_) break;
    }
    // The first frame, halfway from the workload before, went into the framebuffers' own targets,
    // the real one into the interpolation target and the other pool. With a copy to RAM the next
    // full sync that draws into one of those framebuffers fills its target from RDRAM, which holds
    // the real frame by then; it is told so before it learns that every frame is drawn.
    if (plan.interpolating && workload.copyToRAM && !workload.repeat) {
        std::lock_guard lock(remadeMutex_);
        const uint32_t count = std::min<uint32_t>(workload.framebufferPairCount, uint32_t(workload.framebufferPairs.size()));
        for (uint32_t p = 0; p < count; p++) {
            const FramebufferPair& pair = workload.framebufferPairs[p];
            if (!pair.scissor.isEmpty()) remadeTargets_.push_back({pair.colorAddress, pair.width, pair.size, RenderTarget::Color});
        }
    }
    // Before the state learns that every frame is drawn: from then on it may leave a read-back
    // running on the worker.
    if (!workload.repeat) releaseUnusedTargets();
    {
        std::lock_guard lock(processedMutex_);
        allFramesWorkloadId_ = std::max(allFramesWorkloadId_, workload.workloadId);
    }
    processedCondition_.notify_all();
    if (skipping && !newWorkloadWaits) {
        {
            std::lock_guard lock(shared.presentMutex);
            shared.presentSlots[slotIndex].complete = 1;
        }
        shared.presentCondition.notify_all();
    }
    if (configurationChanged) {
        std::lock_guard lock(shared.configurationMutex);
        shared.configurationApplied = true;
    }
    if (!workload.repeat) {
        {
            std::lock_guard lock(ringMutex_);
            finishedCursor_ = (finishedCursor_ + 1) & 3;
        }
        ringCondition_.notify_all();
    }
    workloadTimeProfiler_.end();
    workloadTimeProfiler_.log();
    workloadTimeProfiler_.reset();
}

void WorkloadQueue::renderFrame(const FrameInput& input) {
    if (onRenderFrame) {
        const std::vector<uint32_t>& indices = matching_[currentMatch_].workloadSlots;
        onRenderFrame(indices.empty() ? 0 : workloads_[indices.back()].workloadId, input.frameIndex);
    }
    SharedQueueResources& shared = *setup_.sharedResources;
    vlarn::RenderDevice* device = setup_.device;
    vlarn::RenderWorker* worker = setup_.worker;
    const FrameParams& params = *input.params;
    const bool raytracing = device->getCapabilities().raytracing;

    renderTimeProfiler_.start();
    // The frame's data sets, before its workloads are recorded: world transforms only for an
    // interpolated frame, projections unless the frame is real and the output keeps the game's
    // aspect, tiles and look-ats when matching found deltas of them.
    WorkloadDataSetContext dataContext;
    dataContext.workloads = workloads_;
    dataContext.matching = &matching_[currentMatch_];
    dataContext.interpolate = input.weights.end < 1.0f;
    dataContext.weight = input.weights.end;
    dataContext.previousWeight = input.weights.start;
    dataContext.aspect = params.extensionRatio;
    activeDataSets_.clear();
    if (dataContext.interpolate) activeDataSets_.push_back(&worldTransformSet_);
    if (dataContext.interpolate || dataContext.aspect != 1.0f ||
        frameHasCameraOverride(workloads_, matching_[currentMatch_].workloadSlots)) {
        activeDataSets_.push_back(&projectionSet_);
    }
    if (input.matching.tileDeltas) activeDataSets_.push_back(&tileSet_);
    if (input.matching.lookAtDeltas) activeDataSets_.push_back(&lookAtSet_);
    for (WorkloadDataSet* set : activeDataSets_) {
        set->process(dataContext);
        set->finish(worker, dataContext);
    }
    // The sets hold every workload of the frame: their copies go into the first workload's list.
    bool dataSetCopiesRecorded = false;
    if (setup_.textureCache != nullptr) setup_.textureCache->incrementLock();
    {
        std::unique_lock targetLock(shared.renderTargetMutex);
        const DisplayTargetOverride displayOverride(framePool(input), input);
        for (uint32_t index : matching_[currentMatch_].workloadSlots) {
            Workload& workload = workloads_[index];
            workload.clearDrawDataUploads();
            const uint32_t pairCount =
                std::min<uint32_t>(workload.framebufferPairCount, uint32_t(workload.framebufferPairs.size()));

            // Targets of the pairs that draw, at the frame's scale.
            pairTargets_.assign(pairCount, nullptr);
            pairSetups_.assign(pairCount, PairTargetSetup{});
            grownTargets_.clear();
            RenderTarget* displayTarget = nullptr;
            for (uint32_t p = 0; p < pairCount; p++) {
                RenderTarget* target = setupFramebufferPairTargets(workload, p, params, input);
                if (target != nullptr && input.display.found && index == input.display.workloadIndex &&
                    p == input.display.pairIndex) {
                    displayTarget = target;
                }
            }

            countDrawRanges(workload.drawData, workload.drawRanges);
            sizeOutputBuffers(device, workload.outputBuffers, workload.drawData.transformIndices.size(),
                              workload.drawData.triangleIndices.size(), raytracing);
            makeDrawDataUploads(workload.drawData, workload.drawRanges, workload.drawBuffers, raytracing, uploads_);
            setup_.drawDataUploader->submitUploads(worker, uploads_);

            uint64_t gpuNs = 0;
            pairPassBoundaries(workload, pairCount, input.frameIndex == 0, passBoundaries_);
            for (size_t pass = 0; pass + 1 < passBoundaries_.size(); pass++) {
                const bool first = pass == 0, last = pass + 2 == passBoundaries_.size();
                if (!first) {
                    // The passes before are read back from this frame's targets.
                    rememberReadbackFrame(input, displayOverride.active());
                    if (!waitForPairRelease(workload.workloadId, passBoundaries_[pass], targetLock)) break;
                }
                const std::unique_lock gpu = lockGPU();
                vlarn::RenderCommandList* list = worker->commandList.get();
                list->begin();
                if (first) {
                    if (queryPool_ != nullptr) {
                        list->resetQueryPool(queryPool_.get(), 0, 2);
                        list->writeTimestamp(queryPool_.get(), 0);
                    }
                    setup_.drawDataUploader->waitUntilIdle();
                    setup_.drawDataUploader->recordBarriersBefore(worker);
                    setup_.drawDataUploader->recordCopies(worker);
                    setup_.drawDataUploader->recordBarriersAfter(worker);
                    if (!dataSetCopiesRecorded) {
                        for (WorkloadDataSet* set : activeDataSets_) {
                            BufferUploader* uploader = set->uploader();
                            if (uploader == nullptr) continue;
                            uploader->waitUntilIdle();
                            uploader->recordBarriersBefore(worker);
                            uploader->recordCopies(worker);
                            uploader->recordBarriersAfter(worker);
                        }
                        dataSetCopiesRecorded = true;
                    }
                    checkPairTargets(index, input, true);
                }
                drawPairs(index, input, pairSetups_, passBoundaries_[pass], passBoundaries_[pass + 1]);
                for (RenderTarget* target : pairTargets_) {
                    if (target != nullptr) finishTarget(worker, *target);
                }
                if (last && resolveIntoInterpolationTarget(input, displayTarget)) {
                    finishTarget(worker, *input.interpolationTarget);
                }
                if (last && queryPool_ != nullptr) list->writeTimestamp(queryPool_.get(), 1);
                list->end();
                if (framebufferRenderer_ != nullptr) framebufferRenderer_->waitForUploads();
                worker->execute();
                worker->wait();
                if (last && queryPool_ != nullptr) {
                    queryPool_->queryResults();
                    const uint64_t* results = queryPool_->getResults();
                    if (results != nullptr && results[1] > results[0]) gpuNs = results[1] - results[0];
                }
            }
            markDrawRangesUploaded(workload.drawRanges);
            gpuTimeProfiler_.logValue(double(gpuNs) / 1e6);
        }
        rememberReadbackFrame(input, displayOverride.active());
    }
    if (setup_.textureCache != nullptr) setup_.textureCache->decrementLock();
    renderTimeProfiler_.end();
    renderTimeProfiler_.log();
    renderTimeProfiler_.reset();
}

void WorkloadQueue::releaseUnusedTargets() {
    // The present side reads targets under the render-target mutex and waits for its GPU work
    // before it lets go; the frames of this workload have executed.
    std::lock_guard targets(setup_.sharedResources->renderTargetMutex);
    const std::unique_lock gpu = lockGPU();
    TargetFramebufferCache none(nullptr);
    TargetFramebufferCache& cache = targetFramebuffers_ != nullptr ? *targetFramebuffers_ : none;
    targetManager_->releaseUnused(TargetMaxAge, cache);
    interpolatedTargets_->releaseUnused(TargetMaxAge, cache);
}

RenderTarget* WorkloadQueue::setupFramebufferPairTargets(const Workload& workload, uint32_t p,
                                                         const FrameParams& params, const FrameInput& input) {
    const FramebufferPair& pair = workload.framebufferPairs[p];
    if (pair.scissor.isEmpty()) return nullptr;
    const PairTargetSetup setup =
        pairTargetSetup(pair.scissor, workload.screen.height, params.resolutionScale, params.downsampleMultiplier);
    // A fill of the depth image clears the shared depth target: it has no colour target.
    if (!drawsToScreen(pair)) {
        if (pair.clearsDepthImage()) pairSetups_[p] = setup;
        return nullptr;
    }
    RenderTarget* target = framePool(input).get({pair.colorAddress, pair.width, pair.size, RenderTarget::Color});
    bool made = false;
    if (target == input.interpolationTarget) {
        // The present side may be reading the interpolation targets.
        std::lock_guard lock(setup_.sharedResources->presentMutex);
        made = prepareTarget(setup_.worker, *target, setup);
    } else {
        made = prepareTarget(setup_.worker, *target, setup);
    }
    if (made && std::none_of(grownTargets_.begin(), grownTargets_.end(),
                             [&](const MadeTarget& m) { return m.target == target; })) {
        grownTargets_.push_back({target, p});
    }
    pairTargets_[p] = target;
    pairSetups_[p] = setup;
    return target;
}

void WorkloadQueue::checkPairTargets(uint32_t index, const FrameInput& input, bool resize) {
    snapshotUploads_.clear();
    if (resize) {
        const Workload& workload = workloads_[index];
        const FramebufferWorkloadInput& source = drawInputs_[index];
        for (const MadeTarget& made : grownTargets_) {
            RenderTarget& target = *made.target;
            clearNewTarget(setup_.worker, target);
            const FramebufferPair& pair = workload.framebufferPairs[made.pair];
            // A framebuffer new to the state has all its rows uploaded with the pairs.
            const bool uploadedWhole =
                std::any_of(source.ramUploads.begin(), source.ramUploads.end(), [&](const PairRAMUpload& u) {
                    return !u.depth && u.firstRow == 0 && u.pair < workload.framebufferPairs.size() &&
                           workload.framebufferPairs[u.pair].colorAddress == pair.colorAddress;
                });
            if (uploadedWhole || source.workloadId != workload.workloadId) continue;
            const uint32_t rowBytes = (uint32_t(pair.width) << pair.size) >> 1;
            const auto snapshot = source.ramSnapshots != nullptr ? source.ramSnapshots->findCopy(0, pair.colorAddress)
                                                                 : std::nullopt;
            if (!snapshot.has_value() || rowBytes == 0) {
                // The state's uploads go into the real frame's targets only.
                if (&framePool(input) == targetManager_.get()) {
                    std::lock_guard lock(remadeMutex_);
                    remadeTargets_.push_back({pair.colorAddress, pair.width, pair.size, RenderTarget::Color});
                }
                continue;
            }
            // The rows the target holds, of those the snapshot has.
            const float scale = std::max(target.resolutionScale[1], 1e-6f);
            const uint32_t targetRows = uint32_t(std::ceil(float(target.height) / scale));
            const uint32_t rows = std::min({snapshot->length / rowBytes, targetRows, RenderTarget::maxDimension});
            if (rows == 0) continue;
            PairRAMUpload& upload = snapshotUploads_.emplace_back();
            upload.pair = made.pair;
            upload.width = pair.width;
            upload.fmt = pair.format;
            upload.siz = pair.size;
            upload.rows = rows;
            upload.bytes.resize(size_t(rows) * rowBytes);
            copyFromSnapshot(*source.ramSnapshots, *snapshot, pair.colorAddress, upload.bytes.data(),
                             upload.bytes.size());
        }
    }
    grownTargets_.clear();
}

void WorkloadQueue::takeRemadeTargets(std::vector<RenderTargetKey>& out) {
    std::lock_guard lock(remadeMutex_);
    out.insert(out.end(), remadeTargets_.begin(), remadeTargets_.end());
    remadeTargets_.clear();
}

void WorkloadQueue::drawPairs(uint32_t index, const FrameInput& input, const std::vector<PairTargetSetup>& setups,
                              uint32_t firstPair, uint32_t endPair) {
    const Workload& workload = workloads_[index];
    const FramebufferWorkloadInput& source = drawInputs_[index];
    vlarn::RenderWorker* worker = setup_.worker;
    vlarn::RenderDevice* device = setup_.device;
    if (setup_.shaderLibrary == nullptr || source.workloadId != workload.workloadId) return;

    // The frame's copy of the input.
    frameInput_.drawCalls = source.drawCalls;
    frameInput_.viewports = source.viewports;
    frameInput_.tileSources = source.tileSources;
    frameInput_.pairs = source.pairs;
    frameInput_.ramSnapshots = source.ramSnapshots;
    // The pairs of other passes make their tile copies in their own.
    for (uint32_t p = 0; p < frameInput_.pairs.size(); p++) {
        if (p < firstPair || p >= endPair) frameInput_.pairs[p].operations.clear();
    }
    applyDebuggerView(workload, frameInput_);

    pairParams_.clear();
    auto pairColor = [&](uint32_t p) -> RenderTarget* { return pairTargets_[p]; };
    // A target grown by a larger pair of its framebuffer is drawn whole: every size below is its own.
    auto targetSize = [&](uint32_t p) {
        const RenderTarget* color = pairColor(p);
        return color != nullptr && !color->isEmpty() ? std::pair{color->width, color->height}
                                                     : std::pair{setups[p].targetWidth, setups[p].targetHeight};
    };

    // Raw triangles from N64 pixels to the clip space of their pair's target.
    placedPositions_ = source.rawPositions;
    const uint32_t pairCount = uint32_t(std::min(pairTargets_.size(), frameInput_.pairs.size()));
    // Drawn into the depth target alone (its fills clear it).
    auto depthOnly = [&](uint32_t p) {
        return pairColor(p) == nullptr && p < workload.framebufferPairs.size() && p < setups.size() &&
               workload.framebufferPairs[p].clearsDepthImage() && setups[p].targetWidth != 0;
    };
    for (uint32_t p = 0; p < pairCount && p < setups.size(); p++) {
        const PairTargetSetup& setup = setups[p];
        const auto [targetWidth, targetHeight] = targetSize(p);
        const float sx = 2.0f * setup.resolutionScale[0] / float(std::max(1u, targetWidth));
        const float sy = 2.0f * setup.resolutionScale[1] / float(std::max(1u, targetHeight));
        for (const PairProjection& projection : frameInput_.pairs[p].projections) {
            if (projection.type != RawTriangles) continue;
            for (const uint32_t call : projection.drawCalls) {
                if (call >= frameInput_.drawCalls.size()) continue;
                const PairDrawCall& d = frameInput_.drawCalls[call];
                const uint64_t end = std::min<uint64_t>(uint64_t(d.firstRawVertex) + 3 * uint64_t(d.triangleCount),
                                                        placedPositions_.size());
                for (uint64_t v = d.firstRawVertex; v < end; v++) {
                    float4& position = placedPositions_[v];
                    position.x = position.x * sx - 1.0f;
                    position.y = 1.0f - position.y * sy;
                }
            }
        }
    }

    // Every pair of the list shares one depth target, at least as large as the largest of them;
    // it grows before anything is recorded, as the list may not outlive its textures.
    uint32_t depthWidth = 0, depthHeight = 0;
    const float* depthScale = nullptr;
    for (uint32_t p = 0; p < pairCount && p < setups.size(); p++) {
        if ((pairColor(p) == nullptr && !depthOnly(p)) || frameInput_.pairs[p].projections.empty()) continue;
        if (depthScale == nullptr) depthScale = setups[p].resolutionScale;
        depthWidth = std::max(depthWidth, targetSize(p).first);
        depthHeight = std::max(depthHeight, targetSize(p).second);
    }
    if (depthWidth == 0 || depthHeight == 0) return;
    // Interpolated frames draw with a depth target of their own: the real frame's stays as it left it.
    RenderTarget* depth =
        growSharedDepthTarget(input.frameIndex > 0 ? interpolationDepthTarget_ : sharedDepthTarget_, depthWidth, depthHeight);
    // The pairs of a workload share its scale; the depth read-back needs it.
    depth->resolutionScale[0] = depthScale[0];
    depth->resolutionScale[1] = depthScale[1];
    for (uint32_t p = firstPair; p < pairCount && p < endPair; p++) {
        RenderTarget* color = pairColor(p);
        if ((color == nullptr && !depthOnly(p)) || frameInput_.pairs[p].projections.empty()) continue;
        if (framebufferRenderer_ == nullptr) {
            framebufferRenderer_ = std::make_unique<FramebufferRenderer>(worker, setup_.shaderLibrary);
            targetFramebuffers_ = std::make_unique<TargetFramebufferCache>(device);
        }
        const FramebufferPair& pair = workload.framebufferPairs[p];
        const PairTargetSetup& setup = setups[p];
        // The shared depth target has no framebuffer address of its own.
        const RenderTargetKey depthKey = {0, 0, 0, RenderTarget::Depth};
        const RenderTargetKey colorKey =
            color != nullptr ? RenderTargetKey{pair.colorAddress, pair.width, pair.size, RenderTarget::Color}
                             : RenderTargetKey{};
        TargetFramebuffer& framebuffer = targetFramebuffers_->get({colorKey, depthKey, framebufferSet(input, color)}, color, depth);
        FramebufferPairParams& params = pairParams_.emplace_back();
        params.targets = {color, depth, framebuffer.framebuffer.get(), framebuffer.depthReadFramebuffer.get()};
        params.workload = &frameInput_;
        params.pairIndex = p;
        params.nativeWidth = pair.width;
        params.targetWidth = color != nullptr ? color->width : depth->width;
        params.targetHeight = color != nullptr ? color->height : depth->height;
        params.rasterShaderCache = setup_.rasterShaderCache;
        params.resolutionScale[0] = setup.resolutionScale[0];
        params.resolutionScale[1] = setup.resolutionScale[1];
        params.nativeAspect = input.params->nativeAspect;
        params.outputAspect = input.params->targetAspect;
        params.originWeight = input.params->extendedWeight;
        params.horizontalMisalignment = centredPictureMisalignment(pair.width, setup.resolutionScale);
        params.colorSize = pair.size;
        params.forceUberShaders = ubershadersOnly.load();
        params.noisePassesEnabled = emulatorConfiguration_.postBlendNoise;
        params.singleNoisePass = emulatorConfiguration_.postBlendNoiseNegative;
    }
    if (pairParams_.empty()) return;
    // What RDRAM holds of the pass's framebuffers that their targets do not, before anything draws.
    uploadPairRAM(source, firstPair, endPair, depth);

    // The GPU records the draws read, from the workload's lists.
    const DrawData& data = workload.drawData;
    gpuTiles_.assign(frameInput_.tileSources.size(), GPUTile{});
    // Each frame makes its tile copies again from its own targets. The state leaves the manager
    // alone until every frame of a workload that makes copies is drawn; without copies it may
    // be using it.
    const bool makesCopies = std::any_of(frameInput_.pairs.begin(), frameInput_.pairs.end(),
                                         [](const PairInput& pair) { return !pair.operations.empty(); });
    FramebufferManager* copies = input.frameIndex == 0 || makesCopies ? source.framebufferManager : nullptr;
    framebufferRenderer_->beginWorkload(worker, setup_.textureCache, ubershadersVisible.load(),
                                        targetManager_->multisampling);
    framebufferRenderer_->prepareTileCopies(worker, frameInput_, copies,
                                            {input.params->resolutionScale[0], input.params->resolutionScale[1]},
                                            framePool(input), setup_.textureCache);
    framebufferRenderer_->resolveGPUTiles(frameInput_.tileSources.data(), uint32_t(gpuTiles_.size()), gpuTiles_.data(),
                                          copies, setup_.textureCache, workload.syncCounter);
    namespace Flag = vlarn::RenderBufferFlag;
    auto upload = [&](uint32_t slot, const void* bytes, uint64_t size, vlarn::RenderBufferFlags flags) {
        return uploadInto(device, drawInputBuffers_[slot], drawInputBufferSizes_[slot], bytes, size, flags);
    };
    FramebufferWorkloadBuffers& b = frameInput_.buffers;
    b = {};
    b.rdpParams = upload(0, data.drawCallParams.data(), data.drawCallParams.size() * sizeof(RDPParams), Flag::STORAGE);
    b.extraParams = upload(1, workload.drawCallKeys.data(), workload.drawCallKeys.size() * sizeof(RenderParams), Flag::STORAGE);
    // A frame whose tile set ran draws its scrolled tiles (the same layout) in place of the workload's.
    const RDPTile* rdpTiles = source.rdpTiles.data();
    uint32_t rdpTileCount = uint32_t(source.rdpTiles.size());
    if (std::find(activeDataSets_.begin(), activeDataSets_.end(), &tileSet_) != activeDataSets_.end()) {
        const std::vector<RecordBytes<64>>& scrolled = tileSet_.output(index).tiles;
        static_assert(sizeof(RecordBytes<64>) == sizeof(RDPTile));
        scrolledTiles_.resize(scrolled.size());
        if (!scrolled.empty()) std::memcpy(scrolledTiles_.data(), scrolled.data(), scrolled.size() * sizeof(RDPTile));
        rdpTiles = scrolledTiles_.data();
        rdpTileCount = uint32_t(scrolledTiles_.size());
    }
    b.rdpTiles = upload(2, rdpTiles, uint64_t(rdpTileCount) * sizeof(RDPTile), Flag::STORAGE);
    b.gpuTiles = upload(3, gpuTiles_.data(), gpuTiles_.size() * sizeof(GPUTile), Flag::STORAGE);
    b.rawVertexCount = uint32_t(placedPositions_.size());
    b.rawPositions = upload(4, placedPositions_.data(), placedPositions_.size() * sizeof(float4), Flag::VERTEX);
    b.rawTexcoords = upload(5, source.rawTexcoords.data(), source.rawTexcoords.size() * sizeof(float2), Flag::VERTEX);
    b.rawColors = upload(6, source.rawColors.data(), source.rawColors.size() * sizeof(float4), Flag::VERTEX);
    b.faceIndexCount = uint32_t(source.faceIndices.size());
    b.faceIndices = upload(7, source.faceIndices.data(), source.faceIndices.size() * 4, Flag::INDEX | Flag::STORAGE);
    static_assert(sizeof(RecordBytes<144>) == sizeof(RDPParams));
    frameInput_.tiles = {gpuTiles_.data(), uint32_t(gpuTiles_.size()), rdpTiles, rdpTileCount};

    if (vertexPass_ == nullptr) vertexPass_ = std::make_unique<WorkloadVertexPass>(worker);
    const VertexPassFrame vertices = vertexPass_->prepare(
        workloads_[index], index, {&activeDataSets_, &projectionSet_, &worldTransformSet_, &lookAtSet_}, input.weights, b);
    framebufferRenderer_->renderWorkload(worker, frameInput_, pairParams_, vertices.uploaders, setup_.textureCache,
                                         ubershadersVisible.load(), targetManager_->multisampling, vertices.processor,
                                         vertices.worldProcessor, vertices.outputs);
}

RenderTargetManager& WorkloadQueue::framePool(const FrameInput& input) {
    return input.frameIndex == 0 ? *targetManager_ : *interpolatedTargets_;
}

uint32_t WorkloadQueue::framebufferSet(const FrameInput& input, const RenderTarget* color) {
    if (input.frameIndex == 0) return 0;
    return color == input.interpolationTarget ? input.interpolationNumber + 1 : InterpolatedPoolSet;
}

WorkloadQueue::DisplayTargetOverride::DisplayTargetOverride(RenderTargetManager& pool, const FrameInput& input)
    : pool_(pool), key_{input.display.address, input.display.width, input.display.pixelSize, RenderTarget::Color} {
    // Below two samples an interpolated frame draws the display framebuffer straight into its
    // interpolation target; a multisampled one is resolved into it instead.
    active_ = input.frameIndex > 0 && input.interpolationTarget != nullptr && input.display.found &&
              pool.multisampling.sampleCount < 2;
    if (active_) pool_.setOverride(key_, input.interpolationTarget);
}

WorkloadQueue::DisplayTargetOverride::~DisplayTargetOverride() {
    if (active_) pool_.removeOverride(key_);
}

void WorkloadQueue::rememberReadbackFrame(const FrameInput& input, bool displayOverridden) {
    // The real frame first, so that a workload whose last frame was skipped still has one.
    if (input.frameIndex != 0 && input.weights.end < 1.0f) return;
    readback_ = {};
    readback_.interpolated = input.frameIndex > 0;
    if (displayOverridden) {
        readback_.displayKey = {input.display.address, input.display.width, input.display.pixelSize, RenderTarget::Color};
        readback_.displayTarget = input.interpolationTarget;
    }
}

RenderTarget* WorkloadQueue::readbackColorTarget(const RenderTargetKey& key) {
    if (readback_.displayTarget != nullptr && key.hash() == readback_.displayKey.hash()) return readback_.displayTarget;
    RenderTargetManager& pool = readback_.interpolated ? *interpolatedTargets_ : *targetManager_;
    return pool.find(key);
}

bool WorkloadQueue::resolveIntoInterpolationTarget(const FrameInput& input, RenderTarget* displayTarget) {
    RenderTarget* destination = input.interpolationTarget;
    if (destination == nullptr || displayTarget == nullptr || displayTarget == destination ||
        displayTarget->isEmpty() || displayTarget->multisampling.sampleCount < 2) {
        return false;
    }
    {
        std::lock_guard lock(setup_.sharedResources->presentMutex);
        if (destination->isEmpty() || destination->width != displayTarget->width ||
            destination->height != displayTarget->height) {
            destination->setupColor(setup_.worker, displayTarget->width, displayTarget->height);
        }
    }
    if (destination->isEmpty()) return false;
    destination->resolveFromTarget(setup_.worker, displayTarget, setup_.shaderLibrary);
    return true;
}

void WorkloadQueue::uploadPairRAM(const FramebufferWorkloadInput& source, uint32_t firstPair, uint32_t endPair,
                                  RenderTarget* depth) {
    vlarn::RenderWorker* worker = setup_.worker;
    const ShaderLibrary* library = setup_.shaderLibrary;
    // A library without its common passes cannot draw uploads.
    if ((source.ramUploads.empty() && snapshotUploads_.empty()) || library->fbChangesDrawColorPipeline == nullptr ||
        library->fbChangesDrawDepthPipeline == nullptr) {
        return;
    }
    if (ramUploadPool_ == nullptr) {
        ramUploadPool_ = std::make_unique<RAMUploadPool>();
        ramUploadStorage_ = std::make_unique<FramebufferStorage>();
    }
    // The last pass's list has executed: what it used is free.
    ramUploadPool_->reset();
    ramUploadStorage_->releaseDeferred();
    ramUploadStorage_->flushPending();
    // A made target's snapshot first: the state's uploads were taken from RDRAM later.
    auto draw = [&](const PairRAMUpload& upload) {
        if (upload.pair < firstPair || upload.pair >= endPair || upload.rows == 0) return;
        RenderTarget* target = upload.depth ? depth : upload.pair < pairTargets_.size() ? pairTargets_[upload.pair] : nullptr;
        if (target == nullptr || target->isEmpty()) return;
        RAMUpload* ram = ramUploadPool_->get(worker, upload.depth, upload.width, upload.rows, library->usesHDR, nullptr);
        if (ram == nullptr) return;
        ramUploadStorage_->uploadRAM(worker, ram, upload.width, upload.rows, upload.fmt, upload.siz,
                                     upload.bytes.data(), true, library);
        target->drawFromRAMUpload(worker, ram, upload.width, upload.rows, upload.firstRow, library);
    };
    for (const PairRAMUpload& upload : snapshotUploads_) draw(upload);
    for (const PairRAMUpload& upload : source.ramUploads) draw(upload);
}

RenderTarget* WorkloadQueue::growSharedDepthTarget(std::unique_ptr<RenderTarget>& target, uint32_t width,
                                                   uint32_t height) {
    if (target == nullptr) {
        target = std::make_unique<RenderTarget>(0, RenderTarget::Depth, targetManager_->multisampling,
                                                targetManager_->usesHDR != 0);
    }
    RenderTarget& depth = *target;
    if (depth.isEmpty() || depth.width < width || depth.height < height) {
        depth.setupDepth(setup_.worker, std::max(width, depth.isEmpty() ? 0u : depth.width),
                         std::max(height, depth.isEmpty() ? 0u : depth.height));
        // A new depth texture holds no defined values: it starts at the far plane.
        if (!depth.isEmpty()) depth.clearDepthTarget(setup_.worker);
    }
    return &depth;
}

void WorkloadQueue::rebuildMultisampling(const vlarn::RenderMultisampling& multisampling) {
    SharedQueueResources& shared = *setup_.sharedResources;
    std::lock_guard targets(shared.renderTargetMutex);
    const std::unique_lock lock = lockGPU();
    if (targetManager_ == nullptr) return;
    targetManager_->destroyAll();
    targetManager_->setMultisampling(multisampling);
    interpolatedTargets_->destroyAll();
    interpolatedTargets_->setMultisampling(multisampling);
    readback_ = {};
    // The next draw makes the depth target again with the new sample count.
    if (targetFramebuffers_ != nullptr) targetFramebuffers_->clear();
    sharedDepthTarget_.reset();
    interpolationDepthTarget_.reset();
    setup_.sharedResources->debuggerTargetView.drawnDepth = nullptr;
}

std::unique_lock<std::mutex> WorkloadQueue::lockGPU() {
    std::unique_lock lock(gpuMutex_);
    settleReadback();
    return lock;
}

void WorkloadQueue::settleReadback() {
    if (!readbackInFlight_) return;
    setup_.worker->wait();
    readbackInFlight_ = false;
}

bool WorkloadQueue::finishReadback() {
    const std::lock_guard lock(gpuMutex_);
    const bool inFlight = readbackInFlight_;
    settleReadback();
    return inFlight;
}

bool WorkloadQueue::readbackPending() {
    const std::lock_guard lock(gpuMutex_);
    return readbackInFlight_;
}

uint32_t WorkloadQueue::readBackFramebuffers(const std::vector<FramebufferReadback>& requests, bool waitForGPU) {
    if (requests.empty() || targetManager_ == nullptr || setup_.shaderLibrary == nullptr) return 0;
    // The workload's own picture is its frame at full weight: with interpolation, its last.
    {
        std::unique_lock lock(processedMutex_);
        processedCondition_.wait(lock, [&] { return allFramesWorkloadId_ >= processedWorkloadId_ || !running_; });
    }
    SharedQueueResources& shared = *setup_.sharedResources;
    vlarn::RenderWorker* worker = setup_.worker;
    std::lock_guard targets(shared.renderTargetMutex);
    const std::unique_lock gpu = lockGPU();
    uint32_t recorded = 0, staged = 0;
    vlarn::RenderCommandList* list = worker->commandList.get();
    // A framebuffer left without a read-back here must not hand on an older one.
    for (const FramebufferReadback& request : requests) request.framebuffer->storage.flushPending();
    list->begin();
    for (const FramebufferReadback& request : requests) {
        Framebuffer& framebuffer = *request.framebuffer;
        RenderTarget* target =
            request.depth ? (readback_.interpolated ? interpolationDepthTarget_ : sharedDepthTarget_).get()
                          : readbackColorTarget({framebuffer.addressStart, framebuffer.width, framebuffer.siz, RenderTarget::Color});
        if (target == nullptr || target->isEmpty()) continue;
        const float sx = target->resolutionScale[0], sy = target->resolutionScale[1];
        const uint32_t rows = std::min(request.rows, uint32_t(std::max(0.0f, float(target->height) / sy)));
        // Depth images are 16-bit.
        if (rows == 0 || (request.depth && framebuffer.siz != 2)) continue;
        // The conversion reads one texel per console pixel: a scaled target is sampled at each
        // pixel's centre into a single-sampled one of the framebuffer's own size first (depth
        // exactly, as 32-bit floats).
        if (sx != 1.0f || sy != 1.0f) {
            RenderTarget* native = readbackTarget(staged++, target->usage);
            if (request.depth) {
                native->sampleConsoleDepth(worker, target, framebuffer.width, rows, setup_.shaderLibrary);
            } else {
                native->sampleConsolePixels(worker, target, framebuffer.width, rows, setup_.shaderLibrary);
            }
            if (native->isEmpty()) continue;
            target = native;
        }
        if (request.depth) {
            framebuffer.storage.readback(worker, target, framebuffer.width, 0, rows, framebuffer.siz,
                                         FramebufferStorage::DepthFormat, 0, 0, setup_.shaderLibrary);
            recorded++;
            continue;
        }
        const bool counted = std::any_of(std::begin(framebuffer.ditherPatternCounts),
                                         std::end(framebuffer.ditherPatternCounts), [](int32_t n) { return n > 0; });
        // Without counted draws the pixels are rounded, not dithered.
        const uint32_t ditherPattern = counted ? framebuffer.largestDitherPattern() : 3;
        framebuffer.storage.readback(worker, target, framebuffer.width, 0, rows, framebuffer.siz, framebuffer.fmt,
                                     ditherPattern, 0, setup_.shaderLibrary);
        recorded++;
    }
    list->end();
    worker->execute();
    if (!waitForGPU) {
        readbackInFlight_ = true;
        return recorded;
    }
    worker->wait();
    for (const FramebufferReadback& request : requests) request.framebuffer->storage.releaseDeferred();
    return recorded;
}

RenderTarget* WorkloadQueue::readbackTarget(size_t index, uint32_t usage) {
    if (readbackTargets_.size() <= index) readbackTargets_.resize(index + 1);
    std::unique_ptr<RenderTarget>& target = readbackTargets_[index];
    if (target == nullptr || target->usage != usage) {
        target = std::make_unique<RenderTarget>(0, usage, vlarn::RenderMultisampling{}, targetManager_->usesHDR != 0);
    }
    return target.get();
}

void WorkloadQueue::idleThreadLoop() {
    setCurrentThreadName("QELD Idle");
    vlarn::RenderWorker* worker = setup_.worker;
    // The dispatch keeps a graphics device's clocks up between frames. A device of CPU type has no
    // clocks to hold up, and each dispatch there wakes the worker threads of its driver: unless the
    // setup asks for the dispatch, the thread there only waits for the queue to stop.
    const bool dispatches =
        setup_.idleDispatches.value_or(setup_.device->getDescription().type != vlarn::RenderDeviceType::CPU);
    while (running_) {
        {
            std::unique_lock lock(idleMutex_);
            idleCondition_.wait(lock, [&] { return (dispatches && idleWorkActive_) || !running_; });
        }
        if (!running_) break;
        const ShaderLibrary* library = setup_.shaderLibrary;
        if (library->idlePipeline != nullptr && gpuMutex_.try_lock()) {
            settleReadback();
            vlarn::RenderCommandList* list = worker->commandList.get();
            list->begin();
            list->setPipeline(library->idlePipeline.get());
            list->setComputePipelineLayout(library->idleLayout.get());
            list->dispatch(1, 1, 1);
            list->end();
            worker->execute();
            worker->wait();
            gpuMutex_.unlock();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace QELD
