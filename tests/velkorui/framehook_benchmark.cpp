// The frame hook with a shown document of 400 labels and no input, 1,000 frames drawn on the
// recording backend: CPU time per frame (the CPU column; the goal is under 1 ms) and docui layout
// passes after the first frame (the goal is none). And the same with the settings modal open at
// the graphics tab, whose page polls the configuration every update.
#include <benchmark/benchmark.h>

#include <docui/context.h>

#include "core/ui_state.h"
#include "ui_render_fake.h"
#include "ui_start_fixture.h"
#include "velkorui/basic_elements.h"
#include "velkorui/config_options_menu.h"
#include "velkorui/config_tabs.h"
#include "velkorui/render_hooks.h"

namespace {

constexpr int kElements = 400;
constexpr int kFrames = 1'000;

class SizedFramebuffer : public vlarn::RenderFramebuffer {
public:
    uint32_t getWidth() const override { return 1280; }
    uint32_t getHeight() const override { return 720; }
};

/// The tabs, once per process, before the first start loads them.
void register_tabs() {
    static const bool registered = [] {
        velkorui::config::create_general_tab({true, true, true}, "General");
        velkorui::config::create_graphics_tab("Graphics");
        return true;
    }();
    (void)registered;
}

void BM_FrameHook(benchmark::State& state) {
    using namespace velkorui;
    programconfig::set_program_name("Gorvanda: Velkored");
    test::register_program_fonts();
    register_tabs();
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

void BM_FrameHookGraphicsTab(benchmark::State& state) {
    using namespace velkorui;
    programconfig::set_program_name("Gorvanda: Velkored");
    test::register_program_fonts();
    register_tabs();
    test::WorkingFolder folder;
    folder.add_assets(true);
    test::FakeInterface render_interface;
    test::RecordingDevice device;
    device.sampleCounts = vlarn::RenderSampleCount::COUNT_1;
    device.counts.logDraws = false;
    test::run_init_hook(&render_interface, &device);
    auto list = device.createCommandQueue(vlarn::RenderCommandListType::DIRECT)->createCommandList();
    SizedFramebuffer framebuffer;
    config::select_tab("graphics");
    config::open_modal();
    draw_hook(list.get(), &framebuffer);
    for (auto _ : state) draw_hook(list.get(), &framebuffer);
    const std::vector<Element*>& shown = config::get_modal()->get_body()->get_children();
    const auto* page = shown.empty() ? nullptr : dynamic_cast<const ConfigPageOptionsMenu*>(shown[0]);
    state.counters["option_rows"] = page != nullptr ? static_cast<double>(page->get_rows().size()) : 0.0;
    test::run_deinit_hook();
}
BENCHMARK(BM_FrameHookGraphicsTab)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
