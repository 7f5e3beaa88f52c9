// 300 focus borders in a shown document, each on its own box (every tenth box in its "focus"
// state, so that its ring pulses), updated and drawn on the software render interface for 1,000
// frames: ms per frame (the Time column), and docui layout passes after the first frame.
#include "velkorui/color_markup.h"
#include "velkorui/containers.h"
#include "velkorui/ui_context.h"
#include "velkorui/ui_docui.h"

#include <benchmark/benchmark.h>
#include <docui/context.h>
#include <docui/core.h>
#include <docui/element_document.h>

#include "software_render_interface.h"

namespace {

constexpr int kBorders = 300;
constexpr int kFrames = 1'000;

void BM_FocusBorderFrames(benchmark::State& state) {
    docui::testing::SoftwareRenderInterface render(800, 600);
    docui::SetRenderInterface(&render);
    docui::Initialise();
    velkorui::install_color_parser();
    docui::Context* docui_context = docui::CreateContext("main", {800, 600});
    velkorui::set_ui_docui_context(docui_context);
    {
        const velkorui::ContextId context = velkorui::create_context();
        context.get_document()->Show(docui::FocusFlag::None);
        context.open();
        for (int i = 0; i < kBorders; ++i) {
            auto* box = context.create_element<velkorui::Container>(
                context.get_root_element(), velkorui::FlexDirection::Row, velkorui::JustifyContent::FlexStart, 0u);
            box->set_position(velkorui::Position::Absolute);
            box->set_left(static_cast<float>(20 + (i % 20) * 38));
            box->set_top(static_cast<float>(20 + (i / 20) * 38));
            box->set_width(24);
            box->set_height(24);
            context.create_element<velkorui::FocusBorder>(box, i % 2 == 0);
            if (i % 10 == 0) box->set_style_enabled("focus", true);
        }
        context.close();
        auto frame = [&] {
            context.open();
            context.process_updates();
            context.close();
            docui_context->Update();
            docui_context->Render();
        };
        frame();
        const uint64_t layouts_before = docui_context->GetLayoutCount();
        for (auto _ : state) frame();
        state.counters["layout_passes_after_first_frame"] =
            static_cast<double>(docui_context->GetLayoutCount() - layouts_before);
        velkorui::destroy_all_contexts();
    }
    velkorui::set_ui_docui_context(nullptr);
    docui::Shutdown();
}
BENCHMARK(BM_FocusBorderFrames)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
