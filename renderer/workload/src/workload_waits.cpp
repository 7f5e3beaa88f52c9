// The waits between the workload queue's threads, the graphics thread and the present thread:
// a workload drawn, its pairs drawn and released pass by pass, and the presents that still read a
// target the next workload draws into.
#include <algorithm>

#include "qeld/present_queue.h"
#include "qeld/workload/workload_queue.h"

namespace QELD {

void WorkloadQueue::waitForProcessedWorkload(uint64_t id) { waitForRendered(id, running_); }

void WorkloadQueue::waitForAllFrames(uint64_t id) {
    std::unique_lock lock(processedMutex_);
    processedCondition_.wait(lock, [&] { return allFramesWorkloadId_ >= id || !running_; });
}

void WorkloadQueue::waitForRendered(uint64_t workloadId, const std::atomic<bool>& running) {
    std::unique_lock lock(processedMutex_);
    processedCondition_.wait(lock, [&] { return processedWorkloadId_ >= workloadId || !running_ || !running; });
}

void WorkloadQueue::wakeWaiters() {
    // Taking the lock orders the wake after a waiter's check of the running flags.
    { std::lock_guard lock(processedMutex_); }
    processedCondition_.notify_all();
}

void WorkloadQueue::waitForIdle() { std::lock_guard lock(workloadMutex_); }

void WorkloadQueue::waitForDrawnPairs(uint64_t id, uint32_t pairEnd) {
    std::unique_lock lock(processedMutex_);
    processedCondition_.wait(lock, [&] {
        return (drawnPairs_.workloadId == id && drawnPairs_.pair >= pairEnd) || processedWorkloadId_ >= id || !running_;
    });
}

void WorkloadQueue::releasePairs(uint64_t id, uint32_t pairStart) {
    {
        std::lock_guard lock(processedMutex_);
        releasedPairs_ = {id, pairStart};
    }
    processedCondition_.notify_all();
}

bool WorkloadQueue::waitForPairRelease(uint64_t id, uint32_t pairStart, std::unique_lock<std::mutex>& targets) {
    // The state reads the targets back meanwhile.
    targets.unlock();
    {
        std::unique_lock lock(processedMutex_);
        drawnPairs_ = {id, pairStart};
        processedCondition_.notify_all();
        processedCondition_.wait(lock, [&] {
            return (releasedPairs_.workloadId == id && releasedPairs_.pair >= pairStart) || !running_;
        });
    }
    targets.lock();
    return running_;
}

void WorkloadQueue::waitForPresentsReading(const Workload& workload) {
    SharedQueueResources& shared = *setup_.sharedResources;
    PresentQueue* presents = setup_.presentQueue;
    bool anyTarget = false;
    {
        // The frame debugger's view may show any target.
        std::lock_guard targets(shared.renderTargetMutex);
        anyTarget = shared.debuggerTargetView.active;
    }
    uint64_t last = workload.presentId;
    if (!anyTarget) {
        // Only a present still to be shown that reads one of the framebuffers this workload draws
        // holds it back: the others show targets it leaves alone.
        drawnAddresses_.clear();
        const uint32_t count = std::min<uint32_t>(workload.framebufferPairCount, uint32_t(workload.framebufferPairs.size()));
        for (uint32_t p = 0; p < count; p++) {
            const FramebufferPair& pair = workload.framebufferPairs[p];
            if (!pair.scissor.isEmpty()) drawnAddresses_.push_back(pair.colorAddress);
        }
        last = presents->lastPresentReading(drawnAddresses_, workload.presentId);
    }
    if (last != 0) presents->waitForPresentId(last, running_);
}

void WorkloadQueue::waitForPresentedSlot() {
    SharedQueueResources& shared = *setup_.sharedResources;
    std::unique_lock lock(shared.presentMutex);
    shared.presentCondition.wait(lock, [&] {
        const PresentSlot& slot = shared.activePresentSlot();
        const bool shown = !shared.presentSlots[0].showing && !shared.presentSlots[1].showing;
        return (shown && slot.presentedCount >= slot.submittedCount) || !running_;
    });
}

} // namespace QELD
