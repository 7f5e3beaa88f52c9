// The frame hook with a shown document of 400 labels and no input, 1,000 frames drawn on the
// recording backend: CPU time per frame (the CPU column; the goal is under 1 ms) and docui layout
// passes after the first frame (the goal is none).
#include <benchmark/benchmark.h>

#include <docui/context.h>

#include "core/ui_state.h"
#include "ui_render_fake.h"
#include "ui_start_fixture.h"
#include "velkorui/basic_elements.h"
#include "velkorui/config_tabs.h"

namespace {

constexpr int kElements = 400;
constexpr int kFrames = 1'000;

class SizedFramebuffer : public vlarn::RenderFramebuffer {
public:
    uint32_t getWidth() const override { return 1280; }
    uint32_t getHeight() const override { return 720; }
};

void BM_FrameHook(benchmark::State& state) {
    using namespace velkorui;
    programconfig::set_program_name("Gorvanda: Velkored");
    test::register_program_fonts();
    config::create_general_tab({true, true, true}, "General");
    test::WorkingFolder folder;
    folder.add_assets(true);
    test::FakeInterface render_interface;
    test::RecordingDevice device;
    device.sampleCounts = vlarn::RenderSampleCount::COUNT_1;
    device.counts.logDraws = false;
    test::run_init_hook(&render_interface, &device);
    auto list = device.createCommandQueue(vlarn::RenderCommandListType::DIRECT)->createCommandList();
    SizedFramebuffer framebuffer;
    {
        const ContextId context = create_context();
        context.open();
        for (int i = 0; i < kElements; ++i) {
            context.create_element<Label>(context.get_root_element(), "Row " + std::to_string(i), LabelStyle::Small);
        }
        context.close();
        show_context(context);
        draw_hook(list.get(), &framebuffer);
        docui::Context* docui_context = detail::ui_state()->rml_context;
        const uint64_t layouts_before = docui_context->GetLayoutCount();
        for (auto _ : state) draw_hook(list.get(), &framebuffer);
        state.counters["layout_passes_after_first_frame"] =
            static_cast<double>(docui_context->GetLayoutCount() - layouts_before);
    }
    test::run_deinit_hook();
}
BENCHMARK(BM_FrameHook)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
