/*
 * Runs fuzzer bytes through the style sheet and inline markup parsers, then styles, lays out and
 * queries the result so that later stages meet the odd input too. Both targets share one static
 * fixture whose document lives on between inputs, so each target removes its sheet or markup
 * before it returns. Log output is silenced only while an input is being processed.
 */
#include "parser_fuzz_targets.h"

#include <docui/docui.h>

#include <string_view>
#include <vector>

namespace docui::fuzz {

namespace {
class Silent : public SystemInterface {
public:
    bool LogMessage(LogType, const std::string&) override { return true; }
};

class ColourElement : public Element {
public:
    explicit ColourElement(const std::string& tag) : Element(tag) { SetProperty("display", "inline"); }

protected:
    void OnAttributeChange(const Dictionary& changed) override {
        for (const auto& [name, value] : changed)
            if (name == "primary") SetProperty("color", "#1d5de2");
    }
};

// The library state the targets work on, made again whenever the library was shut down.
struct Fixture {
    Silent silent;
    ElementInstancerGeneric<ColourElement> colour;
    ElementDocument* document = nullptr;
    Element* host = nullptr;

    // Safe to repeat for every input: the library comes up first because registering and creating
    // contexts need it, and the document is built only when there is none.
    void Prepare() {
        if (!IsInitialised()) Initialise();
        Factory::RegisterElementInstancer("velkor-color", &colour);
        if (GetContext("fuzz") && document) return;
        document = CreateContext("fuzz", {640, 480})->CreateDocument();
        document->SetInnerRML(
            "<div id=\"window\" class=\"a b\" mouse-active><p><span class=\"x\">t</span><b>u</b></p>"
            "<input class=\"radio\" type=\"password\" disabled/><button>v</button></div>");
        // Appended after the markup, so the window div stays child 0 and this label follows it.
        host = document->AppendChild(document->CreateElement("label"));
        document->Show();
    }

    static void Touch(Element* root) {
        // An explicit stack keeps deeply nested input from using up the call stack.
        std::vector<Element*> stack{root};
        while (!stack.empty()) {
            Element* e = stack.back();
            stack.pop_back();
            (void)e->GetComputedValues();
            e->IsVisible();
            // Passing true also counts non-DOM children, which GetChild reaches by the same index.
            for (int i = 0; i < e->GetNumChildren(true); ++i) stack.push_back(e->GetChild(i));
        }
    }

    // Lays the document out and asks the geometry questions the interface asks.
    void LayOut(Element* probe) {
        // Update comes first because the offsets and the point query below read the finished
        // layout.
        document->GetContext()->Update();
        (void)document->GetContext()->GetElementAtPoint({probe->GetAbsoluteLeft() + 1, probe->GetAbsoluteTop() + 1});
        probe->ScrollIntoView({ScrollAlignment::Nearest, ScrollAlignment::Nearest, ScrollBehaviour::Instant});
    }
};

Fixture& GetFixture() {
    static Fixture fixture;
    // After a shutdown the stored pointer refers to a destroyed document, so it is cleared before
    // Prepare tests it.
    if (!IsInitialised() || !GetContext("fuzz")) fixture.document = nullptr;
    fixture.Prepare();
    return fixture;
}

class QuietScope {
public:
    // Remembers the current interface so the destructor can put it back on every way out of the
    // scope.
    explicit QuietScope(SystemInterface* quiet) : previous_(GetSystemInterface()) { SetSystemInterface(quiet); }
    ~QuietScope() { SetSystemInterface(previous_); }

private:
    SystemInterface* previous_;
};
} // namespace

void StyleSheet(const uint8_t* data, size_t size) {
    Fixture& f = GetFixture();
    QuietScope quiet(&f.silent);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto sheet = Factory::InstanceStyleSheetString(text, "fuzz.rcss");
    f.document->SetStyleSheetContainer(sheet->CombineStyleSheetContainer(*sheet));
    // Even sizes set hover and odd sizes clear it, so the state left by the previous input does
    // not matter.
    f.document->GetChild(0)->SetPseudoClass("hover", size % 2 == 0);
    f.Touch(f.document);
    f.LayOut(f.host);
    f.document->SetStyleSheetContainer(nullptr);
}

void InnerMarkup(const uint8_t* data, size_t size) {
    Fixture& f = GetFixture();
    // The input length picks the styles, which keeps a run repeatable: 15 bytes give pre-wrap and
    // flex, 6 give pre-wrap and block, 7 give normal and block.
    f.host->SetProperty("white-space", size % 3 == 0 ? "pre-wrap" : "normal");
    f.host->SetProperty("display", size % 5 == 0 ? "flex" : "block");
    QuietScope quiet(&f.silent);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    f.host->SetInnerRML(text);
    f.Touch(f.host);
    // Probes the last parsed child, or the label itself when the input produced no children.
    f.LayOut(f.host->GetNumChildren() > 0 ? f.host->GetChild(f.host->GetNumChildren() - 1) : f.host);
    if (Element* e = f.document->GetElementById("t")) e->Focus();
    f.host->SetInnerRML({});
}

} // namespace docui::fuzz
