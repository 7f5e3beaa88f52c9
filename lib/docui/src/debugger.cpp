#include "debugger_internal.h"

#include <docui/context.h>
#include <docui/core.h>
#include <docui/debugger.h>
#include <docui/element_document.h>
#include <docui/factory.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace docui {

namespace {
constexpr char kSheet[] = R"(
body { display: block; position: absolute; top: 0; right: 0; width: 420px; padding: 6px;
       background-color: #000000c0; color: #ffffff; font-size: 14px; white-space: pre-wrap; }
* { pointer-events: none; }
)";

struct State {
    Context* context = nullptr;
    ObserverPtr<Element> document;
    ObserverPtr<Element> shown_for; // the element the text describes
    std::string text;
};

State& GetState() {
    static State state;
    return state;
}

std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

std::string Name(Element* e) {
    if (!e) return "(none)";
    std::string name = "<" + e->GetTagName() + ">";
    if (!e->GetId().empty()) name += " #" + e->GetId();
    for (const std::string& c : e->GetClasses()) name += " ." + c;
    return name;
}

std::string Number(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", std::round(v * 100) / 100);
    return buffer;
}

std::string Describe(Element* e, Element* focus) {
    std::string lines = "hover: " + Name(e) + "\n";
    if (e) {
        const Vector2f p = e->GetAbsoluteOffset(BoxArea::Border);
        const Vector2f s = e->GetBox().GetSize(BoxArea::Border);
        const ComputedValues& v = e->GetComputedValues();
        static const char* const displays[] = {"none", "block", "inline", "inline-block", "flow-root", "flex",
                                               "inline-flex", "table", "inline-table", "table-row",
                                               "table-row-group", "table-column", "table-column-group",
                                               "table-cell"};
        static const char* const positions[] = {"static", "relative", "absolute"};
        lines += "box: " + Number(p.x) + ", " + Number(p.y) + "  " + Number(s.x) + " x " + Number(s.y) + "\n";
        lines += "display: " + std::string(displays[static_cast<int>(v.display)]) +
                 "  position: " + positions[static_cast<int>(v.position)] + "\n";
        lines += "font-size: " + Number(v.font_size) + "px  color: " + Variant(v.color).Get<std::string>() +
                 "  background: " + Variant(v.background_color).Get<std::string>() + "\n";
        lines += "opacity: " + Number(v.opacity) + "  scroll: " + Number(e->GetScrollLeft()) + ", " +
                 Number(e->GetScrollTop()) + "\n";
    }
    lines += "focus: " + Name(focus);
    return lines;
}
} // namespace

bool Debugger::Initialise(Context* context) {
    State& state = GetState();
    if (!context || state.document.Get()) return false;
    ElementDocument* document = context->CreateDocument("body");
    document->SetId("docui-debugger");
    document->SetStyleSheetContainer(Factory::InstanceStyleSheetString(kSheet, "debugger"));
    state.context = context;
    state.document = document->GetObserverPtr();
    state.text.clear();
    return true;
}

void Debugger::Shutdown() {
    State& state = GetState();
    if (auto* document = static_cast<ElementDocument*>(state.document.Get())) {
        document->Hide();
        document->SetInnerRML("");
    }
    state = State();
}

bool Debugger::IsVisible() {
    auto* document = static_cast<ElementDocument*>(GetState().document.Get());
    return document && document->IsShown();
}

void Debugger::SetVisible(bool visible) {
    auto* document = static_cast<ElementDocument*>(GetState().document.Get());
    if (!document || visible == document->IsShown()) return;
    if (visible) {
        document->Show(FocusFlag::None);
        detail::UpdateDebugger(document->GetContext());
    } else {
        document->Hide();
    }
}

void detail::UpdateDebugger(Context* context) {
    State& state = GetState();
    auto* document = static_cast<ElementDocument*>(state.document.Get());
    if (!document || state.context != context || !document->IsShown()) return;
    if (context->GetDocument(context->GetNumDocuments() - 1) != document) document->PullToFront();
    Element* hover = context->GetHoverElement();
    if (hover && hover->GetOwnerDocument() == document) hover = nullptr;
    std::string text = Describe(hover, context->GetFocusElement());
    if (text == state.text) return;
    state.text = text;
    document->SetInnerRML(Escape(text));
    document->UpdateLayout();
}

} // namespace docui
