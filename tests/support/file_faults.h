#pragma once
// File operations made to fail for one test as they fail for a user (the suite runs as root, which
// no permission stops, on a disk that is never full).
#include "velkor/platform/file_access.h"

#include <cerrno>
#include <filesystem>
#include <utility>

namespace velkor::test {

/// Makes `operation` on the paths that `matches` fail with `error` until the object goes.
class FileFaults {
public:
    template <typename Matches>
    FileFaults(platform::FileOperation operation, int error, Matches matches) {
        platform::set_file_faults_for_testing(
            [operation, error, matches = std::move(matches)](platform::FileOperation asked,
                                                             const std::filesystem::path& path) {
                return asked == operation && matches(path) ? error : 0;
            });
    }
    ~FileFaults() { platform::set_file_faults_for_testing({}); }
    FileFaults(const FileFaults&) = delete;
    FileFaults& operator=(const FileFaults&) = delete;
};

} // namespace velkor::test
