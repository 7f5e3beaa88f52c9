/*
 * Maps a tag to the library's own control class and creates a fresh element, or returns null for
 * other tags.
 */
#include "builtin_elements.h"

#include <docui/controls.h>

namespace docui::detail {

ElementPtr InstanceBuiltinElement(const std::string& tag) {
    if (tag == "input") return std::make_unique<ElementFormControlInput>(tag);
    if (tag == "select") return std::make_unique<ElementFormControlSelect>(tag);
    if (tag == "svg") return std::make_unique<ElementSvg>(tag);
    return nullptr;
}

} // namespace docui::detail
