// Allocate/free pairs of small buffers on the machine's Vulkan driver, in one run: sub-allocated
// from the allocator's blocks, and committed (device memory of their own, one vkAllocateMemory
// each, as every buffer had before blocks). Run with VK_DRIVER_FILES naming the driver.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "vlarn/vulkan_device.h"
#include "vlarn/vulkan_interface.h"

namespace {

struct Backend {
    std::unique_ptr<vlarn::RenderInterface> renderInterface =
        vlarn::CreateVulkanInterface(vlarn::VulkanInterfaceOptions());
    std::unique_ptr<vlarn::RenderDevice> device =
        renderInterface != nullptr ? renderInterface->createDevice("") : nullptr;
};

Backend& backend() {
    static Backend instance;
    return instance;
}

void allocateAndFree(benchmark::State& state, bool committed) {
    vlarn::RenderDevice* device = backend().device.get();
    if (device == nullptr) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    vlarn::RenderBufferDescription description =
        vlarn::RenderBufferDescription::UploadBuffer(uint64_t(state.range(0)), vlarn::RenderBufferFlag::VERTEX);
    description.committed = committed;
    // One buffer stays, as in a running program: its block is in use.
    auto resident = device->createBuffer(description);
    for (auto _ : state) {
        auto buffer = device->createBuffer(description);
        benchmark::DoNotOptimize(buffer.get());
    }
}

void BM_SubAllocatedBuffer(benchmark::State& state) { allocateAndFree(state, false); }
void BM_BufferWithItsOwnMemory(benchmark::State& state) { allocateAndFree(state, true); }

BENCHMARK(BM_SubAllocatedBuffer)->Arg(256)->Arg(65536);
BENCHMARK(BM_BufferWithItsOwnMemory)->Arg(256)->Arg(65536);

} // namespace

BENCHMARK_MAIN();
