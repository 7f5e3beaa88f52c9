#pragma once

#include <string>
#include <unordered_set>

namespace N64Velkor {

/// Routine names of the console OS library (116 names, case-sensitive).
extern const std::unordered_set<std::string> os_library_names;
/// OS-library, debug-monitor and support routines and a few game functions (358 names).
extern const std::unordered_set<std::string> system_routine_names;
/// Standard-library and decompression routines of the console software (82 names).
extern const std::unordered_set<std::string> c_library_names;

} // namespace N64Velkor
