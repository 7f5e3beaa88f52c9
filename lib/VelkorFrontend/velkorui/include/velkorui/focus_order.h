#pragma once

namespace docui {
class Element;
}

// Tab-order searches over docui elements. An element can take focus when its own visibility is
// set, its focus is not none and its tab-index is auto; one that is hidden or has focus none is
// skipped with its whole subtree.
namespace velkorui {

/// The first element of the subtree (element included) that can take focus, depth first with
/// children in document order (reversed when not forward); null when there is none.
docui::Element* find_focusable_in_subtree(docui::Element* element, bool forward);
/// The element after (or before) element in tab order, wrapping through its document; null when
/// the document has no element that can take focus.
docui::Element* find_next_focusable(docui::Element* element, bool forward);

} // namespace velkorui
