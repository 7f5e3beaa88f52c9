// Painting a settings-page-sized document (about 2,000 elements, a few hundred text runs) per
// frame through an interface that only counts what it is sent.
#include "software_render_interface.h"
#include "../docui/style_declarations.h"

#include <docui/docui.h>

#include <benchmark/benchmark.h>

namespace {

using namespace docui;

// Regular for the option labels and values, bold for the tab names and the two b runs of the help
// text.
const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Sets up the library, builds the page and lays it out, all in the constructor, so that the
// benchmark loop has nothing left to do but render. The interface is registered before Initialise,
// and the faces are loaded before any text is laid out.
struct SettingsPage {
    explicit SettingsPage(bool scroll_list) {
        SetRenderInterface(&render);
        Initialise();
        LoadFontFace(kSans);
        LoadFontFace(kSansBold);
        // The rows alone take 140 * 72 = 10080 px plus their borders. With 64 px of tabs and 32 px
        // of list padding that still fits in 12000, so nothing scrolls out at that height.
        context = CreateContext("main", {1920, scroll_list ? 1080 : 12000});
        // At a ratio of 1 every dp length below equals the same number of pixels.
        context->SetDensityIndependentPixelRatio(1.0f);
        document = context->CreateDocument();
        document->SetStyleSheetContainer(Factory::InstanceStyleSheetString(
            "body, div { display: block; } body { font-family: \"DejaVu Sans\"; font-size: 20dp; color: #F2F2F2; "
            "background-color: #08090C; width: 100%; height: 100%; }",
            "benchmark"));
        Element* page = Add(document, "display: flex; flex-direction: column; width: 100%; height: 100%");
        Element* tabs = Add(page, "display: flex; flex-direction: row; height: 64dp; column-gap: 8dp");
        for (int i = 0; i < 6; ++i)
            Text(Add(tabs, "padding: 8dp 16dp; border: 1.1dp; border-radius: 12dp; background-color: #1D5DE20D; "
                           "border-bottom-color: #1D5DE2CC; font-weight: bold"),
                 "Tab name");
        Element* body = Add(page, "display: flex; flex: 1 1 100%; flex-direction: row");
        Element* list = Add(body, "flex: 1 1 100%; height: 100%; overflow-y: auto; padding: 16dp");
        Element* help = Add(body, "flex: 0 0 600dp; padding: 16dp; text-align: justify");
        help->SetInnerRML("Sets how the picture is scaled. <b>Integer</b> keeps every pixel sharp,<br/>"
                          "while <b>Stretch</b> fills the window at the cost of uneven pixels.");
        // 140 option rows of 14 elements each, four text runs a row.
        for (int row = 0; row < 140; ++row) {
            Element* option = Add(list, "display: flex; flex-direction: row; align-items: center; height: 72dp; "
                                        "border-bottom-width: 1.1dp; border-bottom-color: #FFFFFF1A; "
                                        "position: relative");
            Text(Add(option, "flex: 1 1 auto"), "Option label number");
            Element* controls = Add(option, "display: flex; flex-direction: row; column-gap: 8dp; flex: 0 0 auto");
            for (int b = 0; b < 3; ++b) {
                // The button is positioned so that the absolute ring added below takes its offsets
                // from it and not from the row.
                Element* button = Add(controls, "display: flex; position: relative; padding: 8dp 12dp; "
                                                "border: 1.1dp; border-radius: 12dp; background-color: #1D5DE20D; "
                                                "border-top-color: #1D5DE2CC; border-right-color: #1D5DE2CC; "
                                                "border-bottom-color: #1D5DE2CC; border-left-color: #1D5DE2CC");
                Text(Add(button, "display: inline"), "Value");
                // An outline around the button: it reaches 4.4dp past the padding box on every
                // side, and its radius is the button's 12dp plus the same 4.4dp, which keeps the
                // corners concentric.
                Add(button, "position: absolute; top: -4.4dp; right: -4.4dp; bottom: -4.4dp; left: -4.4dp; "
                            "border: 2.2dp; border-radius: 16.4dp; pointer-events: none");
            }
        }
        document->Show();
        // Layout happens here, outside the timed loop, which calls Render alone.
        context->Update();
    }
    // The reverse of the constructor. Shutdown runs while the interface is still registered and
    // alive, since members are destroyed after this body.
    ~SettingsPage() {
        Shutdown();
        SetRenderInterface(nullptr);
    }
    Element* Add(Element* parent, const char* style) {
        Element* e = parent->AppendChild(document->CreateElement("div"));
        docui::testing::set_declarations(e, style);
        return e;
    }
    void Text(Element* parent, const char* text) { parent->AppendChild(document->CreateTextNode(text)); }

    docui::testing::CountingRenderInterface render;
    Context* context;
    ElementDocument* document;
};

// range(0) = 1: a 1080-pixel-high context, where the option list scrolls and the rows outside
// its clip send nothing; 0: a context tall enough for every row to be painted.
void BM_PaintFrame(benchmark::State& state) {
    SettingsPage page(state.range(0) != 0);
    page.context->Render(); // warm the glyph atlases
    const int draws_before = page.render.draw_calls;
    for (auto _ : state) page.context->Render();
    const double frames = static_cast<double>(state.iterations());
    state.counters["draw_calls"] = (page.render.draw_calls - draws_before) / frames;
    // The vertex total is not sampled before the loop, so it includes the warm-up frame: with 99
    // timed frames it is divided by 100. The draw calls have the warm-up subtracted instead.
    state.counters["vertices"] = static_cast<double>(page.render.vertices) / (frames + 1);
}
BENCHMARK(BM_PaintFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
