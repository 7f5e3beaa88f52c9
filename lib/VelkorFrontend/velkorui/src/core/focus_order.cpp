/*
 * Walks the docui tree depth first for the next element that can take focus. The search widens
 * from the start: its own descendants (forward only), then the siblings beyond it at each level up
 * to the document, then the document again from its first or last child.
 */
#include "velkorui/focus_order.h"

#include <docui/element.h>
#include <docui/element_document.h>

namespace velkorui {

namespace {

// Drops the whole subtree, whereas a tab_index other than Auto drops only the element itself.
bool is_skipped(docui::Element* e) {
    return !e->IsVisible() || e->GetComputedValues().focus == docui::Style::Focus::None;
}

bool can_take_focus(docui::Element* e) {
    return !is_skipped(e) && e->GetComputedValues().tab_index == docui::Style::TabIndex::Auto;
}

/// The first non-null result of find_focusable_in_subtree over parent's children from index
/// `from` on (forward) or down from it (backward).
docui::Element* search_children(docui::Element* parent, int from, bool forward) {
    const int count = parent->GetNumChildren();
    // A start outside the range finds nothing: with 3 children, 3 forward or -1 backward ends at
    // once.
    for (int i = from; forward ? i < count : i >= 0; i += forward ? 1 : -1) {
        if (docui::Element* found = find_focusable_in_subtree(parent->GetChild(i), forward)) return found;
    }
    return nullptr;
}

int first_index(docui::Element* parent, bool forward) { return forward ? 0 : parent->GetNumChildren() - 1; }

int index_of(docui::Element* parent, docui::Element* child) {
    for (int i = 0; i < parent->GetNumChildren(); ++i) {
        if (parent->GetChild(i) == child) return i;
    }
    return -1;
}

} // namespace

docui::Element* find_focusable_in_subtree(docui::Element* element, bool forward) {
    if (is_skipped(element)) return nullptr;
    // Tested before the children in both directions.
    if (can_take_focus(element)) return element;
    return search_children(element, first_index(element, forward), forward);
}

// May come back round to element itself; null if nothing qualifies.
docui::Element* find_next_focusable(docui::Element* element, bool forward) {
    if (forward) {
        if (docui::Element* found = search_children(element, 0, true)) return found;
    }
    docui::Element* document = element->GetOwnerDocument();
    if (document == nullptr) return nullptr;
    if (element != document) {
        docui::Element* child = element;
        for (docui::Element* parent = child->GetParentNode(); child != document && parent != nullptr;
             child = parent, parent = parent->GetParentNode()) {
            const int at = index_of(parent, child);
            // Going on with -1 would start a forward search at child 0.
            if (at < 0) break;
            // From child 2 of 5, forward tries 3 and 4, backward 1 and 0.
            if (docui::Element* found = search_children(parent, forward ? at + 1 : at - 1, forward)) return found;
        }
        if (can_take_focus(document)) return document;
    }
    return search_children(document, first_index(document, forward), forward);
}

} // namespace velkorui
