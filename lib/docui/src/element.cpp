#include "core_internal.h"
#include "layout_internal.h"
#include "parse_util.h"
#include "style_internal.h"

#include <docui/context.h>
#include <docui/element.h>
#include <docui/element_document.h>
#include <docui/log.h>
#include <docui/style_sheet.h>
#include <docui/property_registry.h>

#include <algorithm>

namespace docui {

Element::Element(const std::string& tag) : tag_(detail::ToLowerAscii(tag)) {}

Element::~Element() {
    DetachListeners();
    // Children go first, while this element is still whole.
    while (!children_.empty()) children_.pop_back();
}

void Element::DetachListeners() {
    std::vector<ListenerEntry> listeners;
    listeners.swap(listeners_);
    for (auto& entry : listeners)
        if (EventListener* listener = entry.listener.Get(); listener && entry.raw) listener->OnDetach(this);
}

// Tree.

ElementDocument* Element::GetOwnerDocument() const {
    const Element* root = this;
    while (root->parent_) root = root->parent_;
    if (auto* document = dynamic_cast<ElementDocument*>(const_cast<Element*>(root))) return document;
    return static_cast<ElementDocument*>(owner_document_.Get());
}

bool Element::IsInShownDocument() const {
    const ElementDocument* document = GetOwnerDocument();
    return document != nullptr && document->IsShown();
}

Context* Element::GetContext() const {
    ElementDocument* document = GetOwnerDocument();
    return document ? document->GetContext() : nullptr;
}

int Element::GetNumChildren(bool include_non_dom) const {
    const int total = static_cast<int>(children_.size());
    return include_non_dom ? total : total - num_non_dom_children_;
}

Element* Element::GetChild(int index) const {
    if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
    return children_[static_cast<size_t>(index)].get();
}

bool Element::IsAncestorOrSelf(const Element* ancestor) const {
    for (const Element* e = this; e; e = e->parent_)
        if (e == ancestor) return true;
    return false;
}

void Element::SetOwnerDocumentRecursive(ElementDocument* document) {
    std::vector<Element*> stack{this};
    while (!stack.empty()) {
        Element* e = stack.back();
        stack.pop_back();
        e->owner_document_ = document ? document->GetObserverPtr() : ObserverPtr<Element>();
        for (auto& child : e->children_) stack.push_back(child.get());
    }
}

Element* Element::AppendChild(ElementPtr child, bool dom_element) {
    if (!child) return nullptr;
    if (IsAncestorOrSelf(child.get())) {
        // This element lies inside child's subtree, so child cannot become its child. Child
        // cannot be destroyed here either (that would destroy this element), so the library
        // keeps it until Shutdown.
        Log::Message(LogType::Error, "AppendChild: an element cannot be appended inside its own subtree");
        detail::KeepUntilShutdown(std::move(child));
        return nullptr;
    }
    Element* raw = child.get();
    raw->parent_ = this;
    if (dom_element) {
        children_.insert(children_.end() - num_non_dom_children_, std::move(child));
    } else {
        children_.push_back(std::move(child));
        ++num_non_dom_children_;
    }
    if (ElementDocument* document = GetOwnerDocument()) raw->SetOwnerDocumentRecursive(document);
    raw->DirtyStyle();
    DirtyLayout();
    OnChildAdd(raw);
    return raw;
}

ElementPtr Element::RemoveChild(Element* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](const ElementPtr& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    ElementDocument* document = GetOwnerDocument();
    if (Context* context = GetContext(); context && document->IsShown()) context->OnElementDetached(child, document);
    if (document && document->focus_leaf_.Get() && document->focus_leaf_.Get()->IsAncestorOrSelf(child))
        document->focus_leaf_ = ObserverPtr<Element>();
    const bool non_dom = static_cast<int>(it - children_.begin()) >= GetNumChildren(false);
    for (Element*& bar : layout_.scrollbars)
        if (bar == child) bar = nullptr; // made again by the next layout that needs it
    ElementPtr removed = std::move(*it);
    children_.erase(it);
    if (non_dom) --num_non_dom_children_;
    removed->parent_ = nullptr;
    removed->DirtyStyle();
    DirtyLayout();
    OnChildRemove(removed.get());
    return removed;
}

// Attributes.

void Element::SetAttribute(const std::string& name, Variant value) {
    if (auto it = attributes_.find(name); it != attributes_.end() && it->second == value) return;
    attributes_[name] = value;
    AttributesChanged(Dictionary{{name, std::move(value)}});
}

void Element::RemoveAttribute(const std::string& name) {
    if (attributes_.erase(name) == 0) return;
    AttributesChanged(Dictionary{{name, Variant()}});
}

bool Element::HasAttribute(const std::string& name) const { return attributes_.count(name) != 0; }

const Variant* Element::GetAttribute(const std::string& name) const {
    auto it = attributes_.find(name);
    return it == attributes_.end() ? nullptr : &it->second;
}

void Element::AttributesChanged(const Dictionary& changed) {
    for (const auto& [name, value] : changed) {
        if (name == "id") {
            id_ = value.IsNone() ? std::string() : value.Get<std::string>();
        } else if (name == "class") {
            classes_.clear();
            const std::string names = value.Get<std::string>();
            if (!value.IsNone())
                for (std::string_view token : detail::SplitTokens(names))
                    if (std::find(classes_.begin(), classes_.end(), token) == classes_.end())
                        classes_.emplace_back(token);
        } else if (name == "disabled") {
            SetPseudoClass("disabled", !value.IsNone());
        }
    }
    // Attribute selectors may look at this element from its descendants' rules.
    DirtyStyle();
    OnAttributeChange(changed);
}

// Classes.

void Element::SyncClassAttribute() {
    std::string names = GetClassNames();
    Variant value(names);
    if (classes_.empty()) {
        if (attributes_.erase("class") == 0) return;
        value = Variant();
    } else {
        attributes_["class"] = value;
    }
    DirtyStyle();
    OnAttributeChange(Dictionary{{"class", std::move(value)}});
}

void Element::SetClass(const std::string& name, bool activate) {
    if (name.empty() || name.find_first_of(" \t\r\n\f") != std::string::npos) return;
    auto it = std::find(classes_.begin(), classes_.end(), name);
    if (activate == (it != classes_.end())) return;
    if (activate) classes_.push_back(name);
    else classes_.erase(it);
    SyncClassAttribute();
}

bool Element::IsClassSet(const std::string& name) const {
    return std::find(classes_.begin(), classes_.end(), name) != classes_.end();
}

void Element::SetClassNames(const std::string& names) {
    if (detail::Trim(names).empty()) RemoveAttribute("class");
    else SetAttribute("class", names);
}

std::string Element::GetClassNames() const {
    std::string names;
    for (const auto& c : classes_) {
        if (!names.empty()) names += ' ';
        names += c;
    }
    return names;
}

// Pseudo-classes.

void Element::SetPseudoClass(const std::string& name, bool activate) {
    auto it = std::find(pseudo_classes_.begin(), pseudo_classes_.end(), name);
    if (activate == (it != pseudo_classes_.end())) return;
    if (activate) pseudo_classes_.push_back(name);
    else pseudo_classes_.erase(it);
    DirtyStyle();
}

bool Element::IsPseudoClassSet(const std::string& name) const {
    return std::find(pseudo_classes_.begin(), pseudo_classes_.end(), name) != pseudo_classes_.end();
}

// Local properties.

void Element::SetProperty(PropertyId id, const Property& property) {
    if (!StyleSheetSpecification::GetProperty(id)) return;
    auto it = local_properties_.find(id);
    if (it != local_properties_.end() && it->second == property) return;
    local_properties_[id] = property;
    DirtyStyle();
}

bool Element::SetProperty(std::string_view name, std::string_view value) {
    PropertyDictionary parsed;
    std::string error;
    if (!StyleSheetSpecification::ParsePropertyDeclaration(parsed, name, value, &error)) {
        Log::Message(LogType::Warning, "<" + tag_ + ">: " + error);
        return false;
    }
    for (const auto& [id, property] : parsed) SetProperty(id, property);
    return true;
}

void Element::RemoveProperty(PropertyId id) {
    if (local_properties_.erase(id) != 0) DirtyStyle();
}

const Property* Element::GetLocalProperty(PropertyId id) const {
    auto it = local_properties_.find(id);
    return it == local_properties_.end() ? nullptr : &it->second;
}

// Styles.

void Element::DirtyStyle() {
    // The whole subtree: descendant selectors and inheritance both reach down from here.
    std::vector<Element*> stack{this};
    while (!stack.empty()) {
        Element* e = stack.back();
        stack.pop_back();
        if (e->style_dirty_ && e->child_style_dirty_ && e != this) continue;
        e->style_dirty_ = true;
        e->child_style_dirty_ = true;
        for (auto& child : e->children_) stack.push_back(child.get());
    }
    for (Element* a = parent_; a && !a->child_style_dirty_; a = a->parent_) a->child_style_dirty_ = true;
    // Layout is dirtied by the restyle itself, and only when a value that layout reads changed.
}

void Element::DirtyLayout() {
    if (ElementDocument* document = GetOwnerDocument()) document->SetLayoutDirty(true);
}

bool Element::UpdateStyleRecursive(const ComputedValues* parent, const StyleSheetContainer* sheet, float dp_ratio) {
    // Iterative: documents may be deep, and a deep recursion would exhaust the stack.
    struct Item {
        Element* element;
        const ComputedValues* parent;
    };
    std::vector<Item> stack{{this, parent}};
    const Property* matched[kNumPropertyIds];
    ComputedValues fresh;
    bool layout_changed = false;
    while (!stack.empty()) {
        const Item item = stack.back();
        stack.pop_back();
        Element* e = item.element;
        if (e->style_dirty_) {
            const bool match = sheet && !e->is_text_;
            if (match) sheet->MatchProperties(*e, matched);
            detail::ComputeValues(fresh, item.parent, e->local_properties_, match ? matched : nullptr, dp_ratio);
            if (!layout_changed && detail::LayoutValuesDiffer(fresh, e->computed_)) layout_changed = true;
            std::swap(fresh, e->computed_);
            e->style_dirty_ = false;
        }
        if (!e->child_style_dirty_) continue;
        e->child_style_dirty_ = false;
        for (auto it = e->children_.rbegin(); it != e->children_.rend(); ++it)
            stack.push_back({it->get(), &e->computed_});
    }
    return layout_changed;
}

void Element::UpdateStyle() {
    // Values depend on the ancestors' values, so the update starts at the root.
    Element* root = this;
    while (root->parent_) root = root->parent_;
    if (!root->style_dirty_ && !root->child_style_dirty_) return;
    ElementDocument* document = GetOwnerDocument();
    const StyleSheetContainer* sheet = document ? document->GetStyleSheetContainer().get() : nullptr;
    const float dp_ratio = document ? document->StyleDpRatio() : 1.0f;
    if (root->UpdateStyleRecursive(nullptr, sheet, dp_ratio) && document) document->SetLayoutDirty(true);
}

const ComputedValues& Element::GetComputedValues() {
    UpdateStyle();
    return computed_;
}

bool Element::IsVisible() {
    const ComputedValues& values = GetComputedValues();
    return values.display != Style::Display::None && values.visibility == Style::Visibility::Visible;
}

// Focus.

bool Element::Focus(bool focus_visible) {
    const Element* root = this;
    while (root->parent_) root = root->parent_;
    const auto* document = dynamic_cast<const ElementDocument*>(root);
    Context* context = document ? document->GetContext() : nullptr;
    if (!context || is_text_ || !document->IsShown()) return false;
    if (GetComputedValues().focus == Style::Focus::None) return false;
    if (HasAttribute("disabled") && (tag_ == "input" || tag_ == "select")) return false; // disabled controls
    for (Element* e = this; e; e = e->parent_)
        if (e->GetComputedValues().display == Style::Display::None) return false;
    return context->SetFocus(this, focus_visible);
}

void Element::Blur() {
    if (!IsInShownDocument()) return;
    Context* context = GetContext();
    if (!context || context->GetFocusElement() != this) return;
    ElementDocument* document = GetOwnerDocument();
    context->SetFocus(document != this ? document : nullptr, false);
}

// Events.

void Element::AddEventListener(const std::string& event, EventListener* listener, bool in_capture_phase) {
    if (!listener) return;
    for (const auto& entry : listeners_)
        if (entry.raw == listener && entry.type == event && entry.capture == in_capture_phase &&
            entry.listener.Get())
            return;
    listeners_.push_back({event, listener->GetObserverPtr(), listener, in_capture_phase});
    listener->OnAttach(this);
}

void Element::RemoveEventListener(const std::string& event, EventListener* listener, bool in_capture_phase) {
    for (auto& entry : listeners_) {
        if (entry.raw != listener || entry.type != event || entry.capture != in_capture_phase) continue;
        entry.raw = nullptr;
        if (EventListener* alive = entry.listener.Get()) alive->OnDetach(this);
        break;
    }
    if (dispatch_depth_ == 0) CompactListeners();
}

void Element::CompactListeners() {
    std::erase_if(listeners_, [](const ListenerEntry& e) { return !e.raw || !e.listener.Get(); });
}

void Element::RunListeners(const ObserverPtr<Element>& element, Event& event, EventPhase phase) {
    Element* e = element.Get();
    if (!e) return;
    event.phase_ = phase;
    event.current_ = element;
    ++e->dispatch_depth_;
    // Listeners added meanwhile wait for the next event; removed ones are skipped.
    const size_t count = e->listeners_.size();
    for (size_t i = 0; i < count; ++i) {
        e = element.Get();
        if (!e) return; // destroyed by a listener
        if (i >= e->listeners_.size()) break;
        const ListenerEntry& entry = e->listeners_[i];
        if (!entry.raw || entry.type != event.GetType()) continue;
        if (phase == EventPhase::Capture && !entry.capture) continue;
        if (phase == EventPhase::Bubble && entry.capture) continue;
        ObserverPtr<EventListener> listener = entry.listener;
        if (EventListener* alive = listener.Get()) alive->ProcessEvent(event);
    }
    if ((e = element.Get()) && --e->dispatch_depth_ == 0) e->CompactListeners();
}

bool Element::DispatchEvent(const std::string& type, const Dictionary& parameters, bool interruptible) {
    Event event(this, type, parameters, interruptible);
    std::vector<ObserverPtr<Element>> path; // target first, then its ancestors
    for (Element* e = this; e; e = e->parent_) path.push_back(e->GetObserverPtr());
    for (size_t i = path.size(); i-- > 1 && event.IsPropagating();) RunListeners(path[i], event, EventPhase::Capture);
    if (event.IsPropagating()) RunListeners(path[0], event, EventPhase::Target);
    if (Event::Bubbles(type))
        for (size_t i = 1; i < path.size() && event.IsPropagating(); ++i)
            RunListeners(path[i], event, EventPhase::Bubble);
    return event.IsPropagating();
}

// Text.

ElementText::ElementText(std::string text) : Element("#text"), text_(std::move(text)) { is_text_ = true; }

void ElementText::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    if (ElementDocument* document = GetOwnerDocument()) document->SetLayoutDirty(true);
}

} // namespace docui
