/*
 * Accepts a name of 1 to `max_length` bytes without separators or NUL; the leading-dot test also
 * refuses "." and "..".
 */
#include "velkor/platform/path_component.h"

namespace velkor::platform {

bool is_single_path_component(std::string_view name, size_t max_length) {
    if (name.empty() || name.size() > max_length || name.front() == '.') {
        return false;
    }
    for (char c : name) {
        if (c == '/' || c == '\\' || c == '\0') {
            return false;
        }
    }
    return true;
}

} // namespace velkor::platform
