// Temporary stand-ins until the runtime's start-up code is merged.
#include <filesystem>
#include <string>

#include "velkor/version.h"

namespace velkor {
namespace {
std::filesystem::path g_config_path;
// With an empty suffix `to_string` gives "0.1.16"; a suffix is appended directly, with no
// separator.
Version g_version{0, 1, 16, ""};
}
void set_config_path(const std::filesystem::path& path) { g_config_path = path; }
std::filesystem::path get_config_path() { return g_config_path; }
// Returns a reference to the one stored version, whereas `get_config_path` hands out a copy.
const Version& get_project_version() { return g_version; }
std::string Version::to_string() const {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch) + suffix;
}
}
