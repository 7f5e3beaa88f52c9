// Recording a 5,000-draw workload: its pair's commands and the frame's submission (uploads handed
// to the uploader, descriptors updated) on the recording backend.
#include <benchmark/benchmark.h>

#include "fake_render.h"
#include "qeld/fb/framebuffer_renderer.h"
#include "qeld/shaderlib/shader_library.h"

namespace QELD {
namespace {

// The workload is built once, outside the timed loop, as 50 projections of 100 draw calls. The
// loop times the recording, the submission and the wait for the uploads.
void RecordAndSubmitFiveThousandDraws(benchmark::State& state) {
    test::FakeDevice device;
    vlarn::RenderWorker worker(&device, "benchmark", vlarn::RenderCommandListType::DIRECT);
    ShaderLibrary library(false, false);
    FramebufferRenderer renderer(&worker, &library);
    RenderTarget color(0x100000, RenderTarget::Color, vlarn::RenderMultisampling(), false);
    RenderTarget depth(0x200000, RenderTarget::Depth, vlarn::RenderMultisampling(), false);
    test::FakeFramebuffer framebuffer;

    FramebufferWorkloadInput workload;
    workload.viewports.resize(1);
    workload.viewports[0].viewport.scale = {160.0f, 120.0f, 0.0f, 0.0f};
    workload.viewports[0].viewport.translate = {160.0f, 120.0f, 0.0f, 0.0f};
    workload.pairs.resize(1);
    PairInput& pair = workload.pairs[0];
    // Rectangles are in quarter pixels, so 1280 by 960 is the 320 by 240 screen.
    pair.scissor = FixedRect(0, 0, 1280, 960);
    const uint32_t types[3] = {Perspective, Rectangles, RawTriangles};
    for (uint32_t p = 0; p < 50; p++) {
        PairProjection projection;
        projection.type = types[p % 3];
        projection.scissor = pair.scissor;
        for (uint32_t d = 0; d < 100; d++) {
            PairDrawCall call;
            call.drawIndex = uint32_t(workload.drawCalls.size());
            call.triangleCount = 4;
            // Every fourth draw differs in its depth bits, and each left scissor edge is one pixel
            // further on, so neighbouring draws do not share all their state.
            call.params.omL = (d % 4 == 0) ? 0xC00 : 0x30;
            call.scissor = FixedRect(int32_t(d) * 4, 0, 1280, 960);
            call.rect = FixedRect(40, 40, 400, 400);
            // Four triangles take 12 indices, so the draws of a projection follow each other in
            // the index buffer.
            call.firstFaceIndex = 12 * d;
            projection.drawCalls.push_back(call.drawIndex);
            workload.drawCalls.push_back(call);
        }
        pair.projections.push_back(std::move(projection));
    }

    FramebufferPairParams params;
    params.targets = {&color, &depth, &framebuffer, &framebuffer};
    params.workload = &workload;
    params.targetWidth = 853;
    params.targetHeight = 480;
    params.resolutionScale[0] = 853.0f / 320.0f;
    params.resolutionScale[1] = 2.0f;
    params.outputAspect = 16.0f / 9.0f;
    params.horizontalMisalignment = 1.0f;
    for (auto _ : state) {
        // Recording counts the budget down, so it is renewed for each frame; 100000 is far above
        // the 5000 draws and never cuts any off.
        uint32_t budget = 100000;
        params.drawCallBudget = &budget;
        renderer.resetFrame(&worker, false, 1.0f, vlarn::RenderMultisampling());
        renderer.recordFramebufferPair(&worker, params);
        renderer.submitFrame(&worker, workload.buffers);
        // The uploader may still be reading the frame's buffers, which the next iteration
        // rewrites.
        renderer.waitForUploads();
        benchmark::DoNotOptimize(renderer.commands().data());
    }
    // resetFrame starts the command list again, so this is the count of one frame.
    state.counters["commands"] = double(renderer.commands().size());
}
BENCHMARK(RecordAndSubmitFiveThousandDraws)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace QELD

BENCHMARK_MAIN();
