// Goals: specialising the largest pixel module for one key under 1 ms, set against a plain copy of
// the same module in the same run; and the wall time from making the uber shader to
// `waitForPipelines` on the software driver.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "qeld/fb/multisampling.h"
#include "qeld/fb/raster_shader_uber.h"
#include "qeld/shaderlib/shader_library.h"
#include "shaders/raster_modules.h"
#include "shaders/spirv_specializer.h"
#include "vlarn/vulkan_interface.h"

namespace {

// Compares eight candidates, four pixel modules with and without indexing, by byte size. The
// comparison is strict, so the first of equal sizes wins and both benchmarks work on the same
// module.
QELD::RasterModuleBlob largestPixelModule() {
    QELD::RasterModuleBlob largest;
    for (QELD::RasterModule module : {QELD::RasterModule::PixelSmooth, QELD::RasterModule::PixelSmoothMS,
                                      QELD::RasterModule::PixelFlat, QELD::RasterModule::PixelFlatMS}) {
        for (bool indexing : {false, true}) {
            const QELD::RasterModuleBlob blob = QELD::rasterModule(module, indexing);
            if (blob.byteSize > largest.byteSize) largest = blob;
        }
    }
    return largest;
}

// Loading happens once, before the timed loop, so the result covers specialising only.
void specializeLargestPixelModule(benchmark::State& state) {
    const QELD::RasterModuleBlob blob = largestPixelModule();
    QELD::SpirvSpecializer specializer;
    if (!specializer.load(blob.words, blob.byteSize)) {
        state.SkipWithError("module did not load");
        return;
    }
    const std::vector<QELD::SpecConstant> constants = {
        {QELD::rpOtherModeL, {0x0C184010u}}, {QELD::rpOtherModeH, {0x00100000u}},
        {QELD::rpColorCombinerL, {0xFFFE793Cu}}, {QELD::rpColorCombinerH, {0x00FFFFFFu}},
        {QELD::rpFlagsValue, {QELD::RenderFlagBits::smoothShade}}};
    // Declared outside the loop so that its storage can be reused from one iteration to the next.
    std::vector<uint8_t> output;
    for (auto _ : state) {
        if (!QELD::specialize(specializer, constants, output, true)) {
            // After SkipWithError the loop has to be left at once, hence the return.
            state.SkipWithError("specialisation failed");
            return;
        }
        benchmark::DoNotOptimize(output.data());
    }
    state.counters["module_bytes"] = double(blob.byteSize);
    state.counters["output_bytes"] = double(output.size());
}
BENCHMARK(specializeLargestPixelModule)->Unit(benchmark::kMicrosecond);

// The baseline for the benchmark above. The buffer is allocated at full size beforehand, so an
// iteration is one memcpy.
void copyLargestPixelModule(benchmark::State& state) {
    const QELD::RasterModuleBlob blob = largestPixelModule();
    std::vector<uint8_t> output(blob.byteSize);
    for (auto _ : state) {
        std::memcpy(output.data(), blob.words, blob.byteSize);
        benchmark::DoNotOptimize(output.data());
        // Makes the copied bytes count as observed; otherwise the compiler could drop the copy.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(copyLargestPixelModule)->Unit(benchmark::kMicrosecond);

void uberShaderUntilPipelinesAreReady(benchmark::State& state) {
    // The final 0 leaves a value already in the environment alone, so another driver can be chosen
    // from outside.
    setenv("VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 0);
    std::unique_ptr<vlarn::RenderInterface> renderInterface = vlarn::CreateVulkanInterface({});
    std::unique_ptr<vlarn::RenderDevice> device = renderInterface ? renderInterface->createDevice("") : nullptr;
    if (device == nullptr) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    // Declared after the device and so destroyed before it.
    QELD::ShaderLibrary library(false, false);
    if (!library.setup(renderInterface.get(), device.get())) {
        state.SkipWithError("the shader library could not be set up");
        return;
    }
    const uint32_t threads = uint32_t(state.range(0));
    for (auto _ : state) {
        // Made anew in each iteration, since the pipelines are created once per object. Its
        // destruction at the end of the loop body is timed too.
        QELD::RasterShaderUber uber(device.get(), vlarn::RenderShaderFormat::SPIRV, QELD::makeMultisampling(1, false),
                                    library, threads);
        uber.waitForPipelines();
    }
}
// Real time is needed because the pipelines are built on other threads, whose work the main
// thread's CPU time would miss. The argument is the thread count.
BENCHMARK(uberShaderUntilPipelinesAreReady)->Arg(1)->Arg(8)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
