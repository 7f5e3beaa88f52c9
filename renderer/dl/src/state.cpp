/*
 * Carries display list state from one list to the next: the workload being filled, the limits on
 * what a frame may hold, and the path from VI registers to presents. setup() stores the
 * collaborators, and useCurrentWorkload() then selects the queue's workload, or one owned here
 * when there is no queue. Screen updates go through updateScreen, which decides whether the
 * picture is new or must be held, and commitScreenPresent, which numbers it and commits its slot.
 * CPU writes to RDRAM are found by comparing hashes, then uploaded either for a single present or
 * into the framebuffers themselves.
 */
#include "qeld/dl/state.h"

#include <xxhash.h>

#include <algorithm>
#include <cstdio>

#include "qeld/dl/interpreter.h"
#include "qeld/fb/multisampling.h"
#include "qeld/fb/raster_shader_cache.h"
#include "qeld/fb/raster_shader_uber.h"
#include "qeld/textures/texture_cache.h"
#include "velkor/platform/clock.h"

namespace QELD {

// Without RDRAM nothing of it is readable.
State::State(const Core& core, uint32_t rdramSize)
    : rdram(core.rdram), rdramSize(core.rdram != nullptr ? rdramSize : 0), core_(core) {
    // pushReturnAddress refuses to grow the stack past this size, so nested calls do not
    // reallocate it.
    returnStack.reserve(kReturnStackLimit);
    // Gives workload_ a target before any list runs, since roomForGeometry and roomForLoad
    // dereference it without a check.
    useCurrentWorkload();
    reset();
}

State::~State() = default;

// The return stack, the VI history and the present and workload counters are not touched here, so
// numbering carries on across a reset.
void State::reset() {
    syncCounter = 0;
    ramUploadsPending = true;
    rsp.reset();
    rdp.reset();
    changeMask = 0;
    triangleCount = 0;
    extendedGroup = -1;
    drawCall = DrawCallRecord();
    drawCall.head.firstTransform = 0xFFFF;
}

// setup_ is stored first because updateMultisampling writes into it and useCurrentWorkload reads
// the queue from it. copyToRAMDefault also has to be set by then, as it decides whether the new
// workload takes RAM snapshots.
void State::setup(const StateSetup& setup) {
    setup_ = setup;
    copyToRAMDefault = setup.emulatorConfiguration.renderToRAM;
    // The old histogram is destroyed before a new one is built, and without a frame dump none
    // remains.
    triangleHistogram.reset();
    if (setup.frameDump != nullptr) triangleHistogram = std::make_unique<TriangleHistogram>(*setup.frameDump);
    updateMultisampling(setup.multisampling);
    useCurrentWorkload();
}

void State::waitBeforeHandOff() {
    if (setup_.textureCache != nullptr) setup_.textureCache->waitForGPUUploads();
    RasterShaderCache* shaders = setup_.rasterShaderCache;
    if (shaders != nullptr && shaders->uberShader() != nullptr) shaders->uberShader()->waitForPipelines();
}

void State::updateMultisampling(const vlarn::RenderMultisampling& multisampling) {
    setup_.multisampling = multisampling;
    // Only 1, 2, 4 and 8 samples name a log2; any other count leaves it.
    const uint32_t count = multisampling.sampleCount;
    // A power of two shares no bits with the number below it: 8 & 7 is 0 and gives log2 3, while 6
    // & 5 is 4 and is refused. Zero is excluded first because counting its trailing zeros is
    // undefined.
    if (count != 0 && (count & (count - 1)) == 0 && count <= 8) sampleCountLog2 = uint32_t(__builtin_ctz(count));
}

// Restarts the per-frame bookkeeping along with the workload. The hash budget is reset here, but
// the budget for texture load bytes is not: roomForLoad restarts that one when it finds no
// recorded loads.
void State::useCurrentWorkload() {
    WorkloadQueue* queue = setup_.workloadQueue;
    if (queue != nullptr) {
        workload_ = &queue->workload(queue->currentWorkloadIndex());
    } else {
        if (ownWorkload_ == nullptr) ownWorkload_ = std::make_unique<Workload>();
        workload_ = ownWorkload_.get();
    }
    workload_->begin(this);
    workloadHashBytes_ = 0;
    // Cleared even when no snapshot follows, so a reused workload does not keep the RDRAM contents
    // of an earlier frame.
    workload_->framebufferSnapshots.reset();
    // Tile copies and the targets the workload thread makes anew start from these; with copy to
    // RAM a target made black would be read back over RDRAM.
    if ((copyWithGPU() || copyToRAMDefault) && rdram != nullptr) {
        framebufferManager.storeRAM(workload_->framebufferSnapshots, rdram, rdramSize, 0);
    }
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

// On overflow the whole stack is dropped, not just the new entry, so after a false return
// popReturnAddress gives null.
bool State::pushReturnAddress(const GBICommand* cursor) {
    if (returnStack.size() >= kReturnStackLimit) {
        listFault("Display list at 0x%08X ended: calls nest deeper than 64.\n", displayListAddress);
        return false;
    }
    returnStack.push_back(cursor);
    return true;
}

// Null means that no caller is left, either because the outermost list is done or because
// listFault cleared the stack.
const GBICommand* State::popReturnAddress() {
    if (returnStack.empty()) return nullptr;
    const GBICommand* address = returnStack.back();
    returnStack.pop_back();
    return address;
}

// Dropping the callers keeps a faulty list from returning into them. The format must take exactly
// one 32-bit value.
void State::listFault(const char* format, uint32_t value) {
    returnStack.clear();
    reportOnce(format, value);
}

// Only asks and reserves nothing, so the answer holds until more geometry is added. Triangles are
// stored as three indices each: 30 indices count as 10 triangles. A refusal leaves the list
// running, unlike the byte limit in roomForLoad.
bool State::roomForGeometry(uint64_t vertices, uint64_t triangles) {
    const DrawData& data = workload_->drawData;
    if (data.transformIndices.size() + vertices <= kWorkloadVertexLimit &&
        data.triangleIndices.size() / 3 + triangles <= kWorkloadTriangleLimit) {
        return true;
    }
    reportOnce("Display list at 0x%08X: its frame holds more than 1048576 vertices or triangles; the rest are not "
               "drawn.\n",
               displayListAddress);
    return false;
}

bool State::roomForLoad(uint64_t copyBytes) {
    const std::vector<RecordBytes<48>>& loads = workload_->drawData.loadOperations;
    if (loads.empty()) workloadLoadBytes_ = 0;
    if (loads.size() >= kWorkloadLoadLimit) {
        reportOnce("Display list at 0x%08X: its frame holds more than 65536 texture loads; the rest are not "
                   "recorded.\n",
                   displayListAddress);
        return false;
    }
    // Too many loads merely go unrecorded, but too many bytes end the list. A load that lands
    // exactly on the limit is still accepted, and a refused one is not charged.
    if (workloadLoadBytes_ + copyBytes > kWorkloadLoadBytesLimit) {
        listFault("Display list at 0x%08X ended: its frame's texture loads would write more than 16777216 bytes "
                  "of TMEM.\n",
                  displayListAddress);
        // listFault only discards the callers; this flag carries the request to end the current
        // list as well.
        listEndRequested_ = true;
        return false;
    }
    workloadLoadBytes_ += copyBytes;
    return true;
}

bool State::roomForHash(uint64_t bytes) {
    // Compared by subtraction so that a huge byte count cannot wrap the sum. The total stays
    // within the limit, so the difference cannot go below zero: with 16777000 bytes used, 216 more
    // pass and 217 do not.
    if (bytes > kWorkloadHashBytesLimit - workloadHashBytes_) {
        listFault("Display list at 0x%08X ended: its frame's background checks would hash more than 16777216 bytes "
                  "of RDRAM.\n",
                  displayListAddress);
        listEndRequested_ = true;
        return false;
    }
    workloadHashBytes_ += bytes;
    return true;
}

void State::reportOnce(const char* format, uint32_t value) {
    // One flag covers all messages, so after the first fault of any kind later ones still take
    // effect but print nothing.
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

// Counts how long each picture stays up. VI A seen three times in a row leaves unchangedCount at
// 2, and a following VI B then pushes an interval of 3. A blank VI is remembered as the last one
// too, so the same picture coming back after it counts as changed.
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

// Shows the last frame again while the debugger is paused. Both queues have to be drained first,
// because the workload and the present slot rewritten below are ones their threads may still be
// using.
void State::replayLastFrame() {
    WorkloadQueue* queue = setup_.workloadQueue;
    PresentQueue* presentQueue = setup_.presentQueue;
    // Both waits return once their queue stops.
    if (queue != nullptr) {
        queue->waitForProcessedWorkload(workloadCounter);
        queue->waitForIdle();
    }
    if (presentQueue != nullptr) {
        presentQueue->waitForPresentId(presentCounter);
        presentQueue->waitForPresentThread();
    }
    if (queue != nullptr) {
        Workload& workload = queue->workload(queue->lastWorkloadIndex());
        finishWorkload(workload, true);
        workload.presentId = presentCounter;
    }
    if (presentQueue != nullptr) {
        PresentQueue::Present& present = presentQueue->slot(presentQueue->latestPresentIndex());
        // The workload above took the counter before this step and the present takes it after:
        // from 7, the workload gets 7 and the present 8. The workload number stays the same, as no
        // new workload is made.
        present.presentId = ++presentCounter;
        present.workloadId = workloadCounter;
        present.waitWorkloadId = workloadCounter;
        present.repeated = true;
    }
    if (queue != nullptr) queue->repeatLastWorkload();
    if (presentQueue != nullptr) presentQueue->repeatLatestPresent();
}

// Returns whether the bytes differ from the last image taken. The bytes are filled in even when
// they do not, but are left empty, with the remembered hash untouched, when there is nothing to
// read.
bool State::takeRawImage(const VI& vi, uint32_t address, std::vector<uint8_t>& bytes) {
    bytes.clear();
    const uint32_t siz = vi.pixelSize();
    VISize size = vi.visibleSize();
    framebufferManager.viFramebufferSize(size, vi);
    if (siz < 2 || vi.width == 0 || size.height == 0) return false;
    // The picture as the registers give it, then only what RDRAM holds of it.
    const uint64_t wanted = (uint64_t(vi.width) * size.height) << (siz - 1);
    // At width 320, height 240 and siz 2 the picture takes 76800 << 1 = 153600 bytes. From address
    // 0x7E0000 in 0x800000 bytes of RDRAM only 131072 remain, so that many are taken. An address
    // at or past the end gives zero.
    const uint64_t count = address < rdramSize ? std::min<uint64_t>(wanted, rdramSize - address) : 0;
    if (count == 0) return false;
    bytes.resize(size_t(count));
    copyFromRDRAM(rdram, rdramSize, address, bytes.data(), count);
    const uint64_t hash = XXH3_64bits(bytes.data(), bytes.size());
    const bool changed = hash != lastRAMImageHash;
    lastRAMImageHash = hash;
    return changed;
}

void State::updateScreen(const VI& vi, bool fromFullSync) {
    // From the full sync a copy it put off stays for the next write check: the full sync does not
    // wait for its workload to be drawn.
    if (!fromFullSync) checkFramebufferWrites(true);
    // Returns before recordVI, so a VI that changes during the pause is still seen as changed
    // afterwards.
    if (!fromFullSync && inspector.debugger.paused) {
        replayLastFrame();
        return;
    }
    PresentQueue* presentQueue = setup_.presentQueue;
    if (presentQueue == nullptr) {
        if (!fromFullSync) recordVI(vi);
        return;
    }
    PresentQueue::Present& present = presentQueue->writeSlot();
    // The slot may hold image bytes and operations from an earlier use or from an update that
    // returned without committing, so both are dropped before it is filled.
    present.workloadData.clear();
    presentQueue->releaseOperations(present);
    const bool instant = !presentQueue->diagnosticFlag && enhancements().presentationMode == 2;
    // From the full sync the picture it drew is presented.
    bool viChanged = fromFullSync;
    // A hold goes on while the game shows the framebuffer it holds for.
    const bool holding = heldPresent_ && !fromFullSync && !vi.differs(heldVI_);
    if (!fromFullSync) {
        // A present held back is still to be made.
        viChanged = vi.differs(viState.last) || heldPresent_;
        // Cleared only after holding and viChanged have read it; the hold below sets it again if
        // it goes on. viChanged likewise has to be worked out before recordVI overwrites the last
        // VI.
        heldPresent_ = false;
        recordVI(vi);
        // In this mode pictures are presented from full syncs alone, so a VI update ends once it
        // is recorded.
        if (instant) return;
    }
    presentTimer.start();
    bool imageChanged = false, cpuDrew = false;
    // The workload the present shows: the last that drew the framebuffer on the screen. The
    // game may have handed in the next one already, whose framebuffer a later VI shows.
    uint64_t shownWorkload = workloadCounter;
    if (vi.isDisplaying()) {
        const uint32_t address = framebufferManager.resolveVIAddress(vi);
        const uint64_t drawnBy = viState.drawnBy(address, uint16_t(vi.width), uint8_t(vi.pixelSize()));
        // If workload 12 is already handed in but 11 last drew this framebuffer, the present waits
        // for 11. Zero means no drawing is known, and the newest workload stands.
        if (drawnBy != 0) shownWorkload = drawnBy;
        // The game swapped to a framebuffer whose frame it has not handed over yet (its task still
        // waits in the game's own scheduler): what the framebuffer holds was presented already, or
        // is older than a picture presented already (the renderer fell a whole frame loop behind).
        // Its present waits for the full sync that draws it.
        if (!fromFullSync && viChanged &&
            viState.presentedOrOlder(address, uint16_t(vi.width), uint8_t(vi.pixelSize()))) {
            // A continuing hold keeps its first time stamp, list counter and shown-again flag;
            // renewing them on each VI would put off the timeout and allow more than one repeat.
            if (!holding) {
                heldVI_ = vi;
                heldAddress_ = address;
                heldListCounter_ = displayListCounter;
                heldSinceNs_ = nowNs();
                heldShownAgain_ = false;
            }
            heldPresent_ = true;
            // The frame is still in the game's scheduler while no task reached the renderer since
            // the swap. A task that did not draw the framebuffer, or none for long (the game
            // stopped drawing), shows the newest presented picture again, once: never the older
            // drawing.
            const bool late = displayListCounter != heldListCounter_ || nowNs() - heldSinceNs_ >= HeldPresentTimeoutNs;
            if (late && !heldShownAgain_ && lastPresentedWorkload_ != 0) {
                heldShownAgain_ = true;
                // With 9 as the newest presented workload, a framebuffer drawn by 9 is shown
                // through the current VI, while one drawn by 7 gives way to the last presented VI
                // and workload.
                const bool newest = drawnBy != 0 && drawnBy >= viState.newestPresented;
                commitScreenPresent(*presentQueue, present, newest ? vi : lastPresentedVI_,
                                    newest ? drawnBy : lastPresentedWorkload_);
            }
            presentTimer.end();
            return;
        }
        const uint32_t siz = vi.pixelSize();
        Framebuffer* framebuffer = framebufferManager.find(address);
        // Without a framebuffer of the same width and pixel size there is no GPU picture to show,
        // so the pixels are read straight from RDRAM.
        if (framebuffer == nullptr || framebuffer->width != vi.width || framebuffer->siz != siz) {
            if (siz < 2) {
                presentTimer.end();
                return;
            }
            imageChanged = takeRawImage(vi, address, present.workloadData);
        } else {
            const uint64_t hash = framebuffer->hashRAM(rdram, rdramSize);
            if (hash != framebuffer->ramHash) {
                checkFramebufferWrites(false);
                const uint64_t operation = uploadForPresent(*presentQueue, *framebuffer);
                // The hash is updated only once the upload is recorded. After a failed upload it
                // still differs, so the next update tries again.
                if (operation != 0) {
                    present.fbOperations.push_back(operation);
                    framebuffer->ramHash = hash;
                    framebuffer->ramHashFresh = 0;
                    cpuDrew = true;
                    if (siz >= 2) takeRawImage(vi, address, present.workloadData);
                }
            }
        }
    }
    if (viChanged || imageChanged || cpuDrew) {
        commitScreenPresent(*presentQueue, present, vi, shownWorkload);
        // The VI stayed the same but its pixels did not, as when the CPU draws into one buffer.
        // recordVI counted this update as unchanged, so the interval is closed here to keep the
        // history in step with the pictures.
        if (imageChanged && !viChanged && !cpuDrew) {
            viState.history.pushInterval(viState.unchangedCount + 1);
            viState.unchangedCount = 0;
        }
    }
    presentTimer.end();
}

void State::commitScreenPresent(PresentQueue& presentQueue, PresentQueue::Present& present, const VI& vi,
                                uint64_t workloadId) {
    if (vi.isDisplaying()) {
        viState.recordPresented(framebufferManager.resolveVIAddress(vi), uint16_t(vi.width), uint8_t(vi.pixelSize()),
                                workloadId);
    }
    present.vi = vi;
    present.presentId = ++presentCounter;
    present.workloadId = workloadId;
    present.waitWorkloadId = workloadId;
    present.repeated = false;
    present.useFallback = false;
    present.fallbackAddress = 0;
    // Has to follow all writes to the slot, since the present queue may use it from here on.
    presentQueue.commitPresent();
    frameCounter++;
    lastPresentedVI_ = vi;
    lastPresentedWorkload_ = workloadId;
}

uint64_t State::nowNs() const { return setup_.clock ? setup_.clock() : velkor::platform::monotonic_ns(); }

// Returns the operation's number, or 0 when nothing could be uploaded, which the caller takes as a
// reason to leave the framebuffer's hash alone.
uint64_t State::uploadForPresent(PresentQueue& presentQueue, Framebuffer& framebuffer) {
    vlarn::RenderWorker* worker = setup_.worker;
    const ShaderLibrary* library = setup_.shaderLibrary;
    const uint32_t rows = framebuffer.ramUploadRows(rdramSize);
    if (worker == nullptr || library == nullptr || rows == 0) return 0;
    const auto record = [&](RAMUpload& upload) {
        vlarn::RenderCommandList* list = worker->commandList.get();
        list->begin();
        framebuffer.uploadRDRAM(worker, &upload, rows, rdram, rdramSize, library);
        list->end();
        worker->execute();
        // The GPU must be done with the commands before releaseDeferred frees what they used.
        worker->wait();
        framebuffer.storage.releaseDeferred();
        return true;
    };
    return presentQueue.recordRAMUpload(worker->device, framebuffer.addressStart, framebuffer.width, rows,
                                        library->usesHDR, record);
}

void State::queueRAMChanges() {
    vlarn::RenderWorker* worker = setup_.worker;
    const ShaderLibrary* library = setup_.shaderLibrary;
    if (worker == nullptr || library == nullptr) return;
    std::vector<Framebuffer*> changed;
    framebufferManager.findChangedFramebuffers(rdram, rdramSize, changed, false);
    // Depth images keep what the GPU drew into them, and their hashes: the CPU's writes into one
    // are uploaded before its next pair draws.
    std::erase_if(changed, [](const Framebuffer* framebuffer) { return framebuffer->fmt == DepthImageFormat; });
    if (changed.empty()) return;
    for (Framebuffer* framebuffer : changed) {
        // Storing the new hashes marks these writes as handled, so the next search does not upload
        // them again.
        framebuffer->ramHash = framebuffer->hashRAM(rdram, rdramSize);
        framebuffer->ramHashFresh = 0;
    }
    std::vector<FramebufferOperation> operations;
    std::vector<uint32_t> overwritten;
    vlarn::RenderCommandList* list = worker->commandList.get();
    list->begin();
    framebufferManager.uploadChangedFramebuffers(worker, changed, framebufferManager.ramUploads, rdram, rdramSize,
                                                 false, operations, overwritten, library);
    list->end();
    worker->execute();
    worker->wait();
    for (Framebuffer* framebuffer : changed) framebuffer->storage.releaseDeferred();
    for (const FramebufferOperation& operation : operations) {
        // Drawn into the colour target the GPU drew the framebuffer in.
        Framebuffer* framebuffer = framebufferManager.find(operation.address);
        if (framebuffer != nullptr && framebuffer->changeType == 0) framebuffer->changeType = RenderTarget::Color;
        // The uploads have already run; their operations are kept here for a workload to pick up
        // later.
        pendingTileCopies.push_back(operation);
    }
}

void State::rebuildMultisampling() {
    const bool locations = setup_.device != nullptr && setup_.device->getCapabilities().sampleLocations;
    const vlarn::RenderMultisampling multisampling =
        makeMultisampling(setup_.userConfiguration.msaaSampleCount(), locations);
    // The queue is rebuilt before this state takes on the new sample count. Without a device,
    // sample locations count as unsupported.
    if (setup_.workloadQueue != nullptr) setup_.workloadQueue->rebuildMultisampling(multisampling);
    updateMultisampling(multisampling);
}

} // namespace QELD
