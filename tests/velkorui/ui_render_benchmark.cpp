// A document of 400 boxes with text drawn for 1,000 frames (start, the document's draws, end) by
// the UI render interface on the recording backend at 8 samples: µs per frame (the Time column),
// draws and bytes uploaded per frame, and buffers and textures created after the first frame
// (0 for this static document: an atlas page that gains glyphs is made again). Anchor: the
// document's own Render into a null interface, in the same run.
#include <benchmark/benchmark.h>
#include <docui/context.h>
#include <docui/core.h>
#include <docui/element_document.h>
#include <docui/font_engine.h>
#include <docui/render_interface.h>

#include <string>

#include "ui_render_fake.h"
#include "velkorui/rml_render_interface.h"

namespace {

constexpr int kBoxes = 400;
constexpr int kFrames = 1'000;

/// Draws nothing; counts the geometry it is given.
class NullInterface : public docui::RenderInterface {
public:
    void RenderGeometry(const docui::Vertex*, int vertices, const uint32_t*, int indices, docui::TextureHandle,
                        docui::Vector2f) override {
        draws++;
        bytes += uint64_t(vertices) * sizeof(docui::Vertex) + uint64_t(indices) * sizeof(uint32_t);
    }
    void EnableScissorRegion(bool) override {}
    void SetScissorRegion(int, int, int, int) override {}
    void SetTransform(const float*) override {}
    bool LoadTexture(docui::TextureHandle&, docui::Vector2i&, const std::string&) override { return false; }
    bool GenerateTexture(docui::TextureHandle& handle, const uint8_t*, docui::Vector2i) override {
        handle = next++;
        return true;
    }
    void ReleaseTexture(docui::TextureHandle) override {}
    uint64_t draws = 0, bytes = 0;
    docui::TextureHandle next = 2;
};

/// Starts the library on `render` with the 400-box document shown in an 800 x 600 context.
docui::Context* showDocument(docui::RenderInterface* render) {
    docui::SetRenderInterface(render);
    docui::Initialise();
    docui::LoadFontFace("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    docui::Context* context = docui::CreateContext("bench", {800, 600});
    docui::ElementDocument* document = context->CreateDocument();
    for (int i = 0; i < kBoxes; i++) {
        docui::Element* box = document->AppendChild(document->CreateElement("div"));
        for (const auto& [name, value] :
             {std::pair<const char*, std::string>{"position", "absolute"},
              {"left", std::to_string(20 * (i % 40)) + "px"},
              {"top", std::to_string(30 * (i / 40)) + "px"},
              {"width", "18px"},
              {"height", "28px"},
              {"font-size", "10px"},
              {"background-color", "#30609080"}}) {
            box->SetProperty(name, value);
        }
        box->SetInnerRML(std::to_string(i));
    }
    document->Show();
    context->Update();
    return context;
}

size_t countPrefix(const std::vector<std::string>& calls, size_t from, const std::string& prefix) {
    size_t n = 0;
    for (size_t i = from; i < calls.size(); i++) n += calls[i].rfind(prefix, 0) == 0;
    return n;
}

void BM_UiRenderInterfaceFrames(benchmark::State& state) {
    velkorui::test::FakeInterface renderInterface;
    velkorui::test::RecordingDevice device;
    device.sampleCounts = vlarn::RenderSampleCount::COUNT_1 | vlarn::RenderSampleCount::COUNT_8;
    device.counts.logDraws = false;
    velkorui::RmlRenderInterface_QELD ui;
    ui.init(&renderInterface, &device);
    auto queue = device.createCommandQueue(vlarn::RenderCommandListType::DIRECT);
    auto list = queue->createCommandList();
    QELD::test::FakeFramebuffer framebuffer;
    docui::Context* context = showDocument(ui.get_rml_interface());
    size_t afterFirstFrame = 0;
    uint64_t frames = 0;
    for (auto _ : state) {
        ui.start(list.get(), 800, 600);
        context->Render();
        ui.end(list.get(), &framebuffer);
        if (++frames == 1) afterFirstFrame = device.log.calls().size();
    }
    const std::vector<std::string> calls = device.log.calls();
    state.counters["draws/frame"] = double(device.counts.indexedDraws) / double(frames);
    state.counters["buffers after frame 1"] = double(countPrefix(calls, afterFirstFrame, "createBuffer"));
    state.counters["textures after frame 1"] = double(countPrefix(calls, afterFirstFrame, "create tex"));
    docui::Shutdown();

    NullInterface null;
    docui::Context* anchorContext = showDocument(&null);
    anchorContext->Render();
    state.counters["bytes uploaded/frame"] = double(null.bytes);
    docui::Shutdown();
}
BENCHMARK(BM_UiRenderInterfaceFrames)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

void BM_DocumentRenderIntoNullInterface(benchmark::State& state) {
    NullInterface null;
    docui::Context* context = showDocument(&null);
    for (auto _ : state) context->Render();
    state.counters["draws/frame"] = double(null.draws) / double(state.iterations());
    docui::Shutdown();
}
BENCHMARK(BM_DocumentRenderIntoNullInterface)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
