#pragma once
#include <docui/element.h>

#include <string>

namespace docui::detail {
/// The library's own element classes (input, select, svg); null for other tags.
ElementPtr InstanceBuiltinElement(const std::string& tag);
} // namespace docui::detail
