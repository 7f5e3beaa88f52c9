#pragma once
#include <docui/element.h>

#include <string>

namespace docui {
class Context;
}

namespace docui::detail {
/// Brings the value parts of the selects in context up to date with their chosen options.
void UpdateSelects(Context* context);
/// The library's own element classes (input, select, svg); null for other tags.
ElementPtr InstanceBuiltinElement(const std::string& tag);
} // namespace docui::detail
