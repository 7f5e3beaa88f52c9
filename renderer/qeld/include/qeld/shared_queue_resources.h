#pragma once
// What the application, the workload side and the present side share: the swap-chain size, the
// display rate, the generated-frame counters of the current frame set and the render targets.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "vlarn/render_interface.h"

namespace QELD {

/// A picture the GPU drew, found by its framebuffer address.
struct RenderTarget {
    vlarn::RenderTexture* texture = nullptr;
    vlarn::RenderFormat format = vlarn::RenderFormat::UNKNOWN;
    uint32_t width = 0;
    uint32_t height = 0;
    float resolutionScale[2] = {1.0f, 1.0f};
    uint32_t downsampleFactor = 1;
    /// Set on the target that is on screen.
    bool presented = false;
};

class RenderTargetStorage {
public:
    /// Held across a draw that reads a target.
    std::mutex mutex;

    void set(uint32_t address, const RenderTarget& target) { targets_[address] = target; }
    void remove(uint32_t address) { targets_.erase(address); }
    RenderTarget* find(uint32_t address) {
        auto it = targets_.find(address);
        return it == targets_.end() ? nullptr : &it->second;
    }
    void clearPresentedMarks() {
        for (auto& entry : targets_) entry.second.presented = false;
    }

private:
    std::map<uint32_t, RenderTarget> targets_;
};

/// The pictures a workload generates (its own and the interpolated ones).
struct FrameSet {
    uint64_t presented = 0;
    uint64_t generated = 0;
    uint64_t total = 0;
    bool complete = false;
    bool done = false;
};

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
    uint8_t filtering = 0;
    uint32_t extraWord = 0;
    /// Below 2, generated frame i is shown once counter i - 1 passed.
    uint32_t interpolationMode = 2;

    std::mutex frameSetMutex;
    std::condition_variable frameSetCondition;
    FrameSet frameSet;
    /// The targets of the generated frames, by index (modulo the list size).
    std::vector<RenderTarget> generatedTargets;

    RenderTargetStorage targetStorage;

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

/// A workload progress fed by whoever renders the workloads.
class WorkloadCounter : public WorkloadProgress {
public:
    void setRendered(uint64_t workloadId) {
        {
            std::lock_guard lock(mutex_);
            if (workloadId > rendered_) rendered_ = workloadId;
        }
        condition_.notify_all();
    }
    uint64_t rendered() {
        std::lock_guard lock(mutex_);
        return rendered_;
    }
    void waitForRendered(uint64_t workloadId, const std::atomic<bool>& running) override {
        std::unique_lock lock(mutex_);
        condition_.wait(lock, [&] { return rendered_ >= workloadId || !running.load(); });
    }
    void wakeWaiters() override {
        // Taking the lock orders the wake after a waiter's check of `running`.
        { std::lock_guard lock(mutex_); }
        condition_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    uint64_t rendered_ = 0;
};

} // namespace QELD
