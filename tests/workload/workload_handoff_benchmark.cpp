// Hand-off latency of the workload queue: from `advanceToNextWorkload` to the start of
// `renderFrame` on the recording backend, as the median of 10,000 hand-offs, next to the median
// wake-up of a plain two-thread condition-variable ping-pong measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <velkor/platform/clock.h>

#include "fake_render.h"
#include "workload_rig.h"

namespace {

constexpr int HandOffs = 10000;

double median(std::vector<uint64_t>& values) {
    std::sort(values.begin(), values.end());
    return double(values[values.size() / 2]);
}

/// One thread wakes the other through a condition variable and waits for the answer.
double pingPongMedianNs() {
    std::mutex mutex;
    std::condition_variable condition;
    uint64_t sent = 0, answered = 0, wokeAt = 0;
    std::thread partner([&] {
        std::unique_lock lock(mutex);
        for (int i = 1; i <= HandOffs; i++) {
            condition.wait(lock, [&] { return sent >= uint64_t(i); });
            wokeAt = velkor::platform::monotonic_ns();
            answered = uint64_t(i);
            condition.notify_all();
        }
    });
    std::vector<uint64_t> latencies;
    latencies.reserve(HandOffs);
    for (int i = 1; i <= HandOffs; i++) {
        std::unique_lock lock(mutex);
        const uint64_t start = velkor::platform::monotonic_ns();
        sent = uint64_t(i);
        condition.notify_all();
        condition.wait(lock, [&] { return answered >= uint64_t(i); });
        latencies.push_back(wokeAt - start);
    }
    partner.join();
    return median(latencies);
}

double handOffMedianNs() {
    QELD::test::FakeDevice device;
    vlarn::RenderWorker worker(&device, "Workload Graphics", vlarn::RenderCommandListType::DIRECT);
    QELD::demo::WorkloadQueueRig rig(nullptr, &device, &worker);
    QELD::SharedQueueResources shared;
    {
        QELD::UserConfiguration config;
        config.idleWorkActive = false;
        shared.configuration = config;
        shared.configurationChanged = true;
    }
    // Never set up: its waits for present ids return at once.
    QELD::PresentQueue presentQueue;
    QELD::WorkloadQueue queue;
    std::atomic<uint64_t> startedAt{0};
    queue.onRenderFrame = [&](uint64_t, uint32_t) { startedAt = velkor::platform::monotonic_ns(); };
    queue.setup(rig.setup(&presentQueue, &shared));

    std::vector<uint64_t> latencies;
    latencies.reserve(HandOffs);
    for (uint64_t id = 1; id <= uint64_t(HandOffs); id++) {
        QELD::demo::fillOnePairWorkload(queue.workload(queue.currentWorkloadIndex()), id, 0, 30, 0x100000);
        const uint64_t start = velkor::platform::monotonic_ns();
        queue.advanceToNextWorkload();
        queue.waitForProcessedWorkload(id);
        latencies.push_back(startedAt.load() - start);
        // The thread is back at the ring before the next hand-off.
        queue.waitForIdle();
    }
    queue.stop();
    return median(latencies);
}

void WorkloadHandOff(benchmark::State& state) {
    for (auto _ : state) {
        const double pingPong = pingPongMedianNs();
        const double handOff = handOffMedianNs();
        state.counters["handoff_median_us"] = handOff / 1000.0;
        state.counters["pingpong_median_us"] = pingPong / 1000.0;
        state.counters["ratio"] = handOff / pingPong;
    }
}
BENCHMARK(WorkloadHandOff)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
