/*
 * Gives layout tests a shown document to fill and measure. A LayoutDocument creates a context and
 * a document with a small sheet, and its builders append elements and style them through SetStyle.
 * Update runs the context, after which Border and Within read the boxes as Rect values for Near to
 * compare and operator<< to print. The boxes come from the last update, so a test calls Update
 * after building or restyling and before measuring.
 */
#pragma once
// Small documents for layout tests: elements built from declaration strings, boxes read back.
#include "test_support.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

namespace docui::test {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
};

inline bool Near(const Rect& a, const Rect& b, float tolerance = 0.01f) {
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance && std::abs(a.w - b.w) <= tolerance &&
           std::abs(a.h - b.h) <= tolerance;
}

inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ")";
}

/// Sets "name: value; name: value" as local properties; false when one is refused.
inline bool SetStyle(Element* e, std::string_view declarations) {
    bool ok = true;
    while (!declarations.empty()) {
        // Without a final ';' end is npos: substr(0, end) then takes the whole rest, and the empty
        // remainder ends the loop.
        const size_t end = declarations.find(';');
        std::string_view decl = declarations.substr(0, end);
        declarations = end == std::string_view::npos ? std::string_view() : declarations.substr(end + 1);
        const size_t colon = decl.find(':');
        // The blank left by "a: b; " has no colon; it is skipped and does not count as refused.
        if (colon == std::string_view::npos) continue;
        auto trim = [](std::string_view s) {
            while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
            while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
            return s;
        };
        // SetProperty stands left of && so that it still runs once ok is false: one refused
        // declaration does not stop the later ones.
        ok = e->SetProperty(trim(decl.substr(0, colon)), trim(decl.substr(colon + 1))) && ok;
    }
    return ok;
}

/// A shown document in a context of the given size, with helpers to build and measure it.
class LayoutDocument {
public:
    static constexpr const char* kPlainSheet =
        "body { display: block; width: 100%; height: 100%; font-size: 20px; } div, p { display: block; }";

    explicit LayoutDocument(Vector2i size = {1920, 1080}, const char* sheet = kPlainSheet) {
        context = CreateContext("main", size);
        document = context->CreateDocument();
        document->SetStyleSheetContainer(Factory::InstanceStyleSheetString(sheet, "layout-test"));
        document->Show();
    }
    Element* Add(Element* parent, const std::string& tag, std::string_view style = {}) {
        Element* e = parent->AppendChild(document->CreateElement(tag));
        // A refused style marks the test as failed but does not stop it; the caller still gets the
        // element.
        EXPECT_TRUE(SetStyle(e, style)) << style;
        return e;
    }
    Element* Div(Element* parent, std::string_view style = {}) { return Add(parent, "div", style); }
    ElementText* Text(Element* parent, const std::string& text) {
        return static_cast<ElementText*>(parent->AppendChild(document->CreateTextNode(text)));
    }
    void Update() { context->Update(); }
    /// Border box in the context.
    static Rect Border(const Element* e) {
        const Vector2f p = e->GetAbsoluteOffset(BoxArea::Border);
        const Vector2f s = e->GetBox().GetSize(BoxArea::Border);
        return {p.x, p.y, s.x, s.y};
    }
    /// Border box relative to another element's border box.
    static Rect Within(const Element* e, const Element* reference) {
        Rect r = Border(e);
        const Rect base = Border(reference);
        r.x -= base.x;
        r.y -= base.y;
        return r;
    }

    // As a member it is constructed before the constructor body calls CreateContext, and it lives
    // as long as this object.
    Library library;
    Context* context = nullptr;
    ElementDocument* document = nullptr;
};

} // namespace docui::test
