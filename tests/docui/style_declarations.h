/*
 * Splits a style string at semicolons and hands each name and value to Element::SetProperty,
 * passing over pieces without a colon.
 */
#pragma once
// Sets "name: value; name: value" declarations on an element as local properties.
#include <string_view>

#include "docui/docui.h"

namespace docui::testing {

inline void set_declarations(Element* element, std::string_view declarations) {
    while (!declarations.empty()) {
        const size_t end = declarations.find(';');
        // Without a further semicolon end is npos and substr takes the whole rest, so the last
        // declaration needs no semicolon.
        std::string_view declaration = declarations.substr(0, end);
        while (!declaration.empty() && declaration.front() == ' ') declaration.remove_prefix(1);
        declarations = end == std::string_view::npos ? std::string_view() : declarations.substr(end + 1);
        const size_t colon = declaration.find(':');
        if (colon != std::string_view::npos) {
            // The value keeps its leading space: "width: 5px" passes "width" and " 5px".
            element->SetProperty(declaration.substr(0, colon), declaration.substr(colon + 1));
        }
    }
}

} // namespace docui::testing
