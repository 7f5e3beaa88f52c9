/*
 * Shows committed presents on the swap chain from a thread of its own. A producer fills a slot of
 * a four-entry ring and commits it; the thread takes it, waits for its workload, draws pending CPU
 * uploads into their targets, shows one picture or a paced set of them, and frees the slot. Three
 * cursors under cursorMutex_ mark the slots to write, take and release. presentMutex_ is held for
 * a whole present and is taken before operationMutex_, which comes before the shared
 * renderTargetMutex. Waiters follow progress through the presented id, which never decreases.
 */
#include "qeld/present_queue.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include <velkor/platform/clock.h>
#include <velkor/platform/thread.h>

#include "qeld/frame_dump.h"
#include "qeld/platform.h"
#include "qeld/render_target.h"

namespace QELD {

namespace {

// Takes nanoseconds and returns whole microseconds: 5000 and 12500 give 7. An end at or before the
// start gives 0 instead of wrapping round to a huge unsigned number.
uint64_t microsecondsBetween(uint64_t a, uint64_t b) { return b > a ? (b - a) / 1000 : 0; }

} // namespace

// The time functions are set here too, so that they are usable before setup replaces the context.
PresentQueue::PresentQueue() : presentProfiler_(120) {
    context_.clock = &velkor::platform::monotonic_ns;
    context_.sleepUntil = &preciseSleepUntil;
}

PresentQueue::~PresentQueue() {
    // Joining the thread comes first, because it uses the objects released below and the
    // destructor does not take presentMutex_ for them.
    stop();
    {
        std::lock_guard lock(inspectorMutex);
        inspector.reset();
    }
    screenPass_.reset();
    presentSemaphores_.clear();
    acquireSemaphore_.reset();
    swapChainFramebuffers_.clear();
    rawTarget_.reset();
    rawUpload_.reset();
    std::lock_guard lock(operationMutex_);
    ramUploadResources_.clear();
}

// Wakes the present thread at the ring, in the workload queue and in the wait for interpolated
// frames, joins it, and then frees the callers waiting for an id. A second call finds no joinable
// thread and only repeats notifications; null context pointers are passed over.
void PresentQueue::stop() {
    {
        // The flag changes under the mutex that the cursor waits use. Otherwise a thread that had
        // just found running_ true could fall asleep after the notification and miss it.
        std::lock_guard lock(cursorMutex_);
        running_ = false;
    }
    cursorCondition_.notify_all();
    // Only while the thread runs: after the first stop the workload side may be gone.
    if (context_.workloadQueue != nullptr && thread_.joinable()) context_.workloadQueue->wakeWaiters();
    // running_ is not written under this mutex, so passing through it once makes sure that a
    // thread testing the flag in presentScreen is either asleep already, and gets the
    // notification, or will see false.
    if (context_.sharedResources != nullptr) {
        { std::lock_guard lock(context_.sharedResources->presentMutex); }
        context_.sharedResources->presentCondition.notify_all();
    }
    if (thread_.joinable()) thread_.join();
    wakePresentIdWaiters();
}

// The owner of a separate running flag, as taken by the two-argument waitForPresentId, must clear
// that flag first and then call this.
void PresentQueue::wakePresentIdWaiters() {
    // Taking the lock orders the wake after a waiter's check of its running flags.
    { std::lock_guard lock(presentedIdMutex_); }
    presentedIdCondition_.notify_all();
}

// Starting the thread is the last step, since threadLoop reads the context and running_ at once.
// The context must carry a device, a swap chain, a worker and the shared resources, which the
// thread uses without a null check; the two time functions may be left null.
void PresentQueue::setup(const PresentQueueContext& context) {
    context_ = context;
    if (!context_.clock) context_.clock = &velkor::platform::monotonic_ns;
    if (!context_.sleepUntil) context_.sleepUntil = &preciseSleepUntil;
    screenPass_ = std::make_unique<ScreenPassHolder>();
    running_ = true;
    thread_ = velkor::platform::start_guarded_thread("QELD Present", &PresentQueue::threadLoop, this);
}

// The lock covers only the reading of the cursor. The slot stays the caller's to fill afterwards,
// because the present thread takes it only once commitPresent has moved writeCursor_ past it. This
// suits a single producer: two would be given the same slot.
PresentQueue::Present& PresentQueue::writeSlot() {
    std::lock_guard lock(cursorMutex_);
    return presents_[writeCursor_];
}

// The ring counts as full with three slots in use. With releaseCursor_ 0 and writeCursor_ 3, (3 +
// 1) & 3 is 0 and the call blocks, because advancing would hand out slot 0 while it may still be
// shown. After a stop it no longer waits.
void PresentQueue::commitPresent() {
    std::unique_lock lock(cursorMutex_);
    if (profilingEnabled) commitTimes_[writeCursor_] = now();
    // A full ring waits for the present thread to release a slot (or to stop).
    cursorCondition_.wait(lock, [this] { return ((writeCursor_ + 1) & 3) != releaseCursor_ || !running_; });
    const Present& present = presents_[writeCursor_];
    // What the present will read is copied out of the slot, so that lastPresentReading can scan
    // the ring under cursorMutex_ alone, without touching slots the present thread is working on.
    reads_[writeCursor_] = {present.presentId,          present.vi.framebufferAddress(), present.fallbackAddress,
                            present.vi.isDisplaying(), present.useFallback,            !present.fbOperations.empty()};
    committedId_ = std::max(committedId_, present.presentId);
    writeCursor_ = (writeCursor_ + 1) & 3;
    anyCommitted_ = true;
    lock.unlock();
    cursorCondition_.notify_all();
}

// The slot before the write cursor, wrapping from 0 to 3, is the last one committed. Before the
// first commit it names a slot that has not been filled.
uint32_t PresentQueue::latestPresentIndex() {
    std::lock_guard lock(cursorMutex_);
    return writeCursor_ == 0 ? 3 : writeCursor_ - 1;
}

// Steps cursor_ back by one so that the thread takes the last slot again. It does nothing while a
// committed present is still to be taken, since that one will be handled anyway. repeating_ tells
// threadLoop not to free the slot a second time.
void PresentQueue::repeatLatestPresent() {
    {
        std::lock_guard lock(cursorMutex_);
        if (!running_ || !anyCommitted_ || cursor_ != writeCursor_) return;
        cursor_ = writeCursor_ == 0 ? 3 : writeCursor_ - 1;
        repeating_ = true;
    }
    cursorCondition_.notify_all();
}

// Returns once the present under way, if there is one, has ended, because the thread holds
// presentMutex_ throughout. Nothing stops the thread from starting the next one afterwards.
void PresentQueue::waitForPresentThread() { std::lock_guard lock(presentMutex_); }

void PresentQueue::waitForPresentId(uint64_t presentId) { waitForPresentId(presentId, running_); }

// Also returns when either flag goes false, without the id having been shown, so a caller to whom
// that matters must check afterwards.
void PresentQueue::waitForPresentId(uint64_t presentId, const std::atomic<bool>& running) {
    std::unique_lock lock(presentedIdMutex_);
    presentedIdCondition_.wait(lock, [&] { return presentedId_ >= presentId || !running_ || !running; });
}

// Finds the latest present, up to the given id, that still reads one of the addresses. With ids 5,
// 6 and 7 in the ring and only 6 showing a listed address, asking for 7 gives 6. A result of 0
// means that no unreleased slot reads them.
uint64_t PresentQueue::lastPresentReading(const std::vector<uint32_t>& addresses, uint64_t presentId) {
    const auto drawn = [&](uint32_t address) {
        return std::find(addresses.begin(), addresses.end(), address) != addresses.end();
    };
    std::lock_guard lock(cursorMutex_);
    // A present that is not committed yet has no entry in reads_, so it is assumed to read the
    // addresses.
    if (presentId > committedId_) return presentId;
    uint64_t last = 0;
    for (uint32_t i = releaseCursor_; i != writeCursor_; i = (i + 1) & 3) {
        const Reads& r = reads_[i];
        if (r.presentId > presentId) continue;
        // A present with operations counts whatever its addresses are, because reads_ notes only
        // that it has some and not which targets they draw into.
        if (r.operations || (r.displaying && drawn(r.address)) || (r.fallback && drawn(r.fallbackAddress))) {
            last = std::max(last, r.presentId);
        }
    }
    return last;
}

uint64_t PresentQueue::presentedId() {
    std::lock_guard lock(presentedIdMutex_);
    return presentedId_;
}

void PresentQueue::setPresentedId(uint64_t id) {
    {
        std::lock_guard lock(presentedIdMutex_);
        // Taking the larger value keeps the id from falling when an older present is shown again;
        // a fall would block callers waiting for an id already passed.
        presentedId_ = std::max(presentedId_, id);
    }
    presentedIdCondition_.notify_all();
}

// Hands the caller's record function an upload image and keeps the result under a new id, for a
// present to draw later. 0 means that nothing was recorded and the entry was given back. record
// runs with both mutexes held, so it must not wait for a present to finish: the thread could not
// take presentMutex_.
uint64_t PresentQueue::recordRAMUpload(vlarn::RenderDevice* device, uint32_t address, uint32_t width, uint32_t rows,
                                       bool usesHDR, const std::function<bool(RAMUpload&)>& record) {
    // The present thread holds the present mutex for a whole present: the entries and the
    // targets it draws them into are left alone meanwhile.
    std::lock_guard present(presentMutex_);
    std::lock_guard lock(operationMutex_);
    const uint64_t id = ++nextOperationId_;
    RAMUploadResources::Entry& entry = ramUploadResources_.getOrCreate(id, device, width, rows, usesHDR);
    entry.address = address;
    entry.width = width;
    entry.rows = rows;
    entry.applied = false;
    if (entry.upload != nullptr && entry.upload->colorImage != nullptr && record(*entry.upload)) return id;
    ramUploadResources_.release(id);
    return 0;
}

void PresentQueue::releaseOperations(Present& present) {
    if (present.fbOperations.empty()) return;
    std::lock_guard lock(operationMutex_);
    ramUploadResources_.release(present.fbOperations.front());
    present.fbOperations.clear();
}

size_t PresentQueue::ramUploadsInUse() {
    std::lock_guard lock(operationMutex_);
    return ramUploadResources_.inUse();
}

// Draws the CPU's pixels attached to a present into the colour targets at their addresses.
// threadLoop calls it with presentMutex_ held.
void PresentQueue::applyOperations(const Present& present) {
    if (present.fbOperations.empty()) return;
    SharedQueueResources& shared = *context_.sharedResources;
    vlarn::RenderWorker* worker = context_.presentWorker;
    std::lock_guard lock(operationMutex_);
    std::lock_guard targets(shared.renderTargetMutex);
    uint64_t applied = 0;
    worker->commandList->begin();
    for (const uint64_t id : present.fbOperations) {
        RAMUploadResources::Entry* entry = ramUploadResources_.find(id);
        if (entry == nullptr || !entry->inUse || entry->applied) continue;
        // Drawn once: a slot shown again does not draw the CPU's pixels over later frames.
        entry->applied = true;
        RenderTarget* target = shared.targetPool != nullptr ? shared.targetPool->findColorTarget(entry->address)
                                                            : nullptr;
        // The entry is already marked as applied, so an upload that finds no target is dropped for
        // good rather than tried again when the slot is repeated.
        if (target == nullptr || target->isEmpty()) continue;
        target->drawFromRAMUpload(worker, entry->upload.get(), entry->width, entry->rows, 0, context_.shaderLibrary);
        target->resolveTarget(worker, context_.shaderLibrary);
        applied++;
    }
    worker->commandList->end();
    worker->execute();
    // The wait happens with both locks still held: once they are let go, the entries may be
    // released and the targets drawn to or resized by other threads.
    worker->wait();
    std::lock_guard statistics(statisticsMutex_);
    statistics_.appliedRAMUploads += applied;
}

PresentQueue::Statistics PresentQueue::statistics() {
    std::lock_guard lock(statisticsMutex_);
    return statistics_;
}

// At shutdown, takes one more image and moves it to the present layout. The acquire has a time
// limit, so a display that hands out no image cannot keep stop from joining; the step is then left
// out. No semaphore is signalled, since no present follows that would wait for one.
void PresentQueue::finalTransition() {
    vlarn::RenderSwapChain* swapChain = context_.swapChain;
    vlarn::RenderWorker* worker = context_.presentWorker;
    uint32_t index = 0;
    if (swapChain->isEmpty() ||
        !swapChain->tryAcquireTexture(acquireSemaphore_.get(), &index, ShutdownAcquireTimeoutNs)) {
        return;
    }
    worker->commandList->begin();
    const vlarn::RenderTextureBarrier toPresent = {swapChain->getTexture(index), vlarn::RenderTextureLayout::PRESENT};
    worker->commandList->barriers(vlarn::RenderBarrierStage::NONE, nullptr, 0, &toPresent, 1);
    worker->commandList->end();
    const vlarn::RenderCommandList* lists[] = {worker->commandList.get()};
    vlarn::RenderCommandSemaphore* waits[] = {acquireSemaphore_.get()};
    worker->commandQueue->executeCommandLists(lists, 1, waits, 1, nullptr, 0, worker->commandFence.get());
    worker->wait();
}

// A rateLimit of UINT32_MAX stands for no limit from the swap chain, so the window's own rate
// wins: UINT32_MAX against 60 stores 60.
void PresentQueue::storeRefreshRate(uint32_t rateLimit) {
    const uint32_t windowRate = context_.appWindow != nullptr ? context_.appWindow->detectRefreshRate() : 0;
    context_.sharedResources->storeDisplayRate(std::min(rateLimit, windowRate));
}

// A failed resize leaves swapChainValid false, which makes threadLoop try again at the next
// present.
void PresentQueue::resizeSwapChain(bool& swapChainValid) {
    vlarn::RenderWorker* worker = context_.presentWorker;
    vlarn::RenderSwapChain* swapChain = context_.swapChain;
    // Nothing may still use the old images.
    worker->commandList->begin();
    // The list is empty on purpose: waiting for it also waits for the work queued before it.
    worker->commandList->end();
    worker->execute();
    worker->wait();
    swapChainValid = swapChain->resize();
    // These framebuffers refer to the old images. presentScreen makes new ones when it finds the
    // vector empty and the swap chain valid.
    swapChainFramebuffers_.clear();
    {
        std::lock_guard lock(statisticsMutex_);
        statistics_.idleWaits++;
        if (swapChainValid) statistics_.resizes++;
    }
    if (swapChainValid) {
        SharedQueueResources& shared = *context_.sharedResources;
        {
            std::lock_guard lock(shared.mutex);
            const uint32_t width = swapChain->getWidth();
            const uint32_t height = swapChain->getHeight();
            // The flag is raised only for a real change of size and is not lowered here, so
            // whoever acts on it has to reset it.
            if (width != shared.swapChainWidth || height != shared.swapChainHeight) {
                shared.swapChainWidth = width;
                shared.swapChainHeight = height;
                shared.swapChainSizeChanged = true;
            }
        }
        // Semaphores are looked up by image index, so there must be at least as many as images.
        // The vector only grows: after a change from 4 images to 3, the fourth stays unused.
        while (presentSemaphores_.size() < swapChain->getTextureCount()) {
            presentSemaphores_.push_back(context_.device->createCommandSemaphore());
        }
    }
}

// Tries the debugger's view, the fallback address and the VI's framebuffer in that order, moving
// on when one is off or gives no target. The caller must hold renderTargetMutex for as long as it
// uses the returned pointer, and must test it, since it may be null or an empty target.
RenderTarget* findPresentedTarget(SharedQueueResources& shared, const PresentQueue::Present& present, bool& viewed) {
    viewed = false;
    if (shared.targetPool == nullptr) return nullptr;
    RenderTarget* target = nullptr;
    // The frame debugger's viewed colour or depth image takes the frame's place while it exists.
    const DebuggerTargetView& view = shared.debuggerTargetView;
    if (view.active) {
        if (view.depth) {
            target = view.drawnDepth != nullptr && !view.drawnDepth->isEmpty()
                         ? view.drawnDepth
                         : shared.targetPool->findDepthTarget(view.address);
        } else {
            target = shared.targetPool->findColorTarget(view.address);
        }
        // A multisampled depth image has no resolved copy for the screen pass to read.
        if (view.depth && target != nullptr && target->multisampling.sampleCount > 1) target = nullptr;
        viewed = target != nullptr;
        if (viewed) return target;
    }
    if (present.useFallback) target = shared.targetPool->findColorTarget(present.fallbackAddress);
    if (target == nullptr) target = shared.targetPool->findColorTarget(present.vi.framebufferAddress());
    return target;
}

// Each turn takes a slot under cursorMutex_, works on it under presentMutex_ and then releases it.
// Places further down that notice a stop use continue, so that the shutdown steps run once, at the
// top of the loop.
void PresentQueue::threadLoop() {
    setCurrentThreadName("QELD Present");
    vlarn::RenderSwapChain* swapChain = context_.swapChain;
    acquireSemaphore_ = context_.device->createCommandSemaphore();
    while (presentSemaphores_.size() < swapChain->getTextureCount()) {
        presentSemaphores_.push_back(context_.device->createCommandSemaphore());
    }
    presentWaitSupported_ = context_.device->getCapabilities().presentWait;
    const bool displayTiming = context_.device->getCapabilities().displayTiming;
    bool swapChainValid = !swapChain->needsResize();
    uint32_t rateLimit = UINT32_MAX;

    while (true) {
        if (!running_) {
            finalTransition();
            if (context_.frameDump != nullptr) context_.frameDump->flushPending();
            return;
        }

        int current = -1;
        bool behind = false;
        bool waited = false;
        bool repeat = false;
        {
            std::unique_lock lock(cursorMutex_);
            if (cursor_ == writeCursor_) {
                waited = true;
                cursorCondition_.wait(lock, [this] { return !running_ || cursor_ != writeCursor_; });
            }
            if (running_) {
                current = int(cursor_);
                cursor_ = (cursor_ + 1) & 3;
                // Another present already waits behind this one, so this one will be skipped to
                // catch up. With cursor_ moved from 1 to 2, a writeCursor_ of 2 means up to date
                // and 3 means behind.
                behind = writeCursor_ != cursor_;
                repeat = repeating_;
                repeating_ = false;
            }
        }
        // Still -1 only when the wait ended because of a stop.
        if (current < 0) continue;
        if (profilingEnabled) {
            // The thread had run out of presents and so was keeping up; the sums for the next
            // dropped-present report start afresh here.
            if (waited) {
                workloadWaitUs_ = interpolatedWaitUs_ = drawUs_ = sleepUs_ = waitCallUs_ = presentCallUs_ =
                    sleepPastSlotsUs_ = 0;
                framesSinceWait_ = 0;
                lastWaitTime_ = now();
            } else if (!previousBehind_) {
                framesSinceWait_++;
            }
        }

        // Held to the end of the turn, so waitForPresentThread and recordRAMUpload wait for the
        // whole present, including a swap-chain resize and the pacing sleeps.
        std::unique_lock presentLock(presentMutex_);
        Present& present = presents_[current];
        if (swapChain->needsResize() || !swapChainValid) {
            resizeSwapChain(swapChainValid);
            storeRefreshRate(rateLimit);
        } else if (context_.appWindow != nullptr && context_.appWindow->windowMoved()) {
            storeRefreshRate(rateLimit);
        }
        if (displayTiming) {
            uint32_t rate = swapChain->getRefreshRate();
            // Zero is taken as no limit. Left at 0 it would win the std::min below and store a
            // display rate of 0.
            if (rate == 0) rate = UINT32_MAX;
            if (rate != rateLimit) {
                const uint32_t windowRate =
                    context_.appWindow != nullptr ? context_.appWindow->detectRefreshRate() : UINT32_MAX;
                context_.sharedResources->storeDisplayRate(std::min(rate, windowRate));
                rateLimit = rate;
            }
        }
        const bool skip = behind || swapChain->isEmpty();

        const uint64_t workloadWaitStart = now();
        // The workload must have drawn its target before the present reads it. A skipped present
        // waits as well, since its uploads are to land on top of what the workload drew. running_
        // lets a stop end the wait.
        if (context_.workloadQueue != nullptr) context_.workloadQueue->waitForRendered(present.waitWorkloadId, running_);
        workloadWaitUs_ += microsecondsBetween(workloadWaitStart, now());
        if (!running_) continue;

        if (profilingEnabled) {
            previousBehind_ = behind;
            // behind implies that the following slot is committed, so its commit time can be
            // compared with this one's.
            if (behind) reportDroppedPresent(uint32_t(current), (uint32_t(current) + 1) & 3);
        }

        // Also for a skipped present: the CPU's pixels stay in the target for the next one.
        applyOperations(present);
        if (skip) {
            // With no swap-chain image the interface still runs its frame, drawing nothing.
            if (swapChain->isEmpty()) callDrawHookWithoutImage();
            SharedQueueResources& shared = *context_.sharedResources;
            {
                std::lock_guard lock(shared.presentMutex);
                const int32_t shown = shared.slotOfWorkload(present.waitWorkloadId);
                // The skipped frames are counted as shown, so that a wait on presentedCount can
                // end although nothing appeared. A negative index means that no slot belongs to
                // the workload.
                if (shown >= 0) shared.presentSlots[shown].presentedCount = shared.presentSlots[shown].frameCount;
            }
            shared.presentCondition.notify_all();
            setPresentedId(present.presentId);
            std::lock_guard lock(statisticsMutex_);
            statistics_.skippedPresents++;
        } else {
            presentScreen(present, swapChainValid);
        }

        // A slot taken again by repeatLatestPresent is released by its first showing only. A
        // second step could make an empty ring look full: with both cursors at 2, moving
        // releaseCursor_ to 3 makes it equal to (2 + 1) & 3, and commitPresent would block.
        if (!present.repeated && !repeat) {
            // The operations go before the cursor moves, because from then on the producer may
            // fill this slot again.
            releaseOperations(present);
            {
                std::lock_guard lock(cursorMutex_);
                releaseCursor_ = (releaseCursor_ + 1) & 3;
            }
            cursorCondition_.notify_all();
        }
    }
}

// Shows one present as frameCount pictures. swapChainValid goes false when an acquire or a present
// call fails; the remaining pictures are then counted but not drawn, and threadLoop resizes the
// swap chain before the next present.
void PresentQueue::presentScreen(const Present& present, bool& swapChainValid) {
    SharedQueueResources& shared = *context_.sharedResources;
    vlarn::RenderSwapChain* swapChain = context_.swapChain;
    vlarn::RenderWorker* worker = context_.presentWorker;
    vlarn::RenderCommandList* list = worker->commandList.get();

    uint32_t pacingRate = 0, comparedRate = 0, interpolationMode = 2, extraWord = 0;
    uint8_t filtering = 0;
    {
        std::lock_guard lock(shared.mutex);
        // A cap of 0 means none: with a target rate of 144, cap 0 paces at 144 and cap 60 at 60.
        // The settings are copied so that shared.mutex is not held during the waits below.
        pacingRate = shared.rateCap != 0 ? std::min(shared.rateCap, shared.targetRate) : shared.targetRate;
        comparedRate = shared.comparedRate;
        interpolationMode = shared.interpolationMode;
        filtering = shared.filtering;
        extraWord = shared.extraWord;
    }

    ScreenPassParams params;
    params.device = context_.device;
    params.swapChain = swapChain;
    params.shaderLibrary = context_.shaderLibrary;
    params.vi = present.vi;
    params.filtering = filtering;
    params.extraWord = extraWord;

    // The target to show: the debugger's viewed image, the fallback or the VI's framebuffer.
    std::unique_lock<std::mutex> targetLock(shared.renderTargetMutex, std::defer_lock);
    // Set when the debugger's viewed image is shown: it stands for every picture of the present.
    bool viewed = false;
    bool rawImage = false;
    // The target shown by the next picture; one drawn above the output resolution is shown
    // through its downsampled copy.
    RenderTarget* source = nullptr;
    if (present.vi.isDisplaying()) {
        // Held from the lookup until the first picture has been drawn and waited for, so that
        // other threads leave the target alone while the GPU reads it.
        targetLock.lock();
        const uint32_t address = present.vi.framebufferAddress();
        RenderTarget* target = findPresentedTarget(shared, present, viewed);
        if (target != nullptr && !target->isEmpty()) {
            params.texture = target->getResolvedTexture();
            // A depth image is shown grey, its depth in every colour channel.
            params.depthPicture = viewed && target->usage == RenderTarget::Depth;
            params.textureView = params.depthPicture ? target->depthPictureView.get() : nullptr;
            params.textureFormat = target->format;
            params.textureWidth = target->width;
            params.textureHeight = target->height;
            params.resolutionScale[0] = target->resolutionScale[0];
            params.resolutionScale[1] = target->resolutionScale[1];
            params.downsampleFactor = target->downsampleMultiplier;
            // The row offset belongs to the VI's framebuffer, so it does not apply to an image
            // chosen in the debugger.
            params.rowOffset = viewed ? 0 : present.vi.rowOffset(address);
            params.hasSource = true;
            source = target;
        } else {
            // The raw image is drawn into rawTarget_, which is not part of the shared pool, so
            // other threads need not be kept out while it is uploaded.
            targetLock.unlock();
            rawImage = prepareRawImage(present, params);
        }
        if (!present.repeated && present.vi.differs(lastVI_)) {
            viHistory_.push(present.vi, 0);
            lastVI_ = present.vi;
        }
    }

    // Empty before the first present and after a resize. The framebuffers are stored in image
    // order, since the draw below looks them up by the acquired index.
    if (swapChainFramebuffers_.empty() && swapChainValid) {
        for (uint32_t k = 0; k < swapChain->getTextureCount(); k++) {
            const vlarn::RenderTexture* attachments[] = {swapChain->getTexture(k)};
            vlarn::RenderFramebufferDescription description;
            description.colorAttachments = attachments;
            description.colorAttachmentsCount = 1;
            swapChainFramebuffers_.push_back(context_.device->createFramebuffer(description));
        }
    }

    // The frames shown are those of the workload the present names (the one that drew the
    // framebuffer it shows): a later workload may already fill the other slot. Without a slot of
    // that workload the present shows its one picture.
    uint32_t frameCount = 1;
    // When no slot is named, 0 is only a placeholder: with a frameCount of 1 the code below
    // neither reads nor writes that slot's counters.
    uint32_t slotIndex = 0;
    {
        std::lock_guard lock(shared.presentMutex);
        const int32_t named = shared.slotOfWorkload(present.waitWorkloadId);
        if (named >= 0) {
            slotIndex = uint32_t(named);
            PresentSlot& slot = shared.presentSlots[slotIndex];
            // A set that is complete or already shown to its end is not played again, so a repeat
            // of its present shows a single picture.
            const bool done = slot.complete != 0 || slot.presentedCount >= slot.frameCount;
            if (slot.frameCount > 1 && !done) {
                frameCount = slot.frameCount;
                slot.showing = 1;
            }
        }
    }
    PresentSlot& slot = shared.presentSlots[slotIndex];
    // Below 2 the first picture is the workload's own target and picture i shows interpolated
    // frame i - 1.
    const uint32_t firstInterpolated = interpolationMode < 2 ? 1 : 0;

    bool anyDrawn = false;
    for (uint32_t i = 0; i < frameCount; i++) {
        bool advancedCounter = false;
        if (frameCount > 1 && (interpolationMode >= 2 || i > 0)) {
            const uint64_t interpolatedStart = now();
            // This is a number of frames, not an index. In mode 1, picture 2 shows interpolated
            // frame 1 and needs two submitted; in mode 2, the same picture shows frame 2 and needs
            // three.
            const uint64_t needed = interpolationMode < 2 ? i : i + 1;
            std::unique_lock lock(shared.presentMutex);
            shared.presentCondition.wait(
                lock, [&] { return slot.submittedCount >= needed || slot.complete != 0 || !running_; });
            // A set that ended without this frame shows nothing more: its target holds an older one.
            if (slot.submittedCount < needed) break;
            // With a viewed image the parameters stay as they are, so each picture shows it again.
            // Otherwise the texture fields are replaced together, and an empty target clears
            // hasSource, so no texture of an earlier picture is left behind.
            if (!shared.interpolationTargets.empty() && !viewed) {
                RenderTarget* target = shared.interpolationTargets[interpolationTargetIndex(
                    slotIndex, i - firstInterpolated, shared.interpolationTargets.size())];
                const bool drawn = target != nullptr && !target->isEmpty();
                params.texture = drawn ? target->getResolvedTexture() : nullptr;
                params.textureFormat = drawn ? target->format : vlarn::RenderFormat::UNKNOWN;
                params.textureWidth = drawn ? target->width : 0;
                params.textureHeight = drawn ? target->height : 0;
                params.resolutionScale[0] = drawn ? target->resolutionScale[0] : 1.0f;
                params.resolutionScale[1] = drawn ? target->resolutionScale[1] : 1.0f;
                params.downsampleFactor = drawn ? target->downsampleMultiplier : 1;
                params.hasSource = drawn;
                source = drawn ? target : nullptr;
            }
            advancedCounter = true;
            interpolatedWaitUs_ += microsecondsBetween(interpolatedStart, now());
        }
        if (!running_) break;

        bool drawn = false;
        uint32_t index = 0;
        if (swapChainValid) {
            const uint64_t drawStart = now();
            if (!swapChain->acquireTexture(acquireSemaphore_.get(), &index)) {
                swapChainValid = false;
            } else {
                vlarn::RenderTexture* swapChainTexture = swapChain->getTexture(index);
                list->begin();
                const vlarn::RenderTextureBarrier toColour = {swapChainTexture,
                                                              vlarn::RenderTextureLayout::COLOR_WRITE};
                list->barriers(vlarn::RenderBarrierStage::GRAPHICS, nullptr, 0, &toColour, 1);
                // The downsample gets the same worker and may record into this list, so it comes
                // before the swap-chain framebuffer is set. A depth picture is left out, because
                // showDownsampled would replace its texture and its view.
                if (source != nullptr && !params.depthPicture) showDownsampled(*source, params);
                list->setFramebuffer(swapChainFramebuffers_[index].get());
                const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
                // Whatever the screen pass does not cover stays black, which is the whole image
                // when there is no source.
                list->clearColor(0, black, nullptr, 0);
                if (params.hasSource) {
                    const vlarn::RenderTextureBarrier toRead = {params.texture,
                                                                vlarn::RenderTextureLayout::SHADER_READ};
                    list->barriers(vlarn::RenderBarrierStage::GRAPHICS, nullptr, 0, &toRead, 1);
                }
                const bool passDrawn = VIScreenPass::draw(list, params, *screenPass_);
                drawnPicture_ = {present.presentId, i, frameCount};
                if (const RenderHookDraw& drawHook = getRenderHookDraw()) {
                    drawHook(list, swapChainFramebuffers_[index].get());
                }
                if (context_.frameDump != nullptr) {
                    context_.frameDump->capture(context_.device, list, params, present.presentId, int32_t(i),
                                                int32_t(frameCount));
                }
                {
                    // The inspector draws last and so lies on top of the hook's output. The mutex
                    // guards the pointer between the test and the call.
                    std::lock_guard lock(inspectorMutex);
                    if (inspector != nullptr) inspector->draw(list);
                }
                const vlarn::RenderTextureBarrier toPresent = {swapChainTexture, vlarn::RenderTextureLayout::PRESENT};
                list->barriers(vlarn::RenderBarrierStage::NONE, nullptr, 0, &toPresent, 1);
                list->end();
                const vlarn::RenderCommandList* lists[] = {list};
                vlarn::RenderCommandSemaphore* waits[] = {acquireSemaphore_.get()};
                vlarn::RenderCommandSemaphore* signals[] = {presentSemaphores_[index].get()};
                // The draw waits until the acquired image is available and signals the semaphore
                // of that image, which the present call below waits for. Having one per image
                // keeps a present still pending on another image from sharing it.
                worker->commandQueue->executeCommandLists(lists, 1, waits, 1, signals, 1, worker->commandFence.get());
                // Waiting here lets the next picture reuse the one command list and acquire
                // semaphore, and lets the target lock go afterwards.
                worker->wait();
                drawn = true;
                anyDrawn = true;
                {
                    std::lock_guard lock(statisticsMutex_);
                    statistics_.drawnPictures++;
                    if (passDrawn) statistics_.screenPassPictures++;
                    if (rawImage && i == 0) statistics_.rawImagePresents++;
                }
            }
            drawUs_ += microsecondsBetween(drawStart, now());
        }

        // Released after each picture: the workload thread draws the next frame under it.
        if (targetLock.owns_lock()) targetLock.unlock();
        if (advancedCounter || frameCount > 1) {
            {
                std::lock_guard lock(shared.presentMutex);
                // Advances even when nothing was drawn, so that a wait on this count is not held
                // up by a lost swap chain.
                slot.presentedCount = i + 1;
            }
            shared.presentCondition.notify_all();
        }
        // The first picture is enough for the present to count as shown, so waiters do not sit
        // through the rest of its set.
        if (i == 0) setPresentedId(present.presentId);

        if (drawn && swapChainValid) {
            // The pictures of a present follow one another a period apart, counted from the time
            // each was due rather than from when its sleep ended, so that the sleeps' overshoot
            // does not add up into latency. The first picture of a present goes out when it is
            // drawn, keeping the last picture of the present before up for half a period at least;
            // its time starts the present's own steps.
            const bool paced = lastPresentTime_ != 0 && pacingRate != 0 && comparedRate < pacingRate;
            // At a pacingRate of 60 the period is 16666666 ns: picture 0 is due 8333333 ns after
            // the last present and later ones a whole period after it. A comparedRate of 30 would
            // be paced, one of 60 would not.
            const uint64_t period = pacingRate != 0 ? 1000000000ull / pacingRate : 0;
            const uint64_t due = lastPresentTime_ + (i == 0 ? period / 2 : period);
            if (paced) {
                const uint64_t sleepStart = now();
                context_.sleepUntil(due);
                sleepUs_ += microsecondsBetween(sleepStart, now());
            }
            if (presentWaitSupported_) {
                const uint64_t waitStart = now();
                // Comes after the pacing sleep and before the time is taken, so that any delay in
                // it is part of presentedAt.
                swapChain->wait();
                waitCallUs_ += microsecondsBetween(waitStart, now());
            }
            const uint64_t presentedAt = now();
            // Take a picture due at 100 ms at 60 a second. If it goes out at 100.4 ms, 100 is
            // stored and the next stays due at 116.7 ms. If it goes out at 120 ms, more than a
            // period late, the real time is stored, so the following pictures do not rush to catch
            // up.
            lastPresentTime_ = paced && i != 0 && presentedAt >= due && presentedAt - due < period ? due : presentedAt;
            const uint64_t presentStart = now();
            vlarn::RenderCommandSemaphore* presentWaits[] = {presentSemaphores_[index].get()};
            swapChainValid = swapChain->present(index, presentWaits, 1);
            presentCallUs_ += microsecondsBetween(presentStart, now());
            presentProfiler_.logAndRestart();
            std::lock_guard lock(statisticsMutex_);
            statistics_.presentCalls++;
            // The record restarts for a new present id. Showing the same present again goes on
            // counting in the old record, so presented can exceed count.
            if (lastPresented_.presentId != drawnPicture_.presentId) {
                lastPresented_ = {drawnPicture_.presentId, 0, drawnPicture_.count, presentStart, 0};
            }
            lastPresented_.presented++;
            lastPresented_.latestNs = presentStart;
        }
    }
    if (targetLock.owns_lock()) targetLock.unlock();
    if (frameCount > 1) {
        {
            std::lock_guard lock(shared.presentMutex);
            slot.showing = 0;
        }
        shared.presentCondition.notify_all();
    }
    // The hook still gets one call for this present, with a null list and framebuffer, which it
    // has to accept.
    if (!anyDrawn) callDrawHookWithoutImage();
    // Ids advance even when nothing could be drawn, so that no producer waits forever.
    setPresentedId(present.presentId);
}

// Points params at the filtered copy of a target drawn above the output resolution; a factor below
// 2 leaves them alone. It must run while the worker's list is open, as the filtering is part of
// the same picture.
void PresentQueue::showDownsampled(RenderTarget& target, ScreenPassParams& params) {
    const uint32_t factor = target.downsampleMultiplier;
    if (factor < 2) return;
    const ShaderLibrary* library = context_.shaderLibrary;
    if (library != nullptr && library->boxFilterPipeline != nullptr && library->boxFilterLayout != nullptr) {
        target.downsample(context_.presentWorker, library);
    }
    // This also catches a copy made with another factor, whose size would not match the one
    // computed below.
    if (target.downsampledTexture == nullptr || target.downsampledMultiplier != factor) {
        // Nothing to filter with: the whole picture at the target's resolution rather than a part of it.
        params.downsampleFactor = 1;
        return;
    }
    params.texture = target.downsampledTexture.get();
    params.textureView = nullptr;
    params.textureWidth = RenderTarget::downsampledSize(target.width, factor);
    params.textureHeight = RenderTarget::downsampledSize(target.height, factor);
}

// Builds a picture straight from the bytes carried by the present, for a framebuffer address
// without a usable target. params are written only on success, so a false return leaves the
// caller's values untouched.
bool PresentQueue::prepareRawImage(const Present& present, ScreenPassParams& params) {
    const uint32_t width = present.vi.width;
    const uint32_t siz = present.vi.pixelSize();
    const ShaderLibrary* library = context_.shaderLibrary;
    if (siz < 2 || width == 0 || present.workloadData.empty() || context_.pictureUpload == nullptr ||
        library == nullptr) {
        return false;
    }
    // A siz of 2 gives 2 bytes a pixel and 3 gives 4. Width 320 at siz 2 makes rows of 640 bytes,
    // so 153600 bytes are 240 rows; one byte more would make 241, since a started row counts.
    const size_t rowBytes = size_t(width) << (siz - 1);
    const uint32_t rows = uint32_t(std::min<size_t>((present.workloadData.size() + rowBytes - 1) / rowBytes,
                                                    RenderTarget::maxDimension));
    if (width > RenderTarget::maxDimension || rows == 0) return false;
    rawRows_.assign(present.workloadData.begin(),
                    present.workloadData.begin() + std::min(present.workloadData.size(), rowBytes * rows));
    // The data may end in the middle of the last row. Zeros fill it up, because the upload is told
    // to use whole rows.
    rawRows_.resize(rowBytes * rows, 0);
    vlarn::RenderWorker* worker = context_.presentWorker;
    // A target of the picture's own size, so that nothing of a larger earlier picture shows.
    if (rawTarget_ == nullptr || rawTarget_->width != width || rawTarget_->height != rows) {
        rawTarget_ = std::make_unique<RenderTarget>(present.vi.framebufferAddress(), RenderTarget::Color,
                                                    vlarn::RenderMultisampling{}, library->usesHDR);
        rawTarget_->resize(worker, width, rows);
    }
    rawTarget_->resolutionScale[0] = rawTarget_->resolutionScale[1] = 1.0f;
    if (rawUpload_ == nullptr || rawUpload_->width != width || rawUpload_->height != rows) {
        rawUpload_ = makeRAMUpload(context_.device, width, rows, library->usesHDR);
    }
    if (rawTarget_->isEmpty() || rawUpload_->colorImage == nullptr) return false;
    vlarn::RenderCommandList* list = worker->commandList.get();
    list->begin();
    rawTarget_->clearColorTarget(worker);
    const bool recorded = context_.pictureUpload->record(worker, *rawUpload_, rawRows_.data(), width, rows, siz);
    if (recorded) {
        rawTarget_->drawFromRAMUpload(worker, rawUpload_.get(), width, rows, 0, library);
        rawTarget_->resolveTarget(worker, library);
    }
    // The list is closed and run even when recording failed, since it is already open with the
    // clear in it. The wait that follows lets the next raw image reuse the upload and the target.
    list->end();
    worker->execute();
    worker->wait();
    if (!recorded) return false;
    params.texture = rawTarget_->getResolvedTexture();
    params.textureFormat = rawTarget_->format;
    params.textureWidth = rawTarget_->width;
    params.textureHeight = rawTarget_->height;
    params.resolutionScale[0] = params.resolutionScale[1] = 1.0f;
    params.downsampleFactor = 1;
    params.rowOffset = present.vi.rowOffset(present.vi.framebufferAddress());
    params.hasSource = true;
    return true;
}

PresentQueue::PresentedPictures PresentQueue::lastPresentedPictures() {
    std::lock_guard lock(statisticsMutex_);
    return lastPresented_;
}

void PresentQueue::callDrawHookWithoutImage() {
    if (const RenderHookDraw& drawHook = getRenderHookDraw()) drawHook(nullptr, nullptr);
}

// Prints how long the skipped present had waited since its commit and the average time per frame
// spent in each stage since the thread last ran out of work. The sums are cleared afterwards, so
// the next report covers only what follows.
void PresentQueue::reportDroppedPresent(uint32_t index, uint32_t nextIndex) {
    const uint64_t current = now();
    uint64_t committed = 0, nextCommitted = 0;
    {
        std::lock_guard lock(cursorMutex_);
        // commitPresent writes these times under the same mutex, and only while profiling is on.
        committed = commitTimes_[index];
        nextCommitted = commitTimes_[nextIndex];
    }
    const double waited = double(microsecondsBetween(committed, current)) / 1000.0;
    const double next = double(microsecondsBetween(committed, nextCommitted)) / 1000.0;
    const uint32_t n = framesSinceWait_;
    // Without a counted frame there is nothing to average, and the divisions below would be by
    // zero.
    if (n > 0) {
        const double perFrame = double(microsecondsBetween(lastWaitTime_, current)) / 1000.0 / n;
        auto each = [n](uint64_t us) { return double(us) / 1000.0 / n; };
        // What remains after the measured stages, such as drawing the CPU uploads or resizing the
        // swap chain, which have no sum of their own.
        const double rest = perFrame - each(workloadWaitUs_) - each(interpolatedWaitUs_) - each(drawUs_) -
                            each(sleepUs_) - each(waitCallUs_) - each(presentCallUs_);
        printf("QELD: present dropped (it waited %.1f ms, the next came %.1f ms after it); the %u game frames before "
               "it since the present thread last waited took %.1f ms each: workload %.1f, interpolated %.1f, draw "
               "%.1f, sleep %.1f (%.1f past the slots), wait() %.1f, present() %.1f, the rest %.1f\n",
               waited, next, n, perFrame, each(workloadWaitUs_), each(interpolatedWaitUs_), each(drawUs_),
               each(sleepUs_), each(sleepPastSlotsUs_), each(waitCallUs_), each(presentCallUs_), rest);
    } else {
        printf("QELD: present dropped (it waited %.1f ms, the next came %.1f ms after it)\n", waited, next);
    }
    // Makes the line appear at once even when the output goes to a file or pipe, where it is
    // normally buffered.
    fflush(stdout);
    framesSinceWait_ = 0;
    previousBehind_ = false;
    workloadWaitUs_ = interpolatedWaitUs_ = drawUs_ = sleepUs_ = waitCallUs_ = presentCallUs_ = sleepPastSlotsUs_ = 0;
    lastWaitTime_ = current;
    std::lock_guard lock(statisticsMutex_);
    statistics_.droppedReports++;
}

} // namespace QELD
