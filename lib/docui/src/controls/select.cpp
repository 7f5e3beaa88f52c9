/*
 * Implements a drop-down select control that keeps its options as children of a hidden list box
 * and shows a copy of the chosen one in its value part. Options arrive through OnChildAdd or
 * AddOption, and Choose turns an index into the selection, the value attribute, the value part
 * and, for user picks, a change event. Clicks, keys and blur reach ProcessSelectEvent, which opens
 * and closes the list and hands picks to Choose. UpdateSelects walks a context's shown documents
 * and refreshes value parts whose option has changed since it was copied.
 */
#include <docui/context.h>
#include <docui/controls.h>
#include <docui/element_document.h>
#include <docui/factory.h>
#include <docui/input.h>

#include "builtin_elements.h"

#include <atomic>
#include <vector>

namespace docui {

namespace {
// Live selects; Context::Update looks for them only while there are any.
std::atomic<int> g_select_count{0};

// What the value part copies of an option, as text to compare.
void Describe(const Element* e, std::string& out) {
    // The control characters mark where each piece starts or ends, so different structures do not
    // run together: two text nodes a and b differ from one text node ab.
    for (int i = 0; i < e->GetNumChildren(); ++i) {
        const Element* child = e->GetChild(i);
        if (child->IsTextNode()) {
            out += "\x01" + static_cast<const ElementText*>(child)->GetText();
            continue;
        }
        out += "\x02" + child->GetTagName();
        for (const auto& [name, value] : child->GetAttributes()) out += "\x03" + name + "=" + value.Get<std::string>();
        out += "\x04" + std::to_string(child->GetLocalProperties().size());
        Describe(child, out);
        out += "\x05";
    }
}

// A copy of e's children under to: tags, attributes, local properties and text.
void CopyChildren(const Element* from, Element* to) {
    for (int i = 0; i < from->GetNumChildren(); ++i) {
        const Element* child = from->GetChild(i);
        if (child->IsTextNode()) {
            to->AppendChild(std::make_unique<ElementText>(static_cast<const ElementText*>(child)->GetText()));
            continue;
        }
        Element* copy = to->AppendChild(Factory::InstanceElement(child->GetTagName()));
        // An element that could not be appended is skipped together with its subtree.
        if (!copy) continue;
        for (const auto& [name, value] : child->GetAttributes()) copy->SetAttribute(name, value);
        for (const auto& [id, property] : child->GetLocalProperties()) copy->SetProperty(id, property);
        CopyChildren(child, copy);
    }
}
} // namespace

class ElementFormControlSelect::Handler : public EventListener {
public:
    Handler(ElementFormControlSelect& owner, bool outside) : owner_(owner), outside_(outside) {}
    void ProcessEvent(Event& event) override { owner_.ProcessSelectEvent(event, outside_); }

private:
    ElementFormControlSelect& owner_;
    // True for the instance that listens on the root while the list is open, false for the one on
    // the select itself.
    bool outside_;
};

ElementFormControlSelect::ElementFormControlSelect(const std::string& tag)
    : Element(tag), handler_(std::make_unique<Handler>(*this, false)),
      outside_handler_(std::make_unique<Handler>(*this, true)) {
    // The select owns its parts as children; the members only point at them. OnChildAdd ignores
    // children as long as box_part_ is null.
    value_part_ = AppendChild(Factory::InstanceElement("selectvalue"), false);
    arrow_part_ = AppendChild(Factory::InstanceElement("selectarrow"), false);
    box_part_ = AppendChild(Factory::InstanceElement("selectbox"), false);
    // The list drops down out of the flow and is laid out only while open.
    box_part_->SetProperty("position", "absolute");
    box_part_->SetProperty("display", "none");
    AddEventListener("click", handler_.get());
    AddEventListener("keydown", handler_.get());
    AddEventListener("blur", handler_.get());
    ++g_select_count;
}

ElementFormControlSelect::~ElementFormControlSelect() {
    --g_select_count;
    // The root can outlive the select, while outside_handler_ dies with it, so a listener left by
    // an open list has to go. The pointer yields null when the list is closed or the root is
    // already gone.
    if (Element* document = listening_document_.Get())
        document->RemoveEventListener("mousedown", outside_handler_.get(), true);
}

void ElementFormControlSelect::OnChildAdd(Element* child) {
    // Options appended to the select itself move into the list.
    if (!box_part_ || child->GetTagName() != "option" || child->GetParentNode() != this) return;
    // Ownership passes through option, so child still points at a live element after the move.
    ElementPtr option = RemoveChild(child);
    box_part_->AppendChild(std::move(option));
    // The first option to arrive becomes the selection, and a later one marked selected replaces
    // it. With A, B (selected) and C, A is chosen at 0, then B at 1, and C changes nothing.
    if (selection_ < 0 || child->HasAttribute("selected")) Choose(GetNumOptions() - 1, false);
}

void ElementFormControlSelect::OnAttributeChange(const Dictionary& changed) {
    // Choose writes the value attribute itself. Without this guard that write would come back
    // through SetValue, which picks the first match: with two options of value x, choosing index 1
    // would jump back to 0.
    if (syncing_) return;
    if (auto it = changed.find("value"); it != changed.end()) SetValue(it->second.Get<std::string>(""));
}

// Returns the index the new option ends up at. A negative before, or one at or past the end,
// appends.
int ElementFormControlSelect::AddOption(std::string_view rml, const std::string& value, int before) {
    ElementDocument* document = GetOwnerDocument();
    ElementPtr option = document ? document->CreateElement("option") : Factory::InstanceElement("option");
    option->SetAttribute("value", value);
    option->SetInnerRML(rml);
    const int count = GetNumOptions();
    if (before < 0 || before >= count) {
        box_part_->AppendChild(std::move(option));
        if (selection_ < 0) Choose(count, false);
        return count;
    }
    // Insert by moving the later options behind the new one.
    std::vector<ElementPtr> later;
    while (GetNumOptions() > before) later.push_back(box_part_->RemoveChild(GetOption(GetNumOptions() - 1)));
    box_part_->AppendChild(std::move(option));
    // With four options and before 1, later holds old options 3, 2, 1; walking it backwards
    // appends them as 1, 2, 3 behind the new one.
    for (auto it = later.rbegin(); it != later.rend(); ++it) box_part_->AppendChild(std::move(*it));
    // Keeps the same option selected: with before 1, a selection of 2 becomes 3.
    if (selection_ >= before) ++selection_;
    if (selection_ < 0) Choose(before, false);
    return before;
}

// An index out of range does nothing. Removing the selected option falls back to the first one
// left, or to no selection when the list is empty.
void ElementFormControlSelect::RemoveOption(int index) {
    Element* option = GetOption(index);
    if (!option) return;
    box_part_->RemoveChild(option);
    if (highlight_ >= GetNumOptions()) highlight_ = -1;
    if (index == selection_) {
        // Cleared first because the old index may now belong to the option that moved up into the
        // gap.
        selection_ = -1;
        Choose(GetNumOptions() > 0 ? 0 : -1, false);
    } else if (index < selection_) {
        // The selected option moved up one place, so its value and copy need no refresh.
        --selection_;
    }
}

void ElementFormControlSelect::RemoveAll() {
    while (GetNumOptions() > 0) box_part_->RemoveChild(GetOption(GetNumOptions() - 1));
    selection_ = highlight_ = -1;
    // Nothing is selected by now, but this call also empties the value attribute and the value
    // part.
    Choose(-1, false);
}

void ElementFormControlSelect::SetInnerRML(std::string_view rml) {
    // Options live in the list box rather than directly under the select, so they are dropped
    // separately; those in the new markup come in through OnChildAdd.
    RemoveAll();
    Element::SetInnerRML(rml);
}

int ElementFormControlSelect::GetNumOptions() const { return box_part_ ? box_part_->GetNumChildren() : 0; }

Element* ElementFormControlSelect::GetOption(int index) const {
    return box_part_ && index >= 0 && index < GetNumOptions() ? box_part_->GetChild(index) : nullptr;
}

void ElementFormControlSelect::SetSelection(int index) { Choose(index, false); }

std::string ElementFormControlSelect::GetValue() const {
    const Element* option = GetOption(selection_);
    return option ? option->GetAttribute<std::string>("value", "") : std::string();
}

// The first option with this value wins, and one without a value attribute counts as having an
// empty value. If none matches, the selection is cleared.
void ElementFormControlSelect::SetValue(const std::string& value) {
    for (int i = 0; i < GetNumOptions(); ++i)
        if (GetOption(i)->GetAttribute<std::string>("value", "") == value) {
            Choose(i, false);
            return;
        }
    Choose(-1, false);
}

// An index out of range means no selection, stored as -1. The pseudo class, attribute and value
// part are updated even when the index stays the same, but the event needs both a new index and a
// user's pick.
void ElementFormControlSelect::Choose(int index, bool by_user) {
    if (index < -1 || index >= GetNumOptions()) index = -1;
    const bool changed = index != selection_;
    if (Element* old = GetOption(selection_)) old->SetPseudoClass("checked", false);
    selection_ = index;
    if (Element* now = GetOption(selection_)) now->SetPseudoClass("checked", true);
    syncing_ = true;
    SetAttribute("value", GetValue());
    syncing_ = false;
    UpdateValuePart();
    // Sent last, so that listeners find the selection and the shown value already in step.
    if (changed && by_user) DispatchEvent("change", {{"value", GetValue()}});
}

void ElementFormControlSelect::UpdateValuePart() {
    std::string description;
    if (const Element* option = GetOption(selection_)) Describe(option, description);
    // The index is included so that moving between two options with equal content still counts as
    // a change.
    description += "\x06" + std::to_string(selection_);
    // UpdateSelects calls this repeatedly; an equal description saves rebuilding the copy.
    if (description == value_description_) return;
    value_description_ = description;
    while (value_part_->GetNumChildren() > 0) value_part_->RemoveChild(value_part_->GetChild(0));
    if (const Element* option = GetOption(selection_)) CopyChildren(option, value_part_);
}

void detail::UpdateSelects(Context* context) {
    if (g_select_count.load() == 0) return;
    // Only this context's shown documents are walked: they are what its caller holds.
    std::vector<Element*> stack;
    for (int i = 0; i < context->GetNumDocuments(); ++i)
        if (ElementDocument* document = context->GetDocument(i); document->IsShown()) stack.push_back(document);
    // Selects are collected first and updated after the walk, because an update adds and removes
    // elements that the stack could still point at. Observer pointers turn null if one update
    // destroys another select.
    std::vector<ObserverPtr<Element>> selects;
    while (!stack.empty()) {
        Element* e = stack.back();
        stack.pop_back();
        if (e->GetTagName() == "select" && dynamic_cast<ElementFormControlSelect*>(e))
            selects.push_back(e->GetObserverPtr());
        // Pushed in reverse so that the first child is popped first.
        for (int i = e->GetNumChildren(true) - 1; i >= 0; --i) stack.push_back(e->GetChild(i));
    }
    // An option's content may have changed since it was chosen (markup fills it in later).
    for (auto& pointer : selects)
        if (auto* select = static_cast<ElementFormControlSelect*>(pointer.Get())) select->UpdateValuePart();
}

void ElementFormControlSelect::SetHighlight(int index) {
    if (Element* old = GetOption(highlight_)) old->SetPseudoClass("hover", false);
    highlight_ = index;
    if (Element* now = GetOption(highlight_)) now->SetPseudoClass("hover", true);
}

// Starts the highlight at the selection so that the arrow keys move on from there. A select
// without a parent opens too, but has no root to listen on.
void ElementFormControlSelect::Open() {
    if (open_ || HasAttribute("disabled")) return;
    open_ = true;
    box_part_->SetProperty("display", "block");
    value_part_->SetPseudoClass("checked", true);
    SetHighlight(selection_);
    // A press anywhere outside the select closes it.
    Element* root = this;
    while (root->GetParentNode()) root = root->GetParentNode();
    if (Context* context = GetContext(); context && IsInShownDocument()) context->AddOverlay(box_part_);
    if (root != this) {
        root->AddEventListener("mousedown", outside_handler_.get(), true);
        listening_document_ = root->GetObserverPtr();
    }
}

// Does nothing when the list is already closed, so callers need not check.
void ElementFormControlSelect::Close() {
    if (!open_) return;
    open_ = false;
    box_part_->SetProperty("display", "none");
    value_part_->SetPseudoClass("checked", false);
    SetHighlight(-1);
    // A hidden document's overlays were dropped when it was hidden.
    if (Context* context = GetContext(); context && IsInShownDocument()) context->RemoveOverlay(box_part_);
    if (Element* document = listening_document_.Get())
        document->RemoveEventListener("mousedown", outside_handler_.get(), true);
    listening_document_ = {};
}

void ElementFormControlSelect::ProcessSelectEvent(Event& event, bool outside) {
    Element* target = event.GetTargetElement();
    if (outside) {
        // A press inside the select is left alone; otherwise the list would close before the click
        // could pick an option.
        if (target && !target->IsAncestorOrSelf(this)) Close();
        return;
    }
    switch (event.GetId()) {
    case EventId::Blur:
        if (target == this) Close();
        break;
    case EventId::Click: {
        if (HasAttribute("disabled") || !target) break;
        // A click on an option (or inside one) chooses it; elsewhere in the list does nothing.
        Element* option = nullptr;
        bool in_box = false;
        // Climbs from the target to the select, so a click on an element nested in an option still
        // finds the option, which is a direct child of the list box.
        for (Element* e = target; e && e != this; e = e->GetParentNode()) {
            if (e->GetParentNode() == box_part_ && e->GetTagName() == "option") option = e;
            if (e == box_part_) in_box = true;
        }
        if (option) {
            for (int i = 0; i < GetNumOptions(); ++i)
                if (GetOption(i) == option) {
                    // Closed before choosing, so that change listeners run with the list already
                    // shut.
                    Close();
                    Choose(i, true);
                    break;
                }
        } else if (!in_box) {
            if (open_) Close();
            else Open();
        }
        break;
    }
    case EventId::Keydown: {
        if (target != this || HasAttribute("disabled")) break;
        const Key key = static_cast<Key>(event.GetParameter<int>("key_identifier", 0));
        if (!open_) {
            if (key == Key::Return || key == Key::NumpadEnter) {
                Open();
                event.StopPropagation();
            }
            // While closed, other keys travel on to the ancestors.
            break;
        }
        const int count = GetNumOptions();
        switch (key) {
        // The highlight stops at both ends. With three options, Up at 0 stays at 0 and Down at 2
        // stays at 2; from no highlight (-1) either key goes to 0.
        case Key::Up: SetHighlight(highlight_ > 0 ? highlight_ - 1 : 0); break;
        case Key::Down: SetHighlight(highlight_ + 1 < count ? highlight_ + 1 : count - 1); break;
        case Key::Return:
        case Key::NumpadEnter: {
            // Read before Close, which resets the highlight to -1.
            const int chosen = highlight_;
            Close();
            if (chosen >= 0) Choose(chosen, true);
            break;
        }
        case Key::Escape: Close(); break;
        // Returns rather than breaks, so that an unused key is not stopped from propagating.
        default: return;
        }
        event.StopPropagation();
        break;
    }
    default: break;
    }
}

} // namespace docui
