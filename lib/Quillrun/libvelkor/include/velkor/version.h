#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace velkor {

/// A version "major.minor.patch[-suffix|+suffix]"; the suffix keeps its leading '-' or '+'.
struct Version {
    int32_t major = 0;
    int32_t minor = 0;
    int32_t patch = 0;
    std::string suffix;

    /// Parses `text`; on failure returns false and leaves `out` unchanged.
    static bool from_string(std::string_view text, Version& out);
    std::string to_string() const;
    friend bool operator==(const Version&, const Version&) = default;
};

/// The program's own version, set by `velkor::start`.
const Version& get_project_version();

} // namespace velkor
