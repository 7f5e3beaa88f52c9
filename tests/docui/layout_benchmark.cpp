// Layout time of a settings-page-sized document: from scratch, and after a paint-only change.
#include "base_sheet.h"
#include "style_declarations.h"
#include "test_support.h"

#include <docui/docui.h>

#include <benchmark/benchmark.h>

#include "benchmark_ratio.h"

namespace {

using namespace docui;

// Builds the page and runs its first layout in the constructor, so set-up stays outside the timed
// loops. It starts and shuts down the whole library, so two pages must not exist at once.
struct SettingsPage {
    SettingsPage() {
        Initialise();
        // Installed before the base sheet and the inline declarations are parsed, so that their
        // colours go through it.
        StyleSheetSpecification::SetColourParser(test::ThemeColourParser);
        context = CreateContext("main", {1920, 1080});
        document = context->CreateDocument();
        document->SetStyleSheetContainer(Factory::InstanceStyleSheetString(test::kBaseSheet, "base"));
        Element* page = Add(document, "display: flex; flex-direction: column; width: 100%; height: 100%");
        Element* tabs = Add(page, "display: flex; flex-direction: row; height: 64dp; gap: 8dp; padding: 0 16dp");
        for (int i = 0; i < 6; ++i) Text(Add(tabs, "padding: 8dp 16dp; border: 1.1dp"), "Tab name");
        Element* body = Add(page, "display: flex; flex: 1 1 100%; flex-direction: row");
        // The 140 rows of 72dp add up to 10080dp, far more than the 1080 pixel window at one pixel
        // per dp, so the list has to scroll.
        Element* list = Add(body, "flex: 1 1 100%; height: 100%; max-height: 100%; overflow-y: auto; padding: 16dp");
        Element* help = Add(body, "flex: 0 0 600dp; padding: 16dp; text-align: justify");
        help->SetInnerRML("Sets how the picture is scaled. <b>Integer</b> keeps every pixel sharp,<br/>"
                          "while <b>Stretch</b> fills the window at the cost of uneven pixels.");
        // About 2,000 elements: 140 option rows of 14 elements each.
        for (int row = 0; row < 140; ++row) {
            Element* option = Add(list, "display: flex; flex-direction: row; align-items: center; height: 72dp; "
                                        "padding: 0 16dp; border-bottom-width: 1.1dp; position: relative");
            Text(Add(option, "flex: 1 1 auto"), "Option label number");
            Element* controls = Add(option, "display: flex; flex-direction: row; gap: 8dp; flex: 0 0 auto");
            for (int b = 0; b < 3; ++b) {
                Element* button = Add(controls, "display: flex; position: relative; padding: 8dp 12dp; border: 1.1dp");
                Text(Add(button, "display: inline"), "Value");
                // Absolutely positioned against the relative button, this frame reaches 4.4dp past
                // each side without taking up room in the row.
                Add(button, "position: absolute; top: -4.4dp; right: -4.4dp; bottom: -4.4dp; left: -4.4dp; "
                            "border: 2.2dp; pointer-events: none");
            }
            // Keeps the rows in order so that a benchmark can pick one by index.
            borders.push_back(option);
        }
        document->Show();
        context->Update();
    }
    // Ends the library, after which the context, document and row pointers are no longer valid.
    ~SettingsPage() { Shutdown(); }
    // Creates elements through document, so it can be called only once that member is set.
    Element* Add(Element* parent, const char* style) {
        Element* e = parent->AppendChild(document->CreateElement("div"));
        docui::testing::set_declarations(e, style);
        return e;
    }
    void Text(Element* parent, const char* text) { parent->AppendChild(document->CreateTextNode(text)); }

    Context* context;
    ElementDocument* document;
    std::vector<Element*> borders;
};

void BM_LayoutFromScratch(benchmark::State& state) {
    SettingsPage page;
    for (auto _ : state) {
        // Marks the layout dirty on each pass; otherwise Update would find nothing to lay out
        // again after the first one.
        page.document->SetLayoutDirty(true);
        page.context->Update();
    }
    // The total since the context was made, so it includes layouts from building the page as well
    // as those timed.
    state.counters["layouts"] = static_cast<double>(page.context->GetLayoutCount());
}
BENCHMARK(BM_LayoutFromScratch)->Unit(benchmark::kMicrosecond);

void BM_PaintOnlyChange(benchmark::State& state) {
    SettingsPage page;
    // Read after the page has been laid out, so only layouts caused by the loop count as extra.
    const uint64_t layouts = page.context->GetLayoutCount();
    bool red = false;
    for (auto _ : state) {
        // Switching between two colours makes every iteration a real change; setting the same
        // value again could be skipped as no change.
        red = !red;
        // Row 70 of 140 lies in the middle of the list.
        page.borders[70]->SetProperty("border-bottom-color", red ? "#ff0000" : "#00ff00");
        page.context->Update();
    }
    // Stays at 0 as long as a new border colour does not trigger a layout.
    state.counters["extra_layouts"] = static_cast<double>(page.context->GetLayoutCount() - layouts);
}
BENCHMARK(BM_PaintOnlyChange)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // The benchmark is named here as a string, so renaming the function means changing this text
    // too.
    return velkor::bench::run_with_ratios(argc, argv, {},
                                          {{"layout from scratch", "BM_LayoutFromScratch", 1000, "ms", 1, true}});
}
