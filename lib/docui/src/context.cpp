#include "core_internal.h"
#include "controls/builtin_elements.h"
#include "debugger_internal.h"
#include "input_internal.h"

#include <docui/context.h>
#include <docui/controls.h>
#include <docui/element_document.h>
#include <docui/factory.h>

#include <algorithm>
#include <cmath>

namespace docui {

Context::Context(std::string name, Vector2i dimensions)
    : name_(std::move(name)), dimensions_{std::max(dimensions.x, 0), std::max(dimensions.y, 0)},
      input_(std::make_unique<detail::InputState>()) {}

Context::~Context() = default;

void Context::SetDimensions(Vector2i dimensions) {
    dimensions = {std::max(dimensions.x, 0), std::max(dimensions.y, 0)};
    if (dimensions == dimensions_) return;
    dimensions_ = dimensions;
    // Hidden documents are laid out anew when shown.
    for (auto& document : documents_)
        if (document->IsShown()) document->SetLayoutDirty(true);
}

void Context::SetDensityIndependentPixelRatio(float ratio) {
    if (!std::isfinite(ratio) || ratio <= 0) return;
    if (ratio == dp_ratio_) return;
    dp_ratio_ = ratio;
    for (auto& document : documents_) {
        if (document->IsShown()) {
            document->DirtyStyle();
        } else {
            document->restyle_when_shown_ = true;
        }
    }
}

ElementDocument* Context::CreateDocument(const std::string& tag) {
    std::unique_ptr<ElementDocument> document = Factory::InstanceDocument(tag.empty() ? "body" : tag);
    document->context_ = this;
    document->layout_size_ = dimensions_;
    document->style_dp_ratio_ = dp_ratio_;
    document->owner_document_ = document->GetObserverPtr();
    ElementDocument* raw = document.get();
    documents_.insert(documents_.begin(), std::move(document)); // hidden documents stay at the back
    detail::NotifyDocumentCreated(raw);
    return raw;
}

ElementDocument* Context::GetDocument(int index) const {
    if (index < 0 || index >= static_cast<int>(documents_.size())) return nullptr;
    return documents_[static_cast<size_t>(index)].get();
}

void Context::Update() {
    detail::UpdateSelects(this);
    for (size_t i = 0; i < documents_.size(); ++i)
        if (ElementDocument* document = documents_[i].get(); document->IsShown()) document->UpdateLayout();
    if (input_->hover_stale) {
        input_->hover_stale = false;
        UpdateHover(0);
    }
    AdvanceSmoothScrolls();
    detail::UpdateDebugger(this);
}

bool Context::SetFocus(Element* element, bool focus_visible) {
    (void)focus_visible;
    Element* old = focus_.Get();
    if (old == element) return true;
    ObserverPtr<Element> target = element ? element->GetObserverPtr() : ObserverPtr<Element>();
    focus_ = target;
    if (old) {
        old->SetPseudoClass("focus", false);
        old->DispatchEvent("blur", {}, false);
    }
    Element* now = target.Get();
    if (element && !now) return false;
    if (focus_.Get() != now) return false; // a blur listener moved the focus elsewhere
    if (!now) return true;
    if (ElementDocument* document = now->GetOwnerDocument()) {
        document->focus_leaf_ = target;
    }
    now->SetPseudoClass("focus", true);
    now->DispatchEvent("focus", {}, false);
    return target.Get() != nullptr;
}

void Context::OnElementDetached(Element* subtree, ElementDocument* document) {
    Element* focused = focus_.Get();
    if (!focused || !focused->IsAncestorOrSelf(subtree)) return;
    focused->SetPseudoClass("focus", false);
    // No blur is sent, yet an input out of the tree must give up text input now, not when destroyed.
    if (auto* input = dynamic_cast<ElementFormControlInput*>(focused)) detail::OnFocusedInputDetached(input);
    focus_ = document && !document->IsAncestorOrSelf(subtree) ? document->GetObserverPtr() : ObserverPtr<Element>();
    if (Element* now = focus_.Get()) now->SetPseudoClass("focus", true);
}

void Context::PullToFront(ElementDocument* document) {
    if (document->IsShown()) input_->hover_stale = true;
    auto it = std::find_if(documents_.begin(), documents_.end(),
                           [&](const std::unique_ptr<ElementDocument>& d) { return d.get() == document; });
    if (it == documents_.end() || it + 1 == documents_.end()) return;
    std::rotate(it, it + 1, documents_.end());
}

void Context::OnDocumentHidden(ElementDocument* document) {
    // Nothing of the input state may keep pointing into a hidden document: its owner may change
    // it while it is hidden, and it must get no further hover, press or drag events.
    detail::InputState& s = *input_;
    auto in_document = [document](const ObserverPtr<Element>& p) {
        Element* e = p.Get();
        return e != nullptr && e->GetOwnerDocument() == document;
    };
    auto drop_chain = [&](std::vector<ObserverPtr<Element>>& chain, const std::string& pseudo_class) {
        auto kept = std::stable_partition(chain.begin(), chain.end(), [&](const auto& p) { return !in_document(p); });
        std::vector<ObserverPtr<Element>> dropped(kept, chain.end());
        chain.erase(kept, chain.end());
        for (const ObserverPtr<Element>& p : dropped) p.Get()->SetPseudoClass(pseudo_class, false);
        return dropped;
    };
    const std::vector<ObserverPtr<Element>> left = drop_chain(s.hover, "hover");
    drop_chain(s.active, "active");
    s.hover_stale = true;
    if (in_document(s.press_target)) s.press_target = {};
    if (in_document(s.drag_element)) {
        s.drag_element = {};
        s.dragging = false;
    }
    if (in_document(s.scroll_box)) s.scroll_box = {};
    std::erase_if(s.overlays, in_document);
    // The elements the pointer was over hear that it left them, as they would had it moved away;
    // their owner may hold state for it. The state above is already clear when they do.
    DispatchMouseOut(left, 0);
    Element* focused = focus_.Get();
    if (!focused || focused->GetOwnerDocument() != document) return;
    // The focus moves to the front-most shown document.
    for (auto it = documents_.rbegin(); it != documents_.rend(); ++it) {
        if ((*it)->IsShown() && it->get() != document) {
            SetFocus((*it)->GetFocusLeafNode(), false);
            return;
        }
    }
    SetFocus(nullptr, false);
}

} // namespace docui
