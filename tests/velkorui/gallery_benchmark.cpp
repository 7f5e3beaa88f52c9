// The controls' gallery (about 400 elements) with every focus border, focus pulse and the
// recording dot running, the clock stepping 1/60 s a frame, updated and drawn on the software
// render interface for 1,000 frames: ms per frame (the Time column) and docui layout passes per
// frame after the first two. A second run also slides a toggle back and forth.
#include "headless_gallery.h"
#include "velkorui/toggle.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

constexpr int kFrames = 1'000;
constexpr int64_t kFrameNs = 1'000'000'000 / 60;

/// The first toggle of the gallery, or null.
velkorui::Toggle* find_toggle(const velkorui::Element* parent) {
    for (velkorui::Element* child : parent->get_children()) {
        if (auto* toggle = dynamic_cast<velkorui::Toggle*>(child)) return toggle;
        if (velkorui::Toggle* found = find_toggle(child)) return found;
    }
    return nullptr;
}

void BM_GalleryFrames(benchmark::State& state) {
    const bool slide = state.range(0) != 0;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(VELKOR_GALLERY_ASSETS_DIR).parent_path());
    {
        int64_t now = 1'000'000'000;
        velkorui::gallery::HeadlessGallery gallery(now);
        velkorui::Toggle* toggle = find_toggle(gallery.context().get_root_element());
        gallery.frame();
        gallery.frame();
        const uint64_t layouts_before = gallery.docui_context()->GetLayoutCount();
        int frame = 0;
        for (auto _ : state) {
            now += kFrameNs;
            gallery.set_time(now);
            if (slide && toggle != nullptr && frame % 30 == 0) {
                gallery.context().open();
                toggle->dispatch_event({velkorui::EventType::Click, velkorui::EventClick{0, 0}});
                gallery.context().close();
            }
            gallery.frame();
            ++frame;
        }
        state.counters["elements"] =
            static_cast<double>(velkorui::gallery::count_elements(gallery.context().get_root_element()));
        state.counters["layout_passes_per_frame"] =
            static_cast<double>(gallery.docui_context()->GetLayoutCount() - layouts_before) / frame;
    }
    std::filesystem::current_path(previous);
}
BENCHMARK(BM_GalleryFrames)->Arg(0)->Arg(1)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
