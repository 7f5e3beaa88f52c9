#pragma once
#include <cstddef>
#include <string_view>

namespace velkor::platform {

/// True when `name` can name one file inside a folder and nothing else: not empty, at
/// most `max_length` bytes, no '/', '\\' or NUL, not "." or "..", no leading '.'.
bool is_single_path_component(std::string_view name, size_t max_length = 255);

} // namespace velkor::platform
