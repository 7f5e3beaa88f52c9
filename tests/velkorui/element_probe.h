#pragma once
// Reading back what an element shows: its own properties and the text of its docui nodes.
#include "velkorui/element.h"

#include <docui/controls.h>
#include <docui/property_registry.h>

#include <string>

namespace velkorui::test {

/// The element's own value of a property, or null.
inline const docui::Property* local(const Element* element, docui::PropertyId id) {
    return element->get_rml_element()->GetLocalProperty(id);
}

/// A length in its own unit, or -1 when unset.
inline float length(const Element* element, docui::PropertyId id) {
    const docui::Property* property = local(element, id);
    return property == nullptr ? -1 : property->value.Get<float>();
}

inline Display display(const Element* element) {
    return static_cast<Display>(local(element, docui::PropertyId::Display)->value.Get<int>());
}

/// The text of the docui element's text nodes, in order.
inline std::string node_text(const docui::Element* node) {
    if (const auto* text = dynamic_cast<const docui::ElementText*>(node)) return text->GetText();
    std::string out;
    for (int i = 0; i < node->GetNumChildren(); ++i) out += node_text(node->GetChild(i));
    return out;
}

/// The element's text after its context's pending updates are applied.
inline std::string shown_text(ContextId context, const Element* element) {
    context.process_updates();
    return node_text(element->get_rml_element());
}

} // namespace velkorui::test
