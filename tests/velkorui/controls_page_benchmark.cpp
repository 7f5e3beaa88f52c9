// The controls page shown in single-player mode (it queues its own update every frame), 1,000
// frames of the frame hook on the recording backend: CPU time per frame (the CPU column; the goal
// is under 1 ms).
#include <benchmark/benchmark.h>

#include "core/ui_state.h"
#include "ui_render_fake.h"
#include "ui_start_fixture.h"
#include "velkorui/config_tabs.h"
#include "velkorui/controls_page.h"
#include "velkorinput/players.h"
#include "velkorinput/profiles.h"

namespace {

constexpr int kFrames = 1'000;

class SizedFramebuffer : public vlarn::RenderFramebuffer {
public:
    uint32_t getWidth() const override { return 1280; }
    uint32_t getHeight() const override { return 720; }
};

void BM_ControlsPageFrame(benchmark::State& state) {
    using namespace velkorui;
    programconfig::set_program_name("Gorvanda: Velkored");
    test::register_program_fonts();
    config::create_general_tab({true, true, true}, "General");
    test::WorkingFolder folder;
    folder.add_assets(true);
    velkorinput::set_single_player_mode(true);
    velkorinput::load_controls(folder.path() / "controls.json");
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
        context.create_element<ConfigPageControls>(context.get_root_element());
        context.close();
        show_context(context);
        draw_hook(list.get(), &framebuffer);
        for (auto _ : state) draw_hook(list.get(), &framebuffer);
    }
    test::run_deinit_hook();
}
BENCHMARK(BM_ControlsPageFrame)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
