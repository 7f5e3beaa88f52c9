// Present-thread latency: from a commit to the submission of its picture, on the recording
// backend (so only the queue's own hand-over and bookkeeping are measured).
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>

#include <velkor/platform/clock.h>

#include "fake_render.h"
#include "qeld/present_queue.h"
#include "workload_counter.h"

namespace {

// Each turn commits one present whose workload already counts as rendered, then sleeps until the
// device's execute callback reports a submission. The time between the two clock readings is the
// turn's result.
void PresentCommitToSubmission(benchmark::State& state) {
    QELD::test::FakeDevice device;
    std::mutex mutex;
    std::condition_variable submitted;
    uint64_t submissions = 0;
    uint64_t submittedAt = 0;
    // Stamps the time inside the callback, under the mutex, so the waiter's wake-up delay stays
    // out of the result.
    device.onExecute = [&] {
        std::lock_guard lock(mutex);
        submissions++;
        submittedAt = velkor::platform::monotonic_ns();
        submitted.notify_all();
    };
    QELD::test::FakeWindowSize window;
    QELD::test::FakeSwapChain swapChain(&device.log, &window, nullptr);
    vlarn::RenderWorker worker(&device, "Present Graphics", vlarn::RenderCommandListType::DIRECT);
    QELD::WorkloadCounter workloads;
    QELD::SharedQueueResources shared;
    // Declared after the device, swap chain, worker and counters that its context points to, so it
    // is destroyed before them.
    QELD::PresentQueue queue;
    QELD::PresentQueueContext context;
    context.device = &device;
    context.swapChain = &swapChain;
    context.presentWorker = &worker;
    context.workloadQueue = &workloads;
    context.sharedResources = &shared;
    queue.setup(context);

    uint64_t id = 0;
    for (auto _ : state) {
        id++;
        // Marked before the commit, so that no wait for the workload enters the measured time.
        workloads.setRendered(id);
        QELD::PresentQueue::Present& present = queue.writeSlot();
        present.vi = QELD::VI();
        present.presentId = id;
        present.waitWorkloadId = id;
        uint64_t before = 0;
        {
            std::lock_guard lock(mutex);
            // Read before the commit: a submission that came before this reading would be counted
            // in it, and the wait below would miss it.
            before = submissions;
        }
        const uint64_t committedAt = velkor::platform::monotonic_ns();
        queue.commitPresent();
        uint64_t at = 0;
        {
            std::unique_lock lock(mutex);
            submitted.wait(lock, [&] { return submissions > before; });
            at = submittedAt;
        }
        // Nanoseconds to the seconds the library expects: 2500 ns gives 0.0000025, reported as 2.5
        // us.
        state.SetIterationTime(double(at - committedAt) / 1e9);
        // The picture's own submission and present end the turn before the next commit.
        queue.waitForPresentId(id);
        queue.waitForPresentThread();
    }
    queue.stop();
}
// Manual time leaves filling the slot and the closing waits out of the result.
BENCHMARK(PresentCommitToSubmission)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
