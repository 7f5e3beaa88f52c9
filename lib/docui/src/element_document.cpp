#include "layout_internal.h"

#include <docui/context.h>
#include <docui/element_document.h>
#include <docui/factory.h>
#include <docui/style_sheet.h>

#include <vector>

namespace docui {

ElementDocument::ElementDocument(const std::string& tag) : Element(tag) {}

ElementDocument::~ElementDocument() = default;

ElementPtr ElementDocument::CreateElement(const std::string& tag) {
    ElementPtr element = Factory::InstanceElement(tag);
    element->SetOwnerDocumentRecursive(this);
    return element;
}

ElementPtr ElementDocument::CreateTextNode(std::string text) {
    ElementPtr element = std::make_unique<ElementText>(std::move(text));
    element->SetOwnerDocumentRecursive(this);
    return element;
}

void ElementDocument::SetStyleSheetContainer(std::shared_ptr<StyleSheetContainer> container) {
    if (container == style_sheet_) return;
    style_sheet_ = std::move(container);
    DirtyStyle();
}

void ElementDocument::Show(FocusFlag focus) {
    shown_ = true;
    layout_dirty_ = true;
    if (restyle_when_shown_) {
        restyle_when_shown_ = false;
        DirtyStyle();
    }
    PullToFront();
    if (!context_ || focus == FocusFlag::None) return;
    if (focus == FocusFlag::Auto) {
        std::vector<Element*> stack{this};
        while (!stack.empty()) {
            Element* e = stack.back();
            stack.pop_back();
            if (e != this && e->HasAttribute("autofocus") && e->Focus()) return;
            for (int i = e->GetNumChildren() - 1; i >= 0; --i) stack.push_back(e->GetChild(i));
        }
    }
    if (focus != FocusFlag::Document) {
        Element* leaf = focus_leaf_.Get();
        if (leaf && leaf != this && leaf->GetOwnerDocument() == this && leaf->Focus()) return;
    }
    Element::Focus();
}

void ElementDocument::Hide() {
    if (!shown_) return;
    shown_ = false;
    if (context_) context_->OnDocumentHidden(this);
}

void ElementDocument::PullToFront() {
    if (context_) context_->PullToFront(this);
}

Element* ElementDocument::GetElementById(const std::string& id) {
    if (id.empty()) return nullptr;
    std::vector<Element*> stack{this};
    while (!stack.empty()) {
        Element* e = stack.back();
        stack.pop_back();
        if (e->GetId() == id) return e;
        for (int i = e->GetNumChildren() - 1; i >= 0; --i) stack.push_back(e->GetChild(i));
    }
    return nullptr;
}

void ElementDocument::UpdateLayout() {
    UpdateStyle();
    if (!layout_dirty_) return;
    // A hidden document may be laid out on its owner's thread: it reads nothing of the context
    // and keeps the size of its last shown layout.
    if (context_ && shown_) layout_size_ = context_->GetDimensions();
    detail::LayoutEngine engine;
    engine.Layout(this, {static_cast<float>(layout_size_.x), static_cast<float>(layout_size_.y)});
    // Scrollbars made during the pass dirty the flag; the pass has placed them.
    layout_dirty_ = false;
    if (context_ && shown_) ++context_->layout_count_;
}

float ElementDocument::StyleDpRatio() {
    if (context_ && shown_) style_dp_ratio_ = context_->GetDensityIndependentPixelRatio();
    return style_dp_ratio_;
}

Element* ElementDocument::GetFocusLeafNode() {
    Element* leaf = focus_leaf_.Get();
    return leaf && leaf->GetOwnerDocument() == this ? leaf : this;
}

} // namespace docui
