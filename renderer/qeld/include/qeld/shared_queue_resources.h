#pragma once
// What the application, the workload side and the present side share: the swap-chain size, the
// display rate, the user configuration, the present slots of the drawn frames and the way to the
// render targets.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "qeld/user_configuration.h"
#include "vlarn/render_interface.h"

namespace QELD {

class RenderTarget;

/// The colour targets the present side shows, found by framebuffer address: the workload side's
/// render-target pool. Called under the render-target mutex.
class ColorTargetLookup {
public:
    virtual ~ColorTargetLookup() = default;
    /// The colour target last drawn for `address`, or null.
    virtual RenderTarget* findColorTarget(uint32_t address) = 0;
    /// The depth target last drawn for `address`, or null.
    virtual RenderTarget* findDepthTarget(uint32_t /*address*/) { return nullptr; }
};

/// What the frame debugger has the present show in place of the VI's framebuffer.
struct DebuggerTargetView {
    bool active = false;
    uint32_t address = 0;
    /// The depth image at `address` rather than the colour image.
    bool depth = false;
    /// The depth target the frame's pairs drew into: shown for a depth view before the pool's.
    RenderTarget* drawnDepth = nullptr;
};

/// The pictures drawn for one present: the workload's own and the interpolated ones.
struct PresentSlot {
    /// Pictures of this slot shown so far (written by the present thread).
    uint32_t presentedCount = 0;
    /// Interpolated frames drawn so far (written by the workload thread).
    uint32_t submittedCount = 0;
    uint32_t frameCount = 0;
    /// Set once no further frame of this slot will be drawn (a new workload waits, or a frame was
    /// skipped).
    uint8_t complete = 0;
    /// The workload whose frames these are (0: none): the present that shows the framebuffer it
    /// drew shows them.
    uint64_t workloadId = 0;
    /// Set while a present shows the slot's pictures; the slot is not filled again until then.
    uint8_t showing = 0;
};

/// The interpolation target that frame `frame` of a slot's interpolated frames draws into and
/// is shown from: each present slot uses its own half of the list, so that drawing the next
/// workload never overwrites a target the other slot's present still shows.
inline uint32_t interpolationTargetIndex(uint32_t slotIndex, uint32_t frame, size_t listSize) {
    const uint32_t half = listSize >= 2 ? uint32_t(listSize / 2) : 1;
    const uint32_t base = listSize >= 2 ? (slotIndex & 1) * half : 0;
    return base + frame % half;
}

struct SharedQueueResources {
    std::mutex mutex;
    uint32_t swapChainWidth = 0;
    uint32_t swapChainHeight = 0;
    bool swapChainSizeChanged = false;
    /// The display rate the renderer paces its frames to.
    uint32_t displayRate = 0;
    /// Set from "QELD_FRAME_DUMP_RATE"; replaces the display's own rate when not 0.
    uint32_t frameDumpRate = 0;
    /// Presents of generated frames are paced to the target rate (capped when the cap is not 0)
    /// while the compared rate is below it.
    uint32_t targetRate = 0;
    uint32_t rateCap = 0;
    uint32_t comparedRate = 0;
    /// The present's filter (the user configuration's `filtering`), set with each workload's
    /// frame parameters.
    uint8_t filtering = 0;
    uint32_t extraWord = 0;
    /// Below 2, generated frame i is shown once counter i - 1 passed.
    uint32_t interpolationMode = 2;

    /// Workloads the raster shader cache held back.
    std::atomic<uint32_t> heldBackWorkloads{0};
    /// The resolution scale of the last workload's frame parameters.
    float resolutionScale[2] = {1.0f, 1.0f};
    /// The screen-pass display flags handed to every workload's frame parameters.
    uint8_t displayFlags[2] = {0, 0};

    /// Guards the configuration copies and the flags. `configurationChanged` is set by the
    /// application and taken by the workload thread, which sets `configurationApplied`.
    std::mutex configurationMutex;
    UserConfiguration configuration;
    bool configurationChanged = false;
    /// Set with `configurationChanged` when the change alters the resolution.
    bool resolutionChanged = false;
    bool configurationApplied = false;
    /// The inspector's published copies of the two non-persistent configurations.
    EnhancementConfiguration enhancementConfiguration;
    EmulatorConfiguration emulatorConfiguration;

    /// Guards the present slots, the current slot index and the interpolation targets.
    std::mutex presentMutex;
    std::condition_variable presentCondition;
    PresentSlot presentSlots[2];
    uint32_t currentPresentSlot = 0;
    PresentSlot& activePresentSlot() { return presentSlots[currentPresentSlot]; }
    /// The slot holding the frames of workload `workloadId`, or -1. Under `presentMutex`.
    int32_t slotOfWorkload(uint64_t workloadId) const {
        for (int32_t i = 0; i < 2; i++) {
            if (workloadId != 0 && presentSlots[i].workloadId == workloadId) return i;
        }
        return -1;
    }
    /// The targets of the interpolated frames (see `interpolationTargetIndex`); the workload
    /// queue owns them.
    std::vector<RenderTarget*> interpolationTargets;

    /// The render-target mutex: held while a workload frame is drawn, while the present thread
    /// reads a target, and over `targetPool` and `displayedAddresses` (the framebuffer addresses
    /// the last real frame displayed).
    std::mutex renderTargetMutex;
    ColorTargetLookup* targetPool = nullptr;
    std::vector<uint32_t> displayedAddresses;
    /// Written by the workload thread with each real frame it draws.
    DebuggerTargetView debuggerTargetView;

    /// Stores the display's rate, or the frame dump's when one is set. Takes `mutex`.
    void storeDisplayRate(uint32_t rate) {
        std::lock_guard lock(mutex);
        displayRate = frameDumpRate != 0 ? frameDumpRate : rate;
    }
};

/// What the present side needs of the workload side: a wait until a workload was rendered.
class WorkloadProgress {
public:
    virtual ~WorkloadProgress() = default;
    /// Returns once `workloadId` was rendered or `running` was cleared (and `wakeWaiters` called).
    virtual void waitForRendered(uint64_t workloadId, const std::atomic<bool>& running) = 0;
    virtual void wakeWaiters() = 0;
};

} // namespace QELD
